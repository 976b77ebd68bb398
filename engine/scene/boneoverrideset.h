#pragma once
#include <string>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "Vexo/base/vec3.h"
#include "engine/device/quaternion.h"

class SkinState;

// Per-bone adjustments laid over a pose: an extra rotation and a scale of
// the bone's world matrix, matched to frames by name.
class BoneOverrideSet : public RefCountable {
public:
    struct BoneOverride {
        std::string name;
        Vec3 scale{1, 1, 1};
        Vec3 degrees;
        Quaternion rotation;
        // Each axis at least 0.1.
        void SetScale(const Vec3& s);
        void SetRotation(float x, float y, float z);
    };

    std::vector<BoneOverride>& Entries() { return entries_; }
    void BuildFrameMap(const SkinState& skin);
    // The entry for a frame index, or null.
    const BoneOverride* ForFrame(int frame) const;

private:
    std::vector<BoneOverride> entries_;
    std::vector<int> frameMap_;
};
