#pragma once
#include <string>

#include "source/market/basepreset.h"

class PresetDB;

// One emoji picture of "emoji.txt".
class EmojiPreset : public BasePreset {
public:
    static constexpr int kTypeId = 108;

    void Serialize(MarkupNode& node, bool write) override;
    int TypeId() const override { return kTypeId; }
    const char* ClassName() const override { return "EmojiPreset"; }
    BasePreset* CreateInstance() const override { return new EmojiPreset; }

    static PresetDB& Table();
    // The emoji of that id in the process-wide table, or null.
    static EmojiPreset* Find(int id);
    static const char* FileName() { return "emoji.txt"; }

    std::string Name;
    std::string ImagePath;
    int Category = 0;
};
