// The up/down ranking page on its layout beside a stock list: the buttons'
// selections and requests, the lists built from the data service's rankings
// and from index feed content, the rows' ranking notes, and the events.
#include "../lists/listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/lists/customviewstockui.h"
#include "source/market/gamecentermarket.h"
#include "source/market/stringpreset.h"
#include "source/overview/overviewpages.h"
#include "source/overview/stockrankingui.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Opens a StockRankingUI over a table of 40 stocks and drives it by its button handlers, by direct
// rebuilds and by events sent through Fire. Ranking records go into the shared center first; a
// rebuild or a ranking event then turns them into the page's rows, read with GetRows(side, market,
// kind). The list chosen by the buttons appears in the stock list, which Listed and Row inspect. A
// test must therefore fill the rankings before it rebuilds or fires the reply.
class StockRankingTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        codes = AddStocks(40);
        page = new StockRankingUI;
        ASSERT_TRUE(page->Open(false));
        // A hidden page leaves events unhandled, so the tests that use Fire need it shown.
        page->SetVisible(true);
    }

    // The three figures feed different kinds of list: flow is the text of kind 1, deals that of
    // kind 2, and change both sorts and labels kind 3.
    void AddRanking(GameCenter::RankingList which, const std::string& symbol, const std::string& flow, float change,
                    const std::string& deals)
    {
        auto* item = new GameCenter::StockRankingItem;
        item->symbol = symbol;
        item->text2111 = flow;
        item->stat2112 = change;
        item->text2113 = deals;
        center->RankingItems(which).Append(item);
    }
    // Three records on each list of both markets.
    void FillRankings()
    {
        // The changes 1.5, 9 and 4 are out of order on purpose, so reply order and sorted order
        // give different lists.
        AddRanking(GameCenter::kRankingTse, codes[0], "12.5", 1.5f, "300");
        AddRanking(GameCenter::kRankingTse, codes[1], "30", 9.0f, "100");
        AddRanking(GameCenter::kRankingTse, "9999", "7", 4.0f, "200");  // not in the stock table
        AddRanking(GameCenter::kRankingTseSell, codes[2], "-5", -1.0f, "10");
        AddRanking(GameCenter::kRankingTseSell, codes[3], "-8", -7.0f, "20");
        AddRanking(GameCenter::kRankingOtc, codes[4], "3", 2.0f, "50");
        AddRanking(GameCenter::kRankingOtcSell, codes[5], "-3", -2.0f, "60");
    }
    static Names Symbols(const StockRankingUI::Rows& rows)
    {
        Names out;
        for (const auto& row : rows)
            out.push_back(row.symbol);
        return out;
    }
    static Names Texts(const StockRankingUI::Rows& rows)
    {
        Names out;
        for (const auto& row : rows)
            out.push_back(row.valueText);
        return out;
    }
    Names Listed()
    {
        Names out;
        for (const auto& row : page->GetStockList()->GetRows())
            out.push_back(row->code);
        return out;
    }
    // Null when the row found is null or is not a MyStockInfo; tests that could meet this assert
    // on it first.
    ViewStockUI::MyStockInfo* Row(const std::string& code)
    {
        return dynamic_cast<ViewStockUI::MyStockInfo*>(page->GetStockList()->FindRow(code));
    }
    // The flag starts false, so a true result means that the page itself claimed the event.
    bool Fire(int id, int value = 0, intptr_t data = 0, const std::string& text = std::string())
    {
        UIEvent event;
        event.id = id;
        event.value = value;
        event.data = data;
        event.text = text;
        bool handled = false;
        page->OnEvent(event, &handled);
        return handled;
    }

    std::vector<std::string> codes;
    StockRankingUI* page = nullptr;
};

TEST_F(StockRankingTest, TheLayoutHoldsTheFrameAndEveryRankingButton)
{
    EXPECT_EQ(page->GetLayoutFile(), "stockrankingui.xml");
    for (const char* name : {"BgPanel", "StockListPanel", "TopPanel", "PageButton0", "BackButton", "FilterButton",
                             "RankExpButton0", "RankExpButton1", "RankButton1", "RankButton2", "RankButton3",
                             "RankButton4", "TypeButton0", "TypeButton1"})
        EXPECT_NE(Named(page, name), nullptr) << name;
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(page->GetRankButton(i), nullptr) << i;
    EXPECT_NE(page->GetStockList(), nullptr);
    RegisterOverviewPages();
    EXPECT_TRUE(PageFactory::IsRegistered("StockRankingUI"));
    // The factory is reached through static calls and outlives this test, so the names are
    // overwritten with null to keep the page creators from reaching later tests.
    for (const char* name : {"NewHighLowListUI", "RiseFallUI", "NewsUI", "TopLegalUI", "StockRankingUI"})
        PageFactory::Register(name, nullptr);
}

