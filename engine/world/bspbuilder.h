#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/dcserializer.h"
#include "engine/world/bspbuildmaterial.h"
#include "engine/world/bspbuildmesh.h"
#include "engine/world/bspnode.h"

// Turns triangle meshes into a world file (root 0x4001, "1.0"): each mesh's
// faces grouped by material into vertex tanks, equal materials merged, and
// a sector tree cut until no sector holds more than a limit of faces. It
// writes only; reading through it fails.
class BspBuilder : public DcSerializer {
public:
    explicit BspBuilder(uint32_t formatFlags = 0) : formatFlags_(formatFlags) {}

    uint16_t FileTypeId() const override { return 0x4001; }
    std::string VersionString() const override { return "1.0"; }
    bool ReadBody() override { return false; }
    bool WriteBody() override { return WriteWorld(); }

    // Takes ownership and computes the mesh's box.
    void AddMesh(std::unique_ptr<BspBuildMesh> mesh);
    // Replaces any earlier output; answers the number of sectors.
    int Build(int limit);
    void Clear(bool withMeshes);

    bool WriteWorld();
    bool WriteMaterialSet();
    bool WriteMaterial(const BspBuildMaterial& material);
    bool WriteDiffuseMap(const BspBuildMap& map);
    bool WriteBumpEnvMap(const BspBuildBumpEnv& bumpEnv);
    bool WriteVertexTankSet();
    bool WriteVertexTank(const BspBuildTank& tank);
    bool WriteSector(const BspNode& node);
    bool WriteBox(const BoundingBox& box);
    bool WriteFaceTankSet(const BspNode& node);
    bool WriteFaceTank(const BspBuildFaceTank& faces);

    int GetMeshCount() const { return static_cast<int>(meshes_.size()); }
    const std::vector<BspBuildMaterial>& GetMaterials() const { return materials_; }
    const std::vector<std::unique_ptr<BspBuildTank>>& GetTanks() const { return tanks_; }
    const BspNode* GetRoot() const { return root_.get(); }
    uint32_t GetFormatFlags() const { return formatFlags_; }

private:
    std::vector<std::unique_ptr<BspBuildMesh>> meshes_;
    std::vector<BspBuildMaterial> materials_;
    std::vector<std::unique_ptr<BspBuildTank>> tanks_;
    uint32_t formatFlags_ = 0;
    std::unique_ptr<BspNode> root_;
};
