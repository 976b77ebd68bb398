/*
 * Drives a window context on an off-screen GL context through frames, screenshots, the clock,
 * resizing, input, text focus and the change of the current context. Tests hand the context events
 * or clock steps and compare what the recording screen and widgets noted. Events that are sent
 * arrive at once, while posted ones need a Tick first. Screens are offered pointer input before
 * widgets and can keep it from them. The static callbacks act on the current context, so their
 * effect depends on MakeCurrent and Shutdown.
 */
#include "rtcontextfixture.h"

#include "Vexo/display/decodedpicture.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/image.h"
#include "Vexo/display/jpegfile.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/display/shapefontwin32ex.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/ui/clipboard.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Screens receive a pointer position as one packed number, so the expected event strings are built
// with the same packing.
std::string Packed(int x, int y) { return std::to_string(RTContext::PackPoint(x, y)); }

// ---- frames ----

TEST_F(RTContextTest, EveryFrameStartsFromTheWindowColour)
{
    // Two rounds are needed: the first ends with the whole window painted red, and the second
    // passes only if Tick clears that away.
    for (int frame = 0; frame < 2; ++frame) {
        context->Tick();
        std::vector<uint32_t> pixels = gl.ReadPixels();
        ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
        // Pixels are read with red in the lowest byte, so 0xFF261C1B is red 0x1B, green 0x1C, blue
        // 0x26 at full alpha.
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], 0xFF261C1Bu) << "pixel " << i;
        // Something drawn over it is gone by the next frame.
        ShapeDisplay* display = context->GetDisplay();
        display->Begin2D();
        display->SetColor(0xFF0000FFu);
        display->FillRect(0, 0, kWidth, kHeight);
        display->End2D();
    }
    EXPECT_EQ(RTContext::kClearColour & 0xFF, 0x1Bu);
}

TEST_F(RTContextTest, CaptureScreenWritesTheFramesPixelsTopRowFirst)
{
    context->Tick();
    // A red bar across the top rows tells the picture's top from its bottom.
    ShapeDisplay* display = context->GetDisplay();
    // The bar is drawn after the Tick and captured before another one, which would clear it.
    display->Begin2D();
    display->SetColor(0xFF0000FFu);
    display->FillRect(0, 0, kWidth, 4);
    display->End2D();

    std::string png = folder / "shot.png";
    ASSERT_TRUE(context->CaptureScreen(0, 0, kWidth, kHeight, png));
    DecodedPicture picture;
    ASSERT_TRUE(ReadPngFile(png, picture, false, false)) << picture.error;
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    ASSERT_EQ(picture.channels, 4);
    // The row is counted from the top of the picture and each pixel takes four bytes, red first.
    auto pixelAt = [&](int x, int y) {
        const uint8_t* p = picture.TopRow(y, false) + x * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixelAt(0, 0), (std::vector<int>{0xFF, 0, 0, 0xFF}));
    // Row 3 is the last of the four red rows; the loop below starts at row 4, so an error of a
    // single row would be noticed.
    EXPECT_EQ(pixelAt(kWidth - 1, 3), (std::vector<int>{0xFF, 0, 0, 0xFF}));
    for (int y = 4; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(pixelAt(x, y), (std::vector<int>{0x1B, 0x1C, 0x26, 0xFF})) << x << "," << y;
    }

    // A rectangle of the window: only its pixels, in place.
    std::string part = folder / "part.png";
    // The right and bottom edges are not included: the picture is 30 - 10 = 20 wide and 12 - 2 =
    // 10 high. Its row 0 is row 2 of the window.
    ASSERT_TRUE(context->CaptureScreen(10, 2, 30, 12, part));
    DecodedPicture cut;
    ASSERT_TRUE(ReadPngFile(part, cut, false, false));
    EXPECT_EQ(cut.width, 20);
    EXPECT_EQ(cut.height, 10);
    // Byte 1 is green, which is 0 in the red bar and 0x1C in the window's colour, so it alone
    // tells the two apart.
    EXPECT_EQ(cut.TopRow(0, false)[1], 0);     // red bar rows 2 and 3
    EXPECT_EQ(cut.TopRow(2, false)[1], 0x1C);  // window colour from row 4

    // JPEG: lossy, so only near the colour.
    std::string jpeg = folder / "shot.jpg";
    ASSERT_TRUE(context->CaptureScreen(0, 0, kWidth, kHeight, jpeg));
    DecodedPicture decoded;
    ASSERT_TRUE(ReadJpegFile(jpeg, decoded, false, false)) << decoded.error;
    // The offset uses the decoded channel count, as a JPEG carries no alpha and need not give four
    // bytes a pixel.
    const uint8_t* middle = decoded.TopRow(kHeight / 2, false) + (kWidth / 2) * decoded.channels;
    EXPECT_NEAR(middle[0], 0x1B, 3);
    EXPECT_NEAR(middle[1], 0x1C, 3);
    EXPECT_NEAR(middle[2], 0x26, 3);
}

