/*
 * Drives a scrolling text widget through its modes on a clock moved by hand and checks positions,
 * pages and repeat counts exactly. A test sets the fields and calls Reset, which starts the run;
 * Frame moves the clock and calls Update, and PaintTexts reads back what Paint drew on the
 * recording display. All modes share one offset, which grows by Speed for each second. It counts
 * character widths in DEFAULT and NEWS, lines in STARWAR and bytes in RPG.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/clock.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/marquee.h"
#include "propertynames.h"
#include "widgetfixture.h"

namespace {

using Strings = std::vector<std::string>;

// Marquees on the recording display ("W" 8 x 16) and the manual clock.
class MarqueeTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // With a manual clock the elapsed time is exactly what Frame adds, so offsets can be
        // compared as numbers.
        Clock::SetManual(true);
        Clock::SetTickMs(5000);
    }
    void TearDown() override
    {
        // The clock setting is static and would stay manual for later tests if it were not
        // switched back.
        Clock::SetManual(false);
        WidgetTest::TearDown();
    }

    // Reset comes last because a marquee counts as finished until it is called. A test that
    // changes LineHeight afterwards has to reset again, so that the page is worked out from the
    // new height.
    RefPtr<Marquee> MakeMarquee(int type, Strings lines, int width, int height, float speed)
    {
        auto marquee = MakeWidget<Marquee>(0, 0, width, height);
        marquee->MarqueeType = type;
        marquee->Lines.Lines() = std::move(lines);
        marquee->Speed = speed;
        marquee->Reset();
        return marquee;
    }

    // One frame after ms milliseconds.
    static void Frame(Marquee& marquee, uint32_t ms)
    {
        // The clock must move first, since Update turns the time since the last frame into offset:
        // 500 ms at speed 10 add 5.
        Clock::Advance(ms);
        marquee.Update();
    }

    std::vector<std::pair<std::vector<int>, std::string>> PaintTexts(Marquee& marquee)
    {
        // Dropping the earlier calls makes an empty result mean that this one Paint drew no text.
        display.ClearCalls();
        marquee.Paint();
        return TextOuts();
    }
};

TEST_F(MarqueeTest, TickerRunsEachLineThroughRepeatCountTimes)
{
    // "ab" is 16 pixels: it has run out after (16 + 100) / 8 + 2 = 16 widths.
    auto marquee = MakeMarquee(Marquee::DEFAULT, {"ab", "cde"}, 100, 16, 10.0f);
    marquee->RepeatCount = 2;
    EXPECT_EQ(PaintTexts(*marquee).at(0), (std::make_pair(std::vector<int>{100, 0}, std::string("ab"))));
    Frame(*marquee, 500);
    // 5 widths of 8 pixels have run by, so the text stands 40 pixels left of its start: 100 - 40 =
    // 60.
    EXPECT_EQ(PaintTexts(*marquee).at(0).first, (std::vector<int>{60, 0}));

    std::vector<int> shown{marquee->GetCurrentLine()};
    // The cap of 200 frames ends the loop even if the marquee never finishes, which the ASSERT
    // below then reports.
    for (int frame = 0; frame < 200 && !marquee->IsFinished(); ++frame) {
        Frame(*marquee, 100);
        if (marquee->GetCurrentLine() != shown.back()) shown.push_back(marquee->GetCurrentLine());
    }
    ASSERT_TRUE(marquee->IsFinished());
    // Both lines run in turn, twice over. The closing 2 equals the line count, one past the last
    // index, and is where the marquee stops.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0, 1, 2}));
    EXPECT_EQ(marquee->GetRepeatsDone(), 2);
    EXPECT_TRUE(PaintTexts(*marquee).empty()) << "finished: stays empty";
    const float offset = marquee->GetOffset();
    Frame(*marquee, 1000);
    EXPECT_EQ(marquee->GetOffset(), offset);
}

TEST_F(MarqueeTest, NewsRestsCentredBeforeRunningOut)
{
    struct Case {
        const char* line;
        float offset;
        int x;
    };
    // Width 100; the line enters at the right edge, stops centred (or at the
    // left edge when wider), then runs out.
    const Case cases[] = {
        {"ab", 0.0f, 42}, {"ab", 7.0f, 42}, {"ab", 8.0f, 36}, {"xxxxxxxxxxxxxxx", 0.0f, 0},
    };
    // The expected x is the smaller of the resting place and the running one. "ab" rests at (100 -
    // 16) / 2 = 42; after 7 widths the run is only at 100 - 56 = 44, so it still rests, and after
    // 8 it is at 100 - 64 = 36 and moves on. The long line is 120 pixels wide and rests at 0.
    for (const Case& c : cases) {
        auto marquee = MakeMarquee(Marquee::NEWS, {c.line}, 100, 16, 1.0f);
        marquee->AddOffset(c.offset);
        EXPECT_EQ(PaintTexts(*marquee).at(0).first, (std::vector<int>{c.x, 0})) << c.line << " " << c.offset;
    }
}

TEST_F(MarqueeTest, StarWarRestartsBelowTheBottomEdge)
{
    auto marquee = MakeMarquee(Marquee::STARWAR, {"one", "two", "six"}, 100, 30, 1.0f);
    marquee->LineHeight = 10;
    // MakeMarquee reset with the former line height; this Reset makes the page 30 / 10 = 3 lines.
    marquee->Reset();
    ASSERT_EQ(marquee->GetLinesPerPage(), 3);
    Frame(*marquee, 500);
    auto texts = PaintTexts(*marquee);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].first, (std::vector<int>{0, -5}));
    EXPECT_EQ(texts[2].first, (std::vector<int>{0, 15}));

    // Crawled out at the top after 3 lines: back to just below the edge.
    Frame(*marquee, 2600);
    // 0.5 + 2.6 = 3.1 passes the 3 lines. The offset restarts at -(3 + 1) and drops the 0.1 left
    // over, which puts the first line at y 40, outside the 30 pixels.
    EXPECT_FLOAT_EQ(marquee->GetOffset(), -4.0f);
    EXPECT_EQ(marquee->GetRepeatsDone(), 1);
    EXPECT_TRUE(PaintTexts(*marquee).empty());
    Frame(*marquee, 1500);
    texts = PaintTexts(*marquee);
    // At -4 + 1.5 = -2.5 the first line is at y 25 and the second at 35, still out of view.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], (std::make_pair(std::vector<int>{0, 25}, std::string("one"))));
}

TEST_F(MarqueeTest, RpgTypesPageByPageAndRestsWithAutoPause)
{
    // Two lines per page; 10 bytes a second.
    auto marquee = MakeMarquee(Marquee::RPG, {"aaaa", "bb", "ccc", "d", "ee"}, 100, 20, 10.0f);
    marquee->LineHeight = 10;
    marquee->AutoPause = true;
    marquee->Reset();
    ASSERT_EQ(marquee->GetLinesPerPage(), 2);

    // 5.5 bytes show the 4 of the first line and 1 of the second; the half byte shows nothing yet.
    Frame(*marquee, 550);
    auto texts = PaintTexts(*marquee);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], (std::make_pair(std::vector<int>{0, 0}, std::string("aaaa"))));
    EXPECT_EQ(texts[1], (std::make_pair(std::vector<int>{0, 10}, std::string("b"))));

    // The full page rests until resumed; the time at rest does not count.
    Frame(*marquee, 100);
    // 6.5 bytes cover the 6 on this page, so the marquee has paused itself.
    EXPECT_TRUE(marquee->IsPaused());
    Frame(*marquee, 5000);
    EXPECT_TRUE(marquee->IsPaused());
    EXPECT_EQ(marquee->GetPageStart(), 0);
    EXPECT_EQ(PaintTexts(*marquee).size(), 2u);
    // Resume itself turns the page: the start moves on by 2 lines and the offset returns to zero
    // before another Update runs.
    marquee->Resume();
    EXPECT_FALSE(marquee->IsPaused());
    EXPECT_EQ(marquee->GetPageStart(), 2);
    EXPECT_EQ(marquee->GetOffset(), 0.0f);
    EXPECT_TRUE(PaintTexts(*marquee).empty());

    Frame(*marquee, 450);
    EXPECT_TRUE(marquee->IsPaused());
    texts = PaintTexts(*marquee);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], (std::make_pair(std::vector<int>{0, 0}, std::string("ccc"))));
    marquee->Resume();

    // The short last page does not rest: once shown it starts over.
    Frame(*marquee, 150);
    // Only 1.5 of the 2 bytes of "ee" are out, so the pass is not counted until the next 100 ms.
    EXPECT_EQ(marquee->GetPageStart(), 4);
    EXPECT_EQ(marquee->GetRepeatsDone(), 0);
    Frame(*marquee, 100);
    EXPECT_FALSE(marquee->IsPaused());
    EXPECT_EQ(marquee->GetRepeatsDone(), 1);
    EXPECT_EQ(marquee->GetPageStart(), 0);
}

TEST_F(MarqueeTest, RpgCountsEachPassOnceWhileResting)
{
    // The last page is full: the pass ends while the marquee rests on it.
    auto marquee = MakeMarquee(Marquee::RPG, {"aa", "bb", "cc", "dd"}, 100, 20, 10.0f);
    marquee->LineHeight = 10;
    marquee->AutoPause = true;
    marquee->RepeatCount = 2;
    marquee->Reset();
    Frame(*marquee, 450);
    ASSERT_TRUE(marquee->IsPaused());
    marquee->Resume();
    Frame(*marquee, 450);
    ASSERT_TRUE(marquee->IsPaused());
    // Update keeps running while the marquee rests, and these frames must not count the same
    // finished pass again.
    for (int frame = 0; frame < 10; ++frame)
        Frame(*marquee, 16);
    EXPECT_EQ(marquee->GetRepeatsDone(), 1);
    EXPECT_FALSE(marquee->IsFinished());

    marquee->Resume();
    Frame(*marquee, 16);
    EXPECT_EQ(marquee->GetRepeatsDone(), 1);
    EXPECT_EQ(marquee->GetPageStart(), 0) << "starts over from the first page";

    // The second pass finishes it.
    Frame(*marquee, 450);
    marquee->Resume();
    Frame(*marquee, 450);
    EXPECT_EQ(marquee->GetRepeatsDone(), 2);
    EXPECT_TRUE(marquee->IsFinished());
    EXPECT_EQ(PaintTexts(*marquee).size(), 2u) << "the last page stays shown";
}

TEST_F(MarqueeTest, RpgRevealsWholeCharacters)
{
    // Two characters of three bytes; 4 bytes revealed show the first only.
    auto marquee = MakeMarquee(Marquee::RPG, {"\xe5\x8f\xb0\xe7\xa9\x8d"}, 100, 20, 1.0f);
    struct Case {
        float offset;
        std::string shown;
    };
    const Case cases[] = {{0.0f, ""}, {2.9f, ""}, {3.0f, "\xe5\x8f\xb0"}, {5.5f, "\xe5\x8f\xb0"},
                          {6.0f, "\xe5\x8f\xb0\xe7\xa9\x8d"}};
    for (const Case& c : cases) {
        // Reset clears the offset, so AddOffset sets this case's value instead of adding to the
        // previous one.
        marquee->Reset();
        marquee->AddOffset(c.offset);
        const auto texts = PaintTexts(*marquee);
        EXPECT_EQ(texts.empty() ? std::string() : texts[0].second, c.shown) << c.offset;
    }
}

TEST_F(MarqueeTest, AutoLineHeightAddsATenth)
{
    RecordingDisplay tall(800, 600);
    tall.AddListener(std::make_unique<FixedMetricsFont>(8, 14));
    // The font has to be current before Reset measures it: 14 x 1.1 = 15.4 becomes 15, and 45 / 15
    // gives 3 lines.
    ShapeDisplay::SetCurrent(&tall);
    auto marquee = MakeWidget<Marquee>(0, 0, 100, 45);
    marquee->AutoLineHeight = true;
    marquee->Reset();
    EXPECT_EQ(marquee->LineHeight, 15);
    EXPECT_EQ(marquee->GetLinesPerPage(), 3);
    EXPECT_EQ(marquee->GetCharWidth(), 8);
    // The other display is a local, so the fixture's own is made current again before it goes. The
    // checks above are EXPECTs, which carry on after a failure, so this line is still reached.
    ShapeDisplay::SetCurrent(&display);
}

TEST_F(MarqueeTest, ZeroMetricsStillRunAndFinish)
{
    // No line height: one line per page. No character width: a step of one
    // pixel.
    for (int type : {Marquee::DEFAULT, Marquee::NEWS, Marquee::STARWAR, Marquee::RPG}) {
        RecordingDisplay flat(800, 600);
        flat.AddListener(std::make_unique<FixedMetricsFont>(0, 0));
        ShapeDisplay::SetCurrent(&flat);
        auto marquee = MakeWidget<Marquee>(0, 0, 100, 30);
        marquee->Lines.Lines() = {"ab", "cd"};
        marquee->MarqueeType = type;
        marquee->AutoLineHeight = true;
        marquee->RepeatCount = 1;
        marquee->Speed = 100.0f;
        marquee->Reset();
        EXPECT_EQ(marquee->LineHeight, 0);
        EXPECT_EQ(marquee->GetLinesPerPage(), 1);
        // Each frame adds 100 x 0.1 = 10 steps. By the ticker's sum a line without width needs (0
        // + 100) / 1 + 2 = 102 steps, so 100 frames are ample for two lines.
        for (int frame = 0; frame < 100 && !marquee->IsFinished(); ++frame) {
            Frame(*marquee, 100);
            marquee->Paint();
        }
        EXPECT_TRUE(marquee->IsFinished()) << type;
        ShapeDisplay::SetCurrent(&display);
    }
}

TEST_F(MarqueeTest, FinishedUntilResetAndPausesDoNotCount)
{
    auto marquee = MakeWidget<Marquee>(0, 0, 100, 16);
    marquee->Lines.Add("ab");
    // Having a line is not enough to run: before the first Reset, Update leaves the offset at
    // zero.
    EXPECT_TRUE(marquee->IsFinished());
    Frame(*marquee, 1000);
    EXPECT_EQ(marquee->GetOffset(), 0.0f);

    marquee->Reset();
    Frame(*marquee, 500);
    EXPECT_FLOAT_EQ(marquee->GetOffset(), 0.5f);
    marquee->Pause();
    // Update still runs during the pause, yet its 5 seconds are not made up on Resume: 0.5 + 0.25
    // = 0.75.
    Frame(*marquee, 5000);
    EXPECT_FLOAT_EQ(marquee->GetOffset(), 0.5f);
    marquee->Resume();
    Frame(*marquee, 250);
    EXPECT_FLOAT_EQ(marquee->GetOffset(), 0.75f);
}

TEST_F(MarqueeTest, AppliedPropertiesReset)
{
    ControlManager manager;
    YRProject project(&manager);
    auto marquee = MakeWidget<Marquee>(0, 0, 100, 40);
    YRObject object(&project, marquee.Get(), 16, "ticker");
    const Strings tail = {"Hint", "Lines", "Font", "LineHeight", "AutoLineHeight", "MarqueeType", "Speed",
                          "RepeatCount", "AutoPause"};
    // One name more than listed is asked for, so a further property after AutoPause would show as
    // a difference.
    EXPECT_EQ(PropertyNamesFrom(object, "Hint", tail.size() + 1), tail);

    object.PropertyNamed("Lines")->SetText("one\ntwo");
    object.PropertyNamed("MarqueeType")->SetText("STARWAR");
    object.PropertyNamed("LineHeight")->SetInt(20);
    marquee->ApplyProperties(object, "");
    // Nothing here calls Reset, so a marquee that is running shows that ApplyProperties did. 40 /
    // 20 gives the 2 lines per page.
    EXPECT_FALSE(marquee->IsFinished());
    EXPECT_EQ(marquee->MarqueeType, Marquee::STARWAR);
    EXPECT_EQ(marquee->Lines.Count(), 2);
    EXPECT_EQ(marquee->GetLinesPerPage(), 2);
}

}  // namespace
