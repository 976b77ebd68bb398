/*
 * Checks the list box's layout, hit testing, scrolling, selection and painting against a display
 * that records its drawing calls, and ends by creating the list-like widgets from their layout
 * types. A test sets public fields and bar positions directly, then calls Update, which turns them
 * into row heights, column widths and scroll offsets. OnScroll needs no such call and moves the
 * list at once. Painting is observed in two ways: through handlers that draw the cells in the
 * list's place and note what they were given, or through the calls the display kept. Points and
 * cell rectangles are relative to the list, while the display's clip is absolute.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/display/changemark.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/ui/yrtypename.h"
#include "Vexo/widgets/animation.h"
#include "Vexo/widgets/bitlabel.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxhscrollbar.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/marquee.h"
#include "Vexo/widgets/memo.h"
#include "Vexo/widgets/picture.h"
#include "Vexo/widgets/popupmenu.h"
#include "propertynames.h"
#include "widgetfixture.h"

namespace {

using Strings = std::vector<std::string>;

// The text carries the item's own index, so a drawn "item4" tells which item it came from. An n of
// 0 gives an empty list.
Strings Numbered(int n)
{
    Strings items;
    for (int i = 0; i < n; ++i)
        items.push_back("item" + std::to_string(i));
    return items;
}

// Lists on the recording display with 8 x 16 text cells ("W" is 8 x 16).
class ListBoxTest : public WidgetTest {
protected:
    // A list at (left, top) with fixed 10-pixel rows and columns of width.
    RefPtr<ListBox> MakeList(int left, int top, int width, int height, Strings headers, int items, int columnWidth)
    {
        // With AutoItemHeight left on, Update would replace the 10 by a height taken from the
        // font, and the pixel numbers in the tests would no longer hold.
        auto list = MakeWidget<ListBox>(left, top, width, height);
        list->AutoItemHeight = false;
        list->ItemHeight = 10;
        list->ItemWidth = columnWidth;
        list->Headers = std::move(headers);
        // The columns are made after the width and the headers are in place. An empty header list
        // still gives one column, so tests that pass {} have one item per row.
        list->ResetColumns();
        list->SetItems(Numbered(items));
        list->Update();
        return list;
    }

    // Records the item indexes onDrawItem was asked to draw.
    void RecordDrawnItems(ListBox& list)
    {
        list.handlers.listener = this;
        list.handlers.onDrawItem = [this](Control*, int item, const ShapeRect&) {
            drawn.push_back(item);
            return true;
        };
    }

    // Grows with each paint and is not emptied by Paint, so a test that paints twice clears it in
    // between.
    std::vector<int> drawn;
};

TEST_F(ListBoxTest, ItemsFillTheGridRowByRow)
{
    // Seven items in three columns need three rows, the last holding item 6 alone.
    auto list = MakeList(0, 0, 300, 100, {"A", "B", "C"}, 7, 50);
    EXPECT_EQ(list->GetColumnCount(), 3);
    EXPECT_EQ(list->GetRowCount(), 3);

    // Item 6 opens the third row.
    ShapeRect rect;
    ASSERT_TRUE(list->ItemRect(6, rect));
    EXPECT_EQ(rect, ShapeRect(0, 20, 50, 30));
    ASSERT_TRUE(list->ItemRect(4, rect));
    EXPECT_EQ(rect, ShapeRect(50, 10, 100, 20));
    EXPECT_FALSE(list->ItemRect(7, rect));
    EXPECT_FALSE(list->ItemRect(-1, rect));

    // Item index = row x columns + column; the third cell of the short last
    // row answers 8, which is not an item.
    struct Case {
        int x, y, item;
    };
    // The grid is 150 x 30 pixels. Its top line y = 0 and its far edges x = 150 and y = 30 belong
    // to no cell. For (55, 15) the row is 15 / 10 = 1 and the column 55 / 50 = 1, so the item is 1
    // x 3 + 1 = 4.
    const Case cases[] = {
        {0, 1, 0},   {49, 9, 0},  {50, 9, 1},   {149, 5, 2}, {150, 5, -1},
        {55, 15, 4}, {5, 25, 6},  {120, 25, 8}, {5, 30, -1}, {5, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list->ItemAtPoint(c.x, c.y), c.item) << c.x << "," << c.y;
}

TEST_F(ListBoxTest, PressesSelectRowsBelowTheHeader)
{
    struct Case {
        bool showHeader;
        int y, row;
    };
    // Three rows fill 30 pixels. The first line below the top edge or the header is the first to
    // count: with the 20-pixel header y = 20 still gives -1, while y = 21 gives row 0 and y = 30
    // gives (30 - 20) / 10 = 1.
    const Case cases[] = {
        {false, 0, -1}, {false, 1, 0},  {false, 9, 0},  {false, 10, 1}, {false, 29, 2}, {false, 30, -1},
        {true, 1, -1},  {true, 20, -1}, {true, 21, 0},  {true, 29, 0},  {true, 30, 1},  {true, 50, -1},
    };
    for (const Case& c : cases) {
        // The list stands at (100, 100) but is pressed at y values from 0 to 50, which holds the
        // mouse methods to coordinates relative to the list. A new list for each case starts with
        // no row selected, so a missed press shows as -1.
        auto list = MakeList(100, 100, 300, 100, {}, 3, 50);
        list->ShowHeader = c.showHeader;
        list->HeaderHeight = 20;
        list->Update();
        list->OnMouseDown(0, 10, c.y);
        EXPECT_EQ(list->RowIndex, c.row) << c.showHeader << " y " << c.y;
        EXPECT_EQ(list->RowAtY(c.y), c.row);
    }

    // Not selectable: presses leave the selection alone.
    auto fixed = MakeList(0, 0, 300, 100, {}, 3, 50);
    fixed->Selectable = false;
    // With y = 15 this press would pick row 1 on a selectable list.
    fixed->OnMouseDown(0, 10, 15);
    EXPECT_EQ(fixed->RowIndex, -1);
}

TEST_F(ListBoxTest, FrozenColumnsStayWhileTheOthersScroll)
{
    // Three 100-pixel columns in 200 pixels: the bar scrolls by up to 100.
    auto list = MakeList(0, 0, 200, 100, {"A", "B", "C"}, 6, 100);
    list->FreezeColumns = 1;
    // Setting the position alone moves nothing; the Update after it carries the position over into
    // the scroll offset.
    list->GetHScrollBar()->Position = 50;
    list->Update();
    ASSERT_EQ(list->GetHScrollBar()->Max, 100);
    ASSERT_EQ(list->GetScrollX(), 50);
    EXPECT_EQ(list->GetFrozenWidth(), 100);

    ShapeRect rect;
    ASSERT_TRUE(list->ItemRect(0, rect));
    EXPECT_EQ(rect.left, 0);
    // Item 1 is in the second column, which would start at 100 and is scrolled left by 50. Its
    // rectangle is the whole shifted cell, including the part under the frozen column.
    ASSERT_TRUE(list->ItemRect(1, rect));
    EXPECT_EQ(rect.left, 50);
    // The frozen column wins where a scrolled one lies under it.
    EXPECT_EQ(list->ItemAtPoint(60, 5), 0);
    // After scrolling, the second column spans 50 to 150 and the third starts at 150. That puts x
    // = 120 in the second and x = 160 in the third, while x = 60 lies in both the first and the
    // second.
    EXPECT_EQ(list->ItemAtPoint(120, 5), 1);
    EXPECT_EQ(list->ItemAtPoint(160, 5), 2);

    // The second column is drawn from the first one's right edge on, never
    // under it.
    std::vector<ShapeRect> clips;
    list->handlers.listener = this;
    list->handlers.onDrawItem = [&](Control*, int item, const ShapeRect&) {
        // Items 0 to 2 are the first row, one for each column; the second row would only repeat
        // the same horizontal clips.
        if (item < 3) clips.push_back(display.GetClipRect());
        return true;
    };
    list->Paint();
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0], ShapeRect(0, 0, 101, 11));
    // The cell spans 50 to 150. The clip cuts its left side at the frozen edge, 100, and reaches
    // one pixel past its right and bottom edges.
    EXPECT_EQ(clips[1], ShapeRect(100, 0, 151, 11));
    // The third cell would run on to 250, so its clip ends at the list's width of 200 plus the
    // same one pixel.
    EXPECT_EQ(clips[2], ShapeRect(150, 0, 201, 11));
}

TEST_F(ListBoxTest, RowHeightsFollowTheFont)
{
    // Built without MakeList, because that helper turns off the automatic row height this test is
    // about.
    auto list = MakeWidget<ListBox>(0, 0, 200, 100);
    ASSERT_EQ(list->HeaderHeight, 0);
    list->Update();
    // "W" is 16 high; TextPadding 4 on each side.
    EXPECT_EQ(list->GetGlyphHeight(), 16);
    EXPECT_EQ(list->ItemHeight, 16 + 8);
    EXPECT_EQ(list->HeaderHeight, list->ItemHeight);

    // The smaller padding makes rows of 16 + 2 x 1 = 18. The header already holds 24 from the
    // first Update, a positive height, and so keeps it.
    list->TextPadding = 1;
    list->Update();
    EXPECT_EQ(list->ItemHeight, 18);
    EXPECT_EQ(list->HeaderHeight, 24) << "only a header height of 0 or less follows";

    auto fixed = MakeWidget<ListBox>(0, 0, 200, 100);
    fixed->AutoItemHeight = false;
    fixed->ItemHeight = 13;
    // A negative header height counts as unset, just like 0, and takes the fixed row height
    // instead of the font's.
    fixed->HeaderHeight = -5;
    fixed->Update();
    EXPECT_EQ(fixed->ItemHeight, 13);
    EXPECT_EQ(fixed->HeaderHeight, 13);
}

TEST_F(ListBoxTest, SetItemsKeepsOnlyAReachableSelection)
{
    struct Case {
        int rowIndex, items, expected;
    };
    // With one column, rows and items are the same number. Row 3 of 3 items is the first one out
    // of reach and falls back to -1, while row 2 survives. An empty list can keep no selection,
    // not even row 0.
    const Case cases[] = {{5, 3, -1}, {3, 3, -1}, {2, 3, 2}, {-1, 0, -1}, {0, 0, -1}};
    for (const Case& c : cases) {
        auto list = MakeList(0, 0, 100, 100, {}, 10, 50);
        list->RowIndex = c.rowIndex;
        list->SetItems(Numbered(c.items));
        // No Update stands between SetItems and this check: SetItems itself has to drop a
        // selection that its new items no longer reach.
        EXPECT_EQ(list->RowIndex, c.expected) << c.rowIndex << " of " << c.items;
        EXPECT_EQ(static_cast<int>(list->Items.size()), c.items);
    }
}

// Items set from a screen's per-frame update are a change the window must
// draw; the same items set again are none, so a list refilled alike rests.
TEST_F(ListBoxTest, NewItemsMarkAChangeAndTheSameItemsNone)
{
    struct Case {
        std::vector<std::string> before, after;
        bool marks;
    };
    // The first case keeps the number of items and changes one text, so comparing sizes alone
    // would miss it. Two empty lists count as the same items.
    const Case cases[] = {
        {{"A", "1.00"}, {"A", "1.05"}, true},
        {{"A", "1.00"}, {"A", "1.00", "B"}, true},
        {{}, {"A"}, true},
        {{"A", "1.00"}, {"A", "1.00"}, false},
        {{}, {}, false},
    };
    for (const Case& c : cases) {
        auto list = MakeList(0, 0, 100, 100, {}, 10, 50);
        list->SetItems(c.before);
        // Read after the first SetItems, since replacing the ten items from MakeList is a change
        // of its own and would hide the result of the second call.
        const uint64_t generation = ChangeMark::Generation();
        list->SetItems(c.after);
        EXPECT_EQ(ChangeMark::Generation() != generation, c.marks) << c.before.size() << " -> " << c.after.size();
    }
}

TEST_F(ListBoxTest, DrawItemRunsWithClipPenAndFontSet)
{
    // The list is placed away from the origin so that coordinates relative to the list and
    // absolute ones differ and cannot be confused.
    auto list = MakeList(20, 30, 200, 100, {"A", "B"}, 4, 60);
    list->Font.bold = true;
    list->Font.size = 17;
    list->Color = Color(0.25f, 0.5f, 0.75f, 1);
    list->Update();
    struct Seen {
        int item;
        ShapeRect rect, clip;
        int penX, penY;
        TextStyle style;
        Color pen;
    };
    std::vector<Seen> seen;
    list->handlers.listener = this;
    list->handlers.onDrawItem = [&](Control* sender, int item, const ShapeRect& rect) {
        Canvas& canvas = sender->GetCanvas();
        // The clip, font and pen are copied while the handler runs, because they are the state
        // under test and the next cell gets its own.
        Seen s{item, rect, display.GetClipRect(), 0, 0, canvas.GetTextStyle(), canvas.GetPenColor()};
        canvas.GetPenPos(s.penX, s.penY);
        seen.push_back(s);
        // Even items return true and odd ones false, yet no text call at all is expected below:
        // once the handler is set, the list writes none of the texts itself.
        return item % 2 == 0;
    };
    list->Paint();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(display.Count("TextOut"), 0) << "the handler draws instead of the list";
    // Item 3 is at row 1, column 1 of the two columns. The reference points into seen, and the
    // handler appends to it again in the second Paint, so it may only be used before that.
    const Seen& s = seen[3];
    EXPECT_EQ(s.item, 3);
    EXPECT_EQ(s.rect, ShapeRect(60, 10, 120, 20)) << "relative to the list";
    EXPECT_EQ(s.clip, ShapeRect(20 + 60, 30 + 10, 20 + 121, 30 + 21)) << "the display's clip, absolute";
    // Text position: TextPadding in, and (row height - "W" height) / 2 down.
    EXPECT_EQ(s.penX, 60 + 4);
    // This comes to 10 - 3 = 7: text higher than its row starts above the row, and the clip cuts
    // off what sticks out.
    EXPECT_EQ(s.penY, 10 + (10 - 16) / 2);
    EXPECT_EQ(s.style, list->Font);
    EXPECT_EQ(s.pen, list->Color);

    // Header cells likewise, with the header font.
    list->ShowHeader = true;
    // A height set before the Update is kept as it is; 0 would be replaced by the row height, 10.
    list->HeaderHeight = 20;
    list->HeaderFont.italic = true;
    list->Update();
    std::vector<std::pair<int, TextStyle>> headers;
    list->handlers.onDrawHeaderCell = [&](Control* sender, int column, const ShapeRect& rect) {
        headers.push_back({column, sender->GetCanvas().GetTextStyle()});
        // Header cells use the same 60-pixel columns as the items but start at the list's top, so
        // column 1 is (60, 0)-(120, 20).
        EXPECT_EQ(rect, ShapeRect(column * 60, 0, column * 60 + 60, 20));
        return true;
    };
    list->Paint();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[1].first, 1);
    EXPECT_EQ(headers[1].second, list->HeaderFont);
}

TEST_F(ListBoxTest, OwnDrawingWritesTextAtTheAlignedPosition)
{
    // The horizontal padding of 4 applies on the side the text is aligned to: left gives 50 + 4 =
    // 54, right gives 100 - 4 - 40 = 56. Centring ignores it, 75 - 20 = 55. Vertically no padding
    // is used, and with no vertical alignment the text is centred, so both of those cases give -3.
    struct Case {
        int hAlign, vAlign;
        int x, y;  // where the text of item 1 lands, relative to the list
    };
    // Cell of item 1: (50, 0)-(100, 10); "W" 8 x 16; "item1" 40 x 16.
    const Case cases[] = {
        {TextStyle::AlignLeft, TextStyle::VAlignNone, 54, (10 - 16) / 2},
        {TextStyle::AlignRight, TextStyle::VAlignTop, 96 - 40, 0},
        {TextStyle::AlignCenter, TextStyle::VAlignNone, 75 - 20, 5 - 8},
        {TextStyle::AlignLeft, TextStyle::VAlignBottom, 54, 10 - 16},
        {TextStyle::AlignLeft, TextStyle::VAlignCenter, 54, 5 - 8},
    };
    for (const Case& c : cases) {
        auto list = MakeList(0, 0, 200, 100, {"A", "B"}, 2, 50);
        list->Font.hAlign = c.hAlign;
        list->Font.vAlign = c.vAlign;
        list->GridColor.a = 0;
        // The display is shared by all the cases, so earlier texts must go before the number of
        // texts is checked.
        display.ClearCalls();
        list->Paint();
        const auto texts = TextOuts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1].second, "item1");
        EXPECT_EQ(texts[1].first, (std::vector<int>{c.x, c.y})) << c.hAlign << "/" << c.vAlign;
    }
}

TEST_F(ListBoxTest, OnlyRowsInViewAreVisited)
{
    auto list = MakeList(0, 0, 100, 100, {}, 1000, 100);
    RecordDrawnItems(*list);
    // Rows 50 to 59 fill the 100 pixels from offset 500. Row 49 ends exactly at 500 and row 60
    // starts exactly at 600, and both are still visited.
    list->OnScroll(500);
    ASSERT_EQ(list->GetScrollY(), 500);
    list->Paint();
    std::vector<int> expected;
    for (int i = 49; i <= 60; ++i)
        expected.push_back(i);
    EXPECT_EQ(drawn, expected) << "the row ending at the top edge through the row starting at the bottom edge";

    // Scrolled to the end: the last rows, none after them.
    drawn.clear();
    // OnScroll takes a distance, not a position, and stops at the end of the range. The thousand
    // rows are 10000 pixels high, so 9900 is the last offset, and row 989 is the one ending there.
    list->OnScroll(1000000);
    EXPECT_EQ(list->GetScrollY(), 10000 - 100);
    list->Paint();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), 999);
    EXPECT_EQ(drawn.front(), 989);
}

// A press on each row drawn, at every scroll position and with or without a
// header, picks the row drawn there; the hover and the item hit do too.
TEST_F(ListBoxTest, APressOnAScrolledListPicksTheRowDrawnThere)
{
    for (bool header : {false, true}) {
        for (int scroll : {0, 7, 25, 100, 10000}) {
            SCOPED_TRACE(std::string(header ? "header" : "no header") + ", scrolled " + std::to_string(scroll));
            // Sixty items in two columns make 30 rows of 10 pixels, far more than the list shows,
            // so the smaller scroll steps are reached in full and 10000 stops at the end.
            auto list = MakeList(20, 30, 200, 60, {"A", "B"}, 60, 50);
            list->ShowHeader = header;
            list->HeaderHeight = 15;
            list->Update();
            list->OnScroll(scroll);
            ASSERT_EQ(list->GetScrollY(), std::min(scroll, list->GetVScrollBar()->Max));
            std::vector<std::pair<int, ShapeRect>> cells;
            list->handlers.listener = this;
            list->handlers.onDrawItem = [&cells](Control*, int item, const ShapeRect& rect) {
                cells.push_back({item, rect});
                return true;
            };
            list->Paint();
            ASSERT_FALSE(cells.empty());
            int pressed = 0;
            for (const auto& [item, rect] : cells) {
                // The middle of a cell stays clear of the edges shared with its neighbours.
                // Scrolled by 7 without a header, row 1 is drawn from 3 to 13; its middle, 8, plus
                // 7 is 15 and leads back to row 1.
                const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
                // Rows cut by the header or the bottom edge are not pressed.
                if (rect.top < (header ? 15 : 0) || rect.bottom > list->Height)
                    continue;
                // Counted so that the test cannot pass by skipping each of the cells.
                ++pressed;
                list->OnMouseDown(0, x, y);
                // Two items share a row, so the row is half the item index: items 6 and 7 are both
                // in row 3.
                EXPECT_EQ(list->RowIndex, item / 2) << "item " << item;
                list->OnMouseMove(x, y);
                EXPECT_EQ(list->GetHotRow(), item / 2) << "item " << item;
                EXPECT_EQ(list->ItemAtPoint(x, y), item);
            }
            EXPECT_GT(pressed, 0);
        }
    }
}

// A scrolled list answers for each item the rectangle it draws the item in,
// down and across, with and without a header.
TEST_F(ListBoxTest, AnItemsRectangleIsWhereTheScrolledListDrawsIt)
{
    struct Case {
        bool header;
        int scrollY;
        int scrollX;
    } cases[] = {{false, 0, 0}, {false, 7, 0}, {true, 25, 0}, {false, 100, 30}, {true, 10000, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.header ? "header" : "no header") << ", scrolled " << c.scrollY << " down, "
                                        << c.scrollX << " across");
        // Three 60-pixel columns in 120 pixels can scroll across by up to 60, which the last case
        // uses in full. Thirty rows leave enough height for the steps down.
        auto list = MakeList(20, 30, 120, 60, {"A", "B", "C"}, 90, 60);
        list->ShowHeader = c.header;
        list->HeaderHeight = 15;
        // The two directions are set differently: the position across needs the Update that
        // follows, while OnScroll after it moves the list down at once.
        list->GetHScrollBar()->Position = c.scrollX;
        list->Update();
        list->OnScroll(c.scrollY);
        ASSERT_EQ(list->GetScrollX(), c.scrollX);
        std::vector<std::pair<int, ShapeRect>> cells;
        list->handlers.listener = this;
        list->handlers.onDrawItem = [&cells](Control*, int item, const ShapeRect& rect) {
            cells.push_back({item, rect});
            return true;
        };
        list->Paint();
        ASSERT_FALSE(cells.empty());
        for (const auto& [item, drawnAt] : cells) {
            ShapeRect rect;
            // Cells cut by the header or an edge are checked too, so ItemRect must give the uncut
            // rectangle and answer for partly hidden items.
            ASSERT_TRUE(list->ItemRect(item, rect)) << "item " << item;
            EXPECT_EQ(rect, drawnAt) << "item " << item;
        }
    }
}

TEST_F(ListBoxTest, WheelScrollsAtOnceAndReports)
{
    // Twenty rows of 10 pixels in a height of 50 leave 150 pixels to scroll.
    auto list = MakeList(0, 0, 100, 50, {}, 20, 100);
    std::vector<int> deltas;
    list->handlers.listener = this;
    list->handlers.onScroll = [&](Control*, int delta) { deltas.push_back(delta); };
    list->OnScroll(30);
    EXPECT_EQ(list->GetVScrollBar()->Position, 30);
    EXPECT_EQ(list->GetScrollY(), 30);
    list->OnScroll(-100);
    EXPECT_EQ(list->GetScrollY(), 0);
    list->OnScroll(1000);
    EXPECT_EQ(list->GetScrollY(), 200 - 50);
    // The handler is told the distance asked for, not the one moved: from 30, the step of -100
    // moves the list by only 30 and is still reported whole.
    EXPECT_EQ(deltas, (std::vector<int>{30, -100, 1000}));
}

TEST_F(ListBoxTest, AShrunkListScrollsBack)
{
    // Both offsets follow their bars back to 0 as the ranges empty.
    auto list = MakeList(0, 0, 100, 50, {"A", "B"}, 200, 100);
    list->OnScroll(500);
    list->GetHScrollBar()->Position = 60;
    list->Update();
    ASSERT_EQ(list->GetScrollY(), 500);
    ASSERT_EQ(list->GetScrollX(), 60);

    // Four items in one column take 40 of the 50 pixels and the column fits the width exactly, so
    // neither bar has anything left to scroll. The column count follows the new headers in Update,
    // without ResetColumns.
    list->SetItems(Numbered(4));
    list->Headers = {"A"};
    list->Update();
    EXPECT_EQ(list->GetVScrollBar()->Max, 0);
    EXPECT_EQ(list->GetScrollY(), 0);
    EXPECT_EQ(list->GetHScrollBar()->Max, 0);
    EXPECT_EQ(list->GetScrollX(), 0);
    RecordDrawnItems(*list);
    list->Paint();
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ListBoxTest, BarsShowThemselvesAndSitBesideTheList)
{
    struct Case {
        bool autoScroll;
        int scrollType, items;
        bool vertical, horizontal;
    };
    // With AutoScroll a bar appears when the content is larger than the list: 3 rows take 30 of 50
    // pixels, 30 rows take 300. The single 100-pixel column just fits, so the horizontal bar never
    // appears for that reason. ScrollType shows its bars even where there is nothing to scroll.
    const Case cases[] = {
        {true, ListBox::SCROLL_NONE, 3, false, false},
        {true, ListBox::SCROLL_NONE, 30, true, false},
        {false, ListBox::SCROLL_NONE, 30, false, false},
        {false, ListBox::SCROLL_BOTH, 3, true, true},
        {false, ListBox::SCROLL_HORIZONTAL, 30, false, true},
        {true, ListBox::SCROLL_VERTICAL, 3, true, false},
    };
    for (const Case& c : cases) {
        auto list = MakeList(10, 20, 100, 50, {}, c.items, 100);
        list->AutoScroll = c.autoScroll;
        list->ScrollType = c.scrollType;
        list->Update();
        EXPECT_EQ(list->GetVScrollBar()->Visible, c.vertical) << c.autoScroll << c.scrollType << c.items;
        EXPECT_EQ(list->GetHScrollBar()->Visible, c.horizontal) << c.autoScroll << c.scrollType << c.items;
    }

    auto list = MakeList(10, 20, 100, 50, {}, 30, 100);
    ListBoxVScrollBar* v = list->GetVScrollBar();
    ListBoxHScrollBar* h = list->GetHScrollBar();
    EXPECT_EQ(v->Orientation, ScrollBar::VERTICAL);
    EXPECT_EQ(h->Orientation, ScrollBar::HORIZONTAL);
    EXPECT_EQ(v->PageSize, 2);
    EXPECT_EQ(list->GetChildren()[0].Get(), v);
    EXPECT_EQ(list->GetChildren()[1].Get(), h);
    // Bars lie outside the list's own rectangle: the vertical one starts at 10 + 100 = 110, the
    // horizontal one at 20 + 50 = 70.
    EXPECT_EQ(v->Left, 110);
    EXPECT_EQ(v->Top, 20);
    EXPECT_EQ(v->Height, 50);
    EXPECT_EQ(h->Top, 70);
    EXPECT_EQ(h->Left, 10);
    EXPECT_EQ(h->Width, 100);

    v->ParentAlign = ChildScrollBar::PA_LEFT;
    h->ParentAlign = ChildScrollBar::PA_TOP;
    list->Update();
    // On the left or top side a bar ends where the list begins, so it starts its own thickness of
    // 16 before the list.
    EXPECT_EQ(v->Left, 10 - 16);
    EXPECT_EQ(h->Top, 20 - 16);

    // Without an alignment the bar keeps the place it was given, even when the list itself moves
    // and is updated.
    v->ParentAlign = ChildScrollBar::PA_NONE;
    v->Left = 500;
    list->Left = 0;
    list->Update();
    EXPECT_EQ(v->Left, 500);
}

TEST_F(ListBoxTest, SelectionAndHoverRowsAreFilled)
{
    ControlManager manager;
    auto list = MakeList(0, 0, 100, 100, {"A", "B"}, 10, 40);
    list->HotSpotColor = Color(0, 1, 0, 0.5f);
    list->HighlightColor = Color(1, 0, 0, 1);
    // A transparent background and grid leave only the selection and the hover to be filled, so
    // the calls can be counted exactly.
    list->Color.a = 0;
    list->GridColor.a = 0;
    list->RowIndex = 1;
    manager.AddControl(list.Get());
    // The hover comes from the manager's pointer handling, which is why the list is added to one.
    // The list is at the origin, so y = 35 falls in row 3.
    manager.PointerMove(5, 35);
    ASSERT_TRUE(list->IsHovered());
    ASSERT_EQ(list->GetHotRow(), 3);

    display.ClearCalls();
    list->Paint();
    auto fills = display.CallsOf("FillRect");
    ASSERT_EQ(fills.size(), 2u);
    // The numbers are left, top, width and height. The fill is as wide as the two columns, 2 x 40
    // = 80, not the list's 100.
    EXPECT_EQ(fills[0].ints, (std::vector<int>{0, 10, 80, 10}));
    EXPECT_EQ(fills[0].color, Canvas::PackColor(list->HighlightColor));
    EXPECT_EQ(fills[1].ints, (std::vector<int>{0, 30, 80, 10}));
    EXPECT_EQ(fills[1].color, Canvas::PackColor(list->HotSpotColor));

    // Never over the selection; not without a hover colour.
    list->RowIndex = 3;
    display.ClearCalls();
    list->Paint();
    EXPECT_EQ(display.Count("FillRect"), 1);
    // The selection leaves row 3 so that the missing hover fill is due to the transparent colour
    // alone and not to the two sharing a row.
    list->RowIndex = 1;
    list->HotSpotColor.a = 0;
    display.ClearCalls();
    list->Paint();
    EXPECT_EQ(display.Count("FillRect"), 1);

    // A selection more than half scrolled out at the top is not drawn.
    list->HotSpotColor.a = 0;
    // The offset is set directly and no Update follows: five rows fit in the 100 pixels, so the
    // bar has no range and Update would take the offset back to 0. Row 1 then starts at 10 - 16 =
    // -6, more than half of its 10 pixels out.
    list->SetScrollY(16);
    display.ClearCalls();
    list->DrawSelection();
    EXPECT_EQ(display.Count("FillRect"), 0);
    // At 15 the row starts at -5, exactly half out, and is still drawn. The count was 0 before, so
    // the calls need no clearing.
    list->SetScrollY(15);
    list->DrawSelection();
    EXPECT_EQ(display.Count("FillRect"), 1);
    // Taken out while both are alive, because the list was declared after the manager and its
    // reference goes first.
    manager.RemoveControl(list.Get());
}

TEST_F(ListBoxTest, ColumnWidthsCanFollowTheTexts)
{
    auto list = MakeWidget<ListBox>(0, 0, 300, 100);
    list->Headers = {"Code", "N"};
    list->ResetColumns();
    list->AutoItemWidth = true;
    list->TextPadding = 2;
    // Items fill the two columns in turn, so the first, third and fifth texts belong under "Code"
    // and the others under "N". The longest have 5 and 17 characters.
    list->SetItems({"6A01", "Xinghe", "1", "Beichen Precision", "12345"});
    list->Update();
    // Widest of each column (header included) + 2 x TextPadding.
    EXPECT_EQ(list->ColumnWidths(), (std::vector<int32_t>{5 * 8 + 4, 17 * 8 + 4}));
    EXPECT_EQ(list->TotalColumnWidth(), 44 + 140);

    // Measured again only after a change.
    list->ColumnWidths()[0] = 7;
    list->Update();
    EXPECT_EQ(list->ColumnWidths()[0], 7);
    list->OnScreenResize();
    list->Update();
    EXPECT_EQ(list->ColumnWidths()[0], 44);
}

TEST_F(ListBoxTest, ZeroRowHeightHasNoRows)
{
    auto list = MakeList(0, 0, 100, 100, {"A", "B"}, 10, 50);
    // The row height stays 0 because MakeList turned the automatic height off. No point can then
    // belong to a row, so hit tests answer -1 and presses select nothing.
    list->ItemHeight = 0;
    list->TextPadding = 0;
    list->Update();
    EXPECT_EQ(list->RowAtY(5), -1);
    EXPECT_EQ(list->ItemAtPoint(5, 5), -1);
    list->OnMouseDown(0, 5, 5);
    list->OnMouseMove(5, 5);
    EXPECT_EQ(list->RowIndex, -1);
    list->OnScroll(50);
    list->Paint();
    EXPECT_EQ(display.Count("TextOut"), 0);

    list->ItemHeight = -10;
    list->Update();
    EXPECT_EQ(list->RowAtY(5), -1);
    // Nothing is checked after this; painting with a negative row height only has to come to an
    // end.
    list->Paint();
}

TEST_F(ListBoxTest, OddColumnSetupsAreHarmless)
{
    struct Case {
        const char* what;
        Strings headers;
        int freeze;
        int frozenWidth;
    };
    // The number of frozen columns is limited to those that exist: 10 of 3 gives 3 x 50 = 150 and
    // -3 gives 0. Without headers there is still one column, which can be frozen.
    const Case cases[] = {
        {"freeze beyond the columns", {"A", "B", "C"}, 10, 150},
        {"negative freeze", {"A", "B", "C"}, -3, 0},
        {"no headers", {}, 1, 50},
    };
    for (const Case& c : cases) {
        auto list = MakeWidget<ListBox>(0, 0, 100, 60);
        list->AutoItemHeight = false;
        list->ItemHeight = 10;
        list->ItemWidth = 50;
        list->Headers = c.headers;
        list->FreezeColumns = c.freeze;
        list->ShowHeader = true;
        list->SetItems(Numbered(20));
        // Three columns leave 150 - 100 = 50 to scroll, so 30 is within range. The single column
        // fits the width, and there the same position has no range to lie in.
        list->GetHScrollBar()->Position = 30;
        list->Update();
        EXPECT_EQ(list->GetFrozenWidth(), c.frozenWidth) << c.what;
        EXPECT_EQ(list->GetColumnCount(), c.headers.empty() ? 1 : 3) << c.what;
        list->Paint();
        list->OnMouseDown(0, 20, 40);
        // The exact item differs from case to case; the check only excludes answers below -1.
        EXPECT_GE(list->ItemAtPoint(20, 40), -1);
    }

    // Headers set in code after the columns were made: widths follow.
    auto list = MakeList(0, 0, 100, 60, {"A"}, 6, 30);
    list->Headers = {"A", "B", "C", "D"};
    list->Update();
    EXPECT_EQ(list->ColumnWidths().size(), 4u);
    // The three new columns get the ItemWidth of 30 like the first, so 4 x 30 = 120.
    EXPECT_EQ(list->TotalColumnWidth(), 120);
    list->Paint();
}

TEST_F(ListBoxTest, PropertiesRoundTripThroughADesignObject)
{
    ControlManager manager;
    YRProject project(&manager);
    auto list = MakeWidget<ListBox>(0, 0, 1, 1);
    YRObject object(&project, list.Get(), 8, "list");
    const Strings head = {"ClassType", "Name", "Left", "Top", "Width", "Height", "GroupId", "Enabled", "Visible",
                          "Draggable", "Pickable", "ShowHint", "Hint", "Color", "BevelStyle", "Glyph", "Items",
                          "RowIndex", "ItemWidth", "ItemHeight", "HeaderHeight", "Font", "HeaderFont", "Selectable",
                          "AutoScroll", "AutoItemHeight", "AutoItemWidth", "TextPadding", "FreezeColumns",
                          "Headers", "ShowHeader", "HeaderColor", "GridColor", "HighlightColor", "HotSpotColor",
                          "ScrollType", "VScrollBar.ParentAlign", "VScrollBar.Left"};
    // Compares order as well as names: these properties must follow each other from "ClassType" on
    // exactly as listed.
    EXPECT_EQ(PropertyNamesFrom(object, "ClassType", head.size()), head);
    EXPECT_NE(object.FindProperty("HScrollBar.ParentAlign"), -1);
    EXPECT_EQ(object.PropertyNamed("ScrollType")->GetText(), "SCROLL_NONE");
    EXPECT_EQ(object.PropertyNamed("HScrollBar.ParentAlign")->GetText(), "PA_BOTTOM");

    // Without a "HeaderFont" the header takes the item font; empty headers
    // give one column.
    TextStyle font;
    font.size = 20;
    font.bold = true;
    object.PropertyNamed("Font")->SetFont(font);
    object.PropertyNamed("Items")->SetText("a\nb\nc");
    object.PropertyNamed("ScrollType")->SetText("SCROLL_BOTH");
    object.PropertyNamed("VScrollBar.ParentAlign")->SetText("PA_LEFT");
    object.PropertyNamed("ItemWidth")->SetInt(77);
    // Erasing the property stands for a design that never stored a header font. The name must be
    // present here, since an index of -1 would point before the first property.
    object.Properties().erase(object.Properties().begin() + object.FindProperty("HeaderFont"));
    list->ApplyProperties(object, "");
    EXPECT_EQ(list->Items, (Strings{"a", "b", "c"}));
    EXPECT_EQ(list->HeaderFont, font);
    EXPECT_EQ(list->ScrollType, ListBox::SCROLL_BOTH);
    EXPECT_EQ(list->GetVScrollBar()->ParentAlign, ChildScrollBar::PA_LEFT);
    EXPECT_EQ(list->Headers, (Strings{""}));
    // No Update or ResetColumns is called: applying the properties already has to make the one
    // column, with the ItemWidth of 77.
    EXPECT_EQ(list->ColumnWidths(), (std::vector<int32_t>{77}));
}

TEST(ListWidgetTypesTest, LayoutsCreateEachType)
{
    ControlManager manager;
    YRProject project(&manager);
    struct Case {
        int type;
        // A plain function pointer is enough, since the lambdas below capture nothing. Each asks
        // whether the control is of the expected class or one derived from it.
        bool (*is)(Control*);
    };
    const Case cases[] = {
        {YRTypeName::kListBox, [](Control* c) { return dynamic_cast<ListBox*>(c) != nullptr; }},
        {YRTypeName::kMemo, [](Control* c) { return dynamic_cast<Memo*>(c) != nullptr; }},
        {YRTypeName::kPicture, [](Control* c) { return dynamic_cast<Picture*>(c) != nullptr; }},
        {YRTypeName::kPopupMenu, [](Control* c) { return dynamic_cast<PopupMenu*>(c) != nullptr; }},
        {YRTypeName::kBitLabel, [](Control* c) { return dynamic_cast<BitLabel*>(c) != nullptr; }},
        {YRTypeName::kMarquee, [](Control* c) { return dynamic_cast<Marquee*>(c) != nullptr; }},
        {YRTypeName::kAnimation, [](Control* c) { return dynamic_cast<Animation*>(c) != nullptr; }},
    };
    for (const Case& c : cases) {
        // Creation goes by the type number and the short name is used to name the object, while
        // the "ClassType" property must give the long name.
        std::unique_ptr<YRObject> object = YRObject::Create(&project, c.type, YRTypeName::Short(c.type));
        ASSERT_NE(object, nullptr) << c.type;
        EXPECT_TRUE(c.is(object->GetControl())) << c.type;
        EXPECT_EQ(object->PropertyNamed("ClassType")->GetText(), YRTypeName::Long(c.type));
        // Applying a new object's own state back changes nothing that matters.
        object->ApplyProperties();
    }
}

}  // namespace
