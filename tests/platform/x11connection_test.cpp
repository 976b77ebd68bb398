// The connection to the X server when the server goes away: on a private Xvfb
// that the test ends under a window that draws.
#include "platform/xsession.h"

#include "platform/gameform.h"
#include "platform/windoweventsink.h"
#include "platform/winform.h"
#include "platform/x11connection.h"

#include <GLES/gl.h>
#include <X11/Xlib.h>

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
