// The terrain on the recording device: its description and data files,
// the chunk grid and level of detail, the queries and walking, the river
// and the water layer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/device/meshmaterial.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/entity.h"
#include "engine/world/dcriver.h"
#include "engine/world/dcterrain.h"
#include "engine/world/dibfile.h"
#include "engine/world/dxwatereffect.h"
#include "support/recordingdxdevice.h"

namespace {

// The path is joined to the MORV_SOURCE_DIR macro, so the tests look for their fixtures in the
// source tree and not relative to the directory they are started from.
std::string FixturePath(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}
std::string TerrainPath(const std::string& name) { return FixturePath("terrain/" + name); }

// Every test gets a fresh recording device, texture manager and camera. The device only logs the
// calls made to it, so tests check drawing by counting or comparing strings from that log.
class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, while TearDown still runs. The
        // device is initialised before the texture manager is made.
        ASSERT_TRUE(device.Init(nullptr));
        textures = std::make_unique<TextureManager>();
        textures->SetSearchPath(FixturePath(""));
    }
    void TearDown() override
    {
        // The camera is a member of the fixture and dies only after TearDown, so an active camera
        // is taken off here while the object still exists.
        if (DcCamera::Active())
            DcCamera::Active()->Apply(false);
        // Textures go first, while the device member is still alive. The solid texture is released
        // by its own call, since resetting the manager does not stand in for it.
        textures.reset();
        ReleaseSolidTexture();
    }

    // A camera high above the terrain's middle looking down, so every chunk
    // is in view.
    void LookDown(DcTerrain& terrain, float height = 5000)
    {
        Vec3 min, max;
        terrain.GetBounds(&min, &max);
        camera.Eye = Vec3((min.x + max.x) / 2, height, (min.z + max.z) / 2 - 1);
        camera.Target = Vec3((min.x + max.x) / 2, 0, (min.z + max.z) / 2);
        camera.ZNear = 1;
        camera.ZFar = 100000;
        camera.UpdateView();
        camera.Apply(true);
    }

    // A flat 32 x 32 terrain (all samples 0x8000) with Position 0 and
    // Scale (2, 256, 2) made in memory.
    static void MakeFlat(DcTerrain& terrain)
    {
        // The ground covers 32 x 2 = 64 world units each way, and its height is 32768 / 65535 x
        // 256 = 128.00195, the number the query tests compare with. A failed assertion returns
        // from this helper only; the calling test goes on.
        ASSERT_TRUE(terrain.CreateTerrain("t", 32, 32, 16, Vec3(0, 0, 0), Vec3(2, 256, 2)));
    }

    // Members are destroyed in reverse order, so the device must stay declared first to outlive
    // the textures and the camera.
    RecordingDxDevice device;
    std::unique_ptr<TextureManager> textures;
    DcCamera camera;
};

// ---- Data and files --------------------------------------------------------

TEST_F(TerrainTest, NewTerrainKeepsTheDescribedDefaults)
{
    DcTerrain terrain;
    EXPECT_EQ(terrain.Scale.x, 2);
    EXPECT_EQ(terrain.Scale.y, 256);
    // Position starts with the same x and y as Scale, so a new terrain does not lie at the origin.
    // Tests that work with world coordinates therefore pass a Position or load one from a file.
    EXPECT_EQ(terrain.Position.x, 2);
    EXPECT_EQ(terrain.Position.y, 256);
    EXPECT_EQ(terrain.MeshQuality, 20);
    EXPECT_FLOAT_EQ(terrain.SkirtHeight, 0.1f);
    EXPECT_EQ(terrain.MapSetValue, 64);
    EXPECT_EQ(terrain.GetWidth(), 32);
    EXPECT_EQ(terrain.GetChunkSize(), 32);
    ASSERT_NE(terrain.GetWaterEffect(), nullptr);
    EXPECT_FALSE(terrain.Save("/tmp/never.terrain.xml")) << "writing terrain files is switched off";
}

TEST_F(TerrainTest, HeightMapGridRepeatsTheLastRowAndColumn)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("ramp.terrain.xml")));
    // 32 samples a side are stored as a grid of 33, so that the last cell has a far corner as
    // well. The row stride is therefore 33, and sample (x, z) lies at z x 33 + x.
    const std::vector<uint16_t>& s = terrain.GetSamples();
    ASSERT_EQ(s.size(), 33u * 33u);
    for (int z = 0; z < 32; ++z) {
        // The ramp rises by 2048 with each column: column 5 holds 10240 and column 31 holds 63488,
        // which still fits 16 bits.
        EXPECT_EQ(s[z * 33 + 5], 5 * 2048);
        EXPECT_EQ(s[z * 33 + 32], s[z * 33 + 31]) << "row " << z;
    }
    // This runs to x = 32 inclusive, so the corner sample, repeated in both directions, is checked
    // too.
    for (int x = 0; x <= 32; ++x)
        EXPECT_EQ(s[32 * 33 + x], s[31 * 33 + x]) << "column " << x;
    EXPECT_EQ(terrain.Name, TerrainPath("ramp.terrain.xml"));
    EXPECT_EQ(terrain.GetLayerCount(), 2);
    EXPECT_NE(terrain.GetLayer(0)->Texture.Get(), nullptr);
    EXPECT_EQ(terrain.GetLayer(1)->Map.Width, 64);
    EXPECT_TRUE(terrain.IsRegistered());
}

