// The futures and chips page on its layout: the countdowns a showing arms
// and the replies that move them, the futures list from the volume
// ranking, the change colours, the resize rule, the ratio chart's grid and
// labels, the bar charts' values and axes, the chip cells and both boards.
#include "../lists/listfixture.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "source/dialogs/warningui.h"
#include "source/frame/appevents.h"
#include "source/frame/palette.h"
#include "source/lists/futuresui.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/subscribedfuture.h"
#include "source/overview/market2ui.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// Drives the page through its events, countdowns and widgets, with records appended to the
// center's lists in the place of service replies. A test usually shows the page, appends records
// with the Add helpers, then fires the matching message or calls a Build method and reads back
// rows, captions or countdowns. Time passes when a test calls the page's Update with seconds, so
// the exact sums decide which countdown has run out. The ratio and bar charts are also built
// straight from the center, without painting. Futures contracts come from a shared preset table
// that each test fills anew and clears again.
class Market2Test : public ListFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first: AddStocks and the center that the helpers append to come
        // from it.
        ListFixture::SetUp();
        // The codes double as symbols for flows and strategy rows. The money flow test uses all
        // ten, up to codes[9], so a smaller count would index past the end.
        codes = AddStocks(10);
        futures = std::make_unique<BrisvaneFutureStomp>();
        // The table is reached through a static accessor and outlives a single test, so it is
        // emptied before loading. Prototype and key column must be set before LoadFromText, which
        // builds the rows from them. Column 2, counted from 0, is Code, the value the page looks
        // contracts up by.
        PresetDB& db = FuturePreset::Table();
        db.Clear();
        db.RegisterPrototype(new FuturePreset);
        db.SetKeyColumn(2);
        // AB is a prefix of both ABC and ABD, so a lookup that matched loosely instead of by the
        // whole code would pick the wrong contract and show in the ranking test.
        db.LoadFromText("id\ttype\tCode\tStockNo\tStockName\tName\n1\t4\tABC\t1101\tS1\tFutABC\n"
                        "2\t4\tAB\t1102\tS2\tFutAB\n3\t4\tABD\t1103\tS3\tFutABD\n",
                        true);
        page = new Market2UI;
        ASSERT_TRUE(page->Open(false));
    }
    void TearDown() override
    {
        // The manager is released before the futures feed, the preset table and the base fixture,
        // so that windows it still holds go while the data they read is there.
        manager.reset();
        futures.reset();
        FuturePreset::Table().Clear();
        ListFixture::TearDown();
    }

    // Hands the event straight to the page and returns the handled flag, which starts as false and
    // so stays false when the page ignores the event. For replies, value is the result: 0 is
    // success, and the tests pass codes such as 401, 404 and 500 as failures. For futures quotes,
    // text carries the subscription's topic.
    bool Fire(int id, int value = 0, const std::string& text = "")
    {
        UIEvent event;
        event.id = id;
        event.value = value;
        event.text = text;
        bool handled = false;
        page->OnEvent(event, &handled);
        return handled;
    }
    // Appends at the end, and the charts expect the newest day first, so callers add days in
    // descending order. The fixed 11 and 22 give the ratio labels known figures: RatioLabel0 is
    // expected to read "11". The record is not deleted here after Append.
    void AddChips(const std::string& date, float ratio, int value5 = 0)
    {
        auto* record = new GameCenter::TXFChipsData;
        record->key = date;
        record->value13 = ratio;
        record->value5 = value5;
        record->value15 = 11;
        record->value16 = 22;
        center->TXFChipsList().Append(record);
    }
    // Sets the day and the close alone. The ratio chart tests give it the same date string as the
    // chips record of that day, so that each ratio has a close for the index line.
    void AddCandle(const std::string& date, float close)
    {
        auto* record = new GameCenter::CandleChartData;
        record->key = date;
        record->close = close;
        center->CandleList(GameCenter::kCandleDay).Append(record);
    }
    // Here key is the symbol and text0 the date, the other way round from AddStrategy. The value
    // is stored a hundred times larger than it is shown: 123400 reads as 1234 in the bar chart.
    void AddHistory(const std::string& symbol, const std::string& date, double value)
    {
        auto* record = new GameCenter::MarketCorporateData;
        record->key = symbol;
        record->text0 = date;
        record->value5 = value;
        center->MarketCorporateHistoryList().Append(record);
    }
    // The page nets the two amounts and divides by ten: 700 and 0 give 70.0, while 0 and 60000
    // give -6000. A positive net goes to column 0, a negative one to column 1, and equal amounts
    // to neither.
    void AddFlow(const std::string& code, float first, float second)
    {
        auto* record = new GameCenter::WarrantMoneyFlow;
        record->key = code;
        record->value2131 = first;
        record->value2132 = second;
        center->WarrantMoneyFlowList().Append(record);
    }
    // The two flags choose one of four lists: s10025 picks the tab (true is tab 0) and first picks
    // the column (true is column 0). The date goes into key and the symbol into text0. The float
    // value orders the rows and makes the ratio text, while shares decides the row's colour.
    void AddStrategy(bool s10025, bool first, const std::string& symbol, float value, const std::string& date,
                     int shares = 100)
    {
        auto* record = new GameCenter::NetSellBuyInShares;
        record->key = date;
        record->text0 = symbol;
        record->value5 = value;
        record->value4 = shares;
        (s10025 ? center->Strategy10025List(first) : center->Strategy10024List(first)).Append(record);
    }
    void AddRanking(const std::string& symbol, int volume)
    {
        auto* record = new GameCenter::FutureVolumeRanking;
        record->symbol = symbol;
        record->volume = volume;
        center->FuturesVolumeList().Append(record);
    }
    // The page on show with two ranked contracts that traded: ABC 5 lots at
    // 50, ABD 9 at 20, in the ranking's order.
    std::vector<FutureQuote>& RankTwoTraded()
    {
        // The page must be shown before the ranking message is fired, since a hidden page ignores
        // it and no quotes would be made.
        page->SetVisible(true);
        AddRanking("ABC1", 0);
        AddRanking("ABD1", 0);
        Fire(GameCenter::kMsgFuturesVolumeRanking, 0);
        std::vector<FutureQuote>& quotes = page->GetFutureQuotes();
        // The second contract has the larger volume on purpose, so the order differs before and
        // after a sort. The quotes are returned unsorted; a caller that wants volume order must
        // still let the sort countdown run out.
        const struct {
            int volume;
            double price;
        } traded[] = {{5, 50}, {9, 20}};
        // Bounded by both sizes, so a page that made fewer quotes is not written past its end;
        // callers then assert the size of 2.
        for (size_t i = 0; i < quotes.size() && i < std::size(traded); ++i) {
            quotes[i].volume = traded[i].volume;
            quotes[i].lastPrice = traded[i].price;
        }
        return quotes;
    }
    // Gives null both when the name is missing and when the control is of another type, so a
    // non-null result proves the type as well.
    template <class T>
    T* Widget(const std::string& name) const
    {
        return dynamic_cast<T*>(Named(page, name.c_str()));
    }

    std::vector<std::string> codes;
    std::unique_ptr<BrisvaneFutureStomp> futures;
    // Created in SetUp and not deleted by this fixture; it must not be used once TearDown has
    // released the manager.
    Market2UI* page = nullptr;
};

