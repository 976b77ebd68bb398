/*
 * Turns a flat list of texts into a scrolling grid, draws it cell by cell, and maps pointer
 * positions back to rows and items. Update has to run first: it measures the font, settles row
 * height, header height and column widths, and then runs the base update, where the two bars
 * derive their ranges and write the scroll offsets back. Painting and hit testing work from those
 * cached values, so both see the state of the last Update. Edges are computed in 64 bits and
 * narrowed at the end, which keeps long lists from overflowing. Data changes only mark the layout
 * dirty; measuring waits for the next Update.
 */
#include "Vexo/widgets/listbox.h"

#include <algorithm>

#include "Vexo/display/changemark.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/files/stringlist.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/widgets/listboxhscrollbar.h"
#include "Vexo/widgets/listboxvscrollbar.h"

namespace {

// The names stand in the order of the SCROLL_ constants, so index 2 is "SCROLL_HORIZONTAL"; a new
// constant needs its name at the same position.
PropertyEnum ScrollTypes(int32_t index)
{
    return PropertyEnum({"SCROLL_NONE", "SCROLL_VERTICAL", "SCROLL_HORIZONTAL", "SCROLL_BOTH"}, index);
}

ShapeRect Rect(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return ShapeRect(PixelMath::Clamp(left), PixelMath::Clamp(top), PixelMath::Clamp(right),
                     PixelMath::Clamp(bottom));
}

}  // namespace

ListBox::ListBox()
    : vbar_(RefPtr<ListBoxVScrollBar>::Adopt(new ListBoxVScrollBar(this))),
      hbar_(RefPtr<ListBoxHScrollBar>::Adopt(new ListBoxHScrollBar(this)))
{
    vbar_->PageSize = 2;
    hbar_->PageSize = 2;
    // As children the bars are updated and painted through the base class calls in Update and
    // Paint.
    AddChild(vbar_);
    AddChild(hbar_);
}

ListBox::~ListBox()
{
    // A bar kept alive elsewhere must not reach back to us.
    vbar_->DetachOwner();
    hbar_->DetachOwner();
}

void ListBox::SetItems(std::vector<std::string> items)
{
    // Items set from a screen's per-frame update change the picture with no
    // input or datum behind them: the window must build the frame for them.
    const bool changed = items != Items;
    // The comparison above must come before the move below, which empties the argument.
    if (changed) ChangeMark::Set();
    Items = std::move(items);
    if (RowIndex >= static_cast<int64_t>(Items.size())) RowIndex = -1;
    // Set even when the items are equal, but consumed only while AutoItemWidth is on; otherwise it
    // stays set until that is switched on.
    layoutDirty_ = true;
    // Fired last, so a handler finds the new items and the corrected RowIndex in place.
    if (changed) Fire(handlers.onChange);
}

// Discards measured widths as well; with AutoItemWidth the dirty flag has the next Update measure
// them again.
void ListBox::ResetColumns()
{
    if (Headers.empty()) Headers.emplace_back();
    columnWidths_.assign(Headers.size(), ItemWidth);
    layoutDirty_ = true;
}

// At least 1, because row and column arithmetic throughout the class divides by this count.
int ListBox::GetColumnCount() const
{
    return Headers.empty() ? 1 : PixelMath::Clamp(static_cast<int64_t>(Headers.size()));
}

int ListBox::GetRowCount() const
{
    const int64_t columns = GetColumnCount();
    // Adding columns - 1 rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, the last
    // holding one item.
    return PixelMath::Clamp((static_cast<int64_t>(Items.size()) + columns - 1) / columns);
}

int ListBox::ItemAtPoint(int x, int y) const
{
    const int row = RowAtY(y);
    if (row < 0) return -1;
    const int columns = GetColumnCount();
    int64_t left = 0;
    for (int column = 0; column < columns; ++column) {
        // From the first scrolling column on, edges shift by scrollX_. With widths of 100, one
        // frozen column and scrollX_ 30, column 0 covers 0 to 99 and column 1 covers 70 to 169; x
        // = 80 meets column 0 first, so a frozen column wins where the two overlap.
        if (column == FreezeColumns) left -= scrollX_;
        const int64_t right = left + ColumnWidth(column);
        if (x >= left && x < right) return PixelMath::Clamp(static_cast<int64_t>(row) * columns + column);
        left = right;
    }
    return -1;
}

