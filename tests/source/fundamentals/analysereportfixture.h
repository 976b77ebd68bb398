/*
 * Sets up a live report page for tests and offers two ways to feed it. Records added to the lists
 * of center go through the page's own loading, while Open followed by Put writes finished rows and
 * scroll values straight into the page, so a chart can be checked without any loading. SetUp must
 * finish before a helper touches screen, and Open must precede Put because it empties the row
 * tables. Requests the page makes end up as text in services.calls.
 */
#pragma once
// The financial-report page on the program's layout, hosted by a stock page
// frame, with a data service whose lists the tests fill and a recorder in
// place of the requests; chart tests put rows straight into the tables.
#include "source/shell/mainframefixture.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/fundamentals/analysereportui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Each override turns its request into one line, a prefix plus the symbol, so a test can compare
// both the content and the order of calls. Record returns true, so the page sees every request as
// accepted although no data follows.
class RecordingReportServices : public AnalyseReportUI::Services {
public:
    bool RequestCandles(const std::string& s) override { return Record("candles " + s); }
    bool RequestPerformanceData(const std::string& s) override { return Record("performance " + s); }
    bool RequestSeasonDividends(const std::string& s) override { return Record("dividends " + s); }
    bool RequestETFDividends(const std::string& s) override { return Record("etfdividends " + s); }
    bool RequestMonthlyRevenue(const std::string& s) override { return Record("revenue " + s); }
    bool RequestCapitalExpenditure(const std::string& s) override { return Record("capex " + s); }
    bool RequestToken() override { return Record("token"); }

    bool Record(const std::string& call)
    {
        calls.push_back(call);
        return true;
    }
    std::vector<std::string> calls;
};

