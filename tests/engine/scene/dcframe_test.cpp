// Frame trees, skin bindings, pose sampling and blending, UV tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/debugoutput.h"
#include "engine/device/skininfo.h"
#include "engine/scene/dcframe.h"
#include "engine/scene/dcskeletonanimation.h"
#include "engine/scene/dcuvanimation.h"
#include "engine/scene/dcuvanimdata.h"
#include "engine/scene/skeletonanimplayer.h"
#include "engine/scene/skinstate.h"

namespace {

// The caller owns the frame until AddChild hands it to a parent.
DcFrame* Named(const std::string& name, int id = 0)
{
    auto* f = new DcFrame();
    f->Name = name;
    f->Id = id;
    return f;
}

// R with children A (child A1) and B (child B1).
struct Tree {
    // The ids match the position of each name in this list, not the walk order, in which B1 (4)
    // comes before A1 (3).
    Tree()
    {
        r = Named("R", 0);
        a = Named("A", 1);
        b = Named("B", 2);
        a1 = Named("A1", 3);
        b1 = Named("B1", 4);
        r->AddChild(a);
        r->AddChild(b);
        a->AddChild(a1);
        b->AddChild(b1);
    }
    // Deleting the root frees every frame still below it. A test that detaches a frame has to
    // delete it or give it to another parent.
    ~Tree() { delete r; }
    DcFrame *r, *a, *b, *a1, *b1;
};

// An empty stopAt matches no frame of the tree, so the walk runs to its end.
struct Visit {
    std::vector<std::string> names;
    std::string stopAt;
};

// The walk's callback: returning 0 stops at this frame, and anything else goes on.
int Record(DcFrame* f, void* data)
{
    auto* v = static_cast<Visit*>(data);
    v->names.push_back(f->Name);
    return f->Name == v->stopAt ? 0 : 1;
}

Matrix Translation(float x, float y, float z)
{
    // A new matrix is the identity, so only the translation row needs filling.
    Matrix m;
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}

void ExpectQuaternion(const Quaternion& q, float x, float y, float z, float w)
{
    // Compared part by part, sign included: q and -q are the same rotation but do not pass as
    // equal here, which the blend tests depend on.
    EXPECT_FLOAT_EQ(q.x, x);
    EXPECT_FLOAT_EQ(q.y, y);
    EXPECT_FLOAT_EQ(q.z, z);
    EXPECT_FLOAT_EQ(q.w, w);
}

// An animation with one track per name, two keys (t = 0 and 1) translating x from 0 to 10 x (i + 1).
std::unique_ptr<DcSkeletonAnimation> Animation(const std::vector<std::string>& names)
{
    std::unique_ptr<DcSkeletonAnimation> anim(new DcSkeletonAnimation());
    anim->AllocateTracks(static_cast<int>(names.size()), 1.0f);
    for (size_t i = 0; i < names.size(); ++i) {
        SkeletonTrack* t = anim->GetTrack(static_cast<int>(i));
        t->Init(static_cast<int>(i), names[i], 2);
        t->GetKey(0)->time = 0;
        t->GetKey(0)->scale = Vec3(1, 1, 1);
        t->GetKey(1)->time = 1;
        t->GetKey(1)->scale = Vec3(1, 1, 1);
        // Track 0 ends at x = 10, track 1 at 20 and track 2 at 30, so a value mapped to the wrong
        // track shows up in the result.
        t->GetKey(1)->translation = Vec3(10.0f * (i + 1), 0, 0);
    }
    return anim;
}

}  // namespace

TEST(DcFrame, WalkOrderAndEarlyStop)
{
    Tree t;
    struct Case {
        std::string stopAt;
        std::vector<std::string> expected;
    };
    // Each frame is visited first, then its later siblings, then its children, which is why B and
    // B1 come before A1. A 0 cuts off only the siblings and children of the frame that returned
    // it: stopping at B skips B1, but A still goes on to A1.
    const Case cases[] = {
        {"", {"R", "A", "B", "B1", "A1"}},
        // 0 at A: nothing of A's subtree and none of A's later siblings.
        {"A", {"R", "A"}},
        {"B", {"R", "A", "B", "A1"}},
        {"R", {"R"}},
    };
    for (const Case& c : cases) {
        Visit v{{}, c.stopAt};
        t.r->ForEach(&Record, &v);
        EXPECT_EQ(v.names, c.expected) << "stop at " << c.stopAt;
    }
    EXPECT_EQ(t.r->CountFrames(), 5);
    EXPECT_EQ(t.a->CountFrames(), 4);  // A, its sibling B and both subtrees
}

