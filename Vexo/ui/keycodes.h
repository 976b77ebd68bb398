#pragma once

// The key codes of the key events (UIEvent value of a key press): the
// platform's key map turns the window system's keys into these.
enum KeyName : int {
    kKeyTab = 9,
    kKeyReturn = 13,  // also the keypad's Enter
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyLeft = 37,
    kKeyUp = 38,
    kKeyRight = 39,
    kKeyDown = 40,
};
