// The industry page in the signed-in window as the program shows it: a real
// window on the test's own Xvfb, its frames presented by the window's own
// swap, presses and new sizes reaching it as X events, walked as a person
// uses it (industrywalk.h). Each picture the window drew within the boxes
// that changed, read back from the X server, must equal a whole redraw of
// the same state: a pixel that differs is one a person sees left over from
// an older picture. A surface that keeps no pixels draws every frame whole,
// and the walk then has nothing to compare.
#include "support/contextwindow.h"
#include "industrywalk.h"
#include "support/mediadirectory.h"
#include "support/windowtexts.h"

#include "platform/x11connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class IndustryWindowTest : public ContextWindowTest, public IndustryWalk {
public:
    IndustryWindowTest() { screen = "1920x1080x24"; }

protected:
    void SetUp() override
    {
        ContextWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        media_.emplace();
        ASSERT_TRUE(media_->Entered());
        EnterSignedInData(folder, center_);
    }
    void TearDown() override
    {
        frame_ = nullptr;
        ContextWindowTest::TearDown();
        LeaveSignedInData(center_);
        media_.reset();
    }

    RTContext* WalkContext() override { return context.Get(); }
    MainFrameUI* WalkFrame() override { return frame_; }
    GameCenter* WalkCenter() override { return center_.get(); }
    void PressAt(int x, int y) override
    {
        // A second apart: no two presses make a double click.
        time_ += 1000;
        SendMotion(form->Handle(), x, y);
        SendButton(form->Handle(), true, 1, x, y, time_);
        SendButton(form->Handle(), false, 1, x, y, time_ + 50);
        XSync(driver, False);
    }
    void MoveTo(int x, int y) override
    {
        SendMotion(form->Handle(), x, y);
        XSync(driver, False);
    }
    void WheelAt(int x, int y, float notches) override
    {
        // X reports a notch as a press and a release of button 4 (up) or 5.
        const unsigned button = notches > 0 ? 4u : 5u;
        SendMotion(form->Handle(), x, y);
        for (float n = 0; n < std::fabs(notches); n += 1.0f) {
            time_ += 100;
            SendButton(form->Handle(), true, button, x, y, time_);
            SendButton(form->Handle(), false, button, x, y, time_ + 10);
        }
        XSync(driver, False);
    }
    void ResizeWindow(Size size) override
    {
        XResizeWindow(driver, form->Handle(), static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
        XSync(driver, False);
        ASSERT_TRUE(PumpUntil([&] {
            int w = 0, h = 0;
            context->GetUIManager()->GetScreenSize(w, h);
            return w == size.width && h == size.height;
        })) << "the window never took its new size";
        size_ = size;
    }

    // The window with the signed-in main frame at 1920 x 1080, drawn and at
    // rest.
    void Open()
    {
        OpenContextWindow();
        if (HasFatalFailure())
            return;
        frame_ = new MainFrameUI;
        ASSERT_TRUE(frame_->Open(true));
        frame_->SetVisible(true);
        context->GetUIManager()->SendEvent(UIEvent(SchoolStomp::kMsgBattery, 0, 0, nullptr));
        ResizeWindow({1920, 1080});
        if (HasFatalFailure())
            return;
        context->RequestFrame();
        for (const std::string& fault : FramesUntilRest())
            ADD_FAILURE() << "opening: " << fault;
    }

    // The window's pixels as the X server shows them, rows top first.
    std::vector<uint32_t> WindowPixels()
    {
        if (Display* display = X11Connection::IfOpen())
            XSync(display, False);
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(driver, form->Handle(), 0, 0, static_cast<unsigned>(size_.width),
                                  static_cast<unsigned>(size_.height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        pixels.resize(static_cast<size_t>(size_.width) * static_cast<size_t>(size_.height));
        for (int y = 0; y < size_.height; ++y)
            for (int x = 0; x < size_.width; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(size_.width) + static_cast<size_t>(x)] =
                    static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        XDestroyImage(image);
        return pixels;
    }

    // How the picture on the window differs from a whole redraw of the
    // window's present state; empty when it does not. The redraw is the
    // picture the window goes on from.
    std::string DifferenceFromWholeRedraw() override
    {
        const std::vector<uint32_t> partial = WindowPixels();
        // With no time passing: an animation stays where the picture
        // showed it.
        context->Freeze(true);
        context->RequestFrame();
        const bool drawn = form->Frame();
        context->Freeze(false);
        if (!drawn)
            return "the whole redraw drew nothing";
        const std::vector<uint32_t> whole = WindowPixels();
        const std::string difference = PixelDifference(partial, whole, size_.width);
        if (!difference.empty())
            DumpPictures(partial, whole, size_.width, false, "window-" + std::to_string(++faultNo_));
        return difference;
    }

    // Frames as the window's loop draws them, its X events delivered
    // between them, until it rests, each one drawn within boxes compared
    // with a whole redraw. Without rest, the window draws frames for a
    // little over a second and goes on.
    std::vector<std::string> FramesUntilRest(bool rest = true)
    {
        return CompareFrames(
            [this] {
                PumpMessagesBriefly();
                return form->Frame();
            },
            rest, {8, 3000}, &limitedFrames_);
    }

    MainFrameUI* frame_ = nullptr;
    std::unique_ptr<GameCenter> center_;
    Size size_{0, 0};
    unsigned long time_ = 1000;
    int limitedFrames_ = 0;
    int faultNo_ = 0;

private:
    std::optional<MediaDirectory> media_;
};

TEST_F(IndustryWindowTest, EachPictureDrawnWithinItsBoxesEqualsAWholeRedraw)
{
    Open();
    if (HasFatalFailure())
        return;
    const bool keeps = form->KeepsPixels();
    for (const Step& step : Steps()) {
        SCOPED_TRACE(step.name);
        step.act();
        if (HasFatalFailure())
            return;
        for (const std::string& fault : FramesUntilRest(!step.moves))
            ADD_FAILURE() << fault;
    }
    IndustryPageframeUI* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetKind(), 2);
    EXPECT_FALSE(page->GetCells().empty());
    // Mesa on Xvfb keeps the window's pixels: the walk drew within boxes.
    if (keeps)
        EXPECT_GT(limitedFrames_, 0);
    std::printf("the window keeps its pixels: %s; pictures drawn within boxes: %d\n", keeps ? "yes" : "no",
                limitedFrames_);
}

}  // namespace
