/*
 * Adds to the base minute chart two panels of signed bars, three extra price series, five
 * reference levels and a legend that switches series and levels on and off. LoadData lets the base
 * build records_, then fills series_ and wind_, the latter parallel to records_ by index; loading_
 * holds back drawing and read-outs until all of them stand. Redraw takes the panels' scales from
 * the visible minutes, and the paint methods then work from that stored state. Update asks for
 * 3-minute and 5-minute bars on two timers, and events announcing new data mark a reload as
 * pending. A recent outstanding minute also starts a timed wind effect in its panel.
 */
#include "source/realtime/fightingviewui.h"

#include "Vexo/base/clock.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/display/image.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/appevents.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/windblowscene.h"
#include "source/lists/viewpageframeui.h"
#include "source/lists/viewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/klinebar.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanekbars.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/minuterow.h"
#include "source/realtime/closelevels.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The list mode that selects the School panel's second section; every other mode value selects the
// first.
constexpr int kListModeWithoutSchool = 2;
// The closing auction's minute and later: not a minute of the fight.
constexpr int kClosingAuctionMinute = 13 * 60 + 26;
// Slot 0 belongs to the heaviest minute's close. Slots 1 to 4 take values[0] to values[3] of
// CloseLevels::Find, so the order here must follow that of its results.
constexpr const char* kLevelTags[FightingViewUI::kLevels] = {"VP", "H2", "H1", "L1", "L2"};


// |v| as a non-negative int: the most negative int is held to the largest.
int Magnitude(int v) { return v < 0 ? ClampToInt(-static_cast<double>(v)) : v; }

// The subtraction runs in double so that operands of opposite sign cannot overflow int before the
// clamp: 2000000000 less -2000000000 is held to the int limit.
int Difference(int a, int b) { return ClampToInt(static_cast<double>(a) - static_cast<double>(b)); }

// Running totals are summed in 64 bits and narrowed only when they are put into a text.
int SumToInt(int64_t v) { return ClampToInt(static_cast<double>(v)); }

// "#rrggbb" of a wind value's sign: the market's rise, fall and unchanged colours.
std::string SignColourText(int64_t v) { return v > 0 ? kRiseColorText : (v < 0 ? kFallColorText : kUnchangedColorText); }

// Minutes since midnight of a "YYYY/MM/DD HH:MM:SS" text, or -1.
int MinuteOfDay(const std::string& time)
{
    // Sixteen characters reach to the end of the minutes and the hour begins at offset 11, so
    // "2024/01/02 13:26:00" gives 13 * 60 + 26 = 806.
    int hour = 0, minute = 0;
    if (time.size() < 16 || std::sscanf(time.c_str() + 11, "%2d:%2d", &hour, &minute) != 2)
        return -1;
    return hour * 60 + minute;
}

// The threshold of an ascending set of distinct magnitudes.
int64_t Threshold(const std::vector<int>& v)
{
    // The result is about twice the value three quarters of the way up the set, so a minute must
    // stand well above the others to reach it. The set {1, 2, 3, 4} gives 3 + 4 = 7, which none of
    // its own members reaches; {1, 2, 3, 4, 10} gives 2 * 4 = 8, which 10 does.
    const size_t m = v.size();
    if (m == 0)
        return 0;
    // The three-quarter position rounded down. When it falls between two entries their sum is
    // returned, which stands for twice their midpoint.
    const size_t k = 3 * (m - 1) / 4;
    if ((m - 1) % 4 != 0 && k + 1 < m)
        return static_cast<int64_t>(v[k]) + v[k + 1];
    // Widened before doubling, as twice a large int would not fit in an int.
    return 2 * static_cast<int64_t>(v[k]);
}

// Equal magnitudes count once, so a long run of quiet minutes with the same value does not drag
// the threshold down. The vector must already be ascending, and stays so.
void InsertDistinct(std::vector<int>& sorted, int value)
{
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), value);
    if (at == sorted.end() || *at != value)
        sorted.insert(at, value);
}

// For every n >= 4, minutes 0..n-1 whose magnitude reaches the threshold of
// the first n magnitudes (when above 0) are outstanding. Minute j is thus
// outstanding when it reaches the smallest positive threshold of any prefix
// that holds it, so one pass of growing sets and one of suffix minima give
// what rebuilding the sets for every prefix would.
std::vector<bool> OutstandingOf(const std::vector<int>& magnitudes)
{
    const size_t n = magnitudes.size();
    std::vector<bool> out(n, false);
    // A threshold needs at least four minutes, so a shorter day has no outstanding ones.
    if (n <= 3)
        return out;
    // One entry more than there are minutes, so that the index is the prefix length itself.
    // Lengths below 4 keep 0, which the second pass skips.
    std::vector<int64_t> thresholds(n + 1, 0);  // by prefix length
    std::vector<int> sorted;
    sorted.reserve(n);
    for (size_t len = 1; len <= n; ++len) {
        InsertDistinct(sorted, magnitudes[len - 1]);
        if (len >= 4)
            thresholds[len] = Threshold(sorted);
    }
    int64_t lowest = -1;  // smallest positive threshold of prefixes from here on
    // Walking back from the full length lets a later prefix mark an earlier minute. For {1, 2, 3,
    // 10, 4} the thresholds are 13 at length 4 and 8 at length 5; the 10 misses the first but
    // reaches the second, so it is outstanding, while the 4 is not.
    for (size_t len = n; len >= 1; --len) {
        if (len >= 4 && thresholds[len] > 0 && (lowest < 0 || thresholds[len] < lowest))
            lowest = thresholds[len];
        if (lowest > 0 && magnitudes[len - 1] >= lowest)
            out[len - 1] = true;
    }
    return out;
}

