/*
 * Tests a control's own behaviour, with and without a manager: hit testing, moving children,
 * losing focus, painting children, firing handlers, and writing and reading properties. Apart from
 * the test of the defaults, the controls are RecordingControls, which append each slot call to a
 * shared log so that whole call sequences can be compared; tests that need no log pass null. The
 * focus tests share a three-level tree that is already attached and focused. Painting goes through
 * the current ShapeDisplay, so the paint tests install one first and remove it afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Vexo/display/shapedisplay.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "recordingcontrol.h"
#include "support/recordingdisplay.h"

namespace {

using Log = RecordingControl::Log;

TEST(ControlTest, DefaultsOfTheBase)
{
    auto c = RefPtr<Control>::Adopt(new Control);
    EXPECT_EQ(c->Left, 0);
    EXPECT_EQ(c->Width, 0);
    EXPECT_TRUE(c->Visible);
    EXPECT_TRUE(c->Enabled);
    EXPECT_TRUE(c->Pickable);
    EXPECT_FALSE(c->Draggable);
    EXPECT_FALSE(c->ShowHint);
    EXPECT_FALSE(c->IsFocusable());
    EXPECT_EQ(c->GetManager(), nullptr);
    EXPECT_EQ(c->GetCanvas().GetOwner(), c.Get());
    // Without a manager, z order and focus requests do nothing.
    c->BringToFront();
    c->SetFocus();
    c->Hide();
    EXPECT_FALSE(c->Visible);
}

TEST(ControlTest, HitTestIncludesTheRightAndBottomEdges)
{
    // Left 10 plus width 30 makes 40 the last x inside, and top 20 plus height 40 makes 60 the
    // last y inside. So 41 and 61 are the first misses.
    auto c = RecordingControl::Make("c", nullptr, 10, 20, 30, 40);
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        {10, 20, true}, {40, 60, true}, {40, 20, true}, {10, 60, true},
        {9, 20, false}, {41, 30, false}, {20, 19, false}, {20, 61, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c->HitTest(k.x, k.y) != nullptr, k.hit) << k.x << "," << k.y;
    // The control's own Visible and Pickable are the caller's business.
    c->Visible = false;
    c->Pickable = false;
    EXPECT_EQ(c->HitTest(10, 20), c.Get());
}

TEST(ControlTest, HitTestTriesChildrenLastFirstSkippingHiddenAndUnpickable)
{
    auto parent = RecordingControl::Make("parent", nullptr, 0, 0, 100, 100);
    auto under = RecordingControl::Make("under", nullptr, 10, 10, 20, 20);
    auto hidden = RecordingControl::Make("hidden", nullptr, 10, 10, 20, 20);
    auto unpickable = RecordingControl::Make("unpickable", nullptr, 10, 10, 20, 20);
    auto top = RecordingControl::Make("top", nullptr, 15, 15, 5, 5);
    parent->AddChild(under);
    parent->AddChild(top);
    parent->AddChild(hidden);
    parent->AddChild(unpickable);
    hidden->Visible = false;
    unpickable->Pickable = false;
    // All four children cover (17, 17). The two added last are skipped as unpickable and hidden,
    // so the next one back, top, is found. (12, 12) lies outside top and falls through to under.
    EXPECT_EQ(parent->HitTest(17, 17), top.Get());
    EXPECT_EQ(parent->HitTest(12, 12), under.Get());
    EXPECT_EQ(parent->HitTest(50, 50), parent.Get());
    // The right edge is at 100 and still counts, so 101 is the first x outside. A miss on the
    // parent gives null.
    EXPECT_EQ(parent->HitTest(101, 50), nullptr);
    parent->AddChild(RefPtr<Control>());  // ignored
    EXPECT_EQ(parent->GetChildren().size(), 4u);
}

TEST(ControlTest, OffsetChildrenMovesDirectChildrenOnly)
{
    auto parent = RecordingControl::Make("p", nullptr, 0, 0);
    auto child = RecordingControl::Make("c", nullptr, 5, 6);
    auto grandchild = RecordingControl::Make("g", nullptr, 7, 8);
    child->AddChild(grandchild);
    parent->AddChild(child);
    // The child goes from (5, 6) to (15, 5), while the grandchild stays at (7, 8): the move is not
    // passed further down.
    parent->OffsetChildren(10, -1);
    EXPECT_EQ(parent->Left, 0);
    EXPECT_EQ(child->Left, 15);
    EXPECT_EQ(child->Top, 5);
    EXPECT_EQ(grandchild->Left, 7);
    EXPECT_EQ(grandchild->Top, 8);
    // The search goes to any depth and counts the control itself, but never goes upwards, and null
    // is contained nowhere.
    EXPECT_TRUE(parent->IsOrContains(grandchild.Get()));
    EXPECT_TRUE(parent->IsOrContains(parent.Get()));
    EXPECT_FALSE(child->IsOrContains(parent.Get()));
    EXPECT_FALSE(parent->IsOrContains(nullptr));
}

TEST(ControlTest, ShowClearsTheHoverLook)
{
    auto log = std::make_shared<Log>();
    ControlManager manager;
    auto c = RecordingControl::Make("c", log, 0, 0);
    manager.AddControl(c.Get());
    manager.PointerMove(1, 1);
    ASSERT_TRUE(c->IsHovered());
    // The control is visible already; Show resets the hover look all the same.
    c->Show();
    EXPECT_FALSE(c->IsHovered());
    EXPECT_TRUE(c->Visible);
}

TEST(ControlTest, DestroyingChildrenInOrderThenLeavingTheManager)
{
    auto log = std::make_shared<Log>();
    ControlManager manager;
    {
        // The only outside reference to the tree. The manager takes a plain pointer and keeps
        // nothing alive, so the end of this block destroys the parent, and with it the children
        // that only the parent holds.
        auto parent = RecordingControl::Make("p", log);
        parent->AddChild(RecordingControl::Make("a", log));
        parent->AddChild(RecordingControl::Make("b", log));
        manager.AddControl(parent.Get());
        // Drops the attach entries, so that the log holds nothing but the destruction.
        log->clear();
    }
    // The parent's own part goes first (its note), then its children in order.
    EXPECT_EQ(*log, (Log{"p:destroyed", "a:destroyed", "b:destroyed"}));
    // The two left are the manager's own desktop and cursor.
    EXPECT_EQ(manager.GetControls().size(), 2u);
}

// A parent, a child and a focusable grandchild in a manager, with the
// grandchild focused.
class FocusedGrandchild : public ::testing::Test {
protected:
    void SetUp() override
    {
        child->AddChild(grandchild);
        parent->AddChild(child);
        // This and AddControl must come before SetFocus: the manager refuses a control that is not
        // focusable, and without a manager the request does nothing.
        grandchild->SetFocusable(true);
        manager.AddControl(parent.Get());
        manager.SetFocusChangedCallback([this](Control* c) { changes.push_back(c); });
        grandchild->SetFocus();
        ASSERT_EQ(manager.GetFocused(), grandchild.Get());
        // Forgets the change caused by this set-up, so a test sees just its own.
        changes.clear();
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::vector<Control*> changes;
    // Declared after the list its callback writes to and before the controls. Members are
    // destroyed in reverse, so the controls leave a manager that still exists, and the manager
    // goes before the list does.
    ControlManager manager;
    RefPtr<RecordingControl> parent = RecordingControl::Make("p", log, 0, 0, 100, 100);
    RefPtr<RecordingControl> child = RecordingControl::Make("c", log, 10, 10, 50, 50);
    RefPtr<RecordingControl> grandchild = RecordingControl::Make("g", log, 20, 20, 10, 10);
};

TEST_F(FocusedGrandchild, HidingAnAncestorDropsTheFocus)
{
    // The focus is cleared with a single null notification; it is not handed on to another
    // control.
    parent->Hide();
    EXPECT_EQ(manager.GetFocused(), nullptr);
    EXPECT_FALSE(grandchild->IsFocused());
    EXPECT_EQ(changes, std::vector<Control*>{nullptr});
}

TEST_F(FocusedGrandchild, DisablingAnAncestorDropsTheFocus)
{
    // SetEnabled writes the flag through the whole subtree, down to the grandchild.
    parent->SetEnabled(false);
    EXPECT_FALSE(child->Enabled);
    EXPECT_FALSE(grandchild->Enabled);
    EXPECT_EQ(manager.GetFocused(), nullptr);
    EXPECT_EQ(changes, std::vector<Control*>{nullptr});
}

TEST_F(FocusedGrandchild, HidingASiblingKeepsTheFocus)
{
    // In the same tree but not above the focused control, so neither hiding nor disabling it may
    // touch the focus.
    auto sibling = RecordingControl::Make("s", log);
    parent->AddChild(sibling);
    sibling->Hide();
    sibling->SetEnabled(false);
    EXPECT_EQ(manager.GetFocused(), grandchild.Get());
}

TEST_F(FocusedGrandchild, DestroyingTheParentLeavesNoFocus)
{
    // These two resets destroy nothing yet, as the tree still holds both controls. Without them
    // the grandchild would outlive its parent and the test would not cover its destruction.
    child.Reset();
    grandchild.Reset();
    parent.Reset();
    EXPECT_EQ(manager.GetFocused(), nullptr);
    EXPECT_EQ(changes, std::vector<Control*>{nullptr});
}

// Installs a 200 x 200 recording display as the current one, because painting finds its display
// through that global. TearDown clears the pointer while the display member still exists.
class ControlPaint : public ::testing::Test {
protected:
    void SetUp() override { ShapeDisplay::SetCurrent(&display); }
    void TearDown() override { ShapeDisplay::SetCurrent(nullptr); }

    RecordingDisplay display{200, 200};
};

TEST_F(ControlPaint, NoChildrenNoClip)
{
    auto c = RecordingControl::Make("c", nullptr, 5, 5);
    // The qualified name bypasses the recording override and runs the base painting itself.
    c->Control::Paint();
    EXPECT_TRUE(display.Calls().empty());
}

TEST_F(ControlPaint, VisibleChildrenEachClippedToTheirRectangleThenRestored)
{
    auto log = std::make_shared<Log>();
    auto parent = RecordingControl::Make("p", log, 10, 10, 100, 100);
    auto a = RecordingControl::Make("a", log, 20, 30, 40, 50);
    auto hidden = RecordingControl::Make("h", log, 0, 0);
    auto b = RecordingControl::Make("b", log, 1, 2, 3, 4);
    hidden->Visible = false;
    parent->AddChild(a);
    parent->AddChild(hidden);
    parent->AddChild(b);
    // A clip of its own kind, so that putting the earlier one back can be told apart from simply
    // removing the clip.
    ShapeRect before(5, 6, 150, 160);
    display.SetClipRect(&before);
    display.ClearCalls();
    parent->Control::Paint();
    EXPECT_EQ(*log, (Log{"a:paint", "b:paint"}));
    auto clips = display.CallsOf("SetClipRect");
    ASSERT_EQ(clips.size(), 3u);
    // Clips are left, top, right, bottom: 20 + 40 = 60 and 30 + 50 = 80. The parent's position
    // (10, 10) is not added, so children are placed in the same coordinates as their parent.
    EXPECT_EQ(clips[0].ints, (std::vector<int>{20, 30, 60, 80}));
    EXPECT_EQ(clips[1].ints, (std::vector<int>{1, 2, 4, 6}));
    EXPECT_EQ(clips[2].ints, (std::vector<int>{5, 6, 150, 160}));
}

TEST(ControlHandlersTest, ListenerGatesEveryHandler)
{
    auto c = RecordingControl::Make("c", nullptr);
    int clicks = 0;
    int flag = 0;
    c->handlers.onClick = [&](Control*) { ++clicks; };
    c->handlers.onDrawItem = [&](Control*, int item, const ShapeRect&) { return item == 3; };
    c->OnClick();
    EXPECT_EQ(clicks, 0);
    // The handler would accept item 3, but without a listener it is not asked and the result is
    // false.
    EXPECT_FALSE(c->Fire(c->handlers.onDrawItem, 3, ShapeRect()));
    // Any address will do here: the listener only has to be non-null for the handlers to run.
    c->handlers.listener = &flag;
    c->OnClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(c->Fire(c->handlers.onDrawItem, 3, ShapeRect()));
    // An empty handler is skipped; a handler's result defaults to false.
    c->handlers.onDrawItem = nullptr;
    EXPECT_FALSE(c->Fire(c->handlers.onDrawItem, 3, ShapeRect()));
    // No onEnter handler was ever set, so this must simply return.
    c->OnEnter();
}

// A listener with member-function handlers, bound with ControlHandlers::Bind.
struct Screen {
    std::vector<std::string> seen;
    void OnClick(Control*) { seen.push_back("click"); }
    void OnDown(Control*, int button, int x, int y)
    {
        seen.push_back("down " + std::to_string(button) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void OnChar(Control*, const std::string& text) { seen.push_back("char " + text); }
    // Compares two arguments, so the result is true only if both arrive intact.
    bool OnDrawItem(Control*, int item, const ShapeRect& r) { return item == r.left; }
};

TEST(ControlHandlersTest, BindCallsMembersOfTheListener)
{
    Screen screen;
    auto c = RecordingControl::Make("c", nullptr);
    ControlHandlers block;
    block.listener = &screen;
    block.onClick = ControlHandlers::Bind(&screen, &Screen::OnClick);
    block.onMouseDown = ControlHandlers::Bind(&screen, &Screen::OnDown);
    block.onChar = ControlHandlers::Bind(&screen, &Screen::OnChar);
    block.onDrawItem = ControlHandlers::Bind(&screen, &Screen::OnDrawItem);
    // The block is filled separately and then copied in; the copy must keep the bindings to
    // screen, which has to outlive their use.
    c->handlers = block;
    c->OnClick();
    c->OnMouseDown(1, 2, 3);
    c->OnChar("z");
    // No handler is bound for the release, so it leaves no entry in the list checked below.
    c->OnMouseUp(0, 1, 1, true);
    EXPECT_TRUE(c->Fire(c->handlers.onDrawItem, 7, ShapeRect(7, 0, 9, 9)));
    EXPECT_EQ(screen.seen, (std::vector<std::string>{"click", "down 1 2 3", "char z"}));
}

TEST(ControlPropertiesTest, RegisterThenApplyRoundTrips)
{
    // The flags set below are all the opposite of a control's defaults, so a field that is not
    // carried over shows up in the target.
    auto source = RecordingControl::Make("s", nullptr, 1, 2, 3, 4);
    source->GroupId = 7;
    source->Enabled = false;
    source->Visible = false;
    source->Draggable = true;
    source->Pickable = false;
    source->ShowHint = true;
    source->Hint = "tip";
    YRObject object(nullptr, RefPtr<Control>(), 3, "x");
    source->RegisterProperties(object, "Sub.");
    const char* names[] = {"Left", "Top", "Width", "Height", "GroupId", "Enabled",
                           "Visible", "Draggable", "Pickable", "ShowHint", "Hint"};
    // Stops here if the count is off, before the loop asks for properties by index.
    ASSERT_EQ(object.PropertyCount(), 11);
    // The order of registration is pinned as well as the names; the first one has to be
    // "Sub.Left".
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(object.GetProperty(i)->GetName(), std::string("Sub.") + names[i]);
    // One sample of each kind: Left at 0, Enabled at 5 and Hint at 10.
    EXPECT_EQ(object.GetProperty(0)->GetKind(), PROP_INT);
    EXPECT_EQ(object.GetProperty(5)->GetKind(), PROP_BOOL);
    EXPECT_EQ(object.GetProperty(10)->GetKind(), PROP_STRING);

    auto target = RecordingControl::Make("t", nullptr);
    target->ApplyProperties(object, "Sub.");
    EXPECT_EQ(target->Left, 1);
    EXPECT_EQ(target->Top, 2);
    EXPECT_EQ(target->Width, 3);
    EXPECT_EQ(target->Height, 4);
    EXPECT_EQ(target->GroupId, 7);
    EXPECT_FALSE(target->Enabled);
    EXPECT_FALSE(target->Visible);
    EXPECT_TRUE(target->Draggable);
    EXPECT_FALSE(target->Pickable);
    EXPECT_TRUE(target->ShowHint);
    EXPECT_EQ(target->Hint, "tip");
}

TEST(ControlPropertiesTest, MissingPropertiesLeaveFieldsAlone)
{
    YRObject object(nullptr, RefPtr<Control>(), 3, "x");
    object.AddProperty(Property("Left", int32_t(42)));
    // A property of the wrong kind is treated like a missing one, so Top keeps its 6.
    object.AddProperty(Property("Top", std::string("not a number")));  // wrong kind
    auto c = RecordingControl::Make("c", nullptr, 5, 6, 7, 8);
    c->ApplyProperties(object, "");
    EXPECT_EQ(c->Left, 42);
    EXPECT_EQ(c->Top, 6);
    EXPECT_EQ(c->Width, 7);
    EXPECT_TRUE(c->Visible);
    c->ApplyProperties(object, "Other.");  // prefix finds nothing
    EXPECT_EQ(c->Left, 42);
}

}  // namespace
