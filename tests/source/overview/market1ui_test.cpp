// The TAIEX overview page on its layout in a shown main frame: the bound
// widgets, the up/down builder's arithmetic, the sector and weight rows and
// their sorts, the ranking lists and category switches, the labels, the
// event table's retries, and where presses lead.
#include "../lists/listfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/lists/customstockframeui.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/overview/market1ui.h"
#include "source/overview/overviewpages.h"
#include "source/overview/topstockui.h"
#include "support/taiwantime.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using Record = Market1UI::UpDownRecord;

// Each test starts from the same state: thirty stocks in the feed, the clock held at 10:00 Taiwan
// time on 11 December 2026, and the page open and visible in a shown frame. Tests that need
// another hour move the clock themselves, and they pick stocks by index into codes.
class Market1Test : public ListFixture {
protected:
    // The clock is fixed before the page is created, so nothing the page does while opening or
    // showing depends on the real time. If Open fails, the fatal assertion ends the setup, and the
    // framework then skips the test body, which would otherwise use a page that is not ready.
    void SetUp() override
    {
        ListFixture::SetUp();
        RegisterOverviewPages();
        codes = AddStocks(30);
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 10, 0));
        frame = OpenFrame(true);
        page = new Market1UI;
        ASSERT_TRUE(page->Open(false));
        page->SetVisible(true);
    }
    // The manual clock is static state shared by the whole test program, so it is released here.
    // Left on, it would hold the time still for tests that run later.
    void TearDown() override
    {
        Clock::SetManual(false);
        ListFixture::TearDown();
    }

    // Finds a widget of the page by its layout name. Callers name a type such as Label or Button
    // when they need its own members, for example Caption or Down; position, size, Visible and
    // Hint are read through the plain Control.
    template <class T = Control>
    T* W(const std::string& name) const
    {
        return page->Widget<T>(name);
    }
    // Calls OnEvent on the page directly, with no routing through the frame. The handled flag
    // starts as false, so a true result means that the page itself claimed the event. For replies
    // the value is the status: 0 is success, while 401 and 500 stand for failures.
    bool Fire(int id, int value = 0, intptr_t data = 0, const std::string& text = std::string())
    {
        UIEvent event;
        event.id = id;
        event.value = value;
        event.data = data;
        event.text = text;
        bool handled = false;
        page->OnEvent(event, &handled);
        return handled;
    }
    // Three figures feed three rank categories: the flow text gives the value of category 1, the
    // deals text is shown in category 2, and the change is shown and sorted in category 3. Tests
    // give them unrelated values so that a mix-up shows.
    void AddRanking(GameCenter::RankingList which, const std::string& symbol, const std::string& flow, float change,
                    const std::string& deals)
    {
        auto* item = new GameCenter::StockRankingItem;
        item->symbol = symbol;
        item->text2111 = flow;
        item->stat2112 = change;
        item->text2113 = deals;
        center->RankingItems(which).Append(item);
    }
    // A quote in the stock feed with a session and the today-match flag.
    BrisvaneStock* SessionQuote(const std::string& code, double reference, double price, int session)
    {
        // The last two arguments lie ten percent either side of the reference: 100 gives 110 and
        // 90. A reference of 0 makes both 0, which the case without a reference relies on.
        BrisvaneStock* stock = Quote(code, reference, price, reference * 1.1, reference * 0.9);
        char body[256];
        // This second body carries nothing but the session, so the prices set by Quote stay in
        // force and the two can be varied independently.
        std::snprintf(body, sizeof body, "{\"tradingSession\":\"%d\"}", session);
        stock->ParseBody(body);
        return stock;
    }
    // Returns an empty string when no page is active, so a comparison fails with a readable
    // message and no null pointer is followed.
    std::string ActiveClass() const
    {
        CustomUI* active = frame->GetActivePage();
        return active ? active->GetClassName() : "";
    }
    // The stock the frame was last asked to show: still remembered, or taken
    // by the stock page that showed.
    std::string Opened() const
    {
        if (!frame->GetSymbol().empty())
            return frame->GetSymbol();
        // The cast gives null when another kind of page is active, and the result is then an empty
        // string. A press that opened nothing therefore fails the comparison with a stock code.
        auto* stockPage = dynamic_cast<CustomStockFrameUI*>(frame->GetActivePage());
        ViewPageframeUI* list = stockPage ? stockPage->GetPageFrame() : nullptr;
        return list ? list->GetSelectedCode() : std::string();
    }
    // Keeps the order of the rows, so one comparison checks both which stocks are listed and how
    // they are sorted.
    static Names Symbols(const Market1UI::RankRows& rows)
    {
        Names out;
        for (const auto& row : rows)
            out.push_back(row.symbol);
        return out;
    }

    // Codes of the stocks made in SetUp. The highest index used in these tests is 23, so the count
    // passed to AddStocks must stay above that.
    std::vector<std::string> codes;
    MainFrameUI* frame = nullptr;
    Market1UI* page = nullptr;
};

TEST_F(Market1Test, TheLayoutHoldsEveryBoundWidget)
{
    EXPECT_EQ(page->GetLayoutFile(), "market1ui.xml");
    Names names = {"BgPanel", "IndustryInfoPanel", "IndustryNameLabel", "IndustryNumLabel", "NetFlowButton",
                   "NetRatioButton", "SpreadButton", "FullButton", "TrackButton", "WeightStockPanel",
                   "StockNameLabel", "WeightScoreLabel", "MarkLabel", "Top50Button", "UDPanel", "RatePanel",
                   "UDNumLabel", "BullLabel", "BearLabel", "ViewButton", "UDTrendPanel", "TrendLabel",
                   "TrendDateLabel", "XPanel", "XLabel", "InfoViewer", "TypeButton0", "TypeButton1",
                   "NetFlow1Label", "NetFlow3Label", "NetFlow10Label", "FinancingLabel", "MarginLabel",
                   "CorporateLabel", "ForeignLabel", "TrustLabel", "SelfLabel", "SumLabel", "UpdateLabel",
                   "ItemListPanel", "LinePanel", "RankLabel", "NameLabel", "IndustryLabel", "PointLabel",
                   "CountPanel", "UpdownPage0", "UpdownPage1", "ViewRankButton", "InfoButton"};
    for (int i = 0; i < 5; ++i)
        names.push_back("GroupPanel" + std::to_string(i));
    for (int i = 0; i < 4; ++i) {
        names.push_back("VLinePanel" + std::to_string(i));
        names.push_back("RealLabel" + std::to_string(i));
        names.push_back("CountLabel" + std::to_string(i));
        names.push_back("RankButton" + std::to_string(i + 1));
    }
    for (int i = 0; i < 2; ++i)
        names.push_back("RankExpButton" + std::to_string(i));
    for (const std::string& name : names)
        EXPECT_NE(W(name), nullptr) << name;
    for (const char* button : {"NetFlowButton", "Top50Button", "TypeButton1", "RankButton4", "RankExpButton1"})
        EXPECT_NE(W<Button>(button), nullptr) << button;
    EXPECT_NE(W<HTMLViewer>("InfoViewer"), nullptr);
    // The captions run from the largest fall to the largest rise, and each index must match the
    // same index in kBucketNames: caption 9 is "+4" and bucket 9 is "up4". "-0" and "+0" are two
    // separate buckets, at positions 5 and 6.
    const char* captions[12] = {"-8", "-6", "-4", "-2", "-1", "-0", "+0", "+1", "+2", "+4", "+6", "+8"};
    for (int i = 0; i < 12; ++i) {
        Label* label = W<Label>("UDLabel" + std::to_string(i));
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->Caption, captions[i]);
        EXPECT_TRUE(label->Visible) << i;
        EXPECT_EQ(Market1UI::BucketPage(label->Caption), Market1UI::kBucketNames[i]);
    }
    // These widgets start hidden but must still exist with their layout sizes: the press tests
    // take the row height of the sector board from IndustryNameLabel and that of the weight board
    // from WeightScoreLabel.
    for (const char* stamp : {"IndustryNameLabel", "IndustryNumLabel", "StockNameLabel", "WeightScoreLabel",
                              "MarkLabel", "RankLabel", "NameLabel", "IndustryLabel", "PointLabel", "LinePanel",
                              "UDTrendPanel", "InfoViewer"})
        EXPECT_FALSE(W(stamp)->Visible) << stamp;
    // For several of these the hint is working text and not a tooltip: RealLabel0 shows its hint
    // as the trading mark, UpdateLabel appends it to the date, and InfoViewer returns to it when
    // the trend cursor is switched off. An empty hint in the layout would blank those texts.
    for (const char* hinted :
         {"RealLabel0", "RealLabel1", "RealLabel2", "RealLabel3", "UpdateLabel", "BullLabel", "BearLabel", "InfoViewer"})
        EXPECT_FALSE(W(hinted)->Hint.empty()) << hinted;
    EXPECT_EQ(PageFactory::IsRegistered("Market1UI"), true);
}

