#pragma once
#include "Vexo/display/shaperect.h"

class CustomUI;

// What every screen needs of its window's main frame: whether it is there
// and showing, where the content area lies, and showing its active page
// again. The main frame registers itself while it exists.
class MainFrameHost {
public:
    virtual ~MainFrameHost() = default;

    // The frame as a screen.
    virtual CustomUI* GetFrameScreen() = 0;
    // The content area, in window pixels.
    virtual ShapeRect GetContentRect() const = 0;
    virtual void ReshowActivePage() = 0;

    // The current window context's frame, or null (without a current
    // context: the one frame set without a context).
    static MainFrameHost* Current();
    // Registers the frame with the current window context.
    static void SetCurrent(MainFrameHost* frame);
    // Like SetCurrent(nullptr), but only while the frame is the registered one.
    static void Leave(MainFrameHost* frame)
    {
        if (Current() == frame)
            SetCurrent(nullptr);
    }
};
