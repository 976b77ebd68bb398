// The directors' holdings page: its layout, its place in the stock page
// frame, what a showing asks for, the table, total and pie slices from the
// holdings record, the profile entries from the basic data, the events it
// answers while shown, what another stock's replies leave on it, and the
// pie's place after a resize.
#include "holdingfixture.h"

#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlitem.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/panel.h"
#include "source/frame/appevents.h"
#include "source/fundamentals/analysesupervisorui.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"
#include "source/shell/gamecenterpagedata.h"
#include "support/boundwidgets.h"
#include "support/dataserviceinplace.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {

// Helpers that put records straight into the game center's lists and read back what the page built
// or drew. Filling a list tells the page nothing, so a test follows it with a build, a showing or
// an event.
class SupervisorPage : public HoldingPageFixture<AnalyseSupervisorUI, 11> {
protected:
    // Leaves exactly one record, so a second call replaces the figures of the first. m1 to m4
    // become the first four rows of the table in this order and m5 is the total. The fifth row is
    // not stored: the page derives it as m5 - m2 - m3 - m4.
    void FillHoldings(int m1, int m2, int m3, int m4, int m5)
    {
        GCArray<GameCenter::SupervisorData>& list = center->SupervisorList();
        list.Clear();
        auto* record = Append(list);
        record->key = "202611";
        record->value1 = m1;
        record->value2 = m2;
        record->value3 = m3;
        record->value4 = m4;
        record->value5 = m5;
    }
    // Hands back the record so that a test can change a member before the page builds from it. The
    // list is emptied first, so a pointer kept from an earlier call must not be used after the
    // next one.
    GameCenter::BasicData* FillBasic()
    {
        center->BasicDataList().Clear();
        auto* record = Append(center->BasicDataList());
        record->key = kListed;
        record->text4 = "Chair";
        record->text5 = "Manager";
        // Counted in thousands: the page shows it multiplied by 1000 and grouped, as 1,234,500.
        record->value6 = 1234.5;
        record->text7 = "19870221";
        record->text8 = "19940905";
        record->text9 = "19900101";
        record->text10 = "03-5636688";
        record->text13 = "Foundry";
        record->text17 = "Semiconductors";
        return record;
    }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> out;
        for (const auto& entry : page->GetEntries())
            out.push_back(entry.Title);
        return out;
    }
    // Expected texts come from the preset by id, so the tests compare with the wording the page
    // itself looks up.
    static std::string S(int id) { return StringPreset::GetString(id); }
    // The texts one drawn frame of the window shows.
    std::vector<std::string> DrawnTexts()
    {
        // The display keeps recording across frames. Without this clearing, texts drawn for an
        // earlier stock or size would still be found, and the checks that something is no longer
        // drawn would fail.
        display.ClearCalls();
        manager->Draw();
        std::vector<std::string> texts;
        for (const auto& call : display.CallsOf("TextOut"))
            texts.push_back(call.text);
        return texts;
    }
    // Matches a whole drawn text, not a part of one: "1,000" is not found in "11,000". A figure
    // must therefore be written by a call of its own to be seen here.
    static bool Has(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The words a document shows, joined.
    static std::string Shown(HTMLDocument& document)
    {
        std::string text;
        // Joined with nothing in between, so a text the document has split into several items can
        // still be searched for as one string.
        for (const HTMLItem* item : document.GetItems())
            text += item->text;
        return text;
    }
};

TEST_F(SupervisorPage, TheLayoutHoldsEveryBoundWidgetWithItsPromises)
{
    using K = WidgetKind;
    const std::vector<BoundWidget> widgets = {
        {"BgPanel", K::Panel},          {"LeftBasePanel", K::Panel}, {"RightBasePanel", K::Panel},
        {"PiePanel", K::Panel},         {"ColorPanel", K::Panel},    {"DistribListBox", K::ListBox},
        {"SharesTitleLabel", K::Label}, {"SharesLabel", K::Label},   {"DataListPanel", K::Panel},
        {"LinePanel", K::Panel},        {"TitleLabel", K::Label},    {"ContentLabel", K::Label},
        {"ContentViewer", K::Html},     {"SliceNameLabel", K::Label},
    };
    EXPECT_EQ(page->GetLayoutFile(), "analysesupervisorui.xml");
    // Stops the test here if the helper fails fatally, because the lines below dereference the
    // same widgets.
    ASSERT_NO_FATAL_FAILURE(
        ExpectBoundWidgets(widgets, [&](const std::string& name) { return Named(page, name.c_str()); }));
    EXPECT_EQ(Widget<ListBox>("DistribListBox")->GetColumnCount(), 3);
    // The table above knows this widget only as a panel; here it is asked for as the bitmap kind.
    EXPECT_NE(Widget<BitPanel>("ColorPanel"), nullptr);
    // access returns 0 when the file exists and can be read, so a missing disc picture is noticed
    // here rather than as an empty pie.
    EXPECT_EQ(access(MORV_SOURCE_DIR "/media/fundamentals/holdingdisc.png", R_OK), 0);
    // Hidden does not mean unused: other tests here take the entries' title height from TitleLabel
    // and the disc's rectangle from ColorPanel.
    for (const char* hidden : {"ColorPanel", "LinePanel", "TitleLabel", "ContentLabel", "ContentViewer", "SliceNameLabel"})
        EXPECT_FALSE(Widget(hidden)->Visible) << hidden;
    // Checks only that handlers are bound. What they draw is tested further down, through PaintPie
    // and whole drawn frames.
    EXPECT_TRUE(Widget("PiePanel")->handlers.onPaint);
    EXPECT_TRUE(Widget("DataListPanel")->handlers.onPaint);
    EXPECT_TRUE(Widget("DistribListBox")->handlers.onDrawItem);
}

