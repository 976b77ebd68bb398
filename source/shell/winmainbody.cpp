#include "source/shell/winmainbody.h"


#include "Vexo/base/textutil.h"
#include "Vexo/ui/processglobals.h"
#include "platform/crashreport.h"
#include "platform/heaprelease.h"
#include "platform/processentry.h"
#include "platform/serverenvironment.h"
#include "platform/serverwatch.h"
#include "platform/singleinstance.h"
#include "platform/userdirs.h"
#include "platform/winform.h"
#include "platform/x11connection.h"
#include "source/frame/appconfig.h"
#include "source/shell/app.h"
#include "source/shell/appglobals.h"
#include "source/shell/crashupload.h"
#include "source/shell/loginui.h"
#include "source/shell/mainloop.h"
#include "source/shell/programwindow.h"
#include "source/shell/screenshottrail.h"

#include <atomic>
#include <climits>
#include <memory>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

const char kProgram[] = "morvanteska";

// The signal that asked the program to stop; 0 while none did.
volatile sig_atomic_t g_stopSignal = 0;

struct StartOptions {
    long frames = 0;  // 0: run until the window closes
    std::string screenshots;  // folder for a picture of each screen reached
};

bool ParseOptions(int argc, char** argv, StartOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshots") == 0 && i + 1 < argc && argv[i + 1][0] != '\0') {
            options.screenshots = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--frames") != 0 || i + 1 >= argc)
            return false;
        char* end = nullptr;
        long frames = std::strtol(argv[++i], &end, 10);
        if (!end || *end != '\0' || frames < 1)
            return false;
        options.frames = frames;
    }
    return true;
}

struct StopSignal {
    int number;
    const char* name;
};
const StopSignal kStopSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// Only noted here: the main loop does the work at its next turn (at most a
// rest of the loop later).
void RequestStop(int signal) { g_stopSignal = signal; }

// Ctrl+C, a polite kill and the end of the terminal close the window like the
// user would, so the program ends through its normal shut-down.
void CatchStopSignals()
{
    struct sigaction action{};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (const StopSignal& stop : kStopSignals)
        sigaction(stop.number, &action, nullptr);
}

const char* StopSignalName(int signal)
{
    for (const StopSignal& stop : kStopSignals) {
        if (stop.number == signal)
            return stop.name;
    }
    return "a signal";
}

// Turns of the main loop until the window closes or the X server is lost; a
// stop signal or the last asked-for frame closes the window, and the next
// turn sees the quit.
void RunMainLoop(const StartOptions& options)
{
    long frames = 0;
    bool stopping = false;
    for (;;) {
        if (g_stopSignal != 0 && !stopping) {
            stopping = true;
            std::fprintf(stderr, "%s: stopping on %s\n", kProgram, StopSignalName(g_stopSignal));
            WinForm::CloseAll(true);
        }
        if (!MainLoop::Turn())
            return;
        if (options.frames > 0 && ++frames >= options.frames)
            WinForm::CloseAll(true);
    }
}

// Who ends the program once the X server is gone: the main loop, or the
// server watch when the main thread does not come back to do it.
std::atomic<bool> g_endClaimed{false};

// The X server went away under the program. The windows cannot be closed as
// usual: their teardown would ask a server that is not there and a GL driver
// that lost its display. So only what needs no display is done: the feeds and
// requests are stopped and the workers joined, so that no thread writes a
// file or touches a service any more. Then the process ends at once: _exit
// runs no destructor of the static objects (nor the windows', nor the
// driver's), which is sound only because nothing of ours runs on and the
// files kept (profile, window size, tables) are each written whole, synced
// and renamed, when they change, never at the end. From the watch's thread
// (mainStuck) only the step that any thread may take is taken.
[[noreturn]] void EndWithoutDisplay(SingleInstance& instance, bool mainStuck)
{
    if (g_endClaimed.exchange(true)) {
        // The other thread is ending the process.
        for (;;)
            pause();
    }
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "%s: lost the connection to the X display %s (the X server ended or the session closed); "
                 "stopping\n",
                 kProgram, display && *display ? display : "(unnamed)");
    if (mainStuck)
        App::StopRequests();
    else
        App::StopWorkers();
    instance.Release();
    CrashReport::Uninstall();
    std::fflush(nullptr);
    _exit(1);
}

// How long after the server's end the main loop has to notice it (within a
// turn, normally) before the watch takes it to be stuck.
constexpr int kMainStuckAfterMs = 1500;

}  // namespace

int WinMainBody(int argc, char** argv)
{
    // Before any thread: the workers share a few heap arenas instead of
    // keeping one each (and the memory they once held), and large blocks go
    // back to the system when freed.
    HeapRelease::ApplyProgramSettings();
    // The library's process-wide objects, then the program's own, before
    // anything that might use them.
    ProcessGlobals::Get();
    AppGlobals::Build();
    TextUtil::SetCodePage(TextUtil::kUtf8CodePage);
    StartOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--frames N] [--screenshots FOLDER]\n", kProgram);
        return 2;
    }
    // A user who named a server is never signed in to another one.
    std::string refusal;
    if (ServerEnvironment::HostOverrideRefused(&refusal)) {
        std::fprintf(stderr, "%s: %s; not starting\n", kProgram, refusal.c_str());
        return 1;
    }
    std::string folder = ProcessEntry::Prepare(std::string(kProgram) + " " + AppConfig::GetVersion());
    if (folder.empty()) {
        // Said once here and once on the sign-in screen, never passed over.
        std::string notice = "Settings, the remembered password and downloaded tables are not kept: " +
                             UserDirs::PerUserFolderProblem() + ".";
        std::fprintf(stderr, "%s: %s\n", kProgram, notice.c_str());
        LoginUI::SetStartupNotice(notice);
    }
    SingleInstance instance;
    bool raised = false;
    SingleInstance::Claim claim = instance.Start(folder, &raised);
    if (claim == SingleInstance::Claim::OtherRunning) {
        std::fprintf(stderr, "%s: another copy is already running; %s\n", kProgram,
                     raised ? "its window was brought to the front" : "its window was not found on this display");
        return 0;
    }
    if (claim == SingleInstance::Claim::Failed) {
        // Two copies signed in at once is worse than none: without a private
        // place for the lock the program does not start.
        std::fprintf(stderr,
                     "%s: cannot make sure only one copy runs: neither the per-user folder nor "
                     "XDG_RUNTIME_DIR is a private folder for the lock file; not starting\n",
                     kProgram);
        return 1;
    }
    CrashUpload::UploadPending(folder);
    CatchStopSignals();

    ScreenshotTrail trail(options.screenshots);
    ProgramWindow window(folder);
    std::string error;
    int status = 0;
    if (window.Open(error, options.screenshots.empty() ? nullptr : &trail)) {
        ServerWatch watch;
        watch.Start(X11Connection::SocketFd(), kMainStuckAfterMs,
                    [&instance]() { EndWithoutDisplay(instance, true); });
        RunMainLoop(options);
        if (X11Connection::Lost())
            EndWithoutDisplay(instance, false);
    } else if (!X11Connection::Lost()) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        status = 1;
    }
    if (X11Connection::Lost())
        EndWithoutDisplay(instance, false);
    window.Close();
    // A stop signal ends with the status a shell gives a program it ended.
    if (g_stopSignal != 0 && status == 0)
        status = 128 + g_stopSignal;
    instance.Release();
    CrashReport::Uninstall();
    return status;
}
