// The event calendar page: its layout, its place in the stock page frame,
// the timeline built from the stock calendar list around a pinned today,
// the highlighted event, the scroll range, news dates and the events it
// answers while shown (and ignores while hidden), and what another stock's
// replies leave on it.
#include "calendarfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/panel.h"
#include "Vexo/widgets/scrollbar.h"
#include "platform/shellopen.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"
#include "source/shell/gamecenterpagedata.h"
#include "support/boundwidgets.h"
#include "support/dataserviceinplace.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {

TEST_F(CalendarFixture, TheLayoutHoldsEveryBoundWidgetWithItsPromises)
{
    using K = WidgetKind;
    const std::vector<BoundWidget> widgets = {
        {"BgPanel", K::Panel},       {"NewsBasePanel", K::Panel}, {"CalendarBasePanel", K::Panel},
        {"ItemListPanel", K::Panel}, {"ScrollBar", K::ScrollBar}, {"DotPanel", K::BitPanel},
        {"LinePanel", K::Panel},     {"TimeLabel", K::Label},     {"EventLabel", K::Label},
        {"DownLabel0", K::Label},    {"DownLabel1", K::Label},    {"DownLabel2", K::Label},
        {"NonePanel", K::Panel},     {"NoneLabel", K::Label},     {"LatestLabel", K::Html},
        {"NewsListBox", K::ListBox},
    };
    EXPECT_EQ(page->GetLayoutFile(), "analysecalendarui.xml");
    ASSERT_NO_FATAL_FAILURE(
        ExpectBoundWidgets(widgets, [&](const std::string& name) { return Named(page, name.c_str()); }));
    // Three distinct colour sources; the dot has an image to tint.
    const Color c0 = Widget<Label>("DownLabel0")->Font.textColor;
    const Color c1 = Widget<Label>("DownLabel1")->Font.textColor;
    const Color c2 = Widget<Label>("DownLabel2")->Font.textColor;
    auto same = [](const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    EXPECT_FALSE(same(c0, c1));
    EXPECT_FALSE(same(c0, c2));
    EXPECT_FALSE(same(c1, c2));
    EXPECT_EQ(access(MORV_SOURCE_DIR "/media/fundamentals/calendardot.png", R_OK), 0);
    EXPECT_GT(Widget("TimeLabel")->Height, 0);
    EXPECT_EQ(Widget<ListBox>("NewsListBox")->GetColumnCount(), 2);
    // Templates and colour sources are hidden; the timeline and news are not.
    for (const char* hidden : {"DotPanel", "LinePanel", "TimeLabel", "EventLabel", "DownLabel0", "DownLabel1",
                               "DownLabel2", "NonePanel", "NoneLabel"})
        EXPECT_FALSE(Widget(hidden)->Visible) << hidden;
    EXPECT_FALSE(Widget<ScrollBar>("ScrollBar")->AutoDragSize);
}

TEST_F(CalendarFixture, ThePageFrameMakesTheCalendarAsPageTenWithItselfAsHost)
{
    EXPECT_EQ(page->GetHost(), frame);
    EXPECT_EQ(std::string(page->GetClassName()), "AnalyseCalendarUI");
    auto copy = page->CreateInstance();
    EXPECT_EQ(dynamic_cast<AnalyseCalendarUI*>(copy.get())->GetHost(), frame);
}

TEST_F(CalendarFixture, PastIsTheDateKeyBeforeTodayInTaiwanTime)
{
    FillCalendar({{kYesterday, "a"}, {kToday, "b"}, {kTomorrow, "c"}, {"", "d"}, {"2026121", "e"},
                  {"202612110", "f"}, {"99999999", "g"}});
    page->BuildEvents();
    EXPECT_EQ(PastFlags(), (std::vector<bool>{true, false, false, true, true, false, false}));
    // One hour later it is the 12th in Taiwan (16:30 UTC): today's event is past.
    Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 12, 0, 30));
    page->BuildEvents();
    EXPECT_EQ(PastFlags(), (std::vector<bool>{true, true, false, true, true, true, false}));
}

