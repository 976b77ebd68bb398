// The signal stock list: its layout and template rows, the per-frame
// requests (feed and School subscriptions, sell/buy batches, minute bars,
// the School chain), the replies it handles, sorting and display modes.
#include "Vexo/ui/keycodes.h"
#include "listfixture.h"

#include "Vexo/display/changemark.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/rtcontext.h"
#include "source/lists/sortarrow.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

class ViewStockTest : public ListFixture {};

TEST_F(ViewStockTest, LayoutHasEveryBoundNameWithItsType)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetLayoutFile(), "viewstockui.xml");
    auto named = [&](const std::string& name) {
        const YRObject* object = list->GetProject().FindObject(name);
        return object ? object->GetControl() : nullptr;
    };
    for (const char* name : {"BgPanel", "StockListPanel", "StockShinePanel", "NoDataPanel", "VPButton"})
        EXPECT_NE(named(name), nullptr) << name;
    ASSERT_NE(dynamic_cast<ScrollBar*>(named("ScrollBar")), nullptr);
    EXPECT_EQ(dynamic_cast<ScrollBar*>(named("ScrollBar"))->Orientation, ScrollBar::VERTICAL);
    EXPECT_NE(dynamic_cast<Label*>(named("NoDataLabel")), nullptr);
    EXPECT_NE(dynamic_cast<Button*>(named("VPButton")), nullptr);
    for (int i = 0; i < ViewStockUI::kRankColumns; ++i) {
        EXPECT_NE(named("RankButton" + std::to_string(i)), nullptr) << i;
        EXPECT_NE(dynamic_cast<Label*>(named("ArrowLabel" + std::to_string(i))), nullptr) << i;
    }
    for (int i = 0; i < ViewStockUI::kModes; ++i)
        EXPECT_NE(dynamic_cast<Button*>(named("ModeButton" + std::to_string(i))), nullptr) << i;
    // Every set has its mode panel; the label templates are labels.
    for (int b = 0; b < ViewStockUI::kTemplateSets; ++b) {
        SCOPED_TRACE(b);
        ASSERT_NE(list->GetTemplate(b, ViewStockUI::kModePanel), nullptr);
        EXPECT_EQ(list->GetTemplate(b, ViewStockUI::kModePanel)->Top,
                  list->GetTemplate(0, ViewStockUI::kModePanel)->Top);
        for (int n : std::initializer_list<int>{ViewStockUI::kStockNoLabel, ViewStockUI::kPriceLabel, ViewStockUI::kTotalLabel,
                      ViewStockUI::kVolLabel, ViewStockUI::kWindLabel})
            EXPECT_NE(dynamic_cast<Label*>(list->GetTemplate(b, n)), nullptr) << n;
    }
    EXPECT_NE(dynamic_cast<BitPanel*>(list->GetTemplate(1, ViewStockUI::kForkPanel)), nullptr);
    EXPECT_NE(dynamic_cast<Label*>(list->GetTemplate(1, ViewStockUI::kWindLabel))->Hint, "");
    EXPECT_NE(dynamic_cast<Label*>(list->GetTemplate(2, ViewStockUI::kTotalLabel))->Hint, "");
    // Sets 3 and 4 drop the controls of their modes.
    EXPECT_EQ(list->GetTemplate(3, ViewStockUI::kH2Label), nullptr);
    EXPECT_EQ(list->GetTemplate(3, ViewStockUI::kRobotLabel), nullptr);
    EXPECT_EQ(list->GetTemplate(4, ViewStockUI::kVLabel), nullptr);
    EXPECT_NE(list->GetTemplate(4, ViewStockUI::kMA5Label), nullptr);
}

// A signal list read from a layout of the test's own.
class LayoutList : public ViewStockUI {
public:
    LayoutList(ViewPageframeUI* host, std::string layout) : ViewStockUI(host), layout_(std::move(layout)) {}
    std::string GetLayoutFile() const override { return layout_; }

private:
    std::string layout_;
};

