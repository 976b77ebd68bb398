// The journey's checks of what figures mean, on drawn texts and bars made up
// for each case: which figures read as figures, which colours read as a
// rise or a fall, which signed figures and bars take the other sign's
// colour, which bars are out of proportion to their figures, which parts
// do not add up to their total and which stock shows two values of one
// figure.
#include "journeyfigures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Red sits in the low byte, so this is red 255, green 62, blue 39. Read in the usual RGB order it
// would look blue.
const uint32_t kRed = 0xFF273EFFu;    // the rise colour, packed
// Red 49, green 169, blue 49. The cases use it both as the right colour of a fall and as the wrong
// colour of a rise.
const uint32_t kGreen = 0xFF31A931u;  // the fall colour, packed
// White reads as Flat, so a figure in it claims no direction. The cases use it for figures whose
// colour must not give them a sign.
const uint32_t kWhite = 0xFFFFFFFFu;
// Full red and full green with no blue. It holds as much red as a rise does, so HueOf has to look
// at the other channels too to answer Other.
const uint32_t kYellow = 0xFF00FFFFu;

// One drawn text of a case. The member order matters, because the tables below fill it by
// position: text, x, y, then optionally the colour and the clip.
struct Text {
    std::string text;
    int x, y;
    // A case that leaves the colour out gets a neutral text. Giving a clip means writing the
    // colour first, even when it is white.
    uint32_t color = kWhite;
    // The panel the text is drawn clipped to; none when empty.
    ShapeRect clip = ShapeRect();
};

// One filled rectangle of a case, given by its corner and size rather than by two corners. ShotOf
// adds the size to the corner, so {100, 12, 200, 12} spans x 100 to 300 and y 12 to 24.
struct Bar {
    int x, y, w, h;
    uint32_t color;
};

// Builds by hand the shot a check would get from a drawn frame, so a case needs no window. Widths
// come from the byte count: in UTF-8 a Chinese character takes three bytes and so 24 pixels, which
// makes "外資" 48 wide and "+42.52億" 72. Keep that in mind when placing texts, or neighbours will
// overlap.
JourneyShot ShotOf(const std::vector<Text>& texts, const std::vector<Bar>& bars = {})
{
    JourneyShot shot;
    shot.name = "case";
    // The positions in the tables are pixels of this 1536 by 864 screen. The warrant panel of the
    // last test reaches exactly to its right and bottom edges.
    shot.width = 1536;
    shot.height = 864;
    // Texts keep the order of the case, so the index of a text in the shot is its index in the
    // table.
    for (const Text& t : texts) {
        ShapeDisplay::DrawnText d;
        d.text = t.text;
        // About 8 pixels a character, 16 high: enough for the layout.
        d.box = ShapeRect(t.x, t.y, t.x + 8 * static_cast<int>(t.text.size()), t.y + 16);
        d.color = t.color;
        // A default clip has no area and must leave clipping off. Otherwise a text without a panel
        // would count as clipped to nothing.
        d.clipping = t.clip.Width() > 0 && t.clip.Height() > 0;
        d.clip = t.clip;
        shot.texts.push_back(d);
        // covered runs parallel to texts, one entry for each text at the same index, so both must
        // grow together. Texts start uncovered, and a test that wants one hidden sets its entry
        // afterwards.
        shot.covered.push_back(false);
    }
    // Bars go to a list of their own with no link to any text. Which figure belongs to which bar
    // has to be found from the positions alone.
    for (const Bar& b : bars) {
        ShapeDisplay::DrawnRect r;
        r.box = ShapeRect(b.x, b.y, b.x + b.w, b.y + b.h);
        r.color = b.color;
        shot.rects.push_back(r);
    }
    return shot;
}

// Reduces the findings to their kinds, keeping order and duplicates. Comparing the result with a
// case's list therefore also fails when a check reports one fault twice, while the wording of a
// finding can change freely.
std::vector<std::string> KindsOf(const JourneyShot& shot)
{
    std::vector<std::string> kinds;
    for (const JourneyFinding& f : shot.findings)
        kinds.push_back(f.kind);
    return kinds;
}

using Kinds = std::vector<std::string>;

}  // namespace

