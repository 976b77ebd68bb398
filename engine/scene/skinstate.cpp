/*
 * Ties a skin to a frame tree and turns sampled poses into frame matrices. Bind collects the
 * frames and a palette of pointers to their world matrices. After the player has been sampled,
 * UpdateMatrices writes local matrices through the animation's frame map, updates the world
 * matrices from the top frame down, then applies the override scales. The palette shows the result
 * without a copy.
 */
#include "engine/scene/skinstate.h"

#include <algorithm>

#include "engine/device/debugoutput.h"
#include "engine/device/skininfo.h"
#include "engine/scene/dcframe.h"
#include "engine/scene/dcskeletonanimation.h"

SkinState::SkinState() = default;
SkinState::~SkinState() { Release(); }

void SkinState::Release()
{
    overrides_ = nullptr;
    player_.reset();
    frames_.clear();
    palette_.clear();
}

bool SkinState::Bind(DcFrame* top, const SkinInfo* skin)
{
    // Results are gathered in local vectors and stored at the end, so a failed bind leaves no
    // frames or palette. The new player remains even then.
    Release();
    player_.reset(new SkeletonAnimPlayer());
    if (!top)
        return false;
    std::vector<DcFrame*> frames;
    top->ForEach(
        [](DcFrame* f, void* data) {
            static_cast<std::vector<DcFrame*>*>(data)->push_back(f);
            return 1;
        },
        &frames);
    std::vector<const Matrix*> palette;
    if (skin) {
        for (int i = 0; i < skin->GetBoneCount(); ++i) {
            const std::string& name = skin->GetBone(i)->name;
            DcFrame* frame = FrameNamesEqual(top->Name, name) ? top : top->FindByName(name);
            if (!frame)
                return false;
            // The palette stores the address of the frame's own matrix, so the frames must outlive
            // the binding.
            palette.push_back(&frame->World);
        }
    }
    // Bones naming one frame twice keep their own slots; every frame then
    // appears once more at most, so the palette is sized from both.
    for (DcFrame* f : frames) {
        // With bones A, B, A and frames R, A, B the palette becomes A, B, A, R: bone slots keep
        // the skin's numbering and the unused frame follows.
        if (std::find(palette.begin(), palette.end(), &f->World) == palette.end())
            palette.push_back(&f->World);
    }
    if (frames.empty())
        return false;
    frames_ = frames;
    palette_ = palette;
    return true;
}

void SkinState::UpdateMatrices()
{
    if (!player_ || !player_->GetAnimation() || frames_.empty())
        return;
    DcSkeletonAnimation* animation = player_->GetAnimation();
    // The map is kept by the animation, so it may have been built for a different binding; it is
    // checked before each use and copied only after a rebuild.
    if (!animation->FrameMapFits(*this))
        animation->BuildFrameMap(*this);
    const std::vector<int32_t> map = animation->GetFrameMap();
    if (overrides_)
        overrides_->BuildFrameMap(*this);
    // Frame 0 is skipped, so the top frame's local matrix stays as its owner set it.
    for (int d = 1; d < GetCount() && d < static_cast<int>(map.size()); ++d) {
        const int t = map[d];
        // A frame without a track keeps its local matrix.
        if (t == -1)
            continue;
        BonePose* pose = player_->GetBonePose(t);
        if (!pose) {
            DebugOutput::Write("UpdateMatrices(): invalid bone id to get interpolated value!\n");
            continue;
        }
        Quaternion rotation = pose->rotation;
        if (overrides_) {
            if (const BoneOverrideSet::BoneOverride* entry = overrides_->ForFrame(d)) {
                const Quaternion& a = entry->rotation;
                const Quaternion& b = pose->rotation;
                // This is the quaternion product of override and pose. It goes into a local copy
                // because writing it to the pose would add the override again on an update without
                // a new sample.
                rotation = Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                                      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                                      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                                      a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
            }
        }
        Matrix m;
        m.FromQuaternion(rotation);
        m.ScaleRows(pose->scale);
        m(3, 0) = pose->translation.x;
        m(3, 1) = pose->translation.y;
        m(3, 2) = pose->translation.z;
        frames_[d]->Local = m;
    }
    frames_[0]->UpdateWorldMatrix();
    // The scale goes on the finished world matrices, as the update above would overwrite it. Local
    // stays unscaled, so the scale does not pass to child frames.
    if (overrides_) {
        for (int d = 1; d < GetCount(); ++d) {
            if (const BoneOverrideSet::BoneOverride* entry = overrides_->ForFrame(d))
                frames_[d]->World.ScaleRows(entry->scale);
        }
    }
}

DcFrame* SkinState::GetFrame(int index) const
{
    return index >= 0 && index < GetCount() ? frames_[index] : nullptr;
}

int SkinState::GetFrameIndex(const std::string& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FrameNamesEqual(frames_[i]->Name, name))
            return i;
    return -1;
}

// An unknown name gives index -1, which GetFrame turns into null.
DcFrame* SkinState::FindFrame(const std::string& name) const { return GetFrame(GetFrameIndex(name)); }

bool SkinState::CopyWorldMatrices(const SkinState& other)
{
    if (GetCount() == 0 || GetCount() != other.GetCount())
        return false;
    // Matrices are matched by index and only the counts are compared, so both trees need the same
    // walk order.
    for (int i = 0; i < GetCount(); ++i)
        frames_[i]->World = other.frames_[i]->World;
    return true;
}

void SkinState::SetBoneOverrides(BoneOverrideSet* set) { overrides_ = set; }
