// The screening dialog's cells drawn on a headless GL context: the chosen
// and the plain fill, nothing for a cell outside the grid or not in use,
// and the warning option's label with its text right-aligned against it;
// the stock-pool page's side buttons with their outline while not chosen.
// Checked in pixels read back.
#include "listdrawfixture.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/customuimanager.h"
#include "source/lists/filterui.h"
#include "source/lists/poolpageframeui.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "support/fixedmetricsfont.h"

#include <unistd.h>

namespace {

constexpr int kCanvas = 128;

uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

class FilterDrawingTest : public ListDrawingTest {
protected:
    FilterDrawingTest() : ListDrawingTest(kCanvas) {}

    void SetUp() override
    {
        ListDrawingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        filter = new FilterUI;
        ASSERT_TRUE(filter->Open(false));
        filter->SetVisible(true);
        list = filter->GetList(false);
        ASSERT_NE(list, nullptr);
        // Cells drawn at the canvas's origin.
        list->Left = 0;
        list->Top = 0;
        list->TextPadding = 4;
    }
    // Draws item into (0, 0) .. (width, 40) on black.
    void Draw(int item, int width = 100)
    {
        display.Clear(0xFF000000u);
        // The list leaves the pen at the text position; text stays right of x = 50.
        list->GetCanvas().MoveTo(50, 20);
        // And its canvas in the alignment of its font, centred both ways.
        TextStyle style = list->GetCanvas().GetTextStyle();
        style.hAlign = list->Font.hAlign;
        style.vAlign = list->Font.vAlign;
        list->GetCanvas().SetTextStyle(style);
        list->handlers.onDrawItem(list, item, ShapeRect(0, 0, width, 40));
    }

    FilterUI* filter = nullptr;
    ListBox* list = nullptr;
};

TEST_F(FilterDrawingTest, ChosenAndPlainCellsHaveTheirFills)
{
    const uint32_t selected = Rgb(127, 147, 171);
    const uint32_t plain = Rgb(62, 77, 97);
    struct Case {
        const char* what;
        int item;
        uint32_t fill;  // at (8, 8), inside the inset
    } cases[] = {
        {"a header (unrestricted)", FilterUI::ItemOf(2, 0), selected},
        {"an option not chosen", FilterUI::ItemOf(2, 1), plain},
        {"a level option (label only)", FilterUI::ItemOf(7, 1), plain},
        {"an empty grid cell", 39, 0xFF000000u},
        {"past the grid", 95, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Draw(c.item);
        EXPECT_EQ(Pixel(8, 8), c.fill);
        EXPECT_EQ(Pixel(2, 2), 0xFF000000u);  // the padding stays clear
    }
    // A chosen option turns to the chosen fill.
    filter->ClickCell(FilterUI::ItemOf(2, 1));
    Draw(FilterUI::ItemOf(2, 1));
    EXPECT_EQ(Pixel(8, 8), selected);
    Draw(FilterUI::ItemOf(2, 0));
    EXPECT_EQ(Pixel(8, 8), plain);
}

// The warning option (condition 13, option 2) stamps the sign label at the
// cell's middle and right-aligns its own text against the label: the text
// ends where the label starts, dimmed to half while not chosen.
TEST_F(FilterDrawingTest, TheWarningOptionRightAlignsItsTextAgainstTheLabel)
{
    const int item = FilterUI::ItemOf(13, 2);
    ASSERT_LT(static_cast<size_t>(item), list->Items.size());
    const std::string text = list->Items[static_cast<size_t>(item)];
    const int textWidth = static_cast<int>(text.size()) * 8;  // fixed 8 x 16 cells
    // A cell 120 wide: the label starts at its middle, (4 + 116) / 2 = 60.
    const int labelLeft = 60;
    ASSERT_GT(textWidth, 8);
    ASSERT_LT(textWidth, labelLeft - 8) << "the text must fit between the inset and the label";
    const uint32_t plain = Rgb(62, 77, 97);
    const uint32_t selected = Rgb(127, 147, 171);
    // The label's height is centred: rows 6 .. 33.
    struct Case {
        const char* what;
        bool chosen;
        uint32_t fill;
        uint32_t text;  // inside the last character's cell
    } cases[] = {
        {"not chosen", false, plain, Rgb((62 + 255 + 1) / 2, (77 + 255 + 1) / 2, (97 + 255 + 1) / 2)},
        {"chosen", true, selected, Rgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.chosen)
            filter->ClickCell(item);
        Draw(item, 120);
        EXPECT_EQ(Pixel(8, 8), c.fill);
        // Text rows 12 .. 27; the last character's cell ends at the label.
        const uint32_t last = Pixel(labelLeft - 4, 20);
        for (int channel = 0; channel < 24; channel += 8)
            EXPECT_NEAR(static_cast<int>((last >> channel) & 0xFF), static_cast<int>((c.text >> channel) & 0xFF), 2)
                << "channel " << channel / 8 << " of " << std::hex << last;
        EXPECT_NE(Pixel(labelLeft - textWidth + 3, 20), c.fill) << "the first character";
        EXPECT_EQ(Pixel(labelLeft - textWidth - 2, 20), c.fill) << "left of the text";
        bool labelDrawn = false;
        for (int y = 6; y < 34 && !labelDrawn; ++y)
            for (int x = labelLeft; x < kCanvas && !labelDrawn; ++x)
                labelDrawn = Pixel(x, y) != c.fill;
        EXPECT_TRUE(labelDrawn) << "the label's caption right of its left edge";
        EXPECT_EQ(Pixel(labelLeft - 3, 8), c.fill) << "left of the label";
    }
}

// A side button that is not chosen gets a one-pixel grey outline around it;
// the chosen one none.
TEST_F(FilterDrawingTest, AnUnchosenPoolSideButtonHasAnOutline)
{
    auto* page = new PoolPageFrameUI;
    ASSERT_TRUE(page->Open(false));
    Button* side = page->GetSideButton(true);
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(side->handlers.onPaint);
    side->Left = 10;
    side->Top = 20;
    side->Width = 80;
    side->Height = 40;
    const uint32_t grey = Rgb(127, 127, 127);
    struct Case {
        const char* what;
        bool down;
        uint32_t edge;
    } cases[] = {
        {"not chosen", false, grey},
        {"chosen", true, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        side->Down = c.down;
        display.Clear(0xFF000000u);
        side->handlers.onPaint(side);
        EXPECT_EQ(Pixel(10, 40), c.edge) << "left edge";
        EXPECT_EQ(Pixel(50, 20), c.edge) << "top edge";
        EXPECT_EQ(Pixel(50, 40), 0xFF000000u) << "inside stays unfilled";
        EXPECT_EQ(Pixel(8, 40), 0xFF000000u) << "outside";
        EXPECT_EQ(Pixel(50, 64), 0xFF000000u) << "below";
    }
}

} // namespace
