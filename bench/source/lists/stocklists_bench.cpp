// The signal stock list:
//   ListPageFrameFrame  one frame of the main frame with a page frame whose
//                       signal list shows 20 rows in mode 0, each with 270
//                       minute bars, at 1920 x 1080, including llvmpipe's
//                       work (glFinish). Real time is the frame; CPU time is
//                       this thread's share.
//   RefreshAndUpdate    one School message and the frame that follows for a
//                       list of 200 rows against School lists of 2,000
//                       records each: the rebuild of every row and the
//                       per-frame work.
//   FilterMatches       the screening dialog's matcher over 200 rows with
//                       every condition restricted, against School lists of
//                       2,000 records each.
//   PoolPageRebuild     the stock-pool page's rebuild on one School message
//                       with a 300-item pool (rows kept, entry times, filter).
//   PoolPageFrame       one frame of the main frame showing the stock-pool
//                       page (its strip of pool buttons and a robot pool of
//                       20 rows with entry times, each row with 270 minute
//                       bars) at 1920 x 1080, including llvmpipe's work
//                       (glFinish). Counters cpu_ms: this thread's CPU time
//                       per frame; quad_calls: the display's batched draw
//                       calls per frame.
//   BrokerPageFrame     one frame of the main frame showing the broker-branch
//                       page with a grid of 300 branches and 20 list rows at
//                       1920 x 1080, including llvmpipe's work (glFinish);
//                       counters as for PoolPageFrame.
//   BrokerSearchKey     one keystroke in the broker search over a table of
//                       10,000 branches (code prefix, name piece in turn):
//                       the matches and the drop-down's update.
//   WarrantSnapshotPass the warrant list's snapshot reply for 1,000 warrants:
//                       every row filled, the issuers collected, the rows
//                       sorted and rebuilt.
//   WarrantListFrame    one frame of the main frame showing a page frame on
//                       its warrant page with the list full of call rows at
//                       1920 x 1080, including llvmpipe's work (glFinish);
//                       counters as for PoolPageFrame, rows: rows in view.
//   BrowsePageFrame     one frame of the main frame showing the browse page
//                       with its six groups full (a stock whose class and
//                       group hold 40 or more stocks, 120 warrants, all with
//                       snapshots) beside its intraday chart at 1920 x 1080,
//                       including llvmpipe's work (glFinish); counters as
//                       for PoolPageFrame, rows: rows painted in view.
#include <benchmark/benchmark.h>

#include "Vexo/display/glesdisplay.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "bench/source/lists/listbench.h"
#include "platform/headlessgl.h"
#include "screenbench.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/pagefactory.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/lists/brokerpageframeui.h"
#include "source/lists/brokersearchui.h"
#include "source/lists/brokerstockui.h"
#include "source/lists/filterui.h"
#include "source/lists/listpages.h"
#include "source/lists/poolpageframeui.h"
#include "source/lists/viewbrowseui.h"
#include "source/lists/viewpageframeui.h"
#include "source/lists/viewstockui.h"
#include "source/lists/warrantlistui.h"
#include "source/market/brokerpreset.h"
#include "source/market/gamecenter.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolstomp.h"
#include "source/realtime/realtimepages.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"

#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The browse page: a page frame that hands its list to its list view.
class BenchBrowseUI : public ViewPageframeUI {
public:
    // The same name under which the benchmarks register this class with PageFactory.
    const char* GetClassName() const override { return "ViewBrowseUI"; }
    // Creates this class and not its base, so an instance made this way keeps the SetBrowseList
    // below.
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<BenchBrowseUI>(); }
    void SetBrowseList(const std::vector<std::string>& codes) override
    {
        // With no list view, or one of another kind, the cast gives null and the codes are
        // dropped.
        if (auto* list = dynamic_cast<CustomViewStockUI*>(GetListView()))
            list->SetSymbols(codes, false);
    }
};

// The first listed stocks of the table.
std::vector<std::string> ListedCodes(int count)
{
    // Walks the codes 1000 to 9999 upwards, so the result is sorted and the same on each call. It
    // is shorter than count when the table runs out, and empty when no stocks are loaded.
    std::vector<std::string> codes;
    for (int n = 1000; n < 10000 && static_cast<int>(codes.size()) < count; ++n) {
        const StockPreset* preset = StockPreset::Find(std::to_string(n));
        // Gaps in the numbering give null and are passed over, as are ETFs and stocks whose
        // IsListed is not 1.
        if (preset && preset->IsETF == 0 && preset->IsListed == 1)
            codes.push_back(preset->StockNo);
    }
    return codes;
}

