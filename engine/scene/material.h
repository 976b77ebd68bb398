#pragma once
#include <string>

#include "engine/device/texturesampler.h"
#include "engine/scene/animcontroller.h"

class EntityModel;
class MarkupNode;
class MaterialSet;
class MeshMaterial;
class WorldBase;

// One override that a scene description lays over a mesh material loaded
// from a binary file: colour, opacity, two texture chains, texture offsets,
// alpha-test threshold and blend factor, switched on by Flags, with a clip
// whose tracks animate the colour values.
class Material {
public:
    enum FlagBits {
        kColor = 0x1,
        kTexture0 = 0x2,
        kTexture1 = 0x4,
        kUVOffset0 = 0x8,
        kUVOffset1 = 0x10,
        kNoDepthWrite = 0x20,
        kNoModulateAfterBlend = 0x40,
        kNoFullStrength = 0x80,
        kUVOffsetMap1 = 0x100,
        kUVOffsetMap2 = 0x200,
    };

    Material() = default;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Every field (the samplers share their textures, the clip is copied);
    // the owner is not copied.
    void CopyFrom(const Material& other);

    // "Name", "RefMaterial", "Flags", "Texture0", "Texture1", "Tracks",
    // "AlphaTestThreshold". A texture slot that reads no texture switches its
    // bit off whatever "Flags" said.
    void Serialize(MarkupNode& node, bool write);
    // "Color", "Opacity", "uvOffset0", "uvOffset1", "BlendFactor"; reading
    // "Color" or "Opacity" switches the colour bit on.
    void SerializeColors(MarkupNode& node, bool write);
    // Advances a playing clip and feeds its tracks through SerializeColors.
    void UpdateTracks(float dt);
    // Writes the override into mesh material RefMaterial; nothing when the
    // target has no such material.
    void ApplyToModel(EntityModel& model);
    void ApplyToWorld(WorldBase& world);

    MaterialSet* GetOwner() const { return owner_; }

    std::string Name;
    float Color[3] = {1, 1, 1};
    float Opacity = 1;
    // Texture0 then its two further maps, Texture1 then its two.
    TextureSampler Chain0[3];
    TextureSampler Chain1[3];
    float uvOffset0[2] = {0, 0};
    float uvOffset1[2] = {0, 0};
    AnimController Tracks;
    float AlphaTestThreshold = 0;
    float BlendFactor = 1;
    int RefMaterial = 0;
    int Flags = 0;

private:
    friend class MaterialSet;

    // model is null for a world, whose stage offsets go through world.
    void Apply(MeshMaterial& m, EntityModel* model, WorldBase* world);
    void SetStageOffset(int stage, const float uv[2], EntityModel* model, WorldBase* world);

    MaterialSet* owner_ = nullptr;
};
