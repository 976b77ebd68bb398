#pragma once
#include "Vexo/base/color.h"
#include "source/lists/customviewstockui.h"
#include "source/lists/signalsources.h"
#include "source/market/stockinfo.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

class Button;
class Label;
class SchoolStomp;

// The signal stock list every page frame shows beside its pages. Each row
// shows a stock's quote with the School service's signals (watch level,
// battery, H2/L2/HL2, volume ratio, 5MA, fork, robot, wind), pool and
// warning letters, its sign badges, a mini intraday chart or chip cells, a
// buy/sell bar and today's candle, drawn by stamping one of four template
// rows of the layout (one per display mode) at the row's place.
//
// Every frame the list subscribes rows to the stock feed and to three
// School topics, batches sell/buy requests (at once for 20 codes, else
// every 15 s), asks minute bars for drawn rows every 60 s, resubscribes rows
// without a quote after 3 s, and runs a chain of School list requests every
// 60 s. Six columns sort descending, ascending or by list order. The display
// mode and the volume-peak line are shared by every signal list.
//
// Main thread only.
class ViewStockUI : public CustomViewStockUI {
public:
    class MyStockInfo;

    static constexpr int kRankColumns = 6;
    static constexpr int kModes = 4;
    static constexpr int kTemplateSets = 5;
    static constexpr int kTemplateNames = 27;
    static constexpr int kSellBuyBatch = 20;
    static constexpr float kSellBuyPeriod = 15.0f;
    static constexpr float kMinuteBarPeriod = 60.0f;
    static constexpr float kQuoteWait = 3.0f;
    static constexpr float kSchoolPeriod = 60.0f;
    static constexpr float kSchoolStep = 0.1f;
    static constexpr float kSortDelay = 0.1f;
    static constexpr float kRefreshSortDelay = 0.5f;
    // Template entries, in the layout's set order.
    enum Template {
        kModePanel, kStatePanel, kStockNoLabel, kStockNameLabel, kIndustryLabel, kSignLabel, kWatchLabel,
        kBatteryLabel, kH2Label, kL2Label, kHL2Label, kVLabel, kMA5Label, kForkLabel, kRobotLabel, kWindLabel,
        kForkPanel, kRobotPanel, kChartPanel, kLimitPanel, kPriceLabel, kSpreadLabel, kVolLabel, kTotalLabel,
        kCellPanel, kBuySellPanel, kKBarPanel,
    };
    static const char* const kTemplateNameTable[kTemplateNames];

    // What the list asks of the feeds and the services. The default sends
    // to the program's stock feed, School client and data service; tests
    // install their own.
    class Services {
    public:
        virtual ~Services() = default;
        // Writes the row's feed key; true when subscribed.
        virtual bool SubscribeQuote(const std::string& code, std::string& feedKey);
        // The code table, battery and death-cross topics; true when all
        // three are active.
        virtual bool SubscribeSchool(const std::string& code);
        virtual void RequestSellBuy(const std::vector<std::string>& codes);
        virtual void RequestMinuteKBars(const std::string& code);
        virtual void RequestStockChipData(const std::string& code);
        virtual void RequestPoolHistoryV5(bool shortSide);
        virtual void RequestWarningsV5(int kind);
        virtual void RequestToken();
        // Hands {"sell":s,"buy":b} to the stock feed's quote of code.
        virtual void ApplySellBuy(const std::string& code, int sell, int buy);
    };
    static void SetServices(Services* services);
    static Services& GetServices();

    // One record of the data service's sell/buy reply.
    struct SellBuyRecord {
        std::string code;
        int sell = 0;
        int buy = 0;
    };
    // The current reply's records, copied under the list's lock.
    static std::vector<SellBuyRecord> CopySellBuyRecords();

    // Shared by every signal list: the display mode (0..3) and whether the
    // mini charts draw the volume-peak line.
    static int CurrentMode;
    static bool ShowVolumePeak;

    explicit ViewStockUI(ViewPageframeUI* host);
    ~ViewStockUI() override;

