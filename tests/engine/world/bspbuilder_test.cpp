// The BSP builder: tanks per material, merged materials, the sector tree's
// cuts and boxes, bounds on crowded spots and oversized faces, and the world
// file it writes, read back by the world reader and queried.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/device/meshmaterial.h"
#include "engine/device/trianglequeries.h"
#include "engine/world/bspbuilder.h"
#include "engine/world/dcworld.h"
#include "engine/world/dcworldserializer.h"
#include "support/recordingdxdevice.h"

namespace {

// A mesh from positions and corner triples, one default material unless
// the faces name others.
std::unique_ptr<BspBuildMesh> Mesh(const std::vector<Vec3>& points, const std::vector<uint32_t>& corners,
                                   const std::vector<uint32_t>& materials = {}, int materialCount = 1)
{
    auto mesh = std::make_unique<BspBuildMesh>();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. Three corners make a face.
    EXPECT_TRUE(mesh->Init(static_cast<uint32_t>(points.size()), static_cast<uint32_t>(corners.size() / 3), 0));
    mesh->Positions = points;
    mesh->FaceIndices = corners;
    // Without a list the face materials stay as Init left them.
    if (!materials.empty())
        mesh->FaceMaterials = materials;
    mesh->Materials.resize(static_cast<size_t>(materialCount));
    return mesh;
}

// n small triangles in a row along x at z = 0.5 + 0.01 i: each one its own
// three vertices.
std::unique_ptr<BspBuildMesh> Row(int n, float zStep = 0.01f)
{
    std::vector<Vec3> points;
    std::vector<uint32_t> corners;
    for (int i = 0; i < n; ++i) {
        // The z step is small but not zero, so the triangles can be separated along z as well as
        // x.
        const float x = static_cast<float>(i), z = 0.5f + zStep * static_cast<float>(i);
        const uint32_t base = static_cast<uint32_t>(points.size());
        points.insert(points.end(), {Vec3(x, 0, z), Vec3(x, 0, z + 0.2f), Vec3(x + 0.5f, 0, z)});
        corners.insert(corners.end(), {base, base + 1, base + 2});
    }
    return Mesh(points, corners);
}

// Adds up the faces of the whole tree, inner sectors included. A total above the number placed
// means a face stored twice, one below it a face lost.
int CountFaces(const BspNode* node)
{
    if (!node)
        return 0;
    int n = static_cast<int>(node->Faces.size());
    return n + CountFaces(node->Children[0].get()) + CountFaces(node->Children[1].get());
}

// Counts sectors on the longest way down, the root included: a tree without cuts has depth 1.
int Depth(const BspNode* node)
{
    if (!node)
        return 0;
    return 1 + std::max(Depth(node->Children[0].get()), Depth(node->Children[1].get()));
}

// Writes the built tree to memory and loads it into world with the ordinary world reader, so the
// queries that follow run on the file's contents and not on the builder's own data. False means
// that writing or reading failed.
bool ReadBack(const BspBuilder& builderConst, DcWorld& world)
{
    // WriteToStream is not const. The cast is allowed because the builders passed in are not const
    // objects themselves.
    auto& builder = const_cast<BspBuilder&>(builderConst);
    DcSerializer::OutputStream bytes;
    if (!builder.WriteToStream(bytes))
        return false;
    // One test reads into the same world twice, so it is created anew before each read.
    world.Create(Vec3(0, 0, 0), Vec3(0, 0, 0));
    DcWorldSerializer reader(&world);
    return reader.ReadFromMemory(bytes.Bytes().data(), bytes.Bytes().size());
}

class BspBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Init(nullptr)); }
    RecordingDxDevice device;
};

}  // namespace

