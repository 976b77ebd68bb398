#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/dxindexbuffer.h"
#include "engine/device/dxvertexbuffer.h"
#include "engine/device/vertexdeclaration.h"

// One group of faces drawn with one material.
struct AttributeRange {
    uint32_t AttribId = 0;
    uint32_t FaceStart = 0;
    uint32_t FaceCount = 0;
    uint32_t VertexStart = 0;
    uint32_t VertexCount = 0;
};

// A group of a palette mesh: its faces and the bones its palette slots name
// (0xFFFFFFFF for an unused slot).
struct BoneCombination : AttributeRange {
    void SetPaletteSize(int n) { Palette.assign(n > 0 ? static_cast<size_t>(n) : 0, 0xFFFFFFFFu); }
    std::vector<uint32_t> Palette;
};

// A mesh over device buffers: the vertex buffer with its declaration, the
// index buffer (16-bit up to 65,535 vertices, else 32-bit), a material index
// per face in system memory and the table of groups of faces with one
// material. A palette mesh keeps the same record with palettes in its groups.
class SysMemMesh : public RefCountable {
public:
    enum OptimizeFlags { kAttrSort = 0x1, kVertexCache = 0x2, kCompact = 0x4, kKeepVertices = 0x8 };

    explicit SysMemMesh(bool palette = false) : palette_(palette) {}
    ~SysMemMesh() override;

    // Needs all three; creates both device buffers (contents zero).
    bool Create(int faceCount, int vertexCount, const VertexElement* declaration);
    void Clear();
    void SetGroupCount(int n);
    bool DrawSubset(int group) const;
    // Into target with the declaration (null = the same): elements are
    // copied by usage (the n-th coordinate set to the n-th); indices and
    // face materials copied as they are.
    bool CloneMesh(SysMemMesh& target, const VertexElement* declaration = nullptr) const;
    // Three entries per face, entry k for the edge from corner k to corner
    // k + 1: the neighbouring face across it (wound the other way) or -1.
    bool GenerateAdjacency(float tolerance, std::vector<int32_t>& adjacency) const;
    bool ComputeNormals(const int32_t* adjacency = nullptr);
    bool Optimize(int flags, std::vector<int32_t>* faceRemap = nullptr, std::vector<int32_t>* vertexRemap = nullptr);

    // Indices as u32 (read through the index buffer) and written back.
    bool ReadIndices(std::vector<uint32_t>& out) const;
    bool WriteIndices(const std::vector<uint32_t>& indices);
    // Positions of every vertex.
    bool ReadPositions(std::vector<float>& xyz) const;

    int GetFaceCount() const { return faceCount_; }
    int GetVertexCount() const { return vertexCount_; }
    int GetStride() const { return stride_; }
    bool Is32Bit() const { return indexBuffer_ && indexBuffer_->Is32Bit(); }
    bool IsPaletteMesh() const { return palette_; }
    const VertexElement* GetDeclaration() const { return declaration_.empty() ? nullptr : declaration_.data(); }
    std::vector<uint32_t>& Attributes() { return attributes_; }
    const std::vector<uint32_t>& Attributes() const { return attributes_; }
    int GetGroupCount() const { return static_cast<int>(groups_.size()); }
    BoneCombination* GetGroup(int i) { return i >= 0 && i < GetGroupCount() ? &groups_[i] : nullptr; }
    const BoneCombination* GetGroup(int i) const { return i >= 0 && i < GetGroupCount() ? &groups_[i] : nullptr; }
    std::vector<BoneCombination>& Groups() { return groups_; }
    DxVertexBuffer* GetVertexBuffer() const { return vertexBuffer_.Get(); }
    DxIndexBuffer* GetIndexBuffer() const { return indexBuffer_.Get(); }

    // Replaces the vertex buffer with these bytes (vertex count = size / stride)
    // and the index buffer with a fitting width; used by the palette conversion.
    bool ReplaceBuffers(const std::vector<uint8_t>& vertices, const std::vector<uint32_t>& indices);

    static constexpr int kMax16BitVertices = 65535;

private:
    bool CreateIndexBuffer(int faceCount, int vertexCount, const void* data);

    bool palette_;
    int faceCount_ = 0;
    int vertexCount_ = 0;
    int stride_ = 0;
    std::vector<uint32_t> attributes_;
    std::vector<BoneCombination> groups_;
    std::vector<VertexElement> declaration_;
    RefPtr<DxVertexBuffer> vertexBuffer_;
    RefPtr<DxIndexBuffer> indexBuffer_;
};

// Locks a device buffer for the length of a scope.
template <class Buffer>
class ScopedBufferLock {
public:
    ScopedBufferLock(Buffer* buffer, int flags) : buffer_(buffer)
    {
        void* p = nullptr;
        if (buffer_ && buffer_->Lock(&p, 0, 0, flags))
            data_ = static_cast<uint8_t*>(p);
    }
    ~ScopedBufferLock()
    {
        if (data_)
            buffer_->Unlock();
    }
    ScopedBufferLock(const ScopedBufferLock&) = delete;
    ScopedBufferLock& operator=(const ScopedBufferLock&) = delete;
    uint8_t* Data() const { return data_; }

private:
    Buffer* buffer_;
    uint8_t* data_ = nullptr;
};
