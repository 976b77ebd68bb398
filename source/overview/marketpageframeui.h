#pragma once
#include "source/frame/customui.h"
#include "source/frame/pageoperations.h"

#include <string>
#include <utility>
#include <vector>

class Button;
class Control;
class RTContext;

// The market tab of the main frame: a strip of six page buttons over a page
// area showing one market page at a time (the mini charts with the TAIEX
// overview, the futures and chips page, and four large K-line pages). A
// window button opens the selected page in a second top-level window.
//
// The pages are made with the tab and owned by it; each is opened (its
// layout loaded) the first time it is selected, never before. Main thread
// only.
class MarketPageframeUI : public CustomUI, public PageOperations {
public:
    static constexpr int kPages = 6;
    using WindowOpener = RTContext* (*)(int width, int height, const std::string& title);

    MarketPageframeUI();
    ~MarketPageframeUI() override;

    const char* GetClassName() const override { return "MarketPageframeUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "marketpageframeui.xml"; }

    // The page shown when the tab is next shown; values outside 0..5 are
    // ignored. No visible effect by itself.
    void SetPage(int tab) override;
    int GetCurrentPage() const { return currentPage_; }
    // Shows the page of a page button (null hides every page).
    void SelectPage(Control* button);
    // Opens (or raises) a second window showing the selected page.
    void OpenPageWindow(Control* sender = nullptr);
    // Null restores the program's own (tests put their own in).
    static void SetWindowOpener(WindowOpener opener);

    // The page at index 0..5 (null outside or once unloaded), whether it is
    // the one shown, and the page buttons.
    CustomUI* GetPage(int index) const;
    bool IsPageShown(int index) const;
    Button* GetPageButton(int index) const;

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void OnVisibleChanged(bool visible) override;
    void Relayout() override;

private:
    struct PageEntry {
        CustomUI* page = nullptr;
        bool shown = false;
    };
    void FitPage(CustomUI* page);

    Control* bgPanel_ = nullptr;
    Control* pageArea_ = nullptr;
    Control* topPanel_ = nullptr;
    Button* pageButtons_[kPages] = {};
    Button* windowButton_ = nullptr;
    std::vector<std::pair<Button*, int>> buttons_;
    std::vector<PageEntry> pages_;
    int currentPage_ = 0;
};
