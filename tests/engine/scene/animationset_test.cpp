// Animation sets as a state machine over morph entries on a built model:
// looping, blending, locked entries, delta layers, play durations, tiny
// durations, wraps with their events, root motion, removal of entries that
// the state still names, and the XML form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/scene/animationowner.h"
#include "engine/scene/animationset.h"
#include "engine/scene/dummy.h"
#include "engine/scene/entitymodel.h"
#include "support/recordingdxdevice.h"
#include "support/tempfolder.h"

namespace {

// Records the events posted through it.
class EventLog : public Dummy {
public:
    bool PostEvent(const PxEvent& event, PxObject*) override
    {
        names.push_back(event.Name);
        return true;
    }
    std::vector<std::string> names;
};

class TestOwner : public AnimationOwner {
public:
    EntityModel* GetAnimatedModel() override { return &model; }
    PxObject* GetEventSender() override { return log; }
    void OnAnimationChanged(AnimationSetEntry* previous, AnimationSetEntry* current) override
    {
        // Written as "old>new", with "-" where there is no entry, so a first start from nothing
        // reads "->idle".
        changes.push_back((previous ? previous->Name : "-") + ">" + (current ? current->Name : "-"));
    }
    EntityModel model;
    EventLog* log = new EventLog();
    std::vector<std::string> changes;
    // The log is reference counted, so the owner gives up its reference instead of deleting it.
    ~TestOwner() override { log->Release(); }
};

class AnimationSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Init(nullptr));
        // One triangle is enough: the tests look at the model's position and the set's state, not
        // at its shape.
        const Vec3 points[3] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
        const uint32_t faces[3] = {0, 1, 2};
        const uint8_t white[3] = {255, 255, 255};
        ASSERT_TRUE(owner.model.CreateFromTriangles(points, 3, faces, 1, white, false));
        set.SetOwner(&owner);
    }
    // Reads "<AnimationSet>" + body + "</AnimationSet>".
    void Read(const std::string& body)
    {
        MarkupNode node;
        ASSERT_TRUE(node.ParseXml("<AnimationSet>" + body + "</AnimationSet>"));
        set.Serialize(node, false);
    }
    // Builds an entry that needs no animation file, since MorphRange alone is enough for it to be
    // accepted. The extra markup goes in unchanged, and the duration is one second unless given.
    // std::to_string writes six decimals, so even 0.0005 survives as "0.000500".
    static std::string Entry(const std::string& name, const std::string& extra, float duration = 1)
    {
        return "<Animation><Name>" + name + "</Name><MorphRange>0 1</MorphRange><Duration>" +
               std::to_string(duration) + "</Duration>" + extra + "</Animation>";
    }
    std::string Current() const { return set.GetCurrent() ? set.GetCurrent()->Name : "-"; }

    RecordingDxDevice device;
    TestOwner owner;
    // Declared after the owner so that it is destroyed first, while the owner it points to still
    // exists.
    AnimationSet set;
};

}  // namespace

