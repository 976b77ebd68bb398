/*
 * Checks DxRenderTarget against a recording device: creation and its failures, binding, loss and
 * restoration, and wrapping surfaces or textures made elsewhere. The fixture provides a device
 * with a 640 x 480 window and an empty call log, so a test can compare the exact calls a target
 * makes. Begin puts the target's surfaces and viewport in force and End returns to what was bound
 * before, so pairs can nest but must close in reverse order. OnLost and OnRestore drop and rebuild
 * the surfaces while the target object lives on.
 */
#include <gtest/gtest.h>

#include "engine/device/debugoutput.h"
#include "engine/device/dxrendertarget.h"
#include "support/recordingdxdevice.h"

namespace {

class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.Init(nullptr);
        // The size has to be set before SetViewport(nullptr), which takes the whole window. The
        // log is cleared last so that it does not contain this setup.
        device.SetSize(640, 480);
        device.SetViewport(nullptr);
        device.ClearCalls();
    }
    RecordingDxDevice device;
};

TEST_F(RenderTargetTest, SizesAndFormats)
{
    DxRenderTarget target;
    // The starting values differ from the expected ones, so the getters must really write 0 and -1
    // for a target that was never created.
    int w = -1, h = -1, color = 0, depth = 0;
    target.GetSize(&w, &h);
    target.GetFormats(&color, &depth);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(color, -1);
    EXPECT_EQ(depth, -1);
    EXPECT_EQ(target.GetMemorySize(), 0);

    struct Case {
        int w, h, color, depth;
        bool ok;
        int bytes;
    };
    // Memory is counted at 4 bytes per pixel for colour and 4 more for depth, whatever the format.
    // 256 * 256 * 4 = 262144, doubled with depth; 64 * 32 * 8 = 16384 even for RGB8 with a 16-bit
    // depth. A depth of -1 asks for none, while a colour of -1 is refused.
    const Case cases[] = {
        {256, 256, kSurfRGBA8, -1, true, 262144},   {256, 256, kSurfRGBA8, kDepth24X, true, 524288},
        {0, 256, kSurfRGBA8, -1, false, 0},         {256, 256, -1, -1, false, 0},
        {64, 32, kSurfRGB8, kDepth16, true, 16384}, {64, 32, kSurfRGBA8, 9, false, 0},
        {64, 32, 7, -1, false, 0},
    };
    for (const Case& c : cases) {
        DxRenderTarget t;
        // Made anew for each case, so the text compared below comes from this one Create.
        DebugOutput::Capture log;
        EXPECT_EQ(t.Create(c.w, c.h, c.color, c.depth), c.ok) << c.w << " " << c.color << " " << c.depth;
        EXPECT_EQ(t.GetMemorySize(), c.bytes);
        EXPECT_EQ(t.IsRegistered(), c.ok);
        if (c.ok) {
            t.GetFormats(&color, &depth);
            EXPECT_EQ(color, c.color);
            EXPECT_EQ(depth, c.depth);
            ASSERT_NE(t.GetTexture(), nullptr);
            EXPECT_EQ(t.GetTexture()->GetLevelCount(), 1);
        }
        // The colour format is good here and depth alone fails, yet the target must end up with no
        // memory and unregistered, the same as after a colour failure.
        if (c.depth == 9) {
            EXPECT_EQ(log.Text(), "DxRenderTarget: Failed to create depth surface!\n");
        }
        if (c.color == 7) {
            EXPECT_EQ(log.Text(), "DxRenderTarget: Failed to create render texture!\n");
        }
    }

    DxRenderTarget byDefault;
    ASSERT_TRUE(byDefault.CreateDefault(128, 128));
    byDefault.GetFormats(&color, &depth);
    // w and h are reused to receive the device's colour and depth formats, not a size.
    device.GetRenderTargetFormats(&w, &h);
    EXPECT_EQ(color, w);
    EXPECT_EQ(depth, h);
}

