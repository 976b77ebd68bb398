// Mesh geometry on the recording device: building through locks, the
// shared first pose, the draw paths and the material change rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/device/dcgeometry.h"
#include "meshtesting.h"

namespace {

class DcGeometryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Init(nullptr)); }

    // A quad strip of `quads` squares along x, two triangles each, faces
    // alternating between materials 1 and 0.
    RefPtr<DcGeometry> Strip(int quads, int flags = DcGeometry::kNormals | DcGeometry::kColors, int materials = 2)
    {
        auto g = RefPtr<DcGeometry>::Adopt(new DcGeometry());
        const int vertices = (quads + 1) * 2;
        EXPECT_TRUE(g->Create(vertices, quads * 2, flags));
        g->AddMaterials(materials);
        EXPECT_TRUE(g->Lock(DcGeometry::kLockAll));
        for (int q = 0; q < quads; ++q) {
            const uint32_t a = q * 2, b = a + 1, c = a + 2, d = a + 3;
            EXPECT_TRUE(g->SetFace(q * 2, a, b, d));
            EXPECT_TRUE(g->SetFace(q * 2 + 1, a, d, c));
            g->GetFaceMaterials()[q * 2] = 1;
            g->GetFaceMaterials()[q * 2 + 1] = 0;
        }
        DcMorphTarget* target = g->GetMorphTarget(0);
        EXPECT_TRUE(target->Lock(false));
        float* p = target->GetPositions();
        for (int v = 0; v < vertices; ++v) {
            p[v * 3] = static_cast<float>(v / 2);
            p[v * 3 + 1] = static_cast<float>(v % 2);
            p[v * 3 + 2] = 0;
        }
        target->ComputeBoundingBox();
        target->Unlock();
        g->Unlock();
        return g;
    }

    int Count(const std::string& prefix) const { return device.Count(prefix); }

    WorldRecordingDevice device;
};

}  // namespace

TEST_F(DcGeometryTest, IndexWidthFromTheVertexCount)
{
    for (int vertices : {65535, 65536}) {
        DcGeometry g;
        ASSERT_TRUE(g.Create(vertices, 1, DcGeometry::kNormals));
        EXPECT_EQ(g.Is32Bit(), vertices > 65535) << vertices;
        EXPECT_EQ(g.GetMorphTargetCount(), 1);
        EXPECT_EQ(g.GetStride(), 24);
    }
    DcGeometry none;
    EXPECT_FALSE(none.Create(0, 1, 0));
    EXPECT_FALSE(none.Lock(DcGeometry::kLockAll));
    EXPECT_FALSE(none.Draw(Matrix()));
}

TEST_F(DcGeometryTest, UnlockSortsByMaterialAndOptimisesOnce)
{
    RefPtr<DcGeometry> g = Strip(3);
    EXPECT_EQ(g->GetRebuildCount(), 1);
    SysMemMesh* mesh = g->GetMesh();
    ASSERT_EQ(mesh->GetGroupCount(), 2);
    EXPECT_EQ(mesh->GetGroup(0)->AttribId, 0u);
    EXPECT_EQ(mesh->GetGroup(0)->FaceCount, 3u);
    EXPECT_EQ(mesh->GetGroup(1)->AttribId, 1u);
    // The copies read back from the device follow the new order.
    uint32_t material = 9;
    ASSERT_TRUE(g->GetFaceMaterial(0, &material));
    EXPECT_EQ(material, 0u);
    ASSERT_TRUE(g->GetFaceMaterial(5, &material));
    EXPECT_EQ(material, 1u);
    uint32_t corners[3];
    EXPECT_TRUE(g->GetFace(0, corners));
    EXPECT_FALSE(g->GetFace(6, corners));
    EXPECT_FALSE(g->GetFace(-1, corners));
}

TEST_F(DcGeometryTest, FacesOutsideTheVerticesAreRefused)
{
    DcGeometry g;
    ASSERT_TRUE(g.Create(4, 2, 0));
    g.AddMaterials(1);
    ASSERT_TRUE(g.Lock(DcGeometry::kLockAll));
    EXPECT_TRUE(g.SetFace(0, 0, 1, 3));
    EXPECT_FALSE(g.SetFace(1, 0, 4, 1));
    EXPECT_FALSE(g.SetFace(1, 0xFFFFFFFFu, 1, 2));
    EXPECT_TRUE(g.SetFaceMaterial(1, 0));
    EXPECT_FALSE(g.SetFaceMaterial(1, 1));  // only one material
    g.Unlock();
}

