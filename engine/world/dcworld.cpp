/*
 * Keeps a world as a binary tree of boxed sectors, draws it through the graphics device and
 * answers ray, box and sphere queries on its triangles. Sectors hold only 16-bit face indices,
 * while vertices, materials and index batches belong to the world and are reached by index.
 * Drawing walks the tree, gathers the faces of visible sectors into one batch per vertex tank, and
 * draws a batch when it fills, when the lights change or when the pass ends. Queries walk the same
 * tree over the positions kept in main memory. Format flags must be set before tanks are created,
 * since they decide which vertex arrays exist.
 */
#include "engine/world/dcworld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Vexo/files/filesystem.h"
#include "engine/device/boundingsphere.h"
#include "engine/device/dxdevice.h"
#include "engine/device/meshmaterial.h"
#include "engine/device/trianglequeries.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/lightstate.h"
#include "engine/world/dcworldserializer.h"

namespace {

// Copies n elements of size bytes to dst, which advances by stride.
void CopyStrided(uint8_t* dst, int stride, const void* src, int size, int n)
{
    // The source is tightly packed while the destination is interleaved: with size 12 and stride
    // 36, element 2 is read at byte 24 and written at byte 72.
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (int i = 0; i < n; ++i)
        std::memcpy(dst + static_cast<size_t>(i) * stride, s + static_cast<size_t>(i) * size, size);
}

// The box test counts only faces a segment enters, but a segment ending on
// a face (a floor's own plane, say) still hits what lies there.
bool SegmentReachesBox(const BoundingBox& box, const Vec3& start, const Vec3& end)
{
    return box.IntersectsSegment(start, end) || box.IntersectsSegment(end, start);
}

}  // namespace

// Returns the distance from start to the hit point, or -1 for a miss. Zero is a real hit, with
// start lying on the triangle, so callers must test the sign and not the truth of the result.
float IntersectSegmentTriangle(const Vec3& start, const Vec3& end, const Vec3* p)
{
    // The test the models' meshes use, so that a collision tree answers
    // exactly as the mesh it was built from.
    Vec3 hit;
    if (!TriangleQueries::SegmentHitsTriangle(p, start, end, &hit))
        return -1.0f;
    const float x = start.x - hit.x, y = start.y - hit.y, z = start.z - hit.z;
    return std::sqrt(x * x + y * y + z * z);
}

// ---------------------------------------------------------------- face tanks

void DcWorldFaceTank::Create(int faceCount, int vertexTankIndex)
{
    // Both values are stored in 16 bits, so they are clamped and not left to wrap: asking for
    // 70000 faces gives 65535. Indices is sized from the clamped count, which keeps three entries
    // per face for the loops that trust FaceCount.
    FaceCount = static_cast<uint16_t>(std::clamp(faceCount, 0, 0xFFFF));
    VertexTankIndex = static_cast<uint16_t>(std::clamp(vertexTankIndex, 0, 0xFFFF));
    Indices.assign(static_cast<size_t>(FaceCount) * 3, 0);
}

// ---------------------------------------------------------------- vertex tanks

void DcWorldVertexTank::Create(int vertexCount, int materialIndex)
{
    VertexCount = static_cast<uint32_t>(std::max(vertexCount, 0));
    // A negative index survives the trip through uint32_t: the drawing code casts it back to int,
    // and GetMaterial then returns null for it.
    MaterialIndex = static_cast<uint32_t>(materialIndex);
    const uint32_t flags = world_->GetFormatFlags();
    positions_.assign(VertexCount, Vec3());
    // An empty array marks an absent vertex element, and Unlock decides what to copy by that
    // alone. Clearing first keeps arrays from an earlier format from being taken for present ones.
    normals_.clear();
    colors_.clear();
    tex0_.clear();
    tex1_.clear();
    if (flags & kWorldNormal)
        normals_.assign(VertexCount, Vec3());
    if (flags & kWorldColor)
        colors_.assign(VertexCount, 0);
    // The two-set flag implies the first set too, so either flag allocates tex0_. Each vertex
    // takes two floats per set.
    if (flags & (kWorldTex1 | kWorldTex2))
        tex0_.assign(static_cast<size_t>(VertexCount) * 2, 0.0f);
    if (flags & kWorldTex2)
        tex1_.assign(static_cast<size_t>(VertexCount) * 2, 0.0f);
}

