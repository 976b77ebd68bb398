// Warrants: the daily candles of one warrant, the warrants issued on an
// underlying stock (which also enter the stock table) and the money flow of
// all warrants.
#include "source/market/gamecenter.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/appconfig.h"
#include "source/frame/stringids.h"
#include "source/market/datarow.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httprequest.h"

#include <cstdio>

namespace {


// A member missing from the row leaves `out` unchanged, so a new record keeps its empty text.
void ReadText(MarkupNode& row, const char* name, std::string& out)
{
    if (MarkupNode* member = row.FindChild(name))
        out = member->Value();
}

template <class T>
void ReadNumber(MarkupNode& row, const char* name, T& out)
{
    if (MarkupNode* member = row.FindChild(name))
        ParseValue<T>(member->Value(), &out);
}

} // namespace

// ---- records ----

void GameCenter::WarrantCandle::FromJson(MarkupNode& node)
{
    DataRow row(node);
    // The highest column read below is 9, so ten columns are needed. Testing once up front means a
    // record is filled whole or not at all. Raise the limit when reading a later column.
    if (row.Count() < 10)
        return;
    key = row.Text(0);
    name = row.Text(1);
    row.Read(3, &open);
    row.Read(4, &high);
    row.Read(5, &low);
    row.Read(6, &close);
    row.Read(9, &volume);
}

// Two of these fields reach beyond the warrant list: OnWarrantIssues uses the key as the stock
// number and tsenm_c as the stock's name.
void GameCenter::WarrantItem::FromJson(MarkupNode& row)
{
    ReadText(row, "coid", key);
    ReadText(row, "tsenm_c", tsenm_c);
    ReadText(row, "wartp_type", wartp_type);
    ReadText(row, "lst_d", lst_d);
    ReadText(row, "zltrade_d", zltrade_d);
    ReadText(row, "mat_d", mat_d);
    ReadNumber(row, "iss_size", iss_size);
    ReadNumber(row, "outstand_ratio", outstand_ratio);
    ReadNumber(row, "l_ex_prc1", l_ex_prc1);
    ReadNumber(row, "share1", share1);
    ReadNumber(row, "aivolt", aivolt);
    ReadNumber(row, "delta", delta);
    ReadNumber(row, "theta", theta);
    ReadNumber(row, "rtime", rtime);
    ReadText(row, "iaonm_c", iaonm_c);
    ReadNumber(row, "gearing", gearing);
}

void GameCenter::WarrantMoneyFlow::FromJson(MarkupNode& row)
{
    ReadText(row, "symbol", key);
    // The member names are texts from the string table and must equal those in the reply. A member
    // that is not found leaves its value at 0.
    if (MarkupNode* member = row.FindChild(StringPreset::GetString(StringId::kInflowTitle)))
        ParseValue<float>(member->Value(), &value2131);
    if (MarkupNode* member = row.FindChild(StringPreset::GetString(StringId::kOutflowTitle)))
        ParseValue<float>(member->Value(), &value2132);
}

// ---- operations ----

bool GameCenter::RequestWarrantCandles(const std::string& symbol, int count)
{
    std::string token = GetToken();
    if (token.empty())
        return false;
    char path[64];
    // Symbol "012345" with count 60 gives "api/data/BU1-10041a/012345/60".
    std::snprintf(path, sizeof path, "api/data/BU1-10041a/%s/%d", PathSegment(symbol).c_str(), count);
    auto* request = new HTTPRequest(AppConfig::GetDataCenterApiUrl() + path, 1, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->userValues.push_back(symbol);
    request->SetCompletionCallback(&GameCenter::OnWarrantCandles);
    return SendOwned(request, false);
}

void GameCenter::OnWarrantCandles(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    // A reply is stored only if the check passes and the code is 0. Otherwise the candles already
    // held stay, and the code still reaches the screen through the message at the end.
    if (instance && instance->CheckDataReply(request, reply, code) && code == 0) {
        // The data centre sends the newest day first; the list runs oldest first.
        std::vector<RefPtr<WarrantCandle>> rows;
        for (MarkupNode* row = reply.FindChild("Data"); row; row = reply.FindNextChild()) {
            RefPtr<WarrantCandle> record = RefPtr<WarrantCandle>::Adopt(new WarrantCandle);
            record->FromJson(*row);
            rows.push_back(record);
        }
        GCArray<WarrantCandle> scratch;
        // Walks backwards to turn the order round: rows for days 3, 2, 1 are appended as 1, 2, 3.
        // The records stay alive through `rows` meanwhile, and the list gets a reference of its
        // own for each.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            (*it)->AddRef();  // the list reference
            scratch.Append(it->Get());
        }
        // The shared list changes only now, when the new one is complete, and before the message
        // that tells screens to read it.
        instance->warrantCandles_.CopyFrom(scratch);
        scratch.Clear();
    }
    Post(request, kMsgWarrantCandles, code, 0);
}

