// The report tables' cells drawn on an off-screen GL context with the
// fixed-metrics font (every glyph a filled cell in the text colour): two-line
// headers, the grey rule under every item cell, the legend markers and the
// income summary labels in their colours.
#include "analysereportfixture.h"
#include "../frame/windowpixelsfixture.h"

#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/widgets/bitcheckbox.h"
#include "platform/headlessgl.h"
#include "support/fixedmetricsfont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool IsGrey(uint32_t p)
{
    const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
    return (r == 76 || r == 77) && g == r && b == r;
}
bool IsWhite(uint32_t p) { return (p & 0xFFFFFFu) == 0xFFFFFFu; }

}  // namespace

// The layout's pictures (the legend's marker strip) load through the
// texture cache.
class AnalyseReportPixels : public WindowPicturePixels<AnalyseReportFixture> {
protected:
    void SetUp() override
    {
        WindowPicturePixels::SetUp();
        if (!Ready())
            return;
        Select(kListed);
        Show();
        screen->SelectTab(Widget("FuncButton0"));
    }
    void Paint(Control* control)
    {
        ShapeDisplay::SetCurrent(&glDisplay);
        control->Update();
        control->Paint();
        ShapeDisplay::SetCurrent(&display);
    }
    // A chart panel as the frame paints it: its paint callback on the GL display.
    void PaintChart(Control* panel)
    {
        ShapeDisplay::SetCurrent(&glDisplay);
        panel->handlers.onPaint(panel);
        ShapeDisplay::SetCurrent(&display);
    }
    // Rows of the rectangle holding white pixels: first and last, -1 when none.
    std::pair<int, int> WhiteRows(int left, int top, int width, int height)
    {
        std::pair<int, int> rows{-1, -1};
        const std::vector<uint32_t> pixels = gl.ReadRect(left, top, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (IsWhite(pixels[static_cast<size_t>(y * width + x)])) {
                    if (rows.first < 0)
                        rows.first = top + y;
                    rows.second = top + y;
                }
        return rows;
    }
};

TEST_F(AnalyseReportPixels, TwoLineHeadersSplitAboutTheCellCentre)
{
    auto* list = Widget<ListBox>("EpsListBox");
    list->Headers = {"ABC\\nDEF", "ABCDEF", "", "", ""};
    list->ResetColumns();
    list->Items.clear();
    Paint(list);
    const int header = list->GetHeaderShown();
    ASSERT_GT(header, 0);
    const int width0 = list->ColumnWidths()[0];
    const int width1 = list->ColumnWidths()[1];
    const auto split = WhiteRows(list->Left, list->Top, width0, header);
    const auto plain = WhiteRows(list->Left + width0, list->Top, width1, header);
    ASSERT_GE(split.first, 0);
    ASSERT_GE(plain.first, 0);
    const int centre = list->Top + header / 2;
    EXPECT_LT(split.first, centre) << "ABC above the centre";
    EXPECT_GT(split.second, centre) << "DEF below it";
    EXPECT_GT(split.second - split.first, (plain.second - plain.first) * 3 / 2) << "two lines, one text height apart";
}

TEST_F(AnalyseReportPixels, EveryItemCellIsUnderlinedByAGreyRule)
{
    auto* list = Widget<ListBox>("EpsListBox");
    list->SetItems({"2023", "04", "1.00", "", "", "2023", "03", "", "", ""});
    Paint(list);
    for (int index : {0, 3, 9}) {
        ShapeRect rect;
        ASSERT_TRUE(list->ItemRect(index, rect)) << index;
        int grey = 0;
        const int width = rect.right - rect.left;
        for (int dy = -1; dy <= 1; ++dy)
            for (uint32_t p : gl.ReadRect(list->Left + rect.left, list->Top + rect.bottom + dy, width, 1))
                grey += IsGrey(p) ? 1 : 0;
        EXPECT_GE(grey, width - 2) << "item " << index;
    }
}

// Every tab's legend: each shown box draws the frame of the marker strip its
// entry names, tinted with the entry's palette colour. The centre pixel is
// covered by every frame; the pixel (4, 4) of a 20 x 20 frame only by the
// square of frame 0, so it tells the frame moved with the entry's digit.
TEST_F(AnalyseReportPixels, LegendMarkersDrawInTheirPaletteColours)
{
    for (int tab = 0; tab < 7; ++tab) {
        screen->SelectTab(Widget("FuncButton" + std::to_string(tab)));
        for (int side = 0; side < 2; ++side) {
            const std::vector<Color>& colours = side == 0 ? screen->LeftColors : screen->RightColors;
            for (int i = 0; i < 5; ++i) {
                auto* box = Widget<BitCheckBox>((side == 0 ? "BitCheckBox" : "RCheckBox") + std::to_string(i));
                ASSERT_NE(box, nullptr);
                if (!box->Visible)
                    continue;
                SCOPED_TRACE("tab " + std::to_string(tab) + " side " + std::to_string(side) + " entry " +
                             std::to_string(i));
                ASSERT_NE(box->Mark.image, nullptr) << "the layout names the marker strip";
                ASSERT_LT(static_cast<size_t>(i), colours.size());
                const int frame = static_cast<int>(box->Mark.x / box->Mark.width + 0.5f);
                EXPECT_EQ(frame, i) << "each entry of the legends names its own marker";
                glDisplay.Clear(0xFF000000u);
                Paint(box);
                const int cx = box->Left + box->Width / 2, cy = box->Top + box->Height / 2;
                const Color& want = colours[static_cast<size_t>(i)];
                const int rgb[3] = {static_cast<int>(want.r * 255 + 0.5f), static_cast<int>(want.g * 255 + 0.5f),
                                    static_cast<int>(want.b * 255 + 0.5f)};
                auto isMarkColour = [&](uint32_t p) {
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(static_cast<int>((p >> (8 * c)) & 0xFF) - rgb[c]) > 1)
                            return false;
                    return true;
                };
                const uint32_t centre = gl.ReadRect(cx, cy, 1, 1)[0];
                EXPECT_TRUE(isMarkColour(centre)) << std::hex << centre;
                // Frame pixel (4, 4) of 20 x 20, wherever the layout's fitting sized the box.
                const uint32_t corner =
                    gl.ReadRect(box->Left + box->Width * 9 / 40, box->Top + box->Height * 9 / 40, 1, 1)[0];
                EXPECT_EQ(isMarkColour(corner), frame == 0) << "the square of frame 0 only: " << std::hex << corner;
            }
        }
    }
}

