/*
 * Joins the held daily candles with the indicator rows of the same key and shows the result as
 * three charts and a table. Loading is a chain: a page that becomes visible starts the candle
 * countdown, Update turns that into a request or passes straight on when candles are held, and the
 * indicator step then requests its list or builds the rows. Replies come in through OnEvent and
 * move the chain forward. BuildRows fills rows_ and the table, and Redraw derives the scales from
 * the rows in view. The paint handlers only read those scales, so Redraw has to run after the rows
 * change. The cursor code works on the same rows through cursorIndex_.
 */
#include "source/flow/analysemainforceui.h"

#include "Vexo/base/color.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitcheckbox.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/flow/flowcursor.h"
#include "source/flow/flowdatekey.h"
#include "source/flow/flowstamps.h"
#include "source/flow/flowtablefit.h"
#include "source/frame/appevents.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace {

const Color kPriceLine{1.0f, 244.0f / 255.0f, 92.0f / 255.0f, 1.0f};
const Color kLine1{46.0f / 255.0f, 167.0f / 255.0f, 223.0f / 255.0f, 1.0f};
const Color kLine2{106.0f / 255.0f, 109.0f / 255.0f, 227.0f / 255.0f, 1.0f};

// These texts go into the HTML read-outs; the charts and the table take palette colours instead.
// NaN fails both comparisons and so gets the colour of zero.
const char* SignColour(double v) { return v > 0 ? "#ff3e27" : v < 0 ? "#31a931" : "#FFFFFF"; }

// A float held to the ints a scale can use (NaN reads 0).
double Held(double v)
{
    // The infinities go to the limits by their sign. NaN needs this branch too, since the min
    // below would turn it into 1e9.
    if (!std::isfinite(v))
        return v > 0 ? 1e9 : v < 0 ? -1e9 : 0.0;
    return std::max(-1e9, std::min(1e9, v));
}

}  // namespace

// The host is borrowed: the page keeps the plain pointer, and the defaulted destructor leaves it
// alone.
AnalyseMainforceUI::AnalyseMainforceUI(ViewPageframeUI* host) : ScalableViewUI("AnalyseMainforceUI"), host_(host) {}

AnalyseMainforceUI::~AnalyseMainforceUI() = default;

// The new page shares this one's host and therefore follows the same stock.
std::unique_ptr<UI> AnalyseMainforceUI::CreateInstance() const { return std::make_unique<AnalyseMainforceUI>(host_); }

// OnCreate spells these names out for itself, so a widget added or renamed there has to be changed
// here as well.
const std::vector<std::string>& AnalyseMainforceUI::BoundNames()
{
    static const std::vector<std::string> names = {
        "BgPanel",      "LeftBasePanel", "RightBasePanel", "DataListBox",  "TitleLabel",   "ForienerPanel",
        "ForienerBasePanel", "CreditPanel", "SelfPanel",   "NumLabel",     "LNumLabel",    "DayLabel",
        "BitCheckBox0", "BitCheckBox1",  "BitCheckBox2",   "BitCheckBox3", "BitCheckBox4", "BitCheckBox5",
        "BitCheckBox6", "HTMLViewer0",   "HTMLViewer1",    "HTMLViewer2",  "XPanel",       "XLabel"};
    return names;
}

// Without a host the symbol is empty. Update then sends no request and goes straight to BuildRows.
std::string AnalyseMainforceUI::GetSymbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

void AnalyseMainforceUI::OnCreate(CreateContext* context)
{
    ScalableViewUI::OnCreate(context);
    using H = ControlHandlers;
    using Self = AnalyseMainforceUI;
    bgPanel_ = Bind("BgPanel");
    leftBasePanel_ = Bind("LeftBasePanel");
    rightBasePanel_ = Bind("RightBasePanel");
    dataList_ = Bind<ListBox>("DataListBox");
    // Widgets may be absent from the layout: a pointer that stays null switches off just the parts
    // that need it, here and throughout the page.
    if (dataList_) {
        BindDragScrolling(dataList_);
        ControlHandlers& h = dataList_->handlers;
        h.onMouseUp = [this](Control*, int, int x, int y) {
            GetDragScroller()->Release(static_cast<float>(x), static_cast<float>(y));
        };
        h.onDrawHeaderCell = H::Bind(this, &Self::DrawListHeaderText);
        h.onDrawItem = H::Bind(this, &Self::DrawListCellText);
    }
    titleLabel_ = Bind<Label>("TitleLabel");
    // The charts: each paints itself; all follow the mouse alike.
    const struct {
        // The member pointers let one loop store each panel in its own field and give it its own
        // paint method.
        const char* name;
        Control* Self::*panel;
        void (Self::*paint)(Control*);
    } charts[] = {
        {"ForienerPanel", &Self::forienerPanel_, &Self::PaintForienerPanel},
        {"CreditPanel", &Self::creditPanel_, &Self::PaintCreditPanel},
        {"SelfPanel", &Self::selfPanel_, &Self::PaintSelfPanel},
    };
    for (const auto& chart : charts) {
        // The assignment writes the field named by the table row and keeps the same pointer at
        // hand for the handlers. A missing panel leaves its field null.
        Control* panel = this->*chart.panel = Bind(chart.name);
        if (!panel)
            continue;
        panel->handlers.onDoubleClick = H::Bind(this, &Self::OnPanelDoubleClick);
        panel->handlers.onMouseMove = H::Bind(this, &Self::OnPanelMouseMove);
        panel->handlers.onPaint = H::Bind(this, chart.paint);
    }
    // Stamps the charts place and paint by hand.
    forienerBasePanel_ = HiddenWidget("ForienerBasePanel");
    numLabel_ = HiddenWidget<Label>("NumLabel");
    lNumLabel_ = HiddenWidget<Label>("LNumLabel");
    dayLabel_ = HiddenWidget<Label>("DayLabel");
    xPanel_ = HiddenWidget("XPanel");
    xLabel_ = HiddenWidget<Label>("XLabel");
    for (int i = 0; i < kCheckBoxes; ++i)
        checkBoxes_[i] = Bind<BitCheckBox>("BitCheckBox" + std::to_string(i));
    for (int i = 0; i < kViewers; ++i)
        viewers_[i] = HiddenWidget<HTMLViewer>("HTMLViewer" + std::to_string(i));
    if (YRObject* anchor = GetProject().FindObject("BgPanel")) {
        if (context)
            context->Anchor = anchor;
        if (bgPanel_)
            SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    }
    if (dataList_)
        RegisterWheelPanel(dataList_, dataList_->GetVScrollBar());
}

