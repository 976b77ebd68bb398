/*
 * Holds an integer in a range and pages it on a left press, leaving the conversion to and from
 * pixels to its tick. The tick reads Position when it is updated and writes it when dragged,
 * through a plain pointer to this bar.
 */
#include "Vexo/widgets/trackbar.h"

#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/widgets/trackbartick.h"

namespace {

PropertyEnum Orientations(int32_t index)
{
    return PropertyEnum({"VERTICAL", "HORIZONTAL"}, index);
}

}  // namespace

TrackBar::TrackBar() : tick_(RefPtr<TrackBarTick>::Adopt(new TrackBarTick(this)))
{
    AddChild(tick_);
}

TrackBar::~TrackBar()
{
    // The tick may outlive the bar if something else holds it; with no owner its methods leave the
    // bar alone.
    tick_->owner_ = nullptr;
}

namespace {

// TrackBar's own design properties, after its base's, in the order they are
// registered and applied.
void TrackBarProperties(TrackBar& w, PropertyWalk walk)
{
    walk("Position", w.Position)("Max", w.Max)("Min", w.Min)("PageSize", w.PageSize)
        .EnumIndex("Orientation", w.Orientation, Orientations);
}

}  // namespace

void TrackBar::ApplyProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::ApplyProperties(object, prefix);
    TrackBarProperties(*this, {object, prefix, PropertyWalk::Apply});
    tick_->ApplyProperties(object, prefix + "Tick.");
}

void TrackBar::RegisterProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::RegisterProperties(object, prefix);
    TrackBarProperties(*this, {object, prefix, PropertyWalk::Register});
    tick_->RegisterProperties(object, prefix + "Tick.");
}

void TrackBar::OnMouseDown(int button, int x, int y)
{
    // Keeps the bar alive for the base call should the onChange handler release it.
    RefPtr<Control> keep(this);
    if (button == 0) {
        // The tick's absolute place is made relative to the bar, as x and y are. Position is
        // stored before the notification, so a handler reads the new value.
        const bool before = IsHorizontal() ? x < static_cast<int64_t>(tick_->Left) - Left
                                           : y < static_cast<int64_t>(tick_->Top) - Top;
        Position = PixelMath::Step(Position, PageSize, before, Min, Max);
        OnPositionChanged();
    }
    BitPanel::OnMouseDown(button, x, y);
}

void TrackBar::OnPositionChanged()
{
    Fire(handlers.onChange);
}
