// The stock-pool pages on their layout with a settable Taiwan clock: the
// pool a time of day picks, each mode's topics, rows with their entry times,
// refreshes on School messages, the side and the filter.
#include "listfixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/frame/pagefactory.h"
#include "source/lists/poolpageframeui.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolstomp.h"
#include "support/taiwantime.h"

namespace {

// Each test starts with a page that is open but still hidden and a clock held at 10:15. Data then
// takes two steps: SendPool puts a message into the feed, and showing the page or calling
// SchoolEvent makes the page read it.
class PoolPageTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        Clock::SetManual(true);
        At(10, 15);
        page = new PoolPageFrameUI;
        ASSERT_TRUE(page->Open(false));
    }
    void TearDown() override
    {
        // The manual clock is a static setting, so it is switched back here; otherwise tests that
        // run later in the same program would see a stopped time.
        Clock::SetManual(false);
        ListFixture::TearDown();
    }

    // The date is fixed and is the same one SendPool writes into its entry times, so entries and
    // clock share a day.
    static void At(int hour, int minute) { Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 14, hour, minute)); }

    // A pool message: codes with their entry times (second = index).
    void SendPool(const std::string& topic, const std::vector<std::string>& codes, int hour = 9)
    {
        std::string body = "{\"stocks\":[";
        for (size_t i = 0; i < codes.size(); ++i) {
            char item[160];
            // The index serves as minute and second: the codes {A, B} at the default hour get
            // 09:00:00 and 09:01:01, so a later code counts as the newer entry.
            std::snprintf(item, sizeof item, "%s{\"stockNo\":\"%s\",\"time\":\"2026/12/14 %02d:%02d:%02d\"}",
                          i ? "," : "", codes[i].c_str(), hour, static_cast<int>(i), static_cast<int>(i));
            body += item;
        }
        body += "]}";
        // The body goes straight to the feed and no event is sent, so a page already on screen
        // keeps its old rows until SchoolEvent is called.
        school->OnMessage(topic, topic, body);
    }

    void SchoolEvent()
    {
        UIEvent event;
        event.id = SchoolStomp::kDataEvent;
        page->OnEvent(event, nullptr);
    }

    std::vector<std::string> Rows()
    {
        std::vector<std::string> codes;
        auto* list = dynamic_cast<CustomViewStockUI*>(page->GetPageFrame()->GetListView());
        if (list)
            for (const auto& row : list->GetRows())
                if (row->shown)
                    codes.push_back(row->code);
        return codes;
    }

    ViewStockUI::MyStockInfo& Row(const std::string& code)
    {
        auto* list = dynamic_cast<CustomViewStockUI*>(page->GetPageFrame()->GetListView());
        // The code must be in the list, because the found row is dereferenced at once.
        return static_cast<ViewStockUI::MyStockInfo&>(*list->FindRow(code));
    }

    void Release(Control* button) { button->handlers.onMouseUp(button, 0, 1, 1); }

    PoolPageFrameUI* page = nullptr;
};

TEST_F(PoolPageTest, TheTimeOfDayPicksAPool)
{
    const auto& v5 = page->GetGroup(PoolPageFrameUI::kModeV5);
    const auto& robot = page->GetGroup(PoolPageFrameUI::kModeRobot);
    ASSERT_EQ(v5.size(), 5u);
    ASSERT_EQ(robot.size(), 3u);
    // Times are hour * 100 + minute, so 859 is 08:59. Neighbouring cases sit on both sides of a
    // change: the V5 group moves from pool 0 to 1 between 959 and 1000, the robot group between
    // 1029 and 1030.
    struct Case {
        int hhmm;
        int v5;
        int robot;
    } cases[] = {
        {0, 0, 0},      {859, 0, 0},    {900, 0, 0},    {959, 0, 0},   {1000, 1, 0}, {1029, 1, 0},
        {1030, 1, 1},   {1259, 3, 2},   {1300, 4, 2},   {1324, 4, 2},  {1325, 4, 2}, {2359, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hhmm);
        EXPECT_EQ(PoolPageFrameUI::PickByTime(v5, c.hhmm), c.v5);
        EXPECT_EQ(PoolPageFrameUI::PickByTime(robot, c.hhmm), c.robot);
    }
    // Hints that are no range leave a gap.
    const std::string saved = v5[2]->Hint;
    for (const char* hint : {"abc", "25:00~99:99", "", "11:00~11:59x", "11:00"}) {
        SCOPED_TRACE(hint);
        v5[2]->Hint = hint;
        // 1130 lies in no other button's range, so once the hint of button 2 cannot be read, no
        // neighbour takes over and the answer is -1.
        EXPECT_EQ(PoolPageFrameUI::PickByTime(v5, 1130), -1);
    }
    v5[2]->Hint = saved;
    int start = 0, end = 0;
    EXPECT_TRUE(PoolPageFrameUI::ParseRange("13:00~13:24", start, end));
    EXPECT_EQ(start, 1300);
    EXPECT_EQ(end, 1324);
}