TEST_F(RTContextTest, RequestedScreenshotsReportEvent31)
{
    OpenScreen("Shots");
    struct Case {
        const char* name;
        std::string path;
        int value;
    } cases[] = {
        {"png", folder / "a.png", 1},
        {"jpeg", folder / "a.jpeg", 1},
        {"unknown extension", folder / "a.gif", 0},
        {"no extension", folder / "shot", 0},
        {"folder missing", folder / "missing/a.png", 0},
    };
    // Failures are reported too, with value 0 and the requested path, so a screen that waits for
    // its picture gets an answer either way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request is only noted here; the next Tick takes the picture and delivers the event
        // within that same frame.
        context->RequestScreenshot(0, 0, 8, 8, c.path);
        context->Tick();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].id, 31);
        EXPECT_EQ(seen[0].value, c.value);
        EXPECT_EQ(seen[0].text, c.path);
        seen.clear();
        // Taken once.
        context->Tick();
        EXPECT_TRUE(seen.empty());
    }
    // Left and right are both 5, so the rectangle has no width and the capture is refused.
    EXPECT_FALSE(context->CaptureScreen(5, 5, 5, 9, folder / "empty.png"));
}

// ---- time ----

TEST_F(RTContextTest, FrameTimeIsRightAcrossTheClockWrap)
{
    Clock::SetManual(true);
    // This is 0xFFFFFFF6, ten milliseconds before the counter wraps to 0. It must be set before
    // StartClock, which takes its starting point from it.
    Clock::SetTickMs(0xFFFFFFFFu - 9u);
    context->StartClock();
    TestUI* screen = OpenScreen("Timed");
    context->Tick();  // first frame after showing: 0
    Clock::Advance(25);  // wraps to 15
    EXPECT_LT(Clock::TickMs(), 100u);
    context->Tick();
    ASSERT_EQ(screen->updates.size(), 2u);
    // The unsigned difference 15 - 0xFFFFFFF6 wraps round to 25, so the step is 0.025 s and not a
    // huge or negative one.
    EXPECT_FLOAT_EQ(screen->updates[1], 0.025f);

    // A second of 25 ms frames gives the rate; frozen frames step by 0.
    for (int i = 0; i < 40; ++i) {
        Clock::Advance(25);
        context->Tick();
    }
    // 40 frames of 25 ms fill 1000 ms, which gives 40 frames a second; the tolerance leaves room
    // for where the counted second begins.
    EXPECT_NEAR(context->GetFps(), 40.0f, 2.0f);
    context->Freeze(true);
    Clock::Advance(50);
    context->Tick();
    // A frozen context still updates its screens each frame but with a step of 0, whatever time
    // has passed.
    EXPECT_EQ(screen->updates.back(), 0.0f);
    // StartClock both ends the freeze and starts measuring afresh, so the next step is 10 ms and
    // the 50 ms spent frozen are not caught up.
    context->StartClock();
    EXPECT_FALSE(context->IsFrozen());
    Clock::Advance(10);
    context->Tick();
    EXPECT_FLOAT_EQ(screen->updates.back(), 0.010f);
}

