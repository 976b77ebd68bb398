// The signal list's rows, drawn by stamping the current mode's template row.
#include "source/lists/viewstockui.h"

#include "source/frame/stringids.h"
#include "source/lists/rowstamp.h"

#include "Vexo/ui/control.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <vector>

namespace {

const Color kOpenLine(186 / 255.0f, 103 / 255.0f, 53 / 255.0f, 1.0f);
// The pixels a text bounded by the next column on its line leaves before it.
constexpr int kColumnGap = 2;

using Shifted = RowStamp;

Color Opaque(uint32_t packed) { return RowStamp::Opaque(packed); }

void PaintLabel(Control* control, const std::string& caption, const Color* color)
{
    RowStamp::PaintLabel(control, caption, color);
}

// A code or a name longer than its column (six-digit codes, long ETF names),
// or wider than `room` (the pixels up to the next text on its line; 0 for no
// bound, as the H/L marks bound a five-character name), is written smaller
// rather than over its neighbour.
void PaintLabelFitted(Control* control, const std::string& caption, int room)
{
    auto* label = dynamic_cast<Label*>(control);
    if (!label) {
        PaintLabel(control, caption, nullptr);
        return;
    }
    label->Caption = caption;
    const int width = RowStamp::CaptionWidth(label);
    const int size = label->Font.size;
    int fit = label->Width;
    if (room > 0)
        fit = std::min(fit, room - kColumnGap);
    if (width > fit && fit > 0 && size > 1)
        label->Font.size = std::max(1, static_cast<int>(static_cast<long long>(size) * fit / width));
    PaintLabel(label, caption, nullptr);
    label->Font.size = size;
}

// Volumes in lots; a divisor of 0 (a broken table row) shows the raw count.
int Lots(int volume, int divisor) { return divisor > 0 ? volume / divisor : volume; }

ColoredVertex Vertex(float x, float y, const Color& color, float alpha)
{
    ColoredVertex vertex = MakeColoredVertex(x, y, color);
    const float clamped = std::isfinite(alpha) ? std::max(0.0f, std::min(255.0f, alpha)) : 0.0f;
    vertex.a = static_cast<uint8_t>(clamped);
    return vertex;
}

} // namespace

void ViewStockUI::PaintRows(Control* panel)
{
    if (!panel)
        return;
    const int position = GetScrollBar() ? GetScrollBar()->Position : 0;
    StockInfo* selected = GetSelectedRow();
    auto drawIfInView = [&](StockInfo* row) {
        if (!row->shown)
            return;
        const int top = row->y - position;
        if (top < panel->Height && top + row->height > 0)
            DrawRow(panel, static_cast<MyStockInfo&>(*row), 0, top);
    };
    for (const auto& row : GetRows())
        if (row.get() != selected)
            drawIfInView(row.get());
    if (selected)
        drawIfInView(selected);
}

// One row's paint: the current mode's template set, stamped at the row's
// offset, one part of the row after the other.
struct ViewStockUI::RowPaint {
    ViewStockUI& ui;
    MyStockInfo& row;
    int dx;
    int dy;
    // 1 + the mode: set 0 only styles the others.
    int setIndex;
    Control* const* set;
    bool selected;

    // The template's label with a caption, in a colour (null: its own).
    void Text(int entry, const std::string& caption, const Color* color) const
    {
        if (Control* control = set[entry]) {
            Shifted at(control, dx, dy);
            PaintLabel(control, caption, color);
        }
    }
    void Background() const;
    void State() const;
    void Identity() const;
    void Signals() const;
    // The limit mark under the price, when the last price is at a limit.
    bool LimitMark() const;
    void Price(bool limitMarked) const;
    void Volumes() const;
    int TotalVolume(Label* total, Label* vol, const char* volText, bool volHint) const;
    int FitVolumes(Label* total, Label* vol, const char* volText, bool volHint) const;
    void TradeVolume(Label* vol, const char* volText, bool volHint, int totalWidth) const;
    void Charts() const;
    void Shine() const;
};

