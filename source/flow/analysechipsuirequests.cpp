// AnalyseChipsUI's data: the request chain on countdowns and the service's
// completions, and what the page builds from the replies (the broker
// items, the day bars and the date window with the chosen broker's days).
#include "source/flow/analysechipsui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/flow/analysechipsuidraw.h"
#include "source/flow/flowdatekey.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/stringids.h"
#include "source/market/formattext.h"
#include "source/market/gamecenterbroker.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace analysechips;

// Runs the countdowns. Candles, corporate data, indicator data and the broker tables form a chain:
// a step whose data is held arms the next one itself, otherwise it sends a request and the
// completion in OnEvent carries on. The top-15 and broker daily countdowns run beside the chain.
void AnalyseChipsUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!IsLoaded())
        return;
    GameCenter* center = GameCenter::Get();
    const std::string symbol = GetSymbol();
    // A step armed with dt fires further down in this same Update, as dt - dt is 0, so with the
    // data held the chain runs through in one call. A dt of 0 would leave the next step unarmed,
    // hence kStepDelay.
    const float chain = dt > 0 ? dt : kStepDelay;
    // Zero or less means not armed. An armed countdown returns true once, on the update that
    // brings it to zero, and is then idle again: 0.05 with a dt of 0.02 goes to 0.03, then 0.01,
    // then fires. While time is left it is reported to LoopWake.
    auto fires = [dt](float& countdown) {
        if (countdown <= 0)
            return false;
        countdown -= dt;
        if (countdown > 0.0f)
            LoopWake::DueInSeconds(countdown);
        if (countdown > 0)
            return false;
        countdown = 0;
        return true;
    };
    // The countdown is tested first, so it is used up even when there is no center or symbol. The
    // broker daily test further down puts visibility first instead, so its countdown stands still
    // while the table is hidden.
    if (fires(top15Countdown_) && center && !symbol.empty()) {
        GameCenter::BuySellTop15Request request;
        request.symbol = symbol;
        request.days = days_;
        request.showBusy = true;
        center->RequestBuySellTop15(request);
    }
    if (fires(candleCountdown_)) {
        // More than kHeldDailyRows day candles count as held and are used at once; otherwise they
        // are requested and kMsgCandles does the same two steps. Without a center or symbol the
        // chain still moves on, so the page gets rebuilt and not left waiting.
        if (!center || symbol.empty() || center->CandleList(GameCenter::kCandleDay).Count() > kHeldDailyRows) {
            RebuildBars();
            corporateCountdown_ = chain;
        } else {
            center->RequestCandles(symbol, kRequestCount, true, false);
        }
    }
    if (fires(corporateCountdown_)) {
        if (!center || symbol.empty() || center->HoldsCorporateOf(symbol))
            indicatorCountdown_ = chain;
        else
            center->RequestCorporateData(symbol, kRequestCount, true);
    }
    // The end of the chain: the tables are built here, or after kMsgIndicatorData when the
    // indicator list is still empty.
    if (fires(indicatorCountdown_)) {
        if (!center || symbol.empty() || center->IndicatorList().Count() > 0)
            BuildBrokerTables();
        else
            center->RequestIndicatorData(symbol, kRequestCount, true);
    }
    // The chosen broker's rows are asked for only once they can be seen.
    if (detail_.days && detail_.days->Visible && fires(brokerDailyCountdown_) && center && !symbol.empty() &&
        detail_.broker)
        center->RequestBrokerDaily(chosenBroker_, symbol, true);
    // SnapCursor leaves the bar here. Resetting it to -1 keeps the texts from being refreshed on
    // each update while the cursor rests.
    if (pendingBar_ >= 0) {
        RefreshDayTexts();
        pendingBar_ = -1;
    }
}

// An unauthorized reply asks for a new token in place of showing an error; the kMsgToken event
// then starts the requests again.
void AnalyseChipsUI::HandleCompletion(int code)
{
    if (code == ResultCode::kUnauthorized) {
        if (GameCenter* center = GameCenter::Get())
            center->RequestToken(true);
        return;
    }
    ShowErrorCode(code);
}

