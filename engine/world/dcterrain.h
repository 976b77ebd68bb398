#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/devicetypes.h"
#include "engine/device/dxindexbuffer.h"
#include "engine/device/dxvertexbuffer.h"
#include "engine/device/matrix.h"
#include "engine/scene/worldbase.h"
#include "engine/world/dcterrainlayer.h"

class Area;
class DcRiver;
class DxWaterEffect;
class MarkupNode;

// One record of the chunk file (48 bytes): the local height range and
// geometric error of a quadtree node, and the layers drawn in it.
struct DcTerrainChunk {
    static constexpr int kMaxLayers = 32;
    float MinHeight = 1;
    float MaxHeight = 0;
    float Error = 0;
    uint32_t LayerCount = 0;
    uint8_t Layers[kMaxLayers] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                  255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // Adds a layer index once (ignored when the list is full).
    void AddLayer(uint8_t layer);
    void SortLayers();
};
static_assert(sizeof(DcTerrainChunk) == 48, "a chunk record is 48 bytes");

// A height-map world: a grid of 16-bit samples stretched over a box,
// textured by up to 32 layers blended through alpha maps, with twelve fixed
// auxiliary maps, an optional river and a water effect. Drawn as a quadtree
// of chunks sharing one vertex grid, coarser with distance.
//
// Terrain-local space: x over [0, W/m], z over [0, H/m] (m = max(W, H)),
// y over [0, 1] for samples 0..65535; the world matrix scales by
// (m Scale.x, Scale.y, m Scale.z) and then moves by Position.
class DcTerrain : public WorldBase {
public:
    enum AuxSlot { kNavLayer, kSetupLayer, kWeatherLayer1, kLightMapLayer = 10, kWaterLayer = 11, kAuxCount = 12 };
    static constexpr int kMaxLayers = 32;
    // Sizes above these are refused: the shared chunk grid's (K + 3)^2
    // vertices must fit 16-bit indices, and the sample and record arrays
    // must stay allocatable.
    static constexpr int kMaxChunkSize = 253;
    static constexpr int kMaxSide = 32768;
    static constexpr int64_t kMaxSamples = int64_t(1) << 22;
    static constexpr int kMaxLevel = 8;
    static constexpr int kVertexSize = 40;

    DcTerrain();
    ~DcTerrain() override;

    void OnLost() override;
    void OnRestore() override;
    // A 32 x 32 terrain named "Empty" spanning min..max, at half height.
    bool Create(const Vec3& min, const Vec3& max) override;
    // Reads a ".terrain.xml" description and its data files. False, with an
    // empty terrain, when the description or its files do not hold what it
    // needs.
    bool Load(const std::string& path) override;
    void Clear() override;
    // Writing terrain files is switched off in this program.
    bool Save(const std::string& path) override;
    void Render() override;
    bool RenderPass(int pass) override;
    float IntersectRay(const Vec3& start, const Vec3& end, Vec3* hit) override;
    void ForEachTriangleOnRay(const Vec3& start, const Vec3& end, TriangleCallback callback, void* user) override;
    void ForEachTriangleInBox(const Vec3& min, const Vec3& max, TriangleCallback callback, void* user) override;
    void ForEachTriangleInSphere(const Vec3& centre, float radius, TriangleCallback callback, void* user) override;
    void GetBounds(Vec3* min, Vec3* max) const override;
    int GetMaterialCount() const override { return 0; }
    MeshMaterial* GetMaterial(int) override { return nullptr; }
    // Texture bytes, vertex bytes, index bytes, memory of the terrain.
    void GetRenderStats(int32_t counters[4]) const override;
    // Reads the description (writing is switched off: false).
    virtual bool Serialize(MarkupNode& element, bool write);

    bool CreateTerrain(const std::string& name, int width, int height, int chunkSize, const Vec3& position,
                       const Vec3& scale);
    void SetName(const std::string& name);
    // A new top layer whose alpha map covers the terrain at the alpha ratio
    // (255 for the first layer, 1 above); false at 32 layers.
    bool AddLayer(const std::string& name, int alphaRatio);
    void UpdateMatrix();
    // Levels per axis, top level and chunk count from the sizes; false for
    // sizes this terrain refuses.
    bool ComputeLevels();
    int GetChunkIndex(float x, float z, int level) const;

    // Drawing.
    bool CreateVertexBuffer();
    bool CreateIndexBuffer();
    void ComputeNormals();
    // All layers, or only the last one.
    void CreateLayerTextures(bool all);
    void SetAuxTexture(int slot, bool on);
    void BuildChunkData(bool withBounds);
    bool RenderWaterReflection(Area* scene);
    void UpdateRiver(float dt);
    void RenderWater();

    // Queries.
    float GetHeightAt(float x, float z, bool interpolate) const;
    Vec3 GetGroundNormal(float x, float z) const;
    uint8_t GetLayerValueAt(float x, float z, int slot) const;
    bool IsWalkableAt(float x, float z) const;
    // True when the whole walk is allowed; otherwise reached (when given)
    // gets how far it got, except when there is nothing to test.
    bool TraceWalk(const Vec3& start, const Vec3& end, Vec3* reached) const;
    // Local (u, v) of a layer (slot >= 0) or auxiliary map (-1 - slot).
    uint8_t GetMapValue(float u, float v, int slot) const;
    float GetSampleHeight(float u, float v) const;
    uint16_t GetSample(int x, int z) const;
    // Number of points appended (0 or 4: the hit, then the corners).
    int CollectTrianglesOnSegment(const Vec3& localStart, const Vec3& localEnd, float column, float row, float reach,
                                  std::vector<Vec3>& out) const;

