/*
 * Draws a scrollable candle chart with three averages, three bands below it and a table, over rows
 * that a derived page stores. Data arrive in a chain: a countdown in Update requests candles,
 * their reply starts a second countdown for corporate data, and that reply runs Rebuild, which
 * fills rows, table, scale and details. Live quotes then change or append the newest row. Redraw
 * paints nothing; it works out the price scale, labels and marks that the paint handlers read
 * later. Item width, scroll offset and cursor position are shared by both charts, so a row stands
 * at the same x in each.
 */
#include "source/flow/flowchartui.h"

#include "Vexo/base/color.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "Vexo/widgets/scrollbutton.h"
#include "source/flow/flowcursor.h"
#include "source/flow/flowdatekey.h"
#include "source/flow/flowlivetrade.h"
#include "source/flow/flowstamps.h"
#include "source/flow/flowtablefit.h"
#include "source/frame/appevents.h"
#include "source/frame/flowcaption.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/klinebar.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Palette entries of the three averages, index for index with kAverageSpans below; the average
// lines, their triangles and the description text all take their colours through this table, so
// they agree.
const int kPalette[3] = {0, 2, 3};
// Rows per average. DrawPriceChart repeats these spans as literal offsets for its triangles, so a
// change here has to be made there too.
const int kAverageSpans[3] = {5, 20, 60};


}  // namespace

FlowChartUI::FlowChartUI(const char* className, ViewPageframeUI* host) : ScalableViewUI(className), host_(host)
{
    // The caption documents live from construction until OnUnload releases them, which is why
    // Restart tests each pointer before clearing it.
    for (auto& caption : captions_)
        caption = std::make_unique<HTMLDocument>();
}

FlowChartUI::~FlowChartUI() = default;

// An empty string stands for no host; Update and Restart test for it before requesting data or
// choosing the empty-chart text.
std::string FlowChartUI::GetSymbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

bool FlowChartUI::IsPlain() const { return host_ && host_->IsSelectedPlainStock(); }

void FlowChartUI::OnCreate(CreateContext* context)
{
    ScalableViewUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = FlowChartUI;
    bgPanel_ = Bind("BgPanel");
    bigBasePanel_ = Bind("BigBasePanel");
    descHTML_ = Bind<HTMLViewer>("DescHTML");
    detailBasePanel_ = Bind("DetailBasePanel");
    // Stamps the charts place and paint by hand.
    const std::pair<const char*, Label* Self::*> stampLabels[] = {
        {"NumLabel", &Self::numLabel_}, {"DateLabel", &Self::dateLabel_}, {"MarkLabel", &Self::markLabel_},
        {"XLabel", &Self::xLabel_},     {"YLabel", &Self::yLabel_},       {"EmptyLabel", &Self::emptyLabel_},
    };
    // The table holds pointers to members, so one loop both looks a label up by name and stores it
    // in the matching field. A new stamp needs one row there.
    for (const auto& [name, label] : stampLabels)
        this->*label = HiddenWidget<Label>(name);
    xPanel_ = HiddenWidget("XPanel");
    yPanel_ = HiddenWidget("YPanel");
    trianglePanel_ = HiddenWidget<BitPanel>("TrianglePanel");
    largeNameLabel_ = HiddenWidget<HTMLViewer>("LargeNameLabel");
    // The charts: each paints itself; both follow the mouse alike.
    const struct {
        const char* name;
        Control* Self::*panel;
        void (Self::*paint)(Control*);
    } charts[] = {
        {"ChartPanel", &Self::chartPanel_, &Self::DrawPriceChart},
        {"BigPanel", &Self::bigPanel_, &Self::DrawBands},
    };
    for (const auto& chart : charts) {
        // Looks the panel up and stores it in the member the table row points to. A null panel
        // gets no handlers, and the code that uses it later tests for null.
        Control* panel = this->*chart.panel = Bind(chart.name);
        if (!panel)
            continue;
        // Both panels feed the same mouse position. Hit testing uses the x alone, so a y measured
        // from the band panel does no harm there.
        panel->handlers.onMouseMove = H::Bind(this, &Self::OnChartMouseMove);
        panel->handlers.onDoubleClick = H::Bind(this, &Self::OnChartDoubleClick);
        panel->handlers.onPaint = H::Bind(this, chart.paint);
    }
    if ((detailList_ = Bind<ListBox>("DetailListBox"))) {
        BindDragScrolling(detailList_);
        ControlHandlers& h = detailList_->handlers;
        // Releasing the button ends the drag at the pointer's last place, passed on to the
        // scroller in floating point.
        h.onMouseUp = [this](Control*, int, int x, int y) {
            GetDragScroller()->Release(static_cast<float>(x), static_cast<float>(y));
        };
        h.onDrawItem = H::Bind(this, &Self::DrawListCell);
    }
    if (YRObject* anchor = GetProject().FindObject("BgPanel")) {
        if (context)
            context->Anchor = anchor;
        // The background panel's size as the layout gives it becomes the design size, so this is
        // read while the layout is being set up and before OnSize changes heights.
        if (bgPanel_)
            SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    }
    if (detailList_)
        RegisterWheelPanel(detailList_, detailList_->GetVScrollBar());
}

void FlowChartUI::OnUnload()
{
    // The row indices below point into the rows, so they are dropped together with them.
    ResetRows(0);
    pendingRow_ = -1;
    cursorIndex_ = -1;
    for (auto& caption : captions_)
        caption.reset();
    ScalableViewUI::OnUnload();
}