// Covers the reading that the checks of signs, bars, sums and percentages build on. The rounding
// member is not compared here; the sum and one-value cases exercise it.
TEST(JourneyFigures, ReadsFiguresWithSignsAndUnits)
{
    // Units are multiplied out: "-31.43億" is -31.43 times 10^8, or -3,143,000,000, and "+65.44萬"
    // is 654,400. Brackets and thousands commas drop out, and a down arrow makes the value
    // negative as well as setting the sign. The rejected texts hold digits or a minus but are no
    // single figure: a date, a time, a lone "-", two decimal points, a minus after a letter.
    const struct {
        const char* text;
        bool figure;
        double value;
        // Zero stands for no sign written, which differs from a plus: "1,234張" is positive in
        // value but has sign 0.
        char sign;
        bool percent;
    } cases[] = {
        {"+1.25%", true, 1.25, '+', true},
        {"-31.43億", true, -31.43e8, '-', false},
        {"+65.44萬", true, 65.44e4, '+', false},
        {"(-0.21%)", true, -0.21, '-', true},
        {"\xE2\x96\xBC" "0.50", true, -0.5, '-', false},
        {"1,234張", true, 1234, 0, false},
        {"0.00", true, 0.0, 0, false},
        {"2026/12/15", false, 0, 0, false},
        {"10:30:00", false, 0, 0, false},
        {"外資", false, 0, 0, false},
        {"-", false, 0, 0, false},
        {"1.2.3", false, 0, 0, false},
        {"A-0", false, 0, 0, false},
    };
    for (const auto& c : cases) {
        // A fresh figure for each case, so nothing read from the text before can make a later case
        // pass.
        JourneyFigure f;
        EXPECT_EQ(ParseFigure(c.text, f), c.figure) << c.text;
        // For a text that is no figure just the return value counts. What ParseFigure leaves in f
        // then is not part of the contract, so it is not compared.
        if (!c.figure)
            continue;
        // The tolerance grows with the value, since a product such as 31.43 times 10^8 need not be
        // exact in a double: it is about 3143 there. The floor of 1.0 keeps it at 0.000001 for
        // "0.00", where a purely relative one would be zero.
        EXPECT_NEAR(f.value, c.value, 1e-6 * std::max(1.0, std::fabs(c.value))) << c.text;
        EXPECT_EQ(f.sign, c.sign) << c.text;
        EXPECT_EQ(f.percent, c.percent) << c.text;
    }
}

TEST(JourneyFigures, ReadsTheColoursOfTheSigns)
{
    // The pure colours fix the byte order: 0xFF0000FF must be a rise, which it would not be if its
    // low byte were taken for blue. The pink has red 255 like kRed but green and blue at 150,
    // against 62 and 39, so a strong red channel alone must not make a rise.
    const struct {
        uint32_t packed;
        JourneyHue hue;
    } cases[] = {
        {kRed, JourneyHue::Rise},     {0xFF0000FFu, JourneyHue::Rise},  {kGreen, JourneyHue::Fall},
        {0xFF00FF00u, JourneyHue::Fall}, {kWhite, JourneyHue::Flat},    {kYellow, JourneyHue::Other},
        {0xFF9696FFu, JourneyHue::Other},  // pink is no rise
    };
    for (const auto& c : cases)
        EXPECT_EQ(HueOf(c.packed), c.hue) << std::hex << c.packed;
}

// Every signed figure in its sign's colour; a zero in neither.
TEST(JourneyFigures, SignedFiguresTakeTheirSignsColour)
{
    // The zero cases differ from the price case although none has a sign: "0.00%" in red is
    // reported because no change is neither rise nor fall, while "108.5" in red is left alone
    // because its colour may tell of something other than its own sign. The grey "-20" shows that
    // a colour outside the rise and fall hues is no contradiction.
    const struct {
        const char* name;
        // One text is enough, since a figure's sign is judged against its own colour and not
        // against its neighbours.
        Text text;
        // An empty list means the check must stay silent. These cases guard against false alarms
        // and matter as much as the ones that expect "sign".
        Kinds kinds;
    } cases[] = {
        {"a rise in red", {"+1.25%", 10, 10, kRed}, {}},
        {"a fall in green", {"-1.25%", 10, 10, kGreen}, {}},
        {"a fall drawn red", {"-3,402", 10, 10, kRed}, {"sign"}},
        {"a rise drawn green", {"+0.52", 10, 10, kGreen}, {"sign"}},
        {"a label and its fall drawn red", {"外資 -12.5億", 10, 10, kRed}, {"sign"}},
        {"an arrowed fall drawn red", {"\xE2\x96\xBC" "0.50", 10, 10, kRed}, {"sign"}},
        {"a zero percent drawn red", {"0.00%", 10, 10, kRed}, {"sign"}},
        {"a zero percent in white", {"0.00%", 10, 10, kWhite}, {}},
        {"an unsigned price in red", {"108.5", 10, 10, kRed}, {}},
        {"an axis figure in grey", {"-20", 10, 10, 0xFF808080u}, {}},
        {"a date in red", {"2026/12/15", 10, 10, kRed}, {}},
    };
    for (const auto& c : cases) {
        JourneyShot shot = ShotOf({c.text});
        CheckSignColours(shot);
        // The whole list is compared and the name printed, and EXPECT lets the loop go on, so one
        // run shows all the cases that fail.
        EXPECT_EQ(KindsOf(shot), c.kinds) << c.name;
    }
}

