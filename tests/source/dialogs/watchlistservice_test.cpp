// The group dialogs against the local services: a member with twenty groups
// (the first full) signs in, the dialogs save through the management
// service, the service records what was sent, a scripted failure keeps the
// dialog open, and a success reaches every window as event 42.
#include "rtcontextfixture.h"

#include "httptesting.h"
#include "Vexo/ui/messageboxui.h"
#include "source/dialogs/addstockbatchui.h"
#include "source/dialogs/addstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/shell/customuimanager.h"
#include "support/envelopecall.h"
#include "support/fakedevice.h"
#include "support/fakeinternet.h"
#include "support/sharedstandin.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class WatchListServiceTest : public SharedStandin<RTContextTest> {
protected:
    void SetUp() override
    {
        // The layouts are read by their bare names from the folder current
        // when the context starts.
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof buffer))
            savedDir_ = buffer;
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        RTContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(LoadMediaStrings());
        StockPreset::Table().Clear();
        ASSERT_TRUE(LoadStockPresetFile(MORV_SOURCE_DIR "/media/stock.txt"));
        ASSERT_TRUE(services->Clear());
        Management("reset", "{}");
        GameCenter::SetPlatformServices(&internet, &device);
        GameCenter::ResetProcessState();
        scheduler = StartScheduler(4);
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        recorder = OpenScreen("Recorder");
        context->GetUIManager()->SetActiveUI(recorder, true);
    }
    void TearDown() override
    {
        connection.reset();
        scheduler.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        GameCenter::SetPlatformServices(nullptr, nullptr);
        GameCenter::ResetProcessState();
        RTContextTest::TearDown();
        StockPreset::Table().Clear();
        StringPreset::Table().Clear();
        if (!savedDir_.empty())
            (void)chdir(savedDir_.c_str());
    }

    std::string Management(const std::string& name, const std::string& body, const char* method = "POST")
    {
        std::string reply;
        EXPECT_EQ(services->Control(method, "management/" + name, body, reply), 200) << reply;
        return reply;
    }
    std::vector<EnvelopeCall> Saves()
    {
        std::vector<EnvelopeCall> saves;
        for (const EnvelopeCall& call : ReadEnvelopeCalls(Management("log", "", "GET")))
            if (call.txid == "ZRT_O_27")
                saves.push_back(call);
        return saves;
    }
    template <class Condition>
    bool PumpUntil(Condition condition)
    {
        for (int i = 0; i < 4000; ++i) {
            context->GetUIManager()->Update(0.016f);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Signs in as the member with twenty groups and reads them.
    void SignInWithGroups()
    {
        ASSERT_TRUE(center->Login("groups20", "secret88"));
        ASSERT_TRUE(PumpUntil([] { return GameCenter::GetLoginState() == 2; }));
        ASSERT_TRUE(center->RequestStockGroups(false));
        ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockGroups));
        ASSERT_EQ(GameCenter::StockGroups().Count(), 20);
        seen.clear();
    }
    // The tag of the dialog's newest box (queued or on screen), "" for none.
    static std::string BoxTag(const UI* ui)
    {
        if (!ui->GetMessageBoxQueue().empty())
            return ui->GetMessageBoxQueue().back().tag;
        auto* box = dynamic_cast<MessageBoxUI*>(ui->GetMessageBoxUI());
        return box && box->IsVisible() ? box->GetRequest().tag : std::string();
    }

    FakeDevice device{"9b1f0c3e-5a2d-4e7b-8c61-2f4a9d0e7b35"};
    FakeInternet internet;
    std::unique_ptr<TaskScheduler> scheduler;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
    TestUI* recorder = nullptr;
    std::string savedDir_;
};

