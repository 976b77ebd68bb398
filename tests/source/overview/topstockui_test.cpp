// The top-stock boards on their layout: rows from the stock table, quotes
// giving change texts, colours and percent, bars as long as the percent
// (10 % fills the percent label), the short board rising from its bottom,
// the scroll ranges, the pre-open reading and a quote without a reference.
#include "../lists/listfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/overview/topstockui.h"
#include "support/taiwantime.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class TopStockTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        codes = AddStocks(20);
        dialog = new TopStockUI;
        ASSERT_TRUE(dialog->Open(false));
        dialog->SetVisible(true);
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 10, 0));
    }
    void TearDown() override
    {
        Clock::SetManual(false);
        ListFixture::TearDown();
    }
    static std::unique_ptr<BrisvaneStock> MakeQuote(const std::string& limits, double price, int session = 0)
    {
        char body[400];
        std::snprintf(body, sizeof body,
                      "{\"tradingSession\":\"%d\",\"bullBearRefPx\":\"%s\","
                      "\"match\":\"%.2f,3,1200,%.2f,20261211100000,%.2f,%.2f,7\"}",
                      session, limits.c_str(), price, price, price, price);
        auto quote = std::make_unique<BrisvaneStock>();
        EXPECT_TRUE(quote->ParseBody(body));
        return quote;
    }
    int NumWidth() const { return Named(dialog, "NumLabel")->Width; }
    int RowHeight() const { return Named(dialog, "NameLabel")->Height; }

    std::vector<std::string> codes;
    TopStockUI* dialog = nullptr;
};

TEST_F(TopStockTest, TheLayoutHoldsEveryBoundWidget)
{
    EXPECT_EQ(dialog->GetLayoutFile(), "topstockui.xml");
    for (const char* name : {"BoardPanel", "LongPanel", "ShortPanel", "LinePanel", "NameLabel", "RateLabel",
                             "NumLabel", "CancelButton", "ScrollBar0", "ScrollBar1"})
        EXPECT_NE(Named(dialog, name), nullptr) << name;
    for (const char* stamp : {"NameLabel", "RateLabel", "NumLabel", "LinePanel"})
        EXPECT_FALSE(Named(dialog, stamp)->Visible) << stamp;
    EXPECT_NE(dialog->GetScrollBar(0), nullptr);
    EXPECT_NE(dialog->GetScrollBar(1), nullptr);
}

