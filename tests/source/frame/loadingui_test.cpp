// The busy indicator on its own layout (media/loadingui.xml), driven by
// event 27 as request senders post it.
#include "screensfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/display/changemark.h"
#include "Vexo/ui/yrtypename.h"
#include "source/frame/appevents.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/loadingui.h"
#include "source/frame/ui_fadectrl.h"

#include <cmath>

namespace {

// The fixture opens the real indicator on a screen manager and talks to it only through posted
// busy events, then reads its state back. Value 1 begins a request, 0 ends one and -1 drops all
// that are outstanding; a request of 0 names none.
class LoadingTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        loading = new LoadingUI;
        ASSERT_TRUE(loading->Open(false));
        loading->SetStyle(UI::kStyleTopmost, true);
    }

    // Posting only queues the event: nothing changes until the manager next updates, so each test
    // calls Run or Update before it looks at the result.
    void Busy(int value, intptr_t request) { manager->PostMessage(kMsgBusy, value, request, nullptr); }
    // The opacity has to be read besides IsVisible, because the screen already counts as visible
    // while a named request waits out its delay with the dots still at opacity 0.
    float Alpha() { return loading->GetProject().FindObject("BgPanel")->GetControl()->GetCanvas().GetOpacity(); }
    // Gives null as long as the indicator has no box of its own, which the time-out test uses to
    // tell that nothing has been asked yet.
    CMessageBoxUI* Box() { return dynamic_cast<CMessageBoxUI*>(loading->GetMessageBoxUI()); }

    LoadingUI* loading = nullptr;
    // Stand-ins for request objects: only their addresses are used.
    int a = 0, b = 0, c = 0;
    // Addresses of three separate members differ from each other and from 0, so none can be taken
    // for a begin without a request.
    intptr_t A = reinterpret_cast<intptr_t>(&a);
    intptr_t B = reinterpret_cast<intptr_t>(&b);
    intptr_t C = reinterpret_cast<intptr_t>(&c);
};

TEST_F(LoadingTest, ShownUntilTheLastRequestEnds)
{
    EXPECT_FALSE(loading->IsVisible());
    Busy(1, A);
    Busy(1, B);
    // Two begins and one end leave 2 - 1 = 1 request outstanding, so the indicator has to stay up.
    Busy(0, A);
    // 1.5 s goes past the one-second delay of a named request, so the dots must have begun to
    // show.
    Run(1.5f);
    EXPECT_TRUE(loading->IsVisible());
    EXPECT_EQ(loading->GetCount(), 1);
    EXPECT_GT(Alpha(), 0.0f);
    // An end no begin named changes nothing.
    Busy(0, C);
    Run(0.5f);
    EXPECT_TRUE(loading->IsVisible());
    EXPECT_EQ(loading->GetCount(), 1);
    Busy(0, B);
    // A step of zero length delivers the posted end without moving the fade on, so the fade-out
    // can be caught while it is still running.
    manager->Update(0.0f);
    EXPECT_EQ(loading->GetCount(), 0);
    EXPECT_EQ(loading->GetFadeCtrl()->GetRunningSpeed(), 4.0f);
    Run(0.3f);
    EXPECT_FALSE(loading->IsVisible());
    EXPECT_EQ(loading->PendingRequests(), 0u);
}

TEST_F(LoadingTest, QuickRequestNeverShows)
{
    Busy(1, A);
    // 50 frames of 1/60 s make about 0.83 s, less than the one-second delay, so the opacity must
    // be exactly 0 in every one of them.
    for (int i = 0; i < 50; ++i) {
        manager->Update(1.0f / 60.0f);
        EXPECT_EQ(Alpha(), 0.0f) << "frame " << i;
    }
    Busy(0, A);
    // 30 more frames bring the total to 80/60, about 1.33 s. A delayed start that outlived its
    // request would come due within this loop and show up as a rising opacity.
    for (int i = 0; i < 30; ++i) {
        manager->Update(1.0f / 60.0f);
        EXPECT_TRUE(!loading->IsVisible() || Alpha() == 0.0f) << "frame " << i;
    }
    EXPECT_FALSE(loading->IsVisible());
}

