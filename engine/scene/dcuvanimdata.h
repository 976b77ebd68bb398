#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/quaternion.h"

// One key of a texture-coordinate track.
struct UVKey {
    float time = 0;
    Quaternion rotation;
    float scale[2] = {0, 0};
    float offset[2] = {0, 0};
};

// Keys for one texture stage of one material of one atomic. With the hold
// flag a key keeps its values until the next key's time.
class UVTrack {
public:
    void Init(uint16_t atomic, uint16_t material, int stage, int n);
    bool Sample(float time, Quaternion* rotation, float scale[2], float offset[2]);
    UVKey* GetKey(int i) { return i >= 0 && i < static_cast<int>(keys_.size()) ? &keys_[i] : nullptr; }
    int GetKeyCount() const { return static_cast<int>(keys_.size()); }

    uint8_t Hold = 0;
    uint16_t AtomicIndex = 0;
    uint16_t MaterialIndex = 0;
    int32_t Stage = 0;

private:
    std::vector<UVKey> keys_;
    size_t cursor_ = 0;
};

// The tracks of one UV animation file, shared by the clumps that play it.
class DcUVAnimData : public RefCountable {
public:
    void AllocateTracks(int n, float duration);
    UVTrack* GetTrack(int i) { return i >= 0 && i < GetTrackCount() ? &tracks_[i] : nullptr; }
    int GetTrackCount() const { return static_cast<int>(tracks_.size()); }
    float GetDuration() const { return duration_; }
    int GetMemorySize() const;

private:
    std::vector<UVTrack> tracks_;
    float duration_ = 0;
};
