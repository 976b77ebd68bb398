#include "source/shell/app.h"

#include "Vexo/base/asynctask.h"
#include "Vexo/base/chaintrace.h"
#include "Vexo/base/clock.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/display/shapefontwin32.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "platform/basesocket.h"
#include "platform/gameform.h"
#include "platform/shellopen.h"
#include "platform/winform.h"
#include "source/frame/customui.h"
#include "source/frame/customuimanager.h"
#include "source/frame/rtcontext.h"
#include "source/frame/secondwindowopener.h"
#include "source/frame/userprofile.h"
#include "source/market/brokerpreset.h"
#include "source/market/emojipreset.h"
#include "source/market/eventtagpreset.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/presetdb.h"
#include "source/market/presetrefresh.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stocksignpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/brisvanestockminutekbarstomp.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/downloadmanager.h"
#include "source/net/httpconnection.h"
#include "source/net/imagecache.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/kezstockstompclient.h"
#include "source/net/kezwarrantstompclient.h"
#include "source/net/schoolapi.h"
#include "source/net/schoolstomp.h"
#include "source/shell/appengine.h"
#include "source/shell/updateui.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// The fewest records a downloaded stock table may hold to be trusted.
constexpr int kMinDownloadedStocks = 2000;
constexpr int kWorkerThreads = 10;
// A window opened beside the main one, kept until it closes.
struct SecondWindow {
    RefPtr<GameForm> form;
    RefPtr<RTContext> context;
    std::unique_ptr<GameCenter> gameCenter;
};

struct AppState {
    bool initialised = false;
    std::string dataFolder;
    std::unique_ptr<AppEngine> engine;
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<UserProfile> profile;
    std::unique_ptr<GameCenter> gameCenter;
    std::unique_ptr<SchoolApi> schoolApi;
    std::unique_ptr<HTTPConnection> connection;
    std::vector<std::unique_ptr<KezStompClient>> feedClients;
    tm resetReference{};
    float redrawCountdown = 0.0f;
    uint32_t lastUpdateMs = 0;
    bool updatedOnce = false;
    // Signed in with a data-centre token and current tables when last looked
    // at (the feeds connect ahead as it becomes so).
    bool feedsAhead = false;
    std::vector<SecondWindow> secondWindows;
    std::thread preload;
    std::mutex preloadLock;
    bool preloaded = false;

    std::function<CustomUI*()> mainFrameFactory;
    std::function<CustomUI*()> firstScreenFactory;
    std::function<std::vector<std::unique_ptr<KezStompClient>>()> feedFactory;
    std::function<void()> quit;
    std::function<bool(const std::string&)> shellOpen;
    std::function<void(const char*)> observer;
    bool startWorkers = true;
};

// Set on the thread that loads the tables ahead of the window.
thread_local bool t_preloading = false;

AppState& State()
{
    static AppState state;
    return state;
}

void Step(const char* name)
{
    if (State().observer)
        State().observer(name);
}

// The seven feed clients, in the order they are ticked and disconnected.
std::vector<std::unique_ptr<KezStompClient>> DefaultFeedClients(HTTPConnection* connection)
{
    std::vector<std::unique_ptr<KezStompClient>> clients;
    clients.push_back(std::make_unique<BrisvaneFutureStomp>());
    clients.push_back(std::make_unique<BrisvaneStockStomp>());
    clients.push_back(std::make_unique<BrisvaneStockMinuteKBarStomp>());
    clients.push_back(std::make_unique<KezExponentStompClient>());
    clients.push_back(std::make_unique<KezStockStompClient>());
    clients.push_back(std::make_unique<KezWarrantStompClient>());
    clients.push_back(std::make_unique<SchoolStomp>(connection));
    return clients;
}

// The data service's periodic reference-data check runs the refresh chain,
// whose library sits above the data service's.
void RunPresetRefresh(GameCenter& center) { PresetRefresh::RefreshStockPresets(center); }

// Replaces a downloaded stock table that has lost columns or rows by the
// packaged one and forgets that it was downloaded.
void LoadDownloadedTables(UserProfile& profile, const std::string& folder)
{
    if (!profile.LastUpdateTime.empty()) {
        Step("presets.downloaded-stock");
        StockPresetDB& stocks = StockPreset::Table();
        int columns = stocks.ColumnCount();
        stocks.Clear();
        LoadStockPresetFile(folder + StockPreset::FileName());
        if (stocks.ColumnCount() != columns || stocks.Count() < kMinDownloadedStocks) {
            stocks.Clear();
            LoadStockPresets();
            CS_Lock::Guard guard(profile.lock);
            profile.LastUpdateTime.clear();
        }
    }
    if (!profile.LastBrokersUpdateTime.empty()) {
        Step("presets.downloaded-broker");
        BrokerPreset::Table().Clear();
        LoadBrokerPresetFile(folder + BrokerPreset::FileName());
    }
}

