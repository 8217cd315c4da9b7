// The interpreter against Lua 5.4 on the same programs: recursive fib(27) through script
// calls, a 10-million-step loop of local integer and real arithmetic, and 100,000 string
// concatenations, and a loop of 10 million calls of an empty built-in (an empty C function
// for Lua); and the three forms bytecode reads argument0 in, against the fastest. Our
// programs are assembled, written as game data and run through the loader and the
// interpreter; Lua runs the same programs in its own interpreter.
//
// Recorded (release flags, 8-core machine shared with other builds, load 9 to 16, medians of
// 3 compare runs of 5 repetitions): fib27 ours/lua = 1.93 to 2.0 (1.86 to 2.08 before the
// call record shrank), loop10m 1.70 to 1.75, concat100k 1.22 to 1.33. In fib, about half of
// our time is the script call and its return (the call record, the frame's body fields
// saved and restored, the argument and record tags); the rest is dispatch, whose next
// position goes through the frame in memory from one instruction to the next. Changes of a
// few percent move with the code's layout as much as with the work removed: compare builds
// over several runs.
//
// Recorded on a 15-core machine shared with other builds (medians of 3 interleaved
// repetitions, CPU time; the spread follows the load): fib27 2.0 to 2.7, loop10m 1.4 to 1.6,
// concat100k 0.97 to 1.25, call_builtin10m 1.15 to 1.5. The argument0 forms: the built-in
// variable and the plain variable read 2.3 and 4 times as slowly as the argument scope
// before they joined its fused loads; now 0.9 to 1.2 of it. In fib, about half of the
// instructions are the script call and its return (VM_CallScript, VM_PopFrame, the return);
// in the call loop, the built-in call is about a quarter of each step and the rest is the
// dispatch of the loop's counter, compare and branch, and the pop of the unused result.
//
// Recorded on the 15-core machine with seven other helpers building (load 17 to 28; bench/compare
// --repetitions 5, medians, runs of one build spread by up to a fifth): call_builtin10m 0.98 to
// 1.06 (1.34 before: the call and the popz.v of its unused result now run in one dispatch, the
// result is placed field by field, where its 16-byte reread of the built-in's smaller writes
// stalled, and the collector's context is pushed only while it runs); concat100k 0.60 to 0.62
// (1.03 to 1.12 before: the joined text goes into the block of the local's old text when the
// local alone holds it and it has room, so the loop allocates and frees nothing; a join into a
// longer text still takes a new block, about half of whose cost is the memory manager's lock
// and block look-up); loop10m 1.15 to 1.32 (1.22 to 1.27 before; the b after the counter's
// store now runs the compare-branch at its target in the same dispatch, which moved it little:
// the three remaining dispatches each check their values' kinds, the room on the stack and the
// local slots); fib27 1.57 to 1.75 run against the Lua side directly, up to 2.3 in the loudest
// compare runs (1.83 to 1.86 before, our side 6 to 12% faster than before in interleaved runs:
// the operation feeding a script call and the one feeding ret.v run with it in one dispatch, a
// return clears the record's tags without a library call, and a call into the running body and
// the return to it leave the frame's body fields alone). In fib, VM_CallScript and VM_PopFrame
// are still about 40% of the time: the call record's 13 fields written and read back, the
// argument-count and argument globals saved and restored, the checks of the arguments' tags
// and the tags of the record and the arguments.
//
// Recorded on the 15-core machine with other helpers building (load 7 to 23; bench/compare
// --repetitions 5 pinned to one core, medians, ten runs): fib27 1.31 to 1.59, one loud run 1.83
// (our side 13 to 15% faster than before in interleaved runs of the two builds, 11% fewer
// instructions: the add.v.v of the two calls' results and the ret.v after it run as one step that
// pops the call and pushes the sum, a return with a value pops the call and pushes the value in
// one routine, and the script call's rare cases run out of line, so that the direct call runs the
// call in line); call_builtin10m 0.94 to 0.97 in quiet runs, 1.08 to 1.2 in loud ones (1.01
// before: the call with more than eight arguments moved out of line, so the common one carries no
// vector, and the compare the counter's store goes on into skips the infinity check against an
// integer constant). loop10m measured 1.22 to 1.24 today with both builds alike. In fib, the
// script call and its return are still about 45% of the instructions (some 125 each way: the
// record's 13 fields, the argument globals, the tags of the arguments and the record, the call of
// the script table's look-up); in the call loop, the counter's store with the compare-branch it
// jumps to is about 200 instructions of the 370 a step takes, the built-in call 110 and the two
// dispatches 40. Lua's step is some 125 instructions that wait on memory, ours 370 that mostly do
// not: the ratio follows the machine's load more than either side's work.
//
// Recorded on the 15-core machine with four other helpers building (load 5 to 18; bench/compare
// --repetitions 5 pinned to one core, medians, six runs): loop10m 0.97 to 1.02, 0.84 and 1.43 in
// two loud runs (1.26 before in the same setting; instructions per step, counted by callgrind,
// 446 -> 369, 17% fewer: `x = x + i * 0.5 - 1.25` now runs as one step that puts its value into
// the local without the stack, where it was two with a push, its tags and their check between
// them, and the compare-branch the counter's store jumps to reads the counter it just stored
// without looking it up again); fib27 1.40 to 1.53, 1.86 in one loud run (unchanged code). In
// the loop's step the counter's store with its compare-branch is now some 178 instructions, the
// sum into x 142 and the two dispatches 42. In fib, a script call and its return are some 380
// instructions: the call 90 (the record's 13 fields, the argument's tag check, the script
// table's look-up), the return with the pushed result 90 (the fields read back, the argument
// released, the record's and argument's tags cleared, the result's pushed), the compare-branch
// at the body's start 47, the argument's operation 39 and the dispatches 35.
//
// Recorded on the 15-core machine with other helpers building (load 3 to 5; bench/compare
// --repetitions 5 pinned to one core, medians, six runs): fib27 1.35, 1.35, 1.35, 1.44, 1.43,
// 1.32; run directly, interleaved with the build before, ours/lua 1.37 to 1.45 against 1.39 to
// 1.54, our side 5 to 7% faster (a return with a value now writes the value and its tags into
// the slot the call leaves without the push's room and block checks, and releases an argument
// out of line, so a plain number costs only its kind check). callgrind, per script call (two
// runs of fib27, 1.27 million calls; 868 -> 818 million instructions in all): the call 163
// instructions (the script table's look-up 9 of them, the record's fields, the argument's tag
// check, the record's tags), the return with its value 124 (163 before: the fields read back,
// the argument's kind check, the tags cleared), the compare-branch at the body's start 84, the
// argument's operation 70, the dispatches 63, the sum with its return 35, the load with its
// return 27: some 600 in all. Making the table's look-up inline took 0.8% of the instructions
// and no time that showed: not kept.
//
// Recorded on the 15-core EPYC machine with other helpers building (load 2 to 10; bench/compare
// --repetitions 5 pinned to one core): runs of one unchanged build spread over loop10m 1.15 to
// 1.43, call_builtin10m 0.90 to 1.09, argument0/plain_variable 0.81 to 1.29 and
// argument0/builtin_variable 1.09 to 1.57, so the instruction counts (callgrind, per loop step)
// are the figures to follow. The three argument0 forms run the same fused handlers: a step is
// 364 instructions for the plain variable, 360 for the built-in variable and 355 for the
// argument scope (the plain and built-in forms find argument0's number from the variable's
// slot, and the plain one checks for an instance); their ratios follow the load, not the 2.5%
// between them. A store into the local the sequence loaded first now takes the slot the load
// found (x = x + ..., i = i + 1), and the built-in call's reset of the scratch space is a test
// of a flag when nothing was taken from it; a failed dispatch check of the position is one
// test. Per step: loop10m 369 -> 353 instructions (4.3% fewer), call_builtin10m 348 -> 328
// (5.8%), the argument0 forms 11 fewer each. In the loop's step the counter's store with its
// compare-branch is now 171 instructions (the room check 11, the compare's kind and encoding
// read from its words 11, the two branch counts 10), the sum into x 137, the two dispatches
// 38; in the call loop the built-in call is 111 and the collector's context pop 4 more (the
// check of the row 12, of room for the result 13, the script-stack frame 11).
//
// Recorded on the 15-core EPYC machine beside a test run (load 5 to 25; runs of the two builds
// in turn pinned to one core, medians of 5 repetitions, and bench/compare --repetitions 5):
// loop10m 0.71 to 0.84 (1.08 to 1.43 for the build before in the same runs), call_builtin10m
// 0.85 to 0.92 (0.75 to 1.14), fib27 1.27 to 1.76, 1.37 in bench/compare (1.67 to 1.94). The
// counter's step (push.l, constant, add/sub, store into the same local, b to a test of that
// local) has its own handler for the test's kind and constant, chosen when the index is built:
// the local is looked up once, the test reads the number just computed, and both branch counts
// are one add; x = x + i * 0.5 - 1.25 over two push.l into the first looks both locals up by
// slot. The compare-branch, load-constant-operation (and the one passing its value to a script
// call) and load-return of a local or an argument read it by the form their words fixed. Each
// such handler only filters: what it does not take (a value that is no number, no room on the
// stack, the window's turn of the branch count) goes to the general handler, and none makes a
// call of its own, so none saves registers. callgrind: loop10m 7056 -> 4637 million
// instructions (a step 346 -> 225: the counter's step with its test 171 -> 90, the sum into x
// 137 -> 97, the two dispatches 38), call_builtin10m 6554 -> 4935 (a step 328 -> 247, the
// built-in call 111 of it), fib27 811 -> 745 (8% fewer, some 600 -> 550 a call: the call 163
// and its return 124 are now half of it, then the compare-branch 65, the argument's
// operation passed to the call 68 and the dispatches 57).
//
// Recorded on the 15-core EPYC machine with other helpers building (load 1 to 9; seven runs of
// the two builds in turn pinned to one core, medians of 5 repetitions): fib27 1.31 to 1.70,
// median 1.46, against 1.48 to 1.74, median 1.53, for the build before in the same runs (our
// side's median 28.2 ms against 29.1); bench/compare 1.50 and 1.42. A script call and a return
// with a value that have nothing to report, trace, grow, move, build, allocate, measure,
// release or close are found so by reads alone and then run without a function call, so they
// save no registers; anything else goes to the general call or return out of line. The
// script table's look-up is read in line, the argument the fused load-operation-call has just
// pushed is not checked again, and the last tag stores of a return no longer become a memset
// call. callgrind, fib27: 744 -> 689 million instructions (7.5% fewer, some 550 -> 506 a
// call: the call with the table's look-up 172 -> 136, the return 124 -> 112; the rest as
// before: the argument's operation passed to the call 72, the compare-branch 65, the
// dispatches 57).
//
// callgrind, fib27 (1.27 million script calls): 696 -> 638 million instructions in the whole
// run, some 506 -> 460 a call. The fused load-operation-call now makes a plain call in line
// (the plain call's steps shared from Files/Code/VM_Call.h), and the plain call enters its body
// in line: push and call 214 -> 190. The call record keeps the frame's locals, self and other,
// and its buffer and reserved, in the frame's order, so each is copied as a run, and the
// previous arguments' place is tested in one unsigned compare. A return with a value after one
// aligned argument clears the record's tags in fixed stores: 112 -> 99. The compare-branch of a
// local or an argument has its bt or bf fixed when the index is built: 65 -> 59.5. The loop's
// dispatch reads the position as an unsigned offset: 19 -> 18 instructions (54 a call). The
// sum with its return (34) and the load with its return (23.5) are as before. In wall time, on
// the 15-core EPYC machine with other helpers building (load 6 to 21), the two builds run in
// turn pinned to one core differ within the noise: the lowest of 30 runs of our side 16.9
// against 17.5 ms, medians 26.9 against 28.2 ms; ours/lua medians over six rounds 1.29 against
// 1.35 and 1.49 against 1.57 (single rounds 0.97 to 1.86); bench/compare 1.62, 1.51, 1.47, 1.38.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchMain.h"

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

