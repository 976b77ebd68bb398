// Candles (day, week, month), the minute K-line history, the day's minute
// K-bars and the per-minute fund flow of one instrument.
#include "source/market/gamecenter.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/appconfig.h"
#include "source/frame/stringids.h"
#include "source/market/datarow.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/httprequest.h"

#include <cstdio>

namespace {

// String-table texts of the feed's destinations.
constexpr int kCandleDestinations[3] = {StringId::kDayCandleFeed, StringId::kWeekCandleFeed,
                                        StringId::kMonthCandleFeed};

constexpr size_t kPathLimit = 63;

int PeriodIndex(int period)
{
    return period >= GameCenter::kCandleDay && period <= GameCenter::kCandleMonth ? period - 1 : 0;
}

int IntervalIndex(int interval)
{
    for (int i = 0; i < 6; ++i)
        if (GameCenter::kKLineIntervals[i] == interval)
            return i;
    return -1;
}

// Reads columns by position; a row shorter than minimum reads nothing.
class Columns {
public:
    Columns(MarkupNode& row, size_t minimum) : row_(row), usable_(row_.Count() >= minimum) {}
    bool Usable() const { return usable_; }
    void Text(size_t column, std::string& out) const { out = row_.Text(column); }
    template <class T>
    void Number(size_t column, T& out) const
    {
        out = T();
        row_.Read(column, &out);
    }

private:
    DataRow row_;
    bool usable_;
};

// The date (text at keyColumn), open, high, low and close (four columns
// from openColumn), the volume and the two figures after it, which every
// stock row keeps in that order.
void ReadCandle(const Columns& row, size_t keyColumn, size_t openColumn, size_t volumeColumn,
                GameCenter::CandleChartData& candle)
{
    row.Text(keyColumn, candle.key);
    row.Number(openColumn, candle.open);
    row.Number(openColumn + 1, candle.high);
    row.Number(openColumn + 2, candle.low);
    row.Number(openColumn + 3, candle.close);
    row.Number(volumeColumn, candle.volume);
    row.Number(volumeColumn + 1, candle.aux1);
    row.Number(volumeColumn + 2, candle.aux2);
}

// A stock's weekly row; the monthly row is the same with one column more in
// front (shift 1).
void ReadWeeklyLayout(MarkupNode& node, size_t shift, GameCenter::CandleChartData& candle)
{
    Columns row(node, 38 + shift);
    if (!row.Usable())
        return;
    ReadCandle(row, shift, 3 + shift, 7 + shift, candle);
    row.Number(10 + shift, candle.value1);
    row.Number(11 + shift, candle.value2);
    row.Number(12 + shift, candle.value3);
    row.Number(13 + shift, candle.value4);
    row.Number(14 + shift, candle.value5);
    row.Number(15 + shift, candle.value6);
    row.Number(16 + shift, candle.value7);
    row.Number(17 + shift, candle.value8);
    row.Number(35 + shift, candle.value9);
    row.Number(36 + shift, candle.value10);
    row.Number(37 + shift, candle.value11);
    row.Number(31 + shift, candle.amount);
    row.Number(22 + shift, candle.count1);
    row.Number(23 + shift, candle.count2);
    row.Number(24 + shift, candle.count3);
    row.Number(25 + shift, candle.count4);
    row.Number(26 + shift, candle.count5);
    row.Number(32 + shift, candle.value13);
    row.Number(33 + shift, candle.value14);
    row.Number(34 + shift, candle.value15);
}

// A futures row: the date first, open to close from openColumn, the two
// figures after close, and the volume where the layout keeps it.
void ReadFuturesLayout(MarkupNode& node, size_t minimum, size_t openColumn, size_t volumeColumn,
                       GameCenter::CandleChartData& candle)
{
    Columns row(node, minimum);
    if (!row.Usable())
        return;
    row.Text(0, candle.key);
    row.Number(openColumn, candle.open);
    row.Number(openColumn + 1, candle.high);
    row.Number(openColumn + 2, candle.low);
    row.Number(openColumn + 3, candle.close);
    row.Number(openColumn + 4, candle.aux1);
    row.Number(openColumn + 5, candle.aux2);
    row.Number(volumeColumn, candle.volume);
}

void HandToStockFeed(const std::string& symbol, const std::string& destination, const std::string& body)
{
    if (BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance())
        feed->OnMessage("sub-" + symbol, destination, body);
}

std::string Argument(HTTPRequest* request, size_t index)
{
    return index < request->userValues.size() ? request->userValues[index] : std::string();
}

bool Completed(HTTPRequest* request)
{
    return request->state.load() == HTTPRequest::kDone;
}

} // namespace

