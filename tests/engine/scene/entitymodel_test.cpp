// The entity model on the recording device: loading and its failures,
// translucency, the sort key, morph frames, the view test, ray tests, mesh
// access through frames, copies sharing UV data, and the drawing states.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

#include "engine/device/debugoutput.h"
#include "engine/device/meshmaterial.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dcuvanimation.h"
#include "engine/scene/entitymodel.h"
#include "support/recordingdxdevice.h"
#include "support/tempfolder.h"

namespace {

// The path starts from the MORV_SOURCE_DIR macro, so the lookup follows the source tree that was
// compiled, and a new fixture file only has to be placed in that one folder.
std::string Fixture(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}

// GoogleTest builds a new fixture object for each TEST_F, so the recorded calls and the camera
// fields of one test don't reach the next. The camera is declared after the device and is
// therefore destroyed before it.
class EntityModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDepthConvention(1);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // device that failed to start. TearDown still runs in that case.
        ASSERT_TRUE(device.Init(nullptr));
        device.SetSize(800, 600);
        device.SetViewport(nullptr);
    }
    // Runs after every test, including those that never applied the camera and those stopped by a
    // failed ASSERT. It undoes Apply(true) while the camera object still exists.
    void TearDown() override { camera.Apply(false); }

    // A camera at the origin looking along +z.
    void LookAlongZ()
    {
        camera.Eye = Vec3(0, 0, 0);
        camera.Target = Vec3(0, 0, 1);
        camera.ZNear = 1;
        camera.ZFar = 1000;
        // The eye, target and depth range are filled in first, then the view is updated and
        // applied. IsVisible, Render and IsHiddenBy take no camera argument, so tests that depend
        // on the view call this helper beforehand.
        camera.UpdateView();
        camera.Apply(true);
    }
    // Adds indexed and plain draws, so a test doesn't depend on which of the two the model uses.
    // The count covers the calls recorded since the last ClearCalls.
    int Draws() const { return device.Count("DrawIndexedPrimitive") + device.Count("DrawPrimitive"); }

    RecordingDxDevice device;
    DcCamera camera;
};

}  // namespace

TEST_F(EntityModelTest, LoadingAndItsFailures)
{
    // One object goes through both failures and then a good load, which also shows that a failed
    // load doesn't spoil the model for later use.
    EntityModel model;
    EXPECT_FALSE(model.Load(""));
    EXPECT_FALSE(model.IsLoaded());
    EXPECT_EQ(model.GetClump(), nullptr) << "an empty path leaves no clump";

    TempFolder folder;
    {
        DebugOutput::Capture lines;
        EXPECT_FALSE(model.Load(folder / "missing.mdl"));
        EXPECT_FALSE(model.IsLoaded());
        // The message is checked in two pieces, its start and its end, so whatever folder is
        // printed between them doesn't matter.
        EXPECT_TRUE(lines.Contains("Load clump failed. FileName: "));
        EXPECT_TRUE(lines.Contains("missing.mdl\n"));
    }

    ASSERT_TRUE(model.Load(Fixture("model_cube.mdl")));
    EXPECT_TRUE(model.IsLoaded());
    // 24 vertices are four for each of the six sides, and 12 faces are two triangles per side.
    EXPECT_EQ(model.GetVertexCount(), 24);
    EXPECT_EQ(model.GetFaceCount(), 12);
    EXPECT_EQ(model.GetMaterialCount(), 2);
    EXPECT_TRUE(model.IsLit()) << "the cube's geometry has the lit flag";
    const std::string& file = model.GetModelFile();
    // The suffix below has 15 characters. With a shorter string, size() - 15 would wrap around and
    // substr would throw, so the length is asserted first.
    ASSERT_GE(file.size(), std::string("/model_cube.mdl").size());
    EXPECT_EQ(file.substr(file.size() - 15), "/model_cube.mdl");

    // A damaged UV file leaves the model loaded without UV animation.
    const std::string bad = folder.Write("bad.uva", "not an animation");
    DebugOutput::Capture lines;
    ASSERT_TRUE(model.Load(Fixture("model_cube.mdl"), bad.c_str()));
    // Here the name must follow the label directly, so this message is expected to carry the bare
    // file name without its folder.
    EXPECT_TRUE(lines.Contains("Load UVAnim failed. FileName: bad.uva\n"));
    EXPECT_EQ(model.GetUVData(), nullptr);
    EXPECT_EQ(model.GetClump()->GetUVAnimation(), nullptr);
}

