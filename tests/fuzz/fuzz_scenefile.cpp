// Scene files over arbitrary bytes (XML text, or binary nodes after FF FF),
// read by a scene whose template file is fixed: reading must stay bounded,
// leave a world and a dispatcher, and the scene must update, save and read
// its own output again.
#include <cstdint>
#include <string>
#include <string_view>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/dummy.h"
#include "engine/scene/light.h"
#include "engine/scene/pxeventdispatcher.h"
#include "engine/scene/templatelibrary.h"
#include "fuzzcheck.h"

namespace {

std::string WriteTemplates()
{
    std::string path = MakeScratchFolder("fuzz_scenefile") + "/fx.xml";
    MarkupNode root("Templates");
    MarkupNode& objects = root.AddChild("Objects");
    MarkupNode& dummy = objects.AddChild("Dummy");
    dummy.AddChild("Name", "fx");
    MarkupNode& camera = objects.AddChild("Camera");
    camera.AddChild("Name", "cam");
    MarkupNode& light = objects.AddChild("Light");
    light.AddChild("Name", "sun");
    MarkupNode& area = objects.AddChild("Area");
    area.AddChild("Name", "scene");
    Check(root.SaveFile(path, false, false));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string templates = WriteTemplates();
    RegisterPrototype(new PxObjectList());
    RegisterPrototype(new Light());
    RegisterPrototype(new Camera());
    RegisterPrototype(new Dummy());
    RegisterPrototype(new Area());
    Check(LoadTemplateFile(templates) != nullptr);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MarkupNode node;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFF')
        node.ParseBinary(bytes.substr(2));
    else
        node.ParseXml(bytes);
    {
        Area scene;
        Check(scene.Load(node));
        Check(scene.GetWorld() != nullptr);
        Check(scene.EventDispatcher != nullptr);
        scene.Update(0.1f);
        scene.EventDispatcher->ProcessEvents(0.1f);
        MarkupNode saved("Area");
        Check(scene.Save(saved));
        Area again;
        Check(again.Load(saved));
    }
    TemplateLibrary::PurgeUnused();
    ClearPrototypes();
    return 0;
}
