// A market screen's frame with its effects on the software renderer: a full
// 2-D frame (clear and a screenful of panels), two fire frames and two wind
// sweeps updated and drawn over it, at 1280 x 720 and 1920 x 1080. Real time
// is the frame's (the read-back waits for the drawing); CPU time is this
// thread's share.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Vexo/base/random15.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/ui/control.h"
#include "engine/device/dxglesdevice.h"
#include "engine/device/glextensions.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/prtsystem.h"
#include "engine/scene/pxobjectlist.h"
#include "engine/scene/templatelibrary.h"
#include "platform/headlessgl.h"
#include "source/frame/fireframescene.h"
#include "source/frame/windblowscene.h"

namespace {

// Gives the effect scenes a rectangle to work from. The bench sets its four bounds and passes its
// address to PlaceAlongRect or Setup, but never opens or draws the panel itself.
class Panel : public Control {
public:
    ~Panel() override = default;
};

// Each run builds its own GL context, display, device, textures and effect templates, and undoes
// them at the end, so the four argument sets share nothing left by an earlier one. gl is declared
// first and so destroyed last, which keeps the context alive through the whole teardown.
void BM_EffectFrame(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool effects = state.range(2) != 0;  // 0: the 2-D frame alone, for comparison
    HeadlessGL gl;
    if (!gl.Create(w, h, 0)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    SetGlProcLookup(&HeadlessGL::ProcAddress);
    glesDisplay display;
    display.Init(nullptr, w, h);
    ShapeDisplay::SetCurrent(&display);
    auto device = std::make_unique<DxGlesDevice>();
    device->Init(nullptr);
    device->SetSize(w, h);
    auto textures = std::make_unique<TextureManager>();
    TextureManager::SetGlobal(textures.get());
    RegisterPrototype(new PxObjectList());
    RegisterPrototype(new PrtSystem(100));
    Area* scene = new Area();
    FxScene::SetGlobalScene(scene);
    LoadTemplateFile(std::string(MEDIA_DIR) + "/fx/fx.xml");
    // A fixed seed starts every run from the same random sequence, so particle numbers can be
    // compared between runs.
    Random15::SeedGlobal(3);
    {
        // Declared before the scenes and so destroyed after them, as the wind scenes are given the
        // panels' addresses. The enclosing block ends both before the global scene and templates
        // go.
        Panel five, wind1, wind2;
        five.Left = w / 10;
        five.Top = h / 6;
        five.Width = w / 3;
        five.Height = h / 4;
        wind1.Left = w / 2;
        wind1.Top = h / 8;
        wind1.Width = w * 2 / 5;
        wind1.Height = h / 3;
        wind2.Left = w / 2;
        wind2.Top = h / 2;
        wind2.Width = w * 2 / 5;
        wind2.Height = h / 3;
        FireFrameScene fires[2] = {FireFrameScene(0), FireFrameScene(1)};
        WindBlowScene winds[2];
        for (auto& f : fires) {
            f.Init();
            f.Start(-1);
        }
        winds[0].Init();
        winds[0].Setup(&wind1, 0, 1);
        winds[0].Start(-1);
        winds[1].Init();
        winds[1].Setup(&wind2, 1, 4);
        winds[1].Start(-1);
        // Into full flow before measuring.
        for (int i = 0; i < 60; ++i)
            for (auto& f : fires) {
                // Sixty steps of 1/60 make one simulated second. This runs with effects off too,
                // so the particle counter is filled in that case as well.
                f.PlaceAlongRect(&five);
                f.Update(1.0f / 60);
            }
        for (auto _ : state) {
            display.Begin2D();
            display.Clear(0xFF261C1Bu);
            for (int y = 0; y < h; y += 40)
                for (int x = 0; x < w; x += 160) {
                    // The low six bits of x + y vary the blue byte from 0x30 up to 0x6F at most,
                    // without a carry into green. At x = 160, y = 40 the sum 200 leaves 8, giving
                    // 0x38.
                    display.SetColor(0xFF303030u + static_cast<uint32_t>((x + y) & 0x3F));
                    display.FillRect(x + 2, y + 2, 156, 36);
                }
            for (auto& f : fires) {
                if (!effects)
                    break;
                f.PlaceAlongRect(&five);
                // A fixed step, not the measured time, so a slow renderer simulates as much per
                // frame as a fast one.
                f.Update(1.0f / 60);
                f.Render();
            }
            for (auto& wd : winds) {
                if (!effects)
                    break;
                wd.Place(1, 0);
                wd.Update(1.0f / 60);
                wd.Render();
            }
            display.End2D();
            benchmark::DoNotOptimize(gl.ReadPixel(0, 0));
        }
        state.counters["particles"] = 0;
        for (auto& f : fires)
            for (int i = 0; i < 4; ++i)
                if (auto* p = dynamic_cast<PrtSystem*>(f.GetEffect(i)))
                    state.counters["particles"] += p->GetLiveCount();
    }
    FxScene::SetGlobalScene(nullptr);
    scene->Release();
    // Purges again as long as a pass lowers the count. A pass that removes nothing ends the loop,
    // so a template still in use cannot make it spin forever.
    while (TemplateLibrary::Count() > 0) {
        const int before = TemplateLibrary::Count();
        TemplateLibrary::PurgeUnused();
        if (TemplateLibrary::Count() == before)
            break;
    }
    ClearPrototypes();
    textures.reset();
    device.reset();
    ShapeDisplay::SetCurrent(nullptr);
    display.Shutdown();
}
// The arguments are width, height and the effects switch. Subtracting the 0 run from the 1 run at
// the same size gives the cost of the effects.
BENCHMARK(BM_EffectFrame)
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
