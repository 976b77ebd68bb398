#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/base/color.h"
#include "Vexo/base/refcountable.h"
#include "Vexo/display/shaperect.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/widgets/bitpanel.h"

class ListBoxHScrollBar;
class ListBoxVScrollBar;

// A flat list of item texts laid out as a grid (layout type 8): one column
// per header text, row by row, so item i lies in row i / columns and column
// i % columns. An optional header row, grid lines, the selected row
// (RowIndex) and the row under the pointer are drawn; the first
// FreezeColumns columns stay put while the others scroll sideways. Two inner
// bars follow the content and scroll it, in pixels.
//
//     list->Headers = {"Code", "Name", "Price"};
//     list->ResetColumns();                 // as applying properties does
//     list->SetItems({"6A01", "Xinghe", "612", "6A02", "Beichen", "104"});
//     list->handlers.listener = this;
//     list->handlers.onDrawItem = ControlHandlers::Bind(this, &QuoteUI::DrawQuoteCell);
//
// onDrawItem (item, cell rectangle) and onDrawHeaderCell (column, cell
// rectangle) take over the drawing of a cell; they run with the clip set to
// the cell's visible part, the pen at the text position, the pen colour
// the list's Color and the font selected. Rectangles are relative to the
// list. Only the rows in view are visited when drawing.
//
// A row height of 0 or less has no rows to point at: RowAtY and
// ItemAtPoint answer -1.
class ListBox : public BitPanel {
public:
    enum { SCROLL_NONE = 0, SCROLL_VERTICAL = 1, SCROLL_HORIZONTAL = 2, SCROLL_BOTH = 3 };

    ListBox();

    // Replaces the items; RowIndex becomes -1 unless it is below the new
    // number of items. Column widths are measured again (AutoItemWidth).
    // onChange follows when the items differ from those held.
    void SetItems(std::vector<std::string> items);
    // One column per header (an empty header when there is none), each
    // ItemWidth wide. ApplyProperties ends with this.
    void ResetColumns();
    // Headers, but at least 1.
    int GetColumnCount() const;
    // Items / columns, rounded up.
    int GetRowCount() const;
    // The item at (x, y), relative to the list: row * columns + column, or
    // -1 on the header, below the rows or beside the columns. In a short
    // last row the index may lie past the last item.
    int ItemAtPoint(int x, int y) const;
    // The row at y, relative to the list, or -1.
    int RowAtY(int y) const;
    // The item's cell relative to the list, scrolled; false outside Items.
    bool ItemRect(int index, ShapeRect& rect) const;
    int TotalColumnWidth() const;
    // Rows x ItemHeight, plus HeaderHeight when asked and ShowHeader is set.
    int ContentHeight(bool withHeader) const;

    std::vector<int32_t>& ColumnWidths() { return columnWidths_; }
    const std::vector<int32_t>& ColumnWidths() const { return columnWidths_; }
    ListBoxVScrollBar* GetVScrollBar() const { return vbar_.Get(); }
    ListBoxHScrollBar* GetHScrollBar() const { return hbar_.Get(); }
    // The row under the pointer, -1 for none.
    int GetHotRow() const { return hotRow_; }
    // HeaderHeight when ShowHeader is set, else 0 (as of the last Update).
    int GetHeaderShown() const { return headerShown_; }
    // Width of the frozen columns (as of the last Update).
    int GetFrozenWidth() const { return frozenWidth_; }
    // Content offsets in pixels, 0 or more; the bars set them every frame.
    int GetScrollX() const { return scrollX_; }
    int GetScrollY() const { return scrollY_; }
    void SetScrollX(int x) { scrollX_ = x; }
    void SetScrollY(int y) { scrollY_ = y; }
    // The extent of "W" in Font (as of the last Update).
    int GetGlyphWidth() const { return glyphWidth_; }
    int GetGlyphHeight() const { return glyphHeight_; }

