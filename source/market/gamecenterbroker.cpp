// Broker analysis: the latest top 10 of one broker branch, one stock's daily
// trading through a branch, and the top 15 branches of one stock.
#include "source/market/gamecenter.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/appconfig.h"
#include "source/net/httprequest.h"

#include <cstdio>

namespace {

template <class T>
void ReadMember(MarkupNode& row, const char* name, T* value)
{
    if (MarkupNode* member = row.FindChild(name))
        ParseValue<T>(member->Value(), value);
}

void CopyMember(MarkupNode& row, const char* name, std::string* value)
{
    if (MarkupNode* member = row.FindChild(name))
        *value = member->Value();
}

// The broker URLs are formatted into 256 bytes, as the data centre's other
// clients do; a longer text is cut.
template <class... Args>
std::string FormatUrl(const char* format, Args... args)
{
    char url[256];
    std::snprintf(url, sizeof url, format, args...);
    return url;
}

} // namespace

void GameCenter::BrokerTradeRow::FromJson(MarkupNode& row)
{
    ReadMember<int>(row, "rownum", &rownum);
    CopyMember(row, "date", &date);
    CopyMember(row, "broker_id", &broker_id);
    CopyMember(row, "broker_name", &broker_name);
    ReadMember<unsigned>(row, "buy_volume", &buy_volume);
    ReadMember<unsigned>(row, "sell_volume", &sell_volume);
    ReadMember<int>(row, "total", &total);
    ReadMember<double>(row, "buy_amount", &buy_amount);
    ReadMember<double>(row, "sell_amount", &sell_amount);
    ReadMember<double>(row, "amount", &amount);
    ReadMember<unsigned>(row, "volume", &volume);
    ReadMember<float>(row, "avg_price", &avg_price);
    ReadMember<float>(row, "buy_avg_price", &buy_avg_price);
    ReadMember<float>(row, "sell_avg_price", &sell_avg_price);
}

void GameCenter::BrokerTopLists::Clear()
{
    for (auto& list : lists)
        list.clear();
}

constexpr int GameCenter::BuySellTop15Data::kDays[];

int GameCenter::BuySellTop15Data::PairOf(int days)
{
    for (int i = 0; i < kPairs; ++i)
        if (kDays[i] == days)
            return i;
    return -1;
}

void GameCenter::BuySellTop15Data::Clear()
{
    for (int i = 0; i < kPairs; ++i) {
        buys[i].clear();
        sells[i].clear();
    }
    brokerIds.clear();
    daily.clear();
    dailySymbol.clear();
    dailyBrokerId.clear();
}

GameCenter::BrokerTopLists GameCenter::GetBrokerTopLists() const
{
    std::lock_guard<std::mutex> guard(resultLock_);
    return *brokerTops_;
}

void GameCenter::ClearBrokerTopLists()
{
    std::lock_guard<std::mutex> guard(resultLock_);
    brokerTops_->Clear();
}

GameCenter::BuySellTop15Data GameCenter::GetBuySellTop15() const
{
    std::lock_guard<std::mutex> guard(resultLock_);
    return *top15_;
}

void GameCenter::SetBuySellTop15(BuySellTop15Data data)
{
    std::lock_guard<std::mutex> guard(resultLock_);
    *top15_ = std::move(data);
}

void GameCenter::ClearBuySellTop15()
{
    std::lock_guard<std::mutex> guard(resultLock_);
    top15_->Clear();
}

