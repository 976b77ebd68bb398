/*
 * Draws one market's trading session as a minute chart with volume, a running average, two overlay
 * lines and price levels, beside an embedded K-line chart of the same symbol. Feed events mark the
 * page dirty, and the next Update runs Reload: feed rows become raw_, the latest quote is laid
 * over its end, and raw_ is grouped into minutes_ and series_. Redraw derives the price scale and
 * labels from those, and the paint handlers read the result. The quote's change to raw_ is
 * provisional, so UndoLive has to take it back before more rows are read. SetKind chooses the
 * symbol, topics and session hours that all of these steps use.
 */
#include "source/charts/marketbigkui.h"

#include "Vexo/base/clock.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/display/image.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "source/charts/analysekui.h"
#include "source/frame/appevents.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/klinebar.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/brisvanekbars.h"
#include "source/net/feedbroadcast.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"
#include "source/realtime/closelevels.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace {

constexpr float kLimitUpFactor = 1.1f;
constexpr float kLimitDownFactor = 0.9f;
// In the order of marks_: the first is filled from the heaviest minute and the others from the
// results of CloseLevels::Find, so a change of order here must be made in UpdateCursorInfo too.
const char* const kMarkLabels[MarketBigKUI::kLevelMarks] = {"VP", "H2", "H1", "L1", "L2"};

// Hours run on past 24 for a session that crosses midnight, so an end of 29:00 is 05:00 the next
// day. sessionSeconds is the distance from start to end and has to agree with them: 15:00 to 29:00
// is 14 hours, or 50400 seconds.
struct KindRow {
    int symbolId;
    int quoteTopicId;
    int kbarTopicId;  // 0: none
    int startHour, startMinute, endHour, endMinute;
    int sessionSeconds;
};
// Indexed by the page's kind. IsFuturesKind relies on rows 2 and 3 being the futures, which are
// also the rows with a bar topic.
const KindRow kKinds[] = {
    {StringId::kMainIndexName, StringId::kMainIndexTopic, 0, 9, 0, 13, 30, 16200},
    {StringId::kSecondIndexName, StringId::kSecondIndexTopic, 0, 9, 0, 13, 30, 16200},
    {StringId::kDayFuturesName, StringId::kFuturesTopic, StringId::kFuturesKBarTopic, 8, 45, 13, 45, 18000},
    {StringId::kNightFuturesName, StringId::kNightFuturesTopic, StringId::kNightFuturesKBarTopic, 15, 0, 29, 0, 50400},
};

bool IsFuturesKind(int kind) { return kind == 2 || kind == 3; }

// Signs and numbers out of their ranges make no time of day.
bool IsTimeOfDay(int year, int month, int day, int hour, int minute, int second)
{
    // A second of 60 passes, since tm allows for a leap second.
    return year >= 1900 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 &&
           hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 60;
}

// "YYYYMMDDhhmmss"; false unless all six fields read.
bool ReadCompactTime(const std::string& text, tm& out)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The widths split a text without separators: "20240305090130" reads as 2024, 03, 05, 09, 01
    // and 30. sscanf also takes signs and blanks within a width, which is why the ranges are
    // checked as well.
    if (std::sscanf(text.c_str(), "%04d%02d%02d%02d%02d%02d", &year, &month, &day, &hour, &minute, &second) != 6 ||
        !IsTimeOfDay(year, month, day, hour, minute, second))
        return false;
    out = tm{};
    out.tm_year = year - 1900;
    out.tm_mon = month - 1;
    out.tm_mday = day;
    out.tm_hour = hour;
    out.tm_min = minute;
    out.tm_sec = second;
    return true;
}

// "YYYY/MM/DD hh:mm:ss" (any one-character separators); false when unreadable.
bool ReadRecordTime(const std::string& text, tm& out)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char s[5];
    // Eleven conversions are six numbers and the five characters between them, so a text that
    // stops after the minutes is refused.
    if (std::sscanf(text.c_str(), "%d%c%d%c%d%c%d%c%d%c%d", &year, &s[0], &month, &s[1], &day, &s[2], &hour, &s[3],
                    &minute, &s[4], &second) != 11)
        return false;
    if (!IsTimeOfDay(year, month, day, hour, minute, second))
        return false;
    out = tm{};
    out.tm_year = year - 1900;
    out.tm_mon = month - 1;
    out.tm_mday = day;
    out.tm_hour = hour;
    out.tm_min = minute;
    out.tm_sec = second;
    return true;
}

std::string BigNumber(double value)
{
    std::string out;
    FormatBigNumber(value, out, 2, false);
    return out;
}

// Takes six numbers whatever the format needs. printf ignores surplus arguments, so callers with a
// shorter format fill up with zeros.
std::string Format(const char* format, int a, int b, int c, int d, int e, int f)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c, d, e, f);
    return text;
}

// "YYYYMMDDhhmmss" at the start of a row, read without sscanf when all
// fourteen are digits followed by the field's end; else as ReadCompactTime.
bool ReadRowTime(const std::string& row, size_t end, tm& out)
{
    // The end is the position of the first comma, so at 14 the row surely has the fourteen
    // characters read here. The loop stops at the first one that is not a digit and the slower
    // reader then decides.
    if (end == 14) {
        int v[14];
        bool digits = true;
        for (int i = 0; i < 14 && digits; ++i) {
            v[i] = row[i] - '0';
            digits = v[i] >= 0 && v[i] <= 9;
        }
        if (digits) {
            out = tm{};
            out.tm_year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3] - 1900;
            out.tm_mon = v[4] * 10 + v[5] - 1;
            out.tm_mday = v[6] * 10 + v[7];
            out.tm_hour = v[8] * 10 + v[9];
            out.tm_min = v[10] * 10 + v[11];
            out.tm_sec = v[12] * 10 + v[13];
            return true;
        }
    }
    return ReadCompactTime(row.substr(0, end), out);
}

// Taiwan seconds of a stated time; the date's midnight is worked out once
// for a run of rows of one day.
class StampClock {
public:
    int64_t operator()(const tm& t)
    {
        // The date starts as -1 in each part, which no real date equals, so the first call works
        // midnight out. After that 09:01:30 of the same day just adds 32490 seconds to the kept
        // value.
        if (t.tm_year != year_ || t.tm_mon != month_ || t.tm_mday != day_) {
            year_ = t.tm_year;
            month_ = t.tm_mon;
            day_ = t.tm_mday;
            tm midnight{};
            midnight.tm_year = year_;
            midnight.tm_mon = month_;
            midnight.tm_mday = day_;
            midnight_ = KBar::TaiwanSeconds(midnight);
        }
        return midnight_ + static_cast<int64_t>(t.tm_hour) * 3600 + t.tm_min * 60 + t.tm_sec;
    }

private:
    int year_ = -1, month_ = -1, day_ = -1;
    int64_t midnight_ = 0;
};

// Uses a fresh clock for a single time, so nothing is kept between calls; loops over many rows
// hold a StampClock of their own.
int64_t StampOf(const tm& t) { return StampClock()(t); }

Color Opaque(int r, int g, int b) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

Color WithAlpha(Color color, float alpha)
{
    color.a = alpha;
    return color;
}


}  // namespace

// The kind is only stored here. Topics and hours are filled in by SetKind when the page is shown,
// so the session length gets a non-zero value to divide by until then.
MarketBigKUI::MarketBigKUI(int kind) : kind_(kind)
{
    SetChartCursor(&cursor_);
    sessionSeconds_ = 16200;
    for (Color& colour : legendColor_)
        colour = kBlack;
}

MarketBigKUI::~MarketBigKUI() = default;

std::unique_ptr<UI> MarketBigKUI::CreateInstance() const { return std::make_unique<MarketBigKUI>(kind_); }

void MarketBigKUI::OnCreate(CreateContext* context)
{
    ScalableViewUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    using Self = MarketBigKUI;
    const std::pair<const char*, Control* Self::*> panels[] = {
        {"LeftBasePanel", &Self::leftBasePanel_},   {"LeftPanel", &Self::leftPanel_},
        {"RightBasePanel", &Self::rightBasePanel_}, {"RightPanel", &Self::rightPanel_},
        {"RealTimePanel", &Self::realTimePanel_},   {"RealTimeVolumePanel", &Self::volumePanel_},
    };
    for (const auto& [name, panel] : panels)
        this->*panel = Bind(name);
    description_ = Bind<HTMLViewer>("Description");
    matchList_ = Bind<ListBox>("MatchListBox");
    legend_ = Bind<ListBox>("InfoListBox");
    highLowButton_ = Bind<BitButton>("HLDayButton");
    // Templates and parts shown only when used.
    lockButton_ = HiddenWidget<Button>("LockButton");
    cursor_.SetLockButton(lockButton_);
    const std::pair<const char*, Control* Self::*> stampPanels[] = {
        {"XPanel", &Self::xPanel_}, {"YPanel", &Self::yPanel_},
        {"ShinePanel", &Self::shinePanel_}, {"ShineCenterPanel", &Self::shineCenterPanel_},
    };
    for (const auto& [name, panel] : stampPanels)
        this->*panel = HiddenWidget(name);
    const std::pair<const char*, Label* Self::*> stampLabels[] = {
        {"NumLabel", &Self::numLabel_}, {"DateLabel", &Self::dateLabel_}, {"MarkLabel", &Self::markLabel_},
        {"XLabel", &Self::xLabel_},     {"YLabel", &Self::yLabel_},       {"NoDataLabel", &Self::noDataLabel_},
    };
    for (const auto& [name, label] : stampLabels)
        this->*label = HiddenWidget<Label>(name);
    HiddenWidget("TrianglePanel");
    checkButton_ = HiddenWidget<BitButton>("CheckButton");
    if (realTimePanel_) {
        BindChartPointer(realTimePanel_);
        realTimePanel_->handlers.onPaint = ControlHandlers::Bind(this, &MarketBigKUI::PaintChart);
    }
    if (highLowButton_) {
        highLowButton_->Down = true;
        highLowButton_->handlers.onClick = ControlHandlers::Bind(this, &MarketBigKUI::OnHighLowClick);
    }
    if (legend_) {
        legend_->handlers.onMouseUp = ControlHandlers::Bind(this, &MarketBigKUI::OnLegendMouseUp);
        legend_->handlers.onDrawItem = ControlHandlers::Bind(this, &MarketBigKUI::DrawLegendItem);
        // Two cells to a legend row make eight rows. The cells stay empty because DrawLegendItem
        // paints them from legendText_, legendColor_ and legendIcon_.
        legend_->SetItems(std::vector<std::string>(16));
    }
    if (volumePanel_)
        volumePanel_->handlers.onPaint = ControlHandlers::Bind(this, &MarketBigKUI::PaintVolume);
    // Hiding the button also removes the cross-hair, as PaintCursor draws nothing while the button
    // is hidden.
    if (lockButton_)
        lockButton_->handlers.onClick = [this](Control*) {
            if (lockButton_)
                lockButton_->Hide();
        };
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    // Once opened, the chart belongs to the child list and embedded_ is a plain pointer to it. The
    // other methods ask the list whether it still contains the chart before they use the pointer;
    // after a failed Open the pointer stays null.
    auto* embedded = new AnalyseKUI(nullptr, false);
    if (embedded->Open(false)) {
        GetChildren().Add(embedded);
        embedded_ = embedded;
    }
    if (matchList_) {
        // The type is fitted when the rows change, not every frame.
        matchList_->handlers.onChange = [this](Control*) { FitMatchList(); };
        if (matchList_->GetVScrollBar())
            RegisterWheelPanel(matchList_, matchList_->GetVScrollBar());
    }
}

