/*
 * Simulates and draws a pool of billboard particles. Update cuts time into steps; each Step ages
 * the live particles, then works out from elapsed time and distance moved how many to emit, and
 * InitParticle starts those in free slots. A slot is free when its RemainingLife is not above
 * zero, so nothing is ever moved or erased within the pool. Render packs the visible particles
 * into the vertex buffer through BuildQuads and draws them in one indexed call per pass. Reset
 * drops the pool and its buffers, and the next Step allocates them again from MaxParticles.
 */
#include "engine/scene/prtsystem.h"

#include <cmath>

#include "Vexo/base/random15.h"
#include "Vexo/markup/markupnode.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/scenexml.h"

using namespace fxvec;

namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Limits only the top. Zero or a negative number passes through, and Step then allocates no pool.
int ClampMax(int n) { return n > PrtSystem::kMaxParticleLimit ? PrtSystem::kMaxParticleLimit : n; }

void WriteVec2(MarkupNode& node, const char* key, const FxVec2& v)
{
    std::string text;
    FormatVec2(text, v);
    node.AddChild(key, text);
}

bool ReadVec2(MarkupNode& node, const char* key, FxVec2* v)
{
    MarkupNode* c = node.FindChild(key);
    if (!c)
        return false;
    ParseVec2(c->Value(), v);
    return true;
}

// Trailing blanks don't count as another value.
bool HasMore(const std::string& rest) { return rest.find_first_not_of(" \t\r\n") != std::string::npos; }

// A value with an optional second number (life span and its variance, speed
// and its jitter).
void ReadPair(MarkupNode& node, const char* key, float* first, float* second)
{
    MarkupNode* c = node.FindChild(key);
    if (!c)
        return;
    // ParseValue hands back the text after the number. From "2 0.5" first becomes 2 and second
    // 0.5; from "2" alone second keeps its value.
    const std::string rest = ParseValue<float>(c->Value(), first);
    if (HasMore(rest))
        ParseValue<float>(rest, second);
}

}  // namespace

// Evenly spread from -1 to 1: a draw of 0 gives 1 and a draw of 32767 gives -1. Every variance is
// therefore a plus-or-minus range around its base value.
float ParticleRandom() { return 1.0f - 2.0f * static_cast<float>(Random15::Rand()) / 32767.0f; }

void Particle::Advance(float dt)
{
    PreviousPosition = Quad.Position;
    // Position moves with the velocity from before this step, and velocity changes with the
    // acceleration from before it. Reordering these lines would change the paths.
    Quad.Position = Add(Quad.Position, Mul(Velocity, dt));
    Velocity = Add(Velocity, Mul(Acceleration, dt));
    // The kick is added once per call and not scaled by dt, so its strength depends on how many
    // steps are run.
    if (Jitter > 0) {
        Velocity.x += ParticleRandom() * Jitter;
        Velocity.y += ParticleRandom() * Jitter;
        Velocity.z += ParticleRandom() * Jitter;
    }
    // The first pair of rates serves the first half of the life and the second pair the rest. The
    // choice uses the life left before this step, as RemainingLife is lowered last.
    if (RemainingLife >= LifeSpan * 0.5f) {
        Alpha += AlphaRate1 * dt;
        Quad.Size.x += SizeRate1.x * dt;
        Quad.Size.y += SizeRate1.y * dt;
    } else {
        Alpha += AlphaRate2 * dt;
        Quad.Size.x += SizeRate2.x * dt;
        Quad.Size.y += SizeRate2.y * dt;
    }
    // Alpha holds the value without fading. Step multiplies the fade into the quad's colour
    // afterwards, so copying Alpha back each step keeps fades from piling up.
    Quad.Color[3] = Alpha;
    for (int c = 0; c < 3; ++c)
        Quad.Color[c] += ColorRate[c] * dt;
    Acceleration = Add(Acceleration, Mul(AccelerationRate, dt));
    Spin += SpinRate * dt;
    RemainingLife -= dt;
}

PrtSystem::PrtSystem(int maxParticles) : MaxParticles(ClampMax(maxParticles)) {}

// Row 3 of the world matrix holds the translation.
Vec3 PrtSystem::CurrentPosition() const { return Row(WorldTransform, 3); }

