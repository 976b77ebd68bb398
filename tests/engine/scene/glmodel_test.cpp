// Models on the GL device, judged by read-back pixels: the cube's faces
// under a directional light, morph blending, software skinning (the device
// has no matrix palette), a UV track moving texels, an entity's animation
// bending the strip, and an entity's shadow on the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/markup/markupnode.h"
#include "engine/device/dcgeometry.h"
#include "engine/device/dctexture.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/animationowner.h"
#include "engine/scene/animationset.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dcframe.h"
#include "engine/scene/dcmeshserializer.h"
#include "engine/scene/dcuvanimation.h"
#include "engine/scene/dcuvanimdata.h"
#include "engine/scene/dxshadow.h"
#include "engine/scene/entity.h"
#include "engine/scene/entitymodel.h"
#include "engine/scene/materialset.h"
#include "scenetesting.h"
#include "support/glesdevicefixture.h"

namespace {

// An empty name gives the fixture directory with its trailing slash, which serves as the texture
// search path.
std::string FixturePath(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}

// Shares the device set-up, a view that remembers its bounds, and pixel probes in view
// coordinates. A test calls View before At or Covered, because the probes convert through the
// stored bounds.
class GlModelTest : public GlesDeviceTest {
protected:
    GlModelTest() : GlesDeviceTest(64, 64, 24) {}

    void SetUp() override
    {
        GlesDeviceTest::SetUp();
        // The base set-up can leave no device, and the calls below would then go through a null
        // pointer.
        if (!device)
            return;
        textures = std::make_unique<TextureManager>();
        textures->SetSearchPath(FixturePath(""));
        ASSERT_TRUE(device->SetRenderState(kRsDepthTest, true));
        ASSERT_TRUE(device->SetRenderState(kRsDepthWrite, true));
        const float black[4] = {0, 0, 0, 1};
        // With no ambient light a lit face gets its colour from the directional light alone, which
        // makes the expected values exact.
        ASSERT_TRUE(device->SetAmbient(black));
    }
    void TearDown() override
    {
        // The texture manager goes before the base class tears down the device it worked with.
        textures.reset();
        GlesDeviceTest::TearDown();
    }

    // x from l to r and y from b to t fill the 64 x 64 target; depth 0..10.
    void View(float l, float r, float b, float t)
    {
        Matrix projection;
        projection.OrthoOffCenter(l, r, b, t, 0, 10);
        ASSERT_TRUE(device->SetTransform(kTsProjection, &projection));
        // No view matrix: world coordinates are view coordinates, and models are placed at z = 5
        // to sit inside the depth range.
        ASSERT_TRUE(device->SetTransform(kTsView, nullptr));
        left_ = l;
        right_ = r;
        bottom_ = b;
        top_ = t;
    }
    // The pixel over a point of the view.
    uint32_t At(float x, float y) const
    {
        // With bounds -2..2 on 64 pixels, x = 0.1 gives 2.1 / 4 * 64 = 33.6, pixel 33. Rows count
        // from the top, so y = 0.1 gives 1.9 / 4 * 64 = 30.4, row 30. Points must lie inside the
        // view: x equal to the right bound would give pixel 64, one too far.
        const int px = static_cast<int>((x - left_) / (right_ - left_) * width_);
        const int py = static_cast<int>((top_ - y) / (top_ - bottom_) * height_);
        return Pixel(px, py);
    }
    // Anything more than 8 away from the opaque black of ClearAll counts as drawn. A face that
    // gets no light would be missed, so tests using this light the model first.
    bool Covered(float x, float y) const { return !Near(At(x, y), 0, 0, 0, 255, 8); }

    bool LoadModel(DcClump& clump, const std::string& name)
    {
        DcMeshSerializer reader(&clump);
        std::ifstream in(FixturePath(name), std::ios::binary);
        // Reads the whole file at once. A file that cannot be opened gives an empty buffer, which
        // is passed on to the reader like any other.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return reader.ReadFromMemory(bytes.data(), bytes.size());
    }

