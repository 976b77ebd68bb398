#pragma once
#include "source/frame/pageoperations.h"
#include "source/lists/custompageframeui.h"

#include <cstdint>
#include <memory>
#include <string>

// The stocks at new highs (side 0) or new lows (side 1), five groups per
// side, each a list type of the School service (ids 0 to 4 and 5 to 9). The
// selected group's list is asked 0.1 s after showing, 0.01 s after choosing
// another group, then every 120 s while a group is selected; a reply for the
// selected group's type shows its first 50 stocks.
class NewHighLowListUI : public CustomPageFrameUI, public PageOperations {
public:
    static constexpr int kGroupsPerSide = 5;
    static constexpr int kGroupIds[2][kGroupsPerSide] = {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}};
    static constexpr size_t kMaxStocks = 50;
    static constexpr float kFirstRequestSeconds = 0.1f;
    static constexpr float kSwitchRequestSeconds = 0.01f;
    static constexpr float kRefreshSeconds = 120.0f;

    struct GroupInfoItem : GroupInfo {
        int32_t id = 0;  // the list type asked of the School service
    };

    NewHighLowListUI();
    ~NewHighLowListUI() override;

    const char* GetClassName() const override { return "NewHighLowListUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "newhighlowlistui.xml"; }

    // Chooses the side and group of an id 0 to 9; other ids do nothing.
    void SelectGroupById(int id) override;
    // The current side's groups again, keeping the selected one by its key.
    void RebuildGroups() override;
    float GetCountdown() const { return countdown_; }

    void SelectGroup(GroupInfo* group) override;
    void SelectType(Control* button) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    // The selected group's stocks from the School service's list.
    void FillFromSchool();

    float countdown_ = 0.0f;
};
