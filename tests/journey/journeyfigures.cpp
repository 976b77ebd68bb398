#include "journeyfigures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const char kRiseArrow[] = "\xE2\x96\xB2";  // ▲
const char kFallArrow[] = "\xE2\x96\xBC";  // ▼

std::string Trimmed(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ')
        ++a;
    while (b > a && text[b - 1] == ' ')
        --b;
    return text.substr(a, b - a);
}

bool TakePrefix(std::string& text, const std::string& prefix)
{
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    text.erase(0, prefix.size());
    return true;
}

bool TakeSuffix(std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    text.erase(text.size() - suffix.size());
    return true;
}

// The words of a text, split at spaces.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

const char* HueName(JourneyHue hue)
{
    switch (hue) {
    case JourneyHue::Rise:
        return "rise red";
    case JourneyHue::Fall:
        return "fall green";
    case JourneyHue::Flat:
        return "white";
    default:
        return "another colour";
    }
}

// A text of the shot a person can see: not under a dialog, not wholly
// outside its clip or the window.
bool Seen(const JourneyShot& shot, size_t i)
{
    if (i < shot.covered.size() && shot.covered[i])
        return false;
    const ShapeDisplay::DrawnText& t = shot.texts[i];
    ShapeRect r = t.box;
    if (t.clipping)
        r = ShapeRect(std::max(r.left, t.clip.left), std::max(r.top, t.clip.top), std::min(r.right, t.clip.right),
                      std::min(r.bottom, t.clip.bottom));
    if (shot.width > 0 && shot.height > 0)
        r = ShapeRect(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, shot.width),
                      std::min(r.bottom, shot.height));
    return r.right > r.left && r.bottom > r.top;
}

// The figure a text shows: the whole text, or the one word of it that is
// a figure when the others are words (a label and its figure).
bool FigureOfText(const std::string& text, JourneyFigure& figure)
{
    if (ParseFigure(text, figure))
        return true;
    const std::vector<std::string> words = Words(text);
    if (words.size() < 2)
        return false;
    int found = 0;
    JourneyFigure one;
    for (const std::string& word : words) {
        JourneyFigure f;
        if (ParseFigure(word, f)) {
            ++found;
            one = f;
        }
    }
    if (found != 1)
        return false;
    figure = one;
    return true;
}

// The figure's value with the sign its colour shows when it is written
// without one.
double SignedByColour(const JourneyFigure& figure, uint32_t color)
{
    if (figure.sign == 0 && HueOf(color) == JourneyHue::Fall)
        return -std::fabs(figure.value);
    return figure.value;
}

int CentreX(const ShapeRect& r) { return (r.left + r.right) / 2; }
int CentreY(const ShapeRect& r) { return (r.top + r.bottom) / 2; }

bool SameLine(const ShapeRect& a, const ShapeRect& b)
{
    const int ca = CentreY(a), cb = CentreY(b);
    return (ca >= b.top && ca < b.bottom) || (cb >= a.top && cb < a.bottom);
}

// Horizontal gap between two boxes, 0 when they overlap.
int GapX(const ShapeRect& a, const ShapeRect& b)
{
    if (a.right <= b.left)
        return b.left - a.right;
    if (b.right <= a.left)
        return a.left - b.right;
    return 0;
}

