/*
 * Holds keyframe tracks, one per bone, and samples them at a given time. The animation owns the
 * tracks and a map from a skin's frame indices to track indices, matched by frame name;
 * FrameMapFits tells whether that map still suits a skin and BuildFrameMap renews it. Keys can be
 * turned into differences from the first key or thinned out in place. Each track keeps a cursor
 * from one sample to the next, so sampling changes the track, and whatever replaces the keys
 * resets the cursor.
 */
#include "engine/scene/dcskeletonanimation.h"

#include <cmath>

#include "engine/scene/dcframe.h"
#include "engine/scene/skinstate.h"

// q and -q are the same rotation, so a negative dot product flips b's weight to take the shorter
// way: with f = 0.25 the weights are 0.75 and -0.25. The result is not normalised.
Quaternion QuaternionBlend(const Quaternion& a, const Quaternion& b, float f)
{
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float s = dot < 0 ? -f : f;
    const float g = 1 - f;
    return Quaternion(a.x * g + b.x * s, a.y * g + b.y * s, a.z * g + b.z * s, a.w * g + b.w * s);
}

namespace {
Vec3 Lerp(const Vec3& a, const Vec3& b, float f)
{
    return Vec3(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
}
}  // namespace

// A count of 0 or less leaves the track without keys and its BoneId and Name as they were.
void SkeletonTrack::Init(int32_t boneId, const std::string& name, int n)
{
    keys_.clear();
    cursor_ = 0;
    if (n <= 0)
        return;
    BoneId = boneId;
    Name = name;
    keys_.resize(static_cast<size_t>(n));
}

// Times before the first key or past the last hold that key's values. An empty track returns false
// and leaves the outputs untouched.
bool SkeletonTrack::Sample(float time, Quaternion* rotation, Vec3* scale, Vec3* translation, bool blend)
{
    if (keys_.empty())
        return false;
    auto take = [&](const SkeletonKey& k) {
        *rotation = k.rotation;
        *scale = k.scale;
        *translation = k.translation;
        return true;
    };
    // The two end cases must be handled before keys_[k - 1] and keys_[k] are used, as either index
    // would otherwise lie outside the keys.
    const size_t k = FindKeySpan(keys_, time, cursor_);
    if (k == keys_.size())
        return take(keys_.back());
    if (k == 0)
        return take(keys_.front());
    const SkeletonKey& a = keys_[k - 1];
    const SkeletonKey& b = keys_[k];
    const float span = b.time - a.time;
    // Keys at 1.0 and 3.0 sampled at 1.5 give f = 0.5 / 2 = 0.25. Two keys with the same time
    // would divide by zero, so the earlier one is used.
    const float f = span > 0 ? (time - a.time) / span : 0.0f;
    if (blend) {
        *rotation = QuaternionBlend(a.rotation, b.rotation, f);
    } else {
        *rotation = Quaternion(a.rotation.x + (b.rotation.x - a.rotation.x) * f,
                               a.rotation.y + (b.rotation.y - a.rotation.y) * f,
                               a.rotation.z + (b.rotation.z - a.rotation.z) * f,
                               a.rotation.w + (b.rotation.w - a.rotation.w) * f);
    }
    *scale = Lerp(a.scale, b.scale, f);
    *translation = Lerp(a.translation, b.translation, f);
    return true;
}

// The tolerance e serves as a distance for translation and scale and as an angle in radians for
// rotation. Keys are compared with the reference that began the run, not with their neighbour, so
// slow drift cannot add up unnoticed.
void SkeletonTrack::ReduceKeys(float e)
{
    if (keys_.size() <= 1)
        return;
    std::vector<bool> marked(keys_.size(), false);
    size_t ref = 0;
    long lastMarked = -1;
    auto near3 = [e](const Vec3& a, const Vec3& b) {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz) <= e;
    };
    for (size_t k = 1; k < keys_.size(); ++k) {
        const Quaternion& q = keys_[k].rotation;
        const Quaternion& r = keys_[ref].rotation;
        float dot = q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w;
        // Rounding can push the dot product just past 1, where acos gives NaN. An angle near pi
        // means q against -q, the same rotation, and counts as equal too.
        dot = dot > 1 ? 1 : (dot < -1 ? -1 : dot);
        const float angle = std::acos(dot);
        const bool same = near3(keys_[k].translation, keys_[ref].translation) && near3(keys_[k].scale, keys_[ref].scale) &&
                          (std::fabs(angle) <= e || std::fabs(angle - 3.1415927f) <= e);
        if (same) {
            marked[k] = true;
            lastMarked = static_cast<long>(k);
        } else {
            ref = k;
            // With values A A A A B, keys 1 to 3 are marked and key 3 is then restored, leaving 0,
            // 3 and 4; without it the change to B would start at key 0. A run at the very end is
            // dropped whole, since Sample holds the last key.
            if (lastMarked >= 0)
                marked[static_cast<size_t>(lastMarked)] = false;  // keep the run's end
            lastMarked = -1;
        }
    }
    std::vector<SkeletonKey> kept;
    for (size_t k = 0; k < keys_.size(); ++k)
        if (!marked[k])
            kept.push_back(keys_[k]);
    keys_ = kept;
    cursor_ = 0;
}

