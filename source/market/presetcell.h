#pragma once
#include <string>

// Cell values of the reference tables, read and written exactly as
// ParseValue / AppendValue do (decimal integers, floats in six significant
// digits, flags as 0 or 1), with a quick path for the plain numbers that
// make up almost every cell: a table of thousands of rows is read at start-up.
class PresetCell {
public:
    PresetCell() = delete;

    // As ParseValue: an empty or blank text leaves the value unchanged; a
    // text that does not begin with a number gives 0.
    static void ReadInt(const std::string& text, int& value);
    static void ReadFloat(const std::string& text, float& value);
    static void ReadBool(const std::string& text, bool& value);

    static std::string IntText(int value);
    static std::string FloatText(float value);
    static std::string BoolText(bool value) { return value ? "1" : "0"; }
};