// Whether the reset for the threshold hh:mm:ss is due at now.
bool ResetDue(const tm& reference, const tm& now, int hour, int minute, int second)
{
    return !TimeUtil::SameDay(reference, now) || TimeUtil::IsBefore(reference, hour, minute, second);
}

int SecondsOfDay(const tm& t) { return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec; }

} // namespace

void App::Init(int width, int height, const std::string& currentDirectory, const std::string& dataFolder,
               void* window)
{
    AppState& s = State();
    if (s.initialised)
        return;
    s.initialised = true;
    s.dataFolder = dataFolder;
    if (IFileSystem* files = FileSystem::Get())
        files->SetCurrentDirectory(currentDirectory.c_str());

    FinishPreload();
    if (!s.preloaded)
        LoadPresets();
    s.preloaded = false;

    if (s.engine) {
        Step("engine");
        s.engine->Init(width, height, window, FileSystem::GetCurrentDirectory());
    }

    Step("connection");
    s.connection.reset(HTTPConnection::Create());

    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    Step("imagecache");
    ImageCache::Init(s.connection.get(), folder);

    Step("profile");
    s.profile = std::make_unique<UserProfile>(folder);
    // Without a per-user folder the profile lives in memory only: a bare name
    // would land in whatever folder is current.
    if (!folder.empty())
        s.profile->Load(folder + UserProfile::kFileName);
    LoadDownloadedTables(*s.profile, folder);

    Step("downloads");
    DownloadManager::Instance()->Init(s.connection.get(), dataFolder);

    Step("scheduler");
    s.scheduler = std::make_unique<TaskScheduler>();
    // Its threads are made with the first request, after the first frame:
    // the window's first picture does not wait for them.
    if (s.startWorkers)
        s.scheduler->Start(kWorkerThreads, true);

    Step("gamecenter");
    s.gameCenter = std::make_unique<GameCenter>(s.connection.get());
    GameCenter::SetMain(s.gameCenter.get());
    GameCenter::SetRefreshHandler(&RunPresetRefresh);

    Step("schoolapi");
    s.schoolApi = std::make_unique<SchoolApi>(s.connection.get());

    Step("feeds");
    // The quote feeds present the data centre's token when their session opens.
    KezStompClient::SetBearerTokenSource(&GameCenter::GetToken);
    s.feedClients.clear();
    s.feedClients = s.feedFactory ? s.feedFactory() : DefaultFeedClients(s.connection.get());

    Step("reset-reference");
    TimeUtil::NowTaiwan(s.resetReference);
    s.redrawCountdown = 0.0f;
    s.updatedOnce = false;
    s.feedsAhead = false;

    Step("first-screen");
    CustomUI* first = s.firstScreenFactory ? s.firstScreenFactory() : new UpdateUI;
    // A screen that does not open closes itself; its manager deletes it.
    if (first)
        first->Open(true);
}

void App::PreloadPresets()
{
    AppState& s = State();
    std::lock_guard<std::mutex> guard(s.preloadLock);
    if (s.initialised || s.preload.joinable())
        return;
    try {
        s.preload = std::thread([]() {
            t_preloading = true;
            LoadPresets();
            ShapeFontWin32::PrepareFontConfiguration();
        });
    } catch (const std::system_error&) {
        // No thread to spare: Init loads the tables itself.
        return;
    }
    s.preloaded = true;
}

void App::FinishPreload()
{
    AppState& s = State();
    // One joiner: callers on two threads must not join the loader twice,
    // and the loader itself never waits for its own end.
    if (t_preloading)
        return;
    std::lock_guard<std::mutex> guard(s.preloadLock);
    if (s.preload.joinable())
        s.preload.join();
}

void App::LoadPresets()
{
    Step("presets.string");
    LoadStringPresets();
    Step("presets.broker");
    LoadBrokerPresets();
    Step("presets.future");
    LoadFuturePresets();
    Step("presets.stock");
    LoadStockPresets();
    Step("presets.stocksign");
    LoadStockSignPresets();
    Step("presets.eventtag");
    LoadEventTagPresets();
    Step("presets.emoji");
    LoadEmojiPresets();
    Step("presets.palette");
    InitPalette();
}

