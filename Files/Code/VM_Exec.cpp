// VM_Exec: the interpreter's error state, the runtime-error entry, text to number conversions.
#include "Files/Code/VM_Exec.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Call.h"
#include "Files/Code/VM_Direct.h"
#include "Files/Code/VM_Strings.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Code/VM_Listing.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Debug/Profiler.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Function/Function_Game.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_ErrorDialog.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/os/os_process.h"

bool RuntimeErrorPending = false;
bool ErrorCaptureFlag = false;
bool VM_TraceOn = false;
bool VM_IgnoreBadRefs = false;
int32_t VM_ArgumentCount = 0;
ScriptValue* VM_Arguments = nullptr;
VMFrame* VM_CurrentFrame = nullptr;

namespace
{
char s_pendingErrorText[1024] = "";
}

void VM_RuntimeError(const char* format, ...)
{
    char message[VM_ERROR_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (ErrorCaptureFlag)
    {
        // Kept for the caller that runs the code to report or wrap.
        VM_SetPendingErrorText(message);
        RuntimeErrorPending = true;
        return;
    }
    Error_ReportAction(message, true);
    if (Runner.launchedToReturn)
    {
        Game_EndDirect(0, nullptr);
        return;
    }
    OS_ExitProcess(1);
}

void VM_ConversionError(const char* text, const char* kind)
{
    const char* shown = text ? text : "";
    VM_RuntimeError("unable to convert string \"%.*s\" to %s", VM_ErrorTextPrecision(shown), shown, kind);
}

double VM_StringToReal(const char* text, int report, bool* failed)
{
    double d = 0.0;
    *failed = !text || !String_ParseReal(text, &d);
    if (*failed && report) VM_ConversionError(text, "float");
    return d;
}

int64_t VM_StringToInt64(const char* text, int report, bool* failed)
{
    int64_t i = 0;
    *failed = !text || !String_ParseInt64(text, &i);
    if (*failed && report) VM_ConversionError(text, "int64");
    return i;
}

bool VM_StringToBool(const char* text, int report, bool* failed)
{
    bool b = false;
    *failed = !text || !String_ParseBool(text, &b);
    if (*failed && report) VM_ConversionError(text, "bool");
    return b;
}

void VM_AllocationFailed(const char* text, int)
{
    VM_RuntimeError("%s", text);
}


const char* VM_GetPendingErrorText()
{
    return s_pendingErrorText;
}

void VM_SetPendingErrorText(const char* text)
{
    if (!text) text = "";
    if (text == s_pendingErrorText) return;
    std::snprintf(s_pendingErrorText, sizeof s_pendingErrorText, "%s", text);
}

void VM_FrameError(VMFrame* frame, const char* format, ...)
{
    char message[VM_ERROR_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    RuntimeErrorPending = true;
    // The body stops either way: a captured error ends it, and a fatal one (whose exit
    // returns only when a test observes it) must not run on.
    VM_StopFrame(frame);
    if (ErrorCaptureFlag)
    {
        VM_SetPendingErrorText(message);
        return;
    }
    Error_ReportAction(message, true);
    if (Runner.launchedToReturn)
    {
        Game_EndDirect(0, nullptr);
        return;
    }
    OS_ExitProcess(-1);
}

namespace
{
// Values that hold references must be read only as what was pushed; plain numbers of the
// same size may be read as one another (an int32 pushed, a bool read).
bool TagsCompatible(uint8_t pushed, uint8_t wanted)
{
    if (pushed == wanted) return true;
    if (pushed > 15 || wanted > 15) return false;
    auto plain = [](uint8_t t) { return t <= VMT_BOOL || t == VMT_INT16; };
    if (!plain(pushed) || !plain(wanted)) return false;
    return VM_StackSizeTable[pushed] == VM_StackSizeTable[wanted];
}
} // namespace

uint8_t VM_StackTag(const VMFrame* frame, const uint8_t* sp)
{
    if (!frame || !frame->tags || sp < frame->stackBlock || sp >= frame->stackBlock + frame->stackSize)
        return VM_TAG_NONE;
    return frame->tags[(sp - frame->stackBlock) >> 2];
}

const uint8_t* VM_StackLimit(const VMFrame* frame)
{
    return frame->callRecord ? frame->callRecord : frame->stackBlock + frame->stackSize;
}

void VM_StackRetag(VMFrame* frame, uint8_t* at, int bytes, uint8_t type)
{
    if (!frame->tags || bytes <= 0) return;
    ptrdiff_t first = (at - frame->stackBlock) >> 2;
    ptrdiff_t units = (bytes + 3) >> 2;
    if (first < 0 || first + units > (frame->stackSize >> 2)) return;
    if (at < frame->lowWater) frame->lowWater = at;
    frame->tags[first] = type;
    if (units > 1) std::memset(frame->tags + first + 1, VM_TAG_NONE, static_cast<size_t>(units - 1));
}

uint8_t* VM_StackPushSlow(VMFrame* frame, uint8_t* sp, int bytes, uint8_t type)
{
    if (bytes <= 0) return sp;
    if (sp - frame->stackBlock < bytes)
    {
        VM_FrameError(frame, "stack overflow in %s", frame->name ? frame->name : "<unknown>");
        return nullptr;
    }
    sp -= bytes;
    VM_StackRetag(frame, sp, bytes, type);
    return sp;
}

bool VM_StackCheckSlow(VMFrame* frame, const uint8_t* sp, uint8_t type)
{
    int size = type <= 15 ? VM_StackSizeTable[type] : 0;
    uint8_t pushed = VM_StackTag(frame, sp);
    if (sp + size <= VM_StackLimit(frame) && TagsCompatible(pushed, type)) return true;
    if (pushed == VM_TAG_NONE || pushed == VM_TAG_RECORD || sp + size > VM_StackLimit(frame))
        VM_FrameError(frame, "stack underflow in %s at %d", frame->name ? frame->name : "<unknown>", frame->mark);
    else
        VM_FrameError(frame, "bad stack value in %s at %d: type %d read as type %d",
                      frame->name ? frame->name : "<unknown>", frame->mark, pushed, type);
    return false;
}

uint8_t* StackValueToScriptValue(ScriptValue* out, int type, uint8_t* slot)
{
    switch (type)
    {
    case VMT_DOUBLE: ScriptValue_SetReal(out, VM_Load<double>(slot)); return slot + 8;
    case VMT_FLOAT: ScriptValue_SetReal(out, static_cast<double>(VM_Load<float>(slot))); return slot + 4;
    case VMT_INT: ScriptValue_SetReal(out, static_cast<double>(VM_Load<int32_t>(slot))); return slot + 4;
    case VMT_INT64: ScriptValue_SetReal(out, static_cast<double>(VM_Load<int64_t>(slot))); return slot + 8;
    case VMT_BOOL: ScriptValue_SetBool(out, VM_Load<int32_t>(slot) != 0); return slot + 4;
    case VMT_VARIABLE: std::memcpy(out, slot, sizeof(ScriptValue)); return slot + 16;
    case VMT_STRING:
        // A 4-byte handle of the stack's string table; the reference moves to the value.
        ScriptValue_SetKind(out, ValueKind::String);
        out->str = VMString_Take(VM_Load<uint32_t>(slot));
        return slot + 4;
    case VMT_UNDEFINED: ScriptValue_SetUndefined(out); return slot;
    default: return slot;
    }
}

uint8_t* VM_BadPosition(uint32_t, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    VM_FrameError(frame, "bad code position %d in %s", frame->mark, frame->name ? frame->name : "<unknown>");
    return sp;
}

uint8_t* VM_NoHandler(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    VM_FrameError(frame, "instruction 0x%08x in %s is not available", word, frame->name ? frame->name : "<unknown>");
    return sp;
}

// ---- Operand stacks ------------------------------------------------------------------------
uint32_t VM_BranchCount = 0;
uint32_t VM_ReturnCount = 0;

namespace
{
constexpr int32_t STACK_BLOCK_SIZE = 32768;
constexpr int32_t STACK_GROWTH = 16384;
using vm_call::STACK_MIN_FREE;
constexpr const char* SOURCE_FILE = "Files\\Code\\VM_Exec";

// A stack block with its tags (one per 4-byte unit), 16-byte aligned.
struct StackBlock
{
    uint8_t* bytes;
    uint8_t* tags;
    int32_t size;
};

// Free 32 KB stacks. Blocks of other sizes (grown stacks) are freed when given back.
std::vector<StackBlock> s_pool;
std::vector<uint8_t*> s_poolOwned; // every pooled allocation, for the reset
int32_t s_depth = 0;               // nested VM_ExecCode runs
bool s_rootScannerAdded = false;

// A new stack block, its bytes filled and its tags cleared up to `filled` bytes from its start
// (the whole block unless a caller copies contents over the rest at once).
StackBlock NewBlock(int32_t size, int32_t filled = -1)
{
    if (filled < 0 || filled > size) filled = size;
    StackBlock b;
    b.size = size;
    b.bytes = static_cast<uint8_t*>(std::aligned_alloc(16, static_cast<size_t>(size)));
    b.tags = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size / 4)));
    if (!b.bytes || !b.tags)
    {
        std::free(b.bytes);
        std::free(b.tags);
        return StackBlock{nullptr, nullptr, 0};
    }
    std::memset(b.bytes, 0x78, static_cast<size_t>(filled));
    std::memset(b.tags, VM_TAG_NONE, static_cast<size_t>(filled / 4));
    return b;
}

