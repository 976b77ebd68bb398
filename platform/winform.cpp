#include "platform/winform.h"

#include "platform/keymap.h"
#include "platform/x11connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>
#include <unistd.h>

namespace {

std::vector<RefPtr<WinForm>> g_forms;
bool g_quitPosted = false;

const long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask |
                        StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
const int kDefaultWidth = 640;
const int kDefaultHeight = 480;
const int kWheelNotch = 120;
// Widest client shape a resizable window may take (width / height = 1.9).
const int kMaxAspectWidth = 19;
const int kMaxAspectHeight = 10;
const int kIconicState = 3;

Display* Dpy() { return X11Connection::IfOpen(); }

// False without a connection or window, or when the server has no attributes for it.
bool ReadAttributes(Window window, XWindowAttributes& attributes)
{
    Display* display = Dpy();
    return display && window && XGetWindowAttributes(display, window, &attributes);
}

// Appends code point as UTF-8.
void AppendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x110000) {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// Byte length of the UTF-8 character starting with lead; 1 for stray bytes.
size_t Utf8Length(unsigned char lead)
{
    if (lead >= 0xf0 && lead < 0xf8)
        return 4;
    if (lead >= 0xe0)
        return lead < 0xf0 ? 3 : 1;
    if (lead >= 0xc0)
        return 2;
    return 1;
}

// A window property of 32-bit values (which Xlib hands back as longs); empty
// when missing or of another type or format.
std::vector<long> ReadLongs(Display* display, Window window, Atom property, Atom type, long maxCount)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, maxCount, False, type, &actualType, &format, &count,
                           &remaining, &data) != Success)
        return values;
    if (data && format == 32) {
        const auto* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

// Changes the size hints the window manager reads, keeping the others.
template <class Change>
void UpdateNormalHints(Display* display, Window window, Change change)
{
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    long supplied = 0;
    XGetWMNormalHints(display, window, hints, &supplied);
    change(*hints);
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

// Motif window-manager hints: the one widely honoured way to ask for a
// frameless or fixed window.
struct MotifHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
const unsigned long kMotifFunctions = 1;
const unsigned long kMotifDecorations = 2;
const unsigned long kMotifFunctionAll = 1;
const unsigned long kMotifFunctionMove = 4;
const unsigned long kMotifFunctionMinimize = 8;
const unsigned long kMotifFunctionClose = 32;
const unsigned long kMotifDecorationBorder = 2;
const unsigned long kMotifDecorationTitle = 8;
const unsigned long kMotifDecorationMenu = 16;
const unsigned long kMotifDecorationMinimize = 32;

}  // namespace

WinForm::WinForm() = default;

WinForm::~WinForm() { DestroyWindow(); }

bool WinForm::Create(unsigned long parent, int frameType)
{
    if (window_ || frameType < kFrameResizable || frameType > kFrameNone)
        return false;
    Display* display = X11Connection::Get();
    if (!display)
        return false;
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    Window window = XCreateWindow(display, parent ? parent : DefaultRootWindow(display), 0, 0, kDefaultWidth,
                                  kDefaultHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWEventMask | CWBackPixel, &attributes);
    if (!window)
        return false;
    window_ = window;
    width_ = kDefaultWidth;
    height_ = kDefaultHeight;

    std::string className = GetClassName();
    XClassHint classHint{};
    classHint.res_name = &className[0];
    classHint.res_class = &className[0];
    XSetClassHint(display, window, &classHint);
    Atom deleteWindow = X11Connection::Atom("WM_DELETE_WINDOW");
    XSetWMProtocols(display, window, &deleteWindow, 1);
    long pid = static_cast<long>(getpid());
    XChangeProperty(display, window, X11Connection::Atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    ApplyFrameHints(frameType);

    g_forms.push_back(RefPtr<WinForm>(this));
    listed_ = true;
    SetText(className);
    return true;
}

bool WinForm::IsListed() const { return listed_; }

unsigned long WinForm::Handle() const { return window_; }

void WinForm::SetText(const std::string& utf8)
{
    Display* display = Dpy();
    if (!display || !window_)
        return;
    Atom utf8String = X11Connection::Atom("UTF8_STRING");
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    int length = static_cast<int>(utf8.size());
    XChangeProperty(display, window_, X11Connection::Atom("_NET_WM_NAME"), utf8String, 8, PropModeReplace, bytes,
                    length);
    XChangeProperty(display, window_, XA_WM_NAME, utf8String, 8, PropModeReplace, bytes, length);
    XFlush(display);
}

std::string WinForm::GetText() const
{
    Display* display = Dpy();
    if (!display || !window_)
        return {};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // 260 characters of up to three bytes each.
    const long kMaxLongs = 260 * 3 / 4 + 1;
    if (XGetWindowProperty(display, window_, X11Connection::Atom("_NET_WM_NAME"), 0, kMaxLongs, False,
                           AnyPropertyType, &type, &format, &count, &remaining, &data) != Success)
        return {};
    std::string text;
    if (data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

bool WinForm::GetClientSize(int& width, int& height) const
{
    XWindowAttributes attributes{};
    if (!ReadAttributes(window_, attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool WinForm::GetWindowRect(int& x, int& y, int& width, int& height) const
{
    Display* display = Dpy();
    Window child = 0;
    if (!GetClientSize(width, height) ||
        !XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return false;
    return true;
}

void WinForm::SetClientSize(int& width, int& height)
{
    Display* display = Dpy();
    int currentWidth = 0, currentHeight = 0;
    if (!display || !GetClientSize(currentWidth, currentHeight))
        return;
    if (width <= 0)
        width = currentWidth;
    if (height <= 0)
        height = currentHeight;
    UpdateNormalHints(display, window_, [&](XSizeHints& hints) {
        hints.flags |= PSize;
        hints.width = width;
        hints.height = height;
    });
    XResizeWindow(display, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
    GetClientSize(width, height);
}

void WinForm::SetPosition(int x, int y)
{
    Display* display = Dpy();
    if (!display || !window_)
        return;
    UpdateNormalHints(display, window_, [&](XSizeHints& hints) {
        hints.flags |= PPosition;
        hints.x = x;
        hints.y = y;
    });
    XMoveWindow(display, window_, x, y);
    XFlush(display);
}

void WinForm::Move(int x, int y, int width, int height)
{
    Display* display = Dpy();
    int currentWidth = 0, currentHeight = 0;
    if (!display || !GetClientSize(currentWidth, currentHeight))
        return;
    XMoveResizeWindow(display, window_, x, y, static_cast<unsigned>(width > 0 ? width : currentWidth),
                      static_cast<unsigned>(height > 0 ? height : currentHeight));
    XFlush(display);
}

void WinForm::Show(bool show)
{
    Display* display = Dpy();
    if (!display || !window_)
        return;
    if (!show) {
        XUnmapWindow(display, window_);
        XFlush(display);
        return;
    }
    X11Connection::ActivateWindow(display, window_);
}

bool WinForm::IsVisible() const
{
    XWindowAttributes attributes{};
    return ReadAttributes(window_, attributes) && attributes.map_state != IsUnmapped;
}

void WinForm::RestoreAndActivate() { X11Connection::ActivateWindow(Dpy(), window_); }

void WinForm::SetKeyboardFocus()
{
    XWindowAttributes attributes{};
    // Focusing a window that is not viewable is a protocol error.
    if (!ReadAttributes(window_, attributes) || attributes.map_state != IsViewable)
        return;
    Display* display = Dpy();
    XSetInputFocus(display, window_, RevertToParent, CurrentTime);
    XFlush(display);
}

void WinForm::Maximize() { SetMaximized(true); }

void WinForm::Minimize()
{
    Display* display = Dpy();
    if (!display || !window_)
        return;
    XIconifyWindow(display, window_, DefaultScreen(display));
    XFlush(display);
}

void WinForm::Restore() { SetMaximized(false); }

void WinForm::SetFrameStyle(int frameType)
{
    Display* display = Dpy();
    if (!display || !window_ || frameType < kFrameResizable || frameType > kFrameNone)
        return;
    ApplyFrameHints(frameType);
    if (frameType == kFrameNone)
        XMoveWindow(display, window_, 0, 0);
    XMapWindow(display, window_);
    XFlush(display);
}

bool WinForm::IsMaximized() const
{
    Display* display = Dpy();
    if (!display || !window_)
        return false;
    Atom vertical = X11Connection::Atom("_NET_WM_STATE_MAXIMIZED_VERT");
    Atom horizontal = X11Connection::Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    bool hasVertical = false, hasHorizontal = false;
    for (long atom : ReadLongs(display, window_, X11Connection::Atom("_NET_WM_STATE"), XA_ATOM, 64)) {
        hasVertical = hasVertical || static_cast<Atom>(atom) == vertical;
        hasHorizontal = hasHorizontal || static_cast<Atom>(atom) == horizontal;
    }
    return hasVertical && hasHorizontal;
}

bool WinForm::QuitOnClose() const { return quitOnClose_; }

void WinForm::SetQuitOnClose(bool quit) { quitOnClose_ = quit; }

bool WinForm::QuitWhenLastClosed() const { return quitWhenLastClosed_; }

void WinForm::SetQuitWhenLastClosed(bool quit) { quitWhenLastClosed_ = quit; }

WinForm* WinForm::MainForm()
{
    for (const auto& form : g_forms) {
        if (form->quitOnClose_)
            return form.Get();
    }
    return g_forms.empty() ? nullptr : g_forms.front().Get();
}

unsigned long WinForm::MainWindowHandle()
{
    WinForm* main = MainForm();
    return main ? main->window_ : 0;
}

void WinForm::CloseAll(bool includeMain)
{
    std::vector<RefPtr<WinForm>> copy = g_forms;
    for (const auto& form : copy) {
        if (includeMain || !form->quitOnClose_)
            form->Close();
    }
}

size_t WinForm::FormCount() { return g_forms.size(); }

WinForm* WinForm::FormAt(size_t index) { return index < g_forms.size() ? g_forms[index].Get() : nullptr; }

WinForm* WinForm::FromHandle(unsigned long window)
{
    for (const auto& form : g_forms) {
        if (form->window_ == window)
            return form.Get();
    }
    return nullptr;
}

void WinForm::PostQuit() { g_quitPosted = true; }

bool WinForm::ProcessMessages()
{
    Display* display = Dpy();
    // After the server's loss what is queued is moot: the program ends.
    while (display && !X11Connection::Lost() && XPending(display) > 0) {
        XEvent event{};
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
            // The input method sees every key, the first one too.
            if (RefPtr<WinForm> form = FromHandle(event.xany.window))
                form->EnsureInputContext();
        }
        if (XFilterEvent(&event, 0))
            continue;
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        RefPtr<WinForm> form(FromHandle(event.xany.window));
        if (form)
            form->HandleXEvent(event);
    }
    bool quit = g_quitPosted;
    g_quitPosted = false;
    return quit;
}

bool WinForm::GetWorkArea(int& x, int& y, int& width, int& height)
{
    Display* display = X11Connection::Get();
    if (!display)
        return false;
    // The first desktop's area.
    std::vector<long> area =
        ReadLongs(display, DefaultRootWindow(display), X11Connection::Atom("_NET_WORKAREA"), XA_CARDINAL, 4);
    if (area.size() >= 4 && area[2] > 0 && area[3] > 0) {
        x = static_cast<int>(area[0]);
        y = static_cast<int>(area[1]);
        width = static_cast<int>(area[2]);
        height = static_cast<int>(area[3]);
        return true;
    }
    x = 0;
    y = 0;
    return GetScreenSize(width, height);
}

bool WinForm::GetScreenSize(int& width, int& height)
{
    Display* display = X11Connection::Get();
    if (!display)
        return false;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    return true;
}

void WinForm::Close()
{
    if (!listed_)
        return;
    // The list holds a reference; keep the object until this call is done.
    RefPtr<WinForm> self(this);
    listed_ = false;
    for (auto it = g_forms.begin(); it != g_forms.end(); ++it) {
        if (it->Get() == this) {
            g_forms.erase(it);
            break;
        }
    }
    DestroyWindow();
    if (quitOnClose_ || (g_forms.empty() && quitWhenLastClosed_))
        PostQuit();
}

const char* WinForm::GetClassName() const { return "WinForm"; }

void WinForm::WindowProc(const WindowEvent& event)
{
    if (event.type == WindowEvent::Type::Close)
        Close();
}

void WinForm::HandleXEvent(const _XEvent& xevent)
{
    const XEvent& event = xevent;
    WindowEvent out;
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        TranslateKey(xevent);
        return;
    case ButtonPress:
    case ButtonRelease:
        TranslateButton(xevent);
        return;
    case Expose:
        // The last of a run of exposes asks for one picture.
        if (event.xexpose.count == 0)
            OnExposed();
        return;
    case MotionNotify:
        out.type = WindowEvent::Type::MouseMove;
        out.x = event.xmotion.x;
        out.y = event.xmotion.y;
        Deliver(out);
        return;
    case ConfigureNotify:
        if (event.xconfigure.width == width_ && event.xconfigure.height == height_)
            return;
        width_ = event.xconfigure.width;
        height_ = event.xconfigure.height;
        DeliverSize();
        return;
    case UnmapNotify:
        // Only an iconified window counts as minimised; hiding it is not a resize.
        if (minimized_ || !IsIconic())
            return;
        minimized_ = true;
        out.type = WindowEvent::Type::Size;
        out.sizeKind = WindowEvent::SizeKind::Minimized;
        Deliver(out);
        return;
    case MapNotify:
        if (!minimized_)
            return;
        minimized_ = false;
        DeliverSize();
        return;
    case FocusIn:
    case FocusOut: {
        int detail = event.xfocus.detail;
        if (detail == NotifyInferior || detail == NotifyPointer || event.xfocus.mode == NotifyGrab ||
            event.xfocus.mode == NotifyUngrab)
            return;
        bool active = event.type == FocusIn;
        if (active == active_)
            return;
        active_ = active;
        if (inputContext_)
            active ? XSetICFocus(inputContext_) : XUnsetICFocus(inputContext_);
        out.type = WindowEvent::Type::Activate;
        out.active = active;
        Deliver(out);
        return;
    }
    case ClientMessage:
        if (event.xclient.message_type != X11Connection::Atom("WM_PROTOCOLS") || event.xclient.format != 32 ||
            static_cast<Atom>(event.xclient.data.l[0]) != X11Connection::Atom("WM_DELETE_WINDOW"))
            return;
        out.type = WindowEvent::Type::Close;
        Deliver(out);
        return;
    default:
        return;
    }
}

void WinForm::Deliver(WindowEvent& event)
{
    // A handler may close the form; a closed one takes no further events.
    if (window_)
        WindowProc(event);
}

void WinForm::DeliverSize()
{
    WindowEvent out;
    out.type = WindowEvent::Type::Size;
    out.width = width_;
    out.height = height_;
    out.sizeKind = IsMaximized() ? WindowEvent::SizeKind::Maximized : WindowEvent::SizeKind::Restored;
    Deliver(out);
}

void WinForm::EnsureInputContext()
{
    if (inputContextTried_ || !window_)
        return;
    inputContextTried_ = true;
    XIM method = X11Connection::InputMethod();
    if (!method)
        return;
    inputContext_ = XCreateIC(method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window_,
                              XNFocusWindow, window_, nullptr);
    if (inputContext_ && active_)
        XSetICFocus(inputContext_);
}

void WinForm::TranslateKey(const _XEvent& xevent)
{
    EnsureInputContext();
    XKeyEvent key = xevent.xkey;
    // The key's unshifted symbol names the key; the keypad follows Num Lock.
    KeySym keysym = XLookupKeysym(&key, 0);
    std::string text;
    KeySym typed = NoSymbol;
    if (key.type == KeyPress) {
        char buffer[64];
        int length = 0;
        Status status = 0;
        if (inputContext_) {
            length = Xutf8LookupString(inputContext_, &key, buffer, sizeof buffer, &typed, &status);
            if (status == XLookupChars || status == XLookupBoth)
                text.assign(buffer, static_cast<size_t>(length > 0 ? length : 0));
        } else {
            // Plain lookup gives Latin-1; Unicode keysyms carry their code point.
            length = XLookupString(&key, buffer, sizeof buffer, &typed, nullptr);
            for (int i = 0; i < length; ++i)
                AppendUtf8(text, static_cast<unsigned char>(buffer[i]));
            if (length == 0 && (typed & 0xff000000) == 0x01000000)
                AppendUtf8(text, typed & 0x00ffffff);
        }
        if (IsKeypadKey(typed))
            keysym = typed;
    } else {
        char buffer[8];
        XLookupString(&key, buffer, sizeof buffer, &typed, nullptr);
        if (IsKeypadKey(typed))
            keysym = typed;
    }

    WindowEvent out;
    out.key = KeyMap::VirtualKey(keysym);
    if (out.key != 0) {
        out.type = key.type == KeyPress ? WindowEvent::Type::KeyDown : WindowEvent::Type::KeyUp;
        Deliver(out);
    }
    // One event per character; control characters (below 32, and delete) never
    // become typed text.
    for (size_t at = 0; at < text.size();) {
        size_t length = Utf8Length(static_cast<unsigned char>(text[at]));
        if (at + length > text.size())
            break;
        unsigned char lead = static_cast<unsigned char>(text[at]);
        if (lead >= 32 && lead != 127 && length < sizeof out.text) {
            WindowEvent typedChar;
            typedChar.type = WindowEvent::Type::Char;
            std::memcpy(typedChar.text, text.data() + at, length);
            Deliver(typedChar);
        }
        at += length;
    }
}

void WinForm::TranslateButton(const _XEvent& xevent)
{
    const XButtonEvent& button = xevent.xbutton;
    WindowEvent out;
    out.x = button.x;
    out.y = button.y;
    if (button.button == Button4 || button.button == Button5) {
        // Each notch comes as a press and a release; the press is the notch.
        if (button.type != ButtonPress)
            return;
        out.type = WindowEvent::Type::Wheel;
        out.wheelDelta = button.button == Button4 ? kWheelNotch : -kWheelNotch;
        Deliver(out);
        return;
    }
    if (button.button == Button1)
        out.button = WindowEvent::kLeft;
    else if (button.button == Button3)
        out.button = WindowEvent::kRight;
    else if (button.button == Button2)
        out.button = WindowEvent::kMiddle;
    else
        return;
    if (button.type == ButtonRelease) {
        out.type = WindowEvent::Type::MouseUp;
    } else {
        bool isDouble = clicks_.Press(out.button, out.x, out.y, static_cast<uint32_t>(button.time));
        out.type = isDouble ? WindowEvent::Type::DoubleClick : WindowEvent::Type::MouseDown;
    }
    Deliver(out);
}

void WinForm::ApplyFrameHints(int frameType)
{
    Display* display = Dpy();
    if (!display || !window_)
        return;
    MotifHints motif{};
    motif.flags = kMotifFunctions | kMotifDecorations;
    if (frameType == kFrameResizable) {
        motif.functions = kMotifFunctionAll;
        motif.decorations = 1;  // all decorations
    } else if (frameType == kFrameFixed) {
        motif.functions = kMotifFunctionMove | kMotifFunctionMinimize | kMotifFunctionClose;
        motif.decorations = kMotifDecorationBorder | kMotifDecorationTitle | kMotifDecorationMenu |
                            kMotifDecorationMinimize;
    } else {
        motif.functions = kMotifFunctionAll;
        motif.decorations = 0;
    }
    Atom motifAtom = X11Connection::Atom("_MOTIF_WM_HINTS");
    XChangeProperty(display, window_, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);

    int width = 0, height = 0;
    bool sized = GetClientSize(width, height);
    UpdateNormalHints(display, window_, [&](XSizeHints& hints) {
        hints.flags &= ~(PAspect | PMinSize | PMaxSize);
        if (frameType == kFrameResizable) {
            // Keeps a resized or maximised window from growing wider than 1.9 : 1.
            hints.flags |= PAspect;
            hints.min_aspect.x = 1;
            hints.min_aspect.y = 1000;
            hints.max_aspect.x = kMaxAspectWidth;
            hints.max_aspect.y = kMaxAspectHeight;
        } else if (frameType == kFrameFixed && sized) {
            hints.flags |= PMinSize | PMaxSize;
            hints.min_width = hints.max_width = width;
            hints.min_height = hints.max_height = height;
        }
    });
}

void WinForm::SetMaximized(bool maximized)
{
    Display* display = Dpy();
    if (!display || !window_)
        return;
    XMapRaised(display, window_);
    SetNetWmState(maximized, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

void WinForm::SetNetWmState(bool add, const char* first, const char* second)
{
    Display* display = Dpy();
    X11Connection::SendToWindowManager(display, window_, "_NET_WM_STATE", add ? 1 : 0,
                                       static_cast<long>(X11Connection::Atom(first)),
                                       static_cast<long>(X11Connection::Atom(second)), 1);
    XFlush(display);
}

bool WinForm::IsIconic() const
{
    Display* display = Dpy();
    if (!display || !window_)
        return false;
    Atom wmState = X11Connection::Atom("WM_STATE");
    std::vector<long> state = ReadLongs(display, window_, wmState, wmState, 2);
    return !state.empty() && state[0] == kIconicState;
}

void WinForm::DestroyWindow()
{
    Display* display = Dpy();
    if (inputContext_)
        XDestroyIC(inputContext_);
    inputContext_ = nullptr;
    if (display && window_) {
        XDestroyWindow(display, window_);
        XFlush(display);
    }
    window_ = 0;
}
