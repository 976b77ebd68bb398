/*
 * Draws textures on a real GL device and compares the pixels read back with values computed on the
 * CPU. Each test writes PNGs into a temporary folder, loads them by name through a TextureManager
 * made for that test, may convert them, then draws them one texel to one pixel. The expected bytes
 * come from TestPixels, put through ExpectedConversion for height maps, so file, conversion,
 * upload and sampling are checked together. The render target test has no file: it draws into a
 * target and samples the result in the window.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/dctexture.h"
#include "engine/device/debugoutput.h"
#include "engine/device/dxrendertarget.h"
#include "engine/device/texturemanager.h"
#include "support/glesdevicefixture.h"
#include "texturefixtures.h"

namespace {

// File textures, their conversions and render targets on the GL device,
// checked by drawing them 1:1 with nearest filtering and reading back.
class GlTextureTest : public GlesDeviceTest {
protected:
    void SetUp() override
    {
        // The base fixture provides the device and must run first. Without a device the manager
        // stays null.
        GlesDeviceTest::SetUp();
        if (!device)
            return;
        manager = std::make_unique<TextureManager>();
        manager->SetSearchPath(folder.Path());
    }
    void TearDown() override
    {
        // Dropped before the base fixture tears down, the reverse of the order in SetUp.
        manager.reset();
        GlesDeviceTest::TearDown();
    }

    // Draws the texture over pixels 0..w, 0..h, colour and alpha from it.
    void DrawTexture(DxTexture* texture, int w, int h, bool alphaOnly = false)
    {
        // A failed ASSERT in this helper leaves only the helper. The calling test carries on and
        // compares whatever pixels are there.
        ScreenSpace();
        ASSERT_TRUE(device->SetTexture(0, texture));
        // An alpha-only texture has no colour to show, so the colour is taken from the vertices
        // and only the alpha comes from the texture.
        ASSERT_TRUE(device->SetTextureColorOp(0, kTopSelectArg1, alphaOnly ? kTaDiffuse : kTaTexture, kTaDiffuse));
        ASSERT_TRUE(device->SetTextureAlphaOp(0, kTopSelectArg1, kTaTexture, kTaDiffuse));
        ASSERT_TRUE(device->SetSamplerFilter(0, kFilterNearest));
        // With blending off the texture's alpha lands in the frame buffer as it is, so it can be
        // read back and compared.
        ASSERT_TRUE(device->SetRenderState(kRsAlphaBlend, false));
        ASSERT_TRUE(DrawQuad(Quad(0, 0, float(w), float(h))));
    }

    // Pixels 0..w, 0..h as R, G, B, A bytes, rows from the top.
    std::vector<uint8_t> Read(int w, int h)
    {
        // The layout matches TestPixels with 4 channels: 4 x 4 pixels give 64 bytes, and pixel (1,
        // 0) starts at byte 4.
        std::vector<uint8_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    out.push_back(static_cast<uint8_t>(Channel(Pixel(x, y), c)));
        return out;
    }

    TempFolder folder;
    // Tests take plain pointers from it and do not release them.
    std::unique_ptr<TextureManager> manager;
};

TEST_F(GlTextureTest, NearestQuadReproducesTheTexelsAndALostTextureReloads)
{
    WriteTestPng(folder, "fx/tile.png", 4, 4, 4);
    DcTexture* tile = manager->GetTexture("fx/tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->HasAlpha());
    // The file has 4 channels, so the comparison covers its alpha as well as its colour.
    DrawTexture(tile->GetTexture(), 4, 4);
    const std::vector<uint8_t> expected = TestPixels(4, 4, 4);
    EXPECT_EQ(Read(4, 4), expected);

    // The context goes and comes back; the search folders have changed
    // meanwhile, and the texture still reloads from the file it came from.
    device->ReleaseAll();
    tile->OnLost();
    EXPECT_EQ(tile->GetTexture(), nullptr);
    manager->SetSearchPath(folder / "elsewhere");
    // The device comes back before the resources, because reloading a texture needs a working
    // context.
    device->Restore();
    DeviceResource::RestoreAll();
    // The DcTexture object stays the same through the loss, but its device texture does not, so it
    // has to be fetched again.
    ASSERT_NE(tile->GetTexture(), nullptr);
    EXPECT_EQ(tile->GetName(), "tile");
    EXPECT_EQ(tile->GetFullPath(), folder / "fx/tile.png");
    ASSERT_TRUE(device->SetViewport(nullptr));
    ASSERT_TRUE(device->SetRenderState(kRsCullFace, false));
    // Clearing first makes sure that the second match cannot come from pixels left by the first
    // draw.
    ClearTo(0, 0, 0, 255);
    DrawTexture(tile->GetTexture(), 4, 4);
    EXPECT_EQ(Read(4, 4), expected);
}

// The bytes the conversions must give, from the source's RGB rows.
std::vector<uint8_t> ExpectedConversion(const std::vector<uint8_t>& rgb, int w, int h, int kind)
{
    // Coordinates wrap round, so edge texels take their neighbour from the opposite side: with w =
    // 4, x = -1 gives 3 and x = 4 gives 0. Adding the size once is enough because the callers step
    // at most one texel outside.
    auto at = [&](int x, int y) { return &rgb[(size_t((y + h) % h) * w + size_t((x + w) % w)) * 3]; };
    auto height = [&](int x, int y) { return int(at(x, y)[0]); };
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t p[4] = {0, 0, 0, 0};
            // The blue byte is carried along beside the height, which is the red byte.
            const int last = at(x, y)[2];
            if (kind <= 1) {
                // The slope is a signed byte stored in an unsigned one. Heights 10 on the left and
                // 30 on the right give -20 / 2 = -10, stored as 246.
                p[0] = uint8_t(int8_t((height(x - 1, y) - height(x + 1, y)) / 2));
                p[1] = uint8_t(int8_t((height(x, y - 1) - height(x, y + 1)) / 2));
                // Kind 1 fades the blue value out below height 64: blue 200 at height 32 gives
                // 100, and from 64 upwards it is unchanged.
                if (kind == 1)
                    p[2] = uint8_t(last * std::min(height(x, y), 64) / 64);
            } else {
                const float a = (height(x + 1, y) - height(x - 1, y)) / 255.0f;
                const float b = (height(x, y + 1) - height(x, y - 1)) / 255.0f;
                // Scales (-a, -b, 1) to unit length, which gives the surface normal.
                const float s = 1.0f / std::sqrt(a * a + b * b + 1.0f);
                // Maps -1..1 to bytes, with x in byte 2, y in byte 1 and z in byte 0. Flat ground
                // has s = 1 and gives 255, 128, 128.
                p[2] = uint8_t(int((-a * s) * 127.0f + 128.0f));
                p[1] = uint8_t(int((-b * s) * 127.0f + 128.0f));
                p[0] = uint8_t(int(s * 127.0f + 128.0f));
                if (kind == 3)
                    p[3] = uint8_t(last);
            }
            out.insert(out.end(), p, p + 4);
        }
    return out;
}

TEST_F(GlTextureTest, HeightMapConversions)
{
    const std::vector<uint8_t> rgb = TestPixels(4, 4, 3);
    for (int kind = 0; kind < 4; ++kind) {
        const std::string name = "height" + std::to_string(kind);
        // Each kind has its own file, because a texture can be converted only once.
        WriteTestPng(folder, name + ".png", 4, 4, 3);
        DcTexture* t = manager->GetTexture(name);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->ConvertHeightMapFormat(kind)) << kind;
        EXPECT_TRUE(t->IsConverted());
        EXPECT_EQ(t->GetFormat(), kFmtRGBA8);
        EXPECT_EQ(t->GetName(), name);
        EXPECT_FALSE(t->IsRegistered()) << "a converted texture is not reloaded";
        ClearTo(0, 0, 0, 0);
        DrawTexture(t->GetTexture(), 4, 4);
        EXPECT_EQ(Read(4, 4), ExpectedConversion(rgb, 4, 4, kind)) << "kind " << kind;

        DebugOutput::Capture log;
        EXPECT_FALSE(t->ConvertHeightMapFormat(kind));
        EXPECT_EQ(log.Text(), "DcTexture::ConvertHeightMapFormat() - the texture is already converted.");
        // Emptied so that the next comparison sees only the second message.
        log.Clear();
        EXPECT_FALSE(t->ConvertToAlphaMap());
        EXPECT_EQ(log.Text(), "DcTexture::ConvertToAlphaMap() - the texture is already converted.");
    }
}

TEST_F(GlTextureTest, AlphaMap)
{
    WriteTestPng(folder, "glow.png", 4, 4, 4);
    DcTexture* t = manager->GetTexture("glow");
    ASSERT_NE(t, nullptr);
    const int levels = t->GetLevelCount();
    ASSERT_TRUE(t->ConvertToAlphaMap());
    EXPECT_EQ(t->GetFormat(), kFmtA8);
    EXPECT_EQ(t->GetLevelCount(), levels);
    EXPECT_TRUE(t->HasAlpha());
    ClearTo(0, 0, 0, 0);
    DrawTexture(t->GetTexture(), 4, 4, true);
    std::vector<uint8_t> expected;
    const std::vector<uint8_t> rgb = TestPixels(4, 4, 3);
    for (size_t i = 0; i < 16; ++i) {
        // The alpha is the whole-number mean of the colour: 10, 20 and 40 give 23. The source's
        // own alpha plays no part.
        const uint8_t a = uint8_t((rgb[i * 3] + rgb[i * 3 + 1] + rgb[i * 3 + 2]) / 3);
        expected.insert(expected.end(), {255, 255, 255, a});
    }
    EXPECT_EQ(Read(4, 4), expected);
    DebugOutput::Capture log;
    EXPECT_FALSE(t->ConvertToAlphaMap());
    EXPECT_EQ(log.Text(), "DcTexture::ConvertToAlphaMap() - the texture is already converted.");
    EXPECT_FALSE(t->ConvertHeightMapFormat(0));

    // A source whose file has changed size or gone cannot be converted.
    WriteTestPng(folder, "moved.png", 4, 4, 3);
    DcTexture* moved = manager->GetTexture("moved");
    ASSERT_NE(moved, nullptr);
    // The texture was loaded at 4 x 4, so the file no longer matches it. Both conversions must
    // refuse and leave it unconverted.
    WriteTestPng(folder, "moved.png", 8, 8, 3);
    EXPECT_FALSE(moved->ConvertToAlphaMap());
    EXPECT_FALSE(moved->ConvertHeightMapFormat(0));
    EXPECT_FALSE(moved->IsConverted());
}

TEST_F(GlTextureTest, RenderTargetDrawsIntoATextureThatIsThenSampled)
{
    DxRenderTarget target;
    ASSERT_TRUE(target.Create(32, 32, kSurfRGBA8, kDepth16));
    const DxViewport before = device->GetViewport();

    ASSERT_TRUE(device->BeginScene());
    EXPECT_FALSE(target.Begin(nullptr)) << "not inside a scene";
    device->EndScene();

    ASSERT_TRUE(target.Begin(nullptr));
    EXPECT_FALSE(target.Begin(nullptr)) << "bound already";
    EXPECT_EQ(device->GetRenderTarget(), target.GetSurface());
    const uint8_t black[4] = {0, 0, 0, 255};
    // Cleared after Begin, so this goes to the target and not to the window.
    ASSERT_TRUE(device->Clear(kClearTarget | kClearDepth, black, 1.0f, 0));
    // The transforms must fit the 32 x 32 target, not the window.
    device->SetScreenSpaceTransforms(32, 32);
    ASSERT_TRUE(device->SetTextureColorOp(0, kTopSelectArg1, kTaDiffuse, kTaDiffuse));
    ASSERT_TRUE(device->SetTextureAlphaOp(0, kTopSelectArg1, kTaDiffuse, kTaDiffuse));
    // Left half red, right half green (a split that reads the same either way up).
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 16, 32, 0xFF0000FFu)));
    ASSERT_TRUE(DrawQuad(Quad(16, 0, 32, 32, 0x00FF00FFu)));
    target.End();

    EXPECT_EQ(device->GetRenderTarget(), nullptr) << "the window again";
    EXPECT_EQ(device->GetViewport().right, before.right);
    EXPECT_EQ(device->GetViewport().bottom, before.bottom);
    // Blue appears nowhere in the target, so it marks window pixels the quad did not cover.
    ClearTo(0, 0, 255, 255);
    DrawTexture(target.GetTexture(), 32, 32);
    EXPECT_TRUE(Near(Pixel(4, 4), 255, 0, 0, 255)) << std::hex << Pixel(4, 4);
    EXPECT_TRUE(Near(Pixel(4, 28), 255, 0, 0, 255));
    EXPECT_TRUE(Near(Pixel(28, 4), 0, 255, 0, 255)) << std::hex << Pixel(28, 4);
    EXPECT_TRUE(Near(Pixel(40, 40), 0, 0, 255, 255)) << "outside the quad: the window's own clear";
}

}  // namespace