// An hhmm number becomes minutes after 09:00: 1005 is 10 * 60 + 5 - 540 = 65, and 1330 is 270. The
// upper limit is the end of the day and not the close, so 2359 still gives 899. Anything else
// gives -1, which callers must not use as an index.
TEST_F(Market1Test, TrendMinutesSkipTimesOutsideTheSeries)
{
    struct Case {
        int hhmm;
        int minute;
    } cases[] = {
        {900, 0}, {1005, 65}, {1330, 270}, {959, 59}, {2359, 899},
        // Before the open, the clock's impossible hours, and garbage.
        {859, -1}, {0, -1}, {2400, -1}, {-5, -1}, {99999, -1}, {std::numeric_limits<int>::min(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Market1UI::TrendMinute(c.hhmm), c.minute) << c.hhmm;
}

TEST_F(Market1Test, TheUpDownViewCountsBucketsSeriesAndScale)
{
    struct Case {
        std::string name;
        std::vector<Record> records;
        std::vector<std::pair<int, int>> buckets;  // position, count
        int maximum;
        int scale;
        std::vector<int> series[4];  // expected sizes then spot values below
    };
    // 37 at its largest gives 40; 40 gives 44; nothing gives 4.
    const Record up2{"up2", 12, {{901, 30}, {1005, 37}}};
    const Record up8{"up8", 3, {{1005, 3}}};
    const Record down8{"down8", 5, {{901, 40}}};
    const Record flat{"up0", 100, {{901, 999}}};
    {
        // The scale follows the series and the maximum follows the bucket counts: 37 is the
        // largest point and gives 40, while 12 is the count of the only bucket.
        const Market1UI::UpDownView view = Market1UI::BuildUpDownView({up2});
        EXPECT_EQ(view.scale, 40);
        EXPECT_EQ(view.maximum, 12);
        // A series is as long as its last minute plus one: 10:05 is minute 65, hence 66 entries.
        // The size is asserted because the next lines index into it.
        ASSERT_EQ(view.series[0].size(), 66u);
        EXPECT_EQ(view.series[0][65], 37);
        EXPECT_EQ(view.series[0][1], 30);
        EXPECT_TRUE(view.series[1].empty()) << "up2 is not in the up4 series";
    }
    {
        // The peak of 40 is already a multiple of four, yet the scale moves on to 44, so the
        // highest point stays below the top of the chart. The one point at 09:01 is minute 1 and
        // gives two entries.
        const Market1UI::UpDownView view = Market1UI::BuildUpDownView({down8});
        EXPECT_EQ(view.scale, 44);
        EXPECT_EQ(view.series[2].size(), 2u);
        EXPECT_EQ(view.series[3].size(), 2u) << "down8 counts in both falling series";
    }
    // With no records the scale is still 4 and not 0, so a drawing that divides by it has a usable
    // number even before any point arrives.
    EXPECT_EQ(Market1UI::BuildUpDownView({}).scale, 4);
    EXPECT_EQ(Market1UI::BuildUpDownView({}).maximum, 0);
    {
        // up8 adds to up2's minute in both rising series; up0 goes nowhere.
        const Market1UI::UpDownView view = Market1UI::BuildUpDownView({flat, up8, up2});
        // Buckets come out in the order of kBucketNames and not in the order of the records: the
        // input is up0, up8, up2, and the positions are 6, 8 and 11.
        ASSERT_EQ(view.buckets.size(), 3u);
        EXPECT_EQ(view.buckets[0].position, 6);
        EXPECT_EQ(view.buckets[1].position, 8);
        EXPECT_EQ(view.buckets[2].position, 11);
        EXPECT_EQ(view.maximum, 100);
        // The first rising series adds up2 and up8 at minute 65, 37 + 3 = 40, while the second
        // takes just the 3 of up8. The sum of 40 then sets the scale to 44. The 999 of up0 would
        // have pushed it far higher, but up0 counts in the histogram alone, where its 100 is the
        // maximum.
        EXPECT_EQ(view.series[0][65], 40);
        EXPECT_EQ(view.series[1][65], 3);
        EXPECT_EQ(view.scale, 44);
    }
    {
        // Bad pairs: before the open, midnight, past the day; a negative
        // count and a duplicate bucket name (the first is used).
        const Record bad{"up4", -7, {{800, 50}, {0, 60}, {2400, 70}, {99999, 80}, {902, -3}}};
        // The 1000 in this second "up4" record makes a mistake visible: if the duplicate were
        // used, the series would reach minute 3 and the scale would rise to 1004.
        const Record twice{"up4", 9, {{903, 1000}}};
        const Market1UI::UpDownView view = Market1UI::BuildUpDownView({bad, twice});
        ASSERT_EQ(view.buckets.size(), 1u);
        EXPECT_EQ(view.buckets[0].count, -7);
        EXPECT_EQ(view.maximum, 0) << "a negative count does not make a histogram";
        // Of the five pairs just 902 falls inside the day. It is minute 2, so the series has three
        // entries. Its -3 is kept as it came, but it does not pull the scale below 4.
        ASSERT_EQ(view.series[0].size(), 3u);
        EXPECT_EQ(view.series[0][2], -3);
        EXPECT_EQ(view.scale, 4);
    }
}

// A sign followed by a digit turns into "up" or "down" and that one digit, so "+10" gives "up1"
// and not "up10". A text without both parts, such as "+", "x1" or an empty caption, comes back
// unchanged.
TEST_F(Market1Test, BucketCaptionsNameTheirRiseFallPage)
{
    struct Case {
        const char* caption;
        const char* page;
    } cases[] = {{"+4", "up4"}, {"-2", "down2"}, {"+8", "up8"}, {"-0", "down0"},
                 {"+", "+"},    {"-", "-"},      {"", ""},      {"x1", "x1"}, {"+10", "up1"}};
    for (const Case& c : cases)
        EXPECT_EQ(Market1UI::BucketPage(c.caption), c.page) << c.caption;
}

TEST_F(Market1Test, PressingABucketLabelOpensItsPageWhateverTheHeight)
{
    // All twelve buckets are filled, with counts from 1 to 12, so there is a bar under every
    // caption and the press cannot miss for want of data.
    for (int p = 0; p < 12; ++p) {
        auto* record = new GameCenter::UpDown;
        record->key = Market1UI::kBucketNames[p];
        record->count = p + 1;
        center->UpDownList().Append(record);
    }
    page->BuildUpDown();
    ASSERT_EQ(page->GetUpDown().buckets.size(), 12u);
    Control* panel = W("UDPanel");
    Label* plus4 = W<Label>("UDLabel9");
    ASSERT_EQ(plus4->Caption, "+4");
    // The horizontal position alone picks the bucket. The heights lie above the panel, at its top
    // edge and far below it, and each must give the same page.
    for (int y : {-500, 0, 100000}) {
        // Returns to the overview before each press. Without this the page opened by the first
        // press would still be active, and the later checks would pass even if their presses did
        // nothing.
        frame->ShowPageByName("Market1UI", true);
        // The labels and the panel are placed in the same coordinates, while a press is relative
        // to the panel, so the panel's left edge is subtracted. Half the label's width aims at the
        // middle of the bar.
        page->PressUpDownBars(panel, 1, plus4->Left - panel->Left + plus4->Width / 2, y);
        EXPECT_EQ(ActiveClass(), "RiseFallUI") << y;
    }
}

TEST_F(Market1Test, TheTrendCursorReportsItsMinuteAndADoubleClickRestoresTheHint)
{
    // Choosing the trend view swaps the two displays: the histogram panel and its bucket labels
    // go, and the trend panel with its text viewer comes.
    page->SelectUpDownView(W("TypeButton1"));
    EXPECT_TRUE(W("UDTrendPanel")->Visible);
    EXPECT_TRUE(W("InfoViewer")->Visible);
    EXPECT_FALSE(W("UDPanel")->Visible);
    EXPECT_FALSE(W("UDLabel0")->Visible);
    // An "up4" record counts in both rising series and in neither falling one. At 10:05 the viewer
    // must therefore show 11, 11, 0 and 0.
    auto* record = new GameCenter::UpDown;
    record->key = "up4";
    record->count = 4;
    record->points = {{1005, 11}};
    center->UpDownList().Append(record);
    page->BuildUpDown();
    Control* panel = W("UDTrendPanel");
    auto* viewer = W<HTMLViewer>("InfoViewer");
    // The panel's width stands for the 270 minutes from 09:00 to 13:30, so this is the number of
    // pixels per minute. The 0.2 added before the cast below keeps a product that lands just under
    // a whole number from losing a pixel.
    const float c = panel->Width / 270.0f;
    page->ToggleTrendCursor(panel, 1, static_cast<int>(65 * c + 0.2f), 5);
    ASSERT_TRUE(page->IsCursorShown());
    EXPECT_EQ(page->GetCursorMinute(), 65);
    // Minute 65 is turned back into clock time for the label: 540 + 65 = 605 minutes, which is
    // 10:05.
    EXPECT_EQ(W<Label>("XLabel")->Caption, StringPreset::GetString(109, 10, 5));
    EXPECT_EQ(viewer->Document.GetText(false), StringPreset::GetString(8507, 11, 11, 0, 0));
    page->MoveTrendCursor(panel, static_cast<int>(200 * c), 5);
    EXPECT_EQ(page->GetCursorMinute(), 200);
    // Minute 200 lies past the end of the series, which stops at minute 65. The counts read as 0
    // there, and no entry beyond the end is used.
    EXPECT_EQ(viewer->Document.GetText(false), StringPreset::GetString(8507, 0, 0, 0, 0));
    page->ToggleTrendCursor(panel, 1, 0, 0);
    EXPECT_FALSE(page->IsCursorShown());
    EXPECT_EQ(viewer->Document.GetText(false), viewer->Hint);
    // A panel without width has no minutes: nothing changes, nothing divides.
    page->ToggleTrendCursor(panel, 1, 0, 0);
    // The toggle just above switched the cursor on again, so the move that follows meets the zero
    // width with the cursor showing.
    const int before = page->GetCursorMinute();
    panel->Width = 0;
    page->MoveTrendCursor(panel, 10, 5);
    EXPECT_EQ(page->GetCursorMinute(), before);
    page->SelectUpDownView(W("TypeButton0"));
    EXPECT_TRUE(W("UDPanel")->Visible);
    EXPECT_FALSE(W("InfoViewer")->Visible);
}

TEST_F(Market1Test, SectorsSortByTheDownKeyWithScalesFromBothEnds)
{
    struct Case {
        std::string name;
        std::vector<float> flows;
        Market1UI::SectorKey key;
        std::vector<float> order;
        float left, right;
    };
    // NaN compares false with everything, itself included, so a plain comparison would not give
    // the sort a consistent order. That is why such figures need a rule of their own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Rows go from largest to smallest. The left scale is the size of the first row's figure and
    // the right scale that of the last: 5, 2, -3 gives 5 and 3. A single row is both first and
    // last, so -4 gives 4 on each side. Infinity counts as not a number here: it sorts behind 2
    // and leaves the right scale at 0.
    const std::vector<Case> cases = {
        {"flows", {5, -3, 2}, Market1UI::kKeyFlow, {5, 2, -3}, 5, 3},
        {"all zero", {0, 0}, Market1UI::kKeyFlow, {0, 0}, 0, 0},
        {"one", {-4}, Market1UI::kKeyFlow, {-4}, 4, 4},
        // Figures that are not numbers go last and give no scale.
        {"not a number", {1, nan, 3}, Market1UI::kKeyFlow, {3, 1, nan}, 3, 0},
        {"infinite", {inf, 2}, Market1UI::kKeyFlow, {2, inf}, 2, 0},
        {"ratio", {1.25f, -0.5f}, Market1UI::kKeyRatio, {1.25f, -0.5f}, 1.25f, 0.5f},
    };
    for (const Case& c : cases) {
        // This is a reference to the page's own rows, so what is filled in here is what
        // SortSectors then sorts.
        auto& rows = page->GetSectorRows();
        rows.clear();
        for (size_t i = 0; i < c.flows.size(); ++i) {
            Market1UI::SectorRow row;
            row.name = "S" + std::to_string(i);
            // All three keys get the same figure, so the order can be checked through flow
            // whichever key the case sorts by.
            row.flow = row.ratio = row.spread = c.flows[i];
            rows.push_back(row);
        }
        page->SortSectors(c.key);
        ASSERT_EQ(rows.size(), c.order.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i) {
            // NaN is not equal to itself, so it needs its own check; EXPECT_EQ would fail even
            // when the row is in the right place.
            if (std::isnan(c.order[i]))
                EXPECT_TRUE(std::isnan(rows[i].flow)) << c.name << " " << i;
            else
                EXPECT_EQ(rows[i].flow, c.order[i]) << c.name << " " << i;
        }
        EXPECT_FLOAT_EQ(page->GetSectorScale(0), c.left) << c.name;
        EXPECT_FLOAT_EQ(page->GetSectorScale(1), c.right) << c.name;
    }
}

TEST_F(Market1Test, SectorRankingsMergeAndKeyButtonsTakeTheirTurn)
{
    GCArray<GameCenter::Industry>* longList = center->SectorLongRankingList(0);
    GCArray<GameCenter::Industry>* shortList = center->SectorShortRankingList(0);
    ASSERT_TRUE(longList && shortList);
    // Shows which fields the merge reads: stat60 becomes the flow, stat68 the ratio and stat160
    // the spread.
    auto add = [](GCArray<GameCenter::Industry>* list, const char* name, float flow, float ratio, float spread) {
        auto* record = new GameCenter::Industry;
        record->key = record->name = name;
        record->stat60 = flow;
        record->stat68 = ratio;
        record->stat160 = spread;
        list->Append(record);
    };
    // The figures give a different order for each key: by flow Cement, Paper, Food; by ratio Food,
    // Paper, Cement; by spread Paper, Cement, Food. A sort by the wrong key cannot pass. Paper
    // stands in the short list with a positive flow, so the lists must be merged and not just
    // placed one after the other.
    add(longList, "Cement", 5, -1, 3);
    add(shortList, "Food", -3, 2, 1);
    add(shortList, "Paper", 2, 0.5f, 9);
    // With no key down the merge acts as a click on the flow key.
    for (int k = 0; k < 3; ++k)
        W<Button>(k == 0 ? "NetFlowButton" : k == 1 ? "NetRatioButton" : "SpreadButton")->Down = false;
    page->MergeSectorRankings();
    EXPECT_EQ(page->GetSectorKey(), Market1UI::kKeyFlow);
    // The button of the key in use cannot be picked, so a key cannot be chosen twice in a row.
    // Choosing another key must release it again, which the checks after SpreadButton cover.
    EXPECT_FALSE(W<Button>("NetFlowButton")->Pickable);
    Names order;
    for (const auto& row : page->GetSectorRows())
        order.push_back(row.name);
    EXPECT_EQ(order, (Names{"Cement", "Paper", "Food"}));
    page->OnSectorKeyButton(W("SpreadButton"));
    EXPECT_EQ(page->GetSectorKey(), Market1UI::kKeySpread);
    EXPECT_TRUE(W<Button>("NetFlowButton")->Pickable);
    EXPECT_FALSE(W<Button>("SpreadButton")->Pickable);
    EXPECT_EQ(page->GetSectorRows().front().name, "Paper");
    // By spread the order is Paper 9, Cement 3, Food 1, so the first row gives 9 and the last
    // gives 1.
    EXPECT_FLOAT_EQ(page->GetSectorScale(0), 9.0f);
    EXPECT_FLOAT_EQ(page->GetSectorScale(1), 1.0f);
    // A press on the right column's first slot opens the last row's sector.
    Control* panel = W("IndustryInfoPanel");
    // The hidden label serves as the template for the row height, so the presses keep to the
    // middle of a row if the layout changes.
    const int rowH = W("IndustryNameLabel")->Height;
    page->PressSectorBoard(panel, 1, panel->Width - 5, rowH / 2);
    EXPECT_EQ(frame->GetIndustryName(), "Food");
    // The left column counts from the top of the sorted rows: one and a half row heights down is
    // the second row, Cement. The right column counts from the end, which is why its first slot
    // was Food.
    page->PressSectorBoard(panel, 1, 5, rowH + rowH / 2);
    EXPECT_EQ(frame->GetIndustryName(), "Cement");
}

TEST_F(Market1Test, WeightRowsFollowTheirQuotes)
{
    struct Case {
        std::string name;
        int hour, minute;
        double reference, price;
        int session;
        float change;
        std::string text;
        bool hidden;
    };
    // The change is the price against the reference in percent: 104.5 against 100 is 4.5, and
    // 81.19 against 81.2 is about -0.0123, shown as "-0.01%". Before the open a session 1 quote
    // shows "- -" at 08:30 but still shows its change at 08:24. The dashes there do not hide the
    // row; a missing reference does.
    const std::vector<Case> cases = {
        {"a rise", 10, 0, 100, 104.5, 0, 4.5f, "+4.50%", false},
        {"a fall", 10, 0, 100, 88, 0, -12.0f, "-12.00%", false},
        {"unchanged", 10, 0, 100, 100, 0, 0.0f, "0.00%", false},
        // The reference read as a float, the price as a double: the same
        // price in cents is unchanged, never "-0.00%" or "+0.00%".
        {"unchanged at 81.20", 10, 0, 81.2, 81.2, 0, 0.0f, "0.00%", false},
        {"unchanged at 1195.55", 10, 0, 1195.55, 1195.55, 0, 0.0f, "0.00%", false},
        {"a cent down", 10, 0, 81.2, 81.19, 0, -0.0123f, "-0.01%", false},
        // No reference: no change to show, and the row leaves the board.
        {"reference 0", 10, 0, 0, 50, 0, 0.0f, "0.00%", true},
        {"before the open, session 1", 8, 30, 100, 104.5, 1, 0.0f, "- -", false},
        {"before the open, session 0", 8, 30, 100, 104.5, 0, 4.5f, "+4.50%", false},
        {"at 08:24, session 1", 8, 24, 100, 104.5, 1, 4.5f, "+4.50%", false},
    };
    for (const Case& c : cases) {
        // The clock is set before the refresh because the same quote reads differently by the
        // hour. The stock is shared by all cases and quoted anew in each, while the row is fresh,
        // so no text or flag carries over.
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, c.hour, c.minute));
        SessionQuote(codes[0], c.reference, c.price, c.session);
        Market1UI::WeightRow row;
        row.symbol = codes[0];
        page->RefreshWeightRow(row);
        EXPECT_NEAR(row.change, c.change, 1e-4f) << c.name;
        // Guards the case with reference 0, where dividing would give infinity. Such a value would
        // spoil the sort of the weight rows.
        EXPECT_TRUE(std::isfinite(row.change)) << c.name;
        EXPECT_EQ(row.changeText, c.text) << c.name;
        EXPECT_EQ(row.hidden, c.hidden) << c.name;
    }
    // Without a quote the row is unchanged.
    Market1UI::WeightRow lone;
    // No stock has this code. The row must keep its defaults, "0.00%" and shown, and must not be
    // hidden as a row without a reference is.
    lone.symbol = "9998";
    page->RefreshWeightRow(lone);
    EXPECT_EQ(lone.changeText, "0.00%");
    EXPECT_FALSE(lone.hidden);
}