TEST_F(TerrainTest, OblongTerrainLevelsChunksAndExtent)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("oblong.terrain.xml")));
    EXPECT_EQ(terrain.GetLevelsX(), 2);
    EXPECT_EQ(terrain.GetLevelsZ(), 1);
    EXPECT_EQ(terrain.GetTopLevel(), 2);
    // The longer side sets the top level. The records form a full quadtree, 1 + 4 + 16 = 21, even
    // though half of the square lies outside the 1 x 0.5 extent, so that a record's index depends
    // only on its level and node.
    EXPECT_EQ(terrain.GetChunkCount(), 21);
    EXPECT_FLOAT_EQ(terrain.GetExtentX(), 1.0f);
    EXPECT_FLOAT_EQ(terrain.GetExtentZ(), 0.5f);
    // The records came from the chunk file, not from the heights.
    EXPECT_FLOAT_EQ(terrain.GetChunks()[20].Error, 0.2f);
    // Record index: level 2, node (0.75, 0.25): 1 + 4 + 4 x 1 + 3.
    EXPECT_EQ(terrain.GetChunkIndex(0.75f, 0.25f, 2), 12);
    EXPECT_EQ(terrain.GetChunkIndex(1.5f, 0.25f, 2), 0) << "outside the array gives record 0";
}

TEST_F(TerrainTest, OneBitMapAddressesRowsFromTheLast)
{
    DcTerrainMap map;
    map.BitsPerPixel = 1;
    // 8 x 2 pixels at one bit each take 16 bits, or 2 bytes. BitsPerPixel has to be set before
    // Init, which sizes Data from it.
    ASSERT_TRUE(map.Init(8, 2, 0));
    EXPECT_EQ(map.Data.size(), 2u);
    // Bits count from the high end of each byte: bit 11 is bit 3 of byte 1, and 0x80 >> 3 = 0x10.
    map.Data[1] = 0x10;  // bit 11: (2 - 1 - 0) x 8 + 3
    EXPECT_EQ(map.ValueAt(3, 0, 64), 64);
    // A clear bit reads as 1 and a set bit as the value passed in, here 64. Zero is left to mean a
    // point outside the map.
    EXPECT_EQ(map.ValueAt(3, 1, 64), 1);
    EXPECT_EQ(map.ValueAt(2, 0, 64), 1);
    EXPECT_EQ(map.ValueAt(8, 0, 64), 0) << "outside";
    // A size that is not a whole number of bytes rounds up.
    ASSERT_TRUE(map.Init(5, 3, 0xFF));
    EXPECT_EQ(map.Data.size(), 2u);
    // Rows are packed without padding: pixel (4, 0) is bit (3 - 1 - 0) x 5 + 4 = 14, in the second
    // byte. With rows padded to whole bytes the map would need 3 bytes.
    EXPECT_EQ(map.ValueAt(4, 0, 64), 64);
}

TEST_F(TerrainTest, ElevenAuxChildrenLeaveTheWaterSlotEmptyAndLayersStopAt32)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("many.terrain.xml")));
    EXPECT_EQ(terrain.GetLayerCount(), 32);
    // The eleven children fill slots 0 to 10 in order, so the water slot, which lies past them,
    // stays as it was constructed: no flags and no name.
    for (int slot = 0; slot < 11; ++slot)
        EXPECT_NE(terrain.GetAuxLayer(slot).Flags, 0u) << slot;
    EXPECT_EQ(terrain.GetAuxLayer(DcTerrain::kSetupLayer).Flags & 4u, 4u);
    EXPECT_EQ(terrain.GetAuxLayer(DcTerrain::kWaterLayer).Flags, 0u);
    EXPECT_EQ(terrain.GetAuxLayer(DcTerrain::kWaterLayer).Name, "");
    EXPECT_EQ(terrain.GetAuxLayer(DcTerrain::kNavLayer).Name, "NAV_LAYER");
}

TEST_F(TerrainTest, CreateGivesAnEmptyHalfHeightTerrain)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Create(Vec3(-320, -64, -320), Vec3(320, 64, 320)));
    EXPECT_EQ(terrain.TerrainName, "Empty");
    EXPECT_EQ(terrain.Name, "Empty.terrain.xml");
    EXPECT_EQ(terrain.GetWidth(), 32);
    EXPECT_EQ(terrain.GetHeight(), 32);
    // The box is 640 units wide, and 640 / 32 samples = 20 units for each sample. The vertical
    // scale of 4 likewise equals 128 / 32 and is not the box's full height.
    EXPECT_FLOAT_EQ(terrain.Scale.x, 20);
    EXPECT_FLOAT_EQ(terrain.Scale.y, 4);
    for (uint16_t s : terrain.GetSamples())
        ASSERT_EQ(s, 0x8000);
    EXPECT_EQ(terrain.GetAuxLayer(DcTerrain::kNavLayer).Map.Width, 64);
    EXPECT_EQ(terrain.GetAuxLayer(DcTerrain::kSetupLayer).Map.Width, 32);
    // The records span the whole normalised range 0 to 1 although every sample sits near 0.5, so
    // these bounds are not fitted to the samples.
    for (const DcTerrainChunk& r : terrain.GetChunks()) {
        EXPECT_EQ(r.MinHeight, 0);
        EXPECT_EQ(r.MaxHeight, 1);
    }
}

TEST_F(TerrainTest, CreateTerrainRefusesSizesThatAreNotPowersOfTwo)
{
    // Each row changes one thing about a valid request. Two rows are made of powers of two and are
    // refused all the same: a chunk of 32 is wider than a 16-sample side, and 65536 samples is too
    // wide.
    struct Case {
        int w, h, k;
        bool ok;
    } cases[] = {{32, 32, 16, true}, {33, 32, 16, false}, {32, 32, 0, false}, {16, 32, 32, false},
                 {65536, 32, 16, false}, {32, 32, 3, false}};
    for (const Case& c : cases) {
        // A new terrain for each case keeps an accepted size from leaving data behind for the next
        // one.
        DcTerrain terrain;
        EXPECT_EQ(terrain.CreateTerrain("t", c.w, c.h, c.k, Vec3(0, 0, 0), Vec3(1, 1, 1)), c.ok)
            << c.w << "x" << c.h << " k " << c.k;
    }
}

