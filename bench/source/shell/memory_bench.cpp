// The program's resident memory (VmRSS) under a private Xvfb against the
// local services, signed in with the demo account:
//   SignedInSettled  once the first signed-in page is drawn and five seconds
//                    have passed, in MiB;
//   LiveSoak         with the market feeding one update a second on every
//                    subscribed destination for a spell (300 s;
//                    MORV_SOAK_SECONDS to change): memory after a minute's
//                    warm-up and at the end, and the growth between them
//                    scaled to an hour.
// Set MORV_BENCH_PROGRAM to measure another build of the program.
#include <benchmark/benchmark.h>

#include "programsession.h"

namespace {

using namespace benchprogram;

double SoakSeconds()
{
    const char* text = std::getenv("MORV_SOAK_SECONDS");
    double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0 ? seconds : 300.0;
}

void BM_SignedInSettled(benchmark::State& state)
{
    Session session;
    std::string error;
    if (!session.StartWithDriver(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Display* driver = session.driver;
    double kib = 0;
    for (auto _ : state) {
        Program program;
        if (!SignIn(session, program, driver, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
        kib += static_cast<double>(program.ResidentKiB());
        state.SetIterationTime(5.0);
        program.Stop();
        session.DropScratch();
    }
    state.counters["rss_mib"] = benchmark::Counter(kib / 1024.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SignedInSettled)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

void BM_LiveSoak(benchmark::State& state)
{
    Session session;
    std::string error;
    if (!session.StartWithDriver(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Display* driver = session.driver;
    for (auto _ : state) {
        Program program;
        if (!SignIn(session, program, driver, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::string answer;
        if (session.services.Control("POST", "feed/market", R"({"enabled": true, "rate": 1})", answer) != 200) {
            state.SkipWithError("the market did not start");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(60));
        const double start = static_cast<double>(program.ResidentKiB()) / 1024.0;
        const double seconds = SoakSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double end = static_cast<double>(program.ResidentKiB()) / 1024.0;
        state.SetIterationTime(seconds);
        state.counters["rss_start_mib"] = start;
        state.counters["rss_end_mib"] = end;
        state.counters["growth_mib_per_hour"] = (end - start) * 3600.0 / seconds;
        program.Stop();
        session.DropScratch();
    }
}
BENCHMARK(BM_LiveSoak)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
