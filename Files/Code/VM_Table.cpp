// VM_Table: the interpreter's handler table, one entry per handler index of the word.
#include "Files/Code/VM_Exec.h"

const VMHandler VM_HandlerTable[VMH_COUNT] = {
    VM_NoHandler, // VMH_PUSH: push, pushv
    VM_NoHandler, // VMH_PUSHLOCAL: push.l
    VM_NoHandler, // VMH_PUSHGLOBAL: push.g
    VM_NoHandler, // VMH_PUSHBUILTIN: push.b
    VM_NoHandler, // VMH_PUSHI: push.i
    VM_NoHandler, // VMH_POP: pop, popv
    VM_NoHandler, // VMH_DUP: dup
    VM_NoHandler, // VMH_CONV: conv
    VM_NoHandler, // VMH_MUL: mul
    VM_NoHandler, // VMH_DIV: div
    VM_NoHandler, // VMH_REM: rem
    VM_NoHandler, // VMH_MOD: mod
    VM_NoHandler, // VMH_ADD: add
    VM_NoHandler, // VMH_SUB: sub
    VM_NoHandler, // VMH_AND: and
    VM_NoHandler, // VMH_OR: or
    VM_NoHandler, // VMH_XOR: xor
    VM_NoHandler, // VMH_NEG: neg
    VM_NoHandler, // VMH_NOT: not
    VM_NoHandler, // VMH_SHL: shl
    VM_NoHandler, // VMH_SHR: shr
    VM_NoHandler, // VMH_SET: set
    VM_NoHandler, // VMH_BRANCH: b
    VM_NoHandler, // VMH_BRANCHTRUE: bt
    VM_NoHandler, // VMH_BRANCHFALSE: bf
    VM_NoHandler, // VMH_CALL: call
    VM_NoHandler, // VMH_PUSHENV: pushenv
    VM_NoHandler, // VMH_POPENV: popenv
    VM_NoHandler, // VMH_RET: ret
    VM_NoHandler, // VMH_EXIT: exit
    VM_NoHandler, // VMH_POPZ: popz
    VM_NoHandler, // VMH_BREAK: break (the popz handler, told apart by the opcode byte)
};
