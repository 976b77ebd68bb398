/*
 * Fixes where WordWrap cuts text and what it returns, using measure functions simple enough to
 * work the cuts out by hand. The case table covers single rules. Generated text is then wrapped
 * both by the wrapper and by a slow reference that spells the rule out, and the two must agree
 * line for line. A further test counts the bytes measured, so that a correct but slow wrapper
 * fails as well. The last tests take width and measuring from a widget, which needs a current
 * display to measure with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "Vexo/base/textutil.h"
#include "Vexo/files/stringlist.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/wordwrap.h"
#include "widgetfixture.h"

namespace {

// 8 pixels per single-byte character, 16 per multibyte character.
int Measure(const std::string& text)
{
    int w = 0;
    for (unsigned char c : text) {
        // Only the first byte of a multibyte character counts. Bytes from 0x80 to 0xBF add
        // nothing, so e4 b8 80 measures 16 + 0 + 0.
        if (c < 0x80)
            w += 8;
        else if (c >= 0xC0)
            w += 16;
    }
    return w;
}

// Stores each string as one line without splitting it, which is how a case gets a line feed into
// the middle of a line.
StringList Lines(const std::vector<std::string>& lines)
{
    StringList list;
    for (const auto& line : lines)
        list.Add(line);
    return list;
}

// Characters of three bytes each: three ideographs, round brackets, a full
// stop, a comma and a corner quote.
#define WRAP_ONE "\xe4\xb8\x80"
// Measure gives each of these 16 pixels, so a width of 56 has room for three (48) and a width of
// 40 for two (32).
#define WRAP_TWO "\xe4\xba\x8c"
#define WRAP_THREE "\xe4\xb8\x89"
#define WRAP_OPEN "\xef\xbc\x88"
#define WRAP_CLOSE "\xef\xbc\x89"
#define WRAP_STOP "\xe3\x80\x82"
#define WRAP_COMMA "\xef\xbc\x8c"
#define WRAP_QUOTE "\xe3\x80\x8c"

struct WrapCase {
    const char* name;
    std::vector<std::string> lines;
    // May lie outside the list; the wrapper then changes nothing and returns 0.
    int index;
    int width;
    std::vector<std::string> expected;
    // The number of cuts made from the given line on, so index plus result is the last line the
    // call dealt with.
    int result;
};

// A head that reaches the width, not only one that exceeds it, calls for a cut. "ab cd" measures
// 40, so at 40 it is cut after its blank and at 41 it stays whole.
TEST(WordWrapTest, WrapLineCases)
{
    // In the case where the rest joins the next line, "aaaa bbbb" is cut at 40 after its blank and
    // "bbbb" goes in front of "cccc\n". The joined line has no break, so it is cut after five
    // characters, into "bbbbc" and "ccc\n", which makes two cuts.
    const WrapCase cases[] = {
        {"exactly as wide stays whole", {"abcd"}, 0, 32, {"abcd"}, 0},
        // A head as wide as the widget needs a cut; a word with no break in
        // it then fits whole, but a line with a break opportunity is cut there.
        {"words exactly as wide cut at the blank", {"ab cd"}, 0, 40, {"ab ", "cd"}, 1},
        {"multibyte exactly as wide cut after the one before",
         {"\xe4\xb8\x80\xe4\xba\x8c"}, 0, 32, {"\xe4\xb8\x80", "\xe4\xba\x8c"}, 1},
        {"a blank whose head reaches the width breaks nothing", {"ab cd ef"}, 0, 48, {"ab ", "cd ef"}, 1},
        {"one pixel wider stays whole", {"ab cd"}, 0, 41, {"ab cd"}, 0},
        {"one very wide character stays", {"\xe4\xb8\x80"}, 0, 4, {"\xe4\xb8\x80"}, 0},
        {"cut after the last blank that fits", {"ab cd ef"}, 0, 41, {"ab ", "cd ef"}, 1},
        {"blanks stay on the first line", {"abc    defg"}, 0, 48, {"abc    ", "defg"}, 1},
        {"multibyte cut after the last that fits",
         {"\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89"}, 0, 40,
         {"\xe4\xb8\x80\xe4\xba\x8c", "\xe4\xb8\x89"}, 1},
        {"long word cut at the width", {"abcdefghij"}, 0, 36, {"abcd", "efgh", "ij"}, 2},
        {"trailing blanks never make a line", {"abcd    "}, 0, 32, {"abcd    "}, 0},
        {"an inner line feed forces a cut", {"ab\ncd"}, 0, 400, {"ab\n", "cd"}, 1},
        {"a final line feed is no cut", {"ab\n", "cd"}, 0, 400, {"ab\n", "cd"}, 0},
        {"rest joins the next line of its paragraph",
         {"aaaa bbbb", "cccc\n"}, 0, 40, {"aaaa ", "bbbbc", "ccc\n"}, 2},
        {"rest ending a paragraph becomes a line",
         {"aaaa bb\n", "cc"}, 0, 40, {"aaaa ", "bb\n", "cc"}, 1},
        {"only the given line and what flows on", {"aaaaaa", "bbbbbb"}, 1, 32, {"aaaaaa", "bbbb", "bb"}, 1},
        {"index past the end", {"abcdefgh"}, 1, 8, {"abcdefgh"}, 0},
        {"negative index", {"abcdefgh"}, -1, 8, {"abcdefgh"}, 0},
        {"empty line", {""}, 0, 8, {""}, 0},
        {"zero width keeps one character a line", {"abc"}, 0, 0, {"a", "b", "c"}, 2},
        {"negative width likewise", {"a b"}, 0, -5, {"a ", "b"}, 1},
        {"text after a NUL is dropped", {std::string("ab\0cd", 5)}, 0, 8, {"a", "b"}, 1},
        // A line ends on no opening bracket and begins with no closing one
        // nor a mark that ends a phrase; where nothing else breaks, they do.
        {"an opening bracket moves to the next line", {WRAP_ONE WRAP_TWO WRAP_OPEN WRAP_THREE WRAP_CLOSE}, 0, 56,
         {WRAP_ONE WRAP_TWO, WRAP_OPEN WRAP_THREE WRAP_CLOSE}, 1},
        {"a full stop stays with the character before", {WRAP_ONE WRAP_TWO WRAP_THREE WRAP_STOP}, 0, 56, {WRAP_ONE WRAP_TWO, WRAP_THREE WRAP_STOP}, 1},
        {"a closing bracket stays with the character before", {WRAP_ONE WRAP_TWO WRAP_THREE WRAP_CLOSE WRAP_ONE}, 0, 56,
         {WRAP_ONE WRAP_TWO, WRAP_THREE WRAP_CLOSE WRAP_ONE}, 1},
        {"a quote opened after a comma", {WRAP_ONE WRAP_COMMA WRAP_QUOTE WRAP_TWO WRAP_THREE}, 0, 56, {WRAP_ONE WRAP_COMMA, WRAP_QUOTE WRAP_TWO WRAP_THREE}, 1},
        {"only opening brackets break where they must", {WRAP_OPEN WRAP_OPEN WRAP_OPEN WRAP_OPEN}, 0, 40,
         {WRAP_OPEN WRAP_OPEN, WRAP_OPEN WRAP_OPEN}, 1},
        {"a mark that cannot stay moves on", {WRAP_ONE WRAP_STOP WRAP_TWO}, 0, 24, {WRAP_ONE, WRAP_STOP, WRAP_TWO}, 2},
        {"a blank still breaks before an opening bracket", {"ab " WRAP_OPEN WRAP_ONE WRAP_CLOSE}, 0, 56,
         {"ab ", WRAP_OPEN WRAP_ONE WRAP_CLOSE}, 1},
    };
    for (const WrapCase& c : cases) {
        StringList list = Lines(c.lines);
        const int result = WordWrap::WrapLine(list, c.width, Measure, c.index);
        // Compares the whole list, so lines before the index must be untouched too.
        EXPECT_EQ(list.Lines(), c.expected) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

#undef WRAP_ONE
#undef WRAP_TWO
#undef WRAP_THREE
#undef WRAP_OPEN
#undef WRAP_CLOSE
#undef WRAP_STOP
#undef WRAP_COMMA
#undef WRAP_QUOTE

TEST(WordWrapTest, WrapLinesWrapsEveryParagraph)
{
    StringList list;
    list.SetText("one two three\nfour five six seven\n\nend", false);
    WordWrap::WrapLines(list, 88, Measure);
    // 88 pixels hold 11 characters. "one two three" has 13, so it is cut after "two "; "six
    // seven\n" has 10 and stays whole. The lone line feed remains a line of its own.
    const std::vector<std::string> expected = {"one two ", "three\n", "four five ", "six seven\n", "\n", "end"};
    EXPECT_EQ(list.Lines(), expected);
    // Wrapping again changes nothing.
    WordWrap::WrapLines(list, 88, Measure);
    EXPECT_EQ(list.Lines(), expected);
}

TEST(WordWrapTest, WrappingNeverLosesOrAddsText)
{
    // None of these holds a NUL, because a line that is cut loses what follows one.
    const std::string texts[] = {
        "The quick brown fox jumps over the lazy dog",
        "\xe4\xb8\x80\xe4\xba\x8c \xe4\xb8\x89\xe5\x9b\x9b\xe4\xba\x94\xe5\x85\xad\n\xe4\xb8\x83",
        "\xff\xfe bad \x80 bytes\t\ttabs\r\nand CR",
        "                ",
        "\n\n\n",
    };
    for (const std::string& text : texts) {
        for (int width : {-1, 0, 1, 8, 17, 40, 1000}) {
            StringList list;
            list.SetText(text, false);
            // Read back from the list, so that whatever SetText does to the text is not blamed on
            // the wrapper.
            const std::string before = list.GetText(false);
            WordWrap::WrapLines(list, width, Measure);
            EXPECT_EQ(list.GetText(false), before) << width;
            for (const std::string& line : list.Lines())
                EXPECT_FALSE(line.empty()) << width;
        }
    }
}

// The rule as it reads, one character at a time: every checked head is
// measured, and a word with no break is measured prefix by prefix. The
// wrapper measures far less, relying on wider prefixes never being
// narrower; it must cut exactly where this does.
namespace reference {

// The line feed is left out on purpose of the rule: blanks may only hang at a line's end, while a
// line feed forces a cut.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Moves at least one byte even where no character length is found, so the loops below cannot stand
// still.
int Step(const std::string& text, int pos)
{
    const int c = TextUtil::CharLength(text, pos);
    return c > 0 ? c : 1;
}

// Returns the byte offset of the cut before any hanging blanks are added, or -1 if the text needs
// none. An offset at the text's end likewise means that it stays whole.
int FindCut(const std::string& text, int width, const WordWrap::MeasureFn& measure)
{
    const int n = static_cast<int>(text.size());
    // Zero stands for no break found, which also covers a blank at the very start.
    int breakPos = 0;
    int headEnd = -1;
    for (int p = 0; p < n;) {
        const int c = Step(text, p);
        const bool multibyte = c >= 2;
        // The last single-byte character is measured even inside a word, or the end of the text
        // would go unchecked.
        const bool last = !multibyte && p == n - c;
        const bool white = IsBlank(text[p]) || text[p] == '\n';
        if (!multibyte && !last && !white) {
            ++p;
            continue;
        }
        // An incomplete character at the end may claim more bytes than are left.
        const int end = std::min(p + c, n);
        if ((text[p] == '\n' && end < n) || measure(text.substr(0, end)) >= width) {
            headEnd = end;
            break;
        }
        // The text ended without reaching the width, so headEnd stays -1 and nothing is cut.
        if (!multibyte && !(white && !last)) break;
        // A break lies after a multibyte character but before a blank; WrapLine then moves past
        // the blanks. In "ab cd ef" at 48, the head "ab cd " reaches the width, so the break at 2
        // from the first blank is used and the line becomes "ab ".
        breakPos = multibyte ? p + c : p;
        p += c;
    }
    if (headEnd < 0) return -1;
    if (breakPos != 0) return breakPos;
    // No break was found, so the longest prefix that is not wider is taken. For "abcdefghij" at 36
    // that is 4 characters, as 32 fits and 40 does not. The first character is accepted
    // unmeasured, so a cut leaves at least one on the line.
    int fitted = 0;
    for (int q = 0; q < headEnd;) {
        const int next = std::min(q + Step(text, q), headEnd);
        if (q > 0 && measure(text.substr(0, next)) > width) return fitted;
        fitted = q = next;
    }
    return headEnd;
}

// The index must not be negative, as it is converted to an unsigned type without a check.
int WrapLine(std::vector<std::string>& lines, int width, const WordWrap::MeasureFn& measure, int index)
{
    int wrapped = 0;
    for (size_t i = static_cast<size_t>(index); i < lines.size(); ++i, ++wrapped) {
        // Stops at the first NUL. The stored line is only overwritten when it is cut, so an uncut
        // line keeps its tail.
        const std::string text(lines[i].c_str());
        const int n = static_cast<int>(text.size());
        int cut = FindCut(text, width, measure);
        if (cut < 0) break;
        // Blanks after the cut stay on this line even beyond the width, and so does one line feed
        // behind them. If they reach the end of the text, no rest is left and no line is made.
        while (cut < n && IsBlank(text[static_cast<size_t>(cut)]))
            ++cut;
        if (cut < n && text[static_cast<size_t>(cut)] == '\n') ++cut;
        if (cut <= 0 || cut >= n) break;
        std::string rest = text.substr(static_cast<size_t>(cut));
        lines[i] = text.substr(0, static_cast<size_t>(cut));
        // The rest gets a line of its own if it ends a paragraph or nothing follows. Otherwise it
        // goes in front of the next line, which the next turn of the loop then wraps.
        if (i + 1 == lines.size() || rest.back() == '\n')
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
        else
            lines[i + 1].insert(0, rest);
    }
    return wrapped;
}

}  // namespace reference

// Generated paragraphs (blanks, tabs, CR, line feeds, NULs, multibyte and
// joined characters, invalid bytes, runs far longer than a line) wrapped
// with measures that never make a longer prefix narrower: per-byte widths,
// some zero, rounded up to steps.
TEST(WordWrapTest, CutsWhereMeasuringEveryCharacterWould)
{
    // The seed is fixed, so the round number in a failure message is enough to reproduce it.
    uint32_t seed = 2024;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // Drops the low bits, which repeat after short periods in a generator of this kind. The
        // range must not be 0.
        return (seed >> 8) % n;
    };
    // Brackets and phrase marks are absent because the reference has no rule for them; adding one
    // here would make the two sides disagree.
    const std::string pieces[] = {"a", "b", " ", "\t", "\r", "\n", std::string(1, '\0'), "\xe4\xb8\x80",
                                  "\xf0\x9f\x91\x8d", "\x80", "\xff", "\xe2\x80\x8d", "\xef\xb8\x8f",
                                  "\xf0\x9f\x8f\xbd", "\xed\xa0\xbd\xed\xb8\x80"};
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const uint32_t length = next(round % 8 == 0 ? 300 : 40);
        for (uint32_t i = 0; i < length; ++i)
            text += next(12) == 0 ? std::string(next(150), 'q') : pieces[next(std::size(pieces))];
        int weights[256];
        const uint32_t spread = next(3) == 0 ? 2 : 12;
        for (int& w : weights)
            w = static_cast<int>(next(spread));
        const int step = 1 + static_cast<int>(next(5));
        const WordWrap::MeasureFn measure = [&weights, step](const std::string& t) {
            int w = 0;
            for (unsigned char c : t)
                w += weights[c];
            // Rounds up to a multiple of the step: with a step of 5, a width of 11 becomes 15.
            return (w + step - 1) / step * step;
        };
        // Runs from -10 upwards, so widths that are negative or zero occur too.
        const int width = static_cast<int>(next(round % 3 == 0 ? 2000 : 240)) - 10;

        StringList list;
        if (next(3) == 0) {
            // Lines as stored, some without line feeds, some with NULs.
            for (size_t pos = 0; pos < text.size();) {
                // May be 0, which adds an empty line and draws again, and may split a multibyte
                // character between two lines.
                const size_t take = next(40);
                list.Add(text.substr(pos, take));
                pos += take;
            }
        } else {
            list.SetText(text, next(2) == 0);
        }
        std::vector<std::string> expected = list.Lines();
        if (next(2) == 0) {
            // The lines up to i plus the returned number are finished, so the next call starts one
            // behind them.
            for (size_t i = 0; i < expected.size();)
                i += static_cast<size_t>(reference::WrapLine(expected, width, measure, static_cast<int>(i))) + 1;
            WordWrap::WrapLines(list, width, measure);
            ASSERT_EQ(list.Lines(), expected) << "round " << round;
        } else {
            // The upper end is one past the last line, where neither side may do anything.
            const int index = static_cast<int>(next(static_cast<uint32_t>(expected.size()) + 1));
            const int wrapped = reference::WrapLine(expected, width, measure, index);
            ASSERT_EQ(WordWrap::WrapLine(list, width, measure, index), wrapped) << "round " << round;
            ASSERT_EQ(list.Lines(), expected) << "round " << round;
        }
    }
}

// A word far longer than the line costs measuring in proportion to its
// length: four times the text, about four times the bytes measured. Walking
// to the end of the rest for every line cut would make it sixteen times.
TEST(WordWrapTest, MeasuringGrowsWithTheLengthOfALongWord)
{
    struct Shape {
        const char* name;
        std::string head, tail;
    };
    const Shape shapes[] = {
        {"one unbroken word", "", ""},
        {"a line feed far away", "", "\nx"},
        {"blanks far away", "x ", " y"},
        {"after multibyte characters", "\xe4\xb8\x80\xe4\xb8\x80", "\xe4\xb8\x80"},
    };
    for (const Shape& shape : shapes) {
        int64_t measured[2] = {0, 0};
        const size_t sizes[2] = {5000, 20000};
        for (int k = 0; k < 2; ++k) {
            std::string word;
            for (size_t i = 0; i < sizes[k]; ++i)
                word += static_cast<char>('a' + i % 26);
            const std::string text = shape.head + word + shape.tail;
            int64_t bytes = 0;
            const WordWrap::MeasureFn measure = [&bytes](const std::string& t) {
                bytes += static_cast<int64_t>(t.size());
                return Measure(t);
            };
            StringList list;
            // Added as a single line, so the line feed in the second shape is still inside it when
            // wrapping starts.
            list.Add(text);
            WordWrap::WrapLines(list, 300, measure);
            EXPECT_EQ(list.GetText(false), text) << shape.name;
            // 37 bytes of the word a line, at 8 pixels a byte.
            const auto& lines = list.Lines();
            const auto full = std::count_if(lines.begin(), lines.end(), [&word](const std::string& line) {
                return line.size() == 37 && word.find(line) != std::string::npos;
            });
            // 20000 bytes make 540 full lines, of which 538 are demanded; the slack is for lines
            // shared with the head or tail. Without this check, a wrapper that stopped early would
            // pass by measuring little.
            EXPECT_GE(full, static_cast<long>(sizes[k] / 37) - 2) << shape.name;
            measured[k] = bytes;
        }
        // Otherwise a wrapper that measured nothing would meet the limit below with 0 against 0.
        EXPECT_GT(measured[0], 0) << shape.name;
        // A factor of 5 leaves room above the expected 4 and is still far from 16.
        EXPECT_LE(measured[1], measured[0] * 5) << shape.name << ": " << measured[0] << " then " << measured[1];
    }
}

TEST(WordWrapTest, NoMeasureFunctionDoesNothing)
{
    StringList list = Lines({"abc def"});
    // The text would need cuts at this width, so the unchanged list shows that the missing
    // function is what stops it.
    EXPECT_EQ(WordWrap::WrapLine(list, 8, WordWrap::MeasureFn(), 0), 0);
    EXPECT_EQ(list.Count(), 1);
}

// Through a widget: its Width is the limit and its canvas measures with the
// current style (8 pixels a byte on the fixed-metrics font).
class WidgetWrapTest : public WidgetTest {};

TEST_F(WidgetWrapTest, UsesTheWidgetsWidthAndCanvas)
{
    // Adopt takes over the reference that new created, so the widget is released when the pointer
    // goes out of scope.
    auto widget = RefPtr<Control>::Adopt(new Control);
    widget->Width = 41;
    StringList list = Lines({"ab cd ef"});
    EXPECT_EQ(WordWrap::WrapLine(list, *widget, 0), 1);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"ab ", "cd ef"}));

    widget->Width = 16;
    // "ab " measures 24, but its word fits 16 exactly and the blank hangs, so it stays. "cd ef" is
    // cut after its blank.
    WordWrap::WrapLines(list, *widget);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"ab ", "cd ", "ef"}));
}

TEST(WidgetWrapNoDisplay, NothingIsMeasuredSoNothingIsCut)
{
    // The current display is global, so it is cleared here rather than left as an earlier test set
    // it. At a width of 1, any measuring would cut the text after its first letter.
    ShapeDisplay::SetCurrent(nullptr);
    auto widget = RefPtr<Control>::Adopt(new Control);
    widget->Width = 1;
    StringList list = Lines({"abc def"});
    WordWrap::WrapLines(list, *widget);
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace
