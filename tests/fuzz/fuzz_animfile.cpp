// Skeleton and UV animation files from arbitrary bytes: each reader answers
// true or false, never crashes; what it loads saves and reads back the same.
#include <cstdint>
#include <vector>

#include "engine/device/debugoutput.h"
#include "engine/scene/dcskeletonanimation.h"
#include "engine/scene/dcskeletonanimserializer.h"
#include "engine/scene/dcuvanimdata.h"
#include "engine/scene/dcuvanimserializer.h"
#include "fuzzcheck.h"

namespace {

template <class Data, class Serializer>
void RoundTrip(const uint8_t* data, size_t size)
{
    Data loaded;
    Serializer reader(&loaded);
    if (!reader.ReadFromMemory(data, size))
        return;
    Check(loaded.GetTrackCount() > 0);
    Check(loaded.GetDuration() > 0);
    Serializer writer(&loaded);
    DcSerializer::OutputStream out;
    Check(writer.WriteToStream(out));
    Data again;
    Serializer rereader(&again);
    Check(rereader.ReadFromMemory(out.Bytes().data(), out.Bytes().size()));
    Check(again.GetTrackCount() == loaded.GetTrackCount());
    for (int i = 0; i < loaded.GetTrackCount(); ++i)
        Check(again.GetTrack(i)->GetKeyCount() == loaded.GetTrack(i)->GetKeyCount());
    // Written once more, the bytes are the same.
    Serializer second(&again);
    DcSerializer::OutputStream out2;
    Check(second.WriteToStream(out2));
    Check(out2.Bytes() == out.Bytes());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DebugOutput::Capture quiet;  // the readers' lines would only slow the run
    RoundTrip<DcSkeletonAnimation, DcSkeletonAnimSerializer>(data, size);
    RoundTrip<DcUVAnimData, DcUVAnimSerializer>(data, size);
    return 0;
}
