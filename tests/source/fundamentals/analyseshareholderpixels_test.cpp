// The shareholder page's charts drawn on an off-screen GL context at the
// window's size: the percentage bars (the taller behind) and the price line,
// the change bars above and below the middle, the grid, and the week cursor
// with its hint on the far half of the chart; the dates under a chart stay
// clear of the scale figures beside it.
#include "holdingpixels.h"
#include "shareholderfixture.h"
#include "source/market/stringpreset.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool Near(uint32_t pixel, uint32_t rgb, int tolerance = 3) { return NearColour(pixel, rgb, tolerance); }

constexpr uint32_t kBlue = 0x51b4ef;
constexpr uint32_t kYellow = 0xf8c91c;
constexpr uint32_t kPriceRed = 0xff3030;
constexpr uint32_t kRise = 0xff3e27;
constexpr uint32_t kFall = 0x31a931;
constexpr uint32_t kOrange = 0xff8e2b;

class ShareholderPixels : public HoldingPixels<ShareholderFixture> {
protected:
    // Two weeks: large holders (levels 10-14) 60 %, small ones (levels 0-5)
    // 30 %; the second week has 1000 more large-holder shares and 600 fewer
    // small-holder shares.
    void FillTwoWeeks()
    {
        std::vector<Week> weeks = Weeks(2);
        for (int w = 0; w < 2; ++w) {
            Week& week = weeks[static_cast<size_t>(w)];
            week.close = 100.0f;
            for (int k = 0; k < 15; ++k) {
                week.percent[k] = k >= 10 ? 12.0f : k <= 5 ? 5.0f : 2.5f;
                week.shares[k] = 10000.0f + (w == 1 ? (k >= 10 ? 200.0f : k <= 5 ? -100.0f : 0.0f) : 0.0f);
            }
        }
        Fill(weeks);
        page->SetVisible(true);
        page->Update(0.02f);
        page->BuildWeekRows();
        ASSERT_EQ(page->GetWeekRows().size(), 2u);
    }
    // The pixel of column i at a fraction of the chart's height.
    uint32_t At(const Control* panel, int column, float fraction, int dx = 0)
    {
        const int x = panel->Left + static_cast<int>((column + 0.5f) * page->GetColumnWidth()) + dx;
        const int y = panel->Top + static_cast<int>(fraction * static_cast<float>(panel->Height));
        return gl.ReadPixel(x, y);
    }

};

TEST_F(ShareholderPixels, PercentageBarsTallerBehindAndThePriceLine)
{
    FillTwoWeeks();
    Control* panel = Widget("RatioPanel");
    Paint(panel);
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        // Large holders from 40 % of the height down, small ones from 70 %.
        EXPECT_TRUE(Near(At(panel, column, 0.55f), kBlue)) << std::hex << At(panel, column, 0.55f);
        EXPECT_TRUE(Near(At(panel, column, 0.85f), kYellow)) << std::hex << At(panel, column, 0.85f);
        EXPECT_FALSE(Near(At(panel, column, 0.30f), kBlue));
    }
    // The close (the middle of its axis) in price red, between the columns.
    int red = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        const int x = panel->Left + static_cast<int>(page->GetColumnWidth());
        red += Near(gl.ReadPixel(x, panel->Top + panel->Height / 2 + dy), kPriceRed, 8) ? 1 : 0;
    }
    EXPECT_GT(red, 0);
    // The grey grid at a quarter of the height, clear of any column.
    const uint32_t grid = gl.ReadPixel(panel->Left + panel->Width - 2, panel->Top + panel->Height / 4);
    EXPECT_TRUE(Near(grid, 0x4c4c4c, 2)) << std::hex << grid;
}

