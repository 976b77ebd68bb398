/*
 * Holds rotation and scale adjustments for bones and finds the one that belongs to a frame.
 * BuildFrameMap matches entries to a skin's frames by name once, and ForFrame then answers by
 * index without comparing strings. The map stores positions in the entry list, so it must be built
 * again after entries are added, removed, reordered or renamed, or when the skin changes.
 */
#include "engine/scene/boneoverrideset.h"

#include <cmath>

#include "engine/scene/dcframe.h"
#include "engine/scene/skinstate.h"

void BoneOverrideSet::BoneOverride::SetScale(const Vec3& s)
{
    // Zero and negative factors are raised too: (0, -2, 3) becomes (0.1, 0.1, 3).
    scale = Vec3(s.x < 0.1f ? 0.1f : s.x, s.y < 0.1f ? 0.1f : s.y, s.z < 0.1f ? 0.1f : s.z);
}

void BoneOverrideSet::BoneOverride::SetRotation(float x, float y, float z)
{
    // The degrees are kept beside the quaternion made from them; writing that field directly does
    // not change the rotation.
    degrees = Vec3(x, y, z);
    // Dividing by 360 instead of 180 gives the half angle in radians that a quaternion needs: 90
    // degrees becomes about 0.785.
    const float hx = x * 3.14159265f / 360, hy = y * 3.14159265f / 360, hz = z * 3.14159265f / 360;
    const Quaternion qx(std::sin(hx), 0, 0, std::cos(hx));
    const Quaternion qy(0, std::sin(hy), 0, std::cos(hy));
    const Quaternion qz(0, 0, std::sin(hz), std::cos(hz));
    auto mul = [](const Quaternion& a, const Quaternion& b) {
        return Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    };
    // The product depends on its order, so swapping factors changes the result once two axes are
    // turned.
    rotation = mul(mul(qx, qy), qz);
}

void BoneOverrideSet::BuildFrameMap(const SkinState& skin)
{
    // Frames without a match, and null frames, stay at -1.
    frameMap_.assign(static_cast<size_t>(skin.GetCount() > 0 ? skin.GetCount() : 0), -1);
    for (int i = 0; i < skin.GetCount(); ++i) {
        const DcFrame* frame = skin.GetFrame(i);
        for (size_t e = 0; frame && e < entries_.size(); ++e) {
            if (FrameNamesEqual(entries_[e].name, frame->Name)) {
                // The first matching entry wins when names repeat.
                frameMap_[i] = static_cast<int>(e);
                break;
            }
        }
    }
}

const BoneOverrideSet::BoneOverride* BoneOverrideSet::ForFrame(int frame) const
{
    if (frame < 0 || frame >= static_cast<int>(frameMap_.size()) || frameMap_[frame] < 0)
        return nullptr;
    // The pointer leads into the entry vector and is invalid once that vector reallocates.
    return &entries_[frameMap_[frame]];
}
