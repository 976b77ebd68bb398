// The index strip's boards as drawn: read back from a headless GL context on
// the program's layout. Each board item is a button of its change level's
// colour in its eighth of the panel; slots without an item stay empty.
#include "realtimefixture.h"
#include "pagepixels.h"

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

bool Near(uint32_t a, uint32_t b) { return pagepixels::Distance(a, b) <= 2; }

class StripPixelsTest : public GlScreenTest<RealtimeTest, 1920, 160> {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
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
        GlScreenTest::TearDown();
    }

    std::unique_ptr<GameCenter> center;
    std::unique_ptr<SchoolStomp> school;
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
