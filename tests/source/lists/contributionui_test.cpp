// The index point-contribution dialog on its layout: reading the feed's
// content (signs, numbers, joined change texts, bad input), the sort toggles
// and their indicators, the topics' ids, scroll ranges, events while shown or
// hidden, and presses that open a stock.
#include "listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/lists/contributionui.h"
#include "source/lists/customstockframeui.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Shared fixture for the dialog's tests. A typical test stores JSON through Feed, calls Update so
// that the dialog subscribes and gets its ids, then loads the content by id through LoadTopic or a
// fired event, and reads back the lists, bars and opened stock. The order matters, because
// LoadTopic needs an id that Update has already filled.
class ContributionTest : public ListFixture {
protected:
    // The main frame is opened before the dialog, since Opened reads the result of a press from
    // that frame. The dialog is made visible here because feed events are treated differently
    // while it is hidden.
    void SetUp() override
    {
        ListFixture::SetUp();
        frame = OpenFrame(true);
        dialog = new ContributionUI;
        ASSERT_TRUE(dialog->Open(false));
        dialog->SetVisible(true);
    }
    // The feed client is a member, so left alone it would be destroyed after the base TearDown has
    // run. Resetting it first keeps it from outliving what the base fixture takes down.
    void TearDown() override
    {
        index.reset();
        ListFixture::TearDown();
    }
    // Sends one event straight to the dialog. The flag starts false, so a true result means the
    // dialog itself marked the event as handled. For index data the text carries the subscription
    // id.
    bool Fire(int id, const std::string& text = std::string())
    {
        UIEvent event;
        event.id = id;
        event.text = text;
        bool handled = false;
        dialog->OnEvent(event, &handled);
        return handled;
    }
    // An index feed whose topic holds this content, subscribed by the dialog.
    void Feed(int topic, const std::string& content)
    {
        if (!index)
            index = std::make_unique<KezExponentStompClient>();
        // The topic name comes from the dialog's own string table, so the content is stored under
        // the name the dialog subscribes to.
        const std::string name = StringPreset::GetString(ContributionUI::kTopicStrings[topic]);
        auto* subscription = dynamic_cast<SubscribedExponent*>(index->FindSubscription(name));
        // A topic fed before keeps its subscription and has its content replaced, so an id taken
        // earlier still works after a second Feed. A new one is needed only the first time.
        if (!subscription) {
            auto made = std::make_unique<SubscribedExponent>();
            // The raw pointer is taken before the move, because made is null once the client owns
            // the subscription.
            subscription = made.get();
            index->AddSubscription(name, std::move(made));
        }
        // The message holds its content as a JSON string, not as a nested object, so the inner
        // quotes must be escaped by Quoted or the outer object would end early.
        subscription->StoreContent("{\"content\":" + Quoted(content) + "}");
    }
    // Escapes quotes and backslashes and nothing else, so the text must hold no line breaks or
    // other control characters. For example, {"a":1} becomes "{\"a\":1}".
    static std::string Quoted(const std::string& text)
    {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }
    // One list entry as the feed writes it, with the figures as strings. The percent argument
    // fills both upDown and upDownPercentage, and the name is the symbol with an N in front, so
    // symbol 1 is named N1. The arguments are not escaped.
    static std::string Item(const std::string& symbol, const std::string& point, const std::string& percent)
    {
        return "{\"symbol\":\"" + symbol + "\",\"name\":\"N" + symbol + "\",\"point\":\"" + point +
               "\",\"price\":\"10.00\",\"upDown\":\"" + percent + "\",\"upDownPercentage\":\"" + percent + "\"}";
    }
    // The stock the frame was last asked to show: still remembered, or taken
    // by the stock page that showed.
    std::string Opened() const
    {
        if (!frame->GetSymbol().empty())
            return frame->GetSymbol();
        auto* stockPage = dynamic_cast<CustomStockFrameUI*>(frame->GetActivePage());
        ViewPageframeUI* list = stockPage ? stockPage->GetPageFrame() : nullptr;
        return list ? list->GetSelectedCode() : std::string();
    }
    // Keeps the list's order, so comparing the result checks the sorting as well as the members.
    static Names Symbols(const ContributionUI::Items& items)
    {
        Names out;
        for (const auto& item : items)
            out.push_back(item.symbol);
        return out;
    }

