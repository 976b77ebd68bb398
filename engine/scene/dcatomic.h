#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/device/boundingbox.h"
#include "engine/device/boundingsphere.h"
#include "engine/device/dcgeometry.h"
#include "engine/device/matrix.h"
#include "engine/device/navedge2d.h"
#include "engine/scene/skinstate.h"

class DcClump;
class DcFrame;
class DcWorld;

// A geometry instance of a clump, hung on one of the clump's frames, with
// its morph blend and, on a frame tree of more than one frame, a skin state.
class DcAtomic {
public:
    struct MorphState {
        int32_t target0 = 0;
        int32_t target1 = 1;
        float factor = 0;
    };

    DcAtomic();
    ~DcAtomic();
    DcAtomic(const DcAtomic&) = delete;
    DcAtomic& operator=(const DcAtomic&) = delete;

    void Destroy();
    void SetGeometry(DcGeometry* geometry);
    void SetFrame(DcFrame* frame);
    // root null = the atomic's own frame.
    bool BindSkin(DcFrame* root = nullptr);
    bool EnsureMorphState();
    // Shares the geometry; frame and clump are left to the caller.
    DcAtomic* Clone() const;

    void GetLocalBoundingBox(BoundingBox& box) const;
    void GetLocalBoundingSphere(BoundingSphere& sphere) const;
    void GetWorldBoundingBox(BoundingBox& box) const;
    void GetWorldBoundingSphere(BoundingSphere& sphere) const;
    bool Render();

    // Triangle queries in world space. The callback gets the three corners
    // and the unit normal; its answer is ignored. Each returns whether any
    // triangle was reported.
    using TriangleCallback = bool (*)(const Vec3* points, const Vec3& normal, void* user);
    bool ForEachTriangleInBox(const Vec3& min, const Vec3& max, TriangleCallback fn, void* user) const;
    bool ForEachTriangleOnRay(const Vec3& start, const Vec3& end, TriangleCallback fn, void* user) const;
    bool ForEachTriangleInSphere(const Vec3& centre, float radius, TriangleCallback fn, void* user) const;
    // Distance from start to the nearest hit, FLT_MAX for none; triangle
    // (optional, three corners) receives the hit face in world space.
    float IntersectRay(const Vec3& start, const Vec3& end, Vec3* triangle) const;
    // The same against the mesh skinned with these bone matrices.
    float IntersectRayDeformed(const Matrix* const* bones, const Vec3& start, const Vec3& end, Vec3* triangle) const;

    // A sector tree over the mesh in world space as it is now (moving the
    // frame later does not move the tree); the queries above use it instead
    // of walking every face. Replaces an earlier tree; false (and no tree)
    // when the mesh cannot be read or the tree not made.
    bool BuildCollisionTree();
    DcWorld* GetCollisionTree() const { return collision_.Get(); }

    // Walk tests in the ground plane. The outline (the mesh's open edges in
    // world space) is a snapshot taken at first use.
    bool BuildOutline();
    const std::vector<NavEdge2D>* GetOutline() const { return outline_.get(); }
    // Appends where start -> end crosses the outline, kept sorted by the
    // distance from start; returns how many were added. The list never grows
    // past kMaxCrossings: crossings beyond it are not added.
    static constexpr size_t kMaxCrossings = 1 << 16;
    int CollectEdgeCrossings(const Vec3& start, const Vec3& end, std::vector<PointXZ>& list);
    enum SegmentXZFlags { kSegmentTouches = 1, kStartInside = 2, kEndInside = 4 };
    int IntersectSegmentXZ(const Vec3& start, const Vec3& end) const;

    DcGeometry* GetGeometry() const { return geometry_; }
    DcFrame* GetFrame() const { return frame_; }
    DcClump* GetClump() const { return clump_; }
    void SetClump(DcClump* clump) { clump_ = clump; }
    MorphState* GetMorphState() const { return morph_.get(); }
    SkinState* GetSkinState() const { return skin_.get(); }

private:
    // The morph targets the local bounds come from: the two the atomic
    // blends, or the geometry's first alone (b null) when it blends none.
    // False without a geometry or a first target.
    bool BoundsTargets(const DcMorphTarget** a, const DcMorphTarget** b) const;

    DcGeometry* geometry_ = nullptr;  // one counted reference
    DcFrame* frame_ = nullptr;
    DcClump* clump_ = nullptr;
    std::unique_ptr<MorphState> morph_;
    std::unique_ptr<SkinState> skin_;
    std::unique_ptr<std::vector<NavEdge2D>> outline_;
    RefPtr<DcWorld> collision_;
};
