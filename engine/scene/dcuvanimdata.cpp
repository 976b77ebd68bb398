/*
 * Holds the keys of UV tracks and samples them. Times outside the keys take the first or last key;
 * inside a span the left key is held or both are blended. Sampling moves the track's cursor, so it
 * writes to data that several clumps share.
 */
#include "engine/scene/dcuvanimdata.h"

#include "engine/scene/dcskeletonanimation.h"

void UVTrack::Init(uint16_t atomic, uint16_t material, int stage, int n)
{
    keys_.clear();
    cursor_ = 0;
    AtomicIndex = atomic;
    MaterialIndex = material;
    Stage = stage;
    if (n > 0)
        keys_.resize(static_cast<size_t>(n));
}

bool UVTrack::Sample(float time, Quaternion* rotation, float scale[2], float offset[2])
{
    if (keys_.empty())
        return false;
    auto take = [&](const UVKey& k) {
        *rotation = k.rotation;
        scale[0] = k.scale[0];
        scale[1] = k.scale[1];
        offset[0] = k.offset[0];
        offset[1] = k.offset[1];
        return true;
    };
    const size_t k = FindKeySpan(keys_, time, cursor_);
    if (k == keys_.size())
        return take(keys_.back());
    if (k == 0)
        return take(keys_.front());
    const UVKey& a = keys_[k - 1];
    const UVKey& b = keys_[k];
    if (Hold)
        return take(a);
    const float span = b.time - a.time;
    // Keys at 1 and 3 with time 1.5 give f = 0.25; a span of 0 would otherwise divide by zero.
    const float f = span > 0 ? (time - a.time) / span : 0.0f;
    *rotation = QuaternionBlend(a.rotation, b.rotation, f);
    for (int i = 0; i < 2; ++i) {
        scale[i] = a.scale[i] + (b.scale[i] - a.scale[i]) * f;
        offset[i] = a.offset[i] + (b.offset[i] - a.offset[i]) * f;
    }
    return true;
}

void DcUVAnimData::AllocateTracks(int n, float duration)
{
    tracks_.clear();
    duration_ = 0;
    if (n > 0) {
        tracks_.resize(static_cast<size_t>(n));
        duration_ = duration;
    }
}

int DcUVAnimData::GetMemorySize() const
{
    // An estimate from fixed sizes: one track of 10 keys gives 20 + 360 + 24 = 404.
    int size = 20;
    for (const UVTrack& t : tracks_)
        size += 36 * t.GetKeyCount() + 24;
    return size;
}