TEST_F(EntityModelTest, TranslucentFromMaterialsOrVertexAlpha)
{
    // 0xFE is just one step below a full 0xFF, so a single, barely transparent vertex is enough to
    // make the whole model translucent.
    struct Case {
        const char* file;
        bool translucent;
    } cases[] = {
        {"model_cube.mdl", false},
        {"model_quad_morph3.mdl", false},
        {"model_quad_alpha.mdl", true},  // opaque material, one vertex alpha byte 0xFE
    };
    for (const Case& c : cases) {
        EntityModel model;
        ASSERT_TRUE(model.Load(Fixture(c.file))) << c.file;
        EXPECT_EQ(model.IsTranslucent(), c.translucent) << c.file;
        // Opacity and the other settings keep their defaults here, so the need for blending must
        // follow from the loaded data alone.
        EXPECT_EQ(model.NeedsBlending(), c.translucent) << c.file;
    }
}

TEST_F(EntityModelTest, SortKeySuffix)
{
    EntityModel model;
    ASSERT_TRUE(model.Load(Fixture("model_cube.mdl")));
    // The suffix is four hex digits. The low byte is opacity * threshold * 255, truncated and
    // limited to 0xFF; 0x100 is added for opacity below 1 and 0x200 for NoZWritting. For example,
    // 0.25 * 1.0 * 255 = 63.75 gives 0x3F, and with both flags 0x33F.
    struct Case {
        float opacity, threshold;
        bool noZ;
        const char* suffix;
    } cases[] = {
        {0.5f, 0.5f, false, "-013F"},  // truncate(63.75) = 0x3F, 0x100 for opacity below 1
        {1.0f, 0.5f, false, "-007F"},
        {1.0f, 0.0f, true, "-0200"},
        {0.25f, 1.0f, true, "-033F"},
        {NAN, 1.0f, false, "-0000"},  // no byte from NaN, and NaN is not below 1
        {1.0f, 100.0f, false, "-00FF"},
    };
    for (const Case& c : cases) {
        model.Opacity = c.opacity;
        model.AlphaTestThreshold = c.threshold;
        model.NoZWritting = c.noZ;
        EXPECT_EQ(model.GetSortKey(), model.GetModelFile() + c.suffix) << c.opacity << " " << c.threshold;
    }
}

TEST_F(EntityModelTest, MorphFramesPickTargetsAndFactor)
{
    // With three targets, frame 2 is the last and has no successor, so 2.25 gives 2 and 2 with
    // factor 0. With four targets the same frame blends 2 and 3 by 0.25. NaN and 1e30 can't be
    // converted to an int with a defined result, so they must be turned away and leave the state
    // alone.
    struct Case {
        const char* file;
        float frame;
        int target0, target1;
        float factor;
    } cases[] = {
        {"model_quad_morph3.mdl", 2.25f, 2, 2, 0},
        {"model_quad_morph4.mdl", 2.25f, 2, 3, 0.25f},
        {"model_quad_morph4.mdl", 0.5f, 0, 1, 0.5f},
        {"model_quad_morph3.mdl", 3.0f, 0, 1, 0},   // past the last target: unchanged
        {"model_quad_morph3.mdl", -0.5f, 0, 1, -0.5f},  // truncates toward zero: frame 0, factor x - 0
        {"model_quad_morph3.mdl", NAN, 0, 1, 0},
        {"model_quad_morph3.mdl", 1e30f, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // A new model for each case starts at targets 0 and 1 with factor 0, which is what the
        // "unchanged" rows expect to find.
        EntityModel model;
        ASSERT_TRUE(model.Load(Fixture(c.file)));
        model.SetMorphFrame(c.frame);
        const DcAtomic::MorphState* state = model.GetClump()->GetAtomic(0)->GetMorphState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->target0, c.target0) << c.file << " " << c.frame;
        EXPECT_EQ(state->target1, c.target1) << c.file << " " << c.frame;
        EXPECT_FLOAT_EQ(state->factor, c.factor) << c.file << " " << c.frame;
    }
    EntityModel model;
    ASSERT_TRUE(model.Load(Fixture("model_quad_morph4.mdl")));
    EXPECT_EQ(model.GetMorphTargetCount(), 4);
    // Takes the two targets and the factor directly, so they needn't be neighbours or in rising
    // order. Four targets are numbered 0 to 3, which makes 4 the first invalid index.
    model.BlendMorphFrames(3, 1, 0.75f);
    EXPECT_EQ(model.GetClump()->GetAtomic(0)->GetMorphState()->target0, 3);
    model.BlendMorphFrames(4, 1, 0.5f);  // out of range: unchanged
    EXPECT_EQ(model.GetClump()->GetAtomic(0)->GetMorphState()->target0, 3);
}