// ---- scale, fonts, images ----

TEST_F(RTContextTest, ScaleFollowsTheWidthAndRebuildsFontsOnlyWhenItChanges)
{
    glesDisplay* display = context->GetDisplay();
    // Draws a text so that the cache holds at least one entry. Only then does an empty cache after
    // a resize show that the fonts were rebuilt.
    auto cachedTexts = [&] {
        display->Begin2D();
        display->SetFont("any", 12, 0);
        display->TextOut("Ag", 0, 0);
        display->End2D();
        return display->GetTextCacheSize();
    };
    // The scale is the width divided by 1920, and the height plays no part. The drag threshold is
    // 10 times the scale in whole pixels: 1000 / 1920 gives 5.2, so 5, and 2880 / 1920 gives 15.
    struct Step {
        int width;
        int height;
        float scale;
        bool rebuilt;
        int drag;
    } steps[] = {
        {1920, 1080, 1.0f, true, 10},
        {1920, 700, 1.0f, false, 10},   // height alone
        {960, 540, 0.5f, true, 5},
        {1000, 540, 1000 / 1920.0f, true, 5},
        {2880, 1620, 1.5f, true, 15},
        {2880, 1620, 1.5f, false, 15},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        ASSERT_GT(cachedTexts(), 0u);
        context->Resize(s.width, s.height, false);
        EXPECT_FLOAT_EQ(context->GetScaleX(), s.scale);
        EXPECT_FLOAT_EQ(context->GetScaleY(), s.scale);
        EXPECT_EQ(display->GetTextCacheSize() == 0, s.rebuilt);
        float tx = 0, ty = 0;
        display->GetTextScale(tx, ty);
        EXPECT_FLOAT_EQ(tx, s.scale);
        EXPECT_FLOAT_EQ(ty, s.scale);
        // The count has to stay at one through all rebuilds, or listeners would pile up with every
        // change of scale.
        EXPECT_EQ(display->GetListenerCount(), 1u);
        EXPECT_EQ(display->GetTextCacheCapacity(), 500);
        int fw = 0, fh = 0;
        display->GetFontSurfaceSize(fw, fh);
        EXPECT_EQ(fw, 256);
        EXPECT_EQ(fh, 256);
        // The thresholds are asked for without naming a context, yet they must follow the latest
        // resize.
        EXPECT_EQ(RTContext::DragThresholdX(), s.drag);
        EXPECT_EQ(RTContext::DragThresholdY(), s.drag);
        int w = 0, h = 0;
        display->GetSize(w, h);
        EXPECT_EQ(w, s.width);
        EXPECT_EQ(h, s.height);
        int sw = 0, sh = 0;
        context->GetUIManager()->GetScreenSize(sw, sh);
        EXPECT_EQ(sw, s.width);
        EXPECT_EQ(sh, s.height);
    }
    // The program's face, whatever face is asked for.
    display->SetFont("Arial", 12, 0);
    EXPECT_NE(dynamic_cast<ShapeFontWin32Ex*>(display->GetCurrentFont()), nullptr);
    // A forced resize rebuilds at the same scale; a minimised (empty) size is ignored.
    ASSERT_GT(cachedTexts(), 0u);
    context->Resize(2880, 1620, true);
    EXPECT_EQ(display->GetTextCacheSize(), 0u);
    // An empty size would give a scale of 0; the last good one, 1.5, is kept instead.
    context->Resize(0, 0, false);
    EXPECT_FLOAT_EQ(context->GetScaleX(), 1.5f);
}