TEST_F(TopStockTest, QuotesGiveTextsColoursPercentsAndBars)
{
    struct Case {
        std::string name;
        std::string limits;
        double price;
        std::string changeText;
        std::string percentText;
        int colour;
        float percent;
        float bar;  // in NumLabel widths
    };
    const std::vector<Case> cases = {
        {"ten per cent", "110.00,90.00,100.00", 110.0, "+10.00", "+10.00%", 0x273eff, 10.0f, 1.0f},
        {"fifteen per cent", "115.00,85.00,100.00", 115.0, "+15.00", "+15.00%", 0x273eff, 15.0f, 1.5f},
        {"a fall as long", "110.00,90.00,100.00", 90.0, "-10.00", "-10.00%", 0x31a931, -10.0f, 1.0f},
        {"unchanged", "110.00,90.00,100.00", 100.0, "0", "0%", 0xffffff, 0.0f, 0.0f},
        {"no price: the reference", "110.00,90.00,100.00", 0.0, "0", "0%", 0xffffff, 0.0f, 0.0f},
        // No reference: the row keeps its texts, no percent, no bar.
        {"reference 0", "0,0,0", 105.0, "", "", 0xffffff, 0.0f, 0.0f},
        {"no reference", "", 105.0, "", "", 0xffffff, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        dialog->SetSymbols({codes[0]});
        TopStockItem& item = dialog->GetItems().at(0);
        dialog->ApplyQuote(item, *MakeQuote(c.limits, c.price));
        dialog->LayoutItems();
        const TopStockItem& laid = dialog->GetItems().at(0);
        EXPECT_TRUE(laid.quoteReceived) << c.name;
        EXPECT_EQ(laid.changeText, c.changeText) << c.name;
        EXPECT_EQ(laid.percentText, c.percentText) << c.name;
        EXPECT_EQ(laid.colour, c.colour) << c.name;
        EXPECT_NEAR(laid.percent, c.percent, 1e-4f) << c.name;
        EXPECT_NEAR(laid.barLength, c.bar * NumWidth(), 1e-3f) << c.name;
    }
}

TEST_F(TopStockTest, BoardsSortByPercentAndTheShortBoardRisesFromItsBottom)
{
    dialog->SetSymbols({codes[0], codes[1], "0000", codes[2]});
    ASSERT_EQ(dialog->GetItems().size(), 3u) << "a symbol the table lacks gets no row";
    const double prices[] = {103.0, 95.0, 108.0};
    for (size_t i = 0; i < 3; ++i) {
        TopStockItem& item = dialog->GetItems()[i];
        dialog->ApplyQuote(item, *MakeQuote("110.00,90.00,100.00", prices[i]));
    }
    dialog->LayoutItems();
    std::vector<std::string> order;
    for (const TopStockItem& item : dialog->GetItems())
        order.push_back(item.symbol);
    EXPECT_EQ(order, (std::vector<std::string>{codes[2], codes[0], codes[1]}));
    const int row = RowHeight();
    const int board = dialog->GetBoard(1)->Height;
    // Everything fits: no scrolling; the long board from its top, the short
    // one against its bottom edge with the largest fall highest.
    EXPECT_EQ(dialog->GetScrollBar(0)->Max, 0);
    EXPECT_EQ(dialog->GetScrollBar(1)->Max, 0);
    EXPECT_EQ(dialog->RowTop(dialog->GetItems()[0], 0), 0);
    EXPECT_EQ(dialog->RowTop(dialog->GetItems()[0], 1), board - row);
    EXPECT_EQ(dialog->RowTop(dialog->GetItems()[2], 1), board - 3 * row);

    // More rows than fit: the range is the overflow; the long board's
    // position is lowered to it, the short board's kept.
    std::vector<std::string> many(codes.begin(), codes.end());
    dialog->GetScrollBar(0)->Position = 100000;
    dialog->GetScrollBar(1)->Position = 100000;
    dialog->SetSymbols(many);
    const int max = static_cast<int>(many.size()) * row - dialog->GetBoard(0)->Height;
    ASSERT_GT(max, 0);
    EXPECT_EQ(dialog->GetScrollBar(0)->Max, max);
    EXPECT_EQ(dialog->GetScrollBar(0)->Position, max);
    EXPECT_EQ(dialog->GetScrollBar(1)->Max, max);
    EXPECT_EQ(dialog->GetScrollBar(1)->Position, 100000);
    EXPECT_FALSE(dialog->GetScrollBar(0)->AutoDragSize);

    // No symbols: both ranges 0.
    dialog->SetSymbols({});
    EXPECT_EQ(dialog->GetScrollBar(0)->Max, 0);
    EXPECT_EQ(dialog->GetScrollBar(1)->Max, 0);
}

// The short board scrolls as the long one does: with the bar at its start the
// largest fall sits on the board's top edge, at its end the largest rise on
// the bottom edge, and each step of the bar lifts every row by that step.
TEST_F(TopStockTest, TheShortBoardsRowsRiseWithItsScrollBar)
{
    dialog->SetSymbols(std::vector<std::string>(codes.begin(), codes.end()));
    const std::vector<TopStockItem>& items = dialog->GetItems();
    ASSERT_GT(items.size(), 2u);
    const int row = RowHeight();
    const int board = dialog->GetBoard(1)->Height;
    ScrollBar* bar = dialog->GetScrollBar(1);
    const int max = bar->Max;
    ASSERT_GT(max, 2 * row);
    const TopStockItem& first = items.front();
    const TopStockItem& last = items.back();
    struct Case {
        int position;
        int lastTop;      // the largest fall's row
        int firstBottom;  // the largest rise's row
    } cases[] = {
        {0, 0, board + max}, {row, -row, board + max - row}, {max - row, row - max, board + row}, {max, -max, board}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        bar->Position = c.position;
        EXPECT_EQ(dialog->RowTop(last, 1), c.lastTop);
        EXPECT_EQ(dialog->RowTop(first, 1) + first.height, c.firstBottom);
        for (size_t i = 1; i < items.size(); ++i)
            EXPECT_EQ(dialog->RowTop(items[i - 1], 1) - dialog->RowTop(items[i], 1), row) << i;
    }
}

// The long board runs downwards from its top edge: each step of its bar lifts
// every row by that step, from the first row on the top edge at the start to
// the last row on the bottom edge at the end.
TEST_F(TopStockTest, TheLongBoardsRowsMoveUpWithItsScrollBar)
{
    dialog->SetSymbols(std::vector<std::string>(codes.begin(), codes.end()));
    const std::vector<TopStockItem>& items = dialog->GetItems();
    ASSERT_GT(items.size(), 2u);
    const int row = RowHeight();
    const int board = dialog->GetBoard(0)->Height;
    ScrollBar* bar = dialog->GetScrollBar(0);
    const int max = bar->Max;
    ASSERT_GT(max, 2 * row);
    const TopStockItem& last = items.back();
    for (const int position : {0, 1, row, max - row, max}) {
        SCOPED_TRACE(position);
        bar->Position = position;
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(dialog->RowTop(items[i], 0), static_cast<int>(i) * row - position) << i;
        if (position == max)
            EXPECT_EQ(dialog->RowTop(last, 0) + last.height, board);
    }
}

TEST_F(TopStockTest, BeforeTheOpenASessionOneQuoteReadsNoFigure)
{
    struct Case {
        int hour, minute;
        int session;
        std::string percentText;
    };
    const std::vector<Case> cases = {
        {8, 30, 1, "- -"}, {8, 25, 1, "- -"}, {8, 59, 1, "- -"}, {8, 30, 0, "+5.00%"}, {8, 24, 1, "+5.00%"},
    };
    for (const Case& c : cases) {
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, c.hour, c.minute));
        dialog->SetSymbols({codes[0]});
        dialog->ApplyQuote(dialog->GetItems()[0], *MakeQuote("110.00,90.00,100.00", 105.0, c.session));
        dialog->LayoutItems();
        const TopStockItem& item = dialog->GetItems()[0];
        EXPECT_EQ(item.percentText, c.percentText) << c.hour << ":" << c.minute << " session " << c.session;
        if (c.percentText == "- -") {
            EXPECT_EQ(item.changeText, "- -");
            EXPECT_EQ(item.colour, 0xffffff);
            EXPECT_EQ(item.barLength, 0.0f);
        }
    }
}

