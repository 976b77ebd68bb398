// The sprite-atlas reading of the Animation widget over arbitrary text: it
// may find no frames but must not crash or hang. Frames come out in strictly
// ascending name order with finite rectangles, and a description without
// "meta" gives nothing. The text also goes through the widget itself: read
// from a file, the range fitted to its frames, and every frame painted.
#include "Vexo/base/clock.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/animation.h"
#include "fuzzcheck.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string& ScratchFolder()
{
    static std::string folder;
    return folder;
}

void RemoveScratch()
{
    const std::string& folder = ScratchFolder();
    if (folder.empty()) return;
    std::remove((folder + "/a.json").c_str());
    std::remove((folder + "/b.json").c_str());
    rmdir(folder.c_str());
}

// Two scratch files in a folder of their own, which becomes the current
// one, used in turn so that every run reads its text again. The folder goes
// when the process ends.
const char* ScratchFile(int which)
{
    static const bool entered = [] {
        const std::string folder = MakeScratchFolder("fuzz_atlas");
        if (folder.empty()) return false;
        ScratchFolder() = folder;
        std::atexit(RemoveScratch);
        return FileSystem::EnterFileDirectory(ScratchFolder() + "/a.json") == "a.json";
    }();
    (void)entered;
    return which & 1 ? "b.json" : "a.json";
}

// Written by its full path: the file system's current folder is its own,
// not the process's, which stays where the fuzzer was started.
bool WriteFile(const char* name, const uint8_t* data, size_t size)
{
    if (ScratchFolder().empty()) return false;
    FILE* file = std::fopen((ScratchFolder() + "/" + name).c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

bool Ascending(const std::vector<Animation::Frame>& frames)
{
    for (size_t i = 1; i < frames.size(); ++i) {
        if (!(frames[i - 1].name < frames[i].name)) return false;
    }
    for (const Animation::Frame& f : frames) {
        if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.width) || !std::isfinite(f.height))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    MarkupNode root;
    JsonDocument(&root).Parse(text);
    std::string image;
    std::vector<Animation::Frame> frames;
    const bool described = Animation::ReadAtlas(root, image, frames);
    if (!described) Check(image.empty() && frames.empty());
    Check(Ascending(frames));

    static int run = 0;
    const char* name = ScratchFile(run++);
    if (!WriteFile(name, data, size)) return 0;
    Clock::SetManual(true);
    ControlManager manager;
    YRProject project(&manager);
    std::unique_ptr<YRObject> object = YRObject::Create(&project, 18, "atlas");
    Check(object != nullptr);
    auto* animation = object->GetControlAs<Animation>();
    Check(animation != nullptr);
    object->PropertyNamed("JsonFile")->SetText(name);
    object->PropertyNamed("FrameCount")->SetInt(1 << 20);
    object->PropertyNamed("FPS")->SetFloat(1000.0f);
    animation->ApplyProperties(*object, "");
    Check(animation->GetLoadedName() == name);
    Check(Ascending(animation->GetFrames()));
    Check(animation->FrameCount == static_cast<int32_t>(animation->GetFrames().size()));
    // One frame per millisecond, through the last and round again.
    for (size_t i = 0; i <= animation->GetFrames().size() && i < 64; ++i) {
        Clock::Advance(1);
        animation->Paint();
    }
    return 0;
}
