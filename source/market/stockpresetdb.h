#pragma once
#include "source/market/presetdb.h"

// The stock table: keeps only the tradable markets (1 to 3) of what it loads.
class StockPresetDB : public PresetDB {
public:
    bool LoadFromFile(const std::string& fileName, bool hasHeader) override;
    // Drops every record whose market type is not 1, 2 or 3.
    void DropUntradable();
};
