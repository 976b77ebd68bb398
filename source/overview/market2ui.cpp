/*
 * Runs a market page that asks GameCenter for data on countdowns and draws what the replies leave
 * in its lists. Restart arms the countdowns, Update sends requests as they run out, and OnEvent
 * turns replies into rows, chart points and axis marks, or arms the next request. The paint
 * handlers work from those prepared results, so a change of data or size needs a rebuild first.
 * Futures quotes also come through a live feed that Update subscribes to. Drawing stamps a few
 * shared labels many times over, so a changed label setting can carry into the next stamp.
 */
#include "source/overview/market2ui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "source/dialogs/warningui.h"
#include "source/frame/appevents.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/futuresui.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/markethelpers.h"
#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

// The row is the investor type and the column is the chart. The same symbol is used to request a
// history and later to pick its records out of the shared list, so both uses must read this one
// table. The last column is the same for every type.
const char* const Market2UI::kInvestorSymbols[kInvestorTypes][kCharts] = {
    {"Y9999", "X9999", "Z9999", "GB999"},
    {"OY999", "OX999", "OZ999", "GB999"},
    {"AY999", "AX999", "AZ999", "GB999"},
};
// The symbol whose daily candles are requested for the index line over the ratio bars.
const char* const Market2UI::kIndexSymbol = "Y9999";

namespace {


// These are seconds, counted down in Update. A ranking that failed is asked again after 5 seconds,
// while a good one is refreshed after 30.
constexpr float kRankingRefresh = 30.0f;
constexpr float kRankingRetry = 5.0f;
constexpr float kRankingAfterToken = 0.5f;
constexpr float kMoneyFlowRefresh = 60.0f;
constexpr float kResortEvery = 1.0f;
constexpr float kFillAfterQuote = 0.1f;
// Close to at once, but it must stay above zero, because a countdown at zero is a stopped one and
// would never fire.
constexpr float kNextRequest = 0.01f;

const Color kIndexLine(1.0f, 0.627f, 0.0f, 1.0f);

std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// Advances a countdown; true on the frame it runs out.
bool Expired(float& countdown, float dt)
{
    // Zero or less means not running, so an expired countdown fires once and stays quiet until
    // someone sets it again. From 0.03 with frames of 0.016, the first call leaves 0.014 and
    // returns false, and the second returns true and stores 0.
    if (countdown <= 0)
        return false;
    countdown -= dt;
    // The time left is passed on so that the loop can be awake when the countdown is due, even if
    // nothing else happens on the page.
    if (countdown > 0.0f)
        LoopWake::DueInSeconds(countdown);
    if (countdown > 0)
        return false;
    countdown = 0;
    return true;
}

// A null control gives -1 even when the array has null entries; otherwise a missing sender would
// match a button that was not bound.
template <class T>
int IndexOf(T* const* controls, int count, const Control* control)
{
    for (int i = 0; i < count && control; ++i)
        if (controls[i] == control)
            return i;
    return -1;
}

// Zero is white, and so is NaN, since both comparisons fail for it.
const Color& SignColour(double value) { return value > 0 ? kRise : value < 0 ? kFall : kWhite; }

// A two-line caption painted moved by (dx, dy), each line in its own colour,
// where the label would have laid the two lines out as one caption: at the
// size the whole caption scales to, each line in its place. The other line
// stands as a space while one is painted. The whole caption is laid out (and
// scaled) only when fit was made for other texts or another label size or
// font; fit then keeps the size for the frames after.
void PaintTwoLines(Label* label, int dx, int dy, const std::string& first, const Color& firstColour,
                   const std::string& second, const Color& secondColour, Market2UI::StrategyRow::Fit& fit)
{
    const int fontSize = label->Font.size;
    if (fit.width != label->Width || fit.height != label->Height || fit.fontSize != fontSize ||
        fit.padding != label->FitCaptionPadding || fit.face != label->Font.face) {
        label->Caption = first + "\n" + second;
        // The size is read back only after this layout, because it is the layout of both lines
        // together that settles it.
        label->Update();
        fit.size = label->GetDrawingSize();
        fit.width = label->Width;
        fit.height = label->Height;
        fit.fontSize = fontSize;
        fit.padding = label->FitCaptionPadding;
        fit.face = label->Font.face;
    }
    const bool scales = label->CaptionAutoScale;
    label->Font.size = fit.size > 0 ? fit.size : fontSize;
    // Scaling is off for the two partial captions. Each is shorter than the whole and might
    // otherwise settle on another size than its partner.
    label->CaptionAutoScale = false;
    // The space holds the second line's place, so the first line lands where it would stand in the
    // full caption.
    label->Caption = first + "\n ";
    label->Font.textColor = firstColour;
    PaintControlMoved(label, dx, dy);
    label->Caption = " \n" + second;
    label->Font.textColor = secondColour;
    PaintControlMoved(label, dx, dy);
    // Size and scaling are put back here, but the text colour is left at the second line's;
    // DrawBoardRows restores that after the call.
    label->CaptionAutoScale = scales;
    label->Font.size = fontSize;
}

// Truncation toward zero held to the int64 range; 0 for what is no number.
int64_t Trunc(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Casting a double outside the int64 range is undefined, so the value is held a little inside
    // the limits first.
    if (value >= 9.0e18)
        return INT64_C(9000000000000000000);
    if (value <= -9.0e18)
        return -INT64_C(9000000000000000000);
    return static_cast<int64_t>(value);
}

// Orders finite keys by the comparison and puts the others last.
template <class Less>
bool FiniteFirst(float a, float b, Less less)
{
    const bool fa = std::isfinite(a), fb = std::isfinite(b);
    if (fa != fb)
        return fa;
    // Two keys that are both not finite count as equal, which keeps this a valid order for
    // std::sort whatever the data holds.
    return fa && less(a, b);
}

// An unknown symbol empties both strings instead of leaving what the caller had in them.
void StockNames(const std::string& symbol, std::string& name, std::string& classification)
{
    const StockPreset* stock = StockPreset::Find(symbol);
    name = stock ? stock->Name : std::string();
    classification = stock ? stock->Classification : std::string();
}

void PaintLabel(Label* label, const std::string& text, int left, int top)
{
    if (!label)
        return;
    // The position is put back after painting, but the caption stays as painted, so callers set
    // the text each time.
    const int oldLeft = label->Left, oldTop = label->Top;
    label->Caption = text;
    label->Left = left;
    label->Top = top;
    label->Paint();
    label->Left = oldLeft;
    label->Top = oldTop;
}

// A bar from the zero line to a value on either side of it.
void AddBar(std::vector<ColoredVertex>& triangles, float left, float right, float top, float bottom,
            const Color& colour)
{
    if (top > bottom)
        std::swap(top, bottom);
    AppendQuad(left, top, right, bottom, colour, triangles);
}

} // namespace

// ---- charts ----

std::string Market2UI::RatioChart::DayLabel(const std::string& date)
{
    // Takes the two characters from index 4 as the month and the two from index 6 as the day:
    // "YYYY0315" becomes "03/15". A shorter text leaves its part empty, down to a bare "/".
    const std::string month = date.size() > 4 ? date.substr(4, 2) : std::string();
    const std::string day = date.size() > 6 ? date.substr(6, 2) : std::string();
    return month + "/" + day;
}