    MainFrameUI* frame = nullptr;
    ContributionUI* dialog = nullptr;
    // Null until the first Feed call.
    std::unique_ptr<KezExponentStompClient> index;
};

TEST_F(ContributionTest, TheLayoutHoldsEveryBoundWidget)
{
    EXPECT_EQ(dialog->GetLayoutFile(), "contributionui.xml");
    for (const char* name : {"BoardPanel", "BgPanel", "LongPanel", "ShortPanel", "LinePanel", "NameLabel",
                             "CloseLabel", "SpreadLabel", "PointLabel", "CancelButton", "ScrollBar0", "ScrollBar1",
                             "FuncButton0", "FuncButton1"})
        EXPECT_NE(Named(dialog, name), nullptr) << name;
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(dialog->GetSortButton(i), nullptr) << i;
        EXPECT_TRUE(dialog->GetSortButton(i)->Selectable) << i;
        EXPECT_NE(dialog->GetIndicator(i, true), nullptr) << i;
        EXPECT_NE(dialog->GetIndicator(i, false), nullptr) << i;
    }
    // These five are stamps that the dialog paints its rows with, so they must stay hidden as
    // widgets. NameLabel's height is also the row height used in the tests below.
    for (const char* stamp : {"LinePanel", "NameLabel", "CloseLabel", "SpreadLabel", "PointLabel"})
        EXPECT_FALSE(Named(dialog, stamp)->Visible) << stamp;
    EXPECT_LT(dialog->GetPanel(0)->Left, dialog->GetPanel(1)->Left);
    EXPECT_TRUE(PageFactory::IsRegistered("ContributionUI"));
}

TEST_F(ContributionTest, TheIndexTopicsAndTheMiniChartTopicsGetFourIds)
{
    // The overview page and the mini charts subscribe all four at once: one
    // id each, or the feed would answer one topic's data under another's.
    KezExponentStompClient client;
    std::vector<std::string> ids;
    for (int text : {3003, 3006, 3021, 3022}) {
        const std::string topic = StringPreset::GetString(text);
        ASSERT_FALSE(topic.empty()) << text;
        std::string id;
        client.Subscribe(topic, id);
        EXPECT_FALSE(id.empty()) << text;
        // The new id is compared with all those before it, not just the last one, so a repeat at
        // any distance is found.
        for (const std::string& earlier : ids)
            EXPECT_NE(id, earlier) << text;
        ids.push_back(id);
    }
}

TEST_F(ContributionTest, ItemsReadTheirTexts)
{
    struct Case {
        std::string name;
        std::string item;
        std::string pointText;
        float pointValue;
        std::string changeText;
        float percentValue;
    };
    // The expected number is formatted without a sign, and the cases add the sign in front
    // themselves. This pins down that the sign is kept and appears once.
    const std::string nine12 = StringPreset::GetString(9, 12.3f);
    const std::vector<Case> cases = {
        {"plus sign", R"({"symbol":"1","point":"+12.3","upDown":"+0.5","upDownPercentage":"+1.2"})", "+" + nine12,
         12.3f, "+0.5(+1.2)", 1.2f},
        {"minus sign", R"({"symbol":"1","point":"-1.5","upDown":"-1.50","upDownPercentage":"-0.40"})",
         "-" + StringPreset::GetString(9, 1.5f), -1.5f, "-1.50(-0.40)", -0.4f},
        // An unsigned figure keeps its first digit.
        {"no sign", R"({"symbol":"1","point":"12.3","upDown":"1"})", nine12, 12.3f, "1", 0.0f},
        {"not a number", R"({"symbol":"1","point":"abc","upDown":"x","upDownPercentage":"y"})", "", 0.0f, "x(y)",
         0.0f},
        {"a sign alone", R"({"symbol":"1","point":"+"})", "", 0.0f, "", 0.0f},
        {"two signs", R"({"symbol":"1","point":"+-3"})", "", 0.0f, "", 0.0f},
        {"no point", R"({"symbol":"1","upDown":"+2"})", "", 0.0f, "+2", 0.0f},
        {"huge", R"({"symbol":"1","point":"1e400"})", "", 0.0f, "", 0.0f},
    };
    for (const Case& c : cases) {
        ContributionUI::Items up, down;
        // The case's item goes into the up list alone; the same reading of "+0.5" and "+1.2" must
        // give "+0.5(+1.2)", while a missing percentage gives no brackets. Change texts are kept
        // even when they are not numbers, but an unreadable or overflowing point, such as 1e400,
        // gives an empty text and zero.
        ASSERT_TRUE(ContributionUI::ParseContent("{\"upList\":[" + c.item + "],\"downList\":[]}", up, down))
            << c.name;
        ASSERT_EQ(up.size(), 1u) << c.name;
        EXPECT_EQ(up[0].pointText, c.pointText) << c.name;
        EXPECT_NEAR(up[0].pointValue, c.pointValue, 1e-5f) << c.name;
        EXPECT_EQ(up[0].changeText, c.changeText) << c.name;
        EXPECT_NEAR(up[0].percentValue, c.percentValue, 1e-5f) << c.name;
    }
}

