// The industry page on its layout beside its stock list: rows and their
// columns and bars, the heat map's weights and cells, choosing a sector by
// a tap or not by a drag, the classification a showing takes from the main
// frame, the sector's stocks in the list and the events it answers.
#include "../lists/listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/palette.h"
#include "source/frame/rtcontext.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/customviewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/overview/industrypageframeui.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds on ListFixture and drives the page without a window: records go straight into the lists
// that `center` holds, widget handlers are called by hand, and events go in through OnEvent.
// Filling a list changes nothing on the page by itself; a test then calls RebuildRows, releases a
// button or fires a message so that the page reads the records.
class IndustryPageTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the setup would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        codes = AddStocks(10);
        page = new IndustryPageframeUI;
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(kWidth, kHeight);
    }

    // The three numbers feed the three sorts: `first` is the amount written on the bar and the
    // value under SortButton0, `fourth` the change percent under SortButton1, and `second` the
    // value under SortButton2. Key and name are the same text, so a test can find a row by the
    // name it added.
    static void Add(GCArray<GameCenter::Industry>* list, const std::string& name, float first, float second = 0,
                    float fourth = 0)
    {
        auto* record = new GameCenter::Industry;
        record->key = name;
        record->name = name;
        record->stat60 = first;
        record->stat68 = second;
        record->stat160 = fourth;
        list->Append(record);
    }
    GCArray<GameCenter::Industry>* Long(int kind = 1) { return center->SectorLongRankingList(kind); }
    Control* Widget(const char* name) const { return Named(page, name); }
    // A release over a button of the page, as the pointer gives it.
    void Release(const char* name)
    {
        // The assertions here leave this helper, not the test that called it; a missing button is
        // reported and the test runs on.
        Control* button = Widget(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->handlers.onMouseUp) << name;
        button->handlers.onMouseUp(button, 0, 1, 1);
    }
    // Returns what the page wrote into `handled`, which starts as false, so a false result means
    // that the page left the event alone. A `value` of 0 is used for a good reply and 500 for a
    // failed one.
    bool Fire(int id, int value = 0)
    {
        UIEvent event;
        event.id = id;
        event.value = value;
        bool handled = false;
        page->OnEvent(event, &handled);
        return handled;
    }
    // The pointer is borrowed from the smart pointer in the page's rows and lasts no longer than
    // that row, so look it up again after anything that rebuilds them. Null means no row has the
    // name.
    const IndustryPageframeUI::SectorRow* Row(const std::string& name) const
    {
        for (const auto& row : page->GetRows())
            if (row->name == name)
                return row.get();
        return nullptr;
    }
    // The cast is unchecked; the layout test below is what proves that TopLabel exists and is a
    // Label.
    std::string Title() const { return static_cast<Label*>(Widget("TopLabel"))->Caption; }

    std::vector<std::string> codes;
    IndustryPageframeUI* page = nullptr;
};

TEST_F(IndustryPageTest, TheLayoutHoldsEveryWidgetThePageBinds)
{
    for (const char* name : {"IndustryBasePanel", "IndustryListPanel", "IndustryRatePanel", "HLinePanel",
                             "VLinePanel", "AddButton", "BgPanel"})
        EXPECT_NE(Widget(name), nullptr) << name;
    // The dynamic_cast gives null both for a missing widget and for one of another type, so a
    // single check covers both.
    for (const char* name : {"RateLabel", "NameLabel", "DiffLabel", "HintLabel", "TopLabel"})
        EXPECT_NE(dynamic_cast<Label*>(Widget(name)), nullptr) << name;
    for (const std::string prefix : {"FuncButton", "DayButton", "SortButton"})
        for (int i = 0; i < (prefix == "DayButton" ? 5 : 3); ++i)
            EXPECT_NE(dynamic_cast<Button*>(Widget((prefix + std::to_string(i)).c_str())), nullptr) << prefix << i;
    EXPECT_NE(dynamic_cast<ScrollBar*>(Widget("ScrollBar3")), nullptr);
    // The distance from the list's top to this hidden line is the row height that the later tests
    // work with, so it has to be positive.
    EXPECT_GT(Widget("HLinePanel")->Top, Widget("IndustryListPanel")->Top);
    for (const char* name : {"RateLabel", "NameLabel", "DiffLabel", "HintLabel", "HLinePanel"})
        EXPECT_FALSE(Widget(name)->Visible) << name;
}