constexpr int GameCenter::kKLineIntervals[6];

// ---- candle records ----

void GameCenter::CandleChartData::FromJsonDaily(MarkupNode& node)
{
    Columns row(node, 53);
    if (!row.Usable())
        return;
    ReadCandle(row, 0, 3, 7, *this);
    row.Number(23, value1);
    row.Number(25, value2);
    row.Number(26, value3);
    row.Number(10, value4);
    row.Number(11, value5);
    row.Number(12, value6);
    row.Number(13, value7);
    row.Number(14, value8);
    row.Number(19, value9);
    row.Number(20, value10);
    row.Number(21, value11);
    row.Number(22, amount);
    row.Number(42, costWeight);
    row.Number(43, value12);
    row.Number(49, count6);
}

void GameCenter::CandleChartData::FromJsonWeekly(MarkupNode& node) { ReadWeeklyLayout(node, 0, *this); }

void GameCenter::CandleChartData::FromJsonMonthly(MarkupNode& node) { ReadWeeklyLayout(node, 1, *this); }

void GameCenter::CandleChartData::FromJsonTxf(MarkupNode& node) { ReadFuturesLayout(node, 13, 4, 10, *this); }

void GameCenter::CandleChartData::FromJsonTxfWeekly(MarkupNode& node) { ReadFuturesLayout(node, 14, 5, 11, *this); }

void GameCenter::CandleChartData::FromJsonTxff(MarkupNode& node) { ReadFuturesLayout(node, 11, 3, 10, *this); }

void GameCenter::CandleChartData::FromJsonFor(const std::string& symbol, int period, MarkupNode& row)
{
    if (symbol == "TXF") {
        if (period == kCandleDay)
            FromJsonTxf(row);
        else
            FromJsonTxfWeekly(row);
    } else if (symbol == "TXFF") {
        FromJsonTxff(row);
    } else if (period == kCandleWeek) {
        FromJsonWeekly(row);
    } else if (period == kCandleMonth) {
        FromJsonMonthly(row);
    } else {
        FromJsonDaily(row);
    }
}

void GameCenter::CandleChartData::ToJson(MarkupNode& node) const
{
    node.SetName("kbars");
    node.AddChild("date", key);
    std::string text;
    node.AddChild("open", AppendValue<float>(text, open));
    text.clear();
    node.AddChild("high", AppendValue<float>(text, high));
    text.clear();
    node.AddChild("low", AppendValue<float>(text, low));
    text.clear();
    node.AddChild("close", AppendValue<float>(text, close));
    text.clear();
    node.AddChild("volume", AppendValue<int>(text, volume));
}

// ---- the lists' symbols and texts ----

GCArray<GameCenter::CandleChartData>& GameCenter::CandleList(int period)
{
    switch (period) {
    case kCandleWeek:
        return weeklyCandles_;
    case kCandleMonth:
        return monthlyCandles_;
    default:
        return dailyCandles_;
    }
}

std::string GameCenter::CandleSymbol(int period) const
{
    std::lock_guard<std::mutex> guard(chartLock_);
    return candleSymbols_[PeriodIndex(period)];
}

void GameCenter::SetCandleSymbol(int period, const std::string& symbol)
{
    std::lock_guard<std::mutex> guard(chartLock_);
    candleSymbols_[PeriodIndex(period)] = symbol;
}

std::string GameCenter::GetKLineHistory(int interval, std::string* symbol) const
{
    int index = IntervalIndex(interval);
    std::lock_guard<std::mutex> guard(chartLock_);
    if (index < 0) {
        if (symbol)
            symbol->clear();
        return std::string();
    }
    if (symbol)
        *symbol = klineHistorySymbols_[index];
    return klineHistory_[index];
}

void GameCenter::SetKLineHistory(int interval, const std::string& symbol, std::string text)
{
    int index = IntervalIndex(interval);
    if (index < 0)
        return;
    std::lock_guard<std::mutex> guard(chartLock_);
    klineHistory_[index] = std::move(text);
    klineHistorySymbols_[index] = symbol;
}

