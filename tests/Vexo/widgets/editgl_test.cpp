/*
 * Runs a focused edit control against a real GL display and checks single pixels of what it
 * paints: glyphs, caret, selection highlight and blink. The fixture puts the clock in manual mode,
 * so caret phase changes only when a test advances time. Typed characters go in through the
 * control manager, and each Update and Paint is called by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "Vexo/base/clock.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/widgets/edit.h"
#include "glwidgetfixture.h"
#include "widgetfixture.h"

namespace {

// Red sits in the low byte, so this is the inverse of the red caret colour: red 0, green and blue
// full.
constexpr uint32_t kPixelCyan = 0xFFFFFF00u;

// A focused edit painting on a real GL display with the fixed-metrics font.
class EditPixels : public GlWidgetTest {
protected:
    void SetUp() override
    {
        GlWidgetTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it must be checked again
        // here.
        if (IsSkipped()) return;
        Clock::SetManual(true);
        edit = MakeWidget<Edit>(4, 4, 56, 19);
        edit->Color = Color(0, 0, 0, 0);
        edit->Font.textColor = Color(0, 1, 0, 1);
        edit->CaretColor = Color(1, 0, 0, 1);
        manager.AddControl(edit.Get());
        manager.SetFocus(edit.Get());
    }
    void TearDown() override
    {
        edit = nullptr;
        // The clock mode is static and would otherwise carry over into later tests.
        Clock::SetManual(false);
        GlWidgetTest::TearDown();
    }

    ControlManager manager;
    RefPtr<Edit> edit;
};

TEST_F(EditPixels, TextCaretAndSelection)
{
    manager.Char("a");
    manager.Char("b");
    edit->Update();
    edit->Paint();
    // "a" in the cell from (5, 5), "b" from (13, 5); the caret bar from x 20.
    EXPECT_EQ(Pixel(6, 6), kPixelGreen);
    EXPECT_EQ(Pixel(19, 19), kPixelGreen);
    EXPECT_EQ(Pixel(5, 5), kPixelBlack) << "the cell's border";
    EXPECT_EQ(Pixel(21, 4), kPixelRed);
    EXPECT_EQ(Pixel(22, 22), kPixelRed);
    EXPECT_EQ(Pixel(23, 10), kPixelBlack);
    EXPECT_EQ(Pixel(30, 10), kPixelBlack);

    // Selected: the highlight behind, the text redrawn in the caret's inverse.
    display.Clear(kPixelBlack);
    // Covers both characters: two 8-pixel cells from x 5 fill columns 5 to 20, so 21 is still
    // caret red.
    edit->SetSelection(0, 2);
    edit->Paint();
    const uint32_t highlight = Canvas::PackColor(Color(1.0f, 0.3f, 0.3f, 1.0f));
    EXPECT_EQ(Pixel(6, 6), kPixelCyan);
    EXPECT_EQ(Pixel(5, 5), highlight);
    EXPECT_EQ(Pixel(20, 10), highlight) << "over the caret bar's first column";
    EXPECT_EQ(Pixel(21, 10), kPixelRed);
    EXPECT_EQ(Pixel(12, 22), highlight);
    EXPECT_EQ(Pixel(30, 10), kPixelBlack);
}

TEST_F(EditPixels, TheCaretBlinks)
{
    edit->Update();
    edit->Paint();
    EXPECT_EQ(Pixel(5, 10), kPixelRed);
    // A hidden caret paints nothing, so without clearing, the old red bar would still be there.
    display.Clear(kPixelBlack);
    Clock::Advance(500);
    edit->Paint();
    EXPECT_EQ(Pixel(5, 10), kPixelBlack);
    display.Clear(kPixelBlack);
    // A second 500 completes the cycle and brings the caret back.
    Clock::Advance(500);
    edit->Paint();
    EXPECT_EQ(Pixel(5, 10), kPixelRed);
}

}  // namespace
