/*
 * Drives a page that steps through a list of stocks and shows groups of instruments related to the
 * selected one. Selecting a stock clears the groups, builds those found in local tables and starts
 * countdowns; Update runs these down and asks for warrants, money flow and bonds, whose replies
 * come back through OnEvent and rebuild their groups. Painting marks the rows in view, and Update
 * then subscribes marked rows to the live feeds, storing a feed key in the row by which later
 * quote events find it again. Snapshot matches reach rows by code instead, and groups other than
 * futures are sorted again after new figures.
 */
#include "source/lists/viewbrowseui.h"

#include "Vexo/base/cslock.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/frame/pagejumps.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/lists/rowstamp.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/presetrefresh.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/brisvanestockstomp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace {


// Joins a base name and a group index into a layout name, so "ScrollBar" and 2 give "ScrollBar2".
// snprintf cuts the result at 63 characters instead of overrunning the buffer.
std::string Numbered(const char* name, int i)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s%d", name, i);
    return text;
}

// The percent change, rounded as the quote rows show it; the value kept
// when there is no reference to divide by.
float ChangePercent(double last, double reference, float kept)
{
    // Written as a negated test so that a NaN reference is turned away too; reference <= 0 would
    // let it through.
    if (!(reference > 0) || !std::isfinite(reference) || !std::isfinite(last))
        return kept;
    // The percent is taken from the rounded change, not from the raw difference: 33.4 against 30.5
    // gives 2.9, then 2.9 / 30.5 * 100 = 9.51.
    const float change = RoundTo(static_cast<float>(last - reference), 2);
    const float percent = RoundTo(static_cast<float>(static_cast<double>(change) / reference * 100.0), 2);
    // A very small reference can still push the quotient out of float range, in which case the
    // former value stays.
    return std::isfinite(percent) ? percent : kept;
}

// A finite key goes before a non-finite one; two finite keys by the order.
bool FiniteFirst(double a, double b, bool descending)
{
    const bool fa = std::isfinite(a);
    const bool fb = std::isfinite(b);
    // Decided before the direction is looked at, so rows without a usable figure stay at the
    // bottom in both directions.
    if (fa != fb)
        return fa;
    // Two non-finite keys count as equal. Comparing NaN by < or > would give the sort an
    // inconsistent order.
    if (!fa)
        return false;
    return descending ? a > b : a < b;
}

// The volume as a sort key, in lots. The division is done in floating point, so a volume of 1500
// with a divisor of 1000 ranks as 1.5 and stays apart from 1000.
double Lots(const StockInfo& row)
{
    if (row.volumeDivisor == 0)
        return static_cast<double>(row.totalVolume);
    return static_cast<double>(static_cast<float>(row.totalVolume) / static_cast<float>(row.volumeDivisor));
}

}  // namespace

// Rows ------------------------------------------------------------------------

void ViewBrowseUI::MyStockInfo::FillFromMatch(const GameCenter::StockMatch& match)
{
    // The numbers are taken over first, because the texts, colour and percent below are made from
    // the row's own fields and not from the match.
    lastPrice = match.lastPrice;
    totalVolume = match.totalVolume;
    tradeVolume = match.tradeVolume;
    matchExtra = match.matchExtra1;
    dayHigh = match.dayHigh;
    dayLow = match.dayLow;
    limitUpPrice = match.limitUpPrice;
    limitDownPrice = match.limitDownPrice;
    referencePrice = match.referencePrice;
    matchTime = match.matchTime;
    exchange = match.exchange;

    const bool plain = LevelDecimals();
    const float reference = static_cast<float>(referencePrice);
    const float last = static_cast<float>(lastPrice);
    // A last price of zero or less means there is no trade to show, and the reference price stands
    // in for it below.
    if (lastPrice > 0) {
        priceText = FormatPriceChange(reference, last, false, false, false, plain);
        volumeText = FormatLots(totalVolume, volumeDivisor) + StringPreset::GetString(StringId::kVolumeUnit);
        // A price at either limit has its change text set inside the kLimitPriceWrap string, and
        // is formatted with the last but one flag off.
        if (IsLimitUpPrice(lastPrice) || IsLimitDownPrice(lastPrice))
            changeText = StringPreset::GetString(StringId::kLimitPriceWrap,
                                                 FormatPriceChange(reference, last, true, true, false, plain));
        else
            changeText = FormatPriceChange(reference, last, true, true, true, plain);
        color = PriceColor(reference, last).ToRGBA32();
        // The present percent goes in as the fallback, so a match without a usable reference
        // leaves it as it was.
        changePercent = ChangePercent(lastPrice, referencePrice, changePercent);
    } else {
        lastPrice = referencePrice;
        const float price = static_cast<float>(lastPrice);
        priceText = FormatPriceChange(price, price, false, false, false, plain);
        changeText = FormatPriceChange(reference, price, true, true, true, plain);
    }
    refreshed = true;
}

