#pragma once
#include <memory>
#include <vector>

#include "engine/scene/prtsystem.h"

class EmitModifier;
class EntityModel;

// A particle system whose particles can carry clones of a prototype object
// (drawn instead of the quads), can be born on the vertices of a model,
// and whose live particles are acted on by a list of modifiers every frame.
class Emitter : public PrtSystem {
public:
    static constexpr PxTypeId kTypeId{48, 34};

    explicit Emitter(int maxParticles = 100);
    ~Emitter() override;

    // PrtSystem keys, the four flags, "EmitObject" and "MeshObject" (when
    // set) and "Modifiers".
    bool SerializeProperties(MarkupNode& node, bool write) override;
    void Update(float dt) override;
    void Render() override;
    // Carries the modifiers this emitter owns along with it.
    void SetTransform(const Matrix& m) override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Emitter"; }
    PxObject* Clone() const override;
    void GetRenderStats(int32_t counters[4]) const override;
    // Frees the particles and the objects they carry.
    void Reset() override;
    void OnParticleInit(Particle& particle) override;
    // Births on the mesh model's vertices when it is set and
    // IsEmitFromMeshVertex; the box births of PrtSystem otherwise.
    void InitParticle(int count, const Vec3& v) override;

    // Takes a reference; false when it is already in the list.
    bool AddModifier(EmitModifier* modifier);
    // Drops the list's reference; false when it is not in the list.
    bool RemoveModifier(EmitModifier* modifier);
    int GetModifierCount() const { return static_cast<int>(modifiers_.size()); }
    EmitModifier* GetModifier(int i) const
    {
        return i >= 0 && i < GetModifierCount() ? modifiers_[static_cast<size_t>(i)] : nullptr;
    }

    // Replaces the prototype (a reference is taken; null clears it).
    void SetEmitObject(PxObject* prototype);
    PxObject* GetEmitObject() const { return emitObject_; }
    // Takes the model and keeps it at the identity root transform; null
    // removes it.
    void SetMeshObject(std::unique_ptr<EntityModel> model);
    EntityModel* GetMeshObject() const { return meshObject_.get(); }
    // The object the particle in slot i carries, or null.
    PxObject* GetCarriedObject(int i) const;
    bool HasCarriedObjects() const { return !carried_.empty(); }

    bool IsEmitObject = true;
    bool IsEmitFromMeshVertex = true;
    bool UseMeshNormalAsVelocity = true;
    bool IsBillboardMesh = true;

private:
    void CarryOwnedModifiers(const Matrix& m);
    void ReleaseCarried();

    PxObject* emitObject_ = nullptr;
    std::vector<PxObject*> carried_;
    std::vector<EmitModifier*> modifiers_;
    std::unique_ptr<EntityModel> meshObject_;
    Matrix previous_;
};