TEST_F(TerrainTest, DamagedDescriptionsAreRefusedWithAnEmptyTerrain)
{
    const char* files[] = {
        "short.terrain.xml",       // the height map holds half its rows
        "smallmap.terrain.xml",    // the height map is 16 x 16 for a 32 x 32 terrain
        "shortchunk.terrain.xml",  // 20 chunk records for 21
        "nochunk.terrain.xml",     // chunk size 0
        "bigchunk.terrain.xml",    // chunk size 300: (K + 3)^2 vertices overflow 16-bit indices
        "huge.terrain.xml",        // 32768 x 32768 samples
        "nanscale.terrain.xml",    // a NaN scale
        "missing.terrain.xml",     // no height map
        "nosuchfile.terrain.xml",
    };
    // A load can fail at different stages, some after part of the data has been read, and each
    // must end in the same empty state. For the chunk size of 300, 303 x 303 = 91809 vertices is
    // more than the 65536 a 16-bit index can reach.
    for (const char* name : files) {
        DcTerrain terrain;
        EXPECT_FALSE(terrain.Load(TerrainPath(name))) << name;
        EXPECT_TRUE(terrain.GetSamples().empty()) << name;
        EXPECT_EQ(terrain.GetLayerCount(), 0) << name;
        // The refused terrain must still answer calls: the pass reports false, a ray returns
        // FLT_MAX, which is the value for no hit, and no point is walkable.
        EXPECT_FALSE(terrain.RenderPass(0)) << name;
        EXPECT_EQ(terrain.IntersectRay(Vec3(10, 1000, 10), Vec3(10, -1000, 10), nullptr), FLT_MAX) << name;
        EXPECT_FALSE(terrain.IsWalkableAt(10, 10)) << name;
    }
}

TEST_F(TerrainTest, DibReaderRefusesHeadersThatClaimMoreThanTheData)
{
    // Builds a bitmap in memory with a 54-byte header and zeroed pixels. The size claimed in the
    // header and the number of pixel bytes present are separate arguments, which lets a case make
    // them disagree. Fields not written here stay zero.
    auto header = [](uint32_t w, uint32_t h, uint16_t bits, size_t pixels) {
        std::vector<uint8_t> b(54 + pixels, 0);
        b[0] = 'B';
        b[1] = 'M';
        // Offset 10 holds where the pixels begin, here straight after the header.
        b[10] = 54;
        // Writes a 32-bit value with its low byte first, as the format stores it, whatever the
        // byte order of the host.
        auto put = [&b](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(18, w);
        put(22, h);
        b[28] = static_cast<uint8_t>(bits);
        return b;
    };
    // The accepted rows hold exactly the bytes needed: 5 x 3 pixels at 1 bit are 15 bits, rounded
    // up to 2 bytes with no padding of rows. The 7-bit case has more than enough data, so only its
    // depth can refuse it. The last case claims about 17 GB, a product that does not fit 32 bits.
    struct Case {
        uint32_t w, h;
        uint16_t bits;
        size_t pixels;
        bool ok;
    } cases[] = {{4, 4, 8, 16, true},        {4, 4, 8, 15, false},     {5, 3, 1, 2, true},
                 {5, 3, 1, 1, false},        {4, 2, 16, 16, true},     {0, 4, 8, 0, false},
                 {70000, 1, 8, 16, false},   {4, 4, 7, 64, false},     {65535, 65535, 32, 16, false}};
    for (const Case& c : cases) {
        DibFile dib;
        const std::vector<uint8_t> bytes = header(c.w, c.h, c.bits, c.pixels);
        EXPECT_EQ(dib.Read(bytes.data(), bytes.size()), c.ok) << c.w << "x" << c.h << " " << c.bits;
        if (c.ok) {
            EXPECT_EQ(dib.Pixels.size(), DibFile::PixelBytes(c.w, c.h, c.bits));
        }
    }
    DibFile dib;
    const std::vector<uint8_t> bytes = header(4, 4, 8, 16);
    // The header itself is valid, but the reader is told of 53 bytes, one fewer than the header
    // needs. The length passed in must count, not the size of the buffer behind it.
    EXPECT_FALSE(dib.Read(bytes.data(), 53));
}

// ---- Level of detail and drawing ---------------------------------------------

TEST_F(TerrainTest, SharedChunkGridSizes)
{
    DcTerrain terrain;
    MakeFlat(terrain);
    ASSERT_NE(terrain.GetIndexBuffer(), nullptr);
    // A chunk of 16 cells has 17 vertices a side plus a skirt ring, so 19 x 19 = 361 vertices of
    // 40 bytes = 14440. The strip has 18 rows of 2 x 19 + 1 = 39 indices, which gives 702 indices
    // of 2 bytes.
    EXPECT_EQ(terrain.GetIndexBuffer()->GetSize(), 702 * 2);
    EXPECT_EQ(terrain.GetVertexBuffer()->GetSize(), 14440);
    // The strip runs back and forth by rows: row 1 starts where row 0 ended.
    const uint16_t* idx = static_cast<const uint16_t*>(terrain.GetIndexBuffer()->GetSystemCopy());
    // The order is checked only when the buffer keeps a system copy; a null copy skips the block
    // without failing the test.
    if (idx) {
        EXPECT_EQ(idx[0], 0);
        EXPECT_EQ(idx[1], 19);
        EXPECT_EQ(idx[37], 19 + 18);
        // Index 37 appears three times in a row across the turn. The triangles this makes have no
        // area, so one strip can join the rows without drawing anything between them.
        EXPECT_EQ(idx[38], idx[37]) << "the row ends with a repeated index";
        EXPECT_EQ(idx[39], 19 + 18);
        EXPECT_EQ(idx[40], 38 + 18);
    }
}

// A 64 x 64 terrain with chunk size 16 (levels 0 to 2) whose root always
// splits and whose other records have error 0.01 and lie at height 0; one
// layer, listed by every record.
void MakeLodTerrain(DcTerrain& terrain)
{
    // 64 / 16 = 4 chunks a side need two splits, hence levels 0 to 2 and 21 records. The test's
    // distances are in local units, where the whole terrain is 1 wide.
    ASSERT_TRUE(terrain.CreateTerrain("t", 64, 64, 16, Vec3(0, 0, 0), Vec3(1, 1, 1)));
    ASSERT_TRUE(terrain.AddLayer("base", 2));
    ASSERT_EQ(terrain.GetTopLevel(), 2);
    for (DcTerrainChunk& r : terrain.GetChunks()) {
        r.MinHeight = 0;
        r.MaxHeight = 0;
        r.Error = 0.01f;
        r.LayerCount = 1;
        r.Layers[0] = 0;
    }
    // The root's error is raised after the loop, which would otherwise overwrite it. At distance
    // 10 it still gives 1 / 10 = 0.1, above 0.05, so the root splits there too.
    terrain.GetChunks()[0].Error = 1;
}

TEST_F(TerrainTest, LevelChoiceFollowsErrorOverDistance)
{
    // The view point lies d local units in front of the quarter (0, 0)-(0.5, 0.5):
    // 1/20 = 0.05 > 0.01 / 0.25 keeps it at level 1; at 0.15 it splits into
    // its four top-level chunks. The other quarters are farther and stay whole.
    struct Case {
        // At 0.15 the near quarter gives 0.01 / 0.15 = 0.067, above 0.05, and splits: 3 + 4 = 7
        // chunks. The next quarter is about 0.29 away and gives 0.034, so it stays whole. At 10
        // only the root splits, into 4.
        float d;
        int chunks;
    } cases[] = {{0.25f, 4}, {0.15f, 7}, {10.0f, 4}};
    for (const Case& c : cases) {
        DcTerrain terrain;
        MakeLodTerrain(terrain);
        // No camera is applied in this test, so the view point set here by hand decides the
        // levels.
        terrain.ViewPoint = Vec3(0.25f, 0, -c.d);
        ASSERT_TRUE(terrain.RenderPass(0));
        EXPECT_EQ(terrain.ChunksDrawn, c.chunks) << "distance " << c.d;
        // Each record lists one layer, so layer draws and chunks must agree.
        EXPECT_EQ(terrain.LayerDraws, c.chunks);
    }
}

TEST_F(TerrainTest, ViewPointInsideAChunkSubdividesToTheTopLevel)
{
    DcTerrain terrain;
    MakeLodTerrain(terrain);
    terrain.ViewPoint = Vec3(0.1f, 0, 0.1f);  // inside the box of node (0, 0) at every level
    ASSERT_TRUE(terrain.RenderPass(0));
    // The distance to a box that holds the view point is zero, so the root and the near quarter
    // split. The other quarters are at least 0.4 away and give at most 0.01 / 0.4 = 0.025, under
    // 0.05, so they stay whole: 3 + 4 = 7.
    EXPECT_EQ(terrain.ChunksDrawn, 7);
    // With no error anywhere the root is fine wherever the view point is.
    for (DcTerrainChunk& r : terrain.GetChunks())
        r.Error = 0;
    ASSERT_TRUE(terrain.RenderPass(0));
    // The counter starts again with each pass: it reads 1 here and not 7 + 1. The zero error also
    // has to win over the zero distance of a view point inside the box.
    EXPECT_EQ(terrain.ChunksDrawn, 1);
    // LOD off: everything at the top level.
    terrain.Lod = 0;
    ASSERT_TRUE(terrain.RenderPass(0));
    // All 4 x 4 top-level chunks are drawn, although their errors are still zero from the step
    // before.
    EXPECT_EQ(terrain.ChunksDrawn, 16);
}

TEST_F(TerrainTest, OblongTerrainSplitsTheRootWhateverTheDistance)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("oblong.terrain.xml")));
    // With no error and a far view point nothing but the terrain's shape can force a split. The
    // root covers the full square, half of which lies outside the extent, so it can never be drawn
    // as one chunk.
    for (DcTerrainChunk& r : terrain.GetChunks())
        r.Error = 0;
    terrain.ViewPoint = Vec3(0.5f, 1000, 0.25f);
    ASSERT_TRUE(terrain.RenderPass(0));
    // Level 1 has two nodes inside the extent (z < 0.5).
    EXPECT_EQ(terrain.ChunksDrawn, 2);
}