// Gives null when there is no feed, no code, no subscription for the code, or a subscription of
// another type.
BrisvaneStock* FeedStock(const std::string& code)
{
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    if (!feed || code.empty())
        return nullptr;
    return dynamic_cast<BrisvaneStock*>(feed->FindSubscription(code));
}

}  // namespace

FightingViewUI::FightingViewUI(ViewPageframeUI* pageFrame) : CustomRealtimeChartUI(pageFrame) {}

// Defined where WindBlowScene is a complete type, which deleting the owned effects requires.
FightingViewUI::~FightingViewUI() = default;

// The new page shares the page frame but starts with state of its own; no data or legend choice is
// carried over.
std::unique_ptr<UI> FightingViewUI::CreateInstance() const
{
    return std::make_unique<FightingViewUI>(GetPageFrame());
}

SchoolRealtimePanelUI* FightingViewUI::GetSchoolPanel() const { return school_.Peek(*this); }

void FightingViewUI::OnCreate(CreateContext* context)
{
    CustomRealtimeChartUI::OnCreate(context);
    highLowButton_ = Bind<BitButton>("HLDayButton");
    if (highLowButton_) {
        // Both faces are kept because ApplyHighLowMode later puts one or the other into DownGlyph.
        normalGlyph_ = highLowButton_->Glyph;
        disabledGlyph_ = highLowButton_->DisableGlyph;
        highLowButton_->Down = true;
        highLowButton_->handlers.onClick = [this](Control*) { ApplyHighLowMode(true); };
    }
    legendList_ = Bind<ListBox>("InfoListBox");
    if (legendList_) {
        legendList_->handlers.onDrawItem = ControlHandlers::Bind(this, &FightingViewUI::DrawLegendItem);
        legendList_->handlers.onMouseUp = [this](Control*, int, int x, int y) { OnLegendClick(x, y); };
        // Each legend row takes two items, a check box and a text. Only their number matters here,
        // as DrawLegendItem takes what it shows from legend_.
        std::vector<std::string> items = legendList_->Items;
        items.resize(kLegendItems);
        legendList_->SetItems(std::move(items));
        // A narrow column of check boxes, the texts beside them.
        std::vector<int32_t>& widths = legendList_->ColumnWidths();
        if (widths.size() == 2) {
            widths[0] = legendList_->ItemHeight;
            // A list narrower than its rows are high gets a text column of 0 rather than a
            // negative width.
            widths[1] = std::max(0, legendList_->Width - legendList_->ItemHeight);
        }
    }
    checkButton_ = HiddenWidget<BitButton>("CheckButton");
    trianglePanel_ = HiddenWidget<BitPanel>("TrianglePanel");
    for (size_t i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1);  // the layout numbers them 1 and 2
        Control* panel = windPanels_[i] = Bind("WindPanel" + n);
        windDescs_[i] = Bind<HTMLViewer>("WindDesc" + n);
        if (!panel)
            continue;
        // The wind panels pan and lock like the chart: their x is taken over
        // to the chart panel's pixels.
        BindChartPointer(panel,
                         [this, panel](int x) { return x + (panel->Left - (chartPanel_ ? chartPanel_->Left : 0)); });
        // One paint handler serves both panels; it tells them apart by comparing the sender with
        // windPanels_.
        panel->handlers.onPaint = [this](Control* s) { DrawWindPanel(s); };
    }
    // The effects exist from here until OnUnload. OnSize initialises them, and the other methods
    // check for null since they may run outside that span.
    powerEffect_ = std::make_unique<WindBlowScene>();
    speedEffect_ = std::make_unique<WindBlowScene>();
}

void FightingViewUI::OnUnload()
{
    // The effects are released before the base unloads, because Setup gave them a wind panel of
    // this page. Reset leaves null pointers, which the other methods tolerate.
    for (auto* effect : {&powerEffect_, &speedEffect_}) {
        if (*effect)
            (*effect)->Release();
        effect->reset();
    }
    CustomRealtimeChartUI::OnUnload();
}

void FightingViewUI::OnSize(int width, int height)
{
    CustomRealtimeChartUI::OnSize(width, height);
    for (WindBlowScene* effect : {powerEffect_.get(), speedEffect_.get()})
        if (effect)
            effect->Init();
    if (highLowButton_) {
        // The button is made square by its shorter side, so 40 by 28 becomes 28 by 28. This
        // follows the base's OnSize so that it works on the fitted size.
        const int side = std::min(highLowButton_->Width, highLowButton_->Height);
        highLowButton_->Width = side;
        highLowButton_->Height = side;
    }
}

void FightingViewUI::OnVisibleChanged(bool visible)
{
    CustomRealtimeChartUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // A page that comes back into view starts without an effect left over from before it was
    // hidden.
    for (WindBlowScene* effect : {powerEffect_.get(), speedEffect_.get()})
        if (effect)
            effect->Stop();
}

void FightingViewUI::OnEvent(const UIEvent& event, bool* handled)
{
    // While the page is hidden or not loaded, events go straight to the base and neither the
    // section nor the reload flag is touched here.
    if (IsLoaded() && IsVisible()) {
        switch (event.id) {
        // The list mode is dealt with entirely here: it is marked handled and does not reach the
        // base.
        case kEventListMode:
            SetSideSection(event.value != kListModeWithoutSchool);
            *handled = true;
            return;
        case kEventQuoteRefreshed:
        case kEventBarsLoaded:
        case GameCenter::kMsgCandles:
        case GameCenter::kMsgKLineHistory:
            // These events only raise the flag and still go on to the base. Several arriving
            // together therefore ask for one reload, not one each.
            reloadPending_ = true;
            break;
        default:
            break;
        }
    }
    CustomRealtimeChartUI::OnEvent(event, handled);
}

