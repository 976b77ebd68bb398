#pragma once
#include "platform/windowevent.h"

class GameForm;

// What a GameForm calls on the application side: the window's context (its
// display, screens and input routing) lives there. All calls come on the main
// thread; the form's EGL context is current during each of them. The form
// does not own its sink: the sink must stay alive until its OnClosing.
class WindowEventSink {
public:
    virtual ~WindowEventSink() = default;

    // Make this window's context the current one; called before every frame and
    // every event of the window, before the form makes its EGL context current.
    virtual void OnMakeCurrent(GameForm& form) = 0;
    // Input, size changes and activation, in arrival order. Close requests are
    // handled by the form itself (it closes).
    virtual void OnWindowEvent(GameForm& form, const WindowEvent& event) = 0;
    // One frame: update and, when the picture changed, draw. The form swaps
    // the buffers afterwards if FrameDrawn says a picture was drawn.
    virtual void OnFrame(GameForm& form) = 0;
    // Whether the last OnFrame drew a new picture; false keeps the one on
    // the window (no swap).
    virtual bool FrameDrawn() { return true; }
    // The window's contents were lost (exposed again): the next frame must draw.
    virtual void OnPictureLost(GameForm& form) { (void)form; }
    // The window is closing: release what belongs to it while its EGL context
    // is still current. The form forgets the sink afterwards.
    virtual void OnClosing(GameForm& form) = 0;
};
