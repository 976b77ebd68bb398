// The add-to-groups dialog on its layout (media/addstockui.xml): marks built
// from the member's groups, what OK sends, the full group that keeps its
// stock, clicks against scrolls, and the save's answer.
#include "source/frame/appevents.h"
#include "watchlistfixture.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/addstockui.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"

namespace {

// Exercises the dialog that puts one stock into groups by ticking rows. SetUp opens it under an
// opener screen; a test seeds groups, calls Show, clicks rows through ClickRow, and compares Marks
// and the payload in Sent. The marks are built on showing, so groups have to be added before Show
// and a new showing starts from the member's groups again. Pressing OK only sends: the member's
// groups change once the fixture's Complete answers with 0, and the dialog closes once the box
// that follows is answered.
class AddStockTest : public WatchListFixture {
protected:
    void SetUp() override
    {
        WatchListFixture::SetUp();
        opener = Open({LayoutObject("BasePanel", 0, 0, 1920, 1024)}, "opener.xml");
        dialog = new AddStockUI;
        ASSERT_TRUE(dialog->Open(false));
        opener->GetChildren().Add(dialog);
    }

    void Show(const std::string& code)
    {
        // SetStock ignores a code it does not know and keeps the one before, so Show("") leaves
        // the dialog without a stock only if none was set earlier.
        dialog->SetStock(code);
        dialog->ShowModal(true);
    }

    // A press and release in the middle of row i, dy pixels apart.
    void ClickRow(size_t i, int dy = 0)
    {
        // A failure here leaves only this helper; the calling test goes on, with no click made.
        ASSERT_LT(i, dialog->GetRows().size());
        const AddStockUI::GroupRow& row = *dialog->GetRows()[i];
        Control* list = Named(dialog, "ItemListPanel");
        const int x = row.width / 2;
        // Turns the row's place in the content into list coordinates by taking off the scroll, so
        // rows of a scrolled list can be clicked too.
        const int y = row.y + row.height / 2 - dialog->GetDragScroller()->GetBar()->Position;
        dialog->OnListMouseDown(list, 0, x, y);
        dialog->OnListMouseMove(list, x, y + dy);
        dialog->OnListMouseUp(list, 0, x, y + dy);
    }

    std::vector<bool> Marks() const
    {
        std::vector<bool> marks;
        // Reads the rows' state, one entry per group in row order; what is painted is checked
        // separately through the template's button.
        for (const auto& row : dialog->GetRows())
            marks.push_back(row->checked);
        return marks;
    }

    TestScreen* opener = nullptr;
    AddStockUI* dialog = nullptr;
};

TEST_F(AddStockTest, OnlyAKnownCodeTakesTheDialogAndItsTitle)
{
    Label* title = dynamic_cast<Label*>(Named(dialog, "TitleLabel"));
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->Visible);
    dialog->SetStock("9999");
    EXPECT_EQ(dialog->GetStock(), "");
    dialog->SetStock(kListed);
    EXPECT_EQ(dialog->GetStock(), kListed);
    EXPECT_EQ(title->Caption, StringPreset::GetString(StringId::kAddStockTitle, "2330(晶元電)"));
    EXPECT_TRUE(title->Visible);
    // The near misses show that a code has to match in full: one digit too many or a trailing
    // space is refused, and the earlier stock and title stay.
    for (const char* unknown : {"9999", "", "23300", "2330 "}) {
        dialog->SetStock(unknown);
        EXPECT_EQ(dialog->GetStock(), kListed) << unknown;
        EXPECT_EQ(title->Caption, StringPreset::GetString(StringId::kAddStockTitle, "2330(晶元電)"));
    }
}

