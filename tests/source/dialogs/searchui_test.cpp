// The stock search on its layout (media/searchui.xml): the table match, the
// drop-down and its keys, confirming into the history of the user profile,
// the history rows and their add area, and the main frame opening the
// chosen stock once the dialogs are registered.
#include "Vexo/ui/keycodes.h"
#include "watchlistfixture.h"

#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/addstockbatchui.h"
#include "source/dialogs/addstockui.h"
#include "source/dialogs/dialogpages.h"
#include "source/dialogs/searchui.h"
#include "source/frame/pagefactory.h"
#include "source/market/stockmatch.h"

#include <algorithm>
#include <string>

namespace {

class SearchTest : public WatchListFixture {
protected:
    void SetUp() override
    {
        WatchListFixture::SetUp();
        opener = Open({LayoutObject("BasePanel", 0, 0, 1920, 1024)}, "opener.xml");
        dialog = new SearchUI;
        ASSERT_TRUE(dialog->Open(false));
        opener->GetChildren().Add(dialog);
    }

    void Type(const std::string& text) { dialog->GetEdit()->SetText(text); }
    void Key(int key) { dialog->OnEditKeyDown(dialog->GetEdit(), key); }
    ListBox* Drop() { return dialog->GetSuggestions(); }

    void ClickHistory(size_t i, bool addArea)
    {
        ASSERT_LT(i, dialog->GetHistoryRows().size());
        const SearchUI::HistoryRow& row = dialog->GetHistoryRows()[i];
        Control* list = Named(dialog, "StockListPanel");
        Control* add = Named(dialog, "AddPanel");
        const int x = addArea ? add->Left - list->Left + add->Width / 2 : 20;
        const int y = row.y + row.height / 2;
        dialog->OnHistoryMouseDown(list, 0, x, y);
        dialog->OnHistoryMouseUp(list, 0, x, y);
    }

    std::vector<std::string> HistoryCodes() const
    {
        std::vector<std::string> codes;
        for (const SearchUI::HistoryRow& row : dialog->GetHistoryRows())
            codes.push_back(row.code);
        return codes;
    }

    TestScreen* opener = nullptr;
    SearchUI* dialog = nullptr;
};

TEST_F(SearchTest, TheMatchIsACodePrefixOrANameFragmentOfTradableStocksInIdOrder)
{
    AddStock(20, "2399", "權證甲", 100);  // outside the tradable markets
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    } cases[] = {
        {"23", {"2330 晶元電", "2317 鴻精密", "2303 聯華電"}},
        {"2330", {"2330 晶元電"}},
        {"23300", {}},
        {"聯", {"2303 聯華電", "2454 聯發電"}},
        {"華電", {"2303 聯華電"}},
        {"5", {}},                  // a digit never matches a name ("元台五十" has none anyway)
        {"元台五十", {"0050 元台五十"}},
        {"權證", {}},
        {"", {}},
        {"晶元電晶元電晶元電", {}}, // longer than every name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StockMatch::Find(c.text), c.rows);
    }
    EXPECT_TRUE(StockMatch::IsCodePrefix("0"));
    EXPECT_FALSE(StockMatch::IsCodePrefix("a1"));
    EXPECT_FALSE(StockMatch::IsCodePrefix(""));
}