TEST_F(CalendarFixture, TheHighlightIsTheFirstServedFutureEventFromTheEnd)
{
    const std::string w171 = StringPreset::GetString(171);
    const std::string w172 = StringPreset::GetString(172);
    const std::string w173 = StringPreset::GetString(173);
    ASSERT_FALSE(w171.empty());
    ASSERT_FALSE(w172.empty());
    ASSERT_FALSE(w173.empty());
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> rows;
        std::string latest;
    };
    const Case cases[] = {
        {"last qualifying row wins", {{kToday, "A" + w171}, {kTomorrow, "B" + w173}, {kTomorrow, "plain"}},
         "<b><p align=\"right\">B" + w173 + " <font color=\"#ffff00\">20261212</font></p></b>"},
        {"today qualifies", {{kToday, w172 + "X"}}, 
         "<b><p align=\"right\">" + w172 + "X <font color=\"#ffff00\">20261211</font></p></b>"},
        {"past rows never qualify", {{kYesterday, w171}, {kTomorrow, "plain"}}, ""},
        {"rows but none qualifying", {{kTomorrow, "plain"}}, ""},
        {"an empty title is no served event", {{kTomorrow, ""}}, ""},
        {"no events", {}, StringPreset::GetString(88)},
        {"texts are escaped", {{kTomorrow, w171 + "<i>&"}},
         "<b><p align=\"right\">" + w171 + "&lt;i&gt;&amp; <font color=\"#ffff00\">20261212</font></p></b>"},
    };
    ASSERT_FALSE(StringPreset::GetString(88).empty());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        page->SetVisible(true);
        EXPECT_EQ(Latest(), "") << "showing empties the label";
        if (k.rows.empty())
            center->StockCalendarList().Clear();
        else
            FillCalendar(k.rows);
        page->BuildEvents();
        EXPECT_EQ(Latest(), k.latest);
        page->SetVisible(false);
    }
}

TEST_F(CalendarFixture, RowsStackByTheTimeLabelHeightAndTheScrollRangeFollows)
{
    const int h = Widget("TimeLabel")->Height;
    const int panel = Widget("ItemListPanel")->Height;
    ASSERT_GT(h, 0);
    auto* bar = Widget<ScrollBar>("ScrollBar");
    const int many = panel / h + 5;
    std::vector<std::pair<std::string, std::string>> rows(many, {kTomorrow, "e"});
    FillCalendar(rows);
    page->BuildEvents();
    ASSERT_EQ(page->GetEvents().size(), static_cast<size_t>(many));
    for (int i = 0; i < many; ++i) {
        EXPECT_EQ(page->GetEvents()[i].Top, i * h);
        EXPECT_EQ(page->GetEvents()[i].Height, h);
    }
    EXPECT_EQ(bar->Max, many * h - panel);
    bar->Position = bar->Max;
    // Fewer rows than fit: range and position 0.
    FillCalendar({{kTomorrow, "a"}, {kToday, "b"}});
    page->BuildEvents();
    EXPECT_EQ(bar->Max, 0);
    EXPECT_EQ(bar->Position, 0);
    EXPECT_FALSE(bar->AutoDragSize);
}

