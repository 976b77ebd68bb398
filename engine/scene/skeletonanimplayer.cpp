/*
 * Holds one pose per animation track and fills the poses by sampling, copying or combining.
 * SetAnimation sizes the pose array, and Sample writes it from the tracks. Blend and Add pair the
 * bones of two players through their animations' frame maps, where entry i gives the track for
 * frame i. SetAnimation, CopyFrom and Blend take lock_ and then call methods that take it again,
 * so the lock has to be re-entrant.
 */
#include "engine/scene/skeletonanimplayer.h"

#include <cmath>

#include "engine/scene/dcskeletonanimation.h"

void SkeletonAnimPlayer::SetAnimation(DcSkeletonAnimation* animation)
{
    CS_Lock::Guard guard(lock_);
    bool replaced = false;
    // Poses are rebuilt when the track count changes; with an equal count the array stays and is
    // resampled. A null animation leaves the old poses in place.
    if (animation && animation->GetTrackCount() > 0 && animation->GetTrackCount() != GetBoneCount()) {
        poses_.assign(static_cast<size_t>(animation->GetTrackCount()), BonePose());
        for (int i = 0; i < animation->GetTrackCount(); ++i)
            poses_[i].boneId = animation->GetTrack(i)->BoneId;
        replaced = true;
    }
    // The pointer is stored without a reference, so the animation must outlive its use here.
    // Setting the same animation again keeps the current time and poses.
    if (animation != animation_ || replaced) {
        animation_ = animation;
        Sample(0, false);
    }
}

float SkeletonAnimPlayer::Sample(float time, bool wrap)
{
    CS_Lock::Guard guard(lock_);
    if (!animation_) {
        time_ = 0;
        return time_;
    }
    // With a duration of 2, a time of 5 wraps to 1. The test for a positive duration keeps fmod
    // from dividing by zero and giving NaN.
    if (wrap && animation_->GetDuration() > 0)
        time = std::fmod(time, animation_->GetDuration());
    const bool blend = !animation_->IsRelative();
    for (int i = 0; i < GetBoneCount() && i < animation_->GetTrackCount(); ++i) {
        BonePose& pose = poses_[i];
        animation_->GetTrack(i)->Sample(time, &pose.rotation, &pose.scale, &pose.translation, blend);
    }
    time_ = time;
    return time_;
}

// The pointer leads into poses_ and goes stale when SetAnimation reassigns the array. An index out
// of range gives null.
BonePose* SkeletonAnimPlayer::GetBonePose(int index)
{
    CS_Lock::Guard guard(lock_);
    return index >= 0 && index < GetBoneCount() ? &poses_[index] : nullptr;
}

bool SkeletonAnimPlayer::CopyFrom(SkeletonAnimPlayer& source)
{
    CS_Lock::Guard guard(lock_);
    if (&source == this)
        return source.animation_ && source.animation_->GetFrameMapCount() > 0;
    DcSkeletonAnimation* animation = source.animation_;
    if (!animation || animation->GetFrameMapCount() == 0)
        return false;
    // This sizes poses_ for the copy and may sample at time 0, so the mapped poses and time_ have
    // to be written after it.
    SetAnimation(animation);
    const std::vector<int32_t> map = animation->GetFrameMap();
    for (int32_t t : map) {
        if (t >= 0 && t < GetBoneCount() && t < source.GetBoneCount()) {
            poses_[t].rotation = source.poses_[t].rotation;
            poses_[t].scale = source.poses_[t].scale;
            poses_[t].translation = source.poses_[t].translation;
        }
    }
    time_ = source.time_;
    return true;
}

template <class Combine>
bool SkeletonAnimPlayer::CombinePoses(const SkeletonAnimPlayer& lead, const SkeletonAnimPlayer& other, Combine combine)
{
    if (!lead.animation_ || !other.animation_ || lead.animation_->GetFrameMapCount() == 0 ||
        other.animation_->GetFrameMapCount() == 0)
        return false;
    const std::vector<int32_t> mapLead = lead.animation_->GetFrameMap();
    const std::vector<int32_t> mapOther = other.animation_->GetFrameMap();
    for (size_t i = 0; i < mapLead.size(); ++i) {
        const int32_t tl = mapLead[i];
        if (tl < 0 || tl >= lead.GetBoneCount() || tl >= GetBoneCount())
            continue;
        // Both maps must be indexed by the same frames. If entry 3 is bone 5 in lead and bone 2 in
        // other, poses_[5] is made from lead's bone 5 and other's bone 2. A map that ends early
        // counts as having no bone.
        const int32_t to = i < mapOther.size() ? mapOther[i] : -1;
        const BonePose& pl = lead.poses_[tl];
        BonePose& out = poses_[tl];
        if (to < 0 || to >= other.GetBoneCount()) {
            out.rotation = pl.rotation;
            out.scale = pl.scale;
            out.translation = pl.translation;
            continue;
        }
        combine(pl, other.poses_[to], out);
    }
    return true;
}

bool SkeletonAnimPlayer::Blend(SkeletonAnimPlayer& a, SkeletonAnimPlayer& b, float w)
{
    if (w <= 0)
        return CopyFrom(a);
    if (w >= 1)
        return CopyFrom(b);
    // Here b leads, so its map picks the bones written and the lambda receives b's pose first.
    // With w = 0.25, an a value of 4 and a b value of 8 give 4 * 0.75 + 8 * 0.25 = 5.
    CS_Lock::Guard guard(lock_);
    SetAnimation(b.animation_);
    return CombinePoses(b, a, [w](const BonePose& pb, const BonePose& pa, BonePose& out) {
        out.rotation = QuaternionBlend(pa.rotation, pb.rotation, w);
        out.scale = Vec3(pa.scale.x * (1 - w) + pb.scale.x * w, pa.scale.y * (1 - w) + pb.scale.y * w,
                         pa.scale.z * (1 - w) + pb.scale.z * w);
        out.translation = Vec3(pa.translation.x * (1 - w) + pb.translation.x * w,
                               pa.translation.y * (1 - w) + pb.translation.y * w,
                               pa.translation.z * (1 - w) + pb.translation.z * w);
    });
}

bool SkeletonAnimPlayer::Add(SkeletonAnimPlayer& base, SkeletonAnimPlayer& relative)
{
    CS_Lock::Guard guard(lock_);
    // Rotations are summed component by component, not multiplied, so the relative pose has to
    // hold differences: all zeros leave the base unchanged, while an identity quaternion would add
    // 1 to w. The animation is not set here, so poses_ must already have its size.
    return CombinePoses(base, relative, [](const BonePose& pb, const BonePose& pr, BonePose& out) {
        out.rotation = Quaternion(pb.rotation.x + pr.rotation.x, pb.rotation.y + pr.rotation.y,
                                  pb.rotation.z + pr.rotation.z, pb.rotation.w + pr.rotation.w);
        out.scale = Vec3(pb.scale.x + pr.scale.x, pb.scale.y + pr.scale.y, pb.scale.z + pr.scale.z);
        out.translation = Vec3(pb.translation.x + pr.translation.x, pb.translation.y + pr.translation.y,
                               pb.translation.z + pr.translation.z);
    });
}
