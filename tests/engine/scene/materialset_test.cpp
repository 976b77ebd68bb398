// Material sets on the recording device: what reading makes of the keys,
// what Apply writes into a model's and a world's mesh materials, animated
// colours, copies and moves between sets, write and read back, and the
// scene's "WorldMaterials".
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Vexo/base/random15.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/meshmaterial.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/entitymodel.h"
#include "engine/scene/material.h"
#include "engine/scene/materialset.h"
#include "engine/scene/track.h"
#include "engine/world/dcworld.h"
#include "support/recordingdxdevice.h"

namespace {

// The path starts at the source directory, so it doesn't depend on where the test is started. An
// empty name gives the directory itself, which serves as the texture search path.
std::string Fixture(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}

// A failed parse is reported but doesn't stop the test, since ASSERT_TRUE can't be used in a
// function that returns a value.
MarkupNode Xml(const std::string& text)
{
    MarkupNode node;
    EXPECT_TRUE(node.ParseXml(text)) << text;
    return node;
}

// Each test gets a freshly loaded cube, because Apply writes into the model's own mesh materials
// and a changed one would carry over.
class MaterialSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Init(nullptr));
        // Has to exist before the model is loaded, since the cube's material 1 looks for its
        // texture then.
        textures = std::make_unique<TextureManager>();
        textures->SetSearchPath(Fixture(""));
        // The cube: material 0 plain red, material 1 textured white.
        ASSERT_TRUE(model.Load(Fixture("model_cube.mdl")));
        // The tests rely on 0 and 1 being the valid indices, and on 7 having no mesh material.
        ASSERT_EQ(model.GetMaterialCount(), 2);
    }
    void TearDown() override
    {
        // The mesh materials hold textures, so the model lets go of them before the manager is
        // destroyed.
        model.Destroy();
        textures.reset();
    }

    // Reads the set bound to the cube and applies it once.
    void ReadAndApply(MaterialSet& set, const std::string& xml)
    {
        MarkupNode node = Xml(xml);
        set.SetModel(&model);
        set.Serialize(node, false);
        set.Apply();
    }
    // The index isn't checked: pass 0 or 1.
    MeshMaterial& Mesh(int index) { return *model.GetMeshMaterial(index); }

    RecordingDxDevice device;
    std::unique_ptr<TextureManager> textures;
    EntityModel model;
};

}  // namespace

TEST_F(MaterialSetTest, ReadingSetsTheBitsTheKeysImply)
{
    // Color and Opacity both switch on the one colour bit, and a texture that loads switches on
    // its own. The offsets and the blend factor switch on nothing: the third case ends with just
    // the bit that its Flags gave. Flags 6 are the two texture bits, 0x2 and 0x4, and both go off
    // for want of an image.
    struct Case {
        const char* body;
        int flags;  // after reading
    } cases[] = {
        {"<Flags>0</Flags><Color>0 1 0</Color>", Material::kColor},
        {"<Flags>0</Flags><Opacity>0.5</Opacity>", Material::kColor},
        {"<Flags>8</Flags><uvOffset0>0.5 0.25</uvOffset0><BlendFactor>0.5</BlendFactor>", Material::kUVOffset0},
        // A texture bit without a texture that loads is switched off.
        {"<Flags>6</Flags>", 0},
        {"<Flags>2</Flags><Texture0>no_such_image</Texture0>", 0},
        // Only child elements and no file name: treated as absent.
        {"<Flags>2</Flags><Texture0><AddressMode>0</AddressMode></Texture0>", 0},
        {"<Texture0>cube_green</Texture0>", Material::kTexture0},
        // What our own writer leaves: the name in "FileName" only.
        {"<Texture1><FileName>world_blue.png</FileName></Texture1>", Material::kTexture1},
    };
    for (const Case& c : cases) {
        // A new set for each case, so that the flags come from this case's keys alone.
        MaterialSet set;
        ReadAndApply(set, std::string("<MaterialSet><Material>") + c.body + "</Material></MaterialSet>");
        ASSERT_EQ(set.GetCount(), 1) << c.body;
        EXPECT_EQ(set.GetAt(0)->Flags, c.flags) << c.body;
    }
}

