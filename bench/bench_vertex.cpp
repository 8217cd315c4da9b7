// vertex_position, vertex_colour and vertex_texcoord writes, validating and fast sets, against
// storing the same floats and colour straight into an array.
// The writers are called through their built-in table functions with prepared arguments, as
// the call by index hands them over. Two peers: the same values converted from script values
// as the writers' arguments are and stored (peer-convert), and plain floats stored straight
// into an array (peer-array, a vectorised loop with no per-value call).
//
// Recorded (release flags, 8-core machine shared with other builds, medians of 3, three runs):
//   fast set: ours/array = 5.6 to 6.9, median 5.7 (was 6.3 to 7.2; 8.3 before that)
//   validating set: ours/array = 7.5 to 8.1 (was 9.0 to 10.7; 13 to 20 before that)
//   empty writer (the floor): ours/array = 2.55 to 2.75
//   Both sets' common case (real arguments, a buffer with room; for the validating set also
//   the format last looked up and the next element open in order) runs without any call,
//   and the buffer last written is kept at hand with its id, so a run of writes into one
//   buffer neither converts the id nor reads the table. A writer that does nothing, called
//   the same way, costs about 1.3 ns a value, 2.6 times the array peer's 0.5 ns on its own;
//   the fast writer takes about 2.9 ns, the validating one 3.9 ns. Of the rest, the buffer
//   record's write offset and element count carried from call to call through memory are
//   about 0.5 ns; the remainder is the writers' loads and checks. The targets (1.5 and 3
//   against the array) are out of reach of one call per value: the empty call alone is 2.6.
//   On a 15-core 2.6 GHz Xeon (medians of 3): fast 5.35, validating 7.57, empty writer 1.92
//   against the array; fast 1.03 and validating 1.33 against the converting peer.
//   Later, 15-core Xeon shared with six other helpers (load 14 to 25), bench/compare with 5
//   repetitions, three runs: against the empty writer fast 1.84 to 1.91 (was 2.49 to 2.55),
//   validating 2.84 to 3.63, mostly about 2.9 (was 3.58 to 3.70); at load 1.5, two runs:
//   fast 1.78 and 1.88, validating 2.83 and 2.94. A test run on the next core (11) pushed
//   the fast set to 2.5-2.7: measure with the neighbouring cores idle. Each writer's common case
//   now reads the record at hand without a null test (a record with no room stands in when
//   none is), compares the id's bits, tests one precomputed room end, ors the argument kinds
//   into one test, and the fast set moves the write offset and its uncounted elements with
//   one 64-bit store (counted into vertices where the count is read); the validating set
//   takes the lowest unwritten element when it is the writer's, with no search. The fast
//   position writer is 17 instructions. What is left is memory traffic: on top of the call's
//   return-address store and the caller's argument stores, a write stores its element and
//   the record's cursor (the validating set also its result and written mask), so the work
//   is bound by stores rather than instructions; a stand-alone loop of the bare minimum
//   (load the offset, convert two doubles, store them, store the offset) costs about 1.2 to
//   1.4 times the empty call on this machine, and the colour's alpha (float, double, times
//   255, clamp, truncate) adds about 0.25 of the empty call on its own.
//   Later (the same machine, load 15 to 25, the neighbouring cores busy, unchanged writers):
//   bench/compare gave fast 1.79 to 2.9 and validating 2.7 to 4.7 over runs as the load
//   moved. A profile of the fast set puts half its time in the colour writer (the range test
//   of the colour, the alpha's chain of conversions, product and clamp, about 12 instructions
//   more than the position's, all needed for the same byte), a quarter in the position writer
//   and a twentieth in the texture coordinate; each write's cursor is loaded back from the
//   store the previous write made (a store-forwarding delay of some 5 cycles, one chain
//   through every write), which alone is close to the 1.5 target's time for one write.
//   Later (15-core Xeon of the same kind, 3.3 GHz, load 7 to 25 from other helpers' builds and
//   benchmarks), bench/compare with 5 repetitions pinned to core 10, three runs each: before
//   fast 1.70 to 1.77, validating 2.73 to 2.76; now fast 1.68 to 1.72, validating 2.57 to 2.66.
//   The colour writers now keep their last colour and alpha pair with its packed value, so a
//   repeated pair (the benchmark's and most scripts' case) takes no alpha conversion. Two
//   modes show on this machine: with the core to itself the empty writer takes about 15.4 us a
//   run; while something shares the core's execution units it takes about 19 us and the
//   writers, which are bound by issue width rather than by any chain, slow far more (fast 2.2
//   to 2.7, validating 3.3 to 4.0): measure only runs whose empty writer is near 15.4 us.
//   Where the time goes (single runs of variants, minimum of 20 repetitions, quiet core): the
//   cursor's store-to-load chain costs nothing here, since this core forwards a store to a
//   load of the same base register and offset without delay (a loop of load, add, store
//   through a pointer runs at one cycle an iteration; through a RIP-relative global at 7 to 9,
//   so the cursor must stay behind a pointer). The writers are bound by the number of
//   instructions and loads they issue next to the caller's: without the three argument kind
//   loads the fast set measures 1.51 to 1.56, without the kind and id tests 1.38 to 1.45, and
//   with no test at all and no alpha 1.17 to 1.21, all three against the same empty writer.
//   Loading each argument whole (16 bytes) to test the kinds with vector operations is about
//   twice as slow: the caller has just stored the 8-byte reals, and a wider load over them
//   cannot be forwarded from the store. Skipping the colour's range test for a repeated pair,
//   a copy of the texture coordinate writer without the jump to the identical position writer
//   and, for the validating set, the lowest-open test made with two instructions fewer, all
//   measured within the noise and were left out. The 1.5 target is about 2 of the fast set's
//   per-vertex cycles away (18.6 against about 20.8): the kind and id tests are what is left.
//   Later (the same machine, load 2 to 19, bench/compare with 5 repetitions pinned to core
//   10, three runs each): before fast 1.68 to 1.69, validating 2.59 to 2.62; now fast 1.69 to
//   1.75 (unchanged code: the spread is the machine's), validating 2.00 to 2.06. The validating
//   set's buffer record now keeps the step of the next element in the format's order (the
//   writers that fill it, with a flag for the vertex's last element, and its offset, read as
//   one word) and the current vertex's address, prepared whenever the buffer's state changes
//   (begin, end, growth, freeze, a general write, a switch of writer sets, a deleted format),
//   so the common case tests one bit of the step, stores at the vertex's address plus the
//   step's offset and moves to the next step; the written bits are implied by the step and
//   brought up to date before anything else reads them; only the vertex's last element
//   updates the write offset, the count and the room. The result is set with one 16-byte
//   store. Where the rest goes (minimum of 15 repetitions of variants against the same
//   empty writer): without the argument count test and the result store the validating set
//   measured 0.05 to 0.07 less; storing the written bits on every write costs about 0.06;
//   without the vertex's completion (write offset, count, room) it measured no faster. A colour
//   memo tested before the colour's range, a plain jump to the general writer keeping the
//   built-in's arguments, the fast cursor's step added from memory rather than from a 64-bit
//   constant, and both writer sets aligned to 64 bytes all measured within the noise or
//   slower and were left out. What is left over the fast set (about 0.3) is the argument
//   count and result, the step's load and test, and the next step's store; the fast set is
//   unchanged, bound as above by the instructions and loads next to the caller's.
//   Later (the same machine, load 5 to 20, core 10; each figure the fastest of 15 repetitions
//   against the fastest empty writer, binaries run in turn, three to four rounds): before fast
//   1.69 to 1.71, validating 1.98 to 2.03; now fast 1.58 to 1.63, validating 1.85 to 1.91.
//   The colour writers' common case takes a repeated colour and alpha pair from the memo with
//   no range test of the colour (only in-range pairs enter the memo; a new pair goes through
//   the miss, which packs it into the memo and tries the common case again): 24 instructions
//   where it took 30. The fast texture coordinate writer keeps its own body instead of a jump
//   to the identical position writer (20 instructions each). The validating miss takes the
//   built-in's own arguments, so the common case reaches it with a plain jump and spends no
//   register moves on it (24 instructions for the position where it took 30), and an element
//   that is not the vertex's last falls through to the return without a taken branch. Tried
//   and left out: the fast cursor's step read from memory (slower here, 1.71 to 1.77 against
//   1.61 to 1.63); the validating step's offset read with its own 32-bit load instead of the
//   shift of the step word (no faster); the vertex's last step told by its writer bits moved
//   up by 16, so that other elements skip the last-step test (1.90 against 1.89). Where the
//   time goes is as above: the call's own instructions and loads next to the caller's, the
//   three argument kind loads and the id test the largest of the writers' share; the
//   validating set adds the argument count test, the step's load and bit test, the result
//   store and, once a vertex, its completion.
//   Later (15-core 2.6 GHz EPYC running at about 3.45 GHz, load 3 to 10, core 12): bench/compare
//   with 5 repetitions, base and new binaries in turn, three rounds: fast before 2.05 to 2.21,
//   now 1.75 to 1.91, but later rounds gave 1.38 to 2.28 for either binary (validating,
//   unchanged, 1.4 to 3.7): on this machine the median ratio follows the load more than the
//   code. Base and new binaries run alternately 40 times each (fastest of 5 short
//   repetitions, ratio of each pair, two runs): fast new/base 0.960 and 0.970, validating
//   0.996 and 0.996, empty writer 1.000 and 1.012. The fast writers' common case now writes
//   at the record's address of the next element (kept beside the validating writers' vertex
//   address, with the room end as an address too) and counts the element in its own word;
//   the write offset is made from the address where the count is read. That spares the
//   block's base load, the offset's zero extension and the 64-bit constant: 18 instructions
//   for the position where it took 20. Why this machine's ratios are higher than the Xeon's:
//   not store forwarding. Nothing in the writers or the peer loop reads a value stored with
//   another width (8-byte reals stored and read as 8 bytes, kinds never stored in the loop,
//   the 16-byte result never read back), and this core renames a store to a load of the same
//   address whatever the base register (a load, add, store chain through a pointer reloaded
//   from a global, or RIP-relative, runs at about 2 cycles), so the cursor chain is cheap
//   here too. The empty writer takes about 15 cycles a vertex here (12 on the Xeon), the fast
//   set about 32 (20): the writers' instructions and loads cost more cycles on this core
//   while the empty call loop has less slack, and with the vCPU's execution units shared the
//   writers slow far more than the empty writer (the empty writer's median moves 18 to 31 us
//   between runs, the ratio with it). A copy of the writers in a stand-alone loop measured in
//   pairs with the empty writer (median of 2000 pairs): old 1.36 to 1.56, now 1.32 to 1.45; in
//   runs where the old copy gave 1.54 to 1.58, the same without the kind tests gave 1.39 to
//   1.40, without any test 1.23 to 1.27, and a writer of one nop 1.00. Tried and left out
//   here: the validating step's offset read with its own 32-bit load (1.008 of the time in
//   alternate runs; as on the Xeon, no faster), the validating result set with two 8-byte
//   stores instead of one 16-byte store (1.010; a field read of a 16-byte store still in
//   flight waits about 10 cycles on this core, but only the interpreter reads the result, and
//   not in this benchmark), the fast writers aligned to 64 bytes or shortened to fewer bytes
//   and the colour memo compared with two fused compares (no change in the stand-alone loop).
//   Later (the same machine, idle, core 14; three runs of each program in turn, medians of 5):
//   the validating step's word holds the offset in its low half and the writers' bits in its
//   high half, so the offset indexes the vertex as it is loaded (no shift) and the vertex's
//   last step is the word's sign: validating 42.6-43.0 us against 44.2-44.8 before (1.94
//   against 2.01 times the empty writer's 22.0 us), the fast set unchanged at 1.69. Setting
//   only the result's kind (the call hands it undefined with a zero payload) would spare one
//   more instruction but leave the result in two stores of different widths; not tried.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Buffer/Buffer_VertexFormat.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int VERTICES = 4096;

