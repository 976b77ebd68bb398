/*
 * Feeds pointer, key, wheel and drawing calls to a ControlManager and checks which controls hear
 * about them, and in what order. The recording controls write each slot call to one log; a test
 * empties it with Take() and compares it as a whole, so an extra or misplaced call fails too. The
 * drawing tests add a recording display, a font with fixed metrics and a clock moved by hand. The
 * last group releases, removes or refocuses controls from inside handlers: the manager owns no
 * listed control, so it has to drop its pointers whenever one goes away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/clock.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/widgets/bitpanel.h"
#include "recordingcontrol.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

namespace {

using Log = RecordingControl::Log;
using Strings = std::vector<std::string>;

// A manager with recording controls; every slot call lands in one log.
class ManagerTest : public ::testing::Test {
protected:
    // The result is the only reference that keeps the control alive, so the caller has to hold on
    // to it. The log is emptied to drop the attach entry.
    RefPtr<RecordingControl> Add(const std::string& name, int left, int top, int width = 10, int height = 10)
    {
        auto control = RecordingControl::Make(name, log, left, top, width, height);
        manager->AddControl(control.Get());
        log->clear();
        return control;
    }
    // The log since the last call, emptied.
    Strings Take()
    {
        Strings out;
        out.swap(*log);
        return out;
    }
    // A at (0, 0) and B at (20, 0), both focusable, A's handlers listened to.
    void SideBySide(RefPtr<RecordingControl>& a, RefPtr<RecordingControl>& b)
    {
        a = Add("A", 0, 0);
        b = Add("B", 20, 0);
        a->SetFocusable(true);
        b->SetFocusable(true);
        // The fixture merely serves as a non-null listener; without one, handlers set on A would
        // not run.
        a->handlers.listener = this;
    }
    // Press and release at one point, with no move sent before or between.
    void Click(int x, int y)
    {
        manager->PointerDown(0, x, y);
        manager->PointerUp(0, x, y);
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::vector<Control*> focusChanges;
    // Comes after the log and the list of focus changes, because the callback installed here
    // writes to that list until the manager is destroyed.
    std::unique_ptr<ControlManager> manager = MakeManager();

private:
    std::unique_ptr<ControlManager> MakeManager()
    {
        auto m = std::make_unique<ControlManager>();
        m->SetFocusChangedCallback([this](Control* c) { focusChanges.push_back(c); });
        return m;
    }
};

TEST_F(ManagerTest, ConstructionListsAQuietDesktopAndCursor)
{
    auto* desktop = static_cast<BitPanel*>(manager->GetDesktop());
    auto* cursor = static_cast<BitPanel*>(manager->GetCursor());
    ASSERT_TRUE(desktop && cursor);
    EXPECT_EQ(manager->GetControls().size(), 2u);
    EXPECT_EQ(desktop->Width, 800);
    EXPECT_EQ(desktop->Height, 600);
    EXPECT_EQ(cursor->Width, 32);
    EXPECT_EQ(cursor->Height, 32);
    // Both panels are listed but invisible and disabled, so the hit test at (5, 5) finds nothing
    // even though the 800 x 600 desktop covers that point.
    for (BitPanel* panel : {desktop, cursor}) {
        EXPECT_FALSE(panel->Visible);
        EXPECT_FALSE(panel->Enabled);
        EXPECT_EQ(panel->Color.a, 0.0f);
        EXPECT_EQ(panel->BevelStyle, 0);
        EXPECT_EQ(panel->GetManager(), manager.get());
    }
    EXPECT_EQ(manager->ControlAtPoint(5, 5), nullptr);
    EXPECT_EQ(manager->GetHintStyle().face, "Arial");
    EXPECT_EQ(manager->GetHintStyle().size, 10);
    // In seconds: the drawing tests see the hint at 300 ms and not at 299.
    EXPECT_FLOAT_EQ(manager->GetHintDelay(), 0.3f);
}

TEST_F(ManagerTest, PressAndReleaseOnOneControlClicksAndFocuses)
{
    auto a = Add("A", 0, 0);
    a->SetFocusable(true);
    Click(5, 6);
    // The hover is settled before the press, and the release slot runs before the focus and click
    // follow. The last number of the release is 0 for a normal one and 1 for a cancelled one.
    EXPECT_EQ(Take(), (Strings{"A:enter", "A:down 0 5 6", "A:up 0 5 6 0", "A:setfocus", "A:click"}));
    EXPECT_EQ(manager->GetFocused(), a.Get());
    EXPECT_TRUE(a->IsFocused());
    EXPECT_FALSE(a->IsPressed());
    EXPECT_EQ(focusChanges, (std::vector<Control*>{a.Get()}));
}

TEST_F(ManagerTest, ReleaseOverAnotherControlGivesNoClickAndNoFocus)
{
    RefPtr<RecordingControl> a, b;
    SideBySide(a, b);
    manager->PointerDown(0, 5, 5);
    manager->PointerMove(25, 5);  // the pressed control stays the target: no exit
    // The pointer is over B, yet the release still goes to A, which holds the press.
    manager->PointerUp(0, 25, 5);
    EXPECT_EQ(Take(), (Strings{"A:enter", "A:down 0 5 5", "A:move 25 5", "A:up 0 25 5 0"}));
    EXPECT_EQ(manager->GetFocused(), nullptr);
    EXPECT_EQ(manager->GetPressed(), nullptr);
    // The next move finds B.
    manager->PointerMove(26, 5);
    // Slots get positions relative to their control: B starts at x 20, so 26 arrives as 6.
    EXPECT_EQ(Take(), (Strings{"A:exit", "B:enter", "B:move 6 5"}));
}

TEST_F(ManagerTest, RightButtonReleasesWithoutClick)
{
    auto a = Add("A", 0, 0);
    // Only button 0 leads to focus and click; other buttons deliver just the press and the
    // release.
    manager->PointerDown(1, 3, 3);
    manager->PointerUp(1, 3, 3);
    EXPECT_EQ(Take(), (Strings{"A:enter", "A:down 1 3 3", "A:up 1 3 3 0"}));
    EXPECT_EQ(manager->GetPressed(), nullptr);
}

TEST_F(ManagerTest, DisabledControlTakesNoInput)
{
    auto a = Add("A", 0, 0);
    // A disabled control is still found under the pointer and entered, but the press, the release
    // and the wheel do not reach it.
    a->Enabled = false;
    Click(5, 5);
    manager->Wheel(-1);
    EXPECT_EQ(Take(), (Strings{"A:enter"}));
}

TEST_F(ManagerTest, DragStartsOnlyBeyondTwoPixelsPerMove)
{
    struct Case {
        int dx, dy;
        bool starts;
    };
    // Each axis is tested on its own and has to exceed 2. A move of (-2, 2) covers almost 2.83
    // pixels in a straight line and still does not start a drag, while the 3 in (-3, 1) is enough.
    const Case cases[] = {{3, 0, true}, {2, 0, false}, {0, -3, true}, {-2, 2, false}, {-3, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.dx << "," << c.dy);
        auto a = Add("A", 100, 100, 20, 20);
        a->Draggable = true;
        manager->PointerDown(0, 110, 110);
        Take();
        manager->PointerMove(110 + c.dx, 110 + c.dy);
        // Once a drag starts, the control has already moved along before the move slot runs, so
        // the local point stays (10, 10). Without a drag the control stays put, and a dx of 2
        // arrives as 12.
        std::string move = "A:move " + std::to_string(10 + (c.starts ? 0 : c.dx)) + " " +
                           std::to_string(10 + (c.starts ? 0 : c.dy));
        if (c.starts) {
            EXPECT_EQ(Take(), (Strings{"A:startdrag 10 10",
                                       "A:drag " + std::to_string(c.dx) + " " + std::to_string(c.dy), move}));
            EXPECT_EQ(a->Left, 100 + c.dx);
            EXPECT_EQ(a->Top, 100 + c.dy);
            EXPECT_TRUE(a->IsDragging());
        } else {
            EXPECT_EQ(Take(), Strings{move});
            EXPECT_EQ(a->Left, 100);
            EXPECT_FALSE(a->IsDragging());
        }
        // Ends the press or drag of this row before its control is removed, so the next row starts
        // from a released pointer.
        manager->PointerUp(0, 110 + c.dx, 110 + c.dy);
        manager->RemoveControl(a.Get());
        Take();
    }
}

TEST_F(ManagerTest, SlowDragNeverStarts)
{
    auto a = Add("A", 0, 0, 50, 50);
    a->Draggable = true;
    manager->PointerDown(0, 10, 10);
    // Each step is measured from the previous position, not from the press. Ten steps of 2 pixels
    // cover 20 pixels, and not one of them passes the limit.
    for (int x = 12; x <= 30; x += 2)
        manager->PointerMove(x, 10);
    EXPECT_FALSE(a->IsDragging());
    EXPECT_EQ(a->Left, 0);
}

TEST_F(ManagerTest, DraggedControlFollowsAndDropsOnTheControlBelow)
{
    auto target = Add("T", 60, 0, 30, 30);
    auto a = Add("A", 0, 0, 20, 20);
    a->Draggable = true;
    manager->PointerDown(0, 10, 10);
    // Three pixels start the drag and take A to x 3. The next move adds 57, which gives the 60
    // checked below.
    manager->PointerMove(13, 10);
    manager->PointerMove(70, 10);  // now lies over T, in front of it
    EXPECT_EQ(a->Left, 60);
    Take();
    manager->PointerUp(0, 70, 10);
    // The drop target is what lies under the dragged control; no release, no click.
    EXPECT_EQ(Take(), Strings{"A:enddrag T"});
    EXPECT_FALSE(a->IsDragging());
    EXPECT_FALSE(a->IsPressed());

    // Dropped where nothing else lies: null.
    manager->PointerDown(0, 70, 10);
    // A single move both starts the drag and carries A the whole 100 pixels, from 60 to 160, where
    // nothing else lies.
    manager->PointerMove(170, 10);
    Take();
    manager->PointerUp(0, 170, 10);
    EXPECT_EQ(Take(), Strings{"A:enddrag null"});
}

TEST_F(ManagerTest, RefusedDragLeavesTheControlInPlace)
{
    auto a = Add("A", 0, 0, 20, 20);
    a->Draggable = true;
    a->refuseDrag = true;
    manager->PointerDown(0, 10, 10);
    manager->PointerMove(20, 10);
    EXPECT_EQ(a->Left, 0);
    EXPECT_FALSE(a->IsDragging());
    manager->PointerUp(0, 12, 10);
    // The start is offered and refused, so the move arrives as an ordinary one with the pointer 20
    // pixels into the unmoved control. The press remains valid and the release clicks. The focus
    // slot is called even though A was never made focusable.
    EXPECT_EQ(Take(), (Strings{"A:enter", "A:down 0 10 10", "A:startdrag 10 10", "A:move 20 10", "A:up 0 12 10 0",
                               "A:setfocus", "A:click"}));
}

TEST_F(ManagerTest, PressDuringADragIsIgnored)
{
    auto a = Add("A", 0, 0, 20, 20);
    a->Draggable = true;
    manager->PointerDown(0, 10, 10);
    manager->PointerMove(15, 10);
    Take();
    // Another button during a drag: neither a press nor a change of hover may be logged.
    manager->PointerDown(1, 15, 10);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ManagerTest, EnterAndSpaceClickTheFocusedControl)
{
    struct Case {
        int key;
        bool clicks;
    };
    // Enter (13) and Space (32) click as soon as the key goes down, before its release is
    // reported. Other keys are passed on without a click.
    const Case cases[] = {{13, true}, {32, true}, {65, false}, {27, false}};
    auto a = Add("A", 0, 0);
    a->SetFocusable(true);
    a->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Drops what giving the focus or the previous row left in the log.
        Take();
        const std::string k = std::to_string(c.key);
        manager->KeyDown(c.key);
        manager->KeyUp(c.key);
        if (c.clicks)
            EXPECT_EQ(Take(), (Strings{"A:keydown " + k, "A:click", "A:keyup " + k}));
        else
            EXPECT_EQ(Take(), (Strings{"A:keydown " + k, "A:keyup " + k}));
    }
    manager->Char("x");
    EXPECT_EQ(Take(), Strings{"A:char x"});
}

TEST_F(ManagerTest, KeysWithoutFocusGoNowhere)
{
    auto a = Add("A", 0, 0);
    // A was never given the focus, and keys are not sent to a control just because it is there.
    manager->KeyDown(13);
    manager->KeyUp(13);
    manager->Char("a");
    EXPECT_TRUE(Take().empty());
}

TEST_F(ManagerTest, FocusGoesOnlyToAcceptableControls)
{
    auto a = Add("A", 0, 0);
    auto b = Add("B", 20, 0);
    auto other = RecordingControl::Make("X", log);
    ControlManager otherManager;
    otherManager.AddControl(other.Get());
    // All three are focusable, so a refusal below can come only from the one thing its row
    // changes.
    for (auto* c : {a.Get(), b.Get(), other.Get()})
        c->SetFocusable(true);

    manager->SetFocus(a.Get());
    ASSERT_EQ(manager->GetFocused(), a.Get());
    Take();

    struct Case {
        const char* what;
        std::function<Control*()> make;
    };
    // Each row spoils one condition, then returns the control to ask for.
    const Case cases[] = {
        {"disabled", [&] { b->Enabled = false; return b.Get(); }},
        {"hidden", [&] { b->Visible = false; return b.Get(); }},
        {"not focusable", [&] { b->SetFocusable(false); return b.Get(); }},
        {"another manager's", [&] { return other.Get(); }},
        {"null", [&]() -> Control* { return nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous row did to B, so that rows do not add up.
        b->Enabled = true;
        b->Visible = true;
        b->SetFocusable(true);
        // The row before left no focus at all; every row needs A focused so that there is
        // something to lose.
        manager->SetFocus(a.Get());
        focusChanges.clear();
        Take();
        manager->SetFocus(c.make());
        // The current focus is dropped.
        EXPECT_EQ(manager->GetFocused(), nullptr);
        EXPECT_FALSE(a->IsFocused());
        EXPECT_EQ(focusChanges, std::vector<Control*>{nullptr});
        // Losing the focus calls the exit slot, even though the pointer was never over A.
        EXPECT_EQ(Take(), Strings{"A:exit"});
    }
    // Moving the focus: the callback hears the new control, then the old one exits.
    manager->SetFocus(a.Get());
    focusChanges.clear();
    Take();
    manager->SetFocus(b.Get());
    // One change is reported, straight from A to B, with no null in between.
    EXPECT_EQ(focusChanges, std::vector<Control*>{b.Get()});
    EXPECT_TRUE(b->IsFocused());
    EXPECT_FALSE(a->IsFocused());
    EXPECT_EQ(Take(), Strings{"A:exit"});
}

TEST_F(ManagerTest, RemovingTheFocusedControlTellsTheCallback)
{
    auto a = Add("A", 0, 0);
    a->SetFocusable(true);
    a->SetFocus();
    focusChanges.clear();
    Take();
    EXPECT_TRUE(manager->RemoveControl(a.Get()));
    EXPECT_EQ(focusChanges, std::vector<Control*>{nullptr});
    EXPECT_EQ(manager->GetFocused(), nullptr);
    EXPECT_EQ(a->GetManager(), nullptr);
    // Removal always calls the slot that releases a press, even for a control that was not
    // pressed, and does so before the exit.
    EXPECT_EQ(Take(), (Strings{"A:releasepress", "A:exit"}));
    // Removing a control that is no longer listed is harmless and returns false.
    EXPECT_FALSE(manager->RemoveControl(a.Get()));
}

TEST_F(ManagerTest, DoubleClickNeedsAHitOnAPickableEnabledControl)
{
    auto a = Add("A", 0, 0);
    // No move came before, so DoubleClick itself has to find the control and enter it.
    manager->DoubleClick(0, 4, 4);
    EXPECT_EQ(Take(), (Strings{"A:enter", "A:dblclick 0 4 4"}));
    a->Pickable = false;
    // The hit test now passes over A, so it is left and gets no second double click.
    manager->DoubleClick(0, 4, 4);
    EXPECT_EQ(Take(), Strings{"A:exit"});
}

TEST_F(ManagerTest, CaptureTakesEveryPointerEvent)
{
    auto a = Add("A", 0, 0);
    auto b = Add("B", 50, 50);
    manager->SetCapture(a.Get());
    manager->PointerMove(55, 55);
    EXPECT_EQ(Take(), Strings{"A:move 55 55"});
    // Capture makes A the hovered control without an enter slot, although the pointer is far
    // outside it.
    EXPECT_EQ(manager->GetHovered(), a.Get());
    // A press clears the capture.
    manager->PointerDown(0, 55, 55);
    EXPECT_EQ(manager->GetCapture(), nullptr);
    // The capture is gone before the press looks for its target, so B is hit at 55 - 50 = 5.
    EXPECT_EQ(Take(), (Strings{"A:exit", "B:enter", "B:down 0 5 5"}));
}

TEST_F(ManagerTest, ReleaseCaptureCancelsThePress)
{
    auto a = Add("A", 0, 0);
    int handled = 0;
    a->handlers.listener = this;
    // Set only to be counted: the release slot below is logged with a 1 for cancelled, and this
    // handler must stay silent.
    a->handlers.onMouseUp = [&](Control*, int, int, int) { ++handled; };
    manager->PointerDown(0, 5, 5);
    manager->ReleaseCapture();
    EXPECT_EQ(Take(), (Strings{"A:enter", "A:down 0 5 5", "A:up 0 5 5 1"}));
    EXPECT_EQ(handled, 0);  // a cancelled release fires no handler
    EXPECT_FALSE(a->IsPressed());
    EXPECT_EQ(manager->GetHovered(), nullptr);
    manager->PointerUp(0, 5, 5);
    EXPECT_EQ(Take(), Strings{"A:enter"});  // hover comes back, the release finds no press
}

TEST_F(ManagerTest, WheelGoesToTheHoveredControl)
{
    auto a = Add("A", 0, 0);
    manager->PointerMove(1, 1);
    // The wheel call carries no position; it relies on the hover set by the move before it.
    manager->Wheel(-1);
    EXPECT_EQ(Take(), (Strings{"A:enter", "A:move 1 1", "A:scroll -1"}));
}

TEST_F(ManagerTest, HitTestingGoesFrontToBackAndFindsChildren)
{
    auto back = Add("back", 0, 0, 100, 100);
    auto front = Add("front", 0, 0, 50, 50);
    auto child = RecordingControl::Make("child", log, 60, 60, 10, 10);
    // Added after its parent was listed. The child is still found by hit testing and counts as
    // owned by the manager.
    back->AddChild(child);
    // The control added last is in front and hides the larger one there; (65, 65) and (80, 80) lie
    // beyond its edge at 50.
    EXPECT_EQ(manager->ControlAtPoint(10, 10), front.Get());
    EXPECT_EQ(manager->ControlAtPoint(65, 65), child.Get());
    EXPECT_EQ(manager->ControlAtPoint(80, 80), back.Get());
    front->Visible = false;
    EXPECT_EQ(manager->ControlAtPoint(10, 10), back.Get());
    back->Pickable = false;
    // An unpickable parent takes its children out of the search with it, even those that are
    // pickable.
    EXPECT_EQ(manager->ControlAtPoint(65, 65), nullptr);
    EXPECT_TRUE(manager->OwnsControl(child.Get()));
    EXPECT_FALSE(manager->OwnsControl(nullptr));
}

TEST_F(ManagerTest, AddControlAttachesChildrenThenTheControl)
{
    auto parent = RecordingControl::Make("P", log);
    auto child = RecordingControl::Make("C", log);
    auto grandchild = RecordingControl::Make("G", log);
    child->AddChild(grandchild);
    parent->AddChild(child);
    manager->AddControl(parent.Get());
    // The direct child is attached before the parent. The grandchild gets the manager pointer, as
    // checked next, but no attach call of its own.
    EXPECT_EQ(Take(), (Strings{"C:attach", "P:attach"}));
    EXPECT_EQ(child->GetManager(), manager.get());
    EXPECT_EQ(grandchild->GetManager(), manager.get());

    // Moving to another manager removes it from this one first.
    ControlManager other;
    other.AddControl(parent.Get());
    EXPECT_FALSE(manager->OwnsControl(parent.Get()));
    EXPECT_TRUE(other.OwnsControl(grandchild.Get()));
    EXPECT_EQ(grandchild->GetManager(), &other);
    // Removing the listed parent clears the manager pointer all the way down the tree.
    other.RemoveControl(parent.Get());
    EXPECT_EQ(grandchild->GetManager(), nullptr);
}

// The z order as names, front first.
Strings Order(const ControlManager& manager)
{
    Strings out;
    for (Control* c : manager.GetControls()) {
        // Skips controls that do not record, such as the manager's own desktop and cursor.
        if (auto* rec = dynamic_cast<RecordingControl*>(c))
            out.push_back(rec->Name() + std::to_string(rec->GetZIndex()));
    }
    return out;
}

TEST_F(ManagerTest, ZOrderOperations)
{
    // With both panels gone, the list holds just the three controls below and the index numbers
    // are theirs alone.
    manager->RemoveControl(manager->GetDesktop());
    manager->RemoveControl(manager->GetCursor());
    auto a = Add("A", 0, 0);
    auto b = Add("B", 0, 0);
    auto c = Add("C", 0, 0);
    // New controls come to the front of their index.
    EXPECT_EQ(Order(*manager), (Strings{"C0", "B0", "A0"}));

    struct Case {
        const char* what;
        std::function<void()> act;
        Strings order;
    };
    // Each row starts from the order the one before it left. Going to the back takes the highest
    // index plus one. Taking a place at an index pushes the others from there on up by one: from
    // C0 B1 A1, putting A behind C gives A index 1 and moves B to 2.
    const Case cases[] = {
        {"send C back", [&] { c->SendToBack(); }, {"B0", "A0", "C1"}},
        {"bring C front", [&] { c->BringToFront(); }, {"C0", "B1", "A1"}},
        {"A behind C", [&] { a->PlaceBelow(c.Get()); }, {"C0", "A1", "B2"}},
        {"B above C", [&] { b->PlaceAbove(c.Get()); }, {"B0", "C1", "A2"}},
        {"A behind itself: no listed reference", [&] { a->PlaceBelow(a.Get()); }, {"B0", "C1", "A2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.act();
        EXPECT_EQ(Order(*manager), k.order);
    }
    // A new control with index 0 goes in front of the others of index 0.
    auto d = Add("D", 0, 0);
    EXPECT_EQ(Order(*manager), (Strings{"D0", "B0", "C1", "A2"}));
    // Not listed: nothing changes.
    manager->RemoveControl(d.Get());
    manager->ChangeZOrder(d.Get(), nullptr, false);
    EXPECT_EQ(Order(*manager), (Strings{"B0", "C1", "A2"}));
}

TEST_F(ManagerTest, ExitClearsAPressThatLeaves)
{
    auto a = Add("A", 0, 0);
    auto b = Add("B", 20, 0);
    // The left button is down on A, and no release is sent before the next press.
    manager->PointerDown(0, 5, 5);
    // Another press elsewhere (right button) moves the hover: the left press is lost.
    manager->PointerDown(1, 25, 5);
    // The pressed flag is cleared by the exit itself, so the later release cannot turn into a
    // click.
    EXPECT_FALSE(a->IsPressed());
    manager->PointerUp(0, 5, 5);
    // The release goes to the formerly pressed control without a new enter,
    // and finds it no longer pressed: no release slot, no click.
    EXPECT_EQ(Take(), (Strings{"A:enter", "A:down 0 5 5", "A:exit", "B:enter", "B:down 1 5 5"}));
    EXPECT_EQ(manager->GetHovered(), a.Get());
}

// ---- Drawing --------------------------------------------------------------

class DrawTest : public ManagerTest {
protected:
    void SetUp() override
    {
        // The display needs its font and has to be the current one before the manager below is
        // made.
        display.AddListener(std::make_unique<FixedMetricsFont>());
        ShapeDisplay::SetCurrent(&display);
        // Replaces the manager the base fixture made before there was a display. This one has no
        // focus callback.
        manager = std::make_unique<ControlManager>();
        // Time now moves only through Clock::Advance, which makes the hint delay exact to the
        // millisecond.
        Clock::SetManual(true);
    }
    void TearDown() override
    {
        // The display belongs to this class and would be destroyed before the base fixture's
        // members, so the manager has to go here, while the display is still current.
        manager.reset();
        ShapeDisplay::SetCurrent(nullptr);
        Clock::SetManual(false);
    }
    // The fills drawn, as x, y, w, h.
    std::vector<std::vector<int>> Fills() const
    {
        std::vector<std::vector<int>> out;
        for (const auto& call : display.CallsOf("FillRect"))
            out.push_back(call.ints);
        return out;
    }

    RecordingDisplay display{800, 600};
};

TEST_F(DrawTest, DrawAllUpdatesEveryControlAndPaintsVisibleOnesBackToFront)
{
    manager->RemoveControl(manager->GetDesktop());
    manager->RemoveControl(manager->GetCursor());
    auto back = Add("back", 10, 20, 30, 40);
    auto hidden = Add("hidden", 0, 0);
    auto front = Add("front", 5, 5, 8, 8);
    // Hidden controls still get their update, but no paint.
    hidden->Visible = false;
    int painted = 0;
    front->handlers.listener = this;
    front->handlers.onPaint = [&](Control* sender) {
        EXPECT_EQ(sender, front.Get());
        log->push_back("front:onPaint");
        ++painted;
    };
    display.ClearCalls();
    manager->DrawAll();
    // Each control is updated and painted before the next one has its turn; there is no separate
    // update pass. The paint handler runs after the control's own painting.
    EXPECT_EQ(Take(), (Strings{"back:update", "back:paint", "hidden:update", "front:update", "front:paint",
                               "front:onPaint"}));
    // Each painted control is clipped to its rectangle plus one pixel; the
    // clip is removed afterwards.
    auto clips = display.CallsOf("SetClipRect");
    ASSERT_EQ(clips.size(), 3u);
    // 10 + 30 + 1 = 41 and 20 + 40 + 1 = 61; the extra pixel matches the right and bottom edges
    // that hit testing also includes.
    EXPECT_EQ(clips[0].ints, (std::vector<int>{10, 20, 41, 61}));
    EXPECT_EQ(clips[1].ints, (std::vector<int>{5, 5, 14, 14}));
    EXPECT_EQ(clips[2].ints, (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(painted, 1);

    // Without a listener the paint handler stays silent.
    front->handlers.listener = nullptr;
    manager->DrawAll();
    EXPECT_EQ(painted, 1);
}

TEST_F(DrawTest, DesktopFollowsTheViewportAndCursorThePointer)
{
    display.SetSize(1024, 768);
    display.Resize(nullptr);
    manager->PointerMove(33, 44);
    manager->DrawAll();
    EXPECT_EQ(manager->GetDesktop()->Width, 1024);
    EXPECT_EQ(manager->GetDesktop()->Height, 768);
    EXPECT_EQ(manager->GetCursor()->Left, 33);
    EXPECT_EQ(manager->GetCursor()->Top, 44);
}

TEST_F(DrawTest, HintAppearsAfterTheDelayAtTheEdgeRules)
{
    // FixedMetricsFont: 8 x 16 per character, so "Hint!" is 40 x 16.
    struct Case {
        const char* where;
        int px, py;
        int x, y;
    };
    // The hint sits one text height above the pointer: 100 - 16 = 84. At x 770 it would reach 810,
    // so it moves left to 800 - 40 = 760, while from 760 it ends exactly at 800 and stays. At y 16
    // the space above is just used up and that already counts as too little, so it goes 32 pixels,
    // the cursor's height, below the pointer: 48.
    const Case cases[] = {
        {"above the pointer", 100, 100, 100, 84},
        {"shifted in from the right edge", 770, 100, 760, 84},
        {"reaching the right edge exactly", 760, 100, 760, 84},
        {"below the cursor near the top", 100, 16, 100, 48},
        {"below the cursor at the top", 100, 10, 100, 42},
    };
    // With both edges included, this covers every pixel of the 800 x 600 display, so the pointer
    // is over A in all rows.
    auto a = Add("A", 0, 0, 799, 599);
    a->ShowHint = true;
    a->Hint = "Hint!";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        manager->PointerMove(0, 0);
        manager->RemoveControl(a.Get());  // leave and come back: the delay starts again
        manager->AddControl(a.Get());
        manager->PointerMove(c.px, c.py);
        display.ClearCalls();
        // One millisecond short of the delay; the single one added below has to be enough.
        Clock::Advance(299);
        manager->DrawAll();
        EXPECT_TRUE(Fills().empty());
        Clock::Advance(1);
        manager->DrawAll();
        // Stops here when nothing was drawn, before the first fill is read.
        ASSERT_EQ(Fills().size(), 1u);
        EXPECT_EQ(Fills()[0], (std::vector<int>{c.x, c.y, 40, 16}));
        auto outline = display.CallsOf("Polygon");
        ASSERT_EQ(outline.size(), 1u);
        // The outline starts one pixel outside the filled box on the left and at the top.
        EXPECT_EQ(outline[0].ints[0], c.x - 1);
        EXPECT_EQ(outline[0].ints[1], c.y - 1);
        auto text = display.CallsOf("TextOut");
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].text, "Hint!");
        EXPECT_EQ(text[0].ints, (std::vector<int>{c.x, c.y}));
    }
}

TEST_F(DrawTest, HintCallbacksMeasureAndDraw)
{
    auto a = Add("A", 0, 0, 200, 200);
    a->ShowHint = true;
    a->Hint = "Tip";
    std::vector<int> drawnAt;
    // Replaces the font's measurements: the hint is now 50 x 20, so its top lies at 100 - 20 = 80.
    manager->SetHintMeasureCallback([](Control*, const std::string& text, int& w, int& h) {
        EXPECT_EQ(text, "Tip");
        w = 50;
        h = 20;
    });
    manager->PointerMove(100, 100);
    Clock::Advance(300);
    display.ClearCalls();
    manager->DrawAll();
    EXPECT_EQ(Fills(), (std::vector<std::vector<int>>{{100, 80, 50, 20}}));

    manager->SetHintDrawCallback([&](int x, int y) { drawnAt = {x, y}; });
    display.ClearCalls();
    manager->DrawAll();
    EXPECT_TRUE(Fills().empty());
    // A draw callback takes over completely, so no fill is made. It is given the pointer position
    // (100, 100), not the corner (100, 80) the box would have had.
    EXPECT_EQ(drawnAt, (std::vector<int>{100, 100}));
}

TEST_F(DrawTest, NoHintWithoutShowHintOrText)
{
    auto a = Add("A", 0, 0, 200, 200);
    a->Hint = "Tip";  // ShowHint off
    auto b = Add("B", 300, 0, 200, 200);
    b->ShowHint = true;  // no text
    // The first position lies on A, which has a text but no ShowHint, the second on B, which has
    // it the other way round.
    for (int x : {100, 400}) {
        manager->PointerMove(x, 100);
        // Far beyond the 300 ms, so the delay cannot be what keeps the hint away.
        Clock::Advance(1000);
        display.ClearCalls();
        manager->DrawAll();
        EXPECT_TRUE(Fills().empty());
    }
}

// ---- Lifetime and hostile input ------------------------------------------
// Run under ASan: every case must finish without a use after free.

TEST_F(ManagerTest, HandlerMayReleaseItsOwnControlDuringTheCall)
{
    // This variable holds the only lasting reference. Resetting it in the handler would destroy
    // the control at once if the caller did not hold one of its own.
    auto a = Add("A", 0, 0);
    int widthSeen = 0;
    a->handlers.listener = this;
    a->handlers.onClick = [&](Control* sender) {
        a.Reset();                 // the last outside reference
        widthSeen = sender->Width;  // still alive for the duration of the call
        log->push_back("handler done");
    };
    Click(5, 5);
    const Strings got = Take();
    // Guards the two reads from the end of the log.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], "handler done");
    EXPECT_EQ(got.back(), "A:destroyed");
    EXPECT_EQ(widthSeen, 10);
    EXPECT_EQ(manager->GetHovered(), nullptr);
    EXPECT_EQ(manager->GetPressed(), nullptr);
    EXPECT_EQ(manager->GetControls().size(), 2u);
    // More input at the same spot, to touch anything the manager might still remember of the
    // destroyed control.
    manager->PointerMove(6, 6);
    // This fixture installs no display, so drawing also has to cope with having none.
    manager->DrawAll();
}

TEST_F(ManagerTest, ControlDirectlyCalledKeepsItselfAliveAroundItsHandler)
{
    // Never added to a manager, so the protection has to come from the control's own slot.
    auto a = RecordingControl::Make("A", log);
    // The call below goes through a plain pointer, because the handler empties the variable while
    // the call is running.
    RecordingControl* raw = a.Get();
    a->handlers.listener = this;
    int heightSeen = 0;
    a->handlers.onScroll = [&](Control* sender, int) {
        a.Reset();
        heightSeen = sender->Height;
        log->push_back("handler done");
    };
    raw->OnScroll(1);  // the control's own reference goes only after the call
    EXPECT_EQ(Take(), (Strings{"A:scroll 1", "handler done", "A:destroyed"}));
    EXPECT_EQ(heightSeen, 10);
}

TEST_F(ManagerTest, HandlerMayReplaceTheBlockItRunsFrom)
{
    auto a = Add("A", 0, 0);
    auto payload = std::make_shared<std::string>("captured state");
    std::string seen;
    a->handlers.listener = this;
    // The captured reference lives inside the stored handler. If that were run in place, replacing
    // the block would destroy the capture before the next line reads it.
    a->handlers.onClick = [payload, &seen](Control* sender) {
        sender->handlers = ControlHandlers();  // destroys the stored handler
        seen = *payload;                        // the running copy still holds it
    };
    Click(5, 5);
    EXPECT_EQ(seen, "captured state");
    Click(5, 5);  // the new, empty block
}

TEST_F(ManagerTest, ControlReleasedOnPressLeavesNoDanglingState)
{
    auto a = Add("A", 0, 0);
    a->SetFocusable(true);
    a->handlers.listener = this;
    // The control dies in the middle of PointerDown, after it was entered and while its press is
    // being handled.
    a->handlers.onMouseDown = [&](Control*, int, int, int) { a.Reset(); };
    manager->PointerDown(0, 5, 5);
    EXPECT_EQ(manager->GetPressed(), nullptr);
    EXPECT_EQ(manager->GetHovered(), nullptr);
    // Every kind of input follows, so each path that might use a remembered control is tried with
    // none left.
    manager->PointerMove(7, 7);
    manager->PointerUp(0, 7, 7);
    manager->DoubleClick(0, 7, 7);
    manager->KeyDown(13);
    manager->KeyUp(13);
    manager->Wheel(1);
    manager->DrawAll();
    EXPECT_EQ(manager->GetFocused(), nullptr);
}

TEST_F(ManagerTest, ControlReleasedInItsReleaseHandlerGetsNoClick)
{
    auto a = Add("A", 0, 0);
    a->SetFocusable(true);
    a->handlers.listener = this;
    a->handlers.onMouseUp = [&](Control*, int, int, int) { a.Reset(); };
    Click(5, 5);
    const Strings got = Take();
    // The control goes away right after its release slot, so neither the focus nor the click that
    // would normally follow may touch it.
    EXPECT_EQ(got, (Strings{"A:enter", "A:down 0 5 5", "A:up 0 5 5 0", "A:destroyed"}));
    EXPECT_TRUE(focusChanges.empty());
}

TEST_F(ManagerTest, FocusMovedDuringTheReleaseIsKept)
{
    RefPtr<RecordingControl> a, b;
    SideBySide(a, b);
    // Runs between the release and the step that would give A the focus.
    a->handlers.onMouseUp = [&](Control*, int, int, int) { manager->SetFocus(b.Get()); };
    Click(5, 5);
    // No focus for the clicked control: the handler moved it elsewhere. The click still comes.
    EXPECT_EQ(manager->GetFocused(), b.Get());
    EXPECT_EQ(Take(), (Strings{"A:enter", "A:down 0 5 5", "A:up 0 5 5 0", "A:click"}));
}

TEST_F(ManagerTest, FocusMovedDuringTheClickHandler)
{
    RefPtr<RecordingControl> a, b;
    SideBySide(a, b);
    a->handlers.onClick = [&](Control*) {
        manager->SetFocus(b.Get());
        // Destroys B while it has the focus and A's click is still under way.
        b.Reset();  // and drop it at once: the manager must not keep it
    };
    Click(5, 5);
    EXPECT_EQ(manager->GetFocused(), nullptr);
    // The changes are A from the click, B from the handler and then null as B is destroyed.
    EXPECT_EQ(focusChanges.back(), nullptr);
    // Space would click a focused control; with none left, it has to go nowhere.
    manager->KeyDown(32);
    manager->KeyUp(32);
    manager->Char("x");
}

TEST_F(ManagerTest, CaptureLostWithItsControl)
{
    auto a = Add("A", 0, 0);
    manager->SetCapture(a.Get());
    // Outside A's 10 x 10, but the capture makes A the hovered control, so both pointers refer to
    // it when it is destroyed below.
    manager->PointerMove(50, 50);
    a.Reset();
    EXPECT_EQ(manager->GetCapture(), nullptr);
    EXPECT_EQ(manager->GetHovered(), nullptr);
    manager->PointerMove(3, 3);
    manager->PointerUp(0, 3, 3);
    // There is no capture and no press left to cancel, so this has to do nothing.
    manager->ReleaseCapture();
}

TEST_F(ManagerTest, ReentrantInputFromHandlers)
{
    auto a = Add("A", 0, 0, 30, 30);
    auto b = Add("B", 40, 0, 30, 30);
    a->SetFocusable(true);
    int depth = 0;
    a->handlers.listener = this;
    a->handlers.onMouseDown = [&](Control*, int, int, int) {
        // The handler presses A again itself and so calls itself; the counter ends this at the
        // fourth call.
        if (++depth > 3)
            return;
        // Releases the press that is being handled right now, then presses B, comes back and
        // presses A again, all before the outer PointerDown has returned.
        manager->PointerUp(0, 5, 5);
        manager->PointerDown(0, 45, 5);
        manager->PointerMove(5, 5);
        manager->PointerDown(0, 5, 5);
    };
    // Moves the pointer back onto A while A is being left, so the hover changes again in the
    // middle of a change.
    a->handlers.onExit = [&](Control*) { manager->PointerMove(5, 5); };
    b->handlers.listener = this;
    b->handlers.onEnter = [&](Control*) { manager->UpdateHover(); };
    // B leaves the manager from within its own click.
    b->handlers.onClick = [&](Control*) { manager->RemoveControl(b.Get()); };
    a->handlers.onClick = [&](Control* sender) {
        // A is taken out and listed again during its own click and then drawn, so the manager's
        // list changes twice beneath the running call.
        manager->RemoveControl(sender);
        manager->AddControl(sender);
        manager->DrawAll();
    };
    manager->PointerDown(0, 5, 5);
    manager->PointerUp(0, 5, 5);
    Click(45, 5);
    Click(5, 5);
    // No exact sequence is expected. What matters is that all the nested calls return; the counter
    // only shows that the press handler did run.
    EXPECT_GT(depth, 0);
}

TEST_F(ManagerTest, DrawAllSurvivesControlsReleasedByOtherControls)
{
    auto first = Add("first", 0, 0);   // painted last (front)
    auto second = Add("second", 0, 0);
    auto third = Add("third", 0, 0);   // drawn first (back)... added last, so front
    // Whichever is updated first drops the other two and itself.
    auto dropAll = [&](Control*) {
        first.Reset();
        second.Reset();
        third.Reset();
    };
    for (auto* c : {first.Get(), second.Get(), third.Get()}) {
        c->handlers.listener = this;
        c->handlers.onPaint = dropAll;
    }
    // New controls come to the front and drawing goes from back to front, so the control named
    // first has its turn first. Its paint handler then releases all three, and DrawAll must not
    // touch the two it had still to visit.
    manager->DrawAll();
    const Strings got = Take();
    // One control painted; the others were released before their turn.
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& s) { return s.find(":paint") != std::string::npos; }), 1);
    // The control that was painting is destroyed as well, once its handler has returned.
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& s) { return s.find(":destroyed") != std::string::npos; }), 3);
    EXPECT_EQ(manager->GetControls().size(), 2u);
}

TEST_F(ManagerTest, RemovingAParentReleasesHoverOnItsDescendants)
{
    auto parent = RecordingControl::Make("P", log, 0, 0, 100, 100);
    auto child = RecordingControl::Make("C", log, 10, 10, 50, 50);
    auto grandchild = RecordingControl::Make("G", log, 20, 20, 10, 10);
    grandchild->SetFocusable(true);
    child->AddChild(grandchild);
    parent->AddChild(child);
    manager->AddControl(parent.Get());
    // All three controls cover (25, 25); the innermost one is found and takes the press.
    manager->PointerDown(0, 25, 25);
    ASSERT_EQ(manager->GetHovered(), grandchild.Get());
    ASSERT_EQ(manager->GetPressed(), grandchild.Get());
    // The release gives the grandchild the focus. With the capture set next, the hover, the focus
    // and the capture all point at a control that is not itself in the manager's list.
    manager->PointerUp(0, 25, 25);
    ASSERT_EQ(manager->GetFocused(), grandchild.Get());
    manager->SetCapture(grandchild.Get());

    // Still valid after the reset below, because the parent holds a reference to its child.
    RecordingControl* rawChild = child.Get();
    child.Reset();
    grandchild.Reset();
    manager->RemoveControl(parent.Get());
    EXPECT_EQ(manager->GetHovered(), nullptr);
    EXPECT_EQ(manager->GetFocused(), nullptr);
    EXPECT_EQ(manager->GetCapture(), nullptr);
    // Has to be read before the parent is reset, as that destroys the child behind the plain
    // pointer.
    EXPECT_EQ(rawChild->GetManager(), nullptr);
    parent.Reset();  // destroys all three
    manager->PointerMove(26, 26);
    manager->DrawAll();
}

TEST_F(ManagerTest, DestroyingAParentWithAFocusedChildDropsTheFocus)
{
    auto parent = RecordingControl::Make("P", log, 0, 0, 100, 100);
    auto child = RecordingControl::Make("C", log, 10, 10, 50, 50);
    child->SetFocusable(true);
    parent->AddChild(child);
    manager->AddControl(parent.Get());
    // Works because adding the parent gave the child its manager too.
    child->SetFocus();
    ASSERT_EQ(manager->GetFocused(), child.Get());
    focusChanges.clear();
    // Leaves the parent as the only owner, so that resetting it destroys the focused child as
    // well.
    child.Reset();
    parent.Reset();
    EXPECT_EQ(manager->GetFocused(), nullptr);
    // One null notification for the whole tree, even though the focused control was a child and
    // not the one released here.
    EXPECT_EQ(focusChanges, std::vector<Control*>{nullptr});
    EXPECT_EQ(manager->GetControls().size(), 2u);
}

TEST_F(ManagerTest, ControlsOutliveTheirManager)
{
    auto a = Add("A", 0, 0);
    auto child = RecordingControl::Make("C", log);
    a->AddChild(child);
    a->SetFocusable(true);
    a->SetFocus();
    manager.reset();
    // The manager has to clear its pointer in every control it leaves behind, including the child,
    // which it reaches only through the parent.
    EXPECT_EQ(a->GetManager(), nullptr);
    EXPECT_EQ(child->GetManager(), nullptr);
    a->SetFocus();  // no manager: nothing
    a->BringToFront();
    a->Hide();
    // The parent still holds the child, so both are destroyed with the next line, with no manager
    // left to tell.
    child.Reset();
    a.Reset();
}

}  // namespace