void BM_ListPageFrameFrame(benchmark::State& state)
{
    InMedia media(state, InMedia::kStringsAndStocks);
    if (!media.Ok())
        return;
    QuietServices services;
    // services is a local behind a process-wide pointer, so it must outlive the window and be
    // withdrawn before the function returns.
    ViewStockUI::SetServices(&services);
    ViewStockUI::CurrentMode = 0;
    RegisterListPages();
    // Ties the browse page's name to BenchBrowseUI, so ShowBrowse opens a page that passes its
    // codes to the signal list.
    PageFactory::Register("ViewBrowseUI", [](const PageFactory::Args&) -> CustomUI* { return new BenchBrowseUI; });
    // Stands in for the application's own readiness test, which would have to be met before pages
    // show; it is removed after the run.
    MainUI::SetReadyCheck([] { return true; });
    InWindow(state, [&](RTContext& context) {
        MainFrameUI* frame = OpenMainFrame(context);
        const std::vector<std::string> codes = ListedCodes(20);
        // front() needs at least one code, so the stock table must be loaded by now.
        frame->ShowBrowse(codes.front(), codes);
        for (int i = 0; i < 5; ++i)
            context.Tick();
        auto* page = dynamic_cast<ViewPageframeUI*>(frame->GetActivePage());
        auto* list = page ? dynamic_cast<ViewStockUI*>(page->GetListView()) : nullptr;
        // Equal sizes show that the codes went from ShowBrowse through the page to the list, so
        // the frame holds the rows it claims to measure.
        if (!list || list->GetRows().size() != codes.size()) {
            state.SkipWithError("the signal list is not showing");
            return;
        }
        // The bars are written into the rows themselves, so this has to wait until the list has
        // made them.
        FillDays(list->GetRows());
        CaptureFrameIfAsked(context, "STOCKLISTS_BENCH_PNG");
        MeasureBatchedFrames(state, context);
    });
    // These settings belong to the whole process. They are undone after the window is gone, so the
    // next benchmark starts without them.
    MainUI::SetReadyCheck(nullptr);
    PageFactory::Register("ViewStockUI", nullptr);
    PageFactory::Register("ViewBrowseUI", nullptr);
    ViewStockUI::SetServices(nullptr);
}
BENCHMARK(BM_ListPageFrameFrame)->Unit(benchmark::kMillisecond);

void BM_RefreshAndUpdate(benchmark::State& state)
{
    InMedia media(state, InMedia::kStringsAndStocks);
    if (!media.Ok())
        return;
    QuietServices services;
    ViewStockUI::SetServices(&services);
    SchoolStomp school(nullptr);
    // 2,000 records in each School list, the list's codes among them.
    const std::vector<std::string> all = ListedCodes(2000);
    for (size_t i = 0; i < all.size(); ++i) {
        auto* record = new SchoolStomp::StockBatteryWatchAllInOne;
        // The School lists hold the codes in reverse. With 2,000 codes the 200 shown rows sit in
        // the last 200 records, so a search from the front passes 1,800 others first.
        record->stockNo = all[all.size() - 1 - i];
        record->beforeVolume = 1000;
        // Runs from -3 to 3, so both signs and zero occur.
        record->HL2Val = static_cast<float>(i % 7) - 3;
        school.allInOneList.Append(record);
        auto* wind = new SchoolStomp::StockWind;
        wind->stockNo = record->stockNo;
        // Runs from -25 to 24 over 50 records.
        wind->wind = static_cast<float>(i % 50) - 25;
        school.windList.Append(wind);
        // Each code goes into all the history lists, and below into all the warning lists, so no
        // row gets away without a hit.
        for (auto& list : school.poolHistoryLists) {
            auto* item = new SchoolStomp::PoolItem;
            item->stockNo = record->stockNo;
            list.Append(item);
        }
        for (auto& list : school.warningLists) {
            auto* item = new SchoolStomp::WarningItem;
            item->stockNo = record->stockNo;
            list.Append(item);
        }
    }
    InWindow(
        state,
        [&](RTContext&) {
            auto* list = new ViewStockUI(nullptr);
            list->Open(true);
            list->SetVisible(true);
            // The min keeps the end iterator inside the table when it has fewer than 200 codes.
            const std::vector<std::string> codes(all.begin(), all.begin() + std::min<size_t>(200, all.size()));
            list->SetSymbols(codes, true);
            for (auto _ : state) {
                // The event is given straight to the list, without a connection or a message loop.
                // One iteration is this rebuild plus the update of one frame of 16 ms.
                list->OnEvent(UIEvent(SchoolStomp::kDataEvent, 0, 0, nullptr), nullptr);
                list->Update(0.016f);
            }
            // Shows how many rows the time stands for, as the table may have given fewer than 200.
            state.counters["rows"] = static_cast<double>(list->GetRows().size());
        },
        64, 64);
    ViewStockUI::SetServices(nullptr);
}
BENCHMARK(BM_RefreshAndUpdate)->Unit(benchmark::kMillisecond);

