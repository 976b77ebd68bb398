// The index point-contribution dialog's rows drawn on a headless GL context
// with the fixed-metrics font (every glyph a filled cell in its text colour):
// the up list's figures in the rise colour, the down list's in the fall
// colour wherever its panel stands, the names in their own colour, read back
// in pixels one column at a time.
#include "listdrawfixture.h"

#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/palette.h"
#include "source/lists/contributionui.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kContributionCanvas = 128;

uint32_t ContributionOpaque(const Color& colour) { return colour.ToRGBA32() | 0xFF000000u; }

class ContributionDrawingTest : public ListDrawingTest {
protected:
    ContributionDrawingTest() : ListDrawingTest(kContributionCanvas) {}

    void SetUp() override
    {
        ListDrawingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dialog = new ContributionUI;
        ASSERT_TRUE(dialog->Open(false));
        dialog->SetVisible(true);
        ASSERT_EQ(dialog->GetShownTopic(), 0);
        for (int side = 0; side < 2; ++side) {
            ASSERT_NE(dialog->GetPanel(side), nullptr);
            ContributionUI::Items& items = dialog->GetList(0, side);
            for (const char* symbol : {"1101", "1102", "1103"}) {
                ContributionUI::Item item;
                item.symbol = symbol;
                item.name = "N";
                item.pointText = item.price = item.changeText = "888";
                items.push_back(item);
            }
        }
        for (const char* name : kStamps) {
            Control* stamp = dialog->GetWidget(name);
            ASSERT_NE(stamp, nullptr) << name;
            stamp->Left = 4 * kContributionCanvas;
            stamp->Top = 0;
        }
    }
    void TearDown() override
    {
        if (!IsSkipped())
            manager.reset();
        ListDrawingTest::TearDown();
    }

    // How many pixels of the canvas each colour covers after the side's panel
    // is painted with only the named stamp in view, at the canvas's origin.
    std::vector<int> Paint(int side, const char* stamp, const std::vector<uint32_t>& colours)
    {
        std::vector<int> counts(colours.size(), 0);
        Control* label = dialog->GetWidget(stamp);
        Control* panel = dialog->GetPanel(side);
        EXPECT_NE(label, nullptr) << stamp;
        if (!label || !panel)
            return counts;
        // The down list's rows are drawn moved by its panel's offset from the
        // up list's panel.
        const int dx = side == 0 ? 0 : panel->Left - dialog->GetPanel(0)->Left;
        label->Left = -dx;
        label->Width = 100;
        display.Clear(0xFF000000u);
        panel->handlers.onPaint(panel);
        label->Left = 4 * kContributionCanvas;
        for (uint32_t p : gl.ReadRect(0, 0, kContributionCanvas, kContributionCanvas))
            for (size_t i = 0; i < colours.size(); ++i)
                counts[i] += Near(p | 0xFF000000u, colours[i], 2) ? 1 : 0;
        return counts;
    }

    // The canvas after the side's panel is painted with only the named
    // stamp in view, at the canvas's left edge: rows top first.
    std::vector<uint32_t> PaintRows(int side, const char* stamp)
    {
        Control* label = dialog->GetWidget(stamp);
        Control* panel = dialog->GetPanel(side);
        EXPECT_NE(label, nullptr) << stamp;
        if (!label || !panel)
            return std::vector<uint32_t>(kContributionCanvas * kContributionCanvas, 0);
        const int dx = side == 0 ? 0 : panel->Left - dialog->GetPanel(0)->Left;
        label->Left = -dx;
        label->Width = 100;
        display.Clear(0xFF000000u);
        panel->handlers.onPaint(panel);
        label->Left = 4 * kContributionCanvas;
        return gl.ReadRect(0, 0, kContributionCanvas, kContributionCanvas);
    }

    static constexpr const char* kStamps[] = {"NameLabel", "CloseLabel", "SpreadLabel", "PointLabel", "LinePanel"};
    ContributionUI* dialog = nullptr;
};