void MarketBigKUI::OnUnload()
{
    // Closed before the base unloads, and only if it is still a child. The pointer is then cleared
    // so that no later call reaches the closed chart.
    if (embedded_ && GetChildren().Contains(embedded_))
        embedded_->Close();
    embedded_ = nullptr;
    ScalableViewUI::OnUnload();
}

int MarketBigKUI::GetViewportWidth() { return realTimePanel_ ? realTimePanel_->Width : 0; }

void MarketBigKUI::Relayout()
{
    // The gap above the left base panel is used again below it and inside it. With a background at
    // 0 that is 800 high and a gap of 10, both base panels become 780 high and end at 790, and the
    // inner panels end at 780.
    if (bgPanel_ && leftBasePanel_ && rightBasePanel_) {
        const int margin = leftBasePanel_->Top - bgPanel_->Top;
        const int height = std::max(0, bgPanel_->Height - 2 * margin);
        leftBasePanel_->Height = height;
        rightBasePanel_->Height = height;
        const int bottom = leftBasePanel_->Top + leftBasePanel_->Height - margin;
        for (Control* panel : {leftPanel_, rightPanel_})
            if (panel)
                panel->Height = std::max(0, bottom - panel->Top);
        if (matchList_ && leftPanel_)
            matchList_->Height = std::max(0, leftPanel_->Top + leftPanel_->Height - margin - matchList_->Top);
    }
    FitMatchList();
    Redraw();
    // Has to follow the height changes above, because the embedded chart takes its size and place
    // from the right panel.
    if (embedded_ && rightPanel_ && GetChildren().Contains(embedded_)) {
        embedded_->ResizeTo(rightPanel_->Width, rightPanel_->Height);
        embedded_->MoveTo(rightPanel_->Left, rightPanel_->Top);
        embedded_->Relayout();
    }
}

void MarketBigKUI::OnSize(int width, int height)
{
    ScalableViewUI::OnSize(width, height);
    FitMatchList();
}

// On show, the layout comes first so that the later steps have the final chart width, then old
// data is dropped and SetKind loads the new. ClearData leaves the subscription ids empty, so the
// next Update subscribes again, and success there marks the page dirty and gets the series built.
void MarketBigKUI::OnVisibleChanged(bool visible)
{
    ScalableViewUI::OnVisibleChanged(visible);
    AnalyseKUI* embedded = embedded_ && GetChildren().Contains(embedded_) ? embedded_ : nullptr;
    if (!visible) {
        if (embedded)
            embedded->SetVisible(false);
        return;
    }
    Relayout();
    ClearData();
    SetKind(kind_);
    SetVisibleCount(GetMaxVisible(), true);
    ShowHighLowMode();
    cursorX_ = cursorY_ = -1;
    if (embedded)
        embedded->SetVisible(true);
    // Starts the chain of history requests in Update. It must come after ClearData and SetKind,
    // since clearing sets each countdown to 0, which means stopped.
    countdowns_[kCandlesCountdown] = 0.01f;
    dirty_ = false;
}

std::string MarketBigKUI::PriceText(double price)
{
    return StringPreset::GetString(StringId::kFormatTwoDecimals, price);
}

void MarketBigKUI::BuildHourLabels()
{
    hourLabels_.clear();
    const int step = kind_ == 3 ? 3 : 1;
    for (int h = startHour_; h <= endHour_; h += step) {
        // Hours before the session starts are left out. A start at 08:45 puts hour 8 at -2700
        // seconds, which is skipped, and hour 9 at 900 of 18000, which is position 0.05. Kind 3
        // goes in steps of three hours, and hour 27 is shown as "03".
        const int s = (h - startHour_) * 3600 - startMinute_ * 60;
        if (s < 0)
            continue;
        AxisLabel label;
        char text[16];
        std::snprintf(text, sizeof text, "%02d", h % 24);
        label.text = text;
        label.position = sessionSeconds_ > 0 ? static_cast<float>(s) / static_cast<float>(sessionSeconds_) : 0.0f;
        label.textColor = label.boxColor = kBlack;
        hourLabels_.push_back(label);
    }
}

// Symbol, topics and hours are set first because the loading below looks subscriptions up by topic
// and filters rows by hour. A kind outside the table leaves those values as they were.
void MarketBigKUI::SetKind(int kind)
{
    kind_ = kind;
    if (kind >= 0 && kind < static_cast<int>(sizeof kKinds / sizeof kKinds[0])) {
        const KindRow& row = kKinds[kind];
        symbol_ = StringPreset::GetString(row.symbolId);
        quoteTopic_ = StringPreset::GetString(row.quoteTopicId);
        kbarTopic_ = row.kbarTopicId ? StringPreset::GetString(row.kbarTopicId) : std::string();
        startHour_ = row.startHour;
        startMinute_ = row.startMinute;
        endHour_ = row.endHour;
        endMinute_ = row.endMinute;
        sessionSeconds_ = row.sessionSeconds;
    }
    BuildHourLabels();
    // These lists are shared through GameCenter and may hold another symbol's data. They are
    // cleared before the embedded chart gets its stock, so nothing that call puts into them is
    // wiped.
    if (GameCenter* center = GameCenter::Get()) {
        for (int period : {GameCenter::kCandleDay, GameCenter::kCandleWeek, GameCenter::kCandleMonth})
            center->CandleList(period).Clear();
        center->CorporateList().Clear();
        center->ClearKLineHistories();
    }
    ClearData();
    LoadToday();
    UpdateLive();
    if (embedded_ && GetChildren().Contains(embedded_))
        embedded_->SetStock(symbol_);
}

// Returns the page to its state before the first quote. It does not undo the live minute: the
// records it was laid over are thrown away whole.
void MarketBigKUI::ClearData()
{
    if (lockButton_)
        lockButton_->Hide();
    cursorX_ = cursorY_ = -1;
    raw_.clear();
    ForgetRowsRead();
    minutes_.clear();
    // An empty id is the signal for Update to subscribe, so clearing both also makes the page ask
    // the feeds again.
    quoteId_.clear();
    kbarId_.clear();
    largestVolume_ = 0;
    highest_ = lowest_ = 0;
    // The reference, limits and scale come again with the feed's first quote:
    // until then the chart has nothing to show, not the last showing's scale.
    reference_ = limitUp_ = limitDown_ = 0;
    dayOpen_ = dayHigh_ = dayLow_ = 0;
    lastTrade_.clear();
    priceLabels_.clear();
    tickLabels_ = 0;
    for (float& countdown : countdowns_)
        countdown = 0;
    // A fresh mark has an empty label, and UpdateCursorInfo skips marks without one, so old levels
    // do not return to the legend with the next data.
    for (int i = 0; i < kLevelMarks; ++i) {
        marks_[i] = LevelMark();
        marks_[i].color = ParseHexColor(StringPreset::GetString(StringId::kVpColour + i)).ToRGBA32();
    }
}

// Makes the next LoadIndexRows start from the first row. The live flags are dropped without
// restoring raw_, so callers must have run UndoLive or emptied raw_ first.
void MarketBigKUI::ForgetRowsRead()
{
    rowsRead_ = 0;
    firstRowRead_.clear();
    lastRowRead_.clear();
    staleLiveCells_ = 0;
    liveAppended_ = liveChanged_ = false;
    liveOriginalCells_.clear();
}

// Takes back what the last UpdateLive did, either the minute it added or the changes it made to
// the last one. It must run before anything else is added to raw_, because both cases act on the
// last record.
void MarketBigKUI::UndoLive()
{
    if (liveAppended_ && !raw_.empty()) {
        // Its cells go when the list is next rebuilt, usually in place of a
        // new record's.
        if (raw_.back().listed)
            staleLiveCells_ = 4;
        raw_.pop_back();
    }
    if (liveChanged_ && !raw_.empty()) {
        raw_.back() = liveOriginal_;
        // Only price, volume and total were saved. The first cell is the minute's time, which a
        // live quote leaves alone, so the copy starts at cell 1.
        if (matchList_ && liveOriginalCells_.size() == 3 && matchList_->Items.size() > 3) {
            std::copy(liveOriginalCells_.begin(), liveOriginalCells_.end(), matchList_->Items.begin() + 1);
            FitMatchList();
        }
    }
    liveAppended_ = liveChanged_ = false;
    liveOriginalCells_.clear();
}

