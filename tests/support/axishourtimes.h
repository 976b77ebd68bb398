// The times of the session's hours on a scrolled chart's axis, as a person
// reads them: each drawn while its minute is in view, centred under it unless
// the panel's edge holds it in (every time standing alike against its
// minute), and left out once its minute has scrolled away.
#pragma once

#include "Vexo/display/shapedisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

struct HourTimesSeen {
    int centred = 0;
    int hidden = 0;
    // Where a time's text stands against its minute, the same for every time.
    float shift = 0.0f;
    bool shiftKnown = false;
};

// Checks one drawn frame's texts for the hours 9 to 13. width: the panel's
// width; panelLeft: its left in the frame; xOfHour: the hour's minute in the
// panel; isTime: whether a drawn text is that hour's time on the axis.
inline void CheckHourTimes(const std::vector<ShapeDisplay::DrawnText>& texts, float width, float panelLeft,
                           const std::function<float(int)>& xOfHour,
                           const std::function<bool(const ShapeDisplay::DrawnText&, int)>& isTime,
                           HourTimesSeen& seen)
{
    for (int hour = 9; hour <= 13; ++hour) {
        SCOPED_TRACE(hour);
        const float x = xOfHour(hour);
        const auto found = std::find_if(texts.begin(), texts.end(),
                                        [&](const ShapeDisplay::DrawnText& t) { return isTime(t, hour); });
        if (x < 0.0f || x > width) {
            EXPECT_FALSE(found != texts.end()) << "a time whose minute is out of view, at " << x;
            ++seen.hidden;
            continue;
        }
        ASSERT_TRUE(found != texts.end()) << "the time of a minute in view, at " << x;
        const float textWidth = static_cast<float>(found->box.Width());
        if (x < textWidth || x > width - textWidth)
            continue;  // held in by the panel's edge
        const float centre = static_cast<float>(found->box.left + found->box.right) / 2.0f - panelLeft;
        EXPECT_LT(std::fabs(centre - x), textWidth) << "the time under its minute, at " << x;
        if (!seen.shiftKnown) {
            seen.shift = centre - x;
            seen.shiftKnown = true;
        }
        EXPECT_NEAR(centre - x, seen.shift, 1.5f) << "every time stands alike against its minute";
        ++seen.centred;
    }
}