TEST(DcFrame, AddChildMovesAndDetaches)
{
    Tree t;
    EXPECT_EQ(t.r->GetFirstChild(), t.a);
    EXPECT_EQ(t.a->GetNextSibling(), t.b);
    std::unique_ptr<DcFrame> other(Named("Other"));
    // The frame is moved without being detached first, so AddChild itself has to unlink it from R.
    other->AddChild(t.a);
    EXPECT_EQ(t.r->GetFirstChild(), t.b);
    EXPECT_EQ(t.a->GetParent(), other.get());
    EXPECT_EQ(t.a->GetRoot(), other.get());
    // If the old sibling link survived the move, B would hang in both trees and be deleted twice.
    EXPECT_EQ(t.a->GetNextSibling(), nullptr);
    // Names match whatever their case: "a1" finds A1.
    EXPECT_EQ(other->FindByName("a1"), t.a1);  // the subtree moved along
    EXPECT_EQ(t.r->CountFrames(), 3);
    EXPECT_TRUE(t.a->Detach());
    // The second call has no parent left to leave, so it reports false.
    EXPECT_FALSE(t.a->Detach());
    EXPECT_EQ(t.a->GetRoot(), t.a);
    // Detached, the frame belongs to nobody, and neither tree's destructor would free it. This
    // also frees A1.
    delete t.a;
}

TEST(DcFrame, FindNeverReturnsTheFrameItself)
{
    Tree t;
    EXPECT_EQ(t.r->FindByName("R"), nullptr);
    EXPECT_EQ(t.r->FindByName("b1"), t.b1);
    // Id 0 belongs to R alone, and the search starts below R.
    EXPECT_EQ(t.r->FindById(0), nullptr);
    EXPECT_EQ(t.r->FindById(3), t.a1);
    EXPECT_EQ(t.a->FindByName("B"), nullptr);  // siblings are not descendants
    // Now a descendant shares the name of the frame searched from, and the search must pass over
    // the top frame and find this one.
    t.b1->Name = "R";
    EXPECT_EQ(t.r->FindByName("r"), t.b1);
}

TEST(DcFrame, WorldIsLocalTimesParentWorld)
{
    Tree t;
    t.r->Local = Translation(1, 0, 0);
    t.a->Local.ScaleRows(Vec3(2, 2, 2));
    t.a1->Local = Translation(0, 3, 0);
    t.b->Local = Translation(0, 0, 5);
    // One call on the root updates the whole tree, parents before children, as each world matrix
    // needs its parent's.
    t.r->UpdateWorldMatrix();
    Vec3 p;
    t.a1->World.TransformCoord(p, Vec3(1, 0, 0));
    // (1,0,0) + (0,3,0), scaled by 2, moved by (1,0,0).
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 6);
    // The origin of B1 is moved by (0, 0, 5) through B and by (1, 0, 0) through R.
    t.b1->World.TransformCoord(p, Vec3());
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.z, 5);
}

TEST(DcFrame, CloneTreeCopiesShapeAndLinks)
{
    Tree t;
    t.b1->Local = Translation(7, 0, 0);
    std::unique_ptr<DcFrame> copy(t.r->CloneTree());
    Visit v;
    copy->ForEach(&Record, &v);
    EXPECT_EQ(v.names, (std::vector<std::string>{"R", "A", "B", "B1", "A1"}));
    DcFrame* b1 = copy->FindByName("B1");
    ASSERT_TRUE(b1);
    EXPECT_NE(b1, t.b1);
    EXPECT_EQ(b1->Local, t.b1->Local);
    // Links must point into the copy; one left pointing at the source tree would dangle once that
    // tree is deleted.
    EXPECT_EQ(b1->GetRoot(), copy.get());
    EXPECT_EQ(b1->GetParent()->Name, "B");
    // A subtree's clone leaves the siblings behind.
    std::unique_ptr<DcFrame> sub(t.a->CloneTree());
    // CountFrames also counts the siblings of the frame it is called on, so 2 shows that B was not
    // cloned along with A.
    EXPECT_EQ(sub->CountFrames(), 2);
}

