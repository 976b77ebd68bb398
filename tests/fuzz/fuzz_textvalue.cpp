// Text, value and string-list parsers over arbitrary bytes: none may crash,
// hang, read outside its input or break its own round trips.
#include "Vexo/base/textutil.h"
#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/files/stringlist.h"
#include "fuzzcheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Reads the bytes as a binary list and writes it out, then reuses the list for the text form.
void FuzzStringList(const std::string& bytes)
{
    size_t pos = 0;
    StringList list;
    StringList::ReadBinary(list, [&](void* buffer, size_t size) {
        // Gives a short count, finally 0, once the input runs out. pos never passes the end, so
        // the subtraction cannot wrap.
        const size_t n = std::min(size, bytes.size() - pos);
        std::memcpy(buffer, bytes.data() + pos, n);
        pos += n;
        return n;
    });
    // Every line and its NUL came from the input.
    size_t used = 4;
    // Lines "ab" and "c" raise used from 4 to 9, which needs at least 8 input bytes; the spare one
    // allows for a last line without its NUL.
    for (const std::string& line : list.Lines()) used += line.size() + 1;
    Check(list.Empty() || used <= bytes.size() + 1);

    std::string written;
    StringList::WriteBinary(list, [&](const void* buffer, size_t size) {
        written.append(static_cast<const char*>(buffer), size);
        return size;
    });

    list.SetText(bytes, false);
    // The expected text stops at the first NUL and loses every CR: "a\r\nb\0c" becomes "a\nb".
    std::string plain(bytes.c_str());
    plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
    Check(list.GetText(false) == plain);
    list.SetText(bytes, true);
    list.GetText(true);
}

void FuzzEncodings(const std::string& bytes)
{
    std::u16string wide;
    // Only text the strict decoder accepts has a round trip to keep; other input goes on to the
    // calls below.
    if (TextUtil::DecodeUtf8(bytes, wide)) {
        std::string again;
        TextUtil::EncodeUtf8(wide, again);
        std::u16string back;
        Check(TextUtil::DecodeUtf8(again, back));
        // NUL units vanish on encoding; everything else comes back.
        wide.erase(std::remove(wide.begin(), wide.end(), u'\0'), wide.end());
        Check(back == wide);
    }
    TextUtil::DecodeUtf16(bytes.data(), bytes.size(), wide);
    TextUtil::Utf8BomLength(bytes.data(), bytes.size());
    TextUtil::Utf16BomLength(bytes.data(), bytes.size());

    // Whatever the bytes were, converting them to wide text and back must give UTF-8 that the
    // strict decoder accepts.
    const std::string utf8 = WideToUtf8(Utf8ToWide(bytes));
    std::u16string strict;
    Check(TextUtil::DecodeUtf8(utf8, strict));

    // Stepping one character at a time stays inside the text and ends.
    const int length = static_cast<int>(std::strlen(bytes.c_str()));
    // The length counts up to the first NUL though the whole string is passed, so for "ab\0c" the
    // position may not go beyond 2.
    int pos = 0;
    for (;;) {
        const int n = TextUtil::CharLength(bytes, pos);
        if (n == 0) break;
        pos += n;
        Check(pos <= length);
    }
    // The same walk over a bare pointer. The check runs before the next read, so a step over the
    // terminator is caught first.
    const char* p = bytes.c_str();
    while (*p) {
        const int n = TextUtil::Utf8CharLength(p);
        if (n == 0) break;
        p += n;
        Check(p <= bytes.c_str() + length);
    }
}

// Parses value after value from what the last call left over. Each call must shorten the text,
// even when no value was found, or a caller looping like this would hang; 64 rounds bound the
// time.
template <class T>
void ParseAll(std::string text)
{
    T value{};
    for (int i = 0; i < 64 && !text.empty(); ++i) {
        std::string rest = ParseValue(text, &value);
        Check(rest.size() < text.size());
        text.swap(rest);
    }
}

void FuzzValues(const std::string& bytes)
{
    ParseAll<int>(bytes);
    ParseAll<unsigned>(bytes);
    ParseAll<float>(bytes);
    ParseAll<double>(bytes);
    ParseAll<bool>(bytes);
    ParseAll<tm>(bytes);
    ParseAll<Point>(bytes);
    ParseAll<Vec3>(bytes);
    ParseAll<Vec4>(bytes);

    std::istringstream in(bytes);
    // Zeroed so that the calls below get defined fields even if the read stores nothing.
    tm t{};
    TimeUtil::ReadDateTime(in, t);
    std::ostringstream out;
    TimeUtil::WriteDateTime(out, t);
    // A copy, so the original date is still there to compare with the moved one.
    tm stepped = t;
    TimeUtil::AddDays(stepped, 1);
    TimeUtil::DiffSeconds(t, stepped);
    TimeUtil::WeekOfYear(t.tm_year, t.tm_mon, t.tm_mday);
    TimeUtil::FirstWeekdayOfMonth(t.tm_year, t.tm_mon);

    // Seven bytes split into 3 and 4; an empty input gives two empty strings.
    const size_t half = bytes.size() / 2;
    TimeUtil::SameWeek(bytes.substr(0, half), bytes.substr(half));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy keeps embedded NULs and adds a terminator, which the c_str() walks rely on.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FuzzStringList(bytes);
    FuzzEncodings(bytes);
    FuzzValues(bytes);
    return 0;
}
