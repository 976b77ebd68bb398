// Template files over arbitrary bytes (XML text, or binary nodes after
// FF FF): loading, instantiating every template in it twice and evicting the
// prototypes must stay bounded and leave the current directory alone.
#include <cstdint>
#include <cstdio>
#include <string>

#include "Vexo/files/filesystem.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/dummy.h"
#include "engine/scene/light.h"
#include "engine/scene/templatelibrary.h"
#include "fuzzcheck.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = MakeScratchFolder("fuzz_templates") + "/templates.xml";
    FILE* f = fopen(path.c_str(), "wb");
    Check(f != nullptr);
    fwrite(data, 1, size, f);
    fclose(f);

    RegisterPrototype(new PxObjectList());
    RegisterPrototype(new Light());
    RegisterPrototype(new Camera());
    RegisterPrototype(new Dummy());
    RegisterPrototype(new Area());  // refused inside templates all the same
    const std::string before = FileSystem::GetCurrentDirectory();
    {
        Area scene;
        if (TemplateLibrary* library = LoadTemplateFile(path)) {
            Check(LoadTemplateFile(path) == library);
            Check(library->EntryCount() >= 0);
            MarkupNode copy;
            for (int round = 0; round < 2; ++round) {
                // Names are taken from the file again: entries may not be
                // enumerated while instantiation could change the cache.
                MarkupNode root;
                if (!root.LoadFile(path))
                    break;
                MarkupNode* objects = root.FindChild("Objects");
                if (!objects)
                    break;
                for (MarkupNode& element : objects->Children()) {
                    MarkupNode* name = element.FindChild("Name");
                    if (!name)
                        continue;
                    PxObject* obj = scene.CreateChildFromTemplate(name->Value(), nullptr);
                    if (obj)
                        Check(obj->TemplateName == name->Value());
                }
                SetTemplateCacheLimit(round == 0 ? 1 : 256);
            }
            scene.Update(0.1f);
            scene.RemoveAll();
        }
        TemplateLibrary::PurgeUnused();
        Check(TemplateLibrary::Count() == 0);
    }
    Check(FileSystem::GetCurrentDirectory() == before);
    ClearPrototypes();
    return 0;
}