// Brings a futures row up to date by passing its numbers through a FutureQuote and copying them
// back. A null feed means the shared instance. Returns false, with the row untouched, when there
// is no feed or the feed has no subscription for the row's topic.
bool ViewBrowseUI::MyStockInfo::RefreshFromFuture(BrisvaneFutureStomp* feed)
{
    FutureQuote quote;
    quote.topic = futuresDestination;
    // Seeded with the row's present numbers, so that whatever Refresh leaves alone comes back
    // unchanged.
    quote.lastPrice = lastPrice;
    quote.volume = totalVolume;
    quote.referencePrice = referencePrice;
    if (!feed)
        feed = BrisvaneFutureStomp::Instance();
    if (!feed || !feed->FindSubscription(futuresDestination))
        return false;
    quote.Refresh(feed);
    lastPrice = quote.lastPrice;
    totalVolume = quote.volume;
    referencePrice = quote.referencePrice;
    // The quote's own ratio is a fallback: with a valid price and reference, ChangePercent below
    // replaces it, and otherwise hands it back.
    if (std::isfinite(quote.spreadRatio))
        changePercent = quote.spreadRatio;
    if (lastPrice > 0 && std::isfinite(lastPrice)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.02f", lastPrice);
        priceText = text;
        volumeText = std::to_string(totalVolume) + StringPreset::GetString(StringId::kVolumeUnit);
        changePercent = ChangePercent(lastPrice, referencePrice, changePercent);
    } else {
        // Without a usable price the row shows dashes, while the numbers just copied stay in its
        // fields.
        priceText = "-";
        volumeText = "-";
    }
    refreshed = true;
    return true;
}

// Sorting and header clicks -------------------------------------------------------

int ViewBrowseUI::ColumnAt(const std::vector<int32_t>& widths, int x)
{
    // Both bounds are exclusive, so a click exactly on a column edge hits no column. With widths
    // 100 and 60, x = 50 gives 0, x = 130 gives 1, and x = 0 or x = 100 gives -1.
    int start = 0;
    for (size_t c = 0; c < widths.size(); ++c) {
        const int end = start + widths[c];
        if (x > start && x < end)
            return static_cast<int>(c);
        start = end;
    }
    return -1;
}

// The strict "goes before" test that SortGroup hands to stable_sort. State 0 puts the largest
// figure first and state 1 the smallest; state 2 does not come here, as SortGroup handles it by
// itself.
bool ViewBrowseUI::RowBefore(const MyStockInfo& a, const MyStockInfo& b, int column, int state)
{
    const bool descending = state == 0;
    switch (column) {
    case 0:
        // Codes run the other way from the figures: the first click lists them from the lowest up.
        return descending ? a.code < b.code : a.code > b.code;
    case 1:
        return FiniteFirst(a.lastPrice, b.lastPrice, descending);
    case 2:
        // Rows without volume never rise above rows with volume.
        if ((a.totalVolume <= 0 || b.totalVolume <= 0) && a.totalVolume != b.totalVolume)
            return a.totalVolume > b.totalVolume;
        // Reached when both rows have volume, or both have the same volume. With volumes 0 and 5
        // the test above has already put the 5 first, in either direction.
        return FiniteFirst(a.changePercent, b.changePercent, descending);
    case 3:
        return FiniteFirst(Lots(a), Lots(b), descending);
    default:
        return false;
    }
}

// Puts a group's rows in the order its header state asks for. It is called after clicks and after
// new quotes, so the chosen order holds while figures change.
void ViewBrowseUI::SortGroup(int group)
{
    if (group < 0 || group >= kGroups)
        return;
    BrowseGroup& g = groups_[group];
    using Row = std::unique_ptr<MyStockInfo>;
    // State 2 is the unsorted state: listIndex, given out by BuildGroup, brings back the order in
    // which the rows were made, whatever the column.
    if (g.sortState == 2) {
        std::stable_sort(g.rows.begin(), g.rows.end(),
                         [](const Row& a, const Row& b) { return a->listIndex < b->listIndex; });
        return;
    }
    if (g.sortColumn < 0 || g.sortColumn > 3)
        return;
    const int column = g.sortColumn;
    const int state = g.sortState;
    // Stability matters because this runs again with new quotes: rows with equal keys keep their
    // places instead of jumping about.
    std::stable_sort(g.rows.begin(), g.rows.end(),
                     [column, state](const Row& a, const Row& b) { return RowBefore(*a, *b, column, state); });
}

// Turns a click in a group's header into a sort state, then sorts. Columns are found from the list
// box's current widths, so hits follow what FitGroupColumns has set.
void ViewBrowseUI::ClickHeader(int group, int x)
{
    if (group < 0 || group >= kGroups || !groupListBox_[group])
        return;
    const std::vector<int32_t>& widths = groupListBox_[group]->ColumnWidths();
    const int column = ColumnAt(widths, x);
    if (column >= 0 && column == static_cast<int>(widths.size()) - 1)
        return;  // the last column does not sort
    BrowseGroup& g = groups_[group];
    // Repeated clicks on one column step through 0, 1, 2 and back to 0: first direction, reverse,
    // then build order.
    if (column >= 0 && column == g.sortColumn) {
        g.sortState = (g.sortState + 1) % 3;
    } else {
        // Another column starts at its first direction. A click that hit no column stores -1 here,
        // for which SortGroup leaves the rows alone and no header cell draws an arrow.
        g.sortColumn = column;
        g.sortState = 0;
    }
    SortGroup(group);
}

// Browsing --------------------------------------------------------------------------