// The volume-peak button turns the rows' peak line off and on with a
// person's press and release, and shows which: its caption is drawn apart
// while the line is on.
TEST_F(ViewStockTest, TheVolumePeakButtonTogglesTheLineAndShowsIt)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetVisible(true);
    auto* button = dynamic_cast<Button*>(list->GetProject().FindObject("VPButton")->GetControl());
    ASSERT_NE(button, nullptr);
    auto caption = [&] {
        const TextStyle& font = button->Down && button->UseDownFont ? button->DownFont : button->Font;
        return std::make_tuple(font.textColor.r, font.textColor.g, font.textColor.b, button->Color.r,
                               button->Color.g, button->Color.b);
    };
    ASSERT_TRUE(ViewStockUI::ShowVolumePeak);
    ASSERT_TRUE(button->Down);
    const auto on = caption();
    const struct {
        const char* what;
        bool shown;
    } presses[] = {{"off", false}, {"on again", true}, {"off again", false}};
    for (const auto& p : presses) {
        button->OnMouseDown(0, 2, 2);
        button->OnMouseUp(0, 2, 2, false);
        EXPECT_EQ(ViewStockUI::ShowVolumePeak, p.shown) << p.what;
        EXPECT_EQ(button->Down, p.shown) << p.what;
        EXPECT_EQ(caption() == on, p.shown) << p.what << ": the button looks the same with the line on and off";
    }
    ViewStockUI::ShowVolumePeak = true;
}

TEST_F(ViewStockTest, MissingTemplatesFallBackToSetZeroAndAListWithoutScrollBarWorks)
{
    const std::string layout = Layout("small.xml", {{"BasePanel", 0, 0, 440, 1024},
                                                    {"BgPanel", 0, 0, 440, 1024},
                                                    {"StockListPanel", 0, 70, 424, 954},
                                                    {"ModePanel0", 0, 70, 424, 80},
                                                    {"StockNoLabel0", 4, 90, 60, 20},
                                                    {"StockNoLabel2", 4, 300, 60, 20}});
    auto* list = new LayoutList(nullptr, layout);
    ASSERT_TRUE(list->Open(false));
    list->SetVisible(true);
    for (int b = 1; b < ViewStockUI::kTemplateSets; ++b)
        EXPECT_EQ(list->GetTemplate(b, ViewStockUI::kModePanel), list->GetTemplate(0, ViewStockUI::kModePanel));
    EXPECT_EQ(list->GetTemplate(3, ViewStockUI::kStockNoLabel), list->GetTemplate(0, ViewStockUI::kStockNoLabel));
    // Set 2's own label is kept where it was designed (no mode panel of its
    // own, so it is not moved).
    Control* own = list->GetTemplate(2, ViewStockUI::kStockNoLabel);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, list->GetTemplate(0, ViewStockUI::kStockNoLabel));
    EXPECT_GT(own->Top, list->GetTemplate(0, ViewStockUI::kStockNoLabel)->Top);
    EXPECT_EQ(list->RowHeight(), list->GetTemplate(0, ViewStockUI::kModePanel)->Height);
    list->SetSymbols({"2330", "2317"}, true);
    EXPECT_EQ(list->FindRow("2317")->y, list->RowHeight());
    list->OnEvent(UIEvent(RTContext::kEventKeyDown, kKeyDown, 0, nullptr), nullptr);
    Frames(list, 1.0, 0.1f);
    list->Close();
}

TEST_F(ViewStockTest, EachRowSubscribesOnceAndTheFeedKeyIsKeptWhenSubscribingFails)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    services.subscribeWorks = false;
    list->SetSymbols({"2330", "2317"}, true);
    services.calls.clear();
    Frames(list, 1.0, 0.1f);
    EXPECT_EQ(services.Count("quote 2330"), 1);
    EXPECT_EQ(list->FindRow("2330")->feedKey, "sub-2330");
    // The School topics are asked once per row: later frames find the code
    // among those already subscribed.
    EXPECT_EQ(services.Count("school 2330"), 1);
    EXPECT_EQ(services.Count("school 2317"), 1);
    // A reset asks again.
    list->OnEvent(UIEvent(kEventDailyReset, 0, 0, nullptr), nullptr);
    list->Update(0.1f);
    EXPECT_EQ(services.Count("school 2330"), 2);
    EXPECT_EQ(services.Count("quote 2330"), 2);
}