// Our side needs the bytecode assembler; without it only the peer's side is built.
#if __has_include("tools/asm/Asm.h")
#include "tools/asm/Asm.h"
#define PONDREL_HAVE_ASM 1
#endif

#ifdef PONDREL_HAVE_LUA
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace
{
constexpr int FIB_N = 27;

// ---- Ours: bytecode through the loader and the interpreter ------------------------------------

#ifdef PONDREL_HAVE_ASM

// The loop adding argument0 to a local a million times, argument0 read by `read`, as the
// script args_FORM; run_args_FORM calls it with 3.
std::string ArgsLoop(const std::string& form, const std::string& read)
{
    const std::string name = "args_" + form;
    return ".code " + name + "\n.script " + name + "\n.arguments 1\n" + R"(    push.e 0
    pop.v.i $i$ local
    push.d 0.0
    pop.v.d $x$ local
top:
    push.l.v $i$
    push.i 1000000
    set.i.v lt
    bf done
    push.l.v $x$
    )" + read + R"(
    add.v.v
    pop.v.v $x$ local
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$ local
    b top
done:
    push.l.v $x$
    ret.v

.code run_)" + name + "\n.script run_" + name + R"(
    push.i 3
    conv.i.v
    call.i )" + name + R"( 1
    ret.v

)";
}

