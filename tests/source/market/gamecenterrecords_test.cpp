// The data-centre records read by column position: every record type at its
// minimum column count and one below it, against a map of field to column;
// then the readers' own rules (missing and "null" flags, joined columns,
// placeholders, unit words, bucket keys, top-list cells, named members).
#include "Vexo/base/valuetext.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/market/datarow.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Dump = std::vector<std::pair<std::string, std::string>>;

// The overloads turn a field into text, so that records of different types can be compared through
// one Dump of name and text pairs. Numbers have to come out exactly as the row's cells were
// written, or a correct read would look wrong.
std::string Str(const std::string& v) { return v; }
std::string Str(int v) { return std::to_string(v); }
// A false flag gives the same "0" as a number that was left at zero, which is why kFalse can stand
// for both in the column maps.
std::string Str(bool v) { return v ? "1" : "0"; }
// Nine significant digits are enough to tell any two floats apart, and %g drops the decimals of
// whole numbers: 103.0 becomes "103", the text of cell 3.
std::string Str(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}
// Goes through the double version so both types are written alike.
std::string Str(float v) { return Str(static_cast<double>(v)); }

// Needs a record named r in scope. The field's own name becomes the key, so the column maps must
// spell it the same way.
#define F(field) Dump::value_type(#field, Str(r.field))
// The index becomes part of the name: FI(groupText0, 2) gives "groupText0[2]".
#define FI(field, i) Dump::value_type(#field "[" + std::to_string(i) + "]", Str(r.field[i]))

// Fields a full row of numbers leaves false or 0, and texts it leaves empty.
const int kFalse = -1;
// Both markers are negative, so they cannot be taken for a column. This one expects an empty text,
// where kFalse expects "0".
const int kEmpty = -2;

// The text of column c in a full test row: numbers that read the same as text,
// int, float and double.
std::string Cell(int c) { return std::to_string(100 + c); }

// {"Data":[[cells]]} parsed; the row is the root's first "Data" child.
struct Row {
    // Builds the text by hand and puts the cells in as they are, without escaping, so a cell must
    // not hold a quote or a backslash.
    explicit Row(const std::vector<std::string>& cells)
    {
        std::string text = "{\"Data\":[[";
        for (size_t i = 0; i < cells.size(); ++i)
            text += (i ? ",\"" : "\"") + cells[i] + "\"";
        text += "]]}";
        // A constructor cannot use ASSERT, which returns from its function, so a parse error is
        // noted and the test goes on.
        EXPECT_TRUE(JsonDocument(&root).Parse(text)) << text;
        // A row without cells may leave no "Data" child. The fallback adds an empty one, so node
        // is set in either case and the readers see zero columns.
        node = root.FindChild("Data");
        if (!node)
            node = &root.AddChild("Data");
    }
    // Owns the tree that node points into, so a Row has to outlive its use and should not be
    // copied.
    MarkupNode root;
    MarkupNode* node = nullptr;
};

// FullRow(3) gives "100", "101", "102". As no two cells are equal, a field read from the wrong
// column shows up in its value.
std::vector<std::string> FullRow(size_t columns)
{
    std::vector<std::string> cells;
    for (size_t c = 0; c < columns; ++c)
        cells.push_back(Cell(static_cast<int>(c)));
    return cells;
}

// One record type with the way to read it and the columns it should come from. Adding a record to
// the suite means adding one of these in Cases().
struct RecordCase {
    const char* name;
    // The shortest row the reader accepts, counting columns that no field uses; the test also
    // tries one column less.
    size_t minColumns;
    // Reads a new record from the row (null: a row-less new record) and dumps it.
    std::function<Dump(MarkupNode*)> read;
    // Field (as dumped) to column; kFalse for a flag that reads false.
    std::vector<std::pair<std::string, int>> columns;
};

// Makes the read function for a record type whose reader is not plain FromJson. Reader and dumper
// are captured by value because the function is stored in a case and runs long after Cases() has
// returned.
template <class T, class Reader, class Dumper>
std::function<Dump(MarkupNode*)> Reads(Reader reader, Dumper dumper)
{
    return [reader, dumper](MarkupNode* row) {
        T r;
        // With a null row the record is dumped as constructed. The test takes that as the state a
        // refused row must leave behind.
        if (row)
            reader(r, *row);
        return dumper(r);
    };
}

// The short form for types read by FromJson. The number of arguments picks the overload.
template <class T, class Dumper>
std::function<Dump(MarkupNode*)> Reads(Dumper dumper)
{
    return Reads<T>([](T& r, MarkupNode& row) { r.FromJson(row); }, dumper);
}

// For fields that carry their column in their name: Same({4, 5}, "text") gives text4 from column 4
// and text5 from column 5. A field whose number differs from its column has to be listed by hand.
std::vector<std::pair<std::string, int>> Same(std::initializer_list<int> columns, const char* prefix)
{
    std::vector<std::pair<std::string, int>> out;
    for (int c : columns)
        out.emplace_back(prefix + std::to_string(c), c);
    return out;
}

