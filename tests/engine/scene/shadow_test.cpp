// Shadows on the recording device: which sizes make maps, the light frame
// with and without KeepFresh, the fade towards the horizon, which world
// triangles receive and what their vertices carry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/device/debugoutput.h"
#include "engine/scene/dclight.h"
#include "engine/scene/dxshadow.h"
#include "engine/scene/entity.h"
#include "entitytesting.h"
#include "scenetesting.h"
#include "support/recordingdxdevice.h"

namespace {

// A world that offers the same triangles to every box query.
class TriangleWorld : public TestWorld {
public:
    struct Triangle {
        Vec3 points[3];
        Vec3 normal;
    };
    void ForEachTriangleInBox(const Vec3&, const Vec3&, TriangleCallback callback, void* user) override
    {
        // The box is ignored and the callback's result is not looked at, so triangles far from the
        // shadow reach the caller too. The "outside the map" case depends on this: dropping them
        // is left to DxShadow.
        for (const Triangle& t : triangles)
            callback(t.points, t.normal, user);
    }
    std::vector<Triangle> triangles;
};

class ShadowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDepthConvention(1);
        ASSERT_TRUE(device.Init(nullptr));
        entity = RefPtr<Entity>::Adopt(
            ReadEntity("<Entity><P2M>" + EntityFixture("model_cube.mdl") + "</P2M></Entity>"));
        ASSERT_TRUE(entity->IsLoaded());
    }
    // Alpha is the top byte of the packed colour, so 0x80404040 gives 0x80.
    static uint8_t Alpha(const SpriteVertex& v) { return static_cast<uint8_t>(v.color >> 24); }

    RecordingDxDevice device;
    RefPtr<Entity> entity;
    DebugOutput::Capture quiet;
};

}  // namespace

TEST_F(ShadowTest, OnlyPowersOfTwoFromFourTo512MakeMaps)
{
    struct Case {
        const char* shadow;
        bool kept;
    };
    // Both ends of the size range are tried with the powers of two just outside it, 2 and 1024.
    // 300 lies inside the range but is no power of two. A BlurPass without a Size makes no shadow,
    // while a BlurPass of 260 does not stop a valid size.
    const Case cases[] = {
        {"<Shadow><Size>256</Size></Shadow>", true},
        {"<Shadow><Size>4</Size><BlurPass>260</BlurPass></Shadow>", true},
        {"<Shadow><Size>512</Size></Shadow>", true},
        {"<Shadow><Size>300</Size></Shadow>", false},
        {"<Shadow><Size>1024</Size></Shadow>", false},
        {"<Shadow><Size>2</Size></Shadow>", false},
        {"<Shadow><Size>-256</Size></Shadow>", false},
        {"<Shadow><BlurPass>2</BlurPass></Shadow>", false},
        {"<Shadow><Size>x</Size></Shadow>", false},
    };
    for (const Case& c : cases) {
        RefPtr<Entity> e = RefPtr<Entity>::Adopt(
            ReadEntity("<Entity><P2M>" + EntityFixture("model_cube.mdl") + "</P2M>" + c.shadow + "</Entity>"));
        ASSERT_EQ(e->GetShadow() != nullptr, c.kept) << c.shadow;
        if (!c.kept)
            continue;
        EXPECT_TRUE(e->GetShadow()->HasMap());
        EXPECT_NE(e->GetShadow()->GetBlurMap(), nullptr);
        int w = 0, h = 0;
        e->GetShadow()->GetShadowMap()->GetSize(&w, &h);
        EXPECT_EQ(w, e->GetShadow()->GetSize());
        EXPECT_EQ(h, w);
    }
    RefPtr<Entity> e = RefPtr<Entity>::Adopt(
        ReadEntity("<Entity><P2M>" + EntityFixture("model_cube.mdl") + "</P2M><Shadow><Size>300</Size></Shadow>"
                   "<BlurPass>3</BlurPass></Entity>"));
    // A direct call keeps the same size rule as the XML. The 64 map made next is what the failed
    // read of size 1024 below must leave in place.
    EXPECT_FALSE(e->CreateShadow(300));
    ASSERT_TRUE(e->CreateShadow(64));
    MarkupNode node;
    ASSERT_TRUE(node.ParseXml("<Entity><Shadow><Size>1024</Size></Shadow></Entity>"));
    e->SerializeProperties(node, false);
    ASSERT_NE(e->GetShadow(), nullptr) << "a failed shadow leaves the old one";
    EXPECT_EQ(e->GetShadow()->GetSize(), 64);
    DxShadow shadow;
    EXPECT_FALSE(shadow.Recreate()) << "nothing to make anew";
}