TEST_F(TerrainTest, ChunkWithoutLayersDrawsNothingButTheLightMap)
{
    DcTerrain terrain;
    MakeLodTerrain(terrain);
    for (DcTerrainChunk& r : terrain.GetChunks())
        r.LayerCount = 0;
    device.ClearCalls();
    ASSERT_TRUE(terrain.RenderPass(0));
    // Chunks are counted when they are chosen, not when they draw: four are counted here and none
    // reaches the device. This terrain was made in memory and has no light map to draw either.
    EXPECT_EQ(terrain.ChunksDrawn, 4);
    EXPECT_EQ(terrain.LayerDraws, 0);
    EXPECT_EQ(device.Count("DrawIndexedPrimitive"), 0);

    // The ramp's light map is drawn over every chunk, after its layers.
    DcTerrain lit;
    ASSERT_TRUE(lit.Load(TerrainPath("ramp.terrain.xml")));
    ASSERT_NE(lit.GetMapTexture(), nullptr);
    for (DcTerrainChunk& r : lit.GetChunks())
        r.LayerCount = 0;
    lit.ViewPoint = Vec3(0.5f, 1000, 0.5f);
    device.ClearCalls();
    ASSERT_TRUE(lit.RenderPass(0));
    // With the layers taken away, the light map's draws are the only ones left, one for each
    // chunk.
    EXPECT_EQ(device.Count("DrawIndexedPrimitive"), lit.ChunksDrawn);
}

