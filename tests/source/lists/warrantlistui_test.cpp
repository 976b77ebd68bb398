// The warrant list page and its filter dialog on their layouts
// (media/warrantlistui.xml, media/warrantfilterui.xml), with the data
// service's warrant, snapshot and money-flow lists filled by hand: names cut
// into head, tail and issuer, the row cells, the tabs, the issuer choice,
// the preset and dialog filters, the header sorting, taps and drags.
#include "listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/charts/warrantchartframeui.h"
#include "source/frame/appevents.h"
#include "source/frame/palette.h"
#include "source/frame/pagefactory.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/warrantfilterui.h"
#include "source/lists/warrantlistui.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <limits>

namespace {

using WRow = WarrantListUI::WarrantRow;

const std::string kCall = "\xE8\xB3\xBC";  // the call marker
const std::string kPut = "\xE5\x94\xAE";   // the put marker

TEST(WarrantNameTest, SplitsTheLastSevenUnitsIntoTailAndIssuer)
{
    struct Case {
        const char* name;
        std::string head, tail, issuer;
    };
    const Case cases[] = {
        {"ABCDEFGHIJ", "ABC", "DEFGHIJ", "DE"},
        // Seven units or fewer: all head, no tail, no issuer.
        {"ABCDEFG", "ABCDEFG", "", ""},
        {"AB", "AB", "", ""},
        {"", "", "", ""},
        // Chinese characters are one unit each.
        {"\xE5\x8F\xB0\xE7\xA9\x8D\xE5\x85\x83\xE5\xA4\xA7" "58" "\xE8\xB3\xBC" "01",
         "\xE5\x8F\xB0\xE7\xA9\x8D", "\xE5\x85\x83\xE5\xA4\xA7" "58" "\xE8\xB3\xBC" "01", "\xE5\x85\x83\xE5\xA4\xA7"},
        // A pair (U+1F600) on the cut goes whole to the tail.
        {"AB\xF0\x9F\x98\x80" "CDEFGH", "AB", "\xF0\x9F\x98\x80" "CDEFGH", "\xF0\x9F\x98\x80"},
        // A pair as the issuer's second character stays whole.
        {"ABCDE\xF0\x9F\x98\x80" "XYZW", "ABCD", "E\xF0\x9F\x98\x80" "XYZW", "E\xF0\x9F\x98\x80"},
        // Bytes that are no UTF-8 become replacement characters.
        {"AB\xFF\xFE" "CDEFG", "AB", "\xEF\xBF\xBD\xEF\xBF\xBD" "CDEFG", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string head, tail, issuer;
        WarrantListUI::SplitName(c.name, head, tail, issuer);
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(tail, c.tail);
        EXPECT_EQ(issuer, c.issuer);
    }
}

TEST(WarrantFilterBucketTest, PercentsAndDaysFallInTheirBuckets)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, int> percents[] = {{25, 1}, {20.01f, 1}, {20, 2}, {15, 2}, {10, 2}, {9.99f, 3},
                                              {0, 3},  {-0.01f, 4}, {-10, 4}, {-10.01f, 5}, {-20, 5},
                                              {-20.01f, 6}, {nan, 6}, {-std::numeric_limits<float>::infinity(), 6},
                                              {std::numeric_limits<float>::infinity(), 1}};
    for (const auto& c : percents) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(WarrantFilterUI::InOutBucket(c.first), c.second);
        EXPECT_EQ(WarrantFilterUI::PremiumBucket(c.first), c.second);
    }
    const std::pair<int, int> days[] = {{151, 1}, {150, 2}, {120, 2}, {119, 3}, {90, 3}, {89, 4},
                                        {60, 4},  {59, 5},  {30, 5},  {29, 6},  {0, 6},  {-3, 6}};
    for (const auto& c : days) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(WarrantFilterUI::RestDaysBucket(c.first), c.second);
    }
}

class WarrantListTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        RegisterWarrantChartFrame();
        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(false));
        frame->SelectStock(kListed);
        ASSERT_NE(frame->GetStock(), nullptr);
        frame->GetStock()->lastPrice = 600.0;
        page = new WarrantListUI(frame);
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
    }
    void TearDown() override
    {
        manager.reset();
        PageFactory::Register(WarrantListUI::kChartFrameClass, nullptr);
        ListFixture::TearDown();
    }

    // The list makes its chart frame by class name, as the program's charts
    // area registers it.
    static void RegisterWarrantChartFrame()
    {
        PageFactory::Register(WarrantListUI::kChartFrameClass, [](const PageFactory::Args& args) -> CustomUI* {
            return new WarrantChartFrameUI(args.host);
        });
    }

    // A warrant of the data service's list.
    static GameCenter::WarrantItem* Warrant(const std::string& code, const std::string& name, float exercise,
                                            float ratio, int rtime)
    {
        auto* item = new GameCenter::WarrantItem;
        item->key = code;
        item->tsenm_c = name;
        item->l_ex_prc1 = exercise;
        item->share1 = ratio;
        item->rtime = rtime;
        item->gearing = 4.0f;
        item->outstand_ratio = 10.0f;
        return item;
    }
    static GameCenter::StockMatch* Snapshot(const std::string& code, float last, float reference, int volume)
    {
        auto* match = new GameCenter::StockMatch;
        match->key = code;
        match->lastPrice = last;
        match->referencePrice = reference;
        match->totalVolume = volume;
        match->matchExtra2 = last - 0.05f;
        match->matchExtra3 = last + 0.05f;
        return match;
    }
    // "<underlying><issuer><nn><marker><nn>": a seven-unit tail.
    static std::string Name(const std::string& issuer, const std::string& marker, int n)
    {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02d", n % 100);
        return std::string("\xE5\x8F\xB0\xE7\xA9\x8D") + issuer + digits + marker + digits;
    }

    // Whether the page marked the event handled.
    bool Send(int id, int value = 0)
    {
        bool handled = false;
        page->OnEvent(UIEvent(id, value, 0, nullptr), &handled);
        return handled;
    }

    // Warrants (186) then the snapshots of the codes given (161).
    void Deliver(const std::vector<GameCenter::WarrantItem*>& warrants,
                 const std::vector<GameCenter::StockMatch*>& snapshots)
    {
        center->WarrantIssueList().Clear();
        for (auto* w : warrants)
            center->WarrantIssueList().Append(w);
        Send(GameCenter::kMsgWarrantIssues);
        center->MatchList().Clear();
        for (auto* s : snapshots)
            center->MatchList().Append(s);
        Send(GameCenter::kMsgQuoteMatch);
    }

    // The standard set: calls and puts of two issuers, one warrant without
    // a snapshot and one of seven characters.
    void DeliverStandard()
    {
        Deliver({Warrant("A1", Name("\xE5\x85\x83\xE5\xA4\xA7", kCall, 1), 600, 0.1f, 170),
                 Warrant("A2", Name("\xE7\xBE\xA4\xE7\x9B\x8A", kCall, 2), 650, 0.2f, 45),
                 Warrant("A3", Name("\xE5\x85\x83\xE5\xA4\xA7", kPut, 3), 550, 0.1f, 200),
                 Warrant("A4", Name("\xE5\x85\x83\xE5\xA4\xA7", kCall, 4), 700, 0.1f, 60),
                 Warrant("A5", "ABCDEFG", 600, 0.1f, 100)},
                {Snapshot("A1", 2.5f, 2.4f, 1500), Snapshot("A2", 1.2f, 1.3f, 800), Snapshot("A3", 0.9f, 0.9f, 0),
                 Snapshot("A5", 1.0f, 1.0f, 10)});
    }

    WRow* FindRow(const std::string& code) const
    {
        for (const auto& row : page->GetRows())
            if (row->Code() == code)
                return row.get();
        return nullptr;
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> codes;
        for (const auto& row : page->GetRows())
            if (row->shown)
                codes.push_back(row->Code());
        return codes;
    }
    std::vector<std::string> Order() const
    {
        std::vector<std::string> codes;
        for (const auto& row : page->GetRows())
            codes.push_back(row->Code());
        return codes;
    }
    template <class T>
    T* Widget(const char* name) const
    {
        return dynamic_cast<T*>(page->GetWidget(name));
    }
    void ReleasePreset()
    {
        Widget<Button>("PresidentButton")->Down = false;
        page->Rebuild();
    }

    ViewPageframeUI* frame = nullptr;
    WarrantListUI* page = nullptr;
};

TEST_F(WarrantListTest, ShowingResetsForThePageFramesStockAndAsksAfterAHundredthOfASecond)
{
    EXPECT_EQ(page->GetUnderlying(), kListed);
    EXPECT_FLOAT_EQ(page->GetRequestTimer(), 0.01f);
    EXPECT_TRUE(Widget<Button>("PresidentButton")->Down);
    EXPECT_TRUE(Widget<Button>("BuyButton")->Down);
    EXPECT_FALSE(Widget<Button>("BuyButton")->Pickable);
    EXPECT_EQ(Widget<Label>("ArrowLabel2")->Caption, WarrantListUI::ArrowCaption(1));
    EXPECT_EQ(Widget<Label>("ArrowLabel0")->Caption, WarrantListUI::ArrowCaption(3));
    // The marks a person reads: a triangle down or up on the sort column,
    // nothing on the others; never the state's number.
    EXPECT_NE(WarrantListUI::ArrowCaption(1), WarrantListUI::ArrowCaption(2));
    for (int i = 0; i < WarrantListUI::kHeaders; ++i) {
        const std::string caption = Widget<Label>(("ArrowLabel" + std::to_string(i)).c_str())->Caption;
        EXPECT_EQ(caption.find_first_of("0123456789"), std::string::npos) << i << " " << caption;
        EXPECT_EQ(caption.empty(), i != page->GetSortColumn()) << i;
    }
    EXPECT_EQ(Widget<Button>("SelectButton")->Caption, StringPreset::GetString(StringId::kDealers));
    page->Update(0.005f);
    EXPECT_GT(page->GetRequestTimer(), 0.0f);
    page->Update(0.006f);
    EXPECT_EQ(page->GetRequestTimer(), 0.0f);
    // The same stock again resets nothing.
    Send(kEventStockSelected);
    EXPECT_EQ(page->GetRequestTimer(), 0.0f);
}