TEST_F(AnimationSetTest, LoopingEntryIsNotRestartedAndNextAnimCyclesAlternate)
{
    Read(Entry("idle", "<NextAnim>idle</NextAnim>") + Entry("a", "<NextAnim>b</NextAnim>", 0.5f) +
         Entry("b", "<NextAnim>a</NextAnim>", 0.5f));
    ASSERT_EQ(set.GetCount(), 3);
    ASSERT_TRUE(set.PlayByName("idle"));
    EXPECT_TRUE(set.GetCurrent()->Loops());
    set.Update(0.4f);
    EXPECT_TRUE(set.PlayByName("idle"));
    EXPECT_FLOAT_EQ(set.GetCurrent()->GetTime(), 0.4f) << "a looping entry played again goes on";
    // Playing the looping entry again must not be reported as a change either, so a single line is
    // expected.
    EXPECT_EQ(owner.changes, (std::vector<std::string>{"->idle"}));
    EXPECT_FALSE(set.PlayByName("missing"));
    EXPECT_EQ(Current(), "idle");

    // a -> b -> a: each ends, the next follows at the update after.
    ASSERT_TRUE(set.PlayByName("a"));
    // With 0.5 s entries and 0.3 s steps, a is at 0.3, then passes its end but stays current; the
    // third update only switches to b. From there each entry is seen three times: at the switch,
    // at 0.3 and at its end.
    std::string seen;
    for (int i = 0; i < 12; ++i) {
        set.Update(0.3f);
        seen += Current();
    }
    // The update that switches entries does not advance the new one.
    EXPECT_EQ(seen, "aabbbaaabbba");
    // An empty name is a request to stop, and it succeeds, unlike an unknown name, which fails and
    // leaves the current entry playing.
    EXPECT_TRUE(set.PlayByName(""));
    EXPECT_EQ(Current(), "-");
    EXPECT_FALSE(set.IsPlaying());
}

TEST_F(AnimationSetTest, BlendLastsTheShorterOfBlendDurationAndTheEntry)
{
    Read("<BlendDuration>0.3</BlendDuration>" + Entry("a", "<NextAnim>a</NextAnim>") + Entry("short", "", 0.2f) +
         Entry("long", "", 1));
    struct Case {
        const char* next;
        // The blend lasts 0.2 s for "short", cut by the entry's own length, and 0.3 s for "long",
        // cut by BlendDuration. After two steps of 0.1 s the first is over and the second is not.
        bool blendingAfterFirst, blendingAfterSecond;
    } cases[] = {{"short", true, false}, {"long", true, true}};
    for (const Case& c : cases) {
        // Leaves nothing to blend from, so that each case starts the same way.
        set.Stop();
        ASSERT_TRUE(set.PlayByName("a"));
        set.Update(0.1f);
        set.Update(0.1f);  // a applied unblended: nothing to blend from
        ASSERT_EQ(set.GetPrevious(), nullptr);
        ASSERT_TRUE(set.PlayByName(c.next));
        ASSERT_EQ(set.GetPrevious(), set.FindByName("a"));
        set.Update(0.1f);
        EXPECT_EQ(set.GetPrevious() != nullptr, c.blendingAfterFirst) << c.next;
        set.Update(0.1f);
        EXPECT_EQ(set.GetPrevious() != nullptr, c.blendingAfterSecond) << c.next;
    }
}

TEST_F(AnimationSetTest, LockedEntryFinishesBeforeTheRequestAndIgnoresItsNextAnim)
{
    Read(Entry("attack", "<Locked>1</Locked><NextAnim>attack</NextAnim>") + Entry("run", "") +
         Entry("idle", ""));
    ASSERT_TRUE(set.PlayByName("attack"));
    set.Update(0.5f);
    // The call succeeds although the entry is only queued; the locked one stays current until it
    // has ended.
    ASSERT_TRUE(set.PlayByName("run"));
    EXPECT_EQ(Current(), "attack");
    EXPECT_EQ(set.GetPending(), set.FindByName("run"));
    EXPECT_FALSE(set.GetCurrent()->Loops()) << "a locked entry stops looping to let the request in";
    // Time goes from 0.5 to 1.1 on a one-second entry. It must stop there instead of wrapping, and
    // the switch to the request waits for the next update.
    set.Update(0.6f);  // past its end
    EXPECT_EQ(Current(), "attack");
    EXPECT_FALSE(set.GetCurrent()->IsActive());
    set.Update(0.1f);
    EXPECT_EQ(Current(), "run");
    EXPECT_EQ(set.GetPending(), nullptr);
}

