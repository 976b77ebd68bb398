/*
 * Keeps one named value, of the kind kind_ selects, in step with its text form. Typed constructors
 * and setters store the value and print it with ToText; incoming text goes through FromText, which
 * parses it and prints it again, so text_ ends in one normal spelling. The binary form follows the
 * same kinds through LayoutBinary, but names a glyph's image by path where the text uses its
 * address. Each printer or writer must list its fields in the order its parser or reader takes
 * them.
 */
#include "Vexo/ui/property.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Vexo/display/bytesink.h"
#include "Vexo/display/bytesource.h"
#include "Vexo/display/image.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/ui/layoutbinary.h"

namespace {

// Reads numbers and words one after another from a NUL-terminated text the
// way a formatted scan does: each field skips the white space before it.
class TextScanner {
public:
    // Keeps the pointer without copying, so the text must outlive the scanner.
    explicit TextScanner(const char* text) : p_(text) {}

    // Decimal only, so "0x10" reads as 0 and leaves "x10" unread. Larger numbers are clamped:
    // 3000000000 gives 2147483647. On false, value and position stay as they were.
    bool Int(int32_t& value)
    {
        char* end = nullptr;
        const long long v = std::strtoll(p_, &end, 10);
        if (end == p_)
            return false;
        p_ = end;
        value = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
        return true;
    }
    // "%x": optional sign and 0x; kept to the low 32 bits as a scan into an
    // unsigned int would.
    bool Hex(uint32_t& value)
    {
        // Digits beyond 32 bits are cut off and a minus wraps, so "1ffffffff" and "-1" both give
        // ffffffff.
        uint64_t v = 0;
        if (!Hex64(v))
            return false;
        value = static_cast<uint32_t>(v);
        return true;
    }
    bool Hex64(uint64_t& value)
    {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(p_, &end, 16);
        if (end == p_)
            return false;
        p_ = end;
        value = v;
        return true;
    }
    // strtof also accepts "inf" and "nan", so the value may not be finite.
    bool Float(float& value)
    {
        char* end = nullptr;
        const float v = std::strtof(p_, &end);
        if (end == p_)
            return false;
        p_ = end;
        value = v;
        return true;
    }
    // "%s": the next run of non-blank characters.
    bool Word(std::string& word)
    {
        while (*p_ != '\0' && IsBlank(*p_))
            ++p_;
        const char* start = p_;
        while (*p_ != '\0' && !IsBlank(*p_))
            ++p_;
        // The blanks are already skipped here, so even a failed call may have moved the position.
        if (p_ == start)
            return false;
        word.assign(start, p_);
        return true;
    }

private:
    static bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    const char* p_;
};

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Only for the fixed formats of this file.
std::string Printf(const char* format, ...)
{
    char buffer[128];
    va_list args;
    va_start(args, format);
    // n is the full length without the NUL, even when the buffer was too small: 127 characters
    // fit, 128 take the second pass.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up args, so the list has to be started again.
    va_start(args, format);
    std::vsnprintf(&text[0], text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(n));
    return text;
}

// The floats of the text forms print with half a unit of their last
// decimal added in single precision, so that a value stored as 0.4999996
// still reads 0.500000.
double Nudged(float value)
{
    // The sum is made in float before widening. From 16 upward the step between floats is too wide
    // for it to change anything.
    return static_cast<double>(value + 0.0000005f);
}

// The glyph text form names its image by address. An address read back is
// taken only when it is an image the current texture cache holds, so a text
// from elsewhere can never make a glyph point at something that is not one.
Image* LiveImage(uint64_t address)
{
    if (address == 0)
        return nullptr;
    TextureCache* cache = TextureCache::Current();
    if (!cache)
        return nullptr;
    // The number is only compared with the cache's own pointers, not followed; without a match the
    // glyph gets no image.
    for (Image* image = cache->First(); image; image = cache->Next()) {
        if (reinterpret_cast<uintptr_t>(image) == address)
            return image;
    }
    return nullptr;
}

// Whole degrees, truncated toward zero, kept within one turn (sign kept);
// a rotation that is not a number stores as 0.
int32_t WholeDegrees(float rotation)
{
    // fmod of an infinity is NaN, and converting NaN to an integer is undefined.
    if (!std::isfinite(rotation))
        return 0;
    // 450 becomes 90 and -725.5 becomes -5. The result lies within -359 to 359, which fits the 14
    // signed bits it is stored in.
    return static_cast<int32_t>(std::trunc(std::fmod(static_cast<double>(rotation), 360.0)));
}

// The glyph options of the binary form: bit 1 Stretch, bit 2 Brightness,
// bits 8-15 the alpha, 16-17 the flip, 18-31 the rotation.
uint32_t BinaryGlyphOptions(const Glyph& glyph)
{
    const float a = glyph.tint.a;
    // The test is !(a > 0) so that NaN also ends as 0. Fractions are truncated: 0.5 gives 127,
    // which reads back as about 0.498.
    const uint32_t alpha = !(a > 0) ? 0u : a >= 1 ? 255u : static_cast<uint32_t>(a * 255.0f);
    // The rotation is shifted as unsigned, so a negative one keeps its low 14 bits, with the sign
    // in bit 31.
    return static_cast<uint32_t>(glyph.Options()) | alpha << 8 | (static_cast<uint32_t>(glyph.flip) & 3u) << 16 |
           static_cast<uint32_t>(WholeDegrees(glyph.rotation)) << 18;
}

void SetFromBinaryGlyphOptions(Glyph& glyph, uint32_t options)
{
    glyph.SetOptions(static_cast<int32_t>(options));
    // The packed word holds no red, green or blue, so a loaded glyph is white with the saved
    // alpha.
    glyph.tint = Color(1.0f, 1.0f, 1.0f, static_cast<float>((options >> 8) & 0xFF) / 255.0f);
    glyph.flip = static_cast<int32_t>((options >> 16) & 3u);
    // The top 14 bits are a signed number.
    glyph.rotation = static_cast<float>(static_cast<int32_t>(options) >> 18);
}

} // namespace

