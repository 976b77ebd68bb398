#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Conversions between the program's multibyte text (UTF-8 once the shell has
// started) and UTF-16 wide text for the platform's wide calls. Both stop at the
// first NUL of their input. Sequences that are not valid in the code page
// become U+FFFD, as the platform's converters do by default.
std::u16string Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::u16string& text);

// Byte-level helpers at the edges of the program: files with or without a
// byte-order mark, the UTF-8 writer, and stepping through text one visible
// character at a time.
class TextUtil {
public:
    static constexpr uint32_t kUtf8CodePage = 65001;

    // The program's code page. Starts as the system's code page; the shell's
    // entry routine sets it to 65001 before any other thread runs. Code pages
    // other than 65001 are converted and stepped as UTF-8 on this platform.
    static uint32_t CodePage();
    static void SetCodePage(uint32_t codePage);
    static uint32_t SystemCodePage();

    // Writes every UTF-16 unit by itself (surrogates become two three-byte
    // sequences); NUL units are dropped. The out text is replaced.
    static void EncodeUtf8(const std::u16string& wide, std::string& out);

    // False on an invalid sequence; out then holds what was decoded before it.
    // Over-long forms and encoded surrogates are decoded as they stand.
    static bool DecodeUtf8(const std::string& text, std::u16string& out);
    static bool DecodeUtf8(const char* bytes, size_t byteCount, std::u16string& out);

    // Little-endian units; a trailing odd byte is ignored. False when a low
    // surrogate stands where a character must begin.
    static bool DecodeUtf16(const void* bytes, size_t byteCount, std::u16string& out);

    // 3 for EF BB BF, 2 for FF FE at the start of the given bytes, else 0.
    static int Utf8BomLength(const void* bytes, size_t byteCount);
    static int Utf16BomLength(const void* bytes, size_t byteCount);

    // Byte length of the character at p in NUL-terminated text, 0 when invalid
    // (callers stop stepping there). Never reads past the terminating NUL.
    static int CharLengthAt(const char* p);
    // One visible character of NUL-terminated UTF-8: a code point plus a
    // following variation selector or skin-tone modifier, and joined
    // (U+200D) sequences. 1 at the terminating NUL, 0 when invalid.
    static int Utf8CharLength(const char* p);

    // Length of the character at byte position pos of the text (up to its
    // first NUL); 0 at or past the end, for a negative position, or when
    // the sequence there is invalid.
    static int CharLength(const char* text, int pos);
    static int CharLength(const std::string& text, int pos);
    // The same for a walk forward through one unchanged text: the first
    // `clean` bytes are known to hold no NUL (start with 0), so only the bytes
    // after them are searched, and a walk from start to end costs linear time
    // instead of searching from byte 0 at every step.
    static int CharLength(const std::string& text, int pos, int& clean);
};
