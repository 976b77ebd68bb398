/*
 * Joins a scene object to a device light. The DcLight base holds world-space values, while the
 * position and direction accessors here work in the space of the owner entity: setters apply the
 * owner's transform before storing, getters apply its inverse, and without an owner values pass
 * through. Code that already has world values, such as SetTransform, calls the base versions
 * directly. The type decides which setters act, so it has to be set before position and direction
 * are loaded.
 */
#include "engine/scene/light.h"

#include <cmath>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/entity.h"
#include "engine/scene/scenexml.h"
#include "engine/scene/worldbase.h"

bool Light::SerializeProperties(MarkupNode& node, bool write)
{
    if (!PxObject::SerializeProperties(node, write))
        return false;
    if (write) {
        scenexml::Write(node, "Type", GetType());
        return true;
    }
    int type = GetType();
    if (scenexml::Read(node, "Type", &type))
        SetType(type);
    return true;
}

bool Light::SerializeAnimatable(MarkupNode& node, bool write)
{
    PxObject::SerializeAnimatable(node, write);
    if (write) {
        scenexml::Write(node, "Color", GetColor());
        scenexml::Write(node, "Direction", GetDirection());
        scenexml::Write(node, "Position", GetPosition());
        scenexml::Write(node, "Radius", GetRadius());
        float cone = 0;
        if (GetConeAngle(&cone))
            scenexml::Write(node, "ConeAngle", cone);
        return true;
    }
    Vec3 colour = GetColor();
    if (scenexml::Read(node, "Color", &colour))
        SetColor(colour.x, colour.y, colour.z);
    Vec3 direction = GetDirection();
    if (scenexml::Read(node, "Direction", &direction))
        SetDirection(direction);
    Vec3 position = GetPosition();
    if (scenexml::Read(node, "Position", &position))
        SetPosition(position);
    float radius = GetRadius();
    if (scenexml::Read(node, "Radius", &radius))
        SetRadius(radius);
    float cone = 0;
    // Asking for the cone first keeps a stray "ConeAngle" away from a light that has none, and
    // loads the current angle as the starting value.
    if (GetConeAngle(&cone) && scenexml::Read(node, "ConeAngle", &cone))
        SetConeAngle(cone);
    return true;
}

void Light::SetShow(bool show)
{
    // Hiding leaves the light in its partition; CollectLights passes over it by its enabled flag.
    SetEnabled(show);
    PxObject::SetShow(show);
}

void Light::SetWorld(WorldBase* world)
{
    // A light on an entity with a model lights that entity's surroundings:
    // it goes into the entity-light partition with the entity's box instead
    // of the world's light partition.
    PxObject* owner = GetOwnerEntity();
    if (owner && owner->IsKindOf(Entity::kTypeId)) {
        Entity* entity = static_cast<Entity*>(owner);
        if (entity->IsLoaded() && entity->GetClump()) {
            if (!world) {
                LeaveEntityLights();
                return;
            }
            // Leaves the old world's partition before joining another, since the light records
            // just one entity-light world.
            if (EntityLightOwner != world)
                LeaveEntityLights();
            Vec3 lo, hi;
            entity->GetWorldBoundingBox(&lo, &hi);
            BoundingBox box;
            box.Set(lo, hi);
            world->EntityLights->Add(this, box);
            return;
        }
    }
    DcLight::SetWorld(world);
    PxObject::SetWorld(world);
}

void Light::LeaveEntityLights()
{
    if (EntityLightOwner)
        EntityLightOwner->EntityLights->Remove(this);
    EntityLightOwner = nullptr;
}

void Light::SetTransform(const Matrix& m)
{
    // The matrix is in world space, so the base setters are called; the overrides here would apply
    // the owner's transform on top and ignore one of the two values for point and directional
    // lights.
    DcLight::SetPosition(Vec3(m.m[3][0], m.m[3][1], m.m[3][2]));
    DcLight::SetDirection(Vec3(m.m[2][0], m.m[2][1], m.m[2][2]));
    UpdateLocalTransform(GetTransform());
    ChildTransformDirty = true;
}

Matrix Light::GetTransform() const
{
    Matrix m;
    const Vec3 d = DcLight::GetDirection();
    const Vec3 p = DcLight::GetPosition();
    // Right is world up crossed with the direction, so it stays horizontal: a direction of (0, 0,
    // 1) gives right (1, 0, 0) and up (0, 1, 0).
    float rx = d.z, rz = -d.x;
    const float length = std::sqrt(rx * rx + rz * rz);
    if (length > 0) {
        rx /= length;
        rz /= length;
    } else {
        // A vertical direction has no horizontal part to divide by, so right is fixed to the x
        // axis; (0, -1, 0) then gives up (0, 0, 1).
        rx = 1;
        rz = 0;
    }
    const Vec3 r(rx, 0, rz);
    const Vec3 u(d.y * r.z - d.z * r.y, d.z * r.x - d.x * r.z, d.x * r.y - d.y * r.x);
    m.m[0][0] = r.x, m.m[0][1] = r.y, m.m[0][2] = r.z;
    m.m[1][0] = u.x, m.m[1][1] = u.y, m.m[1][2] = u.z;
    m.m[2][0] = d.x, m.m[2][1] = d.y, m.m[2][2] = d.z;
    m.m[3][0] = p.x, m.m[3][1] = p.y, m.m[3][2] = p.z;
    return m;
}

PxObject* Light::Clone() const
{
    Light* copy = new Light();
    copy->PxObject::CopyFrom(*this);
    // Copied raw: the setters would convert by an owner and ignore the position of a directional
    // light.
    copy->Record = Record;
    copy->Enabled = Enabled;
    return copy;
}

void Light::SetPosition(const Vec3& p)
{
    if (GetType() == kDirectional)
        return;
    Vec3 world = p;
    if (PxObject* owner = GetOwnerEntity())
        owner->GetTransform().TransformCoord(world, p);
    DcLight::SetPosition(world);
    // The local transform keeps p as given, relative to the owner, while the base has just
    // received the world position.
    LocalTransform.m[3][0] = p.x;
    LocalTransform.m[3][1] = p.y;
    LocalTransform.m[3][2] = p.z;
    ChildTransformDirty = true;
}

void Light::SetDirection(const Vec3& v)
{
    if (GetType() == kPoint)
        return;
    Vec3 world = v;
    if (PxObject* owner = GetOwnerEntity())
        owner->GetTransform().TransformNormal(world, v);
    DcLight::SetDirection(world);
    UpdateLocalTransform(GetTransform());
    ChildTransformDirty = true;
}

Vec3 Light::GetPosition() const
{
    const Vec3 p = DcLight::GetPosition();
    PxObject* owner = GetOwnerEntity();
    if (!owner)
        return p;
    Matrix inverse;
    MatrixInverse(owner->GetTransform(), inverse);
    Vec3 out;
    inverse.TransformCoord(out, p);
    return out;
}

Vec3 Light::GetDirection() const
{
    const Vec3 d = DcLight::GetDirection();
    PxObject* owner = GetOwnerEntity();
    if (!owner)
        return d;
    Matrix inverse;
    MatrixInverse(owner->GetTransform(), inverse);
    Vec3 out;
    inverse.TransformNormal(out, d);
    return out;
}
