#include "Vexo/markup/jsoncount.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#include <immintrin.h>
#endif

namespace {

// What the count looks at in a byte; everything else (blanks aside) is
// content.
enum ByteClass : unsigned char { kContent, kBlank, kComma, kQuote, kOpen, kClose };

const unsigned char* ByteClasses()
{
    static const auto table = [] {
        struct Table {
            unsigned char at[256];
        } t{};
        for (unsigned char c : {' ', '\t', '\n', '\r'}) t.at[c] = kBlank;
        t.at[static_cast<unsigned char>(',')] = kComma;
        t.at[static_cast<unsigned char>('"')] = kQuote;
        t.at[static_cast<unsigned char>('[')] = t.at[static_cast<unsigned char>('{')] = kOpen;
        t.at[static_cast<unsigned char>(']')] = t.at[static_cast<unsigned char>('}')] = kClose;
        return t;
    }();
    return table.at;
}

// Bit k set when an odd number of bits 0..k of x are set: with x the quotes
// of a block, the bytes from an opening quote up to its closing one.
inline uint64_t PrefixXor(uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// Past the closing quote of a string the text is in at i: the first quote
// not escaped by an odd run of backslashes (the run cannot reach before the
// string's opening quote). Beyond size when the string does not close.
size_t PastString(const char* text, size_t size, size_t i)
{
    for (;;) {
        const void* hit = std::memchr(text + i, '"', size - i);
        if (!hit) return size + 1;
        const size_t quote = static_cast<size_t>(static_cast<const char*>(hit) - text);
        size_t slashes = 0;
        while (text[quote - 1 - slashes] == '\\') ++slashes;
        if ((slashes & 1) == 0) return quote + 1;
        i = quote + 1;
    }
}

#if defined(__SSE2__)
// The bytes of a 64-byte block sorted for the count, a bit per byte.
struct BlockMasks {
    uint64_t quote;
    uint64_t backslash;
    uint64_t structural;  // commas and brackets
    uint64_t comma;
    uint64_t open;        // opening brackets
    uint64_t plain;       // neither blank, quote, comma nor bracket

    explicit BlockMasks(const char* p)
    {
        const __m128i quoteByte = _mm_set1_epi8('"');
        const __m128i slashByte = _mm_set1_epi8('\\');
        const __m128i commaByte = _mm_set1_epi8(',');
        // '[' and '{', ']' and '}' differ only in bit 5.
        const __m128i caseBit = _mm_set1_epi8(0x20);
        const __m128i openByte = _mm_set1_epi8('{');
        const __m128i closeByte = _mm_set1_epi8('}');
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i lineFeed = _mm_set1_epi8('\n');
        const __m128i carriageReturn = _mm_set1_epi8('\r');
        quote = backslash = structural = comma = open = plain = 0;
        __m128i slashes = _mm_setzero_si128();
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i folded = _mm_or_si128(v, caseBit);
            const __m128i q = _mm_cmpeq_epi8(v, quoteByte);
            slashes = _mm_or_si128(slashes, _mm_cmpeq_epi8(v, slashByte));
            const __m128i c = _mm_cmpeq_epi8(v, commaByte);
            const __m128i o = _mm_cmpeq_epi8(folded, openByte);
            const __m128i s = _mm_or_si128(c, _mm_or_si128(o, _mm_cmpeq_epi8(folded, closeByte)));
            const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab)),
                                               _mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, carriageReturn)));
            const __m128i other = _mm_or_si128(_mm_or_si128(q, s), blank);
            const unsigned shift = 16 * static_cast<unsigned>(k);
            quote |= uint64_t(static_cast<uint16_t>(_mm_movemask_epi8(q))) << shift;
            structural |= uint64_t(static_cast<uint16_t>(_mm_movemask_epi8(s))) << shift;
            comma |= uint64_t(static_cast<uint16_t>(_mm_movemask_epi8(c))) << shift;
            open |= uint64_t(static_cast<uint16_t>(_mm_movemask_epi8(o))) << shift;
            plain |= uint64_t(static_cast<uint16_t>(~_mm_movemask_epi8(other))) << shift;
        }
        backslash = static_cast<uint16_t>(_mm_movemask_epi8(slashes));
    }
    BlockMasks() = default;
};

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#define MORV_COUNT_WIDE 1
// The same sorting 32 bytes a step, where the processor has the wider
// instructions (asked once per count).
__attribute__((target("avx2"))) BlockMasks WideMasks(const char* p)
{
    const __m256i quoteByte = _mm256_set1_epi8('"');
    const __m256i slashByte = _mm256_set1_epi8('\\');
    const __m256i commaByte = _mm256_set1_epi8(',');
    const __m256i caseBit = _mm256_set1_epi8(0x20);
    const __m256i openByte = _mm256_set1_epi8('{');
    const __m256i closeByte = _mm256_set1_epi8('}');
    const __m256i space = _mm256_set1_epi8(' ');
    const __m256i tab = _mm256_set1_epi8('\t');
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i carriageReturn = _mm256_set1_epi8('\r');
    BlockMasks m;
    m.quote = m.backslash = m.structural = m.comma = m.open = m.plain = 0;
    for (int k = 0; k < 2; ++k) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
        const __m256i folded = _mm256_or_si256(v, caseBit);
        const __m256i q = _mm256_cmpeq_epi8(v, quoteByte);
        const __m256i c = _mm256_cmpeq_epi8(v, commaByte);
        const __m256i o = _mm256_cmpeq_epi8(folded, openByte);
        const __m256i s = _mm256_or_si256(c, _mm256_or_si256(o, _mm256_cmpeq_epi8(folded, closeByte)));
        const __m256i blank =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, space), _mm256_cmpeq_epi8(v, tab)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(v, lineFeed), _mm256_cmpeq_epi8(v, carriageReturn)));
        const __m256i other = _mm256_or_si256(_mm256_or_si256(q, s), blank);
        const unsigned shift = 32 * static_cast<unsigned>(k);
        m.quote |= uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(q))) << shift;
        m.backslash |= uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, slashByte)))) << shift;
        m.structural |= uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(s))) << shift;
        m.comma |= uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(c))) << shift;
        m.open |= uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(o))) << shift;
        m.plain |= uint64_t(static_cast<uint32_t>(~_mm256_movemask_epi8(other))) << shift;
    }
    return m;
}
#endif
#endif

}  // namespace

