/*
 * Plays shared UV track data for one clump. Bind makes one state per track and copies its target
 * into it, then SetTime samples every track at the given time into those states, which callers
 * read through GetTrack.
 */
#include "engine/scene/dcuvanimation.h"

#include <cmath>

#include "engine/scene/dcuvanimdata.h"

void DcUVAnimation::Bind(DcUVAnimData* data)
{
    if (data_ == data)
        return;
    data_ = data;
    time_ = 0;
    if (!data)
        return;
    // Targets are refreshed on every bind, so new data with the same track
    // count never keeps the previous data's stages.
    states_.assign(static_cast<size_t>(data->GetTrackCount()), UVTrackState());
    for (int i = 0; i < data->GetTrackCount(); ++i) {
        const UVTrack* track = data->GetTrack(i);
        states_[i].atomicIndex = track->AtomicIndex;
        states_[i].materialIndex = track->MaterialIndex;
        states_[i].stage = static_cast<uint16_t>(track->Stage);
    }
    SetTime(0, false);
}

float DcUVAnimation::SetTime(float time, bool wrap)
{
    if (!data_) {
        time_ = 0;
        return time_;
    }
    // The remainder loops the time: 4.5 in a duration of 2 samples at 0.5, and exactly 2 at 0.
    if (wrap && data_->GetDuration() > 0)
        time = std::fmod(time, data_->GetDuration());
    for (int i = 0; i < GetTrackCount() && i < data_->GetTrackCount(); ++i) {
        UVTrackState& s = states_[i];
        data_->GetTrack(i)->Sample(time, &s.rotation, s.scale, s.offset);
    }
    time_ = time;
    return time_;
}

void DcUVAnimation::Clear()
{
    states_.clear();
    data_.Reset();
    time_ = 0;
}

bool DcUVAnimation::CopyFrom(const DcUVAnimation& other)
{
    // Only sampled states and time are copied, not the binding; states are matched to tracks by
    // index, so the counts must agree.
    if (other.GetTrackCount() != GetTrackCount())
        return false;
    states_ = other.states_;
    time_ = other.time_;
    return true;
}
