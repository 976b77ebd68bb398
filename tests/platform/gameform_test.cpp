/*
 * Exercises real windows on an X display by sending synthetic X events or ticking the forms, then
 * checking what arrives at a recording sink. The fixture opens the main window, lets it settle and
 * drops the events of opening, so a case sees the effects of what it sends. Events travel through
 * the X server and back into the form, so tests wait with a marker or a predicate before they
 * compare. Drawing checks run inside a hook that the sink calls during a frame. The size tests
 * read and write a settings file in a temporary folder, and the last test runs with no display at
 * all.
 */
#include "platform/xsession.h"

#include "platform/gameform.h"
#include "platform/windoweventsink.h"
#include "platform/x11connection.h"

#include <GLES/gl.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// Counts the callbacks and keeps the events, so a test can compare them after pumping. The
// counters run on for the life of the object, which is why several tests take a value before
// acting and check the difference.
class RecordingSink : public WindowEventSink {
public:
    void OnMakeCurrent(GameForm&) override { ++makeCurrent; }
    void OnWindowEvent(GameForm&, const WindowEvent& event) override { events.push_back(event); }
    void OnFrame(GameForm& form) override
    {
        // Counted before the hook is looked at, so frames can be asserted on without drawing
        // anything.
        ++frames;
        if (draw)
            draw(form);
    }
    // The form swaps buffers after a frame when this is true and keeps the last picture when it is
    // false; Frame() hands the same answer back to its caller.
    bool FrameDrawn() override { return drawn; }
    void OnPictureLost(GameForm&) override { ++lost; }
    void OnClosing(GameForm&) override { ++closings; }

    std::vector<WindowEvent> events;
    bool drawn = true;  // what FrameDrawn answers
    int lost = 0;
    int makeCurrent = 0;
    int frames = 0;
    int closings = 0;
    // Runs within OnFrame, where GL calls reach the form's own context. The hooks capture test
    // locals by reference, so one must not run after those locals are gone.
    std::function<void(GameForm&)> draw;
};

// Turns an event into the short text that the expected lists are written in. Just the fields that
// matter for the type are included: a wheel event of 120 at 10,20 becomes "Wheel 120 10,20", while
// a key event shows its code and no position.
std::string Describe(const WindowEvent& e)
{
    // Indexed by the event's button, so the order matters: right is 1 here, though X calls it
    // Button3. The index has to stay within 0 to 2.
    static const char* kButtons[] = {"L", "R", "M"};
    // Starts with a space, so callers can append it straight after the label.
    auto at = [&] { return " " + std::to_string(e.x) + "," + std::to_string(e.y); };
    switch (e.type) {
    case WindowEvent::Type::KeyDown: return "KeyDown " + std::to_string(e.key);
    case WindowEvent::Type::KeyUp: return "KeyUp " + std::to_string(e.key);
    case WindowEvent::Type::Char: return std::string("Char ") + e.text;
    case WindowEvent::Type::MouseDown: return std::string("Down ") + kButtons[e.button] + at();
    case WindowEvent::Type::MouseUp: return std::string("Up ") + kButtons[e.button] + at();
    case WindowEvent::Type::DoubleClick: return std::string("Double ") + kButtons[e.button] + at();
    case WindowEvent::Type::MouseMove: return "Move" + at();
    case WindowEvent::Type::Wheel: return "Wheel " + std::to_string(e.wheelDelta) + at();
    case WindowEvent::Type::Size: {
        const char* kind = e.sizeKind == WindowEvent::SizeKind::Maximized   ? "max"
                           : e.sizeKind == WindowEvent::SizeKind::Minimized ? "min"
                                                                             : "restored";
        return "Size " + std::to_string(e.width) + "x" + std::to_string(e.height) + " " + kind;
    }
    case WindowEvent::Type::Activate: return e.active ? "Activate on" : "Activate off";
    case WindowEvent::Type::Close: return "Close";
    }
    // With no default label above, a compiler can warn about an enumerator that has no case. At
    // run time such a type yields "?", which matches no expected string.
    return "?";
}

