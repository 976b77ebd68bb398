/*
 * Greedily emits the best-scoring triangle, where a triangle's score is the sum of its corners'
 * scores and a corner scores by its cache slot and by how few triangles still need it. Optimize
 * builds the vertex and triangle records, then loops: Emit updates the simulated cache, MarkDirty
 * invalidates the scores this may have changed, and CacheSearch picks the next triangle among
 * those touching the cache. FullSearch supplies the first triangle and steps in whenever the cache
 * has no candidates left. The records are rebuilt on each run, while the score tables last as long
 * as the object.
 */
#include "engine/device/vertexcacheoptimizer.h"

#include <algorithm>
#include <cmath>

// The four constants are declared before the tables and so are set before CachePart and
// ValencePart read them.
VertexCacheOptimizer::VertexCacheOptimizer()
    : cacheDecayPower_(1.5f), lastTriScore_(0.75f), valenceBoostScale_(2.0f), valenceBoostPower_(0.5f)
{
    std::fill(cache_, cache_ + kCacheSize, -1);
    for (int position = 0; position < kCacheSize; ++position)
        cacheScore_[position] = CachePart(position);
    // Filled by hand because zero to a negative power is not finite.
    valenceScore_[0] = 0;
    for (int remaining = 1; remaining < 64; ++remaining)
        valenceScore_[remaining] = ValencePart(remaining);
}

float VertexCacheOptimizer::CachePart(int position) const
{
    if (position < 0)
        return 0;
    // The last triangle's three corners share one fixed score, whatever their order.
    if (position < 3)
        return lastTriScore_;
    // The scale is kept in single precision; the power in double.
    const float k = 1.0f / static_cast<float>(kCacheSize - 3);
    // Falls linearly from 1 at slot 3 to 1/29 at slot 31, before the power of 1.5 bends it down to
    // about 0.0064.
    const float base = 1.0f - static_cast<float>(position - 3) * k;
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(cacheDecayPower_)));
}

float VertexCacheOptimizer::ValencePart(int remaining) const
{
    // Vertices with few triangles left score higher, so that stragglers get finished: one
    // remaining gives 2.0, four give 1.0.
    const float valence =
        static_cast<float>(std::pow(static_cast<double>(remaining), -static_cast<double>(valenceBoostPower_)));
    return valenceBoostScale_ * valence;
}

VertexCacheOptimizer::~VertexCacheOptimizer() = default;

float VertexCacheOptimizer::VertexScore(const VertexRecord& v) const
{
    if (v.remaining <= 0)
        return -1.0f;
    const float cache = v.cachePosition >= 0 && v.cachePosition < kCacheSize ? cacheScore_[v.cachePosition] : 0.0f;
    const float valence = v.remaining < 64 ? valenceScore_[v.remaining] : ValencePart(v.remaining);
    return cache + valence;
}

float VertexCacheOptimizer::TriangleScore(TriangleRecord& t)
{
    float sum = 0;
    for (int c = 0; c < 3; ++c) {
        VertexRecord& v = vertices_[t.vertex[c]];
        // Vertex scores are computed on demand and shared by all triangles around the vertex until
        // MarkDirty clears the flag.
        if (!v.scoreValid) {
            v.score = VertexScore(v);
            v.scoreValid = true;
        }
        sum += v.score;
    }
    return sum;
}

int VertexCacheOptimizer::FullSearch()
{
    for (VertexRecord& v : vertices_) {
        v.score = VertexScore(v);
        v.scoreValid = true;
    }
    int best = -1;
    float bestScore = 0;
    for (size_t i = 0; i < triangles_.size(); ++i) {
        TriangleRecord& t = triangles_[i];
        if (t.emitted)
            continue;
        t.score = vertices_[t.vertex[0]].score + vertices_[t.vertex[1]].score + vertices_[t.vertex[2]].score;
        t.scoreValid = true;
        // The strict comparison lets the lowest triangle number win a tie. With every triangle
        // emitted, the result is -1.
        if (best < 0 || t.score > bestScore) {
            best = static_cast<int>(i);
            bestScore = t.score;
        }
    }
    return best;
}

int VertexCacheOptimizer::CacheSearch()
{
    int best = -1;
    float bestScore = 0;
    for (int slot = 0; slot < kCacheSize; ++slot) {
        const int vi = cache_[slot];
        if (vi < 0)
            continue;
        VertexRecord& v = vertices_[vi];
        // Only the first remaining entries are live, so no emitted triangle is considered. A
        // triangle reached through several cached vertices is scored once.
        for (int j = 0; j < v.remaining; ++j) {
            const int ti = v.list[j];
            TriangleRecord& t = triangles_[ti];
            if (!t.scoreValid) {
                t.score = TriangleScore(t);
                t.scoreValid = true;
            }
            if (best < 0 || t.score > bestScore) {
                best = ti;
                bestScore = t.score;
            }
        }
    }
    return best;
}