void FightingViewUI::Relayout()
{
    CustomRealtimeChartUI::Relayout();
    // The base's layout comes first, then the School panel is fitted over the resulting area, and
    // only then is a section chosen, since the second one also fits the five-price view below it.
    CoverFivePriceArea(school_.Get(*this));
    SetSideSection(ViewStockUI::CurrentMode != kListModeWithoutSchool);
}

void FightingViewUI::SetSideSection(bool first) { SelectSchoolSection(school_.Get(*this), first); }

void FightingViewUI::Reload()
{
    const std::string code = GetPageFrame() ? GetPageFrame()->GetSelectedCode() : std::string();
    // Compared before the base's Reload, after which stockCode_ is used as the new stock's code. A
    // reload of the same stock keeps the last blown seconds, so an effect that has run is not
    // started again for the same minute.
    if (code != stockCode_) {
        // A new stock's outstanding minutes may blow at once.
        lastPowerBlow_ = 0;
        lastSpeedBlow_ = 0;
        for (WindBlowScene* effect : {powerEffect_.get(), speedEffect_.get()})
            if (effect)
                effect->Stop();
    }
    CustomRealtimeChartUI::Reload();
    if (SchoolRealtimePanelUI* school = school_.Get(*this)) {
        school->SetStock(stockCode_);
        // A hidden page keeps the panel hidden; showing the page shows it.
        if (IsVisible())
            school->SetVisible(true);
    }
    // False refreshes the button and the read-outs without moving on to the next mode; only a
    // click advances it.
    ApplyHighLowMode(false);
    reloadPending_ = true;
}

void FightingViewUI::ClearData()
{
    CustomRealtimeChartUI::ClearData();
    // Emptied together with the base's records, since an index into wind_ is valid only as an
    // index into records_ too.
    wind_.clear();
    for (auto& s : series_)
        s.clear();
    // A scale of 0 makes DrawWindPanel leave out the bars and avoids a division by it.
    powerScale_ = 0;
    speedScale_ = 0;
    // 0 means stopped. The timers start again when the base's request countdown next runs out.
    timer3_ = 0.0f;
    timer5_ = 0.0f;
    for (int i = 0; i < kLevels; ++i) {
        ReferenceLevel& level = levels_[static_cast<size_t>(i)];
        // An empty tag marks a level that has not been worked out yet; UpdateCursorInfo and
        // DrawnLevels pass over it.
        level.tag.clear();
        level.value = 0.0f;
        level.valueText.clear();
        level.colour = Color::Pack(ParseHexColor(StringPreset::GetString(StringId::kVpColour + i)));
    }
    // The legend's figures and the read-outs were the previous stock's; the
    // shown flags are the reader's own and stay.
    for (LegendEntry& entry : legend_) {
        entry.text.clear();
        entry.icon = nullptr;
    }
    for (HTMLViewer* viewer : {description_, windDescs_[0], windDescs_[1]}) {
        if (!viewer)
            continue;
        // Clearing changes only the document's source; loading it afterwards is what brings the
        // empty text to the viewer.
        viewer->Document.Clear();
        viewer->LoadDocument();
    }
}

void FightingViewUI::Update(float dt)
{
    // Taken before the base's Update so that the one frame in which the countdown passes zero can
    // be recognised.
    const float before = requestCountdown_;
    CustomRealtimeChartUI::Update(dt);
    // One frame after the base's candle request, then every minute, the
    // 3-minute and the 5-minute bars, a frame apart.
    if (before > 0.0f && requestCountdown_ <= 0.0f)
        timer3_ = dt + 0.01f;
    const std::string symbol = GetPageFrame() ? GetPageFrame()->GetSelectedCode() : std::string();
    GameCenter* center = GameCenter::Get();
    // The starting value of dt + 0.01 loses dt at once in this block. With a frame of 0.016 s it
    // goes from 0.026 to 0.010, so the request goes out on the next such frame and not on this
    // one.
    if (timer3_ > 0.0f) {
        timer3_ -= dt;
        if (timer3_ > 0.0f)
            LoopWake::DueInSeconds(timer3_);
        // Without a selected stock the timer is not set again and rests until the countdown next
        // runs out. Without a data service it is still set, so the attempt is repeated later.
        if (!(timer3_ > 0.0f) && !symbol.empty()) {
            if (center)
                center->RequestKLineHistory(3, symbol, 2, false);
            timer3_ = kKLineRefreshSeconds;
            // Each 3-minute request restarts the 5-minute timer. The block below takes dt off it
            // in this same frame, leaving 0.01 s, which puts the two requests a frame apart in
            // every round.
            timer5_ = dt + 0.01f;
        }
    }
    if (timer5_ > 0.0f) {
        timer5_ -= dt;
        if (timer5_ > 0.0f)
            LoopWake::DueInSeconds(timer5_);
        if (!(timer5_ > 0.0f) && !symbol.empty()) {
            if (center)
                center->RequestKLineHistory(5, symbol, 2, false);
            timer5_ = kKLineRefreshSeconds;
        }
    }
    for (int n = 1; n <= 2; ++n) {
        WindBlowScene* effect = GetEffect(n);
        Control* panel = GetWindPanel(n);
        if (!effect)
            continue;
        const float width = panel ? static_cast<float>(panel->Width) : 0.0f;
        // The ratio is how many panel widths the whole session fills: 1200 pixels of content in a
        // panel of 300 give 4. It is passed every frame so that the effect follows zooming and
        // panning; without a panel width it is 0.
        effect->Place(width > 0.0f ? contentWidth_ / width : 0.0f, scrollOffset_);
        effect->Update(dt);
    }
}

// ---- data ----

