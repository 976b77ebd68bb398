// The market page's index and index futures minute pages in the signed-in
// window at the window sizes that matter, on the program's layouts: the list
// of the day's trades shows the time, the price, the turnover since the row
// before and the day's turnover in dollars (the futures' lots), every cell in
// full, at the widest figures a trading day gives (a row's turnover just
// short of 10^8, the day's in thousands of 10^8). The cells stay read in
// full when a live quote rewrites the last row in place and when the window
// is made smaller with the rows listed.
#include "support/windowtexts.h"

#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/gzip.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "platform/scopedenv.h"
#include "source/charts/marketbigkui.h"
#include "source/market/markethelpers.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/overview/marketpageframeui.h"
#include "support/loopbackport.h"

#include <cstdint>
#include <cstdio>
#include <set>

namespace {

class MarketPageFitTest : public WindowTextsTest {
protected:
    MarketPageframeUI* ShowMarket() { return ShowMenuPage<MarketPageframeUI>(1, "MarketPageframeUI"); }

    static std::string Big(double value)
    {
        std::string text;
        FormatBigNumber(value, text, 2, false);
        return text;
    }
    void ExpectReadInFull(ListBox* list, const std::vector<std::string>& cells);
    void ExpectListedInFull(ListBox* list, size_t leading);
    // The list's type is the size its rows as they stand take when listed
    // afresh: one fitted to earlier rows, or at another size, may cut a
    // figure by a pixel or two.
    static void ExpectFittedToItsRows(ListBox* list)
    {
        const int fitted = list->Font.size;
        const std::vector<std::string> listed = list->Items;
        list->SetItems({});
        list->SetItems(listed);
        EXPECT_EQ(fitted, list->Font.size) << "the type fitted to the rows as they stand";
    }
    ListBox* MatchList(MarketPageframeUI* frame, int tab)
    {
        Click(frame->GetPageButton(tab));
        Frames(2);
        CustomUI* page = frame->GetPage(tab);
        if (!page || !frame->IsPageShown(tab))
            return nullptr;
        return dynamic_cast<ListBox*>(page->GetWidget("MatchListBox"));
    }
};

// The list's cells drawn in the window: every one of `cells` (the rows
// repeated to a day's length) shows, none cut or over another.
void MarketPageFitTest::ExpectReadInFull(ListBox* list, const std::vector<std::string>& cells)
{
    // A day's rows, more than the list shows: its scroll bar takes its
    // place beside the columns.
    std::vector<std::string> day;
    while (day.size() < 400)
        day.insert(day.end(), cells.begin(), cells.end());
    list->SetItems(day);
    Frames(2);
    ExpectListedInFull(list, cells.size());
}

// The list's first `leading` cells show, and none of its cells drawn is cut
// or over another.
void MarketPageFitTest::ExpectListedInFull(ListBox* list, size_t leading)
{
    ASSERT_GE(list->Items.size(), leading);
    const std::set<std::string> mine(list->Items.begin(), list->Items.end());
    const std::set<std::string> first(list->Items.begin(), list->Items.begin() + static_cast<std::ptrdiff_t>(leading));
    context->RequestFrame();
    std::vector<ShapeDisplay::DrawnText> texts;
    std::set<std::string> seen;
    // A control's place is in window pixels.
    const int left = list->Left;
    const int top = list->Top;
    for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
        const int x = (t.box.left + t.box.right) / 2;
        const int y = (t.box.top + t.box.bottom) / 2;
        if (x < left || x >= left + list->Width || y < top || y >= top + list->Height || !mine.count(t.text))
            continue;
        // The row the list's bottom edge cuts shows in full once scrolled.
        if (t.clipping && t.clip.bottom < t.box.bottom && t.clip.right >= t.box.right)
            continue;
        texts.push_back(t);
        seen.insert(t.text);
    }
    for (const std::string& cell : first)
        EXPECT_TRUE(seen.count(cell)) << cell << " is not drawn";
    for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
        ADD_FAILURE() << fault;
}

TEST_F(MarketPageFitTest, TradeListCellsReadInFullAtEachSize)
{
    struct Page {
        int tab;
        const char* name;
        // The morning's first rows, narrow figures (a price below 10000);
        // then the day's rows with the widest, arriving after the list was
        // fitted to the first.
        std::vector<std::string> morning;
        std::vector<std::string> cells;
    };
    const Page pages[] = {
        {2,
         "exchange index",
         {"09:00:05", "9998.50", Big(1640000.0), Big(1640000.0)},
         {"13:30:00", "17123.45", Big(99999900.0), Big(333333330000.0),  //
          "10:31:05", "16921.23", Big(25000000.0), Big(107997000000.0),  //
          "09:00:05", "17002.10", Big(1.64e8), Big(1.64e8)}},
        {3,
         "over-the-counter index",
         {"09:00:05", "240.16", Big(14400.0), Big(14400.0)},
         {"13:30:00", "239.81", Big(98765400.0), Big(88888880000.0),  //
          "09:00:05", "240.16", Big(1440000.0), Big(1440000.0)}},
        {4,
         "index futures",
         {"08:45:00", "9996.00", Big(8.0), Big(8.0)},
         {"13:45:00", "16972.50", Big(9999.0), Big(123456.0),  //
          "10:35:00", "17019.00", Big(308.0), Big(34100.0)}},
        {5,
         "index futures' night session",
         {"15:01:00", "9997.00", Big(6.0), Big(6.0)},
         {"04:59:00", "16988.50", Big(9999.0), Big(98765.0),  //
          "15:01:00", "17002.00", Big(61.0), Big(61.0)}},
    };
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        MarketPageframeUI* frame = ShowMarket();
        ASSERT_NE(frame, nullptr);
        for (const Page& p : pages) {
            SCOPED_TRACE(p.name);
            Click(frame->GetPageButton(p.tab));
            Frames(2);
            CustomUI* page = frame->GetPage(p.tab);
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(frame->IsPageShown(p.tab));
            ASSERT_STREQ(page->GetClassName(), "MarketBigKUI");
            auto* list = dynamic_cast<ListBox*>(page->GetWidget("MatchListBox"));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(list->Visible);
            ASSERT_EQ(list->GetColumnCount(), 4);
            for (const std::vector<std::string>* cells : {&p.morning, &p.cells}) {
                SCOPED_TRACE(cells == &p.morning ? "the morning's rows" : "the day's rows");
                ExpectReadInFull(list, *cells);
            }
        }
        CloseWindow();
    }
}

