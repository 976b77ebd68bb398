// The journey's text checks on drawn texts alone: which cut texts count as
// "clipped" and which are a list's rows going on past its edge (and which
// are cut by the top of a list or text box at its start); which texts
// wholly outside their clip were pushed out of it and which scrolled out of
// view; what a scrolling view's bars can bring into sight, which is not
// "outside"; which tables hold rows yet draw none ("empty"); which rows
// of tabs draw their chosen tab as the others ("unmarked"); and which
// main frames leave a band of their window empty ("band").
#include "journeychecks.h"
#include "journeyreport.h"

#include "Vexo/display/decodedpicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

ShapeDisplay::DrawnText ClippedText(const ShapeRect& box, const ShapeRect& clip)
{
    ShapeDisplay::DrawnText t;
    t.text = "10:29:50";
    t.box = box;
    t.clipping = true;
    t.clip = clip;
    return t;
}

// The shot's findings of any of the kinds.
int Findings(const JourneyShot& shot, std::initializer_list<const char*> kinds)
{
    int n = 0;
    for (const JourneyFinding& f : shot.findings)
        for (const char* kind : kinds)
            n += f.kind == kind;
    return n;
}

int Clipped(const JourneyShot& shot) { return Findings(shot, {"clipped"}); }

// The report keeps what it writes (names, pictures, findings) and lets the
// texts a shot was checked with go when asked, so a long walk holds no more
// than its findings.
TEST(JourneyChecks, TheReportForgetsTextsAndKeepsFindings)
{
    // A folder of its own: the report starts by emptying its folder.
    const std::string folder = testing::TempDir() + "journeychecks-report-" + std::to_string(getpid());
    JourneyReport report(folder);
    for (int i = 0; i < 3; ++i) {
        JourneyShot shot;
        shot.name = "shot-" + std::to_string(i);
        shot.texts.assign(500, ClippedText(ShapeRect(0, 0, 60, 20), ShapeRect(0, 0, 50, 20)));
        shot.covered.assign(500, false);
        shot.findings.push_back({"clipped", "a text", ""});
        report.Add("run", shot);
    }
    report.ForgetTexts();
    ASSERT_EQ(report.Entries().size(), 3u);
    for (const JourneyReport::Entry& entry : report.Entries()) {
        SCOPED_TRACE(entry.shot.name);
        EXPECT_TRUE(entry.shot.texts.empty());
        EXPECT_EQ(entry.shot.texts.capacity(), 0u);
        EXPECT_TRUE(entry.shot.covered.empty());
        EXPECT_EQ(entry.shot.findings.size(), 1u);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST(JourneyChecks, OnlyTheLastRowOfAListCutByItsBottomIsForgiven)
{
    // A trade list 944..1272 x 600..741 with rows 21 high; its last row's
    // cells show 7 of their pixels, the text box is 24 high.
    const JourneyList tradeList{ShapeRect(944, 600, 1272, 741), 21};
    const JourneyList shortList{ShapeRect(944, 700, 1272, 741), 21};
    struct Case {
        const char* what;
        ShapeRect box;
        ShapeRect clip;
        std::vector<JourneyList> lists;
        int clipped;
    } cases[] = {
        {"last row cut by the list's bottom", ShapeRect(953, 733, 1015, 757), ShapeRect(944, 735, 1019, 742),
         {tradeList}, 0},
        {"the same cut with no list there", ShapeRect(953, 733, 1015, 757), ShapeRect(944, 735, 1019, 742), {}, 1},
        {"a list two rows tall is a label", ShapeRect(953, 733, 1015, 757), ShapeRect(944, 735, 1019, 742),
         {shortList}, 1},
        {"cut sideways in the last row", ShapeRect(1000, 733, 1040, 757), ShapeRect(944, 735, 1019, 742),
         {tradeList}, 1},
        {"a cell cut above the list's bottom", ShapeRect(953, 690, 1015, 714), ShapeRect(944, 692, 1019, 699),
         {tradeList}, 1},
        {"the first row cut by the list's top", ShapeRect(953, 590, 1015, 614), ShapeRect(944, 607, 1019, 622),
         {tradeList}, 1},
        {"a whole last row", ShapeRect(953, 716, 1015, 740), ShapeRect(944, 718, 1019, 742), {tradeList}, 0},
        // The next row starts at the bottom edge: its cell's extra pixel for
        // the grid's last line is all of it that shows.
        {"a row starting at the list's bottom", ShapeRect(953, 739, 1015, 763), ShapeRect(944, 741, 1019, 742),
         {tradeList}, 0},
        {"a row starting past the list's bottom", ShapeRect(953, 741, 1015, 765), ShapeRect(944, 743, 1019, 744),
         {tradeList}, 1},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.width = 1280;
        shot.height = 800;
        shot.texts.push_back(ClippedText(c.box, c.clip));
        CheckShotTexts(shot, c.lists);
        EXPECT_EQ(Clipped(shot), c.clipped) << c.what;
    }
}

// The mail form's content box at 1536 x 864: 64..1024 x 371..675, lines 31
// high, its hint drawn centred on its top edge until the layout put it at
// the top of its first line.
TEST(JourneyChecks, ALineCutByTheTopOfATextBoxAtItsStartIsCut)
{
    const ShapeRect box(64, 371, 1024, 675);
    const JourneyList atStart{box, 31, true};
    const JourneyList scrolled{box, 31, false};
    const ShapeRect halfAbove(65, 357, 215, 385);
    const ShapeRect firstLine(65, 372, 215, 400);
    struct Case {
        const char* what;
        ShapeRect text;
        std::vector<JourneyList> lists;
        int clipped;
    } cases[] = {
        {"first line half above the box at its start", halfAbove, {atStart}, 1},
        {"a line scrolled half out of the box", halfAbove, {scrolled}, 0},
        {"first line wholly in the box", firstLine, {atStart}, 0},
        {"a tall clip alone forgives it", halfAbove, {}, 0},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.width = 1536;
        shot.height = 864;
        shot.texts.push_back(ClippedText(c.text, box));
        CheckShotTexts(shot, c.lists);
        EXPECT_EQ(Clipped(shot), c.clipped) << c.what;
    }
}

int Cut(const JourneyShot& shot) { return Findings(shot, {"clipped", "outside"}); }

// A chart wall of 1536 x 820: its cell area ends at 804 above a hidden bar
// row, and its vertical bar can still move it 759 pixels down.
const JourneyScrollView kWall{ShapeRect(0, 45, 1520, 804), ShapeRect(0, 45, 1520, 1563)};
// The same wall at 1280 x 682 with both bars: cells run on below and right.
const JourneyScrollView kWideWall{ShapeRect(0, 37, 1268, 666), ShapeRect(0, 37, 1440, 1477)};

TEST(JourneyChecks, OnlyWhatAViewInTheWindowCanScrollIntoSightIsReachable)
{
    struct Case {
        const char* what;
        ShapeRect control;
        std::vector<JourneyScrollView> views;
        int width, height;
        bool reachable;
    } cases[] = {
        {"a cell rows below the window", ShapeRect(0, 1310, 380, 1563), {kWall}, 1536, 820, true},
        {"a cell running past the content", ShapeRect(0, 1310, 380, 1600), {kWall}, 1536, 820, false},
        {"a control beside the view", ShapeRect(1520, 900, 1600, 1000), {kWall}, 1536, 820, false},
        {"no scrolling view", ShapeRect(0, 1310, 380, 1563), {}, 1536, 820, false},
        {"a view itself past the window", ShapeRect(0, 1310, 380, 1563),
         {{ShapeRect(0, 45, 1520, 900), ShapeRect(0, 45, 1520, 1563)}}, 1536, 820, false},
        {"a cell right of a narrow window", ShapeRect(1080, 37, 1440, 277), {kWideWall}, 1280, 682, true},
        {"a cell below and right", ShapeRect(1080, 1237, 1440, 1477), {kWideWall}, 1280, 682, true},
        {"the other view's cell", ShapeRect(1080, 1237, 1440, 1477), {kWall}, 1280, 682, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReachableByScrolling(c.control, c.width, c.height, c.views), c.reachable) << c.what;
}

TEST(JourneyChecks, ATextCutOnlyWhereAScrollingViewEndsIsNotCut)
{
    struct Case {
        const char* what;
        ShapeRect box;
        ShapeRect clip;
        std::vector<JourneyScrollView> views;
        int cut;
    } cases[] = {
        {"a name of the next row, cut by the window", ShapeRect(10, 810, 148, 842), ShapeRect(6, 806, 374, 840),
         {kWall}, 0},
        {"the same with no scrolling view", ShapeRect(10, 810, 148, 842), ShapeRect(6, 806, 374, 840), {}, 1},
        {"cut by its own label inside the view", ShapeRect(10, 500, 148, 530), ShapeRect(6, 500, 100, 530),
         {kWall}, 1},
        {"a row scrolled half up past the view's top", ShapeRect(10, 30, 148, 62), ShapeRect(6, 45, 374, 80),
         {{ShapeRect(0, 45, 1520, 804), ShapeRect(0, 0, 1520, 1563)}}, 0},
        {"a view's text cut by the window but past its content", ShapeRect(1500, 810, 1560, 842),
         ShapeRect(1500, 806, 1560, 840), {kWall}, 1},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.width = 1536;
        shot.height = 820;
        shot.texts.push_back(ClippedText(c.box, c.clip));
        CheckShotTexts(shot, {}, c.views);
        EXPECT_EQ(Cut(shot), c.cut) << c.what;
    }
}

ShapeDisplay::DrawnText Text(const std::string& text, const ShapeRect& box)
{
    ShapeDisplay::DrawnText t;
    t.text = text;
    t.box = box;
    return t;
}

int Empty(const JourneyShot& shot) { return Findings(shot, {"empty"}); }

// A School notice resting over the calendar's list at 1536 x 864: a row of
// the list runs on under the box's left edge, beneath the box's second line.
TEST(JourneyChecks, ALineUnderANoticesEdgeIsCoveredNotOverlapped)
{
    const ShapeRect row(959, 776, 1170, 806);
    const ShapeRect noticeLine(1104, 761, 1192, 798);
    struct Case {
        const char* what;
        std::vector<int> layer;
        int overlaps;
    } cases[] = {
        {"the row on the page, the line in the notice", {0, 1}, 0},
        {"the other way round", {1, 0}, 0},
        {"both on the page", {0, 0}, 1},
        {"both in one notice", {1, 1}, 1},
        {"in two boxes, one over the other", {1, 2}, 0},
        {"layers not known (none drawn over the page)", {}, 1},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.width = 1536;
        shot.height = 864;
        shot.texts = {Text("外資連2日買超晞灝動力", row), Text("10:45）", noticeLine)};
        shot.layer = c.layer;
        CheckShotTexts(shot, {});
        EXPECT_EQ(Findings(shot, {"overlap"}), c.overlaps) << c.what;
    }
}

// 無資料 where a page awaits its data is a finding; the same word as a cell
// of a table that holds its rows (an ETF's newest dividend not yet filled,
// 1536 x 864) is a figure the row lacks.
TEST(JourneyChecks, NoDataIsAFindingExceptAsACellAmongATablesRows)
{
    const ShapeRect cell(1359, 568, 1410, 593);
    const JourneyList events{ShapeRect(950, 540, 1530, 830), 24, true, 12};
    JourneyList oneRow = events;
    oneRow.rowCount = 1;
    struct Case {
        const char* what;
        ShapeRect box;
        std::vector<JourneyList> lists;
        int nodata;
    } cases[] = {
        {"a page's own 無資料", ShapeRect(138, 532, 201, 564), {events}, 1},
        {"a cell among twelve rows", cell, {events}, 0},
        {"a list of one row saying 無資料", cell, {oneRow}, 1},
        {"no list there", cell, {}, 1},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.width = 1536;
        shot.height = 864;
        shot.texts.push_back(Text("無資料", c.box));
        CheckShotTexts(shot, c.lists);
        EXPECT_EQ(Findings(shot, {"nodata"}), c.nodata) << c.what;
    }
}

TEST(JourneyChecks, ATableThatHoldsRowsButDrawsNoneIsEmpty)
{
    // A revenue table of a report page at 1536 x 864: its rows below the
    // header run 366..600, 22 high.
    const JourneyTable revenue{"AnalyseReportUI.IncomeListBox", ShapeRect(8, 366, 583, 600), 12};
    const ShapeDisplay::DrawnText header = Text("年/月", ShapeRect(50, 344, 82, 366));
    const ShapeDisplay::DrawnText row = Text("202612", ShapeRect(40, 368, 90, 388));
    const ShapeDisplay::DrawnText beside = Text("2026", ShapeRect(640, 368, 680, 388));
    ShapeDisplay::DrawnText clippedAway = row;
    clippedAway.clipping = true;
    clippedAway.clip = ShapeRect(8, 300, 583, 360);
    JourneyTable none = revenue;
    none.rowCount = 0;
    JourneyTable outOfWindow = revenue;
    outOfWindow.rows = ShapeRect(8, 900, 583, 900);
    struct Case {
        const char* what;
        std::vector<ShapeDisplay::DrawnText> texts;
        JourneyTable table;
        int empty;
    } cases[] = {
        {"rows held, only the header drawn", {header}, revenue, 1},
        {"rows held, the next table's rows drawn", {header, beside}, revenue, 1},
        {"rows held, a row clipped out of sight", {header, clippedAway}, revenue, 1},
        {"rows held and drawn", {header, row}, revenue, 0},
        {"a blank cell is no row drawn", {header, Text("  ", row.box)}, revenue, 1},
        {"no rows at rest: nothing to list", {header}, none, 0},
        {"rows area out of the window", {}, outOfWindow, 0},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.width = 1536;
        shot.height = 864;
        shot.texts = c.texts;
        CheckTables(shot, {c.table});
        EXPECT_EQ(Empty(shot), c.empty) << c.what;
    }
}

// A row of tabs whose chosen one looks like the others leaves a person
// guessing which list is on show: the stock-picking page's strategies were
// flat buttons with one font, chosen or not.
TEST(JourneyChecks, AChosenTabDrawnAsTheOthersIsUnmarked)
{
    const std::string plain = "face 0.157,0.188,0.227,1.000 font Noto 17 1.000,1.000,1.000,1.000";
    const std::string orange = "face 0.157,0.188,0.227,1.000 font Noto 17 1.000,0.620,0.153,1.000";
    const JourneyTab first{"ChoiceStockFrameUI.PageButton1", false, plain};
    const JourneyTab chosenPlain{"ChoiceStockFrameUI.PageButton2", true, plain};
    const JourneyTab chosenOrange{"ChoiceStockFrameUI.PageButton2", true, orange};
    const JourneyTab third{"ChoiceStockFrameUI.PageButton3", false, plain};
    const JourneyTab thirdChosenOrange{"ChoiceStockFrameUI.PageButton3", true, orange};
    struct Case {
        const char* what;
        std::vector<JourneyTabRow> rows;
        int unmarked;
    } cases[] = {
        {"chosen in the same font as the others", {{first, chosenPlain, third}}, 1},
        {"chosen in a font of its own", {{first, chosenOrange, third}}, 0},
        {"two chosen, both marked", {{first, chosenOrange, thirdChosenOrange}}, 0},
        {"two chosen, one unmarked", {{first, chosenOrange, {"P.Other", true, plain}}}, 1},
        {"none chosen: nothing to mark", {{first, third}}, 0},
        {"a lone chosen button is no row", {{chosenPlain}}, 0},
        {"each row on its own", {{first, chosenOrange}, {{"P.A", false, orange}, {"P.B", true, plain}}}, 0},
        {"a sunk bevel marks it", {{first, {"P.B", true, plain + " sunk"}, {"P.C", false, plain + " raised"}}}, 0},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        CheckChosenTabs(shot, c.rows);
        EXPECT_EQ(Findings(shot, {"unmarked"}), c.unmarked) << c.what;
    }
}

TEST(JourneyChecks, AWallStockCellThatHasTradedTodayDrawsItsDay)
{
    // A cell of the wall at 1536 x 820; the wall plays 2026/12/14.
    const ShapeRect chart(1128, 100, 1490, 268);
    const std::string today = "2026/12/14";
    struct Case {
        const char* what;
        std::string matchTime;
        size_t bars;
        ShapeRect chart;
        int empty;
    } cases[] = {
        {"traded this morning, no line", "2026/12/14 10:30:05", 0, chart, 1},
        {"traded this morning, its line", "2026/12/14 10:30:05", 90, chart, 0},
        {"after the close, no line", "2026/12/14 13:30:00", 0, chart, 1},
        {"the night session traded at its open, no line", "2026/12/14 15:00:20", 0, chart, 1},
        {"the night session's first minute drawn", "2026/12/14 15:00:20", 1, chart, 0},
        {"no quote yet", "", 0, chart, 0},
        {"within the first minute: no bar yet", "2026/12/14 09:00:40", 0, chart, 0},
        {"the last trade is yesterday's (before the open)", "2026/12/11 13:30:00", 0, chart, 0},
        {"a cell scrolled below the window", "2026/12/14 10:30:05", 0, ShapeRect(1128, 900, 1490, 1068), 0},
        {"a time in another form", "10:30:05", 0, chart, 0},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.width = 1536;
        shot.height = 820;
        CheckChartCells(shot, {{"ViewChartUI 1104", c.chart, c.matchTime, c.bars}}, today);
        EXPECT_EQ(Empty(shot), c.empty) << c.what;
    }
}

// A stock page after its stock changed: the header and the page must show
// the new stock, nothing the old one alone had. The header lies above the
// page, as in the stock page frame.
TEST(JourneyChecks, APageThatStillShowsTheOldStockIsStale)
{
    const ShapeRect header(340, 220, 880, 250);
    const ShapeRect page(340, 280, 1536, 820);
    auto text = [](const char* shown, int top) {
        ShapeDisplay::DrawnText t;
        t.text = shown;
        t.box = ShapeRect(400, top, 600, top + 20);
        return t;
    };
    const JourneyStock otc{"1109", "珩璞電子"};
    const JourneyStock etf{"00126", "沐霆科技ETF"};
    JourneyShot was;
    was.texts = {text("1109 珩璞電子", 225), text("[電機機械]", 225), text("45.20 +0.35", 225),
                 text("46.00", 300), text("45.00", 400), text("量 1200", 500)};
    const JourneyStockView before = StockViewOf(was, header, page);
    ASSERT_EQ(before.headerTexts.size(), 3u);
    ASSERT_EQ(before.pageTexts.size(), 3u);
    struct Case {
        const char* what;
        std::vector<ShapeDisplay::DrawnText> texts;
        int stale;
    } cases[] = {
        {"the new stock in the header and on the page",
         {text("00126 沐霆科技ETF", 225), text("18.50", 300), text("18.00", 400), text("量 1200", 500)}, 0},
        {"the old header", {text("1109 珩璞電子", 225), text("18.50", 300), text("18.00", 400)}, 2},
        {"the new header over the old figures",
         {text("00126 沐霆科技ETF", 225), text("46.00", 300), text("45.00", 400), text("量 900", 500)}, 1},
        {"the page names the old stock",
         {text("00126 沐霆科技ETF", 225), text("18.50", 300), text("珩璞電子 12/15", 400)}, 1},
        {"a figure the old stock's code as volume",
         {text("00126 沐霆科技ETF", 225), text("18.50", 300), text("量 1109", 500)}, 0},
        {"the header empty", {text("18.50", 300)}, 1},
        {"the page empty", {text("00126 沐霆科技ETF", 225), text("K線", 300)}, 1},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.texts = c.texts;
        CheckStockChanged(shot, "AnalyseKUI", before, StockViewOf(shot, header, page), otc, etf);
        EXPECT_EQ(static_cast<int>(shot.findings.size()), c.stale) << c.what;
        for (const JourneyFinding& f : shot.findings)
            EXPECT_EQ(f.kind, "stale") << c.what;
    }
}

TEST(JourneyChecks, ATextPushedWhollyOutOfItsCellIsCutOneScrolledOutOfAListIsNot)
{
    // A list 6..374 x 100..400 with rows 24 high, and a chart cell's name
    // line 6..354 x 37..71 with room for one line of text 32 high.
    const ShapeRect list(6, 100, 374, 400);
    const ShapeRect nameLine(6, 37, 354, 71);
    struct Case {
        const char* what;
        ShapeRect box;
        ShapeRect clip;
        std::vector<JourneyScrollView> views;
        int clipped;
    } cases[] = {
        {"a row scrolled up above the list", ShapeRect(10, 40, 148, 64), list, {}, 0},
        {"a row scrolled down below the list", ShapeRect(10, 420, 148, 444), list, {}, 0},
        {"a line's end pushed past its cell on the right", ShapeRect(360, 37, 440, 69), nameLine, {}, 1},
        {"a text pushed past its cell on the left", ShapeRect(0, 37, 5, 69), ShapeRect(8, 37, 354, 71), {}, 1},
        {"a line's end wrapped below its one-line cell", ShapeRect(6, 71, 90, 103), nameLine, {}, 1},
        {"the same above it", ShapeRect(6, 0, 90, 32), ShapeRect(6, 37, 354, 71), {}, 1},
        {"a list's column scrolled sideways out of its view", ShapeRect(1270, 300, 1330, 324),
         ShapeRect(0, 37, 1268, 666), {kWideWall}, 0},
        {"a cell the window does not show", ShapeRect(1300, 710, 1380, 742), ShapeRect(1290, 700, 1640, 730),
         {}, 0},
        {"a text beyond the window's edge", ShapeRect(1280, 600, 1310, 614), ShapeRect(1200, 600, 1279, 614),
         {}, 0},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.width = 1280;
        shot.height = 682;
        shot.texts.push_back(ClippedText(c.box, c.clip));
        CheckShotTexts(shot, {}, c.views);
        EXPECT_EQ(Clipped(shot), c.clipped) << c.what;
    }
    // A table 1125..1260 wide whose last column runs past its right edge:
    // the list clips that column's cells to a sliver at its edge.
    const JourneyList table{ShapeRect(1125, 300, 1260, 600), 19};
    struct ListCase {
        const char* what;
        ShapeRect box;
        ShapeRect clip;
        int clipped;
    } listCases[] = {
        {"a column scrolled past the table's edge", ShapeRect(1262, 400, 1275, 414), ShapeRect(1258, 400, 1259, 414),
         0},
        {"a cell's text pushed past its cell inside the table", ShapeRect(1200, 400, 1240, 414),
         ShapeRect(1130, 400, 1190, 414), 1},
    };
    for (const ListCase& c : listCases) {
        JourneyShot shot;
        shot.width = 1280;
        shot.height = 682;
        shot.texts.push_back(ClippedText(c.box, c.clip));
        CheckShotTexts(shot, {table});
        EXPECT_EQ(Clipped(shot), c.clipped) << c.what;
    }
}

// A rounded zero never shows a minus sign: the 達標 list's "-0%" and a
// treemap cell's "-0.00%" are faults; a minus that joins words or dates, a
// real negative figure and a zero without a sign are not.
TEST(JourneyChecks, ANegativeZeroIsFlaggedWhereverItIsDrawn)
{
    struct Case {
        const char* text;
        const char* zero;  // what the check names, "" for no finding
    } cases[] = {
        {"-0%", "-0"},
        {"-0.00", "-0.00"},
        {"-0 張", "-0"},
        // The up/down distribution's label of the falls under 1 %.
        {"-0", ""},
        {"\xe2\x96\xbc-0.00(-0.00%)", "-0.00"},
        {"漲跌 -0.0", "-0.0"},
        {"-0,000", "-0,000"},
        {"+0.00%", ""},
        {"0.00", ""},
        {"-0.01", ""},
        {"-0.5%", ""},
        {"-10", ""},
        {"-100.00", ""},
        {"2026-01-05", ""},
        {"A-0", ""},
        {"1e-0", ""},
        {"09:00-0930", ""},
        {"--", ""},
        {"-", ""},
        {"-.0", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NegativeZeroIn(c.text), c.zero) << c.text;
        JourneyShot shot;
        shot.width = 1536;
        shot.height = 864;
        shot.texts = {Text(c.text, ShapeRect(100, 100, 180, 120))};
        CheckNegativeZeros(shot);
        EXPECT_EQ(Findings(shot, {"negzero"}), *c.zero ? 1 : 0) << c.text;
    }
    // Only what a person sees: a text under a dialog or out of the window is not.
    JourneyShot shot;
    shot.width = 1536;
    shot.height = 864;
    shot.texts = {Text("-0%", ShapeRect(100, 100, 130, 120)), Text("-0%", ShapeRect(1600, 100, 1630, 120)),
                  Text("-0.00", ShapeRect(200, 100, 250, 120))};
    shot.covered = {false, false, true};
    CheckNegativeZeros(shot);
    EXPECT_EQ(Findings(shot, {"negzero"}), 1);
}

// A branch is named by its name: the broker page's net chart captioned
// "50EE 買超 9 張" names it by its bare code. Beside its name (the broker
// frame's title), or as a code of digits alone or one the table does not
// hold, a code is no finding.
TEST(JourneyChecks, ABranchShownByItsBareCodeIsFlagged)
{
    const JourneyBranchNames names = [](const std::string& code) {
        return code == "50EE" ? std::string("霖瑄-新竹") : code == "19VL" ? std::string("霽璞-信義")
             : code == "1020" ? std::string("合庫")
                              : std::string();
    };
    struct Case {
        std::vector<const char*> row;  // the texts of one row, left to right
        const char* code;              // the code the first text holds, or ""
        bool flagged;
    } cases[] = {
        {{"50EE 買超 9 張 12/10 買進 9 張 賣出 0 張"}, "50EE", true},
        {{"50EE"}, "50EE", true},
        {{"淨 -- 張 (19VL)"}, "19VL", true},
        {{"霖瑄-新竹 買超 9 張"}, "", false},
        {{"19VL 霽璞-信義"}, "19VL", false},
        {{"50EE-霖瑄-新竹"}, "50EE", false},
        {{"50EE", "霖瑄-新竹"}, "50EE", false},
        {{"1020 買超 9 張"}, "", false},
        {{"9Z99 買超 9 張"}, "", false},
        {{"MA20 6.16 5MA 1"}, "", false},
        {{"A50EE 50EEB"}, "", false},
    };
    for (const Case& c : cases) {
        const std::string first = c.row.front();
        EXPECT_EQ(BranchCodeIn(first, names), c.code) << first;
        JourneyShot shot;
        shot.width = 1536;
        shot.height = 864;
        int left = 100;
        for (const char* text : c.row) {
            shot.texts.push_back(Text(text, ShapeRect(left, 100, left + 200, 120)));
            left += 220;
        }
        CheckBareBranchCodes(shot, names);
        EXPECT_EQ(Findings(shot, {"bareid"}), c.flagged ? 1 : 0) << first;
    }
    // Its name in another row does not name it; a code under a dialog or out
    // of the window is not seen.
    JourneyShot shot;
    shot.width = 1536;
    shot.height = 864;
    shot.texts = {Text("50EE 買超 9 張", ShapeRect(100, 100, 300, 120)),
                  Text("霖瑄-新竹", ShapeRect(100, 300, 200, 320)),
                  Text("19VL 賣超 1 張", ShapeRect(1600, 100, 1800, 120)),
                  Text("19VL 賣超 1 張", ShapeRect(100, 500, 300, 520))};
    shot.covered = {false, false, false, true};
    CheckBareBranchCodes(shot, names);
    EXPECT_EQ(Findings(shot, {"bareid"}), 1);
}

// After 14:30 of a trading day the day's figures are out: a page that still
// dates them a day before (the stock page's "更新 2026/12/11" at 15:00 of
// Monday 12/14) shows an old day.
TEST(JourneyChecks, FiguresDatedBeforeTheNewestPublishedDayAreOutdated)
{
    struct Day {
        int wday, mday, hour, minute;
        const char* newest;
    } days[] = {
        {1, 14, 10, 30, "2026/12/11"},  // Monday morning: Friday's
        {1, 14, 14, 29, "2026/12/11"},
        {1, 14, 14, 30, "2026/12/14"},
        {1, 14, 15, 0, "2026/12/14"},
        {2, 15, 9, 0, "2026/12/14"},
        {6, 12, 15, 0, "2026/12/11"},  // Saturday and Sunday: Friday's
        {0, 13, 10, 0, "2026/12/11"},
        {2, 1, 8, 0, "2026/11/30"},    // over a month's end
    };
    for (const Day& d : days) {
        tm now{};
        now.tm_year = 2026 - 1900;
        now.tm_mon = 11;
        now.tm_mday = d.mday;
        now.tm_wday = d.wday;
        now.tm_hour = d.hour;
        now.tm_min = d.minute;
        EXPECT_EQ(NewestPublishedDay(now), d.newest) << d.mday << " " << d.hour << ":" << d.minute;
    }
    struct Case {
        const char* text;
        int outdated;
    } cases[] = {
        {"更新 2026/12/11", 1},
        {"更新 2026/12/14", 0},
        {"更新 2026/12/15", 0},
        {"更新 ", 0},
        {"更新 --", 0},
        {"2026/12/11", 0},         // a row's or an axis's date
        {"資料更新 2026/12/11", 0},  // not the label
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.width = 1536;
        shot.height = 864;
        shot.texts = {Text(c.text, ShapeRect(1300, 360, 1520, 384))};
        CheckFiguresDates(shot, "更新 ", "2026/12/14");
        EXPECT_EQ(Findings(shot, {"outdated"}), c.outdated) << c.text;
    }
    // Only what a person sees.
    JourneyShot shot;
    shot.width = 1536;
    shot.height = 864;
    shot.texts = {Text("更新 2026/12/11", ShapeRect(1600, 360, 1700, 384)),
                  Text("更新 2026/12/11", ShapeRect(1300, 360, 1520, 384))};
    shot.covered = {false, true};
    CheckFiguresDates(shot, "更新 ", "2026/12/14");
    EXPECT_EQ(Findings(shot, {"outdated"}), 0);
}

}  // namespace

// The main frame at 1280 x 800: its menu at the window's top and its page
// down to the window's bottom, or a band of the window left unpainted.
TEST(JourneyChecks, AFrameThatLeavesABandOfItsWindowEmptyIsABand)
{
    const ShapeRect bar(0, 0, 1280, 53);
    const ShapeRect page(0, 135, 1280, 800);
    struct Case {
        const char* what;
        JourneyFrame frame;
        int bands;
    } cases[] = {
        {"menu at the top, page to the bottom", {true, bar, true, page}, 0},
        {"fitted to the width and centred: bands above and below", {true, ShapeRect(0, 59, 1280, 112), true,
                                                                     ShapeRect(0, 194, 1280, 741)}, 2},
        {"the page stops short of the bottom", {true, bar, true, ShapeRect(0, 135, 1280, 780)}, 1},
        {"no page on show yet", {true, bar, false, {}}, 0},
        {"a page alone in its window: no frame on show", {false, ShapeRect(0, 59, 1280, 112), true, page}, 0},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.width = 1280;
        shot.height = 800;
        CheckFrameFillsWindow(shot, c.frame);
        EXPECT_EQ(Findings(shot, {"band"}), c.bands) << c.what;
    }
}

namespace {

// A picture 200 x 60 on a dark ground with one text box (20,20)-(140,40):
// fills, then the text's glyphs (ten of them, 12 pixels apart, each two
// strokes down and one across; outlined ones ringed in black), then a caret.
struct ReadableFixture {
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr uint32_t kDark = 0xFF202020u;
    static constexpr uint32_t kRed = 0xFF2020E0u;  // packed R | G << 8 | B << 16
    const ShapeRect box{20, 20, 140, 40};
    DecodedPicture picture;

    ReadableFixture()
    {
        picture.SetSize(200, 60, 3);
        picture.AllocatePixels();
        Fill(ShapeRect(0, 0, 200, 60), kDark);
    }

    void Fill(const ShapeRect& r, uint32_t colour)
    {
        for (int y = std::max(0, r.top); y < std::min(60, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(200, r.right); ++x)
                for (int c = 0; c < 3; ++c)
                    picture.TopRow(y, false)[x * 3 + c] = static_cast<uint8_t>(colour >> (8 * c));
    }

    void Glyphs(uint32_t colour, bool outlined)
    {
        for (int i = 0; i < 10; ++i) {
            const int x = box.left + 1 + 12 * i;
            const ShapeRect strokes[] = {ShapeRect(x + 1, 23, x + 3, 38), ShapeRect(x + 1, 30, x + 9, 32),
                                         ShapeRect(x + 7, 23, x + 9, 38)};
            if (outlined)
                for (const ShapeRect& s : strokes)
                    Fill(ShapeRect(s.left - 1, s.top - 1, s.right + 1, s.bottom + 1), 0xFF000000u);
            for (const ShapeRect& s : strokes)
                Fill(s, colour);
        }
    }

    ShapeDisplay::DrawnText Text(uint32_t colour, const std::string& text = "+0% 電子通路") const
    {
        ShapeDisplay::DrawnText t;
        t.text = text;
        t.box = box;
        t.color = colour;
        return t;
    }
};

}  // namespace

TEST(JourneyChecks, ATextOnAFillOfItsOwnColourIsUnreadable)
{
    using F = ReadableFixture;
    struct Case {
        const char* what;
        ShapeRect fill;  // empty: none
        uint32_t fillColour;
        uint32_t textColour;
        bool outlined = false;
        bool covered = false;
        bool caret = false;
        ShapeRect clip{};  // empty: no clip
        std::string text = "+0% 電子通路";
        const char* hidden = nullptr;  // the share the detail names, or no finding
    } cases[] = {
        {"white text on a white bar over its first half", ShapeRect(20, 20, 80, 40), F::kWhite, F::kWhite,
         false, false, false, {}, "+0% 電子通路", "about 50% hidden"},
        {"a white bar across the middle half of the row, under the name's first characters",
         ShapeRect(0, 25, 62, 35), F::kWhite, F::kWhite, false, false, false, {}, "+0% 電子通路",
         "about 40% hidden"},
        {"white text on dark", {}, 0, F::kWhite},
        {"red text on a red fill", ShapeRect(0, 10, 200, 50), F::kRed, F::kRed, false, false, false, {},
         "-1.25%", "about 100% hidden"},
        {"a red fill of a slightly other red (a shade apart)", ShapeRect(0, 10, 200, 50), 0xFF3028D8u, F::kRed,
         false, false, false, {}, "-1.25%", "about 100% hidden"},
        {"the box touches a white rectangle by two pixels", ShapeRect(0, 20, 22, 40), F::kWhite, F::kWhite},
        {"dark text on a light selection row", ShapeRect(0, 18, 200, 42), 0xFFE0E0E0u, 0xFF101010u},
        {"white text on a white bar, but a dialog covers it", ShapeRect(20, 20, 80, 40), F::kWhite, F::kWhite,
         false, true},
        {"white text outlined in black on a white fill", ShapeRect(0, 10, 200, 50), F::kWhite, F::kWhite, true},
        {"an edit box's caret of the text's colour beside it", {}, 0, F::kWhite, false, false, true},
        {"the white bar lies outside the text's clip", ShapeRect(20, 20, 60, 40), F::kWhite, F::kWhite, false,
         false, false, ShapeRect(60, 0, 200, 60)},
        {"a row scrolled mostly out of its view, under a scroll bar of its colour", ShapeRect(0, 32, 200, 60),
         F::kWhite, F::kWhite, false, false, false, ShapeRect(0, 32, 200, 60)},
        {"a blank text on a white fill", ShapeRect(0, 10, 200, 50), F::kWhite, F::kWhite, false, false, false, {},
         "   "},
        {"a text drawn see-through on its colour", ShapeRect(0, 10, 200, 50), F::kWhite, 0x40FFFFFFu},
        {"a solid triangle of the text's colour in the text (a fall's ▼)", ShapeRect(120, 24, 128, 36), F::kWhite,
         F::kWhite, false, false, false, {}, "-3%\xE2\x96\xBC"},
    };
    for (const Case& c : cases) {
        ReadableFixture f;
        if (!c.fill.IsEmpty())
            f.Fill(c.fill, c.fillColour);
        f.Glyphs(c.textColour, c.outlined);
        if (c.caret)
            f.Fill(ShapeRect(139, 20, 140, 40), c.textColour);
        JourneyShot shot;
        shot.width = 200;
        shot.height = 60;
        shot.screens = "IndustryListUI";
        ShapeDisplay::DrawnText t = f.Text(c.textColour, c.text);
        t.clipping = !c.clip.IsEmpty();
        t.clip = c.clip;
        shot.texts = {t};
        shot.covered = {c.covered};
        CheckTextsReadable(shot, f.picture);
        ASSERT_EQ(Findings(shot, {"unreadable"}), c.hidden ? 1 : 0) << c.what;
        if (c.hidden) {
            const std::string& detail = shot.findings.front().detail;
            EXPECT_NE(detail.find("IndustryListUI: \"" + c.text + "\""), std::string::npos) << c.what << ": " << detail;
            EXPECT_NE(detail.find(c.hidden), std::string::npos) << c.what << ": " << detail;
        }
    }
    // A picture that could not be read checks nothing.
    JourneyShot shot;
    shot.width = 200;
    shot.height = 60;
    shot.texts = {ReadableFixture().Text(ReadableFixture::kWhite)};
    CheckTextsReadable(shot, DecodedPicture());
    EXPECT_TRUE(shot.findings.empty());
}
