#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "Vexo/base/valuetext.h"

// Cuts a text at one delimiter character. Empty pieces (from a leading or
// trailing delimiter, or two in a row) give no item. StringSplitter<int> and
// StringSplitter<float> read each piece as a number with ParseValue; a piece
// holding no number gives 0.
template <class T = std::string>
class StringSplitter {
public:
    StringSplitter() = default;
    StringSplitter(const std::string& text, char delimiter) { Split(text, delimiter); }

    void Split(const std::string& text, char delimiter)
    {
        delimiter_ = delimiter;
        items_.clear();
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(delimiter, start);
            if (end == std::string::npos) end = text.size();
            if (end > start) items_.push_back(Convert(text.substr(start, end - start)));
            start = end + 1;
        }
    }

    int Count() const { return static_cast<int>(items_.size()); }
    const std::vector<T>& Items() const { return items_; }
    const T& operator[](size_t index) const { return items_[index]; }
    char Delimiter() const { return delimiter_; }

private:
    static T Convert(std::string piece)
    {
        if constexpr (std::is_same_v<T, std::string>) {
            return piece;
        } else {
            T value{};
            ParseValue<T>(piece, &value);
            return value;
        }
    }

    std::vector<T> items_;
    char delimiter_ = ',';
};
