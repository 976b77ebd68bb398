#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Vexo/files/stringlist.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/soundproperty.h"
#include "Vexo/ui/yrobject.h"

// Walks one widget's list of design properties, written once as a run of
// calls, either adding each as a Property with the field's current value
// (registering, in list order) or reading each back from the design object
// into its field (applying, in the same order). A value that is missing or
// does not read leaves the field as it was. A walk holds references only and
// is passed by value.
class PropertyWalk {
public:
    enum Mode { Register, Apply };

    PropertyWalk(YRObject& object, const std::string& prefix, Mode mode)
        : object_(object), prefix_(prefix), mode_(mode) {}

    bool Registering() const { return mode_ == Register; }

    // A field of a kind Property and YRObject::GetValue both take.
    template <class T>
    PropertyWalk& operator()(const char* name, T& field)
    {
        if (mode_ == Register)
            object_.AddProperty(Property(prefix_ + name, field));
        else
            object_.GetValue(prefix_ + name, field);
        return *this;
    }

    // A sound file name.
    PropertyWalk& Sound(const char* name, std::string& field)
    {
        if (mode_ == Register)
            object_.AddProperty(SoundProperty::Make(prefix_ + name, field));
        else
            SoundProperty::Apply(object_, prefix_ + name, field);
        return *this;
    }

    // A list of lines held as a vector, stored as PROP_LINES.
    PropertyWalk& Lines(const char* name, std::vector<std::string>& field)
    {
        StringList list;
        if (mode_ == Register) {
            list.Lines() = field;
            object_.AddProperty(Property(prefix_ + name, std::move(list)));
        } else if (object_.GetValue(prefix_ + name, list)) {
            field = std::move(list.Lines());
        }
        return *this;
    }

    // An enum held as its index; makeEnum gives the enum with that index.
    template <class MakeEnum>
    PropertyWalk& EnumIndex(const char* name, int32_t& index, MakeEnum makeEnum)
    {
        if (mode_ == Register)
            object_.AddProperty(Property(prefix_ + name, makeEnum(index)));
        else
            object_.GetEnumIndex(prefix_ + name, index);
        return *this;
    }

private:
    YRObject& object_;
    const std::string& prefix_;
    Mode mode_;
};
