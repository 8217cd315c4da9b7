// Instance variables by slot: an object's variable map of pooled cells against a standard
// hash map from slot to value, on the same keys and the same read-modify-write work.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Platform/MemoryManager.h"

namespace
{
struct Init
{
    Init() { MemoryManager::Init(); }
} s_init;

// Variable numbers as a game's instance variables spread them: a few hundred apart, in no order.
std::vector<int32_t> Keys(int count)
{
    std::vector<int32_t> keys;
    uint32_t state = 12345;
    for (int i = 0; i < count; ++i)
    {
        state = state * 1103515245u + 12345u;
        keys.push_back(static_cast<int32_t>((state >> 8) % 2000u));
    }
    return keys;
}

// Every variable is read, incremented and written back per pass (a step of game code).
void VariableMapGetSet(benchmark::State& state, int count)
{
    const std::vector<int32_t> keys = Keys(count);
    TBObjectBase* object = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    for (int32_t k : keys)
        ScriptValue_SetReal(object->GetVarRef(k), 0.0);
    for (auto _ : state)
    {
        for (int32_t k : keys)
        {
            ScriptValue* v = object->GetVarRef(k);
            ScriptValue_SetReal(v, v->real + 1.0);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    TBObjectBase_Free(object, false);
}

void UnorderedMapGetSet(benchmark::State& state, int count)
{
    const std::vector<int32_t> keys = Keys(count);
    std::unordered_map<int, ScriptValue> variables;
    for (int32_t k : keys)
        ScriptValue_SetReal(&variables[k], 0.0);
    for (auto _ : state)
    {
        for (int32_t k : keys)
        {
            ScriptValue* v = &variables[k];
            ScriptValue_SetReal(v, v->real + 1.0);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

// Creating a fresh object's variables and freeing them again (short-lived objects).
void VariableMapCreateFree(benchmark::State& state, int count)
{
    const std::vector<int32_t> keys = Keys(count);
    for (auto _ : state)
    {
        TBObjectBase* object = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
        for (int32_t k : keys)
            ScriptValue_SetReal(object->GetVarRef(k), 1.0);
        benchmark::DoNotOptimize(object);
        TBObjectBase_Free(object, false);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

void UnorderedMapCreateFree(benchmark::State& state, int count)
{
    const std::vector<int32_t> keys = Keys(count);
    for (auto _ : state)
    {
        std::unordered_map<int, ScriptValue> variables;
        for (int32_t k : keys)
            ScriptValue_SetReal(&variables[k], 1.0);
        benchmark::DoNotOptimize(variables);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

struct Register
{
    Register()
    {
        for (int count : {8, 32, 128})
        {
            std::string n = std::to_string(count);
            benchmark::RegisterBenchmark(("BM_VariableMapGetSet/" + n + "/ours").c_str(), VariableMapGetSet,
                                         count);
            benchmark::RegisterBenchmark(("BM_VariableMapGetSet/" + n + "/peer-stl").c_str(),
                                         UnorderedMapGetSet, count);
            benchmark::RegisterBenchmark(("BM_VariableMapCreateFree/" + n + "/ours").c_str(),
                                         VariableMapCreateFree, count);
            benchmark::RegisterBenchmark(("BM_VariableMapCreateFree/" + n + "/peer-stl").c_str(),
                                         UnorderedMapCreateFree, count);
        }
    }
} s_register;
} // namespace
PONDREL_BENCHMARK_MAIN()
