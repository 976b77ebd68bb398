#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "engine/scene/dccamera.h"
#include "engine/scene/scenepartition.h"
#include "scenetesting.h"

namespace {

int Depth(const PartitionNode* node)
{
    if (!node)
        return 0;
    return 1 + std::max(Depth(node->Left.get()), Depth(node->Right.get()));
}

int ItemsIn(const PartitionNode* node)
{
    if (!node)
        return 0;
    return node->Count() + ItemsIn(node->Left.get()) + ItemsIn(node->Right.get());
}

class PartitionTest : public ::testing::Test {
protected:
    PrototypeScope prototypes;
};

TEST_F(PartitionTest, SpreadObjectsSplitTheRootOnceAlongZ)
{
    ScenePartition partition;
    std::vector<PxObject*> made;
    for (int i = 0; i < 33; ++i) {
        Dummy* d = new Dummy();
        d->SetPosition(Vec3(static_cast<float>(i % 5), 0, static_cast<float>(i)));
        partition.Add(d);
        d->Release();
    }
    partition.Rebuild();
    const PartitionNode* root = partition.Root();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->Left, nullptr);
    ASSERT_NE(root->Right, nullptr);
    EXPECT_EQ(root->Left->Axis, 2);
    EXPECT_EQ(root->Left->Left, nullptr);
    EXPECT_EQ(root->Right->Left, nullptr);
    EXPECT_EQ(root->Left->Count() + root->Right->Count(), 33);
    // The left half takes z up to mid + 0.1 (16.1): objects 0..16.
    EXPECT_EQ(root->Left->Count(), 17);
    EXPECT_EQ(root->Left->Box.Max().z, 16.0f);  // shrunk to what it holds
    EXPECT_EQ(root->Right->Box.Min().z, 17.0f);
    EXPECT_EQ(partition.FindByName(""), partition.Objects[0]);
    partition.Clear();
    EXPECT_EQ(partition.Root(), nullptr);
    EXPECT_EQ(partition.GetObjectCount(), 0);
}

TEST_F(PartitionTest, ObjectsAtOnePointEndInOneLeafAtTheDepthLimit)
{
    ScenePartition partition;
    for (int i = 0; i < 33; ++i) {
        Dummy* d = new Dummy();
        d->SetPosition(Vec3(1, 2, 3));
        partition.Add(d);
        d->Release();
    }
    partition.Rebuild();
    EXPECT_EQ(Depth(partition.Root()), 10);
    EXPECT_EQ(ItemsIn(partition.Root()), 33);
    const PartitionNode* node = partition.Root();
    while (node->Left)
        node = node->Left.get();
    EXPECT_EQ(node->Count(), 33);
}