void ViewStockUI::RowPaint::Background() const
{
    Control* mode = set[kModePanel];
    if (!mode)
        return;
    Shifted at(mode, dx, dy);
    Canvas& canvas = mode->GetCanvas();
    if (selected) {
        if (auto* style = dynamic_cast<Panel*>(ui.templateSets_[0][kModePanel]))
            canvas.SetPenColor(style->Color);
        canvas.MoveTo(0, 0);
        canvas.FillRect(mode->Width, mode->Height);
    }
    canvas.SetPenColor(kRowLine);
    canvas.MoveTo(0, mode->Height - 1);
    canvas.FillRect(mode->Width, 1);
}

// The row's note when it has one, else its sign badges.
void ViewStockUI::RowPaint::State() const
{
    Control* state = set[kStatePanel];
    if (!state)
        return;
    Shifted at(state, dx, dy);
    if (row.stateText.empty()) {
        ui.DrawSignBadges(state, row);
        return;
    }
    Canvas& canvas = state->GetCanvas();
    if (auto* style = dynamic_cast<Label*>(ui.templateSets_[0][kStockNoLabel]))
        canvas.SetTextStyle(style->Font);
    TextStyle& style = canvas.GetTextStyle();
    style.textColor = row.stateColor;
    // The note stands in the strip of the sign badges, lower than the code's
    // line: it takes the code's face at a size whose line fits the strip,
    // centred in it, so it neither rises into the row above nor runs down
    // over the name.
    int w = 0, h = 0;
    canvas.TextHeight(w, h);
    if (h > state->Height && h > 0)
        style.size = std::max(1, style.size * state->Height / h);
    style.vAlign = TextStyle::VAlignCenter;
    style.hAlign = TextStyle::AlignLeft;
    canvas.MoveTo(0, state->Height / 2);
    canvas.TextOut(row.stateText);
}

// Name, code and sign letters.
void ViewStockUI::RowPaint::Identity() const
{
    if (Control* name = set[kStockNameLabel]) {
        // The H mark right of the name on its line bounds it.
        const Control* mark = set[kH2Label];
        const bool bounded = mark && mark->Left > name->Left && mark->Top < name->Top + name->Height &&
                             name->Top < mark->Top + mark->Height;
        const int room = bounded ? mark->Left - name->Left : 0;
        Shifted at(name, dx, dy);
        PaintLabelFitted(name, row.name, room);
    }
    if (Control* code = set[kStockNoLabel]) {
        Shifted at(code, dx, dy);
        PaintLabelFitted(code, row.code, 0);
    }
    if (Control* signs = set[kSignLabel]) {
        // The letters may take their line up to the next column on it.
        int next = std::numeric_limits<int>::max();
        for (int entry = 0; entry < kTemplateNames; ++entry) {
            const Control* c = set[entry];
            if (c && c != signs && c->Left > signs->Left && c->Top < signs->Top + signs->Height &&
                signs->Top < c->Top + c->Height)
                next = std::min(next, c->Left);
        }
        const int room = next == std::numeric_limits<int>::max() ? signs->Width : next - signs->Left - kColumnGap;
        Shifted at(signs, dx, dy);
        ui.DrawSignLetters(signs, row, room);
    }
}

// The signal cells from the watch text to the industry.
void ViewStockUI::RowPaint::Signals() const
{
    const MyStockInfo::Cell* cells = row.signalCells;
    Text(kWatchLabel, row.watchText, nullptr);
    Text(kBatteryLabel, row.batteryText, nullptr);
    const int signalLabels[] = {kH2Label, kL2Label, kHL2Label, kVLabel, kMA5Label};
    for (int i = 0; i < 5; ++i)
        Text(signalLabels[i], cells[i].text, &cells[i].textColor);
    if (auto* fork = dynamic_cast<BitPanel*>(set[kForkPanel])) {
        Shifted at(fork, dx, dy);
        Canvas& canvas = fork->GetCanvas();
        canvas.MoveTo(0, 0);
        canvas.SetPenColor(cells[MyStockInfo::kFork].textColor);
        fork->Glyph.rotation = row.forkValue < 0 ? -90.0f : 0.0f;
        canvas.DrawGlyph(fork->Glyph, true);
    }
    Text(kForkLabel, cells[MyStockInfo::kFork].text, &cells[MyStockInfo::kFork].textColor);
    if (Control* robot = set[kRobotPanel]) {
        Shifted at(robot, dx, dy);
        robot->Paint();
    }
    Text(kRobotLabel, cells[MyStockInfo::kRobot].text, &cells[MyStockInfo::kRobot].textColor);
    if (Control* wind = set[kWindLabel])
        Text(kWindLabel, wind->Hint + " " + cells[MyStockInfo::kWind].text, &cells[MyStockInfo::kWind].textColor);
    if (Control* chart = set[kChartPanel]) {
        Shifted at(chart, dx, dy);
        ui.DrawMiniChart(chart, row);
    }
    Text(kIndustryLabel, row.classification, nullptr);
}

