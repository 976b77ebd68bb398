// A window at rest draws no new picture and builds no frame: the context's
// picture and frame counters stop while nothing changes, and move again with
// the next input, datum, timer's firing, main-thread task, marked motion or
// change of a texture's pixels; a live effect, a requested frame and the
// draw-every-frame switch always draw.
#include "support/rtcontextfixture.h"

#include "Vexo/display/changemark.h"
#include "Vexo/display/framedigest.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/glestextatlas.h"
#include "Vexo/display/shapefontwin32.h"
#include "Vexo/display/shapetexture.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/markup/nodearena.h"
#include "Vexo/ui/timer.h"
#include "platform/heaprelease.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The pixel of an opaque colour as read back: R | G << 8 | B << 16 | A << 24.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// A control that moves one pixel right on each update while steps are left,
// and can draw a texture of its own or mark its drawing live.
class QuietTestControl : public RecordingControl {
public:
    using RecordingControl::RecordingControl;
    void Update() override
    {
        if (steps > 0) {
            --steps;
            ++Left;
        }
        if (timer)
            timer->Update();
        RecordingControl::Update();
    }
    void Paint() override
    {
        RecordingControl::Paint();
        if (live)
            FrameDigest::MarkLive();
        if (texture)
            if (ShapeDisplay* display = ShapeDisplay::Current())
                {
                const ShapeRect whole(Left, Top, Left + Width, Top + Height);
                display->SetColor(0xFFFFFFFFu);  // the texture unmodulated
                display->DrawTexture(texture, nullptr, &whole);
            }
        if (!text.empty())
            if (ShapeDisplay* display = ShapeDisplay::Current()) {
                display->SetFont("", 12, 0);
                display->TextOut(text, Left, Top);
            }
    }
    std::string text;
    int steps = 0;
    bool live = false;
    ShapeTexture* texture = nullptr;
    // Advanced with the control's update, as a widget's caret timer is.
    Timer* timer = nullptr;
};

// A one-shot timer that runs an action when it fires.
class ActionTimer : public Timer {
public:
    ActionTimer(float seconds, std::function<void()> action) : Timer(ModeOnce, seconds), action_(std::move(action)) {}

protected:
    bool OnTimer() override
    {
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

// Two by two opaque pixels of one colour, R G B A.
std::vector<uint8_t> Square(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 4; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    return pixels;
}

class RTContextQuietTest : public RTContextTest {
protected:
    void SetUp() override
    {
        RTContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        screen = OpenScreen("QuietScreen");
        control = RefPtr<QuietTestControl>::Adopt(new QuietTestControl("box", widgetLog, 4, 4, 8, 8));
        control->SetFill(kRed);
        context->GetUIManager()->GetControlManager().AddControl(control.Get());
    }

    void TearDown() override
    {
        RTContext::SetDrawEveryFrame(false);
        RTContext::SetRestCheckMs(RTContext::kRestCheckMs);
        ChangeMark::ClearWake();
        texture.reset();
        RTContextTest::TearDown();
    }

    // Ticks until a few frames in a row drew nothing; false if the window
    // never came to rest.
    bool TickToRest()
    {
        int still = 0;
        for (int i = 0; i < 200 && still < 5; ++i)
            still = context->Tick() ? 0 : still + 1;
        return still >= 5;
    }

    // Pictures drawn over that many frames.
    uint64_t PicturesOver(int frames)
    {
        const uint64_t before = context->GetPictureCount();
        for (int i = 0; i < frames; ++i)
            context->Tick();
        return context->GetPictureCount() - before;
    }

    uint32_t PixelAt(int x, int y) const { return gl.ReadPixel(x, y); }

    TestUI* screen = nullptr;
    RefPtr<QuietTestControl> control;
    std::unique_ptr<ShapeTexture> texture;
};

TEST_F(RTContextQuietTest, AScreenAtRestStopsDrawingAndDrawsAgainOnTheNextChange)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        int x, y;          // a pixel the change shows
        uint32_t colour;   // what it shows there
    };
    const std::vector<Case> cases = {
        {"a key press", [&] {
             context->HandleWindowEvent(Key(WindowEvent::Type::KeyDown, 'A'));
             control->SetFill(kGreen);
         }, 6, 6, kGreen},
        {"data for the screen", [&] {
             handle = [&](const UIEvent& event) {
                 if (event.id != 9001)
                     return false;
                 control->SetFill(kRed);
                 return true;
             };
             context->Post(UIEvent(9001, 0, 0, nullptr));
         }, 6, 6, kRed},
        // Moved by code that marks it, as every input, datum and timer does.
        {"a control that moved", [&] {
             control->Left = 30;
             ChangeMark::Set();
         }, 32, 6, kRed},
        {"a picture whose pixels changed", [&] {
             const std::vector<uint8_t> green = Square(0, 255, 0);
             texture->Upload(green.data(), 2, 2, true);
         }, 60, 45, kGreen},
    };
    texture = context->GetDisplay()->CreateTexture();
    const std::vector<uint8_t> red = Square(255, 0, 0);
    ASSERT_TRUE(texture->Upload(red.data(), 2, 2, true));
    RefPtr<QuietTestControl> picture =
        RefPtr<QuietTestControl>::Adopt(new QuietTestControl("picture", widgetLog, 50, 30, 30, 30));
    picture->texture = texture.get();
    context->GetUIManager()->GetControlManager().AddControl(picture.Get());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TickToRest());
        // At rest the counter stands still and the last picture stays.
        EXPECT_EQ(PicturesOver(20), 0u);
        c.change();
        EXPECT_TRUE(context->Tick());
        EXPECT_EQ(PixelAt(c.x, c.y), c.colour);
        // And it comes to rest again once the change is drawn.
        EXPECT_TRUE(TickToRest());
    }
}

