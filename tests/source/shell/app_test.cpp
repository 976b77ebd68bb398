// The application core: the fixed start-up and shut-down orders (with the
// state each step finds), the downloaded tables' checks at start-up, and the
// morning's daily resets under a settable clock, on an off-screen window
// context with the program's own media folder.
#include "support/rtcontextfixture.h"

#include "Vexo/base/asynctask.h"
#include "Vexo/base/clock.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/files/filesystem.h"
#include "platform/shellopen.h"
#include "source/frame/customuimanager.h"
#include "source/frame/userprofile.h"
#include "source/market/brokerpreset.h"
#include "source/market/emojipreset.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/net/kezstompclient.h"
#include "source/net/schoolapi.h"
#include "source/shell/app.h"
#include "source/shell/appengine.h"
#include "source/shell/updateui.h"

#include <gtest/gtest.h>

#include "support/taiwantime.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A feed client that never connects and notes what the core asks of it.
class FakeFeed : public KezStompClient {
public:
    // The log is shared, not borrowed, so the destructor can still write to it whoever deletes the
    // feed and whenever that happens.
    FakeFeed(std::shared_ptr<Log> log, std::string name) : log_(std::move(log)), name_(std::move(name)) {}
    ~FakeFeed() override { log_->push_back("delete " + name_); }
    std::string GetUrl() override { return "wss://127.0.0.1:9/none"; }
    void OnSocketOpen() override {}
    void OnMessage(const std::string&, const std::string&, const std::string&) override {}
    void Disconnect() override
    {
        log_->push_back("disconnect " + name_);
        KezStompClient::Disconnect();
    }
    void Tick(float dt) override
    {
        ++ticks;
        lastDt = dt;
    }

    int ticks = 0;
    // No tick yet; a first tick of 0 seconds can be told from this.
    float lastDt = -1.0f;

private:
    std::shared_ptr<Log> log_;
    std::string name_;
};

// Takes the place of the real engine and writes its life-cycle calls to the log the feeds also
// use, so one list shows how engine and feed calls interleave. The device flag is true from Init
// until ReleaseDevice, and the resize test depends on it.
class FakeEngine : public AppEngine {
public:
    explicit FakeEngine(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void Init(int width, int height, void*, const std::string&) override
    {
        log_->push_back("engine init " + std::to_string(width) + "x" + std::to_string(height));
        device_ = true;
    }
    bool HasDevice() const override { return device_; }
    void Resize(int width, int height) override
    {
        log_->push_back("engine resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void Pause() override { log_->push_back("engine pause"); }
    void Resume() override { log_->push_back("engine resume"); }
    void ReleaseScene() override { log_->push_back("engine scene"); }
    void ReleaseTextureManager() override { log_->push_back("engine textures"); }
    void ReleaseDevice() override
    {
        log_->push_back("engine device");
        device_ = false;
    }

private:
    std::shared_ptr<Log> log_;
    bool device_ = false;
};

std::string ClockText(const tm& t)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// The packaged stock table's header and its first `rows` tradable rows
// (market 1 to 3); with dropColumn the last column goes. rows < 0: all of
// them; *total receives how many there are.
std::string StockTableText(int rows, bool dropColumn, int* total = nullptr)
{
    std::ifstream in(MORV_SOURCE_DIR "/media/stock.txt");
    std::string line;
    std::string out;
    // Stays -1 if the header has no IsListed; each row then reads as an empty market and is left
    // out.
    int marketColumn = -1;
    int taken = 0;
    // The flag drops in the loop's own step, which a continue still runs, so only the first line
    // is taken as the header.
    for (bool header = true; std::getline(in, line); header = false) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        if (header) {
            for (size_t i = 0; i < cells.size(); ++i)
                if (cells[i] == "IsListed")
                    marketColumn = static_cast<int>(i);
        } else {
            // getline yields no cell after a trailing tab, so a row can hold fewer cells than the
            // header and the index is checked first.
            const std::string market = marketColumn >= 0 && marketColumn < static_cast<int>(cells.size())
                                           ? cells[static_cast<size_t>(marketColumn)]
                                           : std::string();
            if (market != "1" && market != "2" && market != "3")
                continue;
            // Further rows are passed over, so with a limit *total is the number of rows kept, and
            // with -1 the full count.
            if (rows >= 0 && taken >= rows)
                continue;
            ++taken;
        }
        // Cuts from the last tab on. The header passes here too, so names and cells lose the same
        // column and the table stays regular.
        if (dropColumn)
            line = line.substr(0, line.rfind('\t'));
        out += line + "\n";
    }
    if (total)
        *total = taken;
    return out;
}

// Runs the real App with its outer parts replaced: fake feeds, no workers and a temporary user
// folder. App's hooks are static and outlast a test, so SetUp installs them before Init and
// TearDown takes them back. App's steps are gathered in steps, engine and feed calls in events.
class AppTest : public RTContextTest {
protected:
    void SetUp() override
    {
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof buffer))
            savedDir_ = buffer;
        // From here on relative paths resolve in the media folder, including those used by the
        // base set-up.
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        RTContextTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be looked up here before its context is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        recorder = OpenScreen("Recorder");
        App::SetStartWorkers(false);
        App::SetFeedClientFactory([this]() {
            std::vector<std::unique_ptr<KezStompClient>> clients;
            for (const char* name : {"exponent", "stock", "warrant"}) {
                auto feed = std::make_unique<FakeFeed>(events, name);
                // The raw pointer lets a test read the ticks while App owns the feed; it dangles
                // once App has deleted the feed.
                feeds.push_back(feed.get());
                clients.push_back(std::move(feed));
            }
            return clients;
        });
        App::SetStepObserver([this](const char* step) { steps.push_back(step); });
    }

