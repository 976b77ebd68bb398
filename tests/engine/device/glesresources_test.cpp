/*
 * Exercises vertex buffers, index buffers and textures against a live OpenGL ES 1 context. Each
 * test gets a device from the fixture, creates resources through it, and checks return values,
 * locked bytes, or pixels read back after drawing a quad. Locks come in pairs: a second Lock on an
 * open one fails, and so does an Unlock without one. The lost-context test depends on call order,
 * since the device drops its objects before the buffers do and is restored before them.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstring>
#include <vector>

#include "support/glesdevicefixture.h"

namespace {

// The {255, 0} entry ends the list; Create receives a bare pointer with no element count.
const VertexElement kPositionOnly[] = {{kUsagePosition, kTypeFloat3}, {255, 0}};

using GlesResourceTest = GlesDeviceTest;

TEST_F(GlesResourceTest, VertexBufferLocks)
{
    auto vb = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    EXPECT_FALSE(vb->Create(nullptr, 0, kPositionOnly, false)) << "size 0";
    EXPECT_FALSE(vb->Create(nullptr, 64, nullptr, false)) << "no declaration";
    void* p = nullptr;
    EXPECT_FALSE(vb->Lock(&p, 0, 0, 0)) << "not created";
    ASSERT_TRUE(vb->Create(nullptr, 64, kPositionOnly, true));
    EXPECT_EQ(DeviceResource::RegisteredAt(0), device.get());
    EXPECT_TRUE(vb->IsRegistered());

    // Made without data: the first lock hands out zeros.
    ASSERT_TRUE(vb->Lock(&p, 0, 0, kLockWrite));
    std::vector<uint8_t> zeros(64, 0);
    EXPECT_EQ(std::memcmp(p, zeros.data(), 64), 0);
    // Kept for address comparison only. The later offset check therefore also requires the storage
    // to stay in place from one lock to the next.
    uint8_t* base = static_cast<uint8_t*>(p);
    // The refused lock must leave the first one open: the next Unlock has to succeed and the one
    // after it has to fail.
    EXPECT_FALSE(vb->Lock(&p, 0, 0, kLockWrite)) << "already locked";
    ASSERT_TRUE(vb->Unlock());
    EXPECT_FALSE(vb->Unlock()) << "no open lock";

    // Offset 16, size 0: bytes 16 to 63.
    ASSERT_TRUE(vb->Lock(&p, 16, 0, kLockWrite));
    EXPECT_EQ(static_cast<uint8_t*>(p), base + 16);
    std::memset(p, 0xAB, 48);
    ASSERT_TRUE(vb->Unlock());
    // Byte 15 is the last one before the locked range and must still be zero; 16 and 63 are the
    // two ends of what was written.
    ASSERT_TRUE(vb->Lock(&p, 0, 0, kLockReadOnly));
    EXPECT_EQ(static_cast<uint8_t*>(p)[15], 0);
    EXPECT_EQ(static_cast<uint8_t*>(p)[16], 0xAB);
    EXPECT_EQ(static_cast<uint8_t*>(p)[63], 0xAB);
    ASSERT_TRUE(vb->Unlock());

    struct Case {
        int offset, size;
        bool ok;
    };
    // Ranges are checked against the 64 bytes: 60 + 8 = 68 runs past the end, while 60 + 4 = 64
    // just fits. Size 0 means "to the end", so at offset 64 nothing is left and the lock is
    // refused.
    const Case cases[] = {{60, 8, false}, {60, 4, true}, {64, 0, false}, {-4, 4, false}, {0, 65, false}, {0, -1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(vb->Lock(&p, c.offset, c.size, kLockReadOnly), c.ok) << c.offset << "+" << c.size;
        // A lock left open would make the next case fail for the wrong reason.
        if (c.ok)
            vb->Unlock();
    }
    EXPECT_FALSE(vb->Lock(nullptr, 0, 4, kLockReadOnly));
}

TEST_F(GlesResourceTest, BuffersComeBackAfterALostContext)
{
    ScreenSpace();
    // Four x, y, z corners of a square from 8 to 56, ordered for a strip: top left, top right,
    // bottom left, bottom right.
    const float quad[] = {8, 8, 0, 56, 8, 0, 8, 56, 0, 56, 56, 0};
    auto kept = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    ASSERT_TRUE(kept->Create(quad, sizeof quad, kPositionOnly, false));
    auto discarded = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    ASSERT_TRUE(discarded->Create(nullptr, sizeof quad, kPositionOnly, true));
    void* p = nullptr;
    ASSERT_TRUE(discarded->Lock(&p, 0, 0, kLockDiscard));
    std::memcpy(p, quad, sizeof quad);
    ASSERT_TRUE(discarded->Unlock());
    // The same two triangles the strip makes from vertices 0 to 3, so the indexed draw must give
    // an identical picture.
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    auto ib = RefPtr<DxIndexBuffer>::Adopt(device->CreateIndexBuffer());
    ASSERT_TRUE(ib->Create(indices, sizeof indices, 0, false));

    ASSERT_TRUE(device->SetStreamSource(kept.Get()));
    ASSERT_TRUE(device->DrawPrimitive(kPtTriangleStrip, 0, 2));
    // Reference picture for the three comparisons below. The clear to black before each later draw
    // keeps old pixels from making a comparison pass.
    const std::vector<uint32_t> before = gl.ReadPixels();

    // With its copy discarded the buffer cannot be read back; a read-only
    // lock must not wipe what GL holds.
    EXPECT_FALSE(discarded->Lock(&p, 0, 0, kLockReadOnly));
    ClearTo(0, 0, 0, 255);
    ASSERT_TRUE(device->SetStreamSource(discarded.Get()));
    ASSERT_TRUE(device->DrawPrimitive(kPtTriangleStrip, 0, 2));
    EXPECT_EQ(gl.ReadPixels(), before);

    // The context goes: the device drops its objects, so do the buffers.
    device->ReleaseAll();
    kept->OnLost();
    discarded->OnLost();
    ib->OnLost();
    EXPECT_EQ(kept->GetName(), 0u);
    // Back: the device first, then the buffers in creation order.
    EXPECT_EQ(DeviceResource::RegisteredAt(0), device.get());
    EXPECT_EQ(DeviceResource::RegisteredAt(1), kept.Get());
    device->Restore();
    DeviceResource::RestoreAll();
    EXPECT_FALSE(device->IsLost());
    EXPECT_NE(kept->GetName(), 0u);
    // Viewport, culling and the ScreenSpace setup are applied again before drawing, so the
    // comparison tests the buffer contents and not leftover state.
    ASSERT_TRUE(device->SetViewport(nullptr));
    ASSERT_TRUE(device->SetRenderState(kRsCullFace, false));
    ScreenSpace();
    ClearTo(0, 0, 0, 255);
    ASSERT_TRUE(device->SetStreamSource(kept.Get()));
    ASSERT_TRUE(device->DrawPrimitive(kPtTriangleStrip, 0, 2));
    EXPECT_EQ(gl.ReadPixels(), before) << "rebuilt from the kept copy";
    ClearTo(0, 0, 0, 255);
    // The vertices still come from kept, bound as the stream source above; only the indices are
    // new here.
    ASSERT_TRUE(device->SetIndices(ib.Get()));
    ASSERT_TRUE(device->DrawIndexedPrimitive(kPtTriangleList, 0, 2));
    EXPECT_EQ(gl.ReadPixels(), before) << "indices too";

    // The discarded copy cannot come back: the buffer is empty.
    ASSERT_TRUE(discarded->Lock(&p, 0, 0, kLockReadOnly));
    std::vector<uint8_t> zeros(sizeof quad, 0);
    EXPECT_EQ(std::memcmp(p, zeros.data(), sizeof quad), 0);
    ASSERT_TRUE(discarded->Unlock());
}

TEST_F(GlesResourceTest, TextureLevelsAndFormats)
{
    struct Case {
        int w, h, levels, format, usage;
        bool ok;
        int expectedLevels;
    };
    // Level count 0 asks for the full chain, and larger requests are cut to it. The chain stops
    // when the shorter side reaches 1: for 256 x 64 that is 64, 32, 16, 8, 4, 2, 1, so 7 levels
    // and not the 9 the longer side would give. PVRTC is accepted as a plain texture but refused
    // as a render target. In refused cases expectedLevels is not read.
    const Case cases[] = {
        {256, 64, 0, kFmtRGBA8, 0, true, 7},  {256, 64, 3, kFmtRGBA8, 0, true, 3}, {256, 64, 10, kFmtRGBA8, 0, true, 7},
        {1, 1, 0, kFmtL8, 0, true, 1},        {16, 16, 0, 4, 0, false, 0},        {16, 16, 0, 5, 0, false, 0},
        {16, 16, 0, 8, 0, false, 0},          {16, 16, 0, 13, 0, false, 0},       {16, 16, 0, -1, 0, false, 0},
        {16, 16, 0, kFmtPvrtcRGB2, kUsageRenderTarget, false, 0},
        {16, 16, 0, kFmtPvrtcRGB2, 0, true, 5}, {0, 16, 0, kFmtRGBA8, 0, false, 0},
        {16, 16, 1, kFmtA8, kUsageRenderTarget2, true, 1},
    };
    for (const Case& c : cases) {
        auto t = RefPtr<DxTexture>::Adopt(device->CreateTexture());
        EXPECT_EQ(t->Create(c.w, c.h, c.levels, c.format, c.usage), c.ok)
            << c.w << "x" << c.h << " levels " << c.levels << " format " << c.format;
        if (c.ok)
            EXPECT_EQ(t->GetLevelCount(), c.expectedLevels) << c.w << "x" << c.h << " asked " << c.levels;
        else
            EXPECT_EQ(t->GetName(), 0u);
    }
}

TEST_F(GlesResourceTest, UnpackAlignmentFollowsThePitch)
{
    struct Case {
        int width, format, pitch, alignment;
    };
    // GL rounds each row up to a multiple of the unpack alignment. A pitch of 16 divides by 8 and
    // gets 8; 12 divides by 4 but not 8 and gets 4. A pitch of 10 gets 1, although 2 would give
    // the same stride.
    const Case cases[] = {{4, kFmtRGB8, 12, 4}, {10, kFmtL8, 10, 1}, {4, kFmtRGBA8, 16, 8}};
    for (const Case& c : cases) {
        auto t = RefPtr<DxTexture>::Adopt(device->CreateTexture());
        ASSERT_TRUE(t->Create(c.width, 2, 1, c.format, 0));
        std::vector<uint8_t> pixels(static_cast<size_t>(c.pitch) * 2, 0x80);
        ASSERT_TRUE(t->UpdateLevel(0, c.width, 2, c.format, c.pitch, pixels.data()));
        GLint alignment = 0;
        // Reads the state the upload left behind, so this check relies on UpdateLevel not putting
        // the old alignment back.
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment) << "pitch " << c.pitch;
    }
}

TEST_F(GlesResourceTest, PaddedRowsTheAlignmentCannotExpress)
{
    // 2 x 2 RGBA rows of 8 bytes padded to 12: no unpack alignment gives a
    // 12-byte stride for 8-byte rows, so the rows are packed first.
    ScreenSpace();
    // One red row and one blue row, with 9s as padding. Read with an 8-byte stride, the second row
    // would start on the padding at byte 8 and the lower left sample would no longer be blue.
    const uint8_t pixels[24] = {255, 0, 0, 255, 255, 0, 0, 255, 9, 9, 9, 9,
                                0, 0, 255, 255, 0, 0, 255, 255, 9, 9, 9, 9};
    auto t = RefPtr<DxTexture>::Adopt(device->CreateTexture());
    ASSERT_TRUE(t->Create(2, 2, 1, kFmtRGBA8, 0));
    ASSERT_TRUE(t->UpdateLevel(0, 2, 2, kFmtRGBA8, 12, pixels));
    ASSERT_TRUE(device->SetTexture(0, t.Get()));
    // Each texel covers a 32 x 32 quarter of the quad. Linear filtering could mix red and blue at
    // the sampled points.
    ASSERT_TRUE(device->SetSamplerFilter(0, kFilterNearest));
    ASSERT_TRUE(device->SetTextureColorOp(0, kTopSelectArg1, kTaTexture, kTaDiffuse));
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64)));
    EXPECT_TRUE(Near(Pixel(10, 10), 255, 0, 0, 255)) << std::hex << Pixel(10, 10);
    EXPECT_TRUE(Near(Pixel(50, 10), 255, 0, 0, 255)) << std::hex << Pixel(50, 10);
    EXPECT_TRUE(Near(Pixel(10, 50), 0, 0, 255, 255)) << std::hex << Pixel(10, 50);
    EXPECT_TRUE(Near(Pixel(50, 50), 0, 0, 255, 255)) << std::hex << Pixel(50, 50);
    EXPECT_FALSE(t->UpdateLevel(0, 2, 2, kFmtRGBA8, 4, pixels)) << "pitch below a row";
}

TEST_F(GlesResourceTest, UpdateLockAndScale)
{
    ScreenSpace();
    auto t = RefPtr<DxTexture>::Adopt(device->CreateTexture());
    ASSERT_TRUE(t->Create(2, 2, 1, kFmtRGBA8, kUsageKeepPixels));
    // A 4 x 4 source is scaled to the 2 x 2 level: all green.
    std::vector<uint8_t> big(4 * 4 * 4);
    // A single colour makes the expected result independent of how the scaler weighs its source
    // pixels.
    for (size_t i = 0; i < big.size(); i += 4) {
        big[i] = 0;
        big[i + 1] = 255;
        big[i + 2] = 0;
        big[i + 3] = 255;
    }
    ASSERT_TRUE(t->UpdateLevel(0, 4, 4, kFmtRGBA8, 16, big.data()));
    // None of these refused updates may touch level 0, as the draw below still expects the green
    // from the scaled upload.
    EXPECT_FALSE(t->UpdateLevel(1, 1, 1, kFmtRGBA8, 4, big.data())) << "one level";
    EXPECT_FALSE(t->UpdateLevel(0, 2, 2, 6, 8, big.data())) << "format without GL";
    EXPECT_FALSE(t->UpdateLevel(0, 2, 2, kFmtRGBA8, 8, nullptr));
    ASSERT_TRUE(device->SetTexture(0, t.Get()));
    ASSERT_TRUE(device->SetTextureColorOp(0, kTopSelectArg1, kTaTexture, kTaDiffuse));
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64)));
    EXPECT_TRUE(Near(Pixel(32, 32), 0, 255, 0, 255)) << std::hex << Pixel(32, 32);

    // Lock, paint blue, unlock: uploaded.
    void* p = nullptr;
    int pitch = 0;
    // The pitch is that of the 2-texel level, 2 * 4 = 8 bytes, not that of the 4 x 4 source
    // uploaded earlier.
    ASSERT_TRUE(t->Lock(0, kLockWrite, &p, &pitch));
    EXPECT_EQ(pitch, 8);
    auto* bytes = static_cast<uint8_t*>(p);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            uint8_t* px = bytes + y * pitch + x * 4;
            px[0] = 0;
            px[1] = 0;
            px[2] = 255;
            px[3] = 255;
        }
    ASSERT_TRUE(t->Unlock());
    EXPECT_FALSE(t->Unlock());
    ASSERT_TRUE(device->SetTexture(0, t.Get()));
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64)));
    EXPECT_TRUE(Near(Pixel(32, 32), 0, 0, 255, 255)) << std::hex << Pixel(32, 32);

    // UpdateFromTexture copies a level of another texture.
    auto copy = RefPtr<DxTexture>::Adopt(device->CreateTexture());
    ASSERT_TRUE(copy->Create(2, 2, 1, kFmtRGBA8, 0));
    ASSERT_TRUE(copy->UpdateFromTexture(0, t.Get(), 0));
    ASSERT_TRUE(device->SetTexture(0, copy.Get()));
    // The previous draw left the screen blue, the colour expected next. Without this clear, a quad
    // that failed to draw would still pass.
    ClearTo(0, 0, 0, 255);
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64)));
    EXPECT_TRUE(Near(Pixel(32, 32), 0, 0, 255, 255)) << std::hex << Pixel(32, 32);
}

TEST_F(GlesResourceTest, PvrtcUploadFailureIsReported)
{
    // Mesa has no PVRTC: the upload fails with a GL error, reported as false
    // and not left pending.
    auto t = RefPtr<DxTexture>::Adopt(device->CreateTexture());
    // Creation succeeds even without PVRTC support; only the upload reports the failure.
    ASSERT_TRUE(t->Create(8, 8, 1, kFmtPvrtcRGB2, 0));
    std::vector<uint8_t> data(32, 0);
    EXPECT_FALSE(t->UpdateLevel(0, 8, 8, kFmtPvrtcRGB2, 2, data.data()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlesResourceTest, IndexBufferFormats)
{
    auto ib = RefPtr<DxIndexBuffer>::Adopt(device->CreateIndexBuffer());
    EXPECT_FALSE(ib->Create(nullptr, 0, 0, false));
    ASSERT_TRUE(ib->Create(nullptr, 12, 0, false));
    EXPECT_FALSE(ib->Is32Bit());
    void* p = nullptr;
    ASSERT_TRUE(ib->Lock(&p, 0, 0, kLockWrite));
    ASSERT_TRUE(ib->Unlock());
    EXPECT_NE(ib->GetSystemCopy(), nullptr);
    // The plain write lock above leaves the system copy in place. A discard lock drops it, but
    // only at Unlock, since the caller needs the memory to write into until then.
    ASSERT_TRUE(ib->Lock(&p, 0, 0, kLockDiscard));
    ASSERT_TRUE(ib->Unlock());
    EXPECT_EQ(ib->GetSystemCopy(), nullptr) << "discarded at unlock";
}

}  // namespace
