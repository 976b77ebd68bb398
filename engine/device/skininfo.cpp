/*
 * Keeps, for each bone, the vertices it moves and their weights, and applies them in one of two
 * ways. ConvertToBlendedMesh writes weights and bone ids into the vertices of a new mesh and cuts
 * its faces into combinations that each need only a small palette of bones. UpdateSkinnedMesh
 * instead moves positions and normals on the CPU, from one buffer to another. Create comes first:
 * it sets the bone and vertex counts that the setters and both conversions check against, and
 * calling it again drops everything set before.
 */
#include "engine/device/skininfo.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/device/devicetypes.h"

// A count of 0 or less leaves the object empty, with no bones and no vertices, so the setters then
// return false.
void SkinInfo::Create(int vertexCount, int boneCount)
{
    bones_.clear();
    vertexCount_ = 0;
    if (vertexCount <= 0 || boneCount <= 0)
        return;
    bones_.resize(static_cast<size_t>(boneCount));
    vertexCount_ = vertexCount;
}

// Replaces the bone's earlier list; n = 0 empties it. Entry i of the weights belongs to entry i of
// the vertices. Vertex numbers are not checked here: the methods that read the lists skip those
// out of range.
bool SkinInfo::SetBoneInfluence(int bone, int n, const uint32_t* vertices, const float* weights)
{
    if (bone < 0 || bone >= GetBoneCount() || n < 0 || (n > 0 && (!vertices || !weights)))
        return false;
    bones_[bone].vertices.assign(vertices, vertices + n);
    bones_[bone].weights.assign(weights, weights + n);
    return true;
}

bool SkinInfo::SetBoneName(int bone, const std::string& name)
{
    if (bone < 0 || bone >= GetBoneCount())
        return false;
    bones_[bone].name = name;
    return true;
}

bool SkinInfo::SetBoneOffsetMatrix(int bone, const Matrix& matrix)
{
    if (bone < 0 || bone >= GetBoneCount())
        return false;
    bones_[bone].offset = matrix;
    return true;
}

const Matrix* SkinInfo::GetBoneOffsetMatrix(int bone) const
{
    // The pointer leads into bones_, so it must not be kept across a call to Create.
    return bone >= 0 && bone < GetBoneCount() ? &bones_[bone].offset : nullptr;
}

int SkinInfo::GetMaxVertexInfluences() const
{
    if (vertexCount_ <= 0)
        return 0;
    // Counts only grow, so the maximum can be taken while counting. A vertex listed once by bone 0
    // and twice by bone 2 counts 3.
    std::vector<int> counts(static_cast<size_t>(vertexCount_), 0);
    int most = 0;
    for (const Bone& b : bones_) {
        for (uint32_t v : b.vertices) {
            if (v < static_cast<uint32_t>(vertexCount_))
                most = std::max(most, ++counts[v]);
        }
    }
    return most;
}

namespace {

// The source's declaration with blend weights (influences floats) and blend
// indices after the position, unless it has blend indices already; empty
// for a declaration without elements.
std::vector<VertexElement> BlendedDeclaration(const VertexElement* srcDecl, int influences)
{
    std::vector<VertexElement> decl;
    int index = 0, offset = 0;
    // A declaration that already has blend indices is kept as it is, whatever influences asks for;
    // the caller then fits its slot count to the weights it finds there.
    if (VertexDeclaration::FindElement(srcDecl, kUsageBlendIndices, &index, &offset)) {
        decl.assign(srcDecl, srcDecl + VertexDeclaration::GetCount(srcDecl));
    } else {
        const int count = VertexDeclaration::GetCount(srcDecl);
        if (count == 0)
            return decl;
        decl.push_back(srcDecl[0]);
        // Relies on the float types having consecutive values: 1 influence gives kTypeFloat1
        // itself, 3 influences the value two above it.
        decl.push_back({kUsageBlendWeight, static_cast<uint32_t>(kTypeFloat1 + influences - 1)});
        decl.push_back({kUsageBlendIndices, kTypeUByte4});
        for (int i = 1; i < count; ++i)
            decl.push_back(srcDecl[i]);
    }
    decl.push_back({kUsageEnd, 0});
    return decl;
}

// The blended mesh's vertices as bytes: each one's weights (slots floats)
// and four bone ids (255: none).
struct BlendedVertices {
    std::vector<uint8_t> bytes;
    int stride = 0;
    int weightOffset = 0;
    int boneOffset = 0;
    // Weight slots used per vertex, 1 to 4. The upper limit matters because callers pass arrays of
    // four floats, of which only the first slots entries are read or written.
    int slots = 0;

