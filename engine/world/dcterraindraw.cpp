// Level of detail and drawing of the terrain: the shared chunk grid, the
// chunk records, the quadtree walk and the layer draws.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/device/debugoutput.h"
#include "engine/device/dxdevice.h"
#include "engine/device/meshmaterial.h"
#include "engine/scene/area.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/lightstate.h"
#include "engine/world/dcriver.h"
#include "engine/world/dcterrain.h"
#include "engine/world/dxwatereffect.h"

namespace {

// The entries carry no offsets, so their order and types must follow ChunkVertex field by field:
// 12 + 12 + 8 + 8 = 40 bytes.
const VertexElement kChunkDeclaration[] = {{kUsagePosition, kTypeFloat3},
                                           {kUsageNormal, kTypeFloat3},
                                           {kUsageTexCoord, kTypeFloat2},
                                           {kUsageTexCoord, kTypeFloat2},
                                           {kUsageEnd, 0}};

struct ChunkVertex {
    // x and z run from 0 to 1 across the chunk, and DrawNode's matrix places them; y is already a
    // terrain-local height.
    float x, y, z;
    float nx, ny, nz;
    // The first pair spans the whole terrain and addresses the alpha map. The second counts
    // repeats of the layer texture and goes through the layer's own matrix.
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(ChunkVertex) == DcTerrain::kVertexSize, "a chunk vertex is 40 bytes");

// 0 inside the box.
float PointBoxDistance(const Vec3& p, const Vec3& min, const Vec3& max)
{
    // At most one of the outer terms is positive: for a box from 0 to 3, p.x = 5 gives max(-5, 0,
    // 2) = 2, and p.x = 1 gives 0.
    const float dx = std::max({min.x - p.x, 0.0f, p.x - max.x});
    const float dy = std::max({min.y - p.y, 0.0f, p.y - max.y});
    const float dz = std::max({min.z - p.z, 0.0f, p.z - max.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void ColorBytes(uint32_t color, float out[4])
{
    // The lowest byte goes to out[0]: 0xFF808080 becomes about 0.5, 0.5, 0.5 and 1.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>((color >> (8 * i)) & 0xFF) / 255.0f;
}

// The cast truncates toward zero, so this rounds to nearest for values from 0 up, which is what
// FillChunk passes.
int Round(float v) { return static_cast<int>(v + 0.5f); }

}  // namespace

bool DcTerrain::CreateVertexBuffer()
{
    // Done before the device check, so the normals match the sample grid in size even when no
    // buffer can be made.
    normals_.assign(static_cast<size_t>(width_ + 1) * (height_ + 1), Vec3(0, 1, 0));
    vertexBuffer_ = nullptr;
    DxDevice* device = DxDevice::Get();
    if (!device)
        return false;
    // chunkSize_ + 1 grid points, plus one skirt vertex at each end. A chunk size of 32 gives 35 *
    // 35 * 40 = 49000 bytes, shared by all chunks.
    const int n = chunkSize_ + 3;
    auto buffer = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    if (!buffer || !buffer->Create(nullptr, n * n * kVertexSize, kChunkDeclaration, true))
        return false;
    vertexBuffer_ = buffer;
    ComputeNormals();
    return true;
}

void DcTerrain::ComputeNormals()
{
    if (samples_.empty() || normals_.size() != samples_.size())
        return;
    // The loops ask for samples one step outside the grid, from -1 to width_ + 1, and rely on
    // GetSample to answer for those.
    auto h = [this](int x, int z) { return static_cast<float>(GetSample(x, z)); };
    const float sy = Scale.y / 65535.0f;
    for (int z = 0; z <= height_; ++z) {
        for (int x = 0; x <= width_; ++x) {
            Vec3& n = normals_[static_cast<size_t>(z) * (width_ + 1) + x];
            // Weighted differences over the eight neighbours, left unnormalized; BeginRender turns
            // on normalizing for lit drawing. With Scale (2, 256, 2) and heights rising 100
            // samples per column, n.x is -800 * 256 / 65535, about -3.125, and n.y is 16, which
            // matches the real slope of 0.195. On flat ground the differences cancel and leave (0,
            // 16, 0).
            n.x = (2 * h(x - 1, z) + h(x - 1, z - 1) + h(x - 1, z + 1) - 2 * h(x + 1, z) - h(x + 1, z + 1) -
                   h(x + 1, z - 1)) *
                  sy;
            n.z = (2 * h(x, z - 1) + h(x + 1, z - 1) + h(x - 1, z - 1) - 2 * h(x, z + 1) - h(x + 1, z + 1) -
                   h(x - 1, z + 1)) *
                  sy;
            n.y = 4 * (Scale.x + Scale.z);
        }
    }
}

bool DcTerrain::CreateIndexBuffer()
{
    indexBuffer_ = nullptr;
    DxDevice* device = DxDevice::Get();
    if (!device)
        return false;
    const int k = chunkSize_;
    const int n = k + 3;
    // k + 2 rows of quads, each with 2 * (k + 3) indices and one repeat. For k = 32 that is 71 *
    // 34 = 2414, and DrawLayer derives its triangle count from the same formula.
    const int count = (2 * k + 7) * (k + 2);
    auto buffer = RefPtr<DxIndexBuffer>::Adopt(device->CreateIndexBuffer());
    if (!buffer || !buffer->Create(nullptr, count * 2, 0, false))
        return false;
    void* data = nullptr;
    if (!buffer->Lock(&data, 0, 0, kLockWrite) || !data)
        return false;
    uint16_t* out = static_cast<uint16_t*>(data);
    int w = 0;
    for (int r = 0; r <= k + 1; ++r) {
        for (int j = 0; j < n; ++j) {
            // Rows run alternately forward and backward, so each starts at the column where the
            // last one ended. For k = 1 the first row is 0 4 1 5 2 6 3 7 7 and the second 7 11 6
            // 10 5 9 4 8 8.
            const int c = (r % 2 == 0) ? j : n - 1 - j;
            out[w++] = static_cast<uint16_t>(r * n + c);
            out[w++] = static_cast<uint16_t>((r + 1) * n + c);
        }
        // The repeat gives each row an odd number of indices. The next row then starts on the
        // other strip parity, which offsets its reversed direction and keeps the winding the same.
        // The joining triangles have no area.
        out[w] = out[w - 1];
        ++w;
    }
    buffer->Unlock();
    // Stored only once filled, so a failure leaves the pointer null and RenderPass does not draw.
    indexBuffer_ = buffer;
    return true;
}

bool DcTerrain::MakeMapTexture(DcTerrainMap& map, bool expand)
{
    // Dropped first, so a failure further down leaves no texture and DrawLayer skips the layer.
    map.Texture = nullptr;
    DxDevice* device = DxDevice::Get();
    if (!device || !map.HasData())
        return false;
    std::vector<uint8_t> bytes;
    // The texture takes one byte per texel, so a map of another depth is expanded even when the
    // caller did not ask for it.
    if (expand || map.BitsPerPixel != 8)
        bytes = map.Expand(MapSetValue);
    else
        bytes = map.Data;
    // The copy below reads Width * Height bytes, so a shorter result is refused.
    if (bytes.size() < static_cast<size_t>(map.Width) * map.Height)
        return false;
    auto texture = RefPtr<DxTexture>::Adopt(device->CreateTexture());
    if (!texture || !texture->Create(map.Width, map.Height, 1, kFmtA8, kUsageRenderTarget2)) {
        DebugOutput::Write("DcTerrain: Fail to create alpha map " + map.FileName + "\n");
        return false;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture->Lock(0, kLockWrite, &pixels, &pitch) || !pixels) {
        DebugOutput::Write("DcTerrain: Fail to lock alpha map " + map.FileName + "\n");
        return false;
    }
    if (pitch < map.Width)
        pitch = map.Width;
    // Copied row by row because the locked surface may have a pitch wider than the map.
    for (int row = 0; row < map.Height; ++row)
        std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(row) * pitch,
                    bytes.data() + static_cast<size_t>(row) * map.Width, static_cast<size_t>(map.Width));
    texture->Unlock();
    map.Texture = texture;
    return true;
}

void DcTerrain::CreateLayerTextures(bool all)
{
    // Without this return, size() - 1 would wrap around on an empty list.
    if (layers_.empty())
        return;
    const size_t first = all ? 0 : layers_.size() - 1;
    for (size_t i = first; i < layers_.size(); ++i)
        MakeMapTexture(layers_[i]->Map, false);
}

void DcTerrain::SetAuxTexture(int slot, bool on)
{
    if (slot < 0 || slot >= kAuxCount || !(aux_[slot].Flags & DcTerrainLayer::kLightMap))
        return;
    DcTerrainLayer& layer = aux_[slot];
    // OnRestore and DrawNode both look at this flag. Switching off frees the texture but keeps the
    // map data, so the slot can be switched on again.
    if (on)
        layer.Flags |= DcTerrainLayer::kDrawnOver;
    else
        layer.Flags &= ~static_cast<uint32_t>(DcTerrainLayer::kDrawnOver);
    if (on)
        MakeMapTexture(layer.Map, true);
    else
        layer.Map.Texture = nullptr;
}

void DcTerrain::BuildChunkData(bool withBounds)
{
    chunks_.assign(static_cast<size_t>(chunkCount_), DcTerrainChunk());
    const int m = std::max(width_, height_);
    size_t index = 0;
    for (int l = 0; l <= topLevel_; ++l) {
        const int n = 1 << l;
        // Counts the nodes lying wholly on the terrain. At 256 x 64, inZ is 0 at levels 0 and 1,
        // and 1 at level 2; nodes outside the count get the full range 0..1 and no error.
        const int inX = static_cast<int>(n * (static_cast<float>(width_) / m));
        const int inZ = static_cast<int>(n * (static_cast<float>(height_) / m));
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k, ++index) {
                DcTerrainChunk& record = chunks_[index];
                if (withBounds && k < inX && j < inZ) {
                    const float fn = static_cast<float>(n);
                    ComputeChunk(record, k / fn, j / fn, (k + 1) / fn, (j + 1) / fn, l);
                } else {
                    record.MinHeight = 0;
                    record.MaxHeight = 1;
                }
                // A record that no sample touched still has its starting range 1..0, and the swap
                // makes it the full range.
                if (record.MinHeight > record.MaxHeight)
                    std::swap(record.MinHeight, record.MaxHeight);
            }
        }
    }
    // Every parent lists the layers of its children.
    for (int l = topLevel_; l >= 1; --l) {
        const int n = 1 << l;
        int64_t base = 0;
        for (int i = 0; i < l; ++i)
            base += int64_t(1) << (2 * i);
        // Works from the finest level up, because ComputeChunk lists layers there only and each
        // pass feeds the next. On level 2 the base is 5 and the parent base 1: the child at row 3,
        // column 1 is record 18, and its parent is 1 + 1 * 2 + 0 = 3.
        const int64_t parentBase = base - (int64_t(1) << (2 * (l - 1)));
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k) {
                const DcTerrainChunk& child = chunks_[static_cast<size_t>(base + int64_t(j) * n + k)];
                DcTerrainChunk& parent =
                    chunks_[static_cast<size_t>(parentBase + int64_t(j / 2) * (n / 2) + k / 2)];
                for (uint32_t i = 0; i < child.LayerCount; ++i)
                    parent.AddLayer(child.Layers[i]);
                parent.SortLayers();
            }
        }
    }
}

