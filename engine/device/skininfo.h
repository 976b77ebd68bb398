#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/matrix.h"
#include "engine/device/sysmemmesh.h"

// The bone influences of a skinned mesh: per bone its name (the frame that
// drives it), the vertices it moves with their weights, and the offset
// matrix from the mesh's space into the bone's.
class SkinInfo : public RefCountable {
public:
    struct Bone {
        std::string name;
        std::vector<uint32_t> vertices;
        std::vector<float> weights;
        Matrix offset;
    };

    // Empty bones with identity offsets; both counts must be non-zero.
    void Create(int vertexCount, int boneCount);
    bool SetBoneInfluence(int bone, int n, const uint32_t* vertices, const float* weights);
    bool SetBoneName(int bone, const std::string& name);
    bool SetBoneOffsetMatrix(int bone, const Matrix& matrix);
    const Matrix* GetBoneOffsetMatrix(int bone) const;
    const Bone* GetBone(int bone) const { return bone >= 0 && bone < GetBoneCount() ? &bones_[bone] : nullptr; }
    int GetBoneCount() const { return static_cast<int>(bones_.size()); }
    int GetVertexCount() const { return vertexCount_; }
    // The largest number of bones that influence one vertex.
    int GetMaxVertexInfluences() const;

    // A palette mesh with N blend weights and four bone-index bytes per
    // vertex, its faces split into bone combinations of at most P bones.
    // None for N outside 1..4, P outside 1..255, or a face that needs more
    // than P bones (no combination could hold it).
    SysMemMesh* ConvertToBlendedMesh(const SysMemMesh* source, int paletteSize, int influences) const;

    // Software skinning: target = source moved by each bone's matrix
    // (matrices[bone]) in proportion to its weights; normals follow as
    // directions (not renormalised). Both buffers hold the skin's vertex
    // count of vertices in the declaration's layout.
    bool UpdateSkinnedMesh(const Matrix* matrices, const void* source, void* target,
                           const VertexElement* declaration) const;

private:
    std::vector<Bone> bones_;
    int vertexCount_ = 0;
};
