// VM_Table: the interpreter's handler table, one entry per handler index of the word.
#include "Files/Code/VM_Exec.h"

const VMHandler VM_HandlerTable[VMH_COUNT] = {
    DoPush, // VMH_PUSH: push, pushv
    DoPushLocal, // VMH_PUSHLOCAL: push.l
    DoPushGlobal, // VMH_PUSHGLOBAL: push.g
    DoPushBuiltin, // VMH_PUSHBUILTIN: push.b
    DoPushI, // VMH_PUSHI: push.i
    DoPop, // VMH_POP: pop, popv
    DoDup, // VMH_DUP: dup
    DoConv, // VMH_CONV: conv
    DoMul, // VMH_MUL: mul
    DoDiv, // VMH_DIV: div
    DoRem, // VMH_REM: rem
    DoMod, // VMH_MOD: mod
    DoAdd, // VMH_ADD: add
    DoSub, // VMH_SUB: sub
    DoAnd, // VMH_AND: and
    DoOr, // VMH_OR: or
    DoXor, // VMH_XOR: xor
    DoNeg, // VMH_NEG: neg
    DoNot, // VMH_NOT: not
    DoShl, // VMH_SHL: shl
    DoShr, // VMH_SHR: shr
    DoSet, // VMH_SET: set
    DoBranch, // VMH_BRANCH: b
    DoBranchTrue, // VMH_BRANCHTRUE: bt
    DoBranchFalse, // VMH_BRANCHFALSE: bf
    DoCall, // VMH_CALL: call
    DoPushEnv, // VMH_PUSHENV: pushenv
    DoPopEnv, // VMH_POPENV: popenv
    DoRet, // VMH_RET: ret
    DoExit, // VMH_EXIT: exit
    DoPopNull, // VMH_POPZ: popz
    DoPopNull, // VMH_BREAK: break (the popz handler, told apart by the opcode byte)
};