void AnalyseMainforceUI::OnUnload()
{
    ClearRows();
    ScalableViewUI::OnUnload();
}

// Boxes 0, 5 and 6 lead their strips and are not moved; the others are placed from them. As the
// leaders stay put, repeated calls with the same gap give the same positions.
void AnalyseMainforceUI::PlaceCheckBoxes(int gap)
{
    for (BitCheckBox* box : checkBoxes_)
        if (box)
            box->Update();
    // Each box follows the one before it in its strip.
    const int after[4][2] = {{1, 0}, {2, 1}, {3, 5}, {4, 6}};
    // The order matters: box 1 must have its place before box 2 counts from it. With box 0 at 10,
    // a total width of 60 and a gap of 8, box 1 goes to 78, and box 2 is then measured from 78.
    for (const auto& pair : after) {
        BitCheckBox* box = checkBoxes_[pair[0]];
        BitCheckBox* before = checkBoxes_[pair[1]];
        if (box && before)
            box->Left = before->Left + before->GetTotalWidth() + gap;
    }
}

void AnalyseMainforceUI::OnSize(int width, int height)
{
    ScalableViewUI::OnSize(width, height);
    if (bgPanel_) {
        // The zoom bar's height sets the bottom row: the label and the move bar take the same top,
        // and the charts below give up that much height.
        const int barHeight = zoomBar_ ? zoomBar_->Height : 0;
        const int y = bgPanel_->Top + bgPanel_->Height - barHeight;
        for (Control* c : {static_cast<Control*>(zoomLabel_), static_cast<Control*>(moveBar_),
                           static_cast<Control*>(zoomBar_)})
            if (c)
                c->Top = y;
        if (rightBasePanel_)
            rightBasePanel_->Height = bgPanel_->Height;
        if (leftBasePanel_)
            leftBasePanel_->Height = rightBasePanel_ ? rightBasePanel_->Height : bgPanel_->Height;
        if (dataList_)
            dataList_->Height = std::max(0, bgPanel_->Top + bgPanel_->Height - dataList_->Top);
        const int day = dayLabel_ ? dayLabel_->Height : 0;
        const int strip = forienerBasePanel_ ? forienerBasePanel_->Height : 0;
        const int title = titleLabel_ ? titleLabel_->Height : 0;
        // Each chart needs a strip above it and a line of day labels below it. With a panel of
        // 700, day labels of 20, strips of 30, a title of 24 and a bar of 16, 510 are left and
        // each chart gets 170. A panel too small for the fixed parts gives 0, not a negative
        // height.
        const int h = std::max(0, (bgPanel_->Height - 3 * (day + strip) - title - barHeight) / 3);
        // The tops build on one another, so the charts are placed only when all three exist. With
        // the numbers above and the title at 0 they start at 54, 274 and 494. The last day labels
        // then end at 684, just where the zoom bar begins.
        if (forienerPanel_ && creditPanel_ && selfPanel_) {
            forienerPanel_->Height = creditPanel_->Height = selfPanel_->Height = h;
            forienerPanel_->Top = (titleLabel_ ? titleLabel_->Top : bgPanel_->Top) + title + strip;
            creditPanel_->Top = forienerPanel_->Top + h + day + strip;
            selfPanel_->Top = creditPanel_->Top + h + day + strip;
            // The gap between boxes is box 0's own margin from the panel's left edge.
            if (checkBoxes_[0]) {
                PlaceCheckBoxes(checkBoxes_[0]->Left - bgPanel_->Left);
            }
            // Boxes 3 and 5 belong to the credit chart and 4 and 6 to the self chart, so each pair
            // moves with the strip above its chart.
            for (int i : {3, 5})
                if (checkBoxes_[i])
                    checkBoxes_[i]->Top = creditPanel_->Top - strip;
            for (int i : {4, 6})
                if (checkBoxes_[i])
                    checkBoxes_[i]->Top = selfPanel_->Top - strip;
            // Viewer i belongs to chart i, the same order as the texts in UpdateCursorInfo. Each
            // viewer's lower edge lies on its chart's lower edge.
            Control* panels[kViewers] = {forienerPanel_, creditPanel_, selfPanel_};
            for (int i = 0; i < kViewers; ++i)
                if (viewers_[i])
                    viewers_[i]->Top = panels[i]->Top + panels[i]->Height - viewers_[i]->Height;
        }
    }
    FitTableColumns();
    Redraw();
}

