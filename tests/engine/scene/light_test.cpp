/*
 * Tests the cache between the lights and the device, then the light object by itself. SetLights
 * compares an array of light pointers, where null means off, with what it sent last, passes on the
 * differences and returns their number; with its last argument true it only counts. The cache is
 * shared by the whole program, so the fixture resets it around each test, and the recorded calls
 * are cleared before a step whose calls are compared. The last test needs no device and checks how
 * a light's type decides which setters take effect.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/scene/dclight.h"
#include "engine/scene/lightstate.h"
#include "support/recordingdxdevice.h"

namespace {

class LightCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLightState();
        device.Init(nullptr);
        // The eight lights differ in red and go through the types 0, 1 and 2, so no two records
        // are alike.
        for (int i = 0; i < 8; ++i) {
            lights[i] = DcLight(i % 3);
            lights[i].SetColor(0.1f * i, 0.5f, 1);
            pointers[i] = &lights[i];
        }
        // Drops what Init recorded, so that an empty text means that SetLights sent nothing.
        device.ClearCalls();
    }
    void TearDown() override { ResetLightState(); }

    RecordingDxDevice device;
    DcLight lights[8];
    DcLight* pointers[8] = {};
};

TEST_F(LightCacheTest, OnlyChangesReachTheDevice)
{
    EXPECT_EQ(SetLights(pointers, 8, true), 8) << "check only";
    EXPECT_EQ(device.Text(), "");
    EXPECT_EQ(GetEnabledLight(0), nullptr);

    // The count is again 8, which shows that the check before it left the cache alone. A slot
    // counts once, though it takes a SetLight and a LightEnable.
    EXPECT_EQ(SetLights(pointers, 8, false), 8);
    EXPECT_EQ(device.Count("SetLight "), 8);
    EXPECT_EQ(device.Count("LightEnable"), 8);
    device.ClearCalls();
    EXPECT_EQ(SetLights(pointers, 8, true), 0);
    EXPECT_EQ(SetLights(pointers, 8, false), 0) << "the same eight lights";
    EXPECT_EQ(device.Text(), "");
    ASSERT_NE(GetEnabledLight(7), nullptr);
    EXPECT_EQ(std::memcmp(GetEnabledLight(7), &lights[7].Record, sizeof(LightRecord)), 0);
    EXPECT_EQ(GetEnabledLight(8), nullptr);
    EXPECT_EQ(GetEnabledLight(-1), nullptr);

    // One light changes: one record goes out.
    lights[2].SetRadius(50);
    // The slot is on already, so the record goes out without a LightEnable.
    EXPECT_EQ(SetLights(pointers, 8, false), 1);
    EXPECT_EQ(device.Text(), "SetLight 2 2\n");
    device.ClearCalls();

    // n = 3: slots 3-7 stay as they are, on.
    DcLight* three[8] = {nullptr, pointers[1], nullptr};
    // Slots 0 and 2 go off and count; slot 1 holds the same light as before and sends nothing.
    EXPECT_EQ(SetLights(three, 3, false), 2);
    EXPECT_EQ(device.Text(), "LightEnable 0 0\nLightEnable 2 0\n");
    for (int i = 3; i < 8; ++i)
        EXPECT_NE(GetEnabledLight(i), nullptr) << i;
    EXPECT_EQ(GetEnabledLight(0), nullptr);
}

TEST_F(LightCacheTest, AllOffLeavesABlackLightInSlotZero)
{
    SetLights(pointers, 5, false);
    device.ClearCalls();
    DcLight* none[8] = {};
    // Slot 0 counts twice: it goes off with the other four, then comes on again with the black
    // light.
    EXPECT_EQ(SetLights(none, 8, false), 5 + 1);
    EXPECT_EQ(device.Text(),
              "LightEnable 0 0\nLightEnable 1 0\nLightEnable 2 0\nLightEnable 3 0\nLightEnable 4 0\n"
              "SetLight 0 0\nLightEnable 0 1\n");
    const LightRecord* black = GetEnabledLight(0);
    ASSERT_NE(black, nullptr);
    LightRecord expected;
    // Clearing the whole record also zeroes any padding, which memcmp would compare too.
    std::memset(static_cast<void*>(&expected), 0, sizeof expected);
    expected.direction[1] = 1;
    EXPECT_EQ(std::memcmp(black, &expected, sizeof expected), 0);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(GetEnabledLight(i), nullptr);

    // From a fresh cache, too: nothing was on, the black light is the one change.
    ResetLightState();
    device.ClearCalls();
    EXPECT_EQ(SetLights(none, 8, false), 1);
    EXPECT_EQ(SetLights(none, 8, true), 1) << "slot 0 would go off again";

    // Reapplying sends what the cache holds.
    ResetLightState();
    SetLights(pointers, 2, false);
    device.ClearCalls();
    ReapplyLights();
    // Slots that were never on are switched off explicitly, so the device ends up like the cache
    // whatever state it was in.
    EXPECT_EQ(device.Text(),
              "SetLight 0 0\nLightEnable 0 1\nSetLight 1 1\nLightEnable 1 1\nLightEnable 2 0\nLightEnable 3 0\n"
              "LightEnable 4 0\nLightEnable 5 0\nLightEnable 6 0\nLightEnable 7 0\n");
}

TEST(DcLightTest, Properties)
{
    DcLight light;
    EXPECT_EQ(light.GetType(), 0);
    EXPECT_TRUE(light.IsEnabled());
    EXPECT_EQ(light.GetPosition(), Vec3(0, -1, 0));
    EXPECT_EQ(light.GetDirection(), Vec3(0, -1, 0));
    EXPECT_EQ(light.Record.specular[3], 1);
    EXPECT_EQ(light.Record.ambient[3], 0);
    EXPECT_EQ(light.Record.falloff, 1);

    light.SetRadius(30);
    EXPECT_EQ(light.GetRadius(), 30);
    EXPECT_EQ(light.Record.attenuation0, 0);
    // Just the linear term is used: at distance 30 the light falls to 1 / (0.1 * 30), a third.
    EXPECT_FLOAT_EQ(light.Record.attenuation1, 0.1f);
    EXPECT_EQ(light.Record.attenuation2, 0);
    light.SetRadius(0);
    EXPECT_EQ(light.Record.attenuation1, 0) << "no division by zero";

    light.SetPosition(Vec3(5, 5, 5));
    EXPECT_EQ(light.GetPosition(), Vec3(0, -1, 0)) << "a directional light has no position";
    light.SetDirection(Vec3(0, 0, 4));
    // The direction is stored at unit length: (0, 0, 4) becomes (0, 0, 1).
    EXPECT_EQ(light.GetDirection(), Vec3(0, 0, 1));
    light.SetDirection(Vec3(0, 0, 0));
    EXPECT_EQ(light.GetDirection(), Vec3(0, 0, 1)) << "a zero vector is ignored";

    DcLight point(1);
    point.SetDirection(Vec3(1, 0, 0));
    EXPECT_EQ(point.GetDirection(), Vec3(0, -1, 0)) << "a point light has no direction";
    point.SetPosition(Vec3(1, 2, 3));
    EXPECT_EQ(point.GetPosition(), Vec3(1, 2, 3));
    float cone = -1;
    EXPECT_FALSE(point.GetConeAngle(&cone));

    DcLight spot(2);
    spot.SetConeAngle(40);
    EXPECT_TRUE(spot.GetConeAngle(&cone));
    EXPECT_EQ(cone, 40);
    EXPECT_EQ(spot.Record.theta, 0);
    spot.SetColor(0.25f, 0.5f, 0.75f);
    // The colour goes into diffuse and specular alike, while ambient stays black.
    EXPECT_EQ(spot.GetColor(), Vec3(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(spot.Record.specular[2], 0.75f);
    EXPECT_EQ(spot.Record.diffuse[3], 1);
    EXPECT_EQ(spot.Record.ambient[0], 0);

    // A type outside 0 to 2 becomes 0, in the constructor as in SetType.
    EXPECT_EQ(DcLight(7).GetType(), 0);
    spot.SetType(5);
    EXPECT_EQ(spot.GetType(), 0);
    spot.SetEnabled(false);
    DcLight copy(spot);
    EXPECT_FALSE(copy.IsEnabled());
    EXPECT_EQ(copy.GetColor(), spot.GetColor());
    EXPECT_EQ(copy.GetWorld(), nullptr);
}

}  // namespace
