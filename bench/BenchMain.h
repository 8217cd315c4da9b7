// The main of every benchmark program: the repetitions of all its benchmarks run in a
// shuffled order, so that a change in the machine's load during the run falls on both sides
// of a comparison alike. A flag given on the command line wins.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

inline int Bench_Main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// BENCHMARK_MAIN with interleaved repetitions.
#define PONDREL_BENCHMARK_MAIN()                                                                                 \
    int main(int argc, char** argv)                                                                              \
    {                                                                                                            \
        return Bench_Main(argc, argv);                                                                           \
    }