class AnalyseReportFixture : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the page would be built on a half-made frame.
        if (HasFatalFailure())
            return;
        // Installed before the page exists, so requests made while it is constructed or opened
        // already reach the recorder.
        AnalyseReportUI::SetServices(&services);
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(false));
        screen = new AnalyseReportUI(frame);
        ASSERT_TRUE(screen->Open(false));
    }
    void TearDown() override
    {
        // Goes first, while the services and the centre are still installed, so code that runs
        // during this release can still reach them. The two static pointers are then cleared
        // before center is destroyed, which keeps them from dangling.
        manager.reset();
        AnalyseReportUI::SetServices(nullptr);
        GameCenter::SetMain(nullptr);
        center.reset();
        MainFrameFixture::TearDown();
    }

    // Selects the stock in the frame (without showing the page).
    void Select(const std::string& code) { frame->SelectStock(code); }
    void Show()
    {
        screen->SetVisible(true);
        // Drops what selecting the stock and showing the page requested, leaving only calls made
        // after Show.
        services.calls.clear();
    }
    void Frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            screen->Update(dt);
    }
    bool Send(int id, int value, intptr_t data = 0)
    {
        bool handled = false;
        screen->OnEvent(UIEvent(id, value, data, nullptr), &handled);
        return handled;
    }

    // Quarterly records, newest first, keys counting back from 202304.
    struct Quarter {
        std::string key;
        // Columns count from 1, and AddQuarters subtracts 1 to index the record's cells, so column
        // 0 would fall outside them.
        std::vector<std::pair<int, double>> cells;  // column, value
        std::vector<int> empty;                     // columns with an empty text
    };
    void AddQuarters(const std::vector<Quarter>& quarters)
    {
        for (const Quarter& q : quarters) {
            auto* record = new GameCenter::PerformanceData;
            record->key = q.key;
            for (const auto& cell : q.cells)
                record->cells[cell.first - 1].value = cell.second;
            for (int column : q.empty)
                record->cells[column - 1].missing = true;
            center->PerformanceList().Append(record);
        }
    }
    // Index 0 gives 202304, 3 gives 202301 and 4 gives 202204. The index must not be negative.
    static std::string KeyOf(int index)
    {
        int year = 2023 - index / 4;
        int quarter = 4 - index % 4;
        return std::to_string(year) + "0" + std::to_string(quarter);
    }
    // n quarters whose column holds the given values (missing ones 0).
    void AddSeries(int n, int column, const std::vector<double>& values = {})
    {
        std::vector<Quarter> quarters;
        for (int i = 0; i < n; ++i) {
            Quarter q{KeyOf(i), {}, {}};
            // Quarters beyond the end of values get 1.0 + i: n = 4 with {7, 8} yields 7, 8, 3, 4.
            q.cells.push_back({column, i < static_cast<int>(values.size()) ? values[i] : 1.0 + i});
            quarters.push_back(q);
        }
        AddQuarters(quarters);
    }
    void AddCandles(const std::string& symbol, int n)
    {
        for (int i = 0; i < n; ++i) {
            auto* candle = new GameCenter::CandleChartData;
            // Plain integer addition, so keys are real dates only up to n = 31. Candles are
            // appended oldest first, unlike the quarters.
            candle->key = std::to_string(20230101 + i);
            candle->close = 100.0f + static_cast<float>(i);
            center->CandleList(GameCenter::kCandleDay).Append(candle);
        }
        (void)symbol;
    }

    // The chart panel of a tab's side, as the tab shows it.
    static const char* PanelName(int tab, int side)
    {
        // Tab 1 has no second panel. Its null name and the -1 in TableOf mean that Panel and Put
        // must not be called for tab 1, side 1.
        static const char* const names[7][2] = {
            {"ChartPanel0", "ChartPanel1"},     {"RChartPanel0", nullptr},
            {"RChartLPanel0", "ChartLPanel1"},  {"ChartLPanel0", "ChartLPanel1"},
            {"ChartLPanel0", "ChartLPanel1"},   {"RChartLPanel0", "RChartLPanel1"},
            {"RChartLPanel0", "RChartLPanel1"},
        };
        return names[tab][side];
    }
    static int TableOf(int tab, int side)
    {
        static const int tables[7][2] = {{0, 1}, {2, -1}, {6, 13}, {18, 21}, {22, 17}, {9, 10}, {16, 23}};
        return tables[tab][side];
    }
    Control* Panel(int tab, int side) const { return Widget(PanelName(tab, side)); }
    Label* LNum() const { return Widget<Label>("LNumLabel"); }
    Label* RNum() const { return Widget<Label>("RNumLabel"); }
    Label* DateStamp() const { return Widget<Label>("DateLabel"); }
    CheckBox* Legend(int side, int entry) const
    {
        return Widget<CheckBox>((side == 0 ? "BitCheckBox" : "RCheckBox") + std::to_string(entry));
    }

    // Opens the tab (legends, colours, panels), then puts the rows in for
    // both sides and lays the columns out as a refresh does; the scroll
    // position is the newest unless given.
    void Open(int tab)
    {
        screen->SelectTab(Widget("FuncButton" + std::to_string(tab)));
        // Cleared after the tab is selected, so rows loaded by the selection cannot mix with those
        // a test puts in.
        for (auto& rows : screen->ReportRows)
            rows.clear();
    }
    void Put(int tab, int side, const std::vector<ReportRow>& rows, int position = -1)
    {
        screen->ReportRows[static_cast<size_t>(TableOf(tab, side))] = rows;
        const int count = static_cast<int>(rows.size());
        // At most ten columns show: 25 rows give 10 visible, Max 15 and a default Position of 15,
        // while 4 rows give 4 and a Max of 0. With no rows the step stays 0 instead of dividing by
        // zero.
        const int visible = std::min(count, 10);
        const float step = visible > 0 ? static_cast<float>(Panel(tab, side)->Width) / static_cast<float>(visible) : 0;
        (side == 0 ? screen->LeftVisible : screen->RightVisible) = visible;
        (side == 0 ? screen->LeftStep : screen->RightStep) = step;
        auto* bar = Widget<ScrollBar>("ScrollBar" + std::to_string(side));
        bar->Max = count - visible;
        bar->Position = position < 0 ? count - visible : position;
        screen->UpdateSummaries();
    }
    // Rows whose slot holds the values, newest first; periods "P0", "P1"...
    static std::vector<ReportRow> Series(int slot, const std::vector<double>& values)
    {
        // The slot indexes Values directly from 0. Series(0, {12, 0, 3, -5}) makes P0 hold 12 and
        // P3 hold -5, which the chart draws leftmost.
        std::vector<ReportRow> rows;
        for (size_t i = 0; i < values.size(); ++i) {
            ReportRow row;
            row.Period = "P" + std::to_string(i);
            row.Values[slot] = values[i];
            rows.push_back(row);
        }
        return rows;
    }
    template <class T = Control>
    T* Widget(const std::string& name) const
    {
        // Yields null when the control is of another type than T, so a test should check the
        // result before using it.
        return dynamic_cast<T*>(Named(screen, name.c_str()));
    }
    std::vector<std::string> Items(int id) const { return screen->GetListBox(id)->Items; }

    RecordingReportServices services;
    std::unique_ptr<GameCenter> center;
    // Plain pointers that the fixture never deletes itself; they must not be used once TearDown
    // has reset manager.
    ViewPageframeUI* frame = nullptr;
    AnalyseReportUI* screen = nullptr;
};