TEST_F(EntityModelTest, ViewTestCullsBehindTheCameraUnlessOff)
{
    LookAlongZ();
    EntityModel model;
    ASSERT_TRUE(model.Load(Fixture("model_cube.mdl")));
    model.SetPosition(Vec3(0, 0, 20));
    EXPECT_TRUE(model.IsVisible());
    model.SetPosition(Vec3(0, 0, -50));
    EXPECT_FALSE(model.IsVisible());
    // Cleared so that the count covers this Render alone. The second Render needs no clearing,
    // since the count has just been shown to be 0.
    device.ClearCalls();
    model.Render();
    EXPECT_EQ(Draws(), 0);
    model.EnableViewTest = false;
    EXPECT_TRUE(model.IsVisible());
    model.Render();
    EXPECT_GT(Draws(), 0);
}

TEST_F(EntityModelTest, RayTestsBySphereOrTriangles)
{
    EntityModel model;
    ASSERT_TRUE(model.Load(Fixture("model_cube.mdl")));
    model.SetPosition(Vec3(0, 0, 10));
    const Vec3 start(0.25f, 0.5f, 0), end(0.25f, 0.5f, 20);
    // A segment without length has no direction and counts as a miss. FLT_MAX is the value for no
    // hit, so callers can compare results and keep the smallest.
    EXPECT_EQ(model.IntersectRay(start, start, nullptr), FLT_MAX);

    Vec3 centre;
    float radius = 0;
    model.GetWorldBoundingSphere(&centre, &radius);
    EXPECT_NEAR(centre.z, 10, 1e-5);
    const float sphere = model.IntersectRay(start, end, nullptr);
    // A sphere through the cube's corners has radius sqrt(3), about 1.73. This ray runs about 0.56
    // from the centre line and would enter it near z = 8.36, ahead of the face at 9.
    EXPECT_LT(sphere, 9.0f) << "the sphere is met before the cube's face";

    model.TrianglePickTest = true;
    Vec3 triangle[3] = {};
    // The result is a distance from the start, not a fraction of the segment: 9.0 here, where a
    // fraction of the length 20 would be 0.45. The point (0.25, 0.5) lies off both diagonals of
    // the square face, so the ray passes inside one triangle and not along a shared edge.
    EXPECT_NEAR(model.IntersectRay(start, end, triangle), 9.0f, 1e-4);
    for (const Vec3& p : triangle)
        EXPECT_FLOAT_EQ(p.z, 9.0f) << "the face at local z = -1, moved to z = 9";
    EXPECT_EQ(model.IntersectRay(Vec3(5, 5, 0), Vec3(5, 5, 20), nullptr), FLT_MAX);
}

TEST_F(EntityModelTest, VerticesAndBoundsThroughTheRootFrame)
{
    EntityModel model;
    ASSERT_TRUE(model.Load(Fixture("model_cube.mdl")));
    model.SetPosition(Vec3(5, 0, 0));
    Vec3 p, n;
    ASSERT_TRUE(model.GetVertexPosition(0, &p));
    EXPECT_EQ(p, Vec3(4, -1, -1)) << "corner (-1, -1, -1) moved by x + 5";
    ASSERT_TRUE(model.GetVertexNormal(0, &n));
    // The root's translation moves positions but must leave normals as they are.
    EXPECT_EQ(n, Vec3(0, 0, -1));
    // Valid vertex indices are 0 to 23, and faces below run from 0 to 11. Both ends of the vertex
    // range are tried, as the index is signed.
    EXPECT_FALSE(model.GetVertexPosition(24, &p));
    EXPECT_FALSE(model.GetVertexPosition(-1, &p));
    uint32_t corners[3], material = 9;
    ASSERT_TRUE(model.GetFace(11, corners, &material));
    EXPECT_FALSE(model.GetFace(12, corners, &material));

    Vec3 lo, hi;
    model.GetBoundingBox(&lo, &hi);
    EXPECT_EQ(lo, Vec3(-1, -1, -1)) << "in the root frame's space";
    EXPECT_EQ(hi, Vec3(1, 1, 1));
    model.GetWorldBoundingBox(&lo, &hi);
    EXPECT_EQ(lo, Vec3(4, -1, -1));
    EXPECT_EQ(hi, Vec3(6, 1, 1));

    model.MoveRoot(Vec3(0, 2, 0));
    EXPECT_EQ(model.GetPosition(), Vec3(5, 2, 0));
    model.RotateRoot(0, 90, 0);
    // For a 90 degree turn about y this element is -sin(90) = -1. The position checked next stays
    // put, so the rotation must not swing the model around the world origin.
    EXPECT_NEAR(model.GetTransform()(0, 2), -1, 1e-6) << "turned about its own y axis";
    EXPECT_EQ(model.GetPosition(), Vec3(5, 2, 0));
}

