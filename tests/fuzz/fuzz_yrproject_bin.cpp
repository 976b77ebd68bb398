// Binary layout project files over arbitrary bytes: counts and kinds are
// untrusted, so the reader must stay within its input and its memory, refuse
// what it cannot read without keeping any of it, and a project it accepts
// must save to bytes that load and save again unchanged.
#include "Vexo/display/bytesink.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/yrproject.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Saved(YRProject& project)
{
    project.AttachControls();
    ByteSink sink;
    project.SaveBinaryTo(sink);
    project.DetachControls();
    return std::string(sink.Bytes().begin(), sink.Bytes().end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No texture cache is current, so glyph paths never reach the disk.
    ControlManager manager;
    YRProject project(&manager);
    if (!project.LoadBinaryData(data, size)) {
        Check(project.ObjectCount() == 0);
        Check(!project.GetLoadReport().error.empty());
        return 0;
    }
    const std::string first = Saved(project);
    YRProject again(&manager);
    Check(again.LoadBinaryData(first.data(), first.size()));
    Check(again.ObjectCount() == project.ObjectCount());
    Check(again.GetLoadReport().skippedObjects == 0);
    Check(Saved(again) == first);
    return 0;
}