// Two sinks keep the reports of two windows apart: tests give the main window the first and a
// second window the other.
class GameFormTest : public XSession {
protected:
    RefPtr<GameForm> OpenMain()
    {
        // Adopt takes over the reference that the new object starts with, so the returned pointer
        // is its owner.
        RefPtr<GameForm> form = RefPtr<GameForm>::Adopt(new GameForm(true, &sink));
        form->Show(true);
        Settle();
        // Showing the window produces events of its own. They are dropped here so that a later
        // comparison starts from an empty list; the counters are left as they are.
        sink.events.clear();
        return form;
    }

    // Everything the form reported up to a marker motion sent after the events.
    std::vector<std::string> Collect(unsigned long window)
    {
        // The X server handles one client's requests in order, so when this motion arrives
        // everything sent before it on the same connection has arrived too. x = 999 is reserved
        // for the marker: a test that used it for a real motion would cut its own result short.
        SendMotion(window, 999, 999);
        std::vector<std::string> seen;
        PumpUntil([&] {
            return !sink.events.empty() && sink.events.back().type == WindowEvent::Type::MouseMove &&
                   sink.events.back().x == 999;
        });
        // Stops at the marker, so the marker is not part of the result. Had the wait ended without
        // one, the whole list would be returned and the comparison would show what did arrive.
        for (const WindowEvent& e : sink.events) {
            if (e.type == WindowEvent::Type::MouseMove && e.x == 999)
                break;
            seen.push_back(Describe(e));
        }
        // Removes the marker as well; otherwise the next call would find it at once and return
        // before its own events came in.
        sink.events.clear();
        return seen;
    }

    // Members, so they outlive the windows that TearDown closes.
    RecordingSink sink;
    RecordingSink otherSink;
};

using Strings = std::vector<std::string>;

TEST_F(GameFormTest, OpensAWindowOfClassMorvanteskaWithEgl)
{
    RefPtr<GameForm> form = OpenMain();
    ASSERT_NE(form->Handle(), 0u);
    XClassHint hint{};
    // Xlib allocates both strings of the hint, and each has to be released with XFree.
    ASSERT_TRUE(XGetClassHint(driver, form->Handle(), &hint));
    EXPECT_STREQ(hint.res_class, "Morvanteska");
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(X11Connection::FindWindowByClass(driver, "Morvanteska"), form->Handle());
    EXPECT_TRUE(form->HasEgl()) << form->EglError();
    EXPECT_TRUE(form->IsVisible());
    EXPECT_EQ(form->GetText(), "Morvanteska");
    form->SetText("行情 Morvanteska");
    EXPECT_EQ(form->GetText(), "行情 Morvanteska");
    EXPECT_EQ(GameForm::FindByTitle("行情 Morvanteska"), form.Get());
    // A title that no form carries gives null rather than the main form.
    EXPECT_EQ(GameForm::FindByTitle("other"), nullptr);
    EXPECT_EQ(WinForm::MainForm(), form.Get());
    EXPECT_EQ(WinForm::MainWindowHandle(), form->Handle());
}

TEST_F(GameFormTest, FramesDrawThroughTheSinkIntoTheWindowSurface)
{
    RefPtr<GameForm> form = OpenMain();
    ASSERT_TRUE(form->HasEgl()) << form->EglError();
    unsigned char pixel[4] = {};
    sink.draw = [&](GameForm&) {
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Read inside the hook, because the content of the back buffer is undefined once the
        // buffers have been swapped.
        glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    };
    // Opening the window may already have made the context current, so the test looks for a rise
    // and not for a fixed count.
    int before = sink.makeCurrent;
    GameForm::TickAll();
    EXPECT_EQ(sink.frames, 1);
    EXPECT_GT(sink.makeCurrent, before);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
}