TEST_F(SearchTest, TheDropDownFollowsTheTextAndItsKeys)
{
    dialog->ShowModal(true);
    EXPECT_FALSE(Drop()->Visible);
    Type("23");
    EXPECT_TRUE(Drop()->Visible);
    EXPECT_EQ(Drop()->Items, (std::vector<std::string>{"2330 晶元電", "2317 鴻精密", "2303 聯華電"}));
    EXPECT_EQ(Drop()->Height, 3 * Drop()->ItemHeight);
    EXPECT_EQ(Drop()->RowIndex, -1);
    // Deleting the text leaves the drop-down as it was.
    Type("");
    EXPECT_TRUE(Drop()->Visible);
    EXPECT_EQ(Drop()->Items.size(), 3u);
    Type("23");
    Key(kKeyUp);
    EXPECT_EQ(Drop()->RowIndex, 0);
    for (int i = 0; i < 5; ++i)
        Key(kKeyDown);
    EXPECT_EQ(Drop()->RowIndex, 2);
    // Return takes the selected row into the edit and hides the list.
    Key(kKeyReturn);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "2303 聯華電");
    EXPECT_FALSE(Drop()->Visible);
    EXPECT_TRUE(dialog->IsVisible());
    // Several matches and no selection: the first Return only selects.
    Type("聯");
    EXPECT_TRUE(Drop()->Visible);
    Key(kKeyReturn);
    EXPECT_EQ(Drop()->RowIndex, 0);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "聯");
    // One match and no selection: Return takes it.
    Type("華電");
    Key(kKeyReturn);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "2303 聯華電");
    // No match hides the list; the clear button empties everything.
    Type("zz");
    EXPECT_FALSE(Drop()->Visible);
    Type("23");
    Named(dialog, "DeletePanel")->handlers.onMouseDown(Named(dialog, "DeletePanel"), 0, 1, 1);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "");
    EXPECT_FALSE(Drop()->Visible);
    EXPECT_TRUE(Drop()->Items.empty());
}

TEST_F(SearchTest, ATextThatNamesNoStockSaysSoInTheDropDownsPlace)
{
    dialog->ShowModal(true);
    Control* note = Named(dialog, "NotFoundLabel");
    Control* notePanel = Named(dialog, "NotFoundPanel");
    ASSERT_NE(note, nullptr);
    ASSERT_NE(notePanel, nullptr);
    EXPECT_FALSE(note->Visible);
    EXPECT_FALSE(dynamic_cast<Label*>(note)->Caption.empty());
    const struct {
        const char* before;  // typed first
        const char* text;    // then this
        bool note;
        bool drop;
    } cases[] = {
        {"", "9999", true, false},          // an unknown code
        {"", "zz", true, false},            // a name fragment of no stock
        {"", "23", false, true},            // matches: the drop-down answers
        {"9999", "23", false, true},        // a match after a miss
        {"9999", "", false, false},         // the text deleted
        {"", "2303 聯華電", false, false},  // a picked entry names its stock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.text);
        dialog->ClearSearch();
        EXPECT_FALSE(note->Visible);
        Type(c.before);
        Type(c.text);
        EXPECT_EQ(note->Visible, c.note);
        EXPECT_EQ(notePanel->Visible, c.note);
        EXPECT_EQ(dialog->IsNotFoundShown(), c.note);
        EXPECT_EQ(Drop()->Visible, c.drop);
    }
    // OK on an unknown code keeps the dialog open and says so; the clear
    // button takes the note away.
    Type("9999");
    Named(dialog, "OkButton")->handlers.onClick(Named(dialog, "OkButton"));
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(note->Visible);
    Named(dialog, "DeletePanel")->handlers.onMouseDown(Named(dialog, "DeletePanel"), 0, 1, 1);
    EXPECT_FALSE(note->Visible);
    // The note sits where the drop-down would, inside the board.
    Control* board = Named(dialog, "BoardPanel");
    EXPECT_EQ(notePanel->Top, Drop()->Top);
    EXPECT_GE(note->Left, board->Left);
    EXPECT_LE(note->Left + note->Width, board->Left + board->Width);
}

TEST_F(SearchTest, ALongListIsCappedAndKeepsTheSelectedRowInView)
{
    for (int i = 0; i < 40; ++i)
        AddStock(100 + i, "8" + std::to_string(100 + i), "測試" + std::to_string(i), 2);
    dialog->ShowModal(true);
    Type("8");
    ASSERT_EQ(Drop()->Items.size(), 40u);
    EXPECT_EQ(Drop()->Height, Named(dialog, "StockListPanel")->Height);
    ScrollBar* bar = Drop()->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 39; ++i)
        Key(kKeyDown);
    EXPECT_EQ(Drop()->RowIndex, 38);
    EXPECT_EQ(bar->Position, 39 * Drop()->ItemHeight - Drop()->Height);
    for (int i = 0; i < 38; ++i)
        Key(kKeyUp);
    EXPECT_EQ(bar->Position, 0);
}

