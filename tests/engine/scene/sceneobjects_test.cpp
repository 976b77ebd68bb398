#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "Vexo/markup/markupnode.h"
#include "scenetesting.h"
#include "support/recordingdxdevice.h"

namespace {

MarkupNode ParseDocument(const std::string& xml)
{
    MarkupNode node;
    size_t position = 0;
    EXPECT_TRUE(node.ParseXml(xml, &position)) << xml;
    return node;
}

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

const MarkupNode* Find(const MarkupNode& node, const char* name)
{
    for (const MarkupNode& child : node.Children())
        if (child.Name() == name)
            return &child;
    return nullptr;
}

class CameraObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDepthConvention(1);
        device.Init(nullptr);
        device.SetSize(800, 600);
        device.SetViewport(nullptr);
    }
    RecordingDxDevice device;
    PrototypeScope prototypes;
};

TEST_F(CameraObjectTest, LimitsClampOnTheFirstUpdate)
{
    struct Case {
        float distance, tilt, rotate;
        float wantDistance, wantTilt, wantRotate;
    };
    const Case cases[] = {
        {6000, 95, 100, 5000, 90, 30},
        {50, -5, -100, 100, 0, -30},
        {1000, 45, 0, 1000, 45, 0},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.FollowDistance = c.distance;
        camera.TiltAngle = c.tilt;
        camera.RotateSpeed = c.rotate;
        camera.DampingConst = 0;  // keep the orbit speed as clamped
        camera.Eye = Vec3(0, 0, -500);
        camera.Target = Vec3(0, 0, 0);
        camera.Update(0.1f);
        EXPECT_EQ(camera.FollowDistance, c.wantDistance);
        EXPECT_EQ(camera.TiltAngle, c.wantTilt);
        EXPECT_EQ(camera.RotateSpeed, c.wantRotate);
    }
    // The orbit speed decays by speed x damping x dt per update.
    Camera camera;
    camera.Eye = Vec3(0, 0, -1000);
    camera.RotateSpeed = 100;
    camera.Update(0.1f);
    EXPECT_FLOAT_EQ(camera.RotateSpeed, 30 - 30 * 2 * 0.1f);
    camera.Update(0.1f);
    EXPECT_FLOAT_EQ(camera.RotateSpeed, 24 - 24 * 2 * 0.1f);
}

TEST_F(CameraObjectTest, FollowingAStillTargetOnlyRecomputesTheHeight)
{
    PxObjectList scene;
    auto* target = static_cast<Dummy*>(scene.CreateChild("Dummy"));
    target->Name = "hero";
    target->SetPosition(Vec3(10, 0, 20));
    auto* camera = static_cast<Camera*>(scene.CreateChild("Camera"));
    camera->FollowDistance = 1000;
    camera->Eye = Vec3(10, 300, 20 - 1000);
    MarkupNode node = ParseDocument("<Camera><Target>hero</Target></Camera>");
    camera->Load(node);
    ASSERT_EQ(camera->GetTargetObject(), target);
    // SetTarget put the eye at the follow distance in its direction; the
    // spring then pulls the ground distance towards it by (d - r) x dt.
    const float tilt = 45 * 3.14159265f / 180;
    const float r = std::hypot(camera->Eye.x - 10, camera->Eye.z - 20);
    EXPECT_NEAR(r, std::cos(std::atan2(300.f, 1000.f)) * 1000, 1e-2);
    camera->Update(0.1f);
    EXPECT_NEAR(camera->Eye.x, 10, 1e-2);
    EXPECT_NEAR(std::hypot(camera->Eye.x - 10, camera->Eye.z - 20), r + (1000 - r) * 0.1f, 1e-2);
    // Put the eye at exactly the follow distance on the ground: k = 0.
    camera->Eye = Vec3(10, 0, 20 - 1000);
    camera->Update(0.1f);
    EXPECT_FLOAT_EQ(camera->Eye.z, 20 - 1000);
    EXPECT_NEAR(camera->Eye.y, std::sin(tilt) * 1000, 1e-2);
    EXPECT_EQ(camera->Target, Vec3(10, 0, 20));
    (void)r;

    // The target moves: the eye moves with it and is pulled back by the spring.
    target->SetPosition(Vec3(10, 0, 120));
    camera->Update(0.1f);
    EXPECT_EQ(camera->Target, Vec3(10, 0, 120));
    EXPECT_EQ(camera->PrevTarget, Vec3(10, 0, 20));
    // Moved by 100, then held back by the damping term (displacement x dt
    // x dt x damping): k = (-100 x 0.1 x -1000) x 2 / 1000 x 0.1 / 1000.
    EXPECT_NEAR(camera->Eye.z, -880 - 1000 * 0.002f, 1e-3);

    // A name that is no sibling is ignored; a camera in no list ignores any.
    MarkupNode other = ParseDocument("<Camera><Target>nobody</Target></Camera>");
    camera->Load(other);
    EXPECT_EQ(camera->GetTargetObject(), target);
    Camera loose;
    loose.Load(node);
    EXPECT_EQ(loose.GetTargetObject(), nullptr);

    // The target is destroyed: the camera lets go instead of dangling.
    EXPECT_TRUE(scene.RemoveChild(target));
    target->Release();
    EXPECT_EQ(camera->GetTargetObject(), nullptr);
    camera->Update(0.1f);
    MarkupNode saved("Camera");
    camera->Save(saved);
    EXPECT_EQ(Find(saved, "Target"), nullptr);
    EXPECT_NE(Find(saved, "TargetPos"), nullptr);
}