TEST_F(RTContextTest, LayoutImagesAreRescaledWhenReadAgainUnlessKeptOrAtScaleOne)
{
    // Both sides are odd so that halving them leaves a fraction and the rounding can be checked.
    std::vector<uint8_t> rgb(33 * 17 * 3, 0x80);
    std::string path = folder / "picture.png";
    ASSERT_TRUE(WritePngFile(path, 33, 17, 3, 33 * 3, rgb.data(), false));
    TextureCache* cache = context->GetTextureCache();
    ASSERT_EQ(TextureCache::Current(), cache);

    struct Case {
        const char* name;
        int width;  // window width: scale = width / 1920
        bool kept;
        int expectW;
        int expectH;
    } cases[] = {
        {"scale 1", 1920, false, 33, 17},
        {"scale 0.5", 960, false, 17, 9},                // trunc(16.5 + 0.5), trunc(8.5 + 0.5)
        {"scale 1000/1920", 1000, false, 17, 9},         // 17.19 + 0.5, 8.85 + 0.5
        {"scale 1.5", 2880, false, 50, 26},              // 49.5 + 0.5, 25.5 + 0.5
        {"kept (downloaded) picture", 960, true, 33, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context->Resize(c.width, 600, false);
        // Emptying the cache makes the next Acquire start from the file again, not from an image
        // already resized for the case before.
        cache->Clear(true);
        Image* image = cache->Acquire(path);
        ASSERT_NE(image, nullptr);
        // The mark has to be set before the texture is asked for, because that is when the picture
        // is read again and resized.
        image->SetKept(c.kept);
        // Up to here the image has the size stored in the file, whatever the window's scale.
        EXPECT_EQ(image->GetWidth(), 33);
        ASSERT_NE(image->GetTexture(), nullptr);
        EXPECT_EQ(image->GetWidth(), c.expectW);
        EXPECT_EQ(image->GetHeight(), c.expectH);
    }

    // Only "read again" counts, and only with a current context.
    context->Resize(960, 600, false);
    // This image does not belong to the cache, so the callback can be called by hand with each
    // reason in turn.
    Image loose;
    ASSERT_TRUE(loose.Load(path, Image::kLoadHeader));
    RTContext::OnImageLoaded(TextureCache::kImageLeaving, &loose);
    EXPECT_EQ(loose.GetWidth(), 33);
    RTContext::OnImageLoaded(TextureCache::kImageReloaded, &loose);
    // At scale 0.5 the width becomes trunc(33 * 0.5 + 0.5) = 17; the leaving notice before it
    // changed nothing.
    EXPECT_EQ(loose.GetWidth(), 17);
    context->Shutdown();
    // Loading the header again brings the width back from 17 to 33, so a resize without a current
    // context would be noticed.
    ASSERT_TRUE(loose.Load(path, Image::kLoadHeader));
    RTContext::OnImageLoaded(TextureCache::kImageReloaded, &loose);
    EXPECT_EQ(loose.GetWidth(), 33);
    RTContext::OnImageLoaded(TextureCache::kImageReloaded, nullptr);
}

// ---- input ----

TEST_F(RTContextTest, WindowEventsReachWidgetsAndScreensAsTheScreensExpect)
{
    OpenScreen("Input");
    RefPtr<RecordingControl> box = AddControl("box", 0, 0, 50, 50);
    using E = WindowEvent::Type;
    using Strings = std::vector<std::string>;
    // A screen event is written as id, value and parameter, with the text last if there is any. A
    // wheel event carries the packed position and then the turn, where a notch of 120 counts as
    // 100: 240 gives 200 and 60 gives 50.
    struct Case {
        const char* name;
        std::vector<WindowEvent> events;
        Strings screenEvents;
        Strings widgetCalls;  // slots of interest, in order
    } cases[] = {
        {"key down and up", {Key(E::KeyDown, 65), Key(E::KeyUp, 65)}, {"19:65:0", "20:65:0"}, {}},
        {"typed character", {Char("a")}, {"21:0:0:a"}, {}},
        {"typed CJK character", {Char("中")}, {"21:0:0:中"}, {}},
        {"return, backspace, tab, escape characters give no text",
         {Char("\r"), Char("\b"), Char("\t"), Char("\x1b"), Char("\x01")},
         {},
         {}},
        {"escape without a focused widget is back", {Key(E::KeyDown, 27)}, {"1:0:0"}, {}},
        {"escape's release is a plain key up", {Key(E::KeyUp, 27)}, {"20:27:0"}, {}},
        {"one wheel notch away from the user",
         {Wheel(120, 10, 20)},
         {"18:" + Packed(10, 20) + ":100"},
         {}},
        {"one notch towards the user", {Wheel(-120, 5, 6)}, {"18:" + Packed(5, 6) + ":-100"}, {}},
        {"two notches at once", {Wheel(240, 5, 6)}, {"18:" + Packed(5, 6) + ":200"}, {}},
        {"half a notch (a fine-grained wheel)", {Wheel(60, 5, 6)}, {"18:" + Packed(5, 6) + ":50"}, {}},
        {"left click", {Pointer(E::MouseDown, 0, 4, 5), Pointer(E::MouseUp, 0, 4, 5)},
         {"14:0:" + Packed(4, 5), "16:0:" + Packed(4, 5)},
         {"box:down 0 4 5", "box:up 0 4 5 0", "box:click"}},
        {"double click: down, up, double click, up",
         {Pointer(E::MouseDown, 0, 4, 5), Pointer(E::MouseUp, 0, 4, 5), Pointer(E::DoubleClick, 0, 4, 5),
          Pointer(E::MouseUp, 0, 4, 5)},
         {"14:0:" + Packed(4, 5), "16:0:" + Packed(4, 5), "16:0:" + Packed(4, 5)},
         // The double click is no press of its own: its release finds nothing pressed.
         {"box:down 0 4 5", "box:up 0 4 5 0", "box:click", "box:dblclick 0 4 5"}},
        {"pointer move", {Pointer(E::MouseMove, 0, 7, 8)}, {"15:0:" + Packed(7, 8)}, {"box:move 7 8"}},
        {"a single right press reaches nobody; its release is event 17 at the last position",
         {Pointer(E::MouseMove, 0, 9, 9), Pointer(E::MouseDown, 1, 30, 31), Pointer(E::MouseUp, 1, 30, 31)},
         {"15:0:" + Packed(9, 9), "17:0:" + Packed(9, 9)},
         {"box:move 9 9"}},
        {"a right double click is a right press for the widgets",
         {Pointer(E::DoubleClick, 1, 3, 3)},
         {},
         {"box:down 1 3 3"}},
        {"middle button: nothing", {Pointer(E::MouseDown, 2, 3, 3), Pointer(E::MouseUp, 2, 3, 3)}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The events are handed over without a Tick, so whatever the screens and widgets record
        // was sent directly, not posted.
        for (const WindowEvent& e : c.events)
            context->HandleWindowEvent(e);
        EXPECT_EQ(TakeEvents(), c.screenEvents);
        Strings calls;
        // The log may hold other widget calls as well; only pointer and key calls are kept, in
        // their order.
        for (const std::string& call : TakeWidgetLog()) {
            if (call.find(":down") != std::string::npos || call.find(":up") != std::string::npos ||
                call.find(":click") != std::string::npos || call.find(":dblclick") != std::string::npos ||
                call.find(":move") != std::string::npos || call.find(":char") != std::string::npos ||
                call.find(":key") != std::string::npos)
                calls.push_back(call);
        }
        EXPECT_EQ(calls, c.widgetCalls);
        // Leave the pointer outside the box between cases.
        context->GetUIManager()->GetControlManager().ReleaseCapture();
    }
    // The last two cases, both at 3, 3, gave the screens no event, yet the context still has their
    // position.
    EXPECT_EQ(context->GetPointer(), Point(3, 3));
}

TEST_F(RTContextTest, AScreenThatTakesThePointerKeepsItFromTheWidgets)
{
    OpenScreen("Dragger");
    RefPtr<RecordingControl> box = AddControl("box", 0, 0, 50, 50);
    // The screen lets the press through but takes the release (a finished
    // drag): the widget sees a cancelled release and no click.
    handle = [](const UIEvent& e) { return e.id == RTContext::kEventPointerUp; };
    // The result tells whether a screen took the event: false here, since the handler takes only
    // the release, so the press goes on to the widget.
    EXPECT_FALSE(context->OnMouseDown(0, 5, 5));
    EXPECT_TRUE(context->OnMouseUp(0, 5, 5));
    std::vector<std::string> calls = TakeWidgetLog();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "box:down 0 5 5"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "box:click"), calls.end());
    // Although the screen took the release, the widget must not stay pressed or keep the capture,
    // or later pointer events would still go to it.
    EXPECT_EQ(context->GetUIManager()->GetControlManager().GetPressed(), nullptr);
    EXPECT_EQ(context->GetUIManager()->GetControlManager().GetCapture(), nullptr);

    // A screen that takes the press: the widget never hears of it.
    handle = [](const UIEvent& e) { return e.id == RTContext::kEventPointerDown; };
    // The screen is asked first, so when it takes the press there is nothing left to pass on.
    EXPECT_TRUE(context->OnMouseDown(0, 5, 5));
    calls = TakeWidgetLog();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "box:down 0 5 5"), calls.end());
}

