#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "engine/device/matrix.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/clumpbatch.h"
#include "engine/scene/entity.h"
#include "engine/scene/meshpartition.h"
#include "engine/world/dcriver.h"
#include "engine/world/dcterrain.h"
#include "engine/world/dxwatereffect.h"
#include "engine/world/navgraph.h"
#include "engine/world/navgraphbuilder.h"
#include "engine/world/navmesh.h"
#include "scenetesting.h"
#include "support/recordingdxdevice.h"
#include "templatetesting.h"

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}

// A world whose passes land in the draw log and whose only geometry is a
// wall on the plane x = 10 (for the camera push) when asked for.
class PassWorld : public TestWorld {
public:
    void Render() override { Log().draws.push_back("world"); }
    bool RenderPass(int pass) override
    {
        Log().draws.push_back("world" + std::to_string(pass));
        return PassSucceeds;
    }
    float IntersectRay(const Vec3& s, const Vec3& e, Vec3*) override
    {
        if (!Wall || (s.x - 10) * (e.x - 10) > 0 || s.x == e.x)
            return FLT_MAX;
        const float f = (10 - s.x) / (e.x - s.x);
        return f * std::sqrt((e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y) + (e.z - s.z) * (e.z - s.z));
    }

    bool PassSucceeds = true;
    bool Wall = false;
};

// A sky that notes what the device was told just before it is drawn.
class TestSky : public Entity {
public:
    void Render() override
    {
        Log().draws.push_back("sky");
        SeenCalls = static_cast<RecordingDxDevice*>(DxDevice::Get())->Calls();
    }
    std::vector<std::string> SeenCalls;
};

// The last recorded line that starts with prefix, or "".
std::string Last(const std::vector<std::string>& calls, const std::string& prefix)
{
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->compare(0, prefix.size(), prefix) == 0)
            return *it;
    return "";
}

// The recording device started at 800 x 600 with the scenes' depth convention.
void StartDevice(RecordingDxDevice& device)
{
    SetDepthConvention(1);
    ASSERT_TRUE(device.Init(nullptr));
    device.SetSize(800, 600);
    device.SetViewport(nullptr);
}

class ScenePassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDevice(device));
        world = new PassWorld();
        scene.SetOwnedWorld(world);
        camera = new Camera();
        camera->Eye = Vec3(0, 0, -10);
        camera->Target = Vec3(0, 0, 0);
        camera->UpdateView();
    }
    void TearDown() override
    {
        if (DcCamera* active = DcCamera::Active())
            active->Apply(false);
        scene.RemoveAll();
        ClumpBatch::Get().Clear();
        FileSystem::Reset();
    }
    TestObject* Add(const char* name, bool transparent = false, float depth = 0)
    {
        auto* obj = new TestObject();
        obj->Name = name;
        obj->Transparent = transparent;
        obj->Depth = depth;
        scene.AdoptChild(obj);
        return obj;
    }
    void UseCamera()
    {
        scene.SetMainCamera(camera);
        camera = nullptr;
    }

    RecordingDxDevice device;
    PrototypeScope prototypes;
    Area scene;
    PassWorld* world = nullptr;
    Camera* camera = nullptr;  // ours until the scene takes it
};

TEST_F(ScenePassTest, PassesRunInTheirOrder)
{
    UseCamera();
    auto* sky = new TestSky();
    scene.SetSky(sky);  // takes our creation reference too
    Add("t5", true, 0.5f);
    Add("opaque");
    Add("t9", true, 0.9f);
    Add("t5b", true, 0.5f);
    Add("hidden")->Show = false;
    auto* attached = new TestObject();
    attached->Name = "attached";
    scene.MainCamera->GetOrCreateChild()->AdoptChild(attached);

    struct Case {
        bool alphaLast;
        bool passWorks;
        std::vector<std::string> draws;
    } cases[] = {
        {true, true, {"sky", "world0", "opaque", "world1", "t9", "t5", "t5b", "attached"}},
        {true, false, {"sky", "world0", "world", "opaque", "world1", "t9", "t5", "t5b", "attached"}},
        {false, true, {"sky", "world", "opaque", "t9", "t5", "t5b", "attached"}},
    };
    for (const Case& c : cases) {
        scene.RenderWorldAlphaLast = c.alphaLast;
        world->PassSucceeds = c.passWorks;
        Log().draws.clear();
        device.ClearCalls();
        scene.Render();
        EXPECT_EQ(Log().draws, c.draws);
        EXPECT_EQ(device.Count("BeginScene"), 2) << "the sky's and the main pass";
        EXPECT_EQ(device.Calls().back(), "EndScene");
    }
    // The sky: depth test on, depth writes off, no fog; writes on after it.
    EXPECT_EQ(Last(sky->SeenCalls, "SetRenderState 0 "), "SetRenderState 0 1");
    EXPECT_EQ(Last(sky->SeenCalls, "SetRenderState 1 "), "SetRenderState 1 0");
    EXPECT_EQ(Last(sky->SeenCalls, "SetRenderState 4 "), "SetRenderState 4 0");
    EXPECT_EQ(Last(device.Calls(), "SetRenderState 1 "), "SetRenderState 1 1");
}

