// Stores of whole values into a script's locals keep the rules of every variable store.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Javascript/Javascript_Function.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

// An unset value (as a built-in may give one) is refused by a store into a local
// as by a store into self: the reference error, and the code after it does not run.
TEST(VMLocalStore, AnUnsetValueIsRefusedAsOnEveryTarget)
{
    TestBytecode bc(R"(
.code to_local
.script to_local
    call.i t_unset 0
    pop.v.v $r$ local
    call.i t_probe 0
.code run_local
    call.i 100000 0
.code to_self
    call.i t_unset 0
    pop.v.v $r$ self
    call.i t_probe 0
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    TestWorld world;
    world.AddObject(0, "obj_store");
    CInstance* self = world.Spawn(0);
    for (const char* code : {"run_local", "to_self"})
    {
        SCOPED_TRACE(code);
        RuntimeErrorTrap trap;
        Probe = ProbeRecord{};
        ScriptValue result = bc.Run(code, self, self);
        ScriptValue_Release(&result);
        EXPECT_NE(trap.LastReport().find("to an invalid value"), std::string::npos) << trap.LastReport();
        EXPECT_EQ(Probe.calls, 0);
    }
}

// A global's value carries the deletable bit; stored into a local by a reference marked not
// deletable it loses it, so deleting the local then answers false; without the mark it answers
// true.
TEST(VMLocalStore, AStoreMarkedNotDeletableLeavesALocalThatCannotBeDeleted)
{
    TestBytecode bc(R"(
.code keep
.script keep
    push.d 3
    pop.v.d $g$ global
    push.v $g$ global
    pop.v.v $x$ local nodelete
    pop.v.~ $x$ -12
    ret.v
.code plain
.script plain
    push.d 3
    pop.v.d $g$ global
    push.v $g$ global
    pop.v.v $x$ local
    pop.v.~ $x$ -12
    ret.v
.code run_keep
    call.i 100000 0
    ret.v
.code run_plain
    call.i 100001 0
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    const std::pair<const char*, double> cases[] = {{"run_keep", 0.0}, {"run_plain", 1.0}};
    for (const auto& [code, deleted] : cases)
    {
        SCOPED_TRACE(code);
        ScriptValue answer = bc.Run(code);
        EXPECT_TRUE(answer.Is(ValueKind::Bool));
        EXPECT_EQ(answer.real, deleted);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// A store whose word names the locals (-7) but whose reference takes the target from the stack
// goes where the popped target says: here self (-1), whose variable then reads back; the
// script's own local of the same number stays as it was.
TEST(VMLocalStore, ATargetTakenFromTheStackDecidesWhereTheStoreGoes)
{
    TestWorld world;
    TestBytecode bc(R"(
.code through_stack
.locals 4
    push.e 6
    conv.i.v
    pop.v.v $#100000$ local
    push.e 4
    conv.i.v
    push.i -1
    pop.v.v $hp$ stack imm=0xfff9
    push.l.v $#100000$
    pop.v.v $kept$ global
    push.v $hp$ self
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    world.AddObject(0, "obj_stack_target"); // after the load, which resets the objects
    CInstance* self = world.Spawn(0);
    RuntimeErrorTrap trap;
    ScriptValue result = bc.Run("through_stack", self, self);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_TRUE(result.Is(ValueKind::Real));
    EXPECT_EQ(result.real, 4.0);
    ScriptValue kept = bc.Global("kept");
    EXPECT_EQ(kept.real, 6.0);
    ScriptValue_Release(&kept);
    ScriptValue_Release(&result);
}

// A body without local slots (called as a function value, so its locals object still holds the
// arguments object) stores nothing into a local: the read of that local after the store is the
// not-set error, as it is when the store runs through the general pop.
TEST(VMLocalStore, ALocalsObjectWithoutSlotsTakesNoStore)
{
    int32_t id = -1;
    if (!Function_Find("@@script_ref@@", &id)) JS_RegisterCompilerBuiltins();
    TestBytecode bc(R"(
.code slotless
.script slotless
.codeflags 1
    push.e 6
    conv.i.v
    pop.v.v $#100000$ local
    push.l.v $#100000$
    ret.v
.code caller
    push.d 0
    conv.d.v
    push.i 100000
    conv.i.v
    call.i @@script_ref@@ 1
    call.v 0
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue result = bc.Run("caller");
    ScriptValue_Release(&result);
    EXPECT_NE(trap.LastReport().find("local variable"), std::string::npos) << trap.LastReport();
    EXPECT_NE(trap.LastReport().find("not set before reading it."), std::string::npos) << trap.LastReport();
}
