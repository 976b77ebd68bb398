#include "source/flow/analyselegalui.h"

#include "Vexo/base/color.h"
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
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/flow/flowcaption.h"
#include "source/flow/flowcursor.h"
#include "source/flow/flowdatekey.h"
#include "source/flow/flowlivetrade.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/shell/layoutfitting.h"
#include "source/shell/screendrawing.h"
#include "source/shell/ui_scrollctrl.h"
#include "source/shell/viewpageframeui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const Color kRise{1.0f, 62.0f / 255.0f, 39.0f / 255.0f, 1.0f};
const Color kFall{49.0f / 255.0f, 169.0f / 255.0f, 49.0f / 255.0f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kGridGrey{0.3f, 0.3f, 0.3f, 1.0f};
const Color kAxisGrey{76.0f / 255.0f, 76.0f / 255.0f, 76.0f / 255.0f, 1.0f};
const int kPalette[3] = {0, 2, 3};
const int kAverageSpans[3] = {5, 20, 60};
// Half a pixel of slack on the right: a row whose edge touches the panel's
// last column still counts as shown.
constexpr float kVisibleSlack = 0.5f;

Color RowColor(float open, float close)
{
    if (close > open)
        return kRise;
    if (close < open)
        return kFall;
    return kWhite;
}

void AddRect(std::vector<ColoredVertex>& out, float x, float y, float w, float h, const Color& color)
{
    const ColoredVertex a = MakeColoredVertex(x, y, color);
    const ColoredVertex b = MakeColoredVertex(x + w, y, color);
    const ColoredVertex c = MakeColoredVertex(x + w, y + h, color);
    const ColoredVertex d = MakeColoredVertex(x, y + h, color);
    out.insert(out.end(), {a, b, c, a, c, d});
}

std::string FormatDate(int id, int a, int b) { return StringPreset::GetString(id, a, b); }

}  // namespace

AnalyseLegalUI::AnalyseLegalUI(ViewPageframeUI* host) : ScalableViewUI("AnalyseLegalUI"), host_(host)
{
    for (auto& caption : captions_)
        caption = std::make_unique<HTMLDocument>();
}

AnalyseLegalUI::~AnalyseLegalUI() = default;

std::unique_ptr<UI> AnalyseLegalUI::CreateInstance() const { return std::make_unique<AnalyseLegalUI>(host_); }

const std::vector<std::string>& AnalyseLegalUI::BoundNames()
{
    static const std::vector<std::string> names = {
        "BgPanel",     "XPanel",      "YPanel",      "ChartPanel",   "TrianglePanel", "XLabel",
        "YLabel",      "EmptyLabel",  "NumLabel",    "DateLabel",    "MarkLabel",     "DateButton0",
        "DateButton1", "DateButton2", "BigBasePanel", "BigPanel",    "DescHTML",      "LargeNameLabel",
        "DetailBasePanel", "DetailListBox"};
    return names;
}

Control* AnalyseLegalUI::GetWidget(const char* name) const
{
    const YRObject* object = GetProject().FindObject(name);
    return object ? object->GetControl() : nullptr;
}

std::string AnalyseLegalUI::GetSymbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

bool AnalyseLegalUI::IsPlain() const { return host_ && host_->IsSelectedPlainStock(); }

