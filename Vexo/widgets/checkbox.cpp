#include "Vexo/widgets/checkbox.h"

#include <algorithm>

#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/soundproperty.h"
#include "Vexo/ui/yrobject.h"

namespace {

// The tick: two quadrilaterals as fractions of the box.
const float kTick[2][4][2] = {
    {{0.0f, 0.5f}, {0.0f, 0.56f}, {0.3f, 1.0f}, {0.3f, 0.7f}},
    {{1.0f, 0.06f}, {1.0f, 0.0f}, {0.3f, 0.7f}, {0.3f, 1.0f}},
};

}  // namespace

CheckBox::CheckBox()
{
    Width = 10;
    Height = 8;
}

CheckBox::~CheckBox() = default;

int CheckBox::GetTotalWidth() const
{
    return PixelMath::Clamp(static_cast<int64_t>(Width) + CaptionPadding + captionWidth_);
}

int CheckBox::GetTotalHeight() const
{
    return std::max(captionHeight_, Height);
}

namespace {

// CheckBox's own design properties, after its base's, in the order they are
// registered and applied.
void CheckBoxProperties(CheckBox& w, PropertyWalk walk)
{
    walk("Caption", w.Caption)("Font", w.Font)("MarkColor", w.MarkColor)
        ("Checked", w.Checked)("UseCheckedFont", w.UseCheckedFont)
        ("CheckedFont", w.CheckedFont)("CaptionPadding", w.CaptionPadding)
        .Sound("OnUncheckedSound", w.OnUncheckedSound)
        .Sound("OnCheckedSound", w.OnCheckedSound);
}

}  // namespace

void CheckBox::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Panel::ApplyProperties(object, prefix);
    CheckBoxProperties(*this, {object, prefix, PropertyWalk::Apply});
}

void CheckBox::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Panel::RegisterProperties(object, prefix);
    CheckBoxProperties(*this, {object, prefix, PropertyWalk::Register});
}

Control* CheckBox::HitTest(int x, int y)
{
    const int64_t px = x, py = y;
    const int64_t left = Left, top = Top, height = Height;
    const int64_t right = left + Width + CaptionPadding + captionWidth_;
    if (px < left || px >= right) return nullptr;
    const bool inBox = py >= top && py < top + height;
    const bool inCaption = py >= top + (height - captionHeight_) / 2 && py < top + (height + captionHeight_) / 2;
    return inBox || inCaption ? this : nullptr;
}

void CheckBox::Update()
{
    captionWidth_ = 0;
    captionHeight_ = 0;
    if (!Caption.empty()) {
        // Always with Font, also when drawn with CheckedFont.
        Canvas& canvas = GetCanvas();
        canvas.SetTextStyle(Font);
        int w = 0, h = 0;
        canvas.TextExtent(Caption, w, h);
        captionWidth_ = w;
        captionHeight_ = h;
    }
    Control::Update();
}

void CheckBox::Paint()
{
    Panel::Paint();
    if (Checked) DrawMark();
    DrawCaption();
}

void CheckBox::DrawMark()
{
    Canvas& canvas = GetCanvas();
    canvas.SetPenColor(MarkColor);
    for (const auto& quad : kTick) {
        Point points[4];
        for (int i = 0; i < 4; ++i)
            points[i] = Point(PixelMath::Trunc(static_cast<float>(Width) * quad[i][0]),
                              PixelMath::Trunc(static_cast<float>(Height) * quad[i][1]));
        canvas.FillPolygon(points, 4);
    }
}

void CheckBox::DrawCaption()
{
    if (Caption.empty()) return;
    Font.hAlign = TextStyle::AlignLeft;
    Font.vAlign = TextStyle::VAlignNone;
    Canvas& canvas = GetCanvas();
    canvas.SetTextStyle(Checked && UseCheckedFont ? CheckedFont : Font);

    const int top = PixelMath::Clamp((static_cast<int64_t>(Height) - captionHeight_) / 2);
    ShapeRect saved(0, 0, 0, 0);
    canvas.GetClipRect(saved);
    // Clipped to the box by the manager: open the clip over the caption.
    if (saved.right <= static_cast<int64_t>(Width) + 1 && saved.bottom <= static_cast<int64_t>(Height) + 1) {
        const ShapeRect widened(Width, top, GetTotalWidth(), GetTotalHeight());
        canvas.SetClipRect(&widened);
    }
    canvas.MoveTo(PixelMath::Add(Width, CaptionPadding), top);
    canvas.TextOut(Caption);
    canvas.SetClipRect(&saved);
}

void CheckBox::OnClick()
{
    Checked = !Checked;
    if (ControlManager* manager = GetManager()) manager->PlaySound(Checked ? OnCheckedSound : OnUncheckedSound);
    Panel::OnClick();
}