void FightingViewUI::LoadData()
{
    ViewPageframeUI* frame = GetPageFrame();
    const StockInfo* q = frame ? frame->GetStock() : nullptr;
    // Without a stock or its data the base's own handling is enough, and loading_ stays off so
    // that its updates go through.
    if (!q || frame->IsNoData()) {
        CustomRealtimeChartUI::LoadData();
        return;
    }
    // The base builds the minute records; the chart, the cursor and the
    // read-outs wait until the fight's data stands beside them.
    loading_ = true;
    CustomRealtimeChartUI::LoadData();
    // Cleared before the calls below, since Redraw and UpdateCursorInfo return at once while it is
    // set.
    loading_ = false;

    // The third series comes from the minute bars' average price, so unlike the other two it needs
    // no request of its own.
    series_[2].clear();
    series_[2].reserve(records_.size());
    for (const ViewPageframeUI::KBarEntry& bar : frame->GetBars()) {
        // The same bars the base kept: in order, never going back.
        if (!series_[2].empty() && bar.offset < series_[2].back().seconds)
            continue;
        SeriesBar s;
        s.bar = bar;
        s.value = bar.avgPrice;
        // A negative offset is placed at second 0. Any further negative offset then counts as
        // going back and is skipped.
        s.seconds = std::max(0, static_cast<int>(bar.offset));
        series_[2].push_back(std::move(s));
    }
    // One empty entry for each record keeps the two vectors the same length even when the feed
    // supplies nothing.
    wind_.assign(records_.size(), WindMinute());
    // The arguments are the slot, the bar length in minutes, the time shift given to the parser
    // (the bar length in seconds) and the number of closes averaged.
    LoadSeries(0, 3, 180, 3);
    LoadSeries(1, 5, 300, 5);
    // Changes are worked out once all values are in. A move from 101.0 to 101.5 gives 0.5 and so a
    // rising arrow in the legend; the first bar has nothing before it and keeps its default.
    for (auto& s : series_)
        for (size_t i = 1; i < s.size(); ++i)
            s[i].change = s[i].value - s[i - 1].value;
    LoadWind();

    if (!records_.empty())
        Redraw();
    // A locked cursor keeps its pixel position while the records may have changed, so its minute
    // is found again after Redraw and before the read-outs are written.
    if (IsLocked())
        HitTestCursor();
    UpdateCursorInfo();
}

void FightingViewUI::LoadSeries(int s, int interval, int shift, int length)
{
    std::vector<SeriesBar>& out = series_[static_cast<size_t>(s)];
    // Cleared before any early return, so a missing or foreign reply leaves the series empty
    // instead of showing the previous bars.
    out.clear();
    GameCenter* center = GameCenter::Get();
    ViewPageframeUI* frame = GetPageFrame();
    if (!center || !frame)
        return;
    std::string symbol;
    const std::string text = center->GetKLineHistory(interval, &symbol);
    // The data service keeps one stock's bars: a late reply for another
    // stock is not this one's series.
    if (text.empty() || symbol != stockCode_)
        return;
    BrisvaneKBars parsed(shift);
    parsed.ParseBody(text);
    const int64_t base = frame->GetQuoteDateTime();
    out.reserve(parsed.Bars().size());
    std::vector<float> closes;
    closes.reserve(parsed.Bars().size());
    for (const KBar& k : parsed.Bars()) {
        SeriesBar bar;
        bar.bar = k;
        // Subtracted in double and clamped, so a bar far from the quote date cannot overflow the
        // int that holds its seconds.
        const double seconds = static_cast<double>(k.timeT) - static_cast<double>(base);
        bar.seconds = ClampToInt(seconds);
        out.push_back(std::move(bar));
        closes.push_back(k.close);
    }
    // 0 stands for no average. The drawing, the price range and the legend all test for a value
    // above 0.
    std::vector<float> values(closes.size(), 0.0f);
    MovingAverage(closes.data(), values.data(), static_cast<int>(closes.size()), sizeof(float), length);
    for (size_t i = 0; i < out.size(); ++i)
        out[i].value = values[i];
}

FightingViewUI::WindMinute* FightingViewUI::FindWindMinute(const MinuteRow& row)
{
    // Records are in time order: a binary search on their times.
    const auto at = std::lower_bound(records_.begin(), records_.end(), row.minute,
                                     [](const MinuteRecord& r, const std::string& t) { return r.time < t; });
    // The search gives the first record not earlier than the row, which may be a later minute;
    // only an exact match of the time text counts.
    if (at == records_.end() || at->time != row.minute)
        return nullptr;
    const size_t i = static_cast<size_t>(at - records_.begin());
    // The record's index serves for wind_ as well, because LoadData sizes both alike.
    return i < wind_.size() ? &wind_[i] : nullptr;
}

