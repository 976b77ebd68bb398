#pragma once
// The records of one company's data sets: profile, financial figures,
// revenue, dividends, institutional and main-force figures, shareholders and
// holdings, chip figures, calendar, disposal notices and news. Each is one
// data-centre row read by column position (DataRow); a row shorter than a
// record's minimum writes nothing. Fields are named after their column:
// textN / valueN hold column N's text or number, missingN says column N was
// empty.
#include "source/market/gamecenter.h"

#include <string>

class MarkupNode;

class GameCenter::BasicData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 22;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    std::string text4;
    std::string text5;
    double value6 = 0;  // the profile shows it times 1000
    std::string text7;
    std::string text8;  // the profile falls back to text9 when empty
    std::string text9;
    std::string text11;
    std::string text12;
    std::string text13;
    std::string text10;
    std::string text17;
    std::string text19;
    std::string text20;
    std::string text21;
};

class GameCenter::PerformanceData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 48;
    static constexpr int kCells = 47;
    // Columns whose figure is single precision (the rest are double).
    static bool IsSinglePrecision(int column);

    struct Cell {
        double value = 0;
        bool missing = false;
    };

    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);
    // Column 1 to 47; null outside.
    const Cell* At(int column) const;

    std::string key;
    Cell cells[kCells];  // cells[N - 1] is column N
};

class GameCenter::MonthlyRevenue : public RefCountable {
public:
    static constexpr size_t kMinColumns = 6;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    double value1 = 0;
    bool missing1 = false;
    double value2 = 0;
    bool missing2 = false;
    float value3 = 0;
    bool missing3 = false;
    float value4 = 0;
    bool missing4 = false;
    float value5 = 0;
    bool missing5 = false;
};

class GameCenter::CapitalExpenditure : public RefCountable {
public:
    static constexpr size_t kMinColumns = 2;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    float value1 = 0;
    bool missing1 = false;
};

class GameCenter::ETF_DividendData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 8;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    std::string text1;
    std::string text3;
    std::string text7;
    bool missing4 = false;
    float value4 = 0;
    bool missing6 = false;
    float value6 = 0;
    bool missing5 = false;
    float value5 = 0;
};

// Four groups of eight columns (from columns 1, 9, 17 and 25); element k of
// each array comes from group k.
class GameCenter::SeasonDividendData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 33;
    static constexpr int kGroups = 4;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    std::string groupText0[kGroups];
    std::string groupText1[kGroups];
    std::string groupText2[kGroups];
    int32_t groupValue6[kGroups] = {};
    bool groupMissing6[kGroups] = {};
    bool groupNull6[kGroups] = {};  // the column reads "null"
    bool groupMissing3[kGroups] = {};
    float groupValue3[kGroups] = {};
    bool groupMissing4[kGroups] = {};
    float groupValue4[kGroups] = {};
    bool groupMissing5[kGroups] = {};
    bool groupNull5[kGroups] = {};
    float groupValue5[kGroups] = {};
    bool groupMissing7[kGroups] = {};
    float groupValue7[kGroups] = {};
};

// Institutional investors' figures of one day.
class GameCenter::CorporateData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 41;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    int32_t value3 = 0, value4 = 0, value5 = 0;
    float value6 = 0, value7 = 0, value8 = 0, value9 = 0;
    int32_t value10 = 0, value11 = 0, value12 = 0;
    float value13 = 0, value14 = 0, value15 = 0;
    int32_t value23 = 0;
    float value16 = 0;
    int32_t value17 = 0, value18 = 0, value19 = 0;
    float value20 = 0, value21 = 0, value22 = 0, value25 = 0;
    int32_t value26 = 0, value27 = 0;
    float value28 = 0;
    int32_t value29 = 0, value30 = 0, value31 = 0, value32 = 0;
    double value33 = 0;
    int32_t value37 = 0;
    double value40 = 0;
    int32_t value39 = 0, value34 = 0, value35 = 0;
    float value36 = 0, value38 = 0;
};

