#include "Vexo/ui/processglobals.h"

#include "Vexo/display/texturecache.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/zipfilesystem.h"
#include "Vexo/ui/uiclassregistry.h"

#include <atomic>
#include <cstdlib>

namespace {

// All constant-initialised: usable from any static constructor or
// destructor, and after every object below is gone.
std::atomic<size_t> g_eventCount{0};
ProcessGlobals::Event g_events[ProcessGlobals::kMaxEvents];
std::atomic<void (*)()> g_exitCheck{nullptr};
std::atomic<bool> g_built{false};

} // namespace

ProcessGlobals& ProcessGlobals::Get()
{
    static ProcessGlobals globals;
    return globals;
}

ProcessGlobals::ProcessGlobals()
{
    // Registered before anything below exists, so the runtime calls it after
    // all of it has been destroyed.
    std::atexit(&ProcessGlobals::AfterTeardown);
    // The Base64 alphabet, the disk file system, the current-file-system
    // pointer, the code page and the widget type names are constant data.
    ZipFileSystem::Instance();
    static const Milestone zip("ZipFileSystem");
    FileSystem::PrepareDirectoryStack();
    static const Milestone directory("directory lock");
    UIClassRegistry::Instance();
    static const Milestone registry("UI class registry");
    // Last, and so the first to go.
    textureCache_ = std::make_unique<TextureCache>();
    Record("TextureCache", true);
    g_built.store(true, std::memory_order_release);
}

ProcessGlobals::~ProcessGlobals()
{
    Record("TextureCache", false);
    textureCache_.reset();
}

bool ProcessGlobals::IsBuilt()
{
    return g_built.load(std::memory_order_acquire);
}

void ProcessGlobals::Record(const char* name, bool constructed)
{
    const size_t index = g_eventCount.fetch_add(1, std::memory_order_acq_rel);
    if (index >= kMaxEvents) {
        g_eventCount.store(kMaxEvents, std::memory_order_release);
        return;
    }
    g_events[index] = Event{name, constructed};
}

size_t ProcessGlobals::EventCount()
{
    const size_t count = g_eventCount.load(std::memory_order_acquire);
    return count < kMaxEvents ? count : kMaxEvents;
}

ProcessGlobals::Event ProcessGlobals::EventAt(size_t index)
{
    if (index >= EventCount())
        return Event{nullptr, false};
    return g_events[index];
}

void ProcessGlobals::SetExitCheck(void (*check)())
{
    g_exitCheck.store(check, std::memory_order_release);
}

void ProcessGlobals::AfterTeardown()
{
    if (void (*check)() = g_exitCheck.load(std::memory_order_acquire))
        check();
}

namespace {

// Before main in every program that links this file.
[[maybe_unused]] const bool g_madeBeforeMain = (ProcessGlobals::Get(), true);

} // namespace
