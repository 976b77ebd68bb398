#include "Vexo/widgets/button.h"

#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/soundproperty.h"
#include "Vexo/ui/yrobject.h"

namespace {

PropertyEnum BevelStyles(int32_t index)
{
    return PropertyEnum({"BEVEL_NONE", "BEVEL_RAISED", "BEVEL_FLAT"}, index);
}

}  // namespace

Button::Button()
{
    Font.hAlign = TextStyle::AlignCenter;
    DownFont.hAlign = TextStyle::AlignCenter;
    AutoSize = false;
}

Button::~Button() = default;

namespace {

// Button's own design properties, after its base's, in the order they are
// registered and applied.
void ButtonProperties(Button& w, PropertyWalk walk)
{
    walk("Color", w.Color)("Flat", w.Flat)("Selectable", w.Selectable)("Down", w.Down)
        ("UseDownFont", w.UseDownFont)("DownFont", w.DownFont)("SoundName", w.SoundName)
        .Sound("OnSoundName", w.OnSoundName).Sound("DownSoundName", w.DownSoundName)
        .Sound("UpSoundName", w.UpSoundName)
        .EnumIndex("BevelStyle", w.BevelStyle, BevelStyles);
}

}  // namespace

void Button::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Label::ApplyProperties(object, prefix);
    ButtonProperties(*this, {object, prefix, PropertyWalk::Apply});
    if (FitCaptionPadding < 0) {
        FitCaptionPadding = 0;
        Font.hAlign = TextStyle::AlignCenter;
        DownFont.hAlign = TextStyle::AlignCenter;
    }
}

void Button::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Label::RegisterProperties(object, prefix);
    ButtonProperties(*this, {object, prefix, PropertyWalk::Register});
}

void Button::Paint()
{
    DrawFace();
    DrawBevel();
    Label::Paint();
}

void Button::DrawFace()
{
    Canvas& canvas = GetCanvas();
    canvas.SetPenColor(Color);
    canvas.MoveTo(0, 0);
    canvas.FillRect(Width, Height);
}

void Button::DrawBevel()
{
    if (Flat || !(Color.a > 0.0f)) return;
    Canvas& canvas = GetCanvas();
    if (BevelStyle == BEVEL_RAISED) {
        canvas.SetPenColor(Color);
        canvas.DrawBevel(Width, Height, Down);
    } else if (BevelStyle == BEVEL_FLAT) {
        canvas.SetPenColor(::Color(0.0f, 0.0f, 0.0f, Color.a * 0.9f));
        canvas.MoveTo(0, 0);
        canvas.Rectangle(Width, Height);
    }
}

void Button::DrawCaption()
{
    Canvas& canvas = GetCanvas();
    const float opacity = canvas.GetOpacity();
    if (!Enabled) canvas.SetOpacity(opacity * 0.5f);
    // The font is copied aside only when the pressed one stands in for it.
    TextStyle font;
    const bool downFont = Down && UseDownFont;
    if (downFont) {
        font = Font;
        Font = DownFont;
    }
    if (Down && !Flat) {
        // The pressed look: the caption sinks by one pixel.
        const int32_t left = Left;
        const int32_t top = Top;
        Left = PixelMath::Add(Left, 1);
        Top = PixelMath::Add(Top, 1);
        Label::DrawCaption();
        Left = left;
        Top = top;
    } else {
        Label::DrawCaption();
    }
    if (downFont) Font = font;
    canvas.SetOpacity(opacity);
}

void Button::OnMouseDown(int button, int x, int y)
{
    if (button == 0 && !Selectable) Down = true;
    Play(DownSoundName);
    Label::OnMouseDown(button, x, y);
}

void Button::OnMouseUp(int button, int x, int y, bool cancelled)
{
    if (cancelled) {
        if (!Selectable) Down = false;
    } else {
        if (button == 0) Down = Selectable ? !Down : false;
        Play(UpSoundName);
    }
    Label::OnMouseUp(button, x, y, cancelled);
}

void Button::OnEnter()
{
    Play(OnSoundName);
    Label::OnEnter();
}

void Button::OnExit()
{
    if (!Selectable) Down = false;
    Label::OnExit();
}

void Button::OnClick()
{
    Play(SoundName);
    Label::OnClick();
}

void Button::OnReleasePress()
{
    if (!Selectable) Down = false;
}

void Button::Play(const std::string& sound)
{
    ControlManager* manager = GetManager();
    if (!manager || sound.empty()) return;
    manager->PlaySound(sound);
}