    void TearDown() override
    {
        // Shut down while the observer and the fakes are still in place, and before the base class
        // tears down what it set up.
        if (App::IsInitialised())
            App::Shutdown();
        // The observer and the feed factory capture this fixture, so they must be gone before it
        // is destroyed.
        App::SetStepObserver(nullptr);
        App::SetFeedClientFactory(nullptr);
        App::SetFirstScreenFactory(nullptr);
        App::SetEngine(nullptr);
        App::SetStartWorkers(true);
        GameCenter::ResetProcessState();
        RTContextTest::TearDown();
        if (!savedDir_.empty())
            (void)chdir(savedDir_.c_str());
    }

    // Has to run before Init to have an effect. The tests pair a non-empty first time with a
    // downloaded stock.txt and a non-empty second one with broker.txt.
    void WriteProfile(const std::string& lastUpdate, const std::string& lastBrokers)
    {
        userFolder.Write("user_profile.xml", "<?xml version='1.0'?>\n<Profile>\n  <LastUpdateTime>" + lastUpdate +
                                                 "</LastUpdateTime>\n  <LastBrokersUpdateTime>" + lastBrokers +
                                                 "</LastBrokersUpdateTime>\n</Profile>\n");
    }

    void Init() { App::Init(kWidth, kHeight, std::string(), userFolder.Path(), nullptr); }

    // The steps seen since the last call.
    Log TakeSteps()
    {
        // The swap hands the list over and leaves steps empty, so a check sees just the steps
        // since the one before it.
        Log out;
        out.swap(steps);
        return out;
    }

    std::string savedDir_;
    TempFolder userFolder;
    TestUI* recorder = nullptr;
    Log steps;
    std::shared_ptr<Log> events = std::make_shared<Log>();
    // Not owned, and appended to on each start; clear it after a shutdown before the feeds of the
    // next start are used.
    std::vector<FakeFeed*> feeds;
};

