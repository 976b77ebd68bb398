#include "engine/scene/dcuvanimserializer.h"

#include <cmath>

#include "engine/device/debugoutput.h"
#include "engine/scene/dcuvanimdata.h"

namespace {

constexpr uint16_t kAnimationChunk = 0x3002;
constexpr uint16_t kTrackChunk = 0x3003;
constexpr int kKeyBytes = 36;

void Say(const char* text) { DebugOutput::Write(text); }

} // namespace

bool DcUVAnimSerializer::ReadBody()
{
    return data_ && ReadAnimation();
}

bool DcUVAnimSerializer::ReadAnimation()
{
    uint16_t id = 0;
    uint32_t size = 0;
    if (!ReadChunkHeader(id, size))
        return false;
    const int end = EnterChunk(size);
    if (id != kAnimationChunk) {
        Say("DcUVAnimSerializer: Read animationt failed(invalid chunk id).\n");
        LeaveChunk(end);
        return false;
    }
    float duration = 0;
    if (!ReadFloatArray(&duration, 1) || !(duration > 0) || !std::isfinite(duration)) {
        Say("DcUVAnimSerializer: Read animationt failed(invalid duration).\n");
        LeaveChunk(end);
        return false;
    }
    uint16_t count = 0;
    // Every track is a chunk of its own: a count whose chunk headers alone
    // cannot fit in what is left of the animation chunk is not believed.
    constexpr int kChunkHeaderBytes = 6;
    if (!ReadU16Array(&count, 1) || count == 0 || count > (end - Tell()) / kChunkHeaderBytes) {
        Say("DcUVAnimSerializer: Read animationt failed(invalid track count).\n");
        LeaveChunk(end);
        return false;
    }
    data_->AllocateTracks(count, duration);
    for (int i = 0; i < count; ++i)
        ReadTrack(data_->GetTrack(i));
    LeaveChunk(end);
    return true;
}

bool DcUVAnimSerializer::ReadTrack(UVTrack* track)
{
    uint16_t id = 0;
    uint32_t size = 0;
    if (!ReadChunkHeader(id, size))
        return false;
    const int end = EnterChunk(size);
    bool ok = false;
    if (id != kTrackChunk) {
        Say("DcUVAnimSerializer: Read animationt track failed(invalid chunk id).\n");
    } else {
        uint16_t index[2] = {0, 0};
        uint8_t stageHold[2] = {0, 0};
        uint32_t keys = 0;
        if (ReadU16Array(index, 2) && ReadBytes(stageHold, 2) && ReadU32Array(&keys, 1)) {
            const int left = end - Tell();
            if (keys == 0 || keys > static_cast<uint32_t>(left / kKeyBytes)) {
                Say("DcUVAnimSerializer: Read animationt track failed(invalid keyframe count).\n");
            } else {
                track->Init(index[0], index[1], stageHold[0], static_cast<int>(keys));
                track->Hold = stageHold[1];
                ok = true;
                for (int k = 0; ok && k < static_cast<int>(keys); ++k)
                    ok = ReadKey(track->GetKey(k));
                if (!ok)
                    *track = UVTrack();  // a failed track is left wholly empty
            }
        }
    }
    LeaveChunk(end);
    return ok;
}

bool DcUVAnimSerializer::ReadKey(UVKey* key)
{
    float v[9];
    if (!ReadFloatArray(v, 9))
        return false;
    for (float f : v)
        if (!std::isfinite(f))
            return false;
    key->time = v[0];
    key->rotation = Quaternion(v[1], v[2], v[3], v[4]);
    key->scale[0] = v[5];
    key->scale[1] = v[6];
    key->offset[0] = v[7];
    key->offset[1] = v[8];
    return true;
}

bool DcUVAnimSerializer::WriteBody()
{
    return data_ && WriteAnimation();
}

bool DcUVAnimSerializer::WriteAnimation()
{
    const int start = Tell();
    const float duration = data_->GetDuration();
    const uint16_t count = static_cast<uint16_t>(data_->GetTrackCount() & 0xFFFF);
    bool ok = WriteChunkHeader(kAnimationChunk, 0) && WriteFloatArray(&duration, 1) && WriteU16Array(&count, 1);
    for (int i = 0; ok && i < count; ++i)
        ok = WriteTrack(data_->GetTrack(i));
    return ok && EndChunk(start);
}

bool DcUVAnimSerializer::WriteTrack(UVTrack* track)
{
    const int start = Tell();
    const uint16_t index[2] = {track->AtomicIndex, track->MaterialIndex};
    const uint8_t stageHold[2] = {static_cast<uint8_t>(track->Stage), track->Hold};
    const uint32_t keys = static_cast<uint32_t>(track->GetKeyCount());
    bool ok = WriteChunkHeader(kTrackChunk, 0) && WriteU16Array(index, 2) && WriteBytes(stageHold, 2) &&
              WriteU32Array(&keys, 1);
    for (int k = 0; ok && k < track->GetKeyCount(); ++k)
        ok = WriteKey(*track->GetKey(k));
    return ok && EndChunk(start);
}

bool DcUVAnimSerializer::WriteKey(const UVKey& key)
{
    const float v[9] = {key.time,     key.rotation.x, key.rotation.y, key.rotation.z, key.rotation.w,
                        key.scale[0], key.scale[1],   key.offset[0],  key.offset[1]};
    return WriteFloatArray(v, 9);
}
