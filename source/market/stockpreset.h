#pragma once
#include <string>
#include <vector>

#include "source/market/basepreset.h"

class StockPresetDB;
class StockSignPreset;

// One listed security of "stock.txt", keyed by its stock number.
class StockPreset : public BasePreset {
public:
    static constexpr int kTypeId = 2;
    // IsListed of a warrant added by the warrant-issue operation.
    static constexpr int kWarrantMarket = 100;

    void Serialize(MarkupNode& node, bool write) override;
    int TypeId() const override { return kTypeId; }
    const char* ClassName() const override { return "StockPreset"; }
    BasePreset* CreateInstance() const override { return new StockPreset; }

    // True for market types 1 (TWSE), 2 (OTC) and 3 (OES).
    bool IsTradable() const { return IsListed >= 1 && IsListed <= 3; }
    // The same as a walk predicate over the stock table (false for a record
    // of another class).
    static bool IsTradableMarket(BasePreset* record, int userValue = 0);
    // 1, 2 or 3 set Class and IsListed; any other value changes nothing.
    void SetMarketType(int type);
    // The flags the daily refresh sets again from the data centre.
    void ResetDailyFlags();
    // Whether the future table holds a future on this stock.
    bool HasFuture() const;
    // The stock-sign records that apply now, in display order (records
    // without references; ids the sign table lacks are skipped).
    std::vector<StockSignPreset*> CollectSigns() const;

    static StockPresetDB& Table();
    // The stock of that number in the process-wide table, or null.
    static StockPreset* Find(const std::string& stockNo);
    static const char* FileName() { return "stock.txt"; }

    std::string StockNo;
    std::string Name;
    std::string Class; // "TWSE", "OTC" or "OES"
    std::string IndustryCode;
    std::string IndustryName;
    std::string ClassifyCode;
    std::string Classification;
    std::string GroupName;
    int NumberOfShares = 0;
    int CommonStock = 0;
    std::string UpdateTime;
    int IsListed = 0; // market type: 1 TWSE, 2 OTC, 3 OES, 100 warrant
    int IsETF = 0;
    int DayTradingForbidden = 0;
    int StopTrading = 0;
    int InAttention = 0;
    int FullDelivery = 0;
    int InSplit = 0;
    int SplitMinutes = 0;
    int InDisposal = 0;
    float EPS = 0;
    float PER = 0;
    float YIELD = 0;
    bool AllowBuyFirst = true;
    bool AllowSellFirst = true;
    std::string CBCode;
    std::string CBReceiveDate;
    // Set by the refresh's stock-list step; not a column.
    bool listedMark = false;
};
