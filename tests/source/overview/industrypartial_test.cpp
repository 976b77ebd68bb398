// The industry page in the signed-in window, on an off-screen surface that
// keeps its pixels, walked as a person uses it (industrywalk.h). Each
// picture the window draws within the boxes that changed must equal a
// whole redraw of the same state, pixel for pixel: a pixel that differs is
// one a person sees left over from an older picture.
#include "industrywalk.h"
#include "support/windowtexts.h"


#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

class IndustryPartialRedrawTest : public WindowTextsTest, public IndustryWalk {
protected:
    RTContext* WalkContext() override { return context.Get(); }
    MainFrameUI* WalkFrame() override { return frame; }
    GameCenter* WalkCenter() override { return center.get(); }
    void PressAt(int x, int y) override
    {
        context->OnMouseMove(0, x, y);
        context->OnMouseDown(0, x, y);
        context->OnMouseUp(0, x, y);
    }
    void MoveTo(int x, int y) override { context->OnMouseMove(0, x, y); }
    void WheelAt(int x, int y, float notches) override { context->OnWheel(x, y, notches); }
    void ResizeWindow(Size size) override
    {
        context->Resize(size.width, size.height, false);
        size_ = {size.width, size.height};
    }

    // The window at the size on a surface that keeps its pixels, drawn whole
    // once and at rest.
    void Open(WindowTextsSize size)
    {
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        size_ = size;
        context->SetKeepsPixels(true);
        Settle();
    }
    // Draws the whole window, then ticks until it rests.
    void Settle()
    {
        context->RequestFrame();
        int still = 0;
        for (int i = 0; i < 400 && still < 3; ++i)
            still = context->Tick() ? 0 : still + 1;
        ASSERT_GE(still, 3) << "the window never came to rest";
    }

    // The window's pixels: it lies in the surface's lowest rows, as GL
    // counts them from the bottom.
    std::vector<uint32_t> WindowPixels() const
    {
        return gl.ReadRect(0, gl.Height() - size_.height, size_.width, size_.height);
    }

    // The first pixel of the picture on the surface that differs from a
    // whole redraw of the window's present state, described; empty when
    // none does. The redraw is the picture the window goes on from.
    std::string DifferenceFromWholeRedraw() override
    {
        const std::vector<uint32_t> partial = WindowPixels();
        // With no time passing: an animation stays where the picture showed it.
        context->Freeze(true);
        context->RequestFrame();
        const bool drawn = context->Tick();
        context->Freeze(false);
        if (!drawn)
            return "the whole redraw drew nothing";
        const std::vector<uint32_t> whole = WindowPixels();
        const std::string difference = PixelDifference(partial, whole, size_.width);
        if (!difference.empty())
            DumpPictures(partial, whole, size_.width, true, "offscreen-" + std::to_string(++faultNo_));
        return difference;
    }

    // Frames as the window draws them after a step, until it rests, each
    // one drawn within boxes compared with a whole redraw. Without rest,
    // the window draws frames for a little over a second and goes on.
    std::vector<std::string> FramesUntilRest(bool rest = true)
    {
        return CompareFrames(
            [this, rest] {
                if (!rest)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return context->Tick();
            },
            rest, {3, 400});
    }

    WindowTextsSize size_{};
    int faultNo_ = 0;
};

TEST_F(IndustryPartialRedrawTest, EachPictureDrawnWithinItsBoxesEqualsAWholeRedraw)
{
    Open({1920, 1080});
    if (HasFatalFailure() || IsSkipped())
        return;
    for (const Step& step : Steps()) {
        SCOPED_TRACE(step.name);
        step.act();
        if (HasFatalFailure())
            return;
        for (const std::string& fault : FramesUntilRest(!step.moves))
            ADD_FAILURE() << fault;
    }
    // The steps reached the page and the classification they pressed.
    IndustryPageframeUI* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetKind(), 2);
    EXPECT_FALSE(page->GetCells().empty());
}

}  // namespace

namespace {

// The busy indicator turns by itself: a frame in which its dots happen to
// stay where they were (no time passed, or too little to move a pixel) must
// not let the window come to rest under it, or the dots stop on the screen
// while they go on turning, and the picture left is an older one. On the
// test's own clock, each case draws the turning indicator, then frames that
// move it by the steps given, and then compares the picture left with a
// whole redraw.
TEST_F(IndustryPartialRedrawTest, TheBusyIndicatorGoesOnTurningAfterAFrameThatMovedNothing)
{
    Open({1920, 1080});
    if (HasFatalFailure() || IsSkipped())
        return;
    struct Case {
        const char* name;
        std::vector<uint32_t> stepsMs;
    };
    const Case cases[] = {
        {"one frame with no time between", {0, 20, 20, 20}},
        {"two frames with no time between", {0, 0, 20, 20, 20}},
        {"frames a millisecond apart", {1, 1, 1, 1, 20, 20, 20}},
        {"frames far apart", {40, 40, 40}},
    };
    Clock::SetManual(true);
    Clock::SetTickMs(1000000);
    context->StartClock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostBusy(1);
        // Shown and turning at full strength (the fade in takes a second).
        for (int i = 0; i < 70; ++i) {
            Clock::Advance(20);
            context->Tick();
        }
        for (uint32_t ms : c.stepsMs) {
            Clock::Advance(ms);
            context->Tick();
        }
        const std::string difference = DifferenceFromWholeRedraw();
        EXPECT_TRUE(difference.empty()) << "the picture left: " << difference;
        PostBusy(0);
        for (int i = 0; i < 50; ++i) {
            Clock::Advance(20);
            context->Tick();
        }
    }
    Clock::SetManual(false);
}

}  // namespace
