// The sector ranking lists drawn on an off-screen GL context: each row's bar
// in the name column is as long as the row's share of the list's scale, red
// for a rise and green for a fall, in the top list and the bottom list alike.
#include "../shell/mainframefixture.h"

#include "Vexo/display/glesdisplay.h"
#include "Vexo/widgets/listbox.h"
#include "platform/headlessgl.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/overview/industrylistui.h"
#include "support/fixedmetricsfont.h"

#include <memory>

namespace {

class IndustryListPixels : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        page = new IndustryListUI;
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(kWidth, kHeight);
        page->SetVisible(true);
        if (!gl.Create(kWidth, kHeight))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        glDisplay.Init(nullptr, kWidth, kHeight);
        glDisplay.AddListener(std::make_unique<FixedMetricsFont>());
        glDisplay.InitFonts(256, 256, 100);
    }
    void TearDown() override
    {
        ShapeDisplay::SetCurrent(&display);
        manager.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        MainFrameFixture::TearDown();
    }
    void Paint(ListBox* list)
    {
        ShapeDisplay::SetCurrent(&glDisplay);
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
        list->Update();
        list->Paint();
        if (list->handlers.onPaint)
            list->handlers.onPaint(list);
        glDisplay.End2D();
        ShapeDisplay::SetCurrent(&display);
    }
    // Red and green pixels along the row's bar line (a quarter down its cell
    // plus two pixels, under the text's middle line).
    void BarRun(ListBox* list, int item, int& red, int& green, int& width)
    {
        ShapeRect rect;
        ASSERT_TRUE(list->ItemRect(item, rect));
        width = rect.Width();
        red = green = 0;
        const int y = list->Top + rect.top + rect.Height() / 4 + 2;
        for (uint32_t p : gl.ReadRect(list->Left + rect.left, y, rect.Width(), 1)) {
            const int r = p & 0xFF, g = (p >> 8) & 0xFF;
            red += r > 200 && g < 100 ? 1 : 0;
            green += g > 120 && r < 100 ? 1 : 0;
        }
    }

    std::unique_ptr<GameCenter> center;
    IndustryListUI* page = nullptr;
    HeadlessGL gl;
    glesDisplay glDisplay;
};

TEST_F(IndustryListPixels, BarsFollowTheListScaleInBothLists)
{
    for (const auto& [name, value] : {std::pair<const char*, float>{"A", 8}, {"B", 4}, {"C", -2}}) {
        auto* record = new GameCenter::Industry;
        record->name = name;
        record->stat60 = value;
        center->SectorLongRankingList(0)->Append(record);
    }
    page->Rebuild();
    const struct {
        IndustryListUI::List list;
        // Per row: the bar's share of the cell and whether it is red.
        std::vector<std::pair<float, bool>> rows;
    } cases[] = {
        {IndustryListUI::kSpreadTop, {{1.0f, true}, {0.5f, true}, {0.25f, false}}},
        {IndustryListUI::kSpreadBottom, {{0.25f, false}, {0.5f, true}, {1.0f, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ListBox* list = page->GetList(c.list);
        Paint(list);
        for (size_t row = 0; row < c.rows.size(); ++row) {
            int red = 0, green = 0, width = 0;
            BarRun(list, static_cast<int>(row) * 3 + 1, red, green, width);
            const int expected = static_cast<int>(static_cast<float>(width) * c.rows[row].first);
            const int got = c.rows[row].second ? red : green;
            EXPECT_NEAR(got, expected, 2 + expected / 10) << row;
            EXPECT_EQ(c.rows[row].second ? green : red, 0) << row;
        }
    }
}

} // namespace