TEST(SkinState, BindOrdersBonesFirstAndAcceptsTheTopFrame)
{
    Tree t;
    SkinInfo skin;
    skin.Create(4, 3);
    skin.SetBoneName(0, "B1");
    skin.SetBoneName(1, "r");  // the top frame itself
    skin.SetBoneName(2, "B1");  // one frame named twice
    SkinState state;
    // The palette starts with one entry per bone in the skin's order, so a frame named by two
    // bones appears twice. The frames no bone names follow: 3 bones and 3 other frames make 6
    // entries for 5 frames.
    ASSERT_TRUE(state.Bind(t.r, &skin));
    EXPECT_EQ(state.GetCount(), 5);
    const Matrix* const* palette = state.GetPalette();
    ASSERT_TRUE(palette);
    // Entries point at the frames' own world matrices, so they show a new pose without being
    // rebuilt.
    EXPECT_EQ(palette[0], &t.b1->World);
    EXPECT_EQ(palette[1], &t.r->World);
    EXPECT_EQ(palette[2], &t.b1->World);
    // Then the other frames in walk order, each once.
    ASSERT_EQ(state.GetPaletteCount(), 6);
    EXPECT_EQ(palette[3], &t.a->World);
    EXPECT_EQ(palette[4], &t.b->World);
    EXPECT_EQ(palette[5], &t.a1->World);
    // Frame indices follow the walk order R, A, B, B1, A1 and have nothing to do with palette
    // positions, where index 3 is A.
    EXPECT_EQ(state.GetFrame(3), t.b1);
    EXPECT_EQ(state.GetFrameIndex("a1"), 4);
    EXPECT_EQ(state.GetFrame(5), nullptr);

    skin.SetBoneName(2, "missing");
    // One bone name without a frame fails the whole bind, and the earlier successful binding is
    // dropped as well.
    EXPECT_FALSE(state.Bind(t.r, &skin));
    EXPECT_FALSE(state.IsBound());
    state.UpdateMatrices();  // nothing to pose, nothing breaks
}

TEST(SkinState, PosesEveryFrameButTheTop)
{
    Tree t;
    t.r->Local = Translation(100, 0, 0);
    SkinState state;
    // Without a skin there are no bones to put first, and every frame is still bound.
    ASSERT_TRUE(state.Bind(t.r, nullptr));
    auto anim = Animation({"R", "A", "B1"});
    state.GetPlayer()->SetAnimation(anim.get());
    state.GetPlayer()->Sample(0.5f, false);
    state.UpdateMatrices();
    EXPECT_EQ(t.r->Local, Translation(100, 0, 0));  // the top frame keeps its matrix
    EXPECT_FLOAT_EQ(t.a->Local(3, 0), 10);          // track 1 at half of 20
    EXPECT_FLOAT_EQ(t.b1->Local(3, 0), 15);         // track 2 at half of 30
    EXPECT_EQ(t.b->Local, Matrix());                // no track
    // 15 from its own track, 0 from B and 100 from the top frame.
    EXPECT_FLOAT_EQ(t.b1->World(3, 0), 115);
}

TEST(SkinState, FrameMapFollowsTheSkinsNames)
{
    // Two skins with equal frame counts but different names play one animation.
    std::unique_ptr<DcFrame> first(Named("Top"));
    first->AddChild(Named("Arm"));
    first->AddChild(Named("Leg"));
    std::unique_ptr<DcFrame> second(Named("Top"));
    second->AddChild(Named("Leg"));
    second->AddChild(Named("Arm"));
    auto anim = Animation({"Arm", "Leg"});
    SkinState a, b;
    ASSERT_TRUE(a.Bind(first.get(), nullptr));
    ASSERT_TRUE(b.Bind(second.get(), nullptr));
    // Both players are sampled before either state is updated. Arm is frame 1 in the first tree
    // and frame 2 in the second, so a frame map kept in the shared animation for one tree would
    // swap the limbs of the other.
    for (SkinState* s : {&a, &b}) {
        s->GetPlayer()->SetAnimation(anim.get());
        s->GetPlayer()->Sample(1, false);
    }
    a.UpdateMatrices();
    b.UpdateMatrices();
    EXPECT_FLOAT_EQ(first->FindByName("Arm")->Local(3, 0), 10);
    EXPECT_FLOAT_EQ(first->FindByName("Leg")->Local(3, 0), 20);
    EXPECT_FLOAT_EQ(second->FindByName("Arm")->Local(3, 0), 10);
    EXPECT_FLOAT_EQ(second->FindByName("Leg")->Local(3, 0), 20);
}

