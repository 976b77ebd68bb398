/*
 * Bounces particles off an infinite plane, kept as normal_ and d_ so that Dot(normal_, x) + d_ is
 * 0 on it. Changes to the normal or the position recompute d_, and Apply tests each particle's
 * last step against the plane. The mirroring relies on a normal of length 1.
 */
#include "engine/scene/deflector.h"

#include "Vexo/markup/markupnode.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/prtsystem.h"
#include "engine/scene/scenexml.h"

using namespace fxvec;

Deflector::Deflector() = default;

bool Deflector::SerializeAnimatable(MarkupNode& node, bool write)
{
    EmitModifier::SerializeAnimatable(node, write);
    if (write) {
        scenexml::Write(node, "PlaneNormal", normal_);
        scenexml::Write(node, "Elasticity", Elasticity);
        return true;
    }
    MarkupNode* child = node.Child("PlaneNormal");
    if (child && !child->Value().empty()) {
        Vec3 n = normal_;
        scenexml::ParseText(child->Value(), &n);
        normal_ = n;
        SetRow(WorldTransform, 0, Vec3(1, 0, 0));
        SetRow(WorldTransform, 1, n);
        // This row is the cross product of the two rows above.
        SetRow(WorldTransform, 2, Vec3(0, -n.z, n.y));
        d_ = -Dot(n, Row(WorldTransform, 3));
    }
    child = node.Child("Elasticity");
    if (child && !child->Value().empty())
        scenexml::ParseText(child->Value(), &Elasticity);
    return true;
}

PxObject* Deflector::Clone() const
{
    Deflector* copy = new Deflector();
    copy->EmitModifier::CopyFrom(*this);
    copy->Elasticity = Elasticity;
    copy->normal_ = normal_;
    copy->d_ = d_;
    return copy;
}

void Deflector::SetTransform(const Matrix& m)
{
    EmitModifier::SetTransform(m);
    normal_ = Row(m, 1);
    d_ = -Dot(normal_, Row(m, 3));
}

void Deflector::SetPosition(const Vec3& p)
{
    EmitModifier::SetPosition(p);
    d_ = -Dot(normal_, Row(WorldTransform, 3));
}

void Deflector::Apply(Emitter* emitter, Particle& p, float)
{
    const Vec3 from = p.PreviousPosition;
    const Vec3 step = Sub(p.Quad.Position, from);
    const float g = Dot(normal_, step);
    if (g == 0)
        return;
    // h is the part of the step done at the crossing: from height 3 to -1, g is -4 and h is 0.75.
    const float h = -(Dot(normal_, from) + d_) / g;
    // Written as a negation so that a NaN is turned away too.
    if (!(h >= 0 && h <= 1))
        return;
    const Vec3 hit = Add(from, Mul(step, h));
    // Twice the depth behind the plane: at height -1, l is 2 and the particle ends at height 1.
    const float l = 2 * Dot(Sub(hit, p.Quad.Position), normal_);
    p.Quad.Position = Add(p.Quad.Position, Mul(normal_, l));
    p.PreviousPosition = hit;
    p.Velocity = Mul(Normalize(Sub(p.Quad.Position, hit)), Length(p.Velocity) * Elasticity);
    OnHit(emitter, p);
}
