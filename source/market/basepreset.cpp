#include "source/market/basepreset.h"

#include "Vexo/markup/markupnode.h"
#include "source/market/presetcell.h"

void BasePreset::Serialize(MarkupNode& node, bool write)
{
    if (!write)
        return; // the table sets the id itself
    StoreValue(node, "id", PresetCell::IntText(id_));
    StoreValue(node, "type", PresetCell::IntText(TypeId()));
}

const std::string* BasePreset::FindValue(MarkupNode& node, const char* name)
{
    // A plain scan: the node's search cursor belongs to its other users.
    for (const MarkupNode& child : node.Children())
        if (child.Name() == name)
            return &child.Value();
    return nullptr;
}

void BasePreset::StoreValue(MarkupNode& node, const char* name, std::string value)
{
    for (MarkupNode& child : node.Children()) {
        if (child.Name() == name) {
            child.SetValue(std::move(value));
            return;
        }
    }
    node.AddChild(name, std::move(value));
}