TEST_F(ContributionTest, ContentThatCannotBeReadGivesEmptyLists)
{
    struct Case {
        std::string name;
        std::string content;
        // The expected return value. An object that lacks one or both lists still counts as read,
        // and the lacking list is empty; text that is not complete JSON does not count.
        bool read;
        size_t up, down;
    };
    std::string many = "{\"upList\":[";
    for (int i = 0; i < 500; ++i)
        many += (i ? "," : "") + Item(std::to_string(1000 + i), "+1", "+1");
    many += "],\"downList\":[]}";
    const std::vector<Case> cases = {
        {"not JSON", "upList", false, 0, 0},
        {"empty", "", false, 0, 0},
        {"cut short", "{\"upList\":[" + Item("1", "+1", "1"), false, 0, 0},
        {"no down list", "{\"upList\":[" + Item("1", "+1", "1") + "]}", true, 1, 0},
        {"neither list", "{\"other\":1}", true, 0, 0},
        {"five hundred", many, true, 500, 0},
        {"both", "{\"upList\":[" + Item("1", "+1", "1") + "],\"downList\":[" + Item("2", "-1", "-1") + "," +
                     Item("3", "-2", "-2") + "]}",
         true, 1, 2},
    };
    for (const Case& c : cases) {
        // Both lists start with three stale entries, so a size of zero shows that parsing emptied
        // them, on failure too.
        ContributionUI::Items up(3), down(3);
        EXPECT_EQ(ContributionUI::ParseContent(c.content, up, down), c.read) << c.name;
        EXPECT_EQ(up.size(), c.up) << c.name;
        EXPECT_EQ(down.size(), c.down) << c.name;
    }
}

TEST_F(ContributionTest, SortTogglesSetTheirIndicatorsAndOrderTheShownTopic)
{
    Feed(0, "{\"upList\":[" + Item("1", "+1", "+3") + "," + Item("2", "+5", "+1") + "," + Item("3", "+2", "+2") +
                "],\"downList\":[" + Item("4", "-1", "-3") + "," + Item("5", "-4", "-1") + "]}");
    dialog->Update(0.0f);
    ASSERT_FALSE(dialog->GetSubscriptionId(0).empty());
    ASSERT_TRUE(dialog->LoadTopic(dialog->GetSubscriptionId(0)));
    EXPECT_EQ(Symbols(dialog->GetList(0, 0)), (Names{"1", "2", "3"})) << "no indicator keeps message order";
    // The steps build on each other: a list keeps its order while the other list's buttons are
    // pressed, so the rises stay 2, 3, 1 through the last two steps.
    struct Step {
        int button;
        bool down;  // the button's state after the click
        Names up, dn;
    } steps[] = {
        {0, true, {"1", "3", "2"}, {"4", "5"}},   // percent, largest first
        {0, false, {"2", "3", "1"}, {"4", "5"}},  // percent, smallest first
        {1, true, {"2", "3", "1"}, {"4", "5"}},   // points, largest first
        {3, true, {"2", "3", "1"}, {"5", "4"}},   // down list: points, largest fall first
        {2, false, {"2", "3", "1"}, {"5", "4"}},  // percent, largest first: -1 before -3
    };
    for (const Step& s : steps) {
        Button* button = dialog->GetSortButton(s.button);
        // The handler is called directly, without a real click, so the test sets the button's new
        // state before the handler reads it.
        button->Down = s.down;
        s.button < 2 ? dialog->OnUpSortButton(button) : dialog->OnDownSortButton(button);
        EXPECT_EQ(dialog->GetIndicator(s.button, true)->Down, s.down) << s.button;
        EXPECT_EQ(dialog->GetIndicator(s.button, false)->Down, !s.down) << s.button;
        // Buttons pair up as 0 with 1 and 2 with 3, and flipping the lowest bit gives the partner:
        // 2 becomes 3 and 3 becomes 2. Both of the partner's indicators must go out, as a list is
        // sorted by one key at a time.
        const int other = s.button ^ 1;
        EXPECT_FALSE(dialog->GetIndicator(other, true)->Down) << s.button;
        EXPECT_FALSE(dialog->GetIndicator(other, false)->Down) << s.button;
        EXPECT_EQ(Symbols(dialog->GetList(0, 0)), s.up) << s.button;
        EXPECT_EQ(Symbols(dialog->GetList(0, 1)), s.dn) << s.button;
    }
}

