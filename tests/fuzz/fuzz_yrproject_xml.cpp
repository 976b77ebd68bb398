// XML layout projects over arbitrary text: any document may name any type,
// property and value, and the loader must create and configure what it can
// without crashing; a project it loaded saves to a document that loads the
// same objects again.
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/yrproject.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MarkupNode root;
    if (!root.ParseXml(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;

    // No texture cache is current, so "Bitmap" paths never reach the disk.
    ControlManager manager;
    YRProject project(&manager);
    Check(project.LoadTree(root));
    project.AttachControls();

    MarkupNode saved;
    project.SaveTree(saved);
    YRProject again(&manager);
    Check(again.LoadTree(saved));
    Check(again.ObjectCount() == project.ObjectCount());
    Check(again.GetLoadReport().skippedObjects == 0);
    Check(again.GetLoadReport().droppedProperties == 0);
    for (int i = 0; i < project.ObjectCount(); ++i) {
        Check(again.GetObject(i)->GetName() == project.GetObject(i)->GetName());
        Check(again.GetObject(i)->GetType() == project.GetObject(i)->GetType());
    }
    return 0;
}
