/*
 * Owns a device triangle mesh and lets callers edit faces, face materials, colours and texture
 * coordinates through plain arrays copied out of it. An edit changes only the array; Unlock writes
 * back the kinds named in the flags given to Lock. When faces or their materials were written,
 * Unlock also has the mesh sorted and optimised, which may change its counts and makes the face
 * arrays be read anew. The draw methods walk the resulting groups and use each group's AttribId as
 * an index into the materials. The lock flags matter to readers too: an array first requested
 * while locked starts as zeros instead of device data.
 */
#include "engine/device/dcgeometry.h"

#include <cstring>

#include "engine/device/debugoutput.h"
#include "engine/device/devicetypes.h"
#include "engine/device/dxdevice.h"

namespace {
// Tolerance of the adjacency pass that gates the rebuild (FLT_EPSILON).
constexpr float kAdjacencyTolerance = 1.192e-7f;
}  // namespace

DcGeometry::DcGeometry() = default;

DcGeometry::~DcGeometry() { ReleaseAll(); }

// Runs from the destructor and at the start of Create, so it has to work on an object that holds
// nothing. The rebuild counter is left alone and keeps counting across Create calls.
void DcGeometry::ReleaseAll()
{
    // Open locks are closed before mesh_ is dropped, since the buffers are reached through it.
    if (lockedIndices_ && mesh_)
        mesh_->GetIndexBuffer()->Unlock();
    if (lockedVertices_ && mesh_)
        mesh_->GetVertexBuffer()->Unlock();
    lockedIndices_ = nullptr;
    lockedVertices_ = nullptr;
    targets_.clear();
    materials_.clear();
    skin_.reset();
    softwareSkin_ = nullptr;
    mesh_ = nullptr;
    ReleaseSystemCopies();
    vertexCount_ = faceCount_ = formatFlags_ = lockFlags_ = texCoordSets_ = 0;
    rebuild_ = false;
    use32_ = false;
    normalOffset_ = colorOffset_ = texOffset_[0] = texOffset_[1] = kAbsent;
}

// Whatever the object held is gone even when this fails, because the release comes first. The
// members are filled in only after the device mesh exists, so a failure leaves an empty geometry
// with no mesh, no counts and absent offsets.
bool DcGeometry::Create(int vertexCount, int faceCount, int formatFlags)
{
    ReleaseAll();
    std::vector<VertexElement> decl;
    // The position takes the first 12 bytes and each optional element follows in this fixed order.
    // With kNormals, kColors and kTexCoords0 the normal lands at 12, the colour at 24 and the set
    // at 28. The largest possible offset is 36, well below the 255 that marks an absent element.
    int offset = 12;
    uint8_t normal = kAbsent, color = kAbsent, tex[2] = {kAbsent, kAbsent};
    decl.push_back({kUsagePosition, kTypeFloat3});
    if (formatFlags & kNormals) {
        decl.push_back({kUsageNormal, kTypeFloat3});
        normal = static_cast<uint8_t>(offset);
        offset += 12;
    }
    if (formatFlags & kColors) {
        decl.push_back({kUsageColor, kTypeColor});
        color = static_cast<uint8_t>(offset);
        offset += 4;
    }
    int sets = 0;
    for (int s = 0; s < 2; ++s) {
        // A set keeps its own slot even when the other is missing: with kTexCoords1 alone, tex[1]
        // is 12, tex[0] stays absent and the count is 1.
        if (formatFlags & (s == 0 ? kTexCoords0 : kTexCoords1)) {
            decl.push_back({kUsageTexCoord, kTypeFloat2});
            tex[s] = static_cast<uint8_t>(offset);
            offset += 8;
            ++sets;
        }
    }
    decl.push_back({kUsageEnd, 0});
    auto mesh = RefPtr<SysMemMesh>::Adopt(new SysMemMesh());
    // The mesh takes the face count first, the reverse of this method's parameters.
    if (!mesh->Create(faceCount, vertexCount, decl.data()))
        return false;
    mesh_ = mesh;
    vertexCount_ = vertexCount;
    faceCount_ = faceCount;
    formatFlags_ = formatFlags;
    use32_ = mesh_->Is32Bit();
    texCoordSets_ = sets;
    normalOffset_ = normal;
    colorOffset_ = color;
    texOffset_[0] = tex[0];
    texOffset_[1] = tex[1];
    // Target 0 is the base pose, so a created geometry has a morph target from the start.
    AddMorphTargets(1);
    return true;
}

