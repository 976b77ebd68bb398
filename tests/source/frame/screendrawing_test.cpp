// The screens' drawing helpers, checked in pixels read back from an
// off-screen GL context.
#include "support/glfixture.h"

#include "Vexo/display/image.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/panel.h"
#include "source/frame/screendrawing.h"

#include <GLES/gl.h>

#include <cmath>

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

class DrawingTest : public GlDisplayTest {
protected:
    void SetUp() override
    {
        GlDisplayTest::SetUp();
        if (IsSkipped())
            return;
        ShapeDisplay::SetCurrent(&display);
        area = RefPtr<Panel>::Adopt(new Panel);
        area->Left = 0;
        area->Top = 0;
        area->Width = 64;
        area->Height = 60;
    }
    void TearDown() override
    {
        ShapeDisplay::SetCurrent(nullptr);
        GlDisplayTest::TearDown();
    }
    // Pixels of one colour in a row between x0 and x1 (exclusive).
    int CountInRow(int y, uint32_t color, int x0 = 0, int x1 = kSize)
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += Pixel(x, y) == color ? 1 : 0;
        return n;
    }
    int CountInColumn(int x, uint32_t color)
    {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            n += Pixel(x, y) == color ? 1 : 0;
        return n;
    }

    RefPtr<Panel> area;
};

TEST_F(DrawingTest, CandleColours)
{
    // Price 0 at the bottom (y 60), 30 at the top: 2 px per unit.
    const struct {
        float open, close;
        uint32_t color;
    } cases[] = {
        {10.0f, 20.0f, Rgb(255, 62, 39)},
        {20.0f, 10.0f, Rgb(49, 169, 49)},
    };
    for (const auto& c : cases) {
        display.Clear(kBlack);
        DrawCandle(area.Get(), 20.0f, 9.0f, c.open, 25.0f, 5.0f, c.close, 30.0f, 0.0f, 0.0f, 0.0f, -1.0f);
        // The body from price 20 (y 20) to 10 (y 40), 9 px wide around x 20.
        EXPECT_EQ(Pixel(20, 30), c.color);
        EXPECT_EQ(Pixel(17, 30), c.color);
        EXPECT_EQ(Pixel(12, 30), kBlack);
        // The wick above the body, one pixel wide.
        EXPECT_EQ(CountInRow(13, c.color), 1);
        EXPECT_EQ(Pixel(20, 5), kBlack) << "above the high";
    }
    // A chart whose top and bottom prices meet has no scale: nothing is drawn.
    display.Clear(kBlack);
    DrawCandle(area.Get(), 20.0f, 9.0f, 10.0f, 25.0f, 5.0f, 20.0f, 30.0f, 30.0f, 0.0f, 0.0f, -1.0f);
    for (int y = 0; y < kSize; ++y)
        EXPECT_EQ(CountInRow(y, kBlack), kSize) << "row " << y;
}

TEST_F(DrawingTest, DojiIsAOnePixelWhiteBar)
{
    DrawCandle(area.Get(), 30.0f, 9.0f, 15.0f, 25.0f, 5.0f, 15.0f, 30.0f, 0.0f, 0.0f, 0.0f, 60.0f);
    int bodyRows = 0;
    for (int y = 0; y < kSize; ++y) {
        if (CountInRow(y, kWhite) > 1)
            ++bodyRows;
    }
    EXPECT_EQ(bodyRows, 1);
    EXPECT_EQ(CountInRow(30, kWhite), 9);
    // A one-pixel line on a pixel edge lands in one of the two columns.
    EXPECT_GE(std::max(CountInColumn(29, kWhite), CountInColumn(30, kWhite)), 19) << "the wick from 25 down to 5";
}

