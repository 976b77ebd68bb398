#pragma once
#include "Vexo/base/refcountable.h"
#include "platform/windoweventsink.h"

class RTContext;
class ScreenshotTrail;

// The main window's side of its form: everything goes to the window's
// context, and besides the application core runs once per frame before the
// screens, follows the window's size and shuts down when the window closes
// (before the context lets go of the screens).
class MainWindowSink : public WindowEventSink {
public:
    explicit MainWindowSink(RTContext* context);
    // Pictures of the screens reached, taken after each frame (not owned;
    // null for none).
    void SetScreenshotTrail(ScreenshotTrail* trail) { trail_ = trail; }

    void OnMakeCurrent(GameForm& form) override;
    void OnWindowEvent(GameForm& form, const WindowEvent& event) override;
    void OnFrame(GameForm& form) override;
    bool FrameDrawn() override;
    void OnPictureLost(GameForm& form) override;
    void OnClosing(GameForm& form) override;

private:
    RefPtr<RTContext> context_;
    ScreenshotTrail* trail_ = nullptr;
};
