#pragma once
// A screens fixture (Base: ScreensTest or one made on it) with an off-screen
// GL context of the window's size and the fixed-metrics font (every glyph a
// filled cell in the text colour), begun for 2-D over black; its tests skip
// where no context can be made. The base's recording display stays the
// current one: a test makes glDisplay current for what it paints there.
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/texturecache.h"
#include "platform/headlessgl.h"
#include "support/fixedmetricsfont.h"

#include <gtest/gtest.h>

#include <memory>

template <class Base>
class WindowPixels : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        if (!gl.Create(Base::kWidth, Base::kHeight))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        glDisplay.Init(nullptr, Base::kWidth, Base::kHeight);
        glDisplay.AddListener(std::make_unique<FixedMetricsFont>());
        glDisplay.InitFonts(256, 256, 100);
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
    }
    void TearDown() override
    {
        ShapeDisplay::SetCurrent(&this->display);
        Base::TearDown();
    }
    // Whether SetUp went through: a context begun, nothing failed.
    bool Ready() const { return !this->HasFatalFailure() && !this->IsSkipped(); }

    HeadlessGL gl;
    glesDisplay glDisplay;
};

// The same with the layout's pictures loaded through a texture cache.
template <class Base>
class WindowPicturePixels : public WindowPixels<Base> {
protected:
    void SetUp() override
    {
        TextureCache::SetCurrent(&textures);
        WindowPixels<Base>::SetUp();
    }
    void TearDown() override
    {
        WindowPixels<Base>::TearDown();
        TextureCache::SetCurrent(nullptr);
    }

    TextureCache textures;
};
