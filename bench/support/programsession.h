#pragma once
// The real program under a private Xvfb against the local services, for the
// benchmarks that start it: one run with its standard output read line by
// line (the picture trail's and the login's lines), its resident memory and
// CPU time, and keys typed into its window.
#include "platform/registrykey.h"
#include "platform/x11connection.h"
#include "platform/xvfbserver.h"
#include "programspawn.h"
#include "support/standinserver.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace benchprogram {

// The program to run: MORV_BENCH_PROGRAM when set (another build, to compare
// against), else the one this benchmark was built with.
inline std::string ProgramPath()
{
    const char* other = std::getenv("MORV_BENCH_PROGRAM");
    return other && *other ? std::string(other) : std::string(MORVANTESKA_EXE);
}

using Clock = std::chrono::steady_clock;

// One run of the program with its standard output read line by line.
class Program {
public:
    ~Program() { Stop(); }

    bool Start(const std::string& display, const std::string& scratch)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        std::vector<std::string> args = {ProgramPath(), "--screenshots", scratch + "/shots"};
        std::filesystem::create_directories(scratch + "/shots");
        std::vector<std::string> env = ProgramEnvironment(display, scratch);
        std::vector<char*> argv = SpawnList(args);
        std::vector<char*> envp = SpawnList(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        started_ = Clock::now();
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            pid_ = -1;
            return false;
        }
        out_ = fdopen(fds[0], "r");
        return out_ != nullptr;
    }

    // Seconds from the start until a line containing text; negative when the
    // program ended first.
    double WaitForLine(const std::string& text)
    {
        char line[4096];
        while (out_ && std::fgets(line, sizeof line, out_)) {
            if (std::string(line).find(text) != std::string::npos)
                return std::chrono::duration<double>(Clock::now() - started_).count();
        }
        return -1.0;
    }

    // The next line of the program's output, without its end; false once
    // the output has ended.
    bool ReadLine(std::string& line)
    {
        char text[4096];
        if (!out_ || !std::fgets(text, sizeof text, out_))
            return false;
        line = text;
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        return true;
    }

    // VmRSS in KiB, or -1.
    long ResidentKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string key;
        while (status >> key) {
            if (key == "VmRSS:") {
                long kib = -1;
                status >> kib;
                return kib;
            }
            status.ignore(4096, '\n');
        }
        return -1;
    }

    // User and system CPU seconds of the process so far, or -1.
    double CpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the command's closing parenthesis: state is field 3,
        // utime 14 and stime 15.
        size_t close = text.rfind(')');
        if (close == std::string::npos)
            return -1.0;
        std::vector<std::string> fields;
        std::string field;
        for (size_t i = close + 2; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == ' ') {
                fields.push_back(field);
                field.clear();
            } else {
                field += text[i];
            }
        }
        if (fields.size() < 13)
            return -1.0;
        const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
        return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
    }

    pid_t Pid() const { return pid_; }

    // Ends the process and waits for it; its output stays open to be read
    // to its end (a thread reading it sees the end, and then Stop closes it).
    void Terminate()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    void Stop()
    {
        Terminate();
        if (out_) {
            std::fclose(out_);
            out_ = nullptr;
        }
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    Clock::time_point started_;
};

struct Session {
    XvfbServer server;
    StandinServer services;
    std::string scratch;
    // MORV_BENCH_WINDOW=WxH: the program opens its window at that size, as an
    // earlier run left it (on a screen large enough for it); else at its
    // default size.
    int windowWidth = 0;
    int windowHeight = 0;
    // The benchmark's own connection to the display, for typing into the
    // program's window (StartWithDriver); closed with the session.
    Display* driver = nullptr;
    // What the local services start with ({"--live-market"}: tools/run's
    // living demo market, with the demo account's watch-list groups).
    std::vector<std::string> servicesArgs;

    ~Session()
    {
        if (driver)
            XCloseDisplay(driver);
    }

    bool Start(std::string& error)
    {
        if (const char* window = std::getenv("MORV_BENCH_WINDOW")) {
            if (std::sscanf(window, "%dx%d", &windowWidth, &windowHeight) != 2 || windowWidth <= 0 ||
                windowHeight <= 0) {
                error = std::string("MORV_BENCH_WINDOW is not WxH: ") + window;
                return false;
            }
        }
        if (!server.Start(error, windowWidth > 0 ? "1920x1080x24" : "1280x800x24"))
            return false;
        if (!services.Start(std::string(), servicesArgs)) {
            error = "the local services did not start";
            return false;
        }
        return true;
    }