TEST_F(IndustryPageTest, RowsTakeTheirColumnsBarsAndWeights)
{
    // The largest amount sets the scale. 250000 fills the bar, and -120000 gives 120000 / 250000 =
    // 0.48 of it. Weights are magnitudes in units of 10000, hence 25 and 12 below, and the text
    // for 250000 reads +25.00.
    Add(Long(), "Up", 250000, 3, 1.5f);
    Add(Long(), "Down", -120000, -2, -2.0f);
    Add(Long(), "Flat", 0, 0, 0);
    page->RebuildRows();
    Control* list = Widget("IndustryListPanel");
    const int fullBar = list->Width / 4;
    const int rowHeight = Widget("HLinePanel")->Top - list->Top;
    const auto* up = Row("Up");
    const auto* down = Row("Down");
    const auto* flat = Row("Flat");
    ASSERT_TRUE(up && down && flat);
    EXPECT_EQ(up->x, 0);
    EXPECT_EQ(up->y, 0);
    EXPECT_EQ(up->height, rowHeight);
    EXPECT_FLOAT_EQ(up->barLength, static_cast<float>(fullBar));
    // The falling column starts half-way across what the scroll bar leaves,
    // less the bar's width.
    const Control* bar = Widget("ScrollBar3");
    EXPECT_EQ(down->x, (bar->Left - list->Left - bar->Width) / 2);
    // Rising and falling sectors fill their columns separately, so the first falling row is level
    // with the first rising one.
    EXPECT_EQ(down->y, 0);
    EXPECT_FLOAT_EQ(down->ratio, 0.48f);
    EXPECT_FLOAT_EQ(down->barLength, fullBar * 0.48f);
    EXPECT_EQ(up->amountText, "+25.00" + StringPreset::GetString(35));
    // The sector of value 0 still has an entry among the weights, although it gets no place in the
    // list.
    ASSERT_EQ(page->GetWeights().size(), 3u);
    EXPECT_DOUBLE_EQ(page->GetWeights()[0].weight, 25.0);
    EXPECT_DOUBLE_EQ(page->GetWeights()[1].weight, 12.0);
    // Nothing has been chosen yet, so the rebuild takes the first row as the selected sector.
    EXPECT_EQ(Title(), "Up");
    EXPECT_EQ(page->GetSelectedName(), "Up");

    // A sector of value 0 has no place: it is neither drawn nor hit.
    EXPECT_EQ(flat->height, 0);
    for (int y = list->Top; y < list->Top + 3 * rowHeight; y += 5)
        for (int x = list->Left; x < list->Left + list->Width; x += 7)
            EXPECT_NE(page->RowAt(x, y), flat);
    EXPECT_EQ(page->RowAt(list->Left + 10, list->Top + rowHeight / 2), up);
    EXPECT_EQ(page->RowAt(list->Left + down->x + 10, list->Top + rowHeight / 2), down);
    // The left column holds one rising sector, so a point one row further down hits nothing.
    EXPECT_EQ(page->RowAt(list->Left + 10, list->Top + rowHeight + rowHeight / 2), nullptr);
}

