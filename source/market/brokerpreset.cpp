/*
 * Moves broker records between their fields and the named children of a markup node, and finds
 * them by code or group in one process-wide table.
 */
#include "source/market/brokerpreset.h"

#include "Vexo/markup/markupnode.h"
#include "source/market/presetcell.h"
#include "source/market/presetdb.h"

namespace {
// The position in this list is the group index, so Types[0] belongs to column "Type1".
const char* const kTypeColumns[BrokerPreset::kGroupCount] = {"Type1", "Type2", "Type3", "Type4", "Type5", "Type6"};
}

void BrokerPreset::Serialize(MarkupNode& node, bool write)
{
    // No "id" and "type" children: the table writes those columns itself.
    if (write) {
        StoreValue(node, "CodeNo", CodeNo);
        StoreValue(node, "Name", Name);
        StoreValue(node, "Keyword", Keyword);
        for (int i = 0; i < kGroupCount; ++i)
            StoreValue(node, kTypeColumns[i], PresetCell::IntText(Types[i]));
        return;
    }
    if (const std::string* v = FindValue(node, "CodeNo"))
        CodeNo = *v;
    if (const std::string* v = FindValue(node, "Name"))
        Name = *v;
    if (const std::string* v = FindValue(node, "Keyword"))
        Keyword = *v;
    for (int i = 0; i < kGroupCount; ++i)
        if (const std::string* v = FindValue(node, kTypeColumns[i]))
            PresetCell::ReadInt(*v, Types[i]);
}

bool BrokerPreset::HasType(BasePreset* record, int group)
{
    // The type id check makes the downcast below valid. Null and records of another kind count as
    // outside the group, as does a group index outside 0 to 5.
    if (!record || record->TypeId() != kTypeId)
        return false;
    return static_cast<BrokerPreset*>(record)->Type(group) > 0;
}

PresetDB& BrokerPreset::Table()
{
    // Built on the first call, so its use does not depend on the order in which files initialise
    // their statics.
    static PresetDB table;
    return table;
}

BrokerPreset* BrokerPreset::Find(const std::string& codeNo)
{
    BasePreset* record = Table().FindByKey(codeNo);
    return record && record->TypeId() == kTypeId ? static_cast<BrokerPreset*>(record) : nullptr;
}
