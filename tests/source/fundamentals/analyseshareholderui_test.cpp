// The shareholder-structure page: its layout, the request chains of its
// three pages and their failures, the weekly rows joined from candles,
// distribution and insiders, the week list and summaries, the threshold
// buttons, the week cursor and the holder lists.
#include "shareholderfixture.h"

#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlitem.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/panel.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/rtcontext.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Adds name-based helpers to the fixture, so a test can read, click and double-click widgets by
// their layout names. The tests follow one pattern: put records in the data centre, then either
// build directly or send a message and run frames, and lastly read the page's rows, widgets and
// recorded requests.
class ShareholderPage : public ShareholderFixture {
protected:
    // Expected texts are looked up by preset id rather than spelled out, so a changed wording in
    // the preset table does not break the tests.
    static std::string S(int id) { return StringPreset::GetString(id); }
    // Joins the text of the viewer's document items, without markup. A null viewer or one without
    // a document gives an empty string, so a test that compares two results should first make sure
    // that one of them is not empty.
    static std::string Shown(HTMLViewer* viewer)
    {
        std::string text;
        if (viewer && viewer->GetDocument())
            for (const HTMLItem* item : viewer->GetDocument()->GetItems())
                text += item->text;
        return text;
    }
    std::string Description(int i) const { return Shown(Widget<HTMLViewer>(("Description" + std::to_string(i)).c_str())); }
    // Returns a copy, which lets a test keep the cells from before a click and compare them with
    // those after it. The cells are flat, six to a row: cell i is in row i / 6, column i % 6.
    std::vector<std::string> Cells() const { return Widget<ListBox>("DistribListBox")->Items; }
    // This overload hides the base class's Click, so the base call has to be qualified.
    // Unqualified, the name would find this function alone, which does not take a control.
    void Click(const char* name) { ShareholderFixture::Click(Widget(name)); }
    // Calls the chart's handler directly. The x is relative to the named chart, not to the page,
    // and y is fixed at 5.
    void DoubleClick(const char* chart, int x)
    {
        Control* panel = Widget(chart);
        panel->handlers.onDoubleClick(panel, 0, x, 5);
    }
    // The pointer x over "RatioPanel" at the centre of visible column i.
    int ColumnCentre(int i) const
    {
        // With columns 20 wide, column 10 gives 10.5 * 20 = 210. Aiming at the middle keeps the
        // cut to a whole pixel from landing in the neighbouring column.
        return static_cast<int>((static_cast<float>(i) + 0.5f) * page->GetColumnWidth());
    }
    // Boxes on show; HideBoxes puts every box away.
    int MessageBoxes() const
    {
        int n = 0;
        // Boxes that were put away can still be among the screens, so visibility decides the count
        // and not the number of screens found.
        for (UI* box : ScreensNamed("CMessageBoxUI"))
            n += box->IsVisible() ? 1 : 0;
        return n;
    }
    void HideBoxes()
    {
        for (UI* box : ScreensNamed("CMessageBoxUI"))
            box->SetVisible(false);
    }
};

// Checks that the widgets listed here exist in the layout under these names and with these types,
// then their captions, titles and starting visibility. A widget renamed or retyped in the layout
// shows up here under its own name instead of as an obscure failure in a later test.
TEST_F(ShareholderPage, TheLayoutHoldsEveryBoundWidgetWithItsPromises)
{
    enum class Kind { Panel, Label, Button, Scroll, List, Html };
    std::vector<std::pair<std::string, Kind>> names = {
        {"BgPanel", Kind::Panel},        {"FuncPanel", Kind::Panel},       {"NumLabel", Kind::Label},
        {"DateLabel", Kind::Label},      {"XLabel", Kind::Label},          {"LNumLabel", Kind::Label},
        {"RNumLabel", Kind::Label},      {"XPanel", Kind::Panel},          {"RatioPanel", Kind::Panel},
        {"DistributionPanel", Kind::Panel}, {"InnerPanel", Kind::Panel},   {"PiecePanel", Kind::Panel},
        {"HolderPanel", Kind::Panel},    {"Top10Viewer", Kind::Html},      {"DistribListBox", Kind::List},
        {"ListPanel", Kind::Panel},      {"ListLinePanel", Kind::Panel},   {"ListTitle", Kind::List},
        {"NameViewer", Kind::Html},      {"ScrollBar", Kind::Scroll},      {"ScrollBar0", Kind::Scroll},
    };
    // Appends stem0 to stem(n-1) to the list, so add("LinePanel", 2, ...) adds LinePanel0 and
    // LinePanel1.
    auto add = [&names](const char* stem, int n, Kind kind) {
        for (int i = 0; i < n; ++i)
            names.push_back({stem + std::to_string(i), kind});
    };
    add("TitleLabel", 3, Kind::Label);
    add("LinePanel", 2, Kind::Panel);
    add("MajorButton", 6, Kind::Button);
    add("MinorButton", 6, Kind::Button);
    add("ChartBasePanel", 3, Kind::Panel);
    add("PieceBasePanel", 3, Kind::Panel);
    add("RightBasePanel", 3, Kind::Panel);
    add("HTMLViewer", 5, Kind::Html);
    add("Description", 3, Kind::Html);
    add("HintViewer", 5, Kind::Html);
    add("ItemLabel", 5, Kind::Label);
    add("PageButton", 3, Kind::Button);
    EXPECT_EQ(page->GetLayoutFile(), "analyseshareholderui.xml");
    for (const auto& name : names) {
        Control* control = Named(page, name.first.c_str());
        // Stops the test at a missing widget, since the casts below would otherwise report a wrong
        // type for something that is not there.
        ASSERT_NE(control, nullptr) << name.first;
        // Stays false unless the cast for the expected kind succeeds. A class derived from the
        // expected one passes too, as dynamic_cast accepts it.
        bool typed = false;
        switch (name.second) {
        case Kind::Panel: typed = dynamic_cast<Panel*>(control) != nullptr; break;
        case Kind::Label: typed = dynamic_cast<Label*>(control) != nullptr; break;
        case Kind::Button: typed = dynamic_cast<Button*>(control) != nullptr; break;
        case Kind::Scroll: typed = dynamic_cast<ScrollBar*>(control) != nullptr; break;
        case Kind::List: typed = dynamic_cast<ListBox*>(control) != nullptr; break;
        case Kind::Html: typed = dynamic_cast<HTMLViewer*>(control) != nullptr; break;
        }
        EXPECT_TRUE(typed) << name.first;
    }
    const char* major[] = {"100", "200", "400", "600", "800", "1000"};
    const char* minor[] = {"5", "10", "20", "30", "50", "100"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Widget<Button>(("MajorButton" + std::to_string(i)).c_str())->Caption, major[i]);
        EXPECT_EQ(Widget<Button>(("MinorButton" + std::to_string(i)).c_str())->Caption, minor[i]);
    }
    // The holder list's titles: headers for page 1, items for page 2, each
    // split into two lines at a backslash-n.
    auto* title = Widget<ListBox>("ListTitle");
    EXPECT_EQ(title->Headers.size(), 5u);
    EXPECT_EQ(title->Items.size(), 5u);
    // The C++ literal is two characters, a backslash and an n. The check fails if loading the
    // layout has already turned them into a real line break.
    EXPECT_NE(title->Headers[1].find("\\n"), std::string::npos);
    EXPECT_EQ(Widget<ListBox>("DistribListBox")->GetColumnCount(), 6);
    // These belong to the cursor, its hints and the holder list, so they must start hidden and
    // wait until the page has something to put in them.
    for (const char* stamp : {"NumLabel", "DateLabel", "XLabel", "LNumLabel", "RNumLabel", "XPanel", "ListLinePanel",
                              "NameViewer", "HintViewer0", "HintViewer4", "ItemLabel0", "ItemLabel4"})
        EXPECT_FALSE(Widget(stamp)->Visible) << stamp;
    EXPECT_TRUE(Widget<Button>("PageButton0")->Down);
    EXPECT_EQ(page->GetHost(), frame);
    // An instance created from the page must be of the page's own type and carry over its host.
    // The copy is released at the end of the test.
    auto copy = page->CreateInstance();
    EXPECT_EQ(dynamic_cast<AnalyseShareholderUI*>(copy.get())->GetHost(), frame);
}

