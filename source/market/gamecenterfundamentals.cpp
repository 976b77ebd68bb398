// Company fundamentals: one company's profile, financial figures, dividends,
// institutional and holding figures, calendar, disposal notices, news and
// chip figures from the data centre. Also the data-centre request and
// completion helpers the broker and market-wide operations share.
#include "source/market/gamecenter.h"

#include "Vexo/markup/markupnode.h"
#include "source/frame/appconfig.h"
#include "source/frame/rtcontext.h"
#include "source/net/httprequest.h"

#include <cstdio>
#include <utility>

namespace {

// Fills a list from the reply's rows of that name: emptied, then one record
// per row in reply order.
template <class T>
void ReplaceRows(GCArray<T>& list, MarkupNode& reply, const char* name = "Data")
{
    typename GCArray<T>::Allocator allocator;
    list.LoadFromJson(reply, name, false, allocator);
}

// New records for the reply's rows, read before any list is locked.
template <class T, class Read>
std::vector<RefPtr<T>> ReadRows(MarkupNode& reply, const char* name, Read read)
{
    std::vector<RefPtr<T>> records;
    // FindNextChild takes no name and continues the search begun on the same node. The read
    // callback must therefore search only its row; a new search on reply would disturb this loop.
    for (MarkupNode* row = reply.FindChild(name); row; row = reply.FindNextChild()) {
        // Adopt takes over the reference the new object starts with, so the vector alone owns the
        // record until a list takes its own reference.
        RefPtr<T> record = RefPtr<T>::Adopt(new T);
        read(*record, *row);
        records.push_back(std::move(record));
    }
    return records;
}

// Swaps the records in, in the order given, while readers wait on the lock.
template <class T>
void ReplaceWith(GCArray<T>& list, const std::vector<RefPtr<T>>& records)
{
    CS_Lock::Guard guard(list.Lock());
    list.Clear();
    for (const RefPtr<T>& record : records) {
        // The vector releases its references when it is destroyed. Without this extra one the list
        // would be left with pointers to freed records.
        record->AddRef();  // the list reference
        list.Append(record.Get());
    }
}

} // namespace

// ---- shared data-centre helpers ----

HTTPRequest* GameCenter::NewDataRequest(const std::string& path, int isGet, bool needToken)
{
    // The result is null only when a token is required and none is held; the callers then return
    // false without sending anything.
    std::string token = GetToken();
    if (needToken && token.empty())
        return nullptr;
    auto* request = new HTTPRequest(AppConfig::GetDataCenterApiUrl() + path, isGet, false, false);
    request->headers = "Authorization:Bearer " + token;
    return request;
}

// Common end of the data-centre requests. The fill runs only when the instance still exists and
// the reply passes its check, but the message is posted in every case, with code still
// kErrorNoResult if the instance is gone. Posting comes last so that the receiver finds the lists
// already filled.
void GameCenter::CompleteData(HTTPRequest* request, int message, intptr_t data, const DataFill& fill)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    if (instance && instance->CheckDataReply(request, reply, code) && fill)
        fill(*instance, reply);
    Post(request, message, code, data);
}

// Makes the replies still under way for the previous stock harmless: fills wrapped by
// ForCurrentStock before this call no longer match the epoch. Because a running fill holds the
// same lock, this call waits for it, and once it returns no older wrapped fill can write any more.
void GameCenter::ForgetStockReplies()
{
    std::lock_guard<std::mutex> guard(stockRepliesLock_);
    ++stockRepliesEpoch_;
}

// Binds a fill to the stock shown when the request is made, so call it while building the request
// and not from the completion. If the epoch is 4 here and ForgetStockReplies raises it to 5, the
// late reply is dropped, though CompleteData still posts its message.
GameCenter::DataFill GameCenter::ForCurrentStock(DataFill fill)
{
    uint64_t epoch = 0;
    {
        std::lock_guard<std::mutex> guard(stockRepliesLock_);
        epoch = stockRepliesEpoch_;
    }
    return [epoch, fill = std::move(fill)](GameCenter& self, MarkupNode& reply) {
        // The lock stays held through the fill, so the epoch cannot change between the test and
        // the writing. The fill must not call ForgetStockReplies, which would lock this mutex
        // again and deadlock. List locks are taken inside this one; code holding a list lock must
        // not wait for this mutex.
        std::lock_guard<std::mutex> guard(self.stockRepliesLock_);
        if (self.stockRepliesEpoch_ == epoch)
            fill(self, reply);
    };
}