// The exchange index's page lists the day's rows; the live quote in the last
// row's minute rewrites that row's cells in place. Its price past 10000 and
// the day's turnover grown to hundreds of 10^8 read in full at each size.
TEST_F(MarketPageFitTest, ALiveQuoteRewritingTheLastRowReadsInFull)
{
    ScopedEnv env;
    env.Set("MORVANTESKA_HOST", "127.0.0.1:" + std::to_string(ClosedPort()));
    KezExponentStompClient indexes;  // outlives the window's pages
    // A morning's rows, more than the list shows (its scroll bar takes its
    // place beside the columns), each minute's turnover small; the last at
    // 11:59:00.
    std::string rows = "[";
    char row[96];
    for (int m = 0; m < 180; ++m) {
        std::snprintf(row, sizeof row, "%s[\"20261211%02d%02d00\",\"9998.50\",\"1\",\"1\",\"%d\",\"1\"]",
                      m ? "," : "", 9 + m / 60, m % 60, 1000 * (m + 1));
        rows += row;
    }
    rows += "]";
    std::vector<uint8_t> packed;
    ASSERT_TRUE(GzipCompress(rows.data(), static_cast<uint32_t>(rows.size()), packed));
    const std::string details = Base64Encode(packed.data(), static_cast<uint32_t>(packed.size()));
    const struct {
        const char* name;
        const char* quote;  // price, change, volume, the day's turnover, time, previous close
        double turnover;
    } quotes[] = {
        {"the row's own figures", "9998.50,1,1,180000,20261211115900,9990", 180000.0},
        {"a quote with the widest figures", "17123.45,10,1,333333330000,20261211115900,17000", 333333330000.0},
    };
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        MarketPageframeUI* frame = ShowMarket();
        ASSERT_NE(frame, nullptr);
        ListBox* list = MatchList(frame, 2);
        ASSERT_NE(list, nullptr);
        auto* page = dynamic_cast<MarketBigKUI*>(frame->GetPage(2));
        ASSERT_NE(page, nullptr);
        indexes.ClearSubscriptions();
        auto index = std::make_unique<SubscribedExponent>();
        index->SetKey("sub-1");
        SubscribedExponent* feedIndex = index.get();
        indexes.AddSubscription(page->GetQuoteTopic(), std::move(index));
        for (const auto& q : quotes) {
            SCOPED_TRACE(q.name);
            ASSERT_TRUE(feedIndex->ParseBody("{\"details\":\"" + details + "\",\"data\":\"" + q.quote + "\"}"));
            page->Reload();
            Frames(2);
            // The quote's minute leads the list, with the day's turnover.
            ASSERT_GE(list->Items.size(), 8u);
            ASSERT_EQ(list->Items[0], "11:59:00");
            EXPECT_EQ(list->Items[3], Big(q.turnover));
            ExpectFittedToItsRows(list);
            ExpectListedInFull(list, 8);
        }
        indexes.ClearSubscriptions();
        CloseWindow();
    }
}

// The window made smaller, or larger, with the day's widest rows listed:
// they read in full at the new size.
TEST_F(MarketPageFitTest, TradeListCellsReadInFullAfterAResize)
{
    const std::vector<std::string> cells = {
        "13:30:00", "17123.45", Big(99999900.0), Big(333333330000.0),  //
        "09:00:05", "17002.10", Big(1.64e8),     Big(1.64e8)};
    const struct {
        WindowTextsSize open;
        WindowTextsSize resized;
    } cases[] = {
        {{1920, 1080}, {1280, 800}},
        {{1536, 864}, {1280, 800}},
        {{1280, 800}, {1920, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WindowTextsName(c.open) + " resized to " + WindowTextsName(c.resized));
        OpenWindow(c.open);
        if (HasFatalFailure())
            return;
        MarketPageframeUI* frame = ShowMarket();
        ASSERT_NE(frame, nullptr);
        ListBox* list = MatchList(frame, 2);
        ASSERT_NE(list, nullptr);
        ExpectReadInFull(list, cells);
        context->Resize(c.resized.width, c.resized.height, false);
        Frames(3);
        ExpectFittedToItsRows(list);
        ExpectListedInFull(list, cells.size());
        CloseWindow();
    }
}

}  // namespace
