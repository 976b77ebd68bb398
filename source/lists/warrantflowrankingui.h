#pragma once
#include "source/lists/custompageframeui.h"

#include <cstdint>
#include <memory>
#include <string>

// The warrant money-flow ranking: three groups by the size of a stock's net
// flow, (first - second) x 0.1; the long side lists positive flows largest
// first, the short side negative ones most negative first, 50 at most, each
// row noting its net flow. The data service's list is asked for 0.1 s after
// every showing and then once a minute; its reply (event 187, whatever its
// error code) refills the list from what the service holds.
class WarrantFlowRankingUI : public CustomPageFrameUI {
public:
    static constexpr int kMaxRows = 50;
    static constexpr float kRefreshSeconds = 60.0f;
    static constexpr float kFirstRequestSeconds = 0.1f;

    struct GroupInfoItem : GroupInfo {
        int32_t kind = 0;  // 0: |net| < 1000, 1: below 5000, 2: 5000 and over
    };

    WarrantFlowRankingUI();
    ~WarrantFlowRankingUI() override;

    const char* GetClassName() const override { return "WarrantFlowRankingUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "warrantflowrankingui.xml"; }

    // The net flow of a record's two values, in single precision.
    static float NetFlow(float first, float second);
    // The group kind of a net flow, or -1 for one that is not a number.
    static int KindOf(float net);

    // The three groups again, keeping the selected one by its key.
    void RebuildGroups() override;
    // The selected group's rows from the data service's list.
    void FillList();
    float GetCountdown() const { return countdown_; }

    void SelectGroup(GroupInfo* group) override;
    void SelectType(Control* button) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    float countdown_ = 0.0f;
};
