// VM_Call: the script call that has nothing rare to do, in line for the interpreter's call
// handlers (the call itself, and the fused handlers that push the last argument and call).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Code/Code_Code.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Profiler.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Script/Script_Class.h"

namespace vm_call
{
// The call record keeps the frame's locals, self and other, and its buffer and reserved, in
// the frame's order.
static_assert(offsetof(VMFrame, self) == offsetof(VMFrame, locals) + 8 &&
              offsetof(VMFrame, other) == offsetof(VMFrame, locals) + 16 &&
              offsetof(VMFrame, reserved) == offsetof(VMFrame, buffer) + 8);
static_assert(offsetof(VMCallRecord, callerSelf) == offsetof(VMCallRecord, callerLocals) + 8 &&
              offsetof(VMCallRecord, callerOther) == offsetof(VMCallRecord, callerLocals) + 16 &&
              offsetof(VMCallRecord, callerReserved) == offsetof(VMCallRecord, callerBuffer) + 8);

// Bytes a call needs free below its arguments without growing the stack.
constexpr int32_t STACK_MIN_FREE = 1024;

inline __attribute__((always_inline)) uint8_t* Top(const VMFrame* f)
{
    return f->stackBlock + f->stackSize;
}

// Tags a call record placed at record (inside the block): its first unit as the record,
// the rest as inside it. The size is fixed, so this is a few stores.
inline __attribute__((always_inline)) void TagRecord(VMFrame* f, uint8_t* record)
{
    if (record < f->lowWater) f->lowWater = record;
    uint8_t* tags = f->tags + ((record - f->stackBlock) >> 2);
    tags[0] = VM_TAG_RECORD;
    std::memset(tags + 1, VM_TAG_NONE, VM_CALL_RECORD_SIZE / 4 - 1);
}

// The body's code, handlers and position map become the frame's. With indexBuilt the body
// ran in this frame before (a caller returned to), so its index is there already.
template <bool indexBuilt = false> inline __attribute__((always_inline)) void EnterBody(VMFrame* f, CCode* body)
{
    VMBuffer* b = body->bytecode;
    // A script calling itself, and its return to itself, find the frame's fields already the
    // body's: only EnterBody writes them, from the body and its buffer.
    if (f->body == body && f->buffer == b && f->code == reinterpret_cast<const uint8_t*>(b->words)) return;
    if constexpr (!indexBuilt)
        if (__builtin_expect(!b->handlers || !b->positionMap || !b->positionHandlers || !b->nextPositions, 0))
            b->BuildIndex();
    f->body = body;
    f->buffer = b;
    f->code = reinterpret_cast<const uint8_t*>(b->words);
    f->codeSize = b->words ? (b->size & ~3) : 0;
    f->handlers = b->handlers;
    f->positionMap = b->positionMap;
    f->positionHandlers = b->positionHandlers;
    f->nextPositions = b->nextPositions;
    f->name = body->name;
    f->positionTable = body->positionTable;
    f->sourceText = body->sourceText;
}

// Writes the call record for argc arguments at sp (8-byte aligned), the caller's stack
// having ended at argumentsEnd bytes below the block's top, and makes the arguments the
// running ones. Returns the record's place, right below the arguments.
inline __attribute__((always_inline)) uint8_t* WriteRecord(VMFrame* f, uint8_t* sp, int argc, int32_t argumentsEnd)
{
    // What the record holds is read before it is written: the stores into the block cannot
    // then make the compiler read the frame's fields again.
    uint8_t* const block = f->stackBlock;
    uint8_t* const top = block + f->stackSize;
    uint8_t* const callerRecord = f->callRecord;
    uint8_t* const previousArguments = reinterpret_cast<uint8_t*>(VM_Arguments);
    const int32_t callerPosition = f->position;
    const int32_t previousArgumentCount = VM_ArgumentCount;
    uint8_t* record = sp - VM_CALL_RECORD_SIZE;
    // The record is written in place (sp is 8-byte aligned, as the record's pointers need).
    VMCallRecord* r = reinterpret_cast<VMCallRecord*>(record);
    r->callerPosition = callerPosition;
    r->previousArgumentCount = previousArgumentCount;
    r->callerRecordOffset = callerRecord ? static_cast<int32_t>(top - callerRecord) : -1;
    // Inside the block, in one unsigned compare of the distance from its start: a running
    // frame always has its block (ExecOnStack runs nothing without one), and null lies far
    // below any block, so null is outside too.
    const uintptr_t intoBlock = reinterpret_cast<uintptr_t>(previousArguments) - reinterpret_cast<uintptr_t>(block);
    r->previousArgumentsOffset =
        intoBlock < static_cast<uintptr_t>(top - block) ? static_cast<int32_t>((top - block) - intoBlock) : -1;
    r->argumentsEndOffset = argumentsEnd;
    r->callerLocalsBorrowed = f->localsBorrowed;
    // Two runs of fields that lie in the same order in both.
    std::memcpy(&r->callerLocals, &f->locals, 3 * sizeof(void*));
    std::memcpy(&r->callerBuffer, &f->buffer, 2 * sizeof(void*));
    r->callerBody = f->body;
    VM_Arguments = reinterpret_cast<ScriptValue*>(sp);
    VM_ArgumentCount = argc;
    return record;
}

// Whether a direct call (no locals object, no bound object) of script with argc arguments at
// sp has nothing but the plain steps to do (see EnterPlain); reads only. firstChecked: the
// caller has pushed the first argument (at sp) as a whole value of the running call, so only
// the ones after it are checked.
template <bool firstChecked>
inline __attribute__((always_inline)) bool PlainCall(const CScript* script, int argc, const uint8_t* sp,
                                                     const VMFrame* f)
{
    if (!script || CommandLine.trace || ProfilerActive) return false;
    const CCode* body = script->GetCode();
    if (!body) return false;
    const VMBuffer* b = body->bytecode;
    if (!b || b->size <= 0 || !b->words) return false;
    // No locals object to make, the index built, room below sp and sp 8-byte aligned.
    if (!(body->codeFlags & CODE_FLAG_NO_LOCALS) && body->localsCount > 0) return false;
    if (!b->handlers || !b->positionMap || !b->positionHandlers || !b->nextPositions) return false;
    if (sp - f->stackBlock < STACK_MIN_FREE || (reinterpret_cast<uintptr_t>(sp) & 7)) return false;
    for (int i = firstChecked ? 1 : 0; i < argc; ++i)
        if (!VM_StackHas(f, sp + 16 * i, VMT_VARIABLE)) return false;
    return true;
}

// The call of body with argc arguments at sp that PlainCall found plain: nothing to report,
// trace, grow, move, build, allocate or measure, so the call makes no function call. Returns
// the new stack pointer (the record).
inline __attribute__((always_inline)) uint8_t* EnterPlain(CCode* body, int argc, uint8_t* sp, VMFrame* f)
{
    // sp is a place in the block, never null: its offset needs no null test.
    const int32_t argumentsEnd = static_cast<int32_t>(Top(f) - (sp + 16 * argc));
    uint8_t* const record = WriteRecord(f, sp, argc, argumentsEnd);
    EnterBody<true>(f, body);
    f->position = body->startPosition;
    f->reserved = 0;
    f->callRecord = record;
    // A body without local slots gets no locals object: every local access of it finds
    // nothing either way, and the call saves an allocation.
    f->locals = nullptr;
    f->localsBorrowed = 1;
    reinterpret_cast<VMCallRecord*>(record)->calleeOwnsLocals = 0;
    TagRecord(f, record);
    f->callDepth += 1;
    return record;
}
} // namespace vm_call
