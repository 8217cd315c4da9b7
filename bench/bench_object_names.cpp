// object_get_name by index, per call: through the built-in table (as compiled code calls it
// by name) against reading the object table directly and making the same string result.
// Target: the built-in at most 2 x the direct read. Recorded (release preset, loaded 8-core
// machine): ours/direct = 1.17.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int32_t OBJECTS = 500;

struct Init
{
    Init()
    {
        MemoryManager::Init();
        for (int32_t i = 0; i < OBJECTS; ++i)
            Object_Add();
        Function_Resource_Register();
    }
} s_init;

void BM_ObjectGetNameBuiltin(benchmark::State& state)
{
    int32_t id = -1;
    Function_Find("object_get_name", &id);
    ScriptValue argument;
    ScriptValue* args[1] = {&argument};
    for (auto _ : state)
        for (int32_t i = 0; i < OBJECTS; ++i)
        {
            ScriptValue_SetReal(&argument, i);
            ScriptValue result;
            ScriptValue_SetUndefined(&result);
            VM_CallBuiltin(nullptr, nullptr, &result, 1, id, args);
            benchmark::DoNotOptimize(result.str);
            ScriptValue_Release(&result);
        }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_ObjectGetNameBuiltin);

void BM_ObjectGetNameDirect(benchmark::State& state)
{
    for (auto _ : state)
        for (int32_t i = 0; i < OBJECTS; ++i)
        {
            const CObjectPN* object = Object_FindByIndex(i);
            ScriptValue result;
            ScriptValue_MakeString(&result, object && object->name ? object->name : "<undefined>");
            benchmark::DoNotOptimize(result.str);
            ScriptValue_Release(&result);
        }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_ObjectGetNameDirect);
} // namespace

PONDREL_BENCHMARK_MAIN();