int ListBox::RowAtY(int y) const
{
    // The height test also guards the division below. A y equal to headerShown_ still counts as
    // header.
    if (y <= headerShown_ || ItemHeight <= 0) return -1;
    // With headerShown_ 20, ItemHeight 16 and scrollY_ 40, y = 30 gives (30 + 40 - 20) / 16 = row
    // 3.
    const int64_t row = (static_cast<int64_t>(y) + scrollY_ - headerShown_) / ItemHeight;
    return row >= 0 && row < GetRowCount() ? static_cast<int>(row) : -1;
}

// Index 7 in 3 columns is row 2, column 1. The rectangle is not clipped, so a cell scrolled out of
// view gets coordinates outside the list.
bool ListBox::ItemRect(int index, ShapeRect& rect) const
{
    if (index < 0 || static_cast<size_t>(index) >= Items.size()) return false;
    const int columns = GetColumnCount();
    const int column = index % columns;
    const int64_t top = static_cast<int64_t>(index / columns) * ItemHeight + headerShown_ - scrollY_;
    const int64_t left = ColumnLeft(column);
    rect = Rect(left, top, left + ColumnWidth(column), top + ItemHeight);
    return true;
}

int ListBox::TotalColumnWidth() const
{
    int64_t total = 0;
    for (int32_t width : columnWidths_)
        total += width;
    return PixelMath::Clamp(total);
}

int ListBox::ContentHeight(bool withHeader) const
{
    // Uses HeaderHeight itself rather than headerShown_. Update resolves a HeaderHeight of 0 or
    // less before the vertical bar asks for this sum.
    int64_t height = static_cast<int64_t>(GetRowCount()) * ItemHeight;
    if (withHeader && ShowHeader) height += HeaderHeight;
    return PixelMath::Clamp(height);
}

namespace {

// ListBox's own design properties, after the panel's, in the order they are
// registered and applied: those before "HeaderFont", then those after it.
// A design without "HeaderFont" gives the header the list's font.
void ListBoxPropertiesToFont(ListBox& w, PropertyWalk walk)
{
    walk.Lines("Items", w.Items);
    walk("RowIndex", w.RowIndex)("ItemWidth", w.ItemWidth)("ItemHeight", w.ItemHeight)
        ("HeaderHeight", w.HeaderHeight)("Font", w.Font);
}

void ListBoxPropertiesAfterFont(ListBox& w, PropertyWalk walk)
{
    walk("Selectable", w.Selectable)("AutoScroll", w.AutoScroll)
        ("AutoItemHeight", w.AutoItemHeight)("AutoItemWidth", w.AutoItemWidth)
        ("TextPadding", w.TextPadding)("FreezeColumns", w.FreezeColumns)
        .Lines("Headers", w.Headers)("ShowHeader", w.ShowHeader)
        ("HeaderColor", w.HeaderColor)("GridColor", w.GridColor)
        ("HighlightColor", w.HighlightColor)("HotSpotColor", w.HotSpotColor)
        .EnumIndex("ScrollType", w.ScrollType, ScrollTypes);
}

}  // namespace

void ListBox::ApplyProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::ApplyProperties(object, prefix);
    PropertyWalk walk(object, prefix, PropertyWalk::Apply);
    ListBoxPropertiesToFont(*this, walk);
    // Font has been applied by now, so the fallback copies the design's font. This is why the
    // property list is split in two around "HeaderFont".
    if (!object.GetValue(prefix + "HeaderFont", HeaderFont)) HeaderFont = Font;
    ListBoxPropertiesAfterFont(*this, walk);
    vbar_->ApplyProperties(object, prefix + "VScrollBar.");
    hbar_->ApplyProperties(object, prefix + "HScrollBar.");
    // Has to come last: it needs the Headers and ItemWidth just applied.
    ResetColumns();
}

void ListBox::RegisterProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::RegisterProperties(object, prefix);
    PropertyWalk walk(object, prefix, PropertyWalk::Register);
    ListBoxPropertiesToFont(*this, walk);
    walk("HeaderFont", HeaderFont);
    ListBoxPropertiesAfterFont(*this, walk);
    vbar_->RegisterProperties(object, prefix + "VScrollBar.");
    hbar_->RegisterProperties(object, prefix + "HScrollBar.");
}

