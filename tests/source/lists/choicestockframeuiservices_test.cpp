// The stock-picking frame against the local stand-in services with the
// program's data service holding a token: the pre-open page asks for its
// ranking once, and the reply's event rebuilds the page without asking again;
// the School feed's picking and pool topics reach the page through the
// program's School client with listed stocks entered today; with the stock
// feed too, every row of page 1 gets its quote and keeps it while the School's
// list goes on.
#include "listfixture.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/lists/choicestockframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/net/httpconnection.h"
#include "source/net/schoolstomp.h"
#include "support/fakeinternet.h"
#include "support/httptesting.h"
#include "support/sharedstandin.h"

#include <chrono>
#include <set>
#include <thread>

namespace {

const char kUpRanking[] = "/kez2-api/api/stock/preOpenUpPercentageRanking";
const char kVolumeRanking[] = "/kez2-api/api/stock/preOpenVolumeRanking";

class ChoiceStockServicesTest : public SharedStandin<ListFixture> {
protected:
    void SetUp() override
    {
        SharedStandin::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(services && services->IsRunning());
        ASSERT_TRUE(services->Clear());
        GameCenter::ResetProcessState();
        // One worker: requests reach the stand-in in the order they are made.
        scheduler = StartScheduler(1);
        connection.reset(HTTPConnection::Create());
        GameCenter::SetMain(nullptr);
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        ASSERT_TRUE(center->RequestToken(false));
        ASSERT_TRUE(WaitUntil([] { return !GameCenter::GetToken().empty(); }));
        frame = new ChoiceStockFrameUI;
        ASSERT_TRUE(frame->Open(false));
        frame->SetVisible(true);
    }
    void TearDown() override
    {
        std::string reply;
        if (services)
            services->Control("POST", "feed/market", R"({"enabled":false})", reply);
        if (school)
            school->Disconnect();
        // Replies still in flight finish before the data service goes.
        connection.reset();
        school.reset();
        SchoolStomp::SetInternetState(nullptr);
        scheduler.reset();
        SharedStandin::TearDown();
        GameCenter::ResetProcessState();
    }

    // The program's School client on the stand-in's feed, with the stand-in's stocks.
    void StartSchool()
    {
        StockPreset::Table().Clear();
        ASSERT_TRUE(LoadStockPresetFile(MORV_SOURCE_DIR "/media/stock.txt"));
        school.reset();
        SchoolStomp::SetInternetState(&internet);
        school = std::make_unique<SchoolStomp>(connection.get());
        ASSERT_EQ(SchoolStomp::Instance(), school.get());
    }

    // Main-loop turns (the feeds, the School data event the frame hears, the
    // frame and its list) until ready() holds or a deadline of seconds.
    template <class Ready>
    bool TurnUntil(Ready ready, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            school->Tick(0.016f);
            feed->Tick(0.016f);
            UIEvent event;
            event.id = SchoolStomp::kDataEvent;
            frame->OnEvent(event, nullptr);
            frame->Update(0.016f);
            if (CustomViewStockUI* list = List())
                list->Update(0.016f);
            if (ready())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    CustomViewStockUI* List() { return dynamic_cast<CustomViewStockUI*>(frame->GetPageFrame()->GetListView()); }

    std::set<std::string> RowCodes()
    {
        std::set<std::string> codes;
        if (CustomViewStockUI* list = List())
            for (const auto& row : list->GetRows())
                codes.insert(row->code);
        return codes;
    }

    void Click(int page)
    {
        Button* button = frame->GetPageButton(page);
        ASSERT_NE(button, nullptr);
        button->handlers.onMouseUp(button, 0, 1, 1);
    }

    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    ChoiceStockFrameUI* frame = nullptr;
    FakeInternet internet;
};

TEST_F(ChoiceStockServicesTest, PageNineAsksForItsRankingOnceAndItsReplyRebuildsWithoutAnother)
{
    EXPECT_TRUE(services->Requests(kUpRanking).empty()) << "page 1 asks for no ranking";
    Click(9);
    ASSERT_EQ(frame->GetPage(), 9);
    ASSERT_EQ(services->Requests(kUpRanking, 30.0, 1).size(), 1u);
    ASSERT_TRUE(WaitUntil([this] { return center->PreOpenPercentList(true).Count() > 0; }));

    // The reply's event marks a rebuild; the next frame does it from the
    // stored ranking.
    UIEvent event;
    event.id = GameCenter::kMsgPreOpenPercent;
    frame->OnEvent(event, nullptr);
    frame->Update(0.016f);
    EXPECT_EQ(frame->GetPage(), 9);
    EXPECT_FALSE(frame->IsRefreshPending());

    // A later request of its own reaches the stand-in behind anything the
    // rebuild might have sent.
    ASSERT_TRUE(center->RequestPreOpenVolumeRanking());
    ASSERT_EQ(services->Requests(kVolumeRanking, 30.0, 1).size(), 1u);
    const auto up = services->Requests(kUpRanking);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].method, "GET");
    bool bearer = false;
    for (const auto& header : up[0].headers)
        bearer = bearer || header.second.find("Bearer " + GameCenter::GetToken()) != std::string::npos;
    EXPECT_TRUE(bearer) << "the data service's token goes with it";
}

