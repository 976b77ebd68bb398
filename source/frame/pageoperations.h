#pragma once
#include <string>
#include <vector>

// What the main frame and the page frames ask of the pages they host, beyond
// being a screen: the navigation calls of the frame's jumps (show a tab, a
// group, a stock, a list to browse), the index strip's board switches and
// the search dialog's answer. A page takes the calls it understands; the
// others do nothing.
class PageOperations {
public:
    virtual ~PageOperations() = default;

    // A page frame's stock (the code becomes the selection).
    virtual void SelectStock(const std::string& code) { (void)code; }
    // The watch-list frame's stock.
    virtual void ShowStock(const std::string& code) { (void)code; }
    // The browse page's list.
    virtual void SetBrowseList(const std::vector<std::string>& codes) { (void)codes; }
    // The market page's tab.
    virtual void SetPage(int tab) { (void)tab; }
    // The legal-persons page's tab.
    virtual void ShowPage(int tab, bool reset)
    {
        (void)tab;
        (void)reset;
    }
    // The new-high/low list's group.
    virtual void SelectGroupById(int id) { (void)id; }
    // The rise/fall page's group.
    virtual void SelectGroupByName(const std::string& name) { (void)name; }
    // The index strip: pool boards expanded or collapsed; subscribe them again.
    virtual void Expand(bool expand) { (void)expand; }
    virtual void SubscribePools() {}
    // A stock list view's codes; the add dialogs' stock and stocks.
    virtual std::vector<std::string> GetSymbols() const { return std::vector<std::string>(); }
    virtual void SetStock(const std::string& code) { (void)code; }
    virtual void SetStocks(const std::vector<std::string>& codes) { (void)codes; }
    // A page that shows one stock at a time: the code of the one on show.
    virtual std::string GetStockCode() const { return std::string(); }
    // The search dialog: the line the user chose.
    virtual std::string GetChosenLine() const { return std::string(); }
};
