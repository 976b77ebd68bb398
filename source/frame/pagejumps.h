#pragma once
#include "source/frame/mainframehost.h"

#include <string>
#include <vector>

// The jumps the screens make to one another through their window's main
// frame (show a stock, a list to browse, a market tab, a group, an industry,
// a page by its class name), and what the frame remembers for the page it
// jumps to. The main frame implements them; the screens reach it through
// Current() without knowing the frame's class.
class PageJumps : public MainFrameHost {
public:
    // The current window context's main frame, or null (also when the
    // registered frame is not one that makes jumps).
    static PageJumps* Current() { return dynamic_cast<PageJumps*>(MainFrameHost::Current()); }

    // The first page whose class name is the name; nothing when none. With
    // reset every page is put away first.
    virtual void ShowPageByName(const std::string& className, bool reset) = 0;
    virtual void ShowCurrentPage(bool reset) = 0;
    virtual void ShowStock(const std::string& code, bool lite) = 0;
    virtual void ShowBrowse(const std::string& code, const std::vector<std::string>& codes) = 0;
    virtual void ShowMarketTab(int tab) = 0;
    virtual void ShowNewHighLow(int groupId) = 0;
    virtual void ShowRiseFall(const std::string& groupName) = 0;
    virtual void ShowTopLegal(int tab) = 0;
    virtual void ShowIndustry(const std::string& industryName) = 0;
    virtual void ShowIndustryOfStock(const std::string& code) = 0;
    virtual void ShowClassification(const std::string& classification) = 0;
    virtual void RestartFeeds() = 0;

    // What the frame remembers for the page it jumped to: the stock a page
    // frame selects when it shows, the classification and industry.
    virtual const std::string& GetSymbol() const = 0;
    virtual void ClearSymbol() = 0;
    virtual const std::string& GetClassification() const = 0;
    virtual const std::string& GetBlockGroup() const = 0;
    // The industry page took the classification and industry it was shown for.
    virtual void ClearIndustry() = 0;
};
