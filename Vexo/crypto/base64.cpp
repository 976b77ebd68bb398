#include "Vexo/crypto/base64.h"

#include <array>

namespace {

constexpr uint8_t kNotBase64 = 255;

constexpr std::array<uint8_t, 256> BuildDecodeTable()
{
    std::array<uint8_t, 256> table{};
    for (auto& v : table)
        v = kNotBase64;
    for (int i = 0; i < 64; ++i)
        table[uint8_t(kBase64Alphabet[i])] = uint8_t(i);
    return table;
}

constexpr std::array<uint8_t, 256> kDecode = BuildDecodeTable();

}  // namespace

std::string Base64Encode(const void* bytes, uint32_t length)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    std::string text;
    text.reserve((size_t(length) + 2) / 3 * 4);
    for (uint32_t i = 0; i < length; i += 3) {
        const uint32_t n = length - i < 3 ? length - i : 3;
        const uint32_t group = uint32_t(in[i]) << 16 | (n > 1 ? uint32_t(in[i + 1]) << 8 : 0) | (n > 2 ? in[i + 2] : 0);
        for (uint32_t k = 0; k < 4; ++k)
            text += k <= n ? kBase64Alphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

std::string Base64Decode(const std::string& text, bool* complete)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    size_t held = 0;
    size_t stop = 0;
    for (; stop < text.size(); ++stop) {
        const uint8_t value = kDecode[uint8_t(text[stop])];
        if (value == kNotBase64)
            break;
        group = group << 6 | value;
        if (++held == 4) {
            bytes += char(group >> 16);
            bytes += char(group >> 8);
            bytes += char(group);
            group = 0;
            held = 0;
        }
    }
    // An unfinished group of k characters gives k - 1 bytes.
    if (held >= 2)
        bytes += char(group >> (6 * held - 8));
    if (held == 3)
        bytes += char(group >> 2);

    if (complete) {
        const size_t padding = text.size() - stop;
        const bool padded = padding == 0 || (held > 1 && padding == 4 - held);
        *complete = held != 1 && padded && text.find_first_not_of('=', stop) == std::string::npos;
    }
    return bytes;
}

std::string Base64UrlEncode(const void* bytes, uint32_t length)
{
    std::string text = Base64Encode(bytes, length);
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    for (char& c : text) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return text;
}

std::string Base64UrlDecode(const std::string& text, bool* complete)
{
    std::string standard;
    standard.reserve(text.size() + 3);
    for (char c : text) {
        if (c == '\r' || c == '\n')
            continue;
        standard += c == '-' ? '+' : c == '_' ? '/' : c;
    }
    standard.append((4 - standard.size() % 4) % 4, '=');
    return Base64Decode(standard, complete);
}
