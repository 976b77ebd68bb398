/*
 * Draws a stock's daily candles with a 20-day average, and below them the day volumes and one
 * broker branch's net buying. Countdowns in Update drive the loading: candles first, then a branch
 * if the host names none, then that branch's daily rows. Replies arrive in OnEvent, and BuildRows
 * joins candles and branch figures into rows_. Redraw turns the rows in view into scales, from
 * which the paint methods work. GameCenter holds the branch rows for the chips page too, so
 * TakeBranchRows checks stock and branch before they are used.
 */
#include "source/flow/analysebrokerui.h"

#include "Vexo/base/color.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/flow/flowcursor.h"
#include "source/flow/flowdatekey.h"
#include "source/flow/flowlivetrade.h"
#include "source/flow/flowstamps.h"
#include "source/frame/appevents.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/flowcaption.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/brokerpageframeui.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/brokerpreset.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterbroker.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int kMa20 = 2;  // KLineBar::ma index of the 20-day average

std::string IntText(long long v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld", v);
    return text;
}

}  // namespace

// The two caption documents are made here and released in OnUnload, which leaves null pointers
// behind; Restart and GetCaptionHeight therefore test each one before use.
AnalyseBrokerUI::AnalyseBrokerUI(ViewPageframeUI* host) : ScalableViewUI("AnalyseBrokerUI"), host_(host)
{
    for (auto& document : captionDocuments_)
        document = std::make_unique<HTMLDocument>();
}

AnalyseBrokerUI::~AnalyseBrokerUI() = default;

std::unique_ptr<UI> AnalyseBrokerUI::CreateInstance() const { return std::make_unique<AnalyseBrokerUI>(host_); }

const std::vector<std::string>& AnalyseBrokerUI::BoundNames()
{
    static const std::vector<std::string> names = {
        "BgPanel",   "ChartPanel", "VolumePanel", "SeperatePanel", "NumLabel",    "DateLabel",
        "MarkLabel", "XPanel",     "YPanel",      "XLabel",        "YLabel",      "NoDataLabel",
        "FilterPanel", "SubDescriptionViewer0", "SubDescriptionViewer1"};
    return names;
}

std::string AnalyseBrokerUI::GetSymbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

// A broker page as host names the branch itself. Otherwise the page follows buyer_, which is empty
// from Restart until PickBuyer succeeds, and an empty code makes TakeBranchRows refuse.
std::string AnalyseBrokerUI::GetBranchCode() const
{
    if (const auto* broker = dynamic_cast<const BrokerPageframeUI*>(host_))
        return broker->GetBrokerCode();
    return buyer_;
}

std::string AnalyseBrokerUI::GetBranchName() const
{
    const auto* broker = dynamic_cast<const BrokerPageframeUI*>(host_);
    if (!broker)
        return buyerName_;
    const std::string caption = broker->GetBrokerCode();
    // Skips the first word and the blanks after it: "1234 Some Branch" gives "Some Branch".
    // Without a blank, find returns npos, which min turns into the length; the search then finds
    // nothing and the whole caption is returned.
    const size_t name = caption.find_first_not_of(' ', std::min(caption.find(' '), caption.size()));
    return name == std::string::npos ? caption : caption.substr(name);
}

namespace {

// The name the held lists give a broker id, blanks left out as the chips
// page lists it; else the branch table's name of that code; the id itself
// only when neither knows it.
std::string NameOfBroker(const GameCenter::BuySellTop15Data& data, const std::string& id)
{
    // A row with the right id but no name does not count as a match, so a later list can still
    // supply the name.
    auto named = [&id](const GameCenter::BrokerTradeRow& row) {
        return row.broker_id == id && !row.broker_name.empty();
    };
    // The search goes through each pair's buys and then its sells, and stops at the first named
    // row. The pointer leads into the caller's data, so the text is copied before returning.
    const GameCenter::BrokerTradeRow* found = nullptr;
    for (int pair = 0; pair < GameCenter::BuySellTop15Data::kPairs && !found; ++pair)
        for (const auto* rows : {&data.buys[pair], &data.sells[pair]})
            if (!found)
                if (auto it = std::find_if(rows->begin(), rows->end(), named); it != rows->end())
                    found = &*it;
    if (!found)
        if (auto it = std::find_if(data.daily.begin(), data.daily.end(), named); it != data.daily.end())
            found = &*it;
    const std::string* text = found ? &found->broker_name : nullptr;
    const BrokerPreset* branch = text || id.empty() ? nullptr : BrokerPreset::Find(id);
    if (branch && !branch->Name.empty())
        text = &branch->Name;
    if (!text)
        return id;
    std::string name;
    for (char ch : *text)
        if (ch != ' ')
            name.push_back(ch);
    return name;
}

}  // namespace

// Also true without a host, since the cast of a null pointer is null. The branch then has to be
// picked from the buyers' list.
bool AnalyseBrokerUI::FollowsBuyer() const { return !dynamic_cast<const BrokerPageframeUI*>(host_); }

// Looks only at what GameCenter already holds; asking for the list is StepBroker's task. Code and
// name are set together on success, and on false both keep their former values.
bool AnalyseBrokerUI::PickBuyer()
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return false;
    const GameCenter::BuySellTop15Data data = center->GetBuySellTop15();
    // The broker the chips page fetched rows of for this stock is the one
    // the user looked at last; before that, the latest day's biggest buyer.
    if (data.dailySymbol == GetSymbol() && !data.dailyBrokerId.empty()) {
        buyer_ = data.dailyBrokerId;
        buyerName_ = NameOfBroker(data, buyer_);
        return true;
    }
    // A negative index means there are no lists for that period. The front row is taken as the
    // biggest buyer, so this relies on the order in which the list is held.
    const int pair = GameCenter::BuySellTop15Data::PairOf(kBuyerDays);
    if (pair < 0 || data.buys[pair].empty() || data.buys[pair].front().broker_id.empty())
        return false;
    buyer_ = data.buys[pair].front().broker_id;
    buyerName_ = NameOfBroker(data, buyer_);
    return true;
}

bool AnalyseBrokerUI::IsPlain() const { return host_ && host_->IsSelectedPlainStock(); }

