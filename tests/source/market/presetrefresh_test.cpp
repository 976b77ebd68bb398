// The reference-data refresh against the local services' lists: the decision,
// the whole chain (tables equal to what was served, the saved tables reading
// back equal, both profile times, the done flag, message 157), failures
// (step 5 saves nothing, a 401 at step 1 empties the token, an empty table
// posts 160), the convertible bonds, and changes applied on the main thread.
#include "support/rtcontextfixture.h"

#include "Vexo/base/asynctask.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/userprofile.h"
#include "source/market/brokerpreset.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/presetrefresh.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "support/fakedevice.h"
#include "support/fakeinternet.h"
#include "support/sharedstandin.h"
#include "support/standinserver.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Asked and Answered add a wildcard to this prefix when they search the server's log. Its second
// "api/" belongs to the step paths themselves, so Asked strips just the leading "/kez2-api/".
const char kDataPrefix[] = "/kez2-api/api/";

// Builds a calendar time in the form tm wants: years from 1900 and months from 0, so year 2026 and
// month 12 are stored as 126 and 11. The weekday, day of the year and daylight-saving fields stay
// zero, so nothing that receives the result may depend on them.
tm At(int year, int month, int day, int hour, int minute, int second)
{
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Every record of a table as the text it saves, by key column.
std::map<std::string, std::string> Rows(PresetDB& table)
{
    std::map<std::string, std::string> rows;
    std::vector<std::string> columns = table.ColumnNames();
    // The callback returns true to keep ForEach going. The map sorts by key, so two tables compare
    // equal whatever order they are walked in, but the whole row is the value, so a differing id
    // or field still shows. Two records with one key would leave just the later row.
    table.ForEach([&](BasePreset* record) {
        std::string row;
        table.WriteRow(record, row);
        // The key is the third cell (after id and type).
        size_t first = row.find('\t');
        // For a row "7\t2\t1101\tName" the TABs are at 1, 3 and 8, so the key is the 4 characters
        // from position 4, "1101". If no third TAB follows, the length becomes huge and substr
        // stops at the end of the row.
        size_t second = row.find('\t', first + 1);
        size_t third = row.find('\t', second + 1);
        rows[row.substr(second + 1, third - second - 1)] = row;
        return true;
    });
    return rows;
}

// Runs the real refresh against the local server with a token already fetched. Replies are read on
// workers and queued, so nothing they bring reaches the tables until a test drains the main
// thread's queue, normally through Pump or Settle. The preset tables and the GameCenter and
// PresetRefresh state are static, so both SetUp and TearDown reset them to keep one test from
// leaking into the next.
class PresetRefreshTest : public SharedStandin<RTContextTest> {
protected:

    void SetUp() override
    {
        // The working directory belongs to the whole process, so it is remembered here and put
        // back at the end of TearDown. If getcwd fails, savedDir_ stays empty and TearDown leaves
        // the directory alone.
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof buffer))
            savedDir_ = buffer;
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        SharedStandin::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the rest of the preparation would run on a fixture that is skipped or half built.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(services->Clear());
        std::string reply;
        services->Control("POST", "management/reset", "{}", reply);
        ASSERT_TRUE(LoadStringPresets());
        ASSERT_TRUE(LoadBrokerPresets());
        ASSERT_TRUE(LoadFuturePresets());
        ASSERT_TRUE(LoadStockPresets());
        // These are pointers to members of the fixture, so TearDown has to set them back to null
        // before the fixture is destroyed.
        GameCenter::SetPlatformServices(&online, &device);
        GameCenter::ResetProcessState();
        PresetRefresh::Reset();
        scheduler = std::make_unique<TaskScheduler>();
        scheduler->Start(4);
        // The center is built on a raw pointer to the connection, so the connection is created
        // first and, in TearDown, released after the center.
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        profile = std::make_unique<UserProfile>(userFolder.Path() + "/");
        // The result is not checked because the fresh folder has no profile yet. Loading must not
        // create one either: the step five test expects the file to be still absent after a failed
        // run.
        profile->Load(userFolder / "user_profile.xml");
        recorder = OpenScreen("Recorder");
        context->GetUIManager()->SetActiveUI(recorder, true);
        // The token arrives asynchronously, so the frames have to run until it is there. The steps
        // send it as their Bearer header, and without it RefreshStockPresets returns false and
        // sends nothing.
        ASSERT_TRUE(center->RequestToken(false));
        ASSERT_TRUE(Pump([] { return !GameCenter::GetToken().empty(); }));
    }

    // googletest calls this even when SetUp stopped early, hence the null checks. The order
    // matters: first the workers stop and open requests are cancelled, then the replies already
    // queued are run while center and profile still exist, then the saver finishes its files.
    // After that the objects can go, users before the things they use.
    void TearDown() override
    {
        if (scheduler)
            scheduler->Stop();
        if (connection)
            connection->CancelAll();
        MainThreadQueue::DrainAll();
        PresetRefresh::WaitForSaves();
        GameCenter::SetMain(nullptr);
        center.reset();
        connection.reset();
        scheduler.reset();
        profile.reset();
        GameCenter::SetPlatformServices(nullptr, nullptr);
        GameCenter::ResetProcessState();
        PresetRefresh::Reset();
        ClearPresetTables();
        SharedStandin::TearDown();
        if (!savedDir_.empty())
            (void)chdir(savedDir_.c_str());
    }

    // Runs frames on the calling thread until the condition holds. The condition is tested after
    // the drain and the update, so at least one frame runs even if it was true from the start. It
    // gives up after 4000 rounds of 5 ms, about 20 seconds, and returns false, which the callers
    // turn into a failure with ASSERT_TRUE.
    template <class Condition>
    bool Pump(Condition condition)
    {
        for (int i = 0; i < 4000; ++i) {
            MainThreadQueue::Drain();
            context->GetUIManager()->Update(0.016f);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Frames for a short while, for anything that would still arrive.
    void Settle()
    {
        // Sixty rounds of 5 ms give roughly 0.3 seconds. Tests use this to show that something
        // does not happen, where there is no condition to wait for.
        for (int i = 0; i < 60; ++i) {
            MainThreadQueue::Drain();
            context->GetUIManager()->Update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The tables are written on the saver's thread.
        PresetRefresh::WaitForSaves();
    }

    int Count(int id)
    {
        int n = 0;
        for (const SeenEvent& e : seen)
            n += e.id == id;
        return n;
    }
    int Value(int id)
    {
        // Gives the value of the first event with this id. The odd fallback differs from the 0 and
        // -1 that tests expect, so an event that never came cannot pass for one that carried a
        // real value.
        for (const SeenEvent& e : seen)
            if (e.id == id)
                return e.value;
        return -12345;
    }

    // The paths of the data-centre lists asked for, in order.
    std::vector<std::string> Asked()
    {
        // Repeated requests stay in the list, so a retry or a step sent twice is visible to the
        // caller. The path "/kez2-api/api/data/BU25-14693b" becomes "api/data/BU25-14693b", the
        // form PathOfStep returns. Requests for isTradingDay are left out because they are not a
        // step of the refresh.
        std::vector<std::string> paths;
        for (const StandinServer::Record& r : services->Requests(std::string(kDataPrefix) + "*")) {
            if (r.path.find("isTradingDay") != std::string::npos)
                continue;
            paths.push_back(r.path.substr(std::strlen("/kez2-api/")));
        }
        return paths;
    }

    // The data-centre lists answered so far.
    int Answered()
    {
        // A logged request has status 0 until it is answered. An error reply counts as an answer
        // too, so a run in which one step gets a 500 still reaches 13.
        int answered = 0;
        for (const StandinServer::Record& r : services->Requests(std::string(kDataPrefix) + "data/*"))
            answered += r.status != 0;
        for (const StandinServer::Record& r : services->Requests(std::string(kDataPrefix) + "sc/*"))
            answered += r.status != 0;
        return answered;
    }

    // The items a step serves.
    std::vector<std::vector<std::string>> Served(int step)
    {
        // Asks the server for the list it serves at this step, so expectations follow the served
        // data instead of fixed copies. ASSERT cannot be used in a function that returns a value,
        // so a failed request is recorded and yields an empty list.
        std::string reply;
        EXPECT_EQ(services->Control("GET", "refdata/" + std::to_string(step), "", reply), 200);
        MarkupNode root;
        JsonDocument(&root).Parse(reply);
        std::vector<std::vector<std::string>> items;
        // Each element of the "Data" array appears as a child of root with that same name, and
        // root itself remembers where the walk stands. The values inside an item have no names,
        // which is why the tests address them by position.
        for (MarkupNode* item = root.FindChild("Data"); item; item = root.FindNextChild()) {
            std::vector<std::string> values;
            for (size_t i = 0; i < item->ChildCount(); ++i)
                values.push_back(item->ChildAt(i).Value());
            items.push_back(values);
        }
        return items;
    }

    // Index i holds the path of step i + 1. upTo is inclusive and must not go past the last step,
    // since PathOfStep returns null there and a string cannot be built from null.
    static std::vector<std::string> AllPaths(int upTo)
    {
        std::vector<std::string> paths;
        for (int step = 1; step <= upTo; ++step)
            paths.push_back(PresetRefresh::PathOfStep(step));
        return paths;
    }

    // Members are destroyed in reverse order, so the profile, center and connection go before the
    // folder and the platform fakes declared above them, even if TearDown did not get to release
    // them.
    std::string savedDir_;
    FakeInternet online;
    FakeDevice device{"0c9e2f44-1a7b-4d3e-8f60-5b2a9d7c1e38"};
    TempFolder userFolder;
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
    std::unique_ptr<UserProfile> profile;
    TestUI* recorder = nullptr;
};

TEST_F(PresetRefreshTest, TheWholeChainLeavesTheTablesAsServedAndSavesThem)
{
    ASSERT_TRUE(PresetRefresh::RefreshStockPresets(*center));
    EXPECT_FALSE(PresetRefresh::IsDone());
    ASSERT_TRUE(Pump([this] { return Count(PresetRefresh::kMsgBondsDone) > 0; }));
    EXPECT_EQ(Value(PresetRefresh::kMsgBondsDone), 0);
    EXPECT_EQ(Count(PresetRefresh::kMsgStocksEmpty), 0);
    EXPECT_TRUE(PresetRefresh::IsDone());
    // Step 1 first and alone; the others once each, in any order.
    const std::vector<std::string> asked = Asked();
    ASSERT_EQ(asked.size(), 13u);
    EXPECT_EQ(asked[0], PresetRefresh::PathOfStep(1));
    const std::vector<std::string> all = AllPaths(13);
    // A multiset ignores the order but keeps the number of copies, so a step sent twice together
    // with one left out would still fail.
    EXPECT_EQ(std::multiset<std::string>(asked.begin() + 1, asked.end()),
              std::multiset<std::string>(all.begin() + 1, all.end()));
    for (const StandinServer::Record& r : services->Requests(std::string(kDataPrefix) + "data/*")) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.Header("Authorization"), "Bearer " + GameCenter::GetToken());
    }

    // Names and the day's flags and values as the lists gave them.
    const auto stockList = Served(1);
    // The equal count and the lookup of each listed stock work together: the first catches stocks
    // left over from the loaded file, the second catches listed ones that are absent.
    EXPECT_EQ(StockPreset::Table().Count(), static_cast<int>(stockList.size()));
    for (const auto& item : stockList) {
        StockPreset* stock = StockPreset::Find(item[0]);
        ASSERT_NE(stock, nullptr) << item[0];
        EXPECT_EQ(stock->Name, item[1]);
        EXPECT_EQ(stock->NumberOfShares, std::stoi(item[6]));
    }
    for (const auto& item : Served(2)) {
        StockPreset* stock = StockPreset::Find(item[0]);
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(stock->AllowBuyFirst, item[5] == "Y");
        EXPECT_EQ(stock->AllowSellFirst, item[6] == "Y");
    }
    // Day trading can be forbidden by two lists, the flag in step 2 and membership in step 9. Step
    // 9 is applied last so that it wins: a stock with "N" in step 2 that step 9 lists ends as 1.
    // Looking up a stock that neither list names creates a 0, which is the expected value for it.
    std::map<std::string, int> banned;
    for (const auto& item : Served(2))
        banned[item[0]] = item[7] == "Y";
    for (const auto& item : Served(9))
        banned[item[0]] = 1;
    const struct {
        int step;
        int StockPreset::*flag;
    } flags[] = {{4, &StockPreset::InDisposal}, {6, &StockPreset::FullDelivery}, {7, &StockPreset::StopTrading},
                 {8, &StockPreset::InAttention}};
    for (const auto& f : flags) {
        std::map<std::string, bool> listed;
        for (const auto& item : Served(f.step))
            listed[item[0]] = true;
        // With an empty list the loop below would pass on a table where the step never set
        // anything. Since it visits the whole table, it also catches a flag left on a stock that
        // is not listed.
        ASSERT_FALSE(listed.empty()) << f.step;
        StockPreset::Table().ForEach([&](BasePreset* record) {
            auto* stock = static_cast<StockPreset*>(record);
            EXPECT_EQ(stock->*f.flag, listed.count(stock->StockNo) ? 1 : 0) << "step " << f.step << " " << stock->StockNo;
            EXPECT_EQ(stock->DayTradingForbidden, banned[stock->StockNo]) << stock->StockNo;
            return true;
        });
    }
    for (const auto& item : Served(4))
        EXPECT_EQ(StockPreset::Find(item[0])->SplitMinutes, std::stoi(item[5]));
    for (const auto& item : Served(5))
        EXPECT_EQ(StockPreset::Find(item[0])->InSplit, item[4] == "1" ? 1 : 0);
    for (const auto& item : Served(10)) {
        StockPreset* stock = StockPreset::Find(item[0]);
        EXPECT_FLOAT_EQ(stock->PER, std::stof(item[3]));
        EXPECT_FLOAT_EQ(stock->YIELD, std::stof(item[4]));
        EXPECT_FLOAT_EQ(stock->EPS, std::stof(item[6]));
    }
    // Futures and brokers.
    for (const auto& item : Served(3)) {
        FuturePreset* future = FuturePreset::Find(item[0]);
        ASSERT_NE(future, nullptr);
        EXPECT_EQ(future->StockNo, item[1]);
        EXPECT_EQ(future->Name, item[3]);
    }
    BrokerPreset* broker = BrokerPreset::Find("1000");
    ASSERT_NE(broker, nullptr);
    // The keyword is the code, a dash and the name, so the first five characters are "1000-" and
    // the name starts at position 5.
    EXPECT_EQ(broker->Keyword.substr(0, 5), "1000-");
    EXPECT_EQ(broker->Name, broker->Keyword.substr(5));
    // Each group marks exactly the brokers it lists, in the Type its name
    // has among texts 1801 to 1806.
    {
        std::string reply;
        ASSERT_EQ(services->Control("GET", "refdata/12", "", reply), 200);
        MarkupNode root;
        JsonDocument(&root).Parse(reply);
        std::map<std::string, std::array<int, BrokerPreset::kGroupCount>> expected;
        int marks = 0;
        for (MarkupNode* group = root.FindChild("data"); group; group = root.FindNextChild()) {
            const MarkupNode* name = group->FindChild("name");
            // A group whose name matches none of the six texts counts for index 0, that is Type1.
            int index = 0;
            for (int g = 0; g < BrokerPreset::kGroupCount; ++g)
                if (name && StringPreset::GetString(1801 + g) == name->Value()) {
                    index = g;
                    break;
                }
            for (size_t i = 0; i < group->ChildCount(); ++i)
                if (group->ChildAt(i).Name() == "brokers") {
                    // The first four characters of an entry are the broker's code. A code seen for
                    // the first time gets an array of six zeros from the map, so just the listed
                    // groups become 1, and a broker in several groups collects several marks.
                    expected[group->ChildAt(i).Value().substr(0, 4)][static_cast<size_t>(index)] = 1;
                    ++marks;
                }
        }
        ASSERT_GT(marks, 0);
        std::set<int> groupsUsed;
        BrokerPreset::Table().ForEach([&](BasePreset* record) {
            auto* b = static_cast<BrokerPreset*>(record);
            const auto found = expected.find(b->CodeNo);
            for (int g = 0; g < BrokerPreset::kGroupCount; ++g) {
                const int want = found == expected.end() ? 0 : found->second[static_cast<size_t>(g)];
                EXPECT_EQ(b->Types[g], want) << b->CodeNo << " Type" << g + 1;
                if (want)
                    groupsUsed.insert(g);
            }
            return true;
        });
        // If no group name matched, the expectation would put all marks in Type1, and a table
        // filled the same way would agree with it. Requiring at least two used groups rules that
        // out.
        EXPECT_GT(groupsUsed.size(), 1u) << "the groups should mark more than one Type";
    }

    // The saved copies read back equal.
    PresetRefresh::WaitForSaves();
    const struct {
        const char* file;
        PresetDB* table;
        std::function<BasePreset*()> prototype;
    } saved[] = {
        {"stock.txt", &StockPreset::Table(), [] { return new StockPreset; }},
        {"future.txt", &FuturePreset::Table(), [] { return new FuturePreset; }},
        {"broker.txt", &BrokerPreset::Table(), [] { return new BrokerPreset; }},
    };
    for (const auto& s : saved) {
        SCOPED_TRACE(s.file);
        // The stock copy needs StockPresetDB so that its rows pass through the same loading rules
        // as those of the live table. The prototype must be registered before loading, because a
        // row whose type has no prototype is dropped.
        std::unique_ptr<PresetDB> copy =
            std::string(s.file) == "stock.txt" ? std::make_unique<StockPresetDB>() : std::make_unique<PresetDB>();
        copy->RegisterPrototype(s.prototype());
        copy->SetKeyColumn(2);
        ASSERT_TRUE(copy->LoadFromFile(userFolder / s.file, true));
        EXPECT_EQ(Rows(*copy), Rows(*s.table));
    }
    // Both times recorded in the saved profile.
    EXPECT_FALSE(profile->LastUpdateTime.empty());
    EXPECT_FALSE(profile->LastBrokersUpdateTime.empty());
    // A second profile object reads the file from disk, which shows that the times were written
    // and not just set in memory.
    UserProfile reread(userFolder.Path() + "/");
    ASSERT_TRUE(reread.Load(userFolder / "user_profile.xml"));
    EXPECT_EQ(reread.LastUpdateTime, profile->LastUpdateTime);
    EXPECT_EQ(reread.LastBrokersUpdateTime, profile->LastBrokersUpdateTime);

    // Once recorded, the next check finds nothing due and sends nothing.
    EXPECT_TRUE(PresetRefresh::RefreshStockPresets(*center));
    // RefreshStockPresets returns true even when nothing is due, so its result cannot show that
    // nothing was sent. The request count after a pause does.
    Settle();
    EXPECT_EQ(Asked().size(), asked.size());
}

