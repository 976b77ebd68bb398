#pragma once
#include "source/frame/customui.h"
#include "source/market/gamecenter.h"

#include <string>
#include <vector>

class Button;
class Control;
class ListBox;
struct ShapeRect;

// The sector ranking page: the market's sectors ranked three ways (by
// amount, by ratio, by change), each as a top list and a bottom list side
// by side. The date buttons choose the source: the live sector rankings or
// the sector summaries over 3, 5, 10 or 20 days. A press on a row opens that
// sector in the main frame's industry page.
//
// It answers the data service's replies whenever it is loaded, shown or
// not. Main thread only: the service's lists are read one record at a time
// under their locks.
class IndustryListUI : public CustomUI {
public:
    // The six lists, in the order of their row queues.
    enum List { kSpreadTop = 0, kSpreadBottom, kRatioTop, kRatioBottom, kDifTop, kDifBottom, kLists };
    static constexpr int kDates = 5;
    static constexpr int kColumns = 3;
    // The classification the page ranks (the data service's kind 0).
    static constexpr int kKind = 0;

    struct Row {
        std::string name;
        float value = 0;
        std::string valueText;
        std::string thirdText;
    };

    IndustryListUI();
    ~IndustryListUI() override;

    const char* GetClassName() const override { return "IndustryListUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "industrylistui.xml"; }

    void Rebuild();
    void SelectDate(Control* button);
    // Draws the visible cells of a list after its own paint, each drawing
    // step over all cells at once (bars, then lines, then texts) so that
    // every step goes out in one batch.
    void PaintRows(Control* list);
    // One cell in full (cell index over all cells, row by row; the cell
    // rectangle relative to the list).
    void PaintCell(Control* list, int item, const ShapeRect& rect);
    bool PaintHeader(Control* list, int column, const ShapeRect& rect);
    void PressRow(Control* list);

    // The three cells of a row: its bar fraction against the queue's scale
    // m (string 9 of |value| / m, 0 when m is 0), its value text and name,
    // and its third text.
    static void RowCells(const Row& row, float scale, std::vector<std::string>& items);
    // The larger |value| of the queue's first and last rows (0 when empty).
    static float QueueScale(const std::vector<Row>& queue);
    // Sets a list's column widths for its present texts, and the type size
    // its figure-and-name cells need to read in full (see the source).
    void FitColumns(ListBox* box);

    int GetDateIndex() const { return dateIndex_; }
    float GetLongTimer() const { return longTimer_; }
    float GetShortTimer() const { return shortTimer_; }
    const std::vector<Row>& GetRows(List list) const { return rows_[list]; }
    ListBox* GetList(List list) const { return lists_[list]; }

    void OnCreate(CreateContext* context) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

private:
    enum CellLayer { kBarLayer = 1, kLineLayer = 2, kTextLayer = 4, kAllLayers = 7 };
    void PaintCellLayers(ListBox* box, int item, const ShapeRect& rect, int layers);
    int ListIndex(const Control* list) const;
    void AppendRecords(GCArray<GameCenter::Industry>* source);
    void RequestSummary();

    Control* bgPanel_ = nullptr;
    Control* expPanel_ = nullptr;
    Control* columnPanels_[3] = {};
    ListBox* lists_[kLists] = {};
    Control* separators_[3] = {};
    Control* mainLabel_ = nullptr;
    Button* dateButtons_[kDates] = {};
    Button* backButton_ = nullptr;

    std::vector<Row> rows_[kLists];
    int nameSizes_[kLists] = {};
    int dateIndex_ = 0;
    float longTimer_ = 0;
    float shortTimer_ = 0;
};