TEST_F(CameraObjectTest, AnEyeStraightAboveLooksALittleAhead)
{
    // Without a target object: (0.1, 0, 0.1).
    Camera camera;
    camera.Enabled = false;
    camera.Eye = Vec3(3, 100, 4);
    camera.Target = Vec3(3, 0, 4);
    camera.Update(0.1f);
    ExpectNear(camera.Target, Vec3(3.1f, 0, 4.1f), 1e-5f, "no target");

    // With one: 0.1 along its forward direction.
    PxObjectList scene;
    auto* target = static_cast<Dummy*>(scene.CreateChild("Dummy"));
    target->SetRotation(Quaternion(0, std::sin(0.25f * 3.14159265f), 0, std::cos(0.25f * 3.14159265f)));
    target->SetPosition(Vec3(0, 0, 0));
    auto* follower = static_cast<Camera*>(scene.CreateChild("Camera"));
    follower->SetTarget(target);
    follower->Enabled = false;
    follower->Eye = Vec3(0, 50, 0);
    follower->Update(0.1f);
    const Matrix m = target->GetTransform();
    ExpectNear(follower->Target, Vec3(m.m[2][0] * 0.1f, 0, m.m[2][2] * 0.1f), 1e-5f, "forward");
    EXPECT_NEAR(std::hypot(follower->Target.x, follower->Target.z), 0.1f, 1e-5f);
}

TEST_F(CameraObjectTest, TransformsAndXmlRoundTrip)
{
    Camera camera;
    Matrix m;
    m.RotationAxis(Vec3(0, 1, 0), 30);
    m.m[3][0] = 5, m.m[3][1] = 6, m.m[3][2] = 7;
    camera.SetTransform(m);
    Matrix product;
    MatrixMultiply(m, product, camera.GetTransform());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1 : 0, 1e-5) << r << c;

    camera.Fov = 40;
    camera.MaxDistance = 3000;
    camera.Collidable = true;
    camera.Eye = Vec3(1, 2, 3);
    camera.Target = Vec3(4, 5, 6);
    MarkupNode saved("Camera");
    camera.Save(saved);
    std::vector<std::string> keys;
    for (const MarkupNode& k : saved.Children())
        keys.push_back(k.Name());
    EXPECT_EQ(keys, (std::vector<std::string>{"Name", "ShowTime", "SpringConst", "DampingConst", "MaxRotateSpeed",
                                              "MaxTiltAngle", "MinTiltAngle", "MaxDistance", "MinDistance",
                                              "Collidable", "Show", "Position", "TargetPos", "TiltAngle",
                                              "RotateSpeed", "FollowDistance", "Enabled", "FOV", "ZNear", "ZFar"}));
    Camera copy;
    copy.Load(saved);
    EXPECT_EQ(copy.Fov, 40.0f);
    EXPECT_EQ(copy.MaxDistance, 3000.0f);
    EXPECT_TRUE(copy.Collidable);
    EXPECT_EQ(copy.Eye, Vec3(1, 2, 3));
    EXPECT_EQ(copy.Target, Vec3(4, 5, 6));
    // Reading does not rebuild the view: that waits for the next update.
    EXPECT_EQ(copy.ViewMatrix, Matrix());

    PxObject* clone = camera.Clone();
    auto* cloned = static_cast<Camera*>(clone);
    EXPECT_EQ(cloned->Fov, 40.0f);
    EXPECT_EQ(cloned->MaxDistance, 3000.0f);
    EXPECT_EQ(cloned->Eye, Vec3(1, 2, 3));
    clone->Release();
}

