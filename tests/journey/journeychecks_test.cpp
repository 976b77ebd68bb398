// The journey's text checks on drawn texts alone: which cut texts count as
// "clipped" and which are a list's rows going on past its edge.
#include "journeychecks.h"

#include <gtest/gtest.h>

namespace {

ShapeDisplay::DrawnText ClippedText(const ShapeRect& box, const ShapeRect& clip)
{
    ShapeDisplay::DrawnText t;
    t.text = "10:29:50";
    t.box = box;
    t.clipping = true;
    t.clip = clip;
    return t;
}

int Clipped(const JourneyShot& shot)
{
    int n = 0;
    for (const JourneyFinding& f : shot.findings)
        n += f.kind == "clipped";
    return n;
}

TEST(JourneyChecks, OnlyTheLastRowOfAListCutByItsBottomIsForgiven)
{
    // A trade list 944..1272 x 600..741 with rows 21 high; its last row's
    // cells show 7 of their pixels, the text box is 24 high.
    const JourneyList tradeList{ShapeRect(944, 600, 1272, 741), 21};
    const JourneyList shortList{ShapeRect(944, 700, 1272, 741), 21};
    struct Case {
        const char* what;
        ShapeRect box;
        ShapeRect clip;
        std::vector<JourneyList> lists;
        int clipped;
    } cases[] = {
        {"last row cut by the list's bottom", ShapeRect(953, 733, 1015, 757), ShapeRect(944, 735, 1019, 742),
         {tradeList}, 0},
        {"the same cut with no list there", ShapeRect(953, 733, 1015, 757), ShapeRect(944, 735, 1019, 742), {}, 1},
        {"a list two rows tall is a label", ShapeRect(953, 733, 1015, 757), ShapeRect(944, 735, 1019, 742),
         {shortList}, 1},
        {"cut sideways in the last row", ShapeRect(1000, 733, 1040, 757), ShapeRect(944, 735, 1019, 742),
         {tradeList}, 1},
        {"a cell cut above the list's bottom", ShapeRect(953, 690, 1015, 714), ShapeRect(944, 692, 1019, 699),
         {tradeList}, 1},
        {"the first row cut by the list's top", ShapeRect(953, 590, 1015, 614), ShapeRect(944, 607, 1019, 622),
         {tradeList}, 1},
        {"a whole last row", ShapeRect(953, 716, 1015, 740), ShapeRect(944, 718, 1019, 742), {tradeList}, 0},
        // The next row starts at the bottom edge: its cell's extra pixel for
        // the grid's last line is all of it that shows.
        {"a row starting at the list's bottom", ShapeRect(953, 739, 1015, 763), ShapeRect(944, 741, 1019, 742),
         {tradeList}, 0},
        {"a row starting past the list's bottom", ShapeRect(953, 741, 1015, 765), ShapeRect(944, 743, 1019, 744),
         {tradeList}, 1},
    };
    for (const Case& c : cases) {
        JourneyShot shot;
        shot.width = 1280;
        shot.height = 800;
        shot.texts.push_back(ClippedText(c.box, c.clip));
        CheckShotTexts(shot, c.lists);
        EXPECT_EQ(Clipped(shot), c.clipped) << c.what;
    }
}

}  // namespace
