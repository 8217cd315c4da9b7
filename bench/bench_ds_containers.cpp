// JSON decode and encode of a 1 MB nested map against json-c itself, grid region work against
// a plain loop over std::vector<double>, and the queue against std::deque, with the queue
// built-ins against the empty built-in called the same way.
//
// Recorded for json_encode/1mb (15 cores, four other helpers' builds and benchmarks running,
// load 6-18, bench/compare with 5 repetitions, run 3 times): ours/jsonc = 1.19 to 1.22; the old
// program in turn with the new one measured 1.87 to 1.97. The writer waited on memory: each
// record's map, its nodes, key texts and nested list and map are reached by a chain of
// dependent reads. The members ahead of the one being written are now fetched in steps, one
// level of that chain per step, so the chains of ten members overlap; a small map's entries
// are gathered on the stack (no allocation per map); and the text starts with the room the
// last text written took, so a large text is not regrown (that regrowth cost about 800 fresh
// pages a call, 15% of the time). What is left: the fetches themselves (a quarter, bound by the
// misses in flight), the walk and the punctuation, the number text (7%), the key lengths (7%)
// and the escaping scan (6%).
//
// Recorded for the queue built-ins (release flags, 15-core machine shared with six other
// helpers' builds and benchmarks, load average 17-22, bench/compare medians of 5 interleaved
// repetitions, CPU time, seven runs): ds_queue_enqueue + ds_queue_dequeue against the empty
// built-in 1.24 to 1.55, five of them 1.46 to 1.55 (1.55-1.70 before), at the line; the old
// and new programs run in turn, lowest time of each side: 1.46-1.51 against 1.55-1.59. The common cases (one number into a
// queue named by a real id, with room; a number out into a result that holds nothing) make
// no call and save no registers. The enqueue no longer reads the slot it fills while no slot
// can hold a reference (that read waited for a line the cache did not hold yet: a fifth of
// the enqueue's samples); the dequeue copies its slot before the compaction that may be due,
// so it keeps nothing across a call and reaches the compaction by a jump. What is left
// beyond the empty call is the queue's look-up by real id (the kind, the conversion, the
// table's bounds and slot), the kind checks of the value, the items' 64 KB (more than the
// first-level cache) written and read back, the compactions' moves (about 2%) and the
// queue's head and tail reached through memory.
//
// Later (the program run directly on one core, medians and lowest of 5-10 repetitions,
// load average 6-8): the pair depends on where the program's globals and stack land, not on
// the code. With the buffer built-ins' new globals (32 bytes more before the VM's
// CurrentBuiltin and the built-in table), the queue built-ins stay at 37-39 us but the empty
// built-in's loop goes from 24.0-24.4 us to 20.0-20.8 us: 1.82-1.90 against 1.54-1.64 with
// the same queue code. The environment's size moves the stack: with 16 or 64 more bytes of
// it the queue built-ins take 61-68 us (3.0-3.3) in the new program and none of six sizes
// changes the old one; an access that aliases another 4 KB apart is the likely cause.
//
// Later still (15-core 2.6 GHz Xeon, load average 3-18, the programs run directly on one
// core, lowest of 6-8 processes of 3 repetitions, old and new in turn; bench/compare with 5
// repetitions run three times): 1.63-1.75, from 1.82-1.89. The queue built-ins themselves
// take 34.5-37 us in every build measured (37-38 before: the dequeue knows whether the
// compaction is due before it stores the result, so it reads the head and tail no more after
// that store, and a real value passes the kind tests with one compare); the ratio moves with the empty built-in's loop, 20.0 to 24.0 us by where the
// linker puts the benchmark's own loop: with every call loop and the empty built-in started
// on a 64-byte line it took 24.0 us (1.55) and the queue built-ins the same 37 us, so that
// placement was not kept (it would measure the peer, not the queue). The slow processes are
// rarer than the environment sizes suggested: the stack's start is random within its page
// in each process, and 2 of 30 processes of the old program took 82-90 us (the others 37-40
// us; none of 30 of the new one); with the address randomisation off, some environment sizes
// gave 55-72 us every time. The likely cause: the head or tail stored at each call and a load of the caller's frame
// 4 KB apart (this machine offers no hardware event counters, so it could not be counted).
// What is left beyond the empty call is the same as above.
//
// Later (load average 4-20, run directly on one core, lowest of 15-18 runs in 5-6 processes):
// 1.62-1.70 (34.9-35.8 us against 20.5-21.7 us). The dequeue's id kind and result tested with
// one branch (an undefined result, as every call through the table starts with) measured the
// same, so it was not kept.
//
// Later (load average 3-10, the machine's memory louder: the empty built-in's loop now takes
// 34-43 us): bench/compare with 5 repetitions, five runs: 2.06, 1.92, 1.66, 1.83, 2.11; run
// directly, 70-86 us against 34-43 us, and the old program the same (79 us against 37 us):
// the built-ins' code is unchanged by the queue's growth work (the same instructions), and
// eight environment sizes from 0 to 1 KB all measured 1.9-2.1. Where the samples fall: in the
// enqueue, the look-up's chain (the id's conversion and the table's bound, the slot, then the
// queue's tail and capacity compared: 45% of its samples on that compare and the bound's
// jump) and the tail's store; in the dequeue, the taken slot's kind (25%: the items' 64 KB
// lie beyond the first-level cache) and the result's store.
//
// On the 15-core AMD EPYC VM (pinned to one core, load 4 to 7, the old and new programs run in
// turn, 4-6 rounds of 3 repetitions; bench/compare 1.72-1.97): the pair is bound by the
// instructions issued, not by memory. Callgrind: the empty built-in's call is about 48
// instructions, the queue's about 80 (the caller's 47, the enqueue 29, the dequeue 36), and
// this core retires close to 7 a cycle in both loops; with 1,024 calls a loop (the items in
// the first-level cache) the ratio is the same 2.0. Measured and not kept, none better than
// the noise (lowest of 12-18): a prefetch of the line 256 bytes ahead in the enqueue and the
// dequeue; the dequeue's result written as two 8-byte integer stores; the call's argument
// copies written as two 8-byte integer stores (this core forwards the upper half of a 16-byte
// store to a narrower load 9-14 cycles late, against 2 for stores of the load's width, but
// no such load is on a chain from one call to the next, so the delay is hidden). With the
// tail's store left out (measurement only: no chain through the tail from one enqueue to the
// next), the enqueue loop alone still took twice the empty built-in's (22.0 against 11.3 us),
// so that chain is not what bounds it either. The target needs some 8 instructions fewer per
// call across the two built-ins.
//
// Later (the same EPYC VM, bench core to itself, other helpers' builds and tests on the rest;
// the empty built-in's loop took 21-25 us in quiet spells and 35-44 us in loud ones): the
// built-ins keep the last queue a real id named with the id's bits (DsQueue_Last; a queue's
// destruction sets it back to a NaN's bits and a queue with no room and no elements), so a
// run on one queue compares the id's 8 bytes and its kind instead of converting the id and
// reading the table's bound and slot; the enqueue tests both kinds whole with one branch,
// reads its value whole (its caller copied it whole), bounds the tail by one field (the
// capacity while no slot can hold a reference, else 0) and raises the tail in place; the
// dequeue tests for an undefined result with one compare (any other result takes the general
// path) and the compaction on the head and tail it read. Callgrind: the enqueue 30 -> 18
// instructions, the dequeue 36 -> 28, about 80 -> 70 a call with the caller's 47 (the empty
// built-in's 48). Old and new programs in turn, 6-8 rounds of 5 repetitions (lowest of
// each), five sets: medians 1.71-2.32 -> 1.54-1.63; in quiet spells the queue built-ins take
// 33-36 us against 42-60 us (the empty built-in 21.2 us: 1.55-1.70 against 1.95-2.8).
// bench/compare with 5 repetitions, ten runs at load 2 to 26: 1.73, 1.52, 1.63, 1.87, 1.37,
// 1.62, 1.30, 1.03, 1.18, 1.74 (the peer's loop alone moves from 21 to 57 us between and
// within runs). Some processes still take 1.5-2 times as long for the queue built-ins alone
// (the stack's start, as above). What is left beyond the empty call: the id's compare and
// kind test, the queue's fields and the items' 64 KB read and written, the result's kind
// test and the compaction's test.
//
// Recorded for ds_queue/million (15-core 2.6 GHz Xeon, load average 5-20, bench/compare
// with 5 repetitions run ten times): ours/deque = 1.25, 1.13, 1.24, 1.90, 1.18, 0.57, 2.04,
// 1.38, 1.27, 1.49 (0.75 to 2.37 before). The spread is the peer's: std::deque's 512-byte blocks come from the system
// heap, which gives the freed ones back to the kernel or keeps them depending on what the
// process freed before (its thresholds move with the largest blocks freed), so the peer takes
// 2.8 to 16 ms in one build (run alone: 15-16 ms, with 940,000 page faults over the run; after
// the queue's own 16 MB block was freed in the same process: 3-6 ms). Ours takes 6.1-6.4 ms
// at its lowest in every process (7.0-8.7 before; 10,400 page faults over a whole run: the
// queue's block is reused by the heap). It keeps its growth rule (the capacity 16 past the
// tail, the block doubled) and its compaction rule; what changed: the insertion reads the
// tail once and writes it back after the slot, so the next insertion does not wait for the
// last one's store of it (a chain of store-to-load forwards, one per element; the removal
// reads head and tail once too, but this loop still reloads them where the compaction's call
// joins), and an insertion past the capacity no longer reads the new slot before storing a
// number (that line is rarely in the cache: the capacity's step took 17% of the time before).
// Where the time goes now: the loops themselves 62% (the items' 16 MB written and read back),
// the compactions' and the growth's copies 16%, the clearing of each grown block by the memory
// manager 12%, the step of the capacity every 16 insertions 7%.
//
// Later (the same 15-core 2.6 GHz Xeon, load average 3-10, but its memory much louder: one
// program measures 6.6 to 16 ms for ours from process to process): the queue's block grows
// without the memory manager clearing the new part; the insertions write each slot once and
// a slot never written reads as real 0 (it is written so before anything may read it as a
// value), and the capacity's step within the block runs in line instead of by a call. The
// old and new programs in turn, 12 processes of 3 repetitions each, lowest of each process:
// median 14.1 ms against 12.3 ms, lowest 7.9 against 6.6 ms; in a quieter spell the new one
// took 6.9-8.5 ms. bench/compare with 5 repetitions, five runs: 0.98, 0.45, 1.06, 0.97, 0.88
// (the peer 4.1 to 17 ms). Where the time goes now: the insertions 40% and the removals 36%
// (the items' 16 MB written and read back; the removal's head goes through memory, as the
// loop reloads it where the compaction's call joins), the compactions' copies 22% (16 MB
// moved for a million elements, by the rule); the clearing and the step's call are gone.
// Later (15-core AMD EPYC under KVM, idle, pinned to core 14): the removal loop took 4.9-5.0
// ms, two thirds of it in the removals, because its sum went through a general register on
// every pass (a move to the vector register, the addition, a move back: some 9 cycles an
// element where the peer's addition alone is 3). Around a call that may throw, the compiler
// kept the sum in a register the call preserves; the compaction, which throws nothing, is now
// declared so, and the sum stays in its vector register, saved only around the call. Ours
// 2.26-2.35 ms; the peer 1.67-1.76 ms while the system heap keeps its freed blocks (1.3-1.4)
// and 9.6-11 ms when it gives them back.
//
// Recorded for ds_grid_get_sum/1000x1000 (15-core 2.6 GHz Xeon, 7 helpers' builds running,
// bench/compare with 5 repetitions, run 3 times): ours/vector = 1.26 to 1.39, from 2.5 to 2.6.
// The sum's order is fixed (column by column), and walked so every 16-byte cell is a fresh
// cache line a row away from the last, twice the peer's memory traffic with no overlap
// between the loads and the chain of additions. Now strips of eight columns are copied out
// row by row into a block laid out column by column and added from there, the next strip's
// copy interleaved with the current one's sum; what is left is that copy beside the chain of
// dependent additions, which is all the peer does.
//
// Recorded for ds_grid_get_sum and ds_grid_add_region on 1000 x 1000 cells (15-core AMD EPYC
// VM, first-generation cores with a 512 KB level-2 cache each, other helpers' builds and
// benchmarks running, load 4-7, bench/compare with 5 repetitions, CPU-time medians, pinned to
// one core, ten runs): the sum 1.41 to 1.71 (one run 2.36 in a busy spell), from 2.57; the
// add region 1.33 to 1.97, most of them 1.4 to 1.7, from 2.70. The old and new programs in
// turn, lowest of 5 repetitions, four rounds: the sum 8.1-10.6 ms against 3.8-4.7 ms, the add
// region 4.6-5.9 ms against 2.7-3.6 ms (the peers 1.2 to 2.8 ms, moving with the load).
// On this virtual machine a miss of the address translation cache is dear, and both walks
// met one every 256 cells (the region) or every row (the sum's strips, whose rows lie 16 KB
// apart); a large grid's cells are now asked for large pages, which took about a quarter off
// each (the sum 5.2-5.9 ms, the region 4.1-5.0 ms with the new code on small pages). The
// sum's strips are sixteen columns wide (four cache lines a row, two 128 KB copies held in
// the level-2 cache) and the copy fetches its rows eight rows ahead: the processor does not
// follow a walk down rows a page apart, and without the hints each row's lines were misses
// waited for one after the other, 30 cycles a cell. The region tests four cells' kinds at
// once and fetches a kilobyte ahead. What is left: the sum waits on the copy's loads (the
// kind test's load takes a third of the samples) beside its chain of dependent additions;
// the region is bound by memory, reading and writing back 32 MB where the peer moves 16 MB
// (writing the lines past the caches with streaming stores did not help here).
//
// Later, for ds_grid_add_region (15-core AMD EPYC VM of a later generation, 1 MB of level-2
// cache a core and 32 MB of level-3, other helpers' test runs on the other cores): the cells
// sat in the level-3 cache and the walk was bound by its instructions, not by memory (a kind
// load and an or per cell, a load, an add and a store per real). Where the processor has
// 32-byte registers, eight cells (two lines) are now loaded as four pairs, their kinds tested
// with one instruction, the reals gathered into two registers for the arithmetic and put back
// beside their untouched upper halves; rows that fill the grid's width go as one run. The old
// and new programs in turn, medians of 5 repetitions, three rounds: 1.20-1.24 ms against
// 0.37-0.48 ms (the peer 0.39-0.48 ms); bench/compare, three runs: 0.97, 1.09, 1.13, from 2.84.
// Where the time goes now: the one loop, its loads and stores of the 16 MB of cells.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <json-c/json.h>

