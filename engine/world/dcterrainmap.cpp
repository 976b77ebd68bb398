#include "engine/world/dcterrainmap.h"

#include "engine/world/dibfile.h"

bool DcTerrainMap::Init(int width, int height, uint8_t fill)
{
    Free();
    if (width <= 0 || height <= 0 || width > DibFile::kMaxSide || height > DibFile::kMaxSide)
        return false;
    const uint64_t bytes = DibFile::PixelBytes(width, height, BitsPerPixel);
    if (bytes == 0)
        return false;
    Width = width;
    Height = height;
    Data.assign(static_cast<size_t>(bytes), fill);
    return true;
}

void DcTerrainMap::Free()
{
    Data.clear();
    Data.shrink_to_fit();
    Texture = nullptr;
    Width = 0;
    Height = 0;
}

bool DcTerrainMap::Load()
{
    DibFile dib;
    if (FileName.empty() || !dib.Load(FileName))
        return false;
    Free();
    Width = dib.Width;
    Height = dib.Height;
    BitsPerPixel = dib.BitsPerPixel;
    Data = std::move(dib.Pixels);
    return true;
}

bool DcTerrainMap::Serialize(MarkupNode&, bool write)
{
    // The "Alphamap" element itself is not consulted: the file name is set
    // by the terrain from its own name.
    if (write)
        return false;
    return Load();
}

uint8_t DcTerrainMap::ValueAt(int x, int z, uint8_t setValue) const
{
    if (Data.empty() || x < 0 || z < 0 || x >= Width || z >= Height)
        return 0;
    if (BitsPerPixel == 8) {
        const size_t index = static_cast<size_t>(z) * Width + x;
        return index < Data.size() ? Data[index] : 0;
    }
    if (BitsPerPixel == 1) {
        const uint64_t bit = static_cast<uint64_t>(Height - 1 - z) * Width + x;
        const size_t byte = static_cast<size_t>(bit >> 3);
        if (byte >= Data.size())
            return 0;
        return (Data[byte] & (0x80 >> (bit & 7))) ? setValue : 1;
    }
    return 0;
}

std::vector<uint8_t> DcTerrainMap::Expand(uint8_t setValue) const
{
    std::vector<uint8_t> out;
    if (Data.empty() || (BitsPerPixel != 1 && BitsPerPixel != 8))
        return out;
    out.resize(static_cast<size_t>(Width) * Height);
    for (int z = 0; z < Height; ++z)
        for (int x = 0; x < Width; ++x)
            out[static_cast<size_t>(z) * Width + x] = ValueAt(x, z, setValue);
    return out;
}
