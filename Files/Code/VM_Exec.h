// VM_Exec: the interpreter's global state and the runtime-error entry of game code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Code/VM_Instr.h"

class CCode;
class CInstance;
class TBObjectBase;
class VMBuffer;
struct ScriptStackFrame;
struct ScriptValue;
struct VMFrame;

// An instruction handler: receives the word, the stack pointer, the operand (the word after
// the instruction word) and the frame; returns the new stack pointer.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// The handler table, indexed by bits 24-28 of the word (VMHandlerIndex).
extern const VMHandler VM_HandlerTable[VMH_COUNT];

// One running VM_ExecCode. The operand stack is 4-byte aligned only: handlers read and
// write its values through VM_Load and VM_Store. It grows toward lower addresses inside
// [stackBlock, stackBlock + stackSize); every 4-byte unit of it carries a tag in tags (the
// type of the value that starts there, VM_TAG_NONE inside a value) so that a value is read
// only as what was pushed.
struct VMFrame
{
    VMFrame* inner;            // frame of a nested VM_ExecCode started from this one
    uint8_t* stackBlock;
    int32_t localsBorrowed;    // 1: the locals object belongs to the caller
    TBObjectBase* locals;      // "Locals", or null
    CInstance* self;
    CInstance* other;
    ScriptValue* arguments;    // the outermost call's arguments, copied to the block's top
    int32_t argumentCount;
    const uint8_t* code;       // the running body's code
    uint8_t* callRecord;       // the running call's record on the operand stack
    VMBuffer* buffer;
    intptr_t reserved;         // saved and restored with each call; 0 when a call starts
    const char* name;
    VMBuffer* positionTable;
    const char* sourceText;
    int32_t stackSize;         // bytes of the block (32768 at first)
    int32_t position;          // byte offset of the next instruction word
    int32_t instructionNumber; // index of the next instruction in handlers
    int32_t callDepth;         // script calls running inside this frame
    int32_t codeSize;
    int32_t mark;              // byte offset of the instruction being executed
    VMHandler* handlers;
    int32_t* positionMap;
    VMFrame* outer;
    CCode* body;               // the running code body
    ScriptStackFrame* scriptStack; // the script stack when the frame started (the call stack's order)
    uint8_t* tags;             // one tag per 4-byte unit of the block
    int32_t aborted;           // a fatal error: every call of the frame ends
    uint8_t* sp;               // the stack pointer, saved while code outside the loop runs
    VMHandler* positionHandlers; // the running body's handler per word position
    const int32_t* nextPositions; // the running body's position after the instruction at each word
    uint8_t* lowWater;         // the lowest unit given a tag so far: every tag below it is VM_TAG_NONE
};

// A script call's record on the operand stack, directly below the callee's arguments.
// Offsets, not addresses, locate the caller's record and argument pointer so that the
// stack can move.
struct VMCallRecord
{
    int32_t callerPosition;
    int32_t previousArgumentCount;
    int32_t callerRecordOffset;   // from the top of the block; -1 for none
    int32_t previousArgumentsOffset; // from the top of the block; -1 for none
    int32_t argumentsEndOffset;   // the caller's stack pointer before it pushed the arguments
    int32_t callerLocalsBorrowed;
    // The next five in the order of the frame's fields they keep (locals, self, other, and
    // buffer, reserved), so that they are copied a run at a time.
    TBObjectBase* callerLocals;
    CInstance* callerSelf;
    CInstance* callerOther;
    VMBuffer* callerBuffer;       // null in the base record
    intptr_t callerReserved;
    CCode* callerBody;            // the caller's name, position table and source text come from it
    int32_t calleeOwnsLocals;
    int32_t spare;
};
constexpr int VM_CALL_RECORD_SIZE = static_cast<int>((sizeof(VMCallRecord) + 15) & ~size_t{15});

// Nested VM_ExecCode runs allowed before the run is refused as a stack overflow.
constexpr int VM_MAX_NESTED_FRAMES = 128;
// The largest an operand stack may grow to (script calls deeper than this overflow).
constexpr int32_t VM_MAX_STACK_SIZE = 16 * 1024 * 1024;