TEST_F(TerrainTest, LayersAfterTheFirstAreBiasedAndDoNotWriteDepth)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("ramp.terrain.xml")));
    // Zero errors and a far view point leave the root as the only chunk, so the log holds one draw
    // for each layer and no more.
    for (DcTerrainChunk& r : terrain.GetChunks())
        r.Error = 0;
    terrain.ViewPoint = Vec3(0.5f, 1000, 0.5f);
    device.ClearCalls();
    ASSERT_TRUE(terrain.RenderPass(0));
    ASSERT_EQ(terrain.ChunksDrawn, 1);
    const std::vector<std::string>& calls = device.Calls();
    std::vector<std::string> draws;
    std::string bias, depth;
    // Replays the log, keeping the latest depth bias and depth-write calls, and stores them with
    // each draw. This shows the state in force at the draw and not just that it was set at some
    // time.
    for (const std::string& call : calls) {
        if (call.rfind("SetDepthBias", 0) == 0)
            bias = call;
        // The space after the 1 keeps states whose numbers merely begin with 1 from matching.
        if (call.rfind("SetRenderState 1 ", 0) == 0)
            depth = call;
        if (call.rfind("DrawIndexedPrimitive", 0) == 0)
            draws.push_back(call + " | " + bias + " | " + depth);
    }
    ASSERT_EQ(draws.size(), 3u) << "two layers and the light map";
    // A strip of 702 indices makes 700 triangles. The first layer lays down depth with no bias;
    // later layers repeat the same triangles, so they get a small negative bias, -1 / 2^20, to win
    // the depth test against it.
    EXPECT_EQ(draws[0], "DrawIndexedPrimitive 4 0 700 | SetDepthBias 0 0 | SetRenderState 1 1");
    EXPECT_NE(draws[1].find("SetDepthBias 0 -9.53674e-07 | SetRenderState 1 0"), std::string::npos) << draws[1];
    EXPECT_NE(draws[2].find("SetDepthBias 0 -9.53674e-07 | SetRenderState 1 0"), std::string::npos) << draws[2];
    // The pass gives back depth writes and the bias.
    EXPECT_TRUE(device.GetRenderState(kRsDepthWrite));
}

TEST_F(TerrainTest, SkirtHangsByDistanceTimesSkirtHeight)
{
    DcTerrain terrain;
    MakeFlat(terrain);
    // The expected drop is 0.5 x the default SkirtHeight of 0.1 = 0.05, in normalised height.
    ASSERT_TRUE(terrain.FillChunk(0, 0, 0.5f, 1, 1));
    void* data = nullptr;
    DxVertexBuffer* vb = terrain.GetVertexBuffer();
    ASSERT_TRUE(vb->Lock(&data, 0, 0, kLockReadOnly));
    // Each vertex is 10 floats with the height second. In row 1, column 0 belongs to the skirt
    // ring and column 1 is the first vertex of the surface, so both stand for the same border
    // height apart from the drop.
    const float* v = static_cast<const float*>(data);
    const int n = 19;
    const float edge = v[(1 * n + 0) * 10 + 1];
    const float inner = v[(1 * n + 1) * 10 + 1];
    // Both heights are copied out first, because the locked pointer must not be read after this
    // call.
    vb->Unlock();
    EXPECT_NEAR(inner, 32768.0f / 65535.0f, 1e-6);
    EXPECT_NEAR(inner - edge, 0.05f, 1e-6);
}

// ---- Queries and walking -----------------------------------------------------

TEST_F(TerrainTest, HeightOfAHalfHeightTerrain)
{
    DcTerrain terrain;
    MakeFlat(terrain);
    for (bool interpolate : {false, true})
        for (float x : {0.0f, 10.5f, 63.9f, -50.0f, 500.0f})
            EXPECT_NEAR(terrain.GetHeightAt(x, 17.25f, interpolate), 128.00195f, 1e-4) << x;
}

TEST_F(TerrainTest, InterpolatedCentreOfARisingCellIsHalfHeight)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.CreateTerrain("t", 32, 32, 16, Vec3(0, 0, 0), Vec3(1, 100, 1)));
    // The samples are edited in place, which leaves the chunk records stale. That does no harm
    // here, as the test only asks for heights.
    std::vector<uint16_t>& s = const_cast<std::vector<uint16_t>&>(terrain.GetSamples());
    // Cell (4, 6): corners c (5, 6) and d (5, 7) high.
    std::fill(s.begin(), s.end(), 0);
    s[6 * 33 + 5] = 65535;
    s[7 * 33 + 5] = 65535;
    // The two corners at x = 5 are at 100 and the two at x = 4 are at 0, so the height follows x
    // alone: 0.5 gives 50 and 0.75 gives 75, whichever way the cell is cut into triangles.
    EXPECT_NEAR(terrain.GetHeightAt(4.5f, 6.5f, true), 50.0f, 1e-3);
    EXPECT_NEAR(terrain.GetHeightAt(4.0f, 6.0f, true), 0.0f, 1e-3);
    EXPECT_NEAR(terrain.GetHeightAt(4.75f, 6.5f, true), 75.0f, 1e-3);
}

TEST_F(TerrainTest, WalkabilityComesFromTheNavigationMap)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("flat.terrain.xml")));
    Vec3 min, max;
    terrain.GetBounds(&min, &max);
    EXPECT_TRUE(terrain.IsWalkableAt(min.x + 10, min.z + 10));
    DcTerrainMap& nav = terrain.GetAuxLayer(DcTerrain::kNavLayer).Map;
    // The map holds 64 where one may walk, and 1 blocks. The value is compared with the set value,
    // so a nonzero sample alone does not make a cell passable.
    std::fill(nav.Data.begin(), nav.Data.end(), 1);
    EXPECT_FALSE(terrain.IsWalkableAt(min.x + 10, min.z + 10));
    // Without a map nothing is walkable; missing data counts as blocked.
    nav.Free();
    EXPECT_FALSE(terrain.IsWalkableAt(min.x + 10, min.z + 10));
    // The sevens are a marker: if the call wrote a result, they would be gone.
    Vec3 reached(7, 7, 7);
    EXPECT_FALSE(terrain.TraceWalk(Vec3(1, 0, 1), Vec3(20, 0, 20), &reached));
    EXPECT_EQ(reached.x, 7) << "no map: reached is not written";
}

