// The script-object runtime against the small embeddable script engine on the same work:
// 16 named properties defined, read and written on each of 100,000 objects; a million
// doubles turned into text; and the call of an empty script function. Our objects are the
// runtime's plain objects with their property operations; our function is an assembled
// script body run through the loader and the interpreter by JS_Call.
//
// Recorded (release flags, 15-core machine shared with other builds, one run): properties
// ours/peer = 0.91, number text 0.05, the empty call 1.6 to 1.9. About half of our call is
// the interpreter's return of its stack block to the pool, which resets the tags of the
// whole 32 KB block (8 KB) on every run of a body; the name and the locals object are a
// few percent each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchMain.h"

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

#if __has_include("tools/asm/Asm.h")
#include "tools/asm/Asm.h"
// Gates OurFunction and Call_Ours together. Without the assembler header the program still builds,
// and only objects/call_empty/ours drops out of the results.
#define PONDREL_HAVE_ASM 1
#endif

#ifdef PONDREL_HAVE_DUKTAPE
#include <duktape.h>
#endif

namespace
{
constexpr int OBJECTS = 100000;
constexpr int PROPERTIES = 16;
constexpr int NUMBERS = 1000000;

// Both sides index this table up to PROPERTIES, so the two must change together: a larger count
// without more names would leave null pointers at the end.
const char* const NAMES[PROPERTIES] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7",
                                       "p8", "p9", "p10", "p11", "p12", "p13", "p14", "p15"};

// The fixed seed gives both number-text benchmarks the same sequence, so they convert identical
// values.
std::vector<double> Numbers()
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    std::vector<double> numbers(NUMBERS);
    for (double& d : numbers)
        d = spread(random);
    return numbers;
}

// Takes console output and drops it; OurFunction installs it before loading, so that nothing
// written through the console mixes with the benchmark report.
void Quiet(const char*, size_t) {}

// ---- Ours ---------------------------------------------------------------------------------------

