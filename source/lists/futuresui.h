#pragma once
#include "source/frame/customui.h"
#include "source/lists/futurequote.h"

#include <memory>
#include <string>
#include <vector>

class Control;
class Label;
class ScrollBar;

// Every stock futures contract of the futures table with its live quote:
// last price, change, change percent, volume, spread and spread ratio. Six
// column headers sort the list (descending, ascending, descending again);
// it scrolls by dragging, by the wheel and by its bar. Rows subscribe to the
// futures feed once they have been in view, and a row without a reference
// price yet takes no room.
//
// Main thread only; the rows read the feed's quotes as they draw.
class FuturesUI : public CustomUI {
public:
    static constexpr int kColumns = 6;
    static constexpr int kVolumeColumn = 3;
    static constexpr float kSortDelay = 0.01f;

    struct QuoteRow : FutureQuote {
        // Refreshes the quote and, when that gives a change, the six texts.
        bool FormatTexts(BrisvaneFutureStomp* feed = nullptr);

        int32_t offset = 0;
        int32_t height = 0;
        std::string priceText, volumeText, changeText, changePercentText, spreadText, spreadRatioText;
        bool hasTexts = false;
        bool inView = false;
    };

    FuturesUI();
    ~FuturesUI() override;

    const char* GetClassName() const override { return "FuturesUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "futuresui.xml"; }

    // Rows for every contract with an underlying stock, then a snapshot request.
    void BuildList();
    void ClearRows();
    // Row offsets (rows without texts take no room) and the scroll range.
    void Layout();
    // A header or arrow click: that column descending, then ascending, ...
    void SortByHeader(Control* clicked);
    void Sort();
    // After-paint of the list panel.
    void DrawRows(Control* panel);
    // Texts of the rows whose code or topic is the text; true when one matched.
    bool RefreshRows(const std::string& key);

    const std::vector<std::unique_ptr<QuoteRow>>& GetRows() const { return rows_; }
    int GetSortColumn() const { return sortColumn_; }
    float GetSortCountdown() const { return sortCountdown_; }
    // The sort direction a column's arrow caption holds: 1, 2 or 0.
    int GetDirection(int column) const;
    Label* GetHeader(int column) const { return Valid(column) ? headers_[column] : nullptr; }
    Label* GetArrow(int column) const { return Valid(column) ? arrows_[column] : nullptr; }
    ScrollBar* GetScrollBar() const { return scrollBar_; }
    Control* GetListPanel() const { return listPanel_; }

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnActivate(bool active) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;

private:
    static bool Valid(int column) { return column >= 0 && column < kColumns; }
    void PaintValue(Label* stamp, const std::string& text, const Color* colour, int dy);
    void ResetSubscriptions();

    Control* bgPanel_ = nullptr;
    Control* listPanel_ = nullptr;
    ScrollBar* scrollBar_ = nullptr;
    Control* linePanel_ = nullptr;
    Control* boardPanel_ = nullptr;
    Label* nameLabel_ = nullptr;
    Label* priceLabel_ = nullptr;
    Label* volumeLabel_ = nullptr;
    Label* diffLabel_ = nullptr;
    Label* diffRateLabel_ = nullptr;
    Label* spreadLabel_ = nullptr;
    Label* spreadRateLabel_ = nullptr;
    Label* headers_[kColumns] = {};
    Label* arrows_[kColumns] = {};
    Control* backButton_ = nullptr;

    std::vector<std::unique_ptr<QuoteRow>> rows_;
    int sortColumn_ = kVolumeColumn;
    float sortCountdown_ = 0;
};
