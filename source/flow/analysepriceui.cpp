/*
 * Shows how a stock's volume is spread over its prices, together with its price line, a volume
 * panel, an order book and text read-outs, for spans of 1 to 240 days. SelectPeriod chooses the
 * span and requests data, RebuildSeries fills the line, and the price levels come from
 * RebuildDistribution for one day or from BuildPeriodLevels and CutBands for longer spans.
 * LayoutScales turns both into positions and UpdateInfo into text, which the paint methods then
 * use. Highlighted, hovered and ranked levels are raw pointers into dayLevels_ and periodLevels_,
 * so those lists have to be emptied through ClearDayLevels and ClearBands.
 */
#include "source/flow/analysepriceui.h"

#include "Vexo/base/color.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/flow/flowcursor.h"
#include "source/frame/keptcolumn.h"
#include "source/frame/appevents.h"
#include "source/frame/palette.h"
#include "source/frame/panelexpander.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanekbars.h"
#include "source/net/brisvanestock.h"
#include "source/realtime/fivepriceviewui.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace {

// Indexed by periodIndex_, which is also the number of the period's button, so the two orders must
// stay alike.
const int kPeriodDays[AnalysePriceUI::kPeriods] = {1, 3, 5, 10, 20, 60, 120, 240};
// OpenGL's GL_TRIANGLE_STRIP, the primitive of the shaded area.
constexpr int kTriangleStrip = 5;

uint32_t Pack(const Color& c) { return c.ToRGBA32(); }

// Alpha sits in the top byte, so the mask keeps the three colour channels and the shift places the
// new value, expected to be 0 to 255.
uint32_t WithAlpha(uint32_t packed, uint32_t alpha) { return (packed & 0x00FFFFFFu) | (alpha << 24); }

ColoredVertex Vertex(float x, float y, uint32_t packed)
{
    // Red is the lowest byte and alpha the highest: 0x80FF0000 unpacks to blue 255 with alpha 128.
    ColoredVertex v;
    v.x = x;
    v.y = y;
    v.r = static_cast<uint8_t>(packed & 0xFF);
    v.g = static_cast<uint8_t>((packed >> 8) & 0xFF);
    v.b = static_cast<uint8_t>((packed >> 16) & 0xFF);
    v.a = static_cast<uint8_t>(packed >> 24);
    return v;
}

// A label's characters from index `from`, at most n, cut safely on a short text.
std::string Part(const std::string& text, size_t from, size_t n = std::string::npos)
{
    // The test is needed because substr throws when the start lies beyond the end of the text.
    return from < text.size() ? text.substr(from, n) : std::string();
}

// Hundredths of a price as the 1-day levels count them, held to a range
// that a corrupt quote cannot push past.
int64_t Hundredths(double price)
{
    // The small addition lifts a price that binary storage left just under its tick before the
    // cast truncates: 10.0499999 becomes 1005, not 1004.
    const double v = (price + 0.00005) * 100.0;
    if (!std::isfinite(v))
        return 0;
    return static_cast<int64_t>(std::max(-1e12, std::min(1e12, v)));
}

// Key of a price in ten-thousandths, for finding equal prices quickly.
int64_t PriceKey(double price)
{
    // Prices that are not finite get a key of their own, outside the clamped range of the others.
    // An ordinary 12.35 becomes 123500.
    if (!std::isfinite(price))
        return INT64_MIN;
    return static_cast<int64_t>(std::llround(std::max(-1e12, std::min(1e12, price * 10000.0))));
}

// Stamps are moved and captioned for one paint, then put back.
class StampPlace {
public:
    // Remembers Left and Top alone, so the last caption written stays in the control. A null
    // control is accepted and makes both ends do nothing.
    explicit StampPlace(Control* c) : control_(c), left_(c ? c->Left : 0), top_(c ? c->Top : 0) {}
    ~StampPlace()
    {
        if (control_) {
            control_->Left = left_;
            control_->Top = top_;
        }
    }
    // A copy would put the same control back a second time, possibly after it had been moved
    // again.
    StampPlace(const StampPlace&) = delete;
    StampPlace& operator=(const StampPlace&) = delete;

private:
    Control* control_;
    int left_, top_;
};

}  // namespace

AnalysePriceUI::AnalysePriceUI(ViewPageframeUI* host) : CustomUI("AnalysePriceUI"), host_(host)
{
    // The page stretches to the area it is given, in x and y alike.
    SetScaleLayout(false);
}

AnalysePriceUI::~AnalysePriceUI() = default;

std::unique_ptr<UI> AnalysePriceUI::CreateInstance() const { return std::make_unique<AnalysePriceUI>(host_); }

const std::vector<std::string>& AnalysePriceUI::BoundNames()
{
    static const std::vector<std::string> names = {
        "BgPanel",         "ChartPanel",      "VolumePanel",     "GroupPanel",      "GroupItemPanel",
        "XPanel",          "XLabel",          "YPanel",          "YLabel",          "TimeLabel",
        "NumLabel",        "DateTimeButton0", "DateTimeButton1", "DateTimeButton2", "DateTimeButton3",
        "DateTimeButton4", "DateTimeButton5", "DateTimeButton6", "DateTimeButton7", "Description",
        "GroupHTML",       "FivePricePanel",  "ViewButton0",     "ViewButton1",     "DetailBasePanel"};
    return names;
}

FivePriceViewUI* AnalysePriceUI::GetFivePrice() const { return fivePrice_.Peek(*this); }

bool AnalysePriceUI::IsPlain() const { return host_ && host_->IsSelectedPlainStock(); }

// The clamp keeps a bad index inside the table; index 5, for example, gives 60 days.
int AnalysePriceUI::GetPeriodDays() const { return kPeriodDays[std::max(0, std::min(kPeriods - 1, periodIndex_))]; }

// Longer spans use coarser bars to limit the number of points: 5 minutes up to 10 days, 15 for 20
// days, 30 for 60. Indexes 6 and 7 take daily candles instead.
int AnalysePriceUI::MinuteInterval() const { return periodIndex_ <= 3 ? 5 : periodIndex_ == 4 ? 15 : 30; }

std::string AnalysePriceUI::FormatPrice(float price) const
{
    char text[64];
    // priceFormat_ is used as a printf format and must hold exactly one conversion for a double.
    // Until RebuildDistribution has set it, prices show two decimals.
    std::snprintf(text, sizeof text, priceFormat_.empty() ? "%.2f" : priceFormat_.c_str(), static_cast<double>(price));
    return text;
}

Color AnalysePriceUI::GetRankColor(int rank)
{
    // Rank 0 is the largest volume. Ranks from 2 upwards share one colour, so the number of ranked
    // items is not limited.
    return ParseHexColor(StringPreset::GetString(rank <= 0       ? StringId::kFirstBandColour
                                                     : rank == 1 ? StringId::kSecondBandColour
                                                                 : StringId::kOtherBandColour));
}

// ---- creation, sizing, showing ----