void GameCenter::ClearKLineHistories()
{
    std::lock_guard<std::mutex> guard(chartLock_);
    for (std::string& text : klineHistory_)
        text.clear();
    for (std::string& symbol : klineHistorySymbols_)
        symbol.clear();
}

// ---- candles ----

bool GameCenter::RequestCandles(const std::string& symbol, int count, bool showBusy, bool handOver)
{
    return SendCandles(kCandleDay, symbol, count, showBusy, handOver);
}

bool GameCenter::RequestCandlesB(const std::string& symbol, int count, bool showBusy, bool handOver)
{
    return SendCandles(kCandleWeek, symbol, count, showBusy, handOver);
}

bool GameCenter::RequestCandlesA(const std::string& symbol, int count, bool showBusy, bool handOver)
{
    return SendCandles(kCandleMonth, symbol, count, showBusy, handOver);
}

bool GameCenter::SendCandles(int period, const std::string& symbol, int count, bool showBusy, bool handOver)
{
    std::string token = GetToken();
    if (token.empty() || symbol.empty())
        return false;
    static const char* const kTxfPaths[3] = {"api/data/BU25-304988a/TX%04d%02d/%d", "api/data/BU25-304989a/ZTXA/%d",
                                             "api/data/BU25-304990a/ZTXA/%d"};
    static const char* const kTxffPaths[3] = {"api/data/BU1-10025a/TX/%d", "api/data/BU1-10026a/TX/%d",
                                              "api/data/BU1-10027a/TX/%d"};
    static const char* const kStockPaths[3] = {"api/data/BU1-10001a/%s/%d", "api/data/BU1-12181a/%s/%d",
                                               "api/data/BU1-12179a/%s/%d"};
    int index = PeriodIndex(period);
    char path[kPathLimit + 1];
    if (symbol == "TXF") {
        if (period == kCandleDay) {
            tm now{};
            TimeUtil::NowTaiwan(now);
            std::snprintf(path, sizeof path, kTxfPaths[0], now.tm_year + 1900, now.tm_mon + 1, count);
        } else {
            std::snprintf(path, sizeof path, kTxfPaths[index], count);
        }
    } else if (symbol == "TXFF") {
        std::snprintf(path, sizeof path, kTxffPaths[index], count);
    } else {
        std::snprintf(path, sizeof path, kStockPaths[index], PathSegment(symbol).c_str(), count);
    }
    auto* request = new HTTPRequest(AppConfig::GetDataCenterApiUrl() + path, 1, false, false);
    request->headers = "Authorization:Bearer " + token;
    switch (period) {
    case kCandleWeek:
        request->SetCompletionCallback([](HTTPRequest* r) { OnCandles(r, kCandleWeek); });
        break;
    case kCandleMonth:
        request->SetCompletionCallback([](HTTPRequest* r) { OnCandles(r, kCandleMonth); });
        break;
    default:
        request->SetCompletionCallback([](HTTPRequest* r) { OnCandles(r, kCandleDay); });
        break;
    }
    request->userValues.push_back(symbol);
    request->userValues.push_back(handOver ? "1" : "0");
    return SendOwned(request, showBusy);
}

void GameCenter::OnCandles(HTTPRequest* request, int period)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    if (instance && instance->CheckDataReply(request, reply, code)) {
        std::string symbol = Argument(request, 0);
        GCArray<CandleChartData> scratch;
        for (MarkupNode* row = reply.FindChild("Data"); row; row = reply.FindNextChild()) {
            auto* record = new CandleChartData;
            record->FromJsonFor(symbol, period, *row);
            scratch.Append(record);
        }
        if (Argument(request, 1) == "0") {
            // The symbol is published before the rows: a reader that sees the
            // new rows never pairs them with the previous stock's symbol
            // (it may briefly see the old rows under the new symbol, which a
            // chart treats as not yet loaded rather than misdrawn).
            instance->SetCandleSymbol(period, symbol);
            instance->CandleList(period).CopyFrom(scratch);
        } else {
            MarkupNode root;
            scratch.ToJson(root, "kbars");
            std::string body;
            JsonDocument(&root).Write(body);
            HandToStockFeed(symbol, StringPreset::GetString(kCandleDestinations[PeriodIndex(period)]), body);
        }
        scratch.Clear();
    }
    Post(request, kMsgCandles, code, period);
}

