// The watch-list page and its group editor:
//   WatchListPageFrame  one frame of the main frame showing the watch-list
//                       page (a group of 20 stocks, each row with 270 minute
//                       bars) at 1920 x 1080, including llvmpipe's work
//                       (glFinish). Counter cpu_ms: this thread's CPU time
//                       per frame.
//   GroupEditorDragFrame the same with the group editor open over it, 20
//                       groups and a 500-stock group selected, while a group
//                       row is dragged.
//   SearchKeystroke     one keystroke "2" in the search box over a table of
//                       30,000 tradable stocks: the walk and the filled list.
#include <benchmark/benchmark.h>

#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/listbox.h"
#include "bench/source/lists/listbench.h"
#include "platform/headlessgl.h"
#include "screenbench.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/pagefactory.h"
#include "source/frame/rtcontext.h"
#include "source/lists/customstockframeui.h"
#include "source/lists/customviewstockui.h"
#include "source/lists/groupeditui.h"
#include "source/lists/listpages.h"
#include "source/lists/stocksearch.h"
#include "source/lists/viewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"

#include <GLES/gl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Sends nothing.
class QuietCenter : public GameCenter {
public:
    QuietCenter() : GameCenter(nullptr) {}
    // The request is left untouched and the caller gets false, so pages that ask for market data
    // during the benchmark start no network traffic through this center.
    bool Send(HTTPRequest*, bool) override { return false; }
};

// Collects the codes of tradable stocks in the order the table walk yields them. The table must be
// filled beforehand; if it holds fewer than count tradable stocks, the result is simply shorter.
std::vector<std::string> TradableCodes(size_t count)
{
    std::vector<std::string> codes;
    StockPreset::Table().ForEach([&](BasePreset* record) {
        // The table hands out base records, so a record of another type gives null here and is
        // passed over.
        auto* stock = dynamic_cast<StockPreset*>(record);
        if (stock && stock->IsTradable())
            codes.push_back(stock->StockNo);
        // Turns false once count codes are held: for count 20 that is right after the twentieth
        // push.
        return codes.size() < count;
    });
    return codes;
}

// Groups "g01".. of sizes, the stocks taken in table order.
void FillGroups(const std::vector<size_t>& sizes)
{
    // One code list, as long as the largest group needs, serves all groups. Sizes of 500, 5, 5
    // fetch 500 codes once.
    size_t most = 0;
    for (size_t size : sizes)
        most = std::max(most, size);
    const std::vector<std::string> codes = TradableCodes(most);
    GameCenter::StockGroups().Clear();
    for (size_t g = 0; g < sizes.size(); ++g) {
        auto* group = new GameCenter::StockGroup;
        // The number is not zero-padded: the first group gets id "g1", name "Group1" and sort 1,
        // while the stocks inside a group are sorted from 0.
        group->id = "g" + std::to_string(g + 1);
        group->name = "Group" + std::to_string(g + 1);
        group->sort = static_cast<int>(g + 1);
        // Each group starts again at the first code, so groups overlap: a group of 5 holds the
        // same stocks as the first 5 of a group of 500. The second test ends the group early when
        // the table had too few tradable stocks.
        for (size_t s = 0; s < sizes[g] && s < codes.size(); ++s) {
            auto* stock = new GameCenter::Stock;
            stock->stock_no = codes[s];
            stock->sort = static_cast<int>(s);
            group->stockList.Append(stock);
        }
        GameCenter::StockGroups().Append(group);
    }
}