TEST_F(MaterialSetTest, ColourOverridesReachTheMeshMaterialAndTheLaterEntryWins)
{
    MaterialSet set;
    // The last three entries point at no mesh material: one number is too large for a 32-bit int,
    // one is negative, one is past the end. All are black, so a write that strayed to material 0
    // or 1 would spoil the colours checked below.
    ReadAndApply(set,
                 "<MaterialSet>"
                 "<Material><RefMaterial>0</RefMaterial><Flags>0</Flags><Color>0 1 0</Color></Material>"
                 "<Material><RefMaterial>1</RefMaterial><Color>0 0 1</Color><Opacity>0.5</Opacity></Material>"
                 "<Material><RefMaterial>1</RefMaterial><Color>1 1 0</Color></Material>"
                 "<Material><RefMaterial>2147483648</RefMaterial><Color>0 0 0</Color></Material>"
                 "<Material><RefMaterial>-1</RefMaterial><Color>0 0 0</Color></Material>"
                 "<Material><RefMaterial>7</RefMaterial><Color>0 0 0</Color></Material>"
                 "</MaterialSet>");
    ASSERT_EQ(set.GetCount(), 6) << "materials without a mesh material are kept, only skipped";
    const float* d0 = Mesh(0).Colors.diffuse;
    EXPECT_EQ(d0[0], 0.0f);
    EXPECT_EQ(d0[1], 1.0f);
    EXPECT_EQ(d0[2], 0.0f);
    // The fourth component is the opacity, 1 here because the entry gives none.
    EXPECT_EQ(d0[3], 1.0f);
    EXPECT_EQ(Mesh(0).ExplicitColor, 1);
    // The second entry writes 0 0 1 with opacity 0.5, then the third overwrites all four numbers
    // with 1 1 0 and 1.
    const float* d1 = Mesh(1).Colors.diffuse;
    EXPECT_EQ(d1[0], 1.0f) << "the later entry for material 1 wins";
    EXPECT_EQ(d1[1], 1.0f);
    EXPECT_EQ(d1[2], 0.0f);
    EXPECT_EQ(d1[3], 1.0f) << "its opacity is its own default, not the earlier entry's";
}

TEST_F(MaterialSetTest, AlphaThresholdAndDepthSwitch)
{
    // The threshold becomes a byte by cutting off, not rounding: 0.5 * 255 = 127.5 gives 127.
    // Values outside 0 to 1 end at the nearer limit and "nan" at 0. The limiting must come before
    // the conversion, because turning a float such as 1e30 into an integer it doesn't fit is
    // undefined in C++.
    struct Case {
        const char* threshold;
        uint8_t alphaRef;
    } cases[] = {{"0.5", 127}, {"1.0", 255}, {"0", 0}, {"2", 255}, {"-1", 0}, {"1e30", 255}, {"nan", 0}};
    for (const Case& c : cases) {
        MaterialSet set;
        ReadAndApply(set, std::string("<MaterialSet><Material><Flags>32</Flags><AlphaTestThreshold>") + c.threshold +
                              "</AlphaTestThreshold></Material></MaterialSet>");
        EXPECT_EQ(Mesh(0).AlphaRef, c.alphaRef) << c.threshold;
        EXPECT_EQ(Mesh(0).DepthWrite, 0) << "bit 0x20 turns depth writing off";
    }
    MaterialSet plain;
    // The loop left depth writing off in this same mesh material, so Apply has to turn it back on
    // when the bit is missing, not just leave it alone.
    ReadAndApply(plain, "<MaterialSet><Material><Name>plain</Name></Material></MaterialSet>");
    ASSERT_EQ(plain.GetCount(), 1);
    EXPECT_EQ(Mesh(0).DepthWrite, 1);
    EXPECT_EQ(Mesh(0).AlphaRef, 0);
}