TEST_F(GameFormTest, TheFirstFrameCoversTheWholeWindowAtItsFirstSize)
{
    // Main windows come up at their stored or default size, other windows
    // at the window's first size; the first frame of each fills all of it.
    for (bool main : {true, false}) {
        SCOPED_TRACE(main ? "main window" : "second window");
        RecordingSink& target = main ? sink : otherSink;
        RefPtr<GameForm> form = RefPtr<GameForm>::Adopt(new GameForm(main, &target));
        ASSERT_TRUE(form->HasEgl()) << form->EglError();
        int width = 0, height = 0;
        ASSERT_TRUE(form->GetClientSize(width, height));
        // glReadPixels counts from the bottom left. For a client size of 1137 x 640 the points are
        // 1,1, then 1135,638 and 568,320, so a viewport or surface smaller than the window would
        // miss at least the top right one.
        const struct {
            const char* name;
            int x, y;
        } corners[] = {{"bottom left", 1, 1}, {"top right", width - 2, height - 2}, {"middle", width / 2, height / 2}};
        // Filled with zeros, so a pixel that was not read cannot pass for the expected opaque
        // green.
        std::vector<std::vector<unsigned char>> read(3, std::vector<unsigned char>(4, 0));
        target.draw = [&](GameForm&) {
            glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            for (size_t i = 0; i < 3; ++i)
                glReadPixels(corners[i].x, corners[i].y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read[i].data());
        };
        const int before = target.frames;
        // Called directly instead of through TickAll, so that this form's very first frame is the
        // one examined.
        form->Frame();
        ASSERT_EQ(target.frames, before + 1);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(read[i], (std::vector<unsigned char>{0, 255, 0, 255}))
                << corners[i].name << " of " << width << "x" << height;
        // The hook refers to locals of this loop pass and must be gone before they are.
        target.draw = nullptr;
        form->Close();
        // Closing the main window makes this call report a quit. The result is ignored, since the
        // loop still has the second window to try.
        WinForm::ProcessMessages();
    }
}

TEST_F(GameFormTest, OnlyFramesThatDrewAreShownAndAnExposeAsksForOne)
{
    RefPtr<GameForm> form = OpenMain();
    ASSERT_TRUE(form->HasEgl()) << form->EglError();
    // A frame whose sink drew nothing keeps the last picture: no swap.
    for (bool drawn : {true, false, true}) {
        // The middle pass answers false between two that answer true, so the test also shows that
        // swapping resumes afterwards.
        sink.drawn = drawn;
        const uint64_t before = form->SwapCount();
        for (int i = 0; i < 3; ++i)
            GameForm::TickAll();
        EXPECT_EQ(form->SwapCount() - before, drawn ? 3u : 0u) << "drawn " << drawn;
        // One more frame outside the counted ticks, to check that the return value agrees with
        // what the sink said.
        EXPECT_EQ(form->Frame(), drawn);
    }
    // Each pass runs three ticks and one direct Frame(), and there are three passes: 3 * 4 = 12.
    // The sink is therefore called even in the pass where nothing is swapped.
    EXPECT_EQ(sink.frames, 12);

    // The server lost the window's contents: the last expose of a run (count
    // 0) tells the sink, the ones before it do not.
    Collect(form->Handle());
    // Taken after the Collect above, so exposes still on their way from opening the window are not
    // counted as the test's own.
    const int before = sink.lost;
    for (int count : {1, 0}) {
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.display = driver;
        expose.xexpose.window = form->Handle();
        expose.xexpose.width = 10;
        expose.xexpose.height = 10;
        expose.xexpose.count = count;
        Send(form->Handle(), expose);
        // Called for its wait, not its result: once the marker is in, the expose sent before it
        // has been handled.
        Collect(form->Handle());
        EXPECT_EQ(sink.lost, before + (count == 0 ? 1 : 0)) << "count " << count;
    }
}

TEST_F(GameFormTest, WindowSurfacesHaveNoDepthBuffer)
{
    // The 3-D effects drawn over the 2-D screens clear and test depth; with
    // no depth buffer neither the screen's clears nor earlier effects can hide
    // a later one, in the main window or in any other.
    RefPtr<GameForm> main = OpenMain();
    RefPtr<GameForm> second = RefPtr<GameForm>::Adopt(new GameForm(false, &otherSink));
    ASSERT_TRUE(main->HasEgl()) << main->EglError();
    ASSERT_TRUE(second->HasEgl()) << second->EglError();
    // -1 is no possible answer, so a hook that did not run cannot be mistaken for a surface with
    // zero depth bits.
    GLint mainDepth = -1, secondDepth = -1, red = 0;
    sink.draw = [&](GameForm&) {
        glGetIntegerv(GL_DEPTH_BITS, &mainDepth);
        glGetIntegerv(GL_RED_BITS, &red);
    };
    otherSink.draw = [&](GameForm&) { glGetIntegerv(GL_DEPTH_BITS, &secondDepth); };
    // One tick runs a frame for both forms, each query answered by the context of the form being
    // drawn.
    GameForm::TickAll();
    EXPECT_EQ(mainDepth, 0);
    EXPECT_EQ(secondDepth, 0);
    // Shows that the query reached a live context with 8-bit colour, which gives the zeros for
    // depth their meaning.
    EXPECT_EQ(red, 8);
    otherSink.draw = nullptr;
    second->Close();
    WinForm::ProcessMessages();
}