ViewBrowseUI::ViewBrowseUI()
{
    for (int i = 0; i < kGroups; ++i)
        groups_[i].kind = i;
}

ViewBrowseUI::~ViewBrowseUI() = default;

std::unique_ptr<UI> ViewBrowseUI::CreateInstance() const { return std::make_unique<ViewBrowseUI>(); }

// Takes the list that the previous and next buttons step through and finds the selected stock's
// place in it. The page may be given its own list back, in which case just the place is looked up
// again.
void ViewBrowseUI::SetBrowseList(const std::vector<std::string>& codes)
{
    if (&codes != &browseList_)
        browseList_ = codes;
    // A selected stock that is not in the list counts as standing at the first entry, so the next
    // button then goes to the second. If a code occurs twice, its first place is used.
    browseIndex_ = 0;
    const std::string& current = GetSelectedCode();
    for (size_t i = 0; i < browseList_.size(); ++i)
        if (browseList_[i] == current) {
            browseIndex_ = static_cast<int>(i);
            break;
        }
}

void ViewBrowseUI::OnPrevClick()
{
    // Stops at the first entry without wrapping round. An index equal to the list's size passes,
    // since one step back from there is the last entry.
    if (browseIndex_ <= 0 || browseIndex_ > static_cast<int>(browseList_.size()))
        return;
    --browseIndex_;
    SelectStock(browseList_[static_cast<size_t>(browseIndex_)]);
}

void ViewBrowseUI::OnNextClick()
{
    // Adding one before comparing also covers an empty list, where the index is 0 and 1 >= 0 ends
    // the call.
    if (browseIndex_ + 1 >= static_cast<int>(browseList_.size()))
        return;
    ++browseIndex_;
    SelectStock(browseList_[static_cast<size_t>(browseIndex_)]);
}

void ViewBrowseUI::SelectStock(const std::string& code)
{
    // The page frame makes the selection first; comparing its stock with the code then tells
    // whether the selection took hold.
    ViewPageframeUI::SelectStock(code);
    if (!GetStock() || GetStock()->code != code)
        return;  // not in the stock table: the groups stay as they were
    ClearGroups();
    // These three groups come from tables held in memory and can be filled at once; warrants and
    // bonds wait for the countdowns set below.
    BuildGroup(kSameClass);
    BuildGroup(kSameGroup);
    BuildGroup(kFutures);
    // Futures are left out because their figures come from a feed of their own. The call must
    // follow the builds, as it gathers codes from the rows.
    RequestGroupQuotes({kSameClass, kSameGroup});
    // Each successful selection restarts the delays, so someone stepping through the list faster
    // than a delay does not set off that request for every stock passed.
    warrantTimer_ = kWarrantDelay;
    flowTimer_ = kFlowDelay;
    bondTimer_ = kBondDelay;
}

void ViewBrowseUI::ClearGroups()
{
    for (int i = 0; i < kGroups; ++i) {
        groups_[i].rows.clear();
        groups_[i].kind = i;
        if (groupNameLabel_[i])
            groupNameLabel_[i]->Caption.clear();
        // Run after the rows are gone, so the bar's range drops to 0 and its position returns to
        // the top.
        SetScroll(i);
    }
}

