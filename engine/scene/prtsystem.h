#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/spritequad.h"
#include "engine/scene/texeffect.h"

// One particle slot: its quad first, then its life and how each quantity
// changes per second. A slot whose remaining life is 0 or less is free.
struct Particle {
    SpriteQuad Quad;
    float RemainingLife = 0;
    float LifeSpan = 0;
    float Alpha = 0;
    float AlphaRate1 = 0;
    float AlphaRate2 = 0;
    float Jitter = 0;
    float Spin = 0;
    float SpinRate = 0;
    FxVec2 SizeRate1{0, 0};
    FxVec2 SizeRate2{0, 0};
    float ColorRate[3] = {0, 0, 0};
    Vec3 Velocity{0, 0, 0};
    Vec3 Acceleration{0, 0, 0};
    Vec3 AccelerationRate{0, 0, 0};
    Vec3 PreviousPosition{0, 0, 0};

    // Moves, ages and fades the particle by dt (velocity jitter draws three
    // random numbers when the amplitude is above 0).
    void Advance(float dt);
};

// Emits, simulates and draws camera-facing particles: births by time
// (EmitRate) and by distance moved (EnhancedEmitRate), randomised life,
// alpha, colour, size, direction, position and spin, fixed steps of at most
// 0.1 s, all quads drawn from memory in one indexed draw.
class PrtSystem : public TexEffect {
public:
    static constexpr PxTypeId kTypeId{34, 32};
    // 16-bit indices address at most 65,536 vertices, four per particle.
    static constexpr int kMaxParticleLimit = 16383;
    static constexpr float kStep = 0.1f;
    // A frame longer than ten seconds (a stalled program, a huge pre-update
    // time) is simulated only up to them; the rest is dropped. Effects live
    // for well under that, so nothing visible is lost.
    static constexpr int kMaxStepsPerUpdate = 100;

    explicit PrtSystem(int maxParticles = 100);
    ~PrtSystem() override = default;

    // TexEffect keys, then the particle keys; a read ends with Reset.
    bool SerializeProperties(MarkupNode& node, bool write) override;
    // TexEffect keys, then "EmitRate" and "Opacity".
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    void Update(float dt) override;
    void Render() override;
    // Shown again after being hidden: starts afresh.
    void SetShow(bool show) override;
    // The next step sees the emitter as moved one unit up.
    void Touch() override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "PrtSystem"; }
    PxObject* Clone() const override;
    void GetRenderStats(int32_t counters[4]) const override;

    // Frees every particle; the next step starts empty after PreUpdateTime.
    virtual void Reset();
    // Reset, then n slots (capped to what 16-bit indices can draw).
    virtual void SetMaxParticles(int n);
    // Births up to count particles into free slots, spread along the path
    // the emitter moved during the step, each with velocity v added.
    virtual void InitParticle(int count, const Vec3& v);
    virtual void OnParticleInit(Particle&) {}

    // One simulation step: advance, fade, emit.
    virtual void Step(float dt);

    void CopyFrom(const PrtSystem& other);
    int GetMaxParticles() const { return MaxParticles; }
    int GetLiveCount() const;
    const std::vector<Particle>& Particles() const { return particles_; }
    std::vector<Particle>& Particles() { return particles_; }
    const std::vector<SpriteVertex>& Vertices() const { return vertices_; }
    // Quads built by the last Render.
    int GetBuiltQuadCount() const { return builtQuads_; }
    // Fills the vertex array from the live particles; answers the quads.
    int BuildQuads();
    float GetEmissionRemainder() const { return remainder_; }
    float GetPendingPreUpdate() const { return pendingPreUpdate_; }

    float EmitRate = 0;
    float EnhancedEmitRate = 0;
    float EnhancedEmitVelocity = 0;
    float LifeSpan = 0;
    float LifeSpanVar = 0;
    float FadeInTime = 0;
    float FadeOutTime = 0;
    float AlphaStart = 1;
    float AlphaMiddle = -1;
    float AlphaEnd = 0;
    float AlphaVar = 0;
    float Speed = 0;
    float SpeedVar = 0;
    float SpinStart = 0;
    float SpinEnd = 0;
    float SpinVar = 0;
    float Opacity = 1;
    FxVec2 SizeStart{1, 1};
    FxVec2 SizeMiddle{-1, -1};
    FxVec2 SizeEnd{1, 1};
    FxVec2 SizeVar{0, 0};
    Vec3 ColorStart{1, 1, 1};
    Vec3 ColorEnd{1, 1, 1};
    Vec3 ColorVar{0, 0, 0};
    Vec3 GravityStart{0, 0, 0};
    Vec3 GravityEnd{0, 0, 0};
    Vec3 BBoxMin{0, 0, 0};
    Vec3 BBoxMax{0, 0, 0};
    float ConeAngle = 180;
    Vec3 EmitDir{0, 1, 0};
    float PreUpdateTime = 0;
    bool InLocalSpace = false;
    bool AlignToVelocity = false;

protected:
    // The first draws of every kind of birth: the life (false when there is
    // none to live), then the birth alpha and the colour with its rates.
    // The alpha rates are the caller's.
    bool DrawLife(float* life) const;
    void DrawAlphaAndColour(Particle& p, float inv) const;

    // The frame a particle leaves in: Y the emit axis made unit (up for a
    // zero axis), X and Z across it.
    struct EmitFrame {
        Vec3 X;
        Vec3 Y;
        Vec3 Z;
    };
    static EmitFrame EmitFrameAlong(const Vec3& axis);
    // A random direction at most ConeAngle degrees off frame.Y, as long as
    // the frame's axes make it.
    Vec3 DrawConeDirection(const EmitFrame& frame) const;

    int MaxParticles = 100;
    Vec3 lastPosition_{0, 0, 0};

private:
    Vec3 CurrentPosition() const;

    std::vector<Particle> particles_;
    std::vector<SpriteVertex> vertices_;
    std::vector<uint16_t> indices_;
    float remainder_ = 0;
    float pendingPreUpdate_ = 0;
    int builtQuads_ = 0;
};

// R = 1 - 2r/32767 for one draw r of the process-wide generator: [-1, 1].
float ParticleRandom();