void FlowChartUI::OnSize(int width, int height)
{
    ScalableViewUI::OnSize(width, height);
    if (bgPanel_ && zoomBar_) {
        // As high as the zoom bar's plus button is wide: square buttons.
        ScrollButton* plus = zoomBar_->GetPlusButton();
        const int barHeight = plus ? plus->Width : zoomBar_->Height;
        // The bars sit on the bottom edge of the background: with its top at 0, a height of 600
        // and a plus button 20 wide, they start at 580 and are 20 high.
        const int top = bgPanel_->Top + bgPanel_->Height - barHeight;
        for (Control* c : {static_cast<Control*>(moveBar_), static_cast<Control*>(zoomBar_),
                           static_cast<Control*>(zoomLabel_)}) {
            if (!c)
                continue;
            c->Height = barHeight;
            c->Top = top;
        }
        if (bigBasePanel_)
            bigBasePanel_->Height = std::max(0, top - bigBasePanel_->Top);
        // Besides the bars, room is left for the date tag's height under the bands: bars at 580, a
        // tag 18 high and a panel top of 400 give 580 - 18 - 400 = 162. The height is held at zero
        // when the page is too low.
        if (bigPanel_)
            bigPanel_->Height = std::max(0, top - (xPanel_ ? xPanel_->Height : 0) - bigPanel_->Top);
    }
    if (bgPanel_) {
        const int bottom = bgPanel_->Top + bgPanel_->Height;
        for (Control* c : {detailBasePanel_, static_cast<Control*>(detailList_)})
            if (c)
                c->Height = std::max(0, bottom - c->Top);
    }
    // The chart's content keeps its proportion to the chart's width, as the
    // base does for the fitting, when the table takes part of it.
    const int fitted = GetViewportWidth();
    // The viewport width is read before and after this call because widening the table can shrink
    // the price chart. The difference between the two drives the rescaling below.
    WidenTableFromCharts();
    const int narrowed = GetViewportWidth();
    if (fitted > 0 && narrowed != fitted) {
        // Width and offset take the same factor, so the same rows stay in view. A chart going from
        // 800 to 700 gives 0.875: content of 1600 becomes 1400 and an offset of -400 becomes -350.
        const float scale = static_cast<float>(narrowed) / static_cast<float>(fitted);
        contentWidth_ *= scale;
        scrollOffset_ *= scale;
    }
    // Columns are fitted after the widening, since they divide the list's final width.
    FitTableColumns();
    Redraw();
}

namespace {

// A date and figures of five digits with a sign, as the service sends them:
// the columns keep their width as the rows come and go.
const std::vector<std::string>& TableSamples()
{
    static const std::vector<std::string> samples = {"12/31", "-99999", "-99999", "-99999", "-99999"};
    return samples;
}

} // namespace

void FlowChartUI::FitTableColumns()
{
    if (detailList_)
        FitFlowTableColumns(*detailList_, TableSamples(), tableLook_);
}

void FlowChartUI::WidenTableFromCharts()
{
    // A hidden table takes no room from the charts.
    if (!detailList_ || !detailBasePanel_ || !chartPanel_ || !detailList_->Visible)
        return;
    const int need = FlowTableNeededWidth(*detailList_, TableSamples(), tableLook_);
    // The missing width, but at most half the chart: a table needing 260 with 200 takes 60, while
    // a chart 100 wide would give up no more than 50. Zero or less means the table already fits.
    const int deficit = std::min(need - detailList_->Width, chartPanel_->Width / 2);
    if (deficit <= 0)
        return;
    // The fitting placed every control afresh from the layout, so the shift
    // is taken from the layout's places each time, never twice.
    const int tableLeft = detailBasePanel_->Left;
    // Taken before the loop, because the chart itself is one of the controls the loop narrows;
    // reading it later would move the dividing line midway.
    const int middle = chartPanel_->Left + chartPanel_->Width / 2;
    YRProject& project = GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        Control* c = project.GetObject(i)->GetControl();
        // Controls starting at or beyond the table's left edge keep their place, and the
        // background spans everything. The table's two controls are handled after the loop.
        if (!c || c == bgPanel_ || c == detailBasePanel_ || c == detailList_ || c->Left >= tableLeft)
            continue;
        // What starts in the right half moves as it is, and what crosses the middle gets narrower.
        // With a chart from 0 to 600 and a deficit of 60, the chart shrinks to 540 and a label at
        // 580 moves to 520, so the label keeps its distance from the chart's right edge.
        if (c->Left >= middle)
            c->Left -= deficit;
        else if (c->Left + c->Width > middle)
            c->Width = std::max(0, c->Width - deficit);
    }
    for (Control* c : {detailBasePanel_, static_cast<Control*>(detailList_)}) {
        // Moving left by the same amount as the width grows keeps the table's right edge where it
        // was.
        c->Left -= deficit;
        c->Width += deficit;
    }
}

int FlowChartUI::GetViewportWidth() { return chartPanel_ ? chartPanel_->Width : 0; }

// ---- showing, requests and events ----

void FlowChartUI::Restart()
{
    // A negative position keeps the cross-hair from being painted, since both charts require
    // coordinates of at least zero.
    cursorX_ = cursorY_ = -1;
    cursorMode_ = false;
    ResetRows(0);
    // Both countdowns are cleared so that a step left over from the earlier stock cannot fire.
    // StartChain, called further down, sets the first one again, so it has to come after this.
    candleCountdown_ = corporateCountdown_ = 0;
    cursorIndex_ = -1;
    pendingRow_ = -1;
    // The rows are gone: so are the table, the description and the band
    // captions made from them, or a new stock would show the old one's
    // figures until its own arrive.
    if (detailList_)
        detailList_->SetItems({});
    if (descHTML_) {
        descHTML_->Document.Clear();
        descHTML_->LoadDocument(false, 0);
    }
    for (int k = 0; k < 3; ++k) {
        captionTexts_[k].clear();
        if (captions_[k])
            captions_[k]->ClearLines();
    }
    if (emptyLabel_)
        emptyLabel_->Caption =
            StringPreset::GetString(GetSymbol().empty() ? StringId::kNoStockData : StringId::kNoData);
    StartChain();
    SetVisibleCount(visibleCount_, true);
}

