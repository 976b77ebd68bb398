#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/refcountable.h"
#include "Vexo/widgets/bitpanel.h"

class DragBar;
class ScrollButton;

// An integer Position within [Min, Max] shown by a thumb (DragBar) on a
// track between two arrow buttons (layout type 6). An arrow press or a
// press on the track steps Position by PageSize; dragging the thumb sets it
// in proportion. Every change is reported through OnPositionChanged, which
// fires the onChange handler.
//
// Update (every frame) clamps Position and lays the arrows, track and thumb
// out; set Position, Min, Max and PageSize directly. With Max <= Min the
// thumb is neither drawn nor hit and cannot be dragged.
//
// Children, in order: the minus button, the plus button, the drag bar.
class ScrollBar : public BitPanel {
public:
    enum { VERTICAL = 0, HORIZONTAL = 1 };

    ScrollBar();

    ScrollButton* GetMinusButton() const { return minus_.Get(); }
    ScrollButton* GetPlusButton() const { return plus_.Get(); }
    DragBar* GetDragBar() const { return dragBar_.Get(); }
    bool IsHorizontal() const { return Orientation == HORIZONTAL; }
    // The absolute rectangle between the arrows, as of the last Update.
    int TrackLeft() const { return trackLeft_; }
    int TrackTop() const { return trackTop_; }
    int TrackWidth() const { return trackWidth_; }
    int TrackHeight() const { return trackHeight_; }
    // The thumb's shortest length along the track: the drag bar glyph's
    // natural length, else 16 (horizontal) or 15 (vertical).
    int MinimumThumbLength() const;

    // The panel's properties, then "Position", "Max", "Min", "PageSize",
    // "AutoDragSize", "DraggedSoundName", "Orientation", and the parts'
    // prefixed "MinusButton.", "PlusButton.", "DragBar.".
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // Track, thumb length (AutoDragSize), Position clamped, then the parts.
    void Update() override;
    // A left press before the thumb pages back, elsewhere forward.
    void OnMouseDown(int button, int x, int y) override;
    // Fires onChange.
    virtual void OnPositionChanged();

    int32_t Position = 0;
    int32_t Max = 10;
    int32_t Min = 0;
    int32_t PageSize = 1;
    // Size the thumb from the range.
    bool AutoDragSize = false;
    // Played on every move of a thumb drag.
    std::string DraggedSoundName;
    int32_t Orientation = HORIZONTAL;

protected:
    ~ScrollBar() override;

private:
    RefPtr<ScrollButton> minus_;
    RefPtr<ScrollButton> plus_;
    RefPtr<DragBar> dragBar_;
    int32_t trackLeft_ = 0;
    int32_t trackTop_ = 0;
    int32_t trackWidth_ = 0;
    int32_t trackHeight_ = 0;
};
