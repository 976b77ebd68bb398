/*
 * Converts single values to and from the bytes of a project file. Floats travel as the bits of an
 * integer and colours as four floats, so everything but strings rests on the 32-bit integer. A
 * sequence of reads must follow the order of the writes, since nothing in the data marks a value's
 * type.
 */
#include "Vexo/ui/layoutbinary.h"

#include <cstring>

#include "Vexo/display/bytesink.h"
#include "Vexo/display/bytesource.h"
#include "Vexo/files/path.h"
#include "Vexo/files/stringlist.h"

bool LayoutBinary::ReadInt32(ByteSource& in, int32_t& value)
{
    uint8_t b[4];
    if (!in.ReadExact(b, sizeof b))
        return false;
    // The top byte is made unsigned before the shift, which would overflow an int from 0x80 up.
    // Bytes 78 56 34 12 give 0x12345678.
    value = static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool LayoutBinary::ReadFloat(ByteSource& in, float& value)
{
    int32_t bits = 0;
    if (!ReadInt32(in, bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool LayoutBinary::ReadColor(ByteSource& in, Color& color)
{
    return ReadFloat(in, color.r) && ReadFloat(in, color.g) && ReadFloat(in, color.b) && ReadFloat(in, color.a);
}

bool LayoutBinary::ReadString(ByteSource& in, std::string& text)
{
    text.clear();
    for (;;) {
        const int c = in.GetByte();
        if (c < 0)
            return false;
        if (c == 0)
            return true;
        text += static_cast<char>(c);
    }
}

bool LayoutBinary::ReadLines(ByteSource& in, std::vector<std::string>& lines)
{
    StringList list;
    const bool ok =
        StringList::ReadBinary(list, [&in](void* buffer, size_t size) { return in.Read(buffer, size); });
    // The caller's lines are replaced even on failure, by whatever the list took in.
    lines = std::move(list.Lines());
    return ok;
}

void LayoutBinary::WriteInt32(ByteSink& out, int32_t value)
{
    out.AppendU32(static_cast<uint32_t>(value));
}

void LayoutBinary::WriteFloat(ByteSink& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    out.AppendU32(bits);
}

void LayoutBinary::WriteColor(ByteSink& out, const Color& color)
{
    WriteFloat(out, color.r);
    WriteFloat(out, color.g);
    WriteFloat(out, color.b);
    WriteFloat(out, color.a);
}

void LayoutBinary::WriteString(ByteSink& out, const std::string& text)
{
    // Cut at the first NUL, because a reader would take anything after it for the next value.
    out.Append(text.c_str(), std::strlen(text.c_str()) + 1);
}

void LayoutBinary::WriteLines(ByteSink& out, const std::vector<std::string>& lines)
{
    out.AppendU32(static_cast<uint32_t>(lines.size()));
    for (const std::string& line : lines)
        WriteString(out, line);
}

std::string LayoutBinary::StoredPath(const std::string& path)
{
    // A leading slash of either kind or a drive colon counts as absolute.
    const bool absolute = (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
                          (path.size() > 1 && path[1] == ':');
    return absolute ? Path::RelativeToCurrentDirectory(path) : path;
}
