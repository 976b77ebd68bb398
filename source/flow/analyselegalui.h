#pragma once
#include "source/flow/flowchartpage.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;

// One period of the institutional investors page, oldest first in its rows.
struct LegalFlowRow : FlowChartUI::CandleRow {
    // Net of the foreign investors, the investment trusts and the dealers.
    int group[3] = {0, 0, 0};
    // The groups' figures are known: a day the service has no institutional
    // row for yet (today before they are published) has none, and is
    // neither listed nor captioned with nets of 0.
    bool figures = false;
};

// The institutional investors page of the stock page frame: for the frame's
// stock, candles with three moving averages over daily, weekly or monthly
// periods, three bands of the institutional groups' net buying, a
// description of one period and a table of all periods, newest first (see
// FlowChartUI for what the flow pages share).
//
// Rows come from the data service's candle and institutional lists and from
// the frame's live quote. Layout "analyselegalui.xml". Main thread only.
class AnalyseLegalUI : public FlowChartPage<LegalFlowRow> {
public:
    using FlowRow = LegalFlowRow;

    explicit AnalyseLegalUI(ViewPageframeUI* host);
    ~AnalyseLegalUI() override;

    const char* GetClassName() const override { return "AnalyseLegalUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analyselegalui.xml"; }

    void BuildDailyRows();
    void BuildWeeklyRows();
    void BuildMonthlyRows();

    void OnDateButtonClick(Control* button);
    void DrawGroupBand(Control* panel, int group, int x0, int top, int width, int height);

    int GetPeriod() const override { return period_; }
    int GetBandBound(int group) const { return bandBound_[group]; }
    // The names the page binds, in binding order.
    static const std::vector<std::string>& BoundNames();

    void OnCreate(CreateContext* context) override;

protected:
    void BuildRows() override;
    void ReadFigures(const GameCenter::CandleChartData& item) override;
    void ListRows(std::vector<std::string>& items) const override;
    std::string BandCaption(int band, int row) const override;
    void MeasureBands(int first, int last) override;
    int BandStep(Control* panel, int captionHeight) const override;
    void DrawBand(Control* panel, int band, int x0, int top, int width, int height) override;
    void StartChain() override;
    bool StepPeriod(float dt) override;
    bool MergesBeforeListing() const override { return true; }

private:
    Button* dateButtons_[3] = {};
    int bandBound_[3] = {0, 0, 0};
    float periodCountdown_ = 0;
    int period_ = kDaily;
};
