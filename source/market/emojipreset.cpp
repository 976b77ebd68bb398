/*
 * Moves emoji records to and from a markup node and finds them by id in one process-wide table.
 */
#include "source/market/emojipreset.h"

#include "Vexo/markup/markupnode.h"
#include "source/market/presetcell.h"
#include "source/market/presetdb.h"

void EmojiPreset::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        BasePreset::Serialize(node, write);
        StoreValue(node, "Name", Name);
        StoreValue(node, "ImagePath", ImagePath);
        StoreValue(node, "Category", PresetCell::IntText(Category));
        return;
    }
    if (const std::string* v = FindValue(node, "Name"))
        Name = *v;
    if (const std::string* v = FindValue(node, "ImagePath"))
        ImagePath = *v;
    if (const std::string* v = FindValue(node, "Category"))
        PresetCell::ReadInt(*v, Category);
}

PresetDB& EmojiPreset::Table()
{
    static PresetDB table;
    return table;
}

EmojiPreset* EmojiPreset::Find(int id)
{
    // The cast checks the class because EventTagPreset has the same type id, 108; a missing id or
    // a record of another class gives null.
    return dynamic_cast<EmojiPreset*>(Table().FindById(id));
}
