// The entity on the recording device: scale and direction keys, a leaning
// model, the keys CameraCollidable forces, joining and leaving a world's
// mesh partitions, transparency, level of detail, movement, loading from
// model and object files, light maps, writing and reading back, damaged
// XML, and the scene's main entity.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "engine/device/debugoutput.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/clumpbatch.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dxshadow.h"
#include "engine/scene/entity.h"
#include "engine/scene/joint.h"
#include "engine/scene/light.h"
#include "engine/scene/meshpartition.h"
#include "entitytesting.h"
#include "scenetesting.h"
#include "support/recordingdxdevice.h"
#include "templatetesting.h"

namespace {

// Each test gets a fresh recording device and camera, but the depth convention, the clump batch
// and the file system's folders are global, so they are set before or cleared after each test.
// device is declared first and thus destroyed last, after the camera that was applied to it.
class EntityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDepthConvention(1);
        ASSERT_TRUE(device.Init(nullptr));
        device.SetSize(800, 600);
        device.SetViewport(nullptr);
    }
    // Runs when the test body's own RefPtrs are already gone. Clearing the batch keeps clumps that
    // were queued but never drawn from showing up in the next test's counts.
    void TearDown() override
    {
        camera.Apply(false);
        ClumpBatch::Get().Clear();
        FileSystem::Reset();
    }

    // A counted entity showing the cube (or another fixture model).
    RefPtr<Entity> Model(const std::string& file = "model_cube.mdl", const std::string& extra = "")
    {
        // The extra keys follow P2M, so the model's key comes before them in the element. Adopt
        // takes over the reference that ReadEntity returns; a plain RefPtr would add a second one
        // and leak the entity.
        Entity* e = ReadEntity("<Entity><P2M>" + EntityFixture(file) + "</P2M>" + extra + "</Entity>");
        return RefPtr<Entity>::Adopt(e);
    }
    // Near 1 and far 1000 from z -10, so an entity placed at z 800 is far away but still within
    // view.
    void LookAlongZ()
    {
        camera.Eye = Vec3(0, 0, -10);
        camera.Target = Vec3(0, 0, 1);
        camera.ZNear = 1;
        camera.ZFar = 1000;
        camera.UpdateView();
        camera.Apply(true);
    }
    // A row of the transform is one of the model's axes in world space, so its length is the scale
    // on that axis, whatever the turn.
    static float RowLength(const Matrix& m, int r)
    {
        const Vec3 v = MatrixRow(m, r);
        return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }

    RecordingDxDevice device;
    DcCamera camera;
    DebugOutput::Capture quiet;
};

}  // namespace

// A zero second or third number takes the first one's value, so "2 0 3" is stored as (2, 2, 3).
// Values not above zero are stored as read but leave their axis alone: "0 -1 3" keeps rows 0 and 1
// at length 1 and stretches only row 2 to 3.
TEST_F(EntityTest, ScaleKeyReadsOneOrThreeNumbersAndSkipsAxesNotAboveZero)
{
    struct Case {
        const char* text;
        Vec3 stored;
        Vec3 rowLengths;
    };
    const Case cases[] = {
        {"2", Vec3(2, 2, 2), Vec3(2, 2, 2)},
        {"2 0 3", Vec3(2, 2, 3), Vec3(2, 2, 3)},
        {"0 -1 3", Vec3(0, -1, 3), Vec3(1, 1, 3)},
        {"-2", Vec3(-2, -2, -2), Vec3(1, 1, 1)},
        {"0.5 4 1", Vec3(0.5f, 4, 1), Vec3(0.5f, 4, 1)},
    };
    for (const Case& c : cases) {
        // A new entity for each case, so that the rows start at length 1 and one case's scale
        // can't carry over into the next.
        RefPtr<Entity> e = Model();
        ASSERT_TRUE(e->IsLoaded());
        MarkupNode node;
        ASSERT_TRUE(node.ParseXml(std::string("<Entity><Scale>") + c.text + "</Scale></Entity>"));
        // SerializeAnimatable reads the keys when its second argument is false and writes them
        // when it is true.
        e->SerializeAnimatable(node, false);
        EXPECT_EQ(e->GetScale(), c.stored) << c.text;
        const Matrix m = e->GetTransform();
        EXPECT_NEAR(RowLength(m, 0), c.rowLengths.x, 1e-5f) << c.text;
        EXPECT_NEAR(RowLength(m, 1), c.rowLengths.y, 1e-5f) << c.text;
        EXPECT_NEAR(RowLength(m, 2), c.rowLengths.z, 1e-5f) << c.text;
    }
}

// GetDirection answers in the range from 0 up to but not including 360, whatever was set: -90
// reads back as 270, 450 as 90 and -1 as 359.
TEST_F(EntityTest, DirectionReadsBackWithinAFullTurn)
{
    struct Case {
        float set;
        float read;
    };
    for (const Case c : {Case{-90, 270}, Case{0, 0}, Case{90, 90}, Case{450, 90}, Case{180, 180}, Case{-1, 359}}) {
        RefPtr<Entity> e = Model();
        e->SetDirection(c.set);
        EXPECT_NEAR(e->GetDirection(), c.read, 1e-3f) << c.set;
        // The bounds are checked apart from the value, since the tolerance alone would accept
        // -0.0005 for 0.
        EXPECT_GE(e->GetDirection(), 0.0f);
        EXPECT_LT(e->GetDirection(), 360.0f);
    }
    // Scaled, the turn keeps the scale on each axis.
    RefPtr<Entity> e = Model("model_cube.mdl", "<Scale>2 3 4</Scale>");
    // Turning must rotate the existing rows instead of building new unit ones, or the z scale of 4
    // would fall back to 1.
    e->SetDirection(30);
    EXPECT_NEAR(e->GetDirection(), 30, 1e-3f);
    EXPECT_NEAR(RowLength(e->GetTransform(), 2), 4, 1e-5f);
}

