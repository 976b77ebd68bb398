// The sector ranking page against the local stand-in services: a showing
// asks for the summary at once and the rankings a moment later, each reply
// leading to the next and the last filling the lists with the service's
// sector names; a failing ranking shows its box and asks again 5 s later.
#include "overviewservicefixture.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/pagefactory.h"
#include "source/lists/customviewstockui.h"
#include "source/lists/listpages.h"
#include "source/overview/industrylistui.h"
#include "source/overview/industrypageframeui.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

const std::string kApi = "/kez2-api/api/realtime/";
const std::string kLong = kApi + "mainSectorLongRanking";
const std::string kShort = kApi + "mainSectorShortRanking";
const std::string kSummary = kApi + "mainSectorSummary";

class IndustryServiceTest : public OverviewServiceFixture {
protected:
    void SetUp() override
    {
        OverviewServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string reply;
        ASSERT_EQ(services->Control("POST", "sectorday/fixture", "{\"count\": 20}", reply), 200) << reply;
        answer = reply;
        page = new IndustryListUI;
        ASSERT_TRUE(page->Open(false));
    }
    Control* Named(const char* name) const
    {
        const YRObject* object = page->GetProject().FindObject(name);
        return object ? object->GetControl() : nullptr;
    }
    void Show()
    {
        page->SetVisible(true);
        Frame(0.0f);
    }

    std::string answer;
    IndustryListUI* page = nullptr;
};

TEST_F(IndustryServiceTest, AShowingChainsTheRequestsAndFillsTheLists)
{
    Show();
    EXPECT_EQ(services->Requests(kSummary, 30.0, 1).size(), 1u);
    EXPECT_EQ(Sent(kLong), 0u);
    Frame(0.11f);
    EXPECT_EQ(services->Requests(kLong, 30.0, 1).size(), 1u);
    // Each reply's follower goes out a tenth of a second after it.
    pumpStep = 0.02f;
    ASSERT_TRUE(Pump([this] { return Sent(kShort) == 1u; }));
    ASSERT_TRUE(Pump([this] { return page->GetRows(IndustryListUI::kSpreadTop).size() == 40u; }));
    const auto& top = page->GetRows(IndustryListUI::kSpreadTop);
    const auto& bottom = page->GetRows(IndustryListUI::kSpreadBottom);
    EXPECT_GT(top.front().value, 0.0f);
    EXPECT_LT(bottom.front().value, 0.0f);
    EXPECT_FLOAT_EQ(top.front().value, -bottom.front().value);
    // The names are the service's, as sent.
    EXPECT_NE(answer.find(top.front().name), std::string::npos) << top.front().name;
    EXPECT_EQ(page->GetList(IndustryListUI::kDifTop)->Items.size(), 120u);

    // A summary period lists the summary's sectors only.
    Control* button = Named("DateButton4");
    ASSERT_TRUE(button && button->handlers.onClick);
    button->handlers.onClick(button);
    EXPECT_EQ(services->Requests(kSummary, 30.0, 2).size(), 2u);
    ASSERT_TRUE(Pump([this] { return page->GetRows(IndustryListUI::kSpreadTop).size() == 12u; }));
}

TEST_F(IndustryServiceTest, AFailingRankingShowsItsBoxAndTriesAgainLater)
{
    ASSERT_TRUE(services->ScriptReplies(kLong, "[{\"status\": 500}]"));
    Show();
    Frame(0.11f);
    ASSERT_TRUE(Pump([this] { return Boxes() == 1u; }));
    EXPECT_FLOAT_EQ(page->GetLongTimer(), 5.0f);
    EXPECT_EQ(Sent(kLong), 1u);
    Frame(4.9f);
    EXPECT_EQ(Sent(kLong), 1u);
    Frame(0.2f);
    EXPECT_EQ(services->Requests(kLong, 30.0, 2).size(), 2u);
    pumpStep = 0.02f;
    ASSERT_TRUE(Pump([this] { return !page->GetRows(IndustryListUI::kSpreadTop).empty(); }));
}

