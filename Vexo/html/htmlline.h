#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/html/htmlitem.h"

// One line of an HTML page: its items in reading order and its size. Lines
// are filled one item at a time while the page is parsed; the last line of
// the document is the only one that takes items.
//
// Widths are first estimated (1.33 x size high, 0.7 x that per byte wide,
// never narrower than real text) and measured with the current display's
// font only when the estimate does not fit or the line is finished.
class HTMLLine {
public:
    enum { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2 };
    enum { VALIGN_TOP = 0, VALIGN_BOTTOM = 1, VALIGN_CENTER = 2 };

    // Open, left-aligned, vertically centred; its width starts at maxWidth
    // until first measured.
    HTMLLine(int32_t maxWidth, int32_t height);

    // Appends the item when the line is open and it fits (an empty open line
    // takes anything). Fills in the size of an image item first, which
    // changes the caller's item.
    bool TryAdd(HTMLItem& item);
    // Joins neighbouring runs of the same style, then measures with the
    // estimate; true when at least one pair was joined.
    bool MergeItems();
    // Width = the sum of the items' widths; height grows to the tallest item
    // and never shrinks. Text runs are sized first, estimated or exactly.
    void Measure(bool estimate);

    // The extent of text in a font (flags: 1 bold, 2 italic, 4 underline)
    // through the current display; the estimate when there is no display or
    // no rasteriser takes the font.
    static void TextSize(const std::string& face, int32_t size, int flags, const std::string& text, int32_t& w,
                         int32_t& h);
    static void EstimateSize(int32_t size, size_t bytes, int32_t& w, int32_t& h);

    std::vector<HTMLItem> items;
    int32_t width = 0;
    int32_t height = 0;
    // The page width when the line was made.
    int32_t maxWidth = 0;
    int32_t hAlign = ALIGN_LEFT;
    int32_t vAlign = VALIGN_CENTER;
    // A closed line takes no more items.
    bool closed = false;

private:
    static void SizeImage(HTMLItem& item);
    static void MeasureExactly(HTMLItem& item);
    // An item's width by the estimate (text runs) or as it stands.
    static int64_t EstimateOf(const HTMLItem& item);
    // Sizes a text run by the estimate; the line grows to its height.
    void Estimate(HTMLItem& item);

    // The line's width by the estimate while it holds estimatedItems_
    // items, kept up to date as items are appended, so that a wrap test
    // costs the same however many items the line holds.
    int64_t estimate_ = 0;
    size_t estimatedItems_ = 0;
};
