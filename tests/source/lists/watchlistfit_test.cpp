// The watch list's rows in the signed-in window at the window sizes that
// matter, on the program's layouts: a busy day's volumes read in full and
// stay clear of the chip cells beside them, and the pool and warning letters
// keep to their label in every display mode.
#include "support/windowtexts.h"

#include "Vexo/widgets/label.h"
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

// One to three pool and warning letters keep to their line in every display
// mode, at the label's size where the cells fit before the next column: none
// runs into the next letter or the watch digit after them, also where that
// digit leaves the letters less room than one cell.
TEST_F(WatchListFitTest, TheSignLettersKeepToTheirLabel)
{
    struct Case {
        const char* letters;
        bool narrow;  // the watch digit half a label-height after the label's left edge
    } cases[] = {
        {"a", false}, {"bd", false}, {"bc1", false}, {"b7", true}, {"ad5", true},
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
        auto* row = static_cast<ViewStockUI::MyStockInfo*>(list->FindRow("2330"));
        ASSERT_NE(row, nullptr);
        for (int mode = 0; mode < ViewStockUI::kModes; ++mode) {
            SCOPED_TRACE("mode " + std::to_string(mode));
            const std::string button = "ModeButton" + std::to_string(mode);
            list->SelectMode(list->GetWidget(button.c_str()));
            ASSERT_EQ(ViewStockUI::CurrentMode, mode);
            Frames(2);
            auto* sign = dynamic_cast<Label*>(list->GetTemplate(mode + 1, ViewStockUI::kSignLabel));
            Control* code = list->GetTemplate(mode + 1, ViewStockUI::kStockNoLabel);
            Control* watch = list->GetTemplate(mode + 1, ViewStockUI::kWatchLabel);
            ASSERT_NE(sign, nullptr);
            ASSERT_NE(code, nullptr);
            ASSERT_NE(watch, nullptr);
            const int watchLeft = watch->Left;
            for (const Case& c : cases) {
                SCOPED_TRACE(c.letters);
                watch->Left = c.narrow ? sign->Left + sign->Height / 2 : watchLeft;
                const int room = watch->Left - sign->Left;
                row->signLetters = c.letters;
                row->watchText = "4";
                row->batteryText = "6";
                context->RequestFrame();
                const std::vector<ShapeDisplay::DrawnText> drawn = DrawnTexts();
                watch->Left = watchLeft;
                // The code is drawn from its label's left edge, centred on its
                // height: where the row's templates were stamped.
                const Point at = list->GetPosition();
                const Point extent = list->GetClientSize();
                auto inList = [&](const ShapeDisplay::DrawnText& t) {
                    const int y = (t.box.top + t.box.bottom) / 2;
                    return t.box.left >= at.x && t.box.left < at.x + extent.x && y >= at.y && y < at.y + extent.y;
                };
                const auto codeText = std::find_if(drawn.begin(), drawn.end(), [&](const ShapeDisplay::DrawnText& t) {
                    return t.text == "2330" && inList(t);
                });
                ASSERT_NE(codeText, drawn.end());
                const int dx = codeText->box.left - code->Left;
                const int dy = (codeText->box.top + codeText->box.bottom) / 2 - (code->Top + code->Height / 2);
                const int left = sign->Left + dx;
                const int top = sign->Top + dy;
                // The texts of the row's line; the letters among them, one by
                // one or together, where one label-height cell after another
                // would put them.
                std::vector<ShapeDisplay::DrawnText> line;
                std::string letters;
                const int count = static_cast<int>(std::string(c.letters).size());
                for (const ShapeDisplay::DrawnText& t : drawn) {
                    const int y = (t.box.top + t.box.bottom) / 2;
                    if (!inList(t) || y < top || y >= top + sign->Height)
                        continue;
                    line.push_back(t);
                    const int x = (t.box.left + t.box.right) / 2;
                    if (t.text.empty() || t.text.find_first_not_of(c.letters) != std::string::npos || x < left ||
                        x >= left + count * sign->Height)
                        continue;
                    letters += t.text;
                    EXPECT_GE(t.box.left, left - 1) << t.text;
                    EXPECT_LE(t.box.right, left + room + 1) << t.text << " runs into the watch digit's column";
                    if (count * sign->Height <= room)
                        EXPECT_EQ(t.size, sign->Font.size) << t.text << " made smaller with room for its cells";
                    else if (!c.narrow)
                        EXPECT_GT(t.size * 2, sign->Font.size) << t.text << " too small to read";
                }
                EXPECT_EQ(letters, c.letters);
                for (const std::string& fault : TextFaults(line, [](const std::string&) { return true; }))
                    ADD_FAILURE() << fault;
                if (mode == 3 && !c.narrow && count == 3)
                    Picture("signletters-" + WindowTextsName(size));
            }
        }
        list->SelectMode(nullptr);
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
