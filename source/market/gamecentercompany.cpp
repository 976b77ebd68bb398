// Readers of the company data-set rows.
#include "source/market/gamecentercompany.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/stringids.h"
#include "source/market/datarow.h"
#include "source/market/stringpreset.h"

#include <cstdio>
#include <ctime>

namespace {

// The placeholder the directors' holdings put in column 7 for "not given".

} // namespace

// Turns one profile row into fields by fixed column position. As in the other keyed records here,
// the length test comes first and returns before any write, so a short row leaves the record as it
// was. The minimum of 22 covers column 21, the highest one used; columns 1 to 3, 14 to 16 and 18
// are not read.
void GameCenter::BasicData::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    text4 = row.Text(4);
    text5 = row.Text(5);
    row.Read(6, &value6);
    text7 = row.Text(7);
    text8 = row.Text(8);
    text9 = row.Text(9);
    text11 = row.Text(11);
    text12 = row.Text(12);
    text13 = row.Text(13);
    text10 = row.Text(10);
    text17 = row.Text(17);
    text19 = row.Text(19);
    text20 = row.Text(20);
    text21 = row.Text(21);
}

bool GameCenter::PerformanceData::IsSinglePrecision(int column)
{
    // 17 of the 47 columns count as float: 9 to 12, 22 to 31, 41, 42 and 46. FromJson asks this
    // for each column to pick the type it reads with.
    return (column >= 9 && column <= 12) || (column >= 22 && column <= 31) || column == 41 || column == 42 ||
           column == 46;
}

const GameCenter::PerformanceData::Cell* GameCenter::PerformanceData::At(int column) const
{
    // Column 0 is the key and has no cell, so At(0) is null, while At(47) gives cells[46]. Callers
    // have to test for null before using the result.
    if (column < 1 || column > kCells)
        return nullptr;
    return &cells[column - 1];
}

void GameCenter::PerformanceData::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    for (int column = 1; column <= kCells; ++column) {
        Cell& cell = cells[column - 1];
        if (IsSinglePrecision(column)) {
            // Cells store doubles, so a float column is read through a float local and widened
            // afterwards; a figure like 0.1 then keeps its float rounding (about 0.100000001). The
            // local starts from the cell's present value, so if Read leaves it alone the old
            // figure is written back.
            float value = static_cast<float>(cell.value);
            row.Read(column, &value);
            cell.value = value;
        } else {
            row.Read(column, &cell.value);
        }
        // Kept beside the value so that an empty column can be told from a real figure of 0.
        cell.missing = row.Missing(column);
    }
}

void GameCenter::MonthlyRevenue::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    // The address passed to Read carries the field's declared type: columns 1 and 2 go in as
    // double, 3 to 5 as float. Changing a field's type in the header therefore changes how its
    // column is read.
    row.Read(1, &value1);
    missing1 = row.Missing(1);
    row.Read(2, &value2);
    missing2 = row.Missing(2);
    row.Read(3, &value3);
    missing3 = row.Missing(3);
    row.Read(4, &value4);
    missing4 = row.Missing(4);
    row.Read(5, &value5);
    missing5 = row.Missing(5);
}

void GameCenter::CapitalExpenditure::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    row.Read(1, &value1);
    missing1 = row.Missing(1);
}

void GameCenter::ETF_DividendData::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    text1 = row.Text(1);
    text3 = row.Text(3);
    text7 = row.Text(7);
    missing4 = row.Missing(4);
    row.Read(4, &value4);
    missing6 = row.Missing(6);
    row.Read(6, &value6);
    missing5 = row.Missing(5);
    row.Read(5, &value5);
}