void BM_FilterMatches(benchmark::State& state)
{
    InMedia media(state, InMedia::kStringsAndStocks);
    if (!media.Ok())
        return;
    SchoolStomp school(nullptr);
    const std::vector<std::string> all = ListedCodes(2000);
    for (size_t i = 0; i < all.size(); ++i) {
        auto* record = new SchoolStomp::StockBatteryWatchAllInOne;
        // Reversed as in BM_RefreshAndUpdate, so the rows tested below match records at the far
        // end.
        record->stockNo = all[all.size() - 1 - i];
        record->beforeVolume = 1000;
        // turnover runs from 0 to 11 and battery from 0 to 8, so records fall on different sides
        // of the conditions.
        record->turnover = static_cast<float>(i % 12);
        record->battery = static_cast<int>(i % 9);
        school.allInOneList.Append(record);
        for (auto& list : school.warningLists) {
            auto* item = new SchoolStomp::WarningItem;
            item->stockNo = record->stockNo;
            // Gives 0, 1 or 2 entries in turn, so a third of the warnings carry no data.
            item->data.assign(i % 3, "x");
            list.Append(item);
        }
    }
    InWindow(
        state,
        [&](RTContext&) {
            auto* filter = new FilterUI;
            filter->Open(false);
            filter->SetVisible(true);
            // Picks choice 1 in each condition, so that none is left open.
            for (int c = 0; c < FilterUI::kConditions; ++c)
                filter->ClickCell(FilterUI::ItemOf(c, 1));
            // Must follow the clicks and precede the first Matches, so that the matcher works with
            // the choices made above.
            filter->Accept();
            std::vector<std::unique_ptr<StockInfo>> rows;
            for (size_t i = 0; i < 200 && i < all.size(); ++i) {
                // The rows are owned here and belong to no list, so nothing but the matcher
                // touches them while it is timed.
                rows.push_back(std::make_unique<StockInfo>(all[i]));
                rows.back()->preset = StockPreset::Find(all[i]);
                // Prices run from 20 to 219 and volumes from 1000 to 2990, which spreads the rows
                // across price and volume limits.
                rows.back()->lastPrice = 20.0 + static_cast<double>(i);
                rows.back()->totalVolume = 1000 + static_cast<int>(i) * 10;
            }
            int passed = 0;
            for (auto _ : state) {
                // Reset on each pass, so the count is that of one run over the rows and cannot
                // grow with the iterations.
                passed = 0;
                for (const auto& row : rows)
                    passed += filter->Matches(row.get()) ? 1 : 0;
                // Keeps the compiler from dropping the matching, whose result is not used
                // otherwise.
                benchmark::DoNotOptimize(passed);
            }
            state.counters["rows"] = static_cast<double>(rows.size());
        },
        64, 64);
}
BENCHMARK(BM_FilterMatches)->Unit(benchmark::kMicrosecond);