void App::Update()
{
    AppState& s = State();
    if (!s.initialised)
        return;
    uint32_t now = Clock::TickMs();
    if (!s.updatedOnce) {
        s.lastUpdateMs = now;
        s.updatedOnce = true;
    }
    float dt = static_cast<float>(static_cast<uint32_t>(now - s.lastUpdateMs)) / 1000.0f;
    s.lastUpdateMs = now;
    if (s.gameCenter)
        s.gameCenter->Update(dt);
    if (s.schoolApi)
        s.schoolApi->Update(dt);
    // Once signed in with a token and current tables, the feeds open their
    // sessions while the first page still waits for the School's lists, so
    // that its subscriptions go out as soon as it asks. (Not before: the
    // table steps go out first, and share the workers and the services.)
    const bool signedIn = s.gameCenter && GameCenter::GetLoginState() == 2 && !GameCenter::GetToken().empty() &&
                          PresetRefresh::IsDone();
    if (signedIn && !s.feedsAhead) {
        ChainTrace("feeds.connect-ahead");
        for (auto& client : s.feedClients)
            client->ConnectAhead();
    }
    s.feedsAhead = signedIn;
    for (auto& client : s.feedClients)
        client->Tick(dt);
    CheckDailyReset();
    LoopWake::CountDown(s.redrawCountdown, dt);
    // A closed second window takes its context and its data-service copy along.
    auto& windows = s.secondWindows;
    for (auto it = windows.begin(); it != windows.end();) {
        if (it->form->IsListed()) {
            ++it;
            continue;
        }
        it = windows.erase(it);
    }
}

bool App::CheckDailyReset()
{
    AppState& s = State();
    tm now{};
    TimeUtil::NowTaiwan(now);
    const int seconds = SecondsOfDay(now);
    struct Threshold {
        int hour, minute, second;
        int windowEnd;  // last second of the day it is checked in
    };
    // In the order they are examined: the latest first.
    static const Threshold kThresholds[] = {
        {9, 0, 0, 9 * 3600 + 59 * 60 + 59},
        {8, 30, 0, 8 * 3600 + 59 * 60 + 59},
        {8, 25, 30, 8 * 3600 + 59 * 60 + 59},
    };
    for (const Threshold& t : kThresholds) {
        int start = t.hour * 3600 + t.minute * 60 + t.second;
        if (seconds < start || seconds > t.windowEnd)
            continue;
        if (!ResetDue(s.resetReference, now, t.hour, t.minute, t.second))
            continue;
        DailyReset();
        s.resetReference = now;
        return true;
    }
    return false;
}

void App::DailyReset()
{
    GameCenter* center = GameCenter::Get();
    // Yesterday's market calendar, institutional figures and constituents go,
    // each under the lock its request's completion fills it under.
    Step("reset.market-lists");
    if (center)
        center->ClearMarketDataOnLogout();
    Step("reset.token");
    if (center)
        center->ResetToken();
    Step("reset.feeds");
    StopFeeds();
    Step("reset.broadcast");
    CustomUIManager::BroadcastEvent(kEventDailyReset, 0, 0, nullptr);
}

void App::StopFeeds()
{
    for (auto& client : State().feedClients)
        client->Disconnect();
}

void App::StopWorkers()
{
    if (!State().initialised)
        return;
    Step("shutdown.feeds");
    StopFeeds();
    StopRequests();
}

void App::StopRequests()
{
    AppState& s = State();
    Step("shutdown.scheduler-stop");
    // A transfer the server never answers would hold its worker, and so the
    // join, until its time-out: live requests are told to stop first, and a
    // feed's connection under way gives up.
    if (s.connection)
        s.connection->CancelAll();
    BaseSocket::AbandonBlockingSteps();
    if (s.scheduler)
        s.scheduler->Stop();
    BaseSocket::ResumeBlockingSteps();
    Step("shutdown.cancel-requests");
    if (s.connection)
        s.connection->CancelAll();
}

void App::Resize(int width, int height)
{
    AppState& s = State();
    if (s.engine && s.engine->HasDevice())
        s.engine->Resize(width, height);
}

void App::Shutdown()
{
    AppState& s = State();
    if (!s.initialised)
        return;
    s.secondWindows.clear();
    StopWorkers();
    if (s.engine) {
        Step("shutdown.scene");
        s.engine->ReleaseScene();
        Step("shutdown.texture-manager");
        s.engine->ReleaseTextureManager();
        Step("shutdown.device");
        s.engine->ReleaseDevice();
    }
    Step("shutdown.delete-scheduler");
    s.scheduler.reset();
    Step("shutdown.delete-profile");
    s.profile.reset();
    Step("shutdown.delete-gamecenter");
    GameCenter::SetRefreshHandler(nullptr);
    if (GameCenter::GetMain() == s.gameCenter.get())
        GameCenter::SetMain(nullptr);
    s.gameCenter.reset();
    Step("shutdown.delete-schoolapi");
    s.schoolApi.reset();
    Step("shutdown.delete-connection");
    // Nothing may still point at the connection once it is gone.
    DownloadManager::Instance()->Init(nullptr, s.dataFolder);
    ImageCache::Init(nullptr, std::string());
    s.connection.reset();
    Step("shutdown.delete-feeds");
    s.feedClients.clear();
    KezStompClient::SetBearerTokenSource(nullptr);
    Step("shutdown.presets");
    BrokerPreset::Table().Clear();
    FuturePreset::Table().Clear();
    StockPreset::Table().Clear();
    StringPreset::Table().Clear();
    StockSignPreset::Table().Clear();
    EventTagPreset::Table().Clear();
    EmojiPreset::Table().Clear();
    Step("shutdown.filesystem");
    FileSystem::Reset();
    s.engine.reset();
    s.initialised = false;
}

