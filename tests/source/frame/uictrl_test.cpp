// The scroll, fade and slide controllers: fling decay, elastic ends, hard
// stops, animated scrolls, fades and eased slides.
#include "screensfixture.h"

#include "Vexo/widgets/scrollbar.h"
#include "source/frame/ui_fadectrl.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/frame/ui_slidectrl.h"

#include <cmath>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The tests run on a bare scroll bar with no screen or manager, so each frame is an explicit
// Update call and the bar's public fields show what the scroller wrote.
class ScrollCtrlTest : public ::testing::Test {
protected:
    ScrollCtrlTest()
    {
        bar->Orientation = ScrollBar::VERTICAL;
        bar->Min = 0;
        bar->Max = 1000;
        bar->Position = 0;
    }

    // Leaves the scroller holding the bar at its maximum, so the next move goes past the end at
    // once. The position is written before Attach, because the scroller starts from what the bar
    // holds when it is attached.
    void AtEnd(int bounce)
    {
        scroller.SetBounceRange(bounce);
        bar->Position = 1000;
        scroller.Attach(bar.Get(), false, true);
    }

    // Frames until the position stops changing (at most ten seconds).
    void Settle()
    {
        // All 600 frames run even when the bar rests earlier, so a controller that moved on after
        // arriving would be caught too.
        for (int i = 0; i < 600; ++i)
            scroller.Update(kFrame);
    }

    // Declared before the scroller and therefore destroyed after it, so a scroller that still
    // holds the bar never outlives it.
    RefPtr<ScrollBar> bar = RefPtr<ScrollBar>::Adopt(new ScrollBar);
    UI_ScrollCtrl scroller{nullptr};
};

// Runs a model of the fling beside the controller. Friction 2 at 60 frames a second multiplies the
// velocity by 1 - 2/60 = 0.9667 each frame, so 100 becomes 96.67 after the first.
TEST_F(ScrollCtrlTest, FlingDecaysByFrictionPerFrameAndStops)
{
    scroller.SetFriction(2.0f);
    bar->Position = 500;
    scroller.Attach(bar.Get(), false, true);
    scroller.SetVelocity(100.0f);
    float v = 100.0f;
    float position = 500.0f;
    int frames = 0;
    // The frame limit ends the loop if the velocity never reaches exactly 0; the frame count
    // checked below then fails.
    while (scroller.GetVelocity() != 0.0f && frames < 10000) {
        scroller.Update(kFrame);
        const float next = v * (1.0f - 2.0f * kFrame);
        // The fling ends once the product of the old and new velocity is 1 or less, which is at
        // about 1 px/s, and the velocity is then set to exactly 0 instead of creeping on.
        if (v * next <= 1.0f) {
            EXPECT_EQ(scroller.GetVelocity(), 0.0f) << "frame " << frames;
        } else {
            EXPECT_NEAR(scroller.GetVelocity() / v, 1.0f - 2.0f / 60.0f, 1e-5f) << "frame " << frames;
            // A positive velocity lowers the position, and the step uses the velocity after
            // friction: 96.67 / 60 = 1.61, so the first frame goes from 500 to about 498.39.
            position -= next * kFrame;
            EXPECT_NEAR(scroller.GetPosition(), position, 1e-2f);
        }
        v = next;
        ++frames;
    }
    EXPECT_EQ(scroller.GetVelocity(), 0.0f);
    // 100 * (1 - 1/30)^n drops to 1 after about 136 frames.
    EXPECT_GT(frames, 130);
    EXPECT_LT(frames, 140);
    // The scroller keeps a fractional position while the bar gets its whole part, so slow movement
    // is not lost to rounding.
    EXPECT_EQ(bar->Position, static_cast<int>(scroller.GetPosition()));
}

