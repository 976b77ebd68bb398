/*
 * Keeps a scrolling list of stocks whose rows show live figures in one of several switchable
 * layouts. Update drives it: rows subscribe to their feeds, count down their request timers and
 * put their codes into one shared sell/buy batch. Replies arrive through OnEvent, which rebuilds
 * the row concerned or marks the whole list for a rebuild in the next Update. Layout depends on
 * order: OnSize fits the widgets, BuildTemplateSets then fills the control table that RowHeight
 * reads, and the rows are laid out last. The mode and the volume-peak switch are static, so lists
 * share them and take them up again when shown.
 */
#include "source/lists/viewstockui.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/dragrows.h"
#include "source/frame/appevents.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/resultcodes.h"
#include "source/lists/sortarrow.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/schoolstomp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// ---- the services the list calls ----

bool ViewStockUI::Services::SubscribeQuote(const std::string& code, std::string& feedKey)
{
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    if (!feed) {
        // Still a key, so the row waits for its quote before asking again.
        feedKey = "sub-" + code;
        return false;
    }
    // The feed fills feedKey, by which the row is later found when a quote event carries the same
    // text.
    return feed->Subscribe(code, feedKey);
}

bool ViewStockUI::Services::SubscribeSchool(const std::string& code)
{
    SchoolStomp* school = SchoolStomp::Instance();
    if (!school)
        return false;
    // The three results are taken first and combined afterwards. Written as one && expression, a
    // failed first call would keep the other two topics from being asked for. One failure makes
    // the whole call false, and UpdateRow then asks for all three again.
    const bool table = school->SubscribeCodeTable(code);
    const bool battery = school->SubscribeBattery(code, false);
    const bool cross = school->SubscribeDeathCross(code);
    return table && battery && cross;
}

void ViewStockUI::Services::RequestSellBuy(const std::vector<std::string>& codes)
{
    if (GameCenter* center = GameCenter::Get())
        center->RequestSellBuy(codes, false);
}

void ViewStockUI::Services::RequestMinuteKBars(const std::string& code)
{
    if (GameCenter* center = GameCenter::Get())
        center->RequestMinuteKBars(code, false);
}

void ViewStockUI::Services::RequestStockChipData(const std::string& code)
{
    if (GameCenter* center = GameCenter::Get())
        center->RequestStockChipData(code);
}

void ViewStockUI::Services::RequestPoolHistoryV5(bool shortSide)
{
    if (SchoolStomp* school = SchoolStomp::Instance())
        school->RequestPoolHistoryV5(shortSide);
}

void ViewStockUI::Services::RequestWarningsV5(int kind)
{
    if (SchoolStomp* school = SchoolStomp::Instance())
        school->RequestWarningsV5(kind);
}

void ViewStockUI::Services::RequestToken()
{
    if (GameCenter* center = GameCenter::Get())
        center->RequestToken(true);
}

void ViewStockUI::Services::ApplySellBuy(const std::string& code, int sell, int buy)
{
    BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance();
    if (!feed)
        return;
    // The cast also covers a code without a subscription: a null result stays null and the figures
    // are dropped.
    auto* quote = dynamic_cast<BrisvaneStock*>(feed->FindSubscription(code));
    if (!quote)
        return;
    // The longest text, with two 11-character numbers such as -2147483648, takes 38 characters and
    // the ending null, so 96 bytes hold it.
    char body[96];
    std::snprintf(body, sizeof body, "{\"sell\":%d,\"buy\":%d}", sell, buy);
    quote->SetSellBuy(body);
}

namespace {

ViewStockUI::Services g_defaultServices;
ViewStockUI::Services* g_services = nullptr;

// Counts the timer down; true when it passes from above 0 to 0 or below.
bool CountDown(float& timer, float dt)
{
    // The loop at rest comes back when it ends.
    return LoopWake::CountDown(timer, dt);
}

} // namespace

// Keeps the bare pointer without taking ownership, so the object must stay alive until another one
// is set. Null brings the default services back.
void ViewStockUI::SetServices(Services* services) { g_services = services; }

ViewStockUI::Services& ViewStockUI::GetServices() { return g_services ? *g_services : g_defaultServices; }

