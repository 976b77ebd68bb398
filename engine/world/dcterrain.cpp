/*
 * Builds, loads, names and frees a height-map terrain, and keeps the numbers that the drawing and
 * query code depend on. A terrain starts flat through CreateTerrain, or from a markup description
 * through Load and then Serialize. Both paths clear the old contents, let ComputeLevels derive the
 * quadtree from the sizes, refresh the matrices, fill samples and chunk records, make the device
 * objects and register the result. That order matters, because the arrays are sized from width_,
 * height_ and chunkCount_. OnLost and OnRestore drop and rebuild the device objects from data kept
 * in memory.
 */
#include "engine/world/dcterrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Vexo/base/valuetext.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/meshmaterial.h"
#include "engine/scene/fxvec.h"
#include "engine/world/dcriver.h"
#include "engine/world/dibfile.h"
#include "engine/world/dxwatereffect.h"
#include "engine/world/worldxml.h"

using worldxml::ReadKey;
using worldxml::ReadText;

namespace {

// Chunk files larger than this are not chunk files.
constexpr long kMaxChunkFile = 64L << 20;

// n & (n - 1) clears the lowest set bit, so a power of two leaves nothing: 16 & 15 is 0, but 24 &
// 23 is 16. Zero would pass the mask, hence the lower bound.
bool IsPowerOfTwo(int n) { return n >= 1 && n <= 32768 && (n & (n - 1)) == 0; }

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// A zero scale would make the world matrix singular and every query NaN.
bool UsableScale(const Vec3& v) { return Finite(v) && v.x != 0 && v.y != 0 && v.z != 0; }

std::string Format(const char* pattern, const std::string& name, int i)
{
    // The buffer holds just the formatted suffix. The name is joined as a string, so a long one is
    // not cut short.
    char text[64];
    std::snprintf(text, sizeof text, pattern, i);
    return name + text;
}

}  // namespace

void DcTerrainChunk::AddLayer(uint8_t layer)
{
    // Duplicates are dropped because BuildChunkData merges four children into one parent, and
    // DrawNode draws once per entry.
    for (uint32_t i = 0; i < LayerCount && i < static_cast<uint32_t>(kMaxLayers); ++i)
        if (Layers[i] == layer)
            return;
    if (LayerCount >= static_cast<uint32_t>(kMaxLayers))
        return;
    Layers[LayerCount++] = layer;
}

void DcTerrainChunk::SortLayers()
{
    // Sorts the used entries only. DrawNode draws in this order and lets entry 0 write the depth,
    // so the lowest layer index has to come first.
    const uint32_t n = std::min<uint32_t>(LayerCount, kMaxLayers);
    std::sort(Layers, Layers + n);
}

DcTerrain::DcTerrain()
{
    water_ = RefPtr<DxWaterEffect>::Adopt(new DxWaterEffect());
    // The default 32 x 32 size and Scale (2, 256, 2) give a matrix scaling by (64, 256, 64), so
    // ToLocal and ToWorld work before anything is loaded.
    UpdateMatrix();
}

DcTerrain::~DcTerrain()
{
    DcTerrain::Clear();
    water_ = nullptr;
}

void DcTerrain::OnLost()
{
    // Only device objects go. Samples, map data and chunk records stay, and OnRestore rebuilds
    // from them.
    vertexBuffer_ = nullptr;
    indexBuffer_ = nullptr;
    for (auto& layer : layers_)
        layer->Map.Texture = nullptr;
    for (DcTerrainLayer& layer : aux_)
        layer.Map.Texture = nullptr;
}

void DcTerrain::OnRestore()
{
    // Also resets the normals and computes them again from the samples.
    CreateVertexBuffer();
    CreateIndexBuffer();
    CreateLayerTextures(true);
    for (int slot = 0; slot < kAuxCount; ++slot)
        if (aux_[slot].Flags & DcTerrainLayer::kDrawnOver)
            MakeMapTexture(aux_[slot].Map, true);
}

