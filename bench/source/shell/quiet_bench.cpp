// The program at rest, under a private Xvfb (llvmpipe) against the local
// services: the share of one core its process uses over a quiet spell
// (30 s; MORV_QUIET_SECONDS to change, 120 s for the figures that count),
// read from its CPU time in /proc:
//   QuietSignInScreen  the sign-in screen with nothing changing (no input,
//                      no data, nothing moving): the window should keep its
//                      last picture and the process rest;
//   QuietWatchList     signed in with the demo account, the market closed
//                      (no feed), the watch list on show;
//   QuietMarketTrend   the same, on 大盤走勢 (the market menu's first page);
//   QuietStockPage     the same, on the stock page (the watch list's stock
//                      page frame on its first tab);
//   QuietLiveSignedIn  signed in, the watch list on show and the market
//                      feeding one update a second on every subscribed
//                      destination.
// Goals: under 2 % of a core with the market closed, under 10 % on the live
// watch list. The page is reached as a person reaches it, by clicks where the
// program's own screens place its buttons at the window's size (walkplan.h).
// Set MORV_BENCH_PROGRAM to measure another build of the program.
#include <benchmark/benchmark.h>

// The program's own headers before X11's, whose macros clash with their names.
#include "walkplan.h"
#include "programsession.h"

namespace {

using namespace benchprogram;

double QuietSeconds()
{
    const char* text = std::getenv("MORV_QUIET_SECONDS");
    double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0 ? seconds : 30.0;
}

// The process's CPU over the spell, as a percentage of one core.
double CpuShare(Program& program, double seconds)
{
    const double before = program.CpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double after = program.CpuSeconds();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (before < 0 || after < 0 || wall <= 0)
        return -1.0;
    return 100.0 * (after - before) / wall;
}

void BM_QuietSignInScreen(benchmark::State& state)
{
    Session session;
    std::string error;
    if (!session.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double share = 0;
    for (auto _ : state) {
        Program program;
        if (!StartAtSignInOrSkip(session, program, state))
            break;
        // Past the settled picture and the sign-in screen's own fade-in.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double seconds = QuietSeconds();
        share = CpuShare(program, seconds);
        state.SetIterationTime(seconds);
        program.Stop();
        session.DropScratch();
    }
    state.counters["cpu_pct"] = share;
}
BENCHMARK(BM_QuietSignInScreen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_QuietLiveSignedIn(benchmark::State& state)
{
    Session session;
    if (!StartOrSkip(session, state))
        return;
    double share = 0;
    for (auto _ : state) {
        Program program;
        if (!SignInWithMarketOrSkip(session, program, state))
            break;
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double seconds = QuietSeconds();
        share = CpuShare(program, seconds);
        state.SetIterationTime(seconds);
        program.Stop();
        session.DropScratch();
    }
    state.counters["cpu_pct"] = share;
}
BENCHMARK(BM_QuietLiveSignedIn)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Signed in with the market closed, the page of the walk's steps whose names
// begin with those prefixes clicked in turn (none: the first page), then the
// process's CPU over the quiet spell. The pointer is left away from every
// button, as a person's hand leaves the mouse.
void MeasureQuietPage(benchmark::State& state, const std::vector<std::string>& prefixes)
{
    Session session;
    if (!StartOrSkip(session, state))
        return;
    double share = 0;
    for (auto _ : state) {
        Program program;
        std::string error;
        if (!SignIn(session, program, session.driver, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        // The output is read all the while: a full pipe would stop the program.
        std::thread reader([&] {
            std::string line;
            while (program.ReadLine(line)) {
            }
        });
        auto finish = [&] {
            kill(program.Pid(), SIGTERM);
            reader.join();
            program.Stop();
            session.DropScratch();
        };
        const unsigned long window = X11Connection::FindWindowByClass(session.driver, "Morvanteska");
        XWindowAttributes attributes{};
        walkplan::Plan plan;
        if (!prefixes.empty() &&
            (!window || !XGetWindowAttributes(session.driver, window, &attributes) ||
             !walkplan::Make(attributes.width, attributes.height, MORV_SOURCE_DIR "/media", plan, error))) {
            state.SkipWithError(("no walk: " + error).c_str());
            finish();
            break;
        }
        unsigned long time = 100000;
        bool reached = true;
        for (const std::string& prefix : prefixes) {
            const walkplan::Step* found = nullptr;
            for (const walkplan::Step& step : plan.walk)
                if (!found && step.what.rfind(prefix, 0) == 0)
                    found = &step;
            if (!found) {
                reached = false;
                break;
            }
            ClickAt(session.driver, window, found->x, found->y, time);
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        }
        if (!reached) {
            state.SkipWithError("the page's button is not in the walk");
            finish();
            break;
        }
        // Past the page's first fetches and its settling frames.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double seconds = QuietSeconds();
        share = CpuShare(program, seconds);
        state.SetIterationTime(seconds);
        finish();
    }
    state.counters["cpu_pct"] = share;
}

void BM_QuietWatchList(benchmark::State& state) { MeasureQuietPage(state, {}); }
BENCHMARK(BM_QuietWatchList)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_QuietMarketTrend(benchmark::State& state) { MeasureQuietPage(state, {"menu01"}); }
BENCHMARK(BM_QuietMarketTrend)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_QuietStockPage(benchmark::State& state)
{
    MeasureQuietPage(state, {"menu00.ViewPageframeUI.PageButton"});
}
BENCHMARK(BM_QuietStockPage)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
