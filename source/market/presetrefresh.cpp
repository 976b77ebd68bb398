#include "source/market/presetrefresh.h"

#include "Vexo/base/chaintrace.h"
#include "Vexo/base/textutil.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uievent.h"
#include "source/frame/appconfig.h"
#include "source/frame/backgroundsaver.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/frame/userprofile.h"
#include "source/market/brokerpreset.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httprequest.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

const char* const kStepPaths[PresetRefresh::kStepCount] = {
    "api/data/BU25-14693b", "api/data/BU25-15023b", "api/data/E4-13028b", "api/data/BU1-12734b",
    "api/data/BU1-12995b",  "api/data/BU1-12735b",  "api/data/BU1-13277b", "api/data/D6-12981b",
    "api/data/BU1-14955b",  "api/data/BU1-10009b",  "api/sc/brokerIds",    "api/sc/brokerTags",
    "api/data/BU1-10037b",
};

enum Step {
    kStockList = 1, kPermissions, kFutures, kDisposal, kSplit, kFullDelivery, kStopTrading, kAttention,
    kDayTradingBan, kValuation, kBrokerList, kBrokerGroups, kBonds,
};

// The fewest values an item must carry for the steps that say so.
constexpr size_t kStockListValues = 10;
constexpr size_t kPermissionValues = 8;

std::atomic<bool> g_done{false};

struct Settings {
    std::mutex lock;
    std::string folder;
};

Settings& GetSettings()
{
    static Settings settings;
    return settings;
}

// One step's reply as read on the worker: only plain values cross to the
// main thread.
struct StepReply {
    int step = 0;
    int code = 0;
    bool ok = false;
    bool save = false;
    RefPtr<RTContext> context;
    // Steps 1 to 10: the values of each item, by position.
    std::vector<std::vector<std::string>> items;
    // Step 11: the entries; step 12: each group's name and broker codes.
    std::vector<std::string> texts;
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    // Step 13.
    std::vector<RefPtr<PresetRefresh::ConvertibleBond>> bonds;
};

const std::string& ValueAt(const std::vector<std::string>& item, size_t index)
{
    static const std::string empty;
    return index < item.size() ? item[index] : empty;
}

int IntAt(const std::vector<std::string>& item, size_t index)
{
    int value = 0;
    ParseValue<int>(ValueAt(item, index), &value);
    return value;
}

float FloatAt(const std::vector<std::string>& item, size_t index)
{
    float value = 0.0f;
    ParseValue<float>(ValueAt(item, index), &value);
    return value;
}

std::string Value(const MarkupNode& item, size_t index)
{
    return index < item.ChildCount() ? item.ChildAt(index).Value() : std::string();
}

tm ReadTime(const std::string& text)
{
    tm t{};
    t.tm_mday = 1;  // 1900-01-01 00:00:00 when nothing reads
    if (!text.empty())
        ParseValue<tm>(text, &t);
    return t;
}

std::string NowText()
{
    tm now{};
    TimeUtil::NowTaiwan(now);
    std::string text;
    AppendValue<tm>(text, now);
    return text;
}

