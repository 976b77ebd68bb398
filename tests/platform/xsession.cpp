/*
 * Each test gets its own X server, and a second client connection acts on the program's windows
 * from outside. SetUp starts the server and redirects the environment before it opens that
 * connection. The Send helpers build one XEvent each and hand it to Send, which waits until the
 * server has taken it; the state setters write window properties instead. Nothing reaches the
 * program's handlers until the test pumps, so a test sends first, then pumps, then checks.
 * TearDown closes the program's side, the driver connection and the server in that order.
 */
#include "platform/xsession.h"

#include "platform/userdirs.h"
#include "platform/winform.h"
#include "platform/x11connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace {

XEvent NewEvent(Display* display, int type, unsigned long window)
{
    XEvent event{};
    event.xany.type = type;
    event.xany.display = display;
    event.xany.window = window;
    return event;
}

// The fields that key, button and motion events share.
template <class InputEvent>
void FillInput(InputEvent& event, Display* display, int x, int y, unsigned long time)
{
    event.root = DefaultRootWindow(display);
    event.time = time;
    event.x = x;
    event.y = y;
    // X defines x and y as zero when same_screen is False, so True has to go with the coordinates
    // set above.
    event.same_screen = True;
}

}  // namespace

void PumpMessagesBriefly()
{
    // The round trip brings in what the server has already sent, so ProcessMessages finds it.
    // False keeps queued events; True would throw them away. Before the program has connected
    // there is nothing to sync.
    if (Display* display = X11Connection::IfOpen())
        XSync(display, False);
    WinForm::ProcessMessages();
    // This pause sets the length of the callers' waits: 2500 rounds in PumpUntil come to at least
    // 5 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void XSession::SetUp()
{
    std::string error;
    // DisplayName is empty until Start succeeds, so nothing below may run after a failure.
    // TearDown still runs then and finds driver null.
    ASSERT_TRUE(server.Start(error, screen)) << error;
    env.Set("DISPLAY", server.DisplayName());
    env.Set("HOME", folder / "home");
    env.Set("TEMP", folder / "temp");
    env.Set("XDG_CONFIG_HOME", folder / "config");
    env.Unset("XDG_CACHE_HOME");
    // Asked for after the variables are redirected, so that a path derived from them lies in the
    // scratch folder.
    perUserFolder = UserDirs::PerUserFolder();
    ASSERT_FALSE(perUserFolder.empty());
    driver = XOpenDisplay(server.DisplayName().c_str());
    ASSERT_NE(driver, nullptr);
}

void XSession::TearDown()
{
    // Windows close while the program's connection is still open, and the server stops last:
    // Xlib's default handler ends the whole process when a connection in use loses its server.
    WinForm::CloseAll(true);
    WinForm::ProcessMessages();
    X11Connection::Close();
    if (driver)
        XCloseDisplay(driver);
    driver = nullptr;
    server.Stop();
}

void XSession::Settle()
{
    // A fixed wait of at least 50 ms, for tests with no condition to wait on, such as that nothing
    // more happens.
    for (int i = 0; i < 25; ++i)
        PumpMessagesBriefly();
}

bool XSession::DeliverUntilQuit()
{
    for (int i = 0; i < 2500; ++i) {
        // The program must have its connection open before this is called. The round trip paces
        // the loop in place of a sleep.
        XSync(X11Connection::IfOpen(), False);
        if (WinForm::ProcessMessages())
            return true;
    }
    return false;
}

void XSession::Send(unsigned long window, _XEvent& event)
{
    // With an empty event mask X delivers to the client that created the window, whatever events
    // that client selected.
    XSendEvent(driver, window, False, 0, &event);
    XSync(driver, False);
}

void XSession::SendKey(unsigned long window, bool press, unsigned long keysym, unsigned int state,
                       unsigned long time)
{
    // A keysym that no key carries gives key code 0; BindSpareKey can provide a code for it.
    SendKeyCode(window, press, XKeysymToKeycode(driver, keysym), state, time);
}

void XSession::SendKeyCode(unsigned long window, bool press, unsigned int keycode, unsigned int state,
                           unsigned long time)
{
    XEvent event = NewEvent(driver, press ? KeyPress : KeyRelease, window);
    FillInput(event.xkey, driver, 5, 5, time);
    event.xkey.state = state;
    event.xkey.keycode = keycode;
    Send(window, event);
}

void XSession::SendButton(unsigned long window, bool press, unsigned int button, int x, int y, unsigned long time)
{
    XEvent event = NewEvent(driver, press ? ButtonPress : ButtonRelease, window);
    FillInput(event.xbutton, driver, x, y, time);
    event.xbutton.button = button;
    Send(window, event);
}

void XSession::SendMotion(unsigned long window, int x, int y)
{
    XEvent event = NewEvent(driver, MotionNotify, window);
    FillInput(event.xmotion, driver, x, y, 0);
    Send(window, event);
}

void XSession::SendConfigure(unsigned long window, int width, int height)
{
    XEvent event = NewEvent(driver, ConfigureNotify, window);
    // For structure events the window field of xany overlays the event member, so the window
    // concerned must be set separately. The same holds for SendUnmap and SendMap.
    event.xconfigure.window = window;
    event.xconfigure.width = width;
    event.xconfigure.height = height;
    Send(window, event);
}

void XSession::SendFocus(unsigned long window, bool in)
{
    XEvent event = NewEvent(driver, in ? FocusIn : FocusOut, window);
    // Looks like focus moving between unrelated windows, not like a keyboard grab starting or
    // ending.
    event.xfocus.mode = NotifyNormal;
    event.xfocus.detail = NotifyNonlinear;
    Send(window, event);
}

void XSession::SendClose(unsigned long window)
{
    XEvent event = NewEvent(driver, ClientMessage, window);
    // This is how a window manager asks for a close: the window is not destroyed, and the program
    // decides what to do.
    event.xclient.message_type = XInternAtom(driver, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(driver, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    Send(window, event);
}

void XSession::SetMaximizedState(unsigned long window, bool maximized)
{
    Atom state = XInternAtom(driver, "_NET_WM_STATE", False);
    if (!maximized) {
        // Removes the whole property, so any other state listed in it goes too.
        XDeleteProperty(driver, window, state);
    } else {
        Atom values[] = {XInternAtom(driver, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                         XInternAtom(driver, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
        XChangeProperty(driver, window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(values), 2);
    }
    XSync(driver, False);
}

void XSession::SetIconicState(unsigned long window, bool iconic)
{
    Atom wmState = XInternAtom(driver, "WM_STATE", False);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits. The second value
    // is the icon window, 0 for none.
    long values[] = {iconic ? IconicState : NormalState, 0};
    XChangeProperty(driver, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(values),
                    2);
    XSync(driver, False);
}

void XSession::SendUnmap(unsigned long window)
{
    XEvent event = NewEvent(driver, UnmapNotify, window);
    event.xunmap.window = window;
    Send(window, event);
}

void XSession::SendMap(unsigned long window)
{
    XEvent event = NewEvent(driver, MapNotify, window);
    event.xmap.window = window;
    Send(window, event);
}

unsigned int XSession::BindSpareKey(unsigned long keysym)
{
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(driver, &minCode, &maxCode);
    int perCode = 0;
    // The table is flat, with perCode entries per key code from minCode on: with minCode 8 and
    // perCode 7, code 10 starts at entry 14.
    KeySym* map = XGetKeyboardMapping(driver, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    if (!map)
        return 0;
    unsigned int spare = 0;
    for (int code = maxCode; code >= minCode && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - minCode) * perCode + i] == NoSymbol;
        if (empty)
            spare = static_cast<unsigned int>(code);
    }
    XFree(map);
    if (!spare)
        return 0;
    // The same symbol with and without Shift, so the state sent with the key does not change the
    // result.
    KeySym symbols[2] = {keysym, keysym};
    XChangeKeyboardMapping(driver, static_cast<int>(spare), 2, symbols, 1);
    XSync(driver, False);
    return spare;
}

std::string XSession::StoredSettings() const
{
    return TempFolder::Read(folder / "config/Quintavelorix/Morvantes");
}

int XSession::CountWindowsOfClass(const char* className) const
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // No window manager runs here to put frames around windows, so the program's top-level windows
    // are direct children of the root.
    XQueryTree(driver, DefaultRootWindow(driver), &root, &parent, &children, &count);
    int found = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(driver, children[i], &hint))
            continue;
        found += hint.res_class && std::string(hint.res_class) == className;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children)
        XFree(children);
    return found;
}
