// A window whose surface keeps its pixels redraws, after a small change, only
// the box around the tiles whose drawing changed (a box each for changes far
// apart): the picture then equals a
// whole redraw of the same state to the pixel, at several sizes and after a
// resize, while pixels outside the box are left as they were. A surface that
// does not keep its pixels, a new size, a lost picture, a live effect and a
// change over most of the window draw the whole window. What an update in a
// frame's fingerprint pass changed outside the box is drawn by the frames
// after it, and a frame with no such change is followed by none.
#include "source/frame/rtcontext.h"

#include "Vexo/base/clock.h"
#include "Vexo/base/color.h"
#include "Vexo/display/changemark.h"
#include "Vexo/display/framedigest.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/display/shapetexture.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uimanager.h"
#include "platform/headlessgl.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/screendrawing.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMagenta = 0xFFFF00FFu;  // as read back: R | G << 8 | B << 16 | A << 24

// What the test window shows: a background, a board of price cells (each
// clipped to itself), a wide line and a frame far from it in a colour set
// once before both, and a small picture.
struct Scene {
    static constexpr int kColumns = 4;
    static constexpr int kRows = 3;
    uint32_t background = 0xFF302010u;
    std::vector<std::string> prices;
    std::vector<uint32_t> fills;
    Color lineColour{0.9f, 0.8f, 0.1f, 1.0f};
    float lineY = 0;
    bool hidden = false;  // the last cell
    bool live = false;

    Scene()
    {
        for (int i = 0; i < kColumns * kRows; ++i) {
            prices.push_back(std::to_string(100 + i) + ".5");
            fills.push_back(i % 2 ? 0xFF404040u : 0xFF205020u);
        }
    }
    static ShapeRect Cell(int i)
    {
        const int x = 6 + (i % kColumns) * 52;
        const int y = 6 + (i / kColumns) * 30;
        return ShapeRect(x, y, x + 48, y + 26);
    }
};

// Paints the whole scene; the window's only control.
class SceneControl : public Control {
public:
    SceneControl(Scene& scene, ShapeTexture*& texture) : scene_(scene), texture_(texture) {}
    void Paint() override
    {
        ShapeDisplay* display = ShapeDisplay::Current();
        if (!display)
            return;
        display->SetClipRect(nullptr);
        display->SetColor(scene_.background);
        display->FillRect(0, 0, Width, Height);
        for (size_t i = 0; i < scene_.prices.size(); ++i) {
            if (scene_.hidden && i + 1 == scene_.prices.size())
                continue;
            const ShapeRect cell = Scene::Cell(static_cast<int>(i));
            display->SetClipRect(&cell);
            display->SetColor(scene_.fills[i]);
            display->FillRect(cell.left, cell.top, cell.Width(), cell.Height());
            display->SetColor(0xFFFFFFFFu);
            // Texts are scaled with the window (width / 1920): about 12 pixels.
            display->SetFont("", 80, 0);
            display->TextOut(scene_.prices[i], cell.left + 3, cell.top + 5);
        }
        display->SetClipRect(nullptr);
        SetDrawColor(&scene_.lineColour);
        DrawLine(20.0f, scene_.lineY, 120.0f, scene_.lineY + 10.0f, 3.0f);
        // In the colour set for the line before.
        DrawRectOutline(static_cast<float>(Width - 60), 110.0f, 20.0f, 12.0f, 2.0f);
        if (texture_) {
            display->SetColor(0xFFFFFFFFu);
            const ShapeRect place(Width - 30, Height - 30, Width - 14, Height - 14);
            display->DrawTexture(texture_, nullptr, &place);
        }
        if (scene_.live)
            FrameDigest::MarkLive();
    }

private:
    Scene& scene_;
    ShapeTexture*& texture_;
};

