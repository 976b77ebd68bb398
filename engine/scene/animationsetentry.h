#pragma once
#include <string>

#include "Vexo/base/vec3.h"
#include "engine/scene/animcontroller.h"
#include "engine/scene/animresource.h"
#include "engine/scene/trackkeys.h"

class AnimationSet;
class EntityModel;
class MarkupNode;

// One animation of an entity: a skeleton or UV file shared through its
// resource, or a range of morph targets over Duration; what follows it
// (NextAnim, equal to Name for a loop), how it yields to requests (Locked),
// whether it layers on top (Delta), its root-motion keys and timed events.
class AnimationSetEntry : public AnimResource {
public:
    explicit AnimationSetEntry(std::string name = std::string());
    // Shares source's resource record; copies everything else.
    AnimationSetEntry(const std::string& name, const AnimationSetEntry& source);
    AnimationSetEntry(const AnimationSetEntry&) = delete;
    AnimationSetEntry& operator=(const AnimationSetEntry&) = delete;
    // Leaves its set first.
    ~AnimationSetEntry() override;

    void Assign(const AnimationSetEntry& source);
    // Active, loaded, event cursors at the start, time 0 (or random).
    void Start();
    // Wraps a looping entry (firing the events up to its end first) and ends
    // a non-looping one at Duration. Returns the new time.
    float SetTime(float t) override;
    float GetMorphFrame() const;
    Vec3 EvaluatePosition(float t);
    void AddPositionKey(float t, const Vec3& position);
    // A single key at (0; 0, 0, 0).
    void ResetPositionKeys();
    // Returns whether the entry now loops.
    bool SetNextAnim(const std::string& name);
    // False on reading an element with neither "ANM" nor "MorphRange".
    bool Serialize(MarkupNode& node, bool write);

    // Pose the model; each fires the events the last SetTime passed.
    void Apply(EntityModel& model, PxObject* sender);
    void ApplyWithDelta(EntityModel& model, AnimationSetEntry& delta, PxObject* sender);
    void BlendTo(EntityModel& model, AnimationSetEntry& target, float weight, PxObject* sender);
    void Deactivate() { active_ = false; }

    // Duration is the resource's: from its file once loaded, else the XML's.
    void SetDuration(float d) { duration_ = d; }
    bool IsActive() const { return active_; }
    bool Loops() const { return loops_; }
    void SetLoops(bool on) { loops_ = on; }
    AnimationSet* GetSet() const { return set_; }
    int GetPositionKeyCount() const { return positions_.GetKeyCount(); }
    std::string GetPositionKeyText(int index, float* time) const { return positions_.GetKeyText(index, time); }
    AnimController& Events() { return events_; }

    std::string Name;
    std::string NextAnim;
    int MorphStart = 0;
    int MorphEnd = 0;
    bool Locked = false;
    bool Delta = false;
    bool RandomStart = false;
    bool FinishEvent = false;

private:
    friend class AnimationSet;

    void FireEvents(PxObject* sender);

    AnimController events_;  // only its event list and cursors are used
    Vec3Keys positions_;
    AnimationSet* set_ = nullptr;
    bool loops_ = false;
    bool active_ = false;
};