void GameCenter::SeasonDividendData::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    for (int k = 0; k < kGroups; ++k) {
        // b is the group's first column: 1 for k = 0 and 25 for k = 3. The last column touched is
        // 25 + 7 = 32, which is why a row needs 33 columns.
        const size_t b = 1 + 8 * k;
        groupText0[k] = row.Text(b);
        groupText1[k] = row.Text(b + 1);
        groupText2[k] = row.Text(b + 2);
        row.Read(b + 6, &groupValue6[k]);
        groupMissing6[k] = row.Missing(b + 6);
        // Compares the raw text with the word "null", apart from the empty-column flag. Read runs
        // whatever the flags say, so the number should be judged together with both flags.
        groupNull6[k] = row.Text(b + 6) == "null";
        groupMissing3[k] = row.Missing(b + 3);
        row.Read(b + 3, &groupValue3[k]);
        groupMissing4[k] = row.Missing(b + 4);
        row.Read(b + 4, &groupValue4[k]);
        groupMissing5[k] = row.Missing(b + 5);
        groupNull5[k] = row.Text(b + 5) == "null";
        row.Read(b + 5, &groupValue5[k]);
        groupMissing7[k] = row.Missing(b + 7);
        row.Read(b + 7, &groupValue7[k]);
    }
}

// Reads columns 3 to 40 except 24, each into the field of the same number. The order of the calls
// has no effect, since each column has its own field.
void GameCenter::CorporateData::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    row.Read(3, &value3);
    row.Read(4, &value4);
    row.Read(5, &value5);
    row.Read(6, &value6);
    row.Read(7, &value7);
    row.Read(8, &value8);
    row.Read(9, &value9);
    row.Read(10, &value10);
    row.Read(11, &value11);
    row.Read(12, &value12);
    row.Read(13, &value13);
    row.Read(14, &value14);
    row.Read(15, &value15);
    row.Read(23, &value23);
    row.Read(16, &value16);
    row.Read(17, &value17);
    row.Read(18, &value18);
    row.Read(19, &value19);
    row.Read(20, &value20);
    row.Read(21, &value21);
    row.Read(22, &value22);
    row.Read(25, &value25);
    row.Read(26, &value26);
    row.Read(27, &value27);
    row.Read(28, &value28);
    row.Read(29, &value29);
    row.Read(30, &value30);
    row.Read(31, &value31);
    row.Read(32, &value32);
    row.Read(33, &value33);
    row.Read(37, &value37);
    row.Read(40, &value40);
    row.Read(39, &value39);
    row.Read(34, &value34);
    row.Read(35, &value35);
    row.Read(36, &value36);
    row.Read(38, &value38);
}

void GameCenter::IndicatorData::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    // Rows of 29 to 31 columns are accepted, but columns 29, 30 and 31 are taken all together or
    // not at all. A row of 30 columns does have a column 29, yet value29 still keeps its earlier
    // value, 0 in a new record.
    const bool longRow = row.Count() >= kLongColumns;
    key = row.Text(0);
    text3 = row.Text(3);
    text4 = row.Text(4);
    row.Read(6, &value6);
    row.Read(15, &value15);
    row.Read(16, &value16);
    row.Read(17, &value17);
    row.Read(18, &value18);
    row.Read(19, &value19);
    row.Read(20, &value20);
    row.Read(21, &value21);
    if (longRow)
        row.Read(30, &value30);
    row.Read(7, &value7);
    row.Read(11, &value11);
    row.Read(12, &value12);
    row.Read(13, &value13);
    row.Read(8, &value8);
    row.Read(9, &value9);
    row.Read(10, &value10);
    row.Read(14, &value14);
    if (longRow)
        row.Read(29, &value29);
    row.Read(5, &value5);
    row.Read(22, &value22);
    row.Read(23, &value23);
    row.Read(24, &value24);
    row.Read(25, &value25);
    row.Read(26, &value26);
    row.Read(27, &value27);
    row.Read(28, &value28);
    if (longRow)
        row.Read(31, &value31);
}

// Fills the fields that both data sets supply and reports whether the row was long enough. On
// false nothing has been written, and the callers stop too. Column 2 is used twice, as the key
// text and as the number value2.
bool GameCenter::ShareHolder::ReadCommon(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return false;
    key = row.Text(2);
    text1 = row.Text(1);
    text0 = row.Text(0);
    row.Read(2, &value2);
    row.Read(3, &value3);
    row.Read(5, &value5);
    return true;
}

void GameCenter::ShareHolder::FromJsonA(MarkupNode& node)
{
    if (!ReadCommon(node))
        return;
    DataRow row(node);
    textA4 = row.Text(4);
    textA6 = row.Text(6);
}