bool GameCenter::RequestWarrantIssues(const std::string& symbol)
{
    std::string token = GetToken();
    if (token.empty())
        return false;
    auto* request = new HTTPRequest(AppConfig::GetDataCenterApiUrl() + "api/warrant/iss/symbol/" + PathSegment(symbol),
                                    1, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->SetCompletionCallback(&GameCenter::OnWarrantIssues);
    return SendOwned(request, false);
}

// Fills the warrant list first and then walks it to enter each warrant in the stock table. The
// message goes out last, so a screen that reacts to it finds both updated.
void GameCenter::OnWarrantIssues(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    if (instance && instance->CheckDataReply(request, reply, code) && code == 0) {
        GCArray<WarrantItem>::Allocator allocator;
        instance->warrantIssues_.LoadFromJson(reply, "data", false, allocator);
        StockPresetDB& stocks = StockPreset::Table();
        for (uint32_t i = 0;; ++i) {
            // An empty result marks the end of the list, so no count is taken beforehand. The
            // RefPtr keeps the record alive for this pass even if the list changes meanwhile.
            RefPtr<WarrantItem> item = instance->warrantIssues_.Get(i);
            if (!item)
                break;
            if (item->key.empty())
                continue;  // no symbol to file the warrant under
            // The table's lock keeps the record from being replaced or
            // dropped by a reload while its fields are written.
            CS_Lock::Guard guard(stocks.Lock());
            // The lookup and the writes share one hold of the lock, taken anew for each warrant,
            // so other users of the table can get in between two warrants.
            StockPreset* stock = StockPreset::Find(item->key);
            if (!stock) {
                auto* created = new StockPreset;
                created->StockNo = item->key;
                if (!stocks.Add(created)) {
                    // The table did not take the record, so the reference from `new` is given back
                    // here. After a successful Add it is not released, and the table keeps the
                    // record.
                    created->Release();
                    continue;
                }
                stock = created;
            }
            // Runs for found and newly made records alike, so a stock already in the table also
            // takes the warrant's name and market.
            stock->Name = item->tsenm_c;
            stock->IsListed = StockPreset::kWarrantMarket;
        }
    }
    Post(request, kMsgWarrantIssues, code, 0);
}

bool GameCenter::RequestWarrantMoneyFlowAll()
{
    std::string token = GetToken();
    if (token.empty())
        return false;
    auto* request =
        new HTTPRequest(AppConfig::GetDataCenterApiUrl() + "api/realtime/warrantMoneyFlowAll", 1, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->SetCompletionCallback(&GameCenter::OnWarrantMoneyFlow);
    return SendOwned(request, false);
}

void GameCenter::OnWarrantMoneyFlow(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    // As with the other warrant replies, the list is touched only when the code is 0, while the
    // message is posted in every case.
    if (instance && instance->CheckDataReply(request, reply, code) && code == 0) {
        GCArray<WarrantMoneyFlow>::Allocator allocator;
        instance->warrantMoneyFlow_.LoadFromJson(reply, "data", false, allocator);
    }
    Post(request, kMsgWarrantMoneyFlow, code, 0);
}
