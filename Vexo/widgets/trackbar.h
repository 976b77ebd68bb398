#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/refcountable.h"
#include "Vexo/widgets/bitpanel.h"

class TrackBarTick;

// A slider (layout type 7): a thumb (the tick) centred on Position along the
// whole bar, Min at the bar's start and Max at its end. A press on the bar
// steps Position by PageSize towards the press; dragging the tick sets it in
// proportion. Changes are reported through OnPositionChanged (onChange).
class TrackBar : public BitPanel {
public:
    enum { VERTICAL = 0, HORIZONTAL = 1 };

    TrackBar();

    TrackBarTick* GetTick() const { return tick_.Get(); }
    bool IsHorizontal() const { return Orientation == HORIZONTAL; }

    // The panel's properties, then "Position", "Max", "Min", "PageSize",
    // "Orientation", and the tick's prefixed "Tick.".
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    void OnMouseDown(int button, int x, int y) override;
    // Fires onChange.
    virtual void OnPositionChanged();

    int32_t Position = 0;
    int32_t Max = 10;
    int32_t Min = 0;
    int32_t PageSize = 1;
    int32_t Orientation = HORIZONTAL;

protected:
    ~TrackBar() override;

private:
    RefPtr<TrackBarTick> tick_;
};