void DcTerrain::ComputeChunk(DcTerrainChunk& record, float x0, float z0, float x1, float z1, int level)
{
    const int m = std::max(width_, height_);
    // Chunks are square, so the x extent also gives the cell depth and z1 is not needed.
    const float cell = (x1 - x0) / static_cast<float>(chunkSize_);
    const float step = 1.0f / m;
    record.MinHeight = 1;
    record.MaxHeight = 0;
    record.Error = 0;
    record.LayerCount = 0;
    std::fill(std::begin(record.Layers), std::end(record.Layers), 255);
    // Samples spanned by one cell. With 256 samples a side and chunk size 32, a level 1 node is
    // 0.5 wide: its cell is 1/64, a sample 1/256, and steps is 4. At level 3 it is 1.
    const int steps = std::max(1, static_cast<int>(cell / step + 0.5f));
    (void)z1;
    for (int cz = 0; cz < chunkSize_; ++cz) {
        for (int cx = 0; cx < chunkSize_; ++cx) {
            const float x = x0 + cx * cell;
            const float z = z0 + cz * cell;
            // Cells starting past the terrain's edge are left out, so they affect neither the
            // range nor the error.
            if (x > extentX_ || z > extentZ_)
                continue;
            const float a = GetSampleHeight(x, z);
            const float b = GetSampleHeight(x + cell, z);
            const float c = GetSampleHeight(x, z + cell);
            const float d = GetSampleHeight(x + cell, z + cell);
            // Planes through (0, a, 0), (cell, d, cell) and the third corner.
            auto distance = [cell](float h0, float h1, float h2, bool upper, float dx, float dz, float y) {
                // upper: corners (0,h0,0) (0,h2,cell) (cell,h1,cell); else (0,h0,0) (cell,h2,0) (cell,h1,cell)
                Vec3 p0(0, h0, 0), p1 = upper ? Vec3(0, h2, cell) : Vec3(cell, h2, 0), p2(cell, h1, cell);
                const Vec3 e1 = fxvec::Sub(p1, p0), e2 = fxvec::Sub(p2, p0);
                Vec3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
                // Dividing by the length gives the perpendicular distance to the plane. With all
                // corners at height 0, a sample at 0.1 yields 0.1.
                const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                if (!(len > 0))
                    return 0.0f;
                return std::fabs((n.x * dx + n.y * (y - h0) + n.z * dz) / len);
            };
            for (int iz = 0; iz <= steps; ++iz) {
                for (int ix = 0; ix <= steps; ++ix) {
                    const float dx = std::min(ix * step, cell);
                    const float dz = std::min(iz * step, cell);
                    const float y = GetSampleHeight(x + dx, z + dz);
                    record.MinHeight = std::min(record.MinHeight, y);
                    record.MaxHeight = std::max(record.MaxHeight, y);
                    // The diagonal from a to d splits the cell. Offsets on it or nearer the c
                    // corner are measured against the upper triangle, the rest against the lower
                    // one.
                    const float e = dz >= dx ? distance(a, d, c, true, dx, dz, y) : distance(a, d, b, false, dx, dz, y);
                    record.Error = std::max(record.Error, e);
                }
            }
            // Layers are looked up on the finest level only; BuildChunkData passes them up. A
            // value of 1 counts as absent, since that is what AddLayer fills upper layers with.
            if (level == topLevel_) {
                const float half = cell / 2;
                for (int i = 0; i < static_cast<int>(layers_.size()); ++i) {
                    if (GetMapValue(x, z, i) > 1 || GetMapValue(x + half, z, i) > 1 ||
                        GetMapValue(x, z + half, i) > 1 || GetMapValue(x + half, z + half, i) > 1)
                        record.AddLayer(static_cast<uint8_t>(i));
                }
            }
        }
    }
    record.SortLayers();
}

