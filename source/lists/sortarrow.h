#pragma once
#include <string>

// The sort arrows beside list headers. An arrow label's caption is what a
// person reads for its column: a triangle pointing down while the column
// sorts the largest first (direction 1), up while it sorts the smallest
// first (2), nothing while it does not sort the list. The lists keep the
// direction in the caption and read it back from there.
namespace SortArrow {

constexpr const char* kDescending = "\xE2\x96\xBC";  // ▼
constexpr const char* kAscending = "\xE2\x96\xB2";   // ▲

// The caption for a direction: ▼ for 1, ▲ for 2, empty for any other.
std::string Caption(int direction);
// The direction a caption stands for: 1 and 2 for the triangles, blank for
// an empty caption, the number of a caption written in digits (a layout's
// own), 0 for anything else.
int Direction(const std::string& caption, int blank = 0);

}  // namespace SortArrow
