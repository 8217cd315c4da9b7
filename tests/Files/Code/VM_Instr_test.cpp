// Tests of the instruction word's fields and the type sizes.
#include <gtest/gtest.h>

#include "Files/Code/VM_Instr.h"

TEST(VMInstr, TypeSizesOfTheLoaderAndTheInterpreter)
{
    const int loader[16] = {8, 4, 4, 8, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int t = 0; t < 16; ++t) EXPECT_EQ(VM_TypeSize(t), loader[t]) << t;
    EXPECT_EQ(VM_TypeSize(VMT_SECSTRING), 0);
    EXPECT_EQ(VM_OperandSizeTable[VMT_SECSTRING], 4); // the interpreter still skips its operand
}

TEST(VMInstr, WordFieldsAndInstructionSizes)
{
    uint32_t w = VM_MakeWord(VMOP_PUSH, VMT_DOUBLE, VMT_INT, 0, 0xfffe);
    EXPECT_EQ(VM_Opcode(w), VMOP_PUSH);
    EXPECT_EQ(VM_HandlerIndexOf(w), VMH_PUSH);
    EXPECT_EQ(VM_Type1(w), VMT_DOUBLE);
    EXPECT_EQ(VM_Type2(w), VMT_INT);
    EXPECT_EQ(VM_Mode(VM_MakeWord(VMOP_SET, VMT_INT, VMT_INT, VMCMP_GE)), VMCMP_GE); // mode shares the immediate's bits
    EXPECT_EQ(VM_Immediate(w), -2);
    EXPECT_EQ(VM_ImmediateU(w), 0xfffeu);
    EXPECT_EQ(VM_InstructionSize(w), 12);
    // Bit 30 clear: no operand whatever the type.
    EXPECT_EQ(VM_InstructionSize(VM_MakeWord(VMOP_CONV, VMT_DOUBLE, VMT_INT)), 4);
    // Type 15 with bit 30 set: the constant is the immediate.
    EXPECT_EQ(VM_InstructionSize(VM_MakeWord(VMOP_PUSH, VMT_INT16, 0, 0, 5)), 4);
    // pop and popv, popz and break share a handler.
    EXPECT_EQ(VM_HandlerIndexOf(VMOP_POP << 24), VM_HandlerIndexOf(VMOP_POPV << 24));
    EXPECT_EQ(VM_HandlerIndexOf(VMOP_POPZ << 24), VMH_POPZ);
    EXPECT_EQ(VM_HandlerIndexOf(uint32_t{VMOP_BREAK} << 24), VMH_BREAK);
}

TEST(VMInstr, BranchOffsetsSignExtendFrom23Bits)
{
    EXPECT_EQ(VM_BranchOffset(VM_MakeBranch(VMOP_B, 0)), 0);
    EXPECT_EQ(VM_BranchOffset(VM_MakeBranch(VMOP_B, -1)), -1);
    EXPECT_EQ(VM_BranchOffset(VM_MakeBranch(VMOP_BT, 4194303)), 4194303);
    EXPECT_EQ(VM_BranchOffset(VM_MakeBranch(VMOP_BF, -4194304)), -4194304);
    EXPECT_TRUE(VM_MakeBranch(VMOP_B, -1) & VM_WORD_BRANCH);
}

// ---- Through the loader: how far each assembled word reaches ------------------------------------

#include "Files/Code/VM_Exec.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestConsole.h"

TEST(VMInstrBytecode, OperandsFollowOnlyWordsThatAskForThem)
{
    RuntimeErrorTrap trap;
    TestBytecode bc(R"(
; popz.d has bit 30 clear: it pops the double and the next word is the next instruction.
.code no_operand
    push.d 2
    popz.d
    call.i t_probe 0
; push.e has bit 30 set and type 15: the constant is the immediate, no operand follows.
.code int16_constant
    push.e -3
    conv.i.v
    ret.v
; pop.v.v (0x45) takes its variable operand; the word after it runs next.
.code pop_operand
    push.e 9
    conv.i.v
    pop.v.v $decoded$ global
    call.i t_probe 0
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("no_operand");
    EXPECT_EQ(Probe.calls, 1);
    EXPECT_EQ(Probe.depth, 0);
    EXPECT_EQ(r.real, 7.0);
    r = bc.Run("int16_constant");
    EXPECT_EQ(r.real, -3.0);
    Probe = ProbeRecord{};
    r = bc.Run("pop_operand");
    EXPECT_EQ(Probe.calls, 1);
    EXPECT_EQ(bc.Global("decoded").real, 9.0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST(VMInstrBytecode, AWordWhoseOperandRunsPastTheBodyIsRefusedAtLoad)
{
    // "break" with an operand type (int32 instead of int16) asks for 4 more bytes.
    RuntimeErrorTrap trap;
    TestBytecode bc(".code cut\n    push.i.e 1\n    .word 0xff02ffff\n");
    EXPECT_FALSE(bc.loaded);
    std::string said = trap.LastReport() + trap.console.Text();
    EXPECT_NE(said.find("runs past the end"), std::string::npos) << said;
}
