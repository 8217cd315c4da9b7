// The standard script objects against the small embeddable script engine on the same work,
// each side called from C: the default sort, join and indexOf of a 100,000-element Array, and
// parseFloat of a million texts. Ours run on a game-data load with the object runtime on,
// so the standard objects are the loader's; the peer's on a heap of its own.
//
// Recorded (release flags, 15-core machine shared with other builds, 3 repetitions): ours/peer
// sort 0.33, join 0.7 to 1.06, indexOf 0.20, parseFloat 0.02 (the peer interns every text
// it is given).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchMain.h"

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "tools/gamedata/GameData_Writer.h"

#ifdef PONDREL_HAVE_DUKTAPE
#include <duktape.h>
#endif

namespace
{
constexpr int ELEMENTS = 100000;
constexpr int TEXTS = 1000000;

std::vector<double> Elements()
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> spread(0, 1000000);
    std::vector<double> values(ELEMENTS);
    for (double& d : values)
        d = spread(random);
    return values;
}

std::vector<std::string> Texts()
{
    std::mt19937 random(13);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    std::vector<std::string> texts(TEXTS);
    char text[64];
    for (std::string& t : texts)
    {
        std::snprintf(text, sizeof text, "%.9g", spread(random));
        t = text;
    }
    return texts;
}

void Quiet(const char*, size_t) {}

// ---- Ours ---------------------------------------------------------------------------------------

// A game-data load whose header switches the object runtime on: the loader builds the
// standard objects on the global object.
struct OurRuntime
{
    std::vector<uint8_t> image;
    bool ready = false;

    OurRuntime()
    {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        int32_t id = -1;
        if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
        GameDataDescription d;
        d.general.flags |= GAMEINFO_FLAG_GENERATIONAL_GC;
        d.writeCode = true;
        image = GameData_Write(d);
        CompiledCodeFlag = false;
        CompiledCode_MakeDescriptor();
        GameData_SetImage(image.data(), image.size(), true);
        ready = Code_Load(GameDataImage, GameDataSize) && LoadGameData() && GlobalObject && JS_ArrayPrototype;
        VM_Init();
    }

    static ScriptValue Property(TBObjectBase* object, const char* name)
    {
        ScriptValue out;
        ScriptValue_InitUnset(&out);
        JS_GetProperty(object, &out, name);
        return out;
    }
};

OurRuntime& Ours()
{
    static OurRuntime runtime;
    return runtime;
}