// Shared sender for requests whose path is a format with the symbol first and the count second. It
// returns false without sending when a needed symbol is empty or NewDataRequest gives null. On
// arrival, CompleteData runs the fill and posts the message with data 0.
bool GameCenter::SendFundamentals(const char* format, const std::string& symbol, int count, bool showBusy,
                                  int message, const std::function<void(GameCenter&, MarkupNode&)>& fill,
                                  bool needSymbol)
{
    if (needSymbol && symbol.empty())
        return false;
    char path[256];
    // Formats with a fixed count, such as "%s/20", have no %d, and printf rules let the surplus
    // count argument be ignored. A count of 8 with "%s/%d" ends the path in "/8". The string
    // returned by PathSegment lives until the end of this statement, long enough for its c_str().
    std::snprintf(path, sizeof path, format, PathSegment(symbol).c_str(), count);
    HTTPRequest* request = NewDataRequest(path);
    if (!request)
        return false;
    // The message and fill are captured by value because the callback runs after this function's
    // arguments are gone.
    request->SetCompletionCallback([message, fill](HTTPRequest* r) { CompleteData(r, message, 0, fill); });
    return SendOwned(request, showBusy);
}

// ---- replaced lists ----

bool GameCenter::RequestBasicData(const std::string& symbol, int count, bool showBusy)
{
    return SendFundamentals("api/data/BU25-14681a/%s/%d", symbol, count, showBusy, kMsgBasicData,
                            ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
                                ReplaceRows(self.basicData_, reply);
                            }));
}

bool GameCenter::RequestPerformanceData(const std::string& symbol, int count, bool showBusy)
{
    return SendFundamentals("api/data/BU25-15026a/%s/%d", symbol, count, showBusy, kMsgPerformanceData,
                            ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
                                ReplaceRows(self.performance_, reply);
                            }));
}

bool GameCenter::RequestMonthlyRevenue(const std::string& symbol, int count, bool showBusy)
{
    return SendFundamentals("api/data/BU25-15027a/%s/%d", symbol, count, showBusy, kMsgMonthlyRevenue,
                            ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
                                ReplaceRows(self.monthlyRevenue_, reply);
                            }));
}

bool GameCenter::RequestCapitalExpenditure(const std::string& symbol, bool showBusy)
{
    // The path always asks for 20, so the 0 passed as count is never printed.
    return SendFundamentals("api/data/BU25-15031a/%s/20", symbol, 0, showBusy, kMsgCapitalExpenditure,
                            ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
                                ReplaceRows(self.capitalExpenditure_, reply);
                            }));
}

bool GameCenter::RequestSeasonDividends(const std::string& symbol, int count, bool showBusy)
{
    return SendFundamentals("api/data/BU1-10011a/%s/%d", symbol, count, showBusy, kMsgSeasonDividends,
                            ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
                                ReplaceRows(self.seasonDividends_, reply);
                            }));
}

bool GameCenter::RequestETFDividends(const std::string& symbol, int count, bool showBusy)
{
    return SendFundamentals("api/data/BU1-10028a/%s/%d", symbol, count, showBusy, kMsgETFDividends,
                            ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
                                ReplaceRows(self.etfDividends_, reply);
                            }));
}

bool GameCenter::RequestCorporateData(const std::string& symbol, int count, bool showBusy)
{
    // This fill is not wrapped in ForCurrentStock, so a reply for an earlier stock still replaces
    // the list. The symbol is stored with it instead, and readers use HoldsCorporateOf to learn
    // whose rows they have.
    return SendFundamentals("api/data/BU1-10002a/%s/%d", symbol, count, showBusy, kMsgCorporateData,
                            [symbol](GameCenter& self, MarkupNode& reply) {
                                ReplaceRows(self.corporate_, reply);
                                std::lock_guard<std::mutex> guard(self.resultLock_);
                                self.corporateSymbol_ = symbol;
                            });
}