std::string Rounded(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string Where(const ShapeRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

}  // namespace

bool ParseFigure(const std::string& whole, JourneyFigure& figure)
{
    std::string text = Trimmed(whole);
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        text = text.substr(1, text.size() - 2);
    JourneyFigure f;
    if (TakePrefix(text, kRiseArrow))
        f.sign = '+';
    else if (TakePrefix(text, kFallArrow))
        f.sign = '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        if (f.sign && f.sign != text[0])
            return false;
        f.sign = text[0];
        text.erase(0, 1);
    }
    double unit = 1.0;
    static const std::pair<const char*, double> kUnits[] = {
        {"%", 1.0},      {"百萬", 1.0e6}, {"億", 1.0e8}, {"萬", 1.0e4},
        {"千", 1.0e3},   {"張", 1.0},     {"元", 1.0},   {"口", 1.0},
        {"家", 1.0},     {"股", 1.0},
    };
    for (const auto& [suffix, worth] : kUnits)
        if (TakeSuffix(text, suffix)) {
            unit = worth;
            f.percent = std::string(suffix) == "%";
            break;
        }
    // Digits with grouping commas and at most one point, nothing else.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) ||
        !std::isdigit(static_cast<unsigned char>(text.back())))
        return false;
    std::string digits;
    int decimals = -1;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
            if (decimals >= 0)
                ++decimals;
        } else if (c == ',' && decimals < 0) {
            continue;
        } else if (c == '.' && decimals < 0) {
            digits += c;
            decimals = 0;
        } else {
            return false;
        }
    }
    const double magnitude = std::strtod(digits.c_str(), nullptr);
    f.value = (f.sign == '-' ? -magnitude : magnitude) * unit;
    f.rounding = 0.5 * std::pow(10.0, -std::max(decimals, 0)) * unit;
    figure = f;
    return true;
}

JourneyHue HueOf(uint32_t packed)
{
    const int r = static_cast<int>(packed & 0xFF), g = static_cast<int>((packed >> 8) & 0xFF),
              b = static_cast<int>((packed >> 16) & 0xFF);
    if (r >= 180 && g < 130 && b < 130)
        return JourneyHue::Rise;
    if (g >= 120 && r < 120 && b < 120)
        return JourneyHue::Fall;
    if (r >= 200 && g >= 200 && b >= 200)
        return JourneyHue::Flat;
    return JourneyHue::Other;
}

void CheckSignColours(JourneyShot& shot)
{
    for (size_t i = 0; i < shot.texts.size(); ++i) {
        const ShapeDisplay::DrawnText& t = shot.texts[i];
        JourneyFigure f;
        if (!Seen(shot, i) || !FigureOfText(t.text, f))
            continue;
        const JourneyHue hue = HueOf(t.color);
        const bool signedColour = hue == JourneyHue::Rise || hue == JourneyHue::Fall;
        std::string wrong;
        if (f.value == 0.0 && signedColour && (f.sign || f.percent))
            wrong = "a zero";
        else if (f.value > 0 && f.sign == '+' && hue == JourneyHue::Fall)
            wrong = "a rise";
        else if (f.value < 0 && hue == JourneyHue::Rise)
            wrong = "a fall";
        if (!wrong.empty())
            shot.findings.push_back({"sign", wrong + " drawn " + HueName(hue) + ": " + t.text, Where(t.box)});
    }
}

