#include "Vexo/markup/jsondocument.h"

#include "Vexo/base/textutil.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/markup/jsoncount.h"
#include "Vexo/markup/markupnode.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace {

// The characters that have a one-letter escape, and their letters.
constexpr char kEscapeChars[] = {'\\', '"', '/', '\b', '\f', '\n', '\r', '\t'};
constexpr char kEscapeLetters[] = {'\\', '"', '/', 'b', 'f', 'n', 'r', 't'};
constexpr size_t kEscapeCount = sizeof kEscapeChars;

// Up to eight bytes as a little-endian word, zeros after them.
inline uint64_t LoadLittleEndian(const char* bytes, size_t count)
{
    uint64_t word = 0;
    std::memcpy(&word, bytes, count);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// Checks that bytes form well-formed UTF-8 code points the way the
// character stepping counts them (leads C0-F7, each followed by its
// continuation bytes), eight bytes at a time: every continuation byte must
// be one a lead before it asks for, and no other. Little-endian words (byte
// k of the text in bits 8k..8k+7); add zero words after the last bytes.
struct Utf8Check {
    uint64_t carry = 0;  // continuation bytes the last word's leads still ask for
    uint64_t error = 0;

    void Add(uint64_t word)
    {
        constexpr uint64_t kHigh = 0x8080808080808080ull;
        const uint64_t high = word & kHigh;             // 1xxxxxxx
        const uint64_t cont = high & ~(word << 1);      // 10xxxxxx
        const uint64_t lead2 = high & (word << 1);      // 11xxxxxx
        const uint64_t lead3 = lead2 & (word << 2);     // 111xxxxx
        const uint64_t lead4 = lead3 & (word << 3);     // 1111xxxx
        const uint64_t never = lead4 & (word << 4);     // 11111xxx
        const uint64_t expected = (lead2 << 8) | (lead3 << 16) | (lead4 << 24) | carry;
        carry = (lead2 >> 56) | (lead3 >> 48) | (lead4 >> 40);
        error |= (expected ^ cont) | never;
    }
};

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The offset of the first byte among the sixteen at p that may end a word
// (a comma, either closing bracket, a backslash, or any byte up to the
// space), or 16 when there is none (or no vector instructions to look).
inline size_t WordStop(const char* p)
{
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(' ')), v);
    const __m128i bracket = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('}'));
    const __m128i mark = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, bracket), mark)));
    return mask ? static_cast<size_t>(__builtin_ctz(mask)) : 16;
#else
    (void)p;
    return 16;
#endif
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four characters of a \u group read as sscanf's "%x" reads them (a
// shorter number followed by other characters counts), cut to 16 bits.
bool ReadHexGroup(std::string_view four, char16_t& unit)
{
    unsigned value = 0;
    bool plain = true;
    for (char c : four) {
        const int d = HexDigit(c);
        if (d < 0) {
            plain = false;
            break;
        }
        value = value << 4 | static_cast<unsigned>(d);
    }
    if (!plain) {
        char buffer[5] = {four[0], four[1], four[2], four[3], '\0'};
        if (std::sscanf(buffer, "%x", &value) != 1) return false;
    }
    unit = static_cast<char16_t>(value & 0xFFFF);
    return true;
}

// One code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the UTF-8 character at i when it is well formed (no over-long
// form, no encoded surrogate, nothing past U+10FFFF), else 0. Only such
// characters are written as they stand, so every written document is UTF-8.
size_t CodePointLength(std::string_view text, size_t i)
{
    const unsigned char b0 = static_cast<unsigned char>(text[i]);
    const size_t n = b0 >= 0xF5 ? 0 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
    if (n == 0 || text.size() - i < n) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    // The second byte's range rules out the over-long forms of three and
    // four bytes, the surrogates and code points past U+10FFFF.
    const unsigned char b1 = static_cast<unsigned char>(text[i + 1]);
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0) || (b0 == 0xF0 && b1 < 0x90) ||
        (b0 == 0xF4 && b1 >= 0x90))
        return 0;
    return n;
}

// The \uXXXX group at i (i + 6 <= size, text[i..i+1] == "\\u"), or false.
bool UnitAt(std::string_view text, size_t i, char16_t& unit)
{
    return i + 6 <= text.size() && text[i] == '\\' && text[i + 1] == 'u' &&
           ReadHexGroup(text.substr(i + 2, 4), unit);
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    out += JsonEscape(text);
    out += '"';
}

// Children of one node grouped by name: where each name first occurs, how
// often, and the next child with the same name.
struct NameGroups {
    std::vector<size_t> first;
    std::vector<size_t> count;  // indexed by the first occurrence
    std::vector<size_t> next;   // npos at the last of a name

