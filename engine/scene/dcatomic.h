#pragma once
#include <cstdint>
#include <memory>

#include "engine/device/boundingbox.h"
#include "engine/device/boundingsphere.h"
#include "engine/device/dcgeometry.h"
#include "engine/scene/skinstate.h"

class DcClump;
class DcFrame;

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

    DcGeometry* GetGeometry() const { return geometry_; }
    DcFrame* GetFrame() const { return frame_; }
    DcClump* GetClump() const { return clump_; }
    void SetClump(DcClump* clump) { clump_ = clump; }
    MorphState* GetMorphState() const { return morph_.get(); }
    SkinState* GetSkinState() const { return skin_.get(); }

private:
    DcGeometry* geometry_ = nullptr;  // one counted reference
    DcFrame* frame_ = nullptr;
    DcClump* clump_ = nullptr;
    std::unique_ptr<MorphState> morph_;
    std::unique_ptr<SkinState> skin_;
};
