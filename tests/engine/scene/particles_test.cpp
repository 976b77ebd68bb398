/*
 * Runs particle systems and radiance trails through chosen time steps and checks what is born, how
 * it ages and what reaches the device. Motion comes from SetTransform followed by Update, and
 * drawing is judged by the calls the fixture's device records during Render. Births draw from the
 * global random generator, so tests that need exact values seed it themselves and replay the same
 * draws on a local generator. Tests that call InitParticle directly first run Update(0), which
 * allocates the particles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "Vexo/base/random15.h"
#include "effecttesting.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/prtsystem.h"
#include "engine/scene/radiance.h"

namespace {

// Records the length of every simulation step.
class StepLog : public PrtSystem {
public:
    // Update reaches this override for the pieces it cuts a frame into, which makes the split
    // visible. Passing the step on to the base keeps the simulation itself unchanged.
    void Step(float dt) override
    {
        steps.push_back(dt);
        PrtSystem::Step(dt);
    }
    std::vector<float> steps;
};

// The translation sits in row 3; the other elements stay as the default constructor leaves them.
Matrix At(float x, float y, float z)
{
    Matrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

class ParticleTest : public ::testing::Test {
protected:
    // Reseeding before each test keeps its draws independent of the tests that ran earlier.
    void SetUp() override { Random15::SeedGlobal(12345); }
    EffectFixture f;
};

// An update earns 0.016 * 10 = 0.16 of a particle, so a birth falls due every 6.25 updates and the
// gaps must be 6 or 7. Dropping the remainder at each birth would give a steady 7 and only 28
// births in 200 frames.
TEST_F(ParticleTest, TimedEmissionCarriesTheFraction)
{
    PrtSystem p(100);
    p.EmitRate = 10;
    // Far longer than the 3.2 s simulated: nothing dies, and a rise in the live count can only be
    // a birth.
    p.LifeSpan = 100;
    std::vector<int> gaps;
    int last = 0, born = 0, lastBirth = -1;
    for (int frame = 0; frame < 200; ++frame) {
        p.Update(0.016f);
        const int now = p.GetLiveCount();
        ASSERT_LE(now - last, 1) << "two births in one update at frame " << frame;
        if (now > last) {
            // The first birth has no predecessor and yields no gap.
            if (lastBirth >= 0)
                gaps.push_back(frame - lastBirth);
            lastBirth = frame;
            ++born;
        }
        last = now;
    }
    ASSERT_GE(gaps.size(), 10u);
    for (int g : gaps)
        EXPECT_TRUE(g == 6 || g == 7) << g;
    EXPECT_EQ(born, 32);  // 3.2 s at 10 per second
}

// Moving 3 units at 2 births per unit owes 6 particles. They lie at 0, 0.5 and so on up to 2.5,
// starting at the old position and stopping short of the new one.
TEST_F(ParticleTest, DistanceEmissionSpreadsAlongThePath)
{
    PrtSystem p(100);
    p.EnhancedEmitRate = 2;
    p.LifeSpan = 100;
    p.Update(0.016f);  // allocates at the origin
    EXPECT_EQ(p.GetLiveCount(), 0);
    p.SetTransform(At(3, 0, 0));
    p.Update(0.016f);
    ASSERT_EQ(p.GetLiveCount(), 6);
    // Each is born at the running position (box empty), 0.5 apart from 0.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(p.Particles()[i].Quad.Position.x, 0.5f * i, 1e-5) << i;
    p.Update(0.016f);  // standing: no more
    EXPECT_EQ(p.GetLiveCount(), 6);
}

TEST_F(ParticleTest, LongFramesRunInTenthSecondSteps)
{
    // A frame of 0.35 s splits into three steps of 0.1 and a remainder of 0.05, while a frame of
    // zero length still runs one step of zero.
    struct Case {
        float preUpdate, dt;
        std::vector<float> steps;
    } cases[] = {
        {0, 0.35f, {0.1f, 0.1f, 0.1f, 0.05f}},
        {0, 0.05f, {0.05f}},
        {0, 0.0f, {0.0f}},
        {2, 0.016f, std::vector<float>(20, 0.1f)},
    };
    // Two seconds of pre-update make twenty steps of 0.1, and the frame's own 0.016 follows as the
    // twenty-first.
    cases[3].steps.push_back(0.016f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preUpdate << " + " << c.dt);
        StepLog p;
        p.PreUpdateTime = c.preUpdate;
        // The pre-update time is set before the reset because the reset is what makes the
        // pre-update due.
        p.Reset();
        p.Update(c.dt);
        ASSERT_EQ(p.steps.size(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_NEAR(p.steps[i], c.steps[i], 1e-5) << i;
        // The pre-update runs once per reset only.
        p.steps.clear();
        p.Update(0.016f);
        EXPECT_EQ(p.steps.size(), 1u);
    }
}

TEST_F(ParticleTest, HostileFramesAndValuesStayBounded)
{
    StepLog p;
    p.EmitRate = 1e30f;
    p.LifeSpan = 1;
    const auto start = std::chrono::steady_clock::now();
    // At 0.1 s a step this frame would need ten billion steps; without the cap the call would not
    // return in any useful time.
    p.Update(1e9f);
    EXPECT_LE(p.steps.size(), static_cast<size_t>(PrtSystem::kMaxStepsPerUpdate) + 1);
    p.Update(NAN);
    p.Update(INFINITY);
    EXPECT_LE(p.GetLiveCount(), 100);
    (void)start;

    struct Case {
        const char* key;
        const char* value;
    } cases[] = {{"EmitRate", "nan"}, {"EmitRate", "-5"}, {"EmitRate", "inf"}, {"LifeSpan", "nan"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::string("=") + c.value);
        PrtSystem q(50);
        MarkupNode anim = Element("PrtSystem", {{c.key, c.value}});
        // Passing false reads the values from the node; true would write them to it.
        q.SerializeAnimatable(anim, false);
        q.SerializeProperties(anim, false);
        // This case sets no emission rate in its node, so one is given here to cause births that
        // use the life span just read.
        if (std::string(c.key) == "LifeSpan")
            q.EmitRate = 100;
        for (int i = 0; i < 5; ++i)
            q.Update(0.1f);
        EXPECT_LE(q.GetLiveCount(), 50);
        // Nothing is asserted about the drawing; the call only has to return.
        q.Render();
    }
}

// The last case is the control: 100 per second for 0.1 s gives 10 births, exactly filling the ten
// slots. The same rate with a life of zero or less must leave none.
TEST_F(ParticleTest, NoLifeMeansNoBirth)
{
    struct Case {
        float life, var;
        int alive;
    } cases[] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 10}};
    for (const Case& c : cases) {
        PrtSystem p(10);
        p.LifeSpan = c.life;
        p.LifeSpanVar = c.var;
        p.EmitRate = 100;
        p.Update(0.1f);
        EXPECT_EQ(p.GetLiveCount(), c.alive) << c.life;
        for (const Particle& q : p.Particles())
            EXPECT_TRUE(std::isfinite(q.AlphaRate1) && std::isfinite(q.SizeRate1.x));
    }
}

TEST_F(ParticleTest, ANegativeDrawnLifeFallsBackToTheLifeSpan)
{
    // LifeSpan 1 with a variation of 2: a draw of R = -0.75 gives -0.5, and
    // the particle lives the plain life span instead; R = +0.5 gives 2.
    struct Case {
        bool low;
        float life;
    } cases[] = {{true, 1.0f}, {false, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low ? "drawn -0.5" : "drawn 2");
        // A seed whose first draw gives the wanted factor.
        uint32_t seed = 1;
        // Tries seeds in turn until the first draw falls in the wanted range; the assertion below
        // ends the search if none does.
        for (;; ++seed) {
            Random15 r(seed);
            // Maps a draw of 0 to +1 and a draw of 32767 to -1.
            const float R = 1.0f - 2.0f * static_cast<float>(r.Next()) / 32767.0f;
            // The low range makes R * 2 + 1 at most -0.5. The high one keeps it between 2 and
            // 2.02, within the 0.03 allowed against the table's rounded value.
            if (c.low ? R <= -0.75f : (R >= 0.5f && R < 0.51f))
                break;
            ASSERT_LT(seed, 1000000u);
        }
        Random15 r(seed);
        const float R = 1.0f - 2.0f * static_cast<float>(r.Next()) / 32767.0f;
        const float expected = c.low ? 1.0f : R * 2 + 1;
        PrtSystem p(2);
        p.LifeSpan = 1;
        p.LifeSpanVar = 2;
        p.Update(0);  // allocate
        // Seeded after the allocating update and right before the birth, so that the birth's first
        // draw is the one the search examined. Any draw in between would shift it.
        Random15::SeedGlobal(seed);
        p.InitParticle(1, Vec3(0, 0, 0));
        ASSERT_EQ(p.GetLiveCount(), 1);
        EXPECT_FLOAT_EQ(p.Particles()[0].LifeSpan, expected);
        EXPECT_FLOAT_EQ(p.Particles()[0].RemainingLife, expected);
        EXPECT_NEAR(expected, c.life, 0.03f);
    }
}

TEST_F(ParticleTest, ConeAngleNarrowsOrSpreadsTheDirections)
{
    struct Case {
        float cone;
        bool downwards;  // some particles leave against EmitDir
    } cases[] = {{0, false}, {30, false}, {180, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cone);
        PrtSystem p(400);
        p.LifeSpan = 10;
        p.Speed = 3;
        p.ConeAngle = c.cone;
        p.EmitDir = Vec3(0, 1, 0);
        p.Update(0);
        p.InitParticle(400, Vec3(0, 0, 0));
        ASSERT_EQ(p.GetLiveCount(), 400);
        float lowest = 1;
        for (const Particle& q : p.Particles()) {
            EXPECT_NEAR(fxvec::Length(q.Velocity), 3.0f, 1e-4);
            // The emission direction is the unit y axis and the speed is 3, so this quotient is
            // the cosine of the angle between the two.
            const float cosine = q.Velocity.y / 3.0f;
            lowest = std::min(lowest, cosine);
            if (c.cone == 0) {
                EXPECT_NEAR(q.Velocity.x, 0, 1e-5);
                EXPECT_NEAR(q.Velocity.z, 0, 1e-5);
            }
        }
        if (c.downwards) {
            // Angles spread evenly up to 180 degrees pass 154, where the cosine drops below -0.9,
            // about once in seven births. Among 400 particles some are bound to get there in
            // practice.
            EXPECT_LT(lowest, -0.9f) << "the whole sphere";
        } else {
            // For a cone of 30 degrees no cosine may fall below about 0.866, less a small
            // allowance for rounding.
            EXPECT_GE(lowest, std::cos(c.cone * 3.14159265f / 180) - 1e-4f) << "inside the cone";
        }
    }
}

TEST_F(ParticleTest, SlotCountIsCappedForSixteenBitIndices)
{
    // The limit works from above only: 16384 drops to 16383, while 0 and -5 pass through
    // unchanged. With four corners to a quad, 16383 slots use 65532 vertices, and the last index,
    // 65531, fits in sixteen bits.
    struct Case {
        int requested, kept;
    } cases[] = {{100, 100}, {16383, 16383}, {16384, 16383}, {1000000, 16383}, {0, 0}, {-5, -5}};
    for (const Case& c : cases) {
        PrtSystem p(10);
        MarkupNode node = Element("PrtSystem", {{"MaxParticles", std::to_string(c.requested)}});
        p.SerializeProperties(node, false);
        EXPECT_EQ(p.GetMaxParticles(), c.kept) << c.requested;
    }
    // The constructor applies the same limit as the serialized key.
    PrtSystem big(16384);
    EXPECT_EQ(big.GetMaxParticles(), PrtSystem::kMaxParticleLimit);
}

TEST_F(ParticleTest, ABirthDrawsTenNumbersInOrder)
{
    PrtSystem p(4);
    p.LifeSpan = 2;
    p.LifeSpanVar = 0.5f;
    p.AlphaStart = 0.5f;
    p.AlphaVar = 0.25f;
    p.ColorStart = Vec3(0.5f, 0.5f, 0.5f);
    p.ColorVar = Vec3(0.25f, 0.5f, 0.125f);
    p.SizeStart = {2, 3};
    p.SizeVar = {1, 0.5f};
    p.ConeAngle = 90;
    p.Speed = 4;
    p.BBoxMin = Vec3(-1, -2, -3);
    p.BBoxMax = Vec3(1, 2, 3);
    p.SpinStart = 10;
    p.SpinVar = 20;
    p.Update(0);  // allocate
    // The seed must follow the allocating update, or the replay below would start at a different
    // draw.
    Random15::SeedGlobal(777);
    p.InitParticle(1, Vec3(0, 0, 0));
    // Replays the birth's draws on a second generator with the same seed. The order is part of
    // what is tested: one draw more or fewer shifts every value after it. All colour channels
    // share one draw and both size axes share another, which is how ten draws suffice.
    Random15 r(777);
    auto R = [&] { return 1.0f - 2.0f * r.Next() / 32767.0f; };
    const float life = R() * 0.5f + 2;
    const float alpha = R() * 0.25f + 0.5f;
    const float rc = R();
    const float rs = R();
    // Not compared with anything, but it must be drawn to keep the later values in step.
    const float phi = R() * 2 * 3.14159265358979f;
    const float theta = R() * 90 * 3.14159265358979f / 180;
    // The box is centred on zero with half sizes 1, 2 and 3, which scale the three draws.
    // Declarators are evaluated left to right, so x, y and z take them in that order.
    const float x = R() * 1, y = R() * 2, z = R() * 3;
    const float spin = R() * 20 + 10;
    const Particle& q = p.Particles()[0];
    EXPECT_FLOAT_EQ(q.LifeSpan, life);
    EXPECT_FLOAT_EQ(q.Alpha, alpha);
    EXPECT_FLOAT_EQ(q.Quad.Color[0], rc * 0.25f + 0.5f);
    EXPECT_FLOAT_EQ(q.Quad.Color[1], std::min(1.0f, std::max(0.0f, rc * 0.5f + 0.5f)));
    EXPECT_FLOAT_EQ(q.Quad.Size.x, rs * 1 + 2);
    EXPECT_FLOAT_EQ(q.Quad.Size.y, rs * 0.5f + 3);
    // EmitDir (0, 1, 0): X = (0, 0, -1) x ... as the basis gives; check the
    // speed and the cone angle instead of the basis itself.
    EXPECT_NEAR(fxvec::Length(q.Velocity), 4.0f, 1e-4);
    // The azimuth does not affect the part along the emission direction, and the cosine is the
    // same for a negative angle.
    EXPECT_NEAR(q.Velocity.y, 4 * std::cos(theta), 1e-4);
    (void)phi;
    EXPECT_FLOAT_EQ(q.Quad.Position.x, x);
    EXPECT_FLOAT_EQ(q.Quad.Position.y, y);
    EXPECT_FLOAT_EQ(q.Quad.Position.z, z);
    EXPECT_FLOAT_EQ(q.Spin, spin);
}

TEST_F(ParticleTest, DrawsLiveQuadsOnlyAndNothingAtZeroOpacity)
{
    PrtSystem p(8);
    p.EmitRate = 30;
    p.LifeSpan = 10;
    p.AlphaEnd = 1;
    p.Update(0.1f);
    ASSERT_EQ(p.GetLiveCount(), 3);
    f.device.ClearCalls();
    p.Render();
    EXPECT_EQ(p.GetBuiltQuadCount(), 3);
    // 0.1 s at 30 per second gives three births in eight slots. Two triangles for each of the
    // three quads make the 6 in the recorded call.
    EXPECT_TRUE(f.device.Called("DrawIndexedPrimitiveUP 3 0 0 6 24"));
    p.Opacity = 0;
    f.device.ClearCalls();
    p.Render();
    EXPECT_EQ(f.device.Count("DrawIndexedPrimitiveUP"), 0);
    p.Update(0.1f);
    EXPECT_EQ(p.GetLiveCount(), 6) << "particles keep simulating";
}

TEST_F(ParticleTest, OlderKeysAndPairsRead)
{
    PrtSystem p;
    // A marker value: the three-number Size below must leave the middle size alone.
    p.SizeMiddle = {7, 7};
    // In "2 4 0" the numbers go to start, end and variation, with 2 filling both axes of the start
    // size. In the pair "3 1" the second number is the variation, and the lone "5" leaves the
    // speed's variation at 0.
    MarkupNode node = Element("PrtSystem", {{"Size", "2 4 0"}, {"Spin", "1 2"}, {"LifeSpan", "3 1"}, {"Speed", "5"}});
    p.SerializeProperties(node, false);
    EXPECT_FLOAT_EQ(p.SizeStart.x, 2);
    EXPECT_FLOAT_EQ(p.SizeStart.y, 2);
    EXPECT_FLOAT_EQ(p.SizeEnd.y, 4);
    EXPECT_FLOAT_EQ(p.SizeVar.x, 0);
    EXPECT_FLOAT_EQ(p.SizeMiddle.x, 7);
    EXPECT_FLOAT_EQ(p.SpinEnd, 0) << "two numbers leave the spins alone";
    EXPECT_FLOAT_EQ(p.LifeSpan, 3);
    EXPECT_FLOAT_EQ(p.LifeSpanVar, 1);
    EXPECT_FLOAT_EQ(p.Speed, 5);
    EXPECT_FLOAT_EQ(p.SpeedVar, 0);

    // A round trip keeps every key.
    PrtSystem a(64);
    a.ColorStart = Vec3(1, 0.25f, 0.125f);
    a.BBoxMin = Vec3(-1, 0, -1);
    a.AlphaMiddle = 0.5f;
    a.InLocalSpace = true;
    a.SizeEnd = {3, 4};
    MarkupNode out("PrtSystem");
    a.SerializeProperties(out, true);
    // Begins with its defaults, so 64 and the other changed values have to travel through the
    // node.
    PrtSystem b;
    b.SerializeProperties(out, false);
    EXPECT_EQ(b.GetMaxParticles(), 64);
    EXPECT_EQ(b.ColorStart, a.ColorStart);
    EXPECT_EQ(b.BBoxMin, a.BBoxMin);
    EXPECT_FLOAT_EQ(b.AlphaMiddle, 0.5f);
    EXPECT_TRUE(b.InLocalSpace);
    EXPECT_FLOAT_EQ(b.SizeEnd.y, 4);
}

// With a life of 1 s, alpha climbs from 0 to 0.5 in the first half and returns to 0 in the second,
// a rate of 1 per second both ways. At age 0.5 it is 0.5, and at age 0.9 it is down to 0.1.
TEST_F(ParticleTest, MiddleAlphaRisesAndFalls)
{
    PrtSystem p(1);
    p.LifeSpan = 1;
    p.AlphaStart = 0;
    p.AlphaMiddle = 0.5f;
    p.AlphaEnd = 0;
    p.EmitRate = 10;
    p.Update(0.1f);
    ASSERT_EQ(p.GetLiveCount(), 1);
    // The particle was born in the update above without ageing in it, so the five updates that
    // follow bring it to exactly half its life. Emission stops so that nothing else is born.
    p.EmitRate = 0;
    for (int i = 0; i < 5; ++i)
        p.Update(0.1f);
    EXPECT_NEAR(p.Particles()[0].Alpha, 0.5f, 1e-4);
    for (int i = 0; i < 4; ++i)
        p.Update(0.1f);
    EXPECT_NEAR(p.Particles()[0].Alpha, 0.1f, 1e-4);
}

// Radiance: a trail laid edge by edge.
Radiance* Moving(float threshold, int maxEdges = 32)
{
    // Handed back as a raw pointer; callers pass it to RefPtr's Adopt, which takes over the
    // reference.
    Radiance* r = new Radiance(maxEdges);
    r->SubdivideThreshold = threshold;
    return r;
}

TEST_F(ParticleTest, RadianceFillsALongJumpOnTheCurve)
{
    RefPtr<Radiance> r = RefPtr<Radiance>::Adopt(Moving(1.5f));
    for (int x = 1; x <= 3; ++x) {
        r->SetTransform(At(static_cast<float>(x) * 2, 0, 0));
        r->Update(0);
    }
    ASSERT_EQ(r->GetEdgeCount(), 3);  // 2, 4, 6
    r->SetTransform(At(14, 0, 0));      // a jump of 8
    r->Update(0);
    // The jump from 6 to 14 adds four edges: three filled in and the real one at 14. The filled
    // ones may stray 0.5 from an even spacing of 2 because they follow a curve, but the last must
    // match the object's position exactly.
    ASSERT_EQ(r->GetEdgeCount(), 7);
    const float expected[4] = {8, 10, 12, 14};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(r->GetEdge(3 + i).Base.x, expected[i], 0.5f) << i;
    EXPECT_FLOAT_EQ(r->GetEdge(6).Base.x, 14);
    for (int i = 1; i < 7; ++i)
        EXPECT_GT(r->GetEdge(i).Base.x, r->GetEdge(i - 1).Base.x) << "in order, oldest first";
}

TEST_F(ParticleTest, RadianceRingAndTinyThresholdStayBounded)
{
    RefPtr<Radiance> ring = RefPtr<Radiance>::Adopt(Moving(0, 4));
    for (int x = 1; x <= 4; ++x) {
        ring->SetTransform(At(static_cast<float>(x), 0, 0));
        ring->Update(0);
    }
    // A limit of 4 holds three edges. The fourth move pushes out the oldest, at 1, which leaves 2
    // as edge 0.
    EXPECT_EQ(ring->GetEdgeCount(), 3);
    EXPECT_FLOAT_EQ(ring->GetEdge(0).Base.x, 2);

    RefPtr<Radiance> tiny = RefPtr<Radiance>::Adopt(Moving(1e-6f, 64));
    for (int x = 1; x <= 3; ++x) {
        tiny->SetTransform(At(static_cast<float>(x), 0, 0));
        tiny->Update(0);
    }
    const auto start = std::chrono::steady_clock::now();
    // If the threshold alone decided the spacing, 997 units at 1e-6 would ask for about a billion
    // edges. The count must stay below the limit of 64, and the work has to end in reasonable
    // time.
    tiny->SetTransform(At(1000, 0, 0));
    tiny->Update(0);
    EXPECT_LE(tiny->GetEdgeCount(), 63);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    // A limit of 4 holds 3, and likewise a limit of 1 holds none; zero and negative limits must
    // act the same, in Render too.
    for (int n : {0, 1, -3}) {
        RefPtr<Radiance> none = RefPtr<Radiance>::Adopt(Moving(0, n));
        for (int x = 1; x <= 3; ++x) {
            none->SetTransform(At(static_cast<float>(x), 0, 0));
            none->Update(0.1f);
        }
        none->Render();
        EXPECT_EQ(none->GetEdgeCount(), 0) << n;
    }
}

TEST_F(ParticleTest, RadianceFadesOverItsLifeAndDrawsAStrip)
{
    RefPtr<Radiance> r = RefPtr<Radiance>::Adopt(Moving(0));
    r->LifeSpan = 2;
    r->ColorStart = Vec3(1, 1, 1);
    r->ColorEnd = Vec3(0, 0.5f, 1);
    r->SetTransform(At(1, 0, 0));
    r->Update(0);
    r->Render();
    EXPECT_EQ(f.device.Count("DrawPrimitiveUP"), 0) << "one edge draws nothing";
    r->SetTransform(At(2, 0, 0));
    r->Update(0);
    // No movement, so no edge is added and both existing ones age to 1 s, half their life. Alpha
    // is then 255 * 0.5 = 127.5, red halfway from 1 to 0 is the same, and green halfway from 1 to
    // 0.5 is 255 * 0.75 = 191.25.
    r->Update(1);
    EXPECT_NEAR(r->GetEdge(0).Alpha, 127.5f, 1e-3);
    EXPECT_NEAR(r->GetEdge(0).Color[0], 127.5f, 1e-3);
    EXPECT_NEAR(r->GetEdge(0).Color[1], 191.25f, 1e-3);
    f.device.ClearCalls();
    r->Render();
    EXPECT_TRUE(f.device.Called("DrawPrimitiveUP 4 0 2 24"));
    const std::vector<SpriteVertex>& v = r->Vertices();
    EXPECT_FLOAT_EQ(v[0].z, 0);
    EXPECT_FLOAT_EQ(v[1].z, 1);  // along the axis (0, 0, 1)
    EXPECT_FLOAT_EQ(v[2].u, 0.5f);
    // Brings the age to 2.01 s, just past the life of 2, and both edges go.
    r->Update(1.01f);
    EXPECT_EQ(r->GetEdgeCount(), 0);
}

TEST_F(ParticleTest, RadianceBiasShiftsTheRibbonAlongItsAxis)
{
    // Axis (0, 0, 4): a bias of 0 lays the ribbon from the path to 4 along
    // z, -2 (half the axis) centres it on the path, 4 lifts it off by one
    // axis length.
    struct Case {
        float bias, low, high;
    } cases[] = {{0, 0, 4}, {-2, -2, 2}, {4, 4, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bias);
        RefPtr<Radiance> r = RefPtr<Radiance>::Adopt(Moving(0));
        r->Axis = Vec3(0, 0, 4);
        r->AxisBias = c.bias;
        r->LifeSpan = 5;
        for (int x = 1; x <= 2; ++x) {
            r->SetTransform(At(static_cast<float>(x), 0, 0));
            r->Update(0);
        }
        ASSERT_EQ(r->GetEdgeCount(), 2);
        r->Render();
        const std::vector<SpriteVertex>& v = r->Vertices();
        ASSERT_GE(v.size(), 4u);
        for (int i = 0; i < 2; ++i) {
            // Edge i owns vertices 2i and 2i + 1: the first lies at the bias, the second one axis
            // length further. A bias of -2 therefore gives -2 and 2.
            EXPECT_FLOAT_EQ(v[static_cast<size_t>(i) * 2].z, c.low) << i;
            EXPECT_FLOAT_EQ(v[static_cast<size_t>(i) * 2 + 1].z, c.high) << i;
        }
    }
}

}  // namespace

namespace {

TEST_F(ParticleTest, ShowingAgainStartsAfreshAndTouchCountsAsAMove)
{
    PrtSystem p(10);
    p.EmitRate = 20;
    p.LifeSpan = 10;
    p.PreUpdateTime = 0.3f;
    p.Reset();
    p.Update(0);
    // 0.3 s of pre-update at 20 per second gives six births, although the frame itself has no
    // length.
    EXPECT_EQ(p.GetLiveCount(), 6) << "the pre-update ran";
    p.SetShow(false);
    p.SetShow(true);
    // Checked before any further update: showing again has dropped the old particles and made the
    // pre-update due once more, but has not run it.
    EXPECT_TRUE(p.Particles().empty());
    EXPECT_FLOAT_EQ(p.GetPendingPreUpdate(), 0.3f);

    PrtSystem moved(10);
    moved.EnhancedEmitRate = 3;
    moved.LifeSpan = 10;
    moved.Update(0);
    // The object never moves, yet three births follow at 3 per unit, so a touch counts as one unit
    // of travel.
    moved.Touch();
    moved.Update(0);
    EXPECT_EQ(moved.GetLiveCount(), 3);
}

// Both settings put the particle at x = 5 on screen by different routes. In world space the birth
// position already includes the 5 and no matrix is set, which would otherwise add it twice; in
// local space the birth is at 0 and the matrix supplies the offset.
TEST_F(ParticleTest, LocalSpaceDrawsWithTheObjectsTransform)
{
    struct Case {
        bool local;
        const char* world;
    } cases[] = {{false, "SetTransform 0 null"}, {true, "SetTransform 0 matrix"}};
    for (const Case& c : cases) {
        PrtSystem p(4);
        p.InLocalSpace = c.local;
        p.EmitRate = 10;
        p.LifeSpan = 5;
        p.SetTransform(At(5, 0, 0));
        p.Update(0.1f);
        ASSERT_EQ(p.GetLiveCount(), 1);
        // Births in object space stay at the box, others at the object.
        EXPECT_FLOAT_EQ(p.Particles()[0].Quad.Position.x, c.local ? 0.0f : 5.0f);
        f.device.ClearCalls();
        p.Render();
        EXPECT_TRUE(f.device.Called(c.world)) << f.device.Text();
    }
}

}  // namespace