// Builds the points first, one per chips record, and then a single set of marks that serves two
// scales, the ratio in percent and the index. The height h is used only for the marks' y, so a new
// panel height means building again.
void Market2UI::RatioChart::Build(GameCenter* center, int h)
{
    marks.clear();
    points.clear();
    maxRatio = minRatio = 0;
    maxIndex = 0;
    // Starts far above what an index reaches so that the first candle replaces it. If no candle
    // matches, it stays above maxIndex and the range test further down ends the build without
    // marks.
    minIndex = 1e10f;
    if (!center)
        return;
    GCArray<GameCenter::TXFChipsData>& chips = center->TXFChipsList();
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
    bool anyIndex = false;
    for (uint32_t i = 0;; ++i) {
        RefPtr<GameCenter::TXFChipsData> record = chips.Get(i);
        if (!record)
            break;
        RatioPoint point;
        point.label = DayLabel(record->key);
        point.ratio = std::isfinite(record->value13) ? record->value13 : 0.0f;
        // Candles are matched by the chips record's key and not by position, so the two lists may
        // differ in length or have different days missing.
        RefPtr<GameCenter::CandleChartData> candle = candles.FindByKey(record->key);
        if (candle && std::isfinite(candle->close)) {
            point.index = candle->close;
            point.hasIndex = true;
            anyIndex = true;
            minIndex = std::min(minIndex, candle->close);
            maxIndex = std::max(maxIndex, candle->close);
        } else if (!points.empty()) {
            // A day without a candle repeats the index of the point before it in the list, which
            // keeps the line unbroken. Points ahead of the first candle found have nothing to
            // repeat and stay without an index.
            point.index = points.back().index;
            point.hasIndex = points.back().hasIndex;
        }
        // Both limits started at 0, so the zero line lies within the range even when all the
        // ratios have the same sign.
        maxRatio = std::max(maxRatio, point.ratio);
        minRatio = std::min(minRatio, point.ratio);
        points.push_back(point);
    }
    (void)anyIndex;
    // Only the first day of each month keeps its label.
    std::vector<std::string> months;
    // The months are copied out first because the loop below clears labels, and it still has to
    // compare with the months of entries it has already cleared.
    for (const RatioPoint& point : points)
        months.push_back(point.label.substr(0, 2));
    // The point at k + 1 is the older neighbour, so a label survives only where the month changes
    // from it. Months 04, 04, 03, 03 keep only the label at index 1. The oldest point has nothing
    // to compare with and loses its label.
    for (size_t k = points.size(); k-- > 0;) {
        const bool oldest = k + 1 == points.size();
        if (oldest || months[k] == months[k + 1])
            points[k].label.clear();
    }

    std::string format;
    int64_t n = 0;
    if (maxRatio > minRatio) {
        // Widens the ratio range to whole steps. With a step of 5, a top of 12.3 becomes 15 and a
        // bottom of -7.2 becomes -10, which makes 6 marks. The step is held to at least 1 because
        // it is a divisor.
        const int64_t s = std::max(1, ChooseAxisFormat(maxRatio - minRatio, format));
        maxRatio = static_cast<float>(s * (Trunc(maxRatio) / s + 1));
        // The bottom is zero or negative, so it is rounded with floor. Truncating toward zero
        // would turn -7.2 into -5 and cut the lowest bars off.
        minRatio = static_cast<float>(std::floor(minRatio / static_cast<float>(s)) * static_cast<float>(s));
        n = Trunc(maxRatio - minRatio) / s + 1;
    }
    if (!(maxIndex > minIndex))
        return;  // no index range: no marks
    std::string indexFormat;
    // The same widening for the index: with a step of 1000, a range of 16200 to 17850 becomes
    // 16000 to 18000 and asks for 3 marks.
    const int64_t t = std::max(1, ChooseAxisFormat(maxIndex, indexFormat));
    maxIndex = static_cast<float>(t * (Trunc(maxIndex) / t + 1));
    minIndex = static_cast<float>(Trunc(minIndex) - Trunc(minIndex) % t);
    const int64_t m = Trunc(maxIndex - minIndex) / t + 1;
    // Both scales share the same lines, so the larger number of marks wins. If that is the
    // index's, the ratio texts are simply spaced evenly over it; a flat ratio, with n still 0,
    // always ends up here.
    if (n < m) {
        n = m;
    } else {
        // Otherwise the index range is stretched downwards to fill the ratio's marks. For 16000 to
        // 18000 over 6 marks, v is 400; with a step of 100 each gap becomes 500 and the bottom
        // moves to 15500. The top stays, so the line keeps below it.
        const float v = (maxIndex - minIndex) / static_cast<float>(n - 1);
        const int64_t t2 = std::max(1, ChooseAxisFormat(v, indexFormat));
        minIndex = maxIndex - static_cast<float>(t2 * (Trunc(v) / t2 + 1) * (n - 1));
    }
    // The loop divides by n - 1, so a single mark must not reach it.
    if (n <= 1)
        return;
    for (int64_t i = 0; i < n; ++i) {
        AxisMark mark;
        char text[64];
        const float f = static_cast<float>(i) / static_cast<float>(n - 1);
        std::snprintf(text, sizeof text, "%.1f%%", maxRatio - f * (maxRatio - minRatio));
        mark.text = text;
        // The format comes from whichever ChooseAxisFormat call ran last, the one for the top
        // value or the one for the gap, so the decimals suit the spacing actually used.
        std::snprintf(text, sizeof text, indexFormat.c_str(), maxIndex - f * (maxIndex - minIndex));
        mark.text2 = text;
        // Multiplying before dividing spreads the rounding over the lines: height 200 with 6 marks
        // gives 0, 40, 80 and so on, ending exactly at 200.
        mark.y = static_cast<int32_t>(i * h / (n - 1));
        marks.push_back(mark);
    }
}

// Gathers the bars of one chart for one investor type. An index outside the table leaves the chart
// empty, since the symbol is read from the table with it.
void Market2UI::BuySellChart::Build(GameCenter* center, int investorType, int chart)
{
    bars.clear();
    max = min = 0;
    if (!center || investorType < 0 || investorType >= kInvestorTypes || chart < 0 || chart >= kCharts)
        return;
    const std::string symbol = kInvestorSymbols[investorType][chart];
    const std::string unit = StringPreset::GetString(StringId::kUnitHundredMillion);
    GCArray<GameCenter::MarketCorporateData>& history = center->MarketCorporateHistoryList();
    for (uint32_t i = 0;; ++i) {
        RefPtr<GameCenter::MarketCorporateData> record = history.Get(i);
        if (!record)
            break;
        // The history list is shared by the four charts, so each one takes just the records under
        // its own symbol.
        if (record->key != symbol)
            continue;
        BuySellBar bar;
        bar.label = RatioChart::DayLabel(record->text0);
        bar.value = std::isfinite(record->value5) ? record->value5 / 100.0 : 0.0;
        char text[64];
        // Larger figures lose their decimals by truncation and smaller ones keep one: 12.7 is
        // written "12" and 9.46 is written "9.5".
        if (std::fabs(bar.value) > 10)
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(Trunc(bar.value)));
        else
            std::snprintf(text, sizeof text, "%.1f", bar.value);
        bar.valueText = text + unit;
        // The else is enough because min starts at 0 and only falls while max starts at 0 and only
        // rises, so no value can pass both.
        if (bar.value < min)
            min = bar.value;
        else if (bar.value > max)
            max = bar.value;
        bars.push_back(bar);
    }
    // The range is made even around zero: a high of 30 and a low of -45 become 45 and -45.
    // DrawBuySellChart counts on this when it puts its zero line at mid height.
    const double m = std::max(std::fabs(max), std::fabs(min));
    max = m;
    min = -m;
}

