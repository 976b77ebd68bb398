// The intraday pages of the stock frame (the analysis page and the fighting
// view) in the signed-in window, with the program's layouts and fonts, at the
// window sizes that matter: every label and figure of the side column's chip
// grid fits its cell, with no scroll bar and the caption under the grid; the
// two lines of the read-out fit the header, and the legend's rows fit the
// legend, which follows the read-out's text (beside it on the analysis page,
// under it on the fighting view) and ends above the chart; the fighting
// view's wind read-outs fit their one line; the stock header keeps a long
// name on its one line.

#include "support/stockframewindow.h"

#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlline.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxhscrollbar.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/stringpreset.h"
#include "source/realtime/analyserealtimechartui.h"
#include "source/realtime/fightingviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"
#include "source/shell/mainframeui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class IntradayHeaderTest : public StockFrameWindowTest {
protected:
    void SetUp() override
    {
        StockFrameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The widest chip figures of a day: a few thousand lots either way.
        auto* chip = new GameCenter::StockChipData;
        chip->key = kStock;
        chip->text2 = "2026/12/11";
        for (int32_t* value : {&chip->value3, &chip->value4, &chip->value5, &chip->value6, &chip->value8,
                               &chip->value9, &chip->value10, &chip->value11})
            *value = -4000;
        chip->valueB10 = 4000;
        center->StockChipList().Append(chip);
    }

    // The read-out's two lines, as wide as a price of four digits makes them.
    void CheckHeader(CustomUI& page, int legendRows, const std::string& widestLegend, bool legendBeside)
    {
        auto* header = dynamic_cast<HTMLViewer*>(page.GetWidget("Description"));
        auto* legend = dynamic_cast<ListBox*>(page.GetWidget("InfoListBox"));
        Control* chart = page.GetWidget("RealTimePanel");
        ASSERT_NE(header, nullptr);
        ASSERT_NE(legend, nullptr);
        ASSERT_NE(chart, nullptr);

        header->Document.Clear();
        header->Document.Add("13:30 價 1235.00 +115.00(10.27%) 均 1230.50 量 12345<br>"
                             "開 1120.00 高 1235.00 低 1115.00 量 123456");
        header->LoadDocument();
        int height = 0;
        int lines = 0;
        HTMLDocument* document = header->GetDocument();
        ASSERT_NE(document, nullptr);
        for (const auto& line : document->GetLines()) {
            height += line->height;
            ++lines;
        }
        EXPECT_EQ(lines, 2);
        EXPECT_LE(height, header->Height);

        // The legend's rows, each as tall as its text, fit the legend with
        // no scroll bar, beside the read-out and above the chart.
        EXPECT_LE(legendRows * legend->ItemHeight, legend->Height);
        EXPECT_FALSE(legend->GetVScrollBar()->Visible);
        EXPECT_FALSE(legend->GetHScrollBar()->Visible);
        Canvas& canvas = legend->GetCanvas();
        canvas.SetTextStyle(legend->Font);
        int w = 0;
        int h = 0;
        canvas.TextExtent(widestLegend, w, h);
        EXPECT_LE(h, legend->ItemHeight + 2);
        ASSERT_EQ(legend->ColumnWidths().size(), 2u);
        // The check box column holds the box (0.8 of a row) and leaves the
        // rest to the texts.
        EXPECT_GE(legend->ColumnWidths()[0], legend->ItemHeight * 8 / 10);
        EXPECT_LE(legend->ColumnWidths()[0], legend->Width / 4);
        EXPECT_LE(w, legend->ColumnWidths()[1]);
        // The legend follows the read-out's text (beside it on the analysis
        // page, under it on the fighting view).
        EXPECT_LE(header->Top + header->GetContentHeight() + legend->Height, chart->Top);
        if (legendBeside) {
            // Right of the read-out's text (its viewer may reach further, for
            // the narrow frames, and draws no background).
            EXPECT_GE(legend->Left, header->Left + header->GetContentWidth());
            EXPECT_EQ(header->Color.a, 0.0f) << "the read-out's viewer would cover the legend";
        }
        EXPECT_LE(header->Top + header->Height, chart->Top);
    }

    void CheckChipGrid(SchoolRealtimePanelUI& panel)
    {
        ListBox* list = panel.GetInfoList();
        ASSERT_NE(list, nullptr);
        EXPECT_LE(3 * list->ItemHeight, list->Height);
        EXPECT_LE(list->TotalColumnWidth(), list->Width);
        EXPECT_FALSE(list->GetHScrollBar()->Visible);
        const std::vector<int32_t>& widths = list->ColumnWidths();
        ASSERT_EQ(widths.size(), 6u);
        Canvas& canvas = list->GetCanvas();
        canvas.SetTextStyle(list->Font);
        auto width = [&canvas](const std::string& text) {
            int w = 0;
            int h = 0;
            canvas.TextExtent(text, w, h);
            return w;
        };
        for (int i = 0; i < SchoolRealtimePanelUI::kInfoRows; ++i) {
            SCOPED_TRACE(i);
            const int pair = i % 3;
            const std::string& label = list->Items[static_cast<size_t>((i / 3) * 6 + pair * 2)];
            EXPECT_LE(width(label) + list->TextPadding, widths[static_cast<size_t>(pair * 2)]) << label;
            std::string figure = panel.GetInfoRow(i).text;
            if (i == 6)
                figure = panel.GetLead().text + figure;
            EXPECT_FALSE(figure.empty());
            // The amount comes from the live feed: held to a day's wide one;
            // the volume may carry its percentage of the day before.
            if (i == 4)
                figure = "+999.99" + StringPreset::GetString(38);
            if (i == 8)
                figure = "4000(100%)";
            EXPECT_LE(width(figure) + list->TextPadding, widths[static_cast<size_t>(pair * 2 + 1)]) << figure;
        }
        Label* caption = panel.GetUpdateLabel();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->Caption, StringPreset::GetString(10010) + "2026/12/11");
        EXPECT_GE(caption->Top, list->Top + 3 * list->ItemHeight);
        Control* section = panel.GetProject().FindObject("BgPanel1")->GetControl();
        EXPECT_LE(caption->Top + caption->Height, section->Top + section->Height);
    }

};

