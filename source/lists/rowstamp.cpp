#include "source/lists/rowstamp.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/label.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"

#include <algorithm>
#include <cmath>

RowStamp::RowStamp(Control* control, int dx, int dy) : control_(control), dx_(dx), dy_(dy)
{
    control_->Left += dx_;
    control_->Top += dy_;
}

RowStamp::~RowStamp()
{
    control_->Left -= dx_;
    control_->Top -= dy_;
}

void RowStamp::PaintLabel(Control* control, const std::string& caption, const Color* color)
{
    auto* label = dynamic_cast<Label*>(control);
    if (!label)
        return;
    label->Caption = caption;
    if (color)
        label->Font.textColor = *color;
    label->Paint();
}

int RowStamp::CaptionWidth(Control* control)
{
    auto* label = dynamic_cast<Label*>(control);
    if (!label)
        return 0;
    label->Update();
    Canvas& canvas = label->GetCanvas();
    canvas.SetTextStyle(label->Font);
    int width = 0;
    int height = 0;
    canvas.TextExtent(label->Caption, width, height);
    return width;
}

Color RowStamp::Opaque(uint32_t packed)
{
    return Color(static_cast<float>(packed & 0xFF) / 255.0f, static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
                 static_cast<float>((packed >> 16) & 0xFF) / 255.0f, 1.0f);
}

void RowStamp::FillSellBuyBar(Control* bar, float sellPercent)
{
    const float percent = std::isfinite(sellPercent) ? std::max(0.0f, std::min(100.0f, sellPercent)) : 50.0f;
    const float w = static_cast<float>(bar->Width);
    const float s = w * percent / 100.0f;
    const float x = static_cast<float>(bar->Left);
    const float y = static_cast<float>(bar->Top);
    const float h = static_cast<float>(bar->Height);
    SetDrawColor(&kRise);
    FillRect(x + s, y, w - s, h);
    SetDrawColor(&kFall);
    FillRect(x, y, s, h);
}
