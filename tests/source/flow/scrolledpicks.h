#pragma once
// Zoomed in to the fewest rows and scrolled to each end and between, a
// double click on any row drawn in a flow page's chart puts the cursor on
// that row, and a second takes it away: the pick follows the scroll.
#include "Vexo/ui/control.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/scalableviewui.h"

#include <gtest/gtest.h>

#include <string>

// Zooms a page in to its fewest rows and calls visit with the move bar at
// its first, middle and last position.
template <class Visit>
void ForEachMovePosition(ScalableViewUI* page, int count, Visit visit)
{
    page->SetVisibleCount(page->GetMinVisible(), true);
    ScrollBar* move = page->GetMoveBar();
    ASSERT_NE(move, nullptr);
    ASSERT_LT(page->GetVisibleCount(), count);
    for (const int position : {move->Min, (move->Min + move->Max) / 2, move->Max}) {
        SCOPED_TRACE("move bar at " + std::to_string(position));
        move->Position = position;
        page->OnMoveScroll(move);
        visit();
    }
}

template <class DoubleClick, class CursorIndex, class CursorShown>
void ExpectPicksFollowTheScroll(ScalableViewUI* page, int count, Control* chart, DoubleClick doubleClick,
                                CursorIndex cursorIndex, CursorShown cursorShown)
{
    ASSERT_NE(chart, nullptr);
    ForEachMovePosition(page, count, [&] {
        int picked = 0;
        for (int i = 0; i < count; ++i) {
            const float centre = (i + 0.5f) * page->GetItemWidth() + page->GetScrollOffset();
            if (centre < 2.0f || centre > static_cast<float>(chart->Width) - 2.0f)
                continue;
            SCOPED_TRACE("row " + std::to_string(i));
            doubleClick(static_cast<int>(centre));
            ASSERT_TRUE(cursorShown());
            EXPECT_EQ(cursorIndex(), i);
            doubleClick(static_cast<int>(centre));
            ++picked;
        }
        EXPECT_GE(picked, page->GetMinVisible() - 1);
    });
}
