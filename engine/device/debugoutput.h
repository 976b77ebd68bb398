#pragma once
#include <string>

// Where the engine's diagnostic lines go (the debugger output on the
// original platform): stderr by default. Texts are written as given.
// Thread-safe.
class DebugOutput {
public:
    static void Write(const char* text);
    static void Write(const std::string& text) { Write(text.c_str()); }

    // While a Capture lives, lines are collected in it instead of going to
    // stderr (the innermost capture wins).
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        std::string Text() const;
        bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
        void Clear();

    private:
        friend class DebugOutput;
        Capture* previous_ = nullptr;
        std::string text_;
    };
};
