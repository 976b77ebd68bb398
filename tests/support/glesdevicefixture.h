#pragma once
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/device/dxglesdevice.h"
#include "engine/device/glextensions.h"
#include "platform/headlessgl.h"

// The render device on a headless GL context, initialised as the program
// does it: Init, SetSize, SetViewport(null). Back-face culling is switched
// off so that quads may be given in either winding. depthBits 0 is what the
// program's window asks for; depth tests ask for 24.
class GlesDeviceTest : public ::testing::Test {
protected:
    // A screen-space vertex: pixel position, colour bytes R G B A, one coordinate set.
    struct Vertex {
        float x, y, z;
        uint8_t r, g, b, a;
        float u, v;
    };

    explicit GlesDeviceTest(int width = 64, int height = 64, int depthBits = 0)
        : width_(width), height_(height), depthBits_(depthBits)
    {
    }

    void SetUp() override
    {
        if (!gl.Create(width_, height_, depthBits_))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        SetGlProcLookup(&HeadlessGL::ProcAddress);
        device = std::make_unique<DxGlesDevice>();
        ASSERT_TRUE(device->Init(nullptr));
        device->SetSize(width_, height_);
        ASSERT_TRUE(device->SetViewport(nullptr));
        ASSERT_TRUE(device->SetRenderState(kRsCullFace, false));
        ClearTo(0, 0, 0, 255);
    }

    void TearDown() override
    {
        if (device) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a GL error was left behind";
            device.reset();
        }
    }

    static const VertexElement* Declaration()
    {
        static const VertexElement kDecl[] = {{kUsagePosition, kTypeFloat3}, {kUsageColor, kTypeColor},
                                              {kUsageTexCoord, kTypeFloat2}, {255, 0}};
        return kDecl;
    }

    // Two triangles (a strip) covering x0..x1, y0..y1 in pixels, z given.
    static std::vector<Vertex> Quad(float x0, float y0, float x1, float y1, uint32_t rgba = 0xFFFFFFFFu, float z = 0)
    {
        const uint8_t r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF, a = rgba & 0xFF;
        return {{x0, y0, z, r, g, b, a, 0, 0},
                {x1, y0, z, r, g, b, a, 1, 0},
                {x0, y1, z, r, g, b, a, 0, 1},
                {x1, y1, z, r, g, b, a, 1, 1}};
    }

    // World maps pixels to clip space (y down), view and projection identity.
    void ScreenSpace() { device->SetScreenSpaceTransforms(width_, height_); }

    bool DrawQuad(const std::vector<Vertex>& quad)
    {
        return device->DrawPrimitiveUP(kPtTriangleStrip, quad.data(), Declaration(), 0, 2);
    }

    void ClearTo(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const uint8_t color[4] = {r, g, b, a};
        ASSERT_TRUE(device->Clear(kClearTarget | (depthBits_ > 0 ? kClearDepth : 0), color, 1.0f, 0));
    }

    // A 1 x 1 RGBA texture.
    RefPtr<DxTexture> Texel(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        auto texture = RefPtr<DxTexture>::Adopt(device->CreateTexture());
        const uint8_t pixel[4] = {r, g, b, a};
        EXPECT_TRUE(texture->Create(1, 1, 1, kFmtRGBA8, 0));
        EXPECT_TRUE(texture->UpdateLevel(0, 1, 1, kFmtRGBA8, 4, pixel));
        return texture;
    }

    // R | G << 8 | B << 16 | A << 24, (0, 0) the top-left pixel.
    uint32_t Pixel(int x, int y) const { return gl.ReadPixel(x, y); }
    static int Channel(uint32_t pixel, int c) { return static_cast<int>((pixel >> (8 * c)) & 0xFF); }
    static bool Near(uint32_t pixel, int r, int g, int b, int a, int tolerance = 2)
    {
        return std::abs(Channel(pixel, 0) - r) <= tolerance && std::abs(Channel(pixel, 1) - g) <= tolerance &&
               std::abs(Channel(pixel, 2) - b) <= tolerance && std::abs(Channel(pixel, 3) - a) <= tolerance;
    }

    HeadlessGL gl;
    std::unique_ptr<DxGlesDevice> device;
    int width_;
    int height_;
    int depthBits_;
};