// Fills one group with rows for the selected stock: codes and names only, with prices arriving
// later from snapshots or feeds. The group is left empty when the stock, table or key it needs is
// absent.
void ViewBrowseUI::BuildGroup(int kind)
{
    if (kind < 0 || kind >= kGroups)
        return;
    BrowseGroup& g = groups_[kind];
    // Every build starts over, so a second reply never doubles the rows.
    g.rows.clear();
    g.kind = kind;
    const int rowHeight = itemLabel_ ? itemLabel_->Height : 0;
    auto add = [&](const std::string& code, const std::string& name) -> MyStockInfo* {
        auto row = std::make_unique<MyStockInfo>(code);
        row->name = name;
        row->height = rowHeight;
        // The position at build time, which is what sort state 2 goes back to.
        row->listIndex = static_cast<int32_t>(g.rows.size());
        g.rows.push_back(std::move(row));
        // The pointer outlives further calls of add: the vector holds unique_ptrs, so its growth
        // moves the pointers and not the rows.
        return g.rows.back().get();
    };
    const std::string symbol = GetSelectedCode();
    StockPreset* selected = StockPreset::Find(symbol);

    switch (kind) {
    case kSameClass:
    case kSameGroup: {
        if (!selected)
            break;
        const std::string key = kind == kSameClass ? selected->ClassifyCode : selected->GroupName;
        // The class group is matched by ClassifyCode but labelled with Classification; the other
        // group uses GroupName for both.
        if (groupNameLabel_[kind])
            groupNameLabel_[kind]->Caption = kind == kSameClass ? selected->Classification : selected->GroupName;
        // An empty key would equal that of every stock which has none, and list them all as
        // related.
        if (key.empty())
            break;
        std::vector<std::pair<std::string, std::string>> found;
        StockPreset::Table().ForEach([&](BasePreset* record) {
            auto* stock = dynamic_cast<StockPreset*>(record);
            if (stock && (kind == kSameClass ? stock->ClassifyCode : stock->GroupName) == key)
                found.emplace_back(stock->StockNo, stock->Name + " " + stock->StockNo);
            return true;
        });
        // Rows are made outside the walk: a row looks its record up again.
        for (const auto& [code, name] : found)
            add(code, name);
        break;
    }
    case kCalls:
    case kPuts: {
        GameCenter* center = GameCenter::Get();
        if (!center)
            break;
        // Calls and puts arrive in one list and are told apart by a marker text within the
        // warrant's name.
        const std::string marker =
            StringPreset::GetString(kind == kCalls ? StringId::kCallMarker : StringId::kPutMarker);
        std::vector<std::pair<std::string, std::string>> found;
        {
            GCArray<GameCenter::WarrantItem>& list = center->WarrantIssueList();
            CS_Lock::Guard guard(list.Lock());
            // Codes and names are copied out under the lock and the rows made after it is
            // released. The marker must not be empty, since find with an empty string succeeds on
            // any name.
            for (const RefPtr<GameCenter::WarrantItem>& item : list.SlotsLocked())
                if (item && !marker.empty() && item->tsenm_c.find(marker) != std::string::npos)
                    found.emplace_back(item->key, item->tsenm_c);
        }
        for (const auto& [code, name] : found)
            add(code, name);
        break;
    }
    case kFutures:
        for (FuturePreset* future : FindFuturesByStockNo(symbol)) {
            if (!future)
                continue;
            // The row is keyed by StockNo, while the feed is addressed by the future's own Code,
            // so the topic is stored separately.
            MyStockInfo* row = add(future->StockNo, future->Name + " " + future->Code);
            row->futuresDestination = FutureQuote::kTopicPrefix + future->Code;
        }
        break;
    case kBonds: {
        std::vector<RefPtr<PresetRefresh::ConvertibleBond>> bonds;
        PresetRefresh::GetConvertibleBondsOf(symbol, bonds);
        for (const auto& bond : bonds) {
            if (!bond)
                continue;
            // The row is constructed with the underlying stock's number and takes the bond's code
            // afterwards. Quote requests, snapshots and subscriptions go by code, so from then on
            // they concern the bond.
            MyStockInfo* row = add(bond->underlyingStockNo, bond->text1 + " " + bond->bondCode);
            row->code = bond->bondCode;
            row->bondCode = bond->bondCode;
        }
        break;
    }
    default:
        break;
    }
    // The name labels of the two warrant groups carry the money-flow amounts, so they are written
    // again with either group.
    if (kind == kCalls || kind == kPuts)
        ApplyWarrantMoneyFlow();
    SetScroll(kind);
}

// Fits a group's scroll bar to its row count and returns it to the top. It belongs after each
// change to the number of rows.
void ViewBrowseUI::SetScroll(int group)
{
    ScrollBar* bar = scrollBar_[group];
    if (!bar)
        return;
    const int rowHeight = itemLabel_ ? itemLabel_->Height : 0;
    const int panelHeight = groupListPanel_[group] ? groupListPanel_[group]->Height : 0;
    // Worked out in 64 bits so that many rows cannot overflow. 40 rows of height 30 in a panel of
    // 300 give 1200 - 300 = 900 to scroll; rows that all fit give 0.
    const long long total = static_cast<long long>(groups_[group].rows.size()) * rowHeight;
    bar->Max = static_cast<int>(std::max(0LL, std::min<long long>(total - panelHeight, 1 << 30)));
    bar->Position = 0;
}

void ViewBrowseUI::RequestGroupQuotes(const std::vector<int>& groups)
{
    std::vector<std::string> codes;
    for (int i : groups) {
        // Futures rows take their figures from the futures feed, so their codes are kept out of
        // the match request.
        if (i < 0 || i >= kGroups || groups_[i].kind == kFutures)
            continue;
        for (const auto& row : groups_[i].rows)
            codes.push_back(row->code);
    }
    if (GameCenter* center = GameCenter::Get())
        center->RequestMatch(codes, false);
}

void ViewBrowseUI::ApplyWarrantMoneyFlow()
{
    // Cleared before any early return, so amounts of the previous stock do not stay when this one
    // has no record.
    for (int i : {kPuts, kCalls})
        if (groupNameLabel_[i])
            groupNameLabel_[i]->Caption.clear();
    const std::string& symbol = GetSelectedCode();
    GameCenter* center = GameCenter::Get();
    if (!center || symbol.empty())
        return;
    RefPtr<GameCenter::WarrantMoneyFlow> record = center->WarrantMoneyFlowList().FindByKey(symbol);
    if (!record)
        return;
    // The two arrays are read in step: value2131 goes to the calls and value2132 to the puts.
    // Change the order of one only together with the other.
    const float flows[2] = {record->value2131, record->value2132};
    const int groups[2] = {kCalls, kPuts};
    for (int k = 0; k < 2; ++k) {
        Label* label = groupNameLabel_[groups[k]];
        if (!label)
            continue;
        std::string amount;
        // Scaled by a thousand in double, so 12.5 becomes 12500. A non-finite flow is shown as
        // zero.
        const double value = static_cast<double>(flows[k]) * 1000.0;
        FormatBigNumber(std::isfinite(value) ? value : 0.0, amount, 2, false);
        // The amount is appended to the label's Hint and not to its old caption, so repeated calls
        // do not pile up.
        label->Caption = label->Hint + amount;
    }
}