TEST_F(SupervisorPage, ThePageFrameMakesItAsPageElevenWithItselfAsHost)
{
    EXPECT_EQ(page->GetHost(), frame);
    EXPECT_EQ(std::string(page->GetClassName()), "AnalyseSupervisorUI");
    // A page made from this one must carry the same host, since a page without a host has no stock
    // to ask for.
    auto copy = page->CreateInstance();
    EXPECT_EQ(dynamic_cast<AnalyseSupervisorUI*>(copy.get())->GetHost(), frame);
}

TEST_F(SupervisorPage, AShowingAsksOnlyForTheListsItDoesNotHold)
{
    struct Case {
        const char* name;
        bool holdings;
        bool basic;
        std::string symbol;
        std::vector<std::string> calls;
        size_t slices;
    };
    // The calls are the exact requests expected from the first frame, in order. A list already
    // held is built from without a request, so the first case expects none and still gets its five
    // slices.
    const std::vector<Case> cases = {
        {"both held: built in the first frame", true, true, kListed, {}, 5},
        {"no holdings: asked, nothing built", false, true, kListed, {std::string("supervisors ") + kListed}, 0},
        {"holdings held, no profile", true, false, kListed, {std::string("basic ") + kListed}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One page serves all the cases, so both lists are emptied first; a record left by the
        // case before would count as held and suppress the request being tested.
        center->SupervisorList().Clear();
        center->BasicDataList().Clear();
        if (c.holdings)
            FillHoldings(50, 20, 30, 40, 1000);
        if (c.basic)
            FillBasic();
        requests.calls.clear();
        ShowAndStep();
        EXPECT_EQ(requests.calls, c.calls);
        EXPECT_EQ(page->GetSlices().size(), c.slices);
        // The page is idle once it has asked: a reply comes back as an event, and no state is kept
        // for waiting.
        EXPECT_EQ(page->GetLoadState(), AnalyseSupervisorUI::kIdle);
        if (c.basic) {
            EXPECT_FALSE(page->GetEntries().empty());
        }
        // Another frame asks nothing more.
        requests.calls.clear();
        page->Update(0.02f);
        EXPECT_TRUE(requests.calls.empty());
    }
}

TEST_F(SupervisorPage, WithoutAStockNothingIsAskedAndWhatIsHeldIsShown)
{
    FillHoldings(50, 20, 30, 40, 1000);
    // A null host leaves the page with no stock to request for. One update must still go through
    // to building: five slices from the record held, and the single "no data" entry because the
    // basic list is empty.
    auto* lone = new AnalyseSupervisorUI(nullptr);
    ASSERT_TRUE(lone->Open(false));
    lone->SetVisible(true);
    lone->Update(0.02f);
    EXPECT_TRUE(requests.calls.empty());
    EXPECT_EQ(lone->GetSlices().size(), 5u);
    // No basic data: the one entry saying so.
    ASSERT_EQ(lone->GetEntries().size(), 1u);
    EXPECT_EQ(lone->GetEntries()[0].Title, S(88));
}

TEST_F(SupervisorPage, TheTableTotalAndPieFollowTheHoldingsRecord)
{
    struct Case {
        const char* name;
        int m1, m2, m3, m4, m5;
        bool totalShown;
        std::vector<long long> values;
        // The four stored members, then what they leave of the total. For the first case that is
        // 1000 - 250 - 250 - 250 = 250; m1 takes no part in the sum. The type is 64 bits wide
        // because the third case reaches 2000000000 - 6000000000 = -4000000000.
        std::vector<bool> drawn;  // slices 0 to 4
    };
    // The cases without a total come last on purpose of order: they run on a page that already has
    // rows and slices, so they also show that such a build removes the earlier ones. With no rows,
    // no percentage is ever divided by a zero total.
    const std::vector<Case> cases = {
        // The directors and supervisors together (listed, not drawn), the directors,
        // the supervisors, the managers, and the others of the total.
        {"parts of a total", 500, 250, 250, 250, 1000, true, {500, 250, 250, 250, 250},
         {false, true, true, true, true}},
        {"the other parts exceed the total", 5, 600, 300, 200, 1000, true, {5, 600, 300, 200, -100},
         {false, true, true, true, false}},
        {"sums beyond 32 bits stay exact", 1, 2000000000, 2000000000, 2000000000, 2000000000, true,
         {1, 2000000000, 2000000000, 2000000000, -4000000000LL}, {false, true, false, false, false}},
        {"a zero share has no slice", 7, 0, 500, 0, 1000, true, {7, 0, 500, 0, 500},
         {false, false, true, false, true}},
        {"no total", 1, 2, 3, 4, 0, false, {}, {}},
        {"a negative total", 1, 2, 3, 4, -5, false, {}, {}},
    };
    // The insiders' row as the shareholder page reads it too: members 2 to 4 the
    // directors', the supervisors' and the managers' holdings.
    const char* const kCategoryNames[] = {"董監持股", "董事持股", "監察人持股", "經理人持股", "其他"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillHoldings(c.m1, c.m2, c.m3, c.m4, c.m5);
        page->BuildHoldings();
        EXPECT_EQ(Widget("SharesLabel")->Visible, c.totalShown);
        EXPECT_EQ(Widget("SharesTitleLabel")->Visible, c.totalShown);
        const auto& slices = page->GetSlices();
        ASSERT_EQ(slices.size(), c.values.size());
        const auto& cells = Widget<ListBox>("DistribListBox")->Items;
        // The list box stores its cells flat, three to a row: name, value and percentage. Row i
        // starts at cell 3 * i, so five slices need 15 cells.
        ASSERT_EQ(cells.size(), 3 * c.values.size());
        for (size_t i = 0; i < slices.size(); ++i) {
            EXPECT_EQ(slices[i].Value, c.values[i]) << i;
            EXPECT_EQ(!slices[i].Points.empty(), c.drawn[i]) << i;
            // The names are checked twice. Ids 191 to 195 tie each row to its preset string, and
            // the literal names catch a preset whose strings stand in another order.
            EXPECT_EQ(cells[3 * i], S(191 + static_cast<int>(i))) << i;
            EXPECT_EQ(cells[3 * i], kCategoryNames[i]) << i;
            EXPECT_EQ(cells[3 * i + 1], std::to_string(c.values[i])) << i;
            // Worked out in float and in this order, then widened for formatting, because another
            // precision could round the last printed digit differently. For 250 of 1000 it gives
            // 25; for the negative remainder of -100 it gives -10.
            const float percent = static_cast<float>(c.values[i]) * 100.0f / static_cast<float>(c.m5);
            EXPECT_EQ(cells[3 * i + 2], StringPreset::GetString(9, static_cast<double>(percent))) << i;
        }
        // The total is written with grouped digits, while the table's values above are plain. Only
        // two positive totals occur in the cases, hence the two expected texts.
        if (c.totalShown) {
            EXPECT_EQ(Widget<Label>("SharesLabel")->Caption, c.m5 == 1000 ? "1,000" : "2,000,000,000");
        }
    }
}

TEST_F(SupervisorPage, PieSlicesFollowEachOtherFromTwelveOClock)
{
    // The four drawn parts are 250 of 1000 each, which puts every boundary on a quarter hour of
    // the clock face. The 500 belongs to slice 0, which has no points.
    FillHoldings(500, 250, 250, 250, 1000);
    page->BuildHoldings();
    const auto& slices = page->GetSlices();
    // A quarter each: slice 1 ends where slice 2 starts, at 3 o'clock (the
    // right edge's middle of the unit square).
    auto hasPoint = [](const std::vector<float>& points, float x, float y) {
        // Points holds x and y by turns, in a unit square whose y grows downward: (0.5, 0) is 12
        // o'clock and (1, 0.5) is 3 o'clock. The tolerance absorbs rounding on the arc, and the
        // loop bound makes an empty list simply find nothing.
        for (size_t i = 0; i + 1 < points.size(); i += 2)
            if (std::abs(points[i] - x) < 1e-3f && std::abs(points[i + 1] - y) < 1e-3f)
                return true;
        return false;
    };
    EXPECT_TRUE(hasPoint(slices[1].Points, 0.5f, 0.0f));
    EXPECT_TRUE(hasPoint(slices[1].Points, 1.0f, 0.5f));
    EXPECT_TRUE(hasPoint(slices[2].Points, 1.0f, 0.5f));
    EXPECT_TRUE(hasPoint(slices[2].Points, 0.5f, 1.0f));
    // The last slice starts at 9 o'clock and ends at 12, which closes the circle. Slice 3 is not
    // checked by itself; it is the quarter left between slices 2 and 4.
    EXPECT_TRUE(hasPoint(slices[4].Points, 0.0f, 0.5f));
    EXPECT_TRUE(hasPoint(slices[4].Points, 0.5f, 0.0f));
}

// Every category the pie draws stands in it wide enough to see and is named
// beside it: a thin share (the supervisors' few hundredths of a percent
// beside the others' nine tenths) too, the names clear of one another, of
// the disc, of the total above and the table below, within the holdings
// part, at every size.
TEST_F(SupervisorPage, EveryDrawnSliceShowsAndIsNamedBesideThePie)
{
    struct Case {
        const char* name;
        int m1, m2, m3, m4, m5;
        // Slice indexes expected to be drawn and named, in slice order. The names laid out are
        // compared with this list unsorted, so their order counts too.
        std::vector<size_t> named;
    };
    // In the first case the supervisors hold 726 of 1851077, which by share alone is about 0.14
    // degrees and could not be seen. In the third, 999 and 1 use up the total of 1000, so the
    // others come to zero and only slices 1 and 2 remain.
    const std::vector<Case> cases = {
        {"thin shares beside a large one", 263521, 252352, 726, 10443, 1851077, {1, 2, 3, 4}},
        {"four quarters", 500, 250, 250, 250, 1000, {1, 2, 3, 4}},
        {"a thin share beside all the rest", 10, 999, 1, 0, 1000, {1, 2}},
        {"a zero share is neither drawn nor named", 7, 0, 500, 0, 1000, {2, 4}},
    };
    // The angle of a point of the unit square, clockwise from 12 o'clock.
    auto angle = [](float x, float y) {
        // The arguments are arranged so that zero points up and angles grow clockwise: (1, 0.5)
        // gives 90. Points on the left half come out negative and are turned round: (0, 0.5) gives
        // -90, which becomes 270.
        const float a = std::atan2(x - 0.5f, 0.5f - y) * 180.0f / 3.14159265f;
        return a < 0.0f ? a + 360.0f : a;
    };
    for (const auto& size : {std::pair<int, int>{1920, 1080}, {1280, 720}, {800, 1000}}) {
        // Names are placed relative to the disc and the base panel, so the page must be laid out
        // for the new size before anything is built or measured.
        page->OnSize(size.first, size.second);
        const Control* disc = Widget("ColorPanel");
        const Control* left = Widget("LeftBasePanel");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.first) + "x" + std::to_string(size.second));
            FillHoldings(c.m1, c.m2, c.m3, c.m4, c.m5);
            page->BuildHoldings();
            const auto& slices = page->GetSlices();
            float whole = 0.0f;
            for (size_t i : c.named) {
                const std::vector<float>& points = slices[i].Points;
                // Three points are the least a slice can have here. The second is read as the
                // start of its arc and the last as the end, so fewer would make the indexes below
                // meaningless.
                ASSERT_GE(points.size(), 6u) << i;
                float span = angle(points[points.size() - 2], points.back()) - angle(points[2], points[3]);
                // A slice that ends at 12 o'clock has an end angle of 0. From 270 the difference
                // is -270, and adding 360 gives the true 90. A slice filling the whole circle
                // comes out as 0 and becomes 360 the same way.
                if (span <= 0.0f)
                    span += 360.0f;
                EXPECT_GE(span, AnalyseSupervisorUI::kLeastDegrees - 0.05f) << i;
                whole += span;
            }
            // What a thin slice gains in width has to be taken from the others. Widening without
            // taking would push the sum past the full circle and make slices overlap.
            EXPECT_LE(whole, 360.05f);
            const std::vector<AnalyseSupervisorUI::SliceName> names = page->LayOutSliceNames();
            std::vector<size_t> named;
            for (const auto& n : names)
                named.push_back(n.Slice);
            EXPECT_EQ(named, c.named);
            for (const auto& n : names) {
                SCOPED_TRACE(slices[n.Slice].Name);
                EXPECT_GE(n.Width, 2 * n.Height);
                EXPECT_GE(n.Left, left->Left);
                EXPECT_LE(n.Left + n.Width, left->Left + left->Width);
                // A name stands wholly on one side of the disc's rectangle, and its flag must
                // agree with the side it was given.
                if (n.Right)
                    EXPECT_GE(n.Left, disc->Left + disc->Width);
                else
                    EXPECT_LE(n.Left + n.Width, disc->Left);
                for (const char* other : {"SharesTitleLabel", "SharesLabel", "DistribListBox"}) {
                    const Control* w = Widget(other);
                    // Two rectangles are clear of each other when one begins at or beyond the
                    // other's end on either axis. Edges may touch.
                    EXPECT_TRUE(n.Left >= w->Left + w->Width || w->Left >= n.Left + n.Width || n.Top >= w->Top + w->Height ||
                                w->Top >= n.Top + n.Height)
                        << other;
                }
                // Only names on the same side are compared, since the disc already separates the
                // two sides. The address comparison keeps a name from being tested against itself,
                // which works because both loops refer into the same vector.
                for (const auto& o : names)
                    if (&o != &n && o.Right == n.Right)
                        EXPECT_TRUE(n.Top >= o.Top + o.Height || o.Top >= n.Top + n.Height) << slices[o.Slice].Name;
            }
            // The pie writes each name it lays out.
            display.ClearCalls();
            // Painting the pie alone, not a whole frame, keeps the table's and the profile's texts
            // out of the recording. Both lists are sorted before the comparison because the order
            // of writing is left open.
            page->PaintPie(Widget("PiePanel"));
            std::vector<std::string> written;
            for (const auto& call : display.CallsOf("TextOut"))
                written.push_back(call.text);
            std::vector<std::string> expected;
            for (size_t i : c.named)
                expected.push_back(slices[i].Name);
            std::sort(written.begin(), written.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(written, expected);
        }
    }
}

