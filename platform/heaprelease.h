#pragma once

// The C library's heap and the memory the system sees. A program that opens
// and closes many screens frees most of what they held, but the allocator
// keeps freed pages (and one arena per thread that ever allocated) unless
// told otherwise: resident memory would only ever grow.
class HeapRelease {
public:
    HeapRelease() = delete;

    // Caps the allocator's arenas, so the worker threads share a few instead
    // of keeping one each. Call before any thread starts.
    static void LimitArenas(int arenas);
    // Hands the heap's free pages back to the system; true when any went.
    static bool Trim();
};
