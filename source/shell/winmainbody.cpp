#include "source/shell/winmainbody.h"


#include "Vexo/base/textutil.h"
#include "Vexo/ui/processglobals.h"
#include "platform/crashreport.h"
#include "platform/heaprelease.h"
#include "platform/processentry.h"
#include "platform/serverenvironment.h"
#include "platform/singleinstance.h"
#include "platform/userdirs.h"
#include "platform/winform.h"
#include "source/frame/appconfig.h"
#include "source/shell/appglobals.h"
#include "source/shell/crashupload.h"
#include "source/shell/loginui.h"
#include "source/shell/mainloop.h"
#include "source/shell/programwindow.h"
#include "source/shell/screenshottrail.h"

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

volatile sig_atomic_t g_stopRequested = 0;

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

void RequestStop(int) { g_stopRequested = 1; }

// Ctrl+C and a polite kill close the window like the user would, so the
// program ends through its normal shut-down.
void CatchStopSignals()
{
    struct sigaction action{};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Turns of the main loop until the window closes; a stop signal or the
// last asked-for frame closes it, and the next turn sees the quit.
void RunMainLoop(const StartOptions& options)
{
    long frames = 0;
    for (;;) {
        if (g_stopRequested)
            WinForm::CloseAll(true);
        if (!MainLoop::Turn())
            return;
        if (options.frames > 0 && ++frames >= options.frames)
            WinForm::CloseAll(true);
    }
}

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
    SingleInstance::Claim claim = instance.Start(folder);
    if (claim == SingleInstance::Claim::OtherRunning)
        return 0;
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
        RunMainLoop(options);
    } else {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        status = 1;
    }
    window.Close();
    instance.Release();
    CrashReport::Uninstall();
    return status;
}