TEST_F(ShareholderPixels, ChangeBarsRiseAboveTheMiddleAndFallBelow)
{
    FillTwoWeeks();
    struct Case {
        const char* panel;
        uint32_t colour;
        float inside;   // a fraction of the height inside the bar
        float outside;  // and one on the other side of the middle
    };
    const std::vector<Case> cases = {
        {"DistributionPanel", kRise, 0.30f, 0.70f},
        {"InnerPanel", kFall, 0.70f, 0.30f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        Control* panel = Widget(c.panel);
        Paint(panel);
        EXPECT_TRUE(Near(At(panel, 1, c.inside), c.colour)) << std::hex << At(panel, 1, c.inside);
        EXPECT_FALSE(Near(At(panel, 1, c.outside), c.colour));
        // The first week has no change and no bar.
        EXPECT_FALSE(Near(At(panel, 0, c.inside), c.colour));
    }
}

// The change charts' scale on the left: the two figures above the middle
// red, the middle one white, the two below green, in both change charts.
TEST_F(ShareholderPixels, TheChangeScaleIsRedAboveTheMiddleAndGreenBelow)
{
    FillTwoWeeks();
    Control* label = Widget("LNumLabel");
    const uint32_t colours[5] = {kRise, kRise, 0xffffff, kFall, kFall};
    for (const char* name : {"DistributionPanel", "InnerPanel"}) {
        Control* panel = Widget(name);
        Paint(panel);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(name) + " figure " + std::to_string(i));
            const int top = panel->Top + panel->Height * i / 4 - label->Height / 2;
            // The page stands at its design size, taller than the surface:
            // the lower chart's bottom figure lies past its edge.
            if (top + label->Height > kHeight)
                continue;
            int n[3] = {};  // rise, fall, white
            for (uint32_t p : gl.ReadRect(label->Left, top, label->Width, label->Height)) {
                n[0] += Near(p, kRise) ? 1 : 0;
                n[1] += Near(p, kFall) ? 1 : 0;
                n[2] += Near(p, 0xffffff) ? 1 : 0;
            }
            EXPECT_EQ(n[0] > 0, colours[i] == kRise) << n[0];
            EXPECT_EQ(n[1] > 0, colours[i] == kFall) << n[1];
            EXPECT_EQ(n[2] > 0, colours[i] == 0xffffff) << n[2];
        }
    }
}

TEST_F(ShareholderPixels, TheCursorLineAndItsHintOnTheFarHalf)
{
    Fill(Weeks(20));
    page->SetVisible(true);
    page->Update(0.02f);
    Click(Widget("PageButton1"));
    Control* panel = Widget("HolderPanel");
    Control* ratio = Widget("RatioPanel");
    const float column = page->GetColumnWidth();
    struct Case {
        int index;
        bool hintOnTheRight;
    };
    for (const Case& c : {Case{2, true}, Case{17, false}}) {
        SCOPED_TRACE(c.index);
        if (page->IsCursorOn())
            panel->handlers.onDoubleClick(panel, 0, 0, 0);
        const int x = static_cast<int>((c.index + 0.5f) * column) - (panel->Left - ratio->Left);
        panel->handlers.onDoubleClick(panel, 0, x, 5);
        ASSERT_EQ(page->GetCursorIndex(), c.index);
        page->Update(0.02f);  // the hints
        Paint(panel);
        const int lineX = panel->Left + page->GetCursorX();
        int white = 0;
        for (uint32_t p : gl.ReadRect(lineX - 1, panel->Top + panel->Height / 3, 3, 1))
            white += Near(p, 0xffffff) ? 1 : 0;
        EXPECT_GT(white, 0);
        // The hint's orange close text in the bottom band of one half only.
        auto orange = [&](int left, int width) {
            int n = 0;
            for (uint32_t p : gl.ReadRect(left, panel->Top + panel->Height - 40, width, 40))
                n += Near(p, kOrange, 6) ? 1 : 0;
            return n;
        };
        const int half = panel->Width / 2;
        const int right = orange(panel->Left + half, half);
        const int left = orange(panel->Left, half);
        if (c.hintOnTheRight) {
            EXPECT_GT(right, 0);
            EXPECT_EQ(left, 0);
        } else {
            EXPECT_GT(left, 0);
            EXPECT_EQ(right, 0);
        }
    }
}

