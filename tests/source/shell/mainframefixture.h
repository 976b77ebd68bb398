/*
 * Each test starts from a stock table written as tab-separated text and read back through the
 * program's own loader, then opens the frame and works it through its live controls. The stock
 * table, the current host and the remembered page are static state that outlives one test, so
 * setup and teardown both put the table and the page back.
 */
#pragma once
// A signed-in window's frame under test: the program's layouts, a small
// stock table of one stock of each kind, and helpers that find screens and
// placeholder pages.
#include "../frame/screensfixture.h"

#include "source/frame/mainframehost.h"
#include "source/frame/placeholderpageui.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/shell/mainframeui.h"

#include <string>
#include <vector>

class MainFrameFixture : public ScreensTest {
protected:
    // Codes of the table: a listed stock, an ETF, an emerging-market stock
    // and a stock with a convertible bond.
    static constexpr const char* kListed = "2330";
    static constexpr const char* kEtf = "0050";
    static constexpr const char* kEmerging = "6488";
    static constexpr const char* kWithBond = "2317";

    void SetUp() override
    {
        ScreensTest::SetUp();
        const std::string header =
            "id\ttype\tStockNo\tName\tClass\tIndustryCode\tIndustryName\tClassifyCode\tClassification\tGroupName\t"
            "NumberOfShares\tCommonStock\tUpdateTime\tIsListed\tIsETF\tDayTradingForbidden\tStopTrading\tInAttention\t"
            "FullDelivery\tInSplit\tSplitMinutes\tInDisposal\tEPS\tPER\tYIELD\tAllowBuyFirst\tAllowSellFirst\tCBCode\t"
            "CBReceiveDate\n";
        // Builds one line whose tabs must match the header's 29 columns in order. The arguments
        // vary the stock's kind: row 4 gets IsListed 1, IsETF 0 and CBCode 23171, while row 3 gets
        // IsListed 3 and an empty CBCode.
        auto row = [](int id, const char* code, const char* name, const char* market, const char* industry,
                       const char* classification, int listed, int etf, const char* bond) {
            return std::to_string(id) + "\t2\t" + code + "\t" + name + "\t" + market + "\t24\t" + industry +
                   "\tC01\t" + classification + "\t\t1000\t10000\t2026/12/11 08:00:00\t" + std::to_string(listed) +
                   "\t" + std::to_string(etf) + "\t0\t0\t0\t0\t0\t0\t0\t1\t10\t2\t1\t1\t" + bond + "\t\n";
        };
        const std::string table = header + row(1, kListed, "晶元電", "TWSE", "半導體業", "晶圓代工", 1, 0, "") +
                                  row(2, kEtf, "元台五十", "TWSE", "ETF", "指數型", 1, 1, "") +
                                  row(3, kEmerging, "興櫃科", "OES", "電子零組件", "連接器", 3, 0, "") +
                                  row(4, kWithBond, "鴻精密", "TWSE", "其他電子", "組裝代工", 1, 0, "23171");
        StockPreset::Table().Clear();
        ASSERT_TRUE(LoadStockPresetFile(folder.Write("stock.txt", table)));
        // Shows that the rows can be looked up by StockNo, which the loader's true result alone
        // does not.
        ASSERT_NE(StockPreset::Find(kListed), nullptr);
        ViewPageframeUI::SetRememberedPage(0);
    }
    // GoogleTest runs this even when an assertion in SetUp failed, so it can't rely on a loaded
    // table.
    void TearDown() override
    {
        // The manager goes first, while the current host and the stock table are still in place.
        manager.reset();
        MainFrameHost::SetCurrent(nullptr);
        StockPreset::Table().Clear();
        ViewPageframeUI::SetRememberedPage(0);
        ScreensTest::TearDown();
    }

    // An opened frame, shown or hidden.
    MainFrameUI* OpenFrame(bool visible)
    {
        auto* frame = new MainFrameUI;
        EXPECT_TRUE(frame->Open(visible));
        frame->SetVisible(visible);
        // Checked for a hidden frame too. These checks don't stop the test, so the pointer comes
        // back even when one fails.
        EXPECT_EQ(MainFrameUI::Current(), frame);
        return frame;
    }

    // Every live screen of that class name.
    std::vector<UI*> ScreensNamed(const std::string& className) const
    {
        std::vector<UI*> found;
        // Hidden screens count as live; only closing ones are skipped. The name must match
        // exactly.
        for (UI* ui : manager->Snapshot())
            if (!ui->IsClosing() && className == ui->GetClassName())
                found.push_back(ui);
        return found;
    }

    // Null when the screen is null or of another type.
    static PlaceholderPageUI* Placeholder(UI* ui) { return dynamic_cast<PlaceholderPageUI*>(ui); }
    // Null both for an unknown name and for an object without a control; the screen itself must
    // not be null.
    static Control* Named(const UI* ui, const char* name)
    {
        const YRObject* object = ui->GetProject().FindObject(name);
        return object ? object->GetControl() : nullptr;
    }
    // Calls the handler directly, with no hit test, so a hidden or covered control responds too. A
    // failed assertion leaves only this helper, and the calling test runs on.
    static void Click(Control* control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->handlers.onClick);
        control->handlers.onClick(control);
    }
};
