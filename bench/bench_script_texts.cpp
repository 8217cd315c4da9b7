// The object runtime's text objects against their peers on the same work: RegExp exec (a
// global search through every match), replace and split over 1 MB of text against PCRE2
// called directly with the same patterns; JSON.parse and JSON.stringify of a 1 MB document
// against json-c's tokener and text writer and against the small embeddable script engine;
// and indexOf, charCodeAt and slice over 100 KB of mixed-script text against that engine.
// Ours are the runtime's built-ins called as script code calls them (JS_Call on the objects);
// replace and split run their RegExp branches (JS_RegExp_Replace, JS_String_SplitRegExp) on
// the text itself, since a String object of 1 MB would first register a million index names
// (once per run of the game, and not what these comparisons measure).
//
// Recorded (release flags, shared 15-core machine at load 9-27, bench/compare with 5
// repetitions, five runs): exec 0.10-0.12 against PCRE2, replace 0.25-0.38, split 0.56-0.65
// (before: 1.27-1.51, half of it PCRE2's interpreter and a third the page faults of the
// pieces' fresh memory); ours runs PCRE2's machine code once a pattern has searched 256 KB,
// the peer its interpreter, so what is left of split is mostly the copies of the pieces into
// fresh pages (the objects of each run stay until the runtime goes). JSON.parse 0.29-0.43
// against json-c's tokener and 0.10-0.13 against the script engine (before: 1.48-1.77 and
// 0.43): a document in the plain form is read straight into script objects without json-c's
// tree, so the time is the objects' making (an Array is three objects with their maps; a
// third of it the page faults of their fresh memory). JSON.stringify 0.86-1.22 against
// json-c writing a tree it already holds and 0.14-0.19 against the script engine (ours
// writes the text straight from the script objects, the walk over each object's variable
// map and cells); the String methods 0.47-0.52.
// JSON.stringify on the 15-core EPYC machine beside other work: 1.46-2.14 against json-c
// before (1.74 and 1.75 in two whole runs), 0.90-1.43 after, 0.13-0.18 against the script
// engine. A quarter of the time and most of the variation was the text's buffer doubling
// through fresh pages on every call (page faults, the copies of the growth, the heap given
// back): the text is now written into a buffer kept from call to call and copied once into
// the string. Bytes to escape are found 16 at a time, separators, numbers and words appended
// by length, and a member name's quoted form with its colon written once per outermost
// object (83.6 -> 75.2 million instructions a call). What is left is mostly waiting on
// memory: the walk's reads of each record's object, map entries and cells, which lie far
// apart; fetching the records ahead in steps measured slower (the fetches' own walk stalls).
// Later (the same EPYC machine, idle, pinned to core 14): 1.79-2.05 against json-c in whole
// runs (the program's other benchmarks before it), 1.36 run alone. A profile put 12% of the
// time in appending each member's name to the walk's list: the name's record was made on the
// stack and copied in with a 16-byte load spanning its separate 8- and 4-byte stores, which
// the core does not forward. Its fields are now stored one by one into the list's new slot:
// 5.56 -> 4.5-4.9 ms run alone, 0.79-1.11 against json-c in three runs of the whole program.

#include <benchmark/benchmark.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <json-c/json.h>
#include <pcre2.h>

#include <string>
#include <vector>

#include "bench/BenchMain.h"

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_RegExp.h"
#include "Files/Javascript/JS_Standard.h"
#include "Files/Javascript/JS_String.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

#ifdef PONDREL_HAVE_DUKTAPE
#include <duktape.h>
#endif

