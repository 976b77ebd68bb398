// The warrant list against the local stand-in services: a hundredth of a
// second after showing it asks for the underlying's warrants, then for
// their snapshots, then for the money flows; the rows take their kind and
// issuer from the names' tails, rows without a snapshot and the name of
// seven characters never show, and the tabs and the preset filter hold on
// the served figures. Time is stepped by hand.
#include "support/dataservicefixture.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/stringids.h"
#include "source/lists/viewpageframeui.h"
#include "source/lists/warrantlistui.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// A listed stock of the stand-in's table: warrants are issued on listed stocks.
constexpr const char* kUnderlying = "1194";
const std::string kIssuesPath = std::string("/kez2-api/api/warrant/iss/symbol/") + kUnderlying;
const std::string kMatchPath = "/kez2-api/api/stock/match";
const std::string kFlowPath = "/kez2-api/api/realtime/warrantMoneyFlowAll";

class WarrantListServicesTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        pumpStep = 0.02f;
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string reply;
        ASSERT_EQ(services->Control("POST", "warrant/day", std::string("{\"symbol\": \"") + kUnderlying + "\"}",
                                    reply),
                  200)
            << reply;
        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(false));
        frame->SelectStock(kUnderlying);
        page = new WarrantListUI(frame);
        ASSERT_TRUE(page->Open(false));
    }

    // Index of the first recorded request of path whose body holds text.
    static int FirstIndex(const std::vector<StandinServer::Record>& records, const std::string& path,
                          const std::string& text = std::string())
    {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].path == path && records[i].body.find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

    const WarrantListUI::WarrantRow* FindRow(const std::string& code) const
    {
        for (const auto& row : page->GetRows())
            if (row->Code() == code)
                return row.get();
        return nullptr;
    }

    ViewPageframeUI* frame = nullptr;
    WarrantListUI* page = nullptr;
};

TEST_F(WarrantListServicesTest, WarrantsThenSnapshotsThenMoneyFlowFillTheRows)
{
    page->SetVisible(true);
    auto* flow = dynamic_cast<Label*>(page->GetWidget("FlowLabel2"));
    ASSERT_NE(flow, nullptr);
    ASSERT_TRUE(Pump([&] { return flow->Visible && FindRow("700001") && FindRow("700001")->hasQuote; }));

    const std::vector<StandinServer::Record> records = services->Requests();
    const int issues = FirstIndex(records, kIssuesPath);
    const int snapshots = FirstIndex(records, kMatchPath, "700001");
    const int flows = FirstIndex(records, kFlowPath);
    ASSERT_GE(issues, 0);
    EXPECT_LT(issues, snapshots);
    EXPECT_LT(snapshots, flows);
    // One snapshot request of all nine codes.
    for (const char* code : {"700001", "700005", "700008", "700009"})
        EXPECT_NE(records[static_cast<size_t>(snapshots)].body.find(code), std::string::npos) << code;

    ASSERT_EQ(page->GetRows().size(), 9u);
    struct Expect {
        const char* code;
        int kind;
        bool quoted;
        bool issuer;
    };
    // A row learns its kind and issuer from its snapshot's pass.
    const Expect expects[] = {{"700001", 1, true, true},  {"700003", 2, true, true},  {"700005", 1, true, true},
                              {"700006", 1, true, true},  {"700007", 2, true, true},  {"700008", 0, false, false},
                              {"700009", 0, true, false}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.code);
        const WarrantListUI::WarrantRow* row = FindRow(e.code);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, e.kind);
        EXPECT_EQ(row->hasQuote != 0, e.quoted);
        EXPECT_EQ(!row->issuer.empty(), e.issuer);
    }
    // A ratio of 0: the break-even is the exercise price.
    EXPECT_FLOAT_EQ(FindRow("700006")->realPrice, 610.0f);
    // The issuers: "all", then sorted and unique.
    auto* issuers = dynamic_cast<ListBox*>(page->GetWidget("SelectListBox"));
    ASSERT_NE(issuers, nullptr);
    ASSERT_GE(issuers->Items.size(), 2u);
    EXPECT_EQ(issuers->Items[0], StringPreset::GetString(StringId::kDealers));
    EXPECT_TRUE(std::is_sorted(issuers->Items.begin() + 1, issuers->Items.end()));
    EXPECT_EQ(std::adjacent_find(issuers->Items.begin() + 1, issuers->Items.end()), issuers->Items.end());
    EXPECT_EQ(issuers->Items.size(), 7u);  // six issuers with a snapshot
    // The net flow: (1,200,000 - 200,000) x 0.1.
    EXPECT_EQ(flow->Caption, "100000" + StringPreset::GetString(StringId::kUnitTenThousand));

    // Every shown row passes the preset on its side; the seven-character
    // name and the row without a snapshot show under neither tab.
    for (const char* tab : {"BuyButton", "SellButton"}) {
        SCOPED_TRACE(tab);
        page->SelectSide(page->GetWidget(tab));
        const int side = std::string(tab) == "BuyButton" ? 1 : 2;
        int shown = 0;
        for (const auto& row : page->GetRows()) {
            if (!row->shown)
                continue;
            ++shown;
            EXPECT_EQ(row->kind, side);
            EXPECT_LT(row->inOutPercent, WarrantListUI::kPresetInOutBelow);
            EXPECT_GT(row->item->rtime, WarrantListUI::kPresetDaysAbove);
            EXPECT_NE(row->Code(), "700008");
            EXPECT_NE(row->Code(), "700009");
        }
        EXPECT_GT(shown, 0);
    }
}

} // namespace
