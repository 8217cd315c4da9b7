// Resource queries by index: sprite_get_width and sprite_get_number called the way compiled
// game code calls them (through the built-in table by row index, result in a value) against
// the same answer read straight from the sprite table into a value.
//
// Recorded (release preset, shared 8-core machine under load): ours/direct = 5.1 for both.
// Most of it is the table's call path itself (arguments copied, the running built-in kept):
// a built-in that does nothing costs about twice the direct read through the same path.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int32_t kSprites = 1024;

struct Table
{
    Table()
    {
        MemoryManager::Init();
        Sprite_Init();
        for (int32_t i = 0; i < kSprites; ++i)
        {
            const int32_t index = Sprite_CreateEmpty();
            CSprite* sprite = Sprite_Get(index);
            sprite->width = 16 + index % 7;
            sprite->numb = 1 + index % 5;
        }
        Function_Resource_Register();
    }
} s_table;

// Indices spread over the table as a room's instances name their sprites.
std::vector<int32_t> Indices()
{
    std::vector<int32_t> out;
    uint32_t state = 2463534242u;
    for (int i = 0; i < 256; ++i)
    {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        out.push_back(static_cast<int32_t>(state % kSprites));
    }
    return out;
}

void ThroughTable(benchmark::State& state, const char* name)
{
    int32_t row = -1;
    if (!Function_Find(name, &row))
    {
        state.SkipWithError("not registered");
        return;
    }
    const std::vector<int32_t> indices = Indices();
    ScriptValue argument, result;
    ScriptValue_SetUndefined(&result);
    ScriptValue* args[1] = {&argument};
    double sum = 0.0;
    for (auto _ : state)
        for (int32_t index : indices)
        {
            ScriptValue_SetReal(&argument, index);
            VM_CallBuiltin(nullptr, nullptr, &result, 1, row, args);
            sum += result.real;
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(indices.size()));
}

// The same answers read from the table: the index converted, the record looked up, the
// field written as a real, -1 for a missing sprite.
template <int32_t CSprite::*Field> void DirectRead(benchmark::State& state)
{
    const std::vector<int32_t> indices = Indices();
    ScriptValue argument, result;
    double sum = 0.0;
    for (auto _ : state)
        for (int32_t index : indices)
        {
            ScriptValue_SetReal(&argument, index);
            benchmark::DoNotOptimize(argument);
            const CSprite* sprite = Sprite_Get(ScriptValue::ToInt32(&argument));
            ScriptValue_SetReal(&result, sprite ? static_cast<double>(sprite->*Field) : -1.0);
            sum += result.real;
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(indices.size()));
}

void WidthOurs(benchmark::State& state)
{
    ThroughTable(state, "sprite_get_width");
}
void NumberOurs(benchmark::State& state)
{
    ThroughTable(state, "sprite_get_number");
}
} // namespace

BENCHMARK(WidthOurs)->Name("sprite_get_width/ours");
BENCHMARK(DirectRead<&CSprite::width>)->Name("sprite_get_width/peer-direct");
BENCHMARK(NumberOurs)->Name("sprite_get_number/ours");
BENCHMARK(DirectRead<&CSprite::numb>)->Name("sprite_get_number/peer-direct");

PONDREL_BENCHMARK_MAIN();
