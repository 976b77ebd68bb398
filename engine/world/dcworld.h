#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/device/boundingbox.h"
#include "engine/device/dxindexbuffer.h"
#include "engine/device/dxvertexbuffer.h"
#include "engine/device/vertexdeclaration.h"
#include "engine/scene/worldbase.h"

class DcWorld;
class MeshMaterial;

// Vertex format bits of a world's vertex tanks.
enum WorldFormat : uint32_t {
    kWorldColor = 0x01,
    kWorldNormal = 0x02,
    kWorldLit = 0x04,
    kWorldTex1 = 0x10,
    kWorldTex2 = 0x20,
};

// The triangles of one sector that index one vertex tank.
class DcWorldFaceTank {
public:
    void Create(int faceCount, int vertexTankIndex);

    uint16_t VertexTankIndex = 0;
    uint16_t FaceCount = 0;
    std::vector<uint16_t> Indices;  // three per face
};

// One vertex array of the world: system-memory arrays (the queries read
// positions there) and the interleaved device buffer built from them.
class DcWorldVertexTank {
public:
    explicit DcWorldVertexTank(DcWorld* world) : world_(world) {}

    void Create(int vertexCount, int materialIndex);
    // Makes the buffer on the first call; false when already locked or the
    // device gives no buffer.
    bool Lock();
    // Interleaves the arrays into the locked buffer.
    void Unlock();

    Vec3* GetPositions() { return positions_.empty() ? nullptr : positions_.data(); }
    const Vec3* GetPositions() const { return positions_.empty() ? nullptr : positions_.data(); }
    Vec3* GetNormals() { return normals_.empty() ? nullptr : normals_.data(); }
    uint32_t* GetColors() { return colors_.empty() ? nullptr : colors_.data(); }
    float* GetTexCoords(int set);
    DxVertexBuffer* GetVertexBuffer() const { return buffer_.Get(); }
    int GetStride() const { return stride_; }

    uint32_t VertexCount = 0;
    uint32_t MaterialIndex = 0;

private:
    void BuildDeclaration();

    DcWorld* world_;
    RefPtr<DxVertexBuffer> buffer_;
    uint8_t* locked_ = nullptr;
    int stride_ = 0;
    VertexElement declaration_[6];
    std::vector<Vec3> positions_;
    std::vector<Vec3> normals_;
    std::vector<uint32_t> colors_;
    std::vector<float> tex0_;
    std::vector<float> tex1_;
};

// The indices of the visible faces of one vertex tank, collected for one
// draw call. Always holds whole triangles.
class DcWorldIndexBatch {
public:
    static constexpr int kCapacity = 6144;
    ~DcWorldIndexBatch();
    // The number of indices taken; none when the buffer cannot be made.
    int Append(const uint16_t* indices, int n);
    void Reset();
    bool Full() const { return Count >= Capacity && Capacity > 0; }
    DxIndexBuffer* GetBuffer() const { return buffer_.Get(); }

    uint32_t Count = 0;
    uint32_t Capacity = 0;

private:
    RefPtr<DxIndexBuffer> buffer_;
    uint16_t* locked_ = nullptr;
};

// One node of the world's tree: a box over everything below it, its own
// faces, and up to two children.
class DcWorldSector {
public:
    explicit DcWorldSector(DcWorld* world) : World(world) {}
    void SetFaceTankCount(int n);
    void SetBox(const BoundingBox& box) { Box = box; }
    // A new child in slot 0 or 1 (replacing one there), on the same world.
    DcWorldSector* MakeChild(int slot);

    void DrawVisible();
    // Nearest hit distance below this sector, FLT_MAX when none; hit gets
    // the triangle's corners.
    float IntersectRay(const Vec3& start, const Vec3& end, Vec3* hit) const;
    bool ForEachTriangleOnRay(const Vec3& start, const Vec3& end, WorldBase::TriangleCallback callback,
                              void* user) const;
    bool ForEachTriangleInBox(const Vec3& min, const Vec3& max, WorldBase::TriangleCallback callback,
                              void* user) const;
    bool ForEachTriangleInSphere(const Vec3& centre, float radius, WorldBase::TriangleCallback callback,
                                 void* user) const;