TEST_F(RTContextQuietTest, MotionKeepsEveryFrameDrawnUntilItStops)
{
    ASSERT_TRUE(TickToRest());
    // An animation marks its start; its frames follow one another.
    control->steps = 25;
    ChangeMark::Set();
    // Every frame of the move is a new picture, the last one's repeat confirms rest.
    EXPECT_EQ(PicturesOver(25), 25u);
    EXPECT_EQ(control->Left, 29);
    EXPECT_LE(PicturesOver(20), 1u);
    EXPECT_EQ(PixelAt(29 + 4, 6), kRed);
}

TEST_F(RTContextQuietTest, ALiveEffectARequestOrTheSwitchDrawsWhateverChanged)
{
    struct Case {
        const char* name;
        std::function<void()> on;
        std::function<void()> off;
        uint64_t pictures;  // over 10 frames
    };
    const std::vector<Case> cases = {
        {"a live effect on show", [&] {
             control->live = true;
             ChangeMark::Set();
         }, [&] { control->live = false; }, 10},
        {"draw every frame", [] { RTContext::SetDrawEveryFrame(true); }, [] { RTContext::SetDrawEveryFrame(false); },
         10},
        {"one requested frame", [&] { context->RequestFrame(); }, [] {}, 1},
        {"a window event", [&] { context->HandleWindowEvent(Pointer(WindowEvent::Type::MouseMove, 0, 90, 60)); },
         [] {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TickToRest());
        c.on();
        EXPECT_EQ(PicturesOver(10), c.pictures);
        c.off();
    }
    EXPECT_TRUE(TickToRest());
}

// At rest no frame is built at all, however many ticks pass; each kind of
// change builds frames until its picture is drawn, and no more. The clock is
// stepped by hand, 40 ms a tick.
TEST_F(RTContextQuietTest, AtRestNoFrameIsBuiltUntilAChangeIsMarked)
{
    RTContext::SetRestCheckMs(0);
    Clock::SetManual(true);
    ActionTimer timer(0.3f, [&] { control->SetFill(kRed); });
    control->timer = &timer;
    handle = [&](const UIEvent& event) {
        if (event.id != 9002)
            return false;
        control->text = "101.5";
        control->SetFill(kGreen);
        return true;
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        uint64_t fewestPictures, mostPictures;
        uint32_t colour;  // at (6, 6) afterwards
    };
    const std::vector<Case> cases = {
        {"a price arrives", [&] { context->Post(UIEvent(9002, 0, 0, nullptr)); }, 1, 1, kGreen},
        {"a timer fires", [&] { timer.Start(); }, 1, 1, kRed},
        {"a main-thread task", [&] {
             MainThreadQueue::Post([&] { control->SetFill(kGreen); });
             MainThreadQueue::Drain();
         }, 1, 1, kGreen},
        // Input draws at once, and once more to see whether it set
        // something moving.
        {"a key press", [&] {
             context->HandleWindowEvent(Key(WindowEvent::Type::KeyDown, 'A'));
             control->SetFill(kRed);
         }, 1, 2, kRed},
        {"a pointer move that changes nothing", [&] {
             context->HandleWindowEvent(Pointer(WindowEvent::Type::MouseMove, 0, 90, 60));
         }, 1, 1, kRed},
    };
    auto tick = [&] {
        Clock::Advance(40);
        context->Tick();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TickToRest());
        uint64_t built = context->GetBuiltFrames();
        uint64_t pictures = context->GetPictureCount();
        for (int i = 0; i < 200; ++i)
            tick();
        EXPECT_EQ(context->GetBuiltFrames(), built);
        EXPECT_EQ(context->GetPictureCount(), pictures);
        c.change();
        for (int i = 0; i < 20; ++i)
            tick();
        const uint64_t drawn = context->GetPictureCount() - pictures;
        EXPECT_GE(drawn, c.fewestPictures);
        EXPECT_LE(drawn, c.mostPictures);
        // A fingerprint pass and a picture, twice at most.
        EXPECT_LE(context->GetBuiltFrames() - built, 4u);
        EXPECT_EQ(PixelAt(6, 6), c.colour);
        // And nothing more once it is drawn.
        built = context->GetBuiltFrames();
        for (int i = 0; i < 50; ++i)
            tick();
        EXPECT_EQ(context->GetBuiltFrames(), built);
    }
    control->timer = nullptr;
}