StackBlock TakeStack()
{
    if (s_pool.empty())
    {
        StackBlock b = NewBlock(STACK_BLOCK_SIZE);
        if (b.bytes) s_poolOwned.push_back(b.bytes);
        return b;
    }
    StackBlock b = s_pool.back();
    s_pool.pop_back();
    return b;
}

bool IsPooled(const uint8_t* bytes)
{
    for (uint8_t* p : s_poolOwned)
        if (p == bytes) return true;
    return false;
}

// A pooled block goes back with every tag VM_TAG_NONE. Tags are written only from lowWater
// (the lowest unit tagged while the block was in use) up: only those are cleared, so a
// shallow run does not pay for the whole table.
void GiveBackStack(uint8_t* bytes, uint8_t* tags, int32_t size, const uint8_t* lowWater)
{
    if (!bytes) return;
    if (size == STACK_BLOCK_SIZE && IsPooled(bytes))
    {
        ptrdiff_t first = 0;
        if (lowWater >= bytes && lowWater <= bytes + size) first = (lowWater - bytes) >> 2;
        std::memset(tags + first, VM_TAG_NONE, static_cast<size_t>(size / 4 - first));
        s_pool.push_back(StackBlock{bytes, tags, size});
        return;
    }
    std::free(bytes);
    std::free(tags);
}

using vm_call::Top;
int32_t OffsetFromTop(const VMFrame* f, const void* p)
{
    return p ? static_cast<int32_t>(Top(f) - static_cast<const uint8_t*>(p)) : -1;
}
uint8_t* FromTop(const VMFrame* f, int32_t offset)
{
    return offset < 0 ? nullptr : Top(f) - offset;
}

VMCallRecord ReadRecord(const uint8_t* at)
{
    VMCallRecord r;
    std::memcpy(&r, at, sizeof r);
    return r;
}

using vm_call::EnterBody;
using vm_call::TagRecord;

// The collector's roots in the interpreter: every 16-byte value between each frame's stack
// pointer and the top of its block, and the locals objects of frames and call records.
void ScanStacks(GCObjectList* work)
{
    for (VMFrame* f = VM_CurrentFrame; f; f = f->outer)
    {
        if (f->locals) work->PushObject(f->locals, true);
        uint8_t* from = f->sp ? f->sp : f->stackBlock;
        if (from < f->stackBlock) from = f->stackBlock;
        for (uint8_t* p = from; p < Top(f); p += 4)
        {
            uint8_t tag = f->tags[(p - f->stackBlock) >> 2];
            if (tag == VMT_VARIABLE)
            {
                ScriptValue v;
                std::memcpy(&v, p, sizeof v);
                GC_PushValueObject(&v, work);
            }
            else if (tag == VM_TAG_RECORD && p + sizeof(VMCallRecord) <= Top(f))
            {
                VMCallRecord r = ReadRecord(p);
                if (r.callerLocals) work->PushObject(r.callerLocals, true);
            }
        }
    }
}
} // namespace

int32_t VM_FrameDepth()
{
    return s_depth;
}

TBObjectBase* VM_NewLocalsObject(int32_t count)
{
    return TBObjectBase_Alloc(count < 0 ? 0 : count, VALUE_KIND_UNSET, true);
}

void VM_FreeLocalsObject(TBObjectBase* locals)
{
    if (!locals) return;
    if (GC_Enabled) GC_UntrackObject(locals);
    TBObjectBase_Free(locals, false);
}

namespace
{
// A stack overflow of the interpreter ends the process with code 1. With "-headless" it is
// a runtime error; otherwise a box titled "Stack overflow..." names the running body. Code
// run under the error capture only has the error set pending, as any runtime error.
void ReportStackOverflow(const char* name)
{
    if (!name) name = "<unknown>";
    if (CommandLine.headless || ErrorCaptureFlag)
    {
        VM_RuntimeError("Stack overflow detected - %s", name);
        return;
    }
    ErrorDialog_ShowMessage("Stack overflow...", name);
    OS_ExitProcess(1);
}

// Script calls that nest without end: the body stops as after a frame error, and the
// overflow is reported.
void StackOverflow(VMFrame* f)
{
    RuntimeErrorPending = true;
    f->position = f->codeSize;
    if (!ErrorCaptureFlag) f->aborted = 1;
    ReportStackOverflow(f->name);
}
} // namespace