// The view moves only when the chosen row would leave it: stepping back up
// from the end keeps the rows already in view where they stand, and at each
// step the chosen row is wholly visible.
TEST_F(SearchTest, TheDropDownScrollsOnlyWhenTheChosenRowWouldLeaveTheView)
{
    for (int i = 0; i < 40; ++i)
        AddStock(100 + i, "8" + std::to_string(100 + i), "測試" + std::to_string(i), 2);
    dialog->ShowModal(true);
    Type("8");
    ASSERT_EQ(Drop()->Items.size(), 40u);
    ScrollBar* bar = Drop()->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    const int rowHeight = Drop()->ItemHeight;
    const int height = Drop()->Height;
    ASSERT_GT(rowHeight, 0);
    ASSERT_GT(height, 2 * rowHeight) << "the test needs several rows in view";
    for (int i = 0; i < 39; ++i)
        Key(kKeyDown);
    ASSERT_EQ(Drop()->RowIndex, 38);
    int expected = bar->Position;
    for (int step = 0; step < 38; ++step) {
        Key(kKeyUp);
        const int row = Drop()->RowIndex;
        ASSERT_EQ(row, 37 - step);
        const int top = row * rowHeight;
        // Above the view: its top edge becomes the view's top; otherwise nothing moves.
        expected = std::min(expected, top);
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(bar->Position, expected);
        EXPECT_GE(top, bar->Position);
        EXPECT_LE(top + rowHeight, bar->Position + height);
    }
    // And down again from the top: the view stays until the row passes its bottom.
    expected = bar->Position;
    for (int step = 0; step < 38; ++step) {
        Key(kKeyDown);
        const int row = Drop()->RowIndex;
        const int bottom = (row + 1) * rowHeight;
        expected = std::max(expected, bottom - height);
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(bar->Position, expected);
    }
}