// ---- minute K-line history and minute K-bars ----

bool GameCenter::RequestKLineHistory(int interval, const std::string& symbol, int recent, bool handOver)
{
    std::string token = GetToken();
    if (token.empty() || symbol.empty())
        return false;
    std::string intervalText = std::to_string(interval);
    std::string path;
    if (symbol == "TXF")
        path = "api/futures/txfMkHistory/" + intervalText;
    else if (symbol == "TXFF")
        path = "api/futures/txfMkAfterHoursHistory/" + intervalText;
    else if (recent > 0)
        path = "api/stock/mkRecently/" + intervalText + "/" + PathSegment(symbol) + "/" + std::to_string(recent);
    else
        path = "api/stock/mkHistory/" + intervalText + "/" + PathSegment(symbol);
    auto* request = new HTTPRequest(AppConfig::GetDataCenterApiUrl() + path, 1, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->userValues.push_back(symbol);
    request->userValues.push_back(intervalText);
    request->userValues.push_back(handOver ? "1" : "0");
    request->SetCompletionCallback(&GameCenter::OnKLineHistory);
    return SendOwned(request, false);
}

void GameCenter::OnKLineHistory(HTTPRequest* request)
{
    Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    int interval = 0;
    ParseValue<int>(Argument(request, 1), &interval);
    int code;
    if (Completed(request)) {
        std::string symbol = Argument(request, 0);
        std::string text = request->ResultText();
        if (Argument(request, 2) == "0") {
            if (auto instance = InstanceOf(request))
                instance->SetKLineHistory(interval, symbol, std::move(text));
        } else {
            HandToStockFeed(symbol, StringPreset::GetString(StringId::kKLineFeed) + Argument(request, 1), text);
        }
        code = 0;
    } else {
        code = MapHttpError(request);
    }
    Post(request, kMsgKLineHistory, code, interval);
}

bool GameCenter::RequestMinuteKBars(const std::string& symbol, bool showBusy)
{
    std::string token = GetToken();
    if (token.empty() || symbol.empty())
        return false;
    auto* request =
        new HTTPRequest(AppConfig::GetDataCenterApiUrl() + "api/stock/mk/" + PathSegment(symbol), 1, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->userValues.push_back(symbol);
    request->SetCompletionCallback(&GameCenter::OnMinuteKBars);
    return SendOwned(request, showBusy);
}

void GameCenter::OnMinuteKBars(HTTPRequest* request)
{
    Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    if (!Completed(request)) {
        Post(request, kMsgMinuteKBarsFailed, MapHttpError(request), 0);
        return;
    }
    HandToStockFeed(Argument(request, 0), "/topic/mk", "{\"kbars\":" + request->ResultText() + "}");
}

// ---- per-minute fund flow ----

bool GameCenter::RequestSellBuyMinutes(const std::string& symbol, bool showBusy)
{
    std::string token = GetToken();
    if (token.empty() || symbol.empty())
        return false;
    auto* request = new HTTPRequest(
        AppConfig::GetDataCenterApiUrl() + "api/kestrova/sellBuyMinutes/" + PathSegment(symbol), 1, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->userValues.push_back(symbol);
    request->SetCompletionCallback(&GameCenter::OnSellBuyMinutes);
    return SendOwned(request, showBusy);
}

void GameCenter::OnSellBuyMinutes(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    if (instance && instance->CheckDataReply(request, reply, code)) {
        // Rows without their minute are left out rather than filed under a
        // made-up one.
        GCArray<FundsNetFlowData> scratch;
        for (MarkupNode* row = reply.FindChild("data"); row; row = reply.FindNextChild()) {
            if (!row->FindChild("hhmm"))
                continue;
            auto* record = new FundsNetFlowData;
            record->FromJson(*row);
            scratch.Append(record);
        }
        instance->fundsNetFlow_.CopyFrom(scratch);
        scratch.Clear();
        HandToStockFeed(Argument(request, 0), StringPreset::GetString(StringId::kSellBuyMinutesFeed), request->ResultText());
    }
    Post(request, kMsgSellBuyMinutes, code, 0);
}
