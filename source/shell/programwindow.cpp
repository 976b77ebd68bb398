#include "source/shell/programwindow.h"

#include "Vexo/files/zipfilesystem.h"
#include "Vexo/ui/clipboard.h"
#include "platform/clipboardx11.h"
#include "platform/gameform.h"
#include "platform/keepgldriver.h"
#include "platform/winform.h"
#include "platform/x11connection.h"
#include "source/dialogs/clipboardmenuui.h"
#include "source/frame/appconfig.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/stringpreset.h"
#include "source/shell/app.h"
#include "source/shell/appengineimp.h"
#include "source/shell/gamecenterpagedata.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainwindowsink.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {

const char kMediaArchive[] = "media.zip";
const char kMediaPrefix[] = "media";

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

GameCenterPageData& PageData()
{
    static GameCenterPageData pageData;
    return pageData;
}

}  // namespace

ProgramWindow::ProgramWindow(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

ProgramWindow::~ProgramWindow() { Close(); }

GameForm* ProgramWindow::Form() const { return form_.Get(); }

RTContext* ProgramWindow::Context() const { return context_.Get(); }

bool ProgramWindow::Open(std::string& error, ScreenshotTrail* trail)
{
    opened_ = true;
    // Clipboard pictures pass through a file in our private folder.
    Clipboard::SetTempFolder(dataFolder_);
    ClipboardX11::Install();
    // Every window makes its clipboard menu as its context starts.
    RTContext::SetClipboardMenuMaker([]() { ClipboardMenuUI::CreateForWindow(); });
    // After sign-in every window gets a main frame; its page frames ask the
    // window's data service.
    App::SetMainFrameFactory([]() -> CustomUI* { return new MainFrameUI; });
    ViewPageframeUI::SetDataService(&PageData());
    context_ = RefPtr<RTContext>::Adopt(new RTContext);
    // The archive first, so the reference tables can load while the window
    // and its GL driver come up.
    MountMedia(dataFolder_);
    App::PreloadPresets();
    // The main window's frames and close also run the application core.
    sink_ = std::make_unique<MainWindowSink>(context_.Get());
    sink_->SetScreenshotTrail(trail);
    form_ = RefPtr<GameForm>::Adopt(new GameForm(true, sink_.get()));
    App::FinishPreload();
    if (!form_->Handle()) {
        const char* display = std::getenv("DISPLAY");
        error = std::string("cannot open a window: no X display (DISPLAY is ") +
                (display && *display ? display : "not set") + ")";
        return false;
    }
    if (!form_->HasEgl()) {
        error = "cannot draw in the window: " + form_->EglError();
        return false;
    }
    KeepGlDriverMapped();
    int width = 0, height = 0;
    form_->GetClientSize(width, height);
    form_->MakeCurrent();
    context_->Init(width, height, reinterpret_cast<void*>(form_->Handle()));
    App::SetEngine(std::make_unique<AppEngineImp>());
    App::Init(width, height, std::string(), dataFolder_, reinterpret_cast<void*>(form_->Handle()));
    std::string title = StringPreset::GetString(StringId::kAppTitle);
    form_->SetText(title.empty() ? AppConfig::GetAppTitle() : title);
    form_->Show(true);
    return true;
}

void ProgramWindow::Close()
{
    if (!opened_ || closed_)
        return;
    closed_ = true;
    // The window's close takes the screens, textures and GL with it; what is
    // left goes in order, on this thread.
    if (form_) {
        form_->Close();
        WinForm::ProcessMessages();
    }
    form_.Reset();
    context_.Reset();
    sink_.reset();
    RTContext::SetClipboardMenuMaker(nullptr);
    ViewPageframeUI::SetDataService(nullptr);
    MainThreadQueue::DrainAll();
    X11Connection::Close();
}
