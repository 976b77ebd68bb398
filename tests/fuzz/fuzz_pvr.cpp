// Legacy PVR texture files: headers and level data from arbitrary bytes.
#include <cstdint>
#include <vector>

#include "engine/device/pvrfile.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    int format = -1;
    std::vector<PvrLevel> levels;
    const bool ok = ParsePvr(bytes.data(), bytes.size(), &format, levels);
    // A refusal must leave the list empty, even when it comes after some levels were read.
    Check(ok == !levels.empty());
    if (!ok)
        return 0;
    Check(format >= 9 && format <= 12);
    size_t total = 52;
    for (size_t i = 0; i < levels.size(); ++i) {
        Check(levels[i].level == static_cast<int>(i));
        Check(levels[i].bytes.size() >= 32);
        total += levels[i].bytes.size();
    }
    // Level bytes plus the 52 counted at the start must fit the input: a single 32-byte level
    // needs at least 84 bytes.
    Check(total <= size);
    return 0;
}
