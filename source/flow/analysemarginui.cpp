#include "source/flow/analysemarginui.h"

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
#include "source/shell/mainframeui.h"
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
// Half a pixel of slack on the right: a row whose edge touches the panel's
// last column still counts as shown.
// The band bars keep it; the candles and the cursor do not.
constexpr float kVisibleSlack = 0.5f;
const int kAverageSpans[3] = {5, 20, 60};
const Color kLine{17.0f / 255.0f, 169.0f / 255.0f, 209.0f / 255.0f, 1.0f};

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

AnalyseMarginUI::AnalyseMarginUI(ViewPageframeUI* host) : ScalableViewUI("AnalyseMarginUI"), host_(host)
{
    for (auto& caption : captions_)
        caption = std::make_unique<HTMLDocument>();
}

AnalyseMarginUI::~AnalyseMarginUI() = default;

std::unique_ptr<UI> AnalyseMarginUI::CreateInstance() const { return std::make_unique<AnalyseMarginUI>(host_); }

const std::vector<std::string>& AnalyseMarginUI::BoundNames()
{
    static const std::vector<std::string> names = {
        "BgPanel",      "XPanel",   "YPanel",     "ChartPanel",     "TrianglePanel",   "XLabel",
        "YLabel",       "EmptyLabel", "NumLabel", "DateLabel",      "MarkLabel",       "BigBasePanel",
        "BigPanel",     "DescHTML", "LargeNameLabel", "DetailBasePanel", "DetailListBox"};
    return names;
}

Control* AnalyseMarginUI::GetWidget(const char* name) const
{
    const YRObject* object = GetProject().FindObject(name);
    return object ? object->GetControl() : nullptr;
}

std::string AnalyseMarginUI::GetSymbol() const { return host_ ? host_->GetSelectedCode() : std::string(); }

bool AnalyseMarginUI::IsPlain() const { return host_ && host_->IsSelectedPlainStock(); }

