#pragma once
#include "source/lists/viewpageframeui.h"

// The page frame without a stock list view: the page area fills the whole
// frame. The main frame shows one for a stock opened from anywhere.
class ViewPageframeLiteUI : public ViewPageframeUI {
public:
    ViewPageframeLiteUI() { SetName("ViewPageframeLiteUI"); }

    const char* GetClassName() const override { return "ViewPageframeLiteUI"; }
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<ViewPageframeLiteUI>(); }

    void OnCreate(CreateContext* context) override;
    void Relayout() override { ViewPageframeUI::Relayout(); }
    CustomUI* CreateListView() override { return nullptr; }
};
