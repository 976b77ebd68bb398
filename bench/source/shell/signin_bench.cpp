// The program from start to a signed-in user, under a private Xvfb against
// the local services, with the real media archive:
//   StartToLoginFrame  wall time from starting the process to the first
//                      frame of the sign-in screen (the program's picture
//                      trail names each new screen as its first frame is
//                      drawn; the update check's own picture, written one
//                      frame earlier, is included);
//   ReplyToLoginFrame  wall time from the update check's answer leaving the
//                      local management service to the sign-in screen's
//                      first frame (the main loop takes input from the
//                      next turn on): the update check's own wait of 0.1 s
//                      included;
//   FirstPictureOverFloor  the update check's first picture against the
//                      floor program's (see startfloor.cpp), with their ratio;
//   SignedInMemory     the demo account typed in; the resident memory of the
//                      process (VmRSS) once login state 2 is reached, as a
//                      counter in MiB;
//   SignInToFirstFigures  against tools/run's living demo market, wall time
//                      from the Return that sends the demo account to the
//                      first market figures of its watch list on screen: the
//                      first moment the window holds three quarters of the
//                      pixels of the rise or fall colour that the settled
//                      page shows (only figures, bars and candles take them;
//                      the sign-in screen has none); "signed_in_s" is when
//                      the login state reached 2. With MORV_BENCH_CHAIN set,
//                      each run's chain goes to standard error: every request
//                      the services took (arrival and answer, seconds after
//                      the Return), the feed's connections, CONNECTs and
//                      SUBSCRIBEs, and the program's own lines, in order,
//                      its steps (MORV_CHAIN_TRACE) at the time they happened.
#include <benchmark/benchmark.h>

#include "programsession.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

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

// The update check's request ("txid=ZRT_O_10" in the management call's form)
// among the recorded ones, or null.
const StandinServer::Record* VersionCheck(const std::vector<StandinServer::Record>& records)
{
    for (const StandinServer::Record& record : records)
        if (record.body.rfind("txid=ZRT_O_10&", 0) == 0 || record.body.find("&txid=ZRT_O_10&") != std::string::npos)
            return &record;
    return nullptr;
}

