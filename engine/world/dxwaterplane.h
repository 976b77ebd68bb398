#pragma once
#include "Vexo/base/refcountable.h"
#include "Vexo/base/vec3.h"
#include "engine/device/dxindexbuffer.h"
#include "engine/device/dxvertexbuffer.h"

// A flat grid of water points drawn at a position and a scale, without
// textures or effects: (columns + 1) x (rows + 1) positions and one triangle
// strip snaking through the rows.
class DxWaterPlane {
public:
    bool Create(unsigned columns, unsigned rows);
    void Release();
    void Render();

    int GetVertexCount() const { return vertexCount_; }
    int GetIndexCount() const { return indexCount_; }
    DxVertexBuffer* GetVertexBuffer() const { return vertices_.Get(); }
    DxIndexBuffer* GetIndexBuffer() const { return indices_.Get(); }

    float Scale = 100;
    Vec3 Position{0, 0, 0};

private:
    unsigned columns_ = 0;
    unsigned rows_ = 0;
    int vertexCount_ = 0;
    int indexCount_ = 0;
    RefPtr<DxVertexBuffer> vertices_;
    RefPtr<DxIndexBuffer> indices_;
};
