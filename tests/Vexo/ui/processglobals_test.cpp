// The process-wide objects of the library: their state at the entry of main
// and the order of their teardown at exit. The program has a main of its own
// (no test framework) so that it sees the process exactly as the program
// does; the check at exit ends the process with status 1 when the journal
// shows a wrong order. "--misorder" adds a false event to the journal, to
// show that the exit check catches it.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Vexo/base/textutil.h"
#include "Vexo/crypto/base64.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/zipfilesystem.h"
#include "Vexo/ui/processglobals.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uiclassregistry.h"
#include "Vexo/ui/yrtypename.h"

namespace {

using Journal = std::vector<std::pair<std::string, bool>>;

int g_failures = 0;

void Check(bool ok, const std::string& what)
{
    if (ok)
        return;
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++g_failures;
}

Journal ReadJournal()
{
    Journal journal;
    for (size_t i = 0; i < ProcessGlobals::EventCount(); ++i) {
        const ProcessGlobals::Event event = ProcessGlobals::EventAt(i);
        journal.emplace_back(event.name ? event.name : "(null)", event.constructed);
    }
    return journal;
}

void PrintJournal(const Journal& journal)
{
    for (const auto& event : journal)
        std::fprintf(stderr, "  %s %s\n", event.second ? "made" : "gone", event.first.c_str());
}

using Tracked = ProcessGlobals::Milestone;

Tracked& UsedLocal()
{
    static Tracked local("used local");
    return local;
}

// main never calls it: its object must never be made, nor ended.
Tracked& UnusedLocal()
{
    static Tracked local("unused local");
    return local;
}

// A registered screen class; the registry deletes it as it ends.
class PrototypeUI : public UI {
public:
    PrototypeUI() : UI("prototype") { ProcessGlobals::Record("prototype", true); }
    ~PrototypeUI() override { ProcessGlobals::Record("prototype", false); }
    const char* GetClassName() const override { return "PrototypeUI"; }
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<PrototypeUI>(); }
};

const Journal kMadeBeforeMain = {
    {"ZipFileSystem", true},
    {"directory lock", true},
    {"UI class registry", true},
    {"TextureCache", true},
};

void CheckAtExit()
{
    Journal expected = kMadeBeforeMain;
    const Journal rest = {
        {"prototype", true},
        {"used local", true},
        // Exit: the reverse order of making.
        {"used local", false},
        {"TextureCache", false},
        {"UI class registry", false},
        {"prototype", false},
        {"directory lock", false},
        {"ZipFileSystem", false},
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    const Journal journal = ReadJournal();
    bool ok = journal == expected;
    if (!ok) {
        std::fprintf(stderr, "wrong order at exit; the journal holds:\n");
        PrintJournal(journal);
    }
    // The archive was current: its end handed the process back to the disk.
    if (FileSystem::Get() != FileSystem::Stdio()) {
        std::fprintf(stderr, "the current file system outlived its object\n");
        ok = false;
    }
    if (TextureCache::Current() != nullptr) {
        std::fprintf(stderr, "a destroyed texture cache is still current\n");
        ok = false;
    }
    if (!ok)
        _exit(1);
    std::fprintf(stderr, "teardown order checked\n");
}

void CheckStateAtEntry()
{
    // Made before main, in order, and nothing ended yet.
    Check(ProcessGlobals::IsBuilt(), "the process-wide objects are made before main");
    const Journal journal = ReadJournal();
    Check(journal == kMadeBeforeMain, "the objects are made in their order");
    if (journal != kMadeBeforeMain)
        PrintJournal(journal);

    Check(TextUtil::CodePage() == TextUtil::SystemCodePage(), "the code page is the system's");
    Check(FileSystem::Get() == FileSystem::Stdio(), "the current file system is the disk");

    const std::string alphabet = kBase64Alphabet;
    Check(alphabet == "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", "Base64 alphabet");
    Check(std::set<char>(alphabet.begin(), alphabet.end()).size() == 64, "Base64 alphabet has 64 distinct characters");
    Check(Base64Encode("Man", 3) == "TWFu", "Base64 encodes with the alphabet");

    const ZipFileSystem& zip = ZipFileSystem::Instance();
    Check(zip.EntryCount() == 0 && zip.ArchivePath().empty(), "the archive file system has nothing mounted");

    Check(UIClassRegistry::Instance().Count() == 0, "the UI class registry is empty");

    TextureCache& cache = ProcessGlobals::Get().GetTextureCache();
    Check(TextureCache::Current() == &cache, "the process-wide texture cache is current");
    Check(cache.Count() == 0, "the process-wide texture cache is empty");

    const std::pair<int, const char*> names[] = {{0, "Button"}, {6, "ScrollBar"}, {18, "Animation"}};
    for (const auto& name : names)
        Check(YRTypeName::Short(name.first) == name.second, std::string("short type name ") + name.second);
    Check(YRTypeName::Long(0) == "YR_Button" && YRTypeName::Long(6) == "YR_Scrollbar" &&
              YRTypeName::Long(18) == "YR_Animation",
          "long type names");
    for (int type = 0; type < YRTypeName::kCount; ++type)
        Check(!YRTypeName::Short(type).empty() && YRTypeName::Long(type).rfind("YR_", 0) == 0,
              "type name " + std::to_string(type));
    Check(YRTypeName::Short(YRTypeName::kCount).empty(), "no name past the table");
}

} // namespace

int main(int argc, char** argv)
{
    CheckStateAtEntry();

    ProcessGlobals::SetExitCheck(&CheckAtExit);
    UI::RegisterClass(std::make_unique<PrototypeUI>());
    UsedLocal();
    // The archive file system current until the end: its destruction must
    // hand the process back to the disk.
    FileSystem::Set(&ZipFileSystem::Instance());
    if (argc > 1 && std::strcmp(argv[1], "--misorder") == 0)
        ProcessGlobals::Record("ZipFileSystem", false);
    if (argc > 1 && std::strcmp(argv[1], "--never") == 0)
        UnusedLocal();

    if (g_failures != 0) {
        std::fprintf(stderr, "%d check(s) failed at entry\n", g_failures);
        return 1;
    }
    std::fprintf(stderr, "state at entry checked\n");
    return 0;
}
