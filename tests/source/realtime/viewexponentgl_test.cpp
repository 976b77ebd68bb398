// The index strip's boards as drawn: read back from a headless GL context on
// the program's layout. Each board item is a button of its change level's
// colour in its eighth of the panel; slots without an item stay empty.
#include "realtimefixture.h"

#include "Vexo/display/glesdisplay.h"
#include "Vexo/widgets/button.h"
#include "platform/headlessgl.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/net/schoolstomp.h"
#include "source/realtime/viewexponentui.h"
#include "support/fixedmetricsfont.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class StripPixelsTest : public RealtimeTest {
protected:
    static constexpr int kW = 1920;
    static constexpr int kH = 160;

    void SetUp() override
    {
        RealtimeTest::SetUp();
        if (!gl.Create(kW, kH))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        glDisplay.Init(nullptr, kW, kH);
        glDisplay.AddListener(std::make_unique<FixedMetricsFont>());
        glDisplay.InitFonts(256, 256, 100);
        ShapeDisplay::SetCurrent(&glDisplay);
        manager->SetScreenSize(kW, kH);
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        school = std::make_unique<SchoolStomp>(nullptr);
    }
    void TearDown() override
    {
        manager.reset();
        school.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        RealtimeTest::TearDown();
    }
    void Draw()
    {
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
        manager->Draw();
        glDisplay.End2D();
    }

    std::unique_ptr<GameCenter> center;
    std::unique_ptr<SchoolStomp> school;
    HeadlessGL gl;
    glesDisplay glDisplay;
};

TEST_F(StripPixelsTest, EachItemFillsItsSlotInItsChangeColour)
{
    school->OnMessage("/topic/poolV5.1", "/topic/poolV5.1",
                      R"({"stocks":[{"stockNo":"1101","stockName":"A","pxSpreadRate":"8","time":"2026/12/11 09:02:00"},)"
                      R"({"stockNo":"1102","stockName":"B","pxSpreadRate":"-6","time":"2026/12/11 09:01:00"}]})");
    auto* strip = new ViewExponentUI;
    ASSERT_TRUE(strip->Open(false));
    strip->ResizeTo(kW, 136);
    // Where the main frame puts it: under its top bar, here the top.
    strip->MoveTo(0, 0);
    strip->SetVisible(true);
    ASSERT_EQ(strip->GetPoolItems().size(), 2u);
    Draw();
    Control* panel = strip->GetPoolPanel(1);
    const YRObject* object = strip->GetProject().FindObject("PoolStockButton");
    auto* button = object ? dynamic_cast<Button*>(object->GetControl()) : nullptr;
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(button, nullptr);
    const uint32_t empty = gl.ReadPixel(static_cast<int>(panel->Left + panel->Width * 0.125 * 3) + 3, button->Top + 3);
    struct Case {
        int slot;
        uint32_t color;
    } cases[] = {
        {0, ChangeLevelColor(8.0f).ToRGBA32() | 0xFF000000u},
        {1, ChangeLevelColor(-6.0f).ToRGBA32() | 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // A corner of the button, away from the centred caption.
        const int x = static_cast<int>(panel->Left + panel->Width * 0.125 * c.slot) + 3;
        const uint32_t pixel = gl.ReadPixel(x, button->Top + 3);
        EXPECT_TRUE(Near(pixel, c.color)) << std::hex << pixel << " " << c.color;
        EXPECT_FALSE(Near(pixel, empty)) << std::hex << pixel;
    }
}

}  // namespace