bool DcTerrain::Create(const Vec3& min, const Vec3& max)
{
    // Dividing by 32 gives a scale per cell: a box 64 wide yields Scale.x 2, which UpdateMatrix
    // multiplies by 32 again. A box with no extent along some axis yields a zero scale, which
    // CreateTerrain refuses.
    return CreateTerrain("Empty", 32, 32, 16, min, fxvec::Mul(fxvec::Sub(max, min), 1.0f / 32));
}

bool DcTerrain::Save(const std::string&)
{
    return false;
}

void DcTerrain::Clear()
{
    river_.reset();
    chunks_.clear();
    chunks_.shrink_to_fit();
    samples_.clear();
    samples_.shrink_to_fit();
    normals_.clear();
    for (DcTerrainLayer& layer : aux_)
        layer.ResetKeepingFlags();
    layers_.clear();
    vertexBuffer_ = nullptr;
    indexBuffer_ = nullptr;
    Register(false);
    ReleaseSolidTexture();
}

DcTerrainLayer* DcTerrain::GetLayer(int index) const
{
    // DrawNode relies on the null for an index out of range, since chunk records read from a file
    // may name a layer that was not loaded.
    return index >= 0 && index < static_cast<int>(layers_.size()) ? layers_[index].get() : nullptr;
}

void DcTerrain::UpdateMatrix()
{
    // The longer side sets the scale of both axes, which keeps cells the same local size: at 256 x
    // 64, local z runs only to 0.25. world_ and inverse_ are cached, so call this after a change
    // of size, Scale or Position.
    const float m = static_cast<float>(std::max(width_, height_));
    world_ = Matrix();
    world_.PostScale(Vec3(m * Scale.x, Scale.y, m * Scale.z));
    world_.PostTranslate(Position);
    MatrixInverse(world_, inverse_);
}

Vec3 DcTerrain::ToLocal(const Vec3& p) const
{
    Vec3 out;
    inverse_.TransformCoord(out, p);
    return out;
}

Vec3 DcTerrain::ToWorld(const Vec3& p) const
{
    Vec3 out;
    world_.TransformCoord(out, p);
    return out;
}

bool DcTerrain::ComputeLevels()
{
    if (width_ < 1 || height_ < 1 || width_ > kMaxSide || height_ > kMaxSide)
        return false;
    if (chunkSize_ < 1 || chunkSize_ > kMaxChunkSize)
        return false;
    // The product is taken in 64 bits. 2048 x 2048 needs 2049 * 2049 = 4198401 samples and is
    // refused, as the cap is 4194304; 2048 x 1024 passes.
    if (static_cast<int64_t>(width_ + 1) * (height_ + 1) > kMaxSamples)
        return false;
    // Finds the smallest k with 2^k chunks covering the side: 256 / 32 = 8 gives 3, and 96 / 32 =
    // 3 gives 2. A side of one chunk or less gives 0.
    auto levels = [this](int side) {
        const int n = side / chunkSize_;
        int k = 0;
        if (n >= 2)
            while ((1 << k) < n)
                ++k;
        return k;
    };
    levelsX_ = levels(width_);
    levelsZ_ = levels(height_);
    topLevel_ = std::max(levelsX_, levelsZ_);
    if (topLevel_ > kMaxLevel)
        return false;
    // Level l has 4^l nodes, and the whole square tree is counted even for an oblong terrain: top
    // level 3 gives 1 + 4 + 16 + 64 = 85.
    chunkCount_ = 0;
    for (int l = 0; l <= topLevel_; ++l)
        chunkCount_ += 1 << (2 * l);
    const int m = std::max(width_, height_);
    extentX_ = static_cast<float>(width_) / m;
    extentZ_ = static_cast<float>(height_) / m;
    return true;
}

int DcTerrain::GetChunkIndex(float x, float z, int level) const
{
    if (level < 0 || level > topLevel_)
        return 0;
    // Records lie level after level, row by row. For (0.3, 0.6) at level 2 the base is 1 + 4 = 5,
    // the column 1 and the row 2, so the index is 5 + 4 * 2 + 1 = 14.
    int64_t base = 0;
    for (int l = 0; l < level; ++l)
        base += int64_t(1) << (2 * l);
    const float n = static_cast<float>(1 << level);
    const float fx = std::floor(n * x);
    const float fz = std::floor(n * z);
    // Written as a negated test so that NaN fails it too. A point outside the unit square falls
    // back to the root, record 0.
    if (!(fx >= 0 && fz >= 0 && fx < n && fz < n))
        return 0;
    const int64_t index = base + static_cast<int64_t>(n) * static_cast<int64_t>(fz) + static_cast<int64_t>(fx);
    return index >= 0 && index < static_cast<int64_t>(chunks_.size()) ? static_cast<int>(index) : 0;
}

