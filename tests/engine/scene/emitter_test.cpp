/*
 * Drives particle emitters and their modifiers and compares the outcome with numbers worked out by
 * hand or with a plain particle system seeded alike. The attractor and deflector tests call Apply
 * on a single particle that Moving has placed in the middle of a step; the others run whole
 * emitters through Update, Step or InitParticle. Births draw from one global random generator, so
 * a test that compares two runs seeds it again before each of them. Prototypes registered by a
 * test are global too and are cleared after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/random15.h"
#include "Vexo/markup/markupnode.h"
#include "effecttesting.h"
#include "engine/device/debugoutput.h"
#include "engine/scene/attractor.h"
#include "engine/scene/deflector.h"
#include "engine/scene/dummy.h"
#include "engine/scene/emitmodifier.h"
#include "engine/scene/emitter.h"
#include "engine/scene/entitymodel.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/prtsystem.h"
#include "engine/scene/sprite.h"

namespace {

// Builds a particle as a modifier finds it within a frame: the step from `from` to `to` is already
// taken, and velocity is a separate value that need not match it. The life of 5 is what the
// attractor table expects back wherever nothing was captured.
Particle Moving(const Vec3& from, const Vec3& to, const Vec3& velocity)
{
    Particle p;
    p.PreviousPosition = from;
    p.Quad.Position = to;
    p.Velocity = velocity;
    p.RemainingLife = 5;
    return p;
}

// Relies on a default Matrix being the identity; the translation goes into the fourth row.
Matrix At(float x, float y, float z)
{
    Matrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The non-zero variances make births depend on the random draws, so two systems agree only if they
// draw the same numbers in the same order.
void Configure(PrtSystem& p)
{
    p.EmitRate = 20;
    p.LifeSpan = 1.5f;
    p.LifeSpanVar = 0.5f;
    p.Speed = 3;
    p.SpeedVar = 1;
    p.SpinStart = 10;
    p.SpinVar = 5;
    p.SizeVar = {0.5f, 0.5f};
    p.GravityStart = Vec3(0, -1, 0);
    p.BBoxMin = Vec3(-1, -1, -1);
    p.BBoxMax = Vec3(1, 1, 1);
    p.ConeAngle = 30;
}

class EmitterTest : public ::testing::Test {
protected:
    // The prototype registry outlives the fixture; without this a later test would still see the
    // types registered here.
    void TearDown() override { ClearPrototypes(); }
    EffectFixture f;
};

} // namespace

// Runs 60 frames of 0.05 s, 3 s in all against a LifeSpan of 1.5, and moves the system at frame
// 20, so that births before and after a move are both compared. The recorded device calls and the
// positions must match exactly, frame by frame and slot by slot, not within a tolerance.
TEST_F(EmitterTest, WithoutObjectOrModifiersItIsAParticleSystem)
{
    std::vector<std::vector<std::string>> draws[2];
    std::vector<std::vector<Vec3>> positions[2];
    for (int kind = 0; kind < 2; ++kind) {
        // Seeded inside the loop: otherwise the second run would go on in the first one's random
        // sequence and no particle would match.
        Random15::SeedGlobal(777);
        PrtSystem plain(50);
        Emitter emitter(50);
        PrtSystem& p = kind == 0 ? plain : static_cast<PrtSystem&>(emitter);
        Configure(p);
        for (int frame = 0; frame < 60; ++frame) {
            if (frame == 20)
                p.SetTransform(At(2, 0, 1));
            p.Update(0.05f);
            // Cleared just before Render, so that Calls() holds this frame's drawing alone.
            f.device.ClearCalls();
            p.Render();
            draws[kind].push_back(f.device.Calls());
            std::vector<Vec3> at;
            for (const Particle& q : p.Particles())
                at.push_back(q.Quad.Position);
            positions[kind].push_back(at);
        }
    }
    ASSERT_EQ(draws[0].size(), draws[1].size());
    for (size_t i = 0; i < draws[0].size(); ++i) {
        EXPECT_EQ(draws[0][i], draws[1][i]) << "frame " << i;
        EXPECT_EQ(positions[0][i], positions[1][i]) << "frame " << i;
    }
}

TEST_F(EmitterTest, AttractorPullsDampsAndCaptures)
{
    const float dt = 0.1f;
    struct Case {
        const char* what;
        float inner, outer;
        bool remove;
        Particle p;
        Vec3 velocity;  // expected
        Vec3 position;  // expected
        float life;     // expected
        int hits;
    };
    // The attractor sits at (10, 0, 0).
    const Case cases[] = {
        // InnerRadius 0: no pull, only damping by (1 - 2 dt).
        {"no pull", 0, 100, true, Moving({0, 0, 0}, {1, 0, 0}, {2, 4, 0}), {1.6f, 3.2f, 0}, {1, 0, 0}, 5, 0},
        // Pull e x dt x Force x Inner / dist: e = (9, 0, 0), dist 9.
        {"pull", 2, 100, true, Moving({0, 0, 0}, {1, 0, 0}, {0, 0, 0}), {0.2f, 0, 0}, {1, 0, 0}, 5, 0},
        {"outside", 2, 5, true, Moving({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), {2, 0, 0}, {1, 0, 0}, 5, 0},
        // A step through the point inside InnerRadius.
        {"captured", 2, 100, true, Moving({9, 0, 0}, {11, 0, 0}, {5, 0, 0}), {5, 0, 0}, {10, 0, 0}, 0.001f, 1},
        {"passes untouched", 2, 100, false, Moving({9, 0, 0}, {11, 0, 0}, {5, 0, 0}), {5, 0, 0}, {11, 0, 0}, 5, 0},
        // Inside InnerRadius without crossing: pulled like outside.
        {"inside, no crossing", 2, 100, true, Moving({8.5f, 0, 0}, {9, 0, 0}, {0, 0, 0}), {0.2f, 0, 0}, {9, 0, 0},
         5, 0},
    };
    // Counts captures by replacing OnHit. Apply gets a null emitter in this test, so the override
    // must not touch its first argument.
    class Counting : public Attractor {
    public:
        void OnHit(Emitter*, Particle&) override { ++hits; }
        int hits = 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Counting a;
        a.SetTransform(At(10, 0, 0));
        a.InnerRadius = c.inner;
        a.OuterRadius = c.outer;
        a.RemovePrtWhenHit = c.remove;
        Particle p = c.p;
        // A captured particle is put on the attractor and keeps its velocity; only its remaining
        // life is cut, to 0.001 s. Beyond OuterRadius, or when crossing with RemovePrtWhenHit off,
        // the velocity is neither pulled nor damped.
        a.Apply(nullptr, p, dt);
        EXPECT_NEAR(p.Velocity.x, c.velocity.x, 1e-5);
        EXPECT_NEAR(p.Velocity.y, c.velocity.y, 1e-5);
        EXPECT_NEAR(p.Quad.Position.x, c.position.x, 1e-5);
        EXPECT_FLOAT_EQ(p.RemainingLife, c.life);
        EXPECT_EQ(a.hits, c.hits);
    }
}

// Takes the capture through a whole Update, where the emitter moves the particle first and the
// modifier then sees that step: 100 x 0.0002 = 0.02, from 4.99 to 5.01 across the attractor at 5.
TEST_F(EmitterTest, CapturedParticleDiesRightAfter)
{
    Random15::SeedGlobal(3);
    Emitter e(4);
    e.LifeSpan = 100;
    e.Update(0.01f);  // allocates the slots
    auto* a = new Attractor();
    a->SetTransform(At(0, 5, 0));
    a->InnerRadius = 1;
    // The list holds its own reference, so the test gives up the one from new once the modifier is
    // in. Adding the same pointer again must fail, or its effect would be applied twice.
    ASSERT_TRUE(e.AddModifier(a));
    EXPECT_FALSE(e.AddModifier(a)) << "no duplicates";
    a->Release();
    Particle& p = e.Particles()[0];
    // This frame's step takes it from 4.99 to 5.01, through the point.
    p = Moving({0, 4.99f, 0}, {0, 4.99f, 0}, {0, 100, 0});
    p.LifeSpan = 100;
    e.Update(0.0002f);
    // Captured: on the point, 0.001 s to live; gone after the next step.
    EXPECT_NEAR(e.Particles()[0].Quad.Position.y, 5, 1e-4);
    // Bounds instead of an exact value: the particle must still be alive in the frame of its
    // capture, with no more than 0.001 s left. The next step of 0.002 s is longer than that and
    // ends it.
    EXPECT_LE(e.Particles()[0].RemainingLife, 0.001f);
    EXPECT_GT(e.Particles()[0].RemainingLife, 0);
    e.Update(0.002f);
    EXPECT_LE(e.Particles()[0].RemainingLife, 0);
}

// The slanted step goes from (0, 1) to (2, -3) and meets the floor a quarter of the way, at (0.5,
// 0). The rest, (1.5, -3), is mirrored to (1.5, 3) and ends at (2, 3); its unit vector is (0.447,
// 0.894). The speed is still that of the velocity (3, -4), which is 5, times the elasticity of 1.
TEST_F(EmitterTest, DeflectorMirrorsAndKeepsSpeedTimesElasticity)
{
    struct Case {
        const char* what;
        Matrix place;
        Particle p;
        float elasticity;
        Vec3 position;  // expected
        Vec3 direction; // expected unit velocity
        float speed;
        bool hit;
    };
    // Row 0 stays at +x as well, so this is no proper rotation; the normal in the second row and
    // the translation are all the case needs. The step from x 1 to 4 passes the wall at 2 by 2 and
    // comes back to 0.
    Matrix tilted;  // plane x = 2 (normal +x as the second row)
    tilted.m[1][0] = 1;
    tilted.m[1][1] = 0;
    tilted.m[3][0] = 2;
    const Case cases[] = {
        {"through the floor", At(0, 0, 0), Moving({0, 1, 0}, {0, -1, 0}, {0, -4, 0}), 0.5f, {0, 1, 0}, {0, 1, 0},
         2, true},
                // The new velocity points along the mirrored rest of the step.
        {"slanted", At(0, 0, 0), Moving({0, 1, 0}, {2, -3, 0}, {3, -4, 0}), 1, {2, 3, 0},
         {0.4472136f, 0.8944272f, 0}, 5, true},
        {"short of the plane", At(0, 0, 0), Moving({0, 3, 0}, {0, 1, 0}, {0, -4, 0}), 1, {0, 1, 0}, {0, -1, 0}, 4,
         false},
        {"parallel", At(0, 0, 0), Moving({0, 1, 0}, {3, 1, 0}, {3, 0, 0}), 1, {3, 1, 0}, {1, 0, 0}, 3, false},
        {"wall at x 2", tilted, Moving({1, 0, 0}, {4, 0, 0}, {6, 0, 0}), 1, {0, 0, 0}, {-1, 0, 0}, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deflector d;
        d.SetTransform(c.place);
        d.Elasticity = c.elasticity;
        Particle p = c.p;
        d.Apply(nullptr, p, 0.1f);
        EXPECT_NEAR(p.Quad.Position.x, c.position.x, 1e-5);
        EXPECT_NEAR(p.Quad.Position.y, c.position.y, 1e-5);
        // Length and direction are checked apart, because elasticity changes only the length: 4 x
        // 0.5 = 2 in the first case.
        EXPECT_NEAR(fxvec::Length(p.Velocity), c.speed, 1e-5);
        const Vec3 u = fxvec::Normalize(p.Velocity);
        EXPECT_NEAR(u.x, c.direction.x, 1e-5);
        EXPECT_NEAR(u.y, c.direction.y, 1e-5);
        if (c.hit) {
            // The step now starts on the plane.
            EXPECT_NEAR(fxvec::Dot(d.GetPlaneNormal(), p.PreviousPosition) + d.GetPlaneD(), 0, 1e-5);
        }
    }
}

// The plane satisfies normal . point + D = 0, so D is minus the normal times the position: -3 for
// height 3 with the normal +y, and -5 for z 5 with the normal +z. Loading a normal turns the other
// rows too: +x crossed with +z gives -y for the third.
TEST_F(EmitterTest, DeflectorPlaneFollowsItsPlacement)
{
    Deflector d;
    d.SetPosition(Vec3(0, 3, 0));
    EXPECT_FLOAT_EQ(d.GetPlaneD(), -3);
    MarkupNode node = Element("Deflector", {{"PlaneNormal", "0 0 1"}, {"Position", "0 0 5"}});
    ASSERT_TRUE(d.Load(node));
    EXPECT_EQ(d.GetPlaneNormal(), Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(d.GetPlaneD(), -5);
    // Rows rebuilt around the normal.
    EXPECT_EQ(fxvec::Row(d.GetTransform(), 2), Vec3(0, -1, 0));
}

TEST_F(EmitterTest, ModifiersReadBackWithInEmitterSpaceZeroAndOthersDropped)
{
    // Load makes the listed elements from registered prototypes, so each type used below has to be
    // known. Sprite is registered as well, so that it is dropped for not being a modifier and not
    // for being unknown.
    RegisterPrototype(new Dummy());
    RegisterPrototype(new Sprite());
    RegisterPrototype(new EmitModifier());
    RegisterPrototype(new Attractor());
    RegisterPrototype(new Deflector());
    RegisterPrototype(new Emitter(100));

    Emitter e(20);
    auto* a = new Attractor();
    a->Force = 3;
    a->InnerRadius = 0.5f;
    a->RemovePrtWhenHit = false;
    a->InEmitterSpace = true;
    e.AddModifier(a);
    a->Release();
    auto* d = new Deflector();
    d->Elasticity = 0.25f;
    e.AddModifier(d);
    d->Release();
    auto* proto = new Dummy();
    proto->Name = "spark";
    e.SetEmitObject(proto);
    proto->Release();

    MarkupNode saved("Emitter");
    ASSERT_TRUE(e.Save(saved));
    EXPECT_TRUE(a->InEmitterSpace) << "the live value is restored after the write";
    // The list is part of the saved tree, so the sprite added to it reaches back.Load below: three
    // children go in, two modifiers come out.
    MarkupNode* list = saved.FindChild("Modifiers");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ChildCount(), 2u);
    EXPECT_EQ(list->ChildAt(0).FindChild("InEmitterSpace")->Value(), "0");
    // A sprite in the list is no modifier.
    list->AddChild(Element("Sprite", {}));

    Emitter back(20);
    ASSERT_TRUE(back.Load(saved));
    ASSERT_EQ(back.GetModifierCount(), 2);
    auto* a2 = back.GetModifier(0);
    ASSERT_STREQ(a2->GetTypeName(), "Attractor");
    EXPECT_FALSE(a2->InEmitterSpace);
    EXPECT_FLOAT_EQ(static_cast<Attractor*>(a2)->Force, 3);
    EXPECT_FALSE(static_cast<Attractor*>(a2)->RemovePrtWhenHit);
    EXPECT_FLOAT_EQ(static_cast<Deflector*>(back.GetModifier(1))->Elasticity, 0.25f);
    ASSERT_NE(back.GetEmitObject(), nullptr);
    EXPECT_EQ(back.GetEmitObject()->Name, "spark");

    // A clone has its own modifiers and prototype.
    PxObject* copy = back.Clone();
    // RemoveModifier goes by pointer, so the clone refuses a modifier that belongs to the emitter
    // it was copied from. After the first removal the deflector moves up to index 0.
    auto* c = static_cast<Emitter*>(copy);
    ASSERT_EQ(c->GetModifierCount(), 2);
    EXPECT_NE(c->GetModifier(0), back.GetModifier(0));
    EXPECT_NE(c->GetEmitObject(), back.GetEmitObject());
    EXPECT_TRUE(c->RemoveModifier(c->GetModifier(0)));
    EXPECT_FALSE(c->RemoveModifier(back.GetModifier(0)));
    EXPECT_STREQ(c->GetModifier(0)->GetTypeName(), "Deflector");
    copy->Release();
}

TEST_F(EmitterTest, ParticlesCarryClonesOfThePrototype)
{
    Random15::SeedGlobal(99);
    Emitter e(6);
    e.EmitRate = 20;
    e.LifeSpan = 0.3f;
    e.Speed = 1;
    auto* proto = new Dummy();
    e.SetEmitObject(proto);
    proto->Release();
    e.Update(0.1f);
    ASSERT_GT(e.GetLiveCount(), 0);
    ASSERT_TRUE(e.HasCarriedObjects());
    // Walks all slots, since live particles need not be packed at the front. The carried object
    // must sit exactly where its particle is and must not be the prototype itself.
    for (int i = 0; i < e.GetMaxParticles(); ++i) {
        const Particle& p = e.Particles()[static_cast<size_t>(i)];
        PxObject* o = e.GetCarriedObject(i);
        SCOPED_TRACE(i);
        if (p.RemainingLife > 0) {
            ASSERT_NE(o, nullptr);
            EXPECT_NE(o, e.GetEmitObject());
            EXPECT_EQ(fxvec::Row(o->GetTransform(), 3), p.Quad.Position);
        }
    }
    // Drawn instead of the quads.
    f.device.ClearCalls();
    e.Render();
    // A Dummy issues no such draw call, so any count here would come from the particle quads.
    EXPECT_EQ(f.device.Count("DrawIndexedPrimitiveUP"), 0);
    // All dead after their life: the objects go with them.
    for (int k = 0; k < 20; ++k) {
        // No births from here on; 20 steps of 0.1 s are 2 s, well over the 0.3 s of life.
        e.EmitRate = 0;
        e.Update(0.1f);
    }
    EXPECT_EQ(e.GetLiveCount(), 0);
    for (int i = 0; i < e.GetMaxParticles(); ++i)
        EXPECT_EQ(e.GetCarriedObject(i), nullptr);
    e.Reset();
    EXPECT_FALSE(e.HasCarriedObjects());
}

TEST_F(EmitterTest, OwnedModifiersMoveWithTheEmitterOthersStay)
{
    Emitter e(4);
    auto* d = new Deflector();
    d->SetTransform(At(0, 2, 0));
    e.AddModifier(d);
    d->Release();
    // The emitter moves 5 along x, while the deflector, added by AddModifier alone, must keep its
    // own place at y 2.
    e.SetTransform(At(5, 0, 0));
    // Read from the list, it has no owner entity: it stays.
    EXPECT_EQ(fxvec::Row(d->GetTransform(), 3), Vec3(0, 2, 0));
}

namespace {

std::string ModelFixture(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}

// Uses EXPECT because the ASSERT macros return without a value and so do not compile in a function
// that returns one. The caller hands the model on to SetMeshObject, which takes it over.
std::unique_ptr<EntityModel> Cube()
{
    auto model = std::make_unique<EntityModel>();
    EXPECT_TRUE(model->Load(ModelFixture("model_cube.mdl")));
    return model;
}

}  // namespace

// Takes births from the cube's vertices, once with the mesh normal as velocity and once without.
// The placements only translate, so subtracting the offset gives back the model's own coordinates,
// where each corner has 1 or -1 on every axis.
TEST_F(EmitterTest, MeshBirthsSitOnTheModelsVertices)
{
    struct Case {
        bool normals;
        Matrix placement;
        Vec3 offset;
    } cases[] = {
        {true, At(10, 0, 0), Vec3(10, 0, 0)},
        {false, At(0, 5, 0), Vec3(0, 5, 0)},
    };
    for (const Case& c : cases) {
        Random15::SeedGlobal(115);
        Emitter e(64);
        Configure(e);
        e.SpeedVar = 0;  // no jitter, so velocities stay as born
        e.GravityStart = Vec3(0, 0, 0);
        e.IsBillboardMesh = false;
        e.UseMeshNormalAsVelocity = c.normals;
        e.SetTransform(c.placement);
        e.SetMeshObject(Cube());
        e.Reset();
        e.Step(0);  // makes the slots, emits nothing
        e.InitParticle(40, Vec3(0, 0, 0));
        int born = 0;
        for (const Particle& p : e.Particles()) {
            if (!(p.RemainingLife > 0))
                continue;
            ++born;
            const Vec3 local = fxvec::Sub(p.Quad.Position, c.offset);
            EXPECT_FLOAT_EQ(std::fabs(local.x), 1) << "on a corner of the cube";
            EXPECT_FLOAT_EQ(std::fabs(local.y), 1);
            EXPECT_FLOAT_EQ(std::fabs(local.z), 1);
            EXPECT_EQ(p.PreviousPosition, p.Quad.Position);
            EXPECT_NEAR(fxvec::Length(p.Velocity), e.Speed, 1e-4);
            if (c.normals) {
                // Along the normal of a face the corner belongs to.
                const int axes = (p.Velocity.x != 0) + (p.Velocity.y != 0) + (p.Velocity.z != 0);
                EXPECT_EQ(axes, 1);
                const float along = fxvec::Dot(p.Velocity, local);
                // A face normal lies along one axis and points outwards, where the corner's
                // coordinate has the same sign. With Speed 3 and the normal -z, the velocity (0,
                // 0, -3) times a corner at z -1 gives 3; an inward normal would give -3.
                EXPECT_FLOAT_EQ(along, e.Speed);
            }
        }
        // Births whose draw lands on the vertex count find no vertex and leave
        // the slot free; all others are born.
        EXPECT_GE(born, 38);
        EXPECT_LE(born, 40);
    }

    // Without the flag (or the model) the box births of the particle system.
    Random15::SeedGlobal(115);
    Emitter off(64);
    Configure(off);
    off.IsEmitFromMeshVertex = false;
    off.SetMeshObject(Cube());
    off.Reset();
    off.Step(0);
    off.InitParticle(10, Vec3(0, 0, 0));
    Random15::SeedGlobal(115);
    PrtSystem plain(64);
    Configure(plain);
    plain.Reset();
    plain.Step(0);
    plain.InitParticle(10, Vec3(0, 0, 0));
    ASSERT_EQ(plain.GetLiveCount(), 10);
    for (size_t i = 0; i < plain.Particles().size(); ++i)
        EXPECT_EQ(off.Particles()[i].Quad.Position, plain.Particles()[i].Quad.Position);
}

TEST_F(EmitterTest, MeshObjectReadWrittenAndCloned)
{
    RegisterPrototype(new Emitter(100));
    Emitter e(20);
    e.SetMeshObject(Cube());
    MarkupNode saved("Emitter");
    ASSERT_TRUE(e.Save(saved));
    MarkupNode* key = saved.FindChild("MeshObject");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Value().find(MORV_SOURCE_DIR), std::string::npos) << "written relative to the current directory";

    Emitter back(20);
    ASSERT_TRUE(back.Load(saved));
    ASSERT_NE(back.GetMeshObject(), nullptr);
    EXPECT_EQ(back.GetMeshObject()->GetVertexCount(), 24);
    EXPECT_EQ(back.GetMeshObject()->GetTransform(), Matrix()) << "kept at the identity";

    // A model that fails to load keeps the one there was.
    EntityModel* kept = back.GetMeshObject();
    // key points into the saved tree, so the next Load reads the changed path. Load itself still
    // succeeds, and the pointer comparison shows that the earlier model was kept, not loaded anew.
    key->SetValue("no/such/model.mdl");
    {
        DebugOutput::Capture quiet;
        ASSERT_TRUE(back.Load(saved));
    }
    EXPECT_EQ(back.GetMeshObject(), kept);

    PxObject* clone = back.Clone();
    auto* copy = static_cast<Emitter*>(clone);
    ASSERT_NE(copy->GetMeshObject(), nullptr);
    EXPECT_NE(copy->GetMeshObject(), kept);
    EXPECT_EQ(copy->GetMeshObject()->GetVertexCount(), 24);
    int32_t counters[4] = {0, 0, 0, 0};
    copy->GetRenderStats(counters);
    EXPECT_GT(counters[1], 0) << "the model's vertex bytes are counted";
    clone->Release();
}