void AnalyseBrokerUI::OnCreate(CreateContext* context)
{
    ScalableViewUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    chartPanel_ = Bind("ChartPanel");
    volumePanel_ = Bind("VolumePanel");
    // Both panels feed the same cursor, so it can be moved from either of them; only the painting
    // differs.
    for (Control* panel : {chartPanel_, volumePanel_}) {
        if (!panel)
            continue;
        panel->handlers.onDoubleClick = ControlHandlers::Bind(this, &AnalyseBrokerUI::OnPanelDoubleClick);
        panel->handlers.onMouseMove = ControlHandlers::Bind(this, &AnalyseBrokerUI::OnPanelMouseMove);
    }
    if (chartPanel_)
        chartPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseBrokerUI::PaintChartPanel);
    if (volumePanel_)
        volumePanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseBrokerUI::PaintVolumePanel);
    seperatePanel_ = Bind("SeperatePanel");
    // Stamps the charts place and paint by hand.
    using Self = AnalyseBrokerUI;
    // Pairs each layout name with the member it fills, so another hand-painted label needs just
    // one more entry here.
    const std::pair<const char*, Label* Self::*> stampLabels[] = {
        {"NumLabel", &Self::numLabel_}, {"DateLabel", &Self::dateLabel_}, {"MarkLabel", &Self::markLabel_},
        {"XLabel", &Self::xLabel_},     {"YLabel", &Self::yLabel_},       {"NoDataLabel", &Self::noDataLabel_},
    };
    for (const auto& [name, label] : stampLabels)
        this->*label = HiddenWidget<Label>(name);
    xPanel_ = HiddenWidget("XPanel");
    yPanel_ = HiddenWidget("YPanel");
    filterPanel_ = Bind("FilterPanel");
    readout_ = Bind<HTMLViewer>("SubDescriptionViewer0");
    captionViewer_ = HiddenWidget<HTMLViewer>("SubDescriptionViewer1");
    if (YRObject* anchor = GetProject().FindObject("BgPanel")) {
        if (context)
            context->Anchor = anchor;
        if (bgPanel_)
            SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    }
}

void AnalyseBrokerUI::OnUnload()
{
    ClearRows();
    for (auto& document : captionDocuments_) {
        if (document)
            document->ClearLines();
        document.reset();
    }
    ScalableViewUI::OnUnload();
}

void AnalyseBrokerUI::OnSize(int width, int height)
{
    ScalableViewUI::OnSize(width, height);
    if (bgPanel_ && filterPanel_ && chartPanel_ && volumePanel_ && seperatePanel_) {
        filterPanel_->Top = bgPanel_->Top + bgPanel_->Height - filterPanel_->Height;
        const int barHeight = zoomBar_ ? zoomBar_->Height : 0;
        const int y = filterPanel_->Top + (filterPanel_->Height - barHeight) / 2;
        for (Control* c : {static_cast<Control*>(zoomLabel_), static_cast<Control*>(moveBar_),
                           static_cast<Control*>(zoomBar_)})
            if (c)
                c->Top = y;
        const int strip = dateLabel_ ? dateLabel_->Height : 0;
        // What lies above the filter strip is shared equally by both panels, less the separator
        // and one date strip under the chart. With the chart's top at 0, the filter's at 620, a
        // separator of 10 and a strip of 20, h is 295; the separator lands at 315 and the volume
        // panel runs from 325 to 620. A window too low gives 0 rather than a negative height.
        const int h = std::max(0, (filterPanel_->Top - seperatePanel_->Height - chartPanel_->Top - strip) / 2);
        chartPanel_->Height = volumePanel_->Height = h;
        seperatePanel_->Top = chartPanel_->Top + h + strip;
        volumePanel_->Top = seperatePanel_->Top + seperatePanel_->Height;
    }
    // The axis labels' positions are worked out from the chart's height, so they have to follow
    // the new layout.
    Redraw();
}

int AnalyseBrokerUI::GetViewportWidth() { return chartPanel_ ? chartPanel_->Width : 0; }

// ---- showing, requests and events ----

void AnalyseBrokerUI::Restart()
{
    // Drops everything that belongs to the former stock before loading begins again, so that no
    // old row, cursor or caption shows up beside the new one.
    ClearRows();
    cursor_.SetShown(false);
    pendingCaptionRow_ = -1;
    // Only the candle countdown is started. The broker step waits for the candles and is started
    // by Update or by the candle reply.
    candleCountdown_ = kStepDelay;
    brokerCountdown_ = 0;
    for (HTMLViewer* viewer : {readout_, captionViewer_}) {
        if (!viewer)
            continue;
        viewer->Document.Clear();
        viewer->LoadDocument(false, 0);
    }
    for (auto& document : captionDocuments_)
        if (document)
            document->ClearLines();
    captionTexts_[0].clear();
    captionTexts_[1].clear();
    // With the buyer forgotten, StepBroker picks one anew for the current stock. The waiting flag
    // has to go as well, or StepBroker would keep waiting for the former request instead of
    // sending its own.
    buyer_.clear();
    buyerName_.clear();
    awaitingBuyers_ = false;
    if (noDataLabel_)
        noDataLabel_->Caption =
            StringPreset::GetString(GetSymbol().empty() ? StringId::kNoStockData : StringId::kNoData);
    SetVisibleCount(visibleCount_, true);
}

void AnalyseBrokerUI::OnVisibleChanged(bool visible)
{
    ScalableViewUI::OnVisibleChanged(visible);
    // Each showing loads afresh. Hiding leaves the rows in place; they are dropped at the next
    // showing.
    if (visible && IsLoaded())
        Restart();
}

bool AnalyseBrokerUI::TakeBranchRows(std::vector<GameCenter::BrokerTradeRow>& out) const
{
    GameCenter* center = GameCenter::Get();
    const std::string branch = GetBranchCode();
    if (!center || branch.empty())
        return false;
    GameCenter::BuySellTop15Data data = center->GetBuySellTop15();
    // The list is shared with the chips page: rows of another stock or
    // branch are not this page's.
    if (data.daily.empty() || data.dailySymbol != GetSymbol() || data.dailyBrokerId != branch)
        return false;
    // The swap empties the local data object, not the list GameCenter holds, so the same rows can
    // be taken again. On false, out is left as it was.
    out.swap(data.daily);
    return true;
}

