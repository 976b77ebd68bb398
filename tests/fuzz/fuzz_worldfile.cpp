// World files from arbitrary bytes: the reader answers true or false, never
// crashes; what it loads can be queried, drawn, saved and read back, and the
// second save equals the first.
#include <cstdint>
#include <vector>

#include "engine/device/debugoutput.h"
#include "engine/world/dcworld.h"
#include "engine/world/dcworldserializer.h"
#include "fuzzcheck.h"
#include "support/recordingdxdevice.h"

namespace {

bool Read(DcWorld& world, const uint8_t* data, size_t size)
{
    world.Clear();
    world.MakeRoot();
    DcWorldSerializer reader(&world);
    return reader.ReadFromMemory(data, size);
}

bool Noop(const Vec3*, const Vec3&, void*) { return true; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingDxDevice* device = [] {
        auto* d = new RecordingDxDevice();
        d->Init(nullptr);
        return d;
    }();
    device->ClearCalls();
    DebugOutput::Capture quiet;  // the reader's lines would only slow the run
    DcWorld world;
    const bool ok = Read(world, data, size);
    // Whatever was read, even after a failure, answers queries and draws.
    Vec3 hit[3];
    world.IntersectRay(Vec3(-1, 5, -1), Vec3(7, -5, 9), hit);
    world.ForEachTriangleInSphere(Vec3(0, 0, 0), 10, Noop, nullptr);
    world.Render();
    if (!ok)
        return 0;
    DcWorldSerializer writer(&world);
    DcSerializer::OutputStream out;
    Check(writer.WriteToStream(out));
    DcWorld again;
    Check(Read(again, out.Bytes().data(), out.Bytes().size()));
    DcWorldSerializer rewriter(&again);
    DcSerializer::OutputStream second;
    Check(rewriter.WriteToStream(second));
    Check(second.Bytes() == out.Bytes());
    return 0;
}