// Static, so a mode chosen in one list is the mode of the others too. They pick it up in
// OnVisibleChanged.
int ViewStockUI::CurrentMode = 0;
bool ViewStockUI::ShowVolumePeak = true;

// The order is part of the contract: a name's position here is its entry number in templateSets_,
// so both must change together. The layout's widgets carry the set number behind the name, for
// example PriceLabel2 for set 2.
const char* const ViewStockUI::kTemplateNameTable[kTemplateNames] = {
    "ModePanel", "StatePanel", "StockNoLabel", "StockNameLabel", "IndustryLabel", "SignLabel", "WatchLabel",
    "BatteryLabel", "H2Label", "L2Label", "HL2Label", "VLabel", "MA5Label", "ForkLabel", "RobotLabel",
    "WindLabel", "ForkPanel", "RobotPanel", "ChartPanel", "LimitPanel", "PriceLabel", "SpreadLabel", "VolLabel",
    "TotalLabel", "CellPanel", "BuySellPanel", "KBarPanel",
};

ViewStockUI::ViewStockUI(ViewPageframeUI* host) : CustomViewStockUI(host) {}

ViewStockUI::~ViewStockUI() { pendingSellBuy_.clear(); }

std::unique_ptr<UI> ViewStockUI::CreateInstance() const { return std::make_unique<ViewStockUI>(GetHost()); }

std::unique_ptr<StockInfo> ViewStockUI::CreateRow(const std::string& code)
{
    // A code for which the new row finds no preset gets no row: the caller receives null and must
    // cope with it.
    auto row = std::make_unique<MyStockInfo>(code);
    if (!row->preset)
        return nullptr;
    row->Rebuild(sources_);
    return row;
}

int ViewStockUI::RowHeight() const
{
    // The shared mode is clamped before it is used as an index. Set 0 holds the fallback controls,
    // so mode 0 reads set 1, mode 1 reads set 2 and so on. Without a panel the height is 0.
    const int mode = std::max(0, std::min(kModes - 1, CurrentMode));
    const Control* panel = templateSets_[mode + 1][kModePanel];
    return panel ? panel->Height : 0;
}

Control* ViewStockUI::GetTemplate(int set, int entry) const
{
    if (set < 0 || set >= kTemplateSets || entry < 0 || entry >= kTemplateNames)
        return nullptr;
    return templateSets_[set][entry];
}

void ViewStockUI::RefreshRows()
{
    // The sources are collected once and then read by each row's rebuild, so the order matters:
    // rows rebuilt first would show the earlier data. New figures can change the ranking, hence
    // the sort is armed as well, after a delay.
    sources_.Collect();
    for (const auto& row : GetRows())
        static_cast<MyStockInfo&>(*row).Rebuild(sources_);
    sortCountdown_ = kRefreshSortDelay;
}

void ViewStockUI::RebuildRow(MyStockInfo& row) { row.Rebuild(sources_); }

ViewStockUI::MyStockInfo* ViewStockUI::FindRowByFeedKey(const std::string& key) const
{
    // The downcast holds because CreateRow makes each row as a MyStockInfo.
    return static_cast<MyStockInfo*>(CustomViewStockUI::FindRowByFeedKey(key));
}

// ---- creation and the templates ----

void ViewStockUI::OnCreate(CreateContext* context)
{
    CustomViewStockUI::OnCreate(context);
    BindDragList(GetListPanel(), this, &ViewStockUI::OnListPress, &ViewStockUI::OnListDrag, &ViewStockUI::OnListRelease,
                 &ViewStockUI::PaintRows);
    // A column's heading and its arrow both sort by the column.
    for (int i = 0; i < kRankColumns; ++i) {
        rankButtons_[i] = Bind("RankButton" + std::to_string(i));
        arrowLabels_[i] = Bind<Label>("ArrowLabel" + std::to_string(i));
        // The arrow's direction is read from the layout's caption and written back in the form
        // SortArrow itself produces.
        if (arrowLabels_[i])
            arrowLabels_[i]->Caption = SortArrow::Caption(SortArrow::Direction(arrowLabels_[i]->Caption));
        for (Control* heading : {rankButtons_[i], static_cast<Control*>(arrowLabels_[i])})
            if (heading)
                heading->handlers.onClick = ControlHandlers::Bind(this, &ViewStockUI::OnSortClick);
    }
    for (int i = 0; i < kModes; ++i) {
        modeButtons_[i] = Bind<Button>("ModeButton" + std::to_string(i));
        if (!modeButtons_[i])
            continue;
        // The lambda drops the mouse button and position, since SelectMode needs only the sender
        // and is also called without a mouse event.
        modeButtons_[i]->handlers.onMouseUp = [this](Control* sender, int, int, int) { SelectMode(sender); };
        modeButtons_[i]->handlers.onPaint = ControlHandlers::Bind(this, &ViewStockUI::PaintModeButton);
    }
    vpButton_ = Bind<Button>("VPButton");
    if (vpButton_)
        vpButton_->handlers.onMouseUp = ControlHandlers::Bind(this, &ViewStockUI::OnVPRelease);
}