TEST_F(SupervisorPage, ProfileEntriesFollowThePresenceRules)
{
    struct Case {
        const char* name;
        // Applied to a record FillBasic has just filled, so no case inherits the changes of the
        // one before.
        void (*change)(GameCenter::BasicData&);
        std::vector<int> titles;
        std::string listed;  // the content of entry 185 when present
    };
    // Entry 185 rests on two members: it stays while either text8 or text9 has a value and goes
    // only when both are empty. A blank record still gives entries 181 and 183, which differs from
    // having no record at all, tested at the end.
    const std::vector<Case> cases = {
        {"every member", [](GameCenter::BasicData&) {}, {181, 182, 183, 184, 185, 186, 187, 188}, "19940905"},
        {"member 8 empty takes member 9", [](GameCenter::BasicData& r) { r.text8.clear(); },
         {181, 182, 183, 184, 185, 186, 187, 188}, "19900101"},
        {"members 8 and 9 empty", [](GameCenter::BasicData& r) { r.text8.clear(); r.text9.clear(); },
         {181, 182, 183, 184, 186, 187, 188}, ""},
        {"only the always entries", [](GameCenter::BasicData& r) { r = GameCenter::BasicData(); },
         {181, 183}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*FillBasic());
        page->BuildProfile();
        std::vector<std::string> expected;
        for (int id : c.titles)
            expected.push_back(S(id));
        EXPECT_EQ(Titles(), expected);
        const int titleHeight = Widget("TitleLabel")->Height;
        int y = 0;
        for (const auto& entry : page->GetEntries()) {
            // Entries are stacked without gaps: each begins where the heights before it add up to.
            EXPECT_EQ(entry.Top, y);
            EXPECT_GE(entry.Height, titleHeight);
            y += entry.Height;
        }
    }
    // Paid-in capital in thousands, grouped.
    FillBasic();
    page->BuildProfile();
    ASSERT_GE(page->GetEntries().size(), 3u);
    // With a full record the third entry is 183. Its 1234.5 thousands must read 1,234,500, so the
    // half thousand is not lost before multiplying.
    EXPECT_NE(Shown(*page->GetEntries()[2].Document).find("1,234,500"), std::string::npos);
    // No record: one entry saying so.
    center->BasicDataList().Clear();
    page->BuildProfile();
    EXPECT_EQ(Titles(), std::vector<std::string>{S(88)});
}