void AnalyseMarginUI::OnCreate(CreateContext* context)
{
    ScalableViewUI::OnCreate(context);
    auto bind = [this](const char* name) {
        Control* control = GetWidget(name);
        if (!control) {
            std::fprintf(stderr, "analysemarginui.xml: no widget %s\n", name);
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
    bigBasePanel_ = bind("BigBasePanel");
    bigPanel_ = bind("BigPanel");
    descHTML_ = dynamic_cast<HTMLViewer*>(bind("DescHTML"));
    largeNameLabel_ = dynamic_cast<HTMLViewer*>(hidden("LargeNameLabel"));
    detailBasePanel_ = bind("DetailBasePanel");
    detailList_ = dynamic_cast<ListBox*>(bind("DetailListBox"));

    for (Control* panel : {chartPanel_, bigPanel_}) {
        if (!panel)
            continue;
        panel->handlers.onMouseMove = ControlHandlers::Bind(this, &AnalyseMarginUI::OnChartMouseMove);
        panel->handlers.onDoubleClick = ControlHandlers::Bind(this, &AnalyseMarginUI::OnChartDoubleClick);
    }
    if (chartPanel_)
        chartPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseMarginUI::DrawPriceChart);
    if (bigPanel_)
        bigPanel_->handlers.onPaint = ControlHandlers::Bind(this, &AnalyseMarginUI::DrawBands);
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
        h.onDrawItem = ControlHandlers::Bind(this, &AnalyseMarginUI::DrawListCell);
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

void AnalyseMarginUI::OnUnload()
{
    rows_.clear();
    pendingRow_ = -1;
    cursorIndex_ = -1;
    for (auto& caption : captions_)
        caption.reset();
    ScalableViewUI::OnUnload();
}

void AnalyseMarginUI::OnSize(int width, int height)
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

int AnalyseMarginUI::GetViewportWidth() { return chartPanel_ ? chartPanel_->Width : 0; }

// ---- showing, requests and events ----

void AnalyseMarginUI::Restart()
{
    cursorX_ = cursorY_ = -1;
    cursorMode_ = false;
    rows_.clear();
    candleCountdown_ = kStepDelay;
    corporateCountdown_ = 0;
    cursorIndex_ = -1;
    pendingRow_ = -1;
    if (emptyLabel_)
        emptyLabel_->Caption = StringPreset::GetString(GetSymbol().empty() ? 88 : 87);
    SetVisibleCount(visibleCount_, true);
}

void AnalyseMarginUI::OnVisibleChanged(bool visible)
{
    ScalableViewUI::OnVisibleChanged(visible);
    if (visible && IsLoaded())
        Restart();
}

void AnalyseMarginUI::Update(float dt)
{
    ScalableViewUI::Update(dt);
    if (!IsLoaded())
        return;
    GameCenter* center = GameCenter::Get();
    const std::string symbol = GetSymbol();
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

void AnalyseMarginUI::HandleCompletion(int code)
{
    if (code == 401) {
        if (GameCenter* center = GameCenter::Get())
            center->RequestToken(true);
        return;
    }
    ShowErrorCode(code);
}

void AnalyseMarginUI::OnEvent(const UIEvent& event, bool* handled)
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

void AnalyseMarginUI::OnKey(int key)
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

void AnalyseMarginUI::Rebuild()
{
    if (detailList_)
        detailList_->SetItems({});
    BuildDailyRows();
    if (detailList_) {
        std::vector<std::string> items;
        items.reserve(rows_.size() * kColumns);
        // Every row, the live one included, with its margin figures.
        for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
            items.push_back(it->shortDate);
            for (int v : {it->a, it->x, it->b, it->h})
                items.push_back(StringPreset::GetString(16, v));
        }
        detailList_->SetItems(std::move(items));
        GetDragScroller()->Attach(detailList_->GetVScrollBar(), false, true);
    }
    MergeLiveQuote();
    // A shorter rebuild must not leave the cursor past the rows.
    cursorIndex_ = FlowCursor::Clamp(cursorIndex_, static_cast<int>(rows_.size()));
    if (cursorIndex_ < 0)
        cursorMode_ = false;
    pendingRow_ = -1;
    SetVisibleCount(visibleCount_, false);
    RefreshDetails();
    Redraw();
}

void AnalyseMarginUI::BuildDailyRows()
{
    rows_.clear();
    pendingRow_ = -1;
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
    const int count = candles.Count();
    rows_.reserve(static_cast<size_t>(std::max(0, count)) + 1);
    FlowDateKey previous;
    for (int i = 0; i < count; ++i) {
        RefPtr<GameCenter::CandleChartData> item = candles.Get(static_cast<uint32_t>(i));
        FlowDateKey key;
        if (!item || !key.Split(item->key))
            continue;
        FlowRow row;
        row.axisText = key.AxisText(previous, false);
        previous = key;
        row.shortDate = FormatDate(106, key.Month(), key.Day());
        row.fullDate = StringPreset::GetString(107, key.Year(), key.Month(), key.Day());
        row.open = item->open;
        row.high = item->high;
        row.low = item->low;
        row.close = item->close;
        row.average[0] = item->value1;
        row.average[1] = item->value2;
        row.average[2] = item->value3;
        row.x = item->count6;
        if (RefPtr<GameCenter::CorporateData> flow = center->CorporateList().FindByKey(item->key)) {
            row.a = flow->value27;
            row.b = flow->value29;
            row.h = flow->value30;
            row.e = flow->value37;
            row.f = flow->value32;
            row.g = flow->value39;
        }
        row.fromServer = true;
        rows_.push_back(row);
    }
}

float AnalyseMarginUI::AverageClose(int last, int n) const
{
    if (rows_.empty() || n <= 0 || last < 0 || last >= static_cast<int>(rows_.size()) || last + 1 < n)
        return 0;
    double sum = 0;
    for (int i = last - n + 1; i <= last; ++i)
        sum += rows_[static_cast<size_t>(i)].close;
    return static_cast<float>(sum / n);
}

void AnalyseMarginUI::MergeLiveQuote()
{
    FlowLiveTrade trade;
    if (rows_.empty() || !trade.Read(host_))
        return;
    const int year = trade.year, month = trade.month, day = trade.day;
    const double price = trade.price, open = trade.open, high = trade.high, low = trade.low;
    const std::string today = StringPreset::GetString(107, year, month, day);
    FlowRow& newest = rows_.back();
    const bool same = newest.fullDate == today;
    const float p = static_cast<float>(price);
    if (same) {
        newest.high = static_cast<float>(high);
        newest.low = static_cast<float>(low);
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

void AnalyseMarginUI::OnChartMouseMove(Control*, int x, int y)
{
    if (!cursorMode_)
        return;
    mouseX_ = x;
    mouseY_ = y;
    HitTestCursor();
}

void AnalyseMarginUI::OnChartDoubleClick(Control*, int, int x, int y)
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

void AnalyseMarginUI::HitTestCursor()
{
    const int hit = FlowCursor::HitTest(static_cast<float>(mouseX_), static_cast<int>(rows_.size()), itemWidth_,
                                        scrollOffset_, static_cast<float>(GetViewportWidth()), 0);
    if (hit < 0)
        return;
    cursorIndex_ = hit;
    SetCursorIndex();
    cursorMode_ = true;
}

void AnalyseMarginUI::SetCursorIndex()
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

void AnalyseMarginUI::RefreshDetails()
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

void AnalyseMarginUI::ShowRowDetails(int index, int previous)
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
    const int balances[3] = {row.e, row.f, row.g};
    const int changes[3] = {row.a, row.b, row.h};
    for (int k = 0; k < 3; ++k) {
        std::string caption = StringPreset::GetString(601 + k);
        if (row.fromServer) {
            caption += StringPreset::GetString(16, balances[k]) + StringPreset::GetString(50) + " ";
            const int v = changes[k];
            if (k == 2)
                caption += StringPreset::GetString(652) + "<font color=\"#ffffff\">";
            else if (v > 0)
                caption += StringPreset::GetString(52) + "<font color=\"" + kRiseColorText + "\">";
            else if (v < 0)
                caption += StringPreset::GetString(53) + "<font color=\"" + kFallColorText + "\">";
            else
                caption += "<font color=\"#ffffff\">";
            const int magnitude = v == INT32_MIN ? INT32_MAX : std::abs(v);
            caption += StringPreset::GetString(16, magnitude) + "</font>" + StringPreset::GetString(50);
        }
        captionTexts_[k] = caption;
        FlowCaption::Load(largeNameLabel_, captions_[k].get(), {"<b>", caption, "</b>"});
    }
}

// ---- drawing ----

float AnalyseMarginUI::RowCentre(int i) const { return (static_cast<float>(i) + 0.5f) * itemWidth_ + scrollOffset_; }

bool AnalyseMarginUI::IsRowVisible(int i, float slack) const
{
    return FlowCursor::IsVisible(i, itemWidth_, scrollOffset_, static_cast<float>(chartPanel_ ? chartPanel_->Width : 0),
                                 slack);
}

float AnalyseMarginUI::PriceY(float v, float height) const
{
    const float range = priceTop_ - priceBottom_;
    if (!(range > 0) || !std::isfinite(range))
        return height / 2;
    return (priceTop_ - v) * height / range;
}

void AnalyseMarginUI::Redraw()
{
    if (rows_.empty() || !chartPanel_)
        return;
    SetVisibleCount(visibleCount_, false);
    float highest = 0, lowest = 999999, pmax = 0, pmin = 999999;
    int64_t smin[2] = {INT32_MAX, INT32_MAX};
    int64_t smax[2] = {-INT32_MAX, -INT32_MAX};
    highestH_ = 0;
    for (int& bound : lineBound_)
        bound = 0;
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
        }
        const int signedValues[2] = {r.a, r.b};
        for (int k = 0; k < 2; ++k) {
            smin[k] = std::min<int64_t>(smin[k], signedValues[k]);
            smax[k] = std::max<int64_t>(smax[k], signedValues[k]);
        }
        highestH_ = std::max(highestH_, r.h);
        const int lineValues[3] = {r.e, r.f, r.g};
        for (int k = 0; k < 3; ++k)
            lineBound_[k] = std::max(lineBound_[k], lineValues[k]);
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
    for (int k = 0; k < 2; ++k) {
        if (smax[k] < smin[k]) {
            signedBound_[k] = 0;
            continue;
        }
        // |INT32_MIN| does not fit an int: the bound stops at INT32_MAX.
        signedBound_[k] = static_cast<int>(std::min<int64_t>(std::max(std::llabs(smax[k]), std::llabs(smin[k])), INT32_MAX));
    }
}

void AnalyseMarginUI::DrawPeriodTexts(Control* panel, int left, int top)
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

void AnalyseMarginUI::DrawPriceChart(Control* panel)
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
    if (MainFrameUI* main = MainFrameUI::Current()) {
        // Scrolled out of the frame's content: only the cursor line, which
        // runs on through the bands to the bottom of the page.
        const ShapeRect content = main->GetContentRect();
        if (py > content.bottom || py + panel->Height < content.top) {
            if (cursorMode_ && cursorX_ >= 0 && cursorY_ >= 0) {
                const int bottom = bgPanel_ ? bgPanel_->Top + bgPanel_->Height : py + panel->Height;
                SetDrawColor(&kWhite);
                const float x = static_cast<float>(px + cursorX_);
                DrawLine(x, static_cast<float>(py), x, static_cast<float>(bottom), 1);
            }
            return;
        }
    }
    if (numLabel_) {
        const int oldTop = numLabel_->Top, oldLeft = numLabel_->Left;
        numLabel_->Left = px - numLabel_->Width;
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
        numLabel_->Left = oldLeft;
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

void AnalyseMarginUI::PlaceCursorDate(Control* panel, int x)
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

void AnalyseMarginUI::DrawBands(Control* panel)
{
    if (!panel)
        return;
    const int hc = largeNameLabel_ ? largeNameLabel_->Height : 0;
    const int d = (panel->Height - (dateLabel_ ? dateLabel_->Height : 0)) / 3;
    DrawSignedBand(panel, 0, 0, hc, panel->Width, d - hc);
    DrawSignedBand(panel, 1, 0, hc + d, panel->Width, d - hc);
    DrawPlainBand(panel, 0, hc + 2 * d, panel->Width, d - hc);
    for (int k = 0; k < 3; ++k)
        FlowCaption::Paint(largeNameLabel_, captions_[k].get(), panel->Top + hc + k * d - hc);
    if (cursorMode_ && cursorX_ >= 0 && cursorY_ >= 0) {
        SetDrawColor(&kWhite);
        const float x = static_cast<float>(panel->Left + cursorX_);
        DrawLine(x, static_cast<float>(panel->Top), x, static_cast<float>(panel->Top + panel->Height), 1);
    }
}

void AnalyseMarginUI::DrawBandFrame(Control* panel, int x0, int a, int b, int c, int lineBound, int64_t right0,
                                    int64_t right1, int64_t right2)
{
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    canvas.SetPenColor(kGridGrey);
    const int64_t left[3] = {lineBound, lineBound / 2, 0};
    const int64_t right[3] = {right0, right1, right2};
    for (int k = 0; k < 3; ++k) {
        const int y = a + k * c / 2;
        canvas.MoveTo(x0, y);
        canvas.LineTo(x0 + b, y);
        if (!numLabel_)
            continue;
        const int oldTop = numLabel_->Top, oldLeft = numLabel_->Left;
        numLabel_->Top = panel->Top + y - numLabel_->Height / 2;
        for (int side = 0; side < 2; ++side) {
            char text[32];
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(side == 0 ? left[k] : right[k]));
            numLabel_->Caption = text;
            numLabel_->Left = side == 0 ? panel->Left - numLabel_->Width : panel->Left + panel->Width;
            numLabel_->Paint();
        }
        numLabel_->Top = oldTop;
        numLabel_->Left = oldLeft;
    }
}

void AnalyseMarginUI::DrawBalanceLine(Control* panel, int band, int x0, int a, int c)
{
    const int bound = lineBound_[band];
    if (bound <= 0 || rows_.size() < 2)
        return;
    const float width = static_cast<float>(chartPanel_ ? chartPanel_->Width : 0);
    auto value = [band](const FlowRow& r) { return band == 0 ? r.e : band == 1 ? r.f : r.g; };
    auto y = [&](int i) {
        return a + c - static_cast<int>(static_cast<int64_t>(value(rows_[static_cast<size_t>(i)])) * c / bound);
    };
    std::vector<ColoredVertex> segments;
    for (int i = 1; i < static_cast<int>(rows_.size()); ++i) {
        const float centre = RowCentre(i);
        if (centre + itemWidth_ / 2 < 0 || centre - itemWidth_ / 2 >= width)
            continue;
        const float prev = RowCentre(i - 1);
        segments.push_back(MakeColoredVertex(panel->Left + x0 + prev, static_cast<float>(panel->Top + y(i - 1)), kLine));
        segments.push_back(MakeColoredVertex(panel->Left + x0 + centre, static_cast<float>(panel->Top + y(i)), kLine));
    }
    DrawColoredLines(segments, 1);
}

void AnalyseMarginUI::DrawSignedBand(Control* panel, int band, int x0, int a, int b, int c)
{
    if (rows_.empty() || !panel || band < 0 || band > 1)
        return;
    const int64_t m = signedBound_[band];
    DrawBandFrame(panel, x0, a, b, c, lineBound_[band], m, 0, -m);
    Canvas& canvas = panel->GetCanvas();
    const ShapeRect clip{x0, a, x0 + b, a + c};
    canvas.SetClipRect(&clip);
    if (m > 0) {
        std::vector<ColoredVertex> triangles;
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
            if (!IsRowVisible(i, kVisibleSlack))
                continue;
            const FlowRow& r = rows_[static_cast<size_t>(i)];
            const int v = band == 0 ? r.a : r.b;
            if (v == 0)
                continue;
            // 64 bits: (v + M) * c overflows an int long before M does.
            const int64_t length = (static_cast<int64_t>(v) + m) * c / (2 * m);
            const int top = a + c - static_cast<int>(length);
            const int middle = a + c / 2;
            const float cx = RowCentre(i);
            AddRect(triangles, panel->Left + x0 + cx - 0.375f * itemWidth_,
                    static_cast<float>(panel->Top + std::min(top, middle)), 0.75f * itemWidth_,
                    static_cast<float>(std::abs(middle - top)), v > 0 ? kRise : kFall);
        }
        DrawColoredTriangles(triangles);
    }
    DrawBalanceLine(panel, band, x0, a, c);
    canvas.SetClipRect(nullptr);
}

void AnalyseMarginUI::DrawPlainBand(Control* panel, int x0, int a, int b, int c)
{
    if (rows_.empty() || !panel)
        return;
    const int u = highestH_;
    DrawBandFrame(panel, x0, a, b, c, lineBound_[2], u, u / 2, 0);
    Canvas& canvas = panel->GetCanvas();
    const ShapeRect clip{x0, a, x0 + b, a + c};
    canvas.SetClipRect(&clip);
    if (u > 0) {
        std::vector<ColoredVertex> triangles;
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
            if (!IsRowVisible(i, kVisibleSlack))
                continue;
            const int v = rows_[static_cast<size_t>(i)].h;
            if (v == 0)
                continue;
            const int length = static_cast<int>(static_cast<int64_t>(v) * c / u);
            const float cx = RowCentre(i);
            AddRect(triangles, panel->Left + x0 + cx - 0.375f * itemWidth_, static_cast<float>(panel->Top + a + c - length),
                    0.75f * itemWidth_, static_cast<float>(length), kWhite);
        }
        DrawColoredTriangles(triangles);
    }
    DrawBalanceLine(panel, 2, x0, a, c);
    canvas.SetClipRect(nullptr);
    if (u > 0)
        DrawPeriodTexts(panel, panel->Left + x0, panel->Top + a + c);
    if (cursorMode_ && cursorX_ >= 0 && cursorY_ >= 0 && chartPanel_)
        PlaceCursorDate(panel, chartPanel_->Left + cursorX_);
}

bool AnalyseMarginUI::DrawListCell(Control*, int index, const ShapeRect& rect)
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
