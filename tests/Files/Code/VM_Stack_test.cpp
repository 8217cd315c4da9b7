// The interpreter's push, pop and dup instructions on variables of every target, run one
// word at a time through the handler table.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Strings.h"
#include "Files/Room/Room_Class.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestVMStack.h"
#include "tests/support/TestWorld.h"

namespace
{
using namespace testvalues;

constexpr int32_t STACK_GAME_BASE = VM_VARIABLE_GAME_BASE;

uint32_t Ref(int32_t slot, uint32_t flags = VM_REF_TARGET_IMMEDIATE | VM_REF_NO_INDEX)
{
    return static_cast<uint32_t>(slot) | flags;
}
uint32_t PushV(int32_t target) { return VM_MakeWord(VMOP_PUSH, VMT_VARIABLE, 0, 0, static_cast<uint16_t>(target)); }
uint32_t PopV(int32_t target, int valueType)
{
    return VM_MakeWord(VMOP_POP, VMT_VARIABLE, valueType, 0, static_cast<uint16_t>(target));
}
bool StackReported(const RuntimeErrorTrap& trap, const std::string& text)
{
    return trap.LastReport().find(text) != std::string::npos;
}

class VMStackOps : public ::testing::Test
{
  protected:
    TestWorld world;
};
} // namespace

TEST_F(VMStackOps, ConstantsPushInTheirStackForms)
{
    TestVMStack s;
    s.Run(VM_MakeWord(VMOP_PUSHI, VMT_INT16, 0, 0, 0xffff));
    EXPECT_EQ(s.TopTag(), VMT_INT);
    EXPECT_EQ(s.TopInt(), -1);
    s.Run(VM_MakeWord(VMOP_PUSH, VMT_INT16, 0, 0, 0xffff) | VM_WORD_OPERAND); // no operand bytes
    EXPECT_EQ(s.TopInt(), -1);
    EXPECT_EQ(s.Used(), 8);

    double d = 2.5;
    s.Run(VM_MakeWord(VMOP_PUSH, VMT_DOUBLE) | VM_WORD_OPERAND, &d);
    EXPECT_EQ(s.TopTag(), VMT_DOUBLE);
    EXPECT_EQ(s.TopDouble(), 2.5);
    s.Run(VM_MakeWord(VMOP_PUSH, VMT_UNDEFINED));
    EXPECT_EQ(s.Used(), 16); // types without a value push nothing
}

TEST_F(VMStackOps, StoresAndReadsOnSelfOtherAndGlobal)
{
    world.AddObject(0, "obj_a");
    CInstance* self = world.Spawn(0);
    CInstance* other = world.Spawn(0);
    Variable_Global_CreateObject();
    TestVMStack s;
    s.frame.self = self;
    s.frame.other = other;

    s.Double(4.5);
    s.Run(PopV(-1, VMT_DOUBLE), Ref(STACK_GAME_BASE + 2));
    s.Int(7);
    s.Run(PopV(-2, VMT_INT), Ref(STACK_GAME_BASE + 2));
    s.String("text");
    s.Run(PopV(-5, VMT_STRING), Ref(STACK_GAME_BASE + 3));
    EXPECT_EQ(s.Used(), 0);
    EXPECT_EQ(VMString_Count(), 0); // the reference moved into the global

    s.Run(PushV(-1), Ref(STACK_GAME_BASE + 2));
    EXPECT_EQ(s.TopValue().real, 4.5);
    s.Run(PushV(-2), Ref(STACK_GAME_BASE + 2));
    EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Real)); // an int32 is stored as a real
    EXPECT_EQ(s.TopValue().real, 7.0);
    s.Run(VM_MakeWord(VMOP_PUSHG, VMT_VARIABLE), Ref(STACK_GAME_BASE + 3));
    ScriptValue text = s.TopValue();
    EXPECT_STREQ(ScriptValue_GetStringText(&text), "text");
    EXPECT_EQ(s.Used(), 48);

    // The int32 form pops the value first, then its index: element 3 of self's variable 4.
    s.Bool(false); // filler under the operands
    s.Int(3);
    s.Int(5);
    s.Run(VM_MakeWord(VMOP_POP, VMT_INT, VMT_BOOL, 0, 0xffff), Ref(STACK_GAME_BASE + 4, VM_REF_TARGET_IMMEDIATE));
    s.Int(3);
    s.Run(PushV(-1), Ref(STACK_GAME_BASE + 4, VM_REF_TARGET_IMMEDIATE));
    EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Bool)); // any non-zero is true
    EXPECT_EQ(s.TopValue().real, 1.0);
    s.Bool(true);
    VM_Store<int32_t>(s.sp, -1); // a negative one too
    s.Run(PopV(-1, VMT_BOOL), Ref(STACK_GAME_BASE + 5));
    s.Run(PushV(-1), Ref(STACK_GAME_BASE + 5));
    EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Bool));
    EXPECT_EQ(s.TopValue().real, 1.0);

    // An int64 stays one in the variable form and is a real in the int32 form.
    s.Int64(int64_t{1} << 40);
    s.Run(PopV(-1, VMT_INT64), Ref(STACK_GAME_BASE + 6));
    s.Run(PushV(-1), Ref(STACK_GAME_BASE + 6));
    EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Int64));
    EXPECT_EQ(s.TopValue().i64, int64_t{1} << 40);
    s.Int64(-3);
    s.Run(VM_MakeWord(VMOP_POP, VMT_INT, VMT_INT64, 0, 0xffff), Ref(STACK_GAME_BASE + 6));
    s.Run(PushV(-1), Ref(STACK_GAME_BASE + 6));
    EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Real));
    EXPECT_EQ(s.TopValue().real, -3.0);

    // A variable declared global: the built-in (-6) and local-then-self (-8) targets store it
    // in the global object, and the built-in target reads it from there.
    RuntimeErrorTrap trap;
    Variable_Global_InitFlags();
    Variable_Global_SetDeclared(8, true);
    s.Double(11);
    s.Run(PopV(-6, VMT_DOUBLE), Ref(STACK_GAME_BASE + 8));
    s.Run(VM_MakeWord(VMOP_PUSHG, VMT_VARIABLE), Ref(STACK_GAME_BASE + 8));
    EXPECT_EQ(s.TopValue().real, 11.0);
    s.Double(12);
    s.Run(PopV(-8, VMT_DOUBLE), Ref(STACK_GAME_BASE + 8));
    s.Run(PushV(-6), Ref(STACK_GAME_BASE + 8));
    EXPECT_EQ(s.TopValue().real, 12.0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    Variable_Global_SetDeclared(8, false);
}