    Vec3 ToLocal(const Vec3& world) const;
    Vec3 ToWorld(const Vec3& local) const;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetChunkSize() const { return chunkSize_; }
    int GetChunkCount() const { return chunkCount_; }
    int GetLevelsX() const { return levelsX_; }
    int GetLevelsZ() const { return levelsZ_; }
    int GetTopLevel() const { return topLevel_; }
    float GetExtentX() const { return extentX_; }
    float GetExtentZ() const { return extentZ_; }
    const std::vector<uint16_t>& GetSamples() const { return samples_; }
    const std::vector<Vec3>& GetNormals() const { return normals_; }
    std::vector<DcTerrainChunk>& GetChunks() { return chunks_; }
    int GetLayerCount() const { return static_cast<int>(layers_.size()); }
    DcTerrainLayer* GetLayer(int index) const;
    DcTerrainLayer& GetAuxLayer(int slot) { return aux_[slot]; }
    const DcTerrainLayer& GetAuxLayer(int slot) const { return aux_[slot]; }
    DcRiver* GetRiver() const { return river_.get(); }
    DxWaterEffect* GetWaterEffect() const { return water_.Get(); }
    const Matrix& GetWorldMatrix() const { return world_; }
    DxVertexBuffer* GetVertexBuffer() const { return vertexBuffer_.Get(); }
    DxIndexBuffer* GetIndexBuffer() const { return indexBuffer_.Get(); }
    // The light map's texture, which the scene hands to the mesh materials.
    DcTexture* GetMapTexture() const { return aux_[kLightMapLayer].Texture.Get(); }
    // The vertices of the last chunk filled (for tests and tools).
    bool FillChunk(float x0, float z0, float distance, float size, int step);

    std::string DataFolder;
    uint8_t FlatShading = 0;
    uint8_t EditOverlay = 0;
    uint8_t Lod = 1;
    uint8_t Lighting = 1;
    uint8_t SpecularEnabled = 0;
    uint32_t SpecularColor = 0xFF808080u;
    float SpecularPower = 10;
    float MeshQuality = 20;
    float SkirtHeight = 0.1f;
    uint8_t MapSetValue = 64;
    std::string TerrainName;
    Vec3 Scale{2, 256, 2};
    Vec3 Position{2, 256, 2};
    // The local point the level of detail is measured from when no camera
    // is active (tools and tests draw that way); nothing is culled then.
    Vec3 ViewPoint{0.5f, 10.0f, 0.5f};
    // Counters of the last opaque pass.
    int ChunksDrawn = 0;
    int LayerDraws = 0;

private:
    bool ReadHeightMap();
    // False for a file shorter than the records; *read when it gave them.
    bool ReadChunkFile(bool* read);
    void ComputeChunk(DcTerrainChunk& record, float x0, float z0, float x1, float z1, int level);
    bool BeginRender();
    void EndRender();
    void SetupMaterial();
    void DrawNode(float x0, float z0, float x1, float z1, int depth, float size);
    void DrawLayer(DcTerrainLayer& layer, bool first);
    void ApplyLights(const Vec3& centre, float radius);
    bool MakeMapTexture(DcTerrainMap& map, bool expand);
    // The two local triangles of the query cell at (u, v), split by the
    // parity of its row.
    void CellTriangles(float u, float v, float du, float dv, int row, Vec3 out[2][3]) const;
    // Calls visit(corners) for the triangles (terrain-local corners) of the
    // cells under the local box a..b that have a corner within its heights;
    // a false answer skips the rest of that cell.
    template <class Visit>
    void ForEachCellTriangle(const Vec3& a, const Vec3& b, Visit visit) const;

    int width_ = 32;
    int height_ = 32;
    int chunkSize_ = 32;
    int levelsX_ = 0;
    int levelsZ_ = 0;
    int topLevel_ = 0;
    int chunkCount_ = 0;
    float extentX_ = 1;
    float extentZ_ = 1;
    std::vector<uint16_t> samples_;
    std::vector<Vec3> normals_;
    std::vector<DcTerrainChunk> chunks_;
    std::vector<std::unique_ptr<DcTerrainLayer>> layers_;
    DcTerrainLayer aux_[kAuxCount];
    std::unique_ptr<DcRiver> river_;
    RefPtr<DxWaterEffect> water_;
    RefPtr<DxVertexBuffer> vertexBuffer_;
    RefPtr<DxIndexBuffer> indexBuffer_;
    MaterialColors material_;
    Matrix world_;
    Matrix inverse_;
    Vec3 cameraLocal_;
    // Device state kept from BeginRender to EndRender.
    bool savedBlend_ = false;
    bool savedAlphaTest_ = false;
    int savedSrc_ = 0;
    int savedDst_ = 0;
    int savedAlphaFunc_ = 0;
    float savedAlphaRef_ = 0;
};