void AnalyseLegalUI::OnCreate(CreateContext* context)
{
    ScalableViewUI::OnCreate(context);
    auto bind = [this](const char* name) {
        Control* control = GetWidget(name);
        if (!control) {
            std::fprintf(stderr, "analyselegalui.xml: no widget %s\n", name);
            return control;
        }
        control->handlers.listener = this;
        return control;
    };
    auto hidden = [&bind](const char* name) {
        Control* control = bind(name);
        if (control)
            control->Hide();
        return control;
    };
    bgPanel_ = bind("BgPanel");
    xPanel_ = hidden("XPanel");
    yPanel_ = hidden("YPanel");
    chartPanel_ = bind("ChartPanel");
    trianglePanel_ = dynamic_cast<BitPanel*>(hidden("TrianglePanel"));
    xLabel_ = dynamic_cast<Label*>(hidden("XLabel"));
    yLabel_ = dynamic_cast<Label*>(hidden("YLabel"));
    emptyLabel_ = dynamic_cast<Label*>(hidden("EmptyLabel"));
    numLabel_ = dynamic_cast<Label*>(hidden("NumLabel"));
    dateLabel_ = dynamic_cast<Label*>(hidden("DateLabel"));
    markLabel_ = dynamic_cast<Label*>(hidden("MarkLabel"));
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "DateButton%d", i);
        dateButtons_[i] = dynamic_cast<Button*>(bind(name));
        if (dateButtons_[i])
            dateButtons_[i]->handlers.onClick = ControlHandlers::Bind(this, &AnalyseLegalUI::OnDateButtonClick);
    }
    bigBasePanel_ = bind("BigBasePanel");
    bigPanel_ = bind("BigPanel");
    descHTML_ = dynamic_cast<HTMLViewer*>(bind("DescHTML"));
    largeNameLabel_ = dynamic_cast<HTMLViewer*>(hidden("LargeNameLabel"));
    detailBasePanel_ = bind("DetailBasePanel");
    detailList_ = dynamic_cast<ListBox*>(bind("DetailListBox"));

    for (Control* panel : {chartPanel_, bigPanel_}) {
        if (!panel)
            continue;
        panel->handlers.onMouseMove = ControlHandlers::Bind(this, &AnalyseLegalUI::OnChartMouseMove);
        panel->handlers.onDoubleClick = ControlHandlers::Bind(this, &AnalyseLegalUI::OnChartDoubleClick);
    }
    if (chartPanel_)
        chartPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseLegalUI::DrawPriceChart);
    if (bigPanel_)
        bigPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseLegalUI::DrawBands);
    if (detailList_) {
        ControlHandlers& h = detailList_->handlers;
        h.onMouseDown = [this](Control*, int, int x, int y) {
            GetDragScroller()->Press(static_cast<float>(x), static_cast<float>(y));
        };
        h.onMouseMove = [this](Control*, int x, int y) {
            GetDragScroller()->Drag(static_cast<float>(x), static_cast<float>(y));
        };
        h.onMouseUp = [this](Control*, int, int x, int y) {
            GetDragScroller()->Release(static_cast<float>(x), static_cast<float>(y));
        };
        h.onDrawItem = ControlHandlers::Bind(this, &AnalyseLegalUI::DrawListCell);
    }
    if (YRObject* anchor = GetProject().FindObject("BgPanel")) {
        if (context)
            context->Anchor = anchor;
        if (bgPanel_)
            SetDesignSize(bgPanel_->Width, bgPanel_->Height);
    }
    if (detailList_)
        RegisterWheelPanel(detailList_, detailList_->GetVScrollBar());
}

void AnalyseLegalUI::OnUnload()
{
    rows_.clear();
    pendingRow_ = -1;
    cursorIndex_ = -1;
    for (auto& caption : captions_)
        caption.reset();
    ScalableViewUI::OnUnload();
}

void AnalyseLegalUI::OnSize(int width, int height)
{
    ScalableViewUI::OnSize(width, height);
    if (bgPanel_ && zoomBar_) {
        const int barHeight = zoomBar_->Height;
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
        if (bigPanel_)
            bigPanel_->Height = std::max(0, top - (xPanel_ ? xPanel_->Height : 0) - bigPanel_->Top);
    }
    if (bgPanel_) {
        const int bottom = bgPanel_->Top + bgPanel_->Height;
        for (Control* c : {detailBasePanel_, static_cast<Control*>(detailList_)})
            if (c)
                c->Height = std::max(0, bottom - c->Top);
    }
    Redraw();
}

int AnalyseLegalUI::GetViewportWidth() { return chartPanel_ ? chartPanel_->Width : 0; }

// ---- showing, requests and events ----

void AnalyseLegalUI::Restart()
{
    cursorX_ = cursorY_ = -1;
    cursorMode_ = false;
    rows_.clear();
    candleCountdown_ = corporateCountdown_ = periodCountdown_ = 0;
    cursorIndex_ = -1;
    pendingRow_ = -1;
    if (emptyLabel_)
        emptyLabel_->Caption = StringPreset::GetString(GetSymbol().empty() ? 88 : 87);
    OnDateButtonClick(dateButtons_[period_]);
    if (!dateButtons_[period_])
        periodCountdown_ = kStepDelay;
    SetVisibleCount(visibleCount_, true);
}

void AnalyseLegalUI::OnVisibleChanged(bool visible)
{
    ScalableViewUI::OnVisibleChanged(visible);
    if (visible && IsLoaded())
        Restart();
}