// Walks the chain of page 0 one reply at a time: weekly candles, then insiders, then distribution.
// Before a reply is sent, the lists that should count as missing are cleared, because the chain
// asks for the first list it does not hold.
TEST_F(ShareholderPage, PageZeroAsksForCandlesInsidersAndDistributionInTurn)
{
    page->SetVisible(true);
    // The chain moves with the frames, so a few must pass before the request shows up. Just one
    // request is expected, as the next step waits for the reply.
    Frames(3);
    EXPECT_EQ(requests.calls, std::vector<std::string>{"candles 2330"});
    // Candles arrive: the insiders are asked for next.
    Fill(Weeks(5));
    // Fill provides every list, so the insiders and the distribution are emptied again. That
    // leaves the candles held and makes the insiders the next thing to ask for.
    center->SupervisorList().Clear();
    center->HoldingDistributionList().Clear();
    requests.calls.clear();
    Send(GameCenter::kMsgCandles, 0, GameCenter::kCandleWeek);
    EXPECT_TRUE(lastHandled);
    Frames(3);
    EXPECT_EQ(requests.calls, std::vector<std::string>{"supervisors 2330"});
    // Another period's candles change nothing.
    requests.calls.clear();
    // The message is taken, but day candles are not what the weekly rows are built from, so no
    // step of the chain may follow from them.
    Send(GameCenter::kMsgCandles, 0, GameCenter::kCandleDay);
    EXPECT_TRUE(lastHandled);
    Frames(3);
    EXPECT_TRUE(requests.calls.empty());
    // Insiders arrive: the distribution is asked for.
    Fill(Weeks(5));
    // With candles and insiders held, the distribution is the one list left to request.
    center->HoldingDistributionList().Clear();
    Send(GameCenter::kMsgSupervisorData, 0);
    Frames(3);
    EXPECT_EQ(requests.calls, std::vector<std::string>{"distribution 2330"});
    EXPECT_TRUE(page->GetWeekRows().empty());
    // The distribution arrives: the rows are built at once.
    Fill(Weeks(5));
    Send(GameCenter::kMsgHoldingDistribution, 0);
    // No frames run between the reply and this check: the message handler itself has to build the
    // rows.
    EXPECT_EQ(page->GetWeekRows().size(), 5u);
}

