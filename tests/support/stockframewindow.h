#pragma once
// The signed-in window's frame with every page of the program, on an
// off-screen GL context with the program's layouts and fonts, at a window
// size: the watch list's stock frame shows one stock, and its page buttons
// are clicked to bring up a page of a given type; the tables' headers of a
// page can be checked for fit.
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "platform/headlessgl.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"
#include "source/shell/programpages.h"
#include "source/shell/rtcontext.h"
#include "source/shell/viewpageframeui.h"
#include "support/mediadirectory.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class StockFrameWindowTest : public ::testing::Test {
protected:
    static constexpr const char* kStock = "2330";

    void SetUp() override
    {
        media_.emplace();
        ASSERT_TRUE(media_->Entered());
        if (!gl.Create(1920, 1080))
            GTEST_SKIP() << gl.Error();
        ASSERT_TRUE(LoadStringPresets());
        const std::string header =
            "id\ttype\tStockNo\tName\tClass\tIndustryCode\tIndustryName\tClassifyCode\tClassification\tGroupName\t"
            "NumberOfShares\tCommonStock\tUpdateTime\tIsListed\tIsETF\tDayTradingForbidden\tStopTrading\tInAttention\t"
            "FullDelivery\tInSplit\tSplitMinutes\tInDisposal\tEPS\tPER\tYIELD\tAllowBuyFirst\tAllowSellFirst\tCBCode\t"
            "CBReceiveDate\n";
        const std::string row = "1\t2\t" + std::string(kStock) + "\t晶元電\tTWSE\t24\t半導體業\tC01\t晶圓代工\t\t1000\t10000\t"
                                "2026/12/11 08:00:00\t1\t0\t0\t0\t0\t0\t0\t0\t0\t1\t10\t2\t1\t1\t\t\n";
        StockPreset::Table().Clear();
        ASSERT_TRUE(LoadStockPresetFile(folder.Write("stock.txt", header + row)));
        RegisterProgramPages();
        ViewPageframeUI::SetRememberedPage(0);
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
    }
    void TearDown() override
    {
        CloseWindow();
        GameCenter::SetMain(nullptr);
        center.reset();
        StockPreset::Table().Clear();
        StringPreset::Table().Clear();
        ViewPageframeUI::SetRememberedPage(0);
        media_.reset();
    }

    void OpenWindow(int width, int height)
    {
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        ASSERT_TRUE(context->Init(width, height, nullptr));
        frame = new MainFrameUI;
        ASSERT_TRUE(frame->Open(true));
        frame->SetVisible(true);
        context->GetUIManager()->SendEvent(UIEvent(MainUI::kEventBattery, 0, 0, nullptr));
        Frames(3);
    }
    void CloseWindow()
    {
        if (!context)
            return;
        context->Shutdown();
        context.Reset();
        frame = nullptr;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            context->Tick();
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
        static const struct {
            int width, height;
        } sizes[] = {{1280, 800}, {1536, 864}, {1920, 1080}};
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            OpenWindow(size.width, size.height);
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

    std::optional<MediaDirectory> media_;
    HeadlessGL gl;
    TempFolder folder;
    std::unique_ptr<GameCenter> center;
    RefPtr<RTContext> context;
    MainFrameUI* frame = nullptr;
};
