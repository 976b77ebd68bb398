#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/matrix.h"
#include "engine/scene/boneoverrideset.h"
#include "engine/scene/skeletonanimplayer.h"

class DcFrame;
class SkinInfo;

// The binding of one atomic's skin to its frame tree: every frame in walk
// order, and the palette of world matrices (the skin's bones first, in bone
// order, then the other frames, each frame once), with the pose player that
// writes the frames' local matrices.
class SkinState {
public:
    SkinState();
    ~SkinState();
    SkinState(const SkinState&) = delete;
    SkinState& operator=(const SkinState&) = delete;

    // False (and an empty binding) when a bone names no frame.
    bool Bind(DcFrame* top, const SkinInfo* skin);
    void Release();
    void Clear() { Release(); }
    void UpdateMatrices();

    DcFrame* GetFrame(int index) const;
    int GetFrameIndex(const std::string& name) const;
    DcFrame* FindFrame(const std::string& name) const;
    bool CopyWorldMatrices(const SkinState& other);
    void SetBoneOverrides(BoneOverrideSet* set);

    int GetCount() const { return static_cast<int>(frames_.size()); }
    bool IsBound() const { return !frames_.empty(); }
    // The palette: bone world matrices first.
    const Matrix* const* GetPalette() const { return palette_.empty() ? nullptr : palette_.data(); }
    int GetPaletteCount() const { return static_cast<int>(palette_.size()); }
    SkeletonAnimPlayer* GetPlayer() const { return player_.get(); }

private:
    std::vector<DcFrame*> frames_;
    std::vector<const Matrix*> palette_;
    std::unique_ptr<SkeletonAnimPlayer> player_;
    RefPtr<BoneOverrideSet> overrides_;
};