    explicit NameGroups(const MarkupNode::ChildList& children)
        : first(children.size()), count(children.size(), 0), next(children.size(), npos)
    {
        std::unordered_map<std::string_view, std::pair<size_t, size_t>> seen;  // name -> first, last
        seen.reserve(children.size());
        for (size_t i = 0; i < children.size(); ++i) {
            auto [it, added] = seen.try_emplace(children[i].Name(), i, i);
            if (!added) {
                next[it->second.second] = i;
                it->second.second = i;
            }
            first[i] = it->second.first;
            ++count[first[i]];
        }
    }
    static constexpr size_t npos = static_cast<size_t>(-1);
};

// Nameless children only come from arrays, so even a sole one is an array
// element, never a member with an empty key.
bool IsMember(const MarkupNode::ChildList& children, const NameGroups& groups, size_t i)
{
    const size_t f = groups.first[i];
    return groups.count[f] == 1 && children[f].Comment().empty() && !children[f].Name().empty();
}

void WriteJsonNode(const MarkupNode& node, bool nameless, int depth, std::string& out);

void WriteJsonArray(const MarkupNode::ChildList& children, const NameGroups& groups, size_t first,
                    int depth, std::string& out)
{
    const bool sole = groups.count[first] == 1;
    out += '[';
    for (size_t j = first; j != NameGroups::npos; j = groups.next[j]) {
        const MarkupNode& element = children[j];
        if (j != first) out += ',';
        if (element.ChildCount() > 0)
            WriteJsonNode(element, true, depth + 4, out);
        else if (!(sole && !element.Comment().empty() && element.Value().empty()))
            AppendQuoted(out, element.Value());
    }
    out += ']';
}

// nameless: written as if its name were empty (an array element).
void WriteJsonNode(const MarkupNode& node, bool nameless, int depth, std::string& out)
{
    const MarkupNode::ChildList& children = node.Children();
    const std::string_view name = nameless ? std::string_view() : std::string_view(node.Name());
    if (children.empty()) {
        // An empty tree: the reader reads an empty array back as one.
        if (depth == 0 && name.empty() && node.Value().empty()) {
            out += "[]";
            return;
        }
        if (depth == 0) out += '{';
        AppendQuoted(out, name);
        out += ':';
        AppendQuoted(out, node.Value());
        if (depth == 0) out += '}';
        return;
    }

    const NameGroups groups(children);
    // Children that are all nameless elements make an array (a table row
    // read from [[...]]); anything else is an object.
    bool object = false;
    for (size_t i = 0; i < children.size() && !object; ++i)
        object = !children[i].Name().empty();
    // A nameless node whose children are all nameless is an array, at the
    // top of a document too.
    const bool brace = name.empty() ? object : depth == 0;
    if (brace) out += '{';
    if (!name.empty()) {
        AppendQuoted(out, name);
        out += object ? ":{" : ":[";
    }
    for (size_t i = 0; i < children.size(); ++i) {
        const MarkupNode& child = children[i];
        if (IsMember(children, groups, i)) {
            if (i != 0) out += ',';
            WriteJsonNode(child, false, depth + 2, out);
        } else if (groups.first[i] == i) {
            if (i != 0) out += ',';
            // Nameless elements among members bear the empty key, which
            // the reader reads back as nameless elements.
            if (object) {
                AppendQuoted(out, child.Name());
                out += ':';
            }
            WriteJsonArray(children, groups, i, depth, out);
        }
    }
    if (!name.empty()) out += object ? '}' : ']';
    if (brace) out += '}';
}

}  // namespace

// The text being read and where the reading stands. Nested documents share
// one reader.
struct JsonDocument::Reader {
    explicit Reader(const std::string& source) : text(source.c_str()), size(source.size()) {}

    const char* text;  // NUL-terminated, as TextUtil::CharLengthAt wants
    size_t size;
    size_t pos = 0;
    int depth = 0;
    // Nesting too deep, or the text ended inside a structure.
    bool failed = false;

    unsigned char At(size_t i) const { return static_cast<unsigned char>(text[i]); }
    std::string_view View(size_t from, size_t to) const { return std::string_view(text + from, to - from); }

    // Length of the character at i (TextUtil::CharLengthAt); 0 when invalid
    // or running past the end. A visible character may join several code
    // points; the step ends before any plain ASCII byte among them, so a
    // joiner at the end of a string cannot swallow its closing quote.
    size_t CharLength(size_t i) const
    {
        const unsigned char b0 = At(i);
        if (b0 < 0x80) return 1;
        // The common case inline: one well-formed code point followed by
        // something that cannot extend it (no joiner, selector, modifier or
        // second surrogate half).
        const size_t n = b0 >= 0xF0 ? (b0 <= 0xF7 ? 4 : 0) : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
        if (n == 0) return 0;
        if (i + n < size) {
            bool formed = true;
            for (size_t k = 1; k < n; ++k) formed &= (At(i + k) & 0xC0) == 0x80;
            if (!formed) return 0;
            const unsigned char after = At(i + n);
            if (after != 0xE2 && after != 0xED && after != 0xEF && after != 0xF0) return n;
        }
        const size_t len = static_cast<size_t>(std::max(TextUtil::CharLengthAt(text + i), 0));
        if (i + len > size) return 0;
        for (size_t k = 1; k < len; ++k)
            if (At(i + k) < 0x80) return k;
        return len;
    }

