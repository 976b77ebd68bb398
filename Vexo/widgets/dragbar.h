#pragma once

#include "Vexo/widgets/bitpanel.h"

class ScrollBar;

// The thumb of a scroll bar: placed along the track from the owner's
// Position, and setting the Position while the manager drags it. Raised and
// draggable at construction. A glyph is drawn in three pieces so that its
// ends keep their proportions.
class DragBar : public BitPanel {
public:
    explicit DragBar(ScrollBar* owner);

    // Null once the owner is gone.
    ScrollBar* GetOwner() const { return owner_; }

    // No hit without a range (owner Max <= Min).
    Control* HitTest(int x, int y) override;
    // Placement from the owner's Position (not while dragged).
    void Update() override;
    // Nothing without a range.
    void Paint() override;
    // While dragged: snaps to the track and sets the owner's Position.
    void OnMouseMove(int x, int y) override;

protected:
    ~DragBar() override;

private:
    friend class ScrollBar;

    bool HasRange() const;

    ScrollBar* owner_ = nullptr;
};