void BM_ReplyToLoginFrame(benchmark::State& state)
{
    Session session;
    std::string error;
    if (!session.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        session.services.Clear();
        Program program;
        if (!program.Start(session.server.DisplayName(), session.NewScratch())) {
            state.SkipWithError("the program did not start");
            return;
        }
        const double seconds = program.WaitForLine("-LoginUI.png");
        const double shown = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        program.Stop();
        session.DropScratch();
        const std::vector<StandinServer::Record> records = session.services.Requests("/VorlexApi/dataTrans.do");
        const StandinServer::Record* check = VersionCheck(records);
        if (seconds < 0 || !check || check->answered <= 0) {
            state.SkipWithError(seconds < 0 ? "no sign-in screen" : "no answered update check");
            return;
        }
        const double wait = shown - check->answered;
        worst = std::max(worst, wait);
        state.SetIterationTime(wait);
    }
    state.counters["worst_ms"] = worst * 1000.0;
}
BENCHMARK(BM_ReplyToLoginFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Wall seconds of one run of the floor program on the display, or -1.
double RunFloor(const std::string& display)
{
    std::vector<std::string> args = {START_FLOOR_EXE, MEDIA_ARCHIVE};
    std::vector<std::string> env = ProgramEnvironment(display, "/tmp");
    std::vector<char*> argv = SpawnList(args);
    std::vector<char*> envp = SpawnList(env);
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1.0;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The program's first picture (the update check's screen) against the floor
// program's one picture (startfloor: the same window, GL ES context, face and
// archive, one text, one swap), in turns on one display; the ratio of the
// two as a counter (the goal is at most 1.3), and the median of each turn's
// own ratio ("ratio_median"), which one slow run on a busy machine does not
// sway.
void BM_FirstPictureOverFloor(benchmark::State& state)
{
    Session session;
    std::string error;
    if (!session.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double program = 0, floor = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        Program run;
        if (!run.Start(session.server.DisplayName(), session.NewScratch())) {
            state.SkipWithError("the program did not start");
            return;
        }
        const double seconds = run.WaitForLine("-UpdateUI.png");
        run.Stop();
        session.DropScratch();
        const double least = RunFloor(session.server.DisplayName());
        if (seconds < 0 || least < 0) {
            state.SkipWithError(seconds < 0 ? "no first picture" : "the floor program failed");
            return;
        }
        state.SetIterationTime(seconds);
        program += seconds;
        floor += least;
        if (least > 0)
            ratios.push_back(seconds / least);
    }
    state.counters["floor_ms"] = benchmark::Counter(floor * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = floor > 0 ? program / floor : 0.0;
    std::sort(ratios.begin(), ratios.end());
    const size_t half = ratios.size() / 2;
    state.counters["ratio_median"] =
        ratios.empty() ? 0.0 : ratios.size() % 2 ? ratios[half] : (ratios[half - 1] + ratios[half]) / 2.0;
}
BENCHMARK(BM_FirstPictureOverFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SignedInMemory(benchmark::State& state)
{
    Session session;
    if (!StartOrSkip(session, state))
        return;
    Display* driver = session.driver;
    double kib = 0;
    for (auto _ : state) {
        Program program;
        if (!StartAtSignInOrSkip(session, program, state))
            break;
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
    state.counters["rss_mib"] = benchmark::Counter(kib / 1024.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SignedInMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Pixels of the window in the market's rise or fall colour (#ff3e27,
// #31a931), or -1 when the window cannot be read.
long MarketColourPixels(Display* display, unsigned long window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return -1;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long found = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xffffffUL;
            if (pixel == 0xff3e27UL || pixel == 0x31a931UL)
                ++found;
        }
    }
    XDestroyImage(image);
    return found;
}

double EpochSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The value of a feed record's field as text, or "".
std::string FieldOf(MarkupNode& node, const char* name)
{
    MarkupNode* field = node.FindChild(name);
    return field ? field->Value() : std::string();
}

// One run's chain on standard error, in order of time (seconds after the
// Return sent at epoch `sent`): the requests the services took with the time
// each spent on it, the feed's connections and their CONNECT and SUBSCRIBE
// frames, the program's lines and the first figures.
void PrintChain(StandinServer& services, double sent, double sentSteady,
                const std::vector<std::pair<double, std::string>>& lines, double figures)
{
    std::vector<std::tuple<double, std::string>> events;
    char text[512];
    for (const StandinServer::Record& record : services.Requests()) {
        if (record.time < sent)
            continue;
        std::string what = record.method + " " + record.path;
        const size_t txid = record.body.find("txid=");
        if (txid != std::string::npos)
            what += " " + record.body.substr(txid, record.body.find('&', txid) - txid);
        std::snprintf(text, sizeof text, "http %-60s answered %+7.3f  service %6.1f ms  status %d", what.c_str(),
                      record.answered > 0 ? record.answered - sent : -1.0,
                      record.answered > 0 ? (record.answered - record.time) * 1000.0 : -1.0, record.status);
        events.emplace_back(record.time - sent, text);
    }
    std::string reply;
    if (services.Control("GET", "feed/state", "", reply) == 200) {
        MarkupNode root;
        // An array's items are children named as the array, each beside the others.
        if (JsonDocument(&root).Parse(reply)) {
            for (MarkupNode& connection : root.Children()) {
                if (connection.Name() != "connections")
                    continue;
                const std::string path = FieldOf(connection, "path");
                const double opened = std::atof(FieldOf(connection, "opened").c_str());
                if (opened >= sent)
                    events.emplace_back(opened - sent, "feed upgrade " + path);
                for (MarkupNode& frame : connection.Children()) {
                    if (frame.Name() != "frames")
                        continue;
                    const std::string command = FieldOf(frame, "command");
                    const double at = std::atof(FieldOf(frame, "time").c_str());
                    if (at < sent || (command != "CONNECT" && command != "STOMP" && command != "SUBSCRIBE"))
                        continue;
                    std::string destination;
                    for (MarkupNode& header : frame.Children())
                        if (header.Name() == "headers" && header.ChildCount() == 2 &&
                            header.ChildAt(0).Value() == "destination")
                            destination = header.ChildAt(1).Value();
                    events.emplace_back(at - sent, "feed " + command + " " + path + " " + destination);
                }
            }
        }
    }
    for (const auto& [at, line] : lines) {
        // The program's own steps carry the monotonic time they happened at.
        double when = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "chain %lf %n", &when, &used) == 1 && used > 0)
            events.emplace_back(when - sentSteady, "step    " + line.substr(static_cast<size_t>(used)));
        else
            events.emplace_back(at, "program " + line);
    }
    events.emplace_back(figures, "first figures on screen");
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    std::fprintf(stderr, "chain of one run (seconds after the Return):\n");
    for (const auto& [at, line] : events)
        std::fprintf(stderr, "  %+7.3f  %s\n", at, line.c_str());
}

void BM_SignInToFirstFigures(benchmark::State& state)
{
    const bool chain = std::getenv("MORV_BENCH_CHAIN") != nullptr;
    // The program then prints each step of its way with the monotonic time.
    if (chain)
        setenv("MORV_CHAIN_TRACE", "1", 1);
    Session session;
    session.servicesArgs = {"--live-market"};
    if (!StartOrSkip(session, state))
        return;
    Display* driver = session.driver;
    // Enough pixels for a few figures: a stray mark is not a page of them.
    constexpr long kFigures = 400;
    double signedIn = 0;
    for (auto _ : state) {
        Program program;
        if (!StartAtSignInOrSkip(session, program, state))
            break;
        const unsigned long window = X11Connection::FindWindowByClass(driver, "Morvanteska");
        if (MarketColourPixels(driver, window) >= kFigures) {
            state.SkipWithError("the sign-in screen already shows market colours");
            break;
        }
        session.services.Clear();
        const double sentEpoch = EpochSeconds();
        const double sentSteady = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
        SignInDemo(driver, window);
        const Clock::time_point sent = Clock::now();
        // The program's output goes on being read, so that it never waits on
        // a full pipe, and tells when the login state reached 2.
        std::atomic<double> signedAt{-1.0};
        std::mutex linesLock;
        std::vector<std::pair<double, std::string>> lines;
        std::thread reader([&program, &signedAt, &linesLock, &lines, chain, sent] {
            std::string line;
            while (program.ReadLine(line)) {
                const double at = std::chrono::duration<double>(Clock::now() - sent).count();
                if (signedAt.load() < 0 && line.find("login state 2") != std::string::npos)
                    signedAt = at;
                if (chain && at < 10.0) {
                    std::lock_guard<std::mutex> guard(linesLock);
                    lines.emplace_back(at, line);
                }
            }
        });
        // The page fills in steps: the rows with their little bars first,
        // then the quotes colour their figures. The moment of the first
        // figures is when the colours reach three quarters of what the
        // settled page shows ten seconds after the Return.
        std::vector<std::pair<double, long>> seen;
        while (std::chrono::duration<double>(Clock::now() - sent).count() < 10.0) {
            seen.emplace_back(std::chrono::duration<double>(Clock::now() - sent).count(),
                              MarketColourPixels(driver, window));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        long settled = 0;
        for (const auto& [at, pixels] : seen)
            settled = std::max(settled, pixels);
        double seconds = -1;
        for (const auto& [at, pixels] : seen) {
            if (settled >= kFigures && pixels * 4 >= settled * 3) {
                seconds = at;
                break;
            }
        }
        program.Terminate();
        reader.join();
        program.Stop();
        session.DropScratch();
        if (chain)
            PrintChain(session.services, sentEpoch, sentSteady, lines, seconds);
        if (seconds < 0) {
            state.SkipWithError("no figures within ten seconds of signing in");
            break;
        }
        signedIn += signedAt.load();
        state.SetIterationTime(seconds);
    }
    state.counters["signed_in_s"] = benchmark::Counter(signedIn, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SignInToFirstFigures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