// Invisible; its per-frame update, once armed, changes the scene as an
// animation would. Updates run in a frame's fingerprint pass, after the
// scene (added before it) was painted there, and not again when the frame
// is drawn: the drawing then differs from its fingerprint where the change
// shows.
class NudgeControl : public Control {
public:
    NudgeControl() { Visible = false; }
    void Update() override
    {
        Control::Update();
        if (nudge) {
            nudge();
            nudge = nullptr;
        }
    }
    std::function<void()> nudge;
};

// Eight by eight opaque pixels of one colour.
std::vector<uint8_t> Square(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 64; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    return pixels;
}

class RTContextPartialTest : public ::testing::Test {
public:
    void TearDown() override { Close(); }

    // A window of width x height over a pbuffer of that size, keeping its
    // pixels, showing the scene.
    bool Open(int width, int height)
    {
        if (!gl.Create(width, height)) {
            why = gl.Error();
            return false;
        }
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        if (!context->Init(width, height, nullptr))
            return false;
        context->SetKeepsPixels(true);
        texture = context->GetDisplay()->CreateTexture();
        texturePointer = texture.get();
        const std::vector<uint8_t> blue = Square(0, 0, 255);
        texture->Upload(blue.data(), 8, 8, true);
        control = RefPtr<SceneControl>::Adopt(new SceneControl(scene, texturePointer));
        control->Width = width;
        control->Height = height;
        scene.lineY = static_cast<float>(height - 24);
        context->GetUIManager()->GetControlManager().AddControl(control.Get());
        nudger = RefPtr<NudgeControl>::Adopt(new NudgeControl);
        context->GetUIManager()->GetControlManager().AddControl(nudger.Get());
        return true;
    }

    void Close()
    {
        nudger.Reset();
        control.Reset();
        texture.reset();
        texturePointer = nullptr;
        if (context)
            context->Shutdown();
        context.Reset();
        MainThreadQueue::DrainAll();
        gl.Destroy();
    }

    // Draws the whole window, then ticks until it rests.
    void Settle()
    {
        context->RequestFrame();
        int still = 0;
        for (int i = 0; i < 200 && still < 3; ++i)
            still = context->Tick() ? 0 : still + 1;
        ASSERT_GE(still, 3) << "the window never came to rest";
    }

    std::vector<int> DrawnBox() const
    {
        std::vector<int> box(4);
        context->GetLastDrawnBox(box[0], box[1], box[2], box[3]);
        return box;
    }

    // Paints a small square of the surface behind the renderer's back.
    void PaintBehind(int x, int y, int side) const
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, gl.Height() - y - side, side, side);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    // The first pixel that differs from a whole redraw of the window's
    // present state, described; empty when none does.
    std::string DifferenceFromWholeRedraw()
    {
        const std::vector<uint32_t> partial = gl.ReadPixels();
        context->RequestFrame();
        if (!context->Tick())
            return "the whole redraw drew nothing";
        const std::vector<uint32_t> whole = gl.ReadPixels();
        if (partial.size() != whole.size())
            return "sizes differ";
        size_t differing = 0;
        std::string first;
        for (size_t i = 0; i < whole.size(); ++i) {
            if (partial[i] == whole[i])
                continue;
            if (differing++ == 0) {
                char text[128];
                std::snprintf(text, sizeof text, "at (%d, %d): %08X where a whole redraw has %08X",
                              static_cast<int>(i % static_cast<size_t>(gl.Width())),
                              static_cast<int>(i / static_cast<size_t>(gl.Width())), partial[i], whole[i]);
                first = text;
            }
        }
        return differing == 0 ? std::string() : std::to_string(differing) + " pixels differ, first " + first;
    }

    HeadlessGL gl;
    std::string why;
    RefPtr<RTContext> context;
    Scene scene;
    std::unique_ptr<ShapeTexture> texture;
    ShapeTexture* texturePointer = nullptr;
    RefPtr<SceneControl> control;
    RefPtr<NudgeControl> nudger;
};