std::string GameCenter::CorporateSymbol() const
{
    // A copy is returned under the lock, since a completion may assign a new symbol at any moment.
    std::lock_guard<std::mutex> guard(resultLock_);
    return corporateSymbol_;
}

bool GameCenter::HoldsCorporateOf(const std::string& symbol) const
{
    const std::string filled = CorporateSymbol();
    // Rows must be present, and a recorded symbol must match: rows filled for "A" answer true for
    // "A" and false for "B". While no symbol has been recorded, rows that are present count for
    // any symbol.
    return corporate_.Count() > 0 && (filled.empty() || filled == symbol);
}

bool GameCenter::RequestIndicatorData(const std::string& symbol, int count, bool showBusy)
{
    return SendFundamentals("api/data/BU1-12189a/%s/%d", symbol, count, showBusy, kMsgIndicatorData,
                            ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
                                ReplaceRows(self.indicators_, reply);
                            }));
}

bool GameCenter::RequestShareHoldingDistribution(const std::string& symbol, int count, bool showBusy)
{
    return SendFundamentals("api/data/BU1-10013a/%s/%d", symbol, count, showBusy, kMsgHoldingDistribution,
                            ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
                                ReplaceRows(self.holdingDistribution_, reply);
                            }));
}

bool GameCenter::RequestSupervisorData(const std::string& symbol, int count, bool showBusy)
{
    return SendFundamentals("api/data/BU25-15030a/%s/%d", symbol, count, showBusy, kMsgSupervisorData,
                            ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
                                ReplaceRows(self.supervisors_, reply);
                            }));
}

bool GameCenter::RequestSupervisorDetails(const std::string& symbol, bool showBusy)
{
    // The fixed 999 in the path stands in place of a count, so the 0 argument has no effect.
    return SendFundamentals("api/data/BU1-10035a/%s/999", symbol, 0, showBusy, kMsgSupervisorDetails,
                            ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
                                ReplaceRows(self.supervisorDetails_, reply);
                            }));
}

// ---- shareholders: B creates the records, A completes them ----

bool GameCenter::RequestShareHoldersB(const std::string& symbol, bool showBusy)
{
    if (symbol.empty())
        return false;
    HTTPRequest* request = NewDataRequest("api/data/BU1-10016a/" + PathSegment(symbol) + "/10");
    if (!request)
        return false;
    // This fill replaces the whole list, whereas the one in RequestShareHoldersA updates or adds
    // single records. For both sets of texts to be held, the A reply has to be applied after this
    // one, as A texts merged earlier go with the old records.
    DataFill fill = ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
        auto rows = ReadRows<ShareHolder>(reply, "Data", [](ShareHolder& h, MarkupNode& row) { h.FromJsonB(row); });
        // Rows of one key make one record: the later row's texts win.
        std::vector<RefPtr<ShareHolder>> merged;
        // The first row of a key fixes the position and later ones only overwrite its two B texts.
        // Keys X, Y, X give the records X, Y, with X carrying the third row's texts. No lock is
        // needed yet, because these records are not in the shared list.
        for (RefPtr<ShareHolder>& row : rows) {
            RefPtr<ShareHolder> same;
            for (RefPtr<ShareHolder>& m : merged)
                if (m->key == row->key) {
                    same = m;
                    break;
                }
            if (same) {
                same->textB4 = row->textB4;
                same->textB6 = row->textB6;
            } else {
                merged.push_back(row);
            }
        }
        ReplaceWith(self.shareHolders_, merged);
    });
    // Both shareholder requests post kMsgShareHolders; the data value tells them apart, 1 for this
    // one and 2 for the A request.
    request->SetCompletionCallback([fill](HTTPRequest* r) { CompleteData(r, kMsgShareHolders, 1, fill); });
    return SendOwned(request, showBusy);
}