// Must follow Build, whose max and min it reads. Since the range is even, the three marks are the
// top value, zero and the bottom value at y 0, h / 2 and h: a max of 45 gives 45, 0 and -45. Zero
// has no unit, and a range below 1 truncates to three zeros.
void Market2UI::BuySellChart::BuildAxis(int h)
{
    marks.clear();
    const std::string unit = StringPreset::GetString(StringId::kUnitHundredMillion);
    const double step = (max - min) * 0.5;
    for (int b = 0; b < 3; ++b) {
        AxisMark mark;
        const int64_t v = Trunc(max - b * step);
        mark.text = v == 0 ? std::string("0") : std::to_string(v) + unit;
        mark.y = (b * h) / 2;
        marks.push_back(mark);
    }
}

// ---- the page ----

Market2UI::Market2UI() : CustomUI("Market2UI") {}

Market2UI::~Market2UI() = default;

std::unique_ptr<UI> Market2UI::CreateInstance() const { return std::make_unique<Market2UI>(); }

// Binds the layout's controls by name and hangs the handlers on them. A name the layout lacks
// leaves a null member, which is why the code elsewhere tests its controls before use.
void Market2UI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    if ((viewButton_ = Bind<Button>("ViewButton")))
        viewButton_->handlers.onClick = ControlHandlers::Bind(this, &Market2UI::OpenFuturesList);
    for (int i = 0; i < kInvestorTypes; ++i)
        if ((typeButtons_[i] = Bind<Button>(Numbered("TypeButton", i))))
            typeButtons_[i]->handlers.onMouseUp = [this](Control* sender, int, int, int) {
                SelectInvestorType(sender);
            };
    if ((futureList_ = Bind<ListBox>("FutureListBox"))) {
        futureList_->handlers.onDrawItem = ControlHandlers::Bind(this, &Market2UI::DrawFutureCell);
        if (futureList_->GetVScrollBar())
            RegisterWheelPanel(futureList_, futureList_->GetVScrollBar());
    }
    if ((infoButton_ = Bind<Button>("InfoButton")))
        infoButton_->handlers.onClick = ControlHandlers::Bind(this, &Market2UI::ShowInfo);
    for (int i = 0; i < 2; ++i)
        if ((tagButtons_[i] = Bind<Button>(Numbered("TagButton", i))))
            tagButtons_[i]->handlers.onPaint = ControlHandlers::Bind(this, &Market2UI::DrawTagFrame);
    for (int i = 0; i < 6; ++i)
        groups_[i] = Bind(Numbered("GroupPanel", i));
    if ((chipList_ = Bind<ListBox>("ChipInfoListBox"))) {
        chipList_->handlers.onDrawItem = ControlHandlers::Bind(this, &Market2UI::DrawChipCell);
        // A row is its caption and its figure's cell: the layout's items end
        // with the last caption, whose figure needs a cell of its own too.
        if (chipList_->Items.size() % 2 != 0) {
            std::vector<std::string> items = chipList_->Items;
            items.emplace_back();
            chipList_->SetItems(std::move(items));
        }
        // Its six rows fill it exactly: no scroll bar over the figures for
        // the grid's last pixel.
        chipList_->AutoScroll = false;
    }
    ratioUpdate_ = Bind<Label>("RatioUpdateLabel");
    chipUpdate_ = Bind<Label>("ChipUpdateLabel");
    if ((ratioPanel_ = Bind("RatioPanel")))
        ratioPanel_->handlers.onPaint = ControlHandlers::Bind(this, &Market2UI::DrawRatioChart);
    for (int i = 0; i < 3; ++i)
        ratioLabels_[i] = Bind<Label>(Numbered("RatioLabel", i));
    for (int i = 0; i < kCharts; ++i) {
        if ((buySellPanels_[i] = Bind(Numbered("BuySellPanel", i))))
            buySellPanels_[i]->handlers.onPaint = ControlHandlers::Bind(this, &Market2UI::DrawBuySellChart);
        buySellHtml_[i] = Bind(Numbered("BuySellHTML", i));
        separators_[i] = Bind(Numbered("SeperatorPanel", i));
    }
    // Templates that the charts and boards paint where they need them.
    valueLabel_ = HiddenWidget<Label>("ValueLabel");
    timeLabel_ = HiddenWidget<Label>("TimeLabel");
    using Self = Market2UI;
    // Each table pairs a name stem with the member array it fills, so one loop binds both boards.
    // A further label or button takes one more row here.
    const struct {
        const char* stem;
        Label* (Self::*labels)[2];
    } boardStamps[] = {
        {"RankLabel", &Self::rankLabels_},         {"NameLabel", &Self::nameLabels_},
        {"IndustryLabel", &Self::industryLabels_}, {"PointLabel", &Self::pointLabels_},
        {"UpdateLabel", &Self::updateLabels_},
    };
    const struct {
        const char* stem;
        Button* (Self::*buttons)[2];
        void (Self::*click)(Control*);
    } boardButtons[] = {
        {"RankViewButton", &Self::rankViewButtons_, &Self::OpenRankPage},
        {"RankInfoButton", &Self::rankInfoButtons_, &Self::ShowRankInfo},
    };
    // The layout counts its boards from 1 and the arrays count from 0: board 0 is ItemListPanel1
    // with RankLabel1, NameLabel1 and so on.
    for (int b = 0; b < 2; ++b) {
        const int n = b + 1;
        if ((itemPanels_[b] = Bind(Numbered("ItemListPanel", n)))) {
            itemPanels_[b]->handlers.onPaint = ControlHandlers::Bind(this, &Market2UI::DrawBoards);
            itemPanels_[b]->handlers.onMouseDown = [](Control*, int, int, int) {};
        }
        linePanels_[b] = HiddenWidget(Numbered("LinePanel", n));
        vlinePanels_[b] = HiddenWidget(Numbered("VLinePanel", n));
        for (const auto& stamp : boardStamps)
            (this->*stamp.labels)[b] = HiddenWidget<Label>(Numbered(stamp.stem, n));
        for (const auto& row : boardButtons)
            if (Button* button = (this->*row.buttons)[b] = Bind<Button>(Numbered(row.stem, n)))
                button->handlers.onClick = ControlHandlers::Bind(this, row.click);
    }
    for (int i = 0; i < 3; ++i)
        if ((flowTabs_[i] = Bind<Button>(Numbered("RankFlowButton", i + 1))))
            flowTabs_[i]->handlers.onClick = ControlHandlers::Bind(this, &Market2UI::SelectFlowTab);
    for (int i = 0; i < 2; ++i)
        if ((peTabs_[i] = Bind<Button>(Numbered("RankPeButton", i + 1))))
            peTabs_[i]->handlers.onClick = ControlHandlers::Bind(this, &Market2UI::SelectStrategyTab);

    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
}

FuturesUI* Market2UI::GetFuturesDialog() const { return futuresDialog_.Peek(*this); }

WarningUI* Market2UI::GetWarningDialog() const { return warning_.Peek(*this); }

// Coming into view starts the page over. OnEvent drops events while the page is hidden, so what
// was held before may be out of date.
void Market2UI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (visible)
        Restart();
}

// Stops the countdowns and then arms those that begin the page's work. History and candles are not
// armed in this list: the investor type selection below arms the first, and the chips reply arms
// the second.
void Market2UI::Restart()
{
    quotes_.clear();
    std::fill(std::begin(countdowns_), std::end(countdowns_), 0.0f);
    // The starting times are staggered from 0.01 to 0.05 seconds, chips first, so that the
    // requests come due one after another.
    countdowns_[kSortCountdown] = 0.1f;
    countdowns_[kRankingCountdown] = 0.02f;
    countdowns_[kChipsCountdown] = 0.01f;
    countdowns_[kMoneyFlowCountdown] = 0.03f;
    countdowns_[kStrategy10025Countdown] = 0.04f;
    countdowns_[kStrategy10024Countdown] = 0.05f;
    // Has to stay after the fill above, because it arms the history countdown and the fill would
    // set that back to zero.
    SelectInvestorType(typeButtons_[0]);
    if (GameCenter* center = GameCenter::Get())
        center->CandleList(GameCenter::kCandleDay).Clear();
    // The tabs keep the choice from the last visit. Selecting them again also rebuilds both boards
    // from whatever the lists already hold.
    SelectFlowTab(flowTabs_[flowTab_]);
    SelectStrategyTab(peTabs_[strategyTab_]);
}

