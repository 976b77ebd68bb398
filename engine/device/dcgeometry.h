#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/dcmorphtarget.h"
#include "engine/device/dcskin.h"
#include "engine/device/matrix.h"
#include "engine/device/meshmaterial.h"
#include "engine/device/sysmemmesh.h"

// The triangle mesh of one atomic: vertex data in a device mesh sorted into
// one group per material, editable copies made on demand, mesh materials,
// morph targets (at least the base pose) and an optional skin.
class DcGeometry : public RefCountable {
public:
    enum FormatFlags { kColors = 0x1, kNormals = 0x2, kLit = 0x4, kTexCoords0 = 0x10, kTexCoords1 = 0x20 };
    enum LockBits { kLockFaces = 0x1, kLockColors = 0x8, kLockTexCoords0 = 0x10, kLockTexCoords1 = 0x20,
                    kLockVertices = 0x3E, kLockAll = 0xFFF };
    static constexpr uint8_t kAbsent = 255;

    DcGeometry();
    ~DcGeometry() override;

    bool Create(int vertexCount, int faceCount, int formatFlags);
    void AddMaterials(int n);
    void SetMaterial(int index, MeshMaterial* material);  // takes ownership
    void AddMorphTargets(int n);
    void SetSkin(DcSkin* skin);  // takes ownership
    void SetFormatFlags(int flags) { formatFlags_ = flags; }

    bool Lock(int flags);
    void Unlock();
    // Requests every editable copy while unlocked, so each is read from the
    // device data (a writer needs them after the clump released them).
    void ReadBackCopies();
    // Drops the editable copies (their data lives in the device buffers).
    void ReleaseSystemCopies();

    uint32_t* GetFaceMaterials();
    bool GetFaceMaterial(int face, uint32_t* material);
    bool SetFaceMaterial(int face, uint32_t material);
    // Corners as u32 whatever the index width.
    uint32_t* GetFaces();
    bool GetFace(int face, uint32_t corners[3]);
    bool SetFace(int face, uint32_t a, uint32_t b, uint32_t c);
    uint32_t* GetVertexColors();
    float* GetTexCoords(int set);

    bool Draw(const Matrix& world);
    bool DrawMorphedMesh(const Matrix& world, int a, int b, float t);
    // bones[i]: the world matrix of bone i. Without a palette mesh (the
    // device has no matrix palette) the skin is applied in software into a
    // copy of the mesh, drawn with the identity world transform.
    bool DrawSkinned(const Matrix* const* bones);
    bool DrawInstances(const Matrix* matrices, int count);
    bool SkinToMesh(const Matrix* const* bones, SysMemMesh& target);

    int GetVertexCount() const { return vertexCount_; }
    int GetFaceCount() const { return faceCount_; }
    int GetFormatFlags() const { return formatFlags_; }
    int GetLockFlags() const { return lockFlags_; }
    bool Is32Bit() const { return use32_; }
    int GetMaterialCount() const { return static_cast<int>(materials_.size()); }
    MeshMaterial* GetMaterial(int i) const { return i >= 0 && i < GetMaterialCount() ? materials_[i].get() : nullptr; }
    // Hands over a material to the caller (the slot becomes empty).
    MeshMaterial* DetachMaterial(int i);
    int GetTexCoordSetCount() const { return texCoordSets_; }
    int GetMorphTargetCount() const { return static_cast<int>(targets_.size()); }
    DcMorphTarget* GetMorphTarget(int i) const
    {
        return i >= 0 && i < GetMorphTargetCount() ? targets_[i].get() : nullptr;
    }
    SysMemMesh* GetMesh() const { return mesh_.Get(); }
    DcSkin* GetSkin() const { return skin_.get(); }
    int GetNormalOffset() const { return normalOffset_; }
    int GetStride() const { return mesh_ ? mesh_->GetStride() : 0; }
    // Times the device mesh was sorted and optimised (tests, diagnostics).
    int GetRebuildCount() const { return rebuilds_; }

private:
    friend class DcMorphTarget;
    void LightingSetup() const;
    // Applies a group's material when it differs from the last one applied.
    void ApplyGroupMaterial(uint32_t material, const MeshMaterial*& last) const;
    bool DrawGroups(SysMemMesh& mesh, const MeshMaterial*& last) const;
    // The drawable buffer's bytes: the open lock's, or a lock taken now.
    uint8_t* AcquireVertices(bool* lockedHere);
    void ReleaseVertices(bool lockedHere);
    void Rebuild();
    void ReleaseAll();

    int vertexCount_ = 0;
    int formatFlags_ = 0;
    int lockFlags_ = 0;
    int faceCount_ = 0;
    bool rebuild_ = false;
    std::vector<uint32_t> faceMaterials_;
    std::vector<uint32_t> faces_;
    std::vector<float> texCoords_[2];
    std::vector<uint32_t> colors_;
    bool use32_ = false;
    std::vector<std::unique_ptr<MeshMaterial>> materials_;
    int texCoordSets_ = 0;
    std::vector<std::unique_ptr<DcMorphTarget>> targets_;
    RefPtr<SysMemMesh> mesh_;
    std::unique_ptr<DcSkin> skin_;
    RefPtr<SysMemMesh> softwareSkin_;  // the copy software skinning draws
    uint8_t normalOffset_ = kAbsent;
    uint8_t colorOffset_ = kAbsent;
    uint8_t texOffset_[2] = {kAbsent, kAbsent};
    uint8_t* lockedIndices_ = nullptr;
    uint8_t* lockedVertices_ = nullptr;
    int rebuilds_ = 0;
};