void AnalyseLegalUI::OnDateButtonClick(Control* button)
{
    for (int i = 0; i < 3; ++i) {
        if (!dateButtons_[i])
            continue;
        dateButtons_[i]->Down = false;
        if (dateButtons_[i] == button) {
            dateButtons_[i]->Down = true;
            period_ = i;
        }
    }
    if (!button)
        return;
    SetVisibleCount(visibleCount_, true);
    periodCountdown_ = kStepDelay;
}

void AnalyseLegalUI::Update(float dt)
{
    ScalableViewUI::Update(dt);
    if (!IsLoaded())
        return;
    GameCenter* center = GameCenter::Get();
    const std::string symbol = GetSymbol();
    if (periodCountdown_ > 0) {
        periodCountdown_ -= dt;
        if (periodCountdown_ > 0)
            return;
        periodCountdown_ = 0;
        if (period_ == kDaily) {
            candleCountdown_ = kStepDelay;
            corporateCountdown_ = 0;
            return;
        }
        const int list = period_ == kWeekly ? GameCenter::kCandleWeek : GameCenter::kCandleMonth;
        if (center && !symbol.empty() && center->CandleList(list).Count() == 0) {
            if (period_ == kWeekly)
                center->RequestCandlesB(symbol, kRequestCount, true, false);
            else
                center->RequestCandlesA(symbol, kRequestCount, true, false);
        } else {
            Rebuild();
        }
        return;
    }
    if (candleCountdown_ > 0) {
        candleCountdown_ -= dt;
        if (candleCountdown_ <= 0) {
            candleCountdown_ = 0;
            if (center && !symbol.empty() && center->CandleList(GameCenter::kCandleDay).Count() <= kHeldDailyRows)
                center->RequestCandles(symbol, kRequestCount, true, false);
            else
                corporateCountdown_ = dt > 0 ? dt : kStepDelay;
        }
    }
    if (corporateCountdown_ > 0) {
        corporateCountdown_ -= dt;
        if (corporateCountdown_ <= 0) {
            corporateCountdown_ = 0;
            if (center && !symbol.empty() && center->CorporateList().Count() == 0)
                center->RequestCorporateData(symbol, kRequestCount, true);
            else
                Rebuild();
        }
    }
    if (pendingRow_ >= 0) {
        const int row = pendingRow_;
        pendingRow_ = -1;
        if (row < static_cast<int>(rows_.size()))
            ShowRowDetails(row, row > 0 && cursorIndex_ > 0 ? row - 1 : -1);
    }
}

void AnalyseLegalUI::HandleCompletion(int code)
{
    if (code == 401) {
        if (GameCenter* center = GameCenter::Get())
            center->RequestToken(true);
        return;
    }
    ShowErrorCode(code);
}

void AnalyseLegalUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsLoaded() || !IsVisible() || !handled)
        return;
    switch (event.id) {
    case kEventKeyDown:
        if (cursorMode_) {
            OnKey(event.value);
            *handled = true;
            return;
        }
        break;
    case kEventReset:
    case kEventStockSelected:
        Restart();
        break;
    case kEventQuoteRefreshed:
        MergeLiveQuote();
        RefreshDetails();
        break;
    case kMsgCandles:
        if (event.value == 0)
            corporateCountdown_ = kStepDelay;
        else
            HandleCompletion(event.value);
        *handled = true;
        return;
    case kMsgCorporate:
        if (event.value == 0)
            Rebuild();
        else
            HandleCompletion(event.value);
        *handled = true;
        return;
    case kMsgToken:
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

void AnalyseLegalUI::OnKey(int key)
{
    const int height = chartPanel_ ? chartPanel_->Height : 0;
    if (key == 38 || key == 40) {
        cursorY_ += key == 38 ? -1 : 1;
        if (height > 0 && yLabel_) {
            const float p = priceTop_ - (priceTop_ - priceBottom_) * static_cast<float>(cursorY_) / height;
            yLabel_->Caption = FormatPriceChange(p, p, false, false, false, IsPlain());
        }
        return;
    }
    if (key != 37 && key != 39)
        return;
    if (rows_.empty())
        return;
    cursorIndex_ += key == 37 ? -1 : 1;
    cursorIndex_ = std::max(0, std::min(cursorIndex_, static_cast<int>(rows_.size()) - 1));
    SetCursorIndex();
}

// ---- rows ----

void AnalyseLegalUI::Rebuild()
{
    if (detailList_)
        detailList_->SetItems({});
    if (period_ == kWeekly)
        BuildWeeklyRows();
    else if (period_ == kMonthly)
        BuildMonthlyRows();
    else
        BuildDailyRows();
    if (detailList_) {
        std::vector<std::string> items;
        items.reserve(rows_.size() * kColumns);
        for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
            if (!it->fromServer)
                continue;
            const int64_t sum = static_cast<int64_t>(it->group[0]) + it->group[1] + it->group[2];
            items.push_back(it->shortDate);
            for (int g = 0; g < 3; ++g)
                items.push_back(StringPreset::GetString(10, it->group[g]));
            items.push_back(StringPreset::GetString(10, ClampToInt(static_cast<double>(sum))));
        }
        detailList_->SetItems(std::move(items));
        GetDragScroller()->Attach(detailList_->GetVScrollBar(), false, true);
    }
    // A shorter rebuild must not leave the cursor past the rows.
    cursorIndex_ = FlowCursor::Clamp(cursorIndex_, static_cast<int>(rows_.size()));
    if (cursorIndex_ < 0)
        cursorMode_ = false;
    pendingRow_ = -1;
    SetVisibleCount(visibleCount_, false);
    RefreshDetails();
    Redraw();
}