// One step of the page's clock. The order matters in places: quotes are subscribed before the fill
// countdown is tested, and history, chips and candles each send one request for each time they are
// armed.
void Market2UI::Update(float dt)
{
    CustomUI::Update(dt);
    GameCenter* center = GameCenter::Get();
    if (Expired(countdowns_[kRankingCountdown], dt)) {
        if (center)
            center->RequestFuturesVolumeRanking(false);
        countdowns_[kRankingCountdown] = kRankingRefresh;
    }
    if (BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance()) {
        // Every quote subscribes, in view or not: the list re-sorts by volume.
        for (FutureQuote& quote : quotes_) {
            // An empty id marks a quote that still needs a subscription. One whose Subscribe call
            // fails without giving an id is tried again on the next frame.
            if (!quote.subscriptionId.empty())
                continue;
            if (feed->Subscribe(quote.topic, quote.subscriptionId)) {
                // Takes over at once what the feed holds for the new topic, and leaves the list
                // itself to the fill countdown, so many new subscriptions do not each rebuild it.
                quote.Refresh(feed);
                countdowns_[kFillCountdown] = kFillAfterQuote;
            }
        }
    }
    if (Expired(countdowns_[kFillCountdown], dt))
        FillFutureList();
    // Sorting and filling happen only with quotes at hand, but the countdown is set again either
    // way, so sorting begins by itself once a ranking arrives.
    if (Expired(countdowns_[kSortCountdown], dt)) {
        if (!quotes_.empty()) {
            SortFutureQuotes();
            FillFutureList();
        }
        countdowns_[kSortCountdown] = kResortEvery;
    }
    // Expired stands first in this condition so that the countdown moves on even when there is no
    // center to ask. The two indices say which chart's symbol is next in the chain that OnEvent
    // drives.
    if (Expired(countdowns_[kHistoryCountdown], dt) && center)
        center->RequestMarketCorporateHistory(kInvestorSymbols[investorType_][historyIndex_], kHistoryCount, true);
    if (Expired(countdowns_[kChipsCountdown], dt) && center)
        center->RequestTXFChips(kChipCount, true);
    if (Expired(countdowns_[kCandlesCountdown], dt) && center)
        center->RequestCandles(kIndexSymbol, kCandleCount, false, false);
    if (Expired(countdowns_[kMoneyFlowCountdown], dt)) {
        if (center)
            center->RequestWarrantMoneyFlowAll();
        countdowns_[kMoneyFlowCountdown] = kMoneyFlowRefresh;
    }
    // The strategy lists change once a day: asked only while empty.
    if (Expired(countdowns_[kStrategy10024Countdown], dt) && center &&
        center->Strategy10024List(true).Count() == 0 && center->Strategy10024List(false).Count() == 0)
        center->RequestStrategy10024(false);
    if (Expired(countdowns_[kStrategy10025Countdown], dt) && center &&
        center->Strategy10025List(true).Count() == 0 && center->Strategy10025List(false).Count() == 0)
        center->RequestStrategy10025(false);
}

void Market2UI::SortFutureQuotes()
{
    // Contracts of equal volume keep their places: the list re-sorts every
    // second, and an unstable sort would move them about each time.
    std::stable_sort(quotes_.begin(), quotes_.end(),
                     [](const FutureQuote& a, const FutureQuote& b) { return a.volume > b.volume; });
}

// Clearing the ids is all it takes: Update subscribes every quote without one on its next pass.
// The rows keep their last figures meanwhile.
void Market2UI::ResetSubscriptions()
{
    for (FutureQuote& quote : quotes_)
        quote.subscriptionId.clear();
}

