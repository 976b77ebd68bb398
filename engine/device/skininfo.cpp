#include "engine/device/skininfo.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/device/devicetypes.h"

void SkinInfo::Create(int vertexCount, int boneCount)
{
    bones_.clear();
    vertexCount_ = 0;
    if (vertexCount <= 0 || boneCount <= 0)
        return;
    bones_.resize(static_cast<size_t>(boneCount));
    vertexCount_ = vertexCount;
}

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
    return bone >= 0 && bone < GetBoneCount() ? &bones_[bone].offset : nullptr;
}

int SkinInfo::GetMaxVertexInfluences() const
{
    if (vertexCount_ <= 0)
        return 0;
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

SysMemMesh* SkinInfo::ConvertToBlendedMesh(const SysMemMesh* source, int paletteSize, int influences) const
{
    const int N = influences;
    const int P = paletteSize;
    if (!source || N < 1 || N > 4 || P < 1 || P > 255 || !source->GetDeclaration())
        return nullptr;
    const VertexElement* srcDecl = source->GetDeclaration();
    std::vector<VertexElement> decl;
    int index = 0, offset = 0;
    if (VertexDeclaration::FindElement(srcDecl, kUsageBlendIndices, &index, &offset)) {
        decl.assign(srcDecl, srcDecl + VertexDeclaration::GetCount(srcDecl));
    } else {
        const int count = VertexDeclaration::GetCount(srcDecl);
        if (count == 0)
            return nullptr;
        decl.push_back(srcDecl[0]);
        decl.push_back({kUsageBlendWeight, static_cast<uint32_t>(kTypeFloat1 + N - 1)});
        decl.push_back({kUsageBlendIndices, kTypeUByte4});
        for (int i = 1; i < count; ++i)
            decl.push_back(srcDecl[i]);
    }
    decl.push_back({kUsageEnd, 0});
    int weightIndex = 0, weightOffset = 0, boneOffset = 0;
    if (!VertexDeclaration::FindElement(decl.data(), kUsageBlendWeight, &weightIndex, &weightOffset) ||
        !VertexDeclaration::FindElement(decl.data(), kUsageBlendIndices, &index, &boneOffset) ||
        decl[index].type != kTypeUByte4)
        return nullptr;
    const int slots = std::min<int>(N, VertexDeclaration::TypeSize(decl[weightIndex].type) / 4);
    if (slots < 1)
        return nullptr;

    RefPtr<SysMemMesh> mesh = RefPtr<SysMemMesh>::Adopt(new SysMemMesh(true));
    if (!source->CloneMesh(*mesh, decl.data()) || !mesh->Optimize(SysMemMesh::kAttrSort | SysMemMesh::kVertexCache))
        return nullptr;
    const int stride = mesh->GetStride();
    const int vertexCount = mesh->GetVertexCount();
    std::vector<uint8_t> vertices(static_cast<size_t>(vertexCount) * stride);
    {
        ScopedBufferLock<DxVertexBuffer> lock(mesh->GetVertexBuffer(), kLockReadOnly);
        if (!lock.Data())
            return nullptr;
        std::memcpy(vertices.data(), lock.Data(), vertices.size());
    }
    auto weightsOf = [&](size_t v) { return reinterpret_cast<float*>(&vertices[v * stride + weightOffset]); };
    auto bonesOf = [&](size_t v) { return &vertices[v * stride + boneOffset]; };
    for (int v = 0; v < vertexCount; ++v) {
        float zero[4] = {0, 0, 0, 0};
        std::memcpy(weightsOf(v), zero, static_cast<size_t>(slots) * 4);
        std::memset(bonesOf(v), 255, 4);
    }
    for (size_t b = 0; b < bones_.size() && b < 255; ++b) {
        const Bone& bone = bones_[b];
        for (size_t i = 0; i < bone.vertices.size(); ++i) {
            const uint32_t v = bone.vertices[i];
            if (v >= static_cast<uint32_t>(vertexCount) || v >= static_cast<uint32_t>(vertexCount_))
                continue;
            const float w = bone.weights[i];
            float weights[4];
            std::memcpy(weights, weightsOf(v), static_cast<size_t>(slots) * 4);
            uint8_t* ids = bonesOf(v);
            int slot = -1;
            for (int s = 0; s < slots && slot < 0; ++s)
                if (ids[s] == 255)
                    slot = s;
            if (slot < 0) {
                int smallest = -1;
                for (int s = 0; s < slots; ++s)
                    if (weights[s] < 1 && (smallest < 0 || weights[s] < weights[smallest]))
                        smallest = s;
                if (smallest >= 0 && w > weights[smallest])
                    slot = smallest;
            }
            if (slot < 0)
                continue;
            ids[slot] = static_cast<uint8_t>(b);
            weights[slot] = w;
            std::memcpy(weightsOf(v), weights, static_cast<size_t>(slots) * 4);
        }
    }

    std::vector<uint32_t> indices;
    if (!mesh->ReadIndices(indices))
        return nullptr;
    std::vector<BoneCombination> combinations;
    std::vector<int> combinationOfFace(static_cast<size_t>(mesh->GetFaceCount()), -1);
    for (const BoneCombination& group : mesh->Groups()) {
        BoneCombination c;
        static_cast<AttributeRange&>(c) = group;
        c.FaceCount = 0;
        std::vector<uint32_t> palette;
        for (uint32_t f = group.FaceStart; f < group.FaceStart + group.FaceCount; ++f) {
            std::vector<uint32_t> needed;
            for (int k = 0; k < 3; ++k) {
                const uint8_t* ids = bonesOf(indices[f * 3 + k]);
                for (int s = 0; s < slots; ++s)
                    if (ids[s] != 255 && std::find(needed.begin(), needed.end(), ids[s]) == needed.end())
                        needed.push_back(ids[s]);
            }
            if (static_cast<int>(needed.size()) > P)
                return nullptr;  // no combination can hold this face
            std::vector<uint32_t> fresh;
            for (uint32_t b : needed)
                if (std::find(palette.begin(), palette.end(), b) == palette.end())
                    fresh.push_back(b);
            if (static_cast<int>(palette.size() + fresh.size()) > P) {
                c.Palette = palette;
                combinations.push_back(c);
                c.FaceStart = c.FaceStart + c.FaceCount;
                c.FaceCount = 0;
                palette = needed;
            } else {
                palette.insert(palette.end(), fresh.begin(), fresh.end());
            }
            ++c.FaceCount;
            combinationOfFace[f] = static_cast<int>(combinations.size());
        }
        c.Palette = palette;
        combinations.push_back(c);
    }

    // A vertex belongs to the first combination that uses it; a corner in
    // another one gets its own copy.
    std::vector<int> owner(static_cast<size_t>(vertexCount), -1);
    std::vector<uint8_t> copies;
    int next = vertexCount;
    for (size_t c = 0; c < indices.size(); ++c) {
        const int comb = combinationOfFace[c / 3];
        const uint32_t v = indices[c];
        if (owner[v] < 0) {
            owner[v] = comb;
        } else if (owner[v] != comb) {
            copies.insert(copies.end(), vertices.begin() + static_cast<size_t>(v) * stride,
                          vertices.begin() + static_cast<size_t>(v + 1) * stride);
            owner.push_back(comb);
            indices[c] = static_cast<uint32_t>(next++);
        }
    }
    vertices.insert(vertices.end(), copies.begin(), copies.end());
    const size_t total = static_cast<size_t>(next);
    std::vector<bool> done(total, false);
    for (size_t c = 0; c < indices.size(); ++c) {
        const uint32_t v = indices[c];
        if (done[v])
            continue;
        done[v] = true;
        const std::vector<uint32_t>& palette = combinations[combinationOfFace[c / 3]].Palette;
        uint8_t* ids = bonesOf(v);
        for (int s = 0; s < 4; ++s) {
            if (ids[s] == 255)
                continue;
            auto at = std::find(palette.begin(), palette.end(), ids[s]);
            ids[s] = static_cast<uint8_t>(at - palette.begin());
        }
    }
    for (size_t v = 0; v < total; ++v) {
        float weights[4];
        std::memcpy(weights, weightsOf(v), static_cast<size_t>(slots) * 4);
        float sum = 0;
        for (int s = 0; s < slots; ++s)
            sum += weights[s];
        if (sum > 0) {
            for (int s = 0; s < slots; ++s)
                weights[s] /= sum;
            std::memcpy(weightsOf(v), weights, static_cast<size_t>(slots) * 4);
        }
        uint8_t* ids = bonesOf(v);
        for (int s = 0; s < 4; ++s)
            if (ids[s] == 255)
                ids[s] = 0;
    }
    for (BoneCombination& c : combinations) {
        std::vector<uint32_t> palette = c.Palette;
        c.SetPaletteSize(P);
        std::copy(palette.begin(), palette.end(), c.Palette.begin());
    }
    if (!mesh->ReplaceBuffers(vertices, indices))
        return nullptr;
    mesh->Groups() = combinations;
    SysMemMesh* out = mesh.Get();
    out->AddRef();
    return out;
}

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
            out = {out.x + (q.x - p.x) * w, out.y + (q.y - p.y) * w, out.z + (q.z - p.z) * w};
            std::memcpy(dst + static_cast<size_t>(v) * stride + positionOffset, &out.x, 12);
            if (normalOffset >= 0) {
                std::memcpy(&p.x, src + static_cast<size_t>(v) * stride + normalOffset, 12);
                std::memcpy(&out.x, dst + static_cast<size_t>(v) * stride + normalOffset, 12);
                m.TransformNormal(q, p);
                out = {out.x + (q.x - p.x) * w, out.y + (q.y - p.y) * w, out.z + (q.z - p.z) * w};
                std::memcpy(dst + static_cast<size_t>(v) * stride + normalOffset, &out.x, 12);
            }
        }
    }
    return true;
}
