// The day tables of the flow pages of the stock frame (institutions, margin,
// main force, chips) in the signed-in window, with the program's layouts and
// fonts, at the window sizes that matter: every header reads against its
// band, and each of its lines fits the header's height and its column; the
// two lines of the chart caption above the institutions' and the margin
// charts fit the caption, above the chart; the brokers', institutions' and
// margin pages' no-data notice is centred and plain, and no flow page writes
// in slanted or underlined letters. The margin table is headed by the margin
// figures it lists, and a header split in two lines (main force, financial
// reports, holders) keeps both lines in its cell even where the cell is
// short.

#include "support/stockframewindow.h"

#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlline.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/flow/analysebrokerui.h"
#include "source/flow/analysechipsui.h"
#include "source/flow/analysefluidui.h"
#include "source/flow/analyselegalui.h"
#include "source/flow/analysemainforceui.h"
#include "source/flow/analysemarginui.h"
#include "source/frame/screendrawing.h"
#include "source/fundamentals/analysereportui.h"
#include "source/fundamentals/analyseshareholderui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FlowTableHeadersTest : public StockFrameWindowTest {
protected:
    // The caption's two lines as wide as four-digit prices make them.
    void CheckCaption(CustomUI& page)
    {
        auto* caption = dynamic_cast<HTMLViewer*>(page.GetWidget("DescHTML"));
        Control* chart = page.GetWidget("ChartPanel");
        ExpectTwoLinesAboveChart(caption, chart,
                                 "12/14 開 1120.00 高 1235.00 低 1115.00 收 1235.00<br>"
                                 "5日均 1201.25 20日均 1187.50 60日均 1150.75");
    }
};

TEST_F(FlowTableHeadersTest, EveryHeaderAndTheChartCaptionReadAndFitAtEachSize)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        if (auto* page = ShowPage<AnalyseLegalUI>(pages)) {
            SCOPED_TRACE("institutions");
            ExpectHeadersFit(*page);
            CheckCaption(*page);
        } else {
            ADD_FAILURE() << "no institutions page";
        }
        if (auto* page = ShowPage<AnalyseMarginUI>(pages)) {
            SCOPED_TRACE("margin");
            ExpectHeadersFit(*page);
            CheckCaption(*page);
        } else {
            ADD_FAILURE() << "no margin page";
        }
        if (auto* page = ShowPage<AnalyseMainforceUI>(pages)) {
            SCOPED_TRACE("main force");
            ExpectHeadersFit(*page);
        } else {
            ADD_FAILURE() << "no main force page";
        }
        if (auto* page = ShowPage<AnalyseChipsUI>(pages)) {
            SCOPED_TRACE("chips");
            ExpectHeadersFit(*page);
        } else {
            ADD_FAILURE() << "no chips page";
        }
    });
}

// The margin table lists the margin, short and lending changes beside the
// day's offsets: its header names them as the bands above do, not the
// institutions of the page it was modelled on.
TEST_F(FlowTableHeadersTest, TheMarginTableIsHeadedByItsOwnFigures)
{
    OpenWindow(1536, 864);
    ViewPageframeUI* pages = StockPages();
    ASSERT_NE(pages, nullptr);
    auto* margin = ShowPage<AnalyseMarginUI>(*pages);
    ASSERT_NE(margin, nullptr);
    auto* table = dynamic_cast<ListBox*>(margin->GetWidget("DetailListBox"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Headers.size(), 5u);
    // Column after column: the day, the margin change, the offsets, the
    // short change and the lending change; each change column opens with the
    // first two letters of its band's name.
    struct Column {
        size_t index;
        int bandName;
    };
    for (const Column& column : {Column{1, 601}, Column{3, 602}, Column{4, 603}}) {
        const std::string band = StringPreset::GetString(column.bandName);
        const std::string word = band.substr(0, 6);  // two CJK letters
        SCOPED_TRACE(band);
        EXPECT_EQ(table->Headers[column.index], word);
    }
    auto* legal = ShowPage<AnalyseLegalUI>(*pages);
    ASSERT_NE(legal, nullptr);
    auto* legalTable = dynamic_cast<ListBox*>(legal->GetWidget("DetailListBox"));
    ASSERT_NE(legalTable, nullptr);
    for (size_t c = 1; c < table->Headers.size(); ++c)
        for (const std::string& other : legalTable->Headers)
            EXPECT_NE(table->Headers[c], other);
}

// The two lines of a split header stay in their cell: at the layout's
// header height at each window size, and in a cell of three quarters of that
// height or two thirds of the column's width, where the font steps down.
TEST_F(FlowTableHeadersTest, SplitHeadersKeepBothLinesInTheirCell)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        std::vector<CustomUI*> screens = {ShowPage<AnalyseMainforceUI>(pages), ShowPage<AnalyseReportUI>(pages),
                                          ShowPage<AnalyseShareholderUI>(pages)};
        int split = 0;
        for (CustomUI* page : screens) {
            ASSERT_NE(page, nullptr);
            SCOPED_TRACE(page->GetClassName());
            YRProject& project = page->GetProject();
            for (int i = 0; i < project.ObjectCount(); ++i) {
                auto* list = dynamic_cast<ListBox*>(project.GetObject(i)->GetControl());
                if (!list || !list->ShowHeader || list->HeaderHeight <= 0)
                    continue;
                Canvas& canvas = list->GetCanvas();
                const std::vector<int32_t>& widths = list->ColumnWidths();
                int left = 0;
                for (size_t c = 0; c < list->Headers.size() && c < widths.size(); left += widths[c], ++c) {
                    const std::string& header = list->Headers[c];
                    if (header.find("\\n") == std::string::npos)
                        continue;
                    ++split;
                    const ShapeRect cells[] = {{left, 0, left + widths[c], list->HeaderHeight},
                                               {left, 0, left + widths[c], list->HeaderHeight * 3 / 4},
                                               {left, 0, left + widths[c] * 2 / 3, list->HeaderHeight}};
                    for (const ShapeRect& cell : cells) {
                        SCOPED_TRACE(header + " in " + std::to_string(cell.Width()) + "x" +
                                     std::to_string(cell.Height()));
                        canvas.SetTextStyle(list->HeaderFont);
                        const std::vector<HeaderLine> lines = SplitHeaderLines(canvas, header, cell);
                        ASSERT_EQ(lines.size(), 2u);
                        for (const HeaderLine& line : lines) {
                            EXPECT_GE(line.box.left, cell.left) << line.text;
                            EXPECT_LE(line.box.right, cell.right) << line.text;
                            EXPECT_GE(line.box.top, cell.top) << line.text;
                            EXPECT_LE(line.box.bottom, cell.bottom) << line.text;
                            EXPECT_LE(line.size, list->HeaderFont.size);
                        }
                        EXPECT_LE(lines[0].box.bottom, lines[1].box.top);
                        // Full-sized in the layout's own cell.
                        if (&cell == &cells[0])
                            EXPECT_EQ(lines[0].size, list->HeaderFont.size);
                    }
                }
            }
        }
        EXPECT_GT(split, 0);
    });
}

