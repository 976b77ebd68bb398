// The terrain on the GL device, read back: layers blended through their
// alpha maps, the light map over them, and the river's own layers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Vexo/markup/markupnode.h"
#include "engine/device/meshmaterial.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/dummy.h"
#include "engine/scene/entity.h"
#include "engine/scene/lightstate.h"
#include "engine/world/dcriver.h"
#include "engine/world/dcterrain.h"
#include "engine/world/dxwatereffect.h"
#include "engine/world/grass.h"
#include "support/glesdevicefixture.h"

namespace {

std::string TerrainPath(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/terrain/" + name;
}

class GlTerrainTest : public GlesDeviceTest {
protected:
    GlTerrainTest() : GlesDeviceTest(64, 64, 24) {}
    void SetUp() override
    {
        GlesDeviceTest::SetUp();
        if (!device)
            return;
        textures = std::make_unique<TextureManager>();
        textures->SetSearchPath(std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/");
    }
    void TearDown() override
    {
        if (DcCamera::Active())
            DcCamera::Active()->Apply(false);
        textures.reset();
        ReleaseSolidTexture();
        ResetLightState();
        GlesDeviceTest::TearDown();
    }

    // Looks straight down on the terrain's middle from high above.
    void LookDown(const Vec3& centre)
    {
        camera.Eye = Vec3(centre.x, centre.y + 400, centre.z - 0.01f);
        camera.Target = centre;
        camera.ZNear = 1;
        camera.ZFar = 5000;
        camera.Fov = 20;
        camera.UpdateView();
        camera.Apply(true);
    }
    uint32_t PixelAt(const Vec3& world)
    {
        Vec3 screen;
        camera.Project(world, screen);
        return Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    // Colour only: blending writes the layers' alpha into the target too.
    static bool NearRgb(uint32_t pixel, int r, int g, int b, int tolerance)
    {
        return Near(pixel, r, g, b, Channel(pixel, 3), tolerance);
    }

    std::unique_ptr<TextureManager> textures;
    DcCamera camera;
};

TEST_F(GlTerrainTest, LayersBlendThroughTheirAlphaMaps)
{
    // ramp: layer 0 blue with alpha 255 everywhere, layer 1 green with
    // alpha 128 where world x < 32, 0 elsewhere.
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("ramp.terrain.xml")));
    // Layers are lit by their own switch: a white ambient light leaves their colours.
    const float white[4] = {1, 1, 1, 1};
    device->SetAmbient(white);
    terrain.SetAuxTexture(DcTerrain::kLightMapLayer, false);
    LookDown(Vec3(32, 124, 32));
    ClearTo(0, 0, 0, 255);
    ASSERT_TRUE(terrain.RenderPass(0));
    EXPECT_GT(terrain.ChunksDrawn, 0);
    const Vec3 right(44, terrain.GetHeightAt(44, 32, true), 32);
    const Vec3 left(20, terrain.GetHeightAt(20, 32, true), 32);
    EXPECT_TRUE(Near(PixelAt(right), 0, 0, 255, 255, 3)) << std::hex << PixelAt(right);
    EXPECT_TRUE(NearRgb(PixelAt(left), 0, 128, 127, 4)) << std::hex << PixelAt(left);

    // The light map (value 200, shadow colour black at alpha 127) darkens both.
    terrain.SetAuxTexture(DcTerrain::kLightMapLayer, true);
    ClearTo(0, 0, 0, 255);
    ASSERT_TRUE(terrain.RenderPass(0));
    const int expected = static_cast<int>(255 * (1 - 127 / 255.0 * 200 / 255.0) + 0.5);
    EXPECT_TRUE(NearRgb(PixelAt(right), 0, 0, expected, 4)) << std::hex << PixelAt(right);