void DcGeometry::AddMaterials(int n)
{
    for (int i = 0; i < n; ++i)
        materials_.emplace_back(new MeshMaterial());
}

// Ownership passes in even when the index is out of range; the material is then deleted, so the
// caller must not use it afterwards. Slots have to exist first, through AddMaterials.
void DcGeometry::SetMaterial(int index, MeshMaterial* material)
{
    if (index < 0 || index >= GetMaterialCount()) {
        delete material;
        return;
    }
    // Resetting a unique_ptr to the pointer it already holds would delete the object and keep a
    // dangling pointer.
    if (materials_[index].get() != material)
        materials_[index].reset(material);
}

// The slot stays in the list as null, so the other material indices, and the AttribId values that
// refer to them, keep their meaning.
MeshMaterial* DcGeometry::DetachMaterial(int i)
{
    return i >= 0 && i < GetMaterialCount() ? materials_[i].release() : nullptr;
}

void DcGeometry::AddMorphTargets(int n)
{
    for (int i = 0; i < n; ++i)
        targets_.emplace_back(new DcMorphTarget(this));
}

void DcGeometry::SetSkin(DcSkin* skin)
{
    if (skin_.get() != skin)
        skin_.reset(skin);
    // The software copy belongs to the previous skin; DrawSkinned makes a new one when it needs
    // it.
    softwareSkin_ = nullptr;
}

// ---- Locking and the editable copies ------------------------------------------

bool DcGeometry::Lock(int flags)
{
    // Without a mesh there is nothing to lock, so only an empty request succeeds.
    if (!mesh_)
        return flags == 0;
    lockFlags_ = flags;
    if ((flags & kLockFaces) && !lockedIndices_) {
        void* p = nullptr;
        if (!mesh_->GetIndexBuffer()->Lock(&p, 0, 0, kLockWrite)) {
            Unlock();
            return false;
        }
        lockedIndices_ = static_cast<uint8_t*>(p);
    }
    // The vertex buffer is held open only when all bits of kLockVertices (0x3E) are given.
    // Lock(kLockColors) passes 0x8, which fails this test, and Unlock then takes a short lock of
    // its own to write the colours.
    if ((flags & kLockVertices) == kLockVertices && !lockedVertices_) {
        void* p = nullptr;
        if (!mesh_->GetVertexBuffer()->Lock(&p, 0, 0, kLockWrite)) {
            // Closes an index lock taken just above and clears the flags, so a failed call leaves
            // nothing locked.
            Unlock();
            return false;
        }
        lockedVertices_ = static_cast<uint8_t*>(p);
    }
    return true;
}

// Lets a writer work the same way inside and outside an open vertex lock. The caller passes
// lockedHere on to ReleaseVertices, which then closes only a lock taken here and leaves one opened
// by Lock in place. Returns null when there is no mesh or the lock fails.
uint8_t* DcGeometry::AcquireVertices(bool* lockedHere)
{
    *lockedHere = false;
    if (lockedVertices_)
        return lockedVertices_;
    if (!mesh_)
        return nullptr;
    void* p = nullptr;
    if (!mesh_->GetVertexBuffer()->Lock(&p, 0, 0, kLockWrite))
        return nullptr;
    *lockedHere = true;
    return static_cast<uint8_t*>(p);
}

void DcGeometry::ReleaseVertices(bool lockedHere)
{
    if (lockedHere && mesh_)
        mesh_->GetVertexBuffer()->Unlock();
}

