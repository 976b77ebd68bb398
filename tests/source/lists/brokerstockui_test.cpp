// The broker list: its layout, the rows' net-amount texts, rows made from
// the branch's top lists, sorting by the three rank buttons, the sell/buy
// batches, subscribing again, the replies it handles and taps on rows.
#include "brokerfixture.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/lists/rowstamp.h"
#include "source/lists/sortarrow.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Fixture for the broker list: SetUp opens the page and finds its list. The tests then fill the
// list through page->ShowTopRows, pass time by calling list->Update with seconds, and read the
// outcome from the rows, from services.calls (requests recorded as text) or from display (drawing
// calls recorded in order). No time passes by itself, so each test decides exactly which timers
// run out.
class BrokerStockTest : public BrokerFixture {
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        page = OpenBrokerPage();
        list = ListOf(page);
        // A fatal failure in SetUp keeps the test body from running, so the tests use list without
        // checking it again.
        ASSERT_NE(list, nullptr);
    }

    // Calls the handler directly, with no hit test and no press or release. Tests for which the
    // pointer's place matters go through the panel's OnMouseDown and OnMouseUp instead.
    void Click(Control* control) { control->handlers.onClick(control); }

    // Thirty stocks on the list, each bought more than the one before, the
    // list updated once; their codes.
    std::vector<std::string> ShowThirtyTopRows()
    {
        // The stocks have to be in the stock table before ShowTopRows runs, because a top row
        // whose code is unknown gives no list row. The totals run 1000, 2000, up to 30000, so no
        // two rows tie in a sort. The update of zero seconds lets the list do its per-update work
        // without moving any clock.
        const std::vector<std::string> codes = AddStocks(30);
        std::vector<GameCenter::BrokerTopRow> top;
        for (size_t i = 0; i < codes.size(); ++i)
            top.push_back({codes[i], static_cast<int32_t>(1000 * (i + 1))});
        page->ShowTopRows(top);
        list->Update(0.0f);
        return codes;
    }

    BrokerPageframeUI* page = nullptr;
    BrokerStockUI* list = nullptr;
};

TEST_F(BrokerStockTest, LayoutHasEveryBoundNameAndTheTemplatesStandAtTheListTop)
{
    EXPECT_EQ(list->GetLayoutFile(), "brokerstockui.xml");
    for (int n = 0; n < BrokerStockUI::kTemplates; ++n) {
        SCOPED_TRACE(BrokerStockUI::kTemplateNames[n]);
        Control* control = list->GetTemplate(n);
        ASSERT_NE(control, nullptr);
        // A template is only a pattern for the rows' cells: painting takes places and fonts from
        // it, and it must not appear as a control of its own.
        EXPECT_FALSE(control->Visible);
        // Laid out for a row at the panel's top.
        EXPECT_GE(control->Top, list->GetListPanel()->Top);
        // The row's lower edge is the mode panel's top plus the row height. A template reaching
        // below it would draw its cell into the next row.
        EXPECT_LE(control->Top + control->Height,
                  list->GetTemplate(BrokerStockUI::kModePanel)->Top + list->RowHeight());
    }
    EXPECT_EQ(list->GetTemplate(BrokerStockUI::kModePanel)->Top, list->GetListPanel()->Top);
    // Painting and measuring set a caption on these templates, which only works when the layout
    // declares them as labels.
    for (int n : std::initializer_list<int>{BrokerStockUI::kStockNoLabel, BrokerStockUI::kStockNameLabel, BrokerStockUI::kIndustryLabel,
                  BrokerStockUI::kPriceLabel, BrokerStockUI::kSpreadLabel, BrokerStockUI::kTotalLabel,
                  BrokerStockUI::kBuySellLabel})
        EXPECT_NE(dynamic_cast<Label*>(list->GetTemplate(n)), nullptr) << BrokerStockUI::kTemplateNames[n];
    EXPECT_NE(list->GetTemplate(BrokerStockUI::kTotalLabel)->Hint, "");
    for (int k = 0; k < BrokerStockUI::kRankColumns; ++k) {
        EXPECT_NE(list->GetRankButton(k), nullptr) << k;
        EXPECT_NE(list->GetArrowLabel(k), nullptr) << k;
    }
    EXPECT_NE(list->GetScrollBar(), nullptr);
    EXPECT_NE(list->GetShinePanel(), nullptr);
    // The mode panel's height is the row height, so changing that one template in the layout moves
    // every row and the bounds checked above.
    EXPECT_EQ(list->RowHeight(), list->GetTemplate(BrokerStockUI::kModePanel)->Height);
}