    // After a lost context everything is made again from the kept data.
    terrain.SetAuxTexture(DcTerrain::kLightMapLayer, false);
    terrain.OnLost();
    terrain.OnRestore();
    ClearTo(0, 0, 0, 255);
    ASSERT_TRUE(terrain.RenderPass(0));
    EXPECT_TRUE(Near(PixelAt(right), 0, 0, 255, 255, 3)) << std::hex << PixelAt(right);
}

TEST_F(GlTerrainTest, RiverDrawsItsFirstLayerWhenTheWaterNeedsShaders)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("ramp.terrain.xml")));
    DcRiver* river = terrain.GetRiver();
    ASSERT_NE(river, nullptr);
    // The cell (0, 50)-(50, 100) at height 3, layer 1 blue at opacity 0.5,
    // unlit: no lights, so give it an ambient of white.
    const float white[4] = {1, 1, 1, 1};
    device->SetAmbient(white);
    river->Layer1.Material->Colors.ambient[3] = 1;
    LookDown(Vec3(25, 3, 75));
    ClearTo(255, 0, 0, 255);
    ASSERT_TRUE(terrain.RenderPass(1));
    const uint32_t inside = PixelAt(Vec3(25, 3, 75));
    // Half blue over red.
    EXPECT_NEAR(Channel(inside, 2), 128, 40) << std::hex << inside;
    EXPECT_GT(Channel(inside, 0), 60) << std::hex << inside;
    EXPECT_TRUE(Near(Pixel(0, 0), 255, 0, 0, 255)) << "outside the cell the clear colour stays";
}