// Commits the edits. An array is written only if its bit was set in Lock and it is not empty, so
// an array nobody asked for cannot overwrite device data. Both buffers are closed and the flags
// cleared before Rebuild works on the mesh.
void DcGeometry::Unlock()
{
    if (!mesh_) {
        lockFlags_ = 0;
        return;
    }
    // The attributes decide how faces are grouped, so new ones need a new sort even if no index
    // changed.
    if ((lockFlags_ & kLockFaces) && !faceMaterials_.empty()) {
        mesh_->Attributes() = faceMaterials_;
        rebuild_ = true;
    }
    if (lockedIndices_) {
        if ((lockFlags_ & kLockFaces) && !faces_.empty()) {
            if (use32_) {
                std::memcpy(lockedIndices_, faces_.data(), faces_.size() * 4);
            } else {
                // The array holds 32-bit corners whatever the buffer width, so each is narrowed
                // here; a plain memcpy would spread one corner over two 16-bit indices.
                auto* p = reinterpret_cast<uint16_t*>(lockedIndices_);
                for (size_t i = 0; i < faces_.size(); ++i)
                    p[i] = static_cast<uint16_t>(faces_[i]);
            }
            rebuild_ = true;
        }
        mesh_->GetIndexBuffer()->Unlock();
        lockedIndices_ = nullptr;
    }
    // The offset is tested as well as the array because 255 would otherwise be used as a position
    // inside the vertex.
    const bool colors = (lockFlags_ & kLockColors) && !colors_.empty() && colorOffset_ != kAbsent;
    const bool tex0 = (lockFlags_ & kLockTexCoords0) && !texCoords_[0].empty() && texOffset_[0] != kAbsent;
    const bool tex1 = (lockFlags_ & kLockTexCoords1) && !texCoords_[1].empty() && texOffset_[1] != kAbsent;
    if (colors || tex0 || tex1 || lockedVertices_) {
        bool lockedHere = false;
        uint8_t* data = AcquireVertices(&lockedHere);
        const int stride = mesh_->GetStride();
        for (int v = 0; data && v < vertexCount_; ++v) {
            uint8_t* vertex = data + static_cast<size_t>(v) * stride;
            if (colors)
                std::memcpy(vertex + colorOffset_, &colors_[v], 4);
            if (tex0)
                std::memcpy(vertex + texOffset_[0], &texCoords_[0][static_cast<size_t>(v) * 2], 8);
            if (tex1)
                std::memcpy(vertex + texOffset_[1], &texCoords_[1][static_cast<size_t>(v) * 2], 8);
        }
        ReleaseVertices(lockedHere);
        if (lockedVertices_) {
            mesh_->GetVertexBuffer()->Unlock();
            lockedVertices_ = nullptr;
        }
    }
    lockFlags_ = 0;
    if (rebuild_)
        Rebuild();
}

// Sorts the mesh into groups after a face change and brings the cached state in line with the
// result. rebuilds_ counts only passes in which Optimize succeeded.
void DcGeometry::Rebuild()
{
    std::vector<int32_t> adjacency;
    if (mesh_->GenerateAdjacency(kAdjacencyTolerance, adjacency)) {
        if (skin_)
            skin_->Prepare(mesh_.Get());
        // DrawSkinned checks the software copy only by vertex count, so a copy with the old face
        // order would go unnoticed if it were kept.
        softwareSkin_ = nullptr;
        // A skin refers to vertices by number, and SkinToMesh refuses a mesh whose vertex count
        // differs from the skin's. The vertices must therefore stay as they are when a skin is
        // set.
        const int flags = SysMemMesh::kAttrSort | SysMemMesh::kVertexCache | (skin_ ? SysMemMesh::kKeepVertices : 0);
        if (mesh_->Optimize(flags)) {
            ++rebuilds_;
            // With different counts every array has the wrong length, including those of the morph
            // targets, so all of them are dropped.
            if (mesh_->GetVertexCount() != vertexCount_ || mesh_->GetFaceCount() != faceCount_) {
                vertexCount_ = mesh_->GetVertexCount();
                faceCount_ = mesh_->GetFaceCount();
                ReleaseSystemCopies();
            } else {
                // The faces were reordered: the copies are read again on demand.
                faces_.clear();
                faceMaterials_.clear();
            }
            if (targets_.size() >= 2) {
                for (auto& target : targets_) {
                    if (target->Lock(false))
                        target->Unlock();
                }
            }
        }
    }
    // Cleared whether or not the passes succeeded; the next attempt comes with the next committed
    // face change.
    rebuild_ = false;
}

void DcGeometry::ReleaseSystemCopies()
{
    faceMaterials_ = {};
    faces_ = {};
    texCoords_[0] = {};
    texCoords_[1] = {};
    colors_ = {};
    for (auto& target : targets_)
        target->ReleaseCopies();
}

void DcGeometry::ReadBackCopies()
{
    // While locked the getters would fill missing arrays with zeros, and a later Unlock could
    // write those to the device.
    if (lockFlags_ != 0)
        return;
    GetFaceMaterials();
    GetFaces();
    GetVertexColors();
    GetTexCoords(0);
    GetTexCoords(1);
}

