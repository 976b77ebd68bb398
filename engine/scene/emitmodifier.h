#pragma once
#include "engine/scene/dummy.h"

class Emitter;
struct Particle;

// A placed object that acts on an emitter's live particles once per frame.
// The base kind does nothing to them.
class EmitModifier : public Dummy {
public:
    static constexpr PxTypeId kTypeId{49, 16};

    // Dummy keys, then "InEmitterSpace".
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "EmitModifier"; }
    PxObject* Clone() const override;

    virtual void Apply(Emitter* emitter, Particle& particle, float dt);
    // After a capture or a bounce.
    virtual void OnHit(Emitter*, Particle&) {}

    void CopyFrom(const EmitModifier& other);

    // Read and written; no computation depends on it.
    bool InEmitterSpace = false;
};
