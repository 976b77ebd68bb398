/*
 * Gives a particle system three extras: births on a model's vertices, modifiers that act on live
 * particles, and objects carried in place of quads. A birth fills a free slot and passes it to
 * OnParticleInit, which clones the prototype into the carried slot of the same index. Update then
 * runs the base step, the modifiers and the placing of the clones, in that order, and Render draws
 * what it left. The emitter holds counted references to the prototype, the clones and the
 * modifiers. previous_ is the transform the owned modifiers were last carried to, and must be set
 * anew whenever modifiers arrive already placed.
 */
#include "engine/scene/emitter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Vexo/base/random15.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/files/path.h"
#include "Vexo/markup/markupnode.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/emitmodifier.h"
#include "engine/scene/entitymodel.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/scenexml.h"

using namespace fxvec;

namespace {

constexpr float kPi = 3.14159265358979f;

// One node for every carried object's per-frame values, made once: the
// emitter writes three values into it instead of building new nodes.
MarkupNode& CarriedValues()
{
    // Shared by all emitters and kept for the whole run. Render addresses the children by index,
    // so their order here must match: 0 opacity, 1 size, 2 colour.
    static MarkupNode* node = [] {
        auto* n = new MarkupNode();
        n->AddChild("Opacity");
        n->AddChild("Size");
        n->AddChild("Color");
        return n;
    }();
    return *node;
}

} // namespace

Emitter::Emitter(int maxParticles) : PrtSystem(maxParticles) {}

// Drops the references held through raw pointers; the mesh model goes with its unique_ptr.
Emitter::~Emitter()
{
    ReleaseCarried();
    if (emitObject_)
        emitObject_->Release();
    for (EmitModifier* m : modifiers_)
        m->Release();
}

// Leaves the list empty, not just full of nulls: an empty list sends Render back to quads and lets
// OnParticleInit size it again.
void Emitter::ReleaseCarried()
{
    for (PxObject*& o : carried_) {
        if (o)
            o->Release();
        o = nullptr;
    }
    carried_.clear();
    carried_.shrink_to_fit();
}

void Emitter::SetEmitObject(PxObject* prototype)
{
    if (prototype == emitObject_)
        return;
    // The new reference is taken before the old one is dropped, so a prototype kept alive only by
    // the old one survives. Clones already carried stay as they are.
    if (prototype)
        prototype->AddRef();
    if (emitObject_)
        emitObject_->Release();
    emitObject_ = prototype;
}

PxObject* Emitter::GetCarriedObject(int i) const
{
    return i >= 0 && i < static_cast<int>(carried_.size()) ? carried_[static_cast<size_t>(i)] : nullptr;
}

bool Emitter::AddModifier(EmitModifier* modifier)
{
    // Refusing duplicates keeps one reference per entry and one Apply per particle and frame.
    if (!modifier || std::find(modifiers_.begin(), modifiers_.end(), modifier) != modifiers_.end())
        return false;
    modifier->AddRef();
    modifiers_.push_back(modifier);
    return true;
}

bool Emitter::RemoveModifier(EmitModifier* modifier)
{
    auto it = std::find(modifiers_.begin(), modifiers_.end(), modifier);
    if (it == modifiers_.end())
        return false;
    modifiers_.erase(it);
    // Released last, since this may destroy the modifier.
    modifier->Release();
    return true;
}