TEST_F(VMStackOps, TargetsFromTheStackAndInstanceIds)
{
    world.AddObject(0, "obj_a");
    CInstance* a = world.Spawn(0);
    TestVMStack s;
    s.Double(9);
    s.Int(0); // object 0 as the popped target
    s.Run(PopV(0, VMT_DOUBLE), Ref(STACK_GAME_BASE + 1, VM_REF_NO_INDEX));
    s.Run(PushV(static_cast<int32_t>(a->id - 100000)), Ref(STACK_GAME_BASE + 1, VM_REF_TARGET_IMMEDIATE | VM_REF_NO_INDEX | VM_REF_TARGET_ID));
    EXPECT_EQ(s.TopValue().real, 9.0);

    // An array container (-10) gives its element at the key truncated: 1.75 names element 1.
    ScriptValue array = Kind(ValueKind::Array);
    array.arr = ValueArray_Create(&array);
    for (int32_t i = 0; i < 3; ++i)
    {
        const ScriptValue element = Real(10.0 * (i + 1));
        ScriptValue_SetElement(&array, &element, i);
    }
    s.Value(Real(1.75)); // the key
    s.Value(array);      // the container, moved to the stack
    s.Run(PushV(-10), Ref(STACK_GAME_BASE + 1));
    EXPECT_EQ(s.TopValue().real, 20.0);
}

TEST_F(VMStackOps, ReadsThatFindNothingReportInOrder)
{
    RuntimeErrorTrap trap;
    {
        // Nobody: with the runtime flag clear the not-set message comes first.
        TestVMStack s;
        s.Run(PushV(-4), Ref(STACK_GAME_BASE + 1));
        EXPECT_TRUE(StackReported(trap, "not set before reading it.")) << trap.LastReport();
        EXPECT_EQ(s.Used(), 16);
    }
    trap.Next();
    {
        world.AddObject(1, "obj_empty");
        TestVMStack s;
        s.Run(PushV(1), Ref(STACK_GAME_BASE + 1));
        EXPECT_TRUE(StackReported(trap, "Unable to find any instance for object index '1' name 'obj_empty'"))
            << trap.LastReport();
    }
    // All instances (-3) and the targets below -14 report the missing instance at once too.
    for (int32_t target : {-3, -15})
    {
        SCOPED_TRACE(target);
        trap.Next();
        TestVMStack s;
        s.Run(PushV(target), Ref(STACK_GAME_BASE + 1));
        EXPECT_TRUE(StackReported(trap, "Unable to find any instance for object index '" + std::to_string(target) + "'"))
            << trap.LastReport();
    }
    trap.Next();
    {
        TestVMStack s;
        s.frame.self = world.Spawn(1);
        s.Run(PushV(-1), Ref(STACK_GAME_BASE + 1));
        EXPECT_TRUE(StackReported(trap, "Variable obj_empty.")) << trap.LastReport();
        EXPECT_TRUE(StackReported(trap, "not set before reading it.")) << trap.LastReport();
    }
    trap.Next();
    {
        TestVMStack s;
        s.Run(VM_MakeWord(VMOP_PUSHB, VMT_VARIABLE), Ref(BuiltinVariableCount + 5));
        EXPECT_TRUE(StackReported(trap, "DoPushBuiltin :: variable index is out of range")) << trap.LastReport();
        EXPECT_EQ(s.Used(), 16);
    }
}

