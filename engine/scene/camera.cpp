/*
 * Moves a camera that follows an object or a fixed point, keeping its distance with a damped
 * spring and its height with a tilt angle. SetTarget picks the object and places the eye; each
 * Update then carries the eye along with the target, applies spring, tilt and orbit, and stores
 * Eye and Target before the view is rebuilt. The followed object is not owned: a life token kept
 * beside the raw pointer tells whether it still exists, so the pointer is read through
 * GetTargetObject.
 */
#include "engine/scene/camera.h"

#include <cmath>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/pxobjectlist.h"
#include "engine/scene/scenexml.h"

namespace {

constexpr float kPi = 3.14159265358979f;

Vec3 Translation(const Matrix& m)
{
    // The translation sits in the fourth row of the matrix.
    return Vec3(m.m[3][0], m.m[3][1], m.m[3][2]);
}

// v' = q v conj(q) for a unit quaternion.
Vec3 RotateVector(const Quaternion& q, const Vec3& v)
{
    // Expands the product to v + w * t2 + u x t2 with t2 = 2 (u x v), which avoids two full
    // quaternion products. It holds for unit quaternions only.
    const Vec3 u(q.x, q.y, q.z);
    const Vec3 t = Cross(u, v);
    const Vec3 t2(2 * t.x, 2 * t.y, 2 * t.z);
    const Vec3 c = Cross(u, t2);
    return Vec3(v.x + q.w * t2.x + c.x, v.y + q.w * t2.y + c.y, v.z + q.w * t2.z + c.z);
}

}  // namespace

Camera::Camera() = default;

Camera::~Camera() = default;

PxObject* Camera::GetTargetObject() const
{
    // Once the token has expired the stored pointer dangles, so it is not handed out.
    return targetLife_.expired() ? nullptr : targetObject_;
}

void Camera::SetTarget(PxObject* object)
{
    targetObject_ = object;
    targetLife_ = object ? object->GetLifeToken() : std::weak_ptr<void>();
    // Clearing the target leaves Eye and Target where they were, and the camera goes on looking at
    // that point.
    if (!object)
        return;
    const Vec3 t = Add(Translation(object->GetTransform()), TargetOffset);
    // Setting both to the same point keeps the jump to a new target from counting as movement.
    Target = PrevTarget = t;
    const Vec3 d = Sub(Eye, t);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0 && std::isfinite(length)) {
        // Slides the eye along its present direction to FollowDistance: from 20 away with a
        // distance of 10, k is 0.5. An eye exactly on the target has no direction and stays put.
        const float k = FollowDistance / length;
        Eye = Vec3(t.x + d.x * k, t.y + d.y * k, t.z + d.z * k);
    }
    ChildTransformDirty = true;
}

void Camera::SetTransform(const Matrix& m)
{
    SetViewMatrix(m);
    UpdateLocalTransform(m);
    ChildTransformDirty = true;
}

