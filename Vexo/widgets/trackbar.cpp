#include "Vexo/widgets/trackbar.h"

#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/widgets/trackbartick.h"
#include "Vexo/ui/yrobject.h"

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
    tick_->owner_ = nullptr;
}

void TrackBar::ApplyProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::ApplyProperties(object, prefix);
    object.GetValue(prefix + "Position", Position);
    object.GetValue(prefix + "Max", Max);
    object.GetValue(prefix + "Min", Min);
    object.GetValue(prefix + "PageSize", PageSize);
    object.GetEnumIndex(prefix + "Orientation", Orientation);
    tick_->ApplyProperties(object, prefix + "Tick.");
}

void TrackBar::RegisterProperties(YRObject& object, const std::string& prefix)
{
    BitPanel::RegisterProperties(object, prefix);
    object.AddProperty(Property(prefix + "Position", Position));
    object.AddProperty(Property(prefix + "Max", Max));
    object.AddProperty(Property(prefix + "Min", Min));
    object.AddProperty(Property(prefix + "PageSize", PageSize));
    object.AddProperty(Property(prefix + "Orientation", Orientations(Orientation)));
    tick_->RegisterProperties(object, prefix + "Tick.");
}

void TrackBar::OnMouseDown(int button, int x, int y)
{
    RefPtr<Control> keep(this);
    if (button == 0) {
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