void AnalyseBrokerUI::StepBroker()
{
    // The first of three stages: settle the branch, build from rows already held, or else ask for
    // them. When the buyers' reply calls this again buyer_ is set, so the call goes straight on to
    // the rows.
    if (FollowsBuyer() && buyer_.empty() && !PickBuyer()) {
        // The buyers' reply steps on (message 177); one request at a time.
        if (awaitingBuyers_)
            return;
        GameCenter* center = GameCenter::Get();
        GameCenter::BuySellTop15Request request;
        request.symbol = GetSymbol();
        request.days = kBuyerDays;
        request.showBusy = true;
        // Stays false when there is no GameCenter or the request returns false, so that a later
        // step can ask again.
        awaitingBuyers_ = center && center->RequestBuySellTop15(request);
        return;
    }
    std::vector<GameCenter::BrokerTradeRow> held;
    // The rows taken here only answer whether fitting ones are held; BuildRows takes them again
    // for itself.
    if (TakeBranchRows(held)) {
        BuildRows();
        return;
    }
    if (GameCenter* center = GameCenter::Get())
        center->RequestBrokerDaily(GetBranchCode(), GetSymbol(), true);
}

void AnalyseBrokerUI::Update(float dt)
{
    ScalableViewUI::Update(dt);
    if (!IsLoaded())
        return;
    GameCenter* center = GameCenter::Get();
    // Without a chosen stock both countdowns stand still.
    if (center && !GetSymbol().empty()) {
        if (candleCountdown_ > 0) {
            candleCountdown_ -= dt;
            if (candleCountdown_ > 0.0f)
                LoopWake::DueInSeconds(candleCountdown_);
            if (candleCountdown_ <= 0) {
                candleCountdown_ = 0;
                // With enough candles held no request is sent. The broker countdown then gets dt,
                // which the block below subtracts in the same call: 0.016 - 0.016 is 0, so
                // StepBroker runs at once. When dt is 0 that would not start the countdown, hence
                // the usual delay. Otherwise the candle reply starts it.
                if (center->CandleList(GameCenter::kCandleDay).Count() > kHeldCandles)
                    brokerCountdown_ = dt > 0 ? dt : kStepDelay;
                else
                    center->RequestCandles(GetSymbol(), kRequestCount, true, false);
            }
        }
        if (brokerCountdown_ > 0) {
            brokerCountdown_ -= dt;
            if (brokerCountdown_ > 0.0f)
                LoopWake::DueInSeconds(brokerCountdown_);
            if (brokerCountdown_ <= 0) {
                brokerCountdown_ = 0;
                StepBroker();
            }
        }
    }
    // Loading the captions is put off to this point, so several cursor moves between two updates
    // cost one load. The index is tested again because the rows may have changed since it was set.
    // The first row has no predecessor and passes -1.
    if (pendingCaptionRow_ >= 0) {
        const int row = pendingCaptionRow_;
        pendingCaptionRow_ = -1;
        if (row < static_cast<int>(rows_.size()))
            UpdateCaptions(row, cursorIndex_ > 0 && row > 0 ? row - 1 : -1);
    }
}

void AnalyseBrokerUI::EndBusy()
{
    // To the busy indicator this is the end of a reply.
    if (UIManager* manager = GetManager())
        manager->PostMessage(kMsgBusy, 0, 0, nullptr);
}

void AnalyseBrokerUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden page ignores replies and quotes alike, which Restart makes up for at the next
    // showing. The handled pointer is written below, so a call without one ends here.
    if (!IsLoaded() || !IsVisible() || !handled)
        return;
    GameCenter* center = GameCenter::Get();
    switch (event.id) {
    case kEventDailyReset:
        // The rows stay until the rebuild replaces them.
        candleCountdown_ = kStepDelay;
        brokerCountdown_ = 0;
        break;
    case kEventStockSelected:
        Restart();
        break;
    case kEventQuoteRefreshed:
        UpdateLastRow();
        ShowReadout();
        break;
    case GameCenter::kMsgCandles:
        // Candles alone do not fill the chart: they start the broker step, and the rows are built
        // once fitting branch rows are held.
        if (event.value == 0) {
            brokerCountdown_ = kStepDelay;
        } else if (event.value == ResultCode::kUnauthorized) {
            if (center)
                center->RequestToken(true);
        } else {
            EndBusy();
            ShowErrorCode(event.value);
        }
        *handled = true;
        return;
    case GameCenter::kMsgBrokerDaily:
        if (event.value == 0) {
            // Another page's reply (the chips page asks for its broker's
            // rows) is not built from: this page's own reply follows.
            std::vector<GameCenter::BrokerTradeRow> held;
            if (TakeBranchRows(held))
                BuildRows();
        } else if (event.value == ResultCode::kUnauthorized) {
            if (center)
                center->ResetToken();
        } else {
            ShowErrorCode(event.value);
        }
        *handled = true;
        return;
    case GameCenter::kMsgBuySellTop15:
        // Not marked handled: the chips page reads the same reply.
        if (!awaitingBuyers_)
            break;
        if (event.value == 0) {
            // Without a buyer in it the reply was another period's, or
            // nobody bought the stock: the page stays on no data until a
            // reply names one.
            if (PickBuyer()) {
                // PickBuyer has set buyer_ by now, so StepBroker skips its waiting branch and goes
                // on to that broker's rows.
                awaitingBuyers_ = false;
                StepBroker();
            }
            break;
        }
        // A failed request is over too; clearing the flag lets a later step send another.
        awaitingBuyers_ = false;
        if (event.value == ResultCode::kUnauthorized) {
            if (center)
                center->RequestToken(true);
        } else {
            ShowErrorCode(event.value);
        }
        break;
    case GameCenter::kMsgToken:
        if (event.value == 0)
            EndBusy();
        break;
    default:
        break;
    }
    // Cases that end in break also reach the base class. The candle and branch replies have
    // returned above, already marked handled.
    if (!*handled)
        ScalableViewUI::OnEvent(event, handled);
}

// ---- rows ----

void AnalyseBrokerUI::ClearRows() { rows_.clear(); }

// Returns exactly one pair of buy and sell per date key, in the order of the keys, so the result
// can be indexed like the rows. A date without a branch row gets 0 and 0.
std::vector<AnalyseBrokerUI::BranchDay> AnalyseBrokerUI::JoinBranchDays(
    const std::vector<std::string>& dateKeys, const std::vector<GameCenter::BrokerTradeRow>& rows)
{
    // One pass over the branch rows (the first of a date wins), then one
    // look-up per day: 999 days against 999 rows stay well under a frame.
    std::unordered_map<std::string, BranchDay> byDate;
    byDate.reserve(rows.size());
    // The division drops the remainder: 12,999 becomes 12, and anything below 1,000 becomes 0.
    // emplace leaves an existing date untouched, which is what lets the first row win.
    for (const GameCenter::BrokerTradeRow& row : rows)
        byDate.emplace(row.date, BranchDay(static_cast<int32_t>(row.buy_volume / 1000u),
                                           static_cast<int32_t>(row.sell_volume / 1000u)));
    std::vector<BranchDay> out;
    out.reserve(dateKeys.size());
    for (const std::string& key : dateKeys) {
        auto it = byDate.find(key);
        out.push_back(it == byDate.end() ? BranchDay(0, 0) : it->second);
    }
    return out;
}