void ViewStockUI::OnSize(int width, int height)
{
    // The order counts: the base fit comes first, the height correction works on its result, and
    // BuildTemplateSets reads the corrected BgPanel height.
    CustomUI::OnSize(width, height);
    KeepRowsInProportion(width, height);
    BuildTemplateSets();
}

void ViewStockUI::KeepRowsInProportion(int width, int height)
{
    // A page area lower than the list's tall design stretches the layout on
    // both axes, but fonts follow the width alone: rows squeezed in height
    // would draw their lines over each other. The list is fitted to the width
    // on both axes instead and only its scrolling panel takes the height left.
    if (!FitToWidthWhenLow(width, height))
        return;
    for (const char* name : {"BasePanel", "BgPanel"}) {
        if (Control* panel = GetWidget(name))
            panel->Height = std::max(0, height - panel->Top);
    }
}

// Stretches the list down to the bottom of BgPanel and fills templateSets_. The template controls
// are hidden here and serve as patterns for the rows. It runs after each resize, because a new fit
// moves the controls.
void ViewStockUI::BuildTemplateSets()
{
    Control* bg = GetWidget("BgPanel");
    Control* list = GetListPanel();
    if (bg && list) {
        // The list ends where BgPanel ends: with BgPanel at 40 and 600 high and the list at 100,
        // the height is 40 + 600 - 100 = 540.
        const int height = bg->Top + bg->Height - list->Top;
        list->Height = height;
        if (ScrollBar* bar = GetScrollBar())
            bar->Height = height;
        Control* noData = GetNoDataPanel();
        if (noData) {
            // Centres the panel and the label below it as one block, counting the label as high as
            // the panel. With a list 500 high at 60 and a panel of 100, the panel goes to (500 -
            // 200) / 2 + 60 = 210 and the label to 310.
            noData->Top = (list->Height - 2 * noData->Height) / 2 + list->Top;
            if (Control* label = GetNoDataLabel())
                label->Top = noData->Top + noData->Height;
        }
    }
    char name[48];
    Control* base = GetWidget("ModePanel0");
    const int baseY = base ? base->Top : 0;
    // Set 0 has to be filled first, as later sets borrow its controls for names the layout does
    // not give them.
    for (int b = 0; b < kTemplateSets; ++b) {
        Control** set = templateSets_[b];
        std::snprintf(name, sizeof name, "%s%d", kTemplateNameTable[kModePanel], b);
        Control* mode = BindOptional(name);
        int dy = 0;
        if (mode) {
            mode->Hide();
            // The sets may lie at different heights in the layout. This offset lifts a set onto
            // the place of set 0: with ModePanel0 at 10 and this panel at 90, dy is -80 and a
            // label at 95 moves to 15.
            dy = baseY - mode->Top;
            set[kModePanel] = mode;
        } else {
            set[kModePanel] = templateSets_[0][kModePanel];
        }
        for (int n = 1; n < kTemplateNames; ++n) {
            std::snprintf(name, sizeof name, "%s%d", kTemplateNameTable[n], b);
            Control* control = BindOptional(name);
            if (control) {
                control->Hide();
                control->Top += dy;
                set[n] = control;
            } else {
                // A borrowed control was already placed with set 0, so it is not moved by dy.
                set[n] = templateSets_[0][n];
            }
        }
        // These entries must be cleared after the loop above, which would otherwise fill them from
        // set 0. A null entry means that the set has no such control. By RowHeight's numbering,
        // sets 3 and 4 belong to modes 2 and 3.
        if (b == 3) {
            for (int n : {kH2Label, kL2Label, kMA5Label, kForkPanel, kForkLabel, kRobotPanel, kRobotLabel})
                set[n] = nullptr;
        } else if (b == 4) {
            for (int n : {kH2Label, kL2Label, kVLabel})
                set[n] = nullptr;
        }
        // Moved last, since dy is measured from the old place. On a further call without a new fit
        // dy is then 0, so nothing is shifted twice.
        if (mode)
            mode->Top = baseY;
    }
    LayoutRows();
}