TEST_F(DrawingTest, DashedLines)
{
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    SetDrawColor(&white);
    DrawDashedLine(2.0f, 10.5f, 62.0f, 10.5f, 1.0f, 1);
    EXPECT_EQ(CountInRow(10, kWhite, 2, 62), 60) << "one dash is a solid line";
    DrawDashedLine(2.0f, 30.5f, 52.0f, 30.5f, 1.0f, 3);
    // Three dashes of 10 with two gaps of 10.
    EXPECT_EQ(CountInRow(30, kWhite, 2, 52), 30);
    EXPECT_EQ(Pixel(7, 30), kWhite);
    EXPECT_EQ(Pixel(17, 30), kBlack);
    EXPECT_EQ(Pixel(27, 30), kWhite);
    EXPECT_EQ(Pixel(37, 30), kBlack);
    EXPECT_EQ(Pixel(47, 30), kWhite);
    DrawDashedLine(0.0f, 50.5f, 60.0f, 50.5f, 1.0f, 0);
    EXPECT_EQ(CountInRow(50, kWhite), 0);
}

TEST_F(DrawingTest, RoundRectRadiusIsHeldToHalfTheShorterSide)
{
    const Color fill(1.0f, 1.0f, 1.0f, 1.0f);
    const int capsule[4] = {10, 10, 54, 30};
    DrawRoundRect(capsule, &fill, nullptr, 100.0f, 1.0f);
    // Radius 10: the ends are half circles.
    EXPECT_EQ(Pixel(10, 10), kBlack);
    EXPECT_EQ(Pixel(11, 11), kBlack);
    EXPECT_EQ(Pixel(32, 11), kWhite);
    EXPECT_EQ(Pixel(11, 20), kWhite);
    EXPECT_EQ(Pixel(53, 20), kWhite);
    display.Clear(kBlack);
    DrawRoundRect(10, 40, 44, 20, 0.0f, &fill, nullptr, 1.0f);
    EXPECT_EQ(Pixel(10, 40), kWhite) << "radius 0 keeps the corners";
    EXPECT_EQ(Pixel(52, 58), kWhite);
    display.Clear(kBlack);
    // Outline only: the inside stays clear.
    const Color clear(0.0f, 0.0f, 0.0f, 0.0f);
    DrawRoundRect(capsule, &clear, &fill, 4.0f, 1.0f);
    EXPECT_EQ(Pixel(32, 20), kBlack);
    EXPECT_EQ(CountInColumn(32, kWhite), 2);
}

// Rounded rectangles added to two arrays and drawn in two calls look
// exactly as the same rectangles drawn one by one: fills, outlines, corners
// and translucency alike.
TEST_F(DrawingTest, AppendedRoundRectsMatchThoseDrawnOneByOne)
{
    struct Case {
        int rect[4];
        float radius;
        Color fill;
        Color line;
    };
    const Case cases[] = {
        {{2, 2, 30, 18}, 4.0f, Color(1.0f, 0.2f, 0.1f, 0.75f), Color(1.0f, 0.2f, 0.1f, 1.0f)},
        {{34, 2, 62, 14}, 2.0f, Color(0.0f, 1.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 0.0f)},
        {{2, 22, 40, 40}, 100.0f, Color(0.0f, 0.3f, 1.0f, 0.75f), Color(1.0f, 1.0f, 1.0f, 1.0f)},
        {{44, 22, 60, 60}, 0.0f, Color(1.0f, 1.0f, 0.0f, 0.5f), Color(0.5f, 0.5f, 1.0f, 1.0f)},
        {{2, 44, 38, 62}, 3.2f, Color(0.0f, 0.0f, 0.0f, 0.0f), Color(1.0f, 0.5f, 0.0f, 1.0f)},
        {{40, 2, 40, 20}, 4.0f, Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f)},  // no width
    };
    display.Clear(kBlack);
    for (const Case& c : cases)
        DrawRoundRect(c.rect, &c.fill, &c.line, c.radius, 1.0f);
    const std::vector<uint32_t> oneByOne = gl.ReadPixels();

    display.Clear(kBlack);
    std::vector<ColoredVertex> fills;
    std::vector<ColoredVertex> lines;
    for (const Case& c : cases)
        AppendRoundRect(c.rect, &c.fill, &c.line, c.radius, &fills, &lines);
    AppendRoundRect(nullptr, &cases[0].fill, &cases[0].line, 4.0f, &fills, &lines);
    DrawColoredTriangles(fills);
    DrawColoredLines(lines, 1.0f);
    const std::vector<uint32_t> batched = gl.ReadPixels();

    ASSERT_EQ(batched.size(), oneByOne.size());
    int differing = 0;
    for (size_t i = 0; i < batched.size(); ++i) {
        if (batched[i] == oneByOne[i])
            continue;
        if (++differing <= 8)
            ADD_FAILURE() << "pixel " << i % kSize << "," << i / kSize << ": " << std::hex << batched[i] << " drawn "
                          << oneByOne[i] << " one by one";
    }
    EXPECT_NE(oneByOne[static_cast<size_t>(10 * kSize + 16)], kBlack) << "the first rectangle was drawn";
}