// Writes only the B pair beyond the shared columns, so one record can take an A row and a B row in
// either order. The later row replaces the shared fields and leaves the other set's two texts
// alone.
void GameCenter::ShareHolder::FromJsonB(MarkupNode& node)
{
    if (!ReadCommon(node))
        return;
    DataRow row(node);
    textB4 = row.Text(4);
    textB6 = row.Text(6);
}

void GameCenter::ShareHoldingDistribution::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    // The columns are joined before reading, so an empty column lets the
    // next one's number take its place, as the data centre's own reader does.
    Point pair(value3, value4);
    ParseValue<Point>(row.Text(3) + " " + row.Text(4), &pair);
    value3 = pair.x;
    value4 = pair.y;
    for (int j = 0; j < kLevels; ++j) {
        // Three columns per level: level 0 uses columns 5 to 7 and level 14 uses 47 to 49.
        const size_t c = 5 + 3 * j;
        // Starts from the stored figures, so any part the parse leaves alone is written back
        // unchanged.
        Vec3 level(levels[j][0], levels[j][1], levels[j][2]);
        ParseValue<Vec3>(row.Text(c) + " " + row.Text(c + 1) + " " + row.Text(c + 2), &level);
        levels[j][0] = level.x;
        levels[j][1] = level.y;
        levels[j][2] = level.z;
    }
}

void GameCenter::SupervisorData::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    // The total in value5 is taken from its own column like the rest; it is not added up from the
    // other four.
    row.Read(1, &value1);
    row.Read(2, &value2);
    row.Read(3, &value3);
    row.Read(4, &value4);
    row.Read(5, &value5);
}

void GameCenter::SupervisorDetail::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    // Cleared first so that a key shorter than six characters gives 0 and not the month of an
    // earlier row. A key of "20240315" gives 2024 * 100 + 3 = 202403.
    yearMonth = 0;
    if (key.size() >= 6) {
        int year = 0;
        int month = 0;
        ParseValue<int>(key.substr(0, 4), &year);
        ParseValue<int>(key.substr(4, 2), &month);
        yearMonth = year * 100 + month;
    }
    text1 = row.Text(1);
    text2 = row.Text(2);
    row.Read(3, &value3);
    row.Read(4, &value4);
    row.Read(5, &value5);
    row.Read(6, &value6);
    // One placeholder in column 7 stands for columns 7 and 8 together. When it matches, neither
    // number is read and both keep their earlier values, so check placeholder7 before using value7
    // or value8.
    if (row.Text(7) != StringPreset::GetString(StringId::kPlaceholder)) {
        row.Read(7, &value7);
        row.Read(8, &value8);
        placeholder7 = false;
    } else {
        placeholder7 = true;
    }
}

void GameCenter::StockChipData::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    text1 = row.Text(1);
    text2 = row.Text(2);
    row.Read(3, &value3);
    row.Read(4, &value4);
    row.Read(6, &value6);
    row.Read(7, &value7);
    row.Read(5, &value5);
    row.Read(11, &value11);
    row.Read(8, &value8);
    row.Read(9, &value9);
    row.Read(10, &value10);
}

// Fills the same record from the second data set. Its columns 10 and 7 go to valueB10 and valueB7,
// so they do not overwrite value10 and value7 from FromJson; the key and the two texts are
// replaced by whichever row comes last.
void GameCenter::StockChipData::FromJsonB(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumnsB)
        return;
    key = row.Text(0);
    text1 = row.Text(1);
    text2 = row.Text(2);
    row.Read(10, &valueB10);
    row.Read(7, &valueB7);
}

void GameCenter::CalendarData::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    text1 = row.Text(1);
    text2 = row.Text(2);
    text3 = row.Text(3);
    text4 = row.Text(4);
    text5 = row.Text(5);
}

void GameCenter::PunishData::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    text1 = row.Text(1);
    text2 = row.Text(2);
    text3 = row.Text(3);
    text4 = row.Text(4);
    text5 = row.Text(5);
    text6 = row.Text(6);
    text7 = row.Text(7);
    text9 = row.Text(9);
    // Reset before reading, so a column that yields no number cannot leave the figure of an
    // earlier row.
    value8 = 0;
    row.Read(8, &value8);
}

