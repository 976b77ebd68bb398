// The walk's checks across shots, on areas and texts made up for the case:
// which notices lie over controls a person reaches for ("covers"), which
// figures a resize or a return to a page loses, or shows without their
// sign or colour ("lost"), which figures of
// the first frame after a change of stock are the old stock's ("stale"),
// and which registered screens no walk showed.
#include "journeywalk.h"

#include "Vexo/ui/control.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/pagefactory.h"
#include "source/shell/programpages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Details(const JourneyShot& shot, const std::string& kind)
{
    std::vector<std::string> details;
    for (const JourneyFinding& f : shot.findings)
        if (f.kind == kind)
            details.push_back(f.detail);
    return details;
}

// Text colours as the program draws them, packed (R | G << 8 | B << 16 | A << 24).
constexpr uint32_t kRed = 0xFF3030FFu;
constexpr uint32_t kGreen = 0xFF20D020u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kYellow = 0xFF00FFFFu;

ShapeDisplay::DrawnText Text(const std::string& text, int left = 0, int top = 0, uint32_t color = kWhite)
{
    ShapeDisplay::DrawnText t;
    t.text = text;
    t.box = ShapeRect(left, top, left + 60, top + 20);
    t.color = color;
    return t;
}

// The top bar's buttons at the right of a 1536 wide window, as the notice
// finds them.
const std::vector<JourneyArea> kTopBar = {
    {"MainFrameUI.MenuButton10", ShapeRect(1072, 10, 1171, 54)},
    {"MainFrameUI.BrowseButton", ShapeRect(1190, 10, 1261, 54)},
    {"MainFrameUI.LogoutButton", ShapeRect(1421, 10, 1520, 54)},
    // The watch list under the bar: far larger than a notice.
    {"ViewStockUI.ListPanel", ShapeRect(0, 120, 1536, 864)},
    // A column of buttons, taller than a notice but narrow.
    {"ViewPageframeUI.PageButton3", ShapeRect(1500, 60, 1536, 700)},
    // The institutional boards' last list's scroll bar down to the window's
    // foot, left of the column.
    {"TopLegalUI.TotalScrollBar", ShapeRect(1480, 170, 1496, 864)},
};

TEST(JourneyWalk, ANoticeCoversNoControl)
{
    struct Case {
        const char* name;
        ShapeRect box;
        std::vector<std::string> covered;
    };
    const Case cases[] = {
        {"at the top right, over the bar's buttons", ShapeRect(1088, 0, 1536, 160),
         {"NotePopupUI.BgPanel over MainFrameUI.MenuButton10", "NotePopupUI.BgPanel over MainFrameUI.BrowseButton",
          "NotePopupUI.BgPanel over MainFrameUI.LogoutButton",
          "NotePopupUI.BgPanel over ViewPageframeUI.PageButton3"}},
        {"beside every button, over part of the list", ShapeRect(600, 300, 1048, 460), {}},
        {"touching a button's edge only", ShapeRect(600, 54, 1072, 214), {}},
        {"over the narrow column", ShapeRect(1300, 300, 1530, 460),
         {"NotePopupUI.BgPanel over ViewPageframeUI.PageButton3", "NotePopupUI.BgPanel over TopLegalUI.TotalScrollBar"}},
        {"in a list's empty foot, over the lower end of its scroll bar", ShapeRect(1100, 700, 1490, 860),
         {"NotePopupUI.BgPanel over TopLegalUI.TotalScrollBar"}},
        {"in the same foot, just clear of the scroll bar", ShapeRect(1032, 700, 1480, 860), {}},
        {"hidden: no area", ShapeRect(), {}},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        CheckNothingCovers(shot, {{"NotePopupUI.BgPanel", c.box}}, kTopBar);
        EXPECT_EQ(Details(shot, "covers"), c.covered) << c.name;
    }
}