// A model whose own matrix leans can't be described by one angle about the y axis. HasRotation
// marks it, and then the Direction key is neither written nor obeyed. The cube runs through the
// same steps to show that the key does work on an upright model.
TEST_F(EntityTest, LeaningModelHasRotationWritesNoDirectionAndIgnoresOne)
{
    struct Case {
        const char* file;
        bool leans;
    };
    for (const Case c : {Case{"model_lean.mdl", true}, Case{"model_cube.mdl", false}}) {
        RefPtr<Entity> e = RefPtr<Entity>::Adopt(new Entity());
        ASSERT_TRUE(e->LoadFromFile(EntityFixture(c.file)));
        EXPECT_EQ(e->HasRotation, c.leans) << c.file;
        MarkupNode written("Entity");
        ASSERT_TRUE(e->Save(written));
        EXPECT_EQ(written.FindChild("Direction") != nullptr, !c.leans) << c.file;

        const Matrix before = e->GetTransform();
        MarkupNode node;
        ASSERT_TRUE(node.ParseXml("<Entity><Direction>45</Direction></Entity>"));
        e->SerializeAnimatable(node, false);
        // Serves both cases: the leaning model's matrix must stay the same, and the cube's must
        // change under the 45 degrees.
        EXPECT_EQ(e->GetTransform() == before, c.leans) << c.file;
    }
}

TEST_F(EntityTest, CameraCollidableForcesTheViewTestOn)
{
    struct Case {
        const char* keys;
        bool viewTest;
    };
    // The first two cases differ only in the order of their keys, so the forcing can't depend on
    // which key is read last. CameraCollidable 0 forces nothing, and the view test then stays off
    // as asked.
    const Case cases[] = {
        {"<CameraCollidable>1</CameraCollidable><EnableViewTest>0</EnableViewTest>", true},
        {"<EnableViewTest>0</EnableViewTest><CameraCollidable>1</CameraCollidable>", true},
        {"<CameraCollidable>0</CameraCollidable><EnableViewTest>0</EnableViewTest>", false},
        {"<EnableViewTest>0</EnableViewTest>", false},
        {"", true},
    };
    for (const Case& c : cases) {
        RefPtr<Entity> e = Model("model_cube.mdl", c.keys);
        EXPECT_EQ(e->EnableViewTest, c.viewTest) << c.keys;
    }
}

// Joining puts the main clump into CollisionMeshes only if CameraCollidable is set, while blocking
// and walkable meshes go into their partitions either way. The later blocks change or destroy an
// entity while it is joined, where a clump left behind would leave the partition pointing at freed
// memory.
TEST_F(EntityTest, JoiningAWorldRegistersItsClumpsAndLeavingTakesThemOut)
{
    const std::string meshes = "<BlockingMesh>" + EntityFixture("model_cube.mdl") + "</BlockingMesh><WalkableMesh>" +
                               EntityFixture("model_quad_alpha.mdl") + "</WalkableMesh>";
    // Declared before the entities and so destroyed after them; an entity that ends while joined
    // still has a world to leave.
    TestWorld world;
    struct Case {
        const char* collidable;
        size_t collision;
    };
    for (const Case c : {Case{"1", 6}, Case{"0", 0}}) {
        RefPtr<Entity> e = Model("model_cube.mdl", std::string("<CameraCollidable>") + c.collidable +
                                                       "</CameraCollidable>" + meshes);
        ASSERT_NE(e->GetBlockingMesh(), nullptr);
        ASSERT_NE(e->GetWalkableMesh(), nullptr);
        e->SetWorld(&world);
        // Only zero or non-zero matters in the collision column: the 6 stands for one registered
        // atomic, not for six.
        EXPECT_EQ(world.CollisionMeshes->Atomics().size(), c.collision == 0 ? 0u : 1u) << c.collidable;
        EXPECT_EQ(world.BlockingMeshes->Atomics().size(), 1u);
        EXPECT_EQ(world.WalkableMeshes->Atomics().size(), 1u);
        // Add doubles as a membership test here, since it returns false for a clump that is
        // already in.
        EXPECT_FALSE(world.BlockingMeshes->Add(e->GetBlockingMesh()->GetClump())) << "a clump twice is refused";
        e->SetWorld(&world);
        EXPECT_EQ(world.BlockingMeshes->Atomics().size(), 1u) << "joining again adds nothing";

        e->SetWorld(nullptr);
        EXPECT_TRUE(world.CollisionMeshes->Atomics().empty());
        EXPECT_TRUE(world.BlockingMeshes->Atomics().empty());
        EXPECT_TRUE(world.WalkableMeshes->Atomics().empty());
    }

    // Loading another model in the world: the old clumps leave, the entity stays.
    {
        RefPtr<Entity> e = Model("model_cube.mdl", "<CameraCollidable>1</CameraCollidable>" + meshes);
        e->SetWorld(&world);
        // A new main model takes the old blocking and walkable meshes out along with the old
        // clump. The entity still belongs to the world, yet the collision and blocking partitions
        // are empty, although CameraCollidable was set.
        ASSERT_TRUE(e->LoadFromFile(EntityFixture("model_strip.mdl")));
        EXPECT_TRUE(world.CollisionMeshes->Atomics().empty());
        EXPECT_TRUE(world.BlockingMeshes->Atomics().empty());
        EXPECT_EQ(e->GetWorld(), &world);
        e->SetWorld(nullptr);
    }
    // A blocking or walkable mesh loaded in the world takes the old one's
    // place in its partition; one that does not load leaves the old one.
    {
        RefPtr<Entity> e = Model("model_cube.mdl", meshes);
        e->SetWorld(&world);
        ASSERT_TRUE(e->LoadBlockingMesh(EntityFixture("model_strip.mdl")));
        ASSERT_TRUE(e->LoadWalkableMesh(EntityFixture("model_footprint.mdl")));
        // A size of 1 together with the refused Add below means that the new clump is in and the
        // old one out; either check alone would miss one half.
        EXPECT_EQ(world.BlockingMeshes->Atomics().size(), 1u);
        EXPECT_EQ(world.WalkableMeshes->Atomics().size(), 1u);
        EXPECT_FALSE(world.BlockingMeshes->Add(e->GetBlockingMesh()->GetClump())) << "the new clump is in";
        EXPECT_FALSE(world.WalkableMeshes->Add(e->GetWalkableMesh()->GetClump())) << "the new clump is in";
        const EntityModel* kept = e->GetBlockingMesh();
        // The failed load must leave both the pointer and the partition entry as they were, so the
        // old mesh may go only once the new one has loaded.
        EXPECT_FALSE(e->LoadBlockingMesh(EntityFixture("no_such_model.mdl")));
        EXPECT_EQ(e->GetBlockingMesh(), kept);
        EXPECT_EQ(world.BlockingMeshes->Atomics().size(), 1u);
        e->SetWorld(nullptr);
        EXPECT_TRUE(world.BlockingMeshes->Atomics().empty());
        EXPECT_TRUE(world.WalkableMeshes->Atomics().empty());
    }
    // An entity that goes away while in the world takes its clumps with it.
    {
        // Never leaves the world by hand: the RefPtr drops the last reference at the end of the
        // block, and the entity has to take its clumps out as it is destroyed.
        RefPtr<Entity> e = Model("model_cube.mdl", "<CameraCollidable>1</CameraCollidable>" + meshes);
        e->SetWorld(&world);
        EXPECT_EQ(world.CollisionMeshes->Atomics().size(), 1u);
    }
    EXPECT_TRUE(world.CollisionMeshes->Atomics().empty());
    EXPECT_TRUE(world.BlockingMeshes->Atomics().empty());
    EXPECT_TRUE(world.WalkableMeshes->Atomics().empty());
}