    // A white directional light along +z: faces turned to the viewer are lit fully.
    void LightIntoTheScreen()
    {
        LightRecord light;
        light.type = 0;
        light.direction[0] = 0;
        light.direction[1] = 0;
        light.direction[2] = 1;
        ASSERT_TRUE(device->SetLight(0, &light));
        ASSERT_TRUE(device->LightEnable(0, true));
    }

    void ClearAll()
    {
        const uint8_t black[4] = {0, 0, 0, 255};
        // Depth is cleared along with the colour; depths left from the previous case could
        // otherwise reject the new drawing.
        ASSERT_TRUE(device->Clear(kClearTarget | kClearDepth, black, 1.0f, 0));
    }

    std::unique_ptr<TextureManager> textures;
    float left_ = -1, right_ = 1, bottom_ = -1, top_ = 1;
};

// The offset goes into row 3, as the matrices here transform row vectors.
Matrix Translation(float x, float y, float z)
{
    Matrix m;
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}

}  // namespace

TEST_F(GlModelTest, CubeFacesUnderADirectionalLight)
{
    DcClump clump;
    ASSERT_TRUE(LoadModel(clump, "model_cube.mdl"));
    View(-2, 2, -2, 2);
    LightIntoTheScreen();

    // Turn each face in turn to the viewer (-z): red for the four faces of
    // material 0, the green texture for the two x faces of material 1.
    struct Face {
        Vec3 normal;
        bool textured;
    };
    // The expected surface goes with the face's own normal, before any turning.
    const Face faces[] = {{{0, 0, -1}, false}, {{0, 0, 1}, false}, {{0, -1, 0}, false},
                          {{0, 1, 0}, false},  {{1, 0, 0}, true},  {{-1, 0, 0}, true}};
    const Vec3 axes[] = {{0, 1, 0}, {1, 0, 0}};
    for (const Face& face : faces) {
        Matrix turn;
        bool found = false;
        // Quarter turns about y bring the z and x faces to the front, those about x the y faces.
        // The first turn that fits is kept; a face already in front takes 0 degrees.
        for (const Vec3& axis : axes) {
            for (float degrees : {0.0f, 90.0f, 180.0f, 270.0f}) {
                Matrix r;
                r.RotationAxis(axis, degrees);
                Vec3 n;
                r.TransformNormal(n, face.normal);
                // The turned normal must point along -z, towards the viewer and against the
                // light's direction.
                if (!found && std::fabs(n.z + 1) < 1e-4f) {
                    turn = r;
                    found = true;
                }
            }
        }
        ASSERT_TRUE(found);
        // Set after the search, because the translation is not part of the rotation; 5 is the
        // middle of the depth range.
        turn(3, 2) = 5;
        clump.GetFrameHierarchy()->Local = turn;
        // A changed Local takes effect through the world matrices, so this must come between the
        // assignment and Render.
        clump.GetFrameHierarchy()->UpdateWorldMatrix();
        ClearAll();
        ASSERT_TRUE(device->BeginScene());
        clump.Render();
        device->EndScene();
        const uint32_t centre = At(0.1f, 0.1f);
        SCOPED_TRACE(testing::Message() << "face " << face.normal.x << " " << face.normal.y << " " << face.normal.z);
        if (face.textured)
            EXPECT_TRUE(Near(centre, 0, 255, 0, 255, 6)) << std::hex << centre;
        else
            EXPECT_TRUE(Near(centre, 255, 0, 0, 255, 6)) << std::hex << centre;
        EXPECT_FALSE(Covered(1.5f, 1.5f));  // outside the unit cube
    }
}

