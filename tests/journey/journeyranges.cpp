#include "journeyranges.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// How many trading days a date that says it is the newest may lie before
// today: the figures of a day come out after its close, a week's at its end.
constexpr int kFewTradingDays = 5;

// A label this far to the left of its figure, in the figure's line heights,
// still names it (a header's label at its panel's left, the value at its right).
constexpr int kLabelReach = 8;

// Units after a number, with what they multiply it by.
struct Unit {
    const char* text;
    double scale;
};
const Unit kUnits[] = {
    {"百萬", 1e6}, {"萬", 1e4}, {"億", 1e8}, {"千", 1e3}, {"張", 1.0}, {"元", 1.0}, {"股", 1.0},
    {"人", 1.0},   {"倍", 1.0}, {"家", 1.0}, {"筆", 1.0}, {"口", 1.0}, {"檔", 1.0}, {"%", 1.0},
};

// What a label names, by its words. A label naming a change (增減, 買賣超 ...)
// is signed whatever else it says.
enum class Quantity { Other, Share, Level, Price, UpLimit, DownLimit, DayMove };

struct Naming {
    const char* word;
    Quantity quantity;
};
// Shares of a whole: holdings, weights, a day's turnover of the shares.
// Levels: amounts that count what is there or what traded, never below zero.
// Prices of the day, which lie within its limits.
const Naming kNamings[] = {
    {"持股比", Quantity::Share},    {"持股率", Quantity::Share},   {"比重", Quantity::Share},
    {"佔比", Quantity::Share},      {"占比", Quantity::Share},     {"周轉率", Quantity::Share},
    {"週轉率", Quantity::Share},    {"使用率", Quantity::Share},
    {"成交量", Quantity::Level},    {"總量", Quantity::Level},     {"成交值", Quantity::Level},
    {"成交金額", Quantity::Level},  {"未平倉", Quantity::Level},   {"餘額", Quantity::Level},
    {"張數", Quantity::Level},      {"人數", Quantity::Level},     {"股數", Quantity::Level},
    {"家數", Quantity::Level},      {"筆數", Quantity::Level},     {"市值", Quantity::Level},
    {"股本", Quantity::Level},      {"漲停", Quantity::UpLimit},   {"跌停", Quantity::DownLimit},
    {"成交價", Quantity::Price},    {"成交", Quantity::Price},     {"開盤", Quantity::Price},
    {"最高", Quantity::Price},      {"最低", Quantity::Price},     {"收盤", Quantity::Price},
    {"昨收", Quantity::Price},      {"參考價", Quantity::Price},   {"均價", Quantity::Price},
};
// A day's move in percent of the reference price: within the day's limits,
// 10 % either way (a warrant's limits follow its stock's, not its own price).
const char* const kDayMoveWords[] = {"漲跌幅", "漲幅", "跌幅"};
// Moves over more than a day, which the day's limits do not bound.
const char* const kSpanWords[] = {"日", "週", "周", "月", "年", "季", "累計", "區間", "期間"};
constexpr double kDayLimitPercent = 10.0;
// Words of a change or a difference: such a figure may be negative.
// The arrows of a change (▲, ▼) likewise.
const char* const kSignedWords[] = {"增減", "超", "差", "漲跌", "變動", "增加", "減少", "淨", "▲", "▼"};
// A holding ("大股東持股") in percent is a share of the company; in lots or
// shares it is a level.
const char* const kHoldingWord = "持股";
// A label that is only "量" names the volume.
const char* const kVolumeLabel = "量";

// Parts and their whole in one shot, named by their labels.
struct PartOfWhole {
    const char* part;
    const char* whole;
};
const PartOfWhole kPartsOfWholes[] = {
    {"內盤", "總量"}, {"外盤", "總量"}, {"內盤", "成交量"}, {"外盤", "成交量"}, {"扣除董監", "大股東持股"},
};

// Dates that may lie ahead: what a label of such a date names.
const char* const kComingWords[] = {"到期", "截止", "發放", "除權", "除息", "股東會", "預計", "轉換", "賣回",
                                    "上市", "掛牌", "結束", "期間", "迄", "最後", "交易日", "開始", "發行",
                                    "處置", "行事曆", "履約", "下次"};
// Words that say a date is the newest.
const char* const kNewestWords[] = {"更新", "最新"};

bool Has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

template <size_t N>
bool HasAny(const std::string& text, const char* const (&words)[N])
{
    for (const char* word : words)
        if (Has(text, word))
            return true;
    return false;
}

