#include "Vexo/base/valuetext.h"

#include "Vexo/base/timeutil.h"

#include <locale>
#include <sstream>

namespace {

// Runs one extraction over the text (up to its first NUL) and hands back what
// the stream did not consume.
template <class Extract>
std::string ParseWith(const std::string& text, Extract extract)
{
    const std::string source(text.c_str());
    std::istringstream in(source);
    in.imbue(std::locale::classic());
    extract(in);
    if (in.fail() || in.eof()) return {};
    const std::streamoff pos = in.tellg();
    if (pos < 0 || static_cast<size_t>(pos) >= source.size()) return {};
    return source.substr(static_cast<size_t>(pos));
}

template <class Write>
std::string& AppendWith(std::string& text, Write write)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    write(out);
    if (!text.empty()) text += ' ';
    text += out.str();
    return text;
}

template <class T>
std::string ParseScalar(const std::string& text, T* value)
{
    if (!value) return {};
    return ParseWith(text, [value](std::istream& in) { in >> *value; });
}

template <class T>
std::string& AppendScalar(std::string& text, const T& value)
{
    return AppendWith(text, [&value](std::ostream& out) { out << value; });
}

}  // namespace

template <> std::string ParseValue<int>(const std::string& text, int* value) { return ParseScalar(text, value); }
template <> std::string ParseValue<unsigned>(const std::string& text, unsigned* value) { return ParseScalar(text, value); }
template <> std::string ParseValue<float>(const std::string& text, float* value) { return ParseScalar(text, value); }
template <> std::string ParseValue<double>(const std::string& text, double* value) { return ParseScalar(text, value); }
template <> std::string ParseValue<bool>(const std::string& text, bool* value) { return ParseScalar(text, value); }

template <> std::string ParseValue<tm>(const std::string& text, tm* value)
{
    if (!value) return {};
    return ParseWith(text, [value](std::istream& in) { TimeUtil::ReadDateTime(in, *value); });
}

template <> std::string ParseValue<Point>(const std::string& text, Point* value)
{
    if (!value) return {};
    return ParseWith(text, [value](std::istream& in) { ReadPoint(in, *value); });
}

template <> std::string ParseValue<Vec3>(const std::string& text, Vec3* value)
{
    if (!value) return {};
    return ParseWith(text, [value](std::istream& in) { ReadVector3(in, *value); });
}

template <> std::string ParseValue<Vec4>(const std::string& text, Vec4* value)
{
    if (!value) return {};
    return ParseWith(text, [value](std::istream& in) { in >> value->x >> value->y >> value->z >> value->w; });
}

template <> std::string& AppendValue<int>(std::string& text, const int& value) { return AppendScalar(text, value); }
template <> std::string& AppendValue<unsigned>(std::string& text, const unsigned& value) { return AppendScalar(text, value); }
template <> std::string& AppendValue<float>(std::string& text, const float& value) { return AppendScalar(text, value); }
template <> std::string& AppendValue<bool>(std::string& text, const bool& value) { return AppendScalar(text, value); }

template <> std::string& AppendValue<tm>(std::string& text, const tm& value)
{
    return AppendWith(text, [&value](std::ostream& out) { TimeUtil::WriteDateTime(out, value); });
}

template <> std::string& AppendValue<Vec3>(std::string& text, const Vec3& value)
{
    return AppendWith(text, [&value](std::ostream& out) { WriteVector3(out, value); });
}

template <> std::string& AppendValue<Vec4>(std::string& text, const Vec4& value)
{
    return AppendWith(text, [&value](std::ostream& out) {
        out << value.x << " " << value.y << " " << value.z << " " << value.w;
    });
}