TEST_F(PresetRefreshTest, EachStockGetsItsRunningBondWithTheLatestReceiveDate)
{
    ASSERT_TRUE(PresetRefresh::RequestConvertibleBonds(*center, false));
    ASSERT_TRUE(Pump([this] { return Count(PresetRefresh::kMsgBondsDone) > 0; }));
    const auto items = Served(13);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(PresetRefresh::Bonds().Count(), static_cast<int>(items.size()));
    // What each stock should end with: the greatest receive date among its
    // bonds still running at the end of today.
    std::map<std::string, std::pair<std::string, std::string>> expected;
    std::map<std::string, int> bondsOf;
    for (const auto& item : items) {
        ++bondsOf[item[1]];
        // Year-first dates of fixed width sort as text in date order, so a string comparison is
        // enough here.
        if (item[21] < "2026/12/31")  // the served expired ones end in 2025
            continue;
        // A new entry starts with empty strings, and an empty string is less than any date, so the
        // first dated bond is taken. With receive dates 2026/01/05 and then 2026/03/01 the second
        // replaces the first. On equal dates the bond listed earlier stays, because the comparison
        // is strict.
        auto& best = expected[item[1]];
        if (best.second < item[15])
            best = {item[0], item[15]};
    }
    int withBond = 0;
    StockPreset::Table().ForEach([&](BasePreset* record) {
        auto* stock = static_cast<StockPreset*>(record);
        auto it = expected.find(stock->StockNo);
        EXPECT_EQ(stock->CBCode, it == expected.end() ? "" : it->second.first) << stock->StockNo;
        EXPECT_EQ(stock->CBReceiveDate, it == expected.end() ? "" : it->second.second) << stock->StockNo;
        withBond += it != expected.end();
        return true;
    });
    EXPECT_GT(withBond, 0);
    // bondsOf counts each stock that has a bond of any kind, so the served list has to include at
    // least one stock whose bonds have all expired.
    EXPECT_LT(withBond, static_cast<int>(bondsOf.size())) << "expired bonds are not chosen";
    // A stock's bonds, in list order.
    for (const auto& entry : bondsOf) {
        std::vector<RefPtr<PresetRefresh::ConvertibleBond>> bonds;
        PresetRefresh::GetConvertibleBondsOf(entry.first, bonds);
        EXPECT_EQ(static_cast<int>(bonds.size()), entry.second) << entry.first;
        for (const auto& bond : bonds)
            EXPECT_EQ(bond->underlyingStockNo, entry.first);
    }
    // The vector starts with one null element, so finding it empty afterwards shows that the call
    // clears what the caller passed in.
    std::vector<RefPtr<PresetRefresh::ConvertibleBond>> none{RefPtr<PresetRefresh::ConvertibleBond>()};
    PresetRefresh::GetConvertibleBondsOf("no such stock", none);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(std::filesystem::exists(userFolder / "stock.txt")) << "not asked to save";
}