// Values grow with the index and alternate in sign, so the largest magnitudes are the rows added
// last. The cells must follow magnitude rather than the order of adding or the sign.
TEST_F(IndustryPageTest, TheHeatMapShowsAtMostFifteenCellsFillingThePanel)
{
    const struct {
        const char* name;
        int rows;
        size_t cells;
        float value;
    } cases[] = {
        {"20 rows", 20, 15, 1000},
        {"500 rows", 500, 15, 1000},
        {"3 rows", 3, 3, 1000},
        {"every weight 0", 4, 0, 0},
        {"no rows", 0, 0, 0},
    };
    Control* map = Widget("IndustryRatePanel");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page reads the same list in each case, so the records of the case before have to go
        // first.
        Long()->Clear();
        for (int i = 0; i < c.rows; ++i)
            Add(Long(), "S" + std::to_string(i), c.value * static_cast<float>(i + 1) * (i % 2 ? -1.0f : 1.0f));
        page->RebuildRows();
        EXPECT_EQ(page->GetCells().size(), c.cells);
        double area = 0;
        for (const TreemapRect& cell : page->GetCells()) {
            area += (cell.x1 - cell.x0) * (cell.y1 - cell.y0);
            ASSERT_GE(cell.id, 0);
            ASSERT_LT(cell.id, c.rows);
            // The cells are the rows with the largest values.
            EXPECT_LT(cell.id, 15);
            // With 20 rows the magnitudes run from 1000 to 20000 and the fifteen largest start at
            // 6000, which is 1000 * (20 - 14). With 3 rows the bound is negative and holds for
            // every value.
            EXPECT_GE(std::fabs(page->GetRows()[static_cast<size_t>(cell.id)]->value), c.value * (c.rows - 14));
        }
        if (c.cells > 0) {
            EXPECT_NEAR(area, static_cast<double>(map->Width) * map->Height, 1.0);
            const TreemapRect& first = page->GetCells()[0];
            // CellAt takes the cell's own coordinates, with no panel offset added, whereas RowAt
            // in the test above is given points that include the list's Left and Top.
            EXPECT_EQ(page->CellAt(static_cast<int>((first.x0 + first.x1) / 2), static_cast<int>((first.y0 + first.y1) / 2)),
                      page->GetRows()[static_cast<size_t>(first.id)].get());
        }
    }
}

TEST_F(IndustryPageTest, CellsTakeTheChangeLevelColourWhateverTheSort)
{
    Add(Long(), "A", 1000, 5, 8.0f);
    Add(Long(), "B", -500, 2, -3.0f);
    Add(Long(), "C", 200, -9, 0.0f);
    for (const char* sort : {"SortButton0", "SortButton1", "SortButton2"}) {
        SCOPED_TRACE(sort);
        // The release both switches the sort and rebuilds the rows, so the rows are fetched after
        // it on each pass.
        Release(sort);
        for (const auto& row : page->GetRows()) {
            EXPECT_EQ(row->colour.ToRGBA32(), ChangeLevelColor(row->changePercent).ToRGBA32()) << row->name;
            EXPECT_EQ(row->cellText, row->name + "\n(" + row->changeText + ")");
        }
    }
    // The sort chooses the value: the change percent ranks A, B, C.
    Release("SortButton1");
    EXPECT_EQ(page->GetSortKind(), 1);
    EXPECT_EQ(page->GetRows()[0]->name, "A");
    // Ranking goes by magnitude (8, 3, 0) but the value keeps its sign, so B comes second with -3.
    EXPECT_FLOAT_EQ(page->GetRows()[1]->value, -3.0f);
    Release("SortButton2");
    // Here the second numbers count: 5, 2 and -9. C leads because 9 is the largest magnitude,
    // while its colour still comes from its change of 0.
    EXPECT_EQ(page->GetRows()[0]->name, "C");
}