TEST_F(MaterialSetTest, TexturesAndStageOffsetsOfAModel)
{
    MaterialSet set;
    // Flags 24 are 0x8 and 0x10, the offset bits of both stages. The texture's bit isn't given and
    // comes from the key.
    ReadAndApply(set,
                 "<MaterialSet><Material><RefMaterial>0</RefMaterial><Flags>24</Flags>"
                 "<Texture0>world_blue</Texture0><uvOffset0>0.5 0.25</uvOffset0><uvOffset1>0.75 0</uvOffset1>"
                 "</Material></MaterialSet>");
    ASSERT_NE(Mesh(0).Textures[0].Get(), nullptr);
    // The mesh material shares the set's texture and gets no copy of its own.
    EXPECT_EQ(Mesh(0).Textures[0].Get(), set.GetAt(0)->Chain0[0].GetTexture());
    EXPECT_EQ(Mesh(0).Textures[1].Get(), nullptr);
    const Matrix* stage0 = Mesh(0).GetTextureTransform(0);
    ASSERT_NE(stage0, nullptr);
    // The offset stands in the matrix's row 3, u before v.
    EXPECT_EQ((*stage0)(3, 0), 0.5f);
    EXPECT_EQ((*stage0)(3, 1), 0.25f);
    EXPECT_EQ(Mesh(0).GetTextureTransform(1), nullptr) << "a plain material has no stage 1 matrix";

    // Without bit 0x2 the second texture slot is emptied.
    Mesh(1).Textures[1] = Mesh(1).Textures[0];
    MaterialSet clear;
    ReadAndApply(clear, "<MaterialSet><Material><RefMaterial>1</RefMaterial></Material></MaterialSet>");
    // The two slots differ: without a texture in the set, slot 0 keeps the one from the model
    // file, while slot 1 is cleared.
    EXPECT_NE(Mesh(1).Textures[0].Get(), nullptr);
    EXPECT_EQ(Mesh(1).Textures[1].Get(), nullptr);
}

// The track reaches the mesh in two steps: Update advances the clip and Apply writes the colour
// out. Halfway between the keys 0 0 0 and 1 0.5 0 the colour is 0.5 0.25 0.
TEST_F(MaterialSetTest, TracksAnimateTheColour)
{
    MaterialSet set;
    set.SetModel(&model);
    auto* material = new Material();
    auto* track = new Track("Color", Track::kVec3);
    track->Keys()->SetKey(0, "0 0 0");
    track->Keys()->SetKey(1, "1 0.5 0");
    ASSERT_TRUE(material->Tracks.AddTrack(track));
    // A track whose name matches nothing in the material is accepted and does no harm.
    ASSERT_TRUE(material->Tracks.AddTrack(new Track("Unrelated", Track::kFloat)));
    material->Tracks.Duration = 1;
    material->Tracks.Restart();
    // The set owns the material from here on, so the test doesn't delete it.
    set.Add(material);
    // Having a colour track isn't enough to switch the colour on; the bit is still off before the
    // first update.
    EXPECT_EQ(material->Flags, 0);
    // A set's time need not start at zero, so the test compares the difference.
    const float before = set.Time;
    set.Update(0.5f);
    set.Apply();
    EXPECT_FLOAT_EQ(set.Time, before + 0.5f);
    EXPECT_EQ(material->Flags, Material::kColor) << "an animated colour switches the colour on";
    EXPECT_NEAR(Mesh(0).Colors.diffuse[0], 0.5f, 1e-5);
    EXPECT_NEAR(Mesh(0).Colors.diffuse[1], 0.25f, 1e-5);

    // A stopped clip leaves the colour where it is.
    material->Tracks.Playing = false;
    // Had the clip gone on, it would stand at 0.75 and red would be 0.75 too.
    set.Update(0.25f);
    EXPECT_NEAR(material->Color[0], 0.5f, 1e-5);
}

