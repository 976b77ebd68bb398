/*
 * Draws with glesDisplay on a real GL context and checks the pixels read back, along with the GL
 * state and the counters the display keeps. Each test sets colour, clip or transform, draws, then
 * calls Pixel, ReadRect or ReadPixels, which first send out the quads still queued. The later
 * groups watch that queue through GetQueuedQuads and GetQuadDrawCalls, and compare queued drawing
 * with the same shape drawn another way. Colour, clip, scale and rotation stay set on the display
 * until changed, so tests that draw several pictures put them back in between.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Vexo/display/glestexture.h"
#include "support/glfixture.h"

namespace {

// Colours are packed as 0xAABBGGRR, so the lowest byte is red: 0xFF0000FF is opaque red and
// 0xFFFF0000 opaque blue. Pixels read back use the same packing and compare directly.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;
constexpr uint32_t kYellow = 0xFF00FFFFu;

using GlesDisplay = GlDisplayTest;

// The three channels differ (red 0x1B, green 0x1C, blue 0x26), so a swap of any two shows up in
// the checks by byte, before the whole word is compared.
TEST_F(GlesDisplay, ClearsToThePackedColour)
{
    display.Clear(0xFF261C1Bu);
    const uint32_t p = Pixel(7, 9);
    EXPECT_EQ(p & 0xFF, 0x1Bu);
    EXPECT_EQ((p >> 8) & 0xFF, 0x1Cu);
    EXPECT_EQ((p >> 16) & 0xFF, 0x26u);
    EXPECT_EQ(p, 0xFF261C1Bu);
}

// The matrix takes pixels straight to clip space: x = 0 goes to -1 and x = kSize to 1, while y = 0
// goes to 1 and y = kSize to -1, so rows count downwards from the top.
TEST_F(GlesDisplay, LoadsThePixelTransform)
{
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 2.0f / kSize);
    EXPECT_FLOAT_EQ(m[5], -2.0f / kSize);
    // A zero here flattens depth: whatever z is given, it adds nothing to the depth that comes
    // out.
    EXPECT_FLOAT_EQ(m[10], 0.0f);
    EXPECT_FLOAT_EQ(m[12], -1.0f);
    EXPECT_FLOAT_EQ(m[13], 1.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kSize);
    EXPECT_EQ(viewport[3], kSize);
}

// Both corners belong to the outline, so (0, 0) to (10, 10) is 11 pixels on a side. FillRect, by
// contrast, takes a width and a height and stops before its far edge.
TEST_F(GlesDisplay, RectangleOutlinesPixelsZeroToTenInclusive)
{
    display.SetColor(kWhite);
    display.Rectangle(0, 0, 10, 10);
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(Pixel(i, 0), kWhite) << "top " << i;
        EXPECT_EQ(Pixel(i, 10), kWhite) << "bottom " << i;
        EXPECT_EQ(Pixel(0, i), kWhite) << "left " << i;
        EXPECT_EQ(Pixel(10, i), kWhite) << "right " << i;
    }
    // Just past the corner and in the middle nothing may be drawn: the outline is one pixel thick
    // and not filled.
    EXPECT_EQ(Pixel(11, 0), kBlack);
    EXPECT_EQ(Pixel(0, 11), kBlack);
    EXPECT_EQ(Pixel(11, 11), kBlack);
    EXPECT_EQ(Pixel(5, 5), kBlack);
}

// A line includes both of its end pixels, here x = 2 to 12, and stays on its one row. A filled
// rectangle covers exactly width x height pixels.
TEST_F(GlesDisplay, LinesRunThroughPixelCentresAndFillsCoverWholePixels)
{
    display.SetColor(kWhite);
    display.DrawLine(2, 20, 12, 20);
    for (int x = 2; x <= 12; ++x)
        EXPECT_EQ(Pixel(x, 20), kWhite) << x;
    EXPECT_EQ(Pixel(5, 19), kBlack);
    EXPECT_EQ(Pixel(5, 21), kBlack);

    display.FillRect(30, 30, 4, 5);
    // The loop goes one pixel beyond the 4 x 5 rectangle on each side, so a fill that is a pixel
    // too large or shifted fails as surely as one too small.
    for (int y = 29; y <= 35; ++y) {
        for (int x = 29; x <= 34; ++x) {
            const bool inside = x >= 30 && x < 34 && y >= 30 && y < 35;
            EXPECT_EQ(Pixel(x, y), inside ? kWhite : kBlack) << x << "," << y;
        }
    }
}

TEST_F(GlesDisplay, FillsPolygonsAsTriangleFans)
{
    display.SetColor(kGreen);
    const Point triangle[3] = {Point(40, 0), Point(60, 0), Point(40, 20)};
    display.FillPolygon(triangle, 3);
    // The slanted side runs along x + y = 60. The centre of (42, 2) adds up to 45 and is inside;
    // that of (58, 18) adds up to 77 and is outside.
    EXPECT_EQ(Pixel(42, 2), kGreen);
    EXPECT_EQ(Pixel(58, 18), kBlack);
    // No points, a count of zero and a negative count must simply return; nothing is read back
    // after them.
    display.FillPolygon(nullptr, 3);
    display.FillPolygon(triangle, 0);
    display.Polygon(triangle, -1);
}

// A clip as asked for, and as GetClipRect must report it once it is held to the 64 x 64 surface.
struct ClipCase {
    ShapeRect requested;
    ShapeRect clamped;
};

class GlesDisplayClip : public GlDisplayTest, public ::testing::WithParamInterface<ClipCase> {};

// Checks a clip twice: by the rectangle the display reports and by the pixels a fill much larger
// than the surface leaves. Counting white pixels proves that nothing outside was touched, and the
// two corner pixels prove that the area is in the right place.
TEST_P(GlesDisplayClip, ClampsIntoTheViewportAndScissorsFills)
{
    const ClipCase& c = GetParam();
    display.SetClipRect(&c.requested);
    EXPECT_EQ(display.GetClipRect(), c.clamped);
    display.SetColor(kWhite);
    display.FillRect(-100, -100, 300, 300);
    // The clip is lifted before the read-back, so the fill must already be bound to the clip it
    // was drawn under.
    display.SetClipRect(nullptr);
    EXPECT_EQ(display.GetClipRect(), ShapeRect(0, 0, kSize, kSize));
    int covered = 0;
    for (uint32_t p : gl.ReadPixels())
        covered += p == kWhite;
    EXPECT_EQ(covered, c.clamped.Width() * c.clamped.Height());
    // An empty clip has no corner pixels to look at; for it the count of zero says enough.
    if (c.clamped.Width() > 0 && c.clamped.Height() > 0) {
        EXPECT_EQ(Pixel(c.clamped.left, c.clamped.top), kWhite);
        EXPECT_EQ(Pixel(c.clamped.right - 1, c.clamped.bottom - 1), kWhite);
    }
}

// Besides plain and overhanging clips there are two empty ones. A right edge left of the left edge
// is pulled up to it, so 30 to 20 becomes 30 to 30, and a clip wholly past the surface shrinks to
// the corner point (64, 64).
INSTANTIATE_TEST_SUITE_P(Cases, GlesDisplayClip,
                         ::testing::Values(ClipCase{{10, 20, 30, 40}, {10, 20, 30, 40}},
                                           ClipCase{{-10, 50, 20, 100}, {0, 50, 20, 64}},
                                           ClipCase{{60, -5, 90, 3}, {60, 0, 64, 3}},
                                           ClipCase{{30, 10, 20, 40}, {30, 10, 30, 40}},
                                           ClipCase{{100, 100, 200, 200}, {64, 64, 64, 64}}));

// The clip is given in the viewport's own coordinates and clamped to its size. The viewport is 32
// x 32, so a right edge of 100 becomes 32, while the bottom of 10 already fits and stays.
TEST_F(GlesDisplay, ClipIsRelativeToAnOffsetViewport)
{
    const ShapeRect viewport(16, 8, 48, 40);
    display.Resize(&viewport);
    const ShapeRect clip(4, 4, 100, 10);
    display.SetClipRect(&clip);
    EXPECT_EQ(display.GetClipRect(), ShapeRect(4, 4, 32, 10));
    display.SetColor(kWhite);
    display.FillRect(0, 0, 100, 100);
    // Viewport (16, 8) + clip (4, 4) .. (32, 10).
    EXPECT_EQ(Pixel(20, 12), kWhite);
    // The last pixel inside: the right edge is 16 + 32 = 48 and the bottom 8 + 10 = 18, both
    // exclusive. The four checks below step just over each side in turn.
    EXPECT_EQ(Pixel(47, 17), kWhite);
    EXPECT_EQ(Pixel(19, 12), kBlack);
    EXPECT_EQ(Pixel(20, 11), kBlack);
    EXPECT_EQ(Pixel(20, 18), kBlack);
    EXPECT_EQ(Pixel(48, 12), kBlack);
}

// Blending follows the colour's alpha as soon as SetColor returns, since glIsEnabled is asked
// before anything is drawn.
TEST_F(GlesDisplay, OpaqueColourSwitchesBlendingOff)
{
    display.SetColor(0x80FFFFFFu);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    display.SetColor(0xFF336699u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    display.FillRect(0, 0, 4, 4);
    EXPECT_EQ(Pixel(1, 1), 0xFF336699u);
}

TEST_F(GlesDisplay, BlendsUntexturedFillsByAlpha)
{
    display.Clear(0xFF0000FFu);
    // Alpha 0x33 = 0.2 of white over red: G and B become 0.2 x 255 = 51.
    display.SetColor(0x33FFFFFFu);
    display.FillRect(0, 0, 8, 8);
    const uint32_t p = Pixel(3, 3);
    // Red stays full because both colours have it: 0.2 x 255 + 0.8 x 255 = 255.
    EXPECT_EQ(p & 0xFF, 0xFFu);
    EXPECT_EQ((p >> 8) & 0xFF, 51u);
    EXPECT_EQ((p >> 16) & 0xFF, 51u);
}

// One picture per blend mode over the same background, each at its own place so that the results
// do not mix.
TEST_F(GlesDisplay, TextureBlendModesGiveExactValues)
{
    display.Clear(0xFF302010u);
    display.SetColor(kWhite);
    // Additive: source x alpha + destination.
    auto add = MakeTexture({{0xFF102040u}}, ShapeTexture::BlendAdditive);
    ASSERT_TRUE(display.DrawTextureAt(add.get(), 1, 1));
    // Channel by channel: red 0x40 + 0x10 = 0x50, green 0x20 + 0x20 = 0x40, blue 0x10 + 0x30 =
    // 0x40.
    EXPECT_EQ(Pixel(1, 1), 0xFF404050u);
    // Alpha: fully transparent keeps, fully opaque replaces, 0x33 mixes 1:4.
    auto alpha = MakeTexture({{0x00FFFFFFu, 0xFF0000FFu, 0x33FFFFFFu}}, ShapeTexture::BlendAlpha);
    ASSERT_TRUE(display.DrawTextureAt(alpha.get(), 10, 10));
    EXPECT_EQ(Pixel(10, 10), 0xFF302010u);
    EXPECT_EQ(Pixel(11, 10) & 0xFFFFFF, 0x0000FFu);
    const uint32_t mixed = Pixel(12, 10);
    // The expected mix in whole numbers, with 127 added so that the division rounds to the
    // nearest. For red it gives (255 x 51 + 16 x 204 + 127) / 255 = 64.
    auto blend = [](uint32_t src, uint32_t dst) { return (src * 0x33 + dst * (255 - 0x33) + 127) / 255; };
    EXPECT_EQ(mixed & 0xFF, blend(0xFF, 0x10));
    EXPECT_EQ((mixed >> 8) & 0xFF, blend(0xFF, 0x20));
    EXPECT_EQ((mixed >> 16) & 0xFF, blend(0xFF, 0x30));
    // Opaque: alpha ignored.
    auto opaque = MakeTexture({{0x00445566u}}, ShapeTexture::BlendOpaque);
    ASSERT_TRUE(display.DrawTextureAt(opaque.get(), 20, 20));
    // The texel's alpha is zero, so any blending would leave the background showing. Only the
    // colour bits are compared, not the alpha that ends up in the surface.
    EXPECT_EQ(Pixel(20, 20) & 0xFFFFFF, 0x445566u);
}

// Texel and current colour are multiplied, so a white texel takes on the colour itself. This is
// why the other texture tests set white first.
TEST_F(GlesDisplay, TexturesAreModulatedByTheCurrentColour)
{
    auto tex = MakeTexture({{kWhite}}, ShapeTexture::BlendOpaque);
    display.SetColor(kBlue);
    display.DrawTextureAt(tex.get(), 2, 2);
    EXPECT_EQ(Pixel(2, 2), kBlue);
}

// Draws a picture with four different quadrants, so that each flip or quarter turn gives its own
// order of colours.
class GlesTextureOrientation : public GlDisplayTest {
protected:
    // 4 x 4 in quadrants: red top-left, green top-right, blue bottom-left,
    // yellow bottom-right.
    void SetUp() override
    {
        GlDisplayTest::SetUp();
        // A skip in the base SetUp only leaves that function. Without this check the code would go
        // on to make a texture for a test that is not going to run.
        if (IsSkipped())
            return;
        std::vector<std::vector<uint32_t>> rows;
        // Rows are given from the top, so the first two hold red and green.
        for (int r = 0; r < 4; ++r) {
            std::vector<uint32_t> row;
            for (int c = 0; c < 4; ++c)
                row.push_back(r < 2 ? (c < 2 ? kRed : kGreen) : (c < 2 ? kBlue : kYellow));
            rows.push_back(row);
        }
        texture = MakeTexture(rows, ShapeTexture::BlendOpaque);
        display.SetColor(kWhite);
    }

    // The colours at the centres of the quadrants of the 4 x 4 drawn at (20, 20):
    // top-left, top-right, bottom-left, bottom-right.
    std::vector<uint32_t> Quadrants() const
    {
        // The picture covers pixels 20 to 23 both ways, and these are its four corner pixels, one
        // in each quadrant.
        return {Pixel(20, 20), Pixel(23, 20), Pixel(20, 23), Pixel(23, 23)};
    }

    std::unique_ptr<ShapeTexture> texture;
};

// Also looks one pixel to the left and one past the lower right corner, so a picture drawn too
// large is caught.
TEST_F(GlesTextureOrientation, DrawsUprightAndWhole)
{
    ASSERT_TRUE(display.DrawTextureAt(texture.get(), 20, 20));
    EXPECT_EQ(Quadrants(), (std::vector<uint32_t>{kRed, kGreen, kBlue, kYellow}));
    EXPECT_EQ(Pixel(19, 20), kBlack);
    EXPECT_EQ(Pixel(24, 24), kBlack);
}

// The source (2, 2)-(4, 4) is the lower right quadrant, yellow. Were rows counted from the bottom,
// the same numbers would pick green.
TEST_F(GlesTextureOrientation, SourceRectangleCountsRowsFromTheTop)
{
    const ShapeRect src(2, 2, 4, 4);
    const ShapeRect dst(20, 20, 22, 22);
    ASSERT_TRUE(display.DrawTexture(texture.get(), &src, &dst));
    EXPECT_EQ(Pixel(20, 20), kYellow);
    EXPECT_EQ(Pixel(21, 21), kYellow);
    EXPECT_EQ(Pixel(22, 22), kBlack);
}

// A negative scale mirrors about the point given to SetRotation, even at an angle of zero. With
// the centre at (22, 22) the picture stays on pixels 20 to 23 and only its halves change places.
TEST_F(GlesTextureOrientation, MirrorsAboutTheRotationCentre)
{
    display.SetRotation(0, 22, 22);
    display.SetScale(-1, 1);
    display.DrawTextureAt(texture.get(), 20, 20);
    EXPECT_EQ(Quadrants(), (std::vector<uint32_t>{kGreen, kRed, kYellow, kBlue}));
    // Scales are set, not multiplied together: after (-1, 1) this gives a purely vertical mirror,
    // with left and right back in place.
    display.SetScale(1, -1);
    display.Clear(kBlack);
    display.DrawTextureAt(texture.get(), 20, 20);
    EXPECT_EQ(Quadrants(), (std::vector<uint32_t>{kBlue, kYellow, kRed, kGreen}));
}

// At 90 degrees the top right quadrant moves to the top left, so green comes first. At -90 the
// bottom left quadrant arrives there and blue comes first.
TEST_F(GlesTextureOrientation, PositiveAnglesTurnCounterClockwise)
{
    display.SetRotation(90, 22, 22);
    display.DrawTextureAt(texture.get(), 20, 20);
    EXPECT_EQ(Quadrants(), (std::vector<uint32_t>{kGreen, kYellow, kRed, kBlue}));
    display.SetRotation(-90, 22, 22);
    display.Clear(kBlack);
    display.DrawTextureAt(texture.get(), 20, 20);
    EXPECT_EQ(Quadrants(), (std::vector<uint32_t>{kBlue, kRed, kYellow, kGreen}));
}

// A scaled draw is filtered linearly, yet the texture's own GL filters stand at nearest
// afterwards, so a later draw at its own size gives exact texels.
TEST_F(GlesDisplay, FiltersNearestUnlessScaledOrRotated)
{
    auto tex = MakeTexture({{kBlack, kWhite}, {kWhite, kBlack}}, ShapeTexture::BlendOpaque);
    auto* gles = static_cast<glesTexture*>(tex.get());
    display.SetColor(kWhite);
    const ShapeRect big(0, 0, 16, 16);
    ASSERT_TRUE(display.DrawTexture(tex.get(), nullptr, &big));
    // Linear filtering while scaled: the middle of the quad is grey.
    const uint32_t middle = Pixel(7, 7) & 0xFF;
    // The centre of (7, 7) falls 0.44 of the way between the texel centres on both axes. Linear
    // filtering then gives about half of white, near 125, where nearest would give pure black or
    // white.
    EXPECT_GT(middle, 0x10u);
    EXPECT_LT(middle, 0xF0u);
    // The read-back above has already sent the quad out, so the parameters read here are those
    // left after the scaled draw.
    glBindTexture(GL_TEXTURE_2D, gles->GetName());
    GLint minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(magFilter, GL_NEAREST);
    // 1:1 draws are exact texels.
    display.DrawTextureAt(tex.get(), 30, 30);
    EXPECT_EQ(Pixel(30, 30), kBlack);
    EXPECT_EQ(Pixel(31, 30), kWhite);
    EXPECT_EQ(Pixel(30, 31), kWhite);
}

// Only the mask's alpha can make the difference: its right half is white like the left but
// transparent, and there the red picture must vanish.
TEST_F(GlesDisplay, MaskCutsTheTexturesAlpha)
{
    auto red = MakeTexture({{kRed, kRed, kRed, kRed}, {kRed, kRed, kRed, kRed}}, ShapeTexture::BlendAlpha);
    auto mask = MakeTexture({{kWhite, kWhite, 0x00FFFFFFu, 0x00FFFFFFu}, {kWhite, kWhite, 0x00FFFFFFu, 0x00FFFFFFu}},
                            ShapeTexture::BlendAlpha);
    display.SetColor(kWhite);
    const ShapeRect dst(10, 10, 14, 12);
    ASSERT_TRUE(display.DrawTexture2(red.get(), nullptr, mask.get(), nullptr, 0.0f, &dst));
    EXPECT_EQ(Pixel(10, 10), kRed);
    EXPECT_EQ(Pixel(11, 11), kRed);
    EXPECT_EQ(Pixel(12, 10), kBlack);
    EXPECT_EQ(Pixel(13, 11), kBlack);
    // Unit 1 is left off for the next draw.
    glActiveTexture(GL_TEXTURE1);
    // glIsEnabled answers for the active texture unit, hence the switch to unit 1 before the
    // question and back to unit 0 after it.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTexture(GL_TEXTURE0);

    // Turned half round, the mask keeps the right half instead.
    display.Clear(kBlack);
    // The angle turns the mask and not the picture. At 180 degrees the opaque half comes to lie on
    // the right, over pixels 12 and 13.
    ASSERT_TRUE(display.DrawTexture2(red.get(), nullptr, mask.get(), nullptr, 180.0f, &dst));
    EXPECT_EQ(Pixel(10, 10), kBlack);
    EXPECT_EQ(Pixel(13, 11), kRed);
}

// Draws the same quad through both calls and compares a rectangle that is one pixel wider on each
// side, so a difference at the edges counts as well.
TEST_F(GlesDisplay, NullMaskDrawsLikeAPlainTexture)
{
    auto tex = MakeTexture({{kRed, kGreen}}, ShapeTexture::BlendOpaque);
    display.SetColor(kWhite);
    const ShapeRect dst(5, 5, 7, 6);
    ASSERT_TRUE(display.DrawTexture2(tex.get(), nullptr, nullptr, nullptr, 0.0f, &dst));
    const std::vector<uint32_t> masked = gl.ReadRect(4, 4, 4, 3);
    display.Clear(kBlack);
    ASSERT_TRUE(display.DrawTexture(tex.get(), nullptr, &dst));
    EXPECT_EQ(gl.ReadRect(4, 4, 4, 3), masked);
    EXPECT_EQ(Pixel(5, 5), kRed);
    EXPECT_EQ(Pixel(6, 5), kGreen);
}

// Refusal is reported by the return value, and the surface stays as it was. A texture that was
// created but has no pixels uploaded is refused like a null one.
TEST_F(GlesDisplay, RefusesMissingTextures)
{
    EXPECT_FALSE(display.DrawTexture(nullptr, nullptr, nullptr));
    EXPECT_FALSE(display.DrawTextureAt(nullptr, 0, 0));
    EXPECT_FALSE(display.DrawTexture2(nullptr, nullptr, nullptr, nullptr, 0, nullptr));
    auto empty = display.CreateTexture();
    EXPECT_FALSE(display.DrawTextureAt(empty.get(), 0, 0));
    EXPECT_EQ(Pixel(0, 0), kBlack);
}

// Without support for other sizes the storage is rounded up to powers of two, 100 x 30 to 128 x
// 32, while the texture still reports the picture's size. A second picture that needs the same
// storage goes into the same GL texture.
TEST_F(GlesDisplay, UploadUsesPowerOfTwoStorageAndReusesIt)
{
    glesDisplay::SetNonPowerOfTwo(false);
    const int w = 100, h = 30;
    // Bottom row red, top row green, the rest blue.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, kBlue);
    // Uploaded rows run from the bottom upwards: the first 100 pixels are the bottom row, the last
    // 100 the top one.
    std::fill(pixels.begin(), pixels.begin() + w, kRed);
    std::fill(pixels.end() - w, pixels.end(), kGreen);
    auto tex = display.CreateTexture();
    auto* gles = static_cast<glesTexture*>(tex.get());
    ASSERT_TRUE(tex->Upload(reinterpret_cast<const uint8_t*>(pixels.data()), w, h, true));
    EXPECT_EQ(gles->GetAllocatedWidth(), 128);
    EXPECT_EQ(gles->GetAllocatedHeight(), 32);
    EXPECT_EQ(tex->GetWidth(), 100);
    EXPECT_EQ(tex->GetHeight(), 30);
    const uint32_t name = gles->GetName();

    display.SetColor(kWhite);
    // Drawn 40 pixels left so the right edge is on the 64-pixel surface.
    ASSERT_TRUE(display.DrawTextureAt(tex.get(), -40, 0));
    // With the picture moved 40 to the left, column 40 is at x = 0 and the last column, 99, at x =
    // 59. The top row must be green and row 29 red.
    EXPECT_EQ(Pixel(0, 0), kGreen);
    EXPECT_EQ(Pixel(59, 29), kRed);
    EXPECT_EQ(Pixel(60, 29), kBlack);
    EXPECT_EQ(Pixel(50, 15), kBlue);
    // Only the picture is drawn, not the rest of the storage.
    EXPECT_EQ(Pixel(0, 30), kBlack);

    // 90 x 20 also rounds up to 128 x 32, so neither the texture name nor the storage may change,
    // only the reported size.
    const int w2 = 90, h2 = 20;
    std::vector<uint32_t> second(static_cast<size_t>(w2) * h2, kYellow);
    ASSERT_TRUE(tex->Upload(reinterpret_cast<const uint8_t*>(second.data()), w2, h2, true));
    EXPECT_EQ(gles->GetName(), name);
    EXPECT_EQ(gles->GetAllocatedWidth(), 128);
    EXPECT_EQ(gles->GetAllocatedHeight(), 32);
    EXPECT_EQ(tex->GetWidth(), 90);
    EXPECT_EQ(tex->GetHeight(), 20);
    display.Clear(kBlack);
    ASSERT_TRUE(display.DrawTextureAt(tex.get(), -40, 0));
    EXPECT_EQ(Pixel(0, 0), kYellow);
    EXPECT_EQ(Pixel(49, 19), kYellow);
    // The new right edge is 90 - 40 = 50 and the new bottom 20. Blue from the first picture must
    // not show beyond them.
    EXPECT_EQ(Pixel(50, 0), kBlack);
    EXPECT_EQ(Pixel(0, 20), kBlack);

    // Another format cannot reuse the storage.
    std::vector<uint8_t> rgb(static_cast<size_t>(4) * 4 * 3, 0x80);
    // The last argument tells four bytes per pixel from three. The new format calls for new
    // storage, which shrinks to 4 wide.
    ASSERT_TRUE(tex->Upload(rgb.data(), 4, 4, false));
    EXPECT_EQ(gles->GetAllocatedWidth(), 4);
}

// Whether textures of any size are allowed, and the storage expected for a picture of 1500 x 700
// under a limit of 1024.
struct ResampleCase {
    bool npot;
    int allocW, allocH;
};

class GlesTextureLimit : public GlDisplayTest, public ::testing::WithParamInterface<ResampleCase> {};

// An upload too wide for the driver succeeds at a smaller size. The texture then reports the size
// it was resampled to, not the 1500 x 700 handed in, so code that lays out by GetWidth sees the
// reduced size.
TEST_P(GlesTextureLimit, ResamplesPicturesBeyondTheDriverLimit)
{
    glesDisplay::SetNonPowerOfTwo(GetParam().npot);
    glesDisplay::SetMaxTextureSize(1024);
    std::vector<uint8_t> rgb(static_cast<size_t>(1500) * 700 * 3, 0x7F);
    auto tex = display.CreateTexture();
    ASSERT_TRUE(tex->Upload(rgb.data(), 1500, 700, false));
    auto* gles = static_cast<glesTexture*>(tex.get());
    EXPECT_EQ(gles->GetAllocatedWidth(), GetParam().allocW);
    EXPECT_EQ(gles->GetAllocatedHeight(), GetParam().allocH);
    EXPECT_EQ(tex->GetWidth(), GetParam().allocW);
    EXPECT_EQ(tex->GetHeight(), GetParam().allocH);
}

// With powers of two the height of 700 is stretched to 1024 as well; with any size allowed only
// the width is over the limit, and 700 stays.
INSTANTIATE_TEST_SUITE_P(Drivers, GlesTextureLimit,
                         ::testing::Values(ResampleCase{false, 1024, 1024}, ResampleCase{true, 1024, 700}));

// A refused upload must create nothing: the GL name is still 0 at the end.
TEST_F(GlesDisplay, RefusesUploadsWithoutPixelsOrSize)
{
    auto tex = display.CreateTexture();
    uint8_t px[4] = {};
    EXPECT_FALSE(tex->Upload(nullptr, 1, 1, true));
    EXPECT_FALSE(tex->Upload(px, 0, 1, true));
    EXPECT_FALSE(tex->Upload(px, 1, -1, true));
    // 2^20 x 2^20 is 2^40 pixels, more than 32 bits can count. It has to be refused before any
    // pixel is read, as the buffer holds just one.
    EXPECT_FALSE(tex->Upload(px, 1 << 20, 1 << 20, true));
    EXPECT_EQ(static_cast<glesTexture*>(tex.get())->GetName(), 0u);
}

// Zero and negative sizes give 0, a power of two gives itself, and anything else goes up to the
// next one: 1024 stays 1024, but 1025 becomes 2048.
TEST(GlesTexture, NextPowerOfTwo)
{
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 4}, {100, 128}, {1024, 1024}, {1025, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(glesTexture::NextPowerOfTwo(c.first), c.second) << c.first;
}

// The fixture starts inside 2-D mode. End2D turns depth test, lighting and culling on again, and
// Begin2D has to turn off whatever the 3-D side left on.
TEST_F(GlesDisplay, End2DHandsTheStateBackToThe3DRenderer)
{
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(display.End2D(), 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    // Plays the 3-D renderer leaving things untidy: colour material on, unit 1 active and
    // texturing enabled on it. Left on, these would alter the colours of 2-D quads.
    glEnable(GL_COLOR_MATERIAL);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    EXPECT_EQ(display.Begin2D(), 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTexture(GL_TEXTURE0);
}

// Points from the caller's arrays are taken as they are: the 45 degree rotation set here must not
// turn the quad. The points run in strip order: top left, bottom left, top right, bottom right.
TEST_F(GlesDisplay, DrawsClientArraysUntransformed)
{
    const float quad[8] = {0, 0, 0, 8, 8, 0, 8, 8};
    const uint8_t colours[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    display.SetRotation(45, 0, 0);
    ASSERT_TRUE(display.DrawColorArrays(quad, 0, colours, 0 + 4, 4, GL_TRIANGLE_STRIP));
    EXPECT_EQ(Pixel(7, 7), kGreen);
    EXPECT_EQ(Pixel(8, 8), kBlack);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    auto tex = MakeTexture({{kRed}}, ShapeTexture::BlendOpaque);
    const float st[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    const float quad2[8] = {20, 20, 20, 24, 24, 20, 24, 24};
    display.SetColor(kWhite);
    ASSERT_TRUE(display.DrawArrays(tex.get(), quad2, 0, st, 8, 4, GL_TRIANGLE_STRIP));
    EXPECT_EQ(Pixel(21, 21) & 0xFFFFFF, 0x0000FFu);

    // Missing positions, colours or texture coordinates are refused. A stride of 0 means tightly
    // packed for positions, but for colours and texture coordinates it is refused.
    EXPECT_FALSE(display.DrawArrays(tex.get(), nullptr, 0, st, 8, 4, GL_TRIANGLE_STRIP));
    EXPECT_FALSE(display.DrawArrays(tex.get(), quad2, 0, st, 0, 4, GL_TRIANGLE_STRIP));
    EXPECT_FALSE(display.DrawArrays(tex.get(), quad2, 0, nullptr, 8, 4, GL_TRIANGLE_STRIP));
    EXPECT_FALSE(display.DrawColorArrays(quad, 0, nullptr, 4, 4, GL_TRIANGLE_STRIP));
    EXPECT_FALSE(display.DrawColorArrays(quad, 0, colours, 0, 4, GL_TRIANGLE_STRIP));
}

// Checks what Init leaves behind: a usable texture limit, support for any size wherever the driver
// names the extension, and the starting sizes of the text cache.
TEST_F(GlesDisplay, InitProbesTheDriver)
{
    EXPECT_GT(glesDisplay::MaxTextureSize(), 0);
    // llvmpipe takes any size and says so.
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (ext && std::string(ext).find("GL_OES_texture_npot") != std::string::npos) {
        EXPECT_TRUE(glesDisplay::NonPowerOfTwo());
    }
    int fw = 0, fh = 0;
    display.GetFontSurfaceSize(fw, fh);
    EXPECT_EQ(fw, 128);
    EXPECT_EQ(fh, 128);
    EXPECT_EQ(display.GetTextCacheCapacity(), 200);
}

}  // namespace

namespace {

using GlesDisplayBatch = GlDisplayTest;

// Quads of one texture and state go out in one draw call, in order.
TEST_F(GlesDisplayBatch, JoinsQuadsOfOneStateIntoOneDrawCall)
{
    // The counter runs on for the life of the display, so the tests take its value first and
    // compare differences.
    const uint64_t calls = display.GetQuadDrawCalls();
    display.SetColor(kRed);
    display.FillRect(0, 0, 10, 10);
    display.SetColor(kGreen);
    display.FillRect(5, 0, 10, 10);
    display.SetColor(kBlue);
    display.FillRect(20, 0, 4, 4);
    // Three colours, yet one batch: a change of opaque colour does not split the queue.
    EXPECT_EQ(display.GetQueuedQuads(), 3u);
    EXPECT_EQ(Pixel(2, 2), kRed);
    // Green overlaps red from x = 5 to 9 and was queued later, so it has to win there even within
    // a single draw call.
    EXPECT_EQ(Pixel(7, 2), kGreen);
    EXPECT_EQ(Pixel(12, 2), kGreen);
    EXPECT_EQ(Pixel(21, 1), kBlue);
    EXPECT_EQ(display.GetQuadDrawCalls() - calls, 1u);
    // Pixel sent the queue out, so nothing is left waiting.
    EXPECT_EQ(display.GetQueuedQuads(), 0u);
}

// Each kind of change sends the queue out first: the earlier quads keep the
// state they were queued with, and the order of overlapping quads holds. A
// translucent fill after an opaque one is no change that matters: opaque
// fills blend to exactly their colour, so both go out together, still in
// order. Nor is a clip: the quads queued before it are drawn whole. Nor is
// the viewport set again as it stands (a screen's background is drawn across
// the window and the viewport put back): the queued quads land where they did.
struct FlushCase {
    // Goes into the test's name as well, so it has to stay unique once other characters are
    // replaced by underscores.
    const char* name;
    // Makes the change while one red quad is waiting. The second argument is a texture that quad
    // does not use.
    void (*change)(glesDisplay& display, ShapeTexture* other);
    uint32_t left;  // the first quad's pixel, drawn before the change
    // Whether the change forces a draw call for the waiting quad. Cases that leave this out expect
    // one.
    bool sends = true;
};

const FlushCase kFlushCases[] = {
    {"clip", [](glesDisplay& d, ShapeTexture*) { const ShapeRect r(0, 0, 64, 8); d.SetClipRect(&r); }, kRed, false},
    {"other texture", [](glesDisplay& d, ShapeTexture* t) { d.DrawTextureAt(t, 40, 40); }, kRed},
    {"line", [](glesDisplay& d, ShapeTexture*) { d.DrawLine(40, 40, 41, 41); }, kRed},
    {"translucent fill",
     [](glesDisplay& d, ShapeTexture*) {
         d.SetColor(0x80FFFFFFu);
         d.FillRect(40, 40, 4, 4);
     },
     kRed, false},
    {"end of 2-D", [](glesDisplay& d, ShapeTexture*) { d.End2D(); d.Begin2D(); }, kRed},
    {"viewport", [](glesDisplay& d, ShapeTexture*) { const ShapeRect r(0, 0, 32, 32); d.Resize(&r); }, kRed},
    {"same viewport", [](glesDisplay& d, ShapeTexture*) { d.Resize(nullptr); }, kRed, false},
};

class GlesDisplayFlush : public GlDisplayTest, public ::testing::WithParamInterface<FlushCase> {};

// Queues a red quad, makes the change and counts the draw calls it caused. Then the pixels show
// that the red quad kept its state and that a later quad still lands on top of it.
TEST_P(GlesDisplayFlush, SendsTheQueueBeforeTheChange)
{
    auto other = MakeTexture({{kYellow}}, ShapeTexture::BlendOpaque);
    display.SetColor(kRed);
    display.FillRect(0, 0, 16, 16);
    ASSERT_EQ(display.GetQueuedQuads(), 1u);
    const uint64_t calls = display.GetQuadDrawCalls();
    GetParam().change(display, other.get());
    // Only the red quad may have gone out. What the change itself queued is still waiting, and a
    // line drawn at once does not count as a quad draw call.
    EXPECT_EQ(display.GetQuadDrawCalls() - calls, GetParam().sends ? 1u : 0u);
    // Row 12 is inside the red quad but below the clip of the first case, which ends at 8. Red
    // here shows that the clip did not reach back to a quad queued before it.
    EXPECT_EQ(Pixel(3, 12), GetParam().left);
    // A quad over the first, after the change, lands on top of it.
    display.SetClipRect(nullptr);
    display.SetColor(kBlue);
    display.FillRect(0, 0, 4, 4);
    EXPECT_EQ(Pixel(1, 1), kBlue);
    // The blue quad covers rows 0 to 3 only, so this pixel still belongs to the first quad.
    EXPECT_EQ(Pixel(3, 12), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Changes, GlesDisplayFlush, ::testing::ValuesIn(kFlushCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // Test names may hold only letters, digits and underscores: "end of
                             // 2-D" becomes "end_of_2_D".
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// A texture re-uploaded or released while its quads wait is drawn with the
// pixels it had when they were queued.
TEST_F(GlesDisplayBatch, QueuedQuadsKeepTheTexturesOldPixels)
{
    auto texture = MakeTexture({{kGreen, kGreen}, {kGreen, kGreen}}, ShapeTexture::BlendOpaque);
    display.SetColor(kWhite);
    display.DrawTextureAt(texture.get(), 0, 0);
    const uint32_t red[4] = {kRed, kRed, kRed, kRed};
    // Nothing has been read back yet, so the green quad may still be in the queue here. It must
    // not pick up the new red pixels.
    ASSERT_TRUE(texture->Upload(reinterpret_cast<const uint8_t*>(red), 2, 2, true));
    display.DrawTextureAt(texture.get(), 4, 0);
    // The second quad may still be waiting when its texture goes away, and it must be drawn red
    // all the same.
    texture.reset();
    EXPECT_EQ(Pixel(1, 1), kGreen);
    EXPECT_EQ(Pixel(5, 1), kRed);
}

// What reads pixels back or draws through GL itself sees the queued quads.
TEST_F(GlesDisplayBatch, ReadBackAndRawGlSeeQueuedQuads)
{
    display.SetColor(kRed);
    display.FillRect(0, 0, 8, 8);
    // A static call, since code that uses GL directly need not know which display has quads
    // waiting.
    glesDisplay::FlushPending();
    EXPECT_EQ(display.GetQueuedQuads(), 0u);
    // Raw GL after the flush draws over the quad.
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    // The points are in pixels because the display's transform is still loaded after the flush.
    const float xy[8] = {0, 0, 0, 4, 4, 0, 4, 4};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(Pixel(1, 1), kGreen);
    EXPECT_EQ(Pixel(6, 6), kRed);
    // A read-back alone flushes too.
    display.SetColor(kBlue);
    display.FillRect(10, 10, 4, 4);
    EXPECT_EQ(Pixel(11, 11), kBlue);
}

// Queued quads draw from their own indices, whatever index buffer a 3-D
// scene left bound (indices that would name none of the quads' vertices).
TEST_F(GlesDisplayBatch, QuadsIgnoreAnIndexBufferLeftBound)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    const std::vector<GLushort> junk(64, 0);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(junk.size() * sizeof(GLushort)), junk.data(),
                 GL_STATIC_DRAW);
    display.SetColor(kRed);
    display.FillRect(0, 0, 8, 8);
    display.SetColor(kGreen);
    display.FillRect(8, 0, 8, 8);
    EXPECT_EQ(Pixel(1, 1), kRed);
    EXPECT_EQ(Pixel(6, 6), kRed);
    EXPECT_EQ(Pixel(9, 1), kGreen);
    EXPECT_EQ(Pixel(14, 6), kGreen);
    // Unbound by the test itself, so that the display is not relied on to leave the binding in any
    // particular state.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

// Lines along a row or a column join the queue and cover what the line loop
// drawn at once covers (a two-point outline is that loop), translucent ones
// blending the pixels between the ends twice as the loop does.
TEST_F(GlesDisplayBatch, StraightLinesJoinTheQueueAndCoverWhatTheLoopCovers)
{
    struct Case {
        const char* name;
        Point from, to;
        uint32_t colour;
        int scale;  // 2: a scaled display draws at once
    };
    const Case cases[] = {
        {"opaque, rightwards", {4, 10}, {40, 10}, kRed, 1},
        {"opaque, upwards", {30, 50}, {30, 3}, kGreen, 1},
        {"translucent, leftwards", {50, 20}, {6, 20}, 0x80FFFFFFu, 1},
        {"translucent, downwards", {12, 2}, {12, 60}, 0x60FF8040u, 1},
        {"translucent, two pixels", {20, 30}, {21, 30}, 0x80FFFFFFu, 1},
        {"translucent, three pixels", {20, 40}, {20, 42}, 0x80FFFFFFu, 1},
        {"one point", {25, 25}, {25, 25}, kRed, 1},
        {"diagonal", {2, 2}, {30, 30}, 0x80FFFFFFu, 1},
        {"scaled", {4, 10}, {20, 10}, 0x80FFFFFFu, 2},
    };
    // The background is grey, not black, so that a pixel blended once differs from one blended
    // twice.
    auto grey = [this] {
        display.Clear(0xFF000000u);
        display.SetColor(0xFF404040u);
        display.FillRect(0, 0, kSize, kSize);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.SetScale(static_cast<float>(c.scale), static_cast<float>(c.scale));
        grey();
        display.SetColor(c.colour);
        const Point loop[2] = {c.from, c.to};
        // A loop of two points runs there and back, which is why a translucent line has its pixels
        // blended twice.
        display.Polygon(loop, 2);
        const std::vector<uint32_t> expected = gl.ReadRect(0, 0, kSize, kSize);
        grey();
        // Taken while the grey fill is still queued, so the single call expected below includes
        // that fill.
        const uint64_t calls = display.GetQuadDrawCalls();
        display.SetColor(c.colour);
        display.DrawLine(c.from.x, c.from.y, c.to.x, c.to.y);
        // Exactly one of the coordinates must stay the same. A single point keeps both and a
        // diagonal neither, so neither kind joins the queue, nor does a line on a scaled display.
        const bool straight = (c.from.x == c.to.x) != (c.from.y == c.to.y) && c.scale == 1;
        // A line drawn at once sends the grey fill out ahead of itself, which leaves the queue
        // empty. A line that joined is still waiting together with the fill.
        EXPECT_EQ(display.GetQueuedQuads() > 0, straight);
        const std::vector<uint32_t> got = gl.ReadRect(0, 0, kSize, kSize);
        EXPECT_EQ(display.GetQuadDrawCalls() - calls, 1u) << "the fill, with the line when it queued";
        int differing = 0;
        for (size_t i = 0; i < got.size(); ++i)
            differing += got[i] != expected[i] ? 1 : 0;
        EXPECT_EQ(differing, 0);
        // Without this check two equal but empty pictures would pass. A single point is left out,
        // since nothing is promised about it drawing a pixel.
        if (c.from.x != c.to.x || c.from.y != c.to.y) {
            EXPECT_NE(got, std::vector<uint32_t>(got.size(), 0xFF404040u)) << "something drawn";
        }
    }
    display.SetScale(1.0f, 1.0f);
}

// Polygons of three and four points join the queue as one quad each and
// cover, in their colour, what the fan drawn at once covers: the same
// polygon with its last point repeated (a fan of five points, whose last
// triangle has no area) is drawn the old way and read back as the expected
// picture, over a grey fill that shows any blending.
TEST_F(GlesDisplayBatch, SmallPolygonsJoinTheQueueAndCoverWhatTheFanCovers)
{
    struct Case {
        const char* name;
        std::vector<Point> points;
        uint32_t colour;
        float scale;
        float degrees;
        bool clip;
    };
    const Case cases[] = {
        {"tick stroke", {{10, 30}, {14, 26}, {26, 44}, {22, 48}}, kRed, 1, 0, false},
        {"translucent tick stroke", {{10, 30}, {14, 26}, {26, 44}, {22, 48}}, 0x80FFFFFFu, 1, 0, false},
        {"triangle", {{40, 2}, {60, 2}, {40, 22}}, kGreen, 1, 0, false},
        {"translucent triangle, clockwise", {{40, 22}, {60, 2}, {40, 2}}, 0x60FF8040u, 1, 0, false},
        {"rectangle", {{5, 5}, {5, 40}, {33, 40}, {33, 5}}, kBlue, 1, 0, false},
        {"rectangle cut by the clip", {{5, 5}, {5, 40}, {33, 40}, {33, 5}}, 0x80FFFFFFu, 1, 0, true},
        {"slanted quad cut by the clip", {{2, 20}, {30, 2}, {60, 40}, {20, 60}}, kYellow, 1, 0, true},
        {"crossed quad", {{4, 4}, {50, 50}, {50, 4}, {4, 50}}, 0x80FFFFFFu, 1, 0, false},
        {"scaled", {{3, 10}, {8, 5}, {20, 18}, {15, 23}}, kRed, 2, 0, false},
        {"rotated", {{10, 30}, {14, 26}, {26, 44}, {22, 48}}, 0x80FFFFFFu, 1, 30, false},
        {"rotated, clipped", {{10, 30}, {14, 26}, {26, 44}, {22, 48}}, kGreen, 1, 30, true},
    };
    // Cuts through the shapes that use it, so that clipped slanted edges are compared as well.
    const ShapeRect clip(12, 9, 44, 37);
    // Lifts the clip before painting, as the background would otherwise keep to the clip of the
    // drawing before.
    auto grey = [this] {
        display.SetClipRect(nullptr);
        display.Clear(0xFF000000u);
        display.SetColor(0xFF404040u);
        display.FillRect(0, 0, kSize, kSize);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.SetScale(c.scale, c.scale);
        display.SetRotation(c.degrees, 32, 32);
        grey();
        if (c.clip)
            display.SetClipRect(&clip);
        std::vector<Point> fan = c.points;
        // Repeating the last point adds a triangle without area, so the shape stays the same while
        // the number of points grows by one.
        fan.push_back(c.points.back());
        display.SetColor(c.colour);
        display.FillPolygon(fan.data(), static_cast<int>(fan.size()));
        const std::vector<uint32_t> expected = gl.ReadRect(0, 0, kSize, kSize);
        grey();
        if (c.clip)
            display.SetClipRect(&clip);
        const uint64_t calls = display.GetQuadDrawCalls();
        display.SetColor(c.colour);
        display.FillPolygon(c.points.data(), static_cast<int>(c.points.size()));
        EXPECT_GT(display.GetQueuedQuads(), 0u);
        const std::vector<uint32_t> got = gl.ReadRect(0, 0, kSize, kSize);
        // Up to two calls are allowed: one for the grey fill and one for the polygon, if they do
        // not go out together.
        EXPECT_LE(display.GetQuadDrawCalls() - calls, 2u);
        int differing = 0;
        for (size_t i = 0; i < got.size(); ++i)
            differing += got[i] != expected[i] ? 1 : 0;
        EXPECT_EQ(differing, 0);
        EXPECT_NE(got, std::vector<uint32_t>(got.size(), 0xFF404040u)) << "something drawn";
    }
    // The loop leaves the last case's clip, angle and scale on the display, so they are put back
    // here.
    display.SetClipRect(nullptr);
    display.SetRotation(0, 0, 0);
    display.SetScale(1.0f, 1.0f);
}

// A display going away with quads queued leaves nothing pending behind it.
TEST_F(GlesDisplayBatch, ADisplayDestroyedWithQueuedQuadsLeavesNothingPending)
{
    {
        // The inner block ends this display's life with a quad still in its queue. The static
        // flush afterwards must not reach for the display that is gone.
        glesDisplay second;
        second.Init(nullptr, kSize, kSize);
        second.Begin2D();
        second.SetColor(kRed);
        second.FillRect(0, 0, 4, 4);
        EXPECT_EQ(second.GetQueuedQuads(), 1u);
    }
    glesDisplay::FlushPending();
    display.SetColor(kGreen);
    display.FillRect(0, 0, 2, 2);
    // The fixture's own display must still draw after the other one has gone.
    EXPECT_EQ(Pixel(0, 0), kGreen);
}

}  // namespace

namespace {

// Quads cut to the clip on the CPU cover exactly what the scissor leaves of
// the same quads drawn whole: inside the clip the pixels of the unclipped
// drawing, outside it the background, including textures cut where they
// are filtered linearly, mirrored sources and a scaled display.
struct CutCase {
    const char* name;
    ShapeRect clip;
    // Draws the case's shapes and is run twice, with and without the clip, so it must set the
    // colours it needs and leave the clip alone.
    void (*draw)(glesDisplay& display, ShapeTexture* picture);
    float scale = 1.0f;
    float degrees = 0.0f;
};

// GoogleTest finds this by its argument type and prints the case's name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

// 8 x 8 with a different colour in every texel, so that any shift of the
// texture coordinates at a cut shows.
std::vector<std::vector<uint32_t>> Checker()
{
    std::vector<std::vector<uint32_t>> rows;
    for (int r = 0; r < 8; ++r) {
        std::vector<uint32_t> row;
        for (int c = 0; c < 8; ++c)
            row.push_back(0xFF000000u | static_cast<uint32_t>(r * 31) << 16 | static_cast<uint32_t>(c * 33) << 8 |
                          static_cast<uint32_t>((r * 8 + c) * 4));
        rows.push_back(row);
    }
    return rows;
}

// Shared by the three cases in which only the clip differs. The fill covers pixels 4 to 23 both
// ways.
void RedFill(glesDisplay& d, ShapeTexture*)
{
    d.SetColor(kRed);
    d.FillRect(4, 4, 20, 20);
}

const CutCase kCutCases[] = {
    {"fill partly outside", {10, 12, 30, 40}, RedFill},
    {"fill fully outside", {40, 40, 60, 60}, RedFill},
    {"zero-size clip", {20, 10, 20, 40}, RedFill},
    {"translucent fill and lines", {8, 8, 33, 29},
     [](glesDisplay& d, ShapeTexture*) {
         // Translucent, so a pixel drawn twice along a cut would show up as too bright.
         d.SetColor(0x80FFFFFFu);
         d.FillRect(0, 0, 50, 50);
         d.DrawLine(2, 20, 60, 20);
         d.SetColor(kGreen);
         d.DrawLine(30, 0, 30, 63);
     }},
    {"texture at size", {13, 11, 21, 40},
     [](glesDisplay& d, ShapeTexture* t) {
         d.SetColor(kWhite);
         d.DrawTextureAt(t, 10, 10);
     }},
    {"texture scaled, linear at the cut", {17, 9, 45, 37},
     [](glesDisplay& d, ShapeTexture* t) {
         d.SetColor(kWhite);
         // 8 texels spread over 51 pixels. The clip starts 12 pixels in, about 1.9 texels into the
         // picture, so the cut falls between texels and its coordinates must be interpolated.
         const ShapeRect dst(5, 3, 56, 50);
         d.DrawTexture(t, nullptr, &dst);
     }},
    {"source mirrored", {14, 14, 27, 60},
     [](glesDisplay& d, ShapeTexture* t) {
         d.SetColor(kWhite);
         // Right is smaller than left and bottom smaller than top, which mirrors the picture both
         // ways. A cut on the left then has to move the texture coordinate down, not up.
         const ShapeRect src(8, 8, 0, 0);
         const ShapeRect dst(10, 10, 34, 34);
         d.DrawTexture(t, &src, &dst);
     }},
    {"destination mirrored", {0, 20, 22, 31},
     [](glesDisplay& d, ShapeTexture* t) {
         d.SetColor(0xC0FFFFFFu);
         const ShapeRect src(1, 2, 7, 8);
         // Here the destination runs backwards, from 40 to 6, so the cut has to sort out which
         // edge is really the left one.
         const ShapeRect dst(40, 40, 6, 6);
         d.DrawTexture(t, &src, &dst);
     }},
    {"scaled display", {9, 9, 30, 25},
     [](glesDisplay& d, ShapeTexture* t) {
         d.SetColor(kWhite);
         d.DrawTextureAt(t, 3, 3);
         d.SetColor(0x80FF0000u);
         d.FillRect(1, 1, 10, 3);
     },
     1.5f},
    {"rotated display", {12, 10, 40, 33},
     [](glesDisplay& d, ShapeTexture* t) {
         d.SetColor(kWhite);
         d.DrawTextureAt(t, 20, 20);
         d.SetColor(kGreen);
         d.FillRect(10, 10, 30, 6);
     },
     1.0f, 30.0f},
};

class GlesDisplayCut : public GlDisplayTest, public ::testing::WithParamInterface<CutCase> {
protected:
    // Paints the same background, draws the case's shapes under the given clip, or none for null,
    // and returns the surface. It resets transform and clip both before and after, so the two
    // pictures differ by the clip alone.
    std::vector<uint32_t> Draw(const ShapeRect* clip)
    {
        const CutCase& c = GetParam();
        // Put back first, so that the background fill covers the whole surface and is neither
        // turned nor cut.
        display.SetScale(1.0f, 1.0f);
        display.SetRotation(0.0f, 0.0f, 0.0f);
        display.SetClipRect(nullptr);
        display.Clear(kBlack);
        display.SetColor(0xFF403020u);
        display.FillRect(0, 0, kSize, kSize);
        display.SetClipRect(clip);
        // Set after the background is painted. The clip stays in surface pixels: scale and
        // rotation move the shapes but not the clip.
        display.SetScale(c.scale, c.scale);
        display.SetRotation(c.degrees, 25.0f, 25.0f);
        c.draw(display, picture.get());
        display.SetScale(1.0f, 1.0f);
        display.SetRotation(0.0f, 0.0f, 0.0f);
        display.SetClipRect(nullptr);
        // Sends out what is still queued, although clip and transform have been reset by then. The
        // quads must have kept what they were drawn with.
        return gl.ReadRect(0, 0, kSize, kSize);
    }

    std::unique_ptr<ShapeTexture> picture;
};

// Builds the expected picture from two others: inside the clip the pixels of the unclipped
// drawing, outside it the bare background.
TEST_P(GlesDisplayCut, CoversWhatTheScissorLeavesOfTheWholeQuads)
{
    picture = MakeTexture(Checker(), ShapeTexture::BlendAlpha);
    const ShapeRect& clip = GetParam().clip;
    const std::vector<uint32_t> whole = Draw(nullptr);
    const std::vector<uint32_t> background = [this] {
        display.Clear(kBlack);
        display.SetColor(0xFF403020u);
        display.FillRect(0, 0, kSize, kSize);
        return gl.ReadRect(0, 0, kSize, kSize);
    }();
    const std::vector<uint32_t> cut = Draw(&clip);
    ASSERT_EQ(cut.size(), whole.size());
    int differing = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // ReadRect rows run from the top.
            const size_t i = static_cast<size_t>(y) * kSize + static_cast<size_t>(x);
            const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            const uint32_t expected = inside ? whole[i] : background[i];
            // Each wrong pixel is counted, but only the first five are printed, so a large error
            // does not flood the log.
            if (cut[i] != expected && ++differing <= 5)
                ADD_FAILURE() << x << "," << y << std::hex << ": " << cut[i] << " for " << expected;
        }
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlesDisplayCut, ::testing::ValuesIn(kCutCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

using GlesDisplayCutBatch = GlDisplayTest;

// A list sets a clip per cell: its cells' fills and texts stay one draw call,
// and each keeps to its cell.
TEST_F(GlesDisplayCutBatch, ClipChangesKeepTheQueue)
{
    auto picture = MakeTexture({{kGreen, kGreen}, {kGreen, kGreen}}, ShapeTexture::BlendAlpha);
    display.SetColor(kWhite);
    display.DrawTextureAt(picture.get(), 60, 60);
    // Empties the queue, so that the count starts at zero quads with the colour and texture
    // already in use.
    glesDisplay::FlushPending();
    const uint64_t calls = display.GetQuadDrawCalls();
    for (int cell = 0; cell < 4; ++cell) {
        const ShapeRect r(cell * 16, 0, cell * 16 + 8, 64);
        display.SetClipRect(&r);
        // The quad overhangs its cell by 4 pixels on each side. For cell 1 the clip is x = 16 to
        // 23 and the quad 12 to 27, so pixels 15 and 24 show whether the cut holds.
        const ShapeRect dst(cell * 16 - 4, 10, cell * 16 + 12, 26);
        display.DrawTexture(picture.get(), nullptr, &dst);
    }
    display.SetClipRect(nullptr);
    // All four quads are still waiting although the clip changed before each of them and was
    // lifted at the end.
    EXPECT_EQ(display.GetQueuedQuads(), 4u);
    EXPECT_EQ(Pixel(16, 12), kGreen);
    EXPECT_EQ(Pixel(23, 12), kGreen);
    EXPECT_EQ(Pixel(15, 12), kBlack);
    EXPECT_EQ(Pixel(24, 12), kBlack);
    EXPECT_EQ(display.GetQuadDrawCalls() - calls, 1u);
}

// Primitives drawn at once keep to the clip through the scissor, also after
// a batch that was drawn without it.
TEST_F(GlesDisplayCutBatch, PrimitivesDrawnAtOnceAreScissored)
{
    const ShapeRect first(0, 0, 10, 10);
    display.SetClipRect(&first);
    display.SetColor(kRed);
    display.FillRect(0, 0, 64, 64);
    const ShapeRect second(20, 20, 30, 30);
    display.SetClipRect(&second);
    display.FillRect(0, 0, 64, 64);
    const Point triangle[3] = {Point(0, 0), Point(64, 0), Point(0, 64)};
    display.SetColor(kGreen);
    display.FillPolygon(triangle, 3);
    display.SetClipRect(nullptr);
    EXPECT_EQ(Pixel(5, 5), kRed);
    EXPECT_EQ(Pixel(21, 21), kGreen);
    // This pixel and (12, 12) lie inside the large fills and the triangle but outside both clips,
    // so only clipping can keep them black.
    EXPECT_EQ(Pixel(15, 5), kBlack);
    EXPECT_EQ(Pixel(12, 12), kBlack);
    // With the clip lifted, the scissor test must not stay on and cut what is drawn next.
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST) == GL_FALSE);
}

}  // namespace

namespace {

// Under a draw limit every kind of drawing, the clear included, keeps to the
// limit whatever clip it sets, and inside the limit gives exactly the pixels
// it gives without one (a quad the limit cuts keeps its texture coordinates).
TEST_F(GlesDisplay, ADrawLimitKeepsEveryDrawingInsideItAndChangesNothingWithin)
{
    auto texture = MakeTexture({{kRed, kGreen, kBlue}, {kYellow, kWhite, kRed}}, ShapeTexture::BlendAlpha);
    auto draw = [&] {
        display.Clear(0xFF302010u);
        display.SetColor(kWhite);
        display.FillRect(4, 4, 50, 20);
        // Together with the limit used later, only x = 17 to 39 and y = 21 to 51 remain. Setting a
        // clip may narrow the limit but must not replace it.
        const ShapeRect clip(10, 10, 40, 60);
        display.SetClipRect(&clip);
        display.SetColor(0xC00000FFu);
        display.FillRect(0, 30, 64, 20);
        // Drawn at once, under the clip's scissor.
        display.SetColor(kYellow);
        display.DrawLine(0, 0, 63, 50);
        display.SetClipRect(nullptr);
        display.SetColor(kWhite);
        const ShapeRect scaled(5, 30, 59, 60);
        display.DrawTexture(texture.get(), nullptr, &scaled);
        const Point fan[] = {{40, 2}, {62, 20}, {30, 40}};
        display.FillPolygon(fan, 3);
        const float xy[] = {2, 62, 60, 40, 60, 62};
        const uint8_t colours[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255};
        display.DrawColorArrays(xy, 0, colours, 4, 3, GL_TRIANGLES);
        // Sends out what is queued before the caller changes the limit or reads the surface.
        display.Flush();
    };
    draw();
    const std::vector<uint32_t> whole = gl.ReadPixels();
    // Every pixel magenta, then drawn again within the limit.
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    // Cleared through GL directly and before the limit is set, so the whole surface turns magenta.
    glClear(GL_COLOR_BUFFER_BIT);
    const ShapeRect limit(17, 21, 45, 52);
    display.SetDrawLimit(&limit);
    draw();
    display.SetDrawLimit(nullptr);
    const std::vector<uint32_t> limited = gl.ReadPixels();
    int wrongInside = 0, drawnOutside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const size_t i = static_cast<size_t>(y * kSize + x);
            const bool inside = x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom;
            // Inside the limit each pixel must equal the one drawn without it, so textures and
            // slanted edges cut by the limit may not shift.
            wrongInside += inside && limited[i] != whole[i];
            // Outside, any pixel that is no longer magenta was drawn in spite of the limit. This
            // catches the clear as well, which would have painted the whole surface.
            drawnOutside += !inside && limited[i] != 0xFFFF00FFu;
        }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(drawnOutside, 0);
    // Without the limit the clip alone counts again.
    display.SetColor(kGreen);
    // These pixels lie outside the former limit, so green here proves that it is really gone.
    display.FillRect(0, 0, 4, 4);
    display.Flush();
    EXPECT_EQ(Pixel(1, 1), kGreen);
}

}  // namespace
