// Figures within what is possible, on shots made up for the case: each case
// draws a few texts where a page would draw them (a label and its value on
// one line, a table's heading over its column) and names the findings a
// person reading them would make.
#include "journeyranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lengths count bytes of UTF-8, so a Chinese character takes three bytes and 30 pixels: "成交量" at
// left 200 ends at 290. Choose coordinates with that in mind, because labels and headings are
// matched by box positions alone.
struct Drawn {
    const char* text;
    int left, top;  // a box 16 pixels high, 10 a byte wide
};

// Builds the least a check needs: a window size, one box per text, and the covered flags. The
// texts keep the order of the list, which is also the order in which figures are returned and most
// findings are reported.
JourneyShot ShotOf(const std::vector<Drawn>& texts)
{
    JourneyShot shot;
    shot.width = 1536;
    shot.height = 864;
    for (const Drawn& d : texts) {
        ShapeDisplay::DrawnText t;
        t.text = d.text;
        // With a label at 200 and its value at 300, "成交量" leaves a gap of 10 pixels, well inside
        // the reach of 8 line heights (8 * 16 = 128). A longer label at the same place could run
        // into its value and no longer count as standing on its left.
        const int width = static_cast<int>(std::string(d.text).size()) * 10;
        t.box = ShapeRect(d.left, d.top, d.left + width, d.top + 16);
        shot.texts.push_back(t);
    }
    // One flag per text, at the same index, so that a test can cover a single text by its position
    // in the list.
    shot.covered.assign(shot.texts.size(), false);
    return shot;
}

// Wednesday 2026/12/16 10:30, Taiwan time.
tm Wednesday()
{
    // A fixed day keeps the expected findings independent of the clock. tm counts years from 1900
    // and months from 0, so 126 and 11 are December 2026.
    tm now{};
    now.tm_year = 126;
    now.tm_mon = 11;
    now.tm_mday = 16;
    now.tm_hour = 10;
    now.tm_min = 30;
    now.tm_wday = 3;
    return now;
}

// Joins kind and detail into one line to compare, such as "range: 成交量 -20: negative". The
// finding's position is left out, so moving a box in a case does not change what is expected.
std::vector<std::string> KindsOf(const JourneyShot& shot)
{
    std::vector<std::string> kinds;
    for (const JourneyFinding& f : shot.findings)
        kinds.push_back(f.kind + ": " + f.detail);
    return kinds;
}

struct Case {
    const char* name;
    std::vector<Drawn> texts;
    // The start of each finding's "kind: detail", in the order found.
    std::vector<std::string> found;
};

}  // namespace

// ReadFigure works from the end of the text: unit, number, sign, then whatever is left as the
// label. The refused rows fail at different steps: "1日資金流向(億)" has a unit but no digit before it,
// while "10:30" and "A-1" have a number joined to the character before it.
TEST(JourneyRanges, ReadsAFigureWithItsLabelAndUnit)
{
    struct Read {
        const char* text;
        bool figure;
        const char* label;
        double value;
        bool percent;
    };
    // In "量 3.5萬" the unit multiplies by 1e4, which gives 35000. "5MA 12.3" is accepted because a
    // space parts the number from the digit in its label.
    const Read reads[] = {
        {"外資 1,234張", true, "外資", 1234.0, false},
        {"+1.23%", true, "", 1.23, true},
        {"7.28億", true, "", 7.28e8, false},
        {"量 3.5萬", true, "量", 35000.0, false},
        {"-0.50", true, "", -0.5, false},
        {"(12.34%)", true, "", 12.34, true},
        {"周轉率：-2.5%", true, "周轉率", -2.5, true},
        {"1日資金流向(億)", false, "", 0.0, false},
        {"2026/12/14", false, "", 0.0, false},
        {"10:30", false, "", 0.0, false},
        {"5MA 12.3", true, "5MA", 12.3, false},
        {"200張以上大股東持股：78.71%", true, "200張以上大股東持股", 78.71, true},
        {"V0.7", false, "", 0.0, false},
        {"A-1", false, "", 0.0, false},
        {"成交量", false, "", 0.0, false},
    };
    for (const Read& r : reads) {
        std::string label;
        double value = 0.0;
        bool percent = false;
        const bool figure = ReadFigure(r.text, label, value, percent);
        EXPECT_EQ(figure, r.figure) << r.text;
        // A refused text has no label or value to compare, and a wrong answer has already been
        // reported by the line above.
        if (!figure || !r.figure)
            continue;
        EXPECT_EQ(label, r.label) << r.text;
        // Compared with a small tolerance, since 7.28 multiplied by 1e8 need not equal the literal
        // 7.28e8 to the last bit.
        EXPECT_DOUBLE_EQ(value, r.value) << r.text;
        EXPECT_EQ(percent, r.percent) << r.text;
    }
}

