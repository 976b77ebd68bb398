#include "Vexo/widgets/button.h"

#include "Vexo/ui/controlmanager.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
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

void Button::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Label::ApplyProperties(object, prefix);
    object.GetValue(prefix + "Color", Color);
    object.GetValue(prefix + "Flat", Flat);
    object.GetValue(prefix + "Selectable", Selectable);
    object.GetValue(prefix + "Down", Down);
    object.GetValue(prefix + "UseDownFont", UseDownFont);
    object.GetValue(prefix + "DownFont", DownFont);
    object.GetValue(prefix + "SoundName", SoundName);
    SoundProperty::Apply(object, prefix + "OnSoundName", OnSoundName);
    SoundProperty::Apply(object, prefix + "DownSoundName", DownSoundName);
    SoundProperty::Apply(object, prefix + "UpSoundName", UpSoundName);
    object.GetEnumIndex(prefix + "BevelStyle", BevelStyle);
    if (FitCaptionPadding < 0) {
        FitCaptionPadding = 0;
        Font.hAlign = TextStyle::AlignCenter;
        DownFont.hAlign = TextStyle::AlignCenter;
    }
}

void Button::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Label::RegisterProperties(object, prefix);
    object.AddProperty(Property(prefix + "Color", Color));
    object.AddProperty(Property(prefix + "Flat", Flat));
    object.AddProperty(Property(prefix + "Selectable", Selectable));
    object.AddProperty(Property(prefix + "Down", Down));
    object.AddProperty(Property(prefix + "UseDownFont", UseDownFont));
    object.AddProperty(Property(prefix + "DownFont", DownFont));
    object.AddProperty(Property(prefix + "SoundName", SoundName));
    object.AddProperty(SoundProperty::Make(prefix + "OnSoundName", OnSoundName));
    object.AddProperty(SoundProperty::Make(prefix + "DownSoundName", DownSoundName));
    object.AddProperty(SoundProperty::Make(prefix + "UpSoundName", UpSoundName));
    object.AddProperty(Property(prefix + "BevelStyle", BevelStyles(BevelStyle)));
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