// All thirty values are positive and falling, so they stand in one column in the order S0, S1, S2
// and so on.
TEST_F(IndustryPageTest, ATapChoosesARowAndADragChoosesNothing)
{
    for (int i = 0; i < 30; ++i)
        Add(Long(), "S" + std::to_string(i), static_cast<float>(1000 - i));
    // Showing the page comes before the rebuild because a showing without a classification from
    // the main frame empties the selection; the rebuild then picks the first row, S0.
    page->SetVisible(true);
    page->RebuildRows();
    Control* list = Widget("IndustryListPanel");
    const int rowHeight = Widget("HLinePanel")->Top - list->Top;
    EXPECT_EQ(page->GetSelectedName(), "S0");
    const struct {
        const char* name;
        // The distance the pointer moves up between press and release. The drag runs first, so S0
        // is still the selection that it must leave alone.
        int travel;
        std::string chosen;
    } cases[] = {
        {"a drag past the threshold", RTContext::DragThresholdY() + 20, "S0"},
        {"a short tap", 0, "S2"},
    };
    auto* bar = static_cast<ScrollBar*>(Widget("ScrollBar3"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two and a half rows down is the middle of the third row, S2, as long as the list is
        // scrolled to 0. The handlers take points relative to the list, so its Top is not added.
        const int y = rowHeight * 2 + rowHeight / 2;
        list->handlers.onMouseDown(list, 0, 20, y);
        if (c.travel)
            list->handlers.onMouseMove(list, 20, y - c.travel);
        list->handlers.onMouseUp(list, 0, 20, y - c.travel);
        EXPECT_EQ(page->GetSelectedName(), c.chosen);
        // Stops any scrolling the gesture left running and returns the list to the top; otherwise
        // the next case's point would lie over another row.
        page->GetDragScroller()->Stop();
        bar->Position = 0;
        EXPECT_EQ(Title(), page->GetSelectedName());
    }
}

// Scrolled to the top, by whole rows, by a part of a row and to its end, a
// tap on the middle of each row in view (in either column) chooses the
// sector drawn there.
TEST_F(IndustryPageTest, ATapOnAScrolledListChoosesTheRowDrawnUnderIt)
{
    // Even numbers rise and odd ones fall, which puts 40 rows in each column.
    for (int i = 0; i < 80; ++i)
        Add(Long(), "S" + std::to_string(i), static_cast<float>(i % 2 ? -(1000 - i) : 1000 - i));
    page->SetVisible(true);
    page->RebuildRows();
    Control* list = Widget("IndustryListPanel");
    auto* bar = static_cast<ScrollBar*>(Widget("ScrollBar3"));
    const int rowHeight = Widget("HLinePanel")->Top - list->Top;
    ASSERT_GT(rowHeight, 0);
    // Keeps the largest position tried before the end, three and a half rows, inside the scroll
    // range and apart from the end itself.
    ASSERT_GT(bar->Max, 4 * rowHeight) << "the list must scroll for this test";
    for (const int position : {0, 3 * rowHeight, 3 * rowHeight + rowHeight / 2, bar->Max}) {
        SCOPED_TRACE("scrolled to " + std::to_string(position));
        int tapped = 0;
        for (const auto& row : page->GetRows()) {
            const int top = row->y - position;
            // Skips rows without a place and rows cut by the list's edge, so that the point tapped
            // lies inside the list.
            if (row->height <= 0 || top < 0 || top + row->height > list->Height)
                continue;
            // Set again for each row, so a position changed by the previous tap cannot shift what
            // lies under this one.
            bar->Position = position;
            const int x = row->x + 20, y = top + row->height / 2;
            list->handlers.onMouseDown(list, 0, x, y);
            list->handlers.onMouseUp(list, 0, x, y);
            page->GetDragScroller()->Stop();
            EXPECT_EQ(page->GetSelectedName(), row->name) << "tapped at " << x << "," << y;
            ++tapped;
        }
        // Without this count the test would pass even if the filter above had skipped every row.
        EXPECT_GT(tapped, 4);
    }
}

TEST_F(IndustryPageTest, AShowingTakesTheMainFramesClassification)
{
    MainFrameUI* frame = OpenFrame(true);
    // Moves the page off its first kind, so that the return to kind 1 below is the work of the
    // showing. Button 2 gives kind 3: kinds count from 1, buttons from 0.
    Release("FuncButton2");
    EXPECT_EQ(page->GetKind(), 3);
    frame->ShowClassification("晶圓代工");
    ASSERT_EQ(frame->GetClassification(), "晶圓代工");
    page->SetVisible(true);
    EXPECT_EQ(page->GetClassificationIndex(), 0);
    EXPECT_EQ(page->GetKind(), 1);
    EXPECT_TRUE(static_cast<Button*>(Widget("FuncButton0"))->Down);
    EXPECT_FALSE(static_cast<Button*>(Widget("FuncButton2"))->Down);
    // No record has been added yet, so the title comes from the classification itself and not from
    // a row.
    EXPECT_EQ(Title(), "晶圓代工");
    EXPECT_EQ(page->GetSelectedName(), "晶圓代工");
    // The showing uses the classification up. That is why hiding and showing the page again below
    // starts with an empty title.
    EXPECT_TRUE(frame->GetClassification().empty());
    EXPECT_TRUE(Widget("AddButton")->Visible);
    EXPECT_FLOAT_EQ(page->GetRefreshCountdown(), 0.1f);

    // The rows keep the chosen sector; without one the first row names it.
    Add(Long(), "Top", 900);
    page->RebuildRows();
    EXPECT_EQ(Title(), "晶圓代工");
    page->SetVisible(false);
    page->SetVisible(true);
    EXPECT_EQ(Title(), "");
    page->RebuildRows();
    EXPECT_EQ(Title(), "Top");
}

TEST_F(IndustryPageTest, RepliesFillTheRowsAndTheStockListWhileShown)
{
    // The page has to be shown before any reply is fired, since a hidden one does not handle them.
    page->SetVisible(true);
    Add(Long(), "L", 100);
    Add(center->SectorShortRankingList(1), "S", -50);
    Add(center->SectorSummaryList(1, 5), "Five", 10);
    for (int i = 0; i < 3; ++i) {
        auto* stock = new GameCenter::IndustryStock;
        stock->symbol = codes[static_cast<size_t>(i)];
        center->SectorStockList().Append(stock);
    }
    // This one message brings in the rising and the falling list together, hence two rows.
    EXPECT_TRUE(Fire(GameCenter::kMsgSectorShortRanking));
    EXPECT_EQ(page->GetRows().size(), 2u);
    EXPECT_TRUE(Fire(GameCenter::kMsgSectorStocks));
    auto* view = dynamic_cast<CustomViewStockUI*>(page->GetListView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetSymbols(), (std::vector<std::string>{codes[0], codes[1], codes[2]}));

    // Period 2 reads its rows from SectorSummaryList(1, 5), so the two ranking records give way to
    // the single summary record.
    Release("DayButton2");
    EXPECT_EQ(page->GetPeriod(), 2);
    EXPECT_TRUE(Fire(GameCenter::kMsgSectorSummary));
    ASSERT_EQ(page->GetRows().size(), 1u);
    EXPECT_EQ(page->GetRows()[0]->name, "Five");
    // Failures keep the rows; a hidden page ignores the replies.
    EXPECT_TRUE(Fire(GameCenter::kMsgSectorShortRanking, 500));
    EXPECT_EQ(page->GetRows().size(), 1u);
    page->SetVisible(false);
    EXPECT_FALSE(Fire(GameCenter::kMsgSectorShortRanking));
    EXPECT_EQ(page->GetRows()[0]->name, "Five");
}

// A new sector's stocks come with the stock shown beside them: the sector's
// first, unless the stock shown already is one of the sector's.
TEST_F(IndustryPageTest, ANewSectorShowsOneOfItsOwnStocks)
{
    const struct {
        // The numbers in each case are indices into `codes`, which holds ten symbols. In the first
        // case stock 1 is not in {5, 6, 7}, so the first one, 5, is shown; in the second {4, 1, 8}
        // holds it, so 1 stays although 4 comes first.
        const char* name;
        std::vector<int> before;
        int tapped;
        std::vector<int> after;
        int shown;
    } cases[] = {
        {"a sector without the stock shown", {0, 1, 2}, 1, {5, 6, 7}, 5},
        {"a sector that holds the stock shown", {0, 1, 2}, 1, {4, 1, 8}, 1},
    };
    page->SetVisible(true);
    auto* view = dynamic_cast<CustomViewStockUI*>(page->GetListView());
    ASSERT_NE(view, nullptr);
    auto fill = [this](const std::vector<int>& stocks) {
        center->SectorStockList().Clear();
        for (int i : stocks) {
            auto* stock = new GameCenter::IndustryStock;
            stock->symbol = codes[static_cast<size_t>(i)];
            center->SectorStockList().Append(stock);
        }
        ASSERT_TRUE(Fire(GameCenter::kMsgSectorStocks));
    };
    Add(Long(), "Old", 100);
    Add(Long(), "New", 50);
    page->RebuildRows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.before);
        page->SelectStock(codes[static_cast<size_t>(c.tapped)]);
        ASSERT_EQ(page->GetSelectedCode(), codes[static_cast<size_t>(c.tapped)]);
        // The sector is chosen before its stocks arrive; that order is what makes the next reply
        // count as a new sector's.
        page->ChooseRow(Row("New"));
        fill(c.after);
        EXPECT_EQ(page->GetSelectedCode(), codes[static_cast<size_t>(c.shown)]);
        ASSERT_NE(page->GetStock(), nullptr);
        EXPECT_EQ(page->GetStock()->code, codes[static_cast<size_t>(c.shown)]);
        // Goes back to the old sector, so that choosing "New" in the next case is a change again.
        page->ChooseRow(Row("Old"));
    }
}