TEST_F(Market2Test, TheLayoutHoldsEveryBoundWidget)
{
    EXPECT_EQ(page->GetLayoutFile(), "market2ui.xml");
    std::vector<std::string> names = {"BgPanel",  "ViewButton",       "InfoButton",      "RatioPanel",
                                      "RatioUpdateLabel", "ChipUpdateLabel", "ValueLabel", "TimeLabel"};
    // Both ends are included: family("TypeButton", 0, 2) adds TypeButton0, TypeButton1 and
    // TypeButton2. Some families count from 0 and others from 1, as the layout names them.
    auto family = [&names](const char* prefix, int first, int last) {
        for (int i = first; i <= last; ++i)
            names.push_back(prefix + std::to_string(i));
    };
    family("TypeButton", 0, 2);
    family("TagButton", 0, 1);
    family("GroupPanel", 0, 5);
    family("RatioLabel", 0, 2);
    family("BuySellPanel", 0, 3);
    family("BuySellHTML", 0, 3);
    family("SeperatorPanel", 0, 3);
    for (const char* board : {"ItemListPanel", "LinePanel", "VLinePanel", "RankLabel", "NameLabel", "IndustryLabel",
                              "PointLabel", "UpdateLabel", "RankViewButton", "RankInfoButton"})
        family(board, 1, 2);
    family("RankFlowButton", 1, 3);
    family("RankPeButton", 1, 2);
    for (const std::string& name : names)
        EXPECT_NE(Named(page, name.c_str()), nullptr) << name;
    ListBox* futureList = Widget<ListBox>("FutureListBox");
    ASSERT_NE(futureList, nullptr);
    EXPECT_EQ(futureList->GetColumnCount(), 4);
    ListBox* chips = Widget<ListBox>("ChipInfoListBox");
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(chips->GetColumnCount(), 2);
    EXPECT_EQ(chips->GetRowCount(), 6);
    // Every row's figure has its cell, the last row's too; scaled so that its
    // rows come out a few pixels taller than the list, no scroll bar stands
    // over the figures.
    EXPECT_EQ(chips->Items.size(), 12u);
    // Three pixels short of six full rows: with rows of 40 the list is 237 high for 240 of
    // content. Such a small shortfall from rounding must be tolerated. The bar's own Update is
    // called because its visibility is worked out there and no frame runs in this test.
    chips->Height = 6 * chips->ItemHeight - 3;
    chips->GetVScrollBar()->Update();
    EXPECT_FALSE(chips->GetVScrollBar()->Visible);
    // Presence by name was checked above; this checks the type, since a control of the right name
    // but another class turns into null in the cast.
    for (const char* label : {"RatioLabel0", "RatioLabel1", "RatioLabel2", "ValueLabel", "TimeLabel", "NameLabel1",
                              "PointLabel2", "UpdateLabel1"})
        EXPECT_NE(Widget<Label>(label), nullptr) << label;
    for (const char* button : {"TypeButton0", "RankFlowButton3", "RankPeButton2", "ViewButton"})
        EXPECT_NE(Widget<Button>(button), nullptr) << button;
    // Dates, lines and chart read-outs start hidden, because nothing has been loaded or pointed at
    // when the page has just been opened.
    for (const char* stamp : {"ValueLabel", "TimeLabel", "LinePanel1", "VLinePanel2", "UpdateLabel2"})
        EXPECT_FALSE(Named(page, stamp)->Visible) << stamp;
}

// The three figures over the ratio chart each stand right of a name that
// says what they are, on one row, whole, without touching each other or the
// date, and inside their group.
TEST_F(Market2Test, TheRatioFiguresStandBesideTheirNames)
{
    Label* date = Widget<Label>("RatioUpdateLabel");
    Control* group = Named(page, "GroupPanel2");
    ASSERT_NE(date, nullptr);
    ASSERT_NE(group, nullptr);
    struct Case {
        const char* name;
        const char* figure;
        const char* widest;  // the widest figure the label shows
    } const cases[] = {
        {"RatioTitleLabel0", "RatioLabel0", "123456"},
        {"RatioTitleLabel1", "RatioLabel1", "123456"},
        {"RatioTitleLabel2", "RatioLabel2", "-12.34%"},
    };
    // A drawing size above 0 replaces the font's size, so the width is measured at the size the
    // label really uses. A value of 0 or less leaves the font's own size in force.
    auto drawingStyle = [](Label* label) {
        TextStyle style = label->Font;
        if (label->GetDrawingSize() > 0)
            style.size = label->GetDrawingSize();
        return style;
    };
    // Figures and dates as the test font measures them (wider than the
    // program's own digits); a name's ideographs one em each.
    auto fits = [&](Label* label, const std::string& text) {
        // Sets the style on the label's own canvas before measuring, as the extent depends on it.
        // The check for a width above 0 keeps a text that measured as nothing from passing as one
        // that fits.
        Canvas& canvas = label->GetCanvas();
        canvas.SetTextStyle(drawingStyle(label));
        int w = 0, h = 0;
        canvas.TextExtent(text, w, h);
        EXPECT_GT(w, 0) << text;
        return w <= label->Width;
    };
    auto nameFits = [&](Label* label) {
        // Counts characters, not bytes: in UTF-8 each byte of the form 10xxxxxx continues a
        // character and is skipped, so a three-byte ideograph counts once. Three ideographs at
        // size 20 thus need 60 pixels.
        int characters = 0;
        for (unsigned char ch : label->Caption)
            characters += (ch & 0xC0) != 0x80;
        return characters * drawingStyle(label).size <= label->Width;
    };
    EXPECT_TRUE(fits(date, "1231"));
    Label* first = Widget<Label>(cases[0].name);
    ASSERT_NE(first, nullptr);
    // The right edge reached so far. It starts at the group's left side and moves along name,
    // figure, name, figure, so each label must begin where the one before it ends or later. After
    // the loop it is the right end of the whole row.
    int right = group->Left;
    std::vector<std::string> names;
    for (const Case& c : cases) {
        Label* name = Widget<Label>(c.name);
        Label* figure = Widget<Label>(c.figure);
        ASSERT_NE(name, nullptr) << c.name;
        ASSERT_NE(figure, nullptr) << c.figure;
        EXPECT_FALSE(name->Caption.empty()) << c.name;
        EXPECT_TRUE(std::find(names.begin(), names.end(), name->Caption) == names.end()) << name->Caption;
        names.push_back(name->Caption);
        for (Label* l : {name, figure}) {
            EXPECT_EQ(l->Top, first->Top) << c.name << " / " << c.figure;
            EXPECT_EQ(l->Height, first->Height) << c.name << " / " << c.figure;
            EXPECT_GE(l->Left, right) << c.name << " / " << c.figure;
            // Two rectangles are apart when one ends above, below, left or right of the other.
            // Edges that merely touch count as apart, hence >= and not >.
            const bool apart = date->Top >= l->Top + l->Height || l->Top >= date->Top + date->Height ||
                date->Left >= l->Left + l->Width || l->Left >= date->Left + date->Width;
            EXPECT_TRUE(apart) << c.name << " / " << c.figure << " over the date";
            right = l->Left + l->Width;
        }
        EXPECT_TRUE(nameFits(name)) << name->Caption;
        EXPECT_TRUE(fits(figure, c.widest)) << c.figure;
    }
    EXPECT_LE(right, group->Left + group->Width);
    EXPECT_LE(date->Top + date->Height, group->Top + group->Height);
}