// Boxes drawn as tinted pictures of their size cover the pixels the
// triangles and segments of AppendRoundRect cover, in the same colours over
// any background (to a rounding step where the fan overlaps itself): the
// tag boxes of a chart go out that way.
TEST_F(DrawingTest, RoundRectMasksMatchAppendedRoundRects)
{
    struct Case {
        int rect[4];
        float radius;
        Color colour;
        float fillAlpha;
    };
    const Case cases[] = {
        {{2, 2, 30, 20}, 3.6f, Color(1.0f, 0.2f, 0.1f, 1.0f), 0.75f},    // a tag box
        {{33, 2, 62, 21}, 6.0f, Color(0.3f, 0.8f, 1.0f, 1.0f), 0.75f},   // corners of staircases
        {{2, 24, 40, 42}, 100.0f, Color(0.0f, 0.3f, 1.0f, 1.0f), 0.5f},  // a capsule
        {{44, 24, 60, 60}, 0.0f, Color(1.0f, 1.0f, 0.0f, 1.0f), 0.75f},  // square corners
        {{2, 45, 38, 61}, 5.0f, Color(1.0f, 0.5f, 0.0f, 1.0f), 0.0f},    // an outline alone
        {{40, 45, 40, 61}, 4.0f, Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f},   // no width
        {{41, 30, 43, 33}, 7.0f, Color(0.5f, 0.5f, 0.5f, 1.0f), 0.75f},  // smaller than its corners
    };
    const uint32_t backgrounds[] = {kBlack, Rgb(0x40, 0x80, 0x20)};
    RoundRectMasks masks;
    for (uint32_t background : backgrounds) {
        SCOPED_TRACE(background);
        display.Clear(background);
        std::vector<ColoredVertex> fills;
        std::vector<ColoredVertex> lines;
        for (const Case& c : cases) {
            Color fill = c.colour;
            fill.a = c.fillAlpha;
            AppendRoundRect(c.rect, &fill, &c.colour, c.radius, &fills, &lines);
        }
        DrawColoredTriangles(fills);
        DrawColoredLines(lines, 1.0f);
        const std::vector<uint32_t> drawn = gl.ReadPixels();

        display.Clear(background);
        for (const Case& c : cases)
            ASSERT_TRUE(masks.Draw(c.rect, c.radius, c.colour, c.fillAlpha));
        const std::vector<uint32_t> masked = gl.ReadPixels();
        int differing = 0;
        for (size_t i = 0; i < masked.size(); ++i) {
            // The colours, not what blending leaves in the read-back alpha.
            // Where the fan covers a pixel twice, the triangles blend there
            // twice and the picture once, which may round one step apart.
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = static_cast<int>((masked[i] >> shift) & 0xFF);
                const int b = static_cast<int>((drawn[i] >> shift) & 0xFF);
                near = near && std::abs(a - b) <= 1;
            }
            if (near)
                continue;
            if (++differing <= 12)
                ADD_FAILURE() << "pixel " << i % kSize << "," << i / kSize << ": " << std::hex << masked[i]
                              << " as a picture, " << drawn[i] << " as triangles";
        }
    }
    // One picture a size, made once.
    EXPECT_EQ(masks.Count(), std::size(cases));

    // Every corner radius over a spread of sizes, alone on black: slanted
    // edges through pixel centres go the rasteriser's way, exactly.
    int differing = 0;
    for (int r = 0; r <= 28; ++r) {
        for (int w : {3, 8, 17, 30, 54, 55}) {
            for (int h : {3, 9, 19, 21, 40, 57}) {
                const int rect[4] = {4, 3, 4 + w, 3 + h};
                const Color colour(0.9f, 0.4f, 0.2f, 1.0f);
                Color fill = colour;
                fill.a = 0.75f;
                display.Clear(kBlack);
                std::vector<ColoredVertex> fills;
                std::vector<ColoredVertex> lines;
                AppendRoundRect(rect, &fill, &colour, static_cast<float>(r), &fills, &lines);
                DrawColoredTriangles(fills);
                DrawColoredLines(lines, 1.0f);
                const std::vector<uint32_t> drawn = gl.ReadPixels();
                display.Clear(kBlack);
                ASSERT_TRUE(masks.Draw(rect, static_cast<float>(r), colour, 0.75f));
                const std::vector<uint32_t> masked = gl.ReadPixels();
                ASSERT_EQ(masked.size(), drawn.size());
                for (size_t i = 0; i < masked.size(); ++i) {
                    const int dr = std::abs(static_cast<int>(masked[i] & 0xFF) - static_cast<int>(drawn[i] & 0xFF));
                    if (dr > 1 && ++differing <= 12)
                        ADD_FAILURE() << "radius " << r << ", " << w << " x " << h << ": pixel " << i % kSize << ","
                                      << i / kSize << ": " << std::hex << masked[i] << " as a picture, " << drawn[i]
                                      << " as triangles";
                }
            }
        }
    }
    // A translucent colour, a box larger than a picture is kept or a
    // reversed one is left to the caller.
    const int big[4] = {0, 0, 513, 10};
    const int reversed[4] = {10, 10, 5, 20};
    EXPECT_FALSE(masks.Draw(cases[0].rect, 3.0f, Color(1.0f, 0.0f, 0.0f, 0.5f), 0.75f));
    EXPECT_FALSE(masks.Draw(big, 3.0f, cases[0].colour, 0.75f));
    EXPECT_FALSE(masks.Draw(reversed, 3.0f, cases[0].colour, 0.75f));
}

