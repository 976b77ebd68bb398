/*
 * Places, animates, draws, ray-tests and serialises a scene object that is both a node of the
 * object tree and a model. LocalTransform is relative to the owner, while the EntityModel side
 * holds the world matrix that the blocking and walkable meshes follow. The world's partitions hold
 * clumps of this entity, so LeaveWorldPartitions has to run before a registered clump is freed or
 * the world changes. Update advances animations, joints and materials; Render then chooses between
 * direct drawing and the batch by LOD level and transparency. SerializeProperties restores the
 * model and its flags, SerializeAnimatable its direction, scale and position.
 */
#include "engine/scene/entity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Vexo/files/path.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/dctexture.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/clumpbatch.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dxshadow.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/joint.h"
#include "engine/scene/light.h"
#include "engine/scene/meshpartition.h"
#include "engine/scene/scenexml.h"
#include "engine/scene/worldbase.h"

using namespace fxvec;

namespace {

constexpr float kPi = 3.14159265358979f;

// Matrices here act on row vectors: rows 0 to 2 hold the scaled axes and row 3 the translation, so
// rotation and scale stay untouched.
void SetTranslation(Matrix& m, const Vec3& p)
{
    m(3, 0) = p.x;
    m(3, 1) = p.y;
    m(3, 2) = p.z;
}

Vec3 Translation(const Matrix& m)
{
    return Vec3(m(3, 0), m(3, 1), m(3, 2));
}

void AddCounters(int32_t into[4], const int32_t add[4])
{
    for (int i = 0; i < 4; ++i)
        into[i] += add[i];
}

}  // namespace

Entity::Entity() : animations_(this), joints_(this), materials_(this) {}

// Delegating to the default constructor ties the three sets to this entity, not to the other one,
// before CopyFrom fills them.
Entity::Entity(const Entity& other) : Entity()
{
    CopyFrom(other);
}

// Reset runs while the members still exist, so the partitions let go of the clumps before those
// are destroyed.
Entity::~Entity()
{
    Reset();
}

void Entity::CopyFrom(const Entity& other)
{
    if (&other == this)
        return;
    PxObject::CopyFrom(other);
    EntityModel::CopyFrom(other);
    animations_.Assign(other.animations_);
    joints_.Assign(other.joints_);
    materials_.CopyFrom(other.materials_);
    scale_ = other.scale_;
    SeeThrough = other.SeeThrough;
    Walkable = other.Walkable;
    Selectable = other.Selectable;
    Collidable = other.Collidable;
    CameraCollidable = other.CameraCollidable;
    IsStatic = other.IsStatic;
    RenderChildFirst = other.RenderChildFirst;
    AlignToGround = other.AlignToGround;
    lastPosition_ = other.lastPosition_;
    lodDistances_ = other.lodDistances_;
    // The shadow and the extra meshes have a single owner each, so the copy gets new objects built
    // from the other's instead of sharing them.
    if (other.shadow_)
        shadow_ = std::make_unique<DxShadow>(*other.shadow_);
    if (other.blockingMesh_)
        blockingMesh_ = std::make_unique<EntityModel>(*other.blockingMesh_);
    if (other.walkableMesh_)
        walkableMesh_ = std::make_unique<EntityModel>(*other.walkableMesh_);
    lightMapName_ = other.lightMapName_;
    // Comes last because registration reads CameraCollidable, the clump and the extra meshes,
    // which must be copied by now.
    SetWorld(other.world_);
}

void Entity::Reset()
{
    // The world's partitions must not keep atomics of clumps about to go.
    LeaveWorldPartitions();
    animations_.Clear();
    joints_.Clear();
    materials_.Clear();
    shadow_.reset();
    blockingMesh_.reset();
    walkableMesh_.reset();
    EntityModel::Destroy();
    scale_ = Vec3(1, 1, 1);
    lastPosition_ = Vec3(0, 0, 0);
    SetTranslucent(false);
    HasRotation = false;
    lightMapName_.clear();
}

