// VM_Instr: the bytecode instruction set: the instruction word, its data types, operands,
// variable references, branch offsets and the indices of the 32 instruction handlers.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------
// The instruction word (little-endian, 32 bits; every instruction starts on a multiple of 4).
//   bits 24-31 opcode byte; its low 5 bits index the handler table
//   bit 30     an operand follows the word
//   bit 31     single-type flag (text form only)
//   bit 29     branch flag: bits 0-22 hold a signed word count
//   bits 16-19 type 1, bits 20-23 type 2, bits 8-11 mode (comparison kind for set)
//   bits 0-15  immediate
// ---------------------------------------------------------------------------------------

constexpr uint32_t VM_WORD_OPERAND = 0x40000000u;
constexpr uint32_t VM_WORD_SINGLE_TYPE = 0x80000000u;
constexpr uint32_t VM_WORD_BRANCH = 0x20000000u;

// Opcode bytes with a mnemonic; every other byte prints as "unknown".
enum VMOpcode : uint8_t
{
    VMOP_POPV = 0x05,
    VMOP_CONV = 0x07,
    VMOP_MUL = 0x08,
    VMOP_DIV = 0x09,
    VMOP_REM = 0x0a,
    VMOP_MOD = 0x0b,
    VMOP_ADD = 0x0c,
    VMOP_SUB = 0x0d,
    VMOP_AND = 0x0e,
    VMOP_OR = 0x0f,
    VMOP_XOR = 0x10,
    VMOP_NEG = 0x11,
    VMOP_NOT = 0x12,
    VMOP_SHL = 0x13,
    VMOP_SHR = 0x14,
    VMOP_SET = 0x15,
    VMOP_POP = 0x45,
    VMOP_PUSHV = 0x80,
    VMOP_PUSHI = 0x84,
    VMOP_DUP = 0x86,
    VMOP_CALLV = 0x99, // call of a function value taken from the stack
    VMOP_RET = 0x9c,
    VMOP_EXIT = 0x9d,
    VMOP_POPZ = 0x9e,
    VMOP_B = 0xb6,
    VMOP_BT = 0xb7,
    VMOP_BF = 0xb8,
    VMOP_PUSHENV = 0xba,
    VMOP_POPENV = 0xbb,
    VMOP_PUSH = 0xc0,
    VMOP_PUSHL = 0xc1,
    VMOP_PUSHG = 0xc2,
    VMOP_PUSHB = 0xc3,
    VMOP_CALL = 0xd9, // call with a function id operand
    VMOP_BREAK = 0xff,
};

// Handler table indices: bits 24-28 of the word. Only the index decides what runs.
enum VMHandlerIndex : int
{
    VMH_PUSH = 0, // push, pushv
    VMH_PUSHLOCAL = 1,
    VMH_PUSHGLOBAL = 2,
    VMH_PUSHBUILTIN = 3,
    VMH_PUSHI = 4,
    VMH_POP = 5, // pop, popv
    VMH_DUP = 6,
    VMH_CONV = 7,
    VMH_MUL = 8,
    VMH_DIV = 9,
    VMH_REM = 10,
    VMH_MOD = 11,
    VMH_ADD = 12,
    VMH_SUB = 13,
    VMH_AND = 14,
    VMH_OR = 15,
    VMH_XOR = 16,
    VMH_NEG = 17,
    VMH_NOT = 18,
    VMH_SHL = 19,
    VMH_SHR = 20,
    VMH_SET = 21,
    VMH_BRANCH = 22,
    VMH_BRANCHTRUE = 23,
    VMH_BRANCHFALSE = 24,
    VMH_CALL = 25,
    VMH_PUSHENV = 26,
    VMH_POPENV = 27,
    VMH_RET = 28,
    VMH_EXIT = 29,
    VMH_POPZ = 30,
    VMH_BREAK = 31, // same handler as popz, told apart by the opcode byte 0xff
    VMH_COUNT = 32,
};

// Data types (4-bit codes).
enum VMType : uint8_t
{
    VMT_DOUBLE = 0,
    VMT_FLOAT = 1,
    VMT_INT = 2,
    VMT_INT64 = 3,
    VMT_BOOL = 4,
    VMT_VARIABLE = 5,
    VMT_STRING = 6,
    VMT_SECSTRING = 7, // a string of the debugger's secondary table
    VMT_DELETE = 8,
    VMT_UNDEFINED = 9,
    VMT_INT16 = 15, // the constant is the word's immediate; pushed as int32
};

// Bytes that follow the word, by type 1, when bit 30 is set.
inline constexpr uint8_t VM_OperandSizeTable[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};

// Bytes a value of the type occupies on the operand stack (int16 pushes a 4-byte int32). A
// string slot holds a 4-byte handle of its shared string (VM_Strings), as does the
// secondary string once pushed.
inline constexpr uint8_t VM_StackSizeTable[16] = {8, 4, 4, 8, 4, 16, 4, 4, 0, 0, 0, 0, 0, 0, 0, 4};

