#pragma once
#include "Vexo/base/refcountable.h"
#include "source/frame/customui.h"
#include "source/frame/pagejumps.h"

#include <memory>
#include <string>
#include <vector>

class Control;

// The frame of every window after sign-in: a top bar of eleven menu buttons
// and a few tool buttons, the index strip below it, and one page at a time
// below that. It keeps the window's page registry (nineteen pages, made once
// when the frame is created, opened on first use), switches between them,
// offers the jumps the screens make to one another, and owns the search
// dialog, the sign-out flow and the second window.
//
// The main window's frame is shown; a second window's frame stays hidden and
// only its page is visible. Main thread only.
class MainFrameUI : public CustomUI, public PageJumps {
public:
    static constexpr int kMenuButtons = 11;
    // Seconds between a sign-out and the sign-in screen.
    static constexpr float kLogoutDelay = 0.1f;

    // One page of the registry: its key (a menu button, or a private button
    // that only names the page), the page, whether it is the active one and
    // whether the index strip's pool boards are expanded while it is.
    struct PageEntry {
        Control* key = nullptr;
        CustomUI* page = nullptr;
        bool active = false;
        bool expandBoards = false;
        // The page, opened hidden first when it is not loaded yet.
        CustomUI* GetUI();
    };

    MainFrameUI();
    ~MainFrameUI() override;

    // The current window context's frame, or null.
    static MainFrameUI* Current();

    const char* GetClassName() const override { return "MainFrameUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "mainframeui.xml"; }

    // MainFrameHost.
    CustomUI* GetFrameScreen() override { return this; }
    ShapeRect GetContentRect() const override;
    void ReshowActivePage() override;

    const std::string& GetSymbol() const override { return rememberedSymbol_; }
    const std::string& GetClassification() const override { return classification_; }
    const std::string& GetIndustryName() const { return industryName_; }
    const std::string& GetBlockGroup() const override { return blockGroup_; }
    void ClearSymbol() override { rememberedSymbol_.clear(); }
    // The industry page took the classification and industry it was shown for.
    void ClearIndustry() override
    {
        classification_.clear();
        industryName_.clear();
    }

    // Shows the key's page; with reset every page is put away first.
    void ShowPage(Control* key, bool reset);
    // The first page whose class name is the name; nothing when none.
    void ShowPageByName(const std::string& className, bool reset) override;
    void ShowCurrentPage(bool reset) override;
    void ShowFirstMenuPage();
    void ShowStock(const std::string& code, bool lite) override;
    void ShowBrowse(const std::string& code, const std::vector<std::string>& codes) override;
    void ShowMarketTab(int tab) override;
    void ShowNewHighLow(int groupId) override;
    void ShowRiseFall(const std::string& groupName) override;
    void ShowTopLegal(int tab) override;
    void ShowIndustry(const std::string& industryName) override;
    void ShowIndustryOfStock(const std::string& code) override;
    void ShowClassification(const std::string& classification) override;
    void Relayout() override;
    void Logout();
    void RestartFeeds() override;
    void OpenSearch();
    void ShowTitle(const std::string& text);

    // Read by tests and the screens.
    const std::vector<PageEntry>& GetPages() const { return pages_; }
    // The entry of the first page of that class name, or null.
    PageEntry* FindPage(const std::string& className);
    CustomUI* GetActivePage() const;
    Control* GetMenuButton(int index) const;
    int GetCurrentMenuIndex() const { return currentMenuIndex_; }
    Control* GetCurrentMenuKey() const { return currentMenuKey_; }
    CustomUI* GetIndexStrip() const;
    CustomUI* GetSearchDialog() const;
    float GetLogoutTimer() const { return logoutTimer_; }

    void OnCreate(CreateContext* context) override;
    // The frame is the whole window at every size (see the .cpp).
    void OnSize(int width, int height) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    void ActivatePage(Control* key);
    void OnMenuButton(Control* sender);
    void OnLogoutClick(Control* sender);
    void OnSearchClick(Control* sender);
    void OnEyeClick(Control* sender);
    // The top bar's browse button: the browse page of this window.
    void OnBrowseClick(Control* sender);
    void AddPage(Control* key, const char* className, int argument, bool expandBoards);
    // The child in the slot while it is still one of the frame's children.
    CustomUI* LiveChild(CustomUI* child) const;
    // The slot's child, made from the class (opened hidden, a child) when
    // missing; null when it cannot be.
    CustomUI* ChildOnDemand(CustomUI*& slot, const char* className);
    // The strip and the search dialog, made when missing (see ChildOnDemand).
    CustomUI* IndexStrip();
    CustomUI* SearchDialog();
    bool IsMenuButton(const Control* control) const;

    Control* topPanel_ = nullptr;
    Control* browseButton_ = nullptr;
    Control* logoutButton_ = nullptr;
    Control* searchButton_ = nullptr;
    Control* eyeButton_ = nullptr;
    Control* titleLabel_ = nullptr;
    Control* fpsLabel_ = nullptr;
    Control* menuButtons_[kMenuButtons] = {};
    Control* currentMenuKey_ = nullptr;
    int currentMenuIndex_ = -1;
    bool firstShowPending_ = true;
    float logoutTimer_ = 0.0f;
    std::string blockGroup_;
    std::string rememberedSymbol_;
    std::string industryName_;
    std::string classification_;
    std::vector<PageEntry> pages_;
    // The keys of the pages reached only through the jumps.
    std::vector<RefPtr<Control>> privateKeys_;
    CustomUI* indexStrip_ = nullptr;
    CustomUI* searchDialog_ = nullptr;
};
