#include "source/market/eventtagpreset.h"

#include "Vexo/markup/markupnode.h"
#include "source/market/markethelpers.h"
#include "source/market/presetdb.h"

void EventTagPreset::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        BasePreset::Serialize(node, write);
        StoreValue(node, "Text", Text);
        // Written too, so that a saved table reads back whole.
        StoreValue(node, "Color", ColorToHex(TextColor.ToRGBA32()));
        return;
    }
    if (const std::string* v = FindValue(node, "Text"))
        Text = *v;
    if (const std::string* v = FindValue(node, "Color"))
        TextColor = ParseHexColor(*v);
}

PresetDB& EventTagPreset::Table()
{
    static PresetDB table;
    return table;
}

// The emoji table shares type id 108: the class tells them apart.
EventTagPreset* EventTagPreset::Find(int id)
{
    return dynamic_cast<EventTagPreset*>(Table().FindById(id));
}

EventTagPreset* EventTagPreset::FindByText(const std::string& text)
{
    return dynamic_cast<EventTagPreset*>(Table().FindByKey(text));
}
