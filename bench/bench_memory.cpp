// Memory manager against the C library's malloc/free on the same allocation patterns.
#include "Platform/MemoryManager.h"

#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
struct Ours
{
    static void* Alloc(size_t size) { return MemoryManager::Alloc(size, MM_HERE, false); }
    static void Free(void* block) { MemoryManager::Free(block); }
};

struct Glibc
{
    static void* Alloc(size_t size) { return std::malloc(size); }
    static void Free(void* block) { std::free(block); }
};

// One step of a pattern: the slot whose block is replaced and the new block's size.
struct Step
{
    uint32_t slot;
    uint32_t size;
};

// Small sizes as engine tables use them: mostly short texts and small records, fewer
// mid-sized rows and the odd larger buffer, all within the pooled range.
uint32_t PooledSize(std::mt19937& random)
{
    uint32_t band = random() % 100;
    if (band < 50)
        return 8 + random() % 25;   // 8..32
    if (band < 80)
        return 33 + random() % 96;  // 33..128
    return 129 + random() % 384;    // 129..512
}

uint32_t LargeSize(std::mt19937& random) { return 513 + random() % 65024; }

template <uint32_t (*SizeOf)(std::mt19937&)>
std::vector<Step> MakeSteps(uint32_t slots, size_t count)
{
    std::mt19937 random(12345);
    std::vector<Step> steps(count);
    for (Step& step : steps)
        step = {static_cast<uint32_t>(random() % slots), SizeOf(random)};
    return steps;
}

// Keeps a working set of live blocks and replaces one block per step: free, then allocate
// a new size and touch it, as a long-running engine does.
template <typename Allocator, uint32_t (*SizeOf)(std::mt19937&), uint32_t Slots>
void ReplaceInWorkingSet(benchmark::State& state)
{
    static const std::vector<Step> steps = MakeSteps<SizeOf>(Slots, 1 << 16);
    std::vector<void*> live(Slots);
    std::mt19937 random(99);
    for (void*& block : live)
        block = Allocator::Alloc(SizeOf(random));
    size_t at = 0;
    for (auto _ : state)
    {
        const Step& step = steps[at];
        at = (at + 1) & (steps.size() - 1);
        Allocator::Free(live[step.slot]);
        auto* block = static_cast<unsigned char*>(Allocator::Alloc(step.size));
        block[0] = static_cast<unsigned char>(step.size);
        benchmark::DoNotOptimize(block);
        live[step.slot] = block;
    }
    for (void* block : live)
        Allocator::Free(block);
    state.SetItemsProcessed(state.iterations());
}

// Builds a burst of short-lived blocks and frees them in reverse, as a frame's temporary
// texts and arrays come and go.
template <typename Allocator>
void BurstOfTemporaries(benchmark::State& state)
{
    static const std::vector<Step> steps = MakeSteps<PooledSize>(1, 1 << 12);
    void* blocks[64];
    size_t at = 0;
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = Allocator::Alloc(steps[at].size);
            static_cast<unsigned char*>(block)[0] = 1;
            at = (at + 1) & (steps.size() - 1);
        }
        benchmark::DoNotOptimize(blocks);
        for (int i = 63; i >= 0; --i)
            Allocator::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

// Names follow the comparison convention of bench/compare: <comparison>/ours and
// <comparison>/peer-<peer name>.
void RegisterAll()
{
    benchmark::RegisterBenchmark("alloc_pooled_mixed/ours", ReplaceInWorkingSet<Ours, PooledSize, 4096>);
    benchmark::RegisterBenchmark("alloc_pooled_mixed/peer-glibc", ReplaceInWorkingSet<Glibc, PooledSize, 4096>);
    benchmark::RegisterBenchmark("alloc_pooled_burst/ours", BurstOfTemporaries<Ours>);
    benchmark::RegisterBenchmark("alloc_pooled_burst/peer-glibc", BurstOfTemporaries<Glibc>);
    benchmark::RegisterBenchmark("alloc_large_mixed/ours", ReplaceInWorkingSet<Ours, LargeSize, 256>);
    benchmark::RegisterBenchmark("alloc_large_mixed/peer-glibc", ReplaceInWorkingSet<Glibc, LargeSize, 256>);
}
} // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    return Bench_Main(argc, argv);
}