void MarketBigKUI::LoadIndexRows()
{
    KezExponentStompClient* feed = KezExponentStompClient::Instance();
    auto* index = feed ? dynamic_cast<SubscribedExponent*>(feed->FindSubscription(quoteTopic_)) : nullptr;
    if (!index || index->IsEmpty()) {
        // The records stay for the chart; the next read starts over.
        UndoLive();
        ForgetRowsRead();
        if (matchList_)
            matchList_->SetItems({});
        ListRecords(0);
        return;
    }
    const std::vector<std::string>& rows = index->Rows();
    UndoLive();
    // The feed's rows continue the earlier read if the first row and the last one read are still
    // in their places. After 120 rows, a list of 122 with the same row at index 119 has only rows
    // 120 and 121 parsed; a shorter or different list is read from the start.
    const bool continues = rowsRead_ > 0 && rowsRead_ <= rows.size() && rows.front() == firstRowRead_ &&
                           rows[rowsRead_ - 1] == lastRowRead_;
    if (!continues) {
        raw_.clear();
        ForgetRowsRead();
        if (matchList_)
            matchList_->SetItems({});
    }
    // No new rows: starting at the end of raw_ rewrites no record, but still removes the cells of
    // a live minute just taken back.
    if (rowsRead_ == rows.size()) {
        ListRecords(raw_.size());
        return;
    }

    // The first record whose cells change: a closing-auction row rewrites
    // the last one read before.
    size_t first = raw_.size();
    // Growing to at least double keeps the records from being moved on every reload, which would
    // happen if the room were raised to exactly the row count each time.
    if (raw_.capacity() < rows.size())
        raw_.reserve(std::max(rows.size(), 2 * raw_.capacity()));
    StampClock stamp;
    size_t comma[5];
    for (size_t r = rowsRead_; r < rows.size(); ++r) {
        const std::string& row = rows[r];
        // Six fields at least; only the first five are read.
        size_t found = 0;
        // The comma positions give the fields without copying them. In
        // "20240305090100,18000.5,120,x,4500,y" the close is 18000.5, the volume 120 and the total
        // 4500; the fourth field is passed over.
        for (size_t at = row.find(','); at != std::string::npos && found < 5; at = row.find(',', at + 1))
            comma[found++] = at;
        if (found < 5)
            continue;
        tm t{};
        if (!ReadRowTime(row, comma[0], t))
            continue;
        if (t.tm_hour > endHour_)
            continue;
        const float close = std::strtof(row.c_str() + comma[0] + 1, nullptr);
        const int volume = std::atoi(row.c_str() + comma[1] + 1);
        const double cumulative = std::strtod(row.c_str() + comma[3] + 1, nullptr);
        // With an end of 13:30, a row of 13:33 overwrites the close, volume and total of the last
        // record and adds none of its own. Lowering first makes ListRecords write that record's
        // cells again.
        if (t.tm_hour == endHour_ && t.tm_min > endMinute_) {
            // The closing auction's rows belong to the last minute.
            if (raw_.empty())
                continue;
            first = std::min(first, raw_.size() - 1);
            raw_.back().close = close;
            raw_.back().volume = volume;
            raw_.back().cumulative = cumulative;
            continue;
        }
        // No open, high or low is set for an index row. BuildSeries later puts the close in place
        // of those it finds at zero.
        MarketMinute record;
        record.dateTime = Format("%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                                 t.tm_min, t.tm_sec);
        record.time = record.dateTime.substr(11);
        record.stamp = stamp(t);
        record.hour = t.tm_hour;
        record.close = close;
        record.volume = volume;
        record.cumulative = cumulative;
        raw_.push_back(std::move(record));
    }
    if (rowsRead_ == 0)
        firstRowRead_ = rows.front();
    // Counts the feed's rows and not the records: rows that were skipped or folded into the last
    // record count as read, so this can be larger than raw_.size().
    rowsRead_ = rows.size();
    lastRowRead_ = rows.back();
    ListRecords(first);
}

// Reads each bar again and sums the volumes, since a bar gives only its own volume while the rest
// of the page works with totals. Without a subscription it returns early and raw_ keeps the
// records it had.
void MarketBigKUI::LoadFuturesBars()
{
    BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
    auto* future = feed ? dynamic_cast<SubscribedFuture*>(feed->FindSubscription(kbarTopic_)) : nullptr;
    if (!future)
        return;
    raw_.clear();
    raw_.reserve(future->KBars().size());
    double running = 0;
    StampClock stamp;
    for (const FutureKBar& bar : future->KBars()) {
        // Fields are read at fixed positions: a shorter text is no bar.
        if (bar.date.size() < 8 || bar.hhmm.size() < 4)
            continue;
        const std::string year = bar.date.substr(0, 4), month = bar.date.substr(4, 2), day = bar.date.substr(6, 2);
        const std::string hour = bar.hhmm.substr(0, 2), minute = bar.hhmm.substr(2, 2);
        MarketMinute record;
        record.dateTime = year + "/" + month + "/" + day + " " + hour + ":" + minute + ":00";
        record.time = hour + ":" + minute + ":00";
        tm t{};
        if (!ReadRecordTime(record.dateTime, t))
            continue;
        record.stamp = stamp(t);
        record.hour = t.tm_hour;
        record.open = static_cast<float>(bar.open);
        record.high = static_cast<float>(bar.high);
        record.low = static_cast<float>(bar.low);
        record.close = static_cast<float>(bar.close);
        record.volume = bar.volume;
        running += bar.volume;
        record.cumulative = running;
        raw_.push_back(std::move(record));
    }
}

// Keeps the match list in step with raw_, newest record first and four cells to a record. Records
// before the given index keep their cells; those from it on are taken off and written again. The
// listed flag tells which records have cells at all.
void MarketBigKUI::ListRecords(size_t first)
{
    if (!matchList_) {
        staleLiveCells_ = 0;
        for (size_t n = first; n < raw_.size(); ++n)
            raw_[n].listed = false;
        return;
    }
    std::vector<std::string> items = std::move(matchList_->Items);
    // The cells of a live minute taken back and of the records from `first`
    // on lead the list: take them off.
    size_t stale = staleLiveCells_;
    staleLiveCells_ = 0;
    for (size_t n = first; n < raw_.size(); ++n)
        stale += raw_[n].listed ? 4 : 0;
    // After SetItems({}) the flags of older records still say listed although the list is empty,
    // so the count is held to the cells really there.
    stale = std::min(stale, items.size());
    std::vector<std::string> fresh;
    fresh.reserve((raw_.size() - first) * 4);
    // Compares before it decrements, so the loop runs from the last record down to the first one
    // asked for without an unsigned index passing below zero.
    for (size_t n = raw_.size(); n-- > first;) {
        // The volume shown is the rise of the total since the record before. The first record has
        // none before it and shows its whole total; a record with no rise gets no row.
        const double d = n > 0 ? raw_[n].cumulative - raw_[n - 1].cumulative : raw_[0].cumulative;
        raw_[n].listed = d > 0;
        if (!raw_[n].listed)
            continue;
        fresh.push_back(raw_[n].time);
        fresh.push_back(PriceText(raw_[n].close));
        fresh.push_back(BigNumber(d));
        fresh.push_back(BigNumber(raw_[n].cumulative));
    }
    // The common case is a live minute's four cells giving way to the four of the finished record.
    // With equal counts they are overwritten in place and the rest of the list need not be
    // shifted.
    if (stale == fresh.size()) {
        std::move(fresh.begin(), fresh.end(), items.begin());
    } else {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(stale));
        items.insert(items.begin(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    }
    matchList_->SetItems(std::move(items));
}

// Shrinks the list's type until each column's longest text fits its width.
void MarketBigKUI::FitMatchList()
{
    if (!matchList_)
        return;
    ListBox& list = *matchList_;
    // A size other than the one last fitted means something else has set the font, so it is taken
    // as the new layout size. With a layout size of 16 fitted to 13, finding 13 starts again from
    // 16, but finding 20 makes 20 the layout size.
    if (matchFontFitted_ <= 0 || list.Font.size != matchFontFitted_)
        matchFontLayout_ = list.Font.size;
    // Starting from the layout size each time lets the type grow back when the texts become
    // shorter.
    list.Font.size = matchFontLayout_;
    const std::vector<int32_t>& widths = list.ColumnWidths();
    const size_t columns = std::min(static_cast<size_t>(list.GetColumnCount()), widths.size());
    // Each column's longest text: a column's figures are alike wide digit by digit.
    const size_t perRow = static_cast<size_t>(std::max(1, list.GetColumnCount()));
    // One text per column is measured instead of every cell. The pointers reach into Items, which
    // must not change until the fitting is done.
    std::vector<const std::string*> longest(columns, nullptr);
    for (size_t i = 0; i < list.Items.size(); ++i) {
        const size_t c = i % perRow;
        if (c < columns && (!longest[c] || list.Items[i].size() > longest[c]->size()))
            longest[c] = &list.Items[i];
    }
    Canvas& canvas = list.GetCanvas();
    const TextStyle saved = canvas.GetTextStyle();
    const int padding = 2 * std::max(0, list.TextPadding);
    auto fits = [&] {
        canvas.SetTextStyle(list.Font);
        for (size_t c = 0; c < columns; ++c) {
            if (!longest[c])
                continue;
            int w = 0, h = 0;
            canvas.TextExtent(*longest[c], w, h);
            if (w + padding > widths[c])
                return false;
        }
        return true;
    };
    // Stops at the smallest size even if the text is still too wide, so the loop ends whatever the
    // column widths are.
    while (list.Font.size > kSmallestMatchFont && !fits())
        --list.Font.size;
    // Measuring changed the canvas's text style, so the earlier one is put back for whoever paints
    // next.
    canvas.SetTextStyle(saved);
    matchFontFitted_ = list.Font.size;
}

// Index rows are read on from where the last read stopped, futures bars afresh each time. UndoLive
// is needed for the futures too, because LoadFuturesBars leaves raw_ alone when it finds no
// subscription and the live minute would stay in it.
void MarketBigKUI::LoadToday()
{
    if (IsFuturesKind(kind_)) {
        // A few hundred bars whose last one changes in place: read them all.
        UndoLive();
        ForgetRowsRead();
        if (matchList_)
            matchList_->SetItems({});
        LoadFuturesBars();
        ListRecords(0);
        return;
    }
    LoadIndexRows();
}

// Ten percent either side of the reference: 20000 gives about 22000 and 18000. Both are 0 while
// there is no reference, which Redraw treats as a flat scale.
void MarketBigKUI::SetLimits()
{
    limitUp_ = reference_ * static_cast<double>(kLimitUpFactor);
    limitDown_ = reference_ * static_cast<double>(kLimitDownFactor);
}

// Lays the latest quote over the records so the chart moves before the feed delivers the finished
// minute. It changes the last record, adds one after it or starts the day with one, and notes
// which so that UndoLive can reverse it. A missing or unreadable quote leaves the records alone.
void MarketBigKUI::UpdateLive()
{
    double price = 0, cumulative = 0;
    std::string time;
    bool quoted = false;
    if (IsFuturesKind(kind_)) {
        BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
        auto* future = feed ? dynamic_cast<SubscribedFuture*>(feed->FindSubscription(quoteTopic_)) : nullptr;
        double bull = 0, bear = 0, reference = 0;
        // A quote before the session's first trade gives the reference alone.
        if (future && future->GetBullBearRef(bull, bear, reference))
            reference_ = reference;
        if (future && !future->IsEmpty()) {
            int volume = 0, dayVolume = 0;
            double open = 0, quote1 = 0, quote2 = 0;
            quoted = future->GetLastMatch(price, volume, dayVolume, open, time, quote1, quote2);
            if (quoted) {
                cumulative = dayVolume;
                dayOpen_ = open;
                future->GetDayHighLow(dayHigh_, dayLow_);
            }
        }
    } else {
        KezExponentStompClient* feed = KezExponentStompClient::Instance();
        auto* index = feed ? dynamic_cast<SubscribedExponent*>(feed->FindSubscription(quoteTopic_)) : nullptr;
        double change = 0, percent = 0;
        int volume = 0;
        if (index && !index->IsEmpty() && index->GetQuote(price, change, percent, volume, cumulative, time)) {
            quoted = true;
            double previous = 0;
            index->GetPrices(dayOpen_, dayHigh_, dayLow_, previous);
            // For an index, the previous price that GetPrices returns serves as the reference for
            // limits and colours.
            reference_ = previous;
        }
    }
    tm t{};
    if (quoted && ReadCompactTime(time, t)) {
        lastTrade_ = time;
        cumulativeTotal_ = cumulative;
        // A minute is named by its end: a trade at 09:01:20 counts for 09:02, while one at exactly
        // 09:02:00 stays there. This has to match the feed's own record times, or the comparison
        // with the last record fails.
        const int m = t.tm_hour * 60 + t.tm_min + (t.tm_sec > 0 ? 1 : 0);
        const std::string name = Format("%04d/%02d/%02d %02d:%02d:00", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                        m / 60, m % 60, 0);
        const float live = static_cast<float>(price);
        if (!raw_.empty() && raw_.back().dateTime == name) {
            MarketMinute& last = raw_.back();
            // The copy must be taken before the first change below, since UndoLive puts it back
            // whole.
            liveOriginal_ = last;
            liveChanged_ = true;
            last.close = live;
            last.high = std::max(last.high, live);
            last.low = std::min(last.low, live);
            last.cumulative = cumulative;
            // The minute's volume is the day's total less the total of the record before it. With
            // a single record there is nothing to subtract and its volume is left as read.
            if (raw_.size() >= 2)
                last.volume = ClampToInt(cumulative - raw_[raw_.size() - 2].cumulative);
            // The top row belongs to this minute only if its time matches; a record without volume
            // has no row. The cells are written directly and not through SetItems, so the type is
            // fitted by a call here.
            if (matchList_ && matchList_->Items.size() > 3 && matchList_->Items[0] == last.time) {
                liveOriginalCells_.assign(matchList_->Items.begin() + 1, matchList_->Items.begin() + 4);
                matchList_->Items[1] = PriceText(live);
                matchList_->Items[2] = BigNumber(last.volume);
                matchList_->Items[3] = BigNumber(cumulative);
                FitMatchList();
            }
        } else if (!raw_.empty()) {
            tm lastTime{}, quoteTime{};
            // Only a quote later than the last record may add a minute, so a late quote cannot put
            // the records out of time order.
            if (ReadRecordTime(raw_.back().dateTime, lastTime) && ReadRecordTime(name, quoteTime) &&
                TimeUtil::DiffSeconds(quoteTime, lastTime) > 0) {
                MarketMinute record;
                record.dateTime = name;
                record.time = Format("%02d:%02d:00", (m / 60), m % 60, 0, 0, 0, 0);
                record.open = record.close = record.high = record.low = live;
                record.cumulative = cumulative;
                // With 4800 at the last record and a day total of 5000, the new minute holds 200.
                record.volume = ClampToInt(cumulative - raw_.back().cumulative);
                record.stamp = StampOf(quoteTime);
                record.hour = quoteTime.tm_hour;
                // A quote with no new volume is no new minute.
                if (record.volume >= 1) {
                    if (matchList_) {
                        std::vector<std::string> items = std::move(matchList_->Items);
                        const std::string cells[] = {record.time, PriceText(live), BigNumber(record.volume),
                                                     BigNumber(cumulative)};
                        items.insert(items.begin(), std::begin(cells), std::end(cells));
                        matchList_->SetItems(std::move(items));
                        record.listed = true;
                    }
                    // Moving the record into raw_ comes after its list cells are written and the
                    // listed flag is set, because UndoLive reads that flag to know whether four
                    // cells are left over.
                    raw_.push_back(std::move(record));
                    liveAppended_ = true;
                }
            }
        } else if (cumulative >= 1) {
            // Trades but no bars yet (the session's first moments, or bars
            // still on their way): the day starts with the trade's minute.
            MarketMinute record;
            record.dateTime = name;
            record.time = Format("%02d:%02d:00", (m / 60), m % 60, 0, 0, 0, 0);
            record.open = record.close = record.high = record.low = live;
            record.cumulative = cumulative;
            // There is no earlier record, so the whole of the day's volume so far falls to this
            // minute.
            record.volume = ClampToInt(cumulative);
            tm quoteTime{};
            if (ReadRecordTime(name, quoteTime)) {
                record.stamp = StampOf(quoteTime);
                record.hour = quoteTime.tm_hour;
                if (matchList_) {
                    const std::string cells[] = {record.time, PriceText(live), BigNumber(cumulative),
                                                 BigNumber(cumulative)};
                    matchList_->SetItems(std::vector<std::string>(std::begin(cells), std::end(cells)));
                    record.listed = true;
                }
                raw_.push_back(std::move(record));
                liveAppended_ = true;
            }
        }
    }
    // Done even without a usable trade, since a quote may have brought a new reference alone.
    SetLimits();
}

void MarketBigKUI::BuildOverlay(int series, int period, int64_t sessionStart)
{
    std::vector<SeriesPoint>& points = series_[series];
    points.clear();
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // The histories change once a minute; the page reloads far more often.
    // A history of another instrument (a reply to a page shown before this
    // one) is none of this chart's.
    std::string owner;
    std::string text = center->GetKLineHistory(period, &owner);
    if (owner != symbol_)
        text.clear();
    // The history is parsed only when its text differs from the last one for this series. An empty
    // text is always parsed, which clears the bars kept from another symbol.
    if (text != overlayText_[series] || text.empty()) {
        BrisvaneKBars parsed(period * 60);
        parsed.ParseBody(text);
        overlayBars_[series] = parsed.Bars();
        overlayText_[series] = std::move(text);
    }
    // A history may already hold bars of minutes still to come (a day
    // served whole); the lines end at the bar under way.
    const int64_t now = Clock::UtcSeconds();
    for (const KBar& bar : overlayBars_[series]) {
        if (bar.timeT > now)
            continue;
        SeriesPoint point;
        point.bar = bar;
        // Bars from before the session get negative seconds. They stay in the list so that the
        // session's first averages have bars behind them, and PaintOverlays leaves them undrawn.
        // The clamp keeps a distant time within an int.
        const int64_t seconds = bar.timeT - sessionStart;
        point.seconds = static_cast<int>(std::max<int64_t>(std::min<int64_t>(seconds, INT32_MAX), INT32_MIN));
        points.push_back(std::move(point));
    }
    if (points.empty())
        return;
    const int n = series == kSeries3 ? 3 : 5;
    // The stride of one SeriesPoint makes the average read each element's bar.close and write the
    // same element's value. It runs over 3 bars for one series and 5 for the other.
    MovingAverage(&points[0].bar.close, &points[0].value, static_cast<int>(points.size()), sizeof(SeriesPoint), n);
}

// Groups raw_ into one entry per minute, then derives volumes, the running average and the
// overlays. Every position is in seconds from the session's start, so that start is settled first.
void MarketBigKUI::BuildSeries()
{
    if (raw_.empty()) {
        // No trade yet: the empty chart is scaled about the reference, once
        // the first quote has given one.
        minutes_.clear();
        for (std::vector<SeriesPoint>& points : series_)
            points.clear();
        Redraw();
        UpdateCursorInfo();
        return;
    }
    tm start{};
    if (!ReadRecordTime(raw_.front().dateTime, start))
        return;
    // A night session's first row after midnight belongs to the session that
    // opened the evening before.
    const bool pastMidnight = endHour_ >= 24 && start.tm_hour < startHour_;
    start.tm_hour = startHour_;
    start.tm_min = startMinute_;
    start.tm_sec = 0;
    // If a night session's first record is 2024/03/06 00:10, the opening hour put on that date
    // gives 15:00 of the 6th; taking a day off gives 15:00 of the 5th, and the record lands at
    // 33000 seconds.
    const int64_t sessionStart = KBar::TaiwanSeconds(start) - (pastMidnight ? 24 * 3600 : 0);

    minutes_.clear();
    series_[kSeriesAverage].clear();
    for (const MarketMinute& row : raw_) {
        if (row.hour > endHour_)
            continue;
        // Cuts the seconds off: a row 90 seconds into the session belongs to the minute at 60.
        const int seconds = static_cast<int>((row.stamp - sessionStart) / 60 * 60);
        // Rows come in time order: their minute is nearly always the last one.
        auto found = !minutes_.empty() && minutes_.back().seconds == seconds
                         ? minutes_.end() - 1
                         : std::find_if(minutes_.begin(), minutes_.end(),
                                        [seconds](const MarketMinute& m) { return m.seconds == seconds; });
        if (found != minutes_.end()) {
            // Later rows of a minute widen its range and replace its close and totals, while the
            // open of the first row stays. The count and price sum are kept for the running
            // average.
            found->high = std::max(found->high, row.close);
            found->low = std::min(found->low, row.close);
            found->count += 1;
            found->close = row.close;
            found->volume = row.volume;
            found->cumulative = row.cumulative;
            found->priceSum += row.close;
            continue;
        }
        tm t{};
        if (!ReadRecordTime(row.dateTime, t))
            continue;
        MarketMinute copy = row;
        // From here the texts have another form than in raw_: the date is "20240305" and the time
        // "09:01". UpdateCursorInfo hands them on in this form, so neither can be read by
        // ReadRecordTime.
        copy.dateTime = Format("%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, 0, 0, 0);
        copy.time = Format("%02d:%02d", t.tm_hour, t.tm_min, 0, 0, 0, 0);
        copy.seconds = seconds;
        copy.count = 1;
        copy.priceSum = copy.close;
        // A price of 0 means the row had none. Left alone, a low of 0 would drag the scale down to
        // zero.
        for (float* price : {&copy.open, &copy.high, &copy.low})
            if (*price == 0)
                *price = copy.close;
        minutes_.push_back(std::move(copy));
    }

    // The running average by prefix sums, added in minute order.
    float sumPrices = 0;
    int sumCounts = 0;
    for (size_t i = 0; i < minutes_.size(); ++i) {
        MarketMinute& m = minutes_[i];
        // Taken from the totals and not from the row's own volume field, so all rows merged into a
        // minute are counted.
        m.minuteVolume = i > 0 ? m.cumulative - minutes_[i - 1].cumulative : m.cumulative;
        sumPrices += m.priceSum;
        sumCounts += m.count;
        // Weighted by the number of rows and not by volume: a minute with rows at 100 and 100
        // followed by one at 103 gives 303 / 3 = 101.
        m.average = sumCounts > 0 ? sumPrices / static_cast<float>(sumCounts) : 0.0f;
        SeriesPoint point;
        point.seconds = m.seconds;
        point.value = m.average;
        series_[kSeriesAverage].push_back(point);
    }
    BuildOverlay(kSeries3, 3, sessionStart);
    BuildOverlay(kSeries5, 5, sessionStart);
    for (std::vector<SeriesPoint>& points : series_)
        for (size_t i = 1; i < points.size(); ++i)
            points[i].change = points[i].value - points[i - 1].value;
    // The scale has to be settled first, because UpdateCursorInfo places the cursor with PriceY.
    Redraw();
    UpdateCursorInfo();
}

// The order matters: LoadToday takes the old live minute back and adds finished rows, UpdateLive
// compares the quote with the last of those, and BuildSeries groups the result.
void MarketBigKUI::Reload()
{
    LoadToday();
    UpdateLive();
    BuildSeries();
}

// Gives the point at that time or else the latest one before it: with points at 300 and 600,
// asking for 420 gives the one at 300. Null means the line has not begun by then.
const MarketBigKUI::SeriesPoint* MarketBigKUI::FindSeriesPoint(int series, int seconds) const
{
    if (series < 0 || series >= kSeriesCount)
        return nullptr;
    const SeriesPoint* before = nullptr;
    for (const SeriesPoint& point : series_[series]) {
        if (point.seconds == seconds)
            return &point;
        if (point.seconds < seconds)
            before = &point;
    }
    return before;
}

const MarketBigKUI::MarketMinute* MarketBigKUI::FindMinuteRecord(int seconds) const
{
    for (const MarketMinute& m : minutes_)
        if (m.seconds == seconds)
            return &m;
    return nullptr;
}

// Fits the price scale to what is in view and makes the labels for it. With neither minutes nor a
// reference there is nothing to scale about, and the last scale is kept.
void MarketBigKUI::Redraw()
{
    if (minutes_.empty() && !(reference_ > 0))
        return;
    SetVisibleCount(GetVisibleCount(), false);
    const float width = static_cast<float>(GetViewportWidth());
    // An item is one minute wide, so a second is a sixtieth of it.
    const float perSecond = GetItemWidth() / 60.0f;
    const float offset = GetScrollOffset();
    auto visible = [&](int seconds) {
        const float x = static_cast<float>(seconds) * perSecond + offset;
        return x >= 0 && x <= width;
    };
    float top = -1e30f, bottom = 1e30f;
    bool found = false;
    // Only minutes in view count for the volume and the extremes, so the volume bars and high and
    // low marks adapt to zooming and scrolling.
    largestVolume_ = 0;
    highest_ = lowest_ = 0;
    for (size_t i = 0; i < minutes_.size(); ++i) {
        const MarketMinute& m = minutes_[i];
        if (!visible(m.seconds))
            continue;
        if (!found || m.high > top) {
            top = m.high;
            highest_ = static_cast<int>(i);
        }
        if (!found || m.low < bottom) {
            bottom = m.low;
            lowest_ = static_cast<int>(i);
        }
        largestVolume_ = std::max(largestVolume_, m.minuteVolume);
        found = true;
    }
    if (found) {
        // The drawn lines may run outside the minutes' range, so they widen it too. A value of 0
        // means no value and is left out.
        for (const std::vector<SeriesPoint>& points : series_)
            for (const SeriesPoint& point : points)
                if (point.value != 0 && visible(point.seconds)) {
                    top = std::max(top, point.value);
                    bottom = std::min(bottom, point.value);
                }
    }
    // Used as they stand when no minute is in view.
    double high = limitUp_, low = limitDown_;
    if (found) {
        const float max = top, min = bottom;
        if (!(reference_ > 0) && max > 0) {
            // No reference price yet (a session that has not opened): the
            // scale hugs the minutes, with no limits to hold it.
            const double room = max > min ? (max - min) * 0.1 : std::max(1.0, std::fabs(max) * 0.01);
            high = max + room;
            low = min - room;
        } else if (3 * GetMinVisible() < GetVisibleCount() || max == min) {
            const float r = static_cast<float>(reference_);
            // Zoomed out, the reference stays in the middle: with a reference of 100 and prices
            // from 99 to 103, the larger distance is 3 and the scale runs from 97 to 103.
            const float d = std::max(std::fabs(max - r), std::fabs(min - r));
            high = r + d;
            low = r - d;
        } else {
            // Zoomed in, the scale follows the prices and stays within the limits. Prices from 99
            // to 103 with limits of 90 and 110 give a top of 103.4 and, after a fifth of 4.4 is
            // taken off the low, a bottom of 98.12.
            const double t = max + (max - min) * 0.10000000149011612;
            high = limitDown_ > t ? limitDown_ : std::min(limitUp_, t);
            const double b = min - (high - min) * 0.20000000298023224;
            low = limitDown_ > b ? limitDown_ : std::min(limitUp_, b);
        }
    }
    // Happens when each price in view equals the reference; the limits then give the scale its
    // height.
    if (high == low) {
        high = limitUp_;
        low = limitDown_;
    }
    priceTop_ = high;
    priceBottom_ = low;
    // A flat scale (no reference, no limits) has no labels to place.
    if (!(priceTop_ - priceBottom_ > 0))
        return;
    priceLabels_.clear();
    const double step = (priceTop_ - priceBottom_) / 10;
    ChooseAxisFormat(found ? static_cast<float>(priceTop_) : 0.0f, priceFormat_);
    std::string previous;
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};
    for (int u = 0; u <= 10; ++u) {
        const double v = priceTop_ - u * step;
        char text[64];
        std::snprintf(text, sizeof text, priceFormat_.c_str(), v);
        // On a narrow scale neighbouring steps can print alike, and one label is enough for them.
        if (u > 0 && previous == text)
            continue;
        previous = text;
        // The printed text is read back so that the label stands at the price it shows: a step of
        // 101.26 printed as 101.3 is placed at 101.3. The colour comparisons below use the same
        // rounded value.
        const float p = std::strtof(text, nullptr);
        AxisLabel label;
        label.text = text;
        label.position = static_cast<float>((priceTop_ - p) / (priceTop_ - priceBottom_));
        label.boxColor = kBlack;
        if (NearlyEqual(p, reference_)) {
            label.textColor = white;
            label.boxColor = Opaque(19, 50, 245);
        } else if (NearlyEqual(p, limitUp_)) {
            label.textColor = white;
            label.boxColor = Opaque(255, 62, 39);
        } else if (NearlyEqual(p, limitDown_)) {
            label.textColor = white;
            label.boxColor = Opaque(49, 169, 49);
        } else {
            label.textColor = p > reference_ ? Opaque(255, 62, 39) : Opaque(49, 169, 49);
        }
        priceLabels_.push_back(label);
    }
    // Marks where the scale's labels end. PaintChart uses it to place the day's open, added after
    // them, ahead of the others.
    tickLabels_ = priceLabels_.size();
    const double openPosition = (priceTop_ - dayOpen_) / (priceTop_ - priceBottom_);
    // An open outside the scale gets no label. That covers an open still at 0, which lies below a
    // scale of positive prices.
    if (openPosition >= 0 && openPosition <= 1) {
        AxisLabel label;
        char text[64];
        std::snprintf(text, sizeof text, priceFormat_.c_str(), dayOpen_);
        label.text = text;
        label.position = static_cast<float>(openPosition);
        label.textColor = white;
        label.boxColor = Opaque(186, 103, 53);
        priceLabels_.push_back(label);
    }
}

// Subscribes where needed, runs the timed requests and does at most one reload, however many
// events have arrived since the last call.
void MarketBigKUI::Update(float dt)
{
    ScalableViewUI::Update(dt);
    // Tried again on each update until the feed accepts. The id is cleared after a failure so that
    // a value left by the call is not taken for a subscription.
    if (quoteId_.empty()) {
        bool subscribed = false;
        if (IsFuturesKind(kind_)) {
            BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
            subscribed = feed && feed->Subscribe(quoteTopic_, quoteId_);
        } else {
            KezExponentStompClient* feed = KezExponentStompClient::Instance();
            subscribed = feed && feed->Subscribe(quoteTopic_, quoteId_);
        }
        if (subscribed)
            dirty_ = true;
        else
            quoteId_.clear();
    }
    if (IsFuturesKind(kind_) && kbarId_.empty()) {
        BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
        if (feed && feed->Subscribe(kbarTopic_, kbarId_))
            dirty_ = true;
        else
            kbarId_.clear();
    }
    // Runs from 0 to 2 and wraps around; PaintShine folds it into a rise and a fall.
    blinkPhase_ = std::fmod(blinkPhase_ + dt, 2.0f);
    auto runsOut = [dt](float& countdown) {
        // True just once, in the update where the time runs out. A countdown at or below 0 is
        // stopped until something sets it again, and one still running tells the loop when it will
        // fall due.
        if (countdown <= 0)
            return false;
        countdown -= dt;
        if (countdown > 0.0f)
            LoopWake::DueInSeconds(countdown);
        return countdown <= 0;
    };
    GameCenter* center = GameCenter::Get();
    if (runsOut(countdowns_[kCandlesCountdown])) {
        // Daily candles are requested only while the shared list has none. The 3-minute history
        // follows shortly after in either case.
        if (center && !symbol_.empty() && center->CandleList(GameCenter::kCandleDay).Count() == 0)
            center->RequestCandles(symbol_, 999, false, false);
        countdowns_[kHistory3Countdown] = 0.1f;
    }
    if (runsOut(countdowns_[kHistory3Countdown]) && !symbol_.empty()) {
        if (center)
            center->RequestKLineHistory(3, symbol_, 2, false);
        countdowns_[kHistory3Countdown] = kHistoryPeriod;
        // The 5-minute request trails the 3-minute one by a tenth of a second, so the two do not
        // go out together. If the symbol is empty neither countdown is set again and the chain
        // stops.
        countdowns_[kHistory5Countdown] = 0.1f;
    }
    if (runsOut(countdowns_[kHistory5Countdown]) && !symbol_.empty()) {
        if (center)
            center->RequestKLineHistory(5, symbol_, 2, false);
        countdowns_[kHistory5Countdown] = kHistoryPeriod;
    }
    if (dirty_) {
        Reload();
        dirty_ = false;
    }
}

void MarketBigKUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible()) {
        ScalableViewUI::OnEvent(event, handled);
        return;
    }
    // While the cursor is locked every key is marked as handled, including those that do nothing
    // here, and the base class does not see it.
    if (event.id == RTContext::kEventKeyDown && IsLocked()) {
        const int last = static_cast<int>(minutes_.size()) - 1;
        if (event.value == kKeyLeft) {
            cursorIndex_ = std::max(0, cursorIndex_ - 1);
            UpdateCursorInfo();
        } else if (event.value == kKeyRight) {
            // Held to the last minute, and to 0 when there are no minutes and last is -1.
            cursorIndex_ = std::max(0, std::min(cursorIndex_ + 1, last));
            UpdateCursorInfo();
        } else if ((event.value == kKeyUp || event.value == kKeyDown) && realTimePanel_ &&
                   realTimePanel_->Height > 0) {
            // Up and down move the line by a pixel and leave the chosen minute alone, so only the
            // price label is rewritten. On a scale from 110 to 90 with a height of 400, pixel 100
            // reads 105.
            cursorY_ += event.value == kKeyUp ? -1 : 1;
            if (yLabel_)
                yLabel_->Caption = PriceText(priceTop_ - (priceTop_ - priceBottom_) * cursorY_ / realTimePanel_->Height);
        }
        if (handled)
            *handled = true;
        return;
    }
    switch (event.id) {
    case kEventDailyReset:
        if (event.value == FeedBroadcast::kConnectionLost) {
            // A feed's connection lost: subscribe again, keeping the day as
            // drawn until the feed sends it afresh.
            quoteId_.clear();
            kbarId_.clear();
            break;
        }
        ClearData();
        BuildSeries();
        // Set after ClearData, which stops the countdowns, so that the candles and histories are
        // requested for the new day.
        countdowns_[kCandlesCountdown] = 0.01f;
        break;
    case kEventFuturesQuote:
    case kEventIndexData:
        // The event's text is the subscription's id. Quotes for other subscriptions are passed
        // over, and an empty id never matches.
        if (!quoteId_.empty() && event.text == quoteId_)
            dirty_ = true;
        break;
    case kEventFuturesMainQuote:
        if (!kbarId_.empty() && event.text == kbarId_)
            dirty_ = true;
        break;
    case kEventFuturesError:
    case kEventIndexError:
        // Dropping the ids makes Update subscribe again, while the minutes already drawn stay.
        quoteId_.clear();
        kbarId_.clear();
        break;
    case GameCenter::kMsgCandles:
    case GameCenter::kMsgKLineHistory: dirty_ = true; break;
    default: break;
    }
    ScalableViewUI::OnEvent(event, handled);
}