TEST_F(LoadingTest, BeginWithoutARequestFadesInAtOnce)
{
    Busy(1, 0);
    // A quarter of a second is far below the delay of a named request, so an opacity above 0.1
    // proves that no delay was applied.
    Run(0.25f);
    EXPECT_TRUE(loading->IsVisible());
    EXPECT_GT(Alpha(), 0.1f);
    Busy(0, 0);
    Run(0.5f);
    EXPECT_FALSE(loading->IsVisible());
    // A stray end with nothing outstanding stays harmless.
    Busy(0, 0);
    Busy(0, A);
    Run(0.5f);
    EXPECT_FALSE(loading->IsVisible());
    // Neither stray end, unnamed or named, may take the count below 0, or the next begin would
    // bring it only back to 0.
    EXPECT_EQ(loading->GetCount(), 0);
}

// The dots fade in from nothing, which changes no picture: a window at
// rest, which builds no frame until a change is marked, is woken when they
// begin to show (at once without a request, a second after a named one's
// begin), and not before.
TEST_F(LoadingTest, AWindowAtRestIsWokenWhenTheDotsBeginToShow)
{
    struct Case {
        const char* name;
        intptr_t request;
        uint32_t showsMs;
    };
    // For the named request the wake must not be due after 900 ms and must be due after 1100 ms;
    // without a request only the later bound, 100 ms, is checked.
    const Case cases[] = {{"without a request", 0, 0}, {"a named request", A, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wake mark is not tied to this screen, so one left by the set-up or the case before
        // could satisfy the check below by itself.
        ChangeMark::ClearWake();
        Busy(1, c.request);
        manager->Update(0.0f);
        const uint32_t now = Clock::TickMs();
        // With a delay of 0 there is no earlier moment to test: now + 0 - 100 would lie before the
        // begin.
        if (c.showsMs > 0)
            EXPECT_FALSE(ChangeMark::WakeDue(now + c.showsMs - 100));
        EXPECT_TRUE(ChangeMark::WakeDue(now + c.showsMs + 100));
        // The reset leaves nothing outstanding, so the second case starts from a count of 0 like
        // the first.
        Busy(-1, 0);
        manager->Update(0.0f);
        ChangeMark::ClearWake();
    }
}

TEST_F(LoadingTest, ResetHidesAtOnce)
{
    Busy(1, A);
    Busy(1, B);
    Run(1.5f);
    Busy(-1, 0);
    // No time passes in this update, so the screen can only be hidden here if the reset skips the
    // fade-out.
    manager->Update(0.0f);
    EXPECT_FALSE(loading->IsVisible());
    EXPECT_EQ(loading->GetCount(), 0);
    EXPECT_EQ(loading->PendingRequests(), 0u);
}

TEST_F(LoadingTest, TimeOutAsksAfterThirtySeconds)
{
    Busy(1, A);
    Run(29.5f, 0.5f);
    EXPECT_EQ(Box(), nullptr);
    // A second begin does not restart the count.
    Busy(1, B);
    // Now 29.5 + 1.0 = 30.5 s have passed since the first begin but only 1.0 s since the second,
    // so the box can appear only if the time runs from the first.
    Run(1.0f, 0.5f);
    ASSERT_NE(Box(), nullptr);
    EXPECT_TRUE(Box()->IsVisible());
    EXPECT_EQ(Box()->GetRequest().tag, "MsgTimeOut");
    EXPECT_EQ(Box()->GetRequest().text, StringPreset::GetString(1029));
    EXPECT_FALSE(Box()->GetRequest().text.empty());
    EXPECT_EQ(Box()->GetRequest().mode, MessageBoxRequest::kOkCancel);
    EXPECT_EQ(loading->GetRemaining(), 0.0f);
    // Either answer gives up waiting.
    EXPECT_TRUE(manager->SendEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr)));
    Run(0.3f);
    EXPECT_FALSE(Box()->IsVisible());
    EXPECT_FALSE(loading->IsVisible());
    // Two begins were never ended; giving up drops both at once.
    EXPECT_EQ(loading->GetCount(), 0);
}