float* DcWorldVertexTank::GetTexCoords(int set)
{
    if (set == 0)
        return tex0_.empty() ? nullptr : tex0_.data();
    if (set == 1)
        return tex1_.empty() ? nullptr : tex1_.data();
    return nullptr;
}

// The order of elements here must match the order in which Unlock writes them. With normal, colour
// and one texture set the offsets are 0, 12, 24 and 28, and a vertex takes 36 bytes. With both
// texture sets as well, six entries are used, counting the end marker.
void DcWorldVertexTank::BuildDeclaration()
{
    const uint32_t flags = world_->GetFormatFlags();
    int i = 0;
    declaration_[i++] = {kUsagePosition, kTypeFloat3};
    if (flags & kWorldNormal)
        declaration_[i++] = {kUsageNormal, kTypeFloat3};
    if (flags & kWorldColor)
        declaration_[i++] = {kUsageColor, kTypeColor};
    if (flags & kWorldTex2) {
        declaration_[i++] = {kUsageTexCoord, kTypeFloat2};
        declaration_[i++] = {kUsageTexCoord, kTypeFloat2};
    } else if (flags & kWorldTex1) {
        declaration_[i++] = {kUsageTexCoord, kTypeFloat2};
    }
    declaration_[i] = {kUsageEnd, 0};
    stride_ = VertexDeclaration::GetSize(declaration_);
}

// Creates the device buffer on first use, then maps it for writing. Nothing is copied yet: callers
// may go on changing the arrays until Unlock. Returns false if the tank is already locked, or if
// there is no device or buffer.
bool DcWorldVertexTank::Lock()
{
    if (locked_)
        return false;
    DxDevice* device = DxDevice::Get();
    if (!buffer_) {
        if (!device)
            return false;
        BuildDeclaration();
        RefPtr<DxVertexBuffer> buffer = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
        if (!buffer || !buffer->Create(nullptr, static_cast<int>(VertexCount) * stride_, declaration_, false))
            return false;
        // The member is set only once Create has succeeded, so a failed attempt leaves it null and
        // the next Lock tries again.
        buffer_ = buffer;
    }
    void* data = nullptr;
    if (!buffer_->Lock(&data, 0, 0, kLockWrite) || !data)
        return false;
    locked_ = static_cast<uint8_t*>(data);
    return true;
}

// Interleaves the arrays into the mapped buffer, rewriting all vertices even if only one has
// changed. The arrays stay in memory afterwards, because the collision queries read positions from
// them. Without a successful Lock this does nothing.
void DcWorldVertexTank::Unlock()
{
    if (!locked_)
        return;
    const int n = static_cast<int>(VertexCount);
    uint8_t* at = locked_;
    CopyStrided(at, stride_, positions_.data(), 12, n);
    at += 12;
    if (!normals_.empty()) {
        CopyStrided(at, stride_, normals_.data(), 12, n);
        at += 12;
    }
    if (!colors_.empty()) {
        CopyStrided(at, stride_, colors_.data(), 4, n);
        at += 4;
    }
    if (!tex0_.empty()) {
        CopyStrided(at, stride_, tex0_.data(), 8, n);
        at += 8;
    }
    if (!tex1_.empty())
        CopyStrided(at, stride_, tex1_.data(), 8, n);
    buffer_->Unlock();
    locked_ = nullptr;
}

// ---------------------------------------------------------------- index batches

DcWorldIndexBatch::~DcWorldIndexBatch()
{
    Reset();
}