TEST_F(RTContextPartialTest, ASmallChangeRedrawsItsBoxAndTheWindowEqualsAWholeRedraw)
{
    struct Change {
        const char* name;
        std::function<void(RTContextPartialTest&)> apply;
    };
    const std::vector<Change> changes = {
        {"a price", [](RTContextPartialTest& t) { t.scene.prices[5] = "99.95"; }},
        {"a price in the last column", [](RTContextPartialTest& t) { t.scene.prices[3] = "1.5"; }},
        {"a cell's colour", [](RTContextPartialTest& t) { t.scene.fills[6] = 0xFF0000C0u; }},
        {"a line's colour, set before it", [](RTContextPartialTest& t) { t.scene.lineColour = Color(0.1f, 0.9f, 0.9f, 1.0f); }},
        {"a wide line moved", [](RTContextPartialTest& t) { t.scene.lineY += 3.0f; }},
        {"a cell hidden", [](RTContextPartialTest& t) { t.scene.hidden = true; }},
        {"a picture's pixels", [](RTContextPartialTest& t) {
             const std::vector<uint8_t> green = Square(0, 255, 0);
             t.texture->Upload(green.data(), 8, 8, true);
         }},
    };
    // Sizes on and off the tile grid; the last resizes the window first.
    struct Size {
        int width, height;
        int resizedWidth, resizedHeight;  // 0: no resize
    };
    const Size sizes[] = {{256, 160, 0, 0}, {301, 181, 0, 0}, {301, 181, 270, 170}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                     (size.resizedWidth ? " resized to " + std::to_string(size.resizedWidth) : std::string()));
        if (!Open(size.width, size.height))
            GTEST_SKIP() << why;
        if (size.resizedWidth) {
            context->Resize(size.resizedWidth, size.resizedHeight, false);
            control->Width = size.resizedWidth;
            control->Height = size.resizedHeight;
        }
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            scene = Scene();
            scene.lineY = static_cast<float>(control->Height - 24);
            const std::vector<uint8_t> blue = Square(0, 0, 255);
            texture->Upload(blue.data(), 8, 8, true);
            ASSERT_NO_FATAL_FAILURE(Settle());
            const uint64_t pictures = context->GetPictureCount();
            change.apply(*this);
            ChangeMark::Set();
            ASSERT_TRUE(context->Tick());
            EXPECT_EQ(context->GetPictureCount(), pictures + 1);
            const std::vector<int> box = DrawnBox();
            // Drawn within a box smaller than the window, and not nothing.
            EXPECT_LT(box[0], box[2]);
            EXPECT_LT(box[1], box[3]);
            EXPECT_LT((box[2] - box[0]) * (box[3] - box[1]), control->Width * control->Height / 2)
                << box[0] << "," << box[1] << " " << box[2] << "," << box[3];
            EXPECT_EQ(DifferenceFromWholeRedraw(), "");
        }
        Close();
    }
}