// Starts the loading chain at its first step; the request itself goes out from Update once the
// delay has run down. Calling it again before then just restarts the wait.
void FlowChartUI::StartChain() { candleCountdown_ = kStepDelay; }

void FlowChartUI::OnVisibleChanged(bool visible)
{
    ScalableViewUI::OnVisibleChanged(visible);
    // Showing the page starts from empty rows and a new chain. Hiding it leaves the rows as they
    // are.
    if (visible && IsLoaded())
        Restart();
}

void FlowChartUI::Update(float dt)
{
    ScalableViewUI::Update(dt);
    if (!IsLoaded())
        return;
    // When StepPeriod returns true, the countdowns and the pending details wait for a later frame.
    if (StepPeriod(dt))
        return;
    GameCenter* center = GameCenter::Get();
    const std::string symbol = GetSymbol();
    if (candleCountdown_ > 0) {
        candleCountdown_ -= dt;
        // Asks the loop to wake when the rest of the delay is over, so that the countdown ends on
        // time even if nothing else calls for a frame.
        if (candleCountdown_ > 0.0f)
            LoopWake::DueInSeconds(candleCountdown_);
        if (candleCountdown_ <= 0) {
            candleCountdown_ = 0;
            // Candles are requested while the daily list holds no more than kHeldDailyRows
            // entries; otherwise the chain goes on without a request. A missing center or an empty
            // symbol also takes the second branch and ends in Rebuild.
            if (center && !symbol.empty() && center->CandleList(GameCenter::kCandleDay).Count() <= kHeldDailyRows)
                center->RequestCandles(symbol, kRequestCount, true, false);
            else
                corporateCountdown_ = dt > 0 ? dt : kStepDelay;
        }
    }
    if (corporateCountdown_ > 0) {
        corporateCountdown_ -= dt;
        if (corporateCountdown_ > 0.0f)
            LoopWake::DueInSeconds(corporateCountdown_);
        if (corporateCountdown_ <= 0) {
            corporateCountdown_ = 0;
            // If the corporate data must be requested, Rebuild waits for the reply in OnEvent. If
            // they are held already, it runs here, so either way the chain ends in one Rebuild.
            if (center && !symbol.empty() && !center->HoldsCorporateOf(symbol))
                center->RequestCorporateData(symbol, kRequestCount, true);
            else
                Rebuild();
        }
    }
    // SetCursorIndex leaves its row here, so several cursor moves between two frames cost one
    // layout of the description and captions. The index is cleared first and checked against the
    // row count, as the rows may have been replaced since.
    if (pendingRow_ >= 0) {
        const int row = pendingRow_;
        pendingRow_ = -1;
        if (row < RowCount())
            ShowRowDetails(row, row > 0 && cursorIndex_ > 0 ? row - 1 : -1);
    }
}

void FlowChartUI::HandleCompletion(int code)
{
    // A refused request asks for a new token instead of showing an error. The token's arrival sets
    // the first countdown again, so the whole chain is repeated. Other codes are shown to the
    // user.
    if (code == ResultCode::kUnauthorized) {
        if (GameCenter* center = GameCenter::Get())
            center->RequestToken(true);
        return;
    }
    ShowErrorCode(code);
}

void FlowChartUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsLoaded() || !IsVisible() || !handled)
        return;
    switch (event.id) {
    case RTContext::kEventKeyDown:
        // Keys belong to the chart while the cross-hair is on, and are then marked handled and
        // kept from the base class. Without it they go on to the base.
        if (cursorMode_) {
            OnKey(event.value);
            *handled = true;
            return;
        }
        break;
    case kEventDailyReset:
    // A new day or another stock makes the rows stale, so everything is loaded again. The event is
    // not marked handled here and still reaches the base class.
    case kEventStockSelected:
        Restart();
        break;
    case kEventQuoteRefreshed:
        // The merge comes first, so the details that follow show the newest price.
        MergeLiveQuote();
        RefreshDetails();
        break;
    case GameCenter::kMsgCandles:
        // Candles alone do not rebuild the page: success arms the corporate step, whose end calls
        // Rebuild.
        if (event.value == 0)
            corporateCountdown_ = kStepDelay;
        else
            HandleCompletion(event.value);
        *handled = true;
        return;
    case GameCenter::kMsgCorporateData:
        if (event.value == 0)
            Rebuild();
        else
            HandleCompletion(event.value);
        *handled = true;
        return;
    case GameCenter::kMsgToken:
        if (event.value == 0) {
            candleCountdown_ = kStepDelay;
            corporateCountdown_ = 0;
        }
        break;
    default:
        break;
    }
    if (!*handled)
        ScalableViewUI::OnEvent(event, handled);
}