// Spaces, colons and brackets around a label or a figure, half and full width.
const char* const kTrimmed[] = {" ", "\t", "\r", "\n", ":", "(", ")", "：", "（", "）"};

std::string Trim(const std::string& text)
{
    size_t first = 0, last = text.size();
    for (bool more = true; more && first < last;) {
        more = false;
        for (const char* t : kTrimmed) {
            const size_t n = std::strlen(t);
            if (last - first >= n && text.compare(first, n, t) == 0) {
                first += n;
                more = true;
            } else if (last - first >= n && text.compare(last - n, n, t) == 0) {
                last -= n;
                more = true;
            }
        }
    }
    return text.substr(first, last - first);
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The lines of a drawn text: a cell may hold two ("1,234\n(12.34%)").
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

Quantity QuantityOf(const std::string& label)
{
    if (HasAny(label, kDayMoveWords))
        return HasAny(label, kSpanWords) ? Quantity::Other : Quantity::DayMove;
    if (label.empty() || HasAny(label, kSignedWords))
        return Quantity::Other;
    if (label == kVolumeLabel)
        return Quantity::Level;
    for (const Naming& n : kNamings)
        if (Has(label, n.word))
            return n.quantity;
    return Quantity::Other;
}

std::string Where(const ShapeRect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", r.left, r.top, r.right, r.bottom);
    return text;
}

// One line of a drawn text in sight, read.
struct Piece {
    std::string text;
    ShapeRect box;
    bool figure = false;
    bool date = false;
    std::string label;  // for a figure: the words before its number
    double value = 0.0;
    bool percent = false;
    tm day{};
    bool move = false;  // the percent of a change written "+1.50(+1.54%)"
};

// "+25.00(+1.54%)▲": a change and its percent of the reference price, the
// way a quote writes its day's move. percent gets the second figure.
bool ReadMove(const std::string& text, double& percent)
{
    std::string t = text;
    bool arrow = false;
    for (const char* mark : {"▲", "▼"})
        if (t.size() >= 3 && t.compare(t.size() - 3, 3, mark) == 0) {
            t = t.substr(0, t.find_last_not_of(' ', t.size() - 4) + 1);
            arrow = true;
        }
    // A change carries its sign or its arrow; "3580(37%)" is an amount and
    // its share of something.
    if (!arrow && (t.empty() || (t[0] != '+' && t[0] != '-')))
        return false;
    const size_t open = t.find('(');
    if (open == std::string::npos || open == 0 || t.size() < 2 || t.compare(t.size() - 2, 2, "%)") != 0)
        return false;
    std::string label;
    double change = 0.0;
    bool isPercent = false;
    if (!ReadFigure(t.substr(0, open), label, change, isPercent) || !label.empty() || isPercent)
        return false;
    return ReadFigure(t.substr(open + 1, t.size() - open - 2), label, percent, isPercent) && label.empty() &&
           isPercent;
}

bool SameLine(const ShapeRect& a, const ShapeRect& b)
{
    const int ca = (a.top + a.bottom) / 2, cb = (b.top + b.bottom) / 2;
    return ca >= b.top && ca <= b.bottom && cb >= a.top && cb <= a.bottom;
}

bool SameColumn(const ShapeRect& a, const ShapeRect& b)
{
    const int ca = (a.left + a.right) / 2, cb = (b.left + b.right) / 2;
    return (ca >= b.left && ca <= b.right) || (cb >= a.left && cb <= a.right);
}

bool Seen(const ShapeDisplay::DrawnText& t, int width, int height)
{
    ShapeRect r(std::max(t.box.left, 0), std::max(t.box.top, 0), std::min(t.box.right, width),
                std::min(t.box.bottom, height));
    if (t.clipping)
        r = ShapeRect(std::max(r.left, t.clip.left), std::max(r.top, t.clip.top), std::min(r.right, t.clip.right),
                      std::min(r.bottom, t.clip.bottom));
    return r.Width() > 0 && r.Height() > 0;
}

std::vector<Piece> PiecesOf(const JourneyShot& shot, const tm& today)
{
    std::vector<Piece> pieces;
    for (size_t i = 0; i < shot.texts.size(); ++i) {
        const ShapeDisplay::DrawnText& t = shot.texts[i];
        if ((i < shot.covered.size() && shot.covered[i]) || !Seen(t, shot.width, shot.height))
            continue;
        for (const std::string& line : LinesOf(t.text)) {
            const std::string text = Trim(line);
            if (text.empty())
                continue;
            Piece piece;
            piece.text = text;
            piece.box = t.box;
            piece.date = ReadDate(text, today, piece.day);
            // "更新 2026/12/14": words, then the date they name.
            const size_t digit = text.find_first_of("0123456789");
            if (!piece.date && digit != std::string::npos && digit > 0 && text[digit - 1] == ' ' &&
                ReadDate(text.substr(digit), today, piece.day)) {
                piece.date = true;
                piece.label = Trim(text.substr(0, digit));
            }
            // A move's brackets are part of it ("+8.0(2.79%)"): read it whole.
            const size_t from = line.find_first_not_of(' '), to = line.find_last_not_of(' ');
            if (!piece.date && ReadMove(line.substr(from, to - from + 1), piece.value)) {
                piece.figure = piece.move = piece.percent = true;
                piece.text = line.substr(from, to - from + 1);
            } else {
                piece.figure = !piece.date && ReadFigure(text, piece.label, piece.value, piece.percent);
            }
            pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

// The words that name piece k: the label on its left in its line (none when
// a figure stands there: a table's row), and the heading of its column (the
// first words above it, over figures and dates of the same column).
void NamesOf(const std::vector<Piece>& pieces, size_t k, std::string& side, std::string& heading)
{
    const Piece& p = pieces[k];
    const int line = std::max(1, p.box.Height());
    const Piece* left = nullptr;
    for (const Piece& o : pieces) {
        if (&o == &p || !SameLine(o.box, p.box) || o.box.right > p.box.left + 2)
            continue;
        if (p.box.left - o.box.right > kLabelReach * line)
            continue;
        if (!left || o.box.right > left->box.right)
            left = &o;
    }
    if (left && !left->figure && !left->date)
        side = left->text;
    // Up the column, nearest first.
    std::vector<const Piece*> above;
    for (const Piece& o : pieces)
        if (&o != &p && o.box.bottom <= p.box.top + 2 && SameColumn(o.box, p.box))
            above.push_back(&o);
    std::sort(above.begin(), above.end(), [](const Piece* a, const Piece* b) { return a->box.bottom > b->box.bottom; });
    int top = p.box.top;
    for (const Piece* o : above) {
        if (top - o->box.bottom > 3 * line)
            break;
        if (!o->figure && !o->date) {
            // A heading is words alone; "名稱：數" is a label with its value.
            if (o->text.find_first_of("0123456789:") == std::string::npos && !Has(o->text, "："))
                heading = o->text;
            break;
        }
        top = o->box.top;
    }
}

// Whether the line of p names a warrant ("統一04售04", "群益02購01"): a
// warrant's day is bound by its stock's limits, not by its own price's.
bool NamesAWarrant(const std::vector<Piece>& pieces, const Piece& p)
{
    for (const Piece& o : pieces)
        if (SameLine(o.box, p.box) && &o != &p && (Has(o.text, "購") || Has(o.text, "售")) &&
            o.text.find_first_of("0123456789") != std::string::npos)
            return true;
    return false;
}

// An emerging stock trades without day limits: its row carries the emerging
// market's badge (興) beside or up to two lines above the move.
bool NamesAnEmergingStock(const std::vector<Piece>& pieces, const Piece& p)
{
    const int line = std::max(1, p.box.bottom - p.box.top);
    for (const Piece& o : pieces)
        if (&o != &p && o.text == "興" && o.box.bottom >= p.box.top - 2 * line && o.box.top <= p.box.bottom)
            return true;
    return false;
}

// Weekdays from day up to today (today not counted), both at noon.
int TradingDaysSince(const tm& day, const tm& today)
{
    tm a = day, b = today;
    a.tm_hour = b.tm_hour = 12;
    a.tm_min = b.tm_min = a.tm_sec = b.tm_sec = 0;
    const time_t from = timegm(&a), to = timegm(&b);
    int count = 0;
    for (time_t t = from; t < to; t += 86400) {
        tm d{};
        gmtime_r(&t, &d);
        count += d.tm_wday >= 1 && d.tm_wday <= 5;
    }
    return count;
}

std::string DayText(const tm& d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday);
    return text;
}

bool MakeDay(int year, int month, int day, tm& out)
{
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900 || year > 2200)
        return false;
    tm d{};
    d.tm_year = year - 1900;
    d.tm_mon = month - 1;
    d.tm_mday = day;
    d.tm_hour = 12;
    const time_t t = timegm(&d);
    tm back{};
    gmtime_r(&t, &back);
    if (back.tm_mday != day || back.tm_mon != month - 1)
        return false;  // 02/30 is no day
    out = back;
    return true;
}

int DigitsAt(const std::string& text, size_t at, size_t count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (!Digit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

bool ReadFigure(const std::string& text, std::string& label, double& value, bool& percent)
{
    // From the end: closing brackets and spaces, the unit, then the number.
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == ')'))
        --end;
    if (end >= 3 && text.compare(end - 3, 3, "）") == 0)
        end -= 3;
    double scale = 1.0;
    bool isPercent = false;
    for (const Unit& unit : kUnits) {
        const size_t n = std::strlen(unit.text);
        if (end >= n && text.compare(end - n, n, unit.text) == 0) {
            scale = unit.scale;
            isPercent = std::strcmp(unit.text, "%") == 0;
            end -= n;
            break;
        }
    }
    while (end > 0 && text[end - 1] == ' ')
        --end;
    size_t start = end;
    bool point = false;
    while (start > 0) {
        const char c = text[start - 1];
        if (Digit(c)) {
            --start;
        } else if (c == '.' && !point && start < end && Digit(text[start])) {
            point = true;
            --start;
        } else if (c == ',' && start < end && start >= 2 && Digit(text[start - 2]) && Digit(text[start])) {
            --start;
        } else {
            break;
        }
    }
    if (start == end || !Digit(text[end - 1]))
        return false;
    std::string number;
    for (size_t i = start; i < end; ++i)
        if (text[i] != ',')
            number += text[i];
    bool negative = false;
    size_t first = start;
    if (first > 0 && (text[first - 1] == '-' || text[first - 1] == '+')) {
        negative = text[first - 1] == '-';
        --first;
    }
    // A number joined to what comes before it is part of a word, a date or a
    // time ("A-1", "V0.7", "2026/12/14", "10:30").
    if (first > 0) {
        const unsigned char before = static_cast<unsigned char>(text[first - 1]);
        if (before < 0x80 && (std::isalnum(before) || std::strchr("/:.-_", before)))
            return false;
    }
    label = Trim(text.substr(0, first));
    value = std::strtod(number.c_str(), nullptr) * scale * (negative ? -1.0 : 1.0);
    percent = isPercent;
    return std::isfinite(value);
}

bool ReadDate(const std::string& text, const tm& today, tm& day)
{
    // The date, then the end of the text or a space and more.
    auto endsAt = [&text](size_t at) { return at == text.size() || text[at] == ' '; };
    const int year = DigitsAt(text, 0, 4);
    if (year >= 0 && text.size() >= 10 && (text[4] == '/' || text[4] == '-') && text[7] == text[4] && endsAt(10)) {
        const int month = DigitsAt(text, 5, 2), mday = DigitsAt(text, 8, 2);
        return month >= 0 && mday >= 0 && MakeDay(year, month, mday, day);
    }
    if (year >= 0 && DigitsAt(text, 0, 8) >= 0 && endsAt(8))
        return MakeDay(year, DigitsAt(text, 4, 2), DigitsAt(text, 6, 2), day);
    int month = -1, mday = -1;
    if (text.size() >= 5 && text[2] == '/' && endsAt(5)) {
        month = DigitsAt(text, 0, 2);
        mday = DigitsAt(text, 3, 2);
    } else if (year >= 0 && endsAt(4) && Has(text, "更新")) {
        month = year / 100;
        mday = year % 100;
    }
    if (month < 0 || mday < 0)
        return false;
    const int thisYear = today.tm_year + 1900;
    if (!MakeDay(thisYear, month, mday, day))
        return false;
    // A day more than a week ahead is last year's (an axis over the new year).
    if (TradingDaysSince(today, day) > 5)
        return MakeDay(thisYear - 1, month, mday, day);
    return true;
}

std::vector<JourneyLabelledFigure> FiguresWithLabels(const JourneyShot& shot)
{
    tm today{};
    const time_t now = time(nullptr);
    gmtime_r(&now, &today);
    const std::vector<Piece> pieces = PiecesOf(shot, today);
    std::vector<JourneyLabelledFigure> figures;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const Piece& p = pieces[k];
        if (!p.figure)
            continue;
        JourneyLabelledFigure f;
        f.text = p.text;
        f.value = p.value;
        f.percent = p.percent;
        f.box = p.box;
        std::string side;
        NamesOf(pieces, k, side, f.heading);
        f.label = p.label.empty() ? side : p.label;
        figures.push_back(std::move(f));
    }
    return figures;
}

void CheckPossibleFigures(JourneyShot& shot, const tm& now)
{
    const std::vector<Piece> pieces = PiecesOf(shot, now);
    struct Named {
        const Piece* piece;
        std::string label;  // its own or its line's
        std::string heading;
        std::string what;  // the figure with what names it, for a person
        Quantity quantity;
        bool byLine;  // named on its line, not by a column's heading
    };
    std::vector<Named> named;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const Piece& p = pieces[k];
        if (!p.figure && !p.date)
            continue;
        std::string side, heading;
        NamesOf(pieces, k, side, heading);
        const std::string label = p.label.empty() ? side : p.label;
        Quantity quantity = p.move ? Quantity::DayMove : QuantityOf(label);
        if (quantity == Quantity::Other && p.percent && Has(label, kHoldingWord) && !HasAny(label, kSignedWords))
            quantity = Quantity::Share;
        const bool byLine = quantity != Quantity::Other || p.move;
        // A figure that carries its own label is named by it, not by its column.
        if (!byLine && p.label.empty() && (label.empty() || !HasAny(label, kSignedWords) || HasAny(label, kDayMoveWords)))
            quantity = QuantityOf(heading);
        const std::string& name = label.empty() ? heading : label;
        const std::string what = name.empty() || !p.label.empty() ? p.text : name + " " + p.text;
        named.push_back({&p, label, heading, what, quantity, byLine});
    }
    const std::string today = DayText(now);
    int ups = 0, downs = 0;
    double up = 0.0, down = 0.0;
    for (const Named& n : named) {
        if (!n.byLine || !n.piece->figure)
            continue;
        if (n.quantity == Quantity::UpLimit) {
            ++ups;
            up = n.piece->value;
        } else if (n.quantity == Quantity::DownLimit) {
            ++downs;
            down = n.piece->value;
        }
    }
    const bool limits = ups == 1 && downs == 1 && down > 0.0 && up >= down;
    const bool warrants = Has(shot.screens, "Warrant");
    for (const Named& n : named) {
        const Piece& p = *n.piece;
        const std::string& what = n.what;
        if (p.date) {
            const std::string day = DayText(p.day);
            const std::string names = n.label + " " + n.heading + " " + p.text;
            if (p.day.tm_wday == 0 || p.day.tm_wday == 6)
                shot.findings.push_back({"date", what + ": no trading day", day + " at " + Where(p.box)});
            else if (day > today && !HasAny(names, kComingWords))
                shot.findings.push_back({"date", what + ": after today", day + " > " + today + " at " + Where(p.box)});
            if (HasAny(names, kNewestWords) && day <= today) {
                const int old = TradingDaysSince(p.day, now);
                if (old > kFewTradingDays)
                    shot.findings.push_back({"aged", what + ": the newest is " + std::to_string(old) + " trading days old",
                                             day + " at " + Where(p.box)});
            }
            continue;
        }
        switch (n.quantity) {
        case Quantity::Share:
            if (p.value < 0.0 || p.value > 100.0)
                shot.findings.push_back({"range", what + ": a share outside 0-100 %", Where(p.box)});
            break;
        case Quantity::Level:
            if (p.value < 0.0)
                shot.findings.push_back({"range", what + ": negative", Where(p.box)});
            break;
        case Quantity::DayMove:
            // Rounding to two places may show 10.01 %.
            if (p.percent && std::fabs(p.value) > kDayLimitPercent + 0.011 && !warrants && !NamesAWarrant(pieces, p) &&
                !NamesAnEmergingStock(pieces, p))
                shot.findings.push_back({"range", what + ": a day's move past the limits", Where(p.box)});
            break;
        case Quantity::Price:
            if (limits && n.byLine && !p.percent && (p.value < down - 1e-6 || p.value > up + 1e-6))
                shot.findings.push_back({"range", what + ": outside the day's limits", Where(p.box)});
            break;
        default:
            break;
        }
    }
    // A part above its whole, each named once on its line in the shot, in
    // one unit.
    for (const PartOfWhole& pw : kPartsOfWholes) {
        const Named* part = nullptr;
        const Named* whole = nullptr;
        int parts = 0, wholes = 0;
        for (const Named& n : named) {
            if (!n.piece->figure || n.piece->move || n.label.empty())
                continue;
            if (Has(n.label, pw.part)) {
                part = &n;
                ++parts;
            } else if (Has(n.label, pw.whole)) {
                whole = &n;
                ++wholes;
            }
        }
        if (parts == 1 && wholes == 1 && part->piece->percent == whole->piece->percent &&
            part->piece->value > whole->piece->value + 1e-6)
            shot.findings.push_back({"range", part->what + " above " + whole->what, Where(part->piece->box)});
    }
}