TEST_F(ScrollCtrlTest, PastTheEndPinsAtTheBounceRangeAndSpringsBack)
{
    AtEnd(100);
    // One and a half ranges past the end: held at exactly max + R.
    scroller.MoveBy(150.0f);
    EXPECT_EQ(scroller.GetPosition(), 1100.0f);
    EXPECT_EQ(bar->Position, 1100);
    // The bar's own range is widened along with the position, so that 1100 is a valid position
    // while it is over-scrolled. It must shrink again once the spring has come back.
    EXPECT_EQ(bar->Max, 1100);
    EXPECT_TRUE(scroller.IsOverScrolled());
    Settle();
    EXPECT_EQ(scroller.GetPosition(), 1000.0f);
    EXPECT_EQ(bar->Position, 1000);
    EXPECT_EQ(bar->Max, 1000);

    // The same at the start.
    bar->Position = 0;
    // Attaching again makes the scroller take up the position just written to the bar in place of
    // its own.
    scroller.Attach(bar.Get(), false, true);
    scroller.MoveBy(-150.0f);
    EXPECT_EQ(bar->Position, -100);
    EXPECT_EQ(bar->Min, -100);
    Settle();
    EXPECT_EQ(bar->Position, 0);
    EXPECT_EQ(bar->Min, 0);
}

TEST_F(ScrollCtrlTest, DragPastTheEndResistsAndReleaseSpringsBack)
{
    AtEnd(100);
    // Pointer travel is counted from here. The 15 steps below, 490 down to 350, add up to 150 px,
    // and moving the pointer up raises the position.
    scroller.Press(50.0f, 500.0f);
    float pulled = 0.0f;
    // 1.5 ranges of pointer travel upward, 10 px a frame.
    for (int y = 490; y >= 350; y -= 10) {
        scroller.Drag(50.0f, static_cast<float>(y));
        scroller.Update(kFrame);
        EXPECT_LE(scroller.GetPosition(), 1100.0f);
        // The pull may slow down but must not slip back while the pointer keeps going the same
        // way.
        EXPECT_GE(scroller.GetPosition(), pulled);
        pulled = scroller.GetPosition();
    }
    EXPECT_GT(pulled, 1000.0f);
    // The farther out, the less it follows: well short of the pointer's 150.
    EXPECT_LT(pulled, 1100.0f);
    EXPECT_TRUE(scroller.IsPulledFar());
    // Travel is measured on the pointer, not on the content, so the resistance does not reduce it.
    EXPECT_EQ(scroller.GetTravelled(), 150);
    scroller.Release(50.0f, 350.0f);
    // The range is put back at the release itself, before the spring has run.
    EXPECT_EQ(bar->Max, 1000);
    Settle();
    EXPECT_EQ(bar->Position, 1000);
    EXPECT_EQ(bar->Max, 1000);
}

// A range the bar's owner sets while the scroller holds the bar (new rows
// came in) stays, however the scroller lets go of the bar: only a range the
// scroller widened itself past an end is put back.
TEST_F(ScrollCtrlTest, ARangeTheOwnerSetsMeanwhileIsKeptWhenTheScrollerLetsGo)
{
    struct Case {
        const char* name;
        bool dragInside;
        bool toAnotherBar;
    } cases[] = {{"a tap, released", false, false},
                 {"a drag inside the range, released", true, false},
                 {"a tap, then another bar pressed", false, true},
                 {"a drag inside the range, then another bar pressed", true, true}};
    RefPtr<ScrollBar> other = RefPtr<ScrollBar>::Adopt(new ScrollBar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->Min = 0;
        // From position 50, the drag of 10 px below stays well inside 0 to 100, so the scroller
        // has no reason to widen the range itself.
        bar->Max = 100;
        bar->Position = 50;
        scroller.Attach(bar.Get(), false, true);
        scroller.Press(50.0f, 500.0f);
        if (c.dragInside)
            scroller.Drag(50.0f, 490.0f);
        // The owner's change comes between the press and the letting go. A scroller that restored
        // the range it saw at the press would put back 100 here.
        bar->Max = 900;
        bar->Min = 0;
        if (c.toAnotherBar)
            scroller.Attach(other.Get(), false, true);
        else
            scroller.Release(50.0f, 490.0f);
        EXPECT_EQ(bar->Max, 900);
        EXPECT_EQ(bar->Min, 0);
        // Lets go of whichever bar is held, so the next case can reset its range without the
        // scroller holding it.
        scroller.Attach(nullptr, false, true);
    }
}

