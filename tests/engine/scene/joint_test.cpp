// Joints on the skinned strip's bones: the axis remapping, scale, turn and
// offset against the bone's matrix, the XML keys, names within a list,
// objects hung on a joint, free-standing joints and "create_at_joint".
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/device/debugoutput.h"
#include "engine/scene/area.h"
#include "engine/scene/entity.h"
#include "engine/scene/joint.h"
#include "engine/scene/jointlist.h"
#include "engine/scene/pxeventdispatcher.h"
#include "entitytesting.h"
#include "scenetesting.h"
#include "support/recordingdxdevice.h"
#include "templatetesting.h"

namespace {

// Builds the expected rows: a bone's row times the joint's scale, where a negative s also turns
// the axis round, as -2 does for AxisX "-x" at Scale 2.
Vec3 Scaled(const Vec3& v, float s)
{
    return Vec3(v.x * s, v.y * s, v.z * s);
}

// The tolerance is absolute, because turning and scaling a bone's row rounds in float and an exact
// comparison would fail on the last digits. The text names the case and the row in a failure.
void ExpectNear(const Vec3& a, const Vec3& b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Members are destroyed in reverse order, so the entity goes before the device on which its model
// was loaded. Keep the device declared first.
class JointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Init(nullptr));
        // The strip bent by its animation, turned and moved, so that the
        // bone's matrix has nothing trivial about it.
        entity = RefPtr<Entity>::Adopt(ReadEntity(
            "<Entity><P2M>" + EntityFixture("model_strip.mdl") +
            "</P2M><AnimationSet><Animation><Name>bend</Name><NextAnim>bend</NextAnim><ANM>" +
            EntityFixture("anim_strip_bend.ska") +
            "</ANM></Animation><CurrentAnim>bend</CurrentAnim></AnimationSet>"
            "<Position>3 1 2</Position><Direction>30</Direction></Entity>"));
        ASSERT_TRUE(entity->IsLoaded());
        // A quarter of a second into "bend" the bones have left their starting pose, so a joint
        // that ignored the bone would be noticed.
        entity->Update(0.25f);
    }

    // A joint read from the keys into the entity's list.
    Joint* AddJoint(const std::string& keys)
    {
        MarkupNode node;
        EXPECT_TRUE(node.ParseXml("<JointSet><Joint>" + keys + "</Joint></JointSet>"));
        // The new joint is expected at the end of the list, at the index that was the count
        // before. The keys must therefore carry a name the list doesn't hold yet: a known name
        // updates the old joint and the count stays the same.
        const int before = entity->Joints().GetCount();
        entity->Joints().Serialize(node, false);
        EXPECT_EQ(entity->Joints().GetCount(), before + 1) << keys;
        return entity->Joints().GetAt(before);
    }

    RecordingDxDevice device;
    RefPtr<Entity> entity;
    DebugOutput::Capture quiet;
};

}  // namespace

