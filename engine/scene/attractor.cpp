/*
 * Steers particles towards a point in world space, slows them, and captures those that pass
 * through it. Apply does the work for one particle and one time step, rewriting its velocity and,
 * on capture, its position and remaining life. The three radius and force settings and the capture
 * switch travel through SerializeAnimatable and Clone, so a new setting has to be added to both.
 */
#include "engine/scene/attractor.h"

#include "Vexo/markup/markupnode.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/prtsystem.h"
#include "engine/scene/scenexml.h"

using namespace fxvec;

namespace {
template <class T>
void ReadKey(MarkupNode& node, const char* key, T* value)
{
    // A missing or empty key leaves the value as it was.
    MarkupNode* child = node.Child(key);
    if (child && !child->Value().empty())
        scenexml::ParseText(child->Value(), value);
}
} // namespace

bool Attractor::SerializeAnimatable(MarkupNode& node, bool write)
{
    EmitModifier::SerializeAnimatable(node, write);
    if (write) {
        scenexml::Write(node, "OuterRadius", OuterRadius);
        scenexml::Write(node, "InnerRadius", InnerRadius);
        scenexml::Write(node, "Force", Force);
        scenexml::Write(node, "RemovePrtWhenHit", RemovePrtWhenHit);
        return true;
    }
    ReadKey(node, "OuterRadius", &OuterRadius);
    ReadKey(node, "InnerRadius", &InnerRadius);
    ReadKey(node, "Force", &Force);
    ReadKey(node, "RemovePrtWhenHit", &RemovePrtWhenHit);
    return true;
}

PxObject* Attractor::Clone() const
{
    Attractor* copy = new Attractor();
    // The qualified call copies the base part only; the four fields of this class follow by hand.
    copy->EmitModifier::CopyFrom(*this);
    copy->OuterRadius = OuterRadius;
    copy->InnerRadius = InnerRadius;
    copy->Force = Force;
    copy->RemovePrtWhenHit = RemovePrtWhenHit;
    return copy;
}

void Attractor::Apply(Emitter* emitter, Particle& p, float dt)
{
    const Vec3 a = Row(WorldTransform, 3);
    const Vec3 position = p.Quad.Position;
    const Vec3 e = Sub(a, position);
    const float dist = Length(e);
    // Written as a negation so that a distance that is not a number also leaves the particle
    // untouched.
    if (!(dist < OuterRadius))
        return;
    if (dist < InnerRadius) {
        // Captured when the step crossed the plane through the point
        // across the step's direction.
        const Vec3 s = Sub(position, p.PreviousPosition);
        const float k = Dot(s, a);
        // Opposite signs mean the two ends of the step lie on either side of the plane. With the
        // point at x = 0 and a step from -1 to 2, the factors are -3 and 6, so it is a crossing. A
        // step ending exactly on the plane gives 0 and is not one.
        if ((Dot(s, p.PreviousPosition) - k) * (Dot(s, position) - k) < 0) {
            if (RemovePrtWhenHit) {
                p.Quad.Position = a;
                p.RemainingLife = 0.001f;
                OnHit(emitter, p);
            }
            // With RemovePrtWhenHit off, a crossing particle skips both pull and damping for this
            // step and flies on.
            return;
        }
    }
    // dist > 0 here whenever InnerRadius > 0 pulls; with InnerRadius 0 there
    // is no pull at all, so a particle sitting on the point is only damped.
    const float pull = dist > 0 ? dt * Force * InnerRadius / dist : 0;
    // e is dist long and pull divides by dist, so the speed gained is the same at any distance: dt
    // 0.1, Force 1 and InnerRadius 10 add 1.
    p.Velocity = Add(Mul(p.Velocity, 1 - 2 * dt), Mul(e, pull));
}
