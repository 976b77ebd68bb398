#pragma once
#include <vector>

// Reorders the triangles of one group of an indexed triangle list so that
// consecutive triangles reuse recently transformed vertices: Forsyth's greedy
// linear-time ordering over a simulated 32-entry least-recently-used cache.
// Only the order of triangles changes; each keeps its corners in order.
// One optimiser per group.
class VertexCacheOptimizer {
public:
    VertexCacheOptimizer();
    ~VertexCacheOptimizer();

    // indices: 3 x n entries. 0 on success (the list rewritten); 2 for an
    // empty group or one whose largest index is -1; 1 for a negative index.
    // On 1 and 2 the list is left as it was.
    int Optimize(std::vector<int>& indices);
    int Optimize(int* indices, int triangleCount);

    // Misses of the simulated cache during the last run.
    int GetMisses() const { return misses_; }
    // Triangle numbers in emission order after a successful run.
    const std::vector<int>& GetOrder() const { return output_; }

    static constexpr int kCacheSize = 32;

private:
    struct VertexRecord {
        int cachePosition = -1;
        float score = 0;
        int triangles = 0;
        int remaining = 0;
        std::vector<int> list;  // the first `remaining` entries are not emitted yet
        bool scoreValid = false;
    };
    struct TriangleRecord {
        bool emitted = false;
        float score = 0;
        int vertex[3] = {-1, -1, -1};
        bool scoreValid = false;
    };

    float CachePart(int position) const;
    float ValencePart(int remaining) const;
    float VertexScore(const VertexRecord& v) const;
    float TriangleScore(TriangleRecord& t);
    int FullSearch();
    int CacheSearch();
    void Emit(int triangle);
    bool MarkDirty();

    const float cacheDecayPower_;
    const float lastTriScore_;
    const float valenceBoostScale_;
    const float valenceBoostPower_;
    // The score parts by cache slot and by small remaining counts, computed
    // once with the same arithmetic (scores are recomputed after every step).
    float cacheScore_[kCacheSize];
    float valenceScore_[64];

    std::vector<VertexRecord> vertices_;
    std::vector<TriangleRecord> triangles_;
    std::vector<int> indices_;
    int best_ = -1;
    int cache_[kCacheSize];
    int misses_ = 0;
    std::vector<int> output_;
};