TEST_F(AppTest, StartsInItsFixedOrderAndOpensTheUpdateCheck)
{
    // The engine has to be handed over before Init. With one set, the step engine follows the
    // palette; the preload test below sets none and its list lacks that step.
    App::SetEngine(std::make_unique<FakeEngine>(events));
    Init();
    EXPECT_EQ(TakeSteps(), (Log{"presets.string", "presets.broker", "presets.future", "presets.stock",
                                "presets.stocksign", "presets.eventtag", "presets.emoji", "presets.palette", "engine",
                                "connection", "imagecache", "profile", "downloads", "scheduler", "gamecenter", "schoolapi", "feeds",
                                "reset-reference", "first-screen"}));
    EXPECT_EQ(*events, (Log{"engine init 96x64"}));

    // Every table loaded from the media folder; the palette from 7001 on.
    EXPECT_GT(StringPreset::Table().Count(), 0);
    EXPECT_GT(BrokerPreset::Table().Count(), 0);
    EXPECT_GT(FuturePreset::Table().Count(), 0);
    EXPECT_GE(StockPreset::Table().Count(), 2000);
    EXPECT_GT(EmojiPreset::Table().Count(), 0);
    EXPECT_EQ(GetPaletteColorText(0), StringPreset::GetString(7001));
    // Entry i is string 7001 + i, so the twentieth, 19, is 7020.
    EXPECT_EQ(GetPaletteColorText(19), StringPreset::GetString(7020));

    // The services exist and the main data service is the current one.
    EXPECT_NE(App::GetConnection(), nullptr);
    EXPECT_NE(App::GetProfile(), nullptr);
    EXPECT_EQ(UserProfile::Get(), App::GetProfile());
    EXPECT_EQ(App::GetProfile()->filePath, userFolder / "user_profile.xml");
    EXPECT_EQ(TaskScheduler::Get(), App::GetScheduler());
    EXPECT_EQ(GameCenter::GetMain(), App::GetGameCenter());
    EXPECT_EQ(GameCenter::Get(), App::GetGameCenter());
    EXPECT_NE(App::GetSchoolApi(), nullptr);
    EXPECT_EQ(SchoolApi::Instance(), App::GetSchoolApi());
    EXPECT_EQ(App::GetFeedClients().size(), 3u);
    EXPECT_EQ(App::DataPath(), userFolder.Path());

    // The first screen: the update check, open and shown.
    auto* update = dynamic_cast<UpdateUI*>(context->GetUIManager()->FindByName("UpdateUI"));
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->IsLoaded());
    EXPECT_TRUE(update->IsVisible());

    // A second Init changes nothing.
    Init();
    // The first check emptied the list, so an empty one here means the second Init ran no step at
    // all.
    EXPECT_TRUE(TakeSteps().empty());
}

TEST_F(AppTest, TablesPreloadedWhileTheWindowComesUpAreLoadedOnceInTheirOrder)
{
    App::PreloadPresets();
    // A second call while one is in flight starts nothing more.
    App::PreloadPresets();
    Init();
    // The table steps stand once and in the usual order, although they were preloaded and the
    // preload was asked for twice.
    EXPECT_EQ(TakeSteps(), (Log{"presets.string", "presets.broker", "presets.future", "presets.stock",
                                "presets.stocksign", "presets.eventtag", "presets.emoji", "presets.palette",
                                "connection", "imagecache", "profile", "downloads", "scheduler", "gamecenter",
                                "schoolapi", "feeds", "reset-reference", "first-screen"}));
    EXPECT_GE(StockPreset::Table().Count(), 2000);
    EXPECT_EQ(GetPaletteColorText(0), StringPreset::GetString(7001));
    // Once running, a preload is refused; after a restart Init loads again.
    App::PreloadPresets();
    App::FinishPreload();
    EXPECT_TRUE(TakeSteps().empty());
    App::Shutdown();
    // Throws the shutdown steps away, so that front() below is the first step of the restart.
    TakeSteps();
    Init();
    Log again = TakeSteps();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front(), "presets.string");
    EXPECT_GE(StockPreset::Table().Count(), 2000);
}

