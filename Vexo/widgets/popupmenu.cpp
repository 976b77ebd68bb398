/*
 * Runs a popup list from pointer to choice: OnMouseMove turns the pointer's height into hotItem_,
 * DrawHighlight marks that row, and OnClick copies it to ItemIndex. ItemHeight governs the whole
 * geometry, and with AutoSize Update rewrites it together with Width and Height. The half-row
 * offset is computed separately in GetItemRect, OnMouseMove and RowTop, so a change to one must be
 * made in the others.
 */
#include "Vexo/widgets/popupmenu.h"

#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/yrobject.h"

PopupMenu::PopupMenu() = default;

PopupMenu::~PopupMenu() = default;

void PopupMenu::Popup(Control* anchor, int x, int y)
{
    // Painting can run an onDrawItem handler that drops the last outside reference; this one keeps
    // the menu alive until it is placed.
    RefPtr<Control> keep(this);
    BringToFront();
    Show();
    Paint();
    const int64_t anchorLeft = anchor ? anchor->Left : 0;
    const int64_t anchorTop = anchor ? anchor->Top : 0;
    // With Width 100 and x 0, an anchor at 300 puts the menu at 210. An anchor at 50 would give
    // -40, so the menu starts at 50 instead. Each axis is decided on its own.
    const int64_t left = anchorLeft + x - PixelMath::Trunc(static_cast<float>(Width) * 0.9f);
    const int64_t top = anchorTop + y - PixelMath::Trunc(static_cast<float>(Height) * 0.9f);
    Left = PixelMath::Clamp(left < 0 ? anchorLeft + x : left);
    Top = PixelMath::Clamp(top < 0 ? anchorTop + y : top);
}

bool PopupMenu::GetItemRect(int index, ShapeRect& rect) const
{
    if (index < 0 || index >= Items.Count()) return false;
    // Same rows as RowTop, but moved by Top to match the absolute rectangle: height 15 puts row 1
    // at 15 + 7 = 22 below it.
    const int64_t top = static_cast<int64_t>(Top) + static_cast<int64_t>(index) * ItemHeight + ItemHeight / 2;
    rect = ShapeRect(Left, PixelMath::Clamp(top), PixelMath::Add(Left, Width), PixelMath::Clamp(top + ItemHeight));
    return true;
}

namespace {

// PopupMenu's own design properties, after its base's, in the order they are
// registered and applied.
void PopupMenuProperties(PopupMenu& w, PropertyWalk walk)
{
    walk("HighlightColor", w.HighlightColor)("Items", w.Items)("ItemIndex", w.ItemIndex)
        ("ItemHeight", w.ItemHeight)("Font", w.Font)("AutoSize", w.AutoSize);
}

}  // namespace

void PopupMenu::ApplyProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::ApplyProperties(object, prefix);
    PopupMenuProperties(*this, {object, prefix, PropertyWalk::Apply});
}

void PopupMenu::RegisterProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::RegisterProperties(object, prefix);
    PopupMenuProperties(*this, {object, prefix, PropertyWalk::Register});
}

void PopupMenu::Update()
{
    if (AutoSize) {
        Canvas& canvas = GetCanvas();
        int widest = 0;
        // Each item leaves its text height as the row height, so the last
        // item's counts.
        for (const std::string& item : Items.Lines()) {
            // Starting h at the current row height keeps that height if the measurement leaves h
            // untouched.
            int w = 0, h = ItemHeight;
            canvas.TextExtent(item, w, h);
            if (w > widest) widest = w;
            ItemHeight = h;
        }
        if (Items.Empty()) {
            Width = ItemHeight;
            Height = ItemHeight;
        } else {
            // The extra row height is the margin, half a row on each side. Three items 16 high
            // with a widest text of 80 make a menu of 96 x 64.
            Width = PixelMath::Add(widest, ItemHeight);
            Height = PixelMath::Clamp(static_cast<int64_t>(ItemHeight) * (static_cast<int64_t>(Items.Count()) + 1));
        }
    }
    if (!IsHovered()) hotItem_ = -1;
    BitPanel::Update();
}

void PopupMenu::Paint()
{
    DrawBackground();
    DrawHighlight();
    DrawItems();
    DrawBevel();
    Control::Paint();
}

void PopupMenu::OnMouseMove(int x, int y)
{
    hotItem_ = -1;
    if (ItemHeight > 0) {
        // Toward zero, so the half row above the first row is row 0.
        const int64_t row = (static_cast<int64_t>(y) - ItemHeight / 2) / ItemHeight;
        // With ItemHeight 20 and three items, y from 0 to 29 is row 0 and y = 30 starts row 1; y =
        // 70 computes row 3, which does not exist, so hotItem_ stays -1.
        if (row >= 0 && row < Items.Count()) hotItem_ = static_cast<int32_t>(row);
    }
    BitPanel::OnMouseMove(x, y);
}

void PopupMenu::OnExit()
{
    // Holds the menu through the base call, in case hiding it leads to its release.
    RefPtr<Control> keep(this);
    Hide();
    BitPanel::OnExit();
}

void PopupMenu::OnClick()
{
    // The onChange handler may release the menu, and Hide and the base call still need it.
    RefPtr<Control> keep(this);
    if (hotItem_ != ItemIndex) {
        // Stored before the notification so that a handler reading ItemIndex sees the new choice.
        ItemIndex = hotItem_;
        OnSelectionChanged();
    }
    Hide();
    BitPanel::OnClick();
}

void PopupMenu::OnSelectionChanged() { Fire(handlers.onChange); }

bool PopupMenu::DrawItem(int index, const ShapeRect& rect)
{
    if (handlers.listener && handlers.onDrawItem) return Fire(handlers.onDrawItem, index, rect);
    if (index >= 0 && index < Items.Count()) GetCanvas().TextOut(Items[static_cast<size_t>(index)]);
    return false;
}

void PopupMenu::DrawHighlight()
{
    if (Items.Empty()) {
        hotItem_ = -1;
        return;
    }
    // Items may have been removed since the last mouse move, so an index past the end falls back
    // to the last row.
    if (hotItem_ >= Items.Count()) hotItem_ = Items.Count() - 1;
    if (hotItem_ < 0 || ItemHeight <= 0) return;
    Canvas& canvas = GetCanvas();
    canvas.MoveTo(0, RowTop(hotItem_));
    canvas.SetPenColor(HighlightColor);
    canvas.FillRect(Width, ItemHeight);
}

void PopupMenu::DrawItems()
{
    if (ItemHeight <= 0) return;
    Canvas& canvas = GetCanvas();
    // Set once for the whole list, so a handler that changes the canvas style also affects the
    // rows after its own.
    canvas.SetTextStyle(Font);
    const int half = ItemHeight / 2;
    for (int i = 0; i < Items.Count(); ++i) {
        const int top = RowTop(i);
        const ShapeRect rect(half, top, PixelMath::Add(Width, half), PixelMath::Add(top, ItemHeight));
        canvas.MoveTo(half, top);
        DrawItem(i, rect);
    }
}

int PopupMenu::RowTop(int index) const
{
    // Truncated after adding the half row: height 15 puts row 1 at 22.5, so 22.
    return PixelMath::Trunc((static_cast<float>(index) + 0.5f) * static_cast<float>(ItemHeight));
}
