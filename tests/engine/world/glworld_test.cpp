#include <gtest/gtest.h>

#include "engine/device/dctexture.h"
#include "engine/device/meshmaterial.h"
#include "engine/scene/dccamera.h"
#include "engine/world/dcworld.h"
#include "support/glesdevicefixture.h"

namespace {

// The world and materials on the GL device, read back.
class GlWorldTest : public GlesDeviceTest {
protected:
    GlWorldTest() : GlesDeviceTest(64, 64, 24) {}
    void TearDown() override
    {
        ReleaseSolidTexture();
        if (DcCamera::Active())
            DcCamera::Active()->Apply(false);
        GlesDeviceTest::TearDown();
    }
};

TEST_F(GlWorldTest, LitWorldReadsBackAfterDeviceLoss)
{
    DcCamera camera;
    camera.Eye = Vec3(0, 0, -100);
    camera.Target = Vec3(0, 0, 0);
    camera.UpdateView();
    camera.Apply(true);

    DcWorld world;
    world.Create(Vec3(-100, -100, -10), Vec3(100, 100, 10));
    world.AddMaterials(1);
    world.SetVertexTankCount(1, kWorldNormal | kWorldLit);
    DcWorldVertexTank* tank = world.GetVertexTank(0);
    tank->Create(3, 0);
    tank->GetPositions()[0] = Vec3(-80, -80, 0);
    tank->GetPositions()[1] = Vec3(80, -80, 0);
    tank->GetPositions()[2] = Vec3(0, 80, 0);
    for (int i = 0; i < 3; ++i)
        tank->GetNormals()[i] = Vec3(0, 0, -1);
    ASSERT_TRUE(tank->Lock());
    tank->Unlock();
    world.GetRoot()->SetFaceTankCount(1);
    DcWorldFaceTank* faces = world.GetRoot()->FaceTanks[0].get();
    faces->Create(1, 0);
    faces->Indices = {0, 1, 2};

    // Lit by the ambient colour only: lighting on shows as that colour.
    const float ambient[4] = {0.5f, 0.25f, 0.0f, 1.0f};
    device->SetAmbient(ambient);
    for (int round = 0; round < 2; ++round) {
        ClearTo(0, 0, 0, 255);
        world.Render();
        EXPECT_EQ(world.TrianglesDrawn, 1u);
        EXPECT_TRUE(Near(Pixel(32, 32), 128, 64, 0, 255, 4)) << std::hex << Pixel(32, 32) << " round " << round;
        EXPECT_TRUE(Near(Pixel(1, 1), 0, 0, 0, 255)) << "outside the triangle";
        world.OnLost();
        world.OnRestore();
    }
}

TEST_F(GlWorldTest, RecreatedSolidTextureHoldsHalfAlphaBlack)
{
    ScreenSpace();
    ASSERT_TRUE(CreateSolidTexture());
    ASSERT_TRUE(FillSolidTexture(0xFF0000FFu));  // red, opaque
    ReleaseSolidTexture();
    ASSERT_TRUE(CreateSolidTexture());
    device->SetTexture(0, GetSolidTexture());
    device->SetTextureColorOp(0, kTopSelectArg1, kTaTexture, kTaTexture);
    device->SetTextureAlphaOp(0, kTopSelectArg1, kTaTexture, kTaTexture);
    device->SetTextureColorOp(1, kTopDisable, kTaCurrent, kTaCurrent);
    device->SetTextureAlphaOp(1, kTopDisable, kTaCurrent, kTaCurrent);
    ClearTo(255, 255, 255, 255);
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64)));
    EXPECT_TRUE(Near(Pixel(10, 10), 0, 0, 0, 127)) << std::hex << Pixel(10, 10);
}

// A mesh material's stages on the GL device, drawn over a quad whose vertex
// colour is the diffuse colour (lighting off): without textures the quad
// shows that colour, whatever an earlier draw left on stage 1; with textures
// 0 and 1 and colour factor (1, 1, 1, 0.5) texture 1 blends over texture 0 by
// its alpha, the diffuse colour modulates the result, and the factor halves
// the alpha.
TEST_F(GlWorldTest, MaterialStagesReadBack)
{
    ScreenSpace();
    auto texel = [this](uint8_t r, uint8_t g, uint8_t b, uint8_t a, const char* name) {
        auto texture = RefPtr<DcTexture>::Adopt(new DcTexture());
        texture->Attach(Texel(r, g, b, a).Get(), name);
        return texture;
    };
    const uint32_t diffuse = 0xFFFF80FFu;  // vertex colour (255, 255, 128, 255)

    // An earlier draw leaves stage 1 multiplying by black.
    RefPtr<DxTexture> black = Texel(0, 0, 0, 255);
    device->SetTexture(1, black.Get());
    device->SetTextureColorOp(1, kTopModulate, kTaTexture, kTaCurrent);
    device->SetTextureAlphaOp(1, kTopModulate, kTaTexture, kTaCurrent);
    MeshMaterial plain;
    plain.ApplyColors();
    plain.Apply();
    ClearTo(0, 0, 0, 0);
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64, diffuse)));
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 255, 128, 255)) << std::hex << Pixel(32, 32);

    MeshMaterial two;
    two.Textures[0] = texel(255, 0, 0, 255, "red");
    two.Textures[1] = texel(0, 0, 255, 128, "half blue");
    two.ColorFactor[3] = 0.5f;
    two.ApplyColors();
    two.Apply();
    ClearTo(0, 0, 0, 0);
    ASSERT_TRUE(DrawQuad(Quad(0, 0, 64, 64, diffuse)));
    // Colour: blue x 128/255 + red x 127/255, then x diffuse; alpha: 255 x 0.5.
    EXPECT_TRUE(Near(Pixel(32, 32), 127, 0, 64, 128, 3)) << std::hex << Pixel(32, 32);
}

}  // namespace