TEST_F(VMStackOps, StoresThatCannotHappenReport)
{
    RuntimeErrorTrap trap;
    world.AddObject(0, "obj_a");
    world.Spawn(0);
    {
        // -3 is never a store to all instances.
        TestVMStack s;
        s.Double(1);
        s.Run(PopV(-3, VMT_DOUBLE), Ref(STACK_GAME_BASE + 1));
        EXPECT_TRUE(StackReported(trap, "Pop :: Execution Error - Variable references invalid object (-3).")) << trap.LastReport();
        EXPECT_EQ(s.Used(), 0);
    }
    trap.Next();
    {
        TestVMStack s;
        s.Double(1);
        s.Run(VM_MakeWord(VMOP_POP, VMT_DOUBLE, VMT_DOUBLE, 0, 0xffff), Ref(STACK_GAME_BASE + 1));
        EXPECT_TRUE(StackReported(trap, "Pop :: Execution Error - Instruction malformed"));
    }
    trap.Next();
    {
        TestVMStack s;
        s.Float(1);
        s.Run(PopV(-1, VMT_FLOAT), Ref(STACK_GAME_BASE + 1));
        EXPECT_TRUE(StackReported(trap, "Pop :: Execution Engine"));
    }
    trap.Next();
    {
        TestVMStack s;
        s.Value(Kind(ValueKind::Unset));
        s.Run(PopV(-5, VMT_VARIABLE), Ref(STACK_GAME_BASE + 1));
        EXPECT_TRUE(StackReported(trap, "to an invalid value")) << trap.LastReport();
    }
    trap.Next();
    {
        // An array's element by a key (-10) that no element can have.
        TestVMStack s;
        ScriptValue array = Kind(ValueKind::Array);
        array.arr = ValueArray_Create(&array);
        s.Value(Real(-1)); // the key
        s.Value(array);    // the container, moved to the stack
        s.Value(Real(2));
        s.Run(PopV(-10, VMT_VARIABLE), Ref(STACK_GAME_BASE + 1));
        EXPECT_TRUE(StackReported(trap, "Pop :: Execution Error - Variable Index [")) << trap.LastReport();
        EXPECT_EQ(s.Used(), 0);
    }
}

TEST_F(VMStackOps, LocalsAndTheLocalDeclaration)
{
    RuntimeErrorTrap trap;
    TBObjectBase* locals = TBObjectBase_Alloc(4, VALUE_KIND_UNSET, true);
    TestVMStack s;
    s.frame.locals = locals;
    s.Double(3);
    s.Run(PopV(-7, VMT_DOUBLE), Ref(STACK_GAME_BASE + 1));
    s.Run(VM_MakeWord(VMOP_PUSHL, VMT_VARIABLE), Ref(STACK_GAME_BASE + 1));
    EXPECT_EQ(s.TopValue().real, 3.0);
    EXPECT_FALSE(trap.Reported());
    s.Run(VM_MakeWord(VMOP_PUSHL, VMT_VARIABLE), Ref(STACK_GAME_BASE + 2));
    EXPECT_TRUE(StackReported(trap, "local variable")) << trap.LastReport();
    EXPECT_TRUE(StackReported(trap, "not set before reading it."));
    s.Run(VM_MakeWord(VMOP_POPZ, VMT_VARIABLE)); // drops the unset value read
    trap.Next();
    s.Run(VM_MakeWord(VMOP_POP, VMT_VARIABLE, VMT_UNDEFINED, 0, static_cast<uint16_t>(-12)), Ref(STACK_GAME_BASE + 2));
    EXPECT_EQ(locals->slots[2].kind, static_cast<uint32_t>(ValueKind::Undefined));
    // The declaration of the first slot does nothing.
    s.Double(5);
    s.Run(PopV(-7, VMT_DOUBLE), Ref(STACK_GAME_BASE));
    s.Run(VM_MakeWord(VMOP_POP, VMT_VARIABLE, VMT_UNDEFINED, 0, static_cast<uint16_t>(-12)), Ref(STACK_GAME_BASE));
    EXPECT_EQ(locals->slots[0].kind, static_cast<uint32_t>(ValueKind::Real));
    EXPECT_EQ(locals->slots[0].real, 5.0);
    TBObjectBase_Free(locals, false);
}

