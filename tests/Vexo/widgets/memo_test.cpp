/*
 * Checks a multi-line text widget and its two child scroll bars on a recording display. MakeMemo
 * sets the fields and runs the first Update; a test then changes a field, a line or a bar position
 * and calls Update again. That call measures the font if asked to, rewraps after a change of
 * width, sets the range and visibility of the bars and pulls positions back into range. Paint
 * draws from the resulting origin. Vertical positions count pixels, horizontal ones count
 * character widths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/memo.h"
#include "Vexo/widgets/memohscrollbar.h"
#include "Vexo/widgets/memovscrollbar.h"
#include "propertynames.h"
#include "widgetfixture.h"

namespace {

using Strings = std::vector<std::string>;

// Memos on the recording display; text cells are 8 x 16 pixels.
class MemoTest : public WidgetTest {
protected:
    // A memo with fixed 10-pixel lines holding the given lines, laid out once.
    RefPtr<Memo> MakeMemo(int left, int top, int width, int height, Strings lines)
    {
        auto memo = MakeWidget<Memo>(left, top, width, height);
        // Automatic height has to be off, or Update would replace the 10 below with a height
        // measured from the font.
        memo->AutoLineHeight = false;
        memo->LineHeight = 10;
        memo->Lines.Lines() = std::move(lines);
        memo->Update();
        return memo;
    }

    // Each line ends in a line feed and so is a paragraph of its own, which the wrap in MakeMemo
    // cannot join to the next.
    static Strings Numbered(int n)
    {
        Strings lines;
        for (int i = 0; i < n; ++i)
            lines.push_back("line" + std::to_string(i) + "\n");
        return lines;
    }
};

TEST_F(MemoTest, VerticalRangeCoversTheLinesBelowTheMemo)
{
    auto memo = MakeMemo(0, 0, 200, 50, Numbered(10));
    MemoVScrollBar* bar = memo->GetVScrollBar();
    // 10 lines of 10 pixels less the 50 in view leave 50 pixels to scroll.
    EXPECT_EQ(bar->Max, 50);
    EXPECT_TRUE(bar->Visible);
    EXPECT_EQ(bar->Orientation, ScrollBar::VERTICAL);
    EXPECT_EQ(bar->PageSize, 2);

    bar->Position = 50;
    memo->Update();
    // The position is in pixels, so the first line is 50 / 10 = 5.
    EXPECT_EQ(memo->FirstVisibleLine(), 5);
    std::vector<int> drawn;
    memo->handlers.listener = this;
    memo->handlers.onDrawItem = [&](Control*, int line, const ShapeRect&) {
        drawn.push_back(line);
        return true;
    };
    memo->Paint();
    // Line 4 keeps one pixel row in view (lines start one pixel down).
    EXPECT_EQ(drawn, (std::vector<int>{4, 5, 6, 7, 8, 9}));

    // An empty memo has no range and hides its bar unless asked to show it.
    auto empty = MakeMemo(0, 0, 200, 50, {});
    EXPECT_EQ(empty->GetVScrollBar()->Max, 0);
    EXPECT_FALSE(empty->GetVScrollBar()->Visible);
    empty->Paint();
    EXPECT_EQ(display.Count("TextOut"), 0);
    empty->ScrollType = Memo::SCROLL_VERTICAL;
    empty->Update();
    EXPECT_TRUE(empty->GetVScrollBar()->Visible);
}

TEST_F(MemoTest, BarsFollowScrollTypeAndAutoScroll)
{
    struct Case {
        bool autoScroll;
        int scrollType;
        int lines, width;
        bool vertical, horizontal;
    };
    const Case cases[] = {
        {true, Memo::SCROLL_NONE, 2, 200, false, false},
        {false, Memo::SCROLL_BOTH, 2, 200, true, true},
        {true, Memo::SCROLL_NONE, 20, 200, true, false},
        {false, Memo::SCROLL_NONE, 20, 200, false, false},
        {false, Memo::SCROLL_HORIZONTAL, 20, 200, false, true},
    };
    // A bar named by ScrollType shows even with nothing to scroll. AutoScroll adds the vertical
    // bar only when the text is too high: 20 lines make 200 pixels against 50, while 2 lines make
    // 20. With neither, a long text has no vertical bar.
    for (const Case& c : cases) {
        auto memo = MakeMemo(10, 20, c.width, 50, Numbered(c.lines));
        memo->AutoScroll = c.autoScroll;
        memo->ScrollType = c.scrollType;
        memo->Update();
        EXPECT_EQ(memo->GetVScrollBar()->Visible, c.vertical) << c.autoScroll << c.scrollType << c.lines;
        EXPECT_EQ(memo->GetHScrollBar()->Visible, c.horizontal) << c.autoScroll << c.scrollType << c.lines;
    }

    auto memo = MakeMemo(10, 20, 200, 50, Numbered(20));
    // The bars lie outside the memo's own rectangle: 10 + 200 = 210 for the vertical one and 20 +
    // 50 = 70 for the horizontal one.
    EXPECT_EQ(memo->GetVScrollBar()->Left, 210);
    EXPECT_EQ(memo->GetVScrollBar()->Top, 20);
    EXPECT_EQ(memo->GetVScrollBar()->Height, 50);
    EXPECT_EQ(memo->GetHScrollBar()->Top, 70);
    EXPECT_EQ(memo->GetHScrollBar()->Width, 200);
}

TEST_F(MemoTest, WheelOvershootIsPulledBackNextFrame)
{
    auto memo = MakeMemo(0, 0, 200, 50, Numbered(10));
    int scrolls = 0;
    memo->handlers.listener = this;
    memo->handlers.onScroll = [&](Control*, int) { ++scrolls; };
    // OnScroll adds its pixels to the position without a limit. The next Update brings the value
    // back into 0 to 50, so the position can be out of range between the two.
    memo->OnScroll(400);
    EXPECT_EQ(memo->GetVScrollBar()->Position, 400);
    memo->Update();
    EXPECT_EQ(memo->GetVScrollBar()->Position, 50);
    memo->OnScroll(-400);
    memo->Update();
    EXPECT_EQ(memo->GetVScrollBar()->Position, 0);
    EXPECT_EQ(scrolls, 0) << "the memo reports no wheel";
}

TEST_F(MemoTest, AChangeOfWidthRewrapsTheText)
{
    // Two sentences on lines of their own, without line feeds, flow
    // together as one paragraph when the width changes.
    auto memo = MakeMemo(0, 0, 400, 100, {"One two ", "three four"});
    EXPECT_EQ(memo->Lines.Lines(), (Strings{"One two three four"}));
    memo->Width = 88;  // 11 cells
    memo->Update();
    // "One two three" would take 13 cells of the 11. The space stays at the end of the first line,
    // which is why widening the memo again gives back the same text.
    EXPECT_EQ(memo->Lines.Lines(), (Strings{"One two ", "three four"}));
    memo->Width = 400;
    memo->Update();
    EXPECT_EQ(memo->Lines.Lines(), (Strings{"One two three four"}));

    // Line feeds end paragraphs, which stay apart.
    auto paragraphs = MakeMemo(0, 0, 400, 100, {"One.\n", "Two three four five\n"});
    paragraphs->Width = 88;
    paragraphs->Update();
    EXPECT_EQ(paragraphs->Lines.Lines(), (Strings{"One.\n", "Two three ", "four five\n"}));

    // The same width leaves the lines as the screen set them.
    paragraphs->Lines.Lines() = {"a", "b"};
    paragraphs->Update();
    EXPECT_EQ(paragraphs->Lines.Lines(), (Strings{"a", "b"}));
    EXPECT_EQ(paragraphs->WrapAll(), 2);
}

TEST_F(MemoTest, LinesAreDrawnFromTheScrolledOrigin)
{
    auto memo = MakeMemo(30, 40, 80, 30, {"first\n", "second\n", "third"});
    memo->Color.a = 0;
    memo->Paint();
    const auto texts = TextOuts();
    ASSERT_EQ(texts.size(), 3u);
    // Text starts one pixel inside the corner, at 30 + 1 and 40 + 1, and is drawn without its line
    // feed. The third line follows at 41 + 2 x 10 = 61.
    EXPECT_EQ(texts[0], (std::make_pair(std::vector<int>{31, 41}, std::string("first"))));
    EXPECT_EQ(texts[2], (std::make_pair(std::vector<int>{31, 61}, std::string("third"))));

    // A handler that draws nothing leaves the line blank.
    std::vector<ShapeRect> rects;
    memo->handlers.listener = this;
    // Once a handler is set the memo draws no text itself, even for a line where the handler
    // returns false.
    memo->handlers.onDrawItem = [&](Control*, int, const ShapeRect& rect) {
        rects.push_back(rect);
        return false;
    };
    display.ClearCalls();
    memo->Paint();
    EXPECT_EQ(display.Count("TextOut"), 0);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[1], ShapeRect(1, 11, 81, 21)) << "relative to the memo";
}

TEST_F(MemoTest, HorizontalBarStepsByTheWidthOfW)
{
    // A 320-pixel line in 100 pixels, set after the last wrap: (320 - 100)
    // / 8 + 1 steps.
    auto memo = MakeMemo(0, 0, 100, 50, {});
    MemoHScrollBar* bar = memo->GetHScrollBar();
    EXPECT_EQ(bar->Width, 100);
    // 40 characters of 8 pixels make the 320. The width stays the same, so the next Update does
    // not wrap the line and it remains too long.
    memo->Lines.Add(std::string(37, 'x') + "yyy");
    memo->AutoLineHeight = true;
    memo->Update();
    EXPECT_EQ(memo->GetCharWidth(), 8);
    EXPECT_EQ(memo->LineHeight, 19) << "16 x 1.2, rounded";
    // 220 / 8 is 27 with the rest dropped, and one more step reaches the end of the line.
    EXPECT_EQ(bar->Max, 28);
    EXPECT_TRUE(bar->Visible);
    bar->Position = 5;
    memo->Update();
    // 5 steps of 8 pixels shift the text by 40, and the margin makes the drawn x 1 - 40 = -39.
    EXPECT_EQ(memo->GetTextOffsetX(), -40);
    memo->Paint();
    EXPECT_EQ(TextOuts().at(0).first, (std::vector<int>{-39, 1}));
}

TEST_F(MemoTest, ZeroMetricsDoNotDivide)
{
    // A font without width: the horizontal step counts as one pixel.
    RecordingDisplay thin(800, 600);
    thin.AddListener(std::make_unique<FixedMetricsFont>(0, 0));
    ShapeDisplay::SetCurrent(&thin);
    auto memo = MakeMemo(0, 0, 100, 50, Numbered(30));
    memo->AutoLineHeight = true;
    memo->Update();
    // The second Update begins with the height that the first one measured, so zero is also met as
    // a starting value.
    memo->Update();
    EXPECT_EQ(memo->GetCharWidth(), 0);
    EXPECT_EQ(memo->LineHeight, 0);
    EXPECT_EQ(memo->FirstVisibleLine(), 0);
    memo->OnScroll(20);
    memo->Update();
    memo->Paint();
    // The thin display is a local, so the fixture's display is made current again before it goes
    // out of scope.
    ShapeDisplay::SetCurrent(&display);

    auto negative = MakeMemo(0, 0, 100, 50, Numbered(30));
    negative->LineHeight = -4;
    negative->OnScroll(20);
    negative->Update();
    EXPECT_EQ(negative->FirstVisibleLine(), 0);
    negative->Paint();
}

TEST_F(MemoTest, AppliedPropertiesWrapAtOnce)
{
    ControlManager manager;
    YRProject project(&manager);
    auto memo = MakeWidget<Memo>(0, 0, 1, 1);
    YRObject object(&project, memo.Get(), 9, "memo");
    const Strings mine = {"Glyph", "Lines", "Font", "LineHeight", "AutoLineHeight", "AutoScroll", "ScrollType",
                          "VScrollBar.ParentAlign"};
    // Exactly as many names as listed are asked for, so properties that come after the last one
    // are not checked.
    EXPECT_EQ(PropertyNamesFrom(object, "Glyph", mine.size()), mine);
    EXPECT_EQ(object.PropertyNamed("VScrollBar.ParentAlign")->GetText(), "PA_RIGHT");

    object.PropertyNamed("Width")->SetInt(80);
    object.PropertyNamed("Lines")->SetText("alpha beta gamma delta");
    object.PropertyNamed("ScrollType")->SetText("SCROLL_BOTH");
    object.PropertyNamed("HScrollBar.ParentAlign")->SetText("PA_TOP");
    memo->ApplyProperties(object, "");
    // No Update is called, so ApplyProperties did the wrapping, at the new width of 80. Even
    // "alpha beta", exactly 10 x 8 = 80 pixels, is split.
    EXPECT_EQ(memo->Lines.Lines(), (Strings{"alpha ", "beta ", "gamma ", "delta"}));
    EXPECT_EQ(memo->ScrollType, Memo::SCROLL_BOTH);
    EXPECT_EQ(memo->GetHScrollBar()->ParentAlign, ChildScrollBar::PA_TOP);
}

}  // namespace
