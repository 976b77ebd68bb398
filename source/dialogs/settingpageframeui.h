#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>
#include <vector>

class Control;

// The main frame's settings page: the program's version (a click shows the
// release notes of this version), the signed-in account, a button to the
// service's social page in the desktop's browser, and tabs over a content
// area that switch between three pages it makes itself: the settings
// (SettingUI), help (HelpUI) and mail (SettingMailUI). A page loads its
// layout when first chosen and then stays loaded; every showing of the
// frame starts on the settings tab.
class SettingPageframeUI : public CustomUI {
public:

    struct PageEntry {
        Control* button = nullptr;
        CustomUI* page = nullptr;
        bool shown = false;
    };

    SettingPageframeUI();
    ~SettingPageframeUI() override;

    const char* GetClassName() const override { return "SettingPageframeUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "settingpageframeui.xml"; }

    // Shows the tab's page (null: every tab up, every page hidden). The tab
    // already shown changes nothing; the others' pages are hidden with their
    // child screens first.
    void SelectPage(Control* button);
    // The entry's page, its layout loaded on first use.
    CustomUI* GetPage(PageEntry& entry);
    const std::vector<PageEntry>& GetEntries() const { return entries_; }
    // The first page shown, else null.
    CustomUI* GetShownPage() const;
    // The HTML the release notes text is shown as: each line escaped and
    // ended with "<br>", inside a left-aligned paragraph in a small font.
    static std::string NotesMarkup(const std::string& notes);

    void OnVersionLabel(Control* sender);
    void OnSocialButton(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void OnVisibleChanged(bool visible) override;
    // Activation raises the frame's own controls to the front; the shown
    // page (a screen of its own, not a child) goes back above them.
    void OnActivate(bool active) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    // Stretches the content area to the background's right and bottom and
    // lays the shown page over it.
    void Relayout() override;

private:
    void PlacePage(CustomUI* page);

    Control* background_ = nullptr;
    Control* contentPanel_ = nullptr;
    Control* versionLabel_ = nullptr;
    Control* accountLabel_ = nullptr;
    Control* socialButton_ = nullptr;
    std::vector<PageEntry> entries_;
};
