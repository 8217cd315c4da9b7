// ds_map find and add against std::unordered_map on the same keys, and the list text form.
//
// Recorded (release flags, 8-core build machine under load, medians of 5):
//   ds_map/find: ours/stl = 0.97 (10,000 whole-number real keys, 16,384 buckets)
//   ds_map/add:  ours/stl = 0.81 to 0.91 (15-core 2.6 GHz Xeon, 7 helpers' builds running,
//     bench/compare with 5 repetitions, run 3 times), from 1.06 to 1.21: every node took an
//     allocation and a release, each under the allocator lock's atomic exchange (two thirds
//     of their time). Nodes now come eight at a time in blocks the map owns; what is left is
//     the hash, the search before the insertion and the walk that releases the entries.
//   ds_list/text_write_100000: 540 to 640 MB/s of text (2.4 MB per write)
//   ds_list/text_read_100000:  400 to 720 MB/s of text
// Later (15-core AMD EPYC VM, pinned to one core, load 4 to 7, the old and new programs run in
// turn, 5 rounds of 3 repetitions): ds_map/find 1.02-1.07 -> 0.82-0.86 (the program run
// alone: 1.32 -> 0.78-0.92), ds_map/add 0.74 -> 0.68. A search made four calls (the hash, the
// 8-byte CRC with a test that its tables were made, the bucket walk, the key comparison): a
// real key's hash and the comparison of two reals are now in line, the tables are built at
// compile time and the walk is inlined into find, add and set; 116 -> 79 instructions a
// find (callgrind). What is left: the bucket's and then the node's load, most of them
// missing the first-level cache (the buckets are 256 KB, the nodes 640 KB).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

namespace
{
struct Init
{
    Init() { MemoryManager::Init(); }
} s_init;

constexpr int KEYS = 10000;
constexpr int BUCKETS = 16384; // a map made with ds_map_create(16384); the peer reserves alike

// Whole-number keys in random order, as game ids and coordinates usually are.
const std::vector<double>& Keys()
{
    static std::vector<double> keys = []
    {
        std::vector<double> k(KEYS);
        std::mt19937 rng(42);
        for (int i = 0; i < KEYS; ++i)
            k[i] = static_cast<double>(rng() % 1000000);
        return k;
    }();
    return keys;
}

void BM_MapFindOurs(benchmark::State& state)
{
    CDS_Map map(BUCKETS);
    for (double k : Keys())
    {
        ScriptValue key, value;
        ScriptValue_SetReal(&key, k);
        ScriptValue_SetReal(&value, k * 2);
        map.Add(&key, &value);
    }
    for (auto _ : state)
    {
        double sum = 0;
        for (double k : Keys())
        {
            ScriptValue key;
            ScriptValue_SetReal(&key, k);
            if (CDS_MapEntry* e = map.Find(&key)) sum += e->value.real;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * KEYS);
}
BENCHMARK(BM_MapFindOurs)->Name("ds_map/find/ours");

void BM_MapFindPeer(benchmark::State& state)
{
    std::unordered_map<double, double> map;
    map.reserve(BUCKETS);
    for (double k : Keys())
        map.emplace(k, k * 2);
    for (auto _ : state)
    {
        double sum = 0;
        for (double k : Keys())
        {
            auto it = map.find(k);
            if (it != map.end()) sum += it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * KEYS);
}
BENCHMARK(BM_MapFindPeer)->Name("ds_map/find/peer-stl");

void BM_MapAddOurs(benchmark::State& state)
{
    for (auto _ : state)
    {
        CDS_Map map(BUCKETS);
        for (double k : Keys())
        {
            ScriptValue key, value;
            ScriptValue_SetReal(&key, k);
            ScriptValue_SetReal(&value, k);
            map.Add(&key, &value);
        }
        benchmark::DoNotOptimize(map.Size());
    }
    state.SetItemsProcessed(state.iterations() * KEYS);
}
BENCHMARK(BM_MapAddOurs)->Name("ds_map/add/ours");

void BM_MapAddPeer(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unordered_map<double, double> map;
        map.reserve(BUCKETS);
        for (double k : Keys())
            map.emplace(k, k);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * KEYS);
}
BENCHMARK(BM_MapAddPeer)->Name("ds_map/add/peer-stl");

// A 100,000-item list written to its text form and read back; bytes are text characters.
void BM_ListTextWrite(benchmark::State& state)
{
    CDS_List list;
    for (int i = 0; i < 100000; ++i)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, i * 0.25);
        list.Add(&v);
    }
    size_t bytes = 0;
    for (auto _ : state)
    {
        char* text = nullptr;
        list.WriteToString(&text);
        bytes += std::strlen(text);
        MemoryManager::Free(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ListTextWrite)->Name("ds_list/text_write_100000")->Unit(benchmark::kMillisecond);

void BM_ListTextRead(benchmark::State& state)
{
    CDS_List list;
    for (int i = 0; i < 100000; ++i)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, i * 0.25);
        list.Add(&v);
    }
    char* text = nullptr;
    list.WriteToString(&text);
    size_t length = std::strlen(text);
    CDS_List back;
    for (auto _ : state)
        benchmark::DoNotOptimize(back.ReadFromString(text, false));
    MemoryManager::Free(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}
BENCHMARK(BM_ListTextRead)->Name("ds_list/text_read_100000")->Unit(benchmark::kMillisecond);
} // namespace

PONDREL_BENCHMARK_MAIN()