// Takes as many indices as fit and returns that number, so the caller must loop over the rest. The
// buffer stays locked between calls to let several sectors add to it cheaply. Zero means nothing
// was taken, for instance because the buffer could not be created or locked.
int DcWorldIndexBatch::Append(const uint16_t* indices, int n)
{
    if (n <= 0)
        return 0;
    if (!buffer_) {
        DxDevice* device = DxDevice::Get();
        Capacity = kCapacity;
        RefPtr<DxIndexBuffer> buffer;
        if (device)
            buffer = RefPtr<DxIndexBuffer>::Adopt(device->CreateIndexBuffer());
        // Indices are 16 bits wide, hence two bytes for each unit of capacity.
        if (!buffer || !buffer->Create(nullptr, kCapacity * 2, 0, true)) {
            Count = 0;
            return 0;
        }
        buffer_ = buffer;
    }
    if (!locked_) {
        void* data = nullptr;
        // A discarding lock gives up the old contents, which is fine because a batch is normally
        // locked anew only after it was drawn and Reset.
        if (!buffer_->Lock(&data, 0, 0, kLockDiscard) || !data)
            return 0;
        locked_ = static_cast<uint16_t*>(data);
    }
    const int count = static_cast<int>(Count);
    const int capacity = static_cast<int>(Capacity);
    // With a capacity of 300, 290 indices held and 30 offered, k is 10 and the caller keeps 20.
    // Triangles stay whole across such a split only while the capacity is a multiple of three.
    const int k = count + n < capacity ? n : capacity - count;
    std::memcpy(locked_ + count, indices, static_cast<size_t>(k) * 2);
    Count += static_cast<uint32_t>(k);
    // A batch that has just become full is unlocked at once, also on an exact fit. It takes
    // nothing more until Reset sets Count back to zero.
    if (count + n >= capacity) {
        buffer_->Unlock();
        locked_ = nullptr;
    }
    return k;
}

// Unlocks the buffer if needed and forgets the count, but keeps the buffer and its contents.
// FlushBatch relies on this: it resets first and draws from the same buffer afterwards.
void DcWorldIndexBatch::Reset()
{
    if (locked_ && buffer_) {
        buffer_->Unlock();
        locked_ = nullptr;
    }
    Count = 0;
}

// ---------------------------------------------------------------- sectors

void DcWorldSector::SetFaceTankCount(int n)
{
    // Existing face tanks are destroyed, so pointers to them become invalid. The new ones need
    // Create before they hold faces.
    FaceTanks.clear();
    for (int i = 0; i < n; ++i)
        FaceTanks.push_back(std::make_unique<DcWorldFaceTank>());
}

// Replaces whatever was in the slot, including the whole subtree below it. The sector keeps
// ownership of the child, and the returned pointer is only for filling it in.
DcWorldSector* DcWorldSector::MakeChild(int slot)
{
    if (slot < 0 || slot > 1)
        return nullptr;
    Children[slot] = std::make_unique<DcWorldSector>(World);
    return Children[slot].get();
}

// Calls fn with the three corner positions of each usable face in this sector alone; callers
// descend into the children themselves. The corners are a local copy, valid only during the call.
template <class Fn>
void DcWorldSector::ForEachFace(Fn fn) const
{
    for (const auto& tank : FaceTanks) {
        DcWorldVertexTank* vertices = World->GetVertexTank(tank->VertexTankIndex);
        if (!vertices)
            continue;
        const Vec3* positions = vertices->GetPositions();
        const uint32_t count = vertices->VertexCount;
        for (uint32_t f = 0; f < tank->FaceCount; ++f) {
            const uint16_t* idx = &tank->Indices[static_cast<size_t>(f) * 3];
            // Faces pointing past their tank are skipped, not read.
            if (!positions || idx[0] >= count || idx[1] >= count || idx[2] >= count)
                continue;
            const Vec3 corners[3] = {positions[idx[0]], positions[idx[1]], positions[idx[2]]};
            fn(corners);
        }
    }
}

