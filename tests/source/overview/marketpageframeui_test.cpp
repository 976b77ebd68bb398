// The market tab on its layout: which page a showing opens, the page
// buttons as tabs, the pages it makes and ends, the page area's top with
// and without a visible main frame, and the window button.
#include "marketfixture.h"

#include "Vexo/widgets/button.h"
#include "source/frame/placeholderpageui.h"
#include "source/frame/rtcontext.h"
#include "source/overview/market2ui.h"
#include "source/overview/marketpageframeui.h"


namespace {

// Drives a market tab through its manager and checks which pages are loaded, which buttons are
// down and where the page area lies. Each test makes a tab that is not yet shown with OpenTab,
// acts on it through SetPage, SetVisible and clicks, then reads the result back as lists of page
// numbers. Requests for a separate window open nothing: SetUp installs RecordWindow as the opener,
// and it appends the size and title to g_windows. Tests that open several tabs in a loop close
// each one and run a manager update before the next.
struct OpenedWindow {
    int width;
    int height;
    std::string title;
};
std::vector<OpenedWindow> g_windows;
// What RecordWindow hands back. It stays null in these tests, so the tab gets no context for the
// window it asked for.
RTContext* g_previous = nullptr;

RTContext* RecordWindow(int width, int height, const std::string& title)
{
    g_windows.push_back({width, height, title});
    return g_previous;
}

class MarketTabTest : public MarketChartsTest {
protected:
    void SetUp() override
    {
        MarketChartsTest::SetUp();
        // The list is file-wide because the opener is a plain function with no fixture to write
        // to, so it must be emptied for each test or the counts would add up.
        g_windows.clear();
        g_previous = nullptr;
        MarketPageframeUI::SetWindowOpener(&RecordWindow);
    }
    void TearDown() override
    {
        // The opener is static and outlasts the tab, so it has to be taken out here or it would
        // stay installed for later tests.
        MarketPageframeUI::SetWindowOpener(nullptr);
        g_windows.clear();
        MarketChartsTest::TearDown();
    }

    MarketPageframeUI* OpenTab()
    {
        auto* tab = new MarketPageframeUI;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function returning a pointer.
        EXPECT_TRUE(tab->Open(false));
        tab->ResizeTo(kWidth, kHeight);
        return tab;
    }
    // A page can exist without being loaded, so both are asked. The numbers come out in ascending
    // order whatever order the pages were opened in.
    static std::vector<int> Loaded(const MarketPageframeUI* tab)
    {
        std::vector<int> out;
        for (int i = 0; i < MarketPageframeUI::kPages; ++i)
            if (tab->GetPage(i) && tab->GetPage(i)->IsLoaded())
                out.push_back(i);
        return out;
    }
    // Comparing the whole list with one number proves two things at once: that button is down and
    // no other is.
    static std::vector<int> Down(const MarketPageframeUI* tab)
    {
        std::vector<int> out;
        for (int i = 0; i < MarketPageframeUI::kPages; ++i)
            if (tab->GetPageButton(i) && tab->GetPageButton(i)->Down)
                out.push_back(i);
        return out;
    }
};

TEST_F(MarketTabTest, TheFirstShowingOpensOnlyTheCurrentPage)
{
    const struct {
        const char* name;
        std::vector<int> setPages;
        int shown;
    } cases[] = {
        {"page 0 by default", {}, 0},
        {"6 is ignored", {6}, 0},
        {"-1 is ignored", {-1}, 0},
        {"5 is the after-hours futures page", {5}, 5},
        {"later bad values keep an earlier good one", {3, 6, -1}, 3},
    };
    // In the last case 3 is taken, then 6 and -1 fall outside 0 to 5 and change nothing, so the
    // showing opens page 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarketPageframeUI* tab = OpenTab();
        EXPECT_TRUE(Loaded(tab).empty());
        for (int page : c.setPages)
            tab->SetPage(page);
        EXPECT_TRUE(Loaded(tab).empty()) << "SetPage shows nothing by itself";
        tab->SetVisible(true);
        EXPECT_EQ(tab->GetCurrentPage(), c.shown);
        EXPECT_EQ(Loaded(tab), std::vector<int>{c.shown});
        EXPECT_EQ(Down(tab), std::vector<int>{c.shown});
        for (int i = 0; i < MarketPageframeUI::kPages; ++i)
            EXPECT_EQ(tab->IsPageShown(i), i == c.shown) << i;
        EXPECT_TRUE(tab->GetPage(c.shown)->IsVisible());
        tab->Close();
        manager->Update(0.0f);
    }
}

TEST_F(MarketTabTest, ItMakesTheSixPagesInTheirOrder)
{
    MarketPageframeUI* tab = OpenTab();
    auto* charts = dynamic_cast<MarketUI*>(tab->GetPage(0));
    ASSERT_NE(charts, nullptr);
    EXPECT_EQ(charts->GetMode(), 0);
    EXPECT_NE(dynamic_cast<Market2UI*>(tab->GetPage(1)), nullptr);
    for (int i = 2; i < MarketPageframeUI::kPages; ++i) {
        ASSERT_NE(tab->GetPage(i), nullptr) << i;
        // The class is compared by name because the page may be a placeholder, which a cast to the
        // real chart class would miss.
        EXPECT_STREQ(tab->GetPage(i)->GetClassName(), "MarketBigKUI");
        // Without the chart pages in the program the factory's stand-in
        // carries the kind.
        if (auto* placeholder = dynamic_cast<PlaceholderPageUI*>(tab->GetPage(i))) {
            // The kind counts from the first chart page: page 2 carries 0 and page 5 carries 3.
            EXPECT_EQ(placeholder->GetArgument(), i - 2);
        }
    }
}