TEST_F(AddStockTest, OkSendsEveryGroupWithTheStockInTheCheckedOnesOnly)
{
    // Alpha holds 2330 twice, so the cases can tell removing one entry from removing them all.
    AddGroup("A", "Alpha", 0, {"2317", "2330", "0050", "2330"});
    AddGroup("B", "Beta", 1, {"0050", "2317"});
    // Ticking Beta puts 2330 in front and moves its two stocks on by one. Unticking Alpha takes
    // out the entry at 1 only, so 2317, 0050 and the second 2330 are numbered 0, 1 and 2. Ticking
    // it again restores the first entry at place 1, not in front as a newly added stock would be.
    struct Case {
        const char* what;
        std::vector<size_t> clicks;
        std::vector<bool> marks;
        std::vector<SentGroup> sent;
    } cases[] = {
        {"unchanged", {}, {true, false},
         {{"A", "Alpha", "0", {"2317:0", "2330:1", "0050:2", "2330:3"}}, {"B", "Beta", "1", {"0050:0", "2317:1"}}}},
        {"B checked: the stock goes first", {1}, {true, true},
         {{"A", "Alpha", "0", {"2317:0", "2330:1", "0050:2", "2330:3"}},
          {"B", "Beta", "1", {"2330:0", "0050:1", "2317:2"}}}},
        {"A unchecked: its first entry goes", {0}, {false, false},
         {{"A", "Alpha", "0", {"2317:0", "0050:1", "2330:2"}}, {"B", "Beta", "1", {"0050:0", "2317:1"}}}},
        {"toggled twice", {0, 0}, {true, false},
         {{"A", "Alpha", "0", {"2317:0", "2330:1", "0050:2", "2330:3"}}, {"B", "Beta", "1", {"0050:0", "2317:1"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, since the check below counts on exactly one save having been
        // sent.
        center.sent.clear();
        Show(kListed);
        for (size_t i : c.clicks)
            ClickRow(i);
        EXPECT_EQ(Marks(), c.marks);
        Click(Named(dialog, "OkButton"));
        ASSERT_EQ(center.sent.size(), 1u);
        EXPECT_EQ(Sent(), c.sent);
        // The member's own list is untouched until the service answers.
        EXPECT_EQ(GameCenter::StockGroups().Get(0)->GetSymbols(),
                  (std::vector<std::string>{"2317", "2330", "0050", "2330"}));
        EXPECT_TRUE(dialog->IsVisible());
        // Cancelling drops the case's clicks, so the next Show starts from the untouched groups.
        Click(Named(dialog, "CancelButton"));
        EXPECT_EQ(dialog->GetResult(), UI::kResultCancel);
    }
}

// A row shows the tick only when its group holds the stock: the row
// template's mark follows each painted row, the last one painted here.
TEST_F(AddStockTest, OnlyTheGroupsHoldingTheStockShowTheTick)
{
    Button* mark = dynamic_cast<Button*>(Named(dialog, "CheckBox"));
    ASSERT_NE(mark, nullptr);
    // Read before anything is painted, because painting a row without the stock leaves this
    // caption empty.
    const std::string tick = mark->Caption;
    ASSERT_FALSE(tick.empty());
    const struct {
        const char* what;
        std::vector<std::string> lastGroup;
        bool ticked;
    } cases[] = {
        {"in the first group only", {"2317"}, false},
        {"in the last group too", {"2330"}, true},
    };
    // The last group decides what the template shows afterwards. In the first case a tick painted
    // for Alpha has to be cleared again, and in the second the tick has to come back after the
    // empty Beta row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameCenter::StockGroups().Clear();
        AddGroup("A", "Alpha", 0, {"2330"});
        AddGroup("B", "Beta", 1, {"0050"});
        AddGroup("C", "Gamma", 2, c.lastGroup);
        Show(kListed);
        ASSERT_EQ(Marks(), (std::vector<bool>{true, false, c.ticked}));
        dialog->OnListPaint(Named(dialog, "ItemListPanel"));
        EXPECT_EQ(mark->Down, c.ticked);
        EXPECT_EQ(mark->Caption, c.ticked ? tick : std::string());
        Click(Named(dialog, "CancelButton"));
    }
}

TEST_F(AddStockTest, NothingIsSentWithoutGroupsOrWithoutAStock)
{
    // The dialog is new and has no stock, so it stays without one; OK then answers with a box
    // instead of sending.
    Show("");
    Click(Named(dialog, "OkButton"));
    ASSERT_NE(LastBox(dialog), nullptr);
    EXPECT_EQ(LastBox(dialog)->tag, "error_msg");
    EXPECT_EQ(LastBox(dialog)->text, StringPreset::GetString(StringId::kNoStockChosen));
    EXPECT_TRUE(center.sent.empty());
    // A member without groups: the list is empty and OK sends nothing.
    dialog->SetStock(kListed);
    Click(Named(dialog, "OkButton"));
    EXPECT_TRUE(center.sent.empty());
    EXPECT_TRUE(dialog->IsVisible());
}

TEST_F(AddStockTest, AFullGroupKeepsItsRealMarkAndIsSavedUnchanged)
{
    std::vector<std::string> full;
    // 49 fillers, F0 to F48, and the stock put in at index 3 make 50. The second list swaps the
    // stock for F49 and so holds 50 as well: both groups are at the limit, one with the stock and
    // one without.
    for (int i = 0; i < AddStockUI::kMaxStocks - 1; ++i)
        full.push_back("F" + std::to_string(i));
    full.insert(full.begin() + 3, kListed);
    std::vector<std::string> fullWithout = full;
    fullWithout.erase(fullWithout.begin() + 3);
    fullWithout.push_back("F49");
    AddGroup("F1", "Holds", 0, full);
    AddGroup("F2", "Lacks", 1, fullWithout);
    Show(kListed);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false}));
    // A click on either full group is refused with the limit's message. That includes the one
    // holding the stock, which therefore cannot be unticked either.
    for (size_t row : {0u, 1u}) {
        ClickRow(row);
        ASSERT_NE(LastBox(dialog), nullptr);
        EXPECT_EQ(LastBox(dialog)->tag, "err_msg");
        EXPECT_EQ(LastBox(dialog)->text, StringPreset::GetString(StringId::kGroupFull, 50));
    }
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false}));
    Click(Named(dialog, "OkButton"));
    std::vector<SentGroup> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[0].stocks.size(), 50u);
    EXPECT_EQ(sent[0].stocks[3], "2330:3") << "the stock the user never unticked stays";
    ASSERT_EQ(sent[1].stocks.size(), 50u);
    // F0 is still first, so nothing was put in front of the full group that lacks the stock.
    EXPECT_EQ(sent[1].stocks[0], "F0:0");
}

