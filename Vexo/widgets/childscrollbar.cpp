/*
 * Keeps a scroll bar attached to one edge of the control that owns it. A derived bar passes the
 * overflow of its owner's content to FitToOwner, which sets the range, decides visibility from
 * that range and then copies the owner's current geometry. Orientation selects both the alignment
 * names and the axis that is followed.
 */
#include "Vexo/widgets/childscrollbar.h"

#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/yrobject.h"

ChildScrollBar::ChildScrollBar(Control* owner, int orientation) : owner_(owner)
{
    Orientation = orientation;
    if (owner) {
        Left = owner->Left;
        Top = owner->Top;
    }
    Width = 16;
    Height = 16;
}

ChildScrollBar::~ChildScrollBar() = default;

void ChildScrollBar::ApplyProperties(YRObject& object, const std::string& prefix)
{
    ScrollBar::ApplyProperties(object, prefix);
    object.GetEnumIndex(prefix + "ParentAlign", ParentAlign);
}

void ChildScrollBar::RegisterProperties(YRObject& object, const std::string& prefix)
{
    // Both lists use the same indices 0, 1 and 2, so ParentAlign stores the same number whichever
    // names are shown.
    const PropertyEnum aligns(IsHorizontal() ? std::vector<std::string>{"PA_BOTTOM", "PA_TOP", "PA_NONE"}
                                             : std::vector<std::string>{"PA_RIGHT", "PA_LEFT", "PA_NONE"},
                              ParentAlign);
    object.AddProperty(Property(prefix + "ParentAlign", aligns));
    ScrollBar::RegisterProperties(object, prefix);
}

void ChildScrollBar::FollowOwner()
{
    if (!owner_ || ParentAlign == PA_NONE) return;
    if (IsHorizontal()) {
        // With the owner's Top at 50 and a bar 16 high, PA_TOP gives 34.
        if (ParentAlign == PA_BOTTOM)
            Top = PixelMath::Add(owner_->Top, owner_->Height);
        else if (ParentAlign == PA_TOP)
            Top = PixelMath::Add(owner_->Top, -static_cast<int64_t>(Height));
        Left = owner_->Left;
        Width = owner_->Width;
        return;
    }
    if (ParentAlign == PA_RIGHT)
        Left = PixelMath::Add(owner_->Left, owner_->Width);
    else if (ParentAlign == PA_LEFT)
        Left = PixelMath::Add(owner_->Left, -static_cast<int64_t>(Width));
    Top = owner_->Top;
    Height = owner_->Height;
}

void ChildScrollBar::SetExcess(int64_t excess)
{
    Min = 0;
    Max = excess > 0 ? PixelMath::Clamp(excess) : 0;
    Position = PixelMath::ClampToRange(Position, Min, Max);
}

void ChildScrollBar::FitToOwner(int64_t excess, bool autoScroll, bool forced)
{
    SetExcess(excess);
    // Reads the range that SetExcess has just written, so the order matters.
    Visible = (autoScroll && Min < Max) || forced;
    FollowOwner();
}
