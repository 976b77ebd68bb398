/*
 * Keeps an integer Position inside a range and lays out the bar that shows it. Update derives the
 * track from the bar's rectangle and its two buttons, may size the thumb from that track, and
 * clamps Position before the base class updates the panel. A left press pages Position and then
 * calls OnPositionChanged, the same call the buttons make after a step of their own. The parts
 * point back to the bar, and the destructor cuts those links.
 */
#include "Vexo/widgets/scrollbar.h"

#include "Vexo/display/image.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/soundproperty.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/widgets/dragbar.h"
#include "Vexo/widgets/scrollbutton.h"

namespace {

PropertyEnum Orientations(int32_t index)
{
    return PropertyEnum({"VERTICAL", "HORIZONTAL"}, index);
}

}  // namespace

ScrollBar::ScrollBar()
    : minus_(RefPtr<ScrollButton>::Adopt(new ScrollButton(this, false))),
      plus_(RefPtr<ScrollButton>::Adopt(new ScrollButton(this, true))),
      dragBar_(RefPtr<DragBar>::Adopt(new DragBar(this)))
{
    AddChild(minus_);
    AddChild(plus_);
    AddChild(dragBar_);
}

ScrollBar::~ScrollBar()
{
    // A part kept alive elsewhere must not reach back to us.
    minus_->owner_ = nullptr;
    plus_->owner_ = nullptr;
    dragBar_->owner_ = nullptr;
}

// The image's size is scaled by the glyph's own factor and cut to a whole number: a 64 pixel wide
// image with a glyph width of 0.25 gives 16. Without a loaded texture the fixed lengths apply.
int ScrollBar::MinimumThumbLength() const
{
    const ::Glyph& glyph = dragBar_->Glyph;
    if (glyph.image && glyph.image->GetTexture()) {
        if (IsHorizontal()) return PixelMath::Trunc(static_cast<float>(glyph.image->GetWidth()) * glyph.width);
        return PixelMath::Trunc(static_cast<float>(glyph.image->GetHeight()) * glyph.height);
    }
    return IsHorizontal() ? 16 : 15;
}

namespace {

// ScrollBar's own design properties, after its base's, in the order they are
// registered and applied.
void ScrollBarProperties(ScrollBar& w, PropertyWalk walk)
{
    walk("Position", w.Position)("Max", w.Max)("Min", w.Min)("PageSize", w.PageSize)
        ("AutoDragSize", w.AutoDragSize).Sound("DraggedSoundName", w.DraggedSoundName)
        .EnumIndex("Orientation", w.Orientation, Orientations);
}

}  // namespace

void ScrollBar::ApplyProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::ApplyProperties(object, prefix);
    // ScrollBarProperties serves both this and RegisterProperties, so the names and their order
    // stay the same in both. Add a new property there, not here.
    ScrollBarProperties(*this, {object, prefix, PropertyWalk::Apply});
    minus_->ApplyProperties(object, prefix + "MinusButton.");
    plus_->ApplyProperties(object, prefix + "PlusButton.");
    dragBar_->ApplyProperties(object, prefix + "DragBar.");
}

void ScrollBar::RegisterProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::RegisterProperties(object, prefix);
    ScrollBarProperties(*this, {object, prefix, PropertyWalk::Register});
    minus_->RegisterProperties(object, prefix + "MinusButton.");
    plus_->RegisterProperties(object, prefix + "PlusButton.");
    dragBar_->RegisterProperties(object, prefix + "DragBar.");
}

void ScrollBar::Update()
{
    // Reading the button sizes before the buttons are updated is sound: their Update changes only
    // their position and breadth, not their length along the bar. A bar 200 wide with two 16 wide
    // buttons leaves a track of 168.
    if (IsHorizontal()) {
        trackLeft_ = PixelMath::Add(Left, minus_->Width);
        trackTop_ = Top;
        trackWidth_ = PixelMath::Clamp(static_cast<int64_t>(Width) - plus_->Width - minus_->Width);
        trackHeight_ = Height;
    } else {
        trackLeft_ = Left;
        trackTop_ = PixelMath::Add(Top, minus_->Height);
        trackWidth_ = Width;
        trackHeight_ = PixelMath::Clamp(static_cast<int64_t>(Height) - plus_->Height - minus_->Height);
    }

    if (AutoDragSize) {
        // Needs the track computed above. A track of 168 with Min 0 and Max 10 has 11 steps and
        // gives 15, which is then raised to the 16 of a horizontal bar without a glyph image.
        const int64_t steps = static_cast<int64_t>(Max) - Min + 1;
        const int64_t track = IsHorizontal() ? trackWidth_ : trackHeight_;
        const int minimum = MinimumThumbLength();
        // An empty range (Max one below Min) has no thumb length of its own.
        int length = steps != 0 ? PixelMath::Clamp(track / steps) : minimum;
        if (length < minimum) length = minimum;
        if (IsHorizontal())
            dragBar_->Width = length;
        else
            dragBar_->Height = length;
    }

    // Position, Min and Max are public fields that can be set without a check, so the range is
    // restored here, before the parts read Position.
    Position = PixelMath::ClampToRange(Position, Min, Max);

    BitPanel::Update();
}

void ScrollBar::OnMouseDown(int button, int x, int y)
{
    // The onChange handler may release the bar, and the base call below still needs it.
    RefPtr<Control> keep(this);
    if (button == 0) {
        // x and y count from the bar's corner while the thumb's Left and Top are absolute: with
        // the bar at 10 and the thumb at 60, a press at x below 50 pages back.
        const bool before = IsHorizontal() ? x < static_cast<int64_t>(dragBar_->Left) - Left
                                           : y < static_cast<int64_t>(dragBar_->Top) - Top;
        Position = PixelMath::Step(Position, PageSize, before, Min, Max);
        OnPositionChanged();
    }
    BitPanel::OnMouseDown(button, x, y);
}

void ScrollBar::OnPositionChanged()
{
    Fire(handlers.onChange);
}