TEST_F(CalendarFixture, TheTimelineKeepsTheListsOrder)
{
    FillCalendar({{kTomorrow, "first"}, {kYesterday, "second"}, {kToday, "third"}});
    page->BuildEvents();
    std::vector<std::string> titles;
    for (const auto& item : page->GetEvents())
        titles.push_back(item.Title);
    EXPECT_EQ(titles, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(CalendarFixture, NewsTimesBecomeTaiwanDates)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2026-12-11T09:30:00+08:00", "2026/12/11"},
        {"2026-12-11T20:00:00+00:00", "2026/12/12"},
        {"2026-12-11T15:59:59+00:00", "2026/12/11"},
        {"2026-12-31T20:00:00+00:00", "2027/01/01"},
        {"2026-12-11T01:00:00+09:00", "2026/12/11"},
        {"2026-12-11T23:00:00-05:00", "2026/12/12"},
        {"2026-12-11T23:00:00+08:30", "2026/12/11"},
        {"2026-12-11 09:30:00", "-"},
        {"yesterday", "-"},
        {"", "-"},
        {"2026-13-11T09:30:00+08:00", "-"},
        {"2026-02-30T09:30:00+08:00", "-"},
        {"2026-12-11T25:30:00+08:00", "-"},
        {"2026-12-11T09:30:00+99:00", "-"},
        {"99999999999-12-11T09:30:00+08:00", "-"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(AnalyseCalendarUI::NewsDate(k.first), k.second) << k.first;
}

TEST_F(CalendarFixture, AHiddenPageIgnoresEveryEvent)
{
    FillCalendar({{kTomorrow, "a"}});
    page->SetVisible(false);
    for (int id : std::initializer_list<int>{26, 35, 159, static_cast<int>(GameCenter::kMsgCalendar), static_cast<int>(GameCenter::kMsgNews)}) {
        bool handled = false;
        page->OnEvent(UIEvent(id, 0, 0, nullptr), &handled);
        EXPECT_FALSE(handled) << id;
    }
    EXPECT_TRUE(page->GetEvents().empty());
    EXPECT_EQ(page->GetReloadDelay(), 0.0f);
}

// Hidden, the page hears no stock change: shown again on another stock, the
// previous stock's timeline and news are gone before the new replies; shown
// again on the same stock, they stay.
TEST_F(CalendarFixture, ShownAgainOnAnotherStockItShowsNoneOfThePreviousRows)
{
    std::vector<GameCenter::NewsItem> news(1);
    news[0].symbol = kListed;
    news[0].text1 = "AlphaHeadline";
    news[0].text4 = "2026-12-01T09:00:00+08:00";
    const struct {
        const char* what;
        const char* shownOn;
        bool kept;
    } cases[] = {{"another stock", kWithBond, false}, {"the same stock", kListed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->SelectStock(kListed);
        FillCalendar({{kTomorrow, "AlphaMeeting"}});
        page->BuildEvents();
        page->ShowNews(news);
        ASSERT_EQ(page->GetEvents().size(), 1u);
        ASSERT_EQ(page->GetNewsUrls().size(), 1u);
        page->SetVisible(false);
        frame->SelectStock(c.shownOn);
        page->SetVisible(true);
        EXPECT_EQ(page->GetEvents().size(), c.kept ? 1u : 0u);
        EXPECT_EQ(Widget<ListBox>("NewsListBox")->Items.empty(), !c.kept);
    }
}

TEST_F(CalendarFixture, EventsWhileShown)
{
    FillCalendar({{kTomorrow, "a"}, {kToday, "b"}});
    page->SetVisible(true);
    EXPECT_FALSE(page->IsRequested());
    page->Update(0.016f);
    EXPECT_TRUE(page->IsRequested()) << "a held list builds on the first frame";
    EXPECT_EQ(page->GetEvents().size(), 2u);

    // The market calendar is not this page's.
    center->StockCalendarList().Clear();
    bool handled = false;
    page->OnEvent(UIEvent(GameCenter::kMsgCalendar, 0, 1, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(page->GetEvents().size(), 2u);
    // The stock's calendar reply builds (here from an emptied list).
    handled = false;
    page->OnEvent(UIEvent(GameCenter::kMsgCalendar, 0, 0, nullptr), &handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(page->GetEvents().empty());
    EXPECT_EQ(Latest(), StringPreset::GetString(88));

    // A token clears Requested without being taken; 159 with an error does not.
    handled = false;
    page->OnEvent(UIEvent(159, 7, 0, nullptr), &handled);
    EXPECT_TRUE(page->IsRequested());
    page->OnEvent(UIEvent(159, 0, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(page->IsRequested());

    // A stock selection runs the showing reset.
    FillCalendar({{kTomorrow, "a"}});
    page->Update(0.016f);
    ASSERT_TRUE(page->IsRequested());
    handled = false;
    page->OnEvent(UIEvent(35, 0, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(page->IsRequested());
    EXPECT_EQ(Latest(), "");

    // A daily reset: cleared 0.01 s later, rebuilt the frame after.
    page->Update(0.016f);
    ASSERT_EQ(page->GetEvents().size(), 1u);
    page->OnEvent(UIEvent(26, 0, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_FLOAT_EQ(page->GetReloadDelay(), 0.01f);
    page->Update(0.004f);
    EXPECT_EQ(page->GetEvents().size(), 1u);
    EXPECT_TRUE(page->IsRequested());
    page->Update(0.008f);
    EXPECT_TRUE(page->GetEvents().empty());
    EXPECT_FALSE(page->IsRequested());
    page->Update(0.016f);
    EXPECT_EQ(page->GetEvents().size(), 1u);
    EXPECT_TRUE(page->IsRequested());
}

TEST_F(CalendarFixture, BadRowsAndManyEventsLoseNothing)
{
    // Short rows are not read past their end: their texts stay empty.
    MarkupNode root;
    ASSERT_TRUE(JsonDocument(&root).Parse(R"({"Data":[["2330","t"],["2330"],[],["2330","t","20261212","ok","",""]]})"));
    GCArray<GameCenter::CalendarData>& list = center->StockCalendarList();
    for (MarkupNode* row = root.FindChild("Data"); row; row = root.FindNextChild()) {
        auto* record = new GameCenter::CalendarData;
        record->FromJson(*row);
        list.Append(record);
    }
    page->BuildEvents();
    ASSERT_EQ(page->GetEvents().size(), 4u);
    EXPECT_EQ(page->GetEvents()[3].Title, "ok");
    std::vector<std::pair<std::string, std::string>> rows(5000, {kTomorrow, std::string(300, 'x')});
    FillCalendar(rows);
    page->BuildEvents();
    EXPECT_EQ(page->GetEvents().size(), 5000u);
    EXPECT_EQ(page->GetEvents().back().Top, 4999 * Widget("TimeLabel")->Height);
}

TEST_F(CalendarFixture, NewsRowsShowOnlyForTheStockOnShow)
{
    std::vector<GameCenter::NewsItem> rows(300);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].symbol = kListed;
        rows[i].text1 = i % 3 ? std::string(2048, 'x') : std::string();
        rows[i].text2 = "https://news.example/" + std::to_string(i);
        rows[i].text4 = "2026-12-11T20:00:00+00:00";
    }
    page->ShowNews(rows);
    auto* list = Widget<ListBox>("NewsListBox");
    ASSERT_EQ(list->Items.size(), 600u);
    EXPECT_EQ(list->Items[0], "2026/12/12");
    EXPECT_EQ(list->Items[1], "");
    EXPECT_EQ(list->Items[3].size(), 2048u);
    ASSERT_EQ(page->GetNewsUrls().size(), 300u);
    EXPECT_EQ(page->GetNewsUrls()[299], "https://news.example/299");
    // The market's rows, or another stock's, are not this stock's news.
    for (const char* other : {"all", "2317", ""}) {
        for (auto& row : rows)
            row.symbol = other;
        page->ShowNews(rows);
        EXPECT_TRUE(list->Items.empty()) << other;
        EXPECT_TRUE(page->GetNewsUrls().empty()) << other;
    }
}

// Each news list the page shows opens with no row chosen: a row chosen in
// the list before would stand highlighted over another headline, and a
// release would open that headline's link.
TEST_F(CalendarFixture, EachNewsListOpensWithNoRowChosen)
{
    const auto news = [](size_t count, const std::string& symbol) {
        std::vector<GameCenter::NewsItem> rows(count);
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].symbol = symbol;
            rows[i].text1 = symbol + " headline " + std::to_string(i);
            rows[i].text2 = "https://news.example/" + symbol + "/" + std::to_string(i);
            rows[i].text4 = "2026-12-11T20:00:00+00:00";
        }
        return rows;
    };
    const struct {
        const char* what;
        size_t count;
        const char* symbol;
    } cases[] = {
        {"a longer list of the stock's news", 9, kListed},
        {"the same list again", 6, kListed},
        {"a shorter list", 3, kListed},
        {"another stock's news", 6, kEtf},
        {"no news", 0, kListed},
    };
    auto* list = Widget<ListBox>("NewsListBox");
    ASSERT_TRUE(list->Selectable);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page->ShowNews(news(6, kListed));
        list->RowIndex = 2;
        page->ShowNews(news(c.count, c.symbol));
        EXPECT_EQ(list->RowIndex, -1);
    }
}

// A tap on a news row, scrolled or not, opens that row's own link in the
// desktop's browser; a row beyond the news, or one without a web link,
// opens nothing.
TEST_F(CalendarFixture, ATapOnANewsRowOpensThatRowsLink)
{
    std::vector<std::string> launched;
    ShellOpen::SetLauncher([&launched](const std::string& target) {
        launched.push_back(target);
        return true;
    });
    std::vector<GameCenter::NewsItem> rows(6);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].symbol = kListed;
        rows[i].text1 = "headline " + std::to_string(i);
        rows[i].text2 = i == 4 ? "javascript:alert(1)" : "https://news.example/" + std::to_string(i);
        rows[i].text4 = "2026-12-11T20:00:00+00:00";
    }
    page->ShowNews(rows);
    auto* list = Widget<ListBox>("NewsListBox");
    ASSERT_EQ(page->GetNewsUrls().size(), rows.size());
    const struct {
        int row;
        std::vector<std::string> opened;
    } cases[] = {{0, {"https://news.example/0"}},
                 {3, {"https://news.example/3"}},
                 {5, {"https://news.example/5"}},
                 {4, {}},
                 {6, {}},
                 {-1, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        launched.clear();
        list->RowIndex = c.row;
        page->OnNewsRelease(list, 1, 5, 5);
        EXPECT_EQ(launched, c.opened);
    }
    ShellOpen::SetLauncher(nullptr);
}

TEST_F(CalendarFixture, ErrorRepliesAreTakenAndLoseNothing)
{
    FillCalendar({{kTomorrow, "a"}});
    page->SetVisible(true);
    page->Update(0.016f);
    ASSERT_EQ(page->GetEvents().size(), 1u);
    for (int id : std::initializer_list<int>{static_cast<int>(GameCenter::kMsgCalendar), static_cast<int>(GameCenter::kMsgNews)}) {
        for (int code : {9038, 9049, 500}) {
            bool handled = false;
            page->OnEvent(UIEvent(id, code, 0, nullptr), &handled);
            EXPECT_TRUE(handled) << id << " " << code;
            EXPECT_EQ(page->GetEvents().size(), 1u);
        }
    }
}

// On another stock the previous one's timeline and news go at once, before
// the new replies arrive; a reply that fails leaves what the page shows
// without data. A refused one asks for a token and tries again.
TEST_F(CalendarFixture, AnotherStocksFailedRepliesLeaveNoneOfThePreviousRows)
{
    // The frame empties the per-stock lists when another stock is chosen.
    GameCenterPageData pageData;
    DataServiceInPlace serviceInPlace(&pageData);
    const std::string served = StringPreset::GetString(171);
    std::vector<GameCenter::NewsItem> newsOfA(2);
    for (size_t i = 0; i < newsOfA.size(); ++i) {
        newsOfA[i].symbol = kListed;
        newsOfA[i].text1 = "AlphaHeadline" + std::to_string(i);
        newsOfA[i].text2 = "https://news.example/a" + std::to_string(i);
        newsOfA[i].text4 = "2026-12-01T09:00:00+08:00";
    }
    struct Case {
        const char* name;
        int calendarCode;  // 0: arrives; 401: refused once, then arrives
        int newsCode;
    };
    const std::vector<Case> cases = {
        {"both replies arrive", 0, 0},
        {"calendar failed", 500, 0},
        {"calendar: no connection", 9038, 0},
        {"calendar unreadable", 9049, 0},
        {"news failed", 0, 500},
        {"news: no connection", 0, 9038},
        {"news unreadable", 0, 9049},
        {"calendar refused, then arrives", 401, 0},
        {"news refused, then arrive", 0, 401},
    };
    auto drawnTexts = [this] {
        display.ClearCalls();
        manager->Draw();
        std::vector<std::string> texts;
        for (const auto& call : display.CallsOf("TextOut"))
            texts.push_back(call.text);
        return texts;
    };
    auto drawn = [](const std::vector<std::string>& texts, const std::string& part) {
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    };
    // One reply: a refusal asks for a token, whose arrival asks again.
    auto reply = [&](int id, int code, const std::function<void()>& fill) {
        if (code == 401) {
            EXPECT_FALSE(GameCenter::IsTokenRequestInFlight());
            page->OnEvent(UIEvent(id, 401, 0, nullptr), nullptr);
            EXPECT_TRUE(GameCenter::IsTokenRequestInFlight()) << "a token is asked for";
            page->OnEvent(UIEvent(GameCenter::kMsgToken, 0, 0, nullptr), nullptr);
            EXPECT_FALSE(page->IsRequested());
            page->Update(0.016f);
            EXPECT_TRUE(page->IsRequested()) << "asked again";
            code = 0;
        }
        if (code == 0)
            fill();
        page->OnEvent(UIEvent(id, code, 0, nullptr), nullptr);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connection.CancelAll();
        GameCenter::ResetProcessState();
        // Stock A, shown with its timeline and news.
        frame->SelectStock(kListed);
        FillCalendar({{kYesterday, "AlphaOld"}, {kTomorrow, "AlphaMeeting" + served}});
        page->SetVisible(false);
        page->SetVisible(true);
        page->Update(0.016f);
        page->ShowNews(newsOfA);
        std::vector<std::string> texts = drawnTexts();
        for (const char* text : {"AlphaOld", "AlphaHeadline0", "2026/12/01"})
            ASSERT_TRUE(drawn(texts, text)) << text;

        // Stock B: asked for, A's rows gone meanwhile.
        frame->SelectStock(kWithBond);
        ASSERT_EQ(center->StockCalendarList().Count(), 0);
        page->Update(0.016f);
        EXPECT_TRUE(page->IsRequested());
        texts = drawnTexts();
        EXPECT_FALSE(drawn(texts, "AlphaOld")) << "the previous stock's timeline before the reply";
        EXPECT_FALSE(drawn(texts, "AlphaHeadline0")) << "the previous stock's news before the reply";
        EXPECT_TRUE(page->GetEvents().empty());
        EXPECT_TRUE(page->GetNewsUrls().empty());

        reply(GameCenter::kMsgCalendar, c.calendarCode, [&] { FillCalendar({{kTomorrow, "BetaMeeting" + served}}); });
        // The data service holds no news of B: an arriving reply shows none.
        reply(GameCenter::kMsgNews, c.newsCode, [] {});

        texts = drawnTexts();
        EXPECT_FALSE(drawn(texts, "Alpha")) << "a text of the previous stock";
        EXPECT_FALSE(drawn(texts, "2026/12/01")) << "a news date of the previous stock";
        EXPECT_TRUE(Widget<ListBox>("NewsListBox")->Items.empty());
        EXPECT_TRUE(page->GetNewsUrls().empty());
        // B's timeline and its highlight, or the page without them.
        if (c.calendarCode == 0 || c.calendarCode == 401) {
            ASSERT_EQ(page->GetEvents().size(), 1u);
            EXPECT_TRUE(drawn(texts, "BetaMeeting"));
            EXPECT_NE(Latest().find("BetaMeeting"), std::string::npos);
        } else {
            EXPECT_TRUE(page->GetEvents().empty());
            EXPECT_EQ(Latest(), StringPreset::GetString(88));
            EXPECT_EQ(Widget<ScrollBar>("ScrollBar")->Max, 0);
        }
    }
}

// At every size, taller, shorter, wider, narrower and back, the timeline
// and the news run down to the page's bottom edge and the news list's two
// columns fill its width: the date a fifth, the title the rest.
TEST_F(CalendarFixture, AfterEachResizeTheListsReachTheBottomAndTheNewsColumnsFillTheirWidth)
{
    page->SetVisible(true);
    Run(0.1f);
    const struct {
        int width, height;
    } sizes[] = {{1920, 1080}, {1920, 1400}, {1280, 720}, {2560, 1080}, {1000, 900}, {1920, 1080}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        page->ResizeTo(size.width, size.height);
        Run(0.1f);
        const Control* bg = Widget("BgPanel");
        for (const char* name : {"NewsBasePanel", "CalendarBasePanel", "ItemListPanel", "ScrollBar", "NewsListBox"})
            EXPECT_EQ(Widget(name)->Top + Widget(name)->Height, bg->Top + bg->Height) << name;
        auto* news = Widget<ListBox>("NewsListBox");
        ASSERT_EQ(news->ColumnWidths().size(), 2u);
        EXPECT_EQ(news->ColumnWidths()[0], news->Width / 5);
        EXPECT_EQ(news->ColumnWidths()[0] + news->ColumnWidths()[1], news->Width);
    }
}

// After each resize the timeline is laid out for the new size, as one built
// afresh there: rows as tall as the time label now is, one under the other,
// and a scroll range that reaches the last row and no further.
TEST_F(CalendarFixture, AfterEachResizeTheTimelineIsLaidOutAsOneBuiltAfreshThere)
{
    page->SetVisible(true);
    Run(0.1f);
    std::vector<std::pair<std::string, std::string>> rows(80, {kTomorrow, "e"});
    FillCalendar(rows);
    page->BuildEvents();
    ASSERT_EQ(page->GetEvents().size(), 80u);
    auto* bar = Widget<ScrollBar>("ScrollBar");
    const auto layout = [&] {
        std::vector<int> out;
        for (const auto& event : page->GetEvents()) {
            out.push_back(event.Top);
            out.push_back(event.Height);
        }
        out.push_back(bar->Max);
        return out;
    };
    const struct {
        int width, height;
    } sizes[] = {{1920, 1080}, {1280, 720}, {2560, 1440}, {1000, 900}, {1920, 1400}, {1920, 1080}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        page->ResizeTo(size.width, size.height);
        Run(0.1f);
        const int h = Widget("TimeLabel")->Height;
        ASSERT_GT(h, 0);
        const std::vector<int> resized = layout();
        for (size_t i = 0; i < page->GetEvents().size(); ++i) {
            EXPECT_EQ(page->GetEvents()[i].Top, static_cast<int>(i) * h) << i;
            EXPECT_EQ(page->GetEvents()[i].Height, h) << i;
        }
        EXPECT_EQ(bar->Max, std::max(0, 80 * h - Widget("ItemListPanel")->Height));
        page->BuildEvents();
        EXPECT_EQ(resized, layout());
    }
}

} // namespace