Property::Property(std::string name, int32_t value) : name_(std::move(name)), kind_(PROP_INT), int_(value)
{
    ToText();
}

Property::Property(std::string name, float value) : name_(std::move(name)), kind_(PROP_FLOAT), float_(value)
{
    ToText();
}

Property::Property(std::string name, bool value) : name_(std::move(name)), kind_(PROP_BOOL), bool_(value)
{
    ToText();
}

Property::Property(std::string name, std::string value)
    : name_(std::move(name)), kind_(PROP_STRING), string_(std::move(value))
{
    ToText();
}

// A null pointer is replaced first, because building a std::string from null is undefined.
Property::Property(std::string name, const char* value) : Property(std::move(name), std::string(value ? value : ""))
{
}

Property::Property(std::string name, StringList lines)
    : name_(std::move(name)), kind_(PROP_LINES), lines_(std::move(lines))
{
    ToText();
}

Property::Property(std::string name, PropertyEnum value)
    : name_(std::move(name)), kind_(PROP_ENUM), enum_(std::move(value))
{
    ToText();
}

Property::Property(std::string name, const Color& value) : name_(std::move(name)), kind_(PROP_COLOR), color_(value)
{
    ToText();
}

Property::Property(std::string name, const TextStyle& value)
    : name_(std::move(name)), kind_(PROP_FONT), font_(value)
{
    ToText();
}

Property::Property(std::string name, const Glyph& value) : name_(std::move(name)), kind_(PROP_GLYPH), glyph_(value)
{
    ToText();
}

// An int given as " 12abc" ends up with the value 12 and the text "12".
Property::Property(std::string name, std::string text, int32_t kind)
    : name_(std::move(name)), text_(std::move(text)), kind_(kind)
{
    FromText();
}

