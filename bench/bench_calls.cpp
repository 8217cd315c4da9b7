// The call of a built-in by index, as compiled game code makes it (VM_CallBuiltin): an empty
// built-in with 0, 1, 3 and 6 arguments against a plain C++ call through a function pointer
// that takes the same script values in an array. Both sides call a function that does nothing
// through a pointer the compiler cannot see through; ours also copies the arguments out of the
// caller's value pointers, prepares the result and keeps the current built-in's row.
//
// Recorded (release flags, 15-core machine shared with six other helpers' builds and
// benchmarks, load average 22-25, bench/compare medians of 5 interleaved repetitions, CPU
// time, three runs): ours/fnptr = 1.53-1.61 (0 arguments), 1.51-1.61 (1), 1.73-1.85 (3; 2.39
// before) once the common call copies each argument by a case of the count (no loop whose
// exit is a branch each call) as two 8-byte loads and one 16-byte store; 6 arguments take the
// general path, about 8 (information: no target). Beyond the peer's call, ours checks the
// result, the id and the count, copies the arguments, prepares the result and saves, sets and
// restores the current built-in.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int CALLS = 4096;
constexpr int MOST_ARGUMENTS = 6;

void EmptyBuiltin(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

int32_t s_emptyIndex = -1;

struct Init
{
    Init()
    {
        MemoryManager::Init();
        Function_Add("bench_empty_builtin", EmptyBuiltin, -1, false);
        Function_Find("bench_empty_builtin", &s_emptyIndex);
    }
} s_init;

void CallOurs(benchmark::State& state, int argc)
{
    if (s_emptyIndex < 0)
    {
        state.SkipWithError("the empty built-in is not registered");
        return;
    }
    ScriptValue values[MOST_ARGUMENTS];
    ScriptValue* args[MOST_ARGUMENTS];
    for (int i = 0; i < MOST_ARGUMENTS; ++i)
    {
        ScriptValue_SetReal(&values[i], i);
        args[i] = &values[i];
    }
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    for (auto _ : state)
    {
        for (int i = 0; i < CALLS; ++i)
        {
            values[0].real = i;
            VM_CallBuiltin(nullptr, nullptr, &result, argc, s_emptyIndex, args);
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * CALLS);
}

void CallPeer(benchmark::State& state, int argc)
{
    BuiltinFunction function = EmptyBuiltin;
    ScriptValue values[MOST_ARGUMENTS];
    for (int i = 0; i < MOST_ARGUMENTS; ++i)
        ScriptValue_SetReal(&values[i], i);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    for (auto _ : state)
    {
        for (int i = 0; i < CALLS; ++i)
        {
            values[0].real = i;
            benchmark::DoNotOptimize(function); // a call through the pointer, never inlined
            function(&result, nullptr, nullptr, argc, values);
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * CALLS);
}

BENCHMARK_CAPTURE(CallOurs, a0, 0)->Name("call/empty/0/ours");
BENCHMARK_CAPTURE(CallPeer, a0, 0)->Name("call/empty/0/peer-fnptr");
BENCHMARK_CAPTURE(CallOurs, a1, 1)->Name("call/empty/1/ours");
BENCHMARK_CAPTURE(CallPeer, a1, 1)->Name("call/empty/1/peer-fnptr");
BENCHMARK_CAPTURE(CallOurs, a3, 3)->Name("call/empty/3/ours");
BENCHMARK_CAPTURE(CallPeer, a3, 3)->Name("call/empty/3/peer-fnptr");
BENCHMARK_CAPTURE(CallOurs, a6, 6)->Name("call/empty/6/ours");
BENCHMARK_CAPTURE(CallPeer, a6, 6)->Name("call/empty/6/peer-fnptr");
} // namespace

PONDREL_BENCHMARK_MAIN();