TEST(JourneyRanges, ReadsADateInTheYearItFallsIn)
{
    struct Read {
        const char* text;
        bool date;
        int year, month, day, wday;
    };
    // The week is counted in weekdays from today, today included: 12/28 is 8 of them after
    // Wednesday 12/16, more than 5, so it moves to 2025. 12/23 would be exactly 5 and stay in
    // 2026. A day already past, such as 01/05, counts 0 and keeps the year. "1234" has the shape
    // of MMDD but is refused without 更新.
    const Read reads[] = {
        {"2026/12/14", true, 2026, 12, 14, 1},
        {"2026-12-11 10:30", true, 2026, 12, 11, 5},
        {"20261211", true, 2026, 12, 11, 5},
        {"12/14", true, 2026, 12, 14, 1},
        {"01/05", true, 2026, 1, 5, 1},
        // A week ahead or more is the year before: an axis over the new year.
        {"12/28", true, 2025, 12, 28, 0},
        {"1215 更新", true, 2026, 12, 15, 2},
        {"2026/02/30", false, 0, 0, 0, 0},
        {"13/01", false, 0, 0, 0, 0},
        {"12/14/2026", false, 0, 0, 0, 0},
        {"1234", false, 0, 0, 0, 0},
        {"10:30", false, 0, 0, 0, 0},
    };
    for (const Read& r : reads) {
        tm day{};
        const bool date = ReadDate(r.text, Wednesday(), day);
        EXPECT_EQ(date, r.date) << r.text;
        if (!date || !r.date)
            continue;
        EXPECT_EQ(day.tm_year + 1900, r.year) << r.text;
        EXPECT_EQ(day.tm_mon + 1, r.month) << r.text;
        EXPECT_EQ(day.tm_mday, r.day) << r.text;
        // The weekday is not in the text but worked out from the date, and the weekend finding
        // depends on it.
        EXPECT_EQ(day.tm_wday, r.wday) << r.text;
    }
    // From Monday 2027/01/04, 12/28 of the same year lies far ahead, so the year before is taken.
    tm newYear = Wednesday();
    newYear.tm_year = 127;
    newYear.tm_mon = 0;
    newYear.tm_mday = 4;
    newYear.tm_wday = 1;
    tm day{};
    ASSERT_TRUE(ReadDate("12/28", newYear, day));
    EXPECT_EQ(day.tm_year + 1900, 2026);
}

TEST(JourneyRanges, NamesEachFigureByItsLabelOrItsColumn)
{
    // "-3.20" has "12.50" right above it, so its heading is found only by stepping over that
    // figure to the words on top. "台積電" ends at 290, 110 pixels left of "12.50", and so becomes
    // its label while 持股比 stays its heading. No text here is a date, so the real clock that
    // FiguresWithLabels reads does not matter.
    const JourneyShot shot = ShotOf({
        {"持股比", 400, 100}, {"外資", 200, 100},  // headings
        {"12.50", 400, 120},  {"台積電", 200, 120},
        {"-3.20", 400, 140},
        {"成交量", 800, 100}, {"5,000", 900, 100},  // a label and its value
    });
    const std::vector<JourneyLabelledFigure> figures = FiguresWithLabels(shot);
    // Words alone yield no figure, so seven texts give three. The test stops here on another
    // count, as the lines below index into the list.
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[0].heading, "持股比");
    EXPECT_EQ(figures[1].heading, "持股比");
    EXPECT_EQ(figures[1].value, -3.2);
    EXPECT_EQ(figures[2].label, "成交量");
    EXPECT_EQ(figures[2].value, 5000.0);
}

