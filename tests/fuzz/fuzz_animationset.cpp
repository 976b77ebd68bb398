// Animation sets from arbitrary XML: read over a built model, every entry
// played and stepped with ordinary and hostile frame times, entries removed
// while the state names them, written and read back to the same entries.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/scene/animationowner.h"
#include "engine/scene/animationset.h"
#include "engine/scene/dummy.h"
#include "engine/scene/entitymodel.h"
#include "fuzzcheck.h"
#include "recordingdxdevice.h"

namespace {

class Owner : public AnimationOwner {
public:
    Owner()
    {
        static const Vec3 points[3] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
        static const uint32_t faces[3] = {0, 1, 2};
        static const uint8_t white[3] = {255, 255, 255};
        Check(model.CreateFromTriangles(points, 3, faces, 1, white, false));
    }
    ~Owner() override { sender->Release(); }
    EntityModel* GetAnimatedModel() override { return &model; }
    PxObject* GetEventSender() override { return sender; }
    EntityModel model;
    Dummy* sender = new Dummy();  // no scene: posted events are dropped
};

void Run(AnimationSet& set)
{
    const float steps[] = {0.016f, 0.35f, 0.0f, 5.0f, -1.0f, NAN, 1e9f, INFINITY};
    for (int i = 0; i < set.GetCount(); ++i) {
        set.Play(set.GetAt(i));
        for (float dt : steps)
            set.Update(dt);
    }
    set.Pause();
    set.Update(0.1f);
    set.Resume();
    set.SetPlayDuration(0.5f);
    set.Update(0.1f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingDxDevice* device = [] {
        auto* d = new RecordingDxDevice();
        d->Init(nullptr);
        return d;
    }();
    MarkupNode node;
    if (!node.ParseXml(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    DebugOutput::Capture quiet;
    Owner owner;
    AnimationSet set(&owner);
    set.Serialize(node, false);
    MarkupNode written("AnimationSet");
    set.Serialize(written, true);
    AnimationSet again(&owner);
    again.Serialize(written, false);
    Check(again.GetCount() == set.GetCount());
    for (int i = 0; i < set.GetCount(); ++i)
        Check(again.GetAt(i)->Name == set.GetAt(i)->Name);
    Run(set);
    AnimationSet copy;
    copy.Assign(again);
    Check(copy.GetCount() == again.GetCount());
    Run(again);
    // Removing whatever the state names must leave nothing dangling.
    while (AnimationSetEntry* entry = again.GetDelta() ? again.GetDelta() : again.GetCurrent()) {
        delete entry;
        again.Update(0.1f);
    }
    device->ClearCalls();
    return 0;
}