void AnalyseMainforceUI::FitTableColumns()
{
    // A date, two figures of five digits and two indicators with two
    // decimals, with a sign: the columns keep their width as rows change.
    if (dataList_)
        FitFlowTableColumns(*dataList_, {"12/31", "-99999", "-99999", "-999.99", "-999.99"}, tableLook_);
}

// The three charts share one day axis, so this panel's width stands for all of them in scrolling
// and hit testing.
int AnalyseMainforceUI::GetViewportWidth() { return forienerPanel_ ? forienerPanel_->Width : 0; }

// ---- showing, requests and events ----

void AnalyseMainforceUI::HideViewers()
{
    for (HTMLViewer* viewer : viewers_)
        if (viewer)
            viewer->Hide();
}

// This is also the restart of the loading chain: OnEvent calls it with true when the stock changes
// or the day resets. Rows of the same stock stay on show until BuildRows replaces them.
void AnalyseMainforceUI::OnVisibleChanged(bool visible)
{
    ScalableViewUI::OnVisibleChanged(visible);
    if (!visible || !IsLoaded())
        return;
    // A hidden page hears no stock change: rows of another stock go as it
    // shows again, not when the new stock's lists arrive.
    if (rowsSymbol_ != GetSymbol()) {
        ClearRows();
        rowsSymbol_.clear();
        if (dataList_)
            dataList_->SetItems({});
    }
    // The chain starts over at the candle step, and an indicator step still waiting from an
    // earlier start is dropped.
    candleCountdown_ = kStepDelay;
    indicatorCountdown_ = 0;
    // Negative positions keep DrawCursor from drawing until UpdateCursorInfo has set new ones.
    // cursorIndex_ is kept, and BuildRows clamps it to the new rows.
    cursorX_ = cursorY_ = -1;
    cursor_.SetShown(false);
    HideViewers();
    // Half of box 0's margin is the gap here: a margin of 16 puts the boxes 8 apart.
    if (checkBoxes_[0] && bgPanel_)
        PlaceCheckBoxes((checkBoxes_[0]->Left - bgPanel_->Left) / 2);
    SetVisibleCount(visibleCount_, true);
}

// Runs the two timed steps of the loading chain. A countdown of 0 means that its step is idle, so
// a step runs once for each time it is set.
void AnalyseMainforceUI::Update(float dt)
{
    ScalableViewUI::Update(dt);
    if (!IsLoaded())
        return;
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    const std::string symbol = GetSymbol();
    if (candleCountdown_ > 0) {
        candleCountdown_ -= dt;
        if (candleCountdown_ > 0.0f)
            LoopWake::DueInSeconds(candleCountdown_);
        if (candleCountdown_ <= 0) {
            candleCountdown_ = 0;
            // With candles held, or no stock chosen, there is nothing to wait for. The countdown
            // is set to dt, which the next block takes off again, so the indicator step runs in
            // this same call: 0.016 less 0.016 is 0. Otherwise the request goes out and the chain
            // rests until kMsgCandles arrives.
            if (symbol.empty() || center->CandleList(GameCenter::kCandleDay).Count() > 0)
                indicatorCountdown_ = dt > 0 ? dt : kStepDelay;
            else
                center->RequestCandles(symbol, kRequestCount, true, false);
        }
    }
    if (indicatorCountdown_ > 0) {
        indicatorCountdown_ -= dt;
        if (indicatorCountdown_ > 0.0f)
            LoopWake::DueInSeconds(indicatorCountdown_);
        if (indicatorCountdown_ <= 0) {
            indicatorCountdown_ = 0;
            // A request ends the step here, and BuildRows then runs on the kMsgIndicatorData
            // reply. A list already held, or an empty symbol, builds the rows at once.
            if (!symbol.empty() && center->IndicatorList().Count() == 0)
                center->RequestIndicatorData(symbol, kRequestCount, true);
            else
                BuildRows();
        }
    }
}

void AnalyseMainforceUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden page drops its events, which is why OnVisibleChanged has to compare the stock and
    // restart the chain when the page shows again.
    if (!IsLoaded() || !IsVisible() || !handled)
        return;
    GameCenter* center = GameCenter::Get();
    switch (event.id) {
    case kEventStockSelected:
        // The previous stock's days are not the new one's: they go now, not
        // when (or if) the new lists arrive.
        ClearRows();
        if (dataList_)
            dataList_->SetItems({});
        OnVisibleChanged(true);
        break;
    // The stock is the same, so the old rows stay visible while the chain runs again.
    case kEventDailyReset:
        OnVisibleChanged(true);
        break;
    // An unauthorised reply asks for a new token instead of moving on; the chain then begins again
    // under kMsgToken. Whatever the result, the message is marked handled and the base class does
    // not see it.
    case GameCenter::kMsgCandles:
        // Only the daily list this page asked for (data 1) moves it on.
        if (event.value == 0 && event.data == 1)
            indicatorCountdown_ = kStepDelay;
        else if (event.value == ResultCode::kUnauthorized && center)
            center->RequestToken(true);
        *handled = true;
        return;
    // The reply builds the rows directly, from the indicator list and whatever daily candles are
    // held at that moment.
    case GameCenter::kMsgIndicatorData:
        if (event.value == 0)
            BuildRows();
        else if (event.value == ResultCode::kUnauthorized && center)
            center->RequestToken(true);
        *handled = true;
        return;
    // A good token restarts the chain from the candle step, since either request may have been the
    // one refused. The message is not marked handled, so the base class can get it too.
    case GameCenter::kMsgToken:
        if (event.value == 0) {
            candleCountdown_ = kStepDelay;
            indicatorCountdown_ = 0;
        }
        break;
    case RTContext::kEventKeyDown:
        // While the cursor is up the page takes every key, also those that do not move it. With
        // the cursor down, keys go on to the base class.
        if (!cursor_.IsUp())
            break;
        if (!rows_.empty() && (event.value == 37 || event.value == 39)) {
            const int last = static_cast<int>(rows_.size()) - 1;
            // 37 moves one row towards the older days and 39 one towards the newer. Both stop at
            // the ends: with five rows, 39 at index 4 stays at 4.
            cursorIndex_ = event.value == 37 ? std::max(0, cursorIndex_ - 1) : std::min(last, cursorIndex_ + 1);
            UpdateCursorInfo();
        }
        *handled = true;
        return;
    default:
        break;
    }
    if (!*handled)
        ScalableViewUI::OnEvent(event, handled);
}

// ---- rows ----

void AnalyseMainforceUI::ClearRows() { rows_.clear(); }

// Rebuilds the rows, then the cursor index, the table and the scales, in that order because each
// step reads the one before. Without a game center the rows simply end up empty.
void AnalyseMainforceUI::BuildRows()
{
    ClearRows();
    // Noted even when no rows result, so that OnVisibleChanged can tell whether the page still
    // belongs to the chosen stock.
    rowsSymbol_ = GetSymbol();
    GameCenter* center = GameCenter::Get();
    if (center) {
        // One pass over the indicator rows: the first of a key wins, as a
        // search from the front would find it.
        GCArray<GameCenter::IndicatorData>& indicators = center->IndicatorList();
        std::unordered_map<std::string, RefPtr<GameCenter::IndicatorData>> byKey;
        for (int i = 0; i < indicators.Count(); ++i) {
            RefPtr<GameCenter::IndicatorData> item = indicators.Get(static_cast<uint32_t>(i));
            if (item)
                byKey.emplace(item->key, item);
        }
        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
        rows_.reserve(static_cast<size_t>(std::max(0, candles.Count())));
        // This moves on only with rows that are kept, so a skipped candle does not count as the
        // day before when the next axis label is chosen.
        FlowDateKey previous;
        for (int i = 0; i < candles.Count(); ++i) {
            RefPtr<GameCenter::CandleChartData> item = candles.Get(static_cast<uint32_t>(i));
            FlowDateKey key;
            // A key too short to split is skipped rather than read past.
            if (!item || !key.Split(item->key))
                continue;
            MainforceRow row;
            row.axisLabel = key.AxisText(previous, false);
            previous = key;
            row.dateLabel = StringPreset::GetString(StringId::kFormatMonthDay, key.Month(), key.Day());
            row.close = item->close;
            // A candle without an indicator row still makes a row, with zero figures and
            // hasFigures false. The close line therefore has no gap on that day.
            auto it = byKey.find(item->key);
            if (it != byKey.end()) {
                row.creditValue = it->second->value5;
                row.selfValue = it->second->value6;
                row.forienerValue1 = it->second->value8;
                row.forienerValue2 = it->second->value10;
                row.hasFigures = true;
            }
            rows_.push_back(std::move(row));
        }
    }
    // A shorter rebuild must not leave the cursor past the rows.
    cursorIndex_ = FlowCursor::Clamp(cursorIndex_, static_cast<int>(rows_.size()));
    // A negative index after the clamp means that there is no row to point at, so the line and the
    // read-outs go together.
    if (cursorIndex_ < 0 && cursor_.IsUp()) {
        cursor_.SetShown(false);
        HideViewers();
    }
    if (!dataList_)
        return;
    // Emptied before the check on rows_, so that a rebuild without rows leaves no old days in the
    // table.
    dataList_->SetItems({});
    if (rows_.empty())
        return;
    // The table starts at the newest day with figures: a trading day's come
    // out after its close, and until then its row would read as none.
    auto newest = rows_.rbegin();
    // Only the table skips the newest days without figures; the charts draw all rows. If the last
    // of five rows has none, the table lists four days. If no row has any, the search runs off the
    // end and the table starts at the newest day after all.
    while (newest != rows_.rend() && !newest->hasFigures)
        ++newest;
    if (newest == rows_.rend())
        newest = rows_.rbegin();
    // The list is flat, kColumns texts to a row. CellDisplay finds the column as item % kColumns,
    // so item 7 is the self value of the second row. FitTableColumns gives its sample widths in
    // this same order.
    std::vector<std::string> items;
    items.reserve(rows_.size() * kColumns);
    for (auto it = newest; it != rows_.rend(); ++it) {
        items.push_back(it->dateLabel);
        items.push_back(StringPreset::GetString(StringId::kFormatInt, it->creditValue));
        items.push_back(StringPreset::GetString(StringId::kFormatInt, it->selfValue));
        items.push_back(StringPreset::GetString(StringId::kFormatTwoDecimals, static_cast<double>(it->forienerValue1)));
        items.push_back(StringPreset::GetString(StringId::kFormatTwoDecimals, static_cast<double>(it->forienerValue2)));
    }
    dataList_->SetItems(std::move(items));
    FitTableColumns();
    GetDragScroller()->Attach(dataList_->GetVScrollBar(), false, true);
    Redraw();
}

