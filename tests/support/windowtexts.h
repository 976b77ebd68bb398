#pragma once
// The signed-in window's frame on an off-screen GL context at a given window
// size, with every page of the program, and the texts one drawn frame shows:
// for tests that a page reads in full at the sizes that matter, nothing cut
// by its clip and no text over another.
#include "Vexo/display/shapedisplay.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "platform/headlessgl.h"
#include "source/frame/rtcontext.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolstomp.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"
#include "source/shell/programpages.h"
#include "support/mediadirectory.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WindowTextsSize {
    int width;
    int height;
};

inline const WindowTextsSize kWindowTextsSizes[] = {{1280, 800}, {1536, 864}, {1920, 1080}};

inline std::string WindowTextsName(WindowTextsSize size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The program's data for a signed-in window: its strings, one listed stock
// (2330), every page registered, and a data service that asks nobody, set
// as the main one. Run from the media folder.
inline void EnterSignedInData(TempFolder& folder, std::unique_ptr<GameCenter>& center)
{
    ASSERT_TRUE(LoadStringPresets());
    const std::string header =
        "id\ttype\tStockNo\tName\tClass\tIndustryCode\tIndustryName\tClassifyCode\tClassification\tGroupName\t"
        "NumberOfShares\tCommonStock\tUpdateTime\tIsListed\tIsETF\tDayTradingForbidden\tStopTrading\tInAttention\t"
        "FullDelivery\tInSplit\tSplitMinutes\tInDisposal\tEPS\tPER\tYIELD\tAllowBuyFirst\tAllowSellFirst\tCBCode\t"
        "CBReceiveDate\n";
    const std::string row = "1\t2\t2330\t晶元電\tTWSE\t24\t半導體業\tC01\t晶圓代工\t\t1000\t10000\t"
                            "2026/12/11 08:00:00\t1\t0\t0\t0\t0\t0\t0\t0\t0\t1\t10\t2\t1\t1\t\t\n";
    StockPreset::Table().Clear();
    ASSERT_TRUE(LoadStockPresetFile(folder.Write("stock.txt", header + row)));
    RegisterProgramPages();
    ViewPageframeUI::SetRememberedPage(0);
    center = std::make_unique<GameCenter>(nullptr);
    GameCenter::SetMain(center.get());
}

// Undoes EnterSignedInData, once the windows are closed.
inline void LeaveSignedInData(std::unique_ptr<GameCenter>& center)
{
    GameCenter::SetMain(nullptr);
    center.reset();
    StockPreset::Table().Clear();
    StringPreset::Table().Clear();
    ViewPageframeUI::SetRememberedPage(0);
}

class WindowTextsTest : public ::testing::Test {
protected:
    static constexpr int kMaxW = 1920;
    static constexpr int kMaxH = 1080;

    void SetUp() override
    {
        media_.emplace();
        ASSERT_TRUE(media_->Entered());
        if (!gl.Create(kMaxW, kMaxH))
            GTEST_SKIP() << gl.Error();
        EnterSignedInData(folder, center);
    }
    void TearDown() override
    {
        ShapeDisplay::SetTextObserver(nullptr);
        CloseWindow();
        LeaveSignedInData(center);
        media_.reset();
    }

    void OpenWindow(WindowTextsSize size)
    {
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        ASSERT_TRUE(context->Init(size.width, size.height, nullptr));
        frame = new MainFrameUI;
        ASSERT_TRUE(frame->Open(true));
        frame->SetVisible(true);
        context->GetUIManager()->SendEvent(UIEvent(SchoolStomp::kMsgBattery, 0, 0, nullptr));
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
    static void Click(Control* control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->handlers.onClick);
        control->handlers.onClick(control);
    }

    // The page of the main menu's button `menu`, clicked, by its class; null
    // when that page is not on show as the class.
    template <class Page>
    Page* ShowMenuPage(int menu, const char* className)
    {
        Click(frame->GetMenuButton(menu));
        Frames(2);
        MainFrameUI::PageEntry* entry = frame->FindPage(className);
        return entry ? dynamic_cast<Page*>(entry->page) : nullptr;
    }

    // The window as drawn, for a person to look at: /tmp/<name>.png.
    void Picture(const std::string& name)
    {
        int w = 0, h = 0;
        context->GetUIManager()->GetScreenSize(w, h);
        const std::string path = "/tmp/" + name + ".png";
        EXPECT_TRUE(context->CaptureScreen(0, 0, w, h, path)) << path;
    }

    // The texts of one drawn frame.
    std::vector<ShapeDisplay::DrawnText> DrawnTexts()
    {
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        context->Tick();
        ShapeDisplay::SetTextObserver(nullptr);
        return texts;
    }

    // The faults a person reading the texts that pass the filter would see:
    // a text cut by its clip (beyond a pixel of rounding), two texts over
    // each other.
    static std::vector<std::string> TextFaults(const std::vector<ShapeDisplay::DrawnText>& texts,
                                               const std::function<bool(const std::string&)>& mine)
    {
        std::vector<std::string> out;
        std::vector<const ShapeDisplay::DrawnText*> shown;
        auto where = [](const ShapeRect& r) {
            char line[96];
            std::snprintf(line, sizeof line, "(%d,%d)-(%d,%d)", r.left, r.top, r.right, r.bottom);
            return std::string(line);
        };
        for (const ShapeDisplay::DrawnText& t : texts) {
            if (t.text.find_first_not_of(" \t\r\n") == std::string::npos || !mine(t.text))
                continue;
            if (t.clipping) {
                const ShapeRect& c = t.clip;
                // Wholly clipped away is scrolled out, not cut.
                if (t.box.right <= c.left || t.box.left >= c.right || t.box.bottom <= c.top || t.box.top >= c.bottom)
                    continue;
                // Line boxes run a little above and below the glyphs.
                const int vertical = t.box.Height() / 5;
                if (t.box.left < c.left - 1 || t.box.right > c.right + 1 || t.box.top < c.top - vertical ||
                    t.box.bottom > c.bottom + vertical)
                    out.push_back("cut: " + t.text + " " + where(t.box) + " clip " + where(c));
            }
            shown.push_back(&t);
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const ShapeRect& a = shown[i]->box;
                const ShapeRect& b = shown[j]->box;
                const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
                const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
                if (w <= 2 || h * 2 < std::min(a.Height(), b.Height()))
                    continue;
                if (shown[i]->text == shown[j]->text && std::abs(a.left - b.left) <= 2 && std::abs(a.top - b.top) <= 2)
                    continue;
                out.push_back("over: " + shown[i]->text + " " + where(a) + " / " + shown[j]->text + " " + where(b));
            }
        return out;
    }

    // Two visible controls of the screen that share more than a pixel.
    static std::vector<std::string> OverlappingControls(const UI& ui, const std::vector<std::string>& names)
    {
        std::vector<std::string> out;
        std::vector<std::pair<std::string, const Control*>> shown;
        for (const std::string& name : names) {
            const YRObject* object = ui.GetProject().FindObject(name);
            const Control* c = object ? object->GetControl() : nullptr;
            if (c && c->Visible)
                shown.push_back({name, c});
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Control& a = *shown[i].second;
                const Control& b = *shown[j].second;
                const int w = std::min(a.Left + a.Width, b.Left + b.Width) - std::max(a.Left, b.Left);
                const int h = std::min(a.Top + a.Height, b.Top + b.Height) - std::max(a.Top, b.Top);
                if (w > 1 && h > 1)
                    out.push_back(shown[i].first + " over " + shown[j].first);
            }
        return out;
    }

    HeadlessGL gl;
    TempFolder folder;
    std::unique_ptr<GameCenter> center;
    RefPtr<RTContext> context;
    MainFrameUI* frame = nullptr;

private:
    std::optional<MediaDirectory> media_;
};