TEST_F(EntityModelTest, CopiesShareUVDataAndSettings)
{
    // Held by pointer so that the original can be destroyed before the copy at the end of the
    // test.
    auto model = std::make_unique<EntityModel>();
    const std::string uv = Fixture("anim_scroll.uva");
    ASSERT_TRUE(model->Load(Fixture("model_cube.mdl"), uv.c_str()));
    ASSERT_NE(model->GetUVData(), nullptr);
    model->Opacity = 0.25f;
    model->Highlight = true;
    model->EnableViewTest = false;
    EntityModel copy(*model);
    EXPECT_EQ(copy.GetUVData(), model->GetUVData());
    ASSERT_NE(copy.GetClump()->GetUVAnimation(), nullptr);
    // Three levels of sharing are checked by pointer: the UV data is common, the clump belongs to
    // each model, and the mesh materials are common again. A change made through a shared material
    // is thus seen by both models.
    EXPECT_EQ(copy.GetClump()->GetUVAnimation()->GetData(), model->GetUVData());
    EXPECT_NE(copy.GetClump(), model->GetClump());
    EXPECT_EQ(copy.Opacity, 0.25f);
    EXPECT_TRUE(copy.Highlight);
    EXPECT_FALSE(copy.EnableViewTest);
    EXPECT_EQ(copy.GetModelFile(), model->GetModelFile());
    EXPECT_EQ(copy.GetMaterialCount(), 2);
    EXPECT_EQ(copy.GetMeshMaterial(0), model->GetMeshMaterial(0)) << "copies share the geometry";
    // A copy that released its own contents before reading the source would lose its materials
    // here.
    copy.CopyFrom(copy);  // no effect on itself
    EXPECT_EQ(copy.GetMaterialCount(), 2);
    // The copy outlives the original and still animates its UVs.
    model.reset();
    // The original is gone, so the copy must keep the shared UV data alive by itself.
    copy.SetUVAnimationTime(0.5f);
    EXPECT_EQ(copy.GetClump()->GetUVAnimation()->GetTime(), 0.5f);
}

TEST_F(EntityModelTest, DrawingStates)
{
    EntityModel model;
    ASSERT_TRUE(model.Load(Fixture("model_cube.mdl")));
    model.EnableViewTest = false;
    // The alpha reference is opacity * threshold * 255, truncated: 0.5 * 0.5 * 255 = 63.75 gives
    // 63. The last row shows that a highlight turns blending on even at full opacity and uses a
    // different blend pair.
    struct Case {
        bool highlight, zfighting, noZ;
        float opacity, threshold;
        const char* blend;  // the expected blend call, or null for blending off
        uint8_t alphaRef;
    } cases[] = {
        {false, false, false, 1.0f, 0.0f, nullptr, 0},
        {false, false, true, 0.5f, 0.5f, "SetBlendFunc 4 5", 63},
        {true, true, false, 1.0f, 1.0f, "SetBlendFunc 4 1", 255},
    };
    for (const Case& c : cases) {
        model.Highlight = c.highlight;
        model.SolveZFighting = c.zfighting;
        model.NoZWritting = c.noZ;
        model.Opacity = c.opacity;
        model.AlphaTestThreshold = c.threshold;
        // Fog is switched on before the log is cleared, so this call isn't mistaken for one made
        // by Render.
        device.SetRenderState(kRsFog, true);
        device.ClearCalls();
        model.Render();
        EXPECT_GT(Draws(), 0);
        // Compared both ways: an opaque row must not turn blending on at all.
        EXPECT_EQ(device.Called("SetRenderState " + std::to_string(kRsAlphaBlend) + " 1"), c.blend != nullptr);
        if (c.blend) {
            EXPECT_TRUE(device.Called(c.blend)) << c.blend;
        }
        // The bias is 1/65536, negated and printed with six significant digits. The match is on
        // recorded text, so a change in number formatting breaks it too.
        EXPECT_EQ(device.Called("SetDepthBias 0 -1.52588e-05"), c.zfighting);
        EXPECT_TRUE(device.GetRenderState(kRsFog)) << "fog comes back after a highlight";
        // Holds for the NoZWritting row as well: the material carries DepthWrite 0, yet the device
        // state must be on again after Render.
        EXPECT_TRUE(device.GetRenderState(kRsDepthWrite));
        // The same model serves all rows, so these checks also prove that values from an earlier
        // row are overwritten, such as DepthWrite going back from 0 to 1.
        for (int i = 0; i < model.GetMaterialCount(); ++i) {
            const MeshMaterial* m = model.GetMeshMaterial(i);
            EXPECT_EQ(m->ColorFactor[3], c.opacity);
            EXPECT_EQ(m->AlphaRef, c.alphaRef);
            EXPECT_EQ(m->DepthWrite, c.noZ ? 0 : 1);
        }
    }
}

