#pragma once
// The market overview pages against the local stand-in services: a signed-in
// data service and a School client on the stand-in's port, the stand-in's
// strings, a recording launcher for opened addresses, and a frame pump.
#include "support/rtcontextfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/ui/uimanager.h"
#include "platform/shellopen.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/net/schoolstomp.h"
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

class OverviewServiceFixture : public SharedStandin<RTContextTest> {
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
        ShellOpen::SetLauncher([this](const std::string& target) {
            launched.push_back(target);
            return true;
        });
        GameCenter::ResetProcessState();
        scheduler = StartScheduler(4);
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        ASSERT_TRUE(center->RequestToken(false));
        ASSERT_TRUE(Pump([] { return !GameCenter::GetToken().empty(); }));
        school = std::make_unique<SchoolStomp>(connection.get());
        ASSERT_TRUE(services->Clear());
    }

    void TearDown() override
    {
        if (context)
            context->Shutdown();
        if (connection)
            connection->CancelAll();
        connection.reset();
        scheduler.reset();
        school.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        GameCenter::ResetProcessState();
        ShellOpen::SetLauncher(nullptr);
        StockPreset::Table().Clear();
        Clock::SetManual(false);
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
            Frame(0.0f);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    size_t Sent(const std::string& path) { return services->Requests(path).size(); }
    size_t Boxes() const
    {
        size_t n = 0;
        for (UI* ui : context->GetUIManager()->Snapshot())
            n += !ui->IsClosing() && ui->IsVisible() && std::string(ui->GetClassName()) == "CMessageBoxUI";
        return n;
    }
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
    std::unique_ptr<SchoolStomp> school;
    std::vector<std::string> launched;

private:
    std::string savedDir_;
};
