#pragma once

// Which period of a flow chart lies under the pointer. Row i is centred at
// (i + 0.5) * itemWidth + scrollOffset in panel pixels and counts as visible
// while some of it lies within [0, panelWidth + slack].
class FlowCursor {
public:
    // The first visible row whose span holds x strictly; when x falls left
    // of a visible row's left edge, the row before it (row 0 for the first).
    // -1 when no row is taken (no rows, a width of 0 or less, or x right of
    // every visible row).
    static int HitTest(float x, int rowCount, float itemWidth, float scrollOffset, float panelWidth, float slack);
    // Whether row i is visible under the same rule.
    static bool IsVisible(int i, float itemWidth, float scrollOffset, float panelWidth, float slack);
    // A remembered index held to the rows there are: -1 stays -1 and so
    // does anything when there are no rows.
    static int Clamp(int index, int rowCount);
};