// The feeds start afresh (a list of this window asked for it, which tells
// only the other windows), the School client dropping every topic: the
// rows ask for their topics again, once each, whether the list showed
// meanwhile or was hidden and is shown again; a reset event asks again too.
TEST_F(ViewStockTest, RowsAskForTheirSchoolTopicsAgainOnceTheClientDroppedThem)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330", "2317"}, true);
    Frames(list, 1.0, 0.1f);
    ASSERT_EQ(services.Count("school 2330"), 1);
    const struct {
        const char* name;
        bool hidden;
    } cases[] = {{"shown", false}, {"hidden, then shown again", true}};
    int asked = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hidden)
            list->SetVisible(false);
        school->ClearSubscriptions();
        if (c.hidden)
            list->SetVisible(true);
        Frames(list, 1.0, 0.1f);
        ++asked;
        EXPECT_EQ(services.Count("school 2330"), asked);
        EXPECT_EQ(services.Count("school 2317"), asked);
    }
    // Nothing dropped: nothing asked again.
    list->SetVisible(false);
    list->SetVisible(true);
    Frames(list, 1.0, 0.1f);
    EXPECT_EQ(services.Count("school 2330"), asked);
}

TEST_F(ViewStockTest, SellBuyRequestsGoOutInBatches)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    // Twenty-five rows due in one update: one request in that update.
    std::vector<std::string> codes = AddStocks(25);
    list->SetSymbols(codes, true);
    list->Update(0.05f);  // the visible-change countdown (0.5 s) still runs
    services.calls.clear();
    list->Update(0.06f);  // every row's first 0.1 s runs out now
    ASSERT_EQ(services.Count("sellbuy"), 1);
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), std::string("sellbuy")), 0);
    EXPECT_TRUE(list->GetPendingSellBuy().empty());
    EXPECT_FLOAT_EQ(list->GetSellBuyCountdown(), ViewStockUI::kSellBuyPeriod);

    // A few rows due wait for the countdown.
    services.calls.clear();
    list->OnEvent(UIEvent(kEventStockQuote, 0, 1, nullptr), nullptr);
    UIEvent quote(kEventStockQuote, 0, 1, nullptr);
    quote.text = "sub-" + codes[0];
    list->OnEvent(quote, nullptr);
    Frames(list, 1.0, 0.1f);
    EXPECT_EQ(services.Count("sellbuy"), 0);
    EXPECT_EQ(list->GetPendingSellBuy().size(), 1u);
    Frames(list, 14.5, 0.1f);
    EXPECT_EQ(services.Count("sellbuy " + codes[0]), 1);
}

TEST_F(ViewStockTest, SellBuyRepliesFeedTheQuotesAndA401AsksForAToken)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330"}, true);
    for (const char* code : {"2330", "6666"}) {
        auto* record = new GameCenter::StockSellBuy;
        record->key = code;
        record->sell = 12;
        record->buy = 34;
        center->SellBuyList().Append(record);
    }
    int applied = 0;
    TestScreen* observer = Open({{"BasePanel", 0, 0, 10, 10}}, "observer.xml");
    observer->onEvent = [&](const UIEvent& event, bool*) { applied += event.id == 162 ? 1 : 0; };

    bool handled = false;
    list->OnEvent(UIEvent(GameCenter::kMsgSellBuy, 0, 0, nullptr), &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(services.Count("apply 2330 12 34"), 1);
    EXPECT_EQ(services.Count("apply 6666 12 34"), 1);  // a code not listed reaches the feed only
    EXPECT_EQ(applied, 1);

    list->OnEvent(UIEvent(GameCenter::kMsgSellBuy, 401, 0, nullptr), &handled);
    EXPECT_EQ(services.Count("token"), 1);
    auto* box = dynamic_cast<CMessageBoxUI*>(list->GetMessageBoxUI());
    EXPECT_TRUE(box == nullptr || !box->IsVisible());
    // Any other code shows the error box.
    list->OnEvent(UIEvent(GameCenter::kMsgSellBuy, 500, 0, nullptr), &handled);
    box = dynamic_cast<CMessageBoxUI*>(list->GetMessageBoxUI());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(services.Count("token"), 1);
}

