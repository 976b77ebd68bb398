/*
 * Keeps a market overview page filled from timed requests and from two subscribed feeds. Update
 * counts the timers down and sends requests; the replies reach OnEvent, which updates labels or
 * rebuilds the rows the painters read, and on failure sets a timer for another try. An empty
 * subscription id means not subscribed, so clearing an id is how an error or a daily reset makes
 * the next Update subscribe again. The ranking board holds rows by side, market and category, so
 * its buttons mostly change which rows are painted. Hidden labels and lines from the layout serve
 * as stamps, painted repeatedly at an offset.
 */
#include "source/overview/market1ui.h"

#include "Vexo/base/cslock.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/dialogs/warningui.h"
#include "source/frame/appevents.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/schoolstomp.h"
#include "source/net/subscribedexponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Definition of the array declared in the class. Before C++17 a static constexpr member indexed at
// run time needs one; from C++17 on it is allowed but redundant.
constexpr int Market1UI::kIndexTopicStrings[Market1UI::kMarkets];

namespace {


// Timers as the page sets them when shown, and after a daily reset or a new
// token; a negative value leaves the timer as it is.
constexpr float kShownTimers[Market1UI::kTimers] = {1.0f, 0.1f, 0.0f, 0.25f, 0.15f, 0.2f,
                                                     0.2f, 0.3f, 0.1f, 0.01f, 0.2f,  0.0f};
// An entry of 0 is written like any other; ResetTimers passes over the negative ones alone.
constexpr float kResetTimers[Market1UI::kTimers] = {-1, 0.15f, 0.0f, 0.25f, 0.15f, 0.2f, 0.2f, 0.3f, -1, -1, -1, -1};

// Through the string table's formatter: a value that rounds to zero is
// written without a minus sign.
std::string Printf(const char* format, double value) { return FormatText(format, value); }

// A figure of a server text: its leading number, 0 when there is none or it
// is not finite.
float LeadingFigure(const std::string& text)
{
    // strtod stops at the first character that does not fit, so "+3.5%" gives 3.5.
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // An unmoved end pointer means there was no number. The bound lies below the largest float,
    // about 3.4e38, so the cast cannot overflow.
    if (end == start || !std::isfinite(value) || std::fabs(value) > 3.0e38)
        return 0.0f;
    return static_cast<float>(value);
}

void SetTextColour(Label* label, const Color& colour)
{
    if (label)
        label->Font.textColor = colour;
}

void Handled(bool* handled)
{
    if (handled)
        *handled = true;
}

} // namespace

// Looks the topics up once. SubscribeFeeds subscribes to them and ParseIndexContribution finds the
// content by them, so both must use the same strings.
Market1UI::Market1UI() : CustomUI("Market1UI")
{
    for (int m = 0; m < kMarkets; ++m)
        topics_[m] = StringPreset::GetString(kIndexTopicStrings[m]);
}

Market1UI::~Market1UI() = default;

std::unique_ptr<UI> Market1UI::CreateInstance() const { return std::make_unique<Market1UI>(); }

