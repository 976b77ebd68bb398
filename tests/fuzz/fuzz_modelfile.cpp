// Model files from arbitrary bytes: the reader answers true or false, never
// crashes; what it loads can be drawn, saved and read back.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/device/debugoutput.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dcframe.h"
#include "engine/scene/dcmeshserializer.h"
#include "fuzzcheck.h"
#include "support/recordingdxdevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingDxDevice* device = [] {
        auto* d = new RecordingDxDevice();
        d->Init(nullptr);
        d->MutableCaps().paletteMatrices = 4;
        d->MutableCaps().vertexUnits = 4;
        return d;
    }();
    device->ClearCalls();
    DebugOutput::Capture quiet;  // the reader's lines would only slow the run
    DcClump clump;
    DcMeshSerializer reader(&clump);
    if (!reader.ReadFromMemory(data, size))
        return 0;
    Check(clump.GetFrameHierarchy() != nullptr);
    clump.GetFrameHierarchy()->UpdateWorldMatrix();
    for (int i = 0; i < clump.GetAtomicCount(); ++i) {
        DcAtomic* atomic = clump.GetAtomic(static_cast<uint32_t>(i));
        atomic->BindSkin();
        BoundingBox box;
        atomic->GetWorldBoundingBox(box);
    }
    clump.Render();
    // What was loaded saves and loads again.
    DcMeshSerializer writer(&clump);
    DcSerializer::OutputStream out;
    Check(writer.WriteToStream(out));
    DcClump again;
    DcMeshSerializer rereader(&again);
    Check(rereader.ReadFromMemory(out.Bytes().data(), out.Bytes().size()));
    Check(again.GetAtomicCount() == clump.GetAtomicCount());
    return 0;
}