TEST_F(LoadingTest, DotsCircleTheBackgroundPanel)
{
    Busy(1, 0);
    Run(0.5f);
    Control* bg = loading->GetProject().FindObject("BgPanel")->GetControl();
    Control* dot1 = loading->GetProject().FindObject("DotPanel")->GetControl();
    Control* dot2 = loading->GetProject().FindObject("DotPanel2")->GetControl();
    // The dot's own control stays hidden even while the indicator shows; the test goes by its
    // position after a draw.
    EXPECT_FALSE(dot1->Visible);
    manager->Draw();
    const int cx = bg->Left + bg->Width / 2;
    const int cy = bg->Top + bg->Height / 2;
    // The dots' path has half the panel's width as its radius. Positions are whole pixels, so the
    // checks allow for rounding.
    const int r = bg->Width / 2;
    auto distance = [cx, cy](const Control* d) {
        const double dx = d->Left - cx;
        const double dy = d->Top - cy;
        return std::sqrt(dx * dx + dy * dy);
    };
    EXPECT_NEAR(distance(dot1), r, 1.5);
    EXPECT_NEAR(distance(dot2), r, 1.5);
    // Opposite each other.
    EXPECT_NEAR(dot1->Left - cx, -(dot2->Left - cx), 2);
    // 6.2832 lies just above two pi, so the angle has to be wrapped after a full turn and may not
    // grow without end.
    EXPECT_LT(loading->GetAngle(0), 6.2832f);
}

TEST_F(LoadingTest, LayoutHasEveryWidgetItBinds)
{
    const struct {
        const char* name;
        int type;
    } bound[] = {{"BasePanel", YRTypeName::kBitPanel},
                 {"BgPanel", YRTypeName::kBitPanel},
                 {"DotPanel", YRTypeName::kBitPanel},
                 {"DotPanel2", YRTypeName::kBitPanel},
                 {"MsgLabel", YRTypeName::kLabel}};
    for (const auto& b : bound) {
        const YRObject* object = loading->GetProject().FindObject(b.name);
        ASSERT_NE(object, nullptr) << b.name;
        EXPECT_EQ(object->GetType(), b.type) << b.name;
        EXPECT_NE(object->GetControl(), nullptr) << b.name;
    }
    // Designed at 1920 x 1024: the dots' panel sits in the middle.
    EXPECT_EQ(loading->GetDesignSize().x, 1920);
    EXPECT_EQ(loading->GetDesignSize().y, 1024);
    // At the design size the layout is not scaled, so the centre is plainly 1920 / 2 = 960 and
    // 1024 / 2 = 512.
    manager->SetScreenSize(1920, 1024);
    const Control* bg = loading->GetProject().FindObject("BgPanel")->GetControl();
    EXPECT_EQ(bg->Left + bg->Width / 2, 960);
    EXPECT_EQ(bg->Top + bg->Height / 2, 512);
    // The full-window panel lets the pointer through to the screens below.
    EXPECT_FALSE(loading->GetProject().FindObject("BasePanel")->GetControl()->Pickable);
}

TEST_F(LoadingTest, LayoutWithoutItsPanels)
{
    loading->Close();
    // The fixture's indicator is closed and an update run before the bare one opens, so that the
    // busy events below are meant for the bare one.
    manager->Update(0.0f);
    struct BareLoading : LoadingUI {
        explicit BareLoading(std::string path) : path_(std::move(path)) {}
        std::string GetLayoutFile() const override { return path_; }
        std::string path_;
    };
    // The only object is called Other, so every lookup of a bound panel or label comes back empty;
    // showing, drawing and hiding must all work without them.
    auto* bare = new BareLoading(Layout("bare.xml", {LayoutObject("Other", 0, 0, 10, 10)}));
    ASSERT_TRUE(bare->Open(false));
    manager->PostMessage(kMsgBusy, 1, 0, nullptr);
    Run(0.5f);
    manager->Draw();
    EXPECT_TRUE(bare->IsVisible());
    manager->PostMessage(kMsgBusy, 0, 0, nullptr);
    Run(0.5f);
    EXPECT_FALSE(bare->IsVisible());
}

} // namespace