TEST_F(ViewStockTest, MinuteBarsOnlyForDrawnRowsWithAnExchange)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330", "2317", "0050"}, true);
    StockInfo* drawn = list->FindRow("2330");
    StockInfo* noExchange = list->FindRow("2317");
    StockInfo* notDrawn = list->FindRow("0050");
    for (StockInfo* row : {drawn, noExchange, notDrawn}) {
        row->exchange = "TSE";
        row->drawn = true;
        row->refreshed = true;
    }
    noExchange->exchange.clear();
    notDrawn->drawn = false;
    services.calls.clear();
    Frames(list, 0.2, 0.1f);
    EXPECT_EQ(services.Count("minutebars 2330"), 1);
    EXPECT_EQ(services.Count("minutebars 2317"), 0);
    EXPECT_EQ(services.Count("minutebars 0050"), 0);
    Frames(list, 59.0, 0.5f);
    EXPECT_EQ(services.Count("minutebars 2330"), 1);
    Frames(list, 1.5, 0.5f);
    EXPECT_EQ(services.Count("minutebars 2330"), 2);
}

TEST_F(ViewStockTest, ARowWithoutAQuoteSubscribesAgainAfterThreeSeconds)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330"}, true);
    list->FindRow("2330")->drawn = true;
    services.calls.clear();
    Frames(list, 3.0, 0.5f);
    EXPECT_EQ(services.Count("quote 2330"), 1);
    Frames(list, 1.0, 0.5f);
    EXPECT_EQ(services.Count("quote 2330"), 2);
    // A quote stops the retries.
    Quote("2330", 100, 101, 110, 90);
    UIEvent quote(kEventStockQuote, 0, 1, nullptr);
    quote.text = "sub-2330";
    list->OnEvent(quote, nullptr);
    EXPECT_TRUE(list->FindRow("2330")->refreshed);
    Frames(list, 10.0, 0.5f);
    EXPECT_EQ(services.Count("quote 2330"), 2);
}

TEST_F(ViewStockTest, TheSchoolChainRunsStepsApartEveryMinute)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    services.calls.clear();
    Frames(list, 0.6, 0.05f);
    std::vector<std::string> chain;
    for (const auto& call : services.calls)
        if (call.compare(0, 4, "pool") == 0 || call.compare(0, 8, "warnings") == 0)
            chain.push_back(call);
    EXPECT_EQ(chain, (std::vector<std::string>{"pool long", "pool short", "warnings 0", "warnings 1", "warnings 2",
                                               "warnings 3"}));
    Frames(list, 59.0, 0.5f);
    EXPECT_EQ(services.Count("pool long"), 1);
    Frames(list, 1.0, 0.5f);
    EXPECT_EQ(services.Count("pool long"), 2);
}

TEST_F(ViewStockTest, ATapSelectsTheRowUnderItAndADragDoesNot)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330", "2317", "0050"}, true);
    ASSERT_EQ(list->GetSelectedRow()->code, "2330");
    Control* panel = list->GetListPanel();
    const int h = list->RowHeight();
    const int y = h + h / 2;  // inside the second row
    panel->OnMouseDown(0, 20, y);
    EXPECT_EQ(list->GetPressedRow(), list->FindRow("2317"));
    panel->OnMouseUp(0, 20, y, false);
    EXPECT_EQ(list->GetSelectedRow()->code, "2317");
    EXPECT_EQ(list->GetPressedRow(), nullptr);

    // Pressed on a row, dragged away and back: a scroll, not a tap.
    const int third = 2 * h + h / 2;
    panel->OnMouseDown(0, 20, third);
    for (int step = 1; step <= 6; ++step)
        panel->OnMouseMove(20, third + 10 * step);
    for (int step = 5; step >= 0; --step)
        panel->OnMouseMove(20, third + 10 * step);
    panel->OnMouseUp(0, 20, third, false);
    EXPECT_EQ(list->GetSelectedRow()->code, "2317");
}