TEST_F(Market2Test, ShowingArmsTheRequestsInTheirOrder)
{
    page->SetVisible(true);
    struct Case {
        Market2UI::Countdown which;
        float seconds;
    } cases[] = {
        {Market2UI::kChipsCountdown, 0.01f},         {Market2UI::kHistoryCountdown, 0.01f},
        {Market2UI::kRankingCountdown, 0.02f},       {Market2UI::kMoneyFlowCountdown, 0.03f},
        {Market2UI::kStrategy10025Countdown, 0.04f}, {Market2UI::kStrategy10024Countdown, 0.05f},
        {Market2UI::kSortCountdown, 0.1f},           {Market2UI::kCandlesCountdown, 0.0f},
        {Market2UI::kFillCountdown, 0.0f},
    };
    // The small steps stagger the requests instead of sending them in one frame. A countdown of 0
    // is not armed: candles wait for the chips reply and the fill waits for a quote.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(page->GetCountdown(c.which), c.seconds) << c.which;
    EXPECT_TRUE(Widget<Button>("TypeButton0")->Down);
    EXPECT_TRUE(Widget<Button>("RankFlowButton1")->Down);
    EXPECT_TRUE(Widget<Button>("RankPeButton1")->Down);
    // Each expiring countdown re-arms as it should.
    page->Update(0.06f);
    EXPECT_FLOAT_EQ(page->GetCountdown(Market2UI::kRankingCountdown), 30.0f);
    EXPECT_FLOAT_EQ(page->GetCountdown(Market2UI::kMoneyFlowCountdown), 60.0f);
    EXPECT_EQ(page->GetCountdown(Market2UI::kChipsCountdown), 0.0f);
    EXPECT_EQ(page->GetCountdown(Market2UI::kStrategy10024Countdown), 0.0f);
    // The remaining 0.04 of the sort runs out here, and it is armed again at a full second.
    page->Update(0.05f);
    EXPECT_FLOAT_EQ(page->GetCountdown(Market2UI::kSortCountdown), 1.0f) << "re-sorted every second";
}

TEST_F(Market2Test, RepliesMoveTheCountdowns)
{
    page->SetVisible(true);
    // Runs out the requests that showing the page armed, so the values read below come from the
    // replies.
    page->Update(0.06f);
    struct Case {
        int id, value;
        Market2UI::Countdown which;
        float seconds;
    } cases[] = {
        {GameCenter::kMsgFuturesVolumeRanking, 500, Market2UI::kRankingCountdown, 5.0f},
        {GameCenter::kMsgToken, 0, Market2UI::kRankingCountdown, 0.5f},
        {GameCenter::kMsgTXFChips, 0, Market2UI::kCandlesCountdown, 0.01f},
        {GameCenter::kMsgTXFChips, 404, Market2UI::kCandlesCountdown, 0.01f},
        {kEventFuturesQuote, 0, Market2UI::kFillCountdown, 0.1f},
    };
    // The cases share one page and build on each other: the failed ranking sets a retry in 5
    // seconds, and the token arriving next brings it forward to 0.5. Chips arm the candles after a
    // failure just as after a success.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.value));
        Fire(c.id, c.value);
        EXPECT_FLOAT_EQ(page->GetCountdown(c.which), c.seconds);
    }
    // A token failure leaves the ranking where it was.
    Fire(GameCenter::kMsgToken, 401);
    EXPECT_FLOAT_EQ(page->GetCountdown(Market2UI::kRankingCountdown), 0.5f);
    // A hidden page handles nothing.
    page->SetVisible(false);
    EXPECT_FALSE(Fire(GameCenter::kMsgFuturesVolumeRanking, 500));
}

TEST_F(Market2Test, FourHistoryRequestsFollowOnePerReplyAndAFifthChangesNothing)
{
    page->SetVisible(true);
    Control* type1 = Named(page, "TypeButton1");
    // The handler is called directly, without a mouse position, so the test depends on the
    // button's wiring and not on where the layout puts it.
    type1->handlers.onMouseUp(type1, 0, 0, 0);
    EXPECT_EQ(page->GetInvestorType(), 1);
    Control* type2 = Named(page, "TypeButton2");
    type2->handlers.onMouseUp(type2, 0, 0, 0);
    EXPECT_EQ(page->GetInvestorType(), 2);
    EXPECT_FALSE(Widget<Button>("TypeButton0")->Down);
    EXPECT_TRUE(Widget<Button>("TypeButton2")->Down);
    // Replies 1 to 3 move the index to 1, 2 and 3 and arm the next request. Reply 4 answers the
    // last one, so the index stays at 3 and nothing is armed, and reply 5 finds nothing to do.
    // Reply 2 is a failure and must still move on, or the remaining charts would stay unrequested.
    for (int reply = 1; reply <= 5; ++reply) {
        SCOPED_TRACE(reply);
        // Longer than the 0.01 a reply arms, so the countdown is back at 0 before the next reply
        // and its new value can be told from the old one.
        page->Update(0.02f);
        EXPECT_EQ(page->GetCountdown(Market2UI::kHistoryCountdown), 0.0f);
        EXPECT_TRUE(Fire(GameCenter::kMsgMarketCorporateHistory, reply == 2 ? 500 : 0));
        EXPECT_EQ(page->GetHistoryIndex(), std::min(reply, 3));
        EXPECT_FLOAT_EQ(page->GetCountdown(Market2UI::kHistoryCountdown), reply < 4 ? 0.01f : 0.0f);
    }
}