void DcTerrain::Render()
{
    // The ground goes first, so that the water is drawn over finished terrain.
    RenderPass(0);
    RenderPass(1);
}

bool DcTerrain::RenderPass(int pass)
{
    if (pass == 1) {
        RenderWater();
        return true;
    }
    if (!vertexBuffer_ || !indexBuffer_ || layers_.empty())
        return false;
    ChunksDrawn = 0;
    LayerDraws = 0;
    // EndRender uses the device without a check, so it may run only after BeginRender succeeded.
    if (BeginRender()) {
        // The root covers the unit square, also on an oblong terrain; DrawNode skips the quarters
        // that lie outside.
        DrawNode(0, 0, 1, 1, 0, 1);
        EndRender();
    }
    return true;
}

void DcTerrain::ApplyLights(const Vec3& centre, float radius)
{
    // With no light source set, the eight entries stay null.
    DcLight* lights[8] = {};
    if (Lights)
        Lights->CollectLights(centre, radius, lights, 8);
    SetLights(lights, 8, false);
}

void DcTerrain::SetupMaterial()
{
    DxDevice* device = DxDevice::Get();
    // Starts from defaults on each pass, because DrawLayer writes the specular values of single
    // layers into material_.
    material_ = MaterialColors();
    if (SpecularEnabled) {
        ColorBytes(SpecularColor, material_.specular);
        material_.power = SpecularPower;
        device->SetRenderState(kRsSpecular, true);
        device->SetRenderState(kRsNormalize, true);
    } else {
        device->SetRenderState(kRsSpecular, false);
    }
    device->SetMaterial(&material_);
}

