#pragma once
#include "Vexo/html/htmlformfield.h"
#include "Vexo/html/htmlviewer.h"

struct HTMLItem;

// A widget of class Base serving as a form field of an HTML page: it takes
// the viewer's font, follows the viewer into its control manager (just in
// front of it), sits over its item on the scrolled page, is drawn clipped to
// the viewer and takes pointer input only inside it. The four form control
// classes derive from it; see HTMLFormField for the link to the page.
template <class Base>
class HTMLFormControl : public Base {
public:
    const HTMLFormField& GetField() const { return field_; }

    // Follows the viewer's control manager, then the widget's update.
    void Update() override
    {
        field_.Attach(*this);
        Base::Update();
    }
    // Over its item on the scrolled page, clipped to the viewer; nothing
    // when the viewer is hidden or the field is scrolled wholly out of it.
    void Paint() override
    {
        // Made before the viewer joined a manager, the field joins it here.
        field_.Attach(*this);
        if (!field_.Place(*this)) return;
        field_.PaintClipped([this] { Base::Paint(); });
    }
    Control* HitTest(int x, int y) override
    {
        return field_.TakesPointerAt(this, x, y) ? Base::HitTest(x, y) : nullptr;
    }

protected:
    HTMLFormControl(HTMLViewer* viewer, HTMLItem* item) : field_(viewer, item)
    {
        if (viewer) this->Font = viewer->Font;
    }
    ~HTMLFormControl() override = default;

    // Once the subclass has set itself up: over the item, in the manager.
    void JoinPage()
    {
        field_.PlaceNew(*this);
        field_.Attach(*this);
    }

    HTMLFormField field_;
};