namespace {

// The screens that show a page in a window of its own open it through the
// floor's opener.
const bool g_secondWindowOpenerSet = (SecondWindowOpener::Set(&App::OpenSecondWindow), true);

} // namespace

RTContext* App::OpenSecondWindow(int width, int height, const std::string& title)
{
    RTContext* previous = RTContext::Current();
    if (GameForm* open = GameForm::FindByTitle(title)) {
        open->RestoreAndActivate();
        open->MakeCurrent();
        return previous;
    }
    SecondWindow second;
    second.context = RefPtr<RTContext>::Adopt(new RTContext);
    second.form = RefPtr<GameForm>::Adopt(new GameForm(false, second.context.Get()));
    second.form->MakeCurrent();
    int w = width, h = height;
    second.form->SetClientSize(w, h);
    second.form->GetClientSize(w, h);
    second.context->Init(w, h, reinterpret_cast<void*>(second.form->Handle()));
    second.form->SetText(title);
    second.form->Show(true);
    // A copy registered with the new window's context (now current).
    if (State().gameCenter)
        second.gameCenter = std::make_unique<GameCenter>(*State().gameCenter);
    if (CustomUI* frame = CreateMainFrame())
        frame->Open(false);
    State().secondWindows.push_back(std::move(second));
    return previous;
}

void App::CloseOtherWindows()
{
    WinForm::CloseAll(false);
    if (auto* main = dynamic_cast<GameForm*>(WinForm::MainForm()))
        main->MakeCurrent();
}

void App::Quit()
{
    if (State().quit) {
        State().quit();
        return;
    }
    WinForm::PostQuit();
}

bool App::ShellOpen(const std::string& target)
{
    if (State().shellOpen)
        return State().shellOpen(target);
    return ShellOpen::Open(target);
}

std::string App::DataPath() { return State().dataFolder; }

void App::RequestRedraw(float seconds, int force)
{
    AppState& s = State();
    if (seconds > s.redrawCountdown || force > 0)
        s.redrawCountdown = seconds;
}

bool App::RedrawExpired() { return State().redrawCountdown <= 0.0f; }

void App::Pause()
{
    AppState& s = State();
    if (s.engine && s.engine->HasDevice()) {
        StopFeeds();
        if (s.profile)
            s.profile->Save();
        s.engine->Pause();
    }
    s.redrawCountdown = -1.0f;
}

void App::Resume()
{
    AppState& s = State();
    if (!s.engine || !s.engine->HasDevice())
        return;
    s.engine->Resume();
    RequestRedraw(30.0f, 0);
}

UserProfile* App::GetProfile() { return State().profile.get(); }
GameCenter* App::GetGameCenter() { return State().gameCenter.get(); }
SchoolApi* App::GetSchoolApi() { return State().schoolApi.get(); }
HTTPConnection* App::GetConnection() { return State().connection.get(); }
TaskScheduler* App::GetScheduler() { return State().scheduler.get(); }
const std::vector<std::unique_ptr<KezStompClient>>& App::GetFeedClients() { return State().feedClients; }
tm App::GetResetReference() { return State().resetReference; }
void App::SetResetReference(const tm& reference) { State().resetReference = reference; }
bool App::IsInitialised() { return State().initialised; }

void App::SetEngine(std::unique_ptr<AppEngine> engine) { State().engine = std::move(engine); }
void App::SetMainFrameFactory(std::function<CustomUI*()> factory) { State().mainFrameFactory = std::move(factory); }

CustomUI* App::CreateMainFrame()
{
    return State().mainFrameFactory ? State().mainFrameFactory() : nullptr;
}

void App::SetFirstScreenFactory(std::function<CustomUI*()> factory)
{
    State().firstScreenFactory = std::move(factory);
}

void App::SetFeedClientFactory(std::function<std::vector<std::unique_ptr<KezStompClient>>()> factory)
{
    State().feedFactory = std::move(factory);
}

void App::SetStartWorkers(bool start) { State().startWorkers = start; }
void App::SetQuitHandler(std::function<void()> quit) { State().quit = std::move(quit); }

void App::SetShellOpenHandler(std::function<bool(const std::string&)> open)
{
    State().shellOpen = std::move(open);
}

void App::SetStepObserver(std::function<void(const char*)> observer) { State().observer = std::move(observer); }
