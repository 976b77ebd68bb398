// The futures quote list on its layout: rows from the futures table, the
// quote refresh rule, header sorting, rows that take no room until they
// have a reference price, the scroll range, and live feed messages reaching
// their rows.
#include "listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/lists/futuresui.h"
#include "source/lists/sortarrow.h"
#include "source/market/futurepreset.h"
#include "source/market/presetdb.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/subscribedfuture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>
#include <utility>

namespace {

// Takes the futures quote list from raw feed text to sorted, stacked rows, one stage at a time.
// Quote puts a body into the feed's object for a contract; Fire then sends the dialog the event on
// which the matching row reads that object again. Sort, Layout, DrawRows and Update are called by
// hand, so a test decides when the order, the offsets, the in-view marks and the countdown change.
// Tests that read rows first run BuildList or OnActivate, which make them from the contract table.
// That table outlives a single test, so SetUp fills it and TearDown empties it again.
class FuturesTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        futures = std::make_unique<BrisvaneFutureStomp>();
        // Contracts ABC .. with an underlying stock, and one index future without.
        std::string table = "id\ttype\tCode\tStockNo\tStockName\tName\n";
        // The two arrays run in parallel: codes[i] trades on stocks[i]. TXF stands in the middle
        // with an empty stock number, so a row wrongly made for it would show up between ABD and
        // ABE and not just at the end.
        const char* codes[] = {"ABC", "ABD", "TXF", "ABE", "ABF"};
        const char* stocks[] = {"1101", "1102", "", "1103", "1104"};
        for (int i = 0; i < 5; ++i)
            table += std::to_string(i + 1) + "\t4\t" + codes[i] + "\t" + stocks[i] + "\tStock" + stocks[i] +
                     "\tFut" + codes[i] + "\n";
        PresetDB& db = FuturePreset::Table();
        db.Clear();
        // The prototype and the key column have to be in place before the text is loaded. Columns
        // count from 0, so 2 is Code, and that is what lets Find take "ABC" below.
        db.RegisterPrototype(new FuturePreset);
        db.SetKeyColumn(2);
        db.LoadFromText(table, true);
        ASSERT_NE(FuturePreset::Find("ABC"), nullptr);
        dialog = new FuturesUI;
        ASSERT_TRUE(dialog->Open(false));
        dialog->SetVisible(true);
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order SetUp built things: the manager with its widgets
        // first, then the feed, then the table. The dialog pointer is not to be used after this
        // line.
        manager.reset();
        futures.reset();
        FuturePreset::Table().Clear();
        ListFixture::TearDown();
    }

    // The feed's quote of a contract as a quote message leaves it.
    void Quote(const std::string& code, const std::string& body)
    {
        const std::string topic = std::string(FutureQuote::kTopicPrefix) + code;
        auto* future = dynamic_cast<SubscribedFuture*>(futures->FindSubscription(topic));
        // The first quote of a contract makes its subscription; later ones find the same object
        // and parse into it. The raw pointer is taken before the move because the feed owns the
        // object from then on.
        if (!future) {
            auto made = std::make_unique<SubscribedFuture>();
            future = made.get();
            futures->AddSubscription(topic, std::move(made));
            future->SetKey(topic);
        }
        // The content is itself JSON carried as a string inside JSON, hence the escaping. Only the
        // feed's object changes here: a row keeps its old texts until an event makes it refresh.
        future->ParseContent("{\"content\":" + Quoted(body) + "}");
    }
    // Escapes double quotes and nothing else, so {"a":1} gets a backslash before each of its two
    // quotes. A body with a backslash or a line break in it would come out as broken JSON.
    static std::string Quoted(const std::string& text)
    {
        std::string out = "\"";
        for (char c : text)
            out += c == '"' ? std::string("\\\"") : std::string(1, c);
        return out + "\"";
    }
    // The reference is the third number of its list and the volume the third of the match list:
    // Body(100, 103, 40) gives "110.00,90.00,100.00" and a match that starts "103.00,1,40". Prices
    // are cut to two decimals. The spread and its ratio are passed as text so that a case can send
    // something that is no number. snprintf cuts off whatever passes 399 characters, which would
    // leave the JSON unclosed.
    static std::string Body(double reference, double price, int volume, const char* spread = "1.50",
                            const char* ratio = "0.50")
    {
        char body[400];
        std::snprintf(body, sizeof body,
                      "{\"bullBearRefPx\":\"%.2f,%.2f,%.2f\",\"match\":\"%.2f,1,%d,%.2f,20261211100000,%.2f,%.2f\","
                      "\"spread\":\"%s\",\"spreadRatio\":\"%s\"}",
                      reference * 1.1, reference * 0.9, reference, price, volume, price, price, price, spread, ratio);
        return body;
    }
    // Calls the dialog's handler directly, so its effects can be checked on the next line. Whether
    // the dialog reports the event as handled is not looked at.
    void Fire(int id, const std::string& text = "")
    {
        UIEvent event;
        event.id = id;
        event.text = text;
        bool handled = false;
        dialog->OnEvent(event, &handled);
    }
    // Finds a row by code because its index changes with each sort. An unknown code gives null,
    // and the callers that dereference the result at once rely on the code being in the list.
    FuturesUI::QuoteRow* Row(const std::string& code)
    {
        for (const auto& row : dialog->GetRows())
            if (row->code == code)
                return row.get();
        return nullptr;
    }
    std::vector<std::string> Order() const
    {
        std::vector<std::string> order;
        for (const auto& row : dialog->GetRows())
            order.push_back(row->code);
        return order;
    }
    // One digit for each column from the left: 0 no arrow, 1 descending, 2 ascending. "000200"
    // thus means that column 3 sorts ascending and the others show nothing.
    std::string Arrows() const
    {
        std::string captions;
        for (int i = 0; i < FuturesUI::kColumns; ++i)
            captions += std::to_string(SortArrow::Direction(dialog->GetArrow(i)->Caption));
        return captions;
    }
    // Read afresh wherever it is needed, since the name cell's height can change with the window
    // size.
    int RowHeight() const { return Named(dialog, "NameLabel")->Height; }

    // The list built from a table of `count` stock futures, every row with
    // its texts, laid out.
    void ShowManyFutures(int count)
    {
        std::string table = "id\ttype\tCode\tStockNo\tStockName\tName\n";
        for (int i = 0; i < count; ++i)
            table += std::to_string(i + 1) + "\t4\tF" + std::to_string(100 + i) + "\t" + std::to_string(2000 + i) +
                     "\tS\tN\n";
        // The prototype and key column set in SetUp still serve the new text after Clear. Each
        // contract here has a stock number, so each one gets a row.
        FuturePreset::Table().Clear();
        FuturePreset::Table().LoadFromText(table, true);
        dialog->BuildList();
        ASSERT_EQ(dialog->GetRows().size(), static_cast<size_t>(count));
        // Rows without texts take no room. No quotes are sent here, so the flag is set by hand to
        // give each row its height in Layout. The ASSERT above leaves only this helper, which is
        // why callers check HasFatalFailure afterwards.
        for (const auto& row : dialog->GetRows())
            row->hasTexts = true;
        dialog->Layout();
    }

    std::unique_ptr<BrisvaneFutureStomp> futures;
    FuturesUI* dialog = nullptr;
};