void Property::FromText()
{
    // The text counts up to its first NUL.
    const char* text = text_.c_str();
    // text points into text_, so text_ must not change before ToText at the end.
    TextScanner scan(text);
    switch (kind_) {
    case PROP_INT:
        // When the scan fails the old value stays, and ToText puts its text back.
        scan.Int(int_);
        break;
    case PROP_FLOAT:
        scan.Float(float_);
        break;
    case PROP_BOOL: {
        std::string word;
        // Only the exact word counts, so "True" gives false; a blank text keeps the old value.
        if (scan.Word(word))
            bool_ = word == "true";
        break;
    }
    case PROP_STRING:
    case PROP_FILE:
        string_ = text;
        break;
    case PROP_LINES:
        lines_.SetText(text_, true);
        break;
    case PROP_ENUM: {
        std::string word;
        scan.Word(word);
        // The text carries just the selected name, so the list of names must already be in place.
        enum_.index = enum_.IndexOf(word);
        break;
    }
    case PROP_COLOR: {
        uint32_t packed = 0;
        if (scan.Hex(packed))
            color_ = Color::FromPacked(packed);
        break;
    }
    case PROP_FONT:
        ParseFont(text, font_);
        break;
    case PROP_GLYPH: {
        float x = 0, y = 0, w = 0, h = 0, rotation = 0;
        uint32_t options = 0, tint = 0;
        uint64_t image = 0;
        int32_t flip = 0;
        // All nine fields go into locals first, so a text that breaks off leaves the glyph as it
        // was. Options, tint and image are hexadecimal, the rest decimal, as GlyphText prints
        // them.
        if (scan.Float(x) && scan.Float(y) && scan.Float(w) && scan.Float(h) && scan.Hex(options) &&
            scan.Hex(tint) && scan.Hex64(image) && scan.Int(flip) && scan.Float(rotation)) {
            glyph_.SetOptions(static_cast<int32_t>(options));
            glyph_.x = x;
            glyph_.y = y;
            glyph_.width = w;
            glyph_.height = h;
            glyph_.tint = Color::FromPacked(tint);
            glyph_.image = LiveImage(image);
            glyph_.flip = flip & 3;
            glyph_.rotation = rotation;
        }
        break;
    }
    default:
        // PROP_NONE and codes no kind has: nothing to parse or print.
        return;
    }
    ToText();
}

// Prints only the field kind_ selects. Kinds without a value keep the text they have.
void Property::ToText()
{
    switch (kind_) {
    case PROP_INT:
        text_ = std::to_string(int_);
        break;
    case PROP_FLOAT:
        text_ = FloatText(float_);
        break;
    case PROP_BOOL:
        text_ = bool_ ? "true" : "false";
        break;
    case PROP_STRING:
    case PROP_FILE:
        text_ = string_;
        break;
    case PROP_LINES:
        text_ = lines_.GetText(true);
        break;
    case PROP_ENUM:
        text_ = enum_.SelectedName();
        break;
    case PROP_COLOR:
        text_ = Printf("%x", Color::Pack(color_));
        break;
    case PROP_FONT:
        text_ = FontText(font_);
        break;
    case PROP_GLYPH:
        text_ = GlyphText(glyph_);
        SetGlyphBlend();
        break;
    default:
        break;
    }
}

// The blend mode is set on the image, not the glyph, so it reaches other glyphs drawing the same
// image. An image without alpha keeps its mode.
void Property::SetGlyphBlend()
{
    if (glyph_.image && glyph_.image->HasAlpha())
        glyph_.image->SetBlendMode(1);
}

std::string Property::FloatText(float value)
{
    return Printf("%f", Nudged(value));
}

std::string Property::FontText(const TextStyle& font)
{
    // ParseFont ends the face at the first blank, so blanks travel as percent signs: "Arial Black"
    // becomes "Arial%Black".
    std::string face = font.face.c_str();
    for (char& c : face) {
        if (c == ' ')
            c = '%';
    }
    return Printf("%s %d %x %x %x", face.c_str(), font.size, Color::Pack(font.textColor),
                  Color::Pack(font.shadowColor), font.GetFlags());
}

