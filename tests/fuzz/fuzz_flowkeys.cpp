// Date keys and pointer positions of the flow pages: any key text (short,
// with separators, not digits, not UTF-8) is either split into parts read
// only from its first eight characters or refused with the parts 0, and the
// axis label is one of the key's own texts; any pointer position and
// geometry gives a row in range or -1.
// The same text then feeds the price-volume page as a stored minute history
// and its lines as daily candle keys: every point lies within the chart,
// volumes are never negative, averages are finite, and short or odd labels
// are cut safely for the axis and the cross-hair stamps.
// Input: keys one a line; the last line, when it holds numbers, is the
// pointer x, the item width and the scroll offset.
#include "fuzzcheck.h"
#include "source/flow/analysepriceui.h"
#include "source/flow/flowcursor.h"
#include "source/flow/flowdatekey.h"
#include "source/flow/valuationseries.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

void CheckPriceSeries(const std::string& text, const std::vector<std::string>& lines)
{
    static GameCenter center(nullptr);
    static AnalysePriceUI page(nullptr);
    GameCenter::SetMain(&center);
    center.SetKLineHistory(5, "2330", text);
    GCArray<GameCenter::CandleChartData>& candles = center.CandleList(GameCenter::kCandleDay);
    candles.Clear();
    for (size_t i = 0; i < lines.size() && i < 300; ++i) {
        auto* candle = new GameCenter::CandleChartData;
        candle->key = lines[i];
        candle->close = static_cast<float>(i) - 3.0f;
        candle->volume = static_cast<int>(i % 5) - 2;
        candles.Append(candle);
    }
    for (int period : {1, 7, 6}) {
        page.SetPeriodIndex(period);
        page.RebuildSeries();
        for (const AnalysePriceUI::SeriesPoint& p : page.GetSeries()) {
            Check(p.x >= 0.0f && p.x <= 1.0f && p.width > 0.0f);
            Check(p.volume >= 0);
            Check(std::isfinite(p.averagePrice) || !std::isfinite(p.price));
        }
        Check(page.GetSeries().size() <= (period == 1 ? text.size() : static_cast<size_t>(page.GetPeriodDays())));
        for (const AnalysePriceUI::AxisLabel& label : page.GetTimeLabels())
            Check(label.position >= 0.0f && label.position <= 1.0f && label.text.size() <= 7);
        page.OnChartDoubleClick(nullptr, 1, static_cast<int>(text.size() % 97), 0);
        page.HitTestCursor();
        Check(page.GetCursorIndex() < static_cast<int>(page.GetSeries().size()));
        page.OnChartDoubleClick(nullptr, 1, 0, 0);
    }
    GameCenter::SetMain(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    FlowDateKey previous;
    int rows = 0;
    for (const std::string& line : lines) {
        FlowDateKey key;
        const bool ok = key.Split(line);
        if (!ok) {
            Check(key.Year() == 0 && key.Month() == 0 && key.Day() == 0);
            continue;
        }
        Check(line.size() >= 8);
        Check(key.Year() >= 0 && key.Year() <= 9999 && key.Month() <= 99 && key.Day() <= 99);
        for (bool byYear : {false, true}) {
            const std::string axis = key.AxisText(previous, byYear);
            Check(axis.empty() || axis == key.YearText() || axis == key.MonthText());
        }
        previous = key;
        ++rows;
    }
    std::vector<ValuationSeries::Candle> candles;
    std::vector<ValuationSeries::Quarter> quarters;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        double a = static_cast<double>(i), b = 10.0;
        if (blank != std::string::npos)
            std::sscanf(line.c_str() + blank, "%lf %lf", &a, &b);
        candles.push_back({key, static_cast<float>(a)});
        quarters.push_back({key, a, b});
    }
    std::vector<ValuationRow> daily = ValuationSeries::BuildDailyRows(candles, quarters);
    Check(daily.size() <= candles.size());
    for (int window : {1, 60, 240}) {
        ValuationSeries::ComputeAverages(daily, window);
        for (size_t i = 0; i + 1 < daily.size() && i + 1 < static_cast<size_t>(window); ++i)
            Check(daily[i].avgPer == 0 && daily[i].avgPbr == 0);
        std::vector<ValuationRow> per, pbr;
        const std::string last = candles.empty() ? std::string() : candles.back().key;
        ValuationSeries::BuildBands(daily, ValuationSeries::PeriodStart(last, 3), per, pbr);
        Check(per.size() == pbr.size() && per.size() <= daily.size());
        for (const std::vector<ValuationRow>* bands : {&per, &pbr}) {
            float lo = 0, hi = 0;
            ValuationSeries::ValueRange(*bands, &lo, &hi);
            const ValuationSeries::AxisScale scale = ValuationSeries::MakeAxisScale(lo, hi, 400);
            Check(scale.labels.empty() == !(lo <= hi));
            Check(scale.labels.size() < 100000);
            for (size_t k = 1; k < scale.labels.size(); ++k)
                Check(scale.labels[k - 1].y <= scale.labels[k].y);
        }
    }

    CheckPriceSeries(text, lines);
    float x = 0, width = 0, offset = 0;
    if (!lines.empty() && std::sscanf(lines.back().c_str(), "%f %f %f", &x, &width, &offset) == 3) {
        const int hit = FlowCursor::HitTest(x, rows, width, offset, 1000.0f, 0.5f);
        Check(hit >= -1 && hit < rows);
        Check(FlowCursor::Clamp(hit, rows) == hit);
    }
    return 0;
}