uint32_t* DcGeometry::GetFaceMaterials()
{
    if (!mesh_ || faceCount_ <= 0)
        return nullptr;
    // An empty vector means not read yet. During a lock the array starts as zeros, so a caller
    // that wants to change just a few entries must request it before locking; otherwise Unlock
    // commits zeros for the rest.
    if (faceMaterials_.empty()) {
        faceMaterials_.assign(static_cast<size_t>(faceCount_), 0);
        if (lockFlags_ == 0 && mesh_->Attributes().size() == faceMaterials_.size())
            faceMaterials_ = mesh_->Attributes();
    }
    return faceMaterials_.data();
}

bool DcGeometry::GetFaceMaterial(int face, uint32_t* material)
{
    if (face < 0 || face >= faceCount_ || !material || !GetFaceMaterials())
        return false;
    *material = faceMaterials_[face];
    return true;
}

// Only materials that already have a slot are accepted, so AddMaterials comes before this. The
// change stays in the array until an Unlock whose Lock had kLockFaces.
bool DcGeometry::SetFaceMaterial(int face, uint32_t material)
{
    if (face < 0 || face >= faceCount_ || material >= static_cast<uint32_t>(GetMaterialCount()) ||
        !GetFaceMaterials())
        return false;
    faceMaterials_[face] = material;
    return true;
}

uint32_t* DcGeometry::GetFaces()
{
    if (!mesh_ || faceCount_ <= 0)
        return nullptr;
    if (faces_.empty()) {
        faces_.assign(static_cast<size_t>(faceCount_) * 3, 0);
        std::vector<uint32_t> read;
        // The zeros stay if the read fails or returns a different number of corners, which keeps
        // the array at exactly three entries per face.
        if (lockFlags_ == 0 && mesh_->ReadIndices(read) && read.size() == faces_.size())
            faces_ = read;
    }
    return faces_.data();
}

bool DcGeometry::GetFace(int face, uint32_t corners[3])
{
    if (face < 0 || face >= faceCount_ || !corners || !GetFaces())
        return false;
    // Three 32-bit corners make 12 bytes; face 2 starts at entry 6.
    std::memcpy(corners, &faces_[static_cast<size_t>(face) * 3], 12);
    return true;
}

bool DcGeometry::SetFace(int face, uint32_t a, uint32_t b, uint32_t c)
{
    const uint32_t n = static_cast<uint32_t>(vertexCount_);
    // A corner outside the vertices would be drawn from beyond the buffer.
    if (face < 0 || face >= faceCount_ || a >= n || b >= n || c >= n || !GetFaces())
        return false;
    uint32_t* p = &faces_[static_cast<size_t>(face) * 3];
    p[0] = a;
    p[1] = b;
    p[2] = c;
    return true;
}

uint32_t* DcGeometry::GetVertexColors()
{
    // The format flags can be changed after creation by SetFormatFlags, so a set flag does not
    // prove that the vertices have a colour; the offset does.
    if (!mesh_ || !(formatFlags_ & kColors) || colorOffset_ == kAbsent)
        return nullptr;
    if (colors_.empty()) {
        colors_.assign(static_cast<size_t>(vertexCount_), 0);
        if (lockFlags_ == 0) {
            ScopedBufferLock<DxVertexBuffer> lock(mesh_->GetVertexBuffer(), kLockReadOnly);
            for (int v = 0; lock.Data() && v < vertexCount_; ++v)
                std::memcpy(&colors_[v], lock.Data() + static_cast<size_t>(v) * mesh_->GetStride() + colorOffset_, 4);
        }
    }
    return colors_.data();
}

float* DcGeometry::GetTexCoords(int set)
{
    if (!mesh_ || set < 0 || set > 1 || !(formatFlags_ & (set == 0 ? kTexCoords0 : kTexCoords1)) ||
        texOffset_[set] == kAbsent)
        return nullptr;
    std::vector<float>& copy = texCoords_[set];
    if (copy.empty()) {
        copy.assign(static_cast<size_t>(vertexCount_) * 2, 0.0f);
        if (lockFlags_ == 0) {
            ScopedBufferLock<DxVertexBuffer> lock(mesh_->GetVertexBuffer(), kLockReadOnly);
            // Each vertex holds two floats, so vertex 5 fills entries 10 and 11. If the lock gives
            // no data the loop ends at once and the zeros remain.
            for (int v = 0; lock.Data() && v < vertexCount_; ++v)
                std::memcpy(&copy[static_cast<size_t>(v) * 2],
                            lock.Data() + static_cast<size_t>(v) * mesh_->GetStride() + texOffset_[set], 8);
        }
    }
    return copy.data();
}