// Binds the layout's controls and attaches their handlers. A control the layout does not have
// leaves a null pointer, which the handlers and painters test for.
void Market1UI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = Market1UI;
    bgPanel_ = Bind("BgPanel");

    // The boards: each paints itself and answers a press.
    const struct {
        const char* name;
        // The member that receives the bound panel, given as a member pointer so that one loop can
        // fill them all.
        Control* Self::*panel;
        void (Self::*paint)(Control*);
        void (Self::*press)(Control*, int, int, int);
    } boards[] = {
        {"IndustryInfoPanel", &Self::sectorPanel_, &Self::PaintSectorBoard, &Self::PressSectorBoard},
        {"WeightStockPanel", &Self::weightPanel_, &Self::PaintWeightBoard, &Self::PressWeightBoard},
        {"UDPanel", &Self::udPanel_, &Self::PaintUpDownBars, &Self::PressUpDownBars},
        {"ItemListPanel", &Self::itemList_, &Self::PaintRankBoard, &Self::PressRankBoard},
    };
    // Stores each panel in its member and, when it was found, attaches its painter and its press
    // handler.
    for (const auto& board : boards) {
        Control* panel = this->*board.panel = Bind(board.name);
        if (!panel)
            continue;
        panel->handlers.onPaint = H::Bind(this, board.paint);
        panel->handlers.onMouseDown = H::Bind(this, board.press);
    }
    trendPanel_ = Bind("UDTrendPanel");
    if (trendPanel_) {
        trendPanel_->handlers.onPaint = H::Bind(this, &Self::PaintUpDownTrend);
        trendPanel_->handlers.onMouseMove = H::Bind(this, &Self::MoveTrendCursor);
        trendPanel_->handlers.onDoubleClick = H::Bind(this, &Self::ToggleTrendCursor);
    }
    if (Control* counts = Bind("CountPanel"))
        counts->handlers.onMouseUp = H::Bind(this, &Self::ReleaseCountPanel);

    // Templates only give the painters their fonts, sizes and places; the
    // bull and bear labels are painted with their totals by the histogram.
    const struct {
        const char* name;
        Label* Self::*label;
    } stampLabels[] = {
        {"IndustryNameLabel", &Self::sectorName_}, {"IndustryNumLabel", &Self::sectorNum_},
        {"StockNameLabel", &Self::stockName_},     {"WeightScoreLabel", &Self::weightScore_},
        {"UDNumLabel", &Self::udNum_},             {"BullLabel", &Self::bull_},
        {"BearLabel", &Self::bear_},               {"TrendLabel", &Self::trendLabel_},
        {"TrendDateLabel", &Self::trendDate_},     {"XLabel", &Self::xLabel_},
        {"RankLabel", &Self::rankLabel_},          {"NameLabel", &Self::nameLabel_},
        {"IndustryLabel", &Self::industryLabel_},  {"PointLabel", &Self::pointLabel_},
    };
    for (const auto& stamp : stampLabels)
        this->*stamp.label = HiddenWidget<Label>(stamp.name);
    ratePanel_ = HiddenWidget("RatePanel");
    xPanel_ = HiddenWidget("XPanel");
    rankLine_ = HiddenWidget("LinePanel");
    // Called for its effect on the control alone; the pointer is not kept.
    HiddenWidget("MarkLabel");
    infoViewer_ = Bind<HTMLViewer>("InfoViewer");
    for (int i = 0; i < kBuckets; ++i)
        udLabels_[i] = Bind<Label>("UDLabel" + std::to_string(i));
    for (int h = 0; h < 2; ++h)
        headers_[h] = Bind<Label>("UpdownPage" + std::to_string(h));
    for (int i = 0; i < 4; ++i)
        countLabels_[i] = Bind<Label>("CountLabel" + std::to_string(i));

    // The button rows: every button of a row calls the same handler.
    const char* const keyNames[3] = {"NetFlowButton", "NetRatioButton", "SpreadButton"};
    for (int k = 0; k < 3; ++k)
        if ((keyButtons_[k] = Bind<Button>(keyNames[k])))
            keyButtons_[k]->handlers.onClick = H::Bind(this, &Self::OnSectorKeyButton);
    for (int t = 0; t < 2; ++t)
        if ((typeButtons_[t] = Bind<Button>("TypeButton" + std::to_string(t))))
            typeButtons_[t]->handlers.onMouseUp = H::Bind(this, &Self::SelectUpDownView);
    for (int m = 0; m < kMarkets; ++m)
        if ((marketButtons_[m] = Bind<Button>("RankExpButton" + std::to_string(m))))
            marketButtons_[m]->handlers.onClick = H::Bind(this, &Self::SelectRankMarket);
    // These names count from 1 while the array counts from 0: "RankButton1" is category 0.
    for (int c = 0; c < kCategories; ++c)
        if ((categoryButtons_[c] = Bind<Button>("RankButton" + std::to_string(c + 1))))
            categoryButtons_[c]->handlers.onClick = H::Bind(this, &Self::SelectRankCategory);

    // The buttons that open another page or a box.
    auto onClick = [this](const char* name, std::function<void()> action) {
        // The handler holds its own copy of the action, since the parameter is gone by the time of
        // a click.
        if (Control* control = Bind(name))
            control->handlers.onClick = [action](Control*) { action(); };
    };
    onClick("FullButton", [] {
        if (PageJumps* frame = PageJumps::Current())
            frame->ShowPageByName("IndustryListUI", true);
    });
    onClick("TrackButton", [] {
        // The old data is cleared before the page that shows it is opened.
        if (GameCenter* center = GameCenter::Get())
            center->ClearTopLegalData();
        if (PageJumps* frame = PageJumps::Current())
            frame->ShowPageByName("TopLegalUI", true);
    });
    onClick("ViewRankButton", [] {
        if (PageJumps* frame = PageJumps::Current())
            frame->ShowPageByName("StockRankingUI", true);
    });
    onClick("ViewButton", [] {
        if (PageJumps* frame = PageJumps::Current())
            frame->ShowRiseFall(std::string());
    });
    onClick("Top50Button", [this] { OpenTopStocks(); });
    onClick("InfoButton", [this] { ShowRankInfo(); });

    if (bgPanel_) {
        if (context)
            context->Anchor = GetProject().FindObject("BgPanel");
        // The background's size in the layout is taken as the page's design size.
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    }
}

// Loads one of the two timer tables. On a reset, timer 0 keeps its running value because its entry
// is -1, while timer 1 goes to 0.15.
void Market1UI::ResetTimers(bool onShow)
{
    const float* values = onShow ? kShownTimers : kResetTimers;
    for (int t = 0; t < kTimers; ++t)
        if (values[t] >= 0.0f)
            timers_[t] = values[t];
}