// No button of the page lies over another: each one a person sees takes
// its own clicks (the frame's "++", which adds the listed stocks to a group,
// sits beside the stock's "+", clear of the ranking's own buttons).
TEST_F(StockRankingTest, EveryButtonOnShowStandsClearOfTheOthers)
{
    std::vector<std::pair<std::string, const Control*>> buttons;
    const YRProject& project = page->GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        const YRObject* object = project.GetObject(i);
        // Objects without a control, hidden controls and anything but a button are left out of the
        // comparison.
        const Control* control = object ? object->GetControl() : nullptr;
        if (control && control->Visible && dynamic_cast<const Button*>(control))
            buttons.push_back({object->GetName(), control});
    }
    // Hidden buttons are skipped above, so without these two checks the test would also pass with
    // the "++" button missing or hidden.
    ASSERT_NE(Named(page, "AddButton"), nullptr);
    EXPECT_TRUE(Named(page, "AddButton")->Visible);
    for (size_t a = 0; a < buttons.size(); ++a)
        for (size_t b = a + 1; b < buttons.size(); ++b) {
            const Control& p = *buttons[a].second;
            const Control& q = *buttons[b].second;
            // Touching edges count as apart: a button at 10 with width 20 may be followed by one
            // at 30.
            const bool apart = p.Left + p.Width <= q.Left || q.Left + q.Width <= p.Left ||
                               p.Top + p.Height <= q.Top || q.Top + q.Height <= p.Top;
            EXPECT_TRUE(apart) << buttons[a].first << " and " << buttons[b].first;
        }
}

TEST_F(StockRankingTest, ButtonsChooseAndAskOnlyOnEnteringOrLeavingTransactions)
{
    // A freshly opened page already has a money flow request waiting, while none is due for
    // transactions. The updates below run past it so that the cases start with nothing pending.
    EXPECT_FLOAT_EQ(page->GetMoneyFlowCountdown(), 0.1f);
    EXPECT_FLOAT_EQ(page->GetTransactionCountdown(), 0.0f);
    page->Update(0.0f);
    page->Update(0.2f);
    struct Case {
        int kind;
        float moneyFlow;
        float transaction;
        bool typesShown;
        int caption0;
    };
    // The rows depend on their order, as each starts from the kind the one before left. Entering
    // kind 2 arms the transaction countdown and hides the type buttons; going on from 2 to 3 arms
    // the money flow countdown. The moves 1 to 1 and 3 to 0 arm nothing.
    const std::vector<Case> cases = {
        {1, 0, 0, true, 2118},      {1, 0, 0, true, 2118},  // the same button again: nothing
        {2, 0, 0.01f, false, 2118}, {3, 0.01f, 0, true, 2118}, {0, 0, 0, true, 2116},
    };
    for (const Case& c : cases) {
        page->Update(1.0f);  // spends any countdown
        page->OnRankButton(page->GetRankButton(c.kind));
        EXPECT_EQ(page->GetKind(), c.kind);
        // A spent countdown may lie below zero, so whatever is not positive is compared as 0,
        // meaning no request is pending.
        EXPECT_FLOAT_EQ(page->GetMoneyFlowCountdown() > 0 ? page->GetMoneyFlowCountdown() : 0, c.moneyFlow) << c.kind;
        EXPECT_FLOAT_EQ(page->GetTransactionCountdown() > 0 ? page->GetTransactionCountdown() : 0, c.transaction)
            << c.kind;
        EXPECT_EQ(page->GetTypeButton(0)->Visible, c.typesShown) << c.kind;
        EXPECT_EQ(page->GetTypeButton(0)->Caption, StringPreset::GetString(c.caption0)) << c.kind;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(page->GetRankButton(k)->Down, k == c.kind);
    }
    page->OnMarketButton(page->GetMarketButton(1));
    EXPECT_EQ(page->GetMarket(), 1);
    page->OnTypeButton(page->GetTypeButton(1));
    EXPECT_EQ(page->GetSide(), 1);
    // The chosen side shows by alpha alone: 1 for the selected type button, 0 for the other.
    EXPECT_EQ(page->GetTypeButton(1)->Color.a, 1.0f);
    EXPECT_EQ(page->GetTypeButton(0)->Color.a, 0.0f);
}