TEST_F(SearchTest, ConfirmingAKnownCodeRecordsItAndClosesWithResultOne)
{
    struct Case {
        const char* text;
        bool closes;
    } cases[] = {
        {"", false}, {"   ", false}, {"晶元電", false}, {"9999", false}, {"2330", true},
        {"  2317   鴻精密", true}, {"2330 anything", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialog->ShowModal(true);
        Type(c.text);
        Drop()->Hide();
        Key(kKeyReturn);
        EXPECT_EQ(dialog->IsVisible(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(dialog->GetResult(), UI::kResultOk);
        } else {
            EXPECT_EQ(dialog->GetChosenCode(), "");
            dialog->OnCancelButton(nullptr);
            EXPECT_EQ(dialog->GetResult(), UI::kResultCancel);
        }
    }
    EXPECT_EQ(dialog->GetChosenCode(), "2330");
    EXPECT_EQ(profile->SearchHistory, (std::vector<std::string>{"2317", "2330"}));
    // Saved: a fresh profile reads the same history.
    UserProfile reread(folder.Path());
    ASSERT_TRUE(reread.Load(folder / "user_profile.xml"));
    EXPECT_EQ(reread.SearchHistory, profile->SearchHistory);
}

TEST_F(SearchTest, TheHistoryKeepsTenCodesNewestLastAndShowsKnownOnesNewestFirst)
{
    std::vector<std::string> codes;
    for (int i = 0; i < 11; ++i) {
        codes.push_back("5" + std::to_string(100 + i));
        AddStock(200 + i, codes.back(), "歷史" + std::to_string(i), 1);
    }
    for (const std::string& code : codes) {
        dialog->ShowModal(true);
        Type(code);
        Drop()->Hide();
        Key(kKeyReturn);
        ASSERT_FALSE(dialog->IsVisible());
    }
    // The eleventh pushed out the first; searching one again moves it last.
    EXPECT_EQ(profile->SearchHistory, std::vector<std::string>(codes.begin() + 1, codes.end()));
    dialog->ShowModal(true);
    Type(codes[3]);
    Drop()->Hide();
    Key(kKeyReturn);
    ASSERT_EQ(profile->SearchHistory.size(), 10u);
    EXPECT_EQ(profile->SearchHistory.back(), codes[3]);
    EXPECT_EQ(std::count(profile->SearchHistory.begin(), profile->SearchHistory.end(), codes[3]), 1);

    // Unknown, empty and very long entries are skipped, not shown.
    profile->SearchHistory = {"2330", "", std::string(500, '9'), "nope", "2317"};
    dialog->ShowModal(true);
    EXPECT_EQ(HistoryCodes(), (std::vector<std::string>{"2317", "2330"}));
    Control* list = Named(dialog, "StockListPanel");
    const int height = Named(dialog, "LinePanel")->Top - list->Top;
    EXPECT_EQ(dialog->GetHistoryRows()[1].y, height);
    EXPECT_EQ(dynamic_cast<ScrollBar*>(Named(dialog, "ScrollBar"))->Max, 0);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "");
}

TEST_F(SearchTest, AHistoryRowFillsTheEditOrOpensTheAddDialogOverTheSearch)
{
    profile->SearchHistory = {"2330"};
    dialog->ShowModal(true);
    ClickHistory(0, false);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "2330 晶元電");
    EXPECT_FALSE(Drop()->Visible);
    EXPECT_EQ(dialog->GetAddStockDialog(), nullptr);
    ClickHistory(0, true);
    AddStockUI* add = dialog->GetAddStockDialog();
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->IsVisible());
    EXPECT_TRUE(add->IsModal());
    EXPECT_EQ(add->GetStock(), "2330");
    EXPECT_TRUE(dialog->IsVisible());
    add->OnCancelButton(nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    // A double click confirms what the first click put into the edit.
    Named(dialog, "StockListPanel")->handlers.onDoubleClick(Named(dialog, "StockListPanel"), 0, 20, 20);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetChosenCode(), "2330");
}

