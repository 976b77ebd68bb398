#pragma once
#include "source/frame/chartcursor.h"
#include "source/frame/scalableviewui.h"
#include "source/market/gamecenter.h"
#include "source/market/klinebar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Control;
class HTMLDocument;
class HTMLViewer;
class Label;
class ViewPageframeUI;

// The broker-branch page of the stock page frame: for the frame's stock and
// the branch chosen in a broker frame, daily candles with their 20-day
// average (ChartPanel) over the day's volume and the branch's net buying
// (the two halves of VolumePanel), on one zoomable day axis. A read-out
// shows the newest day, or the day under the cursor a double click shows.
//
// Rows are the daily candles joined by date with the branch's daily rows;
// the data service's broker-daily rows are used only when they answer this
// stock and branch (the chips page asks for its own broker's). A frame with
// no branch choice of its own (the stock and industry frames) follows the
// broker the chips page last fetched rows of for this stock, else the
// stock's biggest buyer of the latest day, as the chips page picks. The newest
// row follows the frame's live quote from 09:00. Layout
// "analysebrokerui.xml". Main thread only.
class AnalyseBrokerUI : public ScalableViewUI {
public:
    // One trading day. The bar's texts: [0] the date key, [1] month/day,
    // [2] the axis marker, [3] and [4] the full date; ma[2] the 20-day
    // average (0 or less: none).
    struct KLineBarRow {
        KLineBar bar;
        int32_t brokerBuy = 0;
        int32_t brokerSell = 0;
        // Whether the branch's figures of the day are out: days up to the
        // newest one the branch's rows name (a day without a row of its own
        // before it is a day the branch did not trade). Later days, such as
        // the live day before its figures come out, have none.
        bool brokerKnown = false;
    };
    enum BarText { kDateKey = 0, kShortDate = 1, kAxisMarker = 2, kFullDate = 3, kTodayDate = 4 };
    struct PriceAxisLabel {
        std::string text;
        int32_t y = 0;
    };
    // A day's buy and sell in lots.
    using BranchDay = std::pair<int32_t, int32_t>;
    // Caption words: "net" and the mark of a figure not known ("--").
    static constexpr int kRequestCount = 999;
    static constexpr int kHeldCandles = 30;
    static constexpr float kStepDelay = 0.01f;
    static constexpr int kAxisLabels = 6;
    // The period whose first buyer a frame without a branch choice follows.
    static constexpr int kBuyerDays = 1;

    explicit AnalyseBrokerUI(ViewPageframeUI* host);
    ~AnalyseBrokerUI() override;

