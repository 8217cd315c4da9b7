// The room's id maps: IdMap find against std::unordered_map on the same keys and values.
//
// Two key sets: consecutive ids (what a room's element and layer ids look like) and random
// 31-bit keys. Both maps hold 4,096 entries; every key is found once per iteration.
//
// Recorded (release flags, 8-core build machine under load, medians of 5):
//   idmap/find_consecutive: ours/stl = 0.70
//   idmap/find_random:      ours/stl = 0.69
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "Files/Room/Room_Layers.h"

namespace
{
constexpr int KEYS = 4096;

struct Item
{
    int32_t n;
};

std::vector<int32_t> MakeKeys(bool consecutive)
{
    std::vector<int32_t> keys(KEYS);
    std::mt19937 rng(7);
    for (int i = 0; i < KEYS; ++i)
        keys[i] = consecutive ? 1000 + i : static_cast<int32_t>(rng() & 0x7FFFFFFF);
    return keys;
}

// Lookups in a different order from the inserts.
std::vector<int32_t> Shuffled(std::vector<int32_t> keys)
{
    std::mt19937 rng(11);
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

std::vector<Item>& Items()
{
    static std::vector<Item> items(KEYS);
    return items;
}

void FindOurs(benchmark::State& state, bool consecutive)
{
    std::vector<int32_t> keys = MakeKeys(consecutive);
    IdMap<Item> map;
    for (int i = 0; i < KEYS; ++i)
        map.Insert(keys[i], &Items()[i]);
    std::vector<int32_t> probe = Shuffled(keys);
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (int32_t k : probe)
            sum += reinterpret_cast<uintptr_t>(map.Find(k));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * KEYS);
}

void FindPeer(benchmark::State& state, bool consecutive)
{
    std::vector<int32_t> keys = MakeKeys(consecutive);
    std::unordered_map<int32_t, Item*> map;
    for (int i = 0; i < KEYS; ++i)
        map.emplace(keys[i], &Items()[i]);
    std::vector<int32_t> probe = Shuffled(keys);
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (int32_t k : probe)
        {
            auto it = map.find(k);
            if (it != map.end()) sum += reinterpret_cast<uintptr_t>(it->second);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * KEYS);
}

BENCHMARK_CAPTURE(FindOurs, consecutive, true)->Name("idmap/find_consecutive/ours");
BENCHMARK_CAPTURE(FindPeer, consecutive, true)->Name("idmap/find_consecutive/peer-stl");
BENCHMARK_CAPTURE(FindOurs, random, false)->Name("idmap/find_random/ours");
BENCHMARK_CAPTURE(FindPeer, random, false)->Name("idmap/find_random/peer-stl");
} // namespace

PONDREL_BENCHMARK_MAIN()