// What the notice's check lists under it: controls that answer a click, and
// scroll bars, which answer none but are dragged and pressed.
TEST(JourneyWalk, ScrollBarsAreReachedForAsClickableControlsAre)
{
    auto clickable = [](Control& c) { c.handlers.onClick = [](Control*) {}; };
    auto hide = [](Control& c) { c.Visible = false; };
    auto flat = [](Control& c) { c.Width = 0; };
    auto disable = [](Control& c) { c.Enabled = false; };
    auto unpickable = [](Control& c) { c.Pickable = false; };
    auto nothing = [](Control&) {};
    struct Case {
        const char* name;
        bool scrollBar;
        void (*change)(Control&);
        bool reached;
    };
    const Case cases[] = {
        {"a button", false, +clickable, true},
        {"a panel that answers nothing", false, +nothing, false},
        {"a shown scroll bar", true, +nothing, true},
        {"a hidden scroll bar", true, +hide, false},
        {"a scroll bar with no width", true, +flat, false},
        {"a disabled scroll bar", true, +disable, false},
        {"a scroll bar the pointer passes through", true, +unpickable, false},
        {"a hidden button", false, [](Control& c) { c.handlers.onClick = [](Control*) {}; c.Visible = false; }, false},
    };
    for (const Case& c : cases) {
        RefPtr<Control> control =
            c.scrollBar ? RefPtr<Control>(RefPtr<ScrollBar>::Adopt(new ScrollBar)) : RefPtr<Control>::Adopt(new Control);
        control->Left = 1480;
        control->Top = 150;
        control->Width = 16;
        control->Height = 650;
        if (c.scrollBar)
            static_cast<ScrollBar*>(control.Get())->Orientation = ScrollBar::VERTICAL;
        c.change(*control);
        EXPECT_EQ(ReachedFor(*control), c.reached) << c.name;
    }
}