TEST_F(AppTest, ShutsDownInItsFixedOrderWithEachStepFindingThePreviousDone)
{
    App::SetEngine(std::make_unique<FakeEngine>(events));
    Init();
    TakeSteps();
    events->clear();
    // What each step finds when it starts.
    Log found;
    // Replaces the fixture's observer and refers to found, a local. The shutdown therefore has to
    // happen inside this test, and TearDown removes the observer afterwards.
    App::SetStepObserver([&](const char* step) {
        std::string s = step;
        steps.push_back(s);
        // Three entries at this moment are the three disconnects; a feed deleted early or an
        // engine released early would raise the number.
        if (s == "shutdown.scheduler-stop")
            found.push_back("feeds disconnected: " + std::to_string(events->size()));
        if (s == "shutdown.delete-profile")
            found.push_back(std::string("scheduler gone: ") + (TaskScheduler::Get() ? "no" : "yes"));
        if (s == "shutdown.delete-connection")
            found.push_back(std::string("data service gone: ") + (GameCenter::GetMain() ? "no" : "yes") +
                            ", profile gone: " + (UserProfile::Get() ? "no" : "yes") +
                            ", school gone: " + (SchoolApi::Instance() ? "no" : "yes"));
        if (s == "shutdown.presets")
            found.push_back("strings still there: " + std::to_string(StringPreset::Table().Count() > 0));
    });
    App::Shutdown();

    EXPECT_EQ(TakeSteps(),
              (Log{"shutdown.feeds", "shutdown.scheduler-stop", "shutdown.cancel-requests", "shutdown.scene",
                   "shutdown.texture-manager", "shutdown.device", "shutdown.delete-scheduler",
                   "shutdown.delete-profile", "shutdown.delete-gamecenter", "shutdown.delete-schoolapi",
                   "shutdown.delete-connection",
                   "shutdown.delete-feeds", "shutdown.presets", "shutdown.filesystem"}));
    EXPECT_EQ(found, (Log{"feeds disconnected: 3", "scheduler gone: yes",
                          "data service gone: yes, profile gone: yes, school gone: yes", "strings still there: 1"}));
    // The engine's three releases lie between the disconnects and the deletions, so the
    // disconnected feed objects still exist while the scene goes.
    EXPECT_EQ(*events, (Log{"disconnect exponent", "disconnect stock", "disconnect warrant", "engine scene",
                            "engine textures", "engine device", "delete exponent", "delete stock",
                            "delete warrant"}));
    // Afterwards: no service, empty tables, the disk file system.
    EXPECT_FALSE(App::IsInitialised());
    EXPECT_EQ(App::GetConnection(), nullptr);
    EXPECT_EQ(App::GetGameCenter(), nullptr);
    EXPECT_TRUE(App::GetFeedClients().empty());
    EXPECT_EQ(StringPreset::Table().Count(), 0);
    EXPECT_EQ(StockPreset::Table().Count(), 0);
    EXPECT_EQ(BrokerPreset::Table().Count(), 0);
    EXPECT_EQ(FileSystem::Get(), FileSystem::Stdio());
    // Only once.
    App::Shutdown();
    EXPECT_TRUE(TakeSteps().empty());
}

// One downloaded table: how many rows to write, whether to cut the last column, and whether App
// should keep it over the packaged one.
struct DownloadedTableCase {
    const char* name;
    int rows;
    bool dropColumn;
    bool kept;
};

TEST_F(AppTest, ADownloadedStockTableIsKeptOnlyWithAllColumnsAndAtLeast2000Rows)
{
    const DownloadedTableCase cases[] = {
        {"2000 rows, every column", 2000, false, true},
        {"1999 rows", 1999, false, false},
        {"a column short", 2200, true, false},
    };
    int packaged = 0;
    StockTableText(-1, false, &packaged);
    // The kept table and the fallback are told apart by row count, so the packaged one has to
    // exceed 2000. This also gives the short-column case enough rows, so that it can be refused
    // for its column alone.
    ASSERT_GT(packaged, 2000);
    for (const DownloadedTableCase& c : cases) {
        SCOPED_TRACE(c.name);
        userFolder.Write("stock.txt", StockTableText(c.rows, c.dropColumn));
        WriteProfile("2026/12/11 08:40:00", "");
        Init();
        Log seen = TakeSteps();
        // The step is seen in the refused cases too: it marks that the table was tried, not that
        // it was kept.
        EXPECT_NE(std::find(seen.begin(), seen.end(), "presets.downloaded-stock"), seen.end());
        EXPECT_EQ(std::find(seen.begin(), seen.end(), "presets.downloaded-broker"), seen.end());
        if (c.kept) {
            EXPECT_EQ(StockPreset::Table().Count(), c.rows);
            EXPECT_EQ(App::GetProfile()->LastUpdateTime, "2026/12/11 08:40:00");
        } else {
            // The packaged table instead, and the update forgotten (in memory).
            EXPECT_EQ(StockPreset::Table().Count(), packaged);
            EXPECT_EQ(App::GetProfile()->LastUpdateTime, "");
            EXPECT_NE(TempFolder::Read(userFolder / "user_profile.xml").find("08:40:00"), std::string::npos);
        }
        // Init does nothing while App is running, so each case needs its own shutdown; the feed
        // pointers are stale after it.
        App::Shutdown();
        feeds.clear();
    }
}