void VertexCacheOptimizer::Emit(int triangle)
{
    // Positions are cleared before the cache shifts, so that a vertex pushed out ends with -1;
    // those still present get their new slot at the end.
    for (int slot = 0; slot < kCacheSize; ++slot) {
        if (cache_[slot] >= 0)
            vertices_[cache_[slot]].cachePosition = -1;
    }
    TriangleRecord& t = triangles_[triangle];
    for (int c = 0; c < 3; ++c) {
        const int vi = t.vertex[c];
        int s = 0;
        while (s < kCacheSize && cache_[s] != vi)
            ++s;
        if (s == kCacheSize) {
            ++misses_;
            s = kCacheSize - 1;  // the oldest falls out
        }
        // Moves the entries in front of slot s back by one and puts the vertex first: touching 9
        // in 5, 7, 9 gives 9, 5, 7. On a miss s is the last slot, whose entry is overwritten.
        for (; s > 0; --s)
            cache_[s] = cache_[s - 1];
        cache_[0] = vi;

        VertexRecord& v = vertices_[vi];
        auto first = v.list.begin();
        auto end = first + v.remaining;
        auto at = std::find(first, end, triangle);
        // Keeps the live triangles together at the front of the list; the decrement below then
        // leaves this one outside. Both steps belong together.
        if (at != end)
            std::rotate(at, at + 1, v.list.end());  // to the end, out of the remaining part
        if (v.remaining > 0)
            --v.remaining;
    }
    output_.push_back(triangle);
    t.emitted = true;
    for (int slot = 0; slot < kCacheSize; ++slot) {
        if (cache_[slot] >= 0)
            vertices_[cache_[slot]].cachePosition = slot;
    }
}

bool VertexCacheOptimizer::MarkDirty()
{
    bool marked = false;
    for (int slot = 0; slot < kCacheSize; ++slot) {
        const int vi = cache_[slot];
        if (vi < 0)
            continue;
        VertexRecord& v = vertices_[vi];
        for (int j = 0; j < v.remaining; ++j) {
            TriangleRecord& t = triangles_[v.list[j]];
            // CacheSearch reads only triangles around cached vertices, so resetting those and all
            // their corners is enough, including a corner that has just left the cache.
            t.scoreValid = false;
            for (int c = 0; c < 3; ++c)
                vertices_[t.vertex[c]].scoreValid = false;
            marked = true;
        }
    }
    return marked;
}

int VertexCacheOptimizer::Optimize(std::vector<int>& indices)
{
    return Optimize(indices.data(), static_cast<int>(indices.size() / 3));
}

int VertexCacheOptimizer::Optimize(int* indices, int triangleCount)
{
    if (!indices || triangleCount <= 0)
        return 2;
    const size_t count = static_cast<size_t>(triangleCount) * 3;
    int largest = -1;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, indices[i]);
    // Tested before the check for single negative entries, so a list with only negative indices
    // returns 2 and a mixed one returns 1. Nothing has been written by then.
    if (largest < 0)
        return 2;
    for (size_t i = 0; i < count; ++i) {
        if (indices[i] < 0)
            return 1;
    }
    // Sized by the largest index, not by the number of distinct vertices; numbers no triangle uses
    // keep an empty record.
    vertices_.assign(static_cast<size_t>(largest) + 1, VertexRecord());
    triangles_.assign(static_cast<size_t>(triangleCount), TriangleRecord());
    // The copy is needed because the final loop overwrites the caller's list while still reading
    // the old triangles.
    indices_.assign(indices, indices + count);
    output_.clear();
    output_.reserve(static_cast<size_t>(triangleCount));
    for (size_t i = 0; i < count; ++i) {
        VertexRecord& v = vertices_[indices[i]];
        ++v.triangles;
        ++v.remaining;
        v.list.push_back(static_cast<int>(i / 3));
        triangles_[i / 3].vertex[i % 3] = indices[i];
    }
    std::fill(cache_, cache_ + kCacheSize, -1);
    misses_ = 0;
    best_ = FullSearch();
    while (best_ >= 0) {
        Emit(best_);
        if (output_.size() == triangles_.size())
            break;
        // Each pass emits one more triangle, so the loop ends after triangleCount passes at the
        // latest.
        best_ = MarkDirty() ? CacheSearch() : -1;
        if (best_ < 0)
            best_ = FullSearch();
    }
    // With the order 2, 0, 1 the first three entries receive the old entries 6 to 8.
    for (size_t i = 0; i < output_.size(); ++i) {
        const int t = output_[i];
        for (int c = 0; c < 3; ++c)
            indices[i * 3 + c] = indices_[static_cast<size_t>(t) * 3 + c];
    }
    return 0;
}