TEST_F(PresetRefreshTest, AFailureAtStepFiveEndsTheRunAndSavesNothing)
{
    ASSERT_TRUE(services->ScriptReply("/kez2-api/api/data/BU1-12995b", R"({"status": 500, "body": "down"})"));
    ASSERT_TRUE(PresetRefresh::RefreshStockPresets(*center));
    // Every step went out; the run ends at the fifth, whatever came after it.
    // Every reply handed on (a request is unlisted only after its callback
    // posted its reply) and every posted reply taken.
    ASSERT_TRUE(Pump([this] {
        return Answered() == 13 && connection->LiveCount() == 0 && MainThreadQueue::PendingCount() == 0;
    }));
    // Gives a step that was wrongly let through after the failure, or a save wrongly started, time
    // to show up before the checks.
    Settle();
    EXPECT_EQ(Asked().size(), 13u);
    EXPECT_FALSE(PresetRefresh::IsDone());
    EXPECT_FALSE(std::filesystem::exists(userFolder / "stock.txt"));
    EXPECT_FALSE(std::filesystem::exists(userFolder / "broker.txt"));
    EXPECT_TRUE(profile->LastUpdateTime.empty());
    EXPECT_TRUE(profile->LastBrokersUpdateTime.empty());
    EXPECT_FALSE(std::filesystem::exists(userFolder / "user_profile.xml"));
    EXPECT_EQ(Count(PresetRefresh::kMsgBondsDone), 0);
    EXPECT_EQ(PresetRefresh::Bonds().Count(), 0);
    // What the steps before wrote stays: disposal marks from step 4.
    const auto disposal = Served(4);
    ASSERT_FALSE(disposal.empty());
    EXPECT_EQ(StockPreset::Find(disposal[0][0])->InDisposal, 1);
    // What the steps after it served is not applied: no full-delivery mark
    // (step 6) after step 1 cleared the day's flags.
    const auto fullDelivery = Served(6);
    ASSERT_FALSE(fullDelivery.empty());
    for (const auto& item : fullDelivery)
        EXPECT_EQ(StockPreset::Find(item[0])->FullDelivery, 0) << item[0];
}