bool ViewStockUI::RowPaint::LimitMark() const
{
    Control* limit = set[kLimitPanel];
    if (!limit)
        return false;
    auto* panelLimit = dynamic_cast<Panel*>(limit);
    bool limitMarked = false;
    if (row.IsLimitUpPrice(row.lastPrice)) {
        limitMarked = true;
        if (panelLimit)
            panelLimit->Color = kRise;
    } else if (row.IsLimitDownPrice(row.lastPrice)) {
        limitMarked = true;
        if (panelLimit)
            panelLimit->Color = kFall;
    }
    if (limitMarked) {
        Shifted at(limit, dx, dy);
        limit->Paint();
    }
    return limitMarked;
}

// The price and its change, white over a limit mark.
void ViewStockUI::RowPaint::Price(bool limitMarked) const
{
    const Control* limit = set[kLimitPanel];
    const Color changeColor = Opaque(row.color);
    Text(kPriceLabel, row.priceText, limitMarked ? &kWhite : &changeColor);
    if (Control* spread = set[kSpreadLabel]) {
        // Both move by the same offset, so the designed places decide.
        const bool inside = limitMarked && limit && spread->Left >= limit->Left && spread->Top >= limit->Top &&
                            spread->Left + spread->Width <= limit->Left + limit->Width &&
                            spread->Top + spread->Height <= limit->Top + limit->Height;
        const std::string& text = setIndex == 1 ? row.changePart2 : row.changePart;
        Text(kSpreadLabel, text, inside ? &kWhite : &changeColor);
    }
}

// The day's volume and the last trade's, one after the other.
void ViewStockUI::RowPaint::Volumes() const
{
    auto* total = dynamic_cast<Label*>(set[kTotalLabel]);
    auto* vol = dynamic_cast<Label*>(set[kVolLabel]);
    const int volSize = vol ? vol->Font.size : 0;
    char volText[32] = "";
    const bool volHint = vol && !vol->Hint.empty();
    if (vol)
        std::snprintf(volText, sizeof volText, volHint ? "%d" : "(%d)", Lots(row.tradeVolume, row.volumeDivisor));
    const int totalWidth = total ? TotalVolume(total, vol, volText, volHint) : 0;
    if (vol) {
        TradeVolume(vol, volText, volHint, totalWidth);
        vol->Font.size = volSize;
    }
}

// Paints the day's volume; its width when the trade's follows it on its line.
int ViewStockUI::RowPaint::TotalVolume(Label* total, Label* vol, const char* volText, bool volHint) const
{
    const int totalSize = total->Font.size;
    Shifted at(total, dx, dy);
    total->Font.textColor = kWhite;
    total->Font.hAlign = TextStyle::AlignLeft;
    total->Caption.clear();
    if (!total->Hint.empty()) {
        total->Caption = total->Hint;
        if (setIndex == 2) {
            total->Paint();
            total->Caption.clear();
            total->Font.hAlign = TextStyle::AlignRight;
        }
    }
    if (!total->Caption.empty())
        total->Caption += " ";
    total->Caption += std::to_string(Lots(row.totalVolume, row.volumeDivisor));
    int totalWidth = 0;
    if (setIndex != 2) {
        total->Caption += StringPreset::GetString(StringId::kVolumeUnit);
        total->Update();
        totalWidth = FitVolumes(total, vol, volText, volHint);
    }
    total->Paint();
    total->Font.size = totalSize;
    return totalWidth;
}