void FlowChartUI::OnKey(int key)
{
    const int height = chartPanel_ ? chartPanel_->Height : 0;
    // These two keys move the horizontal line one pixel up or down and leave the row as it is. The
    // label then shows the price at the line, not the row's close.
    if (key == 38 || key == 40) {
        cursorY_ += key == 38 ? -1 : 1;
        if (height > 0 && yLabel_) {
            // The inverse of PriceY: on a scale from 12 down to 8 and a height of 200, a line at
            // 50 reads 12 - 4 * 50 / 200 = 11.
            const float p = priceTop_ - (priceTop_ - priceBottom_) * static_cast<float>(cursorY_) / height;
            yLabel_->Caption = FormatPriceChange(p, p, false, false, false, IsPlain());
        }
        return;
    }
    if (key != 37 && key != 39)
        return;
    if (RowCount() == 0)
        return;
    cursorIndex_ += key == 37 ? -1 : 1;
    // Stepping stops at the first and last rows instead of wrapping round. SetCursorIndex then
    // puts the horizontal line back on the new row's close.
    cursorIndex_ = std::max(0, std::min(cursorIndex_, RowCount() - 1));
    SetCursorIndex();
}

// ---- rows ----

void FlowChartUI::Rebuild()
{
    if (detailList_)
        detailList_->SetItems({});
    BuildRows();
    // A weekly or monthly row the quote joins is listed under today's date,
    // so those pages merge before the table is filled.
    const bool mergeFirst = MergesBeforeListing();
    if (mergeFirst)
        MergeLiveQuote();
    // Any pending index refers to the rows that were just replaced.
    pendingRow_ = -1;
    if (detailList_) {
        std::vector<std::string> items;
        // The list is flat, kColumns texts for each row, so the room needed is the product.
        items.reserve(static_cast<size_t>(RowCount()) * kColumns);
        ListRows(items);
        detailList_->SetItems(std::move(items));
        FitTableColumns();
        GetDragScroller()->Attach(detailList_->GetVScrollBar(), false, true);
    }
    // Otherwise merged after the table is filled; a row the quote appends is
    // not listed either way.
    if (!mergeFirst)
        MergeLiveQuote();
    // A shorter rebuild must not leave the cursor past the rows.
    cursorIndex_ = FlowCursor::Clamp(cursorIndex_, RowCount());
    // A negative index after the clamp means there are no rows, and the cross-hair cannot be on
    // without one.
    if (cursorIndex_ < 0)
        cursorMode_ = false;
    pendingRow_ = -1;
    SetVisibleCount(visibleCount_, false);
    RefreshDetails();
    Redraw();
}

void FlowChartUI::BuildCandleRows(int list)
{
    ResetRows(0);
    pendingRow_ = -1;
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // Until the shown stock's reply is in, the list may still hold the
    // previous stock's candles: they never go under the new stock's name.
    const std::string owner = center->CandleSymbol(list);
    // An empty owner is accepted; a list known to belong to another stock leaves the page without
    // rows.
    if (!owner.empty() && owner != GetSymbol())
        return;
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(list);
    const int count = candles.Count();
    // One place more than the candles leaves room for the row that a live quote may append,
    // without moving the others in memory.
    ResetRows(static_cast<size_t>(std::max(0, count)) + 1);
    const bool daily = list == GameCenter::kCandleDay;
    FlowDateKey previous;
    for (int i = 0; i < count; ++i) {
        RefPtr<GameCenter::CandleChartData> item = candles.Get(static_cast<uint32_t>(i));
        FlowDateKey key;
        // Entries that are null or whose key cannot be split are skipped, so a row's index can be
        // lower than its candle's. The averages below therefore count rows, not candles.
        if (!item || !key.Split(item->key))
            continue;
        CandleRow& row = AppendRow();
        // The axis text depends on the date of the row before, so previous is updated after the
        // text is made, and from accepted rows alone.
        row.axisText = key.AxisText(previous, list == GameCenter::kCandleMonth);
        previous = key;
        row.shortDate = StringPreset::GetString(StringId::kFormatMonthDay, key.Month(), key.Day());
        row.fullDate = StringPreset::GetString(StringId::kFormatDate, key.Year(), key.Month(), key.Day());
        row.open = item->open;
        row.high = item->high;
        row.low = item->low;
        row.close = item->close;
        row.fromServer = true;
        // Daily candles bring their three averages with them. For the other lists they are worked
        // out from the closes of the rows appended so far, which is why the close must be set
        // before this step.
        if (daily) {
            row.average[0] = item->value1;
            row.average[1] = item->value2;
            row.average[2] = item->value3;
        } else {
            const int last = RowCount() - 1;
            for (int k = 0; k < 3; ++k)
                row.average[k] = AverageClose(last, kAverageSpans[k]);
        }
        ReadFigures(*item);
    }
}

float FlowChartUI::AverageClose(int last, int n) const
{
    return TrailingMean(RowCount(), last, n, [this](int i) { return RowAt(i).close; });
}

