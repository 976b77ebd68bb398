#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One row of the valuation page. Daily rows hold, in value, the day's PER,
// the four-quarter earnings per share, the close, the PBR and the book value
// per share, with the moving averages of PER and PBR; band rows hold the
// close as price and the five band prices (lowest factor first) with their
// multiples and whether each line is drawn.
struct ValuationRow {
    std::string label;
    std::string marker;
    float price = 0;
    float value[5] = {0, 0, 0, 0, 0};
    float avgPer = 0, avgPbr = 0;
    float multiple[5] = {0, 0, 0, 0, 0};
    bool valid[5] = {true, true, true, true, true};
};

// The computations of the valuation bands, apart from any screen: daily PER
// and PBR from candles and quarterly reports, their moving averages, the
// five band lines of each chart and a chart's vertical scale. Keys are read
// as decimal ints the way "%d" reads them (a key that is no number is 0).
class ValuationSeries {
public:
    struct Candle {
        std::string key;  // YYYYMMDD
        float close = 0;
    };
    struct Quarter {
        std::string key;  // YYYYQQ
        double eps = 0;
        double book = 0;
    };
    struct AxisLabel {
        std::string text;
        int y = 0;
    };
    // A chart's vertical scale: values at its top and bottom edges and the
    // labels from top to bottom. Empty (0, 0, no labels) for a chart with no
    // value range.
    struct AxisScale {
        float top = 0, bottom = 0;
        std::vector<AxisLabel> labels;
    };
    static constexpr float kFactors[5] = {0.618f, 0.8f, 1.0f, 1.2f, 1.382f};
    // The value range of a chart before any value was seen.
    static constexpr float kNoLow = 999999.0f;

    // One row per candle (oldest first) whose reported quarter the data
    // holds: PER over the four quarters that begin with it (the last four
    // serve every later day), PBR over the book value of the fourth. Quarters
    // come newest first; missing ones between two reports count as empty,
    // and a record whose key is no year with a quarter 1 to 4, or that is not
    // newer than the record before it, is skipped.
    // Fewer than four quarters give no rows.
    static std::vector<ValuationRow> BuildDailyRows(const std::vector<Candle>& candles,
                                                    const std::vector<Quarter>& newestFirst);
    // Means of the positive PER and PBR over the window rows ending at each
    // row; 0 before a full window and when none is positive.
    static void ComputeAverages(std::vector<ValuationRow>& rows, int window);
    // The band rows of the days after start (a YYYYMMDD number, compared
    // strictly) with an average above 0 in at least one chart.
    static void BuildBands(const std::vector<ValuationRow>& daily, int64_t start, std::vector<ValuationRow>& per,
                           std::vector<ValuationRow>& pbr);
    // lastDate less years whole years in YYYYMMDD arithmetic.
    static int64_t PeriodStart(const std::string& lastDate, int years);
    // The lowest and highest valid line or positive price of the band rows
    // (kNoLow and 0 when there is none).
    static void ValueRange(const std::vector<ValuationRow>& bands, float* lo, float* hi);
    // The scale over values lo to hi for a chart height pixels high: whole
    // grid steps (ChooseVolumeGridStep of the range) from below lo to above
    // hi. lo above hi gives the empty scale.
    static AxisScale MakeAxisScale(float lo, float hi, int height);
    // A key text as "%d" reads it, held to the int range.
    static int KeyNumber(const std::string& text);
};
