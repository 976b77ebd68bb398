#pragma once
#include <string>

class Control;
class Label;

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

// A click on a list's row of count rank buttons, each with its arrow
// (either may be null). The column whose button is clicked steps on from
// its arrow's direction, none to ▼ to ▲ and back to none, into *direction;
// then every arrow is cleared but that column's, which shows it. Answers
// the column, or -1 when clicked is none of the buttons (every arrow is
// cleared and *direction stays).
int ClickRank(const Control* clicked, Control* const* buttons, Label* const* arrows, int count, int* direction);

}  // namespace SortArrow
