#pragma once
#include <string>
#include <vector>

class ListBox;

// A flow page's day table where its page area is narrower than the design
// (beside the industry heat map or the broker grid): columns as the layout
// made them while every figure fits its cell; otherwise each column as wide
// as its widest text, the date column frozen and, when they still do not
// all fit, the figure columns as wide as a whole number of them fills the
// rest, so that the columns in view show in full and the others scroll in
// sideways. samples are texts as wide as a column's figures can be, one per
// column (empty: the column's own items only).
void FitFlowTableColumns(ListBox& list, const std::vector<std::string>& samples);