TEST_F(ScenePassTest, WaterSurfaceIsDrawnAfterTheOpaqueWorldWithoutGrass)
{
    UseCamera();
    scene.SetSky(new TestSky());
    Add("opaque");
    Add("t5", true, 0.5f);
    auto* water = new TestWater();
    scene.WaterSurface = water;  // the scene takes our creation reference
    struct Case {
        bool alphaLast;
        bool shown;
        std::vector<std::string> draws;
    } cases[] = {
        {true, true, {"sky", "world0", "water", "opaque", "world1", "t5"}},
        {false, true, {"sky", "world", "water", "opaque", "t5"}},
        {true, false, {"sky", "world0", "opaque", "world1", "t5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draws.size());
        scene.RenderWorldAlphaLast = c.alphaLast;
        water->Show = c.shown;
        water->ReflectedScene = nullptr;
        Log().draws.clear();
        scene.Render();
        EXPECT_EQ(Log().draws, c.draws);
        EXPECT_EQ(water->ReflectedScene, c.shown ? &scene : nullptr);
        EXPECT_TRUE(GrassSwitch::IsEnabled()) << "grass is drawn again after the water";
    }

    // The update reaches the water after the events and before the children.
    Log().draws.clear();
    Log().updates = 0;
    scene.Update(0.1f);
    EXPECT_EQ(Log().draws, std::vector<std::string>{"water update"});
    EXPECT_EQ(Log().updates, 2) << "the two children";

    // Emptying the scene releases the water it holds.
    const int destroyed = Log().destroyed;
    scene.RemoveAll();
    EXPECT_EQ(scene.WaterSurface, nullptr);
    EXPECT_EQ(Log().destroyed, destroyed + 3) << "the water and the two children";
}

TEST_F(ScenePassTest, FogBackgroundAndAmbient)
{
    UseCamera();
    scene.FogNear = 100;
    scene.FogFar = 900;
    scene.Ambient = Vec3(0.25f, 0.5f, 1);
    struct Case {
        float density;
        const char* fogState;
    } cases[] = {{0, "SetRenderState 4 0"}, {0.001f, "SetRenderState 4 1"}};
    for (const Case& c : cases) {
        scene.FogDensity = c.density;
        device.ClearCalls();
        scene.Render();
        EXPECT_EQ(Last(device.Calls(), "SetRenderState 4 "), c.fogState) << c.density;
        const std::string fog = Last(device.Calls(), "SetFog");
        EXPECT_EQ(fog.compare(0, 14, "SetFog 2 100 9"), 0) << fog;
        EXPECT_EQ(device.GetFog().start, 100);
        EXPECT_EQ(device.GetFog().end, 900);
        EXPECT_EQ(device.GetFog().density, c.density);
        EXPECT_EQ(device.GetFog().color[3], 1.0f);
        EXPECT_EQ(Last(device.Calls(), "SetAmbient"), "SetAmbient 0.25 0.5 1 1");
        EXPECT_FALSE(device.Called("Clear")) << "no background unless asked";
    }
    scene.DrawBackground = true;
    scene.BackgroundColor = Vec3(1, 0.5f, std::nanf(""));
    device.ClearCalls();
    scene.Render();
    EXPECT_EQ(Last(device.Calls(), "Clear"), "Clear 1 255 127 0 255 1 0");
}

TEST_F(ScenePassTest, NoCameraDrawsNothingAndUpdatesAreSafe)
{
    Add("opaque");
    device.ClearCalls();
    scene.Render();
    EXPECT_TRUE(Log().draws.empty());
    EXPECT_TRUE(device.Calls().empty());
    scene.Update(0.1f);
    EXPECT_EQ(Log().updates, 1);
    delete camera;
    camera = nullptr;
}

TEST_F(ScenePassTest, StaticObjectsWaitForAnActiveCameraAndAreCulled)
{
    camera->Enabled = false;  // keeps looking along z
    UseCamera();
    // Enough of them near and far that the tree puts them in nodes of their own.
    for (int i = 0; i < 40; ++i) {
        auto* obj = new TestObject();
        const bool far = i % 2 == 1;
        obj->Name = far ? "far" : "near";
        Matrix m;
        m.PostTranslate(Vec3(static_cast<float>(i % 5), 0, far ? 5000.0f + i : static_cast<float>(i)));
        obj->SetTransform(m);
        scene.StaticObjects.Add(obj);
        obj->Release();
    }
    scene.StaticObjects.Rebuild();
    ASSERT_NE(scene.StaticObjects.Root(), nullptr);
    auto count = [](const char* name) {
        int n = 0;
        for (const std::string& d : Log().draws)
            n += d == name;
        return n;
    };

    scene.Update(0.1f);
    EXPECT_EQ(Log().updates, 0) << "no camera applied yet";
    scene.MainCamera->ZFar = 10000;
    scene.Render();  // applies the main camera
    EXPECT_EQ(count("near"), 20);
    EXPECT_EQ(count("far"), 0) << "beyond PartitionViewTestDist";
    scene.Update(0.1f);
    EXPECT_EQ(Log().updates, 20);
    scene.PartitionViewTestDist = 8000;
    Log().draws.clear();
    scene.Render();
    EXPECT_EQ(count("near"), 20);
    EXPECT_EQ(count("far"), 20);
}

TEST_F(ScenePassTest, CameraIsPushedOutOfWallsAndItsSpringRecovers)
{
    world->Wall = true;
    auto* target = new Dummy();
    scene.AdoptChild(target);
    camera->Collidable = true;
    camera->Enabled = false;  // the follow step keeps the eye where the push put it
    camera->TargetOffset = Vec3(0, 2, 0);
    camera->SetTarget(target);
    camera->Target = Vec3(0, 2, 0);
    camera->Eye = Vec3(20, 2, 0);
    camera->ZNear = 1;
    camera->UpdateView();
    UseCamera();
    Camera* cam = scene.MainCamera;

    scene.Update(0.5f);
    EXPECT_EQ(cam->SpringConst, 0);
    EXPECT_NEAR(cam->Eye.x, 10, 0.6f) << "at the wall";
    EXPECT_NEAR(cam->Eye.y, 2, 1e-4);
    EXPECT_NEAR(cam->Eye.z, 0, 1e-4);

    // Never nearer to the look-at point than the near plane.
    cam->Eye = Vec3(20, 2, 0);
    cam->ZNear = 15;
    cam->UpdateView();
    scene.Update(0.5f);
    EXPECT_NEAR(cam->Eye.x, 15, 0.6f);

    // In front of the wall the spring recovers by 0.5 a second up to 1.
    cam->Eye = Vec3(5, 2, 0);
    cam->UpdateView();
    for (float expected : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}) {
        scene.Update(0.5f);
        EXPECT_FLOAT_EQ(cam->SpringConst, expected);
    }
    // A camera that does not collide recovers too.
    cam->Collidable = false;
    cam->SpringConst = 0;
    scene.Update(1);
    EXPECT_FLOAT_EQ(cam->SpringConst, 0.5f);
}

// The demo scene: ground world with a wall at x = 30, a ramp over
// [10, 20] x [10, 20] rising to y = 2, the wall's footprint blocking, the
// 4 x 4 grid as navigation mesh.
class BlockRecordingArea : public Area {
public:
    void OnEntityBlocked(Entity* entity) override
    {
        ++Blocked;
        if (PutBack)
            entity->RestorePosition();
    }
    int Blocked = 0;
    bool PutBack = false;
};

// A scene file on the recording device with its walker as the main entity.
class WalkerSceneTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (DcCamera* active = DcCamera::Active())
            active->Apply(false);
        scene.RemoveAll();
        ClumpBatch::Get().Clear();
        FileSystem::Reset();
    }

    // The device started and the scene file of the fixtures loaded.
    void LoadScene(const char* file)
    {
        ASSERT_NO_FATAL_FAILURE(StartDevice(device));
        RegisterPrototype(new Entity());
        ASSERT_TRUE(scene.LoadFromFile(Fixture(file)));
    }
    // The scene's walker, which is its main entity.
    void FindWalker()
    {
        walker = static_cast<Entity*>(scene.FindChild("walker"));
        ASSERT_NE(walker, nullptr);
        ASSERT_EQ(scene.MainEntity, walker);
    }
    // Moves the walker as its own code would, then runs one frame.
    void Walk(const Vec3& to)
    {
        walker->SetPosition(to);
        scene.Update(0.05f);
    }

    RecordingDxDevice device;
    PrototypeScope prototypes;
    TemplateScope templates;
    BlockRecordingArea scene;
    Entity* walker = nullptr;
};

