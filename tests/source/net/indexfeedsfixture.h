#pragma once
// A screen against the stand-in's index and futures feeds over wss: the data
// service fixture with the stand-in's feeds reset and the two feed clients,
// which go once no worker runs any more. A test that sets the Taiwan clock
// by hand has it given back at the end.
#include "support/dataservicefixture.h"

#include "Vexo/base/clock.h"
#include "feedtesting.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/kezexponentstompclient.h"

#include <memory>

class IndexFeedsFixture : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(FeedControl(services).Post("reset", "{}"));
        indexes = std::make_unique<KezExponentStompClient>();
        futures = std::make_unique<BrisvaneFutureStomp>();
    }
    void TearDownClients() override
    {
        if (indexes)
            indexes->Disconnect();
        if (futures)
            futures->Disconnect();
        indexes.reset();
        futures.reset();
    }
    void TearDown() override
    {
        DataServiceFixture::TearDown();
        Clock::SetManual(false);
    }

    std::unique_ptr<KezExponentStompClient> indexes;
    std::unique_ptr<BrisvaneFutureStomp> futures;
};