TEST_F(BspBuilderTest, LimitDecidesTheFirstCutAlongZ)
{
    struct Case {
        int faces;
        // 100 faces just fit the limit given to Build, and one more forces the cut.
        bool cut;
    } cases[] = {{100, false}, {101, true}, {1, false}};
    for (const Case& c : cases) {
        BspBuilder builder(0);
        builder.AddMesh(Row(c.faces));
        const int sectors = builder.Build(100);
        const BspNode* root = builder.GetRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->SplitAxis, 0u);
        EXPECT_EQ(CountFaces(root), c.faces) << "every face in exactly one leaf";
        if (!c.cut) {
            EXPECT_EQ(sectors, 1);
            EXPECT_EQ(root->Faces.size(), static_cast<size_t>(c.faces));
            ASSERT_EQ(root->FaceTanks.size(), 1u);
            EXPECT_EQ(root->FaceTanks[0].FaceCount(), c.faces);
            continue;
        }
        EXPECT_TRUE(root->Faces.empty()) << "inner sectors hold no faces";
        ASSERT_TRUE(root->Children[0] && root->Children[1]);
        // SplitAxis tells which cut made a sector, not how it is cut itself: the root has 0 and
        // its children carry 2. The row is about 100 long in x and 1.2 in z, so the first cut does
        // not follow the longest side.
        EXPECT_EQ(root->Children[0]->SplitAxis, 2u) << "the root is cut along z";
        // The root and two leaves; inner sectors count too.
        EXPECT_EQ(sectors, 3);
        // Leaves end with the tight box of their faces.
        const BspNode* first = root->Children[0].get();
        // The triangles lie in the plane y = 0, so a tight box has no height at all. Its smallest
        // x is that of the first triangle, which has the lowest z as well.
        EXPECT_FLOAT_EQ(first->Box.Min().y, 0);
        EXPECT_FLOAT_EQ(first->Box.Max().y, 0);
        EXPECT_FLOAT_EQ(first->Box.Min().x, 0);
    }
}

TEST_F(BspBuilderTest, FaceAcrossTheCutGoesToTheFirstChildOnly)
{
    // 101 flat faces: 100 tiny ones near z = 0 and z = 10, one spanning the middle.
    std::vector<Vec3> points;
    std::vector<uint32_t> corners;
    for (int i = 0; i < 100; ++i) {
        // Even triangles lie at z = 0 and odd ones at z = 10, which puts 50 at each end.
        const float z = i % 2 ? 10.0f : 0.0f, x = static_cast<float>(i);
        const uint32_t base = static_cast<uint32_t>(points.size());
        points.insert(points.end(), {Vec3(x, 0, z), Vec3(x, 0, z + 0.1f), Vec3(x + 0.1f, 0, z)});
        corners.insert(corners.end(), {base, base + 1, base + 2});
    }
    const uint32_t base = static_cast<uint32_t>(points.size());
    // This one reaches from z = 1 to z = 9, so a cut near the middle passes through it.
    points.insert(points.end(), {Vec3(50, 0, 1), Vec3(50, 0, 9), Vec3(50.5f, 0, 1)});
    corners.insert(corners.end(), {base, base + 1, base + 2});
    BspBuilder builder(0);
    builder.AddMesh(Mesh(points, corners));
    builder.Build(100);
    const BspNode* root = builder.GetRoot();
    ASSERT_TRUE(root->Children[0] && root->Children[1]);
    // 50 faces from one end and the one across the cut. The other child has just its own 50, so
    // the face was not stored in both.
    EXPECT_EQ(CountFaces(root->Children[0].get()), 51);
    EXPECT_EQ(CountFaces(root->Children[1].get()), 50);
    EXPECT_EQ(CountFaces(root), 101);
}

