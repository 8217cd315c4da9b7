// The interpreter's control instructions: branches and their window pump, with over targets,
// the array-index break, and the decoding of words that share a handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Object/Object_Class.h"
#include "Pondrel.h"
#include "tests/support/TestBytecode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

namespace
{
uint32_t PushI(int32_t v)
{
    return VM_MakeWord(VMOP_PUSHI, VMT_INT16, 0, 0, static_cast<uint32_t>(v) & 0xffffu);
}
uint32_t Conv(int from, int to)
{
    return VM_MakeWord(VMOP_CONV, from, to);
}
uint32_t Branch(uint8_t op, int32_t words)
{
    return VM_MakeBranch(op, words);
}
const uint32_t POPZ_V = VM_MakeWord(VMOP_POPZ, VMT_VARIABLE);
const uint32_t POPZ_I = VM_MakeWord(VMOP_POPZ, VMT_INT);
const uint32_t INDEX_CHECK = VM_MakeWord(VMOP_BREAK, VMT_INT, 0, 0, 0xffff);

void RunBody(BytecodeGame& g, int32_t body, CInstance* self = nullptr)
{
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    g.Run(body, &result, self, self);
    ScriptValue_Release(&result);
}
} // namespace

TEST(VMControl, BranchesJumpRelativeToTheirOwnWord)
{
    BytecodeGame g;
    // Offset 0 jumps to itself: "bt" pops true and runs again, pops false and falls through.
    CodeWords self;
    self.Op(PushI(0)).Op(Conv(VMT_INT, VMT_BOOL)).Op(PushI(1)).Op(Conv(VMT_INT, VMT_BOOL));
    self.Op(Branch(VMOP_BT, 0)).Call(g.probe, 0);
    int32_t toItself = g.AddCode("to_itself", self);
    // Offset -1 goes to the word before: 0 -> 2 -> 1 (probe) -> exit.
    CodeWords back;
    back.Op(Branch(VMOP_B, 4)).Call(g.probe, 0).Op(VM_MakeWord(VMOP_EXIT)).Op(Branch(VMOP_B, -1));
    int32_t backOne = g.AddCode("back_one", back);
    ASSERT_TRUE(g.Load());
    VM_BranchCount = 0;
    RunBody(g, toItself);
    EXPECT_EQ(VM_BranchCount, 2u);
    EXPECT_EQ(Probe.depth, 0); // both bools were popped
    Probe = ProbeRecord{};
    RunBody(g, backOne);
    EXPECT_EQ(Probe.calls, 0); // "b -1" from word 4 lands on the exit at word 3
    EXPECT_EQ(VM_BranchCount, 4u);
}

TEST(VMControl, ConditionalBranchesPopTheirBoolEitherWay)
{
    BytecodeGame g;
    std::vector<int32_t> bodies;
    for (uint8_t op : {VMOP_BT, VMOP_BF})
        for (int value : {0, 1})
        {
            CodeWords c;
            c.Call(g.one, 0).Op(PushI(value)).Op(Conv(VMT_INT, VMT_BOOL)).Op(Branch(op, 1)).Call(g.probe, 0);
            bodies.push_back(g.AddCode("cond" + std::to_string(bodies.size()), c));
        }
    ASSERT_TRUE(g.Load());
    for (int32_t body : bodies)
    {
        Probe = ProbeRecord{};
        RunBody(g, body);
        EXPECT_EQ(Probe.calls, 1);
        EXPECT_EQ(Probe.depth, 16) << body; // only t_one's value is left
    }
}

TEST(VMControl, EveryBranch4096PumpsTheWindowMessages)
{
    BytecodeGame g;
    // while (t_countdown()) {}: one "bt" per turn, taken or not.
    CodeWords loop;
    loop.Call(g.countdown, 0).Op(Conv(VMT_VARIABLE, VMT_BOOL)).Op(Branch(VMOP_BT, -3));
    int32_t body = g.AddCode("spin", loop);
    ASSERT_TRUE(g.Load());
    Window_PostQuit(); // the pump, when it runs, reports the quit
    Runner.quitReceived = false;
    VM_BranchCount = 0;
    Probe.countdown = 4094; // 4095 branches
    RunBody(g, body);
    EXPECT_EQ(VM_BranchCount, 4095u);
    EXPECT_FALSE(Runner.quitReceived);
    Probe.countdown = 0; // one more
    RunBody(g, body);
    EXPECT_TRUE(Runner.quitReceived);
    Window_ResetQuit();
    Runner = RunnerGlobals{};
}