void BM_PoolPageRebuild(benchmark::State& state)
{
    InMedia media(state, InMedia::kStringsAndStocks);
    if (!media.Ok())
        return;
    QuietServices services;
    ViewStockUI::SetServices(&services);
    RegisterListPages();
    SchoolStomp school(nullptr);
    InWindow(
        state,
        [&](RTContext&) {
            // With fewer than 300 listed stocks the pool is smaller; the rows counter tells how
            // many were shown.
            const std::vector<std::string> codes = ListedCodes(300);
            std::string body = "{\"stocks\":[";
            for (size_t i = 0; i < codes.size(); ++i) {
                char item[128];
                // Every item but the first brings its own comma. The index is read as seconds
                // after nine: i = 75 gives 09:01:15 and i = 299 gives 09:04:59. An item takes
                // about 50 characters, well within the buffer.
                std::snprintf(item, sizeof item, "%s{\"stockNo\":\"%s\",\"time\":\"2026/12/14 09:%02d:%02d\"}",
                              i ? "," : "", codes[i].c_str(), static_cast<int>(i / 60) % 60, static_cast<int>(i % 60));
                body += item;
            }
            body += "]}";
            // The pool comes in the way a real message would, through the parser, and before the
            // page opens, so the page finds it when the pool is chosen.
            school.OnMessage("/topic/pool.1", "/topic/pool.1", body);
            auto* page = new PoolPageFrameUI;
            page->Open(false);
            page->SetVisible(true);
            Control* robotMode = page->GetModeButton(PoolPageFrameUI::kModeRobot);
            // Calls the button's own handler, as releasing the mouse on it would. The mode comes
            // first, then the first pool of that mode's group.
            robotMode->handlers.onMouseUp(robotMode, 0, 1, 1);
            Button* first = page->GetGroup(PoolPageFrameUI::kModeRobot)[0];
            first->handlers.onMouseUp(first, 0, 1, 1);
            // Made once and sent again on each pass, so building the event is not timed.
            UIEvent message(SchoolStomp::kDataEvent, 0, 0, nullptr);
            for (auto _ : state)
                page->OnEvent(message, nullptr);
            // Read after the loop, so the lookup and the cast are not timed. A missing list is
            // reported as 0 rows.
            auto* list = dynamic_cast<CustomViewStockUI*>(page->GetPageFrame()->GetListView());
            state.counters["rows"] = list ? static_cast<double>(list->GetRows().size()) : 0.0;
        },
        64, 64);
    PageFactory::Register("ViewStockUI", nullptr);
    ViewStockUI::SetServices(nullptr);
}
BENCHMARK(BM_PoolPageRebuild)->Unit(benchmark::kMillisecond);

void BM_PoolPageFrame(benchmark::State& state)
{
    InMedia media(state, InMedia::kStringsAndStocks);
    if (!media.Ok())
        return;
    QuietServices services;
    ViewStockUI::SetServices(&services);
    ViewStockUI::CurrentMode = 0;
    RegisterListPages();
    MainUI::SetReadyCheck([] { return true; });
    SchoolStomp school(nullptr);
    // Made outside the lambda because the message needs the codes here and the row check needs
    // their number later.
    const std::vector<std::string> codes = ListedCodes(20);
    std::string body = "{\"stocks\":[";
    for (size_t i = 0; i < codes.size(); ++i) {
        char item[128];
        // Entry times are spread over the hour: i = 10 gives 09:30:10, as 70 seconds wrap to 10,
        // and i = 19 gives 09:57:13.
        std::snprintf(item, sizeof item, "%s{\"stockNo\":\"%s\",\"time\":\"2026/12/14 09:%02d:%02d\"}", i ? "," : "",
                      codes[i].c_str(), static_cast<int>(i * 3) % 60, static_cast<int>(i * 7) % 60);
        body += item;
    }
    body += "]}";
    // Sent before the window opens, so the pool is already known when the page asks for it.
    school.OnMessage("/topic/pool.1", "/topic/pool.1", body);
    InWindow(state, [&](RTContext& context) {
        MainFrameUI* frame = OpenMainFrame(context);
        frame->ShowPageByName("PoolPageFrameUI", true);
        for (int i = 0; i < 3; ++i)
            context.Tick();
        auto* page = dynamic_cast<PoolPageFrameUI*>(frame->GetActivePage());
        if (page) {
            // Calls the page's methods where BM_PoolPageRebuild goes through the buttons'
            // handlers. The mode must again come before the pool.
            page->ChooseMode(page->GetModeButton(PoolPageFrameUI::kModeRobot));
            page->ChoosePool(PoolPageFrameUI::kModeRobot, page->GetGroup(PoolPageFrameUI::kModeRobot)[0]);
            for (int i = 0; i < 3; ++i)
                context.Tick();
        }
        // The page, its page frame and the list may each be missing; all these cases end as a null
        // list and one error.
        auto* list =
            page && page->GetPageFrame() ? dynamic_cast<ViewStockUI*>(page->GetPageFrame()->GetListView()) : nullptr;
        if (!list || list->GetRows().size() != codes.size()) {
            state.SkipWithError("the pool page is not showing its 20 rows");
            return;
        }
        FillDays(list->GetRows());
        CaptureFrameIfAsked(context, "POOLPAGE_BENCH_PNG");
        MeasureBatchedFrames(state, context);
        state.counters["rows"] = static_cast<double>(list->GetRows().size());
    });
    MainUI::SetReadyCheck(nullptr);
    PageFactory::Register("ViewStockUI", nullptr);
    ViewStockUI::SetServices(nullptr);
}
BENCHMARK(BM_PoolPageFrame)->Unit(benchmark::kMillisecond);

