#include "platform/x11connection.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <atomic>
#include <map>
#include <poll.h>

namespace {

Display* g_display = nullptr;
XIM g_inputMethod = nullptr;
bool g_inputMethodTried = false;
std::map<std::string, Atom> g_atoms;

// The atoms a window asks for on its way to the screen (protocols, title,
// work area, state, activation), interned together when the connection
// opens: one round trip to the server instead of one each.
const char* const kWindowAtoms[] = {"WM_PROTOCOLS",   "WM_DELETE_WINDOW", "WM_STATE",
                                    "UTF8_STRING",    "_NET_WM_NAME",     "_NET_WM_PID",
                                    "_MOTIF_WM_HINTS", "_NET_WORKAREA",   "_NET_WM_STATE",
                                    "_NET_WM_STATE_MAXIMIZED_HORZ",       "_NET_WM_STATE_MAXIMIZED_VERT",
                                    "_NET_ACTIVE_WINDOW"};
constexpr int kWindowAtomCount = static_cast<int>(sizeof kWindowAtoms / sizeof kWindowAtoms[0]);

void InternWindowAtoms(Display* display)
{
    char* names[kWindowAtomCount];
    for (int i = 0; i < kWindowAtomCount; ++i)
        names[i] = const_cast<char*>(kWindowAtoms[i]);
    Atom atoms[kWindowAtomCount] = {};
    // Each atom the server did not give stays out of the cache: Atom asks
    // for it again by itself.
    XInternAtoms(display, names, kWindowAtomCount, False, atoms);
    for (int i = 0; i < kWindowAtomCount; ++i) {
        if (atoms[i] != None)
            g_atoms[kWindowAtoms[i]] = atoms[i];
    }
}
int g_errors = 0;
std::atomic<bool> g_lost{false};

int OnXError(Display*, XErrorEvent*)
{
    ++g_errors;
    return 0;
}

// Xlib marks the connection broken before it calls these; the program says
// what happened when it ends, so Xlib's own message is not printed.
int OnServerLost(Display*)
{
    g_lost.store(true);
    return 0;
}

// Returning, where Xlib's default calls exit(): the request that met the
// loss fails, and so does every later one on the connection.
void ContinueAfterLoss(Display*, void*) { g_lost.store(true); }

bool HasClass(Display* display, Window window, const std::string& className)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    bool match = hint.res_class && className == hint.res_class;
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return match;
}

}  // namespace

_XDisplay* X11Connection::Get()
{
    if (g_display)
        return g_display;
    InstallErrorHandler();
    g_display = XOpenDisplay(nullptr);
    SurviveLoss(g_display);
    // A held key repeats as presses only, as on other desktops, not as
    // release-press pairs.
    if (g_display) {
        XkbSetDetectableAutoRepeat(g_display, True, nullptr);
        InternWindowAtoms(g_display);
    }
    return g_display;
}

_XDisplay* X11Connection::IfOpen() { return g_display; }

void X11Connection::Close()
{
    if (!g_display)
        return;
    if (g_inputMethod)
        XCloseIM(g_inputMethod);
    g_inputMethod = nullptr;
    g_inputMethodTried = false;
    g_atoms.clear();
    XCloseDisplay(g_display);
    g_display = nullptr;
    // A connection opened later starts afresh.
    g_lost.store(false);
}

unsigned long X11Connection::Atom(const char* name)
{
    if (!g_display)
        return 0;
    auto found = g_atoms.find(name);
    if (found != g_atoms.end())
        return found->second;
    ::Atom atom = XInternAtom(g_display, name, False);
    g_atoms[name] = atom;
    return atom;
}

_XIM* X11Connection::InputMethod()
{
    if (!g_display || g_inputMethodTried)
        return g_inputMethod;
    g_inputMethodTried = true;
    XSetLocaleModifiers("");
    g_inputMethod = XOpenIM(g_display, nullptr, nullptr, nullptr);
    return g_inputMethod;
}

int X11Connection::RefreshRate()
{
    const int fallback = 60;
    if (!g_display)
        return fallback;
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(g_display, &eventBase, &errorBase))
        return fallback;
    XRRScreenConfiguration* config = XRRGetScreenInfo(g_display, DefaultRootWindow(g_display));
    if (!config)
        return fallback;
    short rate = XRRConfigCurrentRate(config);
    XRRFreeScreenConfigInfo(config);
    return rate > 0 ? rate : fallback;
}

int X11Connection::ErrorCount() { return g_errors; }

void X11Connection::ActivateWindow(_XDisplay* display, unsigned long window)
{
    if (!display || !window)
        return;
    // Restores an iconified window and raises it.
    XMapRaised(display, window);

    // Source 1: a normal application asks.
    SendToWindowManager(display, window, "_NET_ACTIVE_WINDOW", 1, CurrentTime, 0, 0);

    // Without a window manager nobody answers that message: give the focus
    // directly when the window can take it.
    XSync(display, False);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
}

void X11Connection::SendToWindowManager(_XDisplay* display, unsigned long window, const char* message, long first,
                                        long second, long third, long fourth)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type =
        display == g_display ? X11Connection::Atom(message) : XInternAtom(display, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    event.xclient.data.l[2] = third;
    event.xclient.data.l[3] = fourth;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

unsigned long X11Connection::FindWindowByClass(_XDisplay* display, const std::string& className)
{
    if (!display)
        return 0;
    Window root = DefaultRootWindow(display);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (HasClass(display, children[i], className)) {
            found = children[i];
            break;
        }
        // A reparenting window manager puts each client inside a frame window.
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        if (!XQueryTree(display, children[i], &rootReturn, &parent, &inner, &innerCount))
            continue;
        for (unsigned int j = 0; j < innerCount && !found; ++j) {
            if (HasClass(display, inner[j], className))
                found = inner[j];
        }
        if (inner)
            XFree(inner);
    }
    if (children)
        XFree(children);
    return found;
}

void X11Connection::InstallErrorHandler()
{
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnServerLost);
}

void X11Connection::SurviveLoss(_XDisplay* display)
{
    if (display)
        XSetIOErrorExitHandler(display, ContinueAfterLoss, nullptr);
}

bool X11Connection::Lost() { return g_lost.load(); }

bool X11Connection::CheckServer()
{
    if (g_lost.load())
        return false;
    if (g_display && ServerClosed(ConnectionNumber(g_display)))
        g_lost.store(true);
    return !g_lost.load();
}

int X11Connection::SocketFd() { return g_display ? ConnectionNumber(g_display) : -1; }

bool X11Connection::ServerClosed(int fd, int waitMs)
{
    // No events asked for: the hang-up is reported all the same, and nothing
    // the connection has still to read is taken or even looked at.
    pollfd socket{fd, 0, 0};
    if (fd < 0 || poll(&socket, 1, waitMs) <= 0)
        return false;
    return (socket.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}