// Replies to this page's requests end here and are marked handled. Other events, quotes and the
// daily reset among them, go on to the base class after the page has acted on them.
void Market2UI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    GameCenter* center = GameCenter::Get();
    bool done = false;
    switch (event.id) {
    case kEventDailyReset:
    case kEventFuturesError:
        ResetSubscriptions();
        break;
    case kEventFuturesQuote:
        // The row on show takes its new figures at once, so the frame this
        // quote marks shows them. The list is filled again a moment after
        // the first quote of a burst: a wait restarted by every quote would
        // never end on a live feed.
        for (size_t i = 0; i < quotes_.size(); ++i) {
            // The event's text is compared with the subscription id and not with the contract's
            // symbol, so a quote without an id yet matches only an event with an empty text.
            if (quotes_[i].subscriptionId != event.text)
                continue;
            quotes_[i].Refresh();
            ShowQuoteInList(i);
        }
        if (countdowns_[kFillCountdown] <= 0)
            countdowns_[kFillCountdown] = kFillAfterQuote;
        break;
    case GameCenter::kMsgCandles:
        if (event.value == 0)
            UpdateChips();
        done = true;
        break;
    case GameCenter::kMsgMarketCorporateHistory:
        // Histories are fetched one chart at a time, each reply asking for the next until the last
        // chart. The result value is not looked at, so one failed reply does not stop the chain.
        // The charts are rebuilt after each reply and fill in one by one.
        if (historyIndex_ + 1 < kCharts) {
            ++historyIndex_;
            countdowns_[kHistoryCountdown] = kNextRequest;
        }
        RebuildBuySellCharts();
        done = true;
        break;
    // This closes the path begun by an unauthorized ranking below: the new token arms the ranking
    // again after half a second.
    case GameCenter::kMsgToken:
        if (event.value == 0)
            countdowns_[kRankingCountdown] = kRankingAfterToken;
        break;
    case GameCenter::kMsgFuturesVolumeRanking:
        // Three outcomes: success builds the rows, a refused token asks for a new one and waits
        // for its event, and any other error cuts the running wait to the shorter retry.
        if (event.value == 0)
            BuildFutureQuotes();
        else if (event.value == ResultCode::kUnauthorized) {
            if (center)
                center->RequestToken(true);
        } else
            countdowns_[kRankingCountdown] = kRankingRetry;
        done = true;
        break;
    case GameCenter::kMsgTXFChips:
        // Draws the bars with whatever candles are held, then asks for candles. Their reply calls
        // UpdateChips again, which adds the index line and the marks.
        UpdateChips();
        countdowns_[kCandlesCountdown] = kNextRequest;
        done = true;
        break;
    case GameCenter::kMsgStrategy10024:
    case GameCenter::kMsgStrategy10025:
        BuildStrategyBoard();
        done = true;
        break;
    case GameCenter::kMsgWarrantMoneyFlow:
        BuildFlowBoard();
        done = true;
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

// ---- futures list ----

void Market2UI::SelectInvestorType(Control* released)
{
    // A sender that is no type button gives -1, which releases all the buttons and changes nothing
    // else.
    const int type = IndexOf(typeButtons_, kInvestorTypes, released);
    for (int i = 0; i < kInvestorTypes; ++i)
        if (typeButtons_[i])
            typeButtons_[i]->Down = i == type;
    if (type < 0)
        return;
    investorType_ = type;
    // Starts the chain of history requests again at the first chart. OnEvent moves this index on
    // with each reply.
    historyIndex_ = 0;
    countdowns_[kHistoryCountdown] = kNextRequest;
    // The last chart's symbol is shared by every type, so records left from the previous choice
    // would still pass the filter in BuySellChart::Build.
    if (GameCenter* center = GameCenter::Get())
        center->MarketCorporateHistoryList().Clear();
}

// Turns the volume ranking into list rows, carrying over the rows already known. Without a center
// the quotes end up empty and the list on screen is not refilled.
void Market2UI::BuildFutureQuotes()
{
    // A contract the list already shows keeps its subscription and figures;
    // one new to it starts from what the feed already holds. The list is
    // then in volume order at once, as every re-sort leaves it: the
    // ranking's own order is a moment old and would make the rows jump
    // about until the next re-sort.
    std::vector<FutureQuote> previous;
    previous.swap(quotes_);
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    GCArray<GameCenter::FutureVolumeRanking>& ranking = center->FuturesVolumeList();
    for (uint32_t i = 0;; ++i) {
        RefPtr<GameCenter::FutureVolumeRanking> record = ranking.Get(i);
        if (!record)
            break;
        // Only the first three characters of the ranked symbol name the contract's preset. A
        // ranking entry with no preset gets no row.
        const FuturePreset* preset = FuturePreset::Find(record->symbol.substr(0, 3));
        if (!preset)
            continue;
        FutureQuote quote;
        quote.displayName = preset->Name;
        quote.stockName = preset->StockName;
        quote.stockNo = preset->StockNo;
        quote.code = preset->Code;
        quote.topic = FutureQuote::kTopicPrefix + preset->Code;
        auto shown = std::find_if(previous.begin(), previous.end(),
                                  [&quote](const FutureQuote& p) { return p.topic == quote.topic; });
        // The copy includes the subscription id, so Update does not subscribe the same topic a
        // second time.
        if (shown != previous.end())
            quote = *shown;
        else
            quote.Refresh();
        quotes_.push_back(std::move(quote));
    }
    SortFutureQuotes();
    FillFutureList();
}

namespace {

// The four cells of a futures list row: name, volume, price, change.
void AppendQuoteCells(const FutureQuote& quote, std::vector<std::string>& cells)
{
    // The list code counts on exactly four cells in this order: FillFutureList reserves by it,
    // ShowQuoteInList finds a row by it, and DrawFutureCell takes the column as item % 4. The last
    // cell reads like "1.50(0.75%)", the form that ChangeTextColour tests.
    cells.push_back(quote.displayName);
    cells.push_back(StringPreset::GetString(StringId::kFormatInt, quote.volume));
    cells.push_back(StringPreset::GetString(StringId::kFormatTwoDecimals, quote.lastPrice));
    cells.push_back(StringPreset::GetString(StringId::kFormatTwoDecimals, static_cast<double>(quote.change)) + "(" +
                    StringPreset::GetString(StringId::kFormatTwoDecimals, static_cast<double>(quote.changePercent)) +
                    "%)");
}

}  // namespace

void Market2UI::FillFutureList()
{
    if (!futureList_)
        return;
    std::vector<std::string> items;
    items.reserve(quotes_.size() * 4);
    for (const FutureQuote& quote : quotes_)
        AppendQuoteCells(quote, items);
    futureList_->SetItems(std::move(items));
}

bool Market2UI::ShowQuoteInList(size_t index)
{
    if (!futureList_ || index >= quotes_.size())
        return false;
    // Writes the cells straight into the list's own items, which spares a full refill for each
    // quote. Quote 2 owns items 8 to 11.
    std::vector<std::string>& items = futureList_->Items;
    const size_t first = index * 4;
    // Only a list filled from the quotes as they stand has the row there.
    if (items.size() != quotes_.size() * 4 || items[first] != quotes_[index].displayName)
        return false;
    std::vector<std::string> cells;
    cells.reserve(4);
    AppendQuoteCells(quotes_[index], cells);
    std::move(cells.begin(), cells.end(), items.begin() + static_cast<std::ptrdiff_t>(first));
    return true;
}

// Judges by the written text, since the drawing code has only the list's strings at hand. The flat
// text must match what AppendQuoteCells writes for zero, or an unchanged price would be coloured
// as a rise.
Color Market2UI::ChangeTextColour(const std::string& changeText)
{
    if (changeText.empty() || changeText == "0.00(0.00%)")
        return kWhite;
    return changeText[0] == '-' ? kFall : kRise;
}

// Called for one cell at a time. It returns true on every path, including those that draw nothing
// because the item is out of range or the list is outside the visible content.
bool Market2UI::DrawFutureCell(Control* list, int item, const ShapeRect& rect)
{
    auto* box = ListBoxWithItem(list, item);
    if (!box)
        return true;
    if (PageJumps* frame = PageJumps::Current()) {
        const ShapeRect content = frame->GetContentRect();
        if (box->Top >= content.bottom || box->Top + box->Height <= content.top)
            return true;
    }
    const std::string& text = box->Items[static_cast<size_t>(item)];
    const int column = item % 4;
    Canvas& canvas = box->GetCanvas();
    TextStyle style = box->Font;
    if (column == 0) {
        // The pen is put at the centred top of the text, so the list's own
        // vertical centring must not move it up by half a line again.
        style.hAlign = TextStyle::AlignLeft;
        style.vAlign = TextStyle::VAlignNone;
        canvas.SetTextStyle(style);
        int w = 0, h = 0;
        canvas.TextExtent(text, w, h);
        canvas.MoveTo(rect.left, rect.top + (rect.Height() - h) / 2);
    } else if (column >= 2) {
        // The price takes its colour from the change cell to its right: item 6 is a price and
        // looks at item 7. If that cell is missing, the empty text gives white.
        const size_t changeItem = static_cast<size_t>(column == 2 ? item + 1 : item);
        style.textColor = ChangeTextColour(changeItem < box->Items.size() ? box->Items[changeItem] : std::string());
        canvas.SetTextStyle(style);
    }
    // The volume column sets no style of its own, so it is drawn in whatever style and pen
    // position the canvas has when the handler is called.
    canvas.TextOut(text);
    // Each cell draws the line along its own top edge, and the four pieces side by side make the
    // row's separator.
    canvas.SetPenColor(kGrid);
    canvas.MoveTo(rect.left, rect.top);
    canvas.LineTo(rect.right, rect.top);
    return true;
}

void Market2UI::OpenFuturesList(Control*)
{
    FuturesUI* dialog = futuresDialog_.Get(*this);
    if (dialog)
        dialog->ShowModal(true);
}

// The text is set before ShowModal so that the dialog opens with it. Both information buttons of
// the boards and the futures one end up here.
void Market2UI::ShowWarning(int stringId)
{
    WarningUI* dialog = warning_.Get(*this);
    if (!dialog)
        return;
    dialog->SetHtml({StringPreset::GetString(stringId)});
    dialog->ShowModal(true);
}

void Market2UI::ShowInfo(Control*) { ShowWarning(StringId::kFuturesInfo); }

void Market2UI::DrawTagFrame(Control* button)
{
    auto* tag = dynamic_cast<Button*>(button);
    if (!tag)
        return;
    // The frame takes the colour of the button's own text, so the two change together, and its
    // corner radius is a tenth of the height.
    const Color line = tag->Font.textColor;
    DrawRoundRect(tag->Left, tag->Top, tag->Width, tag->Height, 0.1f * static_cast<float>(tag->Height), nullptr,
                  &line, 1.0f);
}

// After the base class has placed the controls, stretches the lower groups down to the
// background's bottom edge and shares the first group's extra height among its four charts.
void Market2UI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    if (bgPanel_) {
        const int bottom = bgPanel_->Top + bgPanel_->Height;
        // Changes only the height, so a control keeps its top and reaches down to the common
        // bottom edge.
        auto reach = [bottom](Control* control) {
            if (control)
                control->Height = bottom - control->Top;
        };
        reach(groups_[3]);
        reach(futureList_);
        reach(groups_[5]);
        reach(itemPanels_[1]);
        if (vlinePanels_[1] && itemPanels_[1])
            vlinePanels_[1]->Height = itemPanels_[1]->Height;
        if (groups_[0]) {
            // The old bottom has to be read before the height is overwritten on the next line,
            // because the difference between the two is the extra height to share out.
            const int oldBottom = groups_[0]->Top + groups_[0]->Height;
            groups_[0]->Height = bottom - groups_[0]->Top;
            // With 80 pixels to share, d is 20: chart 2 moves down by 40 for the two charts above
            // it and grows by 20 itself. Its separator lies below it and moves by 60.
            const int d = (bottom - oldBottom) / 4;
            for (int i = 0; i < kCharts; ++i) {
                if (buySellPanels_[i]) {
                    buySellPanels_[i]->Top += i * d;
                    buySellPanels_[i]->Height += d;
                }
                // The first chart does not move, so the text panel that goes with it stays in
                // place as well.
                if (i > 0 && buySellHtml_[i])
                    buySellHtml_[i]->Top += i * d;
                if (separators_[i])
                    separators_[i]->Top += (i + 1) * d;
            }
        }
    }
    // The axis marks hold pixel positions worked out from the panels' old heights, so both kinds
    // of chart are built again.
    RebuildBuySellCharts();
    UpdateChips();
}

