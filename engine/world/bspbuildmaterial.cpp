/*
 * Decides when Build may give two materials one slot, by a comparison that stops at the first
 * difference.
 */
#include "engine/world/bspbuildmaterial.h"

#include <algorithm>

bool BspBuildMaterial::SameAs(const BspBuildMaterial& o) const
{
    // There is no tolerance: 0.5 and 0.500001 make separate slots, and a NaN makes a material
    // differ even from itself.
    if (!std::equal(Diffuse, Diffuse + 4, o.Diffuse) || !std::equal(Specular, Specular + 3, o.Specular) ||
        Power != o.Power || !std::equal(Ambient, Ambient + 3, o.Ambient) ||
        !std::equal(Emissive, Emissive + 3, o.Emissive))
        return false;
    if (BumpEnv.EnvironmentMapName != o.BumpEnv.EnvironmentMapName || BumpEnv.BumpMapName != o.BumpEnv.BumpMapName ||
        BumpEnv.Bumpiness != o.BumpEnv.Bumpiness)
        return false;
    // Slots are compared in place, so the same textures in another order count as different.
    for (int i = 0; i < 4; ++i) {
        const BspBuildMap& a = Maps[i];
        const BspBuildMap& b = o.Maps[i];
        if (a.TextureName != b.TextureName || a.TexCoordSet != b.TexCoordSet ||
            !std::equal(a.Transform, a.Transform + 6, b.Transform))
            return false;
    }
    return true;
}