TEST_F(PresetRefreshTest, TheStepsAfterTheStockListGoOutTogetherAndApplyInOrder)
{
    // Step 2 answers late (held until the test lets it go): the eleven after
    // it go out without waiting for it, and their replies wait for it before
    // they change anything.
    ASSERT_TRUE(services->ScriptReply("/kez2-api/api/data/BU25-15023b",
                                      R"({"status": 200, "json": {"Data": []}, "hold": "step2"})"));
    ASSERT_TRUE(PresetRefresh::RefreshStockPresets(*center));
    ASSERT_TRUE(Pump([this] { return Asked().size() == 13; }));
    const std::string late = std::string("/kez2-api/") + PresetRefresh::PathOfStep(2);
    ASSERT_EQ(services->Requests(late).size(), 1u);
    EXPECT_EQ(services->Requests(late)[0].status, 0) << "every step went out before step 2 was answered";
    // The one live request is the held step 2. The other twelve replies have been answered and
    // taken from the queue, so if step 4 has not changed the table, the refresh itself is holding
    // it back and it is not merely on its way.
    ASSERT_TRUE(Pump([this] { return Answered() == 12 && connection->LiveCount() == 1 && MainThreadQueue::PendingCount() == 0; }));
    Settle();
    const auto disposal = Served(4);
    ASSERT_FALSE(disposal.empty());
    EXPECT_EQ(StockPreset::Find(disposal[0][0])->InDisposal, 0) << "step 4 applied before step 2";
    EXPECT_FALSE(PresetRefresh::IsDone());
    EXPECT_EQ(Count(PresetRefresh::kMsgBondsDone), 0);
    // Step 2's reply lets the held ones through, in order, to the end.
    ASSERT_TRUE(services->Release("step2"));
    ASSERT_TRUE(Pump([this] { return Count(PresetRefresh::kMsgBondsDone) > 0; }));
    EXPECT_EQ(StockPreset::Find(disposal[0][0])->InDisposal, 1);
    EXPECT_TRUE(PresetRefresh::IsDone());
    PresetRefresh::WaitForSaves();
    EXPECT_TRUE(std::filesystem::exists(userFolder / "stock.txt"));
}

