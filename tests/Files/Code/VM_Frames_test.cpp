// The interpreter's frames: built-in and script calls, arguments, returns, stack growth and
// the limits that keep a malformed body inside its stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Object/Instance_Class.h"
#include "tests/support/TestBytecode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

namespace
{
constexpr int32_t SCRIPT = VM_CALL_SCRIPT_BASE;

double RunForReal(BytecodeGame& g, int32_t body)
{
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    g.Run(body, &result);
    EXPECT_EQ(result.Kind(), ValueKind::Real);
    return result.real;
}
} // namespace

TEST(VMFrames, BuiltinResultTakesTheSlotOfItsFirstPushedArgument)
{
    BytecodeGame g;
    // Arguments are pushed last first: argument 0 ends on top.
    CodeWords c;
    c.Call(g.three, 0).Call(g.two, 0).Call(g.one, 0).Call(g.digits, 3).Call(g.probe, 0);
    int32_t body = g.AddCode("main", c);
    ASSERT_TRUE(g.Load());
    EXPECT_EQ(RunForReal(g, body), 7.0); // the probe's value is the body's
    EXPECT_EQ(Probe.depth, 16);          // one 16-byte result left of the three arguments
    ASSERT_TRUE(Probe.topIsValue);
    EXPECT_EQ(Probe.top.real, 123.0);
}

TEST(VMFrames, ScriptCallsSeeTheirArgumentsAndReturnToTheCaller)
{
    BytecodeGame g;
    // Script 0 looks at its arguments and ends without "ret": the caller gets real 0.
    int32_t callee = g.AddCode("callee", CodeWords().Call(g.probe, 0));
    // Script 1 returns a variable with "ret.v"; script 2 returns "ret.e", which is undefined.
    int32_t returnsThree = g.AddCode("returns_three", CodeWords().Call(g.three, 0).Op(VM_MakeWord(VMOP_RET, VMT_VARIABLE)));
    int32_t returnsInt16 = g.AddCode("returns_int16", CodeWords().Op(VM_MakeWord(VMOP_RET, VMT_INT16)));
    g.AddScript("callee", callee);
    g.AddScript("returns_three", returnsThree);
    g.AddScript("returns_int16", returnsInt16);
    CodeWords c;
    c.Call(g.five, 0).Call(g.two, 0).Call(SCRIPT + 0, 2).Call(SCRIPT + 1, 0).Call(SCRIPT + 2, 0).Call(g.sum, 3);
    int32_t body = g.AddCode("main", c);
    ASSERT_TRUE(g.Load());
    Probe = ProbeRecord{};
    EXPECT_EQ(RunForReal(g, body), 3.0); // 0 + 3 + undefined (read as 0 by t_sum)
    EXPECT_EQ(Probe.calls, 1);
    EXPECT_EQ(Probe.codeName, "callee");
    EXPECT_EQ(Probe.argumentCount, 2);
    EXPECT_EQ(Probe.arguments, (std::vector<double>{2.0, 5.0}));
    EXPECT_EQ(VM_ArgumentCount, 0); // restored after the outermost run
}

TEST(VMFrames, ReturnOfInt16AndExitGiveTheCallerOneValue)
{
    BytecodeGame g;
    int32_t undefinedBack = g.AddCode("undefined_back", CodeWords().Op(VM_MakeWord(VMOP_RET, VMT_INT16)));
    // "exit" drops what the script pushed and gives the caller real 0.
    int32_t exits = g.AddCode("exits", CodeWords().Call(g.one, 0).Call(g.two, 0).Op(VM_MakeWord(VMOP_EXIT)));
    g.AddScript("undefined_back", undefinedBack);
    g.AddScript("exits", exits);
    int32_t first = g.AddCode("first", CodeWords().Call(SCRIPT + 0, 0).Call(g.probe, 0));
    int32_t second = g.AddCode("second", CodeWords().Call(SCRIPT + 1, 0).Call(g.probe, 0));
    ASSERT_TRUE(g.Load());
    RunForReal(g, first);
    EXPECT_EQ(Probe.depth, 16);
    EXPECT_EQ(Probe.top.Kind(), ValueKind::Undefined);
    RunForReal(g, second);
    EXPECT_EQ(Probe.depth, 16);
    EXPECT_EQ(Probe.top.Kind(), ValueKind::Real);
    EXPECT_EQ(Probe.top.real, 0.0);
}

TEST(VMFrames, ScriptExecuteCallsTheScriptItsFirstArgumentNames)
{
    BytecodeGame g;
    for (int i = 0; i < 6; ++i)
        g.AddScript("s" + std::to_string(i), g.AddCode("s" + std::to_string(i), CodeWords().Call(g.probe, 0)));
    // script_execute(5, 2): script 5 with the single argument 2.
    int32_t body = g.AddCode("main", CodeWords().Call(g.two, 0).Call(g.five, 0).Call(VM_CALL_SCRIPT_EXECUTE, 2));
    ASSERT_TRUE(g.Load());
    EXPECT_EQ(RunForReal(g, body), 0.0);
    EXPECT_EQ(Probe.codeName, "s5");
    EXPECT_EQ(Probe.arguments, (std::vector<double>{2.0}));
}