// The income tab's summary labels as drawn: the amount white, each growth in
// the colour of its sign (rise (255, 62, 39), fall (49, 169, 49), none white).
TEST_F(AnalyseReportPixels, IncomeSummaryLabelsDrawInTheColourOfTheirSign)
{
    const int rise[3] = {255, 62, 39}, fall[3] = {49, 169, 49}, white[3] = {255, 255, 255};
    const int* const colours[3] = {rise, fall, white};
    const struct {
        float yearGrowth;   // the second label
        float monthGrowth;  // the third label
        const int* second;
        const int* third;
    } cases[] = {
        {12.25f, -3.5f, rise, fall},
        {-1.0f, 2.0f, fall, rise},
        {0.0f, 0.0f, white, white},
    };
    auto matches = [](uint32_t p, const int* rgb) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(static_cast<int>((p >> (8 * c)) & 0xFF) - rgb[c]) > 1)
                return false;
        return true;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.yearGrowth) + " / " + std::to_string(c.monthGrowth));
        center->MonthlyRevenueList().Clear();
        auto* revenue = new GameCenter::MonthlyRevenue;
        revenue->key = "202312";
        revenue->value1 = 2500000;
        revenue->value3 = c.yearGrowth;
        revenue->value5 = c.monthGrowth;
        center->MonthlyRevenueList().Append(revenue);
        screen->SelectTab(Widget("FuncButton0"));
        const int* const wanted[3] = {white, c.second, c.third};
        for (int i = 0; i < 3; ++i) {
            auto* label = Widget<Label>("Data0Label" + std::to_string(i));
            ASSERT_NE(label, nullptr);
            ASSERT_TRUE(label->Visible) << i;
            glDisplay.Clear(0xFF000000u);
            Paint(label);
            int counts[3] = {0, 0, 0};
            for (uint32_t p : gl.ReadRect(label->Left, label->Top, label->Width, label->Height))
                for (int k = 0; k < 3; ++k)
                    counts[k] += matches(p, colours[k]) ? 1 : 0;
            for (int k = 0; k < 3; ++k) {
                if (colours[k] == wanted[i])
                    EXPECT_GT(counts[k], 0) << "label " << i << " drawn in its colour";
                else
                    EXPECT_EQ(counts[k], 0) << "label " << i << " holds no pixel of colour " << k;
            }
        }
    }
}

// ---- charts ----

namespace {

// Within one step of the colour's bytes on every channel.
bool IsColour(uint32_t p, const Color& colour)
{
    const uint32_t want = colour.ToRGBA32();
    for (int c = 0; c < 3; ++c)
        if (std::abs(static_cast<int>((p >> (8 * c)) & 0xFF) - static_cast<int>((want >> (8 * c)) & 0xFF)) > 1)
            return false;
    return true;
}

}  // namespace