void DcTerrain::SetName(const std::string& name)
{
    // Changes names in memory only; no file is renamed. Map names carry the slot index, so they
    // depend on layer order.
    TerrainName = name;
    Name = name + ".terrain.xml";
    for (size_t i = 0; i < layers_.size(); ++i)
        layers_[i]->Map.FileName = Format(".alphamap%d.dib", name, static_cast<int>(i));
    for (int i = 0; i < kAuxCount; ++i)
        aux_[i].Map.FileName = Format(".auxmap%d.dib", name, i);
}

bool DcTerrain::AddLayer(const std::string& name, int alphaRatio)
{
    if (layers_.size() >= static_cast<size_t>(kMaxLayers) || alphaRatio < 1 || alphaRatio > 16)
        return false;
    auto layer = std::make_unique<DcTerrainLayer>();
    layer->Name = name;
    layer->AlphaRatio = alphaRatio;
    // The first layer starts opaque. Those above start at 1, which ComputeChunk does not count as
    // present, so an untouched layer enters no chunk record. A failed Init leaves the layer list
    // as it was.
    if (!layer->Map.Init(alphaRatio * width_, alphaRatio * height_, layers_.empty() ? 255 : 1))
        return false;
    layer->Map.FileName = Format(".alphamap%d.dib", TerrainName, static_cast<int>(layers_.size()));
    layers_.push_back(std::move(layer));
    // Passing false makes the texture of the last layer only, so the push_back has to come first.
    CreateLayerTextures(false);
    return true;
}

bool DcTerrain::CreateTerrain(const std::string& name, int width, int height, int chunkSize, const Vec3& position,
                              const Vec3& scale)
{
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(chunkSize))
        return false;
    if (width < chunkSize || height < chunkSize || !Finite(position) || !UsableScale(scale))
        return false;
    // The argument checks above run before this, so a call they refuse leaves the current terrain
    // intact.
    Clear();
    const int oldW = width_, oldH = height_, oldK = chunkSize_;
    width_ = width;
    height_ = height;
    chunkSize_ = chunkSize;
    // The power-of-two test lets through sizes that are refused here, such as a chunk size of 256.
    // The old sizes are put back and ComputeLevels runs again, so the levels match them; the
    // contents are already cleared.
    if (!ComputeLevels()) {
        width_ = oldW;
        height_ = oldH;
        chunkSize_ = oldK;
        ComputeLevels();
        return false;
    }
    SetName(name.empty() ? "TerrainName" : name);
    Position = position;
    Scale = scale;
    UpdateMatrix();
    // 0x8000 is 32768 of 65535, about half the height range.
    samples_.assign(static_cast<size_t>(width_ + 1) * (height_ + 1), 0x8000);
    BuildChunkData(false);
    CreateVertexBuffer();
    CreateIndexBuffer();
    DcTerrainLayer& nav = aux_[kNavLayer];
    nav.Map.Init(nav.AlphaRatio * width_, nav.AlphaRatio * height_, MapSetValue);
    nav.Name = "NavLayer";
    nav.Flags |= DcTerrainLayer::kInUse;
    DcTerrainLayer& setup = aux_[kSetupLayer];
    setup.Map.Init(32, 32, MapSetValue);
    setup.Name = "SetupLayer";
    setup.Flags |= DcTerrainLayer::kSetupMap;
    CreateLayerTextures(false);
    Register(true);
    CreateSolidTexture();
    return true;
}