std::string DataFolder()
{
    std::string folder;
    {
        Settings& s = GetSettings();
        std::lock_guard<std::mutex> guard(s.lock);
        folder = s.folder;
    }
    if (folder.empty()) {
        if (UserProfile* profile = UserProfile::Get()) {
            CS_Lock::Guard guard(profile->lock);
            folder = profile->dataFolder;
        }
    }
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

void SaveTable(PresetDB& table, const char* fileName)
{
    std::string folder = DataFolder();
    if (folder.empty())
        return;
    // The text is taken now; it is written and synced on the saver's thread,
    // so the main thread goes on to the next reply at once. A failed save is
    // not reported; the run goes on.
    BackgroundSaver::Shared().Save(folder + fileName, table.FileText(true, true));
}

void StoreTimes(const std::string* lastUpdate, const std::string* lastBrokers)
{
    if (UserProfile* profile = UserProfile::Get())
        profile->StoreUpdateTimes(lastUpdate, lastBrokers);
}

void PostTo(const RefPtr<RTContext>& context, int id, int value)
{
    if (context)
        context->Post(UIEvent(id, value, 0, nullptr));
}

StockPreset* FindStock(const std::string& stockNo)
{
    return dynamic_cast<StockPreset*>(StockPreset::Table().FindByKey(stockNo));
}

// Reads the reply on the worker.
void ReadItems(MarkupNode& reply, StepReply& out)
{
    const char* name = (out.step == kBrokerList || out.step == kBrokerGroups) ? "data" : "Data";
    for (MarkupNode* item = reply.FindChild(name); item; item = reply.FindNextChild()) {
        switch (out.step) {
        case kBrokerList:
            out.texts.push_back(item->Value());
            break;
        case kBrokerGroups: {
            MarkupNode* groupName = item->FindChild("name");
            std::pair<std::string, std::vector<std::string>> group(groupName ? groupName->Value() : std::string(),
                                                                  {});
            for (MarkupNode* code = item->FindChild("brokers"); code; code = item->FindNextChild())
                group.second.push_back(code->Value());
            out.groups.push_back(std::move(group));
            break;
        }
        case kBonds: {
            if (!PresetRefresh::ConvertibleBond::IsComplete(*item))
                break;
            auto bond = RefPtr<PresetRefresh::ConvertibleBond>::Adopt(new PresetRefresh::ConvertibleBond);
            bond->FromJson(*item);
            out.bonds.push_back(std::move(bond));
            break;
        }
        default: {
            std::vector<std::string> values;
            values.reserve(item->ChildCount());
            for (size_t i = 0; i < item->ChildCount(); ++i)
                values.push_back(item->ChildAt(i).Value());
            out.items.push_back(std::move(values));
            break;
        }
        }
    }
}

// ---- what each step changes, on the main thread ----

// False, changing nothing, for a reply without one usable item: an empty or
// malformed list must not delist every stock.
bool ApplyStockList(const StepReply& reply)
{
    StockPresetDB& table = StockPreset::Table();
    bool usable = false;
    for (const auto& item : reply.items)
        usable = usable || item.size() >= kStockListValues;
    if (!usable)
        return false;
    for (const auto& item : reply.items) {
        if (item.size() < kStockListValues)
            continue;
        StockPreset* stock = FindStock(item[0]);
        if (!stock) {
            auto* created = new StockPreset;
            created->StockNo = item[0];
            if (!table.Add(created)) {
                created->Release();
                continue;
            }
            stock = created;
        }
        stock->Name = item[1];
        stock->IndustryCode = item[2];
        stock->IndustryName = item[3];
        stock->ClassifyCode = item[4];
        stock->Classification = item[5];
        stock->NumberOfShares = IntAt(item, 6);
        stock->CommonStock = IntAt(item, 7);
        if (item.size() >= 11)
            stock->GroupName = item[10];
        stock->listedMark = true;
        stock->ResetDailyFlags();
    }
    std::vector<BasePreset*> unlisted;
    table.ForEach([&unlisted](BasePreset* record) {
        auto* stock = dynamic_cast<StockPreset*>(record);
        if (stock && !stock->listedMark)
            unlisted.push_back(record);
        return true;
    });
    for (BasePreset* record : unlisted) {
        if (table.Remove(record))
            record->Release();
    }
    return true;
}

void ApplyPermissions(const StepReply& reply)
{
    StockPresetDB& table = StockPreset::Table();
    for (const auto& item : reply.items) {
        if (item.size() < kPermissionValues)
            continue;
        StockPreset* existing = FindStock(item[0]);
        StockPreset* stock = existing;
        if (!stock) {
            stock = new StockPreset;
            stock->StockNo = item[0];
        }
        stock->UpdateTime = item[2];
        stock->Name = item[1];
        stock->SetMarketType(IntAt(item, 3));
        stock->IsETF = IntAt(item, 4);
        stock->AllowBuyFirst = item[5] == "Y";
        stock->AllowSellFirst = item[6] == "Y";
        stock->DayTradingForbidden = item[7] == "Y" ? 1 : 0;
        if (StockPreset::IsTradableMarket(stock)) {
            if (!existing && !table.Add(stock))
                stock->Release();
            continue;
        }
        if (existing && !table.Remove(existing))
            continue;  // not held by the table after all: nothing to release
        stock->Release();
    }
}

void ApplyFutures(const StepReply& reply)
{
    PresetDB& table = FuturePreset::Table();
    for (const auto& item : reply.items) {
        if (item.empty())
            continue;
        auto* future = dynamic_cast<FuturePreset*>(table.FindByKey(item[0]));
        if (!future) {
            auto* created = new FuturePreset;
            created->Code = item[0];
            if (!table.Add(created)) {
                created->Release();
                continue;
            }
            future = created;
        }
        future->Code = item[0];
        future->StockNo = ValueAt(item, 1);
        future->StockName = ValueAt(item, 2);
        future->Name = ValueAt(item, 3);
    }
    SaveTable(table, FuturePreset::FileName());
}

void ApplyStockFlag(const StepReply& reply)
{
    for (const auto& item : reply.items) {
        if (item.empty())
            continue;
        StockPreset* stock = FindStock(item[0]);
        if (!stock)
            continue;
        switch (reply.step) {
        case kDisposal:
            stock->InDisposal = 1;
            stock->SplitMinutes = IntAt(item, 5);
            break;
        case kSplit:
            stock->InSplit = ValueAt(item, 4) == "1" ? 1 : 0;
            break;
        case kFullDelivery:
            stock->FullDelivery = 1;
            break;
        case kStopTrading:
            stock->StopTrading = 1;
            break;
        case kAttention:
            stock->InAttention = 1;
            break;
        case kDayTradingBan:
            stock->DayTradingForbidden = 1;
            break;
        case kValuation:
            stock->PER = FloatAt(item, 3);
            stock->YIELD = FloatAt(item, 4);
            stock->EPS = FloatAt(item, 6);
            break;
        default:
            break;
        }
    }
    if (reply.step != kValuation)
        return;
    // The tables are current: the screens waiting for them go on this turn.
    // Their copy on disk (the text of the whole stock table) and the time of
    // the refresh are written from the next turn, after those screens'
    // first requests have gone out.
    ChainTrace("tables.done");
    g_done = true;
    MainThreadQueue::Post([] {
        SaveTable(StockPreset::Table(), StockPreset::FileName());
        const std::string now = NowText();
        StoreTimes(&now, nullptr);
        ChainTrace("tables.saved");
    });
}

void ApplyBrokerList(const StepReply& reply)
{
    PresetDB& table = BrokerPreset::Table();
    table.Clear();
    for (const std::string& text : reply.texts) {
        auto* broker = new BrokerPreset;
        broker->Keyword = text;
        broker->CodeNo = text.substr(0, 4);
        // Four characters of code, one separator character, then the name.
        if (text.size() > 4) {
            const int separator = TextUtil::CharLength(text, 4);
            const size_t nameStart = 4 + static_cast<size_t>(separator > 0 ? separator : 1);
            broker->Name = nameStart < text.size() ? text.substr(nameStart) : std::string();
        }
        if (!table.Add(broker))
            broker->Release();
    }
}

void ApplyBrokerGroups(const StepReply& reply)
{
    std::string names[BrokerPreset::kGroupCount];
    for (int g = 0; g < BrokerPreset::kGroupCount; ++g)
        names[g] = StringPreset::GetString(StringId::kBrokerGroupFirst + g);
    for (const auto& group : reply.groups) {
        int index = 0;
        for (int g = 0; g < BrokerPreset::kGroupCount; ++g) {
            if (names[g] == group.first) {
                index = g;
                break;
            }
        }
        for (const std::string& code : group.second) {
            if (BrokerPreset* broker = BrokerPreset::Find(code.substr(0, 4)))
                broker->Types[index] = 1;
        }
    }
    const std::string now = NowText();
    StoreTimes(nullptr, &now);
    SaveTable(BrokerPreset::Table(), BrokerPreset::FileName());
}

void ApplyBonds(const StepReply& reply)
{
    GCArray<PresetRefresh::ConvertibleBond>& bonds = PresetRefresh::Bonds();
    bonds.Clear();
    for (const auto& bond : reply.bonds) {
        bond->AddRef();  // the list reference
        bonds.Append(bond.Get());
    }
    StockPresetDB& table = StockPreset::Table();
    table.ForEach([](BasePreset* record) {
        if (auto* stock = dynamic_cast<StockPreset*>(record)) {
            stock->CBCode.clear();
            stock->CBReceiveDate.clear();
        }
        return true;
    });
    tm endOfToday{};
    TimeUtil::NowTaiwan(endOfToday);
    endOfToday.tm_hour = 23;
    endOfToday.tm_min = 59;
    endOfToday.tm_sec = 59;
    CS_Lock::Guard guard(bonds.Lock());
    for (int i = 0; i < bonds.Count(); ++i) {
        RefPtr<PresetRefresh::ConvertibleBond> bond = bonds.Get(static_cast<uint32_t>(i));
        if (!bond || bond->receiveDate.empty())
            continue;
        if (!bond->endDate.empty() && TimeUtil::DiffSeconds(ReadTime(bond->endDate), endOfToday) < 0)
            continue;
        StockPreset* stock = FindStock(bond->underlyingStockNo);
        if (stock && stock->CBReceiveDate < bond->receiveDate) {
            stock->CBCode = bond->bondCode;
            stock->CBReceiveDate = bond->receiveDate;
        }
    }
}

// Applies a checked reply; false when the run ends with it (a failed or
// unusable step, or the last one).
bool ApplyStep(const StepReply& reply)
{
    GameCenter* center = GameCenter::GetMain();
    if (reply.step == kBonds) {
        if (reply.ok) {
            ApplyBonds(reply);
            if (reply.save)
                SaveTable(StockPreset::Table(), StockPreset::FileName());
        }
        PostTo(reply.context, PresetRefresh::kMsgBondsDone, reply.code);
        return false;
    }
    if (!reply.ok) {
        if (reply.step == kStockList) {
            if (reply.code == ResultCode::kUnauthorized && center)
                center->ResetToken();
            if (StockPreset::Table().Count() == 0)
                PostTo(reply.context, PresetRefresh::kMsgStocksEmpty, -1);
        }
        return false;
    }
    if (reply.step == kStockList && !ApplyStockList(reply)) {
        // Nothing listed: the run ends here, the table as it was.
        if (StockPreset::Table().Count() == 0)
            PostTo(reply.context, PresetRefresh::kMsgStocksEmpty, -1);
        return false;
    }
    switch (reply.step) {
    case kStockList: break;
    case kPermissions: ApplyPermissions(reply); break;
    case kFutures: ApplyFutures(reply); break;
    case kBrokerList: ApplyBrokerList(reply); break;
    case kBrokerGroups: ApplyBrokerGroups(reply); break;
    default: ApplyStockFlag(reply); break;
    }
    if (reply.step == kStockList && StockPreset::Table().Count() == 0)
        PostTo(reply.context, PresetRefresh::kMsgStocksEmpty, -1);
    return true;
}

// Applies a checked reply of a lone step and, with sendNext, sends the next.
void Apply(const StepReply& reply, bool sendNext = true)
{
    if (!ApplyStep(reply))
        return;
    GameCenter* center = GameCenter::GetMain();
    // The data service is gone at shut-down: the run ends here.
    if (!center || !sendNext)
        return;
    if (reply.step == kBrokerGroups)
        PresetRefresh::RequestConvertibleBonds(*center, true);
    else
        PresetRefresh::RequestStep(*center, reply.step + 1);
}

// The refresh run in progress, on the main thread only. Step 1 goes out alone
// (it proves the token and lays down the stock table the others mark); once
// it is applied, steps 2 to 13 go out together, and their replies are applied
// in step order as they become due: one that comes early waits for those
// before it. A step that fails ends the run, and the replies after it are
// dropped unapplied, as if never asked.
struct Run {
    int id = 0;
    int next = 0;   // the step due to be applied; 0: no run
    bool paused = false;    // waiting for the next turn of the main loop
    std::map<int, std::shared_ptr<StepReply>> held;
};

Run& CurrentRun()
{
    static Run run;
    return run;
}

void EndRun()
{
    Run& run = CurrentRun();
    run.next = 0;
    run.paused = false;
    run.held.clear();
}

// Applies the held replies of the run `id` that are due, in step order, on
// the main thread.
void Resume(int id)
{
    Run& run = CurrentRun();
    while (id == run.id && run.next != 0) {
        auto due = run.held.find(run.next);
        if (due == run.held.end())
            return;
        const std::shared_ptr<StepReply> applied = due->second;
        run.held.erase(due);
        if (!ApplyStep(*applied)) {
            EndRun();
            return;
        }
        ChainTrace("tables.applied", PresetRefresh::PathOfStep(applied->step));
        GameCenter* center = GameCenter::GetMain();
        if (applied->step == kStockList) {
            // The data service is gone at shut-down: the run ends here.
            if (!center || !PresetRefresh::SendRunSteps(*center, id)) {
                EndRun();
                return;
            }
        }
        ++run.next;
        if (applied->step == kValuation) {
            // The stock table is current: the screens waiting for it go on
            // this turn, and the broker and bond steps, which no first page
            // shows, are applied from the next.
            run.paused = true;
            MainThreadQueue::Post([id]() {
                Run& later = CurrentRun();
                if (id != later.id)
                    return;
                later.paused = false;
                if (GameCenter::GetMain())
                    Resume(id);
            });
            return;
        }
    }
}

// A reply of the run `id`, on the main thread.
void Deliver(const std::shared_ptr<StepReply>& reply, int id)
{
    Run& run = CurrentRun();
    if (id != run.id || run.next == 0)
        return;     // an earlier run's, or one ended meanwhile
    run.held[reply->step] = reply;
    if (!run.paused)
        Resume(id);
}

} // namespace

