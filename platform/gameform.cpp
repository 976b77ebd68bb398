#include "platform/gameform.h"

#include "Vexo/base/loopwake.h"
#include "platform/framepacer.h"
#include "platform/userdirs.h"
#include "platform/windoweventsink.h"
#include "platform/x11connection.h"

#include <EGL/egl.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

const char kWidthName[] = "width";
const char kHeightName[] = "height";
const int kMaxConfigs = 64;

// Every form on one X connection gets the same EGL display: terminate it only
// when the last form lets go, or closing a second window would pull the main
// window's context from under it.
int g_eglUsers = 0;
// The first window's context: later windows share its textures and buffers,
// so objects the 3-D engine made once (effect textures) draw in every window.
EGLContext g_shareContext = EGL_NO_CONTEXT;
EGLDisplay g_shareDisplay = EGL_NO_DISPLAY;

// Rests until the X server sends something, another thread hands work over,
// a watched socket has bytes or something is due (LoopWake); events already
// read and queued end the rest at once.
void RestUntilDue()
{
    Display* display = X11Connection::IfOpen();
    if (display && XEventsQueued(display, QueuedAfterFlush) > 0)
        return;
    LoopWake::Rest(display ? ConnectionNumber(display) : -1, GameForm::kRestMs, GameForm::kDataGapMs);
}

FramePacer& Pacer()
{
    static FramePacer pacer;
    static bool rated = false;
    if (!rated && X11Connection::IfOpen()) {
        // The display is asked only when a second frame is to be paced.
        pacer.SetRateSource([]() { return X11Connection::RefreshRate(); });
        rated = true;
    }
    return pacer;
}

// Whether a space-separated list holds the word.
bool HasWord(const char* list, const char* word)
{
    const size_t len = std::strlen(word);
    for (const char* p = list; (p = std::strstr(p, word)) != nullptr; p += len) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[len] == '\0' || p[len] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

bool UsableSide(uint32_t stored, int screenSide)
{
    int32_t value = static_cast<int32_t>(stored);
    return value >= 1 && value <= GameForm::kMaxStoredSide && (screenSide <= 0 || value <= screenSide);
}

}  // namespace

GameForm::GameForm(bool isMain, WindowEventSink* sink) : sink_(sink), isMain_(isMain)
{
    Create(0, kFrameResizable);
    SetQuitOnClose(isMain);
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    GetWorkArea(areaX, areaY, areaWidth, areaHeight);
    int width = 0, height = 0;
    DefaultClientSize(areaHeight, width, height);
    // Without the per-user folder the program keeps nothing on disk, and the
    // window size is no exception.
    if (isMain && !UserDirs::PerUserFolder().empty())
        sizeKey_.Open(RegistryKey::DefaultPath());
    if (isMain)
        LoadWindowSize(width, height);
    SetClientSize(width, height);
    // The surface is made once the window has its size: a surface takes a
    // new size only at a swap, so one made at the window's first size would
    // need a swap of a blank picture before the first frame could cover the
    // whole window.
    InitEgl();
    MakeCurrent();
    if (isMain)
        SetPosition(areaX, areaY);
}

GameForm::~GameForm() { ShutdownEgl(); }

void GameForm::SetEventSink(WindowEventSink* sink) { sink_ = sink; }

WindowEventSink* GameForm::EventSink() const { return sink_; }

bool GameForm::IsMain() const { return isMain_; }

void GameForm::MakeCurrent()
{
    if (sink_)
        sink_->OnMakeCurrent(*this);
    if (eglDisplay_)
        eglMakeCurrent(eglDisplay_, eglSurface_, eglSurface_, eglContext_);
}

bool GameForm::Frame()
{
    if (!eglDisplay_)
        return false;
    RefPtr<GameForm> self(this);
    MakeCurrent();
    bool drawn = true;
    if (WindowEventSink* sink = sink_) {
        sink->OnFrame(*this);
        drawn = sink_ == sink ? sink->FrameDrawn() : true;
    }
    // A sink may close the window while it draws. A frame that drew nothing
    // leaves the last picture on the window.
    if (!eglDisplay_ || !drawn)
        return false;
    // A picture for a server that is gone would never be taken, and the
    // swap might not come back (X11Connection::CheckServer).
    if (!X11Connection::CheckServer())
        return false;
    eglSwapBuffers(eglDisplay_, eglSurface_);
    ++swaps_;
    return true;
}