// A broker table of count branches, every one in the first category; codes
// "9000" up, names "分點<n>".
struct BrokerTable {
    // Replaces whatever the process-wide table held. The object must live as long as a window uses
    // the table, so the benchmarks declare it before InWindow.
    explicit BrokerTable(int count)
    {
        PresetDB& table = BrokerPreset::Table();
        table.Clear();
        // The prototype and the key column are set before the text is loaded, since loading turns
        // the lines into records by them.
        table.RegisterPrototype(new BrokerPreset);
        // Columns count from 0, so 2 is CodeNo and branches are found by code, not by id.
        table.SetKeyColumn(2);
        std::string text = "id\ttype\tCodeNo\tName\tKeyword\tType1\tType2\tType3\tType4\tType5\tType6\n";
        for (int i = 0; i < count; ++i) {
            const std::string code = std::to_string(9000 + i);
            const std::string name = "分點" + std::to_string(i);
            // Eleven fields in the order of the heading line. For i = 5 they start 6, 3, 9005,
            // 分點5, 9005-分點5; the 1 that follows is Type1 and the other types are 0.
            text += std::to_string(i + 1) + "\t3\t" + code + "\t" + name + "\t" + code + "-" + name + "\t1\t0\t0\t0\t0\t0\n";
        }
        table.LoadFromText(text, true);
    }
    // Empties the table on every way out of a benchmark, early returns included.
    ~BrokerTable() { BrokerPreset::Table().Clear(); }
};

void BM_BrokerPageFrame(benchmark::State& state)
{
    InMedia media(state, InMedia::kStringsAndStocks);
    if (!media.Ok())
        return;
    // Comes after the media check, so a failed start leaves the table alone, and is destroyed
    // after the window has closed.
    BrokerTable brokers(300);
    QuietServices services;
    ViewStockUI::SetServices(&services);
    RegisterListPages();
    MainUI::SetReadyCheck([] { return true; });
    InWindow(state, [&](RTContext& context) {
        MainFrameUI* frame = OpenMainFrame(context);
        frame->ShowPageByName("BrokerPageframeUI", true);
        for (int i = 0; i < 3; ++i)
            context.Tick();
        auto* page = dynamic_cast<BrokerPageframeUI*>(frame->GetActivePage());
        const std::vector<std::string> codes = ListedCodes(20);
        if (page) {
            // Signs alternate and sizes grow: 1000, -1977, 2954 and so on to -19563. The index is
            // cast to int first, because a negative factor times a size_t would turn into a huge
            // unsigned number.
            std::vector<GameCenter::BrokerTopRow> rows;
            for (size_t i = 0; i < codes.size(); ++i)
                rows.push_back({codes[i], static_cast<int32_t>((i % 2 ? -1 : 1) * (1000 + 977 * static_cast<int>(i)))});
            // Hands the rows to the page directly, in place of a reply from the data service; the
            // frames after it let the list take them up.
            page->ShowTopRows(rows);
            for (int i = 0; i < 3; ++i)
                context.Tick();
        }
        auto* list = page ? dynamic_cast<BrokerStockUI*>(page->GetListView()) : nullptr;
        // 300 is the size of the broker table above, so the two numbers must be changed together.
        if (!list || list->GetRows().size() != codes.size() || page->GetCells().size() != 300u) {
            state.SkipWithError("the broker page is not showing its grid and 20 rows");
            return;
        }
        FillDays(list->GetRows());
        CaptureFrameIfAsked(context, "BROKERPAGE_BENCH_PNG");
        MeasureBatchedFrames(state, context);
        state.counters["cells"] = static_cast<double>(page->GetCells().size());
        state.counters["rows"] = static_cast<double>(list->GetRows().size());
    });
    MainUI::SetReadyCheck(nullptr);
    ViewStockUI::SetServices(nullptr);
}
BENCHMARK(BM_BrokerPageFrame)->Unit(benchmark::kMillisecond);