void Camera::Update(float dt)
{
    // Without a live target object the stored point is used, so the displacement below is zero.
    Vec3 t2 = Target;
    float fx = 0, fz = 0;
    if (PxObject* target = GetTargetObject()) {
        const Matrix m = target->GetTransform();
        t2 = Add(Translation(m), TargetOffset);
        fx = m.m[2][0];
        fz = m.m[2][2];
    }
    const Vec3 p = Target;
    PrevTarget = p;
    Vec3 e = Eye;
    // When disabled, the eye stays in place but Target still moves, so the camera turns to watch
    // from a fixed spot.
    if (Enabled) {
        // The eye first makes the same move as the target, which leaves only the error in distance
        // for the spring to correct.
        e = Add(e, Sub(t2, p));
        // The limits are applied to the fields themselves, so a value set out of range from
        // outside is corrected here on the next enabled update.
        if (FollowDistance > MaxDistance)
            FollowDistance = MaxDistance;
        else if (FollowDistance < MinDistance)
            FollowDistance = MinDistance;
        if (TiltAngle > MaxTiltAngle)
            TiltAngle = MaxTiltAngle;
        else if (TiltAngle < MinTiltAngle)
            TiltAngle = MinTiltAngle;
        if (RotateSpeed > MaxRotateSpeed)
            RotateSpeed = MaxRotateSpeed;
        else if (RotateSpeed < -MaxRotateSpeed)
            RotateSpeed = -MaxRotateSpeed;

        if (FollowDistance > 0) {
            // Distance is measured in the horizontal plane only; height is set separately from the
            // tilt.
            const float dx = e.x - t2.x, dz = e.z - t2.z;
            const float r = std::sqrt(dx * dx + dz * dz);
            if (r > 0) {
                // The damping term scales this frame's target displacement by
                // dt once more: the behaviour the camera is tuned for.
                const float k = (((p.z - t2.z) * dt * dz + (p.x - t2.x) * dt * dx) * DampingConst / r +
                                 (FollowDistance - r) * SpringConst) *
                                dt / r;
                // Dividing by r in k turns the offset into a unit direction. With the target
                // still, FollowDistance 10, r 8, SpringConst 5 and dt 0.1, k is 0.125, and an eye
                // 8 away along x moves out by 1.
                e.x += dx * k;
                e.z += dz * k;
                const float ex = e.x - t2.x, ez = e.z - t2.z;
                const float r2 = std::sqrt(ex * ex + ez * ez);
                float dist = r2;
                // A hard stop for when the spring cannot keep up; the eye is pulled back onto the
                // circle of radius MaxDistance.
                if (r2 > MaxDistance) {
                    e.x = t2.x + ex * MaxDistance / r2;
                    e.z = t2.z + ez * MaxDistance / r2;
                    dist = MaxDistance;
                }
                // Replaces the height carried over above: a tilt of 30 degrees at distance 10 puts
                // the eye 5 above the target.
                e.y = t2.y + std::sin(TiltAngle * kPi / 180) * dist;
            }
        }
        if (RotateSpeed != 0) {
            // A quaternion takes half the turn, so 90 degrees per second over 0.1 s is a 9 degree
            // orbit built from 4.5.
            const float half = RotateSpeed * dt * kPi / 180 / 2;
            const Quaternion q(0, std::sin(half), 0, std::cos(half));
            // Turning about the vertical axis through the target keeps the distance and height
            // just worked out.
            e = Add(t2, RotateVector(q, Sub(e, t2)));
            // The spin dies away by itself: 90 with a DampingConst of 2 and dt 0.1 drops to 72.
            RotateSpeed = RotateSpeed - RotateSpeed * DampingConst * dt;
        }
    }
    // Straight above or below the target the view direction is vertical and
    // has no right vector: look a little ahead instead.
    if (e.x == t2.x && e.z == t2.z) {
        const float s = std::sqrt(fx * fx + fz * fz) * 0.1f;
        if (s > 0)
            t2 = Add(t2, Vec3(fx * s, 0, fz * s));
        else
            t2 = Add(t2, Vec3(0.1f, 0, 0.1f));
    }
    Target = t2;
    Eye = e;
    Anim().Update(dt);
    UpdateView();
    // The attached child comes last, when this frame's eye and target are settled.
    if (Child) {
        Child->SetTransform(GetTransform());
        Child->Update(dt);
    }
}