void AnalyseLegalUI::BuildDailyRows() { BuildRows(kFromDaily); }
void AnalyseLegalUI::BuildWeeklyRows() { BuildRows(kFromWeekly); }
void AnalyseLegalUI::BuildMonthlyRows() { BuildRows(kFromMonthly); }

void AnalyseLegalUI::BuildRows(int source)
{
    rows_.clear();
    pendingRow_ = -1;
    GameCenter* center = GameCenter::Get();
    if (center) {
        const int list = source == kFromWeekly    ? GameCenter::kCandleWeek
                         : source == kFromMonthly ? GameCenter::kCandleMonth
                                                  : GameCenter::kCandleDay;
        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(list);
        const int count = candles.Count();
        rows_.reserve(static_cast<size_t>(std::max(0, count)) + 1);
        FlowDateKey previous;
        for (int i = 0; i < count; ++i) {
            RefPtr<GameCenter::CandleChartData> item = candles.Get(static_cast<uint32_t>(i));
            FlowDateKey key;
            if (!item || !key.Split(item->key))
                continue;
            FlowRow row;
            row.axisText = key.AxisText(previous, source == kFromMonthly);
            previous = key;
            row.shortDate = FormatDate(106, key.Month(), key.Day());
            row.fullDate = StringPreset::GetString(107, key.Year(), key.Month(), key.Day());
            row.open = item->open;
            row.high = item->high;
            row.low = item->low;
            row.close = item->close;
            if (source == kFromDaily) {
                row.average[0] = item->value1;
                row.average[1] = item->value2;
                row.average[2] = item->value3;
                if (RefPtr<GameCenter::CorporateData> flow = center->CorporateList().FindByKey(item->key)) {
                    row.group[0] = flow->value5;
                    row.group[1] = flow->value12;
                    row.group[2] = flow->value19;
                }
            } else {
                row.group[0] = item->count2;
                row.group[1] = item->count3;
                row.group[2] = item->count4;
            }
            row.fromServer = true;
            rows_.push_back(row);
            if (source != kFromDaily) {
                const int last = static_cast<int>(rows_.size()) - 1;
                for (int k = 0; k < 3; ++k)
                    rows_.back().average[k] = AverageClose(last, kAverageSpans[k]);
            }
        }
    }
    MergeLiveQuote();
}

float AnalyseLegalUI::AverageClose(int last, int n) const
{
    if (rows_.empty() || n <= 0 || last < 0 || last >= static_cast<int>(rows_.size()) || last + 1 < n)
        return 0;
    double sum = 0;
    for (int i = last - n + 1; i <= last; ++i)
        sum += rows_[static_cast<size_t>(i)].close;
    return static_cast<float>(sum / n);
}