void BM_BrokerSearchKey(benchmark::State& state)
{
    InMedia media(state, InMedia::kStringsAndStocks);
    if (!media.Ok())
        return;
    // Codes run from 9000 to 18999, so the later ones have five digits and all begin with 1.
    BrokerTable brokers(10000);
    InWindow(state, [&](RTContext& context) {
        auto* dialog = new BrokerSearchUI;
        // The loop needs the dialog's edit and result list, so a failed open ends the run here.
        if (!dialog->Open(false)) {
            state.SkipWithError("the search dialog does not open");
            return;
        }
        dialog->ShowModal(true);
        context.Tick();
        // A code prefix that matches 100 branches, then a name piece of 11.
        const char* const texts[] = {"91", "分點123"};
        // The sum keeps both texts in the average: with 100 and 11 items listed in turn, an even
        // number of keystrokes gives 55.5.
        size_t matches = 0;
        int n = 0;
        for (auto _ : state) {
            // The result list is read right after the text is set, with no frame between. The
            // texts alternate, so each keystroke changes the text and the search cannot rest on an
            // unchanged one.
            dialog->GetEdit()->SetText(texts[n++ % 2]);
            matches += dialog->GetResultList()->Items.size();
        }
        state.counters["matches"] = benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kAvgIterations);
    });
}
BENCHMARK(BM_BrokerSearchKey)->Unit(benchmark::kMillisecond);

// count warrants on the underlying with their snapshots in the data
// service's lists; every third one a put, issuers cycling over eight.
void FillWarrants(GameCenter& center, int count)
{
    static const char* const kIssuers[] = {"元大", "群益", "凱基", "統一", "富邦", "國泰", "永豐", "兆豐"};
    // The markers come from the string table, so the names carry the same words that the warrant
    // list looks for.
    const std::string call = StringPreset::GetString(StringId::kCallMarker);
    const std::string put = StringPreset::GetString(StringId::kPutMarker);
    // Both lists are emptied first, so count is also their final size and a second call adds no
    // duplicates.
    center.WarrantIssueList().Clear();
    center.MatchList().Clear();
    for (int i = 0; i < count; ++i) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02d", i % 100);
        auto* item = new GameCenter::WarrantItem;
        // Keys start at 700000, six digits, clear of the four-digit stock codes.
        item->key = std::to_string(700000 + i);
        // The name follows a fixed pattern: stock, issuer, number, marker, number. For i = 5 that
        // is 台積電國泰05, then the put marker as 5 % 3 is 2, then 05.
        item->tsenm_c = std::string("台積電") + kIssuers[i % 8] + digits + (i % 3 == 2 ? put : call) + digits;
        item->l_ex_prc1 = 500.0f + static_cast<float>((i * 37) % 300);
        item->share1 = 0.05f + 0.01f * static_cast<float>(i % 10);
        // From 31 to 330, so no warrant has 30 or less.
        item->rtime = 31 + (i * 13) % 300;
        item->gearing = 2.0f + static_cast<float>(i % 9);
        item->outstand_ratio = static_cast<float>(i % 100);
        center.WarrantIssueList().Append(item);
        auto* match = new GameCenter::StockMatch;
        // The snapshot is tied to its warrant by this shared key alone.
        match->key = item->key;
        match->referencePrice = 1.0f + 0.01f * static_cast<float>(i % 50);
        // The subtraction is done in int before the cast, so prices also fall: i = 0 gives 0.03
        // below the reference and i = 6 gives 0.03 above it.
        match->lastPrice = match->referencePrice + 0.01f * static_cast<float>(i % 7 - 3);
        // Scatters the volumes so that they do not follow the list order, which gives a sort real
        // work: i = 1 gives 7919, i = 2 gives 15838 and i = 3 wraps to 3757.
        match->totalVolume = (i * 7919) % 20000;
        // One hundredth below the last price, and matchExtra3 one hundredth above it, so the last
        // price lies between the two.
        match->matchExtra2 = match->lastPrice - 0.01f;
        match->matchExtra3 = match->lastPrice + 0.01f;
        center.MatchList().Append(match);
    }
}