TEST_F(PoolPageTest, ShowingPicksThePoolOfTheHourOnTheLongSide)
{
    struct Case {
        int hour, minute;
        int index;
    } cases[] = {{8, 59, 0}, {13, 25, 4}, {13, 24, 4}, {10, 15, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        // A fresh page each time: a chosen pool is kept across showings.
        page = new PoolPageFrameUI;
        ASSERT_TRUE(page->Open(false));
        // The page was opened at the time left by the step before and gets its own only now, so
        // the pool has to be chosen on showing. In the first case Open ran at 10:15, which would
        // give 1, yet 0 is expected.
        At(c.hour, c.minute);
        page->SetVisible(true);
        EXPECT_EQ(page->GetMode(), PoolPageFrameUI::kModeV5);
        EXPECT_EQ(page->ChosenIndex(PoolPageFrameUI::kModeV5), c.index);
        EXPECT_FALSE(page->IsShortSide());
        EXPECT_TRUE(page->GetGroup(PoolPageFrameUI::kModeV5)[0]->Visible);
        EXPECT_FALSE(page->GetGroup(PoolPageFrameUI::kModeRobot)[0]->Visible);
    }
    // No range holds the time: every button up and the list empty.
    page = new PoolPageFrameUI;
    ASSERT_TRUE(page->Open(false));
    // Pool topics count from one, so poolV5.3 feeds button 2, the one whose hint is spoilt next.
    // With a row waiting there, an empty list shows that no pool was chosen, not that the pool had
    // no data.
    SendPool("/topic/poolV5.3", {kListed});
    page->GetGroup(PoolPageFrameUI::kModeV5)[2]->Hint = "abc";
    At(11, 30);
    page->SetVisible(true);
    EXPECT_EQ(page->ChosenIndex(PoolPageFrameUI::kModeV5), -1);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(PoolPageTest, PoolRowsNoteTheirEntryAndHistoryRowsDoNot)
{
    SendPool("/topic/poolV5.2", {kListed, kEtf});
    page->SetVisible(true);  // 10:15 picks V5 pool 2
    // kEtf has index 1 and so entered at 09:01:01, a minute after kListed; the same three numbers
    // fill the state text checked next.
    EXPECT_EQ(Rows(), (std::vector<std::string>{kEtf, kListed}));  // newest first
    EXPECT_EQ(Row(kEtf).stateText, StringPreset::GetString(10080, 9, 1, 1));

    // The short side's third history log.
    Release(page->GetModeButton(PoolPageFrameUI::kModeHistory));
    EXPECT_EQ(page->ChosenIndex(PoolPageFrameUI::kModeHistory), 0);
    Release(page->GetSideButton(true));
    Release(page->GetGroup(PoolPageFrameUI::kModeHistory)[2]);
    EXPECT_TRUE(Rows().empty());
    // Asked of the School feed: the long side's first log when the mode was
    // chosen, then the short side's log 2 (the third button).
    EXPECT_TRUE(school->IsPending("/topic/rebotLog.0") || school->IsActive("/topic/rebotLog.0"));
    EXPECT_TRUE(school->IsPending("/topic/rebotEmptyLog.2") || school->IsActive("/topic/rebotEmptyLog.2"));
    // Log topics count from zero, unlike the pool topics, so the third button is log 2. Adding
    // one, as for the pools, would ask for log 3.
    EXPECT_FALSE(school->IsPending("/topic/rebotEmptyLog.3") || school->IsActive("/topic/rebotEmptyLog.3"));
    // A log is a bare array without entry times, which is why its row ends with an empty state
    // text. The second item has no stock code and gives no row.
    school->OnMessage("/topic/rebotEmptyLog.2", "/topic/rebotEmptyLog.2",
                      R"([{"stockNo":")" + std::string(kWithBond) + R"("},{"name":"no code"}])");
    SchoolEvent();
    EXPECT_EQ(Rows(), std::vector<std::string>{kWithBond});
    EXPECT_TRUE(Row(kWithBond).stateText.empty());

    // Showing again keeps the mode and its log and starts on the long side.
    page->SetVisible(false);
    page->SetVisible(true);
    EXPECT_EQ(page->GetMode(), PoolPageFrameUI::kModeHistory);
    EXPECT_EQ(page->ChosenIndex(PoolPageFrameUI::kModeHistory), 2);
    EXPECT_FALSE(page->IsShortSide());
}

TEST_F(PoolPageTest, SchoolMessagesRefreshOnlyAVisiblePageAndAnEmptiedPoolKeepsItsRows)
{
    SendPool("/topic/poolV5.2", {kListed});
    SchoolEvent();  // hidden: nothing
    page->SetVisible(true);
    EXPECT_EQ(Rows(), std::vector<std::string>{kListed});
    SendPool("/topic/poolV5.2", {kListed, kEmerging});
    SchoolEvent();
    EXPECT_EQ(Rows().size(), 2u);
    // A message holds the whole pool, so kListed, missing from this one, leaves the list. The
    // empty pool sent after it is the exception and leaves the rows alone.
    SendPool("/topic/poolV5.2", {kEmerging});
    SchoolEvent();
    EXPECT_EQ(Rows(), std::vector<std::string>{kEmerging});
    SendPool("/topic/poolV5.2", {});
    SchoolEvent();
    EXPECT_EQ(Rows(), std::vector<std::string>{kEmerging});
    // Items without a code and a thousand-item pool.
    school->OnMessage("/topic/poolV5.2", "/topic/poolV5.2", R"({"stocks":[{"time":"2026/12/14 09:00:00"},{}]})");
    SchoolEvent();
    std::vector<std::string> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back(i % 2 ? kListed : std::to_string(5000 + i));
    SendPool("/topic/poolV5.2", many);
    SchoolEvent();
    // The 500 copies of kListed at the odd indexes make one row, and the codes 5000, 5002 up to
    // 5998 make none.
    EXPECT_EQ(Rows(), std::vector<std::string>{kListed});

    // The filter of the side screens the rows.
    SendPool("/topic/poolV5.2", {kListed, kEmerging});
    SchoolEvent();
    page->OpenFilter();
    FilterUI* filter = page->GetFilter();
    ASSERT_TRUE(filter->IsVisible());
    filter->ClickCell(FilterUI::ItemOf(0, 1));  // listed market
    // Accepting screens the rows at once; no further School message is needed for kEmerging to go.
    filter->Accept();
    EXPECT_EQ(Rows(), std::vector<std::string>{kListed});
}

TEST_F(PoolPageTest, ThePageFactoryMakesThePage)
{
    EXPECT_NE(dynamic_cast<PoolPageFrameUI*>(PageFactory::Create("PoolPageFrameUI")), nullptr);
    EXPECT_EQ(page->GetLayoutFile(), "poolpageframeui.xml");
    for (int mode = 0; mode < 3; ++mode) {
        EXPECT_NE(page->GetModeButton(mode), nullptr);
        for (Button* button : page->GetGroup(mode))
            EXPECT_NE(button, nullptr);
    }
    EXPECT_NE(page->GetSideButton(false), nullptr);
    EXPECT_NE(page->GetSideButton(true), nullptr);
}

} // namespace
