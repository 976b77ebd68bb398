#pragma once
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/device/dcserializer.h"
#include "engine/device/debugoutput.h"

// The frame the skeleton and UV animation files share: one animation chunk
// (duration, track count, then a chunk per track), each track chunk holding
// the track's own fields, its key count and keys of a fixed size. A file
// type supplies the track fields and the keys; Animation has AllocateTracks,
// GetTrack, GetTrackCount and GetDuration, Track has GetKey and GetKeyCount.
// The animation is not owned.
template <class Animation, class Track, class Key>
class DcKeyedAnimSerializer : public DcSerializer {
public:
    bool ReadBody() override { return animation_ && ReadAnimation(); }
    bool WriteBody() override { return animation_ && WriteAnimation(); }

    bool ReadAnimation();
    // A bad track is left wholly empty.
    bool ReadTrack(Track* track);
    virtual bool ReadKey(Key* key) = 0;
    bool WriteAnimation();
    bool WriteTrack(Track* track);
    virtual bool WriteKey(const Key& key) = 0;

protected:
    struct Format {
        const char* logPrefix;  // starts every message, as "DcUVAnimSerializer: "
        uint16_t animationChunk;
        uint16_t trackChunk;
        int keyBytes;
    };

    DcKeyedAnimSerializer(Animation* animation, const Format& format) : animation_(animation), format_(format) {}

    // A track chunk's fields before its key count: read and kept for
    // InitTrack, which gives them to the track with room for keys keys.
    virtual bool ReadTrackFields() = 0;
    virtual void InitTrack(Track* track, int keys) = 0;
    virtual bool WriteTrackFields(const Track& track) = 0;

    Animation* animation_;

private:
    void Say(const char* failure) const { DebugOutput::Write(std::string(format_.logPrefix) + failure); }

    Format format_;
};

template <class Animation, class Track, class Key>
bool DcKeyedAnimSerializer<Animation, Track, Key>::ReadAnimation()
{
    uint16_t id = 0;
    uint32_t size = 0;
    if (!ReadChunkHeader(id, size))
        return false;
    const int end = EnterChunk(size);
    if (id != format_.animationChunk) {
        Say("Read animationt failed(invalid chunk id).\n");
        LeaveChunk(end);
        return false;
    }
    float duration = 0;
    // A NaN duration is as unusable as a negative one.
    if (!ReadFloatArray(&duration, 1) || !(duration > 0) || !std::isfinite(duration)) {
        Say("Read animationt failed(invalid duration).\n");
        LeaveChunk(end);
        return false;
    }
    uint16_t count = 0;
    // Every track is a chunk of its own: a count whose chunk headers alone
    // cannot fit in what is left of the animation chunk is not believed.
    constexpr int kChunkHeaderBytes = 6;
    if (!ReadU16Array(&count, 1) || count == 0 || count > (end - Tell()) / kChunkHeaderBytes) {
        Say("Read animationt failed(invalid track count).\n");
        LeaveChunk(end);
        return false;
    }
    animation_->AllocateTracks(count, duration);
    // A bad track stays empty; the others still load.
    for (int i = 0; i < count; ++i)
        ReadTrack(animation_->GetTrack(i));
    LeaveChunk(end);
    return true;
}

template <class Animation, class Track, class Key>
bool DcKeyedAnimSerializer<Animation, Track, Key>::ReadTrack(Track* track)
{
    uint16_t id = 0;
    uint32_t size = 0;
    if (!ReadChunkHeader(id, size))
        return false;
    // Whatever happens inside, the next track starts after this chunk.
    const int end = EnterChunk(size);
    bool ok = false;
    uint32_t keys = 0;
    if (id != format_.trackChunk) {
        Say("Read animationt track failed(invalid chunk id).\n");
    } else if (ReadTrackFields() && ReadU32Array(&keys, 1)) {
        const int left = end - Tell();
        if (keys == 0 || keys > static_cast<uint32_t>(left / format_.keyBytes)) {
            // Zero keys, or more keys than the chunk holds.
            Say("Read animationt track failed(invalid keyframe count).\n");
        } else {
            InitTrack(track, static_cast<int>(keys));
            ok = true;
            for (int k = 0; ok && k < static_cast<int>(keys); ++k)
                ok = ReadKey(track->GetKey(k));
            if (!ok)
                *track = Track();
        }
    }
    LeaveChunk(end);
    return ok;
}

template <class Animation, class Track, class Key>
bool DcKeyedAnimSerializer<Animation, Track, Key>::WriteAnimation()
{
    const int start = Tell();
    const float duration = animation_->GetDuration();
    const uint16_t count = static_cast<uint16_t>(animation_->GetTrackCount() & 0xFFFF);
    bool ok = WriteChunkHeader(format_.animationChunk, 0) && WriteFloatArray(&duration, 1) && WriteU16Array(&count, 1);
    for (int i = 0; ok && i < count; ++i)
        ok = WriteTrack(animation_->GetTrack(i));
    return ok && EndChunk(start);
}

template <class Animation, class Track, class Key>
bool DcKeyedAnimSerializer<Animation, Track, Key>::WriteTrack(Track* track)
{
    const int start = Tell();
    const uint32_t keys = static_cast<uint32_t>(track->GetKeyCount());
    bool ok = WriteChunkHeader(format_.trackChunk, 0) && WriteTrackFields(*track) && WriteU32Array(&keys, 1);
    for (int k = 0; ok && k < track->GetKeyCount(); ++k)
        ok = WriteKey(*track->GetKey(k));
    return ok && EndChunk(start);
}
