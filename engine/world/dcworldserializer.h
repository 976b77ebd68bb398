#pragma once
#include <cstdint>
#include <string>

#include "engine/device/dcmaterialserializer.h"

class BoundingBox;
class DcTexture;
class DcWorld;
class DcWorldFaceTank;
class DcWorldSector;
class DcWorldVertexTank;
class DualTextureMaterial;
class MeshMaterial;

// Reads and writes a world file (root 0x4001, "1.0"): one world chunk with
// the material set, the vertex tanks and the sector tree. Reading fills the
// world in place; the caller clears it and gives it an empty root first.
class DcWorldSerializer : public DcMaterialSerializer {
public:
    enum ChunkId : uint16_t {
        kRoot = 0x4001,
        kWorld = 0x4002,
        kSector = 0x4003,
        kVertexTankSet = 0x4004,
        kVertexTank = 0x4005,
        kFaceTankSet = 0x4006,
        kFaceTank = 0x4007,
        kBox = 0x4008,
        kMaterialSet = 0x1005,
        kMaterial = 0x1006,
        kDiffuseMap = 0x1015,
        kBumpEnvMap = 0x1016,
    };
    // Sectors nest inside their parents' chunks; deeper trees are refused
    // rather than read by unbounded recursion.
    static constexpr int kMaxSectorDepth = 1024;

    explicit DcWorldSerializer(DcWorld* world) : DcMaterialSerializer("DcWorldSerializer: "), world_(world) {}

    uint16_t FileTypeId() const override { return kRoot; }
    std::string VersionString() const override { return "1.0"; }
    bool ReadBody() override { return ReadWorld(); }
    bool WriteBody() override { return WriteWorld(); }

    bool ReadWorld();
    bool WriteWorld();

    bool ReadMaterialSet();
    bool ReadVertexTankSet();
    bool ReadVertexTank(DcWorldVertexTank* tank);
    bool ReadSector(DcWorldSector* sector, int depth = 0);
    bool ReadBox(BoundingBox& box);
    bool ReadFaceTankSet(DcWorldSector* sector);
    bool ReadFaceTank(DcWorldFaceTank* faces);

    bool WriteMaterialSet();
    bool WriteVertexTankSet();
    bool WriteVertexTank(DcWorldVertexTank* tank);
    bool WriteSector(const DcWorldSector* sector);
    bool WriteBox(const BoundingBox& box);
    bool WriteFaceTankSet(const DcWorldSector* sector);
    bool WriteFaceTank(const DcWorldFaceTank* faces);

protected:
    void UseAlphaMask(DualTextureMaterial* dual, int index, DcTexture* texture, const std::string& maskName) override;

private:
    // Every face index below its tank's vertex count.
    bool FacesInRange(const DcWorldSector* sector, int depth) const;

    static constexpr MaterialChunkIds kMaterialChunks{kMaterial, kDiffuseMap, kBumpEnvMap, 0};

    DcWorld* world_;
};
