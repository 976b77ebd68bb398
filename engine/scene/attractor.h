#pragma once
#include "engine/scene/emitmodifier.h"

// Pulls particles within OuterRadius towards its position and damps them;
// a particle whose step crosses its point within InnerRadius is captured.
class Attractor : public EmitModifier {
public:
    static constexpr PxTypeId kTypeId{51, 49};

    // EmitModifier keys, then "OuterRadius", "InnerRadius", "Force", "RemovePrtWhenHit".
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Attractor"; }
    PxObject* Clone() const override;
    void Apply(Emitter* emitter, Particle& particle, float dt) override;

    float OuterRadius = 100;
    float InnerRadius = 0;
    float Force = 1;
    bool RemovePrtWhenHit = true;
};
