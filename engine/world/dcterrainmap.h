#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/dxtexture.h"

class MarkupNode;

// One alpha or auxiliary map of a terrain: eight bits per sample, or one bit
// per sample (most significant bit first, rows stored from the last to the
// first), read from a DIB file, with the device texture made from it.
class DcTerrainMap {
public:
    // Frees the data and texture and allocates width x height samples of
    // BitsPerPixel filled with fill; false (and empty) for sizes out of range.
    bool Init(int width, int height, uint8_t fill);
    void Free();
    // Reads FileName; a missing or short file leaves the map without data.
    bool Load();
    // Reading loads the file named before; writing is switched off.
    bool Serialize(MarkupNode& element, bool write);

    bool HasData() const { return !Data.empty(); }
    // The sample at column x of row z (row 0 first): the byte of an
    // eight-bit map; setValue or 1 for a one-bit map; 0 outside the map or
    // for any other depth.
    uint8_t ValueAt(int x, int z, uint8_t setValue) const;
    // One byte per sample (one-bit samples expanded), row 0 first.
    std::vector<uint8_t> Expand(uint8_t setValue) const;

    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 8;
    std::vector<uint8_t> Data;
    RefPtr<DxTexture> Texture;
    std::string FileName;
};
