#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Vexo/base/vec3.h"
#include "engine/device/deviceresource.h"
#include "engine/scene/entitylightpartition.h"
#include "engine/scene/lightpartition.h"

class Area;
class MeshMaterial;
class MeshPartition;

// The common interface of world geometry (BSP world, terrain) and the
// partitions that other objects register with: the scene's lights and the
// lights attached to entities.
class WorldBase : public DeviceResource {
public:
    // One triangle: three world points, then the unit normal.
    using TriangleCallback = bool (*)(const Vec3* points, const Vec3& normal, void* user);

    WorldBase();
    ~WorldBase() override;

    virtual bool Create(const Vec3& min, const Vec3& max) = 0;
    virtual bool Load(const std::string& path) = 0;
    virtual void Clear() = 0;
    virtual bool Save(const std::string& path) = 0;
    virtual void Render() = 0;
    // pass 0 opaque, 1 translucent.
    virtual bool RenderPass(int pass) = 0;
    // The distance along the active camera's pick ray; FLT_MAX when nothing
    // is hit or no camera is active.
    virtual float PickScreen(int x, int y);
    // FLT_MAX when nothing is hit.
    virtual float IntersectRay(const Vec3& start, const Vec3& end, Vec3* hit) = 0;
    virtual void ForEachTriangleOnRay(const Vec3& start, const Vec3& end, TriangleCallback callback, void* user) = 0;
    virtual void ForEachTriangleInBox(const Vec3& min, const Vec3& max, TriangleCallback callback, void* user) = 0;
    virtual void ForEachTriangleInSphere(const Vec3& centre, float radius, TriangleCallback callback, void* user) = 0;
    virtual void GetBounds(Vec3* min, Vec3* max) const = 0;
    virtual int GetMaterialCount() const = 0;
    virtual MeshMaterial* GetMaterial(int index) = 0;
    virtual void GetRenderStats(int32_t counters[4]) const = 0;
    // The translation of one texture stage of material index; false when
    // there is no such material or stage.
    bool SetMaterialUVOffset(int index, int stage, float u, float v);

    Area* Scene = nullptr;
    std::string Name;
    // Entity meshes: camera-collidable models, blocking meshes, walkable meshes.
    std::unique_ptr<MeshPartition> CollisionMeshes;
    std::unique_ptr<MeshPartition> BlockingMeshes;
    std::unique_ptr<MeshPartition> WalkableMeshes;
    std::unique_ptr<LightPartition> Lights;
    std::unique_ptr<EntityLightPartition> EntityLights;
};
