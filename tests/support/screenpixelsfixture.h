#pragma once
// Screen fixtures drawn on an off-screen GL context. The base fixture holds
// the screen manager, `manager`.
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/texturecache.h"
#include "platform/headlessgl.h"
#include "support/fixedmetricsfont.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

// Base drawn on an off-screen GL context of Width x Height with the
// fixed-metrics font (every glyph a filled cell in the text colour); its
// tests skip where no context can be made. Draw paints the fixture's
// screens afresh on black.
template <class Base, int Width, int Height>
class GlScreenTest : public Base {
protected:
    static constexpr int kW = Width;
    static constexpr int kH = Height;

    void SetUp() override
    {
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

    void Draw()
    {
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
        this->manager->Draw();
        glDisplay.End2D();
    }

    HeadlessGL gl;
    glesDisplay glDisplay;
};

// The same with a texture cache for the layouts' pictures; Pixel reads one
// back.
template <class Base, int Width, int Height>
class ScreenPixelsTest : public GlScreenTest<Base, Width, Height> {
protected:
    void SetUp() override
    {
        // The layouts' pictures load through it.
        TextureCache::SetCurrent(&textures);
        GlScreenTest<Base, Width, Height>::SetUp();
    }
    void TearDown() override
    {
        this->manager.reset();
        TextureCache::SetCurrent(nullptr);
        textures.Clear(true);
        ShapeDisplay::SetCurrent(nullptr);
        Base::TearDown();
    }

    // R | G << 8 | B << 16 | A << 24.
    uint32_t Pixel(int x, int y) const { return this->gl.ReadPixel(x, y); }

    TextureCache textures;
};
