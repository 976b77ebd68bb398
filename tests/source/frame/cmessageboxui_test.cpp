// The program's message box on its own layout (media/messageboxui.xml):
// queueing, answers by button, by Escape and by Enter, text sizing and scrolling,
// rescaling, escaping of outside texts, and layouts with parts missing.
#include "screensfixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/ui/keycodes.h"
#include "source/frame/appevents.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/ui_fadectrl.h"

#include <climits>

namespace {

// Opens a host screen and drives its message box through the manager, by input and events. The
// host notes each answer as "tag:result", which is how the tests see what a box returned.
class CMessageBoxTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        host = Open({LayoutObject("BasePanel", 0, 0, 1920, 1024, 3)});
    }

    // The cast gives null for a box of another type; the tests count on the host having this one.
    CMessageBoxUI* Box() { return dynamic_cast<CMessageBoxUI*>(host->GetMessageBoxUI()); }
    Control* Part(const char* name) { return Box()->GetPanel(name); }
    void Click(const char* name)
    {
        Control* c = Part(name);
        // Press and release both land on the middle of the part, so a part 170 wide at left 800 is
        // clicked at x 885. The part must already be laid out and visible.
        const Point p(c->Left + c->Width / 2, c->Top + c->Height / 2);
        manager->OnInput(UIManager::kLeftDown, &p, nullptr);
        manager->OnInput(UIManager::kLeftUp, &p, nullptr);
    }

    TestScreen* host = nullptr;
};

TEST_F(CMessageBoxTest, IdenticalBoxesQueueOnce)
{
    EXPECT_TRUE(host->ShowMessageBox("Saved", "save", 0, 0, true));
    EXPECT_FALSE(host->ShowMessageBox("Saved", "save", 0, 0, true)) << "the one showing";
    EXPECT_TRUE(host->ShowMessageBox("Other", "save", 0, 0, true));
    EXPECT_FALSE(host->ShowMessageBox("Other", "save", 0, 0, true)) << "the one queued";
    // Two boxes were accepted but one is counted: the box on screen is not part of the queue.
    EXPECT_EQ(host->GetMessageBoxQueue().size(), 1u);
    Click("OkButton");
    // The answer arrives and the next box comes up only once the fade-out has ended, so time has
    // to pass after the click.
    Run(0.3f);
    EXPECT_EQ(host->answers, (std::vector<std::string>{"save:1"}));
    EXPECT_TRUE(Box()->IsVisible()) << "the queued box follows";
    EXPECT_EQ(Box()->GetRequest().text, "Other");
}

TEST_F(CMessageBoxTest, EscapeAnswersByMode)
{
    // With a single button Escape counts as OK, there being nothing to decline; the other modes
    // give their declining answer.
    const struct {
        int mode;
        int answer;
        std::vector<const char*> shown;
    } cases[] = {
        {MessageBoxRequest::kOk, UI::kResultOk, {"OkButton"}},
        {MessageBoxRequest::kOkCancel, UI::kResultCancel, {"OkButton", "CancelButton"}},
        {MessageBoxRequest::kYesNo, UI::kResultNo, {"YesButton", "NoButton"}},
    };
    for (const auto& c : cases) {
        // The same host serves every round, so the answer of the round before must go.
        host->answers.clear();
        ASSERT_TRUE(host->ShowMessageBox("Go on?", "ask", c.mode, 0, true));
        for (const char* button : {"OkButton", "CancelButton", "YesButton", "NoButton"}) {
            // Searching for a std::string compares the characters; two const char pointers would
            // be compared by address.
            const bool shown = std::find(c.shown.begin(), c.shown.end(), std::string(button)) != c.shown.end();
            EXPECT_EQ(Part(button)->Visible, shown) << button << " in mode " << c.mode;
        }
        // The fade's speed tells its direction: 8 while the box comes up, 5 once it has been
        // answered and goes out.
        EXPECT_EQ(Box()->GetFadeCtrl()->GetRunningSpeed(), 8.0f);
        EXPECT_TRUE(manager->SendEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr)));
        EXPECT_EQ(Box()->GetFadeCtrl()->GetRunningSpeed(), 5.0f);
        EXPECT_TRUE(Box()->IsVisible()) << "until the fade-out ends";
        EXPECT_TRUE(host->answers.empty());
        Run(0.25f);
        EXPECT_FALSE(Box()->IsVisible());
        EXPECT_EQ(host->answers, (std::vector<std::string>{"ask:" + std::to_string(c.answer)})) << c.mode;
    }
}

