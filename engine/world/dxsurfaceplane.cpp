/*
 * Builds a flat, centred grid as one vertex buffer and one triangle-strip index buffer, then draws
 * it in a single call. Create fills both buffers once and sets built_; Render refuses to draw
 * until then. Release drops the buffers and clears built_, so it must come before Create can build
 * another size. Subclasses hook into Render through SetupShaders, BeginRender and EndRender, and a
 * false from either of the first two stops the draw.
 */
#include "engine/world/dxsurfaceplane.h"

#include <vector>

#include "engine/device/debugoutput.h"
#include "engine/device/dxdevice.h"

namespace {

const VertexElement kPlaneDeclaration[] = {{kUsagePosition, kTypeFloat3},
                                           {kUsageBlendWeight, kTypeFloat1},
                                           {kUsageTexCoord, kTypeFloat2},
                                           {kUsageEnd, 0}};

// Grids whose indices would not fit 16 bits are refused.
constexpr uint64_t kMaxPoints = 65536;

}  // namespace

DxSurfacePlane::~DxSurfacePlane() = default;

// Even rows run left to right and odd rows right to left, so each row starts where the last one
// ended and the joining triangles have no area. For 2 x 2 cells the strip is 0 3 1 4 2 5, then 8 5
// 7 4 6 3. Swapping the pair order in odd rows keeps the winding the same in both directions.
std::vector<uint16_t> DxSurfacePlane::SnakeStrip(unsigned columns, unsigned rows)
{
    const int c = static_cast<int>(columns), r = static_cast<int>(rows);
    std::vector<uint16_t> strip;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j <= c; ++j) {
            if (i % 2 == 0) {
                strip.push_back(static_cast<uint16_t>(j + i * (c + 1)));
                strip.push_back(static_cast<uint16_t>(j + (i + 1) * (c + 1)));
            } else {
                strip.push_back(static_cast<uint16_t>((c + 1) * (i + 1) + (c - j)));
                strip.push_back(static_cast<uint16_t>((c + 1) * i + (c - j)));
            }
        }
    return strip;
}

void DxSurfacePlane::Release()
{
    indices_ = nullptr;
    vertices_ = nullptr;
    vertexCount_ = indexCount_ = 0;
    built_ = false;
}

bool DxSurfacePlane::Create(unsigned columns, unsigned rows, float dimension)
{
    if (columns == 0 || rows == 0 || dimension == 0)
        return false;
    // A built plane is kept as it is, even when the arguments differ from those it was built with.
    if (built_)
        return true;
    if (static_cast<uint64_t>(columns + 1) * (rows + 1) > kMaxPoints)
        return false;
    DxDevice* device = DxDevice::Get();
    if (!device)
        return false;
    columns_ = columns;
    rows_ = rows;
    dimension_ = dimension;
    const int c = static_cast<int>(columns), r = static_cast<int>(rows);
    std::vector<float> points;
    points.reserve(static_cast<size_t>((r + 1) * (c + 1)) * 6);
    for (int i = 0; i <= r; ++i)
        for (int j = 0; j <= c; ++j) {
            // Dimension is the spacing of the points, not the total size: with 2 rows and 125 the
            // x values are -125, 0 and 125.
            points.push_back((i - r / 2.0f) * dimension);
            points.push_back(0);
            points.push_back((c / 2.0f - j) * dimension);
            points.push_back(1);
            // Texture coordinates are shifted by half a cell: with 4 rows they run from 0.125 to
            // 1.125.
            points.push_back((2.0f * i + 1) / (2.0f * r));
            points.push_back((2.0f * j + 1) / (2.0f * c));
        }
    auto vertices = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    if (!vertices || !vertices->Create(points.data(), static_cast<int>(points.size() * 4), kPlaneDeclaration, false)) {
        DebugOutput::Write("Failed to create vertex buffer!");
        return false;
    }
    const std::vector<uint16_t> strip = SnakeStrip(columns, rows);
    auto indices = RefPtr<DxIndexBuffer>::Adopt(device->CreateIndexBuffer());
    if (!indices || !indices->Create(strip.data(), static_cast<int>(strip.size() * 2), 0, false)) {
        DebugOutput::Write("Failed to create index buffer!");
        return false;
    }
    // The members take the buffers only once both exist, so a failure above leaves built_ false
    // and frees the local ones.
    vertices_ = vertices;
    indices_ = indices;
    vertexCount_ = (r + 1) * (c + 1);
    indexCount_ = static_cast<int>(strip.size());
    built_ = true;
    return true;
}

void DxSurfacePlane::Render()
{
    if (!built_) {
        DebugOutput::Write("DxSurfacePlane::Render() failed!");
        return;
    }
    if (!SetupShaders()) {
        DebugOutput::Write("SetupShaders failed in DxSurfacePlane::Render()!");
        return;
    }
    if (!BeginRender()) {
        DebugOutput::Write("BeginRender failed in DxSurfacePlane::Render()!");
        return;
    }
    DxDevice* device = DxDevice::Get();
    if (!device->SetStreamSource(vertices_.Get())) {
        DebugOutput::Write("SetStreamSource failed in DxSurfacePlane::Render()!");
        return;
    }
    if (!device->SetIndices(indices_.Get())) {
        DebugOutput::Write("SetIndices failed in DxSurfacePlane::Render()!");
        return;
    }
    device->SetTransform(kTsWorld, nullptr);
    // A strip of n indices holds n - 2 triangles: 12 indices give 10 for a 2 x 2 grid, joining
    // ones included.
    if (!device->DrawIndexedPrimitive(kPtTriangleStrip, 0, indexCount_ - 2)) {
        DebugOutput::Write("DrawIndexedPrimitive failed in DxSurfacePlane::Render()!");
        return;
    }
    if (!EndRender())
        DebugOutput::Write("EndRender failed in DxSurfacePlane::Render()!");
}