TEST_F(MaterialSetTest, WrittenSetReadsBackWithItsTextures)
{
    MaterialSet set;
    // Flags 256 is a bit that none of these keys sets, so it shows that the number itself
    // survives. The offset and the blend factor come without their bits and must still be written
    // and read.
    ReadAndApply(set,
                 "<MaterialSet>"
                 "<Material><Name>skin</Name><RefMaterial>1</RefMaterial><Flags>256</Flags>"
                 "<Texture0>cube_green</Texture0><Texture1>world_blue</Texture1>"
                 "<AlphaTestThreshold>0.25</AlphaTestThreshold><Color>0.5 0.5 1</Color>"
                 "<uvOffset1>0.5 0.5</uvOffset1><BlendFactor>0.25</BlendFactor></Material>"
                 "<Material><Name>plain</Name></Material>"
                 "</MaterialSet>");
    MarkupNode written("MaterialSet");
    set.Serialize(written, true);
    ASSERT_EQ(written.ChildCount(), 2u);
    EXPECT_EQ(written.Children()[1].FindChild("Texture0"), nullptr) << "an empty slot is not written";
    // The second material has no threshold of its own, and the key is left out.
    EXPECT_EQ(written.Children()[1].FindChild("AlphaTestThreshold"), nullptr);
    EXPECT_EQ(written.Children()[1].FindChild("Tracks"), nullptr);

    // Through the XML text, as a scene file would keep it.
    std::string text;
    written.WriteXml(text, 0);
    MaterialSet again;
    ReadAndApply(again, text);
    ASSERT_EQ(again.GetCount(), 2);
    const Material& m = *again.GetAt(0);
    EXPECT_EQ(m.Name, "skin");
    EXPECT_EQ(m.RefMaterial, 1);
    EXPECT_EQ(m.Flags, 0x100 | Material::kColor | Material::kTexture0 | Material::kTexture1);
    // Both sets get the same texture object, because the manager finds the image it has already
    // loaded.
    EXPECT_EQ(m.Chain0[0].GetTexture(), set.GetAt(0)->Chain0[0].GetTexture());
    EXPECT_EQ(m.Chain1[0].GetTexture(), set.GetAt(0)->Chain1[0].GetTexture());
    // Needed beside the comparison above, which two empty slots would pass as well.
    EXPECT_NE(m.Chain1[0].GetTexture(), nullptr);
    EXPECT_EQ(m.AlphaTestThreshold, 0.25f);
    EXPECT_EQ(m.Color[2], 1.0f);
    EXPECT_EQ(m.uvOffset1[0], 0.5f);
    EXPECT_EQ(m.BlendFactor, 0.25f);
    EXPECT_EQ(again.GetAt(1)->Flags, Material::kColor) << "writing puts the colour, so it reads back switched on";
}

TEST_F(MaterialSetTest, PhasesOwnershipAndCopies)
{
    // With a fixed seed the two phases are the same in every run, so the check that they differ
    // can't fail by chance.
    Random15::SeedGlobal(7);
    MarkupNode node = Xml("<MaterialSet><Material><Color>0 1 0</Color></Material></MaterialSet>");
    MaterialSet set;
    set.Serialize(node, false);
    const float first = set.Time;
    set.Serialize(node, false);
    EXPECT_NE(set.Time, first) << "a set read twice gets two time phases";
    EXPECT_GE(set.Time, 0.0f);
    // The upper limit is the largest 15-bit number, 32767, divided by ten.
    EXPECT_LE(set.Time, 3276.7f);
    EXPECT_EQ(set.GetCount(), 1) << "reading replaces the list";

    MaterialSet copy;
    copy.CopyFrom(set);
    ASSERT_EQ(copy.GetCount(), 1);
    // The copy holds materials of its own, owned by the copy, so changing one set leaves the other
    // as it was.
    EXPECT_NE(copy.GetAt(0), set.GetAt(0));
    EXPECT_EQ(copy.GetAt(0)->Color[1], 1.0f);
    EXPECT_EQ(copy.GetAt(0)->GetOwner(), &copy);

    // Adding takes the material out of the set that held it.
    Material* moved = set.GetAt(0);
    // A material belongs to one set at a time: the old set drops to none, the copy rises to two,
    // and the owner changes with it.
    copy.Add(moved);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(moved->GetOwner(), &copy);
    // A set refuses a material it doesn't hold and leaves it alone; it is still used below.
    EXPECT_FALSE(set.Remove(moved));
    ASSERT_TRUE(copy.Remove(moved));
    EXPECT_EQ(moved->GetOwner(), nullptr);
    delete moved;  // Remove gave it back
    EXPECT_EQ(copy.GetCount(), 1);

    // An unbound set applies nothing.
    MaterialSet unbound;
    // The materials are copied from a set that has neither model nor world, and Apply then has
    // nothing to write to.
    unbound.CopyFrom(copy);
    const float red = Mesh(0).Colors.diffuse[0];
    unbound.Apply();
    EXPECT_EQ(Mesh(0).Colors.diffuse[0], red);
}