const std::string OUR_PROGRAMS = R"(
.code fib
.script fib
.arguments 1
    push.v $#0$ -13
    push.e 2
    set.i.v lt
    bf recurse
    push.v $#0$ -13
    ret.v
recurse:
    push.v $#0$ -13
    push.e 1
    sub.i.v
    call.i 100000 1
    push.v $#0$ -13
    push.e 2
    sub.i.v
    call.i 100000 1
    add.v.v
    ret.v

.code run_fib
.script run_fib
    push.i 27
    conv.i.v
    call.i 100000 1
    ret.v

.code run_loop
.script run_loop
    push.e 0
    pop.v.i $i$ local
    push.d 0.0
    pop.v.d $x$ local
top:
    push.l.v $i$
    push.i 10000000
    set.i.v lt
    bf done
    push.l.v $x$
    push.l.v $i$
    push.d 0.5
    mul.d.v
    add.v.v
    push.d 1.25
    sub.d.v
    pop.v.v $x$ local
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$ local
    b top
done:
    push.l.v $x$
    ret.v

.code run_concat
.script run_concat
    push.s "pondrel"
    pop.v.s $a$ local
    push.s "bytecode"
    pop.v.s $b$ local
    push.e 0
    pop.v.i $i$ local
    push.s ""
    pop.v.s $s$ local