void FlowChartUI::MergeLiveQuote()
{
    FlowLiveTrade trade;
    // With no rows there is nothing to compare the quote's date with, so a quote that comes before
    // the candles is left out until Rebuild merges it.
    if (RowCount() == 0 || !trade.Read(host_, false))
        return;
    const int year = trade.year, month = trade.month, day = trade.day;
    const std::string today = StringPreset::GetString(StringId::kFormatDate, year, month, day);
    const int period = GetPeriod();
    bool same = false;
    {
        const CandleRow& newest = RowAt(RowCount() - 1);
        int ny = 0, nm = 0, nd = 0;
        // Reads the date back from the displayed text, so the year, month, day order with slashes
        // matters here. A text that does not match makes weekly and monthly rows count as a
        // different period.
        const bool dated = std::sscanf(newest.fullDate.c_str(), "%04d/%02d/%02d", &ny, &nm, &nd) == 3;
        if (period == kDaily) {
            same = newest.fullDate == today;
        } else if (period == kWeekly) {
            // Week numbers restart each year: the two dates must also lie
            // within one week of each other.
            if (dated) {
                tm a{}, b{};
                a.tm_year = ny - 1900, a.tm_mon = nm - 1, a.tm_mday = nd;
                b.tm_year = year - 1900, b.tm_mon = month - 1, b.tm_mday = day;
                // Both dates are taken at midnight, and the limit is 7 * 86400 = 604800 seconds.
                // Equal week numbers in two successive years lie about 364 days apart and fail
                // this test.
                const double apart = std::fabs(TimeUtil::DiffSeconds(b, a));
                same = TimeUtil::WeekOfYear(ny, nm, nd) == TimeUtil::WeekOfYear(year, month, day) &&
                       apart < 7.0 * 86400.0;
            }
        } else {
            same = dated && ny == year && nm == month;
        }
    }
    const float p = static_cast<float>(trade.price);
    const float high = static_cast<float>(trade.high), low = static_cast<float>(trade.low);
    if (same) {
        CandleRow& newest = RowAt(RowCount() - 1);
        if (period == kDaily && trade.dayRange) {
            // The day's own range replaces the row's, even where it is narrower. The other
            // branches can only widen it.
            newest.high = high;
            newest.low = low;
        } else if (period == kDaily) {
            // Without the day's range the row keeps the range it has.
            newest.high = std::max(newest.high, high);
            newest.low = std::min(newest.low, low);
        } else {
            // The longer row takes the quote's date, so the table and the cursor show the last day
            // it covers. The next quote is then compared with that date.
            newest.shortDate = StringPreset::GetString(StringId::kFormatMonthDay, month, day);
            newest.fullDate = today;
            newest.high = std::max(newest.high, high);
            newest.low = std::min(newest.low, low);
        }
        newest.close = p;
    } else {
        CandleRow& row = AppendRow();
        // Storing today's date is what makes the next quote of the same period find this row and
        // update it instead of appending another. No axis text is set, so DrawPeriodTexts passes
        // the row over.
        row.shortDate = StringPreset::GetString(StringId::kFormatMonthDay, month, day);
        row.fullDate = today;
        row.open = static_cast<float>(trade.open);
        row.close = p;
        row.high = high;
        row.low = low;
        row.fromServer = false;
    }
    // The close has changed, so the averages are worked out again, for daily rows too: a close
    // going from 10 to 10.5 moves a full five-row average by 0.1.
    const int last = RowCount() - 1;
    for (int k = 0; k < 3; ++k)
        RowAt(last).average[k] = AverageClose(last, kAverageSpans[k]);
}

// ---- cursor and details ----

void FlowChartUI::OnChartMouseMove(Control*, int x, int y)
{
    if (!cursorMode_)
        return;
    mouseX_ = x;
    mouseY_ = y;
    HitTestCursor();
}

void FlowChartUI::OnChartDoubleClick(Control*, int, int x, int y)
{
    // A double click switches the cross-hair off and brings back the newest row's details. When it
    // is off, the click turns it on, provided it hits a row.
    if (cursorMode_) {
        cursorMode_ = false;
        RefreshDetails();
        return;
    }
    mouseX_ = x;
    mouseY_ = y;
    HitTestCursor();
}

void FlowChartUI::HitTestCursor()
{
    const int hit = FlowCursor::HitTest(static_cast<float>(mouseX_), RowCount(), itemWidth_, scrollOffset_,
                                        static_cast<float>(GetViewportWidth()), GetVisibleSlack());
    // A miss changes nothing: the cross-hair stays on its last row, or stays off.
    if (hit < 0)
        return;
    cursorIndex_ = hit;
    SetCursorIndex();
    cursorMode_ = true;
}

void FlowChartUI::SetCursorIndex()
{
    cursorIndex_ = FlowCursor::Clamp(cursorIndex_, RowCount());
    if (cursorIndex_ < 0) {
        cursorMode_ = false;
        return;
    }
    const CandleRow& row = RowAt(cursorIndex_);
    // The details are left to the next Update, while the position and the two tag texts are set at
    // once so that the cross-hair follows the pointer.
    pendingRow_ = cursorIndex_;
    // The vertical line snaps to the row's centre, not to the pointer: row 25 with items 10 wide
    // and an offset of -200 gives 25.5 * 10 - 200 = 55.
    cursorX_ = ClampToInt(static_cast<double>(RowCentre(cursorIndex_)));
    cursorY_ = ClampToInt(static_cast<double>(PriceY(row.close, chartPanel_ ? chartPanel_->Height : 0)));
    if (xLabel_)
        xLabel_->Caption = row.shortDate;
    if (yLabel_)
        yLabel_->Caption = FormatPriceChange(row.close, row.close, false, false, false, IsPlain());
}

void FlowChartUI::RefreshDetails()
{
    if (cursorMode_) {
        SetCursorIndex();
        return;
    }
    if (RowCount() > 0) {
        const int last = RowCount() - 1;
        // With a single row the second argument is -1, which ShowRowDetails takes as having no
        // earlier row.
        ShowRowDetails(last, last - 1);
        return;
    }
    if (descHTML_) {
        descHTML_->Document.Clear();
        descHTML_->LoadDocument(false, 0);
    }
}

