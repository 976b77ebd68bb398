// Emitters from arbitrary input: a u32 length, that many bytes of a model
// file (written as "m.mdl" in a scratch folder, the current directory), then
// the XML of an Emitter that may name it as its MeshObject, carry objects
// and hold modifiers. Whatever loads must simulate with ordinary and hostile
// frame times, draw on the recording device, and save and load its output.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/scene/attractor.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/deflector.h"
#include "engine/scene/dummy.h"
#include "engine/scene/emitmodifier.h"
#include "engine/scene/emitter.h"
#include "engine/scene/sprite.h"
#include "fuzzcheck.h"
#include "recordingdxdevice.h"

namespace {

void Register()
{
    RegisterPrototype(new Dummy());
    RegisterPrototype(new Sprite());
    RegisterPrototype(new EmitModifier());
    RegisterPrototype(new Attractor());
    RegisterPrototype(new Deflector());
    RegisterPrototype(new Emitter(100));
}

void Run(Emitter& e)
{
    const float steps[] = {0.016f, 0.35f, 0.0f, 5.0f, -1.0f, NAN, 1e9f};
    for (float dt : steps) {
        e.Update(dt);
        e.Render();
        Check(e.GetLiveCount() <= (e.GetMaxParticles() > 0 ? e.GetMaxParticles() : 0));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingDxDevice* device = [] {
        auto* d = new RecordingDxDevice();
        d->Init(nullptr);
        d->SetSize(320, 200);
        return d;
    }();
    static const std::string folder = MakeScratchFolder("fuzz_emitter");
    if (folder.empty() || size < 4)
        return 0;
    uint32_t length = 0;
    std::memcpy(&length, data, 4);
    data += 4;
    size -= 4;
    const size_t modelSize = length < size ? length : size;
    if (FILE* file = std::fopen((folder + "/m.mdl").c_str(), "wb")) {
        std::fwrite(data, 1, modelSize, file);
        std::fclose(file);
    }
    MarkupNode node;
    node.ParseXml(std::string_view(reinterpret_cast<const char*>(data + modelSize), size - modelSize));

    DebugOutput::Capture quiet;  // the readers' lines would only slow the run
    FileSystem::PushDirectory();
    FileSystem::Get()->SetCurrentDirectory(folder.c_str());
    Register();
    {
        DcCamera camera;
        camera.Eye = Vec3(0, 0, 100);
        camera.Target = Vec3(0, 0, 0);
        camera.Viewport = {0, 0, 320, 200};
        camera.UpdateView();
        camera.Apply(true);
        Emitter e(100);
        e.Load(node);
        Run(e);
        MarkupNode saved("Emitter");
        Check(e.Save(saved));
        Emitter again(100);
        Check(again.Load(saved));
        Check(again.GetModifierCount() == e.GetModifierCount());
        Check((again.GetMeshObject() != nullptr) == (e.GetMeshObject() != nullptr));
        Run(again);
        PxObject* clone = again.Clone();
        static_cast<Emitter*>(clone)->Update(0.1f);
        clone->Release();
        device->ClearCalls();
        camera.Apply(false);
    }
    ClearPrototypes();
    FileSystem::PopDirectory();
    return 0;
}