void AnalysePriceUI::OnCreate(CreateContext* context)
{
    // Any control may be missing from the layout, which leaves a null pointer behind; the rest of
    // the class tests its controls before use for that reason.
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    chartPanel_ = Bind("ChartPanel");
    volumePanel_ = Bind("VolumePanel");
    groupPanel_ = Bind("GroupPanel");
    groupItemPanel_ = Bind("GroupItemPanel");
    // Both panels share these handlers, because the cross-hair picks a point by x alone and the
    // two panels plot the same points.
    for (Control* panel : {chartPanel_, volumePanel_}) {
        if (!panel)
            continue;
        panel->handlers.onMouseMove = ControlHandlers::Bind(this, &AnalysePriceUI::OnChartMouseMove);
        panel->handlers.onDoubleClick = ControlHandlers::Bind(this, &AnalysePriceUI::OnChartDoubleClick);
    }
    if (chartPanel_)
        chartPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalysePriceUI::PaintChart);
    if (volumePanel_)
        volumePanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalysePriceUI::PaintVolume);
    if (groupPanel_)
        groupPanel_->handlers.onMouseUp = ControlHandlers::Bind(this, &AnalysePriceUI::OnBandColumnMouseUp);
    if (groupItemPanel_) {
        groupItemPanel_->handlers.onMouseMove = ControlHandlers::Bind(this, &AnalysePriceUI::OnBandItemsMouseMove);
        groupItemPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalysePriceUI::PaintBandItems);
    }
    // These controls serve as stamps: the paint methods move, caption and paint them by hand, some
    // of them many times in one pass.
    xPanel_ = HiddenWidget("XPanel");
    xLabel_ = HiddenWidget<Label>("XLabel");
    yPanel_ = HiddenWidget("YPanel");
    yLabel_ = HiddenWidget<Label>("YLabel");
    timeLabel_ = HiddenWidget<Label>("TimeLabel");
    numLabel_ = HiddenWidget<Label>("NumLabel");
    // The handler passes the pressed button itself, and SelectPeriod finds the period by comparing
    // pointers.
    for (int i = 0; i < kPeriods; ++i)
        if ((dateButtons_[i] = Bind<Button>("DateTimeButton" + std::to_string(i))))
            dateButtons_[i]->handlers.onMouseUp = [this](Control* sender, int, int, int) { SelectPeriod(sender); };
    description_ = Bind<HTMLViewer>("Description");
    groupHTML_ = Bind<HTMLViewer>("GroupHTML");
    fivePricePanel_ = Bind("FivePricePanel");
    for (int i = 0; i < kViewButtons; ++i)
        if ((viewButtons_[i] = Bind<Button>("ViewButton" + std::to_string(i))))
            viewButtons_[i]->handlers.onMouseUp = [this](Control* sender, int, int, int) { SelectView(sender); };
    // The background panel becomes the anchor and its size the design size against which the page
    // is stretched.
    if (YRObject* anchor = GetProject().FindObject("BgPanel")) {
        if (context)
            context->Anchor = anchor;
        if (bgPanel_)
            SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    }
}

void AnalysePriceUI::OnUnload()
{
    // Levels, bands and the expander go before the base class unloads the page, since the expander
    // was built on one of the project's objects.
    ClearDayLevels();
    ClearBands();
    if (detailExpander_)
        detailExpander_->Release();
    detailExpander_.reset();
    CustomUI::OnUnload();
}

void AnalysePriceUI::OnSize(int width, int height)
{
    // The expander was given the detail panel's old height. It is released before the base class
    // resizes the controls and made again below from the new height.
    if (detailExpander_)
        detailExpander_->Release();
    detailExpander_.reset();
    CustomUI::OnSize(width, height);
    // In a narrow page area the order book keeps the type of a full page.
    KeepColumnAtWindowScale(*this, fivePricePanel_);
    // Points store x and width as fractions of this value, so a resize does not require a new
    // series.
    chartWidth_ = chartPanel_ ? static_cast<float>(chartPanel_->Width) : 0.0f;
    YRObject* detail = GetProject().FindObject("DetailBasePanel");
    if (detail && detail->GetControl())
        detailExpander_ = std::make_unique<PanelExpander>(this, detail, detail->GetControl()->Height, true);
}

void AnalysePriceUI::PlaceFivePrice()
{
    if (!fivePricePanel_)
        return;
    FivePriceViewUI* child = fivePrice_.Get(*this);
    if (!child)
        return;
    // The order book is a page of its own and does not follow the panel by itself, so size and
    // position are copied whenever the panel changes.
    child->ResizeTo(fivePricePanel_->Width, fivePricePanel_->Height);
    child->MoveTo(fivePricePanel_->Left, fivePricePanel_->Top);
}

void AnalysePriceUI::Relayout()
{
    // The order counts: the expander acts first, then the panel gets its final height, and
    // PlaceFivePrice copies the result. With the background ending at 600 and the panel's top at
    // 200, the height is 400.
    if (detailExpander_)
        detailExpander_->SetExpanded(periodIndex_ != 0);
    // The order book runs down to the page's bottom at every window size.
    if (bgPanel_ && fivePricePanel_)
        fivePricePanel_->Height = std::max(0, bgPanel_->Top + bgPanel_->Height - fivePricePanel_->Top);
    PlaceFivePrice();
    LayoutScales();
}

void AnalysePriceUI::OnVisibleChanged(bool shown)
{
    CustomUI::OnVisibleChanged(shown);
    if (!shown || !IsLoaded())
        return;
    // Becoming visible starts from scratch: old levels, cursor and pending work are dropped, the
    // child gets the selected stock, and the one-day period is chosen. Events were ignored while
    // hidden, so nothing kept earlier is relied on.
    Relayout();
    ClearBands();
    ClearDayLevels();
    rebuildPending_ = false;
    cursorShown_ = false;
    highlightedLevel_ = nullptr;
    if (FivePriceViewUI* child = fivePrice_.Get(*this))
        child->SetStock(host_ ? host_->GetSelectedCode() : std::string());
    SelectPeriod(dateButtons_[0]);
}

void AnalysePriceUI::Update(float dt)
{
    CustomUI::Update(dt);
    // However many events set the flag between two updates, the distribution is rebuilt once.
    if (!rebuildPending_)
        return;
    RebuildDistribution();
    rebuildPending_ = false;
}

// ---- periods and views ----

void AnalysePriceUI::SelectPeriod(Control* button)
{
    // Presses the matching button, requests what is lacking, builds the longer period's levels and
    // arranges the panels before it rebuilds the line. A null or unknown button releases all
    // buttons but leaves periodIndex_ as it was.
    highlightedLevel_ = topLevel_;
    const int old = periodIndex_;
    for (int i = 0; i < kPeriods; ++i) {
        if (!dateButtons_[i])
            continue;
        const bool down = button && dateButtons_[i] == button;
        dateButtons_[i]->Down = down;
        if (down)
            periodIndex_ = i;
    }
    GameCenter* center = GameCenter::Get();
    const std::string symbol = host_ ? host_->GetSelectedCode() : std::string();
    if (periodIndex_ != 0 && center) {
        // The last span's list stands for the whole set: if it is empty the sums are requested,
        // and their arrival event calls BuildPeriodLevels again. The call just below works with
        // whatever is present now.
        if (center->GetPriceVolumes(GameCenter::kPriceVolumeSpans - 1).empty())
            center->RequestPriceVolumeSum(symbol, true);
        BuildPeriodLevels();
        // Pressing the current period again rebuilds it without another request for bars. The two
        // longest periods share one daily candle list, so that is requested just when empty.
        if (periodIndex_ != old) {
            if (periodIndex_ <= 5)
                center->RequestKLineHistory(MinuteInterval(), symbol, GetPeriodDays(), false);
            else if (center->CandleList(GameCenter::kCandleDay).Count() == 0)
                center->RequestCandles(symbol, kCandleRequest, false, false);
        }
    }
    if (detailExpander_)
        detailExpander_->SetExpanded(periodIndex_ != 0);
    if (bgPanel_ && fivePricePanel_)
        fivePricePanel_->Height = std::max(0, bgPanel_->Top + bgPanel_->Height - fivePricePanel_->Top);
    PlaceFivePrice();
    // A stock chosen while the page is hidden leaves the ladder hidden with it.
    if (FivePriceViewUI* child = fivePrice_.Get(*this))
        if (IsVisible())
            child->SetVisible(true);
    // A collapsed detail panel shows both parts of the order book with no button down. When
    // expanded, the ladder stays chosen if its button was down; otherwise the details are shown.
    const bool collapsed = !detailExpander_ || !detailExpander_->IsExpanded();
    if (collapsed)
        SelectView(nullptr);
    else
        SelectView(viewButtons_[0] && viewButtons_[0]->Down ? viewButtons_[0] : viewButtons_[1]);
    // This also closes the cross-hair, so an index from the old period cannot carry over. For one
    // day the levels stay empty until the next Update acts on rebuildPending_.
    ClearDayLevels();
    RebuildSeries();
    rebuildPending_ = true;
}

void AnalysePriceUI::SelectView(Control* button)
{
    for (Button* b : viewButtons_)
        if (b)
            b->Down = button && b == button;
    // No button means both parts. A press on anything but the first button gives the details.
    const int mode = !button                                      ? kModeBoth
                     : viewButtons_[0] && button == viewButtons_[0] ? kModeLadder
                                                                    : kModeDetails;
    if (FivePriceViewUI* child = fivePrice_.Get(*this))
        child->SetMode(mode);
}