// ---- chips and charts ----

void Market2UI::UpdateChips()
{
    GameCenter* center = GameCenter::Get();
    // Record 0 is the one shown in figures, and it is also the point drawn at the chart's right
    // edge.
    chips_ = center ? center->TXFChipsList().Get(0) : nullptr;
    ratioChart_.Build(center, ratioPanel_ ? ratioPanel_->Height : 0);
    // Cleared before the test below, so a missing record leaves blanks and not old figures. The
    // two date labels are not cleared and keep their last text.
    for (Label* label : ratioLabels_)
        if (label)
            label->Caption.clear();
    // A ratio of exactly 0 is treated like no record: the figures and the date are left out,
    // although the chart has been built already.
    if (!chips_ || chips_->value13 == 0)
        return;
    const std::string hint = chipUpdate_ ? chipUpdate_->Hint : std::string();
    // The first four characters of the key are dropped, which leaves month and day, and the
    // label's Hint is added behind them.
    const std::string date = (chips_->key.size() > 4 ? chips_->key.substr(4) : std::string()) + hint;
    for (Label* label : {chipUpdate_, ratioUpdate_})
        if (label)
            label->Caption = date;
    if (ratioLabels_[0])
        ratioLabels_[0]->Caption = std::to_string(chips_->value15);
    if (ratioLabels_[1])
        ratioLabels_[1]->Caption = std::to_string(chips_->value16);
    if (ratioLabels_[2]) {
        ratioLabels_[2]->Caption = FormatText("%+.2f%%", static_cast<double>(chips_->value13));
        ratioLabels_[2]->Font.textColor = SignColour(chips_->value13);
    }
}

void Market2UI::RebuildBuySellCharts()
{
    GameCenter* center = GameCenter::Get();
    for (int i = 0; i < kCharts; ++i) {
        // The axis takes its limits from the bars, so Build has to come first. A panel that was
        // not bound gives height 0 and puts the marks at y 0.
        buySell_[i].Build(center, investorType_, i);
        buySell_[i].BuildAxis(buySellPanels_[i] ? buySellPanels_[i]->Height : 0);
    }
}

void Market2UI::ChipCellStyle(int row, int value, int cellHeight, const Color& fontColour, Color* colour,
                              int* margin)
{
    // Rows 0, 2 and 4, and a zero in any row, use the plain colour and stand half a cell in from
    // the right. Other figures are coloured by sign and stand at the edge. With zero gone, the
    // test value < 1 below means negative.
    if (value == 0 || row % 2 == 0) {
        *colour = fontColour;
        *margin = cellHeight / 2;
        return;
    }
    *colour = value < 1 ? kFall : kRise;
    *margin = 0;
}

bool Market2UI::DrawChipCell(Control* list, int item, const ShapeRect& rect)
{
    auto* box = dynamic_cast<ListBox*>(list);
    if (!box || item < 0)
        return true;
    Canvas& canvas = box->GetCanvas();
    // Even items are captions and odd ones are the figures beside them, so item 5 is the figure of
    // row 2.
    if (item % 2 == 0) {
        if (static_cast<size_t>(item) < box->Items.size())
            canvas.TextOut(box->Items[static_cast<size_t>(item)]);
        return true;
    }
    if (!chips_)
        return true;
    const int row = item / 2;
    // The order of these fields is the order of the captions in the layout's list, so the two must
    // change together. A row past the sixth shows 0.
    const int32_t values[6] = {chips_->value5, chips_->value6, chips_->value7,
                               chips_->value8, chips_->value9, chips_->value10};
    const int v = row < 6 ? values[row] : 0;
    TextStyle style = box->Font;
    style.bold = true;
    style.hAlign = TextStyle::AlignRight;
    // Centred below by the measured height, not again by the list's font.
    style.vAlign = TextStyle::VAlignNone;
    int margin = 0;
    ChipCellStyle(row, v, rect.Height(), box->Font.textColor, &style.textColor, &margin);
    canvas.SetTextStyle(style);
    const std::string text = std::to_string(v);
    int w = 0, h = 0;
    canvas.TextExtent(text, w, h);
    // The text is right-aligned, so the pen stands at its right end: the cell's edge less the
    // margin from ChipCellStyle.
    canvas.MoveTo(rect.right - margin, rect.top + rect.Height() / 2 - h / 2);
    canvas.TextOut(text);
    return true;
}

// Draws the grid lines and their texts for both kinds of chart. Without the value label nothing is
// drawn, not even the lines.
void Market2UI::DrawMarkTexts(const std::vector<AxisMark>& marks, Control* panel, bool indexTexts)
{
    if (!valueLabel_ || !panel)
        return;
    std::vector<ColoredVertex> grid;
    for (const AxisMark& mark : marks) {
        // Marks are stored relative to the panel, while these lines are drawn in the page's
        // coordinates, hence the panel's Top and Left are added.
        const float y = static_cast<float>(panel->Top + mark.y);
        grid.push_back(MakeColoredVertex(static_cast<float>(panel->Left), y, kGrid));
        grid.push_back(MakeColoredVertex(static_cast<float>(panel->Left + panel->Width), y, kGrid));
    }
    DrawColoredLines(grid, 1.0f);
    for (const AxisMark& mark : marks) {
        const int top = panel->Top + mark.y - valueLabel_->Height / 2;
        // The one label serves both sides, so its alignment is set again for each text: centred
        // for the ratio on the right of the panel, right-aligned for the index on its left.
        if (indexTexts)
            valueLabel_->Font.hAlign = TextStyle::AlignCenter;
        PaintLabel(valueLabel_, mark.text, panel->Left + panel->Width, top);
        if (!indexTexts)
            continue;
        valueLabel_->Font.hAlign = TextStyle::AlignRight;
        PaintLabel(valueLabel_, mark.text2, panel->Left - valueLabel_->Width, top);
    }
}