class DemoSceneTest : public WalkerSceneTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadScene("demo_scene.xml"));
        FindWalker();
    }
};

TEST_F(DemoSceneTest, LoadsItsNavigationFiles)
{
    ASSERT_NE(scene.NavMesh, nullptr);
    EXPECT_EQ(scene.NavMesh->GetTriangleCount(), 32);
    ASSERT_NE(scene.NavGraph, nullptr);
    EXPECT_TRUE(scene.NavGraph->IsOneWay());
    EXPECT_EQ(scene.NavGraph->GetNodeCount(), 4);
    EXPECT_EQ(scene.Terrain, nullptr);
    int32_t counters[4] = {0, 0, 0, 0};
    scene.GetRenderStats(counters);
    EXPECT_GE(counters[3], 276 * 32);
    // The walkable ramp and the blocking wall joined the world's partitions.
    EXPECT_FALSE(scene.World->WalkableMeshes->Atomics().empty());
    EXPECT_FALSE(scene.World->BlockingMeshes->Atomics().empty());

    // Saved, the keys name the files again.
    MarkupNode node;
    scene.Save(node);
    ASSERT_NE(node.FindChild("NAV"), nullptr);
    EXPECT_NE(node.FindChild("NAV")->Value().find("nav_grid.nav"), std::string::npos);
    ASSERT_NE(node.FindChild("NavGraph"), nullptr);
}

