// The dialogs whose lists stack copies of a row template (the group picker,
// the batch dialog's group list and the search history). After the window
// changes size while they are open, each row is as tall as its template now
// stands, the rows stack from the list's top, the bar scrolls until the last
// row's foot meets the list's foot, and a press on the middle of each row,
// scrolled into view, acts on that row. Scrolled, each row's text is drawn
// where the row stands, and rows out of view are not drawn.
#include "watchlistfixture.h"

#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/addstockbatchui.h"
#include "source/dialogs/addstockui.h"
#include "source/dialogs/searchui.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Geometry in the list's unscrolled content: y counts from the top of the first row, so a row's
// place in the list on show is y minus the scroll bar's position.
struct RowBox {
    int y = 0;
    int height = 0;
};

// One dialog's list as the test sees it.
struct RowList {
    std::string name;
    UI* dialog = nullptr;
    // Kept as a name and looked up again through Named at each use, like the other controls.
    const char* listPanel = nullptr;
    // The template's height as laid out now.
    std::function<int()> templateHeight;
    // Returns a snapshot copied out of the dialog, so it has to be called again after a resize; an
    // older vector keeps the old heights.
    std::function<std::vector<RowBox>()> rows;
    // A press and release at (x, y) of the list; true when it acted on row i.
    std::function<bool(size_t i, int x, int y)> pressActsOn;
    // The text row i shows, and the list's paint.
    std::function<std::string(size_t i)> rowText;
    std::function<void()> paint;
};

// Seeds enough groups and history entries for the three lists to pass the tests' minimum of ten
// rows, and wraps the dialogs in RowList so that one test body serves them all.
class RowListsResizeTest : public WatchListFixture {
protected:
    void SetUp() override
    {
        WatchListFixture::SetUp();
        // Has to exist before Add runs, which hangs the dialogs under it as children.
        opener = Open({LayoutObject("BasePanel", 0, 0, 1920, 1024)}, "opener.xml");
        for (int i = 0; i < 16; ++i)
            AddGroup("g" + std::to_string(i), "G" + std::to_string(i), i, {});
        // Each code is registered as a stock as well as put in the history, because the search
        // dialog leaves out history codes it doesn't know. For i = 3 the code is "5103".
        for (int i = 0; i < 10; ++i) {
            const std::string code = "5" + std::to_string(100 + i);
            AddStock(300 + i, code, "歷史" + std::to_string(i), 1);
            profile->SearchHistory.push_back(code);
        }
    }

    template <class T>
    T* Add()
    {
        T* dialog = new T;
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a
        // function returning T* can't do.
        EXPECT_TRUE(dialog->Open(false));
        opener->GetChildren().Add(dialog);
        return dialog;
    }

    // Distance from the top of one control to the top of another, or to its foot with toFoot. With
    // tops at 100 and 140 and a second height of 20, that is 40 or 60. It reads the current
    // layout, so the answer follows a resize.
    static int Height(const UI* dialog, const char* from, const char* to, bool toFoot)
    {
        const Control* a = Named(dialog, from);
        const Control* b = Named(dialog, to);
        return b->Top + (toFoot ? b->Height : 0) - a->Top;
    }

