/*
 * Draws a rise or fall arrow through an existing label, whose caption and text colour change just
 * for the length of one paint call.
 */
#include "source/realtime/signalsign.h"

#include "Vexo/widgets/label.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"

#include <string>
#include <utility>

void PaintSignalSign(Label& sign, int kind, int x, int y)
{
    std::string caption = StringPreset::GetString(kind == 0 ? StringId::kRiseArrow : StringId::kFallArrow);
    std::swap(sign.Caption, caption);
    const Color colour = sign.Font.textColor;
    sign.Font.textColor = kind == 0 ? kRiseDec3 : kFallDec3;
    // The shift is the target less the label's own place: a label at 10 painted at 25 moves by 15.
    PaintControlMoved(&sign, x - sign.Left, y - sign.Top);
    sign.Font.textColor = colour;
    std::swap(sign.Caption, caption);
}