TEST_F(DemoSceneTest, MissingOrBrokenNavigationFilesLeaveNone)
{
    TemplateScope scratch;
    const std::string bad = scratch.folder.Write("bad.ngr", TempFolder::Read(Fixture("navgraph_bad_edge.ngr")));
    const std::string cut = scratch.folder.Write("cut.nav", TempFolder::Read(Fixture("nav_grid.nav")).substr(0, 100));
    struct Case {
        std::string nav, graph;
    } cases[] = {
        {Fixture("no_such.nav"), Fixture("no_such.ngr")},
        {cut, bad},
        {"", ""},
    };
    for (const Case& c : cases) {
        MarkupNode node;
        ASSERT_TRUE(node.ParseXml("<Area><NAV>" + c.nav + "</NAV><NavGraph>" + c.graph + "</NavGraph></Area>"));
        Area other;
        ASSERT_TRUE(other.Load(node));
        EXPECT_EQ(other.NavMesh, nullptr) << c.nav;
        EXPECT_EQ(other.NavGraph, nullptr) << c.graph;
        EXPECT_FALSE(other.TraceWalk(Vec3(5, 0, 5), Vec3(6, 0, 5), nullptr)) << "nothing to walk on";
    }
}

TEST_F(DemoSceneTest, WalkersStayOnTheGroundAndSlideAlongItsBorder)
{
    scene.PutBack = true;  // as a game would: a refused move goes back
    Walk(Vec3(15, 3, 5));
    EXPECT_EQ(walker->GetPosition(), Vec3(15, 0, 5)) << "on the navigation mesh";
    ASSERT_NE(walker->StandingTriangle, nullptr);
    EXPECT_TRUE(static_cast<NavTriangle*>(walker->StandingTriangle)->Contains(Vec3(15, 0, 5)));

    // Out over the z = 0 border: back inside it, slid along it.
    Walk(Vec3(17, 0, -4));
    const Vec3 p = walker->GetPosition();
    EXPECT_GE(p.z, 0.001f);
    EXPECT_GT(p.x, 15);
    EXPECT_LE(p.x, 17);
    EXPECT_NE(scene.NavMesh->FindTriangle(p.x, p.z), nullptr);
    EXPECT_EQ(p.y, 0);

    // A walker standing still is left alone.
    walker->SetPosition(Vec3(16, 5, 4));
    walker->Walkable = false;
    scene.Update(0.05f);
    EXPECT_EQ(walker->GetPosition(), Vec3(16, 5, 4));
}

TEST_F(DemoSceneTest, RampIsStoodOnWhereItIsHigher)
{
    Walk(Vec3(5, 0, 13));
    Walk(Vec3(15, 0, 13));
    EXPECT_NEAR(walker->GetPosition().y, 1, 1e-3) << "halfway up the ramp";
    // Aligned to the ramp: its up vector leans back against the slope.
    const Vec3 up = RowOf(walker->GetTransform(), 1);
    EXPECT_LT(up.x, -0.05f);
    EXPECT_GT(up.y, 0.9f);
    Walk(Vec3(25, 0, 13));
    EXPECT_NEAR(walker->GetPosition().y, 0, 1e-4) << "off the ramp";
    const Vec3 level = RowOf(walker->GetTransform(), 1);
    EXPECT_NEAR(level.x, 0, 1e-3) << "upright again on the flat ground";
}

TEST_F(DemoSceneTest, MainEntityWalkingIntoTheWallIsBlockedNotPutBack)
{
    Walk(Vec3(25, 0, 5));
    ASSERT_EQ(scene.Blocked, 0);
    Walk(Vec3(35, 0, 5));
    EXPECT_EQ(scene.Blocked, 1);
    EXPECT_EQ(walker->GetPosition(), Vec3(35, 0, 5)) << "the scene itself does not put it back";
    // The move along the mesh reached the walker's own point: it keeps the
    // triangle there.
    ASSERT_NE(walker->StandingTriangle, nullptr);
    EXPECT_TRUE(static_cast<NavTriangle*>(walker->StandingTriangle)->Contains(Vec3(35, 0, 5)));

    // A walker that is not the main entity passes the wall's footprint.
    scene.SetMainEntity(nullptr);
    Walk(Vec3(25, 0, 5));
    EXPECT_EQ(scene.Blocked, 1);
}

TEST_F(DemoSceneTest, FollowCameraSpringFromXml)
{
    Camera* cam = scene.MainCamera;
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->SpringConst, 3.0f) << "as the template says";
    EXPECT_TRUE(cam->Collidable);
    ASSERT_EQ(cam->GetTargetObject(), walker);
    // Above the walker, with nothing between the eye and it.
    cam->Target = Vec3(5, 1, 5);
    cam->Eye = Vec3(5, 6, -3);
    cam->UpdateView();
    scene.Update(0.05f);
    EXPECT_EQ(cam->SpringConst, 1.0f);
}