void Market2UI::DrawRatioChart(Control* panel)
{
    if (!panel || panel != ratioPanel_)
        return;
    panel->GetCanvas().SetClipRect(nullptr);
    DrawMarkTexts(ratioChart_.marks, panel, true);
    const auto& points = ratioChart_.points;
    if (points.empty())
        return;
    const float x0 = static_cast<float>(panel->Left), y0 = static_cast<float>(panel->Top);
    const float w = static_cast<float>(panel->Width), h = static_cast<float>(panel->Height);
    const float slot = w / static_cast<float>(points.size());
    // Bars take three quarters of their slot: a slot of 20 gives 7.5 to each side of the centre
    // and leaves 5 between neighbours.
    const float half = slot * 0.375f;
    const float range = ratioChart_.maxRatio - ratioChart_.minRatio;
    // Without a range the zero line sits at mid height and bars have no height.
    const bool ranged = range > 0 && std::isfinite(range);
    // The distance from the top is the positive share of the range: with 15 above zero, 10 below
    // and a height of 200, the zero line lies at 120.
    const float z = ranged ? y0 + ratioChart_.maxRatio * h / range : y0 + h / 2;
    std::vector<ColoredVertex> triangles;
    std::vector<float> line;
    const float indexRange = ratioChart_.maxIndex - ratioChart_.minIndex;
    const bool indexed = indexRange > 0 && std::isfinite(indexRange);
    for (size_t i = 0; i < points.size(); ++i) {
        const RatioPoint& point = points[i];
        // Point 0 is drawn at the right edge and later ones to its left: a width of 200 with 10
        // points puts the first centre at 190 and the last at 10.
        const float x = w - (static_cast<float>(i) + 0.5f) * slot;
        const float u = ranged ? h * point.ratio / range : 0.0f;
        AddBar(triangles, x0 + x - half, x0 + x + half, z - u, z, SignColour(point.ratio));
        if (timeLabel_ && !point.label.empty())
            PaintLabel(timeLabel_, point.label, static_cast<int>(x0 + x) - timeLabel_->Width / 2,
                       static_cast<int>(y0 + h));
        if (indexed && point.hasIndex) {
            line.push_back(x0 + x);
            // The index has its own scale over the same height, with maxIndex at the top, so the
            // line and the bars share the grid but not the units.
            line.push_back(y0 + (ratioChart_.maxIndex - point.index) * h / indexRange);
        }
    }
    DrawColoredTriangles(triangles);
    // The vector holds x and y in turn, so four numbers are the two points that a line needs at
    // least.
    if (line.size() >= 4) {
        SetDrawColor(&kIndexLine);
        DrawPolyline(line, 1.0f);
        // The drawing colour outlives the call, so it is reset to keep later drawing from using
        // the line's colour.
        SetDrawColor(nullptr);
    }
}

void Market2UI::DrawBuySellChart(Control* panel)
{
    const int index = IndexOf(buySellPanels_, kCharts, panel);
    if (index < 0)
        return;
    panel->GetCanvas().SetClipRect(nullptr);
    const BuySellChart& chart = buySell_[index];
    DrawMarkTexts(chart.marks, panel, false);
    if (chart.bars.empty())
        return;
    const float x0 = static_cast<float>(panel->Left), y0 = static_cast<float>(panel->Top);
    const float w = static_cast<float>(panel->Width), h = static_cast<float>(panel->Height);
    const float slot = w / static_cast<float>(chart.bars.size());
    // The zero line can be fixed at mid height because Build made the range even around zero. The
    // axis puts its middle mark at the same whole-number half.
    const float z = y0 + static_cast<float>(panel->Height / 2);
    const float half = slot * 0.375f;
    const double range = chart.max - chart.min;
    std::vector<ColoredVertex> triangles;
    for (size_t l = 0; l < chart.bars.size(); ++l) {
        const BuySellBar& bar = chart.bars[l];
        const float x = w - (static_cast<float>(l) + 0.5f) * slot;
        // The largest value fills half the panel: 45 in a range of 90 gives h / 2. With all values
        // at zero the range is 0, and the bars are flat instead of divided by it.
        const float u = range > 0 ? static_cast<float>(h * bar.value / range) : 0.0f;
        AddBar(triangles, x0 + x - half, x0 + x + half, z - u, z, SignColour(bar.value));
        if (!timeLabel_)
            continue;
        const int left = static_cast<int>(x0 + x) - timeLabel_->Width / 2;
        PaintLabel(timeLabel_, bar.label, left, static_cast<int>(y0 + h));
        const Color own = timeLabel_->Font.textColor;
        timeLabel_->Font.textColor = kWhite;
        // The figure stands on the other side of the zero line from its bar, below it for a
        // positive value and above it for a negative or zero one, so the two do not overlap.
        PaintLabel(timeLabel_, bar.valueText, left, u > 0 ? static_cast<int>(z) : static_cast<int>(z) - timeLabel_->Height);
        timeLabel_->Font.textColor = own;
    }
    DrawColoredTriangles(triangles);
}

// ---- boards ----

int Market2UI::FlowBand(float value)
{
    // A NaN gets -1, which no tab has, so it never makes a row.
    if (std::isnan(value))
        return -1;
    const float size = std::fabs(value);
    // The result is compared with the tab index: below 1000 is tab 0, from 1000 to below 5000 is
    // tab 1, and the rest, infinity included, is tab 2.
    return size < 1000 ? 0 : size < 5000 ? 1 : 2;
}

// Remembers the chosen band and rebuilds the flow board from the records already held, without a
// new request. A sender that is no tab releases the tabs but leaves the board as it is.
void Market2UI::SelectFlowTab(Control* clicked)
{
    const int tab = IndexOf(flowTabs_, 3, clicked);
    for (int i = 0; i < 3; ++i)
        if (flowTabs_[i])
            flowTabs_[i]->Down = i == tab;
    if (tab < 0)
        return;
    flowTab_ = tab;
    BuildFlowBoard();
}

// Works like SelectFlowTab for the other board, where the tab chooses between two strategy lists
// instead of a size band.
void Market2UI::SelectStrategyTab(Control* clicked)
{
    const int tab = IndexOf(peTabs_, 2, clicked);
    for (int i = 0; i < 2; ++i)
        if (peTabs_[i])
            peTabs_[i]->Down = i == tab;
    if (tab < 0)
        return;
    strategyTab_ = tab;
    BuildStrategyBoard();
}

void Market2UI::BuildFlowBoard()
{
    flowRows_[0].clear();
    flowRows_[1].clear();
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    const std::string unit = StringPreset::GetString(StringId::kUnitTenThousand);
    GCArray<GameCenter::WarrantMoneyFlow>& flows = center->WarrantMoneyFlowList();
    for (uint32_t i = 0;; ++i) {
        RefPtr<GameCenter::WarrantMoneyFlow> record = flows.Get(i);
        if (!record)
            break;
        // Amounts of 30000 and 18000 give 1200, which falls in band 1. The band limits in FlowBand
        // thus apply to the scaled figure.
        const float value = (record->value2131 - record->value2132) * 0.1f;
        // Equal amounts make no row; an overflowed flow belongs to the
        // largest band and sorts after every finite one.
        if (value == 0 || FlowBand(value) != flowTab_)
            continue;
        FlowRow row;
        row.symbol = record->key;
        StockNames(row.symbol, row.name, row.classification);
        std::string format;
        // The format is chosen by the size alone, while the signed value is printed, so a negative
        // flow keeps its minus.
        ChooseAxisFormat(std::fabs(value), format);
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), static_cast<double>(value));
        row.valueText = text + unit;
        row.colour = PriceColor(0.0f, value);
        row.value = value;
        // Positive flows go to the left column and negative ones to the right. Zero was dropped
        // above, so the sign always decides.
        flowRows_[value > 0 ? 0 : 1].push_back(std::move(row));
    }
    // Both columns put the strongest flow on top: the left runs from the largest down, the right
    // from the most negative up.
    std::sort(flowRows_[0].begin(), flowRows_[0].end(), [](const FlowRow& a, const FlowRow& b) {
        return FiniteFirst(a.value, b.value, [](float x, float y) { return x > y; });
    });
    std::sort(flowRows_[1].begin(), flowRows_[1].end(), [](const FlowRow& a, const FlowRow& b) {
        return FiniteFirst(a.value, b.value, [](float x, float y) { return x < y; });
    });
}