// ---- events and keys ----

void AnalysePriceUI::ResetForStock()
{
    // The former stock's levels, bands and line are dropped before the child and the period move
    // to the new code.
    ClearBands();
    ClearDayLevels();
    UpdateInfo();
    series_.clear();
    cursorShown_ = false;
    if (FivePriceViewUI* child = fivePrice_.Get(*this))
        child->SetStock(host_ ? host_->GetSelectedCode() : std::string());
    SelectPeriod(dateButtons_[0]);
}

void AnalysePriceUI::OnEvent(const UIEvent& event, bool* handled)
{
    // Nothing is missed by ignoring events while hidden, because OnVisibleChanged rebuilds
    // everything when the page is shown.
    if (!IsLoaded() || !IsVisible() || !handled)
        return;
    switch (event.id) {
    case RTContext::kEventKeyDown:
        // Keys are taken while the cross-hair is on; otherwise they go on to the base class.
        if (cursorShown_) {
            OnKey(event.value);
            *handled = true;
            return;
        }
        break;
    case kEventDailyReset:
    case kEventStockSelected:
        ResetForStock();
        break;
    case kEventQuoteFound:
        rebuildPending_ = true;
        // The frame's bars now end with the live quote's minute.
        if (periodIndex_ == 0)
            RebuildSeries();
        break;
    case kEventQuoteRefreshed:
        // The day's line and its read-out end at the frame's live quote, the
        // price its header shows, not at the last minute the bars brought.
        if (periodIndex_ == 0)
            RebuildSeries();
        break;
    case kEventBarsLoaded:
        if (periodIndex_ == 0) {
            RebuildSeries();
            rebuildPending_ = true;
        }
        break;
    case kEventMinuteBars:
    case GameCenter::kMsgCandles:
    case GameCenter::kMsgKLineHistory:
        // The series is rebuilt for the period selected now, whichever reply has come, so a late
        // reply for an earlier choice cannot switch the display.
        RebuildSeries();
        break;
    case GameCenter::kMsgPriceVolumeSum:
        // A value other than 0 keeps the present levels. The event ends here in both cases and
        // does not reach the base class.
        if (event.value == 0)
            BuildPeriodLevels();
        *handled = true;
        return;
    default:
        break;
    }
    CustomUI::OnEvent(event, handled);
}

void AnalysePriceUI::OnKey(int key)
{
    const int n = static_cast<int>(series_.size());
    // Keys 37 and 39 step one point back or forward and stop at the ends of the series. UpdateInfo
    // then moves both cursor lines to the new point.
    if (key == 37 || key == 39) {
        if (n == 0)
            return;
        cursorIndex_ = std::max(0, std::min(n - 1, cursorIndex_ + (key == 37 ? -1 : 1)));
        UpdateInfo();
        return;
    }
    if (key != 38 && key != 40)
        return;
    // Keys 38 and 40 move just the horizontal line, by one pixel, away from the point's own price.
    // The next UpdateInfo puts it back.
    cursorY_ += key == 38 ? -1 : 1;
    const int rows = chartPanel_ ? chartPanel_->Height - 2 * axisMargin_ : 0;
    // Reads the price under the line from the axis: with 110 at the top, 100 at the bottom and 200
    // rows, row 50 gives 107.50.
    if (yLabel_ && rows > 0)
        yLabel_->Caption =
            FormatPrice(axisTop_ - (axisTop_ - axisBottom_) * static_cast<float>(cursorY_) / static_cast<float>(rows));
}

// ---- the price line ----

void AnalysePriceUI::RebuildSeries()
{
    // Empties the line first, so a builder that returns early for lack of data leaves an empty
    // series and not the one of another period.
    series_.clear();
    if (periodIndex_ == 0)
        BuildMinuteSeries();
    else if (periodIndex_ <= 5)
        BuildHistorySeries(MinuteInterval());
    else
        BuildCandleSeries();
    // One-day bars bring their own average; for longer periods a running average weighted by
    // volume is worked out here. A price of 10 with volume 100, then 11 with 300, gives 4300 / 400
    // = 10.75 at the second point.
    if (periodIndex_ > 0) {
        double amount = 0, volume = 0;
        for (SeriesPoint& p : series_) {
            amount += static_cast<double>(p.price) * p.volume;
            volume += p.volume;
            // Before the first traded volume the average is the point's own price.
            p.averagePrice = volume > 0 ? static_cast<float>(amount / volume) : p.price;
        }
    }
    // The exact maximum is taken before LayoutScales, which rounds it up for the axis.
    volumeAxisMax_ = 0;
    for (const SeriesPoint& p : series_)
        volumeAxisMax_ = std::max(volumeAxisMax_, p.volume);
    // A shorter series must not leave the cross-hair past its end.
    cursorIndex_ = FlowCursor::Clamp(cursorIndex_, static_cast<int>(series_.size()));
    LayoutScales();
    UpdateInfo();
}

void AnalysePriceUI::BuildMinuteSeries()
{
    StockInfo* stock = host_ ? host_->GetStock() : nullptr;
    // The session length is a divisor below, so a stock without one gives no line.
    if (!stock || stock->tradingSeconds <= 0)
        return;
    const float session = static_cast<float>(stock->tradingSeconds);
    const std::vector<ViewPageframeUI::KBarEntry>& bars = host_->GetBars();
    series_.reserve(bars.size());
    for (const ViewPageframeUI::KBarEntry& bar : bars) {
        SeriesPoint p;
        p.label = bar.time;
        // The position follows the time within the session, so minutes without a bar leave a gap.
        // In a session of 16200 seconds, an offset of 8100 lands at 0.5.
        p.x = static_cast<float>(bar.offset) / session;
        p.width = 60.0f / session;
        p.price = bar.close;
        p.volume = std::max(0, bar.volume);
        p.averagePrice = bar.avgPrice;
        series_.push_back(std::move(p));
    }
}

void AnalysePriceUI::BuildHistorySeries(int interval)
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    std::string symbol;
    // A copy: a worker may replace the stored text while it is read.
    const std::string text = center->GetKLineHistory(interval, &symbol);
    // The stored text may belong to a stock chosen earlier; it is used just when its symbol
    // matches the current selection.
    if (text.empty() || (host_ && symbol != host_->GetSelectedCode()))
        return;
    BrisvaneKBars parsed;
    parsed.ParseBody(text);
    const std::vector<KBar>& bars = parsed.Bars();
    const float n = static_cast<float>(bars.size());
    series_.reserve(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        SeriesPoint p;
        p.label = bars[i].time;
        // Bars are spaced evenly by index, which closes the hours and days without trading. Four
        // bars start at 0, 0.25, 0.5 and 0.75.
        p.x = static_cast<float>(i) / n;
        p.width = 1.0f / n;
        p.price = bars[i].close;
        p.volume = std::max(0, bars[i].volume);
        series_.push_back(std::move(p));
    }
}

void AnalysePriceUI::BuildCandleSeries()
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
    const int days = GetPeriodDays();
    const int count = candles.Count();
    const float w = 1.0f / static_cast<float>(days);
    float x = 0;
    // Takes the newest entries of the list. With 100 candles and 120 days the index starts at -20,
    // and the negative ones are skipped without advancing x, so the line begins at the left edge
    // and ends short of the right.
    for (int i = count - days; i < count; ++i) {
        if (i < 0)
            continue;
        RefPtr<GameCenter::CandleChartData> item = candles.Get(static_cast<uint32_t>(i));
        if (!item)
            continue;
        SeriesPoint p;
        const std::string& key = item->key;
        // Slashes go in after the fourth and sixth characters. UpdateInfo and TimeKey cut the
        // label by fixed positions and depend on this shape.
        p.label = key.size() >= 8 ? key.substr(0, 4) + "/" + key.substr(4, 2) + "/" + key.substr(6) : key;
        p.x = x;
        p.width = w;
        p.price = item->close;
        p.volume = std::max(0, item->volume);
        series_.push_back(std::move(p));
        x += w;
    }
}

// ---- levels and bands ----

