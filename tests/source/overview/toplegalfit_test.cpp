// The institutional boards in the signed-in window at the window sizes that
// matter, on the program's layouts: every row's price and change read in one
// type size, whatever the length of its change, so that an unchanged row's
// short "0.00(0.00%)" does not stand out larger than its neighbours; so
// too once a live quote lengthens a row's change.
#include "support/windowtexts.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/label.h"
#include "platform/scopedenv.h"
#include "source/frame/appevents.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/overview/toplegalrow.h"
#include "source/overview/toplegalui.h"
#include "support/loopbackport.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class TopLegalFitTest : public WindowTextsTest {
protected:
    TopLegalUI* ShowBoards() { return ShowMenuPage<TopLegalUI>(10, "TopLegalUI"); }

    static TopLegalRow Row(const std::string& symbol, const std::string& price, const std::string& change,
                           const char* colour)
    {
        TopLegalRow row;
        row.symbol = symbol;
        row.name = "台積";
        row.value = 1200;
        row.priceText = price;
        row.changeText = change;
        row.colour = colour;
        row.limitState = TopLegalRow::kUnchanged;
        row.quoteLoaded = true;
        // Subscribed already: the rows ask the feed for nothing.
        row.subscriptionId = "sub-" + symbol;
        return row;
    }
    // The stock feed's message of a trade at price against a reference of
    // 1100 (limits 1210 and 990).
    static std::string QuoteBody(double price)
    {
        char match[160];
        std::snprintf(match, sizeof match, "%.2f,5,120,%.2f,20261211100000,%.2f,%.2f,1", price, price, price - 0.05,
                      price + 0.05);
        return "{\"content\":\"{\\\"bullBearRefPx\\\":\\\"1210.00,990.00,1100.00\\\",\\\"match\\\":\\\"" +
               std::string(match) + "\\\"}\"}";
    }
};

TEST_F(TopLegalFitTest, EveryChangeOfABoardReadsInOneSize)
{
    // Unchanged rows between the widest changes a board meets: a dear stock's
    // rise and a cheap one's fall, with their arrows. Then the same number of
    // rows with other texts, once the boards drew the first: a wider rise
    // where a row was unchanged. Last, rows alike short until a quote for
    // the first row's stock lifts it to its limit.
    struct Step {
        std::vector<TopLegalRow> rows;
        double quote;  // the price a quote for the first row brings after the rows are drawn; 0: none
    };
    const std::vector<Step> steps = {
        {{
            Row("2330", "1085.00 ", "+45.00(+4.33%)▲", "#ff3e27"),
            Row("2303", "51.20 ", "0.00(0.00%)", "#ffffff"),
            Row("2603", "188.50 ", "-12.50(-6.22%)▼", "#31a931"),
            Row("0050", "100.00 ", "0.00(0.00%)", "#ffffff"),
            Row("2884", "27.35 ", "+0.05(+0.18%)▲", "#ff3e27"),
         },
         0},
        {{
            Row("2330", "1085.00 ", "0.00(0.00%)", "#ffffff"),
            Row("2303", "51.20 ", "-3.60(-6.57%)▼", "#31a931"),
            Row("2603", "1188.50 ", "+108.00(+9.99%)▲", "#ff3e27"),
            Row("0050", "100.00 ", "0.00(0.00%)", "#ffffff"),
            Row("2884", "27.35 ", "+0.05(+0.18%)▲", "#ff3e27"),
         },
         0},
        {{
            Row("2330", "1100.00 ", "0.00(0.00%)", "#ffffff"),
            Row("2303", "51.20 ", "0.00(0.00%)", "#ffffff"),
            Row("2603", "18.50 ", "+0.05(+0.27%)▲", "#ff3e27"),
            Row("0050", "100.00 ", "0.00(0.00%)", "#ffffff"),
         },
         1210.0},
    };
    ScopedEnv env;
    env.Set("MORVANTESKA_HOST", "127.0.0.1:" + std::to_string(ClosedPort()));
    BrisvaneStockStomp feed;  // outlives the window's pages
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        TopLegalUI* boards = ShowBoards();
        ASSERT_NE(boards, nullptr);
        ASSERT_TRUE(boards->IsVisible());
        const Control* name = boards->GetWidget("NameLabel");
        ASSERT_NE(name, nullptr);
        for (size_t step = 0; step < steps.size(); ++step) {
            SCOPED_TRACE("rows " + std::to_string(step));
            const std::vector<TopLegalRow>& rows = steps[step].rows;
            for (int b = 0; b < 4; ++b) {
                std::vector<TopLegalRow>& board = boards->GetRows(b);
                board = rows;
                for (TopLegalRow& row : board)
                    row.height = name->Height;
            }
            boards->RestackBoards();
            Frames(2);
            if (steps[step].quote > 0) {
                // Handed over as the feed does, then announced to the page.
                const std::string& symbol = rows[0].symbol;
                FeedBroadcast::SetSink([](const UIEvent&) {});
                feed.OnMessage("sub-" + symbol, "/topic/stock." + symbol, QuoteBody(steps[step].quote));
                feed.Tick(0.0f);
                FeedBroadcast::SetSink(nullptr);
                UIEvent quote(kEventStockQuote, 1, 1, nullptr);
                quote.text = "sub-" + symbol;
                context->GetUIManager()->SendEvent(quote);
                Frames(2);
                ASSERT_NE(boards->GetRows(0)[0].changeText, rows[0].changeText) << "the quote reached the row";
            }
            std::set<std::string> changes;
            for (const TopLegalRow& row : boards->GetRows(0))
                changes.insert(row.changeText);
            context->RequestFrame();
            // Per board (told apart by where its texts lie), the sizes its
            // change texts are drawn in.
            std::map<int, std::map<std::string, int>> drawn;
            for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
                if (!changes.count(t.text))
                    continue;
                for (int b = 0; b < 4; ++b) {
                    const Control* panel = boards->GetBoard(b);
                    if (panel && panel->Visible && t.box.left >= panel->Left &&
                        t.box.right <= panel->Left + panel->Width + 1)
                        drawn[b][t.text] = t.size;
                }
            }
            ASSERT_FALSE(drawn.empty()) << "no board drew its rows";
            for (const auto& [board, sizes] : drawn) {
                SCOPED_TRACE("board " + std::to_string(board));
                EXPECT_EQ(sizes.size(), changes.size()) << "every change is drawn";
                std::set<int> distinct;
                std::string seen;
                for (const auto& [text, textSize] : sizes) {
                    distinct.insert(textSize);
                    seen += " " + text + "@" + std::to_string(textSize);
                }
                EXPECT_EQ(distinct.size(), 1u) << seen;
            }
        }
        CloseWindow();
    }
}

}  // namespace