TEST_F(PresetRefreshTest, A401AtStepOneEmptiesTheTokenAndAnEmptyTableSays160)
{
    // Message 160 reports an empty stock table, so the records loaded in SetUp have to go first.
    StockPreset::Table().Clear();
    ASSERT_TRUE(services->ScriptReply("/kez2-api/api/data/BU25-14693b", R"({"status": 401, "body": "{}"})"));
    ASSERT_TRUE(PresetRefresh::RefreshStockPresets(*center));
    ASSERT_TRUE(Pump([this] { return Count(PresetRefresh::kMsgStocksEmpty) > 0; }));
    EXPECT_EQ(Value(PresetRefresh::kMsgStocksEmpty), -1);
    EXPECT_TRUE(GameCenter::GetToken().empty());
    // Refused, asked once more with a new token, refused again.
    const std::vector<std::string> stepOne = AllPaths(1);
    ASSERT_EQ(stepOne.size(), 1u);
    // Two requests for step 1 and none for another step: the later steps are sent after the stock
    // list has been received, which never happens here.
    EXPECT_EQ(Asked(), std::vector<std::string>(2, stepOne[0]));
    // Without a token nothing goes out.
    EXPECT_FALSE(PresetRefresh::RefreshStockPresets(*center));
    EXPECT_FALSE(PresetRefresh::RequestConvertibleBonds(*center, true));
    EXPECT_EQ(Asked().size(), 2u);
}