// A light attached to an entity with a model lights around that entity: it
// joins the entity-light partition with the entity's box, not the world's
// light partition, and leaves it with the world or when it goes away.
TEST_F(EntityTest, AttachedLightJoinsTheEntityLightPartition)
{
    // Each light belongs to one partition: with a model it has a record in EntityLights and its
    // EntityLightOwner names the world; without a model it is in Lights and the owner is null.
    TestWorld world;
    struct Case {
        const char* what;
        bool model;
        int entityLights;
        bool inLights;
    };
    for (const Case c : {Case{"entity with a model", true, 1, false}, Case{"entity without a model", false, 0, true}}) {
        RefPtr<Entity> e = c.model ? Model() : RefPtr<Entity>::Adopt(new Entity());
        ASSERT_TRUE(e);
        // The child list takes over the reference from new, so the plain pointer is good only as
        // long as the entity lives.
        Light* light = static_cast<Light*>(e->GetOrCreateChild()->AdoptChild(new Light()));
        ASSERT_NE(light, nullptr);
        light->SetType(DcLight::kPoint);
        e->SetWorld(&world);
        EXPECT_EQ(world.EntityLights->GetRecordCount(), c.entityLights) << c.what;
        EXPECT_EQ(world.Lights->Contains(light), c.inLights) << c.what;
        EXPECT_EQ(light->EntityLightOwner, c.model ? &world : nullptr) << c.what;
        // A second join must not add a second record, since leaving the world has to bring the
        // count back to 0.
        e->SetWorld(&world);
        EXPECT_EQ(world.EntityLights->GetRecordCount(), c.entityLights) << "joining again adds nothing: " << c.what;
        e->SetWorld(nullptr);
        EXPECT_EQ(world.EntityLights->GetRecordCount(), 0) << c.what;
        EXPECT_FALSE(world.Lights->Contains(light)) << c.what;
    }

    // The record carries the entity's box; a rebuilt partition finds the light there.
    {
        RefPtr<Entity> e = Model();
        Light* light = static_cast<Light*>(e->GetOrCreateChild()->AdoptChild(new Light()));
        light->SetType(DcLight::kPoint);
        e->SetWorld(&world);
        ASSERT_EQ(world.EntityLights->GetRecordCount(), 1);
        Vec3 lo, hi;
        e->GetWorldBoundingBox(&lo, &hi);
        EXPECT_EQ(world.EntityLights->Records[0]->Box.Min(), lo);
        EXPECT_EQ(world.EntityLights->Records[0]->Box.Max(), hi);
        // Rebuilt before asking, so that the new record is in place for CollectLights. The query
        // is a small sphere of radius 0.1 at the centre of the entity's box, and its return value
        // is the number of lights written to out.
        world.EntityLights->Rebuild();
        DcLight* out[4] = {};
        EXPECT_EQ(world.EntityLights->CollectLights(Vec3((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f), 0.1f, out, 4), 1);
        EXPECT_EQ(out[0], light);
        // Destroyed while in the world (the entity goes with its lights):
        // no record may point at it afterwards.
    }
    EXPECT_EQ(world.EntityLights->GetRecordCount(), 0);
}

// Two walls, at x 0 and x 5, stand on a segment running from x -10 to 10. Given a list, the trace
// goes on through both and gathers 2 + 2 = 4 crossings; given null, it only answers whether
// anything is in the way. The segment at z 9 runs past both.
TEST_F(EntityTest, BlockingMeshesStopAWalkAtTheFirstMesh)
{
    TestWorld world;
    std::vector<RefPtr<Entity>> walls;
    for (float x : {0.0f, 5.0f}) {
        RefPtr<Entity> e = Model("model_cube.mdl", "<BlockingMesh>" + EntityFixture("model_footprint.mdl") +
                                                       "</BlockingMesh>");
        e->SetPosition(Vec3(x, 0, 0));
        e->SetWorld(&world);
        walls.push_back(e);
    }
    // Rebuilt once both walls have joined, so that the traces below work on a partition holding
    // the two.
    world.BlockingMeshes->Rebuild();
    std::vector<PointXZ> crossings;
    EXPECT_TRUE(world.BlockingMeshes->TraceSegmentXZ(Vec3(-10, 0, 0), Vec3(10, 0, 0), &crossings));
    EXPECT_EQ(crossings.size(), 4u) << "both meshes add their way in and out";
    EXPECT_TRUE(world.BlockingMeshes->TraceSegmentXZ(Vec3(-10, 0, 0), Vec3(10, 0, 0), nullptr));
    EXPECT_FALSE(world.BlockingMeshes->TraceSegmentXZ(Vec3(-10, 0, 9), Vec3(10, 0, 9), nullptr));
    for (auto& e : walls)
        e->SetWorld(nullptr);
}

// CameraCollidable alone doesn't make an entity opaque; it takes effect once the entity is in a
// world. Before that, half opacity or a highlight counts as transparent. With the key at 0 the
// entity stays transparent after joining.
TEST_F(EntityTest, StaticEntitiesAreNeverTransparent)
{
    TestWorld world;
    struct Case {
        const char* keys;
        bool beforeWorld;
        bool inWorld;
    };
    const Case cases[] = {
        {"<CameraCollidable>1</CameraCollidable><Opacity>0.5</Opacity>", true, false},
        {"<CameraCollidable>0</CameraCollidable><Opacity>0.5</Opacity>", true, true},
        {"<CameraCollidable>1</CameraCollidable><Highlight>1</Highlight>", true, false},
        {"<CameraCollidable>1</CameraCollidable>", false, false},
    };
    for (const Case& c : cases) {
        RefPtr<Entity> e = Model("model_cube.mdl", c.keys);
        EXPECT_EQ(e->IsTransparent(), c.beforeWorld) << c.keys;
        e->SetWorld(&world);
        EXPECT_EQ(e->IsTransparent(), c.inWorld) << c.keys;
        e->SetWorld(nullptr);
    }
}

// The entity stands 810 units from the eye, far enough for level 2. With level of detail on,
// Render queues it in the batch and the device sees no draw call; with it off, the entity draws
// itself at level 0 and the batch stays empty.
TEST_F(EntityTest, WithoutLevelOfDetailNothingReachesTheBatch)
{
    LookAlongZ();
    Area scene;
    scene.PartitionViewTestDist = 0.3f;
    struct Case {
        bool lod;
        int batched;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        RefPtr<Entity> e = Model();
        // The level-of-detail distances depend on the scene, so the entity needs one even though
        // it is not added as a child. The pointer is cleared again before the entity goes.
        e->Scene = &scene;
        e->SetPosition(Vec3(0, 0, 800));
        e->SetLodEnabled(c.lod);
        device.ClearCalls();
        // The batch is shared by all entities, so it is emptied before each case; what the case
        // queues is thrown away undrawn afterwards.
        ClumpBatch::Get().Clear();
        e->Render();
        EXPECT_EQ(ClumpBatch::Get().GetPendingCount(e->GetSortKey()), c.batched) << c.lod;
        EXPECT_EQ(device.Count("DrawIndexedPrimitive") > 0, !c.lod) << c.lod;
        EXPECT_EQ(e->GetLodLevel(), c.lod ? 2 : 0);
        ClumpBatch::Get().Clear();
        e->Scene = nullptr;
    }
    RefPtr<Entity> e = Model();
    e->SetLodEnabled(true);
    EXPECT_EQ(e->GetLodDistances(), Vec3(0, 0, 0)) << "outside a scene there is nothing to divide";
}

// Touch and SetPosition both raise the moved state, and Update clears it. RestorePosition also
// clears it by going back to where the entity was before the move, so a move that is undone leaves
// no trace.
TEST_F(EntityTest, TouchMakesItMovedUntilTheNextUpdate)
{
    RefPtr<Entity> e = Model();
    EXPECT_FALSE(e->HasMoved());
    e->Touch();
    EXPECT_TRUE(e->HasMoved());
    e->Update(0.016f);
    EXPECT_FALSE(e->HasMoved());
    e->SetPosition(Vec3(1, 0, 0));
    EXPECT_TRUE(e->HasMoved());
    e->RestorePosition();
    EXPECT_FALSE(e->HasMoved());
    EXPECT_EQ(e->GetPosition(), Vec3(0, 0, 0));
}

// One call serves both kinds of file: a model gives a bare entity, while object XML also brings
// keys, joints, materials, shadow and extra meshes. A file that is neither makes the call return
// false.
TEST_F(EntityTest, LoadFromFileTakesAModelOrElseObjectXml)
{
    RefPtr<Entity> model = RefPtr<Entity>::Adopt(new Entity());
    ASSERT_TRUE(model->LoadFromFile(EntityFixture("model_strip.mdl")));
    EXPECT_TRUE(model->IsLoaded());

    RefPtr<Entity> e = RefPtr<Entity>::Adopt(new Entity());
    ASSERT_TRUE(e->LoadFromFile(EntityFixture("entity_strip.xml")));
    EXPECT_TRUE(e->IsLoaded()) << "P2M is read relative to the file";
    EXPECT_EQ(e->Name, "strip");
    EXPECT_EQ(e->Animations().GetCount(), 1);
    EXPECT_EQ(e->Joints().GetCount(), 2);
    EXPECT_EQ(e->Materials().GetCount(), 1);
    ASSERT_NE(e->GetShadow(), nullptr);
    EXPECT_EQ(e->GetShadow()->GetSize(), 64);
    EXPECT_EQ(e->GetShadow()->BlurPass, 2);
    EXPECT_NE(e->GetBlockingMesh(), nullptr);
    EXPECT_NE(e->GetWalkableMesh(), nullptr);
    EXPECT_TRUE(e->EnableViewTest);
    EXPECT_TRUE(e->Walkable);
    EXPECT_TRUE(e->Selectable);
    EXPECT_FLOAT_EQ(e->Opacity, 0.5f);
    EXPECT_EQ(e->GetPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(e->GetScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(e->GetDirection(), 270, 1e-3f);
    // The extra meshes are separate models with matrices of their own, so they need the entity's
    // position, turn and scale copied to them, or blocking and walking would be tested where the
    // model is not drawn.
    EXPECT_EQ(e->GetBlockingMesh()->GetTransform(), e->GetTransform()) << "the extra meshes follow";

    RefPtr<Entity> missing = RefPtr<Entity>::Adopt(new Entity());
    EXPECT_FALSE(missing->LoadFromFile(EntityFixture("no_such_file.xml")));
}

// The lookup may use the scene's LightmapPath only for its own search. The folder list must be the
// same afterwards whether the map was found or not, or later textures would be searched for in the
// wrong places.
TEST_F(EntityTest, LightMapLookupRestoresTheSearchPath)
{
    TextureManager textures;
    TextureManager::SetGlobal(&textures);
    textures.SetSearchPath("first;second;");
    const std::vector<std::string> before = textures.GetSearchDirs();
    Area scene;
    struct Case {
        const char* lightmapPath;  // null: no scene
        const char* name;
        bool found;
    };
    // Kept in a variable because the table stores its c_str(); the characters of a temporary would
    // be gone before the loop runs.
    const std::string fixtures = EntityFixture("");
    const Case cases[] = {
        {nullptr, "cube_green.png", false},
        {"", "cube_green.png", false},
        {fixtures.c_str(), "missing.png", false},
        {fixtures.c_str(), "cube_green.png", true},
    };
    for (const Case& c : cases) {
        RefPtr<Entity> e = Model();
        if (c.lightmapPath) {
            scene.LightmapPath = c.lightmapPath;
            e->Scene = &scene;
        }
        MarkupNode node;
        ASSERT_TRUE(node.ParseXml(std::string("<Entity><LightmapName>") + c.name + "</LightmapName></Entity>"));
        e->SerializeAnimatable(node, false);
        EXPECT_EQ(e->GetLightMap() != nullptr, c.found) << c.name;
        EXPECT_EQ(textures.GetSearchDirs(), before) << c.name;
        MarkupNode written("Entity");
        e->SerializeAnimatable(written, true);
        // The key is written only when a map is held, so a name that was not found is not carried
        // into the saved file.
        EXPECT_EQ(written.FindChild("LightmapName") != nullptr, c.found);
        e->Scene = nullptr;
    }
    // The global pointer refers to a local object and must be cleared before that object ends.
    TextureManager::SetGlobal(nullptr);
}

TEST_F(EntityTest, WrittenEntityReadsBackAndLeavesTheReadOnlyKeysOut)
{
    RefPtr<Entity> e = RefPtr<Entity>::Adopt(new Entity());
    ASSERT_TRUE(e->LoadFromFile(EntityFixture("entity_strip.xml")));
    MarkupNode written("Entity");
    ASSERT_TRUE(e->Save(written));
    // The format spells this key NoZWritting. The list below makes sure that the other spelling is
    // never written, since a file saved with it would lose the setting.
    for (const char* key : {"NoZWritting", "P2M", "Position", "Scale", "Direction", "AnimationSet", "JointSet",
                            "MaterialSet", "Shadow", "BlockingMesh", "WalkableMesh", "ShadowReceiver"})
        EXPECT_NE(written.FindChild(key), nullptr) << key;
    for (const char* key : {"CurrentAnim", "AnimPlaySpeed", "ClampAnimTime", "MaterialColor", "NoZWriting"})
        EXPECT_EQ(written.FindChild(key), nullptr) << key;

    // Reads the written tree into a fresh entity, which shows that the keys are not only present
    // but hold values that Load understands, down to an axis of the second joint.
    RefPtr<Entity> again = RefPtr<Entity>::Adopt(new Entity());
    ASSERT_TRUE(again->Load(written));
    EXPECT_TRUE(again->IsLoaded());
    EXPECT_EQ(again->Joints().GetCount(), 2);
    EXPECT_EQ(again->Joints().GetAt(1)->AxisX, Joint::kMinusX);
    EXPECT_EQ(again->Animations().GetCount(), 1);
    ASSERT_NE(again->GetShadow(), nullptr);
    EXPECT_EQ(again->GetShadow()->GetSize(), 64);
    EXPECT_EQ(again->GetPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(again->GetScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(again->GetDirection(), 270, 1e-3f);
    EXPECT_NE(again->GetBlockingMesh(), nullptr);

    RefPtr<Entity> copy = RefPtr<Entity>::Adopt(static_cast<Entity*>(e->Clone()));
    EXPECT_EQ(copy->Joints().GetCount(), 2);
    // Each joint points back to the list that holds it. In a copy this must be the copy's list; a
    // pointer to the source's list would dangle once the source is gone.
    EXPECT_EQ(copy->Joints().GetAt(0)->GetJointList(), &copy->Joints());
    ASSERT_NE(copy->GetShadow(), nullptr);
    EXPECT_EQ(copy->GetShadow()->GetShadowMap(), e->GetShadow()->GetShadowMap()) << "copies share the maps";
    EXPECT_EQ(copy->GetTransform(), e->GetTransform());
}

// Loading succeeds although the model is missing: each broken part is left out or keeps its
// earlier value, and the rest is still read. IsLoaded tells the two states apart, and callers can
// go on using the entity because GetClump isn't null.
TEST_F(EntityTest, DamagedXmlKeepsWhatLoaded)
{
    RefPtr<Entity> e = RefPtr<Entity>::Adopt(new Entity());
    ASSERT_TRUE(e->LoadFromFile(EntityFixture("entity_broken.xml")));
    EXPECT_FALSE(e->IsLoaded());
    EXPECT_NE(e->GetClump(), nullptr) << "an empty clump in place of the missing model";
    EXPECT_EQ(e->GetShadow(), nullptr) << "a shadow without Size";
    EXPECT_EQ(e->GetBlockingMesh(), nullptr);
    EXPECT_EQ(e->GetWalkableMesh(), nullptr);
    EXPECT_EQ(e->GetLightMap(), nullptr);
    ASSERT_EQ(e->Joints().GetCount(), 2) << "two elements named j make one joint";
    EXPECT_EQ(e->Joints().GetAt(0)->BoneIndex, 99) << "the second element re-read the first joint";
    // Joint 1 has the text that names no axis, so AxisZ keeps the value it had before the key was
    // read.
    EXPECT_EQ(e->Joints().GetAt(1)->AxisZ, Joint::kZ) << "an unknown axis text changes nothing";
    EXPECT_EQ(e->Materials().GetCount(), 1);
    // Animated, drawn and asked about: nothing breaks.
    for (int i = 0; i < 5; ++i) {
        // Bone 99 does not exist in the empty clump, so animating has to cope with a joint that
        // has no bone; it takes the entity's own transform.
        e->Update(0.1f);
        e->Render();
    }
    EXPECT_EQ(e->Joints().GetAt(0)->GetTransform(), e->GetTransform()) << "absent bones sit at the model";
}

TEST_F(EntityTest, MainEntityAimsTheCameraAndKeepsItsShadowFresh)
{
    Area scene;
    // The camera comes first, because naming the main entity changes the camera's TargetOffset.
    scene.SetMainCamera(new Camera());
    Entity* e = ReadEntity("<Entity><Name>hero</Name><P2M>" + EntityFixture("model_cube.mdl") + "</P2M></Entity>");
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->CreateShadow(64));
    // The scene takes over the references to both children, so the test releases neither of them.
    scene.AdoptChild(e);
    Dummy* other = new Dummy();
    other->Name = "prop";
    scene.AdoptChild(other);

    // The name exists but belongs to a Dummy, so the call fails and leaves MainEntity null.
    EXPECT_FALSE(scene.SetMainEntityByName("prop")) << "only an entity";
    EXPECT_EQ(scene.MainEntity, nullptr);
    ASSERT_TRUE(scene.SetMainEntityByName("hero"));
    Vec3 centre;
    float radius = 0;
    e->GetBoundingSphere(&centre, &radius);
    ASSERT_GT(radius, 0);
    // The camera aims above the entity by 1.2 times its bounding radius: a radius of 2 would give
    // an offset of (0, 2.4, 0).
    EXPECT_EQ(scene.MainCamera->TargetOffset, Vec3(0, 1.2f * radius, 0));
    // Being the main entity also switches the shadow to KeepFresh, so that it is redrawn and not
    // kept from an earlier light.
    EXPECT_TRUE(e->GetShadow()->KeepFresh);
    EXPECT_TRUE(e->GetShadow()->HasMap()) << "made anew";

    ASSERT_TRUE(scene.SetMainEntityByName(""));
    EXPECT_EQ(scene.MainEntity, nullptr);
}

namespace {

// Loads whole scenes whose objects come from a template file written for the test.
class EntitySceneFileTest : public EntityTest {
protected:
    void SetUp() override
    {
        // The base goes first, so that the device is ready before any model loads. Entity is
        // registered because scene files name their objects by type.
        EntityTest::SetUp();
        RegisterPrototype(new Entity());
        const std::string cube = "<P2M>" + EntityFixture("model_cube.mdl") + "</P2M>";
        // Holds one template for each role the cases need: two entities, of which only hero has a
        // shadow, a Dummy that is no entity, and a camera.
        templatesPath = templates.WriteFile(
            "scene.xml", "<Entity><Name>sky</Name>" + cube + "</Entity><Entity><Name>hero</Name>" + cube +
                             "<Shadow><Size>32</Size></Shadow></Entity>" + DummyTemplate("fx") +
                             "<Camera><Name>cam</Name></Camera>");
    }
    // The template path stands ahead of the body, so the templates are known when Sky or an object
    // refers to one. The same scene is loaded over and over, and a failed parse leaves it
    // untouched because Load is then not reached.
    bool Read(const std::string& body)
    {
        MarkupNode node;
        return node.ParseXml("<Area><Templates>" + templatesPath + "</Templates>" + body + "</Area>") &&
               scene.Load(node);
    }

    // Members are destroyed from the last to the first: the scene with its objects goes before the
    // templates and prototypes, and the base's device goes last.
    PrototypeScope prototypes;
    TemplateScope templates;
    std::string templatesPath;
    Area scene;
};

}  // namespace

// Each case loads over the one before, so the null sky and main entity of the second case also
// show that the first case's were dropped. An entity is required for both: fx is a Dummy and is
// turned down, yet the load as a whole still succeeds.
TEST_F(EntitySceneFileTest, SkyAndMainEntityKeys)
{
    struct Case {
        const char* body;
        const char* sky;   // template of the sky, or null for none
        const char* main;  // name of the main entity, or null
    };
    const Case cases[] = {
        {"<MainCamera>cam</MainCamera><Sky>sky</Sky><Objects><Entity><Template>hero</Template><Name>h</Name>"
         "</Entity></Objects><MainEntity>h</MainEntity>",
         "sky", "h"},
        {"<Sky>fx</Sky><Objects><Dummy><Template>fx</Template><Name>d</Name></Dummy></Objects><MainEntity>d</MainEntity>",
         nullptr, nullptr},
        {"<Sky>nosuchtemplate</Sky>", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Read(c.body)) << c.body;
        if (c.sky) {
            ASSERT_NE(scene.Sky, nullptr) << c.body;
            EXPECT_EQ(scene.Sky->TemplateName, c.sky);
            EXPECT_EQ(scene.Sky->Parent, nullptr) << "the sky is no child";
        } else {
            EXPECT_EQ(scene.Sky, nullptr) << c.body;
        }
        if (c.main) {
            ASSERT_NE(scene.MainEntity, nullptr) << c.body;
            EXPECT_EQ(scene.MainEntity->Name, c.main);
            Entity* main = static_cast<Entity*>(scene.MainEntity);
            ASSERT_NE(main->GetShadow(), nullptr);
            EXPECT_TRUE(main->GetShadow()->KeepFresh) << "the main entity's shadow follows the light";
        } else {
            EXPECT_EQ(scene.MainEntity, nullptr) << c.body;
        }
        MarkupNode written("Area");
        ASSERT_TRUE(scene.Save(written));
        // The scene writes the template's name, not the sky object, and leaves the key out when
        // there is no sky.
        MarkupNode* sky = written.FindChild("Sky");
        EXPECT_EQ(sky != nullptr, c.sky != nullptr);
        if (sky && c.sky) {
            EXPECT_EQ(sky->Value(), c.sky);
        }
    }
    scene.RemoveAll();
    EXPECT_EQ(scene.Sky, nullptr);
}

// SetUpVector turns the model so that its second row points along the given vector, at unit
// length: (0, 0, 3) gives (0, 0, 1). It returns false and changes nothing when there is no axis to
// turn about, as with a zero vector or one along the present up axis in either sense.
TEST_F(EntityTest, UpVectorAndFacingTurnTheModel)
{
    struct UpCase {
        Vec3 up;
        bool done;
        Vec3 row0, row1;
    };
    const UpCase ups[] = {
        {Vec3(1, 0, 0), true, Vec3(0, -1, 0), Vec3(1, 0, 0)},
        {Vec3(0, 0, 3), true, Vec3(1, 0, 0), Vec3(0, 0, 1)},
        {Vec3(0, 2, 0), false, Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {Vec3(0, -1, 0), false, Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {Vec3(0, 0, 0), false, Vec3(1, 0, 0), Vec3(0, 1, 0)},
    };
    for (const UpCase& c : ups) {
        RefPtr<Entity> e = Model();
        EXPECT_EQ(e->SetUpVector(c.up), c.done) << c.up.x << " " << c.up.y << " " << c.up.z;
        const Matrix m = e->GetTransform();
        for (int r = 0; r < 2; ++r) {
            const Vec3 want = r == 0 ? c.row0 : c.row1;
            const Vec3 got = MatrixRow(m, r);
            EXPECT_NEAR(got.x, want.x, 1e-5f) << r;
            EXPECT_NEAR(got.y, want.y, 1e-5f) << r;
            EXPECT_NEAR(got.z, want.z, 1e-5f) << r;
        }
    }

    struct FaceCase {
        Vec3 point;
        float direction;  // GetDirection afterwards
    };
    // Only x and z count, so the height of 3 in the second case makes no difference. +z is
    // direction 0, +x is 270 and -x is 90; a point straight above gives no heading, and the old
    // direction stays.
    for (const FaceCase c : {FaceCase{Vec3(0, 0, 5), 0}, FaceCase{Vec3(5, 3, 0), 270}, FaceCase{Vec3(-5, 0, 0), 90},
                             FaceCase{Vec3(0, 9, 0), 0}}) {
        RefPtr<Entity> e = Model("model_cube.mdl", "<Scale>2</Scale>");
        e->FaceTowards(c.point);
        EXPECT_NEAR(e->GetDirection(), c.direction, 1e-3f) << c.point.x << " " << c.point.z;
        EXPECT_NEAR(RowLength(e->GetTransform(), 2), 2, 1e-5f) << "the scale stays";
    }
    RefPtr<Entity> lean = RefPtr<Entity>::Adopt(new Entity());
    ASSERT_TRUE(lean->LoadFromFile(EntityFixture("model_lean.mdl")));
    const Matrix before = lean->GetTransform();
    lean->FaceTowards(Vec3(5, 0, 0));
    EXPECT_EQ(lean->GetTransform(), before) << "a turned model keeps its turn";
}

// The cube at the origin is crossed by the line at x 0 and missed by the one at x 5. An entity
// with CameraCollidable set is not faded even when it is on the line.
TEST_F(EntityTest, SeeThroughFadesAnEntityOnTheSightLine)
{
    struct Case {
        const char* keys;
        Vec3 start, end;
        bool active;
    };
    const Case cases[] = {
        {"<SeeThrough>1</SeeThrough>", Vec3(0, 0, -10), Vec3(0, 0, 10), true},
        {"<SeeThrough>1</SeeThrough>", Vec3(5, 0, -10), Vec3(5, 0, 10), false},
        {"<SeeThrough>0</SeeThrough>", Vec3(0, 0, -10), Vec3(0, 0, 10), false},
        {"<SeeThrough>1</SeeThrough><CameraCollidable>1</CameraCollidable>", Vec3(0, 0, -10), Vec3(0, 0, 10), false},
    };
    for (const Case& c : cases) {
        RefPtr<Entity> e = Model("model_cube.mdl", c.keys);
        e->UpdateSeeThrough(c.start, c.end);
        EXPECT_EQ(e->SeeThroughActive, c.active) << c.keys << " " << c.start.x;
        EXPECT_EQ(e->IsTransparent(), c.active) << c.keys;
        // Drawn faded and without depth writes, then put back.
        e->Render();
        // Render fades by changing these two fields for the time of the draw, so they must be back
        // afterwards, or the fade would stay and would be saved with the entity.
        EXPECT_FLOAT_EQ(e->Opacity, 1.0f);
        EXPECT_FALSE(e->NoZWritting);
    }
}

TEST_F(EntityTest, RaysTestTheModelAndSelectableAttachedEntities)
{
    struct Case {
        bool selectable;
        Vec3 start;
        float distance;  // FLT_MAX: no hit
    };
    const Case cases[] = {
        {true, Vec3(0.25f, 0.5f, -10), 9},
        {true, Vec3(5.25f, 0.5f, -10), 9},
        {false, Vec3(5.25f, 0.5f, -10), FLT_MAX},
        {true, Vec3(20, 0.5f, -10), FLT_MAX},
    };
    // The entity tests triangles; the attached one (spheres only of its own)
    // is tested the entity's way.
    for (const Case& c : cases) {
        RefPtr<Entity> e = Model("model_cube.mdl", "<TrianglePickTest>1</TrianglePickTest>");
        Entity* child = ReadEntity("<Entity><P2M>" + EntityFixture("model_cube.mdl") + "</P2M></Entity>");
        child->Selectable = c.selectable;
        e->GetOrCreateChild()->AdoptChild(child);
        child->SetPosition(Vec3(5, 0, 0));
        ASSERT_FALSE(child->TrianglePickTest);
        Vec3 triangle[3];
        const Vec3 end(c.start.x, c.start.y, 10);
        // The one check covers misses too: FLT_MAX minus FLT_MAX is 0. The triangle is looked at
        // only after a hit.
        EXPECT_NEAR(e->IntersectRay(c.start, end, triangle), c.distance, 1e-4f) << c.selectable << " " << c.start.x;
        if (c.distance < FLT_MAX) {
            EXPECT_FLOAT_EQ(triangle[0].z, -1) << "the hit face is the near one";
        }
        // The parent lends its triangle test to the child for the length of the query; the child's
        // own setting must be unchanged afterwards.
        EXPECT_FALSE(child->TrianglePickTest) << "put back";
    }

    // Statistics add the model, the extra meshes, the shadow and the joints.
    RefPtr<Entity> plain = Model();
    RefPtr<Entity> full = Model("model_cube.mdl", "<BlockingMesh>" + EntityFixture("model_cube.mdl") +
                                                      "</BlockingMesh><Shadow><Size>16</Size></Shadow>");
    // GetRenderStats adds to what is already in the counters, so both arrays have to start at zero
    // for the comparison to hold.
    int32_t a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
    plain->GetRenderStats(a);
    full->GetRenderStats(b);
    EXPECT_GT(a[0] + a[1] + a[2] + a[3], 0);
    EXPECT_GT(b[3], a[3]);
}

TEST_F(EntityTest, UVAnimationFileIsReadAndWrittenRelative)
{
    const std::string folder = EntityFixture("");
    FileSystem::PushDirectory();
    // Makes the fixture folder the current one, because Save writes paths relative to the current
    // folder. Only from there do the model and the UV animation come out as bare file names.
    FileSystem::EnterFileDirectory(EntityFixture("entity_scrolling.xml"));
    RefPtr<Entity> e = RefPtr<Entity>::Adopt(new Entity());
    ASSERT_TRUE(e->LoadFromFile(EntityFixture("entity_scrolling.xml")));
    EXPECT_TRUE(e->IsUVAnimated());
    EXPECT_TRUE(e->AlignToGround);
    EXPECT_TRUE(e->RenderChildFirst);
    MarkupNode written("Entity");
    ASSERT_TRUE(e->Save(written));
    ASSERT_NE(written.FindChild("P2U"), nullptr);
    EXPECT_EQ(written.FindChild("P2U")->Value(), "anim_scroll.uva") << "relative to the current folder";
    EXPECT_EQ(written.FindChild("P2M")->Value(), "model_cube.mdl");
    FileSystem::PopDirectory();
}
