#pragma once
#include "platform/registrykey.h"
#include "platform/winform.h"

#include <cstdint>
#include <string>

class WindowEventSink;

// The window that shows the application: an X window of class "Morvanteska"
// with its own EGL window surface and OpenGL ES 1.x context. What it shows and
// how it reacts comes from its WindowEventSink (the application's window
// context); the form itself keeps the EGL objects, the frame loop and, for the
// main window, the remembered client size. Made on the heap and held by
// RefPtr (RefPtr<GameForm>::Adopt(new GameForm(true, sink))): the form list
// holds a reference of its own until the form closes.
class GameForm : public WinForm {
public:
    static constexpr const char* kClassName = "Morvanteska";
    // The largest client side a stored size may give; anything larger is damage.
    static constexpr int kMaxStoredSide = 16384;

    // Creates the hidden window and its EGL context. The main window (isMain)
    // quits the program when it closes and takes its first client size from
    // the settings file (see LoadWindowSize), placed at the work area's
    // top-left corner; other windows take the default size. When the window or
    // EGL cannot be made the form stays without them (Handle() or HasEgl()
    // false, EglError() says why) and draws nothing.
    explicit GameForm(bool isMain, WindowEventSink* sink = nullptr);
    ~GameForm() override;

    void SetEventSink(WindowEventSink* sink);
    WindowEventSink* EventSink() const;
    bool IsMain() const;

    // The sink's context, then this window's EGL context, become current.
    void MakeCurrent();
    // One frame: make current, the sink draws, swap (only when the sink drew
    // a new picture and the X server is still there). Answers whether a
    // picture was put on the window; nothing without EGL.
    bool Frame();

    bool InitEgl();
    void ShutdownEgl();
    bool HasEgl() const;
    const std::string& EglError() const;

    // The stored client size: each stored value that is usable (1 to the screen's
    // size and at most kMaxStoredSide) replaces the one passed in; "height" is
    // only read after a usable "width". False when nothing was replaced.
    bool LoadWindowSize(int& width, int& height);
    // Stores the size (main window only; both values must be 1 or more).
    void SaveWindowSize(int width, int height);

    // One turn of the main loop: a frame of every listed GameForm, then the wait
    // that holds the loop to the display's refresh rate. When no window drew,
    // the loop rests (LoopWake::Rest) until input from the X server, work
    // handed over by another thread, bytes on a socket the turn watches or
    // the earliest time something asked for, and kRestMs at most. Once the
    // server is gone (X11Connection::Lost) nothing is drawn.
    static void TickAll();
    // The longest rest between turns of a loop with nothing to draw or due:
    // what asks for no time of its own (a screen's retry each few frames)
    // still runs four times a second.
    static constexpr uint32_t kRestMs = 250;
    // Data (a posted result, a feed's bytes) ends a rest no sooner than this
    // after the last one ended: a stream of it turns the loop at most about
    // 30 times a second. Input is never held back.
    static constexpr uint32_t kDataGapMs = 33;
    // The first listed GameForm whose title is title, byte for byte.
    static GameForm* FindByTitle(const std::string& title);
    // Height 4/5 of the work area's, width 16/9 of that (integer divisions).
    static void DefaultClientSize(int workAreaHeight, int& width, int& height);

    void Close() override;
    const char* GetClassName() const override;
    void WindowProc(const WindowEvent& event) override;
    void OnExposed() override;

    // Whether the back buffer holds the picture put on the window last (its
    // buffer age is 1, or swaps preserve it): a frame may then draw only
    // what changed.
    bool KeepsPixels() const;

    // Pictures put on the window (frames that drew and swapped).
    uint64_t SwapCount() const { return swaps_; }

private:
    bool FailEgl(const char* step);

    WindowEventSink* sink_ = nullptr;
    bool isMain_ = false;
    RegistryKey sizeKey_;
    void* eglDisplay_ = nullptr;
    void* eglConfig_ = nullptr;
    void* eglSurface_ = nullptr;
    void* eglContext_ = nullptr;
    std::string eglError_;
    uint64_t swaps_ = 0;
    // EGL_EXT_buffer_age is offered; else whether swaps preserve the pixels.
    bool bufferAge_ = false;
    bool preserved_ = false;
    static constexpr int kBufferAge = 0x313D;  // EGL_BUFFER_AGE_EXT
};
