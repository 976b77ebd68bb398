#pragma once
#include "Vexo/base/vec3.h"
#include "engine/scene/pxobject.h"

// A placed object: position, rotation and uniform scale, and nothing to
// draw of its own. Every placed effect derives from it.
class Dummy : public PxObject {
public:
    static constexpr PxTypeId kTypeId{16, 0};

    Dummy() = default;
    ~Dummy() override = default;

    // Base keys, then "Position" and "Scale".
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    void SetTransform(const Matrix& m) override;
    Matrix GetTransform() const override { return WorldTransform; }
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Dummy"; }
    PxObject* Clone() const override;
    // Projected depth through the active camera; 0 without one.
    float GetViewDepth() const override;

    // Relative to the owner entity when there is one.
    virtual void SetPosition(const Vec3& p);
    virtual Vec3 GetPosition() const;
    // Ignores values that are not greater than 0 (or not finite); rescales
    // the basis rows by the ratio.
    virtual void SetScale(float s);
    virtual float GetScale() const { return Scale; }

    void CopyFrom(const Dummy& other);

    Matrix WorldTransform;
    float Scale = 1.0f;
};