// A screen whose per-frame update changed what it shows without marking it
// is drawn by the rest check, not before.
TEST_F(RTContextQuietTest, TheRestCheckCatchesAnUnmarkedChange)
{
    Clock::SetManual(true);
    RTContext::SetRestCheckMs(1000);
    ASSERT_TRUE(TickToRest());
    // Past any check the ticks to rest left due.
    Clock::Advance(1000);
    context->Tick();
    const uint64_t pictures = context->GetPictureCount();
    control->Left = 30;
    for (int i = 0; i < 20; ++i) {
        Clock::Advance(40);
        context->Tick();
    }
    EXPECT_EQ(context->GetPictureCount(), pictures);
    Clock::Advance(250);
    context->Tick();
    EXPECT_EQ(context->GetPictureCount(), pictures + 1);
    EXPECT_EQ(PixelAt(32, 6), kRed);
}

// The heap's free pages go back once when the window comes to rest (and not
// again while it draws nothing: that would hand the same pages back and
// forth), and once a minute while a live effect never lets it rest or a
// price a second never lets it rest a whole round.
TEST_F(RTContextQuietTest, TheHeapIsTrimmedAtRestAndNowAndThenWhenNeverAtRest)
{
    struct Case {
        const char* name;
        bool live;
        bool priceEverySecond;
        unsigned long fewest, most;  // trims over 130 s
    };
    const Case cases[] = {
        {"at rest", false, false, 1, 1},
        {"a live effect on show", true, false, 2, 3},
        // The window rests between pictures a second apart: not a trim
        // after each, which would hand the same pages back and forth.
        {"a price every second", false, true, 2, 3},
    };
    Clock::SetManual(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->live = c.live;
        // An effect coming on show is a change like any other.
        ChangeMark::Set();
        // A minute and more since the last housekeeping: the next frame runs it.
        Clock::Advance(70000);
        context->Tick();
        const unsigned long before = HeapRelease::TrimCount();
        // Frames 40 ms apart, as the window's loop runs them.
        for (int second = 0; second < 130; ++second) {
            if (c.priceEverySecond) {
                control->SetFill(second % 2 ? kRed : kGreen);
                ChangeMark::Set();
            }
            for (int frame = 0; frame < 25; ++frame) {
                Clock::Advance(40);
                context->Tick();
            }
        }
        const unsigned long trims = HeapRelease::TrimCount() - before;
        EXPECT_GE(trims, c.fewest);
        EXPECT_LE(trims, c.most);
    }
}

}  // namespace