uint8_t* VM_GrowStack(uint8_t* sp, VMFrame* f)
{
    if (sp - f->stackBlock >= STACK_MIN_FREE) return sp;
    int32_t newSize = f->stackSize + STACK_GROWTH;
    if (newSize > VM_MAX_STACK_SIZE)
    {
        StackOverflow(f);
        return nullptr;
    }
    // The old contents are copied over everything above the new room at once.
    StackBlock b = NewBlock(newSize, STACK_GROWTH);
    if (!b.bytes)
    {
        StackOverflow(f);
        return nullptr;
    }
    // The old contents go to the top of the new block: every offset from the top stays.
    std::memcpy(b.bytes + STACK_GROWTH, f->stackBlock, static_cast<size_t>(f->stackSize));
    std::memcpy(b.tags + STACK_GROWTH / 4, f->tags, static_cast<size_t>(f->stackSize / 4));
    const ptrdiff_t shift = (b.bytes + STACK_GROWTH) - f->stackBlock;
    auto moved = [&](auto* p) { return p ? reinterpret_cast<decltype(p)>(reinterpret_cast<uint8_t*>(p) + shift) : p; };
    auto inside = [&](const void* p) {
        return p >= static_cast<const void*>(f->stackBlock) && p < static_cast<const void*>(Top(f));
    };
    if (inside(f->callRecord)) f->callRecord = moved(f->callRecord);
    if (inside(f->arguments)) f->arguments = moved(f->arguments);
    if (inside(VM_Arguments)) VM_Arguments = moved(VM_Arguments);
    sp = moved(sp);
    uint8_t* const oldLowWater = f->lowWater;
    // Below the moved contents the new block's tags are all VM_TAG_NONE.
    f->lowWater = inside(oldLowWater) ? moved(oldLowWater) : b.bytes + STACK_GROWTH;
    GiveBackStack(f->stackBlock, f->tags, f->stackSize, oldLowWater);
    f->stackBlock = b.bytes;
    f->tags = b.tags;
    f->stackSize = newSize;
    return sp;
}

namespace
{
// The call of a script without code: the arguments give way to a real 0.
__attribute__((noinline)) uint8_t* CallEmptyScript(int argc, uint8_t* sp, VMFrame* f)
{
    for (int i = 0; i < argc; ++i)
    {
        ScriptValue v = VM_Load<ScriptValue>(sp + 16 * i);
        ScriptValue_Release(&v);
    }
    uint8_t* result = sp + 16 * argc;
    ScriptValue zero;
    ScriptValue_SetReal(&zero, 0.0);
    return VM_PushValue(f, result, &zero);
}

// Moves the argc arguments at sp 4 bytes down, so that they lie 8-byte aligned, and gives
// their new place.
__attribute__((noinline)) uint8_t* AlignArguments(int argc, uint8_t* sp, VMFrame* f)
{
    std::memmove(sp - 4, sp, static_cast<size_t>(argc) * 16);
    sp -= 4;
    for (int i = 0; i < argc; ++i)
        VM_StackRetag(f, sp + 16 * i, 16, VMT_VARIABLE);
    f->tags[(sp + 16 * argc - f->stackBlock) >> 2] = VM_TAG_NONE;
    return sp;
}

// A bound method's call: the object it is bound to becomes the first local.
__attribute__((noinline)) void BindFirstLocal(TBObjectBase* locals, TBObjectBase* bound)
{
    GC_PushContext(locals);
    ScriptValue* first = locals->GetVarRef(0);
    if (first)
    {
        ScriptValue_Release(first);
        first->obj = bound;
        first->flags = 5;
        first->kind = static_cast<uint32_t>(ValueKind::Object);
        GC_WriteBarrier(locals, bound);
    }
    GC_PopContext();
}

// The script call; inlined into the direct call, whose locals and bound object are null.
// firstChecked: the caller has just pushed the first argument (at sp) as a whole value of the
// running call, so only the ones after it are checked here.
template <bool firstChecked = false>
inline __attribute__((always_inline)) uint8_t* CallScriptIn(CScript* script, int argc, uint8_t* sp, VMFrame* f,
                                                            TBObjectBase* locals, TBObjectBase* bound)
{
    if (!script) [[unlikely]]
    {
        VM_FrameError(f, "call to non-existent script\n");
        return sp;
    }
    // The arguments must be argc whole values of the running call.
    for (int i = firstChecked ? 1 : 0; i < argc; ++i)
        if (!VM_StackCheck(f, sp + 16 * i, VMT_VARIABLE)) [[unlikely]]
            return sp;
    CCode* body = script->GetCode();
    if (!body || !body->bytecode || body->bytecode->size <= 0 || !body->bytecode->words) [[unlikely]]
        return CallEmptyScript(argc, sp, f);
    if (CommandLine.trace) [[unlikely]]
        DebugConsole->Printf("script call = %s\n", script->name ? script->name : "");
    // sp is a place in the block, never null: its offset needs no null test.
    const int32_t argumentsEnd = static_cast<int32_t>(Top(f) - (sp + 16 * argc));
    if (sp - f->stackBlock < STACK_MIN_FREE) [[unlikely]]
    {
        uint8_t* grown = VM_GrowStack(sp, f);
        if (!grown) return sp;
        sp = grown;
    }
    // Values are read in place by the callee: keep them 8-byte aligned.
    if (reinterpret_cast<uintptr_t>(sp) & 7) [[unlikely]]
        sp = AlignArguments(argc, sp, f);
    uint8_t* const record = vm_call::WriteRecord(f, sp, argc, argumentsEnd);
    VMCallRecord* r = reinterpret_cast<VMCallRecord*>(record);

    EnterBody(f, body);
    f->position = body->startPosition;
    f->reserved = 0;
    f->callRecord = record;
    if ((body->codeFlags & CODE_FLAG_NO_LOCALS) || (!locals && body->localsCount <= 0))
    {
        // A body without local slots gets no locals object: every local access of it finds
        // nothing either way, and the call saves an allocation.
        f->locals = nullptr;
        f->localsBorrowed = 1;
    }
    else if (locals)
    {
        f->locals = locals;
        f->localsBorrowed = 1;
    }
    else
    {
        f->locals = VM_NewLocalsObject(body->localsCount);
        f->localsBorrowed = 0;
    }
    r->calleeOwnsLocals = f->localsBorrowed ? 0 : 1;
    TagRecord(f, record);
    if (GC_Enabled && locals && bound) [[unlikely]]
        BindFirstLocal(locals, bound);
    f->callDepth += 1;
    // The callee's time is measured until its frame is popped (VM_PopFrame closes the region).
    if (ProfilerActive) [[unlikely]]
        Profiler::Push(PROFILE_CODE, body->index);
    return record;
}

using vm_call::PlainCall;
} // namespace

uint8_t* VM_CallScript(CScript* script, int argc, uint8_t* sp, VMFrame* f, TBObjectBase* locals, TBObjectBase* bound)
{
    return CallScriptIn(script, argc, sp, f, locals, bound);
}