TEST_F(PartitionTest, BuildingKeepsOnlyItemsInsideTheRootAndSiblingsOverlap)
{
    struct Item {
        Vec3 p;
    };
    std::vector<Item> items = {{{0, 0, 0}}, {{5, 0, 5}}, {{50, 0, 50}}};
    for (int i = 0; i < 9; ++i)
        items.push_back({{static_cast<float>(i), 0, 4.95f}});  // straddle the middle of z 0..10
    items.push_back({{1, 0, 9}});
    items.push_back({{2, 0, 9}});
    std::vector<void*> pointers;
    for (Item& item : items)
        pointers.push_back(&item);
    ObjectPartition partition;
    auto boxOf = [](void* item, BoundingBox* box) {
        const Vec3 p = static_cast<Item*>(item)->p;
        box->Set(p, p);
    };
    partition.Build(pointers.data(), static_cast<int>(pointers.size()), 2, BoundingBox(Vec3(0, -1, 0), Vec3(10, 1, 10)),
                    boxOf, 10);
    EXPECT_EQ(ItemsIn(partition.Root()), 13);
    EXPECT_EQ(pointers[2], &items[2]);  // outside: not taken
    EXPECT_EQ(pointers[0], nullptr);
    // The root halves z at 5: the first child reaches 5.1, the second starts at 4.9.
    const PartitionNode* root = partition.Root();
    ASSERT_NE(root->Left, nullptr);
    ASSERT_NE(root->Right, nullptr);
    EXPECT_EQ(root->Left->Box.Max().z, 5.0f);  // everything up to 5.1 went left
    EXPECT_EQ(ItemsIn(root->Right.get()), 2);
    // Region walks: a box around (5, 0, 5) finds the leaf holding it.
    struct Found {
        std::vector<void*> items;
    } found;
    auto collect = [](PartitionNode* node, void* user) {
        auto* f = static_cast<Found*>(user);
        f->items.insert(f->items.end(), node->Items.begin(), node->Items.end());
        return true;
    };
    EXPECT_TRUE(partition.VisitBox(Vec3(4.9f, -1, 4.9f), Vec3(5.1f, 1, 5.1f), collect, &found));
    EXPECT_NE(std::find(found.items.begin(), found.items.end(), &items[1]), found.items.end());
    found.items.clear();
    EXPECT_FALSE(partition.VisitSphere(Vec3(100, 0, 100), 1, collect, &found));
    EXPECT_TRUE(partition.VisitSegment(Vec3(-1, 0, 0), Vec3(1, 0, 0), collect, &found));
    EXPECT_TRUE(partition.VisitSegmentXZ(Vec3(0, 50, -1), Vec3(0, 50, 1), collect, &found));
    EXPECT_TRUE(partition.RemoveItem(&items[0]));
    EXPECT_EQ(ItemsIn(partition.Root()), 12);
    int visited = 0;
    PartitionNode::Visit(partition.Root(), [](PartitionNode*, void* user) { return ++*static_cast<int*>(user) < 2; },
                         &visited);
    EXPECT_EQ(visited, 3);  // the root said yes, its two children said no

    // An empty build and a bad leaf limit give no tree.
    ObjectPartition empty;
    EXPECT_EQ(empty.Build(pointers.data(), 0, 8, BoundingBox(Vec3(0, 0, 0), Vec3(1, 1, 1)), boxOf, 10), 0);
    EXPECT_FALSE(empty.VisitSphere(Vec3(0, 0, 0), 100, collect, &found));
}

DcLight* MakeLight(std::vector<std::unique_ptr<DcLight>>& lights, int type, Vec3 p, float radius)
{
    lights.push_back(std::make_unique<DcLight>(type));
    DcLight* light = lights.back().get();
    light->SetPosition(p);
    light->SetRadius(radius);
    return light;
}

TEST_F(PartitionTest, LightsJoinOnceAndCollectInOrder)
{
    std::vector<std::unique_ptr<DcLight>> owned;  // outlives the world that lists them
    TestWorld world;
    LightPartition& lights = *world.Lights;
    DcLight* point = MakeLight(owned, DcLight::kPoint, Vec3(0, 0, 0), 10);
    EXPECT_TRUE(lights.Add(point));
    EXPECT_FALSE(lights.Add(point));
    EXPECT_TRUE(lights.IsDirty());
    lights.Rebuild();
    EXPECT_FALSE(lights.IsDirty());
    EXPECT_FALSE(lights.Add(point));  // also after the rebuild
    EXPECT_EQ(lights.Partitioned.size(), 1u);

    // Ten directional lights: eight are collected and the tree is not asked.
    std::vector<DcLight*> directional;
    for (int i = 0; i < 10; ++i) {
        directional.push_back(MakeLight(owned, DcLight::kDirectional, Vec3(0, 0, 0), 0));
        EXPECT_TRUE(lights.Add(directional.back()));
    }
    EXPECT_FALSE(lights.IsDirty());
    DcLight* out[8] = {};
    EXPECT_EQ(lights.CollectLights(Vec3(0, 0, 0), 1, out, 8), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], directional[i]);

    // Disabled lights are never collected; far lights only from the pending list.
    for (DcLight* d : directional)
        d->SetEnabled(false);
    DcLight* far = MakeLight(owned, DcLight::kSpot, Vec3(500, 0, 500), 5);
    DcLight* off = MakeLight(owned, DcLight::kPoint, Vec3(0, 0, 0), 50);
    off->SetEnabled(false);
    lights.Add(far);
    lights.Add(off);
    EXPECT_EQ(lights.CollectLights(Vec3(0, 0, 0), 1, out, 8), 2);  // point from the tree, far pending
    EXPECT_EQ(out[0], point);
    EXPECT_EQ(out[1], far);
    lights.Rebuild();
    EXPECT_EQ(lights.CollectLights(Vec3(0, 0, 0), 1, out, 8), 1);
    EXPECT_EQ(lights.CollectLights(Vec3(500, 0, 495), 1, out, 8), 1);
    EXPECT_EQ(out[0], far);
    EXPECT_EQ(lights.CollectLights(Vec3(0, 0, 0), 1, out, 0), 0);

    // Picking needs an active camera; without one nothing is hit.
    if (!DcCamera::Active()) {
        EXPECT_EQ(world.PickScreen(10, 10), FLT_MAX);
    }

    // A light removed after the rebuild is never handed out again.
    EXPECT_TRUE(lights.Remove(point));
    EXPECT_FALSE(lights.Remove(point));
    EXPECT_EQ(lights.CollectLights(Vec3(0, 0, 0), 1, out, 8), 0);
}