// ---- the bond record ----} // namespace

// ---- the bond record ----

bool PresetRefresh::ConvertibleBond::IsComplete(const MarkupNode& item) { return item.ChildCount() >= 22; }

void PresetRefresh::ConvertibleBond::FromJson(MarkupNode& item)
{
    bondCode = Value(item, 0);
    text1 = Value(item, 3);
    underlyingStockNo = Value(item, 1);
    text3 = Value(item, 2);
    text4 = Value(item, 5);
    text5 = Value(item, 6);
    text6 = Value(item, 11);
    text7 = Value(item, 12);
    text8 = Value(item, 10);
    receiveDate = Value(item, 15);
    text10 = Value(item, 16);
    endDate = Value(item, 21);
    text12 = Value(item, 17);
    text13 = Value(item, 18);
    text14 = Value(item, 19);
    text15 = Value(item, 20);
    text16 = Value(item, 13);
    text17 = Value(item, 14);
    text18 = item.ChildCount() >= 24 ? Value(item, 23) : std::string();
    text19 = Value(item, 8);
}

const std::string* PresetRefresh::ConvertibleBond::FieldOfLabel(int label) const
{
    // Label order: name, code, underlying stock, issue amount, outstanding
    // amount, conversion price, coupon rate, term, the six dates (approval,
    // receipt, listing, conversion from, conversion to, maturity), put
    // price, call terms.
    static const std::string ConvertibleBond::*const kFields[kLastLabel - kFirstLabel + 1] = {
        &ConvertibleBond::text1,  &ConvertibleBond::bondCode,    &ConvertibleBond::text3,
        &ConvertibleBond::text4,  &ConvertibleBond::text5,       &ConvertibleBond::text19,
        &ConvertibleBond::text8,  &ConvertibleBond::text6,       &ConvertibleBond::text7,
        &ConvertibleBond::receiveDate, &ConvertibleBond::text10, &ConvertibleBond::text12,
        &ConvertibleBond::text13, &ConvertibleBond::endDate,     &ConvertibleBond::text14,
        &ConvertibleBond::text15,
    };
    if (label < kFirstLabel || label > kLastLabel)
        return nullptr;
    return &(this->*kFields[label - kFirstLabel]);
}

