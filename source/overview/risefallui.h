#pragma once
#include "source/frame/pageoperations.h"
#include "source/frame/stringids.h"
#include "source/lists/custompageframeui.h"

#include <memory>
#include <string>

// The stocks grouped by their rise (side 0) or fall (side 1), seven groups a
// side: the limit group of each side is a School list type (10 up, 11 down),
// the others are the data service's rise/fall buckets ("up8" .. "up0",
// "down8" .. "down0"). Requests follow the new-high page's timing; every
// selection refills the group from what the services hold, 50 stocks at most.
class RiseFallUI : public CustomPageFrameUI, public PageOperations {
public:
    static constexpr int kGroupsPerSide = 7;
    // Caption string ids; the key of each is the text of the next id.
    static constexpr int kGroupStrings[2][kGroupsPerSide] = {
        {StringId::kLimitUpGroup, StringId::kRise8Group, StringId::kRise6Group, StringId::kRise4Group,
         StringId::kRise2Group, StringId::kRise1Group, StringId::kRise0Group},
        {StringId::kLimitDownGroup, StringId::kFall8Group, StringId::kFall6Group, StringId::kFall4Group,
         StringId::kFall2Group, StringId::kFall1Group, StringId::kFall0Group}};
    static constexpr int kUpLimitType = 10;
    static constexpr int kDownLimitType = 11;
    static constexpr size_t kMaxStocks = 50;
    static constexpr float kFirstRequestSeconds = 0.1f;
    static constexpr float kSwitchRequestSeconds = 0.01f;
    static constexpr float kRefreshSeconds = 120.0f;

    RiseFallUI();
    ~RiseFallUI() override;

    const char* GetClassName() const override { return "RiseFallUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "risefallui.xml"; }

    // Chooses the side and group of a key ("up10", "down2", ...); an empty
    // or unknown key does nothing.
    void SelectGroupByName(const std::string& key) override;
    // The current side's groups again, keeping the selected one by its key.
    void RebuildGroups() override;
    // Fills a group's stocks from the School list or its bucket.
    void FillGroup(GroupInfo* group);
    float GetCountdown() const { return countdown_; }
    bool IsWaitingForCounts() const { return waitingForCounts_; }

    void SelectGroup(GroupInfo* group) override;
    void SelectType(Control* button) override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    void SendRequest(const GroupInfo& group);

    float countdown_ = 0.0f;
    // The bucket lists fill only buckets a count reply made: with none held
    // the counts go first and their reply asks for the lists.
    bool waitingForCounts_ = false;
};