TEST_F(AddStockTest, AReleaseAfterAScrollTogglesNothing)
{
    for (int i = 0; i < 12; ++i)
        AddGroup("G" + std::to_string(i), "Group " + std::to_string(i), i, {});
    Show(kListed);
    const int threshold = RTContext::DragThresholdY();
    // Released beyond the threshold, the gesture counts as a scroll and the mark stays. It may
    // also have moved the list, which ClickRow allows for on the next call.
    ClickRow(1, threshold + 5);
    EXPECT_FALSE(dialog->GetRows()[1]->checked);
    // One pixel short of the threshold is still a click. For a threshold of 0 or 1 the distance is
    // 0, never negative.
    ClickRow(1, threshold > 1 ? threshold - 1 : 0);
    EXPECT_TRUE(dialog->GetRows()[1]->checked);
    // Rows are stacked from 0 and the bar's range is what does not fit.
    const auto& rows = dialog->GetRows();
    Control* list = Named(dialog, "ItemListPanel");
    Control* panel = Named(dialog, "GroupPanel");
    // A row reaches from the list's top to the bottom of the template panel, so the gap above the
    // panel belongs to it. With the list's Top at 100 and a panel of Height 56 at Top 104, a row
    // is 104 + 56 - 100 = 60 high.
    const int height = panel->Top + panel->Height - list->Top;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->y, int(i) * height);
        EXPECT_EQ(rows[i]->height, height);
    }
    auto* bar = dynamic_cast<ScrollBar*>(Named(dialog, "ScrollBar"));
    EXPECT_EQ(bar->Max, 12 * height - list->Height);
    // Hits are strict: a row's top edge and the list's left edge miss.
    EXPECT_EQ(dialog->RowAt(0, rows[0]->height / 2), nullptr);
    // This pixel is the bottom edge of row 0 and the top edge of row 1, and belongs to neither;
    // one pixel further down hits row 1.
    EXPECT_EQ(dialog->RowAt(10, rows[1]->y - bar->Position), nullptr);
    EXPECT_EQ(dialog->RowAt(10, rows[1]->y - bar->Position + 1), rows[1].get());
}