TEST_F(GlModelTest, MorphHalfwayDrawsTheMiddleSize)
{
    DcClump clump;
    ASSERT_TRUE(LoadModel(clump, "model_cube.mdl"));
    View(-2.5f, 2.5f, -2.5f, 2.5f);
    LightIntoTheScreen();  // the cube's format asks for lighting
    DcAtomic* atomic = clump.GetAtomic(0);
    // Has to succeed before GetMorphState is dereferenced in the loop below.
    ASSERT_TRUE(atomic->EnsureMorphState());
    clump.GetFrameHierarchy()->Local = Translation(0, 0, 5);
    clump.GetFrameHierarchy()->UpdateWorldMatrix();
    struct Case {
        float factor;
        bool at125;  // covered at x = 1.25 (between sizes 1 and 1.5)
        bool at175;  // covered at x = 1.75 (between sizes 1.5 and 2)
    };
    // The cube's half size blends from 1 to 2. Factor 0.5 gives 1 + 0.5 * (2 - 1) = 1.5, which
    // covers x = 1.25 but not 1.75.
    for (const Case c : {Case{0, false, false}, Case{0.5f, true, false}, Case{1, true, true}}) {
        atomic->GetMorphState()->factor = c.factor;
        ClearAll();
        ASSERT_TRUE(device->BeginScene());
        clump.Render();
        device->EndScene();
        EXPECT_EQ(Covered(1.25f, 0.1f), c.at125) << c.factor;
        EXPECT_EQ(Covered(1.75f, 0.1f), c.at175) << c.factor;
        EXPECT_TRUE(Covered(0.1f, 0.1f));
    }
    // Bounds follow the blend.
    atomic->GetMorphState()->factor = 0.5f;
    BoundingBox box;
    atomic->GetLocalBoundingBox(box);
    EXPECT_FLOAT_EQ(box.Max().x, 1.5f);
}

TEST_F(GlModelTest, SkinBendsTheStripBySoftwareSkinning)
{
    DcClump clump;
    ASSERT_TRUE(LoadModel(clump, "model_strip.mdl"));
    View(-0.5f, 2.5f, -1, 2);
    DcAtomic* atomic = clump.GetAtomic(0);
    // The skin must be bound to the clump's frames before moving Bone2 can move vertices.
    ASSERT_TRUE(atomic->BindSkin());
    // Without the device's matrix palette there is no palette mesh and the
    // skin is drawn from a software-skinned copy.
    EXPECT_EQ(atomic->GetGeometry()->GetSkin()->GetPaletteMesh() == nullptr, device->GetCaps().paletteMatrices == 0);
    DcFrame* root = clump.GetFrameHierarchy();
    root->Local = Translation(0, 0, 5);
    DcFrame* bone2 = root->FindByName("Bone2");
    ASSERT_TRUE(bone2);
    struct Case {
        float lift;   // Bone2 moved up by this much
        bool above;   // covered at (1.9, 1.2)
        bool below;   // covered at (1.9, -0.3)
    };
    // At rest the far end covers y = -0.3. Lifted by 1, its upper edge goes from 0.5 to 1.5, so y
    // = 1.2 becomes covered and y = -0.3 is left free.
    for (const Case c : {Case{0, false, true}, Case{1, true, false}}) {
        // Local is replaced as a whole, so the bone's distance of 1 from its parent has to be
        // given again along with the lift.
        bone2->Local = Translation(1, c.lift, 0);
        root->UpdateWorldMatrix();
        ClearAll();
        ASSERT_TRUE(device->BeginScene());
        clump.Render();
        device->EndScene();
        EXPECT_EQ(Covered(1.9f, 1.2f), c.above) << c.lift;
        EXPECT_EQ(Covered(1.9f, -0.3f), c.below) << c.lift;
        EXPECT_TRUE(Covered(0.1f, 0));  // Bone1's end does not move
    }
    // The geometry's own buffer keeps the rest pose.
    std::vector<float> rest;
    ASSERT_TRUE(atomic->GetGeometry()->GetMesh()->ReadPositions(rest));
    // The y of vertex 5, read straight after the lifted case. Skinned positions must go to a copy,
    // or the next draw would start from bent vertices.
    EXPECT_FLOAT_EQ(rest[5 * 3 + 1], 0.5f);
}