TEST_F(ViewStockTest, ColumnsCycleThroughDescendingAscendingAndListOrder)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330", "2317", "0050"}, true);
    Row(list, "2330").batteryLevel = 1;
    Row(list, "2317").batteryLevel = 5;
    Row(list, "0050").batteryLevel = 3;
    auto* button = dynamic_cast<Button*>(list->GetProject().FindObject("RankButton0")->GetControl());
    auto* arrow = dynamic_cast<Label*>(list->GetProject().FindObject("ArrowLabel0")->GetControl());
    auto* other = dynamic_cast<Label*>(list->GetProject().FindObject("ArrowLabel2")->GetControl());
    ASSERT_TRUE(button && arrow && other);
    struct Case {
        const char* arrow;
        std::vector<std::string> order;
    } cases[] = {
        {SortArrow::kDescending, {"2317", "0050", "2330"}},
        {SortArrow::kAscending, {"2330", "0050", "2317"}},
        {"", {"2330", "2317", "0050"}},
    };
    for (const Case& c : cases) {
        list->OnSortClick(button);
        EXPECT_EQ(arrow->Caption, c.arrow);
        EXPECT_EQ(other->Caption, "");
        list->Update(0.11f);
        EXPECT_EQ(list->GetSymbols(), c.order);
    }
    // Hiding and showing resets the arrows yet sorts again 0.1 s later.
    list->OnSortClick(button);
    list->Update(0.11f);
    list->SetVisible(false);
    list->SetVisible(true);
    EXPECT_EQ(arrow->Caption, "");
    Row(list, "2330").batteryLevel = 9;
    list->Update(0.11f);
    EXPECT_EQ(list->GetSymbols().front(), "2330");
}

// Sorted again with nothing new, rows of equal keys keep their places and
// nothing is marked for the window to draw; a key that changed the order
// moves its row and marks the change.
TEST_F(ViewStockTest, ASortKeepsRowsOfEqualKeysInPlaceAndMarksOnlyANewOrder)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    const std::vector<std::string> codes = AddStocks(40);
    list->SetSymbols(codes, true);
    // Most rows unchanged (equal keys), every eighth one up by its place.
    for (size_t i = 0; i < codes.size(); ++i)
        Row(list, codes[i]).changePercent = i % 8 == 0 ? 1.0f + static_cast<float>(i) / 10.0f : 0.0f;
    list->OnSortClick(list->GetProject().FindObject("RankButton5")->GetControl());
    list->Update(0.11f);
    const std::vector<std::string> sorted = list->GetSymbols();
    const uint64_t mark = ChangeMark::Generation();
    for (int second = 0; second < 5; ++second)
        list->ApplySort();
    EXPECT_EQ(list->GetSymbols(), sorted);
    EXPECT_EQ(ChangeMark::Generation(), mark);

    Row(list, codes[5]).changePercent = 9.5f;
    list->ApplySort();
    EXPECT_EQ(list->GetSymbols().front(), codes[5]);
    EXPECT_EQ(Row(list, codes[5]).y, 0);
    EXPECT_NE(ChangeMark::Generation(), mark);
}

