#pragma once
#include <cstdint>
#include <string>

#include "engine/device/dcserializer.h"

class DcUVAnimData;
class UVTrack;
struct UVKey;

// Reads and writes a UV animation file: root 0x3001 "1.2", one animation
// chunk 0x3002 (duration, track count, track chunks 0x3003 each with atomic
// and material index, texture stage, hold flag, key count and 36-byte keys).
// The data is not owned.
class DcUVAnimSerializer : public DcSerializer {
public:
    explicit DcUVAnimSerializer(DcUVAnimData* data) : data_(data) {}
    ~DcUVAnimSerializer() override = default;

    uint16_t FileTypeId() const override { return 0x3001; }
    std::string VersionString() const override { return "1.2"; }
    bool ReadBody() override;
    bool WriteBody() override;

    bool ReadAnimation();
    bool ReadTrack(UVTrack* track);
    bool ReadKey(UVKey* key);
    bool WriteAnimation();
    bool WriteTrack(UVTrack* track);
    bool WriteKey(const UVKey& key);

private:
    DcUVAnimData* data_;
};