void CheckBars(JourneyShot& shot)
{
    // Rows are under 40 pixels high at every window size.
    constexpr int kThickestBar = 40;
    struct Bar {
        ShapeRect box;
        double value = 0.0;
        double rounding = 0.0;
        std::string text;
    };
    std::vector<Bar> bars;
    auto coloured = [](const ShapeDisplay::DrawnRect& r) {
        const JourneyHue h = HueOf(r.color);
        return h == JourneyHue::Rise || h == JourneyHue::Fall;
    };
    for (const ShapeDisplay::DrawnRect& rect : shot.rects) {
        const JourneyHue hue = HueOf(rect.color);
        const ShapeRect& b = rect.box;
        const int w = b.right - b.left, h = b.bottom - b.top;
        // A bar lies across a row: wider than tall, no thicker than a row
        // (a heat map's tile is labelled from inside, in white, and its
        // neighbour's label may stand just past its edge), and not a whole
        // panel.
        if ((hue != JourneyHue::Rise && hue != JourneyHue::Fall) || h < 3 || w <= h || h > kThickestBar ||
            (shot.width > 0 && w > shot.width / 2))
            continue;
        int best = -1, bestGap = 13, bestLead = 0;
        for (size_t i = 0; i < shot.texts.size(); ++i) {
            const ShapeDisplay::DrawnText& t = shot.texts[i];
            JourneyFigure f;
            // An axis's figures are grey: they scale the bars, they name none.
            if (!SameLine(t.box, b) || !Seen(shot, i) || !FigureOfText(t.text, f) || f.sign == 0 ||
                HueOf(t.color) == JourneyHue::Other)
                continue;
            const int gap = GapX(t.box, b), lead = std::abs(t.box.left - b.left);
            // A figure over another bar of a chart (its value label) is that
            // bar's, however near this one.
            bool another = false;
            for (const ShapeDisplay::DrawnRect& other : shot.rects)
                another = another || (gap > 0 && &other != &rect && coloured(other) &&
                                      GapX(t.box, other.box) == 0 &&
                                      std::abs(CentreY(t.box) - CentreY(other.box)) < 60);
            if (another)
                continue;
            if (gap < bestGap || (gap == bestGap && lead < bestLead)) {
                best = static_cast<int>(i);
                bestGap = gap;
                bestLead = lead;
            }
        }
        if (best < 0)
            continue;
        const ShapeDisplay::DrawnText& t = shot.texts[static_cast<size_t>(best)];
        JourneyFigure f;
        FigureOfText(t.text, f);
        if ((f.value > 0 && hue == JourneyHue::Fall) || (f.value < 0 && hue == JourneyHue::Rise))
            shot.findings.push_back(
                {"barsign", std::string("a ") + HueName(hue) + " bar labelled " + t.text, Where(b)});
        bars.push_back({b, f.value, f.rounding, t.text});
    }
    // Bars of one column share one scale. A column's bars are as thick as
    // one another, one to a row: a tile of a heat map that happens to start
    // at the column's edge is no bar of it, and its figure (a change, not the
    // column's amounts) is on no scale of the column's.
    std::map<int, std::vector<const Bar*>> columns;
    for (const Bar& bar : bars)
        columns[bar.box.left].push_back(&bar);
    auto thickness = [](const Bar* bar) { return bar->box.bottom - bar->box.top; };
    for (const auto& [left, column] : columns)
        for (const Bar* a : column)
            for (const Bar* b : column) {
                const int wa = a->box.right - a->box.left, wb = b->box.right - b->box.left;
                if (std::abs(thickness(a) - thickness(b)) > 1)
                    continue;
                if (std::fabs(a->value) > std::fabs(b->value) + a->rounding + b->rounding && wa + 1 < wb) {
                    shot.findings.push_back({"barscale",
                                             "the bar of " + a->text + " is shorter than that of " + b->text,
                                             Where(a->box) + " / " + Where(b->box)});
                    break;
                }
            }
}

namespace {

// The three institutional groups and their total, each by the labels it
// goes by.
struct SumLabel {
    std::vector<std::string> names;
};
const SumLabel kInstitutionalParts[] = {
    {{"外資", "外資及陸資"}},
    {{"投信"}},
    {{"自營商", "自營"}},
};
const SumLabel kInstitutionalTotal{{"合計", "三大法人合計"}};

// Whether text is the label (alone, or with a colon).
bool IsLabel(const std::string& whole, const SumLabel& label)
{
    std::string text = Trimmed(whole);
    if (!TakeSuffix(text, ":"))
        TakeSuffix(text, "\xEF\xBC\x9A");  // full-width colon
    text = Trimmed(text);
    return std::find(label.names.begin(), label.names.end(), text) != label.names.end();
}

// Whether text is the label followed by its figure in one text.
bool IsLabelWithFigure(const std::string& text, const SumLabel& label, JourneyFigure& figure)
{
    const std::vector<std::string> words = Words(text);
    if (words.size() != 2)
        return false;
    return IsLabel(words[0], label) && ParseFigure(words[1], figure);
}

struct Placed {
    double value = 0.0;
    double rounding = 0.0;
    std::string text;
    bool percent = false;
};

void CheckSum(JourneyShot& shot, const std::vector<Placed>& parts, const Placed& total, const std::string& where)
{
    double sum = 0.0, tolerance = total.rounding + 1e-9;
    std::string written;
    for (const Placed& p : parts) {
        if (p.percent != total.percent)
            return;
        sum += p.value;
        tolerance += p.rounding;
        written += (written.empty() ? "" : " + ") + p.text;
    }
    if (std::fabs(sum - total.value) > tolerance)
        shot.findings.push_back(
            {"sum", written + " is " + Rounded(sum) + ", not the total " + total.text, where});
}

// The code a stock's name ends in on a board ("澄瑄光學3645",
// "芮禾優選ETF00200"): its last four digits or more, or empty.
std::string TrailingCode(const std::string& whole)
{
    const std::string text = Trimmed(whole);
    size_t begin = text.size();
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(text[begin - 1])))
        --begin;
    if (text.size() - begin < 4 || begin == 0)
        return std::string();
    return text.substr(begin);
}

