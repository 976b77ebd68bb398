#pragma once
#include <string>

// One question or message a screen asks its message box to show. The tag is
// the screen's own name for it ("error", "log_out"), handed back with the
// answer so the screen can tell its boxes apart.
struct MessageBoxRequest {
    enum Mode { kOk = 0, kOkCancel = 1, kYesNo = 2, kYesNoCancel = 3 };

    bool operator==(const MessageBoxRequest& o) const
    {
        return tag == o.tag && text == o.text && value == o.value && mode == o.mode;
    }
    bool operator!=(const MessageBoxRequest& o) const { return !(*this == o); }

    std::string tag;
    std::string text;
    int value = 0;
    int mode = kOk;
};