    // Weights and Bones point into bytes, so such a pointer is invalid once bytes grows, as it
    // does in SplitSharedCorners.
    float* Weights(size_t v) { return reinterpret_cast<float*>(&bytes[v * stride + weightOffset]); }
    uint8_t* Bones(size_t v) { return &bytes[v * stride + boneOffset]; }
    void ReadWeights(size_t v, float weights[4]) { std::memcpy(weights, Weights(v), static_cast<size_t>(slots) * 4); }
    void WriteWeights(size_t v, const float weights[4]) { std::memcpy(Weights(v), weights, static_cast<size_t>(slots) * 4); }
};

// Every bone's influences into the vertices' slots: a free slot, else the
// smallest weight below 1 when the new one is larger.
void AssignInfluences(const SkinInfo& skin, int vertexCount, BlendedVertices& out)
{
    // Clears whatever the cloned mesh holds in these fields. All four ids are set to 255, even
    // with fewer slots, because later steps look at all four.
    for (int v = 0; v < vertexCount; ++v) {
        const float zero[4] = {0, 0, 0, 0};
        out.WriteWeights(static_cast<size_t>(v), zero);
        std::memset(out.Bones(static_cast<size_t>(v)), 255, 4);
    }
    // Ids are single bytes and 255 marks a free slot, so 254 is the highest bone that can be
    // stored.
    for (int b = 0; b < skin.GetBoneCount() && b < 255; ++b) {
        const SkinInfo::Bone& bone = *skin.GetBone(b);
        for (size_t i = 0; i < bone.vertices.size(); ++i) {
            const uint32_t v = bone.vertices[i];
            if (v >= static_cast<uint32_t>(vertexCount) || v >= static_cast<uint32_t>(skin.GetVertexCount()))
                continue;
            const float w = bone.weights[i];
            float weights[4];
            out.ReadWeights(v, weights);
            uint8_t* ids = out.Bones(v);
            int slot = -1;
            for (int s = 0; s < out.slots && slot < 0; ++s)
                if (ids[s] == 255)
                    slot = s;
            if (slot < 0) {
                // With two slots holding 0.6 and 0.3, a new 0.4 replaces the 0.3, while a new 0.2
                // is dropped. A weight of 1 or more is never replaced. NormalizeWeights later
                // scales what remains back to a sum of 1.
                int smallest = -1;
                for (int s = 0; s < out.slots; ++s)
                    if (weights[s] < 1 && (smallest < 0 || weights[s] < weights[smallest]))
                        smallest = s;
                if (smallest >= 0 && w > weights[smallest])
                    slot = smallest;
            }
            if (slot < 0)
                continue;
            ids[slot] = static_cast<uint8_t>(b);
            weights[slot] = w;
            out.WriteWeights(v, weights);
        }
    }
}

// The bones a face's corners need, each once.
std::vector<uint32_t> FaceBones(const std::vector<uint32_t>& indices, uint32_t f, BlendedVertices& vertices)
{
    // With at most four slots per corner, a face needs no more than 12 bones, so a palette of 12
    // or more can hold any face.
    std::vector<uint32_t> needed;
    for (int k = 0; k < 3; ++k) {
        const uint8_t* ids = vertices.Bones(indices[f * 3 + k]);
        for (int s = 0; s < vertices.slots; ++s)
            if (ids[s] != 255 && std::find(needed.begin(), needed.end(), ids[s]) == needed.end())
                needed.push_back(ids[s]);
    }
    return needed;
}

// Each material group cut into runs of faces whose bones fit one palette
// of paletteSize; false when a face alone needs more.
bool CombineFaces(const std::vector<BoneCombination>& groups, const std::vector<uint32_t>& indices, int paletteSize,
                  BlendedVertices& vertices, std::vector<BoneCombination>& combinations,
                  std::vector<int>& combinationOfFace)
{
    for (const BoneCombination& group : groups) {
        BoneCombination c;
        // Each part cut from the group starts with the group's range fields; only the face start,
        // face count and palette are then its own.
        static_cast<AttributeRange&>(c) = group;
        c.FaceCount = 0;
        std::vector<uint32_t> palette;
        // Faces are taken in order and never moved, since a combination is one unbroken run. With
        // room for 4 and {0, 1, 2} in the palette, a face needing {2, 3} adds 3 and fits. A next
        // face needing {4, 0} would make 5, so the run is closed and a new one starts with {4, 0}.
        for (uint32_t f = group.FaceStart; f < group.FaceStart + group.FaceCount; ++f) {
            const std::vector<uint32_t> needed = FaceBones(indices, f, vertices);
            // Checked before the cut below, so that a palette restarted from needed is within the
            // limit as well.
            if (static_cast<int>(needed.size()) > paletteSize)
                return false;  // no combination can hold this face
            std::vector<uint32_t> fresh;
            for (uint32_t b : needed)
                if (std::find(palette.begin(), palette.end(), b) == palette.end())
                    fresh.push_back(b);
            if (static_cast<int>(palette.size() + fresh.size()) > paletteSize) {
                c.Palette = palette;
                combinations.push_back(c);
                c.FaceStart = c.FaceStart + c.FaceCount;
                c.FaceCount = 0;
                palette = needed;
            } else {
                palette.insert(palette.end(), fresh.begin(), fresh.end());
            }
            ++c.FaceCount;
            // The open run is not in the list yet; the list's present size is the index it will
            // get when pushed.
            combinationOfFace[f] = static_cast<int>(combinations.size());
        }
        c.Palette = palette;
        combinations.push_back(c);
    }
    return true;
}

// A vertex belongs to the first combination that uses it; a corner in
// another one gets its own copy. The vertex count with the copies.
size_t SplitSharedCorners(std::vector<uint32_t>& indices, const std::vector<int>& combinationOfFace,
                          int vertexCount, BlendedVertices& vertices)
{
    // -1 means that no corner has used the vertex yet.
    std::vector<int> owner(static_cast<size_t>(vertexCount), -1);
    std::vector<uint8_t> copies;
    int next = vertexCount;
    const size_t stride = static_cast<size_t>(vertices.stride);
    for (size_t c = 0; c < indices.size(); ++c) {
        const int comb = combinationOfFace[c / 3];
        const uint32_t v = indices[c];
        if (owner[v] < 0) {
            owner[v] = comb;
        } else if (owner[v] != comb) {
            // Each further corner gets a copy of its own: in a mesh of 4 vertices, two corners of
            // combination 1 that use vertex 2 of combination 0 become vertices 4 and 5. The copies
            // are gathered apart because bytes cannot be grown from a range of itself.
            copies.insert(copies.end(), vertices.bytes.begin() + static_cast<size_t>(v) * stride,
                          vertices.bytes.begin() + static_cast<size_t>(v + 1) * stride);
            owner.push_back(comb);
            indices[c] = static_cast<uint32_t>(next++);
        }
    }
    // Appending in the same order puts the first copy at vertexCount, which matches the numbers
    // given out above.
    vertices.bytes.insert(vertices.bytes.end(), copies.begin(), copies.end());
    return static_cast<size_t>(next);
}

// Bone ids as places in their combination's palette.
void MapToPalettes(const std::vector<uint32_t>& indices, const std::vector<int>& combinationOfFace,
                   const std::vector<BoneCombination>& combinations, size_t total, BlendedVertices& vertices)
{
    // Runs after the split, when each vertex used belongs to one combination and so has one
    // palette. The flags stop a shared vertex from being mapped twice, which would look up a
    // palette place as if it were a bone.
    std::vector<bool> done(total, false);
    for (size_t c = 0; c < indices.size(); ++c) {
        const uint32_t v = indices[c];
        if (done[v])
            continue;
        done[v] = true;
        const std::vector<uint32_t>& palette = combinations[combinationOfFace[c / 3]].Palette;
        uint8_t* ids = vertices.Bones(v);
        for (int s = 0; s < 4; ++s) {
            if (ids[s] == 255)
                continue;
            // The lookup succeeds because the palette was gathered from these same corners. With
            // the palette {7, 3, 9}, bone 9 becomes 2.
            auto at = std::find(palette.begin(), palette.end(), ids[s]);
            ids[s] = static_cast<uint8_t>(at - palette.begin());
        }
    }
}

// Weights summing to 1 where any is set; unused bone ids as 0.
void NormalizeWeights(size_t total, BlendedVertices& vertices)
{
    for (size_t v = 0; v < total; ++v) {
        float weights[4];
        vertices.ReadWeights(v, weights);
        float sum = 0;
        for (int s = 0; s < vertices.slots; ++s)
            sum += weights[s];
        // Weights 0.5 and 0.25 become about 0.667 and 0.333. A vertex without influences has a sum
        // of 0 and is left alone, which avoids dividing by zero.
        if (sum > 0) {
            for (int s = 0; s < vertices.slots; ++s)
                weights[s] /= sum;
            vertices.WriteWeights(v, weights);
        }
        uint8_t* ids = vertices.Bones(v);
        // This must follow MapToPalettes, which needs 255 to tell free slots from used ones. Place
        // 0 does no harm there, as a free slot's weight is 0.
        for (int s = 0; s < 4; ++s)
            if (ids[s] == 255)
                ids[s] = 0;
    }
}

}  // namespace

