// The mesh utilities over device buffers: index width, adjacency, normals,
// the attribute sort, the palette conversion and software skinning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/device/skininfo.h"
#include "engine/device/sysmemmesh.h"
#include "meshtesting.h"

namespace {

// A fatal failure in SetUp makes googletest skip the test body, so no test runs on a device that
// did not initialise.
class MeshUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Init(nullptr)); }
    WorldRecordingDevice device;
};

const VertexElement kPositions[] = {{kUsagePosition, kTypeFloat3}, {255, 0}};

}  // namespace

TEST_F(MeshUtilsTest, IndexWidthFollowsTheVertexCount)
{
    struct Case {
        int vertices;
        bool wide;
    };
    // The cases sit on both sides of the switch. With 65535 vertices the highest index is 65534
    // and 16 bits are used; with 65536 the mesh goes to 32 bits, although its highest index,
    // 65535, would still fit.
    for (const Case c : {Case{3, false}, Case{65535, false}, Case{65536, true}, Case{70000, true}}) {
        SysMemMesh mesh;
        ASSERT_TRUE(mesh.Create(1, c.vertices, kPositions));
        EXPECT_EQ(mesh.Is32Bit(), c.wide) << c.vertices;
        // One face has three indices: 3 * 4 = 12 bytes when wide, 3 * 2 = 6 otherwise.
        EXPECT_EQ(mesh.GetIndexBuffer()->GetSize(), c.wide ? 12 : 6);
    }
    SysMemMesh mesh;
    // No faces, no vertices or no declaration: each of the three alone is enough for Create to
    // refuse.
    EXPECT_FALSE(mesh.Create(0, 3, kPositions));
    EXPECT_FALSE(mesh.Create(1, 0, kPositions));
    EXPECT_FALSE(mesh.Create(1, 3, nullptr));
}

TEST_F(MeshUtilsTest, AdjacencyNeedsOppositeWinding)
{
    // Two triangles over the square (0,0)-(1,1), sharing the diagonal 1-2.
    const std::vector<float> four = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    // The same square with the diagonal's ends duplicated (4 = 1, 5 = 2).
    const std::vector<float> six = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0};
    struct Case {
        const char* name;
        std::vector<float> xyz;
        std::vector<uint32_t> indices;
        float tolerance;
        std::vector<int32_t> expected;
    };
    // The result holds three entries per face, one per edge in corner order, each the neighbouring
    // face or -1. In the first case edge 1 of face 0 runs 1 to 2 and edge 0 of face 1 runs 2 to 1,
    // so entries 1 and 3 name each other's face. With the same winding both run 1 to 2 and do not
    // pair. Tolerance 0 still joins distinct vertices at equal positions; a negative one compares
    // indices alone.
    const Case cases[] = {
        {"opposite winding", four, {0, 1, 2, 2, 1, 3}, 0, {-1, 1, -1, 0, -1, -1}},
        {"same winding", four, {0, 1, 2, 1, 2, 3}, 0, {-1, -1, -1, -1, -1, -1}},
        {"distinct vertices at one place, tolerance 0", six, {0, 1, 2, 5, 4, 3}, 0, {-1, 1, -1, 0, -1, -1}},
        {"distinct vertices, negative tolerance", six, {0, 1, 2, 5, 4, 3}, -1, {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysMemMesh mesh;
        ASSERT_TRUE(FillMesh(mesh, c.xyz, c.indices));
        std::vector<int32_t> adjacency;
        ASSERT_TRUE(mesh.GenerateAdjacency(c.tolerance, adjacency));
        EXPECT_EQ(adjacency, c.expected);
    }
}

TEST_F(MeshUtilsTest, AdjacencyWithinTolerance)
{
    // The second triangle's copy of the shared edge is 0.001 off.
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 1.001f, 0, 0, 0, 1.001f, 0};
    SysMemMesh mesh;
    ASSERT_TRUE(FillMesh(mesh, xyz, {0, 1, 2, 5, 4, 3}));
    std::vector<int32_t> adjacency;
    // Both copies are 0.001 away from their originals, so a tolerance of 0.0001 leaves the edge
    // open and 0.01 closes it. The second call reuses the vector and must replace the six entries,
    // not append to them.
    ASSERT_TRUE(mesh.GenerateAdjacency(0.0001f, adjacency));
    EXPECT_EQ(adjacency, (std::vector<int32_t>{-1, -1, -1, -1, -1, -1}));
    ASSERT_TRUE(mesh.GenerateAdjacency(0.01f, adjacency));
    EXPECT_EQ(adjacency, (std::vector<int32_t>{-1, 1, -1, 0, -1, -1}));
}

