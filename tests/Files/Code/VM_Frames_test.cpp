// The interpreter's frames: built-in and script calls, arguments, returns, stack growth and
// the limits that keep a malformed body inside its stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Main.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

namespace
{
double RunForReal(TestBytecode& bc, const std::string& name)
{
    ScriptValue result = bc.Run(name);
    EXPECT_EQ(result.Kind(), ValueKind::Real) << name;
    double real = result.real;
    ScriptValue_Release(&result);
    return real;
}

// A code of count lines of "call.i function 0", then the given tail.
std::string Calls(const std::string& name, const char* function, int count, const std::string& tail)
{
    std::string source = ".code " + name + "\n";
    for (int i = 0; i < count; ++i)
        source += std::string("    call.i ") + function + " 0\n";
    return source + tail;
}
} // namespace

TEST(VMFrames, BuiltinResultTakesTheSlotOfItsFirstPushedArgument)
{
    // Arguments are pushed last first: argument 0 ends on top.
    TestBytecode bc(R"(
.code main
    call.i t_three 0
    call.i t_two 0
    call.i t_one 0
    call.i t_digits 3
    call.i t_probe 0
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    EXPECT_EQ(RunForReal(bc, "main"), 7.0); // the probe's value is the body's
    EXPECT_EQ(Probe.depth, 16);             // one 16-byte result left of the three arguments
    ASSERT_TRUE(Probe.topIsValue);
    EXPECT_EQ(Probe.top.real, 123.0);

    // Up to eight arguments are copied to the machine stack for the call, more to the heap.
    for (int n : {8, 9})
    {
        TestBytecode sums(Calls("sum", "t_one", n, "    call.i t_sum " + std::to_string(n) + "\n"));
        ASSERT_TRUE(sums.loaded) << sums.error;
        EXPECT_EQ(RunForReal(sums, "sum"), n);
    }
}

TEST(VMFrames, ScriptCallsByNameSeeTheirArgumentsAndReturnToTheCaller)
{
    // "callee" looks at its arguments and ends without "ret": the caller gets real 0.
    // "returns_three" returns a variable with "ret.v"; "returns_int16" returns "ret.e",
    // which is undefined. The calls name the scripts; "FUNC" gives their ids. The callee runs
    // a nested body first: its arguments are its own again after that run.
    TestBytecode bc(R"(
.code main
    call.i t_five 0
    call.i t_two 0
    call.i callee 2
    call.i returns_three 0
    call.i returns_int16 0
    call.i t_sum 3
.code nested
    call.i t_one 0
.code callee_code
.script callee
    call.i t_run 0
    popz.v
    call.i t_probe 0
.code returns_three_code
.script returns_three
    call.i t_three 0
    ret.v
.code returns_int16_code
.script returns_int16
    ret.e
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    TestBytecode::NestedBody = bc.CodeIndex("nested");
    EXPECT_EQ(RunForReal(bc, "main"), 3.0); // 0 + 3 + undefined (read as 0 by t_sum)
    TestBytecode::NestedBody = -1;
    EXPECT_EQ(Probe.calls, 1);
    EXPECT_EQ(Probe.codeName, "callee_code");
    EXPECT_EQ(Probe.argumentCount, 2);
    EXPECT_EQ(Probe.arguments, (std::vector<double>{2.0, 5.0}));
    EXPECT_EQ(VM_ArgumentCount, 0); // restored after the outermost run
}

TEST(VMFrames, ReturnOfInt16AndExitGiveTheCallerOneValue)
{
    // "exit" drops what the script pushed and gives the caller real 0.
    TestBytecode bc(R"(
.code undefined_back
.script undefined_back
    ret.e
.code exits
.script exits
    call.i t_one 0
    call.i t_two 0
    exit.i
.code first
    call.i undefined_back 0
    call.i t_probe 0
.code second
    call.i exits 0
    call.i t_probe 0
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RunForReal(bc, "first");
    EXPECT_EQ(Probe.depth, 16);
    EXPECT_EQ(Probe.top.Kind(), ValueKind::Undefined);
    RunForReal(bc, "second");
    EXPECT_EQ(Probe.depth, 16);
    EXPECT_EQ(Probe.top.Kind(), ValueKind::Real);
    EXPECT_EQ(Probe.top.real, 0.0);
}

TEST(VMFrames, ScriptExecuteCallsTheScriptItsFirstArgumentNames)
{
    std::string source;
    for (int i = 0; i < 6; ++i)
        source += ".code s" + std::to_string(i) + "\n.script s" + std::to_string(i) + "\n    call.i t_probe 0\n";
    // script_execute(5, 2): script 5 with the single argument 2.
    source += ".code main\n    call.i t_two 0\n    call.i t_five 0\n    call.i 499999 2\n";
    // The index is taken as an argument's int32: the low 32 bits of 2^32 + 3.
    source += ".code wide\n    call.i t_two 0\n    push.d 4294967299.0\n    conv.d.v\n    call.i 499999 2\n";
    TestBytecode bc(source);
    ASSERT_TRUE(bc.loaded) << bc.error;
    EXPECT_EQ(RunForReal(bc, "main"), 0.0);
    EXPECT_EQ(Probe.codeName, "s5");
    EXPECT_EQ(Probe.arguments, (std::vector<double>{2.0}));
    Probe = ProbeRecord{};
    RuntimeErrorTrap trap;
    EXPECT_EQ(RunForReal(bc, "wide"), 0.0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(Probe.codeName, "s3");
    EXPECT_EQ(Probe.arguments, (std::vector<double>{2.0}));
}

TEST(VMFrames, ACallWithLittleStackLeftMovesTheStackAndKeepsTheCallersValues)
{
    // 2000 values (32000 bytes) leave under 1024 bytes of the first 32 KB block.
    constexpr int N = 2000;
    TestBytecode bc(".code callee_code\n.script callee\n    call.i t_probe 0\n    ret.v\n" +
                    Calls("main", "t_one", N, "    call.i callee 0\n    call.i t_sum " + std::to_string(N + 1) + "\n"));
    ASSERT_TRUE(bc.loaded) << bc.error;
    EXPECT_EQ(RunForReal(bc, "main"), N + 7.0);
    EXPECT_EQ(Probe.stackSize, 32768 + 16384);
}

TEST(VMFrames, PushingPastTheStackLimitIsAStackOverflow)
{
    TestBytecode bc(Calls("pusher", "t_one", 2100, "")); // 33600 bytes: more than the block holds
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue result = bc.Run("pusher");
    ScriptValue_Release(&result);
    EXPECT_NE(trap.LastReport().find("stack overflow in pusher"), std::string::npos) << trap.LastReport();
    EXPECT_EQ(trap.exits.LastCode(), -1);
}

namespace
{
// Runs the body in each of the modes; checks how the stack overflow of "again" was shown (with
// "-headless" the runtime-error report, otherwise the box, printed without a display) and
// that the process ended with code 1 each time.
void ExpectStackOverflowShownAndExit1(TestBytecode& bc, const std::string& body, std::vector<bool> modes)
{
    const char* const driver = std::getenv("SDL_VIDEODRIVER");
    const std::string savedDriver = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (bool headless : modes)
    {
        CommandLine_Reset();
        ParseCommandLine(headless ? "pondrel -headless" : "pondrel"); // as the runner reads it
        RuntimeErrorTrap trap;
        testing::internal::CaptureStderr();
        ScriptValue result = bc.Run(body);
        ScriptValue_Release(&result);
        const std::string box = testing::internal::GetCapturedStderr();
        if (headless)
        {
            EXPECT_NE(trap.LastReport().find("Stack overflow detected - again"), std::string::npos)
                << trap.LastReport();
            EXPECT_EQ(box.find("Stack overflow..."), std::string::npos) << box;
        }
        else
        {
            EXPECT_EQ(box, "Stack overflow...\nagain\n");
            EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        }
        EXPECT_EQ(trap.exits.Codes(), std::vector<int>{1}) << headless;
        EXPECT_EQ(VM_FrameDepth(), 0);
        EXPECT_EQ(VM_CurrentFrame, nullptr);
        RuntimeErrorPending = false;
    }
    CommandLine_Reset();
    if (driver)
        setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}
} // namespace

TEST(VMFrames, AScriptCallingItselfWithoutEndIsAStackOverflowThatExitsWithCode1)
{
    TestBytecode bc(".code main\n    call.i again 0\n    popz.v\n"
                    ".code again\n.script again\n    call.i again 0\n    popz.v\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    // The stack grows to its limit first: one run (the box; the report is the nested runs').
    ExpectStackOverflowShownAndExit1(bc, "main", {false});
}

TEST(VMFrames, NestedRunsAreBoundedInsteadOfOverflowingTheMachineStack)
{
    // The body calls a built-in that runs the body again, without end.
    TestBytecode bc(".code again\n    call.i t_run 0\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    TestBytecode::NestedBody = bc.CodeIndex("again");
    ExpectStackOverflowShownAndExit1(bc, "again", {true, false});
}

TEST(VMFrames, AStoreIntoAnArgumentOfAScriptRunByABuiltinLeavesTheCallersValueAlone)
{
    // action_execute_script runs the script with copies of its arguments, and the script
    // replaces its argument 0: the caller's string keeps its own reference (a string made
    // afterwards does not take its place) and the replacing value goes with the run.
    Function_Action_Register();
    TestBytecode bc(R"(
.code writer_code
.script writer
    push.s "replaced"
    conv.s.v
    pop.v.v $#0$ -13
    push.v $#0$ -13
    ret.v
.code main
    push.s "kept"
    conv.s.v
    pop.v.v $keep$ global
    push.e 0
    conv.i.v
    push.e 0
    conv.i.v
    push.e 0
    conv.i.v
    push.e 0
    conv.i.v
    push.v $keep$ global
    push.e 0
    conv.i.v
    call.i action_execute_script 6
    pop.v.v $back$ global
    push.s "zzzz"
    conv.s.v
    pop.v.v $fresh$ global
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue result = bc.Run("main");
    ScriptValue_Release(&result);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    for (const auto& [name, text] : {std::pair{"keep", "kept"}, std::pair{"back", "replaced"}})
    {
        ScriptValue v = bc.Global(name);
        ASSERT_TRUE(v.Is(ValueKind::String)) << name;
        EXPECT_STREQ(v.str->text, text) << name;
        EXPECT_EQ(v.str->refCount.load(), 2) << name; // the global's and this copy's
        ScriptValue_Release(&v);
    }
}

// A script's return of a typed value gives its caller one whole value: the number as a real
// (a float and a 64-bit integer too), a text as a string; a script without code gives a real 0 and its
// arguments are released.
TEST(VMFrames, ATypedReturnFromAScriptCallGivesTheCallerAWholeValue)
{
    TestBytecode bc(R"(
.code give_double
.script give_double
    push.d 2.5
    ret.d
.code give_int
.script give_int
    push.i 7
    ret.i
.code give_wide
.script give_wide
    push.l -2
    ret.l
.code give_float
.script give_float
    push.f 1.5
    ret.f
.code give_text
.script give_text
    push.s "ab"
    ret.s
.code give_nothing
.script give_nothing
.code call_double
    call.i give_double 0
    ret.v
.code call_int
    call.i give_int 0
    ret.v
.code call_wide
    call.i give_wide 0
    ret.v
.code call_float
    call.i give_float 0
    ret.v
.code call_text
    call.i give_text 0
    ret.v
.code call_nothing
    push.s "kept"
    conv.s.v
    call.i give_nothing 1
    call.i t_probe 0
    popz.v
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    EXPECT_EQ(RunForReal(bc, "call_double"), 2.5);
    EXPECT_EQ(RunForReal(bc, "call_int"), 7.0);
    EXPECT_EQ(RunForReal(bc, "call_wide"), -2.0);
    EXPECT_EQ(RunForReal(bc, "call_float"), 1.5);
    ScriptValue text = bc.Run("call_text");
    ASSERT_TRUE(text.Is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_GetStringText(&text), "ab");
    EXPECT_EQ(text.str->refCount.load(), 1); // the caller's alone
    ScriptValue_Release(&text);
    EXPECT_EQ(RunForReal(bc, "call_nothing"), 0.0);
    EXPECT_EQ(Probe.depth, 16); // only the empty script's result: its argument went
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST(VMFrames, ReadingAValueAsAnotherTypeIsRefused)
{
    // "ret.s" of a 16-byte value inside a script call: the bytes are not a string.
    TestBytecode bc(R"(
.code bad_ret
.script bad_ret
    call.i t_one 0
    ret.s
.code main
    call.i bad_ret 0
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue result = bc.Run("main");
    ScriptValue_Release(&result);
    EXPECT_NE(trap.LastReport().find("bad stack value in bad_ret"), std::string::npos) << trap.LastReport();
}

namespace
{
// Units of the running frame's block below its stack pointer that still carry a tag.
int32_t s_taggedBelow = -1;
void F_t_tagged_below(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    const VMFrame* f = VM_CurrentFrame;
    s_taggedBelow = 0;
    for (const uint8_t* p = f->stackBlock; p < f->sp; p += 4)
        if (VM_StackTag(f, p) != VM_TAG_NONE) ++s_taggedBelow;
    ScriptValue_SetReal(r, 0);
}
} // namespace

TEST(VMFrames, AStackBlockTakenAgainCarriesNoTagOfAnEarlierRun)
{
    // A deep run (1500 values passed to a built-in), a shallow one, then a run that looks
    // below its stack pointer: each took the one pooled block back, and it came back clean.
    ASSERT_TRUE(Function_Add("t_tagged_below", F_t_tagged_below, 0, false));
    TestBytecode bc(Calls("deep", "t_one", 1500, "    call.i t_sum 1500\n") + Calls("shallow", "t_one", 3, "") +
                    ".code look\n    call.i t_tagged_below 0\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    for (const char* name : {"deep", "shallow", "look"})
    {
        ScriptValue result = bc.Run(name);
        ScriptValue_Release(&result);
    }
    EXPECT_EQ(s_taggedBelow, 0);
}

namespace
{
TBObjectBase* s_held = nullptr;
bool s_reachable = false;
void F_t_object(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    s_held = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    r->obj = s_held;
    r->flags = 0;
    r->kind = static_cast<uint32_t>(ValueKind::Object);
}
void F_t_reachable(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    s_reachable = !GC_CollectUnreachable(s_held);
    ScriptValue_SetReal(r, 0);
}
} // namespace

std::vector<int32_t> s_localSlots;
void F_t_local_slots(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    const VMFrame* f = VM_CurrentFrame;
    s_localSlots.push_back(f && f->locals ? f->locals->slotCount : -1);
    ScriptValue_SetReal(r, 0);
}

TEST(VMFrames, AnEventBodysLocalsTakeTheCountTheVariableChunkDeclaresAndAScriptsItsOwn)
{
    ASSERT_TRUE(Function_Add("t_local_slots", F_t_local_slots, 0, false));
    s_localSlots.clear();
    GameDataDescription d;
    d.localCount = 6; // the variable chunk's count: more than any entry has
    TestBytecode bc(".code event_body\n.locals 2\n    push.i 1\n    pop.v.i $seen$ global\n"
                    "    call.i t_local_slots 0\n    popz.v\n"
                    "    call.i callee 0\n"
                    ".code callee\n.script callee\n.locals 3\n    call.i t_local_slots 0\n",
                    d);
    ASSERT_TRUE(bc.loaded) << bc.error;
    ASSERT_EQ(bc.description.localCount, 6u);
    ScriptValue result = bc.Run("event_body");
    ScriptValue_Release(&result);
    EXPECT_EQ(s_localSlots, (std::vector<int32_t>{6, 3}));
}

TEST(VMFrames, ABuiltinThatGivesNoResultGivesUndefinedAsOnTheCompiledPath)
{
    // With audio off, audio_play_sound returns at once without a result.
    ParseCommandLine("pondrel -noaudio");
    Audio_RegisterBuiltins();
    TestBytecode bc(".code play\n    push.e 0\n    conv.i.v\n    push.e 1\n    conv.i.v\n    push.e 0\n"
                    "    conv.i.v\n    call.i audio_play_sound 3\n    ret.v\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue result = bc.Run("play");
    EXPECT_TRUE(result.Is(ValueKind::Undefined)) << static_cast<int>(result.kind);
    ScriptValue_Release(&result);
    using testvalues::Real;
    ScriptValue compiled = testbuiltins::CallBuiltin("audio_play_sound", {Real(0), Real(1), Real(0)});
    EXPECT_TRUE(compiled.Is(ValueKind::Undefined));
    CommandLine_Reset();
}

TEST(VMFrames, ValuesOnTheOperandStackAreRootsOfTheCollector)
{
    ASSERT_TRUE(Function_Add("t_object", F_t_object, 0, false));
    ASSERT_TRUE(Function_Add("t_reachable", F_t_reachable, 0, false));
    TestBytecode bc(".code holder\n    call.i t_object 0\n    call.i t_reachable 0\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    TestWorld world;
    GC_Enabled = true;
    GC_MultithreadOn = false;
    Variable_Global_CreateObject();
    ScriptValue result = bc.Run("holder");
    ScriptValue_Release(&result);
    EXPECT_TRUE(s_reachable);
    // Once the run is over nothing holds it.
    EXPECT_TRUE(GC_CollectUnreachable(s_held));
    GC_FreeAllObjects();
    GC_Enabled = false;
}

TEST(VMFrames, TraceNamesEveryRunAndScriptCall)
{
    TestBytecode bc(R"(
.code traced_script
.script traced_script
    call.i t_one 0
.code traced_body
    call.i traced_script 0
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    CapturedConsole console;
    CommandLine.trace = true;
    ScriptValue result = bc.Run("traced_body");
    ScriptValue_Release(&result);
    CommandLine.trace = false;
    EXPECT_TRUE(console.Contains("script = traced_body\n")) << console.Text();
    EXPECT_TRUE(console.Contains("script call = traced_script\n")) << console.Text();

    // "-vmtrace" prints every instruction: the body's name, its position and its word.
    console.Clear();
    CommandLine.vmTrace = true;
    VM_Init();
    result = bc.Run("traced_body");
    ScriptValue_Release(&result);
    CommandLine.vmTrace = false;
    VM_TraceOn = false;
    EXPECT_TRUE(console.Contains("traced_body [0] d9020000\n")) << console.Text();
    EXPECT_TRUE(console.Contains("traced_script [0] d9020000\n")) << console.Text();
}

// The instances a `with` collects: each live one once, in the order the walk meets them,
// however many there are (past the room the set first has) and whatever a walk before met;
// an instance that also waits to be activated is met twice by the walk and collected once.
TEST(VMFrames, WithCollectsEachLiveInstanceOnceInTheOrderTheWalkMeetsThem)
{
    TestWorld world;
    world.AddObject(0, "many");
    world.AddObject(1, "runner");
    std::vector<CInstance*> many;
    for (int i = 0; i < 150; ++i)
        many.push_back(world.Spawn(0));
    many[7]->instFlags |= INSTANCE_FLAG_MARKED;
    CInstance* runner = world.SpawnDetached(1);
    PendingActivationArrays.activations.Add(many[3]);
    const auto walked = [&](int32_t target)
    {
        std::vector<CInstance*> met;
        WithIterator it;
        for (it.Begin(target, runner, nullptr, false); it.Current(); it.Advance())
            if (it.Current()->IsLive() && std::find(met.begin(), met.end(), it.Current()) == met.end())
                met.push_back(it.Current());
        return met;
    };
    const auto collected = [&](int32_t target)
    {
        CInstance** list = nullptr;
        int32_t count = 0;
        VM_CollectWithInstances(target, runner, nullptr, &list, &count);
        std::vector<CInstance*> out(list, list + count);
        std::free(list);
        return out;
    };
    for (const int32_t target : {0, static_cast<int32_t>(VM_TARGET_ALL), many[5]->id, many[7]->id, 0, 1})
        EXPECT_EQ(collected(target), walked(target)) << target;
    EXPECT_EQ(collected(0).size(), 149u);
    EXPECT_EQ(collected(many[5]->id), std::vector<CInstance*>{many[5]});
    EXPECT_TRUE(collected(many[7]->id).empty());
    PendingActivationArrays.activations.Clear();
}

TEST(VMFrames, GlobalInitialisationBodiesRunWhenTheGameIsPrepared)
{
    TestBytecode bc(".code glob_init\n.globalinit\n    call.i t_probe 0\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    EXPECT_EQ(Probe.calls, 1);
    EXPECT_EQ(Probe.codeName, "glob_init");
}

TEST(VMFrames, CompiledWithVisitsTheRoomBackwardsAndSkipsDestroyedInstances)
{
    TestWorld world;
    world.AddObject(0, "thing");
    world.AddObject(1, "runner");
    world.AddObject(2, "nothing_here");
    CInstance* a = world.Spawn(0);
    CInstance* b = world.Spawn(0);
    CInstance* c = world.Spawn(0);
    CInstance* gone = world.Spawn(0);
    gone->instFlags |= INSTANCE_FLAG_MARKED;
    CInstance* runner = world.SpawnDetached(1);
    CInstance* self = runner;
    CInstance* other = nullptr;
    VMWithState record;
    ASSERT_EQ(VM_WithBegin(&record, &self, &other, VM_TARGET_ALL), 3);
    std::vector<CInstance*> visited{self};
    EXPECT_EQ(other, runner);
    while (VM_WithNext(&record, &self))
        visited.push_back(self);
    VM_WithEnd(&record, &self, &other);
    EXPECT_EQ(visited, (std::vector<CInstance*>{c, b, a}));
    EXPECT_EQ(self, runner);
    EXPECT_EQ(other, nullptr);

    EXPECT_EQ(VM_WithBegin(&record, &self, &other, VM_TARGET_NOONE), -1);
    VM_WithEnd(&record, &self, &other);
    EXPECT_EQ(VM_WithBegin(&record, &self, &other, 2), 0); // an object without instances
    EXPECT_EQ(self, runner);
    VM_WithEnd(&record, &self, &other);
    EXPECT_EQ(VM_WithBegin(&record, &self, &other, gone->id), 0); // a destroyed instance
    VM_WithEnd(&record, &self, &other);
    EXPECT_EQ(VM_WithBegin(&record, &self, &other, b->id), 1);
    EXPECT_EQ(self, b);
    EXPECT_FALSE(VM_WithNext(&record, &self));
    VM_WithEnd(&record, &self, &other);
    EXPECT_EQ(self, runner);

    // with (self) runs once with self as other too; with (other) swaps the two; both give
    // them back at the end.
    other = a;
    EXPECT_EQ(VM_WithBegin(&record, &self, &other, VM_TARGET_SELF), 1);
    EXPECT_EQ(self, runner);
    EXPECT_EQ(other, runner);
    EXPECT_FALSE(VM_WithNext(&record, &self));
    VM_WithEnd(&record, &self, &other);
    EXPECT_EQ(self, runner);
    EXPECT_EQ(other, a);
    EXPECT_EQ(VM_WithBegin(&record, &self, &other, VM_TARGET_OTHER), 1);
    EXPECT_EQ(self, a);
    EXPECT_EQ(other, runner);
    EXPECT_FALSE(VM_WithNext(&record, &self));
    VM_WithEnd(&record, &self, &other);
    EXPECT_EQ(self, runner);
    EXPECT_EQ(other, a);
}
