// The connection to the X server when the server goes away: on a private Xvfb
// that the test ends under a window that draws.
#include "platform/xsession.h"

#include "platform/gameform.h"
#include "platform/windoweventsink.h"
#include "platform/winform.h"
#include "platform/x11connection.h"

#include <GLES/gl.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

// Draws a new picture every frame.
class DrawingSink : public WindowEventSink {
public:
    void OnMakeCurrent(GameForm&) override {}
    void OnWindowEvent(GameForm&, const WindowEvent&) override {}
    void OnFrame(GameForm&) override
    {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void OnClosing(GameForm&) override {}
};

using X11ConnectionTest = XSession;

// The atoms a window asks for on its way to the screen come with the
// connection, in one round trip: asking for them afterwards sends the server
// nothing, and each is the server's own. Any other name is still interned on
// demand.
TEST_F(X11ConnectionTest, AWindowsAtomsComeWithTheConnection)
{
    Display* display = X11Connection::Get();
    ASSERT_NE(display, nullptr);
    XSync(display, False);
    const unsigned long before = NextRequest(display);
    const char* const names[] = {"WM_PROTOCOLS",    "WM_DELETE_WINDOW", "WM_STATE",      "UTF8_STRING",
                                 "_NET_WM_NAME",    "_NET_WM_PID",      "_MOTIF_WM_HINTS", "_NET_WORKAREA",
                                 "_NET_WM_STATE",   "_NET_WM_STATE_MAXIMIZED_HORZ",     "_NET_WM_STATE_MAXIMIZED_VERT",
                                 "_NET_ACTIVE_WINDOW"};
    std::vector<unsigned long> atoms;
    for (const char* name : names)
        atoms.push_back(X11Connection::Atom(name));
    EXPECT_EQ(NextRequest(display), before) << "a request went out for an atom already known";
    for (size_t i = 0; i < atoms.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_NE(atoms[i], 0u);
        EXPECT_EQ(atoms[i], XInternAtom(driver, names[i], True));
    }

    const unsigned long other = X11Connection::Atom("MORV_TEST_OTHER_ATOM");
    EXPECT_NE(other, 0u);
    EXPECT_EQ(other, XInternAtom(driver, "MORV_TEST_OTHER_ATOM", True));
    EXPECT_EQ(X11Connection::Atom("MORV_TEST_OTHER_ATOM"), other);
}

// Xlib's own handler would end the process from inside the call that met the
// loss. Here the loss is recorded (from the socket before Xlib reads it, and
// by Xlib), every later request fails at once, and no picture is pushed at the
// dead server (Mesa's software path would loop for ever in the swap).
TEST_F(X11ConnectionTest, TheServersEndIsRecordedAndNothingIsDrawnAfterIt)
{
    DrawingSink sink;
    RefPtr<GameForm> form = RefPtr<GameForm>::Adopt(new GameForm(true, &sink));
    ASSERT_TRUE(form->HasEgl()) << form->EglError();
    form->Show(true);
    EXPECT_TRUE(form->Frame());
    const uint64_t swaps = form->SwapCount();
    Display* display = X11Connection::IfOpen();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(X11Connection::CheckServer());
    EXPECT_FALSE(X11Connection::Lost());

    // This process's other connection goes first, or its loss would end the test.
    XCloseDisplay(driver);
    driver = nullptr;
    server.Stop();

    EXPECT_FALSE(X11Connection::CheckServer());
    EXPECT_TRUE(X11Connection::Lost());
    EXPECT_FALSE(form->Frame());
    EXPECT_EQ(form->SwapCount(), swaps);
    GameForm::TickAll();
    EXPECT_EQ(form->SwapCount(), swaps);
    // Xlib meets the loss too, and returns; what it had read before is left.
    XSync(display, False);
    EXPECT_FALSE(WinForm::ProcessMessages());

    // The window goes without its server; a later connection starts afresh.
    form->Close();
    form.Reset();
    X11Connection::Close();
    EXPECT_FALSE(X11Connection::Lost());
    EXPECT_TRUE(X11Connection::CheckServer());
}

}  // namespace
