#pragma once
// A list screen drawn on a headless GL context: the fixed-metrics font, the
// program's media folder as the current folder with its string table (unless
// the test draws on layouts of its own only), and a screen manager of
// 1920 x 1080 or of the canvas's size. Pixels are read back with Pixel.
// TearDown puts the folder, the string table and the current display back.
#include "support/glfixture.h"

#include "Vexo/display/shapedisplay.h"
#include "source/frame/customuimanager.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "support/fixedmetricsfont.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

class ListDrawingTest : public GlDisplayTest {
protected:
    // screenSide: the screen manager's square side, 0 for 1920 x 1080.
    explicit ListDrawingTest(int size, int screenSide = 0, bool media = true)
        : GlDisplayTest(size), screenSide_(screenSide), media_(media)
    {
    }

    void SetUp() override
    {
        GlDisplayTest::SetUp();
        if (IsSkipped())
            return;
        display.ReleaseFonts();
        display.ClearListeners();
        display.AddListener(std::make_unique<FixedMetricsFont>());
        display.InitFonts(256, 256, 100);
        ShapeDisplay::SetCurrent(&display);
        if (media_) {
            char buffer[4096] = {};
            if (getcwd(buffer, sizeof buffer))
                savedDir_ = buffer;
            ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
            ASSERT_TRUE(LoadStringPresets());
        }
        UIManager::SetCurrent(nullptr);
        manager = std::make_unique<CustomUIManager>();
        if (screenSide_ > 0)
            manager->SetScreenSize(screenSide_, screenSide_);
        else
            manager->SetScreenSize(1920, 1080);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            manager.reset();
            UIManager::SetCurrent(nullptr);
            if (media_)
                StringPreset::Table().Clear();
            ShapeDisplay::SetCurrent(nullptr);
            if (!savedDir_.empty())
                (void)chdir(savedDir_.c_str());
        }
        GlDisplayTest::TearDown();
    }

    std::unique_ptr<CustomUIManager> manager;

private:
    int screenSide_ = 0;
    bool media_ = true;
    std::string savedDir_;
};

// Whether each colour channel of the pixel is within tolerance of the
// expected one.
inline bool Near(uint32_t pixel, uint32_t expected, int tolerance = 3)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}
