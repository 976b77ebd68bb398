#pragma once
#include "Vexo/base/cslock.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class UI;

// The process-wide list of screen prototypes by class name, from which state
// files rebuild their screens (UI::RegisterClass, UI::CreateByName). Class
// names are compared exactly; there is at most one prototype per name. The
// registry owns its prototypes: a UI manager's destructor deletes them
// (UI::ClearRegistry), and whatever is still registered at exit goes with the
// registry.
class UIClassRegistry {
public:
    UIClassRegistry() = default;
    ~UIClassRegistry();
    UIClassRegistry(const UIClassRegistry&) = delete;
    UIClassRegistry& operator=(const UIClassRegistry&) = delete;

    // Made on first use; the start-up code reaches it in its fixed order.
    static UIClassRegistry& Instance();

    // Takes the prototype; one of the same class name is deleted and the new
    // one takes its place in the list, otherwise it is appended. Null is
    // ignored.
    void Register(std::unique_ptr<UI> prototype);
    // A new screen from the first prototype of that class, or null.
    std::unique_ptr<UI> Create(const std::string& className) const;
    // Deletes every prototype.
    void Clear();

    size_t Count() const;
    // The class names in list order.
    std::vector<std::string> ClassNames() const;

private:
    std::vector<std::unique_ptr<UI>> prototypes_;
    CS_Lock lock_;
};
