/*
 * Shows two stock indexes and the index futures as three stacked intraday charts, each under a
 * price header, beside an embedded page picked by the mode. Update subscribes to a feed topic
 * while its id is empty; feed events then come back carrying that id, and the matching handler
 * refreshes the header, the chart points and the price axis. Painting works from those stored
 * points, axis rows and bounds. Clearing an id is thus how a new subscription is asked for, and
 * showing the page or a daily reset does just that. The axis rows hold pixel positions, so a
 * change of size has to rescale them.
 */
#include "source/overview/marketui.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/formattext.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"
#include "source/overview/market1ui.h"
#include "source/overview/market2ui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

// Limits in bytes: SetHeader cuts the change text to the first and the whole formatted line to the
// second.
constexpr size_t kMaxChangeText = 63;
constexpr size_t kMaxHeaderText = 255;
// The bounds of a chart whose subscription holds nothing yet.
constexpr float kNoTop = 0.0f;
// Lies far above kNoTop, so the range is negative and DrawChart stops after the grid. The pair
// also serves BuildIndexAxis as start values for its search for the highest and lowest point.
constexpr float kNoBottom = 9999999.0f;


// The pieces between commas, empty ones dropped.
void SplitPieces(const std::string& row, std::vector<std::string>& pieces)
{
    // Dropped empty fields shift the later ones: "a,,b" gives "b" at index 1, not 2. Callers index
    // by non-empty pieces.
    pieces.clear();
    size_t start = 0;
    // The last piece has no comma, so the row's end stands in for it; start then becomes size + 1
    // and ends the loop.
    while (start <= row.size()) {
        size_t comma = row.find(',', start);
        if (comma == std::string::npos)
            comma = row.size();
        if (comma > start)
            pieces.emplace_back(row, start, comma - start);
        start = comma + 1;
    }
}

