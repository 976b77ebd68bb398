// The program's resident memory (VmRSS) under a private Xvfb against the
// local services, signed in with the demo account:
//   SignedInSettled  once the first signed-in page is drawn and five seconds
//                    have passed, in MiB;
//   EveryScreen      signed in, the market running, then walked as a person
//                    walks it: every menu page and the buttons of a row its
//                    page shows, then signed out; memory once signed in
//                    (rss_signin_mib), after the walk (rss_walk_mib), after
//                    a further minute at rest, when the pictures of pages
//                    left behind have given their textures back
//                    (rss_rest_mib), and once the sign-in screen is back
//                    and has rested (rss_signout_mib). The program runs in
//                    a process of its own; where to click is worked out
//                    off-screen with its own screens at its window's size
//                    (walkplan.h).
//   LiveSoak         with the market feeding one update a second on every
//                    subscribed destination for a spell (300 s;
//                    MORV_SOAK_SECONDS to change): memory after a minute's
//                    warm-up and at the end, and the growth between them
//                    scaled to an hour. MORV_SOAK_RATE sets the feed's
//                    updates a second (a faster feed to stand for a longer
//                    spell), MORV_SOAK_SAMPLE=S writes the memory every S
//                    seconds to standard error (the curve, not only its ends).
// Set MORV_BENCH_PROGRAM to measure another build of the program, and
// MORV_BENCH_WINDOW=WxH to open its window at that size (as an earlier run
// left it); window_width and window_height tell the size the walk saw.
#include <benchmark/benchmark.h>

// The program's own headers before X11's, whose macros clash with their names.
#include "walkplan.h"
#include "programsession.h"

#include <atomic>
#include <cstdio>