TEST_F(Market2Test, RankingSymbolsNameTheirContractByTheFirstThreeCharacters)
{
    page->SetVisible(true);
    // "ABC1" is cut to "ABC", while "AB" is shorter than three and is used whole. "A", the empty
    // symbol and "XYZ" have no contract in the table; they are left out without a blank row, and
    // the others keep the ranking's order.
    struct Case {
        const char* symbol;
        const char* code;  // "" when no contract
    } cases[] = {{"ABC1", "ABC"}, {"AB", "AB"}, {"ABD", "ABD"}, {"A", ""}, {"", ""}, {"XYZ9", ""}};
    for (const Case& c : cases)
        AddRanking(c.symbol, 10);
    EXPECT_TRUE(Fire(GameCenter::kMsgFuturesVolumeRanking, 0));
    std::vector<std::string> found;
    for (const FutureQuote& quote : page->GetFutureQuotes())
        found.push_back(quote.code);
    EXPECT_EQ(found, (std::vector<std::string>{"ABC", "AB", "ABD"}));
    const FutureQuote& first = page->GetFutureQuotes()[0];
    EXPECT_EQ(first.displayName, "FutABC");
    EXPECT_EQ(first.stockName, "S1");
    // The topic is made from the contract's code, not from the ranking's longer symbol. Live
    // quotes are matched against it, so "ABC1" here would get none.
    EXPECT_EQ(first.topic, "/topic/futures.current.ABC");
}

TEST_F(Market2Test, TheListSortsByVolumeAndFillsFourCellsPerQuote)
{
    // A reference to the page's own vector: values written here are what the sort and the list
    // see, and after a sort the same index may name another contract.
    auto& quotes = RankTwoTraded();
    ASSERT_EQ(quotes.size(), 2u);
    quotes[1].change = -1.5f;
    quotes[1].changePercent = -7.0f;
    // Just past the 0.1 second sort countdown that showing the page armed.
    page->Update(0.11f);
    const std::vector<std::string> items = Widget<ListBox>("FutureListBox")->Items;
    // The items are one flat array, row after row: cell c of row r is at r * 4 + c. ABD leads with
    // 9 lots against 5, and a contract without a change reads "0.00(0.00%)".
    const std::vector<std::string> expected = {"FutABD", "9", "20.00", "-1.50(-7.00%)",
                                               "FutABC", "5", "50.00", "0.00(0.00%)"};
    EXPECT_EQ(items, expected);
}

// The list re-sorts every second: contracts of equal volume (all of them
// before the first trade) keep their places instead of moving about, and a
// contract that traded moves past the ones it overtook only. Enough contracts
// that the sort is no simple insertion sort that keeps ties by chance.
TEST_F(Market2Test, ReSortsKeepContractsOfEqualVolumeWhereTheyStood)
{
    std::string table = "id\ttype\tCode\tStockNo\tStockName\tName\n";
    for (int i = 0; i < 40; ++i)
        table += std::to_string(i + 1) + "\t4\tF" + std::to_string(10 + i) + "\t" + std::to_string(2000 + i) +
                 "\tS\tFut" + std::to_string(10 + i) + "\n";
    // Loads the forty rows by the prototype and key column set in SetUp. Their codes run from F10
    // to F49, all three characters long, so the ranking's trailing "1" is cut off again by the
    // lookup.
    FuturePreset::Table().Clear();
    FuturePreset::Table().LoadFromText(table, true);
    page->SetVisible(true);
    // 17 and 40 have no common factor, so i * 17 % 40 reaches each contract once in a scattered
    // order: F10, F27, F44, F21 and so on. An order that already followed the codes could hide a
    // sort that falls back on them.
    for (int i = 0; i < 40; ++i)
        AddRanking("F" + std::to_string(10 + (i * 17) % 40) + "1", 0);
    Fire(GameCenter::kMsgFuturesVolumeRanking, 0);
    auto& quotes = page->GetFutureQuotes();
    ASSERT_EQ(quotes.size(), 40u);
    auto order = [&quotes] {
        std::vector<std::string> codes;
        for (const FutureQuote& quote : quotes)
            codes.push_back(quote.code);
        return codes;
    };
    std::vector<std::string> shown = order();
    // The first re-sort, a tenth of a second after showing, then one a second.
    page->Update(0.11f);
    EXPECT_EQ(order(), shown) << "no volume yet: the ranking's order stays";
    // The first sort left the order as it was, so index 25 is still the contract at shown[25].
    quotes[25].volume = 7;
    page->Update(1.0f);
    std::vector<std::string> expected = shown;
    // Takes element 25 to the front and moves elements 0 to 24 down one place, which is what a
    // stable sort by volume does when a single contract has traded.
    std::rotate(expected.begin(), expected.begin() + 25, expected.begin() + 26);
    EXPECT_EQ(order(), expected) << "the contract that traded goes first, the rest keep their order";
    const std::vector<std::string>& items = Widget<ListBox>("FutureListBox")->Items;
    ASSERT_EQ(items.size(), 160u);
    // Checks the drawn cells as well as the quotes: the first cell of row i holds the name, and
    // "F27" without its letter gives "Fut27".
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(items[i * 4], "Fut" + expected[i].substr(1)) << i;
}