TEST_F(MeshUtilsTest, NormalsOfFacesAndOfUnusedVertices)
{
    SysMemMesh mesh;
    // A triangle in the x-y plane and a vertex no face uses.
    ASSERT_TRUE(FillMesh(mesh, {0, 0, 0, 0, 1, 0, 1, 0, 0, 5, 5, 5}, {0, 1, 2}, true));
    ASSERT_TRUE(mesh.ComputeNormals());
    ScopedBufferLock<DxVertexBuffer> lock(mesh.GetVertexBuffer(), kLockReadOnly);
    ASSERT_TRUE(lock.Data());
    for (int v = 0; v < 4; ++v) {
        float n[3];
        // The stride is 24 bytes, with the normal after the 12 bytes of position.
        std::memcpy(n, lock.Data() + v * 24 + 12, 12);
        SCOPED_TRACE(v);
        // Vertex 3 belongs to no face, so there is nothing to sum and its normal has length zero.
        // Normalising that by division would give NaN; the zero vector is expected instead.
        for (float x : n)
            EXPECT_FALSE(std::isnan(x));
        EXPECT_FLOAT_EQ(n[0], 0);
        EXPECT_FLOAT_EQ(n[1], 0);
        EXPECT_FLOAT_EQ(n[2], v < 3 ? -1.0f : 0.0f);  // (p1 - p0) x (p2 - p0) = -z
    }
    SysMemMesh flat;
    ASSERT_TRUE(FillMesh(flat, {0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 1, 2}));
    EXPECT_FALSE(flat.ComputeNormals());  // no normal element
}

TEST_F(MeshUtilsTest, AttributeSortBuildsGroups)
{
    SysMemMesh mesh;
    std::vector<float> xyz;
    // No two faces share a vertex, so a face can be recognised by its corners after the sort.
    for (int i = 0; i < 12; ++i)
        xyz.insert(xyz.end(), {float(i), 0, float(i % 3)});
    ASSERT_TRUE(FillMesh(mesh, xyz, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // One material per face. Sorting puts face 1 (material 0) first, then face 3 (material 1),
    // then faces 0 and 2 (material 2). The groups therefore start at faces 0, 1 and 2 and hold 1,
    // 1 and 2 faces.
    mesh.Attributes() = {2, 0, 2, 1};
    std::vector<int32_t> faceRemap;
    ASSERT_TRUE(mesh.Optimize(SysMemMesh::kAttrSort | SysMemMesh::kVertexCache, &faceRemap));
    ASSERT_EQ(mesh.GetGroupCount(), 3);
    const uint32_t ids[] = {0, 1, 2}, counts[] = {1, 1, 2}, starts[] = {0, 1, 2};
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(mesh.GetGroup(g)->AttribId, ids[g]);
        EXPECT_EQ(mesh.GetGroup(g)->FaceCount, counts[g]);
        EXPECT_EQ(mesh.GetGroup(g)->FaceStart, starts[g]);
    }
    EXPECT_EQ(mesh.Attributes(), (std::vector<uint32_t>{0, 1, 2, 2}));
    // Face 1 (material 0) now comes first with its own corners.
    std::vector<uint32_t> indices;
    ASSERT_TRUE(mesh.ReadIndices(indices));
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 6), (std::vector<uint32_t>{3, 4, 5, 9, 10, 11}));
    // The face remap goes from old to new: old face 1 is now face 0 and old face 3 is now face 1.
    // The vertex remap in the compaction test goes the other way.
    EXPECT_EQ(faceRemap[1], 0);
    EXPECT_EQ(faceRemap[3], 1);
    // Without kCompact the vertices stay where they were, so group 0, which is old face 1, still
    // covers vertices 3 to 5.
    EXPECT_EQ(mesh.GetGroup(0)->VertexStart, 3u);
    EXPECT_EQ(mesh.GetGroup(0)->VertexCount, 3u);
}

TEST_F(MeshUtilsTest, CompactionDropsUnusedVertices)
{
    SysMemMesh mesh;
    ASSERT_TRUE(FillMesh(mesh, {9, 9, 9, 0, 0, 0, 8, 8, 8, 1, 0, 0, 0, 1, 0}, {1, 3, 4}));
    std::vector<int32_t> vertexRemap;
    ASSERT_TRUE(mesh.Optimize(SysMemMesh::kCompact, nullptr, &vertexRemap));
    EXPECT_EQ(mesh.GetVertexCount(), 3);
    // Indexed by the new vertex and holding the old one: new vertex 0 was old vertex 1, new 1 was
    // old 3, new 2 was old 4. The list keeps the old length of five, with -1 in the places that no
    // longer have a vertex.
    EXPECT_EQ(vertexRemap, (std::vector<int32_t>{1, 3, 4, -1, -1}));
    std::vector<uint32_t> indices;
    ASSERT_TRUE(mesh.ReadIndices(indices));
    // The indices are rewritten together with the vertices; the old values 1, 3, 4 would point at
    // the wrong vertices or past the end of a buffer of three.
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2}));
    std::vector<float> xyz;
    ASSERT_TRUE(mesh.ReadPositions(xyz));
    EXPECT_EQ(xyz, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
}

