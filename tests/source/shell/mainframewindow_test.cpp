// The eye button on a real window: a second window opens with its own main
// frame, hidden, showing the chart wall page, and the first window stays the
// current one.
#include "support/contextwindow.h"

#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/shell/app.h"
#include "source/shell/mainframeui.h"

#include <unistd.h>

namespace {

// Runs the eye button's click handler in a real window and checks the second window it leaves
// behind. SetUp moves to the media folder, loads the string table and registers the factory that
// makes a MainFrameUI; the test builds the first frame itself, clicks, then reaches the other
// frame through window title, event sink and context. TearDown closes the extra windows before it
// removes the factory and takes the base fixture down.
class MainFrameWindowTest : public ContextWindowTest {
protected:
    void SetUp() override
    {
        ContextWindowTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // here.
        if (IsSkipped())
            return;
        char buffer[4096] = {};
        // Taken before the chdir below; it stays empty after a skip, and TearDown then leaves the
        // working folder alone.
        if (getcwd(buffer, sizeof buffer))
            savedDir_ = buffer;
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        ASSERT_TRUE(LoadStringPresets());
        App::SetMainFrameFactory([]() -> CustomUI* { return new MainFrameUI; });
    }
    void TearDown() override
    {
        App::CloseOtherWindows();
        App::SetMainFrameFactory(nullptr);
        ContextWindowTest::TearDown();
        StringPreset::Table().Clear();
        if (!savedDir_.empty())
            (void)chdir(savedDir_.c_str());
    }

private:
    std::string savedDir_;
};

TEST_F(MainFrameWindowTest, TheEyeButtonOpensASecondWindowWithAHiddenFrame)
{
    OpenContextWindow();
    auto* frame = new MainFrameUI;
    ASSERT_TRUE(frame->Open(true));
    frame->SetVisible(true);
    ASSERT_EQ(MainFrameUI::Current(), frame);

    const YRObject* eye = frame->GetProject().FindObject("EyeButton");
    ASSERT_NE(eye, nullptr);
    Control* button = eye->GetControl();
    // Called directly, with no mouse input and no Tick, so the checks below see what the handler
    // did before returning.
    button->handlers.onClick(button);

    EXPECT_EQ(RTContext::Current(), context.Get());
    EXPECT_EQ(MainFrameUI::Current(), frame);
    GameForm* second = GameForm::FindByTitle(StringPreset::GetString(1101));
    ASSERT_NE(second, nullptr);
    auto* other = dynamic_cast<RTContext*>(second->EventSink());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, context.Get());
    auto* otherFrame = dynamic_cast<MainFrameUI*>(other->GetMainFrame());
    ASSERT_NE(otherFrame, nullptr);
    EXPECT_FALSE(otherFrame->IsVisible());
    ASSERT_NE(otherFrame->GetActivePage(), nullptr);
    EXPECT_STREQ(otherFrame->GetActivePage()->GetClassName(), "ViewBlockUI");
    EXPECT_TRUE(otherFrame->GetActivePage()->IsVisible());
    // Its page starts at the top bar: no index strip in a hidden frame.
    const YRObject* top = otherFrame->GetProject().FindObject("TopPanel");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(otherFrame->GetContentRect().top, top->GetControl()->Top);

    // Both windows draw.
    for (int i = 0; i < 3; ++i) {
        // Each window is made current before its own context ticks; the first goes last, so it is
        // current when the loop ends.
        second->MakeCurrent();
        other->Tick();
        form->MakeCurrent();
        context->Tick();
    }
}

} // namespace
