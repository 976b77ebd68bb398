/*
 * Keeps three live quotes and two boards of buttons current. An empty feed name means "not
 * subscribed": Update subscribes such a quote, events carrying that name refresh its labels, and
 * clearing the name starts the cycle again. Board events rebuild the item lists, which PaintBoard
 * draws with one shared button and one shared label, so HitTest has to repeat its slot arithmetic.
 * After a lost connection the old values stay on screen in grey until live data replaces them.
 */
#include "source/realtime/viewexponentui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/panelexpander.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/market/memberinfo.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/matchrow.h"
#include "source/net/schoolstomp.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"
#include "source/realtime/quotechange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Topic numbers count from 1 and are subscribed once per side, so SubscribePools makes 5 * 2 + 3 *
// 2 = 16 calls.
constexpr int kPoolV5Topics = 5;
constexpr int kPoolTopics = 3;
// Update requests the rankings with this kind and RebuildBoard reads the lists with it, so both
// have to use the same value.
constexpr int kRankingKind = 1;


const char* const kNoQuote = "- -";
// Marks text that is no longer live. A board button keeps its fill, so its change level stays
// readable.
const Color kStale{0.55f, 0.55f, 0.55f, 1.0f};

// The pre-open quotes carry the trial match's change, which is not the
// day's: from 08:25 they show none until the window closes.
bool InPreOpen(int lastMinute)
{
    tm now{};
    TimeUtil::NowTaiwan(now);
    // The last minute is included: 59 covers 08:25 to 08:59 for the indexes, and 44 covers 08:25
    // to 08:44 for the futures. The hour is fixed, so a window reaching past 08:59 needs a
    // different test.
    return now.tm_hour == 8 && now.tm_min >= 25 && now.tm_min <= lastMinute;
}

}  // namespace

ViewExponentUI::PoolBoardItem::PoolBoardItem(const std::string& code_, const std::string& name_, float percent)
    : code(code_), name(name_)
{
    SetChange(percent);
}

// Sets text, text colour and fill together so that they can't disagree. This also ends the grey of
// a stale item, since the text colour is assigned anew.
void ViewExponentUI::PoolBoardItem::SetChange(float percent)
{
    // White and an empty prefix stand for zero and also for NaN, which fails both comparisons
    // below. The sign is tested before rounding, so 0.004 gets the rise colour and prefix in front
    // of "0.00%".
    textColor = kWhite;
    std::string prefix;
    if (percent > 0) {
        textColor = kRiseDec3;
        prefix = StringPreset::GetString(StringId::kRiseArrow);
    } else if (percent < 0) {
        textColor = kFallDec3;
        prefix = StringPreset::GetString(StringId::kFallArrow);
    }
    // No change is written unsigned: a served -0 would print "-0.00%".
    const float shown = std::isfinite(percent) && percent != 0 ? percent : 0.0f;
    // The largest float has 39 digits before the point; with sign, two decimals and the percent
    // sign that is 44 characters, which fits.
    char text[64];
    std::snprintf(text, sizeof text, "%.02f%%", static_cast<double>(shown));
    changeText = prefix + text;
    fillColor = ChangeLevelColor(percent);
}

// Each early return leaves the item as it was, a grey one included, so this can be called on every
// stock event without losing the pool's own figure.
void ViewExponentUI::PoolBoardItem::RefreshChange()
{
    if (!StockPreset::Table().FindByKey(code))
        return;
    StockInfo info(code);
    BrisvaneStock* quote = info.FindQuote();
    if (!quote || quote->IsEmpty())
        return;
    // The pool's own change stands until the feed has a trade to measure
    // against a reference. Without one the stock info still has a price (a
    // stock not traded yet shows at its reference) or a change of 0 (no
    // reference), which would read as "unchanged".
    MatchRow trade;
    if (!quote->GetMatchRow(trade) || !(trade.price > 0))
        return;
    info.Refresh();
    if (info.lastPrice <= 0 || !(info.referencePrice > 0))
        return;
    SetChange(info.changePercent);
}

