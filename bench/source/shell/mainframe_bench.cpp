// The signed-in window's frame:
//   MainFrameFrame   one frame of the main frame (top bar, index strip) with
//                    a page frame of one stock showing its list view of 20
//                    rows and an analysis page, at 1920 x 1080, including
//                    llvmpipe's work (glFinish). The list view and the pages
//                    not yet in the program are stand-ins: a 20-row list and
//                    the placeholder pages.
#include <benchmark/benchmark.h>

#include "frametiming.h"

#include "Vexo/display/glesdisplay.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "platform/headlessgl.h"
#include "source/frame/customui.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/pagefactory.h"
#include "source/frame/rtcontext.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolstomp.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"

#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A stock list of `rows` rows of five columns.
class BenchListUI : public CustomUI {
public:
    BenchListUI(std::string layout, int rows) : layout_(std::move(layout)), rows_(rows) {}
    const char* GetClassName() const override { return "ViewStockUI"; }
    // The copy gets the same layout path and row count, so every instance loads the same XML and
    // fills the same rows.
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<BenchListUI>(layout_, rows_); }
    std::string GetLayoutFile() const override { return layout_; }
    // Fills the list once, at creation. The base call comes first, since the lookup below needs
    // the project to hold the layout's objects already.
    void OnCreate(CreateContext* context) override
    {
        CustomUI::OnCreate(context);
        const YRObject* object = GetProject().FindObject("List");
        // A missing object, or one whose control is not a ListBox, gives null, and the page then
        // stays without rows instead of failing.
        auto* list = object ? dynamic_cast<ListBox*>(object->GetControl()) : nullptr;
        if (!list)
            return;
        list->Headers = {"代號", "名稱", "成交", "漲跌", "成交量"};
        list->ResetColumns();
        std::vector<std::string> items;
        // The cells go into one flat vector, row after row, five per row in header order, so 20
        // rows make 100 strings. Row 3 becomes 1104, 測試股3, 104.50, ▲0.50, 1111. Adding a column
        // means changing both the headers and this insert.
        for (int i = 0; i < rows_; ++i) {
            char price[16];
            std::snprintf(price, sizeof price, "%.2f", 100.0 + i * 1.5);
            items.insert(items.end(), {std::to_string(1101 + i), "測試股" + std::to_string(i), price,
                                       i % 2 ? "▲0.50" : "▼0.25", std::to_string(1000 + i * 37)});
        }
        list->SetItems(items);
    }

private:
    std::string layout_;
    int rows_ = 0;
};

// The browse page: a page frame under the browse page's name.
class BenchBrowseUI : public ViewPageframeUI {
public:
    // The benchmark compares this name with the active page's to confirm that the page opened, so
    // it has to match the string tested there.
    const char* GetClassName() const override { return "ViewBrowseUI"; }
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<BenchBrowseUI>(); }
};

// Writes the list's layout to a fresh temporary folder and returns its absolute path, or an empty
// string if the folder can't be made. The stream closes on return, before anyone reads the file.
std::string WriteListLayout()
{
    // mkdtemp replaces the six X characters in place, so this must be a writable array, not a
    // pointer to a literal.
    char dir[] = "/tmp/mainframebenchXXXXXX";
    if (!mkdtemp(dir))
        return std::string();
    const std::string path = std::string(dir) + "/benchlist.xml";
    std::ofstream out(path);
    // The sizes agree with the data: five columns of 88 fill the width of 440, and 20 rows of 44
    // take 880 of the 1024 height.
    out << "<?xml version='1.0'?>\n<YRProject>\n  <Objects>\n"
           "    <Object><Name>BasePanel</Name><Type>3</Type><Property><Left>0</Left><Top>0</Top>"
           "<Width>440</Width><Height>1024</Height><Color>ff221814</Color></Property></Object>\n"
           "    <Object><Name>List</Name><Type>8</Type><Property><Left>0</Left><Top>0</Top>"
           "<Width>440</Width><Height>1024</Height><Color>ff2a1e1a</Color><ItemHeight>44</ItemHeight>"
           "<ItemWidth>88</ItemWidth><ShowHeader>true</ShowHeader>"
           "<Font><Name>Noto Sans CJK TC</Name><Size>22</Size><Color>ffffffff</Color><Flags>300</Flags></Font>"
           "</Property></Object>\n"
           "  </Objects>\n</YRProject>\n";
    return path;
}