// Tries the path as a model first and as object XML second. The old model is gone even when both
// attempts fail, because Reset comes first.
bool Entity::LoadFromFile(const std::string& path)
{
    Reset();
    if (!EntityModel::Load(path))
        return PxObject::LoadFromFile(path);
    AdoptModelTransform();
    return true;
}

void Entity::AdoptModelTransform()
{
    SetTranslucent(IsTransparent());
    const Matrix m = EntityModel::GetTransform();
    // The length of an axis row is the scale on that axis: rows (2, 0, 0), (0, 3, 0) and (0, 0, 2)
    // give scale_ (2, 3, 2).
    const float lengths[3] = {Length(Row(m, 0)), Length(Row(m, 1)), Length(Row(m, 2))};
    scale_ = Vec3(lengths[0], lengths[1], lengths[2]);
    lastPosition_ = Translation(m);
    // An up axis leaning more than about 26 degrees: the model is turned.
    HasRotation = lengths[1] > 0 && m(1, 1) / lengths[1] < 0.9f;
    UpdateLocalTransform(m);
}

bool Entity::LoadExtraMesh(const std::string& path, std::unique_ptr<EntityModel>& slot,
                           std::unique_ptr<MeshPartition> WorldBase::*partition)
{
    // Loading into a separate model keeps the slot and its registration intact if the file fails.
    auto model = std::make_unique<EntityModel>();
    if (!model->Load(path))
        return false;
    model->SetTransform(EntityModel::GetTransform());
    // The old clump must leave the partition before the slot is overwritten, because that
    // assignment destroys the old model.
    if (world_ && slot && slot->GetClump())
        (world_->*partition)->RemoveOwner(slot->GetClump());
    slot = std::move(model);
    if (world_ && slot->GetClump())
        (world_->*partition)->Add(slot->GetClump());
    return true;
}

bool Entity::LoadBlockingMesh(const std::string& path)
{
    return LoadExtraMesh(path, blockingMesh_, &WorldBase::BlockingMeshes);
}

bool Entity::LoadWalkableMesh(const std::string& path)
{
    return LoadExtraMesh(path, walkableMesh_, &WorldBase::WalkableMeshes);
}

// The new shadow replaces the old one only once Create has succeeded; on failure the entity keeps
// the shadow it had.
bool Entity::CreateShadow(int size)
{
    auto shadow = std::make_unique<DxShadow>();
    if (!shadow->Create(size))
        return false;
    shadow_ = std::move(shadow);
    return true;
}

void Entity::DeleteShadow()
{
    shadow_.reset();
}

void Entity::SyncExtraMeshes()
{
    const Matrix m = EntityModel::GetTransform();
    if (blockingMesh_)
        blockingMesh_->SetTransform(m);
    if (walkableMesh_)
        walkableMesh_->SetTransform(m);
}

// Takes a world matrix: a caller working in the owner's space multiplies the owner's transform in
// first, as SetDirection does.
void Entity::SetTransform(const Matrix& m)
{
    EntityModel::SetTransform(m);
    UpdateLocalTransform(m);
    ChildTransformDirty = true;
    SyncExtraMeshes();
}

// The position is relative to the owner. With an unrotated, unscaled owner at (10, 0, 0), p = (1,
// 2, 3) puts the model and the extra meshes at (11, 2, 3), while LocalTransform keeps (1, 2, 3)
// for GetPosition to return.
void Entity::SetPosition(const Vec3& p)
{
    Vec3 world = p;
    if (PxObject* owner = GetOwnerEntity())
        owner->GetTransform().TransformCoord(world, p);
    EntityModel::SetPosition(world);
    SetTranslation(LocalTransform, p);
    ChildTransformDirty = true;
    if (blockingMesh_)
        blockingMesh_->SetPosition(world);
    if (walkableMesh_)
        walkableMesh_->SetPosition(world);
}

Vec3 Entity::GetPosition() const
{
    return Translation(LocalTransform);
}

