// The profiler's cost per measured region: a Push and Pop pair while profiling is active,
// against the two steady-clock reads that timing a region takes at the least.
#include "bench/BenchMain.h"

#include <chrono>
#include <cstdint>

#include "Files/Base/Common.h"
#include "Files/Debug/Profiler.h"

namespace
{
// The profiler as a frame runs it: made, enabled and inside a frame, so that ProfilerActive
// is set; the pushed code body gets its node under the frame's root on the first pair.
void BM_ProfilerPushPop_Ours(benchmark::State& state)
{
    Timing_Init();
    Profiler::Init(nullptr, 0);
    Profiler::Enable(true);
    Profiler::BeginFrame();
    if (!ProfilerActive)
    {
        state.SkipWithError("the profiler did not become active");
        Profiler::Destroy();
        return;
    }
    for (auto _ : state)
    {
        Profiler::Push(PROFILE_CODE, 5);
        Profiler::Pop();
    }
    benchmark::DoNotOptimize(Profiler::Nodes().data());
    Profiler::EndFrame();
    Profiler::Destroy();
}
BENCHMARK(BM_ProfilerPushPop_Ours)->Name("profiler/push_pop/ours");

void BM_ProfilerPushPop_SteadyClock(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(start);
        auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(end);
    }
}
BENCHMARK(BM_ProfilerPushPop_SteadyClock)->Name("profiler/push_pop/peer-clock");
} // namespace

PONDREL_BENCHMARK_MAIN();
