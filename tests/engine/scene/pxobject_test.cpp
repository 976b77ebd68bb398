/*
 * Exercises the scene object tree through its public interface: markup loading and saving,
 * reference counting, draw order, visibility, transforms, events, cloning and file access. The
 * tests build small trees in memory or from XML text, act on them, and compare properties, saved
 * text or the records kept by Log(). The fixture holds a PrototypeScope around each test body,
 * because loading and CreateChild make objects from type names. Log() is shared by the objects of
 * a test, so its counts add up from step to step and the expected numbers depend on the order of
 * the steps.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Vexo/files/filesystem.h"
#include "Vexo/markup/markupnode.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/track.h"
#include "scenetesting.h"

namespace {

// A failed parse is recorded with EXPECT rather than ASSERT, because the fatal form can only be
// used in functions returning void. The node is returned either way, so a caller may go on with a
// partly read document.
MarkupNode ParseDocument(const std::string& xml)
{
    MarkupNode node;
    size_t position = 0;
    EXPECT_TRUE(node.ParseXml(xml, &position)) << xml;
    return node;
}

// Save fills a node it is given, so the root element is created here under the object's own type
// name. That makes the text complete enough to go back through ParseDocument and Load.
std::string SaveText(PxObject& object)
{
    MarkupNode node(object.GetTypeName());
    EXPECT_TRUE(object.Save(node));
    std::string text;
    node.WriteXml(text, 0);
    return text;
}

// Looks at direct children only and returns the first match, or null. The pointer refers into the
// given node, so it is good only while that node lives and its children are left alone.
const MarkupNode* Find(const MarkupNode& node, const char* name)
{
    for (const MarkupNode& child : node.Children())
        if (child.Name() == name)
            return &child;
    return nullptr;
}

class SceneObjectTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this scope starts before the test body and
    // ends after the body's local objects are gone.
    PrototypeScope prototypes;
};

// The values are picked for the checks that use them. 1.23456789 has more digits than the writer
// keeps, the Unknown element sits between two Dummies to show that loading goes on after it, and
// only the second Dummy has a Rotation.
const char* const kGroupXml = R"(<Group>
  <Name>root</Name>
  <NoAlphaSort>1</NoAlphaSort>
  <Objects>
    <Dummy>
      <Name>first</Name>
      <ShowTime>2</ShowTime>
      <Tracks>
        <Duration>2</Duration>
        <Loopable>1</Loopable>
        <AutoPlay>1</AutoPlay>
        <RandomStart>0</RandomStart>
        <PlaySpeed>1.5</PlaySpeed>
        <Track><Name>Position</Name><Type>3</Type><Lerp>1</Lerp>
          <Key>0 0 0 0</Key><Key>1 1.23456789 2 3</Key></Track>
        <Track><Name>Scale</Name><Type>1</Type><Lerp>2</Lerp><Key>0 1</Key><Key>2 3</Key></Track>
        <Events><Event><Time>0.5</Time><Name>say</Name><Data>hello world</Data></Event></Events>
      </Tracks>
      <Child>
        <Objects>
          <Dummy><Name>attached</Name><Position>0 1 0</Position></Dummy>
        </Objects>
      </Child>
      <Position>1.23456789 -2 3</Position>
      <Scale>2</Scale>
    </Dummy>
    <Unknown><Name>skipped</Name></Unknown>
    <Dummy><Name>second</Name><Rotation>0 0.7071068 0 0.7071068</Rotation></Dummy>
  </Objects>
</Group>)";

// The round trip compares the second save with the first, not with the source text. The source
// holds an element that is dropped and digits that are rounded, so only text that has been through
// the writer once can be expected to repeat itself.
TEST_F(SceneObjectTest, AGroupOfDummiesSurvivesASaveAndALoad)
{
    MarkupNode source = ParseDocument(kGroupXml);
    PxObjectList group;
    ASSERT_TRUE(group.Load(source));
    ASSERT_EQ(group.GetChildCount(), 2);  // the unknown element is skipped
    EXPECT_EQ(group.Name, "root");
    EXPECT_TRUE(group.NoAlphaSort);

    auto* first = dynamic_cast<Dummy*>(group.GetChildAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, "first");
    EXPECT_EQ(first->ShowTime, 2);
    // Loading keeps full float precision; the shortening to 1.23457 happens only on writing and
    // would be too far off to pass this comparison.
    EXPECT_FLOAT_EQ(first->GetPosition().x, 1.23456789f);
    EXPECT_EQ(first->GetScale(), 2.0f);
    EXPECT_EQ(first->Anim().GetTrackCount(), 2);
    EXPECT_TRUE(first->Anim().IsPlaying());
    ASSERT_EQ(first->Anim().Events().size(), 1u);
    EXPECT_EQ(first->Anim().Events()[0].Data, "hello world");
    ASSERT_NE(first->GetChildList(), nullptr);
    ASSERT_EQ(first->GetChildList()->GetChildCount(), 1);
    // The owner entity of an attached object is the Dummy that carries the list, not the list
    // itself.
    EXPECT_EQ(first->GetChildList()->GetChildAt(0)->GetOwnerEntity(), first);
    EXPECT_TRUE(group.GetChildAt(1)->HasRotation);

    // What is written reads back to the same document; floats keep the
    // 6-digit text form.
    const std::string saved = SaveText(group);
    // Kept in a variable of its own because the key order check further down holds references into
    // it.
    MarkupNode again = ParseDocument(saved);
    PxObjectList copy;
    ASSERT_TRUE(copy.Load(again));
    EXPECT_EQ(SaveText(copy), saved);
    EXPECT_NE(saved.find("<Position>1.23457 -2 3</Position>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Key>1 1.23457 2 3</Key>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Lerp>2</Lerp>"), std::string::npos);
    EXPECT_EQ(saved.find("skipped"), std::string::npos);

    // Key order of a saved Dummy: base properties, Tracks, Child, then the
    // animatable values.
    const MarkupNode& objects = *Find(again, "Objects");
    std::vector<std::string> names;
    for (const MarkupNode& key : objects.ChildAt(0).Children())
        names.push_back(key.Name());
    // Show appears although the source never gave it, so the writer adds it by itself. Rotation is
    // absent because this Dummy never received one.
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "ShowTime", "Tracks", "Child", "Show", "Position", "Scale"}));
}

// What decides is whether a rotation was ever set, not its value: the identity rotation 0 0 0 1 is
// left out of the first save and written in the second.
TEST_F(SceneObjectTest, ASavedDummyCarriesRotationOnlyAfterARotation)
{
    Dummy dummy;
    MarkupNode plain("Dummy");
    dummy.Save(plain);
    EXPECT_NE(Find(plain, "Position"), nullptr);
    EXPECT_NE(Find(plain, "Scale"), nullptr);
    EXPECT_EQ(Find(plain, "Rotation"), nullptr);
    EXPECT_EQ(Find(plain, "Tracks"), nullptr);  // no tracks, no events
    EXPECT_EQ(Find(plain, "Child"), nullptr);

    dummy.SetRotation(Quaternion(0, 0, 0, 1));
    MarkupNode rotated("Dummy");
    dummy.Save(rotated);
    ASSERT_NE(Find(rotated, "Rotation"), nullptr);
    EXPECT_EQ(Find(rotated, "Rotation")->Value(), "0 0 0 1");

    // An attached list without children is not written either.
    Dummy withList;
    // Creates the list but puts nothing in it, so the save has to look at the number of children
    // and not just at whether a list exists.
    withList.GetOrCreateChild();
    MarkupNode node("Dummy");
    withList.Save(node);
    EXPECT_EQ(Find(node, "Child"), nullptr);
}

TEST_F(SceneObjectTest, CreationByNameIsExactAndAnEqualPairReplacesInPlace)
{
    EXPECT_EQ(CreateObjectByTypeName("dummy"), nullptr);
    EXPECT_EQ(CreateObjectByTypeName(""), nullptr);
    EXPECT_EQ(CreateObjectByTypeName(nullptr), nullptr);
    PxObject* made = CreateObjectByTypeName("Dummy");
    ASSERT_NE(made, nullptr);
    // A newly created object carries only its creation reference, which belongs to the caller; the
    // single Release below gives it up.
    EXPECT_EQ(made->RefCount(), 1);
    EXPECT_STREQ(made->GetTypeName(), "Dummy");
    made->Release();

    // A class with the Dummy's pair replaces it at the same position.
    class OtherDummy : public Dummy {
    public:
        // GetTypeId is not overridden, so the id pair stays that of Dummy while the name differs.
        // This lets the test tell registration, which goes by the pair, from creation, which goes
        // by the name.
        const char* GetTypeName() const override { return "Other"; }
        PxObject* Clone() const override { return new OtherDummy(); }
    };
    const int count = GetPrototypeCount();
    // Stays -1 if no prototype is called Dummy, which the ASSERT below catches before the value is
    // used as an index.
    int position = -1;
    for (int i = 0; i < count; ++i)
        if (std::string(GetPrototypeAt(i)->GetTypeName()) == "Dummy")
            position = i;
    ASSERT_GE(position, 0);
    RegisterPrototype(new OtherDummy());
    EXPECT_EQ(GetPrototypeCount(), count);
    EXPECT_STREQ(GetPrototypeAt(position)->GetTypeName(), "Other");
    // The old name went away with the prototype it belonged to, so Dummy can no longer be created
    // even though the pair is still registered.
    EXPECT_EQ(CreateObjectByTypeName("Dummy"), nullptr);
    PxObject* other = CreateObjectByTypeName("Other");
    ASSERT_NE(other, nullptr);
    other->Release();
}

// An object's own type must match on both numbers, while ancestors match on the id alone. For
// TestObject (200, 16), {200, 0} fails on the parent number but {16, 99} passes. Orphan (300, 250)
// still matches 250, its direct parent id, but the walk ends there because 250 is not registered.
// So {16, 0} fails although the C++ class derives from Dummy.
TEST_F(SceneObjectTest, IsKindOfWalksOnlyRegisteredParents)
{
    class Orphan : public Dummy {
    public:
        PxTypeId GetTypeId() const override { return PxTypeId{300, 250}; }
        const char* GetTypeName() const override { return "Orphan"; }
        PxObject* Clone() const override { return new Orphan(); }
    };
    TestObject test;  // (200, 16)
    Orphan orphan;    // (300, 250), 250 never registered
    PxObjectList list;
    struct Case {
        const PxObject* object;
        PxTypeId t;
        bool expected;
    };
    const Case cases[] = {
        {&test, {200, 16}, true},  {&test, {16, 0}, true},     {&test, {16, 99}, true},  // only the id counts above
        {&test, {200, 0}, false},  {&test, {0, 0}, false},     {&test, {1, 0}, false},
        {&orphan, {250, 0}, true}, {&orphan, {16, 0}, false},  {&list, {1, 0}, true},
        {&list, {0, 0}, false},    {&orphan, {300, 250}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object->IsKindOf(c.t), c.expected) << c.t.id << "," << c.t.parentId;
}

// A child in a list has two references: the one from its creation and the one the list took.
// RemoveChild drops just the list's and leaves the other to the caller, while RemoveAll and the
// destruction of a list drop both. The expected counts follow from this, so a changed step shifts
// the later ones.
TEST_F(SceneObjectTest, OwnershipFollowsTheTwoReferenceRule)
{
    {
        PxObjectList list;
        TestObject* kept = new TestObject();
        ASSERT_EQ(list.AdoptChild(kept), kept);
        EXPECT_EQ(kept->RefCount(), 2);
        EXPECT_FALSE(list.AddChild(kept));  // already here
        EXPECT_FALSE(list.AddChild(nullptr));
        EXPECT_TRUE(list.RemoveChild(kept));
        EXPECT_FALSE(list.RemoveChild(kept));
        EXPECT_EQ(Log().destroyed, 0);  // the caller now holds the creation reference
        EXPECT_EQ(kept->Parent, nullptr);
        // Gives up the creation reference that RemoveChild left behind; without it the object
        // would stay alive and the destroyed count would remain 0.
        kept->Release();
        EXPECT_EQ(Log().destroyed, 1);

        list.CreateChild("TestObject");
        list.CreateChild("TestObject");
        TestObject* shared = static_cast<TestObject*>(list.GetChildAt(0));
        shared->AddRef();  // somebody else holds this one
        list.RemoveAll();
        // One is the object released above, the other the unshared child. The shared one lost both
        // of the list's references but lives on through the extra AddRef.
        EXPECT_EQ(Log().destroyed, 2);
        EXPECT_EQ(shared->Parent, nullptr);
        shared->Release();
        EXPECT_EQ(Log().destroyed, 3);

        // Moving between lists keeps the object alive and carries the
        // creation reference along.
        PxObjectList other;
        PxObject* moving = list.CreateChild("TestObject");
        EXPECT_TRUE(other.AddChild(moving));
        EXPECT_EQ(list.GetChildCount(), 0);
        EXPECT_EQ(other.GetChildCount(), 1);
        EXPECT_EQ(moving->Parent, &other);
        EXPECT_EQ(moving->RefCount(), 2);
        EXPECT_EQ(Log().destroyed, 3);
        // Leaves one child in each list when the block ends. Together with the three already
        // destroyed that makes the 5 expected below.
        list.CreateChild("TestObject");
    }
    // Both lists' destruction freed their children.
    EXPECT_EQ(Log().constructed, Log().destroyed);
    EXPECT_EQ(Log().destroyed, 5);

    // Attached lists and clones are freed with their owner.
    Log().Clear();
    {
        TestObject owner;
        owner.GetOrCreateChild()->CreateChild("TestObject");
        PxObject* copy = owner.Clone();
        EXPECT_EQ(copy->GetChildList()->GetChildCount(), 1);
        // The cloned list must point at the copy; a pointer taken over from the original would
        // name the wrong owner.
        EXPECT_EQ(copy->GetChildList()->Owner, copy);
        copy->Release();
    }
    // The four are the owner, its attached child, the clone and the clone's attached child.
    // Releasing the copy frees two of them and leaving the block frees the other two.
    EXPECT_EQ(Log().constructed, 4);
    EXPECT_EQ(Log().destroyed, 4);
}

// In the sorted case the opaque b and e come first in list order, then the transparent c at depth
// 0.8, then a and d. These last two share depth 0.2 and keep their list order, so the sort must be
// stable. With NoAlphaSort set there is neither a split nor a sort.
TEST_F(SceneObjectTest, OpaqueChildrenDrawFirstThenTransparentOnesFarthestFirst)
{
    struct Child {
        const char* name;
        bool transparent;
        float depth;
        bool shown;
    };
    struct Case {
        const char* what;
        bool noAlphaSort;
        std::vector<Child> children;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"sorted", false,
         {{"a", true, 0.2f, true}, {"b", false, 0.9f, true}, {"c", true, 0.8f, true}, {"d", true, 0.2f, true},
          {"e", false, 0.1f, true}},
         {"b", "e", "c", "a", "d"}},
        {"empty", false, {}, {}},
        {"list order", true,
         {{"a", true, 0.2f, true}, {"b", false, 0.9f, true}, {"c", true, 0.8f, true}},
         {"a", "b", "c"}},
        {"hidden skipped", false,
         {{"a", true, 0.5f, false}, {"b", true, 0.4f, true}, {"c", false, 0, false}},
         {"b"}},
    };
    for (const Case& c : cases) {
        PxObjectList list;
        list.NoAlphaSort = c.noAlphaSort;
        for (const Child& spec : c.children) {
            auto* child = static_cast<TestObject*>(list.CreateChild("TestObject"));
            child->Name = spec.name;
            child->Transparent = spec.transparent;
            child->Depth = spec.depth;
            child->Show = spec.shown;
        }
        // Starts each case from an empty record, since Render adds to what earlier cases drew.
        Log().draws.clear();
        list.Render();
        EXPECT_EQ(Log().draws, c.order) << c.what;
    }

    // A transparent group is placed among its siblings by its deepest child.
    PxObjectList scene;
    auto* near = static_cast<TestObject*>(scene.CreateChild("TestObject"));
    near->Name = "near";
    near->Transparent = true;
    near->Depth = 0.5f;
    PxObjectList* group = static_cast<PxObjectList*>(scene.CreateChild("Group"));
    // The children are named in3 and in7. They are added nearest first, so seeing in7 drawn before
    // in3 shows that the group sorts its own children too.
    for (float depth : {0.3f, 0.7f}) {
        auto* child = static_cast<TestObject*>(group->CreateChild("TestObject"));
        child->Name = "in" + std::to_string(static_cast<int>(depth * 10));
        child->Transparent = true;
        child->Depth = depth;
    }
    EXPECT_FLOAT_EQ(group->GetViewDepth(), 0.7f);
    Log().draws.clear();
    scene.Render();
    // The group counts as 0.7 and so precedes near at 0.5. It draws as one unit, which puts in3
    // before near although its own depth of 0.3 is smaller.
    EXPECT_EQ(Log().draws, (std::vector<std::string>{"in7", "in3", "near"}));
}

// Hiding a group must not write to the children's Show flags. These remember which children were
// hidden on their own, so showing the group again brings back a but not b. The light and the
// animation do get switched, which is why they are checked both ways.
TEST_F(SceneObjectTest, HidingAndShowingAGroupRestoresTheShownChildren)
{
    PxObjectList group;
    auto* a = static_cast<TestObject*>(group.CreateChild("TestObject"));
    auto* b = static_cast<TestObject*>(group.CreateChild("TestObject"));
    auto* lamp = static_cast<Light*>(group.CreateChild("Light"));
    b->Show = false;  // hidden on its own
    a->Anim().Duration = 1;
    group.SetShow(false);
    EXPECT_FALSE(group.IsVisible());
    EXPECT_TRUE(a->Show);
    EXPECT_FALSE(b->Show);
    EXPECT_FALSE(lamp->IsEnabled());
    EXPECT_FALSE(a->Anim().IsPlaying());
    group.SetShow(true);
    EXPECT_TRUE(a->Show);
    EXPECT_FALSE(b->Show);
    EXPECT_TRUE(lamp->IsEnabled());
    EXPECT_TRUE(a->Anim().IsPlaying());  // showing restarted its AutoPlay clip
}

// Rule 1 shows an object from 0.25 to 0.75 with both ends included, rule 2 outside that span, and
// rule 0 at either time tried. The negative times are visible under rule 1 as well as rule 2, so
// they do not count as part of the day or the night.
TEST_F(SceneObjectTest, ShowTimeGatesDrawingByTheSceneTimeOfDay)
{
    // Declared before the scene, which is given its address, so that it is destroyed after the
    // scene.
    TestWorld world;
    Area scene;
    scene.SetSceneWorld(&world);
    auto* object = static_cast<TestObject*>(scene.CreateChild("TestObject"));
    ASSERT_EQ(object->Scene, &scene);
    struct Case {
        int showTime;
        float time;
        bool visible;
    };
    const Case cases[] = {
        {1, 0.25f, true}, {1, 0.75f, true}, {1, 0.8f, false}, {1, 0.1f, false}, {1, -1, true},
        {2, 0.25f, false}, {2, 0.8f, true}, {2, -0.5f, true}, {0, 0.8f, true}, {0, 0.5f, true},
    };
    for (const Case& c : cases) {
        object->ShowTime = c.showTime;
        scene.SetTimeOfDay(c.time);
        EXPECT_EQ(object->IsVisible(), c.visible) << c.showTime << " at " << c.time;
    }
    // Outside a scene any rule shows.
    TestObject loose;
    loose.ShowTime = 1;
    EXPECT_TRUE(loose.IsVisible());
    scene.RemoveAll();

    // "ShowTime" 3 (or junk) keeps the previous value.
    for (const char* text : {"3", "-1", ""}) {
        // A new object for each text, so that the 1 checked below cannot be left over from the
        // pass before. The empty text matters as well: it must not be read as 0.
        Dummy dummy;
        dummy.ShowTime = 1;
        MarkupNode node = ParseDocument(std::string("<Dummy><ShowTime>") + text + "</ShowTime></Dummy>");
        dummy.Load(node);
        EXPECT_EQ(dummy.ShowTime, 1) << text;
    }
}

// For a list being reloaded, an Objects element states the full set of children, even when that
// set is empty, while its absence says nothing about them.
TEST_F(SceneObjectTest, AnEmptyObjectsElementRemovesEveryChildAMissingOneKeepsThem)
{
    PxObjectList list;
    list.CreateChild("TestObject");
    list.CreateChild("TestObject");
    MarkupNode missing = ParseDocument("<Group><Name>x</Name></Group>");
    list.Load(missing);
    EXPECT_EQ(list.GetChildCount(), 2);
    MarkupNode empty = ParseDocument("<Group><Objects></Objects></Group>");
    list.Load(empty);
    EXPECT_EQ(list.GetChildCount(), 0);
    EXPECT_EQ(Log().destroyed, 2);
    // What the writer makes of an empty list reads back as empty.
    list.CreateChild("TestObject");
    PxObjectList blank;
    MarkupNode written("Group");
    // The writer has to put out an Objects element even with no children. If it left the element
    // out, the reload below would keep the child just created.
    blank.Save(written);
    std::string text;
    written.WriteXml(text, 0);
    MarkupNode reread = ParseDocument(text);
    list.Load(reread);
    EXPECT_EQ(list.GetChildCount(), 0) << text;
}

// The flag governs the list's own values as well as the children's. Without it, neither the list
// nor the child takes Show 0; with it, both are hidden and the child also moves to 1 2 3.
TEST_F(SceneObjectTest, AListPassesAnimatableKeysOnOnlyWithInheritPublish)
{
    for (bool publish : {false, true}) {
        PxObjectList list;
        list.InheritPublish = publish;
        auto* child = static_cast<Dummy*>(list.CreateChild("Dummy"));
        MarkupNode values = ParseDocument("<v><Show>0</Show><Position>1 2 3</Position></v>");
        // With false as second argument the values are read from the node into the objects.
        list.SerializeAnimatable(values, false);
        EXPECT_EQ(list.Show, !publish);
        EXPECT_EQ(child->GetPosition() == Vec3(1, 2, 3), publish);
        EXPECT_EQ(child->Show, !publish);
    }
}

TEST_F(SceneObjectTest, TransformsPropagateThroughListsAndAttachedListsLazily)
{
    // SetScale ignores non-positive values and rescales by the ratio.
    Dummy dummy;
    // Because a new scale is applied as a ratio to the old one, accepting 0 would flatten the
    // matrix and leave the next call dividing by zero. NAN and INFINITY would spoil it just as
    // lastingly.
    for (float s : {0.0f, -1.0f, NAN, INFINITY})
        dummy.SetScale(s);
    EXPECT_EQ(dummy.GetScale(), 1.0f);
    // Depth sorting without an active camera puts every dummy at 0.
    if (!DcCamera::Active()) {
        EXPECT_EQ(dummy.GetViewDepth(), 0.0f);
    }
    dummy.SetScale(4);
    // Going from 4 to 2 multiplies the matrix by 0.5, so the entry runs 1, 4, 2. Applying the
    // scale without regard to the old one would give 8.
    dummy.SetScale(2);
    EXPECT_FLOAT_EQ(dummy.GetTransform().m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(dummy.LocalTransform.m[1][1], 2.0f);

    // SetRotation rebuilds only the 3x3 part; the scale field stays.
    dummy.SetPosition(Vec3(5, 6, 7));
    dummy.SetRotation(Quaternion(0, 0, 0, 2));  // normalised
    // The rebuilt part carries no scale: this entry was 2 before the rotation and is 1 now, while
    // GetScale still answers 2.
    EXPECT_FLOAT_EQ(dummy.GetTransform().m[0][0], 1.0f);
    EXPECT_EQ(RowOf(dummy.GetTransform(), 3), Vec3(5, 6, 7));
    EXPECT_EQ(dummy.GetScale(), 2.0f);

    // A list gives every child LocalTransform x M.
    PxObjectList group;
    auto* child = static_cast<Dummy*>(group.CreateChild("Dummy"));
    child->SetPosition(Vec3(1, 0, 0));
    Matrix move;
    // Translation lies in the fourth row. The expected 11 is the child's own 1 plus this 10, which
    // relies on a default Matrix being the identity.
    move.m[3][0] = 10;
    group.SetTransform(move);
    EXPECT_EQ(RowOf(child->GetTransform(), 3), Vec3(11, 0, 0));
    EXPECT_EQ(child->GetPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(RowOf(group.GetTransform(), 3), Vec3(10, 0, 0));

    // An attached list learns its owner's new transform at the next update.
    Dummy owner;
    auto* attached = static_cast<Dummy*>(owner.GetOrCreateChild()->CreateChild("Dummy"));
    attached->SetPosition(Vec3(0, 1, 0));
    owner.SetPosition(Vec3(0, 0, 5));
    EXPECT_TRUE(owner.ChildTransformDirty);
    // Still the old place: moving the owner only marks the attached list as out of date, and
    // Update passes the transform on and clears the mark. Code that reads an attached object
    // between the two sees the earlier position.
    EXPECT_EQ(RowOf(attached->GetTransform(), 3), Vec3(0, 1, 0));
    owner.Update(0.1f);
    EXPECT_FALSE(owner.ChildTransformDirty);
    EXPECT_EQ(RowOf(attached->GetTransform(), 3), Vec3(0, 1, 5));
    EXPECT_EQ(attached->GetOwnerEntity(), &owner);
    // Positions of attached objects are relative to the owner.
    attached->SetPosition(Vec3(1, 0, 0));
    // The setter takes effect at once, without another Update, because the list already knows the
    // owner's transform: 1 0 0 plus the owner's 0 0 5.
    EXPECT_EQ(RowOf(attached->GetTransform(), 3), Vec3(1, 0, 5));
    EXPECT_EQ(attached->GetPosition(), Vec3(1, 0, 0));
}

// The log entries read receiver, event, sender. The event climbs from inner through the attached
// list and owner to the top group, and only the group answers. Null is passed as sender both
// times: on the way up the poster's name takes its place, while an object without a parent
// receives the event with the sender still empty.
TEST_F(SceneObjectTest, EventsTravelUpToTheTopReceiver)
{
    TestGroup top;
    auto* owner = static_cast<Dummy*>(top.CreateChild("Dummy"));
    owner->Name = "owner";
    auto* inner = static_cast<TestObject*>(owner->GetOrCreateChild()->CreateChild("TestObject"));
    inner->Name = "inner";
    PxEvent event;
    event.Name = "ping";
    EXPECT_TRUE(inner->PostEvent(event, nullptr));
    ASSERT_EQ(Log().events.size(), 1u);
    EXPECT_EQ(Log().events[0], "group:ping:inner");  // the sender is the poster

    // With no parent the object answers itself.
    TestObject loose;
    loose.Name = "loose";
    loose.PostEvent(event, nullptr);
    EXPECT_EQ(Log().events.back(), "loose:ping:");
}

TEST_F(SceneObjectTest, RenderStatsAddUpOverChildrenAndAttachedLists)
{
    class Counting : public Dummy {
    public:
        void GetRenderStats(int32_t c[4]) const override
        {
            // Has to come before the additions, because it clears the array and would wipe them
            // out.
            Dummy::GetRenderStats(c);  // clears, then the attached list adds
            c[0] += 1;
            c[3] += 2;
        }
    };
    PxObjectList group;
    group.AdoptChild(new Counting());
    auto* outer = static_cast<Counting*>(group.AdoptChild(new Counting()));
    outer->GetOrCreateChild()->AdoptChild(new Counting());
    int32_t c[4] = {5, 5, 5, 5};  // a list adds to what it is given
    group.GetRenderStats(c);
    // Each of the three Counting objects adds 1 here and 2 to the last entry, giving 3 and 6 on
    // top of the initial 5. Since a Dummy clears the array it gets, the list cannot hand its own
    // array straight to its children, or the 5 would be lost.
    EXPECT_EQ(c[0], 5 + 3);
    EXPECT_EQ(c[1], 5);
    EXPECT_EQ(c[3], 5 + 6);
}

// Name and Show of the group itself fall back to their defaults in the clone, but NoAlphaSort is
// carried over. The children are separate objects that keep their names, point to the new list as
// parent and hold the usual two references.
TEST_F(SceneObjectTest, ACloneOfAGroupHasDefaultsAndClonedChildren)
{
    PxObjectList group;
    group.Name = "g";
    group.Show = false;
    group.NoAlphaSort = true;
    group.CreateChild("Dummy")->Name = "one";
    PxObject* copy = group.Clone();
    auto* list = static_cast<PxObjectList*>(copy);
    EXPECT_EQ(list->Name, "");
    EXPECT_TRUE(list->Show);
    EXPECT_TRUE(list->NoAlphaSort);
    ASSERT_EQ(list->GetChildCount(), 1);
    EXPECT_EQ(list->GetChildAt(0)->Name, "one");
    EXPECT_EQ(list->GetChildAt(0)->Parent, list);
    EXPECT_EQ(list->GetChildAt(0)->RefCount(), 2);
    EXPECT_NE(list->GetChildAt(0), group.GetChildAt(0));
    copy->Release();
}

TEST_F(SceneObjectTest, StripUnchangedPropertiesKeepsPositionScaleAndChanges)
{
    MarkupNode node = ParseDocument(
        "<Dummy><Name>a</Name><ShowTime>0</ShowTime><Position>0 0 0</Position><Scale>1</Scale>"
        "<Show>1</Show><Tracks><Duration>1</Duration></Tracks></Dummy>");
    MarkupNode reference = ParseDocument(
        "<Dummy><Name>b</Name><ShowTime>0</ShowTime><Position>0 0 0</Position><Scale>1</Scale>"
        "<Show>1</Show><Tracks><Duration>1</Duration></Tracks></Dummy>");
    // ShowTime and Show are equal in both documents and go. Name stays because a differs from b.
    // Position, Scale and Tracks stay although they are equal too. Four elements are left, which
    // is also the number returned here.
    EXPECT_EQ(StripUnchangedProperties(node, reference), 4);
    std::vector<std::string> left;
    for (const MarkupNode& child : node.Children())
        left.push_back(child.Name());
    EXPECT_EQ(left, (std::vector<std::string>{"Name", "Position", "Scale", "Tracks"}));
}

// A position is read up to the first part that is no number and the rest become 0, so "1 b 3"
// gives 1 0 0 and the 3 is not reached. A scale that is unreadable, negative or nan leaves the
// default 1. 1e999 is too large for a float and becomes FLT_MAX, which is finite and therefore
// accepted. Load reports success in all these cases.
TEST_F(SceneObjectTest, BadValuesLoadAsTheirTextFormsGiveThem)
{
    struct Case {
        const char* xml;
        Vec3 position;
        float scale;
    };
    const Case cases[] = {
        {"<Dummy><Position>abc</Position><Scale>x</Scale></Dummy>", {0, 0, 0}, 1},
        {"<Dummy><Position>1 b 3</Position><Scale>-2</Scale></Dummy>", {1, 0, 0}, 1},
        {"<Dummy><Position>1e30 2 3</Position><Scale>1e30</Scale></Dummy>", {1e30f, 2, 3}, 1e30f},
        {"<Dummy><Position>4 5 6</Position><Scale>nan</Scale></Dummy>", {4, 5, 6}, 1},
        {"<Dummy><Position>7 8 9</Position><Scale>1e999</Scale><Extra><a/></Extra></Dummy>", {7, 8, 9}, FLT_MAX},
    };
    for (const Case& c : cases) {
        Dummy dummy;
        MarkupNode node = ParseDocument(c.xml);
        EXPECT_TRUE(dummy.Load(node)) << c.xml;
        EXPECT_EQ(dummy.GetPosition(), c.position) << c.xml;
        EXPECT_EQ(dummy.GetScale(), c.scale) << c.xml;
    }
    Dummy dummy;
    MarkupNode node = ParseDocument("<Dummy><Rotation>nan 0 0 1</Rotation></Dummy>");
    dummy.Load(node);  // no crash; the rotation is what the text gives
    // Only the flag is checked, since a NaN compares unequal even to itself.
    EXPECT_TRUE(dummy.HasRotation);
}

TEST_F(SceneObjectTest, DeepNestingIsCutAtTheLimitAndManySiblingsLoad)
{
    // Groups nested far deeper than the limit, built directly (the XML
    // reader refuses such depth on its own).
    const int kDepth = 2000;
    MarkupNode root("Group");
    MarkupNode* at = &root;
    for (int i = 0; i < kDepth; ++i) {
        // Even steps add a Dummy and descend into its Child element, odd steps add a Group, so the
        // current node can hold an Objects element at the start of every step. Each node gets just
        // one child, so the pointer kept here is not disturbed by later additions.
        MarkupNode* objects = &at->AddChild("Objects");
        at = &objects->AddChild(i % 2 ? "Group" : "Dummy");
        if (i % 2 == 0)
            at = &at->AddChild("Child");
    }
    PxObjectList list;
    EXPECT_TRUE(list.Load(root));
    int levels = 0;
    for (PxObject* o = list.GetChildAt(0); o; ++levels) {
        // A Group is itself the list to descend into, whereas a Dummy only carries one. Where
        // neither yields a list or a first child, the chain was cut and the count ends.
        PxObjectList* next = dynamic_cast<PxObjectList*>(o);
        if (!next)
            next = o->GetChildList();
        o = next ? next->GetChildAt(0) : nullptr;
    }
    EXPECT_GT(levels, 10);
    // Load still returns true for the cut tree, so the depth reached is the only sign that the
    // limit took effect.
    EXPECT_LE(levels, PxObjectList::kMaxNesting);
    std::string saved = SaveText(list);  // writing is bounded the same way
    EXPECT_FALSE(saved.empty());

    // A hostile XML text nested 10,000 deep reads as far as the reader goes.
    std::string xml;
    for (int i = 0; i < 10000; ++i)
        xml += "<Group><Objects>";
    MarkupNode hostile;
    // None of these tags is ever closed, so the results of parsing and loading are left unchecked;
    // the point is that both calls return.
    hostile.ParseXml(xml);
    PxObjectList other;
    other.Load(hostile);

    // 100,000 siblings.
    MarkupNode wide("Group");
    MarkupNode& objects = wide.AddChild("Objects");
    objects.Reserve(100000);
    for (int i = 0; i < 100000; ++i)
        objects.AddChild("TestObject");
    PxObjectList many;
    ASSERT_TRUE(many.Load(wide));
    EXPECT_EQ(many.GetChildCount(), 100000);
    many.Update(0.016f);
    EXPECT_EQ(Log().updates, 100000);
    many.RemoveAll();
    EXPECT_EQ(Log().destroyed, Log().constructed);
}

TEST_F(SceneObjectTest, FilesLoadAndSaveInTheirOwnFolder)
{
    char folder[] = "/tmp/sceneobjXXXXXX";
    // mkdtemp replaces the six X characters in place, which is why folder is a writable array and
    // not a pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/group.xml";
    const std::string before = FileSystem::GetCurrentDirectory();
    for (bool binary : {false, true}) {
        PxObjectList group;
        group.CreateChild("Dummy")->Name = "saved";
        ASSERT_TRUE(group.SaveToFile(path, binary));
        PxObjectList loaded;
        // The same path serves both passes and LoadFromFile is not told which form to expect, so
        // it has to work that out from the file.
        ASSERT_TRUE(loaded.LoadFromFile(path));
        ASSERT_EQ(loaded.GetChildCount(), 1);
        EXPECT_EQ(loaded.GetChildAt(0)->Name, "saved");
        // Saving and loading may switch folders while they work, but must put the process's
        // current directory back.
        EXPECT_EQ(FileSystem::GetCurrentDirectory(), before);
    }
    PxObjectList untouched;
    untouched.Name = "kept";
    EXPECT_FALSE(untouched.LoadFromFile(std::string(folder) + "/missing.xml"));
    // A load that fails because the file is missing must leave the object as it was.
    EXPECT_EQ(untouched.Name, "kept");
    // The file goes first because rmdir removes only empty folders.
    std::remove(path.c_str());
    rmdir(folder);
}

}  // namespace
