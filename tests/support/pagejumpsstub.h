#pragma once
#include "source/frame/pagejumps.h"

#include <string>
#include <vector>

// A main frame for a screen tested on its own: it jumps nowhere, remembers
// no stock, gives the content area it is told, and counts the feed restarts
// the screen asks for.
class PageJumpsStub : public PageJumps {
public:
    CustomUI* GetFrameScreen() override { return nullptr; }
    ShapeRect GetContentRect() const override { return content; }
    void ReshowActivePage() override {}
    void ShowPageByName(const std::string&, bool) override {}
    void ShowCurrentPage(bool) override {}
    void ShowStock(const std::string&, bool) override {}
    void ShowBrowse(const std::string&, const std::vector<std::string>&) override {}
    void ShowMarketTab(int) override {}
    void ShowNewHighLow(int) override {}
    void ShowRiseFall(const std::string&) override {}
    void ShowTopLegal(int) override {}
    void ShowIndustry(const std::string&) override {}
    void ShowIndustryOfStock(const std::string&) override {}
    void ShowClassification(const std::string&) override {}
    void RestartFeeds() override { ++restarts; }
    const std::string& GetSymbol() const override { return symbol; }
    void ClearSymbol() override {}
    const std::string& GetClassification() const override { return symbol; }
    const std::string& GetBlockGroup() const override { return symbol; }
    void ClearIndustry() override {}

    ShapeRect content;
    int restarts = 0;
    std::string symbol;
};
