#pragma once
#include "Vexo/base/refcountable.h"
#include "source/frame/customui.h"
#include "source/frame/pageoperations.h"
#include "source/market/gamecenter.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;
class Edit;
class Label;
class ScrollBar;

// The modal dialog that decides which of the member's watch-list groups
// hold one stock: every group with its mark, toggled by a click; OK saves
// the whole group list with the stock at the front of every newly checked
// group and out of every unchecked one. A group already holding the most
// stocks keeps its real mark and cannot be toggled, so OK never drops a
// stock the user did not take out. A successful save is announced to every
// window (event 42). Main thread only.
class AddStockUI : public CustomUI, public PageOperations {
public:
    // Stocks a group holds at most.
    static constexpr int kMaxStocks = 50;

    struct GroupRow {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool checked = false;
        // The group held the most stocks when the row was built.
        bool full = false;
        std::string groupId;
        std::string groupName;
        RefPtr<GameCenter::StockGroup> group;
    };

    AddStockUI();
    ~AddStockUI() override;

    const char* GetClassName() const override { return "AddStockUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "addstockui.xml"; }

    // A code the stock table knows becomes the stock and titles the dialog;
    // any other code changes nothing.
    void SetStock(const std::string& code) override;
    const std::string& GetStock() const { return code_; }
    const std::vector<std::unique_ptr<GroupRow>>& GetRows() const { return rows_; }
    // The row at a point of the list (list coordinates), or null.
    GroupRow* RowAt(int x, int y) const;

    void RebuildRows();
    void LayoutRows();

    void OnListMouseDown(Control* sender, int button, int x, int y);
    void OnListMouseMove(Control* sender, int x, int y);
    void OnListMouseUp(Control* sender, int button, int x, int y);
    void OnListPaint(Control* sender);
    void OnNameEditMouseDown(Control* sender, int button, int x, int y);
    void OnOkButton(Control* sender);
    void OnCancelButton(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void OnVisibleChanged(bool visible) override;
    void OnSize(int width, int height) override;
    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    Control* list_ = nullptr;
    Control* groupPanel_ = nullptr;
    Control* fullPanel_ = nullptr;
    Control* linePanel_ = nullptr;
    Button* checkBox_ = nullptr;
    // The layout's tick: shown only on the rows of the groups that hold the stock.
    std::string checkMark_;
    Label* title_ = nullptr;
    Label* groupLabel_ = nullptr;
    Edit* nameEdit_ = nullptr;
    Control* ok_ = nullptr;
    Control* cancel_ = nullptr;
    ScrollBar* scrollBar_ = nullptr;
    std::vector<std::unique_ptr<GroupRow>> rows_;
    GroupRow* pressed_ = nullptr;
    std::string code_;
};
