// The event calendar page against the local stand-in services, as page 10 of
// a stock page frame with the program's data service: what a showing asks
// for, the timeline and news built from the replies around the market's day
// (the clock pinned to it), news rows of another stock, news links opening
// in the (recorded) browser, and the completion errors.
#include "support/dataservicefixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "platform/shellopen.h"
#include "source/frame/pagefactory.h"
#include "source/fundamentals/analysecalendarui.h"
#include "source/fundamentals/fundamentalspages.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "support/taiwantime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kStock = "9800";
const std::string kCalendarPath = "/kez2-api/api/data/D7-14600b/9800";
const std::string kNewsPath = "/kez2-api/api/news/9800/300";

class CalendarServiceTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ShellOpen::SetLauncher([this](const std::string& target) {
            launched.push_back(target);
            return true;
        });
        // The stand-in's market trades on 2026-12-11; evening in Taiwan.
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 21, 0));
        RegisterFundamentalsPages();
        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(false));
        frame->SelectStock(kStock);
        ASSERT_EQ(frame->GetSelectedCode(), kStock);
        page = dynamic_cast<AnalyseCalendarUI*>(frame->GetPage(10));
        ASSERT_NE(page, nullptr);
        if (!page->IsLoaded()) {
            ASSERT_TRUE(page->Open(false));
        }
        ASSERT_TRUE(services->Clear());
    }

    void TearDown() override
    {
        DataServiceFixture::TearDown();
        PageFactory::Register("AnalyseCalendarUI", nullptr);
        ShellOpen::SetLauncher(nullptr);
        Clock::SetManual(false);
    }

    size_t Sent(const std::string& path) { return services->Requests(path).size(); }
    template <class T = Control>
    T* Widget(const char* name) const
    {
        const YRObject* object = page->GetProject().FindObject(name);
        return object ? dynamic_cast<T*>(object->GetControl()) : nullptr;
    }
    ListBox* News() const { return Widget<ListBox>("NewsListBox"); }
    std::string Latest() const { return Widget<HTMLViewer>("LatestLabel")->Document.GetText(false); }
    size_t Boxes() const
    {
        size_t n = 0;
        for (UI* ui : context->GetUIManager()->Snapshot())
            n += !ui->IsClosing() && ui->IsVisible() && std::string(ui->GetClassName()) == "CMessageBoxUI";
        return n;
    }
    // Shows the page and waits for both lists to be built.
    void ShowAndLoad()
    {
        page->SetVisible(true);
        ASSERT_TRUE(Pump([this] { return !page->GetEvents().empty() && !page->GetNewsUrls().empty(); }));
    }

    ViewPageframeUI* frame = nullptr;
    AnalyseCalendarUI* page = nullptr;
    std::vector<std::string> launched;
};

TEST_F(CalendarServiceTest, AShowingAsksOnlyForWhatIsMissingAndBuildsTheReplies)
{
    Clock::SetManual(true);
    Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 21, 0));
    ShowAndLoad();
    EXPECT_EQ(services->Requests(kCalendarPath, 30.0, 1).size(), 1u);
    EXPECT_EQ(services->Requests(kNewsPath, 30.0, 1).size(), 1u);

    // The timeline in the list's order (oldest first), past around today.
    std::vector<std::string> days;
    std::vector<bool> past;
    for (const auto& item : page->GetEvents()) {
        days.push_back(item.DateKey);
        past.push_back(item.Past);
    }
    EXPECT_EQ(days, (std::vector<std::string>{"20261208", "20261210", "20261211", "20261215", "20261222",
                                              "20261230"}));
    EXPECT_EQ(past, (std::vector<bool>{true, true, false, false, false, false}));
    // The last served event, its markup escaped.
    EXPECT_EQ(Latest(), "<b><p align=\"right\">Year-end " + StringPreset::GetString(171) +
                            " &lt;notice&gt; &amp; more <font color=\"#ffff00\">20261230</font></p></b>");

    // News: Taiwan dates, a time that does not scan shows "-".
    const std::vector<std::string>& items = News()->Items;
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0], "2026/12/11");
    EXPECT_EQ(items[1], "Headline 1 about 9800");
    EXPECT_EQ(items[2], "2026/12/11") << "20:00 UTC is the next day in Taiwan";
    EXPECT_EQ(items[4], "-");
    EXPECT_EQ(items[6], "2026/12/09");
    ASSERT_EQ(page->GetNewsUrls().size(), 4u);

    // Shown again with both lists held: nothing is asked.
    page->SetVisible(false);
    page->SetVisible(true);
    for (int i = 0; i < 3; ++i)
        Frame(0.016f);
    EXPECT_EQ(Sent(kCalendarPath), 1u);
    EXPECT_EQ(Sent(kNewsPath), 1u);
    EXPECT_EQ(page->GetEvents().size(), 6u);
    // With the news gone only the news is asked for.
    center->ClearNews();
    page->SetVisible(false);
    page->SetVisible(true);
    ASSERT_TRUE(Pump([this] { return services->Requests(kNewsPath).size() == 2u && !page->GetNewsUrls().empty(); }));
    EXPECT_EQ(Sent(kCalendarPath), 1u);
}

