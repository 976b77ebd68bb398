#pragma once
#include "Vexo/base/refcountable.h"
#include "platform/clicktracker.h"
#include "platform/windowevent.h"

#include <cstddef>
#include <string>
#include <vector>

union _XEvent;
struct _XIC;

// One top-level X window. Every listed form is kept in one process-wide list
// (in creation order), which holds a reference to it, so that events reaching
// the connection find their form and a form lives at least until it closes.
// Everything here runs on the main thread.
class WinForm : public RefCountable {
public:
    enum FrameType { kFrameResizable = 0, kFrameFixed = 1, kFrameNone = 2 };

    WinForm();
    ~WinForm() override;
    WinForm(const WinForm&) = delete;
    WinForm& operator=(const WinForm&) = delete;

    // Creates the (hidden) window: parent 0 for a top-level one; frameType 0
    // resizable with both boxes, 1 fixed size with a minimise box, 2 no frame.
    // Lists the form and sets its title to the class name. False when there is
    // no X server, the frame type is unknown or the form already has a window.
    bool Create(unsigned long parent, int frameType);
    bool IsListed() const;
    // The X window id; 0 before Create and after Close.
    unsigned long Handle() const;

    void SetText(const std::string& utf8);
    std::string GetText() const;
    bool GetClientSize(int& width, int& height) const;
    // The client area in root-window coordinates.
    bool GetWindowRect(int& x, int& y, int& width, int& height) const;
    // Values of 0 or less keep the current size; the size reached is read back.
    void SetClientSize(int& width, int& height);
    void SetPosition(int x, int y);
    // Width or height of 0 or less keeps that dimension.
    void Move(int x, int y, int width, int height);
    void Show(bool show);
    bool IsVisible() const;
    void RestoreAndActivate();
    // Gives the window the keyboard focus (when it is shown), without raising it.
    void SetKeyboardFocus();
    void Maximize();
    void Minimize();
    void Restore();
    void SetFrameStyle(int frameType);
    bool IsMaximized() const;

    bool QuitOnClose() const;
    void SetQuitOnClose(bool quit);
    bool QuitWhenLastClosed() const;
    void SetQuitWhenLastClosed(bool quit);

    // The first listed form that quits on close, else the first listed form.
    static WinForm* MainForm();
    static unsigned long MainWindowHandle();
    // Closes every form, or (includeMain false) those that do not quit on close.
    static void CloseAll(bool includeMain);
    static size_t FormCount();
    static WinForm* FormAt(size_t index);
    static WinForm* FromHandle(unsigned long window);

    // The main loop's quit request.
    static void PostQuit();
    // Delivers every pending window-system event to its form. Answers true when
    // a quit was posted (before or during the call) and consumes the request.
    static bool ProcessMessages();

    // The usable part of the screen (_NET_WORKAREA, else the whole screen).
    static bool GetWorkArea(int& x, int& y, int& width, int& height);
    static bool GetScreenSize(int& width, int& height);

    // Unlists the form and destroys its window; posts the quit request when the
    // form quits on close or was the last one that quits when last closed.
    virtual void Close();
    // "WinForm"; subclasses name their own window class (WM_CLASS).
    virtual const char* GetClassName() const;
    // One event of this window. The base closes the form on Close.
    virtual void WindowProc(const WindowEvent& event);
    // The window's contents were lost and must be drawn again (an X expose).
    virtual void OnExposed() {}

private:
    void HandleXEvent(const _XEvent& event);
    void Deliver(WindowEvent& event);
    // A Size event of the current client size, maximized or restored.
    void DeliverSize();
    void TranslateKey(const _XEvent& event);
    // The window's input context, made when the first key reaches it: opening
    // the input method reads the locale's compose tables, which the first
    // picture need not wait for.
    void EnsureInputContext();
    void TranslateButton(const _XEvent& event);
    void ApplyFrameHints(int frameType);
    // Shows and raises the window, maximized both ways or not.
    void SetMaximized(bool maximized);
    void SetNetWmState(bool add, const char* first, const char* second);
    bool IsIconic() const;
    void DestroyWindow();

    unsigned long window_ = 0;
    _XIC* inputContext_ = nullptr;
    bool inputContextTried_ = false;
    bool listed_ = false;
    bool quitOnClose_ = false;
    bool quitWhenLastClosed_ = true;
    int width_ = 0;
    int height_ = 0;
    bool minimized_ = false;
    bool active_ = false;
    ClickTracker clicks_;
};
