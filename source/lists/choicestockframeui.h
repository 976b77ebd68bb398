#pragma once
#include "source/frame/childuislot.h"
#include "source/frame/customui.h"
#include "source/lists/bondlistui.h"
#include "source/lists/viewpageframeui.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Control;

// Twenty ready-made stock selections behind twenty page buttons: School
// lists (rising stocks, pool histories, signal boards, pools, gaps,
// Bollinger lists, long and short) and the data service's pre-open rankings
// fill the list of an embedded page frame; page 20 shows the convertible-
// bond list instead. Data events only mark a refresh, done once in the next
// frame. Every showing returns to page 1. Main thread only.
class ChoiceStockFrameUI : public CustomUI {
public:
    static constexpr int kPages = 20;
    static constexpr int kBondPage = 20;

    ChoiceStockFrameUI();
    ~ChoiceStockFrameUI() override;

    const char* GetClassName() const override { return "ChoiceStockFrameUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "choicestockframeui.xml"; }

    // Makes button's page the chosen one (down, not pickable) and rebuilds.
    void ChoosePage(Control* button);
    // The chosen page, 1..20 (the start page when no button is down).
    int GetPage() const;
    // Rebuilds the list from the chosen page's source; reset also swaps the
    // page frame and the bond list and sends a ranking's request.
    void Refresh(bool reset);
    // The codes of page's source as they stand, subscribing a School topic
    // first; reset sends a ranking page's request.
    static std::vector<std::string> SourceCodes(int page, bool reset);

    Button* GetPageButton(int page) const;
    ViewPageframeUI* GetPageFrame() { return pageFrame_.Get(*this); }
    BondListUI* GetBondList() { return bondList_.Get(*this); }
    bool IsRefreshPending() const { return refreshPending_; }

    void OnCreate(CreateContext* context) override;
    void OnUnload() override {}
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

private:
    Control* bgPanel_ = nullptr;
    Control* topPanel_ = nullptr;
    Button* pageButtons_[kPages] = {};
    ChildUISlot<ViewPageframeUI> pageFrame_;
    ChildUISlot<BondListUI> bondList_;
    int startPage_ = 0;
    bool refreshPending_ = false;
};
