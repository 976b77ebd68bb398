/*
 * Keeps one drawable model as a clump of atomics hung under a root frame, and loads, copies,
 * builds, poses, lights, draws and picks it. Loading or building fills the clump, then caches
 * plain pointers to its materials, the skin taken from the last atomic, and the lit and
 * translucent flags; the later methods work from these caches. Animation calls sample into the
 * skin's player and then refresh the skin matrices, while morph calls only store targets and a
 * factor on each atomic. Rendering writes the model-wide settings into the materials, sets the
 * blend state, draws the clump and puts several device states back. Bounds are computed on first
 * request and kept relative to the root frame.
 */
#include "engine/scene/entitymodel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "Vexo/files/filesystem.h"
#include "engine/device/dcgeometry.h"
#include "engine/device/dctexture.h"
#include "engine/device/debugoutput.h"
#include "engine/device/dxdevice.h"
#include "engine/device/meshmaterial.h"
#include "engine/scene/animresource.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dcframe.h"
#include "engine/scene/dclight.h"
#include "engine/scene/dcmeshserializer.h"
#include "engine/scene/dcskeletonanimation.h"
#include "engine/scene/dcuvanimation.h"
#include "engine/scene/dcuvanimdata.h"
#include "engine/scene/dcuvanimserializer.h"
#include "engine/scene/lightstate.h"
#include "engine/scene/skeletonanimplayer.h"
#include "engine/scene/skinstate.h"
#include "engine/scene/worldbase.h"

namespace {

// The value is -2^-16. Render sets it just around the clump's draw when SolveZFighting is on.
constexpr float kZFightingBias = -1.52587890625e-05f;

// truncate(v) for a byte value; NaN and values out of range are clamped
// rather than converted.
int TruncatedByte(float v)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends up as 0.
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    // The fraction is dropped, not rounded: 0.5 * 0.5 * 255 = 63.75 gives 63.
    return static_cast<int>(v);
}

// Row 3 of a matrix holds the translation, which is why GetPosition asks for that row.
Vec3 Row(const Matrix& m, int r) { return Vec3(m(r, 0), m(r, 1), m(r, 2)); }

const Matrix& IdentityMatrix()
{
    // Static, so RootWorld can return a reference that outlives the call. It relies on a
    // default-constructed Matrix being the identity.
    static const Matrix identity;
    return identity;
}

}  // namespace

// A new model starts with a root frame but no atomics, so its transform can be set before anything
// is loaded.
EntityModel::EntityModel() { Clear(); }

// Clear gives the members their starting values before CopyFrom swaps in the cloned clump. The
// world pointer is not taken from the source.
EntityModel::EntityModel(const EntityModel& other)
{
    Clear();
    CopyFrom(other);
}

EntityModel::~EntityModel() { Destroy(); }

// Leaves clump_ null, so the other methods have to test it. The view test flag, the two shadow
// flags, the world pointer and the file names keep their values.
void EntityModel::Destroy()
{
    if (clump_)
        clump_->Destroy();
    clump_.reset();
    blendPlayers_[0].reset();
    blendPlayers_[1].reset();
    uvData_ = nullptr;
    lightMap_ = nullptr;
    // These are plain pointers to materials reached through the clump's geometries, so the list
    // must not outlive the clump.
    materials_.clear();
    MaterialColor = Vec3(1, 1, 1);
    Opacity = 1;
    AlphaTestThreshold = 0;
    skin_ = nullptr;
    Highlight = NoZWritting = SolveZFighting = TrianglePickTest = false;
    translucent_ = false;
    // Makes Render return early and NeedsBlending answer false until a load or a build succeeds.
    notLoaded_ = true;
    lit_ = false;
    // An empty sphere or box means "not computed yet"; the getters fill it on the next request.
    sphere_.Reset();
    box_.SetEmpty();
}

// Unlike Destroy, this ends with a usable root frame. notLoaded_ stays true, so the model can be
// placed but is not drawn.
void EntityModel::Clear()
{
    Destroy();
    clump_ = std::make_unique<DcClump>();
    clump_->SetFrameHierarchy(new DcFrame());
}

// Scratch players for the two input poses of ApplyDeltaAnimation and BlendAnimations. They are
// made just for skinned models, and both methods refuse to run without them.
void EntityModel::MakeBlendPlayers()
{
    blendPlayers_[0] = std::make_unique<SkeletonAnimPlayer>();
    blendPlayers_[1] = std::make_unique<SkeletonAnimPlayer>();
}

// Clones the clump but shares the UV key data and the light map. On return the model has its own
// frames and atomics, so moving one does not move the other.
void EntityModel::CopyFrom(const EntityModel& other)
{
    // Without this test a self-copy would destroy the clump it is about to clone.
    if (&other == this)
        return;
    if (clump_)
        clump_->Destroy();
    clump_.reset();
    uvData_ = nullptr;
    skin_ = nullptr;
    sphere_.Reset();
    box_.SetEmpty();
    if (other.clump_) {
        clump_.reset(other.clump_->Clone());
        const int n = clump_->GetAtomicCount();
        DcAtomic* last = n > 0 ? clump_->GetAtomic(static_cast<uint32_t>(n - 1)) : nullptr;
        // As in Load, the last atomic speaks for the whole model when the skin is chosen.
        if (last && last->GetSkinState()) {
            skin_ = last->GetSkinState();
            MakeBlendPlayers();
            BindSkins();
        }
        for (int i = 0; i < n; ++i)
            clump_->GetAtomic(static_cast<uint32_t>(i))->EnsureMorphState();
        // TryAddRef can refuse, and then the copy simply has no UV animation. When it succeeds,
        // Adopt takes over that reference without adding a second one.
        if (other.uvData_ && other.uvData_->TryAddRef()) {
            uvData_ = RefPtr<DcUVAnimData>::Adopt(other.uvData_.Get());
            // The copy gets an animation object of its own, so its time is separate even though
            // the data behind it is shared.
            auto* animation = new DcUVAnimation();
            clump_->SetUVAnimation(animation);
            animation->Bind(uvData_.Get());
        }
    }
    MaterialColor = other.MaterialColor;
    Opacity = other.Opacity;
    AlphaTestThreshold = other.AlphaTestThreshold;
    Highlight = other.Highlight;
    NoZWritting = other.NoZWritting;
    SolveZFighting = other.SolveZFighting;
    EnableViewTest = other.EnableViewTest;
    TrianglePickTest = other.TrianglePickTest;
    ShadowCaster = other.ShadowCaster;
    ShadowReceiver = other.ShadowReceiver;
    translucent_ = other.translucent_;
    // A copy of a model that was never loaded is not drawn either.
    notLoaded_ = other.notLoaded_;
    lit_ = other.lit_;
    modelFile_ = other.modelFile_;
    uvFile_ = other.uvFile_;
    lightMap_ = other.lightMap_;
    // Has to follow the clone: until here the list still names materials of the clump that was
    // dropped above.
    CollectMaterials();
}