// ---- cursor ----

float AnalyseMainforceUI::RowCentre(int i) const { return (static_cast<float>(i) + 0.5f) * itemWidth_ + scrollOffset_; }

// A row is in view as soon as any part of its slot touches the panel. With slots of 10 and an
// offset of -45, row 4 has its centre at 0 and counts, while row 3 ends at -5 and does not.
bool AnalyseMainforceUI::InView(int i, float width) const
{
    const float c = RowCentre(i);
    return !(c + itemWidth_ / 2 < 0 || c - itemWidth_ / 2 > width);
}

// The pointer goes to cursor_ first. It was given HitTestCursor and HideViewers as its callbacks,
// and through them the rows come into play.
void AnalyseMainforceUI::OnPanelDoubleClick(Control*, int, int x, int y) { cursor_.DoubleClick(x, y); }

void AnalyseMainforceUI::OnPanelMouseMove(Control*, int x, int y) { cursor_.Move(x, y); }

// Finds the row under the pointer by walking the slots from left to right, then fills the
// read-outs and shows the cursor.
void AnalyseMainforceUI::HitTestCursor()
{
    const int count = static_cast<int>(rows_.size());
    if (count == 0 || cursor_.GetPointerX() < 0 || cursor_.GetPointerY() < 0)
        return;
    const float w = itemWidth_, o = scrollOffset_, x = static_cast<float>(cursor_.GetPointerX());
    const float width = static_cast<float>(GetViewportWidth());
    // The half width of a bar, which fills three quarters of its slot. PaintChart draws with the
    // same share, so a change must be made in both.
    const float half = w * 0.75f * 0.5f;
    int hit = -1;
    for (int j = 0; j < count; ++j) {
        const float c = (static_cast<float>(j) + 0.5f) * w + o;
        if (c + w / 2 < 0 || c - w / 2 > width + 0.5f)
            continue;
        // With slots of 10 and no offset, row 0 covers 1.25 to 8.75 and row 1 starts at 11.25. A
        // pointer at 5 hits row 0 here, and one at 10 falls to row 0 through the gap rule below.
        if (c - half <= x && x <= c + half) {
            hit = j;
            break;
        }
        if (x < c - half) {
            // The gap between two bars belongs to the left one.
            hit = std::max(0, j - 1);
            break;
        }
    }
    // A pointer beyond the right edge takes the last row.
    if (hit < 0 && x > width)
        hit = count - 1;
    // When no row is hit, as in the space right of the last bar, the index from before stays in
    // force.
    if (hit >= 0)
        cursorIndex_ = hit;
    // Nothing hit yet: there is no row to show.
    if (cursorIndex_ < 0)
        return;
    // The read-outs and the position are brought up to date before the cursor is shown.
    UpdateCursorInfo();
    cursor_.SetShown(true);
}

// Turns cursorIndex_ into a position, a date caption and the three read-outs. Callers change the
// index first and then call this.
void AnalyseMainforceUI::UpdateCursorInfo()
{
    cursorIndex_ = FlowCursor::Clamp(cursorIndex_, static_cast<int>(rows_.size()));
    if (cursorIndex_ < 0)
        return;
    const MainforceRow& r = rows_[static_cast<size_t>(cursorIndex_)];
    const double x = (cursorIndex_ + 0.5) * itemWidth_ + scrollOffset_;
    cursorX_ = ClampToInt(x);
    const float range = priceTop_ - priceBottom_;
    const float height = static_cast<float>(forienerPanel_ ? forienerPanel_->Height : 0);
    // The close is placed on the price scale: with a scale from 90 to 110 and a height of 200, a
    // close of 105 lies at 50. Without a usable scale the middle of the chart is taken. DrawCursor
    // asks only whether this value is negative.
    cursorY_ = range > 0 && std::isfinite(range) ? ClampToInt(static_cast<double>((priceTop_ - r.close) * height / range))
                                                 : ClampToInt(static_cast<double>(height / 2));
    if (xLabel_)
        xLabel_->Caption = r.dateLabel;
    const double close = r.close;
    // Each colour stands directly before the value it belongs to, and the arguments have to keep
    // the order that the format strings expect.
    const std::string texts[kViewers] = {
        StringPreset::GetString(StringId::kMainForceForeignLine, close, SignColour(r.forienerValue1),
                                static_cast<double>(r.forienerValue1), SignColour(r.forienerValue2),
                                static_cast<double>(r.forienerValue2)),
        StringPreset::GetString(StringId::kMainForceCreditLine, close, SignColour(r.creditValue), r.creditValue),
        StringPreset::GetString(StringId::kMainForceSelfLine, close, SignColour(r.selfValue), r.selfValue)};
    const int width = forienerPanel_ ? forienerPanel_->Width : 0;
    const int left = forienerPanel_ ? forienerPanel_->Left : 0;
    for (int i = 0; i < kViewers; ++i) {
        HTMLViewer* viewer = viewers_[i];
        if (!viewer)
            continue;
        // Cleared first, or each move of the cursor would add another text to the last one.
        viewer->Document.Clear();
        viewer->Document.Add(texts[i]);
        viewer->LoadDocument(false, 0);
        // In a chart 600 wide with viewers 200 wide, a cursor at 400 puts them at the left edge
        // and one at 100 puts them 400 in. The first viewer's width serves for all three, so they
        // line up.
        viewer->Show();
        // Opposite the cursor, so the read-out never hides the day.
        viewer->Left = x > width / 2 ? left : left + width - (viewers_[0] ? viewers_[0]->Width : viewer->Width);
    }
}

