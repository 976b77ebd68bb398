#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Vexo/base/color.h"
#include "Vexo/base/cslock.h"
#include "Vexo/base/refcountable.h"
#include "Vexo/ui/hinttimer.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/textstyle.h"

class Control;

// The widget layer of one window: the z-ordered list of the controls shown,
// hit testing, hover, press, drag, capture and focus, the translation of
// pointer, key and text input into the controls' slots, the per-frame update
// and drawing of every control back to front, the cursor control and the
// hover hint. Each UIManager owns one.
//
// The list is front first; z indexes grow towards the back. The manager
// keeps no reference to listed controls: their owners do, and a control
// that is destroyed leaves the list by itself. Only the desktop and the
// cursor belong to the manager.
//
// Main thread only. The lock guards the list; apart from hit tests no
// control is called while it is held, so slots and handlers may add, remove
// and reorder controls, and may release controls the manager is delivering
// to (it holds a reference meanwhile).
class ControlManager {
public:
    using HintMeasureFn = std::function<void(Control* control, const std::string& text, int& w, int& h)>;
    using HintDrawFn = std::function<void(int x, int y)>;
    using FocusChangedFn = std::function<void(Control* control)>;
    using CaretMovedFn = std::function<void(Control* control, int caret)>;
    using PlaySoundFn = std::function<void(const std::string& sound)>;

    ControlManager();
    ~ControlManager();
    ControlManager(const ControlManager&) = delete;
    ControlManager& operator=(const ControlManager&) = delete;

    // Takes the control from its former manager, attaches it and its direct
    // children, and lists it frontmost among controls of its z index.
    void AddControl(Control* control);
    // Releases the press, drag, hover, capture and focus that point to the
    // control or a direct child, and unlists it; true when it was listed.
    bool RemoveControl(Control* control);
    // Moves a listed control in front of (after false) or behind (after
    // true) the reference, or to the front or back without one.
    void ChangeZOrder(Control* control, Control* reference, bool after);
    // A listed control is the control or contains it.
    bool OwnsControl(const Control* control) const;
    // The frontmost visible, pickable listed control whose hit test answers
    // for (x, y): that answer (maybe a descendant), or null.
    Control* ControlAtPoint(int x, int y);
    // Finds the control under the pointer and sends exit and enter.
    void UpdateHover();

    // Input. Buttons: 0 left, 1 right. Keys are virtual-key codes.
    void PointerDown(int button, int x, int y);
    void PointerUp(int button, int x, int y);
    void DoubleClick(int button, int x, int y);
    void PointerMove(int x, int y);
    void KeyDown(int key);
    void KeyUp(int key);
    void Char(const std::string& text);
    void Wheel(int delta);

    // Null, or a control that is not enabled, visible, focusable and ours,
    // drops the focus.
    void SetFocus(Control* control);
    Control* GetFocused() const { return focused_; }
    Control* GetHovered() const { return hovered_; }
    Control* GetPressed() const { return pressed_; }
    // A control that wants every pointer event wherever the pointer is; set
    // and cleared by widgets, cleared by every press.
    Control* GetCapture() const { return capture_; }
    void SetCapture(Control* control) { capture_ = control; }
    // Drops the hover and the press; a pressed control gets a cancelled
    // release. The capture is left as it is.
    void ReleaseCapture();
    void GetPointerPos(int& x, int& y) const;

    // Once per frame: every control's Update from back to front, then the
    // visible ones painted (each clipped to its rectangle plus one pixel)
    // with their onPaint handler, the cursor and the hint.
    void DrawAll();
    void DrawHint();

    // A copy of the list, front first.
    std::vector<Control*> GetControls() const;
    // Carries the screen size; disabled and hidden. The desktop and the
    // cursor are the factory's screen panels (WidgetFactory).
    Control* GetDesktop() const;
    // Follows the pointer; a screen may give it a glyph and show it.
    Control* GetCursor() const;

    const Color& GetHintColor() const { return hintColor_; }
    void SetHintColor(const Color& color) { hintColor_ = color; }
    const TextStyle& GetHintStyle() const { return hintStyle_; }
    void SetHintStyle(const TextStyle& style) { hintStyle_ = style; }
    float GetHintDelay() const { return hintDelay_; }
    void SetHintDelay(float seconds) { hintDelay_ = seconds; }
    const HintTimer& GetHintTimer() const { return hintTimer_; }

    // Callbacks, each may be empty.
    void SetHintMeasureCallback(HintMeasureFn fn) { hintMeasure_ = std::move(fn); }
    void SetHintDrawCallback(HintDrawFn fn) { hintDraw_ = std::move(fn); }
    // Told after every focus change, with null when the focus goes.
    void SetFocusChangedCallback(FocusChangedFn fn) { focusChanged_ = std::move(fn); }
    void SetCaretMovedCallback(CaretMovedFn fn) { caretMoved_ = std::move(fn); }
    void SetPlaySoundCallback(PlaySoundFn fn) { playSound_ = std::move(fn); }
    // The top-level control whose painting runs on this thread, or null:
    // for tools that tell whose drawing a text or a shape is.
    static const Control* Painting();

    bool HasCaretMovedCallback() const { return static_cast<bool>(caretMoved_); }
    bool HasPlaySoundCallback() const { return static_cast<bool>(playSound_); }
    // For widgets: calls the callback when it is set (and the name is not empty).
    void NotifyCaretMoved(Control* control, int caret);
    void PlaySound(const std::string& sound);

private:
    friend class Control;

    // Drops the manager's hold on the control and its descendants. dying:
    // from the control's destructor, which unlinks it and calls no slot.
    void Detach(Control* control, bool dying);
    // One control's input flags and the references that point to it.
    void ReleaseOne(Control* control, bool dying);
    // The capture, else the pressed control, else the hovered one after a
    // hover update.
    Control* PointerTarget();
    // Attached here and still owned beyond the caller's own reference.
    bool StillOurs(const Control* control) const;

    RefPtr<Control> desktop_;
    RefPtr<Control> cursor_;
    Color hintColor_{0.95f, 0.95f, 0.75f, 1.0f};
    TextStyle hintStyle_;
    float hintDelay_ = 0.3f;
    HintMeasureFn hintMeasure_;
    HintDrawFn hintDraw_;
    FocusChangedFn focusChanged_;
    CaretMovedFn caretMoved_;
    PlaySoundFn playSound_;
    std::vector<Control*> controls_;  // front first
    HintTimer hintTimer_;
    Control* hovered_ = nullptr;
    Control* focused_ = nullptr;
    Control* pressed_ = nullptr;
    Control* capture_ = nullptr;
    uint32_t hoverChanges_ = 0;  // tells a nested hover change apart
    int pointerX_ = 0;
    int pointerY_ = 0;
    CS_Lock lock_;
    std::vector<RefPtr<Control>> drawList_;  // DrawAll's list, kept for its storage
};
