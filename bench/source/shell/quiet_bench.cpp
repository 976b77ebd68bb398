// The program at rest, under a private Xvfb (llvmpipe) against the local
// services: the share of one core its process uses over a quiet spell
// (30 s; MORV_QUIET_SECONDS to change), read from its CPU time in /proc:
//   QuietSignInScreen  the sign-in screen with nothing changing (no input,
//                      no data, nothing moving): the window should keep its
//                      last picture and the process rest;
//   QuietLiveSignedIn  signed in with the demo account, the first page on
//                      show and the market feeding one update a second on
//                      every subscribed destination.
// Set MORV_BENCH_PROGRAM to measure another build of the program.
#include <benchmark/benchmark.h>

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
        if (!program.Start(session.server.DisplayName(), session.NewScratch()) ||
            program.WaitForLine("-LoginUI.png") < 0) {
            state.SkipWithError("no sign-in screen");
            break;
        }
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

}  // namespace
