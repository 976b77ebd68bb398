#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>

class Control;

// The full-window background behind the sign-in screen and its dialogs: a
// picture covering the window, a title line and the program's version. It
// stays below every other screen. The account dialogs set its title with
// event 32: the title in the event's text, data non-zero (data 0 carries no
// title and changes nothing).
class BgUI : public CustomUI {
public:

    BgUI();
    ~BgUI() override;

    const char* GetClassName() const override { return "BgUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "bgui.xml"; }

    void SetTitle(const std::string& text);
    // Sends the title at once from a loaded screen (event 32 with the text),
    // for the background to show while it is visible; false when nothing
    // took it.
    static bool SendTitle(UI& sender, const std::string& text);
    std::string GetTitle() const;
    std::string GetVersionText() const;

    void OnCreate(CreateContext* context) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void OnVisibleChanged(bool visible) override;

private:
    Control* background_ = nullptr;
    Control* title_ = nullptr;
    Control* version_ = nullptr;
};