// When both volumes are wider than the room before the wind label or the
// chip cells (a busy day in a narrow list), both get a smaller size rather
// than run over them. The day's volume's width at its size.
int ViewStockUI::RowPaint::FitVolumes(Label* total, Label* vol, const char* volText, bool volHint) const
{
    const int totalSize = total->Font.size;
    Canvas& canvas = total->GetCanvas();
    canvas.SetTextStyle(total->Font);
    int totalWidth = 0, h = 0;
    canvas.TextExtent(total->Caption, totalWidth, h);
    // The first of the wind label and the chip cells to the right on the same line.
    int limit = std::numeric_limits<int>::max();
    for (int next : {kWindLabel, kCellPanel}) {
        const Control* c = set[next];
        if (vol && c && c->Left > total->Left && c->Top < vol->Top + vol->Height && vol->Top < c->Top + c->Height)
            limit = std::min(limit, c->Left);
    }
    if (volHint || limit == std::numeric_limits<int>::max())
        return totalWidth;
    canvas.SetTextStyle(vol->Font);
    int volWidth = 0;
    canvas.TextExtent(volText, volWidth, h);
    const int room = limit - total->Left - std::max(1, total->Height / 8);
    if (room > 0 && totalWidth + volWidth > room) {
        const float scale = static_cast<float>(room) / static_cast<float>(totalWidth + volWidth);
        total->Font.size = std::max(1, static_cast<int>(static_cast<float>(totalSize) * scale));
        vol->Font.size = std::max(1, static_cast<int>(static_cast<float>(vol->Font.size) * scale));
        canvas.SetTextStyle(total->Font);
        canvas.TextExtent(total->Caption, totalWidth, h);
    }
    return totalWidth;
}

void ViewStockUI::RowPaint::TradeVolume(Label* vol, const char* volText, bool volHint, int totalWidth) const
{
    Shifted at(vol, dx + totalWidth, dy);
    vol->Font.textColor = kWhite;
    vol->Font.hAlign = TextStyle::AlignLeft;
    if (volHint) {
        vol->Caption = vol->Hint;
        vol->Paint();
        vol->Font.hAlign = TextStyle::AlignRight;
    }
    vol->Caption = volText;
    if (row.tradeVolume != 0)
        vol->Font.textColor = row.outerSide ? kFall : kRise;
    vol->Paint();
}

// The chip cells, the sell/buy bar and the day's candle.
void ViewStockUI::RowPaint::Charts() const
{
    if (Control* cellPanel = set[kCellPanel]) {
        Shifted at(cellPanel, dx, dy);
        ui.DrawChipCells(cellPanel, row);
    }
    if (Control* bar = set[kBuySellPanel]) {
        Shifted at(bar, dx, dy);
        RowStamp::FillSellBuyBar(bar, row.sellPercent);
    }
    Control* candle = set[kKBarPanel];
    if (!candle)
        return;
    const double open = row.DayOpen();
    if (row.limitUpPrice > row.limitDownPrice && open > 0 && row.dayHigh > 0 && row.dayLow > 0 && row.lastPrice > 0) {
        Shifted at(candle, dx, dy);
        DrawCandle(candle, static_cast<float>(candle->Width / 2), static_cast<float>(candle->Width),
                   static_cast<float>(open), static_cast<float>(row.dayHigh), static_cast<float>(row.dayLow),
                   static_cast<float>(row.lastPrice), static_cast<float>(row.limitUpPrice),
                   static_cast<float>(row.limitDownPrice), 0.0f, 0.0f, static_cast<float>(candle->Height));
    }
}

// The selected row's shine, a little taller than the row.
void ViewStockUI::RowPaint::Shine() const
{
    Control* shine = ui.GetShinePanel();
    if (!selected || !shine)
        return;
    Shifted at(shine, dx, dy);
    const Control* mode = set[kModePanel];
    shine->Height = static_cast<int>(static_cast<float>(mode ? mode->Height : 0) * 1.2f);
    shine->Paint();
}

void ViewStockUI::DrawRow(Control* panel, MyStockInfo& row, int dx, int dy)
{
    (void)panel;
    row.drawn = true;
    const int setIndex = std::max(0, std::min(kModes - 1, CurrentMode)) + 1;
    const RowPaint paint{*this, row, dx, dy, setIndex, templateSets_[setIndex], GetSelectedRow() == &row};
    paint.Background();
    paint.State();
    paint.Identity();
    paint.Signals();
    paint.Price(paint.LimitMark());
    paint.Volumes();
    paint.Charts();
    paint.Shine();
}

