// Clumps and atomics on the recording device: ownership, cloning, bounds,
// the UV texture matrices and the render batch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/device/dcgeometry.h"
#include "engine/scene/clumpbatch.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dcframe.h"
#include "engine/scene/dcuvanimation.h"
#include "engine/scene/dcuvanimdata.h"
#include "support/recordingdxdevice.h"

namespace {

class DcClumpTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a device that
    // failed to start.
    void SetUp() override { ASSERT_TRUE(device.Init(nullptr)); }

    // A geometry of one triangle spanning (-1,-1,0)..(1,1,0) with its bounds.
    static DcGeometry* Triangle()
    {
        // The caller owns the one reference this geometry is returned with: Model releases it, and
        // the morph test adopts it into a RefPtr.
        auto* g = new DcGeometry();
        EXPECT_TRUE(g->Create(3, 1, 0));
        g->AddMaterials(1);
        EXPECT_TRUE(g->Lock(DcGeometry::kLockAll));
        g->SetFace(0, 0, 1, 2);
        DcMorphTarget* t = g->GetMorphTarget(0);
        // The geometry is locked before its morph target and unlocked after it. The box is
        // computed while the positions are still locked.
        EXPECT_TRUE(t->Lock(false));
        const float p[9] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
        std::copy(p, p + 9, t->GetPositions());
        t->ComputeBoundingBox();
        // The radius is set by hand. It covers the furthest corners, which lie sqrt(2), about
        // 1.41, from the centre.
        t->SetBoundingSphere(BoundingSphere(Vec3(0, 0, 0), 1.5f));
        t->Unlock();
        g->Unlock();
        return g;
    }

    // Root (id 0) > "Arm" (id 1), "" (id 7).
    static DcClump* Model()
    {
        // The caller owns the clump and deletes nothing else: frames and atomics are handed over
        // to it.
        auto* clump = new DcClump();
        auto* root = new DcFrame();
        root->Name = "Root";
        auto* arm = new DcFrame();
        arm->Name = "Arm";
        arm->Id = 1;
        // With no name to go by, this frame can be found in a cloned tree only through its id.
        auto* unnamed = new DcFrame();
        unnamed->Id = 7;
        root->AddChild(arm);
        root->AddChild(unnamed);
        clump->SetFrameHierarchy(root);
        DcGeometry* g = Triangle();
        // Atomics are added in frame order, and the tests rely on it: atomic 0 hangs on the root,
        // 1 on the arm and 2 on the unnamed frame. All three share one geometry, and so one
        // material.
        for (DcFrame* f : {root, arm, unnamed}) {
            auto* atomic = new DcAtomic();
            atomic->SetGeometry(g);
            atomic->SetFrame(f);
            EXPECT_TRUE(clump->AddAtomic(atomic));
        }
        // Gives up the creator's reference once the atomics hold theirs; released before the loop,
        // the geometry would be gone when the atomics ask for it.
        g->Release();
        return clump;
    }

    RecordingDxDevice device;
};

}  // namespace

TEST_F(DcClumpTest, AtomicsByIndexAndAddedOnce)
{
    std::unique_ptr<DcClump> clump(Model());
    EXPECT_EQ(clump->GetAtomicCount(), 3);
    EXPECT_NE(clump->GetAtomic(2), nullptr);
    EXPECT_EQ(clump->GetAtomic(3), nullptr);
    // Converted to unsigned, -1 becomes 4294967295, so the upper range check has to catch it.
    EXPECT_EQ(clump->GetAtomic(static_cast<uint32_t>(-1)), nullptr);
    // Adding an atomic that is already in the clump reports success but must not list it twice.
    EXPECT_TRUE(clump->AddAtomic(clump->GetAtomic(0)));
    EXPECT_EQ(clump->GetAtomicCount(), 3);
    EXPECT_EQ(clump->GetAtomic(1)->GetClump(), clump.get());
    // Frames of a tree of several frames get a skin state.
    EXPECT_NE(clump->GetAtomic(0)->GetSkinState(), nullptr);
}