TEST_F(DcGeometryTest, OneMorphTargetWritesTheDrawableBuffer)
{
    RefPtr<DcGeometry> g = Strip(1, DcGeometry::kNormals);
    DcMorphTarget* target = g->GetMorphTarget(0);
    ASSERT_TRUE(target->Lock(false));
    EXPECT_EQ(target->GetVertexBuffer(), g->GetMesh()->GetVertexBuffer());
    target->GetPositions()[0] = 42;
    target->Unlock();
    std::vector<float> xyz;
    ASSERT_TRUE(g->GetMesh()->ReadPositions(xyz));
    EXPECT_EQ(xyz[0], 42);
    // Marked for a rebuild, which the next unlock does.
    const int before = g->GetRebuildCount();
    ASSERT_TRUE(g->Lock(0));
    g->Unlock();
    EXPECT_EQ(g->GetRebuildCount(), before + 1);
}

TEST_F(DcGeometryTest, ColoursOnlyUnlockDoesNotRebuild)
{
    RefPtr<DcGeometry> g = Strip(2);
    const int before = g->GetRebuildCount();
    ASSERT_TRUE(g->Lock(DcGeometry::kLockColors));
    uint32_t* colors = g->GetVertexColors();
    ASSERT_TRUE(colors);
    colors[3] = 0xFF00FF00u;
    g->Unlock();
    EXPECT_EQ(g->GetRebuildCount(), before);
    g->ReleaseSystemCopies();
    ASSERT_TRUE(g->GetVertexColors());
    EXPECT_EQ(g->GetVertexColors()[3], 0xFF00FF00u);  // read back from the buffer
    EXPECT_EQ(g->GetTexCoords(0), nullptr);  // no coordinates in this layout
}

TEST_F(DcGeometryTest, MorphedWithBaseTargetsDrawsLikeDraw)
{
    RefPtr<DcGeometry> g = Strip(2);
    const Matrix world = Translation(1, 2, 3);
    device.ClearCalls();
    ASSERT_TRUE(g->Draw(world));
    const std::vector<std::string> plain = device.Calls();
    device.ClearCalls();
    ASSERT_TRUE(g->DrawMorphedMesh(world, 0, 0, 0.7f));
    EXPECT_EQ(device.Calls(), plain);
    EXPECT_FALSE(g->DrawMorphedMesh(world, 0, 1, 0.5f));  // no second target
}

TEST_F(DcGeometryTest, MorphedDrawTweensBetweenTargetBuffers)
{
    RefPtr<DcGeometry> g = Strip(1);
    g->AddMorphTargets(1);
    for (int t = 0; t < 2; ++t) {
        DcMorphTarget* target = g->GetMorphTarget(t);
        ASSERT_TRUE(target->Lock(false));
        float* p = target->GetPositions();
        for (int i = 0; i < 12; ++i)
            p[i] = static_cast<float>(t * 10 + i);
        target->Unlock();
        EXPECT_NE(target->GetVertexBuffer(), g->GetMesh()->GetVertexBuffer());
    }
    // The first pose also feeds the drawable buffer.
    std::vector<float> xyz;
    ASSERT_TRUE(g->GetMesh()->ReadPositions(xyz));
    EXPECT_EQ(xyz[4], 4);
    device.ClearCalls();
    ASSERT_TRUE(g->DrawMorphedMesh(Matrix(), 0, 1, 0.5f));
    EXPECT_TRUE(device.Called("SetVertexTweeningSource buffer buffer"));
    EXPECT_TRUE(device.Called("SetRenderState 14 1"));
    EXPECT_FLOAT_EQ(device.GetTweenFactor(), 0.5f);
    EXPECT_FALSE(device.GetRenderState(kRsVertexTween));
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 2);
}

TEST_F(DcGeometryTest, DrawInstancesDrawsEveryGroupPerMatrix)
{
    RefPtr<DcGeometry> g = Strip(2);
    const Matrix m[3] = {Translation(1, 0, 0), Translation(2, 0, 0), Translation(3, 0, 0)};
    device.ClearCalls();
    device.worlds.clear();
    ASSERT_TRUE(g->DrawInstances(m, 3));
    ASSERT_EQ(device.worlds.size(), 6u);  // two groups x three matrices
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(device.worlds[i], m[i % 3]) << i;
    // The material goes once per group, not once per copy.
    EXPECT_EQ(Count("SetMaterial"), 2);
}

