#include <gtest/gtest.h>

#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/shapedisplay.h"
#include "platform/headlessgl.h"
#include "screenfixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFF0000FFu;    // R | G << 8 | B << 16 | A << 24
constexpr uint32_t kGreen = 0xFF00FF00u;

// A screen manager drawing through a glesDisplay on a headless GL context.
class ScreenRenderTest : public ScreenTest {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override
    {
        if (!gl.Create(kWidth, kHeight))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        display.Init(nullptr, kWidth, kHeight);
        ShapeDisplay::SetCurrent(&display);
        manager->SetScreenSize(kWidth, kHeight);
    }
    void TearDown() override { ShapeDisplay::SetCurrent(nullptr); }

    // One frame as the window context draws it.
    void Frame()
    {
        display.Clear(kBlack);
        display.Begin2D();
        manager->Update(0.016f);
        manager->Draw();
        display.End2D();
    }

    HeadlessGL gl;
    glesDisplay display;
};

TEST_F(ScreenRenderTest, AShownScreenIsDrawnAndAHiddenOneIsNot)
{
    const std::vector<std::pair<std::string, std::string>> red = {{"Color", "ff0000ff"}, {"BevelStyle", "BEVEL_NONE"}};
    const std::vector<std::pair<std::string, std::string>> green = {{"Color", "ff00ff00"}, {"BevelStyle", "BEVEL_NONE"}};
    TestUI* back = Make("Back", {{"Fill", 20, 30, 60, 40, 2, red}});
    TestUI* front = Make("Front", {{"Fill", 50, 50, 60, 40, 2, green}});
    Frame();
    EXPECT_EQ(gl.ReadPixel(40, 40), kBlack);

    back->SetVisible(true);
    Frame();
    EXPECT_EQ(gl.ReadPixel(40, 40), kRed);
    EXPECT_EQ(gl.ReadPixel(10, 10), kBlack);

    // The later shown screen is in front where the two overlap.
    front->SetVisible(true);
    Frame();
    EXPECT_EQ(gl.ReadPixel(60, 60), kGreen);
    back->BringToFront(nullptr);
    Frame();
    EXPECT_EQ(gl.ReadPixel(60, 60), kRed);

    // Moved screens draw at their new place.
    front->MoveTo(100, 10);
    Frame();
    EXPECT_EQ(gl.ReadPixel(105, 15), kGreen);

    back->SetVisible(false);
    Frame();
    EXPECT_EQ(gl.ReadPixel(40, 40), kBlack);
    front->Close();
    Frame();
    EXPECT_EQ(gl.ReadPixel(105, 15), kBlack);
    EXPECT_EQ(manager->Count(), 1u);
}

} // namespace