// Puts partial maps together in order. It does not look for duplicates; a name listed twice is
// checked twice.
std::vector<std::pair<std::string, int>> Join(std::vector<std::vector<std::pair<std::string, int>>> parts)
{
    std::vector<std::pair<std::string, int>> out;
    for (auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Builds the table behind RecordTest. A column that no field reads is left out of a map; a field
// that stays at its default is listed with kFalse or kEmpty, because the test also fails on a
// field without an entry.
std::vector<RecordCase> Cases()
{
    using G = GameCenter;
    std::vector<RecordCase> cases;
    // A stock's weekly candle row; the monthly row is the same one column on.
    for (int shift : {0, 1}) {
        // shift is captured by value and picks the reader when the function runs: 0 for the weekly
        // row, 1 for the monthly one.
        auto weekly = Reads<G::CandleChartData>(
            [shift](G::CandleChartData& r, MarkupNode& row) { shift ? r.FromJsonMonthly(row) : r.FromJsonWeekly(row); },
            [](const G::CandleChartData& r) {
                return Dump{F(key),     F(open),    F(high),    F(low),     F(close),   F(volume),  F(aux1),
                            F(aux2),    F(value1),  F(value2),  F(value3),  F(value4),  F(value5),  F(value6),
                            F(value7),  F(value8),  F(value9),  F(value10), F(value11), F(amount),  F(count1),
                            F(count2),  F(count3),  F(count4),  F(count5),  F(value13), F(value14), F(value15)};
            });
        // Written for the weekly row. Columns 1, 2, 18 to 21 and 27 to 30 have no field, and
        // value9 to value11 come from the last three, 35 to 37.
        const std::vector<std::pair<std::string, int>> columns = {
            {"key", 0},      {"open", 3},     {"high", 4},     {"low", 5},      {"close", 6},    {"volume", 7},
            {"aux1", 8},     {"aux2", 9},     {"value1", 10},  {"value2", 11},  {"value3", 12},  {"value4", 13},
            {"value5", 14},  {"value6", 15},  {"value7", 16},  {"value8", 17},  {"value9", 35},  {"value10", 36},
            {"value11", 37}, {"amount", 31},  {"count1", 22},  {"count2", 23},  {"count3", 24},  {"count4", 25},
            {"count5", 26},  {"value13", 32}, {"value14", 33}, {"value15", 34}};
        // 38 columns for the weekly row, whose last used column is 37, and 39 for the monthly one.
        RecordCase c{shift ? "MonthlyCandle" : "WeeklyCandle", static_cast<size_t>(38 + shift), weekly, {}};
        // Moves the whole map on for the monthly row: key from column 0 to 1, value11 from 37 to
        // 38.
        for (const auto& column : columns)
            c.columns.emplace_back(column.first, column.second + shift);
        cases.push_back(c);
    }
    // The order of the dump does not matter, since fields are matched by name. Column 21 is the
    // highest one read, which makes 22 the minimum.
    cases.push_back({"BasicData", 22, Reads<G::BasicData>([](const G::BasicData& r) {
                         return Dump{F(key), F(text4), F(text5), F(value6), F(text7), F(text8), F(text9), F(text11),
                                     F(text12), F(text13), F(text10), F(text17), F(text19), F(text20), F(text21)};
                     }),
                     Join({{{"key", 0}, {"value6", 6}}, Same({4, 5, 7, 8, 9, 11, 12, 13, 10, 17, 19, 20, 21}, "text")})});
    {
        RecordCase c{"PerformanceData", 48, Reads<G::PerformanceData>([](const G::PerformanceData& r) {
                         Dump d{F(key)};
                         // At counts from 1, so cell n is read from column n, after the key in
                         // column 0.
                         for (int n = 1; n <= G::PerformanceData::kCells; ++n) {
                             d.emplace_back("value" + std::to_string(n), Str(r.At(n)->value));
                             d.emplace_back("missing" + std::to_string(n), Str(r.At(n)->missing));
                         }
                         return d;
                     }),
                     {{"key", 0}}};
        // 47 cells and the key make the 48 columns. The number is written out here while the dump
        // uses kCells, so a change to the constant makes the two disagree and the test fail.
        for (int n = 1; n <= 47; ++n) {
            c.columns.emplace_back("value" + std::to_string(n), n);
            c.columns.emplace_back("missing" + std::to_string(n), kFalse);
        }
        cases.push_back(c);
    }
    // Each value has a flag for an empty cell. The full row has a number in each column, so all
    // five flags have to stay false.
    cases.push_back({"MonthlyRevenue", 6, Reads<G::MonthlyRevenue>([](const G::MonthlyRevenue& r) {
                         return Dump{F(key), F(value1), F(missing1), F(value2), F(missing2), F(value3), F(missing3),
                                     F(value4), F(missing4), F(value5), F(missing5)};
                     }),
                     Join({{{"key", 0}},
                           Same({1, 2, 3, 4, 5}, "value"),
                           {{"missing1", kFalse}, {"missing2", kFalse}, {"missing3", kFalse}, {"missing4", kFalse},
                            {"missing5", kFalse}}})});
    cases.push_back({"CapitalExpenditure", 2, Reads<G::CapitalExpenditure>([](const G::CapitalExpenditure& r) {
                         return Dump{F(key), F(value1), F(missing1)};
                     }),
                     {{"key", 0}, {"value1", 1}, {"missing1", kFalse}}});
    // Column 2 is not read. The values 4 to 6 have missing flags; the three texts have none.
    cases.push_back({"ETF_DividendData", 8, Reads<G::ETF_DividendData>([](const G::ETF_DividendData& r) {
                         return Dump{F(key),      F(text1),  F(text3),      F(text7),  F(missing4),
                                     F(value4),   F(missing6), F(value6),   F(missing5), F(value5)};
                     }),
                     Join({{{"key", 0}, {"missing4", kFalse}, {"missing5", kFalse}, {"missing6", kFalse}},
                           Same({1, 3, 7}, "text"), Same({4, 5, 6}, "value")})});
    {
        // Four groups of fields held in arrays, so their names carry the group's index.
        RecordCase c{"SeasonDividendData", 33, Reads<G::SeasonDividendData>([](const G::SeasonDividendData& r) {
                         Dump d{F(key)};
                         for (int i = 0; i < 4; ++i) {
                             for (auto f : {FI(groupText0, i), FI(groupText1, i), FI(groupText2, i),
                                            FI(groupValue6, i), FI(groupMissing6, i), FI(groupNull6, i),
                                            FI(groupMissing3, i), FI(groupValue3, i), FI(groupMissing4, i),
                                            FI(groupValue4, i), FI(groupMissing5, i), FI(groupNull5, i),
                                            FI(groupValue5, i), FI(groupMissing7, i), FI(groupValue7, i)})
                                 d.push_back(f);
                         }
                         return d;
                     }),
                     {{"key", 0}}};
        for (int k = 0; k < 4; ++k) {
            // After the key each group takes eight columns: group 0 starts at 1 and group 3 at 25,
            // which ends at 32 and makes 33 columns.
            const int b = 1 + 8 * k;
            // Builds the name in the form the FI macro gives, such as "groupValue3[1]".
            auto at = [k](const char* name) { return std::string(name) + "[" + std::to_string(k) + "]"; };
            c.columns.insert(c.columns.end(),
                             {{at("groupText0"), b}, {at("groupText1"), b + 1}, {at("groupText2"), b + 2},
                              {at("groupValue3"), b + 3}, {at("groupValue4"), b + 4}, {at("groupValue5"), b + 5},
                              {at("groupValue6"), b + 6}, {at("groupValue7"), b + 7}, {at("groupMissing3"), kFalse},
                              {at("groupMissing4"), kFalse}, {at("groupMissing5"), kFalse},
                              {at("groupMissing6"), kFalse}, {at("groupMissing7"), kFalse},
                              {at("groupNull5"), kFalse}, {at("groupNull6"), kFalse}});
        }
        cases.push_back(c);
    }
    // Columns 1, 2 and 24 have no field here, so the list of numbers jumps from 23 to 25.
    cases.push_back({"CorporateData", 41, Reads<G::CorporateData>([](const G::CorporateData& r) {
                         return Dump{F(key),     F(value3),  F(value4),  F(value5),  F(value6),  F(value7),
                                     F(value8),  F(value9),  F(value10), F(value11), F(value12), F(value13),
                                     F(value14), F(value15), F(value23), F(value16), F(value17), F(value18),
                                     F(value19), F(value20), F(value21), F(value22), F(value25), F(value26),
                                     F(value27), F(value28), F(value29), F(value30), F(value31), F(value32),
                                     F(value33), F(value37), F(value40), F(value39), F(value34), F(value35),
                                     F(value36), F(value38)};
                     }),
                     Join({{{"key", 0}},
                           Same({3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40},
                                "value")})});
    // The minimum of 29 is enough for value5 to value28; the last three fields have a limit of
    // their own, which a separate test below covers.
    cases.push_back({"IndicatorData", 29, Reads<G::IndicatorData>([](const G::IndicatorData& r) {
                         return Dump{F(key),     F(text3),   F(text4),   F(value6),  F(value15), F(value16),
                                     F(value17), F(value18), F(value19), F(value20), F(value21), F(value30),
                                     F(value7),  F(value11), F(value12), F(value13), F(value8),  F(value9),
                                     F(value10), F(value14), F(value29), F(value5),  F(value22), F(value23),
                                     F(value24), F(value25), F(value26), F(value27), F(value28), F(value31)};
                     }),
                     // Columns 29 to 31 need 32 columns: a row of 29 leaves them 0.
                     Join({{{"key", 0}, {"value29", kFalse}, {"value30", kFalse}, {"value31", kFalse}},
                           Same({3, 4}, "text"),
                           Same({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                 27, 28},
                                "value")})});
    // Shared by both readers of ShareHolder. It dumps the A and the B texts, so a reader that
    // fills the other one's fields is caught.
    auto holder = [](const G::ShareHolder& r) {
        return Dump{F(key), F(text1), F(text0), F(value2), F(value3), F(textB4), F(value5), F(textB6), F(textA4),
                    F(textA6)};
    };
    // Column 2 is read twice, as the text of the key and as the number value2. FromJsonB puts
    // columns 4 and 6 into the B texts and leaves the A texts empty.
    cases.push_back({"ShareHolder B", 7,
                     Reads<G::ShareHolder>([](G::ShareHolder& r, MarkupNode& row) { r.FromJsonB(row); }, holder),
                     {{"key", 2}, {"text1", 1}, {"text0", 0}, {"value2", 2}, {"value3", 3}, {"textB4", 4},
                      {"value5", 5}, {"textB6", 6}, {"textA4", kEmpty}, {"textA6", kEmpty}}});
    // The same columns as for B, except that 4 and 6 go into textA4 and textA6.
    cases.push_back({"ShareHolder A", 7,
                     Reads<G::ShareHolder>([](G::ShareHolder& r, MarkupNode& row) { r.FromJsonA(row); }, holder),
                     {{"key", 2}, {"text1", 1}, {"text0", 0}, {"value2", 2}, {"value3", 3}, {"textA4", 4},
                      {"value5", 5}, {"textA6", 6}, {"textB4", kEmpty}, {"textB6", kEmpty}}});
    {
        RecordCase c{"ShareHoldingDistribution", 51,
                     Reads<G::ShareHoldingDistribution>([](const G::ShareHoldingDistribution& r) {
                         Dump d{F(key), F(value3), F(value4)};
                         // Numbers the 15 by 3 table in one run: levels[1][1] is "levels4".
                         for (int j = 0; j < 15; ++j)
                             for (int k = 0; k < 3; ++k)
                                 d.emplace_back("levels" + std::to_string(j * 3 + k), Str(r.levels[j][k]));
                         return d;
                     }),
                     {{"key", 0}, {"value3", 3}, {"value4", 4}}};
        // The 45 level cells follow from column 5, so "levels4" comes from column 9 and the last
        // from 49. The reader still asks for 51 columns, one more than these use.
        for (int i = 0; i < 45; ++i)
            c.columns.emplace_back("levels" + std::to_string(i), 5 + i);
        cases.push_back(c);
    }
    cases.push_back({"SupervisorData", 6, Reads<G::SupervisorData>([](const G::SupervisorData& r) {
                         return Dump{F(key), F(value1), F(value2), F(value3), F(value4), F(value5)};
                     }),
                     Join({{{"key", 0}}, Same({1, 2, 3, 4, 5}, "value")})});
    cases.push_back({"SupervisorDetail", 9, Reads<G::SupervisorDetail>([](const G::SupervisorDetail& r) {
                         return Dump{F(yearMonth), F(key),    F(text2),  F(text1),  F(value3),      F(value4),
                                     F(value5),    F(value6), F(value7), F(value8), F(placeholder7)};
                     }),
                     // A three-character key gives no year and month.
                     Join({{{"key", 0}, {"yearMonth", kFalse}, {"placeholder7", kFalse}},
                           Same({1, 2}, "text"),
                           Same({3, 4, 5, 6, 7, 8}, "value")})});
    // Dumps the fields of both chip readers, so each case also shows that the other reader's
    // fields stay 0.
    auto chips = [](const G::StockChipData& r) {
        return Dump{F(key),     F(text1),  F(text2),  F(value3),   F(value4), F(value6), F(value7), F(value5),
                    F(value11), F(value8), F(value9), F(value10), F(valueB10), F(valueB7)};
    };
    cases.push_back({"StockChipData", 12,
                     Reads<G::StockChipData>([](G::StockChipData& r, MarkupNode& row) { r.FromJson(row); }, chips),
                     Join({{{"key", 0}, {"valueB10", kFalse}, {"valueB7", kFalse}},
                           Same({1, 2}, "text"),
                           Same({3, 4, 5, 6, 7, 8, 9, 10, 11}, "value")})});
    // This reader needs one column less and fills just the key, two texts, valueB7 and valueB10;
    // value3 to value11 keep their zeros.
    cases.push_back({"StockChipData B", 11,
                     Reads<G::StockChipData>([](G::StockChipData& r, MarkupNode& row) { r.FromJsonB(row); }, chips),
                     Join({{{"key", 0}, {"text1", 1}, {"text2", 2}, {"valueB10", 10}, {"valueB7", 7}},
                           {{"value3", kFalse}, {"value4", kFalse}, {"value5", kFalse}, {"value6", kFalse},
                            {"value7", kFalse}, {"value8", kFalse}, {"value9", kFalse}, {"value10", kFalse},
                            {"value11", kFalse}}})});
    cases.push_back({"CalendarData", 6, Reads<G::CalendarData>([](const G::CalendarData& r) {
                         return Dump{F(key), F(text1), F(text2), F(text3), F(text4), F(text5)};
                     }),
                     Join({{{"key", 0}}, Same({1, 2, 3, 4, 5}, "text")})});
    // Column 8 is a number in the middle of texts, so the texts run from 1 to 7 and go on at 9.
    cases.push_back({"PunishData", 10, Reads<G::PunishData>([](const G::PunishData& r) {
                         return Dump{F(key),   F(text1), F(text2), F(text3), F(text4),
                                     F(text5), F(text6), F(text7), F(text9), F(value8)};
                     }),
                     Join({{{"key", 0}, {"value8", 8}}, Same({1, 2, 3, 4, 5, 6, 7, 9}, "text")})});
    auto market = [](const G::MarketCorporateData& r) {
        return Dump{F(key), F(text0), F(value3), F(value4), F(value5), F(value6)};
    };
    // text0 and the key both hold column 0 here. In a history row, the next case, the key moves to
    // column 1 while text0 stays.
    cases.push_back({"MarketCorporateData", 7,
                     Reads<G::MarketCorporateData>([](G::MarketCorporateData& r, MarkupNode& row) { r.FromJson(row); },
                                                   market),
                     {{"key", 0}, {"text0", 0}, {"value3", 3}, {"value4", 4}, {"value5", 5}, {"value6", 6}}});
    cases.push_back({"MarketCorporateData history", 7,
                     Reads<G::MarketCorporateData>(
                         [](G::MarketCorporateData& r, MarkupNode& row) { r.FromHistoryJson(row); }, market),
                     {{"key", 1}, {"text0", 0}, {"value3", 3}, {"value4", 4}, {"value5", 5}, {"value6", 6}}});
    // Columns 1 to 4 and 14 are not read, though they count towards the 17.
    cases.push_back({"TXFChipsData", 17, Reads<G::TXFChipsData>([](const G::TXFChipsData& r) {
                         return Dump{F(key),     F(value5),  F(value6),  F(value7),  F(value8),  F(value9),
                                     F(value10), F(value11), F(value12), F(value13), F(value15), F(value16)};
                     }),
                     Join({{{"key", 0}}, Same({5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16}, "value")})});
    // The key sits in column 2, not at the start of the row, and column 0 is kept as a text.
    cases.push_back({"NetSellBuyInShares", 9, Reads<G::NetSellBuyInShares>([](const G::NetSellBuyInShares& r) {
                         return Dump{F(key), F(text0), F(value5), F(value8), F(value6), F(value7), F(value4)};
                     }),
                     Join({{{"key", 2}, {"text0", 0}}, Same({4, 5, 6, 7, 8}, "value")})});
    cases.push_back({"PreOpenRanking", 2,
                     Reads<G::PreOpenRanking>([](const G::PreOpenRanking& r) { return Dump{F(key), F(value1)}; }),
                     {{"key", 0}, {"value1", 1}}});
    // Column 9 has no field. Texts and numbers alternate through the row, so the map is split by
    // type and not by position.
    cases.push_back({"TodayCB", 22, Reads<G::TodayCB>([](const G::TodayCB& r) {
                         return Dump{F(key),     F(text1),   F(text2),   F(text3),   F(value4),  F(value5),
                                     F(value6),  F(text7),   F(text8),   F(value10), F(value11), F(value13),
                                     F(value14), F(value15), F(value16), F(value17), F(value12), F(value18),
                                     F(value20), F(text21),  F(text19)};
                     }),
                     Join({{{"key", 0}},
                           Same({1, 2, 3, 7, 8, 19, 21}, "text"),
                           Same({4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20}, "value")})});
    return cases;
}

// Runs one test body over every case of the table. The string table is loaded for the suite
// because some readers compare cells with its texts.
class RecordTest : public ::testing::TestWithParam<RecordCase> {
protected:
    static void SetUpTestSuite() { LoadStrings(); }
    static void TearDownTestSuite() { StringPreset::Table().Clear(); }

public:
    // Static and public so that the rules suite below can use it as well. It empties the shared
    // table first, which makes it fine to call more than once.
    static void LoadStrings()
    {
        PresetDB& strings = StringPreset::Table();
        strings.Clear();
        strings.RegisterPrototype(new StringPreset);
        strings.LoadFromFile(std::string(MORV_SOURCE_DIR) + "/media/string.txt", true);
    }
};

TEST_P(RecordTest, OneColumnShortWritesNothingAndTheMinimumWritesEveryField)
{
    const RecordCase& c = GetParam();
    // What a new record looks like, defaults included; nothing here assumes that they are zero.
    const Dump fresh = c.read(nullptr);

    // For the weekly candle this is a row of 37 cells. All the cells it has are valid, so a reader
    // that checks columns one by one would fill most fields and fail here.
    Row shortRow(FullRow(c.minColumns - 1));
    EXPECT_EQ(c.read(shortRow.node), fresh) << "a short row leaves the record as new";

    Row fullRow(FullRow(c.minColumns));
    const Dump read = c.read(fullRow.node);
    // Both dumps come from the same function, so a difference in length would mean the dumper
    // depends on the record's content.
    ASSERT_EQ(read.size(), fresh.size());
    size_t checked = 0;
    for (const auto& field : read) {
        for (const auto& mapped : c.columns) {
            if (mapped.first != field.first)
                continue;
            ++checked;
            // Picks the expected text: "0" for kFalse, nothing for kEmpty, otherwise the cell's
            // number, so column 7 expects "107".
            const std::string expected =
                mapped.second == kFalse ? "0" : mapped.second == kEmpty ? "" : Cell(mapped.second);
            EXPECT_EQ(field.second, expected) << field.first;
        }
    }
    // A misspelt name in the map matches no field and would otherwise go unnoticed; the count then
    // falls short.
    EXPECT_EQ(checked, c.columns.size()) << "every mapped field is a field of the record";
    // Every field of the record is either mapped or a flag/number left at 0.
    for (const auto& field : read) {
        // The other direction: a field that is added to a dump but not to its map fails here.
        bool mapped = false;
        for (const auto& m : c.columns)
            mapped |= m.first == field.first;
        EXPECT_TRUE(mapped) << field.first << " has no column in the map";
    }
}

// Cases() runs once while the tests are registered, before any suite has loaded the strings, so it
// must not depend on the string table.
INSTANTIATE_TEST_SUITE_P(AllRecords, RecordTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RecordCase>& info) {
                             std::string name = info.param.name;
                             // Test names may hold letters, digits and underscores only, so
                             // "ShareHolder B" becomes "ShareHolder_B". Two cases must not end up
                             // with the same name.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// ---- the readers' own rules ----

class RecordRulesTest : public ::testing::Test {
protected:
    // Loads the strings again, as RecordTest empties the shared table when its own suite ends.
    static void SetUpTestSuite() { RecordTest::LoadStrings(); }
    static void TearDownTestSuite() { StringPreset::Table().Clear(); }
};

TEST_F(RecordRulesTest, EmptyColumnsSetTheirMissingFlagsAndNullIsItsOwnFlag)
{
    // Only an empty cell counts as missing. Text that is no number, such as "x", leaves the value
    // at 0 without setting the flag.
    struct Case {
        const char* text;
        float value;
        bool missing;
    } cases[] = {{"", 0, true}, {"12.5", 12.5f, false}, {"x", 0, false}};
    for (const Case& c : cases) {
        Row row({"2024", c.text});
        GameCenter::CapitalExpenditure r;
        r.FromJson(*row.node);
        EXPECT_EQ(r.value1, c.value) << c.text;
        EXPECT_EQ(r.missing1, c.missing) << c.text;
    }
    // For the first group, column 7 holds groupValue6. The text "null" sets the null flag and not
    // the missing flag, an empty cell does the reverse, and "NULL" in capitals sets neither.
    struct DividendCase {
        const char* column7;
        bool null6;
        bool missing6;
    } dividends[] = {{"null", true, false}, {"", false, true}, {"12", false, false}, {"NULL", false, false}};
    for (const DividendCase& c : dividends) {
        std::vector<std::string> cells = FullRow(33);
        cells[7] = c.column7;
        // Column 6 is groupValue5 of the same group and stays "null" throughout, which shows that
        // its flag does not depend on column 7.
        cells[6] = "null";
        Row row(cells);
        GameCenter::SeasonDividendData r;
        r.FromJson(*row.node);
        EXPECT_EQ(r.groupNull6[0], c.null6) << c.column7;
        EXPECT_EQ(r.groupMissing6[0], c.missing6) << c.column7;
        EXPECT_TRUE(r.groupNull5[0]);
        // Group 1 starts eight columns on and still has its numbers, so a flag must not spread to
        // the next group.
        EXPECT_FALSE(r.groupNull6[1]);
    }
}

TEST_F(RecordRulesTest, IndicatorTailColumnsNeedThirtyTwo)
{
    // Steps over the limit from both sides. With 30 columns, column 29 is there and value29 still
    // stays 0: the three tail fields are read together or not at all.
    for (size_t columns : {29u, 30u, 31u, 32u, 40u}) {
        Row row(FullRow(columns));
        GameCenter::IndicatorData r;
        r.FromJson(*row.node);
        const bool tail = columns >= 32;
        EXPECT_EQ(r.value28, 128) << columns;
        EXPECT_EQ(r.value29, tail ? 129.0f : 0.0f) << columns;
        EXPECT_EQ(r.value30, tail ? 130 : 0) << columns;
        EXPECT_EQ(r.value31, tail ? 131 : 0) << columns;
    }
}

TEST_F(RecordRulesTest, SupervisorDetailYearMonthAndPlaceholder)
{
    // Column 7 may hold this text from the string table in place of a number; the last case needs
    // it to be there.
    const std::string placeholder = StringPreset::GetString(806);
    ASSERT_FALSE(placeholder.empty());
    struct Case {
        const char* key;
        std::string column7;
        int yearMonth;
        bool flag;
        int value7;
        int value8;
    } cases[] = {
        {"202403", "5", 202403, false, 5, 108},
        {"2024/03/15", "-7", 202400, false, -7, 108},  // characters 5 and 6 are "/0"
        {"2024", "5", 0, false, 5, 108},
        {"202411", placeholder, 202411, true, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> cells = FullRow(9);
        cells[0] = c.key;
        cells[7] = c.column7;
        Row row(cells);
        GameCenter::SupervisorDetail r;
        r.FromJson(*row.node);
        // The key keeps the cell's full text, whatever could be read from it as a year and month.
        EXPECT_EQ(r.key, c.key);
        EXPECT_EQ(r.yearMonth, c.yearMonth) << c.key;
        EXPECT_EQ(r.placeholder7, c.flag) << c.key;
        EXPECT_EQ(r.value7, c.value7) << c.key;
        EXPECT_EQ(r.value8, c.value8) << c.key;
        EXPECT_EQ(r.text2, "102");
    }
}

// The cells of a group are joined into one text and the numbers are then read from it in turn, so
// an empty cell disappears and the numbers behind it move up within the group.
TEST_F(RecordRulesTest, HoldingDistributionJoinsItsColumnsBeforeReading)
{
    std::vector<std::string> cells = FullRow(51);
    cells[3] = "";  // column 4's number takes value3's place
    cells[6] = "";  // level 0: 105, then 107 moves up, and the last stays unread
    Row row(cells);
    GameCenter::ShareHoldingDistribution r;
    r.FromJson(*row.node);
    // Columns 3 and 4 are joined as nothing and "104". The first number found is 104, and value4
    // finds no second one.
    EXPECT_EQ(r.value3, 104);
    EXPECT_EQ(r.value4, 0);
    EXPECT_EQ(r.levels[0][0], 105.0f);
    EXPECT_EQ(r.levels[0][1], 107.0f);
    EXPECT_EQ(r.levels[0][2], 0.0f);
    // Level 1 starts at column 8 and keeps 108: each level is joined by itself, so the gap in
    // level 0 does not reach it.
    EXPECT_EQ(r.levels[1][0], 108.0f);
}

TEST_F(RecordRulesTest, PunishAndNewsRowsOfAnyLength)
{
    std::vector<std::string> cells = FullRow(10);
    cells[8] = "";
    Row punishRow(cells);
    GameCenter::PunishData p;
    // Set beforehand to show that an empty cell does not keep the old number, unlike an absent
    // member in the readers by name further down.
    p.value8 = 7;
    p.FromJson(*punishRow.node);
    EXPECT_EQ(p.value8, 0) << "set to 0, then read";

    // News rows have no minimum length: with 3 columns text2 is read and text4 stays empty, and a
    // row without cells leaves both empty.
    struct Case {
        size_t columns;
        const char* text4;
        const char* text2;
    } cases[] = {{5, "104", "102"}, {8, "104", "102"}, {3, "", "102"}, {0, "", ""}};
    for (const Case& c : cases) {
        Row row(FullRow(c.columns));
        GameCenter::NewsItem item;
        item.FromJson(*row.node);
        EXPECT_EQ(item.text4, c.text4) << c.columns;
        EXPECT_EQ(item.text2, c.text2) << c.columns;
    }
}

TEST_F(RecordRulesTest, IndustryAmountsScaleByTheirUnitWord)
{
    // The unit words come from the string table: entry 35 multiplies by ten thousand and entry 36
    // by a hundred million, so 12.5 becomes 125000 or 1250000000.
    const std::string tenThousand = StringPreset::GetString(35);
    const std::string hundredMillion = StringPreset::GetString(36);
    // What follows the number must be the unit word exactly, apart from a blank in front of it.
    // Other endings, such as "%" or the word with an "x" behind it, leave the number unscaled.
    struct Case {
        std::string text;
        float value;
    } cases[] = {
        {"12.5" + tenThousand, 125000.0f},
        {"12.5" + hundredMillion, 1250000000.0f},
        {"12.5%", 12.5f},
        {"12.5", 12.5f},
        {"12.5 " + tenThousand, 125000.0f},
        {"12.5" + tenThousand + "x", 12.5f},  // not exactly the unit word
        {"-3" + hundredMillion, -300000000.0f},
        {"", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GameCenter::Industry::ScaledAmount(c.text), c.value) << c.text;

    MarkupNode element;
    // The members are named by string table entries, and a field's number is its entry's number:
    // entry 60 fills stat60. Its text is "2" with the first unit word, which gives 20000.
    ASSERT_TRUE(JsonDocument(&element).Parse("{\"name\":\"Chips\",\"" + StringPreset::GetString(60) + "\":\"2" +
                                             tenThousand + "\",\"" + StringPreset::GetString(68) + "\":\"-1.5\"}"));
    GameCenter::Industry industry;
    // A value the reply does not mention, to see that it survives the reading.
    industry.stat152 = 9;
    industry.FromJson(element);
    EXPECT_EQ(industry.key, "Chips");
    EXPECT_EQ(industry.name, "Chips");
    EXPECT_FLOAT_EQ(industry.stat60, 20000.0f);
    EXPECT_FLOAT_EQ(industry.stat68, -1.5f);
    EXPECT_FLOAT_EQ(industry.stat152, 9.0f) << "a missing member leaves the field";

    // An element without any members must be readable too and give an empty key.
    MarkupNode empty;
    GameCenter::Industry none;
    none.FromJson(empty);
    EXPECT_TRUE(none.key.empty());
}

TEST_F(RecordRulesTest, NamedReadersAndMissingMembers)
{
    MarkupNode futures;
    // One member is present and the others are not; the missing ones stay 0 or empty in a new
    // record.
    ASSERT_TRUE(JsonDocument(&futures).Parse(R"({"symbol":"CDF"})"));
    GameCenter::FutureVolumeRanking f;
    f.FromJson(futures);
    EXPECT_EQ(f.symbol, "CDF");
    EXPECT_EQ(f.volume, 0);
    EXPECT_EQ(f.stock, "");

    MarkupNode stock;
    ASSERT_TRUE(JsonDocument(&stock).Parse(R"({"symbol":"2330","name":"Chip"})"));
    GameCenter::IndustryStock s;
    s.FromJson(stock);
    EXPECT_EQ(s.Key(), "2330");
    EXPECT_EQ(s.sector, "");

    MarkupNode ranking;
    // The named members sit next to one taken from the string table: entry 2112 fills stat2112,
    // while text2111 is absent and stays empty.
    ASSERT_TRUE(JsonDocument(&ranking).Parse("{\"symbol\":\"2330\",\"date\":\"20261211\",\"" +
                                             StringPreset::GetString(2112) + "\":\"3.25\"}"));
    GameCenter::StockRankingItem item;
    item.FromJson(ranking);
    EXPECT_EQ(item.symbol, "2330");
    EXPECT_FLOAT_EQ(item.stat2112, 3.25f);
    EXPECT_EQ(item.text2111, "");

    MarkupNode trade;
    // The numbers arrive as quoted text and are converted to the field's own type: an unsigned
    // count and a float.
    ASSERT_TRUE(JsonDocument(&trade).Parse(R"({"broker_id":"9A00","buy_volume":"12","avg_price":"10.5"})"));
    GameCenter::BrokerTradeRow row;
    row.total = 3;
    row.FromJson(trade);
    EXPECT_EQ(row.broker_id, "9A00");
    EXPECT_EQ(row.buy_volume, 12u);
    EXPECT_FLOAT_EQ(row.avg_price, 10.5f);
    EXPECT_EQ(row.total, 3) << "an absent member keeps its value";
}

TEST_F(RecordRulesTest, BucketKeysFromLabels)
{
    // The sign gives "up" or "down" and just one digit after it is kept, so "+10" becomes "up1". A
    // sign alone gives the bare word. Labels that do not begin with "+" or "-" give an empty key,
    // "8" and "x+1" among them.
    struct Case {
        const char* label;
        const char* key;
    } cases[] = {{"+8", "up8"}, {"-0", "down0"}, {"+10", "up1"}, {"-8", "down8"}, {"+", "up"}, {"-", "down"},
                 {"8", ""},     {"", ""},        {"x+1", ""},    {"±1", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(GameCenter::UpDown::BucketKey(c.label), c.key) << c.label;
}

TEST_F(RecordRulesTest, TopListRowsLandInTheirCells)
{
    // The letter in the last column, the side "B" or "S" and the number of days choose the cell
    // together. The letters are case sensitive and 4 is not one of the day counts. A row that fits
    // no cell, or has fewer than seven columns, is marked with -1.
    struct Case {
        std::vector<std::string> row;
        int cell;
    } cases[] = {
        {{"2330", "x", "20261211", "15", "B", "1", "q"}, 0},
        {{"2330", "x", "20261211", "15", "S", "5", "f"}, 24},
        {{"2330", "x", "20261211", "15", "S", "60", "t"}, 55},
        {{"2330", "x", "20261211", "15", "B", "1", "d"}, 28},
        {{"2330", "x", "20261211", "15", "B", "1", "Q"}, -1},
        {{"2330", "x", "20261211", "15", "B", "4", "q"}, -1},
        {{"2330", "x", "20261211", "15", "b", "1", "q"}, -1},
        {{"2330", "x", "20261211", "15", "B", "1"}, -1},  // short row
    };
    for (const Case& c : cases) {
        GameCenter::TopLegalData table;
        Row row(c.row);
        // Place reports whether the row found a cell, so a refused row returns false and, as the
        // loop checks, leaves the whole table empty.
        EXPECT_EQ(table.Place(*row.node), c.cell >= 0);
        for (int i = 0; i < GameCenter::TopLegalData::kCells; ++i) {
            if (i == c.cell) {
                // A row adds two items, its column 0 and column 3, and the cell takes the row's
                // date.
                EXPECT_EQ(table.cells[i].items, (std::vector<std::string>{"2330", "15"}));
                EXPECT_EQ(table.cells[i].date, "20261211");
            } else {
                EXPECT_TRUE(table.cells[i].items.empty()) << "cell " << i;
            }
        }
    }
    GameCenter::TopLegalData table;
    // Three rows for the same cell: the items pile up to 3 times 2 = 6, while the date is replaced
    // and ends as "d3".
    for (const char* date : {"d1", "d2", "d3"}) {
        Row row({"2330", "x", date, "1", "B", "1", "q"});
        table.Place(*row.node);
    }
    EXPECT_EQ(table.cells[0].items.size(), 6u);
    EXPECT_EQ(table.cells[0].date, "d3");
    // Clear has to empty the time of the update as well as the cells.
    table.updated = "2026/12/11 10:00:00";
    table.Clear();
    EXPECT_TRUE(table.updated.empty());
    EXPECT_TRUE(table.cells[0].items.empty());
}

TEST_F(RecordRulesTest, RowNumbersReadExactlyAsParseValueReadsThem)
{
    // The row reader takes a quicker path for plain numbers; whatever the
    // text, the result must be the one ParseValue gives.
    const char* texts[] = {"",      "12",    "-12",   "12.5",        " 7",           "+3",         "1e3",
                           "1e40",  "-1e40", "99999999999", "-99999999999", "0x10",     "inf",
                           "nan",   ".5",    "-.5",   "5.",          "12abc",        "abc",        "-",
                           "1e",    "1e+",   "12e",   "00012",       "2147483647",   "2147483648", "-2147483648",
                           "3.4e38", "1e-50", "\t9",  "12 13",       "1,5",          "--1",        "0.1e-3"};
    for (const char* text : texts) {
        Row row({text});
        DataRow cells(*row.node);
        // Both results start at the same 7, so a text that leaves its target untouched has to do
        // so for both readers.
        int i1 = 7, i2 = 7;
        float f1 = 7, f2 = 7;
        double d1 = 7, d2 = 7;
        cells.Read(0, &i1);
        ParseValue<int>(text, &i2);
        cells.Read(0, &f1);
        ParseValue<float>(text, &f2);
        cells.Read(0, &d1);
        ParseValue<double>(text, &d2);
        EXPECT_EQ(i1, i2) << "'" << text << "'";
        // Compares the bytes, because NaN is not equal to itself under == and 0 and -0 would pass
        // as equal.
        EXPECT_EQ(std::memcmp(&f1, &f2, sizeof f1), 0) << "'" << text << "' " << f1 << " " << f2;
        EXPECT_EQ(std::memcmp(&d1, &d2, sizeof d1), 0) << "'" << text << "' " << d1 << " " << d2;
    }
    Row row({"5"});
    DataRow cells(*row.node);
    int past = 3;
    // Reading an empty cell leaves the target as it was, so the caller's starting value acts as
    // the default.
    cells.Read(1, &past);
    EXPECT_EQ(past, 3) << "a column past the row's end reads as empty";
    EXPECT_EQ(cells.Text(99), "");
}

TEST_F(RecordRulesTest, TopFifteenDaysPickTheirPair)
{
    // Maps a number of days to the index of its pair. The ten known values take 0 to 9, with 0
    // days last at 9; numbers between or beyond them, such as 6, 7 or 101, give -1, so a caller
    // has to check before indexing.
    const int expected[][2] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {10, 5}, {20, 6}, {60, 7}, {100, 8}, {0, 9},
                               {7, -1}, {-1, -1}, {101, -1}, {6, -1}};
    for (const auto& c : expected)
        EXPECT_EQ(GameCenter::BuySellTop15Data::PairOf(c[0]), c[1]) << c[0];
}

} // namespace
