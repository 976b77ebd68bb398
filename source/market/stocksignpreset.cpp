/*
 * Moves a stock sign between its fields and a markup node, and looks signs up by id in one shared
 * table. Colours travel as hex text and sizes as integer text, so writing and reading use matching
 * conversions.
 */
#include "source/market/stocksignpreset.h"

#include "Vexo/markup/markupnode.h"
#include "source/market/markethelpers.h"
#include "source/market/presetcell.h"
#include "source/market/presetdb.h"

void StockSignPreset::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        BasePreset::Serialize(node, write);
        StoreValue(node, "Text", Text);
        StoreValue(node, "IconPath", IconPath);
        StoreValue(node, "Desc", Desc);
        // The column is named Color although the field is TextColor; the read below uses the same
        // column name.
        StoreValue(node, "Color", ColorToHex(TextColor.ToRGBA32()));
        StoreValue(node, "FillColor", ColorToHex(FillColor.ToRGBA32()));
        StoreValue(node, "BorderColor", ColorToHex(BorderColor.ToRGBA32()));
        StoreValue(node, "RefWidth", PresetCell::IntText(RefWidth));
        StoreValue(node, "RefHeight", PresetCell::IntText(RefHeight));
        StoreValue(node, "CornerRadius", PresetCell::IntText(CornerRadius));
        return;
    }
    // Each column is optional on reading: one that the node lacks leaves its field at the value it
    // had before.
    if (const std::string* v = FindValue(node, "Text"))
        Text = *v;
    if (const std::string* v = FindValue(node, "Color"))
        TextColor = ParseHexColor(*v);
    if (const std::string* v = FindValue(node, "FillColor"))
        FillColor = ParseHexColor(*v);
    if (const std::string* v = FindValue(node, "BorderColor"))
        BorderColor = ParseHexColor(*v);
    if (const std::string* v = FindValue(node, "IconPath"))
        IconPath = *v;
    if (const std::string* v = FindValue(node, "Desc"))
        Desc = *v;
    if (const std::string* v = FindValue(node, "RefWidth"))
        PresetCell::ReadInt(*v, RefWidth);
    if (const std::string* v = FindValue(node, "RefHeight"))
        PresetCell::ReadInt(*v, RefHeight);
    if (const std::string* v = FindValue(node, "CornerRadius"))
        PresetCell::ReadInt(*v, CornerRadius);
}

PresetDB& StockSignPreset::Table()
{
    // Built on the first call and shared by all later ones, so Find on a table not yet filled
    // simply meets no record.
    static PresetDB table;
    return table;
}

StockSignPreset* StockSignPreset::Find(int id)
{
    BasePreset* record = Table().FindById(id);
    // The type id is checked before the cast, so a record of another class gives null.
    return record && record->TypeId() == kTypeId ? static_cast<StockSignPreset*>(record) : nullptr;
}
