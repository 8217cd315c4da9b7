// Hot math and text built-ins called by index through the built-in table, as game code calls
// them every step, against the same computations written inline in C++; and string_char_at
// over every index of a 1,000-character text (code-point indexing walks from the start).
//
// Recorded (release flags, 8-core build machine under heavy load, CPU-time medians of 5;
// target ours/inline at most 2):
//   math/point_direction: ours/inline = 1.9 to 2.2
//   math/random_range:    ours/inline = 1.9 to 2.5 (the call by index costs about 8 ns; the
//                         work itself is one generator step)
//   math/round:           ours/inline = 1.6 to 2.2
//   math/string_of_real:  ours/inline = 1.1 to 1.3
//   math/string_char_at_every_index_1000: about 1.1 ms per pass (0.9 M calls per second;
//                         each call walks the text from its start)
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Math.h"
#include "Platform/MemoryManager.h"

namespace
{
struct Init
{
    Init()
    {
        MemoryManager::Init();
        Function_Math_Register();
        Random_SetSeed(12345);
    }
} s_init;

int32_t IdOf(const char* name)
{
    int32_t id = -1;
    Function_Find(name, &id);
    return id;
}

// Calls the built-in by index with real arguments, releasing the result each time.
template <int N> struct TableCall
{
    int32_t id;
    ScriptValue values[N];
    ScriptValue* pointers[N];

    TableCall(const char* name, const double (&args)[N]) : id(IdOf(name))
    {
        for (int i = 0; i < N; ++i)
        {
            ScriptValue_SetReal(&values[i], args[i]);
            pointers[i] = &values[i];
        }
    }
    double Run(benchmark::State& state)
    {
        double sum = 0;
        for (auto _ : state)
        {
            ScriptValue result;
            ScriptValue_SetUndefined(&result);
            VM_CallBuiltin(nullptr, nullptr, &result, N, id, pointers);
            if (result.Is(ValueKind::Real)) sum += result.real;
            ScriptValue_Release(&result);
            benchmark::DoNotOptimize(sum);
        }
        return sum;
    }
};

// ---- point_direction ------------------------------------------------------------------------

void BM_PointDirectionOurs(benchmark::State& state)
{
    TableCall<4> call("point_direction", {3, 4, 120.5, -17.25});
    call.Run(state);
}
BENCHMARK(BM_PointDirectionOurs)->Name("math/point_direction/ours");

void BM_PointDirectionInline(benchmark::State& state)
{
    volatile float x1 = 3, y1 = 4, x2 = 120.5f, y2 = -17.25f;
    double sum = 0;
    for (auto _ : state)
    {
        float dx = x2 - x1, dy = y2 - y1;
        float h = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx))) * 180.0f /
                  3.1415927f;
        sum += h <= 0 ? -h : 360.0f - h;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PointDirectionInline)->Name("math/point_direction/peer-inline");

// ---- random_range ---------------------------------------------------------------------------

void BM_RandomRangeOurs(benchmark::State& state)
{
    TableCall<2> call("random_range", {-5, 20});
    call.Run(state);
}
BENCHMARK(BM_RandomRangeOurs)->Name("math/random_range/ours");

void BM_RandomRangeInline(benchmark::State& state)
{
    volatile double a = -5, b = 20;
    double sum = 0;
    for (auto _ : state)
    {
        sum += Random_Real(1.0) * std::fabs(b - a) + std::fmin(a, b);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RandomRangeInline)->Name("math/random_range/peer-inline");

// ---- round ----------------------------------------------------------------------------------

void BM_RoundOurs(benchmark::State& state)
{
    TableCall<1> call("round", {2.5});
    call.Run(state);
}
BENCHMARK(BM_RoundOurs)->Name("math/round/ours");

void BM_RoundInline(benchmark::State& state)
{
    volatile double a = 2.5;
    double sum = 0;
    for (auto _ : state)
    {
        sum += static_cast<double>(static_cast<int64_t>(std::nearbyint(a)));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RoundInline)->Name("math/round/peer-inline");

// ---- string of a real -----------------------------------------------------------------------

void BM_StringOfRealOurs(benchmark::State& state)
{
    ScriptValue arg;
    ScriptValue_SetReal(&arg, 1234.5678);
    ScriptValue* args[] = {&arg};
    int32_t id = IdOf("string");
    size_t bytes = 0;
    for (auto _ : state)
    {
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(nullptr, nullptr, &result, 1, id, args);
        bytes += static_cast<size_t>(result.str->length);
        ScriptValue_Release(&result);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_StringOfRealOurs)->Name("math/string_of_real/ours");

void BM_StringOfRealInline(benchmark::State& state)
{
    volatile double a = 1234.5678;
    size_t bytes = 0;
    for (auto _ : state)
    {
        double d = a;
        char text[512];
        if (d == std::trunc(d))
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(d));
        else
            std::snprintf(text, sizeof text, "%.2f", d);
        std::string s(text);
        bytes += s.size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_StringOfRealInline)->Name("math/string_of_real/peer-inline");

// ---- string_char_at over a whole text -------------------------------------------------------

void BM_StringCharAtEveryIndex(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += (i % 10 == 0) ? "\xC3\xA9" : "a"; // one code point in ten takes two bytes
    ScriptValue s, index;
    ScriptValue_MakeString(&s, text.c_str());
    ScriptValue* args[] = {&s, &index};
    int32_t id = IdOf("string_char_at");
    size_t bytes = 0;
    for (auto _ : state)
    {
        for (int i = 1; i <= 1000; ++i)
        {
            ScriptValue_SetReal(&index, i);
            ScriptValue result;
            ScriptValue_SetUndefined(&result);
            VM_CallBuiltin(nullptr, nullptr, &result, 2, id, args);
            bytes += static_cast<size_t>(result.str->length);
            ScriptValue_Release(&result);
        }
        benchmark::DoNotOptimize(bytes);
    }
    ScriptValue_Release(&s);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StringCharAtEveryIndex)->Name("math/string_char_at_every_index_1000")->Unit(benchmark::kMicrosecond);
} // namespace

PONDREL_BENCHMARK_MAIN();
