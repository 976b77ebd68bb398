#include "engine/scene/skeletonanimplayer.h"

#include <cmath>

#include "engine/scene/dcskeletonanimation.h"

void SkeletonAnimPlayer::SetAnimation(DcSkeletonAnimation* animation)
{
    CS_Lock::Guard guard(lock_);
    bool replaced = false;
    if (animation && animation->GetTrackCount() > 0 && animation->GetTrackCount() != GetBoneCount()) {
        poses_.assign(static_cast<size_t>(animation->GetTrackCount()), BonePose());
        for (int i = 0; i < animation->GetTrackCount(); ++i)
            poses_[i].boneId = animation->GetTrack(i)->BoneId;
        replaced = true;
    }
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

bool SkeletonAnimPlayer::Blend(SkeletonAnimPlayer& a, SkeletonAnimPlayer& b, float w)
{
    if (w <= 0)
        return CopyFrom(a);
    if (w >= 1)
        return CopyFrom(b);
    CS_Lock::Guard guard(lock_);
    SetAnimation(b.animation_);
    if (!a.animation_ || !b.animation_ || a.animation_->GetFrameMapCount() == 0 ||
        b.animation_->GetFrameMapCount() == 0)
        return false;
    const std::vector<int32_t> mapA = a.animation_->GetFrameMap();
    const std::vector<int32_t> mapB = b.animation_->GetFrameMap();
    for (size_t i = 0; i < mapB.size(); ++i) {
        const int32_t tb = mapB[i];
        if (tb < 0 || tb >= b.GetBoneCount() || tb >= GetBoneCount())
            continue;
        const int32_t ta = i < mapA.size() ? mapA[i] : -1;
        const BonePose& pb = b.poses_[tb];
        BonePose& out = poses_[tb];
        if (ta < 0 || ta >= a.GetBoneCount()) {
            out.rotation = pb.rotation;
            out.scale = pb.scale;
            out.translation = pb.translation;
            continue;
        }
        const BonePose& pa = a.poses_[ta];
        out.rotation = QuaternionBlend(pa.rotation, pb.rotation, w);
        out.scale = Vec3(pa.scale.x * (1 - w) + pb.scale.x * w, pa.scale.y * (1 - w) + pb.scale.y * w,
                         pa.scale.z * (1 - w) + pb.scale.z * w);
        out.translation = Vec3(pa.translation.x * (1 - w) + pb.translation.x * w,
                               pa.translation.y * (1 - w) + pb.translation.y * w,
                               pa.translation.z * (1 - w) + pb.translation.z * w);
    }
    return true;
}

bool SkeletonAnimPlayer::Add(SkeletonAnimPlayer& base, SkeletonAnimPlayer& relative)
{
    CS_Lock::Guard guard(lock_);
    if (!base.animation_ || !relative.animation_ || base.animation_->GetFrameMapCount() == 0 ||
        relative.animation_->GetFrameMapCount() == 0)
        return false;
    const std::vector<int32_t> mapBase = base.animation_->GetFrameMap();
    const std::vector<int32_t> mapRel = relative.animation_->GetFrameMap();
    for (size_t i = 0; i < mapBase.size(); ++i) {
        const int32_t tb = mapBase[i];
        if (tb < 0 || tb >= base.GetBoneCount() || tb >= GetBoneCount())
            continue;
        const int32_t tr = i < mapRel.size() ? mapRel[i] : -1;
        const BonePose& pb = base.poses_[tb];
        BonePose& out = poses_[tb];
        if (tr < 0 || tr >= relative.GetBoneCount()) {
            out.rotation = pb.rotation;
            out.scale = pb.scale;
            out.translation = pb.translation;
            continue;
        }
        const BonePose& pr = relative.poses_[tr];
        out.rotation = Quaternion(pb.rotation.x + pr.rotation.x, pb.rotation.y + pr.rotation.y,
                                  pb.rotation.z + pr.rotation.z, pb.rotation.w + pr.rotation.w);
        out.scale = Vec3(pb.scale.x + pr.scale.x, pb.scale.y + pr.scale.y, pb.scale.z + pr.scale.z);
        out.translation = Vec3(pb.translation.x + pr.translation.x, pb.translation.y + pr.translation.y,
                               pb.translation.z + pr.translation.z);
    }
    return true;
}