TEST_F(VMStackOps, DupCopiesAndSwaps)
{
    TestVMStack s;
    for (double d : {1.0, 2.0, 3.0}) s.Value(Real(d)); // 3 on top
    s.Run(VM_MakeWord(VMOP_DUP, VMT_VARIABLE, 0, 0, 0x8002)); // the third from the top
    EXPECT_EQ(s.TopValue().real, 1.0);
    EXPECT_EQ(s.Used(), 64);
    s.Run(VM_MakeWord(VMOP_DUP, VMT_VARIABLE, 0, 0, 2)); // the top three, in order
    EXPECT_EQ(s.Used(), 112);
    EXPECT_EQ(s.TopValue(0).real, 1.0);
    EXPECT_EQ(s.TopValue(1).real, 3.0);
    EXPECT_EQ(s.TopValue(2).real, 2.0);
    s.Run(VM_MakeWord(VMOP_DUP, VMT_VARIABLE, 0, 0, 0x0111)); // swaps the top two
    EXPECT_EQ(s.Used(), 112);
    EXPECT_EQ(s.TopValue(0).real, 3.0);
    EXPECT_EQ(s.TopValue(1).real, 1.0);

    TestVMStack t; // strings are copied into records of their own
    t.String("ab");
    t.Run(VM_MakeWord(VMOP_DUP, VMT_STRING));
    EXPECT_EQ(t.TopString(), "ab");
    EXPECT_EQ(VMString_Count(), 2);
    t.Run(VM_MakeWord(VMOP_POPZ, VMT_STRING));
    t.Run(VM_MakeWord(VMOP_POPZ, VMT_STRING));
    EXPECT_EQ(VMString_Count(), 0);
    EXPECT_EQ(t.Used(), 0);

    RuntimeErrorTrap trap;
    t.Int(1);
    t.Int(2);
    t.Run(VM_MakeWord(VMOP_DUP, VMT_INT, 0, 0, 0x0111));
    EXPECT_TRUE(StackReported(trap, "Argument type 2 currently unhandled by DoDup swap mode"));
}

TEST_F(VMStackOps, TheShuffleFormMovesTheTopValueUnderABlock)
{
    TestVMStack s;
    s.Int(1);
    s.Int(2);
    s.Double(9); // top, 8 bytes
    // Beneath the two int32s (2 x 4 bytes), then nothing more popped.
    s.Run(VM_MakeWord(VMOP_POP, VMT_INT16, VMT_DOUBLE, 0, 0x0002));
    EXPECT_EQ(s.TopTag(), VMT_INT);
    EXPECT_EQ(s.TopInt(), 2);
    s.Run(VM_MakeWord(VMOP_POPZ, VMT_INT));
    s.Run(VM_MakeWord(VMOP_POPZ, VMT_INT));
    EXPECT_EQ(s.TopTag(), VMT_DOUBLE);
    EXPECT_EQ(s.TopDouble(), 9.0);
}

// A block that would end inside a value (here 12 of the double's and int's 12 bytes plus
// half the double below) is refused, and nothing moves.
TEST_F(VMStackOps, TheShuffleFormNeverCutsAValueInTwo)
{
    RuntimeErrorTrap trap;
    TestVMStack s;
    s.Double(7);
    s.Int(1);
    s.Double(9); // top
    s.Run(VM_MakeWord(VMOP_POP, VMT_INT16, VMT_DOUBLE, 0, 0x0002)); // an int and half the double
    EXPECT_TRUE(StackReported(trap, "Pop :: Execution Error - Instruction malformed"));
    EXPECT_EQ(s.TopTag(), VMT_DOUBLE);
    EXPECT_EQ(s.TopDouble(), 9.0);

    // Nor may the top sink below the stack's block (here by 512 bytes with 496 left).
    TestVMStack deep;
    for (int i = 0; i < 450; ++i)
        deep.Double(i);
    trap.Next();
    deep.Run(VM_MakeWord(VMOP_POP, VMT_INT16, VMT_DOUBLE, 0, 0x8000));
    EXPECT_TRUE(StackReported(trap, "Pop :: Execution Error - Instruction malformed"));
    EXPECT_EQ(deep.Used(), 3600);

    // The bytes a sinking top uncovers hold nothing that may be read, whatever lay there before.
    TestVMStack sunk;
    sunk.Double(9);
    sunk.Value(Real(1));
    sunk.Run(VM_MakeWord(VMOP_POPZ, VMT_VARIABLE));
    sunk.Run(VM_MakeWord(VMOP_POP, VMT_INT16, VMT_DOUBLE, 0, 0xFC00)); // nothing moves; the top sinks 16 bytes
    EXPECT_EQ(sunk.Used(), 24);
    trap.Next();
    sunk.Run(VM_MakeWord(VMOP_POPZ, VMT_VARIABLE));
    EXPECT_TRUE(trap.Reported());
}

