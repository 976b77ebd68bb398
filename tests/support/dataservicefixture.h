#pragma once
// A screen against the local stand-in services: the stand-in's strings and
// stock table, the media folder as the working folder, a scheduler, and a
// data service signed in with a token. Frames are stepped by hand; `Pump`
// steps them by `pumpStep` until a condition holds.
#include "support/mediadirectory.h"
#include "support/rtcontextfixture.h"

#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "support/httptesting.h"
#include "support/sharedstandin.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

class DataServiceFixture : public SharedStandin<RTContextTest> {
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
        media_.emplace();
        ASSERT_TRUE(media_->Entered());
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
    }

    // Screens first, then the exchanges and the workers, then the data service.
    void TearDown() override
    {
        if (context)
            context->Shutdown();
        if (connection)
            connection->CancelAll();
        connection.reset();
        scheduler.reset();
        TearDownClients();
        GameCenter::SetMain(nullptr);
        center.reset();
        GameCenter::ResetProcessState();
        StockPreset::Table().Clear();
        media_.reset();
        SharedStandin::TearDown();
    }
    // Clients of a derived fixture that go once no worker runs any more.
    virtual void TearDownClients() {}

    // One frame of dt seconds: the screens and a paint. A fixture with feed
    // clients ticks them here too, so that `Pump` reaches them.
    virtual void Frame(float dt)
    {
        context->GetUIManager()->Update(dt);
        context->GetUIManager()->Draw();
    }
    // It gives up after 4000 frames and a minute both: on a loaded machine a
    // reply or a feed's sockets can take far longer than the frames' count.
    template <class Condition>
    bool Pump(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int i = 0; i < 4000 || std::chrono::steady_clock::now() < deadline; ++i) {
            Frame(pumpStep);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Steps frames until no exchange is in flight: replies handled on the
    // workers land before the test resets what they would write.
    bool WaitForExchanges()
    {
        return Pump([this] { return connection->LiveCount() == 0; });
    }

    float pumpStep = 0.0f;
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;

private:
    std::optional<MediaDirectory> media_;
};