void MarketBigKUI::SetLegendChecked(int row, bool checked)
{
    if (row >= 0 && row < kLegendRows)
        legendChecked_[row] = checked;
}

// Seconds to pixels within the panel: with items 4 wide and an offset of -100, second 3600 is at
// 240 - 100 = 140. The panel's own left edge is not included.
float MarketBigKUI::MinuteX(int seconds) const
{
    return static_cast<float>(seconds) * GetItemWidth() / 60.0f + GetScrollOffset();
}

// Counts down from the top of the panel: on a scale from 110 to 90 with a height of 400, a price
// of 95 is at 300. A flat or infinite scale gives 0 and not a division by zero.
float MarketBigKUI::PriceY(double price) const
{
    const double span = priceTop_ - priceBottom_;
    const float height = realTimePanel_ ? static_cast<float>(realTimePanel_->Height) : 0.0f;
    if (!(span > 0.0) || !std::isfinite(span))
        return 0.0f;
    return static_cast<float>((priceTop_ - price) * height / span);
}

void MarketBigKUI::PaintChart(Control*)
{
    Control* panel = realTimePanel_;
    if (!panel)
        return;
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    // Price and hour labels sit outside the panel: no clip until the series.
    panel->GetCanvas().SetClipRect(nullptr);
    // The level tags hold their places on the price column; the day's open and
    // then the scale's labels take what room they leave.
    const bool levels = !minutes_.empty() && largestVolume_ > 0;
    const std::vector<LevelTag> tags = levels ? PlaceLevelTags(panel) : std::vector<LevelTag>();
    std::vector<int> taken;
    for (const LevelTag& tag : tags)
        taken.push_back(tag.top);
    // Two labels of equal height overlap if each begins above the other's end. Only the loop below
    // calls this, after it has tested numLabel_.
    auto roomAt = [&](int labelTop) {
        const int h = numLabel_->Height;
        for (int other : taken)
            if (labelTop < other + h && other < labelTop + h)
                return false;
        return true;
    };
    std::vector<int> order;
    // Labels past tickLabels_ come first, so the day's open gets its place and a scale label in
    // its way is the one left out.
    for (size_t i = tickLabels_; i < priceLabels_.size(); ++i)
        order.push_back(static_cast<int>(i));
    for (size_t i = 0; i < std::min(tickLabels_, priceLabels_.size()); ++i)
        order.push_back(static_cast<int>(i));
    if (numLabel_)
        for (int index : order) {
            const AxisLabel& label = priceLabels_[static_cast<size_t>(index)];
            const int labelTop = ClampToInt(static_cast<double>(top + H * label.position) - numLabel_->Height / 2.0);
            if (!roomAt(labelTop))
                continue;
            taken.push_back(labelTop);
            if (label.boxColor.a > 0.0f) {
                SetDrawColor(&label.boxColor);
                FillRect(static_cast<float>(numLabel_->Left), static_cast<float>(labelTop),
                         static_cast<float>(numLabel_->Width), static_cast<float>(numLabel_->Height));
            }
            // One hidden label serves as the stamp for all prices: caption and colour are changed,
            // then it is painted shifted to the wanted height without being moved itself.
            numLabel_->Caption = label.text;
            numLabel_->Font.textColor = label.textColor;
            PaintControlMoved(numLabel_, 0, labelTop - numLabel_->Top);
        }
    for (const AxisLabel& hour : hourLabels_) {
        const float x = hour.position * GetContentWidth() + GetScrollOffset();
        if (x < 0.0f || x > W)
            continue;
        SetDrawColor(&kGrid);
        DrawLine(left + x, top, left + x, top + H, 1.0f);
        if (!dateLabel_)
            continue;
        const float width = static_cast<float>(dateLabel_->Width);
        // Centred on the grid line but held inside the panel, so the labels of the first and last
        // hour are not cut off.
        const float labelX = std::max(0.0f, std::min(x - width / 2.0f, W - width));
        dateLabel_->Caption = hour.text;
        PaintControlMoved(dateLabel_, ClampToInt(static_cast<double>(left + labelX)) - dateLabel_->Left,
                          panel->Top + panel->Height - dateLabel_->Top);
    }
    if (minutes_.empty() && reference_ > 0) {
        // Quoted but not traded yet: the empty chart shows its reference.
        const float y = PriceY(reference_);
        if (y >= 0.0f && y <= H) {
            const Color line = Opaque(19, 50, 245);
            SetDrawColor(&line);
            DrawLine(left, top + y, left + W, top + y, 1.0f);
        }
        return;
    }
    if (minutes_.empty()) {
        PaintControlOver(noDataLabel_, panel);
        return;
    }
    const double span = priceTop_ - priceBottom_;
    if (!(largestVolume_ > 0) || !(span > 0.0) || !std::isfinite(span))
        return;
    {
        // The canvas's clip is in the panel's own pixels.
        const ClipSaver clip(panel->GetCanvas(), ShapeRect(0, 0, panel->Width, panel->Height));
        // Candles appear only at the closest zoom, where an item is wide enough for one; at other
        // zooms the price line and the blinking mark take their place.
        const bool candles = GetVisibleCount() == GetMinVisible();
        if (candles) {
            for (const MarketMinute& m : minutes_)
                if (m.close > 0)
                    DrawCandle(panel, MinuteX(m.seconds), GetItemWidth() * 0.5f, m.open, m.high, m.low, m.close,
                               static_cast<float>(priceTop_), static_cast<float>(priceBottom_), 0.0f, 0.0f, H);
        } else {
            PaintPriceLine(panel);
            PaintShine(panel);
        }
        PaintOverlays(panel);
        const int count = static_cast<int>(minutes_.size());
        // The indices date from the last Redraw and are checked against the present count. If one
        // minute is both highest and lowest, only the high is marked.
        if (highest_ >= 0 && highest_ < count)
            PaintDayExtreme(panel, minutes_[static_cast<size_t>(highest_)], true);
        if (lowest_ >= 0 && lowest_ < count && lowest_ != highest_)
            PaintDayExtreme(panel, minutes_[static_cast<size_t>(lowest_)], false);
    }
    // Unclipped again: level tags stick to the panel's edges, and the cursor's time sits below it.
    PaintLevels(panel, tags);
    PaintCursor(panel);
}

