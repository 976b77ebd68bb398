// The broker-branch page frame on its layout: the category grid, choosing
// a branch by tap, by category or through the search dialog, the scroll
// range, the reply message, the favourite toggle and its file, and the page
// factory making it.
#include "brokerfixture.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/pagefactory.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"

#include <memory>

namespace {

// Drives a broker-branch page by calling its controls' handlers directly, then reads the result
// back from the grid cells, the caption, the favourite button and the list. Each test first stores
// what OpenBrokerPage returns in page, because the helpers dereference it. The helpers take their
// positions from the loaded layout, so the tests hold no pixel values of that file.
class BrokerPageTest : public BrokerFixture {
protected:
    void Click(Control* control) { control->handlers.onClick(control); }

    std::vector<std::string> CellCodes() const
    {
        std::vector<std::string> codes;
        for (const auto& cell : page->GetCells())
            codes.push_back(cell.code);
        return codes;
    }
    // The index of the first selected cell, or -1 when none is selected, as with an empty grid or
    // a branch that came from the search dialog.
    int SelectedCell() const
    {
        const auto& cells = page->GetCells();
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].selected)
                return static_cast<int>(i);
        return -1;
    }
    // The centre of cell i, relative to the grid panel.
    void CellCentre(int i, int& x, int& y) const
    {
        // The cell template gives the size and the left offset of the grid, which has three
        // columns and starts at the panel's top. Cell 4 is column 1 of row 1, so its centre is 1.5
        // widths right of the offset and 1.5 heights down, less the scroll position.
        Control* cell = page->GetCellTemplate();
        Control* panel = page->GetGridPanel();
        const int scroll = page->GetGridScrollBar()->Position;
        x = cell->Left - panel->Left + (i % 3) * cell->Width + cell->Width / 2;
        y = (i / 3) * cell->Height - scroll + cell->Height / 2;
    }
    // Both handlers get panel coordinates, as the page finds the cell itself. Two different
    // indexes make a press that slides off its cell before the release.
    void PressAndRelease(int pressCell, int releaseCell)
    {
        Control* panel = page->GetGridPanel();
        int x = 0, y = 0;
        CellCentre(pressCell, x, y);
        panel->handlers.onMouseDown(panel, 0, x, y);
        CellCentre(releaseCell, x, y);
        panel->handlers.onMouseUp(panel, 0, x, y);
    }
    // Release on the favourite button after it toggled itself.
    void ToggleFavourite()
    {
        Button* button = page->GetFavoriteButton();
        // Calling the handler directly skips the button's own toggle, so Down is flipped here
        // first and the handler meets the new state.
        button->Down = !button->Down;
        button->handlers.onMouseUp(button, 0, 1, 1);
    }

    BrokerPageframeUI* page = nullptr;
};

TEST_F(BrokerPageTest, LayoutHasEveryBoundNameWithItsType)
{
    page = OpenBrokerPage();
    EXPECT_EQ(page->GetLayoutFile(), "brokerpageframeui.xml");
    for (int k = 0; k < BrokerPageframeUI::kCategories; ++k)
        EXPECT_NE(page->GetCategoryButton(k), nullptr) << k;
    // These are asserted, not just expected, because the lines below dereference them.
    ASSERT_NE(page->GetGridPanel(), nullptr);
    ASSERT_NE(page->GetCellTemplate(), nullptr);
    EXPECT_FALSE(page->GetCellTemplate()->Visible);
    ASSERT_NE(page->GetGridScrollBar(), nullptr);
    ASSERT_NE(page->GetTitleLabel(), nullptr);
    ASSERT_NE(page->GetFavoriteButton(), nullptr);
    EXPECT_TRUE(page->GetFavoriteButton()->Selectable);
    // Gives null for a name the layout lacks, so a missing object shows up as a failed check
    // instead of a crash in the lookup.
    auto named = [&](const char* name) {
        const YRObject* object = page->GetProject().FindObject(name);
        return object ? object->GetControl() : nullptr;
    };
    EXPECT_NE(dynamic_cast<Button*>(named("SearchButton")), nullptr);
    for (const char* hidden : {"SellBuyLabel", "SearchPanel", "SearchEdit", "SearchListBox"}) {
        ASSERT_NE(named(hidden), nullptr) << hidden;
        EXPECT_FALSE(named(hidden)->Visible) << hidden;
    }
    // The page frame's own names are there too, and the list is the broker list.
    for (const char* base : {"BgPanel", "StockListPanel", "TopPanel", "PageButton0", "PageButton17"})
        EXPECT_NE(named(base), nullptr) << base;
    EXPECT_NE(ListOf(page), nullptr);
    // The grid reaches the bottom of the background.
    Control* bg = named("BgPanel");
    // Top plus Height of both panels must agree, so a change to one of them in the layout needs
    // the same change in the other.
    EXPECT_EQ(page->GetGridPanel()->Top + page->GetGridPanel()->Height, bg->Top + bg->Height);
    EXPECT_EQ(page->GetGridScrollBar()->Height, page->GetGridPanel()->Height);
}

