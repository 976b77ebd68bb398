// The futures quote list's rows drawn on a headless GL context with the
// fixed-metrics font (every glyph a filled cell in its text colour): each
// value column in the colour of the sign that rules it, read back in pixels
// one column at a time.
#include "listdrawfixture.h"

#include "Vexo/widgets/label.h"
#include "source/frame/palette.h"
#include "source/lists/futuresui.h"
#include "source/market/futurepreset.h"
#include "source/market/presetdb.h"

#include <string>
#include <vector>

namespace {

constexpr int kFuturesCanvas = 128;

uint32_t FuturesOpaque(const Color& colour) { return colour.ToRGBA32() | 0xFF000000u; }

class FuturesDrawingTest : public ListDrawingTest {
protected:
    FuturesDrawingTest() : ListDrawingTest(kFuturesCanvas) {}

    void SetUp() override
    {
        ListDrawingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PresetDB& db = FuturePreset::Table();
        db.Clear();
        db.RegisterPrototype(new FuturePreset);
        db.SetKeyColumn(2);
        db.LoadFromText("id\ttype\tCode\tStockNo\tStockName\tName\n1\t4\tABC\t1101\tStock1101\tFutABC\n", true);
        dialog = new FuturesUI;
        ASSERT_TRUE(dialog->Open(false));
        dialog->SetVisible(true);
        dialog->BuildList();
        ASSERT_EQ(dialog->GetRows().size(), 1u);
        panel = dialog->GetWidget("ItemListPanel");
        ASSERT_NE(panel, nullptr);
        panel->Left = 0;
        panel->Top = 0;
        panel->Width = kFuturesCanvas;
        panel->Height = kFuturesCanvas;
        // Every stamp out of the way, right of the canvas; the one under
        // test goes to the origin.
        for (const char* name : kStamps) {
            Control* stamp = dialog->GetWidget(name);
            ASSERT_NE(stamp, nullptr) << name;
            stamp->Left = 4 * kFuturesCanvas;
            stamp->Top = 0;
        }
    }
    void TearDown() override
    {
        if (!IsSkipped())
            manager.reset();
        FuturePreset::Table().Clear();
        ListDrawingTest::TearDown();
    }

    // The row as the feed's quote leaves it, with texts of digits only.
    void SetRow(float lastPrice, float change, float spread)
    {
        FuturesUI::QuoteRow& row = *dialog->GetRows()[0];
        row.lastPrice = lastPrice;
        row.change = change;
        row.spread = spread;
        row.priceText = row.changeText = row.changePercentText = "888";
        row.volumeText = row.spreadText = row.spreadRatioText = "888";
        row.hasTexts = true;
        dialog->Layout();
    }

    // How many pixels of the canvas each colour covers after the list is
    // painted with only the named stamp in view.
    std::vector<int> Paint(const char* stamp, const std::vector<uint32_t>& colours)
    {
        auto* label = dynamic_cast<Label*>(dialog->GetWidget(stamp));
        EXPECT_NE(label, nullptr) << stamp;
        std::vector<int> counts(colours.size(), 0);
        if (!label)
            return counts;
        label->Left = 0;
        label->Width = 100;
        display.Clear(0xFF000000u);
        panel->handlers.onPaint(panel);
        label->Left = 4 * kFuturesCanvas;
        for (uint32_t p : gl.ReadRect(0, 0, kFuturesCanvas, kFuturesCanvas))
            for (size_t i = 0; i < colours.size(); ++i)
                counts[i] += Near(p | 0xFF000000u, colours[i], 2) ? 1 : 0;
        return counts;
    }

    static constexpr const char* kStamps[] = {"NameLabel",   "PriceLabel",  "VolumeLabel",    "DiffLabel",
                                              "DiffRateLabel", "SpreadLabel", "SpreadRateLabel", "LinePanel"};
    FuturesUI* dialog = nullptr;
    Control* panel = nullptr;
};

// The price and the change columns take the colour of the change's sign,
// the spread columns that of the spread's sign, each on its own: a row
// that rises while its spread falls shows both colours.
TEST_F(FuturesDrawingTest, EachValueTakesTheColourOfTheSignThatRulesIt)
{
    const uint32_t red = FuturesOpaque(kRiseDec3), green = FuturesOpaque(kFallDec3), white = FuturesOpaque(kWhite);
    struct Case {
        const char* name;
        float change, spread;
    } cases[] = {{"rise, spread falls", 1.5f, -2.0f},
                 {"fall, spread rises", -1.5f, 2.0f},
                 {"flat, spread rises", 0.0f, 0.5f},
                 {"rise, flat spread", 0.5f, 0.0f},
                 {"fall, spread falls", -0.5f, -0.25f}};
    struct Column {
        const char* stamp;
        bool bySpread;
    } columns[] = {{"PriceLabel", false},
                   {"SpreadLabel", false},
                   {"SpreadRateLabel", false},
                   {"DiffLabel", true},
                   {"DiffRateLabel", true}};
    const std::vector<uint32_t> colours = {red, green, white};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRow(100.0f, c.change, c.spread);
        for (const Column& column : columns) {
            SCOPED_TRACE(column.stamp);
            const float sign = column.bySpread ? c.spread : c.change;
            const size_t expected = sign > 0 ? 0 : sign < 0 ? 1 : 2;
            const std::vector<int> counts = Paint(column.stamp, colours);
            for (size_t i = 0; i < colours.size(); ++i) {
                if (i == expected)
                    EXPECT_GT(counts[i], 20) << std::hex << colours[i];
                else
                    EXPECT_EQ(counts[i], 0) << std::hex << colours[i];
            }
        }
    }
}

// A contract without a trade yet shows its name only: no value of any
// column is drawn.
TEST_F(FuturesDrawingTest, ARowWithoutAPriceDrawsNoValues)
{
    const uint32_t red = FuturesOpaque(kRiseDec3), green = FuturesOpaque(kFallDec3), white = FuturesOpaque(kWhite);
    SetRow(0.0f, 1.0f, -1.0f);
    for (const char* stamp : {"PriceLabel", "VolumeLabel", "DiffLabel", "DiffRateLabel", "SpreadLabel",
                              "SpreadRateLabel"}) {
        SCOPED_TRACE(stamp);
        EXPECT_EQ(Paint(stamp, {red, green, white}), (std::vector<int>{0, 0, 0}));
    }
    Paint("NameLabel", {});
    int drawn = 0;
    for (uint32_t p : gl.ReadRect(0, 0, kFuturesCanvas, kFuturesCanvas))
        drawn += (p & 0xFFFFFFu) != 0 ? 1 : 0;
    EXPECT_GT(drawn, 0) << "the name is drawn";
}

} // namespace
