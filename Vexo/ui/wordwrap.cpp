#include "Vexo/ui/wordwrap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "Vexo/base/textutil.h"
#include "Vexo/files/stringlist.h"
#include "Vexo/ui/control.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsWhite(char c) { return IsBlank(c) || c == '\n'; }

// The code point of a three-byte UTF-8 character at p (0 for any other
// length): the CJK brackets and punctuation that break rules care about all
// take three bytes.
uint32_t ThreeByteCodePoint(const char* p, size_t available)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (available < 3 || (u[0] & 0xF0) != 0xE0 || (u[1] & 0xC0) != 0x80 || (u[2] & 0xC0) != 0x80)
        return 0;
    return (static_cast<uint32_t>(u[0] & 0x0F) << 12) | (static_cast<uint32_t>(u[1] & 0x3F) << 6) |
           static_cast<uint32_t>(u[2] & 0x3F);
}

// A line never ends on an opening bracket: （「『【《〈〔［｛“‘.
bool IsOpening(uint32_t c)
{
    switch (c) {
    case 0xFF08: case 0x300C: case 0x300E: case 0x3010: case 0x300A: case 0x3008:
    case 0x3014: case 0xFF3B: case 0xFF5B: case 0x201C: case 0x2018:
        return true;
    default:
        return false;
    }
}

// Nor does one begin with a closing bracket or a mark that ends a phrase:
// ）」』】》〉〕］｝”’，。、：；！？…
bool IsClosing(uint32_t c)
{
    switch (c) {
    case 0xFF09: case 0x300D: case 0x300F: case 0x3011: case 0x300B: case 0x3009:
    case 0x3015: case 0xFF3D: case 0xFF5D: case 0x201D: case 0x2019: case 0xFF0C:
    case 0x3002: case 0x3001: case 0xFF1A: case 0xFF1B: case 0xFF01: case 0xFF1F: case 0x2026:
        return true;
    default:
        return false;
    }
}

// The bytes of a line up to its first NUL, as the wrapper reads it.
size_t TextLength(const std::string& line) { return std::strlen(line.c_str()); }

// How far the walk goes past the longest prefix known to fit before it
// measures again: this many bytes, or as many as already fit if more. A
// word longer than the line is so measured in a few doubling steps and
// never at its far end: a piece costs about its own length, however long
// the rest of the line.
constexpr int kMinUnmeasured = 32;

// Finds where the first piece of the text from `start` to the end of `text`
// (which holds no NUL) ends. Characters are visited in order; a character of
// several bytes, white space and the last character are the ones whose head
// (the text through them) is checked against the width; the first whose head
// is too wide, or a line feed before the end, needs a cut. The cut falls at
// the last break opportunity that fitted (after a multibyte character,
// before white space), or else after the longest prefix that fits (at least
// one character).
//
// A longer prefix of a text is never narrower than a shorter one, so a
// prefix that fits tells that every shorter one fits and one that is too
// wide tells that every longer one is: the finder measures a few prefixes
// and infers the rest, which keeps its cost to about the length of the
// piece it finds, not of the whole text.
class CutFinder {
public:
    CutFinder(const std::string& text, size_t start, int width, const WordWrap::MeasureFn& measure)
        : text_(text), start_(start), n_(static_cast<int>(text.size() - start)), width_(width), measure_(measure)
    {
    }

    // The end of the first piece, past the white space that stays on it, or
    // -1 when the text stays as it is.
    int Find()
    {
        int cut = FindCut();
        if (cut < 0) return -1;
        // White space at the cut stays on the first piece, up to one line feed.
        while (cut < n_ && IsBlank(At(cut)))
            ++cut;
        if (cut < n_ && At(cut) == '\n') ++cut;
        if (cut <= 0 || cut >= n_) return -1;
        return cut;
    }

private:
    // A character whose head is checked: it starts at pos and its head ends
    // at end.
    struct Checked {
        int pos;
        int end;
        bool multibyte;
        bool white;
        bool last;
    };

    char At(int pos) const { return text_[start_ + static_cast<size_t>(pos)]; }

    // An invalid byte is stepped over alone, so that the walk always advances.
    int StepAt(int pos) const
    {
        const int c = TextUtil::CharLengthAt(text_.c_str() + start_ + pos);
        return c > 0 ? c : 1;
    }

    // A checked character's head needs a cut once it is as wide as the
    // widget; a prefix of a head that needs one still fits at that width, so
    // a line of one word exactly as wide stays whole. Each answer is measured
    // only when what is known does not tell.
    bool HeadFits(int length)
    {
        if (length <= below_) return true;
        if (length >= reaches_) return false;
        Measure(length);
        return length <= below_;
    }

    bool Fits(int length)
    {
        if (length <= fitted_) return true;
        if (length >= tooWide_) return false;
        Measure(length);
        return length <= fitted_;
    }