// One frame of the main frame on the watch-list page, with the editor open
// and a row dragged when asked.
void RunPageFrames(benchmark::State& state, bool editor)
{
    InMedia media(state, InMedia::kStringsAndStocks);
    // Leaving here needs no cleanup, because none of the global hooks below has been set yet.
    if (!media.Ok())
        return;
    QuietServices services;
    // The view keeps a static pointer to this local object, as GameCenter does to center below.
    // Both must be reset before the function returns.
    ViewStockUI::SetServices(&services);
    ViewStockUI::CurrentMode = 0;
    RegisterListPages();
    MainUI::SetReadyCheck([] { return true; });
    QuietCenter center;
    GameCenter::SetMain(&center);
    // With the editor there are 20 groups, the first of 500 stocks and the other 19 of 5. Without
    // it there is a single group of 20.
    std::vector<size_t> sizes(editor ? 20 : 1, 5);
    sizes[0] = editor ? 500 : 20;
    // Must come before the page is opened, since the page's list takes its rows from these groups
    // and an empty list fails the check below.
    FillGroups(sizes);
    InWindow(state, [&](RTContext& context) {
        auto* frame = new MainFrameUI;
        frame->Open(true);
        frame->SetVisible(true);
        // A few ticks let the frame settle before a page is requested; the same wait follows the
        // page switch, before its list is looked up.
        for (int i = 0; i < 3; ++i)
            context.Tick();
        frame->ShowPageByName("CustomStockFrameUI", true);
        for (int i = 0; i < 3; ++i)
            context.Tick();
        auto* page = dynamic_cast<CustomStockFrameUI*>(frame->GetActivePage());
        // A wrong or absent page leaves list null, which makes ready false instead of being
        // dereferenced.
        auto* list = page ? dynamic_cast<CustomViewStockUI*>(page->GetPageFrame()->GetListView()) : nullptr;
        bool ready = list && !list->GetRows().empty();
        if (ready)
            FillDays(list->GetRows());
        if (ready && editor) {
            GroupEditUI* dialog = page->GetEditor();
            ready = dialog != nullptr;
            if (ready) {
                // The dialog gets a tick after opening, before its controls are looked up and its
                // rows are tested.
                dialog->ShowModal(true);
                context.Tick();
                // Select the big group, then hold a row by its handle.
                const YRObject* panelObject = dialog->GetProject().FindObject("GroupListPanel");
                const YRObject* handleObject = dialog->GetProject().FindObject("GroupMovePanel");
                Control* panel = panelObject ? panelObject->GetControl() : nullptr;
                Control* handle = handleObject ? handleObject->GetControl() : nullptr;
                ready = panel && handle && !dialog->GetRows().empty();
                if (ready) {
                    // A press and a release at the same point count as a click, not a drag. It is
                    // aimed at the first row, the 500-stock group; the size test below confirms
                    // that this group was really selected.
                    dialog->OnGroupPress(panel, 0, 200, 20);
                    dialog->OnGroupRelease(panel, 0, 200, 20);
                    // The mouse handlers take positions relative to the panel, so the panel's
                    // corner is subtracted and the handle's centre is used. A handle at Left 230
                    // and 20 wide, in a panel at Left 30, gives x = 200 + 10 = 210.
                    const int x = handle->Left - panel->Left + handle->Width / 2;
                    const int y = handle->Top - panel->Top + handle->Height / 2;
                    dialog->OnGroupPress(panel, 0, x, y);
                    // Moves the held row down by half the panel's height. No release follows, so
                    // the row is still being dragged in the captured and measured frames.
                    dialog->OnGroupMove(panel, x, y + panel->Height / 2);
                    // Both conditions guard the measurement: a row must be in hand, and the
                    // selected group must show all 500 stocks. With fewer than 500 tradable stocks
                    // in the table the benchmark is skipped.
                    ready = dialog->GetDraggedRow() != nullptr && dialog->GetShownStocks().size() == 500;
                }
            }
        }
        if (!ready) {
            state.SkipWithError("the watch-list page is not showing its group");
            // Leaves only the lambda, so the cleanup after InWindow still runs.
            return;
        }
        // Taken before measuring starts, so writing a picture does not count towards the frame
        // times.
        CaptureFrameIfAsked(context, editor ? "GROUPEDIT_BENCH_PNG" : "WATCHLIST_BENCH_PNG");
        MeasureFrames(state, context);
        state.counters["rows"] = static_cast<double>(list->GetRows().size());
    });
    // Undoes the global state on both the measured and the skipped path. The center and services
    // pointers would otherwise outlive the local objects they refer to, and the groups would leak
    // into later benchmarks.
    GameCenter::SetMain(nullptr);
    MainUI::SetReadyCheck(nullptr);
    PageFactory::Register("ViewStockUI", nullptr);
    ViewStockUI::SetServices(nullptr);
    GameCenter::StockGroups().Clear();
}

void BM_WatchListPageFrame(benchmark::State& state) { RunPageFrames(state, false); }
BENCHMARK(BM_WatchListPageFrame)->Unit(benchmark::kMillisecond);

void BM_GroupEditorDragFrame(benchmark::State& state) { RunPageFrames(state, true); }
BENCHMARK(BM_GroupEditorDragFrame)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state)
{
    // Drops records left by an earlier benchmark, so that the search walks just the ones made
    // here.
    StockPreset::Table().Clear();
    for (int i = 0; i < 30000; ++i) {
        auto* preset = new StockPreset;
        // Codes run from 10000 to 39999. Ten thousand of them, 20000 to 29999, begin with the
        // searched digit.
        preset->StockNo = std::to_string(10000 + i);
        preset->Name = "Stock" + preset->StockNo;
        // Cycles through 1, 2, 3: i = 0 gives 1, i = 2 gives 3 and i = 3 gives 1 again.
        preset->IsListed = 1 + i % 3;
        // A record the table refuses is still held by this function, so its reference is released
        // here.
        if (!StockPreset::Table().Add(preset))
            preset->Release();
    }
    RefPtr<ListBox> list = RefPtr<ListBox>::Adopt(new ListBox);
    for (auto _ : state) {
        // The timing covers both the search and handing its result to the list box. The list
        // outlives the loop, so each pass replaces the previous pass's items.
        list->SetItems(StockSearch::Find("2"));
        benchmark::DoNotOptimize(list->Items.data());
    }
    // Read after the loop, when the list still holds the last search's result.
    state.counters["results"] = static_cast<double>(list->Items.size());
    StockPreset::Table().Clear();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