// Each sort button of the header stands over the figure it sorts by, the
// figure's cell lying mostly under the button and its arrow.
TEST_F(BrokerStockTest, EachSortButtonStandsOverItsFigure)
{
    // Pairs of a rank button's index and the figure it sorts by. Button 2 appears twice because
    // the price and the change are separate cells that share one button.
    const struct {
        int button;
        int figure;
    } cases[] = {{0, BrokerStockUI::kBuySellLabel},
                 {1, BrokerStockUI::kTotalLabel},
                 {2, BrokerStockUI::kPriceLabel},
                 {2, BrokerStockUI::kSpreadLabel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " " + BrokerStockUI::kTemplateNames[c.figure]);
        const Control* button = list->GetRankButton(c.button);
        const Control* arrow = list->GetArrowLabel(c.button);
        const Control* figure = list->GetTemplate(c.figure);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(arrow, nullptr);
        ASSERT_NE(figure, nullptr);
        // The button and its arrow count as one span, from the leftmost edge of the two to the
        // rightmost, whichever side the arrow is on.
        const int left = std::min(button->Left, arrow->Left);
        const int right = std::max(button->Left + button->Width, arrow->Left + arrow->Width);
        // Width of the overlap of the two spans, negative when they do not meet. With a button
        // span of 100..180 and a figure of 150..210 it is 180 - 150 = 30; twice that equals the
        // figure's width of 60, which just passes. A figure starting at 151 would fail.
        const int under = std::min(right, figure->Left + figure->Width) - std::max(left, figure->Left);
        EXPECT_GE(2 * under, figure->Width) << "button " << left << ".." << right << ", figure " << figure->Left
                                            << ".." << figure->Left + figure->Width;
    }
}

