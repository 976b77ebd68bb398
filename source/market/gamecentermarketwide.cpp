// Market-wide data: institutional totals and history, index-futures chips,
// constituents, real-time rankings, sectors, strategy lists, money flow,
// futures volume ranking, the rise/fall buckets, pre-open rankings and
// today's convertible bonds.
#include "source/market/gamecenter.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/stringids.h"
#include "source/market/datarow.h"
#include "source/market/stringpreset.h"
#include "source/net/httprequest.h"

#include <cstring>
#include <utility>

namespace {

// Loads the children called name into the list through the list's own loader. Callers must pass
// the spelling the reply uses: the api/data replies here keep their rows under "Data", the sector
// and pre-open ones under "data".
template <class T>
void ReplaceRows(GCArray<T>& list, MarkupNode& reply, const char* name)
{
    typename GCArray<T>::Allocator allocator;
    list.LoadFromJson(reply, name, false, allocator);
}

// Swaps a list's contents for records that are already parsed. Clearing and appending happen under
// one lock, so a reader holding that lock sees either the old rows or the new ones, not a
// half-filled list. An empty vector simply empties the list.
template <class T>
void ReplaceWith(GCArray<T>& list, const std::vector<RefPtr<T>>& records)
{
    CS_Lock::Guard guard(list.Lock());
    list.Clear();
    for (const RefPtr<T>& record : records) {
        // The vector's RefPtrs release their references when it goes away. Without this extra
        // reference the list would be left pointing at deleted records.
        record->AddRef();  // the list reference
        list.Append(record.Get());
    }
}

// The reply and path names of one sector kind. The first three are appended to "api/realtime/" by
// the callers, while memberPath is already a full path ending in a slash, ready for the sector id.
struct SectorKind {
    const char* summary;
    const char* longRanking;
    const char* shortRanking;
    const char* memberPath;
};

// Indexed by kind, so the order of the rows is part of the interface: kind 2 is the groupShares
// set, for instance. A kind must pass ValidKind before it is used here.
const SectorKind kSectorNames[GameCenter::kSectorKinds] = {
    {"mainSectorSummary", "mainSectorLongRanking", "mainSectorShortRanking", "api/realtime/mainSectorStock/"},
    {"sectorSummary", "sectorLongRanking", "sectorShortRanking", "api/realtime/sectorStock/"},
    {"groupSharesSummary", "groupSharesLongRanking", "groupSharesShortRanking", "api/sc/groupSharesSymbol/"},
    {"conceptSummary", "conceptLongRanking", "conceptShortRanking", "api/sc/conceptSymbol/"},
};

// The position of a day count is the first index of sectorSummary_: 3 days is 0 and 20 days is 3.
const int kSummaryDays[GameCenter::kSectorPeriods] = {3, 5, 10, 20};

// Maps 10 to 2, for example, and returns -1 for a day count that has no list. Callers test for the
// negative value before indexing.
int PeriodOf(int days)
{
    for (int i = 0; i < GameCenter::kSectorPeriods; ++i)
        if (kSummaryDays[i] == days)
            return i;
    return -1;
}

bool ValidKind(int kind) { return kind >= 0 && kind < GameCenter::kSectorKinds; }

// Reads back a small number that a request function stored on the request as text. It serves for
// sector kinds as well as for 0/1 flags.
int ReadFlag(const std::string& text)
{
    int value = 0;
    ParseValue<int>(text, &value);
    return value;
}

// The rise/fall replies: twelve labels, then the twelve buckets' data.
const size_t kUpDownEntries = 24;
// Also the offset from a label to its data: the label at entry 3 belongs to the data at entry 3 +
// 12 = 15. It must stay half of kUpDownEntries.
const int kUpDownBuckets = 12;

// Money-flow member names.
const int kMoneyFlowNames[3] = {StringId::kMainForceFlow, StringId::kMiddleFlow, StringId::kRetailFlow};

} // namespace

// ---- reading the published values ----