std::string Property::GlyphText(const Glyph& glyph)
{
    // A null image prints as 0, which LiveImage turns back into null. The rotation keeps two
    // decimals and is not nudged.
    return Printf("%f %f %f %f %x %x %" PRIxPTR " %d %.2f", Nudged(glyph.x), Nudged(glyph.y), Nudged(glyph.width),
                  Nudged(glyph.height), static_cast<unsigned>(glyph.Options()), glyph.tint.ToRGBA32(),
                  reinterpret_cast<uintptr_t>(glyph.image), glyph.flip & 3, static_cast<double>(glyph.rotation));
}

bool Property::ParseFont(const std::string& text, TextStyle& font)
{
    const char* begin = text.c_str();
    // Searching for the blank, rather than scanning a word, lets an empty face through: the text
    // then starts with the blank.
    const char* blank = std::strchr(begin, ' ');
    if (!blank)
        return false;
    TextScanner scan(blank + 1);
    int32_t size = 0;
    uint32_t textColor = 0, shadowColor = 0, flags = 0;
    if (!(scan.Int(size) && scan.Hex(textColor) && scan.Hex(shadowColor) && scan.Hex(flags)))
        return false;
    std::string face(begin, blank);
    for (char& c : face) {
        if (c == '%')
            c = ' ';
    }
    // Reached only when all four numbers were read, so a broken text leaves font untouched.
    font.face = std::move(face);
    font.size = size;
    font.textColor = Color::FromPacked(textColor);
    font.shadowColor = Color::FromPacked(shadowColor);
    font.SetFlags(flags);
    return true;
}

// Reads the number at the start and ignores what follows; value is untouched on false.
bool Property::ParseHex(const std::string& text, uint32_t& value)
{
    return TextScanner(text.c_str()).Hex(value);
}

bool Property::ParseInt(const std::string& text, int32_t& value)
{
    return TextScanner(text.c_str()).Int(value);
}

void Property::SetText(std::string text)
{
    text_ = std::move(text);
    FromText();
}

// The setters leave kind_ alone. On a property of another kind the value is stored, but the text
// still shows the field of its own kind.
void Property::SetInt(int32_t value)
{
    int_ = value;
    ToText();
}

void Property::SetFloat(float value)
{
    float_ = value;
    ToText();
}

void Property::SetBool(bool value)
{
    bool_ = value;
    ToText();
}

void Property::SetString(std::string value)
{
    string_ = std::move(value);
    ToText();
}

void Property::SetLines(StringList value)
{
    lines_ = std::move(value);
    ToText();
}

void Property::SetEnum(PropertyEnum value)
{
    enum_ = std::move(value);
    ToText();
}

void Property::SetColor(const Color& value)
{
    color_ = value;
    ToText();
}

void Property::SetFont(const TextStyle& value)
{
    font_ = value;
    ToText();
}

void Property::SetGlyph(const Glyph& value)
{
    glyph_ = value;
    ToText();
}