// Takes exactly count decimal digits from position from; with "20240305", from 4 and count 2 it
// gives 3. A short text, sign or space fails and leaves out as it was.
bool Digits(const std::string& text, size_t from, size_t count, int& out)
{
    if (text.size() < from + count)
        return false;
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

// A calendar date the day can lie on; anything else is a bad stamp.
bool PlausibleDate(int year, int month, int day)
{
    // The month is tested before DaysInMonth is called, so that call gets months 1 to 12 only.
    return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= TimeUtil::DaysInMonth(year, month);
}

// tm counts years from 1900 and months from 0, hence the two subtractions. The fields are not
// normalised here, so callers pass minutes below 60.
tm MakeTime(int year, int month, int day, int hour, int minute, int second)
{
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Reads the leading number: "12.5x" gives 12.5, and a text without one gives 0. strtof also takes
// "nan" and "inf", which DrawChart drops when the point's height is not finite.
float ParseFloat(const std::string& text)
{
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    return end == text.c_str() ? 0.0f : value;
}

// Truncation held to the int range; 0 for what is no number.
int TruncInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Casting a double outside the int range is undefined, so the clamp comes first; 2.0e9 is
    // below the int maximum of 2147483647.
    return static_cast<int>(std::clamp(value, -2.0e9, 2.0e9));
}

uint8_t Alpha(float value)
{
    if (!std::isfinite(value))
        return 0;
    // A point beyond the panel's edge asks for more than 255; the clamp keeps it at full strength
    // and keeps the cast defined.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

// A text stamp with its caption, painted at (left, top).
void PaintMoved(Label* label, const std::string& caption, int left, int top)
{
    if (!label)
        return;
    label->Caption = caption;
    // The shift is counted from the label's own place: a label at Left 10 wanted at 50 is moved by
    // 40. Its Left and Top are not assigned here, so one label can stamp many places.
    PaintControlMoved(label, left - label->Left, top - label->Top);
}

// Null when the feed does not exist, the topic has no subscription or it is of another type.
// Callers look it up again for each use instead of keeping the pointer.
SubscribedExponent* IndexSubscription(const std::string& topic)
{
    KezExponentStompClient* feed = KezExponentStompClient::Instance();
    return feed ? dynamic_cast<SubscribedExponent*>(feed->FindSubscription(topic)) : nullptr;
}

// The futures counterpart, with the same null cases.
SubscribedFuture* FutureSubscription(const std::string& destination)
{
    BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
    return feed ? dynamic_cast<SubscribedFuture*>(feed->FindSubscription(destination)) : nullptr;
}

} // namespace

// The same topic strings serve to subscribe in Update and to find the subscription later, so they
// are fetched once and kept. The mode decides which page Relayout embeds.
MarketUI::MarketUI(int mode)
    : CustomUI("MarketUI"),
      mode_(mode),
      tseTopic_(StringPreset::GetString(StringId::kMainIndexTopic)),
      twoTopic_(StringPreset::GetString(StringId::kSecondIndexTopic)),
      txfQuoteDestination_(StringPreset::GetString(StringId::kFuturesTopic)),
      txfKBarDestination_(StringPreset::GetString(StringId::kFuturesKBarTopic))
{
}

MarketUI::~MarketUI() = default;

Market1UI* MarketUI::GetMarket1() const { return market1_.Peek(*this); }

// The mode is handed on, so the new instance embeds the same kind of page.
std::unique_ptr<UI> MarketUI::CreateInstance() const { return std::make_unique<MarketUI>(mode_); }

// An empty result means that nothing is subscribed for that topic. Numbers other than 0, 1 and 2
// all give the K-bar id.
const std::string& MarketUI::GetSubscriptionId(int which) const
{
    switch (which) {
    case 0: return tseId_;
    case 1: return twoId_;
    case 2: return txfQuoteId_;
    default: return txfKBarId_;
    }
}

void MarketUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    // These prefixes make up the control names, such as "TSEViewer" and "TSEChartPanel". Their
    // order has to match the Chart values, which index the arrays filled below.
    static const char* const kNames[kCharts] = {"TSE", "TWO", "TXF"};
    bgPanel_ = Bind("BgPanel");
    basePanel_ = Bind("BgBasePanel");
    subPanel_ = Bind("SubPanel");
    for (int i = 0; i < kCharts; ++i) {
        viewers_[i] = Bind<HTMLViewer>(std::string(kNames[i]) + "Viewer");
        // The three panels share one paint handler; DrawChart tells them apart by comparing
        // pointers.
        if ((chartPanels_[i] = Bind(std::string(kNames[i]) + "ChartPanel")))
            chartPanels_[i]->handlers.onPaint = ControlHandlers::Bind(this, &MarketUI::DrawChart);
    }
    for (int i = 0; i < 2; ++i)
        separators_[i] = Bind("SeperatePanel" + std::to_string(i));
    markLabel_ = Bind<Label>("MarkLabel");
    twseLabel_ = Bind<Label>("TwseLabel");
    timeLabel_ = Bind<Label>("TimeLabel");
    // Text stamps the charts move and paint themselves.
    for (Label* stamp : {markLabel_, twseLabel_, timeLabel_})
        if (stamp)
            stamp->Hide();
    if (context && bgPanel_)
        context->Anchor = GetProject().FindObject("BgPanel");
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
}

void MarketUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    if (!bgPanel_ || !basePanel_)
        return;
    // The distance from the base panel's top to the background's bottom, so both lower panels end
    // flush with the background.
    const int reach = bgPanel_->Top + bgPanel_->Height - basePanel_->Top;
    basePanel_->Height = reach;
    if (subPanel_)
        subPanel_->Height = reach;
    const int viewerHeight = viewers_[kTSE] ? viewers_[kTSE]->Height : 0;
    const int gap = timeLabel_ ? timeLabel_->Height : 0;
    // Each chart gets a third of the height less its header and hour labels: 900 high with a
    // header of 40 and a gap of 20 leaves 240. The first viewer's height stands for all three.
    const int d = basePanel_->Height / 3 - viewerHeight - gap;
    for (Control* panel : chartPanels_)
        if (panel)
            panel->Height = d;
    // Viewer, chart, the gap for the hour labels, a separator; three times.
    int top = basePanel_->Top;
    for (int i = 0; i < kCharts; ++i) {
        // A separator lies on the top edge of the second and third block and takes no height of
        // its own, so top does not advance for it.
        if (i > 0 && separators_[i - 1]) {
            separators_[i - 1]->Top = top;
        }
        if (viewers_[i]) {
            viewers_[i]->Top = top;
            top += viewers_[i]->Height;
        }
        if (chartPanels_[i]) {
            chartPanels_[i]->Top = top;
            top += chartPanels_[i]->Height;
        }
        top += gap;
    }
    // BuildAxis sets row positions only when data arrives, so a resize has to spread the existing
    // rows again. Five rows in a height of 240 land at 0, 60, 120, 180 and 240; fewer than two
    // rows would divide by zero.
    for (int c = 0; c < kCharts; ++c) {
        std::vector<AxisRow>& rows = rows_[c];
        if (rows.size() < 2 || !chartPanels_[c])
            continue;
        const float h = static_cast<float>(chartPanels_[c]->Height);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].y = TruncInt(h / static_cast<float>(rows.size() - 1) * static_cast<float>(i));
    }
}

// Only forgets the ids, so the next Update subscribes again. The points and axes stay on show
// until new data replaces them.
void MarketUI::ClearIds()
{
    tseId_.clear();
    twoId_.clear();
    txfQuoteId_.clear();
    txfKBarId_.clear();
}

void MarketUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // Old points would otherwise be drawn until the feed answers; with empty series DrawChart
    // shows its placeholder grid.
    for (auto& series : series_)
        series.clear();
    ClearIds();
    Relayout();
}

void MarketUI::Relayout()
{
    CustomUI* page = nullptr;
    // Other modes have no embedded page and return below.
    if (mode_ == 0)
        page = market1_.Get(*this);
    else if (mode_ == 1)
        page = market2_.Get(*this);
    if (!page || !subPanel_)
        return;
    // Size and place are set before the page is made visible, so it does not appear with its old
    // geometry.
    page->ResizeTo(subPanel_->Width, subPanel_->Height);
    page->MoveToAndRemember(subPanel_->Left, subPanel_->Top);
    page->Relayout();
    page->SetVisible(true);
}

void MarketUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (KezExponentStompClient* indexes = KezExponentStompClient::Instance()) {
        // The id is tested first, so a live subscription is not repeated, while a failed one is
        // tried again on the next Update. After success the refresh shows what the subscription
        // already holds without waiting for an event.
        if (tseId_.empty() && indexes->Subscribe(tseTopic_, tseId_))
            RefreshIndex(tseId_);
        if (twoId_.empty() && indexes->Subscribe(twoTopic_, twoId_))
            RefreshIndex(twoId_);
    }
    if (BrisvaneFutureStomp* futures = BrisvaneFutureStomp::Instance()) {
        if (txfQuoteId_.empty() && futures->Subscribe(txfQuoteDestination_, txfQuoteId_))
            RefreshFutureQuote();
        // BuildFutureSeries takes its points from this topic but its axis from the quote topic, so
        // the axis may follow only with a later K-bar event.
        if (txfKBarId_.empty() && futures->Subscribe(txfKBarDestination_, txfKBarId_))
            BuildFutureSeries();
    }
}

void MarketUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden page may miss events, even the daily reset, because showing it clears the ids and
    // points and starts afresh.
    if (!IsVisible())
        return;
    bool done = false;
    switch (event.id) {
    case kEventDailyReset:
        ClearIds();
        break;
    case kEventIndexData:
        RefreshIndex(event.text);
        break;
    case kEventIndexError:
        tseId_.clear();
        twoId_.clear();
        // The index error is the one event that ends here: it is marked as handled and not passed
        // to CustomUI. The futures error below goes on to the base class.
        done = true;
        break;
    case kEventFuturesQuote:
        // The test for an empty id keeps an event without text from matching a topic that is not
        // subscribed.
        if (!txfQuoteId_.empty() && event.text == txfQuoteId_)
            RefreshFutureQuote();
        break;
    case kEventFuturesMainQuote:
        if (!txfKBarId_.empty() && event.text == txfKBarId_)
            BuildFutureSeries();
        // The quote and the K-bars may share one destination, whose messages
        // all come as this event: the header follows them too.
        if (!txfQuoteId_.empty() && event.text == txfQuoteId_)
            RefreshFutureQuote();
        break;
    case kEventFuturesError:
        txfQuoteId_.clear();
        txfKBarId_.clear();
        break;
    default:
        break;
    }
    if (done) {
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}