TEST_F(AppTest, ADownloadedBrokerTableReplacesThePackagedOne)
{
    // A single row, so a count of 1 proves the packaged brokers are gone and not merged.
    userFolder.Write("broker.txt", "id\ttype\tCodeNo\tName\tKeyword\tType1\tType2\tType3\tType4\tType5\tType6\n"
                                   "1\t3\t9Z01\tOnly\t9Z01-Only\t0\t1\t0\t0\t0\t0\n");
    WriteProfile("", "2026/12/11 08:40:00");
    Init();
    Log seen = TakeSteps();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "presets.downloaded-broker"), seen.end());
    EXPECT_EQ(BrokerPreset::Table().Count(), 1);
    ASSERT_NE(BrokerPreset::Find("9Z01"), nullptr);
    // The types count from 0, so column Type2 is Types[1].
    EXPECT_EQ(BrokerPreset::Find("9Z01")->Types[1], 1);
}

TEST_F(AppTest, UpdateTicksTheDataServiceAndEveryFeedWithTheTimeSinceTheLastTurn)
{
    // The clock is in the test's hands from before Init, so each difference is set by the test
    // alone.
    Clock::SetManual(true);
    Clock::SetTickMs(1000);
    Init();
    App::Update();
    ASSERT_EQ(feeds.size(), 3u);
    for (FakeFeed* feed : feeds) {
        EXPECT_EQ(feed->ticks, 1);
        // The first turn has nothing to measure from and gives 0, not the 1000 ms on the ticker.
        EXPECT_FLOAT_EQ(feed->lastDt, 0.0f);
    }
    Clock::Advance(250);
    App::Update();
    for (FakeFeed* feed : feeds)
        EXPECT_FLOAT_EQ(feed->lastDt, 0.25f);
    // The ticker wraps: the difference is taken unsigned.
    Clock::SetTickMs(0xFFFFFF00u);
    App::Update();
    Clock::SetTickMs(0x100u);
    App::Update();
    // 0x100 - 0xFFFFFF00 wraps to 0x200, which is 512 ms; taken as a signed 64-bit difference it
    // would be far below zero.
    EXPECT_FLOAT_EQ(feeds[0]->lastDt, 0.512f);
}

TEST_F(AppTest, ResizeReachesTheEngineOnlyOnceItHasADevice)
{
    // No engine is set yet, and the one set next has no device yet: both calls must pass without a
    // trace in the log.
    App::Resize(10, 10);
    App::SetEngine(std::make_unique<FakeEngine>(events));
    App::Resize(20, 20);
    Init();
    App::Resize(300, 200);
    EXPECT_EQ(*events, (Log{"engine init 96x64", "engine resize 300x200"}));
}

// ---- the daily reset ----

struct ResetRun {
    const char* name;
    int64_t reference;  // the moment of start-up
    int64_t from;
    int64_t to;
    std::vector<std::string> resets;  // clock times at which a reset ran
};

