// Parsing and laying out a 20 kB HTML page, and laying it out again after
// the viewer's width changed; with the fixed-metrics font (the page
// machinery alone) and with the program's rasteriser (FreeType measuring
// the text) when its face is installed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Vexo/display/shapefontwin32ex.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

namespace {

// About 20 kB of the markup screens build: notices with paragraphs, colours,
// links, lists and Chinese text.
std::string Page()
{
    const std::string block =
        "<p><b>\xe5\x85\xac\xe5\x91\x8a</b> <font color=#ff3e27>+1.25%</font> "
        "The index closed higher on strong volume; "
        "\xe5\x8f\xb0\xe7\xa9\x8d\xe9\x9b\xbb\xe6\x88\x90\xe4\xba\xa4\xe9\x87\x8f\xe5\xa2\x9e\xe5\x8a\xa0 "
        "<a href=\"news:1024\">read more</a></p>"
        "<ul><li>Open 17,250</li><li>High <font size=+2>17,480</font></li></ul>"
        "<center><font color=\"#31a931\">-0.40</font> &amp; <i>steady</i></center><br />";
    std::string page = "<html><head><title>News</title></head><body>";
    while (page.size() < 20 * 1024)
        page += block;
    return page + "</body></html>";
}

struct Screen {
    explicit Screen(bool realFont) : display(1920, 1080)
    {
        if (realFont)
            display.AddListener(std::make_unique<ShapeFontWin32Ex>());
        else
            display.AddListener(std::make_unique<FixedMetricsFont>());
        ShapeDisplay::SetCurrent(&display);
        usable = display.SetFont("", 12, 0);
    }
    ~Screen() { ShapeDisplay::SetCurrent(nullptr); }
    RecordingDisplay display;
    bool usable = false;
};

void BM_ParseAndLayout(benchmark::State& state)
{
    Screen screen(state.range(0) != 0);
    if (!screen.usable) {
        state.SkipWithError("the rasteriser's face is not installed");
        return;
    }
    const std::string page = Page();
    HTMLDocument doc;
    for (auto _ : state) {
        doc.pageWidth = 600;
        doc.ClearOpenElements();
        doc.ClearLines();
        doc.Parse(page);
        benchmark::DoNotOptimize(doc.contentHeight);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
    state.counters["lines"] = static_cast<double>(doc.GetLines().size());
}
BENCHMARK(BM_ParseAndLayout)->Arg(0)->Arg(1)->ArgName("realFont")->Unit(benchmark::kMicrosecond);

// A viewer whose width alternates between two values; each Update lays the
// page out again.
void BM_RelayoutAfterWidthChange(benchmark::State& state)
{
    Screen screen(state.range(0) != 0);
    if (!screen.usable) {
        state.SkipWithError("the rasteriser's face is not installed");
        return;
    }
    auto viewer = RefPtr<HTMLViewer>::Adopt(new HTMLViewer);
    viewer->Width = 608;
    viewer->Height = 400;
    viewer->Document.Add(Page());
    viewer->LoadDocument();
    bool wide = false;
    for (auto _ : state) {
        viewer->Width = wide ? 608 : 508;
        wide = !wide;
        viewer->Update();
        benchmark::DoNotOptimize(viewer->GetContentHeight());
    }
}
BENCHMARK(BM_RelayoutAfterWidthChange)->Arg(0)->Arg(1)->ArgName("realFont")->Unit(benchmark::kMicrosecond);

}  // namespace
