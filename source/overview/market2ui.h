#pragma once
#include "Vexo/base/color.h"
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/lists/futurequote.h"
#include "source/market/gamecenter.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class FuturesUI;
class Label;
class ListBox;
class WarningUI;
struct ShapeRect;

// The futures and chips page of the market overview: the stock futures
// trading most, with live quotes; the index futures chip figures and a
// chart of the chip ratio under the index's daily closes; four bar charts
// of institutional net buying over the last days for the investor type
// chosen; and two ranking boards (warrant money flow by size band, and the
// data centre's two net buying and selling strategies).
//
// Every showing restarts its requests on countdowns; the replies rebuild
// what they feed. Main thread only: the data service's lists are read one
// record at a time under their locks, each record held by a reference.
class Market2UI : public CustomUI {
public:
    static constexpr int kInvestorTypes = 3;
    static constexpr int kCharts = 4;
    static constexpr int kFlowRows = 5;
    static constexpr int kChipCount = 60;
    static constexpr int kHistoryCount = 7;
    static constexpr int kCandleCount = 60;
    // The four chart symbols of each investor type.
    static const char* const kInvestorSymbols[kInvestorTypes][kCharts];
    static const char* const kIndexSymbol;

    // The countdowns, in seconds; one acts when it passes from above 0 to 0.
    enum Countdown {
        kSortCountdown = 0,
        kFillCountdown,
        kRankingCountdown,
        kHistoryCountdown,
        kChipsCountdown,
        kCandlesCountdown,
        kMoneyFlowCountdown,
        kStrategy10024Countdown,
        kStrategy10025Countdown,
        kCountdowns
    };

    struct AxisMark {
        std::string text;   // right-hand axis
        std::string text2;  // left-hand axis (the index)
        int32_t y = 0;      // from the panel's top
    };
    struct RatioPoint {
        std::string label;  // "MM/DD" on the first day of a month, else empty
        float ratio = 0;
        float index = 0;
        bool hasIndex = false;  // no close found for the day or an older one
    };
    // The chip ratio per day (newest first) with the index closes over it.
    struct RatioChart {
        // Points from the chips and candle lists, then the grids for a
        // panel h pixels high.
        void Build(GameCenter* center, int h);
        // The month of a "YYYYMMDD" date and its day as "MM/DD".
        static std::string DayLabel(const std::string& date);

        std::vector<AxisMark> marks;
        std::vector<RatioPoint> points;
        float maxRatio = 0;
        float minRatio = 0;
        float maxIndex = 0;
        float minIndex = 1e10f;
    };
    struct BuySellBar {
        std::string label;
        std::string valueText;
        double value = 0;
    };
    // Institutional net buying of one symbol over the last days, newest first.
    struct BuySellChart {
        void Build(GameCenter* center, int investorType, int chart);
        // Three marks: top, zero and bottom of the range symmetric about 0.
        void BuildAxis(int h);

        std::vector<AxisMark> marks;
        std::vector<BuySellBar> bars;
        double max = 0;
        double min = 0;
    };
    struct FlowRow {
        std::string symbol;
        std::string name;
        std::string classification;
        std::string valueText;
        Color colour;
        float value = 0;
    };
    struct StrategyRow {
        std::string symbol;
        std::string name;
        std::string classification;
        std::string ratioText;
        std::string sharesText;
        Color colour;
        // The ratio's line: white when it reads 0%, else the row's colour.
        Color ratioColour;
        float sortValue = 0;
        // The size the shares and ratio are drawn at, as the point label
        // fits them, and the label's measures it was fitted to: a fresh row
        // (new texts) or another label size or font fits them again.
        struct Fit {
            int size = 0;
            int width = -1;
            int height = -1;
            int fontSize = -1;
            int padding = -1;
            std::string face;
        };
        mutable Fit pointFit;
    };

    Market2UI();
    ~Market2UI() override;

