/*
 * Checks how a scroll bar and a track bar turn a position into the place of a thumb or tick, and
 * how presses and drags turn back into a position. Tests set fields such as Min, Max and Position
 * directly and then call Update, which lays out the parts and clamps the position. Input goes
 * straight to the mouse methods or, in the thumb drag test, through a ControlManager. Bars made
 * with MakeBar report into a list in the fixture, so a test can check both the values and the
 * number of reports.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/dragbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "Vexo/widgets/scrollbutton.h"
#include "Vexo/widgets/trackbar.h"
#include "Vexo/widgets/trackbartick.h"
#include "widgetfixture.h"

namespace {

using Strings = std::vector<std::string>;

// Googletest builds a new fixture object for each test, so the list of reports starts empty and no
// test depends on the order in which they run.
class ScrollBarTest : public WidgetTest {
protected:
    // A bar whose onChange handler records the position it reports.
    template <class T>
    RefPtr<T> MakeBar(int left, int top, int width, int height)
    {
        auto bar = MakeWidget<T>(left, top, width, height);
        bar->handlers.listener = this;
        // The handler reads Position when it is called, so the expected lists also prove that the
        // bar stores the new position before it reports. The cast relies on the sender being the
        // bar itself, not the arrow or thumb that took the mouse event.
        bar->handlers.onChange = [this](Control* sender) { changes.push_back(static_cast<T*>(sender)->Position); };
        return bar;
    }

    // Holds one entry per report, in order. An unchanged size after a press therefore means that
    // the handler did not run.
    std::vector<int> changes;
};

TEST_F(ScrollBarTest, PartsAreChildrenInOrder)
{
    auto bar = MakeWidget<ScrollBar>(0, 0, 100, 16);
    const auto& children = bar->GetChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].Get(), bar->GetMinusButton());
    EXPECT_EQ(children[1].Get(), bar->GetPlusButton());
    EXPECT_EQ(children[2].Get(), bar->GetDragBar());
    EXPECT_FALSE(bar->GetMinusButton()->IsPlus());
    EXPECT_TRUE(bar->GetPlusButton()->IsPlus());
    // Update has not run here, so these are the sizes the button starts with. Layout later fits
    // the side across the bar, as the 12-pixel-high bar in the next test shows.
    EXPECT_EQ(bar->GetMinusButton()->Width, 16);
    EXPECT_EQ(bar->GetMinusButton()->Height, 15);
    EXPECT_TRUE(bar->GetDragBar()->Draggable);
    EXPECT_EQ(bar->GetDragBar()->BevelStyle, Panel::BEVEL_RAISED);
}

TEST_F(ScrollBarTest, TrackAndArrowsFollowTheOrientation)
{
    // The arrows take 15 pixels at each end of a vertical bar: the track starts at 20 + 15 = 35
    // and is 100 - 30 = 70 long. Across the bar it keeps the full width of 16.
    auto vertical = MakeWidget<ScrollBar>(10, 20, 16, 100);
    vertical->Orientation = ScrollBar::VERTICAL;
    vertical->Update();
    EXPECT_EQ(vertical->TrackTop(), 35);
    EXPECT_EQ(vertical->TrackHeight(), 70);
    EXPECT_EQ(vertical->TrackLeft(), 10);
    EXPECT_EQ(vertical->TrackWidth(), 16);
    EXPECT_EQ(vertical->GetMinusButton()->Top, 20);
    EXPECT_EQ(vertical->GetPlusButton()->Top, 20 + 100 - 15);
    EXPECT_EQ(vertical->GetPlusButton()->Width, 16);

    // Horizontal arrows take 16 pixels each, which leaves 232 - 32 = 200 pixels of track from 10 +
    // 16 = 26. Orientation is not set because horizontal is the default.
    auto horizontal = MakeWidget<ScrollBar>(10, 20, 232, 12);
    horizontal->Update();
    EXPECT_EQ(horizontal->TrackLeft(), 26);
    EXPECT_EQ(horizontal->TrackWidth(), 200);
    EXPECT_EQ(horizontal->GetPlusButton()->Left, 10 + 232 - 16);
    EXPECT_EQ(horizontal->GetPlusButton()->Height, 12);
}

TEST_F(ScrollBarTest, AutoDragSizeHasAMinimum)
{
    // The length is that of the whole bar, arrows included. The automatic thumb is the track
    // divided by the number of positions, counting both ends: 0..9 is ten steps, so 200 / 10 = 20.
    struct Case {
        int orientation, length, min, max;
        int thumb;
    };
    const Case cases[] = {
        {ScrollBar::HORIZONTAL, 232, 0, 9, 20},  // a 200-pixel track in ten steps
        {ScrollBar::HORIZONTAL, 132, 0, 9, 16},  // 10 is below the minimum
        {ScrollBar::VERTICAL, 100, 0, 9, 15},    // 7 is below the vertical minimum
        {ScrollBar::HORIZONTAL, 232, 5, 4, 16},  // an empty range: the minimum
        {ScrollBar::HORIZONTAL, 232, 9, 0, 16},  // Min above Max: the minimum
    };
    for (const Case& c : cases) {
        auto bar = c.orientation == ScrollBar::HORIZONTAL ? MakeWidget<ScrollBar>(0, 0, c.length, 16)
                                                          : MakeWidget<ScrollBar>(0, 0, 16, c.length);
        bar->Orientation = c.orientation;
        bar->AutoDragSize = true;
        bar->Min = c.min;
        bar->Max = c.max;
        bar->Update();
        DragBar* thumb = bar->GetDragBar();
        EXPECT_EQ(c.orientation == ScrollBar::HORIZONTAL ? thumb->Width : thumb->Height, c.thumb)
            << c.length << " " << c.min << ".." << c.max;
    }

    // A glyph sets the minimum from its natural size.
    auto image = MakeImage(40, 8);
    // The track is 100 pixels for ten steps, so the share would be 10. The 40-pixel image scaled
    // by 0.75 is 30 wide, and that becomes the minimum in place of the usual 16.
    auto bar = MakeWidget<ScrollBar>(0, 0, 132, 16);
    bar->AutoDragSize = true;
    bar->Max = 9;
    bar->GetDragBar()->Glyph.image = image.get();
    bar->GetDragBar()->Glyph.width = 0.75f;
    bar->Update();
    EXPECT_EQ(bar->MinimumThumbLength(), 30);
    EXPECT_EQ(bar->GetDragBar()->Width, 30);
}

TEST_F(ScrollBarTest, ThumbIsPlacedFromThePosition)
{
    auto bar = MakeWidget<ScrollBar>(10, 20, 232, 12);
    // AutoDragSize is left off, so Update keeps this width. The thumb can then travel 200 - 20 =
    // 180 pixels, and position 5 of the default 0..10 lands at 26 + 90.
    bar->GetDragBar()->Width = 20;
    struct Case {
        int position, left;
    };
    for (const Case& c : {Case{0, 26}, Case{5, 26 + 90}, Case{10, 26 + 180}, Case{99, 26 + 180}, Case{-5, 26}}) {
        bar->Position = c.position;
        bar->Update();
        EXPECT_EQ(bar->GetDragBar()->Left, c.left) << c.position;
        EXPECT_EQ(bar->GetDragBar()->Top, 20);
        EXPECT_EQ(bar->GetDragBar()->Height, 12);
    }
    // The last case set -5, and Update wrote the clamped value back to the field instead of only
    // limiting where the thumb is drawn.
    EXPECT_EQ(bar->Position, 0);
}

// The thumb stands for Position's place between Min and Max, wherever the
// range starts.
TEST_F(ScrollBarTest, ThumbIsPlacedWithinARangeThatDoesNotStartAtZero)
{
    struct Case {
        int orientation, min, max, position;
        int along;  // the thumb's Left (horizontal) or Top (vertical)
    };
    // The offset is (Position - Min) / (Max - Min) of the free track. For 100..200 at 150 that is
    // half of 180, so 90; on the vertical bar half of 70 - 20 = 50 gives 25.
    const Case cases[] = {
        {ScrollBar::HORIZONTAL, 5, 15, 5, 26},  // a 200-pixel track from 26, thumb 20
        {ScrollBar::HORIZONTAL, 5, 15, 10, 26 + 90},
        {ScrollBar::HORIZONTAL, 5, 15, 15, 26 + 180},
        {ScrollBar::HORIZONTAL, -10, 10, -10, 26},
        {ScrollBar::HORIZONTAL, -10, 10, 0, 26 + 90},
        {ScrollBar::HORIZONTAL, 100, 200, 150, 26 + 90},
        {ScrollBar::HORIZONTAL, 100, 200, 200, 26 + 180},
        {ScrollBar::VERTICAL, 5, 15, 5, 35},  // a 70-pixel track from 35, thumb 20
        {ScrollBar::VERTICAL, 5, 15, 10, 35 + 25},
        {ScrollBar::VERTICAL, 5, 15, 15, 35 + 50},
    };
    for (const Case& c : cases) {
        const bool horizontal = c.orientation == ScrollBar::HORIZONTAL;
        auto bar = horizontal ? MakeWidget<ScrollBar>(10, 20, 232, 12) : MakeWidget<ScrollBar>(10, 20, 16, 100);
        bar->Orientation = c.orientation;
        (horizontal ? bar->GetDragBar()->Width : bar->GetDragBar()->Height) = 20;
        bar->Min = c.min;
        bar->Max = c.max;
        bar->Position = c.position;
        bar->Update();
        EXPECT_EQ(horizontal ? bar->GetDragBar()->Left : bar->GetDragBar()->Top, c.along)
            << c.min << ".." << c.max << " at " << c.position << (horizontal ? " horizontal" : " vertical");
        // Every position in the table lies inside its range, so Update must leave it alone.
        EXPECT_EQ(bar->Position, c.position);
    }
}

TEST_F(ScrollBarTest, ArrowsStepOnlyInsideTheRange)
{
    auto bar = MakeBar<ScrollBar>(0, 0, 200, 16);
    bar->Max = 10;
    // With a page of 4 the third step up would reach 12 and is cut to 10.
    bar->PageSize = 4;
    ScrollButton* plus = bar->GetPlusButton();
    ScrollButton* minus = bar->GetMinusButton();
    plus->OnMouseDown(0, 1, 1);
    plus->OnMouseDown(1, 1, 1);  // the right button steps too
    plus->OnMouseDown(0, 1, 1);  // lowered to Max
    EXPECT_EQ(changes, (std::vector<int>{4, 8, 10}));
    plus->OnMouseDown(0, 1, 1);  // at Max: no change, no handler
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_TRUE(plus->Down);
    // Four presses down give only three reports: 10 to 6, 2 and then -2 raised to 0. The fourth
    // finds the bar at Min already and stays silent.
    minus->OnMouseDown(0, 1, 1);
    minus->OnMouseDown(0, 1, 1);
    minus->OnMouseDown(0, 1, 1);
    minus->OnMouseDown(0, 1, 1);
    EXPECT_EQ(changes, (std::vector<int>{4, 8, 10, 6, 2, 0}));
}

TEST_F(ScrollBarTest, TrackPressPagesTowardsThePress)
{
    auto bar = MakeBar<ScrollBar>(0, 0, 232, 16);
    bar->Max = 10;
    bar->Position = 5;
    bar->PageSize = 3;
    bar->GetDragBar()->Width = 20;
    bar->Update();  // thumb at 16 + 90
    bar->OnMouseDown(0, 50, 5);
    EXPECT_EQ(bar->Position, 2);
    // The thumb has to be laid out again before the next press, since the side is judged from
    // where it sits. At position 2 it covers 52..72, so a press at 200 pages up to 5.
    bar->Update();
    bar->OnMouseDown(0, 200, 5);
    EXPECT_EQ(bar->Position, 5);
    bar->OnMouseDown(1, 5, 5);  // right button: nothing but the handler chain
    EXPECT_EQ(bar->Position, 5);
    bar->Position = 10;
    bar->Update();
    bar->OnMouseDown(0, 231, 5);  // at Max a press beyond still reports
    EXPECT_EQ(changes, (std::vector<int>{2, 5, 10}));
}

// A press comes in the bar's own coordinates while the thumb sits where the
// bar is placed: a bar away from the window's corner pages towards the side
// of the thumb the press is on, in both orientations.
TEST_F(ScrollBarTest, TrackPressOnAPlacedBarComparesWithTheThumbInItsOwnCoordinates)
{
    // The offsets are chosen so that mixing coordinates gives a wrong answer. For the press at 130
    // on the bar at 40, the thumb starts at 106 in the bar but at 146 in the window; compared with
    // 146, the press would page down to 2 instead of up to 8.
    struct Case {
        const char* what;
        int orientation, left, top;
        int x, y;  // the press, in the bar's coordinates
        int position;
    };
    // Position 5 of 10, a 20-pixel thumb on a 200-pixel track: the thumb
    // covers 106..126 of a horizontal bar's length (after a 16-pixel arrow)
    // and 105..125 of a vertical one's (after a 15-pixel arrow).
    const Case cases[] = {
        {"horizontal, before the thumb", ScrollBar::HORIZONTAL, 40, 60, 50, 5, 2},
        {"horizontal, just after the thumb", ScrollBar::HORIZONTAL, 40, 60, 130, 5, 8},
        {"horizontal, far right", ScrollBar::HORIZONTAL, 300, 0, 220, 5, 8},
        {"vertical, above the thumb", ScrollBar::VERTICAL, 30, 200, 5, 50, 2},
        {"vertical, below the thumb", ScrollBar::VERTICAL, 30, 200, 5, 200, 8},
        {"vertical, just below the thumb", ScrollBar::VERTICAL, 0, 40, 5, 130, 8},
    };
    for (const Case& c : cases) {
        const bool horizontal = c.orientation == ScrollBar::HORIZONTAL;
        auto bar = horizontal ? MakeBar<ScrollBar>(c.left, c.top, 232, 16) : MakeBar<ScrollBar>(c.left, c.top, 16, 230);
        bar->Orientation = c.orientation;
        bar->Max = 10;
        bar->Position = 5;
        bar->PageSize = 3;
        if (horizontal)
            bar->GetDragBar()->Width = 20;
        else
            bar->GetDragBar()->Height = 20;
        bar->Update();
        // Taking off the bar's own offset gives the thumb in the bar's coordinates: 16 + 90 = 106
        // or 15 + 90 = 105. If this layout were off, the presses below would prove nothing.
        ASSERT_EQ(horizontal ? bar->GetDragBar()->Left - c.left : bar->GetDragBar()->Top - c.top, horizontal ? 106 : 105)
            << c.what;
        bar->OnMouseDown(0, c.x, c.y);
        EXPECT_EQ(bar->Position, c.position) << c.what;
    }
}

TEST_F(ScrollBarTest, DraggingTheThumbThroughTheManager)
{
    ControlManager manager;
    Strings sounds;
    manager.SetPlaySoundCallback([&](const std::string& s) { sounds.push_back(s); });
    auto bar = MakeBar<ScrollBar>(0, 0, 232, 16);
    bar->Max = 10;
    bar->DraggedSoundName = "drag";
    bar->GetDragBar()->Width = 20;
    manager.AddControl(bar.Get());
    // Lays the thumb out at 16 so that the pointer at x 20 lands on it, 4 pixels in.
    bar->Update();
    DragBar* thumb = bar->GetDragBar();
    ASSERT_EQ(thumb->Left, 16);

    manager.PointerMove(20, 5);
    manager.PointerDown(0, 20, 5);
    // The free track is 200 - 20 = 180 pixels, so a move of 90 gives 90 / 180 of 0..10, which is
    // position 5.
    manager.PointerMove(110, 5);  // 90 pixels: half the free track
    EXPECT_TRUE(thumb->IsDragging());
    EXPECT_EQ(bar->Position, 5);
    EXPECT_EQ(thumb->Left, 106);
    manager.PointerMove(2000, 50);  // past the end: snapped, Max
    EXPECT_EQ(thumb->Left, 16 + 180);
    EXPECT_EQ(thumb->Top, 0);
    EXPECT_EQ(bar->Position, 10);
    // During a drag the pointer owns the thumb's place, and Update must not take it back.
    bar->Update();
    EXPECT_EQ(thumb->Left, 196) << "not moved by the bar while dragged";
    manager.PointerUp(0, 2000, 50);
    // Each change made by the drag gives one report and one sound; letting go adds neither.
    EXPECT_EQ(changes, (std::vector<int>{5, 10}));
    EXPECT_EQ(sounds, (Strings{"drag", "drag"}));
}

TEST_F(ScrollBarTest, NoRangeMeansNoThumb)
{
    auto bar = MakeBar<ScrollBar>(0, 0, 232, 16);
    bar->Min = 5;
    bar->Max = 3;
    bar->GetDragBar()->Width = 20;
    // An arbitrary place that no layout would give, so the check below shows that Update did not
    // touch the thumb.
    bar->GetDragBar()->Left = 77;
    bar->Update();
    EXPECT_EQ(bar->Position, 5) << "below Min becomes Min";
    DragBar* thumb = bar->GetDragBar();
    EXPECT_EQ(thumb->Left, 77) << "left where it was";
    // Without a range the thumb cannot be hit, although x 80 lies within 77..97. The press falls
    // through to the bar.
    EXPECT_EQ(thumb->HitTest(80, 5), nullptr);
    EXPECT_EQ(bar->HitTest(80, 5), bar.Get());

    display.ClearCalls();
    thumb->Paint();
    EXPECT_TRUE(display.Calls().empty());

    // Forces the dragging state directly, because the thumb can no longer be reached by a hit
    // test.
    thumb->SetDragging(true);
    thumb->OnMouseMove(3, 3);
    EXPECT_EQ(bar->Position, 5);
    EXPECT_TRUE(changes.empty());

    // Arrows and track presses still clamp into [Min, Max].
    bar->GetPlusButton()->OnMouseDown(0, 0, 0);
    bar->GetMinusButton()->OnMouseDown(0, 0, 0);
    EXPECT_TRUE(changes.empty());
    // The press is past the thumb at 77..97, so the bar pages up and the result is cut to Max.
    // That moves the position from 5 down to 3, and it is reported.
    bar->OnMouseDown(0, 200, 5);
    EXPECT_EQ(bar->Position, 3);
    EXPECT_EQ(changes, (std::vector<int>{3}));
}

TEST_F(ScrollBarTest, ExtremeValuesDoNotOverflow)
{
    // Left plus width does not fit in an int here, and neither does Max - Min. Most of these calls
    // have no expectation of their own: they are there to run the arithmetic at its limits.
    auto bar = MakeBar<ScrollBar>(std::numeric_limits<int>::max() - 5, 0, std::numeric_limits<int>::max(), 16);
    bar->Min = std::numeric_limits<int>::min();
    bar->Max = std::numeric_limits<int>::max();
    bar->Position = std::numeric_limits<int>::max();
    bar->PageSize = std::numeric_limits<int>::max();
    bar->AutoDragSize = true;
    bar->Update();
    bar->GetPlusButton()->OnMouseDown(0, 0, 0);
    bar->GetMinusButton()->OnMouseDown(0, 0, 0);
    bar->GetMinusButton()->OnMouseDown(0, 0, 0);
    bar->OnMouseDown(0, std::numeric_limits<int>::max(), 0);
    bar->Update();
    DragBar* thumb = bar->GetDragBar();
    thumb->SetDragging(true);
    // A thumb far before the track must give exactly Min, not a value that wrapped around.
    thumb->Left = std::numeric_limits<int>::min();
    thumb->OnMouseMove(0, 0);
    EXPECT_EQ(bar->Position, std::numeric_limits<int>::min());

    // A negative length at the lowest coordinate takes the same layout and paint code through the
    // other end of the int range.
    auto vertical = MakeWidget<ScrollBar>(0, std::numeric_limits<int>::min(), 16, std::numeric_limits<int>::min());
    vertical->Orientation = ScrollBar::VERTICAL;
    vertical->AutoDragSize = true;
    vertical->Update();
    vertical->Paint();
}

TEST_F(ScrollBarTest, GlyphThumbIsDrawnInThreePieces)
{
    auto image = MakeImage(40, 10);
    auto bar = MakeWidget<ScrollBar>(0, 0, 232, 10);
    DragBar* thumb = bar->GetDragBar();
    thumb->Glyph.image = image.get();
    thumb->Width = 100;
    bar->Update();
    display.ClearCalls();
    thumb->Paint();
    const auto draws = display.CallsOf("DrawTexture");
    ASSERT_EQ(draws.size(), 3u);
    const int l = thumb->Left;
    // Each list is the source rectangle followed by the target rectangle, as left, top, right,
    // bottom. The ends keep their 10 pixels and the middle 20 are stretched to the remaining 80;
    // both ends are drawn before the middle.
    EXPECT_EQ(draws[0].ints, (std::vector<int>{0, 0, 10, 10, l, 0, l + 10, 10}));
    EXPECT_EQ(draws[1].ints, (std::vector<int>{30, 0, 40, 10, l + 90, 0, l + 100, 10}));
    EXPECT_EQ(draws[2].ints, (std::vector<int>{10, 0, 30, 10, l + 10, 0, l + 90, 10}));
    EXPECT_EQ(display.Count("FillRect"), 0);
}

TEST_F(ScrollBarTest, PartsOutliveTheirBarSafely)
{
    auto bar = MakeWidget<ScrollBar>(0, 0, 100, 16);
    // These references keep the parts alive after the bar is released. A part must then notice
    // that its owner is null and ignore input, painting and hit tests.
    RefPtr<ScrollButton> plus = bar->GetPlusButton();
    RefPtr<DragBar> thumb = bar->GetDragBar();
    bar.Reset();
    EXPECT_EQ(plus->GetOwner(), nullptr);
    plus->Update();
    plus->OnMouseDown(0, 0, 0);
    thumb->Update();
    thumb->SetDragging(true);
    thumb->OnMouseMove(1, 1);
    thumb->Paint();
    EXPECT_EQ(thumb->HitTest(0, 0), nullptr);
}

TEST_F(ScrollBarTest, PropertiesWithPrefixedParts)
{
    ControlManager manager;
    YRProject project(&manager);
    auto bar = MakeWidget<ScrollBar>(0, 0, 100, 16);
    YRObject object(&project, bar.Get(), 6, "bar");
    EXPECT_EQ(object.PropertyNamed("Orientation")->GetText(), "HORIZONTAL");
    EXPECT_EQ(object.PropertyNamed("DraggedSoundName")->GetKind(), PROP_FILE);
    ASSERT_NE(object.PropertyNamed("MinusButton.Width"), nullptr);
    ASSERT_NE(object.PropertyNamed("PlusButton.Glyph"), nullptr);
    ASSERT_NE(object.PropertyNamed("DragBar.BevelStyle"), nullptr);
    // The bar's own properties come first, then those of the parts in the order of its children.
    EXPECT_LT(object.FindProperty("Orientation"), object.FindProperty("MinusButton.Left"));
    EXPECT_LT(object.FindProperty("MinusButton.Left"), object.FindProperty("PlusButton.Left"));
    EXPECT_LT(object.FindProperty("PlusButton.Left"), object.FindProperty("DragBar.Left"));

    object.PropertyNamed("Orientation")->SetText("VERTICAL");
    object.PropertyNamed("Max")->SetText("50");
    object.PropertyNamed("Position")->SetText("nan");  // not a number: unchanged
    object.PropertyNamed("PlusButton.Height")->SetText("20");
    object.PropertyNamed("DragBar.Color")->SetText("ff00ff00");
    // Changes the bar behind the object's back. The object still holds the 0 it registered, and
    // applying it overwrites the 7.
    bar->Position = 7;
    bar->ApplyProperties(object, "");
    EXPECT_EQ(bar->Orientation, ScrollBar::VERTICAL);
    EXPECT_EQ(bar->Max, 50);
    EXPECT_EQ(bar->Position, 0) << "the registered value stays";
    EXPECT_EQ(bar->GetPlusButton()->Height, 20);
    EXPECT_EQ(bar->GetDragBar()->Color, Color(0, 1, 0, 1));
}

TEST_F(ScrollBarTest, TrackBarTickIsCentredOnThePosition)
{
    auto bar = MakeWidget<TrackBar>(100, 50, 200, 31);
    TrackBarTick* tick = bar->GetTick();
    EXPECT_EQ(tick->Width, 16);
    EXPECT_EQ(tick->Height, 15);
    struct Case {
        int position, left;
    };
    // The tick's centre, not its edge, marks the position, so it may hang over both ends: 100 +
    // 200 * 5 / 10 - 8 = 192, and 92 at position 0. Positions outside the range are held at the
    // ends.
    for (const Case& c : {Case{0, 92}, Case{5, 192}, Case{10, 292}, Case{20, 292}, Case{-3, 92}}) {
        bar->Position = c.position;
        bar->Update();
        EXPECT_EQ(tick->Left, c.left) << c.position;
        EXPECT_EQ(tick->Top, 50 + 8);
    }

    auto vertical = MakeWidget<TrackBar>(10, 100, 21, 100);
    vertical->Orientation = TrackBar::VERTICAL;
    vertical->Position = 3;
    vertical->Update();
    // Half of the 15-pixel height is rounded down to 7. Across the bar the tick is centred too:
    // (21 - 16) / 2 gives 2.
    EXPECT_EQ(vertical->GetTick()->Top, 100 + 30 - 7);
    EXPECT_EQ(vertical->GetTick()->Left, 10 + 2);
}

TEST_F(ScrollBarTest, TrackBarDragAndPress)
{
    auto bar = MakeBar<TrackBar>(100, 50, 200, 31);
    bar->PageSize = 2;
    bar->Update();
    TrackBarTick* tick = bar->GetTick();
    tick->OnMouseMove(0, 0);  // not dragging: nothing, not even the handler
    EXPECT_TRUE(changes.empty());

    tick->SetDragging(true);
    // Puts the tick's centre 60 pixels into a 200-pixel bar, which is position 3 of 0..10.
    tick->Left = 100 + 60 - 8;
    tick->OnMouseMove(0, 0);
    tick->Left = 1000;
    tick->OnMouseMove(0, 0);
    EXPECT_EQ(changes, (std::vector<int>{3, 10}));
    bar->Update();
    EXPECT_EQ(tick->Left, 300 - 8) << "held on the bar";
    tick->SetDragging(false);

    bar->OnMouseDown(0, 10, 5);
    EXPECT_EQ(bar->Position, 8);
    // Moves the tick to position 8, where it covers 152..168 of the bar, so the press at 199
    // counts as after it.
    bar->Update();
    bar->OnMouseDown(0, 199, 5);
    EXPECT_EQ(bar->Position, 10);
    EXPECT_EQ(changes, (std::vector<int>{3, 10, 8, 10}));

    // No range, or a bar without length: drags are ignored.
    bar->Min = 10;
    // Min now equals Max, so there is no range to map a drag onto. The second move restores the
    // range but has a zero width, which would otherwise be the divisor.
    tick->SetDragging(true);
    tick->OnMouseMove(0, 0);
    bar->Min = 0;
    bar->Width = 0;
    tick->OnMouseMove(0, 0);
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(ScrollBarTest, TrackBarProperties)
{
    ControlManager manager;
    YRProject project(&manager);
    auto bar = MakeWidget<TrackBar>(0, 0, 100, 16);
    YRObject object(&project, bar.Get(), 7, "track");
    ASSERT_NE(object.PropertyNamed("Tick.Width"), nullptr);
    // The prefix sends the value to the tick, while PageSize without one stays with the bar.
    object.PropertyNamed("Tick.Width")->SetText("9");
    object.PropertyNamed("PageSize")->SetText("4");
    bar->ApplyProperties(object, "");
    EXPECT_EQ(bar->GetTick()->Width, 9);
    EXPECT_EQ(bar->PageSize, 4);
}

}  // namespace
