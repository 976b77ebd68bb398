#include "source/market/basepreset.h"

#include "Vexo/markup/markupnode.h"
#include "source/market/presetcell.h"

#include <string_view>

void BasePreset::Serialize(MarkupNode& node, bool write)
{
    if (!write)
        return; // the table sets the id itself
    StoreValue(node, "id", PresetCell::IntText(id_));
    StoreValue(node, "type", PresetCell::IntText(TypeId()));
}

const std::string* BasePreset::FindValue(MarkupNode& node, const char* name)
{
    // A plain scan: the node's search cursor belongs to its other users. The
    // name is measured once, so most columns are passed over on their length
    // (a table of thousands of rows reads every field this way).
    const std::string_view wanted(name);
    for (const MarkupNode& child : node.Children())
        if (std::string_view(child.Name()) == wanted)
            return &child.Value();
    return nullptr;
}

void BasePreset::StoreValue(MarkupNode& node, const char* name, std::string value)
{
    const std::string_view wanted(name);
    for (MarkupNode& child : node.Children()) {
        if (std::string_view(child.Name()) == wanted) {
            child.SetValue(std::move(value));
            return;
        }
    }
    node.AddChild(name, std::move(value));
}