TEST_F(ChoiceStockServicesTest, SchoolTopicsFillThePageWithListedStocksEnteredToday)
{
    // The stand-in's stocks, and the program's School client on its feed.
    StartSchool();
    school->SubscribePool(1, false);
    // Page 1 subscribes its topic.
    Click(2);
    Click(1);
    ASSERT_EQ(frame->GetPage(), 1);
    std::string reply;
    ASSERT_EQ(services->Control("POST", "feed/market", R"({"enabled":true,"rate":20})", reply), 200) << reply;
    auto filled = [this] {
        school->Tick(0.0f);
        SchoolStomp::SubPool* raise = school->GetRaise(true);
        SchoolStomp::SubPool* pool = school->GetPool(1, false);
        return raise && pool && raise->items.Count() > 0 && pool->items.Count() > 0;
    };
    ASSERT_TRUE(WaitUntil(filled));

    // The page takes the topic's stocks on its next School refresh.
    UIEvent event;
    event.id = SchoolStomp::kDataEvent;
    frame->OnEvent(event, nullptr);
    frame->Update(0.016f);
    auto* list = dynamic_cast<CustomViewStockUI*>(frame->GetPageFrame()->GetListView());
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->GetRows().empty());
    for (const auto& row : list->GetRows()) {
        EXPECT_NE(StockPreset::Find(row->code), nullptr) << row->code;
    }
    // Every item is a listed stock with an entry time of today in Taiwan
    // (or yesterday's, when the date turned over since the message).
    std::tm now{};
    TimeUtil::NowTaiwan(now);
    std::tm yesterday = now;
    TimeUtil::AddDays(yesterday, -1);
    for (SchoolStomp::SubPool* topic : {school->GetRaise(true), school->GetPool(1, false)}) {
        for (int i = 0; i < topic->items.Count(); ++i) {
            RefPtr<SchoolStomp::PoolItem> item = topic->items.Get(i);
            ASSERT_TRUE(item);
            SCOPED_TRACE(item->stockNo);
            const StockPreset* preset = StockPreset::Find(item->stockNo);
            ASSERT_NE(preset, nullptr);
            EXPECT_NE(preset->IsListed, 0);
            EXPECT_TRUE(TimeUtil::SameDay(item->time, now) || TimeUtil::SameDay(item->time, yesterday))
                << item->time.tm_year + 1900 << "/" << item->time.tm_mon + 1 << "/" << item->time.tm_mday;
        }
    }
}

TEST_F(ChoiceStockServicesTest, EveryRowOfPageOneGetsItsQuoteAndKeepsItWhileTheListGoesOn)
{
    StartSchool();
    // The rows subscribe their quotes on the program's stock feed.
    ViewStockUI::SetServices(nullptr);
    Click(2);
    Click(1);
    ASSERT_EQ(frame->GetPage(), 1);
    std::string reply;
    ASSERT_EQ(services->Control("POST", "feed/market", R"({"enabled":true,"rate":4})", reply), 200) << reply;

    // Deadlines only: a loaded machine waits longer, never fails sooner.
    auto everyRowQuoted = [this] {
        CustomViewStockUI* list = List();
        if (!list || list->GetRows().empty())
            return false;
        for (const auto& row : list->GetRows())
            if (!row->FindQuote())
                return false;
        return true;
    };
    ASSERT_TRUE(TurnUntil(everyRowQuoted, 60.0)) << "rows still without a quote: " << RowCodes().size();

    // The School's list changes a stock at a time: the rows that stay keep
    // their quotes, and a newcomer gets its own.
    const std::set<std::string> before = RowCodes();
    ASSERT_TRUE(TurnUntil([&] { return RowCodes() != before; }, 60.0));
    const std::set<std::string> after = RowCodes();
    int kept = 0;
    for (const std::string& code : after)
        kept += before.count(code) ? 1 : 0;
    EXPECT_GE(kept, static_cast<int>(before.size()) - 1) << "the list changed all at once";
    ASSERT_TRUE(TurnUntil(everyRowQuoted, 60.0));
}

} // namespace