__attribute__((always_inline)) inline void JsonCounts::Push(size_t at, Walk& walk)
{
    // Filled field by field: a whole entry built aside and copied in would
    // be read back right after its fields were written, which stalls.
    Count* count = Append(static_cast<uint32_t>(at));
    Open& open = walk.open.emplace_back();
    open.count = count;
    open.elements = 0;
    open.content = false;
}

__attribute__((always_inline)) inline void JsonCounts::Close(Walk& walk)
{
    const Open& top = walk.open.back();
    const uint32_t elements = top.elements + (top.content ? 1 : 0);
    top.count->elements = elements;
    elements_ += elements;
    walk.open.pop_back();
    if (walk.open.empty()) walk.done = true;
}

__attribute__((always_inline)) inline void JsonCounts::StepByte(unsigned char b, size_t at, Walk& walk)
{
    if (walk.inString) {
        if (walk.escapeNext)
            walk.escapeNext = false;
        else if (b == '\\')
            walk.escapeNext = true;
        else if (b == '"')
            walk.inString = false;
        return;
    }
    Open& top = walk.open.back();
    switch (ByteClasses()[b]) {
    case kContent:
        top.content = true;
        break;
    case kQuote:
        top.content = true;
        walk.inString = true;
        break;
    case kOpen:
        top.content = true;
        Push(at, walk);
        break;
    case kComma:
        if (top.content) ++top.elements;
        top.content = false;
        break;
    case kClose:
        Close(walk);
        break;
    default:
        break;
    }
}