// Rebuilds all rows from the held candles and branch figures. The callers run it only after
// TakeBranchRows has succeeded, and the branch rows are taken once more here to be joined in.
void AnalyseBrokerUI::BuildRows()
{
    ClearRows();
    GameCenter* center = GameCenter::Get();
    if (center) {
        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
        // The extra place is for the live day that UpdateLastRow may append at the end.
        rows_.reserve(static_cast<size_t>(std::max(0, candles.Count())) + 1);
        FlowDateKey previous;
        for (int i = 0; i < candles.Count(); ++i) {
            RefPtr<GameCenter::CandleChartData> item = candles.Get(static_cast<uint32_t>(i));
            FlowDateKey key;
            // A key too short to split is skipped rather than read past.
            if (!item || !key.Split(item->key))
                continue;
            // A row is added only once its key has been split, so skipped candles leave no gap and
            // a row's index can be lower than its candle's.
            rows_.emplace_back();
            KLineBar& bar = rows_.back().bar;
            // The marker depends on the day before, so previous may be moved on only after this
            // line.
            bar.texts[kAxisMarker] = key.AxisText(previous, false);
            previous = key;
            bar.texts[kDateKey] = item->key;
            bar.texts[kShortDate] = StringPreset::GetString(StringId::kFormatMonthDay, key.Month(), key.Day());
            bar.texts[kFullDate] = bar.texts[kTodayDate] =
                StringPreset::GetString(StringId::kFormatDate, key.Year(), key.Month(), key.Day());
            bar.open = item->open;
            bar.high = item->high;
            bar.low = item->low;
            bar.close = item->close;
            bar.volume = item->volume;
            bar.ma[kMa20] = item->value2;
        }
        std::vector<GameCenter::BrokerTradeRow> branch;
        if (TakeBranchRows(branch) && !rows_.empty()) {
            std::vector<std::string> keys;
            keys.reserve(rows_.size());
            for (const KLineBarRow& row : rows_)
                keys.push_back(row.bar.texts[kDateKey]);
            const std::vector<BranchDay> days = JoinBranchDays(keys, branch);
            std::unordered_set<std::string> dated;
            dated.reserve(branch.size());
            for (const GameCenter::BrokerTradeRow& row : branch)
                dated.insert(row.date);
            // known ends one past the last day the branch has a row for. With five days and branch
            // rows on the second and fourth it is 4: the first and third days count as real zeros,
            // while the fifth is not known yet and its caption shows the placeholder instead of
            // figures.
            size_t known = 0;
            for (size_t i = 0; i < keys.size(); ++i)
                if (dated.count(keys[i]))
                    known = i + 1;
            for (size_t i = 0; i < rows_.size(); ++i) {
                rows_[i].brokerBuy = days[i].first;
                rows_[i].brokerSell = days[i].second;
                rows_[i].brokerKnown = i < known;
            }
        }
    }
    // A shorter rebuild must not leave the cursor or the pending captions
    // past the rows.
    const int count = static_cast<int>(rows_.size());
    cursorIndex_ = FlowCursor::Clamp(cursorIndex_, count);
    if (cursorIndex_ < 0)
        cursor_.SetShown(false);
    pendingCaptionRow_ = FlowCursor::Clamp(pendingCaptionRow_, count);
    // The live day goes in first, so that its high, low and volume count in the scales Redraw
    // works out; the read-out comes last and sees the finished rows.
    UpdateLastRow();
    Redraw();
    ShowReadout();
}

float AnalyseBrokerUI::MovingAverage(int last, int n) const
{
    return TrailingMean(static_cast<int>(rows_.size()), last, n,
                        [this](int i) { return rows_[static_cast<size_t>(i)].bar.close; });
}

void AnalyseBrokerUI::UpdateLastRow()
{
    FlowLiveTrade trade;
    // A live trade only extends an existing history; with no rows there is nothing to extend.
    if (rows_.empty() || !trade.Read(host_))
        return;
    const std::string today = StringPreset::GetString(StringId::kFormatDate, trade.year, trade.month, trade.day);
    const float high = static_cast<float>(trade.high), low = static_cast<float>(trade.low);
    // The date text decides between a new row and an update. If the last row is of the 5th, the
    // first trade of the 6th appends a row and later ones overwrite it. The open is set only on
    // appending, so a row that came from a candle keeps its own.
    if (rows_.back().bar.texts[kTodayDate] != today) {
        rows_.emplace_back();
        KLineBar& bar = rows_.back().bar;
        bar.texts[kDateKey] = StringPreset::GetString(StringId::kFormatDateKey, trade.year, trade.month, trade.day);
        bar.texts[kShortDate] = StringPreset::GetString(StringId::kFormatMonthDay, trade.month, trade.day);
        bar.texts[kFullDate] = bar.texts[kTodayDate] = today;
        bar.open = static_cast<float>(trade.open);
    }
    // Fetched after the possible append, because emplace_back may move the rows and leave older
    // references dangling.
    KLineBar& bar = rows_.back().bar;
    bar.close = static_cast<float>(trade.price);
    bar.high = high;
    bar.low = low;
    bar.volume = trade.volume;
    // Comes after the close is stored, since MovingAverage reads the closes from the rows, this
    // one included.
    bar.ma[kMa20] = MovingAverage(static_cast<int>(rows_.size()) - 1, 20);
}

// ---- cursor and read-outs ----

void AnalyseBrokerUI::OnPanelDoubleClick(Control*, int, int x, int y) { cursor_.DoubleClick(x, y); }

void AnalyseBrokerUI::OnPanelMouseMove(Control*, int x, int y) { cursor_.Move(x, y); }

