// The market page's index and index futures minute pages in the signed-in
// window at the window sizes that matter, on the program's layouts: the list
// of the day's trades shows the time, the price, the turnover since the row
// before and the day's turnover in dollars (the futures' lots), every cell in
// full, at the widest figures a trading day gives (a row's turnover just
// short of 10^8, the day's in thousands of 10^8).
#include "support/windowtexts.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "source/market/markethelpers.h"
#include "source/overview/marketpageframeui.h"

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

    const std::set<std::string> mine(cells.begin(), cells.end());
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
    EXPECT_EQ(seen, mine);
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

}  // namespace
