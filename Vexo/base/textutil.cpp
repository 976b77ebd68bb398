#include "Vexo/base/textutil.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Read without a lock once start-up has set it; atomic so tests that switch it
// stay race-free. Constant-initialised (the system's code page here is UTF-8),
// so other start-up code may read it in any order.
std::atomic<uint32_t> g_codePage{TextUtil::kUtf8CodePage};

constexpr char16_t kReplacement = 0xFFFD;

inline bool IsCont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Continuation bytes a lead byte announces (C0..DF: 1, E0..EF: 2, F0..F7: 3),
// 0 for anything that cannot start a sequence; bits gets the lead's value bits.
int TrailCount(unsigned char b0, char32_t& bits)
{
    const int trail = b0 >= 0xF8 ? 0 : b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    bits = b0 & (0x7F >> (trail + 1));
    return trail;
}

// One well-formed UTF-8 character at p (at most end - p bytes, p[0] >= 0x80).
// Returns its byte length and code point, or the length of the maximal
// ill-formed part (at least 1) with ok = false.
size_t DecodeStrict(const unsigned char* p, const unsigned char* end, char32_t& cp, bool& ok)
{
    const unsigned char b0 = p[0];
    ok = false;
    const int trail = TrailCount(b0, cp);
    // Over-long leads and leads past U+10FFFF start nothing.
    if (trail == 0 || b0 < 0xC2 || b0 > 0xF4) return 1;
    // The second byte's range rules out over-long forms and surrogates.
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b0 == 0xED ? 0x9F : b0 == 0xF4 ? 0x8F : 0xBF;
    size_t i = 1;
    for (; i <= static_cast<size_t>(trail); ++i) {
        if (p + i >= end) return i;
        const unsigned char b = p[i];
        if (i == 1 ? (b < lo || b > hi) : !IsCont(b)) return i;
        cp = (cp << 6) | (b & 0x3F);
    }
    ok = true;
    return i;
}

