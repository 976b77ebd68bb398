// The journey's checks of what controls and charts mean, on shots made up
// for the case: a chart that draws a time still to come ("future"), a press
// that changes nothing or draws what another button of its row draws
// ("inert", "twin"), and a box or button whose caption names nothing or
// another series than the one it turns on ("unnamed", "misnamed").
#include "journeycontrols.h"

#include "Vexo/base/clock.h"
#include "Vexo/display/decodedpicture.h"
#include "source/charts/marketbigkui.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "support/mediadirectory.h"
#include "support/minutebars.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Matches the kind exactly, so a kind that was not reported gives 0 and a case can assert silence
// as well as a finding.
int Findings(const JourneyShot& shot, const char* kind)
{
    int n = 0;
    for (const JourneyFinding& f : shot.findings)
        n += f.kind == kind;
    return n;
}

// The box is 40 by 16 whatever the text's length, so only the corner decides where a text counts
// as drawn: (5, 2) gives 5 to 45 across and 2 to 18 down, wholly inside the first tab of
// PressFixture.
ShapeDisplay::DrawnText Text(const std::string& text, int left, int top)
{
    ShapeDisplay::DrawnText t;
    t.text = text;
    t.box = ShapeRect(left, top, left + 40, top + 16);
    return t;
}

// Seconds on Taiwan's own wall clock. An unreadable text gives -1 rather than an error, so a
// mistyped time in a case would quietly become a moment before 1970.
int64_t At(const char* text) { return TaiwanSecondsOf(text); }

