#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>
#include <vector>

class Control;
class ListBox;
struct ShapeRect;

// The market's news, a page of the main frame: a three-column list (Taiwan
// date, headline, source) of the latest news of the whole market, asked of
// the data centre each time the page is shown. A click on a row opens its
// address in the desktop's browser; a drag scrolls the list.
// Main thread only; the data service's news are read as the copy it hands out.
class NewsUI : public CustomUI {
public:
    static constexpr int kNewsCount = 300;

    NewsUI();
    ~NewsUI() override;

    const char* GetClassName() const override { return "NewsUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "newsui.xml"; }

    // Empties the list and the addresses.
    void ClearNews();
    // Fills both from the data service's market news.
    void BuildList();
    // The list's draw-item handler: dates and sources centred, sources grey.
    bool DrawNewsItem(Control* list, int item, const ShapeRect& rect);

    const std::vector<std::string>& GetAddresses() const { return addresses_; }
    ListBox* GetNewsList() const { return newsList_; }

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

private:
    void OnListRelease(Control* list, int button, int x, int y);

    Control* bgPanel_ = nullptr;
    Control* expPanel_ = nullptr;
    ListBox* newsList_ = nullptr;
    // One per news item: list row r opens addresses_[r].
    std::vector<std::string> addresses_;
};