// A text under a dialog is not what a person reads.
TEST(JourneyFigures, CoveredTextsAreNotRead)
{
    // A fall in red, which the test above expects to be reported when it is visible. That makes
    // the empty result below come from the covering and not from the text.
    JourneyShot shot = ShotOf({{"-1.00%", 10, 10, kRed}});
    // Has to come before the check runs, because ShotOf marks the text as uncovered.
    shot.covered[0] = true;
    CheckSignColours(shot);
    EXPECT_TRUE(shot.findings.empty());
}

// A bar takes its figure's colour, and bars of one column are as long as
// their figures.
TEST(JourneyFigures, BarsAgreeWithTheirFigures)
{
    // Pairing is by position. A figure 10 pixels past the bar's end counts (bar to 310, text at
    // 320), one 400 pixels away does not. "-12" lies 4 pixels from the red bar but right above the
    // green one, so it belongs to the green. The grey figure 2 pixels from its bar is an axis's
    // and is ignored.
    const struct {
        const char* name;
        // Most of these figures are white on purpose: "barsign" compares the bar's colour with the
        // figure's sign, so the text's own colour must not be needed.
        std::vector<Text> texts;
        // Length is compared by order, not strict proportion. In "longer for more" +42.52億 has 200
        // pixels and +65.44萬 has 3, far more than its share, and that passes. The heat-map tile
        // shares the left edge 100 with two bars; counted in, its 81 pixels for 3.64 would make
        // the 68-pixel bar of 5.36億 look too short. Bars 12 and 13 thick still form one column.
        std::vector<Bar> bars;
        // At most one kind is expected, even for a pair of bars out of order: "barscale" is
        // reported once for the pair, not once for each bar.
        Kinds kinds;
    } cases[] = {
        {"a red bar under a rise", {{"+42.52億", 100, 10}}, {{100, 12, 200, 12, kRed}}, {}},
        {"a red bar under a fall", {{"-31.43億", 100, 10}}, {{100, 12, 200, 12, kRed}}, {"barsign"}},
        {"a green bar beside a rise", {{"+1.20", 320, 10}}, {{100, 12, 210, 12, kGreen}}, {"barsign"}},
        {"a bar with its figure far away", {{"-5.00", 600, 10}}, {{100, 12, 100, 12, kRed}}, {}},
        {"a bar on another row", {{"-5.00", 100, 60}}, {{100, 12, 100, 12, kRed}}, {}},
        {"a candle with no figure", {}, {{100, 12, 8, 60, kGreen}}, {}},
        {"a chart's bar beside its neighbour's value",
         {{"-12", 60, 0}},
         {{60, 16, 24, 20, kGreen}, {88, 4, 30, 11, kRed}},
         {}},
        {"a chart's bar under its own value", {{"-12億", 100, 0}}, {{100, 4, 30, 11, kRed}}, {"barsign"}},
        {"a chart's bar beside its axis", {{"-12億", 132, 10, 0xFFA0A0A0u}}, {{100, 12, 30, 11, kRed}}, {}},
        {"longer for more",
         {{"+42.52億", 100, 10}, {"+65.44萬", 100, 40}},
         {{100, 12, 200, 12, kRed}, {100, 42, 3, 12, kRed}},
         {}},
        {"shorter for more",
         {{"+42.52億", 100, 10}, {"+65.44萬", 100, 40}},
         {{100, 12, 20, 12, kRed}, {100, 42, 200, 12, kRed}},
         {"barscale"}},
        {"a heat-map tile that starts at a column's edge",
         {{"(-3.64%)", 104, 40, kGreen}, {"-5.36億", 100, 300}, {"-2.32億", 100, 330}},
         {{100, 10, 81, 73, kGreen}, {100, 302, 68, 12, kGreen}, {100, 332, 29, 12, kGreen}},
         {}},
        {"a heat-map tile beside the next tile's fall",
         {{"(3.12%)", 130, 40}, {"(-1.34%)", 214, 40, kGreen}},
         {{100, 10, 103, 75, kRed}, {203, 10, 77, 75, 0xFFA0D8A0u}},
         {}},
        {"shorter for more among bars a pixel apart in thickness",
         {{"-5.36億", 100, 300}, {"-2.32億", 100, 330}},
         {{100, 302, 29, 12, kGreen}, {100, 332, 68, 13, kGreen}},
         {"barscale"}},
        {"two columns of their own scales",
         {{"+42.52億", 100, 10}, {"-65.44萬", 700, 10}},
         {{100, 12, 20, 12, kRed}, {700, 12, 200, 12, kGreen}},
         {}},
    };
    for (const auto& c : cases) {
        // Texts and bars go into the same shot, with no sign of which was drawn for which.
        JourneyShot shot = ShotOf(c.texts, c.bars);
        CheckBars(shot);
        EXPECT_EQ(KindsOf(shot), c.kinds) << c.name;
    }
}

