#pragma once
#include "source/flow/flowchartpage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Control;

// One period of the margin trading page, oldest first in its rows.
struct MarginFlowRow : FlowChartUI::CandleRow {
    // Bars of bands 1 to 3 (table columns 1, 3 and 4).
    int a = 0, b = 0, h = 0;
    // Table column 2 only.
    int x = 0;
    // Balance lines of bands 1 to 3.
    int e = 0, f = 0, g = 0;
    // The day's margin figures are known: a day the service has no row for yet
    // (today before they are published) has none, and is neither listed,
    // captioned nor drawn as balances of 0.
    bool figures = false;
};

// The margin trading page of the stock page frame: for the frame's stock,
// daily candles with three moving averages, three bands of margin figures
// (each a bar series on a right-hand scale and a balance line on a left-hand
// one), a description of one day and a table of every day, newest first
// (see FlowChartUI for what the flow pages share).
//
// Rows come from the data service's daily candle and institutional lists and
// from the frame's live quote. Layout "analysemarginui.xml". Main thread only.
class AnalyseMarginUI : public FlowChartPage<MarginFlowRow> {
public:
    using FlowRow = MarginFlowRow;

    explicit AnalyseMarginUI(ViewPageframeUI* host);
    ~AnalyseMarginUI() override;

    const char* GetClassName() const override { return "AnalyseMarginUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysemarginui.xml"; }

    void BuildDailyRows();
    // Band 1 (A bars with the E line) or 2 (B with F), bars from the middle.
    void DrawSignedBand(Control* panel, int band, int x0, int top, int width, int height);
    // Band 3: H bars from the bottom with the G line.
    void DrawPlainBand(Control* panel, int x0, int top, int width, int height);

    // Symmetric bound of A (band 0) or B (band 1).
    int GetSignedBound(int band) const { return signedBound_[band]; }
    int GetHighestH() const { return highestH_; }
    // Upper bound of the E, F or G line (band 0, 1, 2).
    int GetLineBound(int band) const { return lineBound_[band]; }
    // The names the page binds, in binding order.
    static const std::vector<std::string>& BoundNames();

protected:
    void BuildRows() override { BuildDailyRows(); }
    void ReadFigures(const GameCenter::CandleChartData& item) override;
    void ListRows(std::vector<std::string>& items) const override;
    std::string BandCaption(int band, int row) const override;
    void MeasureBands(int first, int last) override;
    int BandStep(Control* panel, int captionHeight) const override;
    void DrawBand(Control* panel, int band, int x0, int top, int width, int height) override;
    // Candles, ranges and the cursor count a row only while it is inside
    // the panel; the band bars keep the slack.
    float GetVisibleSlack() const override { return 0; }
    bool DrawOutsideContent(Control* panel) override;
    int PriceLabelLeft(Control* panel) const override;

private:
    void DrawBandFrame(Control* panel, int x0, int a, int b, int c, int lineBound, int64_t right0, int64_t right1,
                       int64_t right2);
    void DrawBalanceLine(Control* panel, int band, int x0, int a, int c);

    int signedBound_[2] = {0, 0};
    int highestH_ = 0;
    int lineBound_[3] = {0, 0, 0};
};
