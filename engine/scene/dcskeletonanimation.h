#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/base/cslock.h"
#include "Vexo/base/vec3.h"
#include "engine/device/quaternion.h"

class SkinState;

// a x (1 - f) + b x s per component, s = f negated when the dot product of a
// and b is below 0 (the shorter way round). Not normalised.
Quaternion QuaternionBlend(const Quaternion& a, const Quaternion& b, float f);

// Where time falls among keys (not empty, ascending time): 0 at or before
// the first key and for a NaN time, keys.size() at or after the last, else
// the k with time in (keys[k - 1].time, keys[k].time]. The search starts at
// cursor, the left key of the last span found, which it keeps: steadily
// increasing times cost O(1), a jump back starts again at the first key.
template <class Key>
size_t FindKeySpan(const std::vector<Key>& keys, float time, size_t& cursor)
{
    if (time >= keys.back().time)
        return keys.size();
    if (!(time > keys.front().time))
        return 0;
    if (cursor >= keys.size() || time < keys[cursor].time)
        cursor = 0;
    size_t k = cursor;
    while (k + 1 < keys.size() && time > keys[k].time)
        ++k;
    cursor = k - 1;
    return k;
}

// One key of a bone's track.
struct SkeletonKey {
    float time = 0;
    Quaternion rotation;
    Vec3 scale;
    Vec3 translation;
};

// The keys of the frame a track drives, in ascending time, with a cursor so
// that advancing time costs O(1).
class SkeletonTrack {
public:
    void Init(int32_t boneId, const std::string& name, int n);
    SkeletonKey* GetKey(int i) { return i >= 0 && i < static_cast<int>(keys_.size()) ? &keys_[i] : nullptr; }
    int GetKeyCount() const { return static_cast<int>(keys_.size()); }
    // blend: rotations by QuaternionBlend, else component by component.
    bool Sample(float time, Quaternion* rotation, Vec3* scale, Vec3* translation, bool blend);
    void ReduceKeys(float tolerance);

    int32_t BoneId = 0;
    std::string Name;

private:
    friend class DcSkeletonAnimation;
    std::vector<SkeletonKey> keys_;
    size_t cursor_ = 0;
};

// The data of one skeleton animation, shared by every skin that plays it.
// Its frame map (frame index -> track index) is kept for the frame names it
// was built for, so skins with other names never share a wrong map.
class DcSkeletonAnimation {
public:
    DcSkeletonAnimation() = default;
    DcSkeletonAnimation(const DcSkeletonAnimation&) = delete;
    DcSkeletonAnimation& operator=(const DcSkeletonAnimation&) = delete;

    void AllocateTracks(int n, float duration);
    void Clear();
    SkeletonTrack* GetTrack(int i);
    int FindTrackIndex(const std::string& name) const;
    SkeletonTrack* FindTrack(const std::string& name);
    SkeletonTrack* FindTrackByBoneId(int32_t id);
    void BuildFrameMap(const SkinState& skin);
    // True when the map was built for the skin's frame names.
    bool FrameMapFits(const SkinState& skin) const;
    bool MakeRelative();
    void ReduceKeys(float tolerance);
    int GetMemorySize() const;

    int GetTrackCount() const { return static_cast<int>(tracks_.size()); }
    float GetDuration() const { return duration_; }
    bool IsRelative() const { return relative_; }
    const std::vector<int32_t>& GetFrameMap() const { return frameMap_; }
    int GetFrameMapCount() const { return static_cast<int>(frameMap_.size()); }
    CS_Lock& Lock() { return lock_; }

private:
    std::vector<SkeletonTrack> tracks_;
    float duration_ = 0;
    std::vector<int32_t> frameMap_;
    std::vector<std::string> mappedNames_;
    bool relative_ = false;
    CS_Lock lock_;
};