// A run fires only for thresholds after its reference: a start at 08:27 gets none for 08:25:30.
// Thresholds passed unseen merge into one reset, so a first look at 08:45 fires once for 08:25:30
// and 08:30:00 and again at 09:00:00. A first look at 10:00 comes too late and fires none.
TEST_F(AppTest, DailyResetsFireExactlyAtTheMorningThresholds)
{
    const ResetRun runs[] = {
        {"running across the morning", TaiwanSeconds(2026, 12, 14, 8, 20, 0), TaiwanSeconds(2026, 12, 14, 8, 20, 0),
         TaiwanSeconds(2026, 12, 14, 10, 30, 0), {"08:25:30", "08:30:00", "09:00:00"}},
        {"started at 08:40", TaiwanSeconds(2026, 12, 14, 8, 40, 0), TaiwanSeconds(2026, 12, 14, 8, 40, 0),
         TaiwanSeconds(2026, 12, 14, 10, 30, 0), {"09:00:00"}},
        {"started at 08:27", TaiwanSeconds(2026, 12, 14, 8, 27, 0), TaiwanSeconds(2026, 12, 14, 8, 27, 0),
         TaiwanSeconds(2026, 12, 14, 9, 30, 0), {"08:30:00", "09:00:00"}},
        {"left running overnight", TaiwanSeconds(2026, 12, 13, 15, 0, 0), TaiwanSeconds(2026, 12, 14, 8, 0, 0),
         TaiwanSeconds(2026, 12, 14, 9, 10, 0), {"08:25:30", "08:30:00", "09:00:00"}},
        {"first seen at 08:45 the next day", TaiwanSeconds(2026, 12, 13, 15, 0, 0),
         TaiwanSeconds(2026, 12, 14, 8, 45, 0), TaiwanSeconds(2026, 12, 14, 9, 10, 0), {"08:45:00", "09:00:00"}},
        {"asleep until 10:00", TaiwanSeconds(2026, 12, 13, 15, 0, 0), TaiwanSeconds(2026, 12, 14, 10, 0, 0),
         TaiwanSeconds(2026, 12, 14, 12, 0, 0), {}},
    };
    Clock::SetManual(true);
    Init();
    // A second window's screen manager gets the broadcasts too.
    UIManager* previous = UIManager::GetCurrent();
    auto other = std::make_unique<CustomUIManager>();
    // The new screen is made while this manager is current, and the fixture's own is put back once
    // the screen is shown.
    UIManager::SetCurrent(other.get());
    auto* otherScreen = new TestUI("Other", log);
    ASSERT_TRUE(otherScreen->Load(folder.Write("other.xml", LayoutXml({LayoutObject("Base", 0, 0, 4, 4)}))));
    otherScreen->SetVisible(true);
    int otherResets = 0;
    otherScreen->onEvent = [&otherResets](const UIEvent& event, bool*) { otherResets += event.id == 26; };
    UIManager::SetCurrent(previous);

    for (const ResetRun& run : runs) {
        SCOPED_TRACE(run.name);
        Clock::SetUtcSeconds(run.reference);
        tm reference{};
        TimeUtil::NowTaiwan(reference);
        // Replaces the moment taken at start-up or left by the run before, so the runs do not
        // depend on each other.
        App::SetResetReference(reference);
        std::vector<std::string> fired;
        // Stepping by single seconds shows both the exact second and that a threshold fires once.
        // The first run makes 7801 checks, from 08:20:00 to 10:30:00 inclusive.
        for (int64_t t = run.from; t <= run.to; ++t) {
            Clock::SetUtcSeconds(t);
            if (App::CheckDailyReset()) {
                tm now{};
                TimeUtil::NowTaiwan(now);
                fired.push_back(ClockText(now));
            }
        }
        EXPECT_EQ(fired, run.resets);
        // Each reset: every feed disconnected, event 26 to both windows.
        seen.clear();
        otherResets = 0;
        // Broadcasts wait in the managers until Update, which is why the counters can be cleared
        // after the walk and still catch the whole run.
        context->GetUIManager()->Update(0.0f);
        other->Update(0.0f);
        int resets = 0;
        for (const SeenEvent& e : seen)
            resets += e.id == 26 && e.value == 0 && e.data == 0;
        EXPECT_EQ(resets, static_cast<int>(run.resets.size()));
        EXPECT_EQ(otherResets, static_cast<int>(run.resets.size()));
    }
    size_t disconnects = 0;
    for (const std::string& e : *events)
        disconnects += e.rfind("disconnect ", 0) == 0;
    size_t resets = 0;
    for (const ResetRun& run : runs)
        resets += run.resets.size();
    // The runs list 3 + 1 + 2 + 3 + 2 + 0 = 11 resets, which makes 33 disconnects from three
    // feeds.
    EXPECT_EQ(disconnects, 3u * resets);
    // The screen's handler refers to otherResets, which is declared after other and would be gone
    // first at the end of the scope; destroying the manager here happens while the counter still
    // exists.
    other.reset();
}

