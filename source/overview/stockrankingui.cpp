/*
 * Ranks stocks by several measures, with rows kept in rows_ by side, market and kind. Kind 0 comes
 * from two subscribed index feeds, whose JSON holds an up and a down list; the higher kinds are
 * rebuilt from GameCenter's ranking lists when a reply arrives. The rank, market and type buttons
 * only change kind_, market_ and side_, and RefreshList then shows the rows these three select.
 * Update does the asking: it subscribes for each market without a subscription id and sends a
 * ranking request when one of two countdowns runs out.
 */
#include "source/overview/stockrankingui.h"

#include "Vexo/base/cslock.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "source/frame/appevents.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/lists/custompageframeui.h"
#include "source/lists/customviewstockui.h"
#include "source/lists/viewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

constexpr int StockRankingUI::kIndexFeedStrings[StockRankingUI::kMarkets];

namespace {

// The first index is 0 for kind 0 and 1 for the other kinds, the second is the side.
constexpr int kTypeCaptions[2][2] = {{StringId::kRaisedCaption, StringId::kDraggedCaption},
                                      {StringId::kFlowInCaption, StringId::kFlowOutCaption}};

// A figure of a server text: its leading number, 0 when there is none or it
// is not finite.
float ReadFigure(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // strtod stops at the first character that is not part of a number, so "12.5%" reads as 12.5,
    // while "--" leaves end at start and gives 0.
    const double value = std::strtod(start, &end);
    // The limit lies just under the largest float, so the cast below stays in range.
    if (end == start || !std::isfinite(value) || std::fabs(value) > 3.0e38)
        return 0.0f;
    return static_cast<float>(value);
}

std::string SignedFigure(float value)
{
    // A value that rounds to zero takes no minus sign.
    return FormatText("%+.2f", static_cast<double>(value));
}

// Name and classification from the stock table; both empty for a symbol it
// does not know.
void LookUpStock(const std::string& symbol, std::string* name, std::string* classification)
{
    const auto* preset = dynamic_cast<const StockPreset*>(StockPreset::Table().FindByKey(symbol));
    // An unknown symbol leaves both outputs untouched; they end up empty only because the callers
    // pass fresh strings.
    if (!preset)
        return;
    // The name is optional and may be null, but classification is written without a test and must
    // point to a string.
    if (name)
        *name = preset->Name;
    *classification = preset->Classification;
}

// The reader gives each array element as a child of the array's name.
void AppendFeedRows(MarkupNode& root, const char* list, StockRankingUI::Rows& rows)
{
    // FindNextChild carries on the search that FindChild began on root, so the loop body searches
    // only within element.
    for (MarkupNode* element = root.FindChild(list); element; element = root.FindNextChild()) {
        MarkupNode* symbol = element->FindChild("symbol");
        // An item without a symbol names no stock.
        if (!symbol || symbol->Value().empty())
            continue;
        StockRankingUI::RankingRow row;
        row.symbol = symbol->Value();
        if (MarkupNode* name = element->FindChild("name"))
            row.name = name->Value();
        if (MarkupNode* point = element->FindChild("point"))
            row.value = ReadFigure(point->Value());
        row.valueText = SignedFigure(row.value);
        LookUpStock(row.symbol, nullptr, &row.classification);
        rows.push_back(std::move(row));
    }
}

} // namespace

StockRankingUI::StockRankingUI()
{
    // The feed names are read once, here. Update passes over a market whose name is empty.
    for (int m = 0; m < kMarkets; ++m)
        destinations_[m] = StringPreset::GetString(kIndexFeedStrings[m]);
}

StockRankingUI::~StockRankingUI() = default;

std::unique_ptr<UI> StockRankingUI::CreateInstance() const { return std::make_unique<StockRankingUI>(); }

Button* StockRankingUI::BindButton(const std::string& name, void (StockRankingUI::*handler)(Control*))
{
    auto* button = Bind<Button>(name);
    if (button)
        button->handlers.onClick = [this, handler](Control* sender) { (this->*handler)(sender); };
    return button;
}

void StockRankingUI::OnCreate(CreateContext* context)
{
    ViewPageframeUI::OnCreate(context);
    backButton_ = BindButton("BackButton", &StockRankingUI::GoBack);
    filterButton_ = BindButton("FilterButton", &StockRankingUI::OnFilterButton);
    for (int m = 0; m < kMarkets; ++m)
        marketButtons_[m] = BindButton("RankExpButton" + std::to_string(m), &StockRankingUI::OnMarketButton);
    // These names count from 1 while the market and type names count from 0: RankButton3 selects
    // kind 2.
    for (int k = 0; k < kKinds; ++k)
        rankButtons_[k] = BindButton("RankButton" + std::to_string(k + 1), &StockRankingUI::OnRankButton);
    for (int s = 0; s < kSides; ++s) {
        typeButtons_[s] = BindButton("TypeButton" + std::to_string(s), &StockRankingUI::OnTypeButton);
        if (typeButtons_[s])
            typeButtons_[s]->handlers.onPaint = [](Control* button) { CustomPageFrameUI::PaintSideOutline(button); };
    }
}