// ---------------------------------------------------------------- loading

bool EntityModel::Load(const std::string& modelPath, const char* uvPath)
{
    // Done before the path is checked, so a failed load leaves an empty model instead of the
    // previous one.
    Destroy();
    if (modelPath.empty())
        return false;
    // Each way out from here to the matching PopDirectory must pop, or later relative paths would
    // resolve against the model's directory.
    FileSystem::PushDirectory();
    const std::string file = FileSystem::EnterFileDirectory(modelPath);
    modelFile_ = file;
    auto clump = std::make_unique<DcClump>();
    // Reads into a local clump, so clump_ stays null if the file cannot be read.
    DcMeshSerializer reader(clump.get());
    if (!reader.Load(file)) {
        modelFile_ = FileSystem::GetCurrentDirectory() + file;
        DebugOutput::Write("Load clump failed. FileName: " + modelFile_ + "\n");
        clump->Destroy();
        FileSystem::PopDirectory();
        return false;
    }
    clump_ = std::move(clump);
    modelFile_ = FileSystem::GetCurrentDirectory() + file;
    notLoaded_ = false;
    // RootWorld and the bone getters read World, so it is brought up to date from the loaded local
    // matrices first.
    if (DcFrame* root = clump_->GetFrameHierarchy())
        root->UpdateWorldMatrix();
    CollectMaterials();
    const int n = clump_->GetAtomicCount();
    // The last atomic alone decides whether the model is skinned and whether it gathers lights.
    if (DcAtomic* last = n > 0 ? clump_->GetAtomic(static_cast<uint32_t>(n - 1)) : nullptr) {
        skin_ = last->GetSkinState();
        if (skin_)
            MakeBlendPlayers();
        lit_ = last->GetGeometry() && (last->GetGeometry()->GetFormatFlags() & DcGeometry::kLit);
        BindSkins();
    }
    // The morph setters skip an atomic without this state, and GetMorphTargetCount reports 0 for
    // it.
    for (int i = 0; i < n; ++i)
        clump_->GetAtomic(static_cast<uint32_t>(i))->EnsureMorphState();

    // One translucent material is enough to make the whole model blend.
    translucent_ = std::any_of(materials_.begin(), materials_.end(),
                               [](const MeshMaterial* m) { return m->IsTranslucent(); });
    // Runs only if no material was translucent. The top byte of a vertex colour is its alpha:
    // 0x80FFFFFF >> 24 is 128, below 255, so the scan stops and the model counts as translucent.
    for (int i = 0; i < n && !translucent_; ++i) {
        DcGeometry* geometry = clump_->GetAtomic(static_cast<uint32_t>(i))->GetGeometry();
        const uint32_t* colors = geometry ? geometry->GetVertexColors() : nullptr;
        for (int v = 0; colors && v < geometry->GetVertexCount() && !translucent_; ++v)
            translucent_ = (colors[v] >> 24) < 255;
    }
    // Popped before the UV part, so uvPath is resolved from the caller's directory and not from
    // the model's.
    FileSystem::PopDirectory();

    // The UV file is optional: a failure is written to the debug output, uvData_ stays null and
    // Load still returns true.
    if (uvPath && *uvPath) {
        FileSystem::PushDirectory();
        const std::string uvName = FileSystem::EnterFileDirectory(uvPath);
        uvFile_ = uvName;
        // Adopt takes the reference the new object starts with, so the data is freed at the end of
        // the block if reading fails.
        auto data = RefPtr<DcUVAnimData>::Adopt(new DcUVAnimData());
        DcUVAnimSerializer uvReader(data.Get());
        if (uvReader.Load(uvName)) {
            uvData_ = data;
            auto* animation = new DcUVAnimation();
            clump_->SetUVAnimation(animation);
            animation->Bind(uvData_.Get());
        } else {
            DebugOutput::Write("Load UVAnim failed. FileName: " + uvName + "\n");
        }
        uvFile_ = FileSystem::GetCurrentDirectory() + uvName;
        FileSystem::PopDirectory();
    }
    // Kept to the end, after the vertex colours have been scanned. SaveModel calls ReadBackCopies
    // before it writes.
    clump_->ReleaseSystemCopies();
    return true;
}

bool EntityModel::SaveModel(const std::string& path)
{
    if (path.empty() || !clump_)
        return false;
    // Load and CreateFromTriangles both end by releasing the system copies, so they are fetched
    // again before the writer runs.
    for (int i = 0; i < clump_->GetAtomicCount(); ++i)
        if (DcGeometry* geometry = clump_->GetAtomic(static_cast<uint32_t>(i))->GetGeometry())
            geometry->ReadBackCopies();
    DcMeshSerializer writer(clump_.get());
    return writer.Save(path);
}