void ListBox::Update()
{
    Canvas& canvas = GetCanvas();
    canvas.SetTextStyle(Font);
    // Starting from the old metrics keeps them when the canvas measures nothing, as happens
    // without a display.
    int w = glyphWidth_, h = glyphHeight_;
    canvas.TextHeight(w, h);
    glyphWidth_ = w;
    glyphHeight_ = h;
    // A glyph height of 14 with TextPadding 4 gives rows of 14 + 8 = 22 pixels, replacing any
    // ItemHeight set in code.
    if (AutoItemHeight) ItemHeight = PixelMath::Add(glyphHeight_, 2 * static_cast<int64_t>(TextPadding));
    // Must follow the line above to pick up the new row height. Once positive, HeaderHeight no
    // longer follows later changes of ItemHeight.
    if (HeaderHeight <= 0) HeaderHeight = ItemHeight;
    // Headers changed in code: one width per column, new ones ItemWidth wide.
    const size_t columns = static_cast<size_t>(GetColumnCount());
    if (columnWidths_.size() != columns) columnWidths_.resize(columns, ItemWidth);
    if (AutoItemWidth && layoutDirty_) {
        // Cleared here so that the pass over all items runs once per change, not on every frame.
        layoutDirty_ = false;
        MeasureColumns();
    }
    headerShown_ = ShowHeader ? HeaderHeight : 0;
    int64_t frozen = 0;
    for (int column = 0; column < FreezeColumns && column < static_cast<int>(columns); ++column)
        frozen += ColumnWidth(column);
    frozenWidth_ = PixelMath::Clamp(frozen);
    // Last, because the bars compute their ranges from the heights and widths settled above.
    BitPanel::Update();
}

void ListBox::Paint()
{
    Canvas& canvas = GetCanvas();
    ShapeRect saved;
    canvas.GetClipRect(saved);
    DrawBackground();
    // The row bands go down before the cells so that the text lies on top of them.
    DrawSelection();
    DrawHotRow();
    // After the bands, since a row scrolled partly under the header is filled at its full height
    // and the header paints over the overlap.
    if (ShowHeader) DrawHeader();
    DrawItems();
    // The cells leave the last one's clip; the bevel frames the whole list.
    canvas.SetClipRect(&saved);
    DrawBevel();
    Control::Paint();
    canvas.SetClipRect(&saved);
}

void ListBox::OnMouseMove(int x, int y)
{
    // Over the header hotRow_ keeps its last value; below the rows RowAtY makes it -1.
    if (y > headerShown_ && Selectable) hotRow_ = RowAtY(y);
    BitPanel::OnMouseMove(x, y);
}

void ListBox::OnMouseDown(int button, int x, int y)
{
    // Set before the base handles the press, so whatever that triggers sees the new selection. A
    // press on the header leaves the selection alone.
    if (y > headerShown_ && Selectable) RowIndex = RowAtY(y);
    BitPanel::OnMouseDown(button, x, y);
}

void ListBox::OnScroll(int delta)
{
    // A handler run from here may drop the last outside reference; this one keeps the list alive
    // until the function returns.
    RefPtr<Control> keep(this);
    vbar_->Position = PixelMath::Add(vbar_->Position, delta);
    // Updating the bar now writes scrollY_ at once, so the base's scroll handling already sees the
    // new offset.
    vbar_->Update();
    BitPanel::OnScroll(delta);
}

bool ListBox::DrawHeaderCell(int column, const ShapeRect& rect)
{
    if (handlers.listener && handlers.onDrawHeaderCell) return Fire(handlers.onDrawHeaderCell, column, rect);
    // Headers may be empty while one column exists, so the index needs its own check.
    if (column >= 0 && static_cast<size_t>(column) < Headers.size())
        GetCanvas().TextOut(Headers[static_cast<size_t>(column)]);
    return false;
}

// A handler replaces the text entirely. DrawItems ignores the answer, which matters only to other
// callers.
bool ListBox::DrawItem(int index, const ShapeRect& rect)
{
    if (handlers.listener && handlers.onDrawItem) return Fire(handlers.onDrawItem, index, rect);
    if (index >= 0 && static_cast<size_t>(index) < Items.size())
        GetCanvas().TextOut(Items[static_cast<size_t>(index)]);
    return false;
}

void ListBox::DrawSelection() { FillRow(RowIndex, HighlightColor); }