// ---- scales ----

int32_t AnalyseMainforceUI::BarScale(int64_t hi, int64_t lo)
{
    // Worked in 64 bits, since the size of the lowest 32-bit value does not fit in 32. For 10 and
    // -13 the larger size is 13, which is rounded up to 16. Two zeros give 0, and PaintChart then
    // draws no bars.
    int64_t h = std::max(std::llabs(hi), std::llabs(lo));
    if (h % 4 != 0)
        h = (h / 4) * 4 + 4;
    // The cap is the largest multiple of 4 that fits, and its negative, which Redraw uses as the
    // bottom, fits as well.
    return static_cast<int32_t>(std::min<int64_t>(h, 0x7ffffffc));
}

void AnalyseMainforceUI::LineScale(float lo, float hi, int32_t& bottom, int32_t& top)
{
    // The floor, not a cut toward zero: a negative line must stay above
    // the bottom of the chart.
    const double b = std::floor(Held(lo));
    // For -2.5 to 7.2 the bottom is -3 and the top starts at 8. The span of 11 is raised to 12,
    // which makes the top 9 and the four steps 3 each.
    const double t = std::trunc(Held(hi)) + 1;
    bottom = static_cast<int32_t>(b);
    int64_t tt = static_cast<int64_t>(t);
    // The ends can come crossed: when no figure in view is finite, Redraw passes its start values.
    // The top is then set to the bottom, and PaintChart draws no series between equal ends.
    if (tt < bottom)
        tt = bottom;
    const int64_t span = tt - bottom;
    if (span % 4 > 0)
        tt = bottom + (span / 4 + 1) * 4;
    top = static_cast<int32_t>(tt);
}

// Fits the scales to the rows in view, so they change with scrolling and zooming. It draws nothing
// itself; PaintChart reads the results.
void AnalyseMainforceUI::Redraw()
{
    if (rows_.empty() || !forienerPanel_)
        return;
    SetVisibleCount(visibleCount_, true);
    const float width = static_cast<float>(forienerPanel_->Width) + 0.5f;
    // The start values are crossed on purpose: the minimum stays above the maximum until a row in
    // view has been read, which is what the check after the loop looks for.
    float closeMax = 0, closeMin = 999999;
    int64_t creditMax = -999999999, creditMin = 999999999, selfMax = -999999999, selfMin = 999999999;
    float lineMax = -1e9f, lineMin = 1e9f;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (!InView(i, width))
            continue;
        const MainforceRow& r = rows_[static_cast<size_t>(i)];
        closeMax = std::max(closeMax, r.close);
        closeMin = std::min(closeMin, r.close);
        creditMax = std::max<int64_t>(creditMax, r.creditValue);
        creditMin = std::min<int64_t>(creditMin, r.creditValue);
        selfMax = std::max<int64_t>(selfMax, r.selfValue);
        selfMin = std::min<int64_t>(selfMin, r.selfValue);
        for (float v : {r.forienerValue1, r.forienerValue2}) {
            // A single infinite figure would otherwise stretch the scale to the limits set in Held
            // and flatten both lines.
            if (!std::isfinite(v))
                continue;
            lineMax = std::max(lineMax, v);
            lineMin = std::min(lineMin, v);
        }
    }
    if (closeMin > closeMax) {
        // Nothing in view: keep the scales.
        return;
    }
    const float mid = (closeMax + closeMin) * 0.5f;
    // The rounded range is split evenly about the middle of the closes. If NiceAxisMax gives 20
    // for closes from 92 to 108, the scale runs from 90 to 110.
    const float half = NiceAxisMax(closeMax - closeMin) * 0.5f;
    priceTop_ = mid + half;
    priceBottom_ = mid - half;
    ChooseAxisFormat(priceTop_, priceFormat_);
    // The bar scales are symmetric, so zero lies at half height in both charts and their middle
    // scale text is always 0.
    creditTop_ = BarScale(creditMax, creditMin);
    creditBottom_ = -creditTop_;
    selfTop_ = BarScale(selfMax, selfMin);
    selfBottom_ = -selfTop_;
    LineScale(lineMin, lineMax, forienerBottom_, forienerTop_);
}

// ---- painting ----

bool AnalyseMainforceUI::IsOn(int box) const
{
    // A missing or hidden box, or an index out of range, counts as off, so its series is not
    // drawn.
    const BitCheckBox* b = box >= 0 && box < kCheckBoxes ? checkBoxes_[box] : nullptr;
    return b && b->Visible && b->Checked;
}