void DcSkeletonAnimation::AllocateTracks(int n, float duration)
{
    // Clear takes lock_ itself, so it runs before the guard here.
    Clear();
    CS_Lock::Guard guard(lock_);
    if (n > 0) {
        tracks_.resize(static_cast<size_t>(n));
        duration_ = duration;
    }
}

void DcSkeletonAnimation::Clear()
{
    CS_Lock::Guard guard(lock_);
    tracks_.clear();
    frameMap_.clear();
    mappedNames_.clear();
    // New tracks hold absolute keys again, so MakeRelative has to be able to run on them. The
    // frame map goes too, because it holds indices into the old tracks.
    relative_ = false;
}

// The pointer leads into tracks_ and is no longer valid after Clear or AllocateTracks. An index of
// -1, as FindTrackIndex gives for an unknown name, yields null.
SkeletonTrack* DcSkeletonAnimation::GetTrack(int i)
{
    return i >= 0 && i < GetTrackCount() ? &tracks_[i] : nullptr;
}

int DcSkeletonAnimation::FindTrackIndex(const std::string& name) const
{
    for (size_t i = 0; i < tracks_.size(); ++i)
        if (FrameNamesEqual(tracks_[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

SkeletonTrack* DcSkeletonAnimation::FindTrack(const std::string& name) { return GetTrack(FindTrackIndex(name)); }

SkeletonTrack* DcSkeletonAnimation::FindTrackByBoneId(int32_t id)
{
    for (SkeletonTrack& t : tracks_)
        if (t.BoneId == id)
            return &t;
    return nullptr;
}

// Compares names as well as the count, so another skin with equally many frames is not taken for
// the mapped one. A null frame counts as an empty name, just as BuildFrameMap records it.
bool DcSkeletonAnimation::FrameMapFits(const SkinState& skin) const
{
    if (static_cast<int>(frameMap_.size()) != skin.GetCount() || mappedNames_.size() != frameMap_.size())
        return false;
    for (size_t i = 0; i < mappedNames_.size(); ++i) {
        const DcFrame* frame = skin.GetFrame(static_cast<int>(i));
        if (mappedNames_[i] != (frame ? frame->Name : std::string()))
            return false;
    }
    return true;
}

void DcSkeletonAnimation::BuildFrameMap(const SkinState& skin)
{
    CS_Lock::Guard guard(lock_);
    const int count = skin.GetCount();
    frameMap_.assign(static_cast<size_t>(count > 0 ? count : 0), -1);
    mappedNames_.assign(frameMap_.size(), std::string());
    for (int i = 0; i < count; ++i) {
        const DcFrame* frame = skin.GetFrame(i);
        mappedNames_[i] = frame ? frame->Name : std::string();
        // With tracks hip and arm, a skin whose frames are arm and tail gets the map 1, -1.
        frameMap_[i] = frame ? FindTrackIndex(frame->Name) : -1;
    }
}

// Translations of 5, 7, 6 along an axis become 0, 2, 1. Rotations are subtracted component by
// component, so the results are differences and no longer rotations. A second call changes nothing
// and returns false.
bool DcSkeletonAnimation::MakeRelative()
{
    CS_Lock::Guard guard(lock_);
    if (relative_)
        return false;
    for (SkeletonTrack& t : tracks_) {
        if (t.keys_.empty())
            continue;
        // A copy, because the front key is zeroed before the others subtract it.
        const SkeletonKey first = t.keys_.front();
        SkeletonKey& zero = t.keys_.front();
        zero.rotation = Quaternion(0, 0, 0, 0);
        zero.scale = Vec3();
        zero.translation = Vec3();
        for (size_t k = 1; k < t.keys_.size(); ++k) {
            SkeletonKey& key = t.keys_[k];
            key.rotation = Quaternion(key.rotation.x - first.rotation.x, key.rotation.y - first.rotation.y,
                                      key.rotation.z - first.rotation.z, key.rotation.w - first.rotation.w);
            key.scale = Vec3(key.scale.x - first.scale.x, key.scale.y - first.scale.y, key.scale.z - first.scale.z);
            key.translation = Vec3(key.translation.x - first.translation.x, key.translation.y - first.translation.y,
                                   key.translation.z - first.translation.z);
        }
    }
    relative_ = true;
    return true;
}

void DcSkeletonAnimation::ReduceKeys(float tolerance)
{
    CS_Lock::Guard guard(lock_);
    for (SkeletonTrack& t : tracks_)
        t.ReduceKeys(tolerance);
}

int DcSkeletonAnimation::GetMemorySize() const
{
    int size = 32;
    // A key counts 44 bytes: time 4, rotation 16, scale 12 and translation 12.
    for (const SkeletonTrack& t : tracks_)
        size += 44 * t.GetKeyCount() + 40 + static_cast<int>(t.Name.size());
    return size + 4 * static_cast<int>(frameMap_.size());
}
