// buffer_write and buffer_read of u8, u32 and f64 called through the built-in table, one call
// per value, against the same values copied into a std::vector<uint8_t> with memcpy; and
// buffer_compress against zlib's compress2 on the same bytes; buffer_decompress of 100 MB of
// zeros against zlib's uncompress into a block of the known size.
//
// Each read and write is compared with the empty built-in called the same way through the
// table (peer-empty, the call alone: the target is 1.5), and with the plain memcpy loop as
// information (that loop pays for no call: 0.1 ns a value for the writes' vectorised stores).
//
// Recorded (release flags, 15-core 2.6 GHz Xeon shared with four other helpers' builds and
// benchmarks, load average 3-18, the programs run directly on one core, each benchmark's
// lowest of 4-6 processes of 3 repetitions, the old and new programs in turn; bench/compare
// with 5 repetitions run three times in the ranges): against the empty built-in, reads
// u8/u32/f64 1.48-1.50 / 1.46-1.51 / 1.41-1.45 (1.60-1.64 / 1.66-1.71 / 1.51-1.63 before),
// writes 1.60-1.64 / 1.59-1.65 / 1.51-1.56 (1.71-1.77 / 1.73-1.81 / 1.60-1.69 before). The
// last access is kept whole: the index and type arguments' 32 bytes, the buffer and the
// type's write and read bodies, so a run of one type tests both arguments (their kinds
// included) with one compare and jumps to a body that knows its width and conversion; the
// bodies call the general path with the result and arguments alone (their registers stay
// free), a write's result is one 16-byte store, and the entries and bodies each start a
// 64-byte line of code (the reads moved by 6% with the code's placement alone). The write
// path is now 29 instructions and the jump (entry 15: the two loads and compares, the value's
// kind, the result's kind; body 14: the buffer, the result, the position and its bound, the
// conversion, the store, the position and used size). The pair runs at 5 to 6 instructions a
// cycle, so each instruction is about 0.025 of the ratio: the writes' checks (the value's and
// the result's kinds, the bound, the used size) keep them above 1.5. A branch that skips the
// used size's store when rewriting measured the same as the one kept.
// Later (same machine, load average 4-20, each program run directly on one core, lowest of
// 12-24 runs in 4-8 processes, the programs in turn): writes u8/u32/f64 1.56-1.69 /
// 1.59-1.66 / 1.47-1.64, reads 1.52-1.57 / 1.54-1.58 / 1.52-1.55; bench/compare's medians move
// from 1.34 to 2.00 from run to run. None of these changes of the entry or body measured better
// than the kept code (each within 0.03 of it): the arguments compared as two 8-byte reals with
// the four kinds (value and result included) or'ed together (one instruction fewer); the 32-byte
// compare, the value's kind and an undefined result tested with one branch; the value read
// with one 16-byte load in the body and its kind taken from it (one load fewer, two vector
// instructions more); the value's or the result's kind read as the upper 8 bytes; the used
// size's store out of line, so that a rewrite falls through to the return. The reads did worse
// (about 0.08) with the result's test merged into the compare's branch. Only leaving out a test
// measured better: without the value's kind test the writes took 0.05-0.09 less, without the
// result's 0.02-0.04 (both kept: each guards a case the general path takes). So the cost is
// not one instruction each: what the core waits on could not be counted (no hardware counters).
// Later (15-core EPYC under KVM, idle, one core): every call now passes its count as a
// constant, as compiled game code does (the count of a variable went through a chain of
// compares on each call, on both sides), and the empty built-in called as the reads adds up
// its result as the reads' loop does. The empty built-in's 4096 calls took 15.9 us before (both
// counts) and 14.7 (two arguments) and 15.4 us (three) after; reads u8/u32/f64 1.39-1.41 before,
// 1.62-1.64 with the constant count alone, 1.45-1.48 with the peer's sum too; writes 1.61-1.62
// before, 1.56-1.59 after. A profile of the u8 write (timer samples) puts 57% of the loop in the
// body, nearly all of it on the position's load and on the element's store, and 19% in the
// entry on its argument loads; without the position's store the write measured the same, so the
// position carried through memory from call to call is not what holds it up.
// Later (same machine, idle, core 14, three runs of each program in turn, medians of 5): the
// entries no longer test the result's kind (every call by index and the interpreter's hand the
// built-in an undefined result; only a result holding something went to the general path,
// which released it first): writes u8/u32/f64 1.54/1.52/1.52 (1.59/1.57/1.57 before), reads
// 1.45/1.45/1.43 (1.51/1.50/1.47).
// On this core the loop's time follows its instruction count: leaving out the value's kind
// test as well (one load and compare) measured 1.50/1.48/1.48, and testing that kind inside
// the 32-byte compare with one more 16-byte load (five vector instructions for the one
// compare) 1.58/1.56/1.56.
// buffer_compress: ours/zlib = 0.8 to 1.05 (1 MiB of mixed bytes). buffer_decompress of 100
// MB of zeros: ours/zlib = 1.6 once the output block doubles as it fills (with a fixed step
// the time grew with the square of the output's size).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int VALUES = 4096;