void AnalyseLegalUI::MergeLiveQuote()
{
    FlowLiveTrade trade;
    if (rows_.empty() || !trade.Read(host_))
        return;
    const int year = trade.year, month = trade.month, day = trade.day;
    const double price = trade.price, open = trade.open, high = trade.high, low = trade.low;
    const std::string today = StringPreset::GetString(107, year, month, day);
    FlowRow& newest = rows_.back();
    int ny = 0, nm = 0, nd = 0;
    const bool dated = std::sscanf(newest.fullDate.c_str(), "%04d/%02d/%02d", &ny, &nm, &nd) == 3;
    bool same = false;
    if (period_ == kDaily) {
        same = newest.fullDate == today;
    } else if (period_ == kWeekly) {
        // Week numbers restart each year: the two dates must also lie within
        // one week of each other.
        if (dated) {
            tm a{}, b{};
            a.tm_year = ny - 1900, a.tm_mon = nm - 1, a.tm_mday = nd;
            b.tm_year = year - 1900, b.tm_mon = month - 1, b.tm_mday = day;
            const double apart = std::fabs(TimeUtil::DiffSeconds(b, a));
            same = TimeUtil::WeekOfYear(ny, nm, nd) == TimeUtil::WeekOfYear(year, month, day) &&
                   apart < 7.0 * 86400.0;
        }
    } else {
        same = dated && ny == year && nm == month;
    }
    const float p = static_cast<float>(price);
    if (same) {
        if (period_ == kDaily) {
            newest.high = static_cast<float>(high);
            newest.low = static_cast<float>(low);
        } else {
            newest.shortDate = FormatDate(106, month, day);
            newest.fullDate = today;
            newest.high = std::max(newest.high, static_cast<float>(high));
            newest.low = std::min(newest.low, static_cast<float>(low));
        }
        newest.close = p;
    } else {
        FlowRow row;
        row.shortDate = FormatDate(106, month, day);
        row.fullDate = today;
        row.open = static_cast<float>(open);
        row.close = p;
        row.high = static_cast<float>(high);
        row.low = static_cast<float>(low);
        row.fromServer = false;
        rows_.push_back(row);
    }
    const int last = static_cast<int>(rows_.size()) - 1;
    for (int k = 0; k < 3; ++k)
        rows_.back().average[k] = AverageClose(last, kAverageSpans[k]);
}

// ---- cursor and details ----

void AnalyseLegalUI::OnChartMouseMove(Control*, int x, int y)
{
    if (!cursorMode_)
        return;
    mouseX_ = x;
    mouseY_ = y;
    HitTestCursor();
}

void AnalyseLegalUI::OnChartDoubleClick(Control*, int, int x, int y)
{
    if (cursorMode_) {
        cursorMode_ = false;
        RefreshDetails();
        return;
    }
    mouseX_ = x;
    mouseY_ = y;
    HitTestCursor();
}

void AnalyseLegalUI::HitTestCursor()
{
    const int hit = FlowCursor::HitTest(static_cast<float>(mouseX_), static_cast<int>(rows_.size()), itemWidth_,
                                        scrollOffset_, static_cast<float>(GetViewportWidth()), kVisibleSlack);
    if (hit < 0)
        return;
    cursorIndex_ = hit;
    SetCursorIndex();
    cursorMode_ = true;
}

void AnalyseLegalUI::SetCursorIndex()
{
    cursorIndex_ = FlowCursor::Clamp(cursorIndex_, static_cast<int>(rows_.size()));
    if (cursorIndex_ < 0) {
        cursorMode_ = false;
        return;
    }
    const FlowRow& row = rows_[static_cast<size_t>(cursorIndex_)];
    pendingRow_ = cursorIndex_;
    cursorX_ = ClampToInt(static_cast<double>(RowCentre(cursorIndex_)));
    cursorY_ = ClampToInt(static_cast<double>(PriceY(row.close, chartPanel_ ? chartPanel_->Height : 0)));
    if (xLabel_)
        xLabel_->Caption = row.shortDate;
    if (yLabel_)
        yLabel_->Caption = FormatPriceChange(row.close, row.close, false, false, false, IsPlain());
}

void AnalyseLegalUI::RefreshDetails()
{
    if (cursorMode_) {
        SetCursorIndex();
        return;
    }
    if (!rows_.empty()) {
        const int last = static_cast<int>(rows_.size()) - 1;
        ShowRowDetails(last, last - 1);
        return;
    }
    if (descHTML_) {
        descHTML_->Document.Clear();
        descHTML_->LoadDocument(false, 0);
    }
}

