#pragma once
#include <cstdint>
#include <vector>

#include "Vexo/base/cslock.h"
#include "Vexo/base/vec3.h"
#include "engine/device/quaternion.h"

class DcSkeletonAnimation;

// The sampled pose of one bone; pose i belongs to track i of the animation.
struct BonePose {
    int32_t boneId = 0;
    Quaternion rotation;
    Vec3 scale;
    Vec3 translation;
};

// The pose of one skin, sampled from a skeleton animation and blended or
// combined with other poses through the animation's frame map.
class SkeletonAnimPlayer {
public:
    void SetAnimation(DcSkeletonAnimation* animation);
    float Sample(float time, bool wrap);
    bool Blend(SkeletonAnimPlayer& a, SkeletonAnimPlayer& b, float weight);
    bool Add(SkeletonAnimPlayer& base, SkeletonAnimPlayer& relative);
    bool CopyFrom(SkeletonAnimPlayer& source);
    BonePose* GetBonePose(int index);

    DcSkeletonAnimation* GetAnimation() const { return animation_; }
    int GetBoneCount() const { return static_cast<int>(poses_.size()); }
    float GetTime() const { return time_; }

private:
    // Through lead's frame map: each bone that lead and this player have
    // takes combine(lead's pose, other's pose for the same map entry), or
    // lead's pose where other has no bone there. False when either has no
    // animation or an empty frame map.
    template <class Combine>
    bool CombinePoses(const SkeletonAnimPlayer& lead, const SkeletonAnimPlayer& other, Combine combine);

    std::vector<BonePose> poses_;
    DcSkeletonAnimation* animation_ = nullptr;
    float time_ = 0;
    CS_Lock lock_;
};
