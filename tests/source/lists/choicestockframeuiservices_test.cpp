// The stock-picking frame against the local stand-in services with the
// program's data service holding a token: the pre-open page asks for its
// ranking once, and the reply's event rebuilds the page without asking again.
#include "listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/lists/choicestockframeui.h"
#include "source/net/httpconnection.h"
#include "support/httptesting.h"
#include "support/sharedstandin.h"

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
        // Replies still in flight finish before the data service goes.
        connection.reset();
        scheduler.reset();
        SharedStandin::TearDown();
        GameCenter::ResetProcessState();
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
};

TEST_F(ChoiceStockServicesTest, PageNineAsksForItsRankingOnceAndItsReplyRebuildsWithoutAnother)
{
    EXPECT_TRUE(services->Requests(kUpRanking).empty()) << "page 1 asks for no ranking";
    Click(9);
    ASSERT_EQ(frame->GetPage(), 9);
    ASSERT_EQ(services->Requests(kUpRanking, 10.0, 1).size(), 1u);
    ASSERT_TRUE(WaitUntil([this] { return center->PreOpenPercentList(true).Count() > 0; }));

    // The reply's event marks a rebuild; the next frame does it from the
    // stored ranking.
    UIEvent event;
    event.id = ChoiceStockFrameUI::kEventPreOpenPercent;
    frame->OnEvent(event, nullptr);
    frame->Update(0.016f);
    EXPECT_EQ(frame->GetPage(), 9);
    EXPECT_FALSE(frame->IsRefreshPending());

    // A later request of its own reaches the stand-in behind anything the
    // rebuild might have sent.
    ASSERT_TRUE(center->RequestPreOpenVolumeRanking());
    ASSERT_EQ(services->Requests(kVolumeRanking, 10.0, 1).size(), 1u);
    const auto up = services->Requests(kUpRanking);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].method, "GET");
    bool bearer = false;
    for (const auto& header : up[0].headers)
        bearer = bearer || header.second.find("Bearer " + GameCenter::GetToken()) != std::string::npos;
    EXPECT_TRUE(bearer) << "the data service's token goes with it";
}

} // namespace