void PresetRefresh::ConvertibleBond::ToJson(MarkupNode& node) const
{
    const std::string* fields[] = {&bondCode, &text1,  &underlyingStockNo, &text3,  &text4,  &text5,  &text6,
                                   &text7,    &text8,  &receiveDate,       &text10, &endDate, &text12, &text13,
                                   &text14,   &text15, &text16,            &text17, &text18, &text19};
    for (const std::string* field : fields)
        node.AddChild("", *field);
}

// ---- the chain ----

GCArray<PresetRefresh::ConvertibleBond>& PresetRefresh::Bonds()
{
    static GCArray<ConvertibleBond> bonds;
    return bonds;
}

void PresetRefresh::GetConvertibleBondsOf(const std::string& stockNo, std::vector<RefPtr<ConvertibleBond>>& out)
{
    GCArray<ConvertibleBond>& bonds = Bonds();
    CS_Lock::Guard guard(bonds.Lock());
    out.clear();
    for (int i = 0; i < bonds.Count(); ++i) {
        RefPtr<ConvertibleBond> bond = bonds.Get(static_cast<uint32_t>(i));
        if (bond && bond->underlyingStockNo == stockNo && !bond->receiveDate.empty())
            out.push_back(std::move(bond));
    }
}

bool PresetRefresh::IsDone() { return g_done.load(); }