ScriptValue OurArray(const std::vector<double>& values)
{
    std::vector<ScriptValue> elements(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        ScriptValue_SetReal(&elements[i], values[i]);
    ScriptValue array;
    JS_NewArrayOf(&array, static_cast<int>(elements.size()), elements.data());
    return array;
}

// Calls the Array method on a new array of the values each pass; `fresh` makes the array
// again before every pass (outside the timing) for the methods that change it.
void ArrayMethod_Ours(benchmark::State& state, const char* method, std::vector<ScriptValue> args, bool fresh)
{
    OurRuntime& runtime = Ours();
    if (!runtime.ready)
    {
        state.SkipWithError("the object runtime did not load");
        return;
    }
    const std::vector<double> values = Elements();
    const ScriptValue function = OurRuntime::Property(JS_ArrayPrototype, method);
    ScriptValue array = OurArray(values);
    for (auto _ : state)
    {
        if (fresh)
        {
            state.PauseTiming();
            ScriptValue_Release(&array);
            array = OurArray(values);
            state.ResumeTiming();
        }
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        benchmark::DoNotOptimize(
            JS_CallValue(array.obj, &result, &function, static_cast<int>(args.size()), args.empty() ? nullptr : args.data()));
        ScriptValue_Release(&result);
    }
    ScriptValue_Release(&array);
}

void Sort_Ours(benchmark::State& state) { ArrayMethod_Ours(state, "sort", {}, true); }
BENCHMARK(Sort_Ours)->Name("objects/array_sort100k/ours")->Unit(benchmark::kMillisecond);

void Join_Ours(benchmark::State& state) { ArrayMethod_Ours(state, "join", {}, false); }
BENCHMARK(Join_Ours)->Name("objects/array_join100k/ours")->Unit(benchmark::kMillisecond);

void IndexOf_Ours(benchmark::State& state)
{
    ScriptValue missing;
    ScriptValue_SetReal(&missing, -1); // never an element: the search runs the whole array
    ArrayMethod_Ours(state, "indexOf", {missing}, false);
}
BENCHMARK(IndexOf_Ours)->Name("objects/array_indexof100k/ours")->Unit(benchmark::kMillisecond);

void ParseFloat_Ours(benchmark::State& state)
{
    OurRuntime& runtime = Ours();
    if (!runtime.ready)
    {
        state.SkipWithError("the object runtime did not load");
        return;
    }
    const std::vector<std::string> texts = Texts();
    const ScriptValue function = OurRuntime::Property(GlobalObject, "parseFloat");
    for (auto _ : state)
    {
        double sum = 0;
        for (const std::string& t : texts)
        {
            ScriptValue text;
            ScriptValue_MakeString(&text, t.c_str());
            ScriptValue result;
            ScriptValue_SetUndefined(&result);
            JS_CallValue(GlobalObject, &result, &function, 1, &text);
            sum += result.real;
            ScriptValue_Release(&result);
            ScriptValue_Release(&text);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ParseFloat_Ours)->Name("objects/parsefloat1m/ours")->Unit(benchmark::kMillisecond);

// ---- The peer -----------------------------------------------------------------------------------

#ifdef PONDREL_HAVE_DUKTAPE
void PeerArray(duk_context* ctx, const std::vector<double>& values)
{
    duk_push_array(ctx);
    for (size_t i = 0; i < values.size(); ++i)
    {
        duk_push_number(ctx, values[i]);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
}

// The same call on the peer: [array] method(args) through a protected method call.
void ArrayMethod_Peer(benchmark::State& state, const char* method, bool withMissing, bool fresh)
{
    const std::vector<double> values = Elements();
    duk_context* ctx = duk_create_heap_default();
    PeerArray(ctx, values);
    for (auto _ : state)
    {
        if (fresh)
        {
            state.PauseTiming();
            duk_pop(ctx);
            PeerArray(ctx, values);
            state.ResumeTiming();
        }
        duk_get_prop_string(ctx, -1, method); // [array fn]
        duk_dup(ctx, -2);                     // [array fn this]
        if (withMissing) duk_push_number(ctx, -1);
        benchmark::DoNotOptimize(duk_pcall_method(ctx, withMissing ? 1 : 0));
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}

void Sort_Peer(benchmark::State& state) { ArrayMethod_Peer(state, "sort", false, true); }
BENCHMARK(Sort_Peer)->Name("objects/array_sort100k/peer-duktape")->Unit(benchmark::kMillisecond);

void Join_Peer(benchmark::State& state) { ArrayMethod_Peer(state, "join", false, false); }
BENCHMARK(Join_Peer)->Name("objects/array_join100k/peer-duktape")->Unit(benchmark::kMillisecond);

void IndexOf_Peer(benchmark::State& state) { ArrayMethod_Peer(state, "indexOf", true, false); }
BENCHMARK(IndexOf_Peer)->Name("objects/array_indexof100k/peer-duktape")->Unit(benchmark::kMillisecond);

void ParseFloat_Peer(benchmark::State& state)
{
    const std::vector<std::string> texts = Texts();
    duk_context* ctx = duk_create_heap_default();
    duk_get_global_string(ctx, "parseFloat");
    for (auto _ : state)
    {
        double sum = 0;
        for (const std::string& t : texts)
        {
            duk_dup(ctx, -1);
            duk_push_string(ctx, t.c_str());
            duk_pcall(ctx, 1);
            sum += duk_get_number(ctx, -1);
            duk_pop(ctx);
        }
        benchmark::DoNotOptimize(sum);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(ParseFloat_Peer)->Name("objects/parsefloat1m/peer-duktape")->Unit(benchmark::kMillisecond);
#endif
} // namespace

PONDREL_BENCHMARK_MAIN();
