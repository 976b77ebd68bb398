/*
 * Builds a flat grid of bare positions one unit apart and draws it as one triangle strip, sharing
 * the index order of DxSurfacePlane::SnakeStrip. Position and Scale are read at each Render, so
 * moving or resizing the sheet needs no new buffers. Create may be called again at any time to
 * replace the grid.
 */
#include "engine/world/dxwaterplane.h"

#include <cstdint>
#include <vector>

#include "engine/device/debugoutput.h"
#include "engine/device/dxdevice.h"
#include "engine/world/dxsurfaceplane.h"

namespace {

const VertexElement kPointDeclaration[] = {{kUsagePosition, kTypeFloat3}, {kUsageEnd, 0}};

}  // namespace

void DxWaterPlane::Release()
{
    vertices_ = nullptr;
    indices_ = nullptr;
    columns_ = rows_ = 0;
    vertexCount_ = indexCount_ = 0;
}

bool DxWaterPlane::Create(unsigned columns, unsigned rows)
{
    // 16-bit indices: the grid must have at most 65536 points.
    if (columns == 0 || rows == 0 || static_cast<uint64_t>(columns + 1) * (rows + 1) > 65536)
        return false;
    // A refused size returns above and keeps the old grid; from here on the old grid is gone, and
    // a failure leaves the plane empty.
    Release();
    DxDevice* device = DxDevice::Get();
    if (!device)
        return false;
    const int c = static_cast<int>(columns), r = static_cast<int>(rows);
    std::vector<float> points;
    for (int i = 0; i <= r; ++i)
        for (int j = 0; j <= c; ++j) {
            // The grid is centred on the origin: 4 columns give x from -2 to 2, and z falls as the
            // row number grows.
            points.push_back(j - c / 2.0f);
            points.push_back(0);
            points.push_back(r / 2.0f - i);
        }
    auto vertices = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    if (!vertices || !vertices->Create(points.data(), static_cast<int>(points.size() * 4), kPointDeclaration, false)) {
        DebugOutput::Write("DxWaterPlane: Failed to create vertex buffer!");
        return false;
    }
    const std::vector<uint16_t> strip = DxSurfacePlane::SnakeStrip(columns, rows);
    auto indices = RefPtr<DxIndexBuffer>::Adopt(device->CreateIndexBuffer());
    if (!indices || !indices->Create(strip.data(), static_cast<int>(strip.size() * 2), 0, false)) {
        DebugOutput::Write("DxWaterPlane: Failed to create index buffer!");
        return false;
    }
    vertices_ = vertices;
    indices_ = indices;
    columns_ = columns;
    rows_ = rows;
    vertexCount_ = (r + 1) * (c + 1);
    indexCount_ = static_cast<int>(strip.size());
    return true;
}

void DxWaterPlane::Render()
{
    // Without a successful Create this draws nothing and logs nothing.
    if (!vertices_ || !indices_)
        return;
    DxDevice* device = DxDevice::Get();
    if (!device->SetStreamSource(vertices_.Get())) {
        DebugOutput::Write("DxWaterPlane::Render() SetStreamSource(0) failed.\n");
        return;
    }
    if (!device->SetIndices(indices_.Get())) {
        DebugOutput::Write("DxWaterPlane::Render() SetIndices failed.\n");
        return;
    }
    Matrix world;
    world(3, 0) = Position.x;
    world(3, 1) = Position.y;
    world(3, 2) = Position.z;
    // As the points are one unit apart, Scale is the cell size: 4 columns at 100 span 400 units.
    // Height comes from Position.y alone, so y keeps the factor 1.
    world.ScaleRows(Vec3(Scale, 1, Scale));
    device->SetTransform(kTsWorld, &world);
    if (!device->DrawIndexedPrimitive(kPtTriangleStrip, 0, indexCount_ - 2))
        DebugOutput::Write("DxWaterPlane::Render() DrawIndexedPrimitive failed.\n");
}