void BM_MainFrameFrame(benchmark::State& state)
{
    // The starting folder is kept so that the end of the function can go back to it.
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd) || chdir(MORV_SOURCE_DIR "/media") != 0) {
        state.SkipWithError("no media folder");
        // Returning here is fine because nothing has been registered or loaded yet. Later failures
        // must run on to the cleanup at the end instead.
        return;
    }
    const std::string listLayout = WriteListLayout();
    LoadStringPresets();
    LoadStockPresets();
    // The path is captured by value, so the factory does not depend on this function's local
    // variable.
    PageFactory::Register("ViewStockUI",
                          [listLayout](const PageFactory::Args&) -> CustomUI* { return new BenchListUI(listLayout, 20); });
    // The browse page is a page frame with its list view.
    PageFactory::Register("ViewBrowseUI", [](const PageFactory::Args&) -> CustomUI* { return new BenchBrowseUI; });
    MainUI::SetReadyCheck([] { return true; });
    {
        // Declared before the context in this inner block, so the GL surface outlives the
        // context's shutdown and goes away before the global settings are reset.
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
            context->GetUIManager()->PostMessage(SchoolStomp::kMsgBattery, 0, 0, nullptr);
            for (int i = 0; i < 3; ++i)
                context->Tick();
            std::string code = "2330";
            frame->ShowBrowse(code, {code});
            for (int i = 0; i < 5; ++i)
                context->Tick();
            // With no active page the name is "none", so the comparison below never sees a null
            // pointer.
            const char* active = frame->GetActivePage() ? frame->GetActivePage()->GetClassName() : "none";
            if (std::string(active) != "ViewBrowseUI")
                state.SkipWithError("the page frame is not showing");
            // Taken before the counters are read and the timing starts, so the capture adds to
            // neither.
            if (const char* shot = std::getenv("MAINFRAME_BENCH_PNG"))
                context->CaptureScreen(0, 0, 1920, 1080, shot);  // to look at the frame
            const glesDisplay* display = context->GetDisplay();
            // The display's counts are running totals, so the values before the measured frames
            // are kept and subtracted afterwards.
            const uint64_t quads = display->GetQuadCount();
            const uint64_t calls = display->GetQuadDrawCalls();
            MeasureDrawnFrames(state, *context, nullptr);
            // What the display's batching makes of a frame's quads.
            const double frames = static_cast<double>(state.iterations());
            // Avoids dividing by zero. As an example, a total going from 1000 to 51000 over 100
            // frames reports 500 quads a frame.
            if (frames > 0) {
                state.counters["quads"] = static_cast<double>(display->GetQuadCount() - quads) / frames;
                state.counters["quad_calls"] = static_cast<double>(display->GetQuadDrawCalls() - calls) / frames;
            }
            // Order matters: the display pointer is not used past this point, and the queue is
            // drained last to pick up work posted during the teardown.
            context->Shutdown();
            context.Reset();
            MainThreadQueue::DrainAll();
        }
    }
    // From here on the process-wide state set above is undone, on the failure paths inside the
    // block too, so that a later benchmark in the same process does not inherit it.
    MainUI::SetReadyCheck(nullptr);
    PageFactory::Register("ViewStockUI", nullptr);
    PageFactory::Register("ViewBrowseUI", nullptr);
    StockPreset::Table().Clear();
    StringPreset::Table().Clear();
    (void)chdir(cwd);
    std::remove(listLayout.c_str());
}
BENCHMARK(BM_MainFrameFrame)->Unit(benchmark::kMillisecond);

} // namespace