// ---- the per-frame work ----

void ViewStockUI::Update(float dt)
{
    CustomUI::Update(dt);
    // Another client, or this one's topics dropped (the feeds restarted,
    // maybe while this list was hidden or by a list of this window, which
    // hears no reset of it): the rows ask for their School topics again.
    SchoolStomp* school = SchoolStomp::Instance();
    // The count shows a drop of topics even when the client object is the same. Without a client
    // it is 0, and the pointer comparison notices the change.
    const uint32_t clears = school ? school->ClearCount() : 0;
    if (school != schoolClient_ || clears != schoolClears_) {
        schoolSubscribed_.clear();
        schoolClient_ = school;
        schoolClears_ = clears;
    }
    // Rows go before the batch below, so codes that fall due in this frame can still leave with
    // it.
    for (const auto& row : GetRows())
        UpdateRow(static_cast<MyStockInfo&>(*row), dt);

    if (CountDown(sellBuyCountdown_, dt)) {
        if (!pendingSellBuy_.empty()) {
            GetServices().RequestSellBuy(std::vector<std::string>(pendingSellBuy_.begin(), pendingSellBuy_.end()));
            pendingSellBuy_.clear();
        }
        // Armed again even when nothing was pending; a countdown left at 0 would not fire any
        // more.
        sellBuyCountdown_ = kSellBuyPeriod;
    }
    if (CountDown(sortCountdown_, dt))
        ApplySort();
    // Several data events between two frames cost one rebuild this way. It comes after the sort
    // check, so the sort that RefreshRows arms waits for a later frame.
    if (refreshPending_) {
        refreshPending_ = false;
        RefreshRows();
    }
    RunSchoolChain(dt);
}

void ViewStockUI::UpdateRow(MyStockInfo& row, float dt)
{
    Services& services = GetServices();
    // An empty key means that the row has to subscribe, either because it is new or because the
    // wait at the end of this method cleared it.
    if (row.feedKey.empty()) {
        // The key is kept even when the subscription failed: the no-quote
        // wait below decides when to try again.
        if (services.SubscribeQuote(row.code, row.feedKey)) {
            RebuildRow(row);
            row.sellBuyTimer = StockInfo::kFirstRequestDelay;
            row.noQuoteTime = 0;
        }
    }
    // The code is remembered only when every topic was accepted; until then the subscription is
    // tried again in each Update.
    if (!schoolSubscribed_.count(row.code) && services.SubscribeSchool(row.code))
        schoolSubscribed_.insert(row.code);
    if (CountDown(row.sellBuyTimer, dt)) {
        pendingSellBuy_.insert(row.code);
        // A full batch does not wait for its period: with the countdown set to dt, the check later
        // in this same Update brings it to 0 and sends. Rows still to come in the loop are added
        // too, so a batch can exceed kSellBuyBatch.
        if (static_cast<int>(pendingSellBuy_.size()) >= kSellBuyBatch)
            sellBuyCountdown_ = dt;
    }
    // Rows that are not drawn request no bars, and their wait for a first quote stands still.
    if (!row.drawn)
        return;
    // The timer does not run while the exchange is unknown, since the left side is tested first.
    // Once bars are loaded, they are asked for again only in trading time, though the row is still
    // rebuilt each period.
    if (!row.exchange.empty() && CountDown(row.minuteBarTimer, dt)) {
        if (!row.barsLoaded || row.IsTradingTime(true))
            services.RequestMinuteKBars(row.code);
        if (row.barsLoaded)
            RebuildRow(row);
        row.minuteBarTimer = kMinuteBarPeriod;
    }
    if (!row.refreshed) {
        row.noQuoteTime += dt;
        if (row.noQuoteTime > kQuoteWait) {
            // Counted again from 0, so a failing subscription is retried
            // every few seconds rather than every frame.
            row.feedKey.clear();
            row.noQuoteTime = 0;
        }
    }
}

