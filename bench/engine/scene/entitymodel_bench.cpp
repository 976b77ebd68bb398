// EntityModel::Render of 50 copies of one model (the textured cube) on the
// recording device: our CPU time per frame, without the GL driver's.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/device/debugoutput.h"
#include "engine/scene/entitymodel.h"
#include "support/recordingdxdevice.h"

namespace {

void BM_EntityModelRender50Copies(benchmark::State& state)
{
    RecordingDxDevice device;
    device.Init(nullptr);
    DebugOutput::Capture quiet;  // the cube's texture is not looked up here
    EntityModel model;
    if (!model.Load(std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/model_cube.mdl")) {
        state.SkipWithError("model not loaded");
        return;
    }
    std::vector<std::unique_ptr<EntityModel>> copies;
    for (int i = 0; i < 50; ++i) {
        copies.push_back(std::make_unique<EntityModel>(model));
        copies.back()->EnableViewTest = false;
        copies.back()->SetPosition(Vec3(static_cast<float>(i % 10) * 3, 0, static_cast<float>(i / 10) * 3));
        copies.back()->Opacity = i % 2 ? 0.5f : 1.0f;
    }
    for (auto _ : state) {
        device.ClearCalls();
        for (auto& copy : copies)
            copy->Render();
    }
    state.counters["calls"] = static_cast<double>(device.Calls().size());
}
BENCHMARK(BM_EntityModelRender50Copies)->Unit(benchmark::kMicrosecond);

}  // namespace