StockRankingUI::Rows& StockRankingUI::GetRows(int side, int market, int kind)
{
    kind = std::clamp(kind, 0, kKinds - 1);
    // Kind 2 has no sides, so both share the rows of side 0: side 1, market 0, kind 2 gives
    // rows_[0][0][2]. RebuildFromRanking fills only that side.
    side = kind == 2 || side != 1 ? 0 : 1;
    return rows_[side][market == 1 ? 1 : 0][kind];
}

StockRankingUI::Rows& StockRankingUI::GetCurrentRows() { return GetRows(side_, market_, kind_); }

CustomViewStockUI* StockRankingUI::GetStockList() { return dynamic_cast<CustomViewStockUI*>(GetListView()); }

void StockRankingUI::RefreshList()
{
    const Rows& rows = GetCurrentRows();
    CustomViewStockUI* list = GetStockList();
    if (!list)
        return;
    std::vector<std::string> symbols;
    symbols.reserve(rows.size());
    for (const RankingRow& row : rows)
        symbols.push_back(row.symbol);
    // The list must have its symbols before the second loop, which looks each row up by symbol to
    // attach its text and colour.
    list->SetSymbols(symbols, true);
    FilterUI* filter = GetFilter();
    const bool shortSide = typeButtons_[1] && typeButtons_[1]->Down;
    if (filter)
        filter->ShowSide(shortSide);
    // The prefix ids must follow one another in the order of the kinds.
    const std::string prefix = StringPreset::GetString(StringId::kRankingTextFirst + kind_);
    const Color colour = kind_ == 2 ? kWhite : side_ == 0 ? kRise : kFall;
    for (const RankingRow& row : rows) {
        StockInfo* shown = list->FindRow(row.symbol);
        if (!shown)
            continue;
        if (auto* noted = dynamic_cast<ViewStockUI::MyStockInfo*>(shown)) {
            noted->stateText = prefix + row.valueText;
            noted->stateColor = colour;
        }
        // Without a filter each row found is shown. The filter is asked after the state text has
        // been set.
        shown->shown = !filter || filter->Matches(shown) ? 1 : 0;
    }
    // Comes last, once the shown flags it has to lay out are settled.
    list->LayoutRows();
}

// Uses market as an index without a check; ReadIndexContent refuses anything but 0 and 1 before
// calling.
void StockRankingUI::ClearIndexLists(int market)
{
    rows_[0][market][0].clear();
    rows_[1][market][0].clear();
}

void StockRankingUI::RefreshIfShowing(int market)
{
    // Only kind 0 shows feed rows, so for another kind or market the new rows wait until they are
    // chosen.
    if (kind_ == 0 && market_ == market)
        RefreshList();
}

bool StockRankingUI::ParseIndexContent(const std::string& content, Rows& up, Rows& down)
{
    // Emptied before parsing, so content that is empty or does not parse leaves no rows of an
    // earlier reading behind.
    up.clear();
    down.clear();
    MarkupNode root;
    if (content.empty() || !JsonDocument(&root).Parse(content))
        return false;
    AppendFeedRows(root, "upList", up);
    AppendFeedRows(root, "downList", down);
    return true;
}

bool StockRankingUI::ReadIndexContent(int market, const std::string& content)
{
    if (market != 0 && market != 1)
        return false;
    ClearIndexLists(market);
    const bool read = ParseIndexContent(content, rows_[0][market][0], rows_[1][market][0]);
    // Shown at once rather than at the next button press or reply.
    RefreshIfShowing(market);
    return read;
}

bool StockRankingUI::ReadIndexFeed(const std::string& subscriptionId)
{
    int market = -1;
    // The ids are empty until Update subscribes. Without the first test, an event with an empty
    // text would match market 0 and clear its lists.
    if (!subscriptionId.empty() && subscriptionId == subscriptionIds_[0])
        market = 0;
    else if (!subscriptionId.empty() && subscriptionId == subscriptionIds_[1])
        market = 1;
    if (market < 0)
        return false;
    KezExponentStompClient* client = KezExponentStompClient::Instance();
    // With no client or no subscription the content is empty, which clears the market's lists and
    // returns false.
    auto* index = client ? dynamic_cast<SubscribedExponent*>(client->FindSubscription(destinations_[market])) : nullptr;
    return ReadIndexContent(market, index ? index->Content() : std::string());
}

