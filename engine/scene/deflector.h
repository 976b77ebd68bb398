#pragma once
#include "engine/scene/emitmodifier.h"

// A plane through its position, normal along its second row: a particle
// whose step crosses it is mirrored back and keeps speed x Elasticity.
class Deflector : public EmitModifier {
public:
    static constexpr PxTypeId kTypeId{50, 49};

    Deflector();
    // EmitModifier keys, then "PlaneNormal" and "Elasticity".
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Deflector"; }
    PxObject* Clone() const override;
    void Apply(Emitter* emitter, Particle& particle, float dt) override;
    void SetTransform(const Matrix& m) override;
    void SetPosition(const Vec3& p) override;

    Vec3 GetPlaneNormal() const { return normal_; }
    float GetPlaneD() const { return d_; }

    float Elasticity = 1;

private:
    Vec3 normal_{0, 1, 0};
    float d_ = 0;
};