// Gives the event straight to one window, with no parameters. The handled flag is thrown away, as
// the callers go by the rows that result.
void SendTo(UI* ui, int id)
{
    bool handled = false;
    ui->OnEvent(UIEvent(id, 0, 0, nullptr), &handled);
}

void BM_WarrantSnapshotPass(benchmark::State& state)
{
    InMedia media(state, InMedia::kStringsAndStocks);
    if (!media.Ok())
        return;
    GameCenter center(nullptr);  // no connection: its requests go nowhere
    GameCenter::SetMain(&center);
    InWindow(state, [&](RTContext&) {
        auto* frame = new ViewPageframeUI;
        frame->Open(false);
        // The stock is chosen before the list is made, so the list finds it in the frame it is
        // given.
        frame->SelectStock(ListedCodes(1).front());
        auto* page = new WarrantListUI(frame);
        if (!page->Open(false)) {
            state.SkipWithError("the warrant list does not open");
            return;
        }
        page->SetVisible(true);
        // Filled after the list has opened, so nothing done while opening can disturb the records.
        FillWarrants(center, 1000);
        // The warrants are announced once, outside the loop. The loop then repeats the snapshot
        // reply over the same 1,000 records.
        SendTo(page, GameCenter::kMsgWarrantIssues);
        for (auto _ : state)
            SendTo(page, GameCenter::kMsgQuoteMatch);
        state.counters["rows"] = static_cast<double>(page->GetRows().size());
    });
    GameCenter::SetMain(nullptr);
}
BENCHMARK(BM_WarrantSnapshotPass)->Unit(benchmark::kMillisecond);

void BM_WarrantListFrame(benchmark::State& state)
{
    InMedia media(state, InMedia::kStringsAndStocks);
    if (!media.Ok())
        return;
    QuietServices services;
    ViewStockUI::SetServices(&services);
    RegisterListPages();
    PageFactory::Register("ViewBrowseUI", [](const PageFactory::Args&) -> CustomUI* { return new BenchBrowseUI; });
    MainUI::SetReadyCheck([] { return true; });
    GameCenter center(nullptr);
    GameCenter::SetMain(&center);
    InWindow(state, [&](RTContext& context) {
        MainFrameUI* frame = OpenMainFrame(context);
        const std::vector<std::string> codes = ListedCodes(20);
        frame->ShowBrowse(codes.front(), codes);
        for (int i = 0; i < 3; ++i)
            context.Tick();
        auto* pages = dynamic_cast<ViewPageframeUI*>(frame->GetActivePage());
        // Stops at once when the page is missing. Otherwise it looks for the button that leads to
        // page 19 and calls its click handler, so the page opens as it does for a user.
        for (int i = 0; pages && i < pages->GetPageButtonCount(); ++i)
            if (Control* button = pages->GetPageButton(i); pages->GetPageOfButton(i) == 19 && button->handlers.onClick)
                button->handlers.onClick(button);  // a click on the page's button
        // The page must be visible as well as present, since a hidden page would leave the frame
        // without its list.
        auto* page = pages ? dynamic_cast<WarrantListUI*>(pages->GetPage(19)) : nullptr;
        if (!page || !page->IsVisible()) {
            state.SkipWithError("the warrant page is not showing");
            return;
        }
        // Of 90 warrants every third is a put, which leaves 60 calls for the list.
        FillWarrants(center, 90);
        // The warrants have to be known before their snapshots arrive, so the two messages keep
        // this order.
        SendTo(page, GameCenter::kMsgWarrantIssues);
        SendTo(page, GameCenter::kMsgQuoteMatch);
        // Down is only a field, so the list has to be rebuilt afterwards for the change to show in
        // its rows.
        dynamic_cast<Button*>(page->GetWidget("PresidentButton"))->Down = false;
        page->Rebuild();
        for (int i = 0; i < 3; ++i)
            context.Tick();
        int inView = 0;
        const Control* panel = page->GetWidget("ItemListPanel");
        // A row counts when it is shown and starts above the panel's lower edge, even if it is cut
        // off there: in a panel 600 high, y = 590 counts and y = 600 does not. Without a panel the
        // count is 0.
        for (const auto& row : page->GetRows())
            inView += row->shown && panel && row->y < panel->Height ? 1 : 0;
        CaptureFrameIfAsked(context, "WARRANTLIST_BENCH_PNG");
        MeasureBatchedFrames(state, context);
        state.counters["rows"] = static_cast<double>(inView);
    });
    // Withdrawn after the window has closed and before center, a local, goes out of scope.
    GameCenter::SetMain(nullptr);
    MainUI::SetReadyCheck(nullptr);
    PageFactory::Register("ViewBrowseUI", nullptr);
    ViewStockUI::SetServices(nullptr);
}
BENCHMARK(BM_WarrantListFrame)->Unit(benchmark::kMillisecond);