bool DcTerrain::BeginRender()
{
    DxDevice* device = DxDevice::Get();
    if (!device)
        return false;
    if (FlatShading)
        device->SetShadeMode(kShadeFlat);
    // EndRender puts these back, so the two calls have to be paired.
    savedBlend_ = device->GetRenderState(kRsAlphaBlend);
    savedAlphaTest_ = device->GetRenderState(kRsAlphaTest);
    device->GetBlendFunc(&savedSrc_, &savedDst_);
    device->GetAlphaFunc(&savedAlphaFunc_, &savedAlphaRef_);
    device->SetRenderState(kRsAlphaBlend, true);
    device->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    device->SetRenderState(kRsAlphaTest, true);
    // Drops texels with zero alpha, so a layer leaves no trace where its map is empty.
    device->SetAlphaFunc(kCmpGreaterEqual, 1.0f / 255.0f);
    if (Lighting) {
        SetupMaterial();
        device->SetRenderState(kRsLighting, true);
        device->SetRenderState(kRsNormalize, true);
        ApplyLights(Vec3(0, 0, 0), 0);
    } else {
        device->SetRenderState(kRsLighting, false);
    }
    for (int stage = 0; stage < 2; ++stage) {
        device->SetAddressMode(stage, kAddressWrap, kAddressWrap);
        device->SetSamplerFilter(stage, kFilterMipLinear);
        device->SetTexture(stage, nullptr);
        device->SetTextureTransform(stage, nullptr);
    }
    // Stage 0 takes the alpha map alone. Stage 1 multiplies the layer texture by the lit diffuse
    // colour, and its alpha by the map's, so the map decides how strongly the layer covers what
    // lies below.
    device->SetTextureColorOp(0, kTopSelectArg1, kTaTexture, kTaCurrent);
    device->SetTextureAlphaOp(0, kTopSelectArg1, kTaTexture, kTaCurrent);
    device->SetTexCoordIndex(0, 0);
    device->SetTextureColorOp(1, kTopModulate, kTaTexture, kTaDiffuse);
    device->SetTextureAlphaOp(1, kTopModulate, kTaTexture, kTaCurrent);
    device->SetTexCoordIndex(1, 1);
    device->SetTextureColorOp(2, kTopDisable, kTaTexture, kTaCurrent);
    device->SetTextureAlphaOp(2, kTopDisable, kTaTexture, kTaCurrent);
    device->SetStreamSource(vertexBuffer_.Get());
    device->SetIndices(indexBuffer_.Get());
    DcCamera* camera = DcCamera::Active();
    // Distances in DrawNode are measured in terrain-local space, so the eye is converted once per
    // pass.
    cameraLocal_ = camera ? ToLocal(camera->Eye) : ViewPoint;
    return true;
}