// The ranking is asked again every half minute, in the services' order of a
// moment ago: the list a person reads stays in volume order with every
// figure it had, and a contract new to it shows what the feed already holds
// from the first frame, instead of a row of zeros until its next quote.
TEST_F(Market2Test, ARankingReplyKeepsTheListInVolumeOrderWithItsFigures)
{
    auto& quotes = RankTwoTraded();
    ASSERT_EQ(quotes.size(), 2u);
    // Marks both contracts as subscribed, so the check below can tell whether a new ranking
    // carries the subscription over or loses it.
    for (FutureQuote& quote : quotes)
        quote.subscriptionId = quote.topic;
    page->Update(0.11f);
    // The content field is JSON inside a JSON string, hence the doubled escapes. In the match list
    // the first number becomes the price 104.00 and the third the volume 33. The change of 4.00 is
    // 104 less the 100 that ends the reference prices.
    auto made = std::make_unique<SubscribedFuture>();
    made->ParseContent("{\"content\":\"{\\\"bullBearRefPx\\\":\\\"110,90,100\\\",\\\"match\\\":"
                       "\\\"104,1,33,104,20261211100000,104,104\\\"}\"}");
    // Stored in the feed before the ranking names AB, so the page has to look the figures up
    // itself when it makes the new quote; no quote event is fired for it.
    futures->AddSubscription("/topic/futures.current.AB", std::move(made));
    // A reply stands for a whole new list, so the old records are removed first; otherwise ABC and
    // ABD would be ranked twice.
    center->FuturesVolumeList().Clear();
    for (const char* symbol : {"ABC1", "AB", "ABD1"})
        AddRanking(symbol, 0);
    Fire(GameCenter::kMsgFuturesVolumeRanking, 0);
    // Volume order is 33, 9, 5, although the ranking came as ABC, AB, ABD. AB has its figures but
    // no subscription id yet, while the other two keep theirs. No Update runs in between, so the
    // reply itself must sort and fill the list.
    const struct {
        const char* code;
        int volume;
        const char* price;
        bool subscribed;
    } expected[] = {{"AB", 33, "104.00", false}, {"ABD", 9, "20.00", true}, {"ABC", 5, "50.00", true}};
    ASSERT_EQ(quotes.size(), std::size(expected));
    const std::vector<std::string>& items = Widget<ListBox>("FutureListBox")->Items;
    ASSERT_EQ(items.size(), 12u) << "the list shows the new ranking at once";
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(quotes[i].code, expected[i].code) << i;
        EXPECT_EQ(quotes[i].volume, expected[i].volume) << expected[i].code;
        EXPECT_EQ(!quotes[i].subscriptionId.empty(), expected[i].subscribed) << expected[i].code;
        EXPECT_EQ(items[i * 4 + 1], std::to_string(expected[i].volume)) << expected[i].code;
        EXPECT_EQ(items[i * 4 + 2], expected[i].price) << expected[i].code;
    }
}

TEST_F(Market2Test, LiveQuotesReachTheQuoteOfTheirSubscription)
{
    page->SetVisible(true);
    AddRanking("ABC1", 0);
    Fire(GameCenter::kMsgFuturesVolumeRanking, 0);
    auto made = std::make_unique<SubscribedFuture>();
    made->ParseContent("{\"content\":\"{\\\"bullBearRefPx\\\":\\\"110,90,100\\\",\\\"match\\\":"
                       "\\\"104,1,33,104,20261211100000,104,104\\\"}\"}");
    futures->AddSubscription("/topic/futures.current.ABC", std::move(made));
    // A quote event finds its row by this id, so it has to equal the topic the feed stores the
    // quote under.
    page->GetFutureQuotes()[0].subscriptionId = "/topic/futures.current.ABC";
    Fire(kEventFuturesQuote, 0, "ABC");  // a snapshot's key names no subscription here
    EXPECT_EQ(page->GetFutureQuotes()[0].volume, 0);
    Fire(kEventFuturesQuote, 0, "/topic/futures.current.ABC");
    EXPECT_EQ(page->GetFutureQuotes()[0].volume, 33);
    EXPECT_FLOAT_EQ(page->GetFutureQuotes()[0].change, 4.0f);
    for (int id : std::initializer_list<int>{kEventDailyReset, kEventFuturesError}) {
        // Set again for each event, so the second one is not checked against an id the first had
        // already emptied.
        page->GetFutureQuotes()[0].subscriptionId = "x";
        Fire(id);
        EXPECT_TRUE(page->GetFutureQuotes()[0].subscriptionId.empty()) << id;
    }
}

TEST_F(Market2Test, AQuoteShowsInItsRowAtOnceAndAStreamOfQuotesStillRefillsTheList)
{
    page->SetVisible(true);
    AddRanking("ABC1", 0);
    AddRanking("ABD1", 0);
    Fire(GameCenter::kMsgFuturesVolumeRanking, 0);
    page->Update(0.11f);
    auto made = std::make_unique<SubscribedFuture>();
    made->ParseContent("{\"content\":\"{\\\"bullBearRefPx\\\":\\\"110,90,100\\\",\\\"match\\\":"
                       "\\\"104,1,33,104,20261211100000,104,104\\\"}\"}");
    futures->AddSubscription("/topic/futures.current.ABD", std::move(made));
    page->GetFutureQuotes()[1].subscriptionId = "/topic/futures.current.ABD";
    Fire(kEventFuturesQuote, 0, "/topic/futures.current.ABD");
    // ABD now has 33 lots against 0 but stays second: a quote fills its own row, and the order
    // changes when the sort countdown, armed again for a second, next runs out.
    const std::vector<std::string> shown = {"FutABC", "0", "0.00", "0.00(0.00%)",
                                            "FutABD", "33", "104.00", "4.00(4.00%)"};
    EXPECT_EQ(Widget<ListBox>("FutureListBox")->Items, shown) << "drawn with the frame the quote marks";

    // One quote every 50 ms: the list is filled again 100 ms after the first.
    struct Step {
        // The first quote armed 0.1. After 0.05 the next quote finds 0.05 left and must not push
        // it back to 0.1, or a steady stream would hold the fill off forever. The second step
        // reaches 0, the list is filled, and that step's quote arms a new 0.1.
        float update;
        float countdown;
    } const steps[] = {{0.05f, 0.05f}, {0.05f, 0.1f}, {0.05f, 0.05f}};
    for (const Step& step : steps) {
        page->Update(step.update);
        Fire(kEventFuturesQuote, 0, "/topic/futures.current.ABD");
        EXPECT_FLOAT_EQ(page->GetCountdown(Market2UI::kFillCountdown), step.countdown);
    }
}

TEST_F(Market2Test, ChangeTextsColourTheirCells)
{
    // The low byte is red: 0x273EFF has FF for red, 3E (62 / 255 = 0.243) for green and 27 for
    // blue. The component checks below pin this order, since a swap of red and blue would turn the
    // rise colour blue.
    const Color rise = Color::FromRGB24(0x273EFF), fall = Color::FromRGB24(0x31A931);
    EXPECT_FLOAT_EQ(rise.r, 1.0f);
    EXPECT_NEAR(rise.g, 0.243f, 0.001f);
    EXPECT_NEAR(fall.g, 0.663f, 0.001f);
    struct Case {
        const char* text;
        Color colour;
    } cases[] = {
        {"0.00(0.00%)", Color(1, 1, 1, 1)}, {"-1.50(-2.00%)", fall}, {"1.50(2.00%)", rise},
        {"", Color(1, 1, 1, 1)},           {"-0.00(0.00%)", fall},  {"abc", rise},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Market2UI::ChangeTextColour(c.text), c.colour) << c.text;
}

