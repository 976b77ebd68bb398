// The charts' cross-hair: brought up and taken down by double clicks, carried
// by moves while up, with and without a lock button.
#include "source/frame/chartcursor.h"

#include "Vexo/base/refcountable.h"
#include "Vexo/ui/control.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records what the cursor asked of its screen, in order.
struct Screen {
    std::string calls;
    ChartCursor Make(ChartCursor::Kind kind)
    {
        return ChartCursor(kind, [this] { calls += "pick "; }, [this] { calls += "dismissed "; });
    }
};

TEST(ChartCursorTest, LockButtonCursorFollowsTheButton)
{
    Screen screen;
    ChartCursor cursor = screen.Make(ChartCursor::kLockButton);
    RefPtr<Control> button = RefPtr<Control>::Adopt(new Control);
    button->Visible = false;
    // Without its button the cursor never comes up.
    cursor.DoubleClick(5, 6);
    EXPECT_FALSE(cursor.IsUp());
    EXPECT_FALSE(cursor.Move(7, 8));
    EXPECT_EQ(screen.calls, "");

    cursor.SetLockButton(button.Get());
    const struct {
        const char* action;
        int x, y;
        bool up;
        int pointerX, pointerY;
        const char* calls;
    } steps[] = {
        {"move", 1, 2, false, 0, 0, ""},          // not up: the move is a drag
        {"double", 10, 20, true, 10, 20, "pick "}, // locks at the pointer
        {"move", 30, 40, true, 30, 40, "pick "},   // follows while locked
        {"double", 50, 60, false, 30, 40, "dismissed "},
        {"move", 70, 80, false, 30, 40, ""},
        {"double", 90, 95, true, 90, 95, "pick "},
        {"takedown", 0, 0, false, 90, 95, "dismissed "}, // the button's click
    };
    for (const auto& s : steps) {
        screen.calls.clear();
        const std::string action = s.action;
        if (action == "double")
            cursor.DoubleClick(s.x, s.y);
        else if (action == "move")
            EXPECT_EQ(cursor.Move(s.x, s.y), s.up) << action << " " << s.x;
        else
            cursor.TakeDown();
        EXPECT_EQ(cursor.IsUp(), s.up) << action << " " << s.x;
        EXPECT_EQ(button->Visible, s.up) << action << " " << s.x;
        EXPECT_EQ(cursor.GetPointerX(), s.pointerX) << action << " " << s.x;
        EXPECT_EQ(cursor.GetPointerY(), s.pointerY) << action << " " << s.x;
        EXPECT_EQ(screen.calls, s.calls) << action << " " << s.x;
    }
    // Hiding the button elsewhere unlocks the cursor too.
    cursor.DoubleClick(1, 1);
    button->Visible = false;
    EXPECT_FALSE(cursor.IsUp());
}

TEST(ChartCursorTest, PickedCursorIsUpOnlyWhereThePickPlacedIt)
{
    std::string calls;
    bool hit = false;
    ChartCursor* self = nullptr;
    ChartCursor cursor(
        ChartCursor::kShownByPick,
        [&] {
            calls += "pick ";
            if (hit)
                self->SetShown(true);
        },
        [&] { calls += "dismissed "; });
    self = &cursor;
    // A double click that hits nothing leaves the cursor down, and so moves
    // stay drags.
    cursor.DoubleClick(3, 4);
    EXPECT_EQ(calls, "pick ");
    EXPECT_FALSE(cursor.IsUp());
    EXPECT_EQ(cursor.GetPointerX(), 3);
    EXPECT_FALSE(cursor.Move(5, 6));
    EXPECT_EQ(cursor.GetPointerX(), 3);
    // A hit brings it up; the next double click takes it down.
    hit = true;
    calls.clear();
    cursor.DoubleClick(7, 8);
    EXPECT_TRUE(cursor.IsUp());
    EXPECT_TRUE(cursor.Move(9, 10));
    EXPECT_EQ(cursor.GetPointerY(), 10);
    cursor.DoubleClick(11, 12);
    EXPECT_FALSE(cursor.IsUp());
    EXPECT_EQ(cursor.GetPointerX(), 9);
    EXPECT_EQ(calls, "pick pick dismissed ");
    // TakeDown with no lock button only clears the flag.
    cursor.SetShown(true);
    cursor.TakeDown();
    EXPECT_FALSE(cursor.IsUp());
}

TEST(ChartCursorTest, PickItemTakesTheItemUnderThePointer)
{
    // Items centred at 20, 40, 60, 80, 100 (the last past the panel's 90),
    // each spanning 5 either side.
    const auto centre = [](int i) { return 20.0f + 20.0f * static_cast<float>(i); };
    const struct {
        float x;
        int count;
        float width;
        int expected;
    } cases[] = {
        {40.0f, 5, 90.0f, 1},    // on a centre
        {45.0f, 5, 90.0f, 1},    // on a span's right edge
        {35.0f, 5, 90.0f, 1},    // on a span's left edge
        {50.0f, 5, 90.0f, 1},    // in the gap: the item before the next
        {5.0f, 5, 90.0f, 0},     // left of the first item
        {88.0f, 5, 90.0f, -1},   // right of the last drawn, left of the last
        {120.0f, 5, 90.0f, 4},   // right of every item: the last
        {120.0f, 5, 200.0f, 4},  // the same with every item drawn
        {30.0f, 0, 90.0f, -1},   // no items
        {10.0f, 5, -1.0f, -1},   // a panel without width draws nothing
        {30.0f, 1, 90.0f, 0},    // one item, x right of it
        {100.0f, 5, 100.0f, 4},  // the last centred on the panel's right edge is drawn
        {97.0f, 5, 100.0f, 4},   // and its span's left half picks it
        {88.0f, 5, 100.0f, 3},   // the gap before it: the item before
        // The right edge of the last drawn item's span, the items after it
        // past the panel, still picks it.
        {85.0f, 5, 90.0f, 3},
        {45.0f, 5, 50.0f, 1},
        {44.0f, 5, 50.0f, 1},
        {46.0f, 5, 50.0f, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartCursor::PickItem(c.x, c.count, 5.0f, c.width, centre), c.expected)
            << "x " << c.x << " count " << c.count << " width " << c.width;
    // Items scrolled off the left edge are passed over; left of the first
    // drawn item's span x takes the item before it.
    const auto scrolled = [](int i) { return -30.0f + 20.0f * static_cast<float>(i); };
    EXPECT_EQ(ChartCursor::PickItem(12.0f, 5, 5.0f, 90.0f, scrolled), 2);
    EXPECT_EQ(ChartCursor::PickItem(2.0f, 5, 5.0f, 90.0f, scrolled), 1);
}

} // namespace
