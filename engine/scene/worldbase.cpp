/*
 * Gives world geometry its partitions and a screen pick: PickScreen turns a pixel into a ray and
 * leaves the hit test to the IntersectRay of the derived class.
 */
#include "engine/scene/worldbase.h"

#include <cfloat>

#include "engine/device/meshmaterial.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/meshpartition.h"

WorldBase::WorldBase()
    : CollisionMeshes(std::make_unique<MeshPartition>()),
      BlockingMeshes(std::make_unique<MeshPartition>()),
      WalkableMeshes(std::make_unique<MeshPartition>()),
      Lights(std::make_unique<LightPartition>(this)),
      EntityLights(std::make_unique<EntityLightPartition>(this))
{
}

// Defined here because the header only forward-declares MeshPartition, and unique_ptr needs the
// full type to delete it.
WorldBase::~WorldBase() = default;

float WorldBase::PickScreen(int x, int y)
{
    const DcCamera* camera = DcCamera::Active();
    if (!camera)
        return FLT_MAX;
    Vec3 nearPoint, farPoint;
    if (!camera->GetPickRay(x, y, &nearPoint, &farPoint))
        return FLT_MAX;
    return IntersectRay(nearPoint, farPoint, nullptr);
}

bool WorldBase::SetMaterialUVOffset(int index, int stage, float u, float v)
{
    // The range test comes first, so GetMaterial is only asked for an index below
    // GetMaterialCount().
    MeshMaterial* m = index >= 0 && index < GetMaterialCount() ? GetMaterial(index) : nullptr;
    return m && m->SetTextureTranslation(stage, u, v);
}