TEST_F(GlTerrainTest, GrassBladesAreAlphaTestedAtOneHalf)
{
    // One blade at the origin: 30 wide, 35 high, facing -z. Its texture is
    // opaque green on the left (x < 0) and alpha 64 on the right.
    Grass grass;
    MarkupNode node("Grass");
    textures->AddSearchDir(std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/terrain/");
    node.AddChild("Texture", "grass_blade.png");
    node.AddChild("BlendFunction", "1");
    grass.SerializeProperties(node, false);
    ASSERT_TRUE(grass.LoadGRS(TerrainPath("grass_one.grs")));
    camera.Eye = Vec3(0, 17.5f, -60);
    camera.Target = Vec3(0, 17.5f, 0);
    camera.ZNear = 1;
    camera.ZFar = 1000;
    camera.Fov = 60;
    camera.UpdateView();
    camera.Apply(true);
    const Vec3 left(-11.25f, 17.5f, 0), right(11.25f, 17.5f, 0);
    struct Case {
        float alphaTest;
        int rightGreen;  // what shows where the texture's alpha is 64
    } cases[] = {{0.5f, 0}, {0, 64}};
    for (const Case& c : cases) {
        grass.AlphaTest = c.alphaTest;
        ClearTo(0, 0, 0, 255);
        grass.Render();
        EXPECT_TRUE(NearRgb(PixelAt(left), 0, 255, 0, 3)) << std::hex << PixelAt(left) << " test " << c.alphaTest;
        EXPECT_TRUE(NearRgb(PixelAt(right), 0, c.rightGreen, 0, 3))
            << std::hex << PixelAt(right) << " test " << c.alphaTest;
    }
    EXPECT_EQ(grass.GetTank()->GetBladesDrawn(), 1);
}

// Drawn by the scene: fills whatever it is drawn into with red, and notes
// the camera it was drawn with and whether a second reflection could start.
class ReflectionProbe : public Dummy {
public:
    void Render() override
    {
        ++renders;
        if (DcCamera* camera = DcCamera::Active())
            eye = Vec3((*camera).WorldMatrix(3, 0), (*camera).WorldMatrix(3, 1), (*camera).WorldMatrix(3, 2));
        if (terrain)
            nested = terrain->RenderWaterReflection(Scene);
        DxDevice* device = DxDevice::Get();
        const uint8_t red[4] = {255, 0, 0, 255};
        device->Clear(kClearTarget, red, 1.0f, 0);
    }
    PxObject* Clone() const override { return new ReflectionProbe(); }
    DcTerrain* terrain = nullptr;
    int renders = 0;
    bool nested = true;
    Vec3 eye;
};

TEST_F(GlTerrainTest, WaterReflectionDrawsTheMirroredSceneIntoItsTarget)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("ramp.terrain.xml")));
    DxWaterEffect* water = terrain.GetWaterEffect();
    ASSERT_EQ(water->WaterLevel, 3);
    Area scene;
    scene.SetSceneWorld(&terrain);
    scene.Terrain = &terrain;
    auto* probe = new ReflectionProbe();
    probe->terrain = &terrain;
    ASSERT_TRUE(scene.AddChild(probe));
    // Grass in the scene stays out of the reflection (a grass draw would
    // bind it to the fog first).
    auto* grass = new Grass();
    grass->GRS = TerrainPath("grass_one.grs");
    ASSERT_TRUE(scene.AddChild(grass));
    EXPECT_EQ(grass->GetTank()->GetBladeCount(), 1) << "joining the terrain's world loads the blades";
    grass->IsFogBound = false;
    // The scene draws through its main camera (without one it draws
    // nothing), which is the active camera the reflection mirrors.
    auto* view = new Camera();
    view->Eye = Vec3(25, 40, 20);
    view->Target = Vec3(25, 3, 75);
    view->ZNear = 1;
    view->ZFar = 1000;
    view->Enabled = false;
    view->UpdateView();
    scene.SetMainCamera(view);
    view->Apply(true);

    // No diffuse map: no reflection pass.
    EXPECT_FALSE(terrain.RenderWaterReflection(&scene));
    EXPECT_EQ(probe->renders, 0);
    // Reflectivity 0 switches it off too.
    water->SetDiffuseMap(textures->GetTexture("world_blue.png"));
    water->Reflectivity = 0;
    EXPECT_FALSE(terrain.RenderWaterReflection(&scene));
    EXPECT_EQ(probe->renders, 0);

    water->Reflectivity = 0.75f;
    ClearTo(0, 0, 255, 255);
    ASSERT_TRUE(terrain.RenderWaterReflection(&scene));
    EXPECT_EQ(probe->renders, 1);
    EXPECT_FALSE(probe->nested) << "no second reflection inside the first";
    EXPECT_NEAR(probe->eye.y, 2 * 3 - 40, 1e-3) << "the scene is seen from below the water plane";
    EXPECT_NEAR(probe->eye.x, 25, 1e-3);
    EXPECT_NEAR(view->WorldMatrix(3, 1), 40, 1e-3) << "the camera is given back";
    EXPECT_FALSE(water->IsReflecting());
    EXPECT_FALSE(grass->IsFogBound) << "grass was drawn into the reflection";
    EXPECT_TRUE(Near(Pixel(32, 32), 0, 0, 255, 255)) << "the window is untouched";

    // The target holds what the scene drew.
    DxRenderTarget* target = water->GetReflectionTarget();
    ASSERT_NE(target, nullptr);
    ScreenSpace();
    device->SetTexture(0, target->GetTexture());
    device->SetTextureColorOp(0, kTopSelectArg1, kTaTexture, kTaTexture);
    device->SetTextureAlphaOp(0, kTopSelectArg1, kTaTexture, kTaTexture);
    device->SetTextureColorOp(1, kTopDisable, kTaCurrent, kTaCurrent);
    device->SetTextureAlphaOp(1, kTopDisable, kTaCurrent, kTaCurrent);
    device->SetRenderState(kRsLighting, false);
    device->SetRenderState(kRsDepthTest, false);
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64)));
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 255)) << std::hex << Pixel(32, 32);
    device->SetTexture(0, nullptr);
    scene.RemoveAll();
}

