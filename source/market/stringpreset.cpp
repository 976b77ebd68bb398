#include "source/market/stringpreset.h"

#include "Vexo/markup/markupnode.h"
#include "source/frame/stringids.h"
#include "source/frame/tabletexts.h"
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

namespace {

// The texts the layers below read, from this table.
class StringTableTexts : public TableTexts {
public:
    std::string Text(int id) const override { return StringPreset::GetString(id); }
    std::string Text(int id, const std::string& argument) const override
    {
        return StringPreset::GetString(id, argument);
    }
    std::string ErrorFallback(int code) const override
    {
        return StringPreset::GetString(StringId::kFormatNumber, code);
    }
    std::string LoadingTimeOut() const override { return StringPreset::GetString(StringId::kLoadingTimeOut); }
};

} // namespace

PresetDB& StringPreset::Table()
{
    static PresetDB table;
    // The layers below read their texts from here once the table is in use
    // (an unused table is empty, as their texts are without a reader).
    static const bool textsSet = [] {
        static const StringTableTexts texts;
        TableTexts::Set(&texts);
        return true;
    }();
    (void)textsSet;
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
