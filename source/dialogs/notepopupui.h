#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>

class Control;
class Label;

// The notice that slides in at the top right of the window when the School
// feed pushes a notification: its text in at most three lines, OK to hide it
// and open the notes list, Cancel to hide it. The main frame opens one
// hidden as its child; from then on it answers the feed's notification
// event by itself. Nothing is shown while the main frame is hidden or when
// the user turned notifications off, but each event still takes (and marks
// shown) the first unshown notification. Main thread only.
class NotePopupUI : public CustomUI {
public:
    static constexpr int kMaxLines = 3;

    NotePopupUI();
    ~NotePopupUI() override;

    const char* GetClassName() const override { return "NotePopupUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "notepopupui.xml"; }

    // Shows the text in the title label, cut to its first three lines at the
    // label's width.
    void SetText(const std::string& text);
    Label* GetTitleLabel() const { return title_; }

    void OnOkButton(Control* sender);
    void OnCancelButton(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    Label* title_ = nullptr;
    Control* ok_ = nullptr;
    Control* cancel_ = nullptr;
};
