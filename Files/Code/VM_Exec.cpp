// VM_Exec: the interpreter's error state, the runtime-error entry, text to number conversions.
#include "Files/Code/VM_Exec.h"

#include <cstdarg>
#include <cstdio>

#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Game.h"
#include "Files/Support/Support_Error.h"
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
    char message[1024];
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

double VM_StringToReal(const char* text, int report, bool* failed)
{
    double d = 0.0;
    *failed = !text || !String_ParseReal(text, &d);
    if (*failed && report) VM_RuntimeError("unable to convert string \"%s\" to float", text ? text : "");
    return d;
}

int64_t VM_StringToInt64(const char* text, int report, bool* failed)
{
    int64_t i = 0;
    *failed = !text || !String_ParseInt64(text, &i);
    if (*failed && report) VM_RuntimeError("unable to convert string \"%s\" to int64", text ? text : "");
    return i;
}

bool VM_StringToBool(const char* text, int report, bool* failed)
{
    bool b = false;
    *failed = !text || !String_ParseBool(text, &b);
    if (*failed && report) VM_RuntimeError("unable to convert string \"%s\" to bool", text ? text : "");
    return b;
}

bool VM_GetErrorLocation(VMErrorLocation* out)
{
    // No bytecode is being interpreted until the interpreter runs code bodies.
    *out = VMErrorLocation{false, false, nullptr, nullptr, -1, nullptr};
    return false;
}

void VM_AllocationFailed(const char* text, int)
{
    VM_RuntimeError("%s", text);
}

void VM_ExecCode(CCode*, CInstance*, CInstance*, ScriptValue*, TBObjectBase*, int, ScriptValue*)
{
    // The interpreter loop comes with the instruction set; no bytecode runs before it.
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
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    RuntimeErrorPending = true;
    // The body stops either way: a captured error ends it, and a fatal one (whose exit
    // returns only when a test observes it) must not run on.
    if (frame) frame->position = frame->codeSize;
    if (ErrorCaptureFlag)
    {
        VM_SetPendingErrorText(message);
        return;
    }
    if (frame) frame->aborted = 1;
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
    frame->tags[first] = type;
    for (ptrdiff_t i = 1; i < units; ++i) frame->tags[first + i] = VM_TAG_NONE;
}

uint8_t* VM_StackPush(VMFrame* frame, uint8_t* sp, int bytes, uint8_t type)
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

bool VM_StackCheck(VMFrame* frame, const uint8_t* sp, uint8_t type)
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
        // A 4-byte handle of the string table; until that table is linked in, nothing is read.
        ScriptValue_SetUndefined(out);
        return slot + 4;
    case VMT_UNDEFINED: ScriptValue_SetUndefined(out); return slot;
    default: return slot;
    }
}

uint8_t* VM_NoHandler(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    VM_FrameError(frame, "instruction 0x%08x in %s is not available", word, frame->name ? frame->name : "<unknown>");
    return sp;
}