// A chain of six timers spreads the requests out: timer 0 starts timer 1, that one timer 2, and so
// on to timer 5, which starts nothing. Timers 2 to 5 ask for warning kinds 0 to 3. Timer 0 also
// arms itself, which repeats the whole chain each kSchoolPeriod.
void ViewStockUI::RunSchoolChain(float dt)
{
    Services& services = GetServices();
    for (int i = 0; i < 6; ++i) {
        if (!CountDown(schoolTimers_[i], dt))
            continue;
        switch (i) {
        case 0:
            services.RequestPoolHistoryV5(false);
            schoolTimers_[0] = kSchoolPeriod;
            schoolTimers_[1] = kSchoolStep;
            break;
        case 1:
            services.RequestPoolHistoryV5(true);
            schoolTimers_[2] = kSchoolStep;
            break;
        default:
            services.RequestWarningsV5(i - 2);
            if (i < 5)
                schoolTimers_[i + 1] = kSchoolStep;
            break;
        }
    }
}

// ---- sorting and modes ----

void ViewStockUI::OnSortClick(Control* sender)
{
    const int column = SortArrow::ClickRank(sender, rankButtons_, arrowLabels_, kRankColumns, &sortDirection_);
    // A negative result is no column, so the current one stays. The sort is armed in either case.
    if (column >= 0)
        sortColumn_ = column;
    sortCountdown_ = kSortDelay;
}

namespace {

// The sort key of a column; false when it is no number (NaN, infinite).
bool SortKey(const ViewStockUI::MyStockInfo& row, int column, double& key)
{
    switch (column) {
    case 0: key = row.batteryLevel; break;
    case 1: key = row.watchLevel; break;
    case 2: key = row.forkValue; break;
    case 3: key = row.totalVolume; break;
    case 4: key = row.lastPrice; break;
    default: key = row.changePercent; break;
    }
    return std::isfinite(key);
}

} // namespace

void ViewStockUI::ApplySort()
{
    const int column = sortColumn_;
    SortRows(sortDirection_, [column](const StockInfo& row, double& key) {
        return SortKey(static_cast<const MyStockInfo&>(row), column, key);
    });
}

void ViewStockUI::SelectMode(Control* sender)
{
    // Mode 0 is the fallback: a null sender, or one that is no mode button, selects it and leaves
    // every button up.
    CurrentMode = 0;
    for (int i = 0; i < kModes; ++i) {
        if (!modeButtons_[i])
            continue;
        const bool chosen = sender && modeButtons_[i] == sender;
        if (chosen)
            CurrentMode = i;
        modeButtons_[i]->Down = chosen;
    }
    LayoutRows();
    if (UIManager* manager = GetManager())
        manager->PostMessage(kEventListMode, CurrentMode, 0, nullptr);
}

void ViewStockUI::PaintModeButton(Control* sender)
{
    auto* button = dynamic_cast<Button*>(sender);
    if (!button || !button->Down)
        return;
    // Underlines the chosen mode in its pressed text colour with a bar two pixels high. On a
    // button 30 high it starts at 28.
    Canvas& canvas = button->GetCanvas();
    canvas.SetPenColor(button->DownFont.textColor);
    canvas.MoveTo(0, button->Height - 2);
    canvas.FillRect(button->Width, 2);
}

void ViewStockUI::OnVPRelease(Control*, int, int, int)
{
    if (vpButton_)
        ShowVolumePeak = vpButton_->Down;
}

// ---- pointer ----

void ViewStockUI::OnListPress(Control* sender, int, int x, int y) { PressRows(sender, x, y); }

void ViewStockUI::OnListDrag(Control*, int x, int y) { DragRows(x, y); }

void ViewStockUI::OnListRelease(Control* sender, int, int x, int y)
{
    StockInfo* row = TappedRow(sender, x, y);
    // The pressed mark is cleared whether or not the release counted as a tap, and before the host
    // is asked to change the selection.
    SetPressedRow(nullptr);
    if (row)
        AskHostToSelect(row->code);
}