TEST_F(RTContextTest, EscapeFirstLeavesTheTextBoxThenMeansBack)
{
    OpenScreen("Form");
    RefPtr<Edit> edit = AddEdit();
    ControlManager& controls = context->GetUIManager()->GetControlManager();
    using E = WindowEvent::Type;
    controls.SetFocus(edit.Get());
    ASSERT_EQ(controls.GetFocused(), edit.Get());
    context->Tick();  // delivers the focus events
    // The focus events are dropped so that the checks below see only what the keys cause.
    seen.clear();

    // Keys reach the focused edit but not the screens; text reaches both.
    context->HandleWindowEvent(Key(E::KeyDown, 65));
    context->HandleWindowEvent(Key(E::KeyUp, 65));
    context->HandleWindowEvent(Char("x"));
    context->HandleWindowEvent(Char("\r"));
    // Of the four events only the typed x reaches the screen: the focused edit keeps the key down
    // and up, and a return gives no text.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"21:0:0:x"}));
    EXPECT_EQ(edit->GetText().size(), 4u);
    EXPECT_NE(edit->GetText().find('x'), std::string::npos);

    context->HandleWindowEvent(Key(E::KeyDown, 27));
    EXPECT_EQ(controls.GetFocused(), nullptr);
    EXPECT_TRUE(TakeEvents().empty()) << "the first Escape only leaves the text box";
    // Nothing has the focus by now, so the release goes to the screens as key up 27, and the next
    // press means back.
    context->HandleWindowEvent(Key(E::KeyUp, 27));
    context->HandleWindowEvent(Key(E::KeyDown, 27));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"20:27:0", "1:0:0"}));

    // The posting twin follows the same rule.
    controls.SetFocus(edit.Get());
    context->PostEvent(1, 0, 0);
    // The focus is gone straight after the call, before any frame, although the back event itself
    // would be posted.
    EXPECT_EQ(controls.GetFocused(), nullptr);
    // This frame delivers the events of the lost focus; they are cleared so that the next check
    // finds the back event alone.
    context->Tick();
    seen.clear();
    context->PostEvent(1, 0, 0);
    EXPECT_TRUE(TakeEvents().empty()) << "posted, not sent";
    context->Tick();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"1:0:0"}));
}