void AnalyseLegalUI::ShowRowDetails(int index, int previous)
{
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        return;
    const FlowRow& row = rows_[static_cast<size_t>(index)];
    const bool hasPrevious = previous >= 0 && previous < static_cast<int>(rows_.size());
    const float ref = hasPrevious ? rows_[static_cast<size_t>(previous)].close : row.close;
    const bool plain = IsPlain();
    if (descHTML_) {
        descHTML_->Document.Clear();
        descHTML_->Document.Add(StringPreset::GetString(
            121, "<font color=#ffff12>" + row.shortDate + "</font>", FormatPriceChange(ref, row.open, false, true, true, plain),
            FormatPriceChange(ref, row.high, false, true, true, plain),
            FormatPriceChange(ref, row.low, false, true, true, plain),
            FormatPriceChange(ref, row.close, false, true, true, plain)));
        descHTML_->Document.Add("<br>");
        const int ids[3] = {7101, 7103, 7104};
        for (int k = 0; k < 3; ++k)
            descHTML_->Document.Add(StringPreset::GetString(ids[k], GetPaletteColorText(kPalette[k]),
                                                            static_cast<double>(row.average[k])));
        descHTML_->LoadDocument(false, 0);
    }
    for (int g = 0; g < 3; ++g) {
        std::string caption = StringPreset::GetString(192 + g);
        if (row.fromServer) {
            const int v = row.group[g];
            if (v > 0)
                caption += StringPreset::GetString(52) + "<font color=\"" + kRiseColorText + "\">";
            else if (v < 0)
                caption += StringPreset::GetString(53) + "<font color=\"" + kFallColorText + "\">";
            else
                caption += "<font color=\"#ffffff\">";
            const int magnitude = v == INT32_MIN ? INT32_MAX : std::abs(v);
            caption += StringPreset::GetString(16, magnitude) + "</font>" + StringPreset::GetString(50);
        }
        FlowCaption::Load(largeNameLabel_, captions_[g].get(), {"<b>", caption, "</b>"});
    }
}

// ---- drawing ----

float AnalyseLegalUI::RowCentre(int i) const { return (static_cast<float>(i) + 0.5f) * itemWidth_ + scrollOffset_; }

bool AnalyseLegalUI::IsRowVisible(int i) const
{
    return FlowCursor::IsVisible(i, itemWidth_, scrollOffset_, static_cast<float>(chartPanel_ ? chartPanel_->Width : 0),
                                 kVisibleSlack);
}

float AnalyseLegalUI::PriceY(float v, float height) const
{
    const float range = priceTop_ - priceBottom_;
    if (!(range > 0) || !std::isfinite(range))
        return height / 2;
    return (priceTop_ - v) * height / range;
}

void AnalyseLegalUI::Redraw()
{
    if (rows_.empty() || !chartPanel_)
        return;
    SetVisibleCount(visibleCount_, false);
    float highest = 0, lowest = 999999, pmax = 0, pmin = 999999;
    int gmin[3] = {99999999, 99999999, 99999999};
    int gmax[3] = {-99999999, -99999999, -99999999};
    highestIndex_ = lowestIndex_ = -1;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (!IsRowVisible(i))
            continue;
        const FlowRow& r = rows_[static_cast<size_t>(i)];
        if (r.high > highest || highestIndex_ < 0) {
            if (r.high > highest)
                highest = r.high, highestIndex_ = i;
        }
        if (r.low < lowest)
            lowest = r.low, lowestIndex_ = i;
        pmax = std::max(pmax, r.high);
        pmin = std::min(pmin, r.low);
        for (int k = 0; k < 3; ++k) {
            pmax = std::max(pmax, r.average[k]);
            if (r.average[k] > 0)
                pmin = std::min(pmin, r.average[k]);
            gmin[k] = std::min(gmin[k], r.group[k]);
            gmax[k] = std::max(gmax[k], r.group[k]);
        }
    }
    const float mid = (pmin + pmax) / 2;
    const float half = NiceAxisMax(pmax - pmin) / 2;
    priceTop_ = mid + half;
    priceBottom_ = mid - half;
    std::string format;
    ChooseAxisFormat(priceTop_, format);
    axisLabels_.clear();
    const float range = priceTop_ - priceBottom_;
    const float step = range * 0.25f;
    for (int k = 0; k < 5; ++k) {
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), static_cast<double>(priceTop_ - static_cast<float>(k) * step));
        const double y = range > 0 ? static_cast<double>(chartPanel_->Height) * k * step / range : 0.0;
        axisLabels_.push_back({text, ClampToInt(y)});
    }
    for (int k = 0; k < 3; ++k) {
        if (gmax[k] < gmin[k]) {
            bandBound_[k] = 0;
            continue;
        }
        const int64_t a = std::llabs(static_cast<int64_t>(gmax[k]));
        const int64_t b = std::llabs(static_cast<int64_t>(gmin[k]));
        bandBound_[k] = static_cast<int>(std::min<int64_t>(std::max(a, b), INT32_MAX));
    }
}

