// The pages that embed a page frame, drawn whole inside the main frame at the
// window's size on a headless GL context with the fixed-metrics font (every
// glyph a filled cell in its text colour): the frame's stock list sits at the
// back of the z order, so nothing of the page itself may paint over it.
#include "listfixture.h"

#include "Vexo/display/glesdisplay.h"
#include "platform/headlessgl.h"
#include "source/lists/choicestockframeui.h"
#include "source/lists/customviewstockui.h"
#include "source/lists/poolpageframeui.h"
#include "support/fixedmetricsfont.h"

#include <functional>

namespace {

class EmbeddedListPixelsTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!gl.Create(kWidth, kHeight))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        glDisplay.Init(nullptr, kWidth, kHeight);
        glDisplay.AddListener(std::make_unique<FixedMetricsFont>());
        glDisplay.InitFonts(256, 256, 100);
        ShapeDisplay::SetCurrent(&glDisplay);
    }
    void TearDown() override
    {
        manager.reset();
        ShapeDisplay::SetCurrent(nullptr);
        ListFixture::TearDown();
    }

    void Draw()
    {
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
        manager->Draw();
        glDisplay.End2D();
    }

    // Pixels of a widget's rectangle whose channels are all at least 200:
    // the rows' white codes and names.
    int BrightPixels(const Control* control)
    {
        int n = 0;
        for (uint32_t p : gl.ReadRect(control->Left, control->Top, control->Width, control->Height)) {
            const bool bright = (p & 0xFF) >= 200 && ((p >> 8) & 0xFF) >= 200 && ((p >> 16) & 0xFF) >= 200;
            n += bright ? 1 : 0;
        }
        return n;
    }

    HeadlessGL gl;
    glesDisplay glDisplay;
};

TEST_F(EmbeddedListPixelsTest, TheListOfAnEmbeddedPageFrameShowsThroughThePage)
{
    struct Case {
        const char* page;
        std::function<ViewPageframeUI*(UI*)> frameOf;
    };
    const Case cases[] = {
        {"PoolPageFrameUI", [](UI* ui) { return dynamic_cast<PoolPageFrameUI&>(*ui).GetPageFrame(); }},
        {"ChoiceStockFrameUI", [](UI* ui) { return dynamic_cast<ChoiceStockFrameUI&>(*ui).GetPageFrame(); }},
    };
    const std::vector<std::string> codes = AddStocks(6);
    MainFrameUI* main = OpenFrame(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        main->ShowPageByName(c.page, true);
        const std::vector<UI*> pages = ScreensNamed(c.page);
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_TRUE(pages[0]->IsVisible());
        ViewPageframeUI* frame = c.frameOf(pages[0]);
        ASSERT_NE(frame, nullptr);
        auto* list = dynamic_cast<CustomViewStockUI*>(frame->GetListView());
        ASSERT_NE(list, nullptr);
        list->SetSymbols(codes, true);
        list->LayoutRows();
        ASSERT_EQ(list->GetRows().size(), codes.size());
        ASSERT_TRUE(list->IsVisible());
        const Control* area = Named(frame, "StockListPanel");
        ASSERT_NE(area, nullptr);
        ASSERT_GT(area->Width, 0);
        ASSERT_GT(area->Height, 0);
        Draw();
        EXPECT_GT(BrightPixels(area), 500) << "the rows' codes and names are drawn";
    }
}

} // namespace