bool Emitter::SerializeProperties(MarkupNode& node, bool write)
{
    PrtSystem::SerializeProperties(node, write);
    if (write) {
        scenexml::Write(node, "IsEmitObject", IsEmitObject);
        scenexml::Write(node, "IsEmitFromMeshVertex", IsEmitFromMeshVertex);
        scenexml::Write(node, "UseMeshNormalAsVelocity", UseMeshNormalAsVelocity);
        scenexml::Write(node, "IsBillboardMesh", IsBillboardMesh);
        if (emitObject_) {
            MarkupNode& holder = node.AddChild("EmitObject");
            MarkupNode& element = holder.AddChild(emitObject_->GetTypeName());
            emitObject_->Save(element);
        }
        if (meshObject_)
            node.AddChild("MeshObject").SetValue(Path::RelativeToCurrentDirectory(meshObject_->GetModelFile()));
        MarkupNode& list = node.AddChild("Modifiers");
        for (EmitModifier* m : modifiers_) {
            // Files always say 0 here; the live value is kept.
            const bool inSpace = m->InEmitterSpace;
            // Cleared only around Save and restored below, so saving does not change the running
            // emitter.
            m->InEmitterSpace = false;
            MarkupNode& element = list.AddChild(m->GetTypeName());
            m->Save(element);
            m->InEmitterSpace = inSpace;
        }
        return true;
    }
    scenexml::Read(node, "IsEmitObject", &IsEmitObject);
    scenexml::Read(node, "IsEmitFromMeshVertex", &IsEmitFromMeshVertex);
    scenexml::Read(node, "UseMeshNormalAsVelocity", &UseMeshNormalAsVelocity);
    scenexml::Read(node, "IsBillboardMesh", &IsBillboardMesh);
    if (MarkupNode* holder = node.FindChild("EmitObject")) {
        if (holder->ChildCount() > 0) {
            // Only the first child counts; its element name is the type to create.
            MarkupNode& element = holder->ChildAt(0);
            if (PxObject* object = CreateObjectByTypeName(element.Name().c_str())) {
                if (object->Load(element))
                    SetEmitObject(object);
                // Runs whether or not the load worked: SetEmitObject took its own reference, so
                // this drops just the one from creation.
                object->Release();
            }
        }
    }
    if (MarkupNode* mesh = node.FindChild("MeshObject")) {
        // A model that fails to load keeps the one there was.
        auto model = std::make_unique<EntityModel>();
        if (model->Load(mesh->Value()))
            SetMeshObject(std::move(model));
    }
    // Loaded modifiers are appended to those already in the list.
    if (MarkupNode* list = node.FindChild("Modifiers")) {
        for (size_t i = 0; i < list->ChildCount(); ++i) {
            MarkupNode& element = list->ChildAt(i);
            PxObject* object = CreateObjectByTypeName(element.Name().c_str());
            if (!object)
                continue;
            // The cast below is valid only after this check; an object of another kind is released
            // unused.
            if (object->IsKindOf(EmitModifier::kTypeId)) {
                auto* modifier = static_cast<EmitModifier*>(object);
                // The value kept when the element has no such key or an empty one, as the
                // modifier's reader then leaves the field alone.
                modifier->InEmitterSpace = true;
                if (modifier->Load(element))
                    AddModifier(modifier);
            }
            object->Release();
        }
    }
    // The loaded modifiers already stand in their places; without this the next carry would shift
    // them by the difference from the old transform.
    previous_ = WorldTransform;
    return true;
}

// Takes an owned modifier into the emitter's old space and out through the new transform. With the
// emitter going from x = 10 to x = 50, a modifier at 12 becomes 2 and then 52.
void Emitter::CarryOwnedModifiers(const Matrix& m)
{
    Matrix inverse;
    MatrixInverse(previous_, inverse);
    // Without a finite inverse the modifiers stay put, yet previous_ still advances, so that move
    // is not made up later.
    if (inverse.IsFinite()) {
        for (EmitModifier* modifier : modifiers_) {
            if (modifier->GetOwnerEntity() != this)
                continue;
            Matrix moved;
            MatrixMultiply(modifier->GetTransform(), moved, inverse);
            MatrixMultiply(moved, moved, m);
            modifier->SetTransform(moved);
        }
    }
    previous_ = m;
}

void Emitter::SetTransform(const Matrix& m)
{
    PrtSystem::SetTransform(m);
    CarryOwnedModifiers(m);
}

void Emitter::Update(float dt)
{
    // Catches a WorldTransform that no longer matches the last carry, whichever way it changed.
    const bool moved = WorldTransform != previous_;
    PrtSystem::Update(dt);
    std::vector<Particle>& particles = Particles();
    // Empty means no slots at all, not merely no live particles. previous_ is left alone here, so
    // a pending move is carried by a later update.
    if (particles.empty())
        return;
    if (moved)
        CarryOwnedModifiers(WorldTransform);
    // The base step has already had the raw value; modifiers and carried objects get 0 instead of
    // a NaN or infinity.
    if (!std::isfinite(dt))
        dt = 0;
    // List order matters: one modifier passes over all particles before the next begins, and a
    // particle it kills is skipped by the later ones and loses its clone below in this same call.
    for (EmitModifier* modifier : modifiers_)
        for (Particle& p : particles)
            if (p.RemainingLife > 0)
                modifier->Apply(this, p, dt);
    if (!IsEmitObject || carried_.empty())
        return;
    for (size_t i = 0; i < carried_.size() && i < particles.size(); ++i) {
        PxObject* object = carried_[i];
        if (!object)
            continue;
        Particle& p = particles[i];
        if (p.RemainingLife <= 0) {
            object->Release();
            // Nulled but not erased, because the index ties a clone to its particle.
            carried_[i] = nullptr;
            continue;
        }
        Matrix t = object->GetTransform();
        // Only the translation is replaced; the other rows keep the clone's own rotation and
        // scale.
        SetRow(t, 3, p.Quad.Position);
        const float speed = Length(p.Velocity);
        // The first row is laid along the velocity and the second across it, both at their old
        // lengths. The speed test avoids dividing by zero for a particle at rest.
        if (AlignToVelocity && speed > 0) {
            const Vec3 v = Mul(p.Velocity, 1 / speed);
            const float l0 = Length(Row(t, 0));
            const float l1 = Length(Row(t, 1));
            SetRow(t, 0, Mul(v, l0));
            SetRow(t, 1, Mul(Normalize(Cross(Row(t, 2), v)), l1));
        }
        if (p.Spin != 0) {
            // Turn the first row about the third by the spin angle.
            const float half = p.Spin * kPi / 360;
            // Spin is in degrees and a quaternion takes half the angle: 90 gives pi / 4, so sine
            // and cosine are both about 0.707.
            Vec3 axis = Mul(Row(t, 2), std::sin(half));
            const float w = std::cos(half);
            // The third row may be scaled, so the quaternion is brought back to unit length.
            const float len = std::sqrt(Dot(axis, axis) + w * w);
            Quaternion q(axis.x / len, axis.y / len, axis.z / len, w / len);
            Matrix r;
            r.FromQuaternion(q);
            // Row vectors: v' = v x R rotates by q.
            Vec3 first = TransformDir(r, Row(t, 0));
            SetRow(t, 0, first);
            SetRow(t, 1, Cross(Row(t, 2), first));
        }
        // Placed before its own update, so that the object updates at this frame's position.
        object->SetTransform(t);
        object->Update(dt);
    }
}