// Writing stores each property under its own key. Reading leaves a property alone when its key is
// missing, accepts older combined forms as well, and ends with a Reset so that the effect starts
// afresh with the new values.
bool PrtSystem::SerializeProperties(MarkupNode& node, bool write)
{
    TexEffect::SerializeProperties(node, write);
    if (write) {
        scenexml::Write(node, "LifeSpan", LifeSpan);
        scenexml::Write(node, "LifeSpanVar", LifeSpanVar);
        scenexml::Write(node, "FadeInTime", FadeInTime);
        scenexml::Write(node, "FadeOutTime", FadeOutTime);
        scenexml::Write(node, "ColorStart", ColorStart);
        scenexml::Write(node, "ColorEnd", ColorEnd);
        scenexml::Write(node, "ColorVar", ColorVar);
        scenexml::Write(node, "AlphaStart", AlphaStart);
        scenexml::Write(node, "AlphaMiddle", AlphaMiddle);
        scenexml::Write(node, "AlphaEnd", AlphaEnd);
        scenexml::Write(node, "AlphaVar", AlphaVar);
        WriteVec2(node, "SizeStart", SizeStart);
        WriteVec2(node, "SizeMiddle", SizeMiddle);
        WriteVec2(node, "SizeEnd", SizeEnd);
        WriteVec2(node, "SizeVar", SizeVar);
        scenexml::Write(node, "Speed", Speed);
        scenexml::Write(node, "SpeedVar", SpeedVar);
        scenexml::Write(node, "SpinStart", SpinStart);
        scenexml::Write(node, "SpinEnd", SpinEnd);
        scenexml::Write(node, "SpinVar", SpinVar);
        scenexml::Write(node, "EnhancedEmitRate", EnhancedEmitRate);
        scenexml::Write(node, "EnhancedEmitVelocity", EnhancedEmitVelocity);
        scenexml::Write(node, "MaxParticles", MaxParticles);
        scenexml::Write(node, "GravityStart", GravityStart);
        scenexml::Write(node, "GravityEnd", GravityEnd);
        scenexml::Write(node, "BBoxMin", BBoxMin);
        scenexml::Write(node, "BBoxMax", BBoxMax);
        scenexml::Write(node, "ConeAngle", ConeAngle);
        scenexml::Write(node, "EmitDir", EmitDir);
        scenexml::Write(node, "PreUpdateTime", PreUpdateTime);
        scenexml::Write(node, "InLocalSpace", InLocalSpace);
        scenexml::Write(node, "AlignToVelocity", AlignToVelocity);
        return true;
    }
    int n = MaxParticles;
    if (scenexml::Read(node, "MaxParticles", &n))
        SetMaxParticles(n);
    // The pair is read first, so a separate LifeSpanVar key wins over a second number in LifeSpan.
    // Speed and SpeedVar below follow the same order.
    ReadPair(node, "LifeSpan", &LifeSpan, &LifeSpanVar);
    scenexml::Read(node, "LifeSpanVar", &LifeSpanVar);
    scenexml::Read(node, "FadeInTime", &FadeInTime);
    scenexml::Read(node, "FadeOutTime", &FadeOutTime);
    scenexml::Read(node, "ColorStart", &ColorStart);
    scenexml::Read(node, "ColorEnd", &ColorEnd);
    scenexml::Read(node, "ColorVar", &ColorVar);
    scenexml::Read(node, "AlphaStart", &AlphaStart);
    scenexml::Read(node, "AlphaMiddle", &AlphaMiddle);
    scenexml::Read(node, "AlphaEnd", &AlphaEnd);
    scenexml::Read(node, "AlphaVar", &AlphaVar);
    ReadVec2(node, "SizeStart", &SizeStart);
    ReadVec2(node, "SizeMiddle", &SizeMiddle);
    ReadVec2(node, "SizeEnd", &SizeEnd);
    ReadVec2(node, "SizeVar", &SizeVar);
    ReadPair(node, "Speed", &Speed, &SpeedVar);
    scenexml::Read(node, "SpeedVar", &SpeedVar);
    scenexml::Read(node, "SpinStart", &SpinStart);
    scenexml::Read(node, "SpinEnd", &SpinEnd);
    scenexml::Read(node, "SpinVar", &SpinVar);
    scenexml::Read(node, "EnhancedEmitRate", &EnhancedEmitRate);
    scenexml::Read(node, "EnhancedEmitVelocity", &EnhancedEmitVelocity);
    scenexml::Read(node, "GravityStart", &GravityStart);
    scenexml::Read(node, "GravityEnd", &GravityEnd);
    scenexml::Read(node, "BBoxMin", &BBoxMin);
    scenexml::Read(node, "BBoxMax", &BBoxMax);
    scenexml::Read(node, "ConeAngle", &ConeAngle);
    scenexml::Read(node, "EmitDir", &EmitDir);
    scenexml::Read(node, "PreUpdateTime", &PreUpdateTime);
    scenexml::Read(node, "InLocalSpace", &InLocalSpace);
    scenexml::Read(node, "AlignToVelocity", &AlignToVelocity);
    // Older keys: start, end and variance in one element. Fewer than three
    // numbers leave the properties alone.
    if (MarkupNode* c = node.FindChild("Size")) {
        float v[3] = {0, 0, 0};
        std::string rest = c->Value();
        int read = 0;
        for (; read < 3; ++read) {
            if (!HasMore(rest))
                break;
            rest = ParseValue<float>(rest, &v[read]);
        }
        // "1 3 0.5" gives a start of 1, an end of 3 and a variance of 0.5 on both axes. As this
        // runs after the newer keys, it overrides them when both are present; SizeMiddle is not
        // touched.
        if (read == 3) {
            SizeStart = {v[0], v[0]};
            SizeEnd = {v[1], v[1]};
            SizeVar = {v[2], v[2]};
        }
    }
    if (MarkupNode* c = node.FindChild("Spin")) {
        float v[3] = {0, 0, 0};
        std::string rest = c->Value();
        int read = 0;
        for (; read < 3; ++read) {
            if (!HasMore(rest))
                break;
            rest = ParseValue<float>(rest, &v[read]);
        }
        if (read == 3) {
            SpinStart = v[0];
            SpinEnd = v[1];
            SpinVar = v[2];
        }
    }
    // Must follow the reads, because Reset takes the pending pre-update time from PreUpdateTime.
    Reset();
    return true;
}