bool GameCenter::RequestShareHoldersA(const std::string& symbol, bool showBusy)
{
    if (symbol.empty())
        return false;
    HTTPRequest* request = NewDataRequest("api/data/BU1-10020a/" + PathSegment(symbol) + "/10");
    if (!request)
        return false;
    DataFill fill = ForCurrentStock([](GameCenter& self, MarkupNode& reply) {
        auto rows = ReadRows<ShareHolder>(reply, "Data", [](ShareHolder& h, MarkupNode& row) { h.FromJsonA(row); });
        GCArray<ShareHolder>& list = self.shareHolders_;
        // One lock covers the lookups, the text changes and the appends. Otherwise another thread
        // could add the same key between FindByKey and Append, or a reader could see only one of
        // the two texts changed.
        CS_Lock::Guard guard(list.Lock());
        for (RefPtr<ShareHolder>& row : rows) {
            if (RefPtr<ShareHolder> existing = list.FindByKey(row->key)) {
                // Only the A texts are copied, so the B texts already in the record survive. A key
                // not found in the list becomes a new record at its end.
                existing->textA4 = row->textA4;
                existing->textA6 = row->textA6;
                continue;
            }
            row->AddRef();  // the list reference
            list.Append(row.Get());
        }
    });
    request->SetCompletionCallback([fill](HTTPRequest* r) { CompleteData(r, kMsgShareHolders, 2, fill); });
    return SendOwned(request, showBusy);
}

// ---- lists kept in reverse reply order ----

bool GameCenter::RequestPunishData(const std::string& symbol, bool showBusy)
{
    DataFill fill = [](GameCenter& self, MarkupNode& reply) {
        auto rows = ReadRows<PunishData>(reply, "Data", [](PunishData& p, MarkupNode& row) { p.FromJson(row); });
        // The reverse iterators build the list backwards: reply rows 1, 2, 3 are stored as 3, 2,
        // 1.
        ReplaceWith(self.punish_, std::vector<RefPtr<PunishData>>(rows.rbegin(), rows.rend()));
    };
    // Without a symbol the list is the market's, of no stock.
    if (!symbol.empty())
        fill = ForCurrentStock(std::move(fill));
    // The final false lets an empty symbol past the check in SendFundamentals, which the
    // market-wide request depends on.
    return SendFundamentals("api/data/BU1-10033a/%s/999", symbol, 0, showBusy, kMsgPunishData, fill, false);
}

bool GameCenter::RequestCalendar(const std::string& symbol, bool showBusy)
{
    HTTPRequest* request = NewDataRequest("api/data/D7-14600b/" + PathSegment(symbol));
    if (!request)
        return false;
    // This is a single string and not a parameter triple, so FindParamValue finds nothing in this
    // request.
    request->userValues.push_back(symbol);
    // Decided once from the symbol, this flag picks the list to replace, whether the fill is tied
    // to the current stock, and the posted data value: 1 for the market, 0 for one stock.
    const bool market = symbol.empty();
    DataFill fill = [market](GameCenter& self, MarkupNode& reply) {
        auto rows = ReadRows<CalendarData>(reply, "Data", [](CalendarData& c, MarkupNode& row) { c.FromJson(row); });
        ReplaceWith(market ? self.marketCalendar_ : self.stockCalendar_,
                    std::vector<RefPtr<CalendarData>>(rows.rbegin(), rows.rend()));
    };
    // The market's calendar belongs to no stock.
    if (!market)
        fill = ForCurrentStock(std::move(fill));
    request->SetCompletionCallback(
        [market, fill](HTTPRequest* r) { CompleteData(r, kMsgCalendar, market ? 1 : 0, fill); });
    return SendOwned(request, showBusy);
}

// ---- news ----

bool GameCenter::RequestNews(const std::string& symbol, int count, bool showBusy)
{
    // News is not tied to the current stock either, so a late reply replaces what is held. Each
    // item carries the symbol it was requested for, which lets a reader tell whose news it is.
    return SendFundamentals("api/news/%s/%d", symbol, count, showBusy, kMsgNews,
                            [symbol](GameCenter& self, MarkupNode& reply) {
                                std::vector<NewsItem> items;
                                for (MarkupNode* row = reply.FindChild("Data"); row; row = reply.FindNextChild()) {
                                    items.emplace_back();
                                    items.back().FromJson(*row);
                                    // Set after FromJson so that nothing read from the row can
                                    // replace the requested symbol.
                                    items.back().symbol = symbol;
                                }
                                // The items are parsed before the lock is taken, and the swap is
                                // brief. The guard is declared after items, so it is released
                                // first and the old news is freed outside the lock.
                                std::lock_guard<std::mutex> guard(self.resultLock_);
                                self.news_.swap(items);
                            });
}