// Boards side by side under the titles (headers: the groups' titles, then
// the total's, on one line), a stock a row: its name ending in its code and,
// on its line, its figure in lots (張). Each text belongs to the board whose
// title's centre is nearest. A stock on every group's board and on the
// total's: its groups' figures add up to its total.
template <typename PlacedOf>
void CheckBoardsAddUp(JourneyShot& shot, const std::vector<size_t>& headers, const PlacedOf& placedOf)
{
    const size_t n = shot.texts.size();
    const int top = shot.texts[headers[0]].box.bottom;
    auto boardOf = [&](const ShapeRect& box) {
        int best = -1, nearest = 1 << 30;
        for (size_t slot = 0; slot < headers.size(); ++slot) {
            const int d = std::abs(CentreX(box) - CentreX(shot.texts[headers[slot]].box));
            if (d < nearest) {
                nearest = d;
                best = static_cast<int>(slot);
            }
        }
        return best;
    };
    // Per code, its figure's text on each board (-1: not on it; -2: twice).
    std::map<std::string, std::vector<int>> figures;
    for (size_t i = 0; i < n; ++i) {
        const ShapeDisplay::DrawnText& name = shot.texts[i];
        const std::string code = TrailingCode(name.text);
        if (code.empty() || name.box.top < top || !Seen(shot, i))
            continue;
        const int board = boardOf(name.box);
        int figure = -1;
        for (size_t j = 0; j < n; ++j) {
            JourneyFigure f;
            const ShapeDisplay::DrawnText& t = shot.texts[j];
            if (j != i && Seen(shot, j) && SameLine(t.box, name.box) && t.box.left >= name.box.right &&
                boardOf(t.box) == board && t.text.find("\xE5\xBC\xB5") != std::string::npos &&  // 張
                FigureOfText(t.text, f))
                figure = static_cast<int>(j);
        }
        if (figure < 0)
            continue;
        std::vector<int>& slots = figures.try_emplace(code, headers.size(), -1).first->second;
        int& slot = slots[static_cast<size_t>(board)];
        slot = slot == -1 ? figure : -2;
    }
    for (const auto& [code, slots] : figures) {
        if (std::any_of(slots.begin(), slots.end(), [](int s) { return s < 0; }))
            continue;
        std::vector<Placed> parts;
        for (size_t slot = 0; slot + 1 < slots.size(); ++slot) {
            JourneyFigure f;
            FigureOfText(shot.texts[static_cast<size_t>(slots[slot])].text, f);
            parts.push_back(placedOf(static_cast<size_t>(slots[slot]), f));
        }
        const size_t totalAt = static_cast<size_t>(slots.back());
        JourneyFigure f;
        FigureOfText(shot.texts[totalAt].text, f);
        const size_t before = shot.findings.size();
        CheckSum(shot, parts, placedOf(totalAt, f), Where(shot.texts[totalAt].box));
        if (shot.findings.size() > before)
            shot.findings.back().detail = code + ": " + shot.findings.back().detail;
    }
}

}  // namespace