TEST_F(WatchListServiceTest, AnAddedStockIsSavedRecordedAndAnnouncedAndAFailureKeepsTheDialog)
{
    SignInWithGroups();
    RefPtr<GameCenter::StockGroup> full = GameCenter::StockGroups().Get(0);
    RefPtr<GameCenter::StockGroup> second = GameCenter::StockGroups().Get(1);
    ASSERT_EQ(full->stockList.Count(), 50);
    const std::string code = full->stockList.Get(0)->stock_no;
    ASSERT_NE(StockPreset::Find(code), nullptr);

    auto* dialog = new AddStockUI;
    ASSERT_TRUE(dialog->Open(false));
    dialog->SetStock(code);
    dialog->ShowModal(true);
    ASSERT_EQ(dialog->GetRows().size(), 20u);
    EXPECT_TRUE(dialog->GetRows()[0]->checked) << "a full group shows that it holds the stock";
    dialog->GetRows()[1]->checked = true;

    Management("queue", R"({"txid": "ZRT_O_27", "reply": {"result": 1008, "message": "refused"}})");
    dialog->OnOkButton(nullptr);
    // The dialog takes the answer and shows it.
    ASSERT_TRUE(PumpUntil([dialog] { return BoxTag(dialog) == "error"; }));
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(dialog->GetRows()[1]->checked);
    EXPECT_EQ(GameCenter::StockGroups().Get(1)->stockList.Count(), 1);

    seen.clear();
    dialog->OnOkButton(nullptr);
    ASSERT_TRUE(WaitForEvent(AddStockUI::kEventGroupsChanged));
    EXPECT_EQ(BoxTag(dialog), "add_command_ok");
    std::vector<EnvelopeCall> saves = Saves();
    ASSERT_EQ(saves.size(), 2u);
    const std::string json = saves[1].Value("jsonData");
    EXPECT_EQ(json.front(), '[');
    EXPECT_NE(json.find("\"stock_no\":\"" + code + "\",\"sort\":\"0\""), std::string::npos);
    // The member's list is now the one sent: the second group has the stock first.
    ASSERT_EQ(GameCenter::StockGroups().Count(), 20);
    EXPECT_EQ(GameCenter::StockGroups().Get(1)->GetSymbols().front(), code);
    EXPECT_EQ(GameCenter::StockGroups().Get(0)->stockList.Count(), 50);
    EXPECT_EQ(GameCenter::StockGroups().Get(0)->GetSymbols().front(), code);
}

TEST_F(WatchListServiceTest, TheBatchRefusesAGroupPastFiftyAndANewOnePastTwenty)
{
    SignInWithGroups();
    auto* batch = new AddStockBatchUI;
    ASSERT_TRUE(batch->Open(false));
    std::vector<std::string> codes;
    StockPreset::Table().ForEach([&codes](BasePreset* record) {
        auto* stock = static_cast<StockPreset*>(record);
        if (codes.size() < 3 && !GameCenter::StockGroups().Get(0)->stockList.FindByKey(stock->StockNo))
            codes.push_back(stock->StockNo);
        return codes.size() < 3;
    });
    batch->SetStocks(codes);
    batch->ShowModal(true);
    ASSERT_EQ(batch->GetGroupRows().size(), 20u);
    batch->OnAddButton(nullptr);
    batch->GetGroupRows()[0]->checked = true;
    batch->OnOkButton(nullptr);
    // Nothing went out: the service saw no save.
    context->GetUIManager()->Update(0.016f);
    EXPECT_TRUE(Saves().empty());
    batch->GetGroupRows()[0]->checked = false;
    batch->GetGroupRows()[5]->checked = true;
    batch->OnOkButton(nullptr);
    ASSERT_TRUE(WaitForEvent(AddStockBatchUI::kEventGroupsChanged));
    ASSERT_EQ(Saves().size(), 1u);
    EXPECT_EQ(GameCenter::StockGroups().Get(5)->GetSymbols().size(), 4u);
    EXPECT_EQ(GameCenter::StockGroups().Get(5)->GetSymbols().front(), codes[0]);
}

} // namespace