void ViewBrowseUI::FillSnapshots()
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // Every row of a code, keyed once; the list is read under its lock and
    // each record filled after it is let go.
    std::unordered_map<std::string, std::vector<MyStockInfo*>> byCode;
    // One code can stand in several groups, for instance a stock of the same class and the same
    // group, so a code maps to a list of rows.
    for (BrowseGroup& g : groups_) {
        if (g.kind == kFutures)
            continue;
        for (auto& row : g.rows)
            byCode[row->code].push_back(row.get());
    }
    if (byCode.empty())
        return;
    // The RefPtr copies keep the records alive once the lock is released.
    std::vector<RefPtr<GameCenter::StockMatch>> matches;
    {
        GCArray<GameCenter::StockMatch>& list = center->MatchList();
        CS_Lock::Guard guard(list.Lock());
        for (const RefPtr<GameCenter::StockMatch>& match : list.SlotsLocked())
            if (match && byCode.count(match->key))
                matches.push_back(match);
    }
    for (const auto& match : matches)
        for (MyStockInfo* row : byCode[match->key])
            row->FillFromMatch(*match);
    // Sorting waits until every match is in, so that each group is ordered once, by its new
    // figures.
    for (int i = 0; i < kGroups; ++i)
        if (groups_[i].kind != kFutures)
            SortGroup(i);
}

// Subscribes rows that the last paint marked as drawn and that have no feed key yet. Called from
// each Update, it picks up rows as they scroll into view, while the key stops a second
// subscription.
void ViewBrowseUI::SubscribeDrawnRows()
{
    BrisvaneStockStomp* stocks = BrisvaneStockStomp::Instance();
    BrisvaneFutureStomp* futures = BrisvaneFutureStomp::Instance();
    for (BrowseGroup& g : groups_) {
        if (g.kind == kCalls || g.kind == kPuts)
            continue;  // warrants take the snapshot only
        for (auto& row : g.rows) {
            if (!row->drawn)
                continue;
            if (g.kind == kFutures) {
                // The key is filled even on failure: tried once until 26 or 45.
                if (futures && row->futuresFeedKey.empty() &&
                    futures->Subscribe(row->futuresDestination, row->futuresFeedKey))
                    row->RefreshFromFuture(futures);
                continue;
            }
            // A new subscription is followed by a refresh straight away, so the row need not wait
            // for its next quote event.
            if (stocks && row->feedKey.empty() && stocks->Subscribe(row->code, row->feedKey))
                row->Refresh();
        }
    }
}

// Screen slots ------------------------------------------------------------------

const std::vector<std::string>& ViewBrowseUI::OwnBoundNames()
{
    // Built once and then shared. The names must agree with those OnCreate looks up, with the
    // per-group ones numbered from 0 to kGroups - 1.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"PrevButton", "NextButton", "VSeperatePanel", "VLinePanel", "ItemLabel",
                                      "NoDataLabel", "ArrawButton", "IndustryButton", "BgPanel", "BgBasePanel"};
        for (const char* base :
             {"GroupPanel", "GroupListPanel", "GroupLabel", "GroupNameLabel", "GroupListBox", "ScrollBar"})
            for (int i = 0; i < kGroups; ++i)
                n.push_back(Numbered(base, i));
        return n;
    }();
    return names;
}

// Looks up the page's controls, connects their handlers and makes the chart. A control may come
// back null, so the rest of the class tests the pointers before use.
void ViewBrowseUI::OnCreate(CreateContext* context)
{
    ViewPageframeUI::OnCreate(context);
    prevButton_ = Bind<Button>("PrevButton");
    nextButton_ = Bind<Button>("NextButton");
    separatorPanel_ = Bind("VSeperatePanel");
    linePanel_ = Bind("VLinePanel");
    bgPanel_ = Bind("BgPanel");
    bgBasePanel_ = Bind("BgBasePanel");
    // These three serve as stamps for painting: the item label for row cells, the no-data label
    // for an empty group and the arrow for the sorted header cell.
    itemLabel_ = HiddenWidget<Label>("ItemLabel");
    noDataLabel_ = HiddenWidget<Label>("NoDataLabel");
    arrowButton_ = HiddenWidget<Button>("ArrawButton");
    industryButton_ = Bind<Button>("IndustryButton");
    for (int i = 0; i < kGroups; ++i) {
        groupPanel_[i] = Bind(Numbered("GroupPanel", i));
        groupListPanel_[i] = Bind(Numbered("GroupListPanel", i));
        groupLabel_[i] = Bind<Label>(Numbered("GroupLabel", i));
        groupNameLabel_[i] = Bind<Label>(Numbered("GroupNameLabel", i));
        groupListBox_[i] = Bind<ListBox>(Numbered("GroupListBox", i));
        scrollBar_[i] = Bind<ScrollBar>(Numbered("ScrollBar", i));
        // The index is captured by value, since the handler runs long after the loop has ended.
        if (groupListPanel_[i])
            groupListPanel_[i]->handlers.onPaint = [this, i](Control*) { DrawGroupRows(i); };
        if (groupListBox_[i]) {
            groupListBox_[i]->handlers.onMouseDown = [this, i](Control*, int, int x, int) { ClickHeader(i, x); };
            groupListBox_[i]->handlers.onDrawItem = [this, i](Control*, int item, const ShapeRect& rect) {
                return DrawGroupHeaderItem(i, item, rect);
            };
        }
        if (groupListPanel_[i] && scrollBar_[i])
            RegisterWheelPanel(groupListPanel_[i], scrollBar_[i]);
    }
    if (prevButton_)
        prevButton_->handlers.onClick = [this](Control*) { OnPrevClick(); };
    if (nextButton_)
        nextButton_->handlers.onClick = [this](Control*) { OnNextClick(); };
    if (industryButton_)
        industryButton_->handlers.onClick = [this](Control*) {
            // Looked up at the moment of the click, so no pointer to it has to be kept.
            PageJumps* main = PageJumps::Current();
            if (main && !GetSelectedCode().empty())
                main->ShowIndustryOfStock(GetSelectedCode());
        };

    // The chart belongs to a higher area: made by its class name.
    chart_ = PageFactory::Create(kChartClass, PageFactory::Args{this, 0});
    if (chart_ && !chart_->Open(false))
        chart_ = nullptr;  // closed itself; its manager deletes it
    // The chart stays hidden until ShowLastPage asks for it.
    if (chart_)
        chart_->SetVisible(false);
    SetExactClass(true);
    if (bgPanel_)
        SetDesignSize(bgPanel_->Width, bgPanel_->Height);
}

