// Event texts over arbitrary bytes: each line is a command word, a space and
// its arguments, posted by one of a few objects of a scene whose templates are
// fixed. Interpreting them (and what they post in turn) must never crash,
// leak or hang, and a finished camera shake puts the eye back.
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/dummy.h"
#include "engine/scene/light.h"
#include "engine/scene/pxeventdispatcher.h"
#include "engine/scene/templatelibrary.h"
#include "fuzzcheck.h"

namespace {

void WriteTemplates(const std::string& path)
{
    MarkupNode root("Templates");
    MarkupNode& objects = root.AddChild("Objects");
    MarkupNode& dummy = objects.AddChild("Dummy");
    dummy.AddChild("Name", "fx");
    dummy.AddChild("Scale", "2");
    MarkupNode& group = objects.AddChild("Group");
    group.AddChild("Name", "grp");
    MarkupNode& inner = group.AddChild("Objects").AddChild("Dummy");
    inner.AddChild("Name", "in");
    MarkupNode& camera = objects.AddChild("Camera");
    camera.AddChild("Name", "cam");
    Check(root.SaveFile(path, false, false));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterPrototype(new PxObjectList());
    RegisterPrototype(new Light());
    RegisterPrototype(new Camera());
    RegisterPrototype(new Dummy());
    static const std::string path = [] {
        std::string p = MakeScratchFolder("fuzz_sceneevents") + "/templates.xml";
        WriteTemplates(p);
        return p;
    }();
    Check(LoadTemplateFile(path) != nullptr);
    {
        Area scene;
        scene.SetEventDispatcher(scene.CreateEventDispatcher());
        Camera* camera = new Camera();
        camera->Eye = Vec3(1, 2, 3);
        scene.SetMainCamera(camera);
        const Vec3 eye = camera->Eye;
        std::vector<std::pair<PxObject*, std::weak_ptr<void>>> senders;
        for (int i = 0; i < 3; ++i) {
            PxObject* obj = scene.CreateChild(i == 2 ? "Group" : "Dummy");
            obj->Name = "s" + std::to_string(i);
            senders.emplace_back(obj, obj->GetLifeToken());
        }
        std::string_view text(reinterpret_cast<const char*>(data), size);
        size_t at = 0;
        int line = 0;
        while (at < text.size() && line < 200) {
            size_t end = text.find('\n', at);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view one = text.substr(at, end - at);
            at = end + 1;
            size_t space = one.find(' ');
            PxEvent event;
            event.Name = std::string(one.substr(0, space));
            event.Data = space == std::string_view::npos ? std::string() : std::string(one.substr(space + 1));
            // Senders may be destroyed by earlier lines: post from the scene
            // or whatever of them is still there.
            const auto& pick = senders[static_cast<size_t>(line) % senders.size()];
            PxObject* sender = pick.second.expired() ? &scene : pick.first;
            scene.PostEvent(event, sender);
            ++line;
            scene.EventDispatcher->ProcessEvents(0.02f);
        }
        for (int i = 0; i < 4 && scene.EventDispatcher->GetShake().Shaken; ++i)
            scene.EventDispatcher->ProcessEvents(3e38f);
        Check(scene.EventDispatcher->GetShake().Shaken == nullptr);
        if (!camera->GetTargetObject())
            Check(camera->Eye == eye);
        scene.RemoveAll();
    }
    TemplateLibrary::PurgeUnused();
    ClearPrototypes();
    return 0;
}