TEST_F(FuturesTest, TheLayoutHoldsEveryBoundWidget)
{
    EXPECT_EQ(dialog->GetLayoutFile(), "futuresui.xml");
    for (const char* name : {"BgPanel", "ItemListPanel", "LinePanel", "BoardPanel", "NameLabel", "PriceLabel",
                             "VolumeLabel", "DiffLabel", "DiffRateLabel", "SpreadLabel", "SpreadRateLabel",
                             "BackButton"})
        EXPECT_NE(Named(dialog, name), nullptr) << name;
    EXPECT_NE(dynamic_cast<ScrollBar*>(Named(dialog, "ScrollBar")), nullptr);
    for (int i = 0; i < FuturesUI::kColumns; ++i) {
        EXPECT_NE(dialog->GetHeader(i), nullptr) << i;
        EXPECT_NE(dialog->GetArrow(i), nullptr) << i;
    }
    // Hidden controls still matter for their geometry: the row height is taken from NameLabel
    // although it is not visible itself.
    for (const char* stamp : {"NameLabel", "PriceLabel", "LinePanel", "BoardPanel"})
        EXPECT_FALSE(Named(dialog, stamp)->Visible) << stamp;
}

TEST_F(FuturesTest, RowsComeFromContractsWithAnUnderlyingStock)
{
    dialog->BuildList();
    EXPECT_EQ(Order(), (std::vector<std::string>{"ABC", "ABD", "ABE", "ABF"})) << "TXF has no stock";
    const FuturesUI::QuoteRow* row = Row("ABD");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->displayName, "FutABD(ABD)");
    EXPECT_EQ(row->stockNo, "1102");
    EXPECT_EQ(row->topic, "/topic/futures.current.ABD");
    EXPECT_TRUE(row->subscriptionId.empty());
    EXPECT_FALSE(row->hasTexts);
    // Right after a rebuild every row lies at 0: all count as in view.
    for (const auto& r : dialog->GetRows())
        EXPECT_EQ(r->offset, 0);
}

