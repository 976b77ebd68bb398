#pragma once
// The real program in this process, as a person meets it: a private Xvfb, the
// local services with their market running, the main window with the
// application, the real layouts from the media archive. Input goes through
// the window's event path (the form's WindowProc, as translated X events do),
// never to a screen's methods.
#include "Vexo/base/refcountable.h"
#include "platform/gameform.h"
#include "platform/scopedenv.h"
#include "platform/xvfbserver.h"
#include "source/net/httpconnection.h"
#include "support/standinserver.h"
#include "support/tempfolder.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Control;
class CustomUI;
class ProgramWindow;
class RTContext;
class UI;

// A weekday's Taiwan time (UTC+8) at hh:mm, today's when today is a weekday
// in Taiwan, else the Friday before: seconds since 1970, UTC.
int64_t JourneyTradingDayAt(int hour, int minute);

class JourneySession {
public:
    JourneySession();
    ~JourneySession();

    // Xvfb (screenWidth x screenHeight), the services, the program's window at
    // the size it kept from an earlier run (windowWidth x windowHeight), or at
    // its default size when those are 0. False with the reason in error.
    bool Start(int screenWidth, int screenHeight, int windowWidth, int windowHeight, std::string& error);
    // Before Start: the Taiwan time (seconds since 1970, UTC) that both the
    // program and the services' market take as now at start, and run on from;
    // 0 (the default) for the machine's time.
    void SetMarketTime(int64_t utcSeconds) { marketTime_ = utcSeconds; }
    void Stop();

    // The window that input, pictures and screens are of: the main window,
    // or the one chosen with UseWindow while it stays open.
    GameForm* Form() const;
    RTContext* Context() const;
    // The program's other windows (a second window, a browse or stock
    // window), in the order they opened.
    std::vector<GameForm*> OtherWindows() const;
    // Input and pictures go to that window from now on; null for the main
    // window again.
    void UseWindow(GameForm* form);
    // The window in use asked to close, as its close box (the window
    // manager's close) asks; the main window is in use again.
    void CloseWindow();
    StandinServer& Services() { return services_; }
    void WindowSize(int& width, int& height) const;

    // The requests the window in use still waits for: each is listed until
    // its reply has been handed to the window.
    std::vector<HTTPConnection::LiveRequest> PendingRequests() const;

    // Turns of the main loop.
    void Frames(int count);
    // How long every turn has found the window in use waiting for no reply
    // (0 while it waits), and in how many turns: a page that asks its next
    // step a few tenths of a second after a reply has had the time to ask.
    // Counted over all of this session's turns since the last input, so a
    // wait that follows another one need not sit through the same quiet
    // again, while a click or a key starts it afresh (what it asks may come
    // a few turns later).
    double SecondsWithoutRequests() const;
    int TurnsWithoutRequests() const { return idleTurns_; }
    // Turns for about that many seconds of wall time.
    void Run(double seconds);
    // Turns until ready() holds or the deadline passes; answers ready().
    bool RunUntil(const std::function<bool()>& ready, double seconds);

    // A person's hand: the pointer moves there, presses and lets go.
    void ClickAt(int x, int y, int button = 0);
    // At the centre of the control's rectangle.
    void Click(const Control* control);
    void DoubleClickAt(int x, int y);
    void Wheel(int x, int y, int notches);
    // Each character typed in turn (UTF-8).
    void Type(const std::string& text);
    // A key (virtual-key code) pressed and let go.
    void Key(int virtualKey);
    // The window resized the way a desktop resizes it (X), until its context
    // follows; false when it did not.
    bool Resize(int width, int height);
    // Wall time spent in the input calls above (the turns each takes for
    // the window to follow), for the log of where a walk's time goes.
    double InputSeconds() const { return inputSeconds_; }

    // The visible, not closing screens of the window, back to front, with
    // their visible children after each.
    std::vector<UI*> VisibleScreens() const;
    // The first visible screen of that class name (children included), or null.
    UI* FindScreen(const std::string& className) const;
    // The visible clickable control whose caption is caption, on the topmost
    // visible screen that has one; null when none.
    Control* Captioned(const std::string& caption) const;
    // A named control of a screen (its layout object), or null.
    static Control* Named(UI* screen, const std::string& name);

    // The demo account signed in as a person signs in: waits up to
    // startSeconds for the login screen, runs atLoginScreen (when set) with
    // it on show, types the demo phone number and code, confirms, and waits
    // up to signInSeconds for the signed-in main frame. False when either
    // wait ran out.
    bool SignInDemo(double startSeconds, double signInSeconds, const std::function<void()>& atLoginScreen = {});

    // The local services go away while the program runs: the program's
    // settings still name their port, where nothing answers now.
    void StopServices();
    // And come back on the same port, their market at the program's time;
    // false with the reason in error.
    bool RestartServices(std::string& error);

private:
    // One turn of the main loop, then whether the window in use waits for a reply.
    void Turn();
    // Input came, or a request was open: the quiet starts again.
    void Touched();

    TempFolder folder_;
    ScopedEnv env_;
    XvfbServer xvfb_;
    StandinServer services_;
    std::unique_ptr<ProgramWindow> program_;
    RefPtr<GameForm> window_;
    bool started_ = false;
    int64_t marketTime_ = 0;
    int restartPort_ = 0;
    std::chrono::steady_clock::time_point idleSince_ = std::chrono::steady_clock::now();
    int idleTurns_ = 0;
    double inputSeconds_ = 0.0;
    int inputDepth_ = 0;
    friend class JourneyInputTimer;
};