    // The panel's properties, then "Items", "RowIndex", "ItemWidth",
    // "ItemHeight", "HeaderHeight", "Font", "HeaderFont" (Font when absent),
    // "Selectable", "AutoScroll", "AutoItemHeight", "AutoItemWidth",
    // "TextPadding", "FreezeColumns", "Headers", "ShowHeader", "HeaderColor",
    // "GridColor", "HighlightColor", "HotSpotColor", "ScrollType", and the
    // bars' under "VScrollBar." and "HScrollBar."; then ResetColumns.
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // Measures "W", row and header heights, column widths when due, then
    // the bars.
    void Update() override;
    // Background, selection, hot row, header, cells, bevel, bars; the clip
    // in force before is restored.
    void Paint() override;
    void OnScreenResize() override { layoutDirty_ = true; }
    // Hot-tracks the row under the pointer (Selectable).
    void OnMouseMove(int x, int y) override;
    // Selects the row pressed (Selectable), -1 below the rows.
    void OnMouseDown(int button, int x, int y) override;
    // Scrolls by delta pixels at once, then onScroll.
    void OnScroll(int delta) override;
    // The onDrawHeaderCell handler's answer, or the header text at the pen.
    virtual bool DrawHeaderCell(int column, const ShapeRect& rect);
    // The onDrawItem handler's answer, or the item text at the pen.
    virtual bool DrawItem(int index, const ShapeRect& rect);
    virtual void DrawSelection();
    virtual void DrawHotRow();
    virtual void DrawHeader();
    virtual void DrawItems();

    std::vector<std::string> Items;
    // The selected row, -1 for none.
    int32_t RowIndex = -1;
    // Every column's width when the columns are reset.
    int32_t ItemWidth = 100;
    int32_t ItemHeight = 12;
    // 0 or less becomes ItemHeight at the next Update.
    int32_t HeaderHeight = 0;
    TextStyle Font;
    TextStyle HeaderFont;
    bool Selectable = true;
    // The bars show themselves when the content exceeds the list.
    bool AutoScroll = true;
    // ItemHeight = height of "W" + 2 x TextPadding.
    bool AutoItemHeight = true;
    // Column widths follow the widest text of each column.
    bool AutoItemWidth = false;
    bool ShowHeader = false;
    // Pixels between a cell's edge and its text.
    int32_t TextPadding = 4;
    int32_t FreezeColumns = 0;
    std::vector<std::string> Headers;
    ::Color HeaderColor{0.75f, 0.75f, 0.75f, 1.0f};
    // Alpha 0 hides the cell lines.
    ::Color GridColor{0.0f, 0.0f, 0.0f, 1.0f};
    ::Color HighlightColor{0.0f, 0.0f, 0.8f, 0.5f};
    // Alpha 0: no hover row.
    ::Color HotSpotColor{0.0f, 0.0f, 0.0f, 0.0f};
    // Bars shown whatever the content.
    int32_t ScrollType = SCROLL_NONE;

protected:
    ~ListBox() override;

private:
    int ColumnWidth(int column) const;
    // Left edge of a column, scrolled unless it is frozen.
    int64_t ColumnLeft(int column) const;
    bool IsFrozen(int column) const { return column < FreezeColumns; }
    // The cell's visible left edge, or false when nothing of it shows.
    bool VisibleLeft(int column, int64_t left, int64_t right, int64_t& visible) const;
    // Where a cell's text starts, for the font's alignment.
    void TextPosition(const TextStyle& style, int64_t left, int64_t top, int64_t width, int64_t height, int& x,
                      int& y) const;
    // A row's band across all columns, unless the row is not there or
    // lies more than half out of view at the top.
    void FillRow(int row, const ::Color& color);
    void MeasureColumns();

    RefPtr<ListBoxVScrollBar> vbar_;
    RefPtr<ListBoxHScrollBar> hbar_;
    std::vector<int32_t> columnWidths_;
    int32_t hotRow_ = -1;
    int32_t headerShown_ = 0;
    int32_t frozenWidth_ = 0;
    int32_t scrollX_ = 0;
    int32_t scrollY_ = 0;
    int32_t glyphWidth_ = 0;
    int32_t glyphHeight_ = 0;
    bool layoutDirty_ = false;
};
