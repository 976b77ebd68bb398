#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/dcatomic.h"

class DcFrame;
class DcUVAnimation;

// A model: atomics hung on one frame tree, with an optional UV animation.
// The clump owns its atomics, its frames and its UV animation.
class DcClump {
public:
    DcClump();
    ~DcClump();
    DcClump(const DcClump&) = delete;
    DcClump& operator=(const DcClump&) = delete;

    void Destroy();
    bool AddAtomic(DcAtomic* atomic);
    // Leaves the atomic where it is (callers never move atomics between clumps).
    bool RemoveAtomic(DcAtomic* atomic);
    DcAtomic* GetAtomic(uint32_t index) const;
    int GetAtomicCount() const { return static_cast<int>(atomics_.size()); }
    void SetFrameHierarchy(DcFrame* root) { frameRoot_ = root; }
    DcFrame* GetFrameHierarchy() const { return frameRoot_; }
    void SetUVAnimation(DcUVAnimation* animation);
    DcUVAnimation* GetUVAnimation() const { return uvAnimation_; }
    DcClump* Clone() const;
    void ReleaseSystemCopies();
    void Render();
    // out[0] texture bytes, out[1] vertex bytes, out[2] index bytes,
    // out[3] face, bone-combination and bone table bytes.
    void GetRenderStats(int32_t out[4]) const;

    // Builds the collision tree of every atomic with more than faceLimit
    // faces (and, unless forced, none yet); answers how many were built.
    int BuildCollisionTrees(uint32_t faceLimit, bool force);

    // Whole-model triangle queries: atomics whose world bounding sphere
    // misses the region are skipped. True when any triangle was reported.
    float IntersectRay(const Vec3& start, const Vec3& end, Vec3* triangle) const;
    bool ForEachTriangleInBox(const Vec3& min, const Vec3& max, DcAtomic::TriangleCallback fn, void* user) const;
    bool ForEachTriangleOnRay(const Vec3& start, const Vec3& end, DcAtomic::TriangleCallback fn, void* user) const;
    bool ForEachTriangleInSphere(const Vec3& centre, float radius, DcAtomic::TriangleCallback fn, void* user) const;

private:
    // Sets the texture matrices of the UV animation's stages.
    void ApplyUVAnimation();

    std::vector<DcAtomic*> atomics_;
    DcFrame* frameRoot_ = nullptr;
    DcUVAnimation* uvAnimation_ = nullptr;
};
