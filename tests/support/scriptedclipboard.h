#pragma once
#include <string>
#include <utility>

#include "Vexo/ui/clipboard.h"

// A clipboard for tests and fuzzers that hands back exactly what it was
// given (NULs, invalid bytes and all), so a text control's own handling of
// clipboard text is what the caller sees. Constructing it makes it the
// global clipboard, as any Clipboard.
class ScriptedClipboard : public Clipboard {
public:
    bool GetText(std::string& out) override
    {
        if (!hasText) return false;
        out = text;
        return true;
    }
    bool SetText(const std::string& in) override
    {
        text = in;
        hasText = true;
        ++writes;
        return true;
    }
    void Put(std::string value)
    {
        text = std::move(value);
        hasText = true;
    }

    std::string text;
    bool hasText = false;
    int writes = 0;
};
