/*
 * Ties the atomics of one model to the frame tree that places them, and passes whole-model work on
 * to them one by one. Drawing first writes the UV animation's state into the materials' texture
 * matrices, then renders the atomics in list order. The ray, box and sphere queries share one
 * pattern: a cheap test against an atomic's world bounding sphere, then the triangle test if it
 * passes.
 */
#include "engine/scene/dcclump.h"

#include <algorithm>
#include <cfloat>

#include "engine/device/dctexture.h"
#include "engine/device/meshmaterial.h"
#include "engine/scene/clumpbatch.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcframe.h"
#include "engine/scene/dcuvanimation.h"

DcClump::DcClump() = default;

DcClump::~DcClump()
{
    Destroy();
    ClumpBatch::Get().Remove(this);
}

// Leaves an empty clump that can be filled again. The cleared list and null pointers make a second
// call, such as the destructor's, do nothing.
void DcClump::Destroy()
{
    for (DcAtomic* atomic : atomics_) {
        atomic->Destroy();
        delete atomic;
    }
    atomics_.clear();
    delete frameRoot_;
    frameRoot_ = nullptr;
    delete uvAnimation_;
    uvAnimation_ = nullptr;
}

bool DcClump::AddAtomic(DcAtomic* atomic)
{
    if (!atomic)
        return false;
    // An atomic already listed must not be pushed again, since Destroy would then delete it twice.
    if (atomic->GetClump() == this)
        return true;
    if (atomic->GetClump())
        atomic->GetClump()->RemoveAtomic(atomic);
    atomics_.push_back(atomic);
    atomic->SetClump(this);
    return true;
}

bool DcClump::RemoveAtomic(DcAtomic*) { return false; }

DcAtomic* DcClump::GetAtomic(uint32_t index) const
{
    return index < atomics_.size() ? atomics_[index] : nullptr;
}

void DcClump::SetUVAnimation(DcUVAnimation* animation)
{
    if (animation == uvAnimation_)
        return;
    if (uvAnimation_) {
        uvAnimation_->Clear();
        delete uvAnimation_;
    }
    uvAnimation_ = animation;
}

DcClump* DcClump::Clone() const
{
    DcClump* copy = new DcClump();
    if (frameRoot_)
        copy->frameRoot_ = frameRoot_->CloneTree();
    for (DcAtomic* atomic : atomics_) {
        DcFrame* from = atomic->GetFrame();
        DcFrame* to = nullptr;
        if (from) {
            // FindByName and FindById search descendants only, so the root is matched by pointer.
            // Other frames are found by name, or by Id when unnamed, so these must be unique in
            // the tree for an atomic to land on its counterpart; a failed search leaves it without
            // a frame.
            if (from == frameRoot_ || !copy->frameRoot_)
                to = copy->frameRoot_;
            else if (!from->Name.empty())
                to = copy->frameRoot_->FindByName(from->Name);
            else
                to = copy->frameRoot_->FindById(from->Id);
        }
        DcAtomic* clone = atomic->Clone();
        clone->SetFrame(to);
        copy->atomics_.push_back(clone);
        clone->SetClump(copy);
    }
    // The copy gets an animation object of its own, as each clump deletes the one it holds; the
    // source's tracks are not copied here.
    if (uvAnimation_ && !atomics_.empty())
        copy->uvAnimation_ = new DcUVAnimation();
    return copy;
}

void DcClump::ReleaseSystemCopies()
{
    for (DcAtomic* atomic : atomics_) {
        if (atomic->GetGeometry())
            atomic->GetGeometry()->ReleaseSystemCopies();
    }
}

void DcClump::ApplyUVAnimation()
{
    if (!uvAnimation_)
        return;
    // The first null track ends the loop, while a track whose atomic, geometry or material is
    // absent is only passed over.
    for (int i = 0;; ++i) {
        const UVTrackState* state = uvAnimation_->GetTrack(i);
        if (!state)
            break;
        DcAtomic* atomic = GetAtomic(state->atomicIndex);
        DcGeometry* geometry = atomic ? atomic->GetGeometry() : nullptr;
        MeshMaterial* material = geometry ? geometry->GetMaterial(state->materialIndex) : nullptr;
        if (!material)
            continue;
        material->EnableTextureTransform(state->stage, true);
        Matrix* m = material->GetTextureTransform(state->stage);
        if (!m)
            continue;
        *m = Matrix();
        m->FromQuaternion(state->rotation);
        // Moves the texture centre to the origin so that the rotation turns about it; the 0.5
        // added to row 3 below moves it back. The scale touches rows 0 and 1 only: with no
        // rotation, scale 2 and offset 0.1, row 3 gets -0.5 + 0.1 + 0.5, so u becomes 2u + 0.1.
        m->PreTranslate(Vec3(-0.5f, -0.5f, -0.5f));
        (*m)(0, 0) *= state->scale[0];
        (*m)(1, 0) *= state->scale[0];
        (*m)(0, 1) *= state->scale[1];
        (*m)(1, 1) *= state->scale[1];
        (*m)(3, 0) += state->offset[0] + 0.5f;
        (*m)(3, 1) += state->offset[1] + 0.5f;
    }
}

