// The report tables' cells drawn on an off-screen GL context with the
// fixed-metrics font (every glyph a filled cell in the text colour): two-line
// headers and the grey rule under every item cell.
#include "analysereportfixture.h"

#include "Vexo/display/glesdisplay.h"
#include "platform/headlessgl.h"
#include "support/fixedmetricsfont.h"

#include <gtest/gtest.h>

namespace {

bool IsGrey(uint32_t p)
{
    const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
    return (r == 76 || r == 77) && g == r && b == r;
}
bool IsWhite(uint32_t p) { return (p & 0xFFFFFFu) == 0xFFFFFFu; }

}  // namespace

class AnalyseReportPixels : public AnalyseReportFixture {
protected:
    void SetUp() override
    {
        AnalyseReportFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!gl.Create(kWidth, kHeight))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        glDisplay.Init(nullptr, kWidth, kHeight);
        glDisplay.AddListener(std::make_unique<FixedMetricsFont>());
        glDisplay.InitFonts(256, 256, 100);
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
        Select(kListed);
        Show();
        screen->SelectTab(Widget("FuncButton0"));
    }
    void TearDown() override
    {
        ShapeDisplay::SetCurrent(&display);
        AnalyseReportFixture::TearDown();
    }
    void Paint(Control* control)
    {
        ShapeDisplay::SetCurrent(&glDisplay);
        control->Update();
        control->Paint();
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

    HeadlessGL gl;
    glesDisplay glDisplay;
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