    // The first invalid character in [i, end), or end. end stands on an
    // ASCII byte or at the end of the text, and no step crosses one.
    size_t FirstInvalid(size_t i, size_t end) const
    {
        // Well-formed code points are checked eight bytes at a time; a step
        // by visible characters can only fail where that check fails, so
        // the exact walk runs only then.
        // Plain ASCII, most long strings, is always well formed: its high
        // bits are gathered 32 bytes a step first (a loop the compiler
        // widens), and the check runs only when one is set.
        uint64_t high = 0;
        size_t k = i;
        for (; k + 32 <= end; k += 32) {
            uint64_t w[4];
            std::memcpy(w, text + k, sizeof w);
            high |= w[0] | w[1] | w[2] | w[3];
        }
        for (; k + 8 <= end; k += 8) high |= LoadLittleEndian(text + k, 8);
        high |= LoadLittleEndian(text + k, end - k);
        if (!(high & 0x8080808080808080ull)) return end;
        Utf8Check check;
        k = i;
        for (; k + 8 <= end; k += 8) check.Add(LoadLittleEndian(text + k, 8));
        check.Add(LoadLittleEndian(text + k, end - k));
        check.Add(0);
        return check.error ? ExactFirstInvalid(i, end) : end;
    }

    // The same, stepping by whole visible characters.
    size_t ExactFirstInvalid(size_t i, size_t end) const
    {
        while (i < end) {
            const size_t len = CharLength(i);
            if (len == 0) return i;
            i += len;
        }
        return end;
    }

    // Position of the first '"' or backslash at or after i, or the end.
    // quote caches the next quote (npos: not searched yet), so a string full
    // of escapes is still searched once.
    size_t FindQuoteOrBackslash(size_t i, size_t& quote) const
    {
        if (quote == std::string::npos || quote < i) {
            const void* hit = std::memchr(text + i, '"', size - i);
            quote = hit ? static_cast<size_t>(static_cast<const char*>(hit) - text) : size;
        }
        const void* slash = std::memchr(text + i, '\\', quote - i);
        return slash ? static_cast<size_t>(static_cast<const char*>(slash) - text) : quote;
    }

    // The byte a look for the next token stops at, without moving: an ASCII
    // byte that is neither blank, comma nor the closing character, with
    // stop at it; else -1, with stop where a failed Expect leaves the reader
    // (the closing character, an invalid character, the end).
    int Peek(char closing, size_t& stop) const
    {
        size_t i = pos;
        while (i < size) {
            const unsigned char b = At(i);
            if (b >= 0x80) {
                const size_t len = CharLength(i);
                if (len == 0) break;
                i += len;
                continue;
            }
            if (b == static_cast<unsigned char>(closing)) break;
            if (IsBlank(static_cast<char>(b)) || b == ',') {
                ++i;
                continue;
            }
            stop = i;
            return b;
        }
        stop = i;
        return -1;
    }

    // Expect past blanks, commas and characters of several bytes.
    bool ExpectSlow(char c, char closing)
    {
        const size_t begin = pos;
        while (pos < size) {
            const unsigned char b = At(pos);
            if (b >= 0x80) {
                // Characters of several bytes are passed over like blanks.
                const size_t len = CharLength(pos);
                if (len == 0) return false;
                pos += len;
                continue;
            }
            if (b == static_cast<unsigned char>(c)) {
                ++pos;
                return true;
            }
            if (b == static_cast<unsigned char>(closing)) return false;
            if (IsBlank(static_cast<char>(b)) || b == ',') {
                ++pos;
                continue;
            }
            pos = begin;
            return false;
        }
        return false;
    }

    // Gives up on the whole document.
    void Fail()
    {
        failed = true;
        pos = size;
    }

    // Element counts of the document's structures, to allocate children
    // once.
    JsonCounts counts;
    size_t nextCount = 0;

    // Bytes the tree read from the counted structures will take, roughly:
    // a node per element, a block per structure, and room for values too
    // long to live in their nodes.
    size_t ExpectedBytes() const
    {
        return counts.Elements() * sizeof(MarkupNode) + counts.size() * (sizeof(MarkupNode::Branch) + 16) + size / 2;
    }

    // The counted elements of the structure whose bracket is at position,
    // or 0 when it was not counted.
    size_t ElementsAt(size_t position)
    {
        while (nextCount < counts.size() && counts[nextCount].at < position) ++nextCount;
        if (nextCount < counts.size() && counts[nextCount].at == position) return counts[nextCount].elements;
        return 0;
    }
};

bool JsonDocument::FindArenaHeld()
{
    // A node without a block yet gets one in the open arena.
    viewsHeld_ = arena_ && (!node_->branch_ || node_->branch_->children.get_allocator().Arena() == arena_);
    return viewsHeld_ > 0;
}