// Polylines and segments of several colours added to one array and drawn
// in one call look exactly as those drawn one by one in their set colour:
// crossings keep the later line on top, steep and flat slopes, fractional
// and whole-pixel points and palette colours alike.
TEST_F(DrawingTest, AppendedLinesMatchThoseDrawnOneByOne)
{
    struct Case {
        std::vector<float> points;  // two points: a DrawLine segment
        Color color;
    };
    std::vector<float> wave, steep;
    for (int i = 0; i < 40; ++i) {
        wave.insert(wave.end(), {1.6f * static_cast<float>(i) + 0.3f,
                                 30.0f + 20.0f * std::sin(static_cast<float>(i) * 0.7f)});
        steep.insert(steep.end(), {20.0f + 0.37f * static_cast<float>(i), 1.5f * static_cast<float>(i) + 0.25f});
    }
    const Case cases[] = {
        {wave, Color(1.0f, 62.0f / 255.0f, 39.0f / 255.0f, 1.0f)},
        {steep, Color(49.0f / 255.0f, 169.0f / 255.0f, 49.0f / 255.0f, 1.0f)},
        {{0.0f, 20.0f, 64.0f, 20.0f}, Color(76.0f / 255.0f, 76.0f / 255.0f, 76.0f / 255.0f, 1.0f)},
        {{0.0f, 33.5f, 64.0f, 33.5f}, Color(0.3f, 0.3f, 0.3f, 1.0f)},
        {{40.5f, 2.0f, 40.5f, 62.0f}, Color(1.0f, 1.0f, 1.0f, 1.0f)},
        {{3.0f, 60.0f, 61.0f, 5.0f, 10.0f, 10.0f, 10.0f, 10.0f, 50.0f, 50.0f}, Color(0.1f, 0.4f, 0.9f, 1.0f)},
        {{2.0f, 2.0f, 60.0f, 50.0f, 2.0f, 60.0f}, Color(0.9f, 0.9f, 0.1f, 1.0f)},
        {{12.0f, 12.0f}, Color(1.0f, 0.0f, 1.0f, 1.0f)},  // one point: nothing
    };
    display.Clear(kBlack);
    for (const Case& c : cases) {
        SetDrawColor(&c.color);
        if (c.points.size() == 4)
            DrawLine(c.points[0], c.points[1], c.points[2], c.points[3], 1.0f);
        else
            DrawPolyline(c.points, 1.0f);
    }
    const std::vector<uint32_t> oneByOne = gl.ReadPixels();

    display.Clear(kBlack);
    std::vector<ColoredVertex> lines;
    for (const Case& c : cases) {
        if (c.points.size() == 4)
            AppendLine(c.points[0], c.points[1], c.points[2], c.points[3], c.color, lines);
        else
            AppendPolyline(c.points, c.color, lines);
    }
    DrawColoredLines(lines, 1.0f);
    const std::vector<uint32_t> batched = gl.ReadPixels();

    int differing = 0;
    for (size_t i = 0; i < batched.size(); ++i) {
        if (batched[i] == oneByOne[i])
            continue;
        if (++differing <= 8)
            ADD_FAILURE() << "pixel " << i % kSize << "," << i / kSize << ": " << std::hex << batched[i] << " batched, "
                          << oneByOne[i] << " one by one";
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(oneByOne[static_cast<size_t>(20 * kSize + 5)], Rgb(76, 76, 76)) << "the grid line was drawn";
}

// Screens built their quads in both vertex orders, split on either diagonal;
// AppendQuad must cover the same pixels once each, so a translucent fill
// shows no seam and fractional corners round alike.
TEST_F(DrawingTest, AppendedQuadsMatchTheOtherDiagonalAndPackedColours)
{
    struct Case {
        float x0, y0, x1, y1;
        uint32_t packed;  // red in the low byte
    };
    const Case cases[] = {
        {2.0f, 3.0f, 30.0f, 20.0f, 0xFF273EFFu},
        {33.375f, 1.5f, 40.625f, 58.25f, 0x80FFFFFFu},   // translucent: a seam would show
        {5.3f, 40.7f, 61.9f, 44.2f, 0x80318CFFu},
        {50.0f, 10.0f, 50.75f, 30.0f, 0xFF4C4C4Cu},      // under a pixel wide
        {20.0f, 50.0f, 8.0f, 25.0f, 0x40FF00FFu},        // corners given right to left, bottom to top
    };
    display.Clear(kBlack);
    std::vector<ColoredVertex> otherDiagonal;
    for (const Case& c : cases) {
        ColoredVertex v[4];
        const float xy[4][2] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x0, c.y1}, {c.x1, c.y1}};
        for (int k = 0; k < 4; ++k) {
            v[k].x = xy[k][0];
            v[k].y = xy[k][1];
            v[k].r = static_cast<uint8_t>(c.packed & 0xFF);
            v[k].g = static_cast<uint8_t>((c.packed >> 8) & 0xFF);
            v[k].b = static_cast<uint8_t>((c.packed >> 16) & 0xFF);
            v[k].a = static_cast<uint8_t>(c.packed >> 24);
        }
        otherDiagonal.insert(otherDiagonal.end(), {v[0], v[1], v[2], v[1], v[3], v[2]});
    }
    DrawColoredTriangles(otherDiagonal);
    const std::vector<uint32_t> expected = gl.ReadPixels();

    display.Clear(kBlack);
    std::vector<ColoredVertex> quads;
    for (const Case& c : cases)
        AppendQuad(c.x0, c.y0, c.x1, c.y1, Color::FromPacked(c.packed), quads);
    ASSERT_EQ(quads.size(), otherDiagonal.size());
    for (size_t i = 0; i < quads.size(); ++i) {
        EXPECT_EQ(quads[i].r, otherDiagonal[i].r) << i;
        EXPECT_EQ(quads[i].g, otherDiagonal[i].g) << i;
        EXPECT_EQ(quads[i].b, otherDiagonal[i].b) << i;
        EXPECT_EQ(quads[i].a, otherDiagonal[i].a) << i;
    }
    DrawColoredTriangles(quads);
    const std::vector<uint32_t> drawn = gl.ReadPixels();

    int differing = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] == expected[i])
            continue;
        if (++differing <= 8)
            ADD_FAILURE() << "pixel " << i % kSize << "," << i / kSize << ": " << std::hex << drawn[i]
                          << " appended, " << expected[i] << " on the other diagonal";
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(expected[static_cast<size_t>(10 * kSize + 10)], Rgb(255, 62, 39)) << "the first quad was drawn";
}