TEST_F(TopStockTest, DuringTheSessionASessionOneQuoteNeedsTodaysRegularMatch)
{
    // The quote's flags come from the last match delivered while trading
    // (session 0); a session 1 quote then reads them during the session.
    struct Case {
        const char* name;
        const char* earlierMatch;  // time of the session 0 match, or null for none
        std::string percentText;
    };
    const std::vector<Case> cases = {
        {"today's match", "20261211093000", "+5.00%"},
        {"an earlier day's match", "20261210100000", "- -"},
        {"a pre-open trial", "20261211084500", "- -"},
        {"a closing trial", "20261211132700", "- -"},
        {"a match before 08:30", "20261211081000", "- -"},
        {"no earlier match: the quote's own is today's", nullptr, "+5.00%"},
    };
    Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 10, 0));
    for (const Case& c : cases) {
        BrisvaneStock quote;
        char body[400];
        if (c.earlierMatch) {
            std::snprintf(body, sizeof body,
                          "{\"tradingSession\":\"0\",\"bullBearRefPx\":\"110.00,90.00,100.00\","
                          "\"match\":\"104.00,3,1200,104.00,%s,104.00,104.00,7\"}",
                          c.earlierMatch);
            ASSERT_TRUE(quote.ParseBody(body)) << c.name;
        }
        ASSERT_TRUE(quote.ParseBody("{\"tradingSession\":\"1\",\"bullBearRefPx\":\"110.00,90.00,100.00\","
                                    "\"match\":\"105.00,3,1200,105.00,20261211100000,105.00,105.00,8\"}"))
            << c.name;
        dialog->SetSymbols({codes[0]});
        dialog->ApplyQuote(dialog->GetItems()[0], quote);
        dialog->LayoutItems();
        const TopStockItem& item = dialog->GetItems()[0];
        EXPECT_EQ(item.percentText, c.percentText) << c.name;
        EXPECT_EQ(item.changeText, c.percentText == "- -" ? "- -" : "+5.00") << c.name;
    }
}

