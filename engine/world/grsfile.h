#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/device/matrix.h"

// A grass blade file: a 32-bit blade count, then one 64-byte 4 x 4 float
// matrix per blade (rows X axis, Y axis, Z axis, position), little-endian.
class GrsFile {
public:
    // Files with more blades than this are refused (a count near 2^31 would
    // ask for gigabytes).
    static constexpr uint32_t kMaxBlades = 1u << 22;

    // False, with no matrices, unless the count is above 0 and the file
    // holds all its records: 4 + count x 64 <= size.
    bool Read(const uint8_t* data, size_t size);
    bool Load(const std::string& path);

    std::vector<Matrix> Matrices;
};
