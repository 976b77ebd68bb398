// The full-window backdrops of the sign-in screens (media/bgui.xml behind the
// sign-in dialogs, media/eulaui.xml for the agreement): whatever size the
// window takes, each reached from another, the backdrop's picture covers the
// whole window, with no band of the screens beneath left showing.
#include "../frame/screensfixture.h"

#include "source/dialogs/bgui.h"
#include "source/dialogs/eula_ui.h"

#include <functional>
#include <string>

namespace {

class BackdropsResizeTest : public ScreensTest {
protected:
    void TearDown() override
    {
        display.SetSize(kWidth, kHeight);
        ScreensTest::TearDown();
    }
};

TEST_F(BackdropsResizeTest, EachCoversTheWholeWindowAtEverySizeReachedFromAnother)
{
    const struct {
        const char* name;
        std::function<CustomUI*()> make;
    } cases[] = {
        {"sign-in background", [] { return new BgUI; }},
        {"agreement", [] { return new EULA_UI; }},
    };
    // Wider, taller and of the design's shape; growing and shrinking.
    const Point sizes[] = {{1280, 800}, {640, 400}, {2560, 1080}, {800, 1280}, {420, 300}, {1920, 1080}, {1024, 768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomUI* screen = c.make();
        ASSERT_TRUE(screen->Open(false));
        screen->SetVisible(true);
        Control* backdrop = screen->GetWidget("BgPanel");
        ASSERT_NE(backdrop, nullptr);
        for (const Point size : sizes) {
            SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
            display.SetSize(size.x, size.y);
            manager->SetScreenSize(size.x, size.y);
            // Widgets stand where the window shows them.
            const int left = backdrop->Left;
            const int top = backdrop->Top;
            EXPECT_LE(left, 0);
            EXPECT_LE(top, 0);
            EXPECT_GE(left + backdrop->Width, size.x);
            EXPECT_GE(top + backdrop->Height, size.y);
        }
        screen->SetVisible(false);
        display.SetSize(kWidth, kHeight);
        manager->SetScreenSize(kWidth, kHeight);
    }
}

} // namespace
