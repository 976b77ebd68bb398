#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One level of a legacy PVR file (PVRTC, 2 or 4 bits per pixel).
struct PvrLevel {
    int width = 0;
    int height = 0;
    int level = 0;
    int pitch = 0;  // height x bpp / 8, as the format records it
    std::vector<uint8_t> bytes;
};

// Bytes a PVRTC level occupies: width x height x bpp / 8, at least 32.
// -1 when the sizes are negative or the count does not fit in an int.
long long PvrLevelSize(long long width, long long height, int bitsPerPixel);

// Reads a legacy PVR file (52-byte header, then the levels, level 0 first)
// through the current file system. format: TextureFormat 9-12. False for the
// newer container generation, a tag other than "PVR!", pixel types other
// than 24 and 25, a mip count of 0 or more levels than halving allows, a
// zero or oversized side, and data that ends before the last level.
bool ReadPvrFile(const std::string& path, int* format, std::vector<PvrLevel>& levels);
// The same over a file image in memory.
bool ParsePvr(const uint8_t* data, size_t size, int* format, std::vector<PvrLevel>& levels);
