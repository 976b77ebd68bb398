#pragma once

// The main thread's loop, one turn at a time: every pending window event,
// the clipboard's requests and the work other threads handed to the main
// thread (MainThreadQueue), then, unless a quit was seen, one frame of every
// window (held to the display's rate).
class MainLoop {
public:
    MainLoop() = delete;

    // One turn. Answers false, having drawn no frame, once a quit was seen
    // (everything pending is still delivered first) or the X server was lost
    // (X11Connection::Lost; nothing more is delivered).
    static bool Turn();
};