// A walking entity drawn as a red square, 4 wide, upright at its
// position, over everything.
class WalkingMarker : public Entity {
public:
    WalkingMarker() { Walkable = true; }
    void Render() override
    {
        struct Vertex {
            float x, y, z;
            uint8_t r, g, b, a;
            float u, v;
        };
        static const VertexElement kDecl[] = {{kUsagePosition, kTypeFloat3}, {kUsageColor, kTypeColor},
                                              {kUsageTexCoord, kTypeFloat2}, {255, 0}};
        const Vec3 p = GetPosition();
        const Vertex quad[4] = {{p.x - 2, p.y - 2, p.z, 255, 0, 0, 255, 0, 0},
                                {p.x + 2, p.y - 2, p.z, 255, 0, 0, 255, 1, 0},
                                {p.x - 2, p.y + 2, p.z, 255, 0, 0, 255, 0, 1},
                                {p.x + 2, p.y + 2, p.z, 255, 0, 0, 255, 1, 1}};
        DxDevice* device = DxDevice::Get();
        device->SetTransform(kTsWorld, nullptr);
        device->SetRenderState(kRsLighting, false);
        device->SetRenderState(kRsDepthTest, false);
        device->SetRenderState(kRsAlphaBlend, false);
        device->SetTexture(0, nullptr);
        device->SetTextureColorOp(0, kTopSelectArg1, kTaDiffuse, kTaDiffuse);
        device->SetTextureAlphaOp(0, kTopSelectArg1, kTaDiffuse, kTaDiffuse);
        device->SetTextureColorOp(1, kTopDisable, kTaCurrent, kTaCurrent);
        device->SetTextureAlphaOp(1, kTopDisable, kTaCurrent, kTaCurrent);
        device->DrawPrimitiveUP(kPtTriangleStrip, quad, kDecl, 0, 2);
        device->SetRenderState(kRsDepthTest, true);
    }
};

TEST_F(GlTerrainTest, WalkerStandsOnTheTerrainInTheScenesFrame)
{
    // ramp: the ground rises along x, y = 4 x; the walker is put at y 0
    // halfway up and the frame shows it at the terrain's height there.
    MarkupNode node;
    ASSERT_TRUE(node.ParseXml("<Area><Terrain>" + TerrainPath("ramp.terrain.xml") + "</Terrain></Area>"));
    Area scene;
    ASSERT_TRUE(scene.Load(node));
    ASSERT_NE(scene.Terrain, nullptr);
    auto* eye = new Camera();
    eye->Eye = Vec3(32, 128, -40);
    eye->Target = Vec3(32, 128, 20);
    eye->ZNear = 1;
    eye->ZFar = 1000;
    eye->Fov = 60;
    eye->Enabled = false;
    eye->UpdateView();
    scene.SetMainCamera(eye);
    auto* walker = new WalkingMarker();
    scene.AdoptChild(walker);
    walker->SetPosition(Vec3(32, 0, 20));
    scene.Update(0.05f);
    const float ground = scene.Terrain->GetHeightAt(32, 20, true);
    ASSERT_NEAR(ground, 128, 1);
    ClearTo(0, 0, 0, 255);
    scene.Render();
    EXPECT_GT(scene.Terrain->ChunksDrawn, 0);
    Vec3 at, below;
    eye->Project(Vec3(32, ground, 20), at);
    eye->Project(Vec3(32, ground - 8, 20), below);
    ASSERT_GT(static_cast<int>(below.y), static_cast<int>(at.y) + 2) << "the check points are apart on screen";
    const uint32_t marker = Pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_TRUE(Near(marker, 255, 0, 0, 255, 3)) << std::hex << marker;
    const uint32_t under = Pixel(static_cast<int>(below.x), static_cast<int>(below.y));
    EXPECT_FALSE(Near(under, 255, 0, 0, 255, 3)) << "nothing red below the ground point: " << std::hex << under;
    scene.RemoveAll();
}

}  // namespace
