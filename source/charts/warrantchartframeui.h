#pragma once
#include "Vexo/base/refcountable.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class HTMLViewer;
class WarrantKChartUI;
class WarrantRealtimeChartUI;

// The page frame the warrant list shows over itself for one warrant: the
// intraday view (the warrant's intraday chart above, the underlying stock's
// below, each reading its own frame) or the daily K-line view, chosen by two
// buttons and remembered across showings, beside a table of the warrant's
// terms. The back button or Escape hides it; hiding drops the warrant's
// quote model.
//
// The list hands it a warrant (SetWarrant or kEventShowWarrant) before
// showing it. Layout
// "warrantchartframeui.xml". Main thread only.
class WarrantChartFrameUI : public ViewPageframeUI {
public:
    // kEventShowWarrant, aimed at the frame, hands it a warrant record in the
    // event's object (how lower areas, which make the frame by its class
    // name, pass one).
    enum View { kIntradayView = 0, kKLineView = 1 };

    // owner: the warrant list's page frame, whose stock is the underlying.
    explicit WarrantChartFrameUI(CustomUI* owner);
    ~WarrantChartFrameUI() override;

    const char* GetClassName() const override { return "WarrantChartFrameUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "warrantchartframeui.xml"; }

    // Holds the warrant (the same record again changes nothing) and writes
    // its terms into the info viewer.
    void SetWarrant(GameCenter::WarrantItem* warrant);
    GameCenter::WarrantItem* GetWarrant() const { return warrant_.Get(); }
    // Button 1 shows the K-line view, any other the intraday view.
    void ChooseView(Control* button);
    // The info viewer's lines for the warrant: label and value, fifteen rows.
    static std::vector<std::string> InfoLines(const GameCenter::WarrantItem& warrant);

    CustomUI* GetOwner() const { return owner_; }
    WarrantRealtimeChartUI* GetWarrantPage() const { return warrantPage_; }
    WarrantRealtimeChartUI* GetUnderlyingPage() const { return underlyingPage_; }
    WarrantKChartUI* GetKLinePage() const { return klinePage_; }
    Button* GetViewButton(int view) const;
    int GetView() const { return view_; }
    // The names the frame binds beside the page frame's, for the layout check.
    static const std::vector<std::string>& OwnBoundNames();

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

    // Page-frame slots.
    void Refresh() override;
    CustomUI* CreateListView() override { return nullptr; }
    void ShowLastPage() override;

private:
    void OnBack(Control* sender);
    void ClosePages();

    Button* backButton_ = nullptr;
    Button* viewButtons_[2] = {};
    HTMLViewer* infoViewer_ = nullptr;
    CustomUI* owner_ = nullptr;
    WarrantRealtimeChartUI* warrantPage_ = nullptr;
    WarrantRealtimeChartUI* underlyingPage_ = nullptr;
    WarrantKChartUI* klinePage_ = nullptr;
    RefPtr<GameCenter::WarrantItem> warrant_;
    // The view last chosen, shown again at the next showing.
    int view_ = kIntradayView;
};