void Entity::SetScale(const Vec3& v)
{
    // The rows already contain the old scale, so they are multiplied by the ratio: going from 2 to
    // 3 gives a factor of 1.5. A new component not above 0, or an old one of 0, gives factor 1,
    // which also avoids dividing by zero.
    const Vec3 factors(v.x > 0 && scale_.x != 0 ? v.x / scale_.x : 1.0f, v.y > 0 && scale_.y != 0 ? v.y / scale_.y : 1.0f,
                       v.z > 0 && scale_.z != 0 ? v.z / scale_.z : 1.0f);
    scale_ = v;
    LocalTransform.ScaleRows(factors);
    Matrix m = LocalTransform;
    // The second argument of MatrixMultiply receives the product, so m becomes the world matrix
    // while LocalTransform stays relative to the owner.
    if (PxObject* owner = GetOwnerEntity())
        MatrixMultiply(LocalTransform, m, owner->GetTransform());
    EntityModel::SetTransform(m);
    ChildTransformDirty = true;
    SyncExtraMeshes();
}

// Builds the matrix afresh from scale_ and the angle. At 90 degrees with unit scale, row 0 is (0,
// 0, 1) and row 2 is (-1, 0, 0), from which GetDirection reads 90 again.
void Entity::SetDirection(float degrees)
{
    if (HasRotation)
        return;
    SettingFromParent = true;
    const float a = degrees * kPi / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    Matrix m;
    SetRow(m, 0, Vec3(c * scale_.x, 0, s * scale_.x));
    SetRow(m, 1, Vec3(0, scale_.y, 0));
    SetRow(m, 2, Vec3(-s * scale_.z, 0, c * scale_.z));
    SetTranslation(m, Translation(LocalTransform));
    // Under an owner m is a local matrix and must be multiplied out before SetTransform; without
    // one, local and world are the same matrix, placed at the model's current position.
    if (PxObject* owner = GetOwnerEntity()) {
        LocalTransform = m;
        Matrix world;
        MatrixMultiply(m, world, owner->GetTransform());
        SetTransform(world);
    } else {
        SetTranslation(m, EntityModel::GetPosition());
        LocalTransform = m;
        SetTransform(m);
    }
    SettingFromParent = false;
}

// Undoes the owner's transform first, so the angle is the local one that SetDirection takes.
float Entity::GetDirection() const
{
    Matrix m = EntityModel::GetTransform();
    if (PxObject* owner = GetOwnerEntity()) {
        Matrix inverse;
        MatrixInverse(owner->GetTransform(), inverse);
        // If the inverse holds values that are not finite, the world matrix is used as it is,
        // which keeps NaN out of the angle.
        if (inverse.IsFinite())
            MatrixMultiply(m, m, inverse);
    }
    const float l0 = Length(Row(m, 0));
    const float l2 = Length(Row(m, 2));
    // Written as negations so that a NaN length is caught along with a zero one.
    if (!(l0 > 0) || !(l2 > 0))
        return 0;
    // Each term is divided by its own row length, so uneven scale does not bend the angle: at 45
    // degrees with scales 2 and 1, 1.414 / 2 and 0.707 / 1 are both 0.707.
    float degrees = std::atan2(m(0, 2) / l0, m(2, 2) / l2) * 180.0f / kPi;
    if (!std::isfinite(degrees))
        return 0;
    if (degrees < 0)
        degrees += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which is folded back to 0 to
    // stay inside the range.
    return degrees >= 360.0f ? 0.0f : degrees;
}

bool Entity::SetUpVector(const Vec3& direction)
{
    Matrix m = EntityModel::GetTransform();
    const Vec3 up = Row(m, 1);
    const float upLength = Length(up);
    const float dirLength = Length(direction);
    if (!(upLength > 0) || !(dirLength > 0))
        return false;
    const Vec3 from = Mul(up, 1.0f / upLength);
    const Vec3 to = Mul(direction, 1.0f / dirLength);
    const Vec3 axis = Cross(from, to);
    const float axisLength = Length(axis);
    // Directions that are parallel or exactly opposite have a zero cross product and so no axis to
    // turn about; the model is left alone.
    if (!(axisLength > 0))
        return false;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN, hence the clamp.
    const float angle = std::acos(std::max(-1.0f, std::min(1.0f, Dot(from, to))));
    const Vec3 n = Mul(axis, 1.0f / axisLength);
    SetRow(m, 0, Rotate(Row(m, 0), n, angle / 2));
    SetRow(m, 2, Rotate(Row(m, 2), n, angle / 2));
    SetRow(m, 1, Mul(to, upLength));
    EntityModel::SetTransform(m);
    return true;
}

