/*
 * Ties a counted geometry to a frame, and from the two derives bounds and picks the draw path.
 * Morph and skin state depend on the geometry and the frame, so the setters drop or clear them
 * when either changes. Local bounds come from the morph targets in use, and world bounds carry
 * them through the frame's current World matrix.
 */
#include "engine/scene/dcatomic.h"

#include <cmath>

#include "engine/scene/dcframe.h"
#include "engine/world/dcworld.h"

DcAtomic::DcAtomic() = default;
DcAtomic::~DcAtomic() { Destroy(); }

void DcAtomic::Destroy()
{
    SetGeometry(nullptr);
    skin_.reset();
    morph_.reset();
    outline_.reset();
    collision_ = nullptr;
}

void DcAtomic::SetGeometry(DcGeometry* geometry)
{
    if (geometry == geometry_)
        return;
    DcGeometry* old = geometry_;
    geometry_ = nullptr;
    // The new reference is taken before the old one is released. If TryAddRef refuses, the atomic
    // ends up with no geometry rather than the old one.
    if (geometry && geometry->TryAddRef())
        geometry_ = geometry;
    if (old)
        old->Release();
    // Target indices and bone bindings belong to the old geometry, so neither may outlive it.
    morph_.reset();
    if (skin_)
        skin_->Clear();
}

void DcAtomic::SetFrame(DcFrame* frame)
{
    if (frame == frame_)
        return;
    frame_ = frame;
    if (skin_) {
        skin_->Clear();
    } else if (frame && frame->GetRoot()->CountFrames() > 1) {
        // A lone frame has no bones to follow, so skin state is made only for a larger tree. Once
        // made it stays, and later frame changes just clear it.
        skin_.reset(new SkinState());
    }
}

bool DcAtomic::BindSkin(DcFrame* root)
{
    if (!root)
        root = frame_;
    if (!root || !skin_)
        return false;
    DcSkin* skin = geometry_ ? geometry_->GetSkin() : nullptr;
    return skin_->Bind(root, skin ? skin->GetInfo() : nullptr);
}

bool DcAtomic::EnsureMorphState()
{
    if (!geometry_ || geometry_->GetMorphTargetCount() < 2)
        return false;
    if (!morph_)
        morph_.reset(new MorphState());
    return true;
}

DcAtomic* DcAtomic::Clone() const
{
    DcAtomic* copy = new DcAtomic();
    // Must come before the morph copy, because SetGeometry resets morph_. The skin state starts
    // out fresh, so the copy needs its own SetFrame and BindSkin.
    copy->SetGeometry(geometry_);
    if (morph_)
        copy->morph_.reset(new MorphState(*morph_));
    if (skin_)
        copy->skin_.reset(new SkinState());
    return copy;
}

namespace {

Vec3 Mix(const Vec3& u, const Vec3& v, float f)
{
    return Vec3(u.x * (1 - f) + v.x * f, u.y * (1 - f) + v.y * f, u.z * (1 - f) + v.z * f);
}

}  // namespace

bool DcAtomic::BoundsTargets(const DcMorphTarget** a, const DcMorphTarget** b) const
{
    if (!geometry_ || !geometry_->GetMorphTarget(0))
        return false;
    *a = morph_ ? geometry_->GetMorphTarget(morph_->target0) : nullptr;
    *b = morph_ ? geometry_->GetMorphTarget(morph_->target1) : nullptr;
    if (!*a || !*b) {
        *a = geometry_->GetMorphTarget(0);
        *b = nullptr;
    }
    return true;
}

void DcAtomic::GetLocalBoundingBox(BoundingBox& box) const
{
    const DcMorphTarget* a = nullptr;
    const DcMorphTarget* b = nullptr;
    if (!BoundsTargets(&a, &b))
        return;
    if (!b) {
        box = a->GetBoundingBox();
        return;
    }
    const float f = morph_->factor;
    const BoundingBox& p = a->GetBoundingBox();
    const BoundingBox& q = b->GetBoundingBox();
    box.Set(Mix(p.Min(), q.Min(), f), Mix(p.Max(), q.Max(), f));
}

void DcAtomic::GetLocalBoundingSphere(BoundingSphere& sphere) const
{
    const DcMorphTarget* a = nullptr;
    const DcMorphTarget* b = nullptr;
    if (!BoundsTargets(&a, &b))
        return;
    if (!b) {
        sphere = a->GetBoundingSphere();
        return;
    }
    const float f = morph_->factor;
    const BoundingSphere& p = a->GetBoundingSphere();
    const BoundingSphere& q = b->GetBoundingSphere();
    sphere.Set(Mix(p.Centre(), q.Centre(), f), p.Radius() * (1 - f) + q.Radius() * f);
}

void DcAtomic::GetWorldBoundingBox(BoundingBox& box) const
{
    if (!geometry_ || !frame_)
        return;
    BoundingBox local;
    GetLocalBoundingBox(local);
    box.SetEmpty();
    if (local.IsEmpty())
        return;
    const Matrix& m = frame_->World;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose min or max per axis: i = 5 takes max x, min y, max z. All eight
        // corners are needed because rotation can make any of them the new extreme.
        const Vec3 corner((i & 1) ? local.Max().x : local.Min().x, (i & 2) ? local.Max().y : local.Min().y,
                          (i & 4) ? local.Max().z : local.Min().z);
        Vec3 out;
        m.TransformCoord(out, corner);
        box.Merge(out);
    }
}

void DcAtomic::GetWorldBoundingSphere(BoundingSphere& sphere) const
{
    if (!geometry_ || !frame_)
        return;
    BoundingSphere local;
    GetLocalBoundingSphere(local);
    const Matrix& m = frame_->World;
    Vec3 centre;
    m.TransformCoord(centre, local.Centre());
    auto length = [&m](int r) { return std::sqrt(m(r, 0) * m(r, 0) + m(r, 1) * m(r, 1) + m(r, 2) * m(r, 2)); };
    // The radius grows by the mean length of the three axis rows: radius 3 under a uniform scale
    // of 2 becomes 6.
    sphere.Set(centre, local.Radius() * (length(0) + length(1) + length(2)) / 3);
}

bool DcAtomic::Render()
{
    if (!geometry_ || !frame_)
        return false;
    if (skin_ && geometry_->GetSkin()) {
        // The palette must cover each bone the skin names. Until it does, the mesh is drawn rigid
        // at its frame.
        if (skin_->IsBound() && skin_->GetPalette() &&
            skin_->GetPaletteCount() >= geometry_->GetSkin()->GetBoneCount())
            return geometry_->DrawSkinned(skin_->GetPalette());
        return geometry_->Draw(frame_->World);
    }
    if (morph_)
        return geometry_->DrawMorphedMesh(frame_->World, morph_->target0, morph_->target1, morph_->factor);
    return geometry_->Draw(frame_->World);
}
