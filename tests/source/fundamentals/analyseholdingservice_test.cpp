// The shareholder-structure and directors' holdings pages against the local
// stand-in services, on stock 2330 with the program's data service: the data
// sets each page asks for, in turn, the rows, lists and entries built from
// the replies, and failed replies.
#include "../flow/flowservicefixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/stringids.h"
#include "source/fundamentals/analyseshareholderui.h"
#include "source/fundamentals/analysesupervisorui.h"
#include "source/market/stringpreset.h"
#include "support/standinserver.h"
#include "support/stringtable.h"

#include <string>
#include <vector>

namespace {

const std::string kApi = "/kez2-api/api/data/";

template <class Page>
class HoldingServiceTest : public FlowServiceTest<Page> {
protected:
    void SetUp() override
    {
        FlowServiceTest<Page>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        ASSERT_TRUE(this->services->Clear());
    }
    // The data sets asked for, in order, as "<set>/<symbol>/<count>".
    std::vector<std::string> DataSets()
    {
        std::vector<std::string> out;
        for (const StandinServer::Record& r : this->services->Requests())
            if (r.path.rfind(kApi, 0) == 0)
                out.push_back(r.path.substr(kApi.size()));
        return out;
    }
    template <class T = Control>
    T* Widget(const char* name) const
    {
        const YRObject* object = this->page->GetProject().FindObject(name);
        return object ? dynamic_cast<T*>(object->GetControl()) : nullptr;
    }
    size_t Boxes() const
    {
        size_t n = 0;
        for (UI* ui : this->context->GetUIManager()->Snapshot())
            n += !ui->IsClosing() && ui->IsVisible() && std::string(ui->GetClassName()) == "CMessageBoxUI";
        return n;
    }
};

using ShareholderService = HoldingServiceTest<AnalyseShareholderUI>;
using SupervisorService = HoldingServiceTest<AnalyseSupervisorUI>;

TEST_F(ShareholderService, PageZeroAsksCandlesInsidersAndDistributionAndJoinsThem)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetWeekRows().empty(); }));
    EXPECT_EQ(DataSets(), (std::vector<std::string>{"BU1-12181a/2330/999", "BU25-15030a/2330/999",
                                                    "BU1-10013a/2330/999"}));
    const auto& rows = page->GetWeekRows();
    // The distribution covers the newest 30 weeks; older candles have none.
    EXPECT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows.back().Key, "20261211");
    for (const auto& row : rows) {
        EXPECT_GT(row.TotalShares, 0) << row.Key;
        EXPECT_GT(row.Holders, 0) << row.Key;
        EXPECT_NEAR(row.MajorPercent[0] + row.MinorPercent[5], 100.0f, 60.0f);
    }
    EXPECT_EQ(Widget<ListBox>("DistribListBox")->Items.size(), 6u * 29u);
    // Shown again with every list held: nothing more is asked.
    services->Clear();
    page->SetVisible(false);
    page->SetVisible(true);
    for (int i = 0; i < 10; ++i)
        Frame(0.02f);
    EXPECT_TRUE(DataSets().empty());
    EXPECT_EQ(page->GetWeekRows().size(), 30u);
}

// The living market on a Wednesday morning: the week still trades, so its
// holdings are not counted yet.
class ShareholderMidWeek : public ShareholderService {
protected:
    static void SetUpTestSuite()
    {
        services = new StandinServer;
        ASSERT_TRUE(services->Start(std::string(), {"--live-market", "--now", "2026/12/16 10:30:00"}))
            << services->Log();
        ASSERT_TRUE(LoadMediaStrings());
    }
};