// True on a trading day from minute 25 to minuteTo inclusive, Taiwan time: (8, 59) covers 8:25 to
// 8:59 and (8, 44) covers 8:25 to 8:44. The header then shows no change.
bool MarketUI::InOpeningCall(int hour, int minuteTo) const
{
    if (!GameCenter::IsTradingDay())
        return false;
    tm now{};
    TimeUtil::NowTaiwan(now);
    return now.tm_hour == hour && now.tm_min >= 25 && now.tm_min <= minuteTo;
}

// The viewer's Hint is the format of the line and takes four values in this order: colour, price,
// colour, change text. A change that is zero or not a number keeps the white neutral text.
void MarketUI::SetHeader(HTMLViewer* viewer, double price, double change, double percent)
{
    if (!viewer)
        return;
    std::string colour = "#ffffff";
    std::string changeText = FormatText(" 0.00(0.00%%)");
    if (change > 0) {
        colour = "#ff3e27";
        // The plus signs are written out here, while a negative number brings its own minus below.
        // A change of 12.5 at 0.8 percent reads "+12.50(+0.80%)" after the arrow.
        changeText = FormatText("%s+%.02f(+%.02f%%)", StringPreset::GetString(StringId::kRiseArrow), change, percent);
    } else if (change < 0) {
        colour = "#31a931";
        changeText = FormatText("%s%.02f(%.02f%%)", StringPreset::GetString(StringId::kFallArrow), change, percent);
    }
    if (changeText.size() > kMaxChangeText)
        changeText.resize(kMaxChangeText);
    std::string line = FormatText(viewer->Hint, colour, StringPreset::GetString(StringId::kFormatTwoDecimals, price),
                                  colour, changeText);
    if (line.size() > kMaxHeaderText)
        line.resize(kMaxHeaderText);
    // The document gathers pieces, so it is emptied before the new line goes in, and loaded once
    // the closing tag is there.
    viewer->Document.Clear();
    viewer->Document.Add("<b>");
    viewer->Document.Add(line);
    viewer->Document.Add("</b>");
    viewer->LoadDocument();
}

// Turns an id into its chart and returns false for an id that is neither index's. Without a usable
// quote the header keeps its last text, but the axis is rebuilt all the same.
bool MarketUI::RefreshIndex(const std::string& id)
{
    Chart chart;
    if (!tseId_.empty() && id == tseId_)
        chart = kTSE;
    else if (!twoId_.empty() && id == twoId_)
        chart = kTWO;
    else
        return false;
    SubscribedExponent* index = IndexSubscription(chart == kTSE ? tseTopic_ : twoTopic_);
    double price = 0, change = 0, percent = 0, amount = 0;
    int volume = 0;
    std::string time;
    if (index && !index->IsEmpty() && index->GetQuote(price, change, percent, volume, amount, time)) {
        if (InOpeningCall(8, 59))
            change = percent = 0;
        SetHeader(viewers_[chart], price, change, percent);
    }
    BuildIndexAxis(chart);
    return true;
}

// Keeps one point per time: a later value replaces the earlier one and the label stays. New points
// go to the end, and DrawChart joins them in that order.
void MarketUI::UpsertPoint(std::vector<ChartPoint>& series, const ChartPoint& point)
{
    for (ChartPoint& existing : series) {
        if (existing.seconds == point.seconds) {
            existing.value = point.value;
            return;
        }
    }
    series.push_back(point);
}

