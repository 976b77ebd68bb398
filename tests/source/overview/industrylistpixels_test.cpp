// The sector ranking lists drawn on an off-screen GL context: each row's bar
// in the name column is as long as the row's share of the list's scale, red
// for a rise and green for a fall, in the top list and the bottom list alike.
#include "tabpixels.h"

#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/palette.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/overview/industrylistui.h"
#include "source/overview/industrypageframeui.h"

#include <algorithm>
#include <cstdlib>

namespace {

class IndustryListPixels : public TabPixels {
protected:
    void SetUp() override
    {
        TabPixels::SetUp();
        if (HasFatalFailure())
            return;
        page = new IndustryListUI;
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(kWidth, kHeight);
        page->SetVisible(true);
        if (!StartGL())
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
    }
    void Paint(ListBox* list)
    {
        PaintFrame([list] { PaintWithHandlers(list); });
    }
    // Red and green pixels along the row's bar line (a quarter down its cell
    // plus two pixels, under the text's middle line).
    void BarRun(ListBox* list, int item, int& red, int& green, int& width)
    {
        ShapeRect rect;
        ASSERT_TRUE(list->ItemRect(item, rect));
        width = rect.Width();
        red = green = 0;
        const int y = list->Top + rect.top + rect.Height() / 4 + 2;
        for (uint32_t p : gl.ReadRect(list->Left + rect.left, y, rect.Width(), 1)) {
            const int r = p & 0xFF, g = (p >> 8) & 0xFF;
            red += r > 200 && g < 100 ? 1 : 0;
            green += g > 120 && r < 100 ? 1 : 0;
        }
    }

