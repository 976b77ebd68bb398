/*
 * Keeps the clock, event cursor and root-motion keys of one animation and poses a model from them.
 * Start rewinds it, SetTime moves the clock and the event cursor together, and then one of the
 * posing calls sets the model and fires the keys the cursor passed. Posing uses skeleton data
 * where it can and otherwise a morph frame worked out from the clock. The back pointer set_ names
 * the owning set and lets a directly deleted entry leave it first.
 */
#include "engine/scene/animationsetentry.h"

#include <cmath>

#include "Vexo/base/random15.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/files/path.h"
#include "Vexo/markup/markupnode.h"
#include "engine/scene/animationset.h"
#include "engine/scene/entitymodel.h"
#include "engine/scene/scenexml.h"

namespace {

// A morph frame as a target index; NaN and out-of-range frames give -1,
// which no model has.
int TruncatedFrame(float frame)
{
    // Negated so that NaN, which fails every comparison, is caught. The bounds keep the cast
    // inside the int range; it cuts toward zero, so 3.9 gives 3 and -0.5 gives 0.
    if (!(frame > -1.0f && frame < 2147483520.0f))
        return -1;
    return static_cast<int>(frame);
}

}  // namespace

AnimationSetEntry::AnimationSetEntry(std::string name) : Name(std::move(name))
{
    positions_.Lerp = TrackKeys::kLinear;
    // Gives a new entry one zero key, so its root stays in place until other keys are added.
    ResetPositionKeys();
}

AnimationSetEntry::AnimationSetEntry(const std::string& name, const AnimationSetEntry& source)
    : AnimationSetEntry()
{
    Assign(source);
    // Has to follow Assign, which copies the source's name as well. Play works loops_ out again
    // from the new name.
    Name = name;
}

AnimationSetEntry::~AnimationSetEntry()
{
    // Remove releases the set's owning pointer, so the entry is not destroyed twice.
    // AnimationSet::Clear nulls set_ beforehand to skip this.
    if (set_)
        set_->Remove(this);
}

void AnimationSetEntry::Assign(const AnimationSetEntry& source)
{
    // Assigning to itself would clear the position keys before they could be copied.
    if (&source == this)
        return;
    AnimResource::Assign(source);
    duration_ = source.duration_;  // a morph entry has no record to carry it
    Name = source.Name;
    NextAnim = source.NextAnim;
    positions_.Clear();
    // Keys are copied in their text form. The set_ pointer is left out on purpose of membership:
    // the entry stays in the set it was in.
    for (int i = 0; i < source.positions_.GetKeyCount(); ++i) {
        float t = 0;
        const std::string text = source.positions_.GetKeyText(i, &t);
        positions_.SetKey(t, text);
    }
    positions_.Lerp = source.positions_.Lerp;
    MorphStart = source.MorphStart;
    MorphEnd = source.MorphEnd;
    loops_ = source.loops_;
    Locked = source.Locked;
    Delta = source.Delta;
    RandomStart = source.RandomStart;
    FinishEvent = source.FinishEvent;
    // The cursors come along with the keys, so the copy goes on from the same point in the event
    // list.
    events_.Events() = source.events_.Events();
    events_.EventTime = source.events_.EventTime;
    events_.PrevEventTime = source.events_.PrevEventTime;
    time_ = source.time_;
    active_ = source.active_;
}

void AnimationSetEntry::Start()
{
    // Set before SetTime below, which clears it again when the duration is too short to play.
    active_ = true;
    // Must come before the random start, which scales by duration_. With a duration of 4, a random
    // number at half of kMax starts the entry at 2.
    EnsureLoaded();
    events_.ResetEventTimes();
    const float start =
        RandomStart ? static_cast<float>(Random15::Rand()) * duration_ / static_cast<float>(Random15::kMax) : 0.0f;
    SetTime(start);
}

float AnimationSetEntry::SetTime(float t)
{
    // Catches a NaN duration as well, and keeps fmod below from dividing by zero.
    if (!(duration_ >= 0.001f)) {
        active_ = false;
        time_ = 0;
        return 0;
    }
    // A NaN or backward step starts over rather than leave the entry unable
    // to end; an infinite one wraps to the start.
    if (!(t >= 0))
        t = 0;
    // A time equal to the duration is still inside; the entry wraps or ends on the following step.
    if (t > duration_) {
        if (loops_) {
            // Example: duration 2, going from 1.9 to 2.1. Keys from 1.9 up to 2 fire here, the
            // cursor drops to 0 and then moves to 0.1, leaving the keys from 0 to 0.1 for the
            // posing call. Without the stop at 0 the cursor would seem to run backward. A step
            // across several loops fires the tail once.
            time_ = std::isfinite(t) ? std::fmod(t, duration_) : 0.0f;
            events_.SetEventTime(duration_);
            FireEvents(set_ ? set_->Sender() : nullptr);
            events_.SetEventTime(0);
        } else {
            // Holding the time at the end keeps the last pose; the set sees the entry inactive on
            // its next update.
            time_ = duration_;
            active_ = false;
        }
    } else {
        time_ = t;
    }
    events_.SetEventTime(time_);
    return time_;
}

float AnimationSetEntry::GetMorphFrame() const
{
    if (!(duration_ > 0))
        return static_cast<float>(MorphStart);
    // In float: the range of two extreme indices does not fit an int.
    const float start = static_cast<float>(MorphStart);
    // With MorphStart 10, MorphEnd 20, duration 2 and time 0.5 this gives 12.5.
    return start + (static_cast<float>(MorphEnd) - start) * time_ / duration_;
}