// Writers into space the caller has already sized; each returns the position
// after what it wrote.
char* PutUtf8(char32_t cp, char* o)
{
    if (cp < 0x80) {
        *o++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *o++ = static_cast<char>(0xC0 | (cp >> 6));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *o++ = static_cast<char>(0xE0 | (cp >> 12));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *o++ = static_cast<char>(0xF0 | (cp >> 18));
        *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return o;
}

// A code point as UTF-16; values past U+10FFFF name no character.
char16_t* PutWide(char32_t cp, char16_t* o)
{
    if (cp < 0x10000) {
        *o++ = static_cast<char16_t>(cp);
    } else if (cp > 0x10FFFF) {
        *o++ = kReplacement;
    } else {
        cp -= 0x10000;
        *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
        *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    return o;
}

// Byte length of one code point at p in NUL-terminated text, 0 when invalid.
// Each byte is read only after the one before it proved not to be the NUL.
int CodePointLength(const unsigned char* p)
{
    char32_t bits = 0;
    const int trail = TrailCount(p[0], bits);
    if (trail == 0) return 0;
    for (int i = 1; i <= trail; ++i)
        if (!IsCont(p[i])) return 0;
    // A surrogate pair written as two three-byte sequences counts as one
    // character, but only when the second sequence is really there.
    if (p[0] == 0xED && p[3] == 0xED && IsCont(p[4]) && IsCont(p[5])) return 6;
    return trail + 1;
}

// A variation selector (U+FE00..U+FE3F) or skin-tone modifier that belongs to
// the character before it.
int ModifierLength(const unsigned char* p)
{
    if (p[0] == 0xEF && p[1] == 0xB8 && p[2] >= 0x80) return 3;
    if (p[0] == 0xF0 && p[1] == 0x9F && p[2] == 0x8F && p[3] >= 0xBB && p[3] <= 0xBF) return 4;
    return 0;
}

inline bool IsJoiner(const unsigned char* p) { return p[0] == 0xE2 && p[1] == 0x80 && p[2] == 0x8D; }

}  // namespace

std::u16string Utf8ToWide(const std::string& text)
{
    // Code pages other than UTF-8 have no converter here; their text is taken
    // as UTF-8, which is what the program runs with.
    const size_t n = strnlen(text.c_str(), text.size());
    std::u16string out(n, u'\0');  // never more units than bytes
    char16_t* o = &out[0];
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + n;
    while (p < end) {
        if (*p < 0x80) {
            *o++ = *p++;
            continue;
        }
        char32_t cp = 0;
        bool ok = false;
        p += DecodeStrict(p, end, cp, ok);
        o = ok ? PutWide(cp, o) : (*o = kReplacement, o + 1);
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string WideToUtf8(const std::u16string& text)
{
    const size_t n = std::min(text.find(u'\0'), text.size());
    std::string out(n * 3, '\0');  // a pair takes 4 bytes for 2 units, anything else at most 3
    char* o = &out[0];
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = text[i];
        if (u < 0x80) {
            *o++ = static_cast<char>(u);
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            o = PutUtf8(0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00), o);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            o = PutUtf8(kReplacement, o);
        } else {
            o = PutUtf8(u, o);
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

uint32_t TextUtil::CodePage() { return g_codePage.load(std::memory_order_relaxed); }

void TextUtil::SetCodePage(uint32_t codePage) { g_codePage.store(codePage, std::memory_order_relaxed); }

// The system's own text on this platform is UTF-8.
uint32_t TextUtil::SystemCodePage() { return kUtf8CodePage; }

void TextUtil::EncodeUtf8(const std::u16string& wide, std::string& out)
{
    out.assign(wide.size() * 3, '\0');
    char* o = &out[0];
    for (char16_t u : wide) {
        if (u == 0) continue;
        o = PutUtf8(u, o);
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

bool TextUtil::DecodeUtf8(const std::string& text, std::u16string& out)
{
    return DecodeUtf8(text.data(), text.size(), out);
}

bool TextUtil::DecodeUtf8(const char* bytes, size_t byteCount, std::u16string& out)
{
    out.clear();
    if (!bytes) return byteCount == 0;
    out.resize(byteCount);  // never more units than bytes
    char16_t* o = &out[0];
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    bool ok = true;
    while (i < byteCount) {
        const unsigned char b0 = p[i];
        if (b0 < 0x80) {
            *o++ = b0;
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t need = static_cast<size_t>(TrailCount(b0, cp));
        // A byte that starts nothing, or a sequence cut short by the end.
        if (need == 0 || byteCount - i - 1 < need) {
            ok = false;
            break;
        }
        for (size_t k = 1; k <= need && ok; ++k) {
            ok = IsCont(p[i + k]);
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok) break;
        // Over-long four-byte forms below U+10000 give their value as one
        // unit; values past U+10FFFF give U+FFFD.
        o = PutWide(cp, o);
        i += need + 1;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return ok;
}

bool TextUtil::DecodeUtf16(const void* bytes, size_t byteCount, std::u16string& out)
{
    out.clear();
    const size_t count = byteCount / 2;
    if (!bytes) return count == 0;
    const auto* p = static_cast<const unsigned char*>(bytes);
    out.reserve(count);
    auto unitAt = [p](size_t k) { return static_cast<char16_t>(p[2 * k] | (p[2 * k + 1] << 8)); };
    for (size_t k = 0; k < count; ++k) {
        const char16_t u = unitAt(k);
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        out += u;
        if (u < 0xD800 || u > 0xDBFF || k + 1 >= count) continue;
        const char16_t next = unitAt(k + 1);
        if (next >= 0xDC00 && next <= 0xDFFF) {
            out += next;
            ++k;
        }
    }
    return true;
}

int TextUtil::Utf8BomLength(const void* bytes, size_t byteCount)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    return p && byteCount >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0;
}

int TextUtil::Utf16BomLength(const void* bytes, size_t byteCount)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    return p && byteCount >= 2 && p[0] == 0xFF && p[1] == 0xFE ? 2 : 0;
}

int TextUtil::CharLengthAt(const char* p)
{
    if (!p) return 0;
    if (CodePage() == kUtf8CodePage) return Utf8CharLength(p);
    // Other code pages are stepped as UTF-8 here; the platform's
    // next-character step gives no length at the terminating NUL.
    return *p ? Utf8CharLength(p) : 0;
}

int TextUtil::Utf8CharLength(const char* text)
{
    if (!text) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (p[0] < 0x80) return 1;
    // Joined sequences are followed in a loop, so a long chain of joiners
    // cannot exhaust the stack.
    int total = 0;
    for (;;) {
        const unsigned char* q = p + total;
        // After a joiner: a plain byte adds 1, but the terminating NUL adds
        // nothing, so the length never runs past the text.
        if (q[0] < 0x80) return q[0] ? total + 1 : total;
        const int len = CodePointLength(q);
        if (len == 0) return total;  // 0 for the first character; a bad one after a joiner adds nothing
        total += len;
        total += ModifierLength(p + total);
        if (!IsJoiner(p + total)) return total;
        total += 3;
    }
}

int TextUtil::CharLength(const char* text, int pos)
{
    if (!text || pos < 0) return 0;
    if (strnlen(text, static_cast<size_t>(pos) + 1) <= static_cast<size_t>(pos)) return 0;
    return CharLengthAt(text + pos);
}

int TextUtil::CharLength(const std::string& text, int pos)
{
    if (pos < 0 || static_cast<size_t>(pos) >= text.size()) return 0;
    if (std::memchr(text.data(), '\0', static_cast<size_t>(pos) + 1)) return 0;
    return CharLengthAt(text.c_str() + pos);
}

int TextUtil::CharLength(const std::string& text, int pos, int& clean)
{
    if (pos < 0 || static_cast<size_t>(pos) >= text.size()) return 0;
    if (clean <= pos) {
        const int from = std::max(clean, 0);
        if (std::memchr(text.data() + from, '\0', static_cast<size_t>(pos - from) + 1)) return 0;
        clean = pos + 1;
    }
    return CharLengthAt(text.c_str() + pos);
}