TEST_F(DemoSceneTest, PickRaySourcesAndPriorities)
{
    walker->Selectable = true;
    walker->SetPosition(Vec3(4, 0, 23));
    scene.Update(0);
    // (Points on a triangle's edge hit no triangle: these lie inside.)
    const Vec3 from(4, 20, 23), to(4, -20, 23);
    const Area::PickResult none = scene.PickRay(from, to, 0);
    EXPECT_EQ(none.Kind, Area::kPickedNothing);
    EXPECT_EQ(none.Distance, FLT_MAX);
    EXPECT_EQ(none.Object, nullptr);

    const Area::PickResult object = scene.PickRay(from, to, Area::kPickObjects | Area::kPickGround);
    EXPECT_EQ(object.Kind, Area::kPickedObject);
    EXPECT_EQ(object.Object, walker);
    EXPECT_LT(object.Distance, 20);

    // Ground only: behind the entity, pulled in by 0.99.
    const Area::PickResult ground = scene.PickRay(from, to, Area::kPickGround);
    EXPECT_EQ(ground.Kind, Area::kPickedGround);
    EXPECT_FLOAT_EQ(ground.Distance, 20 * 0.99f);
    EXPECT_NEAR(ground.Point.y, 0, 1e-4);

    // Hidden children are not picked.
    walker->Show = false;
    EXPECT_EQ(scene.PickRay(from, to, Area::kPickObjects).Kind, Area::kPickedNothing);
    walker->Show = true;

    // A hidden selectable static object is picked all the same.
    PxObject* rock = scene.CreateFromTemplate("walker");
    ASSERT_NE(rock, nullptr);
    auto* still = static_cast<Entity*>(rock);
    still->Selectable = true;
    still->Show = false;
    still->SetPosition(Vec3(24, 0, 33));
    scene.StaticObjects.Add(still);
    still->Release();
    scene.StaticObjects.Rebuild();
    const Area::PickResult statue = scene.PickRay(Vec3(24, 20, 33), Vec3(24, -20, 33), Area::kPickObjects);
    EXPECT_EQ(statue.Kind, Area::kPickedObject);
    EXPECT_EQ(statue.Object, still);

    // The ramp, a walkable mesh in front of the ground, wins.
    const Area::PickResult ramp = scene.PickRay(Vec3(15, 20, 13), Vec3(15, -20, 13), Area::kPickGround);
    EXPECT_EQ(ramp.Kind, Area::kPickedGround);
    EXPECT_NEAR(ramp.Distance, 19 * 0.99f, 1e-3);
    EXPECT_NEAR(ramp.Point.y, 20 - 19 * 0.99f, 1e-3);

    // Over the wall's footprint the ground is under a blocking mesh.
    EXPECT_EQ(scene.PickRay(Vec3(30, 20, 5), Vec3(30, -20, 5), Area::kPickGround).Kind, Area::kPickedNothing);

    // The world's own geometry.
    const Area::PickResult wall = scene.PickRay(Vec3(20, 5, 5), Vec3(40, 5, 5), Area::kPickWorld);
    EXPECT_EQ(wall.Kind, Area::kPickedWorld);
    EXPECT_NEAR(wall.Distance, 10, 1e-3);
    EXPECT_NEAR(wall.Point.x, 30, 1e-3);
}

TEST_F(DemoSceneTest, TraceWalk)
{
    Vec3 reached(-7, -7, -7);
    EXPECT_TRUE(scene.TraceWalk(Vec3(5, 0, 5), Vec3(25, 0, 35), &reached));
    EXPECT_EQ(reached, Vec3(-7, -7, -7)) << "a free walk leaves it alone";
    // Through the wall's footprint: stops where the outline is crossed.
    EXPECT_FALSE(scene.TraceWalk(Vec3(25, 0, 5), Vec3(35, 2, 5), nullptr));
    EXPECT_FALSE(scene.TraceWalk(Vec3(25, 0, 5), Vec3(35, 2, 5), &reached));
    EXPECT_NEAR(reached.x, 29.5f, 1e-3);
    EXPECT_NEAR(reached.z, 5, 1e-3);
    EXPECT_NEAR(reached.y, 0.9f, 1e-3);
    // Off the mesh: stops at its border.
    EXPECT_FALSE(scene.TraceWalk(Vec3(5, 0, 5), Vec3(5, 0, -5), &reached));
    EXPECT_NEAR(reached.z, 0, 1e-3);
    // Off the mesh with start and end the same in x and z: it stops where
    // it stands.
    EXPECT_FALSE(scene.TraceWalk(Vec3(5, 1, -5), Vec3(5, 4, -5), &reached));
    EXPECT_EQ(reached, Vec3(5, 1, -5));
    EXPECT_TRUE(scene.TraceWalk(Vec3(4, 1, 3), Vec3(4, 4, 3), &reached)) << "on the mesh: free";
}

TEST_F(DemoSceneTest, WaypointsFromTheScenesGround)
{
    // Cells of 4 over the 40 x 40 ground in blocks of 8 x 8: one whole block.
    NavGraphBuilder builder;
    builder.BlockSize = 8;
    std::unique_ptr<NavGraph> graph = builder.BuildFromScene(scene, 4);
    ASSERT_NE(graph, nullptr);
    ASSERT_GE(graph->GetNodeCount(), 1);
    for (int i = 0; i < graph->GetNodeCount(); ++i) {
        const NavGraphNode* n = graph->GetNode(i);
        EXPECT_NE(scene.NavMesh->FindTriangle(n->x, n->z), nullptr) << "on walkable ground";
        for (const NavGraphEdge& e : graph->EdgesOf(i)) {
            const NavGraphNode* m = graph->GetNode(e.to);
            EXPECT_TRUE(scene.TraceWalk(Vec3(n->x, 0, n->z), Vec3(m->x, 0, m->z), nullptr));
        }
    }
}