// ---- text focus, soft keyboard, clipboard menu ----

TEST_F(RTContextTest, TextFocusTellsTheScreensAndTheSoftKeyboard)
{
    OpenScreen("Form");
    RefPtr<Edit> edit = AddEdit();
    ControlManager& controls = context->GetUIManager()->GetControlManager();
    // The event's parameter carries the control's address as a number, so the expected text is
    // built from the same address.
    const std::string editData = std::to_string(reinterpret_cast<intptr_t>(edit.Get()));

    controls.SetFocus(edit.Get());
    // The context's own record changes at once, while the screens learn of it only in the next
    // frame.
    EXPECT_EQ(context->GetFocusedText(), edit.Get());
    EXPECT_TRUE(seen.empty()) << "posted for the next frame";
    context->Tick();
    ASSERT_EQ(seen.size(), 2u);
    // On gaining the focus, 24 with value 1 names the control and comes before 22. On losing it,
    // 23 comes first and then 24 with value 0.
    EXPECT_EQ(Describe(seen[0]), "24:1:" + editData);
    EXPECT_EQ(seen[0].object, edit.Get());
    EXPECT_EQ(Describe(seen[1]), "22:0:0");
    seen.clear();

    // The caret moved: the keyboard is told again.
    RTContext::OnCaretMoved(edit.Get(), 1);
    context->Tick();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"22:0:0"}));

    controls.SetFocus(nullptr);
    EXPECT_EQ(context->GetFocusedText(), nullptr);
    context->Tick();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(Describe(seen[0]), "23:0:0");
    EXPECT_EQ(Describe(seen[1]), "24:0:" + editData);
    // The control that lost the focus is still named, although the context's own record is already
    // null.
    EXPECT_EQ(seen[1].object, edit.Get());
}

