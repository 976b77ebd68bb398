/*
 * Keeps a table of bone influences and turns a mesh into a palette mesh within the device's
 * blending limits. Create sizes the table, SetBone fills it one bone at a time, and Prepare comes
 * last because it converts with the table as it then stands.
 */
#include "engine/device/dcskin.h"

#include <algorithm>

#include "engine/device/dxdevice.h"

DcSkin::DcSkin() : info_(RefPtr<SkinInfo>::Adopt(new SkinInfo())) {}
DcSkin::~DcSkin() = default;

void DcSkin::Create(int vertexCount, int boneCount)
{
    info_ = RefPtr<SkinInfo>::Adopt(new SkinInfo());
    info_->Create(vertexCount, boneCount);
    // The old palette mesh was built from the table just replaced.
    paletteMesh_ = nullptr;
}

bool DcSkin::SetBone(int index, const std::string& name, int influences, const uint32_t* vertices,
                     const float* weights, const Matrix& offset)
{
    if (index < 0 || index >= info_->GetBoneCount())
        return false;
    info_->SetBoneName(index, name);
    info_->SetBoneInfluence(index, influences, vertices, weights);
    info_->SetBoneOffsetMatrix(index, offset);
    return true;
}

bool DcSkin::Prepare(const SysMemMesh* mesh)
{
    DxDevice* device = DxDevice::Get();
    if (!device || !mesh)
        return false;
    const DxDevice::Caps& caps = device->GetCaps();
    // With 40 bones and 32 palette matrices the conversion is asked for a palette of 32.
    const int palette = std::min(info_->GetBoneCount(), caps.paletteMatrices);
    const int influences = std::min(info_->GetMaxVertexInfluences(), caps.vertexUnits);
    SysMemMesh* converted = info_->ConvertToBlendedMesh(mesh, palette, influences);
    if (!converted)
        return false;
    paletteMesh_ = RefPtr<SysMemMesh>::Adopt(converted);
    paletteSize_ = palette;
    influences_ = influences;
    return true;
}