// Lists already in the data centre are used as they are. The one exception tested is a set of
// candles belonging to another symbol, which has to be requested again.
TEST_F(ShareholderPage, HeldListsAreUsedWithoutAsking)
{
    struct Case {
        const char* name;
        bool candlesOfThisStock;
        std::vector<std::string> calls;
        size_t rows;
    };
    const std::vector<Case> cases = {
        {"every list held", true, {}, 6},
        {"candles of another stock are not held", false, {"candles 2330"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(Weeks(6));
        // Changes just the symbol the weekly candles are filed under. The candles themselves stay,
        // which is why six rows are still expected in this case.
        if (!c.candlesOfThisStock)
            center->SetCandleSymbol(GameCenter::kCandleWeek, kEtf);
        requests.calls.clear();
        // The second case starts with the page already visible from the first, so it is hidden
        // beforehand to make the showing a real change that restarts the chain.
        page->SetVisible(false);
        page->SetVisible(true);
        // Showing rebuilds from what is held (the threshold buttons), then
        // the chain runs a step a frame.
        Frames(6);
        EXPECT_EQ(requests.calls, c.calls);
        EXPECT_EQ(page->GetWeekRows().size(), c.rows);
        EXPECT_EQ(page->GetVisibleWeeks(), 6);
    }
}

// Follows the chains of the two holder pages. Page 1 needs two sets that fill different fields of
// the same records, so the list being non-empty does not tell that both have arrived; the A change
// of the first record does.
TEST_F(ShareholderPage, PagesOneAndTwoRunTheirOwnChains)
{
    page->SetVisible(true);
    Frames(2);
    // Page 1: set B, then set A while the first record has no A change.
    center->ShareHolderList().Clear();
    requests.calls.clear();
    Click("PageButton1");
    EXPECT_EQ(page->GetPage(), 1);
    Frames(2);
    EXPECT_EQ(requests.calls, std::vector<std::string>{"holdersB 2330"});
    // This record stands for a reply with set B: it has a key, a month and a name but no textA4,
    // so the page must still go on to ask for set A.
    auto* holder = Append(center->ShareHolderList());
    holder->key = "1";
    holder->text0 = "2026/11";
    holder->text1 = "First holder";
    // The last argument tells which set has arrived: 1 here for set B, 2 further down for set A.
    Send(GameCenter::kMsgShareHolders, 0, 1);
    Frames(2);
    EXPECT_EQ(requests.calls, (std::vector<std::string>{"holdersB 2330", "holdersA 2330"}));
    // Filling the first record's A change is what makes set A count as held. The list has not been
    // changed since Append, so the pointer still refers to that record.
    holder->textA4 = "12";
    Send(GameCenter::kMsgShareHolders, 0, 2);
    EXPECT_EQ(page->GetListItems().size(), 1u);
    // Both sets held: the list is built without a request.
    requests.calls.clear();
    // Clicking the page that is already chosen runs its chain again, this time with nothing left
    // to ask for.
    Click("PageButton1");
    Frames(3);
    EXPECT_TRUE(requests.calls.empty());
    EXPECT_EQ(page->GetListItems().size(), 1u);
    // Page 2: the details.
    Click("PageButton2");
    Frames(2);
    EXPECT_EQ(requests.calls, std::vector<std::string>{"details 2330"});
    // The charts give way to the holder list on this page: the ratio chart and the threshold panel
    // go, and the piece and list panels take their place.
    EXPECT_FALSE(Widget("RatioPanel")->Visible);
    EXPECT_TRUE(Widget("PiecePanel")->Visible);
    EXPECT_TRUE(Widget("ListPanel")->Visible);
    EXPECT_FALSE(Widget("FuncPanel")->Visible);
}

TEST_F(ShareholderPage, TheWeekListAndTheHolderListNeverShowTogether)
{
    // Both stand on the right: the week list on the distribution page, the
    // holder list on the top holders' and the insiders' pages.
    page->SetVisible(true);
    Frames(2);
    // This order, starting from page 0, covers the moves 0 to 1, 1 to 2, 2 to 0 and 0 to 2, so a
    // list left showing after either direction of a change is noticed.
    for (int shown : {1, 2, 0, 2, 0}) {
        SCOPED_TRACE("page " + std::to_string(shown));
        Click(("PageButton" + std::to_string(shown)).c_str());
        Frames(1);
        ASSERT_EQ(page->GetPage(), shown);
        EXPECT_EQ(Widget("DistribListBox")->Visible, shown == 0);
        EXPECT_EQ(Widget("ListPanel")->Visible, shown != 0);
        EXPECT_EQ(Widget("ListTitle")->Visible, shown != 0);
        // The column titles fit their list: wider, it would scroll them
        // sideways past the columns of the rows below.
        auto* title = Widget<ListBox>("ListTitle");
        int columns = 0;
        for (int width : title->ColumnWidths())
            columns += width;
        EXPECT_LE(columns, title->Width);
    }
}

// The holder pages are closed to an ETF: their buttons are hidden, a click does not leave page 0
// and no holder list is requested.
TEST_F(ShareholderPage, AnEtfStaysOnTheDistributionPage)
{
    frame->SelectStock(kEtf);
    // Hiding and showing again makes the page take up the newly selected stock before the buttons
    // are looked at.
    page->SetVisible(false);
    page->SetVisible(true);
    Click("PageButton1");
    EXPECT_EQ(page->GetPage(), 0);
    EXPECT_TRUE(Widget("PageButton0")->Visible);
    EXPECT_FALSE(Widget("PageButton1")->Visible);
    EXPECT_FALSE(Widget("PageButton2")->Visible);
    EXPECT_TRUE(Widget("RatioPanel")->Visible);
    Frames(3);
    // The substring matches both "holdersA 2330" style and "holdersB 2330" style calls, so one
    // search covers the two sets.
    for (const std::string& call : requests.calls)
        EXPECT_EQ(call.find("holders"), std::string::npos) << call;
}

// In these cases a 401 leads to a request for a new token without a box, another error code to one
// message box without a request, and a hidden page leaves the message unhandled and does neither.
TEST_F(ShareholderPage, FailedRepliesAskForATokenOrShowTheirText)
{
    struct Case {
        const char* name;
        int id;
        int value;
        bool visible;
        std::vector<std::string> calls;
        int boxes;
    };
    const std::vector<Case> cases = {
        {"candles refused", GameCenter::kMsgCandles, 401, true, {"token"}, 0},
        {"insiders refused", GameCenter::kMsgSupervisorData, 401, true, {"token"}, 0},
        {"details refused", GameCenter::kMsgSupervisorDetails, 401, true, {"token"}, 0},
        {"distribution failed", GameCenter::kMsgHoldingDistribution, 500, true, {}, 1},
        {"holders failed", GameCenter::kMsgShareHolders, 404, true, {}, 1},
        {"hidden: nothing", GameCenter::kMsgCandles, 401, false, {}, 0},
        {"hidden: no box", GameCenter::kMsgShareHolders, 404, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->SetVisible(c.visible);
        // A box left on show by an earlier case would already be in the count taken next. If that
        // box were used again, the difference would be 0 instead of 1.
        HideBoxes();
        const int before = MessageBoxes();
        requests.calls.clear();
        Send(c.id, c.value);
        EXPECT_EQ(requests.calls, c.calls);
        EXPECT_EQ(MessageBoxes() - before, c.boxes);
        // A hidden page must report the message as not handled; a visible one takes it even though
        // the reply failed.
        EXPECT_EQ(lastHandled, c.visible);
    }
    // The new token restarts page 0's chain from the candles.
    page->SetVisible(true);
    Frames(3);
    requests.calls.clear();
    Send(GameCenter::kMsgToken, 0);
    Frames(3);
    EXPECT_EQ(requests.calls, std::vector<std::string>{"candles 2330"});
}

// The join is driven by the candles: a row carries its candle's key, and a candle that falls into
// no distribution week gives no row.
TEST_F(ShareholderPage, WeeksJoinCandlesWithTheDistributionOfTheirWeek)
{
    // weeks is the number of distribution weeks starting at Friday(0), candles the keys of the
    // weekly candles, and rows the candle keys expected to survive the join.
    struct Case {
        const char* name;
        int weeks;
        std::vector<std::string> candles;
        std::vector<std::string> rows;
    };
    // Friday(0) is 2025-11-07, and a second argument shifts by days. Friday(1, -4) is therefore
    // Monday 2025-11-10: after the key of week 0 and not past 2025-11-14, so it joins week 1 and
    // keeps its own key. Friday(0, -4), 2025-11-03, lies before the oldest key and is dropped
    // although it is in the same calendar week.
    const std::vector<Case> cases = {
        {"one candle a week", 3, {Friday(0), Friday(1), Friday(2)}, {Friday(0), Friday(1), Friday(2)}},
        {"candles older than the oldest week are skipped", 2, {Friday(-2), Friday(-1), Friday(0), Friday(1)},
         {Friday(0), Friday(1)}},
        {"a Monday candle joins its week's Friday", 2, {Friday(0), Friday(1, -4)}, {Friday(0), Friday(1, -4)}},
        {"a candle before the oldest week's key is skipped, even in that week", 2, {Friday(0, -4), Friday(1)},
         {Friday(1)}},
        {"a candle past the newest week has no row", 2, {Friday(0), Friday(1), Friday(2)}, {Friday(0), Friday(1)}},
        {"keys that are not dates are skipped", 2, {"2025", "", Friday(0), "2025111x", Friday(1)},
         {Friday(0), Friday(1)}},
        {"no candles", 2, {"x"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(Weeks(c.weeks), c.candles);
        page->BuildWeekRows();
        EXPECT_EQ(Keys(), c.rows);
        // The list holds the rows but the oldest, newest first.
        const auto cells = Cells();
        // Three rows give 6 * 2 = 12 cells, as the oldest row is not listed. The empty case is
        // handled apart because the sizes are unsigned and 0 - 1 would wrap to a huge number.
        ASSERT_EQ(cells.size(), c.rows.empty() ? 0u : 6 * (c.rows.size() - 1));
        // The list runs backwards through the rows: with three rows, list row 0 is week row 2 and
        // list row 1 is week row 1. Writing the bound as r + 1 < size avoids the same wrap when
        // there are no rows.
        for (size_t r = 0; r + 1 < c.rows.size(); ++r)
            EXPECT_EQ(cells[6 * r], page->GetWeekRows()[c.rows.size() - 1 - r].ShortDate);
        EXPECT_EQ(page->GetVisibleWeeks(), static_cast<int>(c.rows.size()));
    }
    // An empty distribution changes nothing.
    Fill(Weeks(3));
    page->BuildWeekRows();
    // A build without distribution returns with the former rows intact, so the page does not go
    // blank while the data is being replaced.
    center->HoldingDistributionList().Clear();
    page->BuildWeekRows();
    EXPECT_EQ(page->GetWeekRows().size(), 3u);
}

// A row has a label when its month differs from the one before: the month's number, or the year
// when a new year begins. The other rows have an empty label.
TEST_F(ShareholderPage, WeekLabelsMarkMonthsAndNewYears)
{
    // Weeks from 2025-11-07: November, December, then January of 2026.
    std::vector<Week> weeks = Weeks(12);
    Fill(weeks);
    page->BuildWeekRows();
    // Twelve empty labels to start from, with just the three month changes filled in. Index 4 is
    // 28 days after 2025-11-07 and index 8 is 56 days after it.
    std::vector<std::string> expected(12);
    expected[0] = "11";    // the first row: its month
    expected[4] = "12";    // 2025-12-05
    expected[8] = "2026";  // 2026-01-02: a new year
    EXPECT_EQ(Labels(), expected);
    // December's first candle without a distribution week: no label for
    // December at all.
    weeks.erase(weeks.begin() + 4);
    std::vector<std::string> keys;
    // The keys are listed in full, so the candles still cover twelve weeks while the distribution
    // covers eleven.
    for (int w = 0; w < 12; ++w)
        keys.push_back(Friday(w));
    Fill(weeks, keys);
    page->BuildWeekRows();
    const std::vector<std::string> labels = Labels();
    ASSERT_EQ(labels.size(), 11u);
    EXPECT_EQ(labels[0], "11");
    EXPECT_EQ(labels[4], "");
    EXPECT_EQ(labels[7], "2026");
}

// There are fifteen levels. For threshold t the major figures run from kMajorLevels[t] up to level
// 14, and the minor figures from kMinorLevels[t] down to level 0. The test adds up the source
// levels itself and compares the sums with the row.
TEST_F(ShareholderPage, RowsSumTheLevelsOfEachThreshold)
{
    std::vector<Week> weeks = Weeks(2);
    Fill(weeks);
    page->BuildWeekRows();
    const auto& rows = page->GetWeekRows();
    ASSERT_EQ(rows.size(), 2u);
    for (int t = 0; t < 6; ++t) {
        SCOPED_TRACE(t);
        float percent = 0, holders = 0, shares = 0, minorShares = 0;
        for (int k = AnalyseShareholderUI::kMajorLevels[t]; k < 15; ++k) {
            percent += weeks[1].percent[k];
            holders += weeks[1].holdersAt[k];
            shares += weeks[1].shares[k];
        }
        for (int k = AnalyseShareholderUI::kMinorLevels[t]; k >= 0; --k)
            minorShares += weeks[1].shares[k];
        // The percentage stays a float, while holders and shares are cut to whole 32-bit numbers.
        // The expected sums go through the same cast.
        EXPECT_FLOAT_EQ(rows[1].MajorPercent[t], percent);
        EXPECT_EQ(rows[1].MajorHolders[t], static_cast<int32_t>(holders));
        EXPECT_EQ(rows[1].MajorShares[t], static_cast<int32_t>(shares));
        EXPECT_EQ(rows[1].MinorShares[t], static_cast<int32_t>(minorShares));
        // Each level grew by one share a week.
        EXPECT_EQ(rows[1].MajorChange[t], 15 - AnalyseShareholderUI::kMajorLevels[t]);
        EXPECT_EQ(rows[0].MajorChange[t], 0);
    }
    EXPECT_FLOAT_EQ(rows[0].SharesPerHolder, 500.0f);
}

// The insider score lies between 0 and 100 and lowers the major shares of the row. Without an
// insiders' record the score is 0 and the shares stay as they are.
TEST_F(ShareholderPage, InsiderScoreAndAdjustedShares)
{
    struct Case {
        const char* name;
        int32_t total;
        float close;
        bool insiders;
        float score;
    };
    // The first case scores 10 + 75 - 6 = 79 and so shows the sum itself. The next two push it
    // past either end to show that it is held at 100 and at 0.
    const std::vector<Case> cases = {
        {"in range", 1000000, 100.0f, true, 10.0f + 75.0f - 6.0f},
        {"held to 100", 100000000, 10.0f, true, 100.0f},
        {"held to 0", 0, 5000.0f, true, 0.0f},
        {"no insiders' record", 1000000, 100.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Week> weeks = Weeks(1);
        weeks[0].insiderTotal = c.total;
        weeks[0].close = c.close;
        weeks[0].insiders = c.insiders;
        Fill(weeks);
        page->BuildWeekRows();
        ASSERT_EQ(page->GetWeekRows().size(), 1u);
        const auto& row = page->GetWeekRows()[0];
        EXPECT_FLOAT_EQ(row.InsiderScore, c.score);
        const int M = page->GetMajorIndex();
        // The score is a percentage of 6000 shares taken off the major shares: a score of 79 takes
        // off 4740, a score of 100 the full 6000, and a score of 0 nothing.
        const float adjusted = static_cast<float>(row.MajorShares[M]) - 6000.0f * c.score / 100.0f;
        EXPECT_EQ(row.AdjustedShares[M], static_cast<int32_t>(adjusted));
        // The adjusted percentage divides by the insiders' total. With a total of 0, or without a
        // record, there is nothing to divide by and the expected figure is 0.
        if (c.insiders && c.total > 0) {
            EXPECT_FLOAT_EQ(row.AdjustedPercent[M], static_cast<float>(row.AdjustedShares[M]) / c.total * 100.0f);
        } else {
            EXPECT_EQ(row.AdjustedPercent[M], 0.0f);
        }
    }
}

// Converting a float outside the range of int32_t is undefined in C++, and so is signed overflow
// in a subtraction. The figures must therefore be held to the limits of the type before they are
// stored.
TEST_F(ShareholderPage, FiguresBeyondThirtyTwoBitsAndEmptyWeeksStayDefined)
{
    std::vector<Week> weeks = Weeks(2);
    weeks[0].holders = 0;
    for (int k = 0; k < 15; ++k) {
        // 3.0e9 is beyond the 32-bit limit of 2147483647, so even a single level is too large, in
        // either direction.
        weeks[0].shares[k] = -3.0e9f;
        weeks[1].shares[k] = 3.0e9f;
    }
    // The three insider holdings add up to 6000000000, which needs a 64-bit sum. Added in 32 bits
    // they would overflow.
    weeks[1].insiderShares[0] = weeks[1].insiderShares[1] = weeks[1].insiderShares[2] = 2000000000;
    Fill(weeks);
    page->BuildWeekRows();
    const auto& rows = page->GetWeekRows();
    ASSERT_EQ(rows.size(), 2u);
    // No holders: no shares per holder rather than an infinite figure.
    EXPECT_EQ(rows[0].SharesPerHolder, 0.0f);
    EXPECT_EQ(rows[1].MajorShares[0], INT32_MAX);
    EXPECT_EQ(rows[0].MajorShares[0], INT32_MIN);
    // From INT32_MIN to INT32_MAX is a step of 4294967295, about twice what the type can hold, so
    // the change is held to INT32_MAX too.
    EXPECT_EQ(rows[1].MajorChange[0], INT32_MAX);
    EXPECT_EQ(rows[1].InsiderTotal(), 6000000000LL);
    // The axis is worked out from a change that already stands at the limit. An overflow there
    // would typically show as a negative maximum.
    page->ComputeAxes();
    EXPECT_GT(page->GetAxes().MajorChangeMax, 0);
}

// A threshold button rebuilds the figures that depend on it and leaves the others alone. Columns 1
// to 4 and summary 0 follow the major threshold, column 5 and summary 2 the minor one.
TEST_F(ShareholderPage, ThresholdButtonsChangeTheirOwnCellsAndSummaries)
{
    // A small total, so that the weekly changes show in the adjusted shares.
    std::vector<Week> weeks = Weeks(4);
    for (Week& week : weeks)
        week.insiderTotal = 10000;
    Fill(weeks);
    page->SetVisible(true);
    Frames(2);
    const auto cells = Cells();
    const std::string d0 = Description(0), d1 = Description(1), d2 = Description(2);
    // Two empty summaries would compare as equal, so the text must be there before the comparisons
    // below mean anything.
    ASSERT_FALSE(d0.empty());
    Click("MajorButton4");
    EXPECT_EQ(page->GetMajorIndex(), 4);
    // The threshold buttons behave as one group: the chosen one is down and another of the group
    // is up.
    EXPECT_TRUE(Widget<Button>("MajorButton4")->Down);
    EXPECT_FALSE(Widget<Button>("MajorButton1")->Down);
    const auto major = Cells();
    ASSERT_EQ(major.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const size_t c = i % 6;
        // Column 0 holds the date and column 5 the minor figure, so neither may move with the
        // major threshold.
        if (c >= 1 && c <= 4)
            EXPECT_NE(major[i], cells[i]) << i;
        else
            EXPECT_EQ(major[i], cells[i]) << i;
    }
    EXPECT_NE(Description(0), d0);
    EXPECT_EQ(Description(1), d1);
    EXPECT_EQ(Description(2), d2);
    Click("MinorButton0");
    const auto minor = Cells();
    for (size_t i = 0; i < cells.size(); ++i)
        if (i % 6 == 5)
            EXPECT_NE(minor[i], major[i]) << i;
        else
            EXPECT_EQ(minor[i], major[i]) << i;
    EXPECT_NE(Description(2), d2);
}

TEST_F(ShareholderPage, SummariesShowChangesByTheirSign)
{
    struct Case {
        const char* name;
        int weeks;
        const char* colour;
    };
    // Shares grow every week: a rise; one week alone: zeros in white.
    const std::vector<Case> cases = {{"two weeks", 3, "#ff3e27"}, {"one week", 1, "#ffffff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(Weeks(c.weeks));
        page->BuildWeekRows();
        auto* viewer = Widget<HTMLViewer>("Description0");
        // The colour sits in the tags, which Shown leaves out, so the raw lines of the viewer's
        // document are joined instead.
        std::string markup;
        for (int i = 0; i < viewer->Document.Count(); ++i)
            markup += viewer->Document[i];
        // rfind with position 0 can match just at the start, so this tests that the markup begins
        // with the bold tag.
        EXPECT_EQ(markup.rfind("<b>", 0), 0u);
        if (c.weeks == 1) {
            EXPECT_EQ(markup.find("#ff3e27"), std::string::npos);
            // The expected piece is built from the inside out: preset 9 formats the zero, 115 puts
            // it in the white colour, and 1701 makes the line. The 200 is the threshold in force,
            // the caption of MajorButton1.
            EXPECT_NE(markup.find(StringPreset::GetString(1701, 200, 0.0, StringPreset::GetString(115, "#ffffff",
                                                                                          StringPreset::GetString(9, 0.0)))),
                      std::string::npos)
                << markup;
        } else {
            EXPECT_NE(markup.find("\"#ff3e27\""), std::string::npos) << markup;
        }
    }
}

// The summaries' holder counts move by the newest week less the week before,
// red with a rise and green with a fall, in the major and the minor summary
// alike: each summary's count is read after a build of two weeks and of three.
TEST_F(ShareholderPage, HolderCountChangesAreTheNewestWeekLessTheOneBefore)
{
    // Inside this test the name means the parsed count, change and colour, and hides the fixture's
    // Shown function.
    struct Shown {
        long count = 0;
        long change = 0;
        std::string colour;
    };
    // The summary ends with the count and its change: "N <font color="#rrggbb">▲D</font></b>".
    auto lastCount = [this](int d) {
        auto* viewer = Widget<HTMLViewer>(("Description" + std::to_string(d)).c_str());
        std::string markup;
        for (int i = 0; i < viewer->Document.Count(); ++i)
            markup += viewer->Document[i];
        Shown shown;
        // The last font tag belongs to the last change in the summary. Searching from the end
        // passes over the coloured figures before it.
        const size_t font = markup.rfind("<font color=\"");
        if (font == std::string::npos || font == 0)
            return shown;
        // The opening text up to the quote is 13 characters long, and the colour after it has 7, a
        // hash and six digits.
        shown.colour = markup.substr(font + 13, 7);
        // Starts on the blank in front of the tag and walks back over the digits. For "1234 <font"
        // it stops at the 1, and strtol then reads 1234 and ends at the blank.
        size_t digits = font - 1;
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(markup[digits - 1])))
            --digits;
        shown.count = std::strtol(markup.c_str() + digits, nullptr, 10);
        const size_t text = markup.find('>', font) + 1;
        // Skips the arrow, which is more than one byte, up to the first digit or minus sign. The
        // minus has to be included, or a fall would be read as a rise.
        const size_t number = markup.find_first_of("-0123456789", text);
        shown.change = std::strtol(markup.c_str() + number, nullptr, 10);
        return shown;
    };
    for (float step : {1.0f, -1.0f}) {
        SCOPED_TRACE(step);
        std::vector<Week> weeks = Weeks(3);
        for (size_t w = 0; w < weeks.size(); ++w)
            for (int k = 0; k < 15; ++k)
                weeks[w].holdersAt[k] = 10.0f + step * static_cast<float>(w);
        for (int d : {0, 2}) {
            SCOPED_TRACE(d);
            // Building with the first two weeks makes week 1 the newest, and building with three
            // makes it the week before. The two counts read are thus the very figures whose
            // difference the second summary must show: over n levels, 11n, then 12n with a change
            // of n.
            Fill(std::vector<Week>(weeks.begin(), weeks.begin() + 2));
            page->BuildWeekRows();
            const Shown before = lastCount(d);
            Fill(weeks);
            page->BuildWeekRows();
            const Shown now = lastCount(d);
            // If the parsing had found nothing, both counts would be 0 and the next check would
            // pass by accident. This one rules that out.
            EXPECT_NE(now.count, before.count);
            EXPECT_EQ(now.change, now.count - before.count);
            EXPECT_EQ(now.colour, now.change > 0 ? "#ff3e27" : "#31a931");
        }
    }
}

// The price axis is scaled to the weeks in view: wherever the scroll bar
// stands, its middle is the middle of those weeks' range and every one of
// them lies within it.
TEST_F(ShareholderPage, ThePriceAxisFollowsTheWeeksScrolledIntoView)
{
    // Sixty weeks with 45 in view leave scroll positions 0 to 15, so the weeks in view are really
    // a part of the whole.
    Fill(Weeks(60));
    page->SetVisible(true);
    Frames(2);
    const int visible = page->GetVisibleWeeks();
    ASSERT_EQ(visible, 45);
    auto* bar = Widget<ScrollBar>("ScrollBar");
    const std::vector<AnalyseShareholderUI::HoldingWeekRow>& rows = page->GetWeekRows();
    // Takes both ends and a position between them, and returns to 15 at the end to show that the
    // scale does not depend on where the bar stood before.
    for (int position : {15, 0, 7, 15}) {
        SCOPED_TRACE(position);
        bar->Position = position;
        // The handler is called by hand after the position is set, since the axis is expected to
        // be worked out again there.
        bar->handlers.onChange(bar);
        // The starting values lie outside the prices used, so the first row in view replaces both.
        // At position 15 the loop ends at row 59, the last one.
        float hi = 0.0f, lo = 1e9f;
        for (int i = position; i < position + visible; ++i) {
            hi = std::max(hi, rows[static_cast<size_t>(i)].High);
            lo = std::min(lo, rows[static_cast<size_t>(i)].Low);
        }
        const AnalyseShareholderUI::Axes& axes = page->GetAxes();
        // Comparing the middle leaves the margin above and below free: the axis may be wider than
        // the prices but has to be centred on them.
        EXPECT_FLOAT_EQ((axes.PriceTop + axes.PriceBottom) / 2.0f, (hi + lo) / 2.0f);
        EXPECT_GE(axes.PriceTop, hi);
        EXPECT_LE(axes.PriceBottom, lo);
    }
}

// The cursor index counts visible columns, not rows: the row is the scroll position plus the
// index. Double clicks switch the cursor on and off, and keys and pointer moves shift it within
// columns 0 to 44.
TEST_F(ShareholderPage, TheCursorFollowsClicksAndKeysWithinTheVisibleWeeks)
{
    Fill(Weeks(60));
    page->SetVisible(true);
    Frames(2);
    ASSERT_EQ(page->GetVisibleWeeks(), 45);
    // The page opens on the newest weeks, with the bar at its end: 60 - 45 = 15. Visible column 10
    // is therefore row 25.
    EXPECT_EQ(Widget<ScrollBar>("ScrollBar")->Position, 15);
    DoubleClick("RatioPanel", ColumnCentre(10));
    EXPECT_TRUE(page->IsCursorOn());
    EXPECT_EQ(page->GetCursorIndex(), 10);
    EXPECT_EQ(Widget<Label>("XLabel")->Caption, page->GetWeekRows()[25].ShortDate);
    // The hints are filled on the next frame.
    EXPECT_EQ(page->GetPendingHintRow(), 25);
    Frames(1);
    EXPECT_EQ(page->GetPendingHintRow(), -1);
    EXPECT_FALSE(Shown(Widget<HTMLViewer>("HintViewer0")).empty());
    struct Step {
        int key;
        int index;
    };
    // 39 moves the cursor one column on and 37 one back. The other two keys leave it where it is,
    // yet they too are taken while the cursor shows.
    const std::vector<Step> steps = {{39, 11}, {37, 10}, {65, 10}, {13, 10}};
    for (const Step& s : steps) {
        Send(RTContext::kEventKeyDown, s.key);
        EXPECT_TRUE(lastHandled) << s.key;
        EXPECT_EQ(page->GetCursorIndex(), s.index) << s.key;
    }
    // Sixty presses are more than the 45 columns, so the cursor has to stop at the last one, and
    // in the next loop at the first.
    for (int i = 0; i < 60; ++i)
        Send(RTContext::kEventKeyDown, 39);
    EXPECT_EQ(page->GetCursorIndex(), 44);
    for (int i = 0; i < 60; ++i)
        Send(RTContext::kEventKeyDown, 37);
    EXPECT_EQ(page->GetCursorIndex(), 0);
    // Moves over any chart follow the pointer while the cursor shows.
    Control* inner = Widget("InnerPanel");
    // The pointer's x is relative to the panel it moves over, while the columns are measured from
    // RatioPanel. The difference of the two left edges is taken off: a panel starting 10 to the
    // right needs an x that is 10 smaller.
    inner->handlers.onMouseMove(inner, ColumnCentre(30) - (inner->Left - Widget("RatioPanel")->Left), 3);
    EXPECT_EQ(page->GetCursorIndex(), 30);
    // Left of the first column: the first; right of the last: the last.
    inner->handlers.onMouseMove(inner, -500, 3);
    EXPECT_EQ(page->GetCursorIndex(), 0);
    inner->handlers.onMouseMove(inner, 100000, 3);
    EXPECT_EQ(page->GetCursorIndex(), 44);
    // A second double click hides it; keys are no longer taken.
    DoubleClick("PiecePanel", 5);
    EXPECT_FALSE(page->IsCursorOn());
    Send(RTContext::kEventKeyDown, 39);
    // With the cursor off, the key must be reported as not handled, so that it stays free for
    // other use.
    EXPECT_FALSE(lastHandled);
    // Another stock while the cursor shows: a fresh start, cursor off.
    DoubleClick("RatioPanel", ColumnCentre(3));
    ASSERT_TRUE(page->IsCursorOn());
    // Without a distribution nothing can be rebuilt from held data, so what is empty afterwards
    // was emptied by the change of stock.
    center->HoldingDistributionList().Clear();
    Send(kEventStockSelected, 0);
    EXPECT_FALSE(page->IsCursorOn());
    EXPECT_EQ(page->GetPendingHintRow(), -1);
    EXPECT_TRUE(page->GetWeekRows().empty());
    EXPECT_TRUE(Cells().empty());
    // Lets the restarted chain run with no rows and no cursor, a state in which the frame work
    // must not touch a row.
    Frames(2);
}

// The cursor's hints give the week's change of the major and the minor
// holders' shares red with a rise, green with a fall and white without one.
TEST_F(ShareholderPage, TheCursorHintsChangesTakeTheColourOfTheirSign)
{
    struct Case {
        const char* what;
        int step;  // shares added to every level each week
        const char* colour;
    } const cases[] = {{"rise", 10, "#ff3e27"}, {"fall", -10, "#31a931"}, {"no change", 0, "#ffffff"}};
    // A hint line ends with its change: <font color="#rrggbb">... D</font></b>.
    struct Change {
        std::string colour;
        long value = 0;
    };
    auto change = [this](const char* name) {
        auto* viewer = Widget<HTMLViewer>(name);
        std::string markup;
        for (int i = 0; i < viewer->Document.Count(); ++i)
            markup += viewer->Document[i];
        Change shown;
        const size_t font = markup.rfind("<font color=\"");
        if (font == std::string::npos)
            return shown;
        // The same cut as in the holder count test: 13 characters of tag, then the 7 of the
        // colour.
        shown.colour = markup.substr(font + 13, 7);
        const size_t number = markup.find_first_of("-0123456789", markup.find('>', font) + 1);
        if (number != std::string::npos)
            shown.value = std::strtol(markup.c_str() + number, nullptr, 10);
        return shown;
    };
    page->SetVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Week> weeks = Weeks(3);
        for (int w = 0; w < 3; ++w)
            for (int k = 0; k < 15; ++k)
                weeks[static_cast<size_t>(w)].shares[k] = static_cast<float>(1000 * (k + 1) + c.step * w);
        Fill(weeks);
        page->BuildWeekRows();
        Frames(2);
        // A double click toggles the cursor, and the case before leaves it on. It is switched off
        // first so that the next double click switches it on and asks for fresh hints.
        if (page->IsCursorOn())
            DoubleClick("RatioPanel", ColumnCentre(2));
        DoubleClick("RatioPanel", ColumnCentre(2));
        ASSERT_TRUE(page->IsCursorOn());
        // The three weeks are all in view, so the column and the row have the same number, and row
        // 2 is the newest week.
        ASSERT_EQ(page->GetPendingHintRow(), 2);
        Frames(1);
        for (const char* name : {"HintViewer1", "HintViewer2"}) {
            SCOPED_TRACE(name);
            const Change shown = change(name);
            EXPECT_EQ(shown.colour, c.colour);
            // Compares signs rather than amounts. Without a change both sides are false here and
            // on the next line, which pins the value to 0.
            EXPECT_EQ(shown.value > 0, c.step > 0) << shown.value;
            EXPECT_EQ(shown.value < 0, c.step < 0) << shown.value;
        }
    }
}

// The cursor index and the row waiting for its hints are kept from one frame to the next, so a
// rebuild with fewer rows could leave them pointing past the end. The page has to bring both back
// within the new rows.
TEST_F(ShareholderPage, ARebuildKeepsTheCursorAndHintsWithinTheRows)
{
    Fill(Weeks(50));
    page->SetVisible(true);
    Frames(2);
    DoubleClick("RatioPanel", ColumnCentre(40));
    // Fifty weeks put the bar at 50 - 45 = 5, so column 40 is row 45. That row does not exist
    // after the rebuild with three weeks.
    ASSERT_EQ(page->GetPendingHintRow(), 45);
    // Fewer weeks before the hints are filled: nothing is read past the rows.
    Fill(Weeks(3));
    Send(GameCenter::kMsgHoldingDistribution, 0);
    Frames(1);
    EXPECT_EQ(page->GetVisibleWeeks(), 3);
    EXPECT_LE(page->GetCursorIndex(), 2);
    Send(RTContext::kEventKeyDown, 39);
    EXPECT_LE(page->GetCursorIndex(), 2);
    // No rows at all, then rows again: the columns come back.
    std::vector<Week> none = Weeks(2);
    // The one candle is far older than the oldest distribution week, so the join gives no rows
    // even though neither list is empty.
    Fill(none, {"19990101"});
    page->BuildWeekRows();
    EXPECT_EQ(page->GetVisibleWeeks(), 0);
    // With no visible weeks the column width must be 0 and not the result of a division by zero.
    // The key and the frame that follow then run in that state.
    EXPECT_EQ(page->GetColumnWidth(), 0.0f);
    Send(RTContext::kEventKeyDown, 37);
    Frames(1);
    Fill(Weeks(50));
    // The empty state must not stick: the width has to be worked out again from the rows of a
    // later build.
    page->BuildWeekRows();
    EXPECT_EQ(page->GetVisibleWeeks(), 45);
    EXPECT_GT(page->GetColumnWidth(), 0.0f);
}

// Checks the cells of the top holders' list and the summary under it: the largest rise, the
// largest fall and the names of the new holders, with separate wordings when there is no rise, no
// fall or nobody new.
TEST_F(ShareholderPage, TopHoldersListNewHoldersAndTheMonthsExtremes)
{
    struct Holder {
        const char* month;
        const char* name;
        const char* changeB;
        const char* changeA;
    };
    // The word that marks a new holder in the change field. The cases below keep pointers into
    // this string, so it has to outlive them.
    const std::string fresh = S(1806);
    struct Case {
        const char* name;
        std::vector<Holder> holders;
        std::string summary;
    };
    // In the first case A's 120 beats E's 30, B has the one fall, and C and D are listed as new.
    // The summary says month 11 although A's record is from 2026/10. When the month does not scan,
    // the lines for rise and fall are left out and just the part about new holders can remain.
    const std::vector<Case> cases = {
        {"increase, decrease and two new",
         {{"2026/10", "A", "5", "120"}, {"2026/11", "B<i>", "-3", "-40"}, {"2026/11", "C", "0", fresh.c_str()},
          {"2026/11", "D", "7", fresh.c_str()}, {"2026/11", "E", "1", "30"}},
         S(1901) == "" ? "" : StringPreset::GetString(1901, 11, "A", "120") + "<br>" +
                                  StringPreset::GetString(1903, 11, "B<i>", "-40") + "<br>" +
                                  StringPreset::GetString(1905, 11) + "C" + S(1807) + "D"},
        {"no change either way, nobody new",
         {{"2026/09", "A", "0", "0"}},
         StringPreset::GetString(1902, 9) + "<br>" + StringPreset::GetString(1904, 9) + "<br>" +
             StringPreset::GetString(1905, 9) + S(8107)},
        {"a month that does not scan", {{"late", "A", "0", "5"}}, S(8107)},
        {"a month that does not scan, someone new", {{"late", "A", "0", fresh.c_str()}}, ""},
    };
    Click("PageButton1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& list = center->ShareHolderList();
        list.Clear();
        for (const Holder& h : c.holders) {
            auto* record = Append(list);
            record->key = h.name;
            record->text0 = h.month;
            record->text1 = h.name;
            record->value3 = 42;
            record->value5 = 1.5f;
            record->textB4 = h.changeB;
            record->textA4 = h.changeA;
        }
        page->BuildHolderPage();
        const auto& items = page->GetListItems();
        ASSERT_EQ(items.size(), c.holders.size());
        for (size_t i = 0; i < items.size(); ++i) {
            // The cells follow the name, which is not among them: Texts[0] holds the lots,
            // Texts[1] the ratio with two decimals and Texts[3] the A change.
            EXPECT_EQ(items[i]->Texts[0], "42");
            EXPECT_EQ(items[i]->Texts[1], "1.50");
            // A new holder's change cell says so in the table's own word.
            EXPECT_EQ(items[i]->Texts[3], c.holders[i].changeA == fresh ? S(1908) : c.holders[i].changeA);
            // New holders keep white change cells.
            if (c.holders[i].changeA == fresh) {
                EXPECT_EQ(items[i]->TextColors[3].g, 1.0f);
                EXPECT_EQ(items[i]->TextColors[3].r, 1.0f);
            }
            if (i > 0) {
                // The rows are stacked without gaps, using the height of the row before, so rows
                // of unequal height do not overlap.
                EXPECT_EQ(items[i]->Y, items[i - 1]->Y + items[i - 1]->RowHeight);
            }
        }
        auto* viewer = Widget<HTMLViewer>("Top10Viewer");
        // The summary is the middle one of three document lines, which is why the comparison below
        // reads index 1.
        ASSERT_EQ(viewer->Document.Count(), 3);
        std::string expected = c.summary;
        // Names are shown as text.
        const std::string escaped = "B&lt;i&gt;";
        // The name is put into the expected text raw and escaped here. The loop ends because the
        // replacement no longer contains the text searched for.
        for (size_t at = expected.find("B<i>"); at != std::string::npos; at = expected.find("B<i>"))
            expected.replace(at, 4, escaped);
        EXPECT_EQ(viewer->Document[1], expected);
    }
    // Page 1: the name column first.
    auto* title = Widget<ListBox>("ListTitle");
    // The order of the title columns and the place of the name viewer are set separately and have
    // to agree, or the titles would stand over the wrong cells.
    EXPECT_EQ(title->ColumnWidths()[0], Widget("NameViewer")->Width);
    EXPECT_EQ(Widget("NameViewer")->Left, title->Left);
}

// Each column of the top holders' table shows what its title names: lots a
// whole number, the ratio a figure with two decimals, each change a signed
// whole number or, for a holder new to the list, the table's word for one.
// The data centre marks a new holder with a word that also names a broker
// group; no cell shows a broker group's name.
TEST_F(ShareholderPage, EveryTopHolderColumnShowsWhatItsTitleNames)
{
    const std::string fresh = S(1806);
    const std::string mark = S(1908);
    ASSERT_FALSE(mark.empty());
    // Accepts digits, with one leading sign if sign is set. An empty text and a lone sign both
    // fail at the length check: "-" has length 1 and the digits would start at 1.
    auto whole = [](const std::string& text, bool sign) {
        size_t at = sign && !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
        if (at == text.size())
            return false;
        for (; at < text.size(); ++at)
            if (!std::isdigit(static_cast<unsigned char>(text[at])))
                return false;
        return true;
    };
    auto ratio = [&](const std::string& text) {
        const size_t dot = text.find('.');
        // A length of 3 from the dot means the dot and two decimals. "12.50" has its dot at 2 and
        // 5 characters, so 5 - 2 = 3 passes, while "12.5" gives 2 and fails.
        return dot != std::string::npos && whole(text.substr(0, dot), false) && text.size() - dot == 3 &&
               whole(text.substr(dot + 1), false);
    };
    struct Kind {
        const char* titleWord;
        std::function<bool(const std::string&)> holds;
    };
    // Ties a word in the column title to the form its cells must have: lots, ratio and change. The
    // words are compared as bytes, so this source and the preset texts have to share one encoding.
    const std::vector<Kind> kinds = {
        {"張數", [&](const std::string& t) { return whole(t, false); }},
        {"比例", ratio},
        {"增減", [&](const std::string& t) { return whole(t, true) || t == mark; }},
    };
    struct Holder {
        const char* name;
        int32_t lots;
        float percent;
        std::string changeB;
        std::string changeA;
    };
    // Covers both signs, no change, a holder new in set A alone and one new in both sets, along
    // with ratios below 1 that need their leading zero.
    const std::vector<Holder> holders = {
        {"rise in both", 52000, 12.5f, "300", "120"},
        {"fall in both", 31000, 7.25f, "-3", "-40"},
        {"new in A", 9000, 2.0f, "15", fresh},
        {"new in both", 800, 0.33f, fresh, fresh},
        {"unchanged", 700, 0.3f, "0", "0"},
    };
    Click("PageButton1");
    auto& list = center->ShareHolderList();
    list.Clear();
    for (const Holder& h : holders) {
        auto* record = Append(list);
        record->key = h.name;
        record->text0 = "2026/11";
        record->text1 = h.name;
        record->value3 = h.lots;
        record->value5 = h.percent;
        record->textB4 = h.changeB;
        record->textA4 = h.changeA;
    }
    page->BuildHolderPage();
    const auto& items = page->GetListItems();
    ASSERT_EQ(items.size(), holders.size());
    // The titles of the four figure columns, after the name's.
    const std::vector<std::string>& titles = Widget<ListBox>("ListTitle")->Headers;
    ASSERT_EQ(titles.size(), 5u);
    // Starts at 1 to pass over the name column. The cells do not include the name, so title column
    // 1 belongs to Texts[0].
    for (size_t column = 1; column < titles.size(); ++column) {
        SCOPED_TRACE(titles[column]);
        const Kind* kind = nullptr;
        for (const Kind& k : kinds)
            if (titles[column].find(k.titleWord) != std::string::npos)
                kind = &k;
        ASSERT_NE(kind, nullptr) << "a title that names no known kind of figure";
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(holders[i].name);
            const std::string& cell = items[i]->Texts[column - 1];
            EXPECT_TRUE(kind->holds(cell)) << "the cell reads \"" << cell << "\"";
            // The range includes 1806, the very word the data uses to mark a new holder, so a cell
            // that passes the mark on untranslated fails here.
            for (int group = 1801; group <= 1806; ++group)
                EXPECT_NE(cell, S(group)) << "a broker group's name in the cell";
        }
    }
}

// On the insiders' page a row combines holdings and pledges in two-line cells, and the change cell
// keeps its second line apart so that it can have a colour of its own.
TEST_F(ShareholderPage, InsiderDetailsListValuesBeforeNames)
{
    Click("PageButton2");
    auto& list = center->SupervisorDetailList();
    list.Clear();
    struct Detail {
        int32_t yearMonth;
        const char* name;
        int32_t change;
        bool fresh;
    };
    // The last two records have a change of 0 and are marked as new, so they appear among the new
    // names and not as a rise or fall. The summary's month is 11, though A's record is from
    // 202610.
    const std::vector<Detail> details = {
        {202610, "A", 500, false}, {202611, "B", -700, false}, {202611, "C", 0, true}, {202611, "D", 0, true}};
    for (const Detail& d : details) {
        auto* record = Append(list);
        record->yearMonth = d.yearMonth;
        record->text1 = "Director";
        record->text2 = d.name;
        record->value3 = 1234;
        record->value4 = 1.5f;
        record->value5 = 10;
        record->value6 = 0.25f;
        record->value7 = d.change;
        record->value8 = -2;
        // New insiders are recognised by this flag, not by a word in the change field as on the
        // top holders' page.
        record->placeholder7 = d.fresh;
    }
    page->BuildHolderPage();
    const auto& items = page->GetListItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->Texts[0], "Director");
    EXPECT_EQ(items[0]->Texts[1], "1234\n(1.50%)");
    EXPECT_EQ(items[0]->Texts[2], "10\n(0.25%)");
    // The holding's change and the pledge's under it, each in its own sign's
    // colour: a rise of 500 over a pledge fall of 2.
    EXPECT_EQ(items[0]->Texts[3], "500");
    EXPECT_EQ(items[0]->SecondLines[3], "-2");
    // Compares the red and green parts instead of exact values: a rise must be more red than
    // green, a fall the other way round.
    EXPECT_GT(items[0]->TextColors[3].r, items[0]->TextColors[3].g);
    EXPECT_GT(items[0]->SecondColors[3].g, items[0]->SecondColors[3].r);
    EXPECT_GT(items[1]->TextColors[3].g, items[1]->TextColors[3].r);
    const std::string expected = StringPreset::GetString(1911, 11, "A", "500") + "<br>" +
                                 StringPreset::GetString(1913, 11, "B", "700") + "<br>" +
                                 StringPreset::GetString(1915, 11) + "C" + S(1907) + "D";
    EXPECT_EQ(Widget<HTMLViewer>("Top10Viewer")->Document[1], expected);
    // Page 2: the value column first, the names second.
    auto* title = Widget<ListBox>("ListTitle");
    EXPECT_EQ(title->ColumnWidths()[1], Widget("NameViewer")->Width);
    EXPECT_EQ(Widget("ItemLabel1")->Left, title->Left);
    EXPECT_EQ(Widget("NameViewer")->Left, title->Left + Widget("ItemLabel1")->Width);
    // The scroll range is the rows' height less the panel's.
    int height = 0;
    for (const auto& item : items)
        height += item->RowHeight;
    // Rows of 240 in a panel of 200 would leave a range of 40. Rows that fit give 0, as a negative
    // maximum would make no sense for the bar.
    EXPECT_EQ(Widget<ScrollBar>("ScrollBar0")->Max, std::max(0, height - Widget("ListPanel")->Height));
}

// A resize lays out the three charts again and returns the bar to the newest weeks. The number of
// visible weeks stays 45, so it is the column width that changes with the window.
TEST_F(ShareholderPage, AResizeKeepsTheNewestWeeksAndStacksTheCharts)
{
    Fill(Weeks(80));
    page->SetVisible(true);
    Frames(2);
    for (const auto& size : {std::pair<int, int>{1920, 1080}, {1280, 720}, {1600, 1200}}) {
        SCOPED_TRACE(size.first);
        // Moves the bar to the oldest weeks first, so finding it at 80 - 45 = 35 afterwards shows
        // that OnSize put it there.
        Widget<ScrollBar>("ScrollBar")->Position = 0;
        page->OnSize(size.first, size.second);
        auto* bar = Widget<ScrollBar>("ScrollBar");
        EXPECT_EQ(bar->Max, 80 - 45);
        EXPECT_EQ(bar->Position, bar->Max);
        const Control* c0 = Widget("ChartBasePanel0");
        const Control* c1 = Widget("ChartBasePanel1");
        const Control* c2 = Widget("ChartBasePanel2");
        EXPECT_EQ(c0->Height, c1->Height);
        EXPECT_EQ(c1->Height, c2->Height);
        // Both gaps between neighbouring charts must be the same: the top of one less the bottom
        // of the one above it.
        EXPECT_EQ(c2->Top - (c1->Top + c1->Height), c1->Top - (c0->Top + c0->Height));
        EXPECT_LE(c2->Top + c2->Height, bar->Top);
        EXPECT_EQ(Widget("RatioPanel")->Top, Widget("HTMLViewer0")->Top + Widget("HTMLViewer0")->Height);
        // The width stays a fraction. A panel of 1000 gives 22.22 per column, and rounding down to
        // 22 would leave 10 pixels unused at the right.
        EXPECT_FLOAT_EQ(page->GetColumnWidth(), Widget("RatioPanel")->Width / 45.0f);
    }
}


// The month's summary names the holder with the largest rise and the one with
// the largest fall, whichever rows come first: on the top holders' page by the
// latest change, on the insiders' page by the holding's change.
TEST_F(ShareholderPage, TheSummaryNamesTheLargestRiseAndTheLargestFallInAnyOrder)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> changes;  // name, change
        const char* rise;
        int riseBy;
        const char* fall;
        int fallBy;
    };
    // The position of the extremes varies on purpose. A search that starts from a wrong value, or
    // lets a later but smaller change replace an earlier one, fails in at least one of these
    // orders.
    const std::vector<Case> cases = {
        {"largest fall first", {{"A", -900}, {"B", -40}, {"C", 10}, {"D", -300}}, "C", 10, "A", -900},
        {"largest fall last", {{"A", -40}, {"B", -300}, {"C", 500}, {"D", -900}}, "C", 500, "D", -900},
        {"largest fall between", {{"A", -300}, {"B", -900}, {"C", 20}, {"D", 700}, {"E", -40}}, "D", 700, "B", -900},
        {"largest rise first", {{"A", 800}, {"B", 30}, {"C", -5}, {"D", 400}}, "A", 800, "C", -5},
        {"largest rise last", {{"A", 30}, {"B", 400}, {"C", -5}, {"D", -6}, {"E", 800}}, "E", 800, "D", -6},
    };
    for (int pageNo : {1, 2}) {
        Click(pageNo == 1 ? "PageButton1" : "PageButton2");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on page " + std::to_string(pageNo));
            if (pageNo == 1) {
                auto& list = center->ShareHolderList();
                list.Clear();
                for (const auto& [name, change] : c.changes) {
                    auto* record = Append(list);
                    record->key = name;
                    record->text0 = "2026/11";
                    record->text1 = name;
                    record->value3 = 42;
                    record->value5 = 1.5f;
                    // The B change is the same for all holders, so the A change alone can decide
                    // who is named.
                    record->textB4 = "0";
                    record->textA4 = std::to_string(change);
                }
            } else {
                auto& list = center->SupervisorDetailList();
                list.Clear();
                for (const auto& [name, change] : c.changes) {
                    auto* record = Append(list);
                    record->yearMonth = 202611;
                    record->text1 = "Director";
                    record->text2 = name;
                    record->value7 = change;
                }
            }
            page->BuildHolderPage();
            // The two pages use parallel presets: the first id for the rise, two further on for
            // the fall and four further on for the new holders, that is 1901, 1903, 1905 or 1911,
            // 1913, 1915.
            const int first = pageNo == 1 ? 1901 : 1911;
            // The top holders' page writes the change as the list does, the
            // insiders' page its size.
            const std::string fall = pageNo == 1 ? std::to_string(c.fallBy) : std::to_string(-c.fallBy);
            const std::string expected = StringPreset::GetString(first, 11, c.rise, std::to_string(c.riseBy).c_str()) +
                                         "<br>" + StringPreset::GetString(first + 2, 11, c.fall, fall.c_str()) + "<br>" +
                                         StringPreset::GetString(first + 4, 11) + S(8107);
            EXPECT_EQ(Widget<HTMLViewer>("Top10Viewer")->Document[1], expected);
        }
    }
}