    void Measure(int length)
    {
        const int w = measure_(text_.substr(start_, static_cast<size_t>(length)));
        if (w < width_) below_ = std::max(below_, length);
        else reaches_ = std::min(reaches_, length);
        if (w <= width_) fitted_ = std::max(fitted_, length);
        else tooWide_ = std::min(tooWide_, length);
    }

    bool DueForMeasure(int end) const { return end - fitted_ >= std::max(fitted_, kMinUnmeasured); }

    // A checked character that fitted: a break opportunity after a multibyte
    // one, before white space. False after the last character.
    bool Accept(const Checked& c)
    {
        if (c.multibyte) {
            anyBreakPos_ = c.end;
            if (BreaksAfter(c))
                breakPos_ = c.end;
            return true;
        }
        if (c.white && !c.last) {
            breakPos_ = anyBreakPos_ = c.pos;
            return true;
        }
        return false;
    }

    // After a multibyte character a line may end, unless the character opens
    // a bracket or the next one closes one or ends a phrase: those stay with
    // the text they belong to.
    bool BreaksAfter(const Checked& c) const
    {
        const size_t at = start_ + static_cast<size_t>(c.pos);
        const size_t next = start_ + static_cast<size_t>(c.end);
        if (IsOpening(ThreeByteCodePoint(text_.c_str() + at, text_.size() - at)))
            return false;
        return next >= text_.size() || !IsClosing(ThreeByteCodePoint(text_.c_str() + next, text_.size() - next));
    }

    // The first waiting character whose head needs a cut, found by halving
    // (waiting_.size() when all fit); the ones before it are accepted.
    // False when the last character was accepted.
    bool ResolveWaiting(size_t& first)
    {
        size_t lo = 0, hi = waiting_.size();
        // Mostly they all fit: the last one tells at once.
        if (hi > 0) {
            if (HeadFits(waiting_[hi - 1].end))
                lo = hi;
            else
                --hi;
        }
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (HeadFits(waiting_[mid].end))
                lo = mid + 1;
            else
                hi = mid;
        }
        first = lo;
        for (size_t i = 0; i < first; ++i)
            if (!Accept(waiting_[i])) return false;
        return true;
    }

    // The walk; the cut before white space is skipped.
    int FindCut()
    {
        for (int p = 0; p < n_;) {
            const int c = StepAt(p);
            const bool multibyte = c >= 2;
            const bool last = !multibyte && p == n_ - c;
            const bool white = IsWhite(At(p));
            if (!multibyte && !last && !white) {
                ++p;
                // A long run of bytes that are not checked: once a part of it
                // is too wide, so is the head of whatever character follows.
                if (DueForMeasure(p) && !Fits(p)) return CutInRun(p);
                continue;
            }
            const int end = std::min(p + c, n_);
            if (At(p) == '\n' && end < n_) {
                // The line feed cuts, unless a character before it was too wide.
                size_t first = 0;
                if (!ResolveWaiting(first)) return -1;
                if (first < waiting_.size()) return CutAt(waiting_[first]);
                return CutAt(Checked{p, end, false, true, false});
            }
            waiting_.push_back(Checked{p, end, multibyte, white, last});
            if (end == n_ || DueForMeasure(end)) {
                size_t first = 0;
                if (!ResolveWaiting(first)) return -1;
                if (first < waiting_.size()) return CutAt(waiting_[first]);
                waiting_.clear();
            }
            p = end;
        }
        return -1;
    }

    // The cut when the head through c is too wide (or c is a line feed that
    // forces a cut).
    int CutAt(const Checked& c)
    {
        if (breakPos_ != 0) return breakPos_;
        // Only breaks the brackets forbid: the last of them.
        if (anyBreakPos_ != 0) return anyBreakPos_;
        // No break opportunity: every character before c is a single byte.
        // The head fits whole when it is exactly as wide (or a line feed cuts).
        return LongestPrefix(c.end, c.pos, true);
    }

    // The head through end, inside a run of unchecked bytes, is too wide:
    // a checked character before the run cuts if its head is too wide, else
    // the character after the run does, with the head through end too wide.
    int CutInRun(int end)
    {
        size_t first = 0;
        if (!ResolveWaiting(first)) return -1;
        if (first < waiting_.size()) return CutAt(waiting_[first]);
        if (breakPos_ != 0) return breakPos_;
        if (anyBreakPos_ != 0) return anyBreakPos_;
        return LongestPrefix(end, end - 1, false);
    }

    // The longest prefix of the head (single bytes up to lastPos, then the
    // character from lastPos to headEnd) that fits, keeping at least one
    // character; the whole head if it fits.
    int LongestPrefix(int headEnd, int lastPos, bool headMayFit)
    {
        if (headMayFit && Fits(headEnd)) return headEnd;
        // The first prefix too wide ends in (fitted_, tooWide_]; the prefix
        // ends there are each byte up to lastPos, then headEnd.
        int lo = std::min(fitted_, lastPos);
        int hi = std::min(tooWide_, headEnd);
        for (;;) {
            const int top = std::min(hi - 1, lastPos);
            if (top <= lo) break;
            const int mid = lo + (top - lo + 1) / 2;
            if (Fits(mid))
                lo = mid;
            else
                hi = mid;
        }
        const int firstEnd = lastPos > 0 ? 1 : headEnd;
        const int before = hi == headEnd ? lastPos : hi - 1;
        return std::max(before, firstEnd);
    }

    const std::string& text_;
    const size_t start_;
    const int n_;
    const int width_;
    const WordWrap::MeasureFn& measure_;
    // Longest prefix known to fit, shortest known to be too wide; longest
    // known narrower than the width, shortest known to reach it.
    int fitted_ = 0;
    int tooWide_ = std::numeric_limits<int>::max();
    int below_ = 0;
    int reaches_ = std::numeric_limits<int>::max();
    // The last break opportunity that fitted, and the last that would have
    // been one but for the brackets' and closing marks' rule (0 when only
    // single bytes came before).
    int breakPos_ = 0;
    int anyBreakPos_ = 0;
    // Checked characters after fitted_ whose heads are not yet known to fit.
    std::vector<Checked> waiting_;
};

