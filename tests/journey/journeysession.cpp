/*
 * Runs the program inside the calling process, on a private X server and against local services,
 * and drives it by handing window events to a form. Start brings up display, environment,
 * services, globals and window in that order, and Stop takes the window, the services and the
 * display down again. Input calls go to the form that Form picks, then run turns of the main loop
 * so that the program can react. Input and open requests restart a shared quiet period, which Turn
 * counts, so that callers can tell when a page has settled.
 */
#include "journeysession.h"

#include "Vexo/base/clock.h"
#include "Vexo/base/textutil.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/processglobals.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "platform/gameform.h"
#include "platform/heaprelease.h"
#include "platform/registrykey.h"
#include "platform/windowevent.h"
#include "platform/x11connection.h"
#include "source/frame/rtcontext.h"
#include "source/market/gamecenter.h"
#include "source/net/httpconnection.h"
#include "source/shell/app.h"
#include "source/shell/appglobals.h"
#include "source/shell/mainloop.h"
#include "source/shell/programwindow.h"
#include "support/visiblescreens.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

using Wall = std::chrono::steady_clock;

// A deadline only: the services' first start works out the demo market's
// walks, which on a machine running many programs at once takes well over
// the minute a test's stand-in is given (tools/run gives them two).
constexpr int kServicesStartMs = 120000;

WindowEvent Pointer(WindowEvent::Type type, int x, int y, int button)
{
    WindowEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.button = button;
    return event;
}

// The services' "--now" option: Taiwan's wall time (UTC+8) as text.
void AddNowOption(std::vector<std::string>& options, int64_t utcSeconds)
{
    // The shift is added by hand and read back with gmtime_r, so the machine's own time zone plays
    // no part: 0 gives 1970/01/01 08:00:00.
    const time_t taiwan = static_cast<time_t>(utcSeconds + 8 * 3600);
    tm fields{};
    gmtime_r(&taiwan, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &fields);
    options.push_back("--now");
    options.push_back(text);
}

// The lead byte's top bits tell the length: 0xC3 >> 5 is 6, so two bytes; 0xE5 >> 4 is 0xE, so
// three. Whatever matches no test counts as four, and Type cuts that to the bytes left.
size_t Utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    return 4;
}

}  // namespace

// Adds the wall time of an input call (not of one inside another) to the
// session's input time.
class JourneyInputTimer {
public:
    explicit JourneyInputTimer(JourneySession& session) : session_(session) { ++session_.inputDepth_; }
    ~JourneyInputTimer()
    {
        // DoubleClickAt raises the depth to 1 and the ClickAt inside it to 2. When ClickAt ends
        // the depth is 1 and nothing is added; the outer timer reaches 0 and adds the whole span
        // once.
        if (--session_.inputDepth_ == 0)
            session_.inputSeconds_ += std::chrono::duration<double>(Wall::now() - start_).count();
    }

private:
    JourneySession& session_;
    Wall::time_point start_ = Wall::now();
};

JourneySession::JourneySession() = default;

JourneySession::~JourneySession() { Stop(); }

