#pragma once

#include "Vexo/widgets/bitbutton.h"

class ScrollBar;

// An arrow of a scroll bar: sits at its owner's start (minus) or end (plus)
// and steps the owner's Position by PageSize on a press of any button.
// Holding it does not repeat. Width 16, Height 15 at construction.
class ScrollButton : public BitButton {
public:
    ScrollButton(ScrollBar* owner, bool plus);

    // Null once the owner is gone.
    ScrollBar* GetOwner() const { return owner_; }
    bool IsPlus() const { return plus_; }

    // Places itself at the owner's start or end, across its full breadth.
    void Update() override;
    void OnMouseDown(int button, int x, int y) override;

protected:
    ~ScrollButton() override;

private:
    friend class ScrollBar;

    ScrollBar* owner_ = nullptr;
    bool plus_ = false;
};
