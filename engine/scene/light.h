#pragma once
#include "engine/scene/dclight.h"
#include "engine/scene/pxobject.h"

// A light as a scene object. It is on while shown, joins the world's light
// partition when it is put into a scene, and when attached to an entity its
// position and direction are relative to the entity.
class Light : public PxObject, public DcLight {
public:
    static constexpr PxTypeId kTypeId{3, 0};

    Light() = default;
    ~Light() override = default;

    // "Type".
    bool SerializeProperties(MarkupNode& node, bool write) override;
    // "Color", "Direction", "Position", "Radius", "ConeAngle" (spots only).
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    void SetShow(bool show) override;
    void SetWorld(WorldBase* world) override;
    void SetTransform(const Matrix& m) override;
    // Rows: right, up, the direction, the position.
    Matrix GetTransform() const override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Light"; }
    PxObject* Clone() const override;

    // Relative to the owner entity when there is one.
    void SetPosition(const Vec3& p) override;
    void SetDirection(const Vec3& v) override;
    Vec3 GetPosition() const override;
    Vec3 GetDirection() const override;

private:
    void LeaveEntityLights();
};