TEST_F(AddStockTest, ASuccessfulSaveIsAnnouncedConfirmedAndClosesWithResultOne)
{
    // A second window learns of the change as well.
    CustomUIManager other;
    other.SetScreenSize(800, 600);
    std::vector<int> seen;
    // The recorder has to be created while the second manager is the current one, so that it
    // belongs to that window; the fixture's manager is made current again before the dialog is
    // used.
    UIManager::SetCurrent(&other);
    auto* recorder = new TestScreen(Layout("recorder.xml", {LayoutObject("BasePanel", 0, 0, 10, 10)}));
    ASSERT_TRUE(recorder->Open(true));
    recorder->SetVisible(true);
    recorder->onEvent = [&seen](const UIEvent& event, bool*) { seen.push_back(event.id); };
    UIManager::SetCurrent(manager.get());

    AddGroup("A", "Alpha", 0, {"2317"});
    Show(kListed);
    ClickRow(0);
    Click(Named(dialog, "OkButton"));
    // A failure keeps the dialog and the user's marks.
    Complete(dialog, 1008);
    EXPECT_TRUE(dialog->IsVisible());
    ASSERT_NE(LastBox(dialog), nullptr);
    EXPECT_EQ(LastBox(dialog)->tag, "error");
    EXPECT_EQ(Marks(), (std::vector<bool>{true}));
    // The second window gets its events when it is updated, so without this call an empty list
    // would prove nothing.
    other.Update(0.0f);
    EXPECT_TRUE(seen.empty());

    Click(Named(dialog, "OkButton"));
    Complete(dialog, 0);
    other.Update(0.0f);
    // The earlier failure announced nothing, so the successful save accounts for the one event.
    EXPECT_EQ(seen, std::vector<int>{kEventGroupsChanged});
    const MessageBoxRequest* box = LastBox(dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->tag, "add_command_ok");
    EXPECT_EQ(box->text, StringPreset::GetString(StringId::kGroupsSaved));
    // Success alone does not close the dialog; it waits for the answer to the box, given below
    // with a copy of the request.
    EXPECT_TRUE(dialog->IsVisible());
    MessageBoxRequest answer = *box;
    dialog->OnMessageBoxResult(answer, UI::kResultOk);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetResult(), UI::kResultOk);
    // The next showing reads the saved groups.
    Show(kListed);
    // The group held 2317 only, and the newly added 2330 went in front of it.
    EXPECT_EQ(GameCenter::StockGroups().Get(0)->GetSymbols(), (std::vector<std::string>{"2330", "2317"}));
    EXPECT_EQ(Marks(), (std::vector<bool>{true}));
    // The recorder's handler refers to seen, so it is closed and the manager updated before both
    // locals go out of scope.
    recorder->Close();
    other.Update(0.0f);
}

TEST_F(AddStockTest, GroupsChangingElsewhereWhileOpenLoseNothingTheUserMarked)
{
    AddGroup("A", "Alpha", 0, {"2317"});
    Show(kListed);
    ClickRow(0);
    // Another window saved meanwhile: the member's list is replaced.
    GameCenter::StockGroups().Clear();
    AddGroup("Z", "Other", 0, {});
    bool handled = false;
    dialog->OnEvent(UIEvent(kEventGroupsChanged, 0, 0, nullptr), &handled);
    // The event is left unhandled, so the dialog does not claim it for itself.
    EXPECT_FALSE(handled);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(Marks(), (std::vector<bool>{true}));
    Click(Named(dialog, "OkButton"));
    // The rows are not rebuilt while the dialog is open. OK sends the groups as they were when it
    // was shown, with the user's tick on Alpha, and Other is not among them.
    EXPECT_EQ(Sent(), (std::vector<SentGroup>{{"A", "Alpha", "0", {"2330:0", "2317:1"}}}));
}

} // namespace