TEST_F(EntityModelTest, MeshFromTriangles)
{
    const Vec3 points[4] = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(1, 0, 1)};
    // Both triangles lie in the plane y = 0. For the first, (p1 - p0) x (p2 - p0) = (0, 0, 1) x
    // (1, 0, 0) = (0, 1, 0), so this winding makes the normals point up.
    const uint32_t faces[6] = {0, 1, 2, 2, 1, 3};
    const uint8_t green[3] = {0, 255, 0};
    EntityModel flat;
    ASSERT_TRUE(flat.CreateFromTriangles(points, 4, faces, 2, green, false));
    EXPECT_EQ(flat.GetVertexCount(), 6) << "three own vertices per triangle";
    EXPECT_EQ(flat.GetFaceCount(), 2);
    EXPECT_TRUE(flat.IsLit());
    EXPECT_FALSE(flat.IsTranslucent());
    Vec3 n;
    ASSERT_TRUE(flat.GetVertexNormal(4, &n));
    EXPECT_EQ(n, Vec3(0, 1, 0));
    ASSERT_EQ(flat.GetMaterialCount(), 1);
    EXPECT_EQ(flat.GetMeshMaterial(0)->Colors.diffuse[1], 1.0f);
    flat.TrianglePickTest = true;
    // At x = 0.75 and z = 0.5 the sum exceeds 1, which puts the hit in the second triangle. The
    // ray drops from y = 2 to the plane, a distance of 2.
    EXPECT_FLOAT_EQ(flat.IntersectRay(Vec3(0.75f, 2, 0.5f), Vec3(0.75f, -2, 0.5f), nullptr), 2.0f);

    EntityModel smooth;
    ASSERT_TRUE(smooth.CreateFromTriangles(points, 4, faces, 2, green, true));
    // Smooth meshes share the points between triangles, so the count stays at the four given.
    EXPECT_EQ(smooth.GetVertexCount(), 4);

    const uint32_t past[3] = {0, 1, 4};
    EntityModel bad;
    EXPECT_FALSE(bad.CreateFromTriangles(points, 4, past, 1, green, false)) << "an index past the points";
    EXPECT_FALSE(bad.IsLoaded());
    EXPECT_FALSE(bad.CreateFromTriangles(points, 4, faces, 0, green, false));
}

TEST_F(EntityModelTest, SavedModelLoadsAgainAndHidingNeedsAHit)
{
    TempFolder folder;
    EntityModel model;
    ASSERT_TRUE(model.Load(Fixture("model_cube.mdl")));
    EXPECT_FALSE(model.SaveModel(""));
    ASSERT_TRUE(model.SaveModel(folder / "cube.mdl"));
    EntityModel again;
    ASSERT_TRUE(again.Load(folder / "cube.mdl"));
    EXPECT_EQ(again.GetVertexCount(), 24);
    EXPECT_EQ(again.GetFaceCount(), 12);
    Vec3 p;
    ASSERT_TRUE(again.GetVertexPosition(23, &p));
    Vec3 q;
    ASSERT_TRUE(model.GetVertexPosition(23, &q));
    // Exact equality: coordinates must survive saving and loading without rounding.
    EXPECT_EQ(p, q);

    // One cube behind the other as the camera sees them.
    LookAlongZ();
    // The line from the eye at the origin to (0.3, 0.6, 40) crosses z = 19 at about (0.14, 0.29),
    // inside the nearer cube's front face, which spans -0.7 to 1.3 in x and -0.4 to 1.6 in y.
    model.SetPosition(Vec3(0.3f, 0.6f, 40));
    again.SetPosition(Vec3(0.3f, 0.6f, 20));
    // Set on the covering model, so its triangles and not its larger sphere decide whether the
    // line is blocked.
    again.TrianglePickTest = true;
    EXPECT_TRUE(model.IsHiddenBy(again));
    EXPECT_FALSE(again.IsHiddenBy(model)) << "the nearer one is not hidden";
    again.SetPosition(Vec3(30, 0, 20));
    EXPECT_FALSE(model.IsHiddenBy(again)) << "off the line of sight";
}