TEST_F(PartitionTest, LightsFollowTheirWorldAndOutliveIt)
{
    std::vector<std::unique_ptr<DcLight>> owned;
    DcLight* light = MakeLight(owned, DcLight::kPoint, Vec3(0, 0, 0), 10);
    {
        TestWorld a, b;
        light->SetWorld(&a);
        EXPECT_EQ(light->GetWorld(), &a);
        EXPECT_TRUE(a.Lights->Contains(light));
        light->SetWorld(&b);
        EXPECT_FALSE(a.Lights->Contains(light));
        EXPECT_TRUE(b.Lights->Contains(light));
        light->SetWorld(nullptr);
        EXPECT_EQ(light->GetWorld(), nullptr);
        light->SetWorld(&a);
        {
            // A light destroyed while in a world leaves it.
            DcLight temporary(DcLight::kPoint);
            temporary.SetWorld(&a);
            EXPECT_TRUE(a.Lights->Contains(&temporary));
        }
        EXPECT_EQ(a.Lights->Pending.size(), 1u);
    }
    // The world went first: the light forgot it and can be destroyed safely.
    EXPECT_EQ(light->GetWorld(), nullptr);
    owned.clear();
}

TEST_F(PartitionTest, EntityLightsCollectFromTheTreeOnly)
{
    TestWorld world;
    EntityLightPartition& lights = *world.EntityLights;
    DcLight a(DcLight::kPoint), b(DcLight::kPoint);
    EXPECT_TRUE(lights.Add(&a, BoundingBox(Vec3(0, 0, 0), Vec3(1, 1, 1))));
    EXPECT_FALSE(lights.Add(&a, BoundingBox(Vec3(0, 0, 0), Vec3(1, 1, 1))));
    EXPECT_TRUE(lights.Add(&b, BoundingBox(Vec3(100, 0, 100), Vec3(101, 1, 101))));
    DcLight* out[8];
    EXPECT_EQ(lights.CollectLights(Vec3(0, 0, 0), 1, out, 8), 0);  // not rebuilt yet
    lights.Rebuild();
    EXPECT_EQ(lights.CollectLights(Vec3(0, 0, 0), 1, out, 8), 1);
    EXPECT_EQ(out[0], &a);
    EXPECT_TRUE(lights.Remove(&a));
    EXPECT_EQ(lights.CollectLights(Vec3(0, 0, 0), 1, out, 8), 0);
    b.SetEnabled(false);
    EXPECT_EQ(lights.CollectLights(Vec3(100, 0, 100), 5, out, 8), 0);

    // A light destroyed while listed leaves; one whose world goes first
    // forgets that world and is destroyed safely later.
    EXPECT_EQ(b.EntityLightOwner, &world);
    EXPECT_EQ(a.EntityLightOwner, nullptr) << "removed";
    {
        DcLight temporary(DcLight::kPoint);
        EXPECT_TRUE(lights.Add(&temporary, BoundingBox(Vec3(0, 0, 0), Vec3(1, 1, 1))));
        EXPECT_EQ(lights.GetRecordCount(), 2);
    }
    EXPECT_EQ(lights.GetRecordCount(), 1);
    DcLight survivor(DcLight::kPoint);
    {
        TestWorld gone;
        EXPECT_TRUE(gone.EntityLights->Add(&survivor, BoundingBox(Vec3(0, 0, 0), Vec3(1, 1, 1))));
        EXPECT_EQ(survivor.EntityLightOwner, &gone);
    }
    EXPECT_EQ(survivor.EntityLightOwner, nullptr);
}

}  // namespace