TEST_F(BspBuilderTest, TanksPerMaterialAndMergedMaterials)
{
    // Material 0 uses vertices 3..10 only; material 1 vertex 0..2; material 2 nothing.
    std::vector<Vec3> points;
    for (int i = 0; i < 11; ++i)
        points.push_back(Vec3(static_cast<float>(i), 0, static_cast<float>(i % 3)));
    auto mesh = Mesh(points, {3, 4, 5, 8, 9, 10, 0, 1, 2}, {0, 0, 1}, 3);
    // The two colours set materials 1 and 2 apart from the default material 0. Left alike they
    // would merge, and the count below would say nothing about unused materials.
    mesh->Materials[1].Diffuse[0] = 0.5f;
    mesh->Materials[2].Diffuse[0] = 0.25f;
    // A second mesh whose material equals the first mesh's material 0.
    auto other = Mesh({Vec3(0, 1, 0), Vec3(0, 1, 1), Vec3(1, 1, 0)}, {0, 1, 2});
    other->Materials[0].Maps[0].AddressU = 7;  // address codes are not compared
    BspBuilder builder(0);
    builder.AddMesh(std::move(mesh));
    builder.AddMesh(std::move(other));
    builder.Build(100);
    ASSERT_EQ(builder.GetMaterials().size(), 2u) << "an unused material makes nothing; equal ones merge";
    const auto& tanks = builder.GetTanks();
    ASSERT_EQ(tanks.size(), 3u) << "tanks stay apart";
    // A tank takes the whole run from the lowest to the highest vertex its faces use, so vertices
    // 6 and 7 are in it although no face names them.
    EXPECT_EQ(tanks[0]->VertexCount, 8) << "vertices 3 to 10";
    EXPECT_EQ(tanks[0]->Positions[0], Vec3(3, 0, 0));
    EXPECT_EQ(tanks[0]->MaterialIndex, 0);
    EXPECT_EQ(tanks[1]->MaterialIndex, 1);
    // The second mesh has its own tank but points to the shared material 0.
    EXPECT_EQ(tanks[2]->MaterialIndex, 0);
    // One leaf with three face tanks in the order of first use, indices local to their tanks.
    const BspNode* root = builder.GetRoot();
    ASSERT_EQ(root->FaceTanks.size(), 3u);
    EXPECT_EQ(root->FaceTanks[0].Tank, 0);
    // The tank starts at vertex 3, which is taken off each corner: 3, 4, 5 become 0, 1, 2 and 8,
    // 9, 10 become 5, 6, 7.
    EXPECT_EQ(root->FaceTanks[0].Indices, (std::vector<uint16_t>{0, 1, 2, 5, 6, 7}));
    EXPECT_EQ(root->FaceTanks[1].Tank, 1);

    BspBuildMaterial a, b;
    b.Maps[2].TextureName = "stone";
    EXPECT_FALSE(a.SameAs(b));
    a.Maps[2].TextureName = "stone";
    a.Maps[2].AlphaMapName = "mask";
    // The texture name and the bumpiness are compared, the alpha map name is not: a has "mask" and
    // b has none, yet they count as the same.
    EXPECT_TRUE(a.SameAs(b));
    a.BumpEnv.Bumpiness = 2;
    EXPECT_FALSE(a.SameAs(b));
}