TEST_F(IntradayHeaderTest, TheReadOutTheLegendAndTheChipGridFitAtEachSize)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        {
            SCOPED_TRACE("analysis page");
            AnalyseRealtimeChartUI* analysis = ShowPage<AnalyseRealtimeChartUI>(pages);
            ASSERT_NE(analysis, nullptr);
            CheckHeader(*analysis, 3, "五日均(即時): 1235.00", true);
            SchoolRealtimePanelUI* school = analysis->GetSchoolPanel();
            ASSERT_NE(school, nullptr);
            CheckChipGrid(*school);
        }
        {
            SCOPED_TRACE("fighting view");
            FightingViewUI* fighting = ShowPage<FightingViewUI>(pages);
            ASSERT_NE(fighting, nullptr);
            CheckHeader(*fighting, 8, "VP: 1235.00", false);
            // The wind panels' one-line read-outs fit above their panels.
            for (int n = 1; n <= 2; ++n) {
                SCOPED_TRACE(n);
                const std::string name = "WindDesc" + std::to_string(n);
                auto* readOut = dynamic_cast<HTMLViewer*>(fighting->GetWidget(name.c_str()));
                ASSERT_NE(readOut, nullptr);
                readOut->Document.Clear();
                readOut->Document.Add("本分 <font color=\"#ff3e27\">-1234</font> 累計 <font color=\"#31a931\">-123456</font>");
                readOut->LoadDocument();
                EXPECT_GT(readOut->GetContentHeight(), 0);
                EXPECT_LE(readOut->GetContentHeight(), readOut->Height);
            }
        }
    });
}

}  // namespace

// The stock header over the pages keeps a long name, its price, change and
// volume on its one line at every size, a size or two smaller when it has
// to, and a short one at the laid-out size again.
TEST_F(IntradayHeaderTest, TheStockHeaderKeepsALongNameOnOneLine)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        HTMLViewer* header = pages.GetDescriptionViewer();
        ASSERT_NE(header, nullptr);
        const int fitted = header->Font.size;
        auto show = [&](const std::string& markup) {
            header->Document.Clear();
            header->Document.Add(markup);
            pages.LoadDescriptionOnOneLine();
            const HTMLDocument* document = header->GetDocument();
            return document ? document->GetLines().size() : size_t{0};
        };
        // A header a tenth narrower than the long line at the laid-out size,
        // as the picking page's is at 1280x800.
        const std::string longLine = "<b>00514 翊穎科技ETF ［車用電子］<font color=\"#20c020\">873.00 -5.00(-0.57%)▼</font> "
                                     "7853 張</b>";
        const int width = header->Width;
        header->Width = 5000;
        ASSERT_EQ(show(longLine), 1u);
        const int natural = header->GetDocument()->GetLines()[0]->width;
        header->Width = natural * 9 / 10;
        EXPECT_EQ(show(longLine), 1u) << "the header wraps";
        EXPECT_LT(header->Font.size, fitted);
        EXPECT_GE(header->Font.size, fitted * 3 / 4);
        header->Width = width;
        EXPECT_EQ(show("<b>2330 台積電 600.0 +1.0(0.17%)▲ 12 張</b>"), 1u);
        EXPECT_EQ(header->Font.size, fitted) << "a short header at the laid-out size again";
    });
}