void AnalysePriceUI::RebuildDistribution()
{
    ClearDayLevels();
    StockInfo* stock = host_ ? host_->GetStock() : nullptr;
    if (!stock)
        return;
    // Longer periods already have their levels from BuildPeriodLevels, so just the axis is taken
    // from them. An empty list keeps the former axis.
    if (periodIndex_ > 0) {
        if (!periodLevels_.empty()) {
            referencePrice_ = static_cast<float>(stock->referencePrice);
            axisTop_ = periodLevels_.front()->price;
            axisBottom_ = periodLevels_.back()->price;
        }
        LayoutScales();
        UpdateInfo();
        return;
    }
    const int tick = ChooseAxisFormat(static_cast<float>(stock->dayLow), priceFormat_);
    // Counting in whole hundredths avoids float error in the number of levels. A tick of 0 or less
    // would break the division, and a high below the low has no levels.
    const int64_t low = Hundredths(stock->dayLow), high = Hundredths(stock->dayHigh);
    if (tick > 0 && high >= low) {
        // The frame counts at most kMaxDayLevels ticks up from the day's low.
        const int count = static_cast<int>(std::min<int64_t>((high - low) / tick + 1, kMaxDayLevels));
        const int* histogram = host_->GetHistogram();
        dayLevels_.resize(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            auto level = std::make_unique<PriceLevel>();
            level->price = static_cast<float>(static_cast<double>(low + static_cast<int64_t>(k) * tick) / 100.0 + 0.000005);
            // Counter k belongs to the k-th tick above the low: indexed, not
            // searched by price, which a float cannot hold closely enough
            // for the dearer stocks.
            level->volume = histogram ? std::max(0, histogram[k]) : 0;
            // Filled from the low upwards but stored from the end, so the highest price comes
            // first. The axis limits and the rows in LayoutScales rely on that order.
            dayLevels_[static_cast<size_t>(count - 1 - k)] = std::move(level);
        }
    }
    if (!dayLevels_.empty()) {
        referencePrice_ = static_cast<float>(stock->referencePrice);
        axisTop_ = dayLevels_.front()->price;
        axisBottom_ = dayLevels_.back()->price;
        // The levels are held by unique_ptr, so these plain pointers stay valid until dayLevels_
        // is cleared.
        std::vector<PriceLevel*> levels;
        levels.reserve(dayLevels_.size());
        for (auto& level : dayLevels_)
            levels.push_back(level.get());
        topLevel_ = ColorLevelsByRank(levels);
    }
    LayoutScales();
    UpdateInfo();
}

void AnalysePriceUI::BuildPeriodLevels()
{
    GameCenter* center = GameCenter::Get();
    BrisvaneStock* feed = host_ ? host_->GetSubscription() : nullptr;
    StockInfo* stock = host_ ? host_->GetStock() : nullptr;
    // Returning before ClearBands leaves the existing bands in place while a source is absent.
    if (!center || !feed || !stock || periodIndex_ <= 0)
        return;
    ClearBands();
    // The summed volumes of the period form the base, to which the trades below are added.
    for (const GameCenter::PriceVolume& pv : center->GetPriceVolumes(periodIndex_)) {
        auto level = std::make_unique<PriceLevel>();
        level->price = pv.price;
        level->volume = std::max(0, pv.volume);
        periodLevels_.push_back(std::move(level));
    }
    // The index stores positions in periodLevels_. Sorting must therefore wait until all trades
    // are merged; before that, levels may just be appended.
    PriceIndex index;
    for (size_t i = 0; i < periodLevels_.size(); ++i)
        index[PriceKey(periodLevels_[i]->price)].push_back(i);
    const std::vector<MatchRow>& rows = feed->GetRows();
    // One source at most is merged. The feed's own rows come first; the list for span 0 stands in
    // when there are none and the quote is a pre-open one.
    if (!rows.empty()) {
        for (const MatchRow& row : rows)
            MergeTrade(index, row.price, row.volume);
    } else if (stock->IsPreOpenQuote()) {
        for (const GameCenter::PriceVolume& pv : center->GetPriceVolumes(0))
            MergeTrade(index, pv.price, pv.volume);
    }
    if (!periodLevels_.empty()) {
        // MergeTrade appends new prices at the end, so the order from high to low has to be
        // restored before CutBands reads front and back as the limits.
        std::stable_sort(periodLevels_.begin(), periodLevels_.end(),
                         [](const std::unique_ptr<PriceLevel>& a, const std::unique_ptr<PriceLevel>& b) {
                             return a->price > b->price;
                         });
        CutBands();
    }
    // The axis is not set here; the next Update does so through RebuildDistribution.
    rebuildPending_ = true;
}

void AnalysePriceUI::MergeTrade(PriceIndex& index, double price, int volume)
{
    if (!std::isfinite(price))
        return;
    // Levels within 0.0001 of a trade lie at most two keys away, so five
    // look-ups find the same first level a walk of the whole list would.
    const int64_t key = PriceKey(price);
    // SIZE_MAX means that no level has been found yet.
    size_t best = SIZE_MAX;
    for (int64_t k = key - 2; k <= key + 2; ++k) {
        auto it = index.find(k);
        if (it == index.end())
            continue;
        // A near key is just a candidate and NearlyEqual makes the decision. The lowest position
        // wins when several levels match.
        for (size_t i : it->second)
            if (i < best && NearlyEqual(static_cast<double>(periodLevels_[i]->price), price))
                best = i;
    }
    const int32_t add = std::max(0, volume);
    if (best != SIZE_MAX) {
        // The sum is formed in 64 bits and stops at INT32_MAX, so a huge volume cannot turn
        // negative.
        const int64_t sum = static_cast<int64_t>(periodLevels_[best]->volume) + add;
        periodLevels_[best]->volume = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
        return;
    }
    auto level = std::make_unique<PriceLevel>();
    level->price = static_cast<float>(price);
    level->volume = add;
    // The key is taken from the float now stored, as for the other levels, because it may round
    // differently from the double passed in. Later trades at this price then find the new level.
    index[PriceKey(level->price)].push_back(periodLevels_.size());
    periodLevels_.push_back(std::move(level));
}

void AnalysePriceUI::CutBands()
{
    // Needs a non-empty list sorted from high to low; BuildPeriodLevels sees to both.
    const float top = periodLevels_.front()->price;
    const float bottom = periodLevels_.back()->price;
    const float h = (top - bottom) / kBands;
    std::string unused;
    // ChooseAxisFormat counts the tick in hundredths, hence the division. Its format text goes to
    // a throwaway string so that priceFormat_ stays untouched.
    const float t = static_cast<float>(ChooseAxisFormat(bottom, unused)) / 100.0f;
    // A tick of 0 would make fmod return NaN and spoil every band edge.
    if (!(t > 0) || !std::isfinite(top) || !std::isfinite(bottom))
        return;
    float cur = top;
    for (int i = 0; i < kBands; ++i) {
        const float next = cur - h;
        PriceBand& band = bands_[i];
        // Edges move onto the tick grid, the upper one up and the lower one down. With a tick of
        // 0.5, a part from 103.2 to 100.1 becomes 103.5 to 100.0. The next part would start at
        // 100.5, so it is pushed to 99.5, one tick below its neighbour.
        band.high = cur - static_cast<float>(std::fmod(static_cast<double>(cur), static_cast<double>(t))) + t;
        band.low = next - static_cast<float>(std::fmod(static_cast<double>(next), static_cast<double>(t)));
        if (i >= 1 && band.high >= bands_[i - 1].low)
            band.high = bands_[i - 1].low - t;
        cur = next;
    }
    for (auto& level : periodLevels_) {
        const int b = FindBand(level->price);
        // A price off the tick grid can fall between two bands; it is then counted in neither.
        if (b < 0)
            continue;
        PriceBand& band = bands_[b];
        band.levels.push_back(level.get());
        // Totals stop at INT32_MAX in the same way as the merged volumes.
        band.totalVolume = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(band.totalVolume) + level->volume, INT32_MAX));
        // The strict comparison lets the first of equal peaks win, which is the higher price in
        // this order. If nothing traded, the peak stays at its initial value.
        if (level->volume > band.peakVolume) {
            band.peakVolume = level->volume;
            band.peakPrice = level->price;
        }
    }
    // Levels are ranked within their own band, so every band that has levels shows a first-rank
    // colour.
    for (PriceBand& band : bands_)
        ColorLevelsByRank(band.levels);
    int order[kBands];
    for (int i = 0; i < kBands; ++i)
        order[i] = i;
    // Sorts band numbers, not the bands, whose order by price must remain. Totals of 50, 90 and 20
    // put band 1 first, then 0 and 2, and the colours follow that ranking.
    std::stable_sort(order, order + kBands,
                     [this](int a, int b) { return bands_[a].totalVolume > bands_[b].totalVolume; });
    for (int r = 0; r < kBands; ++r)
        bands_[order[r]].colour = Pack(GetRankColor(r));
    largestBand_ = order[0];
    selectedBand_ = largestBand_;
    hoveredBandLevel_ = nullptr;
}