    const char* GetClassName() const override { return "Market2UI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "market2ui.xml"; }

    // The futures list.
    void SelectInvestorType(Control* released);
    void BuildFutureQuotes();
    void FillFutureList();
    // Writes quote index's figures into its row of the list when the list
    // was filled from the quotes as they stand; false otherwise.
    bool ShowQuoteInList(size_t index);
    void OpenFuturesList(Control* sender = nullptr);
    void ShowInfo(Control* sender = nullptr);
    // The colour of a futures list cell of column 2 or 3 from its row's
    // change text.
    static Color ChangeTextColour(const std::string& changeText);

    // Chips and charts.
    void UpdateChips();
    void RebuildBuySellCharts();
    // Colour and distance from the right edge of a chip figure in row r.
    static void ChipCellStyle(int row, int value, int cellHeight, const Color& fontColour, Color* colour,
                              int* margin);

    // Boards.
    void SelectFlowTab(Control* clicked);
    void SelectStrategyTab(Control* clicked);
    void BuildFlowBoard();
    void BuildStrategyBoard();
    void ShowRankInfo(Control* clicked);
    void OpenRankPage(Control* clicked);
    // The money-flow tab of a net flow: 0 below 1000, 1 below 5000, 2 from
    // 5000 up; -1 for a value that is no number.
    static int FlowBand(float value);

    // Drawing callbacks.
    bool DrawFutureCell(Control* list, int item, const ShapeRect& rect);
    bool DrawChipCell(Control* list, int item, const ShapeRect& rect);
    void DrawRatioChart(Control* panel);
    void DrawBuySellChart(Control* panel);
    void DrawBoards(Control* panel);
    void DrawTagFrame(Control* button);

    const std::vector<FutureQuote>& GetFutureQuotes() const { return quotes_; }
    std::vector<FutureQuote>& GetFutureQuotes() { return quotes_; }
    float GetCountdown(Countdown which) const { return countdowns_[which]; }
    int GetInvestorType() const { return investorType_; }
    int GetHistoryIndex() const { return historyIndex_; }
    int GetFlowTab() const { return flowTab_; }
    int GetStrategyTab() const { return strategyTab_; }
    const RatioChart& GetRatioChart() const { return ratioChart_; }
    const BuySellChart& GetBuySellChart(int i) const { return buySell_[i]; }
    const std::vector<FlowRow>& GetFlowRows(int column) const { return flowRows_[column]; }
    const std::vector<StrategyRow>& GetStrategyRows(int column) const { return strategyRows_[column]; }
    FuturesUI* GetFuturesDialog() const;
    WarningUI* GetWarningDialog() const;

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    void Restart();
    void SortFutureQuotes();
    void ResetSubscriptions();
    void ShowWarning(int stringId);
    void DrawMarkTexts(const std::vector<AxisMark>& marks, Control* panel, bool indexTexts);
    void DrawBoardRows(int board, Control* panel, int rowHeight, int rows);

    Control* bgPanel_ = nullptr;
    Button* viewButton_ = nullptr;
    Button* typeButtons_[kInvestorTypes] = {};
    ListBox* futureList_ = nullptr;
    Button* infoButton_ = nullptr;
    Button* tagButtons_[2] = {};
    Control* groups_[6] = {};
    ListBox* chipList_ = nullptr;
    Label* ratioUpdate_ = nullptr;
    Label* chipUpdate_ = nullptr;
    Control* ratioPanel_ = nullptr;
    Label* ratioLabels_[3] = {};
    Control* buySellPanels_[kCharts] = {};
    Control* buySellHtml_[kCharts] = {};
    Control* separators_[kCharts] = {};
    Label* valueLabel_ = nullptr;
    Label* timeLabel_ = nullptr;
    // Per board (0 = board 1, 1 = board 2).
    Control* itemPanels_[2] = {};
    Control* linePanels_[2] = {};
    Control* vlinePanels_[2] = {};
    Label* rankLabels_[2] = {};
    Label* nameLabels_[2] = {};
    Label* industryLabels_[2] = {};
    Label* pointLabels_[2] = {};
    Label* updateLabels_[2] = {};
    Button* rankViewButtons_[2] = {};
    Button* rankInfoButtons_[2] = {};
    Button* flowTabs_[3] = {};
    Button* peTabs_[2] = {};

    std::vector<FutureQuote> quotes_;
    float countdowns_[kCountdowns] = {};
    int investorType_ = 0;
    int historyIndex_ = 0;
    int flowTab_ = 0;
    int strategyTab_ = 0;
    RefPtr<GameCenter::TXFChipsData> chips_;
    RatioChart ratioChart_;
    BuySellChart buySell_[kCharts];
    std::vector<FlowRow> flowRows_[2];
    std::vector<StrategyRow> strategyRows_[2];
    ChildUISlot<WarningUI> warning_;
    ChildUISlot<FuturesUI> futuresDialog_;
};