TEST_F(GlModelTest, UVTrackShiftsTexels)
{
    // A 2 x 1 texture: red on the left, blue on the right, repeating.
    auto dx = RefPtr<DxTexture>::Adopt(device->CreateTexture());
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    ASSERT_TRUE(dx->Create(2, 1, 1, kFmtRGBA8, 0));
    // The 8 is the row size in bytes: 2 texels of 4 bytes.
    ASSERT_TRUE(dx->UpdateLevel(0, 2, 1, kFmtRGBA8, 8, texels));
    auto texture = RefPtr<DcTexture>::Adopt(new DcTexture());
    texture->Attach(dx.Get(), "stripes");
    texture->AddressU = 0;
    texture->AddressV = 0;
    texture->Filter = 0;

    // A quad over (-1,-1)..(1,1), u from 0 to 1 left to right.
    auto* g = new DcGeometry();
    ASSERT_TRUE(g->Create(4, 2, DcGeometry::kTexCoords0));
    g->AddMaterials(1);
    g->GetMaterial(0)->Textures[0] = texture;
    // Faces and texture coordinates are written between this Lock and the Unlock below; the morph
    // target's positions have a lock of their own, closed first.
    ASSERT_TRUE(g->Lock(DcGeometry::kLockAll));
    // Vertices run bottom left, top left, top right, bottom right; both triangles share the
    // diagonal from 0 to 2.
    g->SetFace(0, 0, 1, 2);
    g->SetFace(1, 0, 2, 3);
    const float uv[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    std::copy(uv, uv + 8, g->GetTexCoords(0));
    DcMorphTarget* target = g->GetMorphTarget(0);
    ASSERT_TRUE(target->Lock(false));
    const float xyz[12] = {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0};
    std::copy(xyz, xyz + 12, target->GetPositions());
    target->Unlock();
    g->Unlock();

    DcClump clump;
    clump.SetFrameHierarchy(new DcFrame());
    clump.GetFrameHierarchy()->Local = Translation(0, 0, 5);
    clump.GetFrameHierarchy()->UpdateWorldMatrix();
    auto* atomic = new DcAtomic();
    atomic->SetGeometry(g);
    atomic->SetFrame(clump.GetFrameHierarchy());
    clump.AddAtomic(atomic);
    // The atomic holds the geometry from here on, which keeps g valid for its use in the loop
    // below.
    g->Release();
    View(-1, 1, -1, 1);
    // The geometry was created with texture coordinates but no normals, so lighting is off and the
    // texels reach the target unchanged.
    ASSERT_TRUE(device->SetRenderState(kRsLighting, false));

    // Heap data: the clump keeps a reference to it while bound.
    RefPtr<DcUVAnimData> owned = RefPtr<DcUVAnimData>::Adopt(new DcUVAnimData());
    DcUVAnimData& data = *owned;
    data.AllocateTracks(1, 1);
    data.GetTrack(0)->Init(0, 0, 0, 1);
    UVKey* key = data.GetTrack(0)->GetKey(0);
    // A scale of 1 leaves the offset as the one thing that moves the texels.
    key->scale[0] = key->scale[1] = 1;
    struct Case {
        bool animated;
        float offset;
        bool leftRed;
    };
    // The left probe at x = -0.5 has u = 0.25, in the red half. Offset 0.5 moves it to 0.75, which
    // is blue, while the right probe goes from 0.75 to 1.25 and wraps to red. Offset 1 is a full
    // turn and looks like offset 0.
    for (const Case c : {Case{false, 0, true}, Case{true, 0, true}, Case{true, 0.5f, false}, Case{true, 1, true}}) {
        key->offset[0] = c.offset;
        // Drops the previous case's animation before a new one is bound, so that one case does not
        // carry over into the next.
        clump.SetUVAnimation(nullptr);
        if (c.animated) {
            auto* uvAnim = new DcUVAnimation();
            uvAnim->Bind(&data);
            clump.SetUVAnimation(uvAnim);
        } else {
            // Without an animation the material's texture transform is switched off too, so that
            // plain u from 0 to 1 is drawn.
            g->GetMaterial(0)->EnableTextureTransform(0, false);
        }
        ClearAll();
        ASSERT_TRUE(device->BeginScene());
        clump.Render();
        device->EndScene();
        const uint32_t left = At(-0.5f, 0), right = At(0.5f, 0);
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        EXPECT_TRUE(Near(left, c.leftRed ? 255 : 0, 0, c.leftRed ? 0 : 255, 255, 4)) << std::hex << left;
        EXPECT_TRUE(Near(right, c.leftRed ? 0 : 255, 0, c.leftRed ? 255 : 0, 255, 4)) << std::hex << right;
    }
}

TEST_F(GlModelTest, EntityModelOpacityBlendsOverWhatIsThere)
{
    View(-2, 2, -2, 2);
    LightIntoTheScreen();
    EntityModel model;
    ASSERT_TRUE(model.Load(FixturePath("model_cube.mdl")));
    // The view is set directly on the device and not through a camera, so the model's own
    // visibility test is left out.
    model.EnableViewTest = false;
    model.SetPosition(Vec3(0, 0, 5));  // the red -z face towards the viewer
    struct Case {
        float opacity;
        uint8_t r, b, a;  // alpha blends too: a x a + (1 - a) over the opaque clear
    } cases[] = {{1.0f, 255, 0, 255}, {0.5f, 128, 128, 191}, {0.25f, 64, 191, 207}};
    for (const Case& c : cases) {
        // Blue instead of black, so that the share of the background in a blended pixel can be
        // measured.
        const uint8_t blue[4] = {0, 0, 255, 255};
        ASSERT_TRUE(device->Clear(kClearTarget | kClearDepth, blue, 1.0f, 0));
        model.Opacity = c.opacity;
        ASSERT_TRUE(device->BeginScene());
        model.Render();
        device->EndScene();
        const uint32_t centre = At(0.1f, 0.3f);
        EXPECT_TRUE(Near(centre, c.r, 0, c.b, c.a, 8)) << c.opacity << " " << std::hex << centre;
        EXPECT_TRUE(Near(At(1.5f, 1.5f), 0, 0, 255, 255, 2)) << "outside the cube the clear colour stays";
    }
}

TEST_F(GlModelTest, MaterialSetColourOverrideChangesThePixels)
{
    View(-2, 2, -2, 2);
    LightIntoTheScreen();
    EntityModel model;
    ASSERT_TRUE(model.Load(FixturePath("model_cube.mdl")));
    model.EnableViewTest = false;
    model.SetPosition(Vec3(0, 0, 5));  // the red -z face (material 0) towards the viewer
    // An override without RefMaterial reaches material 0, the face that is looked at; the last
    // case names material 1 and must leave that face red.
    struct Case {
        const char* overrides;
        uint8_t r, g, b;
    } cases[] = {
        {"", 255, 0, 0},
        {"<Flags>0</Flags><Color>0 1 0</Color>", 0, 255, 0},
        {"<Color>1 1 0</Color>", 255, 255, 0},
        // Another material's override leaves the face alone.
        {"<RefMaterial>1</RefMaterial><Color>0 0 1</Color>", 255, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(model.Load(FixturePath("model_cube.mdl")));  // overrides are never undone
        model.SetPosition(Vec3(0, 0, 5));
        // Made anew for each case and gone before the model is loaded again, so no set outlives
        // the materials it was applied to.
        MaterialSet set(&model);
        MarkupNode node;
        ASSERT_TRUE(node.ParseXml(std::string("<MaterialSet><Material>") + c.overrides + "</Material></MaterialSet>"));
        // False means reading from the node, not writing to it.
        set.Serialize(node, false);
        set.Update(0.016f);
        // Follows Update and precedes Render: the override has to be on the model's materials when
        // it is drawn.
        set.Apply();
        ClearAll();
        ASSERT_TRUE(device->BeginScene());
        model.Render();
        device->EndScene();
        const uint32_t centre = At(0.1f, 0.3f);
        EXPECT_TRUE(Near(centre, c.r, c.g, c.b, 255, 8)) << c.overrides << " " << std::hex << centre;
        EXPECT_TRUE(Near(At(1.5f, 1.5f), 0, 0, 0, 255, 2)) << "outside the cube the clear colour stays";
    }
}

namespace {

// The least an AnimationSet needs from its owner: a model to move, and no sender for events.
class StripOwner : public AnimationOwner {
public:
    EntityModel* GetAnimatedModel() override { return &model; }
    PxObject* GetEventSender() override { return nullptr; }
    EntityModel model;
};

}  // namespace

TEST_F(GlModelTest, AnimationSetBendsTheStripWithASkeletonKey)
{
    View(-0.5f, 2.5f, -1, 2);
    // Declared before the set, which is given its address, and therefore destroyed after it.
    StripOwner owner;
    ASSERT_TRUE(owner.model.Load(FixturePath("model_strip.mdl")));
    owner.model.EnableViewTest = false;
    owner.model.SetPosition(Vec3(0, 0, 5));
    AnimationSet set(&owner);
    MarkupNode node;
    // The animation names itself as the next one. No duration is given here, so the one checked at
    // the end must come from the animation file.
    ASSERT_TRUE(node.ParseXml("<AnimationSet><Animation><Name>bend</Name><NextAnim>bend</NextAnim><ANM>" +
                              FixturePath("anim_strip_bend.ska") + "</ANM></Animation></AnimationSet>"));
    ASSERT_TRUE(set.Serialize(node, false));
    ASSERT_EQ(set.GetCount(), 1);
    struct Case {
        bool play;
        bool above, below;  // covered at (1.9, 1.2) and (1.9, -0.3)
    };
    // The unplayed case comes first, since playing is not undone. Updating the set without a
    // current animation must leave the strip in its rest pose.
    for (const Case c : {Case{false, false, true}, Case{true, true, false}}) {
        if (c.play) {
            ASSERT_TRUE(set.PlayByName("bend"));
        }
        // Moves the animation to 0.25 of its 1 second before drawing; the pose must already be
        // lifted there.
        set.Update(0.25f);
        ClearAll();
        ASSERT_TRUE(device->BeginScene());
        owner.model.Render();
        device->EndScene();
        EXPECT_EQ(Covered(1.9f, 1.2f), c.above) << c.play;
        EXPECT_EQ(Covered(1.9f, -0.3f), c.below) << c.play;
        EXPECT_TRUE(Covered(0.1f, 0));  // Bone1's end does not move
    }
    EXPECT_FLOAT_EQ(set.GetCurrent()->GetDuration(), 1.0f) << "the file's duration";
}

TEST_F(GlModelTest, EntityAnimationBendsTheStrip)
{
    View(-0.5f, 2.5f, -1, 2);
    struct Case {
        const char* current;
        bool above, below;  // covered at (1.9, 1.2) and (1.9, -0.3)
    };
    // The animation is started by the CurrentAnim element, not by a call. An empty name starts
    // none, and the strip stays flat.
    for (const Case c : {Case{"", false, true}, Case{"bend", true, false}}) {
        MarkupNode node;
        ASSERT_TRUE(node.ParseXml("<Entity><P2M>" + FixturePath("model_strip.mdl") +
                                  "</P2M><EnableViewTest>0</EnableViewTest><AnimationSet><Animation><Name>bend</Name>"
                                  "<NextAnim>bend</NextAnim><ANM>" + FixturePath("anim_strip_bend.ska") +
                                  "</ANM></Animation><CurrentAnim>" + c.current +
                                  "</CurrentAnim></AnimationSet><Position>0 0 5</Position></Entity>"));
        // A fresh entity per case, so that nothing is left over from the one before; Adopt takes
        // the creation reference and releases it at the end of the case.
        RefPtr<Entity> entity = RefPtr<Entity>::Adopt(new Entity());
        ASSERT_TRUE(entity->Load(node));
        ASSERT_TRUE(entity->IsLoaded());
        // Advances the animation, and with it the model's pose, before Render draws it.
        entity->Update(0.25f);
        ClearAll();
        ASSERT_TRUE(device->BeginScene());
        entity->Render();
        device->EndScene();
        EXPECT_EQ(Covered(1.9f, 1.2f), c.above) << c.current;
        EXPECT_EQ(Covered(1.9f, -0.3f), c.below) << c.current;
        EXPECT_TRUE(Covered(0.1f, 0)) << c.current;
    }
}

namespace {

// The ground for shadows: two triangles of the square y = 0, |x|, |z| <= 4.
class GroundWorld : public TestWorld {
public:
    // Ignores the box and reports both triangles with the upward normal. Callers therefore also
    // get triangles outside the area they asked for.
    void ForEachTriangleInBox(const Vec3&, const Vec3&, TriangleCallback callback, void* user) override
    {
        for (const Vec3* t : {first, second})
            callback(t, Vec3(0, 1, 0), user);
    }
    // Both triangles share the diagonal from (-4, -4) to (4, 4), so together they cover the square
    // without a gap.
    const Vec3 first[3] = {Vec3(-4, 0, -4), Vec3(-4, 0, 4), Vec3(4, 0, 4)};
    const Vec3 second[3] = {Vec3(-4, 0, -4), Vec3(4, 0, 4), Vec3(4, 0, -4)};
};

}  // namespace

TEST_F(GlModelTest, EntityShadowDarkensTheGroundUnderItOnly)
{
    MarkupNode node;
    ASSERT_TRUE(node.ParseXml("<Entity><P2M>" + FixturePath("model_cube.mdl") +
                              "</P2M><EnableViewTest>0</EnableViewTest><Shadow><Size>64</Size><BlurPass>2</BlurPass>"
                              "</Shadow><Position>0 2 0</Position></Entity>"));
    RefPtr<Entity> entity = RefPtr<Entity>::Adopt(new Entity());
    ASSERT_TRUE(entity->Load(node));
    // The shadow comes from the Shadow element; the calls on it below need it to exist.
    ASSERT_NE(entity->GetShadow(), nullptr);
    GroundWorld ground;

    struct Case {
        bool shadow;
        uint8_t under;  // the ground's red under the entity
    };
    for (const Case c : {Case{false, 255}, Case{true, 151}}) {
        if (c.shadow) {
            // Rendered ahead of the picture's own scene. View and the transforms are set
            // afterwards, so the picture does not depend on what this pass leaves in them.
            ASSERT_TRUE(entity->RenderShadowMap());
        }
        // Seen from above: world x to the right, world z up.
        View(-4, 4, -4, 4);
        Matrix view;
        // The eye is 10 above the ground, looking down, with +z as up. View was called for the
        // bounds that At needs; its two transforms are replaced here.
        view.LookAt(Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 0, 1));
        Matrix projection;
        // A depth range of 20 holds the ground at distance 10 and the entity's centre at distance
        // 8.
        projection.OrthoOffCenter(-4, 4, -4, 4, 0, 20);
        ASSERT_TRUE(device->SetTransform(kTsView, &view));
        ASSERT_TRUE(device->SetTransform(kTsProjection, &projection));
        ASSERT_TRUE(device->SetTransform(kTsWorld, nullptr));
        ClearAll();
        ASSERT_TRUE(device->BeginScene());
        SpriteVertex quad[4];
        // Strip order: the near pair of corners, then the far pair, giving two triangles.
        const float corners[4][2] = {{-4, -4}, {4, -4}, {-4, 4}, {4, 4}};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = corners[i][0];
            quad[i].z = corners[i][1];
            quad[i].color = 0xFFFFFFFFu;
        }
        // Texture, lighting and blending are set explicitly so that the ground comes out pure
        // white whatever was drawn before.
        device->SetTexture(0, nullptr);
        device->SetRenderState(kRsLighting, false);
        device->SetRenderState(kRsAlphaBlend, false);
        ASSERT_TRUE(device->DrawPrimitiveUP(kPtTriangleStrip, quad, SpriteVertex::Declaration(), 0, 2));
        if (c.shadow) {
            // Drawn over the finished ground. The entity itself is not rendered into this picture,
            // so any darkening comes from the shadow.
            EXPECT_TRUE(entity->GetShadow()->Draw(&ground));
        }
        device->EndScene();

        const uint32_t under = At(0.1f, 0.1f);
        // Blending darkens the target's alpha alike.
        EXPECT_TRUE(Near(under, c.under, c.under, c.under, c.under, 12)) << c.shadow << " " << std::hex << under;
        // Points are in view coordinates, x and world z. They lie on the ground but away from the
        // entity's footprint, so a shadow that is too wide or a map smeared to its edges would
        // show there.
        for (const Vec3 p : {Vec3(3.5f, 3.5f, 0), Vec3(-3.5f, 0, 0), Vec3(0, -3.5f, 0), Vec3(2.5f, -2.5f, 0)})
            EXPECT_TRUE(Near(At(p.x, p.y), 255, 255, 255, 255, 2)) << p.x << "," << p.y << " " << std::hex << At(p.x, p.y);
    }
}