TEST_F(StockRankingTest, RankingRepliesBuildTheListsInReplyOrderOrSortedByChange)
{
    FillRankings();
    // With false, the rebuild fills kinds 1, 2 and 3 for both markets from the one set of records.
    page->RebuildFromRanking(false);
    EXPECT_EQ(Symbols(page->GetRows(0, 0, 1)), (Names{codes[0], codes[1], "9999"}));
    EXPECT_EQ(Texts(page->GetRows(0, 0, 1)), (Names{"12.5", "30", "7"}));
    EXPECT_EQ(Texts(page->GetRows(0, 0, 2)), (Names{"300", "100", "200"}));
    // Side 0 falls from the largest rise: 9, 4, 1.5. Side 1 below runs the other way, -7 before
    // -1, so the strongest move leads on both.
    EXPECT_EQ(Symbols(page->GetRows(0, 0, 3)), (Names{codes[1], "9999", codes[0]}));
    EXPECT_EQ(Texts(page->GetRows(0, 0, 3)), (Names{"+9.00", "+4.00", "+1.50"}));
    EXPECT_EQ(Symbols(page->GetRows(1, 0, 3)), (Names{codes[3], codes[2]}));
    EXPECT_EQ(Symbols(page->GetRows(1, 0, 2)), Symbols(page->GetRows(0, 0, 2))) << "kind 2 has no sides";
    EXPECT_EQ(Symbols(page->GetRows(0, 1, 1)), (Names{codes[4]}));
    // Names and classifications come from the stock table, empty when absent.
    EXPECT_EQ(page->GetRows(0, 0, 1)[0].name, "Stock" + codes[0]);
    EXPECT_EQ(page->GetRows(0, 0, 1)[0].classification, "Test");
    EXPECT_EQ(page->GetRows(0, 0, 1)[2].name, "");
    EXPECT_EQ(page->GetRows(0, 0, 1)[2].classification, "");

    // A transaction reply rebuilds kind 2 only.
    center->RankingItems(GameCenter::kRankingTse).Clear();
    // The list now holds one new record, so kind 1 still showing its three old rows proves that it
    // was not rebuilt from the emptied list.
    AddRanking(GameCenter::kRankingTse, codes[9], "1", 1, "999");
    page->RebuildFromRanking(true);
    EXPECT_EQ(Symbols(page->GetRows(0, 0, 2)), (Names{codes[9]}));
    EXPECT_EQ(Symbols(page->GetRows(0, 0, 1)), (Names{codes[0], codes[1], "9999"}));
}

TEST_F(StockRankingTest, RowsCarryTheRankingTextInTheSidesColour)
{
    FillRankings();
    // Value 0 marks a successful reply; the error test sends the same event with 500.
    EXPECT_TRUE(Fire(GameCenter::kMsgRealtimeRanking, 0, 0));
    page->OnRankButton(page->GetRankButton(1));
    // Reply order; the list view shows only symbols of the stock table.
    EXPECT_EQ(Listed(), (Names{codes[0], codes[1]}));
    ASSERT_NE(Row(codes[1]), nullptr);
    EXPECT_EQ(Row(codes[1])->stateText, StringPreset::GetString(2122) + "30");
    // The green part is enough to tell the colours apart: 62 for side 0, 169 for side 1, and full
    // for the white of kind 2.
    EXPECT_EQ(Row(codes[1])->stateColor.g, 62 / 255.0f);
    page->OnTypeButton(page->GetTypeButton(1));
    // The other side appears with no further reply, since its rows were built along with side 0.
    EXPECT_EQ(Listed(), (Names{codes[2], codes[3]}));
    EXPECT_EQ(Row(codes[3])->stateColor.g, 169 / 255.0f);
    // Kind 2: the side-0 list in white whatever the side.
    page->OnRankButton(page->GetRankButton(2));
    // Side 1 is still selected from the step above, which shows that kind 2 ignores it.
    EXPECT_EQ(Listed(), (Names{codes[0], codes[1]}));
    EXPECT_EQ(Row(codes[0])->stateText, StringPreset::GetString(2123) + "300");
    EXPECT_EQ(Row(codes[0])->stateColor.g, 1.0f);
    // Kind 3 sorted by change, the short side rising from the largest fall.
    page->OnRankButton(page->GetRankButton(3));
    EXPECT_EQ(Listed(), (Names{codes[3], codes[2]}));
    EXPECT_EQ(Row(codes[3])->stateText, StringPreset::GetString(2124) + "-7.00");
}