int AnalysePriceUI::FindBand(float price) const
{
    // Both edges belong to a band. The result is -1 for a price outside all of them, and also for
    // NaN, since its comparisons fail.
    for (int i = 0; i < kBands; ++i)
        if (bands_[i].low <= price && price <= bands_[i].high)
            return i;
    return -1;
}

AnalysePriceUI::PriceLevel* AnalysePriceUI::ColorLevelsByRank(const std::vector<PriceLevel*>& levels) const
{
    if (levels.empty())
        return nullptr;
    // Sorts a copy, so the caller keeps its order by price while the levels themselves receive
    // their colours. Equal volumes keep their given order, and the first one is returned.
    std::vector<PriceLevel*> ranked(levels);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const PriceLevel* a, const PriceLevel* b) { return a->volume > b->volume; });
    const uint32_t colours[3] = {Pack(GetRankColor(0)), Pack(GetRankColor(1)), Pack(GetRankColor(2))};
    for (size_t r = 0; r < ranked.size(); ++r)
        ranked[r]->colour = colours[std::min<size_t>(r, 2)];
    return ranked.front();
}

void AnalysePriceUI::ClearBands()
{
    // Levels and bands go together, because each band and hoveredBandLevel_ hold pointers into
    // periodLevels_. A selected band of -1 means none.
    periodLevels_.clear();
    for (PriceBand& band : bands_)
        band = PriceBand();
    selectedBand_ = largestBand_ = -1;
    hoveredBandLevel_ = nullptr;
}

void AnalysePriceUI::ClearDayLevels()
{
    dayLevels_.clear();
    // These pointers would dangle once the levels are gone. The cross-hair is switched off at the
    // same time and its index forgotten.
    highlightedLevel_ = topLevel_ = hoveredBandLevel_ = nullptr;
    cursorShown_ = false;
    cursorIndex_ = -1;
}

// ---- scales ----

void AnalysePriceUI::LayoutScales()
{
    const int H = chartPanel_ ? chartPanel_->Height : 0;
    const float W = chartPanel_ ? static_cast<float>(chartPanel_->Width) : 0.0f;
    const std::vector<std::unique_ptr<PriceLevel>>& list = periodIndex_ > 0 ? periodLevels_ : dayLevels_;
    const int m = static_cast<int>(list.size());

    // Summed as a double, since many large volumes would overflow an int.
    double total = 0;
    for (const auto& level : list)
        total += level->volume;
    float maxShare = 0;
    if (total > 0) {
        for (const auto& level : list) {
            level->share = static_cast<float>(level->volume * 100.0 / total);
            maxShare = std::max(maxShare, level->share);
        }
    }
    // Rows of whole pixels while they fit; more levels than pixels share
    // them rather than all landing on the top row.
    float row = m > 0 ? static_cast<float>(H / m) : 0.0f;
    // The whole-number division gives rows of 13 pixels for 30 levels in 400. For 500 levels it
    // gives 0, and this line makes the rows 0.8 pixels high.
    if (m > 0 && row <= 0 && H > 0)
        row = static_cast<float>(H) / static_cast<float>(m);
    // A bar takes three quarters of its row but at most a fifth of the panel, so a few levels do
    // not become huge blocks. A row of 13 gives a bar of 9.75, and the rest leaves a margin of 1.
    barThickness_ = std::max(0.0f, std::min(static_cast<float>(H) * 0.2f, row * 0.75f));
    axisMargin_ = static_cast<int>((row - barThickness_) * 0.5f);
    if (maxShare > 0) {
        for (int i = 0; i < m; ++i) {
            PriceLevel& level = *list[static_cast<size_t>(i)];
            level.y = static_cast<float>(axisMargin_) + static_cast<float>(i) * row;
            // Lengths relate to the largest share, not to 100 percent: in a panel 300 wide, shares
            // of 40 and 10 give 300 and 75.
            level.length = W * level.share / maxShare;
            level.thickness = barThickness_;
        }
    }

    priceLabels_.clear();
    const float step = (axisTop_ - axisBottom_) * 0.25f;
    // Five prices divide the axis evenly, each placed as a fraction of the height inside the
    // margins, to line up with PriceToY. An axis without a range gets no labels.
    if (step > 0 && H > 0) {
        for (int u = 0; u < 5; ++u) {
            const float position =
                (static_cast<float>(axisMargin_) + static_cast<float>(u) * static_cast<float>(H - 2 * axisMargin_) * 0.25f) /
                static_cast<float>(H);
            priceLabels_.push_back({FormatPrice(axisTop_ - static_cast<float>(u) * step), position});
        }
    }

    // A one-day axis has fixed hours from 09:00 on a session of 4.5 hours, so 13:00 lands at 4 /
    // 4.5. The last entry marks the end without text.
    if (periodIndex_ == 0) {
        timeLabels_.clear();
        for (int k = 0; k < 5; ++k) {
            char text[16];
            std::snprintf(text, sizeof text, "%02d:00", 9 + k);
            timeLabels_.push_back({text, static_cast<float>(k) / 4.5f});
        }
        timeLabels_.push_back({std::string(), 1.0f});
    } else if (!series_.empty()) {
        timeLabels_.clear();
        const float n = static_cast<float>(series_.size());
        std::string previous;
        for (size_t i = 0; i < series_.size(); ++i) {
            // A label is due where the day or month changes. It is left out when closer than
            // 0.1333 of the width to the last one kept, so that texts do not run into each other.
            const std::string key = TimeKey(series_[i].label);
            if (key == previous)
                continue;
            previous = key;
            const float position = static_cast<float>(i) / n;
            if (timeLabels_.empty() || position - timeLabels_.back().position > 0.13333334f)
                timeLabels_.push_back({key, position});
        }
    }

    volumeLabels_.clear();
    if (volumeAxisMax_ <= 0)
        return;
    // Rounded up to a multiple of 3 and capped at the largest one an int can hold: 100 becomes
    // 102. A second call changes nothing, as a multiple of 3 rounds to itself.
    const int64_t top = std::min<int64_t>((static_cast<int64_t>(volumeAxisMax_) + 2) / 3 * 3, INT32_MAX / 3 * 3);
    volumeAxisMax_ = static_cast<int>(top);
    for (int k = 0; k < 3; ++k) {
        // Top, middle and bottom of the axis; a maximum of 102 is labelled 102, 51 and 0.
        const int64_t value = top - static_cast<int64_t>(k * static_cast<double>(top) * 0.5 + 0.5);
        volumeLabels_.push_back(
            {StringPreset::GetString(StringId::kFormatNumber, static_cast<int>(value)), static_cast<float>(k) * 0.5f});
    }
}

std::string AnalysePriceUI::TimeKey(const std::string& label) const
{
    // Daily candles are grouped by the first seven characters of the label, year and month; the
    // shorter periods by the five from index 5.
    return periodIndex_ >= 6 ? Part(label, 0, 7) : Part(label, 5, 5);
}

// ---- pointer and read-outs ----

AnalysePriceUI::PriceLevel* AnalysePriceUI::FindDayLevelAt(int sx, int sy) const
{
    if (!chartPanel_)
        return nullptr;
    // Takes page coordinates, with the panel's Left and Top included. The full panel width counts,
    // even beyond the end of a short bar, while the spaces between bars hit nothing.
    const float x = static_cast<float>(sx), y = static_cast<float>(sy);
    const float left = static_cast<float>(chartPanel_->Left), top = static_cast<float>(chartPanel_->Top);
    if (!(left < x && x < left + static_cast<float>(chartPanel_->Width)))
        return nullptr;
    for (const auto& level : dayLevels_)
        if (top + level->y < y && y < top + level->y + level->thickness)
            return level.get();
    return nullptr;
}

