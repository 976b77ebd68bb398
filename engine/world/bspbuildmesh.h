#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Vexo/base/vec3.h"
#include "engine/device/boundingbox.h"
#include "engine/world/bspbuildmaterial.h"

// One vertex tank of the builder's output: at most 65,535 vertices of one
// material, with the arrays the output format asks for.
struct BspBuildTank {
    uint16_t VertexCount = 0;
    uint16_t MaterialIndex = 0;
    std::vector<Vec3> Positions;
    std::vector<Vec3> Normals;       // format bit 0x02
    std::vector<uint32_t> Colors;    // format bit 0x01
    std::vector<float> TexCoords0;   // format bit 0x10 (also with 0x20, which needs both sets)
    std::vector<float> TexCoords1;   // format bit 0x20
};

// A face on its way into the sector tree: its corners, their indices in
// its tank, and the tank.
struct BspBuildFace {
    Vec3 Corners[3];
    uint16_t Indices[3] = {0, 0, 0};
    uint16_t Tank = 0;
};

// One input mesh of the BSP builder. The caller fills the arrays Init made,
// the faces' corners and materials, and appends at least one material.
class BspBuildMesh {
public:
    // Counts beyond what the builder can hold are refused before allocating.
    static constexpr uint32_t kMaxCount = 1u << 24;
    // A tank's vertex count is a u16: the corners of one tank span at most this.
    static constexpr uint32_t kMaxTankSpan = 65534;

    bool Init(uint32_t vertexCount, uint32_t faceCount, uint32_t formatFlags);
    // The box of the positions; empty for a mesh without vertices.
    void ComputeBounds();
    // Makes the tanks and face records of the faces using material b, the
    // tanks numbered from firstTank. Faces naming a missing vertex, or whose
    // own corners span more than one tank can hold, are left out. False when
    // nothing was made.
    bool EmitMaterial(uint32_t b, size_t firstTank, uint32_t formatFlags,
                      std::vector<std::unique_ptr<BspBuildTank>>& tanks, std::vector<BspBuildFace>& faces) const;
    // Points every corner index at the first earlier vertex with the same
    // data (positions within 1e-6).
    void WeldVertices();

    uint32_t VertexCount = 0;
    uint32_t FaceCount = 0;
    uint32_t FormatFlags = 0;
    std::vector<Vec3> Positions;
    std::vector<Vec3> Normals;
    std::vector<uint32_t> Colors;
    std::vector<float> TexCoords0;
    std::vector<float> TexCoords1;
    std::vector<uint32_t> FaceMaterials;
    std::vector<uint32_t> FaceIndices;  // three per face
    std::vector<BspBuildMaterial> Materials;
    BoundingBox Box;

private:
    bool SameVertex(uint32_t a, uint32_t b) const;
};
