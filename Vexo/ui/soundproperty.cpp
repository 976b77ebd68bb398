/*
 * Moves sound names between strings and an object's file-kind properties.
 */
#include "Vexo/ui/soundproperty.h"

#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"

bool SoundProperty::Apply(YRObject& object, const std::string& name, std::string& value)
{
    if (!object.GetValue(name, value)) return false;
    // SetKind changes only the tag, so the text just read stays.
    if (Property* property = object.PropertyNamed(name)) property->SetKind(PROP_FILE);
    return true;
}

Property SoundProperty::Make(const std::string& name, const std::string& value)
{
    return Property(name, value, PROP_FILE);
}