TEST_F(TerrainTest, TraceWalkStopsAtTheBorderBeforeABlockingCell)
{
    // ramp: 32 x 32 samples, Scale 2, Position 0: local = world / 64. The
    // navigation map is 64 x 64 with columns 40..43 blocking; map column c
    // lies at local c / 63.
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("ramp.terrain.xml")));
    // Turns a map column into world x: 64 columns span 63 steps, stretched over 64 world units.
    // Column 39.5, the border before the band, lies at 39.5 / 63 x 64 = 40.13.
    const auto world = [](float column) { return column / 63.0f * 64.0f; };
    const float z = world(32);  // on map row 32 exactly
    Vec3 reached;
    // All passable.
    EXPECT_TRUE(terrain.TraceWalk(Vec3(world(10), 0, z), Vec3(world(30), 0, z), &reached));
    // Ends on a blocking cell: stops between columns 39 and 40.
    EXPECT_FALSE(terrain.TraceWalk(Vec3(world(10), 0, z), Vec3(world(40), 0, z), &reached));
    EXPECT_NEAR(reached.x, world(39.5f), 1e-3);
    EXPECT_NEAR(reached.z, z, 1e-3);
    // The height at the stopping point comes from the plain lookup, not the interpolated one. On a
    // ramp the two differ, so the flag matters here.
    EXPECT_NEAR(reached.y, terrain.GetHeightAt(reached.x, reached.z, false), 1e-3);
    // Crosses the blocking band.
    EXPECT_FALSE(terrain.TraceWalk(Vec3(world(30), 0, z), Vec3(world(60), 0, z), &reached));
    EXPECT_NEAR(reached.x, world(39.5f), 1e-3);
    // Starts on a blocking cell and leaves it at once: the start is not tested.
    EXPECT_TRUE(terrain.TraceWalk(Vec3(world(43), 0, z), Vec3(world(50), 0, z), &reached));
    // The first step blocks: reached is the start.
    const Vec3 start(world(39), 1, z);
    EXPECT_FALSE(terrain.TraceWalk(start, Vec3(world(45), 0, z), &reached));
    EXPECT_EQ(reached.x, start.x);
    // One column further back, the step from 38 to 39 succeeds, so the result moves from the
    // untouched start to the border at 39.5.
    EXPECT_FALSE(terrain.TraceWalk(Vec3(world(38), 1, z), Vec3(world(45), 0, z), &reached));
    EXPECT_NEAR(reached.x, world(39.5f), 1e-3) << "one cell passed";
    // Coming from the other side the walk meets column 43 first and stops at 43.5, between 44 and
    // 43.
    EXPECT_FALSE(terrain.TraceWalk(Vec3(world(50), 1, z), Vec3(world(43), 0, z), &reached));
    EXPECT_NEAR(reached.x, world(43.5f), 1e-3);
    const Vec3 edge(world(44), 1, z);
    EXPECT_FALSE(terrain.TraceWalk(edge, Vec3(world(30), 0, z), &reached));
    EXPECT_EQ(reached.x, edge.x);
    // The start's y of 1 is handed back as it came and is not replaced by the ground's height,
    // unlike when at least one cell was passed.
    EXPECT_EQ(reached.y, edge.y);
    // Entirely outside the terrain: nothing to test.
    reached = Vec3(7, 7, 7);
    EXPECT_FALSE(terrain.TraceWalk(Vec3(-100, 0, -100), Vec3(-50, 0, -100), &reached));
    EXPECT_EQ(reached.x, 7);
}

// Triangle callback for the queries below. The user pointer must lead to an int, which is added to
// and never cleared, so the caller sets it to zero.
bool Count(const Vec3*, const Vec3&, void* user)
{
    ++*static_cast<int*>(user);
    return true;
}

TEST_F(TerrainTest, BoxAndSphereQueriesFollowTheHeightWindow)
{
    DcTerrain terrain;
    MakeFlat(terrain);  // ground at 128.002
    int n = 0;
    // The box covers the ground in x and z, and only its lowest height of 200 against ground at
    // 128 rules it out. The count stays 0, so the next query can go on using it.
    terrain.ForEachTriangleInBox(Vec3(10, 200, 10), Vec3(20, 300, 20), Count, &n);
    EXPECT_EQ(n, 0) << "a box above the terrain";
    terrain.ForEachTriangleInBox(Vec3(10, 100, 10), Vec3(13, 150, 13), Count, &n);
    EXPECT_GT(n, 0);
    int m = 0;
    terrain.ForEachTriangleInSphere(Vec3(16, 128, 16), 3, Count, &m);
    EXPECT_GT(m, 0);
    int none = 0;
    // The sphere's lowest point is at 397, far above the ground.
    terrain.ForEachTriangleInSphere(Vec3(16, 400, 16), 3, Count, &none);
    EXPECT_EQ(none, 0);
}

TEST_F(TerrainTest, RayHitsTheGroundOnlyWhereLayerZeroCoversIt)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("flat.terrain.xml")));
    Vec3 min, max;
    terrain.GetBounds(&min, &max);
    // The fractions keep the ray away from cell borders, where it could meet two triangles at
    // once.
    const float x = min.x + 20.3f, z = min.z + 30.7f;
    const float ground = terrain.GetHeightAt(x, z, true);
    // No layer 0 at all: everything is a hole.
    EXPECT_EQ(terrain.IntersectRay(Vec3(x, ground + 100, z), Vec3(x, ground - 100, z), nullptr), FLT_MAX);
    ASSERT_TRUE(terrain.AddLayer("base", 2));
    Vec3 hit[3];
    const float d = terrain.IntersectRay(Vec3(x, ground + 100, z), Vec3(x, ground - 100, z), hit);
    // The result is a distance in world units from the start of the ray, 100 above the ground, and
    // not a fraction of the 200-unit segment.
    EXPECT_NEAR(d, 100, 1e-2);
    // A hole punched into layer 0's map under the point.
    DcTerrainMap& map = terrain.GetLayer(0)->Map;
    // Samples of 1 in layer 0's map mean uncovered, so the ground is still there but rays pass
    // through it.
    std::fill(map.Data.begin(), map.Data.end(), 1);
    EXPECT_EQ(terrain.IntersectRay(Vec3(x, ground + 100, z), Vec3(x, ground - 100, z), nullptr), FLT_MAX);
    // Normals face up on the flat ground.
    const Vec3 normal = terrain.GetGroundNormal(x, z);
    EXPECT_GT(normal.y, 0);
    EXPECT_NEAR(normal.x, 0, 1e-3);
}