TEST_F(FuturesTest, RefreshReadsWhatTheFeedHasAndNeedsAReference)
{
    // The result tells only whether there was a usable reference; price, volume and spread are
    // stored either way. Change is price less reference and percent is change over reference: 190
    // against 200 gives -10 and -5%. With a missing or zero reference both stay 0, so nothing is
    // divided by zero. A match list that is too short counts as price 0, which against a reference
    // of 10 reads -10 and -100% and still returns true.
    struct Case {
        const char* what;
        std::string body;
        bool refreshed;
        double price;
        int volume;
        float spread;
        float change;
        float percent;
    } cases[] = {
        {"a full quote", Body(100, 103, 40), true, 103, 40, 1.5f, 3.0f, 3.0f},
        {"a fall", Body(200, 190, 7, "-2.00", "-1.00"), true, 190, 7, -2.0f, -10.0f, -5.0f},
        {"no reference: price and volume still move",
         "{\"match\":\"55.00,1,9,55.00,20261211100000,55.00,55.00\",\"spread\":\"0.25\"}", false, 55, 9, 0.25f, 0, 0},
        {"a zero reference", Body(0, 10, 3), false, 10, 3, 1.5f, 0, 0},
        {"a spread that is no number", Body(50, 51, 2, "abc", "x"), true, 51, 2, 0, 1.0f, 2.0f},
        {"a short match row", "{\"bullBearRefPx\":\"1,1,10\",\"match\":\"11,1\"}", true, 0, 0, 0, -10.0f, -100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes Quote create a new object for each case, so that a reference from the case before
        // cannot stand in for one that is missing.
        futures->ClearSubscriptions();
        Quote("ABC", c.body);
        FutureQuote quote;
        quote.topic = "/topic/futures.current.ABC";
        EXPECT_EQ(quote.Refresh(futures.get()), c.refreshed);
        EXPECT_DOUBLE_EQ(quote.lastPrice, c.price);
        EXPECT_EQ(quote.volume, c.volume);
        EXPECT_FLOAT_EQ(quote.spread, c.spread);
        EXPECT_FLOAT_EQ(quote.change, c.change);
        EXPECT_NEAR(quote.changePercent, c.percent, 1e-4);
    }
    FutureQuote unknown;
    unknown.topic = "/topic/futures.current.ZZZ";
    EXPECT_FALSE(unknown.Refresh(futures.get()));
}

TEST_F(FuturesTest, RowTextsCarrySignsOnTheChangeOnly)
{
    // A rise gets a plus sign in the change and its percentage, but a positive spread stays bare:
    // 2.00, not +2.00. An exact zero has no sign anywhere. The volume is 40 throughout.
    struct Case {
        double reference, price;
        const char* spread;
        const char* ratio;
        const char* texts;
    } cases[] = {
        {100, 103.5, "-1.25", "-0.40", "103.50 +3.50 +3.50% 40 -1.25 -0.40%"},
        {100, 97, "2.00", "0.70", "97.00 -3.00 -3.00% 40 2.00 0.70%"},
        {100, 100, "0", "0", "100.00 0.00 0.00% 40 0.00 0.00%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts);
        Quote("ABC", Body(c.reference, c.price, 40, c.spread, c.ratio));
        // A row outside the dialog is enough, as FormatTexts finds its quote in the feed through
        // the topic alone.
        FuturesUI::QuoteRow row;
        row.topic = "/topic/futures.current.ABC";
        ASSERT_TRUE(row.FormatTexts(futures.get()));
        EXPECT_EQ(row.priceText + " " + row.changeText + " " + row.changePercentText + " " + row.volumeText + " " +
                      row.spreadText + " " + row.spreadRatioText,
                  c.texts);
    }
}

TEST_F(FuturesTest, HeaderClicksCycleDescendingAscendingAndOthersReadZero)
{
    dialog->BuildList();
    const int volumes[] = {30, 10, 50, 20};
    const char* codes[] = {"ABC", "ABD", "ABE", "ABF"};
    // Prices rise with the index (90, 95, 100, 105) while the volumes do not, so sorting on the
    // wrong key cannot produce the expected order. Fire is needed as well as Quote, because
    // sorting compares the values held in the rows.
    for (int i = 0; i < 4; ++i) {
        Quote(codes[i], Body(100, 90 + 5 * i, volumes[i]));
        Fire(kEventFuturesQuote, std::string(FutureQuote::kTopicPrefix) + codes[i]);
    }
    // The steps build on one another. A header and its arrow act as one control: a second click on
    // either turns the column to ascending. Changing column starts descending again, and so does
    // coming back, as the fifth step shows for column 3.
    struct Step {
        Control* clicked;
        const char* arrows;
        std::vector<std::string> order;
    } steps[] = {
        {dialog->GetHeader(3), "000100", {"ABE", "ABC", "ABF", "ABD"}},
        {dialog->GetArrow(3), "000200", {"ABD", "ABF", "ABC", "ABE"}},
        {dialog->GetHeader(3), "000100", {"ABE", "ABC", "ABF", "ABD"}},
        {dialog->GetHeader(0), "100000", {"ABF", "ABE", "ABD", "ABC"}},
        {dialog->GetHeader(3), "000100", {"ABE", "ABC", "ABF", "ABD"}},
        {dialog->GetArrow(1), "010000", {"ABF", "ABE", "ABD", "ABC"}},
        {dialog->GetHeader(1), "020000", {"ABC", "ABD", "ABE", "ABF"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.arrows);
        ASSERT_TRUE(s.clicked->handlers.onClick);
        s.clicked->handlers.onClick(s.clicked);
        EXPECT_EQ(Arrows(), s.arrows);
        EXPECT_EQ(Order(), s.order);
    }
    EXPECT_EQ(dialog->GetSortColumn(), 1);
    // A control that is no header: every arrow reads 0 and the order stays.
    dialog->SortByHeader(Named(dialog, "BackButton"));
    EXPECT_EQ(Arrows(), "000000");
    EXPECT_EQ(Order(), (std::vector<std::string>{"ABC", "ABD", "ABE", "ABF"}));
}

TEST_F(FuturesTest, ValuesThatAreNoNumbersSortLastBothWays)
{
    dialog->BuildList();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Two numbers sit between a NaN and an infinity. NaN compares false with everything, so a
    // plain less-than would break the ordering a standard sort depends on. The values are written
    // straight into the rows, with no quote involved.
    const float changes[] = {nan, 2.0f, inf, -1.0f};
    const char* codes[] = {"ABC", "ABD", "ABE", "ABF"};
    for (int i = 0; i < 4; ++i)
        Row(codes[i])->change = changes[i];
    dialog->SortByHeader(dialog->GetHeader(1));
    std::vector<std::string> order = Order();
    // Only the first two places are checked: 2 before -1 descending, then -1 before 2. How the NaN
    // and the infinity stand to each other at the end is left open.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 2), (std::vector<std::string>{"ABD", "ABF"}));
    dialog->SortByHeader(dialog->GetHeader(1));
    order = Order();
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 2), (std::vector<std::string>{"ABF", "ABD"}));
}

// Every quote re-sorts the list: rows whose key ties (every row before the
// first trade of the day) stay where they were, and a row whose key changed
// moves past the ones it overtook only. Many rows, so the sort is no simple
// insertion sort that keeps ties by chance.
TEST_F(FuturesTest, AQuoteReSortKeepsTiedRowsWhereTheyStood)
{
    std::string table = "id\ttype\tCode\tStockNo\tStockName\tName\n";
    for (int i = 0; i < 60; ++i)
        table += std::to_string(i + 1) + "\t4\tF" + std::to_string(100 + i) + "\t" + std::to_string(2000 + i) +
                 "\tS\tN\n";
    FuturePreset::Table().Clear();
    FuturePreset::Table().LoadFromText(table, true);
    dialog->OnActivate(true);
    ASSERT_EQ(dialog->GetSortColumn(), FuturesUI::kVolumeColumn);
    ASSERT_EQ(dialog->GetRows().size(), 60u);
    // A shuffled order to start from, all of one volume.
    std::vector<std::string> shown;
    // 37 and 60 share no factor, so i * 37 % 60 meets each number once: F100, F137, F114 and so
    // on. Each contract gets exactly one quote, all with volume 500, while the prices differ so
    // that only the sort key ties.
    for (int i = 0; i < 60; ++i) {
        const std::string code = "F" + std::to_string(100 + (i * 37) % 60);
        Quote(code, Body(100, 100 + i % 7, 500));
        Fire(kEventFuturesQuote, code);
        shown.push_back(code);
    }
    // The order the rows stand in before any re-sort moves them.
    shown = Order();
    struct Case {
        const char* what;
        int row;         // the row quoted (its place in the list)
        double price;
        int volume;
        int movesTo;     // its place after the re-sort
    } const cases[] = {
        {"a price moves, the volume stays", 30, 101.5, 500, 30},
        {"another price, the last row", 59, 97.0, 500, 59},
        {"a trade lifts a row to the top", 45, 102.0, 501, 0},
        {"the top row trades again", 0, 103.0, 502, 0},
    };
    // The cases run on from one another. The row that volume 501 lifts to the top in the third is
    // the one that trades at 502 in the fourth, so reordering the cases changes their meaning.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string code = shown[static_cast<size_t>(c.row)];
        Quote(code, Body(100, c.price, c.volume));
        Fire(kEventFuturesQuote, code);
        dialog->Sort();
        std::vector<std::string> expected = shown;
        // The place to insert at counts in the list without the moved row. Going from 45 to 0
        // shifts rows 0 to 44 down by one and leaves 46 to 59 alone; going from 59 to 59 puts the
        // row back at the end.
        expected.erase(expected.begin() + c.row);
        expected.insert(expected.begin() + c.movesTo, code);
        EXPECT_EQ(Order(), expected);
        shown = Order();
    }
}