ViewExponentUI::ViewExponentUI() : CustomUI("ViewExponentUI")
{
    // These topics are both what Update subscribes and the key by which UpdateIndex and
    // UpdateFutures find the subscription again.
    mainIndexTopic_ = StringPreset::GetString(StringId::kMainIndexTopic);
    secondIndexTopic_ = StringPreset::GetString(StringId::kSecondIndexTopic);
    futuresTopic_ = StringPreset::GetString(StringId::kFuturesTopic);
}

// Defined here because the header only forward-declares PanelExpander, and destroying the
// unique_ptr needs the full type.
ViewExponentUI::~ViewExponentUI() = default;

std::unique_ptr<UI> ViewExponentUI::CreateInstance() const { return std::make_unique<ViewExponentUI>(); }

void ViewExponentUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    poolBgPanel_ = Bind("PoolBgPanel");
    logoPanel_ = Bind("LogoPanel");
    if (auto* logo = dynamic_cast<Label*>(logoPanel_))
        logo->Caption.clear();

    struct QuoteNames {
        const char* value;
        const char* change;
        int tab;
    };
    // The order fixes the meaning of quotes_: 0 is the main index, 1 the second index, 2 the
    // futures. UpdateIndex and UpdateFutures use these positions directly.
    const QuoteNames names[3] = {{"TSELabel", "TSEDecLabel", kMainIndexTab},
                                 {"TWOLabel", "TWODecLabel", kSecondIndexTab},
                                 {"TXFLabel", "TXFDecLabel", kFuturesTab}};
    for (int q = 0; q < 3; ++q) {
        const int tab = names[q].tab;
        // The tab is captured by value because the click comes long after this loop iteration has
        // ended. The frame is looked up at the click for the same reason.
        auto openTab = [tab](Control*) {
            if (PageJumps* frame = PageJumps::Current())
                frame->ShowMarketTab(tab);
        };
        Control* value = Bind(names[q].value);
        Control* change = Bind(names[q].change);
        for (Control* label : {value, change})
            if (label)
                label->handlers.onClick = openTab;
        // The cast gives null for a missing control or one that isn't a label, so the code that
        // writes to these pointers tests them first.
        quotes_[q].value = dynamic_cast<Label*>(value);
        quotes_[q].change = dynamic_cast<Label*>(change);
    }

    // Templates: the board painter moves, captions and paints them by hand.
    poolStockButton_ = HiddenWidget<Button>("PoolStockButton");
    poolChangeLabel_ = HiddenWidget<Label>("PoolChangeLabel");

    for (int n = 1; n <= 2; ++n) {
        Control* panel = Bind("PoolPanel" + std::to_string(n));
        // PoolPanel1 becomes entry 0, the stock board, and PoolPanel2 entry 1, the sector board.
        // ItemsOf and PressBoard depend on that order.
        poolPanels_[n - 1] = panel;
        if (!panel)
            continue;
        panel->handlers.onMouseDown = ControlHandlers::Bind(this, &ViewExponentUI::PressBoard);
        panel->handlers.onPaint = ControlHandlers::Bind(this, &ViewExponentUI::PaintBoard);
    }
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void ViewExponentUI::OnUnload()
{
    // The expander is released before it is destroyed, as in OnSize. From here on IsExpanded
    // answers true and Expand does nothing.
    if (poolExpander_)
        poolExpander_->Release();
    poolExpander_.reset();
}

void ViewExponentUI::SubscribePools()
{
    // Clearing the names makes the next Update subscribe the quotes again. It comes before the
    // School check so that the quotes recover even when there is no School feed.
    mainIndexName_.clear();
    secondIndexName_.clear();
    futuresName_.clear();
    SchoolStomp* school = SchoolStomp::Instance();
    if (!school)
        return;
    for (int n = 1; n <= kPoolV5Topics; ++n) {
        school->SubscribePoolV5(n, false);
        school->SubscribePoolV5(n, true);
    }
    for (int n = 1; n <= kPoolTopics; ++n) {
        school->SubscribePool(n, false);
        school->SubscribePool(n, true);
    }
}

