/*
 * Keeps a countdown that decides when the selected group's stock list is requested from the School
 * service, and fills the page when the reply arrives. Showing the page or choosing a group with
 * another key restarts the countdown, and Update sends the request once it runs out. OnEvent then
 * matches the reply to the selected group's id before the symbols are copied in and the group is
 * selected again through the base class.
 */
#include "source/overview/newhighlowlistui.h"

#include "Vexo/base/cslock.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolstomp.h"

// The range-for over a row binds a reference to this array, which before C++17 needs a definition
// outside the class.
constexpr int NewHighLowListUI::kGroupIds[2][NewHighLowListUI::kGroupsPerSide];

NewHighLowListUI::NewHighLowListUI() : CustomPageFrameUI("NewHighLowListUI") {}

NewHighLowListUI::~NewHighLowListUI() = default;

std::unique_ptr<UI> NewHighLowListUI::CreateInstance() const { return std::make_unique<NewHighLowListUI>(); }

void NewHighLowListUI::RebuildGroups()
{
    Groups groups;
    const int side = GetSide() == 1 ? 1 : 0;
    for (int id : kGroupIds[side]) {
        auto group = RefPtr<GroupInfoItem>::Adopt(new GroupInfoItem);
        group->id = id;
        group->key = std::to_string(id);
        const int caption = StringId::kNewHighLowFirst + id;
        // Captions sit at consecutive string ids, so an id whose sum lands on kPlaceholder takes
        // the twenty-day-lows text instead.
        group->caption =
            StringPreset::GetString(caption == StringId::kPlaceholder ? StringId::kTwentyDayLows : caption);
        groups.push_back(group);
    }
    ReplaceGroups(std::move(groups));
}

void NewHighLowListUI::SelectType(Control* button) { SelectSideGroup(button, -1); }

void NewHighLowListUI::SelectGroup(GroupInfo* group)
{
    if (!group)
        return;
    RefPtr<GroupInfo> keep(group);
    // Compares keys, not pointers, so a rebuilt group object with the same key leaves the
    // countdown running.
    if (!GetSelectedGroup() || GetSelectedGroup()->key != group->key)
        countdown_ = kSwitchRequestSeconds;
    CustomPageFrameUI::SelectGroup(group);
}

void NewHighLowListUI::SelectGroupById(int id)
{
    if (id < 0 || id > 11)
        return;
    for (int i = 0; i < kGroupsPerSide; ++i) {
        for (int side = 0; side < 2; ++side) {
            // Id 7, for example, matches at side 1, index 2.
            if (kGroupIds[side][i] != id)
                continue;
            SelectSideGroup(GetTypeButton(side), i);
            return;
        }
    }
}

void NewHighLowListUI::Update(float dt)
{
    CustomPageFrameUI::Update(dt);
    if (!(countdown_ > 0.0f))
        return;
    countdown_ -= dt;
    if (countdown_ > 0.0f)
        LoopWake::DueInSeconds(countdown_);
    // Without a group the countdown stays spent until one is selected.
    auto* group = dynamic_cast<GroupInfoItem*>(GetSelectedGroup());
    if (countdown_ > 0.0f || !group)
        return;
    if (SchoolStomp* school = SchoolStomp::Instance())
        school->RequestHL(group->id);
    // Restarts even when there was no service to ask, so the next try comes a full interval later.
    countdown_ = kRefreshSeconds;
}

void NewHighLowListUI::OnVisibleChanged(bool visible)
{
    CustomPageFrameUI::OnVisibleChanged(visible);
    if (visible)
        countdown_ = kFirstRequestSeconds;
}

void NewHighLowListUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    if (event.id != SchoolStomp::kMsgHL) {
        CustomPageFrameUI::OnEvent(event, handled);
        return;
    }
    if (handled)
        *handled = true;
    auto* group = dynamic_cast<GroupInfoItem*>(GetSelectedGroup());
    // Another type's list is some other page's answer.
    if (event.value != 0 || !group || event.data != group->id)
        return;
    FillFromSchool();
}

void NewHighLowListUI::FillFromSchool()
{
    RefPtr<GroupInfo> group(GetSelectedGroup());
    SchoolStomp* school = SchoolStomp::Instance();
    if (!group || !school)
        return;
    std::vector<std::string> symbols;
    CS_Lock::Guard guard(school->hlList.Lock());
    // A list shorter than kMaxStocks ends at the first null item.
    for (uint32_t i = 0; i < kMaxStocks; ++i) {
        RefPtr<SchoolStomp::StockItem> item = school->hlList.Get(i);
        if (!item)
            break;
        symbols.push_back(item->stockNo);
    }
    group->symbols = std::move(symbols);
    // The qualified call bypasses this class's override and its countdown check.
    CustomPageFrameUI::SelectGroup(group.Get());
}