TEST_F(ViewStockTest, KeysThatAreNoNumberSortLast)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> codes = AddStocks(40);
    list->SetSymbols(codes, true);
    for (size_t i = 0; i < codes.size(); ++i) {
        float percent = static_cast<float>(i % 7);
        if (i % 5 == 0)
            percent = std::nanf("");
        if (i % 9 == 0)
            percent = -std::numeric_limits<float>::infinity();
        Row(list, codes[i]).changePercent = percent;
    }
    auto* button = list->GetProject().FindObject("RankButton5")->GetControl();
    for (int direction = 1; direction <= 2; ++direction) {
        list->OnSortClick(button);
        list->Update(0.11f);
        bool seenBad = false;
        float last = direction == 1 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        for (const std::string& code : list->GetSymbols()) {
            const float p = Row(list, code).changePercent;
            if (!std::isfinite(p)) {
                seenBad = true;
                continue;
            }
            EXPECT_FALSE(seenBad) << "a number after a key that is none";
            EXPECT_TRUE(direction == 1 ? p <= last : p >= last);
            last = p;
        }
    }
}

TEST_F(ViewStockTest, AModeButtonChoosesTheTemplateAndPostsTheMode)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({"2330", "2317"}, true);
    int posted = -1;
    TestScreen* observer = Open({{"BasePanel", 0, 0, 10, 10}}, "observer.xml");
    observer->onEvent = [&](const UIEvent& event, bool*) {
        if (event.id == kEventListMode)
            posted = event.value;
    };
    auto* mode2 = dynamic_cast<Button*>(list->GetProject().FindObject("ModeButton2")->GetControl());
    list->SelectMode(mode2);
    EXPECT_EQ(ViewStockUI::CurrentMode, 2);
    EXPECT_TRUE(mode2->Down);
    EXPECT_EQ(list->RowHeight(), list->GetTemplate(3, ViewStockUI::kModePanel)->Height);
    EXPECT_EQ(list->FindRow("2317")->y, list->RowHeight());
    manager->Update(0.0f);
    EXPECT_EQ(posted, 2);
    // Anything but a mode button chooses mode 0.
    list->SelectMode(nullptr);
    EXPECT_EQ(ViewStockUI::CurrentMode, 0);
    EXPECT_FALSE(mode2->Down);
}