// Main-force figures of one day.
class GameCenter::IndicatorData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 29;
    // Columns 29 to 31 are read only from rows this long.
    static constexpr size_t kLongColumns = 32;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    std::string text3;
    std::string text4;
    int32_t value6 = 0, value15 = 0, value16 = 0, value17 = 0, value18 = 0, value19 = 0, value20 = 0,
            value21 = 0, value30 = 0;
    float value7 = 0, value11 = 0, value12 = 0, value13 = 0, value8 = 0, value9 = 0, value10 = 0, value14 = 0,
          value29 = 0;
    int32_t value5 = 0, value22 = 0, value23 = 0, value24 = 0, value25 = 0, value26 = 0, value27 = 0,
            value28 = 0, value31 = 0;
};

// One major shareholder; two data sets (A and B) each give a pair of texts
// for the same key (column 2).
class GameCenter::ShareHolder : public RefCountable {
public:
    static constexpr size_t kMinColumns = 7;
    const std::string& Key() const { return key; }
    void FromJsonA(MarkupNode& row);
    void FromJsonB(MarkupNode& row);

    std::string key;
    std::string text1;
    std::string text0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    std::string textB4;
    float value5 = 0;
    std::string textB6;
    std::string textA4;
    std::string textA6;

private:
    // The columns both data sets share.
    bool ReadCommon(MarkupNode& row);
};

class GameCenter::ShareHoldingDistribution : public RefCountable {
public:
    static constexpr size_t kMinColumns = 51;
    static constexpr int kLevels = 15;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    int32_t value3 = 0;
    int32_t value4 = 0;
    float levels[kLevels][3] = {};
};

class GameCenter::SupervisorData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 6;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0;
    int32_t value5 = 0;  // the total the others are shown against
};

class GameCenter::SupervisorDetail : public RefCountable {
public:
    static constexpr size_t kMinColumns = 9;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    int32_t yearMonth = 0;  // yyyymm from the key's first six characters
    std::string key;
    std::string text2;
    std::string text1;
    int32_t value3 = 0;
    float value4 = 0;
    int32_t value5 = 0;
    float value6 = 0;
    int32_t value7 = 0;
    int32_t value8 = 0;
    bool placeholder7 = false;  // column 7 held the placeholder text
};

// The chip figures of one stock, collected from two data sets.
class GameCenter::StockChipData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 12;
    static constexpr size_t kMinColumnsB = 11;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);
    void FromJsonB(MarkupNode& row);

    std::string key;
    std::string text1;
    std::string text2;
    int32_t value3 = 0, value4 = 0, value6 = 0, value7 = 0, value5 = 0, value11 = 0, value8 = 0, value9 = 0,
            value10 = 0;
    int32_t valueB10 = 0;
    int32_t valueB7 = 0;
};

// One event of the stock or market calendar; text2 is its day (yyyymmdd).
class GameCenter::CalendarData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 6;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    std::string text1;
    std::string text2;
    std::string text3;
    std::string text4;
    std::string text5;
};

// One disposal notice of a stock.
class GameCenter::PunishData : public RefCountable {
public:
    static constexpr size_t kMinColumns = 10;
    const std::string& Key() const { return key; }
    void FromJson(MarkupNode& row);

    std::string key;
    std::string text1, text2, text3, text4, text5, text6, text7;
    std::string text9;
    int32_t value8 = 0;
};

// One news row, kept by value.
struct GameCenter::NewsItem {
    static constexpr size_t kColumns = 5;
    // Columns 0 to 4; missing columns give empty texts.
    void FromJson(MarkupNode& row);
    // A publication time "yyyy-mm-ddThh:mm:ss", with or without a fraction of
    // a second (".250"), followed by "Z", "+hh:mm" or
    // "-hh:mm" as the date of that instant in Taiwan, "yyyy/mm/dd"; empty
    // for any other text or an impossible date.
    static std::string TaiwanDate(const std::string& time);

    std::string text0;
    std::string text1;  // headline
    std::string text2;  // the article's id
    std::string text3;
    std::string text4;  // publication time, "yyyy-mm-ddThh:mm:ss+hh:mm"
    // The symbol the rows were asked for ("all" for the market's news), so
    // a page never shows another stock's rows as its own.
    std::string symbol;
};
