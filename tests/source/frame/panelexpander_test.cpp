// Opening and closing sections of a loaded layout.
#include "screensfixture.h"

#include "source/frame/panelexpander.h"
#include "source/frame/panelexpanderlist.h"

namespace {

class ExpanderTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // Panel's band runs from row 20 to 70. Exact ends at 20 + 50 = 70 and just fits, Taller
        // ends at 30 + 41 = 71 and is one row too long, and Inside lies well within. Below, Panel2
        // and Aside start under the band.
        screen = Open({
            LayoutObject("BasePanel", 0, 0, 1920, 1024, 3),
            LayoutObject("Header", 0, 0, 400, 20),
            LayoutObject("Panel", 0, 20, 400, 50),
            LayoutObject("Exact", 0, 20, 200, 50),
            LayoutObject("Taller", 200, 30, 100, 41),
            LayoutObject("Inside", 10, 40, 50, 10),
            LayoutObject("Below", 0, 100, 400, 30),
            LayoutObject("Panel2", 0, 140, 400, 40),
            LayoutObject("Inside2", 0, 150, 50, 20),
            LayoutObject("Aside", 600, 100, 100, 30),
        });
        // The screen gets the size of the base panel, so the controls' positions are the numbers
        // given in the layout.
        manager->SetScreenSize(1920, 1024);
    }

    struct Place {
        int left, top;
    };
    // Works only while every section is open: a closed one takes its controls out of the layout,
    // and Named then gives null.
    std::map<std::string, Place> Snapshot()
    {
        std::map<std::string, Place> out;
        for (const char* name :
             {"Header", "Panel", "Exact", "Taller", "Inside", "Below", "Panel2", "Inside2", "Aside"}) {
            const Control* c = screen->Named(name);
            out[name] = {c->Left, c->Top};
        }
        return out;
    }
    YRObject* Object(const char* name) { return screen->GetProject().FindObject(name); }

    TestScreen* screen = nullptr;
};

TEST_F(ExpanderTest, CollectsTheBandExactly)
{
    PanelExpander expander(screen, Object("Panel"), 50, false);
    std::vector<std::string> names;
    for (const YRObject* o : expander.GetCollected())
        names.push_back(o->GetName());
    // The panel is not among its own collected objects.
    EXPECT_EQ(names, (std::vector<std::string>{"Exact", "Inside"}));
    PanelExpander column(screen, Object("Panel2"), 40, true);
    ASSERT_EQ(column.GetCollected().size(), 1u);
    EXPECT_EQ(column.GetCollected()[0]->GetName(), "Inside2");
}

TEST_F(ExpanderTest, CloseThenOpenRestoresEveryControl)
{
    const auto before = Snapshot();
    const int objects = screen->GetProject().ObjectCount();
    Control* exact = screen->Named("Exact");
    PanelExpander expander(screen, Object("Panel"), 50, false);
    // The result is how far the controls below moved: -50 on closing, 0 when nothing changes, 50
    // on opening.
    EXPECT_EQ(expander.SetExpanded(false), -50);
    EXPECT_EQ(expander.SetExpanded(false), 0);
    // Exact and Inside leave the project; the panel itself stays in it and is only hidden.
    EXPECT_EQ(screen->GetProject().ObjectCount(), objects - 2);
    EXPECT_EQ(screen->Named("Exact"), nullptr);
    EXPECT_FALSE(screen->Named("Panel")->Visible);
    EXPECT_EQ(screen->Named("Below")->Top, before.at("Below").top - 50);
    // Aside moves up as well, although its columns, 600 to 700, lie outside the panel's 0 to 400.
    EXPECT_EQ(screen->Named("Aside")->Top, before.at("Aside").top - 50);
    EXPECT_EQ(screen->Named("Taller")->Top, before.at("Taller").top) << "starts inside the band: stays";
    EXPECT_EQ(screen->Named("Header")->Top, before.at("Header").top);
    EXPECT_EQ(expander.SetExpanded(true), 50);
    EXPECT_EQ(screen->GetProject().ObjectCount(), objects);
    // The same control object comes back, not a new one made from the layout, so pointers held
    // elsewhere still match.
    EXPECT_EQ(screen->Named("Exact"), exact);
    const auto after = Snapshot();
    for (const auto& entry : before) {
        EXPECT_EQ(after.at(entry.first).left, entry.second.left) << entry.first;
        EXPECT_EQ(after.at(entry.first).top, entry.second.top) << entry.first;
    }
}

TEST_F(ExpanderTest, StackedSectionsAndMoves)
{
    auto upper = std::make_unique<PanelExpander>(screen, Object("Panel"), 50, false);
    auto lower = std::make_unique<PanelExpander>(screen, Object("Panel2"), 40, false);
    const int inside2 = screen->Named("Inside2")->Top;
    // Panel2 goes from 140 to 90 and Inside2 from 150 to 100, although Inside2 was collected by
    // the other expander.
    upper->SetExpanded(false);
    EXPECT_EQ(screen->Named("Panel2")->Top, 90);
    EXPECT_EQ(screen->Named("Inside2")->Top, inside2 - 50);
    // The collected controls keep their offset from the panel: Inside2 was 0 across and 10 down
    // from it, so it lands at 30, 210.
    lower->MoveTo(30, 200);
    EXPECT_EQ(screen->Named("Inside2")->Left, 30);
    EXPECT_EQ(screen->Named("Inside2")->Top, 210);
    PanelExpanderList list;
    // Moving the unique pointers into the list empties them, so the plain pointers have to be
    // taken first.
    PanelExpander* raw = upper.get();
    PanelExpander* lowerRaw = lower.get();
    list.Add(std::move(upper));
    list.Add(std::move(lower));
    EXPECT_EQ(list.FindByControl(screen->Named("Inside2")), lowerRaw);
    EXPECT_EQ(list.FindByControl(screen->Named("Header")), nullptr);
    EXPECT_TRUE(list.Remove(raw));
    // Released while closed: its objects are back in the layout.
    EXPECT_NE(screen->Named("Exact"), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(ExpanderTest, OpeningIsRefusedWhileTheScreenIsHidden)
{
    PanelExpander expander(screen, Object("Panel"), 50, false);
    expander.SetExpanded(false);
    screen->SetVisible(false);
    // A refused opening reports a movement of 0 and leaves the section closed, so a caller has
    // nothing to shift.
    EXPECT_EQ(expander.SetExpanded(true), 0);
    EXPECT_FALSE(expander.IsExpanded());
    screen->SetVisible(true);
    // Opened once more while visible, so the height change below starts from an open section of 50
    // and reports 60 - 50 = 10.
    expander.SetExpanded(true);
    screen->SetVisible(false);
    // Re-applying a height on a hidden screen leaves the section closed.
    EXPECT_EQ(expander.SetHeight(60, true), 10);
    EXPECT_FALSE(expander.IsExpanded());
}

} // namespace