// The three groups add up to their total, as columns of a table or as
// labels beside their figures, with a fall's green as its sign.
TEST(JourneyFigures, PartsAddUpToTheirTotal)
{
    // Signs decide most sums. In the first case 1200 - 300 - 100 is 800. Unsigned 300 and 100 in
    // green count as falls and give the same 800, but in white they add to 1600 and the case is
    // reported. Units are multiplied out first, so 5,000萬, 4,000萬 and 1,000萬 make 1.00億.
    const struct {
        const char* name;
        // Rounding case: 1.24 + 0.33 - 0.12 is 1.45, shown as 1.46. Each of the four figures may
        // hide 0.005, together 0.02, so the gap of 0.01 passes. On boards a stock is matched by
        // its name and code, not by its row: 5490 + 1661 + 1508 is 8659 on one row, and the total
        // 2321 is caught although its four entries sit on four rows.
        std::vector<Text> texts;
        // Silence is also expected where there is nothing to compare: a group without a label, a
        // stock absent from one board, boards that list different stocks, or rows below a second
        // line of headers, where 1 + 2 + 8 against 8 would otherwise be reported.
        Kinds kinds;
    } cases[] = {
        {"a table's row that adds up",
         {{"外資", 100, 10}, {"投信", 200, 10}, {"自營商", 300, 10}, {"合計", 400, 10},
          {"1,200", 100, 40, kRed}, {"-300", 200, 40, kGreen}, {"-100", 300, 40, kGreen}, {"800", 400, 40, kRed}},
         {}},
        {"a table's row that does not",
         {{"外資", 100, 10}, {"投信", 200, 10}, {"自營商", 300, 10}, {"合計", 400, 10},
          {"1,200", 100, 40, kRed}, {"-300", 200, 40, kGreen}, {"-100", 300, 40, kGreen}, {"1,600", 400, 40}},
         {"sum"}},
        {"unsigned falls in green add up",
         {{"外資", 100, 10}, {"投信", 200, 10}, {"自營商", 300, 10}, {"合計", 400, 10},
          {"1,200", 100, 40, kRed}, {"300", 200, 40, kGreen}, {"100", 300, 40, kGreen}, {"800", 400, 40, kRed}},
         {}},
        {"the same falls in white do not",
         {{"外資", 100, 10}, {"投信", 200, 10}, {"自營商", 300, 10}, {"合計", 400, 10},
          {"1,200", 100, 40}, {"300", 200, 40}, {"100", 300, 40}, {"800", 400, 40}},
         {"sum"}},
        {"rounded parts within their rounding",
         {{"外資", 100, 10}, {"投信", 200, 10}, {"自營商", 300, 10}, {"合計", 400, 10},
          {"+1.24億", 100, 40, kRed}, {"+0.33億", 200, 40, kRed}, {"-0.12億", 300, 40, kGreen},
          {"+1.46億", 400, 40, kRed}},
         {}},
        {"labels beside their figures that add up",
         {{"外資", 10, 10}, {"+12.0億", 100, 10, kRed}, {"投信", 10, 30}, {"-2.0億", 100, 30, kGreen},
          {"自營商", 10, 50}, {"+1.0億", 100, 50, kRed}, {"合計", 10, 70}, {"+11.0億", 100, 70, kRed}},
         {}},
        {"labels beside figures that lost their signs",
         {{"外資", 10, 10}, {"12.0億", 100, 10}, {"投信", 10, 30}, {"2.0億", 100, 30}, {"自營商", 10, 50},
          {"1.0億", 100, 50}, {"合計", 10, 70}, {"11.0億", 100, 70}},
         {"sum"}},
        {"labels with their figures in one text",
         {{"外資 +12.0億", 10, 10, kRed}, {"投信 -2.0億", 10, 30, kGreen}, {"自營商 +1.0億", 10, 50, kRed},
          {"合計 +9.0億", 10, 70, kRed}},
         {"sum"}},
        {"a total in another unit",
         {{"外資", 100, 10}, {"投信", 200, 10}, {"自營商", 300, 10}, {"合計", 400, 10},
          {"+5,000萬", 100, 40, kRed}, {"+4,000萬", 200, 40, kRed}, {"+1,000萬", 300, 40, kRed},
          {"+1.00億", 400, 40, kRed}},
         {}},
        {"boards of names under the same titles",
         {{"外資", 100, 10}, {"投信", 300, 10}, {"自營商", 500, 10}, {"合計", 700, 10},
          {"股票名稱", 60, 28}, {"股票名稱", 260, 28}, {"股票名稱", 460, 28}, {"股票名稱", 660, 28},
          {"瑾弘興業8106", 0, 50}, {"1005.00", 100, 45}, {"洛璞保險1372", 200, 50}, {"143.00", 300, 45},
          {"澄舫通訊7117", 400, 50}, {"1275.00", 500, 45}, {"翎穎農產7016", 600, 50}, {"77.10", 700, 45}},
         {}},
        {"a stock on every group's board and the total's that adds up",
         {{"外資", 150, 10}, {"投信", 450, 10}, {"自營商", 750, 10}, {"三大法人合計", 1050, 10},
          {"澄瑄光學3645", 10, 50}, {"5490 張", 250, 50, kRed}, {"澄瑄光學3645", 330, 50}, {"1661 張", 550, 50, kRed},
          {"澄瑄光學3645", 630, 50}, {"1508 張", 850, 50, kRed}, {"澄瑄光學3645", 930, 50}, {"8659 張", 1150, 50, kRed}},
         {}},
        {"one whose total board shows another group's figure",
         {{"外資", 150, 10}, {"投信", 450, 10}, {"自營商", 750, 10}, {"三大法人合計", 1050, 10},
          {"澄瑄光學3645", 10, 50}, {"5490 張", 250, 50, kRed}, {"澄瑄光學3645", 330, 90}, {"1661 張", 550, 90, kRed},
          {"澄瑄光學3645", 630, 130}, {"1508 張", 850, 130, kRed}, {"澄瑄光學3645", 930, 170}, {"2321 張", 1150, 170, kRed}},
         {"sum"}},
        {"sold lots in green that add up",
         {{"外資", 150, 10}, {"投信", 450, 10}, {"自營商", 750, 10}, {"三大法人合計", 1050, 10},
          {"芮禾優選ETF00200", 10, 50}, {"300 張", 250, 50, kGreen}, {"芮禾優選ETF00200", 330, 50}, {"200 張", 550, 50, kGreen},
          {"芮禾優選ETF00200", 630, 50}, {"100 張", 850, 50, kGreen}, {"芮禾優選ETF00200", 930, 50}, {"600 張", 1150, 50, kGreen}},
         {}},
        {"a stock missing from one board: nothing to add",
         {{"外資", 150, 10}, {"投信", 450, 10}, {"自營商", 750, 10}, {"三大法人合計", 1050, 10},
          {"澄瑄光學3645", 10, 50}, {"5490 張", 250, 50, kRed}, {"澄瑄光學3645", 330, 50}, {"1661 張", 550, 50, kRed},
          {"淳禾化學4827", 630, 50}, {"1508 張", 850, 50, kRed}, {"澄瑄光學3645", 930, 50}, {"2321 張", 1150, 50, kRed}},
         {}},
        {"the table ends at the next headers",
         {{"外資", 100, 10}, {"投信", 200, 10}, {"自營", 300, 10}, {"合計", 400, 10},
          {"跌停", 100, 40}, {"新低", 200, 40}, {"新高", 300, 40}, {"漲停", 400, 40},
          {"1", 100, 70}, {"2", 200, 70}, {"8", 300, 70}, {"8", 400, 70}},
         {}},
        {"a part missing: nothing to add",
         {{"外資", 10, 10}, {"+12.0億", 100, 10, kRed}, {"合計", 10, 70}, {"+1.0億", 100, 70, kRed}},
         {}},
    };
    for (const auto& c : cases) {
        // No bars are passed, since the sums rest on texts, their places and their colours.
        JourneyShot shot = ShotOf(c.texts);
        CheckPartsAddUp(shot);
        EXPECT_EQ(KindsOf(shot), c.kinds) << c.name;
    }
}

