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
