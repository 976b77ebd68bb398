#pragma once
#include <cstddef>
#include <string>
#include <string_view>

class MarkupNode;

// One data-centre row read by column position: the elements of an array, or
// the members of an object in the order written. A column past the row's end
// reads as the empty text, so no reader ever steps outside the row.
class DataRow {
public:
    explicit DataRow(MarkupNode& row) : row_(row) {}

    size_t Count() const;
    const std::string& Text(size_t column) const;
    // The same without making a string of the value (valid while the row
    // is unchanged): what the number readers use.
    std::string_view View(size_t column) const;
    bool Missing(size_t column) const { return View(column).empty(); }

    // The number at the front of the column's text; an empty or unreadable
    // text leaves *value as it was.
    void Read(size_t column, int* value) const;
    void Read(size_t column, float* value) const;
    void Read(size_t column, double* value) const;

    int Int(size_t column) const
    {
        int value = 0;
        Read(column, &value);
        return value;
    }

private:
    MarkupNode& row_;
};