// A built-in that does nothing: the floor of one call through the table.
void EmptyBuiltin(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

struct Init
{
    Init()
    {
        MemoryManager::Init();
        Buffer_RegisterBuiltins();
        Function_Add("bench_empty_builtin", EmptyBuiltin, -1, false);
    }
} s_init;

int32_t Builtin(const char* name)
{
    int32_t id = -1;
    Function_Find(name, &id);
    return id;
}

// One call of a built-in by index with real arguments, as compiled game code makes it.
struct BuiltinCall
{
    int32_t index;
    ScriptValue args[3];
    ScriptValue* pointers[3] = {&args[0], &args[1], &args[2]};
    ScriptValue result;

    explicit BuiltinCall(const char* name) : index(Builtin(name))
    {
        for (ScriptValue& a : args)
            ScriptValue_SetReal(&a, 0.0);
        ScriptValue_SetUndefined(&result);
    }
    // The count is a constant at each call, as compiled game code passes it.
    template <int ARGC> void Run() { VM_CallBuiltin(nullptr, nullptr, &result, ARGC, index, pointers); }
};

void WriteOurs(benchmark::State& state, int32_t type)
{
    int32_t buffer = Buffer_Create(VALUES * 8, buffer_fixed, 1);
    BuiltinCall write("buffer_write");
    BuiltinCall seek("buffer_seek");
    write.args[0].real = buffer;
    write.args[1].real = type;
    seek.args[0].real = buffer;
    for (auto _ : state)
    {
        seek.Run<3>();
        for (int i = 0; i < VALUES; ++i)
        {
            write.args[2].real = i & 0x7F;
            write.Run<3>();
        }
        benchmark::DoNotOptimize(Buffer_Get(buffer)->data);
    }
    Buffer_Delete(buffer);
    state.SetItemsProcessed(state.iterations() * VALUES);
}

void ReadOurs(benchmark::State& state, int32_t type)
{
    int32_t buffer = Buffer_Create(VALUES * 8, buffer_fixed, 1);
    BuiltinCall read("buffer_read");
    BuiltinCall seek("buffer_seek");
    read.args[0].real = buffer;
    read.args[1].real = type;
    seek.args[0].real = buffer;
    for (auto _ : state)
    {
        seek.Run<3>();
        double sum = 0;
        for (int i = 0; i < VALUES; ++i)
        {
            read.Run<2>();
            sum += read.result.real;
        }
        benchmark::DoNotOptimize(sum);
    }
    Buffer_Delete(buffer);
    state.SetItemsProcessed(state.iterations() * VALUES);
}

// The empty built-in called as the writes (three arguments) or the reads (two, adding up the
// result as the reads do) call theirs.
template <int ARGC> void EmptyOurs(benchmark::State& state)
{
    BuiltinCall call("bench_empty_builtin");
    for (auto _ : state)
    {
        double sum = 0;
        for (int i = 0; i < VALUES; ++i)
        {
            call.args[ARGC - 1].real = i & 0x7F;
            call.Run<ARGC>();
            if constexpr (ARGC == 2) sum += call.result.real;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(call.result);
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

template <typename T> void WritePeer(benchmark::State& state)
{
    std::vector<uint8_t> bytes(VALUES * 8);
    for (auto _ : state)
    {
        size_t at = 0;
        for (int i = 0; i < VALUES; ++i)
        {
            T value = static_cast<T>(i & 0x7F);
            std::memcpy(bytes.data() + at, &value, sizeof value);
            at += sizeof value;
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

template <typename T> void ReadPeer(benchmark::State& state)
{
    std::vector<uint8_t> bytes(VALUES * 8, 1);
    benchmark::DoNotOptimize(bytes.data());
    for (auto _ : state)
    {
        size_t at = 0;
        double sum = 0;
        for (int i = 0; i < VALUES; ++i)
        {
            T value;
            std::memcpy(&value, bytes.data() + at, sizeof value);
            at += sizeof value;
            sum += static_cast<double>(value);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

// Each read and write against the empty built-in called the same way (the call alone), and
// against the plain memcpy loop (info: that loop pays for no call).
BENCHMARK_CAPTURE(WriteOurs, u8, buffer_u8)->Name("buffer_write/u8/ours");
BENCHMARK_TEMPLATE(EmptyOurs, 3)->Name("buffer_write/u8/peer-empty");
BENCHMARK_TEMPLATE(WritePeer, uint8_t)->Name("buffer_write/u8/peer-memcpy");
BENCHMARK_CAPTURE(WriteOurs, u32, buffer_u32)->Name("buffer_write/u32/ours");
BENCHMARK_TEMPLATE(EmptyOurs, 3)->Name("buffer_write/u32/peer-empty");
BENCHMARK_TEMPLATE(WritePeer, uint32_t)->Name("buffer_write/u32/peer-memcpy");
BENCHMARK_CAPTURE(WriteOurs, f64, buffer_f64)->Name("buffer_write/f64/ours");
BENCHMARK_TEMPLATE(EmptyOurs, 3)->Name("buffer_write/f64/peer-empty");
BENCHMARK_TEMPLATE(WritePeer, double)->Name("buffer_write/f64/peer-memcpy");
BENCHMARK_CAPTURE(ReadOurs, u8, buffer_u8)->Name("buffer_read/u8/ours");
BENCHMARK_TEMPLATE(EmptyOurs, 2)->Name("buffer_read/u8/peer-empty");
BENCHMARK_TEMPLATE(ReadPeer, uint8_t)->Name("buffer_read/u8/peer-memcpy");
BENCHMARK_CAPTURE(ReadOurs, u32, buffer_u32)->Name("buffer_read/u32/ours");
BENCHMARK_TEMPLATE(EmptyOurs, 2)->Name("buffer_read/u32/peer-empty");
BENCHMARK_TEMPLATE(ReadPeer, uint32_t)->Name("buffer_read/u32/peer-memcpy");
BENCHMARK_CAPTURE(ReadOurs, f64, buffer_f64)->Name("buffer_read/f64/ours");
BENCHMARK_TEMPLATE(EmptyOurs, 2)->Name("buffer_read/f64/peer-empty");
BENCHMARK_TEMPLATE(ReadPeer, double)->Name("buffer_read/f64/peer-memcpy");
BENCHMARK_TEMPLATE(EmptyOurs, 3)->Name("buffer_write/empty-builtin/ours");
BENCHMARK_TEMPLATE(WritePeer, uint8_t)->Name("buffer_write/empty-builtin/peer-memcpy");
BENCHMARK_TEMPLATE(EmptyOurs, 2)->Name("buffer_read/empty-builtin/ours");
BENCHMARK_TEMPLATE(ReadPeer, uint8_t)->Name("buffer_read/empty-builtin/peer-memcpy");

// Save-game-like bytes: runs of repeated values among varied ones.
std::vector<uint8_t> CompressInput()
{
    std::vector<uint8_t> bytes(1 << 20);
    uint32_t state = 12345;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        state = state * 1103515245u + 12345u;
        bytes[i] = (i / 64) % 3 == 0 ? static_cast<uint8_t>(i / 64) : static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

void CompressOurs(benchmark::State& state)
{
    std::vector<uint8_t> input = CompressInput();
    int32_t buffer = Buffer_Create(static_cast<int32_t>(input.size()), buffer_fixed, 1);
    Buffer_Get(buffer)->WriteBytes(input.data(), 1, static_cast<int32_t>(input.size()));
    BuiltinCall compress("buffer_compress");
    compress.args[0].real = buffer;
    compress.args[2].real = -1;
    for (auto _ : state)
    {
        compress.Run<3>();
        Buffer_Delete(static_cast<int32_t>(compress.result.real));
    }
    Buffer_Delete(buffer);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
BENCHMARK(CompressOurs)->Name("buffer_compress/ours")->Unit(benchmark::kMillisecond);

void CompressPeer(benchmark::State& state)
{
    std::vector<uint8_t> input = CompressInput();
    for (auto _ : state)
    {
        uLongf length = compressBound(input.size());
        std::vector<uint8_t> out(length);
        compress2(out.data(), &length, input.data(), input.size(), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
BENCHMARK(CompressPeer)->Name("buffer_compress/peer-zlib")->Unit(benchmark::kMillisecond);

// 100 MB of zeros, compressed once: buffer_decompress, whose output grows as it inflates,
// against zlib's one-call uncompress into a block of the known size.
constexpr size_t INFLATED = 100u << 20;

const std::vector<uint8_t>& ZerosCompressed()
{
    static const std::vector<uint8_t> packed = [] {
        std::vector<uint8_t> zeros(INFLATED, 0);
        uLongf length = compressBound(zeros.size());
        std::vector<uint8_t> out(length);
        compress2(out.data(), &length, zeros.data(), zeros.size(), Z_DEFAULT_COMPRESSION);
        out.resize(length);
        return out;
    }();
    return packed;
}

void DecompressOurs(benchmark::State& state)
{
    const std::vector<uint8_t>& packed = ZerosCompressed();
    int32_t buffer = Buffer_Create(static_cast<int32_t>(packed.size()), buffer_fixed, 1);
    Buffer_Get(buffer)->WriteBytes(packed.data(), 1, static_cast<int32_t>(packed.size()));
    BuiltinCall decompress("buffer_decompress");
    decompress.args[0].real = buffer;
    for (auto _ : state)
    {
        decompress.Run<1>();
        int32_t out = static_cast<int32_t>(decompress.result.real);
        if (out < 0 || Buffer_Get(out)->usedSize != static_cast<int32_t>(INFLATED))
        {
            state.SkipWithError("buffer_decompress gave no buffer of the whole size");
            break;
        }
        Buffer_Delete(out);
    }
    Buffer_Delete(buffer);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(INFLATED));
}
BENCHMARK(DecompressOurs)->Name("buffer_decompress/100mb_zeros/ours")->Unit(benchmark::kMillisecond);

void DecompressPeer(benchmark::State& state)
{
    const std::vector<uint8_t>& packed = ZerosCompressed();
    for (auto _ : state)
    {
        uLongf length = INFLATED;
        auto* out = static_cast<Bytef*>(std::malloc(length));
        uncompress(out, &length, packed.data(), packed.size());
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(INFLATED));
}
BENCHMARK(DecompressPeer)->Name("buffer_decompress/100mb_zeros/peer-zlib")->Unit(benchmark::kMillisecond);
} // namespace

PONDREL_BENCHMARK_MAIN();