// Wraps the paragraph that starts at in[index]: the pieces go to out, and
// next gets the first line of in that the paragraph did not take up. Each
// piece's rest becomes the next line (when the line it came from was the
// last, or ends with a line feed) or runs on into the front of the next
// line, which is then wrapped in turn; that is done on one working text, so
// the rest is never copied again and again. Answers the number of cuts.
int WrapParagraph(std::vector<std::string>& in, size_t index, std::vector<std::string>& out, size_t& next,
                  int width, const WordWrap::MeasureFn& measure)
{
    next = index + 1;
    std::string work(in[index].c_str(), TextLength(in[index]));
    // What followed a NUL in the line that last ran on: kept if that line is
    // not cut.
    std::string afterNul;
    size_t start = 0;
    int cuts = 0;
    for (;;) {
        const int cut = CutFinder(work, start, width, measure).Find();
        if (cut < 0) break;
        out.push_back(work.substr(start, static_cast<size_t>(cut)));
        ++cuts;
        start += static_cast<size_t>(cut);
        afterNul.clear();
        // Drop what has been cut off once it is most of the working text.
        if (start > work.size() / 2) {
            work.erase(0, start);
            start = 0;
        }
        if (next == in.size() || work.back() == '\n') continue;
        // The rest runs on into the next line.
        const std::string& following = in[next++];
        const size_t length = TextLength(following);
        work.append(following, 0, length);
        afterNul.assign(following, length, std::string::npos);
    }
    if (cuts == 0) {
        out.push_back(std::move(in[index]));
        return 0;
    }
    out.push_back(work.substr(start) + afterNul);
    return cuts;
}

WordWrap::MeasureFn CanvasMeasure(Control& widget)
{
    return [&widget](const std::string& text) {
        int w = 0, h = 0;
        widget.GetCanvas().TextExtent(text, w, h);
        return w;
    };
}

}  // namespace

void WordWrap::WrapLines(StringList& lines, Control& widget)
{
    WrapLines(lines, widget.Width, CanvasMeasure(widget));
}

int WordWrap::WrapLine(StringList& lines, Control& widget, int index)
{
    return WrapLine(lines, widget.Width, CanvasMeasure(widget), index);
}

void WordWrap::WrapLines(StringList& lines, int width, const MeasureFn& measure)
{
    if (!measure) return;
    // Built afresh in order, so that no line is moved more than once.
    std::vector<std::string>& in = lines.Lines();
    std::vector<std::string> out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();)
        WrapParagraph(in, i, out, i, width, measure);
    in = std::move(out);
}

int WordWrap::WrapLine(StringList& lines, int width, const MeasureFn& measure, int index)
{
    if (!measure || index < 0 || index >= lines.Count()) return 0;
    std::vector<std::string>& all = lines.Lines();
    const size_t first = static_cast<size_t>(index);
    std::vector<std::string> pieces;
    size_t next = first;
    const int cuts = WrapParagraph(all, first, pieces, next, width, measure);
    if (cuts == 0) {
        all[first] = std::move(pieces.front());
        return 0;
    }
    // Every line the paragraph took up gives at least one piece.
    const size_t taken = next - first;
    std::move(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(taken), all.begin() + first);
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(next),
               std::make_move_iterator(pieces.begin() + static_cast<std::ptrdiff_t>(taken)),
               std::make_move_iterator(pieces.end()));
    return cuts;
}