void FlowChartUI::ShowRowDetails(int index, int previous)
{
    if (index < 0 || index >= RowCount())
        return;
    const CandleRow& row = RowAt(index);
    const bool hasPrevious = previous >= 0 && previous < RowCount();
    // Prices are compared with the close of the row before. Without one the row's own close is the
    // reference, so the close reads as unchanged.
    const float ref = hasPrevious ? RowAt(previous).close : row.close;
    const bool plain = IsPlain();
    if (descHTML_) {
        descHTML_->Document.Clear();
        descHTML_->Document.Add(StringPreset::GetString(StringId::kPricesLine,
                                                        "<font color=#ffff12>" + row.shortDate + "</font>",
                                                        FormatPriceChange(ref, row.open, false, true, true, plain),
                                                        FormatPriceChange(ref, row.high, false, true, true, plain),
                                                        FormatPriceChange(ref, row.low, false, true, true, plain),
                                                        FormatPriceChange(ref, row.close, false, true, true, plain)));
        descHTML_->Document.Add("<br>");
        // The text ids leave out the second entry, in step with the palette indices 0, 2 and 3;
        // the three belong to the 5, 20 and 60 row averages in that order.
        const int ids[3] = {StringId::kAverageTextFirst, StringId::kAverageTextFirst + 2,
                            StringId::kAverageTextFirst + 3};
        for (int k = 0; k < 3; ++k)
            descHTML_->Document.Add(StringPreset::GetString(ids[k], GetPaletteColorText(kPalette[k]),
                                                            static_cast<double>(row.average[k])));
        descHTML_->LoadDocument(false, 0);
    }
    for (int k = 0; k < 3; ++k) {
        captionTexts_[k] = BandCaption(k, index);
        // One viewer serves all three captions. Each is loaded into its own document here and
        // painted by DrawBands with that same viewer.
        FlowCaption::Load(largeNameLabel_, captions_[k].get(), {"<b>", captionTexts_[k], "</b>"});
    }
}

// ---- drawing ----

float FlowChartUI::RowCentre(int i) const { return (static_cast<float>(i) + 0.5f) * itemWidth_ + scrollOffset_; }

bool FlowChartUI::IsRowVisible(int i, float slack) const
{
    return FlowCursor::IsVisible(i, itemWidth_, scrollOffset_, static_cast<float>(chartPanel_ ? chartPanel_->Width : 0),
                                 slack);
}

float FlowChartUI::PriceY(float v, float height) const
{
    const float range = priceTop_ - priceBottom_;
    // An empty or non-finite range would divide by zero or spread a bad number into the drawing,
    // so prices then fall on the middle of the panel.
    if (!(range > 0) || !std::isfinite(range))
        return height / 2;
    return (priceTop_ - v) * height / range;
}

void FlowChartUI::Redraw()
{
    if (RowCount() == 0) {
        // No prices of this stock yet: no scale left from the one before.
        axisLabels_.clear();
        highestIndex_ = lowestIndex_ = -1;
    }
    if (RowCount() == 0 || !chartPanel_)
        return;
    SetVisibleCount(visibleCount_, false);
    // The extremes of the candles and those of the scale are kept apart: the marks belong to highs
    // and lows, while the scale must also hold the averages.
    float highest = 0, lowest = 999999, pmax = 0, pmin = 999999;
    highestIndex_ = lowestIndex_ = -1;
    // The visible rows are one run: the bands measure the same run.
    int first = RowCount(), last = -1;
    for (int i = 0; i < RowCount(); ++i) {
        if (!IsRowVisible(i))
            continue;
        first = std::min(first, i);
        last = i;
        const CandleRow& r = RowAt(i);
        // Ties: the earliest row keeps the mark.
        if (r.high > highest)
            highest = r.high, highestIndex_ = i;
        if (r.low < lowest)
            lowest = r.low, lowestIndex_ = i;
        pmax = std::max(pmax, r.high);
        pmin = std::min(pmin, r.low);
        for (int k = 0; k < 3; ++k) {
            pmax = std::max(pmax, r.average[k]);
            // An average of zero means there is none; counting it would pull the bottom of the
            // scale down to zero and flatten the candles.
            if (r.average[k] > 0)
                pmin = std::min(pmin, r.average[k]);
        }
    }
    const float mid = (pmin + pmax) / 2;
    // The rounded range is centred on the data. If prices run from 8.2 to 11.8 and NiceAxisMax
    // makes the range 4, the axis goes from 8 to 12.
    const float half = NiceAxisMax(pmax - pmin) / 2;
    priceTop_ = mid + half;
    priceBottom_ = mid - half;
    std::string format;
    ChooseAxisFormat(priceTop_, format);
    axisLabels_.clear();
    const float range = priceTop_ - priceBottom_;
    // Five labels make four steps: an axis from 12 to 8 on a panel 200 high gives 12, 11, 10, 9
    // and 8 at 0, 50, 100, 150 and 200.
    const float step = range * 0.25f;
    for (int k = 0; k < 5; ++k) {
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), static_cast<double>(priceTop_ - static_cast<float>(k) * step));
        const double y = range > 0 ? static_cast<double>(chartPanel_->Height) * k * step / range : 0.0;
        axisLabels_.push_back({text, ClampToInt(y)});
    }
    // If no row is visible, first is the row count and last is -1, an empty run.
    MeasureBands(first, last);
}

void FlowChartUI::DrawPeriodTexts(Control* panel, int left, int top)
{
    if (!dateLabel_ || !panel)
        return;
    // Starts at a full label width so that the first text in view is not held back. After each
    // text the sum starts from zero: with a label 60 wide and items 8 wide, a text seven rows on
    // (56) is skipped and one eight rows on (64) is drawn.
    float sum = static_cast<float>(dateLabel_->Width);
    for (int i = 0; i < RowCount(); ++i) {
        if (!IsRowVisible(i))
            continue;
        sum += itemWidth_;
        const CandleRow& r = RowAt(i);
        if (r.axisText.empty() || sum < dateLabel_->Width)
            continue;
        dateLabel_->Caption = r.axisText;
        // One label is moved from text to text, so its own place is put back after each paint.
        const int oldLeft = dateLabel_->Left, oldTop = dateLabel_->Top;
        dateLabel_->Left = left + ClampToInt(static_cast<double>(RowCentre(i))) - dateLabel_->Width / 2;
        dateLabel_->Top = top;
        dateLabel_->Paint();
        dateLabel_->Left = oldLeft;
        dateLabel_->Top = oldTop;
        sum = 0;
    }
}

