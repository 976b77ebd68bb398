#pragma once
#include "Vexo/ui/textstyle.h"

#include <cstdint>
#include <string>
#include <vector>

class ListBox;

// The table's look as its layout (scaled to the window) gave it, so that a
// wider window gets the layout's fonts and padding back after a narrow one
// made them smaller; taken again whenever the list's look is not the one the
// last fit left, as when the layout is fitted to a new window size.
struct FlowTableLook {
    bool taken = false;
    TextStyle font;
    TextStyle headerFont;
    int32_t padding = 0;
    TextStyle shownFont;
    TextStyle shownHeaderFont;
    int32_t shownPadding = 0;
};

// A flow page's day table where its page area is narrower than the design
// (beside the industry heat map or the broker grid): columns as the layout
// made them while every figure fits its cell; otherwise each column as wide
// as its widest text; when they do not all fit, a smaller font and less
// padding, down to the size the other tables use in a small window; when
// they still do not all fit, the layout's look, the date column frozen and
// the figure columns as wide as a whole number of them fills the
// rest, so that the columns in view show in full and the others scroll in
// sideways. samples are texts as wide as a column's figures can be, one per
// column (empty: the column's own items only).
void FitFlowTableColumns(ListBox& list, const std::vector<std::string>& samples, FlowTableLook& look);

// The width the table needs to show every column at the layout's look (as
// FitFlowTableColumns measures them); the list's look is left as that fit
// leaves it only after FitFlowTableColumns runs again.
int FlowTableNeededWidth(ListBox& list, const std::vector<std::string>& samples, FlowTableLook& look);