TEST_F(Market2Test, GrowingBelowTheBarChartsSharesTheGrowthFourWays)
{
    // The layout puts GroupPanel0's bottom 10 pixels above BgPanel's, the
    // bar charts 228 pixels apart: each chart grows 10 / 4 = 2 pixels.
    page->SetVisible(true);
    Control* bg = Named(page, "BgPanel");
    page->OnSize(bg->Width, bg->Height);
    ASSERT_EQ(bg->Width, 1920) << "drawn at the design size";
    const int bottom = bg->Top + bg->Height;
    for (const char* name : {"GroupPanel0", "GroupPanel3", "GroupPanel5", "FutureListBox", "ItemListPanel2"})
        EXPECT_EQ(Named(page, name)->Top + Named(page, name)->Height, bottom) << name;
    EXPECT_EQ(Named(page, "VLinePanel2")->Height, Named(page, "ItemListPanel2")->Height);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Undoes the layout's spacing to get where chart i stood before the growth. Each chart is
        // pushed down by the growth of those above it, 2 * i, while a separator lies below its own
        // chart and so moves 2 * (i + 1). For i = 3 the separator lands at 66 + 684 + 220 + 8 =
        // 978.
        const int designTop = 66 + 228 * i;
        const Control* panel = Named(page, ("BuySellPanel" + std::to_string(i)).c_str());
        EXPECT_EQ(panel->Height, 150 + 2);
        EXPECT_EQ(panel->Top, designTop + 36 + 2 * i);
        // The chart's title sits 4 pixels above the chart's own band.
        EXPECT_EQ(Named(page, ("BuySellHTML" + std::to_string(i)).c_str())->Top, designTop - 4 + 2 * i);
        EXPECT_EQ(Named(page, ("SeperatorPanel" + std::to_string(i)).c_str())->Top, designTop + 220 + 2 * (i + 1));
    }
    // Sizing again starts from the layout: the growth does not add up.
    page->OnSize(bg->Width, bg->Height);
    EXPECT_EQ(Named(page, "SeperatorPanel3")->Top, 66 + 228 * 3 + 220 + 8);
}

TEST_F(Market2Test, TheRatioChartSnapsItsGridAndKeepsTheFirstDayOfEachMonth)
{
    // Newest first, as the service lists them.
    const char* dates[] = {"20260304", "20260301", "20260228", "20260227"};
    const float ratios[] = {1.2f, -0.5f, 0.3f, 0.1f};
    const float closes[] = {17600, 17200, 17000, 17300};
    for (int i = 0; i < 4; ++i) {
        AddChips(dates[i], ratios[i]);
        AddCandle(dates[i], closes[i]);
    }
    Market2UI::RatioChart chart;
    chart.Build(center.get(), 400);
    // The range is widened outward to whole percents: 1.2 goes up to 2 and -0.5 down to -1. The
    // grid then has its first mark at y 0 and its last at the full height of 400.
    EXPECT_FLOAT_EQ(chart.maxRatio, 2.0f);
    EXPECT_FLOAT_EQ(chart.minRatio, -1.0f);
    EXPECT_GT(chart.maxIndex, 17600.0f) << "the largest close, newest, still lies under the top";
    EXPECT_LE(chart.minIndex, 17000.0f);
    ASSERT_GE(chart.marks.size(), 4u);
    EXPECT_EQ(chart.marks.front().y, 0);
    EXPECT_EQ(chart.marks.back().y, 400);
    EXPECT_EQ(chart.marks.front().text, "2.0%");
    EXPECT_EQ(chart.marks.back().text, "-1.0%");
    std::vector<std::string> labels;
    for (const auto& point : chart.points)
        labels.push_back(point.label);
    // 03/01 is labelled as the oldest March day in the list. 03/04 is a later day of the same
    // month, and 02/27, the last record, has no older day to show that a month began there.
    EXPECT_EQ(labels, (std::vector<std::string>{"", "03/01", "", ""}));
    // Bars stay inside the panel: the most negative reaches at most its bottom.
    const float zero = chart.maxRatio * 400 / (chart.maxRatio - chart.minRatio);
    EXPECT_LE(zero - 400 * -0.5f / (chart.maxRatio - chart.minRatio), 400.0f);
}

TEST_F(Market2Test, ARatioChartWithoutCandlesHasNoIndexRangeAndNoMarks)
{
    struct Case {
        const char* what;
        std::vector<float> ratios;
        bool candles;
        size_t marks;
    } cases[] = {
        {"no records", {}, false, 0},
        {"no candles", {1.0f, -1.0f}, false, 0},
        {"all ratios 0 with candles", {0.0f, 0.0f}, true, 2},
        {"ratios that are no numbers", {std::nanf(""), 1.0f}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        center->TXFChipsList().Clear();
        center->CandleList(GameCenter::kCandleDay).Clear();
        for (size_t i = 0; i < c.ratios.size(); ++i) {
            // Gives 20260305, then 20260304, newest first. The digit is appended to a fixed
            // prefix, so a case may hold five ratios at most before the day reaches 0.
            const std::string date = "2026030" + std::to_string(5 - i);
            AddChips(date, c.ratios[i]);
            if (c.candles)
                AddCandle(date, 17000.0f + 100.0f * static_cast<float>(i));
        }
        Market2UI::RatioChart chart;
        chart.Build(center.get(), 300);
        EXPECT_EQ(chart.points.size(), c.ratios.size());
        // The count in a case is a lower bound, as the grid may have more marks; a count of 0 is
        // checked exactly below.
        EXPECT_GE(chart.marks.size(), c.marks);
        if (c.marks == 0) {
            EXPECT_TRUE(chart.marks.empty());
        }
        // A ratio that is not a number keeps its point, so the days still line up, but must be
        // stored as a finite value, or the bar's height could not be computed.
        for (const auto& point : chart.points)
            EXPECT_TRUE(std::isfinite(point.ratio));
    }
}

TEST_F(Market2Test, ChipFiguresAndTheirDate)
{
    page->SetVisible(true);
    // The page puts the label's hint behind the month and day, so a recognisable hint shows both
    // parts: "20261211" gives "1211" and then " upd".
    Widget<Label>("ChipUpdateLabel")->Hint = " upd";
    struct Case {
        const char* date;
        float ratio;
        const char* caption;
        const char* ratioText;
    } cases[] = {
        {"20261211", 1.234f, "1211 upd", "+1.23%"},
        {"20261210", -0.5f, "1210 upd", "-0.50%"},
        {"2026", 2.0f, " upd", "+2.00%"},
        {"20261209", 0.0f, " upd", ""},  // a zero ratio keeps the date and empties the figures
    };
    // The order of the cases matters. A date that is not eight characters long leaves the hint
    // alone, and the zero ratio after it keeps that caption, which is why it expects " upd" and
    // not "1209 upd". The text colour checked at the end is likewise left from the 2.0 case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        center->TXFChipsList().Clear();
        AddChips(c.date, c.ratio);
        EXPECT_TRUE(Fire(GameCenter::kMsgTXFChips));
        EXPECT_EQ(Widget<Label>("ChipUpdateLabel")->Caption, c.caption);
        EXPECT_EQ(Widget<Label>("RatioUpdateLabel")->Caption, c.caption);
        EXPECT_EQ(Widget<Label>("RatioLabel2")->Caption, c.ratioText);
        EXPECT_EQ(Widget<Label>("RatioLabel0")->Caption, c.ratio != 0 ? "11" : "");
    }
    EXPECT_EQ(Widget<Label>("RatioLabel2")->Font.textColor, Color::FromRGB24(0x273EFF)) << "the last figure shown rose";
}