int32_t s_format = -1;

// Calls a built-in's table function with its arguments.
struct Writer
{
    BuiltinFunction function = nullptr;
    ScriptValue args[3];
    ScriptValue result;

    explicit Writer(const char* name)
    {
        int32_t id = -1;
        Function_Find(name, &id);
        BuiltinFunctionEntry* entry = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &function, &argc);
        for (ScriptValue& a : args) ScriptValue_SetReal(&a, 0.0);
        ScriptValue_SetUndefined(&result);
    }
    void Run() { function(&result, nullptr, nullptr, 3, args); }
};

// One run of VERTICES vertices: a position, a colour and a texture coordinate each.
void WriteVertices(Writer& position, Writer& colour, Writer& texcoord)
{
    for (int i = 0; i < VERTICES; ++i)
    {
        position.args[1].real = i;
        position.args[2].real = i * 0.5;
        position.Run();
        colour.Run();
        texcoord.args[1].real = i * 0.25;
        texcoord.args[2].real = 1.0 - i * 0.25;
        texcoord.Run();
    }
}

// A writer that does nothing: the floor of one call per value made the same way.
void EmptyWriter(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

struct Init
{
    Init()
    {
        MemoryManager::Init();
        Function_Add("bench_empty_writer", EmptyWriter, 3, false);
        VertexFormat_Register();
        VertexBuffer_Register();
        Writer begin("vertex_format_begin");
        begin.function(&begin.result, nullptr, nullptr, 0, begin.args);
        for (const char* adder : {"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_texcoord"})
        {
            Writer add(adder);
            add.function(&add.result, nullptr, nullptr, 0, add.args);
        }
        Writer end("vertex_format_end");
        end.function(&end.result, nullptr, nullptr, 0, end.args);
        s_format = static_cast<int32_t>(end.result.real);
    }
} s_init;

void WriteOurs(benchmark::State& state, bool validating)
{
    VertexBuffer_SelectWriters(validating);
    int32_t vb = VertexBuffer_Create(VERTICES * 20);
    Writer begin("vertex_begin"), finish("vertex_end");
    Writer position("vertex_position"), colour("vertex_colour"), texcoord("vertex_texcoord");
    begin.args[0].real = finish.args[0].real = vb;
    begin.args[1].real = s_format;
    position.args[0].real = colour.args[0].real = texcoord.args[0].real = vb;
    colour.args[1].real = 0xFF8040;
    colour.args[2].real = 0.5;
    for (auto _ : state)
    {
        begin.function(&begin.result, nullptr, nullptr, 2, begin.args);
        WriteVertices(position, colour, texcoord);
        finish.function(&finish.result, nullptr, nullptr, 1, finish.args);
        benchmark::DoNotOptimize(VertexBuffer_GetByIndex(vb)->data);
    }
    VertexBuffer_FreeAll();
    VertexBuffer_SelectWriters(true);
    state.SetItemsProcessed(state.iterations() * VERTICES * 3);
}

// The empty writer called three times a vertex with the writers' arguments.
void WriteEmpty(benchmark::State& state)
{
    Writer position("bench_empty_writer"), colour("bench_empty_writer"), texcoord("bench_empty_writer");
    colour.args[1].real = 0xFF8040;
    colour.args[2].real = 0.5;
    for (auto _ : state)
    {
        WriteVertices(position, colour, texcoord);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VERTICES * 3);
}

// The same floats and colour stored straight into an array.
void WritePeer(benchmark::State& state)
{
    std::vector<uint8_t> bytes(VERTICES * 20);
    ScriptValue args[3];
    for (ScriptValue& a : args) ScriptValue_SetReal(&a, 0.0);
    for (auto _ : state)
    {
        uint8_t* at = bytes.data();
        for (int i = 0; i < VERTICES; ++i)
        {
            args[1].real = i;
            args[2].real = i * 0.5;
            const float xy[2] = {static_cast<float>(args[1].real), static_cast<float>(args[2].real)};
            std::memcpy(at, xy, 8);
            args[1].real = 0xFF8040;
            args[2].real = 0.5;
            benchmark::DoNotOptimize(args);
            uint32_t c = (static_cast<uint32_t>(args[1].real) & 0xFFFFFF) |
                         (static_cast<uint32_t>(static_cast<float>(args[2].real) * 255.0f) << 24);
            std::memcpy(at + 8, &c, 4);
            args[1].real = i * 0.25;
            args[2].real = 1.0 - i * 0.25;
            const float uv[2] = {static_cast<float>(args[1].real), static_cast<float>(args[2].real)};
            std::memcpy(at + 12, uv, 8);
            at += 20;
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VERTICES * 3);
}

// The same script values converted as the writers' arguments are (number conversions, the
// colour's alpha rule) and stored into an array: what a writer does beyond its checks.
void WriteConvertPeer(benchmark::State& state)
{
    std::vector<uint8_t> bytes(VERTICES * 20);
    ScriptValue args[3];
    for (ScriptValue& a : args) ScriptValue_SetReal(&a, 0.0);
    for (auto _ : state)
    {
        uint8_t* at = bytes.data();
        for (int i = 0; i < VERTICES; ++i)
        {
            args[1].real = i;
            args[2].real = i * 0.5;
            const float xy[2] = {Arg_GetFloat(args, 1), Arg_GetFloat(args, 2)};
            std::memcpy(at, xy, 8);
            args[1].real = 0xFF8040;
            args[2].real = 0.5;
            uint32_t c = (Arg_GetUint32(args, 1) & 0xFFFFFF) |
                         (static_cast<uint32_t>(static_cast<int32_t>(Arg_GetFloat(args, 2) * 255.0f)) << 24);
            std::memcpy(at + 8, &c, 4);
            args[1].real = i * 0.25;
            args[2].real = 1.0 - i * 0.25;
            const float uv[2] = {Arg_GetFloat(args, 1), Arg_GetFloat(args, 2)};
            std::memcpy(at + 12, uv, 8);
            at += 20;
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VERTICES * 3);
}
} // namespace

BENCHMARK_CAPTURE(WriteOurs, validating, true)->Name("vertex_write/validating/ours");
BENCHMARK(WritePeer)->Name("vertex_write/validating/peer-array");
BENCHMARK(WriteConvertPeer)->Name("vertex_write/validating/peer-convert");
BENCHMARK_CAPTURE(WriteOurs, fast, false)->Name("vertex_write/fast/ours");
BENCHMARK(WritePeer)->Name("vertex_write/fast/peer-array");
BENCHMARK(WriteConvertPeer)->Name("vertex_write/fast/peer-convert");
BENCHMARK(WriteEmpty)->Name("vertex_write/validating/peer-empty");
BENCHMARK(WriteEmpty)->Name("vertex_write/fast/peer-empty");
BENCHMARK(WriteEmpty)->Name("vertex_write/empty-writer/ours");
BENCHMARK(WritePeer)->Name("vertex_write/empty-writer/peer-array");

PONDREL_BENCHMARK_MAIN();
