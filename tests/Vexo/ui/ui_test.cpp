/*
 * Drives whole screens through a UIManager and checks what they do to each other, to their widgets
 * and to the focus. The fixture writes a small layout file for a screen, loads it and gives
 * widgets roles such as Ok, Anchor or DragDrop; the screens' callbacks go into a log that tests
 * take and search. Input enters through the manager as pointer messages or clicks, and results are
 * read from positions, flags, the focused screen and the widget found at a point. Later fixtures
 * build on this for modal dialogs, groups and message boxes. Closed screens stay alive until the
 * manager's next Update, so tests may still look at them before it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uigroup.h"
#include "Vexo/ui/uisoundplayer.h"
#include "Vexo/ui/widgetfactory.h"
#include "Vexo/ui/yrtypename.h"
#include "screenfixture.h"

namespace {

// Matches a whole entry, arguments included, so "Name:OnEnable(1)" is not found by a shorter text.
bool Has(const CallLog& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// ---- Placement -----------------------------------------------------------

TEST_F(ScreenTest, AlignCentresTheClientOnTheScreen)
{
    // The odd size shows the rounding: (1920 - 601) / 2 = 659.5 gives 659, and (1080 - 401) / 2 =
    // 339.5 gives 339. Alignment replaces the position from the layout.
    TestUI* ui = Make("Centre", {{"Frame", 10, 20, 601, 401}});
    ui->SetAlign(UI::kAlignCenter, UI::kAlignCenter);
    EXPECT_EQ(ui->GetPosition(), Point(659, 339));
    EXPECT_EQ(ControlNamed(ui, "Frame")->Left, 659);
    EXPECT_EQ(ControlNamed(ui, "Frame")->Top, 339);
    ui->SetAlign(UI::kAlignEnd, UI::kAlignStart);
    EXPECT_EQ(ui->GetPosition(), Point(1920 - 601, 0));
    int h = 0;
    int v = 0;
    ui->GetAlign(h, v);
    EXPECT_EQ(h, UI::kAlignEnd);
    EXPECT_EQ(v, UI::kAlignStart);
}

// The allowed range runs from 50 - extent to screen - 50. For a 100 wide screen on 1920 pixels
// that is -50 to 1870, and values within it, limits included, come back unchanged.
TEST(KeepOnScreen, FiftyPixelsStayVisible)
{
    struct Case {
        int screen, extent, coordinate, expected;
    } cases[] = {
        {1920, 100, 1900, 1870},  // past the right edge
        {1920, 100, 1870, 1870},  // exactly at the limit
        {1920, 100, 1869, 1869},
        {1920, 100, -60, -50},    // right edge at 40 -> 50
        {1920, 100, -50, -50},    // right edge exactly at 50 stays
        {1920, 100, 500, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI::KeepOnScreen(c.screen, c.extent, c.coordinate), c.expected) << c.coordinate;
}

TEST_F(ScreenTest, LoadKeepsUnalignedScreensOnTheScreen)
{
    // Loading itself applies the limit and moves the widgets along: 1900 becomes 1870, so the
    // frame's Left changes too.
    TestUI* right = Make("Right", {{"Frame", 1900, 100, 100, 50}});
    EXPECT_EQ(right->GetPosition(), Point(1870, 100));
    EXPECT_EQ(ControlNamed(right, "Frame")->Left, 1870);
    TestUI* left = Make("Left", {{"Frame", -60, 100, 100, 50}});
    EXPECT_EQ(left->GetPosition().x + left->GetClientSize().x, 50);
    // A screen size change applies the rule again.
    manager->SetScreenSize(1000, 800);
    // On the 1000 wide screen the right limit is 1000 - 50 = 950. The vertical position already
    // fits and stays at 100.
    EXPECT_EQ(right->GetPosition(), Point(950, 100));
}

// With no widgets there is nothing to measure, so the client falls back to the full screen size.
TEST_F(ScreenTest, AnEmptyProjectCoversTheScreen)
{
    TestUI* ui = Make("Empty", {});
    EXPECT_EQ(ui->GetPosition(), Point(0, 0));
    EXPECT_EQ(ui->GetClientSize(), Point(1920, 1080));
}

// Without an anchor the extent would come from the widgets; here the larger Back is ignored and
// Title alone sets position and size.
TEST_F(ScreenTest, TheAnchorGivesPositionAndSize)
{
    TestUI* ui = Make("Anchored", {{"Back", 100, 100, 500, 500}, {"Title", 150, 120, 300, 40}},
                      {{"Anchor", "Title"}});
    EXPECT_EQ(ui->GetPosition(), Point(150, 120));
    EXPECT_EQ(ui->GetClientSize(), Point(300, 40));
    // MoveTo places the anchor, and the other widgets shift by the same distance: from (150,120)
    // to (200,220) is (50,100), so Back goes from (100,100) to (150,200).
    ui->MoveTo(200, 220);
    EXPECT_EQ(ControlNamed(ui, "Back")->Left, 150);
    EXPECT_EQ(ControlNamed(ui, "Back")->Top, 200);
    EXPECT_EQ(ui->GetAnchorPoint(), Point(200, 220));
}

TEST_F(ScreenTest, DraggingMovesTheScreenAndKeepsItOnTheScreen)
{
    TestUI* ui = Make("Drag", {{"Title", 100, 100, 200, 30}, {"Body", 100, 130, 200, 100}},
                      {{"Anchor", "Title"}, {"DragDrop", "Title"}});
    // Only a visible screen has its widgets attached to the control manager, and without that the
    // pointer messages below would not reach Title.
    ui->SetVisible(true);
    Control* title = ControlNamed(ui, "Title");
    EXPECT_TRUE(title->Draggable);
    // Drops what loading and showing logged, so the OnMoved entry found later comes from the drag.
    Take();
    Point p(110, 110);
    manager->OnInput(UIManager::kLeftDown, &p, nullptr);
    // The pointer travels (50,30) from the press, so the screen goes from (100,100) to (150,130)
    // and Body's Top from 130 to 160. The log entry reads new position, then old.
    p = Point(160, 140);
    manager->OnInput(UIManager::kPointerMove, &p, nullptr);
    EXPECT_EQ(ui->GetPosition(), Point(150, 130));
    EXPECT_EQ(title->Left, 150);
    EXPECT_EQ(ControlNamed(ui, "Body")->Top, 160);
    EXPECT_TRUE(Has(Take(), "Drag:OnMoved(150,130<-100,100)"));
    // Far past the right edge: 50 pixels stay.
    p = Point(5000, 140);
    manager->OnInput(UIManager::kPointerMove, &p, nullptr);
    EXPECT_EQ(ui->GetPosition().x, 1870);
    // The limit applies to the screen, and the dragged widget must end up with it rather than
    // follow the pointer on its own.
    EXPECT_EQ(title->Left, 1870);
    manager->OnInput(UIManager::kLeftUp, &p, nullptr);
}

// ---- State ---------------------------------------------------------------

TEST_F(ScreenTest, AScreenThatIsNotLoadedOnlyRecords)
{
    auto* ui = new TestUI("Unloaded", log);
    ui->SetVisible(true);
    EXPECT_TRUE(ui->IsVisible());
    ui->ShowModal(true);
    EXPECT_FALSE(ui->IsModal());
    ui->SetActive(true);
    EXPECT_FALSE(ui->IsActive());
    EXPECT_FALSE(ui->SendEvent(1, 0, 0));
    EXPECT_EQ(manager->Count(), 0u);
    ui->Close();
}

// Setting either of the two styles clears the other, so the last one set wins. Clearing one that
// is not set must leave the other as it is.
TEST_F(ScreenTest, StayAboveAndStayBelowExcludeEachOther)
{
    TestUI* ui = Make("Styled", {});
    EXPECT_EQ(ui->GetStyle(), static_cast<uint32_t>(UI::kStyleDefault));
    ui->SetStyle(UI::kStyleBottommost, true);
    ui->SetStyle(UI::kStyleTopmost, true);
    EXPECT_TRUE(ui->HasStyle(UI::kStyleTopmost));
    EXPECT_FALSE(ui->HasStyle(UI::kStyleBottommost));
    ui->SetStyle(UI::kStyleBottommost, true);
    EXPECT_FALSE(ui->HasStyle(UI::kStyleTopmost));
    ui->SetStyle(UI::kStyleTopmost, false);
    EXPECT_TRUE(ui->HasStyle(UI::kStyleBottommost));
}

TEST_F(ScreenTest, ShowingAttachesAndHidingDetachesTheWidgets)
{
    TestUI* ui = Make("Shown", {{"A", 0, 0, 100, 100}, {"B", 50, 50, 100, 100}});
    Control* a = ControlNamed(ui, "A");
    // Loading creates the widgets but does not attach them; showing does, and that also lets the
    // manager trace a widget back to its screen.
    EXPECT_EQ(a->GetManager(), nullptr);
    ui->SetVisible(true);
    EXPECT_EQ(a->GetManager(), &manager->GetControlManager());
    EXPECT_TRUE(ui->ContainsControl(a));
    EXPECT_EQ(manager->FindUIOfControl(a), ui);
    ui->SetVisible(false);
    EXPECT_EQ(a->GetManager(), nullptr);
}

// Disabling a screen has to remember how each widget stood. Simply switching them all on again
// would wake Off, which its layout disables.
TEST_F(ScreenTest, DisablingAndEnablingRestoresEachWidgetsOwnState)
{
    TestUI* ui = Make("Enable", {{"On", 0, 0, 10, 10}, {"Off", 20, 0, 10, 10, 2, {{"Enabled", "false"}}}});
    ASSERT_FALSE(ControlNamed(ui, "Off")->Enabled);
    ui->SetEnabled(false);
    EXPECT_FALSE(ControlNamed(ui, "On")->Enabled);
    ui->SetEnabled(true);
    EXPECT_TRUE(ControlNamed(ui, "On")->Enabled);
    EXPECT_FALSE(ControlNamed(ui, "Off")->Enabled);
    EXPECT_TRUE(Has(Take(), "Enable:OnEnable(1)"));
}

// The widgets of both screens overlap at (10,10), so the widget found there tells which is in
// front. Within one screen the later widget lies above the earlier, which is why Back answers with
// B2 rather than B1.
TEST_F(ScreenTest, BringToFrontOrdersWidgetsAndSparesStayBelowScreens)
{
    TestUI* back = Make("Back", {{"B1", 0, 0, 100, 100}, {"B2", 0, 0, 100, 100}});
    TestUI* front = Make("Front", {{"F1", 0, 0, 100, 100}});
    back->SetVisible(true);
    front->SetVisible(true);
    ControlManager& controls = manager->GetControlManager();
    EXPECT_EQ(controls.ControlAtPoint(10, 10), ControlNamed(front, "F1"));
    back->BringToFront(nullptr);
    EXPECT_EQ(controls.ControlAtPoint(10, 10), ControlNamed(back, "B2"));
    // Placed just in front of another screen's last widget.
    front->BringToFront(back);
    EXPECT_EQ(controls.ControlAtPoint(10, 10), ControlNamed(front, "F1"));
    back->SetStyle(UI::kStyleBottommost, true);
    // A stay-below screen is not lifted by BringToFront, so F1 remains on top. SendToBack still
    // works on an ordinary screen and puts it even behind this one.
    back->BringToFront(nullptr);
    EXPECT_EQ(controls.ControlAtPoint(10, 10), ControlNamed(front, "F1"));
    front->SendToBack(nullptr);
    EXPECT_EQ(controls.ControlAtPoint(10, 10), ControlNamed(back, "B2"));
}

// Close unlists the screen and unloads it at once but only queues the deletion, so code that
// closes a screen from one of its own callbacks does not lose the object underneath itself. The
// second Close must change nothing.
TEST_F(ScreenTest, CloseRunsOnceAndTheNextUpdateDeletes)
{
    TestUI* ui = Make("Closer", {{"A", 0, 0, 10, 10}});
    int deleted = 0;
    ui->onDelete = [&deleted] { ++deleted; };
    ui->SetVisible(true);
    ui->Close();
    ui->Close();
    const CallLog calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Closer:OnUnload"), 1);
    EXPECT_EQ(manager->PendingDeleteCount(), 1u);
    EXPECT_EQ(manager->Count(), 0u);
    EXPECT_EQ(deleted, 0);
    manager->Update(0.016f);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(manager->PendingDeleteCount(), 0u);
}

// A closing screen takes the new parent pointer, but the parent's child list refuses it, and it
// can no longer be loaded.
TEST_F(ScreenTest, AClosingScreenChangesParentButIsNotListed)
{
    TestUI* parent = Make("Parent", {});
    auto* child = new TestUI("Child", log);
    child->Close();
    parent->GetChildren().Add(child);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_FALSE(parent->GetChildren().Contains(child));
    EXPECT_FALSE(child->Load(WriteLayout("child.xml", {})));
}

TEST_F(ScreenTest, ChildrenAreFoundByNameDepthFirst)
{
    TestUI* root = Make("Root", {});
    TestUI* a = Make("A", {});
    TestUI* b = Make("B", {});
    TestUI* deep = Make("Deep", {});
    root->GetChildren().Add(a);
    root->GetChildren().Add(b);
    b->GetChildren().Add(deep);
    // FindChild searches the whole tree below root, so it finds Deep through B. FindChildDirect
    // looks at root's own children only.
    EXPECT_EQ(root->FindChild("Deep"), deep);
    EXPECT_EQ(root->FindChildDirect("Deep"), nullptr);
    EXPECT_EQ(root->FindChildDirect("B"), b);
    EXPECT_EQ(deep->GetRoot(), root);
    // With two children the valid indices are 0 and 1; those outside give null instead of failing.
    EXPECT_EQ(root->GetChildren().Get(-1), nullptr);
    EXPECT_EQ(root->GetChildren().Get(2), nullptr);
    // Moving a child to another parent takes it out of the first.
    a->GetChildren().Add(deep);
    EXPECT_EQ(deep->GetParent(), a);
    EXPECT_FALSE(b->GetChildren().Contains(deep));
    // Closing the root closes the whole tree.
    root->Close();
    EXPECT_TRUE(deep->IsClosing());
    EXPECT_TRUE(b->IsClosing());
    manager->Update(0.0f);
    EXPECT_EQ(manager->Count(), 0u);
}

// Deleting a screen without Close must still remove it from the manager, the focus and its groups,
// all of which hold plain pointers to it.
TEST_F(ScreenTest, ADirectlyDeletedScreenLeavesEveryList)
{
    TestUI* a = Make("A", {{"W", 0, 0, 10, 10}}, {{"Ok", "W"}});
    auto group = std::make_unique<UIGroup>(UIGroup::kShowTogether, "G");
    group->Add(a);
    // Ownership of the group passes to the manager; the raw pointer returned here stays usable
    // while the manager keeps the group.
    UIGroup* g = manager->AddGroup(std::move(group));
    a->SetActive(true);
    ASSERT_EQ(manager->GetFocusedUI(), a);
    delete a;
    EXPECT_EQ(manager->Count(), 0u);
    EXPECT_EQ(manager->GetFocusedUI(), nullptr);
    EXPECT_EQ(g->Count(), 0u);
    // One more update would touch the deleted screen if any list walked by it still held the
    // pointer.
    manager->Update(0.0f);
}

TEST_F(ScreenTest, SavingTheLayoutReportsFailure)
{
    TestUI* ui = Make("Saved", {{"Frame", 100, 100, 300, 200}});
    ui->SetVisible(true);  // a layout saves the widgets on the screen
    const std::string path = folder / "saved.xml";
    ASSERT_TRUE(ui->SaveLayout(path));
    // Reading the file back into a second screen proves the content and not just the return value.
    auto* again = new TestUI("Again", log);
    ASSERT_TRUE(again->Load(path));
    EXPECT_EQ(again->GetClientSize(), Point(300, 200));
    // Saving does not create missing folders. After Close the same call fails even for the path
    // that worked before.
    EXPECT_FALSE(ui->SaveLayout(folder / "no/such/folder/saved.xml"));
    ui->Close();
    EXPECT_FALSE(ui->SaveLayout(path));
}

// ---- Modal dialogs -------------------------------------------------------

class ModalTest : public ScreenTest {
protected:
    // The dialog has a button for each of the three roles and is a child of the parent, which is
    // how its answer finds the screen to inform. Locked starts disabled, to show that re-enabling
    // the parent restores states rather than switching everything on.
    ModalTest()
    {
        parent = Make("Parent", {{"Field", 0, 0, 100, 30}, {"Locked", 0, 40, 100, 30, 2, {{"Enabled", "false"}}}});
        parent->SetVisible(true);
        dialog = Make("Dialog",
                      {{"Frame", 500, 300, 400, 200},
                       {"OkButton", 520, 450, 100, 30},
                       {"CancelButton", 640, 450, 100, 30},
                       {"CloseButton", 860, 300, 40, 40}},
                      {{"Ok", "OkButton"}, {"Cancel", "CancelButton"}, {"Close", "CloseButton"}});
        parent->GetChildren().Add(dialog);
        Take();
    }

    TestUI* parent = nullptr;
    TestUI* dialog = nullptr;
};

TEST_F(ModalTest, OkAnswersTheParentAndReenablesIt)
{
    Control* ok = ControlNamed(dialog, "OkButton");
    // One call shows the dialog, activates it and disables the parent together with its widgets.
    dialog->ShowModal(true);
    EXPECT_TRUE(dialog->IsModal());
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(dialog->IsActive());
    EXPECT_FALSE(parent->IsEnabled());
    EXPECT_FALSE(ControlNamed(parent, "Field")->Enabled);
    Click(ok);
    EXPECT_EQ(dialog->GetResult(), UI::kResultOk);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_TRUE(parent->IsEnabled());
    EXPECT_TRUE(ControlNamed(parent, "Field")->Enabled);
    EXPECT_FALSE(ControlNamed(parent, "Locked")->Enabled);
    // The log carries the result as a number; 1 is the Ok answer.
    EXPECT_TRUE(Has(Take(), "Parent:OnChildClosed(Dialog,1)"));
    EXPECT_EQ(manager->GetFocusedUI(), parent);
}

// The same dialog is shown three times, so each round also depends on the previous answer having
// cleared the modal state and enabled the parent. The Close button answers with kResultNone.
TEST_F(ModalTest, EachButtonGivesItsResult)
{
    struct Case {
        const char* button;
        int result;
    } cases[] = {{"CancelButton", UI::kResultCancel}, {"CloseButton", UI::kResultNone}, {"OkButton", UI::kResultOk}};
    for (const Case& c : cases) {
        dialog->ShowModal(true);
        Click(ControlNamed(dialog, c.button));
        EXPECT_EQ(dialog->GetResult(), c.result) << c.button;
        EXPECT_TRUE(Has(Take(), "Parent:OnChildClosed(Dialog," + std::to_string(c.result) + ")")) << c.button;
        EXPECT_TRUE(parent->IsEnabled());
    }
}

TEST_F(ModalTest, TheButtonsOwnClickHandlerRunsAfterTheDialogsAndSoundsPlay)
{
    struct Player : UISoundPlayer {
        explicit Player(std::vector<int>& codes) : played(codes) {}
        void Play(int code) override { played.push_back(code); }
        std::vector<int>& played;
    };
    std::vector<int> played;
    manager->SetSoundPlayer(std::make_unique<Player>(played));
    int ownClicks = 0;
    // Starts at -1 so that the test can tell a hook that ran and saw a result from one that never
    // ran.
    int resultSeen = -1;
    const std::string path = WriteLayout("other.xml", {{"OkButton", 10, 10, 50, 20}, {"CancelButton", 70, 10, 50, 20}});
    // OnCreate runs before the dialog binds its buttons: a handler set there
    // is the button's own.
    struct Hooked : TestUI {
        using TestUI::TestUI;
        void OnCreate(CreateContext* context) override
        {
            TestUI::OnCreate(context);
            Control* ok = GetProject().FindObject("OkButton")->GetControl();
            ok->handlers.listener = this;
            ok->handlers.onClick = [this](Control*) { hook(); };
        }
        std::function<void()> hook;
    };
    // The roles are set before Load, because loading is when the dialog binds its buttons.
    auto* hooked = new Hooked("Hooked", log);
    hooked->roles = {{"Ok", "OkButton"}, {"Cancel", "CancelButton"}};
    hooked->hook = [&] {
        ++ownClicks;
        resultSeen = hooked->GetResult();
    };
    ASSERT_TRUE(hooked->Load(path));
    hooked->SetVisible(true);
    Click(ControlNamed(hooked, "OkButton"));
    EXPECT_EQ(ownClicks, 1);
    // The result is already set when the button's own handler runs, so that handler may read it.
    EXPECT_EQ(resultSeen, UI::kResultOk);
    EXPECT_FALSE(hooked->IsVisible());
    hooked->SetVisible(true);
    Click(ControlNamed(hooked, "CancelButton"));
    EXPECT_EQ(ownClicks, 1);
    // Ok plays code 2 and Cancel code 3, once each and in click order.
    EXPECT_EQ(played, (std::vector<int>{2, 3}));
}

// Closing is not answering: the parent gets no OnChildClosed and is left disabled. Code that
// closes a modal dialog this way must take care of the parent itself.
TEST_F(ModalTest, ClosingAModalDialogSendsNoAnswer)
{
    dialog->ShowModal(true);
    dialog->Close();
    const CallLog calls = Take();
    EXPECT_FALSE(Has(calls, "Parent:OnChildClosed(Dialog,0)"));
    EXPECT_FALSE(parent->IsEnabled());
    EXPECT_FALSE(parent->GetChildren().Contains(dialog));
    manager->Update(0.0f);
}

// Parent, dialog and inner form a chain of two modal screens. An answer re-enables upwards and
// stops at the first ancestor that is itself modal, here the dialog.
TEST_F(ModalTest, ModalChainsReenableUpToTheNextModalAncestor)
{
    dialog->ShowModal(true);
    TestUI* inner = Make("Inner", {{"OkButton", 600, 600, 50, 20}}, {{"Ok", "OkButton"}});
    dialog->GetChildren().Add(inner);
    inner->ShowModal(true);
    EXPECT_FALSE(dialog->IsEnabled());
    EXPECT_FALSE(parent->IsEnabled());
    Click(ControlNamed(inner, "OkButton"));
    EXPECT_TRUE(dialog->IsEnabled());
    // The parent stays disabled while the modal dialog above it is open.
    EXPECT_FALSE(parent->IsEnabled());
    EXPECT_EQ(manager->GetFocusedUI(), dialog);
    Click(ControlNamed(dialog, "OkButton"));
    EXPECT_TRUE(parent->IsEnabled());
}

// A box the parent shows while its own modal dialog is open: the box is
// over the dialog too, which takes no input and keeps no focused widget
// while the box is up; when the box closes, the parent stays disabled and
// the dialog, enabled again with its widgets as they were, is the active one.
TEST_F(ModalTest, ABoxOverAnOpenDialogGivesTheActivationBackToTheDialog)
{
    dialog->ShowModal(true);
    Control* cancel = ControlNamed(dialog, "CancelButton");
    // Gives the dialog a widget disabled on its own account, to be told apart later from those the
    // box disabled.
    cancel->SetEnabled(false);
    ControlNamed(dialog, "OkButton")->SetFocusable(true);
    ControlNamed(dialog, "OkButton")->SetFocus();
    ASSERT_EQ(manager->GetControlManager().GetFocused(), ControlNamed(dialog, "OkButton"));
    TestUI* box = Make("Box", {{"OkButton", 600, 600, 50, 20}}, {{"Ok", "OkButton"}});
    // The box becomes a sibling of the open dialog, not its child, so the dialog is locked through
    // the shared parent.
    parent->GetChildren().Add(box);
    box->ShowModal(true);
    EXPECT_EQ(manager->GetFocusedUI(), box);
    EXPECT_FALSE(parent->IsEnabled());
    EXPECT_FALSE(dialog->IsEnabled());
    EXPECT_FALSE(ControlNamed(dialog, "OkButton")->Enabled);
    // A disabled dialog must not keep the keyboard focus, so the focus set on its OkButton is
    // gone.
    EXPECT_EQ(manager->GetControlManager().GetFocused(), nullptr);
    Click(ControlNamed(box, "OkButton"));
    EXPECT_TRUE(Has(Take(), "Parent:OnChildClosed(Box,1)"));
    EXPECT_FALSE(parent->IsEnabled());
    EXPECT_TRUE(dialog->IsEnabled());
    EXPECT_TRUE(ControlNamed(dialog, "OkButton")->Enabled);
    EXPECT_FALSE(cancel->Enabled);
    EXPECT_EQ(manager->GetFocusedUI(), dialog);
    // The dialog's own answer then re-enables the parent and activates it.
    Click(ControlNamed(dialog, "OkButton"));
    EXPECT_TRUE(parent->IsEnabled());
    EXPECT_EQ(manager->GetFocusedUI(), parent);
}

// The parent's box leaves alone what it did not lock: a dialog already
// locked under a box of its own stays locked once the parent's box goes,
// until its own box goes; a screen that is no sibling is never locked by it.
TEST_F(ModalTest, ABoxUnlocksOnlyTheDialogsItLocked)
{
    dialog->ShowModal(true);
    TestUI* inner = Make("Inner", {{"OkButton", 600, 600, 50, 20}}, {{"Ok", "OkButton"}});
    dialog->GetChildren().Add(inner);
    // The dialog is now locked by its own child, before the second box appears.
    inner->ShowModal(true);
    // Loose has no parent, so it shares none with the box and must stay enabled.
    TestUI* loose = Make("Loose", {{"Field", 0, 700, 50, 20}});
    TestUI* box = Make("Box", {{"OkButton", 700, 600, 50, 20}}, {{"Ok", "OkButton"}});
    parent->GetChildren().Add(box);
    box->ShowModal(true);
    EXPECT_FALSE(dialog->IsEnabled());
    EXPECT_TRUE(inner->IsEnabled());
    EXPECT_TRUE(loose->IsEnabled());
    // Closing this box must not undo the lock held by inner. Each lock ends with the box that set
    // it, which is why three answers are needed before the parent is enabled again.
    Click(ControlNamed(box, "OkButton"));
    EXPECT_FALSE(dialog->IsEnabled()) << "its own box is still up";
    EXPECT_FALSE(parent->IsEnabled());
    Click(ControlNamed(inner, "OkButton"));
    EXPECT_TRUE(dialog->IsEnabled());
    EXPECT_FALSE(parent->IsEnabled());
    Click(ControlNamed(dialog, "OkButton"));
    EXPECT_TRUE(parent->IsEnabled());
}

// Activation brings a dialog forward, so the last activated is the frontmost. When it is hidden,
// activation falls to the next one behind it: top, then middle, then back.
TEST_F(ScreenTest, DeactivatingADialogActivatesTheFrontmostOtherDialog)
{
    TestUI* back = Make("BackDialog", {{"OkButton", 0, 0, 50, 50}}, {{"Ok", "OkButton"}});
    TestUI* middle = Make("MiddleDialog", {{"OkButton", 0, 0, 50, 50}}, {{"Ok", "OkButton"}});
    TestUI* top = Make("TopDialog", {{"OkButton", 0, 0, 50, 50}}, {{"Ok", "OkButton"}});
    back->SetActive(true);
    middle->SetActive(true);
    top->SetActive(true);
    EXPECT_EQ(manager->GetFocusedUI(), top);
    top->SetVisible(false);
    EXPECT_EQ(manager->GetFocusedUI(), middle);
    middle->SetVisible(false);
    EXPECT_EQ(manager->GetFocusedUI(), back);
}

TEST_F(ScreenTest, StayAboveScreensStayOverANewlyActiveScreenButNotOverAModalOne)
{
    // All three screens cover the point (5,5), so the widget found there shows which one is on
    // top.
    TestUI* overlay = Make("Overlay", {{"O", 0, 0, 100, 100}});
    overlay->SetStyle(UI::kStyleTopmost, true);
    overlay->SetVisible(true);
    TestUI* screen = Make("Screen", {{"S", 0, 0, 100, 100}}, {{"Ok", "S"}});
    screen->SetActive(true);
    ControlManager& controls = manager->GetControlManager();
    EXPECT_EQ(controls.ControlAtPoint(5, 5), ControlNamed(overlay, "O"));
    TestUI* modal = Make("Modal", {{"M", 0, 0, 100, 100}}, {{"Ok", "M"}});
    // A modal screen goes over even a stay-above one, so its widgets can be reached while it is
    // open.
    modal->ShowModal(false);
    EXPECT_EQ(controls.ControlAtPoint(5, 5), ControlNamed(modal, "M"));
}

TEST_F(ScreenTest, PressingADialogActivatesIt)
{
    TestUI* a = Make("A", {{"W", 0, 0, 100, 100}}, {{"Ok", "W"}});
    TestUI* b = Make("B", {{"W", 200, 0, 100, 100}}, {{"Ok", "W"}});
    a->SetVisible(true);
    b->SetVisible(true);
    // (50,50) lies on A's widget only, and (250,50) on B's only. B was shown last, so finding A
    // focused is due to the press.
    Point p(50, 50);
    manager->OnInput(UIManager::kLeftDown, &p, nullptr);
    EXPECT_EQ(manager->GetFocusedUI(), a);
    manager->OnInput(UIManager::kLeftUp, &p, nullptr);
    p = Point(250, 50);
    // A double click must activate just as a single press does.
    manager->OnInput(UIManager::kLeftDoubleClick, &p, nullptr);
    EXPECT_EQ(manager->GetFocusedUI(), b);
    // Types outside 0..9 do nothing.
    manager->OnInput(42, &p, nullptr);
}

// ---- Groups --------------------------------------------------------------

class GroupTest : public ScreenTest {
protected:
    // Adds the members first, then hands the group to the manager, which owns it afterwards. The
    // returned pointer is for looking only.
    UIGroup* Group(uint32_t behaviors, std::vector<TestUI*> members)
    {
        auto group = std::make_unique<UIGroup>(behaviors, "Group");
        for (TestUI* m : members)
            group->Add(m);
        return manager->AddGroup(std::move(group));
    }
};

TEST_F(GroupTest, ShownAndHiddenTogether)
{
    TestUI* a = Make("A", {{"W", 0, 0, 10, 10}});
    TestUI* b = Make("B", {{"W", 20, 0, 10, 10}});
    TestUI* c = Make("C", {{"W", 40, 0, 10, 10}});
    UIGroup* group = Group(UIGroup::kShowTogether | UIGroup::kHideTogether, {a, b, c});
    EXPECT_EQ(group->GetManager(), manager.get());
    // The member that triggers the change differs between showing and hiding, so no single member
    // leads the group.
    b->SetVisible(true);
    EXPECT_TRUE(a->IsVisible() && b->IsVisible() && c->IsVisible());
    c->SetVisible(false);
    EXPECT_FALSE(a->IsVisible() || b->IsVisible() || c->IsVisible());
    // Members are not children: no parent is set.
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(manager->FindGroup("Group"), group);
}

TEST_F(GroupTest, ExclusiveMembersHideEachOtherUnlessOneRefuses)
{
    TestUI* a = Make("A", {{"W", 0, 0, 10, 10}});
    TestUI* b = Make("B", {{"W", 20, 0, 10, 10}});
    TestUI* c = Make("C", {{"W", 40, 0, 10, 10}});
    Group(UIGroup::kExclusive, {a, b, c});
    a->SetVisible(true);
    b->SetVisible(true);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_TRUE(Has(Take(), "A:OnGroupPeerShown(B)"));
    // A member that refuses keeps its place and the newcomer ends up hidden, so there are never
    // two on screen. B is still asked, as the log shows.
    b->refusePeers = true;
    c->SetVisible(true);
    EXPECT_TRUE(b->IsVisible());
    EXPECT_FALSE(c->IsVisible());
    EXPECT_TRUE(Has(Take(), "B:OnGroupPeerShown(C)"));
}

TEST_F(GroupTest, ShowTogetherWinsOverExclusiveAndGroupsCanBeTakenBack)
{
    TestUI* a = Make("A", {{"W", 0, 0, 10, 10}});
    TestUI* b = Make("B", {{"W", 20, 0, 10, 10}});
    // With both behaviours set, showing A shows B; if exclusivity won, B would stay hidden.
    UIGroup* group = Group(UIGroup::kShowTogether | UIGroup::kExclusive, {a, b});
    a->SetVisible(true);
    EXPECT_TRUE(b->IsVisible());
    // RemoveGroup gives ownership back, so the group lives on in taken and the second removal can
    // still compare its pointer, finding nothing. After that A is shown alone, since the members
    // no longer affect each other.
    std::unique_ptr<UIGroup> taken = manager->RemoveGroup(group);
    ASSERT_EQ(taken.get(), group);
    EXPECT_EQ(taken->GetManager(), nullptr);
    EXPECT_EQ(manager->RemoveGroup(group), nullptr);
    a->SetVisible(false);
    b->SetVisible(false);
    a->SetVisible(true);
    EXPECT_FALSE(b->IsVisible());
}

// ---- Message boxes -------------------------------------------------------

class MessageBoxTest : public ScreenTest {
protected:
    // The four buttons share one spot in the layout, so distinct positions can only come from the
    // box's own placement. The box is built on demand by makeBox, which counts its calls and gives
    // null when the layout does not load.
    MessageBoxTest()
    {
        boxLayout = WriteLayout("box.xml", {{"TopPanel", 0, 100, 400, 200},
                                            {"OkButton", 10, 250, 100, 30},
                                            {"CancelButton", 10, 250, 100, 30},
                                            {"YesButton", 10, 250, 100, 30},
                                            {"NoButton", 10, 250, 100, 30}});
        screen = Make("Screen", {{"W", 0, 0, 10, 10}});
        screen->SetVisible(true);
        screen->makeBox = [this]() -> std::unique_ptr<MessageBoxUI> {
            ++boxesMade;
            auto box = std::make_unique<TestBox>();
            if (!box->Load(boxLayout))
                return nullptr;
            return box;
        };
        Take();
    }

    // Looks the box up afresh on each call, as it can be absent or replaced. Button needs one to
    // exist, so a request has to come first.
    MessageBoxUI* Box() { return dynamic_cast<MessageBoxUI*>(screen->GetMessageBoxUI()); }
    Control* Button(const std::string& name) { return ControlNamed(Box(), name); }

    std::string boxLayout;
    TestUI* screen = nullptr;
    int boxesMade = 0;
};

// This screen has no makeBox, so the request is refused outright rather than left waiting for a
// box that cannot come.
TEST_F(MessageBoxTest, WithoutABoxNothingIsQueued)
{
    TestUI* plain = Make("Plain", {});
    EXPECT_FALSE(plain->ShowMessageBox("text", "tag", 0, 0, true));
    EXPECT_TRUE(plain->GetMessageBoxQueue().empty());
}

TEST_F(MessageBoxTest, TheBoxIsMadeOnceAndAnswersWithTheTag)
{
    EXPECT_TRUE(screen->ShowMessageBox("Quit?", "log_out", MessageBoxRequest::kOkCancel, 7, true));
    ASSERT_NE(Box(), nullptr);
    // The box is a modal child of the screen, so the rules for dialogs apply: the screen is
    // disabled until the answer and gets focusable widgets back after it.
    EXPECT_EQ(Box()->GetParent(), screen);
    EXPECT_TRUE(Box()->IsVisible());
    EXPECT_TRUE(Box()->IsModal());
    EXPECT_FALSE(screen->IsEnabled());
    EXPECT_EQ(Box()->GetRequest().text, "Quit?");
    EXPECT_EQ(Box()->GetRequest().value, 7);
    Click(Button("CancelButton"));
    // The entry holds the request's tag and the result number, 2 for Cancel and 1 for Ok. The tag
    // is how a screen tells its questions apart.
    EXPECT_TRUE(Has(Take(), "Screen:OnMessageBoxResult(log_out,2)"));
    EXPECT_TRUE(screen->IsEnabled());
    EXPECT_TRUE(screen->ShowMessageBox("Again", "error", MessageBoxRequest::kOk, 0, true));
    Click(Button("OkButton"));
    EXPECT_TRUE(Has(Take(), "Screen:OnMessageBoxResult(error,1)"));
    // The second request used the existing box, which was only hidden.
    EXPECT_EQ(boxesMade, 1);
}

TEST_F(MessageBoxTest, DuplicatesAreDroppedAndTheQueueIsShownInOrder)
{
    EXPECT_TRUE(screen->ShowMessageBox("third", "t", 0, 0, true));   // on screen
    EXPECT_TRUE(screen->ShowMessageBox("first", "f", 0, 0, true));   // queued
    EXPECT_FALSE(screen->ShowMessageBox("first", "f", 0, 0, true));  // duplicate of a queued one
    EXPECT_FALSE(screen->ShowMessageBox("third", "t", 0, 0, true));  // the one on screen
    EXPECT_TRUE(screen->ShowMessageBox("first", "f", 0, 1, true));   // differs in value only
    // The request on screen is not part of the queue, so of the three accepted only two are
    // counted.
    EXPECT_EQ(screen->GetMessageBoxQueue().size(), 2u);
    Click(Button("OkButton"));
    EXPECT_EQ(Box()->GetRequest().text, "first");
    EXPECT_EQ(Box()->GetRequest().value, 0);
    EXPECT_TRUE(Box()->IsVisible());
    Click(Button("OkButton"));
    EXPECT_EQ(Box()->GetRequest().value, 1);
    Click(Button("OkButton"));
    EXPECT_FALSE(Box()->IsVisible());
    const CallLog calls = Take();
    // Counts entries that begin with this prefix; rfind with position 0 tests only the start of
    // the string.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& s) { return s.rfind("Screen:OnMessageBoxResult", 0) == 0; }),
              3);
    // Hidden now: the same request is taken again.
    EXPECT_TRUE(screen->ShowMessageBox("third", "t", 0, 0, true));
}

TEST_F(MessageBoxTest, ABoxThatMovesToAnotherScreenIsNoLongerTheFirstScreensBox)
{
    TestUI* other = Make("Other", {{"W", 0, 0, 10, 10}});
    ASSERT_TRUE(screen->ShowMessageBox("first", "f", MessageBoxRequest::kOk, 0, false));
    MessageBoxUI* moved = Box();
    ASSERT_NE(moved, nullptr);
    // Taking a new parent removes the box from the first screen's children and must also clear
    // that screen's pointer to its box, or both screens would use the same one.
    other->GetChildren().Add(moved);
    EXPECT_EQ(moved->GetParent(), other);
    EXPECT_FALSE(screen->GetChildren().Contains(moved));
    EXPECT_EQ(screen->GetMessageBoxUI(), nullptr);
    // The next request makes a box of the screen's own.
    moved->SetVisible(false);
    EXPECT_TRUE(screen->ShowMessageBox("second", "s", MessageBoxRequest::kOk, 0, false));
    ASSERT_NE(Box(), nullptr);
    EXPECT_NE(Box(), moved);
    EXPECT_EQ(Box()->GetParent(), screen);
    EXPECT_EQ(Box()->GetRequest().text, "second");
    // One box was made for the first request and one after the move.
    EXPECT_EQ(boxesMade, 2);
}

TEST_F(MessageBoxTest, ARefusedRequestIsGoneAndTheRestWait)
{
    // The callback sees a request just before it is shown and can veto it through allow.
    screen->beforeBox = [](const MessageBoxRequest& r, bool* allow) { *allow = r.tag != "no"; };
    EXPECT_TRUE(screen->ShowMessageBox("shown", "yes", 0, 0, true));
    // Accepted although it will be refused: the veto comes only when its turn does, and for now
    // the first box is still up.
    EXPECT_TRUE(screen->ShowMessageBox("refused", "no", 0, 0, true));
    EXPECT_TRUE(screen->ShowMessageBox("later", "later", 0, 0, true));
    Click(Button("OkButton"));
    // The refused head leaves the box hidden although one more waits.
    EXPECT_FALSE(Box()->IsVisible());
    EXPECT_EQ(screen->GetMessageBoxQueue().size(), 1u);
    // A new request restarts the queue, and the order is kept: later, already waiting, is shown
    // and next takes its place in the queue.
    EXPECT_TRUE(screen->ShowMessageBox("next", "next", 0, 0, true));
    EXPECT_EQ(Box()->GetRequest().tag, "later");
}

TEST_F(MessageBoxTest, ABoxShownFromTheAnswerIsNotReplacedByTheQueue)
{
    // Runs while the answer is being handled, with the box already free. The follow-up joins the
    // end of the queue, and asking for it shows the head, queued. Advancing once more after this
    // callback would replace that box before anyone could answer it.
    screen->boxResult = [this](const MessageBoxRequest& r, int) {
        if (r.tag == "first")
            screen->ShowMessageBox("follow-up", "follow", 0, 0, true);
    };
    screen->ShowMessageBox("first", "first", 0, 0, true);
    screen->ShowMessageBox("queued", "queued", 0, 0, true);
    Click(Button("OkButton"));
    // The box shown from inside the answer stays on screen; the rest wait.
    EXPECT_EQ(Box()->GetRequest().tag, "queued");
    EXPECT_TRUE(Box()->IsVisible());
    EXPECT_EQ(screen->GetMessageBoxQueue().size(), 1u);
    Click(Button("OkButton"));
    EXPECT_EQ(Box()->GetRequest().tag, "follow");
    EXPECT_TRUE(Box()->IsVisible());
}

// The row of shown buttons is centred in the 400 wide box, each 100 wide with 16 between. Two take
// 216, so the first starts at (400 - 216) / 2 = 92 and the next at 92 + 116 = 208. Three take 332
// and start at 34, 150 and 266. An unknown mode such as 7 still shows the box, but without
// buttons.
TEST_F(MessageBoxTest, ButtonsArePlacedForEachMode)
{
    struct Case {
        int mode;
        std::vector<std::pair<const char*, int>> shown;  // button, Left
    } cases[] = {
        {MessageBoxRequest::kOk, {{"OkButton", 150}}},
        {MessageBoxRequest::kOkCancel, {{"OkButton", 92}, {"CancelButton", 208}}},
        {MessageBoxRequest::kYesNo, {{"YesButton", 92}, {"NoButton", 208}}},
        {MessageBoxRequest::kYesNoCancel, {{"YesButton", 34}, {"NoButton", 150}, {"CancelButton", 266}}},
        {7, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(screen->ShowMessageBox("text", "mode", c.mode, 0, true));
        // With the box at x 0, the Left values in the table are also offsets within the box.
        ASSERT_EQ(Box()->GetPosition().x, 0);
        ASSERT_EQ(Box()->GetClientSize().x, 400);
        for (const char* name : {"OkButton", "CancelButton", "YesButton", "NoButton"}) {
            auto it = std::find_if(c.shown.begin(), c.shown.end(),
                                   [name](const std::pair<const char*, int>& s) { return std::string(s.first) == name; });
            EXPECT_EQ(Button(name)->Visible, it != c.shown.end()) << c.mode << " " << name;
            if (it != c.shown.end()) {
                EXPECT_EQ(Button(name)->Left, it->second) << c.mode << " " << name;
            }
        }
        // Hides the box without an answer, so that the next mode is shown at once instead of
        // queued behind this one.
        Box()->SetVisible(false);
    }
}

TEST_F(MessageBoxTest, TheQueueIsAnsweredOnlyWhileTheScreenIsOpen)
{
    screen->ShowMessageBox("a", "a", 0, 0, true);
    screen->ShowMessageBox("b", "b", 0, 0, true);
    MessageBoxUI* box = Box();
    // Closing the screen takes its box along while b is still queued. The box pointer may be read
    // until the update below deletes both.
    screen->Close();
    EXPECT_TRUE(box->IsClosing());
    EXPECT_EQ(screen->GetMessageBoxUI(), nullptr);
    manager->Update(0.0f);
    EXPECT_EQ(manager->Count(), 0u);
}

// Loads the real layout from the source tree, so renaming or retyping a widget there shows up
// here.
TEST_F(MessageBoxTest, TheSystemBoxLayoutHasEveryWidgetItBinds)
{
    if (!WidgetFactory::CanCreate(YRTypeName::kButton))
        GTEST_SKIP() << "this build has no Button widget yet";
    const std::string path = std::string(MORV_SOURCE_DIR) + "/media/messageboxui.xml";
    auto* box = new TestBox;
    ASSERT_TRUE(box->Load(path));
    // The names must match the layout letter for letter, including the spelling of the Seperator
    // panels.
    const struct {
        const char* name;
        int type;
    } bound[] = {{"BasePanel", YRTypeName::kBitPanel},   {"TopPanel", YRTypeName::kBitPanel},
                 {"BoardPanel", YRTypeName::kBitPanel},  {"BottomPanel", YRTypeName::kBitPanel},
                 {"SeperatorPanel1", YRTypeName::kBitPanel}, {"SeperatorPanel2", YRTypeName::kBitPanel},
                 {"OkButton", YRTypeName::kButton},      {"CancelButton", YRTypeName::kButton},
                 {"YesButton", YRTypeName::kButton},     {"NoButton", YRTypeName::kButton},
                 {"HTMLViewer", YRTypeName::kHTMLViewer}};
    for (const auto& b : bound) {
        // Types the factory cannot create are passed over, as no widget could exist for them.
        if (!WidgetFactory::CanCreate(b.type))
            continue;
        const YRObject* object = box->GetProject().FindObject(b.name);
        ASSERT_NE(object, nullptr) << b.name;
        EXPECT_EQ(object->GetType(), b.type) << b.name;
        EXPECT_NE(object->GetControl(), nullptr) << b.name;
    }
    box->Close();

    // Replaces the fixture's makeBox before the first request, since a box once made is kept. The
    // path is captured by copy because the lambda stays in the screen.
    screen->makeBox = [path]() -> std::unique_ptr<MessageBoxUI> {
        auto made = std::make_unique<TestBox>();
        return made->Load(path) ? std::move(made) : nullptr;
    };
    ASSERT_TRUE(screen->ShowMessageBox("Delete it?", "delete", MessageBoxRequest::kYesNo, 3, true));
    EXPECT_TRUE(Button("YesButton")->Visible);
    EXPECT_TRUE(Button("NoButton")->Visible);
    EXPECT_FALSE(Button("OkButton")->Visible);
    EXPECT_FALSE(Button("CancelButton")->Visible);
    Click(Button("NoButton"));
    // The No button answers with 4.
    EXPECT_TRUE(Has(Take(), "Screen:OnMessageBoxResult(delete,4)"));
}

} // namespace