TEST(SkeletonTrack, SamplingTable)
{
    DcSkeletonAnimation anim;
    anim.AllocateTracks(2, 2);
    SkeletonTrack* t = anim.GetTrack(0);
    t->Init(5, "Bone", 3);
    const float times[3] = {0, 1, 2};
    for (int k = 0; k < 3; ++k) {
        t->GetKey(k)->time = times[k];
        t->GetKey(k)->translation = Vec3(10.0f * k, 0, 0);
    }
    struct Case {
        float time;
        float x;
    };
    // Forwards, an exact key time, past the end, then a jump back.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{0.25f, 2.5f}, Case{1, 10}, Case{1.5f, 15}, Case{2, 20},
                         Case{9, 20}, Case{0.5f, 5}}) {
        Quaternion q;
        Vec3 s, p;
        ASSERT_TRUE(t->Sample(c.time, &q, &s, &p, true));
        EXPECT_FLOAT_EQ(p.x, c.x) << c.time;
    }
    Quaternion q(1, 2, 3, 4);
    Vec3 s, p;
    // Track 1 was never given keys, so sampling fails and leaves the outputs as they were.
    EXPECT_FALSE(anim.GetTrack(1)->Sample(0.5f, &q, &s, &p, true));
    ExpectQuaternion(q, 1, 2, 3, 4);  // untouched
    SkeletonTrack one;
    one.Init(0, "x", 1);
    one.GetKey(0)->time = 3;
    one.GetKey(0)->translation = Vec3(7, 0, 0);
    // With a single key there is nothing to blend: times before, at and after it give the same
    // value.
    for (float time : {0.0f, 3.0f, 100.0f}) {
        ASSERT_TRUE(one.Sample(time, &q, &s, &p, true));
        EXPECT_EQ(p.x, 7);
    }
}

TEST(QuaternionBlend, FlipsOnlyBelowZero)
{
    // The dot product is -1, so the second quaternion is negated first; a plain average would give
    // all zeros.
    ExpectQuaternion(QuaternionBlend({0, 0, 0, 1}, {0, 0, 0, -1}, 0.5f), 0, 0, 0, 1);
    // A dot product of exactly 0 keeps the sign.
    ExpectQuaternion(QuaternionBlend({1, 0, 0, 0}, {0, 0, 0, 1}, 0.5f), 0.5f, 0, 0, 0.5f);
    // The dot product is -0.1, so the second becomes (0.1, 0, 0, -1), and x is (1 + 0.1) / 2 =
    // 0.55.
    ExpectQuaternion(QuaternionBlend({1, 0, 0, 0}, {-0.1f, 0, 0, 1}, 0.5f), 0.55f, 0, 0, -0.5f);
}

TEST(SkeletonAnimPlayer, BlendEndsEqualCopy)
{
    Tree t;
    SkinState skin;
    ASSERT_TRUE(skin.Bind(t.r, nullptr));
    auto first = Animation({"A", "B"});
    // The same frames in the opposite track order, so the blend must pair poses by frame and not
    // by track index.
    auto second = Animation({"B", "A"});
    // Players copy and blend through the animation's frame map, so it has to exist before Blend or
    // CopyFrom is called.
    first->BuildFrameMap(skin);
    second->BuildFrameMap(skin);
    SkeletonAnimPlayer a, b;
    a.SetAnimation(first.get());
    a.Sample(1, false);
    b.SetAnimation(second.get());
    b.Sample(0.5f, false);

    struct Case {
        float weight;
        SkeletonAnimPlayer* same;
    };
    // Weights outside 0 to 1 behave like the nearer end, without extrapolating.
    for (const Case c : {Case{0, &a}, Case{-3, &a}, Case{1, &b}, Case{4, &b}}) {
        SkeletonAnimPlayer blended, copied;
        ASSERT_TRUE(blended.Blend(a, b, c.weight));
        ASSERT_TRUE(copied.CopyFrom(*c.same));
        ASSERT_EQ(blended.GetBoneCount(), copied.GetBoneCount());
        for (int i = 0; i < blended.GetBoneCount(); ++i)
            EXPECT_EQ(blended.GetBonePose(i)->translation.x, copied.GetBonePose(i)->translation.x) << c.weight;
    }
    // Halfway: frame A is track 0 of the first (x 10) and track 1 of the second (x 10 at half of 20).
    SkeletonAnimPlayer half;
    ASSERT_TRUE(half.Blend(a, b, 0.5f));
    EXPECT_FLOAT_EQ(half.GetBonePose(1)->translation.x, 10);  // A: (10 + 10) / 2
    // The poses come out in the second player's track order here, so index 0 is B and index 1 is
    // A.
    EXPECT_FLOAT_EQ(half.GetBonePose(0)->translation.x, 12.5f);  // B: (20 + 5) / 2
    SkeletonAnimPlayer unmapped;
    auto loose = Animation({"A"});
    SkeletonAnimPlayer l;
    l.SetAnimation(loose.get());
    EXPECT_FALSE(unmapped.CopyFrom(l));  // no frame map yet
}