void AnalysePriceUI::OnChartMouseMove(Control* panel, int x, int y)
{
    if (!highlightedLevel_)
        highlightedLevel_ = topLevel_;
    if (panel) {
        PriceLevel* level = FindDayLevelAt(panel->Left + x, panel->Top + y);
        // Over a gap or a level without volume the previous highlight stays, so the read-out does
        // not flicker away.
        if (level && level->volume > 0)
            highlightedLevel_ = level;
    }
    if (cursorShown_) {
        pointerX_ = x;
        pointerY_ = y;
        HitTestCursor();
    } else {
        UpdateInfo();
    }
}

void AnalysePriceUI::OnChartDoubleClick(Control*, int, int x, int y)
{
    // Each double click toggles the cross-hair. Turning it off makes UpdateInfo fall back to the
    // last point of the series.
    cursorShown_ = !cursorShown_;
    if (!cursorShown_) {
        UpdateInfo();
        return;
    }
    pointerX_ = x;
    pointerY_ = y;
    HitTestCursor();
}

void AnalysePriceUI::HitTestCursor()
{
    if (series_.empty())
        return;
    const int n = static_cast<int>(series_.size());
    // The average distance between points; half of it on either side counts as being on a point.
    const float column = chartWidth_ / static_cast<float>(n);
    const float px0 = static_cast<float>(pointerX_);
    int taken = -1;
    for (int d = 0; d < n && taken < 0; ++d) {
        const float px = chartWidth_ * series_[static_cast<size_t>(d)].x;
        if (!(px >= 0 && px <= chartWidth_ + 0.5f))
            continue;
        // With four points on 400 pixels, x 160 is 40 from the point at 200 and picks that one. A
        // pointer in a gap lies left of the next point's reach, and the point before the gap is
        // taken.
        if (std::fabs(px0 - px) <= column / 2)
            taken = d;
        else if (px0 < px - column / 2)
            taken = std::max(0, d - 1);
    }
    // To the right of the last point nothing matches, so the last point is chosen.
    cursorIndex_ = taken < 0 ? n - 1 : taken;
    UpdateInfo();
}

void AnalysePriceUI::OnBandColumnMouseUp(Control* panel, int, int, int y)
{
    // A click outside all rows returns to the band with the largest volume.
    selectedBand_ = largestBand_;
    if (panel) {
        const float row = static_cast<float>(panel->Height - 2 * axisMargin_) / kBands;
        for (int i = 0; i < kBands; ++i) {
            const int top = static_cast<int>(static_cast<float>(i) * row + static_cast<float>(axisMargin_));
            if (top < y && static_cast<float>(y) < static_cast<float>(top) + row) {
                selectedBand_ = i;
                break;
            }
        }
    }
    // The hovered level belonged to the band shown before and must not be read out for the new
    // one.
    hoveredBandLevel_ = nullptr;
    UpdateInfo();
}

void AnalysePriceUI::OnBandItemsMouseMove(Control* panel, int x, int y)
{
    if (selectedBand_ < 0 || selectedBand_ >= kBands || !panel)
        return;
    const PriceBand& band = bands_[selectedBand_];
    const int W = panel->Width;
    const int m = static_cast<int>(band.levels.size());
    // Bar width and left edge repeat the formulas of PaintBandItems. A change in one needs the
    // same change in the other, or the pointer will pick a bar that is drawn elsewhere.
    const float bar = std::max(0.0f, std::min(static_cast<float>(m > 0 ? W / m : W) * 0.75f, static_cast<float>(W) * 0.2f));
    for (PriceLevel* level : band.levels) {
        // Spreads the bars by price, keeping the last one inside the panel: from 100 to 110 with a
        // width of 220 and a bar of 20, a price of 105 starts at 100. Equal edges would divide by
        // zero.
        const float left = band.high > band.low ? (level->price - band.low) * (static_cast<float>(W) - bar) / (band.high - band.low)
                                                : 0.0f;
        const float fx = static_cast<float>(x);
        if (left < fx && fx < left + bar && 0 < y && y < panel->Height) {
            hoveredBandLevel_ = level;
            break;
        }
    }
    UpdateInfo();
}

void AnalysePriceUI::UpdateInfo()
{
    // The read-out is written anew on each call, for the cross-hair's point or, without one, for
    // the last point of the series.
    if (description_)
        description_->Document.Clear();
    if (!series_.empty()) {
        cursorIndex_ = FlowCursor::Clamp(cursorIndex_, static_cast<int>(series_.size()));
        const bool atCursor = cursorShown_ && cursorIndex_ >= 0;
        const SeriesPoint& p = atCursor ? series_[static_cast<size_t>(cursorIndex_)] : series_.back();
        const float range = axisTop_ - axisBottom_;
        // Both cursor positions are relative to the panel and are what DrawCursor uses later. An
        // axis without a range puts the horizontal line at half height.
        cursorX_ = TruncToInt(static_cast<double>(chartWidth_) * p.x);
        const int height = chartPanel_ ? chartPanel_->Height : 0;
        cursorY_ = range > 0 ? TruncToInt(static_cast<double>(height) * (axisTop_ - p.price) / range) : height / 2;
        // Daily labels give month and day from index 5, minute labels the time of day from index
        // 11. Part returns an empty text if the label is too short.
        const std::string time = periodIndex_ >= 6 ? Part(p.label, 5, 5) : Part(p.label, 11, 5);
        if (xLabel_)
            xLabel_->Caption = time;
        if (yLabel_)
            yLabel_->Caption = FormatPrice(p.price);
        StockInfo* stock = host_ ? host_->GetStock() : nullptr;
        if (stock) {
            const float ref = static_cast<float>(stock->referencePrice);
            const bool plain = IsPlain();
            if (description_)
                description_->Document.Add(StringPreset::GetString(
                    StringId::kPriceMinuteLine, time, FormatPriceChange(ref, p.price, true, true, true, plain),
                    p.volume, FormatPriceChange(ref, p.averagePrice, false, true, true, plain)));
            // Longer periods describe the selected band; one day describes the highlighted level
            // instead.
            if (periodIndex_ > 0 && selectedBand_ >= 0 && selectedBand_ < kBands) {
                const PriceBand& b = bands_[selectedBand_];
                if (description_)
                    description_->Document.Add(StringPreset::GetString(StringId::kBandRange, ColorToHex(b.colour),
                                                                       FormatPrice(b.low), FormatPrice(b.high)));
                if (groupHTML_) {
                    groupHTML_->Document.Clear();
                    // A hovered level takes the place of the band's peak, while the total remains
                    // that of the whole band.
                    const float price = hoveredBandLevel_ ? hoveredBandLevel_->price : b.peakPrice;
                    const int volume = hoveredBandLevel_ ? hoveredBandLevel_->volume : b.peakVolume;
                    groupHTML_->Document.Add(
                        StringPreset::GetString(StringId::kBandVolume, ColorToHex(b.colour), b.totalVolume,
                                                FormatPriceChange(ref, price, true, true, true, plain), volume));
                    groupHTML_->LoadDocument();
                }
            } else if (periodIndex_ == 0 && highlightedLevel_ && description_) {
                description_->Document.Add(
                    StringPreset::GetString(StringId::kPriceLevelLine,
                                            FormatPriceChange(ref, highlightedLevel_->price, false, false, true, plain),
                                            highlightedLevel_->volume, static_cast<double>(highlightedLevel_->share)));
            }
        }
        // The details list follows the cross-hair in the one-day view, found by the time part of
        // the label.
        if (atCursor && periodIndex_ == 0)
            if (FivePriceViewUI* child = fivePrice_.Peek(*this))
                child->ScrollDetailsTo(Part(p.label, 11));
    }
    // Called even when the series is empty, so that the viewer also shows the cleared text.
    LoadReadOut();
}