namespace
{
constexpr const char* PATTERN = "needle(\\d+)";
constexpr const char* REPLACEMENT = "[$1]";
constexpr size_t STRING_TEXT_BYTES = 100 << 10;

// 1 MB of words with a match of PATTERN about every 10 KB.
std::string HaystackText()
{
    std::string text;
    const std::string filler = "lorem ipsum dolor sit amet, consectetur adipiscing elit ";
    int n = 0;
    while (text.size() < (1u << 20))
    {
        text += filler;
        if (text.size() / 10240 > static_cast<size_t>(n)) text += "needle" + std::to_string(n++) + " ";
    }
    return text;
}

// A 1 MB JSON document: an array of small records.
std::string DocumentText()
{
    std::string text = "[";
    for (int i = 0; text.size() < (1u << 20); ++i)
    {
        if (i) text += ",";
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"item " + std::to_string(i) +
                "\",\"tags\":[\"a\",\"b\",\"c\"],\"score\":" + std::to_string(i % 100) + ".5,\"on\":true}";
    }
    return text + "]";
}

// 100 KB of Latin, Cyrillic, CJK and emoji text.
std::string MixedText()
{
    const std::string piece = "abc \xD0\x9F\xD1\x80\xD0\xB8 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80 xyz ";
    std::string text;
    while (text.size() < STRING_TEXT_BYTES)
        text += piece;
    return text + "end";
}

void Quiet(const char*, size_t) {}

// The object runtime with its standard objects, as a game-data load with it switched on
// builds them; torn down with everything it made.
struct ScriptRuntime
{
    ScriptRuntime()
    {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        Code_Variable_Init(8, 8);
        JS_InitStandardObjects();
    }
    ~ScriptRuntime()
    {
        JS_Reset();
        const bool collector = GC_Enabled;
        GC_Enabled = true;
        GC_FreeAllObjects();
        GC_Enabled = collector;
        Code_Variable_Reset();
    }
    static ScriptValue Get(const ScriptValue& holder, const char* name)
    {
        ScriptValue out;
        ScriptValue_InitUnset(&out);
        if (holder.Is(ValueKind::Object) && holder.obj) JS_GetProperty(holder.obj, &out, name);
        return out;
    }
    static ScriptValue Global(const char* name)
    {
        ScriptValue object;
        object.obj = GlobalObject;
        object.flags = 0;
        object.kind = static_cast<uint32_t>(ValueKind::Object);
        return Get(object, name);
    }
    static ScriptValue Text(const std::string& text)
    {
        ScriptValue v;
        ScriptValue_MakeStringLen(&v, text.data(), text.size());
        return v;
    }
    static ScriptValue Construct(const char* constructor, std::vector<ScriptValue> args)
    {
        const ScriptValue c = Global(constructor);
        CScriptRef* function = JS_FunctionOf(&c);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        function->constructHook(&result, reinterpret_cast<CInstance*>(function), nullptr,
                                static_cast<int>(args.size()), args.data());
        return result;
    }
    // The method's result (the caller releases it).
    static ScriptValue Call(const ScriptValue& self, const ScriptValue& function, std::vector<ScriptValue> args)
    {
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        JS_CallValue(self.Is(ValueKind::Object) ? self.obj : nullptr, &result, &function, static_cast<int>(args.size()),
                     args.data());
        return result;
    }
};

// ---- RegExp against PCRE2 -----------------------------------------------------------------------

void Exec_Ours(benchmark::State& state)
{
    ScriptRuntime runtime;
    ScriptValue subject = ScriptRuntime::Text(HaystackText());
    ScriptValue pattern = ScriptRuntime::Text(PATTERN), flags = ScriptRuntime::Text("g");
    ScriptValue regexp = ScriptRuntime::Construct("RegExp", {pattern, flags});
    const ScriptValue exec = ScriptRuntime::Get(regexp, "exec");
    for (auto _ : state)
    {
        int matches = 0;
        for (;;)
        {
            ScriptValue m = ScriptRuntime::Call(regexp, exec, {subject});
            const bool found = m.Is(ValueKind::Object);
            ScriptValue_Release(&m);
            if (!found) break;
            ++matches;
        }
        benchmark::DoNotOptimize(matches);
    }
    for (ScriptValue* v : {&subject, &pattern, &flags, &regexp})
        ScriptValue_Release(v);
}
BENCHMARK(Exec_Ours)->Name("scripttext/exec1mb/ours")->Unit(benchmark::kMillisecond);

void Exec_Peer(benchmark::State& state)
{
    const std::string subject = HaystackText();
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(PATTERN), PCRE2_ZERO_TERMINATED,
                                     PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF, &error,
                                     &offset, nullptr);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    for (auto _ : state)
    {
        int matches = 0;
        PCRE2_SIZE start = 0;
        while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0, data,
                           nullptr) > 0)
        {
            const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data);
            // The groups as texts, as a match array holds them.
            std::string whole(subject, v[0], v[1] - v[0]), group(subject, v[2], v[3] - v[2]);
            benchmark::DoNotOptimize(whole);
            benchmark::DoNotOptimize(group);
            start = v[1];
            ++matches;
        }
        benchmark::DoNotOptimize(matches);
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
}
BENCHMARK(Exec_Peer)->Name("scripttext/exec1mb/peer-pcre2")->Unit(benchmark::kMillisecond);

