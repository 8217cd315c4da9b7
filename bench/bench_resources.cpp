// Resource queries by index: sprite_get_width and sprite_get_number called the way compiled
// game code calls them (through the built-in table by row index, result in a value) against
// the same answer read straight from the sprite table into a value.
//
// asset_get_index, called the same way with resource names of every kind, against a
// std::unordered_map from the same names to their indices (the first kind searched wins, as
// in the built-in).
//
// Target: ours at most 2 x the peer. Recorded (release preset, shared 8-core machine under
// load, median of three bench/compare runs): sprite_get_width 1.60, sprite_get_number 1.57
// (5.1 before the built-in call path kept few arguments in its own frame and converted a real
// argument in line); asset_get_index 0.84 (about 33 before the answers past the sprite table
// were kept by name).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Background/Background_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int32_t kSprites = 1024;
constexpr int32_t kObjects = 400;
constexpr int32_t kSmallTables = 40;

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
        // A game's other tables, each with its own names ("__newobject<i>", ...).
        for (int32_t i = 0; i < kObjects; ++i)
            Object_Add();
        for (int32_t i = 0; i < kSmallTables; ++i)
        {
            Background_AddEmpty();
            Path_Add();
            TimeLine_Add();
            Room_Add();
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

// The names of every resource in the order asset_get_index searches the kinds, with the
// index each answers to.
std::vector<std::pair<std::string, int32_t>> AllNames()
{
    std::vector<std::pair<std::string, int32_t>> out;
    auto add = [&out](int32_t count, const char* (*name)(int32_t))
    {
        for (int32_t i = 0; i < count; ++i)
            out.emplace_back(name(i), i);
    };
    add(Sprite_Count(), Sprite_GetName);
    add(Object_Count(), Object_GetName);
    add(Background_Count(), Background_GetName);
    add(Path_Count(), Path_GetName);
    add(TimeLine_Count(), TimeLine_GetName);
    add(Room_Count(), Room_GetName);
    return out;
}

// 256 names picked over every kind, each as a string value the way a script passes it.
struct AssetNames
{
    std::vector<std::pair<std::string, int32_t>> all = AllNames();
    std::vector<ScriptValue> picked;
    AssetNames()
    {
        // Every kind equally often, then spread within the kind.
        const int32_t kinds[][2] = {{0, kSprites},
                                    {kSprites, kObjects},
                                    {kSprites + kObjects, kSmallTables},
                                    {kSprites + kObjects + kSmallTables, kSmallTables},
                                    {kSprites + kObjects + 2 * kSmallTables, kSmallTables},
                                    {kSprites + kObjects + 3 * kSmallTables, kSmallTables}};
        uint32_t state = 88172645u;
        for (int i = 0; i < 256; ++i)
        {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            const int32_t* kind = kinds[i % 6];
            ScriptValue value;
            ScriptValue_MakeString(&value, all[static_cast<size_t>(kind[0] + state % kind[1])].first.c_str());
            picked.push_back(value);
        }
    }
    ~AssetNames()
    {
        for (ScriptValue& value : picked)
            ScriptValue_Release(&value);
    }
};

void AssetIndexOurs(benchmark::State& state)
{
    int32_t row = -1;
    if (!Function_Find("asset_get_index", &row))
    {
        state.SkipWithError("not registered");
        return;
    }
    AssetNames names;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    double sum = 0.0;
    for (auto _ : state)
        for (ScriptValue& name : names.picked)
        {
            ScriptValue* args[1] = {&name};
            VM_CallBuiltin(nullptr, nullptr, &result, 1, row, args);
            sum += result.real;
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(names.picked.size()));
}

// The same names looked up in a std::unordered_map built from every table, the text read
// from the argument and the answer written as a real (-1 when unknown).
void AssetIndexMap(benchmark::State& state)
{
    AssetNames names;
    std::unordered_map<std::string, int32_t> map;
    for (const auto& entry : names.all)
        map.emplace(entry.first, entry.second);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    double sum = 0.0;
    for (auto _ : state)
        for (ScriptValue& name : names.picked)
        {
            benchmark::DoNotOptimize(name);
            const auto found = map.find(Arg_GetString(&name, 0));
            ScriptValue_SetReal(&result, found != map.end() ? static_cast<double>(found->second) : -1.0);
            sum += result.real;
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(names.picked.size()));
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
BENCHMARK(AssetIndexOurs)->Name("asset_get_index/ours");
BENCHMARK(AssetIndexMap)->Name("asset_get_index/peer-unordered_map");

PONDREL_BENCHMARK_MAIN();