void AnalyseMainforceUI::PaintForienerPanel(Control* panel) { PaintChart(panel, kForiener); }
void AnalyseMainforceUI::PaintCreditPanel(Control* panel) { PaintChart(panel, kCredit); }
void AnalyseMainforceUI::PaintSelfPanel(Control* panel) { PaintChart(panel, kSelf); }

// Draws one chart from back to front: grid, scale texts, bars, lines and then the cursor. All
// kinds share this path and differ in their scale, their series and the boxes that switch them.
void AnalyseMainforceUI::PaintChart(Control* panel, PanelKind kind)
{
    if (!panel || rows_.empty())
        return;
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    canvas.SetPenColor(kGrid);
    const int W = panel->Width, H = panel->Height, px = panel->Left, py = panel->Top;
    const int32_t top = kind == kForiener ? forienerTop_ : kind == kCredit ? creditTop_ : selfTop_;
    const int32_t bottom = kind == kForiener ? forienerBottom_ : kind == kCredit ? creditBottom_ : selfBottom_;
    const float priceRange = priceTop_ - priceBottom_;
    // The rules first, then the scale texts: alternating them would end a
    // batch at every text.
    for (int k = 0; k < 5; ++k) {
        // The canvas counts from the panel's own corner. The triangles, lines and stamps further
        // down need px and py added.
        canvas.MoveTo(0, H * k / 4);
        canvas.LineTo(W, H * k / 4);
    }
    for (int k = 0; k < 5; ++k) {
        const int y = H * k / 4;
        if (lNumLabel_) {
            int64_t v = 0;
            if (kind == kForiener) {
                // LineScale keeps the span a multiple of 4, so this step is exact: 9 to -3 gives
                // 9, 6, 3, 0 and -3.
                v = top - static_cast<int64_t>(k) * ((static_cast<int64_t>(top) - bottom) / 4);
            } else {
                // BarScale makes the top a multiple of 4, so the halves are exact: 16 gives 16, 8,
                // 0, -8 and -16.
                const int64_t values[5] = {top, top / 2, 0, bottom / 2, bottom};
                v = values[k];
            }
            char text[32];
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
            lNumLabel_->Caption = text;
            if (kind == kForiener)
                lNumLabel_->Font.textColor = v > 0 ? kRise : v < 0 ? kFall : kWhite;
            else
                lNumLabel_->Font.textColor = k < 2 ? kRise : k == 2 ? kWhite : kFall;
            // The shift takes out the label's own top and half its height, so the text is centred
            // on its rule wherever the layout put the label.
            PaintControlMoved(lNumLabel_, 0, py - lNumLabel_->Height / 2 + y - lNumLabel_->Top);
        }
        // The format is empty until Redraw has found a close in view, and until then no price
        // texts are drawn. It has to take exactly one double.
        if (numLabel_ && !priceFormat_.empty()) {
            char text[64];
            std::snprintf(text, sizeof text, priceFormat_.c_str(),
                          static_cast<double>(priceTop_) - k * static_cast<double>(priceRange) * 0.25);
            numLabel_->Caption = text;
            PaintControlMoved(numLabel_, 0, py - numLabel_->Height / 2 + y - numLabel_->Top);
        }
    }
    // Equal ends would make the divisions below divide by zero. The grid and the scale texts are
    // already drawn; the series, the day labels and the cursor are left out.
    if (top == bottom)
        return;
    // Boxes 0, 5 and 6 switch the price line of the three charts, 1 and 2 the two value lines, 3
    // the credit bars and 4 the self bars.
    const bool bars = kind != kForiener && IsOn(kind == kCredit ? 3 : 4);
    const bool price = IsOn(kind == kForiener ? 0 : kind == kCredit ? 5 : 6);
    const bool line1 = kind == kForiener && IsOn(1);
    const bool line2 = kind == kForiener && IsOn(2);
    std::vector<ColoredVertex> triangles;
    std::vector<float> pricePoints, points1, points2;
    const float w = itemWidth_;
    // The span turns values into pixels. With a scale from 16 to -16 and a height of 200, zero
    // lies 100 below the panel's top, and below is -100, the height under the zero line with its
    // sign turned.
    const double span = static_cast<double>(top) - bottom;
    // In 64 bits: a scale top times a panel height can pass the int range.
    const int64_t zero = static_cast<int64_t>(top) * H / static_cast<int64_t>(span);
    const int64_t below = static_cast<int64_t>(bottom) * H / static_cast<int64_t>(span);
    for (int j = 0; j < static_cast<int>(rows_.size()); ++j) {
        if (!InView(j, static_cast<float>(W)))
            continue;
        const MainforceRow& r = rows_[static_cast<size_t>(j)];
        const float c = RowCentre(j);
        if (bars) {
            const int64_t v = kind == kCredit ? r.creditValue : r.selfValue;
            int64_t u = 0, barTop = 0;
            const Color* color = &kRise;
            if (v > 0 && top != 0) {
                // A value of 8 on that scale is 50 high and starts at 50, so it ends on the zero
                // line.
                u = static_cast<int64_t>(static_cast<double>(v) * zero / top);
                barTop = zero - u;
            } else if (v < 0 && bottom != 0) {
                // Both the value and the bottom are negative, so the height comes out positive: -4
                // gives 25, hanging down from the zero line.
                u = static_cast<int64_t>(static_cast<double>(v) * -below / bottom);
                barTop = zero;
                color = &kFall;
            }
            const float left = px + c - 0.375f * w, y0 = static_cast<float>(py + barTop);
            // Heights are cut to whole pixels, so a zero or a value smaller than one pixel leaves
            // no bar.
            if (u > 0)
                AppendQuad(left, y0, left + 0.75f * w, y0 + static_cast<float>(u), *color, triangles);
        }
        // A price scale that is empty or not a number fails this test, which also guards the
        // division.
        if (price && priceRange > 0) {
            pricePoints.push_back(px + c);
            pricePoints.push_back(py + (priceTop_ - r.close) * H / priceRange);
        }
        if (line1) {
            points1.push_back(px + c);
            points1.push_back(static_cast<float>(py + (top - static_cast<double>(r.forienerValue1)) * H / span));
        }
        if (line2) {
            points2.push_back(px + c);
            points2.push_back(static_cast<float>(py + (top - static_cast<double>(r.forienerValue2)) * H / span));
        }
        // Days without an axis label are passed over. One label serves as a stamp for all the
        // others: it is moved, painted in the space OnSize leaves under the chart, and put back
        // where it was.
        if (!r.axisLabel.empty() && dayLabel_) {
            dayLabel_->Caption = r.axisLabel;
            const int oldLeft = dayLabel_->Left, oldTop = dayLabel_->Top;
            dayLabel_->Left = static_cast<int>(c - dayLabel_->Width / 2 + px);
            dayLabel_->Top = py + H;
            dayLabel_->Paint();
            dayLabel_->Left = oldLeft;
            dayLabel_->Top = oldTop;
        }
    }
    // The bars go out in one batch after the loop and before the lines, so the price line lies on
    // top of them.
    if (kind != kForiener)
        DrawColoredTriangles(triangles);
    const std::pair<const Color*, const std::vector<float>*> lines[3] = {
        {&kPriceLine, &pricePoints}, {&kLine1, &points1}, {&kLine2, &points2}};
    for (const auto& line : lines) {
        if (line.second->empty())
            continue;
        SetDrawColor(line.first);
        DrawPolyline(*line.second, 1);
    }
    // Drawn last, so that the cursor line is not covered by any series.
    DrawCursor(panel);
}

