#pragma once
// A list screen drawn on a headless GL context: the fixed-metrics font, the
// program's media folder as the current folder with its string table, and a
// screen manager of 1920 x 1080. Pixels are read back with Pixel. TearDown
// puts the folder, the string table and the current display back.
#include "support/glfixture.h"

#include "Vexo/display/shapedisplay.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/shell/customuimanager.h"
#include "support/fixedmetricsfont.h"

#include <memory>
#include <string>
#include <unistd.h>

class ListDrawingTest : public GlDisplayTest {
protected:
    explicit ListDrawingTest(int size) : GlDisplayTest(size) {}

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
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof buffer))
            savedDir_ = buffer;
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        ASSERT_TRUE(LoadStringPresets());
        UIManager::SetCurrent(nullptr);
        manager = std::make_unique<CustomUIManager>();
        manager->SetScreenSize(1920, 1080);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            manager.reset();
            UIManager::SetCurrent(nullptr);
            StringPreset::Table().Clear();
            ShapeDisplay::SetCurrent(nullptr);
            if (!savedDir_.empty())
                (void)chdir(savedDir_.c_str());
        }
        GlDisplayTest::TearDown();
    }

    std::unique_ptr<CustomUIManager> manager;

private:
    std::string savedDir_;
};