TEST_F(PresetRefreshTest, RepliesChangeTheTablesOnlyOnTheMainThread)
{
    BrokerPreset* broker = BrokerPreset::Find("1000");
    ASSERT_NE(broker, nullptr);
    // A marker that step 11 will overwrite. As long as it can be read back, the reply has not
    // touched the table.
    broker->Name = "changed here";
    ASSERT_TRUE(PresetRefresh::RequestStep(*center, 11));
    // The reply is read on a worker and handed over; the table waits.
    for (int i = 0; i < 4000 && MainThreadQueue::PendingCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait above sleeps without draining, so the reply is now sitting in the queue. Calling
    // Pump there would have applied it and left nothing to observe.
    ASSERT_GT(MainThreadQueue::PendingCount(), 0u);
    EXPECT_EQ(BrokerPreset::Find("1000"), broker);
    EXPECT_EQ(broker->Name, "changed here");
    MainThreadQueue::Drain();
    ASSERT_NE(BrokerPreset::Find("1000"), nullptr);
    // The broker is looked up again because applying the list may replace the record, and the old
    // pointer could then be dangling.
    EXPECT_NE(BrokerPreset::Find("1000")->Name, "changed here");
}

TEST_F(PresetRefreshTest, BrokenRepliesChangeNothingTheyCannotRead)
{
    StockPreset* stock = StockPreset::Find("00108");
    ASSERT_NE(stock, nullptr);
    const int stocks = StockPreset::Table().Count();
    const struct {
        const char* name;
        int step;
        const char* body;
        bool ok;
    } cases[] = {
        {"not JSON", 10, "<html>busy</html>", false},
        {"a stock list of short rows delists nothing", 1,
         R"({"Data":[["00108","Renamed","01","x","C01","y","1"]]})", true},
        {"an empty stock list delists nothing", 1, R"({"Data":[]})", true},
        {"a short permission row is skipped", 2, R"({"Data":[["00108","Renamed","t","9"]]})", true},
        {"valuation without its values", 10, R"({"Data":[["00108","n"]]})", true},
        {"disposal without minutes", 4, R"({"Data":[["00108"]]})", true},
        {"the wrong member name", 6, R"({"data":[["00108"]]})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hands the text straight to the step, without server or queue, so its effect is complete
        // when the call returns. The result tells whether the text could be read as a reply, not
        // whether it changed anything: an empty list still gives true.
        EXPECT_EQ(PresetRefresh::ApplyReplyText(c.step, c.body, false), c.ok);
    }
    // The same pointer shows that the record was kept, not removed and created again.
    EXPECT_EQ(StockPreset::Find("00108"), stock);
    EXPECT_NE(stock->Name, "Renamed");
    EXPECT_EQ(stock->PER, 0.0f);
    // The disposal row holds just the stock number. That is enough to set the mark, while the
    // minutes, which would be at position 5, stay 0.
    EXPECT_EQ(stock->InDisposal, 1);
    EXPECT_EQ(stock->SplitMinutes, 0);
    EXPECT_EQ(stock->FullDelivery, 0);
    // A usable stock list drops what it does not list: here, everything but one.
    EXPECT_EQ(StockPreset::Table().Count(), stocks);
    // The short row among the cases had 7 values and was ignored. This one has 11, with the group
    // name at position 10, so the list is usable and the stocks it leaves out are removed.
    EXPECT_TRUE(PresetRefresh::ApplyReplyText(
        1, R"({"Data":[["00108","Kept","01","x","C01","y","1","10","","","G"]]})", false));
    EXPECT_EQ(StockPreset::Table().Count(), 1);
    EXPECT_EQ(StockPreset::Find("00108")->Name, "Kept");
    EXPECT_EQ(StockPreset::Find("00108")->GroupName, "G");
    EXPECT_FALSE(PresetRefresh::ApplyReplyText(14, "{}", false));
}

// One row of the decision table. The current time is passed in, so the outcome does not depend on
// the clock of the machine.
struct DueCase {
    const char* name;
    tm now;
    const char* last;
    bool stocksEmpty;
    bool due;
};

TEST(PresetRefreshDecision, ARunIsDueWhenACheckTimeLiesBetweenTheLastUpdateAndNow)
{
    // The check times are 08:00, 08:35 and 08:55. The latest one not after now is compared with
    // the last update, and a run is due if the update is not later than it. At 08:34 that check is
    // 08:00, so an update at 08:00:00 is due and one at 08:00:01 is not. At 07:59 it is 08:55 of
    // the day before.
    const DueCase cases[] = {
        {"before 08:00 the previous morning counts", At(2026, 12, 14, 7, 59, 0), "2026/12/13 08:56:00", false, false},
        {"08:00 reached", At(2026, 12, 14, 8, 0, 0), "2026/12/13 08:56:00", false, true},
        {"last exactly at a check time", At(2026, 12, 14, 8, 34, 0), "2026/12/14 08:00:00", false, true},
        {"last just after it", At(2026, 12, 14, 8, 34, 59), "2026/12/14 08:00:01", false, false},
        {"08:35 reached", At(2026, 12, 14, 8, 35, 0), "2026/12/14 08:00:01", false, true},
        {"08:55 reached", At(2026, 12, 14, 10, 0, 0), "2026/12/14 08:55:00", false, true},
        {"after the last check", At(2026, 12, 14, 23, 0, 0), "2026/12/14 08:55:01", false, false},
        {"never updated", At(2026, 12, 14, 12, 0, 0), "", false, true},
        {"an unreadable time", At(2026, 12, 14, 12, 0, 0), "soon", false, true},
        {"an empty stock table", At(2026, 12, 14, 23, 0, 0), "2026/12/14 09:00:00", true, true},
    };
    for (const DueCase& c : cases)
        EXPECT_EQ(PresetRefresh::IsDue(c.last, c.now, c.stocksEmpty), c.due) << c.name;
}

TEST(PresetRefreshDecision, EveryStepHasItsPath)
{
    // Going from step to path and back also proves that the paths differ, since two steps with one
    // path could not both return their own number.
    for (int step = 1; step <= PresetRefresh::kStepCount; ++step)
        EXPECT_EQ(PresetRefresh::StepOfPath(PresetRefresh::PathOfStep(step)), step);
    EXPECT_EQ(PresetRefresh::PathOfStep(0), nullptr);
    EXPECT_EQ(PresetRefresh::PathOfStep(14), nullptr);
    EXPECT_EQ(PresetRefresh::StepOfPath("api/data/unknown"), 0);
}

} // namespace
