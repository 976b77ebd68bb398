// The broker search dialog on its layout: the table match by code prefix or
// name piece, the drop-down and its keys, confirming into the profile's
// history, the recent and favourite tabs with their rows, and favourites
// toggled from a row.
#include "Vexo/ui/keycodes.h"
#include "brokerfixture.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/stringids.h"
#include "source/lists/brokersearchui.h"
#include "source/market/stringpreset.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class BrokerSearchTest : public BrokerFixture {
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        opener = Open({LayoutObject("BasePanel", 0, 0, 1920, 1024)}, "opener.xml");
        dialog = new BrokerSearchUI;
        ASSERT_TRUE(dialog->Open(false));
        opener->GetChildren().Add(dialog);
    }

    void Type(const std::string& text) { dialog->GetEdit()->SetText(text); }
    void Key(int key) { dialog->OnEditKey(dialog->GetEdit(), key); }
    ListBox* Drop() { return dialog->GetResultList(); }
    Control* Named(const char* name) { return dialog->GetProject().FindObject(name)->GetControl(); }

    std::vector<std::string> RowCodes() const
    {
        std::vector<std::string> codes;
        for (const auto& row : dialog->GetRows())
            codes.push_back(row.code + (row.favourite ? "*" : ""));
        return codes;
    }
    // A tap on row i, on its add column or beside it.
    void TapRow(size_t i, bool addColumn)
    {
        ASSERT_LT(i, dialog->GetRows().size());
        const BrokerSearchUI::ResultRow& row = dialog->GetRows()[i];
        Control* list = dialog->GetListPanel();
        Control* add = Named("AddButton");
        const int x = addColumn ? add->Left - list->Left + add->Width / 2 : 20;
        const int y = row.top + row.height / 2;
        list->handlers.onMouseDown(list, 0, x, y);
        list->handlers.onMouseUp(list, 0, x, y);
    }

    TestScreen* opener = nullptr;
    BrokerSearchUI* dialog = nullptr;
};

TEST_F(BrokerSearchTest, LayoutHasEveryBoundNameWithItsType)
{
    EXPECT_EQ(dialog->GetLayoutFile(), "brokersearchui.xml");
    for (const char* name : {"BasePanel", "BgPanel", "BrokerListPanel", "LinePanel", "NameLabel"})
        EXPECT_NE(dialog->GetProject().FindObject(name), nullptr) << name;
    EXPECT_NE(dynamic_cast<Button*>(Named("AddButton")), nullptr);
    EXPECT_NE(dynamic_cast<Button*>(Named("OkButton")), nullptr);
    EXPECT_NE(dynamic_cast<Button*>(Named("CancelButton")), nullptr);
    EXPECT_NE(dynamic_cast<ScrollBar*>(Named("ScrollBar")), nullptr);
    EXPECT_NE(dialog->GetEdit(), nullptr);
    EXPECT_NE(Drop(), nullptr);
    EXPECT_NE(dialog->GetTabButton(0), nullptr);
    EXPECT_NE(dialog->GetTabButton(1), nullptr);
    for (const char* hidden : {"LinePanel", "AddButton", "NameLabel"})
        EXPECT_FALSE(Named(hidden)->Visible) << hidden;
    // The line template sits one row below the list's top.
    EXPECT_GT(Named("LinePanel")->Top, dialog->GetListPanel()->Top);
}

TEST_F(BrokerSearchTest, TheMatchIsACodePrefixOrANamePieceInTableOrder)
{
    struct Case {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"9", {"9A00 永豐金", "9A91 永豐金-信義", "9100 群益金鼎", "9268 凱基-台北"}},
        {"9A", {"9A00 永豐金", "9A91 永豐金-信義"}},
        {"9a", {}},                       // byte-exact
        {"9A000", {}},                    // longer than every code
        {"9A00 永豐金", {}},              // a picked item starts with a digit too
        {"永豐", {"9A00 永豐金", "9A91 永豐金-信義"}},
        {"-", {"1021 合庫-台中", "9A91 永豐金-信義", "9268 凱基-台北"}},
        {"ABC", {}},                      // a letter searches names, not codes
        {"三", {"ABC 三碼"}},
        {"   ", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BrokerSearchUI::FindMatches(c.text), c.items);
    }
}

