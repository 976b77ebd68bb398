#include <benchmark/benchmark.h>

#include <vector>

#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/timer.h"

namespace {

// N controls of 40 x 30 in a grid over 1920 x 1080, all in one manager.
struct Screenful {
    explicit Screenful(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto c = RefPtr<Control>::Adopt(new Control);
            c->Left = (i * 47) % 1880;
            c->Top = ((i * 47) / 1880 * 37) % 1050;
            c->Width = 40;
            c->Height = 30;
            manager.AddControl(c.Get());
            controls.push_back(c);
        }
    }
    ControlManager manager;
    std::vector<RefPtr<Control>> controls;
};

// A pointer sweeping across the screen: hit testing, hover and the move slot.
void BM_PointerMove(benchmark::State& state)
{
    Screenful screen(static_cast<int>(state.range(0)));
    int x = 0;
    for (auto _ : state) {
        x = (x + 7) % 1920;
        screen.manager.PointerMove(x, (x * 3) % 1080);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointerMove)->Arg(50)->Arg(200)->Arg(1000);

// One frame without a display: the list copy and every control's update.
void BM_DrawAllFrame(benchmark::State& state)
{
    Screenful screen(static_cast<int>(state.range(0)));
    for (auto _ : state)
        screen.manager.DrawAll();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawAllFrame)->Arg(50)->Arg(200)->Arg(1000);

// A click: press, release, focus, click slots.
void BM_Click(benchmark::State& state)
{
    Screenful screen(200);
    for (auto _ : state) {
        screen.manager.PointerDown(0, 10, 10);
        screen.manager.PointerUp(0, 10, 10);
    }
}
BENCHMARK(BM_Click);

class NopTimer : public Timer {
public:
    NopTimer() : Timer(ModeRepeat, 0.016f) {}

protected:
    bool OnTimer() override { return true; }
};

void BM_TimerUpdate(benchmark::State& state)
{
    NopTimer timer;
    timer.Start();
    for (auto _ : state)
        timer.Update();
}
BENCHMARK(BM_TimerUpdate);

}  // namespace