void StockRankingUI::RebuildFromRanking(bool transaction)
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    static constexpr GameCenter::RankingList kSources[kSides][kMarkets] = {
        {GameCenter::kRankingTse, GameCenter::kRankingOtc}, {GameCenter::kRankingTseSell, GameCenter::kRankingOtcSell}};
    for (int market = 0; market < kMarkets; ++market) {
        // Starts at 1 because kind 0 belongs to the index feeds and must survive a ranking reply.
        for (int kind = 1; kind < kKinds; ++kind) {
            // A transaction reply rebuilds kind 2 alone; any other reply rebuilds kind 2 along
            // with the rest.
            if (transaction && kind != 2)
                continue;
            for (int side = 0; side < (kind == 2 ? 1 : kSides); ++side) {
                Rows& rows = rows_[side][market][kind];
                rows.clear();
                GCArray<GameCenter::StockRankingItem>& source = center->RankingItems(kSources[side][market]);
                // Held for one pass over the source, sorting included, and released before the
                // next list is locked.
                CS_Lock::Guard guard(source.Lock());
                for (uint32_t i = 0;; ++i) {
                    RefPtr<GameCenter::StockRankingItem> record = source.Get(i);
                    if (!record)
                        break;
                    RankingRow row;
                    row.symbol = record->symbol;
                    LookUpStock(row.symbol, &row.name, &row.classification);
                    if (kind == 3) {
                        // A NaN here would break the ordering the sort below relies on, so a
                        // figure that is not finite counts as 0.
                        row.value = std::isfinite(record->stat2112) ? record->stat2112 : 0.0f;
                        row.valueText = SignedFigure(row.value);
                    } else {
                        // These kinds show the server's own text and derive the number from it;
                        // kind 3 goes the other way, from number to text.
                        row.valueText = kind == 1 ? record->text2111 : record->text2113;
                        row.value = ReadFigure(row.valueText);
                    }
                    rows.push_back(std::move(row));
                }
                // Only kind 3 is sorted, the others keep the order of the source list. Side 0 runs
                // from the largest down, side 1 from the smallest up: 1, -7, -3 becomes -7, -3, 1.
                // Equal values keep their source order.
                if (kind == 3)
                    std::stable_sort(rows.begin(), rows.end(), [side](const RankingRow& a, const RankingRow& b) {
                        return side == 0 ? a.value > b.value : a.value < b.value;
                    });
            }
        }
    }
    RefreshList();
}

int StockRankingUI::PressOne(Button* const* buttons, int count, Control* clicked, int current)
{
    int chosen = current;
    for (int i = 0; i < count; ++i) {
        if (!buttons[i])
            continue;
        // Each button is set, not just the clicked one, so at most one stays down. If clicked is
        // null or not in the array, all go up and the current choice is returned.
        buttons[i]->Down = buttons[i] == clicked;
        if (buttons[i]->Down)
            chosen = i;
    }
    return chosen;
}

void StockRankingUI::ShowTypeButtons()
{
    for (int s = 0; s < kSides; ++s) {
        Button* button = typeButtons_[s];
        if (!button)
            continue;
        if (kind_ == 2) {
            button->Hide();
            continue;
        }
        button->Show();
        button->Caption = StringPreset::GetString(kTypeCaptions[kind_ == 0 ? 0 : 1][s]);
    }
}

void StockRankingUI::OnRankButton(Control* button)
{
    const int kind = PressOne(rankButtons_, kKinds, button, kind_);
    if (kind != kind_) {
        // Entering or leaving kind 2 asks for the ranking of the newly chosen side of that divide.
        // A switch among the other kinds sends nothing, as one reply fills all of them that come
        // from the ranking.
        const bool leaving2 = kind_ == 2;
        kind_ = kind;
        if (leaving2)
            moneyFlowCountdown_ = kSwitchRequestSeconds;
        else if (kind_ == 2)
            transactionCountdown_ = kSwitchRequestSeconds;
        RefreshList();
    }
    // Runs even when the kind has not changed, since OnVisibleChanged relies on it to restore the
    // captions.
    ShowTypeButtons();
}

void StockRankingUI::OnMarketButton(Control* button)
{
    const int market = PressOne(marketButtons_, kMarkets, button, market_);
    if (market == market_)
        return;
    market_ = market;
    RefreshList();
}

