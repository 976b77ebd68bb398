/*
 * Plays a clip of named tracks and timed events on an owner object. Update advances the clock,
 * turns each track's value at that time into text, passes them all to the owner in one node, and
 * then posts the events that were passed. Events have their own cursor pair: SetEventTime opens an
 * interval from PrevEventTime to EventTime, and FireEvents posts the keys inside it and closes it.
 * Animation set entries use just this event half and keep their own clock. Tracks are owned
 * through plain pointers, and each track's controller_ must agree with the list it is in.
 */
#include "engine/scene/animcontroller.h"

#include <algorithm>
#include <cmath>

#include "Vexo/base/random15.h"
#include "Vexo/markup/markupnode.h"
#include "engine/scene/pxobject.h"
#include "engine/scene/scenexml.h"
#include "engine/scene/track.h"

AnimController::~AnimController()
{
    ClearAll();
}

void AnimController::Update(float dt)
{
    if (!Playing)
        return;
    // This may stop the clip, but the tracks are still evaluated at the returned time, so the
    // owner receives the final values.
    const float t = AdvanceTime(Time + dt * PlaySpeed);
    if (!tracks_.empty() && owner_) {
        // One child per track, named after the property it drives, so the owner reads them all in
        // a single call.
        MarkupNode values;
        values.Reserve(tracks_.size());
        for (Track* track : tracks_)
            values.AddChild(track->Name, track->Evaluate(t));
        owner_->SerializeAnimatable(values, false);
    }
    // Comes after the properties are set, so event handlers see the owner in its new state.
    FireEvents(owner_);
}

void AnimController::Restart()
{
    // Returns with the state untouched, so a clip that was stopped stays stopped.
    if (!(Duration > 0))
        return;
    Time = RandomStart ? static_cast<float>(Random15::Rand()) * Duration / Random15::kMax : 0.0f;
    Playing = true;
    // Moves both cursors back to the earliest key so that the events can fire again.
    ResetEventTimes();
}

float AnimController::AdvanceTime(float newTime)
{
    // Stricter than the test in Restart: a duration such as 0.0005 starts there and stops here on
    // the first update. A NaN duration stops too.
    if (!(Duration >= 0.001f)) {
        Playing = false;
        Time = 0;
        return 0;
    }
    if (newTime <= Duration) {
        Time = newTime;
    } else if (Loopable) {
        // Example: duration 2, going from 1.9 to 2.3. The time becomes 0.3, and the cursor runs on
        // to 2.3, so a key at exactly 2 is posted here. It then drops to 0 and moves to 0.3, which
        // leaves the keys at the start of the clip for the next FireEvents.
        Time = std::fmod(newTime, Duration);
        SetEventTime(newTime);
        FireEvents(owner_);
        SetEventTime(0);
    } else {
        Time = Duration;
        Playing = false;
    }
    // A NaN step cannot stop a clip from ever ending: start it over.
    if (std::isnan(Time))
        Time = 0;
    SetEventTime(Time);
    return Time;
}

bool AnimController::AddTrack(Track* track)
{
    if (!track)
        return false;
    // Adding a track twice succeeds without a second entry. On false the caller still owns the
    // track.
    if (Track* same = FindTrack(track->Name))
        return same == track;
    // Taken out of the other clip first, so that only one destructor deletes it.
    if (track->controller_ && track->controller_ != this)
        track->controller_->RemoveTrack(track);
    track->controller_ = this;
    tracks_.push_back(track);
    return true;
}

bool AnimController::RemoveTrack(Track* track)
{
    auto it = std::find(tracks_.begin(), tracks_.end(), track);
    if (it == tracks_.end())
        return false;
    track->controller_ = nullptr;
    tracks_.erase(it);
    // Losing the last track also halts the events, since Update does nothing while the clip is
    // stopped.
    if (tracks_.empty())
        Playing = false;
    return true;
}

Track* AnimController::FindTrack(const std::string& name) const
{
    for (Track* track : tracks_)
        if (track->Name == name)
            return track;
    return nullptr;
}

Track* AnimController::GetTrackAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= tracks_.size())
        return nullptr;
    return tracks_[static_cast<size_t>(index)];
}

void AnimController::ClearAll()
{
    std::vector<Track*> tracks;
    // With the list moved aside and controller_ cleared, deleting a track cannot change the list
    // being walked.
    tracks.swap(tracks_);
    for (Track* track : tracks) {
        track->controller_ = nullptr;
        delete track;
    }
    Playing = false;
    events_.clear();
}

void AnimController::CopyFrom(const AnimController& other)
{
    if (&other == this)
        return;
    // Also stops playback, so the copy runs only if AutoPlay restarts it below. The owner is not
    // copied.
    ClearAll();
    Duration = other.Duration;
    Loopable = other.Loopable;
    AutoPlay = other.AutoPlay;
    RandomStart = other.RandomStart;
    PlaySpeed = other.PlaySpeed;
    events_ = other.events_;
    EventTime = other.EventTime;
    PrevEventTime = other.PrevEventTime;
    Time = 0;
    for (const Track* track : other.tracks_) {
        // Each track is duplicated because both clips delete their own; the copy must then point
        // at this clip.
        Track* copy = new Track(*track);
        copy->controller_ = this;
        tracks_.push_back(copy);
    }
    if (AutoPlay)
        Restart();
}