void ListBox::DrawHotRow()
{
    if (!IsHovered() || !(HotSpotColor.a > 0.0f)) return;
    // The selected row is skipped so that the two colours, which may be translucent, do not stack.
    if (hotRow_ == -1 || hotRow_ == RowIndex) return;
    FillRow(hotRow_, HotSpotColor);
}

void ListBox::DrawHeader()
{
    Canvas& canvas = GetCanvas();
    canvas.SetPenColor(HeaderColor);
    canvas.MoveTo(-scrollX_, 0);
    canvas.FillRect(TotalColumnWidth(), HeaderHeight);
    const int columns = GetColumnCount();
    int64_t unscrolled = 0;
    for (int column = 0; column < columns; ++column) {
        const int width = ColumnWidth(column);
        // The unscrolled sum runs on separately, so the offset is applied per column and frozen
        // columns keep their place.
        const int64_t left = unscrolled - (IsFrozen(column) ? 0 : scrollX_);
        const int64_t right = left + width;
        unscrolled += width;
        int64_t visible = 0;
        if (!VisibleLeft(column, left, right, visible)) continue;
        // With frozenWidth_ 100 and Width 300, a scrolling column from 70 to 170 is clipped to 100
        // to 171: cut at the frozen edge, one pixel past its own right edge.
        const ShapeRect clip = Rect(visible, 0, std::min<int64_t>(Width, right) + 1,
                                    std::min<int64_t>(HeaderHeight, Height) + 1);
        canvas.SetClipRect(&clip);
        canvas.SetPenColor(GridColor);
        canvas.MoveTo(PixelMath::Clamp(left), 0);
        canvas.Rectangle(width, HeaderHeight);
        int x = 0, y = 0;
        TextPosition(HeaderFont, left, 0, width, HeaderHeight, x, y);
        canvas.MoveTo(x, y);
        canvas.SetTextStyle(HeaderFont);
        DrawHeaderCell(column, Rect(left, 0, right, HeaderHeight));
    }
}

void ListBox::DrawItems()
{
    // Zero-high rows show nothing.
    if (ItemHeight <= 0 || Items.empty()) return;
    Canvas& canvas = GetCanvas();
    const int columns = GetColumnCount();
    // Left edges are the same for every row, so they are computed once instead of summed again for
    // each cell.
    std::vector<int64_t> lefts(static_cast<size_t>(columns));
    int64_t unscrolled = 0;
    for (int column = 0; column < columns; ++column) {
        lefts[static_cast<size_t>(column)] = unscrolled - (IsFrozen(column) ? 0 : scrollX_);
        unscrolled += ColumnWidth(column);
    }
    // Rows scrolled out at the top are not visited at all: the frame costs
    // the same for a long list as for a short one.
    const int64_t rows = GetRowCount();
    // Begins one row early: with scrollY_ 100 and ItemHeight 16 it starts at row 6 - 1 = 5, whose
    // bottom lies 4 pixels above the header's lower edge and is skipped below. Row 6 is the first
    // to show.
    for (int64_t row = std::max<int64_t>(0, scrollY_ / ItemHeight - 1); row < rows; ++row) {
        const int64_t top = row * ItemHeight + headerShown_ - scrollY_;
        const int64_t bottom = top + ItemHeight;
        // Tops only grow, so no later row can be in view.
        if (top > Height) break;
        if (bottom < headerShown_) continue;
        for (int column = 0; column < columns; ++column) {
            const int64_t index = row * columns + column;
            // The last row may be short; its remaining cells have no item and get no grid lines.
            if (index >= static_cast<int64_t>(Items.size())) break;
            const int width = ColumnWidth(column);
            const int64_t left = lefts[static_cast<size_t>(column)];
            const int64_t right = left + width;
            int64_t visible = 0;
            if (!VisibleLeft(column, left, right, visible)) continue;
            const ShapeRect clip = Rect(visible, std::max<int64_t>(top, headerShown_),
                                        std::min<int64_t>(Width, right) + 1, std::min<int64_t>(Height, bottom) + 1);
            canvas.SetClipRect(&clip);
            if (GridColor.a != 0.0f) {
                canvas.SetPenColor(GridColor);
                canvas.MoveTo(PixelMath::Clamp(left), PixelMath::Clamp(top));
                canvas.Rectangle(width, ItemHeight);
            }
            int x = 0, y = 0;
            TextPosition(Font, left, top, width, ItemHeight, x, y);
            canvas.MoveTo(x, y);
            // Set for each cell, because the grid lines or a handler of the previous cell may have
            // left another colour or font.
            canvas.SetPenColor(Color);
            canvas.SetTextStyle(Font);
            DrawItem(static_cast<int>(index), Rect(left, top, right, bottom));
        }
    }
}