TEST_F(ViewStockTest, APageAreaLowerThanTheDesignKeepsTheRowsInProportion)
{
    // The list is designed 440 x 1024; page areas are lower than that at
    // every window size, and rows squeezed in height while their fonts
    // follow the width would draw their lines over each other.
    const float kDesignRowHeights[] = {90.0f, 84.0f, 84.0f, 90.0f};
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    struct Case {
        int width;
        int height;
    };
    for (const Case& c : {Case{340, 560}, Case{290, 520}, Case{440, 780}, Case{440, 1024}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        list->ResizeTo(c.width, c.height);
        const float scale = static_cast<float>(c.width) / 440.0f;
        for (int set = 1; set < ViewStockUI::kTemplateSets; ++set) {
            const Control* row = list->GetTemplate(set, ViewStockUI::kModePanel);
            ASSERT_NE(row, nullptr);
            EXPECT_NEAR(row->Height, kDesignRowHeights[set - 1] * scale, 1.0f);
            for (int entry = 0; entry < ViewStockUI::kTemplateNames; ++entry) {
                const auto* label = dynamic_cast<const Label*>(list->GetTemplate(set, entry));
                if (!label)
                    continue;
                EXPECT_GE(label->Height + 1, label->Font.size) << ViewStockUI::kTemplateNameTable[entry] << set;
            }
        }
        // The scrolling panel takes the height the fitted header leaves.
        Control* panel = list->GetListPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_NEAR(panel->Top, 70.0f * scale, 1.0f);
        EXPECT_EQ(panel->Top + panel->Height, c.height);
    }
}

TEST_F(ViewStockTest, EveryModesRowKeepsItsPartsApartInsideTheRow)
{
    // A row is stamped from its mode's template; controls missing from a
    // mode's set are taken from the base set. Parts that share room would be
    // drawn over each other in every row, and a part below the row's panel
    // runs into the next row. Only the limit panel lies under the price and
    // the change, and the volume follows the total on one line.
    auto sharesRoom = [](int a, int b) {
        auto pair = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
        return pair(ViewStockUI::kLimitPanel, ViewStockUI::kPriceLabel) ||
               pair(ViewStockUI::kLimitPanel, ViewStockUI::kSpreadLabel) ||
               pair(ViewStockUI::kTotalLabel, ViewStockUI::kVolLabel);
    };
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    struct Case {
        int width;
        int height;
    };
    for (const Case& c : {Case{290, 520}, Case{340, 560}, Case{440, 780}}) {
        list->ResizeTo(c.width, c.height);
        for (int set = 1; set < ViewStockUI::kTemplateSets; ++set) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " mode " + std::to_string(set - 1));
            const Control* row = list->GetTemplate(set, ViewStockUI::kModePanel);
            ASSERT_NE(row, nullptr);
            std::vector<int> parts;
            for (int n = 1; n < ViewStockUI::kTemplateNames; ++n) {
                const Control* part = list->GetTemplate(set, n);
                if (!part || part->Width <= 0 || part->Height <= 0)
                    continue;
                parts.push_back(n);
                EXPECT_GE(part->Top, row->Top) << ViewStockUI::kTemplateNameTable[n];
                EXPECT_LE(part->Top + part->Height, row->Top + row->Height) << ViewStockUI::kTemplateNameTable[n];
                EXPECT_LE(part->Left + part->Width, row->Left + row->Width) << ViewStockUI::kTemplateNameTable[n];
            }
            for (size_t i = 0; i < parts.size(); ++i)
                for (size_t j = i + 1; j < parts.size(); ++j) {
                    if (sharesRoom(parts[i], parts[j]))
                        continue;
                    const Control* a = list->GetTemplate(set, parts[i]);
                    const Control* b = list->GetTemplate(set, parts[j]);
                    // Parts that touch in the design may share a pixel once scaled.
                    const bool apart = a->Left + a->Width <= b->Left + 1 || b->Left + b->Width <= a->Left + 1 ||
                                       a->Top + a->Height <= b->Top + 1 || b->Top + b->Height <= a->Top + 1;
                    EXPECT_TRUE(apart) << ViewStockUI::kTemplateNameTable[parts[i]] << " / "
                                       << ViewStockUI::kTemplateNameTable[parts[j]];
                }
        }
    }
}

} // namespace

namespace {

// The frame's stock in its list's row and in the frame's header reads one
// change, quote after quote: a rise, a fall, no change and either limit.
TEST_F(ListFixture, TheListsRowAndTheHeaderReadOneChange)
{
    ViewStockUI* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->SetSymbols({kEtf, kListed}, false);
    frame->SelectStock(kListed);
    Run(0.1f);
    ASSERT_EQ(frame->GetSelectedCode(), kListed);
    const struct {
        const char* name;
        double price;
    } cases[] = {
        {"a rise", 606}, {"a fall", 594}, {"unchanged", 600}, {"the limit up", 660}, {"the limit down", 540},
        {"a rise again", 601},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Quote(kListed, 600, c.price, 660, 540);
        UIEvent quote(kEventStockQuote, 0, 0, nullptr);
        quote.text = std::string("sub-") + kListed;
        manager->SendEvent(quote);
        Run(0.05f);
        ASSERT_DOUBLE_EQ(frame->GetStock()->lastPrice, c.price);
        // The change as the price's own text writes it, after the price.
        const std::string full = FormatPriceChange(600.0f, static_cast<float>(c.price), true, false, false, true);
        const std::string price = FormatPriceChange(600.0f, static_cast<float>(c.price), false, false, false, true);
        ASSERT_GT(full.size(), price.size());
        const std::string change = full.substr(price.size());
        EXPECT_EQ(Row(list, kListed).changePart, change);
        std::string header;
        for (const std::string& line : frame->GetDescriptionViewer()->Document.Lines())
            header += line;
        EXPECT_NE(header.find(change), std::string::npos) << header;
    }
}

}  // namespace
