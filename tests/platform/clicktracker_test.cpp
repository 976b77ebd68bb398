#include "platform/clicktracker.h"

#include <gtest/gtest.h>

namespace {

struct Press {
    int button;
    int x;
    int y;
    uint32_t time;
    bool isDouble;
};

TEST(ClickTracker, SecondPressCloseInTimeAndPlaceIsADoubleClick)
{
    struct Case {
        const char* name;
        std::vector<Press> presses;
    } cases[] = {
        {"quick pair", {{0, 10, 10, 1000, false}, {0, 10, 10, 1200, true}}},
        {"at the time limit", {{0, 10, 10, 1000, false}, {0, 10, 10, 1500, true}}},
        {"too slow", {{0, 10, 10, 1000, false}, {0, 10, 10, 1501, false}}},
        {"within 4 px", {{0, 10, 10, 1000, false}, {0, 14, 6, 1100, true}}},
        {"5 px away", {{0, 10, 10, 1000, false}, {0, 15, 10, 1100, false}}},
        // Each axis on its own: a press straight above or below counts its own distance.
        {"5 px below", {{0, 10, 10, 1000, false}, {0, 10, 15, 1100, false}}},
        {"5 px above", {{0, 10, 10, 1000, false}, {0, 10, 5, 1100, false}}},
        {"4 px below", {{0, 10, 10, 1000, false}, {0, 10, 14, 1100, true}}},
        {"far below, same column", {{0, 10, 10, 1000, false}, {0, 10, 400, 1100, false}}},
        {"other button", {{0, 10, 10, 1000, false}, {1, 10, 10, 1100, false}}},
        {"right button pair", {{1, 10, 10, 1000, false}, {1, 10, 10, 1100, true}}},
        {"third press starts afresh",
         {{0, 10, 10, 1000, false}, {0, 10, 10, 1100, true}, {0, 10, 10, 1200, false}, {0, 10, 10, 1300, true}}},
        {"slow then quick", {{0, 10, 10, 1000, false}, {0, 10, 10, 2000, false}, {0, 10, 10, 2100, true}}},
        {"server time wraps", {{0, 10, 10, 0xffffff00u, false}, {0, 10, 10, 0x40, true}}},
        {"time going backwards", {{0, 10, 10, 1000, false}, {0, 10, 10, 900, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickTracker clicks;
        for (const Press& p : c.presses)
            EXPECT_EQ(clicks.Press(p.button, p.x, p.y, p.time), p.isDouble) << p.time;
    }
}

TEST(ClickTracker, ResetForgetsTheFirstPress)
{
    ClickTracker clicks;
    clicks.Press(0, 1, 1, 100);
    clicks.Reset();
    EXPECT_FALSE(clicks.Press(0, 1, 1, 150));
}

}  // namespace