TEST_F(Market1Test, DuringTheSessionASessionOneWeightRowNeedsTodaysRegularMatch)
{
    // The quote's flags come from the last match delivered while trading
    // (session 0); a session 1 quote then reads them during the session.
    struct Case {
        const char* name;
        const char* matchTime;
        std::string text;
        bool hidden;
    };
    // A match counts when it is from today and falls in regular trading: 09:30 does, while 08:45
    // and 13:27 are trial matches and 10 December is the day before. In the other cases the row
    // shows dashes and is hidden, unlike before the open, where it shows dashes but stays on the
    // board.
    const std::vector<Case> cases = {
        {"today's match", "20261211093000", "+4.50%", false},
        {"an earlier day's match", "20261210100000", "- -", true},
        {"a pre-open trial", "20261211084500", "- -", true},
        {"a closing trial", "20261211132700", "- -", true},
    };
    Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 10, 0));
    BrisvaneStock* stock = Quote(codes[0], 100, 104.5, 110, 90);
    // The stock keeps its state from case to case. The good match comes first, so the later ones
    // also prove that an unsuitable match clears the flag it left.
    for (const Case& c : cases) {
        char body[256];
        // The price is 104.50 in every case and just the time in the fifth field changes, so a
        // different text can come from nothing but the match time.
        std::snprintf(body, sizeof body,
                      "{\"tradingSession\":\"0\",\"match\":\"104.50,3,1200,104.50,%s,104.50,104.50,7\"}",
                      c.matchTime);
        ASSERT_TRUE(stock->ParseBody(body)) << c.name;
        // Sent separately and after the match: in a single body with session 1 the match would not
        // arrive as one delivered while trading.
        ASSERT_TRUE(stock->ParseBody("{\"tradingSession\":\"1\"}")) << c.name;
        Market1UI::WeightRow row;
        row.symbol = codes[0];
        page->RefreshWeightRow(row);
        EXPECT_EQ(row.changeText, c.text) << c.name;
        EXPECT_EQ(row.hidden, c.hidden) << c.name;
    }
}