top:
    push.l.v $i$
    push.i 100000
    set.i.v lt
    bf done
    push.l.v $a$
    push.l.v $b$
    add.v.v
    pop.v.v $s$ local
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$ local
    b top
done:
    push.l.v $s$
    ret.v

.builtin argument0

)" + ArgsLoop("scope", "push.v $#0$ -13") +
                                 ArgsLoop("builtin", "push.b.v $argument0$") +
                                 ArgsLoop("plain", "push.v $argument0$") + R"(
.code run_calls
.script run_calls
    push.e 0
    pop.v.i $i$ local
top:
    push.l.v $i$
    push.i 10000000
    set.i.v lt
    bf done
    call.i bench_empty_builtin 0
    popz.v
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$ local
    b top
done:
    push.l.v $i$
    ret.v
)";

void Quiet(const char*, size_t) {}

// The built-in the call loop calls: it does nothing.
void EmptyBuiltin(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

// The game data of our programs, loaded once for the whole run.
struct OurGame
{
    std::vector<uint8_t> image;
    bool ready = false;

    OurGame()
    {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        Function_Add("bench_empty_builtin", EmptyBuiltin, 0, false);
        Variable_BuiltIn_Init(); // argument0 as a built-in variable
        GameDataDescription d;
        std::string error;
        if (!Asm_Assemble(OUR_PROGRAMS, &d, &error))
        {
            std::fprintf(stderr, "bench_vm: %s\n", error.c_str());
            return;
        }
        image = GameData_Write(d);
        CompiledCodeFlag = false;
        CompiledCode_MakeDescriptor();
        GameData_SetImage(image.data(), image.size(), true);
        ready = Code_Load(GameDataImage, GameDataSize) && LoadGameData() && Script_Prepare();
        VM_Init();
        self = new CInstance(0.0f, 0.0f, 100001, 0, false); // the instance the scripts run as
    }

    CInstance* self = nullptr;

    // Runs the script and gives its result as a real.
    double Run(const char* script)
    {
        CScript* s = ready ? Script_Get(Script_Find(script)) : nullptr;
        if (!s || !s->GetCode()) return -1.0;
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_ExecCode(s->GetCode(), self, self, &result, nullptr, 0, nullptr);
        double d = result.Is(ValueKind::Real) ? result.real : (result.Is(ValueKind::String) ? 1.0 : -1.0);
        ScriptValue_Release(&result);
        return d;
    }
};

OurGame& Ours()
{
    static OurGame game;
    return game;
}

// Runs the script each iteration; a first result other than the expected one fails the
// benchmark (a text result counts as 1).
void RunOurs(benchmark::State& state, const char* script, double expected)
{
    OurGame& game = Ours();
    if (!game.ready)
    {
        state.SkipWithError("the programs did not load");
        return;
    }
    double first = game.Run(script);
    if (first != expected)
    {
        state.SkipWithError("the program gave a wrong result");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(game.Run(script));
}

// The loop's sum, added up in the same order.
double LoopSum()
{
    double x = 0.0;
    for (int i = 0; i < 10000000; ++i) x = x + i * 0.5 - 1.25;
    return x;
}

void BM_Fib_Ours(benchmark::State& state) { RunOurs(state, "run_fib", 196418.0); }
void BM_Loop_Ours(benchmark::State& state) { RunOurs(state, "run_loop", LoopSum()); }
void BM_Concat_Ours(benchmark::State& state) { RunOurs(state, "run_concat", 1.0); }
// The three forms of reading argument0 in a loop of a million steps, each summing the argument
// (3): the argument scope, the built-in variable and the plain variable form.
void BM_ArgsScope_Ours(benchmark::State& state) { RunOurs(state, "run_args_scope", 3e6); }
void BM_ArgsBuiltin_Ours(benchmark::State& state) { RunOurs(state, "run_args_builtin", 3e6); }
void BM_ArgsPlain_Ours(benchmark::State& state) { RunOurs(state, "run_args_plain", 3e6); }
BENCHMARK(BM_ArgsBuiltin_Ours)->Name("vm_argument0/builtin_variable/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArgsScope_Ours)->Name("vm_argument0/builtin_variable/peer-scope")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArgsPlain_Ours)->Name("vm_argument0/plain_variable/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArgsScope_Ours)->Name("vm_argument0/plain_variable/peer-scope")->Unit(benchmark::kMillisecond);

void BM_Calls_Ours(benchmark::State& state) { RunOurs(state, "run_calls", 1e7); }
BENCHMARK(BM_Calls_Ours)->Name("vm_call_builtin10m/ours")->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Fib_Ours)->Name("vm_fib27/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loop_Ours)->Name("vm_loop10m/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concat_Ours)->Name("vm_concat100k/ours")->Unit(benchmark::kMillisecond);
#endif

// ---- The peer: the same programs in Lua 5.4 ----------------------------------------------------

#ifdef PONDREL_HAVE_LUA
const char* const LUA_PROGRAMS = R"(
function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end

function run_loop()
  local i = 0
  local x = 0.0
  while i < 10000000 do
    x = x + i * 0.5 - 1.25
    i = i + 1
  end
  return x
end

function run_concat()
  local a = "pondrel"
  local b = "bytecode"
  local i = 0
  local s = ""
  while i < 100000 do
    s = a .. b
    i = i + 1
  end
  return s
end

function run_calls()
  local f = empty
  local i = 0
  while i < 10000000 do
    f()
    i = i + 1
  end
  return i
end
)";

