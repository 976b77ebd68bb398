// What the window context keeps of its signed-in window: the main frame
// (one per window, laid out again on every resize) and the data-service
// instance made for the window.
#include "support/rtcontextfixture.h"

#include "source/frame/customui.h"
#include "source/frame/mainframehost.h"
#include "source/market/gamecenter.h"

namespace {

// A frame that counts its layouts.
class CountingFrame : public CustomUI, public MainFrameHost {
public:
    const char* GetClassName() const override { return "CountingFrame"; }
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<CountingFrame>(); }
    std::string GetLayoutFile() const override { return "countingframe.xml"; }
    void Relayout() override { ++layouts; }

    CustomUI* GetFrameScreen() override { return this; }
    ShapeRect GetContentRect() const override { return ShapeRect(0, 0, 10, 10); }
    void ReshowActivePage() override {}

    int layouts = 0;
};

class RTContextFrameTest : public RTContextTest {};

TEST_F(RTContextFrameTest, AResizeLaysTheMainFrameOutAgain)
{
    // Without a frame a resize is as before.
    context->Resize(kWidth, kHeight + 8, false);
    EXPECT_EQ(MainFrameHost::Current(), nullptr);

    auto* frame = new CountingFrame;
    MainFrameHost::SetCurrent(frame);
    EXPECT_EQ(context->GetMainFrame(), frame);
    const int cases[][2] = {{kWidth, kHeight}, {kWidth * 2, kHeight}, {kWidth * 2, kHeight * 2}};
    int expected = 0;
    for (const auto& size : cases) {
        context->Resize(size[0], size[1], false);
        EXPECT_EQ(frame->layouts, ++expected);
    }
    MainFrameHost::Leave(frame);
    EXPECT_EQ(context->GetMainFrame(), nullptr);
    context->Resize(kWidth, kHeight, false);
    EXPECT_EQ(frame->layouts, expected);
    delete frame;
}

TEST_F(RTContextFrameTest, EachWindowHasItsOwnMainFrame)
{
    auto* first = new CountingFrame;
    MainFrameHost::SetCurrent(first);

    RefPtr<RTContext> second = RefPtr<RTContext>::Adopt(new RTContext);
    second->MakeCurrent();
    EXPECT_EQ(MainFrameHost::Current(), nullptr);
    auto* other = new CountingFrame;
    MainFrameHost::SetCurrent(other);
    EXPECT_EQ(MainFrameHost::Current(), other);
    // Leaving is only for the registered frame.
    MainFrameHost::Leave(first);
    EXPECT_EQ(MainFrameHost::Current(), other);

    context->MakeCurrent();
    EXPECT_EQ(MainFrameHost::Current(), first);
    second->MakeCurrent();
    MainFrameHost::Leave(other);
    delete other;
    second->Shutdown();
    second.Reset();
    context->MakeCurrent();
    EXPECT_EQ(MainFrameHost::Current(), first);
    MainFrameHost::Leave(first);
    delete first;
}

TEST_F(RTContextFrameTest, TheWindowsDataServiceIsKnownWhileBothExist)
{
    auto center = std::make_unique<GameCenter>(nullptr);
    EXPECT_EQ(context->GetGameCenter(), center.get());
    center.reset();
    EXPECT_EQ(context->GetGameCenter(), nullptr);

    // A window that closes before its data service: the service's end
    // touches no closed window.
    RefPtr<RTContext> second = RefPtr<RTContext>::Adopt(new RTContext);
    second->MakeCurrent();
    auto copy = std::make_unique<GameCenter>(nullptr);
    EXPECT_EQ(second->GetGameCenter(), copy.get());
    EXPECT_EQ(context->GetGameCenter(), nullptr);
    second->Shutdown();
    second.Reset();
    copy.reset();
    context->MakeCurrent();
    EXPECT_EQ(context->GetGameCenter(), nullptr);
}

} // namespace
