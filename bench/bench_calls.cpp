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
//
// Later (15-core 2.6 GHz Xeon under KVM, no hardware event counters; load average 4 at the
// start, 17-20 through most of the day; bench/compare medians of 5 interleaved repetitions,
// seven runs at load 4-11): call/empty/3 = 2.31, 2.62, 2.39, 2.36, 2.06, 2.45, 2.27 (0 and 1
// arguments 1.81-2.27 and 1.87-2.73 in the first three); run directly at load 4: ours 11.9 us,
// the peer 5.04 us (2.35). The code is unchanged. Ours moves with where its loop lands (lowest
// of 3 repetitions in each of five processes: 10.5-13.8 us as built, 9.9-10.3 with
// -falign-loops=32 on this file; the peer 4.7-4.9 either way). Lowest of 20 repetitions over 4
// processes, with each part of the common call left out in turn in a copy of this loop
// (measurement only): all of it 9.97 us, without the three argument copies 7.07, without
// saving, setting and restoring the current built-in 8.85, without the row's bound test 8.73,
// without the result's kind test 8.75, without clearing the result 9.15, with none of them
// 4.71, the peer 4.79. So each argument copy costs about 1 us (its pointer load, two 8-byte
// loads, one 16-byte store), and each of the four other parts about 1 us. Tried and not kept,
// none better than the noise (lowest of 20): the count's test folded into the switch (a jump
// table, 4 more instructions), tests in ascending order, 128-byte rows (the row found by a
// shift), the restore of the current built-in made independent of its load, one branch for the
// three tests, the count as a constant as compiled game code passes it (9.91 us), and loops
// aligned on 64 bytes on both sides (the peer 4.7-5.3 us in every placement tried; ours 10.1
// us). One 16-byte load per argument measured 8.96 us but was not kept: a 16-byte load of a
// value whose parts were just stored apart waits for those stores to reach the cache, which
// this loop hides (nothing reads the copies), and game code's calls, whose argument halves the
// compiler forwards in registers, would then store each argument and load it back whole. The
// loop looks bound by its loads: about 16 a call against the peer's 2.
//
// Later (15-core EPYC under KVM at about 3.3 GHz, idle, one core): with the count passed as a
// variable, ours took 14.0 us (0 and 1 arguments) and 17.1 us (3) against the peer's 6.1 us
// (2.30, 2.30, 2.80 in bench/compare), in twelve processes alike. Compiled game code passes
// the count as a constant (Game_Call's pack size), which picks the common call's case for the
// count when the call is compiled; the count of a variable went through a chain of compares
// and two taken jumps on every call. Both sides now take the count as a constant: ours 9.8,
// 12.3 and 16.0 us, the peer 6.1 to 7.4 us (each loop's placement moves it by a fifth). One
// process in some twenty or thirty measures every ours loop at about 28 us; in the one such
// process whose addresses were printed, the arguments' stack slot lay at the same offset in
// its 4 KB page as the current built-in's global (0x7d0 in both), where a store of the
// argument can hold up the next load of the global, which bench/compare's one process a
// program cannot average out.
// Later (the same machine, idle, core 14): a change elsewhere in the engine moved these loops
// and the same source measured ours 12.2, 11.0 and 14.1 us (0, 1 and 3 arguments) and the peer
// 6.1 or 7.3 us. With each loop in a function of its own starting a 64-byte line (measurement
// only), the peer's loop took 7.35 us while it crossed a line and 6.13 us with its head aligned
// to one as well (-falign-loops=64:63), ours 11.0, 12.25 and 14.7 us either way: at the peer's
// best placement the ratios are 1.80, 2.00 and 2.40. Ours' loop is some 38 instructions a call
// with three arguments against the peer's 12: the row's address (three instructions and the
// table's load), the bound test, the result's kind test and clearing, the current built-in's
// load, set and restore, and four instructions a copied argument. Copies of the call in such a
// loop (measurement only, three arguments): the current built-in kept as a row index with the
// functions in an array of their own (no row address) 13.55 us, without the result's kind test
// 13.6, without the current built-in 13.5, against 14.7 as built (with no argument the index
// form measured the same, 11.0): none of them alone reaches 2.0 against the peer's 6.13.
// Later (the same machine, core 14, other cores building): each call now makes its result
// fresh and releases it after, on both sides, as Game_Call does with the GameValue it returns.
// Inlined into such a caller, the common call's test of the result's kind is settled when the
// call is compiled (the result was just made undefined), as it is in game code; the peer pays
// its result's start and release as well (6.3 us before, 7.4 after). bench/compare, medians of
// 5, three runs: 1.50-1.52, 1.66-1.67 and 1.95-1.96 (0, 1 and 3 arguments; 1.60, 1.67 and 2.41
// with one result kept through the loop on both sides, in the same minutes).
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

// The count is a constant on both sides, as compiled game code passes it (Game_Call's pack
// size), so the common call's case for the count is chosen when the loop is compiled.
template <int ARGC> void CallOurs(benchmark::State& state)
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
    for (auto _ : state)
    {
        for (int i = 0; i < CALLS; ++i)
        {
            values[0].real = i;
            ScriptValue result;
            ScriptValue_SetUndefined(&result);
            VM_CallBuiltin(nullptr, nullptr, &result, ARGC, s_emptyIndex, args);
            ScriptValue_Release(&result);
        }
    }
    state.SetItemsProcessed(state.iterations() * CALLS);
}

template <int ARGC> void CallPeer(benchmark::State& state)
{
    BuiltinFunction function = EmptyBuiltin;
    ScriptValue values[MOST_ARGUMENTS];
    for (int i = 0; i < MOST_ARGUMENTS; ++i)
        ScriptValue_SetReal(&values[i], i);
    for (auto _ : state)
    {
        for (int i = 0; i < CALLS; ++i)
        {
            values[0].real = i;
            ScriptValue result;
            ScriptValue_SetUndefined(&result);
            benchmark::DoNotOptimize(function); // a call through the pointer, never inlined
            function(&result, nullptr, nullptr, ARGC, values);
            ScriptValue_Release(&result);
        }
    }
    state.SetItemsProcessed(state.iterations() * CALLS);
}

BENCHMARK_TEMPLATE(CallOurs, 0)->Name("call/empty/0/ours");
BENCHMARK_TEMPLATE(CallPeer, 0)->Name("call/empty/0/peer-fnptr");
BENCHMARK_TEMPLATE(CallOurs, 1)->Name("call/empty/1/ours");
BENCHMARK_TEMPLATE(CallPeer, 1)->Name("call/empty/1/peer-fnptr");
BENCHMARK_TEMPLATE(CallOurs, 3)->Name("call/empty/3/ours");
BENCHMARK_TEMPLATE(CallPeer, 3)->Name("call/empty/3/peer-fnptr");
BENCHMARK_TEMPLATE(CallOurs, 6)->Name("call/empty/6/ours");
BENCHMARK_TEMPLATE(CallPeer, 6)->Name("call/empty/6/peer-fnptr");
} // namespace

PONDREL_BENCHMARK_MAIN();
