#pragma once
#include <cstdint>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/dxindexbuffer.h"
#include "engine/device/dxvertexbuffer.h"
#include "engine/device/matrix.h"

// A flat grid of quads for water sheets: (rows + 1) x (columns + 1) points
// of 24 bytes (position, a constant 1, texture coordinate) and one triangle
// strip snaking through the rows. Drawing needs what SetupShaders and
// BeginRender prepare; the base versions prepare nothing.
class DxSurfacePlane {
public:
    virtual ~DxSurfacePlane();
    // False for a zero size or when a buffer cannot be made; true at once
    // when already built.
    virtual bool Create(unsigned columns, unsigned rows, float dimension);
    virtual bool SetupShaders() { return true; }
    virtual bool BeginRender() { return true; }
    virtual bool EndRender() { return true; }
    void Render();
    void Release();
    // The indices of one triangle strip over a (columns + 1) x (rows + 1)
    // grid, running back and forth by rows.
    static std::vector<uint16_t> SnakeStrip(unsigned columns, unsigned rows);

    bool IsBuilt() const { return built_; }
    int GetVertexCount() const { return vertexCount_; }
    int GetIndexCount() const { return indexCount_; }
    DxVertexBuffer* GetVertexBuffer() const { return vertices_.Get(); }
    DxIndexBuffer* GetIndexBuffer() const { return indices_.Get(); }

    Matrix ObjectMatrix;

protected:
    RefPtr<DxIndexBuffer> indices_;
    RefPtr<DxVertexBuffer> vertices_;
    int vertexCount_ = 0;
    int indexCount_ = 0;
    unsigned columns_ = 1;
    unsigned rows_ = 100;
    float dimension_ = 125;
    bool built_ = false;
};