TEST(JourneyControls, ReadsTheTimesChartsKeep)
{
    const int64_t day = At("2026/12/16");
    // The good rows below are offsets from this midnight, so the test stops here if the plain date
    // cannot be read.
    ASSERT_GT(day, 0);
    const struct {
        const char* text;
        int64_t seconds;
    } cases[] = {
        {"2026/12/16", day},
        {"20261216", day},
        {"2026-12-16", day},
        {"2026/12/16 10:30", day + 10 * 3600 + 30 * 60},
        {"2026/12/16 10:30:15", day + 10 * 3600 + 30 * 60 + 15},
        {"2026/12/17", day + 86400},
        // Across a month and a year's end.
        {"2027/01/01", day + 16 * 86400},
        {"", -1},
        {"10:30", -1},
        {"12/16", -1},
        {"2026/13/01", -1},
        {"2026/12/16 24:00", -1},
        {"2026/12/16 10", -1},
        {"26/12/16", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TaiwanSecondsOf(c.text), c.seconds) << c.text;
    // Fixes the zero point: the count starts at Taiwan's midnight, with no eight-hour shift to
    // UTC. MarketChart has to take that shift off itself.
    EXPECT_EQ(At("1970/01/01 00:00:01"), 1);
}

TEST(JourneyControls, FindsPointsOfATimeStillToCome)
{
    // Twenty seconds into a minute, so the bar under way has an end ahead of the clock. With a
    // span of 60, 10:31 is 40 seconds ahead and passes, while 10:32 is 100 seconds ahead and is a
    // finding.
    const int64_t now = At("2026/12/16 10:30:20");
    const struct {
        const char* what;
        std::vector<const char*> times;
        // Seconds one bar covers, which is how far ahead of now its time may stand: 10:35 is 280
        // seconds ahead, within 300. Day bars use 0, since they are named by the day's start,
        // which is already past.
        int64_t span;
        int future;
    } cases[] = {
        {"minutes up to now", {"2026/12/16 09:00", "2026/12/16 10:30"}, 60, 0},
        {"the minute now, named by its end", {"2026/12/16 10:31"}, 60, 0},
        {"a minute past the one now", {"2026/12/16 10:29", "2026/12/16 10:32"}, 60, 1},
        {"a five-minute bar named by its end", {"2026/12/16 10:35"}, 300, 0},
        {"the session's close drawn at 10:30", {"2026/12/16 09:00", "2026/12/16 13:30"}, 60, 1},
        {"today's day bar", {"2026/12/15", "2026/12/16"}, 0, 0},
        {"tomorrow's day bar", {"2026/12/16", "2026/12/17"}, 0, 1},
        {"no points", {}, 0, 0},
    };
    for (const auto& c : cases) {
        JourneySeries s{"AnalyseKUI.bars", {}, c.span};
        for (const char* t : c.times)
            s.times.push_back(At(t));
        JourneyShot shot;
        CheckNothingPastNow(shot, {s}, now);
        EXPECT_EQ(Findings(shot, "future"), c.future) << c.what;
    }
}

// The market page's minute chart of the main index, filled by hand: two
// rows of the day and its 3- and 5-minute histories as the data service
// might serve them, the whole day's bars up to 13:30, taken in with the
// clock at built.
class MarketChart {
public:
    // The order matters: the clock is set before any data comes in, the presets are loaded before
    // the topic is looked up, and the page reloads only once the index rows and histories are in
    // place.
    explicit MarketChart(const char* built)
    {
        Clock::SetManual(true);
        // At counts from Taiwan's midnight and the clock wants UTC, eight hours behind: 10:38
        // becomes 02:38.
        Clock::SetUtcSeconds(At(built) - 8 * 3600);
        loaded_ = LoadStringPresets();
        GameCenter::SetMain(&center_);
        const std::string topic = StringPreset::GetString(StringId::kMainIndexTopic);
        auto index = std::make_unique<SubscribedExponent>();
        index->SetKey("sub-1");
        // Both rows carry the same day as the histories and times just after 09:00, so they are in
        // the past for all the cases and add no finding of their own.
        for (const char* row : {"{\"data\":\"17000.00,10,1,10,20261216090005,17000.00\"}",
                                "{\"data\":\"17001.00,10,1,20,20261216090105,17000.00\"}"})
            index->ParseBody(row);
        indexes_.AddSubscription(topic, std::move(index));
        // The kind is set before GetSymbol is asked below, because the histories are filed under
        // the symbol the page then gives.
        page_.SetKind(0);
        for (int interval : {3, 5})
            center_.SetKLineHistory(interval, page_.GetSymbol(),
                                    DayOfMinuteBars("20261216", interval, [](int) { return 1; }));
        page_.Reload();
    }
    // Undoes the state shared by the whole program, so the next case starts clean. The main center
    // is unhooked here, while center_ still exists; left set, it would point at a destroyed
    // member.
    ~MarketChart()
    {
        GameCenter::SetMain(nullptr);
        StringPreset::Table().Clear();
        Clock::SetManual(false);
    }
    // A constructor cannot use ASSERT, which returns from its function, so the result is kept for
    // the test to check.
    bool Loaded() const { return loaded_; }
    MarketBigKUI& Page() { return page_; }

private:
    // Members are built in this order and destroyed in reverse: media_ is there before the
    // constructor's body loads the presets, and page_ goes before the center and the indexes.
    MediaDirectory media_;
    bool loaded_ = false;
    GameCenter center_{nullptr};
    KezExponentStompClient indexes_;
    MarketBigKUI page_{0};
};

// The market page's 3- and 5-minute lines are read as its minutes are: a
// page that holds a line of the whole day at mid-morning draws its later
// bars ahead of the clock.
TEST(JourneyControls, FindsMarketLinesOfATimeStillToCome)
{
    const struct {
        const char* what;
        // Sets the clock while the page takes its bars in. The check gets now separately, so a
        // later built leaves the page holding bars that now has not reached.
        const char* built;
        const char* now;
        // One finding a line, not one a bar: the 3- and 5-minute lines make 2. At 10:38:20 the
        // bars under way end at 10:39 and 10:40, both within their spans, so they make none.
        int future;
    } cases[] = {
        {"lines up to the bar under way", "2026/12/16 10:38", "2026/12/16 10:38:20", 0},
        {"the whole day's lines at mid-morning", "2026/12/16 14:00", "2026/12/16 10:38:20", 2},
        {"the whole day's lines after the close", "2026/12/16 14:00", "2026/12/16 14:00:20", 0},
    };
    for (const auto& c : cases) {
        MarketChart chart(c.built);
        ASSERT_TRUE(chart.Loaded());
        // A page without data would pass the cases that expect 0 without testing anything.
        ASSERT_FALSE(chart.Page().GetRawRecords().empty()) << c.what;
        JourneyShot shot;
        CheckNothingPastNow(shot, ChartSeriesOf(&chart.Page()), At(c.now));
        EXPECT_EQ(Findings(shot, "future"), c.future) << c.what;
    }
}

// A shot of a page (0,0)-(200,100) with a row of two tabs at its top.
struct PressFixture {
    const ShapeRect page{0, 0, 200, 100};
    // What lies inside these boxes is left out of the print, so a tab that only changes its own
    // look does not count as a change.
    const std::vector<ShapeRect> row{ShapeRect(0, 0, 50, 20), ShapeRect(50, 0, 100, 20)};

    // Sets one byte of one pixel, the smallest difference a print must notice. A negative markX
    // leaves the picture unmarked; other marks must lie within 200 by 100.
    static DecodedPicture Picture(int markX, int markY)
    {
        DecodedPicture picture;
        picture.SetSize(200, 100, 3);
        picture.AllocatePixels();
        if (markX >= 0)
            picture.TopRow(markY, false)[markX * 3] = 255;
        return picture;
    }

    // The page and row stay the same for all prints, so two of them can differ only by the texts
    // or the picture passed in.
    std::string Print(std::initializer_list<ShapeDisplay::DrawnText> texts, const DecodedPicture* picture) const
    {
        JourneyShot shot;
        shot.texts = texts;
        return DrawnFingerprint(shot, page, row, picture);
    }
};

TEST(JourneyControls, FindsPressesThatChangeNothingOrDrawAnotherButtonsPicture)
{
    const PressFixture f;
    const DecodedPicture plain = PressFixture::Picture(-1, 0);
    // A line drawn in the chart, and only the tab's own face changed.
    const DecodedPicture line = PressFixture::Picture(120, 60);
    // (60, 10) lies in the second tab's box, while the line's (120, 60) is on the page but outside
    // both tabs.
    const DecodedPicture tabFace = PressFixture::Picture(60, 10);
    const std::string rows1 = f.Print({Text("1日", 5, 2), Text("81.2", 10, 40)}, &plain);
    const std::string rows5 = f.Print({Text("1日", 5, 2), Text("92.4", 10, 40)}, &plain);
    const std::string rows1Line = f.Print({Text("1日", 5, 2), Text("81.2", 10, 40)}, &line);
    const std::string rows1Face = f.Print({Text("1日", 5, 2), Text("81.2", 10, 40)}, &tabFace);
    // The pressed tab's own caption changed (a sort arrow), nothing else.
    const std::string rows1Arrow = f.Print({Text("1日▼", 5, 2), Text("81.2", 10, 40)}, &plain);
    // A text only outside the page (the top bar's clock) moved.
    const std::string rows1Clock = f.Print({Text("81.2", 10, 40), Text("10:31", 150, 120)}, &plain);
    // The pair to rows1Clock: its clock stands at y 120, below the page's bottom edge of 100, so
    // the two prints must match.
    const std::string rows1NoClock = f.Print({Text("81.2", 10, 40)}, &plain);
    const struct {
        const char* what;
        JourneyPress press;
        // Presses made before this one. A twin needs the same row name, another button and the
        // same prints, so the last two cases each break one of these conditions.
        std::vector<JourneyPress> earlier;
        int inert;
        int twin;
    } cases[] = {
        {"new figures", {"P.DayButton", "DayButton1", rows1, rows5, false}, {}, 0, 0},
        {"a line drawn, texts the same", {"P.VPButton", "VPButton", rows1, rows1Line, false}, {}, 0, 0},
        {"nothing changed", {"P.VPButton", "VPButton", rows1, rows1, false}, {}, 1, 0},
        {"only the pressed tab's face changed", {"P.DayButton", "DayButton1", rows1, rows1Face, false}, {}, 1, 0},
        {"only the pressed tab's caption changed", {"P.DayButton", "DayButton1", rows1, rows1Arrow, false}, {}, 1,
         0},
        {"only the clock beside the page moved", {"P.DayButton", "DayButton1", rows1Clock, rows1NoClock, false},
         {}, 1, 0},
        {"the tab on show pressed again", {"P.DayButton", "DayButton0", rows1, rows1, true}, {}, 0, 0},
        {"two tabs draw the same", {"P.DayButton", "DayButton2", rows5, rows1, false},
         {{"P.DayButton", "DayButton1", rows5, rows1, false}}, 0, 1},
        {"the same picture in another row", {"P.DayButton", "DayButton2", rows5, rows1, false},
         {{"P.SideButton", "SideButton1", rows5, rows1, false}}, 0, 0},
        {"the same button pressed again later", {"P.DayButton", "DayButton1", rows5, rows1, false},
         {{"P.DayButton", "DayButton1", rows5, rows1, false}}, 0, 0},
    };
    for (const auto& c : cases) {
        JourneyShot shot;
        CheckPress(shot, c.press, c.earlier);
        EXPECT_EQ(Findings(shot, "inert"), c.inert) << c.what;
        EXPECT_EQ(Findings(shot, "twin"), c.twin) << c.what;
    }
}

TEST(JourneyControls, FindsLabelsThatNameNothingOrAnotherSeries)
{
    const struct {
        const char* what;
        // The control's name, its caption, and the text the chart writes for the series. An empty
        // last text means there is nothing to compare, so a caption that is a name passes.
        JourneyLabel label;
        int unnamed;
        int misnamed;
    } cases[] = {
        {"averages named by the first", {"AnalyseKUI.CheckBox0", "MA5-20", "MA5 81.20 MA10 80.10 MA20 79.00"}, 0, 0},
        {"a band named", {"AnalyseKUI.CheckBox3", "布林1", "布林1 83.1 81.2 79.3"}, 0, 0},
        {"a line naming it shorter", {"AnalyseKUI.FuncButton0", "成交量", "量 2155 MA5 1830"}, 0, 0},
        {"a band drawing SAR dots", {"AnalyseKUI.CheckBox3", "布林", "SAR 80.75"}, 0, 1},
        {"an indicator button showing another", {"AnalyseKUI.FuncButton1", "KD", "DIF 0.21 MACD 0.10 OSC 0.11"},
         0, 1},
        {"a caption of figures alone", {"TaiexUI.Legend0", "23,456.78", ""}, 1, 0},
        {"a legend row of a figure and its arrow", {"MarketBigKUI.legend0", ": 16933.74▼", ""}, 1, 0},
        {"a legend row with its line's name", {"MarketBigKUI.legend0", "3分線: 16933.74▼", ""}, 0, 0},
        {"no caption", {"TaiexUI.Legend1", "", ""}, 1, 0},
        {"a named box the chart does not caption", {"TaiexUI.Legend3", "外資", ""}, 0, 0},
    };
    for (const auto& c : cases) {
        JourneyShot shot;
        CheckLabelsName(shot, {c.label});
        EXPECT_EQ(Findings(shot, "unnamed"), c.unnamed) << c.what;
        EXPECT_EQ(Findings(shot, "misnamed"), c.misnamed) << c.what;
    }
    // The tail "-20" is no name of its own, so a box for several averages is matched by its first.
    EXPECT_EQ(NameWordsOf("MA5-20"), std::vector<std::string>({"MA5"}));
    // The point splits the figure: the bare 7 is dropped as digits alone, while "28億" stays
    // because it holds more than digits.
    EXPECT_EQ(NameWordsOf("量 7.28億"), std::vector<std::string>({"量", "28億"}));
}

}  // namespace