TEST_F(Market1Test, WeightRowsSortByChangeAndTopStocksGetTheShownOnes)
{
    auto& rows = page->GetWeightRows();
    // Sorted, these become 7.5, 1.0, -2.0 and NaN, which is codes 2, 0, 3 and 1. The hidden row
    // with 1.0 keeps its place in the sort, so row 1 is skipped by the checks below and is absent
    // from the dialog.
    const float changes[] = {1.0f, std::numeric_limits<float>::quiet_NaN(), 7.5f, -2.0f};
    for (int i = 0; i < 4; ++i) {
        Market1UI::WeightRow row;
        row.symbol = codes[static_cast<size_t>(i)];
        row.change = changes[i];
        row.hidden = i == 0;
        rows.push_back(row);
    }
    page->SortWeightRows();
    EXPECT_EQ(rows[0].symbol, codes[2]);
    EXPECT_EQ(rows[2].symbol, codes[3]);
    EXPECT_EQ(rows[3].symbol, codes[1]) << "a change that is not a number goes last";
    page->OpenTopStocks();
    TopStockUI* dialog = page->GetTopStock();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    // The symbols are sorted before comparing because this test is about which rows reach the
    // dialog, not the order in which the dialog holds them.
    Names shown;
    for (const TopStockItem& item : dialog->GetItems())
        shown.push_back(item.symbol);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (Names{codes[1], codes[2], codes[3]}));
    // Every row hidden: the boards open empty.
    dialog->SetVisible(false);
    for (auto& row : rows)
        row.hidden = true;
    page->OpenTopStocks();
    EXPECT_TRUE(page->GetTopStock()->IsVisible());
    EXPECT_TRUE(page->GetTopStock()->GetItems().empty());
    // A press on the board opens the k-th shown row.
    rows[2].hidden = false;
    // Row 2 is now the only one shown, so the board's first slot must open it. Were the slot used
    // directly as a row index, the press would open row 0, which is hidden.
    Control* panel = W("WeightStockPanel");
    page->PressWeightBoard(panel, 1, 5, W("WeightScoreLabel")->Height / 2);
    EXPECT_EQ(Opened(), rows[2].symbol);
}