void VM_ReleaseStackRange(VMFrame* f, uint8_t* from, uint8_t* to)
{
    if (from < f->stackBlock) from = f->stackBlock;
    for (uint8_t* p = from; p < to; p += 4)
    {
        const uint8_t tag = VM_StackTag(f, p);
        if (tag == VMT_VARIABLE)
        {
            ScriptValue v = VM_Load<ScriptValue>(p);
            ScriptValue_Release(&v);
        }
        else if (tag == VMT_STRING)
        {
            ScriptValue v;
            StackValueToScriptValue(&v, VMT_STRING, p);
            ScriptValue_Release(&v);
        }
        else if (tag == VM_TAG_WITH)
        {
            VMWithRecord w = VM_Load<VMWithRecord>(p);
            std::free(w.instances);
        }
        if (tag != VM_TAG_NONE) f->tags[(p - f->stackBlock) >> 2] = VM_TAG_NONE;
    }
}

namespace
{
// Sets units tags (the record's and the arguments' after it) to VM_TAG_NONE: the record's in
// a few fixed stores, the rest four at a time (the few stores of a call's arguments cost less
// than a call of the library's memset).
inline void ClearTags(uint8_t* tags, size_t units)
{
    constexpr size_t recordUnits = VM_CALL_RECORD_SIZE / 4;
    uint8_t* const end = tags + units;
    if (units >= recordUnits) [[likely]]
    {
        std::memset(tags, VM_TAG_NONE, recordUnits);
        tags += recordUnits;
    }
    // Pointers, not an index: the usual call's one argument leaves both loops at one test.
    for (; end - tags >= 4; tags += 4)
    {
        VM_Store<uint32_t>(tags, 0xffffffffu);
        asm("" : "+r"(tags)); // keeps the loop a loop of stores
    }
    for (; tags < end; ++tags)
    {
        *tags = VM_TAG_NONE;
        asm("" : "+r"(tags)); // fewer than four stores: no call of the library's memset
    }
}
} // namespace

namespace
{
// Releases the argument value at at, which holds something to release, and leaves what the
// release leaves in its place (out of line: the common argument is a plain number).
__attribute__((noinline)) void ReleaseArgument(uint8_t* at)
{
    ScriptValue v = VM_Load<ScriptValue>(at);
    ScriptValue_Release(&v);
    VM_Store(at, v);
}

// The return of the running script call; inlined into the return that pushes a value. With
// pushed, the value is pushed where the call leaves the caller's stack: that is inside what
// the call gives back (the record lies below it), so the push needs no room or block check,
// and its tags are written with the cleared ones.
// With plain, the caller has found (PlainReturn) that the return has nothing to release or
// close: the callee's stack ends at its record, the record is no base record, no profiler
// region is open, the callee's locals are borrowed or none, it left no try records and its
// arguments hold nothing to release. The steps that would do nothing then are left out, so
// that the return calls no function.
template <bool Push = false, bool Plain = false>
inline __attribute__((always_inline)) uint8_t* PopFrameIn(uint8_t* sp, VMFrame* f,
                                                          const ScriptValue* pushed = nullptr)
{
    uint8_t* record = f->callRecord;
    const VMCallRecord* r = reinterpret_cast<const VMCallRecord*>(record);
    if constexpr (!Plain)
    {
        if (!record) [[unlikely]]
        {
            if constexpr (Push) return VM_PushValue(f, sp, pushed);
            return sp;
        }
        // What the callee left on its stack goes with it.
        if (sp < record) [[unlikely]]
            VM_ReleaseStackRange(f, sp, record);
    }
    f->callDepth -= 1;
    if constexpr (!Plain)
    {
        if (!r->callerBuffer) [[unlikely]]
        {
            if constexpr (Push) return VM_PushValue(f, record + VM_CALL_RECORD_SIZE, pushed);
            return record + VM_CALL_RECORD_SIZE; // the base record
        }
        if (ProfilerActive) [[unlikely]]
            Profiler::Pop(); // opened by VM_CallScript
        if (r->calleeOwnsLocals) VM_FreeLocalsObject(f->locals);
        // Try records the callee left open go with its call.
        if (f->reserved) [[unlikely]]
            JS_FreeTryRecords(reinterpret_cast<JSTryRecord*>(f->reserved));
    }
    f->self = r->callerSelf;
    f->other = r->callerOther;
    f->position = r->callerPosition;
    f->reserved = r->callerReserved;
    f->callRecord = FromTop(f, r->callerRecordOffset);
    f->locals = r->callerLocals;
    f->localsBorrowed = r->callerLocalsBorrowed;
    // The caller's code, name, position table and source text are its body's again.
    EnterBody<true>(f, r->callerBody);
    const int32_t previousArgumentsOffset = r->previousArgumentsOffset;
    const int32_t previousArgumentCount = r->previousArgumentCount;
    const int32_t argumentsEndOffset = r->argumentsEndOffset;
    // The callee's arguments are released (plain numbers hold nothing to release).
    if constexpr (!Plain)
        for (int i = 0; i < VM_ArgumentCount; ++i)
        {
            uint8_t* at = reinterpret_cast<uint8_t*>(VM_Arguments) + 16 * i;
            if (VM_Load<ScriptValue>(at).IsOwningKind()) ReleaseArgument(at);
        }
    VM_Arguments = reinterpret_cast<ScriptValue*>(FromTop(f, previousArgumentsOffset));
    if (!VM_Arguments) VM_Arguments = f->arguments;
    VM_ArgumentCount = previousArgumentCount;
    uint8_t* end = FromTop(f, argumentsEndOffset);
    if constexpr (Push)
    {
        uint8_t* at = end - 16;
        uint8_t* tags = f->tags + ((record - f->stackBlock) >> 2);
        // The usual call of one aligned argument: the value takes its place, right after the record.
        if (at == record + VM_CALL_RECORD_SIZE) [[likely]]
            std::memset(tags, VM_TAG_NONE, VM_CALL_RECORD_SIZE / 4);
        else
            ClearTags(tags, static_cast<size_t>((at - record) >> 2));
        tags += (at - record) >> 2;
        tags[0] = VMT_VARIABLE;
        tags[1] = VM_TAG_NONE;
        tags[2] = VM_TAG_NONE;
        tags[3] = VM_TAG_NONE;
        if (at < f->lowWater) f->lowWater = at;
        std::memcpy(at, pushed, 16);
        return at;
    }
    ClearTags(f->tags + ((record - f->stackBlock) >> 2), static_cast<size_t>((end - record) >> 2));
    return end;
}
} // namespace

uint8_t* VM_PopFrame(uint8_t* sp, VMFrame* f)
{
    return PopFrameIn(sp, f);
}

namespace
{
__attribute__((noinline)) uint8_t* PopFrameAndPushSlow(uint8_t* sp, VMFrame* f, ScriptValue value)
{
    return PopFrameIn<true>(sp, f, &value);
}

// Whether the return of the running call at sp has nothing to release or close (see
// PopFrameIn); reads only.
inline __attribute__((always_inline)) bool PlainReturn(const uint8_t* sp, const VMFrame* f)
{
    const uint8_t* record = f->callRecord;
    if (!record || sp != record) return false;
    const VMCallRecord* r = reinterpret_cast<const VMCallRecord*>(record);
    if (!r->callerBuffer || ProfilerActive || r->calleeOwnsLocals || f->reserved) return false;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(VM_Arguments);
    const uint8_t* const end = at + 16 * static_cast<ptrdiff_t>(VM_ArgumentCount);
    for (; at < end; at += 16)
        if (VM_Load<ScriptValue>(at).IsOwningKind()) return false;
    return true;
}
} // namespace

