// Pictures decoded bottom row first come out upright on the real display.
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/image.h"
#include "Vexo/display/shapetexture.h"
#include "picturefixtures.h"
#include "platform/headlessgl.h"

#include <gtest/gtest.h>

namespace {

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
        display.Clear(0xFF000000u);
        display.Begin2D();
        ASSERT_TRUE(display.DrawTextureAt(image.GetTexture(), 0, 0)) << c.file;
        display.End2D();
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                ASSERT_EQ(gl.ReadPixel(x, y), Packed(c.expected(x, y))) << c.file << " " << x << "," << y;
    }
    ShapeDisplay::SetCurrent(previous);
}

} // namespace