// Turns the model about y towards a point in world space. Height is ignored, so a point straight
// above or below gives no heading and changes nothing.
void Entity::FaceTowards(const Vec3& point)
{
    if (HasRotation)
        return;
    const Vec3 position = EntityModel::GetPosition();
    if (point.x == position.x && point.z == position.z)
        return;
    const Vec3 flat(point.x - position.x, 0, point.z - position.z);
    if (Length(flat) < 1e-8f)
        return;
    const Vec3 forward = Mul(Normalize(flat), scale_.z);
    Matrix m;
    SetRow(m, 2, forward);
    // Row 0 is the forward axis turned a quarter about y: forward (0, 0, 1) gives (1, 0, 0). It is
    // normalised again because forward already carries the z scale.
    SetRow(m, 0, Mul(Normalize(Vec3(forward.z, 0, -forward.x)), scale_.x));
    SetRow(m, 1, Vec3(0, scale_.y, 0));
    SetTranslation(m, position);
    SetTransform(m);
}

void Entity::Touch()
{
    // Shifts the remembered position, not the model, so HasMoved answers true for an entity that
    // stood still. The next Update overwrites the shift.
    lastPosition_.y += 1.0f;
}

bool Entity::HasMoved() const
{
    return EntityModel::GetPosition() != lastPosition_;
}

void Entity::RestorePosition()
{
    SetPosition(lastPosition_);
}

void Entity::SetWorld(WorldBase* world)
{
    // Must happen while world_ still names the old world, as the clumps are removed from that
    // world's partitions.
    if (world_ != world)
        LeaveWorldPartitions();
    if (world) {
        if (CameraCollidable && IsLoaded() && GetClump()) {
            // The base class is asked directly because the entity's own IsTransparent returns
            // false at once when IsStatic is already set, which would make the flag confirm
            // itself.
            IsStatic = !PxObject::IsTransparent();
            GetClump()->BuildCollisionTrees(1000, false);
            world->CollisionMeshes->Add(GetClump());
        }
        if (blockingMesh_ && blockingMesh_->GetClump())
            world->BlockingMeshes->Add(blockingMesh_->GetClump());
        if (walkableMesh_ && walkableMesh_->GetClump())
            world->WalkableMeshes->Add(walkableMesh_->GetClump());
    }
    world_ = world;
    EntityModel::SetWorld(world);
    joints_.SetWorld(world);
    PxObject::SetWorld(world);
}

// Reads the current clump pointers, so it has to be called before a model is replaced or
// destroyed. It leaves world_ set.
void Entity::LeaveWorldPartitions()
{
    if (!world_)
        return;
    // Taken out whatever the flags say now: removing a clump never added is harmless.
    if (GetClump())
        world_->CollisionMeshes->RemoveOwner(GetClump());
    if (blockingMesh_ && blockingMesh_->GetClump())
        world_->BlockingMeshes->RemoveOwner(blockingMesh_->GetClump());
    if (walkableMesh_ && walkableMesh_->GetClump())
        world_->WalkableMeshes->RemoveOwner(walkableMesh_->GetClump());
}

DxShadow* Entity::SetShadowLight(DcLight* light)
{
    if (shadow_ && shadow_->GetLight() != light)
        shadow_->SetLight(light);
    return shadow_.get();
}

