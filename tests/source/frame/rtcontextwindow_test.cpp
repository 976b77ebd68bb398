// The window context as the sink of a real window on a private Xvfb: frames
// reach the window, and synthetic X events reach the screens and widgets.
#include "contextwindow.h"

#include "Vexo/display/changemark.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/edit.h"
#include "platform/gameform.h"
#include "platform/x11connection.h"
#include "source/frame/rtcontext.h"
#include "support/recordingcontrol.h"
#include "support/screenfixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Drives a window context through a real X window and checks what arrives at either end: event
// texts on the screen side, pixels on the window side. OpenWindow has to run first, because the
// other helpers use the form it leaves behind. With a screen, it hooks onEvent so that events are
// appended to seen as text, and Collect returns and clears that list once a marker move has come
// through. Tests without a screen tick the form and read colours back with WindowPixel.
class RTContextWindowTest : public ContextWindowTest {
protected:
    void OpenWindow(bool withScreen = true)
    {
        OpenContextWindow();
        // A failed ASSERT inside OpenContextWindow returns only from that function, so the failure
        // is checked again here before the context is used.
        if (HasFatalFailure() || !withScreen)
            return;
        // No test deletes the screen; closing the window does, as the onDelete hook in the last
        // test shows.
        screen = new TestUI("Screen", log);
        ASSERT_TRUE(screen->Load(folder.Write("screen.xml", LayoutXml({LayoutObject("Base", 0, 0, 4, 4)}))));
        screen->SetVisible(true);
        screen->onEvent = [this](const UIEvent& event, bool*) {
            // The text is id:value:data, with the event's text added only when there is some: the
            // letter a gives "21:0:0:a", its key press "19:65:0".
            std::string text = std::to_string(event.id) + ":" + std::to_string(event.value) + ":" +
                               std::to_string(event.data);
            if (!event.text.empty())
                text += ":" + event.text;
            seen.push_back(text);
        };
    }

    // What the screens saw up to a marker pointer move sent after the events.
    Strings Collect()
    {
        // The marker goes out last, so once it is the newest text the events before it have been
        // handled. That is how an empty result can prove that nothing was sent on to the screens.
        SendMotion(form->Handle(), 999, 999);
        const std::string marker = "15:0:" + std::to_string(RTContext::PackPoint(999, 999));
        PumpUntil([&] { return !seen.empty() && seen.back() == marker; });
        Strings out;
        for (const std::string& e : seen) {
            // The list is cut at the first marker, so a test must not send a move to 999,999 of
            // its own.
            if (e == marker)
                break;
            out.push_back(e);
        }
        seen.clear();
        return out;
    }

    uint32_t WindowPixel(int x, int y)
    {
        // The point must lie inside the window, or the X server answers with a BadMatch error.
        XImage* image = XGetImage(driver, form->Handle(), x, y, 1, 1, AllPlanes, ZPixmap);
        // A failed read gives 0, which looks the same as a black pixel.
        if (!image)
            return 0;
        // Keeps the 24 colour bits and drops whatever the server leaves above them.
        uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return pixel;
    }

    TestUI* screen = nullptr;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    Strings seen;
};

TEST_F(RTContextWindowTest, FramesShowTheWindowColour)
{
    OpenWindow(false);
    GameForm::TickAll();
    GameForm::TickAll();
    XSync(driver, False);
    int width = 0, height = 0;
    ASSERT_TRUE(form->GetClientSize(width, height));
    // 24-bit TrueColor: red in the high byte.
    for (auto point : {std::make_pair(0, 0), std::make_pair(width / 2, height / 2),
                       std::make_pair(width - 1, height - 1)})
        EXPECT_EQ(WindowPixel(point.first, point.second), 0x1B1C26u) << point.first << "," << point.second;
    EXPECT_EQ(RTContext::Current(), context.Get());
    EXPECT_EQ(context->GetForm(), form.Get());
}

