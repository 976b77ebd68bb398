// GRS blade files from arbitrary bytes: the reader answers true or false,
// never reads past the input, and the blades it accepts fill a tank that
// draws whole blades only.
#include <cstdint>

#include "engine/device/debugoutput.h"
#include "engine/world/dxgrassvertextank.h"
#include "engine/world/grsfile.h"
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
    GrsFile file;
    if (!file.Read(data, size)) {
        Check(file.Matrices.empty());
        return 0;
    }
    Check(!file.Matrices.empty());
    Check(4 + static_cast<uint64_t>(file.Matrices.size()) * 64 <= size);
    DxGrassVertexTank tank;
    tank.SetType(static_cast<int>(size % 5));
    tank.AddBlades(file.Matrices);
    tank.Finalize();
    tank.Draw();
    Check(tank.GetBladesDrawn() <= tank.GetBladeCount());
    return 0;
}
