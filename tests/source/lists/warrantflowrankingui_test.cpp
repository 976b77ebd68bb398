// The warrant money-flow ranking on its layout: the net flow and its group
// kinds, the rows of each side and group, their notes, the request timing
// and the refill on every reply.
#include "listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/frame/pagefactory.h"
#include "source/lists/warrantflowrankingui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

class WarrantFlowTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        codes = AddStocks(130);
        page = new WarrantFlowRankingUI;
        ASSERT_TRUE(page->Open(false));  // each test shows it
    }

    void AddFlow(const std::string& code, float first, float second)
    {
        auto* record = new GameCenter::WarrantMoneyFlow;
        record->key = code;
        record->value2131 = first;
        record->value2132 = second;
        center->WarrantMoneyFlowList().Append(record);
    }

    std::vector<std::string> Rows()
    {
        std::vector<std::string> shown;
        for (const auto& row : page->GetListView()->GetRows())
            if (row->shown)
                shown.push_back(row->code);
        return shown;
    }

    // The list's row of the code; a missing row fails the test and reads as
    // an empty one, so the checks after it still run.
    ViewStockUI::MyStockInfo& Row(const std::string& code)
    {
        if (auto* row = dynamic_cast<ViewStockUI::MyStockInfo*>(page->GetListView()->FindRow(code)))
            return *row;
        ADD_FAILURE() << "no row of " << code;
        missing = std::make_unique<ViewStockUI::MyStockInfo>(code);
        return *missing;
    }

    void Fire(int id, int value = 0)
    {
        UIEvent event;
        event.id = id;
        event.value = value;
        bool handled = false;
        page->OnEvent(event, &handled);
        EXPECT_TRUE(handled);
    }

    std::vector<std::string> codes;
    WarrantFlowRankingUI* page = nullptr;
    std::unique_ptr<ViewStockUI::MyStockInfo> missing;
};

// The chosen group stands out on the strip: the template button the strip
// paints each group with (Down for the selected one only) draws a Down
// caption in a colour of its own.
TEST_F(WarrantFlowTest, TheChosenGroupIsMarkedOnTheStrip)
{
    const Button* button = page->GetGroupButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->UseDownFont);
    EXPECT_NE(button->DownFont.textColor.ToRGBA32(), button->Font.textColor.ToRGBA32());
}

TEST_F(WarrantFlowTest, NetFlowsFallIntoThreeKindsBySize)
{
    EXPECT_EQ(WarrantFlowRankingUI::NetFlow(15000, 3000), 1200.0f);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float net;
        int kind;
    } cases[] = {
        {0, 0},         {999.9f, 0},   {-999.9f, 0}, {1000, 1}, {-1000, 1}, {4999.9f, 1},
        {5000, 2},      {-5000, 2},    {inf, 2},     {-inf, 2}, {std::nanf(""), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net);
        EXPECT_EQ(WarrantFlowRankingUI::KindOf(c.net), c.kind);
    }
}

