// The market news page on its layout: the bound widgets, the news times read
// as Taiwan dates, and the list reaching the bottom of the background.
#include "../shell/mainframefixture.h"

#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/panel.h"
#include "source/frame/pagefactory.h"
#include "source/market/gamecentercompany.h"
#include "source/overview/newsui.h"
#include "source/overview/overviewpages.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Checks how news times become Taiwan dates, then the news page itself. The date cases call
// TaiwanDate directly and need no window. The page tests share a fixture that brings up the main
// frame and opens a NewsUI in it; they look at the widgets bound from the layout, the list's size
// after a relayout, the registration of the page by name, and what clearing and hiding do.
TEST(NewsTimes, BecomeTaiwanDatesWhateverTheOffsetForm)
{
    // Taiwan is eight hours ahead of UTC, so its day turns at 16:00 UTC: 15:59:59 still gives 1
    // May, 16:00:00 gives 2 May. 23:00 at -05:00 is 04:00 UTC and noon in Taiwan, both on 2 May. A
    // text that does not fit gives an empty string, which a caller has to handle.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2024-05-02T07:30:00+08:00", "2024/05/02"},
        {"2024-05-01T20:00:00+00:00", "2024/05/02"},
        {"2024-05-01T15:59:59+00:00", "2024/05/01"},
        {"2024-05-01T16:00:00Z", "2024/05/02"},
        {"2024-12-31T20:00:00Z", "2025/01/01"},
        {"2024-05-01T23:00:00-05:00", "2024/05/02"},
        // The offset's minutes count: 23:40 at +08:30 is 23:10 in Taiwan,
        // 00:20 at +08:30 is 23:50 of the day before.
        {"2024-05-01T23:40:00+08:30", "2024/05/01"},
        {"2024-05-02T00:20:00+08:30", "2024/05/01"},
        {"2024-05-01T18:00:00-05:30", "2024/05/02"},
        {"2024-02-29T12:00:00+08:00", "2024/02/29"},
        // A fraction of a second, of any length, before the offset.
        {"2024-05-01T20:00:00.250+08:00", "2024/05/01"},
        {"2024-05-01T16:00:00.5Z", "2024/05/02"},
        {"2024-05-01T15:59:59.999999+00:00", "2024/05/01"},
        // Not a time of the expected form: no date at all.
        {"", ""},
        {"yesterday evening", ""},
        {"2024-05-01 20:00:00+08:00", ""},
        {"2024-05-01T20:00:00", ""},
        {"2024-05-01T20:00:00+0800", ""},
        {"2024-05-01T20:00:00+08:00 ", ""},
        {"2024-05-01T20:00:00z", ""},
        {"2024-13-01T20:00:00+08:00", ""},
        {"2023-02-29T12:00:00+08:00", ""},
        {"2024-05-01T24:00:00+08:00", ""},
        {"2024-05-01T20:00:00+99:00", ""},
        {"2024- 5-01T20:00:00+08:00", ""},
        {"+024-05-01T20:00:00+08:00", ""},
        {"2024-05-01T20:00:00.+08:00", ""},
        {"2024-05-01T20:00:00.25", ""},
        {"2024-05-01T20:00:00.2a+08:00", ""},
        {"2024-05-01T20:00:00.", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameCenter::NewsItem::TaiwanDate(c.first), c.second) << c.first;
}

class NewsPageFixture : public MainFrameFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function, hence the check
        // before a page is opened on a frame that may not be there.
        MainFrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        page = new NewsUI;
        ASSERT_TRUE(page->Open(false));
    }
    // Stays null when SetUp returns early.
    NewsUI* page = nullptr;
};

TEST_F(NewsPageFixture, TheLayoutHoldsEveryBoundWidget)
{
    EXPECT_EQ(page->GetLayoutFile(), "newsui.xml");
    EXPECT_NE(dynamic_cast<Panel*>(Named(page, "BgPanel")), nullptr);
    EXPECT_NE(Named(page, "ExpPanel"), nullptr);
    auto* list = dynamic_cast<ListBox*>(Named(page, "NewsList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetColumnCount(), 3);
    // Rows must take the press so a click finds its row.
    EXPECT_TRUE(list->Selectable);
    // The page must hand out the very widget the layout made, since the other tests reach the list
    // through this getter.
    EXPECT_EQ(page->GetNewsList(), list);
}

TEST_F(NewsPageFixture, TheListReachesTheBottomOfTheBackground)
{
    Control* bg = Named(page, "BgPanel");
    ListBox* list = page->GetNewsList();
    // The background is made taller directly, so the list can meet its new bottom only if Relayout
    // works the height out again.
    bg->Height += 137;
    page->Relayout();
    EXPECT_EQ(list->Top + list->Height, bg->Top + bg->Height);
    ASSERT_EQ(list->ColumnWidths().size(), 3u);
    // The widths must add up to the list's exactly, so a remainder from dividing it has to go to
    // one of the columns.
    EXPECT_EQ(list->ColumnWidths()[0] + list->ColumnWidths()[1] + list->ColumnWidths()[2], list->Width);
}

TEST_F(NewsPageFixture, ThePageFactoryMakesThePage)
{
    RegisterOverviewPages();
    EXPECT_TRUE(PageFactory::IsRegistered("NewsUI"));
    // The registry is static and outlives this test, so the entry is overwritten with null at the
    // end.
    PageFactory::Register("NewsUI", nullptr);
}

TEST_F(NewsPageFixture, ClearNewsEmptiesTheListAndAHiddenPageIgnoresEvents)
{
    // Three items make one row: date and two texts.
    page->GetNewsList()->SetItems({"2024/05/02", "a", "b"});
    page->ClearNews();
    EXPECT_TRUE(page->GetNewsList()->Items.empty());
    EXPECT_TRUE(page->GetAddresses().empty());
    page->SetVisible(false);
    UIEvent event;
    event.id = GameCenter::kMsgNews;
    event.value = 0;
    // OnEvent reports through this flag; still false afterwards, it shows that the hidden page
    // left the news message alone.
    bool handled = false;
    page->OnEvent(event, &handled);
    EXPECT_FALSE(handled);
}

} // namespace