// SubscribeFeeds skips a market that has an id, so emptying both makes it subscribe to both again
// on the next frame.
void Market1UI::ClearIndexIds()
{
    subscriptionIds_[0].clear();
    subscriptionIds_[1].clear();
}

// Starts the page afresh each time it is shown: feeds are subscribed anew and the timers set to
// ask for the data again.
void Market1UI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible || !IsLoaded())
        return;
    for (const char* name :
         {"NetRatioButton", "SpreadButton", "FullButton", "Top50Button", "ViewRankButton", "ViewButton"})
        if (Control* control = Bind(name))
            control->Show();
    ClearIndexIds();
    upDown_.maximum = 0;
    upDown_.scale = 0;
    cursorShown_ = false;
    ResetTimers(true);
    // Category and market are unchanged here, so no switch request is armed. The calls bring the
    // buttons' state, the headers and the list's place into line.
    SelectRankCategory(categoryButtons_[category_]);
    SelectRankMarket(marketButtons_[market_]);
}

// Decides how a failed request is repeated. An unauthorised one asks for a new token, and the
// token's reply restarts the timers; another failure sets the given timer, so RunTimers tries
// again.
void Market1UI::OnFailure(int code, Timer retry)
{
    if (code == ResultCode::kUnauthorized) {
        if (GameCenter* center = GameCenter::Get())
            center->RequestToken(true);
        return;
    }
    SetTimer(retry, kRetrySeconds);
}

// Sends the periodic requests. Repeating timers are set again at once, without waiting for a
// reply, and the rest stay idle until an event or a reset sets them.
void Market1UI::RunTimers(float dt)
{
    GameCenter* center = GameCenter::Get();
    // Takes this frame's time off one timer; the branches below act when the result is true. It
    // must be called once per frame for a timer, or that timer would run too fast.
    auto expired = [this, dt](Timer timer) { return LoopWake::CountDown(timers_[timer], dt); };
    if (expired(kTimerSessionMarks)) {
        ShowSessionMarks();
        timers_[kTimerSessionMarks] = 60.0f;
    }
    if (expired(kTimerSectorLong)) {
        if (center)
            center->RequestSectorLongRanking(0);
        timers_[kTimerSectorLong] = 60.0f;
    }
    // Not set again here: OnEvent arms it 0.1 seconds after a good long ranking reply. The
    // countdown stands first in the test, so it runs even without a data service.
    if (expired(kTimerSectorShort) && center)
        center->RequestSectorShortRanking(0);
    // Constituents already held are used straight away, and a request goes out just when the list
    // is empty.
    if (expired(kTimerWeightList) && center) {
        if (center->GetConstituents().empty())
            center->RequestBU1_10010(false);
        else
            BuildWeightRows();
    }
    if (expired(kTimerMoneyFlow)) {
        if (center)
            center->RequestMoneyFlow(false);
        timers_[kTimerMoneyFlow] = 60.0f;
    }
    if (expired(kTimerCorporate) && center) {
        // The list may hold another symbol's rows, so a filled list is not enough: it must also
        // belong to the main index.
        if (center->CorporateList().Count() == 0 || !HoldsIndexCorporate(*center))
            center->RequestCorporateData(StringPreset::GetString(StringId::kMainIndexName), 1, false);
        else
            ShowCorporate();
    }
    if (expired(kTimerMarketCorporate) && center) {
        if (center->MarketCorporateList().Count() == 0)
            center->RequestMarketCorporateData(false);
        else
            ShowCorporate();
    }
    if (expired(kTimerUpDown)) {
        if (center)
            center->RequestUpDownCount(false);
        timers_[kTimerUpDown] = 60.0f;
    }
}

// Runs on each frame and subscribes whatever has no id yet, so newly built rows and cleared ids
// are picked up without further calls.
void Market1UI::SubscribeFeeds()
{
    if (KezExponentStompClient* index = KezExponentStompClient::Instance()) {
        for (int m = 0; m < kMarkets; ++m) {
            // Skips a market that is already subscribed and one whose topic text is empty.
            if (!subscriptionIds_[m].empty() || topics_[m].empty())
                continue;
            std::string id;
            const bool held = index->Subscribe(topics_[m], id);
            // Stored before the parse below, because ParseIndexContribution finds the market by
            // comparing the id with subscriptionIds_.
            subscriptionIds_[m] = id;
            // When the call returns true the content is read at once, not left for the next index
            // event.
            if (held)
                ParseIndexContribution(id);
        }
    }
    BrisvaneStockStomp* stocks = BrisvaneStockStomp::Instance();
    if (!stocks)
        return;
    for (WeightRow& row : weights_) {
        // Rows keep their ids between frames, so a row is subscribed once until its id is cleared.
        if (!row.subscriptionId.empty())
            continue;
        std::string id;
        const bool held = stocks->Subscribe(row.symbol, id);
        row.subscriptionId = id;
        // As with the index feed, a true result means the row is refreshed now and not at the next
        // quote.
        if (held)
            RefreshWeightRow(row);
        if (row.subscriptionId.empty())
            break;  // the feed is not ready: try again next frame
    }
}