void AnalyseBrokerUI::HitTestCursor()
{
    const int count = static_cast<int>(rows_.size());
    if (count == 0)
        return;
    // Every row counts, in view or not: the walk stops at the first band
    // the pointer lies in or left of.
    const int hit = FlowCursor::HitTest(static_cast<float>(cursor_.GetPointerX()), count, itemWidth_, scrollOffset_,
                                        std::numeric_limits<float>::max(), 0);
    // A miss leaves the cursor as it was, shown or hidden.
    if (hit < 0)
        return;
    cursorIndex_ = hit;
    UpdateCursorInfo();
    cursor_.SetShown(true);
}

void AnalyseBrokerUI::UpdateCursorInfo()
{
    cursorIndex_ = FlowCursor::Clamp(cursorIndex_, static_cast<int>(rows_.size()));
    if (cursorIndex_ < 0)
        return;
    const KLineBar& r = rows_[static_cast<size_t>(cursorIndex_)].bar;
    // Only queues the captions; Update loads them. The tags' texts and the position below are set
    // at once.
    pendingCaptionRow_ = cursorIndex_;
    if (yLabel_)
        yLabel_->Caption = FormatPriceChange(r.close, r.close, false, false, false, IsPlain());
    if (xLabel_)
        xLabel_->Caption = r.texts[kTodayDate];
    cursorX_ = ClampToInt(static_cast<double>(RowCentre(cursorIndex_)));
    // The height comes from the price scale the last Redraw left, and painting uses this stored
    // value for the horizontal line and the price tag.
    cursorY_ = ClampToInt(static_cast<double>(PriceY(r.close, static_cast<float>(chartPanel_ ? chartPanel_->Height : 0))));
}

void AnalyseBrokerUI::ShowReadout()
{
    // With the cursor up its row is the one described, and the captions follow in the next Update.
    // Otherwise the last row is described at once against the one before it; with a single row
    // that index is -1, which UpdateCaptions takes as no predecessor.
    if (cursor_.IsUp()) {
        UpdateCursorInfo();
        return;
    }
    if (rows_.empty())
        return;
    const int last = static_cast<int>(rows_.size()) - 1;
    UpdateCaptions(last, last - 1);
}

// Caption 0 is the day's volume, any other k the branch's net. The branch name is escaped because
// the result is loaded as HTML, where a character such as "<" would otherwise be read as markup. A
// row out of range gives an empty text.
std::string AnalyseBrokerUI::CaptionText(int k, int row) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return std::string();
    const KLineBarRow& r = rows_[static_cast<size_t>(row)];
    if (k == 0)
        return StringPreset::GetString(StringId::kVolumeLine, r.bar.volume);
    // The net is one branch's: its name comes first.
    std::string branch = CMessageBoxUI::EscapeMarkup(GetBranchName());
    if (!branch.empty())
        branch += " ";
    // A day whose figures are not out shows none ("--"), not a net of 0.
    if (!r.brokerKnown) {
        const std::string none = StringPreset::GetString(StringId::kPlaceholder);
        return branch + StringPreset::GetString(StringId::kNetSuffix) + " " + none +
            StringPreset::GetString(StringId::kVolumeUnit) + " " +
            StringPreset::GetString(StringId::kChipsDayTrades, r.bar.texts[kShortDate], none, none);
    }
    // Widened before subtracting, as the difference of two 32-bit figures need not fit into 32
    // bits.
    const long long n = static_cast<long long>(r.brokerBuy) - r.brokerSell;
    std::string text;
    char font[96];
    if (n > 0) {
        std::snprintf(font, sizeof font, "<font color=\"%s\"> %lld </font>", "#ff3e27", n);
        text = StringPreset::GetString(StringId::kNetBuyWord) + font;
    } else if (n < 0) {
        // The word and the colour carry the direction, so the number is shown without its sign:
        // 120 bought and 150 sold give the net-sell word and 30.
        std::snprintf(font, sizeof font, "<font color=\"%s\"> %lld </font>", "#31a931", -n);
        text = StringPreset::GetString(StringId::kNetSellWord) + font;
    } else {
        // An even day still names what the figure is.
        text = StringPreset::GetString(StringId::kNetSuffix) + " 0";
    }
    text = branch + text + StringPreset::GetString(StringId::kVolumeUnit);
    // The day's own figures follow, apart from the net.
    text +=
        " " + StringPreset::GetString(StringId::kChipsDayTrades, r.bar.texts[kShortDate], r.brokerBuy, r.brokerSell);
    return text;
}

void AnalyseBrokerUI::UpdateCaptions(int row, int previous)
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    const KLineBar& r = rows_[static_cast<size_t>(row)].bar;
    const bool hasPrevious = previous >= 0 && previous < static_cast<int>(rows_.size());
    // Without a predecessor the row is compared with itself: its prices are set against its own
    // close, and the average gets the flat mark.
    const KLineBar& q = hasPrevious ? rows_[static_cast<size_t>(previous)].bar : r;
    const bool plain = IsPlain();
    if (readout_) {
        readout_->Document.Clear();
        readout_->Document.Add("<b>");
        std::string line = StringPreset::GetString(
            StringId::kPricesLine, r.texts[kShortDate], FormatPriceChange(q.close, r.open, false, false, true, plain),
            FormatPriceChange(q.close, r.high, false, false, true, plain),
            FormatPriceChange(q.close, r.low, false, false, true, plain),
            FormatPriceChange(q.close, r.close, true, true, true, plain));
        const float ma = r.ma[kMa20];
        // An average of 0 means there is none for the day, and the entry is left out. The drawing
        // code uses the same test.
        if (ma > 0) {
            const int arrow = ma > q.ma[kMa20]   ? StringId::kRiseArrow
                              : ma < q.ma[kMa20] ? StringId::kFallArrow
                                                 : StringId::kFlatMark;
            // The entry takes the palette string at index 2, and PaintChartPanel draws the average
            // line with palette colour 2; change both together.
            line +=
                StringPreset::GetString(StringId::kAverageEntry, StringPreset::GetString(StringId::kPaletteFirst + 2),
                                        20, static_cast<double>(ma), StringPreset::GetString(arrow));
        }
        readout_->Document.Add(line);
        readout_->Document.Add("</b>");
        readout_->LoadDocument(false, 0);
    }
    // One viewer serves both captions, each with a document of its own, so PaintVolumePanel can
    // paint the two one after the other without loading again.
    for (int k = 0; k < 2; ++k) {
        captionTexts_[k] = CaptionText(k, row);
        FlowCaption::Load(captionViewer_, captionDocuments_[k].get(), {"<b>", captionTexts_[k], "</b>"});
    }
}

