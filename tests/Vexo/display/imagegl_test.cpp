// Pictures decoded bottom row first come out upright on the real display.
#include "Vexo/base/clock.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/image.h"
#include "Vexo/display/shapetexture.h"
#include "Vexo/display/texturecache.h"
#include "picturefixtures.h"
#include "platform/headlessgl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Red goes into the lowest byte and alpha into the highest, the order ReadPixel's values are
// compared in: {1, 2, 3, 255} becomes 0xFF030201.
uint32_t Packed(const Rgba& c)
{
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

TEST(ImageOnDisplay, DrawnPicturesAreUpright)
{
    HeadlessGL gl;
    if (!gl.Create(16, 16))
        GTEST_SKIP() << "no headless GL: " << gl.Error();
    glesDisplay display;
    ASSERT_TRUE(display.Init(nullptr, gl.Width(), gl.Height()));
    ShapeDisplay* previous = ShapeDisplay::Current();
    ShapeDisplay::SetCurrent(&display);

    const struct {
        const char* file;
        Rgba (*expected)(int x, int y);
    } cases[] = {
        {"rgb.png", PatternAt},
        {"rgb24_topdown.bmp", PatternAt},
        {"rgb24_top.tga", PatternAt},
        {"interlaced.gif", [](int x, int y) { return GifColour(GifIndex(x, y)); }},
    };
    for (const auto& c : cases) {
        Image image;
        ASSERT_TRUE(image.Load(PicturePath(c.file), Image::kLoadTexture)) << c.file;
        // Several cases expect the same PatternAt colours, so without this clear the pixels left
        // by the picture before could pass for the new one.
        display.Clear(0xFF000000u);
        display.Begin2D();
        ASSERT_TRUE(display.DrawTextureAt(image.GetTexture(), 0, 0)) << c.file;
        display.End2D();
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                ASSERT_EQ(gl.ReadPixel(x, y), Packed(c.expected(x, y))) << c.file << " " << x << "," << y;
    }
    // The display is a local object, so the current pointer must stop naming it before it is
    // destroyed.
    ShapeDisplay::SetCurrent(previous);
}

// Pictures of screens no longer shown give their textures back; a picture
// drawn again reads its file again, and one whose pixels are all there is to
// it keeps its texture.
TEST(ImageOnDisplay, TexturesNotDrawnForAWhileGoAndComeBackFromTheirFiles)
{
    HeadlessGL gl;
    if (!gl.Create(16, 16))
        GTEST_SKIP() << "no headless GL: " << gl.Error();
    glesDisplay display;
    ASSERT_TRUE(display.Init(nullptr, gl.Width(), gl.Height()));
    ShapeDisplay* previous = ShapeDisplay::Current();
    ShapeDisplay::SetCurrent(&display);
    // With the clock set by hand, time passes through Advance alone and the idle times below are
    // exact to the millisecond.
    Clock::SetManual(true);
    Clock::SetTickMs(5000);
    {
        // The cache lives in an inner block so that it is destroyed, with the pictures it holds,
        // while the local display is still the current one.
        TextureCache cache;
        Image* fromFile = cache.Acquire(PicturePath("rgb.png"));
        ASSERT_NE(fromFile, nullptr);
        auto kept = std::make_unique<Image>();
        ASSERT_TRUE(kept->Load(PicturePath("rgb24_topdown.bmp"), Image::kLoadKeepPixels));
        // Taken before release() empties the unique_ptr, since the test still needs to reach the
        // picture afterwards.
        Image* onlyPixels = kept.get();
        ASSERT_TRUE(cache.Add(kept.release()));
        ASSERT_NE(fromFile->GetTexture(), nullptr);
        ASSERT_NE(onlyPixels->GetTexture(), nullptr);

        // The steps add up: 59999 ms is just short of the 60000 limit, and one more reaches it,
        // which is enough. One texture of the two goes, the one that can be read from its file
        // again. 120000 ms later there is still nothing more to release.
        const struct {
            uint32_t advanceMs;
            size_t released;
        } steps[] = {{59999, 0}, {1, 1}, {120000, 0}};
        for (const auto& step : steps) {
            Clock::Advance(step.advanceMs);
            EXPECT_EQ(cache.ReleaseIdleTextures(60000), step.released) << "after " << step.advanceMs << " ms";
        }
        // Drawn again, the picture is read from its file and drawn as before.
        display.Clear(0xFF000000u);
        display.Begin2D();
        ASSERT_TRUE(display.DrawTextureAt(fromFile->GetTexture(), 0, 0));
        display.End2D();
        EXPECT_EQ(gl.ReadPixel(1, 2), Packed(PatternAt(1, 2)));
        // And counts as drawn from then on.
        Clock::Advance(1000);
        EXPECT_EQ(cache.ReleaseIdleTextures(60000), 0u);
    }
    // The manual setting belongs to the whole process, so later tests would inherit a clock that
    // stands still.
    Clock::SetManual(false);
    ShapeDisplay::SetCurrent(previous);
}

} // namespace