// A page with nothing to show says so in the middle of its chart, in plain
// upright letters (not slanted, underlined or pushed to one side).
TEST_F(FlowTableHeadersTest, TheNoDataNoticeIsCentredAndPlain)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        struct Notice {
            CustomUI* page;
            const char* label;
        };
        const Notice notices[] = {{ShowPage<AnalyseBrokerUI>(pages), "NoDataLabel"},
                                  {ShowPage<AnalyseLegalUI>(pages), "EmptyLabel"},
                                  {ShowPage<AnalyseMarginUI>(pages), "EmptyLabel"}};
        for (const Notice& notice : notices) {
            ASSERT_NE(notice.page, nullptr);
            SCOPED_TRACE(notice.page->GetClassName());
            const YRObject* object = notice.page->GetProject().FindObject(notice.label);
            auto* label = object ? dynamic_cast<Label*>(object->GetControl()) : nullptr;
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->Font.hAlign, TextStyle::AlignCenter);
            EXPECT_EQ(label->Font.vAlign, TextStyle::VAlignCenter);
            EXPECT_FALSE(label->Font.italic);
            EXPECT_FALSE(label->Font.underline);
        }
    });
}

// The flow pages write in plain upright letters, each text aligned one of
// the three ways: no label, table or caption of theirs is slanted or
// underlined.
TEST_F(FlowTableHeadersTest, NoFlowPageWritesInSlantedOrUnderlinedLetters)
{
    OpenWindow(1536, 864);
    ViewPageframeUI* pages = StockPages();
    ASSERT_NE(pages, nullptr);
    const std::vector<CustomUI*> flowPages = {ShowPage<AnalyseLegalUI>(*pages),    ShowPage<AnalyseMarginUI>(*pages),
                                              ShowPage<AnalyseMainforceUI>(*pages), ShowPage<AnalyseChipsUI>(*pages),
                                              ShowPage<AnalyseFluidUI>(*pages),     ShowPage<AnalyseBrokerUI>(*pages)};
    for (CustomUI* page : flowPages) {
        ASSERT_NE(page, nullptr);
        SCOPED_TRACE(page->GetClassName());
        YRProject& project = page->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            YRObject* object = project.GetObject(i);
            std::vector<const TextStyle*> fonts;
            if (auto* label = dynamic_cast<Label*>(object->GetControl()))
                fonts.push_back(&label->Font);
            if (auto* list = dynamic_cast<ListBox*>(object->GetControl()))
                fonts.insert(fonts.end(), {&list->Font, &list->HeaderFont});
            if (auto* viewer = dynamic_cast<HTMLViewer*>(object->GetControl()))
                fonts.push_back(&viewer->Font);
            for (const TextStyle* font : fonts) {
                SCOPED_TRACE(object->GetName());
                EXPECT_FALSE(font->italic);
                EXPECT_FALSE(font->underline);
                EXPECT_LE(font->hAlign, TextStyle::AlignCenter);
            }
        }
    }
}

}  // namespace