std::vector<std::string> GameCenter::GetConstituents() const
{
    // The copy for the return value is made while the lock is held, because a reply callback may
    // swap constituents_ at the same time.
    std::lock_guard<std::mutex> guard(resultLock_);
    return constituents_;
}

// The index follows kMoneyFlowNames: 0 main force, 1 middle, 2 retail. An index outside that range
// gives 0, which looks the same as a real zero flow.
float GameCenter::GetMoneyFlow(int index) const
{
    if (index < 0 || index > 2)
        return 0;
    std::lock_guard<std::mutex> guard(resultLock_);
    return moneyFlow_[index];
}

// Undoes the bit copy made in RequestMoneyFlow. The int is not a rounded number but the float's
// bit pattern: 1065353216 comes back as 1.0. A normal cast would give a wildly different value.
float GameCenter::MoneyFlowFromMessage(int value)
{
    float result = 0;
    static_assert(sizeof result == sizeof value, "a float travels in the int value");
    std::memcpy(&result, &value, sizeof result);
    return result;
}

// Returns the live list, not a copy, so a reader has to hold the list's lock while a reply may be
// replacing rows. An unknown kind or day count gives null. Kind 1 with 10 days selects
// sectorSummary_[2][1].
GCArray<GameCenter::Industry>* GameCenter::SectorSummaryList(int kind, int days)
{
    const int period = PeriodOf(days);
    if (!ValidKind(kind) || period < 0)
        return nullptr;
    return &sectorSummary_[period][kind];
}

GCArray<GameCenter::Industry>* GameCenter::SectorLongRankingList(int kind)
{
    return ValidKind(kind) ? &sectorLong_[kind] : nullptr;
}

GCArray<GameCenter::Industry>* GameCenter::SectorShortRankingList(int kind)
{
    return ValidKind(kind) ? &sectorShort_[kind] : nullptr;
}

// ---- institutional figures ----

bool GameCenter::RequestMarketCorporateData(bool showBusy)
{
    HTTPRequest* request = NewDataRequest("api/data/BU1-10005b");
    if (!request)
        return false;
    // The callback captures no GameCenter pointer. The handler is given the instance as self when
    // the reply is completed, and the other requests in this file follow the same pattern.
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgMarketCorporate, 0,
                     [](GameCenter& self, MarkupNode& reply) { ReplaceRows(self.marketCorporate_, reply, "Data"); });
    });
    return SendOwned(request, showBusy);
}

// The symbol becomes part of the path, so an empty one is refused before a request is made. Unlike
// most loaders here, this one adds to its list, so the result holds rows of several symbols, told
// apart by other means than the message.
bool GameCenter::RequestMarketCorporateHistory(const std::string& symbol, int count, bool showBusy)
{
    if (symbol.empty())
        return false;
    HTTPRequest* request =
        NewDataRequest("api/data/BU1-10003a/" + PathSegment(symbol) + "/" + std::to_string(count));
    if (!request)
        return false;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgMarketCorporateHistory, 0, [](GameCenter& self, MarkupNode& reply) {
            // The history collects every symbol's rows: appended, never emptied.
            std::vector<MarketCorporateData*> rows;
            // Rows are parsed into a local vector first, so the list's lock is held only for the
            // appends and not for the parsing.
            for (MarkupNode* row = reply.FindChild("Data"); row; row = reply.FindNextChild()) {
                auto* record = new MarketCorporateData;
                record->FromHistoryJson(*row);
                rows.push_back(record);
            }
            CS_Lock::Guard guard(self.marketCorporateHistory_.Lock());
            // Each record's creation reference passes to the list here. That is why there is no
            // AddRef, in contrast to ReplaceWith, where the RefPtrs keep their own.
            for (MarketCorporateData* record : rows)
                self.marketCorporateHistory_.Append(record);
        });
    });
    return SendOwned(request, showBusy);
}

bool GameCenter::RequestTXFChips(int count, bool showBusy)
{
    HTTPRequest* request = NewDataRequest("api/data/BU1-10012a/TXF/" + std::to_string(count));
    if (!request)
        return false;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgTXFChips, 0,
                     [](GameCenter& self, MarkupNode& reply) { ReplaceRows(self.txfChips_, reply, "Data"); });
    });
    return SendOwned(request, showBusy);
}