TEST_F(DemoSceneTest, RendersThroughTheFollowCamera)
{
    scene.Update(0.05f);
    // Clumps queued for one instanced draw are drawn before the frame ends.
    ClumpBatch::Get().Add(walker->GetClump(), "batched", walker);
    device.ClearCalls();
    scene.Render();
    EXPECT_EQ(ClumpBatch::Get().GetPendingCount("batched"), 0);
    EXPECT_EQ(device.Count("BeginScene"), 1);
    EXPECT_GT(device.Count("DrawIndexedPrimitive"), 0);
    EXPECT_EQ(device.Calls().back(), "EndScene");
}

}  // namespace

namespace {

// The walker, the meshes and the wall of the demo over the "ramp" terrain
// (ground y = 4.0002 x, navigation blocked for x in about 40.1 .. 44.2, a
// river cell and a water layer), with no navigation mesh: the ramp raised
// to y 50..52 over [10, 20] x [10, 20], a bridge ramp under the terrain over
// [40, 50] x [10, 20], the wall blocking x 29.5 .. 30.5.
class TerrainSceneTest : public WalkerSceneTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadScene("terrain_scene.xml"));
        ASSERT_NE(scene.Terrain, nullptr);
        ASSERT_EQ(scene.NavMesh, nullptr);
        ASSERT_NO_FATAL_FAILURE(FindWalker());
        scene.Update(0);
    }
    float Ground(float x, float z) const { return scene.Terrain->GetHeightAt(x, z, true); }
};

TEST_F(TerrainSceneTest, WalkersStandOnTheTerrainOrOnAHigherWalkableMesh)
{
    struct Case {
        const char* what;
        Vec3 to;
        float y;  // NaN: the terrain's height there
        bool alignedToTerrain;
    } cases[] = {
        {"on the terrain", Vec3(5, 300, 5), NAN, true},
        {"on the raised ramp where it is higher", Vec3(11, 0, 15), 50.2f, false},
        {"on the terrain where it is higher than the ramp", Vec3(19, 0, 15), NAN, true},
        {"back on the terrain", Vec3(25, 0, 25), NAN, true},
        {"on the raised ramp again", Vec3(11.5f, 0, 15), 50.3f, false},
    };
    for (const Case& c : cases) {
        Walk(c.to);
        const Vec3 p = walker->GetPosition();
        EXPECT_EQ(p.x, c.to.x) << c.what;
        EXPECT_EQ(p.z, c.to.z) << c.what;
        const float y = std::isnan(c.y) ? Ground(c.to.x, c.to.z) : c.y;
        EXPECT_NEAR(p.y, y, 1e-3) << c.what;
        // Aligned to the ground: the terrain leans back against x.
        const Vec3 up = RowOf(walker->GetTransform(), 1);
        if (c.alignedToTerrain) {
            const Vec3 n = scene.Terrain->GetGroundNormal(c.to.x, c.to.z);
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            const float upLength = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
            EXPECT_LT(up.x, -0.5f) << c.what;
            EXPECT_NEAR(up.x / upLength, n.x / length, 1e-3) << c.what;
        } else {
            EXPECT_GT(up.x, -0.5f) << c.what << ": the ramp's slope, not the terrain's";
        }
    }
    EXPECT_EQ(scene.Blocked, 0);

    // A walker that is not the main entity passes the wall to the bridge
    // over ground that may not be walked.
    scene.SetMainEntity(nullptr);
    Walk(Vec3(42, 90, 15));
    EXPECT_NEAR(walker->GetPosition().y, 0.4f, 1e-3);
    EXPECT_EQ(scene.Blocked, 0);
}

TEST_F(TerrainSceneTest, WalkersAreStoppedByBlockingCellsAndTheWall)
{
    Walk(Vec3(35, 0, 30));
    ASSERT_EQ(scene.Blocked, 1) << "from (5, 5) into the wall";
    scene.Blocked = 0;
    walker->SetPosition(Vec3(35, 0, 30));
    walker->SetLastPosition(Vec3(35, 0, 30));
    Walk(Vec3(36, 0, 30));
    ASSERT_EQ(scene.Blocked, 0);
    EXPECT_NEAR(walker->GetPosition().y, Ground(36, 30), 1e-3);

    // A blocking cell of the navigation map, off the bridge: refused and
    // left where it was put.
    Walk(Vec3(42, 7, 30));
    EXPECT_EQ(scene.Blocked, 1);
    EXPECT_EQ(walker->GetPosition(), Vec3(42, 7, 30));
    // A game puts it back.
    scene.PutBack = true;
    Walk(Vec3(42.5f, 7, 30));
    EXPECT_EQ(scene.Blocked, 2);
    EXPECT_EQ(walker->GetPosition(), Vec3(42, 7, 30));

    // Back across the wall: refused and put back again.
    Walk(Vec3(20, 0, 30));
    EXPECT_EQ(scene.Blocked, 3);
    EXPECT_EQ(walker->GetPosition(), Vec3(42, 7, 30));
}