// ---- River ---------------------------------------------------------------------

TEST_F(TerrainTest, RiverCellsComeFromTheWaterMap)
{
    DcRiver river;
    // The single set bit is the high bit of byte 0: column 0 of stored row 0. Rows are stored last
    // first, so it becomes river row 1 and its cell begins at 1 x 50 = 50. The box ends at 2 x 50
    // = 100.
    river.Build(8, 2, {0x80, 0x00});
    ASSERT_EQ(river.GetCellCount(), 1);
    EXPECT_EQ(river.GetCells()[0].first, 0);
    EXPECT_EQ(river.GetCells()[0].second, 50) << "stored row 0 is river row 1";
    EXPECT_EQ(river.GetVertexBytes(), 192);
    EXPECT_EQ(river.GetBox().Max().z, 100);

    DcRiver empty;
    empty.Build(8, 2, {0x00, 0x00});
    EXPECT_EQ(empty.GetCellCount(), 0);
    EXPECT_EQ(empty.GetVertexBuffer(), nullptr);
    // Clearing the log first leaves only what Render does; with no cells it must return without
    // touching the device or its null vertex buffer.
    device.ClearCalls();
    empty.Render();
    EXPECT_TRUE(device.Calls().empty());

    DcRiver shortMap;
    // 8 x 4 bits need 4 bytes and only 2 are given. Every bit is set, so reading what is there
    // would have produced cells.
    shortMap.Build(8, 4, {0xFF, 0xFF});
    EXPECT_EQ(shortMap.GetCellCount(), 0) << "a map shorter than its sizes builds nothing";
}

TEST_F(TerrainTest, RiverScrollWrapsWithinFour)
{
    DcRiver river;
    river.Layer1.UVSpeed[0] = 0.5f;
    river.Layer1.UVScale[0] = 2;
    river.Update(5);
    const Matrix* m = river.Layer1.Material->GetTextureTransform(0);
    ASSERT_NE(m, nullptr);
    // 0.5 x 5 seconds x scale 2 = 5, which wraps past 4 to 1. The offset sits in the third row of
    // the matrix, and the second axis has no speed and stays at 0.
    EXPECT_FLOAT_EQ((*m)(2, 0), 1.0f);
    EXPECT_FLOAT_EQ((*m)(2, 1), 0.0f);
}

TEST_F(TerrainTest, TerrainRiverDrawsItsOwnLayersWithoutShaders)
{
    // The capture has to exist before the load, which is when the line about the missing texture
    // is written.
    DebugOutput::Capture log;
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("ramp.terrain.xml")));
    DcRiver* river = terrain.GetRiver();
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(river->Height, 3);
    ASSERT_EQ(river->GetCellCount(), 1);
    EXPECT_EQ(river->GetCells()[0].second, 50);
    EXPECT_TRUE(log.Contains("sRiverLayer: Read texture missing_water.png failed.\n"));
    // The water effect has no diffuse map: the mesh set-up fails quietly and
    // the river draws layer 1 only (layer 2 has no texture).
    device.ClearCalls();
    ASSERT_TRUE(terrain.RenderPass(1));
    // One cell is two triangles in one draw. A second layer or the water mesh would change the
    // count.
    EXPECT_EQ(device.Count("DrawPrimitive 3 0 2"), 1);
    terrain.UpdateRiver(5);
    EXPECT_FLOAT_EQ((*river->Layer1.Material->GetTextureTransform(0))(2, 0), 1.0f);
    // Checked before the diffuse map is set, because the same log is searched for the shader line
    // further down.
    EXPECT_FALSE(log.Contains("CreateShaderProgram"));

    // With a diffuse map the water asks for its shader program, fails with
    // its line, and the river still draws its own layer.
    terrain.GetWaterEffect()->SetDiffuseMap(textures->GetTexture("world_blue.png"));
    device.ClearCalls();
    ASSERT_TRUE(terrain.RenderPass(1));
    // The failure of the water mesh must not stop the pass: the river's own draw is still counted
    // once afterwards.
    EXPECT_TRUE(log.Contains("DxWaterEffect::BeginRenderMesh() CreateShaderProgram failed.\n"));
    EXPECT_EQ(device.Count("DrawPrimitive 3 0 2"), 1);
}

TEST_F(TerrainTest, OddWaterMapBuildsFromItsBits)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("oddwater.terrain.xml")));
    ASSERT_NE(terrain.GetRiver(), nullptr);
    // 5 x 3 bits: (4, row 0) and (0, row 2) set.
    EXPECT_EQ(terrain.GetRiver()->GetCellCount(), 2);
}

// ---- Water layer ---------------------------------------------------------------