TEST_F(JointTest, TransformRemapsScalesTurnsAndOffsetsTheBone)
{
    // Taken once for the whole test. The entity isn't updated between here and the comparisons, so
    // the bone keeps this pose.
    const Matrix bone = entity->GetBoneMatrix("Bone2");
    const Vec3 r0 = MatrixRow(bone, 0), r1 = MatrixRow(bone, 1), r2 = MatrixRow(bone, 2), p = MatrixRow(bone, 3);
    ASSERT_NE(bone, Matrix()) << "the animated bone is not at the origin";
    struct Case {
        const char* keys;
        Vec3 rows[4];
    };
    // Rows 0 to 2 are the joint's axes and row 3 its place. An unknown axis letter ("w") leaves
    // the default, and capitals are accepted. A turn of 90 degrees about y puts -r2 into row 0 and
    // r0 into row 2. The scale lengthens the axes but leaves p alone, while the offset runs along
    // the scaled axes: 0 0 1 at scale 2 ends at p + 2 * r2.
    const Case cases[] = {
        {"<Name>a</Name><BoneName>Bone2</BoneName>", {r0, r1, r2, p}},
        {"<Name>b</Name><BoneName>Bone2</BoneName><AxisX>-x</AxisX><Scale>2</Scale>",
         {Scaled(r0, -2), Scaled(r1, 2), Scaled(r2, 2), p}},
        {"<Name>c</Name><BoneName>Bone2</BoneName><AxisX>w</AxisX>", {r0, r1, r2, p}},
        {"<Name>d</Name><BoneName>Bone2</BoneName><AxisX>Y</AxisX><AxisY>-Z</AxisY><AxisZ>x</AxisZ>",
         {r1, Scaled(r2, -1), r0, p}},
        {"<Name>e</Name><BoneName>Bone2</BoneName><BoneRotation>0 90 0</BoneRotation>",
         {Scaled(r2, -1), r1, r0, p}},
        {"<Name>f</Name><BoneName>Bone2</BoneName><BoneRotation>0 0 0</BoneRotation>", {r0, r1, r2, p}},
        {"<Name>g</Name><BoneName>Bone2</BoneName><Offset>0 0 1</Offset><Scale>2</Scale>",
         {Scaled(r0, 2), Scaled(r1, 2), Scaled(r2, 2),
          Vec3(p.x + 2 * r2.x, p.y + 2 * r2.y, p.z + 2 * r2.z)}},
    };
    for (const Case& c : cases) {
        // The joints pile up in the one list, so the cases need different names; "a" is looked up
        // again after the loop.
        Joint* joint = AddJoint(c.keys);
        ASSERT_NE(joint, nullptr);
        const Matrix t = joint->GetTransform();
        for (int r = 0; r < 4; ++r)
            ExpectNear(MatrixRow(t, r), c.rows[r], std::string(c.keys) + " row " + std::to_string(r));
        // The scale must stay out of the corner element, or points sent through the matrix would
        // be divided by it.
        EXPECT_FLOAT_EQ(t(3, 3), 1.0f);
    }
    // Default axes give exactly the bone matrix, element for element.
    EXPECT_EQ(entity->Joints().FindByName("a")->GetTransform(), bone);

    // By index: the skin's first bone.
    Joint* byIndex = AddJoint("<Name>i</Name><BoneIndex>0</BoneIndex>");
    // Without a BoneName the index picks the bone.
    EXPECT_EQ(byIndex->GetTransform(), entity->GetBoneMatrixAt(0));
}

TEST_F(JointTest, KeysWriteLowerCaseAndReadBack)
{
    Joint* joint = AddJoint("<Name>k</Name><AxisX>-Y</AxisX><AxisZ>-x</AxisZ><BoneName>Bone1</BoneName>"
                            "<Scale>-1.5</Scale><Offset>1 2 3</Offset><BoneRotation>10 20 30</BoneRotation>");
    MarkupNode written("JointSet");
    entity->Joints().Serialize(written, true);
    MarkupNode* element = written.FindChild("Joint");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->FindChild("AxisX")->Value(), "-y");
    // AxisY wasn't among the keys, yet its default is written out.
    EXPECT_EQ(element->FindChild("AxisY")->Value(), "y");
    EXPECT_EQ(element->FindChild("AxisZ")->Value(), "-x");

    // This list belongs to no entity: reading only stores the values, and a bone's name isn't
    // looked up for it.
    JointList copy;
    copy.Serialize(written, false);
    ASSERT_EQ(copy.GetCount(), 1);
    const Joint& read = *copy.GetAt(0);
    EXPECT_EQ(read.Name, "k");
    EXPECT_EQ(read.AxisX, Joint::kMinusY);
    EXPECT_EQ(read.AxisZ, Joint::kMinusX);
    EXPECT_EQ(read.BoneName, "Bone1");
    EXPECT_FLOAT_EQ(read.Scale, joint->Scale);
    EXPECT_EQ(read.Offset, Vec3(1, 2, 3));
    EXPECT_EQ(read.BoneRotation, Vec3(10, 20, 30));
}

TEST_F(JointTest, OneNameMakesOneJoint)
{
    MarkupNode node;
    ASSERT_TRUE(node.ParseXml("<JointSet><Joint><Name>j</Name><BoneIndex>1</BoneIndex></Joint>"
                              "<Other><Name>x</Name></Other>"
                              "<Joint><Name>j</Name><Scale>3</Scale></Joint><Joint><Name>n</Name></Joint></JointSet>"));
    // The first "j" makes a joint with bone 1, "Other" is passed over, the second "j" finds that
    // joint and changes just its scale, and "n" makes another: two joints from three elements.
    entity->Joints().Serialize(node, false);
    ASSERT_EQ(entity->Joints().GetCount(), 2);
    const Joint* j = entity->Joints().FindByName("j");
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->BoneIndex, 1) << "kept from the first element";
    EXPECT_FLOAT_EQ(j->Scale, 3) << "read from the second";

    Joint* twin = new Joint("n");
    EXPECT_FALSE(entity->Joints().Add(twin));
    // A refused joint stays with the caller, who has to give up the creation reference himself.
    twin->Release();
}

