// The multi-line editor's pixels on a real GL display: lines, the caret on
// the current line, and a selection across lines highlighted on every line
// it covers. Text from the fixed-metrics font (8 x 16 cells, each filled
// except a one-pixel border).
#include <gtest/gtest.h>

#include <cstdint>

#include "Vexo/base/clock.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/widgets/richedit.h"
#include "Vexo/widgets/richeditline.h"
#include "glwidgetfixture.h"
#include "widgetfixture.h"

namespace {

constexpr uint32_t kBlack = kPixelBlack;
constexpr uint32_t kRed = kPixelRed;
constexpr uint32_t kGreen = kPixelGreen;
constexpr uint32_t kCyan = 0xFFFFFF00u;

class RichEditPixels : public GlWidgetTest {
protected:
    void SetUp() override
    {
        GlWidgetTest::SetUp();
        if (IsSkipped()) return;
        Clock::SetManual(true);
        rich = MakeWidget<RichEdit>(0, 0, 64, 48);
        rich->Color = Color(0, 0, 0, 0);
        rich->AutoLineHeight = false;
        rich->LineHeight = 16;
        rich->Font.textColor = Color(0, 1, 0, 1);
        rich->CaretColor = Color(1, 0, 0, 1);
        manager.AddControl(rich.Get());
        rich->SetFocus();
    }
    void TearDown() override
    {
        rich = nullptr;
        Clock::SetManual(false);
        GlWidgetTest::TearDown();
    }
    void Frame()
    {
        display.Clear(kBlack);
        manager.DrawAll();
    }

    ControlManager manager;
    RefPtr<RichEdit> rich;
};

TEST_F(RichEditPixels, LinesCaretAndASelectionAcrossLines)
{
    for (const char* c : {"a", "b"}) manager.Char(c);
    manager.KeyDown(13);
    manager.KeyUp(13);
    manager.Char("c");
    Frame();
    // "ab" on the first row from (1, 1), "c" on the second from (1, 17); the
    // caret bar after "c" on the second row.
    EXPECT_EQ(Pixel(3, 5), kGreen);
    EXPECT_EQ(Pixel(11, 5), kGreen);
    EXPECT_EQ(Pixel(3, 21), kGreen);
    EXPECT_EQ(Pixel(8, 24), kRed) << "the caret at x 8 on line 1";
    EXPECT_EQ(Pixel(10, 24), kRed);
    EXPECT_EQ(Pixel(20, 5), kBlack);
    EXPECT_EQ(Pixel(20, 24), kBlack);

    // Shift+Up from the end of "c": line 0 from offset 1, line 1 up to 1.
    manager.KeyDown(16);
    manager.KeyDown(38);
    manager.KeyUp(38);
    manager.KeyUp(16);
    ASSERT_TRUE(rich->HasLineSelection());
    Frame();
    const uint32_t highlight = Canvas::PackColor(Color(1.0f, 0.3f, 0.3f, 1.0f));
    // Line 0 is current: its own selection from "b" to its end ("b" redrawn
    // in the caret's inverse); line 1 painted by the painter over "c".
    EXPECT_EQ(Pixel(11, 5), kCyan) << "\"b\" selected";
    EXPECT_EQ(Pixel(9, 1), highlight);
    EXPECT_EQ(Pixel(3, 5), kGreen) << "\"a\" not selected";
    EXPECT_EQ(Pixel(3, 21), kCyan) << "\"c\" selected on the other line";
    EXPECT_EQ(Pixel(1, 17), highlight);
    EXPECT_EQ(Pixel(12, 21), kBlack) << "nothing past the end of line 1";
}

}  // namespace