TEST_F(Market2Test, ChipCellsAlignByRowAndColourBySign)
{
    // Grey, unlike the rise, fall and white colours, so a cell that takes the list's font colour
    // can be told from one with a colour of its own.
    const Color font(0.5f, 0.5f, 0.5f, 1.0f);
    struct Case {
        int row, value;
        Color colour;
        int margin;
    } cases[] = {
        {1, -20, Color::FromRGB24(0x31A931), 0},
        {0, 20, font, 20},
        {3, 5, Color::FromRGB24(0x273EFF), 0},
        {3, 0, font, 20},
        {2, -5, font, 20},
        // Either side of no change, the smallest figures take their sign's colour.
        {1, 1, Color::FromRGB24(0x273EFF), 0},
        {1, -1, Color::FromRGB24(0x31A931), 0},
        {5, 2, Color::FromRGB24(0x273EFF), 0},
    };
    // With a cell height of 40, an odd row with a figure other than 0 is coloured by its sign and
    // sits at the edge with margin 0. Even rows and zeros take the font colour and half the cell
    // height, 20, as margin. The margin starts at -1 to show up a value that was not set.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.value));
        Color colour;
        int margin = -1;
        Market2UI::ChipCellStyle(c.row, c.value, 40, font, &colour, &margin);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(margin, c.margin);
    }
}