TEST_F(IndustryPageTest, TheListScrollsOverItsContent)
{
    for (int i = 0; i < 100; ++i)
        Add(Long(), "S" + std::to_string(i), static_cast<float>(i % 2 ? -(i + 1) : (i + 1)));
    page->RebuildRows();
    Control* list = Widget("IndustryListPanel");
    auto* bar = static_cast<ScrollBar*>(Widget("ScrollBar3"));
    const int rowHeight = Widget("HLinePanel")->Top - list->Top;
    // A hundred sectors make two columns of 50 rows, so the content is 50 rows high and the scroll
    // range is whatever the list cannot show at once.
    EXPECT_EQ(bar->Max, std::max(0, 50 * rowHeight - list->Height));
    Long()->Clear();
    Add(Long(), "One", 1);
    // Leaves the list scrolled while its content shrinks to one row; the rebuild must bring the
    // position back inside the new, empty range.
    bar->Position = 200;
    page->RebuildRows();
    EXPECT_EQ(bar->Max, 0);
    EXPECT_EQ(bar->Position, 0);
}

} // namespace

// Each bar shows the amount written on it, in its sign's colour and on one
// scale, whatever the sort places the rows by; the change reads to the
// hundredth, and one that rounds to nothing is flat.
TEST_F(IndustryPageTest, BarsShowTheirAmountsWhateverTheSort)
{
    // The signs disagree on purpose: Inflow has a positive amount but a negative weight and
    // change. A bar coloured or scaled by the sort's value would show up, because Small leads both
    // other sorts, yet its bar must stay a tiny fraction of Inflow's.
    const struct {
        const char* name;
        float amount, weight, change;
        const Color* bar;
        float ratio;
        const char* changeText;
    } rows[] = {
        {"Inflow", 4.252e9f, -1, -0.21f, &kRise, 1.0f, "-0.21%"},
        {"Outflow", -3.143e9f, 2, 0.21f, &kFall, 3.143f / 4.252f, "0.21%"},
        {"Small", 6.544e5f, 9, 3.456f, &kRise, 6.544e5f / 4.252e9f, "3.46%"},
        {"Tiny", -1.0e5f, -4, -0.001f, &kFall, 1.0e5f / 4.252e9f, "0.00%"},
    };
    for (const auto& r : rows)
        Add(Long(), r.name, r.amount, r.weight, r.change);
    for (const char* sort : {"SortButton0", "SortButton1", "SortButton2"}) {
        SCOPED_TRACE(sort);
        Release(sort);
        for (const auto& r : rows) {
            const auto* row = Row(r.name);
            ASSERT_NE(row, nullptr) << r.name;
            const Color* bar = IndustryPageframeUI::BarColour(*row);
            ASSERT_NE(bar, nullptr) << r.name;
            EXPECT_EQ(bar->ToRGBA32(), r.bar->ToRGBA32()) << r.name;
            EXPECT_NEAR(row->ratio, r.ratio, 1e-4f) << r.name;
            EXPECT_EQ(row->changeText, r.changeText) << r.name;
            EXPECT_EQ(row->colour.ToRGBA32(), ChangeLevelColor(row->changePercent).ToRGBA32()) << r.name;
        }
    }
    EXPECT_EQ(Row("Tiny")->changePercent, 0.0f);
    // Negative zero compares equal to zero, so the check above cannot tell them apart. Rounding
    // -0.001 could leave a negative zero, and its sign could then turn up in the text as -0.00%.
    EXPECT_FALSE(std::signbit(Row("Tiny")->changePercent));
}