// Enter answers as the first button does, but not in the frame the box came
// up in: the Enter that raised the box (typed into a dialog under it) must
// not answer it unseen. It is the box's in either case.
TEST_F(CMessageBoxTest, EnterAnswersTheFirstButtonOnceTheBoxIsOnScreen)
{
    // OK and Yes are the first buttons, so no mode gives a declining answer to Enter.
    const struct {
        int mode;
        int answer;
    } cases[] = {
        {MessageBoxRequest::kOk, UI::kResultOk},
        {MessageBoxRequest::kOkCancel, UI::kResultOk},
        {MessageBoxRequest::kYesNo, UI::kResultYes},
    };
    const UIEvent enter(RTContext::kEventKeyDown, kKeyReturn, 0, nullptr);
    for (const auto& c : cases) {
        host->answers.clear();
        ASSERT_TRUE(host->ShowMessageBox("Go on?", "ask", c.mode, 0, true));
        // Taken by the box but not acted on: the speed checked next is still that of coming up.
        EXPECT_TRUE(manager->SendEvent(enter));
        EXPECT_EQ(Box()->GetFadeCtrl()->GetRunningSpeed(), 8.0f) << "answered in its first frame, mode " << c.mode;
        // Lets the box get past its first frame, after which the very same event answers it.
        Run(0.05f);
        EXPECT_TRUE(manager->SendEvent(enter));
        EXPECT_EQ(Box()->GetFadeCtrl()->GetRunningSpeed(), 5.0f);
        Run(0.25f);
        EXPECT_FALSE(Box()->IsVisible());
        EXPECT_EQ(host->answers, (std::vector<std::string>{"ask:" + std::to_string(c.answer)})) << c.mode;
    }
    EXPECT_FALSE(manager->SendEvent(enter)) << "a hidden box takes no Enter";
}

TEST_F(CMessageBoxTest, ShortTextAreaIsAQuarterOfTheBoxWidthAndCentred)
{
    manager->SetScreenSize(1920, 1024);
    ASSERT_TRUE(host->ShowMessageBox("OK", "note", MessageBoxRequest::kOk, 0, true));
    Control* top = Part("TopPanel");
    Control* bottom = Part("BottomPanel");
    Control* viewer = Part("HTMLViewer");
    Control* separator = Part("SeperatorPanel2");
    Control* ok = Part("OkButton");
    // A title strip 600 wide gives a text area of 150, so the bottom strip starts 150 + 80 = 230
    // below the top of the title strip. A viewer 30 high would stand (150 - 30) / 2 = 60 further
    // down than the offset of 80.
    const int area = top->Width / 4;
    EXPECT_EQ(top->Width, 600);
    EXPECT_LT(viewer->Height, area);
    const int offset = 80;  // the viewer's distance below the title strip, as designed
    EXPECT_EQ(bottom->Top - top->Top, area + offset);
    EXPECT_EQ(viewer->Top, top->Top + offset + (area - viewer->Height) / 2);
    EXPECT_FALSE(separator->Visible);
    // With one button there is nothing to separate: the hidden separator only marks the middle,
    // and the button is centred on its left edge.
    EXPECT_EQ(ok->Left, separator->Left - ok->Width / 2);
    // The box is centred in the window.
    EXPECT_EQ(Box()->GetPosition().x, (1920 - top->Width) / 2);
    EXPECT_EQ(Box()->GetPosition().y, (1024 - Box()->GetClientSize().y) / 2);
    // The base panel does not move with the box, which starts at x (1920 - 600) / 2 = 660; it
    // stays at the window's corner and takes the window's width.
    EXPECT_EQ(Part("BasePanel")->Left, 0);
    EXPECT_EQ(Part("BasePanel")->Top, 0);
}

TEST_F(CMessageBoxTest, LongTextIsCappedAndWheelScrolled)
{
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i) + "<br>";
    ASSERT_TRUE(host->ShowMessageBox(text, "long", MessageBoxRequest::kOk, 0, true));
    Control* viewerControl = Part("HTMLViewer");
    auto* viewer = dynamic_cast<HTMLViewer*>(viewerControl);
    ASSERT_NE(viewer, nullptr);
    // What the window leaves between the title strip and the bottom strip is the most the viewer
    // may take; the rest of the text is reached by scrolling.
    const int room = Part("BasePanel")->Height - Part("TopPanel")->Height - Part("BottomPanel")->Height;
    if (viewer->GetContentHeight() <= room)
        GTEST_SKIP() << "no text measurement in this build";
    // Exactly the room, not merely at most: a long text uses all the height there is.
    EXPECT_EQ(viewer->Height, room);
    HTMLViewerVScrollBar* bar = viewer->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    const int before = bar->Position;
    const Point p(viewer->Left + 10, viewer->Top + 10);
    // A negative delta moves the text on, so the position grows.
    EXPECT_TRUE(manager->SendEvent(UIEvent(RTContext::kEventWheel, RTContext::PackPoint(p.x, p.y), -100, nullptr)));
    EXPECT_GT(bar->Position, before);
    // Widened before the multiplication, since the product is far outside int. The bar must stop
    // at its end, not wrap round or be cut to a small step.
    const intptr_t huge = -static_cast<intptr_t>(INT_MAX) * 100;
    EXPECT_TRUE(manager->SendEvent(UIEvent(RTContext::kEventWheel, RTContext::PackPoint(p.x, p.y), huge, nullptr)));
    EXPECT_EQ(bar->Position, bar->Max);
    // Outside the text the wheel is swallowed and moves nothing.
    EXPECT_TRUE(manager->SendEvent(UIEvent(RTContext::kEventWheel, RTContext::PackPoint(2, 2), 100, nullptr)));
    // The delta was positive, the one direction in which a bar at its end can still move, so a
    // wheel passed on to the text would show here.
    EXPECT_EQ(bar->Position, bar->Max);
}

