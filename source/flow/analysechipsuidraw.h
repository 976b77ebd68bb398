#pragma once
// The colours, string ids and small drawing helpers the parts of
// AnalyseChipsUI share (the screen's own sources only).
#include "source/flow/analysechipsui.h"

#include "Vexo/base/color.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/palette.h"
#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace analysechips {

const Color kAxisGrey{0.298f, 0.298f, 0.298f, 1.0f};
const Color kStrengthFall{0.0f, 0.7137f, 0.0f, 1.0f};
// Bytes as the charts give them.
const Color kBand{0x88 / 255.0f, 0x77 / 255.0f, 0x2c / 255.0f, 0x80 / 255.0f};
constexpr size_t kCaptionLimit = 63;

// A value that is not finite (a ratio of 0 / 0 or x / 0) draws no bar.
inline bool Drawable(float v) { return std::isfinite(v); }

// A share or ratio as a cell text: "-" when it is not a number.
inline std::string RatioText(float v)
{
    return std::isfinite(v) ? StringPreset::GetString(StringId::kFormatTwoDecimals, v) : "-";
}

// x / y in floating point as the tables show it.
inline float Divide(float x, float y) { return x / y; }

// The label painted dy pixels below its place.
inline void ShiftPaint(Label* label, int dy)
{
    if (!label)
        return;
    label->Top += dy;
    label->Paint();
    label->Top -= dy;
}

// The text drawn right-aligned and vertically centred in its cell.
inline void AlignRight(ListBox* list, const ShapeRect& rect)
{
    Canvas& canvas = list->GetCanvas();
    TextStyle style = list->Font;
    style.hAlign = TextStyle::AlignRight;
    style.vAlign = TextStyle::VAlignCenter;
    canvas.SetTextStyle(style);
    canvas.MoveTo(rect.right - list->TextPadding, rect.top + list->ItemHeight / 2);
}

inline void SetColour(ListBox* list, const Color& color)
{
    TextStyle style = list->GetCanvas().GetTextStyle();
    style.textColor = color;
    list->GetCanvas().SetTextStyle(style);
}

// The place of a button in its group, -1 for none of them (or null).
template <size_t N>
int IndexOf(Button* const (&buttons)[N], const Control* button)
{
    for (size_t i = 0; button && i < N; ++i)
        if (buttons[i] == button)
            return static_cast<int>(i);
    return -1;
}

// The grey line along the bottom of every shown row of a table (a list's
// paint slot; analysechipsuitables.cpp).
void PaintRowLines(Control* sender);

inline int PeriodPosition(int days)
{
    for (int k = 0; k < AnalyseChipsUI::kPeriods; ++k)
        if (AnalyseChipsUI::kPeriodDays[k] == days)
            return k;
    return -1;
}

}  // namespace analysechips
