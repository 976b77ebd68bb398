#pragma once
#include "source/dialogs/warningui.h"
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/frame/stringids.h"
#include "source/overview/stockrankingui.h"
#include "source/overview/topstockui.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class GameCenter;
class HTMLViewer;
class Label;

// The listed market's overview page: sector and weight-stock bars, the
// up/down distribution with its per-minute trend, money-flow, institutional
// and School count labels, and a five-row ranking board. Data come from the
// data service (each set asked by a countdown timer and re-armed by its
// reply), the School service and the index and stock feeds. Replies and feed
// events are taken while the page is loaded, shown or not. Main thread only.
class Market1UI : public CustomUI {
public:
    static constexpr int kMarkets = 2;
    static constexpr int kCategories = 4;
    static constexpr int kBuckets = 12;
    static constexpr int kTrendMinutes = 270;
    // Minutes a trend series may hold: 09:00 to 23:59.
    static constexpr int kSeriesLimit = 900;
    static constexpr float kRetrySeconds = 5.0f;
    static constexpr float kSwitchRequestSeconds = 0.01f;
    static constexpr int kIndexTopicStrings[kMarkets] = {StringId::kMainContributionTopic,
                                                         StringId::kSecondContributionTopic};
    static const char* const kBucketNames[kBuckets];

    enum Timer {
        kTimerSessionMarks,
        kTimerSectorLong,
        kTimerSectorShort,
        kTimerWeightList,
        kTimerMoneyFlow,
        kTimerCorporate,
        kTimerMarketCorporate,
        kTimerUpDown,
        kTimerWeightSort,
        kTimerSchool,
        kTimerMoneyFlowRanking,
        kTimerTransactionRanking,
        kTimers
    };
    enum SectorKey { kKeyNone = -1, kKeyFlow = 0, kKeyRatio = 1, kKeySpread = 2 };

    struct SectorRow {
        std::string name;
        float flow = 0;
        float ratio = 0;
        float third = 0;
        float spread = 0;
    };
    struct WeightRow {
        std::string symbol;
        std::string name;
        std::string subscriptionId;
        bool hidden = false;
        float change = 0;
        std::string changeText = "0.00%";
    };
    using RankRow = StockRankingUI::RankingRow;
    using RankRows = StockRankingUI::Rows;
    struct Bucket {
        int position = 0;
        int count = 0;
    };
    // One up/down record as the builder reads it, outside any lock.
    struct UpDownRecord {
        std::string name;
        int count = 0;
        std::vector<std::pair<int, int>> points;  // HHMM, count
    };
    struct UpDownView {
        std::vector<Bucket> buckets;
        int maximum = 0;
        std::vector<int> series[4];  // up2, up4, down2, down4 by minute since 09:00
        int scale = 0;
    };

    Market1UI();
    ~Market1UI() override;