// Runs the timers before the feeds, so that weight rows built in this frame can be subscribed in
// the same frame.
void Market1UI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!IsLoaded())
        return;
    RunTimers(dt);
    SubscribeFeeds();
    auto expired = [this, dt](Timer timer) { return LoopWake::CountDown(timers_[timer], dt); };
    // Sorting goes by the clock, once a second, and not with each quote that arrives.
    if (expired(kTimerWeightSort)) {
        SortWeightRows();
        timers_[kTimerWeightSort] = 1.0f;
    }
    // Asks again every 600 seconds, and sets the timer even when there is no client to ask.
    if (expired(kTimerSchool)) {
        if (SchoolStomp* school = SchoolStomp::Instance())
            school->RequestMarket();
        timers_[kTimerSchool] = 600.0f;
    }
    GameCenter* center = GameCenter::Get();
    // These two timers are not repeated here; SelectRankCategory arms them on a switch to or from
    // category 2.
    if (expired(kTimerMoneyFlowRanking) && center)
        center->RequestRealtimeRanking(false);
    if (expired(kTimerTransactionRanking) && center)
        center->RequestRealtimeRanking(true);
}

// Sends each reply to the method that stores or shows it. Cases that return mark the event handled
// and end there; cases that break let the base class see it too.
void Market1UI::OnEvent(const UIEvent& event, bool* handled)
{
    // The data service broadcasts its replies to every screen and the first
    // that marks one handled ends the round: a page left loaded behind the
    // one on show would take the replies that page asked for (and show
    // error boxes for them). Showing the page again requests everything anew.
    if (!IsLoaded() || !IsVisible())
        return;
    const int code = event.value;
    switch (event.id) {
    // Drops the subscriptions, the weight rows and the up and down buckets, then restarts the
    // timers so that they are fetched again.
    case kEventDailyReset:
        ClearIndexIds();
        weights_.clear();
        upDown_.buckets.clear();
        ResetTimers(false);
        break;
    case kEventStockQuote:
        // The event's text carries the subscription id. The test for an empty id keeps an
        // unsubscribed row from matching an empty text.
        for (WeightRow& row : weights_)
            if (!row.subscriptionId.empty() && row.subscriptionId == event.text)
                RefreshWeightRow(row);
        break;
    case kEventStockError:
        // Clearing the ids makes SubscribeFeeds subscribe the rows again from the next frame.
        for (WeightRow& row : weights_)
            row.subscriptionId.clear();
        break;
    case kEventIndexData:
        ParseIndexContribution(event.text);
        break;
    case kEventIndexError:
        ClearIndexIds();
        return Handled(handled);
    case GameCenter::kMsgMoneyFlow:
        if (code != 0)
            OnFailure(code, kTimerMoneyFlow);
        break;
    case GameCenter::kMsgMoneyFlowValue1:
    case GameCenter::kMsgMoneyFlowValue2:
    case GameCenter::kMsgMoneyFlowValue3: {
        static const char* const kNames[3] = {"NetFlow1Label", "NetFlow3Label", "NetFlow10Label"};
        // The label is picked by the id's distance from the first message, so the three ids have
        // to stay consecutive and in this order.
        if (Label* label = Bind<Label>(kNames[event.id - GameCenter::kMsgMoneyFlowValue1]))
            label->Caption = Printf("%.02f", GameCenter::MoneyFlowFromMessage(event.value));
        return Handled(handled);
    }
    case GameCenter::kMsgSectorLongRanking:
        // Success does not send the short request directly: it arms the timer that RunTimers
        // watches, so one place sends it both now and on a retry.
        if (code == 0)
            SetTimer(kTimerSectorShort, 0.1f);
        else
            OnFailure(code, kTimerSectorLong);
        return Handled(handled);
    case GameCenter::kMsgSectorShortRanking:
        if (code == 0)
            MergeSectorRankings();
        else
            OnFailure(code, kTimerSectorShort);
        return Handled(handled);
    case GameCenter::kMsgRealtimeRanking:
        // A nonzero data field marks the transaction ranking. A failed reply leaves the lists as
        // they are.
        if (code == 0)
            BuildRankLists(event.data != 0);
        return Handled(handled);
    case GameCenter::kMsgConstituents:
        if (code == 0)
            BuildWeightRows();
        else
            OnFailure(code, kTimerWeightList);
        return Handled(handled);
    case GameCenter::kMsgUpDownCount:
        // The trend line is requested after the counts have arrived, and BuildUpDown runs for each
        // of the two replies.
        if (code == 0) {
            BuildUpDown();
            if (GameCenter* center = GameCenter::Get())
                center->RequestUpDownTrendline(false);
        } else {
            OnFailure(code, kTimerUpDown);
        }
        return Handled(handled);
    case GameCenter::kMsgUpDownTrendline:
        if (code == 0)
            BuildUpDown();
        else
            OnFailure(code, kTimerUpDown);
        return Handled(handled);
    case GameCenter::kMsgCorporateData:
        if (code == 0)
            ShowCorporate();
        else
            OnFailure(code, kTimerCorporate);
        return Handled(handled);
    case GameCenter::kMsgMarketCorporate:
        if (code == 0)
            ShowCorporate();
        else
            OnFailure(code, kTimerMarketCorporate);
        break;
    case GameCenter::kMsgToken:
        // A new token restarts the requests, which is how those refused as unauthorised are sent
        // again.
        if (code == 0)
            ResetTimers(false);
        break;
    case SchoolStomp::kMsgMarket:
        if (code == 0)
            ShowSchoolCounts();
        return Handled(handled);
    default:
        break;
    }
    // An event that came in already handled goes no further.
    if (handled && *handled)
        return;
    CustomUI::OnEvent(event, handled);
}

