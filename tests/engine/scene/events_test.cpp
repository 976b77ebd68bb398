/*
 * Drives scene events end to end: a test posts a named event with a text argument from the sender,
 * calls ProcessEvents on the scene's dispatcher, then looks at the objects it should have changed.
 * Posting just queues, so an expectation about an effect has to come after ProcessEvents. The
 * fixture shares one scene, one recording dispatcher and one sender per test. A destroyed object
 * leaves a dangling raw pointer behind, so destruction is observed through life tokens taken
 * beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/area.h"
#include "engine/scene/pxeventdispatcher.h"
#include "engine/scene/templatelibrary.h"
#include "scenetesting.h"
#include "templatetesting.h"

namespace {

// Counts SetShow calls; answers OnEvent as told, and can post a follow-up
// event while its own is offered.
class ShowCounter : public Dummy {
public:
    static constexpr PxTypeId kTypeId{202, 16};
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "ShowCounter"; }
    PxObject* Clone() const override
    {
        auto* copy = new ShowCounter();
        // CopyFrom is not overridden here, so a clone starts with an empty call list and consume
        // off, whatever the source had.
        copy->CopyFrom(*this);
        return copy;
    }
    void SetShow(bool show) override
    {
        // Recorded before the base class runs, so a call that changes nothing is seen as well.
        calls.push_back(show);
        Dummy::SetShow(show);
    }
    bool OnEvent(PxObject*, const PxEvent& event) override
    {
        // Posting from inside OnEvent adds to the queue while ProcessEvents is still working on
        // it. The follow-up names this object as its second argument, and returning true stops
        // further handling of the ping itself.
        if (event.Name == "ping") {
            PxEvent follow;
            follow.Name = "hide";
            PostEvent(follow, this);
            return true;
        }
        return consume;
    }
    std::vector<bool> calls;
    // True makes OnEvent claim the event, and then the dispatcher's built-in action does not run.
    bool consume = false;
};

// Keeps the names of events the dispatcher has no command for, in the order they were processed.
class RecordingDispatcher : public PxEventDispatcher {
public:
    using PxEventDispatcher::PxEventDispatcher;
    void OnUnknownCommand(const PxEvent& event) override { unknown.push_back(event.Name); }
    std::vector<std::string> unknown;
};

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before the template file is loaded and before any event can create objects.
        RegisterPrototype(new ShowCounter());
        // Two templates in one file, so that a test can tell by TemplateName which one a child
        // came from.
        std::string objects = DummyTemplate("fx", "<Scale>2</Scale>") + DummyTemplate("other");
        ASSERT_NE(LoadTemplateFile(templates.WriteFile("fx.xml", objects)), nullptr);
        dispatcher = new RecordingDispatcher(&scene);
        // The scene gets the dispatcher before the sender posts anything; without one PostEvent
        // returns false and Post would fail.
        scene.SetEventDispatcher(dispatcher);
        sender = new ShowCounter();
        sender->Name = "sender";
        scene.AdoptChild(sender);
    }

    // Queues an event and checks that it was accepted. The effect is not visible until
    // ProcessEvents runs.
    void Post(PxObject* from, const std::string& name, const std::string& data = "")
    {
        PxEvent e;
        e.Name = name;
        e.Data = data;
        EXPECT_TRUE(from->PostEvent(e, nullptr));
    }

    // Members are destroyed in reverse order, so the scene and its objects go before the template
    // and prototype scopes they were made from.
    PrototypeScope prototypes;
    TemplateScope templates;
    Area scene;
    RecordingDispatcher* dispatcher = nullptr;
    ShowCounter* sender = nullptr;
};

TEST_F(EventsTest, CreateChildReplacesSameName)
{
    sender->SetPosition(Vec3(5, 6, 7));
    Post(sender, "create_child", "flame fx");
    EXPECT_EQ(dispatcher->GetQueueCount(), 1);
    EXPECT_EQ(sender->GetChildList(), nullptr) << "nothing happens at posting";
    scene.EventDispatcher->ProcessEvents(0);
    ASSERT_NE(sender->GetChildList(), nullptr);
    PxObject* first = sender->GetChildList()->FindChild("flame");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->TemplateName, "fx");
    EXPECT_EQ(RowOf(first->GetTransform(), 3), Vec3(5, 6, 7)) << "placed on the sender";
    // The token does not keep the child alive, so it can show the destruction after the raw
    // pointer has become useless.
    auto life = first->GetLifeToken();

    // Same child name, different template: the count must stay 1 and the old object must go.
    Post(sender, "create_child", "flame other");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_EQ(sender->GetChildList()->GetChildCount(), 1);
    EXPECT_TRUE(life.expired()) << "the first child was destroyed";
    EXPECT_EQ(sender->GetChildList()->FindChild("flame")->TemplateName, "other");

    // Missing template or arguments: nothing.
    Post(sender, "create_child", "onlyname");
    Post(sender, "create_child", "");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_EQ(sender->GetChildList()->GetChildCount(), 1);
}

TEST_F(EventsTest, CreateAtScenePositions)
{
    Matrix m;
    // The turn gives m[0][2] a size of about 1 where an unrotated matrix has 0, so a lost rotation
    // shows in the check below.
    m.FromQuaternion(Quaternion(0, 0.7071068f, 0, 0.7071068f));
    m.m[3][0] = 1, m.m[3][1] = 2, m.m[3][2] = 3;
    sender->SetTransform(m);
    struct Case {
        const char* data;
        Vec3 position;
    };
    // The results fit a default of (0, 10000, 0) overwritten by the numbers that parse. If it is
    // still whole at the end, the sender's position is used, as in a, c and e. "d fx 4" replaces
    // just x and so counts as a real position, (4, 10000, 0).
    const Case cases[] = {
        {"a fx", Vec3(1, 2, 3)},
        {"b fx 10 20 30", Vec3(10, 20, 30)},
        {"c fx 0 10000 0", Vec3(1, 2, 3)},
        {"d fx 4", Vec3(4, 10000, 0)},
        {"e fx x y z", Vec3(1, 2, 3)},
    };
    for (const Case& c : cases) {
        Post(sender, "create_at_scene", c.data);
        scene.EventDispatcher->ProcessEvents(0);
        std::string name(1, c.data[0]);
        PxObject* obj = scene.FindChild(name);
        ASSERT_NE(obj, nullptr) << c.data;
        EXPECT_EQ(obj->Parent, &scene);
        Matrix t = obj->GetTransform();
        EXPECT_EQ(RowOf(t, 3), c.position) << c.data;
        EXPECT_NEAR(t.m[0][2], m.m[0][2], 1e-5) << "rotation kept: " << c.data;
    }
    // The object stays put when the sender moves.
    sender->SetPosition(Vec3(100, 0, 0));
    EXPECT_EQ(RowOf(scene.FindChild("a")->GetTransform(), 3), Vec3(1, 2, 3));
}

TEST_F(EventsTest, SetPropertyShowHideDestroy)
{
    PxObject* child = sender->GetOrCreateChild()->CreateChild("Dummy");
    child->Name = "kid";

    Post(sender, "set_property", "Position 1 2 3");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_EQ(sender->GetPosition(), Vec3(1, 2, 3));

    // set_property writes the field without going through SetShow, which is why the child list
    // keeps its own flag.
    Post(sender, "set_property", "Show 0");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_FALSE(sender->Show);
    EXPECT_TRUE(sender->GetChildList()->Show) << "reading Show does not tell the attached list";

    // Emptied so that the comparison below sees the calls of the hide event alone.
    sender->calls.clear();
    Post(sender, "hide");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_EQ(sender->calls, std::vector<bool>{false}) << "SetShow called although already hidden";
    EXPECT_FALSE(sender->GetChildList()->Show);

    Post(sender, "show_child", "kid");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_TRUE(child->Show);
    Post(sender, "hide_scene_obj", "sender");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_FALSE(sender->Show);
    Post(sender, "show");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_TRUE(sender->Show);

    // Unknown keys and missing values change nothing.
    for (const char* data : {"Nonsense 1", "", "Position", "Position abc", "Scale"}) {
        Post(sender, "set_property", data);
        scene.EventDispatcher->ProcessEvents(0);
    }
    EXPECT_TRUE(sender->Show);

    // Taken before the event, because child must not be used once kid is destroyed.
    auto kidLife = child->GetLifeToken();
    Post(sender, "destroy_child", "kid");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_TRUE(kidLife.expired());

    // An object in no list is left alone.
    ShowCounter* loose = new ShowCounter();
    // Set by hand, as no list has adopted the object and the event still has to reach this scene's
    // dispatcher.
    loose->Scene = &scene;
    Post(loose, "destroy");
    scene.EventDispatcher->ProcessEvents(0);
    // One reference left means that destroy did not release the creation reference and the
    // processed event holds none.
    EXPECT_EQ(loose->RefCount(), 1);
    loose->Release();

    auto senderLife = sender->GetLifeToken();
    Post(sender, "destroy");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_TRUE(senderLife.expired());
    EXPECT_EQ(scene.GetChildCount(), 0);
}

TEST_F(EventsTest, SceneObjectsIncludeStaticOnes)
{
    Dummy* still = new Dummy();
    still->Name = "statue";
    scene.StaticObjects.Add(still);
    still->Release();  // the partition holds it
    EXPECT_EQ(scene.FindStaticObject("statue"), still);
    // Found by name although the statue is not among the scene's children.
    Post(sender, "hide_scene_obj", "statue");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_FALSE(still->Show);
    Post(sender, "show_scene_obj", "statue");
    Post(sender, "show_scene_obj", "nobody");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_TRUE(still->Show);
}

TEST_F(EventsTest, ConsumedFollowUpAndUnknownEvents)
{
    sender->consume = true;
    Post(sender, "hide");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_TRUE(sender->calls.empty()) << "consumed by the sender";
    EXPECT_TRUE(sender->Show);

    sender->consume = false;
    // The ping is processed first and queues hide; the same ProcessEvents call must take that one
    // too and leave the queue empty.
    Post(sender, "ping");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_FALSE(sender->Show) << "posted while processing, run in the same call";
    EXPECT_EQ(dispatcher->GetQueueCount(), 0);

    // Command names are case-sensitive, so "Hide" ends up with the unknown ones.
    Post(sender, "Hide");
    Post(sender, "explode", "now");
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_EQ(dispatcher->unknown, (std::vector<std::string>{"Hide", "explode"}));

    // Events without arguments or with junk.
    for (const char* word : {"create_at_joint", "play_anim", "play_child_anim", "camera_shake", "destroy_child",
                             "show_scene_obj", "hide_child"}) {
        Post(sender, word, "");
        // Non-text bytes stand where names are expected, followed by a number too large for a
        // float and a negative nan.
        Post(sender, word, "\x01 \xff 1e99999 -nan");
    }
    scene.EventDispatcher->ProcessEvents(0);
    EXPECT_EQ(scene.GetChildCount(), 1);
}

TEST_F(EventsTest, SceneWithoutDispatcherDropsEvents)
{
    Area bare;
    ShowCounter* obj = new ShowCounter();
    bare.AdoptChild(obj);
    PxEvent e;
    e.Name = "hide";
    // The refusal is reported to the caller, and the event is not carried out directly instead.
    EXPECT_FALSE(obj->PostEvent(e, nullptr));
    EXPECT_FALSE(bare.PostEvent(e, nullptr));
    EXPECT_TRUE(obj->Show);
}

TEST_F(EventsTest, CameraShakeJittersAndRestores)
{
    Camera* camera = new Camera();  // handed to the scene below
    camera->Eye = Vec3(10, 20, 30);
    camera->Target = Vec3(10, 20, 0);
    camera->UpdateView();
    camera->SetTransform(camera->WorldMatrix);
    scene.SetMainCamera(camera);
    const Vec3 saved = camera->Eye;
    const Matrix view = camera->GetTransform();

    // The arguments are amplitude and duration: up to 2 units for 1 second.
    Post(sender, "camera_shake", "2 1");
    Vec3 last = saved;
    int changes = 0;
    float amplitudeSeen = 0;
    const float dt = 0.01f;
    // 99 steps of 0.01 s stop at 0.99 s, just before the end. With a jitter every 0.05 s that
    // makes about 20 changes, hence the bounds 15 and 21.
    for (int i = 0; i < 99; ++i) {
        scene.EventDispatcher->ProcessEvents(dt);
        Vec3 e = camera->Eye;
        Vec3 d(e.x - saved.x, e.y - saved.y, e.z - saved.z);
        // Splits the eye's displacement along rows 1 and 0 of the camera's matrix, since the
        // amplitude limits the two directions separately.
        const float f = d.x * view.m[1][0] + d.y * view.m[1][1] + d.z * view.m[1][2];
        const float g = d.x * view.m[0][0] + d.y * view.m[0][1] + d.z * view.m[0][2];
        EXPECT_LE(std::fabs(f), 2.0f + 1e-4f);
        EXPECT_LE(std::fabs(g), 2.0f + 1e-4f);
        amplitudeSeen = std::max(amplitudeSeen, std::max(std::fabs(f), std::fabs(g)));
        if (e != last)
            ++changes;
        last = e;
    }
    EXPECT_GE(changes, 15);
    EXPECT_LE(changes, 21) << "one jitter every 0.05 s";
    EXPECT_GT(amplitudeSeen, 0.3f);
    EXPECT_LT(scene.EventDispatcher->GetShake().CurrentAmplitude, 0.15f) << "falls towards 0";
    // Brings the time to 1.01 s, past the duration.
    scene.EventDispatcher->ProcessEvents(0.02f);
    EXPECT_EQ(camera->Eye, saved) << "restored exactly";
    EXPECT_EQ(scene.EventDispatcher->GetShake().Shaken, nullptr);

    // A second shake during the first keeps the eye saved at the first start.
    Post(sender, "camera_shake", "3 0.5");
    scene.EventDispatcher->ProcessEvents(0.01f);
    EXPECT_NE(camera->Eye, saved);
    Post(sender, "camera_shake", "1 0.5");
    scene.EventDispatcher->ProcessEvents(0.01f);
    // Saving the already jittered eye instead would leave the camera displaced after the second
    // shake.
    EXPECT_EQ(scene.EventDispatcher->GetShake().SavedEye, saved);
    for (int i = 0; i < 60; ++i)
        scene.EventDispatcher->ProcessEvents(0.01f);
    EXPECT_EQ(camera->Eye, saved);

    // Zero, junk or endless durations end at once.
    Post(sender, "camera_shake", "2");
    Post(sender, "camera_shake", "x y");
    Post(sender, "camera_shake", "1 inf");
    Post(sender, "camera_shake", "nan nan");
    scene.EventDispatcher->ProcessEvents(0.01f);
    EXPECT_EQ(camera->Eye, saved);
    // The scene holds the creation reference it was handed.
}

}  // namespace
