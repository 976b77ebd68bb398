#include "source/lists/poolpageframeui.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/customviewstockui.h"
#include "source/lists/viewstockui.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolstomp.h"

#include <cstdio>
#include <string>
#include <unordered_map>

namespace {


void SetChosen(const std::vector<Button*>& group, Control* chosen)
{
    for (Button* button : group) {
        if (!button)
            continue;
        button->Down = button == chosen;
        button->Pickable = !button->Down;
    }
}

} // namespace

PoolPageFrameUI::PoolPageFrameUI() : CustomUI("PoolPageFrameUI") {}

PoolPageFrameUI::~PoolPageFrameUI() = default;

std::unique_ptr<UI> PoolPageFrameUI::CreateInstance() const { return std::make_unique<PoolPageFrameUI>(); }

bool PoolPageFrameUI::ParseRange(const std::string& hint, int& start, int& end)
{
    int h1 = 0, m1 = 0, h2 = 0, m2 = 0;
    char tail = 0;
    if (std::sscanf(hint.c_str(), "%2d:%2d~%2d:%2d%c", &h1, &m1, &h2, &m2, &tail) != 4)
        return false;
    start = h1 * 100 + m1;
    end = h2 * 100 + m2;
    return true;
}

int PoolPageFrameUI::PickByTime(const std::vector<Button*>& buttons, int hhmm)
{
    if (buttons.empty())
        return -1;
    if (hhmm < 900)
        return 0;
    if (hhmm > 1324)
        return static_cast<int>(buttons.size()) - 1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        int start = 0, end = 0;
        if (buttons[i] && ParseRange(buttons[i]->Hint, start, end) && start <= hhmm && hhmm <= end)
            return static_cast<int>(i);
    }
    return -1;
}

void PoolPageFrameUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    bgPanel_ = Bind("BgPanel");
    topPanel_ = Bind("TopPanel");
    longButton_ = Bind<Button>("LongButton");
    shortButton_ = Bind<Button>("ShortButton");
    for (Button* side : {longButton_, shortButton_}) {
        if (!side)
            continue;
        side->handlers.onMouseUp = [this](Control* button, int, int, int) { ChooseSide(button); };
        side->handlers.onPaint = [](Control* control) {
            auto* button = dynamic_cast<Button*>(control);
            if (!button || button->Down)
                return;
            DrawRoundRect(button->Left, button->Top, button->Width - 1, button->Height - 1,
                          static_cast<float>(button->Height) * 0.1f, nullptr, &kOutlineGrey, 1.0f);
        };
    }
    filterButton_ = Bind("FilterButton");
    if (filterButton_)
        filterButton_->handlers.onClick = [this](Control*) { OpenFilter(); };
    const struct {
        const char* format;
        int count;
        int mode;
    } groups[] = {{"RobotV5Button%d", kV5Buttons, kModeV5},
                  {"RobotButton%d", kRobotButtons, kModeRobot},
                  {"HistoryButton%d", kHistoryButtons, kModeHistory}};
    for (const auto& group : groups) {
        for (int n = 1; n <= group.count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, group.format, n);
            auto* button = Bind<Button>(name);
            groups_[group.mode].push_back(button);
            if (!button)
                continue;
            const int mode = group.mode;
            button->handlers.onMouseUp = [this, mode](Control* released, int, int, int) { ChoosePool(mode, released); };
        }
    }
    for (int n = 1; n <= 3; ++n)
        if ((modeButtons_[n - 1] = Bind<Button>("ModeButton" + std::to_string(n))))
            modeButtons_[n - 1]->handlers.onMouseUp = [this](Control* button, int, int, int) { ChooseMode(button); };
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void PoolPageFrameUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    if (!topPanel_)
        return;
    const int bottom = topPanel_->Top + topPanel_->Height;
    for (const auto& group : groups_)
        for (Button* button : group)
            if (button)
                button->Top = bottom - button->Height;
}

void PoolPageFrameUI::Relayout()
{
    CustomUI::Relayout();
    PageJumps* main = PageJumps::Current();
    ViewPageframeUI* frame = GetPageFrame();
    if (!main || !frame)
        return;
    ShapeRect rect = main->GetContentRect();
    if (topPanel_)
        rect.top += topPanel_->Height;
    frame->ResizeTo(rect.right - rect.left, rect.bottom - rect.top);
    frame->MoveTo(rect.left, rect.top);
    frame->Relayout();
}

void PoolPageFrameUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    if (ViewPageframeUI* frame = GetPageFrame())
        frame->SetVisible(true);
    ChooseMode(modeButtons_[mode_]);
    // Every showing starts on the long side.
    ChooseSide(longButton_);
}

int PoolPageFrameUI::ChosenIndex(int mode) const
{
    if (mode < 0 || mode > 2)
        return -1;
    for (size_t i = 0; i < groups_[mode].size(); ++i)
        if (groups_[mode][i] && groups_[mode][i]->Down)
            return static_cast<int>(i);
    return -1;
}

