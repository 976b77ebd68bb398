#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/color.h"
#include "Vexo/display/shaperect.h"
#include "Vexo/files/stringlist.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/widgets/bitpanel.h"

// A panel that lists text items in rows (layout type 14). The row under the
// pointer is highlighted; a click chooses it (ItemIndex, reported through
// onChange when it changed) and hides the menu, and so does leaving it
// without a choice. With AutoSize the menu sizes itself to its items.
//
// Row i spans trunc((i + 0.5) x ItemHeight) .. + ItemHeight from the top:
// half a row stays free above the first row (and with AutoSize below the
// last and at both sides). A click in that bottom margin chooses -1.
//
//     menu->Items.Add("Buy");
//     menu->Items.Add("Sell");
//     menu->handlers.listener = this;
//     menu->handlers.onChange = ControlHandlers::Bind(this, &TradeUI::OnMenuChoice);
//     menu->Popup(anchorButton, 0, anchorButton->Height);
//
// A row height of 0 or less has no rows: nothing is highlighted, drawn or
// chosen (ItemIndex becomes -1 on a click).
class PopupMenu : public BitPanel {
public:
    PopupMenu();

    // Brings the menu to the front, shows it and paints it once, then places
    // it at the anchor's Left + x and Top + y, pulled back by 90 % of its
    // size unless that would leave the screen at the left or top. A null
    // anchor counts as one at (0, 0).
    void Popup(Control* anchor, int x, int y);
    // The absolute rectangle of row index; false outside the items.
    bool GetItemRect(int index, ShapeRect& rect) const;
    // The row under the pointer, -1 for none.
    int GetHotItem() const { return hotItem_; }

    // The panel's properties, then "HighlightColor", "Items", "ItemIndex",
    // "ItemHeight", "Font", "AutoSize".
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // AutoSize measures the items with the canvas's current text style; the
    // hot item is dropped while the pointer is elsewhere.
    void Update() override;
    // Background and glyph, highlight, items, bevel, children.
    void Paint() override;
    void OnMouseMove(int x, int y) override;
    // Hides the menu.
    void OnExit() override;
    // Chooses the hot item (onChange when it differs), hides, then onClick.
    void OnClick() override;
    // Fires onChange.
    virtual void OnSelectionChanged();
    // The onDrawItem handler's answer when there is one (the menu then draws
    // nothing for the row); otherwise the text at the pen, and false. The
    // rectangle is relative to the menu.
    virtual bool DrawItem(int index, const ShapeRect& rect);
    virtual void DrawHighlight();
    virtual void DrawItems();

    ::Color HighlightColor{0.0f, 0.0f, 0.8f, 0.5f};
    StringList Items;
    // The chosen row, -1 for none.
    int32_t ItemIndex = -1;
    // Row height in pixels.
    int32_t ItemHeight = 10;
    TextStyle Font;
    bool AutoSize = true;

protected:
    ~PopupMenu() override;

private:
    // Top of row index, relative to the menu.
    int RowTop(int index) const;

    int32_t hotItem_ = -1;
};