TEST(DcSkeletonAnimation, MakeRelativeOnceThenAdd)
{
    Tree t;
    SkinState skin;
    ASSERT_TRUE(skin.Bind(t.r, nullptr));
    auto base = Animation({"A"});
    auto rel = Animation({"A"});
    rel->GetTrack(0)->GetKey(0)->translation = Vec3(1, 0, 0);
    rel->GetTrack(0)->GetKey(0)->rotation = Quaternion(0, 0, 0, 1);
    // Subtracts the first key from all keys part by part, rotations and scales included. Key 0
    // becomes all zeros, and key 1 goes from 10 to 10 - 1 = 9.
    ASSERT_TRUE(rel->MakeRelative());
    const SkeletonKey first = *rel->GetTrack(0)->GetKey(0);
    ExpectQuaternion(first.rotation, 0, 0, 0, 0);
    EXPECT_EQ(first.translation.x, 0);
    EXPECT_EQ(first.scale.x, 0);
    EXPECT_FLOAT_EQ(rel->GetTrack(0)->GetKey(1)->translation.x, 9);
    // A second subtraction would damage the differences, so the call refuses and changes nothing.
    EXPECT_FALSE(rel->MakeRelative());
    EXPECT_FLOAT_EQ(rel->GetTrack(0)->GetKey(1)->translation.x, 9);  // changed once

    base->BuildFrameMap(skin);
    rel->BuildFrameMap(skin);
    SkeletonAnimPlayer pb, pr, out;
    pb.SetAnimation(base.get());
    pb.Sample(1, false);
    pr.SetAnimation(rel.get());
    pr.Sample(1, false);
    out.SetAnimation(base.get());
    ASSERT_TRUE(out.Add(pb, pr));
    // The base pose at 10 plus the difference of 9. The rotation difference is zero in all four
    // parts, so adding it leaves the base's identity.
    EXPECT_FLOAT_EQ(out.GetBonePose(0)->translation.x, 19);
    ExpectQuaternion(out.GetBonePose(0)->rotation, 0, 0, 0, 1);
}

TEST(DcSkeletonAnimation, ReduceKeysKeepsTheEndsOfStillRuns)
{
    DcSkeletonAnimation anim;
    anim.AllocateTracks(1, 4);
    SkeletonTrack* t = anim.GetTrack(0);
    t->Init(0, "x", 5);
    const float xs[5] = {0, 0, 0, 5, 5};
    for (int k = 0; k < 5; ++k) {
        t->GetKey(k)->time = static_cast<float>(k);
        t->GetKey(k)->translation = Vec3(xs[k], 0, 0);
    }
    // Keys at times 0, 2 and 3 remain. Without the key at 2, sampling would slide from 0 to 5
    // between times 0 and 3 and give 2.5 at 1.5, where the original holds 0.
    anim.ReduceKeys(0.001f);
    // The middle of the first still run goes, its last key stays; the
    // trailing run needs no end key, since the last key holds anyway.
    ASSERT_EQ(t->GetKeyCount(), 3);
    EXPECT_EQ(t->GetKey(1)->time, 2);
    EXPECT_EQ(t->GetKey(2)->time, 3);
}