void FightingViewUI::LoadWind()
{
    BrisvaneStock* stock = FeedStock(GetPageFrame() ? GetPageFrame()->GetSelectedCode() : std::string());
    std::vector<MinuteRow> rows;
    if (!stock || !stock->BuildMinuteRows(rows))
        return;
    // Only the last row is tested, so at most one is dropped. The limit is 13 * 60 + 26 = 806
    // minutes after midnight; an unreadable time gives -1 and the row is kept.
    if (!rows.empty() && MinuteOfDay(rows.back().minute) >= kClosingAuctionMinute)
        rows.pop_back();
    for (size_t i = 0; i < rows.size(); ++i) {
        const MinuteRow& row = rows[i];
        WindMinute* w = FindWindMinute(row);
        if (!w)
            continue;
        // Positive when the inner side is larger: 500 inner and 200 outer give 300. The clamp in
        // Difference keeps extreme counts within int.
        w->power = Difference(row.innerVolume, row.outerVolume);
        w->speed = Difference(row.innerCount, row.outerCount);
        // An opening row takes its own colour whatever its sign, and DrawWindPanel uses that
        // colour to leave out its marker.
        if (i == 0 && row.isOpening) {
            w->powerColour = kWindOpening;
            w->speedColour = kWindOpening;
        } else {
            // A difference of exactly 0 takes the fall colour, as only values above 0 count as a
            // rise.
            w->powerColour = w->power > 0 ? kRisePacked : kFallPacked;
            w->speedColour = w->speed > 0 ? kRisePacked : kFallPacked;
        }
    }
    int powerSeconds = 0, speedSeconds = 0;
    MarkOutstanding(powerSeconds, speedSeconds);
    // Seconds on the same base as the records, so they can be compared directly. The page frame is
    // not null here: without it the code would be empty and the method would have returned
    // already.
    const int64_t now = Clock::UtcSeconds() - GetPageFrame()->GetQuoteDateTime();
    // A partial feed (rows missing for some minutes) never blows.
    if (now <= 0 || rows.size() != records_.size())
        return;
    // The minute must be later than the last one blown and younger than kBlowAge. The first test
    // stops repeated loads from restarting an effect, the second keeps old minutes from blowing
    // when a page opens late.
    if (powerSeconds > lastPowerBlow_ && now - powerSeconds < kBlowAge) {
        Blow(1, powerSeconds);
        lastPowerBlow_ = powerSeconds;
    }
    if (speedSeconds > lastSpeedBlow_ && now - speedSeconds < kBlowAge) {
        Blow(2, speedSeconds);
        lastSpeedBlow_ = speedSeconds;
    }
}

void FightingViewUI::MarkOutstanding(int& powerSeconds, int& speedSeconds)
{
    // 0 doubles as no outstanding minute, since it cannot be greater than a last blown second of 0
    // or more.
    powerSeconds = 0;
    speedSeconds = 0;
    if (records_.size() <= 3)
        return;
    std::vector<int> powers, speeds;
    powers.reserve(wind_.size());
    speeds.reserve(wind_.size());
    for (const WindMinute& w : wind_) {
        // Signs are dropped, so rising and falling minutes are measured against one common
        // threshold. The sign comes back only in the colour and the marker's direction.
        powers.push_back(Magnitude(w.power));
        speeds.push_back(Magnitude(w.speed));
    }
    const std::vector<bool> power = OutstandingOf(powers);
    const std::vector<bool> speed = OutstandingOf(speeds);
    for (size_t i = 0; i < wind_.size(); ++i) {
        wind_[i].outstandingPower = power[i];
        wind_[i].outstandingSpeed = speed[i];
        if (power[i])
            powerSeconds = std::max(powerSeconds, records_[i].seconds);
        if (speed[i])
            speedSeconds = std::max(speedSeconds, records_[i].seconds);
    }
}

void FightingViewUI::Blow(int panel, int seconds)
{
    WindBlowScene* effect = GetEffect(panel);
    if (!effect)
        return;
    // Set up before starting: the minute's second and the session's length let the effect find its
    // place along the panel.
    effect->Setup(GetWindPanel(panel), seconds, sessionSeconds_);
    effect->Start(kEffectSeconds);
}

const FightingViewUI::SeriesBar* FightingViewUI::FindSeriesBar(int s, int seconds) const
{
    if (s < 0 || s >= kSeries)
        return nullptr;
    const SeriesBar* before = nullptr;
    // An exact match wins; otherwise the last listed bar before the moment is used. With bars at
    // 180 and 360, second 240 gives the bar at 180 and second 120 gives null.
    for (const SeriesBar& bar : series_[static_cast<size_t>(s)]) {
        if (bar.seconds == seconds)
            return &bar;
        if (bar.seconds < seconds)
            before = &bar;
    }
    return before;
}

void FightingViewUI::Redraw()
{
    if (records_.empty() || loading_)
        return;
    // The base goes first, because RecordX below must use the zoom and scroll it leaves behind.
    CustomRealtimeChartUI::Redraw();
    const float w = static_cast<float>(GetViewportWidth());
    int power = 0, speed = 0;
    for (size_t i = 0; i < records_.size() && i < wind_.size(); ++i) {
        // Only minutes within the viewport count, so the bars grow to full height again when a
        // large minute is scrolled out of sight.
        const float x = RecordX(records_[i]);
        if (x < 0.0f || x > w)
            continue;
        power = std::max(power, Magnitude(wind_[i].power));
        speed = std::max(speed, Magnitude(wind_[i].speed));
    }
    powerScale_ = power;
    speedScale_ = speed;
}

// ---- read-outs ----

void FightingViewUI::ApplyHighLowMode(bool advance)
{
    // The modes go round as 0, 1, 2 and back to 0. The button is down in the first two and up in
    // the last.
    if (advance)
        highLowMode_ = (highLowMode_ + 1) % 3;
    if (highLowButton_) {
        highLowButton_->Down = highLowMode_ == 0 || highLowMode_ == 1;
        // The two down modes look different: the second shows the disabled face.
        highLowButton_->DownGlyph = highLowMode_ == 1 ? disabledGlyph_ : normalGlyph_;
        highLowButton_->Caption =
            StringPreset::GetString(highLowButton_->Down ? StringId::kHighLowToday : StringId::kHighLowPrevious);
    }
    // The levels depend on the mode, so the read-outs are worked out afresh after every change.
    UpdateCursorInfo();
}