TEST_F(ShareholderPixels, HolderRowsAndTheirTitlesOnBothPages)
{
    page->SetVisible(true);
    auto& holders = center->ShareHolderList();
    const std::string fresh = StringPreset::GetString(1806);
    const char* changes[] = {"120", "-40", fresh.c_str()};
    for (int i = 0; i < 3; ++i) {
        auto* record = Append(holders);
        record->key = std::to_string(i);
        record->text0 = "2026/11";
        record->text1 = "Holder " + std::to_string(i);
        record->textB4 = "0";
        record->textA4 = changes[i];
    }
    Click(Widget("PageButton1"));
    ASSERT_EQ(page->GetListItems().size(), 3u);
    // The A change column: red for a rise, green for a fall, white for a
    // new holder.
    Control* list = Widget("ListPanel");
    Paint(list);
    const Control* cell = Widget("ItemLabel4");
    const uint32_t colours[] = {kRise, kFall, 0xffffff};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& item = page->GetListItems()[static_cast<size_t>(i)];
        int n[3] = {};
        for (uint32_t p : gl.ReadRect(cell->Left, cell->Top + item->Y, cell->Width, item->RowHeight))
            for (int c = 0; c < 3; ++c)
                n[c] += Near(p, colours[c]) ? 1 : 0;
        for (int c = 0; c < 3; ++c) {
            if (c == i)
                EXPECT_GT(n[c], 0) << c;
            else
                EXPECT_EQ(n[c], 0) << c;
        }
    }
    // The column titles: the headers on page 1, the items on page 2; both
    // drawn, and the two differ.
    auto* title = Widget("ListTitle");
    auto drawn = [&] {
        int n = 0;
        for (uint32_t p : gl.ReadRect(title->Left, title->Top, title->Width, title->Height))
            n += (p & 0xFFFFFF) != 0 ? 1 : 0;
        return n;
    };
    title->Update();
    Paint(title);
    const int pageOne = drawn();
    Click(Widget("PageButton2"));
    Paint(title);
    const int pageTwo = drawn();
    EXPECT_GT(pageOne, 0);
    EXPECT_GT(pageTwo, 0);
    EXPECT_NE(pageOne, pageTwo);
}

// Scrolled to its top, to rows between and to its end, the holder list
// draws each row at its place less the scroll: the change figure in its
// sign's colour inside the row's own band, the dividing line under it.
TEST_F(ShareholderPixels, AScrolledHolderListDrawsEveryRowAndItsLineWhereTheRowIs)
{
    page->SetVisible(true);
    auto& holders = center->ShareHolderList();
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        auto* record = Append(holders);
        record->key = std::to_string(i);
        record->text0 = "2026/11";
        record->text1 = "Holder " + std::to_string(i);
        record->textB4 = "0";
        record->textA4 = i % 2 == 0 ? "120" : "-40";
    }
    Click(Widget("PageButton1"));
    const auto& items = page->GetListItems();
    ASSERT_EQ(items.size(), static_cast<size_t>(count));
    auto* bar = Widget<ScrollBar>("ScrollBar0");
    Control* list = Widget("ListPanel");
    const Control* line = Widget("ListLinePanel");
    const Control* cell = Widget("ItemLabel4");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(line, nullptr);
    ASSERT_GT(bar->Max, 0);
    const int rowHeight = items[0]->RowHeight;
    ASSERT_GT(rowHeight, 2);
    // Halfway into a row, so that no row's line lands where another's stood
    // unscrolled; and the end.
    const int end = bar->Max % rowHeight == 0 ? bar->Max - rowHeight / 2 : bar->Max;
    for (const int position : {rowHeight / 2, (count / 3) * rowHeight + rowHeight / 2, end}) {
        SCOPED_TRACE("scrolled to " + std::to_string(position));
        bar->Position = position;
        Paint(list);
        int drawn = 0;
        for (int i = 0; i < count; ++i) {
            const auto& item = items[static_cast<size_t>(i)];
            const int dy = item->Y - position;
            // Within the list and the picture read back.
            if (dy < 0 || dy + item->RowHeight >= std::min(list->Height, kHeight - line->Top) - 1)
                continue;
            SCOPED_TRACE("row " + std::to_string(i));
            const int y = line->Top + item->RowHeight + dy;
            int grey = 0;
            for (int x = line->Left; x < line->Left + line->Width; x += 7)
                grey += Near(gl.ReadPixel(x, y), 0x4c4c4c) ? 1 : 0;
            EXPECT_GT(grey, line->Width / 14) << "no line at y " << y;
            int own = 0, other = 0;
            for (uint32_t p : gl.ReadRect(cell->Left, cell->Top + dy, cell->Width, item->RowHeight)) {
                own += Near(p, i % 2 == 0 ? kRise : kFall) ? 1 : 0;
                other += Near(p, i % 2 == 0 ? kFall : kRise) ? 1 : 0;
            }
            EXPECT_GT(own, 0);
            EXPECT_EQ(other, 0);
            ++drawn;
        }
        EXPECT_GE(drawn, (std::min(list->Height, kHeight - line->Top) / rowHeight) - 2);
    }
}

