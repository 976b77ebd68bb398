/*
 * Gathers clumps under a key with Add and draws them group by group in Flush, which empties each
 * list it has drawn but keeps the key for the next round. The map holds plain pointers, so a
 * queued clump must go through Remove before it is freed. Get hands out one shared batch, made on
 * its first call.
 */
#include "engine/scene/clumpbatch.h"

#include <algorithm>

#include "engine/device/matrix.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dcframe.h"

ClumpBatch& ClumpBatch::Get()
{
    static ClumpBatch batch;
    return batch;
}

void ClumpBatch::Add(DcClump* clump, const std::string& key, EntityModel* model)
{
    Entry& entry = entries_[key];
    entry.clumps.push_back(clump);
    entry.model = model;
}

void ClumpBatch::Flush(Setup setup)
{
    for (auto& pair : entries_) {
        Entry& entry = pair.second;
        if (entry.clumps.empty())
            continue;
        if (setup)
            setup(pair.first, entry.model);
        DcClump* first = entry.clumps.front();
        // The first clump stands for the group: its atomic i supplies the geometry, and atomic i
        // of the group's clumps supplies the world matrices. Clumps under one key must therefore
        // list matching atomics in the same order.
        for (int i = 0; i < first->GetAtomicCount(); ++i) {
            DcGeometry* geometry = first->GetAtomic(static_cast<uint32_t>(i))->GetGeometry();
            if (!geometry)
                continue;
            std::vector<Matrix> matrices;
            for (DcClump* clump : entry.clumps) {
                DcAtomic* atomic = clump->GetAtomic(static_cast<uint32_t>(i));
                if (atomic && atomic->GetFrame())
                    matrices.push_back(atomic->GetFrame()->World);
            }
            geometry->DrawInstances(matrices.data(), static_cast<int>(matrices.size()));
        }
        entry.clumps.clear();
    }
}

void ClumpBatch::Clear() { entries_.clear(); }

void ClumpBatch::Remove(const DcClump* clump)
{
    for (auto& pair : entries_) {
        auto& list = pair.second.clumps;
        list.erase(std::remove(list.begin(), list.end(), clump), list.end());
    }
}

int ClumpBatch::GetPendingCount(const std::string& key) const
{
    auto it = entries_.find(key);
    return it == entries_.end() ? 0 : static_cast<int>(it->second.clumps.size());
}
