#include "Vexo/files/threaddirectory.h"

#include <unordered_map>

namespace {

struct Slot {
    uint64_t epoch = 0;
    std::string directory;
};

// Keyed by the owner's id rather than its address, so an owner created where
// a destroyed one stood never inherits its directories.
thread_local std::unordered_map<uint64_t, Slot> tSlots;

std::atomic<uint64_t> gNextId{1};

} // namespace

ThreadDirectory::ThreadDirectory()
    : id_(gNextId.fetch_add(1, std::memory_order_relaxed))
{
}

std::string ThreadDirectory::Get() const
{
    auto it = tSlots.find(id_);
    if (it == tSlots.end())
        return {};
    if (it->second.epoch != epoch_.load(std::memory_order_acquire))
        return {};
    return it->second.directory;
}

void ThreadDirectory::Set(const std::string& directory)
{
    Slot& slot = tSlots[id_];
    slot.epoch = epoch_.load(std::memory_order_acquire);
    slot.directory = directory;
}

void ThreadDirectory::ResetAll()
{
    epoch_.fetch_add(1, std::memory_order_acq_rel);
}
