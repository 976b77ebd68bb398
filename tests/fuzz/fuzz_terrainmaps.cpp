// Terrain maps from arbitrary bytes: the DIB reader answers true or false,
// never reads past the input, and what it accepts holds exactly the pixels
// its header describes; a one-bit map builds a river without reading past
// its data.
#include <cstdint>
#include <vector>

#include "engine/device/debugoutput.h"
#include "engine/world/dcriver.h"
#include "engine/world/dcterrainmap.h"
#include "engine/world/dibfile.h"
#include "fuzzcheck.h"
#include "support/recordingdxdevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingDxDevice* device = [] {
        auto* d = new RecordingDxDevice();
        d->Init(nullptr);
        return d;
    }();
    device->ClearCalls();
    DebugOutput::Capture quiet;
    DibFile dib;
    if (!dib.Read(data, size))
        return 0;
    Check(dib.Width > 0 && dib.Height > 0);
    Check(dib.Pixels.size() == DibFile::PixelBytes(dib.Width, dib.Height, dib.BitsPerPixel));
    DcTerrainMap map;
    map.Width = dib.Width;
    map.Height = dib.Height;
    map.BitsPerPixel = dib.BitsPerPixel;
    map.Data = dib.Pixels;
    for (int z : {0, map.Height / 2, map.Height - 1, map.Height})
        for (int x : {0, map.Width / 2, map.Width - 1, map.Width, -1})
            map.ValueAt(x, z, 64);
    if (static_cast<int64_t>(map.Width) * map.Height <= (1 << 20)) {
        const std::vector<uint8_t> bytes = map.Expand(64);
        Check(bytes.empty() || bytes.size() == static_cast<size_t>(map.Width) * map.Height);
        if (map.BitsPerPixel == 1) {
            DcRiver river;
            river.Build(map.Width, map.Height, map.Data);
            Check(river.GetCellCount() <= map.Width * map.Height);
            river.Update(0.5f);
            river.Render();
        }
    }
    return 0;
}
