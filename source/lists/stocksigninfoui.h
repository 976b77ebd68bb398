#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>

class Control;
class ListBox;

// The modal legend of the stock-sign badges: a fixed selection of signs of
// the stock-sign table, each as its badge and its description wrapped to
// the second column. The list grows upward from the bottom bar, which stays
// where the layout put it, and the dialog stays centred. Main thread only.
class StockSignInfoUI : public CustomUI {
public:
    // The signs listed, in this order; others are not explained here.
    static constexpr int kSignOrder[] = {1, 2, 3, 11, 10, 4, 5, 6, 12};

    StockSignInfoUI();
    ~StockSignInfoUI() override;

    const char* GetClassName() const override { return "StockSignInfoUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "stocksigninfoui.xml"; }

    // Rebuilds the list's item pairs (sign id or "" for a continuation row,
    // one description line) and sizes it to show every row.
    void FillLegend();
    void OnOkClick(Control* sender);
    // Replaces the list box's drawing of one cell.
    bool DrawLegendItem(Control* sender, int item, const ShapeRect& rect);

    ListBox* GetList() const { return listBox_; }
    int GetListGap() const { return listGap_; }

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void OnSize(int width, int height) override;
    void Relayout() override;

private:
    Control* topPanel_ = nullptr;
    Control* boardPanel_ = nullptr;
    Control* bottomPanel_ = nullptr;
    Control* okButton_ = nullptr;
    Control* titleLabel_ = nullptr;
    ListBox* listBox_ = nullptr;
    int listGap_ = 0;
};