TEST_F(ContributionTest, TopicsLoadByTheirIdsWithScrollRangesThatNeverGoNegative)
{
    Feed(0, "{\"upList\":[" + Item("1", "+1", "1") + "],\"downList\":[]}");
    Feed(1, "{\"upList\":[],\"downList\":[" + Item("2", "-1", "-1") + "]}");
    dialog->Update(0.0f);
    const std::string first = dialog->GetSubscriptionId(0);
    const std::string second = dialog->GetSubscriptionId(1);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second) << "the two topics need distinct ids";
    // Without a connected feed the data come with the feed's events.
    EXPECT_TRUE(Fire(kEventIndexData, first));
    EXPECT_TRUE(Fire(kEventIndexData, second));
    EXPECT_EQ(dialog->GetList(0, 0).size(), 1u);
    EXPECT_EQ(dialog->GetList(1, 1).size(), 1u);
    // A single row is shorter than the panel, so the plain difference would be negative; the range
    // must stop at zero.
    EXPECT_EQ(dialog->GetScrollBar(0)->Max, 0);
    EXPECT_EQ(dialog->GetScrollBar(1)->Max, 0);
    // A list longer than its panel scrolls by the overflow.
    std::string many = "{\"upList\":[";
    for (int i = 0; i < 40; ++i)
        many += (i ? "," : "") + Item(std::to_string(100 + i), "+1", "1");
    Feed(0, many + "],\"downList\":[]}");
    EXPECT_TRUE(Fire(kEventIndexData, first));
    const int row = Named(dialog, "NameLabel")->Height;
    EXPECT_EQ(dialog->GetScrollBar(0)->Max, 40 * row - dialog->GetPanel(0)->Height);
    // Unknown ids and content that is not JSON.
    EXPECT_FALSE(dialog->LoadTopic("sub-999"));
    // An unknown id leaves the loaded rows alone, whereas unreadable content under a known id,
    // checked next, empties them.
    EXPECT_EQ(dialog->GetList(0, 0).size(), 40u);
    Feed(0, "not json");
    EXPECT_FALSE(dialog->LoadTopic(first));
    EXPECT_TRUE(dialog->GetList(0, 0).empty());
    // The second tab shows the other topic.
    dialog->SelectTab(dialog->GetTab(1));
    EXPECT_EQ(dialog->GetShownTopic(), 1);
    EXPECT_FALSE(dialog->GetTab(0)->Down);
}

TEST_F(ContributionTest, FeedEventsClearTheIdsOnlyWhileShown)
{
    // Clearing the ids and handling the event are separate: the daily reset clears them yet is
    // reported as unhandled, while the index error does both.
    struct Case {
        int id;
        bool handled;
    } cases[] = {{kEventDailyReset, false}, {kEventIndexError, true}};
    Feed(0, "{\"upList\":[],\"downList\":[]}");
    for (const Case& c : cases) {
        // The previous case left the ids empty, so each round subscribes again before it hides the
        // dialog.
        dialog->Update(0.0f);
        ASSERT_FALSE(dialog->GetSubscriptionId(0).empty());
        dialog->SetVisible(false);
        EXPECT_FALSE(Fire(c.id));
        EXPECT_FALSE(dialog->GetSubscriptionId(0).empty()) << c.id;
        dialog->SetVisible(true);  // showing empties the ids too: subscribe again
        dialog->Update(0.0f);
        EXPECT_EQ(Fire(c.id), c.handled) << c.id;
        EXPECT_TRUE(dialog->GetSubscriptionId(0).empty()) << c.id;
        EXPECT_TRUE(dialog->GetSubscriptionId(1).empty()) << c.id;
    }
}

