#include "source/shell/winmainbody.h"

#include "Vexo/ui/clipboard.h"

#include "Vexo/ui/processglobals.h"
#include "Vexo/base/textutil.h"
#include "Vexo/files/zipfilesystem.h"
#include "platform/clipboardx11.h"
#include "platform/crashreport.h"
#include "platform/gameform.h"
#include "platform/heaprelease.h"
#include "platform/keepgldriver.h"
#include "platform/processentry.h"
#include "platform/singleinstance.h"
#include "platform/userdirs.h"
#include "platform/x11connection.h"
#include "source/dialogs/clipboardmenuui.h"
#include "source/market/stringpreset.h"
#include "source/shell/app.h"
#include "source/shell/appglobals.h"
#include "source/shell/appconfig.h"
#include "source/shell/appengineimp.h"
#include "source/shell/crashupload.h"
#include "source/shell/gamecenterpagedata.h"
#include "source/shell/loginui.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainloop.h"
#include "source/shell/mainthreadqueue.h"
#include "source/shell/mainwindowsink.h"
#include "source/shell/rtcontext.h"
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
const char kMediaArchive[] = "media.zip";
const char kMediaPrefix[] = "media";
const int kHeapArenas = 4;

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

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string full(path, static_cast<size_t>(length));
    size_t slash = full.rfind('/');
    return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

// The archive in the working folder, else the one beside the program. Without
// one the files are read from the disk.
void MountMedia(const std::string& perUserFolder)
{
    if (ZipFileSystem::Mount(kMediaArchive, kMediaPrefix, perUserFolder.c_str()))
        return;
    std::string folder = ExecutableFolder();
    if (!folder.empty())
        ZipFileSystem::Mount((folder + "/" + kMediaArchive).c_str(), kMediaPrefix, perUserFolder.c_str());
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
    // keeping one each (and the memory they once held).
    HeapRelease::LimitArenas(kHeapArenas);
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

    // Clipboard pictures pass through a file in our private folder.
    Clipboard::SetTempFolder(folder);
    ClipboardX11::Install();
    // Every window makes its clipboard menu as its context starts.
    RTContext::SetClipboardMenuMaker([]() { ClipboardMenuUI::CreateForWindow(); });
    // After sign-in every window gets a main frame; its page frames ask the
    // window's data service.
    App::SetMainFrameFactory([]() -> CustomUI* { return new MainFrameUI; });
    static GameCenterPageData pageData;
    ViewPageframeUI::SetDataService(&pageData);
    RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
    // The archive first, so the reference tables can load while the window
    // and its GL driver come up.
    MountMedia(folder);
    App::PreloadPresets();
    // The main window's frames and close also run the application core.
    MainWindowSink sink(context.Get());
    ScreenshotTrail trail(options.screenshots);
    if (!options.screenshots.empty())
        sink.SetScreenshotTrail(&trail);
    RefPtr<GameForm> form = RefPtr<GameForm>::Adopt(new GameForm(true, &sink));
    App::FinishPreload();
    int status = 0;
    if (!form->Handle()) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: cannot open a window: no X display (DISPLAY is %s)\n", kProgram,
                     display && *display ? display : "not set");
        status = 1;
    } else if (!form->HasEgl()) {
        std::fprintf(stderr, "%s: cannot draw in the window: %s\n", kProgram, form->EglError().c_str());
        status = 1;
    }
    if (status == 0) {
        KeepGlDriverMapped();
        int width = 0, height = 0;
        form->GetClientSize(width, height);
        form->MakeCurrent();
        context->Init(width, height, reinterpret_cast<void*>(form->Handle()));
        App::SetEngine(std::make_unique<AppEngineImp>());
        App::Init(width, height, std::string(), folder, reinterpret_cast<void*>(form->Handle()));
        std::string title = StringPreset::GetString(10000);
        form->SetText(title.empty() ? AppConfig::GetAppTitle() : title);
        form->Show(true);
        RunMainLoop(options);
    }

    // The window's close took the screens, textures and GL with it; what is
    // left goes in order, on this thread.
    form->Close();
    WinForm::ProcessMessages();
    form.Reset();
    context.Reset();
    RTContext::SetClipboardMenuMaker(nullptr);
    ViewPageframeUI::SetDataService(nullptr);
    MainThreadQueue::DrainAll();
    X11Connection::Close();
    instance.Release();
    CrashReport::Uninstall();
    return status;
}