void AnalyseChipsUI::OnEvent(const UIEvent& event, bool* handled)
{
    // Events that arrive before loading or while the page is hidden are ignored and not marked as
    // handled.
    if (!IsLoaded() || !IsVisible() || !handled)
        return;
    // A value of 0 is success. The event is marked as handled either way, so a failed reply is not
    // passed on to CustomUI as well.
    auto completion = [&](auto onSuccess) {
        if (event.value == 0)
            onSuccess();
        else
            HandleCompletion(event.value);
        *handled = true;
    };
    switch (event.id) {
    case kEventStockSelected:
        // Clearing comes before Restart, so the old stock's bars are gone before the new requests
        // begin. Neither this case nor the daily reset marks the event as handled, so CustomUI
        // gets it too.
        ClearForNewStock();
        Restart();
        break;
    case kEventDailyReset:
        Restart();
        break;
    case GameCenter::kMsgCandles:
        completion([this] {
            RebuildBars();
            corporateCountdown_ = kStepDelay;
        });
        return;
    case GameCenter::kMsgCorporateData:
        completion([this] { indicatorCountdown_ = kStepDelay; });
        return;
    case GameCenter::kMsgIndicatorData:
        completion([this] { BuildBrokerTables(); });
        return;
    case GameCenter::kMsgBuySellTop15:
        completion([this] {
            // The same days again, on purpose: the new rows can move the newest figures date and
            // with it the window, and the candle countdown armed by SetDays leads on to
            // BuildBrokerTables.
            SetDays(days_);
            brokerDailyCountdown_ = kStepDelay;
        });
        return;
    case kMsgBrokerList:
        // A successful broker list needs no work here; the case takes the event and shows its
        // errors.
        completion([] {});
        return;
    case GameCenter::kMsgBrokerDaily:
        completion([this] { TakeBrokerDaily(); });
        return;
    case GameCenter::kMsgToken:
        if (event.value == 0) {
            periodIndex_ = 0;
            top15Countdown_ = kStepDelay;
            // The chain is stopped, not lost: the top-15 reply calls SetDays, which arms the
            // candle countdown again. Steps still pending from before the token would otherwise
            // run ahead of that reply.
            candleCountdown_ = corporateCountdown_ = indicatorCountdown_ = 0;
        }
        break;
    default:
        break;
    }
    if (!*handled)
        CustomUI::OnEvent(event, handled);
}

// The previous stock's days are not the new one's: the charts and the day
// read-outs go now, not when (or if) the new candles arrive.
void AnalyseChipsUI::ClearForNewStock()
{
    shownSymbol_ = GetSymbol();
    // bars_ and brokerDays_ are parallel, one entry per day, so they are emptied together.
    bars_.clear();
    brokerDays_.clear();
    for (HTMLViewer* viewer : {detail_.price, detail_.state}) {
        if (!viewer)
            continue;
        viewer->Document.Clear();
        viewer->LoadDocument(false, 0);
    }
}

// The items are owned by the vector through unique pointers, so references to them end here.
void AnalyseChipsUI::ClearBranchItems() { branchItems_.clear(); }

// The steps depend on their order: TakeTop15Rows fills the items and totals, ComputeShares divides
// by them, and FillBrokerTables turns the results into cells. It starts from an empty list because
// TakeTop15Rows appends the buyers and places the sellers by index.
void AnalyseChipsUI::BuildBrokerTables()
{
    ClearBranchItems();
    if (summary_.update)
        summary_.update->Caption.clear();
    GameCenter* center = GameCenter::Get();
    // Days that match no pair give a negative index; both lists then stay empty and the tables are
    // cleared below.
    const int pair = GameCenter::BuySellTop15Data::PairOf(days_);
    std::vector<GameCenter::BrokerTradeRow> buys, sells;
    if (center && pair >= 0) {
        GameCenter::BuySellTop15Data data = center->GetBuySellTop15();
        buys.swap(data.buys[pair]);
        sells.swap(data.sells[pair]);
    }
    // Only when both sides are empty; a single empty side is still shown. The early return also
    // guarantees ComputeShares at least one item, whose front it reads without a test.
    if (buys.empty() && sells.empty()) {
        // A period without rows shows no rows, not the previous period's.
        for (ListBox* l : {tables_.top15Buy, tables_.top15Sell, tables_.pkBuy, tables_.pkSell})
            if (l)
                l->SetItems({});
        buyTotal_ = sellTotal_ = 0;
        return;
    }
    BuildSummary(days_);
    TakeTop15Rows(buys, sells);
    ComputeShares();
    if (branches_.scrollBar) {
        const int row = (branches_.line ? branches_.line->Height : 0) + (branches_.name ? branches_.name->Height : 0);
        const int panel = branches_.panel ? branches_.panel->Height : 0;
        // The height of the list that does not fit the panel. 15 items of 40 pixels in a panel of
        // 400 give 600 - 400 = 200; a list that fits gives 0, never a negative range.
        branches_.scrollBar->Max = std::max(0, static_cast<int>(branchItems_.size()) * row - panel);
        branches_.scrollBar->PageSize = panel;
    }
    FillBrokerTables();
    // The first buyer is chosen only when no broker is, so a broker the user picked survives a
    // rebuild of the tables.
    if (detail_.broker && chosenBroker_.empty() && !buys.empty()) {
        ChooseBroker(buys.front().broker_id);
        brokerDailyCountdown_ = kStepDelay;
    }
}