TEST_F(AnimationSetTest, DeltaEntryPlaysOnTopAndIsDroppedWhenItEnds)
{
    Read(Entry("walk", "<NextAnim>walk</NextAnim>") + Entry("wave", "<Delta>1</Delta>", 0.5f));
    ASSERT_TRUE(set.PlayByName("walk"));
    set.Update(0.1f);
    ASSERT_TRUE(set.PlayByName("wave"));
    EXPECT_EQ(Current(), "walk");
    // A delta entry takes a layer of its own, so starting it neither replaces nor queues behind
    // the current entry.
    EXPECT_EQ(set.GetDelta(), set.FindByName("wave"));
    set.Update(0.3f);
    EXPECT_EQ(set.GetDelta(), set.FindByName("wave"));
    set.Update(0.3f);  // wave reaches its end
    EXPECT_FALSE(set.FindByName("wave")->IsActive());
    // The update that reaches the end only deactivates the entry; it takes one more to empty the
    // layer.
    set.Update(0.1f);
    EXPECT_EQ(set.GetDelta(), nullptr);
    EXPECT_EQ(Current(), "walk");
}

TEST_F(AnimationSetTest, PlayDurationOnlySpeedsUp)
{
    Read(Entry("one", "", 1) + Entry("four", "", 4));
    EXPECT_FALSE(set.SetPlayDuration(2)) << "no current entry";
    ASSERT_TRUE(set.PlayByName("one"));
    // Fitting one second into two would mean slowing down to half speed, so the request is refused
    // and PlaySpeed keeps its value.
    EXPECT_FALSE(set.SetPlayDuration(2));
    EXPECT_EQ(set.PlaySpeed, 1.0f);
    ASSERT_TRUE(set.PlayByName("four"));
    EXPECT_FALSE(set.SetPlayDuration(0));
    EXPECT_FALSE(set.SetPlayDuration(-1));
    // Four seconds squeezed into two gives a speed of 4 / 2 = 2.
    EXPECT_TRUE(set.SetPlayDuration(2));
    EXPECT_EQ(set.PlaySpeed, 2.0f);
}

TEST_F(AnimationSetTest, TinyDurationDeactivatesAndItsNextAnimFollows)
{
    Read(Entry("blink", "<NextAnim>idle</NextAnim>", 0.0005f) + Entry("idle", "<NextAnim>idle</NextAnim>"));
    ASSERT_TRUE(set.PlayByName("blink"));
    // The entry is already inactive after the start, before any update. The next update then
    // treats it like any ended entry and moves on to NextAnim.
    EXPECT_FALSE(set.GetCurrent()->IsActive());
    set.Update(0.016f);
    EXPECT_EQ(Current(), "idle");
    EXPECT_TRUE(set.GetCurrent()->IsActive());
}

TEST_F(AnimationSetTest, WrapEndsAtTheRemainderAndFiresEventsOnBothSides)
{
    // The events are listed out of time order on purpose: they must fire by their times, not by
    // their places in the markup.
    Read(Entry("loop", "<NextAnim>loop</NextAnim><Events>"
                       "<Event><Time>0.95</Time><Name>late</Name></Event>"
                       "<Event><Time>0.1</Time><Name>early</Name></Event>"
                       "<Event><Time>0.5</Time><Name>middle</Name></Event></Events>"));
    ASSERT_TRUE(set.PlayByName("loop"));
    set.Update(0.9f);
    // Drops whatever the first 0.9 s fired, so that only the step across the end is checked.
    owner.log->names.clear();
    // The step runs from 0.9 to 1.2 and wraps to 0.2. It passes 0.95 before the end and 0.1 after
    // it, in that order, but does not reach 0.5 again.
    set.Update(0.3f);
    EXPECT_NEAR(set.GetCurrent()->GetTime(), 0.2f, 1e-5);
    EXPECT_EQ(owner.log->names, (std::vector<std::string>{"late", "early"}));
}

