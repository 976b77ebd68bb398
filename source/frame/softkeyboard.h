#pragma once
#include <string>

// The on-screen keyboard service: raised when a text control wants typing,
// lowered when it is done. A desktop has a real keyboard, so the
// implementation only tells the screens (SoftKeyboardImp).
class SoftKeyboard {
public:
    virtual ~SoftKeyboard() = default;

    // text, the caret's byte offset in it and the control's input type.
    virtual bool Show(const std::string& text, int caret, int inputType) = 0;
    virtual bool Hide() = 0;
};