void StockRankingUI::OnTypeButton(Control* button)
{
    int side = side_;
    for (int s = 0; s < kSides; ++s) {
        Button* type = typeButtons_[s];
        if (!type)
            continue;
        type->Down = type == button;
        // The chosen button is made opaque and the others fully transparent, which is why this
        // loop does not go through PressOne.
        type->Color.a = type->Down ? 1.0f : 0.0f;
        if (type->Down)
            side = s;
    }
    if (side == side_)
        return;
    side_ = side;
    RefreshList();
}

void StockRankingUI::OnFilterButton(Control*)
{
    FilterUI* filter = GetFilter();
    if (!filter)
        return;
    filter->ShowSide(typeButtons_[1] && typeButtons_[1]->Down);
    filter->ShowModal(true);
}

void StockRankingUI::GoBack(Control*)
{
    // A page opened on its own has nowhere to go back to.
    if (PageJumps* frame = PageJumps::Current())
        frame->ShowPageByName("MarketPageframeUI", true);
}

void StockRankingUI::OnChildClosed(UI* child, int result)
{
    ViewPageframeUI::OnChildClosed(child, result);
    // Only the page's own filter closed with OK changes which rows are shown; any other child or
    // result leaves the list alone.
    if (child && child == filter_.Peek(*this) && result == kResultOk)
        RefreshList();
}

void StockRankingUI::Update(float dt)
{
    ViewPageframeUI::Update(dt);
    if (!IsVisible())
        return;
    KezExponentStompClient* client = KezExponentStompClient::Instance();
    for (int m = 0; m < kMarkets && client; ++m) {
        // A market is subscribed as long as it has no id, so a Subscribe that gives back an empty
        // id is tried again on the next update.
        if (!subscriptionIds_[m].empty() || destinations_[m].empty())
            continue;
        std::string id;
        const bool held = client->Subscribe(destinations_[m], id);
        // Stored before the read, because ReadIndexFeed finds the market by comparing the id with
        // this array.
        subscriptionIds_[m] = id;
        if (held)
            ReadIndexFeed(id);
    }
    GameCenter* center = GameCenter::Get();
    // Each countdown sends a single request and then rests at or below zero until a button or a
    // new showing arms it again.
    if (moneyFlowCountdown_ > 0.0f) {
        moneyFlowCountdown_ -= dt;
        if (moneyFlowCountdown_ > 0.0f)
            LoopWake::DueInSeconds(moneyFlowCountdown_);
        if (moneyFlowCountdown_ <= 0.0f && center)
            center->RequestRealtimeRanking(false);
    }
    if (transactionCountdown_ > 0.0f) {
        transactionCountdown_ -= dt;
        if (transactionCountdown_ > 0.0f)
            LoopWake::DueInSeconds(transactionCountdown_);
        if (transactionCountdown_ <= 0.0f && center)
            center->RequestRealtimeRanking(true);
    }
}

void StockRankingUI::OnVisibleChanged(bool visible)
{
    ViewPageframeUI::OnVisibleChanged(visible);
    if (!visible || !IsLoaded())
        return;
    Relayout();
    SelectStock(std::string());
    RearmFirstUpdate();
    // With the ids gone, the next Update subscribes both markets anew.
    subscriptionIds_[0].clear();
    subscriptionIds_[1].clear();
    moneyFlowCountdown_ = kFirstRequestSeconds;
    // Zero means not armed. The first request alone also fills kind 2, since its reply rebuilds
    // every ranking kind.
    transactionCountdown_ = 0.0f;
    // The selections again through their buttons: looks and captions.
    OnRankButton(rankButtons_[kind_]);
    // Passing the button of the current choice sets the looks and then returns early, so neither
    // this call nor the next refreshes the list.
    OnMarketButton(marketButtons_[market_]);
    OnTypeButton(typeButtons_[side_]);
}

void StockRankingUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsLoaded() || !IsVisible())
        return;
    switch (event.id) {
    case kEventIndexData:
        // Not handled here: the frame's own step sees it as well.
        ReadIndexFeed(event.text);
        break;
    case kEventIndexError:
        // Forgetting both ids is what makes the next Update subscribe again after an error.
        subscriptionIds_[0].clear();
        subscriptionIds_[1].clear();
        if (handled)
            *handled = true;
        return;
    case GameCenter::kMsgRealtimeRanking:
        // Nonzero data marks a transaction reply. A failed reply keeps the old rows and still
        // counts as handled.
        if (event.value == 0)
            RebuildFromRanking(event.data != 0);
        if (handled)
            *handled = true;
        return;
    case RTContext::kEventBack:
        GoBack(backButton_);
        if (handled)
            *handled = true;
        return;
    default:
        break;
    }
    ViewPageframeUI::OnEvent(event, handled);
}
