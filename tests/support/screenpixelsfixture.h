#pragma once
// A screen fixture drawn on an off-screen GL context of the layout's design
// size, with the fixed-metrics font and a texture cache for the layouts'
// pictures; Draw paints the fixture's screens and Pixel reads one back. The
// base fixture holds the screen manager, `manager`.
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/texturecache.h"
#include "platform/headlessgl.h"
#include "support/fixedmetricsfont.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

template <class Base, int Width, int Height>
class ScreenPixelsTest : public Base {
protected:
    static constexpr int kW = Width;
    static constexpr int kH = Height;

    void SetUp() override
    {
        // The layouts' pictures load through it.
        TextureCache::SetCurrent(&textures);
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        if (!gl.Create(kW, kH))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        glDisplay.Init(nullptr, kW, kH);
        glDisplay.AddListener(std::make_unique<FixedMetricsFont>());
        glDisplay.InitFonts(256, 256, 100);
        ShapeDisplay::SetCurrent(&glDisplay);
        this->manager->SetScreenSize(kW, kH);
    }
    void TearDown() override
    {
        this->manager.reset();
        TextureCache::SetCurrent(nullptr);
        textures.Clear(true);
        ShapeDisplay::SetCurrent(nullptr);
        Base::TearDown();
    }

    void Draw()
    {
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
        this->manager->Draw();
        glDisplay.End2D();
    }
    // R | G << 8 | B << 16 | A << 24.
    uint32_t Pixel(int x, int y) const { return gl.ReadPixel(x, y); }

    TextureCache textures;
    HeadlessGL gl;
    glesDisplay glDisplay;
};