int FlowChartUI::PriceLabelLeft(Control*) const { return numLabel_ ? numLabel_->Left : 0; }

void FlowChartUI::DrawPriceChart(Control* panel)
{
    if (!panel)
        return;
    if (RowCount() == 0) {
        PaintControlMoved(emptyLabel_, 0, 0);
        return;
    }
    Canvas& canvas = panel->GetCanvas();
    // Price labels reach half their height above the panel and the dates stand below it, so the
    // panel's clip is lifted.
    canvas.SetClipRect(nullptr);
    const int px = panel->Left, py = panel->Top, pw = panel->Width;
    const float h = static_cast<float>(panel->Height);
    if (DrawOutsideContent(panel))
        return;
    if (numLabel_) {
        const int oldTop = numLabel_->Top, oldLeft = numLabel_->Left;
        numLabel_->Left = PriceLabelLeft(panel);
        // The label is centred on the panel's top edge once; each label's y is then added as an
        // offset while painting.
        numLabel_->Top = py - numLabel_->Height / 2;
        numLabel_->Font.textColor = kWhite;
        for (const AxisLabel& label : axisLabels_) {
            numLabel_->Caption = label.text;
            SetDrawColor(&kGrid76);
            DrawLine(static_cast<float>(px), static_cast<float>(py + label.y), static_cast<float>(px + pw),
                     static_cast<float>(py + label.y), 1);
            PaintControlMoved(numLabel_, 0, label.y);
        }
        numLabel_->Top = oldTop;
        numLabel_->Left = oldLeft;
    }
    // Bodies and wicks are gathered and drawn in one call after the loop, with the averages after
    // them, so the lines run over the candles.
    std::vector<ColoredVertex> triangles;
    std::vector<float> lines[3];
    const int count = RowCount();
    const float w = itemWidth_;
    // The oldest row in each newest average: with 100 rows the five-row average covers 95 to 99,
    // so its triangle stands at 95. With too few rows the index is negative and no triangle is
    // drawn.
    const int markAt[3] = {count - 5, count - 20, count - 60};
    for (int i = 0; i < count; ++i) {
        if (!IsRowVisible(i))
            continue;
        const CandleRow& r = RowAt(i);
        const float c = RowCentre(i);
        const Color color = r.close > r.open ? kRise : r.close < r.open ? kFall : kWhite;
        const float yOpen = PriceY(r.open, h), yClose = PriceY(r.close, h);
        const float top = r.close > r.open ? yClose : yOpen;
        // Equal open and close would give a body of no height; one pixel keeps it visible.
        const float bodyHeight = std::max(1.0f, std::fabs(yOpen - yClose));
        // The body takes three quarters of the item width around the centre: an item 8 wide gives
        // a body of 6 with a gap of 1 on either side.
        const float bodyLeft = px + c - 0.375f * w, bodyY = py + top;
        AppendQuad(bodyLeft, bodyY, bodyLeft + 0.75f * w, bodyY + bodyHeight, color, triangles);
        const float yHigh = PriceY(r.high, h);
        const float wickLeft = px + c - 0.5f, wickY = py + yHigh;
        AppendQuad(wickLeft, wickY, wickLeft + 1.0f, wickY + (PriceY(r.low, h) - yHigh), color, triangles);
        for (int k = 0; k < 3; ++k) {
            // Rows without an average add no point, and the line joins the points around them
            // directly.
            if (!(r.average[k] > 0))
                continue;
            lines[k].push_back(px + c);
            lines[k].push_back(py + PriceY(r.average[k], h));
            if (i == markAt[k] && trianglePanel_) {
                canvas.SetPenColor(GetPaletteColor(kPalette[k]));
                // Canvas positions count from the panel's corner, so px and py are not added here,
                // unlike for the vertices and lines above.
                canvas.MoveTo(ClampToInt(static_cast<double>(c)) - trianglePanel_->Width / 2,
                              ClampToInt(static_cast<double>(h)) - trianglePanel_->Height);
                canvas.DrawGlyphSized(trianglePanel_->Width, trianglePanel_->Height, trianglePanel_->Glyph, true);
            }
        }
    }
    DrawPeriodTexts(panel, px, py + panel->Height);
    DrawColoredTriangles(triangles);
    for (int k = 0; k < 3; ++k) {
        const Color color = GetPaletteColor(kPalette[k]);
        SetDrawColor(&color);
        DrawPolyline(lines[k], 1);
    }
    if (markLabel_) {
        const int t = markLabel_->Width / 2;
        for (int i : {highestIndex_, lowestIndex_}) {
            if (i < 0 || i >= count || !IsRowVisible(i))
                continue;
            // One row both highest and lowest gets the high mark only.
            const bool high = i == highestIndex_;
            if (!high && lowestIndex_ == highestIndex_)
                continue;
            const CandleRow& r = RowAt(i);
            // Keeps the whole mark within the panel's width: a label 60 wide on a panel 500 wide
            // has its centre held between 30 and 470, even for a row at the edge.
            const int x = std::max(t, std::min(pw - t, ClampToInt(static_cast<double>(RowCentre(i)))));
            const float v = high ? r.high : r.low;
            // The mark of the high stands above its point and that of the low starts at its point,
            // so neither covers the candle.
            const int y = ClampToInt(static_cast<double>(PriceY(v, h))) - (high ? markLabel_->Height : 0);
            markLabel_->Caption = FormatPriceChange(v, v, false, false, false, IsPlain());
            const int oldLeft = markLabel_->Left, oldTop = markLabel_->Top;
            markLabel_->Left = px + x - t;
            markLabel_->Top = py + y;
            markLabel_->Paint();
            markLabel_->Left = oldLeft;
            markLabel_->Top = oldTop;
            canvas.SetPenColor(high ? kRed : kGreen);
            canvas.MoveTo(x - t, y);
            canvas.Rectangle(markLabel_->Width, markLabel_->Height);
        }
    }
    if (cursorMode_ && cursorX_ >= 0 && cursorY_ >= 0) {
        canvas.SetPenColor(kWhite);
        canvas.MoveTo(cursorX_, 0);
        canvas.LineTo(cursorX_, panel->Height);
        canvas.MoveTo(0, cursorY_);
        canvas.LineTo(pw, cursorY_);
        PlaceCursorDate(panel, px + cursorX_);
        if (yPanel_ && yLabel_) {
            const int oldPanel = yPanel_->Top, oldLabel = yLabel_->Top;
            yPanel_->Top = yLabel_->Top = py + cursorY_ - yPanel_->Height / 2;
            yPanel_->Paint();
            yLabel_->Paint();
            yPanel_->Top = oldPanel;
            yLabel_->Top = oldLabel;
        }
    }
}