// Collects the whole line and the shaded band first and draws each in one call, the band before
// the line so that the line stays on top.
void MarketBigKUI::PaintPriceLine(Control* panel)
{
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float H = static_cast<float>(panel->Height);
    const float refY = PriceY(reference_);
    // Lines in two runs (one per side's colour) and the band as one strip.
    std::vector<ColoredVertex> lines;
    std::vector<ColoredVertex> band;
    lines.reserve(minutes_.size() * 4);
    band.reserve(minutes_.size() * 2 + 8);
    // Adds one vertex on the price and one on the reference. The tint is clear at the reference
    // and reaches 127 of 255 at the panel's edge: with the reference at 200, a price at 100 gets
    // 63.5.
    auto shade = [&](float x, float y, bool above) {
        float alpha = 0.0f;
        if (above && refY > 0.0f)
            alpha = 127.0f * (refY - y) / refY;
        else if (!above && H - refY > 0.0f)
            alpha = 127.0f * (y - refY) / (H - refY);
        const Color& side = above ? kRise : kFall;
        band.push_back(MakeColoredVertex(left + x, top + y, WithAlpha(side, alpha / 255.0f)));
        band.push_back(MakeColoredVertex(left + x, top + refY, WithAlpha(side, 0.0f)));
    };
    auto line = [&](float x1, float y1, float x2, float y2, const Color& colour) {
        lines.push_back(MakeColoredVertex(left + x1, top + y1, colour));
        lines.push_back(MakeColoredVertex(left + x2, top + y2, colour));
    };
    bool havePrevious = false;
    float px = 0.0f, py = 0.0f;
    float previousClose = 0.0f;
    const float reference = static_cast<float>(reference_);
    for (const MarketMinute& m : minutes_) {
        if (!(m.close > 0))
            continue;
        const float x = MinuteX(m.seconds);
        const float y = PriceY(m.close);
        if (havePrevious) {
            const bool crosses = (previousClose > reference && m.close < reference) ||
                                 (previousClose < reference && m.close > reference);
            if (crosses && y != py) {
                // Where the price crosses the reference, the segment is split so each part has its
                // own side's colour. From 180 to 220 with the reference at 200, t is 0.5. The test
                // for unequal heights before this avoids a division by zero.
                const float t = (refY - py) / (y - py);
                const float cx = px + (x - px) * t;
                line(px, py, cx, refY, PriceColor(reference, previousClose));
                line(cx, refY, x, y, PriceColor(reference, m.close));
                // Both vertices lie on the same spot and are fully clear, so the strip changes
                // colour there without a visible seam.
                band.push_back(MakeColoredVertex(left + cx, top + refY, WithAlpha(kRise, 0.0f)));
                band.push_back(MakeColoredVertex(left + cx, top + refY, WithAlpha(kFall, 0.0f)));
            } else {
                // Ending on the reference: the side the segment came from.
                const float side = m.close == reference ? previousClose : m.close;
                line(px, py, x, y, PriceColor(reference, side));
            }
        }
        shade(x, y, m.close > reference);
        px = x;
        py = y;
        previousClose = m.close;
        havePrevious = true;
    }
    if (!band.empty())
        DrawColoredArrays(band.data(), static_cast<int>(band.size()), GL_TRIANGLE_STRIP);
    if (!lines.empty())
        DrawColoredLines(lines, 1.0f);
}