    const char* GetClassName() const override { return "AnalyseBrokerUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "analysebrokerui.xml"; }
    // Every widget name the page binds.
    static const std::vector<std::string>& BoundNames();

    // The branch's figures for each date key: the first branch row whose
    // date equals the key exactly, in lots (volumes / 1000); (0, 0) for none.
    static std::vector<BranchDay> JoinBranchDays(const std::vector<std::string>& dateKeys,
                                                 const std::vector<GameCenter::BrokerTradeRow>& rows);
    // "code name" of a broker frame's chosen branch; for any other host the
    // followed broker's id ("" until one is known).
    std::string GetBranchCode() const;
    // The followed branch's name, as the net chart's caption names it: a
    // broker frame's from its "code name", otherwise the name the held lists
    // give the followed broker (its id when they give none).
    std::string GetBranchName() const;
    std::string GetSymbol() const;

    // ---- rows, live day and read-outs ----
    void BuildRows();
    void ClearRows();
    // Mean close of rows last - n + 1 to last; 0 when they do not all exist.
    float MovingAverage(int last, int n) const;
    void UpdateLastRow();
    void HitTestCursor();
    void UpdateCursorInfo();
    void ShowReadout();
    // previous: the row before, or -1.
    void UpdateCaptions(int row, int previous);
    // The caption texts of a row without the bold lines: 0 volume, 1 branch.
    std::string CaptionText(int k, int row) const;

    // Widget callbacks.
    void OnPanelDoubleClick(Control* panel, int button, int x, int y);
    void OnPanelMouseMove(Control* panel, int x, int y);
    void PaintChartPanel(Control* panel);
    void PaintVolumePanel(Control* panel);
    void DrawVolumeBars(Control* panel, int top, float height);
    void DrawNetBars(Control* panel, int top, float height);

    // ---- state, for the tests ----
    const std::vector<KLineBarRow>& GetRows() const { return rows_; }
    const std::vector<PriceAxisLabel>& GetAxisLabels() const { return axisLabels_; }
    float GetPriceTop() const { return priceTop_; }
    float GetPriceBottom() const { return priceBottom_; }
    int32_t GetVolumeTop() const { return volumeTop_; }
    int32_t GetNetTop() const { return netTop_; }
    int GetHighIndex() const { return highIndex_; }
    int GetLowIndex() const { return lowIndex_; }
    bool IsCursorShown() const { return cursor_.IsUp(); }
    int GetCursorIndex() const { return cursorIndex_; }
    int GetCursorX() const { return cursorX_; }
    int GetCursorY() const { return cursorY_; }
    int GetPendingCaptionRow() const { return pendingCaptionRow_; }
    const std::string& GetCaption(int k) const { return captionTexts_[k & 1]; }
    HTMLDocument* GetCaptionDocument(int k) const { return captionDocuments_[k & 1].get(); }
    // The height each half of VolumePanel gives its caption above its grid:
    // the caption viewer's, or the captions' own when their text is taller
    // (small windows shrink the viewer more than its font).
    int GetCaptionHeight() const;
    float GetCandleCountdown() const { return candleCountdown_; }
    float GetBrokerCountdown() const { return brokerCountdown_; }

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

    // Chart slots.
    int GetViewportWidth() override;
    void Redraw() override;
    int GetMinVisible() override { return 30; }
    int GetMaxVisible() override { return 540; }
    int GetItemCount() override { return static_cast<int>(rows_.size()); }
    bool IsRightAligned() override { return true; }

private:
    void Restart();
    // The data service's broker-daily rows when they answer this stock and
    // branch; false otherwise.
    bool TakeBranchRows(std::vector<GameCenter::BrokerTradeRow>& out) const;
    void StepBroker();
    // A host that is not a broker frame has no branch choice of its own.
    bool FollowsBuyer() const;
    // Takes the broker to follow from the data service's held lists; false
    // when they name none.
    bool PickBuyer();
    void EndBusy();
    float RowCentre(int i) const;
    bool InView(int i, float slack) const;
    float PriceY(float v, float height) const;
    bool IsPlain() const;

    ViewPageframeUI* host_ = nullptr;
    Control* bgPanel_ = nullptr;
    Control* chartPanel_ = nullptr;
    Control* volumePanel_ = nullptr;
    Control* seperatePanel_ = nullptr;
    Control* filterPanel_ = nullptr;
    Label* numLabel_ = nullptr;
    Label* dateLabel_ = nullptr;
    Label* markLabel_ = nullptr;
    Control* xPanel_ = nullptr;
    Control* yPanel_ = nullptr;
    Label* xLabel_ = nullptr;
    Label* yLabel_ = nullptr;
    Label* noDataLabel_ = nullptr;
    HTMLViewer* readout_ = nullptr;
    HTMLViewer* captionViewer_ = nullptr;
    std::unique_ptr<HTMLDocument> captionDocuments_[2];
    std::string captionTexts_[2];

    std::vector<KLineBarRow> rows_;
    int cursorX_ = 0, cursorY_ = 0;
    ChartCursor cursor_{ChartCursor::kShownByPick, [this] { HitTestCursor(); }, [this] { ShowReadout(); }};
    int cursorIndex_ = -1;
    // An index, not a row: a rebuild must not leave it dangling.
    int pendingCaptionRow_ = -1;
    float priceTop_ = 0, priceBottom_ = 0;
    int32_t volumeTop_ = 100;
    int highIndex_ = 0, lowIndex_ = 0;
    int32_t netTop_ = 0, netBottom_ = 0;
    float candleCountdown_ = 0, brokerCountdown_ = 0;
    // The followed broker of a host without a branch choice, and whether its
    // buyers' reply is awaited; both forgotten at every showing.
    std::string buyer_, buyerName_;
    bool awaitingBuyers_ = false;
    std::vector<PriceAxisLabel> axisLabels_;
};