// Marks the entity as seen through when its model crosses the segment from start to end. With
// SeeThrough off the walk ends here and does not go down to the children.
void Entity::UpdateSeeThrough(const Vec3& start, const Vec3& end)
{
    SeeThroughActive = false;
    if (!SeeThrough)
        return;
    // FLT_MAX stands for no hit. The qualified call tests this model alone, whereas the entity's
    // own IntersectRay would count hits on selectable children too.
    if (!CameraCollidable && EntityModel::IntersectRay(start, end, nullptr) < FLT_MAX)
        SeeThroughActive = true;
    if (!Child)
        return;
    for (PxObject* child : Child->Children)
        if (child->IsKindOf(kTypeId))
            static_cast<Entity*>(child)->UpdateSeeThrough(start, end);
}

bool Entity::RenderShadowMap()
{
    if (!shadow_)
        return false;
    // The light is brought up to date before the map is drawn, and EndMap is paired only with a
    // BeginMap that succeeded.
    shadow_->UpdateLight(this, true);
    if (shadow_->BeginMap()) {
        shadow_->DrawCaster(this);
        shadow_->EndMap();
    }
    shadow_->Blur();
    return true;
}

bool Entity::IsTransparent() const
{
    if (IsStatic)
        return false;
    // NeedsBlending has to be qualified: the entity's override of it calls IsTransparent, so a
    // plain call would recurse without end.
    return EntityModel::NeedsBlending() || SeeThroughActive || PxObject::IsTransparent() || joints_.IsTransparent();
}

float Entity::GetViewDepth() const
{
    const DcCamera* camera = DcCamera::Active();
    if (!camera)
        return 0;
    // Without a model there is no sphere to measure, so the larger depth of the entity's own
    // position and its Child is used.
    if (!IsLoaded()) {
        const float child = Child ? Child->GetViewDepth() : 0.0f;
        return std::max(camera->GetDepth(EntityModel::GetPosition()), child);
    }
    Vec3 centre;
    float radius = 0;
    const_cast<Entity*>(this)->GetWorldBoundingSphere(&centre, &radius);
    const Matrix& view = camera->ViewMatrix;
    // The third column of the view matrix is the viewing direction in world space. Moving one
    // radius along it measures the far side of the bounding sphere, not its centre.
    const Vec3 forward(view(0, 2), view(1, 2), view(2, 2));
    return camera->GetDepth(Add(centre, Mul(forward, radius)));
}

void Entity::SetLodEnabled(bool on)
{
    if (!on) {
        lodDistances_ = Vec3(0, 0, 0);
        return;
    }
    // An x of 0 means LOD is off, so distances already set are kept. A view distance of 300 gives
    // limits of 100, 200 and 300; without a Scene it stays off.
    if (lodDistances_.x == 0 && Scene) {
        const float d = Scene->PartitionViewTestDist / 3;
        lodDistances_ = Vec3(d, 2 * d, 3 * d);
    }
}

// With limits of 100, 200 and 300, depth 50 gives level 0, 150 gives 1, and 250 or 400 both give
// 2. With LOD off the level is 0 and the depth is not computed.
int Entity::GetLodLevel() const
{
    if (lodDistances_.x == 0)
        return 0;
    const float depth = GetViewDepth();
    const float distances[3] = {lodDistances_.x, lodDistances_.y, lodDistances_.z};
    for (int i = 0; i < 3; ++i)
        if (depth < distances[i])
            return i;
    return 2;
}

float Entity::IntersectRay(const Vec3& start, const Vec3& end, Vec3* triangle)
{
    Vec3 nearest[3];
    float best = EntityModel::IntersectRay(start, end, triangle ? nearest : nullptr);
    if (Child) {
        for (PxObject* child : Child->Children) {
            if (!child->IsKindOf(kTypeId))
                continue;
            Entity* other = static_cast<Entity*>(child);
            if (!other->Selectable)
                continue;
            // The child is tested with this entity's pick mode and gets its own back afterwards,
            // so one query treats the whole group alike.
            const bool saved = other->TrianglePickTest;
            other->TrianglePickTest = TrianglePickTest;
            Vec3 hit[3];
            // The qualified call tests the child's model only, so the search goes one level deep
            // and not to grandchildren.
            const float d = other->EntityModel::IntersectRay(start, end, triangle ? hit : nullptr);
            other->TrianglePickTest = saved;
            if (d < best) {
                best = d;
                std::copy(hit, hit + 3, nearest);
            }
        }
    }
    // The caller's triangle is written only on a hit; after a miss, which returns FLT_MAX, it
    // keeps its old contents.
    if (triangle && best < FLT_MAX)
        std::copy(nearest, nearest + 3, triangle);
    return best;
}

