#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Element counts of the structures of a JSON text, by the position of their
// opening bracket, so that the reader allocates a node's children once
// instead of growing them (a reply of a million short values would otherwise
// spend its time moving nodes). Only a hint: the reader never relies on it.
//
// One pass from the first structure to where it closes counts, in each
// object or array, the runs of content (a word, a string, a nested
// structure) ended by a comma or by the closing bracket; blanks are not
// content, commas without content between them count nothing. A string runs
// to a quote not escaped by an odd run of backslashes. Counting stops at the
// end of the text, at content before the first bracket, or at a closing
// bracket before it; structures still open then are not counted.
class JsonCounts {
public:
    struct Count {
        uint32_t at;
        uint32_t elements;
    };

    // Counts the structure starting at from (after blanks and commas).
    // byteByByte walks one byte at a time even where blocks of bytes could
    // be classified at once: both ways give the same counts.
    void CountFrom(const char* text, size_t size, size_t from, bool byteByByte = false);

    size_t size() const { return size_; }
    Count& operator[](size_t i) { return blocks_[i >> kShift][i & kMask]; }
    const Count& operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
    // Elements of all the counted structures together.
    size_t Elements() const { return elements_; }

private:
    struct Open {
        Count* count;  // blocks never move
        uint32_t elements;
        bool content;
    };
    // Where the walk stands between bytes.
    struct Walk {
        std::vector<Open> open;
        bool inString = false;
        bool escapeNext = false;  // the byte before was a backslash in a string
        bool done = false;        // the outermost structure closed
    };

    void Push(size_t at, Walk& walk);
    void Close(Walk& walk);
    void StepByte(unsigned char b, size_t at, Walk& walk);

    // Kept in blocks that never move: a reply of a million short rows has a
    // million counts, and growing one array would copy them and fault in
    // fresh pages at every doubling.
    Count* Append(uint32_t at)
    {
        if ((size_ & kMask) == 0) blocks_.emplace_back(new Count[kMask + 1]);
        Count* count = &blocks_.back()[size_ & kMask];
        *count = {at, 0};
        ++size_;
        return count;
    }

    static constexpr size_t kShift = 13;
    static constexpr size_t kMask = (size_t(1) << kShift) - 1;
    std::vector<std::unique_ptr<Count[]>> blocks_;
    size_t size_ = 0;
    size_t elements_ = 0;
};