// ---- scales and painting ----

float AnalyseBrokerUI::RowCentre(int i) const { return (static_cast<float>(i) + 0.5f) * itemWidth_ + scrollOffset_; }

bool AnalyseBrokerUI::InView(int i, float slack) const
{
    return FlowCursor::IsVisible(i, itemWidth_, scrollOffset_, static_cast<float>(chartPanel_ ? chartPanel_->Width : 0), slack);
}

// Maps a price to a distance from the panel's top, growing downward. With a scale from 90 to 110
// and a height of 200, the price 105 gives (110 - 105) * 200 / 20 = 50.
float AnalyseBrokerUI::PriceY(float v, float height) const
{
    const float range = priceTop_ - priceBottom_;
    // Written as a negation so that a NaN range is caught too. An empty or endless range puts
    // every price in the middle instead of dividing by it.
    if (!(range > 0) || !std::isfinite(range))
        return height / 2;
    return (priceTop_ - v) * height / range;
}

// Paints nothing itself: it works out the price, volume and net scales and the axis labels from
// the rows in view. It has to run again when the rows or the layout change. With no rows the
// former scales stay, and the paint methods show the no-data label instead.
void AnalyseBrokerUI::Redraw()
{
    if (rows_.empty() || !chartPanel_)
        return;
    // Comes before the loop, which tests the rows against the current item width and scroll
    // offset.
    SetVisibleCount(visibleCount_, false);
    int32_t largestVolume = 0;
    // 0 and 999999 are starting values for the first row in view to replace, which holds as long
    // as prices lie between them.
    float highest = 0, lowest = 999999, top = 0, bottom = 999999;
    long long largestNet = 0, smallestNet = 0;
    highIndex_ = lowIndex_ = 0;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (!InView(i, 0))
            continue;
        const KLineBarRow& row = rows_[static_cast<size_t>(i)];
        const KLineBar& r = row.bar;
        largestVolume = std::max(largestVolume, r.volume);
        // The comparisons are strict, so among equal highs or lows the earliest row in view gets
        // the mark. These two extremes come from the candles alone, while top and bottom also take
        // in the average so that its line stays on the scale.
        if (r.high > highest)
            highest = r.high, highIndex_ = i;
        if (r.low < lowest)
            lowest = r.low, lowIndex_ = i;
        top = std::max(top, r.high);
        bottom = std::min(bottom, r.low);
        if (r.ma[kMa20] > 0) {
            top = std::max(top, r.ma[kMa20]);
            bottom = std::min(bottom, r.ma[kMa20]);
        }
        if (row.brokerBuy > 0 || row.brokerSell > 0) {
            const long long n = static_cast<long long>(row.brokerBuy) - row.brokerSell;
            largestNet = std::max(largestNet, n);
            smallestNet = std::min(smallestNet, n);
        }
    }
    // The scale is centred on the rows in view. For prices from 91 to 108 the middle is 99.5; if
    // NiceAxisMax made 20 of the span of 17, the scale would run from 89.5 to 109.5.
    const float mid = (bottom + top) / 2;
    const float half = NiceAxisMax(top - bottom) * 0.5f;
    priceTop_ = mid + half;
    priceBottom_ = mid - half;
    std::string format;
    ChooseAxisFormat(priceTop_, format);
    const float range = priceTop_ - priceBottom_;
    // Neighbouring labels lie a fifth of the range apart. On a scale from 90 to 110 in a panel 200
    // high, label 1 reads 106 and sits at 200 * 4 / 20 = 40.
    const float step = range / 5;
    axisLabels_.resize(kAxisLabels);
    for (int k = 0; k < kAxisLabels; ++k) {
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), static_cast<double>(priceTop_ - static_cast<float>(k) * step));
        axisLabels_[static_cast<size_t>(k)].text = text;
        const double y = range > 0 ? static_cast<double>(chartPanel_->Height) * (k * step) / range : 0.0;
        axisLabels_[static_cast<size_t>(k)].y = ClampToInt(y);
    }
    // Goes up to the next full 100 or 1000: 640 gives 700, 2345 gives 3000. An exact 2000 also
    // gives 3000, so the tallest bar ends below the top line. A largest volume of 0 still gives
    // 100, which keeps the scale above zero. The sum is made in 64 bits and cut to what fits.
    const int32_t g = largestVolume < 1000 ? 100 : 1000;
    volumeTop_ = static_cast<int32_t>(std::min<long long>(
        static_cast<long long>(largestVolume) + g - largestVolume % g, INT32_MAX));
    // The larger side sets both ends, so zero lies in the middle: nets from -500 to 300 give 500
    // and -500. If nothing net was traded in view both ends are 0, a case DrawNetBars tests for.
    netTop_ = static_cast<int32_t>(std::min<long long>(std::max(std::llabs(largestNet), std::llabs(smallestNet)),
                                                       INT32_MAX));
    netBottom_ = -netTop_;
}

