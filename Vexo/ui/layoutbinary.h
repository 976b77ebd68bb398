#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/base/color.h"

class ByteSink;
class ByteSource;

// The primitive values of binary layout project files: little-endian 32-bit
// integers and floats, and strings ended by one NUL (no length, so a string
// is only as long as the bytes present). Each reader answers false when the
// data ends before the value does.
class LayoutBinary {
public:
    LayoutBinary() = delete;

    static bool ReadInt32(ByteSource& in, int32_t& value);
    static bool ReadFloat(ByteSource& in, float& value);
    static bool ReadColor(ByteSource& in, Color& color);
    // False when the data ends before the NUL; text then holds what was there.
    static bool ReadString(ByteSource& in, std::string& text);
    // A count, then that many strings; lines are made only for bytes present.
    static bool ReadLines(ByteSource& in, std::vector<std::string>& lines);

    static void WriteInt32(ByteSink& out, int32_t value);
    static void WriteFloat(ByteSink& out, float value);
    static void WriteColor(ByteSink& out, const Color& color);
    // The text up to its first NUL, then a NUL.
    static void WriteString(ByteSink& out, const std::string& text);
    static void WriteLines(ByteSink& out, const std::vector<std::string>& lines);

    // A path as project files store it: an absolute path made relative to
    // the current folder (the project file's while saving); a relative one
    // already is, and stays as it is.
    static std::string StoredPath(const std::string& path);
};
