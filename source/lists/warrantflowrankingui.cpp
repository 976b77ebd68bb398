/*
 * Builds one ranked list from the warrant money-flow records held by GameCenter. Showing the page
 * rebuilds the groups and arms a countdown; Update sends the request when it runs out, and the
 * reply event leads to FillList, which a change of group or type also calls. FillList keeps the
 * records of the selected group's size and side, sorts and trims them, hands their keys to the
 * list view, then writes the flow text into the rows the view holds for them. The selected group
 * and the Down state of the two type buttons decide what is listed.
 */
#include "source/lists/warrantflowrankingui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "source/frame/stringids.h"
#include "source/lists/viewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {


// A record that passed the filters, held by reference so that it stays alive while the list view
// is being refilled. The sort uses the unscaled difference, the row text the scaled net.
struct Kept {
    RefPtr<GameCenter::WarrantMoneyFlow> record;
    float difference = 0.0f;
    float net = 0.0f;
};

} // namespace

WarrantFlowRankingUI::WarrantFlowRankingUI() : CustomPageFrameUI("WarrantFlowRankingUI") {}

WarrantFlowRankingUI::~WarrantFlowRankingUI() = default;

std::unique_ptr<UI> WarrantFlowRankingUI::CreateInstance() const { return std::make_unique<WarrantFlowRankingUI>(); }

float WarrantFlowRankingUI::NetFlow(float first, float second) { return (first - second) * 0.1f; }

// The sign is dropped, so both sides share the same sizes. Values of 30000 and 10000 give a net of
// 2000, which is kind 1; exactly 1000 is already kind 1 and exactly 5000 kind 2.
int WarrantFlowRankingUI::KindOf(float net)
{
    if (std::isnan(net))
        return -1;
    const float size = std::fabs(net);
    return size < 1000.0f ? 0 : size < 5000.0f ? 1 : 2;
}

void WarrantFlowRankingUI::RebuildGroups()
{
    Groups groups;
    for (int kind = 0; kind < 3; ++kind) {
        auto group = RefPtr<GroupInfoItem>::Adopt(new GroupInfoItem);
        group->kind = kind;
        // Relies on the three caption ids following one another in the string table's numbering,
        // in the order of the kinds.
        group->caption = StringPreset::GetString(StringId::kSmallFlowsCaption + kind);
        group->key = std::to_string(kind);
        groups.push_back(group);
    }
    ReplaceGroups(std::move(groups));
}

void WarrantFlowRankingUI::SelectGroup(GroupInfo* group)
{
    SetSelectedGroup(group);
    FillList();
}

void WarrantFlowRankingUI::SelectType(Control* button)
{
    CustomPageFrameUI::SelectType(button);
    if (GetGroups().empty())
        return;
    // Selecting the current group again refills the list for the new side; without a selection the
    // first group is taken.
    SelectGroup(GetSelectedGroup() ? GetSelectedGroup() : GetGroups().front().Get());
}

void WarrantFlowRankingUI::FillList()
{
    auto* group = dynamic_cast<GroupInfoItem*>(GetSelectedGroup());
    if (!group)
        return;
    // Holds the group through the calls below, even if the group list is replaced meanwhile.
    RefPtr<GroupInfo> keep(group);
    Button* longSide = GetTypeButton(0);
    Button* shortSide = GetTypeButton(1);
    const bool longDown = longSide && longSide->Down;
    const bool shortDown = shortSide && shortSide->Down;

    std::vector<Kept> kept;
    if (GameCenter* center = GameCenter::Get()) {
        GCArray<GameCenter::WarrantMoneyFlow>& flows = center->WarrantMoneyFlowList();
        // The list is walked by index until Get gives no record, so no size is read beforehand.
        for (uint32_t i = 0;; ++i) {
            RefPtr<GameCenter::WarrantMoneyFlow> record = flows.Get(i);
            if (!record)
                break;
            const float net = NetFlow(record->value2131, record->value2132);
            // A flow that is not a number has kind -1, matches no group, and so never reaches the
            // sort, whose ordering it would break.
            if (KindOf(net) != group->kind)
                continue;
            // A net of exactly 0 belongs to neither side and is left out.
            if (!((longDown && net > 0) || (shortDown && net < 0)))
                continue;
            kept.push_back({record, record->value2131 - record->value2132, net});
        }
    }
    // Records with equal differences stay in the service's order. If both buttons are down, the
    // long side's order applies.
    std::stable_sort(kept.begin(), kept.end(), [longDown](const Kept& a, const Kept& b) {
        return longDown ? a.difference > b.difference : a.difference < b.difference;
    });
    // Trimmed only after sorting, so the strongest flows are the ones that remain.
    if (kept.size() > static_cast<size_t>(kMaxRows))
        kept.resize(kMaxRows);
    group->symbols.clear();
    for (const Kept& item : kept)
        group->symbols.push_back(item.record->key);

    CustomViewStockUI* list = GetListView();
    if (!list)
        return;
    // The symbols must be set before the loop below, which looks up the view's rows by these keys.
    list->SetSymbols(group->symbols, true);
    FilterUI* filter = GetFilter();
    if (filter)
        filter->ShowSide(shortDown);
    for (const Kept& item : kept) {
        StockInfo* row = list->FindRow(item.record->key);
        if (!row)
            continue;
        if (auto* signalRow = dynamic_cast<ViewStockUI::MyStockInfo*>(row)) {
            signalRow->stateText = StringPreset::GetString(StringId::kNetFlowCount, TruncToInt(item.net));
            signalRow->stateColor = PriceColor(0.0f, item.net);
        }
        row->shown = !filter || filter->Matches(row) ? 1 : 0;
    }
    list->LayoutRows();
}

void WarrantFlowRankingUI::Update(float dt)
{
    CustomPageFrameUI::Update(dt);
    // Zero or less means the timer is idle, as it is until the page is first shown.
    if (!(countdown_ > 0.0f))
        return;
    countdown_ -= dt;
    if (countdown_ > 0.0f)
        LoopWake::DueInSeconds(countdown_);
    // With no group selected nothing is requested and the countdown stays run out;
    // OnVisibleChanged arms it again.
    if (countdown_ > 0.0f || !GetSelectedGroup())
        return;
    if (GameCenter* center = GameCenter::Get())
        center->RequestWarrantMoneyFlowAll();
    countdown_ = kRefreshSeconds;
}

void WarrantFlowRankingUI::OnVisibleChanged(bool visible)
{
    if (visible) {
        RebuildGroups();
        countdown_ = kFirstRequestSeconds;
    }
    CustomPageFrameUI::OnVisibleChanged(visible);
}

void WarrantFlowRankingUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    if (event.id == GameCenter::kMsgWarrantMoneyFlow) {
        FillList();
        if (handled)
            *handled = true;
        return;
    }
    CustomPageFrameUI::OnEvent(event, handled);
}
