// The window's frame and the program's start-up:
//   IdleFrame*         one frame of a window context with no screens on an
//                      off-screen llvmpipe context at the default window size
//                      (the CPU an idle window costs per frame);
//   StartToFirstFrame  the program started under Xvfb until its first frame
//                      is presented and it ends (--frames 1), wall time, with
//                      the process's CPU as counters;
//   StartOverFloor     the same beside the floor program (startfloor: the
//                      same window, GL ES context, face and archive, one
//                      text, one swap), with the ratio of their wall times;
//   IdleFramesXvfb     the program under Xvfb for 121 frames against 1 frame:
//                      the CPU of one idle frame of the whole process.
#include <benchmark/benchmark.h>

#include "platform/headlessgl.h"
#include "platform/xvfbserver.h"
#include "programspawn.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"

#include <GLES/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// 800 x 4 / 5 high and 16 / 9 of that wide: the first window on a 1280 x 800 screen.
const int kWidth = 1137;
const int kHeight = 640;

void IdleFrame(benchmark::State& state, bool finish)
{
    HeadlessGL gl;
    if (!gl.Create(kWidth, kHeight)) {
        state.SkipWithError(gl.Error().c_str());
        return;
    }
    RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
    context->MakeCurrent();
    context->Init(kWidth, kHeight, nullptr);
    for (auto _ : state) {
        context->Tick();
        if (finish)
            glFinish();
    }
    context->Shutdown();
    context.Reset();
    MainThreadQueue::DrainAll();
}

void BM_IdleFrameSubmit(benchmark::State& state) { IdleFrame(state, false); }
BENCHMARK(BM_IdleFrameSubmit);

// Including llvmpipe's work on the frame (glFinish).
void BM_IdleFrameRendered(benchmark::State& state) { IdleFrame(state, true); }
BENCHMARK(BM_IdleFrameRendered);

// The middle value (the mean of the two middle ones for an even count); 0
// for none.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

struct RunResult {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

class ProgramRunner {
public:
    bool Start(std::string& error)
    {
        if (!server_.Start(error))
            return false;
        char pattern[] = "/tmp/morv-shell-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            error = "no scratch folder";
            return false;
        }
        scratch_ = pattern;
        return true;
    }
    ~ProgramRunner()
    {
        server_.Stop();
        if (!scratch_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(scratch_, ignored);
        }
    }

    // MORV_BENCH_PROGRAM, when set, names another build of the program to run.
    RunResult Run(int frames)
    {
        const char* other = std::getenv("MORV_BENCH_PROGRAM");
        std::string program = other && *other ? other : MORVANTESKA_EXE;
        return RunCommand({program, "--frames", std::to_string(frames)});
    }

    RunResult RunCommand(std::vector<std::string> args)
    {
        RunResult result;
        std::vector<std::string> env = ProgramEnvironment(server_.DisplayName(), scratch_);
        std::vector<char*> argv = SpawnList(args);
        std::vector<char*> envp = SpawnList(env);
        auto start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            return result;
        int status = 0;
        struct rusage usage {};
        if (wait4(pid, &status, 0, &usage) != pid)
            return result;
        result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return result;
    }

private:
    XvfbServer server_;
    std::string scratch_;
};

void BM_StartToFirstFrame(benchmark::State& state)
{
    ProgramRunner runner;
    std::string error;
    if (!runner.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        RunResult run = runner.Run(1);
        if (!run.ok) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        cpu += run.cpuSeconds;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The program's first frame against the floor program's, run in turns on
// one display: the wall time of the program, and the ratio of the two as a
// counter (the goal is at most 1.2). On a busy machine one slow run weighs
// heavily in the ratio of the sums; "ratio_median", the median of each
// turn's own ratio, does not let it.
void BM_StartOverFloor(benchmark::State& state)
{
    ProgramRunner runner;
    std::string error;
    if (!runner.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double program = 0, floor = 0, programCpu = 0, floorCpu = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        RunResult ours = runner.Run(1);
        RunResult least = runner.RunCommand({START_FLOOR_EXE, MEDIA_ARCHIVE});
        if (!ours.ok || !least.ok) {
            state.SkipWithError(ours.ok ? "the floor program failed" : "the program failed");
            return;
        }
        state.SetIterationTime(ours.wallSeconds);
        if (least.wallSeconds > 0)
            ratios.push_back(ours.wallSeconds / least.wallSeconds);
        program += ours.wallSeconds;
        floor += least.wallSeconds;
        programCpu += ours.cpuSeconds;
        floorCpu += least.cpuSeconds;
    }
    state.counters["floor_ms"] = benchmark::Counter(floor * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = floor > 0 ? program / floor : 0.0;
    state.counters["ratio_median"] = Median(ratios);
    state.counters["cpu_ms"] = benchmark::Counter(programCpu * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["floor_cpu_ms"] = benchmark::Counter(floorCpu * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartOverFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IdleFramesXvfb(benchmark::State& state)
{
    const int frames = 120;
    ProgramRunner runner;
    std::string error;
    if (!runner.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double cpuPerFrame = 0, wallPerFrame = 0;
    for (auto _ : state) {
        RunResult one = runner.Run(1);
        RunResult many = runner.Run(frames + 1);
        if (!one.ok || !many.ok) {
            state.SkipWithError("the program failed");
            return;
        }
        double wall = (many.wallSeconds - one.wallSeconds) / frames;
        state.SetIterationTime(wall);
        cpuPerFrame += (many.cpuSeconds - one.cpuSeconds) / frames;
        wallPerFrame += wall;
    }
    state.counters["cpu_us_per_frame"] =
        benchmark::Counter(cpuPerFrame * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["cpu_share_of_frame_pct"] =
        benchmark::Counter(wallPerFrame > 0 ? 100.0 * cpuPerFrame / wallPerFrame : 0.0);
}
BENCHMARK(BM_IdleFramesXvfb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
