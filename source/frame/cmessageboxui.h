#pragma once
#include "Vexo/base/color.h"
#include "Vexo/ui/messageboxui.h"

#include <memory>
#include <string>

class Control;
class HTMLViewer;
class Label;
class UI_FadeCtrl;

// The program's message box: a centred dialog with a title strip (its
// "TitleLabel" shows the program's title unless the layout gives a caption), an HTML
// text area, up to two visible buttons and a full-window dimming backdrop,
// laid out by "messageboxui.xml" (designed at 1920 x 1024 and scaled on each
// axis by itself). It fades in at 8.0 and out at 5.0; the answer reaches the
// owner once the fade-out has hidden it. Escape answers Ok (mode 0), Cancel
// (modes 1 and 3) or No (mode 2); Enter answers Ok (modes 0 and 1) or Yes
// (modes 2 and 3), once the box has been on screen a frame.
//
// The text is HTML: texts that come from elsewhere (servers, file names)
// go through EscapeMarkup before they are shown. A parentless box (one per
// window) also shows the texts posted to the window as event 6.
class CMessageBoxUI : public MessageBoxUI {
public:
    static constexpr const char* kLayoutFile = "messageboxui.xml";
    CMessageBoxUI();
    ~CMessageBoxUI() override;

    const char* GetClassName() const override { return "CMessageBoxUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const { return kLayoutFile; }

    // Shows the text (HTML) centred and sizes the box around it.
    void SetText(const std::string& text);
    // The text with &, <, > and " written as entities, so that it shows as
    // it stands.
    static std::string EscapeMarkup(const std::string& text);

    UI_FadeCtrl* GetFadeCtrl() const { return fade_.get(); }
    HTMLViewer* GetTextViewer() const;
    Control* GetPanel(const char* name) const;
    bool IsSized() const { return sized_; }

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnActivate(bool active) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void OnControlClick(Control* control) override;

private:
    void PaintBackdrop(Control* panel);
    Control* Role(YRObject* object) const { return ControlOf(object); }

    Control* topPanel_ = nullptr;
    Control* boardPanel_ = nullptr;
    Control* bottomPanel_ = nullptr;
    Control* backdrop_ = nullptr;
    Control* separator1_ = nullptr;
    Control* separator2_ = nullptr;
    Control* okControl_ = nullptr;
    Label* title_ = nullptr;
    HTMLViewer* viewer_ = nullptr;
    int textOffset_ = 0;
    // The title's Top below the title strip's, measured after scaling.
    int titleOffset_ = 0;
    // The Ok button's Left as laid out, relative to the title strip.
    int okOffset_ = 0;
    std::unique_ptr<UI_FadeCtrl> fade_;
    bool sized_ = false;
    Color backdropColor_{0.0f, 0.0f, 0.0f, 0.0f};
};