void ViewStockUI::DrawSignBadges(Control* panel, MyStockInfo& row)
{
    Canvas& canvas = panel->GetCanvas();
    if (auto* style = dynamic_cast<Label*>(templateSets_[0][kIndustryLabel]))
        canvas.SetTextStyle(style->Font);
    const float gap = static_cast<float>(panel->Height) * 0.2f;
    float x = 0;
    for (const StockSignPreset* sign : row.signs) {
        const int width = DrawStockSign(panel, sign, static_cast<int>(x), 0, panel->Height);
        x += static_cast<float>(width) + gap;
    }
}

void ViewStockUI::DrawSignLetters(Control* control, MyStockInfo& row, int room)
{
    auto* label = dynamic_cast<Label*>(control);
    const int count = static_cast<int>(row.signLetters.size());
    if (!label || count == 0)
        return;
    const int left = label->Left;
    const int width = label->Width;
    const int size = label->Font.size;
    if (static_cast<long long>(label->Height) * count <= room) {
        // A cell as wide as the label is high for each letter.
        label->Width = label->Height;
        for (char letter : row.signLetters) {
            label->Caption = std::string(1, letter);
            label->Paint();
            label->Left += label->Width;
        }
    } else {
        // One word over the room, in a smaller size where it is wider.
        label->Width = std::max(0, room);
        label->Caption = row.signLetters;
        const int wide = RowStamp::CaptionWidth(label);
        if (wide > label->Width && label->Width > 0 && size > 1) {
            // Scaled at once, then a step at a time where rounding left it too wide.
            label->Font.size = std::max(1, static_cast<int>(static_cast<long long>(size) * label->Width / wide));
            while (label->Font.size > 1 && RowStamp::CaptionWidth(label) > label->Width)
                --label->Font.size;
        }
        if (label->Width > 0)
            label->Paint();
    }
    label->Left = left;
    label->Width = width;
    label->Font.size = size;
}

void ViewStockUI::DrawChipCells(Control* panel, MyStockInfo& row)
{
    const float height = static_cast<float>(panel->Height);
    const float gap = height * 0.05f;
    const float cellHeight = (height - gap) * 0.5f;
    const float cellWidth = (static_cast<float>(panel->Width) - 3.0f * gap) * 0.25f;
    if (!row.hasChipData && !row.chipRequested) {
        row.chipRequested = true;
        GetServices().RequestStockChipData(row.code);
    }
    Canvas& canvas = panel->GetCanvas();
    auto* style = dynamic_cast<Label*>(templateSets_[0][kIndustryLabel]);
    float x = 0;
    float y = 0;
    for (int i = 0; i < MyStockInfo::kChipCells; ++i) {
        const MyStockInfo::Cell& cell = row.chipCells[i];
        canvas.MoveTo(static_cast<int>(x), static_cast<int>(y));
        canvas.SetPenColor(cell.fillColor);
        canvas.FillRect(static_cast<int>(cellWidth), static_cast<int>(cellHeight));
        if (style) {
            style->Caption = cell.text;
            style->Update();
            TextStyle text = style->Font;
            text.textColor = cell.textColor;
            text.hAlign = TextStyle::AlignCenter;
            canvas.SetTextStyle(text);
            canvas.MoveTo(static_cast<int>(x + cellWidth * 0.5f), static_cast<int>(y + cellHeight * 0.5f));
            canvas.TextOut(style->Caption);
        }
        if (i == 3) {
            x = 0;
            y += cellHeight + gap;
        } else {
            x += cellWidth + gap;
        }
    }
}