TEST_F(StockRankingTest, IndexFeedContentFillsOrEmptiesItsMarketsPointLists)
{
    // The three entries of upList cover a readable point, a point that is no number and a missing
    // symbol. They give "+1.50", "+0.00" and no row at all.
    const std::string good = R"({"upList":[{"symbol":")" + codes[0] + R"(","name":"A","point":"1.5"},)"
                             R"({"symbol":"9999","name":"Far","point":"x"},{"name":"no symbol","point":"2"}],)"
                             R"("downList":[{"symbol":")" + codes[1] + R"(","name":"B","point":"-0.25"}]})";
    struct Case {
        std::string name;
        std::string content;
        bool read;
        Names up;
        Names upTexts;
        Names down;
    };
    // Valid JSON without lists, or with empty ones, counts as read; text that does not parse does
    // not. Both leave the market's point lists empty. The last case is 1,048,576 opening brackets,
    // which must be refused like other broken text.
    const std::vector<Case> cases = {
        {"good", good, true, {codes[0], "9999"}, {"+1.50", "+0.00"}, {codes[1]}},
        {"not JSON", "{\"upList\":[", false, {}, {}, {}},
        {"no lists", "{\"other\":1}", true, {}, {}, {}},
        {"empty lists", "{\"upList\":[],\"downList\":[]}", true, {}, {}, {}},
        {"empty", "", false, {}, {}, {}},
        {"a megabyte of noise", std::string(1 << 20, '['), false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Filled anew before each case, so an empty result shows that the content cleared the
        // lists and not that they had never been filled.
        ASSERT_TRUE(page->ReadIndexContent(0, good));
        EXPECT_EQ(page->ReadIndexContent(0, c.content), c.read) << c.name;
        EXPECT_EQ(Symbols(page->GetRows(0, 0, 0)), c.up) << c.name;
        EXPECT_EQ(Texts(page->GetRows(0, 0, 0)), c.upTexts) << c.name;
        EXPECT_EQ(Symbols(page->GetRows(1, 0, 0)), c.down) << c.name;
        // The visible list follows at once (the list view shows only the
        // stock table's symbols).
        EXPECT_EQ(Listed(), c.up.empty() ? Names() : Names{codes[0]}) << c.name;
    }
    // The feed's name stays for a symbol the table lacks.
    ASSERT_TRUE(page->ReadIndexContent(0, good));
    EXPECT_EQ(page->GetRows(0, 0, 0)[1].name, "Far");
    EXPECT_EQ(page->GetRows(0, 0, 0)[0].classification, "Test");
    // The other market's lists are untouched; unknown ids read nothing.
    EXPECT_TRUE(page->GetRows(0, 1, 0).empty());
    // An unknown id stops before any content is read, so unlike unparsable content it leaves the
    // rows alone, as the count of 2 below confirms.
    EXPECT_FALSE(page->ReadIndexFeed("sub-2"));
    EXPECT_FALSE(page->ReadIndexFeed(""));
    EXPECT_EQ(page->GetRows(0, 0, 0).size(), 2u);
}

TEST_F(StockRankingTest, ErrorRepliesChangeNothingAndAHiddenPageIgnoresEvents)
{
    // Records are waiting in the center, so the empty rows below come from the error value and not
    // from a lack of data.
    FillRankings();
    // An error reply still counts as handled, although nothing is rebuilt from it.
    EXPECT_TRUE(Fire(GameCenter::kMsgRealtimeRanking, 500, 0));
    EXPECT_TRUE(page->GetRows(0, 0, 1).empty());
    EXPECT_TRUE(Fire(kEventIndexError));
    EXPECT_TRUE(page->GetSubscriptionId(0).empty());
    // The page holds no subscription id here, so data for "sub-2" is not its own and stays
    // unhandled.
    EXPECT_FALSE(Fire(kEventIndexData, 0, 0, "sub-2"));
    page->SetVisible(false);
    // The successful reply that fills the lists on a visible page is neither claimed nor used
    // while the page is hidden.
    EXPECT_FALSE(Fire(GameCenter::kMsgRealtimeRanking, 0, 0));
    EXPECT_TRUE(page->GetRows(0, 0, 1).empty());
}

} // namespace
