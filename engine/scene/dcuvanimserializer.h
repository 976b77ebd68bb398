#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/dckeyedanimserializer.h"
#include "engine/scene/dcuvanimdata.h"

// Reads and writes a UV animation file: root 0x3001 "1.2", one animation
// chunk 0x3002 (duration, track count, track chunks 0x3003 each with atomic
// and material index, texture stage, hold flag, key count and 36-byte keys).
// The data is not owned.
class DcUVAnimSerializer : public DcKeyedAnimSerializer<DcUVAnimData, UVTrack, UVKey> {
public:
    explicit DcUVAnimSerializer(DcUVAnimData* data)
        : DcKeyedAnimSerializer(data, {"DcUVAnimSerializer: ", 0x3002, 0x3003, 36})
    {
    }
    ~DcUVAnimSerializer() override = default;

    uint16_t FileTypeId() const override { return 0x3001; }
    std::string VersionString() const override { return "1.2"; }

    bool ReadKey(UVKey* key) override;
    bool WriteKey(const UVKey& key) override;

protected:
    bool ReadTrackFields() override;
    void InitTrack(UVTrack* track, int keys) override;
    bool WriteTrackFields(const UVTrack& track) override;

private:
    // The fields of the track being read: atomic and material index, stage
    // and hold flag.
    uint16_t index_[2] = {0, 0};
    uint8_t stageHold_[2] = {0, 0};
};