TEST_F(CameraObjectTest, ATrackCanMoveTheCamera)
{
    Camera camera;
    camera.Enabled = false;
    MarkupNode node = ParseDocument(
        "<Camera><Tracks><Duration>1</Duration><Track><Name>FOV</Name><Key>0 30</Key><Key>1 50</Key></Track>"
        "<Track><Name>Position</Name><Type>3</Type><Key>0 0 10 0</Key><Key>1 0 20 0</Key></Track></Tracks></Camera>");
    camera.Load(node);
    camera.Update(0.5f);
    EXPECT_FLOAT_EQ(camera.Fov, 40);
    EXPECT_FLOAT_EQ(camera.Eye.y, 15);
    EXPECT_FLOAT_EQ(camera.WorldMatrix.m[3][1], 15);  // the view was rebuilt after the clip
}

class LightObjectTest : public ::testing::Test {
protected:
    PrototypeScope prototypes;
};

TEST_F(LightObjectTest, TheConeAngleIsWrittenOnlyForSpots)
{
    struct Case {
        int type;
        bool cone;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        Light light;
        light.SetType(c.type);
        light.SetConeAngle(35);
        MarkupNode node("Light");
        light.Save(node);
        ASSERT_NE(Find(node, "Type"), nullptr);
        EXPECT_EQ(Find(node, "Type")->Value(), std::to_string(c.type));
        EXPECT_EQ(Find(node, "ConeAngle") != nullptr, c.cone) << c.type;
        if (c.cone) {
            EXPECT_EQ(Find(node, "ConeAngle")->Value(), "35");
        }
        Light copy;
        copy.Load(node);
        EXPECT_EQ(copy.GetType(), c.type);
    }
    // A "ConeAngle" for a light that is not a spot is ignored; "Type" comes first.
    Light point;
    MarkupNode node = ParseDocument("<Light><Type>1</Type><ConeAngle>20</ConeAngle></Light>");
    point.Load(node);
    float cone = -1;
    EXPECT_FALSE(point.GetConeAngle(&cone));
    EXPECT_EQ(cone, 0.0f);
    Light spot;
    MarkupNode spotNode = ParseDocument("<Light><Type>2</Type><ConeAngle>20</ConeAngle><Type>9</Type></Light>");
    spot.Load(spotNode);
    EXPECT_TRUE(spot.GetConeAngle(&cone));
    EXPECT_EQ(cone, 20.0f);
    Light odd;
    MarkupNode oddNode = ParseDocument("<Light><Type>9</Type><Color>0.5 x</Color><Radius>nan</Radius></Light>");
    odd.Load(oddNode);
    EXPECT_EQ(odd.GetType(), 0);
    EXPECT_EQ(odd.GetColor(), Vec3(0.5f, 0, 1));  // as the text form reads "x"
}