// A screen closed and deleted hands its pages back within a second, even on
// a window that never rests; no screen deleted, no extra trim.
TEST_F(RTContextQuietTest, ADeletedScreenTrimsTheHeapWithinASecondOfBusyFrames)
{
    Clock::SetManual(true);
    control->live = true;
    // A minute and more since the last housekeeping: the next frame runs it.
    Clock::Advance(70000);
    context->Tick();
    auto trimsOver = [&](int frames) {
        const unsigned long before = HeapRelease::TrimCount();
        for (int frame = 0; frame < frames; ++frame) {
            Clock::Advance(100);
            context->Tick();
        }
        return HeapRelease::TrimCount() - before;
    };
    // Five seconds of live frames: nothing came free, no trim.
    EXPECT_EQ(trimsOver(50), 0u);
    TestUI* page = OpenScreen("LeftPage");
    ASSERT_NE(page, nullptr);
    const uint64_t deleted = context->GetUIManager()->DeletedScreens();
    page->Close();
    // Its deletion comes with the next frame, the trim at most a second on.
    EXPECT_EQ(trimsOver(11), 1u);
    EXPECT_EQ(context->GetUIManager()->DeletedScreens(), deleted + 1);
    EXPECT_EQ(trimsOver(50), 0u);
}

// At the end of a session the texts no screen drew in the last second, and
// the memory kept for large replies, go a second after it is asked for, with
// a trim of the heap; what the screens on show draw stays.
TEST_F(RTContextQuietTest, ReleaseUnshownSoonDropsWhatOnlyScreensGoneDrew)
{
    Clock::SetManual(true);
    control->live = true;
    auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
            Clock::Advance(100);
            context->Tick();
        }
    };
    ShapeDisplay* display = context->GetDisplay();
    for (int i = 0; i < 5; ++i) {
        control->text = "session text " + std::to_string(i);
        frames(2);
    }
    control->text = "sign-in text";
    frames(2);
    ASSERT_GE(display->GetTextCacheSize(), 6u);
    // Memory kept from a reply, as a large one leaves it.
    {
        MarkupNode node;
        std::string reply = "[";
        for (int i = 0; i < 5000; ++i)
            reply += (i ? ",\"row " : "\"row ") + std::to_string(i) + "\"";
        ASSERT_TRUE(JsonDocument(&node).Parse(reply + "]"));
    }
    context->ReleaseUnshownSoon();
    const unsigned long trims = HeapRelease::TrimCount();
    frames(5);
    EXPECT_GE(display->GetTextCacheSize(), 6u) << "not yet: the screens that follow are being drawn";
    frames(7);
    EXPECT_EQ(display->GetTextCacheSize(), 1u) << "only the text on show stays";
    EXPECT_EQ(NodeArena::KeptBytes(), 0u);
    EXPECT_GE(HeapRelease::TrimCount(), trims + 1);
    // The text on show still draws from the cache; one gone comes back.
    frames(2);
    EXPECT_EQ(display->GetTextCacheSize(), 1u);
    control->text = "session text 0";
    frames(2);
    EXPECT_EQ(display->GetTextCacheSize(), 2u);
}