// The list's first cell names the warrant by the code the services give it,
// the one its chart page's header shows, apart from the name's head even
// where that head is digits of its own.
TEST_F(WarrantListTest, TheFirstCellShowsTheServicesCodeApartFromTheName)
{
    const struct {
        const char* name;
        const char* code;
        const char* cell;
    } cases[] = {
        {"00108" "\xE5\x85\x83\xE5\xA4\xA7" "01" "\xE8\xB3\xBC" "01", "733094", "00108 733094"},
        {"2330" "\xE5\x85\x83\xE5\xA4\xA7" "12" "\xE8\xB3\xBC" "03", "031234", "2330 031234"},
        {"", "733094", "733094"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        WRow row;
        row.item = RefPtr<GameCenter::WarrantItem>::Adopt(Warrant(c.code, c.name, 600, 0.1f, 170));
        auto match = RefPtr<GameCenter::StockMatch>::Adopt(Snapshot(c.code, 2.5f, 2.4f, 1500));
        row.FillFromMatch(*match);
        EXPECT_EQ(row.cells[0].text, c.cell);
        EXPECT_EQ(row.Code(), c.code);
    }
}

TEST_F(WarrantListTest, RowsTakeTheirKindIssuerAndCellsFromTheSnapshot)
{
    DeliverStandard();
    ASSERT_EQ(page->GetRows().size(), 5u);
    const WRow* call = FindRow("A1");
    EXPECT_EQ(call->kind, 1);
    EXPECT_EQ(call->issuer, "\xE5\x85\x83\xE5\xA4\xA7");
    EXPECT_TRUE(call->hasQuote);
    EXPECT_FLOAT_EQ(call->realPrice, 625.0f);  // 600 + 2.5 / 0.1
    EXPECT_NEAR(call->inOutPercent, (1.0f - 600.0f / 625.0f) * 100.0f, 1e-3);
    EXPECT_NEAR(call->premiumPercent, (25.0f + 600.0f - 600.0f) * 100.0f / 600.0f, 1e-3);
    EXPECT_EQ(call->cells[0].text, "\xE5\x8F\xB0\xE7\xA9\x8D" " A1");
    EXPECT_EQ(call->cells[1].text, "\xE5\x85\x83\xE5\xA4\xA7" "01" + kCall + "01");
    EXPECT_EQ(call->cells[3].text, "+0.10(+4.17%)");
    EXPECT_EQ(call->cells[4].text, "1500");
    EXPECT_EQ(call->cells[9].text, "0.100");
    EXPECT_EQ(call->cells[12].text, "170");
    EXPECT_EQ(call->cells[10].text, StringPreset::GetString(StringId::kOutOfMoney) + "4.00%");
    const WRow* put = FindRow("A3");
    EXPECT_EQ(put->kind, 2);
    EXPECT_FLOAT_EQ(put->realPrice, 541.0f);  // 550 - 0.9 / 0.1
    // Below the break-even the put is out of the money: negative in/out.
    EXPECT_LT(put->inOutPercent, 0.0f);
    EXPECT_EQ(put->cells[10].text.rfind(StringPreset::GetString(StringId::kInTheMoney), 0), 0u);
    // No snapshot, no quote; seven characters, no kind and no issuer.
    EXPECT_FALSE(FindRow("A4")->hasQuote);
    EXPECT_EQ(FindRow("A5")->kind, 0);
    EXPECT_TRUE(FindRow("A5")->issuer.empty());
    // The issuers: "all" first, then sorted without repeats.
    auto* issuers = Widget<ListBox>("SelectListBox");
    const std::vector<std::string> expected = {StringPreset::GetString(StringId::kDealers),
                                               "\xE5\x85\x83\xE5\xA4\xA7", "\xE7\xBE\xA4\xE7\x9B\x8A"};
    EXPECT_EQ(issuers->Items, expected);
    EXPECT_EQ(issuers->Height, 3 * issuers->ItemHeight);
}

// A warrant at the lowest price: a side with nothing quoted shows no price
// (never 0.00), and a change under half a cent is no change (never -0.00).
TEST_F(WarrantListTest, AnEmptySideShowsNoPriceAndARoundedChangeNoSign)
{
    GameCenter::StockMatch* floor = Snapshot("L1", 0.01f, 0.01f, 5);
    floor->matchExtra2 = 0.0f;
    floor->matchExtra3 = 0.02f;
    GameCenter::StockMatch* drift = Snapshot("L2", 1.4999f, 1.5f, 5);
    drift->matchExtra3 = 0.0f;
    Deliver({Warrant("L1", Name("AB", kCall, 1), 600, 0.1f, 100), Warrant("L2", Name("AB", kCall, 2), 600, 0.1f, 100)},
            {floor, drift});
    struct Case {
        const char* code;
        const char* bid;
        const char* ask;
        const char* change;
    } const cases[] = {
        {"L1", "", "0.02", "+0.00(+0.00%)"},
        {"L2", "1.45", "", "+0.00(+0.00%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const WRow* row = FindRow(c.code);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->cells[5].text, c.bid);
        EXPECT_EQ(row->cells[6].text, c.ask);
        EXPECT_EQ(row->cells[3].text, c.change);
    }
}

TEST_F(WarrantListTest, AZeroRatioReferenceOrUnderlyingLeavesTheValuesAsTheyWere)
{
    Deliver({Warrant("Z1", Name("AB", kCall, 1), 600, 0, 100), Warrant("Z2", Name("AB", kCall, 2), 0, 0.1f, 100)},
            {Snapshot("Z1", 2.0f, 0.0f, 5), Snapshot("Z2", 0.0f, 0.0f, 5)});
    const WRow* z1 = FindRow("Z1");
    EXPECT_FLOAT_EQ(z1->realPrice, 600.0f);  // nothing per share for a ratio of 0
    EXPECT_TRUE(z1->cells[3].text.empty());  // no percentage against a reference of 0
    // A break-even price of 0 has no moneyness: kept at 0 with no text.
    const WRow* z2 = FindRow("Z2");
    EXPECT_EQ(z2->realPrice, 0.0f);
    EXPECT_EQ(z2->inOutPercent, 0.0f);
    EXPECT_TRUE(z2->cells[10].text.empty());
    EXPECT_TRUE(std::isfinite(z2->premiumPercent));
    // No underlying price: nothing changes.
    WRow copy = *z1;
    FindRow("Z1")->UpdateMoneyness(0);
    FindRow("Z1")->UpdateMoneyness(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(FindRow("Z1")->inOutPercent, copy.inOutPercent);
    EXPECT_EQ(FindRow("Z1")->cells[10].text, copy.cells[10].text);
}

TEST_F(WarrantListTest, TabsIssuerAndPresetChooseTheShownRows)
{
    DeliverStandard();
    // The preset: in/out below 30 and more than 30 days; calls only.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A1", "A2"}));
    page->SelectSide(Widget<Button>("SellButton"));
    EXPECT_TRUE(Widget<Button>("SellButton")->Down);
    EXPECT_FALSE(Widget<Button>("SellButton")->Pickable);
    EXPECT_FALSE(Widget<Button>("BuyButton")->Down);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A3"}));
    page->SelectSide(Widget<Button>("BuyButton"));
    // Issuer 1 of the drop-down, then the first item clears the choice.
    page->PickIssuer(2);
    EXPECT_EQ(page->GetIssuerFilter(), "\xE7\xBE\xA4\xE7\x9B\x8A");
    EXPECT_EQ(Widget<Button>("SelectButton")->Caption, "\xE7\xBE\xA4\xE7\x9B\x8A");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A2"}));
    page->PickIssuer(0);
    EXPECT_TRUE(page->GetIssuerFilter().empty());
    EXPECT_EQ(Shown().size(), 2u);
    // Past the items: the choice stays.
    page->PickIssuer(7);
    EXPECT_TRUE(page->GetIssuerFilter().empty());
    // The seven-character name never shows, and no snapshot never shows.
    ReleasePreset();
    for (const char* side : {"BuyButton", "SellButton"}) {
        page->SelectSide(Widget<Button>(side));
        for (const std::string& code : Shown()) {
            EXPECT_NE(code, "A5");
            EXPECT_NE(code, "A4");
        }
    }
    EXPECT_FALSE(Widget<Control>("NoDataPanel")->Visible);
}

TEST_F(WarrantListTest, HeadersToggleTheirDirectionAndSortWithUnusableKeysLast)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Deliver({Warrant("S1", Name("AB", kCall, 1), 600, 0.1f, 50), Warrant("S2", Name("AB", kCall, 2), 600, 0.1f, 80),
             Warrant("S3", Name("AB", kCall, 3), 600, 0.1f, 70), Warrant("S4", Name("AB", kCall, 4), 600, 0.1f, 60)},
            {Snapshot("S1", 1.0f, 1, 100), Snapshot("S2", nan, 1, 300), Snapshot("S3", 3.0f, 1, 200),
             Snapshot("S4", 2.0f, 1, 0)});
    // Column 2 (volume) descending from the start.
    EXPECT_EQ(Order(), (std::vector<std::string>{"S2", "S3", "S1", "S4"}));
    page->ClickHeader(2);
    EXPECT_EQ(Widget<Label>("ArrowLabel2")->Caption, WarrantListUI::ArrowCaption(2));
    EXPECT_EQ(Order(), (std::vector<std::string>{"S4", "S1", "S3", "S2"}));
    page->ClickHeader(2);
    EXPECT_EQ(Widget<Label>("ArrowLabel2")->Caption, WarrantListUI::ArrowCaption(1));
    // Another column starts descending; the others show 3. NaN is last
    // both ways.
    page->ClickHeader(1);
    EXPECT_EQ(page->GetSortColumn(), 1);
    EXPECT_EQ(Widget<Label>("ArrowLabel1")->Caption, WarrantListUI::ArrowCaption(1));
    EXPECT_EQ(Widget<Label>("ArrowLabel2")->Caption, WarrantListUI::ArrowCaption(3));
    EXPECT_EQ(Order(), (std::vector<std::string>{"S3", "S4", "S1", "S2"}));
    page->ClickHeader(1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"S1", "S4", "S3", "S2"}));
    // Remaining days.
    page->ClickHeader(9);
    EXPECT_EQ(Order(), (std::vector<std::string>{"S2", "S3", "S4", "S1"}));
    // Headers 0 and 3 change the arrows and keep the order.
    for (int header : {0, 3}) {
        const std::vector<std::string> before = Order();
        page->ClickHeader(header);
        EXPECT_EQ(Order(), before);
        EXPECT_EQ(Widget<Label>(("ArrowLabel" + std::to_string(header)).c_str())->Caption, WarrantListUI::ArrowCaption(1));
    }
}