TEST_F(LightObjectTest, ShowSwitchesTheLightAndTypesGuardTheirSetters)
{
    Light light;
    light.SetShow(false);
    EXPECT_FALSE(light.IsEnabled());
    EXPECT_FALSE(light.Show);
    light.SetShow(true);
    EXPECT_TRUE(light.IsEnabled());

    Light point;
    point.SetType(DcLight::kPoint);
    const Vec3 before = point.GetDirection();
    point.SetDirection(Vec3(1, 0, 0));
    EXPECT_EQ(point.GetDirection(), before);
    point.SetPosition(Vec3(1, 2, 3));
    EXPECT_EQ(point.GetPosition(), Vec3(1, 2, 3));

    Light sun;
    const Vec3 where = sun.GetPosition();
    sun.SetPosition(Vec3(7, 8, 9));
    EXPECT_EQ(sun.GetPosition(), where);
    EXPECT_EQ(RowOf(sun.GetTransform(), 3), where);
    sun.SetDirection(Vec3(0, 0, 2));
    EXPECT_EQ(sun.GetDirection(), Vec3(0, 0, 1));

    // GetTransform builds right, up, direction, position.
    Light spot;
    spot.SetType(DcLight::kSpot);
    spot.SetDirection(Vec3(0, 0, 1));
    spot.SetPosition(Vec3(1, 2, 3));
    const Matrix m = spot.GetTransform();
    EXPECT_EQ(RowOf(m, 0), Vec3(1, 0, 0));
    EXPECT_EQ(RowOf(m, 2), Vec3(0, 0, 1));
    EXPECT_EQ(RowOf(m, 3), Vec3(1, 2, 3));
    ExpectNear(RowOf(m, 1), Vec3(0, 1, 0), 1e-6f, "up");
    spot.SetDirection(Vec3(0, -1, 0));  // straight down: right falls back to x
    EXPECT_EQ(RowOf(spot.GetTransform(), 0), Vec3(1, 0, 0));
    // SetTransform uses the plain forms: position and direction rows.
    Matrix t;
    t.m[2][0] = 1, t.m[2][1] = 0, t.m[2][2] = 0;
    t.m[3][0] = 4, t.m[3][1] = 5, t.m[3][2] = 6;
    spot.SetTransform(t);
    EXPECT_EQ(spot.GetPosition(), Vec3(4, 5, 6));
    EXPECT_EQ(spot.GetDirection(), Vec3(1, 0, 0));
}

TEST_F(LightObjectTest, LightsJoinTheSceneWorldAndLeaveWhenDestroyed)
{
    TestWorld world;
    Area scene;
    scene.SetSceneWorld(&world);
    auto* lamp = static_cast<Light*>(scene.CreateChild("Light"));
    EXPECT_EQ(lamp->GetWorld(), &world);
    EXPECT_TRUE(world.Lights->Contains(lamp));
    EXPECT_EQ(lamp->Scene, &scene);
    // A clone starts outside any world.
    PxObject* copy = lamp->Clone();
    EXPECT_EQ(static_cast<Light*>(copy)->GetWorld(), nullptr);
    copy->Release();
    scene.RemoveChild(lamp);
    EXPECT_TRUE(world.Lights->Contains(lamp));  // still registered until destroyed
    lamp->Release();
    EXPECT_EQ(world.Lights->Directional.size(), 0u);
}

TEST_F(LightObjectTest, AnAttachedLightWorksInItsOwnerSpace)
{
    Dummy owner;
    owner.SetPosition(Vec3(100, 0, 0));
    auto* lamp = static_cast<Light*>(owner.GetOrCreateChild()->CreateChild("Light"));
    lamp->SetType(DcLight::kPoint);
    lamp->SetPosition(Vec3(1, 2, 3));
    EXPECT_EQ(lamp->GetPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(lamp->DcLight::GetPosition(), Vec3(101, 2, 3));
    // The owner moves later: the local position reads back the same while
    // the world position stays where it was set.
    owner.SetPosition(Vec3(200, 0, 0));
    EXPECT_EQ(lamp->DcLight::GetPosition(), Vec3(101, 2, 3));
    // Once the owner's update hands its transform on, the light follows and
    // still reports the same local position.
    owner.Update(0);
    EXPECT_EQ(lamp->DcLight::GetPosition(), Vec3(201, 2, 3));
    EXPECT_EQ(lamp->GetPosition(), Vec3(1, 2, 3));
}

}  // namespace
