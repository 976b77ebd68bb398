// The string formatter over arbitrary format texts and arguments: no crash,
// no read of an argument that was not passed, no %n or * reaching printf,
// and one placeholder never gives more than 1023 bytes.
#include "fuzzcheck.h"
#include "source/market/formattext.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Byte 0: the argument count (0 to 7); then per argument one kind byte
    // and its value (8 bytes for numbers, a length byte and bytes for texts);
    // the rest is the format text.
    if (size < 1)
        return 0;
    size_t pos = 0;
    const int count = data[pos++] % 8;
    std::vector<std::string> texts;
    texts.reserve(count);
    std::vector<FormatArg> args;
    for (int i = 0; i < count && pos < size; ++i) {
        const uint8_t kind = data[pos++] % 3;
        if (kind == 2) {
            const size_t length = pos < size ? data[pos++] : 0;
            const size_t take = std::min(length, size - pos);
            texts.emplace_back(reinterpret_cast<const char*>(data) + pos, take);
            pos += take;
            args.emplace_back(texts.back());
            continue;
        }
        uint8_t raw[8] = {};
        const size_t take = std::min<size_t>(8, size - pos);
        std::memcpy(raw, data + pos, take);
        pos += take;
        if (kind == 0) {
            int64_t v;
            std::memcpy(&v, raw, 8);
            args.emplace_back(v);
        } else {
            double v;
            std::memcpy(&v, raw, 8);
            args.emplace_back(v);
        }
    }
    const std::string format(reinterpret_cast<const char*>(data) + pos, size - pos);
    const std::string out = FormatTextArgs(format, args.data(), args.size());
    // At most ten placeholders, each replaced by at most 1023 bytes.
    Check(out.size() <= format.size() + 10 * 1023);
    if (format.find('%') == std::string::npos)
        Check(out == format);
    return 0;
}
