// Cost per operation of copying, assigning and freeing values, and of string concatenation.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "Files/Code/Code_Main.h"
#include "Platform/MemoryManager.h"

namespace
{
// Each benchmark prepares its operands outside the timed loop and repeats one small piece of value
// work inside it, so setup and the final releases are not measured. The static s_init is
// constructed before main runs, which has the memory manager ready before a benchmark makes its
// first string or array. The benchmarks share no values, only that manager.
struct Init
{
    Init() { MemoryManager::Init(); }
} s_init;

void BM_ValueCopyReal(benchmark::State& state)
{
    ScriptValue a, b;
    ScriptValue_SetReal(&a, 1.5);
    ScriptValue_SetUndefined(&b);
    for (auto _ : state)
    {
        ScriptValue::Assign(&b, &a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_ValueCopyReal);

void BM_ValueAssignString(benchmark::State& state)
{
    ScriptValue a, b;
    ScriptValue_MakeString(&a, "a shared text");
    ScriptValue_SetUndefined(&b);
    for (auto _ : state)
    {
        // From the second pass on, b already holds the text of a, so the steady cost is replacing
        // a string with the same one.
        ScriptValue::Assign(&b, &a);
        benchmark::DoNotOptimize(b);
    }
    ScriptValue_Release(&a);
    ScriptValue_Release(&b);
}
BENCHMARK(BM_ValueAssignString);

void BM_ValueCopyConstructAndFreeArray(benchmark::State& state)
{
    ScriptValue a;
    ScriptValue_SetUndefined(&a);
    *ScriptValue::ArrayElementForWrite(&a, 9) = ScriptValue{};
    for (auto _ : state)
    {
        ScriptValue b;
        ScriptValue::CopyConstruct(&b, &a);
        // Freeing inside the loop pairs with the copy, so no pass leaves a reference behind for
        // the next.
        ScriptValue::Free(&b);
        benchmark::DoNotOptimize(b);
    }
    ScriptValue_Release(&a);
}
BENCHMARK(BM_ValueCopyConstructAndFreeArray);

void BM_ValueMakeAndFreeString(benchmark::State& state)
{
    for (auto _ : state)
    {
        ScriptValue s;
        ScriptValue_MakeString(&s, "a fresh text of some length");
        ScriptValue::Free(&s);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_ValueMakeAndFreeString);

void BM_StringConcatenation(benchmark::State& state)
{
    ScriptValue left, right, result;
    ScriptValue_MakeString(&left, "Health: ");
    ScriptValue_MakeString(&right, "100");
    ScriptValue_SetUndefined(&result);
    for (auto _ : state)
    {
        // After the first pass, result still holds the previous "Health: 100" when the next join
        // is written over it.
        ScriptValue_Add_ValueValue(&result, &left, &right);
        benchmark::DoNotOptimize(result);
    }
    ScriptValue_Release(&left);
    ScriptValue_Release(&right);
    ScriptValue_Release(&result);
}
BENCHMARK(BM_StringConcatenation);

void BM_ArrayElementWrite(benchmark::State& state)
{
    ScriptValue a;
    ScriptValue_SetUndefined(&a);
    int32_t i = 0;
    for (auto _ : state)
    {
        // The mask keeps the index in 0 to 255: pass 255 writes element 255 and pass 256 returns
        // to element 0. New elements are therefore reached only in the first 256 passes; later
        // ones overwrite existing reals.
        ScriptValue* e = ScriptValue::ArrayElementForWrite(&a, i & 255);
        ScriptValue_SetReal(e, i);
        ++i;
    }
    ScriptValue_Release(&a);
}
BENCHMARK(BM_ArrayElementWrite);
} // namespace

PONDREL_BENCHMARK_MAIN()
