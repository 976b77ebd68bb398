#pragma once
#include "source/frame/softkeyboard.h"

// The desktop's soft keyboard: there is none to show, so Show posts event 22
// ("keyboard shown") to the current window's screens and gives that window
// the keyboard focus, and Hide posts event 23. Both answer false (no keyboard
// came up or went away). Main thread.
class SoftKeyboardImp : public SoftKeyboard {
public:
    static SoftKeyboardImp& Instance();

    bool Show(const std::string& text, int caret, int inputType) override;
    bool Hide() override;
};