void CheckPartsAddUp(JourneyShot& shot)
{
    const size_t n = shot.texts.size();
    std::vector<const SumLabel*> labels;
    for (const SumLabel& part : kInstitutionalParts)
        labels.push_back(&part);
    labels.push_back(&kInstitutionalTotal);
    // Where each label stands, as a text alone.
    std::vector<std::vector<size_t>> at(labels.size());
    for (size_t i = 0; i < n; ++i)
        if (Seen(shot, i))
            for (size_t l = 0; l < labels.size(); ++l)
                if (IsLabel(shot.texts[i].text, *labels[l]))
                    at[l].push_back(i);
    auto placedOf = [&shot](size_t i, const JourneyFigure& f) {
        const ShapeDisplay::DrawnText& t = shot.texts[i];
        return Placed{SignedByColour(f, t.color), f.rounding, t.text, f.percent};
    };
    // Column headers on one line, with rows of figures under them.
    for (size_t h0 : at[0]) {
        std::vector<size_t> headers{h0};
        for (size_t l = 1; l < labels.size(); ++l)
            for (size_t h : at[l])
                if (SameLine(shot.texts[h].box, shot.texts[h0].box)) {
                    headers.push_back(h);
                    break;
                }
        if (headers.size() != labels.size())
            continue;
        CheckBoardsAddUp(shot, headers, placedOf);
        // The rows under the headers: each figure of the first header's
        // column and the figures on its line, each under the header nearest
        // it. The table ends at the first word between its first and last
        // header below them (another table's headers, or boards of names
        // that only share the titles).
        const ShapeRect& head = shot.texts[h0].box;
        int spanLeft = 1 << 30, spanRight = -(1 << 30);
        for (size_t h : headers) {
            spanLeft = std::min(spanLeft, shot.texts[h].box.left);
            spanRight = std::max(spanRight, shot.texts[h].box.right);
        }
        int end = 1 << 30;
        std::vector<int> column(n, -1);  // each figure's header, -1 for none
        for (size_t i = 0; i < n; ++i) {
            const ShapeDisplay::DrawnText& t = shot.texts[i];
            const int cx = CentreX(t.box);
            if (CentreY(t.box) <= head.bottom || !Seen(shot, i) || Trimmed(t.text).empty() || cx < spanLeft - 10 ||
                cx > spanRight + 10)
                continue;
            JourneyFigure f;
            if (!FigureOfText(t.text, f)) {
                end = std::min(end, t.box.top);
                continue;
            }
            int nearest = 1 << 30;
            for (size_t slot = 0; slot < headers.size(); ++slot) {
                const ShapeRect& hb = shot.texts[headers[slot]].box;
                const int d = std::abs(cx - CentreX(hb));
                if (d < nearest && d <= std::max(hb.right - hb.left, 60)) {
                    nearest = d;
                    column[i] = static_cast<int>(slot);
                }
            }
        }
        for (size_t anchor = 0; anchor < n; ++anchor) {
            if (column[anchor] != 0 || shot.texts[anchor].box.bottom > end)
                continue;
            std::vector<int> bySlot(headers.size(), -1);
            bool clash = false;
            for (size_t i = 0; i < n; ++i) {
                if (column[i] < 0 || !SameLine(shot.texts[i].box, shot.texts[anchor].box))
                    continue;
                int& cell = bySlot[static_cast<size_t>(column[i])];
                clash = clash || (cell >= 0 && shot.texts[static_cast<size_t>(cell)].text != shot.texts[i].text);
                cell = static_cast<int>(i);
            }
            if (clash || std::find(bySlot.begin(), bySlot.end(), -1) != bySlot.end())
                continue;
            std::vector<Placed> parts;
            for (size_t slot = 0; slot + 1 < headers.size(); ++slot) {
                JourneyFigure f;
                FigureOfText(shot.texts[static_cast<size_t>(bySlot[slot])].text, f);
                parts.push_back(placedOf(static_cast<size_t>(bySlot[slot]), f));
            }
            JourneyFigure f;
            const size_t totalAt = static_cast<size_t>(bySlot.back());
            FigureOfText(shot.texts[totalAt].text, f);
            CheckSum(shot, parts, placedOf(totalAt, f), Where(shot.texts[totalAt].box));
        }
    }
    // Labels each beside its figure (or with it in one text), each once.
    std::vector<Placed> found;
    for (size_t l = 0; l < labels.size(); ++l) {
        std::vector<Placed> candidates;
        for (size_t i = 0; i < n; ++i) {
            JourneyFigure f;
            if (Seen(shot, i) && IsLabelWithFigure(shot.texts[i].text, *labels[l], f))
                candidates.push_back(placedOf(i, f));
        }
        for (size_t i : at[l]) {
            // The nearest figure to the right on the label's line.
            int best = -1, bestGap = 200;
            for (size_t j = 0; j < n; ++j) {
                const ShapeDisplay::DrawnText& t = shot.texts[j];
                JourneyFigure f;
                if (j == i || t.box.left < shot.texts[i].box.right - 2 || !SameLine(t.box, shot.texts[i].box) ||
                    !Seen(shot, j) || !FigureOfText(t.text, f))
                    continue;
                const int gap = t.box.left - shot.texts[i].box.right;
                if (gap < bestGap) {
                    best = static_cast<int>(j);
                    bestGap = gap;
                }
            }
            if (best >= 0) {
                JourneyFigure f;
                FigureOfText(shot.texts[static_cast<size_t>(best)].text, f);
                candidates.push_back(placedOf(static_cast<size_t>(best), f));
            }
        }
        if (candidates.size() != 1)
            return;
        found.push_back(candidates.front());
    }
    const Placed total = found.back();
    found.pop_back();
    CheckSum(shot, found, total, "");
}