TEST_F(RTContextPartialTest, PixelsOutsideTheBoxAreLeftAndTheWholeWindowIsDrawnWhenItMustBe)
{
    struct Case {
        const char* name;
        std::function<void(RTContextPartialTest&)> before;  // besides a price in the first cell
        bool whole;  // the whole window is drawn
        size_t boxes = 1;
    };
    const std::vector<Case> cases = {
        {"a price", nullptr, false},
        // Far apart: drawn as two boxes, the pixels between them left.
        {"a price and a picture far from it", [](RTContextPartialTest& t) {
             const std::vector<uint8_t> green = Square(0, 255, 0);
             t.texture->Upload(green.data(), 8, 8, true);
         }, false, 2},
        {"a surface that does not keep its pixels", [](RTContextPartialTest& t) { t.context->SetKeepsPixels(false); },
         true},
        {"a new size", [](RTContextPartialTest& t) { t.context->Resize(t.gl.Width(), t.gl.Height(), true); }, true},
        {"a whole frame asked for (as for a lost picture)", [](RTContextPartialTest& t) { t.context->RequestFrame(); },
         true},
        {"a change over most of the window", [](RTContextPartialTest& t) { t.scene.background = 0xFF102030u; },
         true},
        {"a live effect", [](RTContextPartialTest& t) { t.scene.live = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Open(256, 160))
            GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(Settle());
        // Every pixel magenta, which the scene never draws.
        PaintBehind(0, 0, 256);
        ASSERT_EQ(gl.ReadPixel(201, 101), kMagenta);
        scene.prices[0] = "7.25";
        if (c.before)
            c.before(*this);
        ChangeMark::Set();
        ASSERT_TRUE(context->Tick());
        const std::vector<ShapeRect> boxes = context->GetLastDrawnBoxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.whole) {
            EXPECT_EQ(DrawnBox(), (std::vector<int>{0, 0, 256, 160}));
        } else {
            // The first cell's tiles only.
            EXPECT_EQ(boxes[0].left, 0);
            EXPECT_EQ(boxes[0].top, 0);
            EXPECT_LE(boxes[0].right, 96);
            EXPECT_LE(boxes[0].bottom, 64);
        }
        // Each pixel of the boxes drawn again, each one outside them left.
        const std::vector<uint32_t> pixels = gl.ReadPixels();
        int leftInside = 0, drawnOutside = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 256; ++x) {
                bool inside = false;
                for (const ShapeRect& box : boxes)
                    inside = inside || (x >= box.left && x < box.right && y >= box.top && y < box.bottom);
                const bool magenta = pixels[static_cast<size_t>(y * 256 + x)] == kMagenta;
                leftInside += inside && magenta;
                drawnOutside += !inside && !magenta;
            }
        EXPECT_EQ(leftInside, 0);
        EXPECT_EQ(drawnOutside, 0);
        if (!c.whole) {
            // And the window as a whole redraw draws it, apart from what
            // was painted behind the renderer's back.
            PaintBehind(0, 0, 256);
            context->RequestFrame();
            ASSERT_TRUE(context->Tick());
            const std::vector<uint32_t> whole = gl.ReadPixels();
            int differing = 0;
            for (int y = 0; y < 160; ++y)
                for (int x = 0; x < 256; ++x) {
                    const size_t i = static_cast<size_t>(y * 256 + x);
                    differing += pixels[i] != kMagenta && pixels[i] != whole[i];
                }
            EXPECT_EQ(differing, 0);
        }
        scene = Scene();
        Close();
    }
}

TEST_F(RTContextPartialTest, DrawingThatChangedSinceItsFingerprintIsDrawnAfterwards)
{
    // A price in the first cell changes, which the frame draws within a box
    // around that cell; meanwhile an update in the fingerprint pass changes
    // something far from it, or nothing.
    struct Case {
        const char* name;
        std::function<void(Scene&)> nudge;  // null: nothing
    };
    const std::vector<Case> cases = {
        {"nothing", nullptr},
        {"a line's colour", [](Scene& s) { s.lineColour = Color(0.1f, 0.9f, 0.9f, 1.0f); }},
        {"the last cell's fill", [](Scene& s) { s.fills.back() = 0xFF0000C0u; }},
        {"the last cell hidden", [](Scene& s) { s.hidden = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Open(256, 160))
            GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(Settle());
        scene.prices[0] = "7.25";
        if (c.nudge)
            nudger->nudge = [this, &c] { c.nudge(scene); };
        ChangeMark::Set();
        ASSERT_TRUE(context->Tick());
        const std::vector<ShapeRect> boxes = context->GetLastDrawnBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_LE(boxes[0].right, 96);
        EXPECT_LE(boxes[0].bottom, 64);
        // Unmarked, the next frames draw what the nudge changed, if anything,
        // and rest.
        const uint64_t pictures = context->GetPictureCount();
        int still = 0;
        for (int i = 0; i < 20 && still < 3; ++i)
            still = context->Tick() ? 0 : still + 1;
        ASSERT_GE(still, 3) << "the window never came to rest";
        if (!c.nudge)
            EXPECT_EQ(context->GetPictureCount(), pictures) << "drawn again with nothing changed";
        EXPECT_EQ(DifferenceFromWholeRedraw(), "");
        scene = Scene();
        Close();
    }
}

}  // namespace
