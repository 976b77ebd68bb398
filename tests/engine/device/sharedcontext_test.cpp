/*
 * Draws with the 2-D display and the 3-D device in one GL context and compares pixels, so that
 * state leaking from one into the other becomes visible. Draw2D renders a fixed frame and reads it
 * back. One test takes that frame before and after a 3-D scene that changes much of the texture
 * state; the other puts the frame between setting the device's viewport and drawing with it. The
 * context must exist before the display or a device is initialised, and the GL lookup is set
 * before the device's Init.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <memory>
#include <vector>

#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/shapetexture.h"
#include "engine/device/dxglesdevice.h"
#include "engine/device/glextensions.h"
#include "platform/headlessgl.h"

namespace {

// The device and the 2-D display share the window's context: a 2-D frame
// after a 3-D scene must look exactly like one without it.
class SharedContextTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        // A machine without a headless context skips the tests instead of failing them; a skip in
        // SetUp also keeps the body from running.
        if (!gl.Create(kSize, kSize, 0))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        display.Init(nullptr, kSize, kSize);
        // Left half red, right half translucent blue.
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint8_t px[4] = {uint8_t(x < 2 ? 255 : 0), 0, uint8_t(x < 2 ? 0 : 255), uint8_t(x < 2 ? 255 : 128)};
                pixels.insert(pixels.end(), px, px + 4);
            }
        texture = display.CreateTexture();
        ASSERT_TRUE(texture->Upload(pixels.data(), 4, 4, true));
    }

    // Uses a clear, a textured draw with translucent texels and a plain fill, so leftover texture,
    // blend, colour or matrix state has a chance to change some pixel.
    std::vector<uint32_t> Draw2D()
    {
        EXPECT_EQ(display.Begin2D(), 0);
        display.Clear(0xFF203040u);
        const ShapeRect dst(8, 8, 56, 40);
        display.SetColor(0xFFFFFFFFu);
        EXPECT_TRUE(display.DrawTexture(texture.get(), nullptr, &dst));
        display.SetColor(0xFF00FF00u);
        display.FillRect(10, 44, 20, 10);
        EXPECT_EQ(display.End2D(), 0);
        return gl.ReadPixels();
    }

    // Declared first and so destroyed last: the texture and then the display go while the context
    // still exists.
    HeadlessGL gl;
    glesDisplay display;
    std::unique_ptr<ShapeTexture> texture;
};

TEST_F(SharedContextTest, TwoDimensionalFrameAfterASceneIsUnchanged)
{
    // Taken before any device exists, so no 3-D call has touched the context yet.
    const std::vector<uint32_t> reference = Draw2D();

    SetGlProcLookup(&HeadlessGL::ProcAddress);
    DxGlesDevice device;
    ASSERT_TRUE(device.Init(nullptr));
    device.SetSize(kSize, kSize);
    ASSERT_TRUE(device.SetViewport(nullptr));

    // A scene that walks several units, scales a combiner, moves the
    // texture matrix and leaves a GL error behind.
    ASSERT_TRUE(device.BeginScene());
    // Vertex positions are now pixels, which is why the quad below runs from 0 to 64.
    device.SetScreenSpaceTransforms(kSize, kSize);
    // Makes an opaque texture of one texel, so the texture coordinates do not affect the colour
    // and the stages still have something to sample.
    auto make = [&](uint8_t r, uint8_t g, uint8_t b) {
        auto t = RefPtr<DxTexture>::Adopt(device.CreateTexture());
        const uint8_t px[4] = {r, g, b, 255};
        EXPECT_TRUE(t->Create(1, 1, 1, kFmtRGBA8, 0));
        EXPECT_TRUE(t->UpdateLevel(0, 1, 1, kFmtRGBA8, 4, px));
        return t;
    };
    auto a = make(200, 10, 10);
    auto b = make(10, 200, 10);
    ASSERT_TRUE(device.SetTexture(0, a.Get()));
    // Modulate 4x turns the texel (200, 10, 10) on white into (255, 40, 40) after clamping. A
    // scale of 4 left on the unit would brighten the 2-D frame as well.
    ASSERT_TRUE(device.SetTextureColorOp(0, kTopModulate4x, kTaTexture, kTaDiffuse));
    ASSERT_TRUE(device.SetTexture(1, b.Get()));
    ASSERT_TRUE(device.SetTextureColorOp(1, kTopAdd, kTaTexture, kTaCurrent));
    // Unit 1 gets its own coordinate set, and below a matrix that doubles it. A 2-D frame that
    // inherited that matrix would sample its texture at the wrong places.
    ASSERT_TRUE(device.SetTexCoordIndex(1, 1));
    const Matrix scale(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    ASSERT_TRUE(device.SetTextureTransform(1, &scale));
    struct V {
        float x, y, z;
        uint8_t rgba[4];
        float u0, v0, u1, v1;
    };
    const VertexElement decl[] = {{kUsagePosition, kTypeFloat3}, {kUsageColor, kTypeColor},
                                  {kUsageTexCoord, kTypeFloat2}, {kUsageTexCoord, kTypeFloat2}, {255, 0}};
    const V quad[] = {{0, 0, 0, {255, 255, 255, 255}, 0, 0, 0, 0},
                      {64, 0, 0, {255, 255, 255, 255}, 1, 0, 1, 0},
                      {0, 64, 0, {255, 255, 255, 255}, 0, 1, 0, 1},
                      {64, 64, 0, {255, 255, 255, 255}, 1, 1, 1, 1}};
    // With culling off the winding of the strip cannot make the quad vanish.
    ASSERT_TRUE(device.SetRenderState(kRsCullFace, false));
    ASSERT_TRUE(device.DrawPrimitiveUP(kPtTriangleStrip, quad, decl, 0, 2));
    glEnable(0x7FFF);  // someone's stray error
    device.EndScene();
    // GL keeps an error until somebody reads it. EndScene has to have consumed the one raised
    // above, or the next glGetError would blame unrelated code.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<uint32_t> after = Draw2D();
    ASSERT_EQ(after.size(), reference.size());
    int differing = 0;
    // The comparison is exact, without tolerance: both frames come from the same calls on the same
    // context.
    for (size_t i = 0; i < after.size(); ++i)
        differing += after[i] != reference[i];
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SharedContextTest, SceneAfterATwoDimensionalFrameKeepsItsViewport)
{
    SetGlProcLookup(&HeadlessGL::ProcAddress);
    DxGlesDevice device;
    ASSERT_TRUE(device.Init(nullptr));
    device.SetSize(kSize, kSize);
    const DxViewport box{0, 0, 32, 32};
    // Set before the 2-D frame and not again afterwards, so BeginScene has to apply it once more.
    ASSERT_TRUE(device.SetViewport(&box));
    ASSERT_TRUE(device.SetRenderState(kRsCullFace, false));

    // The 2-D frame sets its own viewport and matrices...
    Draw2D();
    // ...and the scene gets the device's back: a quad over all of clip space
    // fills only the box.
    ASSERT_TRUE(device.BeginScene());
    // End2D switched GL's lighting on; drawing code sets its own.
    ASSERT_TRUE(device.SetRenderState(kRsLighting, false));
    struct P {
        float x, y, z;
        uint8_t rgba[4];
    };
    // These positions are clip space corners; no transforms are set in this test, so the quad
    // covers whatever the viewport covers.
    const P quad[] = {{-1, 1, 0, {255, 255, 255, 255}},
                      {1, 1, 0, {255, 255, 255, 255}},
                      {-1, -1, 0, {255, 255, 255, 255}},
                      {1, -1, 0, {255, 255, 255, 255}}};
    const VertexElement decl[] = {{kUsagePosition, kTypeFloat3}, {kUsageColor, kTypeColor}, {255, 0}};
    ASSERT_TRUE(device.DrawPrimitiveUP(kPtTriangleStrip, quad, decl, 0, 2));
    device.EndScene();
    // One probe per quadrant of the 64 x 64 window. The box is the quadrant holding (16, 16); the
    // other three must not be white, as they would be if the 2-D frame's full viewport were still
    // in force.
    EXPECT_EQ(gl.ReadPixel(16, 16), 0xFFFFFFFFu);
    EXPECT_NE(gl.ReadPixel(48, 48), 0xFFFFFFFFu);
    EXPECT_NE(gl.ReadPixel(16, 48), 0xFFFFFFFFu);
    EXPECT_NE(gl.ReadPixel(48, 16), 0xFFFFFFFFu);
    ASSERT_TRUE(device.SetViewport(nullptr));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