    // Shows each dialog once and hides it again before the next is made. The callbacks capture the
    // dialog pointers by value, so they stay usable after this function returns, as long as the
    // dialogs live.
    std::vector<RowList> Lists()
    {
        std::vector<RowList> lists;

        auto* pick = Add<AddStockUI>();
        pick->SetStock(kListed);
        pick->ShowModal(true);
        lists.push_back({"group picker", pick, "ItemListPanel",
                         [pick] { return Height(pick, "ItemListPanel", "GroupPanel", true); },
                         [pick] {
                             std::vector<RowBox> out;
                             for (const auto& row : pick->GetRows())
                                 out.push_back({row->y, row->height});
                             return out;
                         },
                         [pick](size_t i, int x, int y) {
                             Control* list = Named(pick, "ItemListPanel");
                             // Comparing with the state before the press makes the check work
                             // whether the row began checked or not, which matters because the
                             // same row is pressed again at the next window size.
                             const bool before = pick->GetRows()[i]->checked;
                             pick->OnListMouseDown(list, 0, x, y);
                             pick->OnListMouseUp(list, 0, x, y);
                             return pick->GetRows()[i]->checked != before;
                         },
                         [pick](size_t i) { return pick->GetRows()[i]->groupName; },
                         [pick] { pick->OnListPaint(Named(pick, "ItemListPanel")); }});
        pick->SetVisible(false);

        auto* batch = Add<AddStockBatchUI>();
        batch->SetStocks({kListed});
        batch->ShowModal(true);
        lists.push_back({"batch groups", batch, "GroupListPanel",
                         [batch] { return Height(batch, "GroupListPanel", "GroupLinePanel", false); },
                         [batch] {
                             std::vector<RowBox> out;
                             for (const auto& row : batch->GetGroupRows())
                                 out.push_back({row->y, row->height});
                             return out;
                         },
                         [batch](size_t i, int, int y) {
                             // On the row's base, clear of its name, handle and delete parts.
                             Control* list = Named(batch, "GroupListPanel");
                             Control* base = Named(batch, "GroupBasePanel");
                             // Converts the base's centre to list coordinates: with the base at
                             // 130, the list at 100 and a width of 200, x is 130. The caller's x
                             // is ignored.
                             const int x = base->Left - list->Left + base->Width / 2;
                             const bool before = batch->GetGroupRows()[i]->checked;
                             batch->OnGroupMouseDown(list, 0, x, y);
                             batch->OnGroupMouseUp(list, 0, x, y);
                             return batch->GetGroupRows()[i]->checked != before;
                         },
                         [batch](size_t i) { return batch->GetGroupRows()[i]->name; },
                         [batch] { batch->OnGroupListPaint(Named(batch, "GroupListPanel")); }});
        batch->SetVisible(false);

        auto* search = Add<SearchUI>();
        search->ShowModal(true);
        lists.push_back({"search history", search, "StockListPanel",
                         [search] { return Height(search, "StockListPanel", "LinePanel", false); },
                         [search] {
                             std::vector<RowBox> out;
                             for (const auto& row : search->GetHistoryRows())
                                 out.push_back({row.y, row.height});
                             return out;
                         },
                         [search](size_t i, int, int y) {
                             Control* list = Named(search, "StockListPanel");
                             // A copy, not a reference, so the comparison below doesn't depend on
                             // what the press does to the dialog's rows.
                             const SearchUI::HistoryRow row = search->GetHistoryRows()[i];
                             // Emptied first so that text left by an earlier press can't make this
                             // one pass. The fixed x of 20 below lies on the part of the row that
                             // fills the edit, not on the add area.
                             search->GetEdit()->SetText(std::string());
                             search->OnHistoryMouseDown(list, 0, 20, y);
                             search->OnHistoryMouseUp(list, 0, 20, y);
                             return search->GetEdit()->GetText() == row.code + " " + row.name;
                         },
                         [search](size_t i) {
                             const SearchUI::HistoryRow& row = search->GetHistoryRows()[i];
                             return row.code + " " + row.name;
                         },
                         [search] { search->OnHistoryPaint(Named(search, "StockListPanel")); }});
        search->SetVisible(false);
        return lists;
    }

    TestScreen* opener = nullptr;
};

TEST_F(RowListsResizeTest, RowsFollowTheirTemplateAtEveryWindowSize)
{
    std::vector<RowList> lists = Lists();
    // Smaller windows shrink the dialogs; the last size brings them back.
    const Point sizes[] = {{640, 400}, {420, 300}, {1280, 800}, {500, 640}, {1920, 1080}};
    for (RowList& list : lists) {
        SCOPED_TRACE(list.name);
        list.dialog->ShowModal(true);
        // The dialog stays open through all the sizes, so each layout is reached from the one
        // before it, growing as well as shrinking.
        for (const Point size : sizes) {
            SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
            manager->SetScreenSize(size.x, size.y);
            const int height = list.templateHeight();
            ASSERT_GT(height, 0);
            const std::vector<RowBox> rows = list.rows();
            // A short or empty list would let the loops below pass with little or nothing checked.
            ASSERT_GE(rows.size(), 10u);
            std::vector<std::pair<int, int>> stacked, expected;
            for (size_t i = 0; i < rows.size(); ++i) {
                stacked.emplace_back(rows[i].y, rows[i].height);
                // With a height of 30 the expected pairs run (0, 30), (30, 30), (60, 30), with no
                // gap or overlap.
                expected.emplace_back(static_cast<int>(i) * height, height);
            }
            EXPECT_EQ(stacked, expected) << "each row's top and height";
            Control* panel = Named(list.dialog, list.listPanel);
            auto* bar = dynamic_cast<ScrollBar*>(Named(list.dialog, "ScrollBar"));
            ASSERT_NE(bar, nullptr);
            const int content = static_cast<int>(rows.size()) * height;
            // Sixteen rows of 30 in a list 200 tall give 480 - 200 = 280. When the rows fit, the
            // difference is zero or negative and Max must be 0.
            EXPECT_EQ(bar->Max, std::max(0, content - panel->Height))
                << "scrolled to its end, the last row's foot meets the list's foot";
            // Every row, brought into view, takes a press on its middle.
            for (size_t i = 0; i < rows.size(); ++i) {
                // Puts the row's foot on the list's foot where the range allows. With rows of 30
                // in a list of 200, row 0 gives -170 and is clamped to 0, while row 9 gives 270 +
                // 30 - 200 = 100.
                const int position = std::clamp(rows[i].y + rows[i].height - panel->Height, bar->Min, bar->Max);
                bar->Position = position;
                // The position is read back from the bar, so the press follows the scroll actually
                // in force. Row 9 at position 100 is pressed at 270 - 100 + 15 = 185.
                const int y = rows[i].y - bar->Position + rows[i].height / 2;
                EXPECT_TRUE(list.pressActsOn(i, panel->Width / 2, y)) << "row " << i << " at " << y;
                bar->Position = 0;
            }
        }
        list.dialog->SetVisible(false);
    }
}

