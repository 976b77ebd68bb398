#pragma once
#include <cstdint>
#include <string>

// One texture map of a material the BSP builder writes: names, the file's
// address codes, the texture-coordinate set and the uv transform in file
// order (m00, m01, m10, m11, m30, m31).
struct BspBuildMap {
    std::string TextureName;
    std::string AlphaMapName;
    uint8_t AddressU = 0;
    uint8_t AddressV = 0;
    uint8_t TexCoordSet = 0;
    float Transform[6] = {0, 0, 0, 0, 0, 0};
};

struct BspBuildBumpEnv {
    std::string EnvironmentMapName;
    std::string BumpMapName;
    float Bumpiness = 1;
};

// A material of the builder's input meshes and of the file it writes.
struct BspBuildMaterial {
    float Diffuse[4] = {1, 1, 1, 1};
    float Specular[3] = {0, 0, 0};
    float Power = 0;
    float Ambient[3] = {0, 0, 0};
    float Emissive[3] = {0, 0, 0};
    BspBuildMap Maps[4];
    BspBuildBumpEnv BumpEnv;

    // Equal colours, bump and environment parts, and maps equal in texture
    // name, coordinate set and transform (address codes and alpha maps are
    // not compared): such materials share one slot of the file.
    bool SameAs(const BspBuildMaterial& other) const;
};