// Rebuilds the constituents from column 2 of each row. The new vector replaces the old one
// completely, so a reply without rows leaves the list empty.
bool GameCenter::RequestBU1_10010(bool showBusy)
{
    HTTPRequest* request = NewDataRequest("api/data/BU1-10010a/0050/1");
    if (!request)
        return false;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgConstituents, 0, [](GameCenter& self, MarkupNode& reply) {
            std::vector<std::string> symbols;
            for (MarkupNode* row = reply.FindChild("Data"); row; row = reply.FindNextChild()) {
                // The first row with fewer than three columns ends the reading. Symbols collected
                // before it are still published.
                if (row->ChildCount() < 3)
                    break;
                symbols.push_back(row->ChildAt(2).Value());
            }
            // Taken only once the vector is complete. The guard is declared after symbols, so it
            // is released first and the old strings are freed outside the lock.
            std::lock_guard<std::mutex> guard(self.resultLock_);
            self.constituents_.swap(symbols);
        });
    });
    return SendOwned(request, showBusy);
}

// ---- rankings and sectors ----

bool GameCenter::RequestRealtimeRanking(bool transaction)
{
    HTTPRequest* request =
        NewDataRequest(std::string("api/realtime/") + (transaction ? "transactionRanking" : "moneyFlowRanking"));
    if (!request)
        return false;
    // Both rankings fill the same four lists, so whichever reply comes last decides what they
    // hold. The flag stored here comes back with the message and tells the receiver which ranking
    // that was: 1 for transaction, 0 for money flow.
    request->userValues.push_back(transaction ? "1" : "0");
    request->SetCompletionCallback([](HTTPRequest* r) {
        const int flag = r->userValues.empty() ? 0 : ReadFlag(r->userValues[0]);
        CompleteData(r, kMsgRealtimeRanking, flag, [](GameCenter& self, MarkupNode& reply) {
            // The order fixes which ranking_ entry each market and side goes to: 0 and 1 for tse
            // and otc, 2 and 3 for their sell lists.
            static const char* const kNames[kRankingLists] = {"tse", "otc", "tseSell", "otcSell"};
            for (int i = 0; i < kRankingLists; ++i)
                ReplaceRows(self.ranking_[i], reply, kNames[i]);
        });
    });
    return SendOwned(request, false);
}

bool GameCenter::RequestSectorSummary(int kind)
{
    if (!ValidKind(kind))
        return false;
    HTTPRequest* request = NewDataRequest(std::string("api/realtime/") + kSectorNames[kind].summary);
    if (!request)
        return false;
    // The message for this request does not carry the kind, so the request remembers it and the
    // callback reads it back to pick the right lists.
    AppendValue<int>(request->userText, kind);
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgSectorSummary, 0, [r](GameCenter& self, MarkupNode& reply) {
            const int kind = ReadFlag(r->userText);
            // Checked again because the number has been through text and is about to index an
            // array.
            if (!ValidKind(kind))
                return;
            // One reply brings several periods, each in its own "data" child with a "days" member.
            // A child whose days are missing counts as 0, matches no period and is skipped.
            // Periods the reply does not mention keep their earlier rows.
            for (MarkupNode* child = reply.FindChild("data"); child; child = reply.FindNextChild()) {
                int days = 0;
                if (MarkupNode* member = child->FindChild("days"))
                    ParseValue<int>(member->Value(), &days);
                const int period = PeriodOf(days);
                if (period >= 0)
                    ReplaceRows(self.sectorSummary_[period][kind], *child, "summary");
            }
        });
    });
    return SendOwned(request, false);
}