bool JourneySession::Start(int screenWidth, int screenHeight, int windowWidth, int windowHeight,
                           std::string& error)
{
    // Set before the first step that can fail, so that Stop also clears up after a Start that gave
    // up halfway.
    started_ = true;
    // The program's own heap settings, so that the memory the journey reads
    // behaves as the program's does.
    HeapRelease::ApplyProgramSettings();
    if (!xvfb_.Start(error, std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24"))
        return false;
    // These come before the services and the program start, so that what they look up afterwards
    // leads to the private display and the temporary folder.
    env_.Set("DISPLAY", xvfb_.DisplayName());
    env_.Set("HOME", folder_ / "home");
    env_.Set("TEMP", folder_ / "temp");
    env_.Set("XDG_CONFIG_HOME", folder_ / "config");
    // Without this variable the XDG default applies, .cache under HOME, which now lies in the
    // temporary folder.
    env_.Unset("XDG_CACHE_HOME");
    env_.Unset("DBUS_SESSION_BUS_ADDRESS");
    std::filesystem::create_directories(folder_ / "temp/Morvanteska");
    std::filesystem::permissions(folder_ / "temp/Morvanteska", std::filesystem::perms::owner_all);
    if (windowWidth > 0 && windowHeight > 0) {
        // As a window of an earlier run left it.
        RegistryKey key;
        if (!key.Open(RegistryKey::DefaultPath()) || !key.SetDword("width", static_cast<uint32_t>(windowWidth)) ||
            !key.SetDword("height", static_cast<uint32_t>(windowHeight))) {
            error = "cannot keep the window size in " + RegistryKey::DefaultPath();
            return false;
        }
    }
    std::vector<std::string> options = {"--live-market"};
    if (marketTime_ > 0) {
        AddNowOption(options, marketTime_);
        // The offset is a difference, so time keeps running: a market time of 5000 set when the
        // machine reads 3000 gives 2000, and ten seconds later the program's clock reads 5010.
        Clock::SetWallOffset(marketTime_ - static_cast<int64_t>(time(nullptr)));
    }
    if (!services_.Start(std::string(), options, kServicesStartMs)) {
        error = "the local services did not start: " + services_.Log();
        return false;
    }
    // The media archive is packed beside the program.
    if (chdir(MORV_BINARY_DIR "/source") != 0) {
        error = "no folder " MORV_BINARY_DIR "/source";
        return false;
    }
    // The working directory chosen above holds for the whole process, and Stop leaves it as it is;
    // relative paths resolve against it from here on.
    ProcessGlobals::Get();
    AppGlobals::Build();
    TextUtil::SetCodePage(TextUtil::kUtf8CodePage);
    program_ = std::make_unique<ProgramWindow>(folder_ / "temp/Morvanteska");
    return program_->Open(error);
}

void JourneySession::Stop()
{
    if (!started_)
        return;
    // Cleared first, so a second call, such as the destructor's after an explicit Stop, does
    // nothing.
    started_ = false;
    window_ = RefPtr<GameForm>();
    // The window closes while its display and services are still up; the X server goes last.
    if (program_)
        program_->Close();
    program_.reset();
    services_.Stop();
    xvfb_.Stop();
    // The offset belongs to the process, not to this session, so a later session would otherwise
    // start with it.
    Clock::SetWallOffset(0);
}

GameForm* JourneySession::Form() const
{
    // The reference keeps the form object alive after its window has closed, which is why it can
    // still be asked whether it is listed. Once it is not, the main window takes over without a
    // call to UseWindow.
    if (window_ && window_->IsListed())
        return window_.Get();
    return program_ ? program_->Form() : nullptr;
}

RTContext* JourneySession::Context() const
{
    // A chosen window whose event sink is not an RTContext gives null here; there is no fall back
    // to the main window's context while it stays listed.
    if (window_ && window_->IsListed())
        return dynamic_cast<RTContext*>(window_->EventSink());
    return program_ ? program_->Context() : nullptr;
}

std::vector<GameForm*> JourneySession::OtherWindows() const
{
    std::vector<GameForm*> found;
    GameForm* main = program_ ? program_->Form() : nullptr;
    for (size_t i = 0; i < WinForm::FormCount(); ++i)
        if (auto* form = dynamic_cast<GameForm*>(WinForm::FormAt(i)))
            if (form != main && form->IsListed())
                found.push_back(form);
    return found;
}

void JourneySession::UseWindow(GameForm* form)
{
    window_ = RefPtr<GameForm>(form);
    // Another window's requests were not watched so far.
    Touched();
}

void JourneySession::Touched()
{
    idleSince_ = Wall::now();
    idleTurns_ = 0;
}

void JourneySession::CloseWindow()
{
    Touched();
    // The local reference holds the form through its own close handling. The member is emptied
    // first, so the turns below already watch the main window. With no window chosen, only the
    // quiet period restarts.
    RefPtr<GameForm> form = window_;
    window_ = RefPtr<GameForm>();
    if (!form || !form->IsListed())
        return;
    WindowEvent event;
    event.type = WindowEvent::Type::Close;
    form->WindowProc(event);
    Frames(2);
}

void JourneySession::WindowSize(int& width, int& height) const
{
    // Both stay 0 when there is no context or manager, so a caller can tell that no size was read.
    width = height = 0;
    if (RTContext* context = Context())
        if (UIManager* manager = context->GetUIManager())
            manager->GetScreenSize(width, height);
}

void JourneySession::Turn()
{
    // The loop turns before the requests are looked at, so a reply handed over in this turn no
    // longer counts as open. Without a connection or context the turn counts as quiet.
    MainLoop::Turn();
    HTTPConnection* connection = App::GetConnection();
    RTContext* context = Context();
    if (connection && context && !connection->LiveRequests(context).empty()) {
        Touched();
    } else {
        ++idleTurns_;
    }
}

double JourneySession::SecondsWithoutRequests() const
{
    // Time alone is not enough: right after input the answer is 0 until one turn has found nothing
    // open, however long the caller took in between.
    return idleTurns_ > 0 ? std::chrono::duration<double>(Wall::now() - idleSince_).count() : 0.0;
}

void JourneySession::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Turn();
}

std::vector<HTTPConnection::LiveRequest> JourneySession::PendingRequests() const
{
    HTTPConnection* connection = App::GetConnection();
    RTContext* context = Context();
    return connection && context ? connection->LiveRequests(context) : std::vector<HTTPConnection::LiveRequest>();
}

void JourneySession::Run(double seconds)
{
    const auto end = Wall::now() + std::chrono::duration<double>(seconds);
    // The deadline is checked only between turns, so a slow last turn can overrun it; zero seconds
    // runs no turn.
    while (Wall::now() < end)
        Turn();
}

bool JourneySession::RunUntil(const std::function<bool()>& ready, double seconds)
{
    const auto end = Wall::now() + std::chrono::duration<double>(seconds);
    // The condition is asked before the first turn and again after each one, ahead of the
    // deadline. Something that came true in the last turn still counts, even if that turn ran
    // late.
    while (!ready()) {
        if (Wall::now() >= end)
            return false;
        Turn();
    }
    return true;
}

void JourneySession::ClickAt(int x, int y, int button)
{
    const JourneyInputTimer timed(*this);
    Touched();
    GameForm* form = Form();
    if (!form)
        return;
    // The move and the press come in one batch, as X hands them over when
    // the hand moves and presses at once; the release a turn later. Each
    // turn that draws costs a whole frame in software, so a click takes the
    // two turns a real one spans, and the waits after it do the rest.
    form->WindowProc(Pointer(WindowEvent::Type::MouseMove, x, y, button));
    form->WindowProc(Pointer(WindowEvent::Type::MouseDown, x, y, button));
    Frames(1);
    form->WindowProc(Pointer(WindowEvent::Type::MouseUp, x, y, button));
    Frames(1);
}

void JourneySession::Click(const Control* control)
{
    // A null control is ignored, so the result of Named or Captioned can be passed straight in.
    // The centre is rounded down: Left 100 and Width 51 give x 125.
    if (control)
        ClickAt(control->Left + control->Width / 2, control->Top + control->Height / 2);
}

void JourneySession::DoubleClickAt(int x, int y)
{
    const JourneyInputTimer timed(*this);
    // The form sees a full click first, then DoubleClick in place of a second MouseDown, then the
    // second release.
    ClickAt(x, y);
    // Asked for again, because the first click may have closed the window or changed which one is
    // in use.
    if (GameForm* form = Form()) {
        form->WindowProc(Pointer(WindowEvent::Type::DoubleClick, x, y, 0));
        form->WindowProc(Pointer(WindowEvent::Type::MouseUp, x, y, 0));
    }
    Frames(2);
}

void JourneySession::Wheel(int x, int y, int notches)
{
    const JourneyInputTimer timed(*this);
    Touched();
    if (GameForm* form = Form()) {
        WindowEvent event = Pointer(WindowEvent::Type::Wheel, x, y, 0);
        // A notch counts 120, so 3 notches send 360 and a negative count turns the wheel the other
        // way.
        event.wheelDelta = notches * 120;
        form->WindowProc(event);
    }
    Frames(2);
}

void JourneySession::Type(const std::string& text)
{
    const JourneyInputTimer timed(*this);
    Touched();
    GameForm* form = Form();
    for (size_t i = 0; form && i < text.size();) {
        // A sequence cut off at the end of the text is limited to the bytes that remain, so the
        // copy below never reads past the string.
        size_t length = std::min(Utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
        WindowEvent event;
        event.type = WindowEvent::Type::Char;
        std::memcpy(event.text, text.data() + i, length);
        form->WindowProc(event);
        i += length;
    }
    // All characters are delivered before this single turn, so the length of the text adds no
    // frames.
    Frames(1);
}

void JourneySession::Key(int virtualKey)
{
    const JourneyInputTimer timed(*this);
    Touched();
    if (GameForm* form = Form()) {
        WindowEvent down;
        down.type = WindowEvent::Type::KeyDown;
        down.key = virtualKey;
        form->WindowProc(down);
        // The release is a copy of the press and so names the same key. No Char event is sent
        // here; text goes through Type.
        WindowEvent up = down;
        up.type = WindowEvent::Type::KeyUp;
        form->WindowProc(up);
    }
    Frames(1);
}

bool JourneySession::Resize(int width, int height)
{
    Touched();
    GameForm* form = Form();
    if (!form)
        return false;
    int w = width, h = height;
    form->SetClientSize(w, h);
    // XSync waits until the X server has handled the resize request; the turns below then let the
    // program follow it.
    if (Display* display = X11Connection::IfOpen())
        XSync(display, False);
    // Only an exact match ends the wait early. A window that settles at another size makes this
    // return false after 20 seconds.
    return RunUntil(
        [&] {
            int cw = 0, ch = 0;
            WindowSize(cw, ch);
            return cw == width && ch == height;
        },
        20.0);
}

std::vector<UI*> JourneySession::VisibleScreens() const
{
    RTContext* context = Context();
    UIManager* manager = context ? context->GetUIManager() : nullptr;
    return manager ? VisibleScreensOf(*manager) : std::vector<UI*>();
}

UI* JourneySession::FindScreen(const std::string& className) const
{
    // Screens come back to front, so of two visible ones of the same class the one further back is
    // found.
    for (UI* ui : VisibleScreens())
        if (className == ui->GetClassName())
            return ui;
    return nullptr;
}

Control* JourneySession::Captioned(const std::string& caption) const
{
    return CaptionedLabel(VisibleScreens(), caption);
}

Control* JourneySession::Named(UI* screen, const std::string& name)
{
    // Null is accepted so that a FindScreen that found nothing can be passed on; Click then
    // ignores the null control.
    if (!screen)
        return nullptr;
    const YRObject* object = screen->GetProject().FindObject(name);
    return object ? object->GetControl() : nullptr;
}

void JourneySession::StopServices()
{
    // Read before the services stop, since both the setting and the port below are taken from it.
    const std::string host = services_.Host();
    services_.Stop();
    // Stopping gives the environment back; the program keeps to loopback.
    env_.Set("MORVANTESKA_HOST", host);
    // The port is what follows the last colon: localhost:8080 gives 8080. Text without a number
    // there gives 0, which RestartServices refuses.
    restartPort_ = std::atoi(host.substr(host.rfind(':') + 1).c_str());
}

bool JourneySession::RestartServices(std::string& error)
{
    if (restartPort_ <= 0) {
        error = "the services were not stopped";
        return false;
    }
    std::vector<std::string> options = {"--live-market", "--port", std::to_string(restartPort_)};
    // The program's clock has moved on since Start, so its present time is passed and not
    // marketTime_: a market started at 09:00 and brought back ten minutes later resumes at 09:10.
    if (marketTime_ > 0)
        AddNowOption(options, Clock::UtcSeconds());
    if (!services_.Start(std::string(), options, kServicesStartMs)) {
        error = "the local services did not start again: " + services_.Log();
        return false;
    }
    return true;
}

int64_t JourneyTradingDayAt(int hour, int minute)
{
    const int64_t taiwanOffset = 8 * 3600;
    // The offset is added before dividing, so the day changes at Taiwan's midnight: 17:00 UTC on a
    // Thursday already counts as Friday.
    int64_t day = (static_cast<int64_t>(time(nullptr)) + taiwanOffset) / 86400;
    // 1970-01-01 was a Thursday: (day + 4) % 7 is 0 on Sundays.
    const int weekday = static_cast<int>((day + 4) % 7);
    // Day 3, 1970-01-04, gives (3 + 4) % 7 = 0, a Sunday, and two days back is Friday, day 1.
    if (weekday == 0)
        day -= 2;
    else if (weekday == 6)
        day -= 1;
    // For day 1 at 09:30 this is 86400 + 32400 + 1800 - 28800 = 91800, which is 01:30 UTC that
    // day.
    return day * 86400 + hour * 3600 + minute * 60 - taiwanOffset;
}

bool JourneySession::SignInDemo(double startSeconds, double signInSeconds, const std::function<void()>& atLoginScreen)
{
    if (!RunUntil([&] { return FindScreen("LoginUI") != nullptr; }, startSeconds))
        return false;
    if (atLoginScreen)
        atLoginScreen();
    // Looked up only after the callback, which may have run turns and changed the screens.
    UI* login = FindScreen("LoginUI");
    // Typed characters go to the form and not to a control, so each field is clicked first to
    // receive them.
    Click(Named(login, "PhoneEdit"));
    Type("demo01");
    Click(Named(login, "CodeEdit"));
    Type("secret88");
    Click(Named(login, "ConfirmButton"));
    // The login state and the main frame need not change in the same turn, so the wait asks for
    // both.
    return RunUntil([&] { return GameCenter::GetLoginState() == 2 && FindScreen("MainFrameUI") != nullptr; },
                    signInSeconds);
}