void AnalyseBrokerUI::PaintChartPanel(Control* panel)
{
    if (!panel)
        return;
    if (rows_.empty()) {
        PaintControlOver(noDataLabel_, panel);
        return;
    }
    Canvas& canvas = panel->GetCanvas();
    // Painting goes beyond the panel: the dates stand below it and the cursor line runs down into
    // the volume panel, so no clip rectangle may be left in force.
    canvas.SetClipRect(nullptr);
    const int px = panel->Left, py = panel->Top, pw = panel->Width;
    const float h = static_cast<float>(panel->Height);
    if (numLabel_) {
        // The one label is a stamp: moved, painted for each grid line and then put back. Its top
        // is set half its height above the panel's, which centres every number on its line.
        const int oldTop = numLabel_->Top;
        numLabel_->Top = py - numLabel_->Height / 2;
        numLabel_->Font.textColor = kWhite;
        SetDrawColor(&kGrid76);
        for (const PriceAxisLabel& label : axisLabels_) {
            numLabel_->Caption = label.text;
            DrawLine(static_cast<float>(px), static_cast<float>(py + label.y), static_cast<float>(px + pw),
                     static_cast<float>(py + label.y), 1);
            PaintControlMoved(numLabel_, 0, label.y);
        }
        numLabel_->Top = oldTop;
    }
    std::vector<ColoredVertex> triangles;
    std::vector<float> average;
    const float w = itemWidth_;
    const bool plain = IsPlain();
    // Starting with a full label width lets the first marker in view be drawn without waiting.
    float dateRun = dateLabel_ ? static_cast<float>(dateLabel_->Width) : 0;
    const int count = static_cast<int>(rows_.size());
    // Twelve vertices a row make two quads of two triangles each, the body and the wick.
    triangles.reserve(static_cast<size_t>(std::min(count, 1080)) * 12);
    for (int j = 0; j < count; ++j) {
        if (!InView(j, 0.5f))
            continue;
        const KLineBar& r = rows_[static_cast<size_t>(j)].bar;
        const float c = RowCentre(j);
        const float x = px + c;
        // A candle's colour compares the close with the same day's open, whereas the volume bars
        // compare it with the close of the day before.
        const Color& color = r.close > r.open ? kRise : r.close < r.open ? kFall : kWhite;
        const float yOpen = PriceY(r.open, h), yClose = PriceY(r.close, h);
        // Y grows downward, so the body starts at the higher price: the close on a rising day,
        // otherwise the open. A day that ends where it began gets a height of 1 and stays visible.
        const float bodyTop = r.close > r.open ? yClose : yOpen;
        float bodyHeight = std::fabs(yOpen - yClose);
        if (bodyHeight == 0)
            bodyHeight = 1;
        // The body fills three quarters of the row's width around its centre. With rows 8 wide it
        // starts 3 left of the centre and is 6 wide, leaving 2 between neighbours.
        const float bodyLeft = x - 0.375f * w, bodyY = py + bodyTop;
        AppendQuad(bodyLeft, bodyY, bodyLeft + 0.75f * w, bodyY + bodyHeight, color, triangles);
        const float yHigh = PriceY(r.high, h), yLow = PriceY(r.low, h);
        const float wickLeft = x - 0.5f, wickY = py + yHigh;
        AppendQuad(wickLeft, wickY, wickLeft + 1.0f, wickY + (yLow - yHigh), color, triangles);
        if (markLabel_ && (j == highIndex_ || j == lowIndex_)) {
            // One row both highest and lowest carries the high mark only.
            const bool high = j == highIndex_;
            const float v = high ? r.high : r.low;
            const float y = high ? yHigh - markLabel_->Height : yLow;
            const int oldLeft = markLabel_->Left, oldTop = markLabel_->Top;
            markLabel_->Left = ClampToInt(static_cast<double>(px + c - markLabel_->Width / 2));
            markLabel_->Top = ClampToInt(static_cast<double>(py + y));
            markLabel_->Caption = FormatPriceChange(v, v, false, false, false, plain);
            markLabel_->Paint();
            markLabel_->Left = oldLeft;
            markLabel_->Top = oldTop;
            canvas.SetPenColor(high ? kRed : kGreen);
            // The canvas counts from the panel's corner, so px and py are left out here; the
            // labels' own positions include them.
            canvas.MoveTo(ClampToInt(static_cast<double>(c - markLabel_->Width / 2)), ClampToInt(static_cast<double>(y)));
            canvas.Rectangle(markLabel_->Width, markLabel_->Height);
        }
        if (r.ma[kMa20] > 0) {
            average.push_back(x);
            average.push_back(py + PriceY(r.ma[kMa20], h));
        }
        if (dateLabel_) {
            // A marker is painted only when a label's width has passed since the last one. With
            // labels 60 wide and rows 8 wide, the next seven rows stay bare and the eighth, at 64,
            // may carry one. Markers that come too soon are dropped, not shifted.
            dateRun += w;
            const std::string& marker = r.texts[kAxisMarker];
            if (!marker.empty() && dateRun >= dateLabel_->Width) {
                dateLabel_->Caption = marker;
                const int oldLeft = dateLabel_->Left, oldTop = dateLabel_->Top;
                dateLabel_->Left = ClampToInt(static_cast<double>(c - dateLabel_->Width / 2 + px));
                dateLabel_->Top = py + panel->Height;
                dateLabel_->Paint();
                dateLabel_->Left = oldLeft;
                dateLabel_->Top = oldTop;
                dateRun = 0;
            }
        }
    }
    // The candles go out in one batch after the loop, and the average line is drawn after them so
    // that it lies on top. Days without an average added no point, so the line joins their
    // neighbours directly.
    DrawColoredTriangles(triangles);
    if (!average.empty()) {
        const Color ma = GetPaletteColor(2);
        SetDrawColor(&ma);
        DrawPolyline(average, 1);
    }
    // A cursor on a row scrolled out of view is not painted, though it keeps its row.
    if (!cursor_.IsUp() || cursorIndex_ < 0 || cursorIndex_ >= count || !InView(cursorIndex_, 0.5f))
        return;
    const int cx = ClampToInt(static_cast<double>(RowCentre(cursorIndex_)));
    const int cy = cursorY_;
    canvas.SetPenColor(kWhite);
    canvas.MoveTo(cx, 0);
    // Down through the date strip and the volume panel to its bottom edge.
    canvas.LineTo(cx, volumePanel_ ? volumePanel_->Top + volumePanel_->Height - py : panel->Height);
    canvas.MoveTo(0, cy);
    canvas.LineTo(pw, cy);
    FlowStamps::PaintDateTag(xPanel_, xLabel_, panel, px + cursorX_);
    if (yPanel_ && yLabel_) {
        // The price tag and its text stand right of the chart, centred on the cursor line. Both
        // are put back afterwards, as the positions set here only serve this one painting.
        const int oldPL = yPanel_->Left, oldPT = yPanel_->Top, oldLL = yLabel_->Left, oldLT = yLabel_->Top;
        yPanel_->Left = yLabel_->Left = px + pw;
        yPanel_->Top = yLabel_->Top = py - yPanel_->Height / 2 + cy;
        yPanel_->Paint();
        yLabel_->Paint();
        yPanel_->Left = oldPL;
        yPanel_->Top = oldPT;
        yLabel_->Left = oldLL;
        yLabel_->Top = oldLT;
    }
}

void AnalyseBrokerUI::PaintVolumePanel(Control* panel)
{
    if (!panel)
        return;
    if (rows_.empty()) {
        PaintControlOver(noDataLabel_, panel);
        return;
    }
    // Each half of the panel holds a caption and a chart of height b. With a height of 300, a
    // caption of 30 and a number label 20 high, b is 150 - 30 - 10 = 110: the volumes run from 30
    // to 140 and the nets from 180 to 290. The 10 left below each chart take the lower half of its
    // bottom number.
    const float half = static_cast<float>(panel->Height) * 0.5f;
    const int vh = GetCaptionHeight();
    const float b = half - static_cast<float>(vh) - static_cast<float>(numLabel_ ? numLabel_->Height / 2 : 0);
    FlowCaption::Paint(captionViewer_, captionDocuments_[0].get(), panel->Top);
    DrawVolumeBars(panel, vh, b);
    FlowCaption::Paint(captionViewer_, captionDocuments_[1].get(), ClampToInt(static_cast<double>(panel->Top + half)));
    DrawNetBars(panel, ClampToInt(static_cast<double>(vh + half)), b);
}

