#pragma once

#include "Vexo/widgets/bitpanel.h"

class TrackBar;

// The thumb of a track bar: centred on the owner's Position, held on the
// bar, and setting the Position while the manager drags it. Width 16,
// Height 15, raised and draggable at construction.
class TrackBarTick : public BitPanel {
public:
    explicit TrackBarTick(TrackBar* owner);

    // Null once the owner is gone.
    TrackBar* GetOwner() const { return owner_; }
    // Centres the tick across the bar and keeps its centre within the bar's
    // length.
    void KeepOnBar();

    // Placement from the owner's Position (not while dragged), then KeepOnBar.
    void Update() override;
    // While dragged: sets the owner's Position from the tick's centre.
    void OnMouseMove(int x, int y) override;

protected:
    ~TrackBarTick() override;

private:
    friend class TrackBar;

    TrackBar* owner_ = nullptr;
};