// Unlike SerializeProperties this doesn't reset here: both values are looked up afresh on each
// step or draw, so they can change while particles live.
bool PrtSystem::SerializeAnimatable(MarkupNode& node, bool write)
{
    TexEffect::SerializeAnimatable(node, write);
    if (write) {
        scenexml::Write(node, "EmitRate", EmitRate);
        scenexml::Write(node, "Opacity", Opacity);
        return true;
    }
    scenexml::Read(node, "EmitRate", &EmitRate);
    scenexml::Read(node, "Opacity", &Opacity);
    return true;
}

// Frees the pool and both buffers, which stay empty until a Step needs them. The emitter's present
// place becomes the start of its path, so earlier movement emits nothing, and the pre-update is
// due again.
void PrtSystem::Reset()
{
    particles_.clear();
    particles_.shrink_to_fit();
    vertices_.clear();
    vertices_.shrink_to_fit();
    indices_.clear();
    indices_.shrink_to_fit();
    builtQuads_ = 0;
    lastPosition_ = CurrentPosition();
    remainder_ = 0;
    pendingPreUpdate_ = PreUpdateTime;
}

void PrtSystem::SetMaxParticles(int n)
{
    // The buffers are sized from MaxParticles once, when the pool is allocated. Emptying the pool
    // makes the next Step size them by the new limit.
    Reset();
    MaxParticles = ClampMax(n);
}

void PrtSystem::SetShow(bool show)
{
    // Compares with the old Show, so it must come before the base call. Showing an effect that is
    // already visible doesn't restart it.
    if (show && !Show)
        Reset();
    PxObject::SetShow(show);
}

// Makes a still emitter look as if it had moved one unit. With an EnhancedEmitRate of 20 the next
// Step then emits 20 particles more.
void PrtSystem::Touch() { lastPosition_.y += 1; }

void PrtSystem::Update(float dt)
{
    PxObject::Update(dt);
    // One NaN or infinite dt would spread into every particle's position and life, so it counts as
    // no time.
    if (!std::isfinite(dt))
        dt = 0;
    // The first update after a Reset also runs the pre-update time, so the effect appears already
    // under way. The pending time is cleared at once and is not run twice.
    if (pendingPreUpdate_ > 0) {
        if (std::isfinite(pendingPreUpdate_))
            dt += pendingPreUpdate_;
        pendingPreUpdate_ = 0;
    }
    // A dt of three and a half kStep runs three full steps here and the half step below. Short
    // steps keep motion and emission from depending much on the frame rate.
    if (dt > kStep) {
        const double whole = std::floor(static_cast<double>(dt) / kStep);
        int k = whole > kMaxStepsPerUpdate ? kMaxStepsPerUpdate : static_cast<int>(whole);
        for (int i = 0; i < k; ++i)
            Step(kStep);
        dt -= static_cast<float>(k) * kStep;
        // Past the step limit the rest of the time is dropped, not carried over, which bounds the
        // work of one long frame.
        if (whole > kMaxStepsPerUpdate)
            dt = 0;
    }
    // Runs even with dt 0, so the pool gets allocated and movement of the emitter still counts.
    Step(dt);
}