bool GameForm::InitEgl()
{
    if (eglDisplay_)
        return true;
    Display* display = X11Connection::IfOpen();
    if (!display || !Handle()) {
        eglError_ = "no window to draw in (no X display)";
        return false;
    }
    EGLDisplay eglDisplay = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    if (eglDisplay == EGL_NO_DISPLAY)
        return FailEgl("eglGetDisplay");
    if (!eglInitialize(eglDisplay, nullptr, nullptr))
        return FailEgl("eglInitialize");
    eglDisplay_ = eglDisplay;
    ++g_eglUsers;

    const EGLint attributes[] = {EGL_RED_SIZE,        8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 0,
                                 EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
                                 EGL_NONE};
    EGLConfig configs[kMaxConfigs];
    EGLint count = 0;
    if (!eglChooseConfig(eglDisplay, attributes, configs, kMaxConfigs, &count) || count < 1)
        return FailEgl("eglChooseConfig");
    // The surface must match the window's visual; prefer a config made for it.
    XWindowAttributes windowAttributes{};
    XGetWindowAttributes(display, Handle(), &windowAttributes);
    VisualID visual = windowAttributes.visual ? XVisualIDFromVisual(windowAttributes.visual) : 0;
    // Among those, one whose swaps can keep the back buffer's pixels: a
    // frame then redraws only what changed.
    EGLConfig chosen = configs[0];
    bool matched = false;
    for (EGLint i = 0; i < count; ++i) {
        EGLint id = 0;
        if (!eglGetConfigAttrib(eglDisplay, configs[i], EGL_NATIVE_VISUAL_ID, &id) ||
            static_cast<VisualID>(id) != visual)
            continue;
        EGLint types = 0;
        eglGetConfigAttrib(eglDisplay, configs[i], EGL_SURFACE_TYPE, &types);
        const bool preserves = (types & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) != 0;
        if (!matched || preserves)
            chosen = configs[i];
        matched = true;
        if (preserves)
            break;
    }
    eglConfig_ = chosen;

    EGLSurface surface =
        eglCreateWindowSurface(eglDisplay, chosen, static_cast<EGLNativeWindowType>(Handle()), nullptr);
    if (surface == EGL_NO_SURFACE)
        return FailEgl("eglCreateWindowSurface");
    eglSurface_ = surface;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    const EGLContext share = g_shareDisplay == eglDisplay ? g_shareContext : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(eglDisplay, chosen, share, contextAttributes);
    if (context == EGL_NO_CONTEXT && share != EGL_NO_CONTEXT)
        context = eglCreateContext(eglDisplay, chosen, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return FailEgl("eglCreateContext");
    eglContext_ = context;
    if (g_shareContext == EGL_NO_CONTEXT) {
        g_shareContext = context;
        g_shareDisplay = eglDisplay;
    }
    if (!eglMakeCurrent(eglDisplay, surface, surface, context))
        return FailEgl("eglMakeCurrent");
    eglSwapInterval(eglDisplay, 1);
    // The buffer age says before each frame whether the back buffer holds
    // the last picture; without it, a preserving swap keeps it always.
    const char* extensions = eglQueryString(eglDisplay, EGL_EXTENSIONS);
    bufferAge_ = extensions && HasWord(extensions, "EGL_EXT_buffer_age");
    preserved_ = false;
    if (!bufferAge_) {
        EGLint types = 0;
        eglGetConfigAttrib(eglDisplay, chosen, EGL_SURFACE_TYPE, &types);
        if ((types & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) != 0)
            eglSurfaceAttrib(eglDisplay, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED);
        EGLint behaviour = 0;
        preserved_ = eglQuerySurface(eglDisplay, surface, EGL_SWAP_BEHAVIOR, &behaviour) &&
                     behaviour == EGL_BUFFER_PRESERVED;
    }
    eglError_.clear();
    return true;
}

bool GameForm::KeepsPixels() const
{
    if (!eglDisplay_ || !eglSurface_)
        return false;
    if (!bufferAge_)
        return preserved_;
    EGLint age = 0;
    return eglQuerySurface(eglDisplay_, eglSurface_, kBufferAge, &age) && age == 1;
}

void GameForm::ShutdownEgl()
{
    if (!eglDisplay_)
        return;
    if (eglGetCurrentContext() == eglContext_)
        eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (eglContext_ && eglContext_ == g_shareContext) {
        g_shareContext = EGL_NO_CONTEXT;
        g_shareDisplay = EGL_NO_DISPLAY;
    }
    if (eglContext_)
        eglDestroyContext(eglDisplay_, eglContext_);
    if (eglSurface_)
        eglDestroySurface(eglDisplay_, eglSurface_);
    if (--g_eglUsers == 0) {
        eglTerminate(eglDisplay_);
        eglReleaseThread();
    }
    eglDisplay_ = nullptr;
    eglConfig_ = nullptr;
    eglSurface_ = nullptr;
    eglContext_ = nullptr;
}

bool GameForm::HasEgl() const { return eglDisplay_ != nullptr; }

const std::string& GameForm::EglError() const { return eglError_; }

bool GameForm::LoadWindowSize(int& width, int& height)
{
    int screenWidth = 0, screenHeight = 0;
    GetScreenSize(screenWidth, screenHeight);
    uint32_t stored = 0;
    if (!sizeKey_.GetDword(kWidthName, stored) || !UsableSide(stored, screenWidth))
        return false;
    width = static_cast<int>(stored);
    if (sizeKey_.GetDword(kHeightName, stored) && UsableSide(stored, screenHeight))
        height = static_cast<int>(stored);
    return true;
}

void GameForm::SaveWindowSize(int width, int height)
{
    if (width < 1 || height < 1 || !sizeKey_.IsOpen())
        return;
    // One write for both: each is a synced one, on the way to the first picture.
    sizeKey_.SetDwords({{kWidthName, static_cast<uint32_t>(width)}, {kHeightName, static_cast<uint32_t>(height)}});
}

void GameForm::TickAll()
{
    // The list is read afresh on each step: a frame may open or close windows.
    bool drew = false;
    for (size_t i = 0; i < FormCount(); ++i) {
        WinForm* form = FormAt(i);
        if (std::strcmp(form->GetClassName(), kClassName) != 0)
            continue;
        if (X11Connection::Lost())
            return;
        if (auto* game = dynamic_cast<GameForm*>(form))
            drew = game->Frame() || drew;
    }
    if (drew) {
        Pacer().Pace();
        LoopWake::NoteTurn();
        return;
    }
    // Nothing changed on any window: the loop rests until the next input,
    // datum, timer or animation is due.
    RestUntilDue();
    Pacer().Reset();
}

GameForm* GameForm::FindByTitle(const std::string& title)
{
    for (size_t i = 0; i < FormCount(); ++i) {
        WinForm* form = FormAt(i);
        if (std::strcmp(form->GetClassName(), kClassName) != 0 || form->GetText() != title)
            continue;
        if (auto* game = dynamic_cast<GameForm*>(form))
            return game;
    }
    return nullptr;
}

void GameForm::DefaultClientSize(int workAreaHeight, int& width, int& height)
{
    height = workAreaHeight * 4 / 5;
    width = height * 16 / 9;
}

void GameForm::Close()
{
    if (!IsListed())
        return;
    RefPtr<GameForm> self(this);
    MakeCurrent();
    if (WindowEventSink* sink = sink_) {
        sink_ = nullptr;
        sink->OnClosing(*this);
    }
    ShutdownEgl();
    WinForm::Close();
}

const char* GameForm::GetClassName() const { return kClassName; }

void GameForm::WindowProc(const WindowEvent& event)
{
    RefPtr<GameForm> self(this);
    if (event.type != WindowEvent::Type::Close) {
        MakeCurrent();
        // A maximised or minimised size is not one to come back to.
        if (event.type == WindowEvent::Type::Size && event.sizeKind == WindowEvent::SizeKind::Restored && isMain_)
            SaveWindowSize(event.width, event.height);
        if (sink_)
            sink_->OnWindowEvent(*this, event);
    }
    WinForm::WindowProc(event);
}

void GameForm::OnExposed()
{
    if (sink_)
        sink_->OnPictureLost(*this);
}

bool GameForm::FailEgl(const char* step)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", step, static_cast<unsigned>(eglGetError()));
    eglError_ = text;
    ShutdownEgl();
    return false;
}