TEST_F(BrokerPageTest, TheFactoryMakesThePageAndItsBranchIsReadable)
{
    CustomUI* made = PageFactory::Create("BrokerPageframeUI");
    ASSERT_NE(dynamic_cast<BrokerPageframeUI*>(made), nullptr);
    // The made page is never opened here, so the test owns it and deletes it at the end of the
    // scope.
    std::unique_ptr<UI> owned(made);
    page = OpenBrokerPage();
    EXPECT_EQ(page->GetBrokerCode(), "1020 合庫");
}

TEST_F(BrokerPageTest, EachCategoryRebuildsTheGridAndChoosesItsFirstBranch)
{
    // Of the branches chosen below only 1021 is a favourite, so the button has to go down for
    // category 1 and come up again for category 4.
    profile->FavoriteBrokers = {"1021"};
    page = OpenBrokerPage();
    struct Case {
        int category;
        std::vector<std::string> cells;
        std::string caption;
        bool favourite;
    } cases[] = {
        {0, {"1020", "1021", "9A00", "9A91", "9100", "9268", "8440"}, "1020 合庫", false},
        {1, {"1021", "9100", "8440"}, "1021 合庫-台中", true},
        {4, {"1030", "ABC"}, "1030 土銀", false},
        // No branch: an empty grid, the previous caption and favourite.
        {5, {}, "1030 土銀", false},
        {2, {"9268"}, "9268 凱基-台北", false},
    };
    // The order of the cases matters: category 5 has no branch and must keep the caption that
    // category 4 left, 1030.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        Click(page->GetCategoryButton(c.category));
        EXPECT_EQ(page->GetCategory(), c.category);
        // Exactly one category button may be down, so choosing a category also has to release the
        // one before it.
        for (int k = 0; k < BrokerPageframeUI::kCategories; ++k)
            EXPECT_EQ(page->GetCategoryButton(k)->Down, k == c.category) << k;
        EXPECT_EQ(CellCodes(), c.cells);
        EXPECT_EQ(SelectedCell(), c.cells.empty() ? -1 : 0);
        EXPECT_EQ(page->GetBrokerCode(), c.caption);
        EXPECT_EQ(page->GetFavoriteButton()->Down, c.favourite);
    }
    // Showing again runs the current category's choice again.
    PressAndRelease(0, 0);
    page->SetVisible(false);
    page->SetVisible(true);
    // The category has to outlive the hiding: a page that went back to category 0 would fail here.
    EXPECT_EQ(page->GetCategory(), 2);
    EXPECT_EQ(SelectedCell(), 0);
}

TEST_F(BrokerPageTest, TheScrollRangeCountsAPartRowAsARow)
{
    page = OpenBrokerPage();
    // Max is the rows times the cell height, less the panel height, and at least 0. Seven cells
    // take 3 rows: 3 * 50 - 100 = 50. With a panel of 200 the same rows give -50, which becomes 0.
    // Three cells fill one row exactly and must not count a second: 40 - 10 = 30.
    struct Case {
        int category;
        int cellHeight;
        int panelHeight;
        int max;
    } cases[] = {
        {0, 50, 100, 50},   // 7 cells: 3 rows
        {0, 50, 200, 0},    // never below 0
        {3, 50, 20, 80},    // 4 cells: 2 rows
        {1, 40, 10, 30},    // 3 cells: 1 row
        {5, 50, 10, 0},     // no cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // The heights are set before the click because the range is worked out when the category
        // rebuilds the grid.
        page->GetCellTemplate()->Height = c.cellHeight;
        page->GetGridPanel()->Height = c.panelHeight;
        // Stale values on purpose: the checks pass only if the rebuild writes both the range and
        // the position.
        page->GetGridScrollBar()->Max = 999;
        page->GetGridScrollBar()->Position = 7;
        Click(page->GetCategoryButton(c.category));
        EXPECT_EQ(page->GetGridScrollBar()->Max, c.max);
        EXPECT_EQ(page->GetGridScrollBar()->Position, 0);
    }
}

