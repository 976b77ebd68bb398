#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Vexo/base/vec3.h"
#include "engine/scene/animationowner.h"
#include "engine/scene/animationset.h"
#include "engine/scene/entitymodel.h"
#include "engine/scene/jointlist.h"
#include "engine/scene/materialset.h"
#include "engine/scene/pxobject.h"

class MeshPartition;

class DcLight;
class DxShadow;

// The scene object that shows a model (XML type "Entity"): the model with
// its animation set, joints on its bones, material overrides, an optional
// shadow and optional blocking and walkable meshes that it registers with
// its world for collision and walking.
class Entity : public PxObject, public EntityModel, public AnimationOwner {
public:
    static constexpr PxTypeId kTypeId{2, 0};

    Entity();
    Entity(const Entity& other);
    ~Entity() override;

    void CopyFrom(const Entity& other);
    // Empties the sets, drops the shadow and the extra meshes and the model.
    void Reset();

    // The object's XML (a model file loads through EntityModel::Load).
    using PxObject::Load;
    using PxObject::IsVisible;
    // A model file, or else an object XML file.
    bool LoadFromFile(const std::string& path) override;
    bool SerializeProperties(MarkupNode& node, bool write) override;
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    void Update(float dt) override;
    void Render() override;
    // Registers (or, with null, unregisters) the clumps with the world's
    // mesh partitions, then passes the world on.
    void SetWorld(WorldBase* world) override;
    // The scene sees the entity as moved on its next update.
    void Touch() override;
    void SetTransform(const Matrix& m) override;
    Matrix GetTransform() const override { return EntityModel::GetTransform(); }
    bool IsTransparent() const override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Entity"; }
    PxObject* Clone() const override { return new Entity(*this); }
    float GetViewDepth() const override;
    void SetLodEnabled(bool on) override;
    int GetLodLevel() const override;
    void GetRenderStats(int32_t counters[4]) const override;
    virtual bool RenderShadowMap();

    // EntityModel's slots, acting on the whole entity.
    void SetPosition(const Vec3& p) override;
    Vec3 GetPosition() const override;
    float IntersectRay(const Vec3& start, const Vec3& end, Vec3* triangle) override;
    bool NeedsBlending() const override { return IsTransparent(); }

    // AnimationOwner.
    EntityModel* GetAnimatedModel() override { return this; }
    PxObject* GetEventSender() override { return this; }

    // The model's scale, position and lean from its root frame.
    void AdoptModelTransform();
    bool LoadBlockingMesh(const std::string& path);
    bool LoadWalkableMesh(const std::string& path);
    bool CreateShadow(int size);
    void DeleteShadow();

    // Per axis: a component above 0 rescales that axis; scale keeps the value.
    void SetScale(const Vec3& v);
    const Vec3& GetScale() const { return scale_; }
    // Degrees about y; ignored while HasRotation is set.
    void SetDirection(float degrees);
    // In [0, 360).
    float GetDirection() const;
    bool SetUpVector(const Vec3& direction);
    void FaceTowards(const Vec3& point);
    bool HasMoved() const;
    void RestorePosition();

    // The light the shadow is cast from (when it differs); the shadow or null.
    DxShadow* SetShadowLight(DcLight* light);
    void UpdateSeeThrough(const Vec3& start, const Vec3& end);

    AnimationSet& Animations() { return animations_; }
    JointList& Joints() { return joints_; }
    const JointList& Joints() const { return joints_; }
    MaterialSet& Materials() { return materials_; }
    DxShadow* GetShadow() const { return shadow_.get(); }
    EntityModel* GetBlockingMesh() const { return blockingMesh_.get(); }
    EntityModel* GetWalkableMesh() const { return walkableMesh_.get(); }
    WorldBase* GetWorld() const { return world_; }
    const Vec3& GetLastPosition() const { return lastPosition_; }
    // The scene's ground step records where a refused move was allowed to.
    void SetLastPosition(const Vec3& p) { lastPosition_ = p; }
    const Vec3& GetLodDistances() const { return lodDistances_; }

    void* StandingTriangle = nullptr;  // kept by the scene
    bool SeeThrough = false;
    bool Walkable = false;
    bool Selectable = false;
    bool Collidable = false;
    bool CameraCollidable = false;
    bool IsStatic = false;
    bool RenderChildFirst = false;
    bool AlignToGround = false;
    bool SeeThroughActive = false;

private:
    // A new model from path into slot, one of the extra meshes, whose clump
    // the world's partition of that kind (a WorldBase member) holds while
    // the entity is in a world. False, with slot as it was, when the model
    // does not load.
    bool LoadExtraMesh(const std::string& path, std::unique_ptr<EntityModel>& slot,
                       std::unique_ptr<MeshPartition> WorldBase::*partition);
    // Takes the clumps out of the current world's mesh partitions; the
    // entity stays in the world.
    void LeaveWorldPartitions();
    // Both extra meshes take the model's root matrix.
    void SyncExtraMeshes();
    // Light map by name from the scene's light-map folder.
    void ReadLightMap(const std::string& name);

    AnimationSet animations_;
    JointList joints_;
    MaterialSet materials_;
    Vec3 lastPosition_{0, 0, 0};
    Vec3 scale_{1, 1, 1};
    std::unique_ptr<DxShadow> shadow_;
    std::unique_ptr<EntityModel> blockingMesh_;
    std::unique_ptr<EntityModel> walkableMesh_;
    Vec3 lodDistances_{0, 0, 0};
    WorldBase* world_ = nullptr;
    std::string lightMapName_;
};