    uint32_t SplitAxis = 0;
    BoundingBox Box;
    std::unique_ptr<DcWorldSector> Children[2];
    std::vector<std::unique_ptr<DcWorldFaceTank>> FaceTanks;
    DcWorld* World;

private:
    // Calls fn(corners) for every face whose tank exists.
    template <class Fn>
    void ForEachFace(Fn fn) const;
    // Reports every face that touches the query, in this sector and in the
    // children whose boxes the query reaches; true when any was reported.
    template <class ReachesBox, class TouchesFace>
    bool ReportTriangles(const ReachesBox& reaches, const TouchesFace& touches, WorldBase::TriangleCallback callback,
                         void* user) const;
};

// The segment/triangle test: the distance from start to the hit, or a
// negative value when the segment misses (edges and corners miss).
float IntersectSegmentTriangle(const Vec3& start, const Vec3& end, const Vec3* corners);

// Static world geometry: a sector tree over vertex tanks and shared
// materials, drawn by batching the visible faces of each tank.
class DcWorld : public WorldBase {
public:
    DcWorld();
    ~DcWorld() override;

    void OnLost() override;
    void OnRestore() override;
    bool Create(const Vec3& min, const Vec3& max) override;
    // Clears the world and reads a world file; on failure what was read stays.
    bool Load(const std::string& path) override;
    void Clear() override;
    bool Save(const std::string& path) override;
    void Render() override;
    bool RenderPass(int pass) override;
    float IntersectRay(const Vec3& start, const Vec3& end, Vec3* hit) override;
    void ForEachTriangleOnRay(const Vec3& start, const Vec3& end, TriangleCallback callback, void* user) override;
    void ForEachTriangleInBox(const Vec3& min, const Vec3& max, TriangleCallback callback, void* user) override;
    void ForEachTriangleInSphere(const Vec3& centre, float radius, TriangleCallback callback, void* user) override;
    void GetBounds(Vec3* min, Vec3* max) const override;
    int GetMaterialCount() const override { return static_cast<int>(materials_.size()); }
    MeshMaterial* GetMaterial(int index) override;
    // Texture bytes, vertex bytes, index bytes, memory of the tree.
    void GetRenderStats(int32_t counters[4]) const override;

    void AddMaterials(int n);
    bool SetMaterial(int index, MeshMaterial* material);
    bool RemoveMaterials(int first, int n);
    void SetVertexTankCount(int n, uint32_t formatFlags);
    int GetVertexTankCount() const { return static_cast<int>(tanks_.size()); }
    DcWorldVertexTank* GetVertexTank(int index) const;
    DcWorldIndexBatch* GetIndexBatch(int index) const;
    // Draws and empties the batch of one vertex tank.
    bool FlushBatch(int index);
    void DrawSectorBoxes(uint32_t color, bool leavesOnly);

    DcWorldSector* GetRoot() const { return root_.get(); }
    // A new, empty root (the reader fills it).
    DcWorldSector* MakeRoot();
    uint32_t GetFormatFlags() const { return formatFlags_; }
    bool IsLit() const { return (formatFlags_ & (kWorldNormal | kWorldLit)) == (kWorldNormal | kWorldLit); }
    uint32_t TrianglesDrawn = 0;
    uint8_t PassMask = 0;

private:
    friend class DcWorldSector;
    void BeginRender();
    void EndRender();
    void FlushAll();

    uint32_t formatFlags_ = 0;
    std::vector<std::unique_ptr<MeshMaterial>> materials_;
    std::vector<std::unique_ptr<DcWorldVertexTank>> tanks_;
    std::vector<std::unique_ptr<DcWorldIndexBatch>> batches_;
    std::unique_ptr<DcWorldSector> root_;
};