void PresetRefresh::WaitForSaves() { BackgroundSaver::Shared().Wait(); }

bool PresetRefresh::ApplyReplyText(int step, const std::string& text, bool save)
{
    if (!PathOfStep(step))
        return false;
    StepReply reply;
    reply.step = step;
    reply.save = save;
    // Read as the data service reads a data-centre reply.
    std::string body = text;
    if (body.empty())
        body = "{\"data\":[]}";
    else if (body[0] == '[')
        body = "{\"data\":" + body + "}";
    MarkupNode tree;
    reply.ok = JsonDocument(&tree).Parse(body);
    reply.code = reply.ok ? 0 : GameCenter::kErrorNotJson;
    if (reply.ok)
        ReadItems(tree, reply);
    Apply(reply, false);
    return reply.ok;
}

int PresetRefresh::StepOfPath(const std::string& path)
{
    for (int i = 0; i < kStepCount; ++i)
        if (path == kStepPaths[i])
            return i + 1;
    return 0;
}

const char* PresetRefresh::PathOfStep(int step)
{
    return step >= 1 && step <= kStepCount ? kStepPaths[step - 1] : nullptr;
}

void PresetRefresh::SetDataFolder(const std::string& folder)
{
    Settings& s = GetSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.folder = folder;
}

void PresetRefresh::Reset()
{
    g_done = false;
    EndRun();
    Bonds().Clear();
    SetDataFolder(std::string());
}

