// The sector ranking page against the local stand-in services: a showing
// asks for the summary at once and the rankings a moment later, each reply
// leading to the next and the last filling the lists with the service's
// sector names; a failing ranking shows its box and asks again 5 s later.
#include "overviewservicefixture.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "source/overview/industrylistui.h"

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
    EXPECT_EQ(services->Requests(kSummary, 5.0, 1).size(), 1u);
    EXPECT_EQ(Sent(kLong), 0u);
    Frame(0.11f);
    EXPECT_EQ(services->Requests(kLong, 5.0, 1).size(), 1u);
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
    EXPECT_EQ(services->Requests(kSummary, 5.0, 2).size(), 2u);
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
    EXPECT_EQ(services->Requests(kLong, 5.0, 2).size(), 2u);
    pumpStep = 0.02f;
    ASSERT_TRUE(Pump([this] { return !page->GetRows(IndustryListUI::kSpreadTop).empty(); }));
}

} // namespace
