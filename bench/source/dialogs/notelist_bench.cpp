// The School notes page at 1920 x 1080 on llvmpipe:
//   LinkifyHtml100KB     a 100 KB note with 1,000 addresses made into HTML
//   NoteListFill200      three columns of 200 items each rebuilt from the
//                        School API's lists: texts made HTML, parsed, laid out
//   NoteListFrame        one frame of the page with the three columns full,
//                        llvmpipe's work included (glFinish); the CPU column
//                        is the main thread's
#include <benchmark/benchmark.h>

#include "frametiming.h"

#include "platform/headlessgl.h"
#include "source/dialogs/notelistui.h"
#include "source/dialogs/notemarkup.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/market/emojipreset.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolapi.h"

#include <GLES/gl.h>

#include <functional>
#include <string>
#include <unistd.h>

namespace {

std::string LongNote()
{
    std::string text;
    for (int i = 0; text.size() < 100 * 1024; ++i) {
        text += "今日重點 <b>" + std::to_string(i) + "</b> & \"quote\"\r\n";
        text += i % 2 ? "see http://news.example.tw/a?id=" : "www.example.tw/p";
        text += std::to_string(i) + "&x=1. ";
        text.append(i % 7 * 5, 'x');
    }
    return text;
}

void BM_LinkifyHtml100KB(benchmark::State& state)
{
    const std::string note = LongNote();
    for (auto _ : state) {
        std::string text = note;
        LinkifyHtml(text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(note.size()));
}
BENCHMARK(BM_LinkifyHtml100KB)->Unit(benchmark::kMillisecond);

// Fills the School API's daily lists of types 1, 2 and 3 with n records.
void FillLists(SchoolApi& api, int n)
{
    for (int type = 1; type <= 3; ++type) {
        for (int i = 0; i < n; ++i) {
            auto* report = new SchoolApi::DailyReport;
            report->id = std::to_string(i);
            report->content = "第 " + std::to_string(i) + " 則 daily note, see http://x.example.tw/" +
                              std::to_string(i) + " and more text to wrap over two lines of the column.";
            report->releaseTime = "2026-12-01 08:30";
            report->rebot_type = 1 + i % 4;
            report->stock = i % 3 ? "2330" : "";
            report->page = 1;
            report->pageSize = 1;
            api.dailyReportLists[type - 1].Append(report);
        }
    }
}

void WithNotesPage(benchmark::State& state, const std::function<void(RTContext&, NoteListUI&)>& body)
{
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd) || chdir(MORV_SOURCE_DIR "/media") != 0) {
        state.SkipWithError("no media folder");
        return;
    }
    LoadStringPresets();
    LoadEmojiPresets();
    {
        HeadlessGL gl;
        if (!gl.Create(1920, 1080)) {
            state.SkipWithError(gl.Error().c_str());
        } else {
            RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
            context->MakeCurrent();
            context->Init(1920, 1080, nullptr);
            SchoolApi api(nullptr);
            FillLists(api, 200);
            auto* page = new NoteListUI;
            page->Open(false);
            page->ResizeTo(1920, 1080);
            page->SetVisible(true);
            for (int type = 1; type <= 3; ++type)
                page->FillDailyReports(type);
            for (int i = 0; i < 3; ++i)
                context->Tick();
            body(*context, *page);
            context->Shutdown();
            context.Reset();
            MainThreadQueue::DrainAll();
        }
    }
    EmojiPreset::Table().Clear();
    StringPreset::Table().Clear();
    (void)chdir(cwd);
}

void BM_NoteListFill200(benchmark::State& state)
{
    WithNotesPage(state, [&state](RTContext&, NoteListUI& page) {
        for (auto _ : state)
            for (int type = 1; type <= 3; ++type)
                page.FillDailyReports(type);
    });
}
BENCHMARK(BM_NoteListFill200)->Unit(benchmark::kMillisecond);

void BM_NoteListFrame(benchmark::State& state)
{
    WithNotesPage(state, [&state](RTContext& context, NoteListUI&) {
        // Each frame asked for whole: a window at rest draws nothing.
        MeasureFrames(state, context);
    });
}
BENCHMARK(BM_NoteListFrame)->Unit(benchmark::kMillisecond);

} // namespace
