// A warrant's own page in the signed-in window, with the program's layouts
// and fonts, at the window sizes that matter: the two intraday halves read
// at the size of the rest of the window with their order books above the
// books' view buttons (folding a chart's bottom section moves neither), each
// half with its book and buttons inside it, clear of the other half, and
// the K-line view draws nothing in the window's corner.

#include "support/stockframewindow.h"

#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/charts/warrantchartframeui.h"
#include "source/charts/warrantkchartui.h"
#include "source/market/gamecenterquotes.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/warrantrealtimechartui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class WarrantFrameWindowTest : public StockFrameWindowTest {
protected:
    // The frame over the stock's pages, on a warrant of the window's stock.
    WarrantChartFrameUI* OpenWarrant(ViewPageframeUI& pages)
    {
        warrant = RefPtr<GameCenter::WarrantItem>::Adopt(new GameCenter::WarrantItem);
        warrant->key = kStock;
        warrant->wartp_type = "C";
        warrant->lst_d = "2026/06/01";
        auto* chart = new WarrantChartFrameUI(&pages);
        EXPECT_TRUE(chart->Open(false));
        chart->SetWarrant(warrant.Get());
        chart->SetVisible(true);
        chart->BringToFront(nullptr);
        Frames(3);
        return chart;
    }

    // The height of a line of text in the control's font, in pixels.
    static int LineHeight(Control* control)
    {
        TextStyle style;
        if (auto* label = dynamic_cast<Label*>(control))
            style = label->Font;
        else if (auto* viewer = dynamic_cast<HTMLViewer*>(control))
            style = viewer->Font;
        else
            return 0;
        Canvas& canvas = control->GetCanvas();
        canvas.SetTextStyle(style);
        int w = 0;
        int h = 0;
        canvas.TextExtent("10:30 1.28", w, h);
        return h;
    }

    RefPtr<GameCenter::WarrantItem> warrant;
};

TEST_F(WarrantFrameWindowTest, IntradayHalvesReadAtEachSize)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        WarrantChartFrameUI* chart = OpenWarrant(pages);
        for (CustomUI* page : {static_cast<CustomUI*>(chart->GetWarrantPage()),
                               static_cast<CustomUI*>(chart->GetUnderlyingPage())}) {
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(page->IsVisible());
            // The read-out, the time and price tags and the zoom: about the
            // size of the window's other texts, not a squeezed half page's.
            for (const char* name : {"Description", "XLabel", "YLabel", "NumLabel", "ZoomLabel"}) {
                SCOPED_TRACE(name);
                const YRObject* object = page->GetProject().FindObject(name);
                ASSERT_NE(object, nullptr);
                EXPECT_GE(LineHeight(object->GetControl()), 14);
            }
            // Every text the half draws left of its order book, the same.
            const int top = page->GetPosition().y;
            const int bottom = top + page->GetClientSize().y;
            const Control* book = page->GetProject().FindObject("FivePricePanel")->GetControl();
            int seen = 0;
            // Drawn for real even when nothing changed since the last frame.
            context->RequestFrame();
            for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
                const int cy = (t.box.top + t.box.bottom) / 2;
                if (t.text.find_first_not_of(' ') == std::string::npos || cy < top || cy >= bottom ||
                    t.box.left < page->GetPosition().x || t.box.right > book->Left)
                    continue;
                ++seen;
                EXPECT_GE(t.box.Height(), 14) << t.text;
            }
            EXPECT_GT(seen, 0);
            // The order book ends above its two view buttons: buttons that
            // the chart's folded bottom section took up with it lie under it.
            if (auto* half = dynamic_cast<WarrantRealtimeChartUI*>(page))
                if (const FivePriceViewUI* five = half->GetFivePrice())
                    for (int n = 0; n < 2; ++n)
                        if (const Button* button = half->GetViewButton(n))
                            EXPECT_LE(five->GetPosition().y + five->GetClientSize().y, button->Top)
                                << "the book covers view button " << n;
            // Its book and the book's buttons stay inside the half: the
            // lower half's book must not cover the upper half's buttons.
            if (auto* half = dynamic_cast<WarrantRealtimeChartUI*>(page)) {
                if (const FivePriceViewUI* five = half->GetFivePrice()) {
                    EXPECT_GE(five->GetPosition().y, top);
                    EXPECT_LE(five->GetPosition().y + five->GetClientSize().y, bottom);
                }
                for (int n = 0; n < 2; ++n)
                    if (const Button* button = half->GetViewButton(n)) {
                        EXPECT_TRUE(button->Visible);
                        EXPECT_GE(button->Top, top) << "view button " << n;
                        EXPECT_LE(button->Top + button->Height, bottom) << "view button " << n;
                    }
            }
        }
        // The same after the K-line view and back: the halves come back
        // with their books and buttons where they were.
        chart->ChooseView(chart->GetViewButton(WarrantChartFrameUI::kKLineView));
        Frames(3);
        chart->ChooseView(chart->GetViewButton(WarrantChartFrameUI::kIntradayView));
        Frames(3);
        for (CustomUI* page : {static_cast<CustomUI*>(chart->GetWarrantPage()),
                               static_cast<CustomUI*>(chart->GetUnderlyingPage())}) {
            SCOPED_TRACE("after the K-line view");
            auto* half = dynamic_cast<WarrantRealtimeChartUI*>(page);
            ASSERT_NE(half, nullptr);
            ASSERT_TRUE(half->IsVisible());
            const int top = page->GetPosition().y;
            const int bottom = top + page->GetClientSize().y;
            for (int n = 0; n < 2; ++n)
                if (const Button* button = half->GetViewButton(n)) {
                    EXPECT_GE(button->Top, top) << "view button " << n;
                    EXPECT_LE(button->Top + button->Height, bottom) << "view button " << n;
                }
        }
        // The header holds a long warrant's name, price and change on its
        // one line.
        if (HTMLViewer* header = chart->GetDescriptionViewer()) {
            header->Document.Clear();
            header->Document.Add("700002 珩璞電子群益02購02 <font color=\"#ff4040\">2.83 +0.35(14.11%)▲</font> 9840 張");
            header->LoadDocument();
            ASSERT_NE(header->GetDocument(), nullptr);
            EXPECT_EQ(header->GetDocument()->GetLines().size(), 1u) << "the header wraps";
        } else {
            ADD_FAILURE() << "no header";
        }
        // The halves one above the other, both inside the window.
        const CustomUI* upper = chart->GetWarrantPage();
        const CustomUI* lower = chart->GetUnderlyingPage();
        EXPECT_LE(upper->GetPosition().y + upper->GetClientSize().y, lower->GetPosition().y);
        int width = 0, height = 0;
        ShapeDisplay::Current()->GetSize(width, height);
        EXPECT_LE(lower->GetPosition().y + lower->GetClientSize().y, height);
        chart->Close();
        Frames(2);
    });
}