void PrtSystem::Step(float dt)
{
    if (!particles_.empty()) {
        for (Particle& p : particles_) {
            // Written as a negation so that a NaN life counts as dead too.
            if (!(p.RemainingLife > 0))
                continue;
            p.Advance(dt);
            if (!(p.RemainingLife > 0))
                continue;
            const float age = p.LifeSpan - p.RemainingLife;
            // With a FadeInTime of 2, an age of 0.5 gives a quarter of the alpha. While fading in,
            // the fade-out is not applied, even if the two spans overlap in a short life.
            if (FadeInTime > 0 && FadeInTime > age)
                p.Quad.Color[3] *= age / FadeInTime;
            else if (FadeOutTime > 0 && p.RemainingLife < FadeOutTime)
                p.Quad.Color[3] *= p.RemainingLife / FadeOutTime;
        }
    } else if (MaxParticles > 0) {
        const size_t n = static_cast<size_t>(MaxParticles);
        particles_.assign(n, Particle());
        for (Particle& p : particles_) {
            // A zeroed record: no life, no size, no colour.
            p.Quad.Size = {0, 0};
            p.Quad.Color[0] = p.Quad.Color[1] = p.Quad.Color[2] = p.Quad.Color[3] = 0;
        }
        // Each particle has room for one quad: four vertices and six indices. The indices are
        // filled just once, since BuildQuads packs quads from the front and their pattern never
        // changes.
        vertices_.assign(n * 4, SpriteVertex());
        indices_.assign(n * 6, 0);
        BuildQuadIndices(indices_.data(), MaxParticles);
        // Movement between the Reset and this first step would otherwise emit a burst.
        lastPosition_ = CurrentPosition();
    }
    const Vec3 position = CurrentPosition();
    const Vec3 moved = Sub(position, lastPosition_);
    // Fractions carry over between steps. With an EmitRate of 10 and a dt of 0.25 a still emitter
    // gets 2.5, emits two and keeps 0.5; the next step reaches 3 and emits three.
    double amount = static_cast<double>(Length(moved)) * EnhancedEmitRate + static_cast<double>(dt) * EmitRate +
                    remainder_;
    // Nonsense rates (NaN, negative, astronomic) emit nothing rather than
    // poisoning the remainder or overflowing the count.
    if (!std::isfinite(amount) || amount < 0) {
        amount = 0;
        remainder_ = 0;
    }
    const double whole = std::floor(amount);
    // The comparison is made in double before the cast, since a huge value would not fit an int.
    // Any count above the limit is more than the pool can hold anyway.
    const int n = whole > kMaxParticleLimit ? kMaxParticleLimit + 1 : static_cast<int>(whole);
    remainder_ = whole > kMaxParticleLimit ? 0.0f : static_cast<float>(amount - whole);
    if (n < 1) {
        // The distance is already part of the remainder, so the start of the path must move on
        // even when nothing is born, or it would be counted again.
        lastPosition_ = position;
        return;
    }
    Vec3 inherited(0, 0, 0);
    // Moved over dt is the emitter's velocity. Moving 2 units in 0.1 seconds with a factor of 0.5
    // hands new particles a speed of 10. A step without time passes on nothing, which avoids
    // dividing by zero.
    if (dt > 0 && EnhancedEmitVelocity > 0)
        inherited = Mul(moved, EnhancedEmitVelocity / dt);
    InitParticle(n, inherited);
    // Must follow InitParticle, which spreads the births between lastPosition_ and the present
    // position.
    lastPosition_ = position;
}

bool PrtSystem::DrawLife(float* life) const
{
    *life = ParticleRandom() * LifeSpanVar + LifeSpan;
    // With a LifeSpan of 1 and a variance of 2, a draw of -1 gives -1, and the plain LifeSpan of 1
    // is used instead.
    if (!(*life > 0))
        *life = LifeSpan;
    // No life to live: the birth is skipped (its rates would divide by zero)
    // and the slot stays free.
    return *life > 0 && std::isfinite(*life);
}