void DcTerrain::EndRender()
{
    DxDevice* device = DxDevice::Get();
    if (FlatShading)
        device->SetShadeMode(kShadeGouraud);
    device->SetRenderState(kRsAlphaBlend, savedBlend_);
    device->SetRenderState(kRsAlphaTest, savedAlphaTest_);
    device->SetBlendFunc(savedSrc_, savedDst_);
    device->SetAlphaFunc(savedAlphaFunc_, savedAlphaRef_);
    // Layers after the first are drawn with depth writes off and a bias, so both are reset here.
    device->SetRenderState(kRsDepthWrite, true);
    device->SetDepthBias(0, 0);
    device->SetTextureColorOp(0, kTopDisable, kTaTexture, kTaCurrent);
    device->SetTextureAlphaOp(0, kTopDisable, kTaTexture, kTaCurrent);
    device->SetTextureTransform(0, nullptr);
    device->SetTextureTransform(1, nullptr);
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
}

void DcTerrain::DrawNode(float x0, float z0, float x1, float z1, int depth, float size)
{
    const DcTerrainChunk& record = chunks_[static_cast<size_t>(GetChunkIndex(x0, z0, depth))];
    const Vec3 localMin(x0, record.MinHeight - SkirtHeight, z0);
    const Vec3 localMax(x1, record.MaxHeight, z1);
    const Vec3 a = ToWorld(localMin), b = ToWorld(localMax);
    // Taking the minimum and maximum again keeps the box valid when a negative scale swaps the
    // corners.
    const Vec3 worldMin(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vec3 worldMax(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    DcCamera* camera = DcCamera::Active();
    if (camera && !camera->IsBoxVisible(worldMin, worldMax))
        return;
    // The floor keeps the division below finite when the viewpoint is inside the box.
    const float distance = std::max(PointBoxDistance(cameraLocal_, localMin, localMax), 0.000001f);
    // A node is good enough when its error, seen from this distance, is below 1 / MeshQuality.
    // With quality 20 and error 0.01 that holds beyond a distance of 0.2. With Lod off it does not
    // hold, and the walk goes down to the top level.
    const bool fine = Lod && 1.0f / MeshQuality > record.Error / distance;
    // The second reason to split is an oblong terrain. At 256 x 64 with chunk size 32 the levels
    // are 3 and 1, so depths 0 and 1 split whatever the error, because their squares reach past
    // the short side.
    const bool split = depth < std::abs(levelsX_ - levelsZ_) || (!fine && depth != topLevel_);
    if (split && depth < topLevel_) {
        const float half = size / 2;
        const float mx = x0 + half, mz = z0 + half;
        // Visits the half nearer to the viewpoint first, so that later chunks hidden behind drawn
        // ones can fail the depth test.
        const bool rightFirst = cameraLocal_.x >= mx;
        const bool farFirst = cameraLocal_.z >= mz;
        for (int row = 0; row < 2; ++row) {
            const float qz = ((row == 0) != farFirst) ? z0 : mz;
            for (int col = 0; col < 2; ++col) {
                const float qx = ((col == 0) != rightFirst) ? x0 : mx;
                // Quarters that start at or beyond the terrain's edge hold nothing to draw.
                if (qx < extentX_ && qz < extentZ_)
                    DrawNode(qx, qz, qx + half, qz + half, depth + 1, half);
            }
        }
        return;
    }
    // Number of finest chunks this node spans per side: 4 at depth 1 with top level 3.
    const int step = depth < topLevel_ ? 1 << (topLevel_ - depth) : 1;
    // All chunks share one vertex buffer, so this chunk has to be drawn before the next FillChunk
    // overwrites it.
    if (!FillChunk(x0, z0, distance, size, step))
        return;
    DxDevice* device = DxDevice::Get();
    Matrix matrix = world_;
    // Puts the chunk's unit square in place: scaled by size in x and z, moved to (x0, z0), then
    // taken to the world. Heights are not scaled by size, since FillChunk writes them in
    // terrain-local units.
    matrix.PreTranslate(Vec3(x0, 0, z0));
    matrix.ScaleRows(Vec3(size, 1, size));
    device->SetTransform(kTsWorld, &matrix);
    if (Lighting) {
        const Vec3 centre = fxvec::Mul(fxvec::Add(worldMin, worldMax), 0.5f);
        const Vec3 diagonal = fxvec::Sub(worldMax, worldMin);
        // Lights are picked again for each chunk, within the sphere around its world box.
        ApplyLights(centre, 0.5f * std::sqrt(diagonal.x * diagonal.x + diagonal.y * diagonal.y + diagonal.z * diagonal.z));
    }
    const uint32_t count = std::min<uint32_t>(record.LayerCount, DcTerrainChunk::kMaxLayers);
    LayerDraws += static_cast<int>(count);
    for (uint32_t i = 0; i < count; ++i)
        if (DcTerrainLayer* layer = GetLayer(record.Layers[i]))
            DrawLayer(*layer, i == 0);
    // Overlays come after the chunk's own layers because they blend over them.
    for (DcTerrainLayer& aux : aux_)
        if ((aux.Flags & (DcTerrainLayer::kDrawnOver | DcTerrainLayer::kLightMap)) ==
                (DcTerrainLayer::kDrawnOver | DcTerrainLayer::kLightMap) &&
            aux.Texture)
            DrawLayer(aux, false);
    device->SetTextureTransform(1, nullptr);
    ++ChunksDrawn;
}

bool DcTerrain::FillChunk(float x0, float z0, float distance, float size, int step)
{
    if (!vertexBuffer_ || samples_.empty())
        return false;
    void* data = nullptr;
    // The whole grid is rewritten: let the driver hand out fresh storage
    // rather than wait for the previous chunk's draws.
    if (!vertexBuffer_->Lock(&data, 0, 0, kLockDiscard) || !data)
        return false;
    ChunkVertex* out = static_cast<ChunkVertex*>(data);
    const int n = chunkSize_ + 3;
    const float m = static_cast<float>(std::max(width_, height_));
    const float k = static_cast<float>(chunkSize_);
    // The first two and the last two vertices share a position. For 32 cells, indices 0 and 1 give
    // 0, index 2 gives 1/32, and indices 33 and 34 give 1.
    auto coordinate = [n, k](int i) { return i == 0 ? 0.0f : i == n - 1 ? 1.0f : (i - 1) / k; };
    // The skirt grows with distance, as do the gaps allowed between coarser chunks.
    const float skirt = distance * SkirtHeight;
    for (int i = 0; i < n; ++i) {
        const float t = coordinate(i);
        // Picks the nearest sample row: t = 0.5, size 0.25, z0 = 0.25 and m = 256 give 0.375 * 256
        // = 96. The clamp keeps a chunk that reaches past the edge on the last row.
        const int row = std::clamp(Round((t * size + z0) * m), 0, height_);
        for (int j = 0; j < n; ++j) {
            const float u = coordinate(j);
            const int column = std::clamp(Round((u * size + x0) * m), 0, width_);
            const size_t index = static_cast<size_t>(row) * (width_ + 1) + column;
            ChunkVertex& v = out[i * n + j];
            v.x = u;
            v.y = samples_[index] / 65535.0f;
            v.z = t;
            // Lowers the outer ring below the border vertices it coincides with. The resulting
            // walls cover cracks beside a neighbour drawn at another level of detail.
            if (i == 0 || j == 0 || i == n - 1 || j == n - 1)
                v.y -= skirt;
            const Vec3& normal = normals_.size() > index ? normals_[index] : Vec3(0, 1, 0);
            v.nx = normal.x;
            v.ny = normal.y / (k * size);
            v.nz = normal.z;
            v.u0 = u * size + x0;
            v.v0 = t * size + z0;
            // A node covering step finest chunks per side repeats the texture step times, so its
            // size on the ground does not change with the level of detail.
            v.u1 = u * step;
            v.v1 = t * step;
        }
    }
    vertexBuffer_->Unlock();
    return true;
}

void DcTerrain::DrawLayer(DcTerrainLayer& layer, bool first)
{
    // A layer missing either its alpha map or its texture is skipped without a message.
    if (!layer.Map.Texture || !layer.Texture || !layer.Texture->GetTexture())
        return;
    DxDevice* device = DxDevice::Get();
    device->SetTexture(0, layer.Map.Texture.Get());
    device->SetTexture(1, layer.Texture->GetTexture());
    // A two-dimensional texture matrix takes its offset from the third row. With ScaleU 4 and PanU
    // 0.1, a coordinate of 0.5 becomes 2.1.
    Matrix transform;
    transform(0, 0) = layer.ScaleU;
    transform(1, 1) = layer.ScaleV;
    transform(2, 0) = layer.PanU;
    transform(2, 1) = layer.PanV;
    device->SetTextureTransform(1, &transform);
    // The first layer writes the depth. Later ones redraw the same triangles, so they leave it
    // alone and are pulled forward by 2^-20 to win the depth test against it.
    device->SetRenderState(kRsDepthWrite, first);
    if (first)
        device->SetDepthBias(0, 0);
    else
        device->SetDepthBias(0, -9.5367431640625e-07f);
    // Lighting is switched per layer and put back after the draw, so one layer's setting does not
    // carry over.
    const bool lighting = device->GetRenderState(kRsLighting);
    device->SetRenderState(kRsLighting, layer.LightEnable != 0);
    if (SpecularEnabled && layer.SpecularPower > 0) {
        ColorBytes(layer.SpecularColor, material_.specular);
        material_.power = layer.SpecularPower;
        device->SetRenderState(kRsSpecular, true);
        device->SetRenderState(kRsNormalize, true);
    }
    device->SetMaterial(&material_);
    // A strip has two triangles fewer than indices: 2414 - 2 = 2412 for a chunk size of 32,
    // including those without area that join the rows.
    const int triangles = (2 * chunkSize_ + 7) * (chunkSize_ + 2) - 2;
    if (!device->DrawIndexedPrimitive(kPtTriangleStrip, 0, triangles))
        DebugOutput::Write("DcTerrain::DrawLayer() DrawIndexedPrimitive failed.\n");
    device->SetRenderState(kRsLighting, lighting);
}

void DcTerrain::UpdateRiver(float dt)
{
    if (river_)
        river_->Update(dt);
}

void DcTerrain::RenderWater()
{
    // RenderWaterReflection draws the whole scene, which can lead back here; without this return
    // the water would be drawn into its own reflection.
    if (water_->IsReflecting())
        return;
    // River cells are already in world space, so the effect gets no transform.
    const Matrix identity;
    const bool begun = water_->BeginRenderMesh(identity);
    if (river_) {
        // When the effect cannot start, the river draws itself with its own layers, and
        // EndRenderMesh must not be called.
        if (!begun) {
            river_->Render();
            return;
        }
        river_->DrawPrimitive();
    }
    if (begun)
        water_->EndRenderMesh();
}

bool DcTerrain::RenderWaterReflection(Area* scene)
{
    if (!river_)
        return false;
    DcCamera* active = DcCamera::Active();
    if (!active)
        return false;
    // Works on a copy, so refreshing the projection and frustum for a bound render target leaves
    // the active camera alone.
    DcCamera copy = *active;
    DxDevice* device = DxDevice::Get();
    if (device && device->GetRenderTarget()) {
        copy.UpdateProjection();
        copy.UpdateFrustum();
    }
    const BoundingBox& box = river_->GetBox();
    // An empty or unseen river is marked hidden and spares the cost of drawing the scene a second
    // time.
    if (box.IsEmpty() || !copy.IsBoxVisible(box.Min(), box.Max())) {
        river_->Visible = 0;
        return false;
    }
    river_->Visible = 1;
    if (!water_->BeginReflection())
        return false;
    // BeginReflection has succeeded by now, so EndReflection must follow even when there is no
    // scene to draw.
    if (scene)
        scene->Render();
    water_->EndReflection();
    return true;
}

void DcTerrain::GetRenderStats(int32_t counters[4]) const
{
    int64_t textures = 0;
    // Layers and river may share a texture, so each one is counted once.
    std::vector<const DcTexture*> seen;
    auto addTexture = [&](const DcTexture* t) {
        if (!t || std::find(seen.begin(), seen.end(), t) != seen.end())
            return;
        seen.push_back(t);
        textures += t->GetMemorySize();
    };
    for (const auto& layer : layers_) {
        // Alpha maps count one byte per texel, whether or not their texture exists at the moment.
        textures += static_cast<int64_t>(layer->Map.Width) * layer->Map.Height;
        addTexture(layer->Texture.Get());
    }
    for (const DcTerrainLayer& aux : aux_)
        if (aux.Map.HasData())
            textures += static_cast<int64_t>(aux.Map.Width) * aux.Map.Height;
    int64_t vertexBytes = vertexBuffer_ ? vertexBuffer_->GetSize() : 0;
    int cells = 0;
    if (river_) {
        std::vector<DcTexture*> list;
        river_->CollectTextures(list);
        for (const DcTexture* t : list)
            addTexture(t);
        vertexBytes += river_->GetVertexBytes();
        cells = river_->GetCellCount();
    }
    textures += water_->GetTextureMemory();
    // Sums are kept in 64 bits and capped, so a large total does not turn negative in the 32-bit
    // counters.
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
    counters[0] = clamp(textures);
    counters[1] = clamp(vertexBytes);
    counters[2] = indexBuffer_ ? indexBuffer_->GetSize() : 0;
    // An estimate from the sizes: 2 bytes per height, 12 per normal and 8 per river cell, added to
    // a fixed amount.
    counters[3] = clamp(2348 + 2 * int64_t(width_) * height_ + 12 * int64_t(normals_.size()) + 8 * int64_t(cells));
}