// The industry page: kind 1 (sectors) of the same service.
class IndustryPageServiceTest : public OverviewServiceFixture {
protected:
    void SetUp() override
    {
        OverviewServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string reply;
        ASSERT_EQ(services->Control("POST", "sectorday/fixture", "{\"count\": 20}", reply), 200) << reply;
        // The page's stock list is the program's.
        RegisterListPages();
        page = new IndustryPageframeUI;
        ASSERT_TRUE(page->Open(false));
    }
    void TearDown() override
    {
        OverviewServiceFixture::TearDown();
        for (const char* name : {"ViewStockUI", "WarrantFlowRankingUI", "ChoiceStockFrameUI", "CustomStockFrameUI",
                                 "BrokerPageframeUI", "ContributionUI", "PoolPageFrameUI"})
            PageFactory::Register(name, PageFactory::Maker());
    }
    static std::string Encoded(const std::string& name)
    {
        static const char kHex[] = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : name) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
                continue;
            }
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        return out;
    }
    void ReleaseOver(const char* name)
    {
        const YRObject* object = page->GetProject().FindObject(name);
        Control* button = object ? object->GetControl() : nullptr;
        ASSERT_TRUE(button && button->handlers.onMouseUp) << name;
        button->handlers.onMouseUp(button, 0, 1, 1);
    }

    IndustryPageframeUI* page = nullptr;
};

TEST_F(IndustryPageServiceTest, RankingsThenSummaryThenTheFirstSectorsStocks)
{
    const std::string longPath = kApi + "sectorLongRanking";
    const std::string shortPath = kApi + "sectorShortRanking";
    const std::string summaryPath = kApi + "sectorSummary";
    page->SetVisible(true);
    Frame(0.0f);
    Frame(0.11f);
    EXPECT_EQ(services->Requests(longPath, 30.0, 1).size(), 1u);
    pumpStep = 0.02f;
    ASSERT_TRUE(Pump([&] { return Sent(shortPath) == 1u; }));
    ASSERT_TRUE(Pump([&] { return Sent(summaryPath) == 1u && page->GetRows().size() == 40u; }));
    EXPECT_EQ(page->GetCells().size(), 15u);
    // Untitled, the page takes the first row's sector and asks for its
    // stocks under its encoded name.
    const std::string name = page->GetSelectedName();
    ASSERT_FALSE(name.empty());
    const std::string members = "/kez2-api/api/realtime/sectorStock/" + Encoded(name);
    EXPECT_EQ(services->Requests(members, 30.0, 1).size(), 1u) << members;
    auto* view = dynamic_cast<CustomViewStockUI*>(page->GetListView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Pump([&] { return view->GetSymbols().size() == 5u; }));

    // Names with characters a path must encode ask for their own members.
    int awkward = 0;
    for (const auto& row : page->GetRows()) {
        if (row->name.find_first_of("/?% ") == std::string::npos)
            continue;
        ++awkward;
        page->ChooseRow(row.get());
        EXPECT_EQ(page->GetSelectedName(), row->name);
        const std::string path = "/kez2-api/api/realtime/sectorStock/" + Encoded(row->name);
        EXPECT_EQ(services->Requests(path, 30.0, 1).size(), 1u) << path;
    }
    EXPECT_EQ(awkward, 4);

    // A period release asks for the summary even when its button is down.
    ReleaseOver("DayButton0");
    ReleaseOver("DayButton0");
    EXPECT_EQ(services->Requests(summaryPath, 30.0, 3).size(), 3u);
    // The rankings come again after a minute.
    pumpStep = 0.0f;
    Frame(59.0f);
    EXPECT_EQ(Sent(longPath), 1u);
    Frame(1.1f);
    EXPECT_EQ(services->Requests(longPath, 30.0, 2).size(), 2u);
}

} // namespace
