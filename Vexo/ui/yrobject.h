#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/property.h"

class ByteSink;
class ByteSource;
class ControlManager;
class MarkupNode;
class YRProject;

// One design object of a layout project: a named widget of a given type
// index and the widget's state as a list of properties ("ClassType", "Name",
// then whatever the widget registers). The object holds a reference to its
// widget; a wrapped control (the manager's desktop or cursor) lives on with
// its other owners when the object goes.
class YRObject {
public:
    // Wraps an existing control (sharing its ownership), then
    // RebuildProperties.
    YRObject(YRProject* project, RefPtr<Control> control, int32_t type, std::string name);
    // An object with a new widget of the type index, its properties
    // registered; null when the type creates no widget (outside 0..18, or a
    // type this build has no widget class for).
    static std::unique_ptr<YRObject> Create(YRProject* project, int32_t type, std::string name);
    // Same name, type and project, a new widget of the type (a plain Edit for
    // index 11), the properties and extra attributes copied, then
    // ApplyProperties. The copy has no widget when the type creates none.
    YRObject(const YRObject& other);
    YRObject& operator=(const YRObject&) = delete;
    ~YRObject();

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int32_t GetType() const { return type_; }
    Control* GetControl() const { return control_.Get(); }
    // The widget as the class of the object's type, or null.
    template <class T>
    T* GetControlAs() const { return dynamic_cast<T*>(control_.Get()); }
    YRProject* GetProject() const { return project_; }
    ControlManager* GetControlManager() const { return manager_; }

    // Index of the first property with exactly that name, or -1.
    int FindProperty(const std::string& name) const;
    int PropertyCount() const { return static_cast<int>(properties_.size()); }
    // Null when the index is out of range.
    Property* GetProperty(int index);
    const Property* GetProperty(int index) const;
    // The first property of that name, or null.
    Property* PropertyNamed(const std::string& name);
    const Property* PropertyNamed(const std::string& name) const;
    std::vector<Property>& Properties() { return properties_; }
    const std::vector<Property>& Properties() const { return properties_; }
    // Widgets register their state with this.
    void AddProperty(Property property) { properties_.push_back(std::move(property)); }

    // For widgets' ApplyProperties: copies the value of the property named
    // name into value when the object has one of the matching kind (a string
    // reads from PROP_STRING or PROP_FILE; GetEnumIndex gives an enum's
    // selected index, -1 for none); otherwise false and value keeps what it
    // held.
    bool GetValue(const std::string& name, int32_t& value) const;
    bool GetValue(const std::string& name, float& value) const;
    bool GetValue(const std::string& name, bool& value) const;
    bool GetValue(const std::string& name, std::string& value) const;
    bool GetValue(const std::string& name, StringList& value) const;
    bool GetValue(const std::string& name, PropertyEnum& value) const;
    bool GetEnumIndex(const std::string& name, int32_t& index) const;
    bool GetValue(const std::string& name, Color& value) const;
    bool GetValue(const std::string& name, TextStyle& value) const;
    bool GetValue(const std::string& name, Glyph& value) const;

    std::vector<std::pair<std::string, std::string>>& ExtraAttributes() { return extra_; }
    const std::vector<std::pair<std::string, std::string>>& ExtraAttributes() const { return extra_; }

    // Empties the list, adds "ClassType" and "Name", then the widget's own.
    // Without a widget the list is just emptied.
    void RebuildProperties();
    // The widget takes its state from the list; nothing without a widget.
    void ApplyProperties();

    // An object record of a binary project file at the current position:
    // name, type, then the property records, each taken into the list by
    // the name it carries; then, when apply is set, ApplyProperties. Records
    // for names the widget does not register are dropped, and so are records
    // of another kind, except a float for an int (a fraction of an 800 x 600
    // screen) and a string for a file name; dropped counts them when given.
    // False, with the widget untouched, when the record is cut short or
    // corrupt (a kind code outside 0..9, a type other than the object's).
    bool ReadBinary(ByteSource& in, bool apply = true, int* dropped = nullptr);
    // Reads past an object record; false when it is cut short or corrupt.
    static bool SkipBinary(ByteSource& in);
    // The record of the widget's current state (RebuildProperties first).
    void WriteBinary(ByteSink& out);
    // The contents of an "Object", "Desktop" or "Cursor" element: the name
    // from "Name" (the type stays the one the widget was made for), the
    // properties the widget registers from the children of "Property"
    // (dropped counts the others), then ApplyProperties.
    void ReadXml(MarkupNode& element, int* dropped = nullptr);
    // Fills the element from the widget's current state; fonts and glyphs
    // only where they differ from a new widget's.
    void WriteXml(MarkupNode& element);

private:
    friend class YRProject;

    YRObject(YRProject* project, int32_t type, std::string name);
    // False when the record is dropped.
    bool MergeProperty(Property&& read);

    std::vector<Property> properties_;
    std::vector<std::pair<std::string, std::string>> extra_;
    ControlManager* manager_ = nullptr;
    RefPtr<Control> control_;
    std::string name_;
    int32_t type_ = -1;
    YRProject* project_ = nullptr;
};
