#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/dckeyedanimserializer.h"
#include "engine/scene/dcskeletonanimation.h"

// Reads and writes a skeleton animation file: root 0x2001 "1.1", one
// animation chunk 0x2002 (duration, track count, track chunks 0x2003 each
// with the bone's name, bone id, key count and 44-byte keys).
// The animation is not owned.
class DcSkeletonAnimSerializer : public DcKeyedAnimSerializer<DcSkeletonAnimation, SkeletonTrack, SkeletonKey> {
public:
    explicit DcSkeletonAnimSerializer(DcSkeletonAnimation* animation)
        : DcKeyedAnimSerializer(animation, {"DcSkeletonAnimSerializer: ", 0x2002, 0x2003, 44})
    {
    }
    ~DcSkeletonAnimSerializer() override = default;

    uint16_t FileTypeId() const override { return 0x2001; }
    std::string VersionString() const override { return "1.1"; }

    bool ReadKey(SkeletonKey* key) override;
    bool WriteKey(const SkeletonKey& key) override;

protected:
    bool ReadTrackFields() override;
    void InitTrack(SkeletonTrack* track, int keys) override;
    bool WriteTrackFields(const SkeletonTrack& track) override;

private:
    // The fields of the track being read.
    std::string name_;
    uint16_t boneId_ = 0;
};