void Emitter::Render()
{
    if (!IsEmitObject || carried_.empty()) {
        PrtSystem::Render();
        return;
    }
    const std::vector<Particle>& particles = Particles();
    MarkupNode& values = CarriedValues();
    for (size_t i = 0; i < carried_.size() && i < particles.size(); ++i) {
        PxObject* object = carried_[i];
        if (!object)
            continue;
        const Particle& p = particles[i];
        std::string text;
        // The particle's alpha is scaled by the emitter's: 0.5 with an Opacity of 0.5 gives 0.25.
        AppendValue(text, p.Quad.Color[3] * Opacity);
        values.ChildAt(0).SetValue(text);
        text.clear();
        FormatVec2(text, p.Quad.Size);
        values.ChildAt(1).SetValue(text);
        text.clear();
        AppendValue(text, Vec3(p.Quad.Color[0], p.Quad.Color[1], p.Quad.Color[2]));
        values.ChildAt(2).SetValue(text);
        // The object reads the values as if from a file. All three are rewritten for each object,
        // as the node still holds those of the last one drawn.
        object->SerializeAnimatable(values, false);
        object->Render();
    }
}

// Prototype, modifiers and mesh model are duplicated, not shared. Carried objects are not copied;
// the copy makes its own at its births.
PxObject* Emitter::Clone() const
{
    Emitter* copy = new Emitter(MaxParticles);
    copy->CopyFrom(*this);
    copy->IsEmitObject = IsEmitObject;
    copy->IsEmitFromMeshVertex = IsEmitFromMeshVertex;
    copy->UseMeshNormalAsVelocity = UseMeshNormalAsVelocity;
    copy->IsBillboardMesh = IsBillboardMesh;
    if (emitObject_) {
        PxObject* prototype = emitObject_->Clone();
        copy->SetEmitObject(prototype);
        // SetEmitObject holds its own reference, so the one from Clone is given back; the
        // modifiers below work alike.
        prototype->Release();
    }
    for (EmitModifier* m : modifiers_) {
        auto* modifier = static_cast<EmitModifier*>(m->Clone());
        copy->AddModifier(modifier);
        modifier->Release();
    }
    if (meshObject_)
        copy->SetMeshObject(std::make_unique<EntityModel>(*meshObject_));
    // Makes the copy's first carry start from where it stands now.
    copy->previous_ = copy->WorldTransform;
    return copy;
}

void Emitter::GetRenderStats(int32_t counters[4]) const
{
    PrtSystem::GetRenderStats(counters);
    // The prototype is counted once, however many clones are carried.
    if (emitObject_)
        emitObject_->GetRenderStats(counters);
    if (meshObject_ && meshObject_->GetClump()) {
        int32_t mesh[4] = {0, 0, 0, 0};
        meshObject_->GetClump()->GetRenderStats(mesh);
        for (int i = 0; i < 4; ++i)
            counters[i] += mesh[i];
    }
}

void Emitter::SetMeshObject(std::unique_ptr<EntityModel> model)
{
    meshObject_ = std::move(model);
    // At identity, the placing of births is left to the matrix InitParticle builds.
    if (meshObject_)
        meshObject_->SetTransform(Matrix());
}