bool Camera::SerializeProperties(MarkupNode& node, bool write)
{
    if (!PxObject::SerializeProperties(node, write))
        return false;
    if (write) {
        scenexml::Write(node, "SpringConst", SpringConst);
        scenexml::Write(node, "DampingConst", DampingConst);
        scenexml::Write(node, "MaxRotateSpeed", MaxRotateSpeed);
        scenexml::Write(node, "MaxTiltAngle", MaxTiltAngle);
        scenexml::Write(node, "MinTiltAngle", MinTiltAngle);
        scenexml::Write(node, "MaxDistance", MaxDistance);
        scenexml::Write(node, "MinDistance", MinDistance);
        scenexml::Write(node, "Collidable", Collidable);
        return true;
    }
    scenexml::Read(node, "SpringConst", &SpringConst);
    scenexml::Read(node, "DampingConst", &DampingConst);
    scenexml::Read(node, "MaxRotateSpeed", &MaxRotateSpeed);
    scenexml::Read(node, "MaxTiltAngle", &MaxTiltAngle);
    scenexml::Read(node, "MinTiltAngle", &MinTiltAngle);
    scenexml::Read(node, "MaxDistance", &MaxDistance);
    scenexml::Read(node, "MinDistance", &MinDistance);
    scenexml::Read(node, "Collidable", &Collidable);
    return true;
}

bool Camera::SerializeAnimatable(MarkupNode& node, bool write)
{
    PxObject::SerializeAnimatable(node, write);
    if (write) {
        scenexml::Write(node, "Position", Eye);
        // A live target is saved by name, otherwise the point is saved; reading accepts either
        // key.
        if (PxObject* target = GetTargetObject())
            scenexml::WriteText(node, "Target", target->Name);
        else
            scenexml::Write(node, "TargetPos", Target);
        scenexml::Write(node, "TiltAngle", TiltAngle);
        scenexml::Write(node, "RotateSpeed", RotateSpeed);
        scenexml::Write(node, "FollowDistance", FollowDistance);
        scenexml::Write(node, "Enabled", Enabled);
        scenexml::Write(node, "FOV", Fov);
        scenexml::Write(node, "ZNear", ZNear);
        scenexml::Write(node, "ZFar", ZFar);
        return true;
    }
    scenexml::Read(node, "Position", &Eye);
    scenexml::Read(node, "TargetPos", &Target);
    std::string name;
    // The name is looked up among the parent's children, so the camera must already have its
    // parent and the target must already be there. This comes after Position and TargetPos because
    // SetTarget overwrites Target and moves Eye.
    if (scenexml::ReadText(node, "Target", &name) && Parent) {
        if (PxObject* target = Parent->FindChild(name))
            SetTarget(target);
    }
    scenexml::Read(node, "TiltAngle", &TiltAngle);
    scenexml::Read(node, "RotateSpeed", &RotateSpeed);
    scenexml::Read(node, "FollowDistance", &FollowDistance);
    scenexml::Read(node, "Enabled", &Enabled);
    scenexml::Read(node, "FOV", &Fov);
    scenexml::Read(node, "ZNear", &ZNear);
    scenexml::Read(node, "ZFar", &ZFar);
    return true;
}

PxObject* Camera::Clone() const
{
    Camera* copy = new Camera();
    copy->PxObject::CopyFrom(*this);
    // Assigns just the DcCamera part; the follow settings are copied one by one below.
    static_cast<DcCamera&>(*copy) = static_cast<const DcCamera&>(*this);
    copy->TiltAngle = TiltAngle;
    copy->FollowDistance = FollowDistance;
    copy->SpringConst = SpringConst;
    copy->DampingConst = DampingConst;
    copy->RotateSpeed = RotateSpeed;
    copy->TargetOffset = TargetOffset;
    copy->MaxRotateSpeed = MaxRotateSpeed;
    copy->MaxTiltAngle = MaxTiltAngle;
    copy->MinTiltAngle = MinTiltAngle;
    copy->MaxDistance = MaxDistance;
    copy->MinDistance = MinDistance;
    copy->Collidable = Collidable;
    copy->Enabled = Enabled;
    copy->PrevTarget = PrevTarget;
    // The copy follows the same object, and pointer and token must be copied together for the
    // expiry test to hold.
    copy->targetObject_ = targetObject_;
    copy->targetLife_ = targetLife_;
    return copy;
}
