#pragma once
#include "Vexo/base/color.h"

#include <cstdint>
#include <string>

class Control;

// Stamps a hidden template control at a row's place: the control moves by
// (dx, dy) for the lifetime of the stamp and back afterwards, so one
// template per column draws every row of a list.
class RowStamp {
public:
    RowStamp(Control* control, int dx, int dy);
    ~RowStamp();
    RowStamp(const RowStamp&) = delete;
    RowStamp& operator=(const RowStamp&) = delete;

    // Paints a label template with that caption (and text colour when given).
    static void PaintLabel(Control* control, const std::string& caption, const Color* color);
    // The width of the label's caption in its own font; 0 for no label.
    static int CaptionWidth(Control* control);
    // The sell/buy bar in the control's rectangle: the sell share (a
    // percent; 50 when it is no number) in fall green from the left, the
    // rest in rise red.
    static void FillSellBuyBar(Control* bar, float sellPercent);
    // A packed change colour (red in the low byte), made opaque.
    static Color Opaque(uint32_t packed);

private:
    Control* control_;
    int dx_;
    int dy_;
};