void MarketUI::SeriesFromRows(const std::vector<std::string>& rows, std::vector<ChartPoint>& series)
{
    series.clear();
    std::vector<std::string> pieces;
    bool started = false;
    tm start{};
    for (const std::string& row : rows) {
        SplitPieces(row, pieces);
        // Only the stamp and the price are used, yet a row with fewer than six non-empty fields is
        // dropped as incomplete.
        if (pieces.size() < 6)
            continue;
        const std::string& stamp = pieces[0];
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        if (!Digits(stamp, 0, 4, year) || !Digits(stamp, 4, 2, month) || !Digits(stamp, 6, 2, day) ||
            !Digits(stamp, 8, 2, hour) || !Digits(stamp, 10, 2, minute) || !Digits(stamp, 12, 2, second))
            continue;
        if (!PlausibleDate(year, month, day) || minute > 59 || second > 59)
            continue;
        if (hour > 13)
            continue;
        const float value = ParseFloat(pieces[1]);
        // From 13:31 on, a row makes no point of its own; it overwrites the value of the last one,
        // or is lost when there is none.
        if (hour == 13 && minute >= 31) {
            // The closing auction belongs to the last minute.
            if (!series.empty())
                series.back().value = value;
            continue;
        }
        // A stamp inside a minute counts for that minute's end: 09:00:05 becomes 09:01, the same
        // point as 09:01:00, and 12:59:30 becomes 13:00. The hour limit above keeps the carry from
        // passing midnight.
        if (second != 0 && ++minute == 60) {
            minute = 0;
            ++hour;
        }
        const tm point = MakeTime(year, month, day, hour, minute, 0);
        if (!started) {
            // Time zero is 09:00 on the first accepted row's date, for later rows too. Earlier
            // stamps get negative seconds, which DrawChart skips.
            start = MakeTime(year, month, day, 9, 0, 0);
            started = true;
        }
        ChartPoint made;
        made.seconds = TruncInt(TimeUtil::DiffSeconds(point, start));
        made.value = value;
        // Full hours after 09:00 carry the label, taken from the rounded hour: 10:00 is 3600
        // seconds and is marked 10.
        if (made.seconds % 3600 == 0)
            made.label = StringPreset::GetString(StringId::kFormatInt, hour);
        UpsertPoint(series, made);
    }
}

void MarketUI::BuildIndexSeries(Chart chart)
{
    if (chart != kTSE && chart != kTWO)
        return;
    SubscribedExponent* index = IndexSubscription(chart == kTSE ? tseTopic_ : twoTopic_);
    // Without data the series is left as it was, not cleared.
    if (!index || index->IsEmpty())
        return;
    const std::vector<std::string> rows = index->Rows();
    SeriesFromRows(rows, series_[chart]);
}

// Centres the axis on the reference price, so the middle row is the reference. Returns false
// before touching bounds or rows when an input is unusable, which leaves the previous axis in
// force.
bool MarketUI::BuildAxis(double top, double bottom, double reference, int h, Bounds& bounds,
                         std::vector<AxisRow>& rows)
{
    if (!std::isfinite(reference) || !std::isfinite(top) || !std::isfinite(bottom))
        return false;
    const float up = static_cast<float>(std::fabs(top - reference));
    const float down = static_cast<float>(std::fabs(reference - bottom));
    // Equal distances leave top and bottom as given. If both equal the reference the range is
    // zero, and DrawChart then draws no line.
    if (up != down) {
        // No reference price (or none that is a price): the half range would
        // be infinite, so the axis stays as it was.
        if (!(reference > 0))
            return false;
        const float dev = std::max(up, down);
        const double share = static_cast<double>(dev) / reference * 100.0;
        if (!std::isfinite(share))
            return false;
        const int64_t whole = static_cast<int64_t>(std::min(share, 1.0e15));
        // The larger deviation goes up to the next whole percent. With reference 20000, high 20300
        // and low 19900 it is 1.5 percent, so k is 2, delta 400 and the axis runs from 20400 to
        // 19600 in steps of 200. Exactly 1 percent also gives 2, which leaves room above the line.
        const int k = static_cast<int>(whole % 100) + 1;
        const float delta = static_cast<float>(k * reference / 100.0);
        top = reference + delta;
        bottom = reference - delta;
    }
    bounds.top = static_cast<float>(top);
    bounds.bottom = static_cast<float>(bottom);
    const double step = (top - bottom) * 0.25;
    const float rowHeight = static_cast<float>(h) * 0.25f;
    rows.assign(kAxisRows, AxisRow());
    for (int i = 0; i < kAxisRows; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%.02f", top - i * step);
        rows[i].text = text;
        rows[i].y = TruncInt(static_cast<float>(i) * rowHeight);
    }
    return true;
}