TEST_F(GameFormTest, ClosingASecondWindowLeavesTheMainWindowDrawing)
{
    RefPtr<GameForm> main = OpenMain();
    RefPtr<GameForm> second = RefPtr<GameForm>::Adopt(new GameForm(false, &otherSink));
    ASSERT_TRUE(main->HasEgl() && second->HasEgl());
    EXPECT_FALSE(second->QuitOnClose());
    second->Close();
    EXPECT_EQ(otherSink.closings, 1);
    // False means that no quit is pending; the same call returns true after the main window has
    // closed.
    EXPECT_FALSE(WinForm::ProcessMessages()) << "closing a second window must not quit";
    EXPECT_EQ(WinForm::FormCount(), 1u);

    unsigned char pixel[4] = {};
    sink.draw = [&](GameForm&) {
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    };
    // The tick has to make the main window's context current again, whatever closing the other
    // window left behind. A red pixel and no GL error show that it did.
    GameForm::TickAll();
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GameFormTest, SecondWindowsShareTheMainWindowsTextures)
{
    // Textures the 3-D engine made once on the main context must be valid
    // names in every other window's context too.
    RefPtr<GameForm> main = OpenMain();
    RefPtr<GameForm> second = RefPtr<GameForm>::Adopt(new GameForm(false, &otherSink));
    ASSERT_TRUE(main->HasEgl() && second->HasEgl());
    GLuint name = 0;
    sink.draw = [&](GameForm&) {
        // The texture is made in the first frame; later frames leave it alone, so the name stays
        // the same for the second window.
        if (name)
            return;
        const unsigned char texel[4] = {255, 0, 0, 255};
        glGenTextures(1, &name);
        // The bind is needed: a name from glGenTextures does not count as a texture for
        // glIsTexture until it has been bound.
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    GLboolean seen = GL_FALSE;
    // Tells a hook that never had a name to look up from one that looked and found the texture
    // missing.
    bool looked = false;
    otherSink.draw = [&](GameForm&) {
        if (!name)
            return;
        seen = glIsTexture(name);
        looked = true;
    };
    // Two rounds, so the result does not depend on which form is ticked first: if the second
    // window goes first it finds no name yet and looks in the next round.
    GameForm::TickAll();
    GameForm::TickAll();
    ASSERT_TRUE(looked);
    EXPECT_TRUE(seen) << "the second window's context shares the main one's objects";
    // Deletion goes through the hook as well, because it needs the context to be current.
    sink.draw = [&](GameForm&) { glDeleteTextures(1, &name); };
    otherSink.draw = nullptr;
    GameForm::TickAll();
    second->Close();
    WinForm::ProcessMessages();
}

TEST_F(GameFormTest, SyntheticInputMapsToWindowEvents)
{
    RefPtr<GameForm> form = OpenMain();
    unsigned long w = form->Handle();
    // Event times in milliseconds, made up by the test. Since clicks are paired by these stamps
    // and not by the real clock, the slow cases need no sleeping.
    unsigned long t = 100000;
    auto key = [&](unsigned long keysym, unsigned int state = 0) {
        SendKey(w, true, keysym, state, t);
        SendKey(w, false, keysym, state, t + 10);
        t += 10000;
    };
    // The offset is added to the shared time without moving it on, so a case can place several
    // clicks relative to one start.
    auto click = [&](unsigned int button, int x, int y, unsigned long at) {
        SendButton(w, true, button, x, y, t + at);
        SendButton(w, false, button, x, y, t + at + 30);
    };
    // The expected key numbers are Windows virtual-key codes, so letters give the same code with
    // or without shift (65 for A) and the Char event alone carries the case. Keys that type
    // nothing, and letters held with control, give no Char event.
    struct Case {
        const char* name;
        std::function<void()> send;
        Strings expected;
    } cases[] = {
        {"letter", [&] { key(XK_a); }, {"KeyDown 65", "Char a", "KeyUp 65"}},
        {"shifted letter", [&] { key(XK_a, ShiftMask); }, {"KeyDown 65", "Char A", "KeyUp 65"}},
        {"digit", [&] { key(XK_7); }, {"KeyDown 55", "Char 7", "KeyUp 55"}},
        {"space", [&] { key(XK_space); }, {"KeyDown 32", "Char  ", "KeyUp 32"}},
        {"return: no text", [&] { key(XK_Return); }, {"KeyDown 13", "KeyUp 13"}},
        {"backspace: no text", [&] { key(XK_BackSpace); }, {"KeyDown 8", "KeyUp 8"}},
        {"tab: no text", [&] { key(XK_Tab); }, {"KeyDown 9", "KeyUp 9"}},
        {"escape: no text", [&] { key(XK_Escape); }, {"KeyDown 27", "KeyUp 27"}},
        {"delete: no text", [&] { key(XK_Delete); }, {"KeyDown 46", "KeyUp 46"}},
        {"control letter: no text", [&] { key(XK_a, ControlMask); }, {"KeyDown 65", "KeyUp 65"}},
        {"paging and arrows",
         [&] {
             // Presses without releases, hence no KeyUp in the list. The keysyms are ordered so
             // that the codes rise from 33 to 40, which makes a swapped pair easy to spot.
             for (KeySym k : {XK_Prior, XK_Next, XK_End, XK_Home, XK_Left, XK_Up, XK_Right, XK_Down})
                 SendKey(w, true, k, 0, t);
         },
         {"KeyDown 33", "KeyDown 34", "KeyDown 35", "KeyDown 36", "KeyDown 37", "KeyDown 38", "KeyDown 39",
          "KeyDown 40"}},
        {"function keys",
         [&] {
             for (KeySym k : {XK_F1, XK_F5, XK_F12})
                 SendKey(w, true, k, 0, t);
         },
         {"KeyDown 112", "KeyDown 116", "KeyDown 123"}},
        {"wheel up is one notch of 120",
         [&] {
             // X reports a wheel notch as a press and release of button 4 or 5. The press becomes
             // the wheel event and the release must yield nothing.
             SendButton(w, true, Button4, 10, 20, t);
             SendButton(w, false, Button4, 10, 20, t + 5);
         },
         {"Wheel 120 10,20"}},
        {"wheel down", [&] { click(Button5, 11, 21, 0); }, {"Wheel -120 11,21"}},
        {"double click",
         [&] {
             click(Button1, 10, 10, 0);
             // 200 ms later and 2 by 1 pixels away still counts as a double click, and the Double
             // event takes the place of the second Down.
             click(Button1, 12, 9, 200);
         },
         {"Down L 10,10", "Up L 10,10", "Double L 12,9", "Up L 12,9"}},
        {"two slow clicks",
         [&] {
             click(Button1, 10, 10, 5000);
             // 600 ms after the first press is too late, so both presses are plain Downs.
             click(Button1, 10, 10, 5600);
         },
         {"Down L 10,10", "Up L 10,10", "Down L 10,10", "Up L 10,10"}},
        {"two distant clicks",
         [&] {
             click(Button1, 10, 10, 9000);
             // Quick enough at 100 ms, but 5 pixels to the side is too far for a pair.
             click(Button1, 15, 10, 9100);
         },
         {"Down L 10,10", "Up L 10,10", "Down L 15,10", "Up L 15,10"}},
        {"right double click",
         [&] {
             click(Button3, 5, 5, 12000);
             click(Button3, 5, 5, 12100);
         },
         {"Down R 5,5", "Up R 5,5", "Double R 5,5", "Up R 5,5"}},
        {"pointer move", [&] { SendMotion(w, 30, 40); }, {"Move 30,40"}},
        {"focus", [&] {
             SendFocus(w, false);
             SendFocus(w, true);
         }, {"Activate off", "Activate on"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        // Moves far past the double-click time, so the last click of one case cannot pair up with
        // the first of the next. The lambdas hold t by reference and pick up the new value.
        t += 100000;
        EXPECT_EQ(Collect(w), c.expected);
    }
}

TEST_F(GameFormTest, TypedTextIsUtf8OneCharacterPerEvent)
{
    RefPtr<GameForm> form = OpenMain();
    unsigned int eacute = BindSpareKey(XK_eacute);
    // Keysyms for characters beyond Latin-1 are 0x1000000 plus the code point, so 0x4e2d becomes
    // 0x1004e2d.
    unsigned int han = BindSpareKey(0x1004e2d);  // U+4E2D
    ASSERT_NE(eacute, 0u);
    ASSERT_NE(han, 0u);
    // The form's connection has to learn of the changed keyboard mapping before the presses come,
    // or the keycodes would be looked up in the old one.
    Settle();
    sink.events.clear();
    SendKeyCode(form->Handle(), true, eacute, 0, 1000);
    SendKeyCode(form->Handle(), true, han, 0, 2000);
    Strings seen = Collect(form->Handle());
    // One event holds the whole character, though it is two bytes of UTF-8 for the first and three
    // for the second. No KeyDown is expected for these keys.
    EXPECT_EQ(seen, (Strings{"Char é", "Char 中"}));
}

TEST_F(GameFormTest, CloseRequestClosesTheMainWindowAndQuits)
{
    RefPtr<GameForm> form = OpenMain();
    SendClose(form->Handle());
    EXPECT_TRUE(DeliverUntilQuit());
    EXPECT_EQ(sink.closings, 1);
    EXPECT_FALSE(form->IsListed());
    // The reference held by the test keeps the object alive after its window is gone, so it can
    // still be asked and answers with zero and false.
    EXPECT_EQ(form->Handle(), 0u);
    EXPECT_FALSE(form->HasEgl());
    EXPECT_EQ(WinForm::FormCount(), 0u);
    // Frames and ticks after the close do nothing.
    form->Frame();
    GameForm::TickAll();
    // Zero over the whole test, so neither opening the window nor delivering messages draws a
    // frame by itself.
    EXPECT_EQ(sink.frames, 0);
}

TEST_F(GameFormTest, CloseAllCanSpareTheMainWindow)
{
    RefPtr<GameForm> main = OpenMain();
    // No sink is passed here; a form can be opened and closed without one.
    RefPtr<GameForm> second = RefPtr<GameForm>::Adopt(new GameForm(false));
    RefPtr<GameForm> third = RefPtr<GameForm>::Adopt(new GameForm(false));
    EXPECT_EQ(WinForm::FormCount(), 3u);
    WinForm::CloseAll(false);
    EXPECT_EQ(WinForm::FormCount(), 1u);
    EXPECT_TRUE(main->IsListed());
    EXPECT_FALSE(WinForm::ProcessMessages());
    WinForm::CloseAll(true);
    // Once the main window is included the quit follows, unlike after the call that spared it.
    EXPECT_TRUE(WinForm::ProcessMessages());
}

TEST_F(GameFormTest, TheLoopIsHeldToTheDisplayRate)
{
    RefPtr<GameForm> form = OpenMain();
    int rate = X11Connection::RefreshRate();
    ASSERT_GT(rate, 0);
    // Eleven turns because the first is not held back, which leaves ten waits to measure.
    const int turns = 11;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < turns; ++i)
        GameForm::TickAll();
    auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Ten full frames at least: the loop never runs free.
    EXPECT_GE(elapsed, (turns - 1) * (1000 / rate) - (turns - 1));
    EXPECT_EQ(sink.frames, turns);
}

// ---- client size ----

struct StoredSize {
    const char* name;
    const char* settings;  // file content; nullptr: no file
    int width;             // expected client size
    int height;
};

// The two values do not fall back alike. A missing height, or one of zero or less, is replaced
// alone, so 900 x 0 opens as 900 x 640. A width that is missing or unusable discards the stored
// height too, so 0 x 500 opens as 1137 x 640 and not as 1137 x 500.
TEST_F(GameFormTest, FirstSizeIsTheStoredOneWhenUsableElseTheDefault)
{
    // Xvfb's screen is 1280 x 800 with no window manager, so the work area is
    // the screen: default height 800 * 4 / 5 = 640, width 640 * 16 / 9 = 1137.
    const StoredSize cases[] = {
        {"nothing stored", nullptr, 1137, 640},
        {"stored size", "width=900\nheight=500\n", 900, 500},
        {"width only", "width=900\n", 900, 640},
        {"height only", "height=500\n", 1137, 640},
        {"zero width", "width=0\nheight=500\n", 1137, 640},
        {"negative width", "width=-5\nheight=500\n", 1137, 640},
        {"zero height", "width=900\nheight=0\n", 900, 640},
        {"negative height", "width=900\nheight=-1\n", 900, 640},
        {"wider than the screen", "width=2000\nheight=500\n", 1137, 640},
        {"huge", "width=100000\nheight=100000\n", 1137, 640},
        {"wrapped huge", "width=4294967295\nheight=500\n", 1137, 640},
        {"not numbers", "width=wide\nheight=tall\n", 1137, 640},
        {"damaged file", "\x01\x02garbage", 1137, 640},
    };
    for (const StoredSize& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder / "config/Quintavelorix/Morvantes";
        // Removed first, so the case without a file does not read what an earlier pass left.
        std::remove(path.c_str());
        if (c.settings)
            folder.Write("config/Quintavelorix/Morvantes", c.settings);
        // The size is checked without showing the window, so it must already be set by
        // construction.
        RefPtr<GameForm> form = RefPtr<GameForm>::Adopt(new GameForm(true));
        int width = 0, height = 0;
        ASSERT_TRUE(form->GetClientSize(width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        int x = -1, y = -1;
        ASSERT_TRUE(form->GetWindowRect(x, y, width, height));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        form->Close();
        WinForm::ProcessMessages();
    }
}

TEST_F(GameFormTest, DefaultSizeFollowsTheWorkArea)
{
    // The order is x, y, width, height. Xlib takes items of format 32 as an array of long, even
    // where long has 64 bits.
    long area[] = {0, 30, 1280, 740};
    XChangeProperty(driver, DefaultRootWindow(driver), XInternAtom(driver, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(area), 4);
    // The form reads the property over another connection, so the change must have reached the
    // server before the form is made.
    XSync(driver, False);
    RefPtr<GameForm> form = RefPtr<GameForm>::Adopt(new GameForm(true));
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(form->GetWindowRect(x, y, width, height));
    // 740 * 4 / 5 = 592, and 592 * 16 / 9 = 1052 after rounding down. The position is the corner
    // of the work area, here 30 pixels below the top of the screen.
    EXPECT_EQ(height, 740 * 4 / 5);
    EXPECT_EQ(width, 740 * 4 / 5 * 16 / 9);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 30);

    int w = 0, h = 0;
    // The width comes from the height already rounded down: 1 gives 0 x 0, 900 gives 1280 x 720
    // and 1040 gives 1479 x 832.
    for (int workHeight : {0, 1, 900, 1040}) {
        GameForm::DefaultClientSize(workHeight, w, h);
        EXPECT_EQ(h, workHeight * 4 / 5);
        EXPECT_EQ(w, h * 16 / 9);
    }
}

TEST_F(GameFormTest, ResizesAreStoredExceptMaximisedAndMinimised)
{
    RefPtr<GameForm> form = OpenMain();
    unsigned long w = form->Handle();
    SendConfigure(w, 1000, 560);
    EXPECT_EQ(Collect(w), Strings{"Size 1000x560 restored"});
    EXPECT_EQ(StoredSettings(), "height=560\nwidth=1000\n");

    // Set before the configure event, which carries a size but nothing about being maximised; the
    // form has to find that in the window's state.
    SetMaximizedState(w, true);
    SendConfigure(w, 1280, 800);
    EXPECT_EQ(Collect(w), Strings{"Size 1280x800 max"});
    EXPECT_EQ(StoredSettings(), "height=560\nwidth=1000\n");

    // An unmap alone does not mean minimised. The iconic state must be there when it arrives, as
    // the last step of this test shows from the other side.
    SetIconicState(w, true);
    SendUnmap(w);
    EXPECT_EQ(Collect(w), Strings{"Size 0x0 min"});
    EXPECT_EQ(StoredSettings(), "height=560\nwidth=1000\n");

    // Back from the icon, still maximised: not stored either.
    SetIconicState(w, false);
    SendMap(w);
    EXPECT_EQ(Collect(w), Strings{"Size 1280x800 max"});
    // Restored from maximised: the restored size is stored.
    SetMaximizedState(w, false);
    SendConfigure(w, 1100, 600);
    EXPECT_EQ(Collect(w), Strings{"Size 1100x600 restored"});
    EXPECT_EQ(StoredSettings(), "height=600\nwidth=1100\n");

    // A hidden (not iconified) window is no resize at all.
    SendUnmap(w);
    EXPECT_EQ(Collect(w), Strings{});
}

TEST_F(GameFormTest, NothingIsStoredWhenThePerUserFolderCannotBeHad)
{
    // Another user's link in the shared TEMP takes the folder's name: the
    // program keeps nothing on disk then, the window size included.
    std::filesystem::remove_all(perUserFolder);
    std::filesystem::create_directories(folder / "elsewhere");
    // The link leads to a real folder, so writing through it would work; the program has to notice
    // that the name is a link.
    std::filesystem::create_directory_symlink(folder / "elsewhere", perUserFolder);
    RefPtr<GameForm> form = OpenMain();
    unsigned long w = form->Handle();
    SendConfigure(w, 1000, 560);
    // The resize is still reported to the sink; it is just not written down.
    EXPECT_EQ(Collect(w), Strings{"Size 1000x560 restored"});
    EXPECT_EQ(StoredSettings(), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "config/Quintavelorix"));
}

TEST_F(GameFormTest, OtherWindowsNeverStoreTheirSize)
{
    RefPtr<GameForm> main = OpenMain();
    // Opening the main window may have stored something already, so the file is compared with this
    // state and not with an empty one.
    std::string before = StoredSettings();
    RefPtr<GameForm> second = RefPtr<GameForm>::Adopt(new GameForm(false, &otherSink));
    int width = 0, height = 0;
    ASSERT_TRUE(second->GetClientSize(width, height));
    EXPECT_EQ(height, 640);
    EXPECT_EQ(width, 1137);
    SendConfigure(second->Handle(), 700, 400);
    // Collect watches the first sink, so the wait for the second window is spelled out here on its
    // own.
    PumpUntil([&] { return !otherSink.events.empty() && otherSink.events.back().width == 700; });
    // Guards the back() below, which must not be called on an empty vector if the wait ended
    // without an event.
    ASSERT_FALSE(otherSink.events.empty());
    EXPECT_EQ(Describe(otherSink.events.back()), "Size 700x400 restored");
    EXPECT_EQ(StoredSettings(), before);
}

// ---- no X server ----

TEST(GameFormWithoutDisplay, FailsCleanly)
{
    // A plain TEST, not the fixture, because the variable has to be unset before any form tries to
    // connect.
    ScopedEnv env;
    env.Unset("DISPLAY");
    TempFolder folder;
    env.Set("XDG_CONFIG_HOME", folder / "config");
    RecordingSink sink;
    RefPtr<GameForm> form = RefPtr<GameForm>::Adopt(new GameForm(true, &sink));
    EXPECT_EQ(form->Handle(), 0u);
    EXPECT_FALSE(form->HasEgl());
    EXPECT_FALSE(form->EglError().empty());
    // Asking again for EGL without a window must report failure as well, not only the attempt made
    // by the constructor.
    EXPECT_FALSE(form->InitEgl());
    EXPECT_FALSE(form->IsListed());
    EXPECT_EQ(WinForm::FormCount(), 0u);
    form->Frame();
    GameForm::TickAll();
    EXPECT_EQ(sink.frames, 0);
    int width = 0, height = 0;
    EXPECT_FALSE(form->GetClientSize(width, height));
    form->SetText("title");
    // The title lives in the window, so with no window the text that was set is not remembered.
    EXPECT_EQ(form->GetText(), "");
    form->Show(true);
    form->Close();
    // Closing a main form that never had a window must not ask the program to quit.
    EXPECT_FALSE(WinForm::ProcessMessages());
    // None of the calls above may have left a connection open behind them.
    EXPECT_EQ(X11Connection::IfOpen(), nullptr);
}

}  // namespace