void Entity::GetRenderStats(int32_t counters[4]) const
{
    PxObject::GetRenderStats(counters);
    int32_t c[4] = {0, 0, 0, 0};
    const EntityModel* models[3] = {this, blockingMesh_.get(), walkableMesh_.get()};
    for (const EntityModel* model : models) {
        if (!model || !model->GetClump())
            continue;
        // Clearing the scratch counters for each model keeps one model's numbers from being added
        // again with the next.
        std::fill(c, c + 4, 0);
        model->GetClump()->GetRenderStats(c);
        AddCounters(counters, c);
    }
    if (shadow_)
        shadow_->GetRenderStats(counters);
    counters[3] += const_cast<AnimationSet&>(animations_).GetMemorySize();
    for (int i = 0; i < joints_.GetCount(); ++i) {
        std::fill(c, c + 4, 0);
        joints_.GetAt(i)->GetRenderStats(c);
        AddCounters(counters, c);
    }
}

void Entity::Update(float dt)
{
    // Taken before anything below can move the model and stored at the end, so HasMoved can see
    // movement made during this Update.
    const Vec3 remembered = EntityModel::GetPosition();
    animations_.Update(dt);
    joints_.Update(dt);
    materials_.Update(dt);
    PxObject::Update(dt);
    if (shadow_) {
        if (Scene)
            shadow_->SetLight(Scene->MainLight ? static_cast<DcLight*>(Scene->MainLight) : nullptr);
        // A KeepFresh shadow is left out here because RenderShadowMap updates its light just
        // before redrawing the map.
        if (!shadow_->KeepFresh)
            shadow_->UpdateLight(this, true);
    }
    lastPosition_ = remembered;
}

void Entity::Render()
{
    const int level = GetLodLevel();
    // At level 2 the shadow is neither refreshed nor drawn.
    if (shadow_ && level <= 1) {
        if (shadow_->KeepFresh)
            RenderShadowMap();
        shadow_->Draw(world_);
    }
    // Joints and children are drawn once per call, either here or at the end, depending on
    // RenderChildFirst.
    if (RenderChildFirst) {
        joints_.Render();
        PxObject::Render();
    }
    // Transparent entities are drawn directly at every level; only opaque ones at level 1 or 2 go
    // to the batch.
    if (level == 0 || IsTransparent()) {
        const float opacity = Opacity;
        const bool noZ = NoZWritting;
        if (SeeThroughActive) {
            // The fade applies to this draw alone: an Opacity of 0.8 becomes 0.24, and both saved
            // values are put back after rendering so the factor does not build up frame by frame.
            NoZWritting = true;
            Opacity *= 0.3f;
        }
        materials_.Apply();
        EntityModel::Render();
        Opacity = opacity;
        NoZWritting = noZ;
    } else if (IsLoaded()) {
        ClumpBatch::Get().Add(GetClump(), GetSortKey(), this);
    }
    if (!RenderChildFirst) {
        joints_.Render();
        PxObject::Render();
    }
}

void Entity::ReadLightMap(const std::string& name)
{
    TextureManager* textures = TextureManager::Get();
    if (!textures)
        return;
    // The search path belongs to the shared texture manager, so it is saved, pointed at the
    // scene's light maps for one lookup and restored below. A return in between would leave it
    // changed for later lookups.
    const std::vector<std::string> saved = textures->GetSearchDirs();
    textures->SetSearchPath(Scene ? Scene->LightmapPath : std::string());
    DcTexture* texture = textures->GetTexture(name);
    // If no usable texture is found, the current light map and its stored name both stay.
    if (texture && texture->GetTexture()) {
        SetLightMap(texture);
        lightMapName_ = name;
    }
    std::string joined;
    // Directories are joined with a semicolon after each one, so "a" and "b" become "a;b;".
    for (const std::string& dir : saved)
        joined += dir + ";";
    textures->SetSearchPath(joined);
}