TEST_F(WarrantListTest, AnUnderlyingPriceChangeRecomputesAndResortsAHundredthLater)
{
    DeliverStandard();
    page->ClickHeader(5);  // realPrice descending
    const float before = FindRow("A1")->inOutPercent;
    frame->GetStock()->lastPrice = 500.0;
    Send(kEventQuoteRefreshed);
    EXPECT_FLOAT_EQ(page->GetLastUnderlyingPrice(), 500.0f);
    EXPECT_NE(FindRow("A1")->inOutPercent, before);
    EXPECT_FLOAT_EQ(page->GetSortTimer(), 0.01f);
    page->Update(0.02f);
    EXPECT_EQ(page->GetSortTimer(), 0.0f);
    // The same price again arms nothing.
    Send(kEventBarsLoaded);
    EXPECT_EQ(page->GetSortTimer(), 0.0f);
}

TEST_F(WarrantListTest, ASecondWarrantReplyReplacesTheRowsAndAnErrorClearsThem)
{
    DeliverStandard();
    DeliverStandard();
    EXPECT_EQ(page->GetRows().size(), 5u);
    Send(GameCenter::kMsgWarrantIssues, 500);
    EXPECT_TRUE(page->GetRows().empty());
    // An empty list shows the no-data panel.
    Deliver({}, {});
    EXPECT_TRUE(Widget<Control>("NoDataPanel")->Visible);
    EXPECT_TRUE(Widget<Control>("NoDataLabel")->Visible);
}

