/*
 * Checks a label that draws its caption as picture cells instead of font text. IndexText gives the
 * order of the cells in a strip image, so the position of a caption byte in it selects the source
 * cell. The tests build a label over a small strip, paint or update it, and read the DrawTexture
 * calls back from a recording display as source and destination rectangles. That display keeps its
 * calls until they are cleared, so loops that paint must clear them before each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexo/display/image.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitlabel.h"
#include "propertynames.h"
#include "widgetfixture.h"

namespace {

using Strings = std::vector<std::string>;

// Glyph labels over a strip of three cells "abc" on the recording display.
class BitLabelTest : public WidgetTest {
protected:
    // A label at (left, top) drawing caption from a strip image of w x h.
    RefPtr<BitLabel> MakeStripLabel(int left, int top, int width, int height, Image* strip, const std::string& caption)
    {
        // With "abc" as index, a 30-pixel strip splits into three 10-pixel cells. The strip comes
        // in as a raw pointer, so callers keep their own reference while the label is used; null
        // gives a label without glyphs.
        auto label = MakeWidget<BitLabel>(left, top, width, height);
        label->IndexText = "abc";
        label->Glyph.image = strip;
        label->Caption = caption;
        return label;
    }

    // Each cell drawn: source left and right in texels, destination rectangle.
    struct Cell {
        int srcLeft, srcRight;
        ShapeRect dst;
    };
    // The recorded integers are the source rectangle and then the destination, each as left, top,
    // right, bottom. Only the horizontal source edges are kept, at indexes 0 and 2.
    std::vector<Cell> Cells() const
    {
        std::vector<Cell> cells;
        for (const auto& call : display.CallsOf("DrawTexture")) {
            const std::vector<int>& v = call.ints;
            cells.push_back({v[0], v[2], ShapeRect(v[4], v[5], v[6], v[7])});
        }
        return cells;
    }
    std::vector<int> Lefts() const
    {
        std::vector<int> lefts;
        for (const Cell& cell : Cells())
            lefts.push_back(cell.dst.left);
        return lefts;
    }
};

TEST_F(BitLabelTest, CellsOverlapByThePaddingAndFollowTheAlignment)
{
    // 10-pixel cells overlapping by 2: three characters take 26 pixels and
    // start 8 apart.
    auto strip = MakeImage(30, 10);
    struct Case {
        int align;
        std::vector<int> lefts;
    };
    // The width is 3 x 10 - 2 x 2 = 26. In a 100-pixel label, right alignment therefore starts at
    // 74 and centring at (100 - 26) / 2 = 37.
    const Case cases[] = {
        {BitLabel::DA_LEFT, {0, 8, 16}},
        {BitLabel::DA_RIGHT, {100 - 26, 100 - 18, 100 - 10}},
        {BitLabel::DA_CENTER, {37, 45, 53}},
    };
    for (const Case& c : cases) {
        auto label = MakeStripLabel(0, 0, 100, 10, strip.get(), "cab");
        // The caption is out of index order, so a label that drew the cells in strip order would
        // fail the source checks.
        label->IndexTextPadding = 2;
        label->Align = c.align;
        display.ClearCalls();
        label->Paint();
        EXPECT_EQ(Lefts(), c.lefts) << c.align;
        const auto cells = Cells();
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_EQ(cells[2].dst.right - cells[0].dst.left, 26);
        // Source cells: c, a, b.
        EXPECT_EQ(cells[0].srcLeft, 20);
        EXPECT_EQ(cells[0].srcRight, 30);
        EXPECT_EQ(cells[1].srcLeft, 0);
        EXPECT_EQ(cells[2].srcLeft, 10);
        // Glyphs replace the font text entirely; nothing may be drawn twice.
        EXPECT_EQ(display.Count("TextOut"), 0);
    }
}

TEST_F(BitLabelTest, AByteMissingFromTheIndexLeavesAGap)
{
    auto strip = MakeImage(30, 10);
    auto label = MakeStripLabel(5, 7, 100, 10, strip.get(), "a?c");
    label->Paint();
    // The unknown byte draws nothing but still takes its 10 pixels: a at 5, the gap at 15, c at
    // 25.
    EXPECT_EQ(Lefts(), (std::vector<int>{5, 5 + 20}));
}

TEST_F(BitLabelTest, CrossPlacementFollowsTheFont)
{
    // Horizontal: the font's vertical alignment places the 10-pixel cells in
    // 30 pixels; vertical: its horizontal alignment does.
    auto strip = MakeImage(30, 10);
    struct Case {
        int hAlign, vAlign, top;
    };
    // The free space is 30 - 10 = 20, so centring gives 10 and bottom 20. In the second row no
    // vertical alignment is set, and centred horizontal alignment then centres the cell vertically
    // as well.
    const Case cases[] = {
        {TextStyle::AlignLeft, TextStyle::VAlignNone, 0},   {TextStyle::AlignCenter, TextStyle::VAlignNone, 10},
        {TextStyle::AlignLeft, TextStyle::VAlignBottom, 20}, {TextStyle::AlignLeft, TextStyle::VAlignCenter, 10},
        {TextStyle::AlignLeft, TextStyle::VAlignTop, 0},
    };
    for (const Case& c : cases) {
        auto label = MakeStripLabel(0, 0, 100, 30, strip.get(), "a");
        label->Font.hAlign = c.hAlign;
        label->Font.vAlign = c.vAlign;
        display.ClearCalls();
        label->Paint();
        ASSERT_EQ(Cells().size(), 1u);
        EXPECT_EQ(Cells()[0].dst.top, c.top) << c.hAlign << "/" << c.vAlign;
    }

    auto column = MakeImage(10, 30);
    auto vertical = MakeStripLabel(0, 0, 30, 100, column.get(), "ab");
    vertical->Orientation = BitLabel::VERTICAL;
    vertical->Font.hAlign = TextStyle::AlignRight;
    vertical->Align = BitLabel::DA_BOTTOM;
    display.ClearCalls();
    vertical->Paint();
    const auto cells = Cells();
    ASSERT_EQ(cells.size(), 2u);
    // Two 10-pixel cells aligned to the bottom of 100 start at 80; right alignment across a width
    // of 30 puts them at 20.
    EXPECT_EQ(cells[0].dst, ShapeRect(20, 80, 30, 90));
    EXPECT_EQ(cells[1].dst, ShapeRect(20, 90, 30, 100));
}

TEST_F(BitLabelTest, StretchedCellsShareTheWidth)
{
    auto strip = MakeImage(30, 10);
    auto label = MakeStripLabel(0, 0, 90, 20, strip.get(), "abc");
    label->Glyph.Stretch = true;
    label->IndexTextPadding = 5;  // not used when stretched
    label->Paint();
    const auto cells = Cells();
    ASSERT_EQ(cells.size(), 3u);
    // Each cell gets 90 / 3 = 30 pixels and the full height of 20. An overlap of 5 would have
    // moved this cell to the left.
    EXPECT_EQ(cells[1].dst, ShapeRect(30, 0, 60, 20));
    EXPECT_EQ(cells[2].dst, ShapeRect(60, 0, 90, 20));
}

TEST_F(BitLabelTest, AutoSizeCountsCellsNotPadding)
{
    // Five of the three cells of a 30 x 10 strip, or of a 10 x 30 column.
    struct Case {
        int orientation, imageW, imageH;
        int width, height;
    };
    const Case cases[] = {
        {BitLabel::HORIZONTAL, 30, 10, 50, 10},
        {BitLabel::VERTICAL, 10, 30, 10, 50},
    };
    for (const Case& c : cases) {
        auto strip = MakeImage(c.imageW, c.imageH);
        // Starts at 1 x 1, so a correct size can only come from Update. Five cells of 10 make 50,
        // although painting them with an overlap of 2 would cover only 42.
        auto label = MakeStripLabel(0, 0, 1, 1, strip.get(), "abcab");
        label->Orientation = c.orientation;
        label->AutoSize = true;
        label->IndexTextPadding = 2;
        label->Update();
        EXPECT_EQ(label->Width, c.width) << c.orientation;
        EXPECT_EQ(label->Height, c.height) << c.orientation;
    }

    // Nothing to count: the size stays.
    auto strip = MakeImage(30, 10);
    auto empty = MakeStripLabel(0, 0, 7, 7, strip.get(), "abc");
    // An empty index leaves no cells to divide the strip into, so both sizing and painting must
    // cope with a cell count of zero.
    empty->IndexText.clear();
    empty->AutoSize = true;
    empty->Update();
    EXPECT_EQ(empty->Width, 7);
    empty->Paint();
    EXPECT_TRUE(Cells().empty());
}

TEST_F(BitLabelTest, WithoutAnImageItIsAPlainLabel)
{
    auto label = MakeStripLabel(0, 0, 100, 16, nullptr, "abc");
    label->CaptionAutoWrap = true;
    label->Paint();
    // Without glyphs, painting must leave the caller's wrap setting alone.
    EXPECT_TRUE(label->CaptionAutoWrap);
    ASSERT_EQ(display.Count("TextOut"), 1);
    EXPECT_EQ(display.CallsOf("TextOut")[0].text, "abc");

    // With one, wrapping and auto scaling are switched off.
    auto strip = MakeImage(30, 10);
    auto glyphs = MakeStripLabel(0, 0, 100, 16, strip.get(), "abc");
    glyphs->CaptionAutoWrap = true;
    glyphs->CaptionAutoScale = true;
    // Update changes the fields themselves, so the two settings stay off afterwards and are not
    // just ignored while drawing.
    glyphs->Update();
    EXPECT_FALSE(glyphs->CaptionAutoWrap);
    EXPECT_FALSE(glyphs->CaptionAutoScale);
}

TEST_F(BitLabelTest, PropertiesRoundTrip)
{
    ControlManager manager;
    YRProject project(&manager);
    auto label = MakeWidget<BitLabel>(0, 0, 1, 1);
    YRObject object(&project, label.Get(), 15, "digits");
    const Strings tail = {"TruncateType", "IndexText", "Glyph", "Align", "Orientation", "IndexTextPadding"};
    // Asks for one name more than expected, so an extra property registered after the last one
    // would show up as a mismatch.
    EXPECT_EQ(PropertyNamesFrom(object, "TruncateType", tail.size() + 1), tail);
    // Left and top share one value and one text. Setting a single name, as below, is accepted too.
    EXPECT_EQ(object.PropertyNamed("Align")->GetText(), "DA_LEFT/DA_TOP");
    EXPECT_EQ(object.PropertyNamed("Orientation")->GetText(), "HORIZONTAL");

    object.PropertyNamed("IndexText")->SetText("0123456789");
    object.PropertyNamed("Align")->SetText("DA_CENTER");
    object.PropertyNamed("Orientation")->SetText("VERTICAL");
    object.PropertyNamed("IndexTextPadding")->SetFloat(1.5f);
    // The setters above change only the property objects; this call copies them into the label.
    label->ApplyProperties(object, "");
    EXPECT_EQ(label->IndexText, "0123456789");
    EXPECT_EQ(label->Align, BitLabel::DA_CENTER);
    EXPECT_EQ(label->Orientation, BitLabel::VERTICAL);
    EXPECT_FLOAT_EQ(label->IndexTextPadding, 1.5f);
}

}  // namespace