// Adds this sector's faces to the world's batches, then does the same for its children. A box out
// of view ends the walk for the whole subtree, so a parent's box must enclose the boxes of its
// children.
void DcWorldSector::DrawVisible()
{
    DcCamera* camera = DcCamera::Active();
    if (camera && !camera->IsBoxVisible(Box.Min(), Box.Max()))
        return;
    DcWorld* world = World;
    if (!FaceTanks.empty() && world->IsLit() && world->Lights) {
        // The lights are collected for the sphere around the box: a box measuring 6 by 8 by 0 has
        // a diagonal of 10 and so a radius of 5.
        const Vec3 centre = Mul(Add(Box.Min(), Box.Max()), 0.5f);
        const Vec3 diagonal = Sub(Box.Max(), Box.Min());
        DcLight* lights[8] = {};
        world->Lights->CollectLights(centre, 0.5f * std::sqrt(Dot(diagonal, diagonal)), lights, 8);
        // Faces already batched were gathered under the previous lights and have to be drawn
        // before new ones are set. The first call decides whether that is needed, which avoids
        // breaking up batches for every sector.
        if (SetLights(lights, 8, true) > 0) {
            world->FlushAll();
            SetLights(lights, 8, false);
        }
    }
    for (const auto& tank : FaceTanks) {
        const int index = tank->VertexTankIndex;
        DcWorldVertexTank* vertices = world->GetVertexTank(index);
        if (!vertices)
            continue;
        MeshMaterial* material = world->GetMaterial(static_cast<int>(vertices->MaterialIndex));
        if (!material)
            continue;
        const bool translucent = material->IsTranslucent();
        // Bit 1 of PassMask lets opaque materials through and bit 2 translucent ones, so a mask of
        // 3 draws both.
        if (!((world->PassMask & 2) && translucent) && !((world->PassMask & 1) && !translucent))
            continue;
        DcWorldIndexBatch* batch = world->GetIndexBatch(index);
        if (!batch)
            continue;
        // Corners past the end of the tank would make the device read
        // outside its vertex buffer: such a face tank is left out.
        if (!tank->Indices.empty() &&
            *std::max_element(tank->Indices.begin(), tank->Indices.end()) >= vertices->VertexCount)
            continue;
        const uint16_t* indices = tank->Indices.data();
        int left = static_cast<int>(tank->Indices.size());
        // One face tank may need several batches: Append takes what fits, a full batch is drawn
        // and emptied, and the loop goes on with the rest.
        while (left > 0) {
            const int taken = batch->Append(indices, left);
            indices += taken;
            left -= taken;
            if (batch->Full())
                world->FlushBatch(index);
            // Without this exit a batch that cannot get or lock its buffer would keep the loop
            // running forever.
            if (taken == 0)
                break;
        }
    }
    for (const auto& child : Children)
        if (child)
            child->DrawVisible();
}

// Returns the distance to the nearest triangle in this subtree, or FLT_MAX if there is none. If
// given, hit must have room for three vectors: it receives the corners of that triangle, not the
// hit point, and is left alone on a miss.
float DcWorldSector::IntersectRay(const Vec3& start, const Vec3& end, Vec3* hit) const
{
    if (!SegmentReachesBox(Box, start, end))
        return FLT_MAX;
    float best = FLT_MAX;
    ForEachFace([&](const Vec3* corners) {
        const float d = IntersectSegmentTriangle(start, end, corners);
        // The strict comparison keeps the first triangle found when two are equally far away.
        if (d >= 0.0f && d < best) {
            best = d;
            if (hit)
                std::copy(corners, corners + 3, hit);
        }
    });
    for (const auto& child : Children) {
        if (!child)
            continue;
        // The child writes to a local array, so that a hit farther away than the current best
        // cannot overwrite the caller's corners.
        Vec3 corners[3];
        const float d = child->IntersectRay(start, end, hit ? corners : nullptr);
        if (d < best) {
            best = d;
            if (hit)
                std::copy(corners, corners + 3, hit);
        }
    }
    return best;
}

