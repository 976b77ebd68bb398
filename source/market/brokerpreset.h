#pragma once
#include <string>

#include "source/market/basepreset.h"

class PresetDB;

// One broker branch of "broker.txt", keyed by its code.
class BrokerPreset : public BasePreset {
public:
    static constexpr int kTypeId = 3;
    static constexpr int kGroupCount = 6;

    void Serialize(MarkupNode& node, bool write) override;
    int TypeId() const override { return kTypeId; }
    const char* ClassName() const override { return "BrokerPreset"; }
    BasePreset* CreateInstance() const override { return new BrokerPreset; }

    // A walk predicate: with a group index 0 to 5 as user value, true when
    // the broker belongs to that group (strings 1801 to 1806 name them).
    static bool HasType(BasePreset* record, int group);
    int Type(int group) const { return group >= 0 && group < kGroupCount ? Types[group] : 0; }

    static PresetDB& Table();
    // The branch of that code in the process-wide table, or null.
    static BrokerPreset* Find(const std::string& codeNo);
    static const char* FileName() { return "broker.txt"; }

    std::string CodeNo;
    std::string Name;
    // The whole entry as the data centre sends it: code, a separator, name.
    std::string Keyword;
    int Types[kGroupCount] = {0, 0, 0, 0, 0, 0}; // Type1 .. Type6, 0 or 1
};