bool DcTerrain::Load(const std::string& path)
{
    FileSystem::PushDirectory();
    const std::string file = FileSystem::EnterFileDirectory(path);
    MarkupNode root;
    bool ok = !file.empty() && root.LoadFile(file);
    if (ok)
        ok = Serialize(root, false);
    // Runs on success and failure alike, to match the push above.
    FileSystem::PopDirectory();
    // Replaces the name that SetName derived inside Serialize, so it has to come after it.
    Name = path;
    return ok;
}

bool DcTerrain::ReadHeightMap()
{
    DibFile dib;
    if (!dib.Load(TerrainName + ".heightmap.dib"))
        return false;
    // The samples are W x H whatever the header says; a file with fewer is
    // refused rather than read past its end.
    const uint64_t needed = static_cast<uint64_t>(width_) * height_ * 2;
    if (dib.Pixels.size() < needed)
        return false;
    const int stride = width_ + 1;
    samples_.assign(static_cast<size_t>(stride) * (height_ + 1), 0);
    const uint8_t* p = dib.Pixels.data();
    for (int z = 0; z < height_; ++z) {
        for (int x = 0; x < width_; ++x) {
            const size_t i = (static_cast<size_t>(z) * width_ + x) * 2;
            // Samples are little-endian: bytes 0x34 0x12 give 0x1234. The file has width_ samples
            // per row but the array has width_ + 1, so at width 32, column 2 of row 1 goes from
            // byte 68 to element 35.
            samples_[static_cast<size_t>(z) * stride + x] = static_cast<uint16_t>(p[i] | (p[i + 1] << 8));
        }
        // The extra last column repeats its neighbour, and the copy below does the same for the
        // extra last row, so the far edges have heights.
        samples_[static_cast<size_t>(z) * stride + width_] = samples_[static_cast<size_t>(z) * stride + width_ - 1];
    }
    std::copy(samples_.begin() + static_cast<size_t>(height_ - 1) * stride,
              samples_.begin() + static_cast<size_t>(height_) * stride,
              samples_.begin() + static_cast<size_t>(height_) * stride);
    return true;
}

bool DcTerrain::ReadChunkFile(bool* read)
{
    *read = false;
    std::vector<uint8_t> bytes;
    if (!DibFile::ReadFileBytes(TerrainName + ".chunk", bytes, kMaxChunkFile))
        return true;  // no file: the records are computed
    if (bytes.empty())
        return true;
    const size_t count = chunks_.size();
    // A short file would leave records of the levels drawn unset.
    if (bytes.size() < count * sizeof(DcTerrainChunk))
        return false;
    // chunks_ must already have chunkCount_ elements; with 5 records the file needs at least 240
    // bytes, and bytes beyond the records are ignored.
    std::memcpy(chunks_.data(), bytes.data(), count * sizeof(DcTerrainChunk));
    for (DcTerrainChunk& record : chunks_) {
        if (record.LayerCount > static_cast<uint32_t>(DcTerrainChunk::kMaxLayers))
            record.LayerCount = DcTerrainChunk::kMaxLayers;
        // A NaN or infinite bound would upset the culling and detail tests in DrawNode. The
        // records are already overwritten by now; Serialize clears them on false.
        if (!std::isfinite(record.MinHeight) || !std::isfinite(record.MaxHeight) || !std::isfinite(record.Error))
            return false;
    }
    *read = true;
    return true;
}

