#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The value of an enumerated layout property: the allowed names in index
// order and the selected one.
struct PropertyEnum {
    PropertyEnum() = default;
    PropertyEnum(std::vector<std::string> names_, int32_t index_) : index(index_), names(std::move(names_)) {}

    // Position of the first name equal to name (exact), or -1.
    int32_t IndexOf(const std::string& name) const;
    // The selected name, or the empty text when nothing valid is selected.
    std::string SelectedName() const;

    bool operator==(const PropertyEnum& o) const { return text == o.text && index == o.index && names == o.names; }
    bool operator!=(const PropertyEnum& o) const { return !(*this == o); }

    // Carried with the value, never interpreted.
    std::string text;
    // -1 when nothing is selected.
    int32_t index = -1;
    std::vector<std::string> names;
};
