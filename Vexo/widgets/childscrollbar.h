#pragma once
#include <cstdint>
#include <string>

#include "Vexo/widgets/scrollbar.h"

// An inner scroll bar of a composite widget (list box, memo, HTML viewer):
// a ScrollBar that knows its owner and sits against one of the owner's
// edges. Each owner derives a vertical and a horizontal bar whose Update
// sets the range from the owner's content, then calls FollowOwner and
// ScrollBar::Update.
//
// The owner is not owned (the bar is the owner's child); an owner that
// goes while its bar is kept alive elsewhere calls DetachOwner.
class ChildScrollBar : public ScrollBar {
public:
    // Vertical bars: PA_RIGHT, PA_LEFT, PA_NONE; horizontal bars:
    // PA_BOTTOM, PA_TOP, PA_NONE. PA_NONE leaves the bar where the layout
    // put it.
    enum { PA_RIGHT = 0, PA_LEFT = 1, PA_BOTTOM = 0, PA_TOP = 1, PA_NONE = 2 };

    // At the owner's Left and Top, 16 x 16.
    ChildScrollBar(Control* owner, int orientation);

    Control* GetOwner() const { return owner_; }
    void DetachOwner() { owner_ = nullptr; }

    // The scroll bar's properties, then "ParentAlign".
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    // "ParentAlign" first, then the scroll bar's.
    void RegisterProperties(YRObject& object, const std::string& prefix) override;

    int32_t ParentAlign = PA_RIGHT;

protected:
    ~ChildScrollBar() override;

    // Against the owner by ParentAlign. Vertical: PA_RIGHT just outside its
    // right edge, PA_LEFT just outside its left edge; for every value but
    // PA_NONE, the owner's Top and Height. Horizontal: PA_BOTTOM just below,
    // PA_TOP just above; for every value but PA_NONE, the owner's Left and
    // Width. Nothing without an owner.
    void FollowOwner();
    // Min 0, Max the part of the content beyond the view (0 when it fits),
    // Position pulled into that range.
    void SetExcess(int64_t excess);
    // SetExcess, then shown when autoScroll and there is a range, or when
    // forced; then FollowOwner.
    void FitToOwner(int64_t excess, bool autoScroll, bool forced);

private:
    Control* owner_ = nullptr;
};