// The snapshot reply is the page's whatever its code: an error code leaves
// the rows without quotes (hidden) but is taken all the same.
TEST_F(WarrantListTest, TheSnapshotReplyIsHandledWhateverItsCode)
{
    for (int code : {0, 500, -1}) {
        SCOPED_TRACE(code);
        Deliver({Warrant("A1", Name("\xE5\x85\x83\xE5\xA4\xA7", kCall, 1), 600, 0.1f, 170)}, {});
        center->MatchList().Append(Snapshot("A1", 2.5f, 2.4f, 1500));
        EXPECT_TRUE(Send(GameCenter::kMsgQuoteMatch, code));
        ASSERT_NE(FindRow("A1"), nullptr);
        EXPECT_EQ(static_cast<bool>(FindRow("A1")->hasQuote), code == 0);
    }
}

TEST_F(WarrantListTest, ATapOpensTheChartFrameADragOpensNothingAndAStockChangeHidesIt)
{
    DeliverStandard();
    auto* panel = Widget<Control>("ItemListPanel");
    const int h = Widget<Label>("VolumeLabel")->Height;
    ASSERT_GT(h, 0);
    auto* chart = dynamic_cast<WarrantChartFrameUI*>(page->GetChartFrame());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetOwner(), frame);
    EXPECT_EQ(WarrantListUI::kChartEventShowWarrant, static_cast<int>(kEventShowWarrant));
    EXPECT_FALSE(chart->IsVisible());
    // A drag over the first row.
    page->PressList(20, h / 2);
    page->DragList(20, h / 2 + 60);
    page->ReleaseList(20, h / 2 + 60);
    EXPECT_FALSE(chart->IsVisible());
    // Let the list settle where it was.
    page->GetDragScroller()->Stop();
    Widget<ScrollBar>("ScrollBar")->Position = 0;
    // A press on row 0 released over row 1 opens nothing either.
    page->PressList(20, h / 2);
    page->ReleaseList(20, h + h / 2);
    EXPECT_FALSE(chart->IsVisible());
    // A tap on row 1.
    page->PressList(20, h + h / 2);
    page->ReleaseList(20, h + h / 2);
    ASSERT_TRUE(chart->IsVisible());
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(chart->GetWarrant(), FindRow(shown[1])->item.Get());
    // Row hits: strict bounds, page coordinates.
    EXPECT_EQ(page->RowAt(panel->Left + 1, panel->Top + 1), FindRow(shown[0]));
    EXPECT_EQ(page->RowAt(panel->Left, panel->Top + 1), nullptr);
    EXPECT_EQ(page->RowAt(panel->Left + 1, panel->Top + h), nullptr);
    frame->SelectStock(AddStocks(1).front());
    Send(kEventStockSelected);
    EXPECT_FALSE(chart->IsVisible());
    EXPECT_TRUE(page->GetRows().empty());
}