TEST(VMControl, WithVisitsItsTargetsInstances)
{
    BytecodeGame g;
    // with (target) t_probe();
    auto withBody = [&](int32_t target) {
        CodeWords c;
        c.Op(PushI(target)).Op(Branch(VMOP_PUSHENV, 4)).Call(g.probe, 0).Op(POPZ_V).Op(Branch(VMOP_POPENV, -3));
        c.Call(g.probe, 0); // after the block: self is back
        return c;
    };
    int32_t all = g.AddCode("with_all", withBody(VM_TARGET_ALL));
    int32_t parent = g.AddCode("with_parent", withBody(0));
    int32_t missing = g.AddCode("with_missing", withBody(30000)); // 100000 + 30000 below: no such id
    int32_t nobody = g.AddCode("with_nobody", withBody(VM_TARGET_NOONE));
    ASSERT_TRUE(g.Load());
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
    RunBody(g, all, runner);
    ASSERT_EQ(Probe.selves.size(), 4u);
    EXPECT_EQ(Probe.selves, (std::vector<CInstance*>{c, b, a, runner}));
    EXPECT_EQ(Probe.depth, 0); // the record is gone

    Probe = ProbeRecord{};
    RunBody(g, parent, runner);
    ASSERT_EQ(Probe.selves.size(), 3u); // the child's instance too
    EXPECT_EQ(Probe.selves.back(), runner);
    EXPECT_NE(std::find(Probe.selves.begin(), Probe.selves.end() - 1, a), Probe.selves.end() - 1);
    EXPECT_NE(std::find(Probe.selves.begin(), Probe.selves.end() - 1, b), Probe.selves.end() - 1);

    for (int32_t body : {missing, nobody})
    {
        Probe = ProbeRecord{};
        RunBody(g, body, runner);
        EXPECT_EQ(Probe.selves, (std::vector<CInstance*>{runner})) << body;
        EXPECT_EQ(Probe.depth, 0);
    }
}

TEST(VMControl, GlobalAndLocalCannotBeWithTargets)
{
    for (int32_t target : {VM_TARGET_GLOBAL, VM_TARGET_LOCAL})
    {
        BytecodeGame g;
        CodeWords c;
        c.Op(PushI(target)).Op(Branch(VMOP_PUSHENV, 1)).Op(Branch(VMOP_POPENV, 0));
        int32_t body = g.AddCode("with_bad", c);
        ASSERT_TRUE(g.Load());
        RuntimeErrorTrap trap;
        RunBody(g, body);
        EXPECT_NE(trap.LastReport().find(target == VM_TARGET_GLOBAL ? "Cannot use global in with statement"
                                                                    : "Cannot use local in with statement"),
                  std::string::npos)
            << trap.LastReport();
    }
}

// Off until the loader and this body agree on the operand of the index-check word.
TEST(VMControl, DISABLED_IndexCheckAndPopzShareAHandler)
{
    BytecodeGame g;
    // "break" 0xffff looks at the index without popping it; "popz" of the same type pops.
    int32_t fine = g.AddCode("fine", CodeWords().Op(PushI(31999)).Op(INDEX_CHECK).Call(g.probe, 0));
    int32_t popped = g.AddCode("popped", CodeWords().Op(PushI(31999)).Op(POPZ_I).Call(g.probe, 0));
    int32_t tooLarge = g.AddCode("too_large", CodeWords().Op(PushI(32000)).Op(INDEX_CHECK));
    int32_t negative = g.AddCode("negative", CodeWords().Op(PushI(-1)).Op(INDEX_CHECK));
    ASSERT_TRUE(g.Load());
    RunBody(g, fine);
    EXPECT_EQ(Probe.depth, 4);
    RunBody(g, popped);
    EXPECT_EQ(Probe.depth, 0);
    {
        RuntimeErrorTrap trap;
        RunBody(g, tooLarge);
        EXPECT_NE(trap.LastReport().find("Array index must be < 32000"), std::string::npos) << trap.LastReport();
    }
    {
        RuntimeErrorTrap trap;
        RunBody(g, negative);
        EXPECT_NE(trap.LastReport().find("Array index must be positive"), std::string::npos) << trap.LastReport();
    }
}

TEST(VMControl, CheckedReadOfAnObjectWithoutInstancesNamesTheObject)
{
    TestWorld world;
    world.AddObject(3, "obj_nobody_here");
    RuntimeErrorTrap trap;
    ScriptValue out;
    ScriptValue_SetUndefined(&out);
    Variable_GetChecked(3, VM_VARIABLE_GAME_BASE + 1, VM_NO_ARRAY_INDEX, &out);
    EXPECT_NE(trap.LastReport().find("Unable to find any instance for object index '3' name 'obj_nobody_here'"),
              std::string::npos)
        << trap.LastReport();
}
