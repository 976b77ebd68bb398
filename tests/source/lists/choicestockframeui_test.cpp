// The stock-picking frame on its layout: each page's School topic or ranking
// as a table, the page buttons, refreshes marked by data events and done once
// a frame, and the swap to the convertible-bond list.
#include "listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/frame/pagefactory.h"
#include "source/lists/choicestockframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/net/schoolstomp.h"

namespace {

// Feeds School messages and ranking records straight into the stores the base fixture provides,
// then drives the frame by hand: events go through OnEvent, the per-frame work through Update, and
// choices through a page button's own mouse-up handler. An event alone changes no rows, so a test
// can compare them before and after the Update that follows.
class ChoiceStockTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        frame = new ChoiceStockFrameUI;
        // A fatal failure here keeps the test body from running, so the tests use the frame and
        // its buttons without checking that it opened.
        ASSERT_TRUE(frame->Open(false));
    }

    // Stores codes as the topic's current list by handing the client a JSON message. Key "stocks"
    // with one code X gives {"stocks":[{"stockNo":"X","time":...}]}, and no codes give
    // {"stocks":[]}, which is how a test empties a source. Codes go in unescaped, so they must be
    // plain text.
    void Send(const std::string& topic, const std::string& key, const std::vector<std::string>& codes)
    {
        std::string body = "{\"" + key + "\":[";
        // The remainder keeps the minute to one digit after "09:0": the tenth code gets 09:09 and
        // the eleventh 09:00 again.
        for (size_t i = 0; i < codes.size(); ++i)
            body += (i ? "," : "") + std::string("{\"stockNo\":\"") + codes[i] + "\",\"time\":\"2026/12/14 09:0" +
                    std::to_string(i % 10) + ":00\"}";
        body += "]}";
        school->OnMessage(topic, topic, body);
    }

    // Appends to one side's list without clearing it, so a second call for the same side adds to
    // the first.
    void Ranking(bool up, const std::vector<std::string>& codes)
    {
        for (const std::string& code : codes) {
            auto* record = new GameCenter::PreOpenRanking;
            record->key = code;
            center->PreOpenPercentList(up).Append(record);
        }
    }

    // The frame must leave the event unclaimed. Rows follow only with the next Update.
    void Fire(int id)
    {
        UIEvent event;
        event.id = id;
        bool handled = false;
        frame->OnEvent(event, &handled);
        EXPECT_FALSE(handled);
    }

    // Codes in row order. An empty result also stands for a list view of another type.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> codes;
        auto* list = dynamic_cast<CustomViewStockUI*>(frame->GetPageFrame()->GetListView());
        if (list)
            for (const auto& row : list->GetRows())
                codes.push_back(row->code);
        return codes;
    }

    // Calling the handler directly passes over Pickable, so even the button of the current page
    // can be chosen again.
    void Click(int page)
    {
        Button* button = frame->GetPageButton(page);
        ASSERT_NE(button, nullptr);
        button->handlers.onMouseUp(button, 0, 1, 1);
    }

    ChoiceStockFrameUI* frame = nullptr;
};