TEST_F(VMStackOps, ReadingPastTheValuesPushedIsRefused)
{
    RuntimeErrorTrap trap;
    TestVMStack s;
    s.Int(1);
    s.Run(VM_MakeWord(VMOP_POPZ, VMT_VARIABLE)); // 16 bytes asked, 4 pushed
    EXPECT_TRUE(trap.Reported());
    EXPECT_EQ(s.Used(), 4);
    trap.Next();
    s.Run(VM_MakeWord(VMOP_POPZ, VMT_STRING)); // an int32 is never read as a string reference
    EXPECT_TRUE(trap.Reported());
}

// ---- Through the loader: assembled code run by the interpreter ----------------------------------

#include "tests/support/TestAsmBytecode.h"
#ifdef PONDREL_HAVE_ASM

TEST(VMStackBytecode, PushPopAndDupAsTheGameRunsThem)
{
    TestWorld world;
    TestBytecode bc(R"(
.code push_i
    push.i.e 0xffff
    conv.i.v
    ret.v
.code dup_third
    push.e 1
    conv.i.v
    push.e 2
    conv.i.v
    push.e 3
    conv.i.v
    dup.v 0x8002
    ret.v
.code dup_three
    push.e 1
    conv.i.v
    push.e 2
    conv.i.v
    push.e 3
    conv.i.v
    dup.v 2
    pop.v.v $a$ global
    pop.v.v $b$ global
    pop.v.v $c$ global
    pop.v.v $d$ global
    ret.v
.code swap
    push.e 1
    conv.i.v
    push.e 2
    conv.i.v
    dup.v 0x0111
    pop.v.v $top$ global
    ret.v
.code bool_store
    push.i 5
    pop.i.b $flag$ global
    push.i 0
    pop.i.b $other_flag$ global
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("push_i");
    EXPECT_EQ(r.kind, static_cast<uint32_t>(ValueKind::Real));
    EXPECT_EQ(r.real, -1.0);
    EXPECT_EQ(bc.Run("dup_third").real, 1.0);

    ScriptValue beneath = bc.Run("dup_three"); // 1 2 3 1 2 3: the copies leave 3 (d) beneath
    EXPECT_EQ(bc.Global("a").real, 3.0);
    EXPECT_EQ(bc.Global("b").real, 2.0);
    EXPECT_EQ(bc.Global("c").real, 1.0);
    EXPECT_EQ(bc.Global("d").real, 3.0);
    EXPECT_EQ(beneath.real, 2.0);

    EXPECT_EQ(bc.Run("swap").real, 2.0);
    EXPECT_EQ(bc.Global("top").real, 1.0);

    bc.Run("bool_store");
    ScriptValue flag = bc.Global("flag"), off = bc.Global("other_flag");
    EXPECT_EQ(flag.kind, static_cast<uint32_t>(ValueKind::Bool));
    EXPECT_EQ(flag.real, 1.0);
    EXPECT_EQ(off.real, 0.0);
}

TEST(VMStackBytecode, TheArgumentScopeReadsTheElementItsIndexNamesAsTheStoreWritesIt)
{
    TestBytecode bc(R"(
.code caller
    push.e 0
    conv.i.v
    call.i scr_args 1
    ret.v
.code whole
    push.e 0
    conv.i.v
    call.i scr_whole 1
    ret.v
.code scr_args
.script scr_args
.arguments 1
    push.e 5
    conv.i.v
    push.i 1
    pop.v.v $#0$ -13 []
    push.e 7
    conv.i.v
    push.i 0
    pop.v.v $#0$ -13 []
    push.i 1
    push.v $#0$ -13 []
    push.i 0
    push.v $#0$ -13 []
    call.i t_sum 2
    push.d 10
    mul.d.v
    push.i 1
    push.v $#0$ -13 []
    add.v.v
    ret.v
.code scr_whole
.script scr_whole
.arguments 1
    push.e 4
    conv.i.v
    push.i 2
    pop.v.v $#0$ -13 []
    push.v $#0$ -13
    ret.v
.code past
    push.e 9
    conv.i.v
    push.e 0
    conv.i.v
    call.i scr_past 1
    ret.v
.code scr_past
.script scr_past
.arguments 1
    push.e 4
    conv.i.v
    pop.v.v $#1$ -13
    push.v $#0$ -13
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    // (5 + 7) x 10 + 5: each read gave the element its index named.
    ScriptValue r = bc.Run("caller");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(r.kind, static_cast<uint32_t>(ValueKind::Real));
    EXPECT_EQ(r.real, 125.0);
    // Without an index the read gives the whole argument: the array of three the store made.
    ScriptValue whole = bc.Run("whole");
    ASSERT_EQ(whole.kind, static_cast<uint32_t>(ValueKind::Array));
    ASSERT_TRUE(whole.arr && whole.arr->rowCount == 1);
    EXPECT_EQ(whole.arr->rows[0].length, 3);
    EXPECT_EQ(whole.arr->rows[0].values[2].real, 4.0);
    ScriptValue_Release(&whole);
    // A store past the call's arguments reaches nothing of the caller's.
    ScriptValue past = bc.Run("past");
    EXPECT_TRUE(StackReported(trap, "Unable to find any instance for argument scope '0 / 1'")) << trap.LastReport();
    ScriptValue_Release(&past);
}

TEST(VMStackBytecode, NobodyAndAllAreReportedAsTheGameRunsThem)
{
    TestWorld world;
    world.AddObject(0, "obj_a");
    CInstance* self = world.Spawn(0);
    RuntimeErrorTrap trap;
    TestBytecode bc(R"(
.code read_noone
    push.v $hp$ noone
    ret.v
.code store_all
    push.d 1
    pop.v.d $hp$ all
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    bc.Run("read_noone", self);
    EXPECT_TRUE(StackReported(trap, "Variable <unknown_object>.")) << trap.LastReport();
    EXPECT_TRUE(StackReported(trap, "not set before reading it.")) << trap.LastReport();
    trap.Next();
    bc.Run("store_all", self);
    EXPECT_TRUE(StackReported(trap, "Pop :: Execution Error - Variable references invalid object (-3).")) << trap.LastReport();
}

// The local-then-self target (-8) reads the code's local where it gives a value, and self's
// variable of the same number where it gives none: a local never set, or an element of the
// local's array that holds an unset value (a game whose unset values may be stored).
TEST(VMStackBytecode, ALocalThenSelfReadTakesSelfsVariableWhereTheLocalGivesNothing)
{
    TestWorld world;
    GameDataDescription d;
    d.general.flags |= GAMEINFO_FLAG_GENERATIONAL_GC;
    TestBytecode bc(R"(
.code local_self
.locals 3
    push.d 20
    conv.d.v
    push.i 1
    pop.v.v $#100001$ self []
    push.d 30
    conv.d.v
    pop.v.v $#100002$ self
    push.d 3
    conv.d.v
    push.i 0
    pop.v.v $#100001$ local []
    call.i t_unset 0
    push.i 1
    pop.v.v $#100001$ local []
    push.i 0
    push.v $#100001$ -8 []
    pop.v.v $from_local$ global
    push.i 1
    push.v $#100001$ -8 []
    pop.v.v $past_unset_element$ global
    push.v $#100002$ -8
    pop.v.v $past_unset_local$ global
    push.d 4
    conv.d.v
    pop.v.v $#100000$ local
    push.d 40
    conv.d.v
    pop.v.v $#100000$ self
    push.v $#100000$ -8
    pop.v.v $first_local$ global
    exit.i
)",
                    d);
    ASSERT_TRUE(bc.loaded) << bc.error;
    world.AddObject(0, "obj_a"); // after the load, which resets the objects
    CInstance* self = world.Spawn(0);
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("local_self", self);
    ScriptValue_Release(&r);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    const std::pair<const char*, double> reads[] = {
        {"from_local", 3.0}, {"past_unset_element", 20.0}, {"past_unset_local", 30.0}, {"first_local", 4.0}};
    for (const auto& [name, expected] : reads)
    {
        ScriptValue got = bc.Global(name);
        EXPECT_TRUE(got.Is(ValueKind::Real) && got.real == expected)
            << name << ": " << static_cast<int>(got.kind);
        ScriptValue_Release(&got);
    }
}

// A read from the never-set target -14 gives an unset value, which is reported as every unset
// read is unless the game lets unset values be read.
TEST(VMStackBytecode, AReadFromTheNeverSetTargetIsAnUnsetRead)
{
    const char* source = R"(
.code read_never_set
    push.v $hp$ -14
    ret.v
)";
    for (const bool silent : {false, true})
    {
        GameDataDescription d;
        if (silent) d.general.flags |= GAMEINFO_FLAG_GENERATIONAL_GC;
        TestBytecode bc(source, d);
        ASSERT_TRUE(bc.loaded) << bc.error;
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("read_never_set");
        ScriptValue_Release(&r);
        if (silent)
        {
            EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        }
        else
        {
            EXPECT_TRUE(StackReported(trap, "(100000, -2147483648) not set before reading it.")) << trap.LastReport();
        }
    }
}

// A store whose reference adds 100000 to the immediate -7 names the object 99993, not the
// code's locals: it looks for that object's instances (there are none) and the local keeps
// its value.
TEST(VMStackBytecode, AStoreToAnIdTargetNeverLandsInALocal)
{
    TestWorld world;
    TestBytecode bc(R"(
.code by_id
    push.e 1
    conv.i.v
    pop.v.v $x$ local
    push.e 4
    conv.i.v
    .word 0x4555fff9 0xe00186a0
    push.l.v $x$
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("by_id");
    EXPECT_TRUE(StackReported(trap, "Unable to find any instance for object index '99993'")) << trap.LastReport();
    if (r.kind == static_cast<uint32_t>(ValueKind::Real))
    {
        EXPECT_EQ(r.real, 1.0);
    }
    ScriptValue_Release(&r);
}

// A read of an element outside the array names the target as the reference gives it: -1 for
// self (not self's object index, 3 here), an object index as that index.
TEST(VMStackBytecode, AnIndexOutOfRangeNamesTheTargetAsReferenced)
{
    TestWorld world;
    TestBytecode bc(R"(
.code by_self
    push.e 1
    conv.i.v
    push.i 0
    pop.v.v $rows$ self []
    push.i 5
    push.v $rows$ self []
    ret.v
.code by_object
    push.e 1
    conv.i.v
    push.i 0
    pop.v.v $rows$ self []
    push.i 5
    push.v $rows$ 3 []
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    world.AddObject(3, "obj_rows"); // after the load, which resets the objects
    CInstance* self = world.Spawn(3);
    const std::pair<const char*, const char*> cases[] = {
        {"by_self", "Push :: Execution Error - Variable Index [0,5] out of range [1,1] - -1.rows("},
        {"by_object", "Push :: Execution Error - Variable Index [0,5] out of range [1,1] - 3."}};
    for (const auto& [body, report] : cases)
    {
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run(body, self, self);
        ScriptValue_Release(&r);
        EXPECT_TRUE(StackReported(trap, report)) << body << ": " << trap.LastReport();
    }
}

// A read that finds its instance and fails there (here a built-in variable that has nothing to
// give: the room's caption with no room running, in a game whose unset reads are silent)
// reports the failed get with the target, for every target form (the id read from the
// instance's own built-in variable).
TEST(VMStackBytecode, AFailedReadOfAFoundInstanceReportsTheFailedGet)
{
    const bool ownsBuiltins = BuiltinVariableCount == 0;
    if (ownsBuiltins) Variable_BuiltIn_Init(); // as the runner registers them
    {
        GameDataDescription d;
        d.general.flags |= GAMEINFO_FLAG_GENERATIONAL_GC; // unset reads give no message
        TestBytecode bc(R"(
.builtin room_caption id
.code by_object
    push.v $room_caption$ 0
    ret.v
.code by_all
    push.v $room_caption$ all
    ret.v
.code by_id
    push.v $id$ 0
    conv.v.i
    push.v $room_caption$ stack
    ret.v
)",
                        d);
        ASSERT_TRUE(bc.loaded) << bc.error;
        TestWorld world;
        world.AddObject(0, "obj_a");
        CInstance* a = world.Spawn(0);
        ASSERT_EQ(CurrentRoom, nullptr);
        struct Case
        {
            const char* body;
            std::string report;
        };
        const Case cases[] = {
            {"by_object", "Push :: Execution Error - Variable Get 0.room_caption"},
            {"by_all", "Push :: Execution Error - Variable Get -3.room_caption"},
            {"by_id", "Push :: Execution Error - Variable Get " + std::to_string(a->id) + ".room_caption"}};
        for (const Case& c : cases)
        {
            RuntimeErrorTrap trap;
            ScriptValue r = bc.Run(c.body, a);
            ScriptValue_Release(&r);
            EXPECT_TRUE(StackReported(trap, c.report)) << c.body << ": " << trap.LastReport();
        }
    }
    if (ownsBuiltins) Variable_FreeBuiltInTable();
}
#endif

// The global form of push reads the global object; a name it does not hold is reported by name
// and pushes an unset value.
TEST(VMStackBytecode, AGlobalPushOfANameNeverSetIsReportedByName)
{
    RuntimeErrorTrap trap;
    TestBytecode bc(R"(
.code read_never_set
    push.g.v $never_set_here$
    call.i t_probe 0
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("read_never_set");
    ScriptValue_Release(&r);
    EXPECT_TRUE(StackReported(trap, "global variable name 'never_set_here' index (")) << trap.LastReport();
    EXPECT_TRUE(StackReported(trap, ") not set before reading it.")) << trap.LastReport();
    EXPECT_EQ(Probe.calls, 0); // the body stopped there
}

// The delete form answers by its target: a local answers whether it holds undefined, a name
// that no scope defines is gone already, a local no scope of the chain holds and a self
// variable are never deleted, and an object that cannot be found throws.
namespace
{
void F_t_stack_undefined(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetUndefined(result);
}
} // namespace

TEST(VMStackBytecode, TheDeleteFormAnswersByItsTarget)
{
    TestWorld world;
    int32_t id = -1;
    if (!Function_Find("t_stack_undefined", &id)) Function_Add("t_stack_undefined", F_t_stack_undefined, 0, false);
    TestBytecode bc(R"(
.code local_undefined
.locals 1
    call.i t_stack_undefined 0
    pop.v.v $x$ local
    pop.v.~ $x$ local
    ret.v
.code local_holding
.locals 1
    push.d 3
    pop.v.d $x$ local
    pop.v.~ $x$ local
    ret.v
.code scope_unknown
    pop.v.~ $never_defined_anywhere$ -11
    ret.v
.code chain_unknown
    pop.v.~ $never_a_local$ -12
    ret.v
.code of_self
    push.d 3
    pop.v.d $hp$ self
    pop.v.~ $hp$ self
    ret.v
.code self_kept
    push.v $hp$ self
    ret.v
.code of_nothing
    call.i t_unset 0
    pop.v.~ $a$ -9
    call.i t_probe 0
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    world.AddObject(0, "obj_delete"); // after the load, which resets the objects
    CInstance* self = world.Spawn(0);
    RuntimeErrorTrap trap;
    const std::pair<const char*, double> answers[] = {
        {"local_undefined", 1}, {"local_holding", 0}, {"scope_unknown", 1}, {"chain_unknown", 0}, {"of_self", 0}};
    for (const auto& [code, expected] : answers)
    {
        SCOPED_TRACE(code);
        ScriptValue answer = bc.Run(code, self, self);
        EXPECT_TRUE(answer.Is(ValueKind::Bool)) << answer.kind;
        EXPECT_EQ(answer.real, expected);
        ScriptValue_Release(&answer);
    }
    ScriptValue kept = bc.Run("self_kept", self, self); // the self variable is still there
    EXPECT_TRUE(kept.Is(ValueKind::Real) && kept.real == 3.0) << kept.kind;
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    trap.Next();
    ScriptValue r = bc.Run("of_nothing", self, self);
    ScriptValue_Release(&r);
    EXPECT_TRUE(StackReported(trap, "ReferenceError: Cannot find variable to delete")) << trap.LastReport();
    EXPECT_EQ(Probe.calls, 0);
}

// The built-in target (-6) with a name not declared global reads and stores self's variable.
TEST(VMStackBytecode, TheBuiltinTargetOfANameNotDeclaredGlobalIsSelfs)
{
    TestWorld world;
    TestBytecode bc(R"(
.code through_builtin
    push.d 4
    pop.v.d $hp$ builtin
    push.v $hp$ self
    push.d 1
    pop.v.d $hp$ self
    push.v $hp$ builtin
    add.v.v
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    world.AddObject(0, "obj_builtin_target"); // after the load, which resets the objects
    CInstance* self = world.Spawn(0);
    RuntimeErrorTrap trap;
    ScriptValue r = bc.Run("through_builtin", self, self);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == 5.0) << r.kind << " " << r.real; // 4 stored, 1 read back
    ScriptValue_Release(&r);
}