TEST_F(ContributionTest, APressOpensTheRowsStock)
{
    Feed(0, "{\"upList\":[" + Item(kListed, "+1", "1") + "],\"downList\":[" + Item(kWithBond, "-1", "-1") + "]}");
    dialog->Update(0.0f);
    ASSERT_TRUE(dialog->LoadTopic(dialog->GetSubscriptionId(0)));
    const int row = Named(dialog, "NameLabel")->Height;
    // The height is measured from the panel's top, so half a row lands in the middle of the first
    // row. The falls are pressed first, and the rises then have to replace that stock.
    dialog->PressPanel(dialog->GetPanel(1), 1, 5, row / 2);
    EXPECT_EQ(Opened(), kWithBond);
    dialog->PressPanel(dialog->GetPanel(0), 1, 5, row / 2);
    EXPECT_EQ(Opened(), kListed);
    // Below the last row nothing opens.
    dialog->PressPanel(dialog->GetPanel(1), 1, 5, row + row / 2);
    EXPECT_EQ(Opened(), kListed);
}

// Each side scrolls over its own list: its bar's range is that list's
// overflow, and a press on a scrolled side opens the row under the press
// by that side's own position.
TEST_F(ContributionTest, EachSideScrollsOverItsOwnListAndAPressFollowsItsScroll)
{
    // At most 45 rows a side, since the falls take their codes from index 45 on. With 90 stocks
    // the sides share none, so a row taken from the wrong list is noticed.
    struct Case {
        const char* name;
        int up, down;
    } cases[] = {{"long rises", 40, 3}, {"long falls", 3, 40}, {"both long", 30, 45}, {"both short", 2, 1}};
    const std::vector<std::string> codes = AddStocks(90);
    ASSERT_EQ(codes.size(), 90u);
    const int row = Named(dialog, "NameLabel")->Height;
    ASSERT_GT(row, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Names sides[2];
        std::string content = "{\"upList\":[";
        for (int i = 0; i < c.up; ++i) {
            sides[0].push_back(codes[static_cast<size_t>(i)]);
            content += (i ? "," : "") + Item(sides[0].back(), "+1", "1");
        }
        content += "],\"downList\":[";
        for (int i = 0; i < c.down; ++i) {
            sides[1].push_back(codes[static_cast<size_t>(45 + i)]);
            content += (i ? "," : "") + Item(sides[1].back(), "-1", "-1");
        }
        Feed(0, content + "]}");
        dialog->Update(0.0f);
        ASSERT_TRUE(dialog->LoadTopic(dialog->GetSubscriptionId(0)));
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            ScrollBar* bar = dialog->GetScrollBar(side);
            Control* panel = dialog->GetPanel(side);
            const int count = static_cast<int>(sides[side].size());
            EXPECT_EQ(bar->Max, std::max(0, count * row - panel->Height));
            // Scrolled by two rows where the list allows it: the first row in
            // view is the third.
            const int skipped = bar->Max >= 2 * row ? 2 : 0;
            bar->Position = skipped * row;
            // With the other bar at zero, a press that used the wrong bar would open the first row
            // instead of the third.
            dialog->GetScrollBar(1 - side)->Position = 0;
            dialog->PressPanel(panel, 1, 5, row / 2);
            EXPECT_EQ(Opened(), sides[side][static_cast<size_t>(skipped)]);
            dialog->PressPanel(panel, 1, 5, row + row / 2);
            // With two rows skipped the second press opens index 3. With a single row it lands
            // below the list and opens nothing, so the first stock stays: min(0 + 1, 1 - 1) is 0.
            EXPECT_EQ(Opened(), sides[side][static_cast<size_t>(std::min(skipped + 1, count - 1))]);
            bar->Position = 0;
        }
    }
}

} // namespace