std::vector<GameCenter::NewsItem> GameCenter::GetNews() const
{
    std::lock_guard<std::mutex> guard(resultLock_);
    return news_;
}

void GameCenter::ClearNews()
{
    std::lock_guard<std::mutex> guard(resultLock_);
    news_.clear();
}

// ---- chip figures: one record per symbol, two data sets ----

namespace {

// Finds or appends the row's record and fills it, all under the list's lock
// so that a screen never reads a record half written.
template <class Fill>
void MergeChipRows(GCArray<GameCenter::StockChipData>& list, MarkupNode& reply, Fill fill)
{
    for (MarkupNode* row = reply.FindChild("Data"); row; row = reply.FindNextChild()) {
        // The key is the row's first child, whatever its name, so a row without children has to be
        // skipped before ChildAt(0).
        if (row->ChildCount() == 0)
            continue;
        const std::string& key = row->ChildAt(0).Value();
        // The lock is taken anew for each row: readers may get in between two rows but never see
        // one record half filled. Records of other symbols stay, as nothing is cleared here.
        CS_Lock::Guard guard(list.Lock());
        RefPtr<GameCenter::StockChipData> record = list.FindByKey(key);
        if (!record) {
            // Here the list takes over the reference that comes with the new object, so there is
            // no AddRef as in ReplaceWith, where the vector owns that one. The key is set before
            // the append so that later rows and the second data set find this record.
            auto* created = new GameCenter::StockChipData;
            created->key = key;
            record = created;  // the slot's reference below keeps it
            list.Append(created);
        }
        fill(*record, *row);
    }
}

} // namespace

// Starts a chain of two requests: once the first reply passes its check and is merged, the fill
// sends the second for the same symbol. A full run therefore posts kMsgStockChips twice, and a
// receiver must expect the record to be incomplete at the first. If the first reply fails its
// check, the second request is not sent.
bool GameCenter::RequestStockChipData(const std::string& symbol)
{
    HTTPRequest* request = NewDataRequest("api/data/BU1-10030b/" + PathSegment(symbol));
    if (!request)
        return false;
    request->userText = symbol;
    request->SetCompletionCallback([](HTTPRequest* r) {
        // Capturing the raw request pointer works because CompleteData calls the fill before it
        // returns, while the request is still in use by this callback.
        CompleteData(r, kMsgStockChips, 0, [r](GameCenter& self, MarkupNode& reply) {
            MergeChipRows(self.stockChips_, reply, [](StockChipData& d, MarkupNode& row) { d.FromJson(row); });
            self.SendStockChipDataB(r->userText, r->context.Get());
        });
    });
    return SendOwned(request, false);
}

bool GameCenter::RequestStockChipDataB(const std::string& symbol)
{
    // The null context leaves the request with whatever context it was created with.
    return SendStockChipDataB(symbol, nullptr);
}

bool GameCenter::SendStockChipDataB(const std::string& symbol, RTContext* context)
{
    HTTPRequest* request = NewDataRequest("api/data/BU1-10029b/" + PathSegment(symbol));
    if (!request)
        return false;
    // Sent from a worker, the request names the window of the first one.
    if (context)
        request->context = RefPtr<RTContext>(context);
    request->userText = symbol;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgStockChips, 0, [](GameCenter& self, MarkupNode& reply) {
            // FromJsonB writes into the record found by key, so it adds to what the first data set
            // left there. Either reply can create the record if it is missing.
            MergeChipRows(self.stockChips_, reply, [](StockChipData& d, MarkupNode& row) { d.FromJsonB(row); });
        });
    });
    return SendOwned(request, false);
}
