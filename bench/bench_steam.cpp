// The store's per-step service over the fake client: Steam_Update (the callbacks pump and the
// statistics store) once per step, idle and with a statistic changed every step. The cost is
// reported as time per step; nothing is compared (the store has no peer here).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "Files/Runner/Runner_Form.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/steam_userstats.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "host/steam/steam_fake.h"

namespace
{
// The store started over the fake client with the statistics received, logging dropped.
struct SteamBenchStore
{
    SteamBenchStore()
    {
        MemoryManager::Init();
        static DummyConsole quiet;
        DebugConsole = &quiet;
        ReleaseConsole = &quiet;
        steam::FakeClient::Install().recordCalls = false;
        Steam_SetProgramFolder("/tmp");
        GameInfo.steamAppId = static_cast<uint32_t>(-480); // a negative id writes no file
        Steam_Init();
        Steam_Update(); // the statistics arrive
    }
};

void BM_SteamUpdateIdle(benchmark::State& state)
{
    static SteamBenchStore store;
    for (auto _ : state)
        Steam_Update();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SteamUpdateIdle);

// A statistic changed each step: the next step's service stores it and pumps the stored callback.
void BM_SteamUpdateWithAStatPerStep(benchmark::State& state)
{
    static SteamBenchStore store;
    int32_t value = 0;
    for (auto _ : state)
    {
        SteamStats_SetInt("distance", ++value);
        Steam_Update();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SteamUpdateWithAStatPerStep);
} // namespace

PONDREL_BENCHMARK_MAIN();