TEST_F(ScrollCtrlTest, NoBounceRangeStopsHard)
{
    AtEnd(0);
    scroller.MoveBy(50.0f);
    EXPECT_EQ(bar->Position, 1000);
    EXPECT_EQ(bar->Max, 1000);
    scroller.Press(0.0f, 500.0f);
    scroller.Drag(0.0f, 300.0f);
    EXPECT_EQ(bar->Position, 1000);
    scroller.Release(0.0f, 300.0f);
    // A negative velocity raises the position, so this flings against the end where the bar
    // already stands.
    scroller.SetVelocity(-5000.0f);
    Settle();
    EXPECT_EQ(bar->Position, 1000);
    EXPECT_EQ(bar->Max, 1000);
}

// The cases build on each other: the bar goes from 0 to 1000, back to 0, then to 250. A target
// outside the range is cut to the nearest end when the scroll starts, not on arrival.
TEST_F(ScrollCtrlTest, ScrollToIsHeldToTheRangeAndAnimates)
{
    scroller.Attach(bar.Get(), false, true);
    const struct {
        int target;
        int expected;
    } cases[] = {{5000, 1000}, {-30, 0}, {250, 250}};
    for (const auto& c : cases) {
        scroller.ScrollTo(c.target, 2000.0f);
        EXPECT_EQ(scroller.GetAnimationTarget(), c.expected);
        scroller.Update(kFrame);
        EXPECT_NE(bar->Position, c.expected) << "animates, does not jump";
        Settle();
        EXPECT_EQ(bar->Position, c.expected);
        EXPECT_EQ(scroller.GetAnimationSpeed(), 0.0f);
    }
    scroller.ScrollTo(900, 0.0f);
    Settle();
    EXPECT_EQ(bar->Position, 250) << "a speed of 0 starts nothing";
}

TEST_F(ScrollCtrlTest, PressDuringAFastFlingCountsAsADrag)
{
    scroller.Attach(bar.Get(), false, true);
    const int threshold = RTContext::DragThresholdY();
    // The two presses lie on either side of the limit: a velocity of twice the threshold plus 1
    // starts the press with travel already counted, one equal to the threshold starts it at 0. The
    // press stops the fling.
    scroller.SetVelocity(static_cast<float>(2 * threshold + 1));
    scroller.Press(0.0f, 100.0f);
    EXPECT_EQ(scroller.GetTravelled(), 2 * threshold);
    EXPECT_EQ(scroller.GetVelocity(), 0.0f);
    scroller.Release(0.0f, 100.0f);
    scroller.SetVelocity(static_cast<float>(threshold));
    scroller.Press(0.0f, 100.0f);
    EXPECT_EQ(scroller.GetTravelled(), 0);
}

TEST_F(ScrollCtrlTest, DragSetsTheVelocityAndLockingIgnoresInput)
{
    bar->Position = 500;
    scroller.Attach(bar.Get(), false, true);
    scroller.Press(0.0f, 100.0f);
    scroller.Drag(0.0f, 130.0f);
    EXPECT_EQ(bar->Position, 470) << "dragging down shows earlier content";
    scroller.Update(0.1f);
    // The drag covered 30 px in 0.1 s, which is 300 px/s. The velocity takes on half of that, the
    // mean with the 0 it had before.
    EXPECT_FLOAT_EQ(scroller.GetVelocity(), 150.0f);
    scroller.Release(0.0f, 130.0f);
    scroller.SetLocked(true);
    scroller.Press(0.0f, 0.0f);
    scroller.Drag(0.0f, 300.0f);
    scroller.Update(kFrame);
    // Neither the locked drag nor the velocity measured before the release moves the bar.
    EXPECT_EQ(bar->Position, 470);
}

class ControllerScreenTest : public ScreensTest {
protected:
    TestScreen* screen = nullptr;
    void SetUp() override
    {
        ScreensTest::SetUp();
        screen = Open({LayoutObject("BasePanel", 0, 0, 1920, 1024, 3), LayoutObject("A", 10, 10, 100, 100)});
    }
    // Reads the opacity of a control on the screen, since that is where the fade shows. The layout
    // must contain "A", because the lookup result is used unchecked.
    float Alpha() { return screen->Named("A")->GetCanvas().GetOpacity(); }
};