// Common sender for the two sector rankings: which 0 is the long list, anything else the short
// one. That one value selects the path, the message and the target list, so all three must keep
// agreeing on it.
bool GameCenter::SendSectorList(int kind, int which)
{
    if (!ValidKind(kind))
        return false;
    const SectorKind& names = kSectorNames[kind];
    HTTPRequest* request =
        NewDataRequest(std::string("api/realtime/") + (which == 0 ? names.longRanking : names.shortRanking));
    if (!request)
        return false;
    AppendValue<int>(request->userText, kind);
    const int message = which == 0 ? kMsgSectorLongRanking : kMsgSectorShortRanking;
    request->SetCompletionCallback([message, which](HTTPRequest* r) {
        CompleteData(r, message, 0, [r, which](GameCenter& self, MarkupNode& reply) {
            const int kind = ReadFlag(r->userText);
            if (!ValidKind(kind))
                return;
            ReplaceRows(which == 0 ? self.sectorLong_[kind] : self.sectorShort_[kind], reply, "data");
        });
    });
    return SendOwned(request, false);
}

bool GameCenter::RequestSectorLongRanking(int kind) { return SendSectorList(kind, 0); }

bool GameCenter::RequestSectorShortRanking(int kind) { return SendSectorList(kind, 1); }

// All kinds and sectors share sectorStocks_, so a new reply replaces the members of the sector
// shown before. The id is URL-encoded because it is used as the last part of the path.
bool GameCenter::RequestSectorStocks(int kind, const std::string& id)
{
    if (!ValidKind(kind) || id.empty())
        return false;
    HTTPRequest* request = NewDataRequest(kSectorNames[kind].memberPath + HTTPRequest::UrlEncode(id, true));
    if (!request)
        return false;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgSectorStocks, 0,
                     [](GameCenter& self, MarkupNode& reply) { ReplaceRows(self.sectorStocks_, reply, "data"); });
    });
    return SendOwned(request, false);
}

// ---- strategy lists ----

namespace {

// Rows of column 3 "B" go to the buy list, "S" to the sell list; others are dropped.
void FillStrategy(MarkupNode& reply, GCArray<GameCenter::NetSellBuyInShares>& buyList,
                  GCArray<GameCenter::NetSellBuyInShares>& sellList)
{
    // Both sides are gathered in one pass, then each list is replaced. A side with no rows in the
    // reply therefore ends up empty instead of keeping old records.
    std::vector<RefPtr<GameCenter::NetSellBuyInShares>> buys;
    std::vector<RefPtr<GameCenter::NetSellBuyInShares>> sells;
    for (MarkupNode* row = reply.FindChild("Data"); row; row = reply.FindNextChild()) {
        // Adopt takes over the creation reference, so a row of neither side is deleted when record
        // goes out of scope.
        auto record = RefPtr<GameCenter::NetSellBuyInShares>::Adopt(new GameCenter::NetSellBuyInShares);
        record->FromJson(*row);
        const std::string& side = DataRow(*row).Text(3);
        if (side == "B")
            buys.push_back(record);
        else if (side == "S")
            sells.push_back(record);
    }
    ReplaceWith(buyList, buys);
    ReplaceWith(sellList, sells);
}

} // namespace

// Differs from RequestStrategy10025 only in path, message and target lists; FillStrategy does the
// splitting for both.
bool GameCenter::RequestStrategy10024(bool showBusy)
{
    HTTPRequest* request = NewDataRequest("api/strategy/KEZS-10024b");
    if (!request)
        return false;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgStrategy10024, 0, [](GameCenter& self, MarkupNode& reply) {
            FillStrategy(reply, self.strategy10024Buy_, self.strategy10024Sell_);
        });
    });
    return SendOwned(request, showBusy);
}

bool GameCenter::RequestStrategy10025(bool showBusy)
{
    HTTPRequest* request = NewDataRequest("api/strategy/KEZS-10025b");
    if (!request)
        return false;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgStrategy10025, 0, [](GameCenter& self, MarkupNode& reply) {
            FillStrategy(reply, self.strategy10025Buy_, self.strategy10025Sell_);
        });
    });
    return SendOwned(request, showBusy);
}

// ---- money flow ----