MarkupNode::ChildList& JsonDocument::MakeKids()
{
    kids_ = &node_->MakeBranch(arena_, lentBlock_).children;
    return *kids_;
}

// Room for count more children, allocated at once; a node that keeps
// receiving arrays (members of one object) still grows geometrically.
void JsonDocument::MakeRoom(size_t count)
{
    if (count < 2) return;
    MarkupNode::ChildList& children = Kids();
    const size_t needed = children.size() + count;
    if (needed <= children.capacity()) return;
    const size_t capacity = std::max(needed, children.size() == 0 ? needed : children.capacity() * 2);
    if (children.empty()) {
        children.reserve(capacity);
    } else {
        // Moved by hand into storage from the same arena, so that values
        // read so far stay views instead of becoming strings of their own.
        MarkupNode::ChildList grown(children.get_allocator());
        grown.reserve(capacity);
        for (MarkupNode& child : children) grown.emplace_back().TakeKeepingView(child);
        children.swap(grown);
    }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A block this large outside the arena comes fresh from the system, and
    // faulting it in page by page costs more than filling it: ask for huge
    // pages before the nodes are built (a hint the kernel may ignore).
    constexpr uintptr_t kHugePage = 2u << 20;
    const size_t bytes = children.capacity() * sizeof(MarkupNode);
    if (bytes >= 4 * kHugePage && !(arena_ && arena_->Owns(children.data()))) {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(children.data());
        const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
        const uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
        if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
}

bool JsonDocument::Parse(const std::string& text, size_t* position)
{
    if (!node_) return false;
    Reader reader(text);
    reader.pos = position ? std::min(*position, text.size()) : 0;
    reader.counts.CountFrom(reader.text, reader.size, reader.pos);
    // The nodes made here live in an arena of their own, closed before the
    // tree is handed back; a node grows on the heap after that.
    arena_ = NodeArena::Create(reader.ExpectedBytes());
    readable_ = reader.text + reader.size + 1;  // the terminating NUL too
    viewsHeld_ = -1;
    kids_ = nullptr;
    freshBlock_ = !node_->branch_;
    ownsNothing_ = true;
    const bool ok = ParseAt(reader, nullptr);
    MarkUntouched();
    arena_->Close();
    arena_->Release();
    arena_ = nullptr;
    if (position) *position = reader.pos;
    return ok && !reader.failed;
}

bool JsonDocument::Read(std::istream& in)
{
    const std::streampos start = in.tellg();
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t pos = 0;
    const bool ok = Parse(text, &pos);
    if (start != std::streampos(-1)) {
        in.clear();
        in.seekg(start + std::streamoff(pos));
    }
    return ok;
}

__attribute__((always_inline)) inline MarkupNode& JsonDocument::AddChildValue(std::string_view raw, bool unescape)
{
    MarkupNode::ChildList& kids = Kids();
    // Past the counted room (the counts are a hint): grown by hand, so that
    // the values and names read so far stay views and lent rather than
    // being moved into strings and names of their own.
    if (kids.size() == kids.capacity()) [[unlikely]]
        MakeRoom(std::max<size_t>(kids.size(), 2));
    MarkupNode& child = kids.emplace_back();
    // Values go into the arena as views only where the storage holds it (a
    // node that had children before the read keeps them on the heap).
    NodeArena* arena = ArenaHeld() ? arena_ : nullptr;
    if (unescape)
        child.value_.SetInArena(JsonUnescape(raw), arena);
    else
        child.value_.SetFresh(raw, arena, !raw.empty() && readable_ - raw.data() >= 8);
    return child;
}

__attribute__((always_inline)) inline MarkupNode& JsonDocument::AddElement(MarkupNode::SharedName&& name,
                                                                           std::string_view raw, bool unescape)
{
    MarkupNode& child = AddChildValue(raw, unescape);
    child.name_.Transfer(name);
    ownsNothing_ &= !child.value_.Owned() && !child.name_.Counted();
    return child;
}

__attribute__((always_inline)) inline MarkupNode& JsonDocument::AddElement(const MarkupNode::SharedName& name,
                                                                           uint32_t* lent, std::string_view raw,
                                                                           bool unescape)
{
    MarkupNode& child = AddChildValue(raw, unescape);
    child.name_.Lend(name);
    ++*lent;
    ownsNothing_ &= !child.value_.Owned() && !name.Counted();
    return child;
}

bool JsonDocument::OwnsNothing(const MarkupNode& child)
{
    const MarkupNode::Branch* branch = child.branch_.get();
    return !child.value_.Owned() && !child.name_.Counted() &&
           (!branch || (branch->lent && !branch->comment && branch->untouched.load(std::memory_order_relaxed)));
}

void JsonDocument::MarkUntouched()
{
    if (kids_ && freshBlock_ && ownsNothing_) node_->branch_->untouched.store(true, std::memory_order_relaxed);
}

__attribute__((always_inline)) inline bool JsonDocument::Expect(Reader& reader, char c) const
{
    // Settled by the first byte after a few plain blanks most of the time
    // (", " and ": " put one before each token): the character itself, or
    // the start of another token, which leaves the reader where it was.
    size_t at = reader.pos;
    while (at < reader.size && IsBlank(reader.text[at])) ++at;
    if (at < reader.size) {
        const unsigned char b = reader.At(at);
        if (b == static_cast<unsigned char>(c)) {
            reader.pos = at + 1;
            return true;
        }
        if (b < 0x80 && b != static_cast<unsigned char>(closing_) && b != ',') return false;
    }
    return reader.ExpectSlow(c, closing_);
}

__attribute__((always_inline)) inline int JsonDocument::Next(Reader& reader, size_t& stop, std::string_view& word) const
{
    // After plain blanks, a plain ASCII byte that is neither a comma nor the
    // closing character is what Peek answers.
    const char* text = reader.text;
    size_t at = reader.pos;
    while (IsBlank(text[at])) ++at;  // the text's NUL ends it
    const unsigned char b = static_cast<unsigned char>(text[at]);
    if (at >= reader.size || b >= 0x80 || b == ',' || b == static_cast<unsigned char>(closing_))
        return reader.Peek(closing_, stop);
    stop = at;
    if (b == '"' || b == '{' || b == '[' || at + 16 > reader.size) return b;
    // A word ending within sixteen bytes at a comma or the closing
    // character, as ReadBare reads it.
    const size_t length = WordStop(text + at);
    if (length == 0 || length == 16) return b;
    const char end = text[at + length];
    if (end != ',' && end != closing_) return b;
    word = reader.View(at, at + length);
    reader.pos = end == ',' ? at + length + 1 : at + length;
    return kWord;
}

// Everything an object's member costs (its key, its value, the arrays it
// holds) is inlined here, flattened: a reply of many members spends most of
// its time in these small steps.
__attribute__((flatten)) bool JsonDocument::ParseAt(Reader& reader, const MarkupNode* shape)
{
    if (!Expect(reader, '{')) return ParseArray(reader, MarkupNode::SharedName());
    closing_ = '}';
    MakeRoom(reader.ElementsAt(reader.pos - 1));
    bool result = false;
    std::string_view raw;
    bool escaped = false;
    if (ReadString(reader, raw, escaped)) {
        for (size_t member = 0; Expect(reader, ':'); ++member) {
            // Rows of objects repeat their keys in the same order: a key
            // the row before holds at the same place shares its name.
            MarkupNode::SharedName name;
            std::string unescaped;
            if (escaped) unescaped = JsonUnescape(raw);
            const std::string_view key = escaped ? std::string_view(unescaped) : raw;
            const bool unescapedKey = escaped;
            size_t stop = 0;
            const int next = Next(reader, stop, raw);
            const bool held = ArenaHeld();
            // The row before is read in place: a lookup through ChildAt
            // would take its untouched mark.
            if (shape && member < shape->ChildCount() && shape->branch_->children[member].Name() == key) {
                const MarkupNode::SharedName& same = shape->branch_->children[member].name_;
                if (held && same.Lent())
                    name.Lend(same);
                else
                    name = same;
            } else if (held) {
                // The key is this member's alone unless the rows after this
                // one share it or an array's elements all bear it.
                name.AssignLent(key, arena_, !element_ && next != '[');
            } else {
                name.Assign(unescapedKey ? std::move(unescaped) : std::string(key));
            }
            result = true;
            if (next < 0 || next == '"') reader.pos = stop;
            if (next == kWord) {
                if (raw != "null") AddElement(std::move(name), raw, false);  // null: no member
            } else if (next == '{') {
                reader.pos = stop;  // the nested document reads from its '{'
                MarkupNode& element = AddElement(std::move(name), {}, false);
                ParseNested(reader, element, false, nullptr, false);
                ownsNothing_ &= OwnsNothing(element);
            } else if (next == '[' && ParseArray(reader, name)) {
                closing_ = '}';
            } else if (next == '"' && ReadString(reader, raw, escaped)) {
                AddElement(std::move(name), raw, escaped);
            } else if (ReadBare(reader, raw, escaped)) {
                if (raw != "null") AddElement(std::move(name), raw, escaped);  // null: no member
            } else {
                result = false;
                break;
            }
            Expect(reader, ',');
            if (!ReadString(reader, raw, escaped)) break;
        }
    }
    CheckClosed(reader, '}');
    return result;
}




bool JsonDocument::ParseArray(Reader& reader, const MarkupNode::SharedName& name)
{
    if (!Expect(reader, '[')) return false;
    closing_ = ']';
    MakeRoom(reader.ElementsAt(reader.pos - 1));
    // Every element bears the key: they share one copy of it, counted once
    // for all of them when the array ends (or a fault unwinds it). An object
    // element takes its keys from the object before it where they repeat.
    struct Lent {
        const MarkupNode::SharedName& name;
        uint32_t count = 0;
        ~Lent() { name.RetainLent(count); }
    } lent{name};
    size_t previousObject = std::string::npos;
    bool escaped = false;
    for (;;) {
        std::string_view raw;
        size_t stop = 0;
        const int next = Next(reader, stop, raw);
        if (next == kWord) {
            // Its comma, if any, is passed: the next look passes commas too.
            AddElement(name, &lent.count, raw == "null" ? std::string_view() : raw, false);
            continue;
        }
        if (next < 0 || next == '"') reader.pos = stop;
        // The array ends here: no word to look for.
        if (next < 0 && stop < reader.size && reader.At(stop) == static_cast<unsigned char>(closing_)) break;
        if (next == '{' || next == '[') {
            reader.pos = stop;  // the nested document reads from its bracket
            MarkupNode& element = AddElement(name, &lent.count, {}, false);
            if (next == '[' && ReadRow(reader, element)) {
                ownsNothing_ &= OwnsNothing(element);
                Expect(reader, ',');
                continue;
            }
            const size_t index = node_->ChildCount() - 1;
            const MarkupNode* shape = previousObject == std::string::npos ? nullptr : &node_->ChildAt(previousObject);
            ParseNested(reader, element, next == '[', shape, true);
            ownsNothing_ &= OwnsNothing(element);
            if (next == '{') previousObject = index;
        } else if (next == '"' && ReadString(reader, raw, escaped)) {
            AddElement(name, &lent.count, raw, escaped);
        } else if (ReadBare(reader, raw, escaped)) {
            AddElement(name, &lent.count, raw == "null" ? std::string_view() : raw, false);
        } else {
            break;
        }
        Expect(reader, ',');
    }
    CheckClosed(reader, ']');
    return true;
}

namespace {

// Bytes of the rows ReadRow takes: in a quoted cell, printable ASCII but the
// quote and the backslash; in a bare one, what numbers, true and null are
// made of.
struct RowBytes {
    bool quoted[256];
    bool bare[256];
};
constexpr RowBytes MakeRowBytes()
{
    RowBytes t{};
    for (int c = 0x20; c < 0x7F; ++c) t.quoted[c] = c != '"' && c != '\\';
    for (int c = '0'; c <= '9'; ++c) t.bare[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) t.bare[c] = t.bare[c - 'a' + 'A'] = true;
    t.bare[static_cast<unsigned char>('.')] = t.bare[static_cast<unsigned char>('-')] = true;
    t.bare[static_cast<unsigned char>('+')] = true;
    return t;
}
constexpr RowBytes kRowBytes = MakeRowBytes();

}  // namespace

// Flattened as ParseAt is: the block and the children's storage a row makes
// cost less made in line than through calls.
__attribute__((flatten)) bool JsonDocument::ReadRow(Reader& reader, MarkupNode& node)
{
    // Tables are mostly rows of a few short cells: read whole here, they
    // cost neither a nested reading nor a lookup of their count. The cells
    // are found first, so that a row this does not take is left untouched.
    constexpr size_t kMostCells = 64;
    struct Cell {
        const char* data;
        uint32_t size;
    } cells[kMostCells];
    size_t count = 0;
    if (reader.depth >= MarkupNode::kMaxDepth) return false;
    // The text ends in a NUL, which no class below holds: every loop stops
    // at the end.
    const char* const text = reader.text;
    const char* at = text + reader.pos + 1;  // past '['
    for (;;) {
        while (IsBlank(*at)) ++at;
        const char* start = at;
        const char* end;
        if (*at == '"') {
            start = ++at;
            while (kRowBytes.quoted[static_cast<unsigned char>(*at)]) ++at;
            if (*at != '"') return false;
            end = at++;
        } else {
            while (kRowBytes.bare[static_cast<unsigned char>(*at)]) ++at;
            if (at == start) return false;
            end = at;
            // A bare null is an element without a value.
            if (end - start == 4 && std::memcmp(start, "null", 4) == 0) end = start;
        }
        if (count == kMostCells) return false;
        cells[count++] = {start, static_cast<uint32_t>(end - start)};
        while (IsBlank(*at)) ++at;
        if (*at == ']') break;
        if (*at != ',') return false;
        ++at;
    }
    // Made as ParseNested makes them: the block lent when this node's
    // storage holds the arena, the cells' text in the arena.
    MarkupNode::ChildList& kids = node.MakeBranch(arena_, ArenaHeld()).children;
    kids.reserve(count);
    bool ownsNothing = true;
    for (size_t i = 0; i < count; ++i) {
        MarkupNode& child = kids.emplace_back();
        const std::string_view cell(cells[i].data, cells[i].size);
        child.value_.SetFresh(cell, arena_, !cell.empty() && readable_ - cell.data() >= 8);
        ownsNothing &= !child.value_.Owned();
    }
    if (ownsNothing) node.branch_->untouched.store(true, std::memory_order_relaxed);
    reader.pos = static_cast<size_t>(at + 1 - text);
    return true;
}

bool JsonDocument::ParseNested(Reader& reader, MarkupNode& node, bool array, const MarkupNode* shape,
                               bool element) const
{
    if (reader.depth >= MarkupNode::kMaxDepth) {
        reader.Fail();
        return false;
    }
    ++reader.depth;
    JsonDocument nested(&node);
    nested.arena_ = arena_;
    nested.readable_ = readable_;
    // The node lies in this node's children storage: when that holds the
    // arena, the node's own block need not. Its children, fresh, go into
    // the arena while it is open.
    nested.lentBlock_ = viewsHeld_ > 0;
    if (!node.branch_) nested.viewsHeld_ = arena_ ? 1 : 0;
    nested.freshBlock_ = !node.branch_;
    nested.element_ = element;
    const bool ok = array ? nested.ParseArray(reader, MarkupNode::SharedName()) : nested.ParseAt(reader, shape);
    nested.MarkUntouched();
    --reader.depth;
    return ok;
}

// A structure the text ends inside of was cut short: the document fails.
void JsonDocument::CheckClosed(Reader& reader, char c) const
{
    if (!Expect(reader, c) && reader.pos >= reader.size) reader.failed = true;
}



bool JsonDocument::ReadString(Reader& reader, std::string_view& raw, bool& escaped) const
{
    if (!Expect(reader, '"')) return false;
    escaped = false;
    const size_t size = reader.size;
    const size_t start = reader.pos;
    // Most strings (keys, symbols, dates) are short plain ASCII: their quote
    // is found in one look at sixteen bytes, or byte by byte, before any of
    // the general searches is called.
#if defined(__SSE2__)
    if (start + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reader.text + start));
        const __m128i marks =
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
        // Bytes from 80 up carry their own high bit.
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(marks, v)));
        if (mask) {
            const size_t i = start + static_cast<size_t>(__builtin_ctz(mask));
            if (reader.At(i) == '"') {
                raw = reader.View(start, i);
                reader.pos = i + 1;
                return true;
            }
        }
    }
