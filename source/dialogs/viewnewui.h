#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>

class Control;
class Edit;
class Label;
class ListBox;

// The small dialog through which the chart wall gets one more stock: the
// user types the start of a stock number or a piece of a name, picks a row
// of the drop-down under the edit ("number name"), and OK hands the number
// to the parent wall (ViewBlockHost). The dialog stays open, so several
// stocks can be added in turn. It draws its frame from seven pieces
// stretched around "BgPanel", whose size is its design size. Main thread
// only.
class ViewNewUI : public CustomUI {
public:
    static constexpr int kFramePieces = 7;
    static constexpr int kEnterKey = 13;

    ViewNewUI();
    ~ViewNewUI() override;

    const char* GetClassName() const override { return "ViewNewUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "viewnewui.xml"; }

    Edit* GetEdit() const { return edit_; }
    ListBox* GetList() const { return list_; }
    Control* GetFramePiece(int i) const { return i >= 0 && i < kFramePieces ? frame_[i] : nullptr; }

    // Lists the matches of the edit's text; a single match goes straight
    // into the edit.
    void OnStockTextChanged(Control* edit);
    // A press on the edit starts over.
    void OnStockEditPress(Control* edit, int button, int x, int y);
    void OnStockListRelease(Control* list, int button, int x, int y);
    // The number in front of the edit's first blank to the parent wall.
    void OnOkButton(Control* button);
    // The close box and Escape: hides the dialog, which gives the wall back
    // its input.
    void Dismiss();

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    void OnSize(int width, int height) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    // Puts a row into the edit without searching again for it.
    void PutIntoEdit(const std::string& text);
    // The drop-down shown or hidden, the OK button the other way.
    void ShowList(bool show);

    Control* background_ = nullptr;
    Control* minPanel_ = nullptr;
    Control* frame_[kFramePieces] = {};
    Label* title_ = nullptr;
    ListBox* list_ = nullptr;
    Edit* edit_ = nullptr;
    Control* ok_ = nullptr;
    bool filling_ = false;
};