// ---- Drawing -------------------------------------------------------------------

void DcGeometry::LightingSetup() const
{
    DxDevice* device = DxDevice::Get();
    // Lighting needs both kNormals and kLit, that is (flags & 6) == 6. Flags of 0x2 alone leave it
    // off.
    device->SetRenderState(kRsLighting, (formatFlags_ & (kNormals | kLit)) == (kNormals | kLit));
    device->SetRenderState(kRsColorMaterial, (formatFlags_ & kColors) != 0);
}

void DcGeometry::ApplyGroupMaterial(uint32_t index, const MeshMaterial*& last) const
{
    if (index >= materials_.size() || !materials_[index])
        return;  // drawn with the state the previous group left
    MeshMaterial* material = materials_[index].get();
    // Neighbouring groups with the same material skip the state changes. Callers start with last
    // as null, so the first material found is applied.
    if (material == last)
        return;
    material->ApplyColors();
    material->Apply();
    last = material;
}

bool DcGeometry::DrawGroups(SysMemMesh& mesh, const MeshMaterial*& last) const
{
    for (int g = 0; g < mesh.GetGroupCount(); ++g) {
        ApplyGroupMaterial(mesh.GetGroup(g)->AttribId, last);
        mesh.DrawSubset(g);
    }
    return true;
}

// The only draw method here that honours a material's effect; the others always use the plain
// material state.
bool DcGeometry::Draw(const Matrix& world)
{
    DxDevice* device = DxDevice::Get();
    if (!mesh_ || !device)
        return false;
    device->SetTransform(kTsWorld, &world);
    LightingSetup();
    const MeshMaterial* last = nullptr;
    for (int g = 0; g < mesh_->GetGroupCount(); ++g) {
        const uint32_t index = mesh_->GetGroup(g)->AttribId;
        MeshMaterial* material = index < materials_.size() ? materials_[index].get() : nullptr;
        if (material && material->GetEffect()) {
            // A group whose effect cannot be applied is left out, while the remaining groups are
            // still drawn.
            if (material->GetEffect()->Apply(material))
                mesh_->DrawSubset(g);
            continue;
        }
        ApplyGroupMaterial(index, last);
        mesh_->DrawSubset(g);
    }
    return true;
}

bool DcGeometry::DrawMorphedMesh(const Matrix& world, int a, int b, float t)
{
    DxDevice* device = DxDevice::Get();
    DcMorphTarget* first = GetMorphTarget(a);
    DcMorphTarget* second = GetMorphTarget(b);
    if (!first || !second || !mesh_ || !device)
        return false;
    // Blending the base pose with itself gives the base pose for every t, so no tweening is set
    // up.
    if (a == 0 && b == 0)
        return Draw(world);
    if (!device->SetVertexTweeningSource(first->GetVertexBuffer(), second->GetVertexBuffer())) {
        DebugOutput::Write("DcGeometry::DrawMorphedMesh() SetVertexTweeningSource() failed.\n");
        return false;
    }
    LightingSetup();
    device->SetRenderState(kRsVertexTween, true);
    device->SetTweenFactor(t);
    device->SetTransform(kTsWorld, &world);
    const MeshMaterial* last = nullptr;
    DrawGroups(*mesh_, last);
    // Tweening is device state and would otherwise carry over to the next mesh drawn.
    device->SetRenderState(kRsVertexTween, false);
    return true;
}

