// Loading a 50 MB game-data file (thousands of objects, scripts and about 23,000 code
// bodies) and releasing it again, as every game end and restart does, against only reading
// the same file into memory and freeing it.
//
// Recorded (release flags, 15-core machine shared with other builds, medians of 3): ours/read
// = 1.08, from 2.7. Callgrind showed the load's time in the bytecode check run on every code
// entry before the game starts (95% of LoadGameData's instructions): each word was read
// through the bounds-checked reader twice, and every instruction went through every check.
// Now an entry that lies wholly inside the image is checked once for its bounds and read in
// place, the first pass notes the instructions that have an operand or a target, and only
// those take the second pass's checks; the words are copied with one memcpy.
// Since the peer reads into memory it does not fill first (15-core 2.6 GHz Xeon, 7 helpers'
// builds running, bench/compare with 5 repetitions, run 9 times): 2.2-2.4 before, 1.39-1.68
// now, as the neighbours' load goes (the read alone varies from 25 to 35 ms). The first pass
// took about 25 ms of the 50 MB: it walked one instruction after the other and the processor
// did not fetch the code ahead. Now runs of sixteen plain one-word instructions (no operand, no target) are tested
// at once and the code is fetched ahead: the check reads at memory speed (about 8 ms). The
// rest above the peer is the image's release (about 3 ms) and the objects', scripts' and
// code bodies' making and release; the read itself costs what the peer's does.
// Now (same machine, helpers' builds, tests and benchmarks running, bench/compare with 5
// repetitions, run 8 times; the old binary beside it measured 1.55 to 1.79): 0.93 to 1.19.
// The profile showed more than half of both sides' time in the kernel, faulting in, charging
// and releasing the image's 12,800 pages of 4 KB; the image's block now asks for 2 MB pages
// before the read fills it (28 to 31 ms against 44 to 50 on a quieter spell). The bytecode
// check keeps its marks and list from one body to the next (no allocation and clearing per
// body), and the allocator's lock and block look-up cost less (see bench_files.cpp). What is
// left is the read's copy, the check reading the 50 MB back from memory (about 8 ms) and
// the objects' and code bodies' making and release.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Object_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/MemoryManager.h"
#include "host/os/os_process.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
void Quiet(const char*, size_t) {}

// 2,000 large code bodies carry most of the size; 5,000 objects with three events each and
// 5,000 scripts use 1,000 small ones.
GameDataDescription Synthetic()
{
    GameDataDescription d;
    constexpr int LARGE = 2000, SMALL = 1000, OBJECTS = 5000, SCRIPTS = 5000;
    for (int i = 0; i < LARGE; ++i)
        d.codes.push_back(GDCode{"code_large_" + std::to_string(i), std::vector<uint32_t>(6200, 0x05000000u + i), 0, 0});
    for (int i = 0; i < SMALL; ++i)
        d.codes.push_back(GDCode{"code_small_" + std::to_string(i), std::vector<uint32_t>(16, 0x06000000u + i), 1, 0});
    for (int i = 0; i < OBJECTS; ++i)
    {
        GDObject o;
        o.name = "obj_" + std::to_string(i);
        o.parent = i > 0 && i % 10 != 0 ? i - (i % 10) : -1;
        o.sprite = i % 1300;
        o.events = {{0, 0, {LARGE + i % SMALL}}, {3, 0, {LARGE + (i * 7) % SMALL}}, {8, 0, {LARGE + (i * 13) % SMALL}}};
        d.objects.push_back(o);
    }
    for (int i = 0; i < SCRIPTS; ++i)
        d.scripts.push_back(GDScript{true, "scr_" + std::to_string(i), LARGE + i % SMALL});
    return d;
}

struct Fixture
{
    std::string path;
    size_t size = 0;
    Fixture()
    {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        char name[] = "/tmp/pondrel_bench_gamedata_XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
        std::vector<uint8_t> bytes = GameData_Write(Synthetic());
        size = bytes.size();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f)
        {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~Fixture() { std::remove(path.c_str()); }
};
Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void Load_Ours(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state)
    {
        GameData_SetFilePath(f.path.c_str());
        RunnerLoadGame();
        bool ok = Code_Load(GameDataImage, GameDataSize) && LoadGameData();
        if (!ok) state.SkipWithError("the synthetic file did not load");
        benchmark::DoNotOptimize(Object_Count());
        // The release is timed too: it runs at every game end and restart.
        Script_Release();
        Object_Release();
        TimeLine_Release();
        GameData_Release();
        Code_Variable_Reset();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.size));
}

void Load_PeerRead(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state)
    {
        // Read into memory that is not filled first, and freed inside the timing like ours.
        FILE* file = std::fopen(f.path.c_str(), "rb");
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[f.size]);
        size_t got = file ? std::fread(bytes.get(), 1, f.size, file) : 0;
        if (file) std::fclose(file);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(bytes.get());
        bytes.reset();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.size));
}
} // namespace

BENCHMARK(Load_Ours)->Name("gamedata/load_50mb/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Load_PeerRead)->Name("gamedata/load_50mb/peer-read")->Unit(benchmark::kMillisecond)->UseRealTime();

PONDREL_BENCHMARK_MAIN()