TEST_F(FuturesTest, ActivationOpensSortedDescendingOnTheLastColumn)
{
    dialog->OnActivate(true);
    EXPECT_EQ(Arrows(), "000100");
    EXPECT_EQ(dialog->GetSortCountdown(), 0.0f);
    // Two clicks leave column 4 ascending. Activating again keeps the column but not the
    // direction, and the row count of 4 shows that the list is made anew and not added to.
    dialog->SortByHeader(dialog->GetHeader(4));
    dialog->SortByHeader(dialog->GetHeader(4));
    EXPECT_EQ(Arrows(), "000020");
    dialog->OnActivate(true);
    EXPECT_EQ(Arrows(), "000010") << "reopened descending on the column used last";
    EXPECT_EQ(dialog->GetRows().size(), 4u);
}

TEST_F(FuturesTest, RowsWithoutAReferenceTakeNoRoomAndTheBarFollows)
{
    dialog->BuildList();
    const int h = RowHeight();
    ASSERT_GT(h, 0);
    Quote("ABC", Body(100, 101, 5));
    Quote("ABD", "{\"match\":\"55.00,1,9,55.00,20261211100000,55.00,55.00\"}");  // no reference
    Quote("ABE", Body(100, 99, 5));
    for (const char* code : {"ABC", "ABD", "ABE"})
        Fire(kEventFuturesQuote, std::string(FutureQuote::kTopicPrefix) + code);
    // ABD has no reference, so it gets an offset but adds no height: ABC at 0, ABD and ABE both at
    // h, ABF at 2h.
    dialog->Layout();
    EXPECT_EQ(Row("ABC")->offset, 0);
    EXPECT_EQ(Row("ABD")->offset, h);
    EXPECT_EQ(Row("ABE")->offset, h) << "the row after one without texts moves up";
    EXPECT_EQ(Row("ABF")->offset, 2 * h);
    ScrollBar* bar = dialog->GetScrollBar();
    // A position far out of range, to show that Layout pulls it back. The rows that take room fit
    // in the panel, so the range is 0 and so is the position, while the page size stays one row.
    bar->Position = 500;
    dialog->Layout();
    EXPECT_EQ(bar->Max, 0);
    EXPECT_EQ(bar->Position, 0);
    EXPECT_EQ(bar->PageSize, h);
    EXPECT_FALSE(bar->AutoDragSize);
}

