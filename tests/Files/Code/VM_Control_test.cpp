// The interpreter's control instructions: branches and their window pump, with over targets,
// the array-index break, and the decoding of words that share a handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Debug/Profiler.h"
#include "Files/Code/Code_Code.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Main.h"
#include "Pondrel.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestVMStack.h"
#include "tests/support/TestWorld.h"

namespace
{
void RunBody(TestBytecode& bc, const std::string& name, CInstance* self = nullptr)
{
    ScriptValue result = bc.Run(name, self, self);
    ScriptValue_Release(&result);
}
} // namespace

TEST(VMControl, BranchesJumpRelativeToTheirOwnWord)
{
    TestBytecode bc(R"(
; Offset 0 jumps to itself: "bt" pops true and runs again, pops false and falls through.
.code to_itself
    push.i.e 0
    conv.i.b
    push.i.e 1
    conv.i.b
again: bt again
    call.i t_probe 0
; Offset -1 goes to the word before: 0 -> 4 -> 3 (exit); the probe is never reached.
.code back_one
    b last
    call.i t_probe 0
leave: exit.i
last: b leave
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    VM_BranchCount = 0;
    RunBody(bc, "to_itself");
    EXPECT_EQ(VM_BranchCount, 2u);
    EXPECT_EQ(Probe.depth, 0); // both bools were popped
    Probe = ProbeRecord{};
    RunBody(bc, "back_one");
    EXPECT_EQ(Probe.calls, 0);
    EXPECT_EQ(VM_BranchCount, 4u);
}

TEST(VMControl, ConditionalBranchesPopTheirBoolEitherWay)
{
    std::string source;
    std::vector<std::string> bodies;
    for (const char* op : {"bt", "bf"})
        for (int value : {0, 1})
        {
            bodies.push_back(std::string("cond_") + op + std::to_string(value));
            source += ".code " + bodies.back() + "\n    call.i t_one 0\n    push.i.e " + std::to_string(value) +
                      "\n    conv.i.b\n    " + op + " next\nnext: call.i t_probe 0\n";
        }
    TestBytecode bc(source);
    ASSERT_TRUE(bc.loaded) << bc.error;
    for (const std::string& body : bodies)
    {
        Probe = ProbeRecord{};
        RunBody(bc, body);
        EXPECT_EQ(Probe.calls, 1);
        EXPECT_EQ(Probe.depth, 16) << body; // only t_one's value is left
    }
}

TEST(VMControl, EveryBranch4096PumpsTheWindowMessages)
{
    // while (t_countdown()) {}: one "bt" per turn, taken or not.
    TestBytecode bc(R"(
.code spin
top: call.i t_countdown 0
    conv.v.b
    bt top
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    Window_PostQuit(); // the pump, when it runs, reports the quit
    Runner.quitReceived = false;
    VM_BranchCount = 0;
    Probe.countdown = 4094; // 4095 branches
    RunBody(bc, "spin");
    EXPECT_EQ(VM_BranchCount, 4095u);
    EXPECT_FALSE(Runner.quitReceived);
    Probe.countdown = 0; // one more
    RunBody(bc, "spin");
    EXPECT_TRUE(Runner.quitReceived);
    // The same when the 4096th is the branch of a local compared with a constant, which the
    // interpreter runs with the compare in one dispatch.
    TestBytecode fused(R"(
.code test_local
    push.e 1
    pop.v.i $x$ local
    push.l.v $x$
    push.e 2
    set.i.v lt
    bf out
out:
    exit.i
)");
    ASSERT_TRUE(fused.loaded) << fused.error;
    Window_PostQuit();
    Runner.quitReceived = false;
    VM_BranchCount = 4095;
    RunBody(fused, "test_local");
    EXPECT_EQ(VM_BranchCount, 4096u);
    EXPECT_TRUE(Runner.quitReceived);
    Window_ResetQuit();
    Runner = RunnerGlobals{};
}

TEST(VMControl, WithVisitsItsTargetsInstances)
{
    // with (target) t_probe(); then t_probe() once more after the block, where self is back.
    std::string source;
    const std::pair<const char*, int32_t> bodies[] = {
        {"with_all", VM_TARGET_ALL}, {"with_parent", 0}, {"with_missing", 30000}, {"with_nobody", VM_TARGET_NOONE}};
    for (const auto& [name, target] : bodies)
        source += std::string(".code ") + name + "\n    push.i.e " + std::to_string(target) +
                  "\n    pushenv done\nbody: call.i t_probe 0\n    popz.v\ndone: popenv body\n"
                  "    call.i t_probe 0\n";
    TestBytecode bc(source);
    ASSERT_TRUE(bc.loaded) << bc.error;
    TestWorld world;
    world.AddObject(0, "parent");
    world.AddObject(1, "child", 0);
    world.AddObject(2, "empty");
    world.Link();
    CInstance* a = world.Spawn(0);
    CInstance* b = world.Spawn(1);
    CInstance* c = world.Spawn(2);
    CInstance* runner = world.SpawnDetached(2);

    Probe = ProbeRecord{};
    RunBody(bc, "with_all", runner);
    ASSERT_EQ(Probe.selves.size(), 4u);
    EXPECT_EQ(Probe.selves, (std::vector<CInstance*>{c, b, a, runner}));
    EXPECT_EQ(Probe.depth, 0); // the record is gone

    Probe = ProbeRecord{};
    RunBody(bc, "with_parent", runner);
    ASSERT_EQ(Probe.selves.size(), 3u); // the child's instance too
    EXPECT_EQ(Probe.selves.back(), runner);
    EXPECT_NE(std::find(Probe.selves.begin(), Probe.selves.end() - 1, a), Probe.selves.end() - 1);
    EXPECT_NE(std::find(Probe.selves.begin(), Probe.selves.end() - 1, b), Probe.selves.end() - 1);

    for (const char* body : {"with_missing", "with_nobody"}) // 100000 + 30000: no such id
    {
        Probe = ProbeRecord{};
        RunBody(bc, body, runner);
        EXPECT_EQ(Probe.selves, (std::vector<CInstance*>{runner})) << body;
        EXPECT_EQ(Probe.depth, 0);
    }
}

TEST(VMControl, WithOtherExchangesSelfAndOtherUntilTheBlockEnds)
{
    // with (other) t_probe(); the probe inside the block and the one after it in two bodies.
    TestBytecode bc(".code inside\n    push.i.e -2\n    pushenv done\nbody: call.i t_probe 0\n    popz.v\n"
                    "done: popenv body\n"
                    ".code after\n    push.i.e -2\n    pushenv done2\nbody2: popenv body2\n"
                    "done2: call.i t_probe 0\n    popz.v\n"
                    ".code with_self\n    push.i.e -1\n    pushenv done3\nbody3: call.i t_probe 0\n    popz.v\n"
                    "done3: popenv body3\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    TestWorld world;
    world.AddObject(0, "thing");
    world.Link();
    CInstance* self = world.Spawn(0);
    CInstance* other = world.Spawn(0);

    Probe = ProbeRecord{};
    ScriptValue result = bc.Run("inside", self, other);
    ScriptValue_Release(&result);
    EXPECT_EQ(Probe.calls, 1);
    EXPECT_EQ(Probe.self, other);
    EXPECT_EQ(Probe.other, self);

    Probe = ProbeRecord{};
    result = bc.Run("after", self, other);
    ScriptValue_Release(&result);
    EXPECT_EQ(Probe.calls, 1);
    EXPECT_EQ(Probe.self, self);
    EXPECT_EQ(Probe.other, other);

    // with (self): self stays and other becomes self inside the block.
    Probe = ProbeRecord{};
    result = bc.Run("with_self", self, other);
    ScriptValue_Release(&result);
    EXPECT_EQ(Probe.calls, 1);
    EXPECT_EQ(Probe.self, self);
    EXPECT_EQ(Probe.other, self);
}

TEST(VMControl, WithOverAnObjectVisitsTheInstancesChangedIntoItDuringThePass)
{
    // instance_change leaves the instance in its old object's lists until the pass ends; a
    // with over the new object still reaches it, after the object's own instances, once.
    TestBytecode bc(".code with_kept\n    push.i.e 0\n    pushenv done\nbody: call.i t_probe 0\n    popz.v\n"
                    "done: popenv body\n    call.i t_probe 0\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    TestWorld world;
    world.AddObject(0, "kept");
    world.AddObject(1, "left");
    world.AddObject(2, "third");
    world.Link();
    CInstance* a = world.Spawn(0);
    CInstance* b = world.Spawn(1);
    CInstance* c = world.Spawn(0);
    CInstance* runner = world.SpawnDetached(1);
    world.Spawn(2)->ChangeObject(1); // changed during the pass, but into another object
    b->ChangeObject(0);
    c->ChangeObject(1);
    c->ChangeObject(0); // back again: in the object's list and the changed list
    const std::vector<CInstance*> expected{b, c, a}; // collected a, c, b; visited from the last

    Probe = ProbeRecord{};
    RunBody(bc, "with_kept", runner);
    EXPECT_EQ(Probe.selves, (std::vector<CInstance*>{b, c, a, runner})); // then self is back
    EXPECT_EQ(Probe.depth, 0);                                            // the record is gone

    // Compiled code's with takes the same instances.
    CInstance* self = runner;
    CInstance* other = nullptr;
    VMWithState record;
    EXPECT_EQ(VM_WithBegin(&record, &self, &other, 0), 3);
    std::vector<CInstance*> visited{self};
    while (VM_WithNext(&record, &self))
        visited.push_back(self);
    VM_WithEnd(&record, &self, &other);
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(self, runner);

    for (int32_t i = 0; i < PendingObjectChange.count; ++i)
        PendingObjectChange.elements[i]->ApplyObjectChange();
    PendingObjectChange.Clear();
    PendingDepthChange.Clear();
}

TEST(VMControl, GlobalAndLocalCannotBeWithTargets)
{
    for (int32_t target : {VM_TARGET_GLOBAL, VM_TARGET_LOCAL})
    {
        TestBytecode bc(".code with_bad\n    push.i.e " + std::to_string(target) +
                        "\n    pushenv done\ndone: popenv done\n");
        ASSERT_TRUE(bc.loaded) << bc.error;
        RuntimeErrorTrap trap;
        RunBody(bc, "with_bad");
        EXPECT_NE(trap.LastReport().find(target == VM_TARGET_GLOBAL ? "Cannot use global in with statement"
                                                                    : "Cannot use local in with statement"),
                  std::string::npos)
            << trap.LastReport();
    }
}

// The index check is "break" of type int16 (no operand): a "break" with an operand type is
// an ordinary word with an operand, which the loader wants inside the body.
TEST(VMControl, IndexCheckAndPopzShareAHandler)
{
    TestBytecode bc(R"(
; "break" 0xffff looks at the index without popping it; "popz" of the same value pops.
.code fine
    push.i.e 31999
    break 0xffff
    call.i t_probe 0
.code popped
    push.i.e 31999
    popz.i
    call.i t_probe 0
.code too_large
    push.i.e 32000
    break 0xffff
.code negative
    push.i.e -1
    break 0xffff
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RunBody(bc, "fine");
    EXPECT_EQ(Probe.depth, 4);
    RunBody(bc, "popped");
    EXPECT_EQ(Probe.depth, 0);
    {
        RuntimeErrorTrap trap;
        RunBody(bc, "too_large");
        EXPECT_NE(trap.LastReport().find("Array index must be < 32000"), std::string::npos) << trap.LastReport();
    }
    {
        RuntimeErrorTrap trap;
        RunBody(bc, "negative");
        EXPECT_NE(trap.LastReport().find("Array index must be positive"), std::string::npos) << trap.LastReport();
    }
}

TEST(VMControl, ABreakpointRunsTheInstructionItCoversAndStaysHeld)
{
    TestBytecode bc(R"(
.code stopped
    call.i t_probe 0
    call.i t_probe 0
    call.i t_five 0
    call.i t_sum 3
; A break word no breakpoint saved an instruction for is passed over.
.code plain_break
    break 0
    call.i t_probe 0
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    CCode body(bc.CodeIndex("stopped"), 0); // the body runs its own words
    ASSERT_NE(body.bytecode, nullptr);
    uint32_t* covered = body.bytecode->words + 2; // the second probe call and its operand
    const uint32_t original = *covered;
    Debug_SetBreakpoint(covered, 0, nullptr);
    ASSERT_NE(Debug_FindBreakpoint(covered), nullptr);
    *covered = DEBUG_BREAK_WORD; // as a connected debugger plants it
    RuntimeErrorTrap trap;
    VM_TraceOn = true; // the plain loop, the one a connected debugger runs
    ScriptValue r;
    ScriptValue_SetUndefined(&r);
    VM_ExecCode(&body, nullptr, nullptr, &r, nullptr, 0, nullptr);
    EXPECT_EQ(r.real, 19.0); // 7 + 7 + 5: the covered call ran once, its operand was not run
    EXPECT_EQ(Probe.calls, 2);
    EXPECT_EQ(*covered, original); // with no debugger the covered word stays in the code
    EXPECT_NE(Debug_FindBreakpoint(covered), nullptr);

    Probe = ProbeRecord{};
    RunBody(bc, "plain_break");
    VM_TraceOn = false;
    EXPECT_EQ(Probe.calls, 1);
    EXPECT_EQ(Probe.depth, 0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    Debug_ClearAllBreakpoints();
    Profiler::Pause(false); // the stops paused it
}

namespace
{
// A debugger-compiled condition named "c": the code assembled from source, no variables or
// functions to link.
std::vector<uint8_t> ConditionBytes(const std::string& source)
{
    GameDataDescription d;
    std::string error;
    EXPECT_TRUE(Asm_Assemble(".code c\n" + source, &d, &error)) << error;
    std::vector<uint8_t> bytes;
    auto u32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(2);
    bytes.push_back('c');
    bytes.push_back(0);
    const std::vector<uint32_t> words = d.codes.empty() ? std::vector<uint32_t>{} : d.codes[0].words;
    u32(static_cast<uint32_t>(words.size() * 4));
    for (uint32_t w : words)
        u32(w);
    for (int i = 0; i < 4; ++i) // no variables, functions, strings or marks
        u32(0);
    return bytes;
}
} // namespace

// A breakpoint whose stop is met (no condition, or a condition above 0.5) pauses the profiler;
// one whose condition fails does not.
TEST(VMControl, ABreakpointThatStopsPausesTheProfiler)
{
    TestBytecode bc(".code stopped\n    call.i t_probe 0\n    call.i t_probe 0\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    struct Case
    {
        const char* condition; // null: none
        bool paused;
    };
    const Case cases[] = {
        {nullptr, true}, {"    push.e 0\n", false}, {"    push.e 1\n", true}, {"    push.d 0.5\n    conv.d.v\n", false}};
    RuntimeErrorTrap trap;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.condition ? c.condition : "no condition");
        Profiler::Init(nullptr, 0);
        Profiler::Enable(true);
        CCode body(bc.CodeIndex("stopped"), 0);
        ASSERT_NE(body.bytecode, nullptr);
        uint32_t* covered = body.bytecode->words + 2;
        const std::vector<uint8_t> condition =
            c.condition ? ConditionBytes(c.condition) : std::vector<uint8_t>{};
        Debug_SetBreakpoint(covered, static_cast<int32_t>(condition.size()),
                            c.condition ? condition.data() : nullptr);
        *covered = DEBUG_BREAK_WORD;
        VM_TraceOn = true; // the plain loop, the one a connected debugger runs
        ScriptValue r;
        ScriptValue_SetUndefined(&r);
        VM_ExecCode(&body, nullptr, nullptr, &r, nullptr, 0, nullptr);
        VM_TraceOn = false;
        ScriptValue_Release(&r);
        EXPECT_EQ(Probe.calls, 2); // the covered call ran either way
        EXPECT_EQ(Profiler::Paused(), c.paused);
        Debug_ClearAllBreakpoints();
        Profiler::Destroy();
        Probe = ProbeRecord{};
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST(VMControl, CheckedReadOfATargetWithoutInstancesNamesTheObject)
{
    TestWorld world;
    world.AddObject(3, "obj_nobody_here");
    struct Case
    {
        int32_t target;
        const char* report;
    };
    const Case cases[] = {
        {3, "Unable to find any instance for object index '3' name 'obj_nobody_here'"},
        {-3, "Unable to find any instance for object index '-3' name '<undefined>'"}, // an empty room
        {100999, "Unable to find any instance for object index '100999' name '<undefined>'"}, // no such id
    };
    for (const Case& c : cases)
    {
        RuntimeErrorTrap trap;
        ScriptValue out;
        ScriptValue_SetUndefined(&out);
        Variable_GetChecked(c.target, VM_VARIABLE_GAME_BASE + 1, VM_NO_ARRAY_INDEX, &out);
        EXPECT_NE(trap.LastReport().find(c.report), std::string::npos) << c.target << ": " << trap.LastReport();
    }
    // Any other failed read of self names the running code's self by its id.
    CInstance* self = world.Spawn(3);
    VMFrame frame{};
    frame.self = self;
    VMFrame* const outer = VM_CurrentFrame;
    VM_CurrentFrame = &frame;
    RuntimeErrorTrap trap;
    ScriptValue out;
    ScriptValue_SetUndefined(&out);
    Variable_GetChecked(VM_TARGET_SELF, -5, VM_NO_ARRAY_INDEX, &out);
    VM_CurrentFrame = outer;
    const std::string named = "Variable Get " + std::to_string(self->id) + " (-5, ";
    EXPECT_NE(trap.LastReport().find(named), std::string::npos) << trap.LastReport();

    // An element past the end of an array the instance holds names the index and the bounds.
    const int32_t slot = VM_VARIABLE_GAME_BASE + 2;
    ScriptValue one;
    ScriptValue_SetReal(&one, 1);
    ASSERT_TRUE(Variable_SetValue(self, slot, 0, &one));
    trap.Next();
    ScriptValue element;
    ScriptValue_SetUndefined(&element);
    Variable_GetChecked(self->id, slot, 0, &element);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(element.real, 1.0);
    Variable_GetChecked(self->id, slot, 5, &element);
    const std::string range = "Variable Index [0,5] out of range [1,1] - " + std::to_string(self->id) + "." +
                              std::to_string(slot) + "(" + std::to_string(slot) + ",5)";
    EXPECT_NE(trap.LastReport().find(range), std::string::npos) << trap.LastReport();
}

TEST(VMControl, CallvOfABuiltinMethodCallsItsRowWithTheArguments)
{
    // An unset global named like a built-in reads as a method bound to that built-in; callv
    // calls it with the arguments beneath the self value, as call.i calls it by name.
    TestBytecode bc(R"(
.code direct
    call.i t_one 0
    call.i t_two 0
    call.i t_three 0
    call.i t_digits 3
    ret.v
.code through_method
    call.i t_one 0
    call.i t_two 0
    call.i t_three 0
    call.i t_five 0
    push.v $t_digits$ global
    call.v 3
    ret.v
.code twice
    call.i t_one 0
    call.i t_two 0
    call.i t_three 0
    call.i t_five 0
    push.v $t_digits$ global
    call.v 3
    call.i t_five 0
    push.v $t_sum$ global
    call.v 1
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue direct = bc.Run("direct");
    ScriptValue method = bc.Run("through_method");
    ScriptValue twice = bc.Run("twice");
    ASSERT_TRUE(direct.Is(ValueKind::Real));
    ASSERT_TRUE(method.Is(ValueKind::Real));
    EXPECT_TRUE(direct.real == 123 || direct.real == 321) << direct.real;
    EXPECT_EQ(method.real, direct.real);
    ASSERT_TRUE(twice.Is(ValueKind::Real));
    EXPECT_EQ(twice.real, direct.real); // t_sum of the one result
    ScriptValue_Release(&direct);
    ScriptValue_Release(&method);
    ScriptValue_Release(&twice);
}

// A call whose word names neither a function id nor a function value is refused.
TEST(VMControl, ACallOfAnotherOperandTypeIsReported)
{
    RuntimeErrorTrap trap;
    TestVMStack s;
    s.Run(VM_MakeWord(VMOP_CALL, VMT_DOUBLE), 0u);
    EXPECT_NE(trap.LastReport().find("DoCall :: Execution Engine type error"), std::string::npos) << trap.LastReport();
    EXPECT_EQ(s.Used(), 0);
}

// Calls and with blocks that cannot run stop the body with their report: nothing after them runs.
TEST(VMControl, CallsAndWithBlocksThatCannotRunAreReported)
{
    struct Case
    {
        const char* code;
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"no_extension", "    call.i 500007 0\n", "call to non-existent function 500007"},
        {"execute_nothing", "    call.i 499999 0\n", "call to non-existent script"},
        {"execute_no_script", "    push.d 77\n    conv.d.v\n    call.i 499999 1\n", "call to non-existent script"},
        {"with_no_object", "    push.d 1\n    conv.d.v\n    pushenv done object\ndone: popenv done\n", "FOo"},
        {"popenv_alone", "back: popenv back\n", "popenv without a with block in popenv_alone"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        TestBytecode bc(std::string(".code ") + c.code + "\n" + c.body + "    call.i t_probe 0\n");
        ASSERT_TRUE(bc.loaded) << bc.error;
        RuntimeErrorTrap trap;
        RunBody(bc, c.code);
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << trap.LastReport();
        EXPECT_EQ(Probe.calls, 0);
    }
}

// While bad references are ignored (the debug command), a call through a value that is no
// method drops only the function value and calls nothing: the self value beneath stays as the
// call's value. Once they crash again, the same call throws.
TEST(VMControl, ACallThroughANumberWhileBadReferencesAreIgnoredDropsOnlyTheFunction)
{
    Function_Misc_Register(); // debug_event
    const bool saved = VM_IgnoreBadRefs;
    {
        TestBytecode bc(R"(
.code ignoring
    push.s "VMBadRefsIgnore"
    conv.s.v
    call.i debug_event 1
    popz.v
    push.d 9
    conv.d.v
    push.d 1
    conv.d.v
    call.v 0
    call.i t_probe 0
    popz.v
    ret.v
.code crashing
    push.s "VMBadRefsCrash"
    conv.s.v
    call.i debug_event 1
    popz.v
    push.d 9
    conv.d.v
    push.d 1
    conv.d.v
    call.v 0
    call.i t_probe 0
    ret.v
)");
        ASSERT_TRUE(bc.loaded) << bc.error;
        RuntimeErrorTrap trap;
        ScriptValue kept = bc.Run("ignoring");
        EXPECT_TRUE(VM_IgnoreBadRefs);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        EXPECT_TRUE(kept.Is(ValueKind::Real) && kept.real == 9.0) << kept.kind;
        EXPECT_EQ(Probe.calls, 1);
        ScriptValue_Release(&kept);

        Probe.calls = 0;
        ScriptValue r = bc.Run("crashing");
        ScriptValue_Release(&r);
        EXPECT_FALSE(VM_IgnoreBadRefs);
        EXPECT_NE(trap.LastReport().find("Invalid callv target #2"), std::string::npos) << trap.LastReport();
        EXPECT_EQ(Probe.calls, 0);
    }
    VM_IgnoreBadRefs = saved;
    Function_Clear(); // the built-ins registered here
}
