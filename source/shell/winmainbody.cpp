#include "source/shell/winmainbody.h"

#include "Vexo/ui/clipboard.h"

#include "Vexo/ui/processglobals.h"
#include "Vexo/base/textutil.h"
#include "Vexo/files/zipfilesystem.h"
#include "platform/clipboardx11.h"
#include "platform/crashreport.h"
#include "platform/gameform.h"
#include "platform/processentry.h"
#include "platform/singleinstance.h"
#include "platform/x11connection.h"
#include "source/shell/appconfig.h"
#include "source/shell/crashupload.h"
#include "source/shell/mainloop.h"
#include "source/shell/mainthreadqueue.h"
#include "source/shell/rtcontext.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char kProgram[] = "morvanteska";
const char kMediaArchive[] = "media.zip";
const char kMediaPrefix[] = "media";

volatile sig_atomic_t g_stopRequested = 0;

struct StartOptions {
    long frames = 0;  // 0: run until the window closes
};

bool ParseOptions(int argc, char** argv, StartOptions& options)
{
    for (int i = 1; i < argc; ++i) {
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
    // The library's process-wide objects, before anything that might use them.
    ProcessGlobals::Get();
    TextUtil::SetCodePage(TextUtil::kUtf8CodePage);
    StartOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--frames N]\n", kProgram);
        return 2;
    }
    std::string folder = ProcessEntry::Prepare(std::string(kProgram) + " " + AppConfig::GetVersion());
    SingleInstance instance;
    if (instance.Start(folder) == SingleInstance::Claim::OtherRunning)
        return 0;
    CrashUpload::UploadPending(folder);
    CatchStopSignals();

    // Clipboard pictures pass through a file in our private folder.
    Clipboard::SetTempFolder(folder);
    ClipboardX11::Install();
    RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
    RefPtr<GameForm> form = RefPtr<GameForm>::Adopt(new GameForm(true, context.Get()));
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
        MountMedia(folder);
        int width = 0, height = 0;
        form->GetClientSize(width, height);
        form->MakeCurrent();
        context->Init(width, height, reinterpret_cast<void*>(form->Handle()));
        form->SetText(AppConfig::GetAppTitle());
        form->Show(true);
        RunMainLoop(options);
    }

    // The window's close took the screens, textures and GL with it; what is
    // left goes in order, on this thread.
    form->Close();
    WinForm::ProcessMessages();
    form.Reset();
    context.Reset();
    MainThreadQueue::DrainAll();
    X11Connection::Close();
    instance.Release();
    CrashReport::Uninstall();
    return status;
}
