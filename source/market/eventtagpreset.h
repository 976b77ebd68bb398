#pragma once
#include <string>

#include "Vexo/base/color.h"
#include "source/market/basepreset.h"

class PresetDB;

// The label of a kind of stock event with its colour ("eventtag.txt", keyed
// by the label). An opening tag n pairs with its closing tag n + 1.
class EventTagPreset : public BasePreset {
public:
    static constexpr int kTypeId = 108;

    void Serialize(MarkupNode& node, bool write) override;
    int TypeId() const override { return kTypeId; }
    const char* ClassName() const override { return "EventTagPreset"; }
    BasePreset* CreateInstance() const override { return new EventTagPreset; }

    static PresetDB& Table();
    // The tag of that id, or of that label, in the process-wide table, or null.
    static EventTagPreset* Find(int id);
    static EventTagPreset* FindByText(const std::string& text);
    static const char* FileName() { return "eventtag.txt"; }

    std::string Text;
    Color TextColor{0, 0, 0, 1}; // column "Color"
};
