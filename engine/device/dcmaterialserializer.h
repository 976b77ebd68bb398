#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/device/dcserializer.h"

class BoundingBox;
class DcTexture;
class DualTextureMaterial;
class MeshMaterial;
struct MaterialColors;

// The base of the model and world serializers: what their readers share
// (chunks they expect, the bytes left in a chunk, messages under the
// serializer's prefix) and the parts of a material both files hold alike.
class DcMaterialSerializer : public DcSerializer {
protected:
    // logPrefix starts every message, as "DcMeshSerializer: ".
    explicit DcMaterialSerializer(const char* logPrefix) : logPrefix_(logPrefix) {}

    // Leaves a chunk on every path out of a reader.
    class ChunkScope {
    public:
        ChunkScope(DcSerializer* serializer, int end) : serializer_(serializer), end_(end) {}
        ~ChunkScope() { serializer_->LeaveChunk(end_); }
        ChunkScope(const ChunkScope&) = delete;
        ChunkScope& operator=(const ChunkScope&) = delete;
        int End() const { return end_; }

    private:
        DcSerializer* serializer_;
        int end_;
    };

    // The ids of a file's material chunks; lightMap 0 where the file has no
    // light maps.
    struct MaterialChunkIds {
        uint16_t material;
        uint16_t diffuseMap;
        uint16_t bumpEnvMap;
        uint16_t lightMap;
    };

    // Writes the line to the debug output after the prefix.
    void Say(const std::string& text) const;
    // Reads the next chunk header when its id is the expected one; on a wrong
    // id says failure, skips the chunk and fails. end receives the chunk's end.
    bool EnterExpected(uint16_t expected, const char* failure, int* end);
    // Bytes left before the innermost chunk's end.
    size_t Remaining() const;
    // Skips the next chunk whole; false when no header can be read.
    bool SkipChunk();

    // The texture manager's texture of that name; null for an empty name or
    // without a manager.
    static DcTexture* FindTexture(const std::string& name);
    // A texture address from the file's code: 0 clamps (1), 1 repeats (0), 2
    // is kept as 2; false for any other code, which leaves value as it is.
    static bool AddressFromCode(uint8_t code, int* value);
    // The file's address code of a texture address: 1 for repeat (0), 0 for
    // clamp (1), 2 for anything else.
    static uint8_t CodeFromAddress(int value);

    // A bounding box chunk of that id: its two corners.
    bool ReadBoxChunk(uint16_t id, BoundingBox& box);

    // A material's 14 colour floats: diffuse RGBA, specular RGB, power,
    // ambient RGB, emissive RGB. False, with colors as they were, when they
    // are not all there.
    bool ReadMaterialColors(MaterialColors& colors);
    // A diffuse map chunk of that id for the material's map index (0 the
    // base texture, 1 to 3 a dual texture's maps): the texture's name,
    // address and texture-coordinate codes, its transform, and after a dual
    // map's texture the name of its alpha mask (UseAlphaMask). An index
    // above 3 only reads the chunk.
    bool ReadDiffuseMapChunk(uint16_t id, MeshMaterial* material, int index);
    // Gives dual's map index (1 to 3), whose texture is texture, the mask of
    // that name, each file by its own rule.
    virtual void UseAlphaMask(DualTextureMaterial* dual, int index, DcTexture* texture,
                              const std::string& maskName) = 0;
    // A bump-environment map chunk of that id: the environment map's name
    // (required), then optionally the bump map's name and its bumpiness.
    // False without a bump-environment material, environment name or
    // texture; a missing bump map only leaves it unset.
    bool ReadBumpEnvMapChunk(uint16_t id, MeshMaterial* material);
    // A light map chunk of that id: the light map's texture-coordinate set,
    // when there. False without a lightmap material.
    bool ReadLightMapChunk(uint16_t id, MeshMaterial* material);
    // A material chunk read into material (a new plain one when null): its
    // colours, then its maps. A second diffuse map, a bump-environment map or
    // a light map wants a material of its own kind, which takes a copy of
    // what was read before it; chunks of other ids are skipped. Answers the
    // material that holds the result, material itself or a new one that the
    // caller takes, or null after a failure (material stays the caller's).
    MeshMaterial* ReadMaterialChunk(const MaterialChunkIds& ids, MeshMaterial* material);

    // The writers of the chunks above, each true when every byte went out.
    bool WriteMaterialChunk(const MaterialChunkIds& ids, const MeshMaterial* material);
    bool WriteDiffuseMapChunk(uint16_t id, const MeshMaterial* material, int index);
    bool WriteBumpEnvMapChunk(uint16_t id, const MeshMaterial* material);
    bool WriteLightMapChunk(uint16_t id, const MeshMaterial* material);

private:
    const char* logPrefix_;
};