TEST_F(RenderTargetTest, BeginAndEnd)
{
    DxRenderTarget target;
    ASSERT_TRUE(target.Create(256, 128, kSurfRGBA8, kDepth24X));
    DxRenderTarget other;
    ASSERT_TRUE(other.Create(32, 32, kSurfRGBA8, -1));
    device.ClearCalls();
    ASSERT_TRUE(target.Begin(nullptr));
    EXPECT_EQ(device.GetRenderTarget(), target.GetSurface());
    EXPECT_EQ(device.GetDepthSurface(), target.GetDepthSurface());
    EXPECT_EQ(device.GetViewport().right, 256);
    EXPECT_EQ(device.GetViewport().bottom, 128);

    // A second Begin fails and keeps the first binding.
    EXPECT_FALSE(target.Begin(nullptr));
    EXPECT_TRUE(target.IsBound());
    EXPECT_EQ(device.GetRenderTarget(), target.GetSurface());

    target.End();
    EXPECT_EQ(device.GetRenderTarget(), nullptr) << "the window again";
    EXPECT_EQ(device.GetDepthSurface(), nullptr);
    EXPECT_EQ(device.GetViewport().right, 640);
    EXPECT_EQ(device.GetViewport().bottom, 480);
    // Both directions go through render target, depth surface and viewport in that order. The
    // refused second Begin left no line here, so it made no recorded call.
    EXPECT_EQ(device.Text(),
              "SetRenderTarget surface\nSetDepthSurface surface\nSetViewport 0 0 256 128\n"
              "SetRenderTarget null\nSetDepthSurface null\nSetViewport 0 0 640 480\n");
    device.ClearCalls();
    target.End();
    EXPECT_EQ(device.Text(), "") << "End when not bound does nothing";

    // Nested targets: the inner End goes back to the outer target.
    const DxViewport part{8, 8, 24, 24};
    ASSERT_TRUE(target.Begin(nullptr));
    ASSERT_TRUE(other.Begin(&part));
    EXPECT_EQ(device.GetViewport().left, 8);
    // The inner End restores what its own Begin found, which is the outer target with its full
    // 256-wide viewport, not the window.
    other.End();
    EXPECT_EQ(device.GetRenderTarget(), target.GetSurface());
    EXPECT_EQ(device.GetViewport().right, 256);
    target.End();

    // Inside a scene: refused.
    ASSERT_TRUE(device.BeginScene());
    // A refused Begin binds nothing, so no End follows and the window is still the current target.
    EXPECT_FALSE(target.Begin(nullptr));
    device.EndScene();
    EXPECT_EQ(device.GetRenderTarget(), nullptr);

    // An empty target has nothing to bind.
    DxRenderTarget empty;
    EXPECT_FALSE(empty.Begin(nullptr));
}

TEST_F(RenderTargetTest, LostAndRestored)
{
    DxRenderTarget target;
    ASSERT_TRUE(target.Create(64, 64, kSurfRGBA8, kDepth16));
    ASSERT_TRUE(target.Begin(nullptr));
    // Lost while bound: the target unbinds itself and lets go of its surfaces, but keeps its size
    // and its registration. OnRestore takes no arguments and rebuilds from what was kept.
    target.OnLost();
    EXPECT_FALSE(target.IsBound());
    EXPECT_EQ(device.GetRenderTarget(), nullptr);
    EXPECT_EQ(target.GetTexture(), nullptr);
    EXPECT_EQ(target.GetMemorySize(), 0);
    EXPECT_TRUE(target.IsRegistered());
    int w = 0, h = 0;
    target.GetSize(&w, &h);
    EXPECT_EQ(w, 64);
    target.OnRestore();
    EXPECT_NE(target.GetTexture(), nullptr);
    // 64 * 64 pixels at 4 bytes of colour and 4 of depth, 32768 in all.
    EXPECT_EQ(target.GetMemorySize(), 64 * 64 * 8);

    // Wrapping existing objects.
    auto surface = RefPtr<DxSurface>::Adopt(device.CreateSurface());
    ASSERT_TRUE(surface->Create(16, 8, kSurfRGB8));
    auto depthSame = RefPtr<DxDepthSurface>::Adopt(device.CreateDepthSurface());
    ASSERT_TRUE(depthSame->Create(16, 8, kDepth16));
    auto depthOther = RefPtr<DxDepthSurface>::Adopt(device.CreateDepthSurface());
    ASSERT_TRUE(depthOther->Create(32, 8, kDepth16));
    DxRenderTarget wrapped(surface.Get(), depthSame.Get());
    EXPECT_EQ(wrapped.GetMemorySize(), 16 * 8 * 8);
    EXPECT_TRUE(wrapped.IsRegistered());
    // The colour surface is 16 x 8 and this depth surface 32 x 8. The target is still made, just
    // without depth; the 32 x 8 texture further down accepts the same depth surface.
    DxRenderTarget mismatched(surface.Get(), depthOther.Get());
    EXPECT_EQ(mismatched.GetDepthSurface(), nullptr) << "another size is not taken";
    // The cast picks the surface constructor; a bare nullptr would fit the texture one as well.
    DxRenderTarget none(static_cast<DxSurface*>(nullptr), nullptr);
    EXPECT_FALSE(none.IsRegistered());
    auto texture = RefPtr<DxTexture>::Adopt(device.CreateTexture());
    ASSERT_TRUE(texture->Create(32, 8, 1, kFmtRGBA8, kUsageRenderTarget));
    DxRenderTarget fromTexture(texture.Get(), depthOther.Get());
    EXPECT_EQ(fromTexture.GetDepthSurface(), depthOther.Get());
    EXPECT_EQ(fromTexture.GetMemorySize(), 32 * 8 * 8);
}

}  // namespace