bool GameCenter::RequestMoneyFlow(bool showBusy)
{
    HTTPRequest* request = NewDataRequest("api/realtime/moneyFlow");
    if (!request)
        return false;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgMoneyFlow, 0, [r](GameCenter& self, MarkupNode& reply) {
            // Starts at zero, so a flow missing from the reply is published as 0 and does not keep
            // its previous value.
            float values[3] = {};
            for (int i = 0; i < 3; ++i)
                if (MarkupNode* member = reply.FindChild(StringPreset::GetString(kMoneyFlowNames[i])))
                    ParseValue<float>(member->Value(), &values[i]);
            {
                // The three values are copied under one lock, so they always come from the same
                // reply. The inner block ends the lock before any message is posted.
                std::lock_guard<std::mutex> guard(self.resultLock_);
                std::memcpy(self.moneyFlow_, values, sizeof values);
            }
            // Each message carries its own value: the stored one may change
            // again before the screen reads it.
            for (int i = 0; i < 3; ++i) {
                int bits = 0;
                // Copies the bits so that the fraction survives the trip in an int;
                // MoneyFlowFromMessage turns them back. The message numbers for the three values
                // must be consecutive, as i is added to the first one.
                std::memcpy(&bits, &values[i], sizeof bits);
                Post(r, kMsgMoneyFlowValue1 + i, bits, 0);
            }
        });
    });
    return SendOwned(request, showBusy);
}

// ---- futures volume ranking (sent even without a token) ----

bool GameCenter::RequestFuturesVolumeRanking(bool showBusy)
{
    HTTPRequest* request = NewDataRequest("api/kestrova/stockFuturesVolumeRanking", 1, false);
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgFuturesVolumeRanking, 0,
                     [](GameCenter& self, MarkupNode& reply) { ReplaceRows(self.futuresVolume_, reply, "data"); });
    });
    return SendOwned(request, showBusy);
}

// ---- rise/fall buckets ----

void GameCenter::FillUpDown(GameCenter& self, MarkupNode& reply, bool points)
{
    GCArray<UpDown>& list = self.upDown_;
    for (int i = 0; i < kUpDownBuckets; ++i) {
        // The RefPtr keeps the bucket alive even if a new count reply replaces the list's contents
        // meanwhile. The data would then go to a bucket that is no longer in the list.
        RefPtr<UpDown> bucket = list.FindByKey(UpDown::BucketKey(reply.ChildAt(i).Value()));
        if (!bucket)
            continue;
        MarkupNode& entry = reply.ChildAt(kUpDownBuckets + i);
        if (points) {
            std::vector<UpDown::Point> fresh;
            for (size_t e = 0; e < entry.ChildCount(); ++e) {
                DataRow element(entry.ChildAt(e));
                UpDown::Point point;
                // Column 0 is the time as hour * 100 + minute, so 905 means 9:05; column 1 is the
                // value at that time.
                point.hhmm = element.Int(0);
                point.value = element.Int(1);
                fresh.push_back(point);
            }
            CS_Lock::Guard guard(list.Lock());
            // Only the swap needs the lock. As the guard is destroyed before fresh, the old points
            // are freed after the lock is released.
            bucket->points.swap(fresh);
        } else {
            std::vector<std::string> fresh;
            for (size_t e = 0; e < entry.ChildCount(); ++e)
                if (MarkupNode* symbol = entry.ChildAt(e).FindChild("symbol"))
                    fresh.push_back(symbol->Value());
            // The bucket has no lock of its own; the list's lock protects its symbols, as it does
            // its points above.
            CS_Lock::Guard guard(list.Lock());
            bucket->symbols.swap(fresh);
        }
    }
}

