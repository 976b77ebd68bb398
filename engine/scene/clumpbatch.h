#pragma once
#include <map>
#include <string>
#include <vector>

class DcClump;
class EntityModel;

// Clumps that share a sort text, drawn together: each atomic's geometry once
// per clump with the material set once per group. A clump leaves the batch
// when it is destroyed.
class ClumpBatch {
public:
    using Setup = void (*)(const std::string& key, EntityModel* model);

    static ClumpBatch& Get();

    void Add(DcClump* clump, const std::string& key, EntityModel* model);
    void Flush(Setup setup);
    void Clear();
    // Drops every entry of the clump.
    void Remove(const DcClump* clump);
    int GetPendingCount(const std::string& key) const;

private:
    struct Entry {
        std::vector<DcClump*> clumps;
        EntityModel* model = nullptr;
    };
    std::map<std::string, Entry> entries_;
};