TEST_F(MeshUtilsTest, BlendedMeshKeepsTheLargestInfluences)
{
    SysMemMesh mesh;
    ASSERT_TRUE(FillMesh(mesh, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    SkinInfo skin;
    skin.Create(3, 5);
    const float weights[5] = {0.1f, 0.4f, 0.05f, 0.3f, 0.15f};
    for (int b = 0; b < 5; ++b) {
        // All five bones act on vertex 0 and their weights add up to 1. Vertices 1 and 2 have no
        // influence at all, which the conversion has to accept.
        const uint32_t v = 0;
        ASSERT_TRUE(skin.SetBoneInfluence(b, 1, &v, &weights[b]));
    }
    EXPECT_EQ(skin.GetMaxVertexInfluences(), 5);
    struct Refused {
        int palette, influences;
    };
    // Each pair has one value out of range and one that is accepted elsewhere in this test or lies
    // within the limits: five influences, a palette of 256, an empty palette, no influences.
    for (const Refused r : {Refused{8, 5}, Refused{256, 4}, Refused{0, 4}, Refused{8, 0}})
        EXPECT_EQ(skin.ConvertToBlendedMesh(&mesh, r.palette, r.influences), nullptr) << r.palette << " " << r.influences;

    // The conversion returns a new mesh whose reference belongs to the caller, so Adopt takes it
    // over without adding another.
    RefPtr<SysMemMesh> blended = RefPtr<SysMemMesh>::Adopt(skin.ConvertToBlendedMesh(&mesh, 8, 4));
    ASSERT_TRUE(blended);
    int index = 0, weightOffset = 0, boneOffset = 0;
    ASSERT_TRUE(VertexDeclaration::FindElement(blended->GetDeclaration(), kUsageBlendWeight, &index, &weightOffset));
    EXPECT_EQ(blended->GetDeclaration()[index].type, static_cast<uint32_t>(kTypeFloat4));
    ASSERT_TRUE(VertexDeclaration::FindElement(blended->GetDeclaration(), kUsageBlendIndices, &index, &boneOffset));
    ASSERT_EQ(blended->GetGroupCount(), 1);
    const std::vector<uint32_t>& palette = blended->GetGroup(0)->Palette;
    ASSERT_EQ(palette.size(), 8u);
    // The order of bones within the palette is left open, so the four used slots are sorted before
    // the comparison.
    std::vector<uint32_t> used(palette.begin(), palette.begin() + 4);
    std::sort(used.begin(), used.end());
    // Bone 2 (0.05) was the smallest and is the one left out.
    EXPECT_EQ(used, (std::vector<uint32_t>{0, 1, 3, 4}));
    // The palette keeps the requested eight slots even though four bones are in use; the first
    // spare slot carries this empty mark.
    EXPECT_EQ(palette[4], 0xFFFFFFFFu);

    ScopedBufferLock<DxVertexBuffer> lock(blended->GetVertexBuffer(), kLockReadOnly);
    ASSERT_TRUE(lock.Data());
    float w[4];
    std::memcpy(w, lock.Data() + weightOffset, 16);
    const uint8_t* slots = lock.Data() + boneOffset;
    float sum = 0;
    for (int s = 0; s < 4; ++s) {
        sum += w[s];
        // A vertex stores palette slots, not bone numbers, so the bone has to be looked up through
        // the group's palette.
        const uint32_t bone = palette[slots[s]];
        // Dropping 0.05 leaves a total of 0.95, and the remaining weights are scaled back to a sum
        // of 1. Bone 1, for example, goes from 0.4 to 0.4 / 0.95, about 0.421.
        EXPECT_NEAR(w[s], weights[bone] / 0.95f, 1e-5f) << "slot " << s;
    }
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
}

TEST_F(MeshUtilsTest, BlendedMeshSplitsCombinationsAndVertices)
{
    // A strip of two triangles sharing vertices 1 and 2; the first uses
    // bone 0 only, the second bone 1 only (vertex 3).
    SysMemMesh mesh;
    ASSERT_TRUE(FillMesh(mesh, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3}));
    SkinInfo skin;
    skin.Create(4, 2);
    const uint32_t first[] = {0, 1, 2}, second[] = {3};
    const float ones[] = {1, 1, 1};
    skin.SetBoneInfluence(0, 3, first, ones);
    skin.SetBoneInfluence(1, 1, second, ones);
    RefPtr<SysMemMesh> blended = RefPtr<SysMemMesh>::Adopt(skin.ConvertToBlendedMesh(&mesh, 1, 1));
    // The second face needs bones 0 and 1: no palette of one holds it.
    EXPECT_FALSE(blended);

    // Now vertices 1 and 2 carry no weight, so face 0 needs just bone 0 and face 1 just bone 1.
    // Each fits a palette of one, but they cannot share it, which gives two groups.
    SkinInfo split;
    split.Create(4, 2);
    const uint32_t a[] = {0}, b[] = {3};
    split.SetBoneInfluence(0, 1, a, ones);
    split.SetBoneInfluence(1, 1, b, ones);
    blended = RefPtr<SysMemMesh>::Adopt(split.ConvertToBlendedMesh(&mesh, 1, 1));
    ASSERT_TRUE(blended);
    ASSERT_EQ(blended->GetGroupCount(), 2);
    EXPECT_EQ(blended->GetGroup(0)->FaceCount, 1u);
    EXPECT_EQ(blended->GetGroup(1)->FaceStart, 1u);
    EXPECT_EQ(blended->GetGroup(0)->Palette.size(), 1u);
    // The second combination's corners on vertices 1 and 2 got copies.
    EXPECT_EQ(blended->GetVertexCount(), 6);
    std::vector<uint32_t> indices;
    ASSERT_TRUE(blended->ReadIndices(indices));
    // These are the corners of the second face. Vertex 3 is used by that face alone and keeps its
    // number; the other two corners must be the copies 4 and 5, since 1 and 2 stay with the first
    // group.
    for (int c = 3; c < 6; ++c)
        EXPECT_TRUE(indices[c] == 3 || indices[c] >= 4) << c;
}

TEST_F(MeshUtilsTest, SoftwareSkinningMovesByWeight)
{
    SkinInfo skin;
    skin.Create(3, 2);
    const uint32_t v0[] = {0, 1}, v1[] = {1, 2};
    const float w0[] = {1, 0.5f}, w1[] = {0.5f, 1};
    skin.SetBoneInfluence(0, 2, v0, w0);
    skin.SetBoneInfluence(1, 2, v1, w1);
    const float source[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    float target[9];
    const Matrix matrices[2] = {Matrix(), Translation(0, 4, 0)};
    ASSERT_TRUE(skin.UpdateSkinnedMesh(matrices, source, target, kPositions));
    // Bone 0 stays in place and bone 1 moves up by 4. Vertex 1 takes half of each: 0.5 * 0 + 0.5 *
    // 4 = 2. Vertex 2 follows bone 1 alone and reaches 4.
    const float expected[9] = {0, 0, 0, 1, 2, 0, 2, 4, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(target[i], expected[i]) << i;
    // An influence naming a vertex past the skin is ignored.
    const uint32_t far[] = {99};
    // Setting bone 1 again replaces its earlier list, so vertex 2 loses its sole influence and its
    // y, target[7], drops from 4 to 0.
    skin.SetBoneInfluence(1, 1, far, w1);
    ASSERT_TRUE(skin.UpdateSkinnedMesh(matrices, source, target, kPositions));
    EXPECT_FLOAT_EQ(target[7], 0);
}

TEST_F(MeshUtilsTest, CloneMeshCopiesElementsByUsage)
{
    SysMemMesh mesh;
    ASSERT_TRUE(FillMesh(mesh, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2}, true));
    mesh.Attributes() = {5};
    // The clone's layout has the normal first, so a plain copy of the vertex bytes would put
    // positions where normals belong.
    const VertexElement decl[] = {{kUsageNormal, kTypeFloat3}, {kUsagePosition, kTypeFloat3}, {255, 0}};
    SysMemMesh copy;
    ASSERT_TRUE(mesh.CloneMesh(copy, decl));
    ScopedBufferLock<DxVertexBuffer> lock(copy.GetVertexBuffer(), kLockReadOnly);
    float vertex[6];
    // Reads the second vertex, 24 bytes in. Its position (4, 5, 6) must now be in floats 3 to 5,
    // behind the normal.
    std::memcpy(vertex, lock.Data() + 24, 24);
    EXPECT_EQ(vertex[3], 4);
    EXPECT_EQ(vertex[4], 5);
    EXPECT_EQ(vertex[5], 6);
    EXPECT_EQ(copy.Attributes(), (std::vector<uint32_t>{5}));
}