void AnalysePriceUI::LoadReadOut()
{
    HTMLViewer* viewer = description_;
    if (!viewer)
        return;
    // Each entry is a line of its own (the later ones begin with a break).
    const size_t wanted = static_cast<size_t>(std::max(1, viewer->Document.Count()));
    // The callback answers whether the text is still too large: more lines than entries means that
    // one has wrapped, and the second test catches text taller than the viewer. Without a document
    // there is nothing to shrink.
    LoadShrunkToFit(*viewer, readOutSize_, [viewer, wanted] {
        const HTMLDocument* document = viewer->GetDocument();
        if (!document)
            return false;
        const size_t lines = document->GetLines().size();
        return lines > wanted ||
               viewer->LineOffset(static_cast<int32_t>(lines)) + viewer->ClientMargin > viewer->Height;
    });
}

// ---- painting ----

float AnalysePriceUI::PriceToY(float price, float h) const
{
    // The margin at top and bottom puts prices level with the middle of their bars' rows. With an
    // axis from 110 to 100, a height of 220 and a margin of 10, the price 107.5 is at 60.
    const float used = h - 2.0f * static_cast<float>(axisMargin_);
    const float range = axisTop_ - axisBottom_;
    // One level (or none) leaves the axis without a range: a centred line.
    if (!(range > 0) || !std::isfinite(range))
        return used * 0.5f + static_cast<float>(axisMargin_);
    return (axisTop_ - price) * used / range + static_cast<float>(axisMargin_);
}

void AnalysePriceUI::DrawTimeLabels(Control* panel)
{
    if (!panel || !timeLabel_)
        return;
    // The labels are painted below the panel, where its clip would cut them off.
    panel->GetCanvas().SetClipRect(nullptr);
    StampPlace keep(timeLabel_);
    for (const AxisLabel& label : timeLabels_) {
        timeLabel_->Caption = label.text;
        const int lx = TruncToInt(static_cast<double>(label.position) * chartWidth_);
        if (lx < 0 || lx >= panel->Width)
            continue;
        timeLabel_->Left = panel->Left + lx - timeLabel_->Width / 2;
        timeLabel_->Top = panel->Top + panel->Height;
        timeLabel_->Paint();
    }
}

void AnalysePriceUI::DrawAxisLabels(Control* panel, const std::vector<AxisLabel>& labels)
{
    if (!panel)
        return;
    panel->GetCanvas().SetClipRect(nullptr);
    const int L = panel->Left, T = panel->Top, W = panel->Width, H = panel->Height;
    std::vector<float> grid;
    grid.reserve(labels.size() * 4);
    for (const AxisLabel& label : labels) {
        // The grid lines are collected and drawn in one call, using the same truncated height as
        // the numbers below so that both match.
        const float ly = static_cast<float>(TruncToInt(static_cast<double>(H) * label.position));
        grid.insert(grid.end(), {static_cast<float>(L), T + ly, static_cast<float>(L + W), T + ly});
    }
    SetDrawColor(&kGrid);
    DrawLines(grid, 1);
    if (!numLabel_)
        return;
    StampPlace keep(numLabel_);
    for (const AxisLabel& label : labels) {
        const int ly = TruncToInt(static_cast<double>(H) * label.position);
        // Each number is centred on its line but held inside the panel: for a height of 200 and a
        // label of 16, the lowest one starts at 184 and not at 192.
        numLabel_->Top = std::max(T, std::min(T + H - numLabel_->Height, T + ly - numLabel_->Height / 2));
        numLabel_->Caption = label.text;
        numLabel_->Paint();
    }
}

void AnalysePriceUI::PaintChart(Control* panel)
{
    if (!panel)
        return;
    // Painting goes from back to front: levels or bands, shaded area, price line, average and
    // finally the cross-hair.
    DrawTimeLabels(panel);
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width), H = static_cast<float>(panel->Height);
    const float m = static_cast<float>(axisMargin_);
    const float U = H - 2 * m;
    if (periodIndex_ == 0) {
        DrawAxisLabels(panel, priceLabels_);
        const float b = barThickness_;
        std::vector<ColoredVertex> bars;
        for (const auto& level : dayLevels_) {
            const float t = T + level->y;
            // Levels outside the panel or without volume add no vertices.
            if (!(t + b >= T && t <= T + H && level->volume > 0 && level->length > 0))
                continue;
            // The highlighted level is opaque and the others are half transparent.
            const uint32_t colour = WithAlpha(level->colour, level.get() == highlightedLevel_ ? 255 : 128);
            if (b > 1) {
                AppendQuad(L, t, L + level->length, t + b, Color::FromPacked(colour), bars);
            } else {
                bars.push_back(Vertex(L, t, colour));
                bars.push_back(Vertex(L + level->length, t, colour));
            }
        }
        // The same test on the thickness has to decide here as in the loop, since thick bars were
        // stored as triangles and thin ones as pairs of line ends.
        if (b > 1)
            DrawColoredTriangles(bars);
        else
            DrawColoredLines(bars, 1);
    } else if (numLabel_) {
        // A box takes 90 percent of a band's share of the height, and a twentieth of the box is
        // left free above it.
        const float h = H * 0.9f / kBands;
        const float g = h * 0.05f;
        StampPlace keep(numLabel_);
        const int left = numLabel_->Left, right = numLabel_->Left + numLabel_->Width;
        std::vector<ColoredVertex> boxes;
        for (int i = 0; i < kBands; ++i) {
            const float y = static_cast<float>(i) * U / kBands + T + m + g;
            const int rect[4] = {left, TruncToInt(y), right, TruncToInt(y + h)};
            Color fill;
            fill.FromRGBA32(bands_[i].colour);
            fill.a = i == selectedBand_ ? 1.0f : 0.5f;
            AppendRoundRect(rect, &fill, nullptr, static_cast<float>(numLabel_->Height) * 0.2f, &boxes, nullptr);
        }
        // All boxes are drawn before the first text, so that no box covers a number.
        DrawColoredTriangles(boxes);
        for (int i = 0; i < kBands; ++i) {
            const PriceBand& band = bands_[i];
            // A band in which nothing traded has no peak price to write.
            if (!(band.peakPrice > 0))
                continue;
            const float y = static_cast<float>(i) * U / kBands + T + m + g;
            numLabel_->Top = TruncToInt((h - static_cast<float>(numLabel_->Height)) * 0.5f + y);
            numLabel_->Caption = FormatPrice(band.peakPrice);
            numLabel_->Paint();
            if (i != selectedBand_)
                continue;
            // The dashed line links the selected band to the price at which most of its volume was
            // traded.
            const float py = PriceToY(band.peakPrice, H);
            Color colour;
            colour.FromRGBA32(band.colour);
            colour.a = 1;
            SetDrawColor(&colour);
            DrawDashedLine(L, T + py, L + W, T + py, 1, 40);
        }
    }

    // The price line: one batch of coloured segments (and the area strip).
    const float refY = PriceToY(referencePrice_, H);
    std::vector<ColoredVertex> line, area;
    const uint32_t rise = Pack(kRise), fall = Pack(kFall), white = Pack(kWhite);
    const uint32_t periodColour = Pack(ParseHexColor(StringPreset::GetString(StringId::kSecondBandColour)));
    float px = 0, py = 0;
    for (size_t i = 0; i < series_.size(); ++i) {
        const SeriesPoint& p = series_[i];
        const float x = chartWidth_ * p.x, y = PriceToY(p.price, H);
        // A segment needs a point before it, so the first one just sets px and py at the end of
        // the loop.
        if (i > 0 && x >= 0) {
            if (periodIndex_ > 0) {
                line.push_back(Vertex(L + px, T + py, periodColour));
                line.push_back(Vertex(L + x, T + y, periodColour));
                // The area fades from the line down to alpha 16 at the bottom. With U 200 and y 50
                // the share is 95.25, which makes the alpha 111.
                const float share = U > 0 ? 127.0f * (U - y) / U : 0.0f;
                const int alpha = std::max(0, std::min(255, 16 + TruncToInt(static_cast<double>(share))));
                area.push_back(Vertex(L + x, T + y, WithAlpha(periodColour, static_cast<uint32_t>(alpha))));
                area.push_back(Vertex(L + x, T + H, WithAlpha(periodColour, 16)));
            } else if ((y - refY) * (py - refY) >= 0) {
                uint32_t colour = p.price > referencePrice_ ? rise : p.price < referencePrice_ ? fall : white;
                // A segment that ends exactly on the reference takes the colour of the side it
                // came from. Screen y grows downwards, so a smaller py means above the reference.
                if (p.price == referencePrice_)
                    colour = py < refY ? rise : py > refY ? fall : white;
                line.push_back(Vertex(L + px, T + py, colour));
                line.push_back(Vertex(L + x, T + y, colour));
            } else if (y != py) {
                // The segment passes through the reference, so it is split where it crosses and
                // each half gets its own colour. From y 40 to 80 over 10 pixels with the reference
                // at 60, the crossing is at 5.
                const float cross = (x - px) * (refY - py) / (y - py) + px;
                const bool above = p.price > referencePrice_;
                const uint32_t before = above ? fall : rise, after = above ? rise : fall;
                line.insert(line.end(), {Vertex(L + px, T + py, before), Vertex(L + cross, T + refY, before),
                                         Vertex(L + cross, T + refY, after), Vertex(L + x, T + y, after)});
            }
        }
        px = x;
        py = y;
    }
    // Drawn before the line so that the line stays on top. The vertices alternate between line and
    // bottom edge, as a triangle strip expects.
    if (!area.empty())
        DrawColoredArrays(area.data(), static_cast<int>(area.size()), kTriangleStrip);
    DrawColoredLines(line, 1);

    std::vector<float> average;
    average.reserve(series_.size() * 2);
    for (const SeriesPoint& p : series_) {
        average.push_back(L + chartWidth_ * p.x);
        average.push_back(T + PriceToY(p.averagePrice, H));
    }
    // Four numbers are two points, the least that make a line.
    if (average.size() >= 4) {
        SetDrawColor(&kYellow);
        DrawPolyline(average, 1);
    }
    DrawCursor(panel, false);
}

