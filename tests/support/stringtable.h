#pragma once
// The program's own string table (media/string.txt) in StringPreset's table,
// replacing whatever an earlier suite left there. Texts the code looks up by
// id (feed destinations, messages) then read as they do in the program.
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"

#include <string>

inline bool LoadMediaStrings()
{
    PresetDB& strings = StringPreset::Table();
    strings.Clear();
    strings.RegisterPrototype(new StringPreset);
    return strings.LoadFromFile(std::string(MORV_SOURCE_DIR) + "/media/string.txt", true);
}
