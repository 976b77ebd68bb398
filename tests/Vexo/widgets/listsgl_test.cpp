/*
 * Paints the list box and its relatives on a real GL display and reads single pixels back, which
 * shows what layers and clips leave visible in the end. Each test picks flat colours and sizes so
 * that a sample point falls inside one known glyph, fill or image cell. The clock is manual, so
 * moving widgets change only when a test advances it. Widgets whose state depends on a bar or on
 * time are updated or repainted after the change and then sampled again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Vexo/base/clock.h"
#include "Vexo/display/image.h"
#include "Vexo/widgets/bitlabel.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxhscrollbar.h"
#include "Vexo/widgets/marquee.h"
#include "Vexo/widgets/memo.h"
#include "Vexo/widgets/memovscrollbar.h"
#include "Vexo/widgets/picture.h"
#include "Vexo/widgets/popupmenu.h"
#include "glwidgetfixture.h"
#include "widgetfixture.h"

namespace {

// Channels are only 0 or 1, so they turn into exactly 0 or 255 and pixels can be compared for
// equality.
const Color kRedColor(1, 0, 0, 1);
const Color kGreenColor(0, 1, 0, 1);
const Color kBlueColor(0, 0, 1, 1);

// The list-like widgets painting on a real GL display, on the manual clock;
// text in green unless said otherwise.
class ListPixels : public GlWidgetTest {
protected:
    void SetUp() override
    {
        GlWidgetTest::SetUp();
        // Set after the base fixture is ready and undone before it is torn down. The switch is
        // static and would otherwise stay on for the tests that run afterwards.
        Clock::SetManual(true);
    }
    void TearDown() override
    {
        Clock::SetManual(false);
        GlWidgetTest::TearDown();
    }

    static TextStyle Green()
    {
        TextStyle style;
        style.textColor = kGreenColor;
        return style;
    }

    // An opaque image of columns of colours, each cellWidth x height.
    static std::unique_ptr<Image> Strip(const std::vector<Color>& cells, int cellWidth, int height)
    {
        const int width = cellWidth * static_cast<int>(cells.size());
        std::vector<uint8_t> pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The cell is x divided by the cell width, so x = 5 with 4-pixel cells is in cell
                // 1. A cell width of 0 is not allowed here.
                const Color& c = cells[static_cast<size_t>(x / cellWidth)];
                pixels.push_back(static_cast<uint8_t>(c.r * 255));
                pixels.push_back(static_cast<uint8_t>(c.g * 255));
                pixels.push_back(static_cast<uint8_t>(c.b * 255));
                // The alpha of the given colour is ignored, which keeps the image opaque.
                pixels.push_back(255);
            }
        }
        auto image = std::make_unique<Image>();
        EXPECT_TRUE(image->CreateFromPixels(pixels.data(), width, height, 1, false));
        // The caller owns the image. Tests hand widgets a bare pointer to it and so must keep it
        // alive while they paint.
        return image;
    }
};

TEST_F(ListPixels, ListBoxFillsTheSelectionAndKeepsScrolledCellsOffTheFrozenColumn)
{
    // Three 32-pixel columns in 64, the first frozen, scrolled by 16.
    auto list = MakeWidget<ListBox>(0, 0, 64, 64);
    list->Color = kBlueColor;
    list->BevelStyle = Panel::BEVEL_NONE;
    list->GridColor.a = 0;
    list->HighlightColor = kRedColor;
    list->AutoItemHeight = false;
    list->ItemHeight = 16;
    list->ItemWidth = 32;
    list->Font = Green();
    list->FreezeColumns = 1;
    // Keeps the bars from showing themselves for the 96 pixels of columns in 64. The horizontal
    // bar's position still scrolls the list.
    list->AutoScroll = false;
    list->Headers = {"1", "2", "3"};
    list->ResetColumns();
    list->SetItems({"A", "B", "C", "D", "E", "F"});
    list->RowIndex = 1;
    list->GetHScrollBar()->Position = 16;
    list->Update();
    ASSERT_EQ(list->GetScrollX(), 16);
    list->Paint();

    EXPECT_EQ(Pixel(6, 8), kPixelGreen) << "A, in the frozen column";
    // The second column starts at 32 - 16 = 16 and its text at 20, so B is cut away completely by
    // the frozen column, which ends at 32.
    EXPECT_EQ(Pixel(22, 8), kPixelBlue) << "B would start at 20, under the frozen column";
    EXPECT_EQ(Pixel(38, 8), kPixelBlue) << "the second column's visible part holds no text";
    EXPECT_EQ(Pixel(54, 8), kPixelGreen) << "C, scrolled to 52";
    EXPECT_EQ(Pixel(40, 20), kPixelRed) << "the selected row";
    EXPECT_EQ(Pixel(6, 20), kPixelGreen) << "D over the selection";
    // Six items make two rows, so below y = 32 only the background is left.
    EXPECT_EQ(Pixel(40, 40), kPixelBlue);
}

TEST_F(ListPixels, PopupMenuHighlightsTheHotRow)
{
    auto menu = MakeWidget<PopupMenu>(0, 0, 64, 64);
    // The menu has to keep its 64 x 64 pixels, since the last background sample lies below its two
    // rows.
    menu->AutoSize = false;
    menu->ItemHeight = 16;
    menu->Color = kBlueColor;
    menu->BevelStyle = Panel::BEVEL_NONE;
    menu->HighlightColor = kRedColor;
    menu->Font = Green();
    menu->Items.SetText("X\nY", true);
    // Hit testing has to use the same half-row offset as painting: y = 30 lies in the row from 24
    // to 40.
    menu->OnMouseMove(30, 30);
    ASSERT_EQ(menu->GetHotItem(), 1);
    menu->Paint();
    // Rows start half a row down: 8-24 and 24-40.
    EXPECT_EQ(Pixel(50, 12), kPixelBlue);
    EXPECT_EQ(Pixel(50, 30), kPixelRed);
    EXPECT_EQ(Pixel(50, 45), kPixelBlue);
    EXPECT_EQ(Pixel(11, 12), kPixelGreen) << "X at (8, 8)";
    EXPECT_EQ(Pixel(11, 30), kPixelGreen) << "Y over the highlight";
}

TEST_F(ListPixels, MemoLinesMoveWithTheBar)
{
    auto memo = MakeWidget<Memo>(0, 0, 64, 48);
    memo->Color = kBlueColor;
    memo->BevelStyle = Panel::BEVEL_NONE;
    memo->AutoLineHeight = false;
    memo->LineHeight = 16;
    memo->Font = Green();
    memo->Lines.SetText("a\n\nc\nd\n", false);
    memo->Update();
    memo->Paint();
    // Lines start one pixel in: a at 1-17, the empty line, c at 33.
    EXPECT_EQ(Pixel(4, 8), kPixelGreen);
    EXPECT_EQ(Pixel(4, 24), kPixelBlue);
    EXPECT_EQ(Pixel(4, 40), kPixelGreen);

    // One line height further, the empty line moves to 1-17, c to 17-33 and d to 33-49, so the
    // first two samples swap colours and the third now hits d.
    memo->GetVScrollBar()->Position = 16;
    memo->Update();
    // Wipes the first picture, so that a blue or green sample can only come from the second Paint.
    display.Clear(kPixelBlack);
    memo->Paint();
    EXPECT_EQ(Pixel(4, 8), kPixelBlue);
    EXPECT_EQ(Pixel(4, 24), kPixelGreen);
    EXPECT_EQ(Pixel(4, 40), kPixelGreen);
}

TEST_F(ListPixels, GlyphLabelAndMarqueeDrawTheirRuns)
{
    // Cells red, green, blue of 4 x 4; "cab" overlapping by one pixel.
    auto strip = Strip({kRedColor, kGreenColor, kBlueColor}, 4, 4);
    auto label = MakeWidget<BitLabel>(10, 10, 40, 4);
    // A character's place in IndexText is its cell number: a is red, b green, c blue. The caption
    // "cab" therefore reads blue, red, green.
    label->IndexText = "abc";
    label->Glyph.image = strip.get();
    label->IndexTextPadding = 1;
    label->Caption = "cab";
    label->Paint();
    EXPECT_EQ(Pixel(10, 11), kPixelBlue);
    EXPECT_EQ(Pixel(12, 11), kPixelBlue);
    // Each cell starts 4 - 1 = 3 pixels after the one before and is drawn over its last pixel, so
    // they start at 10, 13 and 16 and the run ends at 20.
    EXPECT_EQ(Pixel(13, 11), kPixelRed) << "the second cell starts 3 pixels on";
    EXPECT_EQ(Pixel(16, 11), kPixelGreen);
    EXPECT_EQ(Pixel(19, 11), kPixelGreen);
    EXPECT_EQ(Pixel(20, 11), kPixelBlack) << "the run is 10 pixels";

    // A ticker 4 character widths in from the right edge.
    auto marquee = MakeWidget<Marquee>(0, 30, 64, 16);
    marquee->Font = Green();
    marquee->Lines.Add("M");
    marquee->Speed = 4.0f;
    marquee->Reset();
    Clock::Advance(1000);
    marquee->Update();
    marquee->Paint();
    EXPECT_EQ(Pixel(34, 38), kPixelGreen);
    EXPECT_EQ(Pixel(44, 38), kPixelBlack);
    EXPECT_EQ(Pixel(26, 38), kPixelBlack);
}

TEST_F(ListPixels, PictureShowsOneCellAtATime)
{
    auto sheet = Strip({kRedColor, kGreenColor}, 4, 4);
    auto picture = MakeWidget<Picture>(20, 20, 4, 4);
    picture->Glyph.image = sheet.get();
    // Two columns split the 8-pixel sheet into 4-pixel cells, the size of the picture.
    picture->Columns = 2;
    picture->FrameCount = 2;
    picture->FPS = 10;
    picture->Paint();
    EXPECT_EQ(Pixel(21, 21), kPixelRed);
    EXPECT_EQ(Pixel(25, 21), kPixelBlack) << "one cell only";
    // At 10 frames a second 100 ms is exactly one frame. No Update is called, so Paint itself must
    // pick the cell from the clock.
    Clock::Advance(100);
    picture->Paint();
    EXPECT_EQ(Pixel(21, 21), kPixelGreen);
}

}  // namespace