// A lot is 1000 shares. From one lot up the fraction is dropped, so -1500 reads as 1 lot sold; the
// sign shows only in the side word, and a total of zero gives an empty text.
TEST_F(BrokerStockTest, TheTotalShowsLotsWithTheSideWord)
{
    const std::string buy = StringPreset::GetString(52);
    const std::string sell = StringPreset::GetString(53);
    const std::string unit = StringPreset::GetString(50);
    // With an empty side word a buy and a sell of the same size would give the same text, and the
    // cases below could not tell them apart.
    ASSERT_FALSE(buy.empty());
    ASSERT_FALSE(sell.empty());
    // The two limits guard the step that takes the sign off: the smallest int32_t is -2147483648,
    // whose magnitude does not fit in an int32_t. Both limits give 2147483 lots after the division
    // by 1000.
    struct Case {
        int32_t total;
        std::string text;
    } cases[] = {
        {-1500, sell + "1" + unit},
        // Under one lot the fraction stays: "0 lots" would read as no net.
        {999, buy + "0.999" + unit},
        {-999, sell + "0.999" + unit},
        {400, buy + "0.4" + unit},
        {-1, sell + "0.001" + unit},
        {1000, buy + "1" + unit},
        {0, ""},
        {std::numeric_limits<int32_t>::max(), buy + "2147483" + unit},
        {std::numeric_limits<int32_t>::min(), sell + "2147483" + unit},
    };
    page->ShowTopRows({{kListed, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        BrokerStockUI::MyStockInfo& row = BrokerRow(list, kListed);
        row.brokerTotal = c.total;
        // totalText is built by Rebuild and not when it is read, so a changed brokerTotal shows
        // only after this call.
        row.Rebuild();
        EXPECT_EQ(row.totalText, c.text);
    }
}

// A code that comes twice keeps one row, and the later entry overwrites both the total and the
// position in the list. This is how a stock on the buy and the sell side ends up with its sell
// figure.
TEST_F(BrokerStockTest, TopRowsGiveOneRowPerKnownStockWithItsLastTotal)
{
    // Buys, then sells: 2330 on both sides, 9999 outside the stock table.
    page->ShowTopRows({{kListed, 1500}, {kEtf, 200}, {kWithBond, -300}, {"9999", -1}, {kListed, -7000}});
    EXPECT_EQ(Codes(list), (std::vector<std::string>{kListed, kEtf, kWithBond}));
    EXPECT_EQ(list->FindRow("9999"), nullptr);
    EXPECT_EQ(BrokerRow(list, kListed).brokerTotal, -7000);
    // The five entries are numbered from 0 and unknown codes are counted too: 9999 takes index 3,
    // so the second entry of this stock has index 4.
    EXPECT_EQ(BrokerRow(list, kListed).listIndex, 4);
    EXPECT_EQ(BrokerRow(list, kEtf).brokerTotal, 200);
    // In list order the stock stands among the sells.
    list->SelectRank(nullptr);
    // A new order is applied by an update and not by SelectRank itself. The indexes are then 1, 2
    // and 4, which puts the repeated stock last although it came first in the reply.
    list->Update(0.2f);
    EXPECT_EQ(Codes(list), (std::vector<std::string>{kEtf, kWithBond, kListed}));
    // A reply without rows empties the list.
    page->ShowTopRows({});
    EXPECT_TRUE(list->GetRows().empty());
}

// The cases form one sequence: each click starts from the arrows the one before left behind, so
// their order matters. Net totals and volumes are chosen so that the two keys order the four
// stocks differently.
TEST_F(BrokerStockTest, RankButtonsCycleDescendingAscendingAndListOrder)
{
    page->ShowTopRows({{kListed, 100}, {kEtf, 300}, {kWithBond, -200}, {kEmerging, 50}});
    BrokerRow(list, kListed).totalVolume = 9;
    BrokerRow(list, kEtf).totalVolume = 1;
    BrokerRow(list, kWithBond).totalVolume = 5;
    BrokerRow(list, kEmerging).totalVolume = 7;
    // arrows holds one digit per rank column: 1 for descending, 2 for ascending, 0 for no arrow.
    // "010" after "100" therefore also checks that the first button's arrow is cleared when the
    // second one is pressed.
    struct Case {
        int button;
        const char* arrows;
        std::vector<std::string> order;
    } cases[] = {
        {0, "100", {kEtf, kListed, kEmerging, kWithBond}},
        {0, "200", {kWithBond, kEmerging, kListed, kEtf}},
        {0, "000", {kListed, kEtf, kWithBond, kEmerging}},
        {0, "100", {kEtf, kListed, kEmerging, kWithBond}},
        // Another button starts at descending, reading its own arrow.
        {1, "010", {kListed, kEmerging, kWithBond, kEtf}},
        {1, "020", {kEtf, kWithBond, kEmerging, kListed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " " + c.arrows);
        Click(list->GetRankButton(c.button));
        std::string arrows;
        for (int k = 0; k < BrokerStockUI::kRankColumns; ++k)
            arrows += std::to_string(SortArrow::Direction(list->GetArrowLabel(k)->Caption));
        EXPECT_EQ(arrows, c.arrows);
        // The arrows change with the click, but the rows are reordered only in an update, so the
        // order is read after one.
        list->Update(0.11f);
        EXPECT_EQ(Codes(list), c.order);
    }
    // Showing again resets the arrows but keeps the key and direction.
    list->SetVisible(false);
    list->SetVisible(true);
    EXPECT_EQ(list->GetArrowLabel(1)->Caption, "");
    // The arrows and the sort state are separate: after showing again no arrow is visible, yet the
    // rows are still sorted by column 1 ascending.
    EXPECT_EQ(list->GetSortKey(), 1);
    EXPECT_EQ(list->GetSortDirection(), 2);
}

// A NaN compares false with everything, so a plain less-than on it breaks the strict weak ordering
// std::sort relies on. Values that are not finite need a place of their own in the comparison, and
// that place must not flip with the direction.
TEST_F(BrokerStockTest, ChangePercentsThatAreNoNumberSortLastBothWays)
{
    page->ShowTopRows({{kListed, 1}, {kEtf, 2}, {kWithBond, 3}, {kEmerging, 4}});
    BrokerRow(list, kListed).changePercent = std::nanf("");
    BrokerRow(list, kEtf).changePercent = 1.5f;
    BrokerRow(list, kWithBond).changePercent = std::numeric_limits<float>::infinity();
    BrokerRow(list, kEmerging).changePercent = -2.0f;
    // The first click sorts descending (1.5 before -2.0), the second ascending. Only the two
    // finite rows swap; infinity does not rise to the top in the descending turn.
    for (const char* expected : {"0050 6488", "6488 0050"}) {
        Click(list->GetRankButton(2));
        list->Update(0.2f);
        const std::vector<std::string> codes = Codes(list);
        ASSERT_EQ(codes.size(), 4u);
        EXPECT_EQ(codes[0] + " " + codes[1], expected);
        // The two rows without a number close the list.
        EXPECT_TRUE((codes[2] == kListed && codes[3] == kWithBond) || (codes[2] == kWithBond && codes[3] == kListed));
    }
}

// A batch goes out for one of two reasons: it reaches twenty codes, or the flush countdown runs
// out. Twenty-five due rows exercise both, the first twenty by number and the last five by time.
TEST_F(BrokerStockTest, TheTwentiethDueSymbolSendsTheBatchInThatUpdate)
{
    std::vector<std::string> codes = AddStocks(25);
    std::vector<GameCenter::BrokerTopRow> rows;
    for (const std::string& code : codes)
        rows.push_back({code, 1000});
    page->ShowTopRows(rows);
    list->Update(0.01f);  // subscribes every row
    // Sets by hand what painting and a quote would set: a row joins a batch only when it has been
    // drawn and its exchange is known.
    for (const auto& row : list->GetRows()) {
        row->drawn = true;
        row->exchange = "TSE";
        row->refreshed = true;
    }
    // Drops the quote subscriptions of the first update, so that what follows in the record comes
    // from the batches.
    services.calls.clear();
    list->Update(0.1f);
    ASSERT_EQ(services.Count("sellbuy"), 1);
    std::string expected = "sellbuy";
    // The request names the first twenty rows, but lists their codes in sorted order and not in
    // row order.
    std::vector<std::string> sorted(codes.begin(), codes.begin() + 20);
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& code : sorted)
        expected += " " + code;
    EXPECT_EQ(services.calls.back(), expected);
    EXPECT_TRUE(list->GetPendingSellBuy().empty());
    // Sending a full batch also restarts the countdown, at its full period: the time of the update
    // that sent it is not taken off.
    EXPECT_FLOAT_EQ(list->GetFlushCountdown(), BrokerStockUI::kFlushPeriod);

    // The skipped rows come due in the next update and wait for the second.
    list->Update(0.1f);
    EXPECT_EQ(list->GetPendingSellBuy().size(), 5u);
    // Time since the flush is 0.1 + 8 * 0.1 = 0.9 s here, which is too early. The 0.15 s after the
    // loop brings it to 1.05 s, clear enough of one second that float rounding in the sums cannot
    // decide the result.
    for (int i = 0; i < 8; ++i)
        list->Update(0.1f);
    EXPECT_EQ(services.Count("sellbuy"), 1);
    list->Update(0.15f);
    EXPECT_EQ(services.Count("sellbuy"), 2);
    // The second request begins with the twenty-first stock, so no code from the first batch was
    // sent again ahead of it.
    EXPECT_EQ(services.Count("sellbuy " + codes[20]), 1);
}

// Each of the first two rows lacks at least one condition for joining a batch; the third meets
// them all and shows that batches do go out meanwhile.
TEST_F(BrokerStockTest, RowsWithoutAQuoteOrNotDrawnJoinNoBatch)
{
    page->ShowTopRows({{kListed, 1}, {kEtf, 2}, {kWithBond, 3}});
    list->Update(0.01f);
    list->FindRow(kListed)->drawn = true;  // no exchange yet
    list->FindRow(kEtf)->exchange = "TSE"; // not drawn
    StockInfo* due = list->FindRow(kWithBond);
    due->drawn = true;
    due->exchange = "TSE";
    due->refreshed = true;
    services.calls.clear();
    // 1.5 s is long enough for the countdown to send a batch that is not full, and short of the 3
    // s after which a drawn row without a quote subscribes again. The record must therefore hold
    // exactly one call.
    for (int i = 0; i < 15; ++i)
        list->Update(0.1f);
    EXPECT_EQ(services.calls, (std::vector<std::string>{std::string("sellbuy ") + kWithBond}));
}

// A row without an exchange keeps a clock while it waits for its quote. Once the clock is past 3 s
// the feed id is emptied, and an empty id makes the next update subscribe. Only a successful
// subscription sets the clock back, so a failing service is asked again in each update.
TEST_F(BrokerStockTest, ADrawnRowWithoutAQuoteSubscribesEveryUpdateUntilASubscriptionSucceeds)
{
    services.subscribeWorks = false;
    page->ShowTopRows({{kListed, 1}, {kEtf, 2}});
    // Nothing is painted in this test, so the mark is set by hand. The second row stays unmarked
    // for comparison.
    list->FindRow(kListed)->drawn = true;
    services.calls.clear();
    const std::string listed = std::string("quote ") + kListed;
    // Steps of 0.5 s are exact in binary, so six of them give exactly 3.0 and the strict
    // comparison with 3 s is really tested at its limit.
    struct Step {
        int updates;
        int calls;  // subscriptions of the drawn row so far
    } steps[] = {
        {6, 1},  // subscribed once; the clock reaches 3.0 s, not past it
        {2, 2},  // past 3 s the id is emptied, and the next update asks again
        {4, 6},  // the clock stays past 3 s: every update asks again
    };
    for (const Step& step : steps) {
        for (int i = 0; i < step.updates; ++i)
            list->Update(0.5f);
        EXPECT_EQ(services.Count(listed), step.calls);
    }
    // A row that is not drawn keeps the failed id.
    EXPECT_EQ(services.Count(std::string("quote ") + kEtf), 1);
    // The id is stored even when the subscription failed, so a filled feedKey does not mean that
    // quotes will arrive.
    EXPECT_EQ(list->FindRow(kEtf)->feedKey, std::string("sub-") + kEtf);
    // Success restarts the clock.
    services.subscribeWorks = true;
    list->Update(0.5f);
    EXPECT_EQ(services.Count(listed), 7);
    // Another 2.5 s stays below the limit again. Had the clock not restarted on success, each of
    // these updates would have added a call.
    for (int i = 0; i < 5; ++i)
        list->Update(0.5f);
    EXPECT_EQ(services.Count(listed), 7);
}

TEST_F(BrokerStockTest, RepliesFeedTheQuotesAndErrorsAskForATokenOrShowABox)
{
    page->ShowTopRows({{kListed, 1}});
    // One record for a stock on the list and one for a stock that is not: a reply is applied for
    // both, since the figures are not meant for this list's rows alone.
    for (const char* code : {kListed, "6666"}) {
        auto* record = new GameCenter::StockSellBuy;
        record->key = code;
        record->sell = 12;
        record->buy = 34;
        center->SellBuyList().Append(record);
    }
    int applied = 0;
    TestScreen* observer = Open({{"BasePanel", 0, 0, 10, 10}}, "observer.xml");
    // Counts the event that tells other screens the figures were applied. It is expected once per
    // reply, not once per record.
    observer->onEvent = [&](const UIEvent& event, bool*) { applied += event.id == 162 ? 1 : 0; };
    // The reply's value picks the path: 0 applies the records, 401 asks for a new token without
    // bothering the user, and another error such as 500 shows a box. The case that leaves a box
    // comes last, so no later case counts it.
    struct Case {
        int value;
        std::vector<std::string> calls;
        int applied;
        bool box;
    } cases[] = {
        {0, {std::string("apply ") + kListed + " 12 34", "apply 6666 12 34"}, 1, false},
        {401, {"token"}, 0, false},
        {500, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        services.calls.clear();
        applied = 0;
        bool handled = false;
        list->OnEvent(UIEvent(GameCenter::kMsgSellBuy, c.value, 0, nullptr), &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(services.calls, c.calls);
        EXPECT_EQ(applied, c.applied);
        EXPECT_EQ(!BoxTexts(list).empty(), c.box);
    }
    // A hidden list takes nothing.
    list->SetVisible(false);
    services.calls.clear();
    bool handled = false;
    list->OnEvent(UIEvent(GameCenter::kMsgSellBuy, 401, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(services.calls.empty());
}

// An event finds its row by the subscription id in its text, not by the stock code. A sell/buy
// event that matches is marked handled; a quote event rebuilds the row too but stays unhandled.
TEST_F(BrokerStockTest, FeedEventsRebuildTheirRow)
{
    page->ShowTopRows({{kListed, 1}});
    // The update subscribes the row and so gives it the feedKey that the events below are matched
    // against.
    list->Update(0.01f);
    StockInfo* row = list->FindRow(kListed);
    ASSERT_EQ(row->feedKey, std::string("sub-") + kListed);
    Quote(kListed, 100, 110, 110, 90);
    // Zeroed so that the check after the loop passes only if handling an event has set the timer
    // again.
    row->sellBuyTimer = 0;
    struct Case {
        int id;
        std::string key;
        bool handled;
    } cases[] = {
        {kEventSellBuy, "sub-other", false},
        {kEventSellBuy, std::string("sub-") + kListed, true},
        {kEventStockQuote, std::string("sub-") + kListed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A rebuild copies the price from the quote, so 110 here proves that the row was rebuilt
        // and 0 that it was left alone.
        row->lastPrice = 0;
        UIEvent event(c.id, 0, 1, nullptr);
        event.text = c.key;
        bool handled = false;
        list->OnEvent(event, &handled);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(row->lastPrice, c.key == "sub-other" ? 0.0 : 110.0);
    }
    EXPECT_FLOAT_EQ(row->sellBuyTimer, StockInfo::kFirstRequestDelay);
}

// A tap is decided on release, from the row pressed and the place within it: the industry cell
// opens the industry page, any other place selects the stock on the page.
TEST_F(BrokerStockTest, ATapOnTheIndustryOpensItElsewhereSelectsAndADragDoesNeither)
{
    MainFrameUI* mainFrame = OpenFrame(true);
    page->ShowTopRows({{kListed, 1}, {kWithBond, 2}, {kEtf, 3}});
    list->Update(0.0f);
    Control* panel = list->GetListPanel();
    Control* industry = list->GetTemplate(BrokerStockUI::kIndustryLabel);
    const int h = list->RowHeight();
    auto tap = [&](int x, int y) {
        panel->OnMouseDown(0, x, y);
        panel->OnMouseUp(0, x, y, false);
    };
    // The middle of the second row. Its stock has the middle total of the three, so it stands
    // second whether the rows are in list order or sorted by total.
    const int second = h + h / 2;
    // The panel's mouse handlers take positions relative to the panel, while the templates share
    // the panel's own coordinates; hence the subtraction of its Left and Top.
    const int industryX = industry->Left - panel->Left + industry->Width / 2;
    const int industryY = industry->Top - panel->Top + h + industry->Height / 2;

    // Elsewhere on the second row: the page selects its stock.
    tap(industry->Left - panel->Left + industry->Width + 40, second);
    EXPECT_EQ(page->GetSelectedCode(), kWithBond);
    EXPECT_EQ(mainFrame->GetSymbol(), "");
    // On its industry: the industry page of that stock.
    tap(industryX, industryY);
    EXPECT_EQ(mainFrame->GetSymbol(), kWithBond);
    EXPECT_EQ(page->GetSelectedCode(), kWithBond);
    // A drag from the third row's industry does neither.
    const int third = industryY + h;
    panel->OnMouseDown(0, industryX, third);
    // The pointer goes 60 pixels down and comes back to the pixel it started from. Comparing only
    // the press and release positions would take this for a tap, so the movement in between has to
    // cancel it.
    for (int step = 1; step <= 6; ++step)
        panel->OnMouseMove(industryX, third + 10 * step);
    for (int step = 5; step >= 0; --step)
        panel->OnMouseMove(industryX, third + 10 * step);
    panel->OnMouseUp(0, industryX, third, false);
    EXPECT_EQ(page->GetSelectedCode(), kWithBond);
    EXPECT_EQ(mainFrame->GetSymbol(), kWithBond);
    // The pressed row is let go even when the tap is cancelled; a row kept here would be a stale
    // pointer once the list is filled again.
    EXPECT_EQ(list->GetPressedRow(), nullptr);
}

// On a scrolled list a tap on a row's industry opens the industry of the row
// drawn under the pointer: each fully shown row at whole-row, part-row and
// end scrolls.
TEST_F(BrokerStockTest, ATapOnAScrolledRowsIndustryOpensThatRowsIndustry)
{
    MainFrameUI* mainFrame = OpenFrame(true);
    const std::vector<std::string> codes = ShowThirtyTopRows();
    Control* panel = list->GetListPanel();
    Control* industry = list->GetTemplate(BrokerStockUI::kIndustryLabel);
    ScrollBar* bar = list->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    const int h = list->RowHeight();
    // The end must lie beyond two rows, so that the scrolls below are within the bar's range and
    // differ from one another.
    ASSERT_GT(bar->Max, 2 * h);
    const int industryX = industry->Left - panel->Left + industry->Width / 2;
    for (const int scroll : {h, h + h / 3, bar->Max}) {
        SCOPED_TRACE(scroll);
        bar->Position = scroll;
        int tapped = 0;
        for (const auto& row : list->GetRows()) {
            // row->y is the row's place in the unscrolled list. At a scroll of h + h / 3 the third
            // row, with y = 2 * h, is drawn about two thirds of a row below the panel's top.
            const int drawnTop = row->y - scroll;
            // Rows cut by an edge are left out, because the middle of their industry cell may lie
            // outside the panel.
            if (!row->shown || drawnTop < 0 || drawnTop + row->height > panel->Height)
                continue;
            const int y = industry->Top - panel->Top + drawnTop + industry->Height / 2;
            panel->OnMouseDown(0, industryX, y);
            panel->OnMouseUp(0, industryX, y, false);
            // Neighbouring rows hold different stocks, so a tap that missed or hit the wrong row
            // would leave another code here.
            EXPECT_EQ(mainFrame->GetSymbol(), row->code);
            ++tapped;
        }
        // Without this the loop could skip every row and still pass.
        EXPECT_GT(tapped, 1);
    }
}

// Scrolled by whole rows and by parts of one, each row's code is drawn where
// the row stands after the scroll, and a row out of view is not drawn.
TEST_F(BrokerStockTest, AScrolledListDrawsEachRowWhereItStands)
{
    const std::vector<std::string> codes = ShowThirtyTopRows();
    Control* panel = list->GetListPanel();
    ScrollBar* bar = list->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    const int h = list->RowHeight();
    ASSERT_GT(bar->Max, 2 * h);
    // Collects the y of each TextOut whose text is exactly this code. It returns a list and not
    // one value, so that a row drawn twice or not at all shows up as well.
    auto codeTops = [this](const std::string& code) {
        std::vector<int> tops;
        for (const auto& call : display.CallsOf("TextOut"))
            if (call.text == code && call.ints.size() >= 2)
                tops.push_back(call.ints[1]);
        return tops;
    };
    // Where the code stands in its row: the first row, unscrolled.
    const auto& rows = list->GetRows();
    ASSERT_FALSE(rows.empty());
    bar->Position = 0;
    display.ClearCalls();
    list->PaintRows(panel);
    const std::vector<int> first = codeTops(rows.front()->code);
    ASSERT_EQ(first.size(), 1u);
    // The code's offset inside its row, measured from a real drawing and not from the template, so
    // the test does not depend on how the text is aligned vertically. It serves as the reference
    // for every scroll below.
    const int inRow = first[0] - panel->Top - rows.front()->y;
    for (const int scroll : {h / 3, h, 2 * h + h / 2, bar->Max}) {
        SCOPED_TRACE("scrolled " + std::to_string(scroll));
        bar->Position = scroll;
        // The record grows with each paint; without clearing it, the tops of the previous scroll
        // would be found again.
        display.ClearCalls();
        list->PaintRows(panel);
        int drawn = 0;
        for (const auto& row : rows) {
            if (!row->shown)
                continue;
            const int drawnTop = row->y - scroll;
            const std::vector<int> tops = codeTops(row->code);
            // Out of view means starting at or below the panel's lower edge, or ending at or above
            // its upper one. A row with a single pixel inside still has to be drawn.
            if (drawnTop >= panel->Height || drawnTop + row->height <= 0) {
                EXPECT_TRUE(tops.empty()) << row->code << " is out of view";
                continue;
            }
            // Comparing whole vectors asks for exactly one drawing at that height. With inRow 5, a
            // row at y 60 and a scroll of 40, the code must be at the panel's top plus 25.
            EXPECT_EQ(tops, std::vector<int>{panel->Top + drawnTop + inRow}) << row->code;
            ++drawn;
        }
        EXPECT_GT(drawn, 2);
    }
}

TEST_F(BrokerStockTest, RowsDrawTheirTextsInTheSideColoursAndFollowTheirNeighbours)
{
    // The fractions are whole bytes over 255 (62 and 39 for the rise, 49 and 169 for the fall), so
    // the packed colours can be compared for equality.
    const Color rise(1.0f, 0.24313726f, 0.15294118f, 1.0f);
    const Color fall(0.19215687f, 0.6627451f, 0.19215687f, 1.0f);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // 2317 stands at its limit-up price.
    Quote(kWithBond, 100, 110, 110, 90);
    Quote(kEtf, 100, 99, 110, 90);
    page->ShowTopRows({{kListed, -1500}, {kEtf, 999}, {kWithBond, 0}});
    list->SetVisible(true);
    const auto& listed = BrokerRow(list, kListed);
    const auto& etf = BrokerRow(list, kEtf);
    const auto& limit = BrokerRow(list, kWithBond);
    ASSERT_TRUE(limit.IsLimitUpPrice(limit.lastPrice));
    // An empty change text would never be drawn, and the lookup of its colour below would fail for
    // the wrong reason.
    ASSERT_FALSE(limit.changePart.empty());

    display.ClearCalls();
    list->PaintRows(list->GetListPanel());
    // Returns the first drawing of a text, or null. The pointer leads into the display's record
    // and holds only until that is cleared or added to.
    auto textCall = [&](const std::string& text) -> const RecordingDisplay::Call* {
        for (const auto& call : display.Calls())
            if (call.op == "TextOut" && call.text == text)
                return &call;
        return nullptr;
    };
    // Text is drawn as textures tinted with its colour.
    auto textColour = [&](const std::string& text) -> uint32_t {
        // The tint is that of the first DrawTexture after the text's own call, which relies on the
        // text being drawn right after it is set. 0 means not found and cannot equal an expected
        // colour, since those are opaque.
        const auto& calls = display.Calls();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].op != "TextOut" || calls[i].text != text)
                continue;
            for (size_t j = i + 1; j < calls.size(); ++j)
                if (calls[j].op == "DrawTexture")
                    return calls[j].color;
        }
        return 0;
    };
    // The net takes its colour from its sign and the price from its change, except at the limit
    // price, where both price texts turn white.
    struct Case {
        std::string text;
        Color color;
    } cases[] = {
        {listed.totalText, fall},
        {etf.totalText, rise},
        {limit.priceText, white},
        {limit.changePart, white},
        {etf.priceText, RowStamp::Opaque(etf.color)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textColour(c.text), c.color.ToRGBA32());
    }
    EXPECT_EQ(textCall(""), nullptr);  // a zero total writes nothing
    // The code follows the name, the change follows the price.
    Control* name = list->GetTemplate(BrokerStockUI::kStockNameLabel);
    Control* code = list->GetTemplate(BrokerStockUI::kStockNoLabel);
    // CaptionWidth measures what the template holds at the moment, so the row's text must be put
    // in first. This happens after painting and does not affect the recorded calls.
    dynamic_cast<Label&>(*name).Caption = listed.name;
    const int nameWidth = RowStamp::CaptionWidth(name);
    ASSERT_GT(nameWidth, 0);
    ASSERT_NE(textCall(listed.code), nullptr);
    ASSERT_NE(textCall(listed.name), nullptr);
    // The gap between the two templates is kept and the name's width is added. With name and code
    // templates at 60 and 64 and a name 30 wide, the code starts 34 pixels after the name.
    EXPECT_EQ(textCall(listed.code)->ints[0] - textCall(listed.name)->ints[0], nameWidth + code->Left - name->Left);
    Control* price = list->GetTemplate(BrokerStockUI::kPriceLabel);
    Control* spread = list->GetTemplate(BrokerStockUI::kSpreadLabel);
    dynamic_cast<Label&>(*price).Caption = etf.priceText;
    const int priceWidth = RowStamp::CaptionWidth(price);
    ASSERT_GT(priceWidth, 0);
    EXPECT_EQ(textCall(etf.changePart)->ints[0] - textCall(etf.priceText)->ints[0],
              priceWidth + spread->Left - price->Left);
    // Every drawn row is marked so; the limit marker only behind the limit row.
    for (const auto& row : list->GetRows())
        EXPECT_TRUE(row->drawn) << row->code;
}

// A name too long for its row (an ETF's) is cut with "..." so that the code
// after it still ends before the net; a short name stays whole.
TEST_F(BrokerStockTest, ALongNameGivesWayToTheCodeAndTheNet)
{
    page->ShowTopRows({{kListed, -1500}, {kEtf, 999}});
    list->SetVisible(true);
    BrokerStockUI::MyStockInfo& longer = BrokerRow(list, kEtf);
    std::string whole;
    // Each turn adds four characters of three UTF-8 bytes and three letters, 120 bytes in the end.
    // The literal is split before "ETF" because E is a hexadecimal digit and would otherwise be
    // read as part of the escape.
    for (int k = 0; k < 8; ++k)
        whole += "\xe5\xb5\x90\xe7\x81\x9d\xe7\xa7\x91\xe6\x8a\x80" "ETF";
    longer.name = whole;
    const BrokerStockUI::MyStockInfo& shorter = BrokerRow(list, kListed);
    display.ClearCalls();
    list->PaintRows(list->GetListPanel());
    auto textCall = [&](const std::string& text) -> const RecordingDisplay::Call* {
        for (const auto& call : display.Calls())
            if (call.op == "TextOut" && call.text == text)
                return &call;
        return nullptr;
    };
    Control* code = list->GetTemplate(BrokerStockUI::kStockNoLabel);
    const BrokerStockUI::MyStockInfo* rows[] = {&longer, &shorter};
    for (const BrokerStockUI::MyStockInfo* row : rows) {
        SCOPED_TRACE(row->code);
        // The template still holds whatever was measured or painted last, so each row's code is
        // put in before its width is taken.
        dynamic_cast<Label&>(*code).Caption = row->code;
        const int codeWidth = RowStamp::CaptionWidth(code);
        const RecordingDisplay::Call* codeText = textCall(row->code);
        const RecordingDisplay::Call* netText = textCall(row->totalText);
        ASSERT_NE(codeText, nullptr);
        ASSERT_NE(netText, nullptr);
        // The code may touch the net but not run into it. The short row is checked as well, so
        // that cutting names does not disturb rows that need no cut.
        EXPECT_LE(codeText->ints[0] + codeWidth, netText->ints[0]);
    }
    EXPECT_EQ(textCall(whole), nullptr);
    bool cut = false;
    // A cut name begins with the first six bytes of the whole one, two full characters, and ends
    // in three dots. The size is tested first because size() - 3 would wrap around on a shorter
    // text.
    for (const auto& call : display.Calls())
        cut = cut || (call.op == "TextOut" && call.text.size() > 3 && whole.compare(0, 6, call.text, 0, 6) == 0 &&
                      call.text.compare(call.text.size() - 3, 3, "...") == 0);
    EXPECT_TRUE(cut);
    EXPECT_NE(textCall(shorter.name), nullptr);
}

// At every size the list is laid out for, reached from another one, the
// list panel and its scroll bar run down to the page's bottom and the
// no-data box stands in the list's middle.
TEST_F(BrokerStockTest, AtEverySizeTheListRunsDownToThePagesBottom)
{
    // The same list goes through all the sizes in turn, growing once and then shrinking twice, so
    // a layout that only adds differences or never shrinks shows up.
    for (const auto& size : {std::pair<int, int>{1203, 560}, {1920, 900}, {1500, 700}, {1280, 640}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        list->ResizeTo(size.first, size.second);
        Control* bg = list->GetWidget("BgPanel");
        Control* panel = list->GetListPanel();
        ASSERT_NE(bg, nullptr);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Top + panel->Height, bg->Top + bg->Height);
        ASSERT_NE(list->GetScrollBar(), nullptr);
        // The bar's height has to follow the panel's, or its range and thumb would no longer match
        // the rows in view.
        EXPECT_EQ(list->GetScrollBar()->Height, panel->Height);
        // The box is optional in the layout, so its place is checked only where there is one.
        if (Control* noData = list->GetNoDataPanel()) {
            const int middle = panel->Top + panel->Height / 2;
            EXPECT_NEAR(noData->Top + noData->Height, middle, 1);
        }
    }
}

} // namespace