TEST_F(Market1Test, RankListsFromRankingReplies)
{
    // The deals fall from 100 to 89 with the index, so the text of a row tells its rank: the sixth
    // item shows "95".
    for (int i = 0; i < 12; ++i)
        AddRanking(GameCenter::kRankingTse, codes[static_cast<size_t>(i)], "1", 0.0f, std::to_string(100 - i));
    // With twelve buy items the right column is taken up by ranks 6 to 12, so this sell item must
    // not appear there; the size of 7 checks that.
    AddRanking(GameCenter::kRankingTseSell, codes[20], "-1", -3.0f, "9");
    // The text after the number and the third decimal are there on purpose: the flow must read as
    // 2.5 and the change must show as "+3.46".
    AddRanking(GameCenter::kRankingOtc, codes[21], "2.5abc", 3.456f, "4");
    AddRanking(GameCenter::kRankingOtc, "0001", "x", 9.0f, "5");  // not in the stock table
    AddRanking(GameCenter::kRankingOtcSell, codes[22], "-1", -1.0f, "1");
    AddRanking(GameCenter::kRankingOtcSell, codes[23], "-1", -8.0f, "2");
    // True stands for a transaction reply and fills category 2; false, used further down, stands
    // for a money flow reply and fills categories 1 and 3. GetRankRows takes the column first,
    // then the market, then the category.
    page->BuildRankLists(true);
    // Twelve buy items: ranks 1 to 5 left, 6 to 12 right.
    EXPECT_EQ(page->GetRankRows(0, 0, 2).size(), 5u);
    ASSERT_EQ(page->GetRankRows(1, 0, 2).size(), 7u);
    EXPECT_EQ(page->GetRankRows(1, 0, 2)[0].symbol, codes[5]);
    EXPECT_EQ(page->GetRankRows(1, 0, 2)[0].valueText, "95");
    EXPECT_TRUE(page->GetRankRows(0, 0, 1).empty()) << "a transaction reply rebuilds only its category";
    // Two buy items in the other market: the sell rows of the reply stay right.
    EXPECT_EQ(Symbols(page->GetRankRows(0, 1, 2)), (Names{codes[21], "0001"}));
    // Category 2 keeps the order of the reply, so -1 comes before -8 here. Category 3 sorts the
    // same two the other way round.
    EXPECT_EQ(Symbols(page->GetRankRows(1, 1, 2)), (Names{codes[22], codes[23]}));

    page->BuildRankLists(false);
    const Market1UI::RankRows& flow = page->GetRankRows(0, 1, 1);
    ASSERT_EQ(flow.size(), 2u);
    EXPECT_FLOAT_EQ(flow[0].value, 2.5f) << "the value is read from the front of the text";
    // A text that does not start with a number counts as 0. The row stays in the list even so, and
    // its name is empty because the name is looked up in the stock table, which has no "0001".
    EXPECT_EQ(flow[1].value, 0.0f);
    EXPECT_TRUE(flow[1].name.empty());
    EXPECT_EQ(flow[0].name, "Stock" + codes[21]);
    EXPECT_EQ(flow[0].classification, "Test");
    // Category 3: left largest first, right smallest first, "%+.2f".
    EXPECT_EQ(Symbols(page->GetRankRows(0, 1, 3)), (Names{"0001", codes[21]}));
    EXPECT_EQ(page->GetRankRows(0, 1, 3)[1].valueText, "+3.46");
    EXPECT_EQ(Symbols(page->GetRankRows(1, 1, 3)), (Names{codes[23], codes[22]}));
    // An error reply changes nothing.
    center->RankingItems(GameCenter::kRankingOtc).Clear();
    // The list was emptied first, so a rebuild after this failed reply would lose both rows. That
    // they remain shows that the status is checked before the data are read.
    EXPECT_TRUE(Fire(GameCenter::kMsgRealtimeRanking, 500, 0));
    EXPECT_EQ(page->GetRankRows(0, 1, 3).size(), 2u);

    // A press on the left column's second row opens its stock; category 2's
    // header shift does not apply to presses.
    page->SelectRankMarket(W("RankExpButton1"));
    page->SelectRankCategory(W("RankButton4"));
    Control* board = W("ItemListPanel");
    // The column has five rows over the height of the board. One and a half pitches down is the
    // second row on the left, and half a pitch the first row on the right.
    const int pitch = board->Height / 5;
    page->PressRankBoard(board, 1, 3, pitch + pitch / 2);
    EXPECT_EQ(Opened(), codes[21]);
    page->PressRankBoard(board, 1, board->Width - 2, pitch / 2);
    EXPECT_EQ(Opened(), codes[23]);
}

