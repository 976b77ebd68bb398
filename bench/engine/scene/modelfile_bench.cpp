// Loading a model of 50,000 vertices and 99,000 faces (a grid with normals
// and one coordinate set) from memory: ms per load, the sort and vertex-cache
// ordering of the unlock included.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/device/dcgeometry.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dcframe.h"
#include "engine/scene/dcmeshserializer.h"
#include "support/recordingdxdevice.h"

namespace {

// Builds the grid through the normal geometry interface and serialises it, so the benchmark needs
// no model file on disk. A device must already be initialised, as LoadModel does first.
std::vector<uint8_t> GridModel()
{
    const int w = 250, h = 200;  // 50,000 vertices
    auto* g = new DcGeometry();
    g->Create(w * h, (w - 1) * (h - 1) * 2, DcGeometry::kNormals | DcGeometry::kLit | DcGeometry::kTexCoords0);
    g->AddMaterials(2);
    g->Lock(DcGeometry::kLockAll);
    int f = 0;
    for (int y = 0; y + 1 < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) {
            const uint32_t a = y * w + x, b = a + 1, c = a + w, d = c + 1;
            g->SetFace(f, a, c, b);
            // Materials alternate in bands 16 cells wide: x = 0 to 15 gets 0, x = 16 to 31 gets 1.
            // Only this line advances f, so indices and material go to the same face.
            g->GetFaceMaterials()[f++] = (x / 16) % 2;
            g->SetFace(f, b, c, d);
            g->GetFaceMaterials()[f++] = (x / 16) % 2;
        }
    }
    float* uv = g->GetTexCoords(0);
    DcMorphTarget* t = g->GetMorphTarget(0);
    t->Lock(false);
    float* p = t->GetPositions();
    float* n = t->GetNormals();
    for (int v = 0; v < w * h; ++v) {
        p[v * 3] = static_cast<float>(v % w);
        p[v * 3 + 1] = 0;
        p[v * 3 + 2] = static_cast<float>(v / w);
        n[v * 3 + 1] = 1;
        // Dividing by the vertex count keeps coordinates below 1: the last column gets 249 / 250 =
        // 0.996.
        uv[v * 2] = p[v * 3] / w;
        uv[v * 2 + 1] = p[v * 3 + 2] / h;
    }
    t->Unlock();
    g->Unlock();
    DcClump clump;
    clump.SetFrameHierarchy(new DcFrame());
    auto* atomic = new DcAtomic();
    atomic->SetGeometry(g);
    atomic->SetFrame(clump.GetFrameHierarchy());
    clump.AddAtomic(atomic);
    // The atomic holds the geometry now, so the creator's reference can go.
    g->Release();
    DcMeshSerializer writer(&clump);
    DcSerializer::OutputStream out;
    writer.WriteToStream(out);
    return out.Bytes();
}

void LoadModel(benchmark::State& state)
{
    RecordingDxDevice device;
    device.Init(nullptr);
    // Made once, outside the loop, so building and writing the model are not timed.
    const std::vector<uint8_t> file = GridModel();
    for (auto _ : state) {
        // A new clump per iteration makes each load start empty; its destruction falls within the
        // measured time.
        DcClump clump;
        DcMeshSerializer reader(&clump);
        benchmark::DoNotOptimize(reader.ReadFromMemory(file.data(), file.size()));
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(LoadModel)->Unit(benchmark::kMillisecond);

}  // namespace