void AnalyseLegalUI::DrawPeriodTexts(Control* panel, int left, int top)
{
    if (!dateLabel_ || !panel)
        return;
    float sum = static_cast<float>(dateLabel_->Width);
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (!IsRowVisible(i))
            continue;
        sum += itemWidth_;
        const FlowRow& r = rows_[static_cast<size_t>(i)];
        if (r.axisText.empty() || sum < dateLabel_->Width)
            continue;
        dateLabel_->Caption = r.axisText;
        const int oldLeft = dateLabel_->Left, oldTop = dateLabel_->Top;
        dateLabel_->Left = left + ClampToInt(static_cast<double>(RowCentre(i))) - dateLabel_->Width / 2;
        dateLabel_->Top = top;
        dateLabel_->Paint();
        dateLabel_->Left = oldLeft;
        dateLabel_->Top = oldTop;
        sum = 0;
    }
}

void AnalyseLegalUI::DrawPriceChart(Control* panel)
{
    if (!panel)
        return;
    if (rows_.empty()) {
        PaintControlMoved(emptyLabel_, 0, 0);
        return;
    }
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    const int px = panel->Left, py = panel->Top, pw = panel->Width;
    const float h = static_cast<float>(panel->Height);
    if (numLabel_) {
        const int oldTop = numLabel_->Top;
        numLabel_->Top = py - numLabel_->Height / 2;
        numLabel_->Font.textColor = kWhite;
        for (const AxisLabel& label : axisLabels_) {
            numLabel_->Caption = label.text;
            SetDrawColor(&kAxisGrey);
            DrawLine(static_cast<float>(px), static_cast<float>(py + label.y), static_cast<float>(px + pw),
                     static_cast<float>(py + label.y), 1);
            PaintControlMoved(numLabel_, 0, label.y);
        }
        numLabel_->Top = oldTop;
    }
    std::vector<ColoredVertex> triangles;
    std::vector<float> lines[3];
    const int count = static_cast<int>(rows_.size());
    const float w = itemWidth_;
    for (int i = 0; i < count; ++i) {
        if (!IsRowVisible(i))
            continue;
        const FlowRow& r = rows_[static_cast<size_t>(i)];
        const float c = RowCentre(i);
        const Color color = RowColor(r.open, r.close);
        const float yOpen = PriceY(r.open, h), yClose = PriceY(r.close, h);
        const float top = r.close > r.open ? yClose : yOpen;
        const float bodyHeight = std::max(1.0f, std::fabs(yOpen - yClose));
        AddRect(triangles, px + c - 0.375f * w, py + top, 0.75f * w, bodyHeight, color);
        const float yHigh = PriceY(r.high, h);
        AddRect(triangles, px + c - 0.5f, py + yHigh, 1.0f, PriceY(r.low, h) - yHigh, color);
        const int markAt[3] = {count - 5, count - 20, count - 60};
        for (int k = 0; k < 3; ++k) {
            if (!(r.average[k] > 0))
                continue;
            lines[k].push_back(px + c);
            lines[k].push_back(py + PriceY(r.average[k], h));
            if (i == markAt[k] && trianglePanel_) {
                canvas.SetPenColor(GetPaletteColor(kPalette[k]));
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
            const FlowRow& r = rows_[static_cast<size_t>(i)];
            const int x = std::max(t, std::min(pw - t, ClampToInt(static_cast<double>(RowCentre(i)))));
            const float v = high ? r.high : r.low;
            const int y = ClampToInt(static_cast<double>(PriceY(v, h))) - (high ? markLabel_->Height : 0);
            markLabel_->Caption = FormatPriceChange(v, v, false, false, false, IsPlain());
            const int oldLeft = markLabel_->Left, oldTop = markLabel_->Top;
            markLabel_->Left = px + x - t;
            markLabel_->Top = py + y;
            markLabel_->Paint();
            markLabel_->Left = oldLeft;
            markLabel_->Top = oldTop;
            canvas.SetPenColor(high ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1});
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

void AnalyseLegalUI::PlaceCursorDate(Control* panel, int x)
{
    if (!xPanel_ || !xLabel_ || !panel)
        return;
    const int oldPL = xPanel_->Left, oldPT = xPanel_->Top, oldLL = xLabel_->Left, oldLT = xLabel_->Top;
    int left = x - xPanel_->Width / 2;
    left = std::max(panel->Left, std::min(panel->Left + panel->Width - xPanel_->Width, left));
    xPanel_->Left = xLabel_->Left = left;
    xPanel_->Top = panel->Top + panel->Height;
    xLabel_->Top = xPanel_->Top + xPanel_->Height - xLabel_->Height;
    xPanel_->Paint();
    xLabel_->Paint();
    xPanel_->Left = oldPL;
    xPanel_->Top = oldPT;
    xLabel_->Left = oldLL;
    xLabel_->Top = oldLT;
}

void AnalyseLegalUI::DrawBands(Control* panel)
{
    if (!panel)
        return;
    const int hc = largeNameLabel_ ? largeNameLabel_->Height : 0;
    const int d = (panel->Height - hc) / 3;
    for (int k = 0; k < 3; ++k)
        DrawGroupBand(panel, k, 0, hc + k * d, panel->Width, d - hc);
    for (int k = 0; k < 3; ++k)
        FlowCaption::Paint(largeNameLabel_, captions_[k].get(), panel->Top + hc + k * d - hc);
    if (cursorMode_ && cursorX_ >= 0 && cursorY_ >= 0) {
        SetDrawColor(&kWhite);
        const float x = static_cast<float>(panel->Left + cursorX_);
        DrawLine(x, static_cast<float>(panel->Top), x, static_cast<float>(panel->Top + panel->Height), 1);
    }
}

void AnalyseLegalUI::DrawGroupBand(Control* panel, int group, int x0, int a, int b, int c)
{
    if (rows_.empty() || !panel || group < 0 || group > 2)
        return;
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    const int m = bandBound_[group];
    canvas.SetPenColor(kGridGrey);
    const int64_t values[3] = {m, -static_cast<int64_t>(m) + (static_cast<int64_t>(m) * 2) / 2, -static_cast<int64_t>(m)};
    for (int k = 0; k < 3; ++k) {
        const int y = a + k * c / 2;
        canvas.MoveTo(x0, y);
        canvas.LineTo(x0 + b, y);
        if (!numLabel_)
            continue;
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(values[k]));
        numLabel_->Caption = text;
        const int oldTop = numLabel_->Top;
        numLabel_->Top = panel->Top + y - numLabel_->Height / 2;
        numLabel_->Paint();
        numLabel_->Top = oldTop;
    }
    if (m == 0)
        return;
    const ShapeRect clip{x0, a, x0 + b, a + c};
    canvas.SetClipRect(&clip);
    const int half = c / 2;
    std::vector<ColoredVertex> triangles;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (!IsRowVisible(i))
            continue;
        const int v = rows_[static_cast<size_t>(i)].group[group];
        if (v == 0)
            continue;
        // 64 bits: a value near the int limit times the half height.
        const int64_t bar = static_cast<int64_t>(v) * half / m;
        const int hgt = static_cast<int>(v > 0 ? bar : -bar);
        if (hgt <= 0)
            continue;
        const float cx = RowCentre(i);
        const int top = v > 0 ? a + half - hgt : a + half;
        AddRect(triangles, panel->Left + x0 + cx - 0.375f * itemWidth_, static_cast<float>(panel->Top + top),
                0.75f * itemWidth_, static_cast<float>(hgt), v > 0 ? kRise : kFall);
    }
    DrawColoredTriangles(triangles);
    canvas.SetClipRect(nullptr);
    if (group == 2)
        DrawPeriodTexts(panel, panel->Left + x0, panel->Top + a + c);
    if (cursorMode_ && cursorX_ >= 0 && cursorY_ >= 0 && chartPanel_)
        PlaceCursorDate(panel, chartPanel_->Left + cursorX_);
}

bool AnalyseLegalUI::DrawListCell(Control*, int index, const ShapeRect& rect)
{
    if (!detailList_ || index < 0 || static_cast<size_t>(index) >= detailList_->Items.size())
        return true;
    const std::string& text = detailList_->Items[static_cast<size_t>(index)];
    Canvas& canvas = detailList_->GetCanvas();
    if (index % kColumns > 0) {
        int v = 0;
        ParseValue<int>(text, &v);
        TextStyle style = detailList_->Font;
        style.textColor = v > 0 ? kRise : v < 0 ? kFall : kWhite;
        canvas.SetTextStyle(style);
    }
    canvas.TextOut(text);
    canvas.SetPenColor(kGridGrey);
    canvas.MoveTo(rect.left, rect.top);
    canvas.LineTo(rect.right, rect.top);
    return true;
}