void PrtSystem::DrawAlphaAndColour(Particle& p, float inv) const
{
    p.Alpha = Clamp01(ParticleRandom() * AlphaVar + AlphaStart);
    p.Quad.Color[3] = p.Alpha;
    // One draw serves all three channels, so they vary together along ColorVar.
    const float rc = ParticleRandom();
    p.Quad.Color[0] = Clamp01(rc * ColorVar.x + ColorStart.x);
    p.Quad.Color[1] = Clamp01(rc * ColorVar.y + ColorStart.y);
    p.Quad.Color[2] = Clamp01(rc * ColorVar.z + ColorStart.z);
    // The rates come from the plain start and end, without the drawn variation, so a particle born
    // brighter stays brighter by that amount at its end. Clamping happens only at birth.
    p.ColorRate[0] = (ColorEnd.x - ColorStart.x) * inv;
    p.ColorRate[1] = (ColorEnd.y - ColorStart.y) * inv;
    p.ColorRate[2] = (ColorEnd.z - ColorStart.z) * inv;
}

PrtSystem::EmitFrame PrtSystem::EmitFrameAlong(const Vec3& axis)
{
    const float length = Length(axis);
    // An axis without length has no direction, so straight up takes its place and the division is
    // avoided.
    const Vec3 d = length > 0 ? Mul(axis, 1.0f / length) : Vec3(0, 1, 0);
    const Vec3 x = Cross(d, Vec3(d.y, d.z, -d.x));
    return {x, d, Cross(x, d)};
}

// ConeAngle is in degrees and measured from the axis to the side, so 30 spans 60 across. With 0
// the local vector is (0, 1, 0), the axis itself.
Vec3 PrtSystem::DrawConeDirection(const EmitFrame& frame) const
{
    const float phi = ParticleRandom() * 2 * kPi;
    const float theta = ParticleRandom() * ConeAngle * kPi / 180.0f;
    const Vec3 local(std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta));
    return Add(Add(Mul(frame.X, local.x), Mul(frame.Y, local.y)), Mul(frame.Z, local.z));
}