    const char* GetClassName() const override { return "ViewStockUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "viewstockui.xml"; }

    void RefreshRows() override;
    std::unique_ptr<StockInfo> CreateRow(const std::string& code) override;
    int RowHeight() const override;

    // Sorting: a click on a rank button cycles its column through none,
    // descending and ascending; null only re-arms the kept sort.
    void OnSortClick(Control* sender);
    void ApplySort();
    // Release of a mode button (anything else chooses mode 0).
    void SelectMode(Control* sender);
    void OnVPRelease(Control* sender, int button, int x, int y);
    void OnSellBuyReply();

    // Drawing (the row templates stamped at (dx, dy)).
    void PaintRows(Control* panel);
    void DrawRow(Control* panel, MyStockInfo& row, int dx, int dy);
    // One row's paint, part by part.
    struct RowPaint;
    void DrawSignBadges(Control* panel, MyStockInfo& row);
    // The pool and warning letters from the label's left edge, within room
    // pixels: a cell as wide as the label is high for each where they fit,
    // else one word as wide as the room, in a smaller size where needed.
    void DrawSignLetters(Control* label, MyStockInfo& row, int room);
    void DrawMiniChart(Control* panel, MyStockInfo& row);
    void DrawChipCells(Control* panel, MyStockInfo& row);

    // The template control of a set (0..4), or null.
    Control* GetTemplate(int set, int entry) const;
    int GetSortColumn() const { return sortColumn_; }
    int GetSortDirection() const { return sortDirection_; }
    const std::set<std::string>& GetPendingSellBuy() const { return pendingSellBuy_; }
    float GetSellBuyCountdown() const { return sellBuyCountdown_; }
    const SignalSources& GetSources() const { return sources_; }
    MyStockInfo* FindRowByFeedKey(const std::string& key) const;

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    void BuildTemplateSets();
    // Refits the layout at the width's scale on both axes when the page area
    // would squeeze it in height.
    void KeepRowsInProportion(int width, int height);
    void UpdateRow(MyStockInfo& row, float dt);
    void RunSchoolChain(float dt);
    void OnListPress(Control* sender, int button, int x, int y);
    void OnListDrag(Control* sender, int x, int y);
    void OnListRelease(Control* sender, int button, int x, int y);
    void PaintModeButton(Control* sender);
    void RebuildRow(MyStockInfo& row);

    Control* rankButtons_[kRankColumns] = {};
    Label* arrowLabels_[kRankColumns] = {};
    Button* modeButtons_[kModes] = {};
    Button* vpButton_ = nullptr;
    Control* templateSets_[kTemplateSets][kTemplateNames] = {};
    float sortCountdown_ = 0;
    float sellBuyCountdown_ = 0;
    std::set<std::string> pendingSellBuy_;
    bool refreshPending_ = false;
    float schoolTimers_[6] = {};
    int sortColumn_ = 0;
    int sortDirection_ = 0;
    SignalSources sources_;
    // Codes whose three School topics are active on schoolClient_, since its
    // subscriptions were last dropped (its clear count then).
    std::unordered_set<std::string> schoolSubscribed_;
    const SchoolStomp* schoolClient_ = nullptr;
    uint32_t schoolClears_ = 0;
};

// One row of the signal list: the stock's quote with the School signals,
// pool and warning letters, sign badges and chip cells derived from it.
// Rebuild recomputes them; drawing is the list's.
class ViewStockUI::MyStockInfo : public StockInfo {
public:
    struct Cell {
        std::string text;
        Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
        Color fillColor{0.0f, 0.0f, 0.0f, 1.0f};
    };
    // Signal cells, in order.
    enum { kH2, kL2, kHL2, kV, kMA5, kFork, kRobot, kWind, kSignalCells };
    static constexpr int kChipCells = 8;

    explicit MyStockInfo(const std::string& code);
    ~MyStockInfo() override;

    // Recomputes the row from the quote, the School subscriptions and the
    // indexed lists; nothing for a code outside the stock table.
    void Rebuild(const SignalSources& sources);
    // A lost feed connection takes the School feed's topics with it: until
    // the code's topics give values again, the watch and battery digits,
    // the robot value and the pool letter keep what the topics gave last.
    void MarkFeedLost() override;
    // The day's reset: the School values are yesterday's.
    void Clear(bool keepTexts) override;

    int watchLevel = 0;
    int batteryLevel = 0;
    float forkValue = 0;
    std::string watchText;
    std::string batteryText;
    std::string signLetters;
    std::vector<StockSignPreset*> signs;  // not owned
    Cell chipCells[kChipCells];
    Cell signalCells[kSignalCells];
    bool hasChipData = false;
    bool chipRequested = false;
    // Set by a lost feed until the School topics of the code answer again.
    bool schoolKept = false;
    // A page's note shown instead of the sign badges when not empty.
    std::string stateText;
    Color stateColor{1.0f, 1.0f, 1.0f, 1.0f};
    // The change part of the price text (what follows the price), and the
    // same broken onto a second line before its "(".
    std::string changePart;
    std::string changePart2;
};