// Exceptions: the innermost call of the frame that has a try record, with its call record
// and the handler position (the catch, else the finally); false when no call has one.
bool VM_FindTryHandler(VMFrame* frame, uint8_t** record, int32_t* position);
// After code outside the loop threw: the handling frame pops its calls down to the handler's,
// cuts its stack back, pushes the exception and goes on at the handler; any other frame
// ends all its calls. Returns the new stack pointer.
uint8_t* VM_UnwindToHandler(VMFrame* frame, uint8_t* sp);
// A handler was found for a throw: the running frame and every frame out to the handling one
// stop after the instruction they are in, so that the loop of each moves to the handler (or
// ends its calls) before another instruction runs, wherever in the instruction the throw was.
void VM_StopFramesForHandler(VMFrame* handling);
// The frame (none: nothing) stops after the instruction it is in, as after one of its own
// errors: while errors are captured it only ends its current call, otherwise all of its calls.
void VM_StopFrame(VMFrame* frame);

// Script calls inside the loop and their return.
class CScript;
uint8_t* VM_CallScript(CScript* script, int argc, uint8_t* sp, VMFrame* frame, TBObjectBase* locals,
                       TBObjectBase* bound);
uint8_t* VM_PopFrame(uint8_t* sp, VMFrame* frame);
// Makes sure at least 1024 bytes are free below sp, moving the stack into a block 16 KB
// larger when not; returns the moved stack pointer (null when the stack may not grow).
uint8_t* VM_GrowStack(uint8_t* sp, VMFrame* frame);
// The break instruction's service (array-index check, debugger break).
uint8_t* VM_Break(uint32_t word, uint8_t* sp, VMFrame* frame, bool rewind);
// Jumps: the position becomes the branch word's position plus 4 x offset.
inline void VM_Jump(VMFrame* frame, uint32_t word)
{
    frame->position = frame->mark + 4 * VM_BranchOffset(word);
}
// The `with` iteration of compiled code. VM_WithBegin saves self and other in the record and
// makes the first instance to visit self (other the saved self); it returns how many
// instances are visited (-1 for -4, -5 and -7, which run nothing). VM_WithNext makes the
// next one self (false when none is left); VM_WithEnd frees the array and restores both.
struct VMWithState
{
    CInstance* savedSelf;
    CInstance* savedOther;
    CInstance** instances; // the rest, visited from the end back (null when none)
    int32_t cursor;        // entries of instances still to visit
};
int32_t VM_WithBegin(VMWithState* record, CInstance** self, CInstance** other, int32_t target);
bool VM_WithNext(VMWithState* record, CInstance** self);
void VM_WithEnd(VMWithState* record, CInstance** self, CInstance** other);
// The instances a `with` over target (-3, an object index or an instance id) visits, in
// the order collected (they are visited from the last): live ones only, each once.
void VM_CollectWithInstances(int32_t target, CInstance* self, CInstance* other, CInstance*** out, int32_t* count);

// The guarded variable read of compiled code: reads through the target and raises the
// runtime error that names what failed.
void Variable_GetChecked(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* out);
// Calls built-in id with the n values on top of the stack; its result takes their place.
uint8_t* VM_CallBuiltinById(int32_t id, int n, uint8_t* sp, VMFrame* frame);
// A new locals object with count unset slots.
TBObjectBase* VM_NewLocalsObject(int32_t count);
// Frees a locals object the collector no longer tracks (nothing for null).
void VM_FreeLocalsObject(TBObjectBase* locals);
// Counters: branches executed (the window is pumped every 4096th) and returns.
extern uint32_t VM_BranchCount;
extern uint32_t VM_ReturnCount;
// The interpreter's start ("VM Init") and its reset for a relaunch or a test.
void VM_Init();
void VM_Reset();
// Nested VM_ExecCode runs under way.
int32_t VM_FrameDepth();

// The innermost running frame (null outside the interpreter).
extern VMFrame* VM_CurrentFrame;

// Stack tags: the data type codes 0-15 (VMType) for typed values, and these.
constexpr uint8_t VM_TAG_NONE = 0xff;   // inside a value, or free
constexpr uint8_t VM_TAG_RECORD = 0x80; // a call record
constexpr uint8_t VM_TAG_WITH = 0x81;   // a `with` record (VMWithRecord)

// The record `pushenv` leaves for `popenv`: the saved self and other and the instances
// still to visit (array, visited from its end back; null when none remain).
struct VMWithRecord
{
    CInstance* savedSelf;
    CInstance* savedOther;
    CInstance** instances;
    int32_t remaining;
    int32_t spare;
};
constexpr int VM_WITH_RECORD_SIZE = static_cast<int>((sizeof(VMWithRecord) + 3) & ~size_t{3});

