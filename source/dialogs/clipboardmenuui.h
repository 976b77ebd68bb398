#pragma once
#include "Vexo/base/refcountable.h"
#include "Vexo/ui/control.h"
#include "source/frame/clipboardmenuscreen.h"
#include "source/frame/customui.h"

#include <memory>
#include <string>
#include <vector>

class Control;

// The small horizontal menu of paste, copy, cut and select for the text
// control that has the focus. Each window context makes one, hidden, when it
// starts; the context's clipboard hook hands it the control (ShowFor) and
// shows it. It sits above the control's caret, shows only the actions that
// make sense, performs the chosen one, hides and posts event 30 with the
// action's bit. Never made by class name.
class ClipboardMenuUI : public CustomUI, public ClipboardMenuScreen {
public:
    // Action bits, also the value of event 30.
    enum { kPaste = 1, kSelect = 2, kCopy = 4, kCut = 8 };

    ClipboardMenuUI();
    ~ClipboardMenuUI() override;

    const char* GetClassName() const override { return "ClipboardMenuUI"; }
    std::unique_ptr<UI> CreateInstance() const override { return nullptr; }
    std::string GetLayoutFile() const override { return "clipboardmenuui.xml"; }

    // Remembers the target; for a control, chooses and lays out the buttons
    // and places the menu. The caller shows it.
    void ShowFor(Control* target) override;
    void LayoutButtons(int mask);
    void PlaceNear(int x, int y);
    void OnAction(int bit);
    void PaintPanel(Control* panel);

    Control* GetTarget() const { return target_.Get(); }
    int GetChosenAction() const { return chosen_; }
    int GetShownSet() const { return shown_; }
    const std::vector<int>& GetSeparators() const { return separators_; }
    Control* GetPanel() const { return panel_; }
    Control* GetButton(int bit) const;

    // Makes the window's menu, hidden, in the current UI manager; null when
    // its layout does not load.
    static ClipboardMenuUI* CreateForWindow();

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    Control* base_ = nullptr;
    Control* panel_ = nullptr;
    Control* paste_ = nullptr;
    Control* select_ = nullptr;
    Control* copy_ = nullptr;
    Control* cut_ = nullptr;
    // Held so that a control released meanwhile is never touched.
    RefPtr<Control> target_;
    int chosen_ = 0;
    int shown_ = 0;
    std::vector<int> separators_;
};
