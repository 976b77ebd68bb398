// Screen manager costs: posted events delivered by one frame, and the
// per-frame update of many visible screens.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Vexo/ui/ui.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"

namespace {

class BenchUI : public UI {
public:
    explicit BenchUI(const std::string& name) : UI(name) {}
    const char* GetClassName() const override { return "BenchUI"; }
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<BenchUI>(GetName()); }
    void OnEvent(const UIEvent& event, bool* handled) override
    {
        ++heard;
        *handled = event.id == handles;
    }
    void Update(float) override { ++frames; }

    int handles = -1;
    long heard = 0;
    long frames = 0;
};

// A manager with count loaded, visible screens of one panel each.
struct Screens {
    explicit Screens(int count)
    {
        char folder[] = "/tmp/morv-uibench-XXXXXX";
        if (mkdtemp(folder))
            dir = folder;
        layout = dir + "/screen.xml";
        if (FILE* f = std::fopen(layout.c_str(), "wb")) {
            std::fputs("<YRProject><Objects><Object><Name>P</Name><Type>2</Type><Property>"
                       "<Left>10</Left><Top>10</Top><Width>100</Width><Height>50</Height>"
                       "</Property></Object></Objects></YRProject>",
                       f);
            std::fclose(f);
        }
        UIManager::SetCurrent(nullptr);
        manager = std::make_unique<UIManager>();
        manager->SetScreenSize(1920, 1080);
        for (int i = 0; i < count; ++i) {
            auto* ui = new BenchUI("S" + std::to_string(i));
            ui->Load(layout);
            ui->SetVisible(true);
            screens.push_back(ui);
        }
    }
    ~Screens()
    {
        manager.reset();
        std::remove(layout.c_str());
        rmdir(dir.c_str());
    }

    std::string dir;
    std::string layout;
    std::unique_ptr<UIManager> manager;
    std::vector<BenchUI*> screens;
};

// 1,000 posted events per frame; the last of 10 screens handles them, so
// each event is offered to every screen.
void BM_PostedEventsToTheLastScreen(benchmark::State& state)
{
    Screens s(10);
    s.screens.back()->handles = 1;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            s.manager->PostMessage(1, i, 0, nullptr);
        s.manager->Update(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PostedEventsToTheLastScreen);

// 1,000 events per frame, each for its own target, carrying a text.
void BM_PostedEventsWithTargetAndText(benchmark::State& state)
{
    Screens s(10);
    for (BenchUI* ui : s.screens)
        ui->handles = 2;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            UIEvent event(2, i, 0, s.screens[static_cast<size_t>(i % 10)]);
            event.text = "feed/quote/6A01";
            s.manager->PostMessage(std::move(event));
        }
        s.manager->Update(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PostedEventsWithTargetAndText);

// One frame with no events and n visible screens.
void BM_FrameUpdate(benchmark::State& state)
{
    Screens s(static_cast<int>(state.range(0)));
    for (auto _ : state)
        s.manager->Update(0.016f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdate)->Arg(10)->Arg(100);

} // namespace
