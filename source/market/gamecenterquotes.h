#pragma once
// The records of the candle, K-line history, quote-detail and warrant
// operations of GameCenter. Included at the end of gamecenter.h; include
// that header instead.
#include "Vexo/base/refcountable.h"
#include "source/market/gamecenter.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class MarkupNode;

// One daily, weekly or monthly candle, read from a data-centre row (a JSON
// array) by column position. A row shorter than its reader needs leaves the
// record as new (empty key, zeros).
class GameCenter::CandleChartData : public RefCountable {
public:
    const std::string& Key() const { return key; }
    // Stock rows.
    virtual void FromJsonDaily(MarkupNode& row);
    virtual void FromJsonWeekly(MarkupNode& row);
    virtual void FromJsonMonthly(MarkupNode& row);
    // Futures rows ("TXF" day; "TXF" week and month; "TXFF" every period).
    void FromJsonTxf(MarkupNode& row);
    void FromJsonTxfWeekly(MarkupNode& row);
    void FromJsonTxff(MarkupNode& row);
    // The reader for the symbol and period (kCandleDay ...).
    void FromJsonFor(const std::string& symbol, int period, MarkupNode& row);
    // "kbars" with date, open, high, low, close and volume.
    void ToJson(MarkupNode& node) const;
    void FromJson(MarkupNode& row) { FromJsonDaily(row); }

    std::string key;
    float open = 0;
    float high = 0;
    float low = 0;
    float close = 0;
    float value1 = 0;
    float value2 = 0;
    float value3 = 0;
    int32_t volume = 0;
    float aux1 = 0;
    float aux2 = 0;
    double amount = 0;
    int32_t count1 = 0, count2 = 0, count3 = 0, count4 = 0, count5 = 0;
    float value4 = 0, value5 = 0, value6 = 0, value7 = 0, value8 = 0;
    float value9 = 0, value10 = 0, value11 = 0;
    int32_t costWeight = 0;
    float value12 = 0;
    float value13 = 0, value14 = 0, value15 = 0;
    int32_t count6 = 0;
};

// A quote snapshot of one stock.
class GameCenter::StockMatch : public RefCountable {
public:
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);
    void ToJson(MarkupNode&) const {}

    std::string key;
    std::string matchTime;
    float lastPrice = 0;
    float limitUpPrice = 0;
    float limitDownPrice = 0;
    float referencePrice = 0;
    float matchExtra1 = 0;
    float dayHigh = 0;
    float dayLow = 0;
    int32_t tradeVolume = 0;
    int32_t totalVolume = 0;
    float matchExtra2 = 0;
    float matchExtra3 = 0;
    std::string exchange;
    int32_t tradingSession = 0;
    int32_t seq = 0;
};

class GameCenter::StockSellBuy : public RefCountable {
public:
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);
    void ToJson(MarkupNode&) const {}

    std::string key;
    int32_t sell = 0;
    int32_t buy = 0;
};

// One disposal notice.
class GameCenter::DisposalReport : public RefCountable {
public:
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);
    void ToJson(MarkupNode&) const {}

    std::string key;
    std::string stockCode;
    std::string stockName;
    tm startTime{};
    int32_t type = 0;
    std::string subject;
    std::string content;
    std::vector<std::string> images;
};

// One minute of one stock's buying and selling in four groups.
class GameCenter::LargeTradingData : public RefCountable {
public:
    const std::string& Key() const { return key; }
    // date, time and key from the row's "date" and "hhmm".
    void FromJson(MarkupNode& row);
    void ToJson(MarkupNode&) const {}
    // Groups 0 to 3; any other group changes nothing.
    void SetGroup(MarkupNode& row, int group);
    void AddGroup(MarkupNode& row, int group);

    std::string key;
    std::string date;
    std::string time;
    int32_t buy[4] = {};
    int32_t sell[4] = {};
    int32_t net[4] = {};
};

// One minute of a stock's fund flow.
class GameCenter::FundsNetFlowData : public RefCountable {
public:
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);
    void ToJson(MarkupNode&) const {}

    std::string key;
    double value69 = 0;
    float value68 = 0;
};

// One daily candle of a warrant (a JSON array row; fewer than 10 columns
// leave it as new).
class GameCenter::WarrantCandle : public RefCountable {
public:
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);
    void ToJson(MarkupNode&) const {}

    std::string key;
    std::string name;
    float open = 0;
    float high = 0;
    float low = 0;
    float close = 0;
    int32_t volume = 0;
};

// One warrant issued on an underlying stock; the fields are named after the
// data centre's members.
class GameCenter::WarrantItem : public RefCountable {
public:
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);
    void ToJson(MarkupNode&) const {}

    std::string key;  // "coid"
    std::string tsenm_c;
    std::string wartp_type;
    std::string lst_d;
    std::string zltrade_d;
    std::string mat_d;
    int32_t iss_size = 0;
    float outstand_ratio = 0;
    float l_ex_prc1 = 0;
    float share1 = 0;
    float aivolt = 0;
    float delta = 0;
    float theta = 0;
    int32_t rtime = 0;
    std::string iaonm_c;
    float gearing = 0;
};

class GameCenter::WarrantMoneyFlow : public RefCountable {
public:
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);
    void ToJson(MarkupNode&) const {}

    std::string key;
    float value2131 = 0;
    float value2132 = 0;
};