void Replace_Ours(benchmark::State& state)
{
    ScriptRuntime runtime;
    ScriptValue text = ScriptRuntime::Text(HaystackText());
    ScriptValue pattern = ScriptRuntime::Text(PATTERN), flags = ScriptRuntime::Text("g");
    ScriptValue replacement = ScriptRuntime::Text(REPLACEMENT);
    ScriptValue regexp = ScriptRuntime::Construct("RegExp", {pattern, flags});
    for (auto _ : state)
    {
        ScriptValue r;
        ScriptValue_SetUndefined(&r);
        JS_RegExp_Replace(&r, nullptr, nullptr, regexp.obj, &text, &replacement);
        benchmark::DoNotOptimize(r.str);
        ScriptValue_Release(&r);
    }
    for (ScriptValue* v : {&text, &pattern, &flags, &replacement, &regexp})
        ScriptValue_Release(v);
}
BENCHMARK(Replace_Ours)->Name("scripttext/replace1mb/ours")->Unit(benchmark::kMillisecond);

void Replace_Peer(benchmark::State& state)
{
    const std::string subject = HaystackText();
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(PATTERN), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
    std::vector<PCRE2_UCHAR> out(subject.size() * 2);
    for (auto _ : state)
    {
        PCRE2_SIZE length = out.size();
        pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                         PCRE2_SUBSTITUTE_GLOBAL, nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(REPLACEMENT),
                         PCRE2_ZERO_TERMINATED, out.data(), &length);
        // The result becomes a text of its own, as ours does.
        std::string result(reinterpret_cast<const char*>(out.data()), length);
        benchmark::DoNotOptimize(result);
    }
    pcre2_code_free(code);
}
BENCHMARK(Replace_Peer)->Name("scripttext/replace1mb/peer-pcre2")->Unit(benchmark::kMillisecond);

void Split_Ours(benchmark::State& state)
{
    ScriptRuntime runtime;
    ScriptValue text = ScriptRuntime::Text(HaystackText());
    ScriptValue pattern = ScriptRuntime::Text("needle\\d+");
    ScriptValue regexp = ScriptRuntime::Construct("RegExp", {pattern});
    const char* bytes = ScriptValue_GetStringText(&text);
    for (auto _ : state)
    {
        ScriptValue r;
        JS_NewArray(&r, nullptr, nullptr, 0, nullptr);
        JS_String_SplitRegExp(&r, regexp.obj, bytes, -1, JS_TextByteLength(&text));
        benchmark::DoNotOptimize(r.obj);
        ScriptValue_Release(&r);
    }
    for (ScriptValue* v : {&text, &pattern, &regexp})
        ScriptValue_Release(v);
}
BENCHMARK(Split_Ours)->Name("scripttext/split1mb/ours")->Unit(benchmark::kMillisecond);

void Split_Peer(benchmark::State& state)
{
    const std::string subject = HaystackText();
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>("needle\\d+"), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    for (auto _ : state)
    {
        std::vector<std::string> pieces;
        PCRE2_SIZE start = 0, piece = 0;
        while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0, data,
                           nullptr) > 0)
        {
            const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data);
            pieces.emplace_back(subject, piece, v[0] - piece);
            start = piece = v[1];
        }
        pieces.emplace_back(subject, piece);
        benchmark::DoNotOptimize(pieces.data());
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
}
BENCHMARK(Split_Peer)->Name("scripttext/split1mb/peer-pcre2")->Unit(benchmark::kMillisecond);

