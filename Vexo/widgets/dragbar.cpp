/*
 * Ties a thumb's pixel place to its scroll bar's value in both directions. When idle, Update turns
 * Position into an offset along the track; during a drag, OnMouseMove turns the offset back into
 * Position and reports it through the bar. Both scale by the free length, which is the track minus
 * the thumb.
 */
#include "Vexo/widgets/dragbar.h"

#include <algorithm>

#include "Vexo/display/image.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/widgets/scrollbar.h"

DragBar::DragBar(ScrollBar* owner) : owner_(owner)
{
    BevelStyle = BEVEL_RAISED;
    Draggable = true;
}

DragBar::~DragBar() = default;

bool DragBar::HasRange() const
{
    // A true result also proves that owner_ is set and that Max - Min is at least 1, which Update
    // needs for its division.
    return owner_ && owner_->Min < owner_->Max;
}

Control* DragBar::HitTest(int x, int y)
{
    return HasRange() ? BitPanel::HitTest(x, y) : nullptr;
}

void DragBar::Update()
{
    // During a drag the pointer decides the place; recomputing it from the rounded Position would
    // make the thumb jump between steps.
    if (HasRange() && !IsDragging()) {
        const ScrollBar& bar = *owner_;
        const int64_t offset = static_cast<int64_t>(bar.Position) - bar.Min;
        const int64_t range = static_cast<int64_t>(bar.Max) - bar.Min;
        if (bar.IsHorizontal()) {
            const int64_t span = static_cast<int64_t>(bar.TrackWidth()) - Width;
            // Track 100 and Width 20 leave a span of 80, so Position 5 in 0..10 puts the thumb 40
            // past TrackLeft.
            Left = PixelMath::Add(bar.TrackLeft(), PixelMath::MulDiv(offset, span, range));
            Top = bar.TrackTop();
            Height = bar.TrackHeight();
        } else {
            const int64_t span = static_cast<int64_t>(bar.TrackHeight()) - Height;
            Top = PixelMath::Add(bar.TrackTop(), PixelMath::MulDiv(offset, span, range));
            Left = bar.TrackLeft();
            Width = bar.TrackWidth();
        }
    }
    BitPanel::Update();
}

void DragBar::Paint()
{
    if (!HasRange()) return;
    if (!Glyph.image) {
        BitPanel::Paint();
        return;
    }
    // Three pieces along the track: both ends at their natural proportions,
    // the middle stretched.
    const bool horizontal = owner_->IsHorizontal();
    const float imageLength = static_cast<float>(horizontal ? Glyph.image->GetWidth() : Glyph.image->GetHeight());
    const float w = horizontal ? Glyph.width : Glyph.height;
    const float u = horizontal ? Glyph.x : Glyph.y;
    const int d = PixelMath::Trunc(imageLength * w);
    // d is a divisor below, so zero has to leave here.
    if (d <= 0) return;
    const int length = horizontal ? Width : Height;
    const int breadth = horizontal ? Height : Width;
    // A quarter of the source, but at most half the thumb so that the ends don't overlap: d 40 and
    // length 12 give 6, not 10.
    const int cap = std::min(d / 4, length / 2);

    ::Glyph piece = Glyph;
    piece.Stretch = true;
    float& pieceStart = horizontal ? piece.x : piece.y;
    float& pieceLength = horizontal ? piece.width : piece.height;
    const float df = static_cast<float>(d);
    Canvas& canvas = GetCanvas();
    auto drawAt = [&](int along, int size) {
        if (horizontal) {
            canvas.MoveTo(along, 0);
            canvas.DrawGlyphSized(size, breadth, piece, false);
        } else {
            canvas.MoveTo(0, along);
            canvas.DrawGlyphSized(breadth, size, piece, false);
        }
    };

    // Image pixels become glyph fractions: with d 40 and cap 10 the ends take w / 4 each and the
    // middle w / 2.
    pieceLength = static_cast<float>(cap) * w / df;
    drawAt(0, cap);
    pieceStart = static_cast<float>(d - cap) * w / df + u;
    drawAt(PixelMath::Add(length, -static_cast<int64_t>(cap)), cap);
    pieceStart = static_cast<float>(cap) * w / df + u;
    pieceLength = static_cast<float>(d - 2 * cap) * w / df;
    drawAt(cap, PixelMath::Clamp(static_cast<int64_t>(length) - 2 * static_cast<int64_t>(cap)));
}

void DragBar::OnMouseMove(int x, int y)
{
    RefPtr<Control> keep(this);
    if (IsDragging() && HasRange()) {
        RefPtr<ScrollBar> bar = owner_;
        const bool horizontal = bar->IsHorizontal();
        int32_t& along = horizontal ? Left : Top;
        int32_t& across = horizontal ? Top : Left;
        const int64_t trackStart = horizontal ? bar->TrackLeft() : bar->TrackTop();
        const int64_t span = static_cast<int64_t>(horizontal ? bar->TrackWidth() : bar->TrackHeight()) -
                             (horizontal ? Width : Height);
        int64_t position = bar->Position;
        // A track no longer than the thumb neither snaps it nor moves the value.
        if (span > 0) {
            along = PixelMath::Clamp(std::clamp<int64_t>(along, trackStart, trackStart + span));
            const int64_t range = static_cast<int64_t>(bar->Max) - bar->Min;
            // The inverse of Update: range 10, span 80 and a thumb 40 past the start give Min + 5.
            position = PixelMath::MulDiv(range, along - trackStart, span) + static_cast<int64_t>(bar->Min);
            across = horizontal ? bar->TrackTop() : bar->TrackLeft();
        }
        bar->Position = PixelMath::ClampToRange(position, bar->Min, bar->Max);
        if (ControlManager* manager = GetManager()) manager->PlaySound(bar->DraggedSoundName);
        bar->OnPositionChanged();
    }
    BitPanel::OnMouseMove(x, y);
}