void Properties_Ours(benchmark::State& state)
{
    MemoryManager::Init();
    for (auto _ : state)
    {
        // Each object is new, so its reads give 0 to 15, which add up to 120, and the sum ends at
        // 12,000,000 per iteration. The p + 1 written back is never read. The peer computes the
        // same sum.
        double sum = 0;
        for (int i = 0; i < OBJECTS; ++i)
        {
            ScriptValue holder;
            TBObjectBase* object = JS_NewPlainObject(&holder);
            ScriptValue v;
            for (int p = 0; p < PROPERTIES; ++p)
            {
                ScriptValue_SetReal(&v, p);
                // The property attributes travel in the value's own flags field, so they are set
                // after the number and before the definition.
                v.flags = JS_PROP_ALL;
                JS_DefineOwnProperty(object, NAMES[p], &v, false);
            }
            for (int p = 0; p < PROPERTIES; ++p)
            {
                ScriptValue out;
                JS_GetProperty(object, &out, NAMES[p]);
                ScriptValue_SetReal(&v, out.real + 1);
                JS_Put(object, &v, NAMES[p], false);
                sum += out.real;
            }
            // The object leaves the collector's tracking while it still exists, and is freed after
            // that. Freeing inside the loop keeps one object alive at a time and makes disposal
            // part of the measured time, as the peer's final pop does.
            GC_UntrackObject(object);
            TBObjectBase_Free(object, false);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Properties_Ours)->Name("objects/properties16x100k/ours")->Unit(benchmark::kMillisecond);

void NumberText_Ours(benchmark::State& state)
{
    std::vector<double> numbers = Numbers();
    for (auto _ : state)
    {
        size_t total = 0;
        for (double d : numbers)
        {
            ScriptValue in, out;
            ScriptValue_SetReal(&in, d);
            JS_ToString(&out, &in);
            total += static_cast<size_t>(out.str ? out.str->length : 0);
            // Each text is released before the next conversion, so a million strings don't pile
            // up.
            ScriptValue_Release(&out);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(NumberText_Ours)->Name("objects/numbertext1m/ours")->Unit(benchmark::kMillisecond);

#ifdef PONDREL_HAVE_ASM
// Holds the loaded script and its function object for the whole run. The image is a member so that
// the bytes handed to GameData_SetImage live as long as the function that depends on them.
struct OurFunction
{
    std::vector<uint8_t> image;
    CScriptRef* function = nullptr;
    ScriptValue holder;

    OurFunction()
    {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        GameDataDescription d;
        std::string error;
        // Returning early here or after a failed load leaves function null, which Call_Ours tests.
        if (!Asm_Assemble(".code empty\n.script empty\n    exit.i\n", &d, &error)) return;
        image = GameData_Write(d);
        CompiledCodeFlag = false;
        CompiledCode_MakeDescriptor();
        GameData_SetImage(image.data(), image.size(), true);
        if (!(Code_Load(GameDataImage, GameDataSize) && LoadGameData() && Script_Prepare())) return;
        VM_Init();
        function = ScriptValue_NewScriptRef(&holder);
        function->className = "Function";
        function->script = Script_Get(Script_Find("empty"));
        function->AddReal("length", 0, 0);
    }
};

void Call_Ours(benchmark::State& state)
{
    // The library may call this function several times while it settles the iteration count; the
    // static makes assembly and loading happen once, outside the timed loop.
    static OurFunction f;
    if (!f.function || !f.function->script)
    {
        state.SkipWithError("the empty script did not load");
        return;
    }
    for (auto _ : state)
    {
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        // No arguments are passed, hence the zero count and null array.
        benchmark::DoNotOptimize(JS_Call(nullptr, &result, f.function, 0, nullptr));
        ScriptValue_Release(&result);
    }
}
BENCHMARK(Call_Ours)->Name("objects/call_empty/ours");
#endif

// ---- The peer -----------------------------------------------------------------------------------

#ifdef PONDREL_HAVE_DUKTAPE
void Properties_Peer(benchmark::State& state)
{
    duk_context* ctx = duk_create_heap_default();
    for (auto _ : state)
    {
        double sum = 0;
        for (int i = 0; i < OBJECTS; ++i)
        {
            duk_push_object(ctx);
            for (int p = 0; p < PROPERTIES; ++p)
            {
                duk_push_number(ctx, p);
                // The put pops the number, leaving the object on top again for the next property.
                duk_put_prop_string(ctx, -2, NAMES[p]);
            }
            for (int p = 0; p < PROPERTIES; ++p)
            {
                duk_get_prop_string(ctx, -1, NAMES[p]);
                const double x = duk_get_number(ctx, -1);
                duk_pop(ctx);
                duk_push_number(ctx, x + 1);
                duk_put_prop_string(ctx, -2, NAMES[p]);
                sum += x;
            }
            // Drops the last reference to the object, so the engine's reference counting frees it
            // here.
            duk_pop(ctx);
        }
        benchmark::DoNotOptimize(sum);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(Properties_Peer)->Name("objects/properties16x100k/peer-duktape")->Unit(benchmark::kMillisecond);

void NumberText_Peer(benchmark::State& state)
{
    std::vector<double> numbers = Numbers();
    duk_context* ctx = duk_create_heap_default();
    for (auto _ : state)
    {
        size_t total = 0;
        for (double d : numbers)
        {
            duk_push_number(ctx, d);
            duk_size_t length = 0;
            // Converts the number in place on the stack, so the one pop below removes the text.
            duk_to_lstring(ctx, -1, &length);
            total += length;
            duk_pop(ctx);
        }
        benchmark::DoNotOptimize(total);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(NumberText_Peer)->Name("objects/numbertext1m/peer-duktape")->Unit(benchmark::kMillisecond);

void Call_Peer(benchmark::State& state)
{
    duk_context* ctx = duk_create_heap_default();
    // The function stays at the bottom of the stack for the whole loop.
    duk_eval_string(ctx, "(function () {})");
    for (auto _ : state)
    {
        // The call consumes the function it is given and leaves one result or error, so a
        // duplicate is called and one pop restores the stack.
        duk_dup(ctx, -1);
        benchmark::DoNotOptimize(duk_pcall(ctx, 0));
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(Call_Peer)->Name("objects/call_empty/peer-duktape");
#endif
} // namespace

PONDREL_BENCHMARK_MAIN();