TEST_F(RowListsResizeTest, ScrolledRowsDrawTheirTextWhereTheRowStands)
{
    std::vector<RowList> lists = Lists();
    // Here the resize comes while the dialogs are hidden, and each is then shown at the new size.
    manager->SetScreenSize(640, 400);
    for (RowList& list : lists) {
        SCOPED_TRACE(list.name);
        list.dialog->ShowModal(true);
        Control* panel = Named(list.dialog, list.listPanel);
        auto* bar = dynamic_cast<ScrollBar*>(Named(list.dialog, "ScrollBar"));
        ASSERT_NE(bar, nullptr);
        const std::vector<RowBox> rows = list.rows();
        ASSERT_GE(rows.size(), 10u);
        const int h = rows[0].height;
        // Without room to scroll, the positions below would all collapse to 0 and no scrolled
        // paint would be tested.
        ASSERT_GT(bar->Max, 0) << "the rows overrun the list";
        // Where a row's text stands in the row, from the first row unscrolled.
        auto textTops = [&](size_t i) {
            // Rows are told apart by their exact text alone, so the seeded names must differ. The
            // result is empty for a row that wasn't drawn and has several entries for one drawn
            // more than once.
            std::vector<int> tops;
            for (const auto& call : display.CallsOf("TextOut"))
                if (call.text == list.rowText(i) && call.ints.size() >= 2)
                    tops.push_back(call.ints[1]);
            return tops;
        };
        bar->Position = 0;
        display.ClearCalls();
        list.paint();
        const std::vector<int> first = textTops(0);
        ASSERT_EQ(first.size(), 1u);
        // At position 0 the first row's top is the panel's top, so this leaves the text's offset
        // inside a row: text at 128 in a panel at 120 gives 8.
        const int inRow = first[0] - panel->Top;
        // Clamped to the bar's range and stripped of repeats. With h = 30 and Max = 100 the
        // candidates 10, 60, 105 and 100 become 10, 60 and 100.
        std::vector<int> positions;
        for (const int position : {h / 3, 2 * h, 3 * h + h / 2, bar->Max})
            if (std::find(positions.begin(), positions.end(), std::min(position, bar->Max)) == positions.end())
                positions.push_back(std::min(position, bar->Max));
        for (const int position : positions) {
            SCOPED_TRACE("scrolled " + std::to_string(position));
            bar->Position = position;
            // Drops the calls of the previous paint, whose text positions would otherwise be
            // counted for this scroll.
            display.ClearCalls();
            list.paint();
            int shown = 0;
            for (size_t i = 0; i < rows.size(); ++i) {
                const int top = rows[i].y - position;
                const std::vector<int> tops = textTops(i);
                // Strict on both sides, so that rows just touching an edge go to the next test.
                // With rows of 30 scrolled by 60, row 0 ends at -30 and must not be drawn, row 1
                // ends at 0 and is skipped, and row 2 starts at 0 and is checked.
                if (top > panel->Height || top + rows[i].height < 0) {
                    EXPECT_TRUE(tops.empty()) << "row " << i << " is out of view";
                    continue;
                }
                if (top == panel->Height || top + rows[i].height == 0)
                    continue;  // touching the list's edge: nothing of it shows either way
                ++shown;
                // One entry is expected, so a second draw of the same text fails too. Row 3 at
                // scroll 60, with the panel at 120 and an offset of 8, belongs at 120 + 30 + 8 =
                // 158.
                EXPECT_EQ(tops, std::vector<int>{panel->Top + top + inRow}) << "row " << i;
            }
            // Partly visible rows count as well; the minimum keeps a scroll from passing with
            // nearly all rows skipped.
            EXPECT_GE(shown, 3);
        }
        bar->Position = 0;
        list.dialog->SetVisible(false);
    }
}

}  // namespace