// The earnings chart with values -5, 3, 0 and 12 (oldest first): the range
// runs from -8 to 16, the zero line two thirds down; bars grow down from it,
// up from it, not at all for 0, over the grey grid of the right axis.
TEST_F(AnalyseReportPixels, EarningsBarsGrowFromTheZeroLineOverTheGrid)
{
    Open(0);
    Put(0, 1, Series(0, {12, 0, 3, -5}));
    ASSERT_EQ(screen->RangeMax(2, 1), 16);
    ASSERT_EQ(screen->RangeMin(2, 1), -8);
    Control* panel = Panel(0, 1);
    glDisplay.Clear(0xFF000000u);
    PaintChart(panel);
    const Color bar = screen->RightColors[1];
    const float s = screen->RightStep, h = static_cast<float>(panel->Height);
    const float z = h * 2 / 3;
    auto at = [&](int column, float dy) {
        const int x = static_cast<int>(static_cast<float>(panel->Left) + (static_cast<float>(column) + 0.5f) * s);
        return gl.ReadRect(x, static_cast<int>(static_cast<float>(panel->Top) + dy), 1, 1)[0];
    };
    const struct {
        const char* what;
        int column;
        float dy;
        bool filled;
    } probes[] = {
        {"-5 below the zero line", 0, z + 5, true},   {"-5 not above it", 0, z - 5, false},
        {"3 above the zero line", 1, z - 3, true},    {"3 not below it", 1, z + 5, false},
        {"0: no bar above", 2, z - 3, false},         {"0: no bar below", 2, z + 3, false},
        {"12 up to three quarters", 3, z / 4 + 5, true}, {"12 not higher", 3, z / 4 - 5, false},
    };
    for (const auto& probe : probes)
        EXPECT_EQ(IsColour(at(probe.column, probe.dy), bar), probe.filled) << probe.what;

    // One grey row at each right-axis value, none halfway between.
    const auto& labels = screen->AxisLabels[3];
    ASSERT_EQ(labels.size(), 7u);
    const int x = panel->Left + 2;
    for (size_t j = 0; j < labels.size(); ++j) {
        const int g = panel->Top + static_cast<int>(labels[j].Offset);
        int grey = 0;
        for (uint32_t p : gl.ReadRect(x, g - 1, 1, 3))
            grey += IsGrey(p) ? 1 : 0;
        EXPECT_GE(grey, 1) << "value " << labels[j].Text;
        if (j > 0) {
            const int between = (g + panel->Top + static_cast<int>(labels[j - 1].Offset)) / 2;
            EXPECT_FALSE(IsGrey(gl.ReadRect(x, between, 1, 1)[0])) << "between " << j - 1 << " and " << j;
        }
    }
}

// The contract chart with flat amounts: its range becomes 0..1, so the bars
// reach far above the panel and are cut at its top; the captions under the
// panel and the axis values beside it still show, and the stamps go back.
TEST_F(AnalyseReportPixels, BarsStopAtThePanelWhileCaptionsAndAxisValuesShow)
{
    Open(3);
    ReportRow row;
    row.Period = "4Q23";
    row.Values[0] = 5;
    row.Values[1] = row.Values[2] = ReportRow::kMissing;
    Put(3, 1, {row, row, row});
    Control* panel = Panel(3, 1);
    Label* stamps[3] = {LNum(), RNum(), DateStamp()};
    int places[3][2];
    for (int i = 0; i < 3; ++i) {
        places[i][0] = stamps[i]->Left;
        places[i][1] = stamps[i]->Top;
    }
    glDisplay.Clear(0xFF000000u);
    PaintChart(panel);
    const Color bar = screen->RightColors[0];
    const int cx = static_cast<int>(static_cast<float>(panel->Left) + 0.5f * screen->RightStep);
    EXPECT_TRUE(IsColour(gl.ReadRect(cx, panel->Top + 3, 1, 1)[0], bar)) << "inside the panel";
    EXPECT_FALSE(IsColour(gl.ReadRect(cx, panel->Top - 3, 1, 1)[0], bar)) << "cut at its top";

    auto count = [&](int left, int top, int width, int height, const Color& colour) {
        int n = 0;
        for (uint32_t p : gl.ReadRect(left, top, width, height))
            n += IsColour(p, colour) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count(panel->Left, panel->Top + panel->Height, panel->Width, DateStamp()->Height,
                    DateStamp()->Font.textColor),
              0)
        << "captions under the panel";
    EXPECT_GT(count(panel->Left - LNum()->Width, panel->Top - LNum()->Height, LNum()->Width,
                    panel->Height + 2 * LNum()->Height, Color{1, 1, 1, 1}),
              0)
        << "axis values left of the panel";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stamps[i]->Left, places[i][0]) << i;
        EXPECT_EQ(stamps[i]->Top, places[i][1]) << i;
    }
}