struct LuaState
{
    lua_State* L = luaL_newstate();
    LuaState()
    {
        luaL_openlibs(L);
        lua_register(L, "empty", [](lua_State*) -> int { return 0; });
        if (luaL_dostring(L, LUA_PROGRAMS) != LUA_OK) std::fprintf(stderr, "bench_vm: %s\n", lua_tostring(L, -1));
    }
    ~LuaState() { lua_close(L); }
};

void RunLua(benchmark::State& state, const char* function, int argument)
{
    LuaState lua;
    for (auto _ : state)
    {
        lua_getglobal(lua.L, function);
        int n = 0;
        if (argument >= 0)
        {
            lua_pushinteger(lua.L, argument);
            n = 1;
        }
        lua_call(lua.L, n, 1);
        lua_pop(lua.L, 1);
    }
}

void BM_Fib_Lua(benchmark::State& state) { RunLua(state, "fib", FIB_N); }
void BM_Loop_Lua(benchmark::State& state) { RunLua(state, "run_loop", -1); }
void BM_Concat_Lua(benchmark::State& state) { RunLua(state, "run_concat", -1); }
void BM_Calls_Lua(benchmark::State& state) { RunLua(state, "run_calls", -1); }
BENCHMARK(BM_Calls_Lua)->Name("vm_call_builtin10m/peer-lua")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fib_Lua)->Name("vm_fib27/peer-lua")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loop_Lua)->Name("vm_loop10m/peer-lua")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concat_Lua)->Name("vm_concat100k/peer-lua")->Unit(benchmark::kMillisecond);
#endif
} // namespace

PONDREL_BENCHMARK_MAIN();