// Stretches the lower groups to the background's bottom edge after the base class has laid the
// page out, then moves what stands below the charts by the same amount.
void Market1UI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    Control* group2 = Bind("GroupPanel2");
    Control* group4 = Bind("GroupPanel4");
    if (!bgPanel_)
        return;
    const int bgBottom = bgPanel_->Top + bgPanel_->Height;
    if (group2) {
        // Held at 0 or more, since a small window can put the background's bottom above the
        // group's top.
        group2->Height = std::max(0, bgBottom - group2->Top);
        if (weightPanel_) {
            weightPanel_->Height = std::max(0, group2->Top + group2->Height - weightPanel_->Top);
            if (Control* line = Bind("VLinePanel2"))
                line->Height = weightPanel_->Height;
        }
    }
    if (group4) {
        // Taken before the height changes, because both the shift and the area to be shifted are
        // measured from the old bottom.
        const int oldBottom = group4->Top + group4->Height;
        group4->Height = std::max(0, bgBottom - group4->Top);
        // A group at 100 that is 300 high ends at 400. With the background ending at 450 it
        // becomes 350 high and dy is 50, so the charts grow by 50 and the controls under them move
        // down by 50.
        const int dy = group4->Top + group4->Height - oldBottom;
        if (dy != 0) {
            int top = 0;
            for (Control* grown : {udPanel_, trendPanel_}) {
                if (!grown)
                    continue;
                // Keeps the lower of the two tops, from which the area to be shifted is measured.
                top = std::max(top, grown->Top);
                grown->Height = std::max(0, grown->Height + dy);
            }
            ShapeRect rect;
            rect.left = group4->Left;
            rect.right = group4->Left + group4->Width;
            rect.top = top + 1;
            rect.bottom = oldBottom;
            ShiftControlsInRect(rect, dy);
        }
    }
    // The list's top depends on the category and on the headers' new place, so it is worked out
    // again for the current category.
    SelectRankCategory(categoryButtons_[category_]);
}

// ---- labels ----

void Market1UI::ShowSessionMarks()
{
    // The marks show from 9:00 up to and including 13:29 on a trading day. The text comes from
    // each label's Hint, so it survives being blanked in the caption.
    const bool open = GameCenter::IsTradingDay() && IsClockAtOrAfter(9, 0) && IsClockAtOrBefore(13, 29);
    for (int i = 0; i < 4; ++i)
        if (Label* label = Bind<Label>("RealLabel" + std::to_string(i)))
            label->Caption = open ? label->Hint : std::string();
}

// The stock pages fill the same corporate-data list with a stock's rows;
// those are not the index's. Rows of no known request (filled in place)
// are taken as they are.
bool Market1UI::HoldsIndexCorporate(const GameCenter& center)
{
    const std::string symbol = center.CorporateSymbol();
    return symbol.empty() || symbol == StringPreset::GetString(StringId::kMainIndexName);
}

