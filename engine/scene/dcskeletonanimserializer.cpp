/*
 * Supplies the track and key fields for the keyed serializer base. Reading holds a track's name
 * and bone id in members until InitTrack passes them on with the key count, so ReadTrackFields has
 * to run first.
 */
#include "engine/scene/dcskeletonanimserializer.h"

#include <cmath>

namespace {

bool Finite(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

} // namespace

bool DcSkeletonAnimSerializer::ReadTrackFields()
{
    return ReadString(name_) && ReadU16Array(&boneId_, 1);
}

void DcSkeletonAnimSerializer::InitTrack(SkeletonTrack* track, int keys)
{
    track->Init(boneId_, name_, keys);
}

bool DcSkeletonAnimSerializer::ReadKey(SkeletonKey* key)
{
    float v[11];
    // One NaN or infinity rejects the whole key before any of its fields is set.
    if (!ReadFloatArray(v, 11) || !Finite(v, 11))
        return false;
    key->time = v[0];
    key->rotation = Quaternion(v[1], v[2], v[3], v[4]);
    key->scale = Vec3(v[5], v[6], v[7]);
    key->translation = Vec3(v[8], v[9], v[10]);
    return true;
}

bool DcSkeletonAnimSerializer::WriteTrackFields(const SkeletonTrack& track)
{
    // The file stores the id in 16 bits, so 0 to 65535 come back unchanged.
    const uint16_t boneId = static_cast<uint16_t>(track.BoneId);
    return WriteString(track.Name) && WriteU16Array(&boneId, 1);
}

bool DcSkeletonAnimSerializer::WriteKey(const SkeletonKey& key)
{
    const float v[11] = {key.time,          key.rotation.x,    key.rotation.y,    key.rotation.z,
                         key.rotation.w,    key.scale.x,       key.scale.y,       key.scale.z,
                         key.translation.x, key.translation.y, key.translation.z};
    return WriteFloatArray(v, 11);
}