uint8_t* VM_PopFrameAndPush(uint8_t* sp, VMFrame* f, ScriptValue value)
{
    if (PlainReturn(sp, f)) [[likely]]
        return PopFrameIn<true, true>(sp, f, &value);
    return PopFrameAndPushSlow(sp, f, value);
}

bool VM_FindTryHandler(VMFrame* f, uint8_t** record, int32_t* position)
{
    uint8_t* at = f->callRecord;
    auto* tries = reinterpret_cast<JSTryRecord*>(f->reserved);
    while (at)
    {
        if (tries)
        {
            *position = tries->catchPosition != -1 ? tries->catchPosition : tries->finallyPosition;
            if (*position == -1) return false;
            *record = at;
            return true;
        }
        const VMCallRecord* r = reinterpret_cast<const VMCallRecord*>(at);
        if (!r->callerBuffer) break; // the base record: no caller inside this frame
        tries = reinterpret_cast<JSTryRecord*>(r->callerReserved);
        at = FromTop(f, r->callerRecordOffset);
    }
    return false;
}

uint8_t* VM_UnwindToHandler(VMFrame* f, uint8_t* sp)
{
    if (!JS_Exception.unwinding) return sp;
    if (JS_Exception.handlingFrame != f)
    {
        // Not this frame's handler: every call ends, and the native caller sees code 2.
        f->aborted = 1;
        f->position = f->codeSize;
        return sp;
    }
    while (f->callRecord && f->callRecord != JS_Exception.stopRecord && f->callDepth > 0)
        sp = VM_PopFrame(sp, f);
    VM_ReleaseStackRange(f, sp, f->callRecord);
    sp = f->callRecord;
    ScriptValue caught;
    ScriptValue::CopyConstruct(&caught, &JS_Exception.current);
    sp = VM_PushValue(f, sp, &caught);
    JS_Exception.unwinding = false;
    f->position = JS_Exception.resumePosition;
    return sp;
}

void VM_StopFramesForHandler(VMFrame* handling)
{
    for (VMFrame* f = VM_CurrentFrame; f; f = f->outer)
    {
        f->position = f->codeSize;
        if (f == handling) break;
    }
}

void VM_StopFrame(VMFrame* f)
{
    if (!f) return;
    f->position = f->codeSize;
    if (!ErrorCaptureFlag) f->aborted = 1;
}

namespace
{
// Instructions run by the plain loop since the debugger was last polled.
int32_t s_sincePoll = 0;

// The connected debugger's turn before an instruction of the plain loop: now and then the
// connection is serviced; a step or pause request that is met here stops at this
// instruction, which then runs as the break word.
uint32_t DebuggerHooks(VMFrame* f, int32_t at, uint32_t word)
{
    if (DebuggerState.pollingOn && ++s_sincePoll >= 20000)
    {
        s_sincePoll = 0;
        if (static_cast<uint64_t>(Timing_Time()) - DebuggerState.lastService > 500000) Debug_Service();
    }
    if (DebuggerState.stepKind >= 0 && f->sourceText)
    {
        const int32_t line = Code_GetSourceLine(Code_FindLineEntry(f->positionTable, at), f->sourceText, nullptr);
        if (line >= 0 && !(f->code == DebuggerState.stepCode && line == DebuggerState.stepLine))
        {
            int32_t depth = 0;
            for (const VMFrame* g = VM_CurrentFrame; g; g = g->outer)
                depth += g->callDepth + 1;
            const int32_t kind = DebuggerState.stepKind;
            const bool notDeeper = depth <= DebuggerState.stepDepth;
            if (kind == DEBUG_STEP_INTO || (kind == DEBUG_STEP_OVER && notDeeper) ||
                (kind == DEBUG_STEP_OUT && notDeeper && f->code != DebuggerState.stepCode))
            {
                DebuggerState.stepKind = DEBUG_STEP_NONE;
                DebuggerState.stepInProgress = true;
                return DEBUG_STEP_BREAK_WORD;
            }
        }
    }
    if (DebuggerState.pauseRequested)
    {
        DebuggerState.pauseRequested = false;
        return DEBUG_STEP_BREAK_WORD;
    }
    return word;
}

// The loop: fetches, skips the operand and dispatches until the code of the outermost call
// ends. A called script whose code ends returns real 0.
uint8_t* RunLoop(VMFrame* f, uint8_t* sp, bool slow)
{
    for (;;)
    {
        // The usual loop: one handler per word position, the pre-decoded ones included.
        while (!slow && f->position < f->codeSize)
        {
            const int32_t at = f->position;
            // Negative or misaligned, in one test of the sign and the low bits.
            if (static_cast<uint32_t>(at) & 0x80000003u)
            {
                VM_FrameError(f, "bad code position %d in %s", at, f->name ? f->name : "<unknown>");
                break;
            }
            f->mark = at;
            // Not negative here: as an unsigned offset it needs no sign extension.
            const size_t offset = static_cast<uint32_t>(at);
            const uint32_t word = VM_Load<uint32_t>(f->code + offset);
            f->position = f->nextPositions[offset >> 2];
            sp = f->positionHandlers[offset >> 2](word, sp, f->code + offset + 4, f);
        }
        // The plain loop of the debugger and the trace: the table's handlers only.
        while (slow && f->position < f->codeSize)
        {
            const int32_t at = f->position;
            // A jump may land anywhere: outside the code, inside an instruction or on a
            // misaligned byte.
            const int32_t number = at >= 0 ? f->positionMap[at >> 2] : -1;
            if ((at & 3) || number < 0)
            {
                VM_FrameError(f, "bad code position %d in %s", at, f->name ? f->name : "<unknown>");
                break;
            }
            f->mark = at;
            uint32_t word = VM_Load<uint32_t>(f->code + at);
            f->position = at + VM_InstructionSize(word);
            if (VM_TraceOn) DebugConsole->Printf("%s [%d] %08x\n", f->name ? f->name : "", at, word);
            if (Debug_IsConnected()) word = DebuggerHooks(f, at, word);
            sp = VM_HandlerTable[VM_HandlerIndexOf(word)](word, sp, f->code + at + 4, f);
        }
        // An instruction threw: the handling frame goes on at its handler, any other frame
        // ends its calls.
        if (JS_Exception.unwinding) [[unlikely]]
        {
            sp = VM_UnwindToHandler(f, sp);
            if (!f->aborted) continue;
        }
        if (f->callDepth <= 0) break;
        if (f->aborted)
        {
            while (f->callDepth > 0)
                sp = VM_PopFrame(sp, f);
            break;
        }
        sp = VM_PopFrame(sp, f);
        ScriptValue zero;
        ScriptValue_SetReal(&zero, 0.0);
        sp = VM_PushValue(f, sp, &zero);
    }
    return sp;
}
} // namespace