TEST_F(AnimationSetTest, RootMotionIsRebasedOnlyOnAWrap)
{
    // Each key is a time followed by a position, so the model moves one unit along x in one
    // second.
    const std::string keys = "<PositionKey>0 0 0 0</PositionKey><PositionKey>1 1 0 0</PositionKey>";
    Read(Entry("once", keys) + Entry("loop", "<NextAnim>loop</NextAnim>" + keys));
    // Both cases run for 1.2 s in all. "once" stops at its last key, x = 1. "loop" wraps to 0.2
    // and must add that to the full unit already covered, giving 1.2 rather than jumping back to
    // 0.2.
    struct Case {
        const char* name;
        float x;  // after 0.5 s and 0.7 s more
    } cases[] = {{"once", 1.0f}, {"loop", 1.2f}};
    for (const Case& c : cases) {
        owner.model.SetPosition(Vec3(0, 0, 0));
        ASSERT_TRUE(set.PlayByName(c.name));
        set.Update(0.5f);
        EXPECT_NEAR(owner.model.GetPosition().x, 0.5f, 1e-5) << c.name;
        set.Update(0.7f);
        EXPECT_NEAR(owner.model.GetPosition().x, c.x, 1e-5) << c.name;
        set.Stop();
    }

    // Paused: the pose and motion are applied with no step.
    owner.model.SetPosition(Vec3(0, 0, 0));
    ASSERT_TRUE(set.PlayByName("loop"));
    set.Update(0.25f);
    EXPECT_TRUE(set.Pause());
    // While paused, neither the time nor the position may move, however large the step.
    set.Update(0.5f);
    EXPECT_NEAR(set.GetCurrent()->GetTime(), 0.25f, 1e-6);
    EXPECT_NEAR(owner.model.GetPosition().x, 0.25f, 1e-5);
    EXPECT_TRUE(set.Resume());
}

TEST_F(AnimationSetTest, RemovingAnEntryClearsEveryStateThatNamesIt)
{
    Read(Entry("a", "<Locked>1</Locked><NextAnim>a</NextAnim>") + Entry("b", "") +
         Entry("d", "<Delta>1</Delta>"));
    ASSERT_TRUE(set.PlayByName("a"));
    ASSERT_TRUE(set.PlayByName("b"));  // pending behind the locked a
    ASSERT_TRUE(set.PlayByName("d"));
    // Both pointers are fetched first, because the test goes on using the entries after they have
    // left the set.
    AnimationSetEntry* b = set.FindByName("b");
    AnimationSetEntry* d = set.FindByName("d");
    ASSERT_TRUE(set.Remove(b));
    EXPECT_EQ(set.GetPending(), nullptr);
    // Deleting an entry directly must also take it out of its set and clear the layer that points
    // to it.
    delete d;  // an entry deleted while it is the delta layer
    EXPECT_EQ(set.GetDelta(), nullptr);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_FALSE(set.Remove(b));
    EXPECT_FALSE(set.Play(b)) << "an entry outside the set";
    // Remove only detaches the entry, so the caller has to delete it.
    delete b;
    for (int i = 0; i < 4; ++i)
        set.Update(0.5f);  // nothing refers to the removed entries
    EXPECT_EQ(Current(), "a") << "with nothing pending, the locked entry's own NextAnim follows";
}

