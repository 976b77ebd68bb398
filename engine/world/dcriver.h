#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/boundingbox.h"
#include "engine/device/dxvertexbuffer.h"
#include "engine/device/meshmaterial.h"

class DcTexture;
class MarkupNode;

// The water strip of a terrain: one flat square cell per set bit of the
// terrain's one-bit water map, at one height, drawn with two scrolling
// texture layers. The cells lie in world space (column x GridSize, row x
// GridSize), whatever the terrain's own position and scale.
class DcRiver {
public:
    // One scrolling layer: its material (kind 0, diffuse alpha = opacity)
    // holds the texture in slot 0 and the scroll in its stage-0 matrix.
    struct sRiverLayer {
        sRiverLayer();
        bool Serialize(MarkupNode& element, bool write);
        // Loads through the texture manager; a failure releases the old one.
        void SetTexture(const std::string& fileName);

        float UVScale[2] = {1, 1};
        float UVSpeed[2] = {0, 0};
        std::unique_ptr<MeshMaterial> Material;
        std::string TextureFile;
    };

    DcRiver();
    ~DcRiver();

    bool Serialize(MarkupNode& element, bool write);
    // Cells from a one-bit map (most significant bit first, rows stored from
    // the last); a map shorter than width x height bits builds nothing.
    void Build(int width, int height, const std::vector<uint8_t>& data);
    void Update(float dt);
    void Render();
    bool BeginRender();
    void EndRender();
    void DrawPrimitive();
    void SetHeight(float h);
    void SetGridSize(uint32_t g);

    const BoundingBox& GetBox() const { return box_; }
    int GetCellCount() const { return static_cast<int>(cells_.size()); }
    const std::vector<std::pair<float, float>>& GetCells() const { return cells_; }
    int GetVertexBytes() const { return buffer_ ? buffer_->GetSize() : 0; }
    DxVertexBuffer* GetVertexBuffer() const { return buffer_.Get(); }
    void CollectTextures(std::vector<DcTexture*>& list) const;
    int GetTriangleCount() const { return triangles_; }

    sRiverLayer Layer1;
    sRiverLayer Layer2;
    int Visible = 1;
    uint32_t GridSize = 50;
    float Height = 0;

private:
    void Fill();
    bool DrawLayer(sRiverLayer& layer, const char* failure);

    std::vector<std::pair<float, float>> cells_;
    int triangles_ = 0;
    RefPtr<DxVertexBuffer> buffer_;
    BoundingBox box_;
    bool savedBlend_ = false;
    bool savedCull_ = false;
    int savedSrc_ = 0;
    int savedDst_ = 0;
};
