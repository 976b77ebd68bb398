/*
 * Converts a pointer position to a row index from row width and scroll offset alone, keeping no
 * state; HitTest skips rows by the same IsVisible test that callers can use.
 */
#include "source/flow/flowcursor.h"

#include <cmath>

bool FlowCursor::IsVisible(int i, float itemWidth, float scrollOffset, float panelWidth, float slack)
{
    const float c = (static_cast<float>(i) + 0.5f) * itemWidth + scrollOffset;
    return c + itemWidth / 2 >= 0 && c - itemWidth / 2 <= panelWidth + slack;
}

int FlowCursor::HitTest(float x, int rowCount, float itemWidth, float scrollOffset, float panelWidth, float slack)
{
    // Written as a negation so that a NaN width is rejected too.
    if (rowCount <= 0 || !(itemWidth > 0) || !std::isfinite(scrollOffset) || !std::isfinite(x))
        return -1;
    for (int i = 0; i < rowCount; ++i) {
        if (!IsVisible(i, itemWidth, scrollOffset, panelWidth, slack))
            continue;
        const float c = (static_cast<float>(i) + 0.5f) * itemWidth + scrollOffset;
        if (c - itemWidth / 2 < x && x < c + itemWidth / 2)
            return i;
        // With width 10 and offset 0, x = 40 is strictly inside neither row 3 nor row 4; row 5, if
        // visible, starts at 50 and yields 4.
        if (c - itemWidth / 2 > x)
            return i > 0 ? i - 1 : 0;
    }
    return -1;
}

int FlowCursor::Clamp(int index, int rowCount)
{
    if (index < 0 || rowCount <= 0)
        return -1;
    return index < rowCount ? index : rowCount - 1;
}