void DcClump::Render()
{
    ApplyUVAnimation();
    for (DcAtomic* atomic : atomics_)
        atomic->Render();
}

void DcClump::GetRenderStats(int32_t out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0;
    std::vector<DcTexture*> textures;
    for (DcAtomic* atomic : atomics_) {
        DcGeometry* g = atomic->GetGeometry();
        if (!g)
            continue;
        for (int m = 0; m < g->GetMaterialCount(); ++m)
            if (g->GetMaterial(m))
                g->GetMaterial(m)->CollectTextures(textures);
        // Three indices a face, of 4 or 2 bytes: 100 faces take 1200 or 600 index bytes.
        const int indexSize = g->Is32Bit() ? 12 : 6;
        for (int t = 0; t < g->GetMorphTargetCount(); ++t) {
            const int stride = t == 0 && g->GetMorphTargetCount() < 2 ? g->GetStride()
                                                                       : g->GetMorphTarget(t)->GetStride();
            out[1] += stride * g->GetVertexCount();
        }
        out[2] += g->GetFaceCount() * indexSize;
        out[3] += g->GetFaceCount() * 12;
        DcSkin* skin = g->GetSkin();
        if (skin && skin->GetPaletteMesh()) {
            SysMemMesh* p = skin->GetPaletteMesh();
            out[1] += p->GetVertexCount() * p->GetStride();
            out[2] += p->GetFaceCount() * indexSize;
            out[3] += p->GetGroupCount() * 28 + skin->GetBoneCount() * 64;
        }
    }
    // Materials can share a texture; sorting the pointers brings duplicates together so that
    // unique drops them and each texture's memory counts once.
    std::sort(textures.begin(), textures.end());
    textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
    for (DcTexture* t : textures)
        if (t)
            out[0] += t->GetMemorySize();
}

namespace {

BoundingSphere WorldSphere(const DcAtomic* atomic)
{
    BoundingSphere sphere;
    atomic->GetWorldBoundingSphere(sphere);
    return sphere;
}

}  // namespace

int DcClump::BuildCollisionTrees(uint32_t faceLimit, bool force)
{
    int built = 0;
    for (DcAtomic* atomic : atomics_) {
        DcGeometry* geometry = atomic->GetGeometry();
        // The clamp keeps a negative face count from turning into a huge unsigned number. The
        // limit is exclusive: with faceLimit 100, an atomic of 100 faces is skipped and one of 101
        // goes on.
        if (!geometry || static_cast<uint32_t>(std::max(geometry->GetFaceCount(), 0)) <= faceLimit)
            continue;
        if (!force && atomic->GetCollisionTree())
            continue;
        if (atomic->BuildCollisionTree())
            ++built;
    }
    return built;
}

float DcClump::IntersectRay(const Vec3& start, const Vec3& end, Vec3* triangle) const
{
    // FLT_MAX is the answer for a miss, and triangle is then left unwritten. The strict comparison
    // below keeps the earlier atomic when two hits are equally near.
    float best = FLT_MAX;
    for (const DcAtomic* atomic : atomics_) {
        const BoundingSphere sphere = WorldSphere(atomic);
        if (sphere.IsEmpty() || !sphere.IntersectSegment(start, end, nullptr))
            continue;
        Vec3 corners[3];
        const float d = atomic->IntersectRay(start, end, corners);
        if (d < best) {
            best = d;
            if (triangle)
                std::copy(corners, corners + 3, triangle);
        }
    }
    return best;
}

bool DcClump::ForEachTriangleInBox(const Vec3& min, const Vec3& max, DcAtomic::TriangleCallback fn, void* user) const
{
    const BoundingBox box(min, max);
    bool found = false;
    for (const DcAtomic* atomic : atomics_) {
        const BoundingSphere sphere = WorldSphere(atomic);
        // The |= still makes the call once found is true, so a hit in one atomic does not hide the
        // triangles of later ones.
        if (!sphere.IsEmpty() && box.IntersectsSphere(sphere.Centre(), sphere.Radius()))
            found |= atomic->ForEachTriangleInBox(min, max, fn, user);
    }
    return found;
}

bool DcClump::ForEachTriangleOnRay(const Vec3& start, const Vec3& end, DcAtomic::TriangleCallback fn, void* user) const
{
    bool found = false;
    for (const DcAtomic* atomic : atomics_) {
        const BoundingSphere sphere = WorldSphere(atomic);
        if (!sphere.IsEmpty() && sphere.IntersectSegment(start, end, nullptr))
            found |= atomic->ForEachTriangleOnRay(start, end, fn, user);
    }
    return found;
}

bool DcClump::ForEachTriangleInSphere(const Vec3& centre, float radius, DcAtomic::TriangleCallback fn,
                                      void* user) const
{
    bool found = false;
    for (const DcAtomic* atomic : atomics_) {
        const BoundingSphere sphere = WorldSphere(atomic);
        if (!sphere.IsEmpty() && sphere.IntersectsSphere(centre, radius))
            found |= atomic->ForEachTriangleInSphere(centre, radius, fn, user);
    }
    return found;
}
