// The program at rest, under a private Xvfb (llvmpipe) against the local
// services: the share of one core its process uses over a quiet spell
// (120 s; MORV_QUIET_SECONDS to change), read from its CPU time in /proc,
// and how often its resident memory changed from one second to the next
// over the spell (rss_changes, with the span between its least and most,
// rss_span_kib): a heap given back and taken again every second shows as a
// change nearly every second:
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

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace benchprogram;

double QuietSeconds()
{
    const char* text = std::getenv("MORV_QUIET_SECONDS");
    double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0 ? seconds : 120.0;
}

// The process over a quiet spell: its CPU as a percentage of one core, and
// its resident memory read once a second.
struct Spell {
    double cpuPct = -1.0;
    int rssChanges = 0;
    long rssSpanKiB = 0;
};

Spell MeasureSpell(Program& program, double seconds)
{
    Spell spell;
    const double before = program.CpuSeconds();
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    long last = program.ResidentKiB();
    long least = last;
    long most = last;
    for (auto next = start + std::chrono::seconds(1); next < end; next += std::chrono::seconds(1)) {
        std::this_thread::sleep_until(next);
        const long now = program.ResidentKiB();
        if (now < 0)
            continue;
        spell.rssChanges += now != last ? 1 : 0;
        last = now;
        least = std::min(least, now);
        most = std::max(most, now);
    }
    std::this_thread::sleep_until(end);
    const double after = program.CpuSeconds();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    spell.rssSpanKiB = most - least;
    if (before >= 0 && after >= 0 && wall > 0)
        spell.cpuPct = 100.0 * (after - before) / wall;
    return spell;
}

void Report(benchmark::State& state, const Spell& spell)
{
    state.counters["cpu_pct"] = spell.cpuPct;
    state.counters["rss_changes"] = spell.rssChanges;
    state.counters["rss_span_kib"] = static_cast<double>(spell.rssSpanKiB);
}

// Reads the program's output all the while (a full pipe would stop the
// program, and a stopped program looks quiet) until the program ends.
class OutputDrain {
public:
    explicit OutputDrain(Program& program) : program_(program), reader_([&program] {
        std::string line;
        while (program.ReadLine(line)) {
        }
    }) {}
    ~OutputDrain() { End(); }
    OutputDrain(const OutputDrain&) = delete;
    OutputDrain& operator=(const OutputDrain&) = delete;
    // Ends the program and waits until its output has ended.
    void End()
    {
        if (!reader_.joinable())
            return;
        kill(program_.Pid(), SIGTERM);
        reader_.join();
    }

private:
    Program& program_;
    std::thread reader_;
};

void BM_QuietSignInScreen(benchmark::State& state)
{
    Session session;
    std::string error;
    if (!session.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Spell spell;
    for (auto _ : state) {
        Program program;
        if (!StartAtSignInOrSkip(session, program, state))
            break;
        OutputDrain drain(program);
        // Past the settled picture and the sign-in screen's own fade-in.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double seconds = QuietSeconds();
        spell = MeasureSpell(program, seconds);
        state.SetIterationTime(seconds);
        drain.End();
        program.Stop();
        session.DropScratch();
    }
    Report(state, spell);
}
BENCHMARK(BM_QuietSignInScreen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_QuietLiveSignedIn(benchmark::State& state)
{
    Session session;
    if (!StartOrSkip(session, state))
        return;
    Spell spell;
    for (auto _ : state) {
        Program program;
        if (!SignInWithMarketOrSkip(session, program, state))
            break;
        OutputDrain drain(program);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double seconds = QuietSeconds();
        spell = MeasureSpell(program, seconds);
        state.SetIterationTime(seconds);
        drain.End();
        program.Stop();
        session.DropScratch();
    }
    Report(state, spell);
}
BENCHMARK(BM_QuietLiveSignedIn)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Signed in with the market closed, the page of the walk's steps whose names
// begin with those prefixes clicked in turn (none: the first page), then the
// process over the quiet spell. The pointer is left away from every
// button, as a person's hand leaves the mouse.
void MeasureQuietPage(benchmark::State& state, const std::vector<std::string>& prefixes)
{
    Session session;
    if (!StartOrSkip(session, state))
        return;
    Spell spell;
    for (auto _ : state) {
        Program program;
        std::string error;
        if (!SignIn(session, program, session.driver, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        OutputDrain drain(program);
        auto finish = [&] {
            drain.End();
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
        spell = MeasureSpell(program, seconds);
        state.SetIterationTime(seconds);
        finish();
    }
    Report(state, spell);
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