TEST_F(AppTest, ADailyResetRenewsTheTokenThenStopsTheFeedsThenTellsEveryWindow)
{
    Init();
    TakeSteps();
    App::DailyReset();
    EXPECT_EQ(TakeSteps(), (Log{"reset.market-lists", "reset.token", "reset.feeds", "reset.broadcast"}));
    EXPECT_TRUE(GameCenter::GetToken().empty());
}

TEST_F(AppTest, TheRedrawCountdownRisesOnlyWhenAskedForMoreOrForced)
{
    App::RequestRedraw(5.0f, 0);
    // Asking for less than is left does not end the countdown; the 1 in the last call forces the
    // smaller value in.
    App::RequestRedraw(2.0f, 0);
    EXPECT_FALSE(App::RedrawExpired());
    App::RequestRedraw(0.0f, 1);
    EXPECT_TRUE(App::RedrawExpired());
}

TEST_F(AppTest, QuitAndShellOpenGoThroughTheirHandlers)
{
    int quits = 0;
    std::vector<std::string> opened;
    App::SetQuitHandler([&quits]() { ++quits; });
    App::SetShellOpenHandler([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    App::Quit();
    EXPECT_TRUE(App::ShellOpen("https://example.test/"));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test/"}));
    // Both handlers refer to locals of this test. Clearing them also lets the calls below reach
    // the desktop's own opener check.
    App::SetQuitHandler(nullptr);
    App::SetShellOpenHandler(nullptr);
    // The desktop's opener refuses anything but web addresses and our own files.
    EXPECT_FALSE(App::ShellOpen("/etc/passwd"));
    EXPECT_FALSE(App::ShellOpen("file:///etc/passwd"));
    EXPECT_FALSE(App::ShellOpen("--help"));
}

} // namespace

namespace {

TEST(ShellOpenTargets, OnlyWebAddressesAndTheProgramsOwnFilesAreHandedToTheDesktop)
{
    TempFolder own;
    TempFolder other;
    const std::string inside = own.Write("Morvanteska_Setup.exe", "MZ");
    const std::string outside = other.Write("x.txt", "x");
    // The link lies in the allowed folder but leads out of it, so comparing path text alone would
    // accept it.
    std::filesystem::create_symlink(outside, own / "link");
    // Targets are judged by where they lead. The .. case starts with the allowed folder's path and
    // then steps up and across, as in /tmp/a/../b, so a prefix test alone would let it through. A
    // file has to exist to be accepted, which is why inside is written first.
    const struct {
        const char* name;
        std::string target;
        bool allowed;
    } cases[] = {
        {"https", "https://files.example/notes.txt", true},
        {"http", "http://files.example/", true},
        {"the per-user folder", own.Path(), true},
        {"a file in it", inside, true},
        {"a file elsewhere", outside, false},
        {"a way out through ..", own.Path() + "/../" + other.Path().substr(other.Path().rfind('/') + 1), false},
        {"a link out of it", own / "link", false},
        {"a missing file", own / "none.exe", false},
        {"a file address", "file://" + inside, false},
        {"an option", "--help", false},
        {"a line break", "https://a.example/\nb", false},
        {"nothing", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellOpen::IsAllowed(c.target, own.Path()), c.allowed) << c.name;
}

} // namespace