namespace {

// Turns one reply row into the half of an item. Spaces inside the name are dropped, and the
// volumes and the net are brought to thousands, with the rest cut off: a volume of 1,999 counts as
// 1.
void FillHalf(AnalyseChipsUI::BranchHalf& half, const GameCenter::BrokerTradeRow& row, bool buySide)
{
    half.name.clear();
    for (char ch : row.broker_name)
        if (ch != ' ')
            half.name.push_back(ch);
    half.brokerId = row.broker_id;
    half.sold = static_cast<int>(row.sell_volume / 1000);
    half.sellAverage = row.sell_avg_price;
    half.bought = static_cast<int>(row.buy_volume / 1000);
    half.buyAverage = row.buy_avg_price;
    half.net = row.total / 1000;
    // The one field that depends on the side: the table shows buyers at their buying average and
    // sellers at their selling average.
    half.tableAverage = buySide ? row.buy_avg_price : row.sell_avg_price;
}

}  // namespace

// The i-th buyer and the i-th seller as one item each, and the sides' totals.
void AnalyseChipsUI::TakeTop15Rows(const std::vector<GameCenter::BrokerTradeRow>& buys,
                                   const std::vector<GameCenter::BrokerTradeRow>& sells)
{
    // Summed in 64 bits, as the total of many nets can pass the range of an int.
    int64_t buySum = 0, sellSum = 0;
    for (const GameCenter::BrokerTradeRow& row : buys) {
        auto item = std::make_unique<BranchItem>();
        FillHalf(item->buy, row, true);
        buySum += item->buy.net;
        branchItems_.push_back(std::move(item));
    }
    for (size_t j = 0; j < sells.size(); ++j) {
        // Buyers and sellers share an item by rank, not by broker. With 3 buyers and 5 sellers,
        // items 3 and 4 are added here and keep an unfilled buy half.
        if (j >= branchItems_.size())
            branchItems_.push_back(std::make_unique<BranchItem>());
        FillHalf(branchItems_[j]->sell, sells[j], false);
        sellSum += branchItems_[j]->sell.net;
    }
    // The sign is dropped and the sum capped at INT32_MAX, so the cast to int always fits.
    buyTotal_ = static_cast<int>(std::min<int64_t>(std::llabs(buySum), INT32_MAX));
    sellTotal_ = static_cast<int>(std::min<int64_t>(std::llabs(sellSum), INT32_MAX));
}

// Each broker's net against the side's first and the side's total, and the
// part of its trading that was buying.
void AnalyseChipsUI::ComputeShares()
{
    // Needs a non-empty list. The first item is the yardstick for ratio, so where its net is not 0
    // its own ratio is 1.
    const float firstBuy = static_cast<float>(branchItems_.front()->buy.net);
    const float firstSell = static_cast<float>(branchItems_.front()->sell.net);
    // Both volumes become floats before they are added, so the sum cannot overflow an int. A half
    // with no trading gives 0 / 0, which is not finite and which the drawing helpers treat as no
    // bar.
    auto fraction = [](const BranchHalf& h) {
        return Divide(static_cast<float>(h.bought), static_cast<float>(h.bought) + static_cast<float>(h.sold));
    };
    // Buyer nets of 400 and 100 with a total of 500 give ratios of 1 and 0.25 and shares of 0.8
    // and 0.2; 30 bought and 10 sold give a bought fraction of 0.75. The totals carry no sign, so
    // a negative net gives a negative share, while its ratio to a negative first net is positive.
    for (auto& item : branchItems_) {
        item->buy.ratio = Divide(static_cast<float>(item->buy.net), firstBuy);
        item->sell.ratio = Divide(static_cast<float>(item->sell.net), firstSell);
        item->buy.share = Divide(static_cast<float>(item->buy.net), static_cast<float>(buyTotal_));
        item->sell.share = Divide(static_cast<float>(item->sell.net), static_cast<float>(sellTotal_));
        item->buy.boughtFraction = fraction(item->buy);
        item->sell.boughtFraction = fraction(item->sell);
    }
}

