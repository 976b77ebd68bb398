/*
 * Times writing a world to a memory stream and reading it back. One world is built on first use
 * and written once into an image; the read benchmark loads those bytes again and again, and both
 * use their length for the throughput figure. The recording device is set up before the world is
 * filled and lives as long as it does.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "engine/world/dcworld.h"
#include "engine/world/dcworldserializer.h"
#include "support/recordingdxdevice.h"

namespace {

constexpr int kTanks = 10;
constexpr int kGrid = 50;  // 50 x 50 quads = 5,000 triangles per tank

// 50,000 triangles with normals, colours and one uv set, in ten tanks under
// a root with ten leaves: a world file of about 1.5 MB.
struct FileWorld {
    RecordingDxDevice device;
    DcWorld world;
    DcSerializer::OutputStream image;

    FileWorld()
    {
        device.Init(nullptr);
        world.Create(Vec3(-1000, -50, 0), Vec3(1000, 50, 7000));
        world.AddMaterials(1);
        world.SetVertexTankCount(kTanks, kWorldColor | kWorldNormal | kWorldTex1);
        DcWorldSector* parent = world.GetRoot();
        const int side = kGrid + 1;
        for (int t = 0; t < kTanks; ++t) {
            DcWorldVertexTank* tank = world.GetVertexTank(t);
            tank->Create(side * side, 0);
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i) {
                    // v runs from 0 to 2600 and is also the colour's low bits, so each vertex of a
                    // tank has its own colour under a full alpha.
                    const int v = j * side + i;
                    tank->GetPositions()[v] = Vec3(-1000.0f + 200.0f * t + 4.0f * i, 10.0f * std::sin(0.3f * (i + j)),
                                                   200.0f + 120.0f * j);
                    tank->GetNormals()[v] = Vec3(0, 1, 0);
                    tank->GetColors()[v] = 0xFF000000u | static_cast<uint32_t>(v);
                    // Two floats per vertex, each from 0 to 1 across the patch: i 25 gives 0.5.
                    // The cast keeps the division from being done in integers.
                    tank->GetTexCoords(0)[v * 2] = static_cast<float>(i) / kGrid;
                    tank->GetTexCoords(0)[v * 2 + 1] = static_cast<float>(j) / kGrid;
                }
            tank->Lock();
            tank->Unlock();
            // The leaf is child 0 of the current parent, and the next parent becomes child 1, so
            // the tree is a chain: the tenth leaf lies ten levels below the root. The last tank
            // adds no further parent, which would have stayed empty.
            DcWorldSector* leaf = parent->MakeChild(0);
            leaf->Box = world.GetRoot()->Box;
            if (t + 1 < kTanks) {
                parent = parent->MakeChild(1);
                parent->Box = world.GetRoot()->Box;
            }
            leaf->SetFaceTankCount(1);
            DcWorldFaceTank* faces = leaf->FaceTanks[0].get();
            faces->Create(kGrid * kGrid * 2, t);
            uint16_t* at = faces->Indices.data();
            for (int j = 0; j < kGrid; ++j)
                for (int i = 0; i < kGrid; ++i) {
                    // The last quad, j 49 and i 49, has corners 2548, 2549, 2599 and 2600, the
                    // last vertex of the tank.
                    const uint16_t a = static_cast<uint16_t>(j * side + i);
                    const uint16_t b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + side);
                    const uint16_t d = static_cast<uint16_t>(c + 1);
                    *at++ = a, *at++ = c, *at++ = b;
                    *at++ = b, *at++ = c, *at++ = d;
                }
        }
        DcWorldSerializer writer(&world);
        writer.WriteToStream(image);
    }
};

FileWorld& Shared()
{
    static FileWorld* world = new FileWorld();
    return *world;
}

void BM_WorldFileWrite(benchmark::State& state)
{
    FileWorld& w = Shared();
    for (auto _ : state) {
        // A new writer and an empty stream each time, so the growth of the output buffer is part
        // of the figure.
        DcWorldSerializer writer(&w.world);
        DcSerializer::OutputStream out;
        if (!writer.WriteToStream(out))
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(out.Bytes().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(w.image.Bytes().size()));
}
BENCHMARK(BM_WorldFileWrite)->Unit(benchmark::kMillisecond);

void BM_WorldFileRead(benchmark::State& state)
{
    FileWorld& w = Shared();
    for (auto _ : state) {
        // Drops the device calls recorded by the load before, so the record does not grow with the
        // iterations.
        w.device.ClearCalls();
        // Built and destroyed within the iteration, so the time covers tearing the world down as
        // well as reading it.
        DcWorld world;
        world.MakeRoot();
        DcWorldSerializer reader(&world);
        // The tank count is checked too, so a read that reports success but brings back another
        // number of tanks counts as failed.
        if (!reader.ReadFromMemory(w.image.Bytes().data(), w.image.Bytes().size()) ||
            world.GetVertexTankCount() != kTanks)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(w.image.Bytes().size()));
}
BENCHMARK(BM_WorldFileRead)->Unit(benchmark::kMillisecond);

}  // namespace