// Shared walk behind the three ForEachTriangle queries: reaches prunes whole subtrees by their
// box, touches tests single faces. It doesn't stop at the first match, and a triangle stored in
// two sectors is reported twice. The callback may be null when only the yes or no answer is
// wanted.
template <class ReachesBox, class TouchesFace>
bool DcWorldSector::ReportTriangles(const ReachesBox& reaches, const TouchesFace& touches,
                                    WorldBase::TriangleCallback callback, void* user) const
{
    if (!reaches(Box))
        return false;
    bool any = false;
    ForEachFace([&](const Vec3* corners) {
        if (!touches(corners))
            return;
        any = true;
        // The normal follows the winding: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and
        // swapping the last two turns it round.
        if (callback)
            callback(corners, Normalize(Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0]))), user);
    });
    for (const auto& child : Children)
        if (child && child->ReportTriangles(reaches, touches, callback, user))
            any = true;
    return any;
}

// Reports triangles in tree order, not by distance; IntersectRay is the one to use for the
// nearest.
bool DcWorldSector::ForEachTriangleOnRay(const Vec3& start, const Vec3& end, WorldBase::TriangleCallback callback,
                                         void* user) const
{
    return ReportTriangles([&](const BoundingBox& box) { return SegmentReachesBox(box, start, end); },
                           [&](const Vec3* corners) { return !(IntersectSegmentTriangle(start, end, corners) < 0.0f); },
                           callback, user);
}

bool DcWorldSector::ForEachTriangleInBox(const Vec3& min, const Vec3& max, WorldBase::TriangleCallback callback,
                                         void* user) const
{
    BoundingBox query;
    query.Set(min, max);
    return ReportTriangles([&](const BoundingBox& box) { return box.IntersectsBox(min, max); },
                           [&](const Vec3* corners) { return query.IntersectsTriangle(corners); }, callback, user);
}

bool DcWorldSector::ForEachTriangleInSphere(const Vec3& centre, float radius, WorldBase::TriangleCallback callback,
                                            void* user) const
{
    BoundingSphere query;
    query.Set(centre, radius);
    return ReportTriangles([&](const BoundingBox& box) { return box.IntersectsSphere(centre, radius); },
                           [&](const Vec3* corners) { return query.IntersectsTriangle(corners); }, callback, user);
}

// ---------------------------------------------------------------- world

DcWorld::DcWorld() = default;

DcWorld::~DcWorld()
{
    Clear();
}

// Drops the batches and with them their hold on the index buffers, but keeps the slots so that
// batch and tank numbers still agree. Until OnRestore, GetIndexBatch returns null and the drawing
// code skips those tanks.
void DcWorld::OnLost()
{
    for (auto& batch : batches_)
        batch.reset();
}

void DcWorld::OnRestore()
{
    // The new batches are empty and create their buffers on the first Append.
    for (auto& batch : batches_)
        batch = std::make_unique<DcWorldIndexBatch>();
}

// Starts an empty world with a single sector of the given bounds; vertex tanks and materials have
// to be added afterwards.
bool DcWorld::Create(const Vec3& min, const Vec3& max)
{
    Clear();
    root_ = std::make_unique<DcWorldSector>(this);
    root_->Box.Set(min, max);
    return true;
}

// The old contents are dropped before anything is read, so a failed load, or an empty path, does
// not bring them back. Only a successful load reaches Register(true).
bool DcWorld::Load(const std::string& path)
{
    Clear();
    if (path.empty())
        return false;
    // Texture names in the file are relative to the file's own directory.
    FileSystem::PushDirectory();
    const std::string file = FileSystem::EnterFileDirectory(path);
    Name = file;
    MakeRoot();
    DcWorldSerializer reader(this);
    const bool ok = reader.Load(file);
    // This has to come before PopDirectory, while the current directory is still the one the file
    // was found in.
    if (ok)
        Name = FileSystem::GetCurrentDirectory() + file;
    FileSystem::PopDirectory();
    if (ok)
        Register(true);
    return ok;
}