void FlowChartUI::PlaceCursorDate(Control* panel, int x) { FlowStamps::PaintDateTag(xPanel_, xLabel_, panel, x); }

void FlowChartUI::DrawBands(Control* panel)
{
    if (!panel)
        return;
    const int hc = largeNameLabel_ ? largeNameLabel_->Height : 0;
    // The distance from one band to the next, caption included. With captions 20 high and a step
    // of 100, the plots start at 20, 120 and 220, are 80 high, and the captions sit at 0, 100 and
    // 200.
    const int d = BandStep(panel, hc);
    for (int k = 0; k < 3; ++k)
        DrawBand(panel, k, 0, hc + k * d, panel->Width, d - hc);
    // Captions come in a second pass, after all three bands, so that no band is painted over them.
    for (int k = 0; k < 3; ++k)
        FlowCaption::Paint(largeNameLabel_, captions_[k].get(), panel->Top + hc + k * d - hc);
    if (cursorMode_ && cursorX_ >= 0 && cursorY_ >= 0) {
        SetDrawColor(&kWhite);
        const float x = static_cast<float>(panel->Left + cursorX_);
        DrawLine(x, static_cast<float>(panel->Top), x, static_cast<float>(panel->Top + panel->Height), 1);
    }
}

void FlowChartUI::DrawBandGrid(Control* panel, int x0, int a, int b, int c, const std::vector<BandScale>& scales)
{
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    canvas.SetPenColor(kGrid);
    for (int k = 0; k < 3; ++k) {
        // Top, middle and bottom of the band: a start of 20 and a height of 80 put the lines at
        // 20, 60 and 100. Each scale supplies one value per line, printed without its fraction.
        const int y = a + k * c / 2;
        canvas.MoveTo(x0, y);
        canvas.LineTo(x0 + b, y);
        if (!numLabel_)
            continue;
        const int oldTop = numLabel_->Top, oldLeft = numLabel_->Left;
        numLabel_->Top = panel->Top + y - numLabel_->Height / 2;
        for (const BandScale& scale : scales) {
            char text[32];
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(scale.values[k]));
            numLabel_->Caption = text;
            numLabel_->Left = scale.left;
            numLabel_->Paint();
        }
        numLabel_->Top = oldTop;
        numLabel_->Left = oldLeft;
    }
}

void FlowChartUI::AddBar(std::vector<ColoredVertex>& out, Control* panel, int x0, int i, int top, int height,
                         const Color& color) const
{
    // The same three-quarter width and centre as the candle bodies, so a bar stands right under
    // its candle. The quad is added to out, and drawing it is left to the caller.
    const float left = panel->Left + x0 + RowCentre(i) - 0.375f * itemWidth_;
    const float y = static_cast<float>(panel->Top + top);
    AppendQuad(left, y, left + 0.75f * itemWidth_, y + static_cast<float>(height), color, out);
}

bool FlowChartUI::DrawListCell(Control*, int index, const ShapeRect& rect)
{
    if (!detailList_ || index < 0 || static_cast<size_t>(index) >= detailList_->Items.size())
        return true;
    const std::string& text = detailList_->Items[static_cast<size_t>(index)];
    TextStyle style = detailList_->Font;
    // The index runs through the flat list, so a remainder of zero is the date column, which keeps
    // the list's own colour. The other columns are coloured by the sign of their figure, with zero
    // in white.
    if (index % kColumns > 0) {
        int v = 0;
        ParseValue<int>(text, &v);
        style.textColor = v > 0 ? kRise : v < 0 ? kFall : kWhite;
    }
    // Drawn where the list visits the cell: the display's batches run on
    // across the cells' clips, texts and rules alike.
    Canvas& canvas = detailList_->GetCanvas();
    canvas.SetTextStyle(style);
    canvas.TextOut(text);
    canvas.SetPenColor(kGrid);
    canvas.MoveTo(rect.left, rect.top);
    canvas.LineTo(rect.right, rect.top);
    return true;
}
