// The chunked binary file frame: a reader that walks any chunk tree (nested
// chunks, strings, arrays) over arbitrary bytes must stay inside the data and
// inside each chunk, and answer false for damage.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/device/dcserializer.h"
#include "fuzzcheck.h"

namespace {

class WalkingSerializer : public DcSerializer {
public:
    uint16_t FileTypeId() const override { return 0x1001; }
    std::string VersionString() const override { return "1.1"; }
    bool WriteBody() override { return true; }
    bool ReadBody() override { return Walk(0); }

private:
    // Chunk ids with bit 0 set hold nested chunks; others hold values chosen by bits 1-2.
    bool Walk(int depth)
    {
        const int size = static_cast<int>(Input()->Size());
        while (Tell() < static_cast<int>(Input()->Limit())) {
            uint16_t id = 0;
            uint32_t length = 0;
            if (!ReadChunkHeader(id, length))
                return false;
            const int end = EnterChunk(length);
            Check(end >= Tell() && end <= size);
            bool ok = true;
            if ((id & 1) && depth < 32) {
                ok = Walk(depth + 1);
            } else {
                switch ((id >> 1) & 3) {
                case 0: {
                    std::string text;
                    while (ok && Tell() < end) {
                        ok = ReadString(text);
                        Check(text.size() <= 0xFFFF);
                    }
                    break;
                }
                case 1: {
                    uint32_t count = 0;
                    ok = ReadU32Array(&count, 1);
                    if (ok && count <= 4096) {
                        std::vector<Vec3> values(count);
                        ok = ReadVec3Array(values.data(), static_cast<int>(count));
                    }
                    break;
                }
                case 2: {
                    uint16_t value = 0;
                    ok = ReadU16Array(&value, 1) && Seek(value % 7, 1);
                    (void)PeekChunkId();
                    break;
                }
                default: break;
                }
            }
            Check(Tell() <= size);
            if (!LeaveChunk(end))
                return false;
            Check(Tell() == end);
            if (!ok)
                return false;
        }
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so a read past the end is caught by the sanitizer.
    std::vector<uint8_t> bytes(data, data + size);
    WalkingSerializer walker;
    walker.ReadFromMemory(bytes.data(), bytes.size());
    Check(walker.Tell() == -1);
    return 0;
}