// The top-15 tables' cells (name, net, ratio, average) and the share tables'
// (share, share for the bar, name).
void AnalyseChipsUI::FillBrokerTables()
{
    // Flat cell lists, four cells a row for the top-15 tables and three for the share tables; the
    // number and order of the pushes below make up the columns.
    std::vector<std::string> buyRows, sellRows, buyShares, sellShares;
    const std::string lots = StringPreset::GetString(StringId::kVolumeUnit);
    // Each item writes a row on both sides, even when one half was never filled. That keeps a
    // table's row number equal to the item's index, which OnTableMouseDown relies on.
    for (const auto& item : branchItems_) {
        for (int side = 0; side < 2; ++side) {
            const BranchHalf& h = side == 0 ? item->buy : item->sell;
            std::vector<std::string>& table = side == 0 ? buyRows : sellRows;
            table.push_back(h.name);
            table.push_back(StringPreset::GetString(StringId::kFormatNumber, h.net) + lots);
            table.push_back(RatioText(h.ratio));
            table.push_back(StringPreset::GetString(StringId::kFormatTwoDecimals, h.tableAverage));
            std::vector<std::string>& shares = side == 0 ? buyShares : sellShares;
            // A share that is not finite stays so after the multiplication and becomes "-".
            const std::string percent = RatioText(h.share * 100.0f);
            shares.push_back(percent);
            shares.push_back(percent);
            shares.push_back(h.name);
        }
    }
    if (tables_.top15Buy)
        tables_.top15Buy->SetItems(std::move(buyRows));
    if (tables_.top15Sell)
        tables_.top15Sell->SetItems(std::move(sellRows));
    if (tables_.pkBuy)
        tables_.pkBuy->SetItems(std::move(buyShares));
    if (tables_.pkSell)
        tables_.pkSell->SetItems(std::move(sellShares));
}

// Makes the bars anew from the day candles, then everything laid out along them: broker days,
// averages, date window, bar width and scroll position. Without a center the lists end up empty.
void AnalyseChipsUI::RebuildBars()
{
    bars_.clear();
    GameCenter* center = GameCenter::Get();
    if (center) {
        GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
        const int n = list.Count();
        bars_.reserve(static_cast<size_t>(std::min(n, kMaxBars)));
        FlowDateKey previous;
        // Keeps the newest kMaxBars candles: if the limit were 300, a list of 420 would start at
        // 120.
        for (int i = n >= kMaxBars ? n - kMaxBars : 0; i < n; ++i) {
            RefPtr<GameCenter::CandleChartData> candle = list.Get(static_cast<uint32_t>(i));
            // A date that cannot be split into year, month and day is no day.
            FlowDateKey date;
            // Skipped candles make bars_ shorter than the candle list, so an index into one is not
            // an index into the other; days are matched by kDateKey.
            if (!candle || !date.Split(candle->key))
                continue;
            const std::string& key = candle->key;
            const int year = date.Year(), month = date.Month(), day = date.Day();
            KLineBar bar;
            bar.texts[kAxisLabel] = date.AxisText(previous, false);
            // Moves on only for bars that are kept, so each axis label is worked out against the
            // bar really to its left.
            previous = date;
            bar.texts[kDateKey] = key;
            bar.texts[kMonthDay] = StringPreset::GetString(StringId::kFormatMonthDay, month, day);
            bar.texts[kFullDate] = StringPreset::GetString(StringId::kFormatDateDots, year, month, day);
            bar.texts[kPickDate] = StringPreset::GetString(StringId::kFormatDate, year, month, day);
            bar.open = candle->open;
            bar.high = candle->high;
            bar.low = candle->low;
            bar.close = candle->close;
            bar.volume = candle->volume;
            bar.mark = startDate_ <= key && key <= endDate_;
            bars_.push_back(std::move(bar));
        }
    }
    // One entry per bar, so both lists can be read with the same index; MatchBrokerRows fills in
    // the days it has.
    brokerDays_.assign(bars_.size(), BrokerDay{});
    // A second pass, because MovingAverage takes its closes and the count from the finished bars_.
    for (int j = 0; j < static_cast<int>(bars_.size()); ++j) {
        const int spans[4] = {5, 10, 20, 60};
        for (int k = 0; k < 4; ++k)
            bars_[static_cast<size_t>(j)].ma[k] = MovingAverage(j, spans[k]);
    }
    ApplyDateWindow();
    // Fewer bars than the visible count would leave part of the chart's width unused, so the count
    // is lowered before the bar width is derived from it.
    visibleCount_ = std::min(visibleCount_, static_cast<int>(bars_.size()));
    const float width = charts_.rightPrice ? static_cast<float>(charts_.rightPrice->Width) : 0.0f;
    // No visible bars give a width of 0 and avoid the division by zero.
    barWidth_ = visibleCount_ > 0 ? width / static_cast<float>(visibleCount_) : 0.0f;
    // Puts the right edge of the newest bar at the right edge of the chart. With a width of 600,
    // 60 visible bars and 240 in all, a bar is 10 wide and the scroll is 600 - 2400 = -1800.
    scrollX_ = width - barWidth_ * static_cast<float>(bars_.size());
    // ApplyDateWindow already ran this, but before the visible count, bar width and scroll had
    // their new values.
    ComputeScale();
}

