// The main screen controller against the local School service: once the
// reference tables are current it asks for the battery and wind lists and
// hands the member to the School API; the battery list shows the first page.
#include "support/rtcontextfixture.h"

#include "Vexo/base/asynctask.h"
#include "Vexo/widgets/button.h"
#include "source/frame/mainframehost.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/net/schoolapi.h"
#include "source/net/schoolstomp.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"
#include "support/fakeinternet.h"
#include "support/httptesting.h"
#include "support/sharedstandin.h"

#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

bool g_tablesCurrent = false;

class MainUISchoolTest : public SharedStandin<RTContextTest> {
protected:
    void SetUp() override
    {
        // The layouts and the string table by their bare names; the file
        // system takes the folder when the window context first uses it.
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof buffer))
            savedDir_ = buffer;
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        RTContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(services->Clear());
        ASSERT_TRUE(LoadStringPresets());
        g_tablesCurrent = false;
        MainUI::SetReadyCheck([] { return g_tablesCurrent; });
        SchoolStomp::SetInternetState(&internet);
        scheduler = StartScheduler(4);
        connection.reset(HTTPConnection::Create());
        feed = std::make_unique<SchoolStomp>(connection.get());
        api = std::make_unique<SchoolApi>(connection.get());
    }
    void TearDown() override
    {
        if (feed)
            feed->Disconnect();
        if (context)
            context->Shutdown();
        if (connection)
            connection->CancelAll();
        scheduler.reset();
        api.reset();
        feed.reset();
        connection.reset();
        SchoolStomp::SetInternetState(nullptr);
        MainUI::SetReadyCheck(nullptr);
        StringPreset::Table().Clear();
        RTContextTest::TearDown();
        if (!savedDir_.empty())
            (void)chdir(savedDir_.c_str());
    }

    // Frames until done() or the time is up.
    bool TickUntil(const std::function<bool()>& done, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            context->Tick();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    FakeInternet internet;
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<SchoolStomp> feed;
    std::unique_ptr<SchoolApi> api;

private:
    std::string savedDir_;
};

TEST_F(MainUISchoolTest, TheBatteryListShowsTheFirstPageOnceTheTablesAreCurrent)
{
    auto* frame = new MainFrameUI;
    ASSERT_TRUE(frame->Open(true));
    frame->SetVisible(true);

    // Tables not current yet: nothing is asked and no page shows.
    EXPECT_FALSE(TickUntil([] { return false; }, 0.5));
    EXPECT_TRUE(services->Requests("/schoolWebSocket/getBattery.do").empty());
    EXPECT_EQ(frame->GetActivePage(), nullptr);

    g_tablesCurrent = true;
    ASSERT_TRUE(TickUntil([&] { return frame->GetActivePage() != nullptr; }, 10.0));
    EXPECT_STREQ(frame->GetActivePage()->GetClassName(), "CustomStockFrameUI");
    auto* first = dynamic_cast<Button*>(frame->GetMenuButton(0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Down);
    EXPECT_EQ(services->Requests("/schoolWebSocket/getBattery.do", 30.0, 1).size(), 1u);
    EXPECT_EQ(services->Requests("/schoolWebSocket/getWind.do", 30.0, 1).size(), 1u);
    EXPECT_EQ(api->GetMemberId(), GameCenter::GetMemberInfo().memberId);
    // The controller is gone and the School start is not repeated.
    EXPECT_TRUE(TickUntil([] { return false; }, 0.3) == false);
    EXPECT_EQ(services->Requests("/schoolWebSocket/getBattery.do").size(), 1u);
    frame->Close();
}

} // namespace