bool DcWorld::Save(const std::string& path)
{
    if (path.empty())
        return false;
    DcWorldSerializer writer(this);
    return writer.Save(path);
}

void DcWorld::Clear()
{
    root_.reset();
    batches_.clear();
    tanks_.clear();
    materials_.clear();
    formatFlags_ = 0;
    Register(false);
}

// Replaces the sector tree only; materials, vertex tanks and format flags stay as they are.
DcWorldSector* DcWorld::MakeRoot()
{
    root_ = std::make_unique<DcWorldSector>(this);
    return root_.get();
}

void DcWorld::GetBounds(Vec3* min, Vec3* max) const
{
    if (!root_) {
        *min = Vec3(0, 0, 0);
        *max = Vec3(0, 0, 0);
        return;
    }
    *min = root_->Box.Min();
    *max = root_->Box.Max();
}

MeshMaterial* DcWorld::GetMaterial(int index)
{
    if (index < 0 || index >= GetMaterialCount())
        return nullptr;
    return materials_[static_cast<size_t>(index)].get();
}

// Appends after the existing materials, so their indices stay valid, and so do pointers to them.
void DcWorld::AddMaterials(int n)
{
    for (int i = 0; i < n; ++i)
        materials_.push_back(std::make_unique<MeshMaterial>());
}

// On success the world takes ownership and deletes the material it replaces. If the index is out
// of range, ownership stays with the caller. Null empties the slot, and DrawVisible leaves out
// tanks that use it.
bool DcWorld::SetMaterial(int index, MeshMaterial* material)
{
    if (index < 0 || index >= GetMaterialCount())
        return false;
    auto& slot = materials_[static_cast<size_t>(index)];
    // Setting the material a slot already holds must not delete it.
    if (slot.get() != material)
        slot.reset(material);
    return true;
}

// Material 0 cannot be removed. Later materials move down by n, while the MaterialIndex of the
// vertex tanks is not touched here: removing two from index 2 out of five makes old material 4 the
// new material 2.
bool DcWorld::RemoveMaterials(int first, int n)
{
    if (first <= 0 || n < 0 || first + n > GetMaterialCount())
        return false;
    materials_.erase(materials_.begin() + first, materials_.begin() + first + n);
    return true;
}

// Discards all tanks and makes new ones, with a batch at the same index for each. The flags are
// stored here because each tank's Create reads them back from the world.
void DcWorld::SetVertexTankCount(int n, uint32_t formatFlags)
{
    batches_.clear();
    tanks_.clear();
    formatFlags_ = formatFlags;
    for (int i = 0; i < n; ++i) {
        tanks_.push_back(std::make_unique<DcWorldVertexTank>(this));
        batches_.push_back(std::make_unique<DcWorldIndexBatch>());
    }
}

DcWorldVertexTank* DcWorld::GetVertexTank(int index) const
{
    if (index < 0 || index >= static_cast<int>(tanks_.size()))
        return nullptr;
    return tanks_[static_cast<size_t>(index)].get();
}

DcWorldIndexBatch* DcWorld::GetIndexBatch(int index) const
{
    if (index < 0 || index >= static_cast<int>(batches_.size()))
        return nullptr;
    return batches_[static_cast<size_t>(index)].get();
}