float AnalyseChipsUI::MovingAverage(int j, int n) const
{
    return TrailingMean(static_cast<int>(bars_.size()), j, n,
                        [this](int i) { return bars_[static_cast<size_t>(i)].close; });
}

// Both ends belong to the window. The keys are compared as text, so bars and window dates have to
// use the same date form. Must be run after each change of startDate_ or endDate_.
void AnalyseChipsUI::MarkWindow()
{
    for (KLineBar& bar : bars_)
        bar.mark = startDate_ <= bar.texts[kDateKey] && bar.texts[kDateKey] <= endDate_;
}

bool AnalyseChipsUI::TakeBrokerDaily()
{
    GameCenter* center = GameCenter::Get();
    if (!center || !detail_.broker)
        return false;
    GameCenter::BuySellTop15Data data = center->GetBuySellTop15();
    const std::string& broker = chosenBroker_;
    // A reply counts only for the broker and stock chosen now. One that comes after the user moved
    // on is dropped, and the rows held before stay.
    if (broker.empty() || data.dailyBrokerId != broker || data.dailySymbol != GetSymbol())
        return false;
    brokerRows_.swap(data.daily);
    // The rows are stored with their broker and stock; MatchBrokerRows checks both and
    // NewestFiguresDate the stock before using them.
    brokerRowsId_ = broker;
    brokerRowsSymbol_ = data.dailySymbol;
    ApplyDateWindow();
    return true;
}

// Brings what depends on the window up to date, in order: the dates, the marks made from them, the
// broker's days, the scale and last the texts. Without day candles it stops at once and the former
// state stays.
void AnalyseChipsUI::ApplyDateWindow()
{
    if (!ShowWindowDates())
        return;
    MarkWindow();
    MatchBrokerRows();
    ComputeScale();
    RefreshDayTexts();
}

// The newest day the broker figures are of: the latest date of the
// period's top-15 rows, else of the chosen broker's daily rows; empty when
// neither carries one. A day's branch figures come out after its close, so
// while the market trades the newest candle is a day without them.
std::string AnalyseChipsUI::NewestFiguresDate() const
{
    std::string newest;
    auto take = [&newest](const std::vector<GameCenter::BrokerTradeRow>& rows) {
        // Dates are compared as text, so one that cannot be split is left out; it might otherwise
        // sort after the real ones and become the newest.
        for (const GameCenter::BrokerTradeRow& row : rows)
            if (FlowDateKey().Split(row.date) && row.date > newest)
                newest = row.date;
    };
    const int pair = GameCenter::BuySellTop15Data::PairOf(days_);
    if (GameCenter* center = GameCenter::Get(); center && pair >= 0) {
        const GameCenter::BuySellTop15Data data = center->GetBuySellTop15();
        take(data.buys[pair]);
        take(data.sells[pair]);
    }
    // The daily rows are only the fallback, and only when they are of the current stock, since
    // they may still be those of the previous one.
    if (newest.empty() && brokerRowsSymbol_ == GetSymbol())
        take(brokerRows_);
    return newest;
}

