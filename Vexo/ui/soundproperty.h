#pragma once
#include <string>

class Property;
class YRObject;

// Sound names in a widget's layout state: registered, and marked when
// applied, as file-name properties so the project writer stores them as paths.
class SoundProperty {
public:
    SoundProperty() = delete;

    // Reads the named string into value; when found, the object's property
    // becomes a file-name property. False (value unchanged) when absent.
    static bool Apply(YRObject& object, const std::string& name, std::string& value);
    static Property Make(const std::string& name, const std::string& value);
};