// Expects both a root sector and a device, which Render and RenderPass check beforehand.
void DcWorld::BeginRender()
{
    DxDevice* device = DxDevice::Get();
    if (IsLit()) {
        device->SetRenderState(kRsLighting, true);
        DcLight* lights[8] = {};
        if (Lights) {
            const Vec3 centre = Mul(Add(root_->Box.Min(), root_->Box.Max()), 0.5f);
            // These are starting lights, collected at the centre of the world with radius 0.
            // DrawVisible changes them sector by sector as needed.
            Lights->CollectLights(centre, 0, lights, 8);
        }
        SetLights(lights, 8, false);
    } else {
        device->SetRenderState(kRsLighting, false);
    }
    device->SetRenderState(kRsColorMaterial, (formatFlags_ & kWorldColor) != 0);
    device->SetRenderState(kRsAlphaTest, false);
    device->SetRenderState(kRsAlphaBlend, false);
    device->SetBlendFunc(4, 5);
}

void DcWorld::EndRender()
{
    DxDevice* device = DxDevice::Get();
    // FlushBatch sets blending per material, so the last batch drawn may have left it on.
    device->SetRenderState(kRsAlphaTest, false);
    device->SetRenderState(kRsAlphaBlend, false);
}

void DcWorld::FlushAll()
{
    for (int i = 0; i < GetVertexTankCount(); ++i)
        FlushBatch(i);
}

void DcWorld::Render()
{
    if (!root_ || !DxDevice::Get())
        return;
    BeginRender();
    PassMask = 3;
    TrianglesDrawn = 0;
    root_->DrawVisible();
    // Batches are otherwise drawn only when they fill or the lights change, so the remainder would
    // be missing from the frame without this.
    FlushAll();
    EndRender();
}

bool DcWorld::RenderPass(int pass)
{
    if (!root_ || !DxDevice::Get())
        return false;
    BeginRender();
    // Pass 0 gives mask 1, opaque only, and pass 1 gives mask 2, translucent only. The triangle
    // count is cleared on pass 0 alone, so that it sums up both passes.
    PassMask = static_cast<uint8_t>(pass + 1);
    if (pass == 0)
        TrianglesDrawn = 0;
    root_->DrawVisible();
    FlushAll();
    EndRender();
    return true;
}

bool DcWorld::FlushBatch(int index)
{
    DcWorldVertexTank* tank = GetVertexTank(index);
    DcWorldIndexBatch* batch = GetIndexBatch(index);
    if (!tank || !batch || batch->Count == 0)
        return false;
    DxDevice* device = DxDevice::Get();
    if (MeshMaterial* material = GetMaterial(static_cast<int>(tank->MaterialIndex))) {
        material->ApplyColors();
        material->Apply();
        device->SetRenderState(kRsAlphaBlend, material->IsTranslucent());
    }
    // The count is saved first because Reset clears it, and Reset comes before the draw call
    // because it unlocks the index buffer.
    const uint32_t n = batch->Count;
    batch->Reset();
    // Tank positions are already in world space, so no transform left over from another object may
    // apply.
    device->ResetTransform(kTsWorld);
    device->SetIndices(batch->GetBuffer());
    device->SetStreamSource(tank->GetVertexBuffer());
    device->DrawIndexedPrimitive(kPtTriangleList, 0, static_cast<int>(n / 3));
    TrianglesDrawn += n / 3;
    return true;
}

float DcWorld::IntersectRay(const Vec3& start, const Vec3& end, Vec3* hit)
{
    return root_ ? root_->IntersectRay(start, end, hit) : FLT_MAX;
}

void DcWorld::ForEachTriangleOnRay(const Vec3& start, const Vec3& end, TriangleCallback callback, void* user)
{
    if (root_)
        root_->ForEachTriangleOnRay(start, end, callback, user);
}

void DcWorld::ForEachTriangleInBox(const Vec3& min, const Vec3& max, TriangleCallback callback, void* user)
{
    if (root_)
        root_->ForEachTriangleInBox(min, max, callback, user);
}

void DcWorld::ForEachTriangleInSphere(const Vec3& centre, float radius, TriangleCallback callback, void* user)
{
    if (root_)
        root_->ForEachTriangleInSphere(centre, radius, callback, user);
}

