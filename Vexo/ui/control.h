#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/controlhandlers.h"

class ControlManager;
class YRObject;

// The base of every widget: a rectangle in screen pixels, the common layout
// properties, a drawing state, owned child controls, the input state the
// widget manager keeps, and the handlers through which it reports to its
// screen. Control itself draws nothing.
//
// Ownership: controls are reference counted. The creator holds the first
// reference and hands it on (RefPtr<Control>::Adopt); owners (a design
// object, a parent's child list, a widget's member) hold RefPtrs and never
// delete. The last release destroys the control, which then leaves its
// manager. A control that calls out to user handlers holds a reference to
// itself meanwhile, so a handler may drop the last outside reference.
//
//     auto button = RefPtr<Button>::Adopt(new Button);
//     panel->AddChild(button);            // the panel shares ownership
//
// Left and Top are absolute screen coordinates, for children too. Main
// thread only.
class Control : public RefCountable {
public:
    Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Appends an owned child and gives it this control's manager; null is
    // ignored. The child must not belong to another parent.
    void AddChild(RefPtr<Control> child);
    const std::vector<RefPtr<Control>>& GetChildren() const { return children_; }
    // True when other is this control or any of its descendants.
    bool IsOrContains(const Control* other) const;
    // Moves the direct children (not grandchildren) by (dx, dy).
    void OffsetChildren(int dx, int dy);

    // Z order through the manager; nothing without one.
    void BringToFront();
    void SendToBack();
    void PlaceAbove(Control* reference);
    void PlaceBelow(Control* reference);

    Canvas& GetCanvas() { return canvas_; }
    const Canvas& GetCanvas() const { return canvas_; }
    ControlManager* GetManager() const { return manager_; }
    int GetZIndex() const { return zIndex_; }

    // Input state, kept by the manager.
    bool IsUnderPointer() const { return underPointer_; }
    bool IsPressed() const { return pressed_; }
    void SetPressed(bool pressed) { pressed_ = pressed; }
    bool IsDragging() const { return dragging_; }
    // OnStartDrag clears it to refuse a drag.
    void SetDragging(bool dragging) { dragging_ = dragging; }
    bool IsHovered() const { return hovered_; }
    bool IsFocused() const { return focused_; }
    // Only focusable controls take the keyboard focus.
    bool IsFocusable() const { return focusable_; }
    void SetFocusable(bool focusable) { focusable_ = focusable; }

    // Calls one handler of the block with this control as the sender, unless
    // the block has no listener or the handler is empty; answers the
    // handler's result, or a default one when none ran. Holds a reference to
    // this control and calls a copy of the handler, so the handler may
    // release the control or replace the block.
    template <class Handler, class... Args>
    auto Fire(const Handler& handler, Args&&... args)
        -> decltype(handler(static_cast<Control*>(nullptr), std::forward<Args>(args)...));

    // Overridable slots.
    // Visible on, hovered off.
    virtual void Show();
    // Visible, under-pointer and hovered off; drops the manager's focus when
    // this control or a descendant holds it.
    virtual void Hide();
    // Also for every child; disabling the focused control drops the focus.
    virtual void SetEnabled(bool enabled);
    virtual void SetFocus();
    // Reads the properties named prefix + "Left", ... from the design
    // object; a property the object lacks leaves its field as it is.
    virtual void ApplyProperties(YRObject& object, const std::string& prefix);
    // Appends those properties with the current values.
    virtual void RegisterProperties(YRObject& object, const std::string& prefix);
    // The visible, pickable child hit (last child first, asked in turn), else
    // this control when (x, y) lies in its rectangle, edges included; null
    // otherwise. The control's own Visible, Pickable and Enabled are the
    // caller's business.
    virtual Control* HitTest(int x, int y);
    // Every frame, visible or not: the children's Update.
    virtual void Update();
    // Paints the visible children, each clipped to its own rectangle.
    virtual void Paint();
    virtual void OnScreenResize() {}
    // Input slots; each fires its handler. Coordinates are control-relative.
    virtual void OnMouseMove(int x, int y);
    virtual void OnMouseDown(int button, int x, int y);
    // A cancelled release (the press was lost) fires no handler.
    virtual void OnMouseUp(int button, int x, int y, bool cancelled);
    virtual void OnKeyDown(int key);
    virtual void OnKeyUp(int key);
    virtual void OnChar(const std::string& text);
    virtual void OnEnter();
    // Also sent when the control loses the focus.
    virtual void OnExit();
    virtual void OnClick();
    virtual void OnDoubleClick(int button, int x, int y);
    // May call SetDragging(false) to refuse the drag.
    virtual void OnStartDrag(int x, int y);
    virtual void OnEndDrag(Control* target);
    // After the manager moved the control by (dx, dy).
    virtual void OnDrag(int dx, int dy);
    virtual void OnScroll(int delta);
    // After the manager added the control (children first).
    virtual void OnAttach() {}
    // When the manager removes the control; widgets drop a pressed look here.
    virtual void OnReleasePress() {}
    // When a design object goes away: a widget that kept it from
    // ApplyProperties forgets it (a label follows others through it).
    virtual void ForgetDesignObject(const YRObject* object) { (void)object; }
    // A button with a click sound of its own, which its screen then leaves
    // to it.
    virtual bool HasOwnClickSound() const { return false; }
    // A panel that shows a picture over its fill (the desktop's "Glyph"), and
    // hiding that fill, as the desktop does behind its picture.
    virtual bool ShowsPicture() const { return false; }
    virtual void HideFill() {}

    // Layout properties. The fields the manager reads of every control
    // every frame (these, the manager, the children, the listener and the
    // paint handler) come first and together: a wall of controls then costs
    // two cache lines each for its update and paint calls, not five.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t GroupId = 0;
    bool Draggable = false;
    bool Pickable = true;
    bool ShowHint = false;
    bool Visible = true;
    bool Enabled = true;

private:
    ControlManager* manager_ = nullptr;
    std::vector<RefPtr<Control>> children_;

public:
    // Screens set the listener and handlers directly.
    ControlHandlers handlers;
    std::string Hint;

protected:
    // Destroy by releasing the last reference, never by delete. Destroys the
    // children, then leaves the manager.
    ~Control() override;

private:
    friend class ControlManager;

    // This control and every descendant.
    void AssignManager(ControlManager* manager);

    Canvas canvas_{this};
    bool underPointer_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    bool hovered_ = false;
    bool focused_ = false;
    bool focusable_ = false;
    int32_t zIndex_ = 0;
};

template <class Handler, class... Args>
auto Control::Fire(const Handler& handler, Args&&... args)
    -> decltype(handler(static_cast<Control*>(nullptr), std::forward<Args>(args)...))
{
    using Result = decltype(handler(static_cast<Control*>(nullptr), std::forward<Args>(args)...));
    if (!handlers.listener || !handler)
        return Result();
    RefPtr<Control> keep(this);
    Handler call = handler;
    return call(this, std::forward<Args>(args)...);
}
