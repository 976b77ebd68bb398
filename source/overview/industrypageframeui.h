#pragma once
#include "Vexo/base/color.h"
#include "source/lists/viewpageframeui.h"
#include "source/overview/squarifiedtreemap.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class Label;
class ScrollBar;
struct ShapeRect;

// The industry page of the main frame: a page frame (stock list and
// analysis pages) that also shows, for one classification (sectors, share
// groups or concepts) and one period, a two-column bar list of the sectors
// that rose and fell and a heat map of up to 15 of them. Choosing a sector
// in the list or the heat map loads its stocks into the stock list.
//
// While shown it asks for the long and short rankings, then the summary,
// again every 60 s. Main thread only: the data service's lists are read one
// record at a time under their locks, each record held by a reference.
class IndustryPageframeUI : public ViewPageframeUI {
public:
    static constexpr int kClassifications = 3;
    static constexpr int kPeriods = 5;
    static constexpr int kSortKinds = 3;
    static constexpr int kMaxCells = 15;

    // One sector of the list, built from a data-service record.
    struct SectorRow {
        int x = 0;
        int y = 0;
        int height = 0;
        std::string key;
        std::string name;
        float barLength = 0;
        float ratio = 0;
        float value = 0;
        // The money flow amountText writes: the bar under it shows it.
        float amount = 0;
        std::string amountText;
        float changePercent = 0;
        std::string changeText;
        std::string cellText;
        Color colour{0, 0, 0, 1};
    };

    IndustryPageframeUI();
    ~IndustryPageframeUI() override;

    const char* GetClassName() const override { return "IndustryPageframeUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "industrypageframeui.xml"; }

    void RebuildRows();
    void ArrangeRows();
    void FillStockList();
    void DrawRows(Control* panel);
    void DrawHeatMap(Control* panel);
    // The width of each of the list's two columns: the falling column
    // starts this far right of the list's left edge.
    int ColumnWidth() const;
    // The row at a window point in the list (null when none).
    SectorRow* RowAt(int x, int y);
    // The row of the heat-map cell at a point relative to the map (null when none).
    SectorRow* CellAt(int x, int y);
    void OnFuncButton(Control* button);
    void OnDayButton(Control* button);
    void OnSortButton(Control* button);
    // Shows a sector's stocks and names the page after it.
    void ChooseRow(const SectorRow* row);

    // A row from a record's values for the sort kind: the first value, the
    // change percent (fourth) or the second value.
    static SectorRow MakeRow(const std::string& key, const std::string& name, float first, float second,
                             float fourth, int sortKind);
    // What a heat-map cell may show of its row, the fullest first: the name
    // over its change, the name in two lines over its change, the name
    // alone, the name in two lines. The first whose type fits the cell at
    // SmallestCellTextSize or more is drawn; none, when none does.
    static std::vector<std::string> CellCaptions(const SectorRow& row);
    // The smallest type a cell's text is drawn with: three quarters of the
    // cell label's own.
    static int SmallestCellTextSize(int fontSize);
    // The heat-map weight of a row under the sort kind.
    static double WeightOf(const SectorRow& row, int sortKind);
    // The colour of a row's bar: its amount's sign; null for no bar.
    static const Color* BarColour(const SectorRow& row);

    int GetKind() const { return kind_; }
    int GetClassificationIndex() const { return classIndex_; }
    int GetSortKind() const { return sortKind_; }
    int GetPeriod() const { return period_; }
    float GetRefreshCountdown() const { return countdown_; }
    const std::string& GetSelectedName() const { return selectedName_; }
    const std::vector<std::unique_ptr<SectorRow>>& GetRows() const { return rows_; }
    const std::vector<TreemapItem>& GetWeights() const { return weights_; }
    const std::vector<TreemapRect>& GetCells() const { return cells_; }

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

private:
    void SortRows();
    void OnListPress(Control* panel, int button, int x, int y);
    void OnListRelease(Control* panel, int button, int x, int y);
    void OnMapPress(Control* panel, int button, int x, int y);
    void OnMapRelease(Control* panel, int button, int x, int y);
    void SetTitle(const std::string& text);
    std::string GetTitle() const;

    Label* topLabel_ = nullptr;
    Control* basePanel_ = nullptr;
    Control* listPanel_ = nullptr;
    Control* mapPanel_ = nullptr;
    Control* rowLine_ = nullptr;
    Control* columnLine_ = nullptr;
    Label* rateLabel_ = nullptr;
    Label* nameLabel_ = nullptr;
    Label* diffLabel_ = nullptr;
    Label* hintLabel_ = nullptr;
    Button* funcButtons_[kClassifications] = {};
    Button* dayButtons_[kPeriods] = {};
    Button* sortButtons_[kSortKinds] = {};
    ScrollBar* scrollBar_ = nullptr;
    Control* frameBg_ = nullptr;

    std::vector<std::unique_ptr<SectorRow>> rows_;
    const SectorRow* pressedRow_ = nullptr;
    int classIndex_ = 0;
    int kind_ = 1;
    int sortKind_ = 0;
    int period_ = 0;
    float countdown_ = 0;
    std::string selectedName_;
    std::vector<TreemapItem> weights_;
    std::vector<TreemapRect> cells_;
};
