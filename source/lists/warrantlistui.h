#pragma once
#include "Vexo/base/color.h"
#include "Vexo/base/refcountable.h"
#include "source/frame/customui.h"
#include "source/market/gamecenter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class Label;
class ListBox;
class ScrollBar;
class ViewPageframeUI;
class WarrantFilterUI;

// The analysis page of the warrants issued on the page frame's stock (the
// underlying): one row per warrant with its snapshot quote, exercise and
// break-even prices, how far the underlying is in or out of the money,
// exercise ratio, leverage and remaining days. Tabs choose calls or puts, a
// drop-down one issuer, a preset button or the filter dialog narrows the
// rows, ten headers sort them, and a tap opens the warrant chart frame over
// the page. A caption shows the net money flow of the underlying's warrants.
//
// Data for one underlying: reset, 0.01 s later the warrants (186), then
// their snapshots (161), then the money flows (187). Every reply rebuilds
// the rows from the data service's list, so a second reply never doubles
// them. Layout "warrantlistui.xml". Main thread only.
class WarrantListUI : public CustomUI {
public:
    static constexpr int kHeaders = 10;
    static constexpr int kCells = 13;
    // Characters of a name's tail: the issuer (two), then the terms.
    static constexpr size_t kTailUnits = 7;
    static constexpr int kInitialSortColumn = 2;
    static constexpr float kFirstRequestDelay = 0.01f;
    static constexpr float kResortDelay = 0.01f;
    // The preset filter: near the money with time left.
    static constexpr float kPresetInOutBelow = 30.0f;
    // The chart frame a tap opens over the list, and the event that hands it
    // the tapped warrant (the record in the event's object).
    static constexpr const char* kChartFrameClass = "WarrantChartFrameUI";
    static constexpr int kChartEventShowWarrant = 2;
    static constexpr int kPresetDaysAbove = 30;


    struct Cell {
        std::string text;
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
    };

    // The markers, words and colours rows are written with, read from the
    // string table once per pass rather than once per cell.
    struct RowTexts {
        std::string callMarker, putMarker, outWord, inWord;
        Color callColor, putColor, outColor, inColor;
        static RowTexts Load();
    };

    // One warrant of the list.
    struct WarrantRow {
        int32_t kind = 0;  // 1 call, 2 put, 0 neither
        float price = 0;
        int32_t volume = 0;
        float perShare = 0;  // price / exercise ratio, 0 for a ratio <= 0
        float realPrice = 0;
        float inOutPercent = 0;
        float premiumPercent = 0;
        std::string issuer;
        Cell cells[kCells];
        uint8_t hasQuote = 0;
        uint8_t shown = 0;
        RefPtr<GameCenter::WarrantItem> item;
        int32_t y = 0;
        int32_t height = 0;

        const std::string& Code() const;
        // Price, volume, the name's pieces, the kind and every cell but 10.
        void FillFromMatch(const GameCenter::StockMatch& match) { FillFromMatch(match, RowTexts::Load()); }
        void FillFromMatch(const GameCenter::StockMatch& match, const RowTexts& texts);
        // The premium, the in/out value and cell 10 against the underlying
        // price x; nothing for x <= 0, and the in/out value is kept for a
        // break-even price of 0.
        void UpdateMoneyness(float x) { UpdateMoneyness(x, RowTexts::Load()); }
        void UpdateMoneyness(float x, const RowTexts& texts);
    };

    // A name cut into its head and its tail of the last seven UTF-16 units,
    // narrowed back to UTF-8; a surrogate pair on the cut goes whole to the
    // tail. Names of seven units or fewer are all head.
    static void SplitName(const std::string& name, std::string& head, std::string& tail, std::string& issuer);
    // The colour of a string whose text is "#rrggbb".
    static Color StringColor(int id);
    // Call colour when x < y, put colour when x > y, white when equal.
    static Color CompareColour(float x, float y);
    // The caption of a header's sort mark for its state: 1 sorts the
    // column largest first, 2 smallest first, 3 not at all.
    static std::string ArrowCaption(int number);

