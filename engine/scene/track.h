#pragma once
#include <memory>
#include <string>

#include "engine/scene/trackkeys.h"

class AnimController;
class MarkupNode;

// One animated property: its name, the value type of its keys and the keys.
class Track {
public:
    enum Type { kInt = 0, kFloat = 1, kVec2 = 2, kVec3 = 3, kQuat = 4 };

    explicit Track(std::string name = std::string(), int type = kFloat, int lerp = TrackKeys::kLinear);
    // Name, type and a copy of the keys; in no controller.
    Track(const Track& other);
    Track& operator=(const Track&) = delete;
    // Leaves the controller that still lists it.
    ~Track();

    // A new, empty key set of that type unless the track has one already;
    // types outside 0-4 are ignored.
    void SetType(int type);
    int GetType() const { return Type; }
    // Empty text without a key set.
    std::string Evaluate(float time);
    // The track XML: "Name", "Type", "Lerp", then one "Key" per key.
    void Serialize(MarkupNode& node, bool write);

    TrackKeys* Keys() const { return keys_.get(); }
    int GetKeyCount() const { return keys_ ? keys_->GetKeyCount() : 0; }
    AnimController* GetController() const { return controller_; }

    std::string Name;

private:
    friend class AnimController;

    int Type = -1;
    std::unique_ptr<TrackKeys> keys_;
    AnimController* controller_ = nullptr;
};