    IndustryListUI* page = nullptr;
};

TEST_F(IndustryListPixels, BarsFollowTheListScaleInBothLists)
{
    for (const auto& [name, value] : {std::pair<const char*, float>{"A", 8}, {"B", 4}, {"C", -2}}) {
        auto* record = new GameCenter::Industry;
        record->name = name;
        record->stat60 = value;
        center->SectorLongRankingList(0)->Append(record);
    }
    page->Rebuild();
    const struct {
        IndustryListUI::List list;
        // Per row: the bar's share of the cell and whether it is red.
        std::vector<std::pair<float, bool>> rows;
    } cases[] = {
        {IndustryListUI::kSpreadTop, {{1.0f, true}, {0.5f, true}, {0.25f, false}}},
        {IndustryListUI::kSpreadBottom, {{0.25f, false}, {0.5f, true}, {1.0f, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ListBox* list = page->GetList(c.list);
        Paint(list);
        for (size_t row = 0; row < c.rows.size(); ++row) {
            int red = 0, green = 0, width = 0;
            BarRun(list, static_cast<int>(row) * 3 + 1, red, green, width);
            const int expected = static_cast<int>(static_cast<float>(width) * c.rows[row].first);
            const int got = c.rows[row].second ? red : green;
            EXPECT_NEAR(got, expected, 2 + expected / 10) << row;
            EXPECT_EQ(c.rows[row].second ? green : red, 0) << row;
        }
    }
}

// A change too small for the whole-number text ("+0%") still draws its bar
// in its own colour: a rise red and a fall green, in the top and the bottom
// list; only a change of exactly nought draws no bar. (A white bar would
// hide the white text drawn over it.)
TEST_F(IndustryListPixels, BarsTakeTheColourOfTheValueNotOfItsRoundedText)
{
    for (const auto& [name, change] : {std::pair<const char*, float>{"A", 2.0f},
                                       {"B", 0.4f},
                                       {"C", 0.0f},
                                       {"D", -0.3f},
                                       {"E", -1.5f}}) {
        auto* record = new GameCenter::Industry;
        record->name = name;
        record->stat60 = 1;
        record->stat160 = change;
        center->SectorLongRankingList(0)->Append(record);
    }
    page->Rebuild();
    // Per row, in the list's order: the bar's share of the cell and its
    // colour (1 red, -1 green, 0 no bar).
    const struct {
        IndustryListUI::List list;
        std::vector<std::pair<float, int>> rows;
    } cases[] = {
        {IndustryListUI::kDifTop, {{1.0f, 1}, {0.2f, 1}, {0.0f, 0}, {0.15f, -1}, {0.75f, -1}}},
        {IndustryListUI::kDifBottom, {{0.75f, -1}, {0.15f, -1}, {0.0f, 0}, {0.2f, 1}, {1.0f, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ListBox* list = page->GetList(c.list);
        ASSERT_EQ(list->Items.size(), c.rows.size() * 3);
        Paint(list);
        for (size_t row = 0; row < c.rows.size(); ++row) {
            SCOPED_TRACE(list->Items[row * 3 + 1]);
            int red = 0, green = 0, width = 0;
            BarRun(list, static_cast<int>(row) * 3 + 1, red, green, width);
            const int expected = static_cast<int>(static_cast<float>(width) * c.rows[row].first);
            const int colour = c.rows[row].second;
            EXPECT_NEAR(colour > 0 ? red : colour < 0 ? green : red + green, expected, 2 + expected / 10);
            EXPECT_EQ(colour > 0 ? green : colour < 0 ? red : 0, 0);
        }
    }
}

// Each list's column headers read against their header row: the row is
// painted in a colour far from the header font's, in all six lists.
TEST_F(IndustryListPixels, HeadersStandApartFromTheirRow)
{
    auto* record = new GameCenter::Industry;
    record->name = "A";
    record->stat60 = 8;
    center->SectorLongRankingList(0)->Append(record);
    page->Rebuild();
    for (int l = 0; l < IndustryListUI::kLists; ++l) {
        SCOPED_TRACE(l);
        ListBox* list = page->GetList(static_cast<IndustryListUI::List>(l));
        ASSERT_NE(list, nullptr);
        Paint(list);
        const int header = list->GetHeaderShown();
        ASSERT_GT(header, 0);
        const uint32_t text = list->HeaderFont.textColor.ToRGBA32();
        // Left of the first header's text (it starts at the text padding).
        const uint32_t row = gl.ReadPixel(list->Left + 2, list->Top + header / 2);
        int apart = 0;
        for (int shift = 0; shift < 24; shift += 8)
            apart = std::max(apart, std::abs(static_cast<int>((text >> shift) & 0xFF) -
                                             static_cast<int>((row >> shift) & 0xFF)));
        EXPECT_GE(apart, 96) << std::hex << "header text " << text << " on " << row;
        // And the headers are drawn: their text colour shows in the row.
        int drawn = 0;
        for (uint32_t p : gl.ReadRect(list->Left, list->Top + header / 2, list->Width, 1))
            drawn += (p & 0xFFFFFFu) == (text & 0xFFFFFFu) ? 1 : 0;
        EXPECT_GT(drawn, 0);
    }
}

// At each window size, every row's figure and name stay inside the bar's
// column and the third figure inside its own, which lies beside it inside
// the list: each column's texts are painted alone and no white text pixel
// falls outside its cell.
TEST_F(IndustryListPixels, RowTextsStayInsideTheirCellsAtEachWindowSize)
{
    const struct {
        const char* name;
        float flow, ratio, third, change;
    } sectors[] = {{"電子零組件業", 6024.93e4f, 12.34f, -1502.68e4f, 9.87f},
                   {"化學生技醫療", -123.45e8f, -12.34f, 9225.00e4f, -9.87f},
                   {"數位雲端", 1.2345e8f, 1.5f, 123.45e8f, 0.5f}};
    for (const auto& sector : sectors) {
        auto* record = new GameCenter::Industry;
        record->name = sector.name;
        record->stat60 = sector.flow;
        record->stat68 = sector.ratio;
        record->stat152 = sector.third;
        record->stat160 = sector.change;
        center->SectorLongRankingList(0)->Append(record);
    }
    for (const auto& [width, height] : {std::pair{1280, 800}, {1536, 864}, {1920, 1080}}) {
        SCOPED_TRACE(width);
        page->ResizeTo(width, height);
        page->Relayout();
        page->Rebuild();
        for (int l = 0; l < IndustryListUI::kLists; ++l) {
            SCOPED_TRACE(l);
            ListBox* list = page->GetList(static_cast<IndustryListUI::List>(l));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->Items.size(), 9u);
            EXPECT_LE(list->Left + list->Width, width);
            for (int column : {1, 2}) {
                SCOPED_TRACE(column);
                PaintFrame([&] {
                    for (int row = 0; row < 3; ++row) {
                        ShapeRect rect;
                        if (list->ItemRect(row * 3 + column, rect))
                            page->PaintCell(list, row * 3 + column, rect);
                    }
                });
                for (int row = 0; row < 3; ++row) {
                    ShapeRect rect;
                    ASSERT_TRUE(list->ItemRect(row * 3 + column, rect)) << row;
                    ASSERT_GT(rect.Width(), 0) << row;
                    // The whole row across the window, a line through the text.
                    const int y = list->Top + rect.top + rect.Height() / 2;
                    const std::vector<uint32_t> line = gl.ReadRect(0, y, 1920, 1);
                    int inside = 0, outside = 0;
                    for (int x = 0; x < static_cast<int>(line.size()); ++x) {
                        if ((line[static_cast<size_t>(x)] & 0xFFFFFFu) != 0xFFFFFFu)
                            continue;
                        const bool in = x >= list->Left + rect.left && x < list->Left + rect.right;
                        (in ? inside : outside) += 1;
                    }
                    EXPECT_GT(inside, 0) << row;
                    EXPECT_EQ(outside, 0) << row;
                }
            }
        }
    }
}

} // namespace

namespace {

// The industry page's heat map: each cell filled in its sector's change
// level colour and outlined in black.
class HeatMapPixels : public TabPixels {
protected:
    void SetUp() override
    {
        TabPixels::SetUp();
        if (HasFatalFailure())
            return;
        page = new IndustryPageframeUI;
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(kWidth, kHeight);
        if (!StartGL())
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
    }

    IndustryPageframeUI* page = nullptr;
};

TEST_F(HeatMapPixels, CellsTakeTheirChangeLevelColourInsideABlackOutline)
{
    const float changes[] = {8.0f, -3.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        auto* record = new GameCenter::Industry;
        record->name = "S" + std::to_string(i);
        record->stat60 = static_cast<float>(3 - i) * 1.0e5f;
        record->stat160 = changes[i];
        center->SectorLongRankingList(1)->Append(record);
    }
    page->RebuildRows();
    const YRObject* object = page->GetProject().FindObject("IndustryRatePanel");
    ASSERT_NE(object, nullptr);
    Control* map = object->GetControl();
    PaintFrame([map] { map->handlers.onPaint(map); });
    ASSERT_EQ(page->GetCells().size(), 3u);
    for (const TreemapRect& cell : page->GetCells()) {
        SCOPED_TRACE(cell.id);
        const float change = page->GetRows()[static_cast<size_t>(cell.id)]->changePercent;
        const uint32_t expected = ChangeLevelColor(change).ToRGBA32() | 0xFF000000u;
        const int x0 = map->Left + static_cast<int>(cell.x0), y0 = map->Top + static_cast<int>(cell.y0);
        EXPECT_EQ(gl.ReadPixel(x0 + 4, y0 + 4) | 0xFF000000u, expected);
    }
    // Between the first cell and its neighbour runs a black outline.
    const TreemapRect& first = page->GetCells()[0];
    const bool vertical = first.x1 < map->Width - 1;
    const int x = map->Left + static_cast<int>(vertical ? first.x1 : (first.x0 + first.x1) / 2);
    const int y = map->Top + static_cast<int>(vertical ? (first.y0 + first.y1) / 2 : first.y1);
    int black = 0;
    for (int d = -1; d <= 1; ++d) {
        const uint32_t p = vertical ? gl.ReadPixel(x + d, y) : gl.ReadPixel(x, y + d);
        black += (p & 0x00FFFFFFu) == 0 ? 1 : 0;
    }
    EXPECT_GE(black, 1);
}

// The page's sector rows: each row's bar in the colour of its money flow
// (red in, green out), its change text in the colour of its price change
// (red up, green down, white unchanged), the two chosen apart.
TEST_F(HeatMapPixels, RowBarsTakeTheFlowsColourAndChangeTextsThePricesColour)
{
    struct Sector {
        const char* name;
        float flow;
        float change;
    };
    const Sector sectors[] = {{"UpUp", 3.0e5f, 2.5f}, {"InDown", 2.0e5f, -1.5f}, {"OutDown", -1.0e5f, -3.0f},
                              {"OutFlat", -2.0e5f, 0.0f}, {"OutUp", -0.5e5f, 1.0f}};
    for (const Sector& sector : sectors) {
        auto* record = new GameCenter::Industry;
        record->name = sector.name;
        record->stat60 = sector.flow;
        record->stat160 = sector.change;
        center->SectorLongRankingList(1)->Append(record);
    }
    page->RebuildRows();
    const YRObject* listObject = page->GetProject().FindObject("IndustryListPanel");
    const YRObject* diffObject = page->GetProject().FindObject("DiffLabel");
    const YRObject* rateObject = page->GetProject().FindObject("RateLabel");
    ASSERT_TRUE(listObject && diffObject && rateObject);
    Control* list = listObject->GetControl();
    const Control* diff = diffObject->GetControl();
    const Control* rate = rateObject->GetControl();
    PaintFrame([list] { list->handlers.onPaint(list); });
    const uint32_t red = kRise.ToRGBA32() | 0xFF000000u, green = kFall.ToRGBA32() | 0xFF000000u;
    const uint32_t white = 0xFFFFFFFFu;
    // How many pixels of each colour a rectangle holds.
    auto count = [this](int x0, int y0, int w, int h, uint32_t colour) {
        int n = 0;
        for (uint32_t p : gl.ReadRect(x0, y0, w, h))
            n += (p | 0xFF000000u) == colour ? 1 : 0;
        return n;
    };
    int checked = 0;
    for (const Sector& sector : sectors) {
        SCOPED_TRACE(sector.name);
        const auto* row = [&]() -> const IndustryPageframeUI::SectorRow* {
            for (const auto& r : page->GetRows())
                if (r->name == sector.name)
                    return r.get();
            return nullptr;
        }();
        ASSERT_NE(row, nullptr);
        if (row->height <= 0 || row->y + row->height > list->Height)
            continue;
        ++checked;
        // The change text, inside its stamp's cell.
        const int dx = diff->Left + row->x + 1, dy = diff->Top + row->y;
        const uint32_t text = sector.change > 0 ? red : sector.change < 0 ? green : white;
        EXPECT_GT(count(dx, dy, diff->Width - 2, diff->Height, text), 0);
        for (uint32_t other : {red, green, white})
            if (other != text)
                EXPECT_EQ(count(dx, dy, diff->Width - 2, diff->Height, other), 0) << std::hex << other;
        // The bar, at the middle of the row from the rate column's left
        // (the row's texts lie over part of it).
        const int bx = rate->Left + row->x + 1, by = list->Top + row->y + row->height / 2;
        const int bar = static_cast<int>(row->barLength) - 2;
        ASSERT_GT(bar, 0);
        EXPECT_GT(count(bx, by, bar, 1, sector.flow > 0 ? red : green), bar / 6);
        EXPECT_EQ(count(bx, by, bar, 1, sector.flow > 0 ? green : red), 0);
    }
    EXPECT_EQ(checked, 5);
}

// Scrolled by part of a row, by whole rows and down to its end, the list
// draws each sector row's bar where that row stands: in its flow's colour
// and no longer than its own amount makes it.
TEST_F(HeatMapPixels, AScrolledListDrawsEachRowsBarWhereTheRowStands)
{
    // Five steps of amount in each direction, so that neighbouring rows'
    // bars differ; no change, so the row texts are white.
    for (int i = 0; i < 60; ++i) {
        auto* record = new GameCenter::Industry;
        record->name = "S" + std::to_string(i);
        record->stat60 = (i % 2 ? -1.0f : 1.0f) * 1.0e5f * static_cast<float>(1 + (i / 2) % 5);
        record->stat160 = 0.0f;
        center->SectorLongRankingList(1)->Append(record);
    }
    page->RebuildRows();
    Control* list = page->GetProject().FindObject("IndustryListPanel")->GetControl();
    const Control* rate = page->GetProject().FindObject("RateLabel")->GetControl();
    auto* bar = dynamic_cast<ScrollBar*>(page->GetProject().FindObject("ScrollBar3")->GetControl());
    ASSERT_NE(bar, nullptr);
    int rowHeight = 0;
    for (const auto& row : page->GetRows())
        rowHeight = std::max(rowHeight, row->height);
    ASSERT_GT(rowHeight, 0);
    ASSERT_GT(bar->Max, 6 * rowHeight) << "the list must scroll for this test";
    const uint32_t red = kRise.ToRGBA32() | 0xFF000000u, green = kFall.ToRGBA32() | 0xFF000000u;
    auto count = [this](int x0, int y0, int w, int h, uint32_t colour) {
        int n = 0;
        for (uint32_t p : gl.ReadRect(x0, y0, w, h))
            n += (p | 0xFF000000u) == colour ? 1 : 0;
        return n;
    };
    const int fullBar = list->Width / 4;
    for (const int position : {rowHeight / 3, 3 * rowHeight, 5 * rowHeight + rowHeight / 2, bar->Max}) {
        SCOPED_TRACE("scrolled " + std::to_string(position));
        bar->Position = position;
        PaintFrame([list] { list->handlers.onPaint(list); });
        int checked = 0;
        for (const auto& row : page->GetRows()) {
            const int top = row->y - position;
            if (row->height <= 0 || top < 0 || top + row->height > list->Height)
                continue;
            SCOPED_TRACE(row->name);
            const int bx = rate->Left + row->x + 1, by = list->Top + top + row->height / 2;
            const int length = static_cast<int>(row->barLength) - 2;
            ASSERT_GT(length, 0);
            const uint32_t own = row->amount > 0 ? red : green;
            // The row's texts lie over part of its bar.
            EXPECT_GT(count(bx, by, length, 1, own), length / 6);
            EXPECT_LE(count(bx, by, fullBar + 2, 1, own), length + 3);
            EXPECT_EQ(count(bx, by, fullBar + 2, 1, own == red ? green : red), 0);
            ++checked;
        }
        EXPECT_GE(checked, 8);
    }
}

} // namespace