TEST(JourneyWalk, AResizeKeepsEveryFigure)
{
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::vector<std::string> lost;
    };
    const Case cases[] = {
        {"the same figures elsewhere", {"+12.35", "1,234", "-0.50%"}, {"-0.50%", "+12.35", "1,234"}, {}},
        {"a figure gone", {"+12.35", "1,234", "43.10"}, {"+12.35", "43.10"}, {"1,234 is gone after a resize"}},
        {"signs dropped", {"+12.35億", "-3.20億", "9.15億"}, {"12.35億", "3.20億", "9.15億"},
         {"+12.35億 reads 12.35億 after a resize", "-3.20億 reads 3.20億 after a resize"}},
        {"a sign turned", {"+0.45"}, {"-0.45"}, {"+0.45 reads -0.45 after a resize"}},
        {"the clock moved on", {"10:31:05", "17,250.32"}, {"10:31:07", "17,250.32"}, {}},
        {"words are no figures", {"主力成本", "2330 台積電"}, {}, {}},
        {"one of two equal figures gone: named once", {"0.00", "0.00", "5"}, {"5"}, {"0.00 is gone after a resize"}},
        {"new figures after are no finding", {"5"}, {"5", "6.10"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<ShapeDisplay::DrawnText> before, after;
        for (const std::string& t : c.before)
            before.push_back(Text(t));
        for (const std::string& t : c.after)
            after.push_back(Text(t, 300, 40));
        JourneyShot shot;
        CheckFiguresKept(shot, "after a resize", before, after);
        EXPECT_EQ(Details(shot, "lost"), c.lost) << c.name;
    }
}

// At another size a list may hold a row fewer (its last row goes below its
// edge) and a text may wrap at another place: neither loses a figure. A row
// the list still shows, and a figure that is only part of a longer number
// after, do.
TEST(JourneyWalk, AResizeMayShowAListRowFewerAndWrapALineElsewhere)
{
    struct Place {
        std::string text;
        int left, top;
        uint32_t color;
        bool clipped;
    };
    // The watch list's last two rows at 1280x800, each a code and name, a
    // price, its change and percentage and a ratio, clipped to their cells.
    const std::vector<Place> rows = {
        {"1236 韶璞建設", 3, 661, kWhite, true}, {"80.6", 239, 648, kRed, true},
        {"-0.6", 253, 668, kGreen, true},       {"(-0.74%)", 237, 686, kGreen, true},
        {"1241 翎昕網通", 3, 721, kWhite, true}, {"103.0", 239, 708, kWhite, true},
        {"+0.0", 253, 728, kWhite, true},       {"(0.00%)", 237, 746, kWhite, true},
        {"0.7", 119, 754, kWhite, true},
    };
    const std::vector<Place> firstRow(rows.begin(), rows.begin() + 4);
    // A trade list's rows, newest first: its time, the price and the lots.
    const std::vector<Place> trades = {
        {"10:30:20", 1080, 600, kWhite, false}, {"6.00", 1180, 600, kRed, false}, {"5", 1380, 600, kRed, false},
        {"10:30:15", 1080, 625, kWhite, false}, {"6.01", 1180, 625, kRed, false}, {"2", 1380, 625, kRed, false},
        {"10:29:45", 1080, 650, kWhite, false}, {"5.99", 1180, 650, kGreen, false}, {"1", 1380, 650, kGreen, false},
    };
    // A new trade came meanwhile: it stands first, and the oldest went below
    // the list's edge.
    std::vector<Place> movedOn = {{"10:30:25", 1080, 600, kWhite, false},
                                  {"6.00", 1180, 600, kRed, false},
                                  {"3", 1380, 600, kRed, false}};
    for (size_t i = 0; i < 6; ++i)
        movedOn.push_back({trades[i].text, trades[i].left, trades[i].top + 25, trades[i].color, false});
    std::vector<Place> lastTradeWithoutLots(trades.begin(), trades.end() - 1);
    struct Case {
        const char* name;
        std::vector<Place> before;
        std::vector<Place> after;
        std::vector<std::string> lost;
    };
    const Case cases[] = {
        {"the list's last row below its edge", rows, firstRow, {}},
        {"the list's last row drawn below its edge, clipped out of view",
         rows,
         {rows[0], rows[1], rows[2], rows[3], {"1241 翎昕網通", 3, 900, kWhite, true}},
         {}},
        {"the list's last row still shown, without its figures",
         rows,
         {rows[0], rows[1], rows[2], rows[3], rows[4]},
         {"103.0 is gone after a resize", "+0.0 is gone after a resize", "(0.00%) is gone after a resize",
          "0.7 is gone after a resize"}},
        {"a figure beyond the row that went is lost",
         {{"1241 翎昕網通", 3, 721, kWhite, false}, {"103.0", 239, 708, kWhite, false},
          {"17,250.32", 900, 721, kWhite, false}},
         {},
         {"17,250.32 is gone after a resize"}},
        {"a note's figure wrapped into its sentence",
         {{"7.73%。", 1617, 813, kWhite, false}},
         {{"累積收盤價跌幅達7.73%。", 1280, 700, kWhite, false}},
         {}},
        {"a note's figure wrapped across two lines",
         {{"7.73%。", 1617, 813, kWhite, false}},
         {{"累積收盤價跌幅達7.73", 1280, 700, kWhite, false}, {"%。", 1280, 720, kWhite, false}},
         {}},
        {"a read-out cut by its wrap shown whole",
         {{"324.5 -2.5(-0.76", 607, 258, kGreen, false}},
         {{"324.5 -2.5(-0.76%)▼", 580, 280, kGreen, false}},
         {}},
        {"a figure that is part of a longer number after",
         {{"10.75", 100, 100, kWhite, false}},
         {{"110.75 張", 100, 100, kWhite, false}},
         {"10.75 is gone after a resize"}},
        {"a trade list moved on by a new trade: its oldest row below the edge", trades, movedOn, {}},
        {"a trade list gone whole", trades, {}, {"6.00 is gone after a resize", "5 is gone after a resize",
                                                 "6.01 is gone after a resize", "2 is gone after a resize",
                                                 "5.99 is gone after a resize", "1 is gone after a resize"}},
        {"a trade still listed without its lots", trades, lastTradeWithoutLots, {"1 is gone after a resize"}},
        {"a wrapped figure that lost its colour",
         {{"324.5 -2.5(-0.76", 607, 258, kGreen, false}},
         {{"324.5 -2.5(-0.76%)▼", 580, 280, kWhite, false}},
         {"324.5 -2.5(-0.76 is gone after a resize"}},
    };
    auto texts = [](const std::vector<Place>& places) {
        std::vector<ShapeDisplay::DrawnText> out;
        for (const Place& p : places) {
            ShapeDisplay::DrawnText t = Text(p.text, p.left, p.top, p.color);
            t.clipping = p.clipped;
            t.clip = t.box;
            // The list's cells end at its edge, at 800.
            if (p.clipped && t.clip.bottom > 800)
                t.clip = ShapeRect(t.box.left, t.box.top, t.box.right, std::max(t.box.top, 800));
            out.push_back(t);
        }
        return out;
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        CheckFiguresKept(shot, "after a resize", texts(c.before), texts(c.after));
        EXPECT_EQ(Details(shot, "lost"), c.lost) << c.name;
    }
}

// A page left for another and shown again, as a person switches: its texts
// before and after, each a figure or a word in its colour on a row of the
// page (the page may draw a figure on another row when it comes back; the
// market runs on meanwhile, so a live figure may read newer in its place).
TEST(JourneyWalk, APageShownAgainKeepsEveryFigure)
{
    struct Drawn {
        const char* text;
        uint32_t color;
        int row;
    };
    struct Case {
        const char* name;
        std::vector<Drawn> before;
        std::vector<Drawn> after;
        std::vector<std::string> lost;
    };
    const Case cases[] = {
        {"the page as it was",
         {{"外資", kWhite, 0}, {"+1,234", kRed, 1}, {"投信", kWhite, 2}, {"-56", kGreen, 3}, {"43.10", kWhite, 4}},
         {{"43.10", kWhite, 0}, {"-56", kGreen, 1}, {"外資", kWhite, 2}, {"+1,234", kRed, 3}, {"投信", kWhite, 4}},
         {}},
        {"the figure block beside the chart blank: its labels only",
         {{"外資", kWhite, 0}, {"+1,234", kRed, 1}, {"投信", kWhite, 2}, {"-56", kGreen, 3}, {"量能", kWhite, 4},
          {"12,345", kWhite, 5}},
         {{"外資", kWhite, 0}, {"投信", kWhite, 2}, {"量能", kWhite, 4}},
         {"+1,234 is gone after switching away and back", "-56 is gone after switching away and back",
          "12,345 is gone after switching away and back"}},
        {"the parts' colours lost: all white, in their places",
         {{"+12.35億", kRed, 0}, {"-3.20億", kGreen, 1}, {"9.15億", kRed, 2}},
         {{"+12.35億", kWhite, 0}, {"-3.20億", kWhite, 1}, {"9.15億", kWhite, 2}},
         {"+12.35億 loses its red after switching away and back", "-3.20億 loses its green after switching away and back",
          "9.15億 loses its red after switching away and back"}},
        {"a fall drawn as a rise", {{"-0.45", kGreen, 0}}, {{"-0.45", kRed, 3}},
         {"-0.45 loses its green after switching away and back"}},
        {"signs dropped", {{"+0.45", kRed, 0}}, {{"0.45", kRed, 0}}, {"+0.45 reads 0.45 after switching away and back"}},
        {"a plain figure in another colour (a row under the pointer)", {{"43.10", kWhite, 0}}, {{"43.10", kYellow, 0}}, {}},
        {"one figure twice, red and plain: both again, elsewhere",
         {{"1.50", kRed, 0}, {"1.50", kWhite, 1}},
         {{"1.50", kWhite, 4}, {"1.50", kRed, 5}},
         {}},
        {"one figure twice, red and plain: the red one white",
         {{"1.50", kRed, 0}, {"1.50", kWhite, 1}},
         {{"1.50", kWhite, 0}, {"1.50", kWhite, 1}},
         {"1.50 loses its red after switching away and back"}},
        {"a figure twice, one of them gone: no finding for a count",
         {{"2", kWhite, 0}, {"2", kWhite, 1}}, {{"2", kWhite, 0}}, {}},
        {"a live index and a count moved on in their places",
         {{"16982.82", kRed, 0}, {"+12.35", kRed, 1}, {"1,898", kWhite, 2}},
         {{"16990.11", kRed, 0}, {"+19.64", kRed, 1}, {"1,904", kWhite, 2}},
         {}},
        {"a figure moved on elsewhere is no newer figure of its place",
         {{"16982.82", kRed, 0}}, {{"16990.11", kRed, 3}},
         {"16982.82 is gone after switching away and back"}},
        {"another kind of figure in its place: a price where a change was",
         {{"+12.35", kRed, 0}, {"(-0.47%)", kGreen, 1}}, {{"31.20", kRed, 0}, {"(-0.47)", kGreen, 1}},
         {"+12.35 is gone after switching away and back", "(-0.47%) is gone after switching away and back"}},
        {"a rise in its place that turned white is no newer figure",
         {{"+12.35", kRed, 0}}, {{"+12.40", kWhite, 0}},
         {"+12.35 is gone after switching away and back"}},
    };
    for (const Case& c : cases) {
        std::vector<ShapeDisplay::DrawnText> before, after;
        for (const Drawn& d : c.before)
            before.push_back(Text(d.text, 20, 100 + 24 * d.row, d.color));
        for (const Drawn& d : c.after)
            after.push_back(Text(d.text, 20, 100 + 24 * d.row, d.color));
        JourneyShot shot;
        CheckFiguresShownAgain(shot, "after switching away and back", before, after);
        EXPECT_EQ(Details(shot, "lost"), c.lost) << c.name;
    }
}

TEST(JourneyWalk, TheFirstFrameAfterAChangeShowsNoOldFigure)
{
    const JourneyStock was{"1194", "甲"}, now{"1104", "乙"};
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> first;
        std::vector<std::string> settled;
        std::vector<std::string> stale;
    };
    const Case cases[] = {
        {"the old close and average at first sight", {"81.20", "80.55", "20", "1,204"},
         {"81.20", "80.55", "20"}, {"109.50", "108.70", "20"}, {"81.20", "80.55"}},
        {"an empty page at first sight", {"81.20", "80.55"}, {}, {"109.50"}, {}},
        {"the new stock's own figures", {"81.20"}, {"109.50"}, {"109.50"}, {}},
        {"a figure both stocks show (an axis step)", {"10.00", "81.20"}, {"10.00"}, {"10.00", "109.50"}, {}},
        {"counts and times are no prices", {"20", "1,204", "10:31:05"}, {"20", "1,204", "10:31:05"}, {"109.50"}, {}},
        {"the old last trade once, though drawn twice", {"81.20"}, {"81.20", "81.20"}, {"109.50"}, {"81.20"}},
    };
    for (const Case& c : cases) {
        JourneyStockView before, first, settled;
        before.pageTexts = c.before;
        first.pageTexts = c.first;
        settled.pageTexts = c.settled;
        JourneyShot shot;
        CheckOldFigures(shot, "AnalyseLegalUI", before, first, settled, was, now);
        std::vector<std::string> shown;
        for (const JourneyFinding& f : shot.findings) {
            EXPECT_EQ(f.kind, "stale") << c.name;
            shown.push_back(f.where);
        }
        EXPECT_EQ(shown, c.stale) << c.name;
    }
}

