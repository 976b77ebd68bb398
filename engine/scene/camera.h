#pragma once
#include <memory>

#include "Vexo/base/vec3.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/pxobject.h"

// The scene's camera as a scene object: placed, named, animated and saved
// like the others, and able to follow a target object from a distance and
// a tilt with a damped spring, orbiting it on demand.
class Camera : public PxObject, public DcCamera {
public:
    static constexpr PxTypeId kTypeId{4, 0};

    Camera();
    ~Camera() override;

    bool SerializeProperties(MarkupNode& node, bool write) override;
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    // The follow step, the clip, the view, then the attached list.
    void Update(float dt) override;
    // m is camera-to-world.
    void SetTransform(const Matrix& m) override;
    // World-to-camera: the inverse of what SetTransform was given.
    Matrix GetTransform() const override { return ViewMatrix; }
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Camera"; }
    PxObject* Clone() const override;

    // Follows object (not kept alive: the camera lets go when it is
    // destroyed), looking at it from FollowDistance; null stops following.
    void SetTarget(PxObject* object);
    // The followed object, or null once it is gone.
    PxObject* GetTargetObject() const;

    float TiltAngle = 45.0f;
    float FollowDistance = 1000.0f;
    float SpringConst = 1.0f;
    float DampingConst = 2.0f;
    float RotateSpeed = 0.0f;
    Vec3 TargetOffset{0, 0, 0};
    float MaxRotateSpeed = 30.0f;
    float MaxTiltAngle = 90.0f;
    float MinTiltAngle = 0.0f;
    float MaxDistance = 5000.0f;
    float MinDistance = 100.0f;
    bool Collidable = false;
    bool Enabled = true;
    Vec3 PrevTarget{0, 0, 0};

private:
    PxObject* targetObject_ = nullptr;
    std::weak_ptr<void> targetLife_;
};
