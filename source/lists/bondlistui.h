#pragma once
#include "Vexo/base/color.h"
#include "Vexo/display/shaperect.h"
#include "source/frame/customui.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

class Control;
class ListBox;

// Today's convertible bonds: a five-column list, one row per bond of the
// data service's today-CB list (label, days to its date, three figures),
// fewest days first. Every showing asks for the list; only a reply without
// error rebuilds the rows, so a failed one keeps what is shown. Owners size,
// place and show it. Main thread only.
class BondListUI : public CustomUI {
public:
    static constexpr int kColumns = 5;
    // Bonds this close to their date are marked.
    static constexpr int kWarningDays = 180;

    struct Row {
        std::string texts[kColumns];
        Color colors[kColumns] = {Color(0, 0, 0, 1), Color(0, 0, 0, 1), Color(0, 0, 0, 1), Color(0, 0, 0, 1),
                                  Color(0, 0, 0, 1)};
        int32_t days = 0;
    };

    BondListUI();
    ~BondListUI() override;

    const char* GetClassName() const override { return "BondListUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "bondlistui.xml"; }

    // Whole days from now to the "yyyymmdd" date at now's time of day,
    // never negative; a text that is not eight digits gives 0.
    static int DaysUntil(const std::string& date, const tm& now);

    // The rows again from the data service's list, sorted by days.
    void Rebuild();
    // No items and no rows.
    void ClearRows();
    const std::vector<std::unique_ptr<Row>>& GetRows() const { return rows_; }
    ListBox* GetList() const { return list_; }

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

private:
    bool DrawCell(int item, const ShapeRect& rect);

    Control* bgPanel_ = nullptr;
    ListBox* list_ = nullptr;
    std::vector<std::unique_ptr<Row>> rows_;
};