#endif
    const size_t near = std::min(size, start + 32);
    for (size_t i = start; i < near; ++i) {
        const unsigned char b = reader.At(i);
        if (b == '"') {
            raw = reader.View(start, i);
            reader.pos = i + 1;
            return true;
        }
        if (b == '\\' || b >= 0x80) break;
    }
    size_t pos = start;
    size_t quote = std::string::npos;
    for (;;) {
        // Characters are stepped whole and never swallow an ASCII byte, so
        // the quote and backslashes can be looked for by byte, and the
        // characters between checked apart.
        const size_t stop = reader.FindQuoteOrBackslash(pos, quote);
        const size_t bad = reader.FirstInvalid(pos, stop);
        if (bad < stop) {
            reader.pos = bad;
            return false;
        }
        if (stop >= size) {
            reader.pos = size;
            return false;
        }
        if (reader.At(stop) == '"') {
            raw = reader.View(start, stop);
            reader.pos = stop + 1;
            return true;
        }
        // An odd run of backslashes escapes the quote right after it.
        escaped = true;
        size_t end = stop;
        while (end < size && reader.At(end) == '\\') ++end;
        if (end < size && reader.At(end) == '"' && ((end - stop) & 1)) ++end;
        pos = end;
    }
}

bool JsonDocument::ReadBare(Reader& reader, std::string_view& word, bool& escaped) const
{
    // Blanks before a word (after ", " or a line break) are passed over, so
    // that the word still takes the one-pass read below. Blanks before the
    // closing character or the end are left to the collecting walk, which
    // reads them as an empty word.
    size_t start = reader.pos;
    while (start < reader.size && IsBlank(reader.text[start])) ++start;
    if (start >= reader.size || reader.text[start] == closing_) start = reader.pos;
    // Most words (numbers, true, null) run straight to their comma or the
    // closing character: read in one pass.
    // The bytes that can end a word or need a look (the text's closing NUL
    // among them), by table: most bytes of a word take one test.
    static const auto special = [] {
        struct Table {
            bool at[256];
        } t{};
        for (unsigned char c : {',', ']', '}', ' ', '\t', '\n', '\r', '\\', '\0'}) t.at[c] = true;
        return t;
    }();
    bool slash = false;
    size_t i = start;
    // A word of up to fifteen bytes (a number) ends within one load: the
    // first byte that may end it is found at once and taken when it does;
    // anything else is left to the walk below.
    bool found = false;
    if (start + 16 <= reader.size) {
        const size_t stop = WordStop(reader.text + start);
        if (stop < 16) {
            i = start + stop;
            const char b = reader.text[i];
            found = b == ',' || b == closing_ || IsBlank(b);
        }
        if (!found) i = start;
    }
    if (!found)
        for (;; ++i) {
            const unsigned char b = reader.At(i);
            if (!special.at[b]) continue;
            if (i >= reader.size || b == ',' || b == static_cast<unsigned char>(closing_) ||
                IsBlank(static_cast<char>(b)))
                break;
            slash |= b == '\\';
        }
    if (i > start && i < reader.size && !IsBlank(reader.text[i])) {
        word = reader.View(start, i);
        reader.pos = reader.text[i] == ',' ? i + 1 : i;
        escaped = slash;
        return true;
    }
    size_t end = start;
    for (;; ++end) {
        if (end >= reader.size) {
            reader.pos = end;
            return false;
        }
        const char b = reader.text[end];
        if (b == ',') {
            reader.pos = end + 1;
            break;
        }
        if (b == closing_) {
            reader.pos = end;
            if (end == start) return false;
            break;
        }
    }
    const std::string_view collected = reader.View(start, end);
    size_t b = 0;
    while (b < collected.size() && IsBlank(collected[b])) ++b;
    size_t e = b;
    while (e < collected.size() && !IsBlank(collected[e])) ++e;
    word = collected.substr(b, e - b);
    escaped = word.find('\\') != std::string_view::npos;
    return true;
}