TEST_F(BrokerSearchTest, TheDropDownFollowsTheTextAndItsKeys)
{
    dialog->ShowModal(true);
    EXPECT_FALSE(Drop()->Visible);
    Type("9");
    EXPECT_TRUE(Drop()->Visible);
    EXPECT_EQ(Drop()->Items.size(), 4u);
    EXPECT_EQ(Drop()->Height, 4 * Drop()->ItemHeight);
    EXPECT_EQ(Drop()->RowIndex, -1);
    // An empty text keeps the last list.
    Type("");
    EXPECT_TRUE(Drop()->Visible);
    EXPECT_EQ(Drop()->Items.size(), 4u);
    // Up and down clamp at the ends.
    struct Step {
        int key;
        int row;
    } steps[] = {{kKeyUp, 0}, {kKeyDown, 1}, {kKeyDown, 2},
                 {kKeyDown, 3}, {kKeyDown, 3}, {kKeyUp, 2}};
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(Drop()->RowIndex, step.row);
    }
    // Enter takes the selected row and hides the list.
    Key(kKeyReturn);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "9100 群益金鼎");
    EXPECT_FALSE(Drop()->Visible);
    EXPECT_TRUE(dialog->IsVisible());
    // Several matches and no selection: Enter only selects the first row.
    Type("永豐");
    Key(kKeyReturn);
    EXPECT_EQ(Drop()->RowIndex, 0);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "永豐");
    // One match: Enter picks it.
    Type("凱基");
    Key(kKeyReturn);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "9268 凱基-台北");
    EXPECT_FALSE(Drop()->Visible);
    // A digit text longer than every code hides the list.
    Type("9");
    Type("91000");
    EXPECT_FALSE(Drop()->Visible);
}

TEST_F(BrokerSearchTest, TheSelectedRowIsScrolledIntoView)
{
    // Ten matching branches in a list three rows tall.
    for (int i = 0; i < 10; ++i) {
        auto* broker = new BrokerPreset;
        broker->CodeNo = "7" + std::to_string(100 + i);
        broker->Name = "行" + std::to_string(i);
        ASSERT_TRUE(BrokerPreset::Table().Add(broker));
    }
    dialog->ShowModal(true);
    Type("7");
    ASSERT_EQ(Drop()->Items.size(), 10u);
    Drop()->Height = 3 * Drop()->ItemHeight;
    Drop()->Update();
    ScrollBar* bar = Drop()->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 5; ++i)
        Key(kKeyDown);
    EXPECT_EQ(Drop()->RowIndex, 4);
    EXPECT_EQ(bar->Position, 5 * Drop()->ItemHeight - Drop()->Height);
    for (int i = 0; i < 4; ++i)
        Key(kKeyUp);
    EXPECT_EQ(Drop()->RowIndex, 0);
    EXPECT_EQ(bar->Position, 0);
}

TEST_F(BrokerSearchTest, ConfirmKeepsTheNewestTenAndSavesTheProfile)
{
    profile->SearchBrokerHistory = {"1020", "9A00", "1021"};
    struct Case {
        const char* typed;
        bool closes;
        std::vector<std::string> history;
    } cases[] = {
        {"9A00 永豐金", true, {"1020", "1021", "9A00"}},
        {"XXXX", false, {"1020", "1021", "9A00"}},  // unknown: the dialog stays open
        {"   ", false, {"1020", "1021", "9A00"}},   // blanks only: no token
        {"1020", true, {"1021", "9A00", "1020"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog->ShowModal(true);
        Type(c.typed);
        dialog->Confirm();
        EXPECT_EQ(!dialog->IsVisible(), c.closes);
        EXPECT_EQ(profile->SearchBrokerHistory, c.history);
        EXPECT_EQ(Restart().SearchBrokerHistory, c.history);
        if (c.closes) {
            EXPECT_EQ(dialog->GetResult(), UI::kResultOk);
            EXPECT_EQ(dialog->GetResultText(), std::string(c.typed).substr(0, 4) + " " +
                                                   BrokerPreset::Find(std::string(c.typed).substr(0, 4))->Name);
        }
        dialog->SetVisible(false);
    }
    // Eleven distinct codes: the oldest goes.
    profile->SearchBrokerHistory = {"1020", "1021", "9A00", "9A91", "9100", "9268", "8440", "1030", "ABC", "A1"};
    dialog->ShowModal(true);
    Type("1021");
    Key(kKeyReturn);
    Key(kKeyReturn);
    EXPECT_EQ(profile->SearchBrokerHistory,
              (std::vector<std::string>{"1020", "9A00", "9A91", "9100", "9268", "8440", "1030", "ABC", "A1", "1021"}));
    // The result text is emptied by the next showing.
    dialog->ShowModal(true);
    EXPECT_EQ(dialog->GetResultText(), "");
    EXPECT_EQ(dialog->GetEdit()->GetText(), "");
}

TEST_F(BrokerSearchTest, TabsListTheNewestTenKnownBranches)
{
    std::vector<std::string> long_history(1000, "XXXX");
    for (const char* code : {"1020", "9A00", "XXXX", "1021", "9A00", "ABC"})
        long_history.push_back(code);
    struct Case {
        int tab;
        std::vector<std::string> history;
        std::vector<std::string> favourites;
        std::vector<std::string> rows;
    } cases[] = {
        {0, {"1020", "9A00", "1021"}, {"9A00"}, {"1021", "9A00*", "1020"}},
        // Unknown codes take no row; duplicates are listed as stored.
        {0, long_history, {}, {"ABC", "9A00", "1021", "9A00", "1020"}},
        {1, {}, {"1020", "XXXX", "8440"}, {"8440*", "1020*"}},
        // Only the last ten entries are looked at.
        {1, {}, {"1020", "9A00", "1021", "9A91", "9100", "9268", "8440", "1030", "ABC", "XXXX", "YYYY"},
         {"ABC*", "1030*", "8440*", "9268*", "9100*", "9A91*", "1021*", "9A00*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        profile->SearchBrokerHistory = c.history;
        profile->FavoriteBrokers = c.favourites;
        dialog->SelectTab(dialog->GetTabButton(c.tab));
        EXPECT_EQ(dialog->GetTab(), c.tab);
        EXPECT_TRUE(dialog->GetTabButton(c.tab)->Down);
        EXPECT_FALSE(dialog->GetTabButton(1 - c.tab)->Down);
        EXPECT_EQ(RowCodes(), c.rows);
        const int h = Named("LinePanel")->Top - dialog->GetListPanel()->Top;
        for (size_t i = 0; i < dialog->GetRows().size(); ++i) {
            EXPECT_EQ(dialog->GetRows()[i].top, static_cast<int>(i) * h);
            EXPECT_EQ(dialog->GetRows()[i].height, h);
        }
    }
    // The favourites tab is the first one shown, and the tab survives hiding.
    EXPECT_EQ(BrokerSearchUI().GetTab(), BrokerSearchUI::kTabFavourites);
    dialog->SelectTab(dialog->GetTabButton(0));
    dialog->ShowModal(true);
    EXPECT_EQ(dialog->GetTab(), 0);
}

// With the list scrolled, a tap takes the row drawn under the pointer: every
// row in view is tapped at whole-row and part-row scrolls.
TEST_F(BrokerSearchTest, ATapOnAScrolledListTakesTheRowDrawnUnderIt)
{
    profile->FavoriteBrokers = {"1020", "9A00", "1021", "9A91", "9100", "9268", "8440", "1030"};
    Control* list = dialog->GetListPanel();
    const int h = Named("LinePanel")->Top - list->Top;
    ASSERT_GT(h, 4);
    // Room for three and a half rows of the eight, so the list scrolls.
    list->Height = 3 * h + h / 2;
    dialog->ShowModal(true);
    dialog->SelectTab(dialog->GetTabButton(1));
    const std::vector<BrokerSearchUI::ResultRow> rows = dialog->GetRows();
    ASSERT_EQ(rows.size(), 8u);
    auto* bar = dynamic_cast<ScrollBar*>(Named("ScrollBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->Max, h);
    for (int scroll : {0, h / 2, h, 2 * h + h / 3, bar->Max}) {
        bar->Position = scroll;
        int tapped = 0;
        for (const BrokerSearchUI::ResultRow& row : rows) {
            const int y = row.top - scroll + row.height / 2;
            if (y <= 0 || y >= list->Height)
                continue;
            SCOPED_TRACE(testing::Message() << "scroll " << scroll << ", row " << row.code);
            Type("");
            list->handlers.onMouseDown(list, 0, 20, y);
            list->handlers.onMouseUp(list, 0, 20, y);
            EXPECT_EQ(dialog->GetEdit()->GetText(), row.code + " " + row.name);
            ++tapped;
        }
        EXPECT_GE(tapped, 3) << scroll;
    }
}

TEST_F(BrokerSearchTest, ARowTapFillsTheEditAndItsAddColumnTogglesTheFavourite)
{
    const std::string added = StringPreset::GetString(StringId::kFavouriteAdded);
    const std::string removed = StringPreset::GetString(StringId::kFavouriteRemoved);
    profile->SearchBrokerHistory = {"1020", "9A00"};
    profile->FavoriteBrokers = {"9A00"};
    dialog->ShowModal(true);
    dialog->SelectTab(dialog->GetTabButton(0));
    ASSERT_EQ(RowCodes(), (std::vector<std::string>{"9A00*", "1020"}));

    TapRow(1, false);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "1020 合庫");
    EXPECT_EQ(dialog->GetEdit()->GetCaret(), static_cast<int>(std::string("1020 合庫").size()));

    struct Case {
        size_t row;
        std::vector<std::string> favourites;
        std::vector<std::string> rows;
        std::string box;
    } cases[] = {
        {1, {"9A00", "1020"}, {"9A00*", "1020*"}, added},
        {0, {"1020"}, {"9A00", "1020*"}, removed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TapRow(c.row, true);
        EXPECT_EQ(profile->FavoriteBrokers, c.favourites);
        EXPECT_EQ(Restart().FavoriteBrokers, c.favourites);
        EXPECT_EQ(RowCodes(), c.rows);
        const std::vector<std::string> boxes = BoxTexts(dialog);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), c.box);
        if (auto* box = dynamic_cast<MessageBoxUI*>(dialog->GetMessageBoxUI()))
            box->SetVisible(false);
        manager->Update(0.0f);
    }
    // Pressed on one row, released on another: nothing.
    Control* list = dialog->GetListPanel();
    const auto& rows = dialog->GetRows();
    Type("");
    list->handlers.onMouseDown(list, 0, 20, rows[0].top + 2);
    list->handlers.onMouseUp(list, 0, 20, rows[1].top + 2);
    EXPECT_EQ(dialog->GetEdit()->GetText(), "");
}

// A list shown anew starts at its top, whichever list was scrolled before
// it: the other tab's, the same tab chosen again, the dialog shown again.
// A tap on the top row then takes that list's first branch.
TEST_F(BrokerSearchTest, EachListShownAnewStartsAtItsTop)
{
    const std::vector<std::string> eight = {"1020", "9A00", "1021", "9A91", "9100", "9268", "8440", "1030"};
    profile->FavoriteBrokers = eight;
    profile->SearchBrokerHistory = eight;
    Control* list = dialog->GetListPanel();
    const int h = Named("LinePanel")->Top - list->Top;
    ASSERT_GT(h, 4);
    // Room for three and a half rows of the eight, so each list scrolls.
    list->Height = 3 * h + h / 2;
    dialog->ShowModal(true);
    auto* bar = dynamic_cast<ScrollBar*>(Named("ScrollBar"));
    ASSERT_NE(bar, nullptr);
    const struct {
        const char* name;
        std::function<void()> act;
        int tab;
    } cases[] = {
        {"the recent tab", [this] { dialog->SelectTab(dialog->GetTabButton(0)); }, 0},
        {"the favourites tab", [this] { dialog->SelectTab(dialog->GetTabButton(1)); }, 1},
        {"the same tab again", [this] { dialog->SelectTab(dialog->GetTabButton(1)); }, 1},
        {"the dialog shown again",
         [this] {
             dialog->SetVisible(false);
             dialog->ShowModal(true);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(bar->Max, h);
        bar->Position = bar->Max;
        c.act();
        EXPECT_EQ(dialog->GetTab(), c.tab);
        EXPECT_EQ(bar->Position, 0);
        ASSERT_FALSE(dialog->GetRows().empty());
        const BrokerSearchUI::ResultRow first = dialog->GetRows().front();
        Type("");
        list->handlers.onMouseDown(list, 0, 20, first.height / 2);
        list->handlers.onMouseUp(list, 0, 20, first.height / 2);
        EXPECT_EQ(dialog->GetEdit()->GetText(), first.code + " " + first.name);
    }
}

} // namespace
