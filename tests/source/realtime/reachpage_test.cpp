// The reach page of the stock frame in the signed-in window, with the
// program's layouts and fonts, at the window sizes that matter: the row of
// robot, side and chart buttons shows each caption whole and centred, the
// two lines of the read-out above the chart fit it, as does the caption
// of the panel under it, and the item table's
// headers read at about the size of its rows.

#include "support/stockframewindow.h"

#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlline.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "source/realtime/reachviewui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ReachPageTest : public StockFrameWindowTest {};

TEST_F(ReachPageTest, ButtonsReadOutAndTableHeadersReadAtEachSize)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        ReachViewUI* page = ShowPage<ReachViewUI>(pages);
        ASSERT_NE(page, nullptr);

        const std::vector<std::string> buttons = {"RobotButton1",     "RobotButton2",  "LongShortButton1",
                                                  "LongShortButton2", "LongShortButton3", "CandleButton1",
                                                  "CandleButton2"};
        for (const std::string& name : buttons) {
            SCOPED_TRACE(name);
            auto* button = dynamic_cast<Button*>(page->GetWidget(name.c_str()));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->Font.hAlign, TextStyle::AlignCenter);
            Canvas& canvas = button->GetCanvas();
            canvas.SetTextStyle(button->Font);
            int w = 0;
            int h = 0;
            canvas.TextExtent(button->Caption, w, h);
            // Whole, with a few pixels either side for the bevel.
            EXPECT_LE(w + 6, button->Width) << button->Caption;
            EXPECT_LE(h * 4 / 5, button->Height) << button->Caption;
            // Big enough to read beside the rest of the page.
            EXPECT_GE(h, 14) << button->Caption;
        }
        for (const std::string& overlap : OverlappingControls(*page, buttons))
            ADD_FAILURE() << overlap;

        auto* header = dynamic_cast<HTMLViewer*>(page->GetWidget("MainDescHTML"));
        Control* chart = page->GetWidget("MainPanel");
        ExpectTwoLinesAboveChart(header, chart,
                                 "10:30  開 1235.00  高 1240.00▲  低 1115.00  收 1235.00<br>"
                                 "<font color=\"#ffff00\">MA5 1235.00</font> <font color=\"#ff00ff\">MA10 1234.00</font> "
                                 "<font color=\"#00ffff\">MA20 1233.00</font>");
        if (HasFatalFailure())
            return;

        // The one-line caption of the panel under the chart fits it.
        auto* caption = dynamic_cast<HTMLViewer*>(page->GetWidget("SubDescHTML"));
        ASSERT_NE(caption, nullptr);
        caption->Document.Clear();
        caption->Document.Add("量 123456 <font color=\"#ffff00\">MA5 123456</font>");
        caption->LoadDocument();
        EXPECT_GT(caption->GetContentHeight(), 0);
        EXPECT_LE(caption->GetContentHeight(), caption->Height);

        ExpectHeadersFit(*page);
        auto* list = dynamic_cast<ListBox*>(page->GetWidget("ItemListBox"));
        ASSERT_NE(list, nullptr);
        EXPECT_GE(list->HeaderFont.size * 10, list->Font.size * 8);
        EXPECT_EQ(list->HeaderFont.hAlign, list->Font.hAlign);
    });
}

}  // namespace
