// The watch list's rows in the signed-in window at the window sizes that
// matter, on the program's layouts: a busy day's volumes read in full and
// stay clear of the chip cells beside them.
#include "support/windowtexts.h"

#include "source/lists/customstockframeui.h"
#include "source/lists/viewstockui.h"

namespace {

class WatchListFitTest : public WindowTextsTest {
protected:
    ViewStockUI* ShowWatchList()
    {
        auto* page = ShowMenuPage<CustomStockFrameUI>(0, "CustomStockFrameUI");
        if (!page || !page->GetPageFrame())
            return nullptr;
        return dynamic_cast<ViewStockUI*>(page->GetPageFrame()->GetListView());
    }
};

TEST_F(WatchListFitTest, ABusyDaysVolumesStayClearOfTheChipCells)
{
    struct Case {
        int dayLots;
        int tradeLots;
        const char* trade;
    } cases[] = {
        {5, 1, "(1)"},
        {8765, 10, "(10)"},
        {98765, 999, "(999)"},
        {1234567, 12345, "(12345)"},
    };
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        ViewStockUI* list = ShowWatchList();
        ASSERT_NE(list, nullptr);
        list->SetSymbols({"2330"}, true);
        Frames(2);
        StockInfo* row = list->FindRow("2330");
        ASSERT_NE(row, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.trade);
            row->volumeDivisor = 1000;
            row->totalVolume = c.dayLots * 1000;
            row->tradeVolume = c.tradeLots * 1000;
            context->RequestFrame();
            const Point at = list->GetPosition();
            const Point extent = list->GetClientSize();
            std::vector<ShapeDisplay::DrawnText> texts;
            bool tradeShown = false;
            for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
                const int y = (t.box.top + t.box.bottom) / 2;
                if (t.box.left < at.x || t.box.left >= at.x + extent.x || y < at.y || y >= at.y + extent.y)
                    continue;
                texts.push_back(t);
                tradeShown = tradeShown || t.text == c.trade;
            }
            EXPECT_TRUE(tradeShown) << c.trade << " is not drawn";
            if (size.width == 1280 && c.tradeLots == 10)
                Picture("watchlistfit-1280");
            for (const std::string& fault : TextFaults(texts, [](const std::string&) { return true; }))
                ADD_FAILURE() << fault;
        }
        CloseWindow();
    }
}

// The main frame's bar over every page: its buttons' captions read whole at
// each window size, none cut by its button or over a neighbour's.
TEST_F(WatchListFitTest, TheTopBarsCaptionsReadWholeAtEverySize)
{
    const std::vector<std::string> captions = {"自選股", "大盤", "產業", "選股", "券商", "庫存", "籌碼池",
                                               "新聞",   "筆記", "設定", "法人", "瀏覽", "搜尋", "視窗", "登出"};
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        ASSERT_NE(ShowWatchList(), nullptr);
        context->RequestFrame();
        std::vector<ShapeDisplay::DrawnText> bar;
        for (const ShapeDisplay::DrawnText& t : DrawnTexts())
            if (t.box.top < size.height / 10 &&
                std::find(captions.begin(), captions.end(), t.text) != captions.end())
                bar.push_back(t);
        for (const std::string& caption : captions)
            EXPECT_TRUE(std::any_of(bar.begin(), bar.end(), [&](const auto& t) { return t.text == caption; }))
                << caption << " is not drawn";
        for (const std::string& fault : TextFaults(bar, [](const std::string&) { return true; }))
            ADD_FAILURE() << fault;
        CloseWindow();
    }
}

} // namespace
