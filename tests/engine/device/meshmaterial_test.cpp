/*
 * Applies mesh materials to a device that records its calls as text, then compares those lines
 * with the expected ones, so no pixels are drawn. A stage line gives the stage, the operation and
 * its two arguments, and the order of the lines matters as much as their content. Tests build a
 * material, run it through Apply or ApplyColors and filter the recorded calls. The solid texture
 * and the terrain map are global and decide whether extra stages appear, so the fixture clears
 * both before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/dxtexture.h"
#include "engine/device/meshmaterial.h"
#include "support/recordingdxdevice.h"

namespace {

// A texture of the given format on the recording device.
RefPtr<DcTexture> MakeTexture(const char* name, int format = kFmtRGB8)
{
    RefPtr<DxTexture> device = RefPtr<DxTexture>::Adopt(DxDevice::Get()->CreateTexture());
    // An EXPECT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(device->Create(4, 4, 1, format, 0));
    auto texture = RefPtr<DcTexture>::Adopt(new DcTexture());
    texture->Attach(device.Get(), name);
    return texture;
}

class MeshMaterialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.Init(nullptr);
        // A solid texture left by another test would switch on the shadow and light map stages
        // here.
        ReleaseSolidTexture();
        SetTerrainMapTexture(nullptr);
    }
    void TearDown() override
    {
        // Released while the recording device still exists, since the device member is destroyed
        // after TearDown.
        ReleaseSolidTexture();
        SetTerrainMapTexture(nullptr);
    }

    // The colour and alpha operations and textures set, in call order.
    std::vector<std::string> Stages() const
    {
        std::vector<std::string> out;
        // rfind with position 0 tests for a prefix. The space after "SetTexture " keeps
        // SetTextureTransform and similar calls out of the list.
        for (const std::string& line : device.Calls())
            if (line.rfind("SetTextureColorOp", 0) == 0 || line.rfind("SetTextureAlphaOp", 0) == 0 ||
                line.rfind("SetTexture ", 0) == 0 || line.rfind("SetTextureFactor", 0) == 0)
                out.push_back(line);
        return out;
    }
    std::vector<std::string> Apply(MeshMaterial& m)
    {
        // Drops the calls made while creating textures or by an earlier Apply, so the result holds
        // this call's lines only.
        device.ClearCalls();
        m.Apply();
        return Stages();
    }

    RecordingDxDevice device;
};

using Lines = std::vector<std::string>;

TEST_F(MeshMaterialTest, PlainWithoutTexturesSelectsDiffuse)
{
    MeshMaterial m;
    EXPECT_EQ(Apply(m), (Lines{"SetTexture 0 null", "SetTextureColorOp 0 2 0 0", "SetTextureAlphaOp 0 2 0 0",
                               "SetTexture 1 null", "SetTextureColorOp 1 1 1 1", "SetTextureAlphaOp 1 1 1 1"}));
    // With no texture there are no coordinates to transform.
    EXPECT_FALSE(device.Called("SetTextureTransform"));
}

TEST_F(MeshMaterialTest, TwoTexturesWithColourFactorGiveFiveStages)
{
    MeshMaterial m;
    m.Textures[0] = MakeTexture("a");
    m.Textures[1] = MakeTexture("b");
    // Either this factor or the diffuse colour being other than white is enough to need a tint.
    // Here both are, in different channels, so the product can be checked.
    m.ColorFactor[3] = 0.5f;
    m.Colors.diffuse[0] = 0.5f;
    // Stages 0 and 1 take the two textures, 2 brings in the diffuse colour, 3 multiplies by a
    // constant and 4 closes the chain. The constant is factor times diffuse for each channel: red
    // 1 x 0.5 and alpha 0.5 x 1 give 0.5 1 1 0.5.
    EXPECT_EQ(Apply(m), (Lines{
                            "SetTexture 0 texture", "SetTextureColorOp 0 2 2 1", "SetTextureAlphaOp 0 2 2 2",
                            "SetTextureColorOp 1 12 2 1", "SetTextureAlphaOp 1 3 2 1", "SetTexture 1 texture",
                            "SetTexture 2 null", "SetTextureColorOp 2 4 0 1", "SetTextureAlphaOp 2 4 0 1",
                            "SetTextureFactor 3 0.5 1 1 0.5", "SetTextureColorOp 3 4 3 1",
                            "SetTextureAlphaOp 3 4 3 1", "SetTexture 4 null", "SetTextureColorOp 4 1 1 1",
                            "SetTextureAlphaOp 4 1 1 1"}));
    // Only the stages that carry a texture of the material get a matrix.
    EXPECT_EQ(device.Count("SetTextureTransform 0 matrix"), 1);
    EXPECT_EQ(device.Count("SetTextureTransform 1 matrix"), 1);
    EXPECT_EQ(device.Count("SetTextureTransform 2"), 0);

    // Only texture 0, white factor: modulated by the diffuse colour, no factor stage.
    MeshMaterial one;
    one.Textures[0] = MakeTexture("c");
    EXPECT_EQ(Apply(one), (Lines{"SetTextureColorOp 0 4 2 0", "SetTexture 0 texture", "SetTextureAlphaOp 0 4 2 0",
                                 "SetTexture 1 null", "SetTextureColorOp 1 1 1 1", "SetTextureAlphaOp 1 1 1 1"}));
}

TEST_F(MeshMaterialTest, ColoursAlphaTestAndDepth)
{
    struct Case {
        const char* name;
        float power;
        float specular;
        uint8_t alphaRef;
        uint8_t depthWrite;
        Lines expected;
    };
    // State 5 goes on only when both the power and a specular component are above zero, and state
    // 11 is set only then. State 1 follows DepthWrite. State 2 follows AlphaRef: 0 turns it off,
    // and 128 turns it on with the reference 128 / 255 = 0.501961.
    const Case cases[] = {
        {"power 0 with specular", 0, 1, 0, 1,
         {"SetRenderState 5 0", "SetRenderState 2 0", "SetRenderState 1 1", "SetRenderState 0 1"}},
        {"power without specular", 8, 0, 0, 1,
         {"SetRenderState 5 0", "SetRenderState 2 0", "SetRenderState 1 1", "SetRenderState 0 1"}},
        {"specular", 8, 1, 0, 0,
         {"SetRenderState 5 1", "SetRenderState 11 1", "SetRenderState 2 0", "SetRenderState 1 0",
          "SetRenderState 0 1"}},
        {"alpha reference 128", 0, 0, 128, 1,
         {"SetRenderState 5 0", "SetRenderState 2 1", "SetAlphaFunc 6 0.501961", "SetRenderState 1 1",
          "SetRenderState 0 1"}},
    };
    for (const Case& c : cases) {
        MeshMaterial m;
        m.Colors.power = c.power;
        // Only green is set, so a single non-zero component must be enough to count as specular.
        m.Colors.specular[1] = c.specular;
        m.AlphaRef = c.alphaRef;
        m.DepthWrite = c.depthWrite;
        device.ClearCalls();
        m.ApplyColors();
        Lines states;
        for (const std::string& line : device.Calls())
            if (line.rfind("SetRenderState", 0) == 0 || line.rfind("SetAlphaFunc", 0) == 0)
                states.push_back(line);
        // The comparison includes the order of the state changes. SetMaterial is filtered out of
        // the list and counted separately.
        EXPECT_EQ(states, c.expected) << c.name;
        EXPECT_EQ(device.Count("SetMaterial"), 1) << c.name;
    }
}

TEST_F(MeshMaterialTest, DiffuseTintGoesToLightingOnlyWithoutExplicitTexture)
{
    MeshMaterial m;
    m.Colors.diffuse[0] = 0.5f;
    m.ColorFactor[1] = 0.5f;
    device.ClearCalls();
    m.ApplyColors();
    // Diffuse times factor for each channel: red 0.5 x 1, green 1 x 0.5, blue 1 x 1.
    EXPECT_TRUE(device.Called("SetMaterial 0.5 0.5 1")) << device.Text();
    m.Textures[0] = MakeTexture("t");
    device.ClearCalls();
    m.ApplyColors();
    // With a texture the material turns white, because the tint is then applied by a texture
    // stage. Leaving it in both places would apply it twice.
    EXPECT_TRUE(device.Called("SetMaterial 1 1 1")) << device.Text();
}

TEST_F(MeshMaterialTest, DualMapStages)
{
    DualTextureMaterial m;
    m.Textures[0] = MakeTexture("base");
    m.Maps[0] = MakeTexture("map", kFmtRGBA8);
    m.BlendFactors[0] = 0.5f;
    m.FullStrength = 0;
    Lines blended = Apply(m);
    // Stage 0 is first set up as for a plain material, then set again without the diffuse colour,
    // which joins later in stage 3. The map is bound twice: stage 1 multiplies its alpha by the
    // blend factor, passed as the constant's alpha 0.5, and stage 2 mixes its colour over the
    // base.
    EXPECT_EQ(blended, (Lines{"SetTextureColorOp 0 4 2 0", "SetTexture 0 texture", "SetTextureAlphaOp 0 4 2 0",
                              "SetTextureColorOp 0 2 2 1", "SetTextureAlphaOp 0 2 2 1",
                              "SetTexture 1 texture", "SetTextureColorOp 1 2 1 1", "SetTextureAlphaOp 1 4 3 2",
                              "SetTextureFactor 1 1 1 1 0.5", "SetTextureColorOp 2 14 2 1", "SetTexture 2 texture",
                              "SetTextureAlphaOp 2 2 0 1", "SetTexture 3 null", "SetTextureColorOp 3 4 0 1",
                              "SetTextureAlphaOp 3 4 0 1", "SetTexture 4 null", "SetTextureColorOp 4 1 1 1",
                              "SetTextureAlphaOp 4 1 1 1"}));

    m.FullStrength = 1;
    Lines full = Apply(m);
    // At full strength the blend factor is not needed, so the constant and one stage drop out and
    // the chain ends at stage 3 instead of 4.
    EXPECT_EQ(full, (Lines{"SetTextureColorOp 0 4 2 0", "SetTexture 0 texture", "SetTextureAlphaOp 0 4 2 0",
                           "SetTextureColorOp 0 2 2 1", "SetTextureAlphaOp 0 2 2 1", "SetTexture 1 texture",
                           "SetTextureColorOp 1 12 2 1", "SetTextureAlphaOp 1 3 0 1", "SetTexture 2 null",
                           "SetTextureColorOp 2 4 0 1", "SetTextureAlphaOp 2 4 0 1", "SetTexture 3 null",
                           "SetTextureColorOp 3 1 1 1", "SetTextureAlphaOp 3 1 1 1"}));

    // A copy keeps the maps and drops the masks.
    m.Masks[0] = MakeTexture("mask");
    m.EnableTextureTransform(2, true);
    // Clone hands over ownership, so the copy is held in a unique_ptr.
    std::unique_ptr<MeshMaterial> copy(m.Clone());
    auto* dual = static_cast<DualTextureMaterial*>(copy.get());
    EXPECT_EQ(dual->Maps[0].Get(), m.Maps[0].Get());
    EXPECT_EQ(dual->Masks[0].Get(), nullptr);
    EXPECT_NE(dual->GetTextureTransform(2), nullptr);
    // The copy needs a matrix of its own, or moving the texture on one material would move it on
    // the other.
    EXPECT_NE(dual->GetTextureTransform(2), m.GetTextureTransform(2));
    EXPECT_EQ(dual->GetTextureTransform(4), nullptr);
    std::vector<DcTexture*> textures;
    m.CollectTextures(textures);
    // The base texture, the map and the mask, which the original still has.
    EXPECT_EQ(textures.size(), 3u);
}

TEST_F(MeshMaterialTest, TransformsCopiesAndTranslucency)
{
    MeshMaterial m;
    m.EnableTextureTransform(1, true);
    EXPECT_EQ(m.GetTextureTransform(1), nullptr) << "plain materials have stage 0 only";
    m.EnableTextureTransform(0, true);
    ASSERT_NE(m.GetTextureTransform(0), nullptr);
    // An offset in row 3, used as a marker to recognise the copied matrix.
    m.GetTextureTransform(0)->m[3][0] = 0.25f;
    LightmapMaterial light;
    // The copy crosses material types: what the two share is carried from the plain material to
    // the light-mapped one.
    light.CopyFrom(m);
    ASSERT_NE(light.GetTextureTransform(0), nullptr);
    EXPECT_EQ(light.GetTextureTransform(0)->m[3][0], 0.25f);
    m.EnableTextureTransform(0, false);
    light.CopyFrom(m);
    // Copying from a material without a matrix must also remove the one the target had, or the old
    // offset would stay.
    EXPECT_EQ(light.GetTextureTransform(0), nullptr);

    EXPECT_FALSE(m.IsTranslucent());
    // The format alone decides this, since MakeTexture writes no texels.
    m.Textures[0] = MakeTexture("rgba", kFmtRGBA8);
    EXPECT_TRUE(m.IsTranslucent());
    MeshMaterial faded;
    faded.Colors.diffuse[3] = 0.9f;
    EXPECT_TRUE(faded.IsTranslucent());
}

TEST_F(MeshMaterialTest, SolidTextureUploadsOnChangeOnly)
{
    // The counter is global and runs on through other tests, so only differences from this start
    // value mean anything.
    const int start = GetSolidTextureUploads();
    ASSERT_TRUE(CreateSolidTexture());
    EXPECT_EQ(GetSolidTextureUploads(), start + 1) << "created black at half alpha";
    // This is the colour the texture was created with, so nothing is uploaded.
    EXPECT_TRUE(FillSolidTexture(0x7F000000u));
    EXPECT_EQ(GetSolidTextureUploads(), start + 1);
    EXPECT_TRUE(FillSolidTexture(0xFF00FF00u));
    // The same colour a second time must not count: two fills, one upload.
    EXPECT_TRUE(FillSolidTexture(0xFF00FF00u));
    EXPECT_EQ(GetSolidTextureUploads(), start + 2);
    ReleaseSolidTexture();
    EXPECT_EQ(GetSolidTexture(), nullptr);
    // The remembered colour must not outlive the texture, or the new one would be left unfilled.
    ASSERT_TRUE(CreateSolidTexture());
    EXPECT_EQ(GetSolidTextureUploads(), start + 3) << "a new texture is always filled";
}

TEST_F(MeshMaterialTest, TerrainAndLightMapStagesNeedBothTextures)
{
    MeshMaterial m;
    // The flag alone changes nothing. The terrain map and the solid texture must both be present,
    // and the steps below add them one at a time.
    m.ShadowReceiver = 1;
    m.Textures[0] = MakeTexture("base");
    Lines plain = Apply(m);
    EXPECT_EQ(plain.front(), "SetTextureColorOp 0 4 2 0") << "no terrain map: nothing added";
    SetTerrainMapTexture(MakeTexture("terrain").Get());
    EXPECT_EQ(Apply(m).front(), "SetTextureColorOp 0 4 2 0") << "no solid texture: nothing added";
    ASSERT_TRUE(CreateSolidTexture());
    Lines shadowed = Apply(m);
    // Stops the test before the fixed indices below, the highest being 11, run past the end of the
    // list.
    ASSERT_GE(shadowed.size(), 12u);
    EXPECT_EQ(shadowed[1], "SetTextureColorOp 0 2 2 2");
    EXPECT_EQ(shadowed[4], "SetTextureColorOp 1 2 1 2");
    EXPECT_EQ(shadowed[5], "SetTextureAlphaOp 1 4 2 1");
    EXPECT_EQ(shadowed[7], "SetTextureColorOp 2 14 1 0");
    EXPECT_EQ(shadowed[11], "SetTextureColorOp 3 4 2 1") << "the base texture over the darkened colour";

    LightmapMaterial light;
    light.Textures[0] = MakeTexture("base");
    light.LightMap = MakeTexture("lm");
    Lines lit = Apply(light);
    // The light map stages are in use: stage 0 is set a second time, as in the shadowed case, but
    // with other arguments.
    EXPECT_EQ(lit[1], "SetTextureColorOp 0 2 2 0");
    EXPECT_EQ(lit.back(), "SetTextureAlphaOp 4 1 1 1");
    // The light map depends on the solid texture too. With that gone, the same material must still
    // draw with its base texture.
    ReleaseSolidTexture();
    Lines unlit = Apply(light);
    EXPECT_EQ(unlit.front(), "SetTextureColorOp 0 4 2 0") << "falls back to the base stages";
}

TEST_F(MeshMaterialTest, EffectNeverApplies)
{
    auto effect = RefPtr<DcEffect>::Adopt(new DcEffect());
    effect->Name = "missing.fx";
    MeshMaterial m;
    m.SetEffect(effect.Get());
    EXPECT_FALSE(m.GetEffect()->Apply(&m));
    // The failed attempt is recorded in Tried, and a further Apply must fail as well.
    EXPECT_TRUE(effect->Tried);
    EXPECT_FALSE(effect->Apply(&m));
    std::unique_ptr<MeshMaterial> copy(m.Clone());
    // A clone shares the effect object with the original and does not make its own.
    EXPECT_EQ(copy->GetEffect(), effect.Get());
}

}  // namespace

// Runs through the combinations of lighting, vertex colour and texture that decide where the tint
// goes, and checks that the constant stage appears exactly when the lighting has not already
// applied it.
TEST_F(MeshMaterialTest, UntexturedLitTintIsAppliedOnce)
{
    // The lighting material already carries factor x diffuse; a constant
    // stage on top would square the opacity. Without lighting, or with
    // vertex colours feeding the lighting, the stage is the only tint.
    struct Case {
        // The first three are inputs. The last says whether a constant stage is expected.
        bool lighting, colorMaterial, textured, stage;
    } cases[] = {
        {true, false, false, false},
        {false, false, false, true},
        {true, true, false, true},
        {true, false, true, true},
    };
    for (const Case& c : cases) {
        MeshMaterial m;
        // An opacity other than 1 is what calls for a tint. Applied twice, 0.5 would come out as
        // 0.25.
        m.ColorFactor[3] = 0.5f;
        if (c.textured)
            m.Textures[0] = MakeTexture("t");
        // Apply depends on the device's current states, so they are set before it. Both are set
        // for each case, because the device keeps them from the case before.
        device.SetRenderState(kRsLighting, c.lighting);
        device.SetRenderState(kRsColorMaterial, c.colorMaterial);
        Apply(m);
        EXPECT_EQ(device.Called("SetTextureFactor"), c.stage)
            << c.lighting << c.colorMaterial << c.textured;
    }
}
