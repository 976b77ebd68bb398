// The mesh partition over entity clumps: membership, removal that takes
// effect at once, and the segment, walk and box queries through the tree.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "engine/device/dcgeometry.h"
#include "engine/device/dcmorphtarget.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dcframe.h"
#include "engine/scene/meshpartition.h"
#include "support/recordingdxdevice.h"

namespace {

// A clump of one 2 x 2 square (two faces) at y, its corner at (x, z).
DcClump* SquareClump(float x, float y, float z)
{
    auto* g = new DcGeometry();
    EXPECT_TRUE(g->Create(4, 2, 0));
    g->AddMaterials(1);
    EXPECT_TRUE(g->Lock(DcGeometry::kLockAll));
    g->SetFace(0, 0, 1, 2);
    g->SetFace(1, 0, 2, 3);
    DcMorphTarget* t = g->GetMorphTarget(0);
    EXPECT_TRUE(t->Lock(false));
    const float p[12] = {0, 0, 0, 2, 0, 0, 2, 0, 2, 0, 0, 2};
    std::copy(p, p + 12, t->GetPositions());
    t->ComputeBoundingBox();
    t->ComputeBoundingSphere();
    t->Unlock();
    g->Unlock();
    auto* clump = new DcClump();
    auto* root = new DcFrame();
    root->World(3, 0) = x;
    root->World(3, 1) = y;
    root->World(3, 2) = z;
    clump->SetFrameHierarchy(root);
    auto* atomic = new DcAtomic();
    atomic->SetGeometry(g);
    atomic->SetFrame(root);
    EXPECT_TRUE(clump->AddAtomic(atomic));
    g->Release();
    return clump;
}

bool Count(const Vec3*, const Vec3&, void* user)
{
    ++*static_cast<int*>(user);
    return false;
}

class MeshPartitionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Init(nullptr)); }
    DcClump* Keep(DcClump* clump)
    {
        clumps.emplace_back(clump);
        return clump;
    }
    RecordingDxDevice device;
    std::vector<std::unique_ptr<DcClump>> clumps;
};

}  // namespace

TEST_F(MeshPartitionTest, AddOnceRemoveByOwner)
{
    MeshPartition partition;
    DcClump* a = Keep(SquareClump(0, 0, 0));
    DcClump* empty = Keep(new DcClump());
    EXPECT_TRUE(partition.Add(a));
    EXPECT_FALSE(partition.Add(a));
    EXPECT_FALSE(partition.Add(empty));
    EXPECT_FALSE(partition.Add(nullptr));
    EXPECT_EQ(partition.Atomics().size(), 1u);
    EXPECT_TRUE(partition.IsDirty());
    EXPECT_FALSE(partition.RemoveOwner(empty));
    EXPECT_TRUE(partition.RemoveOwner(a));
    EXPECT_TRUE(partition.Atomics().empty());
    EXPECT_FALSE(partition.RemoveOwner(a));
}

TEST_F(MeshPartitionTest, SegmentTakesTheNearestMeshAndForgetsRemovedOnes)
{
    MeshPartition partition;
    // Twenty-five squares in a row along x, and one above the fourth.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(partition.Add(Keep(SquareClump(i * 3.0f, 0, 0))));
    DcClump* upper = Keep(SquareClump(9, 2, 0));
    ASSERT_TRUE(partition.Add(upper));
    partition.Rebuild();
    ASSERT_NE(partition.Root(), nullptr);
    EXPECT_NE(partition.Root()->Left, nullptr);  // more than a leaf's worth

    Vec3 triangle[3];
    EXPECT_FLOAT_EQ(partition.IntersectSegment(Vec3(10.5f, 10, 0.5f), Vec3(10.5f, -10, 0.5f), triangle), 8);
    EXPECT_FLOAT_EQ(triangle[0].y, 2);
    EXPECT_FLOAT_EQ(partition.IntersectSegment(Vec3(70.5f, 10, 0.5f), Vec3(70.5f, -10, 0.5f), nullptr), 10);
    EXPECT_EQ(partition.IntersectSegment(Vec3(2.5f, 10, 0.5f), Vec3(2.5f, -10, 0.5f), nullptr), FLT_MAX);

    // A removed mesh is never answered, rebuilt or not.
    EXPECT_TRUE(partition.RemoveOwner(upper));
    EXPECT_FLOAT_EQ(partition.IntersectSegment(Vec3(10.5f, 10, 0.5f), Vec3(10.5f, -10, 0.5f), nullptr), 10);
    // A mesh added after the build is found without an explicit rebuild.
    DcClump* late = Keep(SquareClump(200, 5, 200));
    ASSERT_TRUE(partition.Add(late));
    EXPECT_FLOAT_EQ(partition.IntersectSegment(Vec3(201.5f, 10, 200.5f), Vec3(201.5f, -10, 200.5f), nullptr), 5);
}

TEST_F(MeshPartitionTest, WalkCrossingsComeInOrderedPairs)
{
    MeshPartition partition;
    // Squares at x 0..2, 3..5 and 6..8 (z 0..2), added out of order.
    for (float x : {6.0f, 0.0f, 3.0f})
        ASSERT_TRUE(partition.Add(Keep(SquareClump(x, 0, 0))));
    struct Case {
        Vec3 start, end;
        std::vector<float> xs;  // expected crossing x, in order
    } cases[] = {
        {{-1, 0, 1}, {9, 0, 1}, {0, 2, 3, 5, 6, 8}},
        {{9, 0, 1}, {-1, 0, 1}, {8, 6, 5, 3, 2, 0}},
        {{1, 0, 1.5f}, {4, 0, 1.5f}, {1, 2, 3, 4}},  // from inside one into another
        {{-1, 0, 3}, {9, 0, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.x);
        std::vector<PointXZ> crossings;
        EXPECT_EQ(partition.TraceSegmentXZ(c.start, c.end, &crossings), !c.xs.empty());
        ASSERT_EQ(crossings.size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_NEAR(crossings[i].x, c.xs[i], 1e-5f);
        EXPECT_EQ(partition.TraceSegmentXZ(c.start, c.end, nullptr), !c.xs.empty());
    }
}

TEST_F(MeshPartitionTest, BoxQueryReportsEachTriangleOnce)
{
    MeshPartition partition;
    // Enough squares for several leaves; a wide one spans many of them.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(partition.Add(Keep(SquareClump(float(i % 6) * 3, 0, float(i / 6) * 3))));
    int found = 0;
    partition.ForEachTriangleInBox(Vec3(-1, -1, -1), Vec3(100, 1, 100), Count, &found);
    EXPECT_EQ(found, 60);
    found = 0;
    partition.ForEachTriangleInBox(Vec3(0.5f, -1, 0.5f), Vec3(1, 1, 1), Count, &found);
    EXPECT_EQ(found, 2);
    found = 0;
    partition.ForEachTriangleInBox(Vec3(0, 5, 0), Vec3(100, 6, 100), Count, &found);
    EXPECT_EQ(found, 0);
}