void ViewBrowseUI::OnUnload()
{
    UIManager* manager = GetManager();
    // The order of these tests matters: the manager is asked whether the chart still lives before
    // the pointer is followed, as the chart may have been closed and deleted earlier.
    if (chart_ && manager && manager->IsLive(chart_) && !chart_->IsClosing())
        chart_->Close();
    chart_ = nullptr;
    ViewPageframeUI::OnUnload();
}

void ViewBrowseUI::ShowLastPage()
{
    if (!chart_)
        return;
    chart_->SetVisible(true);
    // A hidden chart's controls keep their old place in the drawing order,
    // which the page's showing again has put below the page's background:
    // the chart and its books go above the page.
    chart_->BringToFront(this);
}

void ViewBrowseUI::OnVisibleChanged(bool visible)
{
    // The page frame's own show and hide handling does not run here.
    CustomUI::OnVisibleChanged(visible);
    if (visible) {
        Relayout();
        RearmFirstUpdate();
        return;
    }
    // The chart is a UI of its own, so it is hidden explicitly with the page. Showing the page
    // does not bring it back; ShowLastPage does.
    if (chart_)
        chart_->SetVisible(false);
}

// Runs the three countdowns, where zero means stopped, then subscribes newly drawn rows. While a
// countdown has time left, the loop is told when it falls due.
void ViewBrowseUI::Update(float dt)
{
    ViewPageframeUI::Update(dt);
    GameCenter* center = GameCenter::Get();
    if (!GetSelectedCode().empty() && warrantTimer_ > 0) {
        warrantTimer_ -= dt;
        if (warrantTimer_ > 0.0f)
            LoopWake::DueInSeconds(warrantTimer_);
        if (warrantTimer_ <= 0) {
            // Warrants are asked for once; the next selection starts this countdown again.
            warrantTimer_ = 0;
            if (center)
                center->RequestWarrantIssues(GetSelectedCode());
        }
    }
    if (flowTimer_ > 0) {
        flowTimer_ -= dt;
        if (flowTimer_ > 0.0f)
            LoopWake::DueInSeconds(flowTimer_);
        if (flowTimer_ <= 0) {
            // Unlike the other two, this countdown starts over by itself, so the money flow is
            // asked for again every kFlowPeriod.
            flowTimer_ = kFlowPeriod;
            if (center)
                center->RequestWarrantMoneyFlowAll();
        }
    }
    if (bondTimer_ > 0) {
        bondTimer_ -= dt;
        if (bondTimer_ > 0.0f)
            LoopWake::DueInSeconds(bondTimer_);
        if (bondTimer_ <= 0) {
            bondTimer_ = 0;
            // With bonds already loaded the group can be built at once. Otherwise they are
            // requested, and the kMsgBondsDone reply builds it.
            if (PresetRefresh::Bonds().Count() > 0) {
                BuildGroup(kBonds);
            } else if (center) {
                PresetRefresh::RequestConvertibleBonds(*center, false);
            }
        }
    }
    SubscribeDrawnRows();
}

