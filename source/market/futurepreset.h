#pragma once
#include <string>
#include <vector>

#include "source/market/basepreset.h"

class PresetDB;

// One stock future of "future.txt", keyed by its code.
class FuturePreset : public BasePreset {
public:
    static constexpr int kTypeId = 4;

    void Serialize(MarkupNode& node, bool write) override;
    int TypeId() const override { return kTypeId; }
    const char* ClassName() const override { return "FuturePreset"; }
    BasePreset* CreateInstance() const override { return new FuturePreset; }

    static PresetDB& Table();
    // The future of that code in the process-wide table, or null.
    static FuturePreset* Find(const std::string& code);
    static const char* FileName() { return "future.txt"; }

    std::string Code;
    std::string Name;
    std::string StockNo; // the underlying stock
    std::string StockName;
};

// The first future (in id order) whose underlying stock number is exactly
// stockNo, or null; all of them, in id order. Records without references.
FuturePreset* FindFutureByStockNo(const std::string& stockNo);
std::vector<FuturePreset*> FindFuturesByStockNo(const std::string& stockNo);
