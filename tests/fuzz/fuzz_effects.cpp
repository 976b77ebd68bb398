// Groups of textured effects, particle systems, trails and labels over
// arbitrary XML: whatever loads must simulate with ordinary and hostile
// frame times, draw on the recording device, and save and load its own
// output again, all in bounded time and memory.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/dummy.h"
#include "engine/scene/halo.h"
#include "engine/scene/label3d.h"
#include "engine/scene/prtsystem.h"
#include "engine/scene/pxobjectlist.h"
#include "engine/scene/radiance.h"
#include "engine/scene/sprite.h"
#include "engine/scene/texeffect.h"
#include "fuzzcheck.h"
#include "recordingdxdevice.h"

namespace {

// Runs once per input, as ClearPrototypes at the end of each run drops what was registered here.
void Register()
{
    RegisterPrototype(new PxObjectList());
    RegisterPrototype(new Dummy());
    RegisterPrototype(new TexEffect());
    RegisterPrototype(new PrtSystem(100));
    RegisterPrototype(new Sprite());
    RegisterPrototype(new Radiance());
    RegisterPrototype(new Halo());
    RegisterPrototype(new Label3D());
}

// Walks the loaded tree depth first. The casts pick the checks by real type, so an object of
// another type, or a null child, passes without one.
void CheckParticles(const PxObject* object)
{
    if (const auto* p = dynamic_cast<const PrtSystem*>(object)) {
        Check(p->GetMaxParticles() <= PrtSystem::kMaxParticleLimit);
        // A maximum of zero or less counts as 0, so such a system must have no live particle at
        // all.
        Check(p->GetLiveCount() <= (p->GetMaxParticles() > 0 ? p->GetMaxParticles() : 0));
        Check(p->GetBuiltQuadCount() <= p->GetLiveCount());
    }
    // The bound is strict: MaxEdges 5 allows at most 4 edges, and MaxEdges 0 or less allows none.
    if (const auto* r = dynamic_cast<const Radiance*>(object))
        Check(r->GetEdgeCount() < (r->MaxEdges > 0 ? r->MaxEdges : 1));
    if (const auto* list = dynamic_cast<const PxObjectList*>(object))
        for (const PxObject* child : list->Children)
            CheckParticles(child);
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
    Register();
    MarkupNode node;
    // The result is ignored on purpose of coverage: after a failed parse the group loads from
    // whatever the node holds.
    node.ParseXml(std::string_view(reinterpret_cast<const char*>(data), size));
    {
        // This block ends before ClearPrototypes, so the camera and both groups are gone when the
        // prototypes go.
        DcCamera camera;
        camera.Eye = Vec3(0, 0, 1000);
        camera.Target = Vec3(0, 0, 0);
        camera.Viewport = {0, 0, 320, 200};
        camera.UpdateView();
        camera.Apply(true);
        PxObjectList group;
        group.Load(node);
        // State carries over between steps, so the 1e9 frame runs on whatever the NAN frame left
        // behind.
        const float steps[] = {0.016f, 0.35f, 0.0f, 5.0f, -1.0f, NAN, 1e9f};
        for (float dt : steps) {
            group.Update(dt);
            group.Render();
            // Emptied after each frame, or the recorded calls of all seven would pile up.
            device->ClearCalls();
            CheckParticles(&group);
        }
        MarkupNode saved("Group");
        Check(group.Save(saved));
        PxObjectList again;
        // The first Load may fail, but the group's own saved output has to load.
        Check(again.Load(saved));
        again.Update(0.1f);
        again.Render();
        device->ClearCalls();
        camera.Apply(false);
    }
    ClearPrototypes();
    return 0;
}