bool AnimController::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        scenexml::Write(node, "Duration", Duration);
        scenexml::Write(node, "Loopable", Loopable);
        scenexml::Write(node, "AutoPlay", AutoPlay);
        scenexml::Write(node, "RandomStart", RandomStart);
        scenexml::Write(node, "PlaySpeed", PlaySpeed);
        for (Track* track : tracks_) {
            // Tracks without keys are not written, just as ReadTrack does not keep a new one that
            // has none.
            if (track->GetKeyCount() == 0)
                continue;
            MarkupNode element("Track");
            track->Serialize(element, true);
            node.AddChild(std::move(element));
        }
        SerializeEvents(node.AddChild("Events"), true);
        return true;
    }
    scenexml::Read(node, "Duration", &Duration);
    scenexml::Read(node, "Loopable", &Loopable);
    scenexml::Read(node, "AutoPlay", &AutoPlay);
    scenexml::Read(node, "RandomStart", &RandomStart);
    scenexml::Read(node, "PlaySpeed", &PlaySpeed);
    for (MarkupNode& child : node.Children())
        if (child.Name() == "Track")
            ReadTrack(child);
    if (MarkupNode* events = node.FindChild("Events"))
        SerializeEvents(*events, false);
    // Restart needs the duration and the event keys, so it runs after everything has been read.
    if (AutoPlay)
        Restart();
    return true;
}

void AnimController::ReadTrack(MarkupNode& element)
{
    std::string name;
    if (MarkupNode* child = element.FindChild("Name"))
        name = child->Value();
    // A track already in the clip is updated in place, so pointers to it held elsewhere stay
    // valid.
    if (Track* existing = FindTrack(name)) {
        existing->Serialize(element, false);
        return;
    }
    // The constructor values are only a start; the track then reads itself from the element.
    Track* track = new Track(std::string(), Track::kFloat, TrackKeys::kLinear);
    track->Serialize(element, false);
    // A refused track was never taken over, so it has to be deleted here.
    if (track->GetKeyCount() == 0 || !AddTrack(track))
        delete track;
}

void AnimController::SerializeEvents(MarkupNode& node, bool write)
{
    if (write) {
        for (const PxEvent& event : events_) {
            MarkupNode element("Event");
            scenexml::Write(element, "Time", event.Time);
            scenexml::WriteText(element, "Name", event.Name);
            scenexml::WriteText(element, "Data", event.Data);
            node.AddChild(std::move(element));
        }
        return;
    }
    // Reading replaces the whole list, whereas tracks are merged by name.
    events_.clear();
    for (MarkupNode& child : node.Children()) {
        if (child.Name() != "Event")
            continue;
        PxEvent event;
        scenexml::Read(child, "Time", &event.Time);
        scenexml::ReadText(child, "Name", &event.Name);
        scenexml::ReadText(child, "Data", &event.Data);
        events_.push_back(std::move(event));
    }
    // The cursors depend on the earliest key, which may have changed with the new list.
    ResetEventTimes();
}

float AnimController::SetEventTime(float t)
{
    const float old = EventTime;
    // Nothing is posted here. Calling this twice without FireEvents in between drops the first
    // interval, which the wrap code uses when it sets the cursor to 0 and then to the new time.
    PrevEventTime = EventTime;
    EventTime = t;
    return old;
}

void AnimController::ResetEventTimes()
{
    EventTime = PrevEventTime = MinEventTime();
}

float AnimController::MinEventTime() const
{
    // Starting from 0 means the result is never above 0: keys at 1 and 3 give 0, while one at -0.5
    // gives -0.5.
    float m = 0;
    for (const PxEvent& event : events_)
        m = std::min(m, event.Time);
    return m;
}

float AnimController::MaxEventTime() const
{
    // Likewise never below 0, so an empty list gives 0.
    float m = 0;
    for (const PxEvent& event : events_)
        m = std::max(m, event.Time);
    return m;
}

void AnimController::FireEvents(PxObject* owner)
{
    // After firing, the cursors are equal, so a second call before the next move posts nothing.
    if (EventTime == PrevEventTime)
        return;
    // Held in locals because a handler may move the cursors while the keys are being posted.
    const float now = EventTime;
    const float prev = PrevEventTime;
    // Posting may run handlers that edit the keys: walk a copy.
    if (!events_.empty() && owner) {
        const float lo = MinEventTime();
        const float hi = MaxEventTime();
        const std::vector<PxEvent> keys = events_;
        for (const PxEvent& key : keys) {
            const float k = key.Time;
            // Moving forward, the start counts and the end does not: a key at 1 is skipped by the
            // step from 0.9 to 1 and posted by the one from 1 to 1.1, so it fires once. A backward
            // move is taken as a wrap: from 1.8 to 0.2 with keys at 0, 0.1, 1, 1.9 and 2.5, those
            // at 0, 0.1 and 1.9 fire and the one at 1 does not.
            const bool fire = now > prev ? (prev <= k && k < now)
                                         : ((lo <= k && k < now) || (prev <= k && k < hi));
            if (fire)
                owner->PostEvent(key, nullptr);
        }
    }
    // Closes the interval even without an owner, so keys passed in that time are not posted later.
    PrevEventTime = now;
}