// A scrolled history takes the row drawn under the pointer: each visible
// row, clicked where it stands after the scroll, fills the edit with its
// own stock.
TEST_F(SearchTest, AClickOnAScrolledHistoryTakesTheRowUnderThePointer)
{
    std::vector<std::string> names;
    profile->SearchHistory.clear();
    for (int i = 0; i < 10; ++i) {
        const std::string code = "6" + std::to_string(100 + i);
        names.push_back("捲動" + std::to_string(i));
        AddStock(300 + i, code, names.back(), 1);
        profile->SearchHistory.push_back(code);
    }
    dialog->ShowModal(true);
    ASSERT_EQ(dialog->GetHistoryRows().size(), 10u);
    Control* list = Named(dialog, "StockListPanel");
    auto* bar = dynamic_cast<ScrollBar*>(Named(dialog, "ScrollBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->Max, dialog->GetHistoryRows()[0].height / 2) << "ten rows overflow the list by half a row";
    for (const int position : {bar->Max / 3, bar->Max - 1, bar->Max}) {
        bar->Position = position;
        int clicked = 0;
        for (const SearchUI::HistoryRow& row : dialog->GetHistoryRows()) {
            const int y = row.y - position + row.height / 2;
            if (y <= 0 || y >= list->Height)
                continue;
            SCOPED_TRACE("scrolled by " + std::to_string(position) + ", row " + row.code);
            dialog->GetEdit()->SetText("");
            dialog->OnHistoryMouseDown(list, 0, 20, y);
            dialog->OnHistoryMouseUp(list, 0, 20, y);
            EXPECT_EQ(dialog->GetEdit()->GetText(), row.code + " " + row.name);
            ++clicked;
        }
        EXPECT_GT(clicked, 0) << position;
    }
}

TEST_F(SearchTest, APressOnTheBasePanelCancels)
{
    profile->SearchHistory = {"2330"};
    dialog->ShowModal(true);
    Control* base = Named(dialog, "BasePanel");
    ASSERT_TRUE(base->handlers.onMouseDown);
    base->handlers.onMouseDown(base, 0, 5, 5);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetResult(), UI::kResultCancel);
    EXPECT_EQ(profile->SearchHistory, std::vector<std::string>{"2330"});
    // The dialog covers the window from its base panel.
    EXPECT_EQ(dialog->GetClientSize().x, kWidth);
}

TEST_F(SearchTest, TheMainFrameOpensTheChosenStockThroughTheRegisteredDialog)
{
    RegisterDialogPages();
    MainFrameUI* frame = OpenFrame(true);
    frame->ShowFirstMenuPage();
    Click(Named(frame, "SearchButton"));
    auto* search = dynamic_cast<SearchUI*>(frame->GetSearchDialog());
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsModal());
    search->GetEdit()->SetText("2317");
    search->GetSuggestions()->Hide();
    search->Confirm();
    EXPECT_FALSE(search->IsVisible());
    MainFrameUI::PageEntry* entry = frame->FindPage("CustomStockFrameUI");
    ASSERT_NE(entry, nullptr);
    PlaceholderPageUI* page = Placeholder(entry->page);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCalls(), std::vector<std::string>{"ShowStock 2317"});
    for (const char* name : {"SearchUI", "AddStockUI", "AddStockBatchUI"})
        PageFactory::Register(name, nullptr);
}

TEST_F(SearchTest, ThePageFrameOpensTheRegisteredGroupDialogs)
{
    RegisterDialogPages();
    AddGroup("A", "Alpha", 0, {kListed});
    auto* frame = new ViewPageframeUI;
    ASSERT_TRUE(frame->Open(true));
    frame->SetVisible(true);
    manager->Update(0.0f);
    frame->SelectStock(kListed);
    Click(frame->GetPlusButton());
    AddStockUI* add = nullptr;
    AddStockBatchUI* batch = nullptr;
    for (UI* child : frame->GetChildren().Snapshot()) {
        add = add ? add : dynamic_cast<AddStockUI*>(child);
        batch = batch ? batch : dynamic_cast<AddStockBatchUI*>(child);
    }
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->IsVisible());
    EXPECT_TRUE(add->IsModal());
    EXPECT_EQ(add->GetStock(), kListed);
    ASSERT_EQ(add->GetRows().size(), 1u);
    EXPECT_TRUE(add->GetRows()[0]->checked);
    add->OnCancelButton(nullptr);
    Click(Named(frame, "AddButton"));
    for (UI* child : frame->GetChildren().Snapshot())
        batch = batch ? batch : dynamic_cast<AddStockBatchUI*>(child);
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(batch->IsVisible());
    EXPECT_EQ(batch->GetGroupRows().size(), 1u);
    for (const char* name : {"SearchUI", "AddStockUI", "AddStockBatchUI"})
        PageFactory::Register(name, nullptr);
}

TEST_F(SearchTest, APressOnTheDropDownTakesThatRow)
{
    dialog->ShowModal(true);
    Type("23");
    ListBox* list = Drop();
    list->Update();
    list->OnMouseDown(0, 10, list->ItemHeight + list->ItemHeight / 2);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "2317 鴻精密");
    EXPECT_FALSE(list->Visible);
    // Below the rows: nothing is selected and several rows only select the first.
    Type("23");
    list->RowIndex = -1;
    list->handlers.onMouseDown(list, 0, 10, 5);
    EXPECT_EQ(list->RowIndex, 0);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "23");
}

} // namespace