TEST_F(Market1Test, CategoriesArmTheirRankingAndLayTheBoardOut)
{
    page->Update(0.5f);  // the requests due on show go out
    Label* header = W<Label>("UpdownPage0");
    Control* board = W("ItemListPanel");
    // The top edge of the board moves with the header labels while the bottom edge must stay, so
    // the height has to change by the same amount.
    const int bottom = board->Top + board->Height;
    // A request is armed when the choice crosses between the transaction category, RankButton3,
    // and the other three, which share one money flow reply. So RankButton2 sends nothing at first
    // but arms 0.01 after RankButton3. RankButton3 hides the headers without changing their
    // captions, so 2118 or 2116 stays from the step before.
    struct Step {
        const char* button;
        float moneyFlow;
        float transaction;
        bool headers;
        int caption;
    } steps[] = {
        {"RankButton2", 0.0f, 0.0f, true, 2118},
        {"RankButton3", 0.0f, 0.01f, false, 2118},
        {"RankButton2", 0.01f, 0.0f, true, 2118},
        {"RankButton1", 0.0f, 0.0f, true, 2116},
        {"RankButton3", 0.0f, 0.01f, false, 2116},
        {"RankButton4", 0.01f, 0.0f, true, 2118},
    };
    for (const Step& s : steps) {
        // A timer at 0 is off. Both are cleared in each step, so a value seen afterwards was set
        // by this step and not left by an earlier one.
        page->SetTimer(Market1UI::kTimerMoneyFlowRanking, 0);
        page->SetTimer(Market1UI::kTimerTransactionRanking, 0);
        page->SelectRankCategory(W(s.button));
        EXPECT_FLOAT_EQ(page->GetTimer(Market1UI::kTimerMoneyFlowRanking), s.moneyFlow) << s.button;
        EXPECT_FLOAT_EQ(page->GetTimer(Market1UI::kTimerTransactionRanking), s.transaction) << s.button;
        EXPECT_EQ(header->Visible, s.headers) << s.button;
        EXPECT_EQ(header->Caption, StringPreset::GetString(s.caption)) << s.button;
        EXPECT_EQ(W<Label>("UpdownPage1")->Caption, StringPreset::GetString(s.caption + 1)) << s.button;
        // Without the headers the board starts where they began and takes over their space; with
        // them it starts right below.
        EXPECT_EQ(board->Top, s.headers ? header->Top + header->Height : header->Top) << s.button;
        EXPECT_EQ(board->Top + board->Height, bottom) << s.button;
        EXPECT_EQ(W("VLinePanel3")->Top, board->Top) << s.button;
    }
    // Changing the market sends nothing.
    page->SetTimer(Market1UI::kTimerMoneyFlowRanking, 0);
    page->SelectRankMarket(W("RankExpButton1"));
    EXPECT_EQ(page->GetRankMarket(), 1);
    EXPECT_TRUE(W<Button>("RankExpButton1")->Down);
    EXPECT_FALSE(W<Button>("RankExpButton0")->Down);
    EXPECT_EQ(page->GetTimer(Market1UI::kTimerMoneyFlowRanking), 0.0f);
    EXPECT_EQ(page->GetTimer(Market1UI::kTimerTransactionRanking), 0.0f);
    // The explanation of the category in a notice.
    page->ShowRankInfo();
    ASSERT_NE(page->GetWarning(), nullptr);
    EXPECT_TRUE(page->GetWarning()->IsVisible());
}