TEST(JourneyWalk, TheScreensNoShotShowed)
{
    struct Case {
        const char* name;
        std::vector<std::string> screens;  // JourneyShot::screens of each shot
        std::vector<std::string> missing;
    };
    const std::vector<std::string> registered = {"ViewStockUI", "AnalyseSupervisorUI", "AnalyseKUI", "NewsUI"};
    const Case cases[] = {
        {"every screen shown", {"MainFrameUI+ViewStockUI+AnalyseKUI", "MainFrameUI+NewsUI", "AnalyseSupervisorUI"}, {}},
        {"a page never on screen", {"MainFrameUI+ViewStockUI+AnalyseKUI", "MainFrameUI+NewsUI"},
         {"AnalyseSupervisorUI"}},
        {"a name within another is not that screen", {"MainFrameUI+ViewStockUIX+AnalyseKUI+NewsUI"},
         {"AnalyseSupervisorUI", "ViewStockUI"}},
        {"no shot", {}, {"AnalyseKUI", "AnalyseSupervisorUI", "NewsUI", "ViewStockUI"}},
    };
    for (const Case& c : cases) {
        std::set<std::string> shown;
        for (const std::string& screens : c.screens) {
            JourneyShot shot;
            shot.screens = screens;
            for (const std::string& name : ScreensOf(shot))
                shown.insert(name);
        }
        EXPECT_EQ(ScreensNotShown(registered, shown), c.missing) << c.name;
    }
}