// Returns a new mesh whose reference the caller must release, or null on failure; the source is
// only read. influences must be 1 to 4 and paletteSize 1 to 255, so that a palette place fits in a
// byte and never equals the 255 marker.
SysMemMesh* SkinInfo::ConvertToBlendedMesh(const SysMemMesh* source, int paletteSize, int influences) const
{
    const int N = influences;
    const int P = paletteSize;
    if (!source || N < 1 || N > 4 || P < 1 || P > 255 || !source->GetDeclaration())
        return nullptr;
    std::vector<VertexElement> decl = BlendedDeclaration(source->GetDeclaration(), N);
    if (decl.empty())
        return nullptr;
    BlendedVertices vertices;
    int weightIndex = 0, index = 0;
    // A source that brought its own blend indices may lack weights or store the ids in another
    // type; both end here, since the ids are handled as four single bytes.
    if (!VertexDeclaration::FindElement(decl.data(), kUsageBlendWeight, &weightIndex, &vertices.weightOffset) ||
        !VertexDeclaration::FindElement(decl.data(), kUsageBlendIndices, &index, &vertices.boneOffset) ||
        decl[index].type != kTypeUByte4)
        return nullptr;
    // If the source already had two weight floats and four influences are asked for, min(4, 8 / 4)
    // leaves 2 slots.
    vertices.slots = std::min<int>(N, VertexDeclaration::TypeSize(decl[weightIndex].type) / 4);
    if (vertices.slots < 1)
        return nullptr;

    RefPtr<SysMemMesh> mesh = RefPtr<SysMemMesh>::Adopt(new SysMemMesh(true));
    // Sorting comes before vertices, indices and groups are read back, because CombineFaces treats
    // each group as one run of faces.
    if (!source->CloneMesh(*mesh, decl.data()) || !mesh->Optimize(SysMemMesh::kAttrSort | SysMemMesh::kVertexCache))
        return nullptr;
    vertices.stride = mesh->GetStride();
    const int vertexCount = mesh->GetVertexCount();
    vertices.bytes.resize(static_cast<size_t>(vertexCount) * vertices.stride);
    {
        // The lock lasts only for this copy; the steps below work on bytes, and the mesh gets its
        // new buffers at the end.
        ScopedBufferLock<DxVertexBuffer> lock(mesh->GetVertexBuffer(), kLockReadOnly);
        if (!lock.Data())
            return nullptr;
        std::memcpy(vertices.bytes.data(), lock.Data(), vertices.bytes.size());
    }
    AssignInfluences(*this, vertexCount, vertices);

    std::vector<uint32_t> indices;
    if (!mesh->ReadIndices(indices))
        return nullptr;
    std::vector<BoneCombination> combinations;
    std::vector<int> combinationOfFace(static_cast<size_t>(mesh->GetFaceCount()), -1);
    if (!CombineFaces(mesh->Groups(), indices, P, vertices, combinations, combinationOfFace))
        return nullptr;
    // The order of these three calls matters: splitting gives each vertex one combination, mapping
    // needs that, and normalizing removes the free-slot marker last.
    const size_t total = SplitSharedCorners(indices, combinationOfFace, vertexCount, vertices);
    MapToPalettes(indices, combinationOfFace, combinations, total, vertices);
    NormalizeWeights(total, vertices);
    for (BoneCombination& c : combinations) {
        // The ids are saved before SetPaletteSize and written back to the front afterwards.
        // CombineFaces kept them to at most P entries.
        std::vector<uint32_t> palette = c.Palette;
        c.SetPaletteSize(P);
        std::copy(palette.begin(), palette.end(), c.Palette.begin());
    }
    if (!mesh->ReplaceBuffers(vertices.bytes, indices))
        return nullptr;
    mesh->Groups() = combinations;
    SysMemMesh* out = mesh.Get();
    // The local RefPtr gives up its reference on return, so the caller needs this one to keep the
    // mesh alive.
    out->AddRef();
    return out;
}