// Without an expander the strip counts as expanded, so the first OnSize opens the area it has just
// set up.
bool ViewExponentUI::IsExpanded() const { return !poolExpander_ || poolExpander_->IsExpanded(); }

void ViewExponentUI::Expand(bool expanded)
{
    if (!poolExpander_)
        return;
    // The result is a signed height difference that is added to the strip: -60 would take a height
    // of 200 to 140. The window then takes the new size of the panel.
    const int change = poolExpander_->SetExpanded(expanded);
    if (!bgPanel_)
        return;
    bgPanel_->Height += change;
    SetClientSize(bgPanel_->Width, bgPanel_->Height);
}

void ViewExponentUI::ShowQuote(QuoteView& view, double price, double change, double percent)
{
    char text[96];
    if (view.value) {
        std::snprintf(text, sizeof text, "%.02f", price);
        view.value->Caption = text;
    }
    const QuoteChange shown = QuoteChange::Format(change, percent);
    // The colour is stored in the view, not just set on the labels, so that OnSize can apply it
    // again later.
    view.color = ParseHexColor(shown.colorText);
    if (view.change)
        view.change->Caption = shown.text;
    ApplyQuoteColors();
}

// The result tells whose name it was, not whether the labels changed: a matching name gives true
// even when the feed has no quote yet, and the old captions then stay.
bool ViewExponentUI::UpdateIndex(const std::string& name)
{
    // No subscription has an empty name.
    if (name.empty())
        return false;
    int q = -1;
    if (name == mainIndexName_)
        q = 0;
    else if (name == secondIndexName_)
        q = 1;
    else
        return false;
    KezExponentStompClient* feed = KezExponentStompClient::Instance();
    // Events are matched by feed name, but the subscription is looked up by topic, so the two
    // strings must not be swapped.
    const std::string& topic = q == 0 ? mainIndexTopic_ : secondIndexTopic_;
    auto* index = feed ? dynamic_cast<SubscribedExponent*>(feed->FindSubscription(topic)) : nullptr;
    if (!index || index->IsEmpty())
        return true;
    double price = 0, change = 0, percent = 0, amount = 0;
    int volume = 0;
    std::string time;
    if (!index->GetQuote(price, change, percent, volume, amount, time))
        return true;
    if (InPreOpen(59))
        change = percent = 0;
    ShowQuote(quotes_[q], price, change, percent);
    return true;
}

void ViewExponentUI::UpdateFutures(const std::string& name)
{
    if (name.empty() || name != futuresName_)
        return;
    BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
    auto* future = feed ? dynamic_cast<SubscribedFuture*>(feed->FindSubscription(futuresTopic_)) : nullptr;
    if (!future || future->IsEmpty())
        return;
    // The change is zeroed in a local variable, so the pre-open rule affects what is shown and not
    // the subscription's data.
    SubscribedFuture::Change last = future->LastChange();
    // Without a reference there is no change to show, only the price.
    if (last.reference == 0 || !std::isfinite(last.percent) || InPreOpen(44))
        last.change = last.percent = 0;
    ShowQuote(quotes_[2], last.price, last.change, last.percent);
}

void ViewExponentUI::ApplyQuoteColors()
{
    for (QuoteView& view : quotes_)
        for (Label* label : {view.change, view.value})
            if (label)
                label->Font.textColor = view.color;
}