void Market1UI::ShowCorporate()
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // Takes the first record alone, and none when the list belongs to another symbol; the four
    // labels below then keep their text.
    RefPtr<GameCenter::CorporateData> record = HoldsIndexCorporate(*center) ? center->CorporateList().Get(0) : nullptr;
    if (record) {
        if (Label* label = Bind<Label>("CorporateLabel")) {
            // The caption drops the sign and the colour carries it. The cast to long long comes
            // first, so std::abs is not given an int's lowest value, which has no positive
            // counterpart.
            label->Caption = std::to_string(std::abs(static_cast<long long>(record->value26)));
            SetTextColour(label, record->value26 >= 1 ? kRise : kFall);
        }
        if (Label* label = Bind<Label>("MarginLabel"))
            label->Caption = record->value32 < 1 ? std::string("-") : std::to_string(record->value32);
        // Scaled down by 100000 and written with two decimals: 250000 shows as 2.50. A value of 0
        // or less shows a dash.
        if (Label* label = Bind<Label>("FinancingLabel"))
            label->Caption = record->value33 > 0 ? Printf("%.02f", record->value33 / 100000.0) : std::string("-");
        if (Label* label = Bind<Label>("UpdateLabel")) {
            // A date too short to drop its year from leaves the Hint alone.
            label->Caption = record->key.size() < 4 ? label->Hint : record->key.substr(4) + label->Hint;
        }
    }
    GCArray<GameCenter::MarketCorporateData>& list = center->MarketCorporateList();
    // Keys and label names are paired by position, so both lists must keep the same order.
    const char* const keys[3] = {"Y9999", "X9999", "Z9999"};
    const char* const names[3] = {"ForeignLabel", "TrustLabel", "SelfLabel"};
    double sum = 0;
    auto show = [](Label* label, double amount) {
        if (!label)
            return;
        std::string text;
        // The amount is scaled up by a million before formatting, so 12.5 is written as 12500000
        // would be. The sign is dropped here and told by the colour.
        FormatBigNumber(std::fabs(amount) * 1000000.0, text, 2, false);
        label->Caption = text;
        SetTextColour(label, amount > 0 ? kRise : kFall);
    };
    // A missing record keeps its label and counts as 0: the sum shows even
    // with none of the three.
    for (int i = 0; i < 3; ++i) {
        RefPtr<GameCenter::MarketCorporateData> record = list.FindByKey(keys[i]);
        if (!record)
            continue;
        // One figure that is not finite would spoil the whole sum, so it counts as 0.
        const double amount = std::isfinite(record->value5) ? record->value5 : 0.0;
        sum += amount;
        show(Bind<Label>(names[i]), amount);
    }
    show(Bind<Label>("SumLabel"), sum);
}

void Market1UI::ShowSchoolCounts()
{
    SchoolStomp* school = SchoolStomp::Instance();
    if (!school)
        return;
    const SchoolStomp::MarketUpDownData data = school->GetMarketUpDown();
    // The order matches the count labels, and ReleaseCountPanel relies on the same positions to
    // choose the page it opens.
    const int values[4] = {data.DownCount, data.LCount, data.HCount, data.UpCount};
    for (int i = 0; i < 4; ++i)
        if (countLabels_[i])
            countLabels_[i]->Caption = std::to_string(values[i]);
}

void Market1UI::ReleaseCountPanel(Control* panel, int, int x, int)
{
    if (!panel)
        return;
    // The handler's x is relative to the panel while the labels' places are not, so the panel's
    // left edge is added.
    const int at = panel->Left + x;
    PageJumps* frame = PageJumps::Current();
    for (int i = 0; i < 4; ++i) {
        const Label* label = countLabels_[i];
        // The edges are excluded, so a release exactly on a label's border opens nothing.
        if (!label || !(label->Left < at && at < label->Left + label->Width))
            continue;
        if (!frame)
            return;
        switch (i) {
        // The cases follow the label order set in ShowSchoolCounts: position 0 holds the down
        // count and position 3 the up count.
        case 0: frame->ShowRiseFall("down10"); break;
        case 1: frame->ShowNewHighLow(5); break;
        case 2: frame->ShowNewHighLow(0); break;
        default: frame->ShowRiseFall("up10"); break;
        }
        return;
    }
}

// ---- ranking board ----

Market1UI::RankRows& Market1UI::GetRankRows(int side, int market, int category)
{
    // Arguments out of range are brought into range, so the index below stays inside the array:
    // another market counts as 0 and the category is clamped.
    market = market == 1 ? 1 : 0;
    category = std::clamp(category, 0, kCategories - 1);
    // One array per side holds the markets one after the other: market 1 with category 2 is entry
    // kCategories + 2.
    return rankRows_[side == 1 ? 1 : 0][market * kCategories + category];
}

// Fills both sides of category 0 for the market that owns the subscription id. An unknown id
// returns false and leaves the rows alone.
bool Market1UI::ParseIndexContribution(const std::string& subscriptionId)
{
    int market = -1;
    // An unsubscribed market has an empty id, so an empty argument must not be compared with it.
    if (!subscriptionId.empty() && subscriptionId == subscriptionIds_[0])
        market = 0;
    else if (!subscriptionId.empty() && subscriptionId == subscriptionIds_[1])
        market = 1;
    if (market < 0)
        return false;
    RankRows& left = GetRankRows(0, market, 0);
    RankRows& right = GetRankRows(1, market, 0);
    // Cleared before the content is looked up, so when no content is found the board goes blank
    // and does not keep old rows.
    left.clear();
    right.clear();
    KezExponentStompClient* client = KezExponentStompClient::Instance();
    // The subscription is found by topic, not by id, and the cast gives null when it is of another
    // type.
    auto* index = client ? dynamic_cast<SubscribedExponent*>(client->FindSubscription(topics_[market])) : nullptr;
    if (!index)
        return false;
    return StockRankingUI::ParseIndexContent(index->Content(), left, right);
}

