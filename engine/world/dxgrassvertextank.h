#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "Vexo/base/vec3.h"
#include "engine/device/boundingbox.h"
#include "engine/device/dxindexbuffer.h"
#include "engine/device/dxvertexbuffer.h"
#include "engine/device/matrix.h"
#include "engine/scene/objectpartition.h"

class WorldBase;

// The blades of a grass object: one placement matrix and box per blade, a
// box tree over them for culling, and static vertex buffers split into
// chunks whose vertex indices stay within 16 bits. Each frame the visible
// blades' indices are streamed into the chunks' index buffers and drawn.
class DxGrassVertexTank : public ObjectPartition {
public:
    static constexpr int kIndexCapacity = 6144;
    static constexpr int kVertexSize = 32;

    struct BladeShape {
        float Left = 0, Top = 0, Width = 1, Height = 1;  // texture window
        Vec3 Offset{0, 0, 0};
        float Ratio = 0.8f;
        float BladeWidth = 30;
        float BladeHeight = 35;
        int Vertices = 4;
        int Type = 0;
        float Points[12][2] = {};
    };
    struct Blade {
        Matrix Transform;
        BoundingBox Box;  // empty: removed
    };
    struct Chunk {
        int First = 0;  // first blade
        int Count = 0;
        RefPtr<DxVertexBuffer> Vertices;
        RefPtr<DxIndexBuffer> Indices;
        int Written = 0;
        uint16_t* Locked = nullptr;
    };

    DxGrassVertexTank();
    ~DxGrassVertexTank() override;

    // Rebuilds the base points; an unknown type is stored and keeps the shape.
    void SetType(int type);
    void SetBladeWidth(float width);
    void AddBlades(const std::vector<Matrix>& matrices);
    void Finalize();
    void ClearBlades();
    // One normal for all of a blade's vertices.
    void SetBladeNormal(int blade, const Vec3& normal);
    // Draws the blades the active camera sees.
    void Draw();

    // Blades a chunk holds at most: 65535 / (indices per blade).
    int BladesPerChunk() const;
    int GetBladeCount() const { return static_cast<int>(blades_.size()); }
    const Blade& GetBlade(int i) const { return blades_[static_cast<size_t>(i)]; }
    const std::vector<Chunk>& GetChunks() const { return chunks_; }
    int GetBladesDrawn() const { return bladesDrawn_; }
    int GetVertexBytes() const;
    int GetIndexBytes() const;
    int GetBladeMemory() const { return static_cast<int>(blades_.capacity() * sizeof(Blade)); }
    // The vertices of one blade as they are written into its chunk.
    void BuildBladeVertices(const Matrix& m, std::vector<uint8_t>& out) const;

    BladeShape Shape;
    float WaveFreq = 0.3f;
    float WaveDir[2] = {3, 3};
    bool IsLit = true;

private:
    void BuildChunks();
    bool FillChunk(Chunk& chunk);
    void AppendBlade(int blade);
    void FlushChunk(Chunk& chunk);
    static bool VisitNode(PartitionNode* node, void* user);

    std::vector<Blade> blades_;
    std::vector<Chunk> chunks_;
    std::vector<int> visible_;  // the blades of the frame being drawn
    int bladesDrawn_ = 0;
    bool dirty_ = false;
};