void MarketUI::BuildIndexAxis(Chart chart)
{
    if (chart != kTSE && chart != kTWO)
        return;
    // The points come first, because the search below reads them when the feed has no high and
    // low.
    BuildIndexSeries(chart);
    SubscribedExponent* index = IndexSubscription(chart == kTSE ? tseTopic_ : twoTopic_);
    if (!index || index->IsEmpty()) {
        bounds_[chart] = Bounds{kNoTop, kNoBottom};
        return;
    }
    double open = 0, high = 0, low = 0, reference = 0;
    index->GetPrices(open, high, low, reference);
    double top = kNoTop, bottom = kNoBottom;
    if (high > 0 && low > 0) {
        top = high;
        bottom = low;
    } else {
        for (const ChartPoint& point : series_[chart]) {
            top = std::max<double>(top, point.value);
            bottom = std::min<double>(bottom, point.value);
        }
    }
    const int h = chartPanels_[chart] ? chartPanels_[chart]->Height : 0;
    // When this returns false the chart keeps its last bounds and rows.
    BuildAxis(top, bottom, reference, h, bounds_[chart], rows_[chart]);
}

// Touches the header only; the futures axis moves with BuildFutureSeries.
void MarketUI::RefreshFutureQuote()
{
    SubscribedFuture* future = FutureSubscription(txfQuoteDestination_);
    if (!future || future->IsEmpty())
        return;
    SubscribedFuture::Change last = future->LastChange();
    if (InOpeningCall(8, 44))
        last.change = last.percent = 0;
    SetHeader(viewers_[kTXF], last.price, last.change, last.percent);
}

// Joins two subscriptions: the K-bars give the points, the quote gives the axis. Either may be
// absent, and its part then stays as it was.
void MarketUI::BuildFutureSeries()
{
    if (SubscribedFuture* bars = FutureSubscription(txfKBarDestination_)) {
        std::vector<ChartPoint>& series = series_[kTXF];
        series.clear();
        for (const FutureKBar& bar : bars->KBars()) {
            int year = 0, month = 0, day = 0, hour = 0, minute = 0;
            if (bar.date.size() != 8 || bar.hhmm.size() != 4 || !Digits(bar.date, 0, 4, year) ||
                !Digits(bar.date, 4, 2, month) || !Digits(bar.date, 6, 2, day) || !Digits(bar.hhmm, 0, 2, hour) ||
                !Digits(bar.hhmm, 2, 2, minute))
                continue;
            if (!PlausibleDate(year, month, day) || hour > 23 || minute > 59)
                continue;
            ChartPoint point;
            // Seconds are counted from 08:45 on the bar's own date, so a 09:00 bar sits at 900 on
            // any day. Bars before 08:45 come out negative and are not drawn.
            point.seconds = TruncInt(TimeUtil::DiffSeconds(MakeTime(year, month, day, hour, minute, 0),
                                                           MakeTime(year, month, day, 8, 45, 0)));
            if (minute == 0)
                point.label = bar.hhmm.substr(0, 2);
            point.value = static_cast<float>(bar.close);
            series.push_back(point);
        }
    }
    SubscribedFuture* quote = FutureSubscription(txfQuoteDestination_);
    if (!quote || quote->IsEmpty())
        return;
    double bull = 0, bear = 0, reference = 0, high = 0, low = 0;
    quote->GetBullBearRef(bull, bear, reference);
    quote->GetDayHighLow(high, low);
    const int h = chartPanels_[kTXF] ? chartPanels_[kTXF]->Height : 0;
    BuildAxis(high, low, reference, h, bounds_[kTXF], rows_[kTXF]);
}