// Smooth keeps the given points as shared vertices and lets the mesh average the normals; flat
// gives each triangle three vertices of its own with one face normal. A null colour means white.
bool EntityModel::CreateFromTriangles(const Vec3* points, int pointCount, const uint32_t* indices, int triangleCount,
                                      const uint8_t colour[3], bool smooth)
{
    // Comes before the argument checks, so refused input also leaves the model empty.
    Destroy();
    // Counts that cannot be real meshes are refused before allocating.
    constexpr int kMaxTriangles = 1 << 22;
    // The limit also keeps triangleCount * 3 at 12582912 or less, well inside an int.
    if (!points || !indices || pointCount <= 0 || triangleCount <= 0 || triangleCount > kMaxTriangles ||
        pointCount > 3 * kMaxTriangles)
        return false;
    // All indices are checked before the geometry exists, so the loops below can read points[]
    // without a test.
    for (int i = 0; i < triangleCount * 3; ++i)
        if (indices[i] >= static_cast<uint32_t>(pointCount))
            return false;
    auto geometry = RefPtr<DcGeometry>::Adopt(new DcGeometry());
    // For a cube with 8 points and 12 triangles this gives 8 vertices when smooth and 36 when
    // flat.
    const int vertexCount = smooth ? pointCount : triangleCount * 3;
    if (!geometry->Create(vertexCount, triangleCount, DcGeometry::kNormals | DcGeometry::kLit))
        return false;
    if (!geometry->Lock(DcGeometry::kLockAll))
        return false;
    geometry->AddMaterials(1);
    if (MeshMaterial* material = geometry->GetMaterial(0)) {
        const uint8_t white[3] = {255, 255, 255};
        const uint8_t* c = colour ? colour : white;
        material->Colors.diffuse[0] = c[0] / 255.0f;
        material->Colors.diffuse[1] = c[1] / 255.0f;
        material->Colors.diffuse[2] = c[2] / 255.0f;
        material->Colors.diffuse[3] = 1.0f;
    }
    DcMorphTarget* target = geometry->GetMorphTarget(0);
    // The geometry is already locked here, so this failure path has to unlock it before leaving.
    if (!target || !target->Lock(false)) {
        geometry->Unlock();
        return false;
    }
    float* positions = target->GetPositions();
    float* normals = target->GetNormals();
    for (int t = 0; t < triangleCount; ++t) {
        const uint32_t* tri = indices + static_cast<size_t>(t) * 3;
        if (smooth) {
            geometry->SetFace(t, tri[0], tri[1], tri[2]);
        } else {
            const Vec3& p0 = points[tri[0]];
            const Vec3& p1 = points[tri[1]];
            const Vec3& p2 = points[tri[2]];
            const Vec3 a = Sub(p1, p0), b = Sub(p2, p0);
            // The winding picks the side the normal points to: (0,0,0), (1,0,0), (0,1,0) gives
            // (0,0,1), and swapping the last two points gives (0,0,-1).
            Vec3 n = Cross(a, b);
            const float length = Length(n);
            // A triangle with no area has a zero-length cross product. Its normal stays zero
            // instead of being divided by 0.
            if (length > 0)
                n = Vec3(n.x / length, n.y / length, n.z / length);
            const Vec3 corners[3] = {p0, p1, p2};
            for (int k = 0; k < 3; ++k) {
                const size_t v = static_cast<size_t>(t) * 3 + k;
                positions[v * 3] = corners[k].x;
                positions[v * 3 + 1] = corners[k].y;
                positions[v * 3 + 2] = corners[k].z;
                if (normals) {
                    normals[v * 3] = n.x;
                    normals[v * 3 + 1] = n.y;
                    normals[v * 3 + 2] = n.z;
                }
            }
            // Triangle 2 uses vertices 6, 7 and 8, the same slots the loop above has just filled.
            geometry->SetFace(t, t * 3, t * 3 + 1, t * 3 + 2);
        }
        geometry->SetFaceMaterial(t, 0);
    }
    // Shared points are written once here rather than once per triangle that uses them.
    if (smooth) {
        for (int v = 0; v < pointCount; ++v) {
            positions[v * 3] = points[v].x;
            positions[v * 3 + 1] = points[v].y;
            positions[v * 3 + 2] = points[v].z;
        }
    }
    // Both bounds are computed after the positions are written and while the target is still
    // locked.
    target->ComputeBoundingBox();
    target->ComputeBoundingSphere();
    target->Unlock();
    geometry->Unlock();
    // Smooth normals were not written above, so the mesh derives them, once both locks are
    // released.
    if (smooth && geometry->GetMesh())
        geometry->GetMesh()->ComputeNormals();

    clump_ = std::make_unique<DcClump>();
    auto* root = new DcFrame();
    clump_->SetFrameHierarchy(root);
    auto* atomic = new DcAtomic();
    atomic->SetGeometry(geometry.Get());
    // The atomic hangs on the clump's own root, so SetTransform moves it.
    atomic->SetFrame(root);
    clump_->AddAtomic(atomic);
    notLoaded_ = false;
    // The single material was given alpha 1 and no vertex colours were asked for, so the scan done
    // in Load is not needed.
    translucent_ = false;
    lit_ = true;
    CollectMaterials();
    clump_->ReleaseSystemCopies();
    return true;
}

// The order, atomic by atomic and then by material, defines the index used by the SetMaterial
// calls. Null materials are left out, and a geometry shared by two atomics is listed twice. Must
// run again whenever clump_ changes.
void EntityModel::CollectMaterials()
{
    materials_.clear();
    if (!clump_)
        return;
    for (int i = 0; i < clump_->GetAtomicCount(); ++i) {
        DcGeometry* geometry = clump_->GetAtomic(static_cast<uint32_t>(i))->GetGeometry();
        if (!geometry)
            continue;
        for (int m = 0; m < geometry->GetMaterialCount(); ++m)
            if (MeshMaterial* material = geometry->GetMaterial(m))
                materials_.push_back(material);
    }
}

// ---------------------------------------------------------------- transform

const Matrix& EntityModel::RootWorld() const
{
    DcFrame* root = clump_ ? clump_->GetFrameHierarchy() : nullptr;
    return root ? root->World : IdentityMatrix();
}

// Returns the root's local matrix, by value; RootWorld gives the world one.
Matrix EntityModel::GetTransform() const
{
    DcFrame* root = clump_ ? clump_->GetFrameHierarchy() : nullptr;
    return root ? root->Local : Matrix();
}

// Does nothing without a root frame. The world matrices are refreshed at once, so bounds and
// picking see the new placement without waiting for a draw.
void EntityModel::SetTransform(const Matrix& m)
{
    DcFrame* root = clump_ ? clump_->GetFrameHierarchy() : nullptr;
    if (!root)
        return;
    root->Local = m;
    root->UpdateWorldMatrix();
}

