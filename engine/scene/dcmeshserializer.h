#pragma once
#include <cstdint>
#include <string>

#include "engine/device/dcmaterialserializer.h"

class BoundingBox;
class BoundingSphere;
class DcAtomic;
class DcClump;
class DcFrame;
class DcGeometry;
class DcMorphTarget;
class DcTexture;
class DualTextureMaterial;
class MeshMaterial;

// Reads and writes a model file: one clump with its frame tree, atomics,
// geometries, materials, morph targets and skins (root 0x1001, "1.1").
// Loading fills the clump in place.
class DcMeshSerializer : public DcMaterialSerializer {
public:
    enum ChunkId : uint16_t {
        kRoot = 0x1001,
        kClump = 0x1002,
        kAtomic = 0x1003,
        kFrame = 0x1004,
        kMaterialSet = 0x1005,
        kMaterial = 0x1006,
        kGeometry = 0x1007,
        kFaces = 0x1008,
        kVertexColors = 0x1009,
        kTexCoords = 0x100A,
        kMorphTargetSet = 0x100D,
        kMorphTarget = 0x100E,
        kSkin = 0x1011,
        kBoneWeights = 0x1012,
        kBoundingBox = 0x1013,
        kBoundingSphere = 0x1014,
        kDiffuseMap = 0x1015,
        kBumpEnvMaps = 0x1016,
        kLightMap = 0x1017,
    };
    // Frame chunks nest their siblings and children; deeper files are refused.
    static constexpr int kMaxFrameDepth = 1024;

    explicit DcMeshSerializer(DcClump* clump) : DcMaterialSerializer("DcMeshSerializer: "), clump_(clump) {}

    uint16_t FileTypeId() const override { return kRoot; }
    std::string VersionString() const override { return "1.1"; }
    bool ReadBody() override;
    bool WriteBody() override;

    bool ReadClump();
    bool ReadFrame(DcFrame* frame, DcFrame* parent, int depth = 0);
    bool ReadAtomic(DcAtomic* atomic);
    bool ReadGeometry(DcGeometry* geometry);
    bool ReadMaterialSet(DcGeometry* geometry);
    // Takes the material; answers the material that holds what was read
    // (an upgraded kind, or the same one), or null after a failure.
    MeshMaterial* ReadMaterial(MeshMaterial* material);
    bool ReadFaces(DcGeometry* geometry);
    bool ReadVertexColors(DcGeometry* geometry);
    bool ReadTexCoords(DcGeometry* geometry);
    bool ReadMorphTargetSet(DcGeometry* geometry);
    bool ReadMorphTarget(DcGeometry* geometry, DcMorphTarget* target);
    bool ReadSkin(DcGeometry* geometry);
    bool ReadBoundingBox(BoundingBox& box);
    bool ReadBoundingSphere(BoundingSphere& sphere);

    bool WriteClump();
    bool WriteFrame(const DcFrame* frame);
    bool WriteAtomic(const DcAtomic* atomic);
    bool WriteGeometry(DcGeometry* geometry);
    bool WriteMaterialSet(const DcGeometry* geometry);
    bool WriteFaces(DcGeometry* geometry);
    bool WriteVertexColors(DcGeometry* geometry);
    bool WriteTexCoords(DcGeometry* geometry);
    bool WriteMorphTargetSet(DcGeometry* geometry);
    bool WriteMorphTarget(DcGeometry* geometry, DcMorphTarget* target);
    bool WriteSkin(const DcGeometry* geometry);
    bool WriteBoundingBox(const BoundingBox& box);
    bool WriteBoundingSphere(const BoundingSphere& sphere);

protected:
    void UseAlphaMask(DualTextureMaterial* dual, int index, DcTexture* texture, const std::string& maskName) override;

private:
    static constexpr MaterialChunkIds kMaterialChunks{kMaterial, kDiffuseMap, kBumpEnvMaps, kLightMap};

    DcClump* clump_;
};

// The bounds of a skinned geometry's first pose as seen from frame: the
// positions moved by the first bone's offset and world matrix, relative to
// frame. False without frame, skin or the first bone's frame.
bool ComputeSkinnedBounds(DcGeometry* geometry, DcMorphTarget* target, DcFrame* frame);
