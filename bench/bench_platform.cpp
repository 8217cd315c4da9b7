// The platform's per-step services: Platform_StepServices (the achievement sender, the pause
// event) once per step, in ns per step. Two cases: the desktop's (no achievement service, the
// queue holding what the cache file gave) and a service that accepts every report, with a
// pause request every 60 steps. The store client's per-step service joins the same step.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Files/Function/Tobrin_Services.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "PondrelM.h"
#include "host/steam/steam_fake.h"

namespace
{
struct PlatformBenchQueue
{
    explicit PlatformBenchQueue(bool serviceAvailable)
    {
        MemoryManager::Init();
        // The cache file goes to a save area in a temporary folder, never the current one.
        char folder[] = "/tmp/pondrel-bench-platform-XXXXXX";
        if (mkdtemp(folder))
        {
            saveRoot = folder;
            setenv("XDG_DATA_HOME", folder, 1);
        }
        SaveArea_SetProjectName("PlatformBench");
        Tobrin_Services_Reset();
        DebugConsole = &quiet;
        // Entries straight into the queue (no save area: nothing is written).
        std::string bytes;
        for (uint32_t i = 0; i < 64; ++i)
        {
            const char record[] = {1, 0, 0, 0, 'a', 'c', 'h', static_cast<char>('0' + i % 10), 0, 1, 0, 0, 0};
            bytes.append(record, sizeof record);
        }
        AchievementQueue_LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        AchievementsAvailable = serviceAvailable;
        AchievementReports.reportInteger = [](int32_t, const char*, int32_t)
        {
            AchievementQueue_Answer(true);
            return true;
        };
    }
    ~PlatformBenchQueue()
    {
        Tobrin_Services_Reset();
        SaveArea_Reset();
        if (!saveRoot.empty()) std::filesystem::remove_all(saveRoot);
    }
    std::string saveRoot;
    DummyConsole quiet;
};

void OneStep(int64_t step)
{
    if (step % 60 == 0) Platform_RequestPause();
    Platform_StepServices();
}

void BM_PlatformStepServices(benchmark::State& state)
{
    PlatformBenchQueue queue(state.range(0) != 0);
    int64_t step = 0;
    for (auto _ : state)
    {
        OneStep(step++);
        // A service that empties the queue is given its entries again.
        if (AchievementQueue_Count() == 0)
            AchievementQueue_LoadFromBytes(reinterpret_cast<const uint8_t*>("\1\0\0\0a\0\1\0\0\0"), 10);
    }
    state.SetLabel(state.range(0) ? "service accepting reports" : "desktop: no achievement service");
}
BENCHMARK(BM_PlatformStepServices)->Arg(0)->Arg(1);

// The whole per-step service cost of a desktop step with the store: the platform services,
// then the store's update over the fake client with the statistics received.
void BM_PlatformAndStoreStep(benchmark::State& state)
{
    PlatformBenchQueue queue(false);
    ReleaseConsole = &queue.quiet; // the store's start-up and shutdown lines
    steam::FakeClient::Install().recordCalls = false;
    Steam_SetProgramFolder("/tmp");
    GameInfo.steamAppId = static_cast<uint32_t>(-480); // a negative id writes no file
    Steam_Init();
    Steam_Update(); // the statistics arrive
    int64_t step = 0;
    for (auto _ : state)
    {
        OneStep(step++);
        Steam_Update();
    }
    Steam_Shutdown();
    state.SetLabel("platform services + store update");
}
BENCHMARK(BM_PlatformAndStoreStep);
} // namespace

PONDREL_BENCHMARK_MAIN();