void JsonDocument::Write(std::string& out, int depth) const
{
    if (node_) WriteJsonNode(*node_, false, depth, out);
}

void JsonDocument::Write(std::ostream& out, int depth) const
{
    std::string text;
    Write(text, depth);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool JsonDocument::LoadFile(const std::string& path)
{
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "rb");
    if (!file) return false;
    std::string text;
    const bool decoded = FileSystem::ReadText(file, text, false);
    fs->Close(file);
    if (!decoded) return false;
    if (!text.empty()) Parse(text);
    return true;
}

std::string JsonEscape(std::string_view text)
{
    // ASCII bytes copied as they stand: those outside the escape table.
    static const auto plain = [] {
        struct Table {
            bool at[256];
        } t{};
        for (int c = 0x20; c < 0x80; ++c) t.at[c] = !std::memchr(kEscapeChars, c, kEscapeCount);
        return t;
    }();
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size();) {
        // Plain bytes and whole code points are kept as they are.
        size_t run = i;
        while (run < text.size()) {
            const unsigned char b = static_cast<unsigned char>(text[run]);
            if (b < 0x80) {
                if (!plain.at[b]) break;
                ++run;
                continue;
            }
            const size_t len = CodePointLength(text, run);
            if (len == 0) break;
            run += len;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i >= text.size()) break;
        const char c = text[i];
        const unsigned char b = static_cast<unsigned char>(c);
        static const char kHex[] = "0123456789ABCDEF";
        if (b >= 0x80) {
            // A byte that is no UTF-8 character goes out as the lone low
            // surrogate JsonUnescape turns back into it.
            out += "\\uDC";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            ++i;
            continue;
        }
        ++i;
        if (const void* hit = std::memchr(kEscapeChars, c, kEscapeCount)) {
            out += '\\';
            out += kEscapeLetters[static_cast<const char*>(hit) - kEscapeChars];
            continue;
        }
        // Any other control character, NUL included: JSON allows none raw.
        out += "\\u00";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

std::string JsonEscapeTable(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const void* hit = c == '\0' ? nullptr : std::memchr(kEscapeChars, c, kEscapeCount);
        if (!hit) {
            out += c;
            continue;
        }
        out += '\\';
        out += kEscapeLetters[static_cast<const char*>(hit) - kEscapeChars];
    }
    return out;
}