// Builds the rows of the categories above 0 from the data service's ranking lists, by market and
// side. Category 0 is left alone, since ParseIndexContribution fills it from the feed.
void Market1UI::BuildRankLists(bool transaction)
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // Indexed by side first and market second, as the loops below use it.
    static constexpr GameCenter::RankingList kSources[2][kMarkets] = {
        {GameCenter::kRankingTse, GameCenter::kRankingOtc}, {GameCenter::kRankingTseSell, GameCenter::kRankingOtcSell}};
    auto byValue = [](bool largestFirst) {
        return [largestFirst](const RankRow& a, const RankRow& b) {
            // Figures that are not finite go last either way.
            const bool aOk = std::isfinite(a.value), bOk = std::isfinite(b.value);
            // With NaN in a plain comparison the order would not be consistent, which std::sort
            // requires. Finite figures therefore come first whichever way the sort runs.
            if (aOk != bOk)
                return aOk;
            return largestFirst ? a.value > b.value : a.value < b.value;
        };
    };
    for (int market = 0; market < kMarkets; ++market) {
        for (int category = 1; category < kCategories; ++category) {
            // A transaction ranking concerns category 2 alone; the other categories keep their
            // rows.
            if (transaction && category != 2)
                continue;
            for (int side = 0; side < 2; ++side) {
                RankRows& rows = GetRankRows(side, market, category);
                rows.clear();
                GCArray<GameCenter::StockRankingItem>& source = center->RankingItems(kSources[side][market]);
                // Reads until a null item and not up to a count, so a list that gets shorter
                // meanwhile just ends the loop sooner.
                for (uint32_t i = 0;; ++i) {
                    RefPtr<GameCenter::StockRankingItem> item = source.Get(i);
                    if (!item)
                        break;
                    RankRow row;
                    row.symbol = item->symbol;
                    // A symbol the preset table does not know keeps an empty name and
                    // classification, and its row is still listed.
                    if (const auto* preset =
                            dynamic_cast<const StockPreset*>(StockPreset::Table().FindByKey(row.symbol))) {
                        row.name = preset->Name;
                        row.classification = preset->Classification;
                    }
                    // Category 3 has a numeric figure, written here with its sign. The other two
                    // arrive as text, which is shown as it came, with its leading number kept as
                    // the value.
                    if (category == 3) {
                        row.value = std::isfinite(item->stat2112) ? item->stat2112 : 0.0f;
                        row.valueText = Printf("%+.2f", row.value);
                    } else {
                        row.valueText = category == 1 ? item->text2111 : item->text2113;
                        row.value = LeadingFigure(row.valueText);
                    }
                    rows.push_back(std::move(row));
                }
                // Side 0 runs from the largest down and side 1 from the smallest up. Categories 1
                // and 2 keep the order in which the items came.
                if (category == 3)
                    std::sort(rows.begin(), rows.end(), byValue(side == 0));
            }
            if (transaction && category == 2) {
                RankRows& left = GetRankRows(0, market, 2);
                // The transaction ranking is one list spread over two columns: of ten rows, the
                // first five stay on the left and rows six to ten replace the right side.
                if (left.size() > 5) {
                    // Copied before the resize below, which destroys these rows.
                    GetRankRows(1, market, 2).assign(left.begin() + 5, left.end());
                    left.resize(5);
                }
            }
        }
    }
}

// Marks the button, arms a request when the switch needs one, and fits the headers and the list to
// the category. It is also called with the current button, just to redo the layout.
void Market1UI::SelectRankCategory(Control* button)
{
    // Starts from the current category, so a button outside the row changes nothing.
    int category = category_;
    for (int c = 0; c < kCategories; ++c) {
        if (!categoryButtons_[c])
            continue;
        categoryButtons_[c]->Down = categoryButtons_[c] == button;
        if (categoryButtons_[c]->Down)
            category = c;
    }
    if (category != category_) {
        const int previous = category_;
        category_ = category;
        // BuildRankLists reads both rankings from the same source lists, so moving into or out of
        // category 2 has to fetch the matching one again. Switching among the other categories
        // requests nothing.
        if (previous == 2)
            SetTimer(kTimerMoneyFlowRanking, kSwitchRequestSeconds);
        if (category_ == 2)
            SetTimer(kTimerTransactionRanking, kSwitchRequestSeconds);
    }
    if (category_ != 2) {
        const int first = category_ == 0 ? StringId::kRaisedCaption : StringId::kFlowInCaption;
        // The second header's text is the string after the first one, so the two ids must be
        // consecutive.
        for (int h = 0; h < 2; ++h)
            if (headers_[h])
                headers_[h]->Caption = StringPreset::GetString(first + h);
    }
    if (!headers_[0] || !itemList_)
        return;
    // The bottom stays put while the top moves. With a header at 200 that is 20 high and a list
    // ending at 420, category 2 makes the list 220 high from 200, and the others 200 high from
    // 220.
    const int bottom = itemList_->Top + itemList_->Height;
    const int top = category_ == 2 ? headers_[0]->Top : headers_[0]->Top + headers_[0]->Height;
    for (Label* header : headers_)
        if (header)
            category_ != 2 ? header->Show() : header->Hide();
    // The dividing line moves with the list so that the two keep the same extent.
    for (Control* moved : {itemList_, Bind("VLinePanel3")}) {
        if (!moved)
            continue;
        moved->Top = top;
        moved->Height = std::max(0, bottom - top);
    }
}