TEST_F(FuturesTest, ManyRowsGiveAScrollRangeAndTheViewedRowsAreMarked)
{
    ShowManyFutures(250);
    ASSERT_FALSE(HasFatalFailure());
    const int h = RowHeight();
    const int view = dialog->GetListPanel()->Height;
    EXPECT_EQ(dialog->GetScrollBar()->Max, 250 * h - view);
    // Puts the top of row 100 exactly at the top of the view, so row 99 is just out of it.
    dialog->GetScrollBar()->Position = 100 * h;
    dialog->DrawRows(dialog->GetListPanel());
    const auto& rows = dialog->GetRows();
    EXPECT_FALSE(rows[99]->inView);
    EXPECT_TRUE(rows[100]->inView);
    // A row showing only in part still counts as in view. With rows of 30 in a view of 100, (100 -
    // 1) / 30 = 3 makes row 103 the last one in view, and (100 + 29) / 30 = 4 makes row 104 the
    // first below it.
    EXPECT_EQ(rows[100 + (view - 1) / h]->inView, true);
    EXPECT_FALSE(rows[100 + (view + h - 1) / h]->inView);
}

// The window changing size while the list is open: at each size the rows
// are as tall as their name cell now stands, the bar's range ends with the
// last row's foot at the list's foot, and drawing at the bar's end marks the
// last row as in view.
TEST_F(FuturesTest, AtEveryWindowSizeRowsTakeTheirCellsHeightAndTheBarReachesTheLastRow)
{
    ShowManyFutures(60);
    ASSERT_FALSE(HasFatalFailure());
    const Point sizes[] = {{800, 600}, {560, 420}, {1920, 1080}, {640, 800}};
    for (const Point size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        // The resize alone has to lay the rows out again, as no Layout call follows. The height is
        // therefore read only after it.
        manager->SetScreenSize(size.x, size.y);
        const int h = RowHeight();
        ASSERT_GT(h, 0);
        const auto& rows = dialog->GetRows();
        std::vector<std::pair<int, int>> stacked, expected;
        for (size_t i = 0; i < rows.size(); ++i) {
            stacked.emplace_back(rows[i]->offset, rows[i]->height);
            expected.emplace_back(static_cast<int>(i) * h, h);
        }
        EXPECT_EQ(stacked, expected) << "each row's top and height";
        Control* list = dialog->GetListPanel();
        ScrollBar* bar = dialog->GetScrollBar();
        // In a window tall enough for all 60 rows the difference would be negative, and the range
        // is then 0.
        EXPECT_EQ(bar->Max, std::max(0, 60 * h - list->Height));
        EXPECT_EQ(bar->PageSize, h);
        bar->Position = bar->Max;
        dialog->DrawRows(list);
        EXPECT_TRUE(rows.back()->inView) << "scrolled to its end the list shows its last row";
        // Picks a row that lies wholly above the view: with rows of 30 and a range of 100, (100 -
        // 30) / 30 = 2, and row 2 ends at 90. With a range shorter than one row there is no such
        // row, and a range of 0 would give index -1.
        if (bar->Max >= h)
            EXPECT_FALSE(rows[static_cast<size_t>((bar->Max - h) / h)]->inView) << "a row above the view";
        bar->Position = 0;
    }
}