TEST_F(TerrainSceneTest, GroundPicksOverTheTerrain)
{
    const float x = 25.3f, z = 30.7f, top = 400;
    const float ground = scene.Terrain->IntersectRay(Vec3(x, top, z), Vec3(x, -10, z), nullptr);
    ASSERT_LT(ground, FLT_MAX);
    const Area::PickResult hit = scene.PickRay(Vec3(x, top, z), Vec3(x, -10, z), Area::kPickGround);
    ASSERT_EQ(hit.Kind, Area::kPickedGround);
    EXPECT_EQ(hit.Distance, ground) << "the terrain's own distance, not pulled in";
    EXPECT_NEAR(hit.Point.y, top - ground, 1e-3);
    EXPECT_EQ(hit.Object, nullptr);

    struct Case {
        const char* what;
        float x, z;
        int kind;
    } cases[] = {
        {"ground that may not be walked", 42, 30, Area::kPickedNothing},
        {"the bridge under that ground", 42, 15, Area::kPickedGround},
        {"under the wall", 30, 5, Area::kPickedNothing},
        {"the raised ramp in front of the terrain", 11, 15, Area::kPickedGround},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene.PickRay(Vec3(c.x, top, c.z), Vec3(c.x, -10, c.z), Area::kPickGround).Kind, c.kind) << c.what;
    const Area::PickResult ramp = scene.PickRay(Vec3(11, top, 15), Vec3(11, -10, 15), Area::kPickGround);
    EXPECT_NEAR(ramp.Distance, (top - 50.2f) * 0.99f, 0.05f);
    // Ground only: the bridge under the terrain is what is left.
    const Area::PickResult bridge = scene.PickRay(Vec3(42, top, 15), Vec3(42, -10, 15), Area::kPickGround);
    EXPECT_NEAR(bridge.Distance, (top - 0.4f) * 0.99f, 0.05f);
    // With the world's geometry asked for as well, the terrain is nearer.
    EXPECT_EQ(scene.PickRay(Vec3(42, top, 15), Vec3(42, -10, 15), Area::kPickGround | Area::kPickWorld).Kind,
              Area::kPickedWorld);

    // The terrain is the world geometry too.
    const Area::PickResult world = scene.PickRay(Vec3(42, top, 30), Vec3(42, -10, 30), Area::kPickWorld);
    EXPECT_EQ(world.Kind, Area::kPickedWorld);
    EXPECT_NEAR(world.Point.y, top - scene.Terrain->IntersectRay(Vec3(42, top, 30), Vec3(42, -10, 30), nullptr), 1e-3);

    // A hole in layer 0 is no ground.
    DcTerrainMap& map = scene.Terrain->GetLayer(0)->Map;
    std::fill(map.Data.begin(), map.Data.end(), 1);
    const Area::PickResult hole = scene.PickRay(Vec3(x, top, z), Vec3(x, -10, z), Area::kPickGround | Area::kPickWorld);
    EXPECT_EQ(hole.Kind, Area::kPickedNothing);
    EXPECT_EQ(hole.Distance, FLT_MAX);
}

TEST_F(TerrainSceneTest, WalkTracesOverTheTerrain)
{
    const auto column = [](float c) { return c / 63.0f * 64.0f; };  // navigation map column to world x
    Vec3 reached(-7, -7, -7);
    EXPECT_TRUE(scene.TraceWalk(Vec3(5, 0, 30), Vec3(25, 0, 35), &reached));
    EXPECT_EQ(reached, Vec3(-7, -7, -7)) << "a free walk leaves it alone";

    // Onto the blocking band: stops at the border before it.
    const float z = column(32);
    EXPECT_FALSE(scene.TraceWalk(Vec3(35, 0, z), Vec3(column(41), 2, z), nullptr));
    EXPECT_FALSE(scene.TraceWalk(Vec3(35, 0, z), Vec3(column(41), 2, z), &reached));
    EXPECT_NEAR(reached.x, column(39.5f), 1e-3);
    EXPECT_NEAR(reached.z, z, 1e-3);
    EXPECT_NEAR(reached.y, 2 * (column(39.5f) - 35) / (column(41) - 35), 1e-3) << "y along the walk";

    // Through the wall's footprint, with the blocking band behind it: the
    // nearer obstacle wins.
    EXPECT_FALSE(scene.TraceWalk(Vec3(25, 0, 30), Vec3(column(41), 0, 30), &reached));
    EXPECT_NEAR(reached.x, 29.5f, 1e-3);

    // Across the blocking band over the bridge: the terrain walk stops on
    // the bridge, whose outline then starts at the stop; the bridge carries
    // the walk on and the terrain past it is free.
    struct Case {
        Vec3 from, to;
        bool free;
    } cases[] = {
        {Vec3(40, 0, 15), Vec3(55, 0, 15), true},   // from the bridge's edge
        {Vec3(35, 0, 15), Vec3(55, 0, 15), true},   // stopped inside the bridge
        {Vec3(40, 0, 15), Vec3(48, 0, 15), true},   // ending on the bridge
        {Vec3(35, 0, z), Vec3(55, 0, z), false},    // beside it
    };
    for (const Case& c : cases) {
        reached = Vec3(-7, -7, -7);
        EXPECT_EQ(scene.TraceWalk(c.from, c.to, &reached), c.free) << c.from.x << " " << c.from.z;
        if (c.free)
            EXPECT_EQ(reached, Vec3(-7, -7, -7));
        else
            EXPECT_NEAR(reached.x, column(39.5f), 1e-3);
    }
    // Past the bridge the terrain is blocked again.
    std::vector<uint8_t>& nav = scene.Terrain->GetAuxLayer(DcTerrain::kNavLayer).Map.Data;
    ASSERT_EQ(nav.size(), 64u * 64u);
    for (size_t row = 0; row < 64; ++row)
        std::fill(nav.begin() + row * 64 + 50, nav.begin() + row * 64 + 64, uint8_t(1));
    EXPECT_FALSE(scene.TraceWalk(Vec3(35, 0, 15), Vec3(55, 0, 15), &reached));
    EXPECT_EQ(reached.x, 50) << "the terrain's first step past the bridge is blocked";

    // Start and end on one spot on ground that may not be walked.
    EXPECT_FALSE(scene.TraceWalk(Vec3(42, 1, 30), Vec3(42, 3, 30), &reached));
    EXPECT_EQ(reached.x, 42);
    EXPECT_EQ(reached.z, 30);
}

