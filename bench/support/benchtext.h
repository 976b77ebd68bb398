#pragma once
// Notice-like text for the benchmarks: words of one, two and three-byte
// characters.
#include <cstddef>
#include <string>

namespace benchtext {

inline const char* const kWords[] = {"market", "index", "\xe5\x8f\xb0\xe7\xa9\x8d\xe9\x9b\xbb", "volume",
                                     "up", "closing", "\xe6\x88\x90\xe4\xba\xa4\xe9\x87\x8f", "a"};
inline constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// One paragraph: words and spaces until it holds at least `bytes` bytes.
inline std::string Paragraph(size_t bytes)
{
    std::string text;
    for (size_t i = 0; text.size() < bytes; ++i) {
        text += kWords[i % kWordCount];
        text += ' ';
    }
    return text;
}

// `words` words in lines of 37.
inline std::string WordLines(int words)
{
    std::string text;
    for (int i = 0; i < words; ++i) {
        text += kWords[i % kWordCount];
        text += (i % 37 == 36) ? "\n" : " ";
    }
    return text;
}

}  // namespace benchtext