// Cases with an empty list matter as much as the others: they pin down what must not be reported,
// often one step away from a case that is.
TEST(JourneyRanges, FindsFiguresNoMarketHas)
{
    // Some cases turn on a few pixels or days. The badge 興 at top 90 lies within two lines (32
    // pixels) above the move at 110 and frees it; at top 130 it lies below the move that ends at
    // 116 and does not. From 2026/12/10 to Wednesday are 4 trading days, within the 5 allowed;
    // from 2026/12/01 they are 11. A price is checked only when 漲停 and 跌停 each stand once on a
    // line with their value, so those cases draw both.
    const Case cases[] = {
        {"a holding share below nothing, in a table", {{"持股比", 400, 100}, {"12.50", 400, 120}, {"-3.20", 400, 140}},
         {"range: 持股比 -3.20"}},
        {"a turnover rate above the whole", {{"周轉率", 200, 100}, {"105.00%", 300, 100}}, {"range: 周轉率 105.00%"}},
        {"a turnover rate in the text", {{"周轉率 -2.5%", 200, 100}}, {"range: 周轉率 -2.5%"}},
        {"shares within the whole", {{"持股比", 400, 100}, {"0.00", 400, 120}, {"100.00", 400, 140}}, {}},
        {"a negative volume", {{"成交量", 200, 100}, {"-20", 300, 100}}, {"range: 成交量 -20"}},
        {"a negative open interest in a column", {{"未平倉", 400, 100}, {"1,200", 400, 120}, {"-5", 400, 140}},
         {"range: 未平倉 -5"}},
        {"a volume's own label", {{"量 -3張", 200, 100}}, {"range: 量 -3張"}},
        {"a net may be negative", {{"買賣超", 200, 100}, {"-20", 300, 100}}, {}},
        {"a balance's change may be negative", {{"餘額增減", 400, 100}, {"-5", 400, 120}}, {}},
        {"a holding in percent above the company",
         {{"200張以上大股東持股：78.71%", 200, 100}, {"30張以下散戶持股：112.91%", 200, 120}},
         {"range: 30張以下散戶持股：112.91%"}},
        {"a holding in shares is no share", {{"董監持股：10664股", 200, 100}}, {}},
        {"a part above its whole, in percent",
         {{"200張以上大股東持股：68.71%", 200, 100}, {"200張以上扣除董監後：70.96%", 200, 120}},
         {"range: 200張以上扣除董監後：70.96% above 200張以上大股東持股：68.71%"}},
        {"a change of a level", {{"董監持股：10664股", 200, 100}, {"▼-4", 460, 100}}, {}},
        {"a label with its value names no column", {{"200張以上人數：21", 450, 80}, {"-4", 460, 100}}, {}},
        {"a figure's own label names it, not its column", {{"量", 200, 100}, {"HL2 -2", 190, 120}}, {}},
        {"a stock name beside a figure names nothing", {{"台積電", 200, 100}, {"-5", 300, 100}}, {}},
        {"a part above its whole", {{"外盤", 200, 100}, {"600", 300, 100}, {"總量", 200, 120}, {"500", 300, 120}},
         {"range: 外盤 600 above 總量 500"}},
        {"a part within its whole", {{"外盤", 200, 100}, {"400", 300, 100}, {"總量", 200, 120}, {"500", 300, 120}},
         {}},
        {"a price above the day's limit",
         {{"漲停", 200, 100}, {"110.0", 300, 100}, {"跌停", 200, 120}, {"90.0", 300, 120}, {"成交", 200, 140},
          {"111.0", 300, 140}},
         {"range: 成交 111.0"}},
        {"a price below the day's limit",
         {{"漲停", 200, 100}, {"110.0", 300, 100}, {"跌停", 200, 120}, {"90.0", 300, 120}, {"最低", 200, 140},
          {"89.5", 300, 140}},
         {"range: 最低 89.5"}},
        {"prices within the limits",
         {{"漲停", 200, 100}, {"110.0", 300, 100}, {"跌停", 200, 120}, {"90.0", 300, 120}, {"最高", 200, 140},
          {"110.0", 300, 140}, {"最低", 200, 160}, {"90.0", 300, 160}},
         {}},
        {"a quote's move past the day's limits", {{"+25.00(+11.54%)▲", 200, 100}}, {"range: +25.00(+11.54%)▲"}},
        {"a quote's move without its arrow", {{"+8.0(12.79%)", 200, 100}}, {"range: +8.0(12.79%)"}},
        {"an amount and its share is no move", {{"量能", 200, 100}, {"3580(37%)", 300, 100}}, {}},
        {"a warrant's move is bound by its stock's limits",
         {{"漲跌幅", 600, 100}, {"1194統一04售04", 380, 120}, {"14%", 600, 120}}, {}},
        {"an emerging stock's row has no limits",
         {{"幅", 340, 60}, {"興", 20, 90}, {"碗璞網通 8995", 40, 112}, {"10000", 250, 110}, {"-2845(-22.15%)", 340, 110}},
         {}},
        {"the next row's emerging stock does not free a listed one's move",
         {{"-1.00(-12.50%)▼", 300, 100}, {"興", 20, 130}, {"+8.0(+3.10%)▲", 300, 140}},
         {"range: -1.00(-12.50%)▼"}},
        {"a quote's move within them", {{"-1.00(-9.99%)▼", 200, 100}, {"+0.50 (+10.00%)", 200, 120}}, {}},
        {"a day's move past the limits in a column", {{"漲跌幅", 400, 100}, {"+3.10%", 400, 120}, {"-12.40%", 400, 140}},
         {"range: 漲跌幅 -12.40%"}},
        {"a move over five days is not bound by them", {{"5日漲幅", 400, 100}, {"+32.10%", 400, 120}}, {}},
        {"a price under a move's heading is no move", {{"漲跌幅", 400, 100}, {"1005.00", 400, 120}}, {}},
        {"a date on a Sunday", {{"日期", 200, 100}, {"2026/12/13", 200, 120}}, {"date: 日期 2026/12/13: no trading"}},
        {"a day after today", {{"日期", 200, 100}, {"2026/12/17", 200, 120}}, {"date: 日期 2026/12/17: after today"}},
        {"a row of today", {{"日期", 200, 100}, {"12/16", 200, 120}, {"12/15", 200, 140}}, {}},
        {"a maturity to come", {{"到期日", 200, 100}, {"2027/03/17", 300, 100}}, {}},
        {"a newest date weeks old", {{"更新 2026/12/01", 200, 100}}, {"aged: 更新 2026/12/01"}},
        {"a newest date of last week", {{"更新 2026/12/10", 200, 100}}, {}},
        {"an update of the day before", {{"1215 更新", 200, 100}}, {}},
        {"an update of a month ago", {{"1116 更新", 200, 100}}, {"aged: 1116 更新"}},
    };
    for (const Case& c : cases) {
        // A new shot for each case, because the check appends to the findings the shot already
        // holds.
        JourneyShot shot = ShotOf(c.texts);
        CheckPossibleFigures(shot, Wednesday());
        const std::vector<std::string> kinds = KindsOf(shot);
        // The count must match before the loop below indexes c.found. A mismatch ends the whole
        // test, so later cases do not run.
        ASSERT_EQ(kinds.size(), c.found.size()) << c.name << ": " << ::testing::PrintToString(kinds);
        for (size_t i = 0; i < kinds.size(); ++i)
            EXPECT_EQ(kinds[i].compare(0, c.found[i].size(), c.found[i]), 0) << c.name << ": " << kinds[i];
    }
}

TEST(JourneyRanges, ReadsOnlyWhatIsInSight)
{
    // A figure under a dialog, or out of the window, is not shown.
    JourneyShot shot = ShotOf({{"成交量", 200, 100}, {"-20", 300, 100}, {"成交量", 200, 2000}, {"-20", 300, 2000}});
    // Index 1 is the first "-20", which would be reported as a negative volume if it were in
    // sight. The second pair needs no flag: its top of 2000 lies below the window's height of 864.
    shot.covered[1] = true;
    CheckPossibleFigures(shot, Wednesday());
    EXPECT_TRUE(shot.findings.empty()) << ::testing::PrintToString(KindsOf(shot));
}
