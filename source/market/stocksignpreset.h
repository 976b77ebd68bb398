#pragma once
#include <string>

#include "Vexo/base/color.h"
#include "source/market/basepreset.h"

class PresetDB;

// A labelled mark with an icon and colours that screens show beside a stock
// ("stocksign.txt"; ids 1 to 19, see StockPreset::CollectSigns).
class StockSignPreset : public BasePreset {
public:
    static constexpr int kTypeId = 107;

    void Serialize(MarkupNode& node, bool write) override;
    int TypeId() const override { return kTypeId; }
    const char* ClassName() const override { return "StockSignPreset"; }
    BasePreset* CreateInstance() const override { return new StockSignPreset; }

    static PresetDB& Table();
    // The sign of that id in the process-wide table, or null.
    static StockSignPreset* Find(int id);
    static const char* FileName() { return "stocksign.txt"; }

    std::string Text;
    Color TextColor{0, 0, 0, 1}; // column "Color"
    Color FillColor{0, 0, 0, 1};
    Color BorderColor{0, 0, 0, 1};
    std::string IconPath;
    std::string Desc;
    int RefWidth = 0;
    int RefHeight = 0;
    int CornerRadius = 0;
};