TEST_F(DcGeometryTest, MaterialChangeRule)
{
    // Three groups: material 0, 1 and 7 (out of range).
    auto g = RefPtr<DcGeometry>::Adopt(new DcGeometry());
    ASSERT_TRUE(g->Create(3, 3, 0));
    g->AddMaterials(2);
    ASSERT_TRUE(g->Lock(DcGeometry::kLockAll));
    const uint32_t materials[3] = {7, 1, 0};
    for (int f = 0; f < 3; ++f) {
        g->SetFace(f, 0, 1, 2);
        g->GetFaceMaterials()[f] = materials[f];
    }
    g->Unlock();
    ASSERT_EQ(g->GetMesh()->GetGroupCount(), 3);
    device.ClearCalls();
    ASSERT_TRUE(g->Draw(Matrix()));
    EXPECT_EQ(Count("SetMaterial"), 2);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 3);
    EXPECT_TRUE(device.Called("SetRenderState 9 0"));
    EXPECT_TRUE(device.Called("SetRenderState 10 0"));
}

TEST_F(DcGeometryTest, PaletteOfOneDrawsEachCombinationWithItsBone)
{
    device.MutableCaps().paletteMatrices = 1;
    device.MutableCaps().vertexUnits = 4;
    RefPtr<DcGeometry> g = Strip(2, DcGeometry::kNormals, 1);
    // Bone 0 moves vertices 0, 1 (first quad's left), bone 1 moves 4, 5.
    auto* skin = new DcSkin();
    skin->Create(g->GetVertexCount(), 2);
    const uint32_t left[] = {0, 1, 2, 3}, right[] = {4, 5};
    const float ones[] = {1, 1, 1, 1};
    const Matrix offset1 = Translation(-1, 0, 0);
    skin->SetBone(0, "a", 4, left, ones, Matrix());
    skin->SetBone(1, "b", 2, right, ones, offset1);
    g->SetSkin(skin);
    ASSERT_TRUE(g->Lock(0));
    g->Unlock();  // no edits: the skin is prepared only by a rebuild
    ASSERT_TRUE(g->Lock(DcGeometry::kLockFaces));
    g->GetFaces();
    g->Unlock();
    ASSERT_TRUE(skin->GetPaletteMesh());
    EXPECT_EQ(skin->GetPaletteSize(), 1);
    SysMemMesh* palette = skin->GetPaletteMesh();
    ASSERT_GE(palette->GetGroupCount(), 2);

    const Matrix boneWorld[2] = {Translation(0, 5, 0), Translation(0, 9, 0)};
    const Matrix* bones[2] = {&boneWorld[0], &boneWorld[1]};
    device.worlds.clear();
    device.ClearCalls();
    ASSERT_TRUE(g->DrawSkinned(bones));
    ASSERT_EQ(device.worlds.size(), static_cast<size_t>(palette->GetGroupCount()));
    for (int c = 0; c < palette->GetGroupCount(); ++c) {
        const uint32_t bone = palette->GetGroup(c)->Palette[0];
        ASSERT_LT(bone, 2u);
        Matrix expected;
        MatrixMultiply(bone == 1 ? offset1 : Matrix(), expected, boneWorld[bone]);
        EXPECT_EQ(device.worlds[c], expected) << "combination " << c;
    }
    EXPECT_FALSE(device.Called("SetRenderState 13 1"));
    EXPECT_FALSE(device.Called("SetPaletteMatrix"));
}

TEST_F(DcGeometryTest, WithoutAPaletteSkinsInSoftware)
{
    RefPtr<DcGeometry> g = Strip(1, DcGeometry::kNormals, 1);
    auto* skin = new DcSkin();
    skin->Create(g->GetVertexCount(), 1);
    const uint32_t all[] = {0, 1, 2, 3};
    const float ones[] = {1, 1, 1, 1};
    skin->SetBone(0, "a", 4, all, ones, Matrix());
    g->SetSkin(skin);
    ASSERT_TRUE(g->Lock(DcGeometry::kLockFaces));
    g->GetFaces();
    g->Unlock();
    EXPECT_FALSE(skin->GetPaletteMesh());  // the device has no palette

    const Matrix world = Translation(0, 3, 0);
    const Matrix* bones[1] = {&world};
    device.worlds.clear();
    ASSERT_TRUE(g->DrawSkinned(bones));
    ASSERT_EQ(device.worlds.size(), static_cast<size_t>(g->GetMesh()->GetGroupCount()));
    for (const Matrix& drawn : device.worlds)
        EXPECT_EQ(drawn, Matrix());
    // The skinned copy holds the moved positions, the geometry the rest pose.
    SysMemMesh target;
    ASSERT_TRUE(g->GetMesh()->CloneMesh(target));
    ASSERT_TRUE(g->SkinToMesh(bones, target));
    std::vector<float> moved, rest;
    ASSERT_TRUE(target.ReadPositions(moved));
    ASSERT_TRUE(g->GetMesh()->ReadPositions(rest));
    for (size_t v = 0; v < rest.size(); v += 3)
        EXPECT_FLOAT_EQ(moved[v + 1], rest[v + 1] + 3);
}
