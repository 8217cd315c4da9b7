// file_text_readln through the built-in table over a 10 MB text file, against std::getline on
// an std::ifstream of the same file. Both sides open the file and read every line.
//
// Recorded (release flags, 8-core build machine shared with other builds, medians of 3):
//   file_text_readln/10MB: ours/getline = 1.15 to 1.29 (target 1.5). Before: 1.55 to 1.9,
//   median 1.6; then 1.42 to 1.47 once the line end and the end test worked on the handle's
//   bytes directly (no tell, size and seek calls per line); then 1.26 to 1.35 once releasing
//   a string stopped taking the reference-count lock; then 1.15 to 1.29 once the call by
//   index kept its common case in one small frame. Opening costs about 1 ms (the file is
//   read whole into the handle's buffer without a second copy). What is left above the peer
//   is mostly the string value each line becomes (an allocation and a release, each under
//   the allocator lock's atomic exchange) and the two built-in calls per line
//   (file_text_eof and file_text_readln), against getline's reused string.
//   On a 15-core 2.6 GHz Xeon the same code measures 2.0 to 2.1 (13.2 ms against 6.5 ms):
//   there the allocator lock's exchange alone is about a sixth of our time, and reading the
//   whole file into the handle first walks 10 MB twice where getline's small buffer stays
//   in the first-level cache.
//   Today (15-core 2.6 GHz Xeon, 7 helpers' builds running, bench/compare with 5 repetitions,
//   run 3 times): 1.99 to 2.10, the same code. The profile: the allocation and the release of
//   each line's string about a third of our time, two thirds of that the allocator lock's
//   exchange; the line search 12-18% (it reads the 10 MB from memory after the kernel's copy,
//   13%); the two built-in calls and their frames most of the rest. A fetch-ahead hint in the
//   line search moved time from the search to the call and gained nothing measurable.
//   Now (same machine, helpers' builds, tests and benchmarks running, bench/compare with 5
//   repetitions, run 8 times; the old binary beside it measured 1.91 to 2.07): 1.63 to 1.85.
//   The main thread enters the allocator lock with plain stores while no other thread has
//   used it lately, the block of a freed element is found from a small table of blocks found
//   lately (no search of the block bounds), and the allocation path is one inlined call.
//   What is left above the peer: the line search 22-25% and the kernel's copy of the file
//   into the handle's buffer 17-18%, both waiting for memory (the 10 MB are written whole
//   and read back, where getline's buffer stays in the first-level cache; an inline 16-byte
//   search instead of memchr and fetch-ahead hints of 1 to 4 KB measured the same), the two
//   built-in calls with their argument and slot checks about 20%, and the line's string
//   (allocation, copy and release) about 25%.
//   Now (15-core 2.6 GHz Xeon, helpers' builds and tests running on other cores, bench/compare
//   with 5 repetitions, run 15 times over the last changes; 1.70 and 1.78 the same way before
//   them): 1.27 to 1.33 (once 1.37), most runs 1.29 to 1.32, at the target. readln finds the line end from
//   the line feeds of the 4 KB block being read, marked in one pass of independent loads while
//   the next block is fetched (memchr per line waited on each line's bytes in turn), so the
//   line's copy reads bytes already in the cache; a short string's block is a whole element
//   of its size class and the thread keeps a few freed ones, so making and releasing a line
//   takes no allocator lock or pool search. 2 MB pages for the handle's buffer measured the
//   same (A/B, 3 rounds), as before. Where the time goes now: readln with its marking 25%
//   (the marking 7%), the kernel's copy of the file into the buffer 16%, making the line's
//   string 17% and releasing it 15%, file_text_eof 10%, the loop and its calls 9%.
//   Now (15-core 2.6 GHz Xeon in a virtual machine, load 15 to 20 from helpers' builds, tests
//   and benchmarks on the other cores; bench/compare with 5 repetitions, run 8 times): 0.91
//   to 1.27, most runs 0.97 to 1.18, met in every run; the old binary beside it, 25 interleaved repetitions of each
//   side run 3 times: 1.39 to 1.65 by the tenth-fastest runs, the new one 0.90 to 0.98 (the
//   medians 1.28 to 1.54 against 1.02 to 1.39). What was left was not the instructions (a
//   sixth fewer per line, from 360 to 300, measured the same) but about one mispredicted
//   branch per line in each of two places that follow the line's length: the loop over the
//   marked words to the one holding the LF, and the copy of the text into its string (a
//   loop of 16-byte moves, glibc's memcpy branching by size before). readln now takes the LF
//   from the position's word and the two after it by selects, and a text of 16 to 128
//   bytes is copied by eight 16-byte moves, each clamped to end at the text's end, with no
//   branch on the length. Also: the common calls of readln and eof are one frame each (the
//   rest out of line), a reading slot keeps its handle's bytes, the marking uses 32-byte
//   compares where the processor has them, a string's release keeps its block without a
//   frame, the thread's string cache is plain data (no first-use test per string), and a
//   file of 8 MB or more asks for 2 MB pages before it is read (a small gain under load).
//   Where the time goes now: the kernel's copy of the file into the buffer 25%, making the
//   line's string 19% and releasing it 13%, readln 15%, the marking 8%, file_text_eof 6%,
//   the loop and its calls 11%.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_File.h"
#include "Platform/MemoryManager.h"
#include "PondrelM.h"
#include "host/os/os_files.h"