// Routes replies and quotes to the groups. Cases that end in break also pass the event to the page
// frame, while the bond and warrant replies are marked handled and stop here.
void ViewBrowseUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;  // nothing reaches the page frame either
    switch (event.id) {
    case kEventDailyReset:
        // An empty key means not subscribed, so the next Update subscribes the drawn rows again.
        for (BrowseGroup& g : groups_)
            for (auto& row : g.rows) {
                row->feedKey.clear();
                row->futuresFeedKey.clear();
            }
        break;
    case kEventFuturesQuote: {
        const std::string key = event.text;
        for (auto& row : groups_[kFutures].rows)
            if (!row->futuresFeedKey.empty() && row->futuresFeedKey == key) {
                row->RefreshFromFuture();
                break;
            }
        break;
    }
    case kEventFuturesError:
        // Dropping the keys makes the drawn futures rows subscribe again at the next Update; stock
        // rows keep theirs.
        for (auto& row : groups_[kFutures].rows)
            row->futuresFeedKey.clear();
        break;
    case kEventStockQuote: {
        const std::string key = event.text;
        // All groups other than futures are searched, because the same stock may be listed in more
        // than one of them.
        for (int i = 0; i < kGroups; ++i) {
            if (groups_[i].kind == kFutures)
                continue;
            for (auto& row : groups_[i].rows)
                if (!row->feedKey.empty() && row->feedKey == key) {
                    row->Refresh();
                    // Sorting rearranges the very rows being walked, so the break after it is
                    // needed.
                    SortGroup(i);
                    break;
                }
        }
        break;
    }
    case GameCenter::kMsgQuoteMatch:
        FillSnapshots();
        break;
    case PresetRefresh::kMsgBondsDone:
    case GameCenter::kMsgWarrantIssues:
        // A value other than 0 leaves the rows already shown in place.
        if (event.value == 0) {
            const bool warrants = event.id == GameCenter::kMsgWarrantIssues;
            if (warrants) {
                BuildGroup(kCalls);
                BuildGroup(kPuts);
                // Asked for after both builds, because the codes are read from the new rows.
                RequestGroupQuotes({kCalls, kPuts});
            } else {
                BuildGroup(kBonds);
                RequestGroupQuotes({kBonds});
            }
        }
        if (handled)
            *handled = true;
        return;
    case GameCenter::kMsgWarrantMoneyFlow:
        if (event.value == 0)
            ApplyWarrantMoneyFlow();
        if (handled)
            *handled = true;
        return;
    default:
        break;
    }
    ViewPageframeUI::OnEvent(event, handled);
}

// Stacks the groups in three bands of two over the height of the background, then fits the columns
// and the chart. The page frame's layout goes first, since the sizes it leaves are what this works
// from.
void ViewBrowseUI::Relayout()
{
    ViewPageframeUI::Relayout();
    if (!bgPanel_)
        return;
    const int height = bgPanel_->Height;
    for (Control* c : {separatorPanel_, linePanel_})
        if (c)
            c->Height = height;
    // Whole-number division leaves a remainder, which the last band takes: a height of 700 gives
    // bands of 233, 233 and 700 - 466 = 234.
    const int third = height / 3;
    for (int pair = 0; pair < 3; ++pair) {
        // Band 0 holds groups 0 and 1, band 1 groups 2 and 3, band 2 groups 4 and 5.
        const int a = pair * 2;
        const int y = bgPanel_->Top + pair * third;
        for (int i : {a, a + 1}) {
            for (Control* c : {groupPanel_[i], static_cast<Control*>(groupLabel_[i]),
                               static_cast<Control*>(groupNameLabel_[i])})
                if (c)
                    c->Top = y;
        }
        // The group's background ends where the next group starts, so a page
        // shorter than the layout keeps the last pair inside it.
        for (int i : {a, a + 1})
            if (groupPanel_[i])
                groupPanel_[i]->Height = pair < 2 ? third : height - 2 * third;
        // Both groups of a band use the first one's label and header heights, so that their lists
        // start on one line.
        const int labelBottom = groupLabel_[a] ? groupLabel_[a]->Top + groupLabel_[a]->Height : y;
        const int labelHeight = groupLabel_[a] ? groupLabel_[a]->Height : 0;
        const int boxHeight = groupListBox_[a] ? groupListBox_[a]->Height : 0;
        for (int i : {a, a + 1}) {
            if (groupListBox_[i])
                groupListBox_[i]->Top = labelBottom;
            const int listTop = labelBottom + boxHeight;
            for (Control* c : {groupListPanel_[i], static_cast<Control*>(scrollBar_[i])})
                if (c) {
                    c->Top = listTop;
                    // What remains of the band under label and header: 233 - 30 - 24 = 179. A very
                    // low page gives 0 and not a negative height.
                    c->Height = std::max(0, third - boxHeight - labelHeight);
                }
        }
    }
    FitGroupColumns();
    if (chart_ && bgBasePanel_) {
        chart_->ResizeTo(bgBasePanel_->Width, bgBasePanel_->Height);
        chart_->MoveTo(bgBasePanel_->Left, bgBasePanel_->Top);
        chart_->Relayout();
    }
}

void ViewBrowseUI::FitGroupColumns()
{
    // The name cell holds a name and its code: it takes a wider share of the
    // row than the four figures, which at equal shares cut it at both ends.
    constexpr int kNamePercent = 34;
    for (ListBox* list : groupListBox_) {
        if (!list)
            continue;
        std::vector<int32_t>& widths = list->ColumnWidths();
        // Lists with another number of columns keep the widths they have.
        if (widths.size() != static_cast<size_t>(kCells) || list->Width <= 0)
            continue;
        const int figure = list->Width * (100 - kNamePercent) / 100 / (kCells - 1);
        // The name cell takes what rounding leaves over, so the widths add up to the list's. At
        // 503 with four figures, each gets 503 * 66 / 100 / 4 = 82 and the name 503 - 328 = 175.
        widths[0] = list->Width - figure * (kCells - 1);
        for (int c = 1; c < kCells; ++c)
            widths[static_cast<size_t>(c)] = figure;
    }
}

// Drawing -----------------------------------------------------------------------