TEST_F(DcClumpTest, CloneHangsAtomicsByRootNameOrId)
{
    std::unique_ptr<DcClump> clump(Model());
    // The clump takes over the animation object, which is why no test deletes it.
    clump->SetUVAnimation(new DcUVAnimation());
    // Heap data: the clump keeps a reference to it while bound.
    RefPtr<DcUVAnimData> owned = RefPtr<DcUVAnimData>::Adopt(new DcUVAnimData());
    DcUVAnimData& data = *owned;
    data.AllocateTracks(2, 1);
    // The locals are destroyed in reverse order, so owned lets go of the data before the clump
    // dies; the binding needs a reference of its own.
    clump->GetUVAnimation()->Bind(&data);
    ASSERT_EQ(clump->GetUVAnimation()->GetTrackCount(), 2);
    DcGeometry* g = clump->GetAtomic(0)->GetGeometry();
    // Counted before cloning, so the checks below measure just what the copy adds and gives back.
    const int references = g->RefCount();

    std::unique_ptr<DcClump> copy(clump->Clone());
    ASSERT_EQ(copy->GetAtomicCount(), 3);
    DcFrame* root = copy->GetFrameHierarchy();
    ASSERT_NE(root, clump->GetFrameHierarchy());
    // The root needs a case of its own, because FindByName and FindById search below a frame and
    // never return the frame itself.
    EXPECT_EQ(copy->GetAtomic(0)->GetFrame(), root);
    EXPECT_EQ(copy->GetAtomic(1)->GetFrame(), root->FindByName("Arm"));
    EXPECT_EQ(copy->GetAtomic(2)->GetFrame(), root->FindById(7));
    EXPECT_EQ(copy->GetAtomic(2)->GetClump(), copy.get());
    EXPECT_EQ(copy->GetAtomic(0)->GetGeometry(), g);
    // The geometry is shared, not copied: each of the three cloned atomics adds one reference, and
    // deleting the copy must return all three.
    EXPECT_EQ(g->RefCount(), references + 3);
    ASSERT_NE(copy->GetUVAnimation(), nullptr);
    // The clone gets its own animation object, but the binding to the data does not carry over.
    // The skin state below behaves the same way: present, yet unbound.
    EXPECT_EQ(copy->GetUVAnimation()->GetTrackCount(), 0);
    EXPECT_NE(copy->GetAtomic(0)->GetSkinState(), nullptr);
    EXPECT_FALSE(copy->GetAtomic(0)->GetSkinState()->IsBound());
    copy.reset();
    EXPECT_EQ(g->RefCount(), references);
}

TEST_F(DcClumpTest, WorldBoundsFollowTheFrame)
{
    std::unique_ptr<DcClump> clump(Model());
    DcFrame* arm = clump->GetFrameHierarchy()->FindByName("Arm");
    arm->Local.ScaleRows(Vec3(2, 1, 1));
    arm->Local(3, 2) = 5;
    // World bounds are read through the frame's world matrix, so a changed local matrix has no
    // effect on them until this runs.
    clump->GetFrameHierarchy()->UpdateWorldMatrix();
    DcAtomic* atomic = clump->GetAtomic(1);
    BoundingSphere sphere;
    atomic->GetWorldBoundingSphere(sphere);
    // The radius grows by the mean of the three axis scales, (2 + 1 + 1) / 3, giving 2. The box
    // below follows each axis on its own: x doubles while y stays at 1.
    EXPECT_FLOAT_EQ(sphere.Radius(), 1.5f * 4 / 3);
    EXPECT_FLOAT_EQ(sphere.Centre().z, 5);
    BoundingBox box;
    atomic->GetWorldBoundingBox(box);
    EXPECT_FLOAT_EQ(box.Min().x, -2);
    EXPECT_FLOAT_EQ(box.Max().x, 2);
    EXPECT_FLOAT_EQ(box.Max().y, 1);
    EXPECT_FLOAT_EQ(box.Min().z, 5);

    DcAtomic loose;  // no geometry, no frame: nothing changes
    BoundingSphere untouched(Vec3(1, 2, 3), 9);
    loose.GetWorldBoundingSphere(untouched);
    EXPECT_EQ(untouched.Radius(), 9);
    EXPECT_FALSE(loose.Render());
}