TEST_F(BspBuilderTest, EmptyMeshesAndUnplaceableFaces)
{
    BspBuilder empty(0);
    empty.AddMesh(Mesh({}, {}));
    // Even without faces there is a root sector, and such a tree can be written and read back.
    EXPECT_EQ(empty.Build(100), 1);
    EXPECT_TRUE(empty.GetTanks().empty());
    DcWorld world;
    EXPECT_TRUE(ReadBack(empty, world));

    // Faces naming a missing vertex, or spanning more than one tank can hold,
    // are left out; the others are kept.
    std::vector<Vec3> points(70000, Vec3(0, 0, 0));
    points[1] = Vec3(0, 0, 1);
    points[2] = Vec3(1, 0, 0);
    points[69999] = Vec3(2, 0, 2);
    points[69998] = Vec3(2, 0, 3);
    points[69997] = Vec3(3, 0, 2);
    BspBuilder builder(0);
    // Of the four faces the first and third are kept. The second runs from vertex 0 to 69999, too
    // wide for one tank, and the fourth names vertex 70000, one past the end. The two kept ones
    // lie at opposite ends of the array, so they cannot share a tank either.
    builder.AddMesh(Mesh(points, {0, 1, 2, 0, 1, 69999, 69997, 69998, 69999, 5, 6, 70000}));
    builder.Build(100);
    EXPECT_EQ(CountFaces(builder.GetRoot()), 2);
    for (const auto& tank : builder.GetTanks())
        EXPECT_LE(tank->VertexCount, 65535);
    ASSERT_TRUE(ReadBack(builder, world));
    // Both segments go straight down through one of the kept triangles. A miss returns FLT_MAX, so
    // a smaller result proves that the triangle survived writing and reading with its corners
    // intact.
    EXPECT_LT(world.IntersectRay(Vec3(0.2f, 1, 0.2f), Vec3(0.2f, -1, 0.2f), nullptr), FLT_MAX);
    EXPECT_LT(world.IntersectRay(Vec3(2.2f, 1, 2.2f), Vec3(2.2f, -1, 2.2f), nullptr), FLT_MAX);

    BspBuildMesh huge;
    EXPECT_FALSE(huge.Init(0x80000000u, 1, 0)) << "counts are refused before allocating";
}

TEST_F(BspBuilderTest, CrowdedSpotStopsAtTheDepthBound)
{
    // 300 copies of one triangle: no cut can ever separate them.
    std::vector<uint32_t> corners;
    for (int i = 0; i < 300; ++i)
        corners.insert(corners.end(), {0, 1, 2});
    BspBuilder builder(0);
    builder.AddMesh(Mesh({Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)}, corners));
    builder.Build(100);
    // Depth counts the root as 1, so kMaxDepth levels of cuts below it give kMaxDepth + 1.
    EXPECT_LE(Depth(builder.GetRoot()), BspNode::kMaxDepth + 1);
    // When the depth bound ends the cutting, the faces stay together in a leaf above the limit of
    // 100; none are dropped.
    EXPECT_EQ(CountFaces(builder.GetRoot()), 300);
    DcWorld world;
    ASSERT_TRUE(ReadBack(builder, world));
    int calls = 0;
    // The lambda captures nothing and gets its counter through the user pointer.
    world.ForEachTriangleInSphere(Vec3(0.2f, 0, 0.2f), 0.1f, [](const Vec3*, const Vec3&, void* n) {
        ++*static_cast<int*>(n);
        return true;
    }, &calls);
    // Identical triangles are reported one by one and are not merged on the way through the file.
    EXPECT_EQ(calls, 300);
}

TEST_F(BspBuilderTest, WritesWhatTheWorldReaderReadsAndReportsFailure)
{
    std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)};
    auto mesh = Mesh(points, {0, 1, 2});
    // Two different values in two different places would show a mix-up of the colour blocks or
    // their components. Both have an exact float form, so they can be compared with ==.
    mesh->Materials[0].Diffuse[1] = 0.5f;
    mesh->Materials[0].Emissive[2] = 0.75f;
    // The builder is asked for normals and colours that the mesh, made with flags 0, was not
    // given. It has to fill them in, as the checks on the vertex tank show.
    BspBuilder builder(kWorldNormal | kWorldColor | kWorldTex1);
    builder.AddMesh(std::move(mesh));
    builder.Build(100);
    DcWorld world;
    ASSERT_TRUE(ReadBack(builder, world));
    EXPECT_EQ(world.GetFormatFlags(), static_cast<uint32_t>(kWorldNormal | kWorldColor | kWorldTex1));
    ASSERT_EQ(world.GetMaterialCount(), 1);
    EXPECT_EQ(world.GetMaterial(0)->Colors.diffuse[1], 0.5f);
    EXPECT_EQ(world.GetMaterial(0)->Colors.emissive[2], 0.75f);
    ASSERT_EQ(world.GetVertexTankCount(), 1);
    EXPECT_EQ(world.GetVertexTank(0)->GetNormals()[0], Vec3(0, 1, 0)) << "a mesh without normals points up";
    EXPECT_EQ(world.GetVertexTank(0)->GetColors()[0], 0xFFFFFFFFu) << "and is opaque white";
    Vec3 lo, hi;
    world.GetBounds(&lo, &hi);
    EXPECT_EQ(lo, Vec3(0, 0, 0)) << "the root's final box is tight";
    EXPECT_EQ(hi, Vec3(1, 0, 1));

    // A name the file cannot hold fails the write instead of passing as written.
    auto named = Mesh(points, {0, 1, 2});
    named->Materials[0].Maps[0].TextureName.assign(70000, 'a');
    BspBuilder failing(0);
    failing.AddMesh(std::move(named));
    failing.Build(100);
    DcSerializer::OutputStream bytes;
    EXPECT_FALSE(failing.WriteToStream(bytes));
    // The memory given here does not matter to the result: reading belongs to DcWorldSerializer.
    EXPECT_FALSE(failing.ReadFromMemory(bytes.Bytes().data(), bytes.Bytes().size())) << "the builder cannot read";
}