// After BuildAxis the middle of the bounds is the reference price: bounds of 20400 and 19600
// colour 20001 as a rise and 19999 as a fall.
Color MarketUI::ColourAgainstMid(float top, float bottom, float value)
{
    const float mid = (top - bottom) * 0.5f + bottom;
    if (value > mid)
        return kRise;
    if (value < mid)
        return kFall;
    return kWhite;
}

void MarketUI::DrawChart(Control* panel)
{
    int chart = -1;
    for (int i = 0; i < kCharts; ++i)
        if (panel && panel == chartPanels_[i])
            chart = i;
    if (chart < 0)
        return;
    const int L = panel->Left, T = panel->Top, W = panel->Width, H = panel->Height;
    if (PageJumps* main = PageJumps::Current()) {
        const ShapeRect content = main->GetContentRect();
        // A panel wholly above or below the main frame's content area is not painted. An empty
        // content rectangle switches the test off.
        if (content.bottom > content.top && (T > content.bottom || T + H < content.top))
            return;
    }
    panel->GetCanvas().SetClipRect(nullptr);
    const std::vector<ChartPoint>& series = series_[chart];
    const int labelHeight = twseLabel_ ? twseLabel_->Height : 0;
    const float left = static_cast<float>(L), right = static_cast<float>(L + W);
    std::vector<ColoredVertex> grid;

    if (series.empty()) {
        // Whole pixels per quarter, so the last line may fall short of the panel's bottom: a
        // height of 243 gives steps of 60 and a last line at 240.
        const int s = H / 4;
        for (int i = 0; i < kAxisRows; ++i) {
            const float y = static_cast<float>(T + i * s);
            grid.push_back(MakeColoredVertex(left, y, kGrid76));
            grid.push_back(MakeColoredVertex(right, y, kGrid76));
        }
        grid.push_back(MakeColoredVertex(left, static_cast<float>(T), kGrid76));
        grid.push_back(MakeColoredVertex(left, static_cast<float>(T + H), kGrid76));
        DrawColoredLines(grid, 1.0f);
        if (twseLabel_)
            for (int i = 0; i < kAxisRows; ++i)
                PaintMoved(twseLabel_, "0", twseLabel_->Left, T + i * s - labelHeight / 2);
        return;
    }

    const std::vector<AxisRow>& rows = rows_[chart];
    for (const AxisRow& row : rows) {
        const float y = static_cast<float>(T + row.y);
        grid.push_back(MakeColoredVertex(left, y, kGrid76));
        grid.push_back(MakeColoredVertex(right, y, kGrid76));
    }
    DrawColoredLines(grid, 1.0f);
    if (twseLabel_) {
        // One label stamps the prices of the three charts, so its own colour is put back after the
        // loop.
        const Color own = twseLabel_->Font.textColor;
        const int n = static_cast<int>(rows.size());
        for (int i = 0; i < n; ++i) {
            // With five rows n / 2 is 2: rows 0 and 1 are above the reference, row 2 is the
            // reference and rows 3 and 4 are below.
            twseLabel_->Font.textColor = i < n / 2 ? kRise : i > n / 2 ? kFall : kWhite;
            PaintMoved(twseLabel_, rows[i].text, twseLabel_->Left, T - labelHeight / 2 + rows[i].y);
        }
        twseLabel_->Font.textColor = own;
    }

    const Bounds& bounds = bounds_[chart];
    const float top = bounds.top, bottom = bounds.bottom;
    const float range = top - bottom;
    // A flat day (no high and low yet) has no scale to draw a line on.
    if (!(range > 0) || !std::isfinite(range) || W <= 0 || H <= 0)
        return;
    const float mid = range * 0.5f + bottom;
    const float span = chart == kTXF ? static_cast<float>(kFuturesSpan) : static_cast<float>(kIndexSpan);
    // Pixels per second: 600 pixels over a span of 18000 seconds would put a point at 3600 seconds
    // at x 120.
    const float perSecond = static_cast<float>(W) / span;
    const float y0 = static_cast<float>(H / 2);
    const float fh = static_cast<float>(H);
    std::vector<ColoredVertex> segments;
    std::vector<ColoredVertex> fill;
    segments.reserve(series.size() * 2 + 8);
    fill.reserve(series.size() * 2 + 8);
    bool drawn = false;
    float px = 0, py = 0;
    for (const ChartPoint& point : series) {
        const float x = static_cast<float>(point.seconds) * perSecond;
        // A skipped point does not break the line; the next one kept is joined to the last one
        // drawn.
        if (x < 0 || x > static_cast<float>(W))
            continue;
        // The top bound maps to 0 and the bottom bound to the panel's height, because y grows
        // downwards.
        const float y = (top - point.value) * fh / range;
        if (!std::isfinite(y))
            continue;
        if (timeLabel_ && !point.label.empty())
            PaintMoved(timeLabel_, point.label, TruncInt(static_cast<float>(L) + x - timeLabel_->Width / 2.0f),
                       T + H);
        const bool above = point.value > mid;
        if (drawn) {
            // A product of zero or more means that neither end lies across the middle line, so one
            // colour does. A point exactly on the middle takes the side the line came from.
            if ((y - y0) * (py - y0) >= 0) {
                Color colour = ColourAgainstMid(top, bottom, point.value);
                if (point.value == mid)
                    colour = py > y0 ? kFall : py < y0 ? kRise : kWhite;
                segments.push_back(MakeColoredVertex(left + px, T + py, colour));
                segments.push_back(MakeColoredVertex(left + x, T + y, colour));
            } else {
                // Where the line meets the middle: from (10, 40) to (20, 80) with y0 at 60, cx is
                // 10 + 10 * 20 / 40 = 15. The ends lie on opposite sides, so y - py is not zero.
                const float cx = px + (x - px) * (y0 - py) / (y - py);
                const Color& before = above ? kFall : kRise;
                const Color& after = above ? kRise : kFall;
                segments.push_back(MakeColoredVertex(left + px, T + py, before));
                segments.push_back(MakeColoredVertex(left + cx, T + y0, before));
                segments.push_back(MakeColoredVertex(left + cx, T + y0, after));
                segments.push_back(MakeColoredVertex(left + x, T + y, after));
                // Two clear vertices at the crossing, the first in the old side's colour and the
                // second in the new one's, so the fill changes colour where it has no strength.
                ColoredVertex a = MakeColoredVertex(left + cx, T + y0, above ? kFall : kRise);
                ColoredVertex b = MakeColoredVertex(left + cx, T + y0, above ? kRise : kFall);
                a.a = b.a = 0;
                fill.push_back(a);
                fill.push_back(b);
            }
        }
        const Color& side = above ? kRise : kFall;
        // Nearly opaque at the panel's edge, clear at the reference line.
        const float k = above ? -511.0f : 511.0f;
        ColoredVertex edge = MakeColoredVertex(left + x, T + y, side);
        // The factor's sign makes the result positive on both sides. In a height of 200 with y0 at
        // 100, a point at y 0 gives 255.5, held to 255, and one at y 50 gives 127.
        edge.a = Alpha((y - y0) * k / fh);
        ColoredVertex base = MakeColoredVertex(left + x, T + y0, side);
        base.a = 0;
        // The fill is built of pairs, the point on the line and then its foot on the middle line;
        // the crossing adds a pair too, so the order of these pushes matters.
        fill.push_back(edge);
        fill.push_back(base);
        drawn = true;
        px = x;
        py = y;
    }
    DrawColoredLines(segments, 1.0f);
    DrawColoredArrays(fill.data(), static_cast<int>(fill.size()), 5);
}
