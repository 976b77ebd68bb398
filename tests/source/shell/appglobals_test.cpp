// The application's process-wide objects join the library's in one fixed
// order and go at exit in the reverse order, before the library's. Like the
// library's own check, the program has a main of its own (no test
// framework) so that it sees the process as the program does; the check at
// exit ends the process with status 1 when the journal shows a wrong order.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Vexo/ui/processglobals.h"
#include "source/shell/appglobals.h"

namespace {

using Journal = std::vector<std::pair<std::string, bool>>;

const Journal kLibrary = {
    {"ZipFileSystem", true},
    {"directory lock", true},
    {"UI class registry", true},
    {"TextureCache", true},
};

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

Journal Made()
{
    Journal made = kLibrary;
    size_t count = 0;
    const char* const* names = AppGlobals::Names(count);
    for (size_t i = 0; i < count; ++i)
        made.emplace_back(names[i], true);
    return made;
}

void CheckAtExit()
{
    Journal expected = Made();
    const Journal made = expected;
    // The application's objects go first, in reverse, then the library's.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        expected.emplace_back(it->first, false);
    const Journal journal = ReadJournal();
    if (journal != expected) {
        std::fprintf(stderr, "wrong order at exit; the journal holds:\n");
        PrintJournal(journal);
        _exit(1);
    }
    std::fprintf(stderr, "teardown order checked\n");
}

} // namespace

int main()
{
    ProcessGlobals::SetExitCheck(&CheckAtExit);
    AppGlobals::Build();
    AppGlobals::Build();  // once only
    const Journal journal = ReadJournal();
    if (journal != Made()) {
        std::fprintf(stderr, "the objects are not made in their order; the journal holds:\n");
        PrintJournal(journal);
        return 1;
    }
    std::fprintf(stderr, "order of making checked\n");
    return 0;
}
