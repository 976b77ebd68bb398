#pragma once
// A flow page against the local stand-in services: a signed-in data service
// with a token, a page frame on stock 2330 and the page on it. Time is
// stepped by hand.
#include "support/rtcontextfixture.h"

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
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

template <class Page>
class FlowServiceTest : public SharedStandin<RTContextTest> {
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
        page = new Page(frame);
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
    Page* page = nullptr;

private:
    std::string savedDir_;
};