// Paints the blinking mark on the latest price while the session is open. It is left out in the
// session's last minute and when the mark lies wholly outside the panel.
void MarketBigKUI::PaintShine(Control* panel)
{
    if (!shinePanel_ || minutes_.empty())
        return;
    const MarketMinute& last = minutes_.back();
    const float W = static_cast<float>(panel->Width);
    const float x = MinuteX(last.seconds);
    const float half = shinePanel_->Width / 2.0f;
    if (!IsClockAtOrAfter(startHour_, startMinute_) || !IsClockAtOrBefore(endHour_, endMinute_) ||
        last.seconds >= sessionSeconds_ - 60 || x < -half || x > W + half)
        return;
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float y = PriceY(last.close);
    // Turns the phase into a rise and a fall: 0.5 gives 0.5, 1 gives 1, and 1.5 gives 0.5 again.
    // The centre square goes no fainter than half, so the price stays visible while the halo fades
    // out.
    const float p = blinkPhase_ < 1.0f ? blinkPhase_ : 2.0f - blinkPhase_;
    const float reference = static_cast<float>(reference_);
    const Color side = last.close > reference ? kRiseDec3 : (last.close < reference ? kFallDec3 : kWhite);
    const Color halo = WithAlpha(side, p);
    const float side1 = static_cast<float>(shinePanel_->Width);
    SetDrawColor(&halo);
    FillRect(left + x - side1 / 2.0f, top + y - side1 / 2.0f, side1, side1);
    if (!shineCenterPanel_)
        return;
    const Color centre = WithAlpha(kWhite, 0.5f * p + 0.5f);
    const float side2 = static_cast<float>(shineCenterPanel_->Width);
    SetDrawColor(&centre);
    FillRect(left + x - side2 / 2.0f, top + y - side2 / 2.0f, side2, side2);
}