TEST_F(BspBuilderTest, LargeMeshReadBackAnswersLikeABruteForceLoop)
{
    // A 100 x 100 bumpy grid: 20,000 triangles.
    std::mt19937 random(62);
    std::uniform_real_distribution<float> bump(-0.5f, 0.5f);
    // 101 points on a side make 100 squares, and two triangles in each square give the 20,000.
    const int n = 101;
    std::vector<Vec3> points;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            points.push_back(Vec3(static_cast<float>(x), bump(random), static_cast<float>(z)));
    std::vector<uint32_t> corners;
    for (int z = 0; z + 1 < n; ++z) {
        for (int x = 0; x + 1 < n; ++x) {
            // a and b are neighbours along x, and c and d lie one row further in z. The first
            // square has 0, 1, 101 and 102 and gives the triangles 0, 101, 1 and 1, 101, 102.
            const uint32_t a = static_cast<uint32_t>(z * n + x), b = a + 1, c = a + n, d = c + 1;
            corners.insert(corners.end(), {a, c, b, b, c, d});
        }
    }
    ASSERT_EQ(corners.size() / 3, 20000u);
    BspBuilder builder(0);
    builder.AddMesh(Mesh(points, corners));
    // With at most 100 faces in a leaf, 20,000 faces need 200 leaves, and the inner sectors come
    // on top.
    EXPECT_GT(builder.Build(100), 200);
    DcWorld world;
    ASSERT_TRUE(ReadBack(builder, world));
    // The end points reach 5 beyond the grid on each side and up to 3 above or below it, while the
    // bumps stay within 0.5. That gives a mix of hits, misses and rays that run past the edge.
    std::uniform_real_distribution<float> where(-5, 105);
    std::uniform_real_distribution<float> height(-3, 3);
    int hits = 0;
    for (int i = 0; i < 500; ++i) {
        const Vec3 start(where(random), height(random), where(random));
        const Vec3 end(where(random), height(random), where(random));
        float best = FLT_MAX;
        for (size_t f = 0; f < corners.size(); f += 3) {
            const Vec3 t[3] = {points[corners[f]], points[corners[f + 1]], points[corners[f + 2]]};
            // The slow answer tries each triangle in turn and keeps the nearest hit. A negative
            // distance is taken as a miss.
            const float d = IntersectSegmentTriangle(start, end, t);
            if (d >= 0 && d < best)
                best = d;
        }
        // Exact equality is intended: both sides should compute the same distance from the same
        // points, and both give FLT_MAX on a miss. A face lost at a sector border, or a farther
        // hit returned too early, would show here.
        EXPECT_EQ(world.IntersectRay(start, end, nullptr), best) << i;
        hits += best < FLT_MAX;
    }
    // Without this the comparison could pass on misses alone.
    EXPECT_GT(hits, 100) << "the rays do reach the grid";
}