TEST_F(TerrainTest, WaterMeshSetUpFailsWithARateLimitedLine)
{
    DebugOutput::Capture log;
    DxWaterEffect water;
    const Matrix identity;
    EXPECT_FALSE(water.BeginRenderMesh(identity));
    EXPECT_FALSE(log.Contains("CreateShaderProgram")) << "no diffuse map: no shader request";
    water.SetDiffuseMap(textures->GetTexture("world_blue.png"));
    for (int i = 0; i < 3 * DxWaterEffect::kShaderLineEvery; ++i)
        EXPECT_FALSE(water.BeginRenderMesh(identity));
    // Every call with a diffuse map asks for the shader again, and only the log line is held back.
    // The first call, made without a map, is not counted.
    EXPECT_EQ(water.GetShaderRequests(), 3 * DxWaterEffect::kShaderLineEvery);
    const std::string text = log.Text();
    size_t lines = 0;
    // Each search starts one character past the last match, so a line is counted once. One line
    // for every kShaderLineEvery requests makes three.
    for (size_t at = text.find("DxWaterEffect::BeginRenderMesh() CreateShaderProgram failed.\n"); at != std::string::npos;
         at = text.find("DxWaterEffect::BeginRenderMesh()", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);
}

TEST_F(TerrainTest, WaterEffectReadsItsKeys)
{
    DcTerrain terrain;
    ASSERT_TRUE(terrain.Load(TerrainPath("ramp.terrain.xml")));
    DxWaterEffect* water = terrain.GetWaterEffect();
    EXPECT_EQ(water->WaveHeight, 2);
    EXPECT_EQ(water->Opacity, 0.5f);
    EXPECT_EQ(water->Reflectivity, 0.75f);
    EXPECT_EQ(water->WaterLevel, 3);
    EXPECT_EQ(water->uvMoveDir[1], 0.25f);
    EXPECT_EQ(water->WaveLength, 4) << "missing keys keep their defaults";
    EXPECT_EQ(water->GetDiffuseMapName(), "");
    // Without a diffuse map there is no reflection pass.
    EXPECT_FALSE(water->BeginReflection());
    // Passing no camera is allowed here, since a water without a diffuse map has no reflection to
    // draw.
    EXPECT_FALSE(terrain.RenderWaterReflection(nullptr));
}

// ---- The scene's terrain ---------------------------------------------------------

TEST_F(TerrainTest, SceneLoadsItsTerrainAndHandsOnTheMapTexture)
{
    MarkupNode node;
    ASSERT_TRUE(node.ParseXml("<Area><Name>hills</Name><Terrain>" + TerrainPath("ramp.terrain.xml") +
                              "</Terrain></Area>"));
    {
        Area scene;
        ASSERT_TRUE(scene.Load(node));
        ASSERT_NE(scene.Terrain, nullptr);
        EXPECT_EQ(scene.GetWorld(), scene.Terrain);
        EXPECT_EQ(GetTerrainMapTexture(), scene.Terrain->GetMapTexture());
        EXPECT_NE(GetTerrainMapTexture(), nullptr);
        // The update step scrolls the river.
        scene.UpdateTerrain(5);
        EXPECT_FLOAT_EQ((*scene.Terrain->GetRiver()->Layer1.Material->GetTextureTransform(0))(2, 0), 1.0f);
        MarkupNode saved("Area");
        scene.Save(saved);
        ASSERT_NE(saved.FindChild("Terrain"), nullptr);
        // Only the end of the path is looked for, so the test does not depend on how the directory
        // part is written out.
        EXPECT_NE(saved.FindChild("Terrain")->Value().find("ramp.terrain.xml"), std::string::npos);
        EXPECT_EQ(saved.FindChild("P2W"), nullptr);
        // No camera: no reflection.
        EXPECT_FALSE(scene.RenderTerrainReflection());
    }
    EXPECT_EQ(GetTerrainMapTexture(), nullptr) << "the scene gives the map texture back";

    // A terrain that does not load leaves the scene an empty BSP world.
    MarkupNode broken;
    ASSERT_TRUE(broken.ParseXml("<Area><Terrain>" + TerrainPath("short.terrain.xml") + "</Terrain></Area>"));
    Area scene;
    // Loading the area still succeeds when its terrain does not, so a caller has to look at the
    // Terrain pointer to learn of it. GetWorld is not null in either case.
    ASSERT_TRUE(scene.Load(broken));
    EXPECT_EQ(scene.Terrain, nullptr);
    ASSERT_NE(scene.GetWorld(), nullptr);
    EXPECT_FALSE(scene.RenderTerrainReflection());
}

TEST_F(TerrainTest, SceneOverAFlatTerrainWalksAndPicksThroughItsQueries)
{
    // flat: every sample 0x8000 (height 128.00195), navigation 64
    // everywhere, no layer 0, so every ray falls through a hole.
    MarkupNode node;
    ASSERT_TRUE(node.ParseXml("<Area><Terrain>" + TerrainPath("flat.terrain.xml") + "</Terrain></Area>"));
    Area scene;
    ASSERT_TRUE(scene.Load(node));
    ASSERT_NE(scene.Terrain, nullptr);
    EXPECT_EQ(scene.NavMesh, nullptr);
    // The entity is handed to the scene by AdoptChild, and the test does not delete it.
    auto* walker = new Entity();
    walker->Walkable = true;
    walker->AlignToGround = true;
    scene.AdoptChild(walker);
    // The walker starts at y = 0, well under the ground at 128, so its height after the update can
    // only come from the terrain query.
    walker->SetPosition(Vec3(20, 0, 30));
    // No camera: the frame updates and draws nothing, safely.
    scene.Update(0.05f);
    device.ClearCalls();
    scene.Render();
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_NEAR(walker->GetPosition().y, 128.00195f, 1e-3);
    const Matrix m = walker->GetTransform();
    EXPECT_NEAR(m(1, 0), 0, 1e-4) << "upright on flat ground";
    EXPECT_GT(m(1, 1), 0);

    // Walkable everywhere, but a hole for rays: no ground to pick.
    const Vec3 top(20.3f, 300, 30.7f), bottom(20.3f, -10, 30.7f);
    EXPECT_EQ(scene.PickRay(top, bottom, Area::kPickGround | Area::kPickWorld).Kind, Area::kPickedNothing);
    // Adding layer 0 closes the hole, and the same ray now hits. Nothing else changes between the
    // two picks.
    ASSERT_TRUE(scene.Terrain->AddLayer("base", 2));
    const Area::PickResult ground = scene.PickRay(top, bottom, Area::kPickGround | Area::kPickWorld);
    EXPECT_EQ(ground.Kind, Area::kPickedGround) << "ground keeps a hit at the world's distance";
    EXPECT_NEAR(ground.Point.y, 128.00195f, 0.05f);
    // Walking reads the navigation map and not the layers. Its last argument may be null when the
    // stopping point is not wanted.
    EXPECT_TRUE(scene.TraceWalk(Vec3(5, 0, 5), Vec3(60, 0, 60), nullptr));
    scene.RemoveAll();
}

}  // namespace