TEST_F(WarrantFlowTest, ShowingBuildsTheGroupsAndSelectsTheFirstOnTheLongSide)
{
    AddFlow(codes[0], 15000, 3000);   // net 1200: kind 1, long
    AddFlow(codes[1], 3000, 15000);   // -1200: kind 1, short
    AddFlow(codes[2], 20000, 10000);  // 1000: kind 1, long
    AddFlow(codes[3], 5000, 4000);    // 100: kind 0
    AddFlow(codes[4], 0, 50000);      // -5000: kind 2, short
    page->SetVisible(true);
    const auto& groups = page->GetGroups();
    ASSERT_EQ(groups.size(), 3u);
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(groups[static_cast<size_t>(kind)]->key, std::to_string(kind));
        EXPECT_EQ(groups[static_cast<size_t>(kind)]->caption, StringPreset::GetString(821 + kind));
    }
    ASSERT_EQ(page->GetSelectedGroup(), groups[0].Get());
    EXPECT_EQ(Rows(), std::vector<std::string>{codes[3]});
    EXPECT_FLOAT_EQ(page->GetCountdown(), 0.1f);

    page->SelectGroup(groups[1].Get());
    EXPECT_EQ(Rows(), (std::vector<std::string>{codes[0], codes[2]}));
    EXPECT_EQ(Row(codes[0]).stateText, StringPreset::GetString(825, 1200));
    const Color rise = PriceColor(0.0f, 1.0f);
    EXPECT_EQ(Row(codes[0]).stateColor.r, rise.r);
    EXPECT_EQ(Row(codes[0]).stateColor.g, rise.g);

    // The short side, most negative first; the group stays.
    Button* shortSide = page->GetTypeButton(1);
    shortSide->handlers.onClick(shortSide);
    EXPECT_EQ(page->GetSelectedGroup(), groups[1].Get());
    EXPECT_EQ(Rows(), std::vector<std::string>{codes[1]});
    EXPECT_EQ(Row(codes[1]).stateText, StringPreset::GetString(825, -1200));
    page->SelectGroup(groups[2].Get());
    EXPECT_EQ(Rows(), std::vector<std::string>{codes[4]});

    // Showing again keeps the group by its key and the side.
    page->SetVisible(false);
    page->SetVisible(true);
    ASSERT_NE(page->GetSelectedGroup(), nullptr);
    EXPECT_EQ(page->GetSelectedGroup()->key, "2");
    EXPECT_EQ(page->GetSide(), 1);
    EXPECT_EQ(Rows(), std::vector<std::string>{codes[4]});
}

TEST_F(WarrantFlowTest, FiftyLargestFlowsFillTheList)
{
    // 120 qualifying flows of kind 1, in a scrambled order.
    for (int i = 0; i < 120; ++i) {
        const int n = (i * 37) % 120;
        AddFlow(codes[static_cast<size_t>(n)], 10000.0f + 100.0f * static_cast<float>(n), 0);
    }
    page->SetVisible(true);
    page->SelectGroup(page->GetGroups()[1].Get());
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 50u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], codes[119 - i]);
    EXPECT_EQ(page->GetListView()->FindRow(codes[69]), nullptr);
}

TEST_F(WarrantFlowTest, BadFlowsAreSkippedOrHeldToTheIntRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    AddFlow(codes[0], std::nanf(""), 0);
    AddFlow(codes[1], inf, 0);
    AddFlow(codes[2], 3e38f, -3e38f);  // the difference overflows to infinity
    AddFlow("", 20000, 0);             // no code: no row
    page->SetVisible(true);
    page->SelectGroup(page->GetGroups()[2].Get());
    EXPECT_EQ(Rows(), (std::vector<std::string>{codes[1], codes[2]}));
    EXPECT_EQ(Row(codes[1]).stateText, StringPreset::GetString(825, 0));
}

TEST_F(WarrantFlowTest, RequestsFollowTheCountdownAndEveryReplyRefills)
{
    page->SetVisible(true);
    page->Update(0.05f);
    EXPECT_NEAR(page->GetCountdown(), 0.05f, 1e-6f);
    page->Update(0.06f);  // the first request goes out
    EXPECT_FLOAT_EQ(page->GetCountdown(), 60.0f);
    page->Update(59.0f);
    EXPECT_FLOAT_EQ(page->GetCountdown(), 1.0f);
    page->Update(1.0f);
    EXPECT_FLOAT_EQ(page->GetCountdown(), 60.0f);

    // A failed reply still refills from what the list holds.
    AddFlow(codes[5], 5000, 0);
    EXPECT_TRUE(Rows().empty());
    Fire(GameCenter::kMsgWarrantMoneyFlow, 9038);
    EXPECT_EQ(Rows(), std::vector<std::string>{codes[5]});

    // Hidden, the page ignores the reply.
    page->SetVisible(false);
    center->WarrantMoneyFlowList().Clear();
    UIEvent event;
    event.id = GameCenter::kMsgWarrantMoneyFlow;
    bool handled = false;
    page->OnEvent(event, &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(page->GetGroups()[0]->symbols, std::vector<std::string>{codes[5]});
}

TEST_F(WarrantFlowTest, ThePageFactoryMakesThePage)
{
    // The manager owns the page it makes.
    EXPECT_NE(dynamic_cast<WarrantFlowRankingUI*>(PageFactory::Create("WarrantFlowRankingUI")), nullptr);
}

} // namespace