TEST_F(TopStockTest, FeedEventsClearSubscriptionsAndHidingClearsTheRows)
{
    dialog->SetSymbols({codes[0], codes[1]});
    for (TopStockItem& item : dialog->GetItems())
        item.subscriptionId = "sub-" + item.symbol;
    UIEvent error;
    error.id = kEventStockError;
    bool handled = false;
    dialog->OnEvent(error, &handled);
    EXPECT_TRUE(handled);
    for (const TopStockItem& item : dialog->GetItems())
        EXPECT_TRUE(item.subscriptionId.empty());
    // A quote event for a row's id reads the feed's quote of that row.
    Quote(codes[1], 100.0, 104.0, 110.0, 90.0);
    dialog->GetItems()[1].subscriptionId = "sub-" + codes[1];
    UIEvent quote;
    quote.id = kEventStockQuote;
    quote.text = "sub-" + codes[1];
    dialog->OnEvent(quote, nullptr);
    EXPECT_EQ(dialog->GetItems()[1].percentText, "+4.00%");
    dialog->SetVisible(false);
    EXPECT_TRUE(dialog->GetItems().empty());
}

// The session's edges for a session 1 quote whose regular match is an
// earlier day's: through the pre-open (08:25 to 08:59) and the session up to
// the closing call (09:00 to 13:25) it reads no figure, on either side of
// those its own change; each edge minute on both sides.
TEST_F(TopStockTest, TheSessionsEdgeMinutesDecideWhetherAnEarlierDaysMatchShows)
{
    BrisvaneStock quote;
    ASSERT_TRUE(quote.ParseBody("{\"tradingSession\":\"0\",\"bullBearRefPx\":\"110.00,90.00,100.00\","
                                "\"match\":\"104.00,3,1200,104.00,20261210100000,104.00,104.00,7\"}"));
    ASSERT_TRUE(quote.ParseBody("{\"tradingSession\":\"1\",\"bullBearRefPx\":\"110.00,90.00,100.00\","
                                "\"match\":\"105.00,3,1200,105.00,20261211100000,105.00,105.00,8\"}"));
    const struct {
        int hour, minute;
        std::string percentText;
    } cases[] = {
        {8, 24, "+5.00%"}, {8, 25, "- -"},  {8, 59, "- -"},  {9, 0, "- -"},
        {9, 1, "- -"},     {13, 25, "- -"}, {13, 26, "+5.00%"}, {13, 30, "+5.00%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, c.hour, c.minute));
        dialog->SetSymbols({codes[0]});
        dialog->ApplyQuote(dialog->GetItems()[0], quote);
        dialog->LayoutItems();
        const TopStockItem& item = dialog->GetItems()[0];
        EXPECT_EQ(item.percentText, c.percentText);
        EXPECT_EQ(item.changeText, c.percentText == "- -" ? "- -" : "+5.00");
        if (c.percentText == "- -")
            EXPECT_EQ(item.colour, 0xffffff);
        else
            EXPECT_NE(item.colour, 0xffffff);
    }
}

} // namespace