// Takes free slots from the front until count births are used up or the slots run out; births
// without a slot are dropped. v is the velocity inherited from the emitter.
void PrtSystem::InitParticle(int count, const Vec3& v)
{
    if (count < 1 || particles_.empty())
        return;
    // Half the box's extent and its centre turn a draw from -1 to 1 into a place in the box. For
    // -1 to 3 they are 2 and 1, so the draw covers exactly -1 to 3.
    const Vec3 h = Mul(Sub(BBoxMax, BBoxMin), 0.5f);
    const Vec3 c = Mul(Add(BBoxMin, BBoxMax), 0.5f);
    const Vec3 position = CurrentPosition();
    // Spreads the births along the path since the last step. Four births over 8 units start at 0,
    // 2, 4 and 6, so a fast emitter leaves a trail rather than clumps.
    const Vec3 pathStep = Mul(Sub(position, lastPosition_), 1.0f / static_cast<float>(count));
    Vec3 running = lastPosition_;
    // In local space the world matrix is applied when drawing, so the direction must not go
    // through it here as well.
    const Vec3 axis = InLocalSpace ? EmitDir : TransformDir(WorldTransform, EmitDir);
    // The length carries both the world scale and the length of EmitDir, and multiplies sizes,
    // speeds and gravity. An EmitDir of (0, 2, 0) doubles them all; a zero one makes them zero.
    const float scale = Length(axis);
    const EmitFrame frame = EmitFrameAlong(axis);
    const int slots = static_cast<int>(particles_.size());
    for (int i = 0; count > 0 && i < slots && i < MaxParticles; ++i) {
        Particle& p = particles_[static_cast<size_t>(i)];
        if (p.RemainingLife > 0)
            continue;
        float life = 0;
        if (!DrawLife(&life)) {
            // A failed draw still uses up a birth, but leaves the slot for the next one.
            --count;
            continue;
        }
        // Clears whatever the slot's previous particle left behind.
        p = Particle();
        p.RemainingLife = p.LifeSpan = life;
        const float inv = 1.0f / life;
        DrawAlphaAndColour(p, inv);
        // A negative middle means none: alpha runs straight from start to end. Otherwise each leg
        // has half the life, hence the factor 2. With a life of 2 going 0, 1, 0 the rates are 1
        // and -1 per second.
        if (AlphaMiddle < 0) {
            p.AlphaRate1 = p.AlphaRate2 = (AlphaEnd - AlphaStart) * inv;
        } else {
            p.AlphaRate1 = 2 * (AlphaMiddle - AlphaStart) * inv;
            p.AlphaRate2 = 2 * (AlphaEnd - AlphaMiddle) * inv;
        }
        const float rs = ParticleRandom();
        p.Quad.Size = {(rs * SizeVar.x + SizeStart.x) * scale, (rs * SizeVar.y + SizeStart.y) * scale};
        p.Quad.CenterOffset = {0, 0};
        // The middle size is left out only when both axes are negative; one negative axis alone is
        // used as a real size.
        if (SizeMiddle.x < 0 && SizeMiddle.y < 0) {
            p.SizeRate1 = p.SizeRate2 = {(SizeEnd.x - SizeStart.x) * inv * scale,
                                         (SizeEnd.y - SizeStart.y) * inv * scale};
        } else {
            p.SizeRate1 = {2 * (SizeMiddle.x - SizeStart.x) * inv * scale,
                           2 * (SizeMiddle.y - SizeStart.y) * inv * scale};
            p.SizeRate2 = {2 * (SizeEnd.x - SizeMiddle.x) * inv * scale, 2 * (SizeEnd.y - SizeMiddle.y) * inv * scale};
        }
        p.Jitter = SpeedVar * scale;
        const Vec3 dir = DrawConeDirection(frame);
        p.Velocity = Mul(Add(Mul(dir, Speed), v), scale);
        Vec3 at;
        at.x = ParticleRandom() * h.x + c.x;
        at.y = ParticleRandom() * h.y + c.y;
        at.z = ParticleRandom() * h.z + c.z;
        // In world space the box offset is turned with the emitter and set down on its path. In
        // local space the particle stays relative to the emitter and the path plays no part.
        if (!InLocalSpace) {
            at = Add(TransformDir(WorldTransform, at), running);
            p.PreviousPosition = at;
        }
        p.Quad.Position = at;
        running = Add(running, pathStep);
        p.Acceleration = Mul(GravityStart, scale);
        // Brings the acceleration from GravityStart to GravityEnd over exactly one life.
        p.AccelerationRate = Mul(Sub(GravityEnd, GravityStart), inv * scale);
        p.Spin = ParticleRandom() * SpinVar + SpinStart;
        p.SpinRate = (SpinEnd - SpinStart) * inv;
        --count;
        // Called last, with the record complete, so an override sees final values and can change
        // them.
        OnParticleInit(p);
    }
}

// Writes visible particles one after another from the front of the vertex buffer, whatever their
// slots, and returns their number. Dead and fully transparent ones take no room.
int PrtSystem::BuildQuads()
{
    builtQuads_ = 0;
    if (particles_.empty())
        return 0;
    Vec3 right(0, 0, 0), up(0, 0, 0);
    // The axes are worked out once, from the first slot's quad, and shared by all particles.
    particles_[0].Quad.GetBillboardAxes(right, up, BillboardType);
    if (InLocalSpace) {
        // Local-space vertices go through the world matrix when drawn. Taking the axes through its
        // inverse first makes the quads face the right way afterwards, and normalising removes the
        // scale. If the inverse isn't finite, the axes stay as they are.
        Matrix inverse;
        MatrixInverse(WorldTransform, inverse);
        if (inverse.IsFinite()) {
            right = Normalize(TransformDir(inverse, right));
            up = Normalize(TransformDir(inverse, up));
        }
    }
    const Vec3 n = Cross(right, up);
    int quads = 0;
    for (Particle& p : particles_) {
        if (!(p.RemainingLife > 0) || !(p.Quad.Color[3] > 0))
            continue;
        Vec3 r = right, u = up;
        if (AlignToVelocity) {
            // Removes the part of the velocity along the quad's normal, leaving its direction
            // within the quad's plane. A particle flying straight along the normal has none and
            // keeps the shared axes.
            const Vec3 w = Sub(p.Velocity, Mul(n, Dot(n, p.Velocity)));
            const float wl = Length(w);
            if (wl > 0) {
                r = Mul(w, 1.0f / wl);
                if (BillboardType == 0)
                    u = Cross(n, r);
            }
        }
        if (p.Spin != 0) {
            const float half = p.Spin * kPi / 360.0f;
            r = Rotate(r, n, half);
            // Rebuilt from the turned right axis so that the two stay perpendicular.
            u = Cross(n, r);
        }
        const float alpha = p.Quad.Color[3];
        // Opacity is mixed in only while the vertices are built and the old alpha is put back.
        // Otherwise drawing twice without an update would apply it twice.
        p.Quad.Color[3] = alpha * Opacity;
        p.Quad.BuildVertices(&vertices_[static_cast<size_t>(quads) * 4], r, u, uvOffset, uvSize);
        p.Quad.Color[3] = alpha;
        ++quads;
    }
    builtQuads_ = quads;
    return quads;
}

