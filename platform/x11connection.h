#pragma once
#include <string>

struct _XDisplay;
struct _XIM;

// The process's one connection to the X server, shared by every window of the
// main thread. X protocol errors are counted, never fatal (a window may vanish
// between a search and a request), so callers check results instead.
//
// Losing the server (it ended, the session closed, a remote display dropped)
// does not end the process from inside Xlib either, as Xlib's own handler
// would: exit() there runs the static destructors under threads that still
// use those objects. The loss is recorded instead, every later request on the
// connection fails at once, and the main loop ends the program in order.
class X11Connection {
public:
    // The connection, opened from $DISPLAY on first use; null when there is no
    // server to talk to (asked again on the next call).
    static _XDisplay* Get();
    // The connection when it is open, else null; never opens one.
    static _XDisplay* IfOpen();
    // Closes it, and forgets a loss. Windows still listed must have been
    // closed first.
    static void Close();

    // The interned atom of name on the open connection; 0 without one.
    static unsigned long Atom(const char* name);
    // The input method of the connection, or null when Xlib offers none (typed
    // text then comes from the plain key lookup).
    static _XIM* InputMethod();
    // The screen's refresh rate in hertz; 60 when the server does not say.
    static int RefreshRate();
    // X protocol errors seen since the connection opened.
    static int ErrorCount();

    // Asks for window to be raised, restored and focused: _NET_ACTIVE_WINDOW to
    // the window manager, and where none runs the same done directly. Works on
    // any connection (the second copy of the program uses its own).
    static void ActivateWindow(_XDisplay* display, unsigned long window);
    // A client message about window to the window manager (the root window),
    // as the window-manager conventions (EWMH) define them.
    static void SendToWindowManager(_XDisplay* display, unsigned long window, const char* message, long first,
                                    long second, long third, long fourth);
    // The first top-level window (or window-manager frame child) whose WM_CLASS
    // class is className; 0 when none.
    static unsigned long FindWindowByClass(_XDisplay* display, const std::string& className);
    // Installs the non-fatal error handlers, the protocol one and the one for
    // a lost server (done by Get; for other connections, before they open).
    static void InstallErrorHandler();
    // Makes the loss of display's server return to the caller instead of
    // ending the process (done by Get; for other connections, once open).
    static void SurviveLoss(_XDisplay* display);
    // Whether a connection of this process lost its server (since the main
    // connection last closed); from then on the program only ends. Any thread.
    static bool Lost();
    // Looks at the connection's socket for the server's end, which Xlib
    // notices only at its next read; true while the server is there (or no
    // connection is open). Before every buffer swap: the GL driver talks to
    // the server on its own, and Mesa's software path loops for ever pushing
    // a picture down a connection it found broken. Main thread.
    static bool CheckServer();
    // The open connection's socket; -1 without one.
    static int SocketFd();
    // Whether the server closed its end of the connection on socket fd,
    // waiting up to waitMs for it (0: not at all). Reads nothing: may be asked
    // from any thread while the connection is in use.
    static bool ServerClosed(int fd, int waitMs = 0);
};
