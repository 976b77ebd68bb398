#include "source/market/stringpreset.h"

#include "Vexo/markup/markupnode.h"
#include "source/market/presetdb.h"

void StringPreset::Serialize(MarkupNode& node, bool write)
{
    BasePreset::Serialize(node, write);
    if (write) {
        StoreValue(node, "Text", Text);
        StoreValue(node, "TextTC", TextTC);
        StoreValue(node, "TextSC", TextSC);
        return;
    }
    if (const std::string* v = FindValue(node, "Text"))
        Text = *v;
    if (const std::string* v = FindValue(node, "TextTC"))
        TextTC = *v;
    if (const std::string* v = FindValue(node, "TextSC"))
        TextSC = *v;
}

PresetDB& StringPreset::Table()
{
    static PresetDB table;
    return table;
}

std::string StringPreset::GetStringArgs(int id, const FormatArg* args, size_t count)
{
    PresetDB& table = Table();
    // The table does not change after start-up; the lock only keeps a
    // shut-down clear from pulling the text away mid-format.
    CS_Lock::Guard guard(table.Lock());
    BasePreset* record = table.FindById(id);
    if (!record || record->TypeId() != kTypeId)
        return {};
    return FormatTextArgs(static_cast<StringPreset*>(record)->TextTC, args, count);
}

bool StringPreset::Has(int id)
{
    BasePreset* record = Table().FindById(id);
    return record && record->TypeId() == kTypeId;
}