// ---- visibility and events ----

void ViewStockUI::OnVisibleChanged(bool visible)
{
    CustomViewStockUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    sellBuyCountdown_ = 0.5f;
    // Stops a chain left half run by an earlier showing, then starts it from its first link. The
    // start value must be above 0, because a countdown fires only on passing from above 0.
    std::fill(std::begin(schoolTimers_), std::end(schoolTimers_), 0.0f);
    schoolTimers_[0] = 0.01f;
    sortCountdown_ = 0;
    refreshPending_ = false;
    OnSortClick(nullptr);
    const int mode = std::max(0, std::min(kModes - 1, CurrentMode));
    // SelectMode sets CurrentMode to 0 before it looks for the button, so the mode is read
    // beforehand. The call also brings this list's buttons and rows in line with a mode chosen
    // elsewhere.
    SelectMode(modeButtons_[mode]);
    if (vpButton_)
        vpButton_->Down = ShowVolumePeak;
}

std::vector<ViewStockUI::SellBuyRecord> ViewStockUI::CopySellBuyRecords()
{
    std::vector<SellBuyRecord> records;
    GameCenter* center = GameCenter::Get();
    if (!center)
        return records;
    GCArray<GameCenter::StockSellBuy>& list = center->SellBuyList();
    // The guard holds the lock until the function returns, so the records copied belong to one
    // state of the list. The first null record marks its end.
    CS_Lock::Guard guard(list.Lock());
    for (uint32_t i = 0;; ++i) {
        RefPtr<GameCenter::StockSellBuy> record = list.Get(i);
        if (!record)
            break;
        records.push_back({record->key, record->sell, record->buy});
    }
    return records;
}

void ViewStockUI::OnSellBuyReply()
{
    if (!GameCenter::Get())
        return;
    // Copied under the list's lock; the feed and the rows are updated after.
    for (const SellBuyRecord& record : CopySellBuyRecords()) {
        // The feed's quote gets the figures before the row is rebuilt. A code that has left the
        // list still updates the feed.
        GetServices().ApplySellBuy(record.code, record.sell, record.buy);
        if (StockInfo* row = FindRow(record.code))
            RebuildRow(static_cast<MyStockInfo&>(*row));
    }
    SendEvent(GameCenter::kMsgSellBuyDetailFailed, 0, 0);
}

void ViewStockUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden list ignores events, including those the base class would handle.
    if (!IsVisible())
        return;
    bool done = false;
    switch (event.id) {
    case kEventStockQuote:
        if (MyStockInfo* row = FindRowByFeedKey(event.text)) {
            RebuildRow(*row);
            // The event's data decides whether the row's sell/buy figures are asked for again
            // shortly. The event is not marked as handled, so the base class receives it too.
            if (event.data != 0)
                row->sellBuyTimer = StockInfo::kFirstRequestDelay;
        }
        break;
    case kEventSellBuy:
        if (MyStockInfo* row = FindRowByFeedKey(event.text)) {
            RebuildRow(*row);
            // Only an event that matches a row is consumed; others go on to the base class.
            done = true;
        }
        break;
    case GameCenter::kMsgStockChips:
    case SchoolStomp::kMsgBattery:
    case SchoolStomp::kMsgWarnings:
    case SchoolStomp::kMsgPoolHistory:
    case SchoolStomp::kMsgWind:
    case SchoolStomp::kDataEvent:
        refreshPending_ = true;
        break;
    // The reply counts as handled whatever its result. An unauthorized one asks for a new token
    // instead of showing an error.
    case GameCenter::kMsgSellBuy:
        if (event.value == 0)
            OnSellBuyReply();
        else if (event.value == ResultCode::kUnauthorized)
            GetServices().RequestToken();
        else
            ShowErrorCode(event.value);
        done = true;
        break;
    case kEventDailyReset:
    case SchoolStomp::kErrorEvent:
        // The School client may have dropped its topics; asking again is cheap.
        schoolSubscribed_.clear();
        break;
    default:
        break;
    }
    if (done) {
        if (handled)
            *handled = true;
        return;
    }
    CustomViewStockUI::OnEvent(event, handled);
}
