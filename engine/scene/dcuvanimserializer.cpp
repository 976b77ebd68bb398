/*
 * Supplies the track and key fields of UV animations for the keyed serializer base.
 * ReadTrackFields fills index_ and stageHold_, from which InitTrack then sets up the track, and
 * the write side keeps the same field order.
 */
#include "engine/scene/dcuvanimserializer.h"

#include <cmath>

bool DcUVAnimSerializer::ReadTrackFields()
{
    return ReadU16Array(index_, 2) && ReadBytes(stageHold_, 2);
}

void DcUVAnimSerializer::InitTrack(UVTrack* track, int keys)
{
    track->Init(index_[0], index_[1], stageHold_[0], keys);
    track->Hold = stageHold_[1];
}

bool DcUVAnimSerializer::ReadKey(UVKey* key)
{
    float v[9];
    if (!ReadFloatArray(v, 9))
        return false;
    // All nine floats are checked before the key is touched, so a rejected key keeps its old
    // values.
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

bool DcUVAnimSerializer::WriteTrackFields(const UVTrack& track)
{
    const uint16_t index[2] = {track.AtomicIndex, track.MaterialIndex};
    // Stage and hold flag take one byte each, which limits a stored stage to 0 to 255.
    const uint8_t stageHold[2] = {static_cast<uint8_t>(track.Stage), track.Hold};
    return WriteU16Array(index, 2) && WriteBytes(stageHold, 2);
}

bool DcUVAnimSerializer::WriteKey(const UVKey& key)
{
    const float v[9] = {key.time,     key.rotation.x, key.rotation.y, key.rotation.z, key.rotation.w,
                        key.scale[0], key.scale[1],   key.offset[0],  key.offset[1]};
    return WriteFloatArray(v, 9);
}
