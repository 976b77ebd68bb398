#include "engine/scene/dcskeletonanimserializer.h"

#include <cmath>

#include "engine/device/debugoutput.h"
#include "engine/scene/dcskeletonanimation.h"

namespace {

constexpr uint16_t kAnimationChunk = 0x2002;
constexpr uint16_t kTrackChunk = 0x2003;
constexpr int kKeyBytes = 44;

void Say(const char* text) { DebugOutput::Write(text); }

bool Finite(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

} // namespace

bool DcSkeletonAnimSerializer::ReadBody()
{
    return animation_ && ReadAnimation();
}

bool DcSkeletonAnimSerializer::ReadAnimation()
{
    uint16_t id = 0;
    uint32_t size = 0;
    if (!ReadChunkHeader(id, size))
        return false;
    const int end = EnterChunk(size);
    if (id != kAnimationChunk) {
        Say("DcSkeletonAnimSerializer: Read animationt failed(invalid chunk id).\n");
        LeaveChunk(end);
        return false;
    }
    float duration = 0;
    // A NaN duration is as unusable as a negative one.
    if (!ReadFloatArray(&duration, 1) || !(duration > 0) || !std::isfinite(duration)) {
        Say("DcSkeletonAnimSerializer: Read animationt failed(invalid duration).\n");
        LeaveChunk(end);
        return false;
    }
    uint16_t count = 0;
    // Every track is a chunk of its own: a count whose chunk headers alone
    // cannot fit in what is left of the animation chunk is not believed.
    constexpr int kChunkHeaderBytes = 6;
    if (!ReadU16Array(&count, 1) || count == 0 || count > (end - Tell()) / kChunkHeaderBytes) {
        Say("DcSkeletonAnimSerializer: Read animationt failed(invalid track count).\n");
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

bool DcSkeletonAnimSerializer::ReadTrack(SkeletonTrack* track)
{
    uint16_t id = 0;
    uint32_t size = 0;
    if (!ReadChunkHeader(id, size))
        return false;
    // Whatever happens inside, the next track starts after this chunk.
    const int end = EnterChunk(size);
    bool ok = false;
    if (id != kTrackChunk) {
        Say("DcSkeletonAnimSerializer: Read animationt track failed(invalid chunk id).\n");
    } else {
        std::string name;
        uint16_t boneId = 0;
        uint32_t keys = 0;
        if (ReadString(name) && ReadU16Array(&boneId, 1) && ReadU32Array(&keys, 1)) {
            const int left = end - Tell();
            if (keys == 0 || keys > static_cast<uint32_t>(left / kKeyBytes)) {
                // Zero keys, or more keys than the chunk holds.
                Say("DcSkeletonAnimSerializer: Read animationt track failed(invalid keyframe count).\n");
            } else {
                track->Init(boneId, name, static_cast<int>(keys));
                ok = true;
                for (int k = 0; ok && k < static_cast<int>(keys); ++k)
                    ok = ReadKey(track->GetKey(k));
                if (!ok)
                    *track = SkeletonTrack();  // a failed track is left wholly empty
            }
        }
    }
    LeaveChunk(end);
    return ok;
}

bool DcSkeletonAnimSerializer::ReadKey(SkeletonKey* key)
{
    float v[11];
    if (!ReadFloatArray(v, 11) || !Finite(v, 11))
        return false;
    key->time = v[0];
    key->rotation = Quaternion(v[1], v[2], v[3], v[4]);
    key->scale = Vec3(v[5], v[6], v[7]);
    key->translation = Vec3(v[8], v[9], v[10]);
    return true;
}

bool DcSkeletonAnimSerializer::WriteBody()
{
    return animation_ && WriteAnimation();
}

bool DcSkeletonAnimSerializer::WriteAnimation()
{
    const int start = Tell();
    const float duration = animation_->GetDuration();
    const uint16_t count = static_cast<uint16_t>(animation_->GetTrackCount() & 0xFFFF);
    bool ok = WriteChunkHeader(kAnimationChunk, 0) && WriteFloatArray(&duration, 1) && WriteU16Array(&count, 1);
    for (int i = 0; ok && i < count; ++i)
        ok = WriteTrack(animation_->GetTrack(i));
    return ok && EndChunk(start);
}

bool DcSkeletonAnimSerializer::WriteTrack(SkeletonTrack* track)
{
    const int start = Tell();
    const uint16_t boneId = static_cast<uint16_t>(track->BoneId);
    const uint32_t keys = static_cast<uint32_t>(track->GetKeyCount());
    bool ok = WriteChunkHeader(kTrackChunk, 0) && WriteString(track->Name) && WriteU16Array(&boneId, 1) &&
              WriteU32Array(&keys, 1);
    for (int k = 0; ok && k < track->GetKeyCount(); ++k)
        ok = WriteKey(*track->GetKey(k));
    return ok && EndChunk(start);
}

bool DcSkeletonAnimSerializer::WriteKey(const SkeletonKey& key)
{
    const float v[11] = {key.time,          key.rotation.x,    key.rotation.y,    key.rotation.z,
                         key.rotation.w,    key.scale.x,       key.scale.y,       key.scale.z,
                         key.translation.x, key.translation.y, key.translation.z};
    return WriteFloatArray(v, 11);
}