namespace
{
constexpr size_t FILE_BYTES = 10u << 20;
const char* const FILE_NAME = "readln.txt";

// A save area in a temporary folder holding a 10 MB file of lines of 20 to 100 characters.
struct Fixture
{
    std::string root;
    std::string path;
    int32_t open = -1, readln = -1, eof = -1, close = -1;

    Fixture()
    {
        MemoryManager::Init();
        char pattern[] = "/tmp/pondrel-bench-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        SaveArea_SetProjectName("BenchFiles");
        std::string folder = root + "/BenchFiles";
        OS_CreateDirectory(folder.c_str());
        path = folder + "/" + FILE_NAME;
        std::string text;
        text.reserve(FILE_BYTES + 128);
        unsigned seed = 12345;
        while (text.size() < FILE_BYTES)
        {
            seed = seed * 1103515245u + 12345u;
            size_t length = 20 + (seed >> 16) % 81;
            for (size_t i = 0; i < length; ++i)
                text += static_cast<char>('a' + (i * 7 + seed) % 26);
            text += '\n';
        }
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        Function_File_Register();
        Function_Find("file_text_open_read", &open);
        Function_Find("file_text_readln", &readln);
        Function_Find("file_text_eof", &eof);
        Function_Find("file_text_close", &close);
    }
    ~Fixture()
    {
        std::remove(path.c_str());
        std::remove((root + "/BenchFiles").c_str());
        std::remove(root.c_str());
    }
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

double CallReal(int32_t id, ScriptValue* arg)
{
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    ScriptValue* args[] = {arg};
    VM_CallBuiltin(nullptr, nullptr, &result, 1, id, args);
    double d = result.Is(ValueKind::Real) ? result.real : -1.0;
    ScriptValue_Release(&result);
    return d;
}

void BM_ReadlnOurs(benchmark::State& state)
{
    Fixture& f = Files();
    for (auto _ : state)
    {
        ScriptValue name;
        ScriptValue_MakeString(&name, FILE_NAME);
        ScriptValue file;
        ScriptValue_SetReal(&file, CallReal(f.open, &name));
        ScriptValue_Release(&name);
        size_t bytes = 0;
        while (CallReal(f.eof, &file) == 0.0)
        {
            ScriptValue line;
            ScriptValue_SetUndefined(&line);
            ScriptValue* args[] = {&file};
            VM_CallBuiltin(nullptr, nullptr, &line, 1, f.readln, args);
            // The line's stored length, as the peer takes its string's size (no second scan).
            bytes += line.Is(ValueKind::String) && line.str ? static_cast<size_t>(line.str->length) : 0;
            ScriptValue_Release(&line);
        }
        CallReal(f.close, &file);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FILE_BYTES));
}

void BM_ReadlnGetline(benchmark::State& state)
{
    Fixture& f = Files();
    for (auto _ : state)
    {
        std::ifstream in(f.path, std::ios::binary);
        std::string line;
        size_t bytes = 0;
        while (std::getline(in, line))
            bytes += line.size() + 1;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FILE_BYTES));
}
} // namespace

BENCHMARK(BM_ReadlnOurs)->Name("file_text_readln/10MB/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadlnGetline)->Name("file_text_readln/10MB/peer-getline")->Unit(benchmark::kMillisecond);

PONDREL_BENCHMARK_MAIN();