// Bytes a typed value of the type takes when it is read off the stack as a value: the
// secondary string, delete and the empty types take none.
inline constexpr uint8_t VM_ReadSizeTable[16] = {8, 4, 4, 8, 4, 16, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Operand size used by the loader's bytecode walks: 8 for double and int64, 4 for float,
// int32, bool, variable and string, 0 for every other code (the secondary string included).
constexpr int VM_TypeSize(int type)
{
    switch (type)
    {
    case VMT_DOUBLE:
    case VMT_INT64:
        return 8;
    case VMT_FLOAT:
    case VMT_INT:
    case VMT_BOOL:
    case VMT_VARIABLE:
    case VMT_STRING:
        return 4;
    default:
        return 0;
    }
}

// Field accessors of an instruction word.
constexpr uint8_t VM_Opcode(uint32_t word) { return static_cast<uint8_t>(word >> 24); }
constexpr int VM_HandlerIndexOf(uint32_t word) { return static_cast<int>((word >> 24) & 31u); }
constexpr bool VM_HasOperand(uint32_t word) { return (word & VM_WORD_OPERAND) != 0; }
constexpr int VM_Type1(uint32_t word) { return static_cast<int>((word >> 16) & 15u); }
constexpr int VM_Type2(uint32_t word) { return static_cast<int>((word >> 20) & 15u); }
constexpr int VM_Mode(uint32_t word) { return static_cast<int>((word >> 8) & 15u); }
constexpr int32_t VM_Immediate(uint32_t word) { return static_cast<int16_t>(word & 0xffffu); } // signed
constexpr uint32_t VM_ImmediateU(uint32_t word) { return word & 0xffffu; }
// Bytes of the instruction: the word and, with bit 30, the operand of type 1.
constexpr int VM_InstructionSize(uint32_t word)
{
    return 4 + (VM_HasOperand(word) ? VM_OperandSizeTable[VM_Type1(word)] : 0);
}
// Branch offset in words, sign-extended from 23 bits; the target is the branch word's own
// position plus 4 times the offset.
constexpr int32_t VM_BranchOffset(uint32_t word)
{
    // Bits 0-22 moved to the top and shifted back arithmetically: the sign is bit 22's.
    return static_cast<int32_t>(word << 9) >> 9;
}

// Builds a word from its fields (the assembler and tests).
constexpr uint32_t VM_MakeWord(uint8_t opcode, int type1 = 0, int type2 = 0, int mode = 0, uint32_t immediate = 0) // mode and immediate share bits 8-11
{
    return (static_cast<uint32_t>(opcode) << 24) | ((static_cast<uint32_t>(type2) & 15u) << 20) |
           ((static_cast<uint32_t>(type1) & 15u) << 16) | ((static_cast<uint32_t>(mode) & 15u) << 8) |
           (immediate & 0xffffu);
}
constexpr uint32_t VM_MakeBranch(uint8_t opcode, int32_t offsetWords)
{
    return (static_cast<uint32_t>(opcode) << 24) | (static_cast<uint32_t>(offsetWords) & 0x7fffffu);
}

// ---------------------------------------------------------------------------------------
// Variable references (the 4-byte operand of instructions that read or write a variable).
// ---------------------------------------------------------------------------------------
constexpr uint32_t VM_REF_SLOT_MASK = 0x0fffffffu;
constexpr uint32_t VM_REF_NOT_DELETABLE = 1u << 28; // a store clears flag bit 1 of the value
constexpr uint32_t VM_REF_TARGET_IMMEDIATE = 1u << 29; // else an int32 target is popped
constexpr uint32_t VM_REF_TARGET_ID = 1u << 30;        // 100000 is added to the target
constexpr uint32_t VM_REF_NO_INDEX = 1u << 31;         // else an int32 array index is popped

constexpr int32_t VM_VARIABLE_GAME_BASE = 100000; // slots from here are game variables
constexpr int32_t VM_NO_ARRAY_INDEX = static_cast<int32_t>(0x80000000u);

constexpr int32_t VM_RefSlot(uint32_t ref) { return static_cast<int32_t>(ref & VM_REF_SLOT_MASK); }

// Targets of variable accesses and `with` beyond the usual -1 .. -5 and -7.
enum VMTarget : int32_t
{
    VM_TARGET_SELF = -1,
    VM_TARGET_OTHER = -2,
    VM_TARGET_ALL = -3,
    VM_TARGET_NOONE = -4,
    VM_TARGET_GLOBAL = -5,
    VM_TARGET_BUILTIN = -6,   // a name declared global reads the global, else self
    VM_TARGET_LOCAL = -7,
    VM_TARGET_LOCAL_SELF = -8, // local, then self
    VM_TARGET_STACK_OBJECT = -9,
    VM_TARGET_STACK_KEY = -10, // an object and a key taken from the stack
    VM_TARGET_GLOBAL_CHAIN = -11,
    VM_TARGET_LOCAL_CHAIN = -12,
    VM_TARGET_ARGUMENTS = -13,
    VM_TARGET_UNSET = -14,
};

// Comparison kinds of `set` (the mode field).
enum VMCompare : int
{
    VMCMP_LT = 1,
    VMCMP_LE = 2,
    VMCMP_EQ = 3,
    VMCMP_NE = 4,
    VMCMP_GE = 5,
    VMCMP_GT = 6,
    // 7 .. 10 relational comparison of the object runtime, 11 the `in` test,
    // 12/13 loose (in)equality, 14/15 strict (in)equality.
    VMCMP_IN = 11,
    VMCMP_LOOSE_EQ = 12,
    VMCMP_LOOSE_NE = 13,
    VMCMP_STRICT_EQ = 14,
    VMCMP_STRICT_NE = 15,
};

// `call` ids: below 100000 built-ins, from 100000 scripts (id - 100000), 499999 the
// script_execute form, from 500000 extension functions.
constexpr int32_t VM_CALL_SCRIPT_BASE = 100000;
constexpr int32_t VM_CALL_SCRIPT_EXECUTE = 499999;
constexpr int32_t VM_CALL_EXTENSION_BASE = 500000;

// The word that replaces an instruction where the debugger stops.
constexpr uint32_t VM_BREAK_WORD = 0xff0f0000u;