Vec3 AnimationSetEntry::EvaluatePosition(float t) { return positions_.EvaluateValue(t); }

void AnimationSetEntry::AddPositionKey(float t, const Vec3& position)
{
    std::string text;
    AppendValue(text, position);
    positions_.SetKey(t, text);
}

void AnimationSetEntry::ResetPositionKeys()
{
    positions_.Clear();
    AddPositionKey(0, Vec3(0, 0, 0));
}

bool AnimationSetEntry::SetNextAnim(const std::string& name)
{
    NextAnim = name;
    // Compares with Name as it is now, so a later change of Name does not update loops_.
    loops_ = NextAnim == Name;
    return loops_;
}

bool AnimationSetEntry::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        scenexml::WriteText(node, "Name", Name);
        scenexml::WriteText(node, "NextAnim", NextAnim);
        scenexml::Write(node, "Locked", Locked);
        scenexml::Write(node, "Delta", Delta);
        scenexml::Write(node, "RandomStart", RandomStart);
        scenexml::Write(node, "FinishEvent", FinishEvent);
        // An entry with a file takes its duration from there, so Duration and the morph range are
        // written only for one without.
        const std::string file = GetFileName();
        if (!file.empty()) {
            scenexml::WriteText(node, "ANM", Path::RelativeToCurrentDirectory(file));
        } else {
            scenexml::Write(node, "Duration", duration_);
            std::string range;
            AppendValue(range, MorphStart);
            AppendValue(range, MorphEnd);
            node.AddChild("MorphRange", std::move(range));
        }
        // Each key becomes one text, the time first and then the position, which is the order the
        // reading side takes them off.
        for (int i = 0; i < positions_.GetKeyCount(); ++i) {
            float t = 0;
            const std::string value = positions_.GetKeyText(i, &t);
            std::string text;
            AppendValue(text, t);
            text += " " + value;
            node.AddChild("PositionKey", std::move(text));
        }
        events_.SerializeEvents(node.AddChild("Events"), true);
        return true;
    }
    std::string file;
    if (scenexml::ReadText(node, "ANM", &file) && !file.empty()) {
        Load(file);
    } else {
        MarkupNode* range = node.FindChild("MorphRange");
        // Fails before any member is changed; the set then deletes the entry.
        if (!range)
            return false;
        const std::string rest = ParseValue(range->Value(), &MorphStart);
        ParseValue(rest, &MorphEnd);
        // A missing Duration keeps the present value. If the result is zero, negative or NaN, 1 is
        // used so that the range can play.
        float duration = duration_;
        scenexml::Read(node, "Duration", &duration);
        duration_ = duration > 0 ? duration : 1.0f;
    }
    // Name has to be read before NextAnim, because SetNextAnim compares the two to decide whether
    // the entry loops.
    scenexml::ReadText(node, "Name", &Name);
    std::string next;
    if (scenexml::ReadText(node, "NextAnim", &next))
        SetNextAnim(next);
    scenexml::Read(node, "Locked", &Locked);
    scenexml::Read(node, "Delta", &Delta);
    scenexml::Read(node, "RandomStart", &RandomStart);
    scenexml::Read(node, "FinishEvent", &FinishEvent);
    // Keys are added to those already present, starting with the zero key of a new entry. One with
    // an infinite or NaN time is dropped.
    for (MarkupNode& child : node.Children()) {
        if (child.Name() != "PositionKey")
            continue;
        float t = 0;
        Vec3 p(0, 0, 0);
        const std::string rest = ParseValue(child.Value(), &t);
        ParseValue(rest, &p);
        if (std::isfinite(t))
            AddPositionKey(t, p);
    }
    // An Events element replaces the whole event list; without one the list stays as it is.
    if (MarkupNode* events = node.FindChild("Events"))
        events_.SerializeEvents(*events, false);
    return true;
}

void AnimationSetEntry::FireEvents(PxObject* sender) { events_.FireEvents(sender); }

void AnimationSetEntry::Apply(EntityModel& model, PxObject* sender)
{
    // The morph frame is the fallback when the model does not take the animation. Events fire
    // after the pose, so handlers see the model already updated.
    if (!model.ApplyAnimation(*this))
        model.SetMorphFrame(GetMorphFrame());
    FireEvents(sender);
}

void AnimationSetEntry::ApplyWithDelta(EntityModel& model, AnimationSetEntry& delta, PxObject* sender)
{
    // Both entries need skeleton data to be layered. Otherwise the delta adds nothing to the pose,
    // but its events still fire.
    if (GetSkeletonAnimation() && delta.GetSkeletonAnimation())
        model.ApplyDeltaAnimation(*this, &delta);
    else
        model.SetMorphFrame(GetMorphFrame());
    FireEvents(sender);
    delta.FireEvents(sender);
}

void AnimationSetEntry::BlendTo(EntityModel& model, AnimationSetEntry& target, float weight, PxObject* sender)
{
    if (GetSkeletonAnimation() && target.GetSkeletonAnimation()) {
        model.BlendAnimations(*this, target, weight);
    } else {
        // Morph blending works on whole targets, so a frame of 12.5 is passed as 12.
        model.BlendMorphFrames(TruncatedFrame(GetMorphFrame()), TruncatedFrame(target.GetMorphFrame()), weight);
    }
    // Only this entry's events fire here; the caller fires those of target itself.
    FireEvents(sender);
}