TEST(UVTrack, HoldKeepsTheEarlierKey)
{
    DcUVAnimData data;
    data.AllocateTracks(1, 3);
    UVTrack* track = data.GetTrack(0);
    track->Init(1, 2, 0, 3);
    for (int k = 0; k < 3; ++k) {
        track->GetKey(k)->time = static_cast<float>(k);
        track->GetKey(k)->offset[0] = 10.0f * k;
    }
    struct Case {
        int hold;
        float time;
        float u;
    };
    // A NaN time, met with the search part way along, takes the first key
    // rather than blending into NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With hold on, a time exactly on the middle key still gives the key before it (time 1 gives
    // 0), while the last key's time gives the last key. The cases share one track and its search
    // position, so their order is part of the test: 1 after 5 searches backwards, and NaN comes
    // right after 1.5.
    const Case cases[] = {
        {1, 0, 0}, {1, 0.5f, 0}, {1, 1.5f, 10}, {1, 2, 20}, {1, 5, 20}, {1, 1, 0},
        {0, 0.5f, 5}, {0, 1.5f, 15}, {0, nan, 0}, {0, 2, 20},
    };
    for (const Case& c : cases) {
        track->Hold = static_cast<uint8_t>(c.hold);
        Quaternion q;
        float scale[2], offset[2];
        ASSERT_TRUE(track->Sample(c.time, &q, scale, offset));
        EXPECT_FLOAT_EQ(offset[0], c.u) << "hold " << c.hold << " at " << c.time;
    }
    // Declared after the data, so it is destroyed first and never outlives what it is bound to.
    DcUVAnimation state;
    state.Bind(&data);
    ASSERT_EQ(state.GetTrackCount(), 1);
    EXPECT_EQ(state.GetTrack(0)->atomicIndex, 1);
    EXPECT_EQ(state.GetTrack(0)->materialIndex, 2);
    track->Hold = 0;
    // The data lasts 3, so 3.5 wraps to 0.5, and the wrapped time is returned. The offset is then
    // half of 10.
    EXPECT_FLOAT_EQ(state.SetTime(3.5f, true), 0.5f);
    EXPECT_FLOAT_EQ(state.GetTrack(0)->offset[0], 5);
    EXPECT_EQ(state.GetTrack(1), nullptr);
}

TEST(SkinState, BoneOverridesTurnAndScaleOnlyTheirFrame)
{
    Tree t;
    SkinState state;
    ASSERT_TRUE(state.Bind(t.r, nullptr));
    auto anim = Animation({"A", "A1"});
    state.GetPlayer()->SetAnimation(anim.get());
    state.GetPlayer()->Sample(0, false);  // identity rotations, unit scales, no moves
    auto set = RefPtr<BoneOverrideSet>::Adopt(new BoneOverrideSet());
    BoneOverrideSet::BoneOverride entry;
    entry.name = "a";
    entry.SetScale(Vec3(3, 0.01f, 1));  // y is held at 0.1
    entry.SetRotation(0, 0, 90);
    // The entry is complete before it is stored, since push_back copies it. Its lower-case name
    // still has to match frame A.
    set->Entries().push_back(entry);
    state.SetBoneOverrides(set.Get());
    state.UpdateMatrices();
    // A's local turned 90 degrees about z; its world also scaled.
    Vec3 x;
    t.a->Local.TransformNormal(x, Vec3(1, 0, 0));
    // Only the size is checked, so the test does not depend on which way a positive angle turns.
    EXPECT_NEAR(std::fabs(x.y), 1, 1e-5f);
    EXPECT_NEAR(x.x, 0, 1e-5f);
    t.a->World.TransformNormal(x, Vec3(1, 0, 0));
    // The scale shows in the world matrix but not in the local one checked above, and this is what
    // keeps it from reaching the children.
    EXPECT_NEAR(std::fabs(x.y), 3, 1e-5f);
    Vec3 y;
    t.a->World.TransformNormal(y, Vec3(0, 1, 0));
    EXPECT_NEAR(std::sqrt(y.x * y.x + y.y * y.y), 0.1f, 1e-5f);
    // The child follows the turn (through its local x parent) but not the scale.
    t.a1->World.TransformNormal(x, Vec3(1, 0, 0));
    // A length of 1, not 3, shows that A's scale stopped at A, while the next check shows that its
    // turn was passed on.
    EXPECT_NEAR(std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z), 1, 1e-5f);
    EXPECT_NEAR(std::fabs(x.y), 1, 1e-5f);
}