std::string JsonUnescape(std::string_view text)
{
    size_t i = text.find('\\');
    if (i == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    out.append(text.substr(0, i));
    while (i < text.size()) {
        if (text[i] != '\\') {
            // Everything up to the next backslash in one piece.
            size_t next = text.find('\\', i);
            if (next == std::string_view::npos) next = text.size();
            out.append(text.substr(i, next - i));
            i = next;
            continue;
        }
        if (i + 1 >= text.size()) {
            out += '\\';
            break;
        }
        const char e = text[i + 1];
        if (const void* hit = std::memchr(kEscapeLetters, e, kEscapeCount)) {
            out += kEscapeChars[static_cast<const char*>(hit) - kEscapeLetters];
            i += 2;
            continue;
        }
        if (e != 'u') {
            out += '\\';
            out += e;
            i += 2;
            continue;
        }
        // Each group decodes on its own: a NUL unit is kept as a byte (the
        // tree's strings hold it), a high surrogate takes the low one after
        // it, an unpaired high one becomes U+FFFD, a lone U+DC80..U+DCFF is
        // the byte JsonEscape wrote it for, and any other lone low one stays
        // as written, without costing the groups around it.
        char16_t unit = 0;
        if (!UnitAt(text, i, unit)) {
            out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out += static_cast<char>(unit & 0xFF);
            i += 6;
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            out.append(text.substr(i, 6));
            i += 6;
            continue;
        }
        char16_t low = 0;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (UnitAt(text, i + 6, low) && low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
                i += 12;
            } else {
                AppendUtf8(out, 0xFFFD);
                i += 6;
            }
            continue;
        }
        AppendUtf8(out, unit);
        i += 6;
    }
    return out;
}
