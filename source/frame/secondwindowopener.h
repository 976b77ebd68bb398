#pragma once
#include <atomic>
#include <string>

class RTContext;

// Opening another window of the program (its own window context and main
// frame, titled, at a size), for the screens that show a page in a window
// of its own. The application puts its opener in when it is part of the
// program; without one nothing opens.
class SecondWindowOpener {
public:
    // Returns the context that was current before the new window's (the
    // caller's own), or null when no window opened.
    using Opener = RTContext* (*)(int width, int height, const std::string& title);

    static void Set(Opener opener) { Slot().store(opener, std::memory_order_release); }
    static RTContext* Open(int width, int height, const std::string& title)
    {
        Opener opener = Slot().load(std::memory_order_acquire);
        return opener ? opener(width, height, title) : nullptr;
    }

private:
    static std::atomic<Opener>& Slot()
    {
        static std::atomic<Opener> slot{nullptr};
        return slot;
    }
};