bool Property::ReadBinary(ByteSource& in)
{
    // The kind decides the layout of what follows, so it has to come first. Both fields are
    // overwritten at once: after false the property may mix new parts with old ones, and text_ is
    // still the old text.
    if (!LayoutBinary::ReadString(in, name_) || !LayoutBinary::ReadInt32(in, kind_))
        return false;
    bool ok = false;
    switch (kind_) {
    case PROP_INT:
        ok = LayoutBinary::ReadInt32(in, int_);
        break;
    case PROP_FLOAT:
        ok = LayoutBinary::ReadFloat(in, float_);
        break;
    case PROP_BOOL: {
        int32_t v = 0;
        ok = LayoutBinary::ReadInt32(in, v);
        bool_ = v != 0;
        break;
    }
    case PROP_STRING:
    case PROP_FILE:
        ok = LayoutBinary::ReadString(in, string_);
        break;
    case PROP_LINES:
        ok = LayoutBinary::ReadLines(in, lines_.Lines());
        break;
    case PROP_ENUM:
        enum_ = PropertyEnum();
        ok = LayoutBinary::ReadLines(in, enum_.names) && LayoutBinary::ReadInt32(in, enum_.index);
        // An index the names cannot back selects nothing.
        if (enum_.index < -1 || enum_.index >= static_cast<int32_t>(enum_.names.size()))
            enum_.index = -1;
        break;
    case PROP_COLOR:
        ok = LayoutBinary::ReadColor(in, color_);
        break;
    case PROP_FONT: {
        int32_t flags = 0;
        // Reset so that nothing of the previous font survives a short read.
        font_ = TextStyle();
        ok = LayoutBinary::ReadString(in, font_.face) && LayoutBinary::ReadInt32(in, font_.size) &&
             LayoutBinary::ReadColor(in, font_.textColor) && LayoutBinary::ReadColor(in, font_.shadowColor) &&
             LayoutBinary::ReadInt32(in, flags);
        font_.SetFlags(static_cast<uint32_t>(flags));
        break;
    }
    case PROP_GLYPH: {
        glyph_ = Glyph();
        int32_t options = 0;
        std::string path;
        ok = LayoutBinary::ReadFloat(in, glyph_.x) && LayoutBinary::ReadFloat(in, glyph_.y) &&
             LayoutBinary::ReadFloat(in, glyph_.width) && LayoutBinary::ReadFloat(in, glyph_.height) &&
             LayoutBinary::ReadInt32(in, options) && LayoutBinary::ReadString(in, path);
        // Leaves before Acquire, so a path cut short does not reach the cache.
        if (!ok)
            break;
        SetFromBinaryGlyphOptions(glyph_, static_cast<uint32_t>(options));
        // Without a current cache the glyph keeps its rectangle and options but has no image.
        TextureCache* cache = TextureCache::Current();
        if (!path.empty() && cache)
            glyph_.image = cache->Acquire(path);
        break;
    }
    default:
        // No value layout to follow: whatever comes next cannot be read.
        return false;
    }
    if (!ok)
        return false;
    // The file holds no text form, so it is made here; for a glyph this also sets the blend mode
    // of the image just acquired.
    ToText();
    return true;
}

void Property::WriteBinary(ByteSink& out) const
{
    LayoutBinary::WriteString(out, name_);
    // A file path is saved under the string kind and so comes back as PROP_STRING. The switch
    // still goes by kind_, which is how the path gets made relative.
    out.AppendU32(static_cast<uint32_t>(kind_ == PROP_FILE ? PROP_STRING : kind_));
    switch (kind_) {
    case PROP_INT:
        LayoutBinary::WriteInt32(out, int_);
        break;
    case PROP_FLOAT:
        LayoutBinary::WriteFloat(out, float_);
        break;
    case PROP_BOOL:
        out.AppendU32(bool_ ? 1 : 0);
        break;
    case PROP_STRING:
        LayoutBinary::WriteString(out, string_);
        break;
    case PROP_FILE:
        LayoutBinary::WriteString(out, LayoutBinary::StoredPath(string_));
        break;
    case PROP_LINES:
        LayoutBinary::WriteLines(out, lines_.Lines());
        break;
    case PROP_ENUM:
        LayoutBinary::WriteLines(out, enum_.names);
        LayoutBinary::WriteInt32(out, enum_.index);
        break;
    case PROP_COLOR:
        LayoutBinary::WriteColor(out, color_);
        break;
    case PROP_FONT:
        LayoutBinary::WriteString(out, font_.face);
        LayoutBinary::WriteInt32(out, font_.size);
        LayoutBinary::WriteColor(out, font_.textColor);
        LayoutBinary::WriteColor(out, font_.shadowColor);
        out.AppendU32(font_.GetFlags());
        break;
    case PROP_GLYPH:
        LayoutBinary::WriteFloat(out, glyph_.x);
        LayoutBinary::WriteFloat(out, glyph_.y);
        LayoutBinary::WriteFloat(out, glyph_.width);
        LayoutBinary::WriteFloat(out, glyph_.height);
        out.AppendU32(BinaryGlyphOptions(glyph_));
        // The path stands for the image, since an address means nothing in another run. With no
        // image a string is still written, because the reader expects one after the options.
        LayoutBinary::WriteString(out,
                                  glyph_.image ? LayoutBinary::StoredPath(glyph_.image->GetPath()) : std::string());
        break;
    default:
        break;
    }
}
