// The day tables of the flow pages of the stock frame (institutions, margin,
// main force, chips) in the signed-in window, with the program's layouts and
// fonts, at the window sizes that matter: every header reads against its
// band, and each of its lines fits the header's height and its column; the
// two lines of the chart caption above the institutions' and the margin
// charts fit the caption, above the chart; the brokers', institutions' and
// margin pages' no-data notice is centred and plain, and no flow page writes
// in slanted or underlined letters.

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
