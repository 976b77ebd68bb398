/*
 * Ties a design object to a live widget through a list of named, typed properties, and moves that
 * list to and from binary records and XML. RebuildProperties refills the list from the widget, and
 * ApplyProperties pushes the list back into it. Reading therefore merges into the list first and
 * applies afterwards, while writing first rebuilds the list, which discards values that were set
 * there but not applied. The list built from the widget fixes which names and kinds are accepted:
 * a value read for an unknown name is dropped and can be counted.
 */
#include "Vexo/ui/yrobject.h"

#include <cmath>
#include <functional>

#include "Vexo/base/valuetext.h"
#include "Vexo/display/bytesink.h"
#include "Vexo/display/bytesource.h"
#include "Vexo/display/image.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/layoutbinary.h"
#include "Vexo/ui/widgetfactory.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/ui/yrtypename.h"

namespace {

// MergeProperty treats these two kinds as interchangeable, since both hold text.
bool IsTextKind(int32_t kind)
{
    return kind == PROP_STRING || kind == PROP_FILE;
}

// Older layouts stored positions and sizes as fractions of an 800 x 600
// screen: widths and "Left" scale by 800, everything else by 600.
bool ScreenFractionToPixels(const std::string& name, float fraction, int32_t& pixels)
{
    // The name test is a substring match, so any name containing "Width" scales by 800, but only
    // the exact name "Left" does. A "Left" of 0.25 gives 200 and a "Top" of 0.25 gives 150.
    const double scale = (name.find("Width") != std::string::npos || name == "Left") ? 800.0 : 600.0;
    const double v = std::trunc(static_cast<double>(fraction) * scale);
    // Must come before the cast: converting a NaN or a double outside the int32_t range to an
    // integer is undefined.
    if (!std::isfinite(v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    pixels = static_cast<int32_t>(v);
    return true;
}

// Null means the child element is missing, which callers keep apart from one that is present but
// empty. The pointer refers into the node, so it is good only while that node lives unchanged.
const std::string* ChildValue(MarkupNode& element, const char* name)
{
    const MarkupNode* child = element.FindChild(name);
    return child ? &child->Value() : nullptr;
}

std::string IntText(int value)
{
    std::string text;
    return AppendValue<int>(text, value);
}

Glyph GlyphFromXml(MarkupNode& element)
{
    Glyph glyph;
    // The four numbers share one text: each call returns what is left of it for the next, so the
    // order x, y, width, height matters and must match GlyphToXml.
    if (const std::string* uv = ChildValue(element, "UV")) {
        std::string rest = ParseValue<float>(*uv, &glyph.x);
        rest = ParseValue<float>(rest, &glyph.y);
        rest = ParseValue<float>(rest, &glyph.width);
        ParseValue<float>(rest, &glyph.height);
    }
    if (const std::string* v = ChildValue(element, "Stretch"))
        ParseValue<bool>(*v, &glyph.Stretch);
    if (const std::string* v = ChildValue(element, "Brightness"))
        ParseValue<bool>(*v, &glyph.Brightness);
    if (const std::string* v = ChildValue(element, "Transparency")) {
        int transparency = 0;
        ParseValue<int>(*v, &transparency);
        // Transparency runs opposite to alpha: 0 gives alpha 1, 255 gives 0, and 51 gives 0.8.
        glyph.tint.a = 1.0f - static_cast<float>(transparency) / 255.0f;
    }
    if (const std::string* v = ChildValue(element, "Color")) {
        unsigned packed = 4294967295u;
        ParseValue<unsigned>(*v, &packed);
        // Replaces the whole tint, alpha included, so when an element has both, Color wins over
        // Transparency. Reading them in the other order would change the result.
        glyph.tint = Color::FromPacked(packed);
    }
    if (const std::string* v = ChildValue(element, "Bitmap")) {
        // With no current texture cache the glyph keeps its other fields but has no image.
        TextureCache* cache = TextureCache::Current();
        glyph.image = cache ? cache->Acquire(*v) : nullptr;
    }
    if (const std::string* v = ChildValue(element, "Flip")) {
        ParseValue<int>(*v, &glyph.flip);
        // Keeps the two low bits, so the result is in 0..3 whatever the text held; 5 becomes 1.
        glyph.flip &= 3;
    }
    if (const std::string* v = ChildValue(element, "Rotation"))
        ParseValue<float>(*v, &glyph.rotation);
    return glyph;
}

TextStyle FontFromXml(MarkupNode& element)
{
    TextStyle font;
    if (const std::string* v = ChildValue(element, "Name"))
        font.face = *v;
    if (const std::string* v = ChildValue(element, "Size"))
        ParseValue<int>(*v, &font.size);
    // Shared by the three hex fields below. Each is assigned only when its element exists and
    // ParseHex accepts the text, so a bad value leaves the TextStyle default and not the number of
    // the field before.
    uint32_t packed = 0;
    if (const std::string* v = ChildValue(element, "Color"); v && Property::ParseHex(*v, packed))
        font.textColor = Color::FromPacked(packed);
    if (const std::string* v = ChildValue(element, "ShadowColor"); v && Property::ParseHex(*v, packed))
        font.shadowColor = Color::FromPacked(packed);
    if (const std::string* v = ChildValue(element, "Flags"); v && Property::ParseHex(*v, packed))
        font.SetFlags(packed);
    return font;
}

void GlyphToXml(const Glyph& glyph, MarkupNode& element)
{
    element.AddChild("Bitmap", glyph.image ? LayoutBinary::StoredPath(glyph.image->GetPath()) : std::string());
    std::string uv;
    AppendValue<float>(uv, glyph.x);
    AppendValue<float>(uv, glyph.y);
    AppendValue<float>(uv, glyph.width);
    AppendValue<float>(uv, glyph.height);
    element.AddChild("UV", uv);
    element.AddChild("Stretch", glyph.Stretch ? "1" : "0");
    element.AddChild("Brightness", glyph.Brightness ? "1" : "0");
    // Written in decimal, because GlyphFromXml reads it with ParseValue<unsigned>; the font
    // colours go through ParseHex and are written in hex.
    element.AddChild("Color", std::to_string(glyph.tint.ToRGBA32()));
    element.AddChild("Flip", IntText(glyph.flip));
    std::string rotation;
    element.AddChild("Rotation", AppendValue<float>(rotation, glyph.rotation));
}

// With eightDigits the leading zeros stay, so 0xff00 becomes "0000ff00"; without it the same value
// becomes "ff00". Eight digits and the terminator fit the buffer with room to spare.
std::string Hex(uint32_t value, bool eightDigits)
{
    char text[16];
    std::snprintf(text, sizeof text, eightDigits ? "%08x" : "%x", value);
    return text;
}

void FontToXml(const TextStyle& font, MarkupNode& element)
{
    element.AddChild("Name", font.face);
    element.AddChild("Size", IntText(font.size));
    element.AddChild("Color", Hex(Color::Pack(font.textColor), true));
    element.AddChild("ShadowColor", Hex(Color::Pack(font.shadowColor), true));
    element.AddChild("Flags", Hex(font.GetFlags(), false));
}

} // namespace

// Leaves the object without a widget and with an empty list; the other constructor and Create fill
// in both. A null project is allowed and gives a null manager.
YRObject::YRObject(YRProject* project, int32_t type, std::string name)
    : manager_(project ? project->GetControlManager() : nullptr), name_(std::move(name)), type_(type),
      project_(project)
{
}

YRObject::YRObject(YRProject* project, RefPtr<Control> control, int32_t type, std::string name)
    : YRObject(project, type, std::move(name))
{
    // The widget has to be in place first: RebuildProperties leaves the list empty when there is
    // none.
    control_ = std::move(control);
    RebuildProperties();
}

// The widget is made before the object, so a type with no registered creator gives null and never
// an object without a widget.
std::unique_ptr<YRObject> YRObject::Create(YRProject* project, int32_t type, std::string name)
{
    RefPtr<Control> control = WidgetFactory::Create(type);
    if (!control)
        return nullptr;
    std::unique_ptr<YRObject> object(new YRObject(project, type, std::move(name)));
    object->control_ = std::move(control);
    object->RebuildProperties();
    return object;
}

// Copies the property list as it stands, including values not yet applied, and then applies it to
// a new widget of its own; the two objects share no control. If the factory has no creator for the
// type, the copy has properties but no widget.
YRObject::YRObject(const YRObject& other)
    : properties_(other.properties_), extra_(other.extra_), manager_(other.manager_),
      control_(WidgetFactory::Create(other.type_, true)), name_(other.name_), type_(other.type_),
      project_(other.project_)
{
    ApplyProperties();
}

YRObject::~YRObject()
{
    // A label may outlive its project; it must not keep pointing at us.
    if (control_)
        control_->ForgetDesignObject(this);
}

// Compares whole names in list order, so the first of two equal names is the one found.
int YRObject::FindProperty(const std::string& name) const
{
    for (size_t i = 0; i < properties_.size(); ++i) {
        if (properties_[i].GetName() == name)
            return static_cast<int>(i);
    }
    return -1;
}

// The pointer refers into properties_, so do not keep it across RebuildProperties, which clears
// and refills the list.
Property* YRObject::GetProperty(int index)
{
    return index >= 0 && index < PropertyCount() ? &properties_[static_cast<size_t>(index)] : nullptr;
}

const Property* YRObject::GetProperty(int index) const
{
    return index >= 0 && index < PropertyCount() ? &properties_[static_cast<size_t>(index)] : nullptr;
}

Property* YRObject::PropertyNamed(const std::string& name)
{
    // A missing name gives -1 from FindProperty, which GetProperty turns into null.
    return GetProperty(FindProperty(name));
}

const Property* YRObject::PropertyNamed(const std::string& name) const
{
    return GetProperty(FindProperty(name));
}

namespace {

// Copies a typed value out of the property of that name when the property
// has one of the two kinds.
template <class T, class Getter>
bool ReadTyped(const YRObject& object, const std::string& name, T& value, Getter get, int32_t kind,
               int32_t alsoKind = PROP_NONE)
{
    const Property* p = object.PropertyNamed(name);
    // On a missing name or another kind the value is left untouched, so a caller may preset its
    // default and ignore the answer.
    if (!p || (p->GetKind() != kind && p->GetKind() != alsoKind))
        return false;
    // std::invoke takes both the member function pointers and the lambda of GetEnumIndex.
    value = std::invoke(get, *p);
    return true;
}

} // namespace

bool YRObject::GetValue(const std::string& name, int32_t& value) const
{
    return ReadTyped(*this, name, value, &Property::GetInt, PROP_INT);
}

bool YRObject::GetValue(const std::string& name, float& value) const
{
    return ReadTyped(*this, name, value, &Property::GetFloat, PROP_FLOAT);
}

bool YRObject::GetValue(const std::string& name, bool& value) const
{
    return ReadTyped(*this, name, value, &Property::GetBool, PROP_BOOL);
}

bool YRObject::GetValue(const std::string& name, std::string& value) const
{
    return ReadTyped(*this, name, value, &Property::GetString, PROP_STRING, PROP_FILE);
}

bool YRObject::GetValue(const std::string& name, StringList& value) const
{
    return ReadTyped(*this, name, value, &Property::GetLines, PROP_LINES);
}

bool YRObject::GetValue(const std::string& name, PropertyEnum& value) const
{
    return ReadTyped(*this, name, value, &Property::GetEnum, PROP_ENUM);
}

bool YRObject::GetEnumIndex(const std::string& name, int32_t& index) const
{
    return ReadTyped(*this, name, index, [](const Property& p) { return p.GetEnum().index; }, PROP_ENUM);
}

bool YRObject::GetValue(const std::string& name, Color& value) const
{
    return ReadTyped(*this, name, value, &Property::GetColor, PROP_COLOR);
}

bool YRObject::GetValue(const std::string& name, TextStyle& value) const
{
    return ReadTyped(*this, name, value, &Property::GetFont, PROP_FONT);
}

bool YRObject::GetValue(const std::string& name, Glyph& value) const
{
    return ReadTyped(*this, name, value, &Property::GetGlyph, PROP_GLYPH);
}

// Values held only in the list are lost here, as it is cleared and filled again from name_, type_
// and the widget. Without a widget it ends up empty.
void YRObject::RebuildProperties()
{
    properties_.clear();
    if (!control_)
        return;
    // Room for what a widget usually registers, so the list is not moved
    // over and over while it grows.
    properties_.reserve(48);
    properties_.emplace_back("ClassType", YRTypeName::Long(type_), PROP_STRING);
    properties_.emplace_back("Name", name_, PROP_STRING);
    control_->RegisterProperties(*this, std::string());
}

void YRObject::ApplyProperties()
{
    if (control_)
        control_->ApplyProperties(*this, std::string());
}

// Takes a value read from a record into the property of the same name, converting where the kinds
// allow it. On false the existing property is unchanged and the caller counts the record's value
// as dropped.
bool YRObject::MergeProperty(Property&& read)
{
    const int index = FindProperty(read.GetName());
    if (index < 0)
        return false;
    Property& existing = properties_[static_cast<size_t>(index)];
    const int32_t kind = existing.GetKind();
    if (read.GetKind() == kind && kind == PROP_ENUM) {
        // A record carries its own list of names, which need not be the
        // widget's: the choice goes over by its name, into the list the
        // widget registered (a name it does not know selects nothing).
        PropertyEnum value = existing.GetEnum();
        // If the record lists Left, Right with Right selected (index 1) and the widget lists None,
        // Left, Right, the index becomes 2; copying the number would select Left.
        value.index = value.IndexOf(read.GetEnum().SelectedName());
        value.text = read.GetEnum().text;
        existing.SetEnum(std::move(value));
        return true;
    }
    if (read.GetKind() == kind) {
        existing = std::move(read);
        return true;
    }
    // File names are stored as plain strings; the widget's kind stays.
    if (IsTextKind(kind) && IsTextKind(read.GetKind())) {
        // Set before the move, which replaces the whole property; otherwise a PROP_FILE property
        // would become a PROP_STRING one.
        read.SetKind(kind);
        existing = std::move(read);
        return true;
    }
    if (kind == PROP_INT && read.GetKind() == PROP_FLOAT) {
        int32_t pixels = 0;
        // The fraction is scaled by the property's name, so a "Width" stored as 0.5 arrives as 400
        // pixels.
        if (!ScreenFractionToPixels(existing.GetName(), read.GetFloat(), pixels))
            return false;
        existing.SetInt(pixels);
        return true;
    }
    // A value of another kind would leave the widget reading a field the
    // record never set.
    return false;
}

// Reads name, type and count, then that many properties. A false answer can come after some of
// them were merged: those stay in the list, but the widget and name_ are not touched. The count in
// dropped is added to and not reset, so one counter can serve many objects.
bool YRObject::ReadBinary(ByteSource& in, bool apply, int* dropped)
{
    std::string name;
    int32_t type = 0;
    int32_t count = 0;
    if (!LayoutBinary::ReadString(in, name) || !LayoutBinary::ReadInt32(in, type) ||
        !LayoutBinary::ReadInt32(in, count))
        return false;
    // The widget was made for the entry's type; a record for another type
    // does not describe it.
    if (type != type_ || count < 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        Property property;
        if (!property.ReadBinary(in))
            return false;
        if (!MergeProperty(std::move(property)) && dropped)
            ++*dropped;
    }
    // Taken over only once every property was read, so a record that breaks off does not rename
    // the object.
    name_ = std::move(name);
    if (apply)
        ApplyProperties();
    return true;
}

// The record holds a property count but no byte length, so each property has to be parsed to find
// where the next record starts. The type is not compared with anything, which lets records be
// passed over without a widget for them.
bool YRObject::SkipBinary(ByteSource& in)
{
    std::string name;
    int32_t type = 0;
    int32_t count = 0;
    if (!LayoutBinary::ReadString(in, name) || !LayoutBinary::ReadInt32(in, type) ||
        !LayoutBinary::ReadInt32(in, count) || count < 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        Property property;
        if (!property.ReadBinary(in))
            return false;
    }
    return true;
}

void YRObject::WriteBinary(ByteSink& out)
{
    LayoutBinary::WriteString(out, name_);
    LayoutBinary::WriteInt32(out, type_);
    // Must precede the count: rebuilding can change how many properties there are, and the reader
    // relies on the count matching what follows.
    RebuildProperties();
    LayoutBinary::WriteInt32(out, PropertyCount());
    for (const Property& property : properties_)
        property.WriteBinary(out);
}

// Values go into the list the widget registered, and the widget gets them all at once at the end.
// Properties the element does not mention keep their present values.
void YRObject::ReadXml(MarkupNode& element, int* dropped)
{
    if (const std::string* name = ChildValue(element, "Name"))
        name_ = *name;
    MarkupNode* list = element.FindChild("Property");
    for (size_t i = 0; list && i < list->ChildCount(); ++i) {
        MarkupNode& child = list->ChildAt(i);
        // The object's name comes from the element's own "Name" child and its type is fixed at
        // creation, so neither is taken from the property list.
        if (child.Name() == "Name" || child.Name() == "ClassType")
            continue;
        Property* property = PropertyNamed(child.Name());
        if (!property) {
            if (dropped)
                ++*dropped;
            continue;
        }
        switch (property->GetKind()) {
        case PROP_GLYPH:
            property->SetGlyph(GlyphFromXml(child));
            break;
        case PROP_FONT:
            property->SetFont(FontFromXml(child));
            break;
        default:
            property->SetText(child.Value());
            break;
        }
    }
    ApplyProperties();
}

void YRObject::WriteXml(MarkupNode& element)
{
    element.Child("Name")->SetValue(name_);
    element.Child("Type")->SetValue(IntText(type_));
    RebuildProperties();
    // Fonts and glyphs are stored only where they differ from a new widget's.
    const std::unique_ptr<YRObject> defaults = Create(project_, type_, std::string());
    MarkupNode* list = nullptr;
    for (Property& property : properties_) {
        const std::string& name = property.GetName();
        if (name == "Name" || name == "ClassType")
            continue;
        // Brings the text up to date with the typed value; the empty test, the comparison and the
        // plain values below all use that text.
        property.ToText();
        if (property.GetText().empty())
            continue;
        const int32_t kind = property.GetKind();
        if (kind == PROP_FONT || kind == PROP_GLYPH) {
            // With no default to compare against, the font or glyph is written.
            const Property* d = defaults ? defaults->PropertyNamed(name) : nullptr;
            if (d && d->GetText() == property.GetText())
                continue;
        }
        // Made only when the first property is written, so an object with nothing to store gets no
        // "Property" element; ReadXml accepts that.
        if (!list)
            list = element.Child("Property");
        MarkupNode& node = list->AddChild(name);
        // Fonts and glyphs become child elements, the form FontFromXml and GlyphFromXml read back;
        // other kinds are stored as plain text.
        if (kind == PROP_FONT)
            FontToXml(property.GetFont(), node);
        else if (kind == PROP_GLYPH)
            GlyphToXml(property.GetGlyph(), node);
        else
            node.SetValue(property.GetText());
    }
}