void PoolPageFrameUI::ChooseMode(Control* button)
{
    SetChosen({modeButtons_[0], modeButtons_[1], modeButtons_[2]}, button);
    int chosen = -1;
    for (int mode = 2; mode >= 0 && chosen < 0; --mode)
        if (modeButtons_[mode] && modeButtons_[mode]->Down)
            chosen = mode;
    for (const auto& group : groups_)
        for (Button* pool : group)
            if (pool)
                pool->Hide();
    if (chosen >= 0)
        mode_ = chosen;
    int index = ChosenIndex(mode_);
    if (index < 0) {
        if (mode_ == kModeHistory) {
            index = 0;
        } else {
            tm now{};
            TimeUtil::NowTaiwan(now);
            index = PickByTime(groups_[mode_], now.tm_hour * 100 + now.tm_min);
        }
    }
    const std::vector<Button*>& group = groups_[mode_];
    ChoosePool(mode_, index >= 0 && static_cast<size_t>(index) < group.size() ? group[static_cast<size_t>(index)]
                                                                             : nullptr);
    for (Button* pool : group)
        if (pool)
            pool->Show();
}

void PoolPageFrameUI::ChoosePool(int mode, Control* button)
{
    if (mode < 0 || mode > 2)
        return;
    SetChosen(groups_[mode], button);
    Refresh(true);
}

void PoolPageFrameUI::ChooseSide(Control* button)
{
    SetChosen({longButton_, shortButton_}, button);
    Refresh(true);
}

bool PoolPageFrameUI::IsShortSide() const { return shortButton_ && shortButton_->Down; }

void PoolPageFrameUI::OpenFilter()
{
    FilterUI* filter = GetFilter();
    if (!filter)
        return;
    filter->ShowSide(IsShortSide());
    filter->ShowModal(true);
}

void PoolPageFrameUI::OnChildClosed(UI* child, int result)
{
    CustomUI::OnChildClosed(child, result);
    if (child && child == filter_.Peek(*this) && result == kResultOk)
        Refresh(false);
}

void PoolPageFrameUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    if (event.id == SchoolStomp::kDataEvent)
        Refresh(false);
    CustomUI::OnEvent(event, handled);
}

void PoolPageFrameUI::Refresh(bool reset)
{
    int mode = -1;
    for (int m = 0; m < 3 && mode < 0; ++m)
        if (modeButtons_[m] && modeButtons_[m]->Down)
            mode = m;
    const int j = ChosenIndex(mode);
    const bool shortSide = IsShortSide();
    ViewPageframeUI* frame = GetPageFrame();
    auto* list = frame ? dynamic_cast<CustomViewStockUI*>(frame->GetListView()) : nullptr;

    // Codes with their entry times (pools) in list order, copied under the
    // subscription's lock.
    std::vector<RefPtr<SchoolStomp::PoolItem>> poolItems;
    std::vector<std::string> symbols;
    SchoolStomp* school = SchoolStomp::Instance();
    if (school && mode >= 0 && j >= 0) {
        if (mode == kModeHistory) {
            school->SubscribeRebotLog(shortSide, j);
            if (SchoolStomp::SubStockItem* log = school->GetRebotLog(shortSide, j)) {
                for (uint32_t i = 0;; ++i) {
                    RefPtr<SchoolStomp::StockItem> item = log->items.Get(i);
                    if (!item)
                        break;
                    symbols.push_back(item->stockNo);
                }
            }
        } else {
            SchoolStomp::SubPool* pool = nullptr;
            if (mode == kModeV5) {
                school->SubscribePoolV5(j + 1, shortSide);
                pool = school->GetPoolV5(j + 1, shortSide);
            } else {
                school->SubscribePool(j + 1, shortSide);
                pool = school->GetPool(j + 1, shortSide);
            }
            if (pool) {
                CS_Lock::Guard guard(pool->items.Lock());
                pool->SortItems();
                for (uint32_t i = 0;; ++i) {
                    RefPtr<SchoolStomp::PoolItem> item = pool->items.Get(i);
                    if (!item)
                        break;
                    symbols.push_back(item->stockNo);
                    poolItems.push_back(item);
                }
            }
        }
    }
    if (!list)
        return;
    if (reset)
        list->ClearRows();
    if (!symbols.empty())
        list->SetSymbols(symbols, true);
    // One index of the rows: the lookups below stay linear for a long pool.
    std::unordered_map<std::string, StockInfo*> rows;
    for (const auto& row : list->GetRows())
        rows.emplace(row->code, row.get());
    auto find = [&rows](const std::string& code) -> StockInfo* {
        auto found = rows.find(code);
        return found == rows.end() ? nullptr : found->second;
    };
    for (const RefPtr<SchoolStomp::PoolItem>& item : poolItems) {
        auto* row = dynamic_cast<ViewStockUI::MyStockInfo*>(find(item->stockNo));
        if (row)
            row->stateText =
                StringPreset::GetString(StringId::kEntryTime, item->time.tm_hour, item->time.tm_min, item->time.tm_sec);
    }
    FilterUI* filter = GetFilter();
    if (filter)
        filter->ShowSide(shortSide);
    for (const std::string& symbol : symbols) {
        if (StockInfo* row = find(symbol))
            row->shown = !filter || filter->Matches(row) ? 1 : 0;
    }
    list->LayoutRows();
}