TEST_F(ChoiceStockTest, EachPageReadsItsOwnSource)
{
    // Pages 11 to 18 pair with pages 1 to 8 on the opposite topics, as raise.1 on page 1 and
    // raise.2 on page 11.
    struct Case {
        int page;
        const char* topic;
        const char* key;
    } cases[] = {
        {1, "/topic/raise.1", "stocks"},       {2, "/topic/poolHistory", "stocks"},
        {3, "/topic/batteryUp", "battery"},    {4, "/topic/macdUp", "macdUp"},
        {5, "/topic/pool.4", "stocks"},        {6, "/topic/gapHigh", "stocks"},
        {7, "/topic/bollinger.1", "stocks"},   {8, "/topic/bollinger.2", "stocks"},
        {11, "/topic/raise.2", "stocks"},      {12, "/topic/shortPoolHistory", "stocks"},
        {13, "/topic/batteryDown", "battery"}, {14, "/topic/macdDown", "macdDown"},
        {15, "/topic/shortPool.4", "stocks"},  {16, "/topic/gapLow", "stocks"},
        {17, "/topic/bollingerEmpty.1", "stocks"}, {18, "/topic/bollingerEmpty.2", "stocks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        // Without this, the topic sent for page 1 would still fill that page when page 2's turn
        // checks that the others are empty.
        school->ClearSubscriptions();
        EXPECT_TRUE(ChoiceStockFrameUI::SourceCodes(c.page, false).empty());
        Send(c.topic, c.key, {kWithBond, kListed});
        EXPECT_EQ(ChoiceStockFrameUI::SourceCodes(c.page, false), (std::vector<std::string>{kWithBond, kListed}));
        // No other page reads that topic.
        for (int other = 1; other <= 19; ++other) {
            if (other != c.page) {
                EXPECT_TRUE(ChoiceStockFrameUI::SourceCodes(other, false).empty()) << other;
            }
        }
    }
    // Filled only after the loop, which expects pages 9 and 19 to be empty for every topic.
    Ranking(true, {kEtf});
    Ranking(false, {kEmerging});
    EXPECT_EQ(ChoiceStockFrameUI::SourceCodes(9, false), std::vector<std::string>{kEtf});
    EXPECT_EQ(ChoiceStockFrameUI::SourceCodes(19, false), std::vector<std::string>{kEmerging});
    // Both percentage lists hold a code by now, so page 10 reads neither.
    EXPECT_TRUE(ChoiceStockFrameUI::SourceCodes(10, false).empty());
    for (int page : {0, 20, 21, -1})
        EXPECT_TRUE(ChoiceStockFrameUI::SourceCodes(page, true).empty()) << page;
}

TEST_F(ChoiceStockTest, ShowingChoosesPageOneAndDataEventsRefreshOnceAFrame)
{
    // Sent before the frame is shown: choosing page 1 reads the stored list at once, with no
    // Update.
    Send("/topic/raise.1", "stocks", {kListed});
    frame->SetVisible(true);
    EXPECT_EQ(frame->GetPage(), 1);
    EXPECT_TRUE(frame->GetPageButton(1)->Down);
    EXPECT_FALSE(frame->GetPageButton(1)->Pickable);
    EXPECT_TRUE(frame->GetPageButton(2)->Pickable);
    EXPECT_EQ(Rows(), std::vector<std::string>{kListed});

    // Several messages in one frame: one rebuild in the next update.
    Send("/topic/raise.1", "stocks", {kListed, kEtf});
    Fire(SchoolStomp::kDataEvent);
    Send("/topic/raise.1", "stocks", {kListed, kEtf, kWithBond});
    Fire(SchoolStomp::kDataEvent);
    EXPECT_TRUE(frame->IsRefreshPending());
    EXPECT_EQ(Rows(), std::vector<std::string>{kListed});
    frame->Update(0.016f);
    EXPECT_FALSE(frame->IsRefreshPending());
    EXPECT_EQ(Rows(), (std::vector<std::string>{kListed, kEtf, kWithBond}));

    // An emptied source leaves the rows on a refresh, and none after a choice.
    Send("/topic/raise.1", "stocks", {});
    Fire(SchoolStomp::kDataEvent);
    frame->Update(0.016f);
    EXPECT_EQ(Rows().size(), 3u);
    Click(1);
    EXPECT_TRUE(Rows().empty());

    // Page 9 rebuilds from the ranking when its reply arrives.
    Click(9);
    EXPECT_EQ(frame->GetPage(), 9);
    EXPECT_FALSE(frame->GetPageButton(1)->Down);
    EXPECT_TRUE(Rows().empty());
    // The records go in before the event, because the rebuild reads the stored list.
    Ranking(true, {kEmerging, kEtf});
    Fire(GameCenter::kMsgPreOpenPercent);
    frame->Update(0.016f);
    EXPECT_EQ(Rows(), (std::vector<std::string>{kEmerging, kEtf}));

    // Showing again returns to page 1.
    frame->SetVisible(false);
    frame->SetVisible(true);
    EXPECT_EQ(frame->GetPage(), 1);
}

TEST_F(ChoiceStockTest, PageTwentySwapsInTheBondList)
{
    frame->SetVisible(true);
    Click(20);
    EXPECT_FALSE(frame->GetPageFrame()->IsVisible());
    EXPECT_TRUE(frame->GetBondList()->IsVisible());
    // The bond list hangs on the frame itself, so hiding the page frame does not hide it too.
    EXPECT_EQ(frame->GetBondList()->GetParent(), frame);
    // A refresh without reset leaves the page as it is.
    Fire(SchoolStomp::kDataEvent);
    frame->Update(0.016f);
    EXPECT_TRUE(frame->GetBondList()->IsVisible());
    Click(3);
    EXPECT_TRUE(frame->GetPageFrame()->IsVisible());
    EXPECT_FALSE(frame->GetBondList()->IsVisible());
}

TEST_F(ChoiceStockTest, ThePageFactoryMakesTheFrame)
{
    EXPECT_NE(dynamic_cast<ChoiceStockFrameUI*>(PageFactory::Create("ChoiceStockFrameUI")), nullptr);
    EXPECT_EQ(frame->GetLayoutFile(), "choicestockframeui.xml");
    for (int page = 1; page <= ChoiceStockFrameUI::kPages; ++page)
        EXPECT_NE(frame->GetPageButton(page), nullptr) << page;
}

} // namespace