TEST_F(RTContextWindowTest, SyntheticXEventsReachTheScreensAsTheyExpect)
{
    OpenWindow();
    const unsigned long w = form->Handle();
    // X event times are in milliseconds. Cases lie at least 100000 apart, so a press in one is not
    // taken as the second click of another.
    unsigned long t = 100000;
    // Captures t by reference, so a key is stamped with the time at which its case runs, not the
    // time at which the table was built.
    auto key = [&](unsigned long keysym) {
        SendKey(w, true, keysym, 0, t);
        SendKey(w, false, keysym, 0, t + 10);
        t += 10000;
    };
    auto packed = [](int x, int y) { return std::to_string(RTContext::PackPoint(x, y)); };
    struct Case {
        const char* name;
        std::function<void()> send;
        Strings expected;
    } cases[] = {
        {"letter", [&] { key(XK_a); }, {"19:65:0", "21:0:0:a", "20:65:0"}},
        {"return: keys but no text", [&] { key(XK_Return); }, {"19:13:0", "20:13:0"}},
        {"backspace: keys but no text", [&] { key(XK_BackSpace); }, {"19:8:0", "20:8:0"}},
        {"escape: back, then its release", [&] { key(XK_Escape); }, {"1:0:0", "20:27:0"}},
        {"one wheel notch", [&] {
             // A notch arrives as a press and a release of button 4 or 5, yet only one event is
             // expected: the packed point as value and plus or minus 100 as data.
             SendButton(w, true, Button4, 10, 20, t);
             SendButton(w, false, Button4, 10, 20, t + 5);
         }, {"18:" + packed(10, 20) + ":100"}},
        {"one notch back", [&] {
             SendButton(w, true, Button5, 10, 20, t);
             SendButton(w, false, Button5, 10, 20, t + 5);
         }, {"18:" + packed(10, 20) + ":-100"}},
        {"double click", [&] {
             SendButton(w, true, Button1, 30, 30, t);
             SendButton(w, false, Button1, 30, 30, t + 20);
             // The second press, 130 ms after the first release and one pixel away, adds no second
             // 14; its release still reports a 16.
             SendButton(w, true, Button1, 31, 30, t + 150);
             SendButton(w, false, Button1, 31, 30, t + 170);
         }, {"14:0:" + packed(30, 30), "16:0:" + packed(30, 30), "16:0:" + packed(31, 30)}},
        {"right click", [&] {
             // The move and the click use different points on purpose: event 17 is expected at
             // 40,41, where the pointer last moved, and not at the button's own 50,51.
             SendMotion(w, 40, 41);
             SendButton(w, true, Button3, 50, 51, t);
             SendButton(w, false, Button3, 50, 51, t + 20);
         }, {"15:0:" + packed(40, 41), "17:0:" + packed(40, 41)}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        t += 100000;
        EXPECT_EQ(Collect(), c.expected);
    }
}

TEST_F(RTContextWindowTest, EscapeWithAFocusedEditDropsTheFocusFirst)
{
    OpenWindow();
    RefPtr<Edit> edit = RefPtr<Edit>::Adopt(new Edit);
    edit->Left = 10;
    edit->Top = 10;
    edit->Width = 100;
    edit->Height = 20;
    ControlManager& controls = context->GetUIManager()->GetControlManager();
    controls.AddControl(edit.Get());
    controls.SetFocus(edit.Get());
    GameForm::TickAll();  // delivers the posted focus events
    // Forgets what opening the window and moving the focus produced, so that the lists below hold
    // only the keys sent here.
    seen.clear();

    const unsigned long w = form->Handle();
    SendKey(w, true, XK_b, 0, 1000);
    SendKey(w, false, XK_b, 0, 1010);
    SendKey(w, true, XK_Return, 0, 1020);
    // Key events stay with the edit; its text still reaches the screens.
    EXPECT_EQ(Collect(), Strings{"21:0:0:b"});
    EXPECT_EQ(edit->GetText(), "b");

    // One Escape does one thing: the first takes the focus from the edit and reaches no screen,
    // and the second, with nothing focused, arrives as event 1.
    SendKey(w, true, XK_Escape, 0, 2000);
    EXPECT_EQ(Collect(), Strings{});
    EXPECT_EQ(controls.GetFocused(), nullptr);
    SendKey(w, true, XK_Escape, 0, 3000);
    EXPECT_EQ(Collect(), Strings{"1:0:0"});
    controls.RemoveControl(edit.Get());
}

TEST_F(RTContextWindowTest, ResizingTheWindowRescalesTheContext)
{
    OpenWindow();
    SendConfigure(form->Handle(), 960, 540);
    // 960 is half of 1920, and 0.5 is exact in a float, so waiting for equality can end.
    PumpUntil([&] { return context->GetScaleX() == 0.5f; });
    EXPECT_FLOAT_EQ(context->GetScaleX(), 0.5f);
    EXPECT_EQ(RTContext::DragThresholdX(), 5);
    int sw = 0, sh = 0;
    context->GetUIManager()->GetScreenSize(sw, sh);
    // The screen size follows the window's real pixels and is not scaled back to 1920 by 1080.
    EXPECT_EQ(sw, 960);
    EXPECT_EQ(sh, 540);
}

TEST_F(RTContextWindowTest, AChangeOnAWindowThatKeepsItsPixelsRedrawsItsBoxAndShowsTheWholePicture)
{
    OpenWindow(false);
    ControlManager& controls = context->GetUIManager()->GetControlManager();
    RefPtr<RecordingControl> changing = RecordingControl::Make("changing", nullptr, 10, 10, 40, 40);
    RefPtr<RecordingControl> far = RecordingControl::Make("far", nullptr, 300, 200, 40, 40);
    changing->SetFill(0xFF0000FFu);  // red
    far->SetFill(0xFF00FF00u);       // green
    controls.AddControl(changing.Get());
    controls.AddControl(far.Get());
    // Drawn, and at rest: the window's events handled, no picture in five frames.
    int still = 0;
    for (int i = 0; i < 2000 && still < 5; ++i) {
        const uint64_t before = context->GetPictureCount();
        PumpMessagesBriefly();
        GameForm::TickAll();
        // A new picture starts the count again, so five means five ticks in a row without drawing;
        // the limit of 2000 rounds keeps a restless window from hanging the test.
        still = context->GetPictureCount() == before ? still + 1 : 0;
    }
    ASSERT_GE(still, 5) << "the window never came to rest";
    // Mesa keeps the pixels of a window on Xvfb (a preserving swap or a
    // buffer age of 1); a surface that does not draws each frame whole.
    const bool keeps = form->KeepsPixels();
    const uint64_t pictures = context->GetPictureCount();
    // Fill colours carry red in the low byte while window pixels carry it in the high byte, so
    // 0xFFFF0000 here is read back as 0x0000FF below.
    changing->SetFill(0xFFFF0000u);  // blue
    ChangeMark::Set();
    for (int i = 0; i < 2000 && context->GetPictureCount() == pictures; ++i)
        GameForm::TickAll();
    ASSERT_GT(context->GetPictureCount(), pictures);
    int left = 0, top = 0, right = 0, bottom = 0;
    context->GetLastDrawnBox(left, top, right, bottom);
    int width = 0, height = 0;
    ASSERT_TRUE(form->GetClientSize(width, height));
    if (keeps) {
        // The changed control ends at 50, so 64 leaves some margin for the box and still shuts out
        // the other control, which starts at 300,200.
        EXPECT_LE(right, 64);
        EXPECT_LE(bottom, 64);
    } else {
        EXPECT_EQ(right, width);
        EXPECT_EQ(bottom, height);
    }
    XSync(driver, False);
    EXPECT_EQ(WindowPixel(30, 30), 0x0000FFu);
    // The green control lies outside the redrawn box when pixels are kept, so its colour here
    // shows that the earlier picture survived.
    EXPECT_EQ(WindowPixel(320, 220), 0x00FF00u);
    for (auto point : {std::make_pair(5, 5), std::make_pair(100, 100), std::make_pair(width - 1, height - 1)})
        EXPECT_EQ(WindowPixel(point.first, point.second), 0x1B1C26u) << point.first << "," << point.second;
    RecordProperty("keeps_pixels", keeps ? "yes" : "no");
    std::printf("the window keeps its pixels: %s\n", keeps ? "yes" : "no");
    controls.RemoveControl(changing.Get());
    controls.RemoveControl(far.Get());
}

TEST_F(RTContextWindowTest, ClosingTheWindowEndsTheContextsScreens)
{
    OpenWindow();
    bool deleted = false;
    screen->onDelete = [&deleted] { deleted = true; };
    SendClose(form->Handle());
    EXPECT_TRUE(DeliverUntilQuit());
    EXPECT_TRUE(deleted);
    EXPECT_EQ(RTContext::Current(), nullptr);
    // The fixture's reference keeps the context object alive, so it can still be asked, but its
    // manager and display are gone.
    EXPECT_EQ(context->GetUIManager(), nullptr);
    EXPECT_EQ(context->GetDisplay(), nullptr);
    EXPECT_EQ(UIManager::GetCurrent(), nullptr);
    // Ticks after the close draw nothing and touch nothing.
    GameForm::TickAll();
    form.Reset();
    // With the form gone, the fixture's reference is the only one left.
    EXPECT_EQ(context->RefCount(), 1);
}

}  // namespace
