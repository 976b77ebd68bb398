#pragma once
// The signed-in window's frame with every page of the program, on an
// off-screen GL context with the program's layouts and fonts, at a window
// size: the watch list's stock frame shows one stock, and its page buttons
// are clicked to bring up a page of a given type; the tables' headers of a
// page can be checked for fit. Built on the window of WindowTextsTest.
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlline.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "platform/headlessgl.h"
#include "source/frame/rtcontext.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"
#include "source/shell/programpages.h"
#include "support/windowtexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class StockFrameWindowTest : public WindowTextsTest {
protected:
    static constexpr const char* kStock = "2330";  // the one stock of the window's table

    using WindowTextsTest::OpenWindow;
    void OpenWindow(int width, int height) { WindowTextsTest::OpenWindow(WindowTextsSize{width, height}); }

    // Lays markup out in the chart's caption and checks that it takes two
    // lines, that they fit the caption and that the caption ends above the
    // chart.
    void ExpectTwoLinesAboveChart(HTMLViewer* caption, Control* chart, const std::string& markup)
    {
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(chart, nullptr);
        caption->Document.Clear();
        caption->Document.Add(markup);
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

    ViewPageframeUI* StockPages()
    {
        frame->ShowStock(kStock, false);
        Frames(2);
        if (MainFrameUI::PageEntry* watch = frame->FindPage("CustomStockFrameUI"))
            for (UI* child : watch->page->GetChildren().Snapshot())
                if (auto* pages = dynamic_cast<ViewPageframeUI*>(child))
                    return pages;
        return nullptr;
    }

    // Runs body with the stock's pages in a window of its own at each of
    // the common window sizes (1280x800, the default 1536x864, 1920x1080).
    template <class Body>
    void AtEachWindowSize(Body body)
    {
        for (const WindowTextsSize& size : kWindowTextsSizes) {
            SCOPED_TRACE(WindowTextsName(size));
            OpenWindow(size);
            if (HasFatalFailure())
                return;
            ViewPageframeUI* pages = StockPages();
            ASSERT_NE(pages, nullptr);
            body(*pages);
            CloseWindow();
            if (HasFatalFailure())
                return;
        }
    }

    // Clicks the page buttons until a page of type T is on show.
    template <class T>
    T* ShowPage(ViewPageframeUI& pages)
    {
        for (int i = 0; i < pages.GetPageButtonCount(); ++i) {
            Control* button = pages.GetPageButton(i);
            if (!button || !button->handlers.onClick)
                continue;
            button->handlers.onClick(button);
            Frames(2);
            for (UI* ui : context->GetUIManager()->Snapshot())
                if (auto* page = dynamic_cast<T*>(ui); page && page->IsVisible())
                    return page;
        }
        return nullptr;
    }

    static float Luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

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

    // Every shown table header of the page reads against its band (a
    // clear difference of lightness), and each of its lines (split at a
    // written "\\n") fits its column and, stacked, the header's height.
    void ExpectHeadersFit(CustomUI& page)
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

};