TEST_F(Market1Test, FailuresRetryAfterFiveSecondsAndAHiddenPageLeavesRepliesToOthers)
{
    // Hidden, the page takes no reply: the page on show asked for it.
    page->SetVisible(false);
    // The timer is switched off first, so the failed reply below would be seen if the hidden page
    // set a retry.
    page->SetTimer(Market1UI::kTimerSectorLong, 0);
    EXPECT_FALSE(Fire(GameCenter::kMsgSectorLongRanking, 500));
    EXPECT_FALSE(Fire(GameCenter::kMsgSectorShortRanking, 0));
    EXPECT_FALSE(Fire(kEventIndexError));
    EXPECT_EQ(page->GetTimer(Market1UI::kTimerSectorLong), 0.0f);
    page->SetVisible(true);
    // Handled tells whether the page keeps the event to itself. Money flow and market corporate
    // replies stay unhandled even when they fail, though the page still sets its own retry. The
    // up/down count and its trend line share one timer, so a failure of either asks again for
    // both.
    struct Case {
        int id;
        Market1UI::Timer timer;
        bool handled;
    } cases[] = {
        {GameCenter::kMsgMoneyFlow, Market1UI::kTimerMoneyFlow, false},
        {GameCenter::kMsgSectorLongRanking, Market1UI::kTimerSectorLong, true},
        {GameCenter::kMsgSectorShortRanking, Market1UI::kTimerSectorShort, true},
        {GameCenter::kMsgConstituents, Market1UI::kTimerWeightList, true},
        {GameCenter::kMsgUpDownCount, Market1UI::kTimerUpDown, true},
        {GameCenter::kMsgUpDownTrendline, Market1UI::kTimerUpDown, true},
        {GameCenter::kMsgCorporateData, Market1UI::kTimerCorporate, true},
        {GameCenter::kMsgMarketCorporate, Market1UI::kTimerMarketCorporate, false},
    };
    for (const Case& c : cases) {
        page->SetTimer(c.timer, 0);
        EXPECT_EQ(Fire(c.id, 500), c.handled) << c.id;
        EXPECT_FLOAT_EQ(page->GetTimer(c.timer), Market1UI::kRetrySeconds) << c.id;
        // 401 asks for a token and leaves the timer off.
        page->SetTimer(c.timer, 0);
        // If this reply also set the retry timer, the page would repeat its request without
        // waiting for the new token. The kMsgToken event is what arms the timers again.
        Fire(c.id, 401);
        EXPECT_EQ(page->GetTimer(c.timer), 0.0f) << c.id;
    }
    // A long ranking that succeeds asks the short one 0.1 s later.
    EXPECT_TRUE(Fire(GameCenter::kMsgSectorLongRanking, 0));
    EXPECT_FLOAT_EQ(page->GetTimer(Market1UI::kTimerSectorShort), 0.1f);
    // A new token and a daily reset re-arm the timers.
    for (int id : std::initializer_list<int>{static_cast<int>(GameCenter::kMsgToken), static_cast<int>(kEventDailyReset)}) {
        for (int t = 0; t < Market1UI::kTimers; ++t)
            page->SetTimer(static_cast<Market1UI::Timer>(t), 0);
        // One empty row is added to tell the two events apart: the daily reset drops the weight
        // rows, while a new token keeps them, since the list itself is still valid.
        page->GetWeightRows().push_back({});
        Fire(id, 0);
        // These delays are not quite those used when the page is shown: the long sector ranking
        // waits 0.15 here and 0.1 there, and the school timer stays off. The two sets must be kept
        // apart.
        EXPECT_FLOAT_EQ(page->GetTimer(Market1UI::kTimerSectorLong), 0.15f) << id;
        EXPECT_FLOAT_EQ(page->GetTimer(Market1UI::kTimerUpDown), 0.3f) << id;
        EXPECT_FLOAT_EQ(page->GetTimer(Market1UI::kTimerWeightList), 0.25f) << id;
        EXPECT_EQ(page->GetTimer(Market1UI::kTimerSchool), 0.0f) << id;
        EXPECT_EQ(page->GetWeightRows().empty(), id == kEventDailyReset) << id;
        page->GetWeightRows().clear();
    }
    // A feed error is handled; feed data are not.
    EXPECT_TRUE(Fire(kEventIndexError));
    EXPECT_FALSE(Fire(kEventIndexData, 0, 0, "sub-21"));
}

TEST_F(Market1Test, ShowingArmsTheRequestsInTheirOrder)
{
    // The delays spread the requests so that they do not all go out at once. The last two stay
    // off: the short sector ranking waits for the reply to the long one, and the transaction
    // ranking waits until its category is chosen.
    const std::pair<Market1UI::Timer, float> shown[] = {
        {Market1UI::kTimerSchool, 0.01f},          {Market1UI::kTimerSectorLong, 0.1f},
        {Market1UI::kTimerMoneyFlow, 0.15f},       {Market1UI::kTimerCorporate, 0.2f},
        {Market1UI::kTimerMarketCorporate, 0.2f},  {Market1UI::kTimerMoneyFlowRanking, 0.2f},
        {Market1UI::kTimerWeightList, 0.25f},      {Market1UI::kTimerUpDown, 0.3f},
        {Market1UI::kTimerSessionMarks, 1.0f},     {Market1UI::kTimerWeightSort, 0.1f},
        {Market1UI::kTimerSectorShort, 0.0f},      {Market1UI::kTimerTransactionRanking, 0.0f},
    };
    // SetUp has already shown the page, so it is hidden and shown again to make the arming happen
    // here, with no Update in between to run the timers down.
    page->SetVisible(false);
    page->SetVisible(true);
    for (const auto& entry : shown)
        EXPECT_FLOAT_EQ(page->GetTimer(entry.first), entry.second) << entry.first;
    EXPECT_FALSE(page->IsCursorShown());
    // Showing the page empties the up/down view. A scale of 0 means nothing has been built yet;
    // building from an empty list would give 4.
    EXPECT_EQ(page->GetUpDown().maximum, 0);
    EXPECT_EQ(page->GetUpDown().scale, 0);
}

TEST_F(Market1Test, MoneyFlowAndCorporateLabels)
{
    struct Flow {
        int id;
        float value;
        const char* label;
        const char* caption;
    } flows[] = {{86, 12.345f, "NetFlow1Label", "12.35"},
                 {87, -3.0f, "NetFlow3Label", "-3.00"},
                 {88, 0.0f, "NetFlow10Label", "0.00"}};
    for (const Flow& f : flows) {
        // The event's value is an int that carries the bits of a float, not a rounded number. The
        // bits are copied with memcpy, since reading the float through an int pointer is undefined
        // in C++.
        int bits = 0;
        std::memcpy(&bits, &f.value, sizeof bits);
        EXPECT_TRUE(Fire(f.id, bits));
        EXPECT_EQ(W<Label>(f.label)->Caption, f.caption);
    }

    struct Corporate {
        std::string name;
        int v26, v32;
        double v33;
        std::string date;
        std::string corporate, margin, financing, update;
        bool red;
    };
    const std::string hint = W<Label>("UpdateLabel")->Hint;
    // CorporateLabel shows the figure without its sign and leaves the sign to the colour, so -4
    // appears as "4" and is not red. The margin shows a dash for 0, the financing one for 0 and
    // for -1, and 250000 shows as 2.50. The update text is what follows the year, "1211" from
    // "20261211"; a key of four characters or fewer leaves just the hint.
    const std::vector<Corporate> corporates = {
        {"positive", 7, 12, 250000.0, "20261211", "7", "12", "2.50", "1211" + hint, true},
        {"negative", -4, 0, 0.0, "2026", "4", "-", "-", hint, false},
        {"a short date", 1, 1, -1.0, "202", "1", "1", "-", hint, true},
    };
    for (const Corporate& c : corporates) {
        // Cleared each time so that the list holds one record and the labels can come from no
        // other.
        center->CorporateList().Clear();
        auto* record = new GameCenter::CorporateData;
        record->key = c.date;
        record->value26 = c.v26;
        record->value32 = c.v32;
        record->value33 = c.v33;
        center->CorporateList().Append(record);
        EXPECT_TRUE(Fire(GameCenter::kMsgCorporateData, 0)) << c.name;
        EXPECT_EQ(W<Label>("CorporateLabel")->Caption, c.corporate) << c.name;
        EXPECT_EQ(W<Label>("CorporateLabel")->Font.textColor.g < 0.5f, c.red) << c.name;
        EXPECT_EQ(W<Label>("MarginLabel")->Caption, c.margin) << c.name;
        EXPECT_EQ(W<Label>("FinancingLabel")->Caption, c.financing) << c.name;
        EXPECT_EQ(W<Label>("UpdateLabel")->Caption, c.update) << c.name;
    }

    // Institutional amounts in millions; without the foreign record the
    // other two and their sum still show.
    auto add = [this](const char* key, double amount) {
        auto* record = new GameCenter::MarketCorporateData;
        record->key = key;
        record->value5 = amount;
        center->MarketCorporateList().Append(record);
    };
    // Builds the expected text from the size alone, in millions, so -20 and 20 read the same. The
    // sign is visible in the colour only, which is why the colours are checked beside the texts.
    auto big = [](double v) {
        std::string text;
        FormatBigNumber(std::fabs(v) * 1000000.0, text, 2, false);
        return text;
    };
    // None of the three (another key is no institution): the sum of nothing
    // shows 0, in the fall colour.
    W<Label>("SumLabel")->Caption = "old";
    // This record stays in the list for the rest of the test. Its 50 must not enter any later sum:
    // 12.5 - 20 is -7.5 and not 42.5.
    add("A1234", 50.0);
    EXPECT_FALSE(Fire(GameCenter::kMsgMarketCorporate, 0));
    EXPECT_EQ(W<Label>("SumLabel")->Caption, big(0.0));
    EXPECT_GT(W<Label>("SumLabel")->Font.textColor.g, 0.5f);
    // There is no "Y9999" record yet, so the label must be left as it is. The text put in here
    // would be lost if the page cleared or zeroed it.
    W<Label>("ForeignLabel")->Caption = "kept";
    add("X9999", 12.5);
    add("Z9999", -20.0);
    EXPECT_FALSE(Fire(GameCenter::kMsgMarketCorporate, 0));
    EXPECT_EQ(W<Label>("ForeignLabel")->Caption, "kept");
    EXPECT_EQ(W<Label>("TrustLabel")->Caption, big(12.5));
    EXPECT_EQ(W<Label>("SelfLabel")->Caption, big(-20.0));
    EXPECT_EQ(W<Label>("SumLabel")->Caption, big(-7.5));
    EXPECT_LT(W<Label>("TrustLabel")->Font.textColor.g, 0.5f);
    EXPECT_GT(W<Label>("SumLabel")->Font.textColor.g, 0.5f);
    // The list is not cleared, so this third record joins the other two, and the sum becomes -7.5
    // + 100 = 92.5.
    add("Y9999", 100.0);
    Fire(GameCenter::kMsgMarketCorporate, 0);
    EXPECT_EQ(W<Label>("ForeignLabel")->Caption, big(100.0));
    EXPECT_EQ(W<Label>("SumLabel")->Caption, big(92.5));
}