void ViewExponentUI::Update(float dt)
{
    CustomUI::Update(dt);
    KezExponentStompClient* indexes = KezExponentStompClient::Instance();
    // A failed subscription leaves the name empty, and so is tried again in the next frame. After
    // a successful one the labels are filled at once if the feed already holds a quote, without
    // waiting for an event.
    for (int q = 0; q < 2; ++q) {
        std::string& name = q == 0 ? mainIndexName_ : secondIndexName_;
        if (!name.empty())
            continue;
        if (indexes && indexes->Subscribe(q == 0 ? mainIndexTopic_ : secondIndexTopic_, name))
            UpdateIndex(name);
        else
            name.clear();
    }
    if (futuresName_.empty()) {
        BrisvaneFutureStomp* futures = BrisvaneFutureStomp::Instance();
        if (futures && futures->Subscribe(futuresTopic_, futuresName_))
            UpdateFutures(futuresName_);
        else
            futuresName_.clear();
    }
    // Zero means the countdown was not started, which is the state until the strip is first shown.
    // The remaining time is passed to LoopWake so that the loop wakes for the request.
    if (rankingCountdown_ > 0) {
        rankingCountdown_ -= dt;
        if (rankingCountdown_ > 0.0f)
            LoopWake::DueInSeconds(rankingCountdown_);
        if (rankingCountdown_ <= 0) {
            if (GameCenter* center = GameCenter::Get()) {
                center->RequestSectorLongRanking(kRankingKind);
                center->RequestSectorShortRanking(kRankingKind);
            }
            // The period restarts even if there was no GameCenter to ask, so the next attempt
            // comes 60 seconds later.
            rankingCountdown_ = kRankingPeriod;
        }
    }
}

void ViewExponentUI::RebuildBoard(int kind)
{
    SchoolStomp* school = SchoolStomp::Instance();
    const std::string member = GameCenter::GetMemberInfo().memberId;
    // Signed out there is no member topic to listen to.
    if (school && !member.empty())
        school->SubscribePCPusher(member);
    if (kind == kPoolBoard) {
        // The new list is built aside, because a kept board must survive a rebuild that finds
        // nothing.
        std::vector<PoolBoardItem> items;
        BrisvaneStockStomp* stocks = BrisvaneStockStomp::Instance();
        std::vector<RefPtr<SchoolStomp::PoolItem>> collected;
        // Long stocks come first and the short ones follow directly: with 2 long and 4 short
        // stocks, slots 0 to 5 are filled and no gap is left between the sides.
        for (bool shortSide : {false, true}) {
            if (!school)
                break;
            school->CollectPoolV5Items(collected, shortSide);
            const size_t count = std::min<size_t>(collected.size(), kItemsPerSide);
            for (size_t i = 0; i < count; ++i) {
                const SchoolStomp::PoolItem& item = *collected[i];
                items.emplace_back(item.stockNo, item.stockName, item.pxSpreadRate);
                // The feed name is not kept, since a stock quote event refreshes all pool items
                // instead of being matched to one.
                std::string id;
                if (stocks && stocks->Subscribe(item.stockNo, id))
                    items.back().RefreshChange();
            }
        }
        // Only an empty result is refused, and only while items are being kept. The first rebuild
        // that finds a pool ends the keeping; otherwise an empty result empties the board.
        if (items.empty() && poolsKept_)
            return;
        poolsKept_ = false;
        poolItems_ = std::move(items);
        return;
    }
    if (kind != kSectorBoard)
        return;
    sectorItems_.clear();
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    for (bool shortSide : {false, true}) {
        GCArray<GameCenter::Industry>* list =
            shortSide ? center->SectorShortRankingList(kRankingKind) : center->SectorLongRankingList(kRankingKind);
        if (!list)
            continue;
        // The records are collected in a separate vector so that sorting doesn't reorder the
        // service's own list. A null record marks the end of that list.
        std::vector<RefPtr<GameCenter::Industry>> copy;
        for (uint32_t i = 0;; ++i) {
            RefPtr<GameCenter::Industry> record = list->Get(i);
            if (!record)
                break;
            copy.push_back(record);
        }
        std::stable_sort(copy.begin(), copy.end(),
                         [](const RefPtr<GameCenter::Industry>& a, const RefPtr<GameCenter::Industry>& b) {
                             // Largest magnitude first, so -3.2 comes before 2.5, and equal ones
                             // keep the service's order. The order goes by stat60 while the button
                             // shows stat160, so the shown changes need not descend.
                             return std::fabs(a->stat60) > std::fabs(b->stat60);
                         });
        const size_t count = std::min<size_t>(copy.size(), kItemsPerSide);
        for (size_t i = 0; i < count; ++i)
            sectorItems_.emplace_back(copy[i]->key, copy[i]->name, copy[i]->stat160);
    }
    // The items were just created with live colours, so the grey has to be put back after each
    // rebuild while the rankings are stale.
    if (sectorsStale_)
        for (PoolBoardItem& item : sectorItems_)
            item.textColor = kStale;
}