bool Entity::SerializeProperties(MarkupNode& node, bool write)
{
    if (!PxObject::SerializeProperties(node, write))
        return false;
    if (write) {
        // File names are written only while a clump exists, and relative to the current directory,
        // so they depend on where the program runs.
        if (GetClump()) {
            if (!GetModelFile().empty())
                scenexml::WriteText(node, "P2M", Path::RelativeToCurrentDirectory(GetModelFile()));
            if (!GetUVFile().empty())
                scenexml::WriteText(node, "P2U", Path::RelativeToCurrentDirectory(GetUVFile()));
        }
        scenexml::Write(node, "SeeThrough", SeeThrough);
        scenexml::Write(node, "Highlight", Highlight);
        scenexml::Write(node, "NoZWritting", NoZWritting);
        scenexml::Write(node, "EnableViewTest", EnableViewTest);
        scenexml::Write(node, "TrianglePickTest", TrianglePickTest);
        scenexml::Write(node, "AlphaTestThreshold", AlphaTestThreshold);
        scenexml::Write(node, "SolveZFighting", SolveZFighting);
        scenexml::Write(node, "Collidable", Collidable);
        scenexml::Write(node, "CameraCollidable", CameraCollidable);
        scenexml::Write(node, "RenderChildFirst", RenderChildFirst);
        scenexml::Write(node, "AlignToGround", AlignToGround);
        scenexml::Write(node, "ShadowCaster", ShadowCaster);
        scenexml::Write(node, "ShadowReceiver", ShadowReceiver);
        // Empty sets get no element, and the reading side below skips an element it does not find.
        if (animations_.GetCount() > 0)
            animations_.Serialize(node.AddChild("AnimationSet"), true);
        if (joints_.GetCount() > 0)
            joints_.Serialize(node.AddChild("JointSet"), true);
        if (materials_.GetCount() > 0)
            materials_.Serialize(node.AddChild("MaterialSet"), true);
        if (shadow_)
            shadow_->Serialize(node.AddChild("Shadow"), true);
        if (blockingMesh_)
            scenexml::WriteText(node, "BlockingMesh", Path::RelativeToCurrentDirectory(blockingMesh_->GetModelFile()));
        if (walkableMesh_)
            scenexml::WriteText(node, "WalkableMesh", Path::RelativeToCurrentDirectory(walkableMesh_->GetModelFile()));
        return true;
    }

    // These defaults stand when no model is named or its load fails; a successful load replaces
    // them in AdoptModelTransform.
    scale_ = Vec3(1, 1, 1);
    lastPosition_ = Vec3(0, 0, 0);
    std::string model;
    if (scenexml::ReadText(node, "P2M", &model) && !model.empty()) {
        std::string uv;
        const bool hasUV = scenexml::ReadText(node, "P2U", &uv) && !uv.empty();
        LeaveWorldPartitions();  // the old clump is about to go
        if (EntityModel::Load(model, hasUV ? uv.c_str() : nullptr))
            AdoptModelTransform();
        else
            EntityModel::Clear();
    }
    scenexml::Read(node, "SeeThrough", &SeeThrough);
    scenexml::Read(node, "Highlight", &Highlight);
    scenexml::Read(node, "NoZWritting", &NoZWritting);
    scenexml::Read(node, "EnableViewTest", &EnableViewTest);
    scenexml::Read(node, "TrianglePickTest", &TrianglePickTest);
    scenexml::Read(node, "AlphaTestThreshold", &AlphaTestThreshold);
    scenexml::Read(node, "SolveZFighting", &SolveZFighting);
    scenexml::Read(node, "Collidable", &Collidable);
    scenexml::Read(node, "CameraCollidable", &CameraCollidable);
    scenexml::Read(node, "RenderChildFirst", &RenderChildFirst);
    scenexml::Read(node, "AlignToGround", &AlignToGround);
    scenexml::Read(node, "ShadowCaster", &ShadowCaster);
    scenexml::Read(node, "ShadowReceiver", &ShadowReceiver);
    // Must follow the reads above, as it overrides whatever EnableViewTest the XML gave.
    if (CameraCollidable)
        EnableViewTest = true;
    if (MarkupNode* set = node.FindChild("AnimationSet"))
        animations_.Serialize(*set, false);
    if (MarkupNode* set = node.FindChild("JointSet"))
        joints_.Serialize(*set, false);
    if (MarkupNode* set = node.FindChild("MaterialSet"))
        materials_.Serialize(*set, false);
    if (MarkupNode* element = node.FindChild("Shadow")) {
        // Read into a separate object so that a failed read leaves the existing shadow in place.
        auto shadow = std::make_unique<DxShadow>();
        if (shadow->Serialize(*element, false))
            shadow_ = std::move(shadow);
    }
    // The extra meshes are loaded after the model because LoadExtraMesh gives them the model's
    // current matrix.
    std::string path;
    if (scenexml::ReadText(node, "BlockingMesh", &path))
        LoadBlockingMesh(path);
    if (scenexml::ReadText(node, "WalkableMesh", &path))
        LoadWalkableMesh(path);
    return true;
}