TEST_F(WarrantListTest, MoneyFlowShowsTheNetInTenThousandsOrHidesWithoutARecord)
{
    EXPECT_FALSE(Widget<Label>("FlowLabel2")->Visible);
    auto* flow = new GameCenter::WarrantMoneyFlow;
    flow->key = kListed;
    flow->value2131 = 1200.0f;
    flow->value2132 = 200.0f;
    center->WarrantMoneyFlowList().Append(flow);
    Send(GameCenter::kMsgWarrantMoneyFlow);
    auto* label = Widget<Label>("FlowLabel2");
    EXPECT_TRUE(label->Visible);
    EXPECT_TRUE(Widget<Label>("FlowLabel1")->Visible);
    // The net takes the colour of its sign, and keeps it through resizes
    // (which lay the layout's grey font on again).
    auto keepsColour = [&](const std::string& caption, const Color& colour) {
        for (const auto& size : {std::make_pair(1280, 800), std::make_pair(1920, 1080), std::make_pair(1536, 864)}) {
            SCOPED_TRACE(caption + " at " + std::to_string(size.first));
            page->ResizeTo(size.first, size.second);
            EXPECT_EQ(label->Caption, caption);
            EXPECT_EQ(label->Font.textColor, colour);
        }
    };
    EXPECT_EQ(label->Caption, "100.0" + StringPreset::GetString(StringId::kUnitTenThousand));
    EXPECT_EQ(label->Font.textColor, kRise);
    keepsColour("100.0" + StringPreset::GetString(StringId::kUnitTenThousand), kRise);
    flow->value2131 = 0;
    Send(GameCenter::kMsgWarrantMoneyFlow);
    EXPECT_EQ(label->Caption, "-20.00" + StringPreset::GetString(StringId::kUnitTenThousand));
    EXPECT_EQ(label->Font.textColor, kFall);
    keepsColour("-20.00" + StringPreset::GetString(StringId::kUnitTenThousand), kFall);
}

TEST_F(WarrantListTest, FilterOkReleasesThePresetAndCancelKeepsIt)
{
    DeliverStandard();
    WarrantFilterUI* dialog = page->GetFilterDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(page->GetFilterDialog(), dialog);
    dialog->ShowModal(true);
    dialog->ChooseItem(2 * WarrantFilterUI::kFamilies + 2);  // days 120..150
    bool handled = false;
    dialog->OnEvent(UIEvent(1, 0, 0, nullptr), &handled);  // Escape
    EXPECT_TRUE(handled);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_TRUE(Widget<Button>("PresidentButton")->Down);
    dialog->ShowModal(true);
    // The dropped choice is gone at the next opening.
    EXPECT_TRUE(dialog->GetWorking()[2].selected);
    dialog->ChooseItem(1 * WarrantFilterUI::kFamilies + 2);  // days above 150
    dialog->Accept();
    EXPECT_FALSE(Widget<Button>("PresidentButton")->Down);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A1"}));
}

class WarrantFilterTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        dialog = new WarrantFilterUI;
        ASSERT_TRUE(dialog->Open(false));
    }
    void TearDown() override
    {
        manager.reset();
        ListFixture::TearDown();
    }
    std::vector<int> SelectedChoices(const WarrantFilterUI::Options& options) const
    {
        std::vector<int> out(WarrantFilterUI::kFamilies, -1);
        for (const auto& option : options)
            if (option.selected && option.family >= 0)
                out[static_cast<size_t>(option.family)] = option.choice;
        return out;
    }
    WarrantFilterUI* dialog = nullptr;
};

TEST_F(WarrantFilterTest, TheLayoutsListHoldsTwentyOneChoicesOnThreeColumns)
{
    ListBox* list = dialog->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Items.size(), 21u);
    EXPECT_EQ(list->GetColumnCount(), 3);
    ASSERT_EQ(dialog->GetCommitted().size(), 21u);
    for (int i = 0; i < WarrantFilterUI::kOptions; ++i) {
        const auto& option = dialog->GetCommitted()[static_cast<size_t>(i)];
        EXPECT_EQ(option.family, i % 3);
        EXPECT_EQ(option.choice, i / 3);
        EXPECT_EQ(option.selected, option.choice == 0 ? 1 : 0);
        EXPECT_NE(option.predicate, nullptr);
    }
}