// The week list's two change columns (the large holders' percentage and
// its adjusted share) are drawn red for a rise, green for a fall and white
// when level; the dates and the percentages themselves carry neither colour.
TEST_F(ShareholderPixels, TheWeekListsChangesTakeTheColourOfTheirSign)
{
    // The large holders' percentage per week, oldest first: up, down, level.
    const float large[] = {12.0f, 13.0f, 12.0f, 12.0f};
    std::vector<Week> weeks = Weeks(4);
    for (int w = 0; w < 4; ++w) {
        Week& week = weeks[static_cast<size_t>(w)];
        week.insiderShares[0] = 1000 + 500 * (w % 2);
        for (int k = 0; k < 15; ++k)
            week.percent[k] = k >= 10 ? large[w] / 5.0f : k <= 5 ? 5.0f : 2.5f;
    }
    Fill(weeks);
    page->SetVisible(true);
    page->Update(0.02f);
    page->BuildWeekRows();
    ASSERT_EQ(page->GetWeekRows().size(), 4u);
    auto* list = dynamic_cast<ListBox*>(Widget("DistribListBox"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetColumnCount(), 6);
    ASSERT_EQ(list->Items.size(), 18u);
    Paint(list);
    int signs[3] = {};  // fall, level, rise among the change cells
    for (int item = 0; item < static_cast<int>(list->Items.size()); ++item) {
        const std::string& text = list->Items[static_cast<size_t>(item)];
        SCOPED_TRACE("cell " + std::to_string(item) + " \"" + text + "\"");
        const int column = item % 6;
        const bool change = column == 2 || column == 4;
        const double value = change ? std::atof(text.c_str()) : 0.0;
        if (change)
            ++signs[value > 0 ? 2 : value < 0 ? 0 : 1];
        ShapeRect rect;
        ASSERT_TRUE(list->ItemRect(item, rect));
        int rise = 0, fall = 0, white = 0;
        const int left = list->Left + rect.left, top = list->Top + rect.top + 1;
        for (uint32_t p : gl.ReadRect(left, top, rect.Width(), rect.Height() - 1)) {
            rise += Near(p, kRise) ? 1 : 0;
            fall += Near(p, kFall) ? 1 : 0;
            white += Near(p, 0xffffff) ? 1 : 0;
        }
        EXPECT_EQ(rise > 0, change && value > 0) << rise;
        EXPECT_EQ(fall > 0, change && value < 0) << fall;
        EXPECT_EQ(white > 0, !change || value == 0) << white;
    }
    // Each sign appears among the changes.
    EXPECT_GT(signs[0], 0);
    EXPECT_GT(signs[1], 0);
    EXPECT_GT(signs[2], 0);
}

// A date under the chart's first or last week would run under the scale
// figure beside the chart at its bottom edge: a new year's date on the newest
// week is left out, as one cut by the left edge is.
TEST_F(ShareholderPixels, DatesStayClearOfTheScaleFigures)
{
    // 45 weeks, the newest 2026-01-02: its date is the year, under the last
    // column.
    const int shown = AnalyseShareholderUI::kWeeksShown;
    std::vector<Week> weeks = Weeks(shown);
    for (int w = 0; w < shown; ++w)
        weeks[static_cast<size_t>(w)].key = Friday(w + 9 - shown);
    Fill(weeks);
    page->SetVisible(true);
    page->Update(0.02f);
    page->BuildWeekRows();
    ASSERT_FALSE(page->GetWeekRows().empty());
    ASSERT_EQ(page->GetWeekRows().back().AxisLabel, "2026");
    for (const char* name : {"RatioPanel", "DistributionPanel", "InnerPanel"}) {
        SCOPED_TRACE(name);
        Control* panel = Widget(name);
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        Paint(panel);
        ShapeDisplay::SetTextObserver(nullptr);
        std::vector<ShapeRect> dates;
        std::vector<ShapeRect> figures;
        for (const ShapeDisplay::DrawnText& t : texts) {
            const int middle = (t.box.left + t.box.right) / 2;
            if (t.box.top >= panel->Top + panel->Height - 1 && middle > panel->Left &&
                middle < panel->Left + panel->Width)
                dates.push_back(t.box);
            else if (middle < panel->Left || middle > panel->Left + panel->Width)
                figures.push_back(t.box);
        }
        EXPECT_GE(dates.size(), 5u);
        EXPECT_GE(figures.size(), 5u);
        for (const ShapeRect& date : dates) {
            EXPECT_GE(date.left, panel->Left);
            EXPECT_LE(date.right, panel->Left + panel->Width);
            for (const ShapeRect& figure : figures) {
                const bool apart = date.right <= figure.left || figure.right <= date.left ||
                                   date.bottom <= figure.top || figure.bottom <= date.top;
                EXPECT_TRUE(apart) << "date at " << date.left << "," << date.top << " figure at " << figure.left
                                   << "," << figure.top;
            }
        }
    }
}

} // namespace
