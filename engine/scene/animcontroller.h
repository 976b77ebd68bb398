#pragma once
#include <string>
#include <vector>

#include "engine/scene/pxevent.h"

class MarkupNode;
class PxObject;
class Track;

// The keyframe clip every scene object carries. Each update advances the
// clip time, evaluates the tracks into the property texts of a scratch
// node, lets the owner read that node as its animatable properties, and
// posts the event keys that playback passed.
class AnimController {
public:
    explicit AnimController(PxObject* owner = nullptr) : owner_(owner) {}
    AnimController(const AnimController&) = delete;
    AnimController& operator=(const AnimController&) = delete;
    ~AnimController();

    void Update(float dt);
    // Starts from 0 (or, with RandomStart, anywhere up to Duration); a clip
    // of no duration never starts.
    void Restart();
    // Moves the clip time, wrapping or stopping at Duration; fires the keys
    // passed on a wrap. Returns the new time.
    float AdvanceTime(float newTime);

    // Takes ownership. A track of a name already used is refused unless it
    // is that very track.
    bool AddTrack(Track* track);
    // Gives the track back to the caller; false when it is not in the clip.
    bool RemoveTrack(Track* track);
    Track* FindTrack(const std::string& name) const;
    int GetTrackCount() const { return static_cast<int>(tracks_.size()); }
    Track* GetTrackAt(int index) const;
    // Destroys every track and removes every event key; stops.
    void ClearAll();
    void CopyFrom(const AnimController& other);

    // The clip XML (the "Tracks" element of an object). Always true.
    bool Serialize(MarkupNode& node, bool write);
    // The "Events" element.
    void SerializeEvents(MarkupNode& node, bool write);

    // Event keys and their two clocks.
    float SetEventTime(float t);
    void ResetEventTimes();
    float MinEventTime() const;
    float MaxEventTime() const;
    void FireEvents(PxObject* owner);
    std::vector<PxEvent>& Events() { return events_; }
    const std::vector<PxEvent>& Events() const { return events_; }

    bool IsPlaying() const { return Playing; }
    PxObject* GetOwner() const { return owner_; }

    float Duration = 0;
    bool Loopable = false;
    bool AutoPlay = true;
    bool RandomStart = false;
    float PlaySpeed = 1.0f;
    float EventTime = 0;
    float PrevEventTime = 0;
    float Time = 0;
    bool Playing = false;

private:
    void ReadTrack(MarkupNode& element);

    std::vector<PxEvent> events_;
    std::vector<Track*> tracks_;  // owned
    PxObject* owner_ = nullptr;
};