TEST_F(Market2Test, BarChartValuesAndAxes)
{
    const std::string unit = StringPreset::GetString(36);
    struct Case {
        std::vector<double> values;  // as stored, before / 100
        std::vector<std::string> texts;
        std::vector<std::string> axis;
    } cases[] = {
        {{123400, 95000}, {"1234" + unit, "950" + unit}, {"1234" + unit, "0", "-1234" + unit}},
        {{1234, 950}, {"12" + unit, "9.5" + unit}, {"12" + unit, "0", "-12" + unit}},
        {{320, -750}, {"3.2" + unit, "-7.5" + unit}, {"7" + unit, "0", "-7" + unit}},
        {{0}, {"0.0" + unit}, {"0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.front());
        center->MarketCorporateHistoryList().Clear();
        for (double v : c.values) {
            AddHistory("X9999", "20261211", v);
            // A single bar of this symbol getting through would add an entry to the texts and fail
            // the comparison.
            AddHistory("Y9999", "20261211", 1);  // another chart's symbol
        }
        Market2UI::BuySellChart chart;
        chart.Build(center.get(), 0, 1);
        chart.BuildAxis(100);
        std::vector<std::string> texts, axis;
        for (const auto& bar : chart.bars)
            texts.push_back(bar.valueText);
        for (const auto& mark : chart.marks)
            axis.push_back(mark.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(axis, c.axis);
        EXPECT_DOUBLE_EQ(chart.max, -chart.min) << "symmetric about 0";
        ASSERT_EQ(chart.marks.size(), 3u);
        EXPECT_EQ(chart.marks[1].y, 50);
        EXPECT_EQ(chart.marks[2].y, 100);
    }
    EXPECT_EQ(Market2UI::BuySellChart().bars.size(), 0u);
}

TEST_F(Market2Test, MoneyFlowsFallIntoTheirBandsLargestFirst)
{
    struct Band {
        // The bands go by size without sign: below 1000 is band 0, from 1000 to below 5000 band 1,
        // and from 5000 on band 2, infinity included. Both limits belong to the upper band.
        // Not-a-number fits no band and gives -1.
        float value;
        int band;
    } bands[] = {{999.9f, 0}, {1000, 1}, {-1000, 1}, {4999.9f, 1}, {5000, 2}, {-5000, 2}, {0, 0},
                 {std::numeric_limits<float>::infinity(), 2}, {std::nanf(""), -1}};
    for (const Band& b : bands)
        EXPECT_EQ(Market2UI::FlowBand(b.value), b.band) << b.value;

    page->SetVisible(true);
    // Seven positive flows of band 0, one equal pair and two negatives.
    for (int i = 0; i < 7; ++i)
        AddFlow(codes[static_cast<size_t>(i)], 100.0f * static_cast<float>(i + 1), 0);
    AddFlow(codes[7], 500, 500);
    AddFlow(codes[8], 0, 3000);
    AddFlow(codes[9], 0, 30000);
    AddFlow("NOSTOCK", 0, 50);
    EXPECT_TRUE(Fire(GameCenter::kMsgWarrantMoneyFlow));
    const auto& left = page->GetFlowRows(0);
    ASSERT_EQ(left.size(), 7u);
    for (size_t i = 0; i + 1 < left.size(); ++i)
        EXPECT_GT(left[i].value, left[i + 1].value);
    EXPECT_EQ(left[0].symbol, codes[6]);
    EXPECT_EQ(left[0].name, "Stock" + codes[6]);
    EXPECT_EQ(left[0].classification, "Test");
    EXPECT_EQ(left[0].valueText, "70.0" + StringPreset::GetString(35));
    EXPECT_EQ(left[0].colour, PriceColor(0.0f, 1.0f));
    const auto& right = page->GetFlowRows(1);
    ASSERT_EQ(right.size(), 2u);
    // Column 1 starts with the most negative net, -300 before -5. A code without a stock still
    // gets its row, with an empty name.
    EXPECT_EQ(right[0].symbol, codes[8]);
    EXPECT_EQ(right[1].symbol, "NOSTOCK");
    EXPECT_TRUE(right[1].name.empty());
    // The middle band, then the large one.
    Click(Named(page, "RankFlowButton2"));
    EXPECT_TRUE(Widget<Button>("RankFlowButton2")->Down);
    EXPECT_FALSE(Widget<Button>("RankFlowButton1")->Down);
    EXPECT_TRUE(page->GetFlowRows(0).empty());
    ASSERT_EQ(page->GetFlowRows(1).size(), 1u);
    EXPECT_EQ(page->GetFlowRows(1)[0].symbol, codes[9]);
}

TEST_F(Market2Test, FlowsThatOverflowSortLastAndFlowsThatAreNoNumbersAreLeftOut)
{
    page->SetVisible(true);
    // 3e38 less -3e38 is 6e38, beyond the float range of about 3.4e38. Infinity falls into band 2,
    // so it is kept, but it must not take the top place from the real 8000 of codes[1].
    AddFlow(codes[0], 3e38f, -3e38f);  // the difference overflows to infinity
    AddFlow(codes[1], 80000, 0);
    AddFlow(codes[2], std::nanf(""), 0);
    AddFlow(codes[3], -3e38f, 3e38f);
    // A second flow of minus infinity makes the sort compare two equal infinities, where a
    // difference would be no number; the order must hold up and still put -6000 first.
    AddFlow(codes[4], -3e38f, 3e38f);
    AddFlow(codes[5], 0, 60000);
    // The click rebuilds the rows from the center's list by itself; no money flow message is fired
    // in this test.
    Click(Named(page, "RankFlowButton3"));
    const auto& left = page->GetFlowRows(0);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].symbol, codes[1]);
    EXPECT_EQ(left[1].symbol, codes[0]);
    const auto& right = page->GetFlowRows(1);
    ASSERT_EQ(right.size(), 3u);
    EXPECT_FLOAT_EQ(right[0].value, -6000.0f);
}

TEST_F(Market2Test, BoardsOfNoHeightDrawNothing)
{
    for (int i = 0; i < 9; ++i)
        AddFlow(codes[static_cast<size_t>(i)], 100.0f * static_cast<float>(i + 1), 0);
    AddStrategy(true, true, codes[0], 2.0f, "20261211");
    page->SetVisible(true);
    Control* board1 = Named(page, "ItemListPanel1");
    Control* board2 = Named(page, "ItemListPanel2");
    // Shared among the flow board's five rows, a height of 3 gives a row height of 0 in whole
    // pixels, just as 0 does. Nothing is compared afterwards: the test passes when both paint
    // handlers return without dividing by that height or looping on it.
    for (int height : {0, 3}) {
        SCOPED_TRACE(height);
        board1->Height = height;  // board 2's rows take their height from board 1
        board1->handlers.onPaint(board1);
        board2->handlers.onPaint(board2);
    }
}

// A strategy row's net shares and its ratio share one colour: that of the
// net's sign, so a net sale reads green whatever its ratio.
TEST_F(Market2Test, StrategyRowsTakeTheColourOfTheirNetShares)
{
    const struct {
        bool buyColumn;
        int shares;
        float ratio;
        Color colour;
    } cases[] = {
        {true, 3661, 9.0f, kRise},
        {false, -3402, 2.0f, kFall},
        {false, -774, -3.0f, kFall},
        {true, 0, 1.0f, kWhite},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        AddStrategy(true, cases[i].buyColumn, codes[i], cases[i].ratio, "20261211", cases[i].shares);
    page->SetVisible(true);
    page->BuildStrategyBoard();
    for (size_t i = 0; i < std::size(cases); ++i) {
        bool found = false;
        // Searches both columns, because the test is about the colour and should not depend on
        // which column a row lands in.
        for (int column = 0; column < 2; ++column)
            for (const auto& row : page->GetStrategyRows(column))
                if (row.symbol == codes[i]) {
                    found = true;
                    EXPECT_EQ(row.colour, cases[i].colour) << row.sharesText;
                }
        EXPECT_TRUE(found) << codes[i];
    }
}

TEST_F(Market2Test, StrategyTabsSwapBothColumnsAndTheDateShowsItsLabel)
{
    AddStrategy(true, true, codes[0], 2.0f, "20261211");
    AddStrategy(true, true, codes[1], 5.0f, "20261211");
    AddStrategy(true, false, codes[2], -3.0f, "20261211");
    AddStrategy(true, false, codes[3], -9.0f, "20261211");
    AddStrategy(false, true, codes[4], 1.0f, "1211");
    page->SetVisible(true);
    Label* update = Widget<Label>("UpdateLabel2");
    update->Hint = " upd";
    page->BuildStrategyBoard();
    // Column 0 has the largest value first, 5 before 2, and column 1 the most negative first, -9
    // before -3. Both were appended the other way round, so the order comes from the page.
    ASSERT_EQ(page->GetStrategyRows(0).size(), 2u);
    EXPECT_EQ(page->GetStrategyRows(0)[0].symbol, codes[1]);
    EXPECT_EQ(page->GetStrategyRows(1)[0].symbol, codes[3]);
    EXPECT_EQ(page->GetStrategyRows(0)[0].sharesText, "100" + StringPreset::GetString(50));
    EXPECT_EQ(page->GetStrategyRows(0)[0].ratioText, StringPreset::GetString(70, 5.0));
    EXPECT_TRUE(update->Visible);
    EXPECT_EQ(update->Caption, "1211 upd");
    // The buttons are numbered from 1 and the tabs from 0, so RankPeButton2 is tab 1. That tab has
    // no record for column 1, which must come out empty and not keep the rows of the tab before.
    Click(Named(page, "RankPeButton2"));
    EXPECT_EQ(page->GetStrategyTab(), 1);
    ASSERT_EQ(page->GetStrategyRows(0).size(), 1u);
    EXPECT_EQ(page->GetStrategyRows(0)[0].symbol, codes[4]);
    EXPECT_TRUE(page->GetStrategyRows(1).empty());
    EXPECT_FALSE(update->Visible) << "a date under eight characters";
    // Lists that are filled already are not asked for again.
    page->SetVisible(false);
    page->SetVisible(true);
    EXPECT_EQ(page->GetStrategyTab(), 1);
    EXPECT_TRUE(Widget<Button>("RankPeButton2")->Down);
}

TEST_F(Market2Test, DialogsOpenAsChildrenOnce)
{
    page->SetVisible(true);
    Click(Named(page, "ViewButton"));
    FuturesUI* futuresList = page->GetFuturesDialog();
    ASSERT_NE(futuresList, nullptr);
    EXPECT_TRUE(futuresList->IsVisible());
    futuresList->SetVisible(false);
    Click(Named(page, "ViewButton"));
    // The dialog is made at the first click and only shown again at later ones, so hiding it must
    // not destroy it.
    EXPECT_EQ(page->GetFuturesDialog(), futuresList);
    for (const char* button : {"InfoButton", "RankInfoButton1", "RankInfoButton2"}) {
        Click(Named(page, button));
        ASSERT_NE(page->GetWarningDialog(), nullptr) << button;
        EXPECT_TRUE(page->GetWarningDialog()->IsVisible()) << button;
        // Hidden after each pass, so that its being visible in the next one is the doing of the
        // next button.
        page->GetWarningDialog()->SetVisible(false);
    }
}

} // namespace