TEST(VMFrames, ACallWithLittleStackLeftMovesTheStackAndKeepsTheCallersValues)
{
    BytecodeGame g;
    int32_t callee = g.AddCode("callee", CodeWords().Call(g.probe, 0).Op(VM_MakeWord(VMOP_RET, VMT_VARIABLE)));
    g.AddScript("callee", callee);
    // 2000 values (32000 bytes) leave under 1024 bytes of the first 32 KB block.
    constexpr int N = 2000;
    CodeWords c;
    for (int i = 0; i < N; ++i)
        c.Call(g.one, 0);
    c.Call(SCRIPT + 0, 0).Call(g.sum, N + 1);
    int32_t body = g.AddCode("main", c);
    ASSERT_TRUE(g.Load());
    EXPECT_EQ(RunForReal(g, body), N + 7.0);
    EXPECT_EQ(Probe.stackSize, 32768 + 16384);
}

TEST(VMFrames, PushingPastTheStackLimitIsAStackOverflow)
{
    BytecodeGame g;
    CodeWords c;
    for (int i = 0; i < 2100; ++i) // 33600 bytes: more than the block holds
        c.Call(g.one, 0);
    int32_t body = g.AddCode("pusher", c);
    ASSERT_TRUE(g.Load());
    RuntimeErrorTrap trap;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    g.Run(body, &result);
    EXPECT_NE(trap.LastReport().find("stack overflow in pusher"), std::string::npos) << trap.LastReport();
    EXPECT_EQ(trap.exits.LastCode(), -1);
}

TEST(VMFrames, NestedRunsAreBoundedInsteadOfOverflowingTheMachineStack)
{
    BytecodeGame g;
    // The body calls a built-in that runs the body again, without end.
    int32_t body = g.AddCode("again", CodeWords().Call(g.run, 0));
    BytecodeGame::NestedBody = body;
    ASSERT_TRUE(g.Load());
    RuntimeErrorTrap trap;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    g.Run(body, &result);
    EXPECT_NE(trap.LastReport().find("Stack overflow detected - again"), std::string::npos) << trap.LastReport();
    EXPECT_EQ(VM_FrameDepth(), 0);
    EXPECT_EQ(VM_CurrentFrame, nullptr);
}

TEST(VMFrames, ReadingAValueAsAnotherTypeIsRefused)
{
    BytecodeGame g;
    // "ret.d" of a 16-byte value inside a script call: the bytes are not a double.
    int32_t callee = g.AddCode("bad_ret", CodeWords().Call(g.one, 0).Op(VM_MakeWord(VMOP_RET, VMT_STRING)));
    g.AddScript("bad_ret", callee);
    int32_t body = g.AddCode("main", CodeWords().Call(SCRIPT + 0, 0));
    ASSERT_TRUE(g.Load());
    RuntimeErrorTrap trap;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    g.Run(body, &result);
    EXPECT_NE(trap.LastReport().find("bad stack value in bad_ret"), std::string::npos) << trap.LastReport();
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

TEST(VMFrames, ValuesOnTheOperandStackAreRootsOfTheCollector)
{
    BytecodeGame g;
    ASSERT_TRUE(Function_Add("t_object", F_t_object, 0, false));
    ASSERT_TRUE(Function_Add("t_reachable", F_t_reachable, 0, false));
    int32_t object = -1, reachable = -1;
    ASSERT_TRUE(Function_Find("t_object", &object));
    ASSERT_TRUE(Function_Find("t_reachable", &reachable));
    int32_t body = g.AddCode("holder", CodeWords().Call(object, 0).Call(reachable, 0));
    ASSERT_TRUE(g.Load());
    TestWorld world;
    GC_Enabled = true;
    GC_MultithreadOn = false;
    Variable_Global_CreateObject();
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    g.Run(body, &result);
    EXPECT_TRUE(s_reachable);
    // Once the run is over nothing holds it.
    EXPECT_TRUE(GC_CollectUnreachable(s_held));
    GC_FreeAllObjects();
    GC_Enabled = false;
}

TEST(VMFrames, TraceNamesEveryRunAndScriptCall)
{
    BytecodeGame g;
    g.AddScript("traced_script", g.AddCode("traced_script", CodeWords().Call(g.one, 0)));
    int32_t body = g.AddCode("traced_body", CodeWords().Call(SCRIPT + 0, 0));
    ASSERT_TRUE(g.Load());
    CapturedConsole console;
    CommandLine.trace = true;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    g.Run(body, &result);
    CommandLine.trace = false;
    EXPECT_TRUE(console.Contains("script = traced_body\n")) << console.Text();
    EXPECT_TRUE(console.Contains("script call = traced_script\n")) << console.Text();

    // "-vmtrace" prints every instruction: the body's name, its position and its word.
    console.Clear();
    CommandLine.vmTrace = true;
    VM_Init();
    g.Run(body, &result);
    CommandLine.vmTrace = false;
    VM_TraceOn = false;
    EXPECT_TRUE(console.Contains("traced_body [0] d9020000\n")) << console.Text();
    EXPECT_TRUE(console.Contains("traced_script [0] d9020000\n")) << console.Text();
}

TEST(VMFrames, GlobalInitialisationBodiesRunWhenTheGameIsPrepared)
{
    BytecodeGame g;
    int32_t init = g.AddCode("glob_init", CodeWords().Call(g.probe, 0));
    g.d.globalInit = {init};
    ASSERT_TRUE(g.Load());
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
}