TEST_F(ShareholderMidWeek, TheNewestWeekIsTheLastWholeOneKeyedByItsFriday)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetWeekRows().empty(); }));
    const auto& rows = page->GetWeekRows();
    // The week of Wednesday 12/16 has its candle, but no holdings yet.
    EXPECT_EQ(rows.back().Key, "20261211");
    for (const auto& row : rows) {
        EXPECT_LE(row.Key, "20261211");
        EXPECT_GT(row.Holders, 0) << row.Key;
    }
    const ListBox* weeks = Widget<ListBox>("DistribListBox");
    ASSERT_FALSE(weeks->Items.empty());
    EXPECT_EQ(weeks->Items[0], StringPreset::GetString(StringId::kFormatMonthDay, 12, 11));
    for (size_t i = 0; i < weeks->Items.size(); i += 6)
        EXPECT_NE(weeks->Items[i], StringPreset::GetString(StringId::kFormatMonthDay, 12, 16)) << i / 6;
}

TEST_F(ShareholderService, PagesOneAndTwoListHoldersAndInsiders)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetWeekRows().empty(); }));
    services->Clear();
    page->OnPageClick(Widget("PageButton1"));
    ASSERT_TRUE(Pump([this] { return page->GetListItems().size() == 10; }));
    EXPECT_EQ(DataSets(), (std::vector<std::string>{"BU1-10016a/2330/10", "BU1-10020a/2330/10"}));
    // Every fourth holder is new: named in the summary after its heading.
    const std::string summary = Widget<HTMLViewer>("Top10Viewer")->Document[1];
    auto holderOfRank = [this](const std::string& rank) {
        for (uint32_t i = 0;; ++i) {
            RefPtr<GameCenter::ShareHolder> holder = center->ShareHolderList().Get(i);
            if (!holder)
                return std::string("(no holder of rank ") + rank + ")";
            if (holder->key == rank)
                return holder->text1;
        }
    };
    EXPECT_NE(summary.find(StringPreset::GetString(1905, 11) + holderOfRank("4")), std::string::npos) << summary;
    EXPECT_NE(summary.find(holderOfRank("8")), std::string::npos) << summary;

    services->Clear();
    page->OnPageClick(Widget("PageButton2"));
    ASSERT_TRUE(Pump([this] { return !page->GetListItems().empty() && page->GetPage() == 2; }));
    EXPECT_EQ(DataSets(), std::vector<std::string>{"BU1-10035a/2330/999"});
    const std::string details = Widget<HTMLViewer>("Top10Viewer")->Document[1];
    EXPECT_NE(details.find(StringPreset::GetString(1915, 11)), std::string::npos) << details;
}

TEST_F(ShareholderService, AFailedReplyShowsItsTextAndBuildsNothing)
{
    ASSERT_TRUE(services->ScriptReply(kApi + "BU1-10013a/2330/999", R"({"status": 500, "body": "{}"})"));
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return Boxes() == 1; }));
    EXPECT_TRUE(page->GetWeekRows().empty());
}

TEST_F(SupervisorService, HoldingsThenProfile)
{
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return !page->GetSlices().empty() && page->GetEntries().size() > 1; }));
    EXPECT_EQ(DataSets(), (std::vector<std::string>{"BU25-15030a/2330/999", "BU25-14681a/2330/1"}));
    EXPECT_EQ(page->GetSlices().size(), 5u);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_FALSE(page->GetSlices()[i].Points.empty()) << i;
    // Member 8 is empty: the listing entry is there, from member 9.
    bool listed = false;
    for (const auto& entry : page->GetEntries())
        listed = listed || entry.Title == StringPreset::GetString(185);
    EXPECT_TRUE(listed);
    // A refused profile asks for a new token, which restarts the page.
    services->Clear();
    center->BasicDataList().Clear();
    ASSERT_TRUE(services->ScriptReply(kApi + "BU25-14681a/2330/1", R"({"status": 401, "body": "{}"})"));
    page->SetVisible(false);
    page->SetVisible(true);
    ASSERT_TRUE(Pump([] { return services->Requests(kApi + "BU25-14681a/2330/1").size() >= 2; }));
    EXPECT_EQ(Boxes(), 0u);
}

} // namespace
