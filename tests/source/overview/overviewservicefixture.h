#pragma once
// The market overview pages against the local stand-in services: a signed-in
// data service and a School client on the stand-in's port, the stand-in's
// strings, a recording launcher for opened addresses, and a frame pump.
#include "support/dataservicefixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/ui/uimanager.h"
#include "platform/shellopen.h"
#include "source/net/schoolstomp.h"

#include <memory>
#include <string>
#include <vector>

class OverviewServiceFixture : public DataServiceFixture {
protected:
    void SetUp() override
    {
        ShellOpen::SetLauncher([this](const std::string& target) {
            launched.push_back(target);
            return true;
        });
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        school = std::make_unique<SchoolStomp>(connection.get());
        ASSERT_TRUE(services->Clear());
    }

    void TearDownClients() override { school.reset(); }
    void TearDown() override
    {
        DataServiceFixture::TearDown();
        ShellOpen::SetLauncher(nullptr);
        Clock::SetManual(false);
    }

    size_t Sent(const std::string& path) { return services->Requests(path).size(); }
    size_t Boxes() const
    {
        size_t n = 0;
        for (UI* ui : context->GetUIManager()->Snapshot())
            n += !ui->IsClosing() && ui->IsVisible() && std::string(ui->GetClassName()) == "CMessageBoxUI";
        return n;
    }
    std::unique_ptr<SchoolStomp> school;
    std::vector<std::string> launched;
};