bool DcGeometry::DrawSkinned(const Matrix* const* bones)
{
    DxDevice* device = DxDevice::Get();
    if (!skin_ || !mesh_ || !device || !bones)
        return false;
    SysMemMesh* palette = skin_->GetPaletteMesh();
    if (!palette) {
        // No matrix palette on this device: skin in software into a copy.
        if (!softwareSkin_ || softwareSkin_->GetVertexCount() != mesh_->GetVertexCount()) {
            // The clone is kept between calls and made again only when it is missing or its vertex
            // count no longer fits.
            softwareSkin_ = RefPtr<SysMemMesh>::Adopt(new SysMemMesh());
            if (!mesh_->CloneMesh(*softwareSkin_)) {
                softwareSkin_ = nullptr;
                return false;
            }
        }
        if (!SkinToMesh(bones, *softwareSkin_))
            return false;
        // The bone matrices already put the skinned vertices in world space, so no further world
        // transform may be applied.
        device->SetTransform(kTsWorld, nullptr);
        LightingSetup();
        const MeshMaterial* last = nullptr;
        return DrawGroups(*softwareSkin_, last);
    }
    LightingSetup();
    const int size = skin_->GetPaletteSize();
    const int boneCount = skin_->GetBoneCount();
    const MeshMaterial* last = nullptr;
    for (int g = 0; g < palette->GetGroupCount(); ++g) {
        const BoneCombination* group = palette->GetGroup(g);
        ApplyGroupMaterial(group->AttribId, last);
        // Slot k of the device palette takes the bone named by the group's entry k: with Palette
        // {4, 7}, bone 4 goes to slot 0 and bone 7 to slot 1. The group may list fewer bones than
        // the palette has slots.
        for (int k = 0; k < size && k < static_cast<int>(group->Palette.size()); ++k) {
            const uint32_t bone = group->Palette[k];
            // A bone index out of range or a null matrix is skipped, and the slot keeps what it
            // held before.
            if (bone >= static_cast<uint32_t>(boneCount) || !bones[bone])
                continue;
            Matrix m;
            MatrixMultiply(*skin_->GetInfo()->GetBoneOffsetMatrix(static_cast<int>(bone)), m, *bones[bone]);
            if (size == 1)
                device->SetTransform(kTsWorld, &m);
            else
                device->SetPaletteMatrix(k, m);
        }
        // With a palette of one there is nothing to blend: the bone's matrix was set as the world
        // transform above, and the palette stays off.
        device->SetRenderState(kRsMatrixPalette, size > 1);
        palette->DrawSubset(g);
    }
    device->SetRenderState(kRsMatrixPalette, false);
    return true;
}

bool DcGeometry::DrawInstances(const Matrix* matrices, int count)
{
    DxDevice* device = DxDevice::Get();
    if (!mesh_ || !device)
        return false;
    LightingSetup();
    const MeshMaterial* last = nullptr;
    // Groups are the outer loop so that a material is applied once for all instances. With 3
    // groups and 10 instances that means 30 draws but at most 3 material changes.
    for (int g = 0; g < mesh_->GetGroupCount(); ++g) {
        ApplyGroupMaterial(mesh_->GetGroup(g)->AttribId, last);
        for (int j = 0; j < count; ++j) {
            device->SetTransform(kTsWorld, &matrices[j]);
            mesh_->DrawSubset(g);
        }
    }
    return true;
}

bool DcGeometry::SkinToMesh(const Matrix* const* bones, SysMemMesh& target)
{
    // Vertices are matched by position in the buffer, so source, target and skin must agree on the
    // vertex count, and both meshes on the stride.
    if (!mesh_ || !skin_ || !bones || target.GetVertexCount() != mesh_->GetVertexCount() ||
        target.GetStride() != mesh_->GetStride() || skin_->GetInfo()->GetVertexCount() != mesh_->GetVertexCount())
        return false;
    const SkinInfo* info = skin_->GetInfo();
    std::vector<Matrix> matrices(static_cast<size_t>(info->GetBoneCount()));
    for (int i = 0; i < info->GetBoneCount(); ++i) {
        if (bones[i])
            MatrixMultiply(*info->GetBoneOffsetMatrix(i), matrices[i], *bones[i]);
    }
    // The source is the unskinned mesh on every call, so deformations do not build up from frame
    // to frame.
    ScopedBufferLock<DxVertexBuffer> from(mesh_->GetVertexBuffer(), kLockReadOnly);
    ScopedBufferLock<DxVertexBuffer> to(target.GetVertexBuffer(), kLockWrite);
    if (!from.Data() || !to.Data())
        return false;
    return info->UpdateSkinnedMesh(matrices.data(), from.Data(), to.Data(), mesh_->GetDeclaration());
}
