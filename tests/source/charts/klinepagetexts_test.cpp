// The K-line page of the stock frame in the signed-in window, with the
// program's layouts and fonts, at the window sizes that matter: its period
// and indicator buttons, its average legend and its scale and cursor labels
// draw at a size a person reads, and none of them is cut or lies over
// another.

#include "support/stockframewindow.h"

#include "source/charts/analysekui.h"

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

}  // namespace
