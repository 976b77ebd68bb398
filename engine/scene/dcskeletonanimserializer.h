#pragma once
#include <cstdint>
#include <string>

#include "engine/device/dcserializer.h"

class DcSkeletonAnimation;
class SkeletonTrack;
struct SkeletonKey;

// Reads and writes a skeleton animation file: root 0x2001 "1.1", one
// animation chunk 0x2002 (duration, track count, track chunks 0x2003 each
// with the bone's name, bone id, key count and 44-byte keys).
// The animation is not owned.
class DcSkeletonAnimSerializer : public DcSerializer {
public:
    explicit DcSkeletonAnimSerializer(DcSkeletonAnimation* animation) : animation_(animation) {}
    ~DcSkeletonAnimSerializer() override = default;

    uint16_t FileTypeId() const override { return 0x2001; }
    std::string VersionString() const override { return "1.1"; }
    bool ReadBody() override;
    bool WriteBody() override;

    bool ReadAnimation();
    bool ReadTrack(SkeletonTrack* track);
    bool ReadKey(SkeletonKey* key);
    bool WriteAnimation();
    bool WriteTrack(SkeletonTrack* track);
    bool WriteKey(const SkeletonKey& key);

private:
    DcSkeletonAnimation* animation_;
};
