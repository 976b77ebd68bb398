/*
 * Keeps one creator function per layout type in a table of atomic pointers, plus a separate
 * pointer for the screen panel. Registering swaps a pointer and returns the old one, so a caller
 * can put it back.
 */
#include "Vexo/ui/widgetfactory.h"

#include <array>
#include <atomic>

#include "Vexo/ui/control.h"
#include "Vexo/ui/yrtypename.h"

namespace {

using Table = std::array<std::atomic<WidgetFactory::Creator>, YRTypeName::kCount>;

struct Registry {
    Registry()
    {
        for (auto& creator : creators)
            creator.store(nullptr);
    }
    Table creators;
};

Table& Creators()
{
    // Built on first use, so a Register call made during another translation unit's static
    // initialisation already finds a nulled table.
    static Registry registry;
    return registry.creators;
}

std::atomic<WidgetFactory::PanelCreator> g_screenPanel{nullptr};

} // namespace

RefPtr<Control> WidgetFactory::Create(int type, bool forCopy)
{
    if (!YRTypeName::IsValid(type))
        return nullptr;
    // Loaded once, so the null test and the call use the same pointer even if Register swaps it
    // meanwhile.
    const Creator creator = Creators()[static_cast<size_t>(type)].load();
    return creator ? creator(forCopy) : nullptr;
}

bool WidgetFactory::CanCreate(int type)
{
    return YRTypeName::IsValid(type) && Creators()[static_cast<size_t>(type)].load() != nullptr;
}

WidgetFactory::Creator WidgetFactory::Register(int type, Creator creator)
{
    if (!YRTypeName::IsValid(type))
        return nullptr;
    return Creators()[static_cast<size_t>(type)].exchange(creator);
}

RefPtr<Control> WidgetFactory::CreateScreenPanel()
{
    const PanelCreator creator = g_screenPanel.load();
    return creator ? creator() : RefPtr<Control>::Adopt(new Control);
}

WidgetFactory::PanelCreator WidgetFactory::RegisterScreenPanel(PanelCreator creator)
{
    return g_screenPanel.exchange(creator);
}