// The taller caption decides for both halves, so the two charts keep the same height. The viewer's
// own height is the least, and the sum is made in 64 bits before it is cut to an int.
int AnalyseBrokerUI::GetCaptionHeight() const
{
    if (!captionViewer_)
        return 0;
    int64_t height = captionViewer_->Height;
    for (const auto& document : captionDocuments_)
        if (document && !document->GetLines().empty())
            height = std::max<int64_t>(height, static_cast<int64_t>(document->contentHeight) +
                                                   2 * static_cast<int64_t>(captionViewer_->ClientMargin));
    return ClampToInt(static_cast<double>(height));
}

void AnalyseBrokerUI::DrawVolumeBars(Control* panel, int top, float height)
{
    if (!panel)
        return;
    panel->GetCanvas().SetClipRect(nullptr);
    const int px = panel->Left, py = panel->Top;
    SetDrawColor(&kGrid);
    // Three lines mark the full scale, half of it and zero: with a top of 3000 they read 3000,
    // 1500 and 0.
    for (int k = 0; k < 3; ++k) {
        const int y = ClampToInt(static_cast<double>(k * height * 0.5f + top));
        DrawLine(static_cast<float>(px), static_cast<float>(py + y), static_cast<float>(px + panel->Width),
                 static_cast<float>(py + y), 1);
        if (!numLabel_)
            continue;
        numLabel_->Caption = IntText(static_cast<long long>(volumeTop_ - k * static_cast<double>(volumeTop_) * 0.5));
        // PaintControlMoved takes a shift rather than a position, so the label's own top is
        // subtracted from the place wanted.
        PaintControlMoved(numLabel_, 0, y - numLabel_->Height / 2 + py - numLabel_->Top);
    }
    std::vector<ColoredVertex> bars;
    const float w = itemWidth_;
    const int count = static_cast<int>(rows_.size());
    for (int j = 0; j < count; ++j) {
        if (!InView(j, 0))
            continue;
        const KLineBar& r = rows_[static_cast<size_t>(j)].bar;
        const Color* color = &kWhite;
        // The very first row has no day before it and stays white. The first row in view still
        // finds its predecessor, since the look-up goes by row index and not by what is visible.
        if (j > 0) {
            const float before = rows_[static_cast<size_t>(j) - 1].bar.close;
            color = r.close > before ? &kRise : r.close < before ? &kFall : &kWhite;
        }
        // Double: volume times height does not fit an int for large days.
        const double t = volumeTop_ > 0 ? (static_cast<double>(volumeTop_) - r.volume) * height / volumeTop_ : 0.0;
        // y0 is the bar's upper edge. With a scale of 3000 and a height of 110, a volume of 1500
        // gives t = 55, halfway down; the quad's height is then whatever is left to the base line,
        // so all bars end there.
        const float y0 = static_cast<float>(py + top + t);
        const float left = px + RowCentre(j) - 0.375f * w;
        AppendQuad(left, y0, left + 0.75f * w, y0 + (static_cast<float>(py + top) + height - y0), *color, bars);
    }
    DrawColoredTriangles(bars);
}

void AnalyseBrokerUI::DrawNetBars(Control* panel, int top, float height)
{
    if (!panel)
        return;
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    canvas.SetPenColor(kGrid);
    const int py = panel->Top, px = panel->Left;
    // The outer lines go through the canvas and count from the panel's corner, while the zero line
    // below is drawn with DrawLine, which needs px and py added.
    for (int k = 0; k < 2; ++k) {
        const int y = ClampToInt(static_cast<double>(k * height + top));
        canvas.MoveTo(0, y);
        canvas.LineTo(panel->Width, y);
        if (!numLabel_)
            continue;
        numLabel_->Caption = IntText(k == 0 ? netTop_ : netBottom_);
        PaintControlMoved(numLabel_, 0, py - numLabel_->Height / 2 + y - numLabel_->Top);
    }
    const float m = height * 0.5f;
    SetDrawColor(&kGrid);
    DrawLine(static_cast<float>(px), py + top + m, static_cast<float>(px + panel->Width), py + top + m, 1);
    if (numLabel_) {
        numLabel_->Caption = "0";
        PaintControlMoved(numLabel_, 0, ClampToInt(static_cast<double>(py + top + m - numLabel_->Height / 2)) - numLabel_->Top);
    }
    // Both ends are 0 when no net was found in view; leaving here also keeps the divisions below
    // from a zero scale.
    if (netTop_ == netBottom_)
        return;
    std::vector<ColoredVertex> bars;
    const float w = itemWidth_;
    const int count = static_cast<int>(rows_.size());
    for (int j = 0; j < count; ++j) {
        if (!InView(j, 0))
            continue;
        const KLineBarRow& row = rows_[static_cast<size_t>(j)];
        const long long n = static_cast<long long>(row.brokerBuy) - row.brokerSell;
        if (n == 0)
            continue;
        // In double: n times m overflows an int for large nets.
        const double length = n > 0 ? n * static_cast<double>(m) / netTop_ : n * static_cast<double>(m) / netBottom_;
        // The length comes out positive on both sides, because a negative net is divided by the
        // negative netBottom_. With m = 55 and a scale of 500, a net of 300 gives 33 and a bar
        // from 22 to 55, ending on the zero line; -300 also gives 33, but starts at 55 and hangs
        // down.
        const int L = ClampToInt(length);
        if (L <= 0)
            continue;
        const float s = n > 0 ? m - static_cast<float>(L) : m;
        // The same left edge and width as the volume bars above, so both bars of a day stand in
        // one column.
        const float left = px + RowCentre(j) - 0.375f * w;
        const float y0 = static_cast<float>(py + top + static_cast<int>(s));
        AppendQuad(left, y0, left + 0.75f * w, y0 + static_cast<float>(L), n > 0 ? kRise : kFall, bars);
    }
    DrawColoredTriangles(bars);
}