bool GameCenter::RequestBrokerLatestTop10(const std::string& brokerId, bool showBusy)
{
    const std::string token = GetToken();
    if (token.empty() || brokerId.empty())
        return false;
    auto* request = new HTTPRequest(FormatUrl("%sapi/broker/latestTop10?brokerId=%s",
                                              AppConfig::GetDataCenterApiUrl().c_str(),
                                              HTTPRequest::UrlEncode(brokerId, true).c_str()),
                                    0, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgBrokerLatestTop10, 0, [](GameCenter& self, MarkupNode& reply) {
            BrokerTopLists fresh;
            const char* names[2] = {"buyTop10", "sellTop10"};
            for (int side = 0; side < 2; ++side) {
                for (MarkupNode* row = reply.FindChild(names[side]); row; row = reply.FindNextChild()) {
                    BrokerTopRow top;
                    ReadMember<int>(*row, "total", &top.total);
                    CopyMember(*row, "symbol", &top.symbol);
                    fresh.lists[side].push_back(std::move(top));
                    // FindChild moved the cursor of *row only; the reply's
                    // cursor still walks the side's rows.
                }
            }
            std::lock_guard<std::mutex> guard(self.resultLock_);
            *self.brokerTops_ = std::move(fresh);
        });
    });
    return SendOwned(request, showBusy);
}

bool GameCenter::RequestBrokerDaily(const std::string& brokerId, const std::string& symbol, bool showBusy)
{
    const std::string token = GetToken();
    if (token.empty() || brokerId.empty())
        return false;
    auto* request = new HTTPRequest(FormatUrl("%sapi/broker/dailyByBroker/%s?brokerId=%s",
                                              AppConfig::GetDataCenterApiUrl().c_str(), PathSegment(symbol).c_str(),
                                              HTTPRequest::UrlEncode(brokerId, true).c_str()),
                                    0, false, false);
    request->headers = "Authorization:Bearer " + token;
    // Tell the handler whose rows the reply holds; never sent.
    request->userValues.push_back(symbol);
    request->userValues.push_back(brokerId);
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgBrokerDaily, 0, [r](GameCenter& self, MarkupNode& reply) {
            std::vector<BrokerTradeRow> rows;
            for (MarkupNode* row = reply.FindChild("data"); row; row = reply.FindNextChild()) {
                rows.emplace_back();
                rows.back().FromJson(*row);
            }
            std::lock_guard<std::mutex> guard(self.resultLock_);
            self.top15_->daily.swap(rows);
            self.top15_->dailySymbol = r->userValues.size() > 0 ? r->userValues[0] : std::string();
            self.top15_->dailyBrokerId = r->userValues.size() > 1 ? r->userValues[1] : std::string();
        });
    });
    return SendOwned(request, showBusy);
}

bool GameCenter::RequestBuySellTop15(const BuySellTop15Request& args)
{
    const std::string token = GetToken();
    if (token.empty() || args.symbol.empty())
        return false;
    std::string url = FormatUrl("%sapi/broker/buysellTop15/%s?days=%d", AppConfig::GetDataCenterApiUrl().c_str(),
                                PathSegment(args.symbol).c_str(), args.days);
    if (!args.startDate.empty())
        url += "&startDate=" + args.startDate;
    if (!args.endDate.empty())
        url += "&endDate=" + args.endDate;
    auto* request = new HTTPRequest(url, 0, false, false);
    request->headers = "Authorization:Bearer " + token;
    // Tells the handler which pair the reply is for; never sent.
    std::string days;
    AppendValue<int>(days, args.days);
    request->userValues.push_back(days);
    request->SetCompletionCallback([](HTTPRequest* r) {
        CompleteData(r, kMsgBuySellTop15, 0, [r](GameCenter& self, MarkupNode& reply) {
            int days = 0;
            if (!r->userValues.empty())
                ParseValue<int>(r->userValues[0], &days);
            const int pair = BuySellTop15Data::PairOf(days);
            if (pair < 0)
                return;
            std::vector<BrokerTradeRow> buys;
            std::vector<BrokerTradeRow> sells;
            for (MarkupNode* row = reply.FindChild("buyTop15"); row; row = reply.FindNextChild()) {
                buys.emplace_back();
                buys.back().FromJson(*row);
            }
            for (MarkupNode* row = reply.FindChild("sellTop15"); row; row = reply.FindNextChild()) {
                sells.emplace_back();
                sells.back().FromJson(*row);
            }
            std::lock_guard<std::mutex> guard(self.resultLock_);
            self.top15_->buys[pair].swap(buys);
            self.top15_->sells[pair].swap(sells);
        });
    });
    return SendOwned(request, args.showBusy);
}