// The window's first and last date from the day candles, shown from month to
// day: the last is the newest candle the broker figures reach, the first
// the period's days before it. False, changing nothing, without candles.
bool AnalyseChipsUI::ShowWindowDates()
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return false;
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
    const int n = candles.Count();
    if (n == 0)
        return false;
    const std::string figures = NewestFiguresDate();
    int end = n - 1;
    RefPtr<GameCenter::CandleChartData> last = candles.Get(static_cast<uint32_t>(end));
    if (!last)
        return false;
    // Days newer than the figures have none to show; when no candle is as
    // old as the figures the newest stays the window's end.
    for (int i = end; !figures.empty() && i >= 0; --i) {
        RefPtr<GameCenter::CandleChartData> candle = candles.Get(static_cast<uint32_t>(i));
        if (candle && candle->key <= figures) {
            end = i;
            last = candle;
            break;
        }
    }
    endDate_ = last->key;
    // The window is a single day unless the first day is found below, which also covers a history
    // shorter than the period.
    startDate_ = endDate_;
    // The window counts its last day. With 100 candles, figures reaching index 98 and a period of
    // 5 days, the first is 98 + 1 - 5 = 94, so 94 to 98 are five candles.
    if (days_ > 0 && end + 1 - days_ >= 0)
        if (RefPtr<GameCenter::CandleChartData> first = candles.Get(static_cast<uint32_t>(end + 1 - days_)))
            startDate_ = first->key;
    if (detail_.fromToLabel) {
        // Drops the first four characters of the key, its year; a key of four characters or fewer
        // gives an empty text.
        auto tail = [](const std::string& s) { return s.size() > 4 ? s.substr(4) : std::string(); };
        detail_.fromToLabel->Caption = tail(startDate_) + " - " + tail(endDate_);
    }
    return true;
}

// The chosen broker's rows beside the bars of their days and as the daily
// table's cells.
void AnalyseChipsUI::MatchBrokerRows()
{
    if (detail_.days)
        detail_.days->SetItems({});
    // Reset first, so days without a row, or the whole list when the rows are not the chosen
    // broker's, show empty figures and not the former broker's.
    brokerDays_.assign(bars_.size(), BrokerDay{});
    // Rows taken for another broker or stock are not the chosen broker's days.
    const std::string broker = detail_.broker ? chosenBroker_ : std::string();
    const bool ours = !broker.empty() && brokerRowsId_ == broker && brokerRowsSymbol_ == GetSymbol();
    std::vector<std::string> cells;
    if (ours) {
        for (const GameCenter::BrokerTradeRow& row : brokerRows_) {
            for (size_t i = 0; i < bars_.size(); ++i) {
                // Rows find their bar by date because the two lists need not cover the same days.
                // A row without a bar still gets its line in the table.
                if (bars_[i].texts[kDateKey] != row.date)
                    continue;
                // Capped at INT32_MAX before the cast to int. These are full volumes, while the
                // cells below show thousands.
                brokerDays_[i] = BrokerDay{row.total, static_cast<int>(std::min<uint32_t>(row.buy_volume, INT32_MAX)),
                                           static_cast<int>(std::min<uint32_t>(row.sell_volume, INT32_MAX))};
            }
            // A date that cannot be split is not listed.
            FlowDateKey date;
            if (!date.Split(row.date))
                continue;
            cells.push_back(StringPreset::GetString(StringId::kFormatDate, date.Year(), date.Month(), date.Day()));
            // Four cells a row: date, bought, sold and net. A volume of 12,345 at an average of
            // 50.5 reads "12(50.50)".
            cells.push_back(FormatText("%d(%.2f)", static_cast<int>(row.buy_volume / 1000), row.buy_avg_price));
            cells.push_back(FormatText("%d(%.2f)", static_cast<int>(row.sell_volume / 1000), row.sell_avg_price));
            cells.push_back(StringPreset::GetString(StringId::kFormatNumber, row.total / 1000));
        }
    }
    // Also run when the rows are not the chosen broker's; cells is then empty and the table stays
    // empty.
    if (detail_.days)
        detail_.days->SetItems(std::move(cells));
}