void AnalysePriceUI::PaintVolume(Control* panel)
{
    if (!panel)
        return;
    DrawTimeLabels(panel);
    DrawAxisLabels(panel, volumeLabels_);
    if (series_.empty() || volumeAxisMax_ < 1)
        return;
    const float L = static_cast<float>(panel->Left), T = static_cast<float>(panel->Top);
    const int64_t H = panel->Height;
    StockInfo* stock = host_ ? host_->GetStock() : nullptr;
    // The first bar needs something to compare with; without a stock it is compared with its own
    // price and turns out white.
    float previous = stock ? static_cast<float>(stock->matchExtra) : series_.front().price;
    const uint32_t rise = Pack(kRise), fall = Pack(kFall);
    std::vector<ColoredVertex> bars;
    bars.reserve(series_.size() * 6);
    for (const SeriesPoint& p : series_) {
        const uint32_t colour = p.price > previous ? rise : p.price < previous ? fall : 0xFFFFFFFFu;
        previous = p.price;
        const float centre = L + chartWidth_ * p.x;
        // A bar is centred on its point and covers three quarters of the point's slot, which
        // leaves a space between neighbours.
        const float half = chartWidth_ * p.width * 0.75f * 0.5f;
        // The cap on the axis in LayoutScales can lie just below the largest volume, so the volume
        // is limited to it.
        const int64_t volume = std::max(0, std::min(p.volume, volumeAxisMax_));
        // 64 bits: a tall panel times a large volume overflows an int.
        const float top = T + static_cast<float>(H * (volumeAxisMax_ - volume) / volumeAxisMax_);
        AppendQuad(centre - half, top, centre + half, T + static_cast<float>(H), Color::FromPacked(colour), bars);
    }
    DrawColoredTriangles(bars);
    DrawCursor(panel, true);
}

void AnalysePriceUI::DrawCursor(Control* panel, bool verticalOnly)
{
    // The series may have been rebuilt since the index was set, so it is checked again before
    // painting.
    if (!panel || !cursorShown_ || cursorIndex_ < 0 || cursorIndex_ >= static_cast<int>(series_.size()))
        return;
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    canvas.SetPenColor(kWhite);
    // Canvas positions start at the panel's corner, whereas the stamps below are placed in page
    // coordinates and need L and T.
    canvas.MoveTo(cursorX_, 0);
    canvas.LineTo(cursorX_, panel->Height);
    const int L = panel->Left, T = panel->Top, W = panel->Width, H = panel->Height;
    if (xPanel_ && xLabel_) {
        StampPlace keepPanel(xPanel_), keepLabel(xLabel_);
        xPanel_->Top = T + H;
        xLabel_->Top = xPanel_->Top + xPanel_->Height - xLabel_->Height;
        // The time box follows the line but stays within the panel: with a width of 400 and a box
        // of 60, a cursor at 390 puts its left edge at 340.
        const int left = std::max(L, std::min(L + W - xPanel_->Width, cursorX_ + L - xPanel_->Width / 2));
        xPanel_->Left = xLabel_->Left = left;
        xPanel_->Paint();
        xLabel_->Paint();
    }
    // The volume panel stops here, because the horizontal line marks a price and its scale shows
    // volumes.
    if (verticalOnly)
        return;
    canvas.MoveTo(0, cursorY_);
    canvas.LineTo(W, cursorY_);
    if (yPanel_ && yLabel_) {
        StampPlace keepPanel(yPanel_), keepLabel(yLabel_);
        yPanel_->Top = yLabel_->Top = T + cursorY_ - yPanel_->Height / 2;
        yPanel_->Paint();
        yLabel_->Paint();
    }
}

void AnalysePriceUI::PaintBandItems(Control* panel)
{
    if (!panel || selectedBand_ < 0 || selectedBand_ >= kBands)
        return;
    const PriceBand& band = bands_[selectedBand_];
    panel->GetCanvas().SetClipRect(nullptr);
    const int L = panel->Left, T = panel->Top, W = panel->Width, H = panel->Height;
    const int k = static_cast<int>(band.levels.size());
    const int col = k > 0 ? W / k : 0;
    // The same width rule as in OnBandItemsMouseMove: three quarters of a column and at most a
    // fifth of the panel.
    const float bar = std::max(0.0f, std::min(static_cast<float>(col) * 0.75f, static_cast<float>(W) * 0.2f));
    const float span = static_cast<float>(W) - bar;
    if (timeLabel_) {
        StampPlace keep(timeLabel_);
        for (int g = 0; g < 3; ++g) {
            timeLabel_->Caption = FormatPrice((band.high - band.low) * static_cast<float>(g) * 0.5f + band.low);
            // Half a bar is added because a price belongs to the middle of its bar; the three
            // labels stand below the lowest, middle and highest position.
            timeLabel_->Left = L + TruncToInt(g * span * 0.5 + bar * 0.5) - timeLabel_->Width / 2;
            timeLabel_->Top = T + H;
            timeLabel_->Paint();
        }
        for (int u = 0; u < 3; ++u) {
            // Marks zero, half and the full peak from the bottom up; the product is formed in 64
            // bits before it is halved.
            timeLabel_->Caption = std::to_string(static_cast<int64_t>(u) * band.peakVolume / 2);
            timeLabel_->Left = L - timeLabel_->Width;
            timeLabel_->Top = T + H - H * u / 2 - timeLabel_->Height / 2;
            timeLabel_->Paint();
        }
    }
    // A band whose levels all traded nothing has no bar heights to show.
    if (band.peakVolume <= 0)
        return;
    std::vector<ColoredVertex> bars;
    bars.reserve(band.levels.size() * 6);
    for (const PriceLevel* level : band.levels) {
        const float left = static_cast<float>(L) + (band.high > band.low ? (level->price - band.low) * span / (band.high - band.low) : 0.0f);
        const int64_t volume = std::max(0, std::min(level->volume, band.peakVolume));
        // The band's peak fills the whole height. With a height of 120 and a peak of 600, a volume
        // of 200 starts 80 pixels down and is 40 high.
        const float top = static_cast<float>(T + static_cast<int64_t>(H) * (band.peakVolume - volume) / band.peakVolume);
        const uint32_t colour = WithAlpha(level->colour, level == hoveredBandLevel_ ? 255 : 128);
        AppendQuad(left, top, left + bar, static_cast<float>(T + H), Color::FromPacked(colour), bars);
    }
    DrawColoredTriangles(bars);
}
