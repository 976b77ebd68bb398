// The market news page against the local stand-in services: what a showing
// asks for, the three columns built from the reply (Taiwan dates from every
// offset form, with and without a fraction of a second), a click opening only
// web addresses, a drag opening nothing, and the completion errors.
#include "overviewservicefixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/listbox.h"
#include "source/market/gamecentercompany.h"
#include "source/market/stringpreset.h"
#include "source/overview/newsui.h"

#include <string>
#include <vector>

namespace {

const std::string kNewsPath = "/kez2-api/api/news/all/300";

class NewsServiceTest : public OverviewServiceFixture {
protected:
    void SetUp() override
    {
        OverviewServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        page = new NewsUI;
        ASSERT_TRUE(page->Open(false));
        page->SetVisible(false);
        ASSERT_TRUE(services->Clear());
    }

    ListBox* List() const { return page->GetNewsList(); }
    void ShowAndLoad()
    {
        page->SetVisible(true);
        ASSERT_TRUE(Pump([this] { return !page->GetAddresses().empty(); }));
    }
    // Presses and releases the list at y, moving by drag in between.
    void Click(int y, int drag = 0)
    {
        ListBox* list = List();
        list->OnMouseDown(0, 10, y);
        list->handlers.onMouseDown(list, 0, 10, y);
        if (drag)
            list->handlers.onMouseMove(list, 10, y + drag);
        list->handlers.onMouseUp(list, 0, 10, y + drag);
    }

    NewsUI* page = nullptr;
};

TEST_F(NewsServiceTest, EachShowingAsksForTheMarketNewsAndBuildsThreeColumns)
{
    ShowAndLoad();
    EXPECT_EQ(Sent(kNewsPath), 1u);
    const std::vector<GameCenter::NewsItem> rows = center->GetNews();
    ASSERT_EQ(rows.size(), 300u);
    const std::vector<std::string>& items = List()->Items;
    ASSERT_EQ(items.size(), 900u);
    ASSERT_EQ(page->GetAddresses().size(), 300u);
    const std::string unknown = StringPreset::GetString(8100);
    ASSERT_EQ(unknown, "- -");
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string date = GameCenter::NewsItem::TaiwanDate(rows[r].text4);
        EXPECT_EQ(items[r * 3], date.empty() ? unknown : date) << r;
        EXPECT_EQ(items[r * 3 + 1], rows[r].text1) << r;
        EXPECT_EQ(items[r * 3 + 2], rows[r].text3) << r;
        EXPECT_EQ(page->GetAddresses()[r], rows[r].text2) << r;
    }
    // The stand-in's rows cycle through +08:00, +00:00 and Z, and every
    // tenth has a fraction of a second: every headline shows its date.
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(rows[r].text4);
        EXPECT_NE(items[r * 3], unknown) << r;
        EXPECT_EQ(items[r * 3].size(), 10u) << r << " " << items[r * 3];
    }

    // Hidden and shown again: asked again; nothing else while shown.
    page->SetVisible(false);
    page->SetVisible(true);
    // Asked, and the reply handed on by the client (a request is unlisted
    // only once its reply is posted) before the frames go on.
    ASSERT_TRUE(Pump([this] { return Sent(kNewsPath) == 2u && connection->LiveCount() == 0; }));
    for (int i = 0; i < 5; ++i)
        Frame(1.0f);
    EXPECT_EQ(Sent(kNewsPath), 2u);
}

TEST_F(NewsServiceTest, AClickOpensOnlyWebAddressesAndADragOpensNothing)
{
    ShowAndLoad();
    const int half = List()->ItemHeight / 2;
    Click(List()->ItemHeight + half);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], page->GetAddresses()[1]);
    // Row 4's address is not a web page.
    ASSERT_EQ(page->GetAddresses()[4].rfind("javascript:", 0), 0u);
    Click(4 * List()->ItemHeight + half);
    EXPECT_EQ(launched.size(), 1u);
    // A drag past the threshold from row 0.
    Click(half, 200);
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(NewsServiceTest, ErrorsDropTheTokenOrShowTheirBoxAndKeepTheList)
{
    ShowAndLoad();
    const size_t shown = List()->Items.size();
    page->SetVisible(false);
    ASSERT_TRUE(services->ScriptReply(kNewsPath, R"({"status": 401, "body": "{}"})"));
    page->SetVisible(true);
    ASSERT_TRUE(Pump([] { return GameCenter::GetToken().empty(); }));
    EXPECT_EQ(List()->Items.size(), shown);
    EXPECT_EQ(Boxes(), 0u);

    ASSERT_TRUE(center->RequestToken(false));
    ASSERT_TRUE(Pump([] { return !GameCenter::GetToken().empty(); }));
    page->SetVisible(false);
    ASSERT_TRUE(services->ScriptReply(kNewsPath, R"({"status": 500, "body": "{}"})"));
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return Boxes() == 1u; }));
    EXPECT_EQ(List()->Items.size(), shown);
}

TEST_F(NewsServiceTest, AHiddenPageIgnoresTheReplyAndAStocksNewsIsNotTheMarkets)
{
    ShowAndLoad();
    const std::vector<std::string> before = List()->Items;
    // A stock page's news answer with the same message, handed on before the
    // frames (a request is unlisted only once its reply is posted).
    ASSERT_TRUE(center->RequestNews("9800", 30, false));
    ASSERT_TRUE(Pump([this] {
        return !center->GetNews().empty() && center->GetNews().front().symbol == "9800" &&
               connection->LiveCount() == 0;
    }));
    for (int i = 0; i < 5; ++i)
        Frame(0.016f);
    EXPECT_EQ(List()->Items, before);
    // Hidden, the market's reply is not built.
    page->SetVisible(false);
    ASSERT_TRUE(center->RequestNews("all", 300, false));
    ASSERT_TRUE(Pump([this] {
        return !center->GetNews().empty() && center->GetNews().front().symbol == "all" &&
               connection->LiveCount() == 0;
    }));
    page->ClearNews();
    for (int i = 0; i < 5; ++i)
        Frame(0.016f);
    EXPECT_TRUE(List()->Items.empty());
}

} // namespace