TEST_F(AnimationSetTest, ReadingDropsBadEntriesAndWriteReadKeepsTheSet)
{
    DebugOutput::Capture quiet;
    Read("<BlendDuration>0.25</BlendDuration><PlaySpeed>1.5</PlaySpeed>" + Entry("zero", "", 0) +
         Entry("negative", "", -2) + "<Animation><Name>nothing</Name></Animation>" +
         Entry("zero", "<Locked>1</Locked>") +  // the same name: re-read into the first
         Entry("walk",
               "<NextAnim>walk</NextAnim><RandomStart>1</RandomStart><FinishEvent>1</FinishEvent>"
               "<PositionKey>2 0 0 4</PositionKey><Events><Event><Time>0.5</Time><Name>step</Name></Event></Events>",
               2) +
         "<Animation><Name>file</Name><ANM>no_such.ska</ANM></Animation><CurrentAnim>walk</CurrentAnim>");
    // Zero, negative, walk and file remain: the entry with no source is dropped, and the second
    // "zero" updates the first instead of adding another.
    ASSERT_EQ(set.GetCount(), 4);
    EXPECT_EQ(set.FindByName("nothing"), nullptr) << "no MorphRange and no ANM";
    EXPECT_EQ(set.FindByName("zero")->GetDuration(), 1.0f);
    EXPECT_TRUE(set.FindByName("zero")->Locked);
    // The -2 is not kept; the entry gets one second. For "zero" the second entry's own text also
    // says one second.
    EXPECT_EQ(set.FindByName("negative")->GetDuration(), 1.0f);
    // CurrentAnim does more than record a name: reading it starts that entry.
    EXPECT_EQ(Current(), "walk");
    EXPECT_TRUE(set.IsPlaying());

    MarkupNode written("AnimationSet");
    ASSERT_TRUE(set.Serialize(written, true));
    AnimationSet again;
    TestOwner other;
    again.SetOwner(&other);
    ASSERT_TRUE(again.Serialize(written, false));
    ASSERT_EQ(again.GetCount(), set.GetCount());
    // Entries are compared by index, so the written form must keep their order as well as their
    // contents.
    for (int i = 0; i < set.GetCount(); ++i) {
        const AnimationSetEntry& a = *set.GetAt(i);
        const AnimationSetEntry& b = *again.GetAt(i);
        SCOPED_TRACE(a.Name);
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.NextAnim, a.NextAnim);
        EXPECT_EQ(b.Locked, a.Locked);
        EXPECT_EQ(b.RandomStart, a.RandomStart);
        EXPECT_EQ(b.FinishEvent, a.FinishEvent);
        EXPECT_EQ(b.GetPositionKeyCount(), const_cast<AnimationSetEntry&>(a).GetPositionKeyCount());
    }
    float t = 0;
    // Read from "2 0 0 4" and written out again: the time 2 comes back through the pointer, the
    // position as text.
    EXPECT_EQ(again.FindByName("walk")->GetPositionKeyText(1, &t), "0 0 4");
    EXPECT_EQ(t, 2.0f);
    EXPECT_EQ(again.GetCurrent(), again.FindByName("walk")) << "CurrentAnim";
    EXPECT_EQ(again.BlendDuration, 0.25f);
    EXPECT_EQ(again.PlaySpeed, 1.5f);

    // A file that no reader takes fails at its first start and is refused after.
    EXPECT_TRUE(set.PlayByName("file"));
    set.Update(0.1f);
    EXPECT_NE(Current(), "file");
    EXPECT_FALSE(set.PlayByName("file"));
}

TEST_F(AnimationSetTest, CopiesShareTheResourcesAndKeepTheCurrentEntry)
{
    Read(Entry("a", "<NextAnim>a</NextAnim>") + Entry("b", ""));
    ASSERT_TRUE(set.PlayByName("a"));
    set.Update(0.3f);
    AnimationSet copy;
    copy.Assign(set);
    ASSERT_EQ(copy.GetCount(), 2);
    // The entries are copied, not shared, so each set can move its own time.
    EXPECT_NE(copy.GetAt(0), set.GetAt(0));
    ASSERT_NE(copy.GetCurrent(), nullptr);
    EXPECT_EQ(copy.GetCurrent()->Name, "a");
    EXPECT_NEAR(copy.GetCurrent()->GetTime(), 0.3f, 1e-6);
    EXPECT_TRUE(copy.IsPlaying());
    copy.Update(0.1f);  // no owner: time moves, nothing is posed
    // Goes on from the copied time, 0.3 + 0.1, rather than starting again at zero.
    EXPECT_NEAR(copy.GetCurrent()->GetTime(), 0.4f, 1e-6);
}