// A link's click that shows its page is no finding; one that shows another
// page, or none, is "stuck". And each link names a page of the program's
// registry (a page the walk cannot show otherwise), reached from a screen
// of it.
TEST(JourneyWalk, ALinkShowsThePageItNames)
{
    const JourneyLink link = {0, "Market1UI", "ViewRankButton", "StockRankingUI"};
    struct Case {
        const char* name;
        std::string shown;
        std::vector<std::string> stuck;
    };
    const Case cases[] = {
        {"its page", "StockRankingUI", {}},
        {"another page", "MarketPageframeUI", {"Market1UI's ViewRankButton showed MarketPageframeUI, not StockRankingUI"}},
        {"a page whose name holds the link's", "StockRankingUIX",
         {"Market1UI's ViewRankButton showed StockRankingUIX, not StockRankingUI"}},
        {"no page", "none", {"Market1UI's ViewRankButton showed no page, not StockRankingUI"}},
        {"nothing named", "", {"Market1UI's ViewRankButton showed no page, not StockRankingUI"}},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        CheckLinkOpened(shot, link, c.shown);
        EXPECT_EQ(Details(shot, "stuck"), c.stuck) << c.name;
        EXPECT_EQ(shot.findings.size(), c.stuck.size()) << c.name;
    }
    RegisterProgramPages();
    const std::vector<std::string> registered = PageFactory::RegisteredNames();
    std::set<std::string> opened;
    for (const JourneyLink& l : JourneyMarketLinks()) {
        EXPECT_NE(std::find(registered.begin(), registered.end(), l.opens), registered.end()) << l.opens;
        EXPECT_TRUE(opened.insert(l.opens).second) << l.opens << " linked twice";
        // The control is one of its overview's layout (the screen's class in
        // lower case names its layout file).
        std::string file = l.from;
        std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
        std::ifstream in(std::string(MORV_SOURCE_DIR) + "/media/" + file + ".xml");
        ASSERT_TRUE(in) << file;
        const std::string layout((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(layout.find(std::string("<Name>") + l.control + "</Name>"), std::string::npos)
            << l.control << " in " << file;
    }
}

}  // namespace
