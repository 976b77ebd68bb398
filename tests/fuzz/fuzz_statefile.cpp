// Screen state files over arbitrary bytes, XML or binary, loaded into a
// screen manager with one registered screen class and two layout projects
// beside the file (a.yrp binary, b.xml XML). A file that does not load must
// leave the open screen as it was; one that loads must save to a state that
// loads and saves again unchanged.
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrproject.h"
#include "fuzzcheck.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class FuzzUI : public UI {
public:
    explicit FuzzUI(const std::string& name) : UI(name) {}
    const char* GetClassName() const override { return "FuzzUI"; }
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<FuzzUI>(GetName()); }
};

constexpr char kLayout[] =
    "<YRProject><Objects>"
    "<Object><Name>Body</Name><Type>2</Type><Property><Left>10</Left><Top>20</Top><Width>200</Width>"
    "<Height>100</Height></Property></Object>"
    "<Object><Name>Ok</Name><Type>2</Type><Property><Left>30</Left><Top>90</Top><Width>40</Width>"
    "<Height>20</Height></Property></Object>"
    "</Objects></YRProject>";

// A scratch folder holding the two projects, made current so the seeds can
// name them by their bare names.
struct Folder {
    Folder()
    {
        path = MakeScratchFolder("morv-statefile");
        Check(!path.empty());
        Check(chdir(path.c_str()) == 0);
        Write("b.xml", kLayout, sizeof kLayout - 1);
        MarkupNode root;
        Check(root.ParseXml(kLayout));
        ControlManager controls;
        YRProject project(&controls);
        Check(project.LoadTree(root));
        project.AttachControls();
        Check(project.SaveBinary("a.yrp"));
        project.DetachControls();
    }

    ~Folder()
    {
        for (const char* name : {"a.yrp", "b.xml", "state.dat", "again.xml"})
            std::remove((path + "/" + name).c_str());
        rmdir(path.c_str());
    }

    static void Write(const char* name, const void* data, size_t size)
    {
        FILE* file = std::fopen(name, "wb");
        Check(file != nullptr);
        Check(size == 0 || std::fwrite(data, 1, size, file) == size);
        std::fclose(file);
    }

    std::string path;
};

std::string Saved(UIManager& manager)
{
    MarkupNode tree;
    Check(manager.Serialize(tree, true));
    return tree.ToXmlDocument();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    Folder::Write("state.dat", data, size);

    UIManager::SetCurrent(nullptr);
    UIManager manager;
    manager.SetScreenSize(800, 600);
    UI::RegisterClass(std::make_unique<FuzzUI>("prototype"));
    auto* keep = new FuzzUI("Keep");
    Check(keep->LoadBinary("a.yrp"));

    if (!manager.LoadFile("state.dat")) {
        Check(!keep->IsClosing());
        Check(manager.Contains(keep));
        return 0;
    }
    const std::string first = Saved(manager);
    Folder::Write("again.xml", first.data(), first.size());
    Check(manager.LoadFile("again.xml"));
    manager.Update(0.0f);
    Check(Saved(manager) == first);
    return 0;
}