TEST_F(SupervisorPage, ServerTextsInTheProfileAreShownAsText)
{
    GameCenter::BasicData* record = FillBasic();
    // Contains both a tag and an ampersand. If it reached the document as markup, the tag would be
    // taken as formatting and only its inner text would show, so the page has to escape it first.
    record->text4 = "<font color=\"#ff0000\">A&B</font>";
    page->BuildProfile();
    const std::string text = Shown(*page->GetEntries()[0].Document);
    EXPECT_NE(text.find("<font color=\"#ff0000\">A&B</font>"), std::string::npos) << text;
    // A long text makes its entry taller than the title.
    record->text4 = std::string(4000, 'x');
    page->BuildProfile();
    EXPECT_GT(page->GetEntries()[0].Height, Widget("TitleLabel")->Height);
}

TEST_F(SupervisorPage, EventsWhileShownAndNoneWhileHidden)
{
    struct Case {
        const char* name;
        int id;
        int value;
        bool visible;
        std::vector<std::string> calls;
        bool built;
        int state;
    };
    // The event's value is the reply code: 0 for arrival, 401 for a refusal that needs a new
    // token, anything else a failure. The restarting events expect no calls, because the handler
    // only sets the state and the request itself waits for the next update.
    const std::vector<Case> cases = {
        {"holdings arrived", GameCenter::kMsgSupervisorData, 0, true, {}, true, AnalyseSupervisorUI::kWantProfile},
        {"holdings refused: a new token", GameCenter::kMsgSupervisorData, 401, true, {"token"}, false,
         AnalyseSupervisorUI::kIdle},
        {"holdings failed: nothing", GameCenter::kMsgSupervisorData, 500, true, {}, false, AnalyseSupervisorUI::kIdle},
        {"profile refused: a new token", GameCenter::kMsgBasicData, 401, true, {"token"}, false,
         AnalyseSupervisorUI::kIdle},
        {"profile failed: nothing", GameCenter::kMsgBasicData, 9037, true, {}, false, AnalyseSupervisorUI::kIdle},
        {"new token restarts", GameCenter::kMsgToken, 0, true, {}, false,
         AnalyseSupervisorUI::kWantHoldings},
        {"another stock restarts", kEventStockSelected, 0, true, {}, false,
         AnalyseSupervisorUI::kWantHoldings},
        {"daily reset restarts", kEventDailyReset, 0, true, {}, false,
         AnalyseSupervisorUI::kWantHoldings},
        {"hidden: holdings ignored", GameCenter::kMsgSupervisorData, 0, false, {}, false, AnalyseSupervisorUI::kIdle},
        {"hidden: token refusal ignored", GameCenter::kMsgSupervisorData, 401, false, {}, false,
         AnalyseSupervisorUI::kIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order of this setup matters. With the list empty the update asks instead of
        // building; then the slices of an earlier case are cleared, and only afterwards is a
        // record put in. Any slices seen below can therefore come only from handling the event.
        center->SupervisorList().Clear();
        page->SetVisible(true);
        page->Update(0.02f);  // asks for the holdings and settles
        page->ClearSlices();
        FillHoldings(5, 2, 3, 4, 100);
        page->SetVisible(c.visible);
        requests.calls.clear();
        bool handled = false;
        page->OnEvent(UIEvent(c.id, c.value, 0, nullptr), &handled);
        EXPECT_EQ(requests.calls, c.calls);
        EXPECT_EQ(!page->GetSlices().empty(), c.built);
        EXPECT_EQ(page->GetLoadState(), c.state);
    }
}

// On another stock the previous one's pie, table, total and profile stay
// until the new replies arrive, so nothing flashes; a reply that fails
// leaves none of them under the new stock's name but what the page shows
// without data. A refused one asks for a token and tries again.
TEST_F(SupervisorPage, AnotherStocksFailedRepliesLeaveNoneOfThePreviousFigures)
{
    // The frame empties the per-stock lists when another stock is chosen.
    GameCenterPageData pageData;
    // Declared after pageData, whose address it takes, so it is destroyed before it.
    DataServiceInPlace serviceInPlace(&pageData);
    const std::string holdings = std::string("supervisors ") + kWithBond;
    const std::string basic = std::string("basic ") + kWithBond;
    struct Case {
        const char* name;
        int holdingsCode;  // 0: arrives; 401: refused once, then arrives
        // Matters only where the holdings arrive, since the profile is not asked for after they
        // fail.
        int profileCode;
    };
    const std::vector<Case> cases = {
        {"both replies arrive", 0, 0},
        {"holdings failed", 500, 0},
        {"holdings: no connection", 9038, 0},
        {"holdings unreadable", 9049, 0},
        {"profile failed", 0, 500},
        {"profile: no connection", 0, 9038},
        {"profile unreadable", 0, 9049},
        {"holdings refused, then arrive", 401, 0},
        {"profile refused, then arrives", 0, 401},
    };
    // A refusal counts as arriving because the reply helper follows it with a token and a good
    // reply.
    auto arrives = [](int code) { return code == 0 || code == 401; };
    // One reply: a refusal asks for a token, whose arrival asks again.
    auto reply = [&](int id, int code, const std::string& call, const std::function<void()>& fill) {
        requests.calls.clear();
        if (code == 401) {
            page->OnEvent(UIEvent(id, 401, 0, nullptr), nullptr);
            EXPECT_EQ(requests.calls, std::vector<std::string>{"token"});
            page->OnEvent(UIEvent(GameCenter::kMsgToken, 0, 0, nullptr), nullptr);
            // Drops whatever the token event may have called, so the repeated request is shown to
            // come from the update that follows.
            requests.calls.clear();
            page->Update(0.02f);
            EXPECT_EQ(requests.calls, std::vector<std::string>{call}) << "asked again";
            // Refused once only: the reply now goes on below as a good one, filling the list and
            // sending the arrival.
            code = 0;
        }
        // The list is filled before the event is sent because the page reads it while handling the
        // arrival. After a failure it stays empty.
        if (code == 0)
            fill();
        page->OnEvent(UIEvent(id, code, 0, nullptr), nullptr);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stock A, shown with everything held.
        frame->SelectStock(kListed);
        // Figures chosen to differ from stock B's later ones, so any of them found under B must be
        // left over from A. The fifth row becomes 99999 - 2222 - 3333 - 4444 = 90000.
        FillHoldings(5555, 2222, 3333, 4444, 99999);
        GameCenter::BasicData* a = FillBasic();
        a->text5 = "AlphaManager";
        a->text13 = "AlphaFoundry";
        a->value6 = 1.5;
        ShowAndStep();
        std::vector<std::string> figuresOfA = {"99,999", "AlphaManager", "AlphaFoundry", "1,500"};
        const auto& cells = Widget<ListBox>("DistribListBox")->Items;
        // Skips the first cell of each row, the category name, which is the same for every stock.
        // Five rows give ten cells, and with the four texts above that makes 14.
        for (size_t i = 0; i < cells.size(); ++i)
            if (i % 3 != 0)
                figuresOfA.push_back(cells[i]);
        ASSERT_EQ(figuresOfA.size(), 14u);
        std::vector<std::string> drawn = DrawnTexts();
        // All of A's figures must really be drawn first; otherwise finding them absent later would
        // prove nothing.
        for (const std::string& text : figuresOfA)
            ASSERT_TRUE(Has(drawn, text)) << text;

        // Stock B: asked for; from the first frame none of A's figures
        // shows under B's name, and the total reads "- -" until B's reply.
        frame->SelectStock(kWithBond);
        // The page decides whether to ask by what the list holds, so A's record must be gone
        // before the update or no request would follow.
        ASSERT_EQ(center->SupervisorList().Count(), 0);
        requests.calls.clear();
        page->Update(0.02f);
        EXPECT_EQ(requests.calls, std::vector<std::string>{holdings});
        {
            const std::vector<std::string> waiting = DrawnTexts();
            for (const std::string& text : figuresOfA)
                EXPECT_FALSE(Has(waiting, text)) << text << " of the previous stock while B's replies are awaited";
            EXPECT_TRUE(Has(waiting, "- -"));
            EXPECT_TRUE(page->GetSlices().empty());
        }

        reply(GameCenter::kMsgSupervisorData, c.holdingsCode, holdings, [&] { FillHoldings(300, 100, 200, 300, 1000); });
        if (arrives(c.holdingsCode)) {
            requests.calls.clear();
            page->Update(0.02f);
            EXPECT_EQ(requests.calls, std::vector<std::string>{basic});
            reply(GameCenter::kMsgBasicData, c.profileCode, basic, [&] {
                GameCenter::BasicData* b = FillBasic();
                // FillBasic writes stock A's key, so it is replaced to make the record B's.
                b->key = kWithBond;
                b->text5 = "BetaManager";
                b->value6 = 2.25;
            });
        } else {
            requests.calls.clear();
            page->Update(0.02f);
            EXPECT_TRUE(requests.calls.empty()) << "a failed reply ends the showing's requests";
        }

        drawn = DrawnTexts();
        for (const std::string& text : figuresOfA)
            EXPECT_FALSE(Has(drawn, text)) << text << " of the previous stock";
        // B's holdings, or the page without them.
        const bool holdingsOfB = arrives(c.holdingsCode);
        EXPECT_EQ(Has(drawn, "1,000"), holdingsOfB);
        EXPECT_EQ(Widget("SharesLabel")->Visible, holdingsOfB);
        EXPECT_EQ(Widget("SharesTitleLabel")->Visible, holdingsOfB);
        EXPECT_EQ(page->GetSlices().size(), holdingsOfB ? 5u : 0u);
        EXPECT_EQ(Widget<ListBox>("DistribListBox")->Items.size(), holdingsOfB ? 15u : 0u);
        // B's profile, or the one entry saying there is none.
        const bool profileOfB = holdingsOfB && arrives(c.profileCode);
        EXPECT_EQ(Has(drawn, "BetaManager"), profileOfB);
        EXPECT_EQ(Has(drawn, "2,250"), profileOfB);
        if (!profileOfB) {
            EXPECT_EQ(Titles(), std::vector<std::string>{S(88)});
            EXPECT_TRUE(Has(drawn, S(88)));
        }
    }
}

// A new page size lays the profile out again for that size: each entry as
// tall as its title and its content there, one under the other, as a profile
// built afresh at that size is; growing, shrinking and back.
TEST_F(SupervisorPage, AfterEachResizeTheProfileIsLaidOutForTheNewSize)
{
    GameCenter::BasicData* record = FillBasic();
    // Long enough to wrap differently as the width changes, so an entry keeping its old height
    // would show up in the comparison.
    record->text13 = "Foundry services for logic, memory and mixed-signal parts, packaging and testing, "
                     "with design support for customers in many markets around the world";
    page->BuildProfile();
    for (const auto& size : {std::pair<int, int>{1920, 1080}, {800, 600}, {1280, 720}, {2560, 1440}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        page->ResizeTo(size.first, size.second);
        std::vector<std::pair<int, int>> resized;
        for (const auto& entry : page->GetEntries())
            resized.emplace_back(entry.Top, entry.Height);
        // Also guards the comparison below, where two empty lists would count as equal.
        ASSERT_GE(resized.size(), 8u);
        const int titleHeight = Widget("TitleLabel")->Height;
        int y = 0;
        for (const auto& entry : page->GetEntries()) {
            EXPECT_EQ(entry.Top, y) << entry.Title;
            EXPECT_GE(entry.Height, titleHeight) << entry.Title;
            y += entry.Height;
        }
        // The positions after the resize are already saved, so this rebuild gives an independent
        // reference. It also means each further size starts from a freshly built profile.
        page->BuildProfile();
        std::vector<std::pair<int, int>> afresh;
        for (const auto& entry : page->GetEntries())
            afresh.emplace_back(entry.Top, entry.Height);
        EXPECT_EQ(resized, afresh);
    }
}

TEST_F(SupervisorPage, AfterAResizeThePieIsACentredSquareInTheGap)
{
    for (const auto& size : {std::pair<int, int>{1920, 1080}, {1280, 720}, {800, 1000}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        page->OnSize(size.first, size.second);
        const Control* pie = Widget("PiePanel");
        const Control* disc = Widget("ColorPanel");
        const Control* list = Widget("DistribListBox");
        const Control* shares = Widget("SharesLabel");
        const Control* left = Widget("LeftBasePanel");
        const Control* bg = Widget("BgPanel");
        EXPECT_EQ(list->Top + list->Height, bg->Top + bg->Height);
        // The free height between the bottom of the total's label and the top of the table. The
        // pie may fill at most nine tenths of it: a gap of 400 allows 360.
        const int gap = list->Top - shares->Height - shares->Top;
        EXPECT_EQ(pie->Width, pie->Height);
        EXPECT_EQ(disc->Width, disc->Height);
        EXPECT_EQ(disc->Height, pie->Height);
        EXPECT_LE(pie->Height, static_cast<int>(gap * 0.9f));
        // Halving whole pixels can lose one when a width is odd, so the two centres may differ by
        // 1.
        EXPECT_LE(std::abs((pie->Left + pie->Width / 2) - (left->Left + left->Width / 2)), 1);
        EXPECT_EQ(pie->Left, disc->Left);
        EXPECT_EQ(pie->Top, disc->Top);
        EXPECT_EQ(Widget("RightBasePanel")->Height, bg->Height);
    }
}

// A profile longer than its panel shows every entry that begins inside the
// panel, the one the panel's bottom cuts among them (its title and the lines
// above the bottom), at each size; none below the bottom is drawn.
TEST_F(SupervisorPage, AProfileLongerThanItsPanelShowsTheEntryTheBottomCuts)
{
    // The page is shown and run before the long record exists, so the drawing below is of a page
    // already on screen.
    page->SetVisible(true);
    Run(0.1f);
    GameCenter::BasicData* record = FillBasic();
    std::string business;
    for (int i = 0; i < 60; ++i)
        business += "Foundry services for logic, memory and mixed-signal parts. ";
    record->text13 = business;
    Control* panel = Widget("DataListPanel");
    for (const auto& size : {std::pair<int, int>{1920, 1080}, {1280, 720}, {2560, 1440}, {1000, 900}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        page->ResizeTo(size.first, size.second);
        // The record was changed directly and no event announces it, so the page is built again at
        // each size.
        page->BuildProfile();
        const auto& entries = page->GetEntries();
        ASSERT_GE(entries.size(), 8u);
        int cut = 0;
        // Counts entries that begin above the panel's bottom and end below it. As entries are
        // stacked without gaps, there can be at most one.
        for (const auto& entry : entries)
            cut += entry.Top < panel->Height && entry.Top + entry.Height > panel->Height;
        // Without an entry that crosses the bottom, this size would not test the cut at all, so
        // the test stops instead of passing idly.
        ASSERT_EQ(cut, 1) << "no entry runs past the panel's bottom";
        const std::vector<std::string> texts = DrawnTexts();
        // A title must be drawn exactly when its entry begins above the bottom; one that begins
        // right on it, with Top equal to the height, must not be.
        for (const auto& entry : entries)
            EXPECT_EQ(Has(texts, entry.Title), entry.Top < panel->Height) << entry.Title << " at " << entry.Top;
    }
}

} // namespace
