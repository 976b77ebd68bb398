#pragma once
// The signed-in window's frame with every page of the program, on an
// off-screen GL context with the program's layouts and fonts, at a window
// size: the watch list's stock frame shows one stock, and its page buttons
// are clicked to bring up a page of a given type.
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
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

#include <memory>
#include <optional>
#include <string>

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

    std::optional<MediaDirectory> media_;
    HeadlessGL gl;
    TempFolder folder;
    std::unique_ptr<GameCenter> center;
    RefPtr<RTContext> context;
    MainFrameUI* frame = nullptr;
};