TEST_F(JointTest, AnObjectOnAJointFollowsTheBoneFromTheNextUpdate)
{
    Joint* joint = AddJoint("<Name>hand</Name><BoneName>Bone2</BoneName><Offset>0 1 0</Offset>");
    Dummy* object = new Dummy();
    Matrix away;
    away(3, 0) = 50;
    object->SetTransform(away);
    ASSERT_TRUE(joint->AddChild(object));  // the creation reference travels with it
    EXPECT_EQ(object->LocalTransform, Matrix()) << "starts with an identity local transform";
    EXPECT_EQ(object->GetTransform(), away) << "nothing moves before the update";

    entity->Update(0.25f);
    // Exact equality holds because the local transform is identity, so the joint's matrix arrives
    // unchanged.
    EXPECT_EQ(object->GetTransform(), joint->GetTransform());
    entity->SetPosition(Vec3(-4, 0, 0));
    // A step of zero time doesn't advance the animation but still places the object anew after the
    // entity has moved.
    entity->Update(0.0f);
    EXPECT_EQ(object->GetTransform(), joint->GetTransform()) << "and keeps following";
}

TEST_F(JointTest, FreeStandingJointDoesNothingOfItsOwn)
{
    RefPtr<Joint> joint = RefPtr<Joint>::Adopt(new Joint("free"));
    joint->BoneName = "Bone2";
    joint->Offset = Vec3(1, 2, 3);
    // BoneName and Offset are both set, but without an entity there is no bone to apply them to.
    EXPECT_EQ(joint->GetTransform(), Matrix()) << "no entity: the group's own transform";
    Dummy* object = new Dummy();
    Matrix m;
    m(3, 1) = 7;
    object->SetTransform(m);
    ASSERT_TRUE(joint->AddChild(object));
    joint->Update(1.0f);
    EXPECT_EQ(object->GetTransform(), m) << "a free joint places nothing";
}

namespace {

// Adds what the event needs: a template "fx" to build from, a scene with a dispatcher, the entity
// inside that scene and a joint "tip" on it.
class JointEventsTest : public JointTest {
protected:
    void SetUp() override
    {
        JointTest::SetUp();
        ASSERT_NE(LoadTemplateFile(templates.WriteFile("fx.xml", DummyTemplate("fx"))), nullptr);
        scene.SetEventDispatcher(new PxEventDispatcher(&scene));
        // AdoptChild takes over a reference, and the fixture's RefPtr keeps its own. Without this
        // extra one the same reference would be released twice.
        entity->AddRef();
        scene.AdoptChild(entity.Get());
        joint = AddJoint("<Name>tip</Name><BoneName>Bone2</BoneName>");
    }
    // Posts the event and has the dispatcher process it at once, so the result can be checked as
    // soon as this returns. The data holds three words: the new object's name, its template and
    // the joint.
    void Post(PxObject* from, const std::string& data)
    {
        PxEvent e;
        e.Name = "create_at_joint";
        e.Data = data;
        from->PostEvent(e, nullptr);
        scene.EventDispatcher->ProcessEvents(0);
    }

    PrototypeScope prototypes;
    TemplateScope templates;
    Area scene;
    // Not a reference of its own: the joint lives in the entity's list.
    Joint* joint = nullptr;
};

}  // namespace

TEST_F(JointEventsTest, CreateAtJointHangsTheObjectOnTheNamedJoint)
{
    Post(entity.Get(), "spark fx tip");
    PxObject* spark = joint->FindChild("spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->TemplateName, "fx");
    EXPECT_EQ(spark->GetTransform(), joint->GetTransform()) << "placed at the joint";
    // The token outlives the object and tells when it is gone; the spark pointer itself must not
    // be used after the next Post.
    auto life = spark->GetLifeToken();

    Post(entity.Get(), "spark fx tip");
    EXPECT_EQ(joint->GetChildCount(), 1) << "the same name replaces";
    EXPECT_TRUE(life.expired());

    struct Case {
        const char* data;
    };
    // An unknown joint, an unknown template and a missing third word: each must leave the joint
    // with the one child it had.
    for (const Case c : {Case{"a fx nosuchjoint"}, Case{"b nosuchtemplate tip"}, Case{"c fx"}}) {
        Post(entity.Get(), c.data);
        EXPECT_EQ(joint->GetChildCount(), 1) << c.data;
    }
    // A sender that is not an entity has no joints.
    Dummy* other = new Dummy();
    scene.AdoptChild(other);
    Post(other, "d fx tip");
    EXPECT_EQ(joint->GetChildCount(), 1);
}