void ViewStockUI::DrawMiniChart(Control* panel, MyStockInfo& row)
{
    if (!(row.limitUpPrice - row.limitDownPrice > 0))
        return;
    const float x0 = static_cast<float>(panel->Left);
    const float y0 = static_cast<float>(panel->Top);
    const float w = static_cast<float>(panel->Width);
    const float h = static_cast<float>(panel->Height);
    const std::vector<KLineBar>& bars = row.bars;

    float hi = 0;
    float lo = 999999.0f;
    int peak = -1;
    int peakVolume = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        hi = std::max(hi, bars[i].close);
        lo = std::min(lo, bars[i].close);
        if (bars[i].volume > peakVolume) {
            peakVolume = bars[i].volume;
            peak = static_cast<int>(i);
        }
    }
    const float open = static_cast<float>(row.DayOpen());
    if (open > hi)
        hi = open;
    if (lo > open)
        lo = open;
    const float ref = static_cast<float>(row.referencePrice);
    const float d = std::max(std::fabs(lo - ref), std::fabs(hi - ref));
    const float top = ref + d;
    const float range = 2.0f * d;
    const float mid = h * 0.5f;
    // A flat day (or a panel without height) has no scale: everything lies
    // on the reference line at mid height.
    const bool scaled = range > 0 && std::isfinite(range) && h > 0;
    auto yOf = [&](float price) {
        if (!scaled)
            return mid;
        const float y = (top - price) * h / range;
        return std::isfinite(y) ? y : mid;
    };
    const float xScale = row.tradingSeconds > 0 ? w / static_cast<float>(row.tradingSeconds) : 0.0f;

    // Segments are collected and drawn in one call each: a day has hundreds
    // of bars and a list a screenful of charts.
    std::vector<ColoredVertex> strip;
    std::vector<ColoredVertex> line;
    strip.reserve(bars.size() * 4);
    line.reserve(bars.size() * 4);
    auto segment = [&line, x0, y0](float xa, float ya, float xb, float yb, const Color& color) {
        line.push_back(MakeColoredVertex(x0 + xa, y0 + ya, color));
        line.push_back(MakeColoredVertex(x0 + xb, y0 + yb, color));
    };
    float prevX = 0;
    float prevY = mid;
    for (size_t i = 0; i < bars.size(); ++i) {
        const float close = bars[i].close;
        const float x = static_cast<float>(bars[i].time) * xScale;
        // Bars come in time order; one past the session lies outside the chart.
        if (x > w)
            break;
        const float y = yOf(close);
        const bool above = close > ref;
        if (i > 0 && x >= 0) {
            if ((y - mid) * (prevY - mid) >= 0) {
                Color color = PriceColor(ref, close);
                if (close == ref)
                    color = prevY > mid ? kFall : prevY < mid ? kRise : PriceColor(ref, ref);
                segment(prevX, prevY, x, y, color);
            } else {
                const float xc = prevX + (x - prevX) * (mid - prevY) / (y - prevY);
                segment(prevX, prevY, xc, mid, above ? kFall : kRise);
                segment(xc, mid, x, y, above ? kRise : kFall);
                strip.push_back(Vertex(x0 + xc, y0 + mid, above ? kFall : kRise, 0));
                strip.push_back(Vertex(x0 + xc, y0 + mid, above ? kRise : kFall, 0));
            }
        }
        const Color& fill = above ? kRise : kFall;
        const float alpha = h > 0 ? 511.0f * std::fabs(y - mid) / h : 0.0f;
        strip.push_back(Vertex(x0 + x, y0 + y, fill, alpha));
        strip.push_back(Vertex(x0 + x, y0 + mid, fill, 0));
        prevX = x;
        prevY = y;
    }
    if (!line.empty())
        DrawColoredLines(line, 1.0f);
    if (!strip.empty())
        DrawColoredArrays(strip.data(), static_cast<int>(strip.size()), 5);

    const float openY = yOf(open);
    SetDrawColor(&kOpenLine);
    DrawDashedLine(x0, y0 + openY, x0 + w, y0 + openY, 1.0f, 10);

    if (peak >= 0 && ShowVolumePeak) {
        const Color peakColor = ParseHexColor(StringPreset::GetString(StringId::kVpColour));
        const float peakY = yOf(bars[peak].close);
        SetDrawColor(&peakColor);
        DrawLine(x0, y0 + peakY, x0 + w, y0 + peakY, 1.0f);
    }

    std::vector<float> average;
    average.reserve(bars.size() * 4);
    for (size_t i = 1; i < bars.size(); ++i) {
        const float x = static_cast<float>(bars[i].time) * xScale;
        if (x > w)
            break;
        if (x < 0)
            continue;
        const float px = static_cast<float>(bars[i - 1].time) * xScale;
        average.insert(average.end(), {x0 + px, y0 + yOf(bars[i - 1].avgPrice), x0 + x, y0 + yOf(bars[i].avgPrice)});
    }
    if (!average.empty()) {
        SetDrawColor(&kWhite);
        DrawLines(average, 1.0f);
    }
}