int ViewBrowseUI::GroupOfPanel(const Control* panel) const
{
    for (int i = 0; i < kGroups; ++i)
        if (groupListPanel_[i] == panel)
            return i;
    return -1;
}

// Paints a group's rows with one shared label, moved and resized for each cell and put back at the
// end. It also sets the drawn flags by which SubscribeDrawnRows chooses its rows.
void ViewBrowseUI::DrawGroupRows(int group)
{
    if (group < 0 || group >= kGroups)
        return;
    Control* panel = groupListPanel_[group];
    if (!panel)
        return;
    BrowseGroup& g = groups_[group];
    if (g.rows.empty()) {
        PaintControlOver(noDataLabel_, panel);
        return;
    }
    if (!itemLabel_ || !groupListBox_[group])
        return;
    const int rowHeight = itemLabel_->Height;
    const int scroll = scrollBar_[group] ? scrollBar_[group]->Position : 0;
    // Rows are placed relative to group 0's list panel, so a lower group is shifted down by the
    // distance between the two panels.
    const int firstTop = groupListPanel_[0] ? groupListPanel_[0]->Top : panel->Top;
    const std::vector<int32_t>& widths = groupListBox_[group]->ColumnWidths();
    const int savedLeft = itemLabel_->Left;
    const int savedWidth = itemLabel_->Width;
    const TextStyle ownStyle = itemLabel_->Font;
    const Color ownColor = ownStyle.textColor;
    for (size_t k = 0; k < g.rows.size(); ++k) {
        MyStockInfo& row = *g.rows[k];
        // Cleared before the visibility test, so a row that has scrolled out of view loses its
        // mark.
        row.drawn = false;
        // With a row height of 30 and a scroll of 45, row 0 spans -45 to -15 and is skipped, while
        // row 1 starts at -15 and is drawn in part.
        const long long top = static_cast<long long>(rowHeight) * static_cast<long long>(k) - scroll;
        if (top > panel->Height || top + rowHeight < 0)
            continue;
        row.drawn = true;
        // Text and colour both use this value, so the sign of the printed figure and its colour
        // cannot disagree.
        const float written = ChangePercentAsWritten(row.changePercent);
        const Color& change = written > 0 ? kRiseDec3 : written < 0 ? kFallDec3 : kWhite;
        const std::string percent = StringPreset::GetString(StringId::kFormatPercent, written);
        const std::string price = StringPreset::GetString(StringId::kFormatTwoDecimals, row.referencePrice);
        // The first four cells follow the column numbers of RowBefore. The fifth, the reference
        // price, is the last column, which ClickHeader does not sort.
        const std::string captions[kCells] = {row.name, row.priceText, percent, row.volumeText, price};
        const Color* colours[kCells] = {&ownColor, &change, &change, &ownColor, &ownColor};
        RowStamp stamp(itemLabel_, 0, static_cast<int>(top) + panel->Top - firstTop);
        int x = groupListBox_[group]->Left;
        for (int c = 0; c < kCells; ++c) {
            const int width = c < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(c)] : 0;
            itemLabel_->Left = x;
            itemLabel_->Width = width;
            // The name reads from the left of its column, in the middle of
            // the row, whatever the stamp's own alignment.
            if (c == 0) {
                itemLabel_->Font.hAlign = TextStyle::AlignLeft;
                itemLabel_->Font.vAlign = TextStyle::VAlignCenter;
            }
            RowStamp::PaintLabel(itemLabel_, captions[c], colours[c]);
            // The alignment set for the name must not carry over to the figures.
            if (c == 0 || c == 2)
                itemLabel_->Font = ownStyle;
            x += width;
        }
        itemLabel_->Font = ownStyle;
    }
    // Every group paints with this same label, so its place and width must be as they were before
    // the next one starts.
    itemLabel_->Left = savedLeft;
    itemLabel_->Width = savedWidth;
}

// Draws one header cell's text and, on the sorted column, the arrow. It returns false only for a
// group that does not exist or has no list box.
bool ViewBrowseUI::DrawGroupHeaderItem(int group, int item, const ShapeRect& rect)
{
    if (group < 0 || group >= kGroups || !groupListBox_[group])
        return false;
    ListBox* list = groupListBox_[group];
    if (item >= 0 && static_cast<size_t>(item) < list->Items.size())
        list->GetCanvas().TextOut(list->Items[static_cast<size_t>(item)]);
    const BrowseGroup& g = groups_[group];
    // State 2 shows the build order, so the column then has no arrow.
    if (!arrowButton_ || item != g.sortColumn || (g.sortState != 0 && g.sortState != 1))
        return true;
    const int left = arrowButton_->Left, top = arrowButton_->Top;
    arrowButton_->Down = g.sortState == 1;
    // The arrow goes to the cell's right edge, centred in height: a cell from 0 to 24 and an arrow
    // 10 high give an offset of (0 + 24 - 10) / 2 = 7.
    arrowButton_->Left = list->Left + rect.right - arrowButton_->Width;
    arrowButton_->Top = list->Top + (rect.top + rect.bottom - arrowButton_->Height) / 2;
    arrowButton_->Paint();
    // The one arrow button serves all groups, so its own place is restored after painting.
    arrowButton_->Left = left;
    arrowButton_->Top = top;
    return true;
}