// cursorX_ counts from the panel's left edge and is shared by the three charts, so each of them
// marks the same day.
void AnalyseMainforceUI::DrawCursor(Control* panel)
{
    if (!panel || rows_.empty() || !cursor_.IsUp() || cursorX_ < 0 || cursorY_ < 0)
        return;
    panel->GetCanvas().SetClipRect(nullptr);
    const int px = panel->Left, py = panel->Top, H = panel->Height;
    SetDrawColor(&kWhite);
    DrawLine(static_cast<float>(px + cursorX_), static_cast<float>(py), static_cast<float>(px + cursorX_),
             static_cast<float>(py + H), 1);
    FlowStamps::PaintDateTag(xPanel_, xLabel_, panel, px + cursorX_);
}

// The result tells the list whether the text was drawn here. A column without a header entry is
// refused before the vector is read.
bool AnalyseMainforceUI::DrawListHeaderText(Control* list, int column, const ShapeRect& rect)
{
    auto* box = dynamic_cast<ListBox*>(list);
    if (!box || column < 0 || static_cast<size_t>(column) >= box->Headers.size())
        return false;
    DrawSplitHeaderText(box, box->Headers[static_cast<size_t>(column)], rect);
    return true;
}

std::string AnalyseMainforceUI::CellDisplay(int item, const std::string& text, int* sign)
{
    // Set before any return, so that a date or a "-" leaves the caller with 0 and the list's
    // normal colour.
    if (sign)
        *sign = 0;
    if (item % kColumns == 0)
        return text;
    float v = 0;
    // A text that does not read as a number counts as 0.
    ParseValue<float>(text, &v);
    // "0.00" becomes "-" with sign 0, while "-1.25" keeps its text and gets sign -1.
    if (!std::isfinite(v) || v == 0)
        return "-";
    if (sign)
        *sign = v > 0 ? 1 : -1;
    return text;
}

bool AnalyseMainforceUI::DrawListCellText(Control* list, int item, const ShapeRect& rect)
{
    auto* box = ListBoxWithItem(list, item);
    if (!box)
        return false;
    int sign = 0;
    std::string text = CellDisplay(item, box->Items[static_cast<size_t>(item)], &sign);
    // Drawn where the list visits the cell: the display's batches run on
    // across the cells' clips, texts and rules alike.
    Canvas& canvas = box->GetCanvas();
    // A copy of the list's font: the sign colour applies to this cell and does not carry over to
    // the next.
    TextStyle style = box->Font;
    style.textColor = sign > 0 ? kRise : sign < 0 ? kFall : box->Font.textColor;
    canvas.SetTextStyle(style);
    canvas.TextOut(text);
    canvas.SetPenColor(kGrid);
    canvas.MoveTo(rect.left, rect.bottom);
    canvas.LineTo(rect.right, rect.bottom);
    return true;
}