bool GameCenter::RequestUpDownCount(bool showBusy)
{
    HTTPRequest* request = NewDataRequest("api/realtime/upDownCount");
    if (!request)
        return false;
    // Does the completion steps itself, because the entry count can still turn an accepted reply
    // into an error before the code is posted. If the instance is gone, the reply is not examined
    // and kErrorNoResult is what gets sent.
    request->SetCompletionCallback([](HTTPRequest* r) {
        auto self = InstanceOf(r);
        int code = kErrorNoResult;
        MarkupNode reply;
        if (self && self->CheckDataReply(r, reply, code)) {
            // A reply without its 24 entries is not a bucket table.
            if (reply.ChildCount() < kUpDownEntries) {
                code = kErrorUnusableReply;
            } else {
                std::vector<RefPtr<UpDown>> buckets;
                for (int i = 0; i < kUpDownBuckets; ++i) {
                    // These are new objects with empty symbols and points. After each count reply,
                    // the list and trendline have to be requested again to fill them.
                    auto bucket = RefPtr<UpDown>::Adopt(new UpDown);
                    bucket->key = UpDown::BucketKey(reply.ChildAt(i).Value());
                    bucket->label = bucket->key;
                    ParseValue<int>(reply.ChildAt(kUpDownBuckets + i).Value(), &bucket->count);
                    buckets.push_back(bucket);
                }
                ReplaceWith(self->upDown_, buckets);
            }
        }
        Post(r, kMsgUpDownCount, code, 0);
    });
    return SendOwned(request, showBusy);
}

bool GameCenter::RequestUpDownList(bool showBusy)
{
    return SendUpDownEntries("api/realtime/upDownList", kMsgUpDownList, false, showBusy);
}

bool GameCenter::RequestUpDownTrendline(bool showBusy)
{
    return SendUpDownEntries("api/realtime/upDownTrendline", kMsgUpDownTrendline, true, showBusy);
}

// Shared by the symbol list and the trendline; points tells FillUpDown which shape the entries
// have. The message is posted in every outcome, so a waiting screen also learns of a failure.
bool GameCenter::SendUpDownEntries(const char* path, int message, bool points, bool showBusy)
{
    HTTPRequest* request = NewDataRequest(path);
    if (!request)
        return false;
    request->SetCompletionCallback([message, points](HTTPRequest* r) {
        auto self = InstanceOf(r);
        int code = kErrorNoResult;
        MarkupNode reply;
        if (self && self->CheckDataReply(r, reply, code)) {
            if (reply.ChildCount() < kUpDownEntries)
                code = kErrorUnusableReply;
            else
                FillUpDown(*self, reply, points);
        }
        Post(r, message, code, 0);
    });
    return SendOwned(request, showBusy);
}

// ---- pre-open rankings and today's convertible bonds ----

bool GameCenter::RequestPreOpenPercentRanking(bool up)
{
    // Up and down have separate lists but share one message, so the direction is stored on the
    // request and returned in the message's data.
    HTTPRequest* request = NewDataRequest(std::string("api/stock/") +
                                          (up ? "preOpenUpPercentageRanking" : "preOpenDownPercentageRanking"));
    if (!request)
        return false;
    request->userText = up ? "1" : "0";
    request->SetCompletionCallback([](HTTPRequest* r) {
        auto self = InstanceOf(r);
        int code = kErrorNoResult;
        MarkupNode reply;
        // Set only when the reply was accepted. On failure it stays 0 for both directions, so a
        // receiver should look at the code before using it to pick a list.
        intptr_t data = 0;
        if (self && self->CheckDataReply(r, reply, code)) {
            const bool upList = ReadFlag(r->userText) != 0;
            ReplaceRows(upList ? self->preOpenUp_ : self->preOpenDown_, reply, "data");
            data = upList ? 1 : 0;
        }
        Post(r, kMsgPreOpenPercent, code, data);
    });
    return SendOwned(request, false);
}

bool GameCenter::RequestPreOpenVolumeRanking()
{
    HTTPRequest* request = NewDataRequest("api/stock/preOpenVolumeRanking");
    if (!request)
        return false;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgPreOpenVolume, 0,
                     [](GameCenter& self, MarkupNode& reply) { ReplaceRows(self.preOpenVolume_, reply, "data"); });
    });
    return SendOwned(request, false);
}

bool GameCenter::RequestTodayCB()
{
    HTTPRequest* request = NewDataRequest("api/data/BU1-14399b");
    if (!request)
        return false;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgTodayCB, 0,
                     [](GameCenter& self, MarkupNode& reply) { ReplaceRows(self.todayCB_, reply, "Data"); });
    });
    return SendOwned(request, false);
}