TEST_F(MarketTabTest, ButtonsSwitchPagesAndHidingClearsThem)
{
    MarketPageframeUI* tab = OpenTab();
    tab->SetVisible(true);
    Control* area = Named(tab, "BgBasePanel");
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->Pickable);

    Click(tab->GetPageButton(3));
    // Page 0 was loaded by the first showing and stays loaded after the switch; it is only hidden.
    EXPECT_EQ(Loaded(tab), (std::vector<int>{0, 3}));
    EXPECT_EQ(Down(tab), std::vector<int>{3});
    EXPECT_FALSE(tab->GetPage(0)->IsVisible());
    CustomUI* page = tab->GetPage(3);
    EXPECT_TRUE(page->IsVisible());
    EXPECT_EQ(page->GetPosition().x, area->Left);
    EXPECT_EQ(page->GetPosition().y, area->Top);

    // The page already shown is fitted again, not reopened.
    page->MoveToAndRemember(5, 5);
    // Moving the page to 5, 5 first gives the click something to undo; otherwise the position
    // check would pass even if the click did nothing.
    Click(tab->GetPageButton(3));
    EXPECT_EQ(tab->GetPage(3), page);
    EXPECT_EQ(page->GetPosition().y, area->Top);

    tab->SetVisible(false);
    EXPECT_TRUE(Down(tab).empty());
    EXPECT_FALSE(page->IsVisible());
    EXPECT_TRUE(page->IsLoaded());
    tab->SetVisible(true);
    // The selection outlives the hiding: button 3 goes down again, not the default 0.
    EXPECT_EQ(Down(tab), std::vector<int>{3});
    EXPECT_TRUE(page->IsVisible());
}

TEST_F(MarketTabTest, ThePageAreaStartsUnderTheStripOnlyBesideAVisibleMainFrame)
{
    for (bool frameVisible : {false, true}) {
        SCOPED_TRACE(frameVisible);
        // The main frame is opened before the tab is shown, so it is already there when the page
        // area is placed.
        MainFrameUI* frame = frameVisible ? OpenFrame(true) : nullptr;
        MarketPageframeUI* tab = OpenTab();
        tab->SetVisible(true);
        Control* strip = Named(tab, "TopPanel");
        Control* area = Named(tab, "BgBasePanel");
        Control* bg = Named(tab, "BgPanel");
        ASSERT_TRUE(strip && area && bg);
        EXPECT_EQ(area->Top, frameVisible ? strip->Top + strip->Height : strip->Top);
        // The bottom edge is the same in both cases, so beside a main frame the area is shorter by
        // exactly the strip's height.
        EXPECT_EQ(area->Top + area->Height, bg->Top + bg->Height);
        EXPECT_EQ(tab->GetPage(0)->GetPosition().y, area->Top);
        tab->Close();
        if (frame)
            frame->Close();
        manager->Update(0.0f);
    }
}

TEST_F(MarketTabTest, TheWindowButtonOpensTheSelectedPageByItsCaption)
{
    MarketPageframeUI* tab = OpenTab();
    Control* window = Named(tab, "WindowButton");
    Click(window);
    EXPECT_TRUE(g_windows.empty()) << "nothing is down before the tab is shown";

    tab->SetPage(2);
    tab->SetVisible(true);
    Click(window);
    Click(window);
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(g_windows.size(), 2u);
    Control* area = Named(tab, "BgBasePanel");
    EXPECT_EQ(g_windows[0].title, tab->GetPageButton(2)->Caption);
    // Without this, two empty captions would satisfy the title comparison.
    EXPECT_FALSE(g_windows[0].title.empty());
    EXPECT_EQ(g_windows[0].width, area->Width);
    EXPECT_EQ(g_windows[0].height, area->Height);
    // The same title both times: the window opener raises the open one.
    EXPECT_EQ(g_windows[1].title, g_windows[0].title);
}

TEST_F(MarketTabTest, UnloadingEndsEveryPage)
{
    MarketPageframeUI* tab = OpenTab();
    tab->SetVisible(true);
    std::vector<UI*> pages;
    // The pointers are kept before Close because GetPage gives null afterwards. Those of pages 1
    // to 5 then point to deleted objects, so they are only passed to IsLive and not followed.
    for (int i = 0; i < MarketPageframeUI::kPages; ++i)
        pages.push_back(tab->GetPage(i));
    tab->Close();
    // The opened page is closing (its manager deletes it at the end of the
    // update); the others were deleted at once.
    ASSERT_TRUE(manager->IsLive(pages[0]));
    EXPECT_TRUE(pages[0]->IsClosing());
    for (int i = 1; i < MarketPageframeUI::kPages; ++i)
        EXPECT_FALSE(manager->IsLive(pages[i])) << i;
    for (int i = 0; i < MarketPageframeUI::kPages; ++i)
        EXPECT_EQ(tab->GetPage(i), nullptr) << i;
    manager->Update(0.0f);
}

} // namespace