namespace {

// count digits at text[at]; false when any is not a digit.
bool ReadDigits(const std::string& text, size_t at, size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    // A failure part way leaves the digits read so far in value ("1a" leaves 1), so use value only
    // when the result is true.
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

// Checks the fixed layout, reads the parts, checks their ranges, then moves the instant to
// Taiwan's clock and prints only the date. "2024-03-31T20:30:00Z" becomes 04:30 the next day, so
// the result is "2024/04/01".
std::string GameCenter::NewsItem::TaiwanDate(const std::string& time)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, offsetHours = 0, offsetMinutes = 0;
    // 19 characters reach the end of the seconds and at least one more must hold the zone, which
    // also makes time[19] valid below.
    if (time.size() < 20 || time[4] != '-' || time[7] != '-' || time[10] != 'T' || time[13] != ':' ||
        time[16] != ':')
        return {};
    if (!ReadDigits(time, 0, 4, year) || !ReadDigits(time, 5, 2, month) || !ReadDigits(time, 8, 2, day) ||
        !ReadDigits(time, 11, 2, hour) || !ReadDigits(time, 14, 2, minute) || !ReadDigits(time, 17, 2, second))
        return {};
    // A fraction of a second (ISO 8601 allows any number of digits) does not
    // change the date: skipped.
    size_t zone = 19;
    if (time[zone] == '.') {
        size_t end = zone + 1;
        while (end < time.size() && time[end] >= '0' && time[end] <= '9')
            ++end;
        if (end == zone + 1)
            return {};
        // With ".250" the zone start moves from 19 to 23. If the digits run to the end of the
        // text, rest is 0 and the text is rejected below.
        zone = end;
    }
    const size_t rest = time.size() - zone;
    int sign = 1;
    // The exact lengths reject trailing characters, and testing rest first keeps the index zone +
    // 3 inside the text.
    if (rest == 1 && time[zone] == 'Z') {
        sign = 1;  // UTC: offset 0
    } else if (rest == 6 && (time[zone] == '+' || time[zone] == '-') && time[zone + 3] == ':' &&
               ReadDigits(time, zone + 1, 2, offsetHours) && ReadDigits(time, zone + 4, 2, offsetMinutes)) {
        sign = time[zone] == '-' ? -1 : 1;
    } else {
        return {};
    }
    // The month is tested before DaysInMonth is called with it. Second 60 is let through for leap
    // seconds; timegm carries it into the next minute.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > TimeUtil::DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 60 || offsetHours > 14 || offsetMinutes > 59)
        return {};
    tm written{};
    written.tm_year = year - 1900;
    written.tm_mon = month - 1;
    written.tm_mday = day;
    written.tm_hour = hour;
    written.tm_min = minute;
    written.tm_sec = second;
    // The same instant on Taiwan's calendar (UTC + 8 h), the offset's
    // minutes included.
    const long long offset = sign * (offsetHours * 3600LL + offsetMinutes * 60LL);
    // timegm reads the fields as UTC, whatever the machine's time zone. Subtracting the offset
    // gives the true instant: 00:30 on 2024-01-01 at +09:00 is 15:30 UTC the day before, and 8
    // hours more gives 23:30, still 2023/12/31.
    const time_t taiwan = static_cast<time_t>(static_cast<long long>(timegm(&written)) - offset + 8 * 3600LL);
    tm shown{};
    // The 8 hours are already added, so the UTC breakdown shows Taiwan's calendar; localtime would
    // shift it a second time.
    if (!gmtime_r(&taiwan, &shown))
        return {};
    char out[32];
    std::snprintf(out, sizeof out, "%04d/%02d/%02d", shown.tm_year + 1900, shown.tm_mon + 1, shown.tm_mday);
    return out;
}

// Has no minimum length, unlike the keyed records, so a short row still overwrites all five texts.
// It does not set symbol, which the caller has to fill, and text4 stays as received until
// TaiwanDate converts it.
void GameCenter::NewsItem::FromJson(MarkupNode& node)
{
    DataRow row(node);
    text0 = row.Text(0);
    text1 = row.Text(1);
    text2 = row.Text(2);
    text3 = row.Text(3);
    text4 = row.Text(4);
}
