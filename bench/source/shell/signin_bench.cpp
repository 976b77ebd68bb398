// The program from start to a signed-in user, under a private Xvfb against
// the local services, with the real media archive:
//   StartToLoginFrame  wall time from starting the process to the first
//                      frame of the sign-in screen (the program's picture
//                      trail names each new screen as its first frame is
//                      drawn; the update check's own picture, written one
//                      frame earlier, is included);
//   SignedInMemory     the demo account typed in; the resident memory of the
//                      process (VmRSS) once login state 2 is reached, as a
//                      counter in MiB.
#include <benchmark/benchmark.h>

#include "platform/x11connection.h"
#include "platform/xvfbserver.h"
#include "programspawn.h"
#include "support/standinserver.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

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
        std::vector<std::string> args = {MORVANTESKA_EXE, "--screenshots", scratch + "/shots"};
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

    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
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

    bool Start(std::string& error)
    {
        if (!server.Start(error))
            return false;
        if (!services.Start()) {
            error = "the local services did not start";
            return false;
        }
        return true;
    }

    // A fresh per-user folder for each run.
    std::string NewScratch()
    {
        char pattern[] = "/tmp/morv-signin-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return std::string();
        scratch = pattern;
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

void BM_StartToLoginFrame(benchmark::State& state)
{
    Session session;
    std::string error;
    if (!session.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        Program program;
        if (!program.Start(session.server.DisplayName(), session.NewScratch())) {
            state.SkipWithError("the program did not start");
            return;
        }
        double seconds = program.WaitForLine("-LoginUI.png");
        program.Stop();
        session.DropScratch();
        if (seconds < 0) {
            state.SkipWithError("no sign-in screen");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartToLoginFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void Type(Display* display, unsigned long window, unsigned long keysym, unsigned long& time)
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

void BM_SignedInMemory(benchmark::State& state)
{
    Session session;
    std::string error;
    if (!session.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Display* driver = XOpenDisplay(session.server.DisplayName().c_str());
    if (!driver) {
        state.SkipWithError("no driver connection");
        return;
    }
    double kib = 0;
    for (auto _ : state) {
        Program program;
        if (!program.Start(session.server.DisplayName(), session.NewScratch()) ||
            program.WaitForLine("-LoginUI.png") < 0) {
            state.SkipWithError("no sign-in screen");
            break;
        }
        unsigned long window = X11Connection::FindWindowByClass(driver, "Morvanteska");
        unsigned long time = 1000;
        for (char c : std::string("demo01"))
            Type(driver, window, static_cast<unsigned long>(c), time);
        Type(driver, window, XK_Tab, time);
        for (char c : std::string("secret88"))
            Type(driver, window, static_cast<unsigned long>(c), time);
        Type(driver, window, XK_Return, time);
        double seconds = program.WaitForLine("login state 2");
        if (seconds < 0) {
            state.SkipWithError("not signed in");
            break;
        }
        // The main frame is not there yet: what a signed-in process holds.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kib += static_cast<double>(program.ResidentKiB());
        state.SetIterationTime(seconds);
        program.Stop();
        session.DropScratch();
    }
    XCloseDisplay(driver);
    state.counters["rss_mib"] = benchmark::Counter(kib / 1024.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SignedInMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