    const char* GetClassName() const override { return "Market1UI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "market1ui.xml"; }

    // Sector board.
    void MergeSectorRankings();
    void SortSectors(SectorKey key);
    void OnSectorKeyButton(Control* button);
    void PaintSectorBoard(Control* panel);
    void PressSectorBoard(Control* panel, int button, int x, int y);
    SectorKey GetSectorKey() const;
    std::vector<SectorRow>& GetSectorRows() { return sectors_; }
    float GetSectorScale(int side) const { return side == 0 ? leftScale_ : rightScale_; }

    // Weight-stock board.
    void BuildWeightRows();
    void RefreshWeightRow(WeightRow& row);
    void SortWeightRows();
    void PaintWeightBoard(Control* panel);
    void PressWeightBoard(Control* panel, int button, int x, int y);
    void OpenTopStocks(Control* button = nullptr);
    std::vector<WeightRow>& GetWeightRows() { return weights_; }
    TopStockUI* GetTopStock() { return topStock_.Peek(*this); }

    // Up/down distribution and trend.
    void BuildUpDown();
    // The view of a set of bucket records (the builder's arithmetic).
    static UpDownView BuildUpDownView(const std::vector<UpDownRecord>& records);
    // Minute since 09:00 of an HHMM time; -1 outside the series' range.
    static int TrendMinute(int hhmm);
    void PaintUpDownBars(Control* panel);
    void PressUpDownBars(Control* panel, int button, int x, int y);
    void PaintUpDownTrend(Control* panel);
    void MoveTrendCursor(Control* panel, int x, int y);
    void ToggleTrendCursor(Control* panel, int button, int x, int y);
    void SelectUpDownView(Control* button, int pointerButton = 0, int x = 0, int y = 0);
    // The rise/fall page a bucket caption opens: "+4" gives "up4".
    static std::string BucketPage(const std::string& caption);
    const UpDownView& GetUpDown() const { return upDown_; }
    bool IsCursorShown() const { return cursorShown_; }
    int GetCursorMinute() const { return cursorMinute_; }

    // Ranking board.
    bool ParseIndexContribution(const std::string& subscriptionId);
    void BuildRankLists(bool transaction);
    void SelectRankCategory(Control* button);
    void SelectRankMarket(Control* button);
    void PaintRankBoard(Control* panel);
    void PressRankBoard(Control* panel, int button, int x, int y);
    void ShowRankInfo(Control* button = nullptr);
    RankRows& GetRankRows(int side, int market, int category);
    int GetRankCategory() const { return category_; }
    int GetRankMarket() const { return market_; }
    WarningUI* GetWarning() { return warning_.Peek(*this); }

    // Labels.
    void ShowCorporate();
    static bool HoldsIndexCorporate(const GameCenter& center);
    void ShowSchoolCounts();
    void ShowSessionMarks();
    void ReleaseCountPanel(Control* panel, int button, int x, int y);

    float GetTimer(Timer timer) const { return timer >= 0 && timer < kTimers ? timers_[timer] : 0.0f; }
    void SetTimer(Timer timer, float seconds)
    {
        if (timer >= 0 && timer < kTimers)
            timers_[timer] = seconds;
    }
    const std::string& GetSubscriptionId(int market) const { return subscriptionIds_[market == 1 ? 1 : 0]; }
    // A control of the layout by name and type (Control, Label, Button or
    // HTMLViewer); null when missing.
    template <class T = Control>
    T* Widget(const std::string& name) const
    {
        return dynamic_cast<T*>(GetWidget(name.c_str()));
    }

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    void RunTimers(float dt);
    void SubscribeFeeds();
    void ResetTimers(bool onShow);
    // 401 asks a token; other failures re-arm the timer to the retry time.
    void OnFailure(int code, Timer retry);
    void ClearIndexIds();

    Control* bgPanel_ = nullptr;
    Control* sectorPanel_ = nullptr;
    Label* sectorName_ = nullptr;
    Label* sectorNum_ = nullptr;
    Button* keyButtons_[3] = {};
    Control* weightPanel_ = nullptr;
    Label* stockName_ = nullptr;
    Label* weightScore_ = nullptr;
    Control* udPanel_ = nullptr;
    Control* ratePanel_ = nullptr;
    Label* udNum_ = nullptr;
    Label* bull_ = nullptr;
    Label* bear_ = nullptr;
    Label* udLabels_[kBuckets] = {};
    Control* trendPanel_ = nullptr;
    Label* trendLabel_ = nullptr;
    Label* trendDate_ = nullptr;
    Control* xPanel_ = nullptr;
    Label* xLabel_ = nullptr;
    HTMLViewer* infoViewer_ = nullptr;
    Button* typeButtons_[2] = {};
    Control* itemList_ = nullptr;
    Control* rankLine_ = nullptr;
    Label* rankLabel_ = nullptr;
    Label* nameLabel_ = nullptr;
    Label* industryLabel_ = nullptr;
    Label* pointLabel_ = nullptr;
    Button* marketButtons_[kMarkets] = {};
    Button* categoryButtons_[kCategories] = {};
    Label* headers_[2] = {};
    Label* countLabels_[4] = {};

    std::string topics_[kMarkets];
    std::string subscriptionIds_[kMarkets];
    float timers_[kTimers] = {};
    std::vector<SectorRow> sectors_;
    float leftScale_ = 0;
    float rightScale_ = 0;
    std::vector<WeightRow> weights_;
    UpDownView upDown_;
    bool cursorShown_ = false;
    int cursorMinute_ = 0;
    float cursorX_ = 0;
    RankRows rankRows_[2][kMarkets * kCategories];
    int category_ = 0;
    int market_ = 0;
    ChildUISlot<WarningUI> warning_;
    ChildUISlot<TopStockUI> topStock_;
};