// At speed 1 the way from -1 to 1 takes two seconds. Values below 0 show as opacity 0: nine steps
// of 0.1 reach -0.1, five more reach 0.4, and the last ten are held at 1.
TEST_F(ControllerScreenTest, FadeFromMinusOneShowsNothingForHalfItsTime)
{
    UI_FadeCtrl fade(screen);
    fade.SetSpeed(1.0f);
    fade.Start(-1.0f, 1.0f);
    fade.Update(0.5f);
    EXPECT_EQ(fade.GetCurrent(), -1.0f) << "the first frame counts as 0";
    for (int i = 0; i < 9; ++i)
        fade.Update(0.1f);
    EXPECT_EQ(Alpha(), 0.0f);
    for (int i = 0; i < 5; ++i)
        fade.Update(0.1f);
    EXPECT_NEAR(Alpha(), 0.4f, 1e-4f);
    for (int i = 0; i < 10; ++i)
        fade.Update(0.1f);
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(fade.GetRunningSpeed(), 0.0f);
}

TEST_F(ControllerScreenTest, FadeOfNoDistance)
{
    UI_FadeCtrl fade(screen);
    fade.Exclude(screen->Named("BasePanel"));
    fade.Start(1.0f, 1.0f);
    EXPECT_TRUE(screen->IsVisible()) << "nothing changes without hide when done";
    fade.SetHideWhenDone(true);
    // With no distance to cover, the hiding happens inside Start, without waiting for an Update.
    fade.Start(1.0f, 1.0f);
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_EQ(Alpha(), 1.0f);
}

TEST_F(ControllerScreenTest, FadeOutHidesAndRestoresTheAlpha)
{
    screen->FadeOut(true);
    EXPECT_EQ(screen->GetFadeState(), CustomUI::kFadingOut);
    Run(0.3f);
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_LT(Alpha(), 0.5f);
    Run(0.3f);
    EXPECT_FALSE(screen->IsVisible());
    // The opacity is put back once the screen is hidden, so showing it again does not bring up a
    // transparent screen.
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(screen->GetFadeState(), CustomUI::kFadeNone);
}

TEST_F(ControllerScreenTest, SlideWithoutDistanceFinishesAtOnce)
{
    UI_SlideCtrl slide(screen);
    slide.SetSpeeds(100.0f, 10.0f);
    slide.SetPath(Point(300, 200), Point(300, 200));
    // One Update is enough here, although the first step of a slide with a distance moves nothing.
    slide.Update(0.1f);
    EXPECT_TRUE(slide.IsFinished());
    EXPECT_EQ(screen->GetPosition().x, 300);
    EXPECT_EQ(screen->GetPosition().y, 200);
    EXPECT_EQ(slide.GetProgress(), 0.0f);
}

TEST_F(ControllerScreenTest, SlideEasesAndHidesAFrameAfterArriving)
{
    UI_SlideCtrl slide(screen);
    slide.SetSpeeds(4000.0f, 1000.0f);
    slide.SetHideWhenDone(true);
    slide.SetPath(Point(0, 0), Point(1000, 0));
    slide.Update(1.0f);
    EXPECT_EQ(screen->GetPosition().x, 0) << "the first step is 0";
    slide.Update(1.0f);
    // Capped at 0.05 s: 4000 px/s for one step.
    EXPECT_EQ(screen->GetPosition().x, 200);
    EXPECT_LT(slide.GetRunningSpeed(), 4000.0f);
    float last = slide.GetRunningSpeed();
    while (!slide.IsFinished()) {
        slide.Update(kFrame);
        // The frame of arrival is left out, as the comparison is about slowing down on the way.
        if (!slide.IsFinished()) {
            EXPECT_LE(slide.GetRunningSpeed(), last);
            last = slide.GetRunningSpeed();
        }
    }
    EXPECT_EQ(screen->GetPosition().x, 1000);
    EXPECT_TRUE(screen->IsVisible());
    // The hiding waits for one more Update, so the screen is still visible in the frame where it
    // stands at its target.
    slide.Update(kFrame);
    EXPECT_FALSE(screen->IsVisible());
}

TEST_F(ControllerScreenTest, ScreenSlidesInFromTheRight)
{
    screen->Slide(3, 0, 1.0f, false);
    EXPECT_TRUE(screen->IsSliding());
    // The start position, one screen width to the right, is set by the call itself, before any
    // frame has run.
    EXPECT_EQ(screen->GetPosition().x, 1920);
    Run(2.0f);
    EXPECT_FALSE(screen->IsSliding());
    EXPECT_EQ(screen->GetPosition().x, 0);
}

} // namespace