TEST_F(TerrainSceneTest, WaypointsFromTheTerrainsGround)
{
    // Cells of 4 over the 64 x 64 terrain in blocks of 8 x 8.
    NavGraphBuilder builder;
    builder.BlockSize = 8;
    std::unique_ptr<NavGraph> graph = builder.BuildFromScene(scene, 4);
    ASSERT_NE(graph, nullptr);
    ASSERT_GE(graph->GetNodeCount(), 2);
    int edges = 0;
    for (int i = 0; i < graph->GetNodeCount(); ++i) {
        const NavGraphNode* n = graph->GetNode(i);
        const Area::PickResult below = scene.PickRay(Vec3(n->x, 1000, n->z), Vec3(n->x, -10, n->z), Area::kPickGround);
        EXPECT_EQ(below.Kind, Area::kPickedGround) << n->x << " " << n->z;
        for (const NavGraphEdge& e : graph->EdgesOf(i)) {
            const NavGraphNode* m = graph->GetNode(e.to);
            EXPECT_TRUE(scene.TraceWalk(Vec3(n->x, 0, n->z), Vec3(m->x, 0, m->z), nullptr));
            ++edges;
        }
    }
    EXPECT_GT(edges, 0);
}

TEST_F(TerrainSceneTest, UpdateAndRenderRunWithoutANavigationMesh)
{
    DcRiver* river = scene.Terrain->GetRiver();
    ASSERT_NE(river, nullptr);
    const Matrix* scroll = river->Layer1.Material->GetTextureTransform(0);
    ASSERT_NE(scroll, nullptr);
    const float before = (*scroll)(2, 0);
    scene.Update(5);
    // uv speed 0.5, scale 2: five seconds move the offset by 5, wrapped.
    EXPECT_FLOAT_EQ(std::fmod((*river->Layer1.Material->GetTextureTransform(0))(2, 0) - before + 4, 4.0f), 1.0f);

    device.ClearCalls();
    scene.Render();
    EXPECT_EQ(device.Count("BeginScene"), 1) << "no water diffuse map: no reflection pass";
    EXPECT_GT(device.Count("DrawIndexedPrimitive"), 0);
    EXPECT_EQ(device.Calls().back(), "EndScene");
}

// Notes each draw, and whether the terrain water's reflection was being
// drawn at the time.
class ReflectionWitness : public TestObject {
public:
    void Render() override
    {
        const bool reflecting = Scene && Scene->Terrain && Scene->Terrain->GetWaterEffect()->IsReflecting();
        Log().draws.push_back(reflecting ? "reflected" : "direct");
    }
};

TEST_F(TerrainSceneTest, WaterReflectionIsDrawnBeforeAnythingElse)
{
    DxWaterEffect* water = scene.Terrain->GetWaterEffect();
    TextureManager textures;
    textures.SetSearchPath(Fixture(""));
    water->SetDiffuseMap(textures.GetTexture("world_blue.png"));
    ASSERT_NE(water->DiffuseMap, nullptr);
    auto* witness = new ReflectionWitness();
    scene.AdoptChild(witness);
    scene.Update(0.05f);
    // Look at the river cell (0, 50)-(50, 100).
    Camera* cam = scene.MainCamera;
    cam->SetTarget(nullptr);
    cam->Eye = Vec3(25, 40, 20);
    cam->Target = Vec3(25, 3, 75);
    cam->UpdateView();
    Log().Clear();
    device.ClearCalls();
    scene.Render();
    water->SetDiffuseMap(nullptr);
    ASSERT_EQ(Log().draws, (std::vector<std::string>{"reflected", "direct"}));
    const std::vector<std::string>& calls = device.Calls();
    EXPECT_EQ(device.Count("BeginScene"), 2) << "the reflection's and the frame's";
    // The reflection's target clear comes before the frame's first scene.
    const auto firstClear = std::find_if(calls.begin(), calls.end(),
                                         [](const std::string& s) { return s.compare(0, 5, "Clear") == 0; });
    const auto firstScene = std::find(calls.begin(), calls.end(), "BeginScene");
    EXPECT_LT(firstClear - calls.begin(), firstScene - calls.begin());
    EXPECT_FALSE(water->IsReflecting());
}

}  // namespace
