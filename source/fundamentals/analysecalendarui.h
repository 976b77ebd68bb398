#pragma once
#include "source/frame/customui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"

#include <memory>
#include <string>
#include <vector>

class Control;
class HTMLViewer;
class Label;
class ListBox;
class Panel;
class ScrollBar;
struct ShapeRect;
class ViewPageframeUI;

// The event calendar page of the stock page frame: a timeline of the
// selected stock's events (a dot, a line to the next row, month and day,
// the text; days before today in a colour of their own), the next served
// event highlighted above it, and the stock's news whose rows open the
// article in the desktop's browser.
//
// Main thread only. The calendar records are read one by one under their
// list's lock; the news rows as the copy the data service hands out under
// its lock, and only when they were fetched for the stock on show.
class AnalyseCalendarUI : public CustomUI {
public:
    static constexpr float kReloadDelay = 0.01f;
    static constexpr int kNewsRows = 300;
    // Foreign news replies in a row that make the page ask again for its
    // own; two pages wanting different news must not ask each other's
    // replies away for ever.
    static constexpr int kNewsRetries = 2;

    // One row of the timeline.
    struct CalendarItem {
        int Top = 0;
        int Height = 0;
        std::string DateKey;  // YYYYMMDD
        std::string Title;
        bool Past = false;
    };

    explicit AnalyseCalendarUI(ViewPageframeUI* host = nullptr);
    ~AnalyseCalendarUI() override;

    const char* GetClassName() const override { return "AnalyseCalendarUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysecalendarui.xml"; }

    // The timeline from the stock calendar list, laid out, and the
    // highlighted event.
    void BuildEvents();
    // The news list from the data service's rows of the stock on show.
    void BuildNews();
    // The news list from rows read before: shown when they were fetched
    // for the stock on show, else asked for again.
    void ShowNews(const std::vector<GameCenter::NewsItem>& rows);
    // Row places and the timeline's scroll range.
    void LayoutEvents();
    void ClearEvents();
    // What the page shows without a calendar: no rows, and the text saying so.
    void ShowNoEvents();

    // Handlers of the timeline and the news list.
    void PaintEvents(Control* panel);
    void OnNewsRelease(Control* list, int button, int x, int y);
    bool DrawNewsCell(Control* list, int item, const ShapeRect& rect);

    // The Taiwan date "%04d/%02d/%02d" of a news time written
    // "YYYY-MM-DDThh:mm:ss+hh:mm" (any offset); "-" when it does not scan.
    static std::string NewsDate(const std::string& time);
    // Today in Taiwan time as "%04d%02d%02d".
    static std::string TodayKey();
    // The markup of the highlighted event, its texts escaped.
    static std::string LatestMarkup(const std::string& title, const std::string& dateKey);

    ViewPageframeUI* GetHost() const { return host_; }
    const std::vector<CalendarItem>& GetEvents() const { return events_; }
    const std::vector<std::string>& GetNewsUrls() const { return newsUrls_; }
    bool IsRequested() const { return requested_; }
    float GetReloadDelay() const { return reloadDelay_; }

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    std::string Symbol() const;
    void ShowLatest(const std::string& line);
    void RequestNewsAgain();
    void HandleReply(int code, void (AnalyseCalendarUI::*build)(), void (AnalyseCalendarUI::*dropOtherStocks)());
    void DropOtherStocksEvents();
    void DropOtherStocksNews();

    ViewPageframeUI* host_ = nullptr;
    Control* bgPanel_ = nullptr;
    Control* newsBase_ = nullptr;
    Control* calendarBase_ = nullptr;
    Control* itemList_ = nullptr;
    ScrollBar* scrollBar_ = nullptr;
    Control* dotPanel_ = nullptr;
    Panel* linePanel_ = nullptr;
    Label* timeLabel_ = nullptr;
    Label* eventLabel_ = nullptr;
    Label* downLabels_[3] = {};
    Control* nonePanel_ = nullptr;
    Control* noneLabel_ = nullptr;
    HTMLViewer* latestLabel_ = nullptr;
    ListBox* newsList_ = nullptr;

    std::vector<CalendarItem> events_;
    std::vector<std::string> newsUrls_;
    bool requested_ = false;
    float reloadDelay_ = 0.0f;
    int newsRetries_ = 0;
    // The stock the timeline and the news list were last built for: another
    // stock's rows stay only until this stock's replies arrive.
    std::string eventsSymbol_;
    std::string newsSymbol_;
};
