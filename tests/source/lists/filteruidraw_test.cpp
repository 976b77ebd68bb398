// The screening dialog's cells drawn on a headless GL context: the chosen
// and the plain fill, and nothing for a cell outside the grid or not in
// use, checked in pixels read back.
#include "support/glfixture.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/widgets/listbox.h"
#include "source/lists/filterui.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/shell/customuimanager.h"
#include "support/fixedmetricsfont.h"

#include <unistd.h>

namespace {

constexpr int kCanvas = 128;

uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

class FilterDrawingTest : public GlDisplayTest {
protected:
    FilterDrawingTest() : GlDisplayTest(kCanvas) {}

    void SetUp() override
    {
        GlDisplayTest::SetUp();
        if (IsSkipped())
            return;
        display.ReleaseFonts();
        display.ClearListeners();
        display.AddListener(std::make_unique<FixedMetricsFont>());
        display.InitFonts(256, 256, 100);
        ShapeDisplay::SetCurrent(&display);
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof buffer))
            savedDir_ = buffer;
        ASSERT_EQ(chdir(MORV_SOURCE_DIR "/media"), 0);
        ASSERT_TRUE(LoadStringPresets());
        UIManager::SetCurrent(nullptr);
        manager = std::make_unique<CustomUIManager>();
        manager->SetScreenSize(1920, 1080);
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
    void TearDown() override
    {
        if (!IsSkipped()) {
            manager.reset();
            UIManager::SetCurrent(nullptr);
            StringPreset::Table().Clear();
            ShapeDisplay::SetCurrent(nullptr);
            if (!savedDir_.empty())
                (void)chdir(savedDir_.c_str());
        }
        GlDisplayTest::TearDown();
    }

    // Draws item into (0, 0) .. (100, 40) on black.
    void Draw(int item)
    {
        display.Clear(0xFF000000u);
        // The list leaves the pen at the text position; text stays right of x = 50.
        list->GetCanvas().MoveTo(50, 20);
        list->handlers.onDrawItem(list, item, ShapeRect(0, 0, 100, 40));
    }

    std::unique_ptr<CustomUIManager> manager;
    FilterUI* filter = nullptr;
    ListBox* list = nullptr;
    std::string savedDir_;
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

} // namespace