// The null test matters: a panel missing from the layout is stored as null, and a null argument
// would otherwise match it. The returned pointer refers to a member that RebuildBoard refills.
const std::vector<ViewExponentUI::PoolBoardItem>* ViewExponentUI::ItemsOf(const Control* panel) const
{
    if (panel && panel == poolPanels_[0])
        return &poolItems_;
    if (panel && panel == poolPanels_[1])
        return &sectorItems_;
    return nullptr;
}

void ViewExponentUI::PaintBoard(Control* panel)
{
    const std::vector<PoolBoardItem>* items = ItemsOf(panel);
    if (!items)
        return;
    const size_t count = std::min<size_t>(items->size(), kBoardSlots);
    for (size_t i = 0; i < count; ++i) {
        const PoolBoardItem& item = (*items)[i];
        // A slot is an eighth of the panel's width, to match kBoardSlots. With Left 10 and Width
        // 800, slot 3 starts at 10 + 300 = 310.
        const int x = static_cast<int>(panel->Left + panel->Width * 0.125 * static_cast<double>(i));
        if (poolStockButton_) {
            poolStockButton_->Left = x;
            poolStockButton_->Caption = item.name;
            poolStockButton_->Color = item.fillColor;
            // The button is painted before the loop moves on, because the next slot overwrites its
            // position, caption and colour.
            poolStockButton_->Paint();
        }
        if (poolChangeLabel_) {
            poolChangeLabel_->Left = x;
            poolChangeLabel_->Caption = item.changeText;
            poolChangeLabel_->Font.textColor = item.textColor;
            poolChangeLabel_->Paint();
        }
    }
}

// Takes a point relative to the panel and moves it into the coordinates of the template button.
// PaintBoard changes just the button's Left, so its Top, Width and Height are valid for both
// boards.
int ViewExponentUI::HitTest(Control* panel, int px, int py) const
{
    const std::vector<PoolBoardItem>* items = ItemsOf(panel);
    if (!items || !poolStockButton_)
        return -1;
    const int x = panel->Left + px;
    const int y = panel->Top + py;
    const int top = poolStockButton_->Top;
    const int width = poolStockButton_->Width;
    const int height = poolStockButton_->Height;
    for (size_t i = 0; i < items->size(); ++i) {
        // This must stay the same formula as in PaintBoard. With Left 10, Width 800 and a button
        // 90 wide, px 305 gives x 315, which lies between 310 and 400 and hits slot 3. The borders
        // themselves don't count as a hit.
        const int slot = static_cast<int>(panel->Left + static_cast<double>(i) * panel->Width * 0.125);
        if (slot < x && x < slot + width && top < y && y < top + height)
            return static_cast<int>(i);
    }
    return -1;
}

void ViewExponentUI::PressBoard(Control* panel, int, int x, int y)
{
    const int hit = HitTest(panel, x, y);
    const std::vector<PoolBoardItem>* items = ItemsOf(panel);
    PageJumps* frame = PageJumps::Current();
    // A miss has to stop here, as -1 would turn into a huge index in the cast below.
    if (hit < 0 || !items || !frame)
        return;
    // The frame may rebuild the boards while opening the page: copy first.
    const PoolBoardItem item = (*items)[static_cast<size_t>(hit)];
    if (panel == poolPanels_[0])
        frame->ShowStock(item.code, false);
    else
        frame->ShowClassification(item.name);
}

