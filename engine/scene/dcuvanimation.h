#pragma once
#include <cstdint>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/quaternion.h"
#include "engine/scene/dcuvanimdata.h"

// The sampled state of one UV track: which texture stage of which material
// of which atomic it moves, and how.
struct UVTrackState {
    uint16_t atomicIndex = 0;
    uint16_t materialIndex = 0;
    uint16_t stage = 0;
    Quaternion rotation;
    float scale[2] = {0, 0};
    float offset[2] = {0, 0};
};

// The UV animation of one clump, bound to shared track data. It holds a
// reference to the data while bound, so the data outlives every handle to
// its file for as long as a clump still samples it.
class DcUVAnimation {
public:
    void Bind(DcUVAnimData* data);
    float SetTime(float time, bool wrap);
    UVTrackState* GetTrack(int i) { return i >= 0 && i < GetTrackCount() ? &states_[i] : nullptr; }
    int GetTrackCount() const { return static_cast<int>(states_.size()); }
    void Clear();
    bool CopyFrom(const DcUVAnimation& other);
    DcUVAnimData* GetData() const { return data_.Get(); }
    float GetTime() const { return time_; }

private:
    std::vector<UVTrackState> states_;
    RefPtr<DcUVAnimData> data_;
    float time_ = 0;
};
