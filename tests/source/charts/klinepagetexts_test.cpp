// The K-line page of the stock frame in the signed-in window, with the
// program's layouts and fonts, at the window sizes that matter: its period
// and indicator buttons, its average legend and its scale and cursor labels
// draw at a size a person reads, and none of them is cut or lies over
// another.

#include "support/stockframewindow.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/checkbox.h"
#include "source/charts/analysekui.h"
#include "source/market/klinebar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class KLinePageTextsTest : public StockFrameWindowTest {};

// The letters of a text this size (its line box about a third taller) are
// about eight pixels high: less reads as a smudge beside the rest of the
// window.
constexpr int kReadableTextSize = 11;

TEST_F(KLinePageTextsTest, TextsReadWholeAndApartAtEachSize)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        AnalyseKUI* page = ShowPage<AnalyseKUI>(pages);
        ASSERT_NE(page, nullptr);
        Frames(3);
        const Point origin = page->GetPosition();
        const Point size = page->GetClientSize();
        const ShapeRect area(origin.x, origin.y, origin.x + size.x, origin.y + size.y);
        std::vector<ShapeDisplay::DrawnText> mine;
        context->RequestFrame();
        for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
            if (t.text.find_first_not_of(" \t") == std::string::npos)
                continue;
            if (t.box.left < area.left || t.box.right > area.right || t.box.top < area.top ||
                t.box.bottom > area.bottom)
                continue;
            mine.push_back(t);
        }
        ASSERT_GT(mine.size(), 20u);
        for (const ShapeDisplay::DrawnText& t : mine)
            EXPECT_GE(t.size, kReadableTextSize) << t.text << " at " << t.box.left << "," << t.box.top;
        for (const std::string& fault : TextFaults(mine, [](const std::string&) { return true; }))
            ADD_FAILURE() << fault;
    });
}

// The chart's caption gives the bar under the cursor on one line: its date,
// open, high, low and close with the change. A dear stock's widest figures
// do not wrap the change onto a second line ("(-3.78" / "%)▼"), at any size.
TEST_F(KLinePageTextsTest, TheBarsPricesKeepToOneLineAtEachSize)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        AnalyseKUI* page = ShowPage<AnalyseKUI>(pages);
        ASSERT_NE(page, nullptr);
        auto* caption = dynamic_cast<HTMLViewer*>(page->GetWidget("SubDescriptionViewer0"));
        ASSERT_NE(caption, nullptr);
        for (int k = 0; k < AnalyseKUI::kOverlays; ++k)
            if (CheckBox* box = page->GetOverlayBox(k))
                box->Checked = false;
        struct Case {
            float previous, open, high, low, close;
        } cases[] = {
            {1255.0f, 1240.0f, 1305.0f, 1180.0f, 1207.5f},  // -47.50(-3.78%)
            {125.5f, 124.0f, 130.5f, 118.05f, 120.75f},     // -4.75(-3.78%)
            {99.9f, 100.5f, 109.5f, 98.8f, 109.5f},         // +9.60(+9.61%)
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.close);
            KLineBar before;
            before.open = before.high = before.low = before.close = c.previous;
            before.texts[1] = "11/28";
            KLineBar bar;
            bar.open = c.open;
            bar.high = c.high;
            bar.low = c.low;
            bar.close = c.close;
            bar.texts[1] = "12/17";
            page->GetBars() = {before, bar};
            page->UpdateIndicatorCaptions(1, 0);
            HTMLDocument* document = caption->GetDocument();
            ASSERT_NE(document, nullptr);
            EXPECT_EQ(document->GetLines().size(), 1u) << caption->Document[1];
            EXPECT_LE(caption->GetContentWidth(), caption->Width);
        }
    });
}

}  // namespace
