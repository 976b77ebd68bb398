#pragma once
// The small pickers under test: bars whose keys carry given dates, and a
// parent screen standing in for the chart wall that records the stocks the
// new-view dialog hands it.
#include "watchlistfixture.h"

#include "source/dialogs/viewblockhost.h"
#include "source/market/klinebar.h"

#include <cstdio>
#include <string>
#include <vector>

// A daily bar as the chart screens build it: the "yyyymmdd" key first, the
// "yyyy/mm/dd" date-time key fifth.
inline KLineBar DayBar(int year, int month, int day)
{
    KLineBar bar;
    char key[32];
    std::snprintf(key, sizeof key, "%04d%02d%02d", year, month, day);
    bar.texts[0] = key;
    std::snprintf(key, sizeof key, "%04d/%02d/%02d", year, month, day);
    bar.texts[4] = key;
    return bar;
}

// The chart wall as the dialog sees it.
class WallStub : public TestScreen, public ViewBlockHost {
public:
    WallStub(std::string layout) : TestScreen(std::move(layout)) {}
    void AddStock(const std::string& stockNo) override { added.push_back(stockNo); }
    std::vector<std::string> added;
};

class PickerFixture : public WatchListFixture {
protected:
    // A parent for a dialog: a plain screen, or a wall stub.
    TestScreen* OpenParent(bool wall)
    {
        const std::string layout = Layout(wall ? "wall.xml" : "plain.xml", {LayoutObject("BasePanel", 0, 0, 1920, 1024)});
        TestScreen* parent = wall ? new WallStub(layout) : new TestScreen(layout);
        EXPECT_TRUE(parent->Open(true));
        parent->SetVisible(true);
        return parent;
    }
    // Opens the dialog hidden as the parent's child.
    template <class T>
    T* OpenChild(TestScreen* parent)
    {
        auto* dialog = new T;
        EXPECT_TRUE(dialog->Open(false));
        parent->GetChildren().Add(dialog);
        return dialog;
    }
};