// One stock's change in two places (a list's row, the page's header) is one
// value.
TEST(JourneyFigures, OneStockShowsOneValue)
{
    // The panels texts are drawn in: a stock list at the left, the warrant
    // list of the page beside it and the page frame's header above that.
    const ShapeRect kListPanel(0, 330, 330, 864), kWarrantPanel(340, 300, 1536, 864), kHeader(340, 180, 900, 210);
    // The industry page: the watch list at the left, the sectors' heat map
    // beside it, the stock frame's header over the frame at the right, and a
    // board of another panel under the map.
    const ShapeRect kWatchPanel(0, 229, 340, 864), kMapPanel(360, 238, 825, 462), kFrameHeader(840, 174, 1409, 214),
        kBoardPanel(360, 480, 825, 700);
    // A list drawn cell by cell: each text clipped to its cell of one row.
    const ShapeRect kCodeCell(0, 300, 80, 325), kNameCell(80, 300, 200, 325), kChangeCell(200, 300, 300, 325);
    // Percentages are compared with sign and rounding. "(1.25%)" in green is -1.25 and differs
    // from +1.25%, while +1.3% may hide 0.05 and so agrees with +1.25%. Four digits alone do not
    // make a stock: the year 2026 and volumes such as "3632 張" repeat across rows without naming
    // one.
    const struct {
        const char* name;
        // Clips matter where panels stand side by side. The count "24300 張" at y 276 is level with
        // the tile's "(1.11%)" at y 262, each text being 16 high, so height alone would give the
        // tile's change to the watch row. In the cell-by-cell case the clips differ but share y
        // 300 to 325, and the code and its change must still be read as one row.
        std::vector<Text> texts;
        // Several quiet cases have a twin that must be reported. In one, the row shows -2.11%
        // while the neighbouring tile happens to show the header's -3.11%. Taking the tile's
        // figure for the row's would hide the difference, so ignoring foreign panels is tested in
        // both directions.
        Kinds kinds;
    } cases[] = {
        {"the row and the header agree",
         {{"2330", 10, 100}, {"台積電", 50, 100}, {"(1.25%)", 200, 116, kRed}, {"2330 台積電", 600, 10},
          {"807 +8(1.25%)", 800, 10, kRed}},
         {}},
        {"the row and the header differ",
         {{"2330", 10, 100}, {"台積電", 50, 100}, {"(1.25%)", 200, 116, kRed}, {"2330 台積電", 600, 10},
          {"807 +8(0.98%)", 800, 10, kRed}},
         {"twovalues"}},
        {"a fall in green against the same rise",
         {{"2330", 10, 100}, {"台積電", 50, 100}, {"(1.25%)", 200, 116, kGreen}, {"2330 台積電", 600, 10},
          {"807 +10(+1.25%)", 800, 10, kRed}},
         {"twovalues"}},
        {"one rounded more than the other",
         {{"2330 台積電", 10, 100}, {"(+1.3%)", 200, 100, kRed}, {"2330 台積電", 600, 10}, {"(+1.25%)", 800, 10, kRed}},
         {}},
        {"two stocks of their own",
         {{"2330 台積電", 10, 100}, {"(+1.25%)", 200, 100, kRed}, {"2317 鴻海", 600, 10}, {"(-0.50%)", 800, 10, kGreen}},
         {}},
        {"a year is no stock",
         {{"2026", 10, 100}, {"(+1.25%)", 200, 100, kRed}, {"2026", 600, 10}, {"(-0.50%)", 800, 10, kGreen}},
         {}},
        {"a list's row under a heat map's tiles",
         {{"(-1.00%)", 420, 130, kGreen}, {"3010", 10, 100}, {"淳禾網科", 50, 100}, {"(1.00%)", 280, 116, kRed},
          {"3010 淳禾網科", 840, 10}, {"807 +8(1.00%)", 980, 10, kRed}},
         {}},
        {"a list's row beside another list whose row starts with the same stock's warrant",
         {{"1194", 3, 357}, {"琼玥機械", 50, 357}, {"(-1.16%)", 280, 380, kGreen}, {"1194 727823", 440, 350},
          {"-0.07(-5.38%)", 620, 362, kGreen}, {"元大01購01", 440, 368, kRed}, {"1194 琼玥機械", 363, 218},
          {"5.95 -0.07(-1.16%)", 560, 218, kGreen}},
         {}},
        {"a list's row whose own change differs, beside such a list",
         {{"1194", 3, 357}, {"琼玥機械", 50, 357}, {"(-2.16%)", 280, 380, kGreen}, {"1194 727823", 440, 350},
          {"-0.07(-1.16%)", 620, 362, kGreen}, {"元大01購01", 440, 368, kRed}, {"1194 琼玥機械", 363, 218},
          {"5.95 -0.07(-1.16%)", 560, 218, kGreen}},
         {"twovalues"}},
        {"a scrolled list's row facing the second line of a warrant's row in the list beside it",
         {{"1292", 3, 360, kWhite, kListPanel}, {"汐霈精密", 50, 360, kWhite, kListPanel},
          {"(9.95%)", 270, 392, kRed, kListPanel}, {"1292 774074", 440, 330, kWhite, kWarrantPanel},
          {"+0.85(+65.89%)", 600, 350, kRed, kWarrantPanel}, {"凱基03購03", 440, 350, kRed, kWarrantPanel},
          {"1292 汐霈精密", 363, 188, kWhite, kHeader}, {"939 +85(9.95%)", 520, 188, kRed, kHeader}},
         {}},
        {"a fall in such a row",
         {{"1292", 3, 360, kWhite, kListPanel}, {"汐霈精密", 50, 360, kWhite, kListPanel},
          {"(9.94%)", 270, 392, kGreen, kListPanel}, {"1292 774074", 440, 330, kWhite, kWarrantPanel},
          {"-0.85(-65.89%)", 600, 350, kGreen, kWarrantPanel}, {"凱基03售03", 440, 350, kGreen, kWarrantPanel},
          {"1292 汐霈精密", 363, 188, kWhite, kHeader}, {"939 -85(-9.94%)", 520, 188, kGreen, kHeader}},
         {}},
        {"an unchanged row beside a warrant that moved",
         {{"1292", 3, 360, kWhite, kListPanel}, {"汐霈精密", 50, 360, kWhite, kListPanel},
          {"(0.00%)", 270, 392, kWhite, kListPanel}, {"1292 774074", 440, 330, kWhite, kWarrantPanel},
          {"+0.05(+2.50%)", 600, 350, kRed, kWarrantPanel}, {"凱基03購03", 440, 350, kRed, kWarrantPanel},
          {"1292 汐霈精密", 363, 188, kWhite, kHeader}, {"854 0(0.00%)", 520, 188, kWhite, kHeader}},
         {}},
        {"such a row whose own change is not the header's",
         {{"1292", 3, 360, kWhite, kListPanel}, {"汐霈精密", 50, 360, kWhite, kListPanel},
          {"(9.95%)", 270, 392, kRed, kListPanel}, {"1292 774074", 440, 330, kWhite, kWarrantPanel},
          {"+0.85(+9.00%)", 600, 350, kRed, kWarrantPanel}, {"凱基03購03", 440, 350, kRed, kWarrantPanel},
          {"1292 汐霈精密", 363, 188, kWhite, kHeader}, {"930 +76(9.00%)", 520, 188, kRed, kHeader}},
         {"twovalues"}},
        {"a row without a change over the next row's",
         {{"汐霆鋼鐵", 300, 200}, {"8065", 354, 200}, {"買超 321 張", 403, 200, kRed}, {"0.00", 470, 190},
          {"嵐灝科", 300, 236}, {"00497", 357, 236}, {"963.00 -13.00(-1.33%)", 440, 230, kGreen},
          {"8065 汐霆鋼鐵", 596, 148}, {"8.48 -0.09(-1.05%)", 720, 148, kGreen}},
         {}},
        {"a row whose whole price stands before its change, over the next row's",
         {{"鈞霈電子", 300, 200}, {"1449", 354, 200}, {"賣超 1056 張", 403, 200, kRed}, {"2660", 470, 190},
          {"-40(-1.48%)", 510, 190, kGreen}, {"277.0", 455, 222}, {"-0.5(-0.18%)", 500, 222, kGreen},
          {"汐霆興業", 300, 232}, {"9814", 354, 232}, {"1449 鈞霈電子", 596, 148},
          {"2660 -40(-1.48%)", 720, 148, kGreen}},
         {}},
        {"two rows whose volumes read alike are no stock",
         {{"4812", 3, 520}, {"岑彤通訊", 50, 520}, {"3632 張(3)", 3, 544}, {"風", 90, 544}, {"(1.69%)", 280, 544, kRed},
          {"2453", 3, 592}, {"翊禾織造", 50, 592}, {"3632 張(2)", 3, 616}, {"風", 90, 616}, {"(0.92%)", 280, 616, kRed}},
         {}},
        {"two rows whose volumes read alike, the unit drawn apart, are no stock",
         {{"4812", 3, 520}, {"岑彤通訊", 50, 520}, {"3632", 3, 544}, {"張(3)", 45, 544}, {"風", 90, 544},
          {"(1.69%)", 280, 544, kRed}, {"2453", 3, 592}, {"翊禾織造", 50, 592}, {"3632", 3, 616}, {"張(2)", 45, 616},
          {"風", 90, 616}, {"(0.92%)", 280, 616, kRed}},
         {}},
        {"two rows whose total volumes read alike, after their label, are no stock",
         {{"1213", 0, 483}, {"芮崴紙品", 40, 483}, {"-2.0(-1.25%)", 230, 505, kGreen}, {"總量", 0, 519},
          {"7604", 52, 519}, {"單量", 92, 519}, {"1215", 0, 550}, {"芮舫家居", 40, 550},
          {"-0.5(-0.21%)", 230, 572, kGreen}, {"總量", 0, 586}, {"7604", 52, 586}, {"單量", 92, 586}},
         {}},
        {"a list's row whose change is not the header's, under tiles",
         {{"(1.00%)", 420, 130, kRed}, {"3010", 10, 100}, {"淳禾網科", 50, 100}, {"(1.50%)", 280, 116, kRed},
          {"3010 淳禾網科", 840, 10}, {"807 +8(1.00%)", 980, 10, kRed}},
         {"twovalues"}},
        // The watch row's last line starts with its count ("24300 張"), level
        // with the change at the row's right; a sector's tile of the heat map
        // beside the list shows the sector's change under its name.
        {"a watch row with its count under its change, beside a heat map's tile",
         {{"9446", 3, 244, kWhite, kWatchPanel}, {"嵐朗休閒", 50, 244, kWhite, kWatchPanel},
          {"591", 300, 228, kGreen, kWatchPanel}, {"-19", 312, 248, kGreen, kWatchPanel},
          {"(-3.11%)", 272, 268, kGreen, kWatchPanel}, {"24300 張", 3, 276, kWhite, kWatchPanel},
          {"(24)", 80, 276, kRed, kWatchPanel}, {"化學", 687, 247, kWhite, kMapPanel},
          {"(1.11%)", 676, 262, kWhite, kMapPanel}, {"生技醫療", 756, 247, kWhite, kMapPanel},
          {"(-1.44%)", 756, 262, kWhite, kMapPanel}, {"9446 嵐朗休閒", 843, 180, kWhite, kFrameHeader},
          {"591 -19(-3.11%)▼", 985, 180, kGreen, kFrameHeader}},
         {}},
        {"a watch row that shows no change yet, beside a heat map's tile",
         {{"9446", 3, 244, kWhite, kWatchPanel}, {"嵐朗休閒", 50, 244, kWhite, kWatchPanel},
          {"--", 300, 228, kWhite, kWatchPanel}, {"化學", 687, 247, kWhite, kMapPanel},
          {"(1.11%)", 676, 262, kWhite, kMapPanel}, {"9446 嵐朗休閒", 843, 180, kWhite, kFrameHeader},
          {"591 -19(-3.11%)▼", 985, 180, kGreen, kFrameHeader}},
         {}},
        {"a watch row whose own change is not the header's, its count under it, beside a tile",
         {{"9446", 3, 244, kWhite, kWatchPanel}, {"嵐朗休閒", 50, 244, kWhite, kWatchPanel},
          {"591", 300, 228, kGreen, kWatchPanel}, {"-19", 312, 248, kGreen, kWatchPanel},
          {"(-2.11%)", 272, 268, kGreen, kWatchPanel}, {"24300 張", 3, 276, kWhite, kWatchPanel},
          {"化學", 687, 247, kWhite, kMapPanel}, {"(-3.11%)", 676, 262, kWhite, kMapPanel},
          {"9446 嵐朗休閒", 843, 180, kWhite, kFrameHeader}, {"591 -19(-3.11%)▼", 985, 180, kGreen, kFrameHeader}},
         {"twovalues"}},
        {"a watch row and a board in a panel of its own that read the stock apart",
         {{"9446", 3, 244, kWhite, kWatchPanel}, {"嵐朗休閒", 50, 244, kWhite, kWatchPanel},
          {"(-3.11%)", 272, 268, kGreen, kWatchPanel}, {"9446 嵐朗休閒", 380, 500, kWhite, kBoardPanel},
          {"591 -20(-3.27%)", 540, 500, kGreen, kBoardPanel}},
         {"twovalues"}},
        {"a list row drawn cell by cell whose change is not the header's",
         {{"2330", 4, 304, kWhite, kCodeCell}, {"台積電", 44, 304, kWhite, kNameCell},
          {"(1.50%)", 210, 304, kRed, kChangeCell}, {"2330 台積電", 843, 180, kWhite, kFrameHeader},
          {"807 +8(1.00%)", 960, 180, kRed, kFrameHeader}},
         {"twovalues"}},
    };
    for (const auto& c : cases) {
        JourneyShot shot = ShotOf(c.texts);
        CheckOneValue(shot);
        // A stock that differs between two places is expected as a single "twovalues", not one for
        // each place.
        EXPECT_EQ(KindsOf(shot), c.kinds) << c.name;
    }
}