TEST_F(ShadowTest, LightFrameComesStraightDownUnlessKeptFresh)
{
    DcLight light(DcLight::kDirectional);
    light.SetDirection(Vec3(1, -1, 0));
    struct Case {
        bool keepFresh;
        Vec3 direction;
    };
    // The light's direction (1, -1, 0) has length 1.414, so the frame that follows it expects 1 /
    // 1.414 = 0.7071 per component. Without KeepFresh the same light gives a frame straight down.
    for (const Case c : {Case{false, Vec3(0, -1, 0)}, Case{true, Vec3(0.70710677f, -0.70710677f, 0)}}) {
        DxShadow shadow;
        ASSERT_TRUE(shadow.Create(64));
        shadow.KeepFresh = c.keepFresh;
        shadow.SetLight(&light);
        EXPECT_TRUE(shadow.UpdateLight(entity.Get(), true)) << "the first update always changes";
        // Row 2 of the light matrix holds the direction the shadow is cast along.
        const Vec3 row2 = MatrixRow(shadow.GetLightMatrix(), 2);
        EXPECT_NEAR(row2.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(row2.y, c.direction.y, 1e-5f);
        EXPECT_NEAR(row2.z, c.direction.z, 1e-5f);
        EXPECT_EQ(shadow.GetCenter(), entity->EntityModel::GetPosition()) << "centred on the entity";
        EXPECT_FALSE(shadow.UpdateLight(entity.Get(), true)) << "nothing changed";
        entity->SetPosition(Vec3(0, 0, 1));
        EXPECT_TRUE(shadow.UpdateLight(entity.Get(), true)) << "the entity moved";
        // Both cases share the fixture's entity, so it goes back to the origin before the next
        // one.
        entity->SetPosition(Vec3(0, 0, 0));
    }
    DxShadow none;
    EXPECT_FALSE(none.UpdateLight(entity.Get(), true)) << "no maps";
}

TEST_F(ShadowTest, ShadowFadesToNothingAtTheHorizon)
{
    struct Case {
        Vec3 direction;
        float fade;
    };
    // The expected fade is -5 times the direction's y, capped at 1: y = -0.2 just reaches 1, -0.1
    // gives 0.5, and 0.6 gives -3. There is no lower cap, so a light from below the horizon gives
    // a negative fade.
    const Case cases[] = {
        {Vec3(0, -1, 0), 1.0f},
        {Vec3(0, -0.2f, 0.9797959f), 1.0f},
        {Vec3(0, -0.1f, 0.99498744f), 0.5f},
        {Vec3(0, 0, 1), 0.0f},
        {Vec3(0, 0.6f, 0.8f), -3.0f},
    };
    for (const Case& c : cases) {
        DcLight light(DcLight::kDirectional);
        light.SetDirection(c.direction);
        DxShadow shadow;
        ASSERT_TRUE(shadow.Create(16));
        // KeepFresh lets the frame follow the light; without it the frame would point straight
        // down in all these cases.
        shadow.KeepFresh = true;
        shadow.SetLight(&light);
        ASSERT_TRUE(shadow.UpdateLight(entity.Get(), true));
        EXPECT_NEAR(shadow.GetFade(), c.fade, 1e-5f) << c.direction.y;
    }
}

TEST_F(ShadowTest, OnlyGroundFacingTheLightReceives)
{
    TriangleWorld world;
    const Vec3 flat[3] = {Vec3(-1, -2, -1), Vec3(0, -2, 1), Vec3(1, -2, -1)};
    // About 57 units away from the entity on the ground, against about 1 for the flat triangle.
    const Vec3 far[3] = {Vec3(40, -2, 40), Vec3(41, -2, 41), Vec3(42, -2, 40)};
    struct Case {
        const char* what;
        Vec3 normal;
        const Vec3* points;
        int receivers;
    };
    // No light is set, so the shadow falls straight down and the slope limit shows directly in the
    // normal's y: 0.1 is accepted, 0.09999 is not. Receivers are counted in vertices, three for
    // one triangle.
    const Case cases[] = {
        {"flat ground", Vec3(0, 1, 0), flat, 3},
        {"a wall", Vec3(0.99498744f, 0.09999f, 0), flat, 0},
        {"just steep enough", Vec3(0.99498744f, 0.1f, 0), flat, 3},
        {"a ceiling", Vec3(0, -1, 0), flat, 0},
        {"outside the map", Vec3(0, 1, 0), far, 0},
    };
    for (const Case& c : cases) {
        world.triangles = {{{c.points[0], c.points[1], c.points[2]}, c.normal}};
        DxShadow shadow;
        ASSERT_TRUE(shadow.Create(16));
        ASSERT_TRUE(shadow.UpdateLight(entity.Get(), true));
        // Creating and updating the shadow may use the device too, so the record is emptied to
        // leave just what Draw does.
        device.ClearCalls();
        EXPECT_EQ(shadow.Draw(&world), c.receivers > 0) << c.what;
        EXPECT_EQ(shadow.GetReceiverCount(), c.receivers) << c.what;
        EXPECT_EQ(device.Count("DrawPrimitiveUP"), c.receivers > 0 ? 1 : 0) << c.what;
        if (c.receivers == 0)
            continue;
        const SpriteVertex& v = shadow.GetReceivers()[0];
        // The ground lies at y = -2, so the raised vertex is at -1.
        EXPECT_FLOAT_EQ(v.y, -1.0f) << "raised by one above the ground";
        EXPECT_GT(Alpha(v), 0);
        EXPECT_EQ(v.color & 0xFFu, Alpha(v)) << "black shadow: colour bytes equal alpha";
    }
    EXPECT_FALSE(DxShadow().Draw(&world)) << "no maps";
}

TEST_F(ShadowTest, LightFromBelowTheHorizonGivesNoNegativeAlpha)
{
    // Lit from below (y 0.6), a face turned towards the light still passes
    // the receiver tests; its strength is below zero and must not wrap.
    TriangleWorld world;
    // The normal times the light direction is -0.99 * 0.8 + 0.12 * 0.6 = -0.72, so the face looks
    // towards the light, and its y of 0.12 is also above the 0.1 used for the ground. The points
    // lie close to the entity, well inside the map.
    world.triangles = {{{Vec3(0, -0.1f, -0.1f), Vec3(0, 0.1f, 0), Vec3(0, -0.1f, 0.1f)}, Vec3(-0.99f, 0.12f, 0)}};
    DcLight light(DcLight::kDirectional);
    light.SetDirection(Vec3(0.8f, 0.6f, 0));
    DxShadow shadow;
    ASSERT_TRUE(shadow.Create(16));
    shadow.KeepFresh = true;
    shadow.SetLight(&light);
    ASSERT_TRUE(shadow.UpdateLight(entity.Get(), true));
    // Without a negative fade the zero colours below would prove nothing about wrapping. Here it
    // is -5 * 0.6 = -3.
    ASSERT_LT(shadow.GetFade(), 0);
    shadow.Draw(&world);
    ASSERT_EQ(shadow.GetReceiverCount(), 3);
    // The vertices are still stored as receivers, but with alpha and colour bytes clamped to zero.
    // A negative strength cast to a byte could otherwise come out as a dark shadow.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shadow.GetReceivers()[i].color, 0u) << i;
}