namespace
{
// VM_ExecCode with a stack block of stackBytes of its own, or (0) one of the pooled 32 KB
// blocks.
void ExecOnStack(int32_t stackBytes, CCode* code, CInstance* self, CInstance* other, ScriptValue* result,
                 TBObjectBase* locals, int argc, ScriptValue* args)
{
    if (!code || !code->bytecode || !code->bytecode->words || code->bytecode->size <= 0) return;
    if (s_depth >= VM_MAX_NESTED_FRAMES)
    {
        // Bounded here rather than by the machine stack.
        ReportStackOverflow(code->name);
        return;
    }
    if (CommandLine.trace) DebugConsole->Printf("script = %s\n", code->name ? code->name : "");
    if (!s_rootScannerAdded)
    {
        GC_AddRootScanner(ScanStacks);
        s_rootScannerAdded = true;
    }
    if (argc < 0 || !args) argc = 0;
    StackBlock block = stackBytes > 0 ? NewBlock(stackBytes) : TakeStack();
    if (!block.bytes || 16 * argc + 16 + VM_CALL_RECORD_SIZE + STACK_MIN_FREE > block.size)
    {
        GiveBackStack(block.bytes, block.tags, block.size, block.bytes + block.size); // no tag was written
        ReportStackOverflow(code->name);
        return;
    }
    VMFrame frame{};
    VMFrame* f = &frame;
    f->stackBlock = block.bytes;
    f->tags = block.tags;
    f->stackSize = block.size;
    f->lowWater = Top(f);
    f->self = self;
    f->other = other;
    f->scriptStack = *ScriptStackHead;

    // The arguments sit at the top of the block (its last 16 bytes stay free), the zeroed
    // base record right below them. Each is a copy of its own, as a script call's arguments
    // are: a store into one releases only that copy, never the caller's value.
    uint8_t* argumentsAt = Top(f) - 16 - 16 * argc;
    for (int i = 0; i < argc; ++i)
    {
        ScriptValue copy;
        ScriptValue::CopyConstruct(&copy, &args[i]);
        std::memcpy(argumentsAt + 16 * i, &copy, sizeof(ScriptValue));
        VM_StackRetag(f, argumentsAt + 16 * i, 16, VMT_VARIABLE);
    }
    f->arguments = reinterpret_cast<ScriptValue*>(argumentsAt);
    f->argumentCount = argc;
    const int32_t savedCount = VM_ArgumentCount;
    ScriptValue* const savedArguments = VM_Arguments;
    VM_ArgumentCount = argc;
    VM_Arguments = f->arguments;
    uint8_t* record = argumentsAt - VM_CALL_RECORD_SIZE;
    // The base record is written in place, zeroed but for its three offsets (built on the
    // machine stack and copied, its parts would be read back before they are stored).
    std::memset(record, 0, sizeof(VMCallRecord));
    const int32_t none = -1, argumentsEnd = OffsetFromTop(f, argumentsAt + 16 * argc);
    std::memcpy(record + offsetof(VMCallRecord, callerRecordOffset), &none, sizeof none);
    std::memcpy(record + offsetof(VMCallRecord, previousArgumentsOffset), &none, sizeof none);
    std::memcpy(record + offsetof(VMCallRecord, argumentsEndOffset), &argumentsEnd, sizeof argumentsEnd);
    VM_StackRetag(f, record, VM_CALL_RECORD_SIZE, VM_TAG_RECORD);
    f->callRecord = record;
    uint8_t* sp = record;
    f->sp = sp;

    f->outer = VM_CurrentFrame;
    if (VM_CurrentFrame) VM_CurrentFrame->inner = f;
    VM_CurrentFrame = f;
    ++s_depth;

    EnterBody(f, code);
    f->position = code->startPosition;
    if (VM_CodeDumpFlag) Code_Dump(code->bytecode, DebugConsole, code->name);
    if (locals)
    {
        f->locals = locals;
        f->localsBorrowed = 1;
    }
    else
    {
        // A body run from an event has as many locals as the game's variable chunk declares.
        f->locals = VM_NewLocalsObject(VariableLocalsCount);
        f->localsBorrowed = 0;
    }

    // The plain loop serves the connected debugger and the instruction trace.
    sp = RunLoop(f, sp, VM_TraceOn || Debug_IsConnected());

    // The body's value is what lies on top of its stack, when anything does; it moves to
    // result and everything else left there is released.
    uint8_t* releaseFrom = sp;
    if (result && !f->aborted && sp < f->callRecord)
    {
        const uint8_t tag = VM_StackTag(f, sp);
        if (tag == VMT_VARIABLE || (tag <= 15 && VM_StackValueSize(tag) > 0))
        {
            ScriptValue_Release(result);
            releaseFrom = StackValueToScriptValue(result, tag, sp);
        }
    }
    VM_ReleaseStackRange(f, releaseFrom, f->callRecord);
    JS_FreeTryRecords(reinterpret_cast<JSTryRecord*>(f->reserved));
    f->reserved = 0;
    if (JS_Exception.handlingFrame == f)
    {
        // The frame that was to take the exception has ended: nothing resumes any more.
        JS_Exception.handlingFrame = nullptr;
        JS_Exception.unwinding = false;
    }
    // The argument copies go with the run (the caller's values stay its own).
    if (f->argumentCount > 0)
    {
        uint8_t* const first = reinterpret_cast<uint8_t*>(f->arguments);
        VM_ReleaseStackRange(f, first, first + 16 * f->argumentCount);
    }
    if (!f->localsBorrowed) VM_FreeLocalsObject(f->locals);
    f->locals = nullptr;

    --s_depth;
    VM_CurrentFrame = f->outer;
    if (VM_CurrentFrame) VM_CurrentFrame->inner = nullptr;
    VM_ArgumentCount = savedCount;
    VM_Arguments = savedArguments;
    ScratchBuffer_Reset();
    GiveBackStack(f->stackBlock, f->tags, f->stackSize, f->lowWater);
}
} // namespace

void VM_ExecCode(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, TBObjectBase* locals, int argc,
                 ScriptValue* args)
{
    ExecOnStack(0, code, self, other, result, locals, argc, args);
}

void VM_ExecCodeOnStack(int32_t stackBytes, CCode* code, CInstance* self, CInstance* other, ScriptValue* result,
                        TBObjectBase* locals)
{
    // A multiple of 16 (the block's alignment); the run refuses a block too small to start in.
    const int32_t bytes = std::clamp<int32_t>(stackBytes, 16, VM_MAX_STACK_SIZE);
    ExecOnStack((bytes + 15) / 16 * 16, code, self, other, result, locals, 0, nullptr);
}

void VM_Init()
{
    // "-vmtrace" starts the instruction trace; the debug commands switch it later.
    if (CommandLine.vmTrace) VM_TraceOn = true;
    Debug_ClearAllBreakpoints();
    // The debugger's first poll comes 20,000 instructions after the start, whatever ran before.
    s_sincePoll = 0;
    if (!s_rootScannerAdded)
    {
        GC_AddRootScanner(ScanStacks);
        s_rootScannerAdded = true;
    }
}

