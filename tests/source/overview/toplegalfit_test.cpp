// The institutional boards in the signed-in window at the window sizes that
// matter, on the program's layouts: every row's price and change read in one
// type size, whatever the length of its change, so that an unchanged row's
// short "0.00(0.00%)" does not stand out larger than its neighbours.
#include "support/windowtexts.h"

#include "Vexo/widgets/label.h"
#include "source/overview/toplegalrow.h"
#include "source/overview/toplegalui.h"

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
        return row;
    }
};

TEST_F(TopLegalFitTest, EveryChangeOfABoardReadsInOneSize)
{
    // Unchanged rows between the widest changes a board meets: a dear stock's
    // rise and a cheap one's fall, with their arrows. Then the same number of
    // rows with other texts, once the boards drew the first: a wider rise
    // where a row was unchanged.
    const std::vector<std::vector<TopLegalRow>> steps = {
        {
            Row("2330", "1085.00 ", "+45.00(+4.33%)▲", "#ff3e27"),
            Row("2303", "51.20 ", "0.00(0.00%)", "#ffffff"),
            Row("2603", "188.50 ", "-12.50(-6.22%)▼", "#31a931"),
            Row("0050", "100.00 ", "0.00(0.00%)", "#ffffff"),
            Row("2884", "27.35 ", "+0.05(+0.18%)▲", "#ff3e27"),
        },
        {
            Row("2330", "1085.00 ", "0.00(0.00%)", "#ffffff"),
            Row("2303", "51.20 ", "-3.60(-6.57%)▼", "#31a931"),
            Row("2603", "1188.50 ", "+108.00(+9.99%)▲", "#ff3e27"),
            Row("0050", "100.00 ", "0.00(0.00%)", "#ffffff"),
            Row("2884", "27.35 ", "+0.05(+0.18%)▲", "#ff3e27"),
        },
    };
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
            const std::vector<TopLegalRow>& rows = steps[step];
            std::set<std::string> changes;
            for (const TopLegalRow& row : rows)
                changes.insert(row.changeText);
            for (int b = 0; b < 4; ++b) {
                std::vector<TopLegalRow>& board = boards->GetRows(b);
                board = rows;
                for (TopLegalRow& row : board)
                    row.height = name->Height;
            }
            boards->RestackBoards();
            Frames(2);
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
