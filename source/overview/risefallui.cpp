/*
 * Shows stocks in groups by the size of their rise or fall and renews the chosen group on a
 * countdown. Selecting a group fills it from what the services already hold; a change of key also
 * arms a short countdown, and Update sends the request when it runs out. The reply selects the
 * same group again, which refills it. FillGroup and SendRequest both branch on the key, the two
 * limit groups going to SchoolStomp and the rest to GameCenter, so the two tests must stay alike.
 */
#include "source/overview/risefallui.h"

#include "Vexo/base/cslock.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolstomp.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// The values stand in the class. Before C++17 this definition gives the array the storage that
// looping over it needs; from C++17 on it merely repeats the declaration.
constexpr int RiseFallUI::kGroupStrings[2][RiseFallUI::kGroupsPerSide];

RiseFallUI::RiseFallUI() : CustomPageFrameUI("RiseFallUI") {}

RiseFallUI::~RiseFallUI() = default;

std::unique_ptr<UI> RiseFallUI::CreateInstance() const { return std::make_unique<RiseFallUI>(); }

void RiseFallUI::RebuildGroups()
{
    Groups groups;
    const int side = GetSide() == 1 ? 1 : 0;
    // Each entry is a caption id and the id after it must be the group's key, so the string ids
    // have to stay in such pairs.
    for (int entry : kGroupStrings[side]) {
        auto group = RefPtr<GroupInfo>::Adopt(new GroupInfo);
        group->key = StringPreset::GetString(entry + 1);
        group->caption = StringPreset::GetString(entry);
        groups.push_back(group);
    }
    ReplaceGroups(std::move(groups));
}

void RiseFallUI::SelectType(Control* button) { SelectSideGroup(button, -1); }

void RiseFallUI::SelectGroup(GroupInfo* group)
{
    if (!group)
        return;
    // Keeps the group alive to the end of the method, even if the base class lets go of its own
    // reference while selecting.
    RefPtr<GroupInfo> keep(group);
    // Must be tested before the base class changes the selection. A reply selects the same key
    // again and leaves the countdown alone; arming it there would send a new request after every
    // reply.
    if (!GetSelectedGroup() || GetSelectedGroup()->key != group->key)
        countdown_ = kSwitchRequestSeconds;
    FillGroup(group);
    CustomPageFrameUI::SelectGroup(group);
}

void RiseFallUI::SelectGroupByName(const std::string& key)
{
    if (key.empty())
        return;
    for (int i = 0; i < kGroupsPerSide; ++i) {
        for (int side = 0; side < 2; ++side) {
            if (StringPreset::GetString(kGroupStrings[side][i] + 1) != key)
                continue;
            SelectSideGroup(GetTypeButton(side), i);
            return;
        }
    }
}

void RiseFallUI::FillGroup(GroupInfo* group)
{
    if (!group)
        return;
    std::vector<std::string> symbols;
    if (group->key == StringPreset::GetString(StringId::kLimitUpKey) ||
        group->key == StringPreset::GetString(StringId::kLimitDownKey)) {
        SchoolStomp* school = SchoolStomp::Instance();
        if (!school)
            return;
        CS_Lock::Guard guard(school->hlList.Lock());
        // Reading ends at the first empty slot or after 50 stocks. An empty list empties the
        // group, whereas a missing bucket further down leaves it as it was.
        for (uint32_t i = 0; i < kMaxStocks; ++i) {
            RefPtr<SchoolStomp::StockItem> item = school->hlList.Get(i);
            if (!item)
                break;
            symbols.push_back(item->stockNo);
        }
        group->symbols = std::move(symbols);
        return;
    }
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    GCArray<GameCenter::UpDown>& buckets = center->UpDownList();
    CS_Lock::Guard guard(buckets.Lock());
    RefPtr<GameCenter::UpDown> bucket = buckets.FindByKey(group->key);
    // No such bucket yet: the group keeps what it shows.
    if (!bucket)
        return;
    // Keeps the end of the copied range inside the bucket: 80 symbols give 50, 12 give 12.
    const size_t count = std::min(bucket->symbols.size(), kMaxStocks);
    group->symbols.assign(bucket->symbols.begin(), bucket->symbols.begin() + static_cast<std::ptrdiff_t>(count));
}

void RiseFallUI::SendRequest(const GroupInfo& group)
{
    if (group.key == StringPreset::GetString(StringId::kLimitUpKey) ||
        group.key == StringPreset::GetString(StringId::kLimitDownKey)) {
        if (SchoolStomp* school = SchoolStomp::Instance())
            school->RequestHL(group.key == StringPreset::GetString(StringId::kLimitUpKey) ? kUpLimitType
                                                                                          : kDownLimitType);
        return;
    }
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    if (center->UpDownList().Count() == 0) {
        waitingForCounts_ = center->RequestUpDownCount(true);
        return;
    }
    center->RequestUpDownList(true);
}

void RiseFallUI::Update(float dt)
{
    CustomPageFrameUI::Update(dt);
    if (!(countdown_ > 0.0f))
        return;
    // With 0.1 seconds armed and steps of 0.04, the rest is 0.06, then 0.02, then below zero, and
    // the third step sends the request.
    countdown_ -= dt;
    if (countdown_ > 0.0f)
        LoopWake::DueInSeconds(countdown_);
    RefPtr<GroupInfo> group(GetSelectedGroup());
    // Without a group the countdown stays spent until one is selected.
    if (countdown_ > 0.0f || !group)
        return;
    SendRequest(*group);
    countdown_ = kRefreshSeconds;
}

void RiseFallUI::OnVisibleChanged(bool visible)
{
    CustomPageFrameUI::OnVisibleChanged(visible);
    if (visible)
        countdown_ = kFirstRequestSeconds;
}

void RiseFallUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    if (event.id == GameCenter::kMsgUpDownCount && waitingForCounts_) {
        // The buckets exist now: their lists can be filled.
        waitingForCounts_ = false;
        // A failed count only ends the waiting; the next countdown to run out finds the buckets
        // still missing and asks for the counts again.
        if (event.value == 0)
            if (GameCenter* center = GameCenter::Get())
                center->RequestUpDownList(true);
        CustomPageFrameUI::OnEvent(event, handled);
        return;
    }
    if (event.id != GameCenter::kMsgUpDownList && event.id != SchoolStomp::kMsgHL) {
        CustomPageFrameUI::OnEvent(event, handled);
        return;
    }
    if (handled)
        *handled = true;
    RefPtr<GroupInfo> group(GetSelectedGroup());
    if (event.value != 0 || !group)
        return;
    SelectGroup(group.Get());
}