// Needs one matrix per bone. The stored offset matrices are not applied here, so the caller must
// have multiplied them in where they are wanted. Both buffers must hold the vertex count given to
// Create.
bool SkinInfo::UpdateSkinnedMesh(const Matrix* matrices, const void* source, void* target,
                                 const VertexElement* declaration) const
{
    const int stride = VertexDeclaration::GetSize(declaration);
    int index = 0, positionOffset = 0, normalOffset = -1;
    if (!matrices || !source || !target || stride <= 0 ||
        !VertexDeclaration::FindElement(declaration, kUsagePosition, &index, &positionOffset))
        return false;
    if (!VertexDeclaration::FindElement(declaration, kUsageNormal, &index, &normalOffset))
        normalOffset = -1;
    const auto* src = static_cast<const uint8_t*>(source);
    auto* dst = static_cast<uint8_t*>(target);
    // The copy carries over the other vertex fields and leaves vertices without influences where
    // they were. Distinct buffers must not overlap, as memcpy requires.
    if (src != dst)
        std::memcpy(dst, src, static_cast<size_t>(vertexCount_) * stride);
    for (size_t b = 0; b < bones_.size(); ++b) {
        const Matrix& m = matrices[b];
        const Bone& bone = bones_[b];
        for (size_t i = bone.vertices.size(); i-- > 0;) {
            const uint32_t v = bone.vertices[i];
            if (v >= static_cast<uint32_t>(vertexCount_))
                continue;
            const float w = bone.weights[i];
            Vec3 p, q, out;
            std::memcpy(&p.x, src + static_cast<size_t>(v) * stride + positionOffset, 12);
            std::memcpy(&out.x, dst + static_cast<size_t>(v) * stride + positionOffset, 12);
            m.TransformCoord(q, p);
            // Adds the weighted move of each bone to the position copied above. For x = 2, a bone
            // that takes it to 6 with weight 0.75 and one that leaves it at 2 with weight 0.25
            // give 2 + 3 + 0 = 5. Weights summing to less than 1 leave the rest of the vertex at
            // its source position.
            out = {out.x + (q.x - p.x) * w, out.y + (q.y - p.y) * w, out.z + (q.z - p.z) * w};
            std::memcpy(dst + static_cast<size_t>(v) * stride + positionOffset, &out.x, 12);
            if (normalOffset >= 0) {
                std::memcpy(&p.x, src + static_cast<size_t>(v) * stride + normalOffset, 12);
                std::memcpy(&out.x, dst + static_cast<size_t>(v) * stride + normalOffset, 12);
                // Normals blend in the same way but go through TransformNormal, since a direction
                // must not pick up the matrix's translation.
                m.TransformNormal(q, p);
                out = {out.x + (q.x - p.x) * w, out.y + (q.y - p.y) * w, out.z + (q.z - p.z) * w};
                std::memcpy(dst + static_cast<size_t>(v) * stride + normalOffset, &out.x, 12);
            }
        }
    }
    return true;
}