    // Start, then the driver connection.
    bool StartWithDriver(std::string& error)
    {
        if (!Start(error))
            return false;
        driver = XOpenDisplay(server.DisplayName().c_str());
        if (!driver)
            error = "no driver connection";
        return driver != nullptr;
    }

    // A fresh per-user folder for each run.
    std::string NewScratch()
    {
        char pattern[] = "/tmp/morv-signin-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return std::string();
        scratch = pattern;
        if (windowWidth > 0) {
            const std::string folder = scratch + "/config/Quintavelorix";
            std::error_code ignored;
            std::filesystem::create_directories(folder, ignored);
            RegistryKey key;
            if (!key.Open(folder + "/Morvantes") || !key.SetDword("width", static_cast<uint32_t>(windowWidth)) ||
                !key.SetDword("height", static_cast<uint32_t>(windowHeight)))
                return std::string();
        }
        return scratch;
    }
    void DropScratch()
    {
        std::error_code ignored;
        if (!scratch.empty())
            std::filesystem::remove_all(scratch, ignored);
        scratch.clear();
    }
};

inline void Type(Display* display, unsigned long window, unsigned long keysym, unsigned long& time)
{
    for (bool press : {true, false}) {
        XEvent event{};
        event.xkey.type = press ? KeyPress : KeyRelease;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.time = ++time;
        event.xkey.x = 5;
        event.xkey.y = 5;
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(display, keysym);
        XSendEvent(display, window, False, 0, &event);
        XSync(display, False);
    }
}

// A person's click at (x, y) of the window: the pointer moves there, presses
// and lets go.
inline void ClickAt(Display* display, unsigned long window, int x, int y, unsigned long& time)
{
    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.display = display;
    motion.xmotion.window = window;
    motion.xmotion.root = DefaultRootWindow(display);
    motion.xmotion.time = time;
    motion.xmotion.x = x;
    motion.xmotion.y = y;
    motion.xmotion.same_screen = True;
    XSendEvent(display, window, False, 0, &motion);
    for (bool press : {true, false}) {
        XEvent event{};
        event.xbutton.type = press ? ButtonPress : ButtonRelease;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(display);
        // Far apart in time: never taken for a double click.
        time += 1000;
        event.xbutton.time = time;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent(display, window, False, 0, &event);
    }
    XSync(display, False);
}

// Starts the program and waits for its sign-in screen; when it does not get
// there the benchmark is skipped with the reason.
inline bool StartAtSignInOrSkip(Session& session, Program& program, benchmark::State& state)
{
    if (program.Start(session.server.DisplayName(), session.NewScratch()) &&
        program.WaitForLine("-LoginUI.png") >= 0)
        return true;
    state.SkipWithError("no sign-in screen");
    return false;
}

// Types the demo account's name and password into the sign-in screen.
inline void SignInDemo(Display* driver, unsigned long window)
{
    unsigned long time = 1000;
    for (char c : std::string("demo01"))
        Type(driver, window, static_cast<unsigned long>(c), time);
    Type(driver, window, XK_Tab, time);
    for (char c : std::string("secret88"))
        Type(driver, window, static_cast<unsigned long>(c), time);
    Type(driver, window, XK_Return, time);
}

// Starts the program and signs in; false (with the reason) when it did not get there.
inline bool SignIn(Session& session, Program& program, Display* driver, std::string& error)
{
    if (!program.Start(session.server.DisplayName(), session.NewScratch()) ||
        program.WaitForLine("-LoginUI.png") < 0) {
        error = "no sign-in screen";
        return false;
    }
    SignInDemo(driver, X11Connection::FindWindowByClass(driver, "Morvanteska"));
    if (program.WaitForLine("SignedIn") < 0) {
        error = "not signed in";
        return false;
    }
    return true;
}

// Signs in through the session's driver connection, then sets the market
// feed going at rate ticks a second; when either does not happen the
// benchmark is skipped with the reason.
inline bool SignInWithMarketOrSkip(Session& session, Program& program, benchmark::State& state, double rate = 1.0)
{
    std::string error;
    if (!SignIn(session, program, session.driver, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    std::string answer;
    if (session.services.Control("POST", "feed/market", "{\"enabled\": true, \"rate\": " + std::to_string(rate) + "}", answer) != 200) {
        state.SkipWithError("the market did not start");
        return false;
    }
    return true;
}

// Starts the session with its driver connection; when that fails the
// benchmark is skipped with the reason.
inline bool StartOrSkip(Session& session, benchmark::State& state)
{
    std::string error;
    if (session.StartWithDriver(error))
        return true;
    state.SkipWithError(error.c_str());
    return false;
}

}  // namespace benchprogram