// Requests nothing: rows are kept for both markets, and the painter and press handler read those
// of market_.
void Market1UI::SelectRankMarket(Control* button)
{
    for (int m = 0; m < kMarkets; ++m) {
        if (!marketButtons_[m])
            continue;
        marketButtons_[m]->Down = marketButtons_[m] == button;
        if (marketButtons_[m]->Down)
            market_ = m;
    }
}

// Paints up to five rows on each side by stamping the same four labels at shifted places. Without
// all four labels nothing is drawn.
void Market1UI::PaintRankBoard(Control* panel)
{
    if (!panel || !rankLabel_ || !nameLabel_ || !industryLabel_ || !pointLabel_)
        return;
    const int pitch = panel->Height / 5;
    // In category 2 the list has moved up by the header's height while the label templates have
    // not, so the stamps are raised by that much.
    const int shift = category_ == 2 && headers_[0] ? headers_[0]->Height : 0;
    for (int side = 0; side < 2; ++side) {
        const RankRows& rows = GetRankRows(side, market_, category_);
        const int dx = side == 0 ? 0 : panel->Width / 2;
        const Color& colour = category_ == 2 ? kWhite : side == 0 ? kRise : kFall;
        for (int i = 0; i < 5 && i < static_cast<int>(rows.size()); ++i) {
            const RankRow& row = rows[static_cast<size_t>(i)];
            const int dy = i * pitch - shift;
            // In category 2 the right side carries on from the left, so its ranks run from 6 to
            // 10; elsewhere both sides start at 1.
            rankLabel_->Caption = std::to_string(side == 1 && category_ == 2 ? i + 6 : i + 1);
            nameLabel_->Caption = row.name + " " + row.symbol;
            industryLabel_->Caption = row.classification;
            pointLabel_->Font.textColor = colour;
            pointLabel_->Caption = row.valueText;
            for (Control* stamp : {static_cast<Control*>(rankLabel_), static_cast<Control*>(nameLabel_),
                                   static_cast<Control*>(industryLabel_), static_cast<Control*>(pointLabel_)})
                PaintControlMoved(stamp, dx, dy);
            // The lines separate rows, so the fifth has none below it.
            if (i < 4)
                PaintControlMoved(rankLine_, 0, dy);
        }
    }
}

// Finds the row with the same pitch and column split as PaintRankBoard, and both have to change
// together.
void Market1UI::PressRankBoard(Control* panel, int, int x, int y)
{
    if (!panel)
        return;
    const int pitch = panel->Height / 5;
    const int half = panel->Width / 2;
    const RankRows& left = GetRankRows(0, market_, category_);
    const RankRows& right = GetRankRows(1, market_, category_);
    for (int i = 0; i < 5; ++i) {
        // Both ends count, so a point on a shared border tries the upper row first and goes on to
        // the lower one when the upper has no entry.
        if (!(i * pitch <= y && y <= i * pitch + pitch))
            continue;
        const RankRow* chosen = nullptr;
        // A point exactly in the middle goes to the left row, or to the right one when the left
        // side has no entry at this position.
        if (0 <= x && x <= half && i < static_cast<int>(left.size()))
            chosen = &left[static_cast<size_t>(i)];
        else if (half <= x && x <= 2 * half && i < static_cast<int>(right.size()))
            chosen = &right[static_cast<size_t>(i)];
        if (!chosen)
            continue;
        if (PageJumps* frame = PageJumps::Current())
            frame->ShowStock(chosen->symbol, false);
        return;
    }
}

void Market1UI::ShowRankInfo(Control*)
{
    WarningUI* warning = warning_.Get(*this);
    if (!warning)
        return;
    // The help text is found by adding the category to the first id, so those strings must follow
    // one another in category order.
    warning->SetHtml({StringPreset::GetString(StringId::kBoardHelpFirst + category_)});
    warning->ShowModal(true);
}
