#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/device/boundingbox.h"
#include "engine/world/bspbuildmesh.h"

// The faces of one leaf that index one vertex tank.
struct BspBuildFaceTank {
    uint16_t Tank = 0;
    std::vector<uint16_t> Indices;  // three per face
    uint16_t FaceCount() const { return static_cast<uint16_t>(Indices.size() / 3); }
};

// One sector of the tree the BSP builder makes: boxes halved alternately
// along z and x until a sector holds no more than the limit of faces.
class BspNode {
public:
    // Faces crowded into one spot are not cut further than this: the leaf
    // keeps them all.
    static constexpr int kMaxDepth = 40;
    static constexpr uint16_t kMaxFacesPerTank = 0xFFFF;

    // Takes from list every face touching this node's box, cuts while more
    // than limit are held, and answers the number of sectors below and
    // including this one. Leaves end with the tight box of their faces.
    int Split(std::vector<BspBuildFace>& list, int limit, int depth = 0);
    bool IsEmpty() const { return Faces.empty() && !Children[0] && !Children[1]; }

    uint32_t SplitAxis = 0;  // 0 = x, 2 = z: the cut that made it
    BoundingBox Box;
    std::unique_ptr<BspNode> Children[2];
    std::vector<BspBuildFace> Faces;
    std::vector<BspBuildFaceTank> FaceTanks;

private:
    void MakeFaceTanks();
};