TEST_F(RTContextTest, AnEditWithANegativeInputTypeKeepsTheKeyboardWhenItLosesTheFocus)
{
    OpenScreen("Form");
    // The negative input type is what sets this edit apart; with the default one, the same steps
    // give events 23 and 24.
    RefPtr<Edit> edit = AddEdit(-1);
    ControlManager& controls = context->GetUIManager()->GetControlManager();
    controls.SetFocus(edit.Get());
    context->Tick();
    seen.clear();
    controls.SetFocus(nullptr);
    context->Tick();
    // Neither 23 nor 24 is posted, and the context goes on naming the edit as its focused text
    // although the control manager has let it go.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(context->GetFocusedText(), edit.Get());

    // Even when the edit goes away meanwhile, the context's record stays safe.
    controls.RemoveControl(edit.Get());
    // The address is saved before the reference is dropped and afterwards is only compared, never
    // followed.
    Control* raw = edit.Get();
    edit.Reset();
    EXPECT_EQ(context->GetFocusedText(), raw);
    context->Tick();
}

TEST_F(RTContextTest, TheClipboardMenuShowsTheMenuScreenForTheControl)
{
    OpenScreen("Form");
    RefPtr<Edit> edit = AddEdit();
    ASSERT_NE(Clipboard::Get(), nullptr);
    // The clipboard calls the context through this pointer, so the direct calls below take the
    // same way as a real menu request.
    ASSERT_EQ(Clipboard::Get()->GetMenuCallback(), &RTContext::ShowClipboardMenu);

    // No menu screen: nothing happens.
    RTContext::ShowClipboardMenu(edit.Get());

    auto* menu = new MenuScreen(log);
    OpenScreen("ClipboardMenuUI", menu);
    // Hidden first, so that being visible at the end can only come from the callback.
    menu->SetVisible(false);
    RTContext::ShowClipboardMenu(edit.Get());
    // One entry, not two: the earlier call, made while there was no menu screen, is not kept for
    // later.
    ASSERT_EQ(menu->shownFor.size(), 1u);
    EXPECT_EQ(menu->shownFor[0], edit.Get());
    EXPECT_TRUE(menu->IsVisible());
}

