/*
 * Builds small worlds in memory through the building calls and checks what they draw, what a
 * segment hits and which triangles the walks report. Drawing is judged from the recording device's
 * call log: a test clears the log, renders, then compares the triangle count of each draw call in
 * order. Vertex tanks have to exist before the face tanks that index into them are queried or
 * drawn. Triangle walks are judged by a callback that counts into an int of the test.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "engine/device/meshmaterial.h"
#include "engine/scene/dccamera.h"
#include "engine/world/dcworld.h"
#include "support/recordingdxdevice.h"

namespace {

// Builds worlds through the building API: one vertex tank per call, faces
// given as index triples.
struct WorldBuilder {
    // Appends a tank and returns its index, which AddFaces then takes. Only positions and material
    // indices of the earlier tanks are carried over, so normals, colours or texture coordinates
    // written to them before are lost, and tank pointers taken before the call should be fetched
    // again.
    static int AddTank(DcWorld& world, const std::vector<Vec3>& positions, int material = 0)
    {
        const int index = world.GetVertexTankCount();
        // Tanks are made all at once: rebuild the earlier ones.
        std::vector<std::vector<Vec3>> kept;
        std::vector<uint32_t> materials;
        for (int i = 0; i < index; ++i) {
            DcWorldVertexTank* t = world.GetVertexTank(i);
            kept.emplace_back(t->GetPositions(), t->GetPositions() + t->VertexCount);
            materials.push_back(t->MaterialIndex);
        }
        kept.push_back(positions);
        materials.push_back(static_cast<uint32_t>(material));
        // The world's own format flags are handed back, so adding a tank does not change the
        // vertex layout.
        world.SetVertexTankCount(index + 1, world.GetFormatFlags());
        for (int i = 0; i <= index; ++i) {
            DcWorldVertexTank* t = world.GetVertexTank(i);
            // Create sets the vertex count, so it has to come before the copy into GetPositions.
            t->Create(static_cast<int>(kept[i].size()), static_cast<int>(materials[i]));
            std::copy(kept[i].begin(), kept[i].end(), t->GetPositions());
            // EXPECT and not ASSERT: gtest's fatal checks need a function that returns void, and
            // this one returns the index.
            EXPECT_TRUE(t->Lock());
            t->Unlock();
        }
        return index;
    }
    // Appends one face tank to the sector. The earlier ones are moved aside and back, not copied,
    // so pointers returned by previous calls stay valid; the sector owns the result. The tank
    // index is passed on unchecked, which lets a test name a tank that does not exist.
    static DcWorldFaceTank* AddFaces(DcWorldSector* sector, int tank, const std::vector<uint16_t>& indices)
    {
        const size_t n = sector->FaceTanks.size();
        std::vector<std::unique_ptr<DcWorldFaceTank>> old;
        for (auto& f : sector->FaceTanks)
            old.push_back(std::move(f));
        sector->SetFaceTankCount(static_cast<int>(n + 1));
        for (size_t i = 0; i < n; ++i)
            sector->FaceTanks[i] = std::move(old[i]);
        DcWorldFaceTank* faces = sector->FaceTanks[n].get();
        // Six indices make two faces. The copy below does not grow Indices, so Create has to size
        // it first, and the list should hold whole triples.
        faces->Create(static_cast<int>(indices.size() / 3), tank);
        std::copy(indices.begin(), indices.end(), faces->Indices.begin());
        return faces;
    }
};

// gtest makes a new fixture for each test, so every test starts with a device and call log of its
// own.
class DcWorldTest : public ::testing::Test {
protected:
    void SetUp() override { device.Init(nullptr); }
    // A camera left active would go on culling in the next test. Both arms of the conditional are
    // void, so it serves as an if.
    void TearDown() override { DcCamera::Active() ? DcCamera::Active()->Apply(false) : void(); }

    // Returns the triangle count of each recorded draw in drawing order, taken from the number
    // after the last space of the line. Two draws ending in 2048 and 952 give {2048, 952}; an
    // empty result means that nothing was drawn.
    std::vector<int> Draws() const
    {
        std::vector<int> counts;
        for (const std::string& line : device.Calls())
            if (line.rfind("DrawIndexedPrimitive ", 0) == 0)
                counts.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
        return counts;
    }

    // A world local to a test body is destroyed before this member, so the device outlives it.
    RecordingDxDevice device;
};

// Counts into the int that user points to. It returns true for each triangle, and with that the
// walks go on to the next one.
bool CountTriangle(const Vec3*, const Vec3&, void* user)
{
    ++*static_cast<int*>(user);
    return true;
}

// Goes through two kinds of empty: a world without a root, then one whose root has a box but no
// faces. FLT_MAX is the answer of IntersectRay for a miss.
TEST_F(DcWorldTest, EmptyWorldDrawsAndFindsNothing)
{
    DcWorld world;
    Vec3 mn, mx;
    world.GetBounds(&mn, &mx);
    EXPECT_EQ(mn, Vec3(0, 0, 0));
    EXPECT_FALSE(world.RenderPass(0)) << "no root";
    EXPECT_EQ(world.IntersectRay(Vec3(0, 0, 0), Vec3(1, 1, 1), nullptr), FLT_MAX);

    ASSERT_TRUE(world.Create(Vec3(-100, -100, -100), Vec3(100, 100, 100)));
    world.GetBounds(&mn, &mx);
    EXPECT_EQ(mx, Vec3(100, 100, 100));
    EXPECT_FALSE(world.IsRegistered());
    device.ClearCalls();
    world.Render();
    EXPECT_TRUE(world.RenderPass(1));
    EXPECT_TRUE(Draws().empty());
    // This segment does cross the root's box, so the miss comes from the lack of faces and not
    // from the box test.
    EXPECT_EQ(world.IntersectRay(Vec3(-200, 0, 0), Vec3(200, 0, 0), nullptr), FLT_MAX);
    // The three walks share one counter, so a single stray callback from one of them shows up in
    // the check.
    int calls = 0;
    world.ForEachTriangleOnRay(Vec3(-200, 0, 0), Vec3(200, 0, 0), CountTriangle, &calls);
    world.ForEachTriangleInBox(Vec3(-200, -200, -200), Vec3(200, 200, 200), CountTriangle, &calls);
    world.ForEachTriangleInSphere(Vec3(0, 0, 0), 500, CountTriangle, &calls);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(world.GetRoot()->ForEachTriangleInBox(Vec3(-200, -200, -200), Vec3(200, 200, 200), nullptr, nullptr));
    int32_t stats[4];
    world.GetRenderStats(stats);
    EXPECT_EQ(stats[3], 96 + 48);
}

// Pins down what counts as a hit: the ends of the segment belong to it, while the edges and
// corners of the triangle do not, and a segment lying in the plane misses.
TEST_F(DcWorldTest, SegmentTriangleTest)
{
    const Vec3 tri[3] = {Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(0, 10, 0)};
    // Swapping the last two corners reverses the winding. Expecting equal results for both shows
    // that a triangle is hit from either side.
    const Vec3 flipped[3] = {tri[0], tri[2], tri[1]};
    struct Case {
        const char* name;
        Vec3 start, end;
        // The distance is a length from the start, not a fraction: from z = 5 to z = -5 the plane
        // is met halfway, and the result is 5, not 0.5.
        float distance;  // negative: miss
    };
    // The inside cases use x = y = 2, where x + y = 4 is less than 10. The hypotenuse is the line
    // x + y = 10, so (5, 5) lies exactly on it.
    const Case cases[] = {
        {"through the inside", Vec3(2, 2, 5), Vec3(2, 2, -5), 5},
        {"ends inside (t = 1)", Vec3(2, 2, 5), Vec3(2, 2, 0), 5},
        {"starts inside (t = 0)", Vec3(2, 2, 0), Vec3(2, 2, -3), 0},
        {"stops short", Vec3(2, 2, 5), Vec3(2, 2, 0.5f), -1},
        {"in the plane", Vec3(-5, 2, 0), Vec3(15, 2, 0), -1},
        {"through an edge", Vec3(5, 0, 5), Vec3(5, 0, -5), -1},
        {"through the hypotenuse", Vec3(5, 5, 5), Vec3(5, 5, -5), -1},
        {"through a corner", Vec3(0, 0, 5), Vec3(0, 0, -5), -1},
        {"ends on an edge", Vec3(5, 0, 5), Vec3(5, 0, 0), -1},
        {"beside", Vec3(20, 20, 5), Vec3(20, 20, -5), -1},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(IntersectSegmentTriangle(c.start, c.end, tri), c.distance) << c.name;
        EXPECT_FLOAT_EQ(IntersectSegmentTriangle(c.start, c.end, flipped), c.distance) << c.name << " (flipped)";
    }
}

// Checks which face is reported when several lie at the same distance, then the three walks over
// the same faces, and last how broken face tanks are treated.
TEST_F(DcWorldTest, NearestHitAndTies)
{
    DcWorld world;
    world.Create(Vec3(-100, -100, -100), Vec3(100, 100, 100));
    world.AddMaterials(1);
    // Two coincident triangles in the root (tie), a nearer one in the second
    // child, a tie with the root's in the first child.
    const int tank = WorldBuilder::AddTank(world, {Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(0, 10, 0),
                                                   Vec3(0, 0, 5), Vec3(10, 0, 5), Vec3(0, 10, 5)});
    DcWorldSector* root = world.GetRoot();
    // The same triangle twice, the second time with its corners reversed. The first corner of the
    // reported hit tells the faces apart: (0, 0, 0) for the first, (0, 10, 0) for the second and
    // (10, 0, 0) for the one in the child below.
    WorldBuilder::AddFaces(root, tank, {0, 1, 2, 2, 1, 0});
    DcWorldSector* first = root->MakeChild(0);
    // The child gets the same box as the root, so the ray passes its box test and its face really
    // competes.
    first->Box.Set(Vec3(-100, -100, -100), Vec3(100, 100, 100));
    WorldBuilder::AddFaces(first, tank, {1, 2, 0});
    Vec3 hit[3];
    EXPECT_FLOAT_EQ(world.IntersectRay(Vec3(2, 2, -10), Vec3(2, 2, 10), hit), 10);
    EXPECT_EQ(hit[0], Vec3(0, 0, 0)) << "the first face met wins a tie";
    EXPECT_EQ(hit[1], Vec3(10, 0, 0));

    DcWorldSector* second = root->MakeChild(1);
    second->Box.Set(Vec3(-100, -100, -100), Vec3(100, 100, 100));
    WorldBuilder::AddFaces(second, tank, {3, 4, 5});
    // Coming from z = 10, the face at z = 5 is 5 away and the three at z = 0 are 10 away, so a
    // face deep in the tree has to beat those met earlier.
    EXPECT_FLOAT_EQ(world.IntersectRay(Vec3(2, 2, 10), Vec3(2, 2, -10), hit), 5);
    EXPECT_EQ(hit[0], Vec3(0, 0, 5));

    int calls = 0;
    world.ForEachTriangleOnRay(Vec3(2, 2, 10), Vec3(2, 2, -10), CountTriangle, &calls);
    // Two faces in the root and one in each child: the walk reports every face on the segment, not
    // just the nearest.
    EXPECT_EQ(calls, 4);
    calls = 0;
    world.ForEachTriangleInBox(Vec3(1, 1, 4), Vec3(2, 2, 6), CountTriangle, &calls);
    // The box spans z from 4 to 6, so it reaches the face at z = 5 and none of those at z = 0.
    EXPECT_EQ(calls, 1);
    calls = 0;
    world.ForEachTriangleInSphere(Vec3(1, 1, 0), 1, CountTriangle, &calls);
    // With radius 1 around z = 0 the sphere touches the three coincident faces and stays 4 short
    // of the one at z = 5.
    EXPECT_EQ(calls, 3);

    // Faces pointing past their tank, or at a missing tank, are passed over.
    WorldBuilder::AddFaces(second, tank, {3, 4, 99});
    // The world has tank 0 only, so index 7 names no tank.
    WorldBuilder::AddFaces(second, 7, {0, 1, 2});
    calls = 0;
    world.ForEachTriangleInSphere(Vec3(1, 1, 5), 1, CountTriangle, &calls);
    EXPECT_EQ(calls, 1);
    device.ClearCalls();
    world.Render();
    // The four good faces come from three sectors but share a tank and a material, so they go out
    // in a single draw.
    EXPECT_EQ(Draws(), (std::vector<int>{4})) << "bad face tanks are not drawn";
}

// Follows one batch through splitting, the change of its material from opaque to translucent, an
// emptied material slot, and the loss and return of the device.
TEST_F(DcWorldTest, BatchesOfWholeTriangles)
{
    DcWorld world;
    world.Create(Vec3(-100, -100, -100), Vec3(100, 100, 100));
    world.AddMaterials(1);
    const int tank = WorldBuilder::AddTank(world, {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)});
    std::vector<uint16_t> indices;
    for (int i = 0; i < 3000; ++i)
        indices.insert(indices.end(), {0, 1, 2});
    WorldBuilder::AddFaces(world.GetRoot(), tank, indices);
    device.ClearCalls();
    world.Render();
    // The 3000 faces fill one draw of 2048 triangles and leave 952 for the next; the cut falls
    // between triangles.
    EXPECT_EQ(Draws(), (std::vector<int>{2048, 952}));
    EXPECT_EQ(world.TrianglesDrawn, 3000u);

    device.ClearCalls();
    world.RenderPass(0);
    world.RenderPass(1);
    EXPECT_EQ(world.TrianglesDrawn, 3000u) << "opaque only: pass 1 adds nothing";
    // Alpha below 1 moves the material's faces from pass 0 to pass 1 at the next render, without
    // the world being rebuilt.
    world.GetMaterial(0)->Colors.diffuse[3] = 0.5f;
    world.RenderPass(0);
    EXPECT_EQ(world.TrianglesDrawn, 0u);
    world.RenderPass(1);
    EXPECT_EQ(world.TrianglesDrawn, 3000u);
    EXPECT_TRUE(device.Called("SetRenderState 3 1")) << "translucent material blends";

    // Empty material slot, out-of-range material: nothing drawn.
    world.SetMaterial(0, nullptr);
    device.ClearCalls();
    world.Render();
    EXPECT_TRUE(Draws().empty());

    // A lost device drops the batches; restored, they draw again.
    world.SetMaterial(0, new MeshMaterial());
    world.OnLost();
    // The batch is gone until OnRestore is called, so the render in between records no draw.
    EXPECT_EQ(world.GetIndexBatch(0), nullptr);
    device.ClearCalls();
    world.Render();
    EXPECT_TRUE(Draws().empty());
    world.OnRestore();
    world.Render();
    // The log was not cleared since the render on the lost device, so this also confirms that the
    // earlier one added nothing.
    EXPECT_EQ(Draws(), (std::vector<int>{2048, 952}));
}

// The opaque tank has three faces and the translucent one two, so each draw count tells which
// material a pass took.
TEST_F(DcWorldTest, PassesSplitOpaqueAndTranslucentAndSum)
{
    DcWorld world;
    world.Create(Vec3(-100, -100, -100), Vec3(100, 100, 100));
    world.AddMaterials(2);
    world.GetMaterial(1)->Colors.diffuse[3] = 0.5f;
    const int opaque = WorldBuilder::AddTank(world, {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}, 0);
    const int glass = WorldBuilder::AddTank(world, {Vec3(0, 0, 1), Vec3(1, 0, 1), Vec3(0, 1, 1)}, 1);
    WorldBuilder::AddFaces(world.GetRoot(), opaque, {0, 1, 2, 0, 1, 2, 0, 1, 2});
    WorldBuilder::AddFaces(world.GetRoot(), glass, {0, 1, 2, 0, 1, 2});
    device.ClearCalls();
    EXPECT_TRUE(world.RenderPass(0));
    EXPECT_EQ(Draws(), (std::vector<int>{3}));
    EXPECT_EQ(world.TrianglesDrawn, 3u);
    device.ClearCalls();
    EXPECT_TRUE(world.RenderPass(1));
    EXPECT_EQ(Draws(), (std::vector<int>{2}));
    EXPECT_EQ(world.TrianglesDrawn, 5u) << "pass 1 adds to pass 0";
    // Without the reset in pass 0 the count would go on from 5 to 10.
    world.Render();
    EXPECT_EQ(world.TrianglesDrawn, 5u) << "a whole render starts from 0";
}

// The camera at the origin looks along +z. One subtree has a parent box behind the camera and a
// child box in front of it; the child would be drawn on its own merits, so only the rejected
// parent can keep it out.
TEST_F(DcWorldTest, RejectedSectorHidesItsSubtree)
{
    DcCamera camera;
    camera.Eye = Vec3(0, 0, 0);
    camera.Target = Vec3(0, 0, 100);
    camera.UpdateView();
    camera.Apply(true);

    DcWorld world;
    // The root's own box lies in front of the camera; otherwise the whole world would be rejected
    // and the test would show nothing.
    world.Create(Vec3(-10, -10, 50), Vec3(10, 10, 60));
    world.AddMaterials(1);
    const int tank = WorldBuilder::AddTank(world, {Vec3(0, 0, 55), Vec3(1, 0, 55), Vec3(0, 1, 55)});
    DcWorldSector* behind = world.GetRoot()->MakeChild(0);
    behind->Box.Set(Vec3(-10, -10, -60), Vec3(10, 10, -50));
    DcWorldSector* hidden = behind->MakeChild(0);
    hidden->Box.Set(Vec3(-10, -10, 50), Vec3(10, 10, 60));
    WorldBuilder::AddFaces(hidden, tank, {0, 1, 2});
    DcWorldSector* seen = world.GetRoot()->MakeChild(1);
    seen->Box.Set(Vec3(-10, -10, 50), Vec3(10, 10, 60));
    // Two faces here against one in the hidden child: a count of 2 can only come from this sector.
    WorldBuilder::AddFaces(seen, tank, {0, 1, 2, 0, 1, 2});
    device.ClearCalls();
    world.Render();
    EXPECT_EQ(Draws(), (std::vector<int>{2})) << "the hidden child's face is not drawn";
    // The camera is a local and ends before TearDown runs, so it is switched off here while it
    // still exists.
    camera.Apply(false);
}

// The stride adds up from the arrays: 12 bytes of position, 12 of normal, 4 of colour and 8 for
// each texture set. Flags 0x33 have them all: 12 + 12 + 4 + 16 = 44. The 0x20 flag gives both
// texture sets without 0x10 being set.
TEST_F(DcWorldTest, FormatFlagsDecideArrays)
{
    struct Case {
        uint32_t flags;
        bool normals, colors, tex0, tex1;
        int stride;
    };
    const Case cases[] = {
        {0x00, false, false, false, false, 12}, {0x10, false, false, true, false, 20},
        {0x20, false, false, true, true, 28},   {0x07, true, true, false, false, 28},
        {0x33, true, true, true, true, 44},
    };
    for (const Case& c : cases) {
        DcWorld world;
        world.SetVertexTankCount(1, c.flags);
        DcWorldVertexTank* tank = world.GetVertexTank(0);
        tank->Create(4, 0);
        EXPECT_NE(tank->GetPositions(), nullptr);
        EXPECT_EQ(tank->GetNormals() != nullptr, c.normals) << c.flags;
        EXPECT_EQ(tank->GetColors() != nullptr, c.colors) << c.flags;
        EXPECT_EQ(tank->GetTexCoords(0) != nullptr, c.tex0) << c.flags;
        EXPECT_EQ(tank->GetTexCoords(1) != nullptr, c.tex1) << c.flags;
        EXPECT_EQ(tank->GetTexCoords(2), nullptr);
        // Four vertices with two floats each make eight, so index 7 is the last float; it has to
        // start at zero.
        if (c.tex1) {
            EXPECT_EQ(tank->GetTexCoords(1)[7], 0.0f);
        }
        ASSERT_TRUE(tank->Lock());
        EXPECT_FALSE(tank->Lock()) << "already locked";
        tank->Unlock();
        EXPECT_EQ(tank->GetStride(), c.stride) << c.flags;
    }
}

// Slot numbers from 0 to count - 1 are valid; reading outside gives null and writing outside gives
// false.
TEST_F(DcWorldTest, MaterialSlots)
{
    DcWorld world;
    world.AddMaterials(3);
    EXPECT_EQ(world.GetMaterialCount(), 3);
    EXPECT_EQ(world.GetMaterial(-1), nullptr);
    EXPECT_EQ(world.GetMaterial(3), nullptr);
    EXPECT_FALSE(world.SetMaterial(3, nullptr));
    EXPECT_TRUE(world.SetMaterial(1, new DualTextureMaterial()));
    EXPECT_EQ(world.GetMaterial(1)->GetKind(), 1);
    EXPECT_FALSE(world.RemoveMaterials(0, 1));
    EXPECT_FALSE(world.RemoveMaterials(2, 2));
    // Both calls refused above must leave the slots alone, so the count of 2 comes from this
    // removal. The dual material of slot 1 goes and the plain one after it moves down.
    EXPECT_TRUE(world.RemoveMaterials(1, 1));
    EXPECT_EQ(world.GetMaterialCount(), 2);
    EXPECT_EQ(world.GetMaterial(1)->GetKind(), 0);
    world.Clear();
    EXPECT_EQ(world.GetMaterialCount(), 0);
}

// A material that notes its own destruction.
class CountedWorldMaterial : public MeshMaterial {
public:
    explicit CountedWorldMaterial(int& destroyed) : destroyed_(destroyed) {}
    ~CountedWorldMaterial() override { ++destroyed_; }

private:
    // Refers to a local of the test, so the material has to be deleted while that local still
    // exists.
    int& destroyed_;
};

// The world owns the materials given to SetMaterial. Each counter must reach exactly 1: 0 would be
// a leak, and more a double deletion.
TEST_F(DcWorldTest, SettingAMaterialDeletesOnlyTheOneItReplaces)
{
    DcWorld world;
    world.AddMaterials(2);
    int firstDestroyed = 0;
    int secondDestroyed = 0;
    auto* first = new CountedWorldMaterial(firstDestroyed);
    ASSERT_TRUE(world.SetMaterial(1, first));
    // The slot already holds this pointer: it stays, alive.
    ASSERT_TRUE(world.SetMaterial(1, first));
    EXPECT_EQ(firstDestroyed, 0);
    EXPECT_EQ(world.GetMaterial(1), first);
    // Another pointer replaces it and deletes it once.
    auto* second = new CountedWorldMaterial(secondDestroyed);
    ASSERT_TRUE(world.SetMaterial(1, second));
    EXPECT_EQ(firstDestroyed, 1);
    EXPECT_EQ(secondDestroyed, 0);
    // The counters are declared after the world and so end before it. Clearing here deletes the
    // second material while its counter is still there.
    world.Clear();
    EXPECT_EQ(firstDestroyed, 1);
    EXPECT_EQ(secondDestroyed, 1);
}

}  // namespace

TEST_F(DcWorldTest, SegmentEndingOnAFloorHitsIt)
{
    // A floor at y = 0 in a sector whose box is as flat as the floor: the
    // segment's end on it counts, as the triangle test has it.
    DcWorld world;
    world.Create(Vec3(0, 0, 0), Vec3(10, 0, 10));
    world.AddMaterials(1);
    const int tank = WorldBuilder::AddTank(world, {Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(10, 0, 0)});
    WorldBuilder::AddFaces(world.GetRoot(), tank, {0, 1, 2});
    struct Case {
        Vec3 start, end;
        float distance;
        int onRay;
    } cases[] = {
        {{2, 3, 2}, {2, 0, 2}, 3, 1},         // ends on the floor
        {{2, 0, 2}, {2, 4, 2}, 0, 1},         // starts on it
        {{2, 3, 2}, {2, -1, 2}, 3, 1},        // goes through
        {{2, 3, 2}, {2, 0.5f, 2}, FLT_MAX, 0},  // stops short
    };
    // The nearest-hit query and the walk have to agree on each segment: a distance other than
    // FLT_MAX goes with exactly one callback.
    for (const Case& c : cases) {
        EXPECT_EQ(world.IntersectRay(c.start, c.end, nullptr), c.distance) << c.start.y << " " << c.end.y;
        int calls = 0;
        world.ForEachTriangleOnRay(c.start, c.end, CountTriangle, &calls);
        EXPECT_EQ(calls, c.onRay) << c.start.y << " " << c.end.y;
    }
}