void VM_Reset()
{
    for (StackBlock& b : s_pool)
    {
        std::free(b.bytes);
        std::free(b.tags);
    }
    s_pool.clear();
    s_poolOwned.clear();
    s_depth = 0;
    VM_CurrentFrame = nullptr;
    VM_BranchCount = 0;
    VM_ReturnCount = 0;
    VMString_Reset();
    if (s_rootScannerAdded) GC_RemoveRootScanner(ScanStacks);
    s_rootScannerAdded = false;
}

// ---- The pre-decoded handlers ----------------------------------------------------------------
uint8_t* VM_ConvIntToVariable(uint32_t, uint8_t* sp, const uint8_t*, VMFrame* f)
{
    if (!VM_StackCheck(f, sp, VMT_INT)) return sp;
    ScriptValue v;
    ScriptValue_SetReal(&v, static_cast<double>(VM_Load<int32_t>(sp)));
    return VM_PushValue(f, sp + 4, &v);
}

uint8_t* VM_PopLocalDirect(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const uint32_t ref = VM_Load<uint32_t>(operand);
    // A target taken from the stack, or one that adds 100000 to the immediate (here an object
    // index), is whatever it names, not a local: the general store goes where it says.
    if (!(ref & VM_REF_TARGET_IMMEDIATE) || (ref & VM_REF_TARGET_ID)) return DoPop(word, sp, operand, f);
    // A whole-value store of a number, bool or string into a slot that holds no array or
    // object: the value's bytes move into the slot and the old contents are released.
    constexpr uint32_t plainRef = VM_REF_NO_INDEX | VM_REF_TARGET_IMMEDIATE;
    TBObjectBase* slotsOf = f->locals;
    const int32_t n = VM_RefSlot(ref) - VM_VARIABLE_GAME_BASE;
    if ((ref & plainRef) == plainRef && slotsOf && slotsOf->slots && n >= 0 && n < slotsOf->slotCount &&
        VM_StackHas(f, sp, VMT_VARIABLE))
    {
        ScriptValue* target = &slotsOf->slots[n];
        const uint32_t kind = VM_Load<uint32_t>(sp + 12);
        const bool plainValue = kind == static_cast<uint32_t>(ValueKind::Real) ||
                                kind == static_cast<uint32_t>(ValueKind::Int32) ||
                                kind == static_cast<uint32_t>(ValueKind::Int64) ||
                                kind == static_cast<uint32_t>(ValueKind::Bool) ||
                                kind == static_cast<uint32_t>(ValueKind::String);
        const bool plainTarget = !target->Is(ValueKind::Array) && !target->Is(ValueKind::Object);
        if (plainValue && plainTarget)
        {
            ScriptValue old = *target;
            std::memcpy(target, sp, sizeof *target);
            // A store marked not deletable leaves the local that cannot be deleted.
            if (ref & VM_REF_NOT_DELETABLE) target->flags &= ~VARIABLE_FLAG_DELETABLE;
            if (old.IsOwningKind()) ScriptValue::Free(&old);
            return sp + 16;
        }
    }
    uint8_t* const start = sp;
    int32_t index = VM_NO_ARRAY_INDEX;
    if (!(ref & VM_REF_NO_INDEX))
    {
        if (!VM_StackCheck(f, sp, VMT_INT)) return sp;
        index = VM_Load<int32_t>(sp);
        sp += 4;
    }
    if (!VM_StackCheck(f, sp, VMT_VARIABLE)) return sp;
    ScriptValue value = VM_Load<ScriptValue>(sp);
    // An unset value is refused as every store refuses it, unless the game lets unset values
    // be stored.
    if (value.kind == VALUE_KIND_UNSET && !(GameInfo.flags & GAMEINFO_FLAG_GENERATIONAL_GC))
        return DoPop(word, start, operand, f);
    if (ref & VM_REF_NOT_DELETABLE) value.flags &= ~VARIABLE_FLAG_DELETABLE;
    // As every store into the locals: a locals object without slots, or a slot below the game
    // variables, takes nothing.
    TBObjectBase* locals = f->locals;
    if (locals && locals->slotCount > 0 && n >= 0)
    {
        GC_PushContext(locals);
        ScriptValue* target = locals->GetVarRef(n);
        if (target) ScriptValue_SetElement(target, &value, index);
        GC_PopContext();
    }
    ScriptValue_Release(&value);
    return sp + 16;
}

namespace
{
// Copies a value field by field: a result the callee wrote in parts is read back in the
// same parts (a 16-byte read of smaller writes still in flight waits for them to land).
inline __attribute__((always_inline)) void StoreValueByFields(uint8_t* at, const ScriptValue& v)
{
    VM_Store(at, v.i64);
    VM_Store(at + 8, v.flags);
    VM_Store(at + 12, v.kind);
}

// RunBuiltin's call with args, room for the n arguments.
inline __attribute__((always_inline)) bool RunBuiltinWith(ScriptValue* args, int32_t id, int n, uint8_t* sp,
                                                          VMFrame* f, ScriptValue* result)
{
    BuiltinFunctionEntry* entry = &BuiltinFunctions[id];
    if (n > 0) std::memcpy(args, sp, sizeof(ScriptValue) * static_cast<size_t>(n));
    ScriptValue_SetUndefined(result);
    {
        ProfileScope region(PROFILE_BUILTIN, id);
        BuiltinFunctionEntry* savedBuiltin = CurrentBuiltin;
        CurrentBuiltin = entry;
        f->sp = sp;
        {
            ScriptStackScope scope(entry->name, -1);
            // The context stack takes an entry only while the collector runs.
            if (GC_Enabled) GC_PushContext(nullptr);
            entry->function(result, f->self, f->other, n, args);
            GC_PopContext();
        }
        CurrentBuiltin = savedBuiltin;
        VM_CurrentFrame = f;
        ScratchBuffer_Reset();
    }
    // The built-in may have changed its argument values in place.
    for (int i = 0; i < n; ++i)
        ScriptValue_Release(&args[i]);
    return true;
}

// More than eight arguments: their copies go to the heap.
__attribute__((noinline)) bool RunBuiltinLarge(int32_t id, int n, uint8_t* sp, VMFrame* f, ScriptValue* result)
{
    std::vector<ScriptValue> large(static_cast<size_t>(n));
    return RunBuiltinWith(large.data(), id, n, sp, f, result);
}

// Calls a built-in with the n values on top of the stack as its arguments (copied to an
// aligned array for the call), releases the arguments and gives its result; false (after
// the report) when the id names no built-in or the arguments are not n whole values.
inline __attribute__((always_inline)) bool RunBuiltin(int32_t id, int n, uint8_t* sp, VMFrame* f,
                                                      ScriptValue* result)
{
    if (id < 0 || id >= BuiltinFunctionCount || !BuiltinFunctions[id].function)
    {
        VM_FrameError(f, "call to non-existent function %d", id);
        return false;
    }
    for (int i = 0; i < n; ++i)
        if (!VM_StackCheck(f, sp + 16 * i, VMT_VARIABLE)) return false;
    if (n > 8) [[unlikely]]
        return RunBuiltinLarge(id, n, sp, f, result);
    ScriptValue small[8];
    return RunBuiltinWith(small, id, n, sp, f, result);
}

// The built-in's result takes the place of its n arguments (pushed when there were none).
inline __attribute__((always_inline)) uint8_t* PlaceBuiltinResult(int n, uint8_t* sp, VMFrame* f,
                                                                  const ScriptValue& result)
{
    uint8_t* slot = sp + 16 * (n - 1);
    if (n == 0)
    {
        slot = VM_StackPush(f, sp, 16, VMT_VARIABLE);
        if (slot)
            StoreValueByFields(slot, result);
        else
            slot = sp;
    }
    else
    {
        for (uint8_t* p = sp; p < slot; p += 4) // the values were released above
            f->tags[(p - f->stackBlock) >> 2] = VM_TAG_NONE;
        StoreValueByFields(slot, result);
        VM_StackRetag(f, slot, 16, VMT_VARIABLE);
    }
    // A throw inside the built-in moves execution to its handler.
    if (JS_Exception.unwinding) return VM_UnwindToHandler(f, slot);
    return slot;
}

// Calls a built-in with the n values on top of the stack as its arguments and leaves its
// result in the highest argument's slot.
uint8_t* CallBuiltin(int32_t id, int n, uint8_t* sp, VMFrame* f)
{
    ScriptValue result;
    if (!RunBuiltin(id, n, sp, f, &result)) return sp;
    return PlaceBuiltinResult(n, sp, f, result);
}
} // namespace