void PrtSystem::Render()
{
    if (!particles_.empty() && Opacity > 0) {
        // Built before BeginRender, so no render state is set up when nothing is visible.
        const int quads = BuildQuads();
        if (quads > 0 && BeginRender()) {
            if (DxDevice* device = DxDevice::Get()) {
                // World-space particles already hold world coordinates, so a matrix left over from
                // an earlier draw must be cleared.
                if (InLocalSpace)
                    device->SetTransform(kTsWorld, &WorldTransform);
                else
                    device->ResetTransform(kTsWorld);
            }
            DrawPasses([&](DxDevice* device) {
                // Only the packed front of the buffers is drawn, at two triangles per quad.
                device->DrawIndexedPrimitiveUP(kPtTriangleList, vertices_.data(), SpriteVertex::Declaration(),
                                               indices_.data(), false, 0, quads * 2);
            });
            EndRender();
        }
    }
    // Runs even when no particle was drawn.
    PxObject::Render();
}

int PrtSystem::GetLiveCount() const
{
    int n = 0;
    for (const Particle& p : particles_)
        n += p.RemainingLife > 0 ? 1 : 0;
    return n;
}

// Takes over the settings but no particles. MaxParticles is assigned directly, and the closing
// Reset drops buffers of the old size and takes up the copied PreUpdateTime.
void PrtSystem::CopyFrom(const PrtSystem& other)
{
    TexEffect::CopyFrom(other);
    EmitRate = other.EmitRate;
    EnhancedEmitRate = other.EnhancedEmitRate;
    EnhancedEmitVelocity = other.EnhancedEmitVelocity;
    LifeSpan = other.LifeSpan;
    LifeSpanVar = other.LifeSpanVar;
    FadeInTime = other.FadeInTime;
    FadeOutTime = other.FadeOutTime;
    AlphaStart = other.AlphaStart;
    AlphaMiddle = other.AlphaMiddle;
    AlphaEnd = other.AlphaEnd;
    AlphaVar = other.AlphaVar;
    Speed = other.Speed;
    SpeedVar = other.SpeedVar;
    SpinStart = other.SpinStart;
    SpinEnd = other.SpinEnd;
    SpinVar = other.SpinVar;
    Opacity = other.Opacity;
    SizeStart = other.SizeStart;
    SizeMiddle = other.SizeMiddle;
    SizeEnd = other.SizeEnd;
    SizeVar = other.SizeVar;
    ColorStart = other.ColorStart;
    ColorEnd = other.ColorEnd;
    ColorVar = other.ColorVar;
    GravityStart = other.GravityStart;
    GravityEnd = other.GravityEnd;
    BBoxMin = other.BBoxMin;
    BBoxMax = other.BBoxMax;
    ConeAngle = other.ConeAngle;
    EmitDir = other.EmitDir;
    PreUpdateTime = other.PreUpdateTime;
    InLocalSpace = other.InLocalSpace;
    AlignToVelocity = other.AlignToVelocity;
    MaxParticles = other.MaxParticles;
    Reset();
}

// The copy begins with an empty pool and its pre-update still to run, whatever state the source is
// in.
PxObject* PrtSystem::Clone() const
{
    PrtSystem* copy = new PrtSystem(MaxParticles);
    copy->CopyFrom(*this);
    return copy;
}

void PrtSystem::GetRenderStats(int32_t counters[4]) const
{
    TexEffect::GetRenderStats(counters);
    // These two counters go by MaxParticles even before the buffers exist, while the last one
    // counts the particle records actually held.
    counters[1] += MaxParticles * 96;
    counters[2] += MaxParticles * 12;
    counters[3] += static_cast<int32_t>(particles_.size() * sizeof(Particle) + sizeof(PrtSystem));
}
