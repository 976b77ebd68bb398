#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/refcountable.h"
#include "engine/device/matrix.h"
#include "engine/device/skininfo.h"
#include "engine/device/sysmemmesh.h"

// The skin of a geometry: its bone influence table and the palette mesh
// made from it for the device's matrix palette (none when the device has no
// palette or a face needs more bones than it holds; the geometry then skins
// in software).
class DcSkin {
public:
    DcSkin();
    ~DcSkin();
    DcSkin(const DcSkin&) = delete;
    DcSkin& operator=(const DcSkin&) = delete;

    void Create(int vertexCount, int boneCount);
    bool SetBone(int index, const std::string& name, int influences, const uint32_t* vertices, const float* weights,
                 const Matrix& offset);
    // Builds the palette mesh from the device mesh for the device's palette
    // capacity and blend-weight limit; keeps the previous one on failure.
    bool Prepare(const SysMemMesh* mesh);

    SkinInfo* GetInfo() const { return info_.Get(); }
    SysMemMesh* GetPaletteMesh() const { return paletteMesh_.Get(); }
    int GetPaletteSize() const { return paletteSize_; }
    int GetInfluences() const { return influences_; }
    int GetBoneCount() const { return info_->GetBoneCount(); }

private:
    RefPtr<SkinInfo> info_;
    RefPtr<SysMemMesh> paletteMesh_;
    int paletteSize_ = 0;
    int influences_ = 0;
};
