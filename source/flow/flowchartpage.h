#pragma once
#include "source/flow/flowchartui.h"

#include <vector>

// A flow chart page over its own row type (a CandleRow with the page's
// figures): keeps the rows and hands FlowChartUI their candle parts.
template <class Row>
class FlowChartPage : public FlowChartUI {
public:
    using FlowChartUI::FlowChartUI;

    const std::vector<Row>& GetRows() const { return rows_; }
    std::vector<Row>& GetRows() { return rows_; }

protected:
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    CandleRow& RowAt(int i) override { return rows_[static_cast<size_t>(i)]; }
    void ResetRows(size_t capacity) override
    {
        rows_.clear();
        rows_.reserve(capacity);
    }
    CandleRow& AppendRow() override
    {
        rows_.emplace_back();
        return rows_.back();
    }

    std::vector<Row> rows_;
};
