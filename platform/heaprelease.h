#pragma once
#include <cstddef>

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
    // Blocks of at least bytes get pages of their own, given back to the
    // system the moment they are freed, whatever the program freed before.
    // (By default the threshold rises with every large block freed, up to
    // 32 MB, and big pictures and lists then pile up inside the heap.)
    static void SeparateLargeBlocks(size_t bytes);
    // Free memory at the top of the heap is given back by the allocator
    // itself only once it reaches bytes (by default 128 KB, checked on every
    // free). The GL rasteriser takes a few blocks under kLargeBlockBytes for
    // each picture and frees them after it, so at that default the heap's top
    // went back to the system and was taken again with every picture drawn;
    // Trim gives the pages back when the window rests instead.
    static void KeepFreedTop(size_t bytes);
    // What the program runs with: kProgramArenas arenas, blocks from
    // kLargeBlockBytes on in pages of their own, and up to kKeptTopBytes
    // free at the top of the heap between trims. Before any thread starts.
    static constexpr int kProgramArenas = 4;
    static constexpr size_t kLargeBlockBytes = 256 * 1024;
    static constexpr size_t kKeptTopBytes = 8 * 1024 * 1024;
    static void ApplyProgramSettings();
    // Hands the heap's free pages back to the system; true when any went.
    static bool Trim();
    // How often Trim ran in this process.
    static unsigned long TrimCount();
};
