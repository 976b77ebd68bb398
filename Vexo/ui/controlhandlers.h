#pragma once
#include <functional>
#include <string>

#include "Vexo/display/shaperect.h"

class Control;

// The block of handlers through which a widget reports to its screen. Each
// handler gets the sending control first. Nothing of the block is called
// while listener is null, and an empty handler is skipped. Screens replace
// the block as a whole (control->handlers = block), also from inside a
// handler: the control calls a copy, so that is safe.
//
//     ControlHandlers h;
//     h.listener = this;
//     h.onClick = ControlHandlers::Bind(this, &LoginUI::OnLoginClick);
//     button->handlers = h;
//
// Pointer coordinates are relative to the control's top-left corner;
// buttons are 0 left, 1 right; keys are virtual-key codes; texts are UTF-8.
struct ControlHandlers {
    using Plain = std::function<void(Control* sender)>;
    using Point = std::function<void(Control* sender, int x, int y)>;
    using Button = std::function<void(Control* sender, int button, int x, int y)>;
    using Key = std::function<void(Control* sender, int key)>;
    using Text = std::function<void(Control* sender, const std::string& text)>;
    // The popup menu, list box and memo pass the item's rectangle (screen
    // pixels); true when the handler drew the item.
    using DrawItem = std::function<bool(Control* sender, int item, const ShapeRect& rect)>;

    // Makes a handler that calls listener->method(sender, args...).
    template <class L, class R, class... P>
    static std::function<R(Control*, P...)> Bind(L* listener, R (L::*method)(Control*, P...))
    {
        return [listener, method](Control* sender, P... args) -> R {
            return (listener->*method)(sender, args...);
        };
    }

    // The object the handlers belong to; null silences the whole block.
    void* listener = nullptr;
    // Right after the listener: the manager asks for it every frame.
    Plain onPaint;  // right after the control painted itself
    Point onMouseMove;
    Button onMouseDown;
    Button onMouseUp;  // not for a cancelled release
    Key onKeyDown;
    Key onKeyUp;
    Text onChar;
    Plain onEnter;
    Plain onExit;
    Plain onClick;
    Button onDoubleClick;
    Point onStartDrag;
    // The control under the pointer at the drop, or null.
    std::function<void(Control* sender, Control* target)> onEndDrag;
    Point onDrag;  // dx, dy
    std::function<void(Control* sender, int delta)> onScroll;
    Plain onChange;
    Plain onFinish;  // a frame animation reached its end
    DrawItem onDrawItem;
    Text onLink;
    // The link under the pointer changed; null when it left every link.
    std::function<void(Control* sender, const char* link)> onHotLink;
    // A list box header cell (column, rectangle); true when drawn.
    DrawItem onDrawHeaderCell;
};
