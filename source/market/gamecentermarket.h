#pragma once
// The records of the market-wide data sets: institutional totals, index
// futures chips, rankings, sectors and their members, strategy rows, the
// rise/fall buckets, today's convertible bonds, and the institutional
// top-list table.
#include "source/market/gamecenter.h"

#include <string>
#include <vector>

class MarkupNode;

// Institutional market figures; FromJson keys on column 0, FromHistoryJson
// (one symbol's history) on column 1.
class GameCenter::MarketCorporateData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 7;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);
    void FromHistoryJson(MarkupNode& row);

    std::string key;
    std::string text0;
    double value3 = 0, value4 = 0, value5 = 0, value6 = 0;

private:
    bool ReadFigures(MarkupNode& row);
};

class GameCenter::TXFChipsData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 17;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    int32_t value5 = 0, value6 = 0, value7 = 0, value8 = 0, value9 = 0, value10 = 0, value11 = 0, value12 = 0;
    float value13 = 0;
    int32_t value15 = 0, value16 = 0;
};

class GameCenter::FutureVolumeRanking : public RefCountable {
public:
    const std::string& Key() const { return symbol; }
    void FromJson(MarkupNode& element);

    std::string symbol;
    std::string stock;
    int32_t volume = 0;
};

// One sector's figures; member names come from the string table.
class GameCenter::Industry : public RefCountable {
public:
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& element);
    // The number at the front of text, scaled by its unit word (strings 35
    // and 36) when one follows.
    static float ScaledAmount(const std::string& text);

    std::string key;
    std::string name;
    float stat60 = 0;
    float stat68 = 0;  // a percentage
    float stat152 = 0;
    float stat160 = 0;
};

class GameCenter::IndustryStock : public RefCountable {
public:
    const std::string& Key() const { return symbol; }
    void FromJson(MarkupNode& element);

    std::string symbol;
    std::string name;
    std::string sector;
};

// A strategy row of net buying or selling; column 3 is its side.
class GameCenter::NetSellBuyInShares : public RefCountable {
public:
    static constexpr size_t kMinColumns = 9;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    std::string text0;
    float value5 = 0;
    float value8 = 0;
    int32_t value6 = 0;
    int32_t value7 = 0;
    int32_t value4 = 0;
};

class GameCenter::PreOpenRanking : public RefCountable {
public:
    static constexpr size_t kMinColumns = 2;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    double value1 = 0;
};

class GameCenter::StockRankingItem : public RefCountable {
public:
    const std::string& Key() const { return symbol; }
    void FromJson(MarkupNode& element);

    std::string symbol;
    std::string date;
    std::string text2111;
    float stat2112 = 0;
    std::string text2113;
};

class GameCenter::TodayCB : public RefCountable {
public:
    static constexpr size_t kMinColumns = 22;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    std::string text1, text2, text3;
    float value4 = 0, value5 = 0;
    int32_t value6 = 0;
    std::string text7, text8;
    float value10 = 0, value11 = 0, value13 = 0, value14 = 0;
    int32_t value15 = 0, value16 = 0, value17 = 0;
    float value12 = 0, value18 = 0;
    double value20 = 0;
    std::string text21;
    std::string text19;
};

// One rise/fall bucket. Its symbols and points are rewritten by workers under
// the bucket list's lock: read them holding that lock.
class GameCenter::UpDown : public RefCountable {
public:
    struct Point {
        int32_t hhmm = 0;  // hour * 100 + minute
        int32_t value = 0;
    };
    const std::string& Key() const { return key; }
    // "up"/"down" and the label's second character; empty for a label that
    // starts with neither sign.
    static std::string BucketKey(const std::string& label);

    std::string key;
    std::string label;
    int32_t count = 0;
    std::vector<std::string> symbols;
    std::vector<Point> points;
};

// The institutional top lists: 4 categories x 2 sides x 7 periods.
class GameCenter::TopLegalData {
public:
    static constexpr int kCells = 56;
    static constexpr size_t kMinColumns = 7;
    struct Cell {
        std::string date;
        std::vector<std::string> items;  // symbol, value, symbol, value, ...
    };
    // category * 14 + side * 7 + period for the codes of a row, -1 when any
    // code is unknown.
    static int CellIndex(const std::string& category, const std::string& side, const std::string& period);
    void Clear();
    // Adds one reply row to its cell; false (nothing changed) for a short row
    // or unknown codes.
    bool Place(MarkupNode& row);

    std::string updated;  // Taiwan time of the last usable reply, or empty
    Cell cells[kCells];
};

// Inline: sign-out (in the service's core) calls it.
inline void GameCenter::ClearMarketDataOnLogout()
{
    marketCalendar_.Clear();
    marketCorporate_.Clear();
    std::lock_guard<std::mutex> guard(resultLock_);
    constituents_.clear();
}