// ---- JSON against json-c and the script engine ------------------------------------------------------

void Parse_Ours(benchmark::State& state)
{
    ScriptRuntime runtime;
    ScriptValue text = ScriptRuntime::Text(DocumentText());
    const ScriptValue parse = ScriptRuntime::Get(ScriptRuntime::Global("JSON"), "parse");
    ScriptValue none;
    ScriptValue_SetUndefined(&none);
    for (auto _ : state)
    {
        ScriptValue r = ScriptRuntime::Call(none, parse, {text});
        benchmark::DoNotOptimize(r.obj);
        const bool parsed = JS_IsArray(&r);
        ScriptValue_Release(&r);
        if (!parsed)
        {
            state.SkipWithError("the document did not parse");
            break;
        }
    }
    ScriptValue_Release(&text);
}
// The objects of each parse stay until the runtime goes (a few hundred MB over the runs).
BENCHMARK(Parse_Ours)->Name("scripttext/jsonparse1mb/ours")->Unit(benchmark::kMillisecond);

void Parse_JsonC(benchmark::State& state)
{
    const std::string text = DocumentText();
    for (auto _ : state)
    {
        json_tokener* tokener = json_tokener_new();
        json_object* parsed = json_tokener_parse_ex(tokener, text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(parsed);
        json_object_put(parsed);
        json_tokener_free(tokener);
    }
}
BENCHMARK(Parse_JsonC)->Name("scripttext/jsonparse1mb/peer-jsonc")->Unit(benchmark::kMillisecond);

void Stringify_Ours(benchmark::State& state)
{
    ScriptRuntime runtime;
    ScriptValue text = ScriptRuntime::Text(DocumentText());
    ScriptValue none;
    ScriptValue_SetUndefined(&none);
    const ScriptValue json = ScriptRuntime::Global("JSON");
    ScriptValue document = ScriptRuntime::Call(none, ScriptRuntime::Get(json, "parse"), {text});
    const ScriptValue stringify = ScriptRuntime::Get(json, "stringify");
    for (auto _ : state)
    {
        ScriptValue r = ScriptRuntime::Call(none, stringify, {document});
        benchmark::DoNotOptimize(r.str);
        ScriptValue_Release(&r);
    }
    ScriptValue_Release(&document);
    ScriptValue_Release(&text);
}
BENCHMARK(Stringify_Ours)->Name("scripttext/jsonstringify1mb/ours")->Unit(benchmark::kMillisecond);

void Stringify_JsonC(benchmark::State& state)
{
    const std::string text = DocumentText();
    json_object* document = json_tokener_parse(text.c_str());
    for (auto _ : state)
    {
        // A fresh text each time, as ours makes one.
        std::string written = json_object_to_json_string_ext(document, JSON_C_TO_STRING_SPACED);
        benchmark::DoNotOptimize(written);
    }
    json_object_put(document);
}
BENCHMARK(Stringify_JsonC)->Name("scripttext/jsonstringify1mb/peer-jsonc")->Unit(benchmark::kMillisecond);

#ifdef PONDREL_HAVE_DUKTAPE
void Parse_Duktape(benchmark::State& state)
{
    const std::string text = DocumentText();
    duk_context* ctx = duk_create_heap_default();
    for (auto _ : state)
    {
        duk_push_lstring(ctx, text.data(), text.size());
        duk_json_decode(ctx, -1);
        duk_pop(ctx);
        duk_gc(ctx, 0);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(Parse_Duktape)->Name("scripttext/jsonparse1mb/peer-duktape")->Unit(benchmark::kMillisecond);

void Stringify_Duktape(benchmark::State& state)
{
    const std::string text = DocumentText();
    duk_context* ctx = duk_create_heap_default();
    duk_push_lstring(ctx, text.data(), text.size());
    duk_json_decode(ctx, -1);
    for (auto _ : state)
    {
        duk_dup(ctx, -1);
        benchmark::DoNotOptimize(duk_json_encode(ctx, -1));
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(Stringify_Duktape)->Name("scripttext/jsonstringify1mb/peer-duktape")->Unit(benchmark::kMillisecond);
#endif

// ---- String methods against the script engine -------------------------------------------------------

// Every 97th position of the text: indexOf of the last word from it, charCodeAt at it and a
// slice of 16 units from it.
constexpr int STRING_STEP = 97;

void StringMethods_Ours(benchmark::State& state)
{
    ScriptRuntime runtime;
    ScriptValue text = ScriptRuntime::Text(MixedText());
    ScriptValue subject = ScriptRuntime::Construct("String", {text});
    ScriptValue needle = ScriptRuntime::Text("end");
    const ScriptValue indexOf = ScriptRuntime::Get(subject, "indexOf");
    const ScriptValue charCodeAt = ScriptRuntime::Get(subject, "charCodeAt");
    const ScriptValue slice = ScriptRuntime::Get(subject, "slice");
    ScriptValue lengthValue = ScriptRuntime::Get(subject, "length");
    const int length = static_cast<int>(lengthValue.real);
    for (auto _ : state)
    {
        double sum = 0;
        for (int i = 0; i < length; i += STRING_STEP)
        {
            ScriptValue at, end;
            ScriptValue_SetReal(&at, i);
            ScriptValue_SetReal(&end, i + 16);
            sum += ScriptRuntime::Call(subject, charCodeAt, {at}).real;
            if (i % (STRING_STEP * 64) == 0) sum += ScriptRuntime::Call(subject, indexOf, {needle, at}).real;
            ScriptValue piece = ScriptRuntime::Call(subject, slice, {at, end});
            ScriptValue_Release(&piece);
        }
        benchmark::DoNotOptimize(sum);
    }
    for (ScriptValue* v : {&text, &subject, &needle})
        ScriptValue_Release(v);
}
BENCHMARK(StringMethods_Ours)->Name("scripttext/string100k/ours")->Unit(benchmark::kMillisecond);

#ifdef PONDREL_HAVE_DUKTAPE
void StringMethods_Duktape(benchmark::State& state)
{
    const std::string text = MixedText();
    duk_context* ctx = duk_create_heap_default();
    duk_push_global_object(ctx);
    duk_push_string(ctx, "String");
    duk_get_prop(ctx, -2);
    duk_push_lstring(ctx, text.data(), text.size());
    duk_new(ctx, 1); // a String object, as ours is
    const duk_idx_t subject = duk_get_top_index(ctx);
    duk_get_prop_string(ctx, subject, "length");
    const int length = duk_get_int(ctx, -1);
    duk_pop(ctx);
    for (auto _ : state)
    {
        double sum = 0;
        for (int i = 0; i < length; i += STRING_STEP)
        {
            duk_push_string(ctx, "charCodeAt");
            duk_push_int(ctx, i);
            duk_call_prop(ctx, subject, 1);
            sum += duk_get_number(ctx, -1);
            duk_pop(ctx);
            if (i % (STRING_STEP * 64) == 0)
            {
                duk_push_string(ctx, "indexOf");
                duk_push_string(ctx, "end");
                duk_push_int(ctx, i);
                duk_call_prop(ctx, subject, 2);
                sum += duk_get_number(ctx, -1);
                duk_pop(ctx);
            }
            duk_push_string(ctx, "slice");
            duk_push_int(ctx, i);
            duk_push_int(ctx, i + 16);
            duk_call_prop(ctx, subject, 2);
            duk_pop(ctx);
        }
        benchmark::DoNotOptimize(sum);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(StringMethods_Duktape)->Name("scripttext/string100k/peer-duktape")->Unit(benchmark::kMillisecond);
#endif
} // namespace

PONDREL_BENCHMARK_MAIN();