TEST_F(MaterialSetTest, WorldMaterialsOfTheDualMaterial)
{
    DcWorld world;
    ASSERT_TRUE(world.Load(Fixture("world_floor.wld")));
    ASSERT_EQ(world.GetMaterialCount(), 4);
    // The cast below is valid for this kind alone, so the test must stop here if the material is
    // of another.
    ASSERT_EQ(world.GetMaterial(2)->GetKind(), MeshMaterial::kDualTexture);
    auto& dual = static_cast<DualTextureMaterial&>(*world.GetMaterial(2));
    // Bit 0x4 stands in all three cases and brings in Texture1. Bit 0x40 turns ModulateAfterBlend
    // off, 0x80 turns FullStrength off, and 0x10 lets the stage 1 offset through.
    struct Case {
        int flags;
        uint8_t modulate, fullStrength;
    } cases[] = {{0x4, 1, 1}, {0x4 | 0x40, 0, 1}, {0x4 | 0x80 | 0x10, 1, 0}};
    for (const Case& c : cases) {
        // The set is new for each case but the world's material is not. ModulateAfterBlend goes 1,
        // 0, 1, so Apply must write both switches each time and not just clear them.
        MaterialSet set;
        set.SetWorld(&world);
        MarkupNode node = Xml("<MaterialSet><Material><RefMaterial>2</RefMaterial><Flags>" + std::to_string(c.flags) +
                              "</Flags><Texture1>cube_green</Texture1><BlendFactor>0.25</BlendFactor>"
                              "<uvOffset1>0.5 0.75</uvOffset1></Material></MaterialSet>");
        set.Serialize(node, false);
        set.Apply();
        SCOPED_TRACE(c.flags);
        ASSERT_NE(dual.Maps[0].Get(), nullptr);
        // In a dual material the set's second texture becomes the first map, and no mask comes
        // with it.
        EXPECT_EQ(dual.Maps[0].Get(), set.GetAt(0)->Chain1[0].GetTexture());
        EXPECT_EQ(dual.Masks[0].Get(), nullptr);
        EXPECT_EQ(dual.BlendFactors[0], 0.25f);
        EXPECT_EQ(dual.ModulateAfterBlend, c.modulate);
        EXPECT_EQ(dual.FullStrength, c.fullStrength);
        EXPECT_EQ(dual.Maps[1].Get(), nullptr) << "the chain's further maps are empty in a set read from XML";
        if (c.flags & 0x10) {
            const Matrix* stage1 = dual.GetTextureTransform(1);
            ASSERT_NE(stage1, nullptr) << "a world writes stage offsets through its own materials";
            EXPECT_EQ((*stage1)(3, 0), 0.5f);
            EXPECT_EQ((*stage1)(3, 1), 0.75f);
        }
    }
    // The world has materials 0 to 3, so 4 is the first index past the end; a wrong index is
    // answered with false.
    EXPECT_FALSE(world.SetMaterialUVOffset(4, 0, 1, 1));
    EXPECT_FALSE(world.SetMaterialUVOffset(-1, 0, 1, 1));
}

TEST_F(MaterialSetTest, SceneReadsAndWritesWorldMaterials)
{
    Area scene;
    MarkupNode file = Xml("<Area><P2W>" + Fixture("world_floor.wld") +
                          "</P2W><WorldMaterials><Material><RefMaterial>0</RefMaterial><Color>0 0 1</Color>"
                          "</Material></WorldMaterials></Area>");
    ASSERT_TRUE(scene.SerializeProperties(file, false));
    ASSERT_NE(scene.World, nullptr);
    // Reading the scene also binds the set to the world it has just loaded; without that Apply
    // would write nothing.
    EXPECT_EQ(scene.WorldMaterials.GetWorld(), scene.World);
    ASSERT_EQ(scene.WorldMaterials.GetCount(), 1);
    scene.WorldMaterials.Update(0.016f);
    scene.WorldMaterials.Apply();
    // The colour read from the file has reached the world's own mesh material: no red, full blue.
    EXPECT_EQ(scene.World->GetMaterial(0)->Colors.diffuse[0], 0.0f);
    EXPECT_EQ(scene.World->GetMaterial(0)->Colors.diffuse[2], 1.0f);

    MarkupNode written("Area");
    ASSERT_TRUE(scene.SerializeProperties(written, true));
    MarkupNode* materials = written.FindChild("WorldMaterials");
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->ChildCount(), 1u);

    // Clearing the scene must empty the set and also undo its binding, since the world it pointed
    // to goes as well.
    scene.RemoveAll();
    EXPECT_EQ(scene.WorldMaterials.GetCount(), 0);
    EXPECT_EQ(scene.WorldMaterials.GetWorld(), nullptr);
    scene.WorldMaterials.Apply();  // nothing bound: no stale world is touched

    // A scene written without materials still writes the (empty) element.
    MarkupNode empty("Area");
    ASSERT_TRUE(scene.SerializeProperties(empty, true));
    ASSERT_NE(empty.FindChild("WorldMaterials"), nullptr);
}