TEST_F(RTContextTest, CallbacksDoNothingWithoutACurrentContext)
{
    // The test holds its own reference, so the edit outlives the shutdown and its pointer is still
    // valid for the callbacks.
    RefPtr<Edit> edit = AddEdit();
    TestUI* screen = OpenScreen("Form");
    context->Shutdown();
    EXPECT_EQ(RTContext::Current(), nullptr);
    // The counted form gives an empty reference, so callers can test it just like the plain
    // pointer.
    EXPECT_FALSE(RTContext::CurrentRef());
    RTContext::OnTextFocusChanged(edit.Get());
    RTContext::OnTextFocusChanged(nullptr);
    RTContext::OnCaretMoved(edit.Get(), 0);
    RTContext::ShowClipboardMenu(edit.Get());
    (void)screen;  // deleted with the context's screens
    // Input and frames after the close do nothing either.
    EXPECT_FALSE(context->OnKeyDown(65));
    EXPECT_FALSE(context->OnMouseDown(0, 1, 1));
    context->Tick();
    context->Resize(100, 100, true);
}

TEST_F(RTContextTest, MakeCurrentPublishesTheWindowsObjects)
{
    // The second context is made current but never initialised; its display, screen manager and
    // texture cache are there to be published all the same.
    RefPtr<RTContext> other = RefPtr<RTContext>::Adopt(new RTContext);
    other->MakeCurrent();
    EXPECT_EQ(RTContext::Current(), other.Get());
    EXPECT_EQ(ShapeDisplay::Current(), other->GetDisplay());
    EXPECT_EQ(UIManager::GetCurrent(), other->GetUIManager());
    EXPECT_EQ(TextureCache::Current(), other->GetTextureCache());
    EXPECT_EQ(other->GetClipboard(), nullptr) << "one clipboard serves the process";

    // Switching back must swap all four published pointers together, or widgets of one window
    // would draw with the display or textures of the other.
    context->MakeCurrent();
    EXPECT_EQ(RTContext::Current(), context.Get());
    EXPECT_EQ(ShapeDisplay::Current(), context->GetDisplay());
    EXPECT_EQ(UIManager::GetCurrent(), context->GetUIManager());
    EXPECT_EQ(TextureCache::Current(), context->GetTextureCache());
    RefPtr<RTContext> held = RTContext::CurrentRef();
    EXPECT_EQ(held.Get(), context.Get());
    // One reference is the fixture's and one is held here, so being current does not count as a
    // reference.
    EXPECT_EQ(context->RefCount(), 2);

    // Closing the other window leaves this one current.
    other->Shutdown();
    other.Reset();
    // Shutdown may clear the published pointers only if they are its own, and here they already
    // belong to the first context.
    EXPECT_EQ(RTContext::Current(), context.Get());
    EXPECT_EQ(UIManager::GetCurrent(), context->GetUIManager());

    // Closing the current one leaves nothing current.
    held.Reset();
    context->Shutdown();
    EXPECT_EQ(RTContext::Current(), nullptr);
    EXPECT_EQ(ShapeDisplay::Current(), nullptr);
    EXPECT_EQ(UIManager::GetCurrent(), nullptr);
    EXPECT_EQ(TextureCache::Current(), nullptr);
}

TEST(RTContextPoint, PackedPointsKeepSignedCoordinates)
{
    // The cases include both ends of a signed 16-bit number, -32768 and 32767, which is the range
    // a packed coordinate can hold.
    const Point cases[] = {{0, 0}, {10, 20}, {-5, 7}, {1919, 1079}, {-32768, 32767}, {4000, -4000}};
    for (const Point& p : cases) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        // Each half has to get its sign back: -5 is stored as 0xFFFB, and reading it unsigned
        // would give 65531.
        EXPECT_EQ(RTContext::UnpackPoint(RTContext::PackPoint(p.x, p.y)), p);
    }
    // The round trip alone would also pass with the halves swapped. This fixes x in the low half
    // and y in the high one: 20 * 65536 + 10 = 1310730.
    EXPECT_EQ(RTContext::PackPoint(10, 20), (20 << 16) | 10);
}

}  // namespace
