// The group dialogs against the local services: a member with twenty groups
// (the first full) signs in, the dialogs save through the management
// service, the service records what was sent, a scripted failure keeps the
// dialog open, and a success reaches every window as event 42.
#include "source/frame/appevents.h"
#include "support/memberservicefixture.h"

#include "Vexo/ui/messageboxui.h"
#include "source/dialogs/addstockbatchui.h"
#include "source/dialogs/addstockui.h"
#include "source/frame/customuimanager.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class WatchListServiceTest : public MemberServiceFixture {
protected:
    std::vector<EnvelopeCall> Saves() { return Calls("ZRT_O_27"); }
    // Signs in as the member with twenty groups and reads them.
    void SignInWithGroups()
    {
        ASSERT_NO_FATAL_FAILURE(SignInAsGroupsMember());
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
    ASSERT_TRUE(Pump([dialog] { return BoxTag(dialog) == "error"; }));
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(dialog->GetRows()[1]->checked);
    EXPECT_EQ(GameCenter::StockGroups().Get(1)->stockList.Count(), 1);

    seen.clear();
    dialog->OnOkButton(nullptr);
    ASSERT_TRUE(WaitForEvent(kEventGroupsChanged));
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
    ASSERT_TRUE(WaitForEvent(kEventGroupsChanged));
    ASSERT_EQ(Saves().size(), 1u);
    EXPECT_EQ(GameCenter::StockGroups().Get(5)->GetSymbols().size(), 4u);
    EXPECT_EQ(GameCenter::StockGroups().Get(5)->GetSymbols().front(), codes[0]);
}

} // namespace
