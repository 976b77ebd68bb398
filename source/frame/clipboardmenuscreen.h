#pragma once

class Control;

// What the window context needs of its copy-and-paste menu screen (the UI
// named "ClipboardMenuUI"): to be shown for a text control. The screen picks
// its entries from the control's text and selection and places itself at the
// control's caret.
class ClipboardMenuScreen {
public:
    virtual ~ClipboardMenuScreen() = default;

    virtual void ShowFor(Control* textControl) = 0;
};