TEST_F(WarrantFilterTest, OneChoicePerCriterionCommittedByOkDroppedByCancel)
{
    dialog->ShowModal(false);
    dialog->ChooseItem(4 * 3 + 0);
    dialog->ChooseItem(4 * 3 + 0);  // twice keeps it
    dialog->ChooseItem(2 * 3 + 1);
    dialog->ChooseItem(-1);
    dialog->ChooseItem(500);
    EXPECT_EQ(SelectedChoices(dialog->GetWorking()), (std::vector<int>{4, 2, 0}));
    EXPECT_EQ(SelectedChoices(dialog->GetCommitted()), (std::vector<int>{0, 0, 0}));
    dialog->Accept();
    EXPECT_EQ(dialog->GetResult(), UI::kResultOk);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(SelectedChoices(dialog->GetCommitted()), (std::vector<int>{4, 2, 0}));
    // Changes then Escape: the next opening starts from the choices in force.
    dialog->ShowModal(false);
    dialog->ChooseItem(6 * 3 + 2);
    bool handled = false;
    dialog->OnEvent(UIEvent(1, 0, 0, nullptr), &handled);
    EXPECT_EQ(dialog->GetResult(), UI::kResultCancel);
    dialog->ShowModal(false);
    EXPECT_EQ(SelectedChoices(dialog->GetWorking()), (std::vector<int>{4, 2, 0}));
    // While hidden every event is ignored.
    dialog->SetVisible(false);
    handled = false;
    dialog->OnEvent(UIEvent(1, 0, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
}

TEST_F(WarrantFilterTest, MatchesEveryCriterionOfTheCommittedChoices)
{
    auto item = RefPtr<GameCenter::WarrantItem>::Adopt(new GameCenter::WarrantItem);
    item->rtime = 150;
    WRow row;
    row.item = item;
    row.inOutPercent = 15;
    row.premiumPercent = -5;
    EXPECT_TRUE(dialog->Matches(row));
    dialog->ShowModal(false);
    dialog->ChooseItem(2 * 3 + 0);  // in/out 10..20
    dialog->ChooseItem(4 * 3 + 1);  // premium -10..0
    dialog->ChooseItem(2 * 3 + 2);  // 120..150 days
    dialog->Accept();
    EXPECT_TRUE(dialog->Matches(row));
    row.inOutPercent = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(dialog->Matches(row));
    row.inOutPercent = 20;
    item->rtime = 151;
    EXPECT_FALSE(dialog->Matches(row));
    // A row without its warrant fails the days criterion only when one is chosen.
    WRow bare;
    EXPECT_FALSE(dialog->Matches(bare));
}

TEST(WarrantFilterOptionsTest, AListOfOtherThanTwentyOneItemsStillGetsEveryOption)
{
    // Not opened: no layout list at all. The options still cover the grid.
    WarrantFilterUI dialog;
    EXPECT_TRUE(dialog.GetCommitted().empty());
    WRow row;
    EXPECT_FALSE(dialog.Matches(row));  // no criterion has a choice yet
    dialog.InitOptions();
    ASSERT_EQ(dialog.GetCommitted().size(), static_cast<size_t>(WarrantFilterUI::kOptions));
    ASSERT_EQ(dialog.GetWorking().size(), static_cast<size_t>(WarrantFilterUI::kOptions));
    EXPECT_TRUE(dialog.Matches(row));
    dialog.ChooseItem(WarrantFilterUI::kOptions - 1);
    EXPECT_TRUE(dialog.GetWorking()[WarrantFilterUI::kOptions - 1].selected);
    dialog.ChooseItem(WarrantFilterUI::kOptions);  // past the grid: nothing
}

// Every widget the warrant pages bind is in their layouts with its type, and
// the page factory makes the list as analysis page 19.
TEST_F(WarrantListTest, LayoutsHoldEveryBoundNameAndTheFactoryMakesThePage)
{
    for (const std::string& name : WarrantListUI::BoundNames()) {
        SCOPED_TRACE(name);
        EXPECT_NE(page->GetWidget(name.c_str()), nullptr);
    }
    for (const char* name : {"BuyButton", "SellButton", "PresidentButton", "SelectButton", "SelectOpenButton"})
        EXPECT_NE(Widget<Button>(name), nullptr) << name;
    EXPECT_NE(Widget<ScrollBar>("ScrollBar"), nullptr);
    EXPECT_NE(Widget<ListBox>("SelectListBox"), nullptr);
    WarrantFilterUI* dialog = page->GetFilterDialog();
    ASSERT_NE(dialog, nullptr);
    for (const char* name : {"BgPanel", "OkButton", "CancelButton"})
        EXPECT_NE(dialog->GetWidget(name), nullptr) << name;
    ASSERT_TRUE(PageFactory::IsRegistered("WarrantListUI"));
    std::unique_ptr<CustomUI> made(PageFactory::Create("WarrantListUI", {frame, 0}));
    auto* list = dynamic_cast<WarrantListUI*>(made.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetHost(), frame);
}

// Scrolled by parts of a row and by whole rows, a tap on the middle of each
// row where the list draws it opens that row's warrant.
TEST_F(WarrantListTest, ATapOnAScrolledListOpensTheRowDrawnUnderIt)
{
    std::vector<GameCenter::WarrantItem*> warrants;
    std::vector<GameCenter::StockMatch*> snapshots;
    for (int i = 0; i < 40; ++i) {
        const std::string code = "B" + std::to_string(10 + i);
        warrants.push_back(Warrant(code, Name("\xE5\x85\x83\xE5\xA4\xA7", kCall, i), 600, 0.1f, 170));
        snapshots.push_back(Snapshot(code, 2.5f, 2.4f, 1500 + i));
    }
    Deliver(warrants, snapshots);
    ReleasePreset();
    auto* panel = Widget<Control>("ItemListPanel");
    auto* bar = Widget<ScrollBar>("ScrollBar");
    auto* chart = dynamic_cast<WarrantChartFrameUI*>(page->GetChartFrame());
    ASSERT_NE(chart, nullptr);
    const int h = Widget<Label>("VolumeLabel")->Height;
    ASSERT_GT(h, 0);
    ASSERT_GT(bar->Max, 4 * h) << "the rows overrun the list";
    // Where the list draws each shown row's second cell (its tail, one per warrant).
    auto drawn = [&] {
        display.ClearCalls();
        panel->handlers.onPaint(panel);
        std::map<const WRow*, int> ys;
        for (const auto& call : display.CallsOf("TextOut"))
            for (const auto& row : page->GetRows())
                if (row->shown && call.text == row->cells[1].text && call.ints.size() >= 2)
                    ys[row.get()] = call.ints[1];
        return ys;
    };
    bar->Position = 0;
    const std::map<const WRow*, int> first = drawn();
    ASSERT_FALSE(first.empty());
    const WRow* top = nullptr;
    for (const auto& row : page->GetRows())
        if (row->shown && (!top || row->y < top->y))
            top = row.get();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(first.count(top), 1u);
    const int textInRow = first.at(top);  // unscrolled, the top row stands at the list's top
    for (const int position : {h / 3, 2 * h, 3 * h + h / 2, bar->Max}) {
        SCOPED_TRACE("scrolled " + std::to_string(position));
        bar->Position = position;
        int tapped = 0;
        for (const auto& [row, y] : drawn()) {
            const int middle = y - textInRow + h / 2;
            if (middle <= 0 || middle >= panel->Height)
                continue;
            chart->SetVisible(false);
            page->PressList(20, middle);
            page->ReleaseList(20, middle);
            ASSERT_TRUE(chart->IsVisible()) << row->Code() << " at " << middle;
            EXPECT_EQ(chart->GetWarrant(), row->item.Get()) << row->Code() << " at " << middle;
            ++tapped;
            bar->Position = position;
        }
        EXPECT_GE(tapped, 3);
        chart->SetVisible(false);
    }
}

} // namespace
