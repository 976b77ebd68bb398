#pragma once
#include <cstddef>
#include <string>

#include "Vexo/base/refcountable.h"
#include "Vexo/display/shaperect.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"

class Control;
struct HTMLItem;

// What every form control of an HTML page shares, whatever widget it is: the
// viewer that made it, the form item whose text ("name=value") it keeps up to
// date, and its place on the page. The viewer's BuildLayout makes one control
// per visible form item through Create (installed with Install) and drops
// them at its next layout, so what the user typed lives in the items until
// the page is laid out again.
//
// The item belongs to the viewer's current document. A control the viewer no
// longer holds (after a new layout) leaves the item alone; a control must not
// be kept beyond the life of its viewer.
class HTMLFormField {
public:
    // The control of a submit button, check box, text input or text area
    // item; null for any other item. Made for the viewer's next form
    // control slot.
    static RefPtr<Control> Create(HTMLViewer* viewer, HTMLItem* item);
    // Makes Create the factory of every HTML viewer's form controls.
    static void Install();

    HTMLFormField(HTMLViewer* viewer, HTMLItem* item);

    HTMLViewer* GetViewer() const { return viewer_; }
    HTMLItem* GetItem() const { return item_; }
    // The item text before its first '='.
    const std::string& GetName() const { return name_; }
    // The item text after its first '=', as the page gave it.
    const std::string& GetInitialValue() const { return initialValue_; }

    // The viewer still holds control among its form controls, so the item
    // is alive.
    bool IsLinked(const Control* control) const;
    // The item text becomes name=value while linked.
    void SetValue(const Control* control, const std::string& value);
    // Follows the viewer into its control manager, just in front of it (and
    // back in front when the viewer was brought forward), or out of one when
    // the viewer left.
    void Attach(Control& control);
    // Puts the control over its item on the scrolled page: the viewer's
    // corner + (6, 4) + the item's position, the item's size less 4. False
    // when there is nothing to paint: no longer linked, the viewer hidden, or
    // the control wholly outside the viewer.
    bool Place(Control& control) const;
    // The same while the viewer is still making the control (before it
    // lists it).
    void PlaceNew(Control& control) const;
    // Runs paint with the viewer's whole rectangle as the clip, then puts
    // the clip back.
    template <class Paint>
    void PaintClipped(Paint&& paint) const;
    // Pointer input only inside the visible viewer.
    bool TakesPointerAt(const Control* control, int x, int y) const;

    // The query a submit button sends: the texts of the page's form items
    // whose link text is formKey (text runs, images and submit buttons left
    // out), each name and value percent-encoded, joined by '&'.
    std::string BuildQuery(const std::string& formKey) const;
    // Query encoding: letters, digits and "-._~" stay, a space becomes '+',
    // every other byte %XX.
    static std::string EncodeQueryPart(const std::string& text);
    // A "name=value" text with both sides encoded; the '=' stays.
    static std::string EncodeField(const std::string& field);

private:
    // Sets the control's rectangle from the item (which must be alive).
    void PutOverItem(Control& control) const;
    void PutInFront(Control& control);

    HTMLViewer* viewer_ = nullptr;
    HTMLItem* item_ = nullptr;
    std::string name_;
    std::string initialValue_;
    // Where the viewer lists the control; searched again when it moved.
    mutable size_t slot_ = 0;
    // Keeps the field in front of the viewer in the manager's list.
    bool inFront_ = true;
};

template <class Paint>
void HTMLFormField::PaintClipped(Paint&& paint) const
{
    Canvas& canvas = viewer_->GetCanvas();
    ShapeRect saved(0, 0, viewer_->Width, viewer_->Height);
    canvas.GetClipRect(saved);
    const ShapeRect whole(0, 0, viewer_->Width, viewer_->Height);
    canvas.SetClipRect(&whole);
    paint();
    canvas.SetClipRect(&saved);
}
