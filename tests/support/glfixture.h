#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Vexo/display/glesdisplay.h"
#include "platform/headlessgl.h"

// A glesDisplay on a headless GL context, inside Begin2D, cleared to black.
// Restores the process-wide texture limits it may change.
class GlDisplayTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    explicit GlDisplayTest(int size = kSize) : size_(size) {}

    void SetUp() override
    {
        if (!gl.Create(size_, size_))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        display.Init(nullptr, size_, size_);
        savedNpot = glesDisplay::NonPowerOfTwo();
        savedMax = glesDisplay::MaxTextureSize();
        ASSERT_EQ(display.Begin2D(), 0);
        display.Clear(0xFF000000u);
    }

    void TearDown() override
    {
        glesDisplay::SetNonPowerOfTwo(savedNpot);
        glesDisplay::SetMaxTextureSize(savedMax);
    }

    uint32_t Pixel(int x, int y) const { return gl.ReadPixel(x, y); }

    // A texture from top-first rows of packed colours (flipped to the
    // bottom-up order textures take).
    std::unique_ptr<ShapeTexture> MakeTexture(const std::vector<std::vector<uint32_t>>& topFirst, int blend)
    {
        const int h = static_cast<int>(topFirst.size());
        const int w = static_cast<int>(topFirst[0].size());
        std::vector<uint32_t> pixels;
        for (int r = h - 1; r >= 0; --r)
            pixels.insert(pixels.end(), topFirst[r].begin(), topFirst[r].end());
        auto texture = display.CreateTexture();
        EXPECT_TRUE(texture->Upload(reinterpret_cast<const uint8_t*>(pixels.data()), w, h, true));
        texture->SetBlendMode(blend);
        return texture;
    }

    HeadlessGL gl;
    glesDisplay display;
    bool savedNpot = false;
    int savedMax = 0;

private:
    int size_ = kSize;
};