TEST_F(DrawingTest, TexturedFanTakesMoreThanEightPoints)
{
    // A 12-point polygon; its last points reach into the left half, which
    // the first eight leave empty.
    std::vector<float> points;
    for (int i = 0; i < 12; ++i) {
        const double a = i * 2.0 * 3.14159265358979 / 12.0;
        points.push_back(static_cast<float>(0.5 + 0.45 * std::cos(a)));
        points.push_back(static_cast<float>(0.5 + 0.45 * std::sin(a)));
    }
    area->Height = 64;
    DrawTexturedFan(area.Get(), 0.0f, 0.0f, points, Color(0.0f, 1.0f, 0.0f, 1.0f));
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(Pixel(32, 32), Rgb(0, 255, 0));
    EXPECT_EQ(Pixel(10, 20), Rgb(0, 255, 0)) << "drawn by the ninth point onward";
    EXPECT_EQ(Pixel(1, 1), kBlack);
    DrawTexturedFan(area.Get(), 0.0f, 0.0f, {}, Color(1.0f, 0.0f, 0.0f, 1.0f));
    DrawTexturedFan(nullptr, 0.0f, 0.0f, points, Color(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(DrawingTest, ColouredArraysAndBlendState)
{
    const Color opaque(1.0f, 0.0f, 0.0f, 1.0f);
    const Color half(1.0f, 0.0f, 0.0f, 0.5f);
    SetDrawColor(&half);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    SetDrawColor(&opaque);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    DrawColoredArrays(nullptr, 0, GL_TRIANGLES);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "count 0 changes nothing";
    const std::vector<ColoredVertex> triangle = {
        MakeColoredVertex(0, 0, Color(0, 0, 1, 1)), MakeColoredVertex(64, 0, Color(0, 0, 1, 1)),
        MakeColoredVertex(0, 64, Color(0, 0, 1, 1))};
    DrawColoredTriangles(triangle);
    EXPECT_EQ(Pixel(5, 5), Rgb(0, 0, 255));
    EXPECT_EQ(Pixel(60, 60), kBlack);
    FillRect(40.0f, 40.0f, 10.0f, 10.0f);
    EXPECT_EQ(Pixel(45, 45), Rgb(255, 0, 0));
}

TEST_F(DrawingTest, LinesOutlinesAndPoints)
{
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    SetDrawColor(&white);
    DrawRectOutline(10.5f, 10.5f, 20.0f, 10.0f, 1.0f);
    EXPECT_EQ(Pixel(20, 10), kWhite);
    EXPECT_EQ(Pixel(20, 15), kBlack);
    DrawLines({0.0f, 40.5f, 30.0f, 40.5f, 40.0f, 40.5f, 60.0f, 40.5f}, 1.0f);
    EXPECT_EQ(Pixel(10, 40), kWhite);
    EXPECT_EQ(Pixel(35, 40), kBlack) << "pairs, not a strip";
    EXPECT_EQ(Pixel(50, 40), kWhite);
    DrawPolyline({0.0f, 50.5f, 30.0f, 50.5f, 60.0f, 50.5f}, 1.0f);
    EXPECT_EQ(CountInRow(50, kWhite, 0, 60), 60);
    const std::vector<ColoredVertex> lines = {MakeColoredVertex(0.0f, 60.5f, Color(1, 0, 0, 1)),
                                              MakeColoredVertex(64.0f, 60.5f, Color(1, 0, 0, 1))};
    DrawColoredLines(lines, 1.0f);
    EXPECT_EQ(Pixel(32, 60), Rgb(255, 0, 0));
}

// A price level's tag is centred on the level and held to the panel's edges:
// a level above the panel's top price or below its bottom one still shows
// its tag, at that edge, while the line itself is left out.
TEST_F(DrawingTest, PriceLevelTagIsHeldToThePanelsEdges)
{
    const uint32_t red = Rgb(255, 0, 0);
    // Prices 30 (y 0) down to 0 (y 60): 2 px per unit. The tag is 10 high,
    // in columns 40..59; the line is looked for in column 10.
    const struct {
        double value;
        int tagTop;  // the tag's first row, before clipping to the display
        bool line;
    } cases[] = {
        {15.0, 25, true},    // inside: centred on y 30
        {30.0, -5, true},    // at the top price
        {45.0, -5, false},   // above the top: held to the top edge
        {-15.0, 55, false},  // below the bottom: held to the bottom edge
        {0.0, 55, true},     // at the bottom price
    };
    auto tag = RefPtr<Label>::Adopt(new Label);
    tag->Left = 40;
    tag->Width = 20;
    tag->Height = 10;
    for (const auto& c : cases) {
        display.Clear(kBlack);
        tag->Top = 0;
        DrawPriceLevel(area.Get(), tag.Get(), 30.0, 0.0, c.value, Color(1, 0, 0, 1), std::string(), false,
                       Color(1, 1, 1, 1));
        const int first = std::max(c.tagTop, 0);
        const int last = std::min(c.tagTop + 9, kSize - 1);
        EXPECT_EQ(Pixel(50, first), red) << c.value;
        EXPECT_EQ(Pixel(50, last), red) << c.value;
        if (last + 1 < kSize)
            EXPECT_EQ(Pixel(50, last + 1), kBlack) << c.value;
        if (c.tagTop > 0)
            EXPECT_EQ(Pixel(50, c.tagTop - 1), kBlack) << c.value;
        EXPECT_EQ(CountInColumn(10, red) > 0, c.line) << c.value;
    }
}

TEST_F(DrawingTest, AlphaChannelCopy)
{
    Image source;
    Image destination;
    const uint8_t rgb[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const uint8_t rgba[] = {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255};
    ASSERT_TRUE(source.SetPixels(rgb, 2, 2, 0, false));
    ASSERT_TRUE(destination.SetPixels(rgba, 2, 2, 1, false));
    EXPECT_FALSE(CopyAlphaChannel(nullptr, &source, 0));
    EXPECT_FALSE(CopyAlphaChannel(&destination, &source, 3)) << "no alpha in the source";
    EXPECT_FALSE(CopyAlphaChannel(&destination, &source, 7));
    ASSERT_TRUE(CopyAlphaChannel(&destination, &source, 1));
    EXPECT_NE(destination.PeekTexture(), nullptr);
    if (destination.HasPixels()) {
        const std::vector<uint8_t>& out = destination.GetPixels();
        EXPECT_EQ(out[3], 20);
        EXPECT_EQ(out[7], 50);
        EXPECT_EQ(out[11], 80);
        EXPECT_EQ(out[15], 110);
        EXPECT_EQ(out[0], 1) << "colours stay";
    }
}

} // namespace