TEST_F(DcClumpTest, MorphBoundsBlendBetweenTargets)
{
    auto g = RefPtr<DcGeometry>::Adopt(Triangle());
    DcAtomic atomic;
    atomic.SetGeometry(g.Get());
    EXPECT_FALSE(atomic.EnsureMorphState());  // one target only
    // Adds to the target that is already there, so the new one has index 1.
    g->AddMorphTargets(1);
    g->GetMorphTarget(1)->SetBoundingBox(BoundingBox(Vec3(-3, -3, 0), Vec3(3, 3, 2)));
    g->GetMorphTarget(1)->SetBoundingSphere(BoundingSphere(Vec3(0, 0, 2), 3.5f));
    ASSERT_TRUE(atomic.EnsureMorphState());
    // Halfway, every bound is the mean of the two targets: min x of -1 and -3 gives -2, max z of 0
    // and 2 gives 1, and radii 1.5 and 3.5 give 2.5.
    atomic.GetMorphState()->factor = 0.5f;
    BoundingBox box;
    atomic.GetLocalBoundingBox(box);
    EXPECT_FLOAT_EQ(box.Min().x, -2);
    EXPECT_FLOAT_EQ(box.Max().z, 1);
    BoundingSphere sphere;
    atomic.GetLocalBoundingSphere(sphere);
    EXPECT_FLOAT_EQ(sphere.Radius(), 2.5f);
    EXPECT_FLOAT_EQ(sphere.Centre().z, 1);
    // A new geometry drops the morph state.
    atomic.SetGeometry(nullptr);
    EXPECT_EQ(atomic.GetMorphState(), nullptr);
}

TEST_F(DcClumpTest, UVTrackSetsTheStageMatrix)
{
    std::unique_ptr<DcClump> clump(Model());
    // Heap data: the clump keeps a reference to it while bound.
    RefPtr<DcUVAnimData> owned = RefPtr<DcUVAnimData>::Adopt(new DcUVAnimData());
    DcUVAnimData& data = *owned;
    data.AllocateTracks(2, 1);
    data.GetTrack(0)->Init(1, 0, 0, 1);  // atomic 1, material 0, stage 0
    UVKey* key = data.GetTrack(0)->GetKey(0);
    key->scale[0] = 2;
    key->scale[1] = 3;
    key->offset[0] = 0.25f;
    key->offset[1] = -0.5f;
    data.GetTrack(1)->Init(9, 0, 0, 1);  // no such atomic: skipped
    auto* uv = new DcUVAnimation();
    uv->Bind(&data);
    clump->SetUVAnimation(uv);
    clump->GetFrameHierarchy()->UpdateWorldMatrix();
    clump->Render();
    // The transform sits on the material of the geometry that all three atomics share, so a track
    // naming atomic 1 shows on the others too.
    MeshMaterial* material = clump->GetAtomic(1)->GetGeometry()->GetMaterial(0);
    const Matrix* m = material->GetTextureTransform(0);
    ASSERT_NE(m, nullptr);
    // Scales in the two first columns; the centring translation row is not
    // scaled: u' = 2u - 0.5 + 0.25 + 0.5, v' = 3v - 0.5 - 0.5 + 0.5.
    EXPECT_FLOAT_EQ((*m)(0, 0), 2);
    EXPECT_FLOAT_EQ((*m)(1, 1), 3);
    EXPECT_FLOAT_EQ((*m)(3, 0), 0.25f);
    EXPECT_FLOAT_EQ((*m)(3, 1), -0.5f);
    EXPECT_EQ(device.Count("DrawIndexedPrimitive"), 3);
}

