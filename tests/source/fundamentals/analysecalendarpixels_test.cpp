// The timeline drawn on an off-screen GL context at the window's size, with
// the fixed-metrics font (every glyph a filled cell in the text colour): past
// rows in the past colour, other rows' text and line in their own colours,
// and no line below the last row.
#include "calendarfixture.h"
#include "../frame/windowpixelsfixture.h"

#include "Vexo/display/glesdisplay.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "platform/headlessgl.h"

#include <GLES/gl.h>

namespace {

uint32_t Packed(const Color& c)
{
    auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
    return 0xFF000000u | byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16);
}

class CalendarPixels : public WindowPixels<CalendarFixture> {
protected:
    void SetUp() override
    {
        WindowPixels::SetUp();
        if (Ready())
            page->SetVisible(true);
    }
    void PaintTimeline()
    {
        ShapeDisplay::SetCurrent(&glDisplay);
        Control* panel = Widget("ItemListPanel");
        panel->Paint();
        panel->handlers.onPaint(panel);
        ShapeDisplay::SetCurrent(&display);
    }
    int Count(int left, int top, int width, int height, uint32_t colour)
    {
        int n = 0;
        for (uint32_t p : gl.ReadRect(left, top, width, height))
            n += p == colour ? 1 : 0;
        return n;
    }
    int CountIn(const Control* control, int dy, uint32_t colour)
    {
        return Count(control->Left, control->Top + dy, control->Width, control->Height, colour);
    }
};

TEST_F(CalendarPixels, PastRowsTheirLinesAndTheLastRowWithoutOne)
{
    FillCalendar({{kYesterday, "past"}, {kToday, "today"}, {kTomorrow, "later"}});
    page->BuildEvents();
    PaintTimeline();
    const uint32_t past = Packed(Widget<Label>("DownLabel0")->Font.textColor);
    const uint32_t text = Packed(Widget<Label>("DownLabel1")->Font.textColor);
    const uint32_t mark = Packed(Widget<Label>("DownLabel2")->Font.textColor);
    const Control* time = Widget("TimeLabel");
    const Control* line = Widget("LinePanel");
    const int h = time->Height;
    // Yesterday: its text and line in the past colour only.
    EXPECT_GT(CountIn(time, 0, past), 0);
    EXPECT_EQ(CountIn(time, 0, text), 0);
    EXPECT_GT(Count(line->Left, line->Top, line->Width, h / 2, past), 0);
    EXPECT_EQ(Count(line->Left, line->Top, line->Width, h / 2, mark), 0);
    // Today is not past: text and line in their own colours.
    EXPECT_GT(CountIn(time, h, text), 0);
    EXPECT_EQ(CountIn(time, h, past), 0);
    EXPECT_GT(Count(line->Left, line->Top + h, line->Width, h / 2, mark), 0);
    // The last row: no line in the lower part of its row, below the dot.
    const int rowTop = time->Top + 2 * h;
    const Control* dot = Widget("DotPanel");
    const int belowDot = dot->Top + 2 * h + dot->Height + 1;
    EXPECT_EQ(Count(line->Left, belowDot, line->Width, rowTop + h - belowDot, mark), 0);
    EXPECT_GT(Count(line->Left, belowDot - h, line->Width, rowTop - (belowDot - h), mark), 0)
        << "the row before has its line there";
}

// The timeline scrolls: with the bar moved down by whole rows, the row drawn
// at the top is the one scrolled to, and the rows above it are not drawn.
TEST_F(CalendarPixels, AScrolledTimelineDrawsTheRowsScrolledTo)
{
    FillCalendar({{kYesterday, "past"}, {kToday, "today"}, {kTomorrow, "later"}, {kTomorrow, "later too"}});
    page->BuildEvents();
    auto* bar = Widget<ScrollBar>("ScrollBar");
    ASSERT_NE(bar, nullptr);
    const uint32_t past = Packed(Widget<Label>("DownLabel0")->Font.textColor);
    const uint32_t text = Packed(Widget<Label>("DownLabel1")->Font.textColor);
    const Control* time = Widget("TimeLabel");
    const int h = time->Height;
    ASSERT_GT(h, 0);
    struct Case {
        int rows;      // scrolled by
        bool topPast;  // the top row is the past one
    } const cases[] = {{0, true}, {1, false}, {2, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        bar->Position = c.rows * h;
        ShapeDisplay::SetCurrent(&glDisplay);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ShapeDisplay::SetCurrent(&display);
        PaintTimeline();
        EXPECT_EQ(CountIn(time, 0, past) > 0, c.topPast);
        EXPECT_EQ(CountIn(time, 0, text) > 0, !c.topPast);
    }
}

} // namespace