namespace {

using namespace benchprogram;

double SoakSeconds()
{
    const char* text = std::getenv("MORV_SOAK_SECONDS");
    double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0 ? seconds : 300.0;
}

// A positive number from the environment, or fallback.
double PositiveSetting(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    double value = text ? std::atof(text) : 0.0;
    return value > 0 ? value : fallback;
}

void BM_SignedInSettled(benchmark::State& state)
{
    Session session;
    if (!StartOrSkip(session, state))
        return;
    std::string error;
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

// Whether name is one of the comma-separated names of list.
bool Listed(const std::string& list, const std::string& name)
{
    return ("," + list + ",").find("," + name + ",") != std::string::npos;
}

double ResidentMiB(const Program& program) { return static_cast<double>(program.ResidentKiB()) / 1024.0; }

void BM_EveryScreen(benchmark::State& state)
{
    Session session;
    if (!StartOrSkip(session, state))
        return;
    std::string error;
    Display* driver = session.driver;
    for (auto _ : state) {
        Program program;
        if (!SignInWithMarketOrSkip(session, program, state))
            break;
        // The program's output is read on all the while (a full pipe would
        // stop it), until the sign-in screen comes back.
        std::atomic<bool> signedOut{false};
        // Whether the last picture the program took shows the School's notice.
        std::atomic<bool> noticeShown{false};
        // MORV_BENCH_VERBOSE=1 shows the walk's steps and the program's lines.
        const bool verbose = std::getenv("MORV_BENCH_VERBOSE") != nullptr;
        std::thread reader([&] {
            std::string line;
            while (program.ReadLine(line)) {
                if (verbose)
                    std::fprintf(stderr, "program: %s\n", line.c_str());
                if (line.find("LoginUI") != std::string::npos)
                    signedOut = true;
                if (line.rfind("screenshot: ", 0) == 0)
                    noticeShown = line.find("NotePopupUI") != std::string::npos;
            }
        });
        auto finish = [&] {
            kill(program.Pid(), SIGTERM);
            reader.join();
            program.Stop();
            // Verbose runs keep the pictures of the screens reached.
            if (verbose)
                std::fprintf(stderr, "kept: %s\n", session.scratch.c_str());
            else
                session.DropScratch();
        };
        std::this_thread::sleep_for(std::chrono::seconds(5));
        state.counters["rss_signin_mib"] = ResidentMiB(program);
        const unsigned long window = X11Connection::FindWindowByClass(driver, "Morvanteska");
        XWindowAttributes attributes{};
        walkplan::Plan plan;
        if (!window || !XGetWindowAttributes(driver, window, &attributes) ||
            !walkplan::Make(attributes.width, attributes.height, MORV_SOURCE_DIR "/media", plan, error)) {
            state.SkipWithError(("no walk: " + error).c_str());
            finish();
            break;
        }
        state.counters["window_width"] = attributes.width;
        state.counters["window_height"] = attributes.height;
        unsigned long time = 100000;
        // The notice covers the top bar's right end: closed as a person
        // closes it before the next click.
        auto closeNotice = [&] {
            if (!noticeShown || plan.closeNotice.x <= 0)
                return;
            if (verbose)
                std::fprintf(stderr, "walk: close-notice at %d, %d\n", plan.closeNotice.x, plan.closeNotice.y);
            ClickAt(driver, window, plan.closeNotice.x, plan.closeNotice.y, time);
            noticeShown = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
        };
        // MORV_BENCH_WALK=menu03,menu09 walks only the steps of those names.
        const char* only = std::getenv("MORV_BENCH_WALK");
        for (const walkplan::Step& step : plan.walk) {
            if (only && !Listed(only, step.what.substr(0, step.what.find('.'))))
                continue;
            closeNotice();
            if (verbose)
                std::fprintf(stderr, "walk: %s at %d, %d (%.0f MiB)\n", step.what.c_str(), step.x, step.y,
                             ResidentMiB(program));
            ClickAt(driver, window, step.x, step.y, time);
            // A menu page fetches its data; a tab of it shows at once.
            const bool menu = step.what.find('.') == std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(menu ? 2500 : 1200));
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
        state.counters["rss_walk_mib"] = ResidentMiB(program);
        std::this_thread::sleep_for(std::chrono::seconds(70));
        state.counters["rss_rest_mib"] = ResidentMiB(program);
        signedOut = false;
        // A dialog or notice still open takes the click: Esc closes it, and
        // the sign-out is tried again.
        for (int attempt = 0; attempt < 3 && !signedOut; ++attempt) {
            if (attempt > 0) {
                Type(driver, window, XK_Escape, time);
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            for (const walkplan::Step& step : plan.signOut) {
                closeNotice();
                if (verbose)
                    std::fprintf(stderr, "walk: %s at %d, %d\n", step.what.c_str(), step.x, step.y);
                ClickAt(driver, window, step.x, step.y, time);
                std::this_thread::sleep_for(std::chrono::seconds(2));
            }
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
            while (!signedOut && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The sign-in screen at rest hands back what the session held. A
        // sign-out that did not come about is told by signed_out 0 (and the
        // figures before it still stand).
        state.counters["signed_out"] = signedOut ? 1 : 0;
        if (signedOut) {
            std::this_thread::sleep_for(std::chrono::seconds(20));
            state.counters["rss_signout_mib"] = ResidentMiB(program);
        }
        state.counters["steps"] = static_cast<double>(plan.walk.size());
        state.SetIterationTime(1.0);
        finish();
    }
}
BENCHMARK(BM_EveryScreen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_LiveSoak(benchmark::State& state)
{
    Session session;
    if (!StartOrSkip(session, state))
        return;
    for (auto _ : state) {
        Program program;
        const double rate = PositiveSetting("MORV_SOAK_RATE", 1.0);
        if (!SignInWithMarketOrSkip(session, program, state, rate))
            break;
        // The program's output is read all the while: a full pipe would stop it.
        std::thread reader([&] {
            std::string line;
            while (program.ReadLine(line)) {
            }
        });
        const Clock::time_point began = Clock::now();
        const double sample = PositiveSetting("MORV_SOAK_SAMPLE", 0.0);
        auto at = [&](double second) {
            return began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(second));
        };
        double nextSample = sample;
        // Sleeps until the given second of the run, writing the memory at
        // every sample on the way.
        auto waitUntil = [&](double second) {
            while (sample > 0 && nextSample <= second) {
                std::this_thread::sleep_until(at(nextSample));
                std::fprintf(stderr, "soak: %6.0f s %8.1f MiB\n", nextSample, ResidentMiB(program));
                nextSample += sample;
            }
            std::this_thread::sleep_until(at(second));
        };
        waitUntil(60);
        const double start = ResidentMiB(program);
        const double seconds = SoakSeconds();
        waitUntil(60 + seconds);
        const double end = ResidentMiB(program);
        state.SetIterationTime(seconds);
        state.counters["rss_start_mib"] = start;
        state.counters["rss_end_mib"] = end;
        state.counters["growth_mib_per_hour"] = (end - start) * 3600.0 / seconds;
        state.counters["feed_rate"] = rate;
        kill(program.Pid(), SIGTERM);
        reader.join();
        program.Stop();
        session.DropScratch();
    }
}
BENCHMARK(BM_LiveSoak)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