bool DcTerrain::Serialize(MarkupNode& element, bool write)
{
    if (write)
        return false;
    Clear();
    ReadText(element, "Name", &TerrainName);
    ReadText(element, "DataFolder", &DataFolder);
    if (MarkupNode* child = element.FindChild("SpecularEnabled")) {
        bool on = false;
        ParseValue(child->Value(), &on);
        SpecularEnabled = on ? 1 : 0;
    }
    ReadKey(element, "SpecularColor", &SpecularColor);
    ReadKey(element, "SpecularPower", &SpecularPower);
    ReadKey(element, "Position", &Position);
    ReadKey(element, "Scale", &Scale);
    if (MarkupNode* child = element.FindChild("HeightmapSize")) {
        // ParseValue hands back the text after the first number, from which the height is read.
        const std::string rest = ParseValue(child->Value(), &width_);
        ParseValue(rest, &height_);
    }
    ReadKey(element, "MeshQuality", &MeshQuality);
    ReadKey(element, "SkirtHeight", &SkirtHeight);
    ReadKey(element, "ChunkSize", &chunkSize_);
    // ComputeLevels stands last, so it runs once the other values have passed. On failure the
    // sizes return to 32 with a chunk size of 32, a single node that it accepts.
    if (!Finite(Position) || !UsableScale(Scale) || !std::isfinite(MeshQuality) || !std::isfinite(SkirtHeight) ||
        !ComputeLevels()) {
        width_ = height_ = 32;
        chunkSize_ = 32;
        ComputeLevels();
        return false;
    }
    UpdateMatrix();
    SetName(TerrainName);

    FileSystem::PushDirectory();
    if (!DataFolder.empty())
        FileSystem::Get()->SetCurrentDirectory(DataFolder.c_str());
    bool readRecords = false;
    bool ok = ReadHeightMap();
    if (ok) {
        if (MarkupNode* list = element.FindChild("Layers")) {
            const size_t n = std::min<size_t>(list->ChildCount(), kMaxLayers);
            for (size_t i = 0; i < n; ++i) {
                auto layer = std::make_unique<DcTerrainLayer>();
                layer->Map.FileName = Format(".alphamap%d.dib", TerrainName, static_cast<int>(i));
                layer->Serialize(list->ChildAt(i), false);
                layers_.push_back(std::move(layer));
            }
        }
        // Must precede the auxiliary layers, because the light map slot attaches the solid
        // texture.
        CreateSolidTexture();
        if (MarkupNode* child = element.FindChild("ShadowColor")) {
            uint32_t color = 0;
            ParseValue(child->Value(), &color);
            FillSolidTexture(color);
        }
        if (MarkupNode* list = element.FindChild("AuxLayers")) {
            const size_t n = std::min<size_t>(list->ChildCount(), kAuxCount);
            for (size_t i = 0; i < n; ++i) {
                DcTerrainLayer& slot = aux_[i];
                slot.Map.FileName = Format(".auxmap%d.dib", TerrainName, static_cast<int>(i));
                slot.Serialize(list->ChildAt(i), false);
                slot.Flags |= i == kSetupLayer ? DcTerrainLayer::kSetupMap : DcTerrainLayer::kInUse;
                if (i == kLightMapLayer && slot.Map.HasData()) {
                    slot.Flags |= DcTerrainLayer::kDrawnOver | DcTerrainLayer::kLightMap;
                    auto texture = RefPtr<DcTexture>::Adopt(new DcTexture());
                    texture->Attach(GetSolidTexture(), "LIGHTMAP_LAYER");
                    slot.Texture = texture;
                }
            }
        }
        chunks_.assign(static_cast<size_t>(chunkCount_), DcTerrainChunk());
        ok = ReadChunkFile(&readRecords);
    }
    FileSystem::PopDirectory();
    if (!ok) {
        Clear();
        return false;
    }
    CreateVertexBuffer();
    CreateIndexBuffer();
    CreateLayerTextures(true);
    for (int slot = 0; slot < kAuxCount; ++slot)
        if ((aux_[slot].Flags & (DcTerrainLayer::kDrawnOver | DcTerrainLayer::kLightMap)) ==
            (DcTerrainLayer::kDrawnOver | DcTerrainLayer::kLightMap))
            SetAuxTexture(slot, true);
    // Measuring the chunks reads the samples and the layers' alpha maps, so it waits until both
    // are loaded.
    if (!readRecords)
        BuildChunkData(true);
    if (MarkupNode* child = element.FindChild("River")) {
        river_ = std::make_unique<DcRiver>();
        river_->Serialize(*child, false);
        const DcTerrainMap& map = aux_[kWaterLayer].Map;
        // Only a one-bit map describes cells. With another depth the river exists but Build is not
        // called.
        if (map.BitsPerPixel == 1)
            river_->Build(map.Width, map.Height, map.Data);
    }
    if (MarkupNode* child = element.FindChild("WaterEffect"))
        water_->Serialize(*child, false);
    Register(true);
    return true;
}