TEST_F(CalendarServiceTest, AnotherStocksNewsIsNotShownButAskedForAgain)
{
    // The market's news arrives while the page is on its stock.
    ASSERT_TRUE(center->RequestNews("all", 30, false));
    // Its reply is handled (the exchange unlisted, its message dispatched) before the page shows.
    ASSERT_TRUE(Pump([this] { return !center->GetNews().empty() && connection->LiveCount() == 0; }));
    Frame(0.0f);
    ASSERT_TRUE(services->Clear());
    ShowAndLoad();
    EXPECT_EQ(services->Requests(kNewsPath, 30.0, 1).size(), 1u);
    for (const std::string& url : page->GetNewsUrls())
        EXPECT_NE(url.find("9800"), std::string::npos) << url;
    // A market news reply while shown: not taken as this stock's.
    ASSERT_TRUE(center->RequestNews("all", 30, false));
    ASSERT_TRUE(Pump([] { return services->Requests(kNewsPath).size() == 2u; }));
    ASSERT_TRUE(Pump([this] { return !page->GetNewsUrls().empty(); }));
    EXPECT_EQ(News()->Items[1], "Headline 1 about 9800");
}

TEST_F(CalendarServiceTest, AClickOpensTheRowsLinkAndADragOnlyScrolls)
{
    ShowAndLoad();
    ListBox* list = News();
    const int y = list->ItemHeight / 2;
    // A click on row 1.
    list->OnMouseDown(0, 10, list->ItemHeight + y);
    list->handlers.onMouseDown(list, 0, 10, list->ItemHeight + y);
    list->handlers.onMouseUp(list, 0, 10, list->ItemHeight + y);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], page->GetNewsUrls()[1]);
    // A drag past the threshold from row 0.
    list->OnMouseDown(0, 10, y);
    list->handlers.onMouseDown(list, 0, 10, y);
    list->handlers.onMouseMove(list, 10, y + 200);
    list->handlers.onMouseUp(list, 0, 10, y + 200);
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(CalendarServiceTest, ErrorsAskForATokenOrShowTheirBox)
{
    // The stock's news is held before the page shows. (Asked for beside the
    // calendar, it could still be on its way when the token arrives, and
    // then be missing, and rightly asked for again.)
    ASSERT_TRUE(center->RequestNews(kStock, 300, false));
    ASSERT_TRUE(Pump([this] { return !center->GetNews().empty() && connection->LiveCount() == 0; }));
    Frame(0.0f);
    ASSERT_TRUE(services->Clear());
    // Both answers are scripted before the page asks: the page asks again as
    // soon as the new token arrives, which can be before this thread could
    // change a script.
    ASSERT_TRUE(services->ScriptReplies(
        kCalendarPath, R"([{"status": 401, "body": "{}"}, {"status": 500, "body": "{}"}, {"status": 500, "body": "{}"}])"));
    const size_t tokens = Sent("/kez2-api/auth");
    page->SetVisible(true);
    // The 401 asks for a token and shows no box; the refused request goes
    // again with the new token, and the token's arrival may ask again for
    // what is missing, the calendar alone: each 500 shows a box.
    ASSERT_TRUE(Pump([&] { return Sent("/kez2-api/auth") == tokens + 1; }));
    ASSERT_TRUE(Pump([this] { return !page->GetNewsUrls().empty(); }));
    ASSERT_TRUE(Pump([this] { return Sent(kCalendarPath) >= 2u && Boxes() >= 1u; }));
    EXPECT_LE(Sent(kCalendarPath), 3u);
    EXPECT_LE(Boxes(), 2u);
    EXPECT_TRUE(page->GetEvents().empty());
    EXPECT_EQ(Sent("/kez2-api/auth"), tokens + 1);
    EXPECT_EQ(Sent(kNewsPath), 0u) << "the news held is shown, not asked for again";
}

} // namespace