bool Entity::SerializeAnimatable(MarkupNode& node, bool write)
{
    if (!PxObject::SerializeAnimatable(node, write))
        return false;
    if (write) {
        scenexml::Write(node, "Position", GetPosition());
        scenexml::Write(node, "Scale", scale_);
        scenexml::Write(node, "Opacity", Opacity);
        scenexml::Write(node, "Walkable", Walkable);
        scenexml::Write(node, "Selectable", Selectable);
        // The name that ReadLightMap looked up is preferred, so the same lookup works on reading;
        // the texture's own name serves when none was stored.
        if (GetLightMap())
            scenexml::WriteText(node, "LightmapName", lightMapName_.empty() ? GetLightMap()->GetName() : lightMapName_);
        // A leaning model gets no Direction, since SetDirection would ignore it on reading.
        if (!HasRotation)
            scenexml::Write(node, "Direction", GetDirection());
        return true;
    }
    std::string text;
    if (scenexml::ReadText(node, "LightmapName", &text))
        ReadLightMap(text);
    float direction = 0;
    // Comes before the scale: SetScale then stretches the turned rows by ratio, which keeps the
    // direction just set.
    if (scenexml::Read(node, "Direction", &direction))
        SetDirection(direction);
    Vec3 scale(0, 0, 0);
    if (scenexml::Read(node, "Scale", &scale)) {
        // One number scales evenly.
        if (scale.y == 0)
            scale.y = scale.x;
        if (scale.z == 0)
            scale.z = scale.x;
        SetScale(scale);
    }
    Vec3 position = GetPosition();
    if (scenexml::Read(node, "Position", &position))
        SetPosition(position);
    scenexml::Read(node, "Opacity", &Opacity);
    // An entity that stops being walkable also drops its standing triangle, so no pointer into the
    // ground is kept.
    if (scenexml::Read(node, "Walkable", &Walkable) && !Walkable)
        StandingTriangle = nullptr;
    scenexml::Read(node, "Selectable", &Selectable);
    // The animation and colour entries from here on are read only; the writing branch above does
    // not produce them.
    if (scenexml::ReadText(node, "CurrentAnim", &text))
        animations_.PlayByName(text);
    scenexml::Read(node, "AnimPlaySpeed", &animations_.PlaySpeed);
    float duration = 0;
    if (scenexml::Read(node, "ClampAnimTime", &duration))
        animations_.SetPlayDuration(duration);
    Vec3 colour = MaterialColor;
    if (scenexml::Read(node, "MaterialColor", &colour))
        MaterialColor = colour;
    return true;
}