TEST_F(BrokerPageTest, AReleaseOnThePressedCellChoosesItAndEdgesAreStrict)
{
    page = OpenBrokerPage();
    Control* cell = page->GetCellTemplate();
    // CellAt takes coordinates relative to the panel, so the first column starts at this offset
    // and not at 0.
    const int left = cell->Left - page->GetGridPanel()->Left;
    const int w = cell->Width;
    const int h = cell->Height;
    // A point on a border belongs to neither cell: x = left + w gives -1, while one pixel further
    // gives cell 1. Column and row are also checked against the grid. Column 1 of row 2 would be
    // index 7, past the last cell 6, and a fourth column in row 0 must give -1 rather than 3, the
    // first cell of the next row.
    struct Case {
        int x;
        int y;
        int cell;
    } cases[] = {
        {left + 1, 1, 0},
        {left, 10, -1},          // on the left edge
        {left + w, 10, -1},      // between two cells
        {left + w + 1, 1, 1},
        {left + 2 * w + 1, h - 1, 2},
        {left + 10, h, -1},      // between two rows
        {left + 10, h + 1, 3},
        {left + w + 10, 2 * h + 1, -1},  // row 2 holds only cell 6
        {left + 10, 2 * h + 1, 6},
        {left + 3 * w + 1, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(page->CellAt(c.x, c.y), c.cell);
    }
    // A scrolled grid moves the rows up.
    page->GetGridScrollBar()->Max = 1000;
    // Scrolled by one cell height, y = 1 in the panel is h + 1 in the grid, which is row 1, so the
    // first column gives cell 3.
    page->GetGridScrollBar()->Position = h;
    EXPECT_EQ(page->CellAt(left + 10, 1), 3);
    page->GetGridScrollBar()->Position = 0;

    // 9A91 is cell 3 of category 0, so choosing that cell must also put the favourite button down.
    profile->FavoriteBrokers = {"9A91"};
    ListOf(page)->SelectSymbol(kListed);
    PressAndRelease(3, 3);
    EXPECT_EQ(SelectedCell(), 3);
    EXPECT_EQ(page->GetBrokerCode(), "9A91 永豐金-信義");
    EXPECT_EQ(page->GetChosenCode(), "9A91");
    EXPECT_TRUE(page->GetFavoriteButton()->Down);
    // Pressed on one cell, released on another: nothing.
    PressAndRelease(1, 2);
    EXPECT_EQ(SelectedCell(), 3);
    EXPECT_EQ(page->GetBrokerCode(), "9A91 永豐金-信義");
    // A press on no cell keeps the earlier pressed cell.
    Control* panel = page->GetGridPanel();
    int x = 0, y = 0;
    CellCentre(2, x, y);
    panel->handlers.onMouseDown(panel, 0, x, y);
    // x = left is on the strict edge, so this press hits no cell. The release still matches the
    // earlier press on cell 2.
    panel->handlers.onMouseDown(panel, 0, left, 1);
    panel->handlers.onMouseUp(panel, 0, x, y);
    EXPECT_EQ(SelectedCell(), 2);
    // Cell 2 is 9A00, which is not a favourite, so the button comes up again after 9A91.
    EXPECT_FALSE(page->GetFavoriteButton()->Down);
}

TEST_F(BrokerPageTest, TheReplyMessageFillsTheListAndTellsThePages)
{
    page = OpenBrokerPage();
    int selected = 0;
    TestScreen* observer = Open({{"BasePanel", 0, 0, 10, 10}}, "observer.xml");
    // A second open screen counts the events with id 35, which shows that the news reaches screens
    // other than the page itself.
    observer->onEvent = [&](const UIEvent& event, bool*) { selected += event.id == 35 ? 1 : 0; };
    page->ShowTopRows({{kListed, 1000}, {kEtf, -2000}});
    ASSERT_EQ(ListOf(page)->GetRows().size(), 2u);
    // Events still waiting from opening and filling the page are delivered first, so that clearing
    // the count afterwards leaves none for the first case.
    manager->Update(0.0f);
    selected = 0;
    // The failing values come first because they must find the two rows still there. The success
    // comes last, as it empties the list.
    struct Case {
        int value;
        size_t rows;  // the data service holds none: a success empties the list
        int selected;
    } cases[] = {
        {5, 2, 0},
        {401, 2, 0},
        {0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        selected = 0;
        bool handled = false;
        page->OnEvent(UIEvent(GameCenter::kMsgBrokerLatestTop10, c.value, 0, nullptr), &handled);
        // A failing reply counts as handled too, though it changes no row and sends no event.
        EXPECT_TRUE(handled);
        manager->Update(0.0f);
        EXPECT_EQ(ListOf(page)->GetRows().size(), c.rows);
        EXPECT_EQ(selected, c.selected);
        EXPECT_TRUE(BoxTexts(page).empty());
    }
    // A hidden page takes nothing.
    page->ShowTopRows({{kListed, 1000}});
    page->SetVisible(false);
    bool handled = false;
    // The value 0 would empty the list if it were taken, so the one row left proves that the
    // hidden page ignored it.
    page->OnEvent(UIEvent(GameCenter::kMsgBrokerLatestTop10, 0, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(ListOf(page)->GetRows().size(), 1u);
}

TEST_F(BrokerPageTest, FavouritesShowTheirTextOnlyWhenTheProfileChangesAndSurviveARestart)
{
    page = OpenBrokerPage();
    const std::string added = StringPreset::GetString(StringId::kFavouriteAdded);
    const std::string removed = StringPreset::GetString(StringId::kFavouriteRemoved);
    // Two missing texts would compare equal in the box checks below, so both have to exist.
    ASSERT_FALSE(added.empty());
    ASSERT_FALSE(removed.empty());
    // The page's branch is 1020 throughout. Where the list already agrees with the button's new
    // state, as in adding 1020 to a list that holds it, the profile does not change and no box
    // appears.
    struct Case {
        const char* step;
        std::vector<std::string> before;
        bool down;  // the button's state after its own toggle
        std::vector<std::string> after;
        std::vector<std::string> boxes;
    } cases[] = {
        {"add", {}, true, {"1020"}, {added}},
        {"add what is there", {"1020"}, true, {"1020"}, {}},
        {"remove", {"9A00", "1020"}, false, {"9A00"}, {removed}},
        {"remove what is not there", {"9A00"}, false, {"9A00"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        profile->FavoriteBrokers = c.before;
        // Saved as well as set, so that the file matches the starting list even in the cases where
        // the toggle changes nothing.
        profile->Save();
        // ToggleFavourite flips the button, so it starts in the opposite state: for an add it goes
        // from up to down.
        page->GetFavoriteButton()->Down = !c.down;
        ToggleFavourite();
        // A refusal leaves the button as the click made it.
        EXPECT_EQ(page->GetFavoriteButton()->Down, c.down);
        EXPECT_EQ(profile->FavoriteBrokers, c.after);
        EXPECT_EQ(BoxTexts(page), c.boxes);
        // Reads the favourites back through a restarted profile, so a change held only in memory
        // would fail.
        EXPECT_EQ(Restart().FavoriteBrokers, c.after);
        // The box is answered before the next step.
        if (auto* box = dynamic_cast<MessageBoxUI*>(page->GetMessageBoxUI()))
            box->SetVisible(false);
        // One update lets the manager take in the closed box, so its text is not found again by
        // the next case's check.
        manager->Update(0.0f);
    }
}

TEST_F(BrokerPageTest, TheSearchDialogsResultBecomesTheBranch)
{
    page = OpenBrokerPage();
    page->OpenSearch();
    BrokerSearchUI* dialog = page->GetSearchDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    // Cancel changes nothing.
    dialog->GetEdit()->SetText("9A00");
    // The typed 9A00 is a known branch, so only the cancelling can be the reason that the caption
    // stays at 1020.
    Click(dialog->GetProject().FindObject("CancelButton")->GetControl());
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(page->GetBrokerCode(), "1020 合庫");
    EXPECT_EQ(SelectedCell(), 0);

    // The caption is built from the code and the table's name even when only the code was typed:
    // 8440 becomes "8440 摩根大通". For ABC, a cut at four bytes would give the code with a blank,
    // which would not match the favourite.
    struct Case {
        const char* typed;
        std::vector<std::string> favourites;
        std::string caption;
        std::string code;
        bool favourite;
    } cases[] = {
        {"9A00 永豐金", {}, "9A00 永豐金", "9A00", false},
        {"8440", {"8440"}, "8440 摩根大通", "8440", true},
        // A code of three bytes: the code, not the blank after it.
        {"ABC", {"ABC"}, "ABC 三碼", "ABC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set before the confirm, because the favourite button takes its state when the branch is
        // chosen.
        profile->FavoriteBrokers = c.favourites;
        page->OpenSearch();
        // The page reuses one dialog, so the pointer taken before the loop stays good for each
        // case.
        EXPECT_EQ(page->GetSearchDialog(), dialog);
        dialog->GetEdit()->SetText(c.typed);
        dialog->Confirm();
        EXPECT_FALSE(dialog->IsVisible());
        EXPECT_EQ(page->GetBrokerCode(), c.caption);
        EXPECT_EQ(page->GetChosenCode(), c.code);
        // A branch from the dialog selects no cell, even for 9A00 and 8440, which are in the grid
        // of category 0.
        EXPECT_EQ(SelectedCell(), -1);
        EXPECT_EQ(page->GetFavoriteButton()->Down, c.favourite);
    }
}

} // namespace