TEST_F(CMessageBoxTest, ResizeWhileShowingRescalesFromTheDesign)
{
    ASSERT_TRUE(host->ShowMessageBox("Hello", "hi", MessageBoxRequest::kOkCancel, 0, true));
    struct Geometry {
        int left, top, width, height;
    };
    // Takes the objects in the project's order, so that entries with the same index in two
    // snapshots belong to the same control.
    auto snapshot = [this]() {
        std::vector<Geometry> out;
        YRProject& project = Box()->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            const Control* c = project.GetObject(i)->GetControl();
            out.push_back({c->Left, c->Top, c->Width, c->Height});
        }
        return out;
    };
    const std::vector<Geometry> before = snapshot();
    manager->SetScreenSize(3840, 2160);
    EXPECT_EQ(Part("TopPanel")->Width, 1200);
    // Width and height scale apart: 3840 / 1920 doubles 600 to 1200, while 60 * 2160 / 1024 =
    // 126.56 is rounded to 127.
    EXPECT_EQ(Part("TopPanel")->Height, static_cast<int>(60 * 2160.0 / 1024 + 0.5));
    EXPECT_EQ(Part("BasePanel")->Width, 3840);
    EXPECT_EQ(Box()->GetButtonSpacing(), 80);
    EXPECT_TRUE(Part("CancelButton")->Visible);
    // This has to be the size at which the first snapshot was taken. Geometry worked out from the
    // design each time comes back exactly; scaling the current values would pile up rounding
    // errors.
    manager->SetScreenSize(1920, 1080);
    const std::vector<Geometry> after = snapshot();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].left, after[i].left) << i;
        EXPECT_EQ(before[i].top, after[i].top) << i;
        EXPECT_EQ(before[i].width, after[i].width) << i;
        EXPECT_EQ(before[i].height, after[i].height) << i;
    }
}

TEST_F(CMessageBoxTest, TextsFromElsewhereAreShownAsTheyStand)
{
    // Ampersands must be replaced before the other signs or in the same pass, or those brought in
    // by the escapes would be escaped again.
    EXPECT_EQ(CMessageBoxUI::EscapeMarkup("<b>a & \"b\"</b>"), "&lt;b&gt;a &amp; &quot;b&quot;&lt;/b&gt;");
    auto* box = new CMessageBoxUI;
    ASSERT_TRUE(box->Load(box->GetLayoutFile()));
    // Without a text the event is left unclaimed; the same event with one brings the box up.
    EXPECT_TRUE(manager->SendEvent(UIEvent(kEventShowText, 0, 0, nullptr)) == false);
    UIEvent event(kEventShowText, 0, 0, nullptr);
    event.text = "<img src=x>saved to /tmp/a&b";
    EXPECT_TRUE(manager->SendEvent(event));
    EXPECT_TRUE(box->IsVisible());
    // The request already holds the escaped text, so whoever reads it back must not escape it
    // again. The empty tag marks a box that no screen asked for by name.
    EXPECT_EQ(box->GetRequest().text, "&lt;img src=x&gt;saved to /tmp/a&amp;b");
    EXPECT_EQ(box->GetRequest().tag, "");
    const auto* viewer = box->GetTextViewer();
    ASSERT_NE(viewer, nullptr);
    // The text is the middle one of three lines, so the index below depends on this count.
    ASSERT_EQ(viewer->Document.Count(), 3);
    EXPECT_EQ(viewer->Document[1], "&lt;img src=x&gt;saved to /tmp/a&amp;b");
}

TEST_F(CMessageBoxTest, LayoutWithPartsMissing)
{
    // Title, strips, viewer, separator and the other buttons are all absent, so each step below
    // runs code that would normally place or use them.
    const std::string path = Layout("bare.xml", {LayoutObject("OkButton", 800, 600, 170, 50, 0)});
    auto* box = new CMessageBoxUI;
    ASSERT_TRUE(box->Load(path));
    MessageBoxRequest request;
    request.text = "Only a button";
    // Set by hand before showing, since this box is not raised through a screen's ShowMessageBox.
    box->SetRequest(request);
    box->ShowModal(false);
    EXPECT_TRUE(box->IsVisible());
    manager->SetScreenSize(1280, 720);
    // The wheel is swallowed even with no text to scroll.
    EXPECT_TRUE(manager->SendEvent(UIEvent(RTContext::kEventWheel, RTContext::PackPoint(5, 5), -100, nullptr)));
    EXPECT_TRUE(manager->SendEvent(UIEvent(RTContext::kEventBack, 0, 0, nullptr)));
    Run(0.3f);
    EXPECT_FALSE(box->IsVisible());
    // The mode was left at its default, in which Escape gives OK. The result is read from the box
    // itself.
    EXPECT_EQ(box->GetResult(), UI::kResultOk);
}

} // namespace
