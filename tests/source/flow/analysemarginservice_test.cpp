// The margin trading page against the local stand-in services: the request
// chain of an empty data service (daily candles, then the institutional
// rows), nothing sent while both lists are held, and the rows built from the
// replies. Time is stepped by hand.
#include "support/rtcontextfixture.h"

#include "Vexo/widgets/listbox.h"
#include "source/flow/analysemarginui.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/shell/viewpageframeui.h"
#include "support/httptesting.h"
#include "support/sharedstandin.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

class AnalyseMarginServiceTest : public SharedStandin<RTContextTest> {
protected:
    static void SetUpTestSuite()
    {
        SharedStandin::SetUpTestSuite();
        ASSERT_TRUE(LoadMediaStrings());
    }
    static void TearDownTestSuite()
    {
        StringPreset::Table().Clear();
        SharedStandin::TearDownTestSuite();
    }

    void SetUp() override
    {
        char cwd[4096] = {};
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedDir_ = cwd;
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        SharedStandin::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(services && services->IsRunning());
        ASSERT_TRUE(services->Clear());
        ASSERT_TRUE(LoadStockPresets());
        GameCenter::ResetProcessState();
        scheduler = StartScheduler(4);
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        ASSERT_TRUE(center->RequestToken(false));
        ASSERT_TRUE(Pump([] { return !GameCenter::GetToken().empty(); }));
        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(false));
        frame->SelectStock("2330");
        page = new AnalyseMarginUI(frame);
        ASSERT_TRUE(page->Open(false));
    }
    void TearDown() override
    {
        if (context)
            context->Shutdown();
        if (connection)
            connection->CancelAll();
        connection.reset();
        scheduler.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        GameCenter::ResetProcessState();
        StockPreset::Table().Clear();
        if (!savedDir_.empty())
            (void)chdir(savedDir_.c_str());
        SharedStandin::TearDown();
    }

    void Frame(float dt)
    {
        context->GetUIManager()->Update(dt);
        context->GetUIManager()->Draw();
    }
    template <class Condition>
    bool Pump(Condition condition)
    {
        for (int i = 0; i < 4000; ++i) {
            Frame(0.02f);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The recorded data requests, in order, as their paths.
    std::vector<StandinServer::Record> DataRequests()
    {
        std::vector<StandinServer::Record> out;
        for (const StandinServer::Record& r : services->Requests())
            if (r.path.find("/api/data/BU1-") != std::string::npos)
                out.push_back(r);
        return out;
    }

    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
    ViewPageframeUI* frame = nullptr;
    AnalyseMarginUI* page = nullptr;

private:
    std::string savedDir_;
};

TEST_F(AnalyseMarginServiceTest, AnEmptyServiceAsksForCandlesThenInstitutionalRows)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetRows().empty(); }));
    const std::vector<StandinServer::Record> sent = DataRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].path.find("api/data/BU1-10001a/2330/999"), std::string::npos) << sent[0].path;
    EXPECT_NE(sent[1].path.find("api/data/BU1-10002a/2330/999"), std::string::npos) << sent[1].path;
    for (const StandinServer::Record& r : sent)
        EXPECT_EQ(r.Header("Authorization"), "Bearer " + GameCenter::GetToken());
    EXPECT_GT(page->GetRows().size(), 30u);
    EXPECT_FALSE(page->GetDetailList()->Items.empty());

    // Shown again with both lists held: nothing more is sent.
    page->SetVisible(false);
    page->SetVisible(true);
    for (int i = 0; i < 10; ++i)
        Frame(0.02f);
    EXPECT_EQ(DataRequests().size(), 2u);

    // Every row is listed, five cells each.
    EXPECT_EQ(page->GetDetailList()->Items.size(), page->GetRows().size() * AnalyseMarginUI::kColumns);
}

}  // namespace