void JsonCounts::CountFrom(const char* text, size_t size, size_t from, bool byteByByte)
{
    if (size > UINT32_MAX) return;
    const unsigned char* classes = ByteClasses();
    Walk walk;
    walk.open.reserve(64);
    size_t i = from;
    // Up to the first bracket: blanks, commas and whole strings are passed.
    for (; i < size && walk.open.empty(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        switch (classes[b]) {
        case kBlank:
        case kComma:
            break;
        case kQuote:
            i = PastString(text, size, i + 1);
            if (i > size) return;
            --i;  // the closing quote
            break;
        case kOpen:
            Push(i, walk);
            break;
        default:
            return;  // not a structure
        }
    }
    if (walk.open.empty()) return;

#if defined(__SSE2__)
    // Blocks of 64 bytes are sorted at once and only their commas and
    // brackets outside strings visited. A block wholly inside a string is
    // passed with the rest of the string by a search for its closing quote
    // (long texts are crossed at the speed of that search); a block holding
    // a backslash is walked byte by byte, its strings passed the same way.
#if defined(MORV_COUNT_WIDE)
    static const bool wide = __builtin_cpu_supports("avx2");
#endif
    while (!byteByByte && i + 64 <= size) {
#if defined(MORV_COUNT_WIDE)
        const BlockMasks masks = wide ? WideMasks(text + i) : BlockMasks(text + i);
#else
        const BlockMasks masks(text + i);
#endif
        if (walk.inString && !masks.quote) {
            i = PastString(text, size, i);
            if (i > size) return;
            walk.inString = false;
            continue;
        }
        if (masks.backslash) {
            const size_t end = i + 64;
            while (i < end) {
                if (walk.inString) {
                    i = PastString(text, size, i);
                    if (i > size) return;
                    walk.inString = false;
                    continue;
                }
                StepByte(static_cast<unsigned char>(text[i]), i, walk);
                if (walk.done) return;
                ++i;
            }
            continue;
        }
        const uint64_t inside = PrefixXor(masks.quote) ^ (walk.inString ? ~uint64_t(0) : 0);
        // Content: opening quotes, and plain bytes outside strings.
        uint64_t content = (masks.quote & inside) | (masks.plain & ~inside);
        const uint64_t events = masks.structural & ~inside;
        const uint64_t commas = events & masks.comma;
        uint64_t brackets = events & ~commas;
        const uint64_t opens = brackets & masks.open;
        // Commas are counted together, the brackets between them visited one
        // by one. A comma counts when content lies between it and the event
        // before: it does not when that event is a comma or an opening
        // bracket (carries run from the byte after each of those over the
        // bytes that are no event and no content, landing on the next event
        // or content), nor, first in the block with nothing before it, when
        // the structure had no content yet.
        Open* top = &walk.open.back();
        const uint64_t marked = content | events;
        uint64_t empty = (~marked + ((commas | opens) << 1)) & commas;
        const uint64_t firstComma = commas & (~commas + 1);
        if (firstComma && !(marked & (firstComma - 1)) && !top->content) empty |= firstComma;
        const uint64_t counted = commas & ~empty;
        uint32_t elements = top->elements;
        bool hasContent = top->content;
        uint64_t below = 0;  // the bits of the events already visited and under them
        // The bits from below up to (not with) the bit: commas among them
        // count as found above; content after the last of them, or any
        // content when there is none, is the structure's content so far.
        const auto takeCommas = [&](uint64_t upTo) {
            const uint64_t range = upTo & ~below;
            const uint64_t rangeCommas = commas & range;
            elements += static_cast<uint32_t>(__builtin_popcountll(counted & range));
            if (rangeCommas) {
                const uint64_t last = uint64_t(1) << (63 - __builtin_clzll(rangeCommas));
                hasContent = (content & range & ~(last | (last - 1))) != 0;
            } else {
                hasContent |= (content & range) != 0;
            }
        };
        while (brackets) {
            const uint64_t bit = brackets & (~brackets + 1);
            takeCommas(bit - 1);
            below = bit | (bit - 1);
            const size_t at = i + static_cast<size_t>(__builtin_ctzll(brackets));
            brackets &= brackets - 1;
            top->elements = elements;
            if (opens & bit) {
                top->content = true;
                Push(at, walk);
            } else {
                top->content = hasContent;
                Close(walk);
                if (walk.done) return;
            }
            top = &walk.open.back();
            elements = top->elements;
            hasContent = top->content;
        }
        takeCommas(~uint64_t(0));
        top->elements = elements;
        top->content = hasContent;
        walk.inString = inside >> 63;
        i += 64;
    }
#endif
    for (; i < size; ++i) {
        StepByte(static_cast<unsigned char>(text[i]), i, walk);
        if (walk.done) return;
    }
}