// A resize fits every control to the new size from the layout, colours
// included: the figures shown before keep their texts and the colours that
// carry their signs, at every size.
TEST_F(Market1Test, TheInstitutionalLineKeepsItsColoursThroughResizes)
{
    // The amounts mix both signs: -1067 + 455 - 74.69 is -686.69, so the foreign, self and sum
    // labels are in the fall colour and the trust label is in the rise colour. A resize that gave
    // them one common colour would fail.
    const struct {
        const char* key;
        double amount;
    } amounts[] = {{"Y9999", -1067.0}, {"X9999", 455.0}, {"Z9999", -74.69}};
    for (const auto& a : amounts) {
        auto* record = new GameCenter::MarketCorporateData;
        record->key = a.key;
        record->value5 = a.amount;
        center->MarketCorporateList().Append(record);
    }
    auto* corporate = new GameCenter::CorporateData;
    corporate->key = "20261211";
    corporate->value26 = 5128;
    center->CorporateList().Append(corporate);
    Fire(GameCenter::kMsgCorporateData, 0);
    Fire(GameCenter::kMsgMarketCorporate, 0);
    const char* const names[] = {"ForeignLabel", "TrustLabel", "SelfLabel", "SumLabel", "CorporateLabel"};
    // In the order of names: foreign, trust, self, sum, corporate. The last is true because
    // value26 is the positive 5128.
    const bool rises[] = {false, true, false, false, true};
    std::vector<std::string> captions;
    for (const char* name : names)
        captions.push_back(W<Label>(name)->Caption);
    // The sizes go up and then down again, so a later size also follows one that already replaced
    // the fonts. No event is fired between them, so the page must restore the texts and colours by
    // itself.
    const struct {
        int width, height;
    } sizes[] = {{1280, 800}, {1920, 1080}, {1536, 864}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        page->ResizeTo(size.width, size.height);
        for (size_t i = 0; i < std::size(names); ++i) {
            const Label* label = W<Label>(names[i]);
            EXPECT_EQ(label->Caption, captions[i]) << names[i];
            // Both colours are tested for each label, so a neutral colour from the layout fails as
            // well: white has high red and high green and matches neither.
            const Color colour = label->Font.textColor;
            EXPECT_EQ(colour.r > 0.9f && colour.g < 0.5f, rises[i]) << names[i] << " in the rise colour";
            EXPECT_EQ(colour.g > 0.5f && colour.r < 0.5f, !rises[i]) << names[i] << " in the fall colour";
        }
    }
}

TEST_F(Market1Test, SessionMarksShowOnlyInTradingHours)
{
    // The cases at 08:59 and 13:30 fix the edges: 13:30 itself is already outside the hours.
    struct Case {
        int hour, minute;
    } outside[] = {{8, 59}, {13, 30}, {20, 0}, {0, 0}};
    for (const Case& c : outside) {
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, c.hour, c.minute));
        // The captions are filled first, so finding them empty proves that the call clears them
        // and not that they were empty all along.
        for (int i = 0; i < 4; ++i)
            W<Label>("RealLabel" + std::to_string(i))->Caption = "x";
        page->ShowSessionMarks();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(W<Label>("RealLabel" + std::to_string(i))->Caption, "") << c.hour << ":" << c.minute;
    }
    // Inside the hours the marks follow the trading-day flag.
    Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 10, 0));
    page->ShowSessionMarks();
    Label* mark = W<Label>("RealLabel0");
    // The expected text follows whatever IsTradingDay reports, so the test holds for either
    // answer.
    EXPECT_EQ(mark->Caption, GameCenter::IsTradingDay() ? mark->Hint : std::string());
}

TEST_F(Market1Test, ReleasesOnTheCountPanelOpenTheirPages)
{
    Control* panel = W("CountPanel");
    Label* first = W<Label>("CountLabel0");
    Label* last = W<Label>("CountLabel3");
    // On an edge or between labels nothing opens.
    for (int at : {first->Left, first->Left + first->Width, W<Label>("CountLabel1")->Left - 1}) {
        // The edges are exclusive: a release exactly at the left edge or at left plus width opens
        // nothing. These misses come before the hit below, because once the page is open the check
        // for it not being active would no longer mean anything.
        page->ReleaseCountPanel(panel, 1, at - panel->Left, 5);
        EXPECT_NE(ActiveClass(), "RiseFallUI") << at;
    }
    // Three pixels inside the last label is enough for a hit. The position is relative to the
    // panel, so the panel's own left edge is taken off.
    page->ReleaseCountPanel(panel, 1, last->Left + 3 - panel->Left, 5);
    EXPECT_EQ(ActiveClass(), "RiseFallUI");
}

} // namespace
