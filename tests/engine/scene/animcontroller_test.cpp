/*
 * Tests keyed tracks and the controller that plays them as a clip on a scene object. The track
 * tests build keys by hand and compare evaluated text. The clip tests parse XML, hand it to the
 * owner's controller through Serialize, then call Update on the owner, which moves the clip time,
 * writes track values into the owner's properties and fires event keys. Fired events end up in the
 * shared Log(), so a test clears it just before the update it measures. Event tests fill the key
 * list first and call Restart afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "Vexo/base/random15.h"
#include "Vexo/markup/markupnode.h"
#include "engine/scene/animcontroller.h"
#include "engine/scene/track.h"
#include "scenetesting.h"

namespace {

// A parse failure is reported together with the text but does not stop the test, so the caller
// goes on with whatever the node holds by then.
MarkupNode ParseDocument(const std::string& xml)
{
    MarkupNode node;
    size_t position = 0;
    EXPECT_TRUE(node.ParseXml(xml, &position)) << xml;
    return node;
}

// A track of type and mode with keys "time:value" pairs.
Track MakeTrack(int type, int lerp, std::initializer_list<std::pair<float, const char*>> keys)
{
    // The track is evaluated directly, without a controller, so its name is never matched against
    // a property.
    Track track("v", type, lerp);
    for (const auto& key : keys)
        track.Keys()->SetKey(key.first, key.second);
    return track;
}

// Checks one evaluation per row, each on a new track, by comparing the text it returns. Types run
// 0 int, 1 float, 2 vec2, 3 vec3, 4 quaternion; modes run 0 step, 1 linear, 2 spline.
TEST(TrackKeysTest, EvaluationFollowsTheModeOfTheKeys)
{
    // The key lists are views of arrays that live as long as the table, because the rows are
    // brace-initialised in place. A Case copied out of the table would not keep them alive.
    struct Case {
        const char* what;
        int type;
        int lerp;
        std::initializer_list<std::pair<float, const char*>> keys;
        float at;
        const char* expected;
    };
    // A step value holds up to and including the next key's time, so 1.0 still gives 5 and 1.5
    // gives 7; only the last key counts at its own time. Ints are cut toward zero: 0.99 and -0.5
    // both give 0. Quaternions blend by component, so halfway is 0.5 0 0 0.5, which has no unit
    // length. The spline through 0, 1, 4, 9 gives 2.25 at 1.5. Without keys the result is the
    // type's zero, or the identity for a quaternion.
    const Case cases[] = {
        {"step before", 1, 0, {{0, "5"}, {1, "7"}, {2, "9"}}, -1, "5"},
        {"step inside", 1, 0, {{0, "5"}, {1, "7"}, {2, "9"}}, 0.5f, "5"},
        {"step at inner key", 1, 0, {{0, "5"}, {1, "7"}, {2, "9"}}, 1.0f, "5"},
        {"step later", 1, 0, {{0, "5"}, {1, "7"}, {2, "9"}}, 1.5f, "7"},
        {"step at end", 1, 0, {{0, "5"}, {1, "7"}, {2, "9"}}, 2.0f, "9"},
        {"step after", 1, 0, {{0, "5"}, {1, "7"}, {2, "9"}}, 7.0f, "9"},
        {"int half", 0, 1, {{0, "0"}, {1, "1"}}, 0.5f, "0"},
        {"int nearly", 0, 1, {{0, "0"}, {1, "1"}}, 0.99f, "0"},
        {"int at end", 0, 1, {{0, "0"}, {1, "1"}}, 1.0f, "1"},
        {"int toward zero", 0, 1, {{0, "0"}, {1, "-1"}}, 0.5f, "0"},
        {"linear float", 1, 1, {{0, "0"}, {2, "10"}}, 0.5f, "2.5"},
        {"linear vec3", 3, 1, {{0, "0 0 0"}, {1, "2 4 6"}}, 0.5f, "1 2 3"},
        {"linear vec2", 2, 1, {{0, "0 0"}, {1, "2 4"}}, 0.25f, "0.5 1"},
        {"quat not normalised", 4, 1, {{0, "0 0 0 1"}, {1, "1 0 0 0"}}, 0.5f, "0.5 0 0 0.5"},
        {"spline start", 1, 2, {{0, "1"}, {1, "3"}}, 0.0f, "1"},
        {"spline end", 1, 2, {{0, "1"}, {1, "3"}}, 1.0f, "3"},
        {"spline middle", 1, 2, {{0, "1"}, {1, "3"}}, 0.5f, "2"},
        {"spline four keys", 1, 2, {{0, "0"}, {1, "1"}, {2, "4"}, {3, "9"}}, 1.5f, "2.25"},
        {"no keys float", 1, 1, {}, 1, "0"},
        {"no keys quat", 4, 1, {}, 1, "0 0 0 1"},
        {"no keys vec2", 2, 1, {}, 1, "0 0"},
        {"one key", 3, 2, {{5, "1 2 3"}}, 0, "1 2 3"},
    };
    for (const Case& c : cases) {
        Track track = MakeTrack(c.type, c.lerp, c.keys);
        EXPECT_EQ(track.Evaluate(c.at), c.expected) << c.what;
    }
}

// Keys go in out of order on purpose: the set sorts by time, so index 1 is the key at time 1,
// whatever the order of the calls.
TEST(TrackKeysTest, KeysStaySortedAndAnEqualTimeReplaces)
{
    Track track("v", Track::kFloat, TrackKeys::kStep);
    TrackKeys* keys = track.Keys();
    keys->SetKey(2, "20");
    keys->SetKey(0, "0");
    keys->SetKey(1, "10");
    // The same time again overwrites the text instead of adding a fourth key, which the count of 3
    // below confirms.
    keys->SetKey(1, "11");
    ASSERT_EQ(keys->GetKeyCount(), 3);
    float time = -1;
    EXPECT_EQ(keys->GetKeyText(1, &time), "11");
    EXPECT_EQ(time, 1.0f);
    // Index 3 is one past the last key and yields empty text instead of failing.
    EXPECT_EQ(keys->GetKeyText(3, &time), "");
    EXPECT_EQ(keys->GetLastKeyTime(), 2.0f);
    // The argument is a time, not an index: after the first removal two keys remain, so index 1
    // would still exist, yet the second call finds nothing.
    EXPECT_TRUE(keys->RemoveKey(1));
    EXPECT_FALSE(keys->RemoveKey(1));
    EXPECT_EQ(keys->GetKeyCount(), 2);
    std::unique_ptr<TrackKeys> copy = keys->Clone();
    EXPECT_EQ(copy->Lerp, TrackKeys::kStep);
    EXPECT_EQ(copy->GetKeyCount(), 2);
    keys->Clear();
    // An empty set reports 0 as its last time. The clone taken before Clear must be unaffected.
    EXPECT_EQ(keys->GetLastKeyTime(), 0.0f);
    // The clone holds the keys at 0 and 2, and step mode keeps the earlier one at 1.5. If the
    // removed key at 1 had been copied, this would be "11".
    EXPECT_EQ(copy->Evaluate(1.5f), "0");

    // Jumping back after walking forward restarts the search.
    Track walk = MakeTrack(1, 1, {{0, "0"}, {1, "1"}, {2, "2"}, {3, "3"}});
    // Each key's value equals its time, so a correct linear result is t itself. The drop from 2.5
    // to 0.25 is the jump back.
    for (float t : {0.5f, 1.5f, 2.5f, 0.25f, 2.75f, 1.0f})
        EXPECT_FLOAT_EQ(std::stof(walk.Evaluate(t)), t);

    // Changing the type discards the keys; an unknown type keeps them.
    Track typed = MakeTrack(1, 1, {{0, "1"}});
    typed.SetType(7);
    EXPECT_EQ(typed.GetType(), Track::kFloat);
    EXPECT_EQ(typed.GetKeyCount(), 1);
    // Setting the type it already has is no change, so the key survives; only the move to vec3
    // below empties the set.
    typed.SetType(Track::kFloat);
    EXPECT_EQ(typed.GetKeyCount(), 1);
    typed.SetType(Track::kVec3);
    EXPECT_EQ(typed.GetKeyCount(), 0);
}

// Walks one track through several times and compares each result with that of a track never
// evaluated before. A search position left over from an earlier call must not show in the value.
TEST(TrackKeysTest, AnEvaluationDoesNotDependOnTheOnesBeforeIt)
{
    // Keys off any straight line, so that a value taken from the wrong
    // segment (extrapolated from where an earlier evaluation left off) shows.
    const std::initializer_list<std::pair<float, const char*>> floats = {
        {0, "0"}, {1, "10"}, {2, "5"}, {3, "20"}, {4, "-4"}};
    const std::initializer_list<std::pair<float, const char*>> vectors = {
        {0, "0 1 2"}, {1, "10 -1 0"}, {2, "5 3 3"}, {3, "20 0 -8"}, {4, "-4 2 1"}};
    const struct {
        const char* what;
        std::initializer_list<float> times;
    } walks[] = {
        {"forward then back one segment", {0.5f, 1.5f, 2.5f, 1.25f}},
        {"to the end then back to the start", {3.5f, 0.25f, 3.75f, 0.75f}},
        {"back onto a key", {2.5f, 2.0f, 3.0f, 1.0f}},
        {"past the last key then inside", {9.0f, 2.5f, 3.5f}},
        {"before the first key after a walk", {2.5f, -1.0f, 1.5f}},
        {"small steps back within one segment", {2.9f, 2.6f, 2.3f, 2.1f}},
    };
    // Each mode runs with a one-component and a three-component type, so that both text forms pass
    // through the same walks.
    for (int lerp : {TrackKeys::kStep, TrackKeys::kLinear, TrackKeys::kSpline}) {
        for (int type : {Track::kFloat, Track::kVec3}) {
            const auto& keys = type == Track::kFloat ? floats : vectors;
            for (const auto& walk : walks) {
                // Built once per walk, outside the time loop, so that it carries its search state
                // from one time to the next. Building it inside the loop would make the comparison
                // pointless.
                Track walked = MakeTrack(type, lerp, keys);
                for (float t : walk.times) {
                    Track fresh = MakeTrack(type, lerp, keys);
                    EXPECT_EQ(walked.Evaluate(t), fresh.Evaluate(t))
                        << walk.what << ", lerp " << lerp << ", type " << type << ", at " << t;
                }
            }
        }
    }
    // The reference itself: a fresh track's value in the middle of a
    // falling segment.
    EXPECT_EQ(MakeTrack(Track::kFloat, TrackKeys::kLinear, floats).Evaluate(1.5f), "7.5");
}

// Clip updates on a Dummy: the tracks drive its animatable keys.
class ClipTest : public ::testing::Test {
protected:
    // As a fixture member it is constructed before the test body's objects and destroyed after
    // them.
    PrototypeScope prototypes;
};

// Reads several documents into one controller and watches the same Track pointer throughout: a
// track is matched by name and updated in place. A Lerp element in the document clears the old
// keys first; without one the new keys merge.
TEST_F(ClipTest, ReReadingATrackWithLerpReplacesItsKeysWithoutMerges)
{
    Dummy dummy;
    MarkupNode first = ParseDocument(
        "<Tracks><Duration>5</Duration><Track><Name>Scale</Name><Type>1</Type><Lerp>1</Lerp>"
        "<Key>0 1</Key><Key>1 2</Key></Track></Tracks>");
    // With false, Serialize reads from the node into the controller.
    dummy.Anim().Serialize(first, false);
    ASSERT_EQ(dummy.Anim().GetTrackCount(), 1);
    Track* track = dummy.Anim().FindTrack("Scale");
    EXPECT_EQ(track->GetKeyCount(), 2);

    // No Lerp here, so the keys merge: time 2 is added and time 1 goes from 2 to 5, making three
    // keys.
    MarkupNode merge = ParseDocument("<Tracks><Track><Name>Scale</Name><Key>2 3</Key><Key>1 5</Key></Track></Tracks>");
    dummy.Anim().Serialize(merge, false);
    EXPECT_EQ(dummy.Anim().GetTrackCount(), 1);
    EXPECT_EQ(track->GetKeyCount(), 3);
    EXPECT_EQ(track->Evaluate(1), "5");

    // The Lerp element drops all three keys before the new one is read, leaving only the key at 4.
    MarkupNode replace = ParseDocument(
        "<Tracks><Track><Name>Scale</Name><Lerp>0</Lerp><Key>4 8</Key></Track></Tracks>");
    dummy.Anim().Serialize(replace, false);
    EXPECT_EQ(track->GetKeyCount(), 1);
    EXPECT_EQ(track->Keys()->Lerp, 0);

    // "Type" 7 keeps the type and the keys; a bad "Lerp" clears the keys but keeps the mode.
    MarkupNode seven = ParseDocument("<Tracks><Track><Name>Scale</Name><Type>7</Type></Track></Tracks>");
    dummy.Anim().Serialize(seven, false);
    EXPECT_EQ(track->GetType(), Track::kFloat);
    EXPECT_EQ(track->GetKeyCount(), 1);
    MarkupNode badLerp = ParseDocument("<Tracks><Track><Name>Scale</Name><Lerp>9</Lerp></Track></Tracks>");
    dummy.Anim().Serialize(badLerp, false);
    EXPECT_EQ(track->GetKeyCount(), 0);
    EXPECT_EQ(track->Keys()->Lerp, 0);

    // A new track without keys is discarded.
    MarkupNode empty = ParseDocument("<Tracks><Track><Name>Position</Name><Type>3</Type></Track></Tracks>");
    dummy.Anim().Serialize(empty, false);
    EXPECT_EQ(dummy.Anim().FindTrack("Position"), nullptr);
}

// Position x runs from 0 to 4 over a duration of 2, so x is twice the clip time, and each check
// can be worked out from the time passed. The track named Unknown matches no property and must not
// disturb the other.
TEST_F(ClipTest, UpdatesApplyTheTrackValuesToTheOwner)
{
    Dummy dummy;
    MarkupNode clip = ParseDocument(
        "<Tracks><Duration>2</Duration><Track><Name>Position</Name><Type>3</Type><Lerp>1</Lerp>"
        "<Key>0 0 0 0</Key><Key>2 4 0 0</Key></Track><Track><Name>Unknown</Name><Key>0 1</Key></Track>"
        "</Tracks>");
    dummy.Anim().Serialize(clip, false);
    ASSERT_TRUE(dummy.Anim().IsPlaying());
    dummy.Update(0.5f);
    EXPECT_EQ(dummy.GetPosition(), Vec3(1, 0, 0));
    // A step of 0.25 at speed 2 moves the clip by 0.5, from 0.5 to 1, hence x = 2.
    dummy.Anim().PlaySpeed = 2;
    dummy.Update(0.25f);
    EXPECT_EQ(dummy.GetPosition(), Vec3(2, 0, 0));
    // Speed 0 holds the clip where it is while updates go on.
    dummy.Anim().PlaySpeed = 0;
    dummy.Update(1);
    EXPECT_EQ(dummy.GetPosition(), Vec3(2, 0, 0));
    dummy.Anim().PlaySpeed = 1;
    dummy.Update(5);  // past the end: stopped, the end value applied
    EXPECT_FALSE(dummy.Anim().IsPlaying());
    EXPECT_EQ(dummy.Anim().Time, 2.0f);
    EXPECT_EQ(dummy.GetPosition(), Vec3(4, 0, 0));

    // A clip shorter than a millisecond stops at once with the time-0 values.
    Dummy brief;
    MarkupNode tiny = ParseDocument(
        "<Tracks><Duration>0.0005</Duration><Track><Name>Scale</Name><Key>0 3</Key><Key>0.0005 5</Key></Track></Tracks>");
    brief.Anim().Serialize(tiny, false);
    ASSERT_TRUE(brief.Anim().IsPlaying());
    brief.Update(0.1f);
    EXPECT_FALSE(brief.Anim().IsPlaying());
    EXPECT_EQ(brief.Anim().Time, 0.0f);
    // 3 is the key at time 0; had the clip run to its end, the scale would be 5.
    EXPECT_EQ(brief.GetScale(), 3.0f);

    // A clip of no duration never starts; removing the last track stops one.
    Dummy idle;
    idle.Anim().Restart();
    EXPECT_FALSE(idle.Anim().IsPlaying());
    Dummy removing;
    removing.Anim().Serialize(clip, false);
    Track* track = removing.Anim().GetTrackAt(0);
    // Asks for index 0 each time because the list shrinks. RemoveTrack only detaches the track, so
    // the loop deletes it itself.
    while (Track* t = removing.Anim().GetTrackAt(0)) {
        removing.Anim().RemoveTrack(t);
        delete t;
    }
    (void)track;
    EXPECT_FALSE(removing.Anim().IsPlaying());
}

// Event keys at the given times on a TestObject named "o".
void SetEvents(TestObject& o, std::initializer_list<float> times)
{
    o.Name = "o";
    o.Anim().Events().clear();
    for (float t : times) {
        PxEvent e;
        e.Time = t;
        e.Name = "key";
        // Keeps the first four characters, so 1.95 becomes "1.95" from "1.950000" and the log
        // entry reads "o:key:1.95".
        e.Data = std::to_string(t).substr(0, 4);
        o.Anim().Events().push_back(e);
    }
    // The keys were pushed straight into the list, so the event times are reset once it is
    // complete.
    o.Anim().ResetEventTimes();
}

// Brings the clip to 1.9, fires what is due and clears the log, so only the step of 0.5 across the
// end at 2 is measured.
TEST_F(ClipTest, EventKeysFireOnceAsPlaybackPassesThem)
{
    struct Case {
        const char* what;
        bool loop;
        std::initializer_list<float> keys;
        std::vector<std::string> fired;
    };
    // Without looping, time stops at 2.0 and the key exactly there does not fire. With looping,
    // the keys up to the end fire first, then those from 0 to 0.4 after the wrap. Within each part
    // they fire in list order, not time order, so 0.10 comes before 0.00; the key at 0.5 is not
    // reached again.
    const Case cases[] = {
        {"non-looping", false, {0.5f, 1.95f, 2.0f}, {"o:key:1.95"}},
        {"looping", true, {0.1f, 0.5f, 1.95f, 2.0f, 0.0f}, {"o:key:1.95", "o:key:2.00", "o:key:0.10", "o:key:0.00"}},
    };
    for (const Case& c : cases) {
        TestObject o;
        o.Anim().Duration = 2;
        o.Anim().Loopable = c.loop;
        SetEvents(o, c.keys);
        o.Anim().Restart();
        o.Anim().AdvanceTime(1.9f);
        o.Anim().FireEvents(&o);
        Log().events.clear();
        o.Update(0.5f);
        EXPECT_EQ(Log().events, c.fired) << c.what;
        // 1.9 + 0.5 - 2 is 0.4 after the wrap; the tolerance absorbs float rounding.
        EXPECT_NEAR(o.Anim().Time, c.loop ? 0.4f : 2.0f, 1e-5) << c.what;
        EXPECT_EQ(o.Anim().IsPlaying(), c.loop) << c.what;
    }
}

TEST_F(ClipTest, RandomStartFiresTheKeysBeforeItsStartAtTheFirstUpdate)
{
    Random15::SeedGlobal(12345);
    // Seeded like the global generator, so its first number predicts the one Restart draws.
    // Another draw between seeding and Restart would break the match.
    Random15 mirror(12345);
    const float expectedStart = static_cast<float>(mirror.Next()) * 3 / 32767;
    TestObject o;
    o.Anim().Duration = 3;
    o.Anim().RandomStart = true;
    // Two keys lie at or before the start and must fire on the first update; the one at 2.999 must
    // not.
    SetEvents(o, {0.0f, expectedStart / 2, 2.999f});
    o.Anim().Restart();
    EXPECT_FLOAT_EQ(o.Anim().Time, expectedStart);
    // Guards the count below: a start too near the end would let the update of 0.01 reach the
    // third key.
    ASSERT_LT(expectedStart, 2.9f);
    Log().events.clear();
    o.Update(0.01f);
    ASSERT_EQ(Log().events.size(), 2u);

    // Over many seeds the start covers [0, Duration].
    float lo = 3, hi = 0;
    // The generator is not reseeded between restarts, so the 2000 starts are one run of numbers
    // from the fixed seed.
    for (int i = 0; i < 2000; ++i) {
        o.Anim().Restart();
        lo = std::min(lo, o.Anim().Time);
        hi = std::max(hi, o.Anim().Time);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 3.0f);
    EXPECT_LT(lo, 0.1f);
    EXPECT_GT(hi, 2.9f);
}

// A copy takes tracks, events and looping from its source but starts at time 0 and plays, although
// the source stands at 0.7.
TEST_F(ClipTest, ACopiedClipOwnsItsTracksAndRestarts)
{
    Dummy source;
    MarkupNode clip = ParseDocument(
        "<Tracks><Duration>1</Duration><Loopable>1</Loopable><Track><Name>Scale</Name><Key>0 1</Key><Key>1 2</Key>"
        "</Track><Events><Event><Time>0.5</Time><Name>n</Name></Event></Events></Tracks>");
    source.Anim().Serialize(clip, false);
    source.Anim().AdvanceTime(0.7f);
    Dummy copy;
    copy.Anim().CopyFrom(source.Anim());
    EXPECT_TRUE(copy.Anim().IsPlaying());
    EXPECT_EQ(copy.Anim().Time, 0.0f);
    ASSERT_EQ(copy.Anim().GetTrackCount(), 1);
    EXPECT_NE(copy.Anim().GetTrackAt(0), source.Anim().GetTrackAt(0));
    // Each copied track must point back to its new controller; deleting the track later relies on
    // that link to leave the right clip.
    EXPECT_EQ(copy.Anim().GetTrackAt(0)->GetController(), &copy.Anim());
    EXPECT_EQ(copy.Anim().Events().size(), 1u);
    EXPECT_TRUE(copy.Anim().Loopable);
    // A track name already used is refused; the same track is accepted again.
    Track* twin = new Track("Scale");
    // A refused track still belongs to the caller, which is why the test deletes it.
    EXPECT_FALSE(copy.Anim().AddTrack(twin));
    delete twin;
    EXPECT_TRUE(copy.Anim().AddTrack(copy.Anim().GetTrackAt(0)));
    // A track deleted while in a clip leaves it.
    delete copy.Anim().GetTrackAt(0);
    EXPECT_EQ(copy.Anim().GetTrackCount(), 0);
}

// Loads malformed and extreme values, then evaluates and updates. Most results are ignored: what
// counts is that the calls return and loading stays within the time limit.
TEST_F(ClipTest, HostileTracksLoadWithoutHarm)
{
    std::string xml = "<Tracks><Duration>nan</Duration><PlaySpeed>1e30</PlaySpeed><Track><Name>Scale</Name>";
    for (int i = 10000; i > 0; --i)  // reversed: every key is an insertion at the front
        xml += "<Key>" + std::to_string(i) + " " + std::to_string(i % 7) + "</Key>";
    xml += "<Key>nan 1</Key><Key>1e30 junk</Key><Key></Key></Track>";
    // The two keys are the limits of a 32-bit int, so a spline between them can overshoot the int
    // range.
    xml += "<Track><Name>Position</Name><Type>0</Type><Lerp>2</Lerp><Key>0 2147483647</Key><Key>1 -2147483648</Key>"
           "</Track></Tracks>";
    MarkupNode node = ParseDocument(xml);
    Dummy dummy;
    const auto start = std::chrono::steady_clock::now();
    dummy.Anim().Serialize(node, false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    Track* scale = dummy.Anim().FindTrack("Scale");
    ASSERT_NE(scale, nullptr);
    // A loose bound: the 10000 numbered keys plus at least one of the three odd ones. Which of
    // those is kept is not fixed here.
    EXPECT_GE(scale->GetKeyCount(), 10001);
    for (float t : {0.0f, 5000.5f, NAN, INFINITY, -INFINITY, 1e30f})
        scale->Evaluate(t);
    Track* position = dummy.Anim().FindTrack("Position");
    ASSERT_NE(position, nullptr);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f, NAN})
        position->Evaluate(t);
    // NaN duration: the clip never plays, and updating is harmless.
    dummy.Anim().Duration = 2;
    dummy.Anim().Restart();
    // The clip has a duration of 2 by now, so these steps act on a clip of real length. After a
    // NaN step and a huge one it must be stopped.
    dummy.Update(NAN);
    dummy.Update(1e30f);
    EXPECT_FALSE(dummy.Anim().IsPlaying());
}

}  // namespace