#include <deque>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Sequences.h"
#include "Files/Support/Support_Json.h"
#include "Platform/MemoryManager.h"

namespace
{
void EmptyBuiltin(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

struct Init
{
    Init()
    {
        MemoryManager::Init();
        Function_Data_Structures_Register();
        Function_Add("bench_empty_builtin", EmptyBuiltin, -1, false);
    }
} s_init;

// A built-in by index with real arguments, as compiled game code calls it.
struct BuiltinCall
{
    int32_t index = -1;
    ScriptValue args[6];
    ScriptValue* pointers[6] = {&args[0], &args[1], &args[2], &args[3], &args[4], &args[5]};
    ScriptValue result;

    explicit BuiltinCall(const char* name)
    {
        Function_Find(name, &index);
        for (ScriptValue& a : args)
            ScriptValue_SetReal(&a, 0.0);
        ScriptValue_SetUndefined(&result);
    }
    // The count is a constant at each call, as compiled game code passes it.
    template <int ARGC> void Run()
    {
        VM_CallBuiltin(nullptr, nullptr, &result, ARGC, index, pointers);
        ScriptValue_Release(&result);
        ScriptValue_SetUndefined(&result);
    }
};

// ---- JSON -------------------------------------------------------------------------------------

// About 1 MB of nested JSON: records with texts, numbers, a list and a nested object.
const std::string& JsonText()
{
    static const std::string text = []
    {
        std::string t = "{";
        for (int i = 0; t.size() < 1000000; ++i)
        {
            if (i) t += ", ";
            t += "\"record" + std::to_string(i) + "\": { \"name\": \"player number " + std::to_string(i) +
                 "\", \"score\": " + std::to_string(i * 17) + ".5, \"alive\": true, \"items\": [ 1, 2, 3, \"sword\", " +
                 "4.25 ], \"where\": { \"x\": " + std::to_string(i % 640) + ", \"y\": 12.75, \"room\": \"rm_" +
                 std::to_string(i % 40) + "\" } }";
        }
        return t + " }";
    }();
    return text;
}

void JsonDecodeOurs(benchmark::State& state)
{
    const std::string& text = JsonText();
    for (auto _ : state)
    {
        const int32_t map = JSON_DecodeText(text.c_str());
        benchmark::DoNotOptimize(map);
        DsMap_DestroySlot(map);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(JsonDecodeOurs)->Name("json_decode/1mb/ours")->Unit(benchmark::kMillisecond);

void JsonDecodePeer(benchmark::State& state)
{
    const std::string& text = JsonText();
    for (auto _ : state)
    {
        json_object* object = json_tokener_parse(text.c_str());
        benchmark::DoNotOptimize(object);
        json_object_put(object);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(JsonDecodePeer)->Name("json_decode/1mb/peer-jsonc")->Unit(benchmark::kMillisecond);

void JsonEncodeOurs(benchmark::State& state)
{
    const int32_t map = JSON_DecodeText(JsonText().c_str());
    size_t bytes = 0;
    for (auto _ : state)
    {
        const std::string text = JSON_EncodeMap(map);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    DsMap_DestroySlot(map);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(JsonEncodeOurs)->Name("json_encode/1mb/ours")->Unit(benchmark::kMillisecond);

// json-c's own writer of the spaced text over the objects it parsed.
void JsonEncodePeer(benchmark::State& state)
{
    json_object* object = json_tokener_parse(JsonText().c_str());
    size_t bytes = 0;
    for (auto _ : state)
    {
        size_t length = 0;
        const char* text = json_object_to_json_string_length(object, JSON_C_TO_STRING_SPACED, &length);
        bytes += length;
        benchmark::DoNotOptimize(text); // json-c writes the whole text anew on every call
    }
    json_object_put(object);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(JsonEncodePeer)->Name("json_encode/1mb/peer-jsonc")->Unit(benchmark::kMillisecond);

// ---- Grids ------------------------------------------------------------------------------------

constexpr int SIDE = 1000;

void GridAddRegionOurs(benchmark::State& state)
{
    const int32_t grid = DsGrid_Create(SIDE, SIDE);
    BuiltinCall add("ds_grid_add_region");
    add.args[0].real = grid;
    add.args[3].real = SIDE - 1;
    add.args[4].real = SIDE - 1;
    add.args[5].real = 1.5;
    for (auto _ : state)
        add.Run<6>();
    DS_FreeAll();
    state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}
BENCHMARK(GridAddRegionOurs)->Name("ds_grid_add_region/1000x1000/ours")->Unit(benchmark::kMillisecond);

void GridAddRegionPeer(benchmark::State& state)
{
    std::vector<double> cells(static_cast<size_t>(SIDE) * SIDE, 0.0);
    for (auto _ : state)
    {
        // Column by column, as the grid visits its cells.
        for (int x = 0; x < SIDE; ++x)
            for (int y = 0; y < SIDE; ++y)
                cells[static_cast<size_t>(x) + static_cast<size_t>(y) * SIDE] += 1.5;
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}
BENCHMARK(GridAddRegionPeer)->Name("ds_grid_add_region/1000x1000/peer-vector")->Unit(benchmark::kMillisecond);

void GridSumOurs(benchmark::State& state)
{
    const int32_t grid = DsGrid_Create(SIDE, SIDE);
    BuiltinCall clear("ds_grid_clear");
    clear.args[0].real = grid;
    clear.args[1].real = 0.25;
    clear.Run<2>();
    BuiltinCall sum("ds_grid_get_sum");
    sum.args[0].real = grid;
    sum.args[3].real = SIDE - 1;
    sum.args[4].real = SIDE - 1;
    for (auto _ : state)
    {
        VM_CallBuiltin(nullptr, nullptr, &sum.result, 5, sum.index, sum.pointers);
        benchmark::DoNotOptimize(sum.result.real);
    }
    DS_FreeAll();
    state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}
BENCHMARK(GridSumOurs)->Name("ds_grid_get_sum/1000x1000/ours")->Unit(benchmark::kMillisecond);

void GridSumPeer(benchmark::State& state)
{
    std::vector<double> cells(static_cast<size_t>(SIDE) * SIDE, 0.25);
    for (auto _ : state)
    {
        double sum = 0;
        for (int x = 0; x < SIDE; ++x)
            for (int y = 0; y < SIDE; ++y)
                sum += cells[static_cast<size_t>(x) + static_cast<size_t>(y) * SIDE];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}
BENCHMARK(GridSumPeer)->Name("ds_grid_get_sum/1000x1000/peer-vector")->Unit(benchmark::kMillisecond);

// ---- Queues -----------------------------------------------------------------------------------

constexpr int MILLION = 1000000;

void QueueOurs(benchmark::State& state)
{
    for (auto _ : state)
    {
        CDS_Queue queue;
        ScriptValue v;
        for (int i = 0; i < MILLION; ++i)
        {
            ScriptValue_SetReal(&v, i);
            queue.Enqueue(&v);
        }
        double sum = 0;
        while (ScriptValue* slot = queue.Dequeue())
            sum += slot->real;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * MILLION);
}
BENCHMARK(QueueOurs)->Name("ds_queue/million/ours")->Unit(benchmark::kMillisecond);

// A 16-byte value, as a script value is.
struct Value16
{
    double real;
    uint32_t flags;
    uint32_t kind;
};

void QueuePeer(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::deque<Value16> queue;
        for (int i = 0; i < MILLION; ++i)
            queue.push_back(Value16{static_cast<double>(i), 0, 0});
        double sum = 0;
        while (!queue.empty())
        {
            sum += queue.front().real;
            queue.pop_front();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * MILLION);
}
BENCHMARK(QueuePeer)->Name("ds_queue/million/peer-deque")->Unit(benchmark::kMillisecond);

constexpr int CALLS = 4096;

void QueueBuiltinsOurs(benchmark::State& state)
{
    BuiltinCall create("ds_queue_create");
    VM_CallBuiltin(nullptr, nullptr, &create.result, 0, create.index, create.pointers);
    const double id = create.result.real;
    BuiltinCall enqueue("ds_queue_enqueue"), dequeue("ds_queue_dequeue");
    enqueue.args[0].real = id;
    dequeue.args[0].real = id;
    for (auto _ : state)
    {
        for (int i = 0; i < CALLS; ++i)
        {
            enqueue.args[1].real = i;
            enqueue.Run<2>();
        }
        for (int i = 0; i < CALLS; ++i)
            dequeue.Run<1>();
    }
    DS_FreeAll();
    state.SetItemsProcessed(state.iterations() * CALLS * 2);
}

// The empty built-in called as often and the same way as the two queue built-ins.
void QueueBuiltinsEmpty(benchmark::State& state)
{
    BuiltinCall two("bench_empty_builtin"), one("bench_empty_builtin");
    for (auto _ : state)
    {
        for (int i = 0; i < CALLS; ++i)
        {
            two.args[1].real = i;
            two.Run<2>();
        }
        for (int i = 0; i < CALLS; ++i)
            one.Run<1>();
    }
    state.SetItemsProcessed(state.iterations() * CALLS * 2);
}
BENCHMARK(QueueBuiltinsOurs)->Name("ds_queue_builtins/enqueue_dequeue/ours");
BENCHMARK(QueueBuiltinsEmpty)->Name("ds_queue_builtins/enqueue_dequeue/peer-empty");
} // namespace

PONDREL_BENCHMARK_MAIN()