TEST_F(WarrantFrameWindowTest, KLineViewLeavesTheWindowCornerAlone)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        WarrantChartFrameUI* chart = OpenWarrant(pages);
        context->RequestFrame();
        Frames(2);
        const std::vector<uint32_t> before = gl.ReadRect(0, 0, 24, 24);
        Click(chart->GetViewButton(1));
        Frames(3);
        ASSERT_NE(chart->GetKLinePage(), nullptr);
        ASSERT_TRUE(chart->GetKLinePage()->IsVisible());
        context->RequestFrame();
        context->Tick();
        EXPECT_EQ(gl.ReadRect(0, 0, 24, 24), before);
        chart->Close();
        Frames(2);
    });
}

// In either of its modes a half's order book fills the half down to its two
// view buttons: the ladder (五檔) as the trade list (明細) does, with no band
// left between the ladder's totals and the buttons.
TEST_F(WarrantFrameWindowTest, EachBookModeFillsItsHalfDownToItsButtons)
{
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        WarrantChartFrameUI* chart = OpenWarrant(pages);
        for (auto* half : {chart->GetWarrantPage(), chart->GetUnderlyingPage()}) {
            ASSERT_NE(half, nullptr);
            SCOPED_TRACE(half == chart->GetWarrantPage() ? "warrant" : "underlying");
            // Ladder, list, and the ladder again: a mode chosen a second time
            // is laid out as the first time.
            for (int mode : {0, 1, 0}) {
                SCOPED_TRACE(mode == 0 ? "ladder" : "list");
                Button* button = half->GetViewButton(mode);
                ASSERT_NE(button, nullptr);
                Click(button);
                Frames(2);
                FivePriceViewUI* five = half->GetFivePrice();
                ASSERT_NE(five, nullptr);
                ASSERT_EQ(five->GetMode(), mode == 0 ? FivePriceViewUI::kModeLadder : FivePriceViewUI::kModeList);
                const char* part = mode == 0 ? "FivePricePanel" : "DetailBasePanel";
                const Control* shown = five->GetWidget(part);
                ASSERT_NE(shown, nullptr);
                const int buttonsTop = button->Top;
                EXPECT_LE(shown->Top + shown->Height, buttonsTop + 1) << part << " runs under the buttons";
                EXPECT_GE(shown->Top + shown->Height, buttonsTop - 2)
                    << part << " ends at " << shown->Top + shown->Height << ", the buttons start at " << buttonsTop;
            }
        }
    });
}

}  // namespace
