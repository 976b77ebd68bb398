/*
 * Places an object through two matrices, WorldTransform and a LocalTransform relative to the
 * owner. SetPosition and SetScale change both and set ChildTransformDirty, so that children can
 * follow. GetPosition reads the local matrix, while GetViewDepth measures from the world one.
 */
#include "engine/scene/dummy.h"

#include <cmath>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/scenexml.h"

bool Dummy::SerializeAnimatable(MarkupNode& node, bool write)
{
    PxObject::SerializeAnimatable(node, write);
    if (write) {
        scenexml::Write(node, "Position", GetPosition());
        scenexml::Write(node, "Scale", Scale);
        return true;
    }
    Vec3 p(0, 0, 0);
    if (scenexml::Read(node, "Position", &p))
        SetPosition(p);
    float s = 1.0f;
    if (scenexml::Read(node, "Scale", &s))
        SetScale(s);
    return true;
}

void Dummy::SetTransform(const Matrix& m)
{
    WorldTransform = m;
    UpdateLocalTransform(m);
    ChildTransformDirty = true;
}

PxObject* Dummy::Clone() const
{
    Dummy* copy = new Dummy();
    copy->CopyFrom(*this);
    return copy;
}

void Dummy::CopyFrom(const Dummy& other)
{
    PxObject::CopyFrom(other);
    WorldTransform = other.WorldTransform;
    Scale = other.Scale;
}

float Dummy::GetViewDepth() const
{
    const DcCamera* camera = DcCamera::Active();
    if (!camera)
        return 0.0f;
    const Matrix& m = WorldTransform;
    return camera->GetDepth(Vec3(m.m[3][0], m.m[3][1], m.m[3][2]));
}

void Dummy::SetPosition(const Vec3& p)
{
    Vec3 world = p;
    // The owner's transform takes p to world space, while the local row keeps p itself: with an
    // unrotated, unscaled owner at (10, 0, 0), p = (1, 2, 3) gives world (11, 2, 3).
    if (PxObject* owner = GetOwnerEntity())
        owner->GetTransform().TransformCoord(world, p);
    WorldTransform.m[3][0] = world.x;
    WorldTransform.m[3][1] = world.y;
    WorldTransform.m[3][2] = world.z;
    LocalTransform.m[3][0] = p.x;
    LocalTransform.m[3][1] = p.y;
    LocalTransform.m[3][2] = p.z;
    ChildTransformDirty = true;
}

Vec3 Dummy::GetPosition() const
{
    return Vec3(LocalTransform.m[3][0], LocalTransform.m[3][1], LocalTransform.m[3][2]);
}

void Dummy::SetScale(float s)
{
    if (!(s > 0) || !std::isfinite(s))
        return;
    // The rows already carry the old scale, so they are multiplied by the ratio alone: going from
    // 2 to 3 scales them by 1.5. Scale must not be 0 here.
    const float ratio = s / Scale;
    Scale = s;
    WorldTransform.ScaleRows(Vec3(ratio, ratio, ratio));
    LocalTransform.ScaleRows(Vec3(ratio, ratio, ratio));
    ChildTransformDirty = true;
}