Vec3 EntityModel::GetPosition() const { return Row(GetTransform(), 3); }

void EntityModel::SetPosition(const Vec3& p)
{
    Matrix m = GetTransform();
    m(3, 0) = p.x;
    m(3, 1) = p.y;
    m(3, 2) = p.z;
    SetTransform(m);
}

// Starts from the current transform, as ScaleRoot and RotateRoot do, so repeated calls add up;
// SetPosition replaces the translation instead.
void EntityModel::MoveRoot(const Vec3& v)
{
    Matrix m = GetTransform();
    m.PreTranslate(v);
    SetTransform(m);
}

void EntityModel::ScaleRoot(float x, float y, float z)
{
    Matrix m = GetTransform();
    m.ScaleRows(Vec3(x, y, z));
    SetTransform(m);
}

void EntityModel::RotateRoot(float x, float y, float z)
{
    Matrix m = GetTransform();
    const float angles[3] = {x, y, z};
    const Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    // The turns are applied one after another, x then y then z, and changing that order changes
    // the result. A zero angle is skipped and leaves the matrix untouched.
    for (int i = 0; i < 3; ++i) {
        if (angles[i] == 0)
            continue;
        Matrix r;
        r.RotationAxis(axes[i], angles[i]);
        Matrix out;
        MatrixMultiply(r, out, m);
        m = out;
    }
    SetTransform(m);
}

// ---------------------------------------------------------------- bounds

void EntityModel::UpdateBoundingBox()
{
    BoundingBox points;
    bool any = false;
    for (int i = 0; clump_ && i < clump_->GetAtomicCount(); ++i) {
        BoundingBox box;
        clump_->GetAtomic(static_cast<uint32_t>(i))->GetWorldBoundingBox(box);
        if (box.IsEmpty())
            continue;
        points.Merge(box.Min());
        points.Merge(box.Max());
        any = true;
    }
    // With no atomic that has a box, the result is a point at the root's origin.
    if (!any) {
        box_.Set(Vec3(0, 0, 0), Vec3(0, 0, 0));
        return;
    }
    Matrix inverse;
    MatrixInverse(RootWorld(), inverse);
    Vec3 lo, hi;
    inverse.TransformCoord(lo, points.Min());
    inverse.TransformCoord(hi, points.Max());
    box_.Set(lo, hi);
}

// Merges the atomics' world spheres one at a time into a running sphere.
void EntityModel::UpdateBoundingSphere()
{
    BoundingSphere running;
    for (int i = 0; clump_ && i < clump_->GetAtomicCount(); ++i) {
        BoundingSphere s;
        clump_->GetAtomic(static_cast<uint32_t>(i))->GetWorldBoundingSphere(s);
        // The first non-empty sphere is taken as it is; there is nothing to merge it with.
        if (running.IsEmpty()) {
            running = s;
            continue;
        }
        if (s.IsEmpty())
            continue;
        const Vec3 C = running.Centre(), c = s.Centre();
        const float R = running.Radius(), r = s.Radius();
        const float d = Length(Sub(c, C));
        // The new sphere lies inside the running one, so nothing has to grow.
        if (R > r + d)
            continue;
        const Vec3 middle((C.x + c.x) / 2, (C.y + c.y) / 2, (C.z + c.z) / 2);
        Vec3 centre = middle;
        // Guards the division: spheres with the same centre have d = 0, and the middle is then
        // used directly.
        if (d > 0) {
            // Moves the centre from the middle towards the larger sphere. With C at x = 0, R = 1
            // and c at x = 4, r = 2: d = 4, k = 0.125, the centre is 2 + 0.125 * 4 = 2.5 and the
            // radius (1 + 4 + 2) / 2 = 3.5, which spans -1 to 6.
            const float k = (r - R) / d / 2;
            centre = Vec3(middle.x + k * (c.x - C.x), middle.y + k * (c.y - C.y), middle.z + k * (c.z - C.z));
        }
        running.Set(centre, (R + d + r) / 2);
    }
    if (running.IsEmpty()) {
        sphere_.Set(Vec3(0, 0, 0), 0);
        return;
    }
    Matrix inverse;
    // The atomics report world positions, while the cached centre is relative to the root, so that
    // it follows the root when GetWorldBoundingSphere applies RootWorld.
    MatrixInverse(RootWorld(), inverse);
    Vec3 centre;
    inverse.TransformCoord(centre, running.Centre());
    sphere_.Set(centre, running.Radius());
}

void EntityModel::GetBoundingSphere(Vec3* centre, float* radius)
{
    // Computed once and then kept. The animation and morph calls do not reset it;
    // UpdateBoundingSphere has to be called to measure a new pose.
    if (sphere_.IsEmpty())
        UpdateBoundingSphere();
    *centre = sphere_.Centre();
    *radius = sphere_.Radius();
}

void EntityModel::GetWorldBoundingSphere(Vec3* centre, float* radius)
{
    Vec3 local;
    GetBoundingSphere(&local, radius);
    RootWorld().TransformCoord(*centre, local);
}

// Just the centre is projected; the radius stays the world one. Without an active camera the world
// centre is returned.
void EntityModel::GetScreenPosition(Vec3* point, float* radius)
{
    Vec3 centre;
    GetWorldBoundingSphere(&centre, radius);
    if (DcCamera* camera = DcCamera::Active())
        camera->Project(centre, *point);
    else
        *point = centre;
}

void EntityModel::GetBoundingBox(Vec3* min, Vec3* max)
{
    if (box_.IsEmpty())
        UpdateBoundingBox();
    *min = box_.Min();
    *max = box_.Max();
}

void EntityModel::GetWorldBoundingBox(Vec3* min, Vec3* max)
{
    Vec3 lo, hi;
    GetBoundingBox(&lo, &hi);
    BoundingBox world;
    // All eight corners are transformed, because a turned box needs more than its two extremes to
    // be enclosed. The bits of corner pick the sides: 5 is binary 101, so it takes hi.x, lo.y and
    // hi.z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
        Vec3 q;
        RootWorld().TransformCoord(q, p);
        world.Merge(q);
    }
    *min = world.Min();
    *max = world.Max();
}

