// A scene's frame on the GL device, judged by read-back pixels: the sky is
// drawn first without fog and without depth, so that a farther object
// drawn after it still shows; fog reaches the objects; the background is
// the scene's colour.
#include <gtest/gtest.h>

#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/dummy.h"
#include "engine/scene/entity.h"
#include "support/glesdevicefixture.h"

namespace {

// The fixture's vertex layout, reachable by the drawing objects below.
struct SquareVertices : GlesDeviceTest {
    using GlesDeviceTest::Declaration;
    using GlesDeviceTest::Vertex;
    void TestBody() override {}
};

// A flat square of one colour facing the camera at depth z.
void DrawSquare(float half, float z, uint32_t rgba)
{
    DxDevice* device = DxDevice::Get();
    device->SetTransform(kTsWorld, nullptr);
    device->SetRenderState(kRsLighting, false);
    const uint8_t r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF, a = rgba & 0xFF;
    const SquareVertices::Vertex quad[4] = {{-half, -half, z, r, g, b, a, 0, 0},
                                            {half, -half, z, r, g, b, a, 1, 0},
                                            {-half, half, z, r, g, b, a, 0, 1},
                                            {half, half, z, r, g, b, a, 1, 1}};
    device->DrawPrimitiveUP(kPtTriangleStrip, quad, SquareVertices::Declaration(), 0, 2);
}

class SquareObject : public Dummy {
public:
    void Render() override { DrawSquare(1, 0, 0x0000FFFFu); }  // blue, at the origin
};

class SquareSky : public Entity {
public:
    void Render() override { DrawSquare(5, -8, 0xFF0000FFu); }  // red, just in front of the eye
};

class GlSceneRunTest : public GlesDeviceTest {
protected:
    GlSceneRunTest() : GlesDeviceTest(64, 64, 24) {}
    void SetUp() override
    {
        GlesDeviceTest::SetUp();
        if (!device)
            return;
        auto* camera = new Camera();
        camera->Eye = Vec3(0, 0, -10);
        camera->Target = Vec3(0, 0, 0);
        camera->ZNear = 1;
        camera->ZFar = 100;
        camera->Enabled = false;
        camera->UpdateView();
        scene.SetMainCamera(camera);
        scene.AdoptChild(new SquareObject());
    }
    void TearDown() override
    {
        if (DcCamera* active = DcCamera::Active())
            active->Apply(false);
        scene.RemoveAll();
        GlesDeviceTest::TearDown();
    }
    void Frame()
    {
        ClearTo(0, 0, 0, 255);
        scene.Render();
    }

    Area scene;
};

TEST_F(GlSceneRunTest, SkyNeitherFoggedNorOccluding)
{
    scene.SetSky(new SquareSky());
    scene.FogColor = Vec3(0, 1, 0);
    scene.FogNear = 0;
    scene.FogFar = 1;
    struct Case {
        float density;
        int centre[3];  // the object, drawn after the sky though farther
    } cases[] = {
        {0, {0, 0, 255}},
        {0.001f, {0, 255, 0}},  // fully fogged beyond FogFar
    };
    for (const Case& c : cases) {
        scene.FogDensity = c.density;
        Frame();
        EXPECT_TRUE(Near(Pixel(32, 32), c.centre[0], c.centre[1], c.centre[2], 255, 3))
            << c.density << " " << std::hex << Pixel(32, 32);
        EXPECT_TRUE(Near(Pixel(2, 2), 255, 0, 0, 255, 3)) << "the sky, unfogged: " << std::hex << Pixel(2, 2);
    }
}

TEST_F(GlSceneRunTest, BackgroundColour)
{
    scene.DrawBackground = true;
    scene.BackgroundColor = Vec3(1, 1, 0);
    Frame();
    EXPECT_TRUE(Near(Pixel(2, 2), 255, 255, 0, 255, 1)) << std::hex << Pixel(2, 2);
    EXPECT_TRUE(Near(Pixel(32, 32), 0, 0, 255, 255, 3)) << std::hex << Pixel(32, 32);
}

}  // namespace