void ViewExponentUI::OnSize(int width, int height)
{
    // Read before the expander goes, because without one IsExpanded answers true and a closed
    // strip would open on resizing.
    const bool expanded = IsExpanded();
    if (poolExpander_)
        poolExpander_->Release();
    poolExpander_.reset();
    CustomUI::OnSize(width, height);
    YRObject* object = GetProject().FindObject("PoolBgPanel");
    Control* panel = object ? object->GetControl() : nullptr;
    if (panel) {
        // The new expander takes the panel's height after the base class has handled the new size,
        // and Expand then restores the earlier state.
        poolExpander_ = std::make_unique<PanelExpander>(this, object, panel->Height, false);
        Expand(expanded);
    }
    ApplyQuoteColors();
}

void ViewExponentUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Events are ignored while the strip is hidden, so showing it has to subscribe again and
    // rebuild both boards from what the feeds hold now.
    SubscribePools();
    RebuildBoard(kPoolBoard);
    RebuildBoard(kSectorBoard);
    // A tiny positive value, since 0 would leave the countdown off. A frame of 0.016 s takes it
    // below zero and the rankings are requested.
    rankingCountdown_ = 0.01f;
}

void ViewExponentUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (IsVisible()) {
        switch (event.id) {
        case kEventDailyReset:
            SubscribePools();
            // The pool stocks stay too, their changes greyed until the stock
            // feed gives each its next one.
            poolsKept_ = event.value == FeedBroadcast::kConnectionLost && !poolItems_.empty();
            if (poolsKept_)
                for (PoolBoardItem& item : poolItems_)
                    item.textColor = kStale;
            // The sector rankings come from the data service, which went
            // with the connection: they stay, greyed alike.
            sectorsStale_ = event.value == FeedBroadcast::kConnectionLost && !sectorItems_.empty();
            // Rebuilding, with the flag already set, is what turns the sector texts grey.
            if (sectorsStale_)
                RebuildBoard(kSectorBoard);
            for (QuoteView& view : quotes_) {
                // A lost feed keeps the last known index values, in grey
                // until the next live value; a new day starts from none.
                if (event.value == FeedBroadcast::kConnectionLost) {
                    view.color = kStale;
                    continue;
                }
                for (Label* label : {view.value, view.change})
                    if (label)
                        label->Caption = kNoQuote;
                view.color = kWhite;
            }
            ApplyQuoteColors();
            rankingCountdown_ = 0.01f;
            break;
        // Quotes and K-bars of the day contract may share one destination,
        // whose messages the feed announces as K-bars: the name decides.
        case kEventFuturesQuote:
        case kEventFuturesMainQuote: UpdateFutures(event.text); break;
        // The empty name makes Update subscribe the futures again.
        case kEventFuturesError: futuresName_.clear(); break;
        case kEventStockQuote:
            for (PoolBoardItem& item : poolItems_)
                item.RefreshChange();
            break;
        case kEventIndexData: UpdateIndex(event.text); break;
        case kEventIndexError:
            // The event isn't matched to one of the indexes, so both are subscribed again.
            mainIndexName_.clear();
            secondIndexName_.clear();
            break;
        case GameCenter::kMsgSectorLongRanking:
        case GameCenter::kMsgSectorShortRanking:
            // Only a ranking the service answered is live again.
            if (event.value == 0)
                sectorsStale_ = false;
            // A failed answer rebuilds the board too, but the flag is still set then and the items
            // stay grey.
            RebuildBoard(kSectorBoard);
            break;
        case SchoolStomp::kDataEvent:
            // Comparing rfind at position 0 tests for a prefix. The board is built from the V5
            // pools, so messages of other topics don't rebuild it.
            if (event.text.rfind("/topic/poolV5", 0) == 0 || event.text.rfind("/topic/shortPoolV5", 0) == 0)
                RebuildBoard(kPoolBoard);
            break;
        default: break;
        }
    }
    CustomUI::OnEvent(event, handled);
}