// A list built afresh opens at its top, whatever the one before was scrolled
// to: a new reply of either page's list, or the other page chosen.
TEST_F(ShareholderPage, AListBuiltAfreshOpensAtItsTop)
{
    // Sixty rows are meant to be taller than the panel, so that there is something to scroll. The
    // prefix tells the records of a new reply from those they replace.
    auto fillHolders = [this](const char* prefix) {
        auto& list = center->ShareHolderList();
        list.Clear();
        for (int i = 0; i < 60; ++i) {
            auto* record = Append(list);
            record->key = prefix + std::to_string(i);
            record->text0 = "2026/11";
            record->text1 = record->key;
            record->value3 = 42;
            record->value5 = 1.5f;
            record->textB4 = "1";
            record->textA4 = "2";
        }
    };
    auto fillInsiders = [this](const char* prefix) {
        auto& list = center->SupervisorDetailList();
        list.Clear();
        for (int i = 0; i < 60; ++i) {
            auto* record = Append(list);
            record->yearMonth = 202611;
            record->text1 = "Director";
            record->text2 = prefix + std::to_string(i);
            record->value7 = i;
        }
    };
    // rebuild is the action under test. It runs after the list of pageBefore has been scrolled to
    // its end.
    struct Case {
        const char* name;
        const char* pageBefore;
        std::function<void()> rebuild;
        size_t rows;  // the list's rows after the rebuild
    };
    const std::vector<Case> cases = {
        {"a new holders' reply", "PageButton1",
         [&] {
             fillHolders("N");
             Send(GameCenter::kMsgShareHolders, 0, 2);
         },
         60},
        {"a new insiders' reply", "PageButton2",
         [&] {
             fillInsiders("N");
             Send(GameCenter::kMsgSupervisorDetails, 0);
         },
         60},
        {"the insiders' page chosen", "PageButton1", [&] { Click("PageButton2"); }, 60},
        {"the holders' page chosen", "PageButton2", [&] { Click("PageButton1"); }, 60},
    };
    // A hidden page takes no replies.
    page->SetVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are filled again for each case, because the rebuild of an earlier case may
        // have replaced one and the cases that change pages need the other as well.
        fillHolders("H");
        fillInsiders("I");
        Click(c.pageBefore);
        // Built directly, so that the bar has its range at once without waiting for frames to run
        // the page's chain.
        page->BuildHolderPage();
        auto* bar = Widget<ScrollBar>("ScrollBar0");
        // Without a range the position could be nothing but 0, and the test would pass without
        // having scrolled. The range is checked again after the rebuild for the same reason.
        ASSERT_GT(bar->Max, 0);
        bar->Position = bar->Max;
        c.rebuild();
        ASSERT_EQ(page->GetListItems().size(), c.rows);
        EXPECT_GT(bar->Max, 0);
        EXPECT_EQ(bar->Position, 0);
    }
}

} // namespace