// Fills both columns from the two lists of the chosen strategy and brings the date label up to
// date. Without a center the columns are emptied and the label is hidden.
void Market2UI::BuildStrategyBoard()
{
    GameCenter* center = GameCenter::Get();
    std::string date;
    for (int column = 0; column < 2; ++column) {
        std::vector<StrategyRow>& rows = strategyRows_[column];
        rows.clear();
        if (!center)
            continue;
        const bool first = column == 0;
        // Tab 0 reads strategy 10025 and tab 1 strategy 10024; in either case the flag picks the
        // list for the left or the right column.
        GCArray<GameCenter::NetSellBuyInShares>& list =
            strategyTab_ == 0 ? center->Strategy10025List(first) : center->Strategy10024List(first);
        for (uint32_t i = 0;; ++i) {
            RefPtr<GameCenter::NetSellBuyInShares> record = list.Get(i);
            if (!record)
                break;
            StrategyRow row;
            row.symbol = record->text0;
            StockNames(row.symbol, row.name, row.classification);
            // The ratio as it reads, in whole percent: one that rounds to 0
            // reads "0%", unsigned.
            WholePercent ratio = WholePercentAsWritten(record->value5);
            row.ratioText = std::move(ratio.text);
            row.sharesText = std::to_string(record->value4) + StringPreset::GetString(StringId::kVolumeUnit);
            // The net shares carry the sign; the ratio beside them has none,
            // and a 0% takes no side's colour.
            row.colour = PriceColor(0.0f, static_cast<float>(record->value4));
            row.ratioColour = ratio.Flat() ? kWhite : row.colour;
            row.sortValue = record->value5;
            rows.push_back(std::move(row));
            // Overwritten by each record, so the label shows the key of the last one read, from
            // the right column if that has any rows.
            date = record->key;
        }
    }
    // Sorted by the exact ratio and not by its rounded text, so rows that read the same percentage
    // can still have a definite order between them.
    std::sort(strategyRows_[0].begin(), strategyRows_[0].end(), [](const StrategyRow& a, const StrategyRow& b) {
        return FiniteFirst(a.sortValue, b.sortValue, [](float x, float y) { return x > y; });
    });
    std::sort(strategyRows_[1].begin(), strategyRows_[1].end(), [](const StrategyRow& a, const StrategyRow& b) {
        return FiniteFirst(a.sortValue, b.sortValue, [](float x, float y) { return x < y; });
    });
    Label* update = updateLabels_[1];
    if (!update)
        return;
    // With no records the date is empty and the label is hidden, so it cannot show the day of an
    // earlier list. It is shown again as soon as a full date comes in.
    if (date.size() < 8) {
        update->Hide();
        return;
    }
    update->Caption = date.substr(4) + update->Hint;
    update->Show();
}

// Paints one board in two columns by stamping the board's labels, moved by dx and dy, once per
// row. Columns may differ in length; a short one just ends sooner.
void Market2UI::DrawBoardRows(int board, Control* panel, int rowHeight, int rows)
{
    const int columnWidth = panel->Width / 2;
    PaintControlMoved(vlinePanels_[board], 0, 0);
    for (int c = 0; c < 2; ++c) {
        const int dx = c * columnWidth;
        const size_t count = board == 0 ? flowRows_[c].size() : strategyRows_[c].size();
        for (int j = 0; j < rows && static_cast<size_t>(j) < count; ++j) {
            const int dy = j * rowHeight;
            std::string name, classification, point, ratio;
            Color colour, ratioColour;
            StrategyRow::Fit* pointFit = nullptr;
            if (board == 0) {
                const FlowRow& row = flowRows_[c][static_cast<size_t>(j)];
                name = row.name + " " + row.symbol;
                classification = row.classification;
                point = row.valueText;
                colour = row.colour;
            } else {
                const StrategyRow& row = strategyRows_[c][static_cast<size_t>(j)];
                name = row.name + " " + row.symbol;
                classification = row.classification;
                point = row.sharesText;
                ratio = row.ratioText;
                colour = row.colour;
                ratioColour = row.ratioColour;
                // The row is const here, yet PaintTwoLines writes the fitted size through this
                // pointer, so pointFit has to be a mutable member. Rebuilding the rows drops the
                // stored sizes.
                pointFit = &row.pointFit;
            }
            auto paint = [dx, dy](Label* label, const std::string& text) {
                if (!label)
                    return;
                label->Caption = text;
                PaintControlMoved(label, dx, dy);
            };
            paint(rankLabels_[board], std::to_string(j + 1));
            paint(nameLabels_[board], name);
            paint(industryLabels_[board], classification);
            if (Label* pointLabel = pointLabels_[board]) {
                const Color own = pointLabel->Font.textColor;
                // One paint is enough when there is no ratio or both lines share a colour. The
                // slower two-part paint is kept for a ratio whose colour differs from that of its
                // shares.
                if (ratio.empty() || ratioColour == colour || !pointFit) {
                    pointLabel->Font.textColor = colour;
                    paint(pointLabel, ratio.empty() ? point : point + "\n" + ratio);
                } else {
                    PaintTwoLines(pointLabel, dx, dy, point, colour, ratio, ratioColour, *pointFit);
                }
                // Covers both branches above, including PaintTwoLines, which leaves the label in
                // the second line's colour.
                pointLabel->Font.textColor = own;
            }
            // The last row gets no separator beneath it. The line is moved only downwards, so both
            // columns put it at the same place.
            if (j < rows - 1)
                PaintControlMoved(linePanels_[board], 0, dy);
        }
    }
}

void Market2UI::DrawBoards(Control* panel)
{
    const int board = IndexOf(itemPanels_, 2, panel);
    if (board < 0 || !itemPanels_[0])
        return;
    const int r = itemPanels_[0]->Height / kFlowRows;
    // Board 2's rows take board 1's height: a board 1 of no height draws
    // nothing rather than dividing by it.
    if (r <= 0)
        return;
    if (board == 0) {
        DrawBoardRows(0, panel, r, kFlowRows);
        return;
    }
    // Only the rows that fit whole: the board does not scroll, and a row cut
    // at its bottom would show a rank and a name without their figures.
    const int k = panel->Height / r;
    DrawBoardRows(1, panel, r, k);
}

// Shows the explanation for the board whose button was clicked; a sender that is neither button
// opens nothing.
void Market2UI::ShowRankInfo(Control* clicked)
{
    const int board = IndexOf(rankInfoButtons_, 2, clicked);
    if (board >= 0)
        ShowWarning(board == 0 ? StringId::kFlowInfo : StringId::kStrategyInfo);
}

// The flow board leads to its own ranking page, the strategy board to the legal ranking. Without a
// current frame there is nothing to switch, so the click has no effect.
void Market2UI::OpenRankPage(Control* clicked)
{
    const int board = IndexOf(rankViewButtons_, 2, clicked);
    PageJumps* frame = PageJumps::Current();
    if (board < 0 || !frame)
        return;
    if (board == 0)
        frame->ShowPageByName("WarrantFlowRankingUI", true);
    else
        frame->ShowTopLegal(1);
}
