#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/color.h"
#include "Vexo/files/stringlist.h"
#include "Vexo/ui/glyph.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/textstyle.h"

class ByteSink;
class ByteSource;

// Kind codes, as stored in a property and in binary project files.
enum PropertyKind : int32_t {
    PROP_NONE = -1,
    PROP_INT = 0,
    PROP_FLOAT = 1,
    PROP_BOOL = 2,
    PROP_STRING = 3,
    PROP_LINES = 4,
    PROP_ENUM = 5,
    PROP_COLOR = 6,
    PROP_FONT = 7,
    PROP_GLYPH = 8,
    // A string naming a file; binary project files store it as PROP_STRING
    // with the path made relative to the project's folder.
    PROP_FILE = 9,
};

// One named, typed value of a widget's layout state. The value is held twice:
// typed (only the field of the property's own kind means anything) and as a
// text form, which every constructor, FromText and every setter keep current.
class Property {
public:
    // Empty name, an int 0.
    Property() = default;
    Property(std::string name, int32_t value);
    Property(std::string name, float value);
    Property(std::string name, bool value);
    Property(std::string name, std::string value);
    Property(std::string name, const char* value);
    Property(std::string name, StringList lines);
    Property(std::string name, PropertyEnum value);
    Property(std::string name, const Color& value);
    Property(std::string name, const TextStyle& value);
    Property(std::string name, const Glyph& value);
    // Stores the text and the kind, then FromText.
    Property(std::string name, std::string text, int32_t kind);

    // Parses the text form into the value of the property's kind, then
    // rewrites the text from the value. Text that does not parse leaves the
    // value as it was. PROP_NONE and unknown kinds change nothing.
    void FromText();
    // Rewrites the text form from the value.
    void ToText();
    // Gives the glyph's image alpha blending when the image has alpha.
    void SetGlyphBlend();

    // A property record of a binary project file. Reading: false, with the
    // property in an unspecified but valid state, when the record is cut
    // short or its kind code is outside 0..9. A glyph's image path is
    // resolved through the current texture cache. Writing stores PROP_FILE
    // as PROP_STRING with the path relative to the current folder.
    bool ReadBinary(ByteSource& in);
    void WriteBinary(ByteSink& out) const;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int32_t GetKind() const { return kind_; }
    // Changes the kind only; the value and text stay.
    void SetKind(int32_t kind) { kind_ = kind; }
    const std::string& GetText() const { return text_; }
    // Stores the text, then FromText.
    void SetText(std::string text);

    // The typed fields. Each setter stores the value and rewrites the text
    // form (meaningful when the property has that kind).
    int32_t GetInt() const { return int_; }
    void SetInt(int32_t value);
    float GetFloat() const { return float_; }
    void SetFloat(float value);
    bool GetBool() const { return bool_; }
    void SetBool(bool value);
    const std::string& GetString() const { return string_; }
    void SetString(std::string value);
    const StringList& GetLines() const { return lines_; }
    void SetLines(StringList value);
    const PropertyEnum& GetEnum() const { return enum_; }
    void SetEnum(PropertyEnum value);
    const Color& GetColor() const { return color_; }
    void SetColor(const Color& value);
    const TextStyle& GetFont() const { return font_; }
    void SetFont(const TextStyle& value);
    const Glyph& GetGlyph() const { return glyph_; }
    void SetGlyph(const Glyph& value);

    // The text forms of the kinds whose forms are not plain printf output.
    static std::string FloatText(float value);
    static std::string FontText(const TextStyle& font);
    static std::string GlyphText(const Glyph& glyph);
    // Parses a font text form into font; false (font untouched) unless the
    // face and all four numbers are there.
    static bool ParseFont(const std::string& text, TextStyle& font);
    // "%x" at the front of the text (blanks skipped): false, value untouched,
    // when there is no hexadecimal number; kept to the low 32 bits.
    static bool ParseHex(const std::string& text, uint32_t& value);
    // "%d" likewise, held to the int range.
    static bool ParseInt(const std::string& text, int32_t& value);

private:
    std::string name_;
    std::string text_;
    int32_t kind_ = PROP_INT;
    float float_ = 0;
    int32_t int_ = 0;
    bool bool_ = false;
    Color color_{0.0f, 0.0f, 0.0f, 1.0f};
    std::string string_;
    StringList lines_;
    PropertyEnum enum_;
    TextStyle font_;
    Glyph glyph_;
};