// Each list's price, change and points take its side's colour, red for the
// rises and green for the falls, whether the falls' panel stands beside the
// rises' or under them; the name keeps its own white.
TEST_F(ContributionDrawingTest, EachListsFiguresTakeItsSidesColour)
{
    const uint32_t red = ContributionOpaque(kRise), green = ContributionOpaque(kFall),
                   white = ContributionOpaque(kWhite);
    const int layoutOffset = dialog->GetPanel(1)->Left - dialog->GetPanel(0)->Left;
    ASSERT_GT(layoutOffset, 0);
    struct Case {
        const char* name;
        int side;
        int downOffset;  // the down panel's left less the up panel's
    } cases[] = {{"rises", 0, layoutOffset},
                 {"falls beside the rises", 1, layoutOffset},
                 {"falls under the rises", 1, 0},
                 {"rises, the falls' panel to their left", 0, -layoutOffset}};
    const std::vector<uint32_t> colours = {red, green, white};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->GetPanel(1)->Left = dialog->GetPanel(0)->Left + c.downOffset;
        for (const char* stamp : {"CloseLabel", "SpreadLabel", "PointLabel", "NameLabel"}) {
            SCOPED_TRACE(stamp);
            const bool name = std::string(stamp) == "NameLabel";
            const size_t expected = name ? 2 : c.side == 0 ? 0 : 1;
            const std::vector<int> counts = Paint(c.side, stamp, colours);
            for (size_t i = 0; i < colours.size(); ++i) {
                if (i == expected)
                    EXPECT_GT(counts[i], 20) << std::hex << colours[i];
                else
                    EXPECT_EQ(counts[i], 0) << std::hex << colours[i];
            }
        }
    }
}

// A scrolled list draws each row that stands in its panel where it stands,
// the one the panel's bottom cuts included, at each scroll and panel height;
// rows are as high as the name stamp.
TEST_F(ContributionDrawingTest, EveryRowInViewIsDrawnDownToTheOneThePanelsBottomCuts)
{
    const uint32_t white = ContributionOpaque(kWhite);
    constexpr int kRow = 16;
    constexpr int kRows = 8;
    dialog->GetWidget("NameLabel")->Height = kRow;
    for (int side = 0; side < 2; ++side) {
        ContributionUI::Items& items = dialog->GetList(0, side);
        while (items.size() < static_cast<size_t>(kRows)) {
            ContributionUI::Item item = items.back();
            item.symbol = std::to_string(1101 + items.size());
            items.push_back(item);
        }
    }
    struct Case {
        int panelHeight;
        int scroll;
    } cases[] = {{40, 0}, {40, 5}, {56, 0}, {56, 13}, {72, 30}, {100, 7}, {60, 60}};
    for (int side = 0; side < 2; ++side) {
        Control* panel = dialog->GetPanel(side);
        ScrollBar* bar = dialog->GetScrollBar(side);
        ASSERT_NE(bar, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE("side " + std::to_string(side) + ", panel " + std::to_string(c.panelHeight) + ", scroll " +
                         std::to_string(c.scroll));
            panel->Height = c.panelHeight;
            bar->Max = kRows * kRow;
            bar->Position = c.scroll;
            ASSERT_EQ(bar->Position, c.scroll);
            const std::vector<uint32_t> pixels = PaintRows(side, "NameLabel");
            for (int i = 0; i < kRows; ++i) {
                const int y = i * kRow - c.scroll;
                const int middle = y + kRow / 2;
                // A row whose middle lies in the panel shows its name.
                if (middle < 0 || middle >= c.panelHeight)
                    continue;
                int lit = 0;
                for (int line = std::max(0, y); line < std::min(y + kRow, kContributionCanvas); ++line)
                    for (int x = 0; x < kContributionCanvas; ++x)
                        lit += Near(pixels[static_cast<size_t>(line * kContributionCanvas + x)] | 0xFF000000u, white, 2)
                                   ? 1
                                   : 0;
                EXPECT_GT(lit, 0) << "row " << i << " at " << y;
            }
        }
    }
}

} // namespace