void FightingViewUI::UpdateCursorInfo()
{
    if (loading_)
        return;
    // The viewers are emptied even when there are no records, so that the loading at the end
    // removes old text.
    if (description_)
        description_->Document.Clear();
    for (HTMLViewer* viewer : windDescs_)
        if (viewer)
            viewer->Document.Clear();
    if (!records_.empty()) {
        // A reload may have left fewer records than the cursor's index. It is clamped before
        // ReadOutRecord, which uses the cursor's record while locked and cannot give null here
        // because records exist.
        cursorIndex_ = ClampInt(cursorIndex_, 0, static_cast<int>(records_.size()) - 1);
        const MinuteRecord& r = *ReadOutRecord();
        ShowCursorAt(r);
        const StockInfo* q = GetPageFrame() ? GetPageFrame()->GetStock() : nullptr;
        if (q && description_) {
            const float ref = static_cast<float>(q->referencePrice);
            // Five characters from offset 11 are the hour and minute, such as "10:05"; a shorter
            // time gives no text.
            const std::string minute = r.time.size() >= 16 ? r.time.substr(11, 5) : std::string();
            description_->Document.Add(StringPreset::GetString(
                StringId::kPriceVolumeLine, minute, FormatPriceChange(ref, r.close, true, true, true, false),
                StringPreset::GetString(StringId::kFormatNumber, r.volume)));
            description_->Document.Add("<br>");
            auto price = [ref](double x) {
                return FormatPriceChange(ref, static_cast<float>(x), false, false, true, false);
            };
            description_->Document.Add(
                StringPreset::GetString(StringId::kDayLine, price(q->DayOpen()), price(q->dayHigh), price(q->dayLow),
                                        StringPreset::GetString(StringId::kFormatNumber, q->totalVolume)));
        }
        UpdateLegendTexts(r);
        UpdateLevels(r);
        // Runs after UpdateLevels so that the texts use the new values. The levels' legend entries
        // follow those of the series, level i at kSeries + i.
        for (int i = 0; i < kLevels; ++i) {
            ReferenceLevel& level = levels_[static_cast<size_t>(i)];
            if (level.tag.empty())
                continue;
            // A value of exactly 0 stands for no level and shows a dash; DrawnLevels leaves it off
            // the chart by the same test.
            level.valueText = level.value == 0.0f ? std::string("-") : PriceText(level.value);
            LegendEntry& entry = legend_[static_cast<size_t>(kSeries + i)];
            entry.text = level.tag + ": " + level.valueText;
            entry.colour = Color::FromPacked(level.colour);
            entry.colour.a = 1.0f;
        }
        UpdateWindReadOuts(r);
    }
    if (description_)
        description_->LoadDocument();
    for (HTMLViewer* viewer : windDescs_)
        if (viewer)
            viewer->LoadDocument();
    // The legend follows the description as laid out.
    if (legendList_ && description_)
        legendList_->Top = description_->Top + description_->GetContentHeight();
}

void FightingViewUI::UpdateLegendTexts(const MinuteRecord& r)
{
    for (int e = 0; e < kSeries; ++e) {
        const SeriesBar* bar = FindSeriesBar(e, r.seconds);
        if (!bar)
            continue;
        LegendEntry& entry = legend_[static_cast<size_t>(e)];
        // The arrow compares the bar with the one before it in its own series, not with the
        // previous close.
        const int arrow = bar->change > 0.0f ? StringId::kRiseArrow
                                             : (bar->change < 0.0f ? StringId::kFallArrow : StringId::kFlatMark);
        // The line's name leads, as the icon alone does not say which line it
        // is. A bar without a value (too few closes before it to average) has
        // no price to show.
        const std::string name = StringPreset::GetString(StringId::kSeriesNameFirst + e) + ": ";
        entry.text = bar->value > 0.0f ? name + PriceText(bar->value) + StringPreset::GetString(arrow) : name + "-";
        entry.colour = ParseHexColor(StringPreset::GetString(StringId::kSeriesColour + e));
        TextureCache* cache = TextureCache::Current();
        // The icon is optional: without a texture cache the entry keeps its text and colour alone.
        entry.icon = cache ? cache->Acquire(StringPreset::GetString(StringId::kSeriesIcon + e)) : nullptr;
    }
}

void FightingViewUI::UpdateLevels(const MinuteRecord& r)
{
    // Slot 0 depends on records alone, so it is filled before the checks for the data service.
    // While the cursor is locked it looks no further than the cursor's minute.
    if (const MinuteRecord* heaviest = HeaviestUpTo(r)) {
        ReferenceLevel& vp = levels_[0];
        vp.value = heaviest->close;
        vp.tag = kLevelTags[0];
        vp.colour = Color::Pack(ParseHexColor(StringPreset::GetString(StringId::kVpColour)));
    }
    GameCenter* center = GameCenter::Get();
    ViewPageframeUI* frame = GetPageFrame();
    if (!center || !frame)
        return;
    const std::string dateKey = frame->GetQuoteDateKey();
    // Mode 1 measures from the latest close wherever the cursor stands; the other modes use the
    // close of the minute being read.
    const double price = highLowMode_ == 1 ? records_.back().close : r.close;
    double values[CloseLevels::kCount];
    if (!CloseLevels::Find(center->CandleList(GameCenter::kCandleDay), dateKey, highLowMode_, price, values))
        return;
    // Slot 0 is already taken, so values shift by one: values[0] goes to level 1.
    for (int i = 1; i < kLevels; ++i) {
        ReferenceLevel& level = levels_[static_cast<size_t>(i)];
        level.value = static_cast<float>(values[i - 1]);
        level.tag = kLevelTags[i];
    }
}