void BM_BrowsePageFrame(benchmark::State& state)
{
    InMedia media(state, InMedia::kStringsAndStocks);
    if (!media.Ok())
        return;
    // A stock of media/stock.txt whose class and group both hold 40 or more.
    const std::string stock = "2568";
    // Tested before anything is registered, so this return has nothing to undo.
    if (!StockPreset::Find(stock)) {
        state.SkipWithError("the browsed stock is not in the table");
        return;
    }
    QuietServices services;
    ViewStockUI::SetServices(&services);
    RegisterListPages();
    RegisterRealtimePages();  // the page's chart
    MainUI::SetReadyCheck([] { return true; });
    GameCenter center(nullptr);
    GameCenter::SetMain(&center);
    InWindow(state, [&](RTContext& context) {
        MainFrameUI* frame = OpenMainFrame(context);
        // The browsed stock is the whole list here; the rows of the groups come from the page
        // itself.
        frame->ShowBrowse(stock, {stock});
        for (int i = 0; i < 3; ++i)
            context.Tick();
        // Needs the real browse page. BenchBrowseUI, which other benchmarks register under the
        // same name, is not a ViewBrowseUI and would fail this cast.
        auto* page = dynamic_cast<ViewBrowseUI*>(frame->GetActivePage());
        if (!page || !page->IsVisible()) {
            state.SkipWithError("the browse page is not showing");
            return;
        }
        FillWarrants(center, 120);
        // Announced before the loop below, so that the groups have their warrant rows when their
        // codes are read.
        SendTo(page, GameCenter::kMsgWarrantIssues);
        for (int g = 0; g < ViewBrowseUI::kGroups; ++g)
            for (const auto& row : page->GetGroup(g).rows) {
                auto* match = new GameCenter::StockMatch;
                // The keys are taken from the rows on the page, so the snapshots fit whatever
                // stocks the groups hold.
                match->key = row->code;
                match->referencePrice = 50.0f;
                // Prices run from 48.5 to 51.5 in steps of 0.5. Row 5 gets 50 + 2 * 0.5 = 51 and a
                // volume of 1000 + 185 = 1185.
                match->lastPrice = 50.0f + static_cast<float>(row->listIndex % 7 - 3) * 0.5f;
                match->totalVolume = 1000 + row->listIndex * 37;
                center.MatchList().Append(match);
            }
        // Sent once after all records are in, so a single pass fills the six groups.
        SendTo(page, GameCenter::kMsgQuoteMatch);
        for (int i = 0; i < 3; ++i)
            context.Tick();
        // The drawn flags are those left by the frames just run, so this has to come after the
        // ticks. Rows scrolled out of view are not counted.
        int painted = 0;
        for (int g = 0; g < ViewBrowseUI::kGroups; ++g) {
            for (const auto& row : page->GetGroup(g).rows)
                painted += row->drawn ? 1 : 0;
            // Each group's full size gets its own counter, group0 and up, so a group that came out
            // short can be seen in the results.
            state.counters["group" + std::to_string(g)] = static_cast<double>(page->GetGroup(g).rows.size());
        }
        CaptureFrameIfAsked(context, "BROWSE_BENCH_PNG");
        MeasureBatchedFrames(state, context);
        state.counters["rows"] = static_cast<double>(painted);
    });
    GameCenter::SetMain(nullptr);
    MainUI::SetReadyCheck(nullptr);
    ViewStockUI::SetServices(nullptr);
}
BENCHMARK(BM_BrowsePageFrame)->Unit(benchmark::kMillisecond);

} // namespace
