#include "Vexo/ui/uiclassregistry.h"

#include "Vexo/ui/ui.h"

#include <cstring>

UIClassRegistry::~UIClassRegistry()
{
    // Prototypes left over at exit belong to no manager any more (every
    // manager clears the registry as it ends), so they can go with it.
    Clear();
}

UIClassRegistry& UIClassRegistry::Instance()
{
    static UIClassRegistry registry;
    return registry;
}

void UIClassRegistry::Register(std::unique_ptr<UI> prototype)
{
    if (!prototype)
        return;
    std::unique_ptr<UI> replaced;
    {
        CS_Lock::Guard guard(lock_);
        for (auto& entry : prototypes_) {
            if (std::strcmp(entry->GetClassName(), prototype->GetClassName()) == 0) {
                replaced = std::move(entry);
                entry = std::move(prototype);
                break;
            }
        }
        if (prototype)
            prototypes_.push_back(std::move(prototype));
    }
    // Deleted outside the lock: a screen's destructor may call anywhere.
}

std::unique_ptr<UI> UIClassRegistry::Create(const std::string& className) const
{
    CS_Lock::Guard guard(lock_);
    for (const auto& entry : prototypes_) {
        if (className == entry->GetClassName())
            return entry->CreateInstance();
    }
    return nullptr;
}

void UIClassRegistry::Clear()
{
    std::vector<std::unique_ptr<UI>> gone;
    {
        CS_Lock::Guard guard(lock_);
        gone.swap(prototypes_);
    }
}

size_t UIClassRegistry::Count() const
{
    CS_Lock::Guard guard(lock_);
    return prototypes_.size();
}

std::vector<std::string> UIClassRegistry::ClassNames() const
{
    CS_Lock::Guard guard(lock_);
    std::vector<std::string> names;
    names.reserve(prototypes_.size());
    for (const auto& entry : prototypes_)
        names.emplace_back(entry->GetClassName());
    return names;
}
