// The program from start to a signed-in user, under a private Xvfb against
// the local services, with the real media archive:
//   StartToLoginFrame  wall time from starting the process to the first
//                      frame of the sign-in screen (the program's picture
//                      trail names each new screen as its first frame is
//                      drawn; the update check's own picture, written one
//                      frame earlier, is included);
//   SignedInMemory     the demo account typed in; the resident memory of the
//                      process (VmRSS) once login state 2 is reached, as a
//                      counter in MiB.
#include <benchmark/benchmark.h>

#include "programsession.h"

namespace {

using namespace benchprogram;

void BM_StartToLoginFrame(benchmark::State& state)
{
    Session session;
    std::string error;
    if (!session.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        Program program;
        if (!program.Start(session.server.DisplayName(), session.NewScratch())) {
            state.SkipWithError("the program did not start");
            return;
        }
        double seconds = program.WaitForLine("-LoginUI.png");
        program.Stop();
        session.DropScratch();
        if (seconds < 0) {
            state.SkipWithError("no sign-in screen");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartToLoginFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SignedInMemory(benchmark::State& state)
{
    Session session;
    std::string error;
    if (!session.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Display* driver = XOpenDisplay(session.server.DisplayName().c_str());
    if (!driver) {
        state.SkipWithError("no driver connection");
        return;
    }
    double kib = 0;
    for (auto _ : state) {
        Program program;
        if (!program.Start(session.server.DisplayName(), session.NewScratch()) ||
            program.WaitForLine("-LoginUI.png") < 0) {
            state.SkipWithError("no sign-in screen");
            break;
        }
        unsigned long window = X11Connection::FindWindowByClass(driver, "Morvanteska");
        SignInDemo(driver, window);
        double seconds = program.WaitForLine("login state 2");
        if (seconds < 0) {
            state.SkipWithError("not signed in");
            break;
        }
        // The main frame is not there yet: what a signed-in process holds.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kib += static_cast<double>(program.ResidentKiB());
        state.SetIterationTime(seconds);
        program.Stop();
        session.DropScratch();
    }
    XCloseDisplay(driver);
    state.counters["rss_mib"] = benchmark::Counter(kib / 1024.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SignedInMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
