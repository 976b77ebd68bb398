#pragma once
// Screens against the stand-in's management service as a member: the data
// service fixture with the management service reset, a fake device and
// internet for the sign-in, and a recorder screen first in line for the
// events every window hears. Frames are stepped without a paint.
#include "support/dataservicefixture.h"
#include "support/envelopecall.h"
#include "support/fakedevice.h"
#include "support/fakeinternet.h"

#include <string>
#include <vector>

class MemberServiceFixture : public DataServiceFixture {
protected:
    void SetUp() override
    {
        pumpStep = 0.016f;
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Management("reset", "{}");
        GameCenter::SetPlatformServices(&internet, &device);
        recorder = OpenScreen("Recorder");
        context->GetUIManager()->SetActiveUI(recorder, true);
    }
    void TearDown() override
    {
        DataServiceFixture::TearDown();
        GameCenter::SetPlatformServices(nullptr, nullptr);
    }

    void Frame(float dt) override { context->GetUIManager()->Update(dt); }

    std::string Management(const std::string& name, const std::string& body, const char* method = "POST")
    {
        std::string reply;
        EXPECT_EQ(services->Control(method, "management/" + name, body, reply), 200) << reply;
        return reply;
    }
    // The management calls of that function the service logged, in order.
    std::vector<EnvelopeCall> Calls(const std::string& txid)
    {
        std::vector<EnvelopeCall> calls;
        for (const EnvelopeCall& call : ReadEnvelopeCalls(Management("log", "", "GET")))
            if (call.txid == txid)
                calls.push_back(call);
        return calls;
    }
    // Signs in as the stand-in's member with twenty groups.
    void SignInAsGroupsMember()
    {
        ASSERT_TRUE(center->Login("groups20", "secret88"));
        ASSERT_TRUE(Pump([] { return GameCenter::GetLoginState() == 2; }));
    }

    FakeDevice device{"9b1f0c3e-5a2d-4e7b-8c61-2f4a9d0e7b35"};
    FakeInternet internet;
    TestUI* recorder = nullptr;
};