bool PresetRefresh::IsDue(const std::string& lastUpdate, const tm& now, bool stocksEmpty)
{
    if (stocksEmpty)
        return true;
    tm base = now;
    base.tm_hour = 8;
    base.tm_min = 0;
    base.tm_sec = 0;
    if (TimeUtil::IsBefore(now, 8, 0, 0))
        TimeUtil::AddDays(base, -1);
    const tm last = ReadTime(lastUpdate);
    for (int minutes : {0, 35, 55}) {
        tm check = base;
        TimeUtil::AddSeconds(check, minutes * 60);
        if (TimeUtil::DiffSeconds(check, last) >= 0 && TimeUtil::DiffSeconds(now, check) >= 0)
            return true;
    }
    return false;
}

bool PresetRefresh::RefreshStockPresets(GameCenter& center)
{
    if (GameCenter::GetToken().empty())
        return false;
    tm now{};
    TimeUtil::NowTaiwan(now);
    std::string last;
    if (UserProfile* profile = UserProfile::Get()) {
        CS_Lock::Guard guard(profile->lock);
        last = profile->LastUpdateTime;
    }
    if (!IsDue(last, now, StockPreset::Table().Count() == 0)) {
        ChainTrace("tables.current");
        g_done = true;
        return true;
    }
    g_done = false;
    Run& run = CurrentRun();
    EndRun();
    const int id = ++run.id;
    run.next = kStockList;
    if (SendStep(center, kStockList, false, id))
        return true;
    EndRun();
    return false;
}

bool PresetRefresh::SendRunSteps(GameCenter& center, int run)
{
    for (int step = kPermissions; step <= kBonds; ++step)
        if (!SendStep(center, step, step == kBonds, run))
            return false;
    return true;
}

bool PresetRefresh::RequestConvertibleBonds(GameCenter& center, bool save) { return SendStep(center, kBonds, save, 0); }

bool PresetRefresh::RequestStep(GameCenter& center, int step) { return SendStep(center, step, false, 0); }

bool PresetRefresh::SendStep(GameCenter& center, int step, bool save, int run)
{
    const char* path = PathOfStep(step);
    std::string token = GameCenter::GetToken();
    if (!path || token.empty())
        return false;
    auto* request = new HTTPRequest(AppConfig::GetDataCenterApiUrl() + path, 1, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->userText = save ? "1" : "0";
    request->SetCompletionCallback([step, run](HTTPRequest* r) { OnReply(r, step, run); });
    ChainTrace("tables.sent", path);
    if (center.Send(request, step == kValuation))
        return true;
    request->Release();
    return false;
}

void PresetRefresh::OnReply(HTTPRequest* request, int step, int run)
{
    GameCenter* center = GameCenter::GetMain();
    if (!request || !center)
        return;
    auto reply = std::make_shared<StepReply>();
    reply->step = step;
    reply->save = request->userText == "1";
    reply->context = request->context;
    MarkupNode tree;
    reply->ok = center->CheckDataReply(request, tree, reply->code);
    if (reply->ok)
        ReadItems(tree, *reply);
    ChainTrace("tables.read", PathOfStep(step));
    MainThreadQueue::Post([reply, run]() {
        // After shut-down (the data service gone) a late reply changes nothing.
        if (!GameCenter::GetMain())
            return;
        if (run != 0)
            Deliver(reply, run);
        else
            Apply(*reply);
    });
}