void EntityModel::GetScreenBox(Vec3* min, Vec3* max)
{
    Vec3 lo, hi;
    GetWorldBoundingBox(&lo, &hi);
    DcCamera* camera = DcCamera::Active();
    if (!camera) {
        *min = lo;
        *max = hi;
        return;
    }
    camera->Project(lo, *min);
    camera->Project(hi, *max);
}

// ---------------------------------------------------------------- drawing

void EntityModel::GatherLights(const Vec3& centre, float radius)
{
    // Without a world or its light list the lights set earlier stay as they are.
    if (!world_ || !world_->Lights)
        return;
    // Zeroed because all eight slots go to SetLights, including those CollectLights does not fill.
    DcLight* lights[8] = {};
    world_->Lights->CollectLights(centre, radius, lights, 8);
    SetLights(lights, 8, false);
}

void EntityModel::ApplySettingsToMaterials(uint8_t alphaRef)
{
    for (MeshMaterial* m : materials_) {
        m->ColorFactor[0] = MaterialColor.x;
        m->ColorFactor[1] = MaterialColor.y;
        m->ColorFactor[2] = MaterialColor.z;
        m->ColorFactor[3] = Opacity;
        m->AlphaRef = alphaRef;
        m->DepthWrite = NoZWritting ? 0 : 1;
    }
}

// Prepares the materials and the blend state without drawing. The state stays set on return, and
// Highlight plays no part here.
void EntityModel::ApplyMaterialColors()
{
    if (lit_ && world_)
        GatherLights(Vec3(0, 0, 0), 0);
    ApplySettingsToMaterials(static_cast<uint8_t>(TruncatedByte(Opacity * AlphaTestThreshold * 255)));
    DxDevice* device = DxDevice::Get();
    if (!device)
        return;
    if (Opacity < 1 || translucent_) {
        device->SetRenderState(kRsAlphaBlend, true);
        device->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    } else {
        device->SetRenderState(kRsAlphaBlend, false);
    }
}

void EntityModel::Render()
{
    if (notLoaded_ || !clump_ || !IsVisible())
        return;
    DxDevice* device = DxDevice::Get();
    if (!device)
        return;
    if (lit_ && world_) {
        Vec3 centre;
        float radius = 0;
        // The world sphere limits the choice to lights that reach this model.
        GetWorldBoundingSphere(&centre, &radius);
        GatherLights(centre, radius);
    }
    // The reference shrinks with the opacity, so fading does not by itself push texels under the
    // cut: a threshold of 0.5 gives 127 at full opacity and 63 at half.
    const uint8_t alphaRef = static_cast<uint8_t>(TruncatedByte(AlphaTestThreshold * Opacity * 255));
    if (!materials_.empty()) {
        ApplySettingsToMaterials(alphaRef);
        for (MeshMaterial* m : materials_) {
            m->ShadowReceiver = ShadowReceiver ? 1 : 0;
            // The kind is tested before the cast, as other materials have no LightMap member to
            // write. Without a model light map the materials keep their own.
            if (lightMap_ && m->GetKind() == MeshMaterial::kLightmap)
                static_cast<LightmapMaterial*>(m)->LightMap = lightMap_;
        }
    } else {
        // With no materials to carry the settings, a temporary one applies the same values
        // straight to the device before the draw.
        MeshMaterial plain;
        plain.ColorFactor[0] = MaterialColor.x;
        plain.ColorFactor[1] = MaterialColor.y;
        plain.ColorFactor[2] = MaterialColor.z;
        plain.ColorFactor[3] = Opacity;
        plain.AlphaRef = alphaRef;
        plain.DepthWrite = NoZWritting ? 0 : 1;
        plain.ShadowReceiver = ShadowReceiver ? 1 : 0;
        plain.ApplyColors();
        plain.Apply();
    }
    // Remembered because the highlight branch turns fog off; it is put back at the end.
    const bool fog = device->GetRenderState(kRsFog);
    // Tested first, so it wins over ordinary blending. The blend adds the model to what is already
    // drawn, which can only brighten it.
    if (Highlight) {
        device->SetRenderState(kRsAlphaBlend, true);
        device->SetBlendFunc(kBlendSrcAlpha, kBlendOne);
        device->SetRenderState(kRsFog, false);
    } else if (Opacity < 1 || translucent_) {
        device->SetRenderState(kRsAlphaBlend, true);
        device->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    } else {
        device->SetRenderState(kRsAlphaBlend, false);
    }
    if (SolveZFighting) {
        device->SetDepthBias(0, kZFightingBias);
        clump_->Render();
        // Reset at once, or the bias would carry over to whatever is drawn next.
        device->SetDepthBias(0, 0);
    } else {
        clump_->Render();
    }
    // Sets fixed values for states the materials may have changed. Alpha blending is not restored;
    // each branch above sets it anew for its own draw.
    device->SetRenderState(kRsDepthWrite, true);
    device->SetRenderState(kRsAlphaTest, false);
    device->SetRenderState(kRsSpecular, false);
    device->SetRenderState(kRsFog, fog);
}

// Models with the same file and draw settings get the same key. The low byte is the alpha
// reference, 0x100 marks blending and 0x200 no depth write: opacity 0.5, threshold 0.5 and
// NoZWritting give 0x3F + 0x100 + 0x200, so the suffix is "-033F".
std::string EntityModel::GetSortKey() const
{
    int key = TruncatedByte(Opacity * AlphaTestThreshold * 255) & 0xFF;
    if (Opacity < 1 || translucent_)
        key += 0x100;
    if (NoZWritting)
        key += 0x200;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%04X", key);
    return modelFile_ + suffix;
}

bool EntityModel::NeedsBlending() const
{
    if (notLoaded_)
        return false;
    // A translucent model with an alpha test does not count here, although Render still blends it.
    return Highlight || Opacity < 1 || (AlphaTestThreshold == 0 && translucent_);
}

