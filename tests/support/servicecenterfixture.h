#pragma once
// The data service against the local stand-in before any token: the
// stand-in's string table, its recorded requests cleared, a scheduler, the
// data service as the main one, and a recorder screen first in line for the
// service's messages. Clients of a derived fixture go in TearDownClients,
// once no worker runs any more.
#include "support/rtcontextfixture.h"

#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "support/httptesting.h"
#include "support/sharedstandin.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>

#include <memory>

class ServiceCenterFixture : public SharedStandin<RTContextTest> {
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
        SharedStandin::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(services && services->IsRunning());
        ASSERT_TRUE(services->Clear());
        GameCenter::ResetProcessState();
        scheduler = StartScheduler(4);
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        recorder = OpenScreen("Recorder");
        context->GetUIManager()->SetActiveUI(recorder, true);
    }
    // The exchanges and the workers, then the clients, then the data service.
    void TearDown() override
    {
        connection.reset();
        scheduler.reset();
        TearDownClients();
        GameCenter::SetMain(nullptr);
        center.reset();
        GameCenter::ResetProcessState();
        SharedStandin::TearDown();
    }
    virtual void TearDownClients() {}

    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
    TestUI* recorder = nullptr;
};
