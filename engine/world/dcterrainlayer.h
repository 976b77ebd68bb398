#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/refcountable.h"
#include "engine/device/dctexture.h"
#include "engine/world/dcterrainmap.h"

class MarkupNode;

// One texture layer of a terrain, blended through its alpha map; also the
// form of every auxiliary slot (navigation, set-up, weather, light, water).
class DcTerrainLayer {
public:
    enum Flags : uint32_t {
        kDrawnOver = 1,   // the map has a device texture drawn over the terrain
        kInUse = 2,
        kSetupMap = 4,
        kLightMap = 8,
    };

    // Reading takes each key that is present, loads the texture through the
    // texture manager and then the map's file; writing is switched off.
    bool Serialize(MarkupNode& element, bool write);
    // Back to a new layer's values, keeping the flags and alpha ratio.
    void ResetKeepingFlags();

    uint32_t Flags = 0;
    float ScaleU = 1;
    float ScaleV = 1;
    float PanU = 0;
    float PanV = 0;
    int AlphaRatio = 2;
    uint32_t LightEnable = 1;
    uint32_t SpecularColor = 0xFF808080u;
    float SpecularPower = 0;
    RefPtr<DcTexture> Texture;
    std::string TextureFile;
    DcTerrainMap Map;
    std::string Name;
    std::string Sound;
};