TEST_F(FuturesTest, FeedMessagesReachRowsByCodeOrByDestination)
{
    dialog->BuildList();
    Quote("ABD", Body(100, 104, 12));
    struct Case {
        const char* text;
        bool refreshed;
    } cases[] = {
        {"ABD", true},                         // the snapshot files its quotes by code
        {"/topic/futures.current.ABD", true},  // live messages carry the destination
        {"ZZZ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared before each message so that a flag left by the previous case cannot pass for a
        // refresh. The event's text only names the contract; the values come from the feed's
        // object.
        Row("ABD")->hasTexts = false;
        Fire(kEventFuturesQuote, c.text);
        EXPECT_EQ(Row("ABD")->hasTexts, c.refreshed);
        EXPECT_FLOAT_EQ(dialog->GetSortCountdown(), FuturesUI::kSortDelay) << "any message re-sorts";
    }
    EXPECT_EQ(Row("ABD")->priceText, "104.00");
    // A later live message changes the texts.
    Quote("ABD", Body(100, 98.5, 13));
    Fire(kEventFuturesQuote, "/topic/futures.current.ABD");
    EXPECT_EQ(Row("ABD")->priceText, "98.50");
    EXPECT_EQ(Row("ABD")->changeText, "-1.50");
    // The step has to cover kSortDelay in full, and the countdown then rests at exactly 0 and does
    // not go below it. A longer delay would need a longer step here.
    dialog->Update(0.02f);
    EXPECT_EQ(dialog->GetSortCountdown(), 0.0f);
}

TEST_F(FuturesTest, ResetsAndFeedErrorsLetRowsSubscribeAgain)
{
    dialog->BuildList();
    for (int id : std::initializer_list<int>{kEventDailyReset, kEventFuturesError}) {
        SCOPED_TRACE(id);
        // An empty id marks a row as not subscribed. Filling all of them first shows that each
        // event clears the whole list and not just the rows in view.
        for (const auto& row : dialog->GetRows())
            row->subscriptionId = row->topic;
        Fire(id);
        for (const auto& row : dialog->GetRows())
            EXPECT_TRUE(row->subscriptionId.empty());
    }
    // A row in view asks the feed; the id is the destination at once.
    dialog->DrawRows(dialog->GetListPanel());
    // Comes after DrawRows, which marks the rows in view. The ids were emptied by the loop above,
    // which is what lets a row ask again.
    dialog->Update(0.01f);
    EXPECT_EQ(Row("ABC")->subscriptionId, "/topic/futures.current.ABC");
}

TEST_F(FuturesTest, BackAndEscapeHideAndAHiddenDialogIgnoresEvents)
{
    // Event 1 hides the dialog just as the BackButton click does further down.
    Fire(1);
    EXPECT_FALSE(dialog->IsVisible());
    dialog->BuildList();
    // Any text that is not empty will do. A visible dialog would clear it on the daily reset, so
    // finding it unchanged shows that the hidden one left the event alone.
    Row("ABC")->subscriptionId = "x";
    Fire(kEventDailyReset);
    EXPECT_EQ(Row("ABC")->subscriptionId, "x");
    dialog->SetVisible(true);
    Click(Named(dialog, "BackButton"));
    EXPECT_FALSE(dialog->IsVisible());
}

} // namespace
