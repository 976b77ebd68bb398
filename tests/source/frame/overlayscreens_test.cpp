// The window context's own overlay screens: the busy indicator and the
// message box, made by Init from the program's layouts, on an off-screen GL
// context with a settable clock.
#include "source/frame/appevents.h"
#include "support/rtcontextfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/ui/control.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/customuimanager.h"
#include "source/frame/loadingui.h"
#include "source/frame/stringids.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"

#include <unistd.h>

namespace {

class OverlayTest : public RTContextTest {
protected:
    void SetUp() override
    {
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof buffer))
            savedDir_ = buffer;
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        ASSERT_TRUE(LoadStringPresets());
        Clock::SetManual(true);
        RTContextTest::SetUp();
    }
    void TearDown() override
    {
        RTContextTest::TearDown();
        StringPreset::Table().Clear();
        if (!savedDir_.empty())
            (void)chdir(savedDir_.c_str());
    }

    std::string savedDir_;
};

TEST_F(OverlayTest, InitMakesTheIndicatorAndTheBox)
{
    UIManager* manager = context->GetUIManager();
    ASSERT_NE(dynamic_cast<CustomUIManager*>(manager), nullptr);
    auto* loading = dynamic_cast<LoadingUI*>(manager->FindByName("LoadingUI"));
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->HasStyle(UI::kStyleTopmost));
    EXPECT_FALSE(loading->IsVisible());
    auto* box = dynamic_cast<CMessageBoxUI*>(manager->FindByName(MessageBoxUI::kName));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParent(), nullptr);

    // A worker's begin, then 30 s of frames without an end.
    int request = 0;
    ASSERT_TRUE(context->Post(UIEvent(kMsgBusy, 1, reinterpret_cast<intptr_t>(&request), nullptr)));
    context->Tick();
    EXPECT_TRUE(loading->IsVisible());
    for (int i = 0; i < 61; ++i) {
        Clock::Advance(500);
        context->Tick();
    }
    auto* question = dynamic_cast<CMessageBoxUI*>(loading->GetMessageBoxUI());
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->IsVisible());
    EXPECT_EQ(question->GetRequest().tag, "MsgTimeOut");
    EXPECT_EQ(question->GetRequest().text, StringPreset::GetString(StringId::kLoadingTimeOut));
    EXPECT_FALSE(question->GetRequest().text.empty());

    // Text posted to the window shows in its own box.
    UIEvent text(kEventShowText, 0, 0, nullptr);
    text.text = "Picture saved";
    ASSERT_TRUE(context->Post(text));
    context->Tick();
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetRequest().text, "Picture saved");
}

// The overlays as drawn: the backdrop dims the whole window, the box sits
// in the middle, and the indicator's dots circle above the rest. The frame is
// kept in the build folder for a look.
TEST(OverlayFrame, BoxAndIndicatorAsDrawn)
{
    char saved[4096] = {};
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
    ASSERT_TRUE(LoadStringPresets());
    {
        HeadlessGL gl;
        if (!gl.Create(960, 540))
            GTEST_SKIP() << gl.Error();
        RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        ASSERT_TRUE(context->Init(960, 540, nullptr));
        UIManager* manager = context->GetUIManager();
        auto* box = dynamic_cast<CMessageBoxUI*>(manager->FindByName(MessageBoxUI::kName));
        ASSERT_NE(box, nullptr);
        UIEvent text(kEventShowText, 0, 0, nullptr);
        text.text = StringPreset::GetString(9037);
        ASSERT_TRUE(context->Post(text));
        ASSERT_TRUE(context->Post(UIEvent(kMsgBusy, 1, 0, nullptr)));
        for (int i = 0; i < 30; ++i) {
            Clock::Advance(16);
            context->Tick();
        }
        // The window's colour (27, 28, 38) under a half-black backdrop.
        const uint32_t corner = gl.ReadPixel(2, 2);
        EXPECT_NEAR(static_cast<int>(corner & 0xFF), 27 / 2, 2);
        EXPECT_NEAR(static_cast<int>((corner >> 16) & 0xFF), 38 / 2, 2);
        // The title strip, opaque (44, 58, 74), at the top of the centred box.
        Control* top = box->GetPanel("TopPanel");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->Left + top->Width / 2, 480);
        const uint32_t strip = gl.ReadPixel(top->Left + 4, top->Top + 4);
        EXPECT_EQ(strip & 0xFFFFFFu, 44u | (58u << 8) | (74u << 16));
        // Some of the white dot is drawn somewhere around the window's middle.
        int white = 0;
        for (uint32_t p : gl.ReadRect(420, 210, 120, 120))
            white += (p & 0xFFFFFFu) == 0xFFFFFFu ? 1 : 0;
        EXPECT_GT(white, 0);
        EXPECT_TRUE(context->CaptureScreen(0, 0, 960, 540, MORV_BINARY_DIR "/overlay_frame.png"));
        context->Shutdown();
    }
    StringPreset::Table().Clear();
    MainThreadQueue::DrainAll();
    ASSERT_EQ(chdir(saved), 0);
}

} // namespace