void FightingViewUI::UpdateWindReadOuts(const MinuteRecord& r)
{
    int64_t P = 0, S = 0, V = 0, TP = 0, TS = 0;
    int p = 0, s = 0;
    // TP and TS cover the whole day, while P, S and V stop at the minute being read and p and s
    // hold that minute's own figures. For powers 10, -4 and 7 with the second minute read, p is
    // -4, P is 6 and TP is 13.
    for (size_t i = 0; i < records_.size() && i < wind_.size(); ++i) {
        TP += wind_[i].power;
        TS += wind_[i].speed;
        // Placed after the day totals, so that later minutes still count towards those.
        if (records_[i].seconds > r.seconds)
            continue;
        P += wind_[i].power;
        S += wind_[i].speed;
        V += records_[i].volume;
        p = wind_[i].power;
        s = wind_[i].speed;
    }
    HTMLViewer* power = windDescs_[0];
    HTMLViewer* speed = windDescs_[1];
    if (power)
        power->Document.Add(
            StringPreset::GetString(StringId::kWindLine, SignColourText(p), p, SignColourText(P), SumToInt(P)));
    if (speed)
        speed->Document.Add(
            StringPreset::GetString(StringId::kWindLine, SignColourText(s), s, SignColourText(S), SumToInt(S)));
    // The second line and the scrolling of the trade list belong to a locked cursor; otherwise the
    // list would be moved at every refresh.
    if (!IsLocked())
        return;
    if (power)
        power->Document.Add(
            StringPreset::GetString(StringId::kWindTotal, SumToInt(V), SignColourText(TP), SumToInt(TP)));
    if (speed)
        speed->Document.Add(
            StringPreset::GetString(StringId::kWindTotal, SumToInt(V), SignColourText(TS), SumToInt(TS)));
    // The part from offset 11 is the time of day, which the trade list is scrolled to.
    if (r.time.size() > 11)
        if (FivePriceViewUI* five = GetFivePrice())
            five->ScrollDetailsTo(r.time.substr(11));
}

// ---- drawing ----

void FightingViewUI::ExtendPriceRange(double& low, double& high)
{
    const float w = static_cast<float>(GetViewportWidth());
    for (const auto& s : series_) {
        for (const SeriesBar& bar : s) {
            // Bars without an average must not count, as their 0 would stretch the range down to
            // zero.
            if (bar.seconds < 0 || !(bar.value > 0.0f))
                continue;
            // Each minute is one item wide: second 180 with items of 8 pixels and a scroll of -10
            // lies at 180 * 8 / 60 - 10 = 14. Only visible bars widen the range. The legend's flag
            // is not consulted, so hiding a line does not change the scale.
            const float x = static_cast<float>(bar.seconds) * itemWidth_ / 60.0f + scrollOffset_;
            if (x < 0.0f || x > w)
                continue;
            high = std::max(high, static_cast<double>(bar.value));
            low = std::min(low, static_cast<double>(bar.value));
        }
    }
}

void FightingViewUI::DrawPriceOverlay(Control* panel)
{
    const double span = topPrice_ - bottomPrice_;
    // A range of no height has nothing to place the series by.
    if (!panel || !(span > 0.0) || !std::isfinite(span))
        return;
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    for (int i = 0; i < kSeries; ++i) {
        if (!legend_[static_cast<size_t>(i)].shown)
            continue;
        const Color colour = ParseHexColor(StringPreset::GetString(StringId::kSeriesColour + i));
        std::vector<float> points;
        bool started = false;
        // A py of -1 means that no level is known yet. Segments starting from it are left out, so
        // a line begins at the first bar that has a value.
        float px = 0.0f, py = -1.0f;
        for (const SeriesBar& bar : series_[static_cast<size_t>(i)]) {
            if (bar.seconds < 0)
                continue;
            const float x = static_cast<float>(bar.seconds) * itemWidth_ / 60.0f + scrollOffset_;
            // A bar without a value holds the line at its level.
            const float y = bar.value > 0.0f ? PriceY(bar.value, H) : py;
            // A segment ending left of the panel is dropped, while one that crosses the left edge
            // is kept so that the line enters from the side without a gap.
            if (started && x >= 0.0f && py >= 0.0f) {
                // The average price runs straight from point to point. The other two are steps,
                // holding the old level until the next bar: from (10, 50) to (34, 40) the line
                // goes through (34, 50).
                if (i == 2) {
                    points.insert(points.end(), {left + px, top + py, left + x, top + y});
                } else {
                    points.insert(points.end(), {left + px, top + py, left + x, top + py});
                    points.insert(points.end(), {left + x, top + py, left + x, top + y});
                }
            }
            started = true;
            px = x;
            py = y;
        }
        if (points.empty())
            continue;
        SetDrawColor(&colour);
        DrawLines(points, 1.0f);
    }
}

// The one filter behind both the tags and the dashed lines, so that neither appears without the
// other. The results point into levels_ and are meant for immediate use.
std::vector<FightingViewUI::DrawnLevel> FightingViewUI::DrawnLevels() const
{
    std::vector<DrawnLevel> drawn;
    for (int i = 0; i < kLevels; ++i) {
        const ReferenceLevel& level = levels_[static_cast<size_t>(i)];
        if (!legend_[static_cast<size_t>(kSeries + i)].shown || level.value == 0.0f || level.tag.empty())
            continue;
        Color colour = Color::FromPacked(level.colour);
        colour.a = 1.0f;
        drawn.push_back({&level, colour});
    }
    return drawn;
}

void FightingViewUI::CollectPriceTags(std::vector<PriceTag>& tags)
{
    // The levels' tags stand in the price column with the axis's boxes, in
    // price order and clear of one another.
    for (const DrawnLevel& drawn : DrawnLevels())
        tags.push_back({drawn.level->value, drawn.colour, drawn.level->valueText, kWhite});
}

void FightingViewUI::DrawReferenceLines(Control* panel)
{
    if (!panel)
        return;
    // The dashed line at each level; its tag is in the price column.
    for (const DrawnLevel& drawn : DrawnLevels())
        ::DrawPriceLevel(panel, nullptr, topPrice_, bottomPrice_, drawn.level->value, drawn.colour, std::string(),
                         true, kWhite);
}

