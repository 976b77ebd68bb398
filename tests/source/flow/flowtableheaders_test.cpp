// The day tables of the flow pages of the stock frame (institutions, margin,
// main force, chips) in the signed-in window, with the program's layouts and
// fonts, at the window sizes that matter: every header reads against its
// band, and each of its lines fits the header's height and its column; the
// two lines of the chart caption above the institutions' and the margin
// charts fit the caption, above the chart.

#include "support/stockframewindow.h"

#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlline.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "source/flow/analysechipsui.h"
#include "source/flow/analyselegalui.h"
#include "source/flow/analysemainforceui.h"
#include "source/flow/analysemarginui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class FlowTableHeadersTest : public StockFrameWindowTest {
protected:
    static float Luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

    // The header lines of a column: split at a written "\n".
    static std::vector<std::string> Lines(const std::string& header)
    {
        std::vector<std::string> lines;
        size_t from = 0;
        for (size_t at = header.find("\\n"); at != std::string::npos; at = header.find("\\n", from)) {
            lines.push_back(header.substr(from, at - from));
            from = at + 2;
        }
        lines.push_back(header.substr(from));
        return lines;
    }

    void CheckHeaders(CustomUI& page)
    {
        int checked = 0;
        YRProject& project = page.GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            YRObject* object = project.GetObject(i);
            auto* list = dynamic_cast<ListBox*>(object->GetControl());
            if (!list || !list->Visible || !list->ShowHeader || list->HeaderHeight <= 0)
                continue;
            SCOPED_TRACE(object->GetName());
            ++checked;
            EXPECT_GE(std::fabs(Luma(list->HeaderFont.textColor) - Luma(list->HeaderColor)), 0.3f);
            Canvas& canvas = list->GetCanvas();
            canvas.SetTextStyle(list->HeaderFont);
            const std::vector<int32_t>& widths = list->ColumnWidths();
            for (size_t c = 0; c < list->Headers.size() && c < widths.size(); ++c) {
                const std::vector<std::string> lines = Lines(list->Headers[c]);
                int tallest = 0;
                for (const std::string& line : lines) {
                    SCOPED_TRACE(line);
                    int w = 0;
                    int h = 0;
                    canvas.TextExtent(line, w, h);
                    tallest = std::max(tallest, h);
                    EXPECT_LE(w, widths[c]);
                }
                // Lines are a line's height apart, centred on the band; the
                // letters fill about four fifths of a line.
                const int ink = (static_cast<int>(lines.size()) - 1) * tallest + tallest * 4 / 5;
                EXPECT_LE(ink, list->HeaderHeight) << list->Headers[c];
            }
        }
        EXPECT_GT(checked, 0);
    }

    // The caption's two lines as wide as four-digit prices make them.
    void CheckCaption(CustomUI& page)
    {
        auto* caption = dynamic_cast<HTMLViewer*>(page.GetWidget("DescHTML"));
        Control* chart = page.GetWidget("ChartPanel");
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(chart, nullptr);
        caption->Document.Clear();
        caption->Document.Add("12/14 開 1120.00 高 1235.00 低 1115.00 收 1235.00<br>"
                              "5日均 1201.25 20日均 1187.50 60日均 1150.75");
        caption->LoadDocument();
        HTMLDocument* document = caption->GetDocument();
        ASSERT_NE(document, nullptr);
        int height = 0;
        int lines = 0;
        for (const auto& line : document->GetLines()) {
            height += line->height;
            ++lines;
        }
        EXPECT_EQ(lines, 2);
        EXPECT_LE(height, caption->Height);
        EXPECT_LE(caption->Top + caption->Height, chart->Top);
    }
};

const struct {
    int width, height;
} kSizes[] = {{1280, 800}, {1536, 864}, {1920, 1080}};

TEST_F(FlowTableHeadersTest, EveryHeaderAndTheChartCaptionReadAndFitAtEachSize)
{
    for (const auto& size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        OpenWindow(size.width, size.height);
        if (HasFatalFailure())
            return;
        ViewPageframeUI* pages = StockPages();
        ASSERT_NE(pages, nullptr);
        if (auto* page = ShowPage<AnalyseLegalUI>(*pages)) {
            SCOPED_TRACE("institutions");
            CheckHeaders(*page);
            CheckCaption(*page);
        } else {
            ADD_FAILURE() << "no institutions page";
        }
        if (auto* page = ShowPage<AnalyseMarginUI>(*pages)) {
            SCOPED_TRACE("margin");
            CheckHeaders(*page);
            CheckCaption(*page);
        } else {
            ADD_FAILURE() << "no margin page";
        }
        if (auto* page = ShowPage<AnalyseMainforceUI>(*pages)) {
            SCOPED_TRACE("main force");
            CheckHeaders(*page);
        } else {
            ADD_FAILURE() << "no main force page";
        }
        if (auto* page = ShowPage<AnalyseChipsUI>(*pages)) {
            SCOPED_TRACE("chips");
            CheckHeaders(*page);
        } else {
            ADD_FAILURE() << "no chips page";
        }
        CloseWindow();
    }
}

}  // namespace
