// The stock-sign legend drawn on a headless GL context: a sign's badge in
// the first column reads back its fill and border colours, a continuation
// row draws no badge, and a row's description sits in the second column.
#include "listdrawfixture.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/customuimanager.h"
#include "source/lists/stocksigninfoui.h"
#include "source/market/presetdb.h"
#include "source/market/stocksignpreset.h"
#include "source/market/stringpreset.h"
#include "support/fixedmetricsfont.h"
#include "support/screenfixture.h"
#include "support/tempfolder.h"

#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kCanvas = 128;
constexpr uint32_t kBlack = 0xFF000000u;

// Builds a pixel value with red in the lowest byte and alpha in the highest: Rgb(255, 0, 0) is
// 0xFF0000FF and Rgb(0, 0, 255) is 0xFFFF0000.
uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

// The legend on a layout of the test's own, fitted 1:1 into the canvas.
class DrawnLegend : public StockSignInfoUI {
public:
    explicit DrawnLegend(std::string layout) : layout_(std::move(layout)) {}
    std::string GetLayoutFile() const override { return layout_; }

private:
    std::string layout_;
};

// On a layout of its own: no media folder, no string table.
class LegendDrawingTest : public ListDrawingTest {
protected:
    LegendDrawingTest() : ListDrawingTest(kCanvas, kCanvas, false) {}

    void SetUp() override
    {
        ListDrawingTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that method only, so it has to
        // be tested here before the rest of the setup goes on.
        if (IsSkipped() || HasFatalFailure())
            return;
        StockSignPreset::Table().Clear();
        auto* sign = new StockSignPreset;
        sign->SetId(1);
        // The line break turns one sign into two legend rows, the second with an empty sign cell.
        sign->Desc = "one\ntwo";
        sign->RefWidth = 20;
        sign->RefHeight = 16;
        sign->FillColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
        sign->BorderColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
        ASSERT_TRUE(StockSignPreset::Table().Add(sign));
        const std::string layout = folder.Write(
            "legend.xml",
            LayoutXml({
                {"BasePanel", 0, 0, kCanvas, kCanvas, 3, {{"Color", "00000000"}}},
                {"TopPanel", 0, 0, kCanvas, 20, 3, {{"Color", "00000000"}}},
                {"BoardPanel", 0, 20, kCanvas, 60, 3, {{"Color", "00000000"}}},
                {"ListBox",
                 4,
                 24,
                 120,
                 48,
                 8,
                 {{"Color", "00000000"}, {"ItemHeight", "24"}, {"AutoItemHeight", "false"}, {"ItemWidth", "120"},
                  {"AutoItemWidth", "false"}, {"TextPadding", "2"}, {"ShowHeader", "false"},
                  {"Headers", "a\nb\n"}, {"Selectable", "false"}}},
                {"BottomPanel", 0, 100, kCanvas, 28, 3, {{"Color", "00000000"}}},
            }));
        legend = new DrawnLegend(layout);
        ASSERT_TRUE(legend->Open(false));
        list = legend->GetList();
        ASSERT_NE(list, nullptr);
        display.Clear(kBlack);
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too, and in that case the table was never touched.
        if (!IsSkipped())
            StockSignPreset::Table().Clear();
        ListDrawingTest::TearDown();
    }

    TempFolder folder;
    DrawnLegend* legend = nullptr;
    ListBox* list = nullptr;
};

TEST_F(LegendDrawingTest, TheBadgeShowsTheSignsColoursAndAContinuationRowHasNone)
{
    // Items lists the cells row by row, two to a row, so index 2 is the first cell of the second
    // row, the one drawn further down.
    ASSERT_EQ(list->Items, (std::vector<std::string>{"1", "one", "", "two"}));
    const int p = list->TextPadding;
    // With the layout's item height of 24 and padding of 2 the badge is 24 - 4 * 2 = 16 high. Its
    // width keeps the sign's ratio of 20 to 16, here 20 * 16 / 16 = 20.
    const int height = list->ItemHeight - 4 * p;
    // The cell rectangle is relative to the list and given as left, top, right, bottom. Pixel
    // takes canvas positions, so list->Left and list->Top are added for the readings.
    const ShapeRect first(0, 0, list->ColumnWidths()[0], list->ItemHeight);
    legend->DrawLegendItem(list, 0, first);
    const int x0 = list->Left + 2 * p;
    const int y0 = list->Top + 2 * p;
    const int width = 20 * height / 16;
    // The centre of the badge has to show the fill, and its leftmost pixel at half height the
    // border.
    EXPECT_TRUE(Near(Pixel(x0 + width / 2, y0 + height / 2), Rgb(255, 0, 0))) << std::hex << Pixel(x0 + width / 2, y0 + height / 2);
    EXPECT_TRUE(Near(Pixel(x0, y0 + height / 2), Rgb(0, 0, 255))) << std::hex << Pixel(x0, y0 + height / 2);
    // The continuation row's first cell draws nothing.
    display.Clear(kBlack);
    const ShapeRect second(0, list->ItemHeight, list->ColumnWidths()[0], 2 * list->ItemHeight);
    legend->DrawLegendItem(list, 2, second);
    // Counts the pixels of the cell that differ from the cleared black. Without the clear before
    // it, the badge of the first row would still be on the canvas.
    int lit = 0;
    for (int x = list->Left; x < list->Left + list->ColumnWidths()[0]; ++x)
        for (int y = list->Top + list->ItemHeight; y < list->Top + 2 * list->ItemHeight; ++y)
            lit += Pixel(x, y) != kBlack ? 1 : 0;
    EXPECT_EQ(lit, 0);
}

} // namespace