void FightingViewUI::DrawWindPanel(Control* panel)
{
    if (!panel)
        return;
    // 1 is the power panel and 2 the speed panel, the same numbers GetEffect takes; 0 is a control
    // that is neither.
    const int n = panel == windPanels_[0] ? 1 : (panel == windPanels_[1] ? 2 : 0);
    if (n == 0)
        return;
    const float X = static_cast<float>(panel->Left);
    const float Y = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    SetDrawColor(&kGrid);
    DrawLine(X, Y + H, X + W, Y + H, 1.0f);
    if (records_.empty()) {
        PaintNoDataOver(panel);
        return;
    }
    panel->GetCanvas().SetClipRect(nullptr);
    // The scale is 0 when no visible minute has a difference. Returning here protects the division
    // below and also leaves out the cursor line and the effect.
    const int c = n == 1 ? powerScale_ : speedScale_;
    if (c <= 0)
        return;
    // The height of the triangle is kept free at the top, so that even the tallest bar ends below
    // its marker.
    const int t = trianglePanel_ ? trianglePanel_->Height : 0;
    const int tw = trianglePanel_ ? trianglePanel_->Width : 0;
    // A bar fills half its item: items of 8 pixels give bars 4 wide. At 4 pixels an item or less,
    // each bar becomes a single line with two vertices instead of two triangles with six.
    const float half = itemWidth_ / 2.0f;
    const bool filled = half > 2.0f;
    std::vector<ColoredVertex> bars;
    bars.reserve(records_.size() * (filled ? 6 : 2));
    struct Marker {
        int x;
        Color colour;
        bool up;
    };
    std::vector<Marker> markers;
    for (size_t i = 0; i < records_.size() && i < wind_.size(); ++i) {
        const float x = RecordX(records_[i]);
        if (x < 0.0f || x > W)
            continue;
        const WindMinute& w = wind_[i];
        const int v = n == 1 ? w.power : w.speed;
        const uint32_t packed = n == 1 ? w.powerColour : w.speedColour;
        Color colour = Color::FromPacked(packed);
        colour.a = 1.0f;
        // With c = 200, H = 100 and t = 10, a magnitude of 50 starts at 150 * 90 / 200 + 10 =
        // 77.5, the full 200 at 10 and 0 at the bottom edge. The sign plays no part in the height,
        // so bars of both signs rise from the bottom.
        const float barTop =
            static_cast<float>((static_cast<double>(c) - Magnitude(v)) * (H - t) / c + t) + Y;
        const float bottom = Y + H;
        const float bx = X + x;
        if (filled) {
            const float l = bx - half / 2.0f, r = bx + half / 2.0f;
            const float corners[6][2] = {{l, bottom}, {r, bottom}, {l, barTop}, {r, bottom}, {r, barTop}, {l, barTop}};
            for (const auto& p : corners)
                bars.push_back(MakeColoredVertex(p[0], p[1], colour));
        } else {
            bars.push_back(MakeColoredVertex(bx, barTop, colour));
            bars.push_back(MakeColoredVertex(bx, bottom, colour));
        }
        const bool outstanding = n == 1 ? w.outstandingPower : w.outstandingSpeed;
        // The marker's x is relative to the panel because it is drawn through the panel's canvas,
        // whereas the bars above carry window positions.
        if (outstanding && packed != kWindOpening)
            markers.push_back({ClampToInt(static_cast<double>(x) - tw / 2.0), colour, v > 0});
    }
    if (!bars.empty()) {
        if (filled)
            DrawColoredTriangles(bars);
        else
            DrawColoredLines(bars, 1.0f);
    }
    if (trianglePanel_ && trianglePanel_->Glyph.image) {
        Canvas& canvas = panel->GetCanvas();
        Glyph glyph = trianglePanel_->Glyph;
        for (const Marker& m : markers) {
            // The layout supplies one triangle; it is used as it stands for a positive minute and
            // flipped for the others.
            glyph.flip = m.up ? 0 : 2;
            canvas.SetPenColor(m.colour);
            canvas.MoveTo(m.x, 0);
            canvas.DrawGlyphSized(tw, t, glyph, true);
        }
    }
    // The cursor's x is in chart-panel pixels and is laid from this panel's left edge, which
    // carries the chart's cross-hair on into the wind panel.
    if (IsLocked() && cursorPixelX_ >= 0 && cursorPixelY_ >= 0) {
        SetDrawColor(&kWhite);
        DrawLine(X + cursorPixelX_, Y, X + cursorPixelX_, Y + H, 1.0f);
    }
    // Rendered last, so that the effect lies over the bars, markers and cursor line.
    if (WindBlowScene* effect = GetEffect(n))
        effect->Render();
}

bool FightingViewUI::DrawLegendItem(Control*, int item, const ShapeRect& rect)
{
    if (!legendList_ || records_.empty() || item < 0 || item >= kLegendItems)
        return true;
    // Two items share one entry, the even one for the check box and the odd one for the text:
    // items 6 and 7 both belong to entry 3.
    const LegendEntry& entry = legend_[static_cast<size_t>(item / 2)];
    DrawLegendCell(legendList_, checkButton_, item, rect, entry.text, entry.colour, entry.icon, entry.shown);
    return true;
}

void FightingViewUI::OnLegendClick(int x, int y)
{
    if (!legendList_)
        return;
    const int item = legendList_->ItemAtPoint(x, y);
    // Only the check box cells, the even items, react; a click on a text or outside the rows
    // changes nothing.
    if (item < 0 || item >= kLegendItems || item % 2 != 0)
        return;
    LegendEntry& entry = legend_[static_cast<size_t>(item / 2)];
    // The flag decides what DrawPriceOverlay and DrawnLevels draw. Values go on being updated
    // while an entry is off, so it is current when switched on again.
    entry.shown = !entry.shown;
}