namespace {

// The change percentages written in a text, in brackets ("6.00
// -0.02(-0.33%)" has -0.33), with what rounding hides of each.
std::vector<std::pair<double, double>> PercentsIn(const std::string& text, uint32_t color)
{
    std::vector<std::pair<double, double>> found;
    for (size_t at = text.find("%)"); at != std::string::npos; at = text.find("%)", at + 1)) {
        size_t begin = at;
        while (begin > 0 && (std::isdigit(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '.' ||
                             text[begin - 1] == ','))
            --begin;
        if (begin == at)
            continue;
        if (begin > 0 && (text[begin - 1] == '+' || text[begin - 1] == '-'))
            --begin;
        if (begin == 0 || text[begin - 1] != '(')
            continue;
        JourneyFigure f;
        if (ParseFigure(text.substr(begin, at + 1 - begin), f))
            found.push_back({SignedByColour(f, color), f.rounding});
    }
    return found;
}

bool StartsWithLetter(const std::string& text)
{
    const std::string t = Trimmed(text);
    return !t.empty() && static_cast<unsigned char>(t[0]) >= 0x80;
}

// Whether a text starts with a unit the screens write after a count or an
// amount (lots, shares, contracts, trades, NT$ and its ten thousands and
// hundred millions).
bool StartsWithUnit(const std::string& t)
{
    static const char* const kUnits[] = {"張", "股", "口", "筆", "元", "萬", "億", "百萬", "千"};
    for (const char* unit : kUnits)
        if (t.compare(0, std::char_traits<char>::length(unit), unit) == 0)
            return true;
    return false;
}

// Whether a text ends with a label the screens write before a figure: a
// volume (總量, 單量), an amount (成交額), a price (均價), or a colon.
bool EndsWithFigureLabel(const std::string& text)
{
    const std::string t = Trimmed(text);
    static const char* const kLabels[] = {"量", "額", "價", ":", "："};
    for (const char* label : kLabels) {
        const size_t n = std::char_traits<char>::length(label);
        if (t.size() >= n && t.compare(t.size() - n, n, label) == 0)
            return true;
    }
    return false;
}

}  // namespace

void CheckOneValue(JourneyShot& shot)
{
    // A stock as a person reads it: a code of four to six digits, then its
    // name (in the same text or the next one on the line).
    // A text that starts with a code of four to six digits.
    auto startsWithCode = [&shot](size_t i) {
        const std::vector<std::string> words = Words(shot.texts[i].text);
        return !words.empty() && words[0].size() >= 4 && words[0].size() <= 6 &&
               std::all_of(words[0].begin(), words[0].end(),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    // Whether the digits a text starts with are named (a name follows them)
    // and whether they are counted, a figure rather than a stock: a count
    // with its unit ("3632 張", or "3632" then "張(2)"), whatever stands
    // further along its line, or a figure after its own label.
    auto readDigits = [&shot](size_t i, bool& named, bool& counted) {
        const ShapeDisplay::DrawnText& t = shot.texts[i];
        const std::vector<std::string> words = Words(t.text);
        counted = words.size() > 1 && StartsWithUnit(words[1]);
        named = words.size() > 1 && StartsWithLetter(words[1]);
        for (size_t j = 0; j < shot.texts.size(); ++j) {
            const ShapeDisplay::DrawnText& n = shot.texts[j];
            if (j == i || !SameLine(n.box, t.box))
                continue;
            // A figure's own label just before it ("總量 7604 單量 2"): the
            // number is that figure, whatever label follows it.
            if (n.box.right <= t.box.left && t.box.left - n.box.right <= 40 && EndsWithFigureLabel(n.text))
                counted = true;
            if (n.box.left < t.box.right || n.box.left - t.box.right > 40)
                continue;
            counted = counted || StartsWithUnit(n.text);
            named = named || StartsWithLetter(n.text);
        }
    };
    auto codeAt = [&shot, &startsWithCode, &readDigits](size_t i) {
        if (!startsWithCode(i))
            return std::string();
        bool named = false, counted = false;
        readDigits(i, named, counted);
        return named && !counted ? Words(shot.texts[i].text)[0] : std::string();
    };
    std::vector<bool> isCount(shot.texts.size(), false);
    for (size_t i = 0; i < shot.texts.size(); ++i) {
        bool named = false, counted = false;
        if (startsWithCode(i))
            readDigits(i, named, counted);
        isCount[i] = counted;
    }
    struct Place {
        size_t at;
        double percent = 0.0;
        double rounding = 0.0;
        std::string text;
    };
    std::map<std::string, std::vector<Place>> places;
    for (size_t i = 0; i < shot.texts.size(); ++i) {
        const std::string code = Seen(shot, i) ? codeAt(i) : std::string();
        if (code.empty())
            continue;
        // The stock's figures: on its line, or in the rows of its block just
        // under it (a list's row of two or three lines), to its right.
        const ShapeRect& c = shot.texts[i].box;
        const int h = c.bottom - c.top;
        // The nearest change is the stock's: on its line before any under it.
        // A change past another code in the stock's rows (a list beside the
        // list it is in, whose row starts with a code of its own) is of the
        // row that code starts.
        auto inBlock = [&c, h](const ShapeRect& box) {
            const int cy = CentreY(box);
            return cy >= c.top - h / 2 && cy <= c.bottom + (3 * h) / 2;
        };
        // Likewise a change on a line below the stock's, in the row of the
        // next code of its column (a row that shows no change of its own
        // does not take the next row's).
        auto pastAnotherCode = [&](size_t j) {
            const ShapeRect& t = shot.texts[j].box;
            const bool below = !SameLine(t, c);
            for (size_t k = 0; k < shot.texts.size(); ++k) {
                const ShapeRect& b = shot.texts[k].box;
                // A row's own count ("24300 張" on its last line, beside or
                // under its change) starts no row.
                if (k == i || k == j || !Seen(shot, k) || !startsWithCode(k) || isCount[k])
                    continue;
                // A bare whole price just before the change on its line
                // ("2660 -40(-1.48%)") is the change's own figure, not a code.
                if (Words(shot.texts[k].text).size() == 1 && SameLine(b, t) && b.right <= t.left &&
                    t.left - b.right <= 40)
                    continue;
                if (b.left >= c.right && b.right <= t.left && inBlock(b))
                    return true;
                if (below && CentreY(b) > c.bottom && CentreY(b) <= t.bottom && b.left >= c.left - 2 * h &&
                    b.left <= c.right + 2 * h)
                    return true;
            }
            return false;
        };
        // A change drawn in the panel the code is drawn in (a list's own
        // row) comes before a nearer one in a panel beside it (the rows of a
        // list on the page next to the list, which a scrolled list's row
        // may face line for line).
        const ShapeDisplay::DrawnText& coded = shot.texts[i];
        auto holds = [](const ShapeRect& clip, const ShapeRect& box) {
            const int x = CentreX(box), y = CentreY(box);
            return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        };
        auto inCodesPanel = [&coded, &holds](const ShapeRect& box) { return coded.clipping && holds(coded.clip, box); };
        // A figure drawn in a panel the code is not drawn in is what that
        // panel shows, not the stock's: a heat map's tile beside a watch
        // list's row shows its sector's change under the sector's name.
        // It is the stock's only where one panel holds the other's text, or
        // where both are cells of one row of a list (clips of one top and one
        // bottom, a row high). Texts drawn unclipped say nothing of their
        // panel.
        auto stocksPanel = [&coded, &holds, &inCodesPanel, h](const ShapeDisplay::DrawnText& t) {
            if (!coded.clipping || !t.clipping || inCodesPanel(t.box) || holds(t.clip, coded.box))
                return true;
            const ShapeRect &a = coded.clip, &b = t.clip;
            return std::abs(a.top - b.top) <= 1 && std::abs(a.bottom - b.bottom) <= 1 && a.bottom - a.top <= 4 * h;
        };
        Place nearest{i, 0.0, 0.0, ""};
        long best = -1;
        bool bestInPanel = false;
        for (size_t j = 0; j < shot.texts.size(); ++j) {
            const ShapeDisplay::DrawnText& t = shot.texts[j];
            if (j == i || !inBlock(t.box) || t.box.left < c.left || t.box.left - c.right > 700 || !Seen(shot, j))
                continue;
            const std::vector<std::pair<double, double>> found = PercentsIn(t.text, t.color);
            if (found.empty() || !stocksPanel(t) || pastAnotherCode(j))
                continue;
            const int cy = CentreY(t.box);
            const long dx = GapX(t.box, c), dy = SameLine(t.box, c) ? 0 : 10000 + std::abs(cy - CentreY(c));
            const long distance = dx * dx + dy * dy;
            const bool inPanel = inCodesPanel(t.box);
            if (best < 0 || (inPanel && !bestInPanel) || (inPanel == bestInPanel && distance < best)) {
                best = distance;
                bestInPanel = inPanel;
                nearest = {i, found.front().first, found.front().second, t.text};
            }
        }
        if (best >= 0)
            places[code].push_back(nearest);
    }
    for (const auto& [code, seen] : places)
        for (size_t a = 0; a < seen.size(); ++a)
            for (size_t b = a + 1; b < seen.size(); ++b) {
                const Place& pa = seen[a];
                const Place& pb = seen[b];
                if (std::fabs(pa.percent - pb.percent) > pa.rounding + pb.rounding + 1e-9)
                    shot.findings.push_back({"twovalues",
                                             code + " reads " + Trimmed(pa.text) + " in one place and " +
                                                 Trimmed(pb.text) + " in another",
                                             Where(shot.texts[pa.at].box) + " / " + Where(shot.texts[pb.at].box)});
            }
}

void CheckFigures(JourneyShot& shot)
{
    CheckSignColours(shot);
    CheckBars(shot);
    CheckPartsAddUp(shot);
    CheckOneValue(shot);
}