    explicit WarrantListUI(ViewPageframeUI* host);
    ~WarrantListUI() override;

    const char* GetClassName() const override { return "WarrantListUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "warrantlistui.xml"; }

    void ResetForUnderlying();
    void DeleteRows();
    void SortRows();
    void Rebuild();
    // Presses the tab (BuyButton or SellButton) and releases the other.
    void SelectSide(Control* button);
    void ShowMoneyFlow();
    // The shown row under the page point, or null (all bounds exclusive).
    WarrantRow* RowAt(int x, int y) const;
    // A click on header a (its label or arrow label).
    void ClickHeader(int a);
    // The issuer drop-down's row i was picked.
    void PickIssuer(int i);
    // The filter dialog, made and opened on first use; null when it fails.
    WarrantFilterUI* GetFilterDialog();
    // Pointer on the list panel (panel coordinates).
    void PressList(int x, int y);
    void DragList(int x, int y);
    void ReleaseList(int x, int y);

    const std::vector<std::unique_ptr<WarrantRow>>& GetRows() const { return rows_; }
    const std::string& GetUnderlying() const { return underlying_; }
    const std::string& GetIssuerFilter() const { return issuerFilter_; }
    int GetSortColumn() const { return sortColumn_; }
    float GetRequestTimer() const { return requestTimer_; }
    float GetSortTimer() const { return sortTimer_; }
    float GetLastUnderlyingPrice() const { return lastUnderlyingPrice_; }
    // The warrant chart frame shown over the list (made by its class name),
    // or null when no such page could be opened.
    CustomUI* GetChartFrame() const { return chartFrame_; }
    ViewPageframeUI* GetHost() const { return host_; }
    // The names the page binds, for the layout check.
    static const std::vector<std::string>& BoundNames();

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnChildClosed(UI* child, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

private:
    void OnWarrants(int code);
    void OnSnapshots();
    void DrawRows(Control* panel);
    void DrawTabOutline(Control* button);
    void OnSelectButtonUp();
    bool PassesFilters(const WarrantRow& row, int side);
    int ArrowNumber(int index) const;
    static int PriceLeft(Label* label);

    ViewPageframeUI* host_ = nullptr;
    Control* bgPanel_ = nullptr;
    Control* itemListPanel_ = nullptr;
    Control* linePanel_ = nullptr;
    Control* noDataPanel_ = nullptr;
    Control* noDataLabel_ = nullptr;
    Label* flowLabels_[2] = {};
    Label* nameLabels_[2] = {};
    Label* priceLabels_[2] = {};
    Label* firstLabels_[2] = {};
    Label* volumeLabel_ = nullptr;
    Label* execPriceLabel_ = nullptr;
    Label* realPriceLabel_ = nullptr;
    Label* inOutPriceLabel_ = nullptr;
    Label* execRatioLabel_ = nullptr;
    Label* leverageLabel_ = nullptr;
    Label* restDayLabel_ = nullptr;
    Control* headerLabels_[kHeaders] = {};
    Label* arrowLabels_[kHeaders] = {};
    ScrollBar* scrollBar_ = nullptr;
    Button* buyButton_ = nullptr;
    Button* sellButton_ = nullptr;
    Control* filterButton_ = nullptr;
    Button* presidentButton_ = nullptr;
    Button* selectButton_ = nullptr;
    Button* selectOpenButton_ = nullptr;
    ListBox* selectListBox_ = nullptr;
    WarrantFilterUI* filterDialog_ = nullptr;
    CustomUI* chartFrame_ = nullptr;
    std::vector<std::unique_ptr<WarrantRow>> rows_;
    WarrantRow* pressedRow_ = nullptr;
    int sortColumn_ = kInitialSortColumn;
    std::string underlying_;
    std::string issuerFilter_;
    float lastUnderlyingPrice_ = 0;
    float requestTimer_ = 0;
    float sortTimer_ = 0;
};