TEST_F(DcClumpTest, AUVTrackMovesOnlyTheStageItNames)
{
    // Materials here carry a transform on stage 0 alone: a track naming
    // another stage leaves the material's texture where it is, whatever its
    // material and atomic indices are.
    const struct {
        const char* what;
        uint16_t atomic;
        uint16_t material;
        uint8_t stage;
        bool moved;
    } cases[] = {
        {"stage 0", 1, 0, 0, true},
        {"stage 1", 1, 0, 1, false},
        {"stage 2 of atomic 2", 2, 0, 2, false},
        {"stage 0 of atomic 2", 2, 0, 0, true},
    };
    for (const auto& c : cases) {
        // A fresh model for each case, since a transform left on the material by one case would
        // make the next look moved.
        std::unique_ptr<DcClump> clump(Model());
        RefPtr<DcUVAnimData> data = RefPtr<DcUVAnimData>::Adopt(new DcUVAnimData());
        data->AllocateTracks(1, 1);
        data->GetTrack(0)->Init(c.atomic, c.material, c.stage, 1);
        data->GetTrack(0)->GetKey(0)->scale[0] = 2;
        auto* uv = new DcUVAnimation();
        uv->Bind(data.Get());
        clump->SetUVAnimation(uv);
        clump->GetFrameHierarchy()->UpdateWorldMatrix();
        clump->Render();
        MeshMaterial* material = clump->GetAtomic(c.atomic)->GetGeometry()->GetMaterial(c.material);
        const Matrix* m = material->GetTextureTransform(0);
        // A stage without a transform yields null, so null here means that the track did not touch
        // stage 0.
        EXPECT_EQ(m != nullptr, c.moved) << c.what;
        // The check above does not end the test when it fails, so the pointer is tested again
        // before it is read.
        if (m && c.moved)
            EXPECT_FLOAT_EQ((*m)(0, 0), 2) << c.what;
    }
}

TEST_F(DcClumpTest, BatchDrawsPerClumpAndForgetsDestroyedClumps)
{
    ClumpBatch& batch = ClumpBatch::Get();
    // The batch is one object shared by the whole program, so it is emptied before and after the
    // test to keep entries from leaking between tests.
    batch.Clear();
    std::unique_ptr<DcClump> a(Model()), b(Model());
    DcClump* c = Model();
    for (DcClump* clump : {a.get(), b.get(), c})
        clump->GetFrameHierarchy()->UpdateWorldMatrix();
    batch.Add(a.get(), "tree", nullptr);
    batch.Add(b.get(), "tree", nullptr);
    batch.Add(c, "tree", nullptr);
    // Deleted while still queued: the batch must drop the entry, or Flush would draw through a
    // dangling pointer.
    delete c;
    EXPECT_EQ(batch.GetPendingCount("tree"), 2);
    device.ClearCalls();
    // Static, so that the lambda can count without capturing anything. It is reset on the next
    // line because its value outlives one run of the test.
    static int setups = 0;
    setups = 0;
    // The callback runs once for the key, not once for each clump queued under it.
    batch.Flush([](const std::string& key, EntityModel*) { setups += key == "tree"; });
    EXPECT_EQ(setups, 1);
    // Three atomics, each geometry drawn once per clump.
    EXPECT_EQ(device.Count("DrawIndexedPrimitive"), 6);
    EXPECT_EQ(batch.GetPendingCount("tree"), 0);
    batch.Clear();
}

TEST_F(DcClumpTest, RenderStatsCountBuffers)
{
    std::unique_ptr<DcClump> clump(Model());
    // Filled with -1 so that an entry GetRenderStats leaves unwritten fails, even where the
    // expected value is 0.
    int32_t stats[4] = {-1, -1, -1, -1};
    clump->GetRenderStats(stats);
    EXPECT_EQ(stats[0], 0);           // no textures
    // The shared geometry counts once for each atomic that uses it: 108 bytes, not 36.
    EXPECT_EQ(stats[1], 3 * 3 * 12);  // three atomics of three 12-byte vertices
    EXPECT_EQ(stats[2], 3 * 6);
    EXPECT_EQ(stats[3], 3 * 12);
}