// A column without a stored width counts as 0 wide, which covers headers added in code until the
// next Update resizes the widths.
int ListBox::ColumnWidth(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= columnWidths_.size()) return 0;
    return columnWidths_[static_cast<size_t>(column)];
}

int64_t ListBox::ColumnLeft(int column) const
{
    int64_t left = 0;
    for (int i = 0; i < column; ++i)
        left += ColumnWidth(i);
    return IsFrozen(column) ? left : left - scrollX_;
}

// With frozenWidth_ 100, a scrolling cell from 60 to 160 shows from 100 on, while one from 20 to
// 90 is hidden. A cell that merely touches an edge still counts as visible.
bool ListBox::VisibleLeft(int column, int64_t left, int64_t right, int64_t& visible) const
{
    // A scrolling column never shows under the frozen ones.
    const bool scrolling = !IsFrozen(column);
    visible = std::max<int64_t>(left, 0);
    if (scrolling) visible = std::max<int64_t>(visible, frozenWidth_);
    if (visible > Width || right < 0) return false;
    return !(scrolling && right < frozenWidth_);
}

// Yields the anchor the canvas aligns the text to, not its top left corner: the padded right edge
// for right alignment, the middle for centred text. Padding does not shift centred text.
void ListBox::TextPosition(const TextStyle& style, int64_t left, int64_t top, int64_t width, int64_t height,
                           int& x, int& y) const
{
    int64_t px = left + TextPadding;
    if (style.hAlign == TextStyle::AlignRight)
        px = left + width - TextPadding;
    else if (style.hAlign == TextStyle::AlignCenter)
        px = left + width / 2;
    int64_t py = top;
    switch (style.vAlign) {
    case TextStyle::VAlignNone:
        // A centred text with no vertical alignment is centred both ways by
        // the canvas.
        py = style.hAlign == TextStyle::AlignCenter ? top + height / 2 : top + (height - glyphHeight_) / 2;
        break;
    case TextStyle::VAlignBottom:
        py = top + height;
        break;
    case TextStyle::VAlignCenter:
        py = top + height / 2;
        break;
    default:
        break;
    }
    x = PixelMath::Clamp(px);
    y = PixelMath::Clamp(py);
}

void ListBox::FillRow(int row, const ::Color& color)
{
    if (row < 0 || row >= GetRowCount()) return;
    const int64_t y = static_cast<int64_t>(row) * ItemHeight - scrollY_;
    // With ItemHeight 16 a row 8 pixels above the top edge of the rows area is still filled (-8 +
    // 8 = 0), one 9 pixels above is not.
    if (y + ItemHeight / 2 < 0) return;
    Canvas& canvas = GetCanvas();
    canvas.SetPenColor(color);
    canvas.MoveTo(-scrollX_, PixelMath::Clamp(y + headerShown_));
    canvas.FillRect(TotalColumnWidth(), ItemHeight);
}

// Relies on Update having selected Font on the canvas. It visits every item, in view or not, so
// widths do not jump while scrolling.
void ListBox::MeasureColumns()
{
    Canvas& canvas = GetCanvas();
    const size_t columns = static_cast<size_t>(GetColumnCount());
    std::vector<int64_t> widest(columns, 0);
    for (size_t column = 0; column < columns && column < Headers.size(); ++column) {
        int w = 0, h = 0;
        canvas.TextExtent(Headers[column], w, h);
        widest[column] = w;
    }
    for (size_t i = 0; i < Items.size(); ++i) {
        int w = 0, h = 0;
        canvas.TextExtent(Items[i], w, h);
        // Item i belongs to column i % columns, so a single pass over the flat list covers all
        // columns.
        widest[i % columns] = std::max<int64_t>(widest[i % columns], w);
    }
    columnWidths_.resize(columns);
    for (size_t column = 0; column < columns; ++column)
        columnWidths_[column] = PixelMath::Clamp(widest[column] + 2 * static_cast<int64_t>(TextPadding));
}