// The text atlas's first page starts short, so that the first picture does
// not wait for a whole one to be made; the turn after a picture makes it
// whole, and the text drawn before comes out of it the same.
TEST_F(RTContextQuietTest, TheTurnAfterAPictureMakesTheTextAtlasWhole)
{
    struct Case {
        const char* name;
        int side, firstRows;  // negative: the window's own sizes
        int shortRows, wholeRows;
    };
    const Case cases[] = {
        {"the window's sizes", -1, -1, 128, 1024},
        {"small pages", 256, 32, 32, 256},
    };
    glesDisplay* display = context->GetDisplay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display->SetTextAtlasLimits(c.side, -1, c.firstRows);
        control->text = std::string("atlas ") + c.name;
        ChangeMark::Set();
        ASSERT_TRUE(context->Tick());
        const glesTextAtlas* atlas = display->GetTextAtlas();
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->GetPageHeight(), c.shortRows) << "short for the first picture";
        const std::vector<uint32_t> drawn = gl.ReadPixels();
        context->Tick();
        EXPECT_EQ(atlas->GetPageHeight(), c.wholeRows) << "whole on the next turn";
        ASSERT_TRUE(TickToRest());
        EXPECT_EQ(atlas->GetPageCount(), 1u);
        // Drawn again from the grown page, the text looks as it did.
        RTContext::SetDrawEveryFrame(true);
        ASSERT_TRUE(context->Tick());
        RTContext::SetDrawEveryFrame(false);
        EXPECT_EQ(gl.ReadPixels(), drawn);
    }
}

// At the end of a session the text atlas shrinks to its first page, however
// many pages the session's texts filled and wherever the texts still on show
// were placed among them; those texts are drawn again from the first page.
// The sizes measured and the glyphs rendered for the session go too.
TEST_F(RTContextQuietTest, ReleaseUnshownSoonLeavesTheTextAtlasOnePage)
{
    Clock::SetManual(true);
    control->live = true;
    auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
            Clock::Advance(100);
            context->Tick();
        }
    };
    glesDisplay* display = context->GetDisplay();
    // Small pages, so that a few texts fill one.
    display->SetTextAtlasLimits(128, 16);
    struct Case {
        const char* name;
        int sessionTexts;
        const char* signIn;  // a text new to the atlas
    };
    const Case cases[] = {{"one page of texts", 2, "sign-in 1"}, {"many pages of texts", 40, "sign-in 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.sessionTexts; ++i) {
            control->text = "session text " + std::to_string(i);
            frames(1);
        }
        // The sign-in screen's text, placed after all of the session's.
        control->text = c.signIn;
        frames(2);
        const glesTextAtlas* atlas = display->GetTextAtlas();
        ASSERT_NE(atlas, nullptr);
        if (c.sessionTexts > 10)
            ASSERT_GT(atlas->GetPageCount(), 2u);
        int w = 0, h = 0;
        ASSERT_TRUE(display->TextExtent("measured 台積電", w, h));
        ASSERT_GT(display->GetMeasuredTextCount(), 0u);
        const auto* font = dynamic_cast<const ShapeFontWin32*>(display->GetCurrentFont());
        ASSERT_NE(font, nullptr);
        ASSERT_GT(font->GetGlyphCacheBytes(), 0u);
        context->ReleaseUnshownSoon();
        frames(14);
        EXPECT_EQ(display->GetMeasuredTextCount(), 0u);
        // At most the glyphs of the text on show are back.
        EXPECT_LT(font->GetGlyphCacheBytes(), 4096u);
        EXPECT_EQ(atlas->GetPageCount(), 1u);
        EXPECT_EQ(atlas->GetPictureCount(), 1u);
        EXPECT_EQ(display->GetTextCacheSize(), 1u) << "the text on show is back";
        // What is drawn next still packs into the atlas.
        control->text = "session text 0";
        frames(2);
        EXPECT_EQ(display->GetTextCacheSize(), 2u);
        EXPECT_EQ(atlas->GetPageCount(), 1u);
    }
}
