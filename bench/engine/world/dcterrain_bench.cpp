/*
 * Times drawing a terrain and a field of grass, and asking the terrain for a height or for
 * walkability at a point. One scene, built on first use, serves all four benchmarks, so its setup
 * stays out of their loops. Its ok flag turns true only at the end of the constructor; when the
 * context or the terrain cannot be made it stays false and each benchmark skips.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench/engine/scene/glscene.h"
#include "engine/device/dctexture.h"
#include "engine/device/meshmaterial.h"
#include "engine/world/dcterrain.h"
#include "engine/world/dxgrassvertextank.h"

namespace {

// A 257 x 257-sample terrain of rolling hills with four layers, each
// covering its own bands, seen at an angle from above on a 1920 x 1080
// context.
struct TerrainScene : GlScene {
    DcTerrain terrain;
    bool ok = false;

    TerrainScene()
    {
        if (!Create(1920, 1080))
            return;
        if (!terrain.CreateTerrain("bench", 256, 256, 16, Vec3(0, 0, 0), Vec3(8, 400, 8)))
            return;
        // The heights are written in place through the const accessor, before ComputeNormals and
        // BuildChunkData run. 256 cells need 257 samples a side, hence the row stride of 257.
        // Values stay between 20768 and 44768, which fits 16 bits.
        auto& samples = const_cast<std::vector<uint16_t>&>(terrain.GetSamples());
        for (int z = 0; z <= 256; ++z)
            for (int x = 0; x <= 256; ++x)
                samples[z * 257 + x] =
                    static_cast<uint16_t>(32768 + 12000 * std::sin(x * 0.07) * std::cos(z * 0.05));
        const uint32_t colors[4] = {0xFF3080C0u, 0xFF40A040u, 0xFF808080u, 0xFFC0C0F0u};
        for (int i = 0; i < 4; ++i) {
            terrain.AddLayer("layer", 2);
            DcTerrainLayer* layer = terrain.GetLayer(i);
            DcTerrainMap& map = layer->Map;
            // Layer 0 covers everything; layers 1 to 3 lie over it in diagonal bands 64 wide. At x
            // 100, z 50 the sum 150 / 64 is 2, so only layer 2 gets 200 there.
            for (int z = 0; z < map.Height; ++z)
                for (int x = 0; x < map.Width; ++x)
                    map.Data[z * map.Width + x] = i == 0 ? 255 : (((x + z) / 64) % 4 == i ? 200 : 0);
            auto texture = RefPtr<DxTexture>::Adopt(device->CreateTexture());
            texture->Create(1, 1, 1, kFmtRGBA8, 0);
            texture->UpdateLevel(0, 1, 1, kFmtRGBA8, 4, &colors[i]);
            layer->Texture = RefPtr<DcTexture>::Adopt(new DcTexture());
            layer->Texture->Attach(texture.Get(), "layer");
        }
        terrain.CreateLayerTextures(true);
        terrain.ComputeNormals();
        terrain.BuildChunkData(true);
        // 256 cells of 8 make the terrain 2048 wide, so x 1024 is its middle, and the eye stands
        // 50 before its near edge.
        camera.Eye = Vec3(1024, 300, -50);
        camera.Target = Vec3(1024, 0, 700);
        camera.ZNear = 5;
        camera.ZFar = 10000;
        camera.UpdateView();
        camera.Apply(true);
        ok = true;
    }
};

TerrainScene& Scene()
{
    // Made once and never deleted. A scene that failed is not tried again: later calls return the
    // same object with ok still false.
    static TerrainScene* scene = new TerrainScene();
    return *scene;
}

void BM_TerrainFrame(benchmark::State& state)
{
    TerrainScene& s = Scene();
    if (!s.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const double cpu = s.DrawFrames(state, [&] { s.terrain.Render(); });
    state.counters["chunks"] = s.terrain.ChunksDrawn;
    state.counters["layer_draws"] = s.terrain.LayerDraws;
    state.counters["submit_cpu_ms"] = cpu;
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond);

void BM_GetHeightAt(benchmark::State& state)
{
    TerrainScene& s = Scene();
    if (!s.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // The two factors scatter the points in the same order on each run: i = 100 gives x 3700 %
        // 2048 = 1652 and z 5300 % 2048 = 1204.
        const float x = static_cast<float>((i * 37) % 2048), z = static_cast<float>((i * 53) % 2048);
        benchmark::DoNotOptimize(s.terrain.GetHeightAt(x, z, true));
        ++i;
    }
}
BENCHMARK(BM_GetHeightAt)->Unit(benchmark::kNanosecond);

void BM_IsWalkableAt(benchmark::State& state)
{
    TerrainScene& s = Scene();
    if (!s.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const float x = static_cast<float>((i * 37) % 2048), z = static_cast<float>((i * 53) % 2048);
        benchmark::DoNotOptimize(s.terrain.IsWalkableAt(x, z));
        ++i;
    }
}
BENCHMARK(BM_IsWalkableAt)->Unit(benchmark::kNanosecond);

// 50,000 blades on a 250 x 200 grid in front of the same camera.
void BM_GrassFrame(benchmark::State& state)
{
    TerrainScene& s = Scene();
    if (!s.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    // Static, so the blades are built once even when the library calls this function several times
    // to settle the iteration count. It comes after the ok check, when the context exists.
    static DxGrassVertexTank* tank = [] {
        auto* t = new DxGrassVertexTank();
        std::vector<Matrix> blades;
        for (int j = 0; j < 200; ++j)
            for (int i = 0; i < 250; ++i) {
                Matrix m;
                // Only x and z are set: blades stand 5 apart, x from 400 to 1645 and z from 100 to
                // 1095.
                m(3, 0) = 400 + i * 5.0f;
                m(3, 2) = 100 + j * 5.0f;
                blades.push_back(m);
            }
        t->AddBlades(blades);
        t->Finalize();
        return t;
    }();
    const double cpu = s.DrawFrames(state, [] { tank->Draw(); });
    state.counters["blades"] = tank->GetBladesDrawn();
    state.counters["submit_cpu_ms"] = cpu;
}
BENCHMARK(BM_GrassFrame)->Unit(benchmark::kMillisecond);

}  // namespace