bool EntityModel::IsVisible()
{
    if (!EnableViewTest)
        return true;
    DcCamera* camera = DcCamera::Active();
    if (!camera)
        return true;
    // A cheap first test with the root position as a point. A large model whose origin is off
    // screen is still found by the sphere loop below.
    if (camera->IsSphereVisible(GetPosition(), 0))
        return true;
    for (int i = 0; clump_ && i < clump_->GetAtomicCount(); ++i) {
        BoundingSphere s;
        clump_->GetAtomic(static_cast<uint32_t>(i))->GetWorldBoundingSphere(s);
        if (!s.IsEmpty() && camera->IsSphereVisible(s.Centre(), s.Radius()))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- ray tests

float EntityModel::IntersectRay(const Vec3& start, const Vec3& end, Vec3* triangle)
{
    // Equal ends give no direction to test. FLT_MAX stands for "no hit" throughout.
    if (start == end || !clump_)
        return FLT_MAX;
    float best = FLT_MAX;
    Vec3 bestTriangle[3];
    for (int i = 0; i < clump_->GetAtomicCount(); ++i) {
        DcAtomic* atomic = clump_->GetAtomic(static_cast<uint32_t>(i));
        float distance = FLT_MAX;
        // The sphere gives the distance when triangles are not tested, so
        // it is asked then even without the view test.
        if (EnableViewTest || !TrianglePickTest) {
            BoundingSphere s;
            atomic->GetWorldBoundingSphere(s);
            if (s.IsEmpty() || !s.IntersectSegment(start, end, &distance))
                continue;
        }
        Vec3 hit[3];
        // The triangle test replaces the sphere's distance, so the sphere then serves just to skip
        // atomics early. A bound skin is tested in its current pose through the palette.
        if (TrianglePickTest) {
            SkinState* skin = atomic->GetSkinState();
            if (skin && skin->IsBound())
                distance = atomic->IntersectRayDeformed(skin->GetPalette(), start, end, hit);
            else
                distance = atomic->IntersectRay(start, end, hit);
        }
        // Strictly nearer, so on a tie the earlier atomic wins.
        if (distance < best) {
            best = distance;
            std::copy(hit, hit + 3, bestTriangle);
        }
    }
    // The corners are real only when triangles were tested, so in sphere mode the caller's array
    // is left alone.
    if (best < FLT_MAX && triangle && TrianglePickTest)
        std::copy(bestTriangle, bestTriangle + 3, triangle);
    return best;
}

float EntityModel::PickAtScreen(int x, int y)
{
    DcCamera* camera = DcCamera::Active();
    Vec3 nearPoint, farPoint;
    if (!camera || !camera->GetPickRay(x, y, &nearPoint, &farPoint))
        return FLT_MAX;
    return IntersectRay(nearPoint, farPoint, nullptr);
}

// Tells whether the other model lies on the line from the eye to this model's centre. One ray is
// used, so it says nothing about partial cover.
bool EntityModel::IsHiddenBy(EntityModel& other)
{
    DcCamera* camera = DcCamera::Active();
    if (!camera)
        return false;
    Vec3 c1, c2;
    float r1 = 0, r2 = 0;
    GetWorldBoundingSphere(&c1, &r1);
    other.GetWorldBoundingSphere(&c2, &r2);
    const Vec3& eye = camera->Eye;
    const Vec3 toOther = Sub(c2, eye), toThis = Sub(c1, eye);
    // Skips the ray when the other model is clearly farther away. With both radii 1 and this model
    // at 10, another at 12 gives 2 > 144 - 100, false, so it cannot hide this one; at 9 it gives 2
    // > 81 - 100, and the ray decides.
    if (!(r1 * r1 + r2 * r2 > Dot(toOther, toOther) - Dot(toThis, toThis)))
        return false;
    return other.IntersectRay(eye, c1, nullptr) < FLT_MAX;
}

void EntityModel::ClearSkinBinding()
{
    if (skin_)
        skin_->Clear();
}

// ---------------------------------------------------------------- animation

namespace {

// The frame map is made for the skin when the tracks do not match its frames.
void FitFrameMap(DcSkeletonAnimation* animation, const SkinState& skin)
{
    if (animation->GetTrackCount() != skin.GetCount())
        animation->BuildFrameMap(skin);
}

}  // namespace

// Returns true just when a skeleton pose was set; binding UV data also ends in false.
bool EntityModel::ApplyAnimation(AnimResource& entry)
{
    if (DcSkeletonAnimation* animation = entry.GetSkeletonAnimation()) {
        SkeletonAnimPlayer* player = skin_ ? skin_->GetPlayer() : nullptr;
        if (!player)
            return false;
        FitFrameMap(animation, *skin_);
        player->SetAnimation(animation);
        player->Sample(entry.GetTime(), false);
        // Sampling changes the player alone; the skin matrices have to be rebuilt from it or the
        // old pose would be drawn.
        skin_->UpdateMatrices();
        return true;
    }
    if (DcUVAnimData* data = entry.GetUVAnimData()) {
        if (!clump_)
            return false;
        // An existing UV animation is reused and bound to the new data.
        if (!clump_->GetUVAnimation())
            clump_->SetUVAnimation(new DcUVAnimation());
        DcUVAnimation* animation = clump_->GetUVAnimation();
        animation->Bind(data);
        animation->SetTime(entry.GetTime(), false);
    }
    return false;
}

// Adds the delta pose on top of the entry's pose. With a null delta, or one without a skeleton
// animation, the entry is sampled alone.
bool EntityModel::ApplyDeltaAnimation(AnimResource& entry, AnimResource* delta)
{
    SkeletonAnimPlayer* player = skin_ ? skin_->GetPlayer() : nullptr;
    DcSkeletonAnimation* animation = entry.GetSkeletonAnimation();
    if (!player || !animation || !blendPlayers_[0] || !blendPlayers_[1])
        return false;
    FitFrameMap(animation, *skin_);
    DcSkeletonAnimation* relative = delta ? delta->GetSkeletonAnimation() : nullptr;
    if (relative)
        FitFrameMap(relative, *skin_);
    player->SetAnimation(animation);
    if (relative) {
        // Each input pose gets its own scratch player, because the skin's player receives the sum.
        blendPlayers_[0]->SetAnimation(animation);
        blendPlayers_[0]->Sample(entry.GetTime(), false);
        blendPlayers_[1]->SetAnimation(relative);
        blendPlayers_[1]->Sample(delta->GetTime(), false);
        player->Add(*blendPlayers_[0], *blendPlayers_[1]);
    } else {
        player->Sample(entry.GetTime(), false);
    }
    skin_->UpdateMatrices();
    return true;
}

// Both resources must hold skeleton animations, and each is sampled at its own time. The weight is
// passed on without clamping.
bool EntityModel::BlendAnimations(AnimResource& a, AnimResource& b, float weight)
{
    SkeletonAnimPlayer* player = skin_ ? skin_->GetPlayer() : nullptr;
    DcSkeletonAnimation* first = a.GetSkeletonAnimation();
    DcSkeletonAnimation* second = b.GetSkeletonAnimation();
    if (!player || !first || !second || !blendPlayers_[0] || !blendPlayers_[1])
        return false;
    FitFrameMap(first, *skin_);
    FitFrameMap(second, *skin_);
    blendPlayers_[0]->SetAnimation(first);
    blendPlayers_[0]->Sample(a.GetTime(), false);
    blendPlayers_[1]->SetAnimation(second);
    blendPlayers_[1]->Sample(b.GetTime(), false);
    player->Blend(*blendPlayers_[0], *blendPlayers_[1], weight);
    skin_->UpdateMatrices();
    return true;
}

// Depends on the data held by this model, so UV data bound through ApplyAnimation alone does not
// count.
bool EntityModel::IsUVAnimated() const
{
    return uvData_ && clump_ && clump_->GetUVAnimation();
}

void EntityModel::SetUVAnimationTime(float t)
{
    if (uvData_ && clump_ && clump_->GetUVAnimation())
        clump_->GetUVAnimation()->SetTime(t, true);
}

void EntityModel::BlendMorphFrames(int a, int b, float factor)
{
    for (int i = 0; clump_ && i < clump_->GetAtomicCount(); ++i) {
        DcAtomic* atomic = clump_->GetAtomic(static_cast<uint32_t>(i));
        DcAtomic::MorphState* state = atomic->GetMorphState();
        const int count = atomic->GetGeometry() ? atomic->GetGeometry()->GetMorphTargetCount() : 0;
        // Tested per atomic: one with too few targets keeps its old state while the others change.
        if (!state || count < 2 || a < 0 || b < 0 || a >= count || b >= count)
            continue;
        state->target0 = a;
        state->target1 = b;
        state->factor = factor;
    }
}

void EntityModel::SetMorphFrame(float x)
{
    // Frames beyond any int (or NaN) name no target.
    if (!(x > -1.0f) || !(x < 2147483520.0f))
        return;
    // The test above keeps x under 2147483520, the largest float below 2^31, so the cast fits.
    // With four targets, x = 2.25 blends targets 2 and 3 with factor 0.25.
    const int i = static_cast<int>(x);
    for (int k = 0; clump_ && k < clump_->GetAtomicCount(); ++k) {
        DcAtomic* atomic = clump_->GetAtomic(static_cast<uint32_t>(k));
        DcAtomic::MorphState* state = atomic->GetMorphState();
        const int count = atomic->GetGeometry() ? atomic->GetGeometry()->GetMorphTargetCount() : 0;
        if (!state || count < 2 || i < 0 || i >= count)
            continue;
        state->target0 = i;
        if (i + 1 < count) {
            state->target1 = i + 1;
            state->factor = x - static_cast<float>(i);
        } else {
            // The last target has no successor, so it is held: with four targets, x = 3.7 gives
            // target 3 with factor 0.
            state->target1 = i;
            state->factor = 0;
        }
    }
}

void EntityModel::BindSkins()
{
    // Makes repeated calls harmless: a skin that is already bound is not bound again.
    if (!skin_ || skin_->IsBound() || !clump_)
        return;
    for (int i = 0; i < clump_->GetAtomicCount(); ++i)
        clump_->GetAtomic(static_cast<uint32_t>(i))->BindSkin(clump_->GetFrameHierarchy());
}

// An unknown name, or a model without a skin, falls back to the root's transform.
Matrix EntityModel::GetBoneMatrix(const std::string& name) const
{
    DcFrame* frame = skin_ ? skin_->FindFrame(name) : nullptr;
    return frame ? frame->World : GetTransform();
}

Matrix EntityModel::GetBoneMatrixAt(int index) const
{
    DcFrame* frame = skin_ ? skin_->GetFrame(index) : nullptr;
    return frame ? frame->World : GetTransform();
}

// Averages the world positions of the skin's frames. Missing frames are left out of both the sum
// and the divisor, and with none at all the model's position is used.
Vec3 EntityModel::GetBoneCenter() const
{
    const int n = skin_ ? skin_->GetCount() : 0;
    if (n <= 0)
        return GetPosition();
    Vec3 sum(0, 0, 0);
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        DcFrame* frame = skin_->GetFrame(i);
        if (!frame)
            continue;
        sum = Vec3(sum.x + frame->World(3, 0), sum.y + frame->World(3, 1), sum.z + frame->World(3, 2));
        ++counted;
    }
    if (counted == 0)
        return GetPosition();
    return Vec3(sum.x / counted, sum.y / counted, sum.z / counted);
}

int EntityModel::GetSkinFrameCount() const { return skin_ ? skin_->GetCount() : 0; }

// Answers for the last atomic alone; the others may have a different number of targets.
int EntityModel::GetMorphTargetCount() const
{
    const int n = clump_ ? clump_->GetAtomicCount() : 0;
    DcAtomic* last = n > 0 ? clump_->GetAtomic(static_cast<uint32_t>(n - 1)) : nullptr;
    if (!last || !last->GetMorphState() || !last->GetGeometry())
        return 0;
    return last->GetGeometry()->GetMorphTargetCount();
}

// ---------------------------------------------------------------- mesh access

int EntityModel::GetFaceCount() const
{
    int total = 0;
    for (int i = 0; clump_ && i < clump_->GetAtomicCount(); ++i)
        if (DcGeometry* g = clump_->GetAtomic(static_cast<uint32_t>(i))->GetGeometry())
            total += std::max(g->GetFaceCount(), 0);
    // Negative counts were taken as 0 above, so they cannot lower the total.
    return total;
}

int EntityModel::GetVertexCount() const
{
    int total = 0;
    for (int i = 0; clump_ && i < clump_->GetAtomicCount(); ++i)
        if (DcGeometry* g = clump_->GetAtomic(static_cast<uint32_t>(i))->GetGeometry())
            total += std::max(g->GetVertexCount(), 0);
    return total;
}

// The index runs on through the atomics: with 10 faces in the first and 5 in the second, index 12
// is face 2 of the second. The corners are given as the geometry stores them.
bool EntityModel::GetFace(int index, uint32_t corners[3], uint32_t* material) const
{
    if (index < 0)
        return false;
    for (int i = 0; clump_ && i < clump_->GetAtomicCount(); ++i) {
        DcGeometry* g = clump_->GetAtomic(static_cast<uint32_t>(i))->GetGeometry();
        if (!g)
            continue;
        if (index < g->GetFaceCount()) {
            if (!g->GetFace(index, corners))
                return false;
            // A face without a readable material reports 0 instead of failing the call.
            if (material && !g->GetFaceMaterial(index, material))
                *material = 0;
            return true;
        }
        index -= g->GetFaceCount();
    }
    return false;
}

// On success the atomic has a geometry and local lies below its vertex count; ReadVertex relies on
// this and does not check again.
bool EntityModel::FindVertex(int index, int* atomic, int* local) const
{
    if (index < 0)
        return false;
    for (int i = 0; clump_ && i < clump_->GetAtomicCount(); ++i) {
        DcGeometry* g = clump_->GetAtomic(static_cast<uint32_t>(i))->GetGeometry();
        if (!g)
            continue;
        if (index < g->GetVertexCount()) {
            *atomic = i;
            *local = index;
            return true;
        }
        index -= g->GetVertexCount();
    }
    return false;
}

bool EntityModel::ReadVertex(int index, bool normal, Vec3* out) const
{
    int a = 0, v = 0;
    if (!FindVertex(index, &a, &v))
        return false;
    DcAtomic* atomic = clump_->GetAtomic(static_cast<uint32_t>(a));
    // Reads target 0 as stored, so neither morphing nor skinning shows in the result.
    DcMorphTarget* target = atomic->GetGeometry()->GetMorphTarget(0);
    if (!target || !target->Lock(true))
        return false;
    const float* values = normal ? target->GetNormals() : target->GetPositions();
    // A geometry without normals gives null here. The output is then left untouched, but the
    // target must still be unlocked.
    if (values) {
        const Vec3 p(values[v * 3], values[v * 3 + 1], values[v * 3 + 2]);
        const Matrix& world = atomic->GetFrame() ? atomic->GetFrame()->World : IdentityMatrix();
        // A normal is a direction, so it must not pick up the frame's translation as a position
        // does.
        if (normal)
            world.TransformNormal(*out, p);
        else
            world.TransformCoord(*out, p);
    }
    target->Unlock();
    return values != nullptr;
}

bool EntityModel::GetVertexPosition(int index, Vec3* out) const { return ReadVertex(index, false, out); }

bool EntityModel::GetVertexNormal(int index, Vec3* out) const { return ReadVertex(index, true, out); }

// ---------------------------------------------------------------- material overrides

MeshMaterial* EntityModel::GetMeshMaterial(int index) const
{
    // Out of range gives null, which the material setters below turn into false.
    return index >= 0 && index < GetMaterialCount() ? materials_[static_cast<size_t>(index)] : nullptr;
}

bool EntityModel::SetMaterialUVOffset(int index, int stage, float u, float v)
{
    MeshMaterial* m = GetMeshMaterial(index);
    return m && m->SetTextureTranslation(stage, u, v);
}

bool EntityModel::SetMaterialColor(int index, const Vec3& rgb, float a)
{
    MeshMaterial* m = GetMeshMaterial(index);
    if (!m)
        return false;
    m->Colors.diffuse[0] = rgb.x;
    m->Colors.diffuse[1] = rgb.y;
    m->Colors.diffuse[2] = rgb.z;
    m->Colors.diffuse[3] = a;
    m->ExplicitColor = 1;
    return true;
}

bool EntityModel::SetMaterialAlpha(int index, float alpha)
{
    MeshMaterial* m = GetMeshMaterial(index);
    if (!m)
        return false;
    // Scaled by the opacity at the time of the call, as in Render: alpha 0.5 at opacity 0.5 stores
    // 63.
    m->AlphaRef = static_cast<uint8_t>(TruncatedByte(alpha * Opacity * 255));
    return true;
}

bool EntityModel::SetMaterialDepthWrite(int index, bool on)
{
    MeshMaterial* m = GetMeshMaterial(index);
    if (!m)
        return false;
    m->DepthWrite = on ? 1 : 0;
    return true;
}

bool EntityModel::SetMaterialTexture(int index, int slot, DcTexture* texture)
{
    MeshMaterial* m = GetMeshMaterial(index);
    // Slot 0 is the base texture and slots 1 to 3 are the extra maps, so slot 1 is Maps[0].
    if (!m || slot < 0 || slot > 3)
        return false;
    if (slot == 0) {
        m->Textures[0] = texture;
        return true;
    }
    // The kind must be tested before the cast, as other materials have no Maps.
    if (m->GetKind() != MeshMaterial::kDualTexture)
        return false;
    static_cast<DualTextureMaterial*>(m)->Maps[slot - 1] = texture;
    return true;
}

DcTexture* EntityModel::GetMaterialTexture(int index, int slot) const
{
    MeshMaterial* m = GetMeshMaterial(index);
    if (!m || slot < 0 || slot > 3)
        return nullptr;
    if (slot == 0)
        return m->Textures[0].Get();
    if (m->GetKind() != MeshMaterial::kDualTexture)
        return nullptr;
    // Returns a plain pointer and hands over no reference, so a caller that keeps the texture must
    // take its own.
    return static_cast<DualTextureMaterial*>(m)->Maps[slot - 1].Get();
}

// Takes effect at the next Render, which passes it to the lightmap materials. With null, Render
// leaves their maps as they are.
void EntityModel::SetLightMap(DcTexture* texture) { lightMap_ = texture; }