// Releases every value (and frees every `with` record's array) in [from, to) of the stack.
void VM_ReleaseStackRange(VMFrame* frame, uint8_t* from, uint8_t* to);

// Interpreter runtime error: sets RuntimeErrorPending; while errors are captured the body
// stops (its position moves to the end of the code), otherwise the report is fatal and
// the process exits with code -1.
void VM_FrameError(VMFrame* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Checked operand-stack access for handlers. VM_StackPush makes room for bytes below sp
// (reporting "stack overflow" and returning null when the block has no room), tags the
// new value with type and returns the new stack pointer. VM_StackCheck tells whether the
// value at sp was pushed as type (reporting the mismatch when not).
// The common cases (room on the stack, the exact tag) run inline; the rest, with every
// message, in the Slow forms.
uint8_t* VM_StackPushSlow(VMFrame* frame, uint8_t* sp, int bytes, uint8_t type);
bool VM_StackCheckSlow(VMFrame* frame, const uint8_t* sp, uint8_t type);
inline __attribute__((always_inline)) uint8_t* VM_StackPush(VMFrame* frame, uint8_t* sp, int bytes, uint8_t type)
{
    if (bytes > 0 && frame->tags && sp - frame->stackBlock >= bytes && sp <= frame->stackBlock + frame->stackSize)
    {
        sp -= bytes;
        if (sp < frame->lowWater) frame->lowWater = sp;
        uint8_t* tags = frame->tags + ((sp - frame->stackBlock) >> 2);
        tags[0] = type;
        for (int i = 1; i < ((bytes + 3) >> 2); ++i) tags[i] = 0xff;
        return sp;
    }
    return VM_StackPushSlow(frame, sp, bytes, type);
}
// Pushes a 16-byte value (a copy of value; ownership moves to the stack); on overflow the
// error is reported and sp comes back unchanged.
inline __attribute__((always_inline)) uint8_t* VM_PushValue(VMFrame* frame, uint8_t* sp, const ScriptValue* value)
{
    uint8_t* at = VM_StackPush(frame, sp, 16, VMT_VARIABLE);
    if (!at) return sp;
    std::memcpy(at, value, 16);
    return at;
}
// Whether the value at sp was pushed as exactly type (a data type code) and lies inside
// the running call's values; reports nothing.
inline __attribute__((always_inline)) bool VM_StackHas(const VMFrame* frame, const uint8_t* sp, uint8_t type)
{
    if (type > 15 || !frame->tags || sp < frame->stackBlock) return false;
    const uint8_t* limit = frame->callRecord ? frame->callRecord : frame->stackBlock + frame->stackSize;
    return sp < limit && sp + VM_StackSizeTable[type] <= limit && frame->tags[(sp - frame->stackBlock) >> 2] == type;
}
inline __attribute__((always_inline)) bool VM_StackCheck(VMFrame* frame, const uint8_t* sp, uint8_t type)
{
    return VM_StackHas(frame, sp, type) || VM_StackCheckSlow(frame, sp, type);
}
// The tag of the value at sp (VM_TAG_NONE at or above the top of the block).
uint8_t VM_StackTag(const VMFrame* frame, const uint8_t* sp);
// Re-tags bytes bytes from at as one value of type (a value written in place).
void VM_StackRetag(VMFrame* frame, uint8_t* at, int bytes, uint8_t type);
// The highest address a value may occupy (the top of the running call's values).
const uint8_t* VM_StackLimit(const VMFrame* frame);
// Bytes of the stack as a value of the type takes them (0 for the types without bytes).
inline int VM_StackValueSize(int type)
{
    return VM_ReadSizeTable[type & 15];
}
// Unaligned reads and writes of stack slots.
template <typename T> inline T VM_Load(const uint8_t* at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
template <typename T> inline void VM_Store(uint8_t* at, const T& v)
{
    std::memcpy(at, &v, sizeof v);
}

// Reads the typed value at slot as a value (the slot's type decides; the secondary string,
// delete and the empty types take no bytes and leave out unchanged) and returns the next
// slot. A string's reference moves to out.
uint8_t* StackValueToScriptValue(ScriptValue* out, int type, uint8_t* slot);

extern bool RuntimeErrorPending;
extern bool ErrorCaptureFlag; // set while code runs that must not end the game
// The debug commands' interpreter switches: the instruction trace ("VMTraceOn") and ignoring
// bad variable references ("VMBadRefsIgnore"; crashing is the default).
extern bool VM_TraceOn;
extern bool VM_IgnoreBadRefs;

// The arguments of the innermost running script call (count 0 and null outside any call);
// `argument`, `argument0` .. `argument15` and `argument_count` read and write them.
extern int32_t VM_ArgumentCount;
extern ScriptValue* VM_Arguments;

// Formats the message (at most VM_ERROR_MESSAGE_SIZE bytes with its end) and makes a fatal
// report; then ends the game (a game launched by another one) or the process with exit code 1.
constexpr size_t VM_ERROR_MESSAGE_SIZE = 1024;
void VM_RuntimeError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The precision with which "%.*s" puts a script's text into an error's message as "%s"
// would: the message keeps no more than its size, so the text is read no further than that
// (formatting a string of gigabytes read all of it only to cut it).
inline int VM_ErrorTextPrecision(const char* text)
{
    return static_cast<int>(strnlen(text, VM_ERROR_MESSAGE_SIZE));
}
// The conversion error of a text (null as "") that is no value of the kind ("float", "int64",
// "bool", "integer", "number"): "unable to convert string "TEXT" to KIND".
void VM_ConversionError(const char* text, const char* kind);

// Text to number conversions; on failure set *failed and, when report is set, raise
// the conversion error.
double VM_StringToReal(const char* text, int report, bool* failed);
int64_t VM_StringToInt64(const char* text, int report, bool* failed);
bool VM_StringToBool(const char* text, int report, bool* failed);

// The position the interpreter is running, for error reports. With no interpreter
// frame the report has no " at %s (line %d)" line.
struct VMErrorLocation
{
    bool running;          // a code body is being interpreted
    bool hasLineTable;
    const char* codeName;
    const char* sourceName; // from a "#line " directive, or null
    int32_t line;
    const char* lineText;
};
bool VM_GetErrorLocation(VMErrorLocation* out);

// The memory manager's allocation-failure callback: the failure becomes a runtime error.
void VM_AllocationFailed(const char* text, int fatal);

// Runs a bytecode code body with self, other, an optional locals object and arguments,
// writing its return value into result. Bytecode bodies run once the interpreter exists;
// until then nothing runs.
void VM_ExecCode(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, TBObjectBase* locals,
                 int argc, ScriptValue* args);
// The same without arguments on a stack block of its own of stackBytes (rounded up to a
// multiple of 16), which grows as any stack does; the debugger's expressions run so.
void VM_ExecCodeOnStack(int32_t stackBytes, CCode* code, CInstance* self, CInstance* other, ScriptValue* result,
                        TBObjectBase* locals);

// The text of the runtime error that is pending, for the code-body runners' reports
// ("" when none was kept). A runtime error raised while errors are captured keeps its text
// here; a script run that fails replaces it with the text naming the script.
const char* VM_GetPendingErrorText();
void VM_SetPendingErrorText(const char* text); // copied, cut at 1023 bytes; null gives ""

// The instruction handlers (VM_HandlerTable lists them by index).
uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoPushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoPushI(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoExit(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
// The handler of an instruction whose handler is not built: reports it and stops the body.
uint8_t* VM_NoHandler(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
// The handler of a word position inside an instruction: reports the bad position (the
// frame's mark) and stops the body.
uint8_t* VM_BadPosition(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
// The pre-decoded handlers of the four common shapes.
uint8_t* VM_PopLocalDirect(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_ConvIntToVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_CallBuiltinDirect(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_CallScriptDirect(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
// Handlers of common instruction sequences run in one dispatch (VM_Fused). VM_FusedHandler
// gives the one for the sequence starting at byte at of code (bytes long), or null.
VMHandler VM_FusedHandler(const uint8_t* code, int32_t at, int32_t bytes);

// Value and text routines of the interpreter.
struct SharedString;
// Payload 0, flags 0, kind unset.
void ScriptValue_InitUnset(ScriptValue* value);
// Releases the old contents; the value becomes a string holding a new copy of the record's text.
void ScriptValue_SetStringRecord(ScriptValue* value, const SharedString* record);
// The value becomes an object value holding a new plain script object (old contents not released).
TBObjectBase* ScriptValue_NewObject(ScriptValue* value);
// A new text a + b (memory-manager block); either null gives a copy of the other, both null give null.
char* Text_Concat(const char* a, const char* b);
// The index of the first NUL within max bytes, else max.
size_t Text_BoundedLength(const char* data, size_t max);
bool Math_IsInfinite(double value);
bool Math_IsNaN(double value);