// Fills up to count dead slots, scanning from the first; births that find no free slot are
// dropped. v is added to every velocity given here.
void Emitter::InitParticle(int count, const Vec3& v)
{
    if (!meshObject_ || !IsEmitFromMeshVertex) {
        PrtSystem::InitParticle(count, v);
        return;
    }
    std::vector<Particle>& particles = Particles();
    if (count < 1 || particles.empty())
        return;
    const int vertexCount = meshObject_->GetVertexCount();
    Matrix W = WorldTransform;
    if (DcCamera* camera = IsBillboardMesh ? DcCamera::Active() : nullptr) {
        // The mesh turned to face the camera, keeping the emitter's scale.
        const Matrix& c = camera->WorldMatrix;
        const float l0 = Length(Row(W, 0)), l1 = Length(Row(W, 1)), l2 = Length(Row(W, 2));
        // Negating both the first and third rows makes a half turn about the second, not a mirror
        // image.
        SetRow(W, 0, Mul(Row(c, 0), -l0));
        SetRow(W, 1, Mul(Row(c, 1), l1));
        SetRow(W, 2, Mul(Row(c, 2), -l2));
    }
    // Spreads the births along the emitter's path since lastPosition_. With 4 births over 8 units
    // the offsets are 0, 2, 4 and 6. Must be computed before the loop counts down.
    const Vec3 pathStep = Mul(Sub(Row(W, 3), lastPosition_), 1.0f / static_cast<float>(count));
    Vec3 running = lastPosition_;
    const EmitFrame frame = EmitFrameAlong(TransformDir(W, EmitDir));
    const int slots = static_cast<int>(particles.size());
    for (int i = 0; count > 0 && i < slots && i < MaxParticles; ++i) {
        Particle& slot = particles[static_cast<size_t>(i)];
        if (slot.RemainingLife > 0)
            continue;
        float life = 0;
        if (!DrawLife(&life)) {
            // A failed draw uses up one birth and passes this slot over.
            --count;
            continue;
        }
        Particle p;
        p.RemainingLife = p.LifeSpan = life;
        const float inv = 1.0f / life;
        DrawAlphaAndColour(p, inv);
        // Alpha and size change linearly over the whole life.
        p.AlphaRate1 = p.AlphaRate2 = (AlphaEnd - AlphaStart) * inv;
        const float rs = ParticleRandom();
        p.Quad.Size = {rs * SizeVar.x + SizeStart.x, rs * SizeVar.y + SizeStart.y};
        p.Quad.CenterOffset = {0, 0};
        // The random extra is not in the rate, so it lasts: from 1 to 3 over a life of 4 the rate
        // is 0.5, and a particle born at 1.5 ends at 3.5.
        p.SizeRate1 = p.SizeRate2 = {(SizeEnd.x - SizeStart.x) * inv, (SizeEnd.y - SizeStart.y) * inv};
        p.Jitter = SpeedVar;
        // The top draw of 32767 gives vertexCount itself, one past the last vertex. That case
        // leaves count as it is, so the birth is tried again in the next free slot.
        const int vertex = static_cast<int>(static_cast<float>(Random15::Rand()) * vertexCount / 32767.0f);
        Vec3 normal;
        if (UseMeshNormalAsVelocity && meshObject_->GetVertexNormal(vertex, &normal)) {
            p.Velocity = Add(Mul(TransformDir(W, normal), Speed), v);
        } else {
            p.Velocity = Add(Mul(Normalize(DrawConeDirection(frame)), Speed), v);
        }
        Vec3 at;
        // The index equal to the count reads nothing: the slot stays free.
        if (!meshObject_->GetVertexPosition(vertex, &at))
            continue;
        p.Quad.Position = Add(TransformDir(W, at), running);
        p.PreviousPosition = p.Quad.Position;
        running = Add(running, pathStep);
        p.Acceleration = GravityStart;
        p.AccelerationRate = Mul(Sub(GravityEnd, GravityStart), inv);
        p.Spin = ParticleRandom() * SpinVar + SpinStart;
        p.SpinRate = (SpinEnd - SpinStart) * inv;
        --count;
        // Copied only once complete, so an abandoned birth leaves the slot dead. The hook gets the
        // slot and not p, because it works out the index from the address.
        slot = p;
        OnParticleInit(slot);
    }
}

void Emitter::Reset()
{
    PrtSystem::Reset();
    ReleaseCarried();
}

// Does not look at IsEmitObject: clones are made whenever a prototype is set, and the flag decides
// whether Update and Render use them.
void Emitter::OnParticleInit(Particle& particle)
{
    if (!emitObject_)
        return;
    const std::vector<Particle>& particles = Particles();
    if (carried_.empty())
        carried_.assign(static_cast<size_t>(MaxParticles), nullptr);
    // The particle must be an element of Particles(), or this difference means nothing.
    const size_t slot = static_cast<size_t>(&particle - particles.data());
    if (slot >= carried_.size())
        return;
    // A slot can be reborn before Update has released its old clone.
    if (carried_[slot])
        carried_[slot]->Release();
    // The reference that comes with the clone is kept by the list, so no AddRef is needed.
    carried_[slot] = emitObject_->Clone();
}
