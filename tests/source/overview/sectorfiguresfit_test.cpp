// The sectors' money figures in the signed-in window at the window sizes that
// matter: on the TAIEX overview's sector board and on the sector list page,
// the longest sector name beside the widest money figure (rise and fall, in
// 萬 and in 億) reads in full, clear of the other texts of its row and of the
// next column.
#include "market1window.h"

#include "Vexo/widgets/listbox.h"
#include "source/market/gamecentermarket.h"
#include "source/overview/industrylistui.h"

#include <set>
#include <string>
#include <vector>

namespace {

struct WideSector {
    const char* name;
    float flow;
    const char* text;  // the flow as the program writes it
};

// The widest figures the money format makes, beside the longest names.
const WideSector kWideSectors[] = {
    {"電子零組件", 99999900.0f, "+9999.99萬"},     {"電子零組件", 70409600.0f, "+7040.96萬"},
    {"生技醫療業", 999999000000.0f, "+9999.99億"}, {"貿易百貨業", 704096000000.0f, "+7040.96億"},
    {"文化創意業", -70409600.0f, "-7040.96萬"},    {"電子零組件", -99999900.0f, "-9999.99萬"},
    {"資訊服務業", -704096000000.0f, "-7040.96億"}, {"電子零組件", -999999000000.0f, "-9999.99億"},
};

class SectorFiguresFitTest : public Market1WindowTest {
protected:
    // The texts of one frame drawn within the area, and the faults a person
    // would see among them: a text cut or over another, or one beyond the
    // column (left or right half of the area) its row began in.
    std::vector<std::string> Faults(const ShapeRect& area, const std::set<std::string>& mine, int columns,
                                    std::set<std::string>& seen)
    {
        std::vector<ShapeDisplay::DrawnText> texts;
        std::vector<std::string> faults;
        context->RequestFrame();
        for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
            if (!mine.count(t.text) || t.box.bottom <= area.top || t.box.top >= area.bottom ||
                t.box.right <= area.left || t.box.left >= area.right)
                continue;
            texts.push_back(t);
            seen.insert(t.text);
            const int width = (area.right - area.left) / columns;
            const int column = (t.box.left - area.left) / width;
            const int left = area.left + column * width;
            if (t.box.left < left || t.box.right > left + width + 1)
                faults.push_back("beyond its column: " + t.text + " " + std::to_string(t.box.left) + ".." +
                                 std::to_string(t.box.right) + " column " + std::to_string(left) + ".." +
                                 std::to_string(left + width));
        }
        for (const std::string& fault :
             TextFaults(texts, [&mine](const std::string& s) { return mine.count(s) > 0; }))
            faults.push_back(fault);
        return faults;
    }
};

TEST_F(SectorFiguresFitTest, OverviewSectorBoardRowsReadInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        Market1UI* page = ShowMarket1();
        ASSERT_NE(page, nullptr);
        std::set<std::string> mine;
        auto& rows = page->GetSectorRows();
        rows.clear();
        for (const WideSector& s : kWideSectors) {
            Market1UI::SectorRow row;
            row.name = s.name;
            row.flow = s.flow;
            rows.push_back(row);
            mine.insert(s.name);
            mine.insert(s.text);
        }
        auto* flowKey = page->Widget<Control>("NetFlowButton");
        ASSERT_NE(flowKey, nullptr);
        page->OnSectorKeyButton(flowKey);
        Control* panel = page->Widget<Control>("IndustryInfoPanel");
        ASSERT_NE(panel, nullptr);
        const ShapeRect area(panel->Left, panel->Top, panel->Left + panel->Width, panel->Top + panel->Height);
        std::set<std::string> seen;
        for (const std::string& fault : Faults(area, mine, 2, seen))
            ADD_FAILURE() << fault;
        for (const std::string& text : mine)
            EXPECT_TRUE(seen.count(text)) << "not drawn: " << text;
        CloseWindow();
    }
}

TEST_F(SectorFiguresFitTest, SectorListRowsReadInFullAtEachSize)
{
    for (WindowTextsSize size : kWindowTextsSizes) {
        SCOPED_TRACE(WindowTextsName(size));
        OpenWindow(size);
        if (HasFatalFailure())
            return;
        ASSERT_NE(ShowMarket1(), nullptr);
        frame->ShowPageByName("IndustryListUI", true);
        Frames(2);
        MainFrameUI::PageEntry* entry = frame->FindPage("IndustryListUI");
        auto* page = entry ? dynamic_cast<IndustryListUI*>(entry->page) : nullptr;
        ASSERT_NE(page, nullptr);
        GCArray<GameCenter::Industry>* longList = center->SectorLongRankingList(IndustryListUI::kKind);
        GCArray<GameCenter::Industry>* shortList = center->SectorShortRankingList(IndustryListUI::kKind);
        ASSERT_TRUE(longList && shortList);
        longList->Clear();
        shortList->Clear();
        for (const WideSector& s : kWideSectors) {
            auto* record = new GameCenter::Industry;
            record->key = record->name = s.name;
            // Every list's figure and the third column as wide as they come.
            record->stat60 = record->stat152 = s.flow;
            record->stat68 = record->stat160 = s.flow > 0 ? 9999.99f : -9999.99f;
            longList->Append(record);
        }
        page->Rebuild();
        // Each pair of lists side by side, the top list on the left.
        for (int pair = 0; pair < 3; ++pair) {
            SCOPED_TRACE(pair);
            const char* const names[3][2] = {
                {"SpreadListBox0", "SpreadListBox1"}, {"RatioListBox0", "RatioListBox1"}, {"DifListBox0", "DifListBox1"}};
            for (const char* name : names[pair]) {
                SCOPED_TRACE(name);
                auto* list = dynamic_cast<ListBox*>(page->GetWidget(name));
                ASSERT_NE(list, nullptr);
                ASSERT_EQ(list->Items.size(), std::size(kWideSectors) * IndustryListUI::kColumns);
                const ShapeRect area(list->Left, list->Top, list->Left + list->Width, list->Top + list->Height);
                std::set<std::string> listTexts;
                for (size_t i = 1; i < list->Items.size(); i += IndustryListUI::kColumns)
                    listTexts.insert(list->Items[i]);
                for (size_t i = 2; i < list->Items.size(); i += IndustryListUI::kColumns)
                    listTexts.insert(list->Items[i]);
                std::set<std::string> seen;
                for (const std::string& fault : Faults(area, listTexts, 1, seen))
                    ADD_FAILURE() << fault;
                // The first row (the widest figure) at least; the list may
                // leave its last rows to the scroll bar.
                for (size_t i : {1, 2})
                    EXPECT_TRUE(seen.count(list->Items[i])) << "not drawn: " << list->Items[i];
            }
        }
        CloseWindow();
    }
}

}  // namespace