uint8_t* VM_CallBuiltinDirect(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return CallBuiltin(VM_Load<int32_t>(operand), static_cast<int>(VM_ImmediateU(word)), sp, f);
}

uint8_t* VM_CallBuiltinDiscard(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const int n = static_cast<int>(VM_ImmediateU(word));
    const int32_t popPosition = static_cast<int32_t>(operand + 4 - f->code);
    ScriptValue result;
    if (!RunBuiltin(VM_Load<int32_t>(operand), n, sp, f, &result)) return sp;
    // The popz.v after the call drops the result. It runs here when nothing moved the frame
    // on (an error, a throw), the result could be placed (room for it when it would be
    // pushed) and it is not unset (which popz reports); otherwise the result is placed and
    // the popz runs as itself.
    if (f->position != popPosition || JS_Exception.unwinding || result.kind == VALUE_KIND_UNSET ||
        (n == 0 && !(f->tags && sp - f->stackBlock >= 16 && sp <= f->stackBlock + f->stackSize))) [[unlikely]]
        return PlaceBuiltinResult(n, sp, f, result);
    for (uint8_t* p = sp; p < sp + 16 * n; p += 4) // the values were released
        f->tags[(p - f->stackBlock) >> 2] = VM_TAG_NONE;
    ScriptValue_Release(&result);
    f->mark = popPosition;
    f->position = popPosition + 4;
    return sp + 16 * n;
}

namespace
{
// The direct calls that are not plain, out of line, so that the plain ones save no registers
// for them.
template <bool firstChecked>
__attribute__((noinline)) uint8_t* CallScriptDirectGeneral(CScript* script, int argc, uint8_t* sp, VMFrame* f)
{
    return CallScriptIn<firstChecked>(script, argc, sp, f, nullptr, nullptr);
}

// call.i of the script the operand names: plain calls in line, the others out of line.
template <bool firstChecked>
inline __attribute__((always_inline)) uint8_t* CallScriptDirectAt(uint32_t word, uint8_t* sp, const uint8_t* operand,
                                                                  VMFrame* f)
{
    const int32_t id = VM_Load<int32_t>(operand);
    CScript* const script = Script_Get(id - VM_CALL_SCRIPT_BASE);
    const int argc = static_cast<int>(VM_ImmediateU(word));
    if (PlainCall<firstChecked>(script, argc, sp, f)) [[likely]]
        return vm_call::EnterPlain(script->GetCode(), argc, sp, f);
    return CallScriptDirectGeneral<firstChecked>(script, argc, sp, f);
}
} // namespace

uint8_t* VM_CallScriptDirect(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return CallScriptDirectAt<false>(word, sp, operand, f);
}

uint8_t* VM_CallScriptFirstPushed(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return CallScriptDirectAt<true>(word, sp, operand, f);
}

uint8_t* VM_CallBuiltinById(int32_t id, int n, uint8_t* sp, VMFrame* f)
{
    return CallBuiltin(id, n, sp, f);
}

// ---- The guarded variable read ----------------------------------------------------------------
void Variable_GetChecked(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* out)
{
    ArrayIndexErrorState.pending = false;
    VariableNotFound = false;
    if (Variable_GetFromTarget(target, slot, arrayIndex, out)) return;
    if (ArrayIndexErrorState.pending)
    {
        const ArrayIndexError& e = ArrayIndexErrorState;
        VM_RuntimeError("Variable Index [%d,%d] out of range [%d,%d] - %d.%d(%d,%d)", e.row, e.column, e.rowCount,
                        e.rowLength, target, slot, slot, arrayIndex);
        return;
    }
    // The read marks a target that named no live instance: all instances in an empty room,
    // an object without instances or an instance id that is gone.
    if (VariableNotFound)
    {
        VM_RuntimeError("Unable to find any instance for object index '%d' name '%s'", target, Object_GetName(target));
        return;
    }
    int32_t shown = target;
    if (target == VM_TARGET_SELF && VM_CurrentFrame && VM_CurrentFrame->self) shown = VM_CurrentFrame->self->id;
    VM_RuntimeError("Variable Get %d (%d, %d)", shown, slot, arrayIndex);
}

// ---- Value and text routines ----------------------------------------------------------------
void ScriptValue_InitUnset(ScriptValue* value)
{
    value->i64 = 0;
    value->flags = 0;
    value->kind = VALUE_KIND_UNSET;
}

void ScriptValue_SetStringRecord(ScriptValue* value, const SharedString* record)
{
    ScriptValue_Release(value);
    const char* text = record && record->text ? record->text : "";
    ScriptValue_MakeStringLen(value, text, record && record->text ? static_cast<size_t>(record->length) : 0);
}

TBObjectBase* ScriptValue_NewObject(ScriptValue* value)
{
    TBObjectBase* object = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    value->obj = object;
    value->flags = 0;
    value->kind = static_cast<uint32_t>(ValueKind::Object);
    return object;
}

char* Text_Concat(const char* a, const char* b)
{
    if (!a && !b) return nullptr;
    if (!a) return Text_Duplicate(b);
    if (!b) return Text_Duplicate(a);
    const size_t la = std::strlen(a), lb = std::strlen(b);
    char* out = static_cast<char*>(MemoryManager::Alloc(la + lb + 1, SOURCE_FILE, __LINE__, false));
    if (!out) return nullptr;
    std::memcpy(out, a, la);
    std::memcpy(out + la, b, lb + 1);
    return out;
}

size_t Text_BoundedLength(const char* data, size_t max)
{
    if (!data) return 0;
    const void* nul = std::memchr(data, 0, max);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : max;
}

bool Math_IsInfinite(double value)
{
    return std::isinf(value);
}

bool Math_IsNaN(double value)
{
    return std::isnan(value);
}
