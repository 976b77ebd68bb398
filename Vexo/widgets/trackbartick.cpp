/*
 * Converts between the bar's Position and the place of the tick's centre. At rest, Update derives
 * the place from Position; during a drag the direction turns round and OnMouseMove derives
 * Position from the place. KeepOnBar limits the tick in both cases.
 */
#include "Vexo/widgets/trackbartick.h"

#include "Vexo/display/pixelmath.h"
#include "Vexo/widgets/trackbar.h"

TrackBarTick::TrackBarTick(TrackBar* owner) : owner_(owner)
{
    Width = 16;
    Height = 15;
    BevelStyle = BEVEL_RAISED;
    Draggable = true;
}

TrackBarTick::~TrackBarTick() = default;

void TrackBarTick::Update()
{
    // Skipped during a drag, or the tick would jump back to the place of a whole step. Max above
    // Min also keeps the divisor from being zero. For a bar at 100, 200 wide, range 0 to 10 and
    // Position 5, a 16 wide tick gets Left 192.
    if (owner_ && !IsDragging() && owner_->Max > owner_->Min) {
        const TrackBar& bar = *owner_;
        const int64_t offset = static_cast<int64_t>(bar.Position) - bar.Min;
        const int64_t range = static_cast<int64_t>(bar.Max) - bar.Min;
        if (bar.IsHorizontal())
            Left = PixelMath::Clamp(static_cast<int64_t>(PixelMath::MulDiv(offset, bar.Width, range)) + bar.Left -
                                    Width / 2);
        else
            Top = PixelMath::Clamp(static_cast<int64_t>(PixelMath::MulDiv(offset, bar.Height, range)) + bar.Top -
                                   Height / 2);
    }
    KeepOnBar();
    BitPanel::Update();
}

namespace {

// Centres the tick across the bar (across, breadth) and keeps its centre on
// the bar's length (along, length).
void HoldOnBar(int32_t& along, int32_t& across, int32_t size, int32_t breadth, int64_t barAlong, int64_t barLength,
               int64_t barAcross, int64_t barBreadth)
{
    across = PixelMath::Clamp(barAcross + (barBreadth - breadth) / 2);
    // The centre is held, not the edges, so the tick may overhang either end by half its size: on
    // that bar Left runs from 92 to 292.
    const int64_t centre = static_cast<int64_t>(along) + size / 2;
    if (centre < barAlong)
        along = PixelMath::Clamp(barAlong - size / 2);
    else if (centre > barAlong + barLength)
        along = PixelMath::Clamp(barAlong + barLength - size / 2);
}

}  // namespace

void TrackBarTick::KeepOnBar()
{
    if (!owner_) return;
    const TrackBar& bar = *owner_;
    if (bar.IsHorizontal())
        HoldOnBar(Left, Top, Width, Height, bar.Left, bar.Width, bar.Top, bar.Height);
    else
        HoldOnBar(Top, Left, Height, Width, bar.Top, bar.Height, bar.Left, bar.Width);
}

void TrackBarTick::OnMouseMove(int x, int y)
{
    if (!owner_ || !IsDragging() || owner_->Max <= owner_->Min) return;
    RefPtr<Control> keep(this);
    RefPtr<TrackBar> bar = owner_;
    const int64_t range = static_cast<int64_t>(bar->Max) - bar->Min;
    const int64_t length = bar->IsHorizontal() ? bar->Width : bar->Height;
    // A bar without length gives the tick nothing to measure against.
    if (length <= 0) return;
    const int64_t along = bar->IsHorizontal() ? static_cast<int64_t>(Left) + Width / 2 - bar->Left
                                              : static_cast<int64_t>(Top) + Height / 2 - bar->Top;
    // The inverse of Update: Left 192 puts the centre 100 along the bar, and 10 * 100 / 200 gives
    // 5. A centre beyond the ends is caught by the clamp below.
    const int64_t position = static_cast<int64_t>(bar->Min) + PixelMath::MulDiv(range, along, length);
    bar->Position = PixelMath::ClampToRange(position, bar->Min, bar->Max);
    bar->OnPositionChanged();
    BitPanel::OnMouseMove(x, y);
}