void MarketBigKUI::PaintOverlays(Control* panel)
{
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    std::vector<float> points;
    for (int k = 0; k < kSeriesCount; ++k) {
        if (!legendChecked_[k])
            continue;
        points.clear();
        bool started = false;
        float px = 0.0f, py = 0.0f;
        for (const SeriesPoint& point : series_[k]) {
            if (point.seconds < 0)
                continue;
            const float x = MinuteX(point.seconds);
            // A point without a value keeps the line at its last price.
            if (point.value == 0 && !started)
                continue;
            const float y = point.value == 0 ? py : PriceY(point.value);
            if (started && x >= 0.0f && py >= 0.0f) {
                // The average is joined by straight lines, the other two by steps: from (10, 50)
                // to (22, 40) the line goes level to x 22 and then up.
                if (k == kSeriesAverage) {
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
        const Color colour = ParseHexColor(StringPreset::GetString(StringId::kSeriesColour + k));
        SetDrawColor(&colour);
        DrawLines(points, 1.0f);
    }
}

// Marks the highest or lowest minute in view with its price, above the point for the high and
// below it for the low. The label is pushed back inside the panel when it would reach past an
// edge.
void MarketBigKUI::PaintDayExtreme(Control* panel, const MarketMinute& minute, bool high)
{
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    const float x = MinuteX(minute.seconds);
    if (x < 0.0f || x > W)
        return;
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float value = high ? minute.high : minute.low;
    const float y = PriceY(value);
    // A candle already shows its range, so only the price line needs this stroke from the close to
    // the extreme.
    if (GetVisibleCount() != GetMinVisible()) {
        const Color line = PriceColor(static_cast<float>(reference_), minute.close);
        SetDrawColor(&line);
        DrawLine(left + x, top + PriceY(minute.close), left + x, top + y, 1.0f);
    }
    if (!markLabel_)
        return;
    const int mw = markLabel_->Width;
    const int mh = markLabel_->Height;
    const int lx = std::max(0, std::min(ClampToInt(static_cast<double>(x) - mw / 2.0), panel->Width - mw));
    int ly = high ? ClampToInt(static_cast<double>(y)) - mh : ClampToInt(static_cast<double>(y));
    ly = std::max(0, std::min(ly, ClampToInt(static_cast<double>(H)) - mh));
    markLabel_->Caption = PriceText(value);
    PaintControlMoved(markLabel_, panel->Left + lx - markLabel_->Left, panel->Top + ly - markLabel_->Top);
    const Color& outline = high ? kRise : kFall;
    SetDrawColor(&outline);
    DrawRectOutline(static_cast<float>(panel->Left + lx), static_cast<float>(panel->Top + ly), static_cast<float>(mw),
                    static_cast<float>(mh), 1.0f);
}

std::vector<MarketBigKUI::LevelTag> MarketBigKUI::PlaceLevelTags(const Control* panel) const
{
    std::vector<LevelTag> tags;
    const double span = priceTop_ - priceBottom_;
    if (!numLabel_ || !panel || !(span > 0.0) || !std::isfinite(span))
        return tags;
    const int h = numLabel_->Height;
    const int H = panel->Height;
    for (int k = 0; k < kLevelMarks; ++k) {
        const LevelMark& mark = marks_[k];
        // The level rows follow the series rows in the legend, hence the shift. A price of 0 means
        // the level is not known.
        if (!legendChecked_[kSeriesCount + k] || mark.price == 0)
            continue;
        const int y = ClampToInt(std::trunc((priceTop_ - mark.price) * H / span));
        tags.push_back({k, panel->Top + std::max(0, std::min(y, H)) - h / 2});
    }
    // Levels a few ticks apart would hide each other's price: each goes just
    // below the one above it, and the stack is lifted back off the bottom edge.
    std::stable_sort(tags.begin(), tags.end(), [](const LevelTag& a, const LevelTag& b) { return a.top < b.top; });
    // The first pass pushes overlapping tags down and the second lifts them off the bottom. With a
    // height of 20, tops of 100, 105 and 108 become 100, 120 and 140; if 130 is the lowest place,
    // they end at 90, 110 and 130.
    for (size_t i = 1; i < tags.size(); ++i)
        tags[i].top = std::max(tags[i].top, tags[i - 1].top + h);
    const int lowest = panel->Top + H - h / 2;
    for (size_t i = tags.size(); i-- > 0;)
        tags[i].top = std::min(tags[i].top, i + 1 < tags.size() ? tags[i + 1].top - h : lowest);
    return tags;
}

// The line is drawn at the level's true price, while its tag goes where PlaceLevelTags found room,
// so the two can be a little apart.
void MarketBigKUI::PaintLevels(Control* panel, const std::vector<LevelTag>& tags)
{
    for (const LevelTag& tag : tags) {
        const LevelMark& mark = marks_[tag.mark];
        const Color colour = Color::FromPacked(mark.color);
        DrawPriceLevel(panel, nullptr, priceTop_, priceBottom_, mark.price, colour, mark.priceText, true, kWhite);
        if (!numLabel_)
            continue;
        SetDrawColor(&colour);
        FillRect(static_cast<float>(numLabel_->Left), static_cast<float>(tag.top), static_cast<float>(numLabel_->Width),
                 static_cast<float>(numLabel_->Height));
        numLabel_->Caption = mark.priceText;
        numLabel_->Font.textColor = kWhite;
        PaintControlMoved(numLabel_, 0, tag.top - numLabel_->Top);
    }
}

// Draws the cross-hair while the lock button is visible. A cursor at -1 has not been placed yet.
void MarketBigKUI::PaintCursor(Control* panel)
{
    if (!lockButton_ || !lockButton_->Visible || cursorX_ < 0 || cursorY_ < 0)
        return;
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    const float cx = static_cast<float>(cursorX_);
    const float cy = static_cast<float>(cursorY_);
    SetDrawColor(&kWhite);
    DrawLine(left + cx, top, left + cx, top + H, 1.0f);
    DrawLine(left, top + cy, left + W, top + cy, 1.0f);
    const int below = panel->Top + panel->Height;
    if (xPanel_) {
        // The time box follows the cursor but stays within the panel's width; its label is set
        // against the box's lower edge.
        const float l = std::max(0.0f, std::min(cx - xPanel_->Width / 2.0f, W - xPanel_->Width));
        const int x = ClampToInt(static_cast<double>(left + l));
        PaintControlMoved(xPanel_, x - xPanel_->Left, below - xPanel_->Top);
        if (xLabel_)
            PaintControlMoved(xLabel_, x - xLabel_->Left, below + xPanel_->Height - xLabel_->Height - xLabel_->Top);
    }
    for (Control* c : {yPanel_, static_cast<Control*>(yLabel_)})
        if (c)
            PaintControlMoved(c, 0, ClampToInt(static_cast<double>(top + cy) - c->Height / 2.0) - c->Top);
}

void MarketBigKUI::PaintVolume(Control*)
{
    Control* panel = volumePanel_;
    if (!panel || minutes_.empty() || !(largestVolume_ > 0))
        return;
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    const float W = static_cast<float>(panel->Width);
    const float H = static_cast<float>(panel->Height);
    const float half = GetItemWidth() * 0.5f;
    // Items wider than 4 pixels get bars half an item wide, narrower ones a single line. Bars take
    // six vertices and lines two, which is also what the reserve counts on.
    const bool bars = half > 2.0f;
    std::vector<ColoredVertex> vertices;
    vertices.reserve(minutes_.size() * (bars ? 6 : 2));
    for (const MarketMinute& m : minutes_) {
        const float x = MinuteX(m.seconds);
        if (x < 0.0f || x > W)
            continue;
        // The largest volume in view fills the panel: with a maximum of 200 and a height of 80, a
        // volume of 50 starts at 60 and is 20 high.
        const float y = top + static_cast<float>((largestVolume_ - m.minuteVolume) * H / largestVolume_);
        if (bars) {
            const float l = left + x - half / 2.0f;
            const float r = left + x + half / 2.0f;
            AppendQuad(l, y, r, top + H, kVolumeBlue, vertices);
        } else {
            vertices.push_back(MakeColoredVertex(left + x, y, kVolumeBlue));
            vertices.push_back(MakeColoredVertex(left + x, top + H, kVolumeBlue));
        }
    }
    if (bars)
        DrawColoredTriangles(vertices);
    else
        DrawColoredLines(vertices, 1.0f);
}

bool MarketBigKUI::IsLocked() const { return cursor_.IsUp(); }

void MarketBigKUI::OnHighLowClick(Control*)
{
    highLowMode_ = (highLowMode_ + 1) % 3;
    ShowHighLowMode();
}

// Modes 0 and 1 both hold the button down and differ in the glyph alone; mode 2 releases it and
// changes the caption. The levels depend on the mode, so the cursor text is made again.
void MarketBigKUI::ShowHighLowMode()
{
    if (highLowButton_) {
        highLowButton_->Down = highLowMode_ != 2;
        if (highLowMode_ != 2)
            highLowButton_->DownGlyph = highLowMode_ == 0 ? highLowButton_->Glyph : highLowButton_->DisableGlyph;
        highLowButton_->Caption =
            StringPreset::GetString(highLowButton_->Down ? StringId::kHighLowToday : StringId::kHighLowPrevious);
    }
    UpdateCursorInfo();
}

void MarketBigKUI::OnLegendMouseUp(Control*, int, int x, int y)
{
    if (!legend_)
        return;
    const int item = legend_->ItemAtPoint(x, y);
    // Only the first cell of each pair reacts, so item 6 switches row 3 and item 7 does nothing.
    if (item < 0 || item >= 2 * kLegendRows || item % 2 != 0)
        return;
    legendChecked_[item / 2] = !legendChecked_[item / 2];
}

bool MarketBigKUI::DrawLegendItem(Control*, int item, const ShapeRect& rect)
{
    if (!legend_ || minutes_.empty() || item < 0 || item >= 2 * kLegendRows)
        return true;
    const int row = item / 2;
    DrawLegendCell(legend_, checkButton_, item, rect, legendText_[row], legendColor_[row], legendIcon_[row],
                   legendChecked_[row]);
    return true;
}

void MarketBigKUI::FindCursorRecord()
{
    if (minutes_.empty() || cursor_.GetPointerX() < 0 || cursor_.GetPointerY() < 0)
        return;
    const float width = static_cast<float>(GetViewportWidth());
    const float q = GetItemWidth() * 0.25f;
    const int hit =
        ChartCursor::PickItem(static_cast<float>(cursor_.GetPointerX()), static_cast<int>(minutes_.size()), q, width,
                              [this](int i) { return MinuteX(minutes_[static_cast<size_t>(i)].seconds); });
    // A miss keeps the minute chosen before.
    if (hit >= 0)
        cursorIndex_ = hit;
    UpdateCursorInfo();
}

// Writes the description, legend, axis texts and level marks for one minute: the locked one, or
// the latest when nothing is locked. Without minutes it empties the description and leaves the
// rest as it was.
void MarketBigKUI::UpdateCursorInfo()
{
    if (description_)
        description_->Document.Clear();
    if (minutes_.empty()) {
        if (description_)
            description_->LoadDocument();
        return;
    }
    // Records reloaded shorter than the locked index: the last one.
    cursorIndex_ = std::max(0, std::min(cursorIndex_, static_cast<int>(minutes_.size()) - 1));
    const MarketMinute& m = IsLocked() ? minutes_[static_cast<size_t>(cursorIndex_)] : minutes_.back();
    const MarketMinute* heaviest = nullptr;
    for (const MarketMinute& r : minutes_) {
        // The minutes are in time order, so the search can stop at the chosen one; later volume
        // has no part in a level shown for that moment. Of equal volumes the earliest wins.
        if (r.seconds > m.seconds)
            break;
        if (!heaviest || r.minuteVolume > heaviest->minuteVolume)
            heaviest = &r;
    }
    cursorX_ = ClampToInt(std::trunc(static_cast<double>(MinuteX(m.seconds))));
    cursorY_ = ClampToInt(std::trunc(static_cast<double>(PriceY(m.close))));
    if (xLabel_)
        xLabel_->Caption = m.time;
    if (yLabel_)
        yLabel_->Caption = PriceText(m.close);
    const float reference = static_cast<float>(reference_);
    if (description_) {
        description_->Document.Add(StringPreset::GetString(
            StringId::kMinuteLine, m.time, FormatPriceChange(reference, m.close, true, true, true, false),
            FormatPriceChange(reference, m.average, false, false, true, false), BigNumber(m.minuteVolume)));
        description_->Document.Add("<br>");
        description_->Document.Add(StringPreset::GetString(
            StringId::kDayLine, FormatPriceChange(reference, static_cast<float>(dayOpen_), false, false, true, false),
            FormatPriceChange(reference, static_cast<float>(dayHigh_), false, false, true, false),
            FormatPriceChange(reference, static_cast<float>(dayLow_), false, false, true, false),
            BigNumber(m.cumulative)));
    }
    TextureCache* cache = TextureCache::Current();
    for (int k = 0; k < kSeriesCount; ++k) {
        // The icon is a sample of the line, not its name: the text names it,
        // with "-" while the line has no point yet.
        const std::string name = StringPreset::GetString(StringId::kSeriesNameFirst + k) + ": ";
        // A series may have no point at this very minute, in which case the one before it is
        // shown.
        const SeriesPoint* point = FindSeriesPoint(k, m.seconds);
        if (!point) {
            legendText_[k] = name + "-";
        } else {
            const int arrow = point->change > 0 ? StringId::kRiseArrow
                                                : (point->change < 0 ? StringId::kFallArrow : StringId::kFlatMark);
            legendText_[k] = name + PriceText(point->value) + StringPreset::GetString(arrow);
        }
        legendColor_[k] = ParseHexColor(StringPreset::GetString(StringId::kSeriesColour + k));
        legendIcon_[k] = cache ? cache->Acquire(StringPreset::GetString(StringId::kSeriesIcon + k)) : nullptr;
    }
    GameCenter* center = GameCenter::Get();
    double levels[CloseLevels::kCount];
    // Mode 1 measures from the latest close wherever the cursor is, the other modes from the close
    // of the minute shown.
    const double price = highLowMode_ == 1 ? minutes_.back().close : m.close;
    if (center &&
        CloseLevels::Find(center->CandleList(GameCenter::kCandleDay), m.dateTime, highLowMode_, price, levels))
        for (int k = 0; k < CloseLevels::kCount; ++k) {
            marks_[1 + k].label = kMarkLabels[1 + k];
            marks_[1 + k].price = static_cast<float>(levels[k]);
        }
    if (heaviest) {
        marks_[0].label = kMarkLabels[0];
        // With minute volumes of 300, 900 and 400 this is the second minute's close.
        marks_[0].price = heaviest->close;
        marks_[0].color = ParseHexColor(StringPreset::GetString(StringId::kVpColour)).ToRGBA32();
    }
    for (int k = 0; k < kLevelMarks; ++k) {
        LevelMark& mark = marks_[k];
        // A mark without a label has not been filled since the last ClearData, so its legend row
        // is left alone.
        if (mark.label.empty())
            continue;
        mark.priceText = mark.price == 0 ? "-" : PriceText(mark.price);
        legendText_[kSeriesCount + k] = mark.label + ": " + mark.priceText;
        legendColor_[kSeriesCount + k].FromRGBA32(mark.color);
    }
    if (description_)
        description_->LoadDocument();
}