namespace {

// Estimates the bytes of a subtree with fixed sizes per sector and face tank, plus three 16-bit
// indices per face. A lone sector with one tank of 100 faces counts 48 + 8 + 600 = 656.
int32_t SectorMemory(const DcWorldSector* sector)
{
    if (!sector)
        return 0;
    int32_t bytes = 48;
    for (const auto& tank : sector->FaceTanks)
        bytes += 8 + 6 * tank->FaceCount;
    return bytes + SectorMemory(sector->Children[0].get()) + SectorMemory(sector->Children[1].get());
}

}  // namespace

// Fills in byte counts for textures, vertices, index buffers and the sector tree, in that order. A
// world without a root still reports 96 for the last.
void DcWorld::GetRenderStats(int32_t counters[4]) const
{
    std::vector<DcTexture*> textures;
    for (const auto& material : materials_)
        if (material)
            material->CollectTextures(textures);
    // Materials may share textures. Sorting puts equal pointers side by side so that unique can
    // drop the repeats and each texture is counted once.
    std::sort(textures.begin(), textures.end());
    textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
    int32_t textureBytes = 0;
    for (DcTexture* t : textures)
        textureBytes += t->GetMemorySize();
    int32_t vertexBytes = 0;
    for (const auto& tank : tanks_)
        vertexBytes += static_cast<int32_t>(tank->VertexCount) * tank->GetStride();
    int32_t indexBytes = 0;
    for (const auto& batch : batches_)
        if (batch && batch->GetBuffer())
            indexBytes += batch->GetBuffer()->GetSize();
    counters[0] = textureBytes;
    counters[1] = vertexBytes;
    counters[2] = indexBytes;
    counters[3] = 96 + SectorMemory(root_.get());
}

// Draws sector boxes as lines, walking the tree with an explicit stack and skipping subtrees out
// of view. Lighting is left off and texture slot 0 empty on return.
void DcWorld::DrawSectorBoxes(uint32_t color, bool leavesOnly)
{
    DxDevice* device = DxDevice::Get();
    if (!device || !root_)
        return;
    struct Vertex {
        float x, y, z;
        uint32_t color;
    };
    static const VertexElement kDecl[] = {{kUsagePosition, kTypeFloat3}, {kUsageColor, kTypeColor}, {kUsageEnd, 0}};
    // Twelve edges as pairs of corner numbers: four around the low z side, four around the high z
    // side and four joining them. The two corners of an edge differ in exactly one bit.
    static const uint16_t kEdges[24] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    device->SetTexture(0, nullptr);
    device->SetRenderState(kRsLighting, false);
    device->ResetTransform(kTsWorld);
    DcCamera* camera = DcCamera::Active();
    std::vector<const DcWorldSector*> stack{root_.get()};
    while (!stack.empty()) {
        const DcWorldSector* s = stack.back();
        stack.pop_back();
        if (camera && !camera->IsBoxVisible(s->Box.Min(), s->Box.Max()))
            continue;
        const bool leaf = !s->Children[0] && !s->Children[1];
        if (!leavesOnly || leaf) {
            Vertex v[8];
            for (int i = 0; i < 8; ++i) {
                // The bits of the corner number choose between minimum and maximum on x, y and z:
                // corner 5 has bits 1 and 4 set and lies at maximum x, minimum y and maximum z.
                v[i].x = (i & 1) ? s->Box.Max().x : s->Box.Min().x;
                v[i].y = (i & 2) ? s->Box.Max().y : s->Box.Min().y;
                v[i].z = (i & 4) ? s->Box.Max().z : s->Box.Min().z;
                v[i].color = color;
            }
            device->DrawIndexedPrimitiveUP(kPtLineList, v, kDecl, kEdges, false, 0, 12);
        }
        for (const auto& child : s->Children)
            if (child)
                stack.push_back(child.get());
    }
}
