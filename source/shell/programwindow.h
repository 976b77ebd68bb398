#pragma once
#include "Vexo/base/refcountable.h"

#include <memory>
#include <string>

class GameForm;
class MainWindowSink;
class RTContext;
class ScreenshotTrail;

// The main window with everything it runs: the clipboard, the screen
// factories, the window context, the media archive, the reference tables, the
// X window with its GL context and the application core. The program opens
// one for its whole life; a test that drives the real program opens one in
// its own process. Close (or the destructor) takes it down in order.
//
// The process-wide objects (ProcessGlobals, AppGlobals, the code page) must be
// made before Open. Main thread only.
class ProgramWindow {
public:
    // dataFolder: the per-user folder ("" when there is none to keep files in).
    explicit ProgramWindow(std::string dataFolder);
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    // Opens and shows the main window and starts the application in it; false
    // with the reason in error when no window or GL context can be made.
    // trail (optional, not owned) gets a picture of each screen reached.
    bool Open(std::string& error, ScreenshotTrail* trail = nullptr);
    // The window's close and what is left after it, in order; idempotent.
    void Close();

    GameForm* Form() const;
    RTContext* Context() const;

private:
    std::string dataFolder_;
    RefPtr<RTContext> context_;
    std::unique_ptr<MainWindowSink> sink_;
    RefPtr<GameForm> form_;
    bool opened_ = false;
    bool closed_ = false;
};
