// The settings page of the signed-in window at 1920 x 1080 on llvmpipe:
//   SettingsHelpFrame   one frame of the main frame showing the settings page
//                       on its help tab with a topic open, including
//                       llvmpipe's work (glFinish); the CPU column is the
//                       main thread's.
//   HelpSelectItem      choosing a help topic (its page parsed and laid out,
//                       the image textures released) and the next frame,
//                       which makes the textures again.
#include <benchmark/benchmark.h>

#include "frametiming.h"

#include "platform/headlessgl.h"
#include "source/dialogs/dialogpages.h"
#include "source/dialogs/helpui.h"
#include "source/dialogs/settingpageframeui.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/pagefactory.h"
#include "source/frame/rtcontext.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"

#include <GLES/gl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// Runs body with a signed-in window showing the settings page's help tab.
void WithHelpPage(benchmark::State& state, const std::function<void(RTContext&, HelpUI&)>& body)
{
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd) || chdir(MORV_SOURCE_DIR "/media") != 0) {
        state.SkipWithError("no media folder");
        return;
    }
    LoadStringPresets();
    LoadStockPresets();
    RegisterDialogPages();
    MainUI::SetReadyCheck([] { return true; });
    {
        HeadlessGL gl;
        if (!gl.Create(1920, 1080)) {
            state.SkipWithError(gl.Error().c_str());
        } else {
            RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
            context->MakeCurrent();
            context->Init(1920, 1080, nullptr);
            auto* frame = new MainFrameUI;
            frame->Open(true);
            frame->SetVisible(true);
            for (int i = 0; i < 3; ++i)
                context->Tick();
            frame->ShowPageByName("SettingPageframeUI", true);
            auto* settings = dynamic_cast<SettingPageframeUI*>(frame->GetActivePage());
            HelpUI* help = nullptr;
            if (settings && settings->GetEntries().size() > 1) {
                Control* tab = settings->GetEntries()[1].button;
                settings->SelectPage(tab);
                help = dynamic_cast<HelpUI*>(settings->GetShownPage());
            }
            if (!help) {
                state.SkipWithError("the settings page does not show its help");
            } else {
                help->SelectItem(3);
                for (int i = 0; i < 5; ++i)
                    context->Tick();
                if (const char* shot = std::getenv("SETTINGS_BENCH_PNG"))
                    context->CaptureScreen(0, 0, 1920, 1080, shot);  // to look at the frame
                body(*context, *help);
            }
            context->Shutdown();
            context.Reset();
            MainThreadQueue::DrainAll();
        }
    }
    MainUI::SetReadyCheck(nullptr);
    PageFactory::Register("SettingPageframeUI", nullptr);
    StockPreset::Table().Clear();
    StringPreset::Table().Clear();
    (void)chdir(cwd);
}

void BM_SettingsHelpFrame(benchmark::State& state)
{
    WithHelpPage(state, [&state](RTContext& context, HelpUI&) {
        // Each frame asked for whole: a window at rest draws nothing.
        MeasureFrames(state, context);
    });
}
BENCHMARK(BM_SettingsHelpFrame)->Unit(benchmark::kMillisecond);

void BM_HelpSelectItem(benchmark::State& state)
{
    WithHelpPage(state, [&state](RTContext& context, HelpUI& help) {
        int topic = 0;
        for (auto _ : state) {
            help.SelectItem(topic);
            topic = (topic + 1) % HelpUI::kTopicCount;
            context.Tick();
            glFinish();
        }
    });
}
BENCHMARK(BM_HelpSelectItem)->Unit(benchmark::kMillisecond);

} // namespace
